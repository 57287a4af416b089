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

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Decimal;
using platform::Picture;

namespace returnlistdetail {

QString pictured(const char* picture, const Decimal& value)
{
    return Picture::parse(QString::fromUtf8(picture)).format(value).trimmed();
}

}  // namespace returnlistdetail

namespace retl = returnlistdetail;

ReturnList::ReturnList(WindowContext& context, ReturnListKind kind)
    : PurchaseList(context, {.headerForm = returnlist::kHeaderForm,
                             .lineForm = returnline::kProcedure,
                             .variant = stock::PostingVariant::Return,
                             .receipt = false}),
      kind_(kind)
{
}

// --- the declarations ---------------------------------------------------------------------------

void ReturnList::declare()
{
    const bool selection = kind_ == ReturnListKind::Selection;
    declareHeaders(selection ? returnlist::kSelectionProcedure : returnlist::kToolbarProcedure, returnlist::kTitle,
                   QStringLiteral("ZAPRI"));
    ListDeclaration& d = decl_;
    d.storeFilter = [this] { return shell::documentGroupFilter(context_, std::nullopt); };
    d.selectedColour = QColor(0x61, 0x79, 0xEB);

    // clang-format off
    // The menu's list sorts three columns by a click, each by its key.
    using shell::unitColumn;
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(sorted(unitColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight), "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(unitColumn("Datum", "DOK:DATUMDOKUMENTA", "@d06.B", 45), "DOK:DATUMKLJUC"));
    cols.push_back(sorted(unitColumn("Dobavitelj", nullptr, "@s40", 160).relatedBy(shell::partnerName(related_)), "DOK:PARTNERKLJUC"));
    cols.push_back(unitColumn("Izdal", "DOK:IZDAL", "@s20", 70));
    cols.push_back(unitColumn("Izdelal(a)", nullptr, "@s30", 100).relatedBy(shell::authorName(related_)));
    cols.push_back(unitColumn("Opombe dokumenta", "DOK:OPOMBEDOKUMENTA1", "@s80", 160));
    cols.push_back(unitColumn("Opombe Dokumenta 2", "DOK:OPOMBEDOKUMENTA2", "@s80", 160));
    cols.push_back(unitColumn("Opombe Dokumenta 3", "DOK:OPOMBEDOKUMENTA3", "@s80", 160));
    // clang-format on

    std::vector<ListExtraButton>& x = d.extraButtons;
    x.push_back(
        {.caption = QStringLiteral("&VPOGLED"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
         .action = [this](ListController&) { callHeaderForm(Request::View); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")});
    x.push_back(shell::handOverButton(
        {.caption = QStringLiteral(" &Tiskaj   [F5]"),
         .procedure = returnlist::kPrint,
         .tip = QStringLiteral("Izpis dobavnice- vračila dobavitelju"),
         .key = Qt::Key_F5},
        [this](ListController& list) {
            // The return goes with the call: another list's print meanwhile changes
            // nothing of it.
            const stock::DocumentId id = receiptOf(list.rowRecord(list.highlighted()));
            QVariantMap& v = list.context().values;
            context_.copyInto(v);
            v.insert(QStringLiteral("GLO:Enota"), id.enota);
            v.insert(QStringLiteral("GLO:VrstaPrometa"), id.vrstaPrometa);
            v.insert(returnlist::kVrsPromZaPrenos, id.vrstaPrometa);
            v.insert(returnlist::kStDokumZaPrenos, id.stevilka);
            return true;
        },
        [this](ListController&) { refreshAll(); }));

    if (selection) {
        d.panel.make = [](ListController&) {
            auto* panel = new QWidget;
            auto* grid = new QGridLayout(panel);
            grid->setContentsMargins(0, 0, 0, 0);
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
            grid->setColumnStretch(6, 1);
            return panel;
        };
        d.panel.refresh = [](QWidget* panel, ListController& list) {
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
    ListDeclaration d = declareLineList();
    d.selectedColour = QColor(0xBF, 0xD7, 0xB3);
    // clang-format off
    using shell::unitColumn;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("Zap.št.", "DOKPROME:POSTAVKADOKUMENTA", "@n_6", 26).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Naziv izdelka", "DOKPROME:NAZIV", "@s60", 136));
    cols.push_back(unitColumn("Koda izdelka", "DOKPROME:EAN", "@s13", 56));
    cols.push_back(unitColumn("Količina", "DOKPROME:KOLICINA", "@n-12`3B", 40).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Naziv EM", nullptr, "@s20", 40).relatedBy(shell::productUnitName(related_)));
    cols.push_back(unitColumn("Nabavna cena", "DOKPROME:NABAVNACENA", "@n-15`4", 50).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Popust-rabat", "DOKPROME:POPUSTIRABATI", "@n-9`2~ %~", 34).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Kataloška oznaka", nullptr, "@s30", 100).relatedBy(shell::productField(related_, "KATALOG")));
    cols.push_back(unitColumn("DDV", nullptr, "@n8`2~ %~", 32).aligned(Qt::AlignRight).relatedBy(shell::vatRate(related_)));
    // clang-format on

    d.extraButtons = {shell::handOverButton(
        {.caption = QStringLiteral("KARTICA izdelka    [F9]"),
         .procedure = returnlist::kStockCard,
         .tip = QStringLiteral("Vpogled kartice nabave in izdaje označenega izdelka"),
         .key = Qt::Key_F9},
        [this](ListController& list) {
            // The line's product in the list's own warehouse, with the call.
            shell::handLineProduct(list);
            list.context().values.insert(QStringLiteral("GLO:EnotaVnos"), uint{context_.enota});
            list.context().values.insert(QStringLiteral("GLO:Enota"), uint{context_.enota});
            return true;
        },
        [this](ListController&) { refreshAll(); })};
    d.panel = shell::figuresPanel(
        {shell::figure({}, QStringLiteral("postavk"), 6, QStringLiteral("Število postavk dokumenta")),
         shell::figure(QStringLiteral("Nabav. vred.:"), QStringLiteral("nabavna"), 13),
         shell::figure(QStringLiteral("z  DDV:"), QStringLiteral("zDDV"), 13),
         shell::figure(QStringLiteral("Skupaj vračilo :"), QStringLiteral("skupaj"), 15,
                       QStringLiteral("Seštevek prav vsega (z DDV)"))},
        [this](ListController&) {
            const invoices::PurchaseAmounts& a = amounts();
            return DisplayTexts{
                {QStringLiteral("postavk"), Picture::parse(u"@n6B").format(qlonglong{a.count}).trimmed()},
                {QStringLiteral("nabavna"), retl::pictured("@n-13`2", a.withCosts)},
                {QStringLiteral("zDDV"), retl::pictured("@n-13`2", a.withVat)},
                {QStringLiteral("skupaj"), retl::pictured("@n-15`2", a.total)}};
        });
    return d;
}

// --- opening ------------------------------------------------------------------------------------

bool ReturnList::open()
{
    if (headers_.isOpen())
        return false;
    takeContext();
    // The stock sign the line form posts by: the kind's as stored when the list opens,
    // and only the return kind's "+".
    context_.prometNaZalogo = strip_.kind ? strip_.kind->text(u"PROMETNAZALOGO").trimmed() : QString();
    if (!strip_.kind || !returnKindAccepted(context_.prometNaZalogo, context_.vrstaPrometa)) {
        platform::showMessage(returns::kWrongKindTitle, returns::kWrongKindText, platform::MessageIcon::Exclamation, {},
                              1, ctx_.window);
        return false;
    }
    declare();
    return openAtEnd();
}

// --- the window ----------------------------------------------------------------------------------

ReturnListView::ReturnListView(WindowContext& context, ReturnListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<ReturnList>(context, kind)))
{
    ReturnList& l = *list_;
    (void)build(shell::documentListWindow(l,
                                          {.title = returnlist::kTitle,
                                           .strip = {.typePrompt = QStringLiteral("Vrsta skladišča:"),
                                                     .kindPrompt = QStringLiteral("Vrsta prometa:"),
                                                     .nameWidth = 30,
                                                     .descriptionWidth = 25},
                                           .namePrompt = QStringLiteral("Naziv dokumenta:")},
                                          [&l]() -> ListController& { return l.returns(); }));
}

// --- starting --------------------------------------------------------------------------------------

namespace {

const shell::TwinListWindows<ReturnListView, ReturnListKind> kReturnLists{
    returnlist::kSelectionProcedure, ReturnListKind::Selection, returnlist::kToolbarProcedure, ReturnListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTVracila(const QVariantMap& values)
{
    return kReturnLists.start(values);
}

void installReturnEntryProcedures()
{
    kReturnLists.install(ReturnSelection::kProcedure, &startIzborDokumSkladiscaVraciloDob);
}

}  // namespace purchasing
