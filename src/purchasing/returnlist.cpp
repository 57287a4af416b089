/*
 * Builds the list window for returns to suppliers, with the documents above and their lines below,
 * on top of the shared purchase list. The same class serves the menu and the toolbar; the kind
 * passed in decides on sorting, on the procedure name and on the panel of discount and costs.
 * Opening checks the stock kind first and then describes the window, the child list of lines
 * included. Printing and the product card are started by buttons that hand over their values with
 * the call and refresh the lists afterwards.
 */
#include "purchasing/returnlist.h"

#include <QGridLayout>
#include <QLabel>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptrecords.h"
#include "purchasing/returnselection.h"
#include "shell/documentstrip.h"
#include "shell/handover.h"
#include "stock/stockcard.h"

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Decimal;
using platform::Picture;

namespace returnlistdetail {

// The trim drops the blanks that a picture pads with, so the field's own alignment decides where
// the figure stands.
QString pictured(const char* picture, const Decimal& value)
{
    return Picture::parse(QString::fromUtf8(picture)).format(value).trimmed();
}

}  // namespace returnlistdetail

namespace retl = returnlistdetail;

ReturnList::ReturnList(WindowContext& context, ReturnListKind kind)
    : PurchaseList(context, {returnlist::kHeaderForm, returnline::kProcedure, stock::PostingVariant::Return}, kind)
{
    // A line's value with VAT is at the rate its VAT code has now, the rate the list's
    // "DDV" column shows.
    lineRate_ = LineRate::OfCode;
}

// --- the declarations ---------------------------------------------------------------------------

void ReturnList::declare()
{
    const bool selection = kind_ == ReturnListKind::Selection;
    declareHeaders(selection ? returnlist::kSelectionProcedure : returnlist::kToolbarProcedure, returnlist::kTitle,
                   QStringLiteral("ZAPRI"));
    ListDeclaration& d = decl_;
    // The filter is a callable, so it is built from context_ as it stands when the list asks for
    // it, not as it was at declaration.
    d.storeFilter = [this] { return shell::documentGroupFilter(context_, std::nullopt); };
    d.selectedColour = QColor(0x61, 0x79, 0xEB);

    // clang-format off
    // The menu's list sorts every column by a click: two by their keys, the supplier's and the author's
    // names through their records, the rest by value.
    using shell::unitColumn;
    // Both helpers pass selection on as the switch for sorting, so one set of columns serves the
    // two kinds of list.
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    auto byValue = [selection](ListColumn c) { return shell::sortedByValue(std::move(c), selection); };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(sorted(unitColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight), "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(unitColumn("Datum", "DOK:DATUMDOKUMENTA", "@d06.B", 45), "DOK:DATUMKLJUC"));
    cols.push_back(unitColumn("Dobavitelj", nullptr, "@s40", 160).relatedBy(shell::partnerName(related_)).sortedByRelated(shell::partnerNameOrder("DOK"), selection));
    cols.push_back(byValue(unitColumn("Izdal", "DOK:IZDAL", "@s20", 70)));
    cols.push_back(unitColumn("Izdelal(a)", nullptr, "@s30", 100).relatedBy(shell::authorName(related_)).sortedByRelated(shell::authorNameOrder("DOK"), selection));
    cols.push_back(byValue(unitColumn("Opombe dokumenta", "DOK:OPOMBEDOKUMENTA1", "@s80", 160)));
    cols.push_back(byValue(unitColumn("Opombe Dokumenta 2", "DOK:OPOMBEDOKUMENTA2", "@s80", 160)));
    cols.push_back(byValue(unitColumn("Opombe Dokumenta 3", "DOK:OPOMBEDOKUMENTA3", "@s80", 160)));
    // clang-format on

    std::vector<ListExtraButton>& x = d.extraButtons;
    x.push_back(viewButton());
    x.push_back(shell::handOverButton(
        {.caption = QStringLiteral(" &Tiskaj   [F5]"),
         .procedure = returnlist::kPrint,
         .tip = QStringLiteral("Izpis dobavnice- vračila dobavitelju"),
         .key = Qt::Key_F5},
        [this](ListController& list) {
            // The return goes with the call: another list's print meanwhile changes
            // nothing of it.
            handPrint(list);
            return true;
        },
        [this](ListController&) { refreshAll(); }));

    if (selection) {
        // make builds the fields and refresh fills them; the object names are the link between
        // them, so a name changed here must change there too. The labels and the grid belong to
        // panel, which itself is returned without a parent for the caller to take over.
        d.panel.make = [](ListController&) {
            auto* panel = new QWidget;
            auto* grid = new QGridLayout(panel);
            grid->setContentsMargins(0, 0, 0, 0);
            // Puts a prompt at the given column and its field in the next, so columns 0, 2 and 4
            // start the three pairs of a row.
            auto add = [&](int row, int column, const QString& prompt, const QString& name, int width,
                           DisplayAlign align) {
                grid->addWidget(new QLabel(prompt, panel), row, column);
                grid->addWidget(displayField(panel, width, {.name = name, .align = align}), row, column + 1);
            };
            add(0, 0, QStringLiteral("Znesek popusta:"), QStringLiteral("popustZnesek"), 12, DisplayAlign::Right);
            add(0, 2, QStringLiteral("% popusta:"), QStringLiteral("popustOdstotek"), 7, DisplayAlign::Right);
            add(0, 4, QStringLiteral("Pojasnila dodatnih stroškov:"), QStringLiteral("pojasnila"), 40,
                DisplayAlign::Left);
            add(1, 0, QStringLiteral("Dodatni stroski (I):"), QStringLiteral("stroski1"), 12, DisplayAlign::Right);
            add(1, 2, QStringLiteral("Dodatni stroski (II):"), QStringLiteral("stroski2"), 12, DisplayAlign::Right);
            add(1, 4, QStringLiteral("Dodatni stroski (III):"), QStringLiteral("stroski3"), 12, DisplayAlign::Right);
            // The three pairs fill columns 0 to 5; the empty column 6 takes the spare width and
            // keeps them together on the left.
            grid->setColumnStretch(6, 1);
            return panel;
        };
        d.panel.refresh = [](QWidget* panel, ListController& list) {
            // Without a highlighted row the index is negative; r is then null and all six fields
            // are cleared, so figures of an earlier row do not stay on show.
            const Record* r = list.highlighted() >= 0 ? &list.rowRecord(list.highlighted()) : nullptr;
            auto money = [r](const char* picture, const char16_t* field) {
                return r ? retl::pictured(picture, r->decimal(field)) : QString();
            };
            showDisplayTexts(panel, {{QStringLiteral("popustZnesek"), money("@n-13`2B", u"POPUSTZNESEK")},
                                     {QStringLiteral("popustOdstotek"), money("@n-7`2B", u"POPUSTODSTOTEK")},
                                     {QStringLiteral("stroski1"), money("@n-14`2B", u"STROSKI1")},
                                     {QStringLiteral("stroski2"), money("@n-14`2B", u"STROSKI2")},
                                     {QStringLiteral("stroski3"), money("@n-14`2B", u"STROSKI3")},
                                     {QStringLiteral("pojasnila"),
                                      r ? platform::clipped(r->text(u"POJASNILASTROSKOV")) : QString()}});
        };
    }
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration ReturnList::declareLines()
{
    ListDeclaration d = declareLineList({"Zap.št.", "@s13", "Naziv EM", 40});
    d.selectedColour = QColor(0xBF, 0xD7, 0xB3);
    // clang-format off
    using shell::unitColumn;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("Nabavna cena", "DOKPROME:NABAVNACENA", "@n-15`4", 50).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Popust-rabat", "DOKPROME:POPUSTIRABATI", "@n-9`2~ %~", 34).aligned(Qt::AlignRight));
    // The catalogue mark is not taken from the line: it comes from the product's record through
    // related_, as the VAT rate below is also looked up.
    cols.push_back(unitColumn("Kataloška oznaka", nullptr, "@s30", 100).relatedBy(shell::productField(related_, "KATALOG")));
    cols.push_back(unitColumn("DDV", nullptr, "@n8`2~ %~", 32).aligned(Qt::AlignRight).relatedBy(shell::vatRate(related_)));
    // clang-format on

    d.extraButtons = {shell::handOverButton(
        {.caption = QStringLiteral("KARTICA izdelka    [F9]"),
         .procedure = stock::kBrowseKarticaArtikla,
         .tip = QStringLiteral("Vpogled kartice nabave in izdaje označenega izdelka"),
         .key = Qt::Key_F9},
        [this](ListController& list) {
            // The line's product in the list's own warehouse, with the call.
            shell::handLineProduct(list);
            // Both values are set to the list's own warehouse, after the product has been handed
            // over. insert replaces a value already present under the key, so one left by an
            // earlier call cannot send the card to another warehouse.
            list.context().values.insert(shell::handover::EnotaVnos, uint{context_.enota});
            list.context().values.insert(shell::handover::Enota, uint{context_.enota});
            return true;
        },
        [this](ListController&) { refreshAll(); })};
    // clang-format off
    d.panel = amountsPanel(6, "@n6B", {costsFigure("Nabav. vred.:"),
                                       {"z  DDV:", "zDDV", 13, "@n-13`2", &invoices::PurchaseAmounts::withVat},
                                       totalFigure("Skupaj vračilo :")});
    // clang-format on
    return d;
}

// --- opening ------------------------------------------------------------------------------------

bool ReturnList::open()
{
    // The check runs as part of opening, and false ends the opening without a list. The columns
    // and panels are therefore declared after the kind has passed, not in the constructor.
    return openAtEnd([this] {
        // Only the return kind's stock sign "+".
        if (!strip_.kind || !returnKindAccepted(context_.prometNaZalogo, context_.vrstaPrometa)) {
            // A missing kind record ends here too: strip_.kind is tested first, so the values in
            // context_ are then not looked at.
            platform::showMessage(returns::kWrongKindTitle, returns::kWrongKindText, platform::MessageIcon::Exclamation,
                                  {}, 1, ctx_.window);
            return false;
        }
        declare();
        return true;
    });
}

// --- the window ----------------------------------------------------------------------------------

shell::DocumentListWindow ReturnList::listWindow() const
{
    return {
        .title = returnlist::kTitle, .strip = shell::wordedStrip(), .namePrompt = QStringLiteral("Naziv dokumenta:")};
}

// --- starting --------------------------------------------------------------------------------------

namespace {

// Pairs each procedure name with the list kind it opens. Starting and registering both go through
// this one object, so the two cannot disagree about a name.
const shell::TwinListWindows<ReturnListView, ReturnListKind> kReturnLists{
    returnlist::kSelectionProcedure, ReturnListKind::Selection, returnlist::kToolbarProcedure, ReturnListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTVracila(const QVariantMap& values)
{
    return kReturnLists.start(values);
}

void installReturnEntryProcedures()
{
    // The selection window's procedure is registered along with the lists it leads to, so one call
    // sets up the way from the selection to the list.
    kReturnLists.install(ReturnSelection::kProcedure, &startIzborDokumSkladiscaVraciloDob);
}

}  // namespace purchasing
