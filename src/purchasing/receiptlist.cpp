/*
 * Shows purchase receipts with their lines below them and starts work on a receipt from its
 * buttons. One class serves two lists, and kind_ decides captions, columns, colours and buttons.
 * open() reads the warehouse and the call values, then declare() builds the description of the
 * window, whose callbacks run later against the live members. Work done in other windows comes
 * back through callbacks that bring the list up to date, and the hand-over ones drop the cached
 * names and sums first. The one direct write here removes a header without lines; marking a
 * receipt as transferred is left to the called window.
 */
#include "purchasing/receiptlist.h"

#include <QPushButton>

#include "codelists/warehouses.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptrecords.h"
#include "purchasing/receiptselection.h"
#include "shell/documentmarks.h"
#include "shell/documentstrip.h"
#include "shell/frameicons.h"
#include "shell/handover.h"
#include "stock/stockcard.h"

namespace purchasing {

using namespace platform::data;
using namespace platform::ui;
using platform::Picture;

namespace receiptlist {
const QString kWarningTitle = QStringLiteral(" OPOZORILO");
const QString kBinTip = QStringLiteral("Brisanje glave dokumenta nabave BREZ POSTAVK");
}  // namespace receiptlist

namespace {

QString listDayText(platform::DayNumber day)
{
    return Picture::parse(u"@d6.").format(qlonglong{day});
}

// Line colours by the sign of the quantity, as each list has them.
struct LineColours {
    // A colour left invalid means that the list sets none of its own for that case.
    QColor negative, negativeSelected, negativeSelectedText, zero, otherSelected;
};
LineColours lineColours(ReceiptListKind kind)
{
    // The Selection list leaves a selected line of positive quantity without a colour of its own.
    // The other list colours it, but leaves the text of a selected negative line unset.
    if (kind == ReceiptListKind::Selection)
        return {QColor(244, 237, 230), QColor(227, 180, 140), QColor(Qt::black), QColor(220, 238, 215), QColor()};
    return {QColor(244, 202, 176), QColor(220, 69, 37), QColor(), QColor(220, 238, 215), QColor(191, 215, 179)};
}

}  // namespace

// The rounding mode matters for small fractions: three values of 1.004 summed exactly and rounded
// once to two places give 3.01, while rounding them one by one first would give 3.00.
ReceiptList::ReceiptList(WindowContext& context, ReceiptListKind kind)
    : PurchaseList(context, {receiptlist::kHeaderForm, receiptline::kProcedure, stock::PostingVariant::Receipt}, kind)
{
    // The toolbar's list sums the exact line values and rounds each sum once.
    if (kind == ReceiptListKind::Toolbar)
        sumRounding_ = SumRounding::Once;
    // A receipt of the closed period takes no new line.
    lineFormAllowed = [this](Request request, const ReceiptLineCall& call) {
        // Requests other than an insert pass here, so existing lines can still be opened.
        // ReceiptLineWrite::write tests the period again for whatever is finally saved.
        if (request != Request::Insert)
            return true;
        // The header is read from the file and not from the list row, which may be older. If it is
        // gone, the form is allowed and the later write has to deal with it.
        const auto header = shell::readAside(*ctx_.data().file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                             [&call](Record& r) { setReceiptInto(r, call.receipt); });
        if (header && codelists::inClosedPeriod(header->day(u"DATUMDOKUMENTA"), closedTo())) {
            platform::showMessage(QString(), receiptline::kClosed, platform::MessageIcon::Exclamation, {}, 1,
                                  ctx_.window);
            return false;
        }
        return true;
    };
}

// --- the declarations ---------------------------------------------------------------------------

ListExtraButton ReceiptList::handOver(QString caption, QString procedure, QString tip, int key,
                                      std::function<bool(ListController&)> prepare, bool focusesRows)
{
    // Wraps the shared hand-over button so that the list is brought up to date in one way after
    // the called window. `prepare` puts the values for that window into the list's context
    // beforehand.
    return shell::handOverButton({.caption = std::move(caption),
                                  .procedure = std::move(procedure),
                                  .tip = std::move(tip),
                                  .key = key,
                                  .focusesRows = focusesRows},
                                 std::move(prepare), [this](ListController& list) {
                                     // Both caches are dropped before the refresh; in the other
                                     // order the rows could be drawn again with the names and sums
                                     // from before the window's work.
                                     related_.forget();
                                     amounts_.forget();
                                     list.refresh();
                                 });
}

// Has to run after open() has set the members it relies on. The local `selection` is copied into
// the helpers, while the callbacks that capture `this` read the members when they are called.
void ReceiptList::declare()
{
    const bool selection = kind_ == ReceiptListKind::Selection;
    declareHeaders(selection ? receiptlist::kSelectionProcedure : receiptlist::kToolbarProcedure, receiptlist::kTitle,
                   selection ? QStringLiteral("ZAPRI") : QStringLiteral(" ZAPRI"),
                   selection ? QString() : QStringLiteral("&Izberi"));
    ListDeclaration& d = decl_;
    // Evaluated when the list asks for it, so it follows the current context_ and oneReceipt_ and
    // not their values at declaration.
    d.storeFilter = [this] { return shell::documentGroupFilter(context_, oneReceipt_); };
    if (!selection)
        d.selectedColour = QColor(97, 121, 235);

    // clang-format off
    // The menu's list shows dates as its columns' pictures say, the toolbar's in full.
    const char* date = selection ? "@d05.B" : "@d06.B";
    using shell::unitColumn;
    // Two ways to make a column sortable: `sorted` names a key of the file, `byValue` is for
    // fields that have no such key here. Both pass the kind on, so the two lists can differ in
    // sorting.
    auto sorted = [selection](ListColumn c, const char* key) { return shell::sortedBy(std::move(c), selection, key); };
    auto byValue = [selection](ListColumn c) { return shell::sortedByValue(std::move(c), selection); };
    const platform::ui::RelatedField supplier = shell::partnerNameOrder("DOK");
    const platform::ui::RelatedField author = shell::authorNameOrder("DOK");
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(sorted(unitColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 36).aligned(Qt::AlignRight), "DOK:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(unitColumn("Datum", "DOK:DATUMDOKUMENTA", date, 45), "DOK:DATUMKLJUC"));
    if (selection)
        cols.push_back(byValue(unitColumn("Status", "DOK:STATUS", "@s1", 20)));
    // The name isn't a field of the receipt, hence the null field: it is looked up through
    // related_, and sorting needs the related order declared above.
    cols.push_back(unitColumn(selection ? "Dobavitelj / skladišče" : "Dobavitelj", nullptr, "@s40", 160).relatedBy(shell::partnerName(related_)).sortedByRelated(supplier, selection));
    cols.push_back(byValue(unitColumn(selection ? "Oznaka dok." : "Oznaka dobavn.", "DOK:STEVILKADOBAVNICE", "@s20", 70)));
    cols.push_back(byValue(unitColumn("Datum", "DOK:DATUMDOBAVNICE", date, 45)));
    cols.push_back(byValue(unitColumn("Prevzel", "DOK:PREVZEL", "@s20", 70)));
    cols.push_back(byValue(unitColumn(selection ? "Številka računa" : "Štev. računa", "DOK:STEVILKAPREJETEGARACUNA", "@s20", 70)));
    cols.push_back(byValue(unitColumn("Datum", "DOK:DATUMPREJETEGARACUNA", date, 45)));
    cols.push_back(byValue(unitColumn("Valuta", "DOK:DATUMVALUTEPREJETEGARACUNA", date, 45)));
    cols.push_back(unitColumn("Izdelal(a)", nullptr, "@s30", 100).relatedBy(shell::authorName(related_)).sortedByRelated(author, selection));
    cols.push_back(byValue(unitColumn("Opombe Dokumenta 2", "DOK:OPOMBEDOKUMENTA2", "@s80", 160)));
    cols.push_back(byValue(unitColumn("Opombe Dokumenta 3", "DOK:OPOMBEDOKUMENTA3", "@s80", 160)));
    // The supplier's number has a key of its own, unlike the name column, which sorts through the
    // related record.
    cols.push_back(sorted(unitColumn("Partner", "DOK:PARTNER", "@N_8B", 36).aligned(Qt::AlignRight), "DOK:PARTNERKLJUC"));
    if (selection)
        cols.push_back(byValue(unitColumn("Skladišče", "DOK:ENOTA", "@n6", 24).aligned(Qt::AlignRight)));
    // clang-format on

    const auto printPrepare = [this](ListController& list) {
        // The common print values go in first, then the two figures added here.
        handPrint(list);
        // The line count and the quantity sum come from the cached amounts. The sum is cut, not
        // rounded, to a whole number: 12.7 is handed over as 12.
        const invoices::PurchaseAmounts& a = amounts();
        QVariantMap& v = list.context().values;
        v.insert(receiptlist::kPostavkaDokumenta, a.count);
        // The sum of the quantities, whole, for the labels.
        v.insert(receiptlist::kStevec, static_cast<qlonglong>(a.quantity.truncated(0).toInt64()));
        return true;
    };
    // Looks the procedure up at the time of the call, so a button follows what is installed then
    // and not what was installed when the list was declared.
    const auto installed = [](const QString& name) { return shell::windowProcedure(name) != nullptr; };
    std::vector<ListExtraButton>& x = d.extraButtons;
    x.push_back(viewButton());
    // Needs a highlighted row to be enabled; whether the receipt has lines is found out in the
    // action, which refuses with a message.
    x.push_back({.caption = QStringLiteral("Briši glavo"),
                 .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
                 .action = [this](ListController&) { removeHighlightedHeader(); },
                 .tip = receiptlist::kBinTip,
                 .icon = [] { return shell::frame::themeIcon(QStringLiteral("places/user-trash")); }});
    x.push_back(handOver(selection ? QStringLiteral("  IZPIS     [F5]") : QStringLiteral("  IZPIS  [F5]"),
                         receiptlist::kPrint, QStringLiteral("Izpis prevzemnega lista"), Qt::Key_F5, printPrepare));
    // Enabled by the presence of the issue procedure alone. An empty list is handled in
    // transferToIssue, which tells the user that there are no documents.
    x.push_back({.caption = selection ? QStringLiteral("  PRENOS V IZDAJO") : QStringLiteral(" PRENOS V IZDAJO"),
                 .enabled = [installed](const ListController&) { return installed(receiptlist::kToIssue); },
                 .action = [this](ListController&) { transferToIssue(); },
                 .tip = QStringLiteral("Prenos celotne nabave v izdajo")});
    const auto contextHandOver = [this](ListController& list) {
        context_.copyInto(list.context().values);  // the windows work in this context
        return true;
    };
    ListExtraButton reports =
        handOver(selection ? QStringLiteral("  &OSTALI  IZPISI       [F7]") : QStringLiteral(" &Ostali izpisi   [F7]"),
                 receiptlist::kReports, {}, Qt::Key_F7, contextHandOver, false);
    // Set on the finished button, since handOver takes no condition for enabling.
    reports.enabled = [installed](const ListController&) { return installed(receiptlist::kReports); };
    x.push_back(std::move(reports));
    // listWindow() recognises the three transfer buttons of this branch by words in their
    // captions, so a changed caption can change when they are shown.
    if (selection) {
        const auto receiptHandOver = [this](ListController& list) {
            context_.copyInto(list.context().values);
            // Relies on a highlighted row. These buttons keep the default for needing one, while
            // the incoming transfers below switch it off.
            list.context().values.insert(shell::handover::StevilkaDokumenta,
                                         receiptOf(list.rowRecord(list.highlighted())).stevilka);
            return true;
        };
        x.push_back(handOver(QStringLiteral("  PRENOS V SKLADIŠČE"), receiptlist::kToWarehouse,
                             QStringLiteral("Prenos označenega dokumenta (vsi izdelki) na drugo skladišče (enoto) ..."),
                             0, receiptHandOver));
        x.push_back(handOver(QStringLiteral("   PRENOS NA KLJUČ"), receiptlist::kToKey,
                             QStringLiteral("Prenos podatkov prevzema na USB ključ"), 0, receiptHandOver));
        x.push_back(handOver(QStringLiteral("    PRENOS V OBLAK"), receiptlist::kToCloud,
                             QStringLiteral("Prenos podatkov prevzema v oblak ..."), 0, receiptHandOver));
    } else {
        // Both incoming transfers differ in caption, procedure and tip alone, so one loop builds
        // them with the same hand-over and the same return.
        for (const auto& [caption, procedure, tip] :
             {std::tuple{QStringLiteral(" PREVZEM - KLJUČ"), receiptlist::kFromKey,
                         QStringLiteral("Prenos podatkov dokumenta prenosa med skladišči z USB ključa v prevzem "
                                        "(dokument nabave) .")},
              std::tuple{QStringLiteral(" PREVZEM - OBLAK"), receiptlist::kFromCloud,
                         QStringLiteral("Prenos podatkov dokumenta prenosa med skladišči iz OBLAKA v prevzem "
                                        "(dokument nabave) .")}}) {
            // A transfer is received into an empty list too: a button of the whole list.
            x.push_back(shell::handOverButton(
                {.caption = caption, .procedure = procedure, .tip = tip, .needsRow = false, .focusesRows = true},
                contextHandOver, [this](ListController& list) {
                    related_.forget();
                    amounts_.forget();
                    list.refresh();
                    // Comes after the refresh, so the move to the end already counts a receipt
                    // that the transfer has added.
                    list.end();
                }));
        }
    }

    // The second argument of a figure is the key under which the function below returns its text;
    // the two sets of keys have to stay the same.
    d.panel = shell::figuresPanel(
        {shell::figure(QStringLiteral("Opombe dokumenta:"), QStringLiteral("opombe"), 30, {}, DisplayAlign::Left),
         shell::figure(QStringLiteral("Znesek in % popusta :"), QStringLiteral("popustZnesek"), 12),
         shell::figure({}, QStringLiteral("popustOdstotek"), 7),
         shell::figure(QStringLiteral("Dodatni stroski (I):"), QStringLiteral("stroski"), 12),
         shell::figure(QStringLiteral("Pojasnila dodatnih stroškov:"), QStringLiteral("pojasnila"), 30, {},
                       DisplayAlign::Left)},
        [](ListController& list) {
            // Without a highlighted row the pointer is null and all five texts come out empty, so
            // nothing of an earlier receipt stays on the panel.
            const Record* r = list.highlighted() >= 0 ? &list.rowRecord(list.highlighted()) : nullptr;
            // The picture pads to its full width, so the amount is trimmed before it goes to the
            // panel.
            auto money = [r](const char* picture, const char16_t* field) {
                return r ? Picture::parse(QString::fromUtf8(picture)).format(r->decimal(field)).trimmed() : QString();
            };
            return DisplayTexts{
                {QStringLiteral("opombe"), r ? platform::clipped(r->text(u"OPOMBEDOKUMENTA1")) : QString()},
                {QStringLiteral("popustZnesek"), money("@n-13`2B", u"POPUSTZNESEK")},
                {QStringLiteral("popustOdstotek"), money("@n-7`2B", u"POPUSTODSTOTEK")},
                {QStringLiteral("stroski"), money("@n-14`2B", u"STROSKI1")},
                {QStringLiteral("pojasnila"), r ? platform::clipped(r->text(u"POJASNILASTROSKOV")) : QString()}};
        });
    // The lines are declared as a child of the receipts and placed beneath them.
    d.children = {declareLines()};
    d.childrenBelow = true;
}

// Starts from the common line list and adds the price columns, the colouring, the stock card
// button and the sums.
ListDeclaration ReceiptList::declareLines()
{
    const bool selection = kind_ == ReceiptListKind::Selection;
    ListDeclaration d = declareLineList({"Post.", "@S13B", "ME", 24});
    const LineColours colours = lineColours(kind_);
    // Holds the colours by value, because the columns keep this function after declareLines has
    // returned.
    const auto byQuantity = [colours](const Record& line) -> CellColours {
        // The sign of the quantity picks the case. A quantity of -2 in the Toolbar list gives 244,
        // 202, 176 for a plain cell and 220, 69, 37 for a selected one.
        const int sign = line.decimal(u"KOLICINA").sign();
        if (sign < 0)
            return {{}, colours.negative, colours.negativeSelectedText, colours.negativeSelected};
        // A zero quantity colours the plain cell alone; selected, it looks like the list's normal
        // selection.
        if (sign == 0)
            return {{}, colours.zero, {}, {}};
        // Black text is set just where a selection colour is set with it, so the Selection list
        // keeps its normal selected text.
        return {{}, {}, colours.otherSelected.isValid() ? QColor(Qt::black) : QColor(), colours.otherSelected};
    };
    // clang-format off
    using shell::unitColumn;
    // A reference to the declaration's own columns: the additions follow those already there, and
    // the colouring loop at the end covers the inherited ones too.
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn(selection ? "Nabavna cena" : "Nabav.cena", "DOKPROME:NABAVNACENA", "@N-15`4", 50).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Popust", "DOKPROME:POPUSTIRABATI", "@N-9`2~ %~", 34).aligned(Qt::AlignRight));
    // This value isn't read from a field of the line: it is worked out from the line record by the
    // invoices' own calculation, so the column follows that rule.
    cols.push_back(unitColumn(selection ? "Nab. vrednost" : "Nab. vredn.", nullptr, "@n-15`4", 50)
                       .aligned(Qt::AlignRight)
                       .computedBy([](const Record& l) {  // Loc:NabavnaVrednost
                           return Value{invoices::lineValues(invoices::PurchaseLine::fromRecord(l)).net};
                       }));
    cols.push_back(unitColumn(selection ? "Prodajna cena brez DDV" : "Prod. cena", "DOKPROME:PRODAJNACENABREZDDV", "@N-15`4", 50).aligned(Qt::AlignRight));
    // The tax rate and the catalogue mark come through related_, so they are part of what
    // related_.forget() drops.
    cols.push_back(unitColumn("DDV", nullptr, "@n8`2~ %~", 32).aligned(Qt::AlignRight).relatedBy(shell::vatRate(related_)));
    cols.push_back(unitColumn("Kataloška oznaka", nullptr, "@s30", 100).relatedBy(shell::productField(related_, "KATALOG")));
    // clang-format on
    for (ListColumn& c : cols)
        c.colours = byQuantity;

    // Assigns the whole button list, so any buttons set by declareLineList would be replaced and
    // not extended.
    d.extraButtons = {handOver(QStringLiteral("  KARTICA  izdelka   [F9]"), stock::kBrowseKarticaArtikla,
                               QStringLiteral("Kartica označenega izdelka"), Qt::Key_F9, [](ListController& list) {
                                   shell::handLineProduct(list);
                                   return true;
                               })};
    // clang-format off
    using Amounts = invoices::PurchaseAmounts;
    // The middle figures name a member of PurchaseAmounts, which ties a caption directly to the
    // sum it shows: withVat for the amount with tax, saleValue for the sale value.
    d.panel = amountsPanel(5, "@n4.B", {costsFigure(selection ? "Nab.vredn.:" : "Nab.vred.:"),
                                        {"z  DDV:", "zDDV", 15, "@n-15`2", &Amounts::withVat},
                                        {selection ? "Prod. vredn.:" : "Prod. vred.:", "prodajna", 13, "@n-13`2",
                                         &Amounts::saleValue},
                                        totalFigure("SKUPAJ :")});
    // clang-format on
    return d;
}

// --- opening ------------------------------------------------------------------------------------

bool ReceiptList::open()
{
    // The steps run inside openAtEnd, and the members are set before declare() so that the first
    // reading of the list already has its filter values.
    return openAtEnd([this] {
        const auto unit = shell::readAside(*ctx_.data().file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                           [this](Record& r) { r.setInteger(u"ENOTA", context_.enota); });
        // A unit that can't be found is passed on as an empty type and doesn't stop the window
        // from opening.
        warehouseType_ = ReceiptSelection::receiptWarehouseType(unit ? unit->text(u"TIP").trimmed() : QString());
        oneReceipt_ = shell::oneDocumentOf(ctx_.values);
        declare();
        return true;
    });
}

// --- what the window shows ---------------------------------------------------------------------

bool ReceiptList::transferKind() const
{
    // The setting can replace the built-in kind; the built-in one serves as its default and also
    // stands in when there are no settings at all.
    const int transfer =
        ctx_.settings ? ctx_.settings->readWhole<int>(QStringLiteral("SPLOŠNO"), QStringLiteral("VrstaPrometaPrenos"),
                                                      shell::kinds::text(shell::kinds::kTransfer))
                      : shell::kinds::kTransfer;
    return context_.vrstaPrometa == transfer;
}

platform::DayNumber ReceiptList::closedTo()
{
    return codelists::closedToDate(ctx_.data(), context_.enota);
}

// --- actions ------------------------------------------------------------------------------------------

void ReceiptList::removeHighlightedHeader()
{
    // Checks for lines, asks, and then removes; the removal can still report lines, because the
    // answer may take any length of time. Without a highlighted receipt nothing happens.
    const std::optional<stock::DocumentId> id = highlighted();
    if (!id)
        return;
    const bool selection = kind_ == ReceiptListKind::Selection;
    const QString number = QString::number(id->stevilka);
    // Shared by the check before the question and by the removal's own result, so the user gets
    // the same text either way.
    const auto refuse = [&] {
        platform::showMessage(receiptlist::kWarningTitle,
                              (selection ? QStringLiteral(" Dokument št. ") : QStringLiteral(" Dokument nabave št. ")) +
                                  number +
                                  QStringLiteral(" ima tudi postavke, zato brisanje glave dokumenta ni dovoljeno !"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, ctx_.window);
    };
    // Tested before the question, so the user isn't asked to confirm something that would be
    // refused.
    if (hasLines(ctx_.data(), *id)) {
        refuse();
        return;
    }
    // The row is read before the message opens, while it is still the highlighted one whose number
    // was taken above.
    const platform::DayNumber date = headers_->rowRecord(headers_->highlighted()).day(u"DATUMDOKUMENTA");
    const QString question =
        (selection ? QStringLiteral("Glava dokumenta ") : QStringLiteral("Glava prevzemnega dokumenta ")) + number +
        QStringLiteral(" z dne ") + listDayText(date) + QStringLiteral(" bo pobrisana.") +
        QStringLiteral("|| Želite nadaljevati ?");
    // Anything but the first button leaves the header in place.
    if (platform::showMessage(receiptlist::kWarningTitle, question, platform::MessageIcon::Question,
                              {QStringLiteral("DA"), QStringLiteral("NE")}, selection ? 1 : 2, ctx_.window) != 1) {
        platform::ui::focusRows(*headers_);  // NE: back on the document list
        return;
    }
    const HeaderRemovalResult result = removeLinelessHeader(ctx_.data(), *id);
    // None of the outcomes returns early: even a refusal or a failure goes on to the refresh
    // below, since the list may be out of date.
    switch (result.outcome) {
    case HeaderRemoval::HasLines:
        // A line was added meanwhile (another station): the header stays.
        refuse();
        break;
    case HeaderRemoval::Failed:
        platform::showMessage(selection ? receiptlist::kWarningTitle : QStringLiteral(" Zapri"),
                              QStringLiteral(" Napaka pri brisanju glave dokumenta ") + number + QStringLiteral(" !") +
                                  QStringLiteral("|| Oznaka napake: ") + QString::number(result.error.code) +
                                  QStringLiteral(" - ") + result.error.text,
                              platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, ctx_.window);
        break;
    // A header that is already gone is treated like one just removed, without a message, because
    // the result is the one asked for.
    case HeaderRemoval::Removed:
    case HeaderRemoval::Missing: break;
    }
    // The cached names and sums may belong to the removed receipt, so they go before the list
    // moves to its end.
    related_.forget();
    amounts_.forget();
    headers_->end();
    platform::ui::focusRows(*headers_);
}

void ReceiptList::transferToIssue()
{
    // Looked up again although the button is disabled without it, because the pointer is needed
    // for the call further down.
    const WindowProcedure* call = shell::windowProcedure(receiptlist::kToIssue);
    if (!call)
        return;
    const std::optional<stock::DocumentId> id = highlighted();
    if (!id) {
        platform::showMessage(
            kind_ == ReceiptListKind::Selection ? receiptlist::kAgainTitle : receiptlist::kTransferTitle,
            receiptlist::kNoDocuments, platform::MessageIcon::Exclamation, {QStringLiteral("ZAPRI")}, 1, ctx_.window);
        return;
    }
    // A copy, so the date and the status stay those of the receipt asked about even if the list
    // changes while the question is open.
    const Record header = headers_->rowRecord(headers_->highlighted());
    const QString number = QString::number(id->stevilka);
    // A receipt marked "Z" has been transferred before. The mark changes the title and the
    // question but doesn't forbid another transfer.
    const bool again = header.text(u"STATUS").trimmed() == u"Z";
    const QString title = again ? receiptlist::kAgainTitle : receiptlist::kIssueTitle;
    const QString text = again ? QStringLiteral(" Dokument št. ") + number +
                                     QStringLiteral(" je že prenesen !| Ali želite vseeno nadaljevati s prenosom  ?")
                               : QStringLiteral(" Podatki dokumenta št. ") + number +
                                     QStringLiteral(" bodo v CELOTI| preneseni na nov dokument - IZDAJA.") +
                                     QStringLiteral("||             Želite nadaljevati ?");
    if (platform::showMessage(title, text, platform::MessageIcon::Question,
                              {QStringLiteral("Da"), QStringLiteral("Ne")}, 2, ctx_.window) != 1)
        return;
    QVariantMap& v = headers_->context().values;
    // The general context goes in first, so that the receipt's own values inserted after it win
    // where a name occurs in both.
    context_.copyInto(v);
    v.insert(shell::handover::StevilkaDokumenta, id->stevilka);
    v.insert(receiptlist::kDatum, qlonglong{header.day(u"DATUMDOKUMENTA")});
    v.insert(receiptlist::kOznakaSfvrprom, shell::marks::kDeliveryNote);
    v.insert(receiptlist::kEnotaPrenos, id->enota);
    // The issue window can outlast this list, so the callback gets a weak reference to the list's
    // lifetime beside `this`.
    std::weak_ptr<int> alive = headers_->lifetime();
    // The transfer marks the receipt ("Z") in the transaction that makes the issue; the
    // list writes nothing.
    (*call)(headers_->context(), Request::None, [this, alive](Response) {
        // The lifetime has to be tested first: headers_ is reached through `this`, which may be
        // gone once the reference has expired.
        if (alive.expired() || headers_->isClosed())
            return;
        refreshAll();
    });
}

// --- the window ----------------------------------------------------------------------------------

shell::DocumentListWindow ReceiptList::listWindow() const
{
    // The button test is called by the window for a button at a time and captures `this`, so the
    // description must not be used after the list is gone.
    return {.title = receiptlist::kTitle,
            .strip = shell::shortStrip(),
            .namePrompt = QStringLiteral("Dok.:"),
            .showsButton = [this](const ListExtraButton& button) {
                const QString& p = button.caption;
                // Buttons with one of these words appear just for the transfer kind. " PREVZEM -
                // OBLAK" stays visible for other kinds, because it lacks the exact text "V OBLAK";
                // " PREVZEM - KLJUČ" likewise lacks "NA KLJUČ".
                return !(p.contains(QStringLiteral("SKLADIŠČE")) || p.contains(QStringLiteral("NA KLJUČ")) ||
                         p.contains(QStringLiteral("V OBLAK"))) ||
                       transferKind();
            }};
}

// --- starting --------------------------------------------------------------------------------------

namespace {

// Ties each procedure name to its kind in one place, so starting and installing use the same
// pairs.
const shell::TwinListWindows<ReceiptListView, ReceiptListKind> kLists{
    receiptlist::kSelectionProcedure, ReceiptListKind::Selection, receiptlist::kToolbarProcedure,
    ReceiptListKind::Toolbar};

}  // namespace

bool startBrowseDOKUMENTNabave1(const QVariantMap& values)
{
    return kLists.start(values);
}

void installEntryProcedures()
{
    // Hands the receipt selection's procedure name and start function to the same installation as
    // the two lists.
    kLists.install(ReceiptSelection::kProcedure, &startIzborDokumSkladiscaNabave);
}

}  // namespace purchasing
