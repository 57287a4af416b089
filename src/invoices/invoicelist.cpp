/*
 * Drives the list of invoices of one kind and warehouse, with the notes and lines of the
 * highlighted invoice in child lists below it. open() reads the context, declare() builds a
 * declaration whose callbacks come back into this object, and invoices_ runs it. Actions take the
 * identity out of the highlighted row and hand it to another window with a continuation, which
 * drops the kept customers and totals and has the rows read again. Several continuations carry the
 * list's lifetime token and do nothing once it has expired, because the list may be gone by then.
 * printInvoice is a free function and can print without a list object.
 */
#include "invoices/invoicelist.h"

#include <algorithm>
#include <limits>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "invoices/amounts.h"
#include "invoices/invoicecopy.h"
#include "invoices/invoicelistactions.h"
#include "invoices/fiscalconfirmation.h"
#include "invoices/invoiceselection.h"
#include "invoices/invoicesublists.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "shell/documentmarks.h"
#include "shell/documentstrip.h"
#include "shell/globals.h"

namespace invoices {

using namespace platform::ui;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

// Works out the short marks of one row. The partner is null when the customer was not found;
// zavezanec is then "NI" and eRac blank. zavezanec is blank for a customer whose DDV is "D", so
// the column marks those who differ. zoi and eor are filled for payment "G" alone: an invoice with
// payment "B" gets neither mark, even if its ZOI or EOR field holds something.
InvoiceRowFlags invoiceRowFlags(const Record& invoice, const Record* partner)
{
    InvoiceRowFlags f;
    f.zavezanec = partner && partner->text(u"DDV").trimmed() == u"D" ? QString() : QStringLiteral("NI");
    f.eRac = partner && partner->integer(u"SIFRAKIS") != 0 ? QStringLiteral("DA") : QString();
    if (invoice.text(u"NACINPLACILA").trimmed() == u"G") {
        f.zoi = invoice.text(u"ZOI").trimmed().isEmpty() ? QString() : QStringLiteral("DA");
        f.eor = invoice.text(u"EOR").trimmed().isEmpty() ? QString() : QStringLiteral("DA");
    }
    return f;
}

// Adds up an invoice through the context's RACPROME access, which may be open and in use elsewhere
// at the same time. Buffer and position are therefore saved before the reading and put back after
// it, and the file is closed only when it was opened here. If it cannot be opened, the answer is a
// default InvoiceTotals.
InvoiceTotals storedInvoiceTotals(DataContext& data, const InvoiceId& id)
{
    FileAccess& lines = *data.file(u"RACPROME");
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return {};
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    std::vector<AmountLine> amounts;
    lines.record().clear();
    id.setInto(lines.record());
    // The range is the first 4 key parts, the invoice's identity. When it cannot be set, the loop
    // is skipped and the totals are those of no lines, but the restoring below still runs.
    if (lines.setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            amounts.push_back(AmountLine::fromRecord(lines.record()));
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    if (opened)
        (void)lines.close(Report::Quiet);
    // The amounts are worked out by documentAmounts from all lines together, not summed up line by
    // line during the reading.
    const DocumentAmounts a = documentAmounts(amounts);
    return {int(amounts.size()), a.net, a.gross};
}

// Finds the highest invoice number of a group without reading the group through: it places itself
// behind the group's end and steps back one record. As in storedInvoiceTotals, a file already open
// gets its buffer and position back. The answer is 0 when the file cannot be opened or the group
// has no invoice.
std::int32_t lastInvoiceNumber(DataContext& data, const shell::DocumentContext& group)
{
    FileAccess& invoices = *data.file(u"RACUNI");
    const bool opened = !invoices.isOpen();
    if (opened && invoices.open(Report::Quiet) != Status::Ok)
        return 0;
    const FileAccess::SavedBuffer buffer = invoices.saveBuffer();
    const FileAccess::SavedPosition position = invoices.savePosition();
    Record& r = invoices.record();
    r.clear();
    r.setText(u"VRSTAPRODAJE", group.vrstaProdaje);
    r.setInteger(u"ENOTA", group.enota);
    r.setText(u"OZNAKADOKUMENTA", group.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", group.vrstaPrometa);
    // The largest 32-bit number puts the position behind each real number of the group. With
    // invoices 1, 2 and 57, previous() reads 57. With an empty group it reads a record of another
    // group or none at all, which is why the four group fields are compared before the number is
    // believed.
    r.setInteger(u"STEVILKADOKUMENTA", std::numeric_limits<std::int32_t>::max());
    std::int32_t last = 0;
    // The record before the group's end is the group's last only when it is of the group.
    if (invoices.setPosition(u"RACUNI:ENOTASTEVILKAKLJUC") == Status::Ok &&
        invoices.previous(Report::Quiet) == Status::Ok && r.text(u"VRSTAPRODAJE") == group.vrstaProdaje &&
        r.integer(u"ENOTA") == group.enota && r.text(u"OZNAKADOKUMENTA") == group.oznakaDokumenta &&
        r.integer(u"VRSTAPROMETA") == group.vrstaPrometa)
        last = static_cast<std::int32_t>(r.integer(u"STEVILKADOKUMENTA"));
    // The number was copied into last before this point, because r is the very buffer that is now
    // overwritten.
    invoices.restoreBuffer(buffer);
    invoices.restorePosition(position);
    if (opened)
        (void)invoices.close(Report::Quiet);
    return last;
}

// The runner is built from eInvoiceSteps_, and members are initialised in the order of their
// declaration, so the class has to declare the steps before the runner.
InvoiceList::InvoiceList(WindowContext& context, InvoiceListKind kind)
    : ctx_(context),
      kind_(kind),
      // Kept open besides the invoices: the customers, the notes' headers, the products
      // and units of measure of the lines, the kinds and warehouses.
      invoices_(context, {QStringLiteral("SFPARTN"), QStringLiteral("DOKUMENT"), QStringLiteral("ARTIKLI"),
                          QStringLiteral("SFEM"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM")}),
      eInvoiceSteps_(EInvoiceSteps::standard()),
      eInvoiceRunner_(std::make_unique<EInvoiceRunner>(context, eInvoiceSteps_))
{
}

InvoiceList::~InvoiceList() { close(); }

// --- related records of a row ------------------------------------------------------------

std::optional<Record> InvoiceList::partnerOf(const Record& invoice) const
{
    // The customer is read through related_, which the columns, the flags and the filter share.
    // related_.forget() is called where the invoices are about to be read anew, so that a changed
    // customer shows. The result is empty when no customer has that code.
    return related_.read(ctx_.data(), QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                         {{QStringLiteral("SIFRA"), invoice.value(u"PARTNER")}});
}

// --- the declarations -----------------------------------------------------------------------

std::vector<std::pair<QString, Value>> InvoiceList::storeFilter() const
{
    // Conditions that compare a field with one value go here; the rest are tested record by record
    // in passes(). A start on one invoice comes first and makes the choice irrelevant, as it does
    // in passes(). NotPrinted is a comparison with 0 and fits here, while Printed needs "greater
    // than 0" and EInvoices needs the customer's record.
    if (oneInvoice_)
        return {{QStringLiteral("RACUNI:STEVILKADOKUMENTA"), std::int64_t{*oneInvoice_}}};
    if (choice_ == InvoiceChoice::NotPrinted)
        return {{QStringLiteral("RACUNI:DATUMIZPISADOKUMENTA"), std::int64_t{0}}};
    return {};
}

bool InvoiceList::passes(const Record& invoice) const
{
    if (oneInvoice_)
        return true;
    switch (choice_) {
    case InvoiceChoice::Printed: return invoice.day(u"DATUMIZPISADOKUMENTA") > 0;
    case InvoiceChoice::EInvoices: {
        const auto partner = partnerOf(invoice);
        // The customer's SIFRAKIS has to be exactly 1 here, whereas the e-R column shows "DA" for
        // each value other than 0. A customer that is not found does not pass.
        return partner && partner->integer(u"SIFRAKIS") == 1;
    }
    // NotPrinted ends up here as well, because storeFilter() has already limited the records to
    // those without a print date.
    default: return true;
    }
}

void InvoiceList::declare()
{
    // Both lists share this declaration. The flag decides the procedure name, sorting by headings,
    // the button for printing a range and one prompt of the panel. The callbacks below capture
    // this, so the object must stay in place for as long as the declaration is in use.
    const bool selection = kind_ == InvoiceListKind::Selection;
    ListDeclaration& d = decl_;
    d.procedure = selection ? invoicelist::kSelectionProcedure : invoicelist::kToolbarProcedure;
    d.title = invoicelist::kTitle;
    d.file = QStringLiteral("RACUNI");
    // Within the warehouse; started on one invoice, within that invoice's warehouse.
    d.sortOrders = {{.key = QStringLiteral("RACUNI:ENOTASTEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[this] { return Value{context_.vrstaProdaje}; },
                               [this] { return Value{std::int64_t{oneInvoice_ ? oneInvoiceUnit_ : context_.enota}}; },
                               [this] { return Value{context_.oznakaDokumenta}; },
                               [this] { return Value{std::int64_t{context_.vrstaPrometa}}; }}}};
    d.storeFilter = [this] { return storeFilter(); };
    d.filter = [this](const Record& invoice) { return passes(invoice); };

    // Makes the callback of a column that shows a customer's field; the value is empty when there
    // is no customer. The field name is kept as a bare pointer, so it has to outlive the
    // declaration, as the string literals passed below do.
    auto partnerValue = [this](const char* field) {
        return [this, field](DataContext&, const Record& invoice) -> Value {
            const auto partner = partnerOf(invoice);
            return partner ? partner->value(QString::fromUtf8(field)) : Value{};
        };
    };
    // The pointer to member lets one helper serve the four marks zavezanec, eRac, zoi and eor.
    // Each call works out the whole set and picks one.
    auto flag = [this](QString InvoiceRowFlags::*which) {
        return [this, which](DataContext&, const Record& invoice) -> Value {
            const auto partner = partnerOf(invoice);
            return Value{invoiceRowFlags(invoice, partner ? &*partner : nullptr).*which};
        };
    };
    // The key is set in the menu's list alone; in the toolbar's list the column comes back
    // unchanged and its heading does not sort.
    auto sorted = [selection](ListColumn c, const char* key) {
        if (selection)
            c.sortKey = QString::fromUtf8(key);
        return c;
    };
    auto col = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(),
                      QString::fromUtf8(picture), width);
    };
    // The menu's list sorts by every heading, the toolbar's by none.
    d.sortsColumnsByValue = selection;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(sorted(col("ŠTEV.", "RACUNI:STEVILKADOKUMENTA", "@n_6", 6).aligned(Qt::AlignRight),
                          "RACUNI:ENOTASTEVILKAKLJUC"));
    cols.push_back(sorted(col("DATUM", "RACUNI:DATUMDOKUMENTA", "@d05.b", 8), "RACUNI:DATUMKLJUC"));
    cols.push_back(
        col("KUPEC", nullptr, "@s40", 30).relatedBy(partnerValue("NAZIV")).sortedByRelated(shell::partnerNameOrder("RACUNI"), selection));
    cols.push_back(col("DDV", nullptr, "@s4", 3)
                       .relatedBy(flag(&InvoiceRowFlags::zavezanec))
                       .sortedByRelated(shell::partnerFieldOrder("RACUNI", "DDV"), selection));
    cols.push_back(col("VALUTA", "RACUNI:DATUMVALUTE", "@d05.", 8));
    cols.push_back(col("e-R", nullptr, "@s2", 3)
                       .relatedBy(flag(&InvoiceRowFlags::eRac))
                       .sortedByRelated(shell::partnerFieldOrder("RACUNI", "SIFRAKIS"), selection));
    cols.push_back(col("PLAČ.", "RACUNI:NACINPLACILA", "@s1", 3));
    cols.push_back(col("DELO", "RACUNI:DATUMSTORITVE", "@d05.b", 8));
    cols.push_back(col("KRAJ", "RACUNI:KRAJOPRAVLJENESTORITVE", "@s60", 20));
    cols.push_back(col("Datum izpisa dokumenta", "RACUNI:DATUMIZPISADOKUMENTA", "@d06.", 10));
    cols.push_back(col("SIFRAKIS", nullptr, "@n05", 5)
                       .relatedBy(partnerValue("SIFRAKIS"))
                       .sortedByRelated(shell::partnerFieldOrder("RACUNI", "SIFRAKIS"), selection));
    cols.push_back(
        sorted(col("Partner", "RACUNI:PARTNER", "@n_8b", 8).aligned(Qt::AlignRight), "RACUNI:PARTNERKLJUC"));
    // This column shows the code from the customer's record, the one before it the code stored in
    // the invoice. They are equal when the customer exists; when it does not, this one stays
    // empty. Both sort by the same key of the invoices.
    cols.push_back(sorted(col("Šifra", nullptr, "@n_8b", 8).aligned(Qt::AlignRight).relatedBy(partnerValue("SIFRA")),
                          "RACUNI:PARTNERKLJUC"));
    cols.push_back(col("ZOI", "RACUNI:ZOI", "@s32", 12));
    cols.push_back(col("EOR", "RACUNI:EOR", "@s36", 12));
    // This mark and the next are worked out from two fields of the invoice and match no key, so
    // they are sorted by their computed text.
    cols.push_back(col("Loc : ZOI", nullptr, "@s2", 2)
                       .relatedBy(flag(&InvoiceRowFlags::zoi))
                       .sortedByComputed(ComputedOrder::Text, selection));
    cols.push_back(col("Loc : EOR", nullptr, "@s2", 2)
                       .relatedBy(flag(&InvoiceRowFlags::eor))
                       .sortedByComputed(ComputedOrder::Text, selection));

    // Never a picker, never an insert (the header form refuses one).
    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QStringLiteral("&SPREMENI");
    d.buttons.remove = QStringLiteral("&BRIŠI");
    d.buttons.removeTip = QStringLiteral("Briši označeni račun");
    d.buttons.close = QStringLiteral("  ZAPRI");
    d.buttons.changeAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.buttons.deleteAllowed = [this](const Record&) { return headerFormInstalled(); };
    // A printed invoice is warned about as the change button receives the focus, and
    // refused (without corrections) as the delete button does; a form called otherwise
    // (a request of the form's own) is tested as it is called.
    d.buttons.check = [this](ListController&, ListAction action) {
        return mayCallForm(action == ListAction::Delete ? Request::Delete : Request::Change) ? ButtonCheck::Passes
                                                                                           : ButtonCheck::Refused;
    };
    // Opens the header form for the highlighted invoice. Without an installed form or a
    // highlighted row it answers Cancelled. mayCallForm is left out when the button's check has
    // already run for this call, so that the user does not get the same message twice.
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        const WindowProcedure* form = shell::windowProcedure(kHeaderForm);
        const std::optional<HeaderFormCall> call = form ? headerFormCall() : std::nullopt;
        if (!call || (!invoices_->checkedByButton() && !mayCallForm(request))) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // The form takes the invoice out of the context's values, so they have to be filled before
        // it is called.
        call->copyInto(context.values);
        (*form)(context, request, [this, done = std::move(done)](Response r) {
            // Kept totals and customers go first, because done() makes the list read its rows
            // again and they would be drawn with old values. readAgain() comes last and refreshes
            // the child lists for the row then highlighted.
            totals_.forget();
            related_.forget();
            if (done)
                done(r);  // the invoice list is read again
            readAgain();
        });
    };
    // An empty list has highlighted() below 0, and these buttons are then disabled, since their
    // actions need a row. Buttons that lead to a separately installed window also ask whether it
    // is there.
    d.extraButtons = {
        {.caption = QStringLiteral(" &VPOGLED"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
         .action = [this](ListController&) { callHeaderForm(Request::View); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")},
        {.caption = QStringLiteral("I&ZPIS    [F5]"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && printInstalled(); },
         .action = [this](ListController&) { printHighlighted(); },
         .key = Qt::Key_F5},
        {.caption = QStringLiteral("  REG.FURS"),
         .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
         .action = [this](ListController&) { registerAtFurs(); },
         .tip = QStringLiteral("Naknadna registracija računa, ki je bil plačan z gotovino, na FURS ...")},
        {.caption = QStringLiteral(" &OSTALO"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && reportsMenuInstalled(); },
         .action = [this](ListController&) { openReportsMenu(); },
         .key = Qt::Key_F7},
    };
    // Buttons appear in the order they are added, so this one stands between "OSTALO" and
    // "e-RAČUN" in the toolbar's list.
    if (!selection)
        d.extraButtons.push_back(
            {.caption = QStringLiteral("OD ... DO štev."),
             .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && printInstalled(); },
             .action = [this](ListController&) { printRange(); }});
    d.extraButtons.push_back({.caption = QStringLiteral("e-RAČUN"),
                              .enabled = [this](const ListController&) { return mayMakeEInvoice(); },
                              .action = [this](ListController&) { makeEInvoice(); },
                              .tip = QStringLiteral("Izdelava e-RAČUNA za izbrani račun")});
    d.extraButtons.push_back(
        {.caption = QStringLiteral("XML"),
         .enabled = [this](const ListController&) { return mayRunEInvoiceProgram(); },
         .action = [this](ListController&) { runEInvoiceProgram(); },
         .tip = QStringLiteral("Izdelava XML dokumentov iz že izdelanih delovnih podatkov e-Računov.\nUporabite, kadar "
                               "ste pomotoma prekinili izdelavo e-Računa pri dodanju prilog.")});
    d.extraButtons.push_back({.caption = kClearPrintedMarkButton,
                              .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
                              .action = [this](ListController&) { clearPrintedMark(); },
                              .tip = QStringLiteral("V sili uporabi to ...")});

    // Under the list: the highlighted invoice's fiscal marks, copy and prepayment.
    d.panel = displayRowPanel(
        {{.prompt = QStringLiteral("ZOI:"), .characters = 3, .field = {.name = QStringLiteral("zoi")}},
         {.prompt = QStringLiteral("EOR:"), .characters = 3, .field = {.name = QStringLiteral("eor")}},
         {.prompt = QStringLiteral("Kopija:"),
          .characters = 5,
          .field = {.name = QStringLiteral("kopija"),
                    .tip = QStringLiteral("Številka kopije izdanega računa (prvič je 0)")}},
         {.prompt = selection ? QStringLiteral("Predplačilo:") : QStringLiteral("Predpl.:"),
          .characters = 12,
          .field = {.name = QStringLiteral("predplacilo")},
          .place = RowPlace::Right}},
        [this](ListController& list) {
            // rowRecord() may be asked for a highlighted row only, so the copy number and
            // prepayment are left empty in a list without one; flags() makes the same test itself.
            const bool any = list.highlighted() >= 0;
            const InvoiceRowFlags f = flags();
            return DisplayTexts{
                {QStringLiteral("zoi"), f.zoi},
                {QStringLiteral("eor"), f.eor},
                {QStringLiteral("kopija"),
                 any ? QString::number(list.rowRecord(list.highlighted()).integer(u"STEVKOPIJA")) : QString()},
                {QStringLiteral("predplacilo"),
                 any ? Picture::parse(QStringLiteral("@n-_15`2"))
                           .format(list.rowRecord(list.highlighted()).decimal(u"PREDPLACILO"))
                           .trimmed()
                     : QString()}};
        });
    d.children = {declareNotes(), declareLines()};
    d.childrenBelow = true;
}

ListDeclaration InvoiceList::declareNotes() const
{
    return invoiceNotesList(decl_.procedure, related_, LocatorKind::Incremental);
}

// The shared lines list gets its columns and totals panel here. The panel calls totals(), which is
// not const because it updates totals_; that is the reason for the cast in this const method. The
// callback keeps a pointer to this list and must not be used after it.
ListDeclaration InvoiceList::declareLines() const
{
    const bool selection = kind_ == InvoiceListKind::Selection;
    ListDeclaration d = invoiceLinesList(decl_.procedure, 3, LocatorKind::Incremental);
    auto col = [](const char* heading, const char* field, const char* picture, int width) {
        return column(QString::fromUtf8(heading), QString::fromUtf8(field), QString::fromUtf8(picture), width);
    };
    // The two lists differ in KODA: the menu's list shows it as text of 13 characters, the
    // toolbar's as a right-aligned number.
    d.columns = {
        col("ZAP.", "RACPROME:POSTAVKADOKUMENTA", "@n_6", 4).aligned(Qt::AlignRight),
        col("IZDELEK", "RACPROME:NAZIV", "@s60", 30),
        selection ? col("KODA", "RACPROME:EAN", "@s13", 13)
                  : col("KODA", "RACPROME:EAN", "@n_13b", 13).aligned(Qt::AlignRight),
        col("KOLIČINA", "RACPROME:KOLICINA", "@n-_13`3b", 10).aligned(Qt::AlignRight),
        productUnitColumn(related_, 5),
        col("CENA brez DDV", "RACPROME:PRODAJNACENABREZDDV", "@n-_15`4", 12).aligned(Qt::AlignRight),
        col("POPUST", "RACPROME:POPUSTIRABATI", "@n-_9`2~ %~", 9).aligned(Qt::AlignRight),
        col("DDV", "RACPROME:STOPNJADDV", "@n_6`2~ %~", 8).aligned(Qt::AlignRight),
        col("DDV obr", "RACPROME:STOPNJADDVOBR", "@n_6`2~ %~", 8).aligned(Qt::AlignRight),
        col("CENA z DDV", "RACPROME:PRODAJNACENAZDDV", "@n-_15`4", 12).aligned(Qt::AlignRight),
        productCatalogueColumn(related_, QStringLiteral("KATALOG"), 12),
    };
    // Under the lines: their count and totals.
    d.panel = lineTotalsPanel({.countTip = QStringLiteral("Število postavk računa"),
                               .countPicture = QStringLiteral("@n_6b"),
                               .netTip = QStringLiteral("Znesek brez DDV"),
                               .grossTip = QStringLiteral("Znesek z DDV"),
                               .moneyPicture = QStringLiteral("@n-_15`2")},
                              [self = const_cast<InvoiceList*>(this)] { return self->totals(); });
    return d;
}

// --- opening and closing ----------------------------------------------------------------------

bool InvoiceList::open()
{
    // A second call on an open list changes nothing and answers false.
    if (invoices_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    eInvoicing_ = shell::globals().ERACUN != 0;
    // The default mark has to be set before the steps below: the strip's texts, the search for one
    // invoice and the last number all use context_.
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = shell::marks::kInvoice;
    DataContext& data = ctx_.data();
    strip_ = codelists::DocumentStripTexts::read(data, context_, context_.enota);
    oneInvoice_ = shell::oneDocumentOf(ctx_.values);
    if (oneInvoice_) {
        // The context's warehouse is the fallback for an invoice that is not found. A found
        // invoice replaces it with its own ENOTA, and the range of the sort order then uses that
        // warehouse, so the invoice appears even when the context names another one.
        oneInvoiceUnit_ = context_.enota;
        // The invoice of the kind with that number, in whichever warehouse it is.
        if (const auto invoice = shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&](Record& r) {
                InvoiceId{context_.vrstaProdaje, context_.oznakaDokumenta, context_.vrstaPrometa, *oneInvoice_}.setInto(r);
            }))
            oneInvoiceUnit_ = static_cast<std::uint16_t>(invoice->integer(u"ENOTA"));
    }
    // The toolbar's list also puts the group's last number into the context's values, where other
    // windows of this context can read it.
    if (kind_ == InvoiceListKind::Toolbar) {
        lastNumber_ = lastInvoiceNumber(data, context_);
        ctx_.values.insert(invoicelist::kDOSIFRE, lastNumber_);
    }
    // declare() comes last, when kind, context and the single invoice are settled, and fills the
    // decl_ that invoices_ is then opened with.
    declare();
    return invoices_.open(decl_);
}

void InvoiceList::close() { invoices_.close(); }

// --- what the window shows ----------------------------------------------------------------------

InvoiceRowFlags InvoiceList::flags()
{
    // invoices_ is tested before it is used, because the panel may ask while no list is open; the
    // marks are then all empty.
    if (!invoices_ || invoices_->highlighted() < 0)
        return {};
    const Record& invoice = invoices_->rowRecord(invoices_->highlighted());
    const auto partner = partnerOf(invoice);
    return invoiceRowFlags(invoice, partner ? &*partner : nullptr);
}

const InvoiceTotals& InvoiceList::totals()
{
    // totals_ receives the highlighted identity and a callback that reads the lines, so the sums
    // can be kept until forget() is called. Without a highlighted row it receives no identity.
    const std::optional<HeaderFormCall> call = headerFormCall();
    return totals_.of(call ? std::optional(call->invoice) : std::nullopt,
                      [this](const InvoiceId& id) { return storedInvoiceTotals(ctx_.data(), id); });
}

void InvoiceList::choose(InvoiceChoice choice)
{
    choice_ = choice;
    // Choosing ends a start on one invoice. As long as oneInvoice_ is set, storeFilter() and
    // passes() ignore the choice; once it is reset, the range also goes back to the context's
    // warehouse.
    oneInvoice_.reset();
    related_.forget();
    invoices_->home();
}

// --- the header form ------------------------------------------------------------------------------

bool InvoiceList::headerFormInstalled() const
{
    return shell::windowProcedure(kHeaderForm) != nullptr;
}

std::optional<HeaderFormCall> InvoiceList::headerFormCall() const
{
    if (!invoices_ || invoices_->highlighted() < 0)
        return std::nullopt;
    const Record& invoice = invoices_->rowRecord(invoices_->highlighted());
    // The unit is taken from the row and not from context_, because a list started on one invoice
    // may be showing another warehouse.
    return HeaderFormCall{InvoiceId::of(invoice), static_cast<std::uint16_t>(invoice.integer(u"ENOTA"))};
}

// Tells whether the header form may be called on the highlighted invoice, and shows the reason or
// warning itself. A request other than change or delete passes untested. The invoice is read again
// beside the list, so a mark set at another station since the rows were read counts here.
bool InvoiceList::mayCallForm(Request request)
{
    if (request != Request::Change && request != Request::Delete)
        return true;
    const std::optional<HeaderFormCall> call = headerFormCall();
    if (!call)
        return false;
    // The invoice as stored now; the closing date is the form's own test.
    const auto header = shell::readAside(*ctx_.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                         [&call](Record& r) { call->invoice.setInto(r); });
    // An invoice deleted since the list was read is not handed to the form.
    if (!header)
        return false;
    const Protection p =
        protectionOf(*header, platform::kNoDate, request, shell::globals().DOVOLJENOSPREMINJANJE);
    // The message is shown before the answer and whatever the answer is, since a protection may
    // warn and still allow.
    p.show(ctx_.window);
    return p.allows();
}

void InvoiceList::callHeaderForm(Request request, Continuation done)
{
    invoices_->callForm(request, std::move(done));
}

// --- the print ------------------------------------------------------------------------------------

bool InvoiceList::printInstalled() const
{
    return shell::windowProcedure(kPrintWindow) != nullptr;
}

void InvoiceList::printHighlighted(Continuation done) { print(false, std::move(done)); }

void InvoiceList::printRange(Continuation done) { print(true, std::move(done)); }

// The common way of both prints. The identity is copied out of the row before a window opens,
// because the rows may be read again while it is open. Without a print window or a highlighted row
// the answer is Cancelled.
void InvoiceList::print(bool range, Continuation done)
{
    if (!printInstalled() || !invoices_ || invoices_->highlighted() < 0) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    const InvoiceId id = InvoiceId::of(invoices_->rowRecord(invoices_->highlighted()));
    const std::weak_ptr<int> life = invoices_->lifetime();
    std::function<void(PrintCall&)> prepare;
    if (range)
        prepare = [this, id](PrintCall& call) {
            // The group is the list's own, but in the warehouse of the invoice as stored. The
            // upper end never falls below the highlighted invoice: with 57 as the last number and
            // a start at 40 the range ends at 57; if the search gives 0, it ends at 40.
            shell::DocumentContext group = context_;
            group.enota = call.enota;
            call.rangeTo = std::max(lastInvoiceNumber(ctx_.data(), group), id.stevilkaDokumenta);
        };
    printInvoice(
        ctx_, id, life,
        [this, life, done = std::move(done)](Response r) {
            // The token is tested before a member is touched, because this may point to a
            // destroyed list by the time the print answers.
            if (life.expired())
                return;
            readAllAgain();  // printed mark and copy number
            if (done)
                done(r);
        },
        prepare,
        [this, life] {
            if (!life.expired())
                platform::ui::focusRows(*invoices_);  // the copy stopped: back on the invoice list
        });
}

// Prints one invoice, with a question first when it is already confirmed. The order is: read the
// stored invoice, let the caller adjust the call, ask for the copy if EOR is filled, then call the
// print window. The continuations stop silently when life has expired, so done is not called in
// that case.
void printInvoice(WindowContext& context, const InvoiceId& id, std::weak_ptr<int> life, Continuation done,
                  const std::function<void(PrintCall&)>& prepare, std::function<void()> stopped)
{
    // This refers to done, which is moved away further down, so it serves just the early exits
    // before that.
    const auto stop = [&done] {
        if (done)
            done(Response::Cancelled);
    };
    if (!shell::windowProcedure(kPrintWindow))
        return stop();
    // The invoice as stored now: one confirmed since the list read it prints as a copy.
    const auto stored =
        shell::readAside(*context.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
    if (!stored)
        return stop();
    PrintCall call{id, static_cast<std::uint16_t>(stored->integer(u"ENOTA"))};
    // Runs once the unit is known, since a caller that prints a range reads call.enota to find its
    // group.
    if (prepare)
        prepare(call);
    // The installed window is looked up again when the print really starts, because the copy
    // question may have been open in between. The context is held by reference and has to outlive
    // both windows.
    auto callPrint = [&context, life](const PrintCall& call, Continuation done) {
        const WindowProcedure* installedWindow = shell::windowProcedure(kPrintWindow);
        if (!installedWindow) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        const WindowProcedure window = *installedWindow;
        call.copyInto(context.values);
        window(context, Request::None, [&context, life, done = std::move(done)](Response r) {
            if (life.expired())
                return;
            // The values of this call are taken out again, so that a later window in the context
            // does not find them. That happens before done, which may start another print at once.
            PrintCall::forget(context.values);
            if (done)
                done(r);
        });
    };
    // An empty EOR means the invoice is not confirmed, and it is printed straight away without a
    // copy number.
    if (stored->text(u"EOR").trimmed().isEmpty())
        return callPrint(call, std::move(done));
    OknoKopijaRacuna(
        context, id.stevilkaDokumenta,
        [life, call, callPrint, stopped = std::move(stopped), done = std::move(done)](CopyAnswer copy) mutable {
            if (life.expired())
                return;
            if (copy.number == 0) {  // "PREKLIČI": nothing printed, nothing logged
                // The list gets the focus back first, and then the caller hears Cancelled, so a
                // caller's own change of focus has the last word.
                if (stopped)
                    stopped();
                if (done)
                    done(Response::Cancelled);
                return;
            }
            call.copyNumber = copy.number;
            call.copyRemark = copy.remark;
            callPrint(call, std::move(done));
        });
}

// --- the reports menu and the printed mark -------------------------------------------------------

bool InvoiceList::reportsMenuInstalled() const
{
    // The lookup may give no entry at all or an entry with an empty factory, so both are tested.
    const shell::ProcedureFactory* menu = shell::installedProcedure(ReportsMenuCall::kProcedure);
    return menu && *menu;
}

bool InvoiceList::openReportsMenu()
{
    const shell::ProcedureFactory* menu = shell::installedProcedure(ReportsMenuCall::kProcedure);
    if (!menu || !*menu || !invoices_ || invoices_->highlighted() < 0)
        return false;
    // The menu is started as a window with values copied from the row. It gets no continuation, so
    // closing it does not make this list read again.
    const ReportsMenuCall call = ReportsMenuCall::of(invoices_->rowRecord(invoices_->highlighted()));
    return shell::startWindow(ReportsMenuCall::kProcedure, call.values(), *menu);
}

// Has Ne_izpisRacuna clear the printed mark of the highlighted invoice. done hears false at once
// when there is no row; otherwise it hears the result after the list has been read again, unless
// the list was closed in the meantime.
void InvoiceList::clearPrintedMark(std::function<void(bool)> done)
{
    if (!invoices_ || invoices_->highlighted() < 0) {
        if (done)
            done(false);
        return;
    }
    const InvoiceId id = InvoiceId::of(invoices_->rowRecord(invoices_->highlighted()));
    const std::weak_ptr<int> life = invoices_->lifetime();
    Ne_izpisRacuna(ctx_, id, [this, life, done = std::move(done)](bool cleared) {
        // The token has to be tested first: invoices_ is a member of this object and cannot be
        // asked once the object is gone.
        if (life.expired() || !invoices_.isOpen() || invoices_->isClosed())
            return;
        readAllAgain();
        platform::ui::focusRows(*invoices_);
        if (done)
            done(cleared);
    });
}

// Reads the invoices and everything below them again. Nothing happens while the list is not idle.
// The customers are forgotten before the refresh, so the rows pick up their present data, and
// readAgain() follows for the totals and child lists of the row then highlighted.
void InvoiceList::readAllAgain()
{
    if (!invoices_.idle())
        return;
    related_.forget();
    invoices_->refresh();
    readAgain();
}


// --- the fiscal confirmation ------------------------------------------------------------------------

void InvoiceList::registerAtFurs(std::function<void()> done)
{
    const std::optional<HeaderFormCall> invoice = headerFormCall();
    if (!invoice || !askFiscalConfirmation(ctx_, invoice->invoice)) {
        if (invoice)
            platform::ui::focusRows(*invoices_);  // told it was confirmed, or "Ne": back on the list
        if (done)
            done();
        return;
    }
    const Record& row = invoices_->rowRecord(invoices_->highlighted());
    const platform::DayNumber today = platform::today();
    // The earlier of the due date and today is handed over. With today as day 100, a due day of 90
    // gives 90 and a due day of 120 gives 100, so the date passed is never later than today.
    const platform::DayNumber due = row.day(u"DATUMVALUTE");
    const FiscalCall call{invoice->invoice, invoice->enota, totals().gross.rounded(2), due <= today ? due : today};
    const std::weak_ptr<int> life = invoices_->lifetime();
    openRegistracijaRacunaFURS(ctx_, call, [this, life, done = std::move(done)]() mutable {
        if (life.expired() || !invoices_.isOpen())
            return;
        // Whatever came of it, the invoice is printed at once (a confirmed one as a copy).
        totals_.forget();
        related_.forget();
        // The invoices are refreshed before printing; the child lists follow when the print
        // answers and print() calls readAllAgain(). The caller's done waits until that print is
        // over.
        invoices_->refresh();
        printHighlighted([done = std::move(done)](Response) {
            if (done)
                done();
        });
    });
}

// --- the e-invoices ----------------------------------------------------------------------------------

bool InvoiceList::mayMakeEInvoice() const
{
    // The setting was read in open(), so a change to it counts from the next opening. invoices_ is
    // tested before highlighted() is called on it.
    return eInvoicing_ && eInvoiceSteps_.canMake() && !eInvoiceRunner_->busy() && invoices_ &&
           invoices_->highlighted() >= 0;
}

// No highlighted row is asked for, unlike in mayMakeEInvoice(), because the program works from
// data that were already prepared.
bool InvoiceList::mayRunEInvoiceProgram() const
{
    return eInvoicing_ && eInvoiceSteps_.runProgram && !eInvoiceRunner_->busy();
}

void InvoiceList::makeEInvoice(std::function<void(EInvoiceRunner::Outcome)> done)
{
    const std::optional<HeaderFormCall> invoice = headerFormCall();
    // The button's condition is tested here as well, so a direct call cannot start a second run
    // while the runner is busy.
    if (!invoice || !mayMakeEInvoice()) {
        if (done)
            done(EInvoiceRunner::Outcome::Stopped);
        return;
    }
    const std::weak_ptr<int> life = invoices_->lifetime();
    // Identity and gross total, rounded to two decimals, are fixed at the start, so moving to
    // another row during the run does not change what is made.
    eInvoiceRunner_->makeEInvoice(invoice->invoice, totals().gross.rounded(2),
                                  [this, life, done = std::move(done)](EInvoiceRunner::Outcome outcome) {
                                      if (life.expired())
                                          return;
                                      readAllAgain();
                                      if (done)
                                          done(outcome);
                                  });
}

void InvoiceList::runEInvoiceProgram(std::function<void(EInvoiceRunner::Outcome)> done)
{
    if (!mayRunEInvoiceProgram()) {
        if (done)
            done(EInvoiceRunner::Outcome::Stopped);
        return;
    }
    const std::weak_ptr<int> life = invoices_ ? invoices_->lifetime() : std::weak_ptr<int>();
    eInvoiceRunner_->runProgramOnly([this, life, done = std::move(done)](EInvoiceRunner::Outcome outcome) {
        if (life.expired())
            return;
        readAllAgain();
        if (done)
            done(outcome);
    });
}

void InvoiceList::setEInvoiceSteps(EInvoiceSteps steps)
{
    // The steps are copied into the member first and then moved into the runner; the other way
    // round the member would receive a moved-from object. The runner is built anew because the old
    // one was made with the earlier steps.
    eInvoiceSteps_ = steps;
    eInvoiceRunner_ = std::make_unique<EInvoiceRunner>(ctx_, std::move(steps));
}

// Refreshes what depends on the highlighted invoice, its totals and child lists, and leaves the
// invoice rows alone. The header form's continuation uses it after the rows were read;
// readAllAgain() ends with it. The totals are dropped before the lines are read again, so the
// panel does not show old sums.
void InvoiceList::readAgain()
{
    if (!invoices_.idle())
        return;
    totals_.forget();
    for (auto& child : invoices_->children())
        child->refresh();
}

// --- the window ----------------------------------------------------------------------------------

InvoiceListView::InvoiceListView(WindowContext& context, InvoiceListKind kind, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<InvoiceList>(context, kind)))
{
    // The window adopts the list and the callbacks below hold a reference to it, so they are valid
    // for as long as the window keeps it.
    InvoiceList& l = *list_;
    ListView* view = build({
        .title = invoicelist::kTitle,
        .open = [&l] { return l.open(); },
        .list = [&l]() -> ListController& { return l.invoices(); },
        .strip =
            [&l] {
                return shell::documentStrip(l,
                                            {.typePrompt = QStringLiteral("VS:"), .kindPrompt = QStringLiteral("VP:")});
            },
        .choice = ListWindowChoice{.caption = QStringLiteral("IZBOR:"),
                                   .tip = QStringLiteral("1 - vse, 2 - izpisane, 3 - neizpisane"),
                                   .options = {{int(InvoiceChoice::All), QStringLiteral(" VSI")},
                                               {int(InvoiceChoice::Printed), QStringLiteral(" IZPISANI")},
                                               {int(InvoiceChoice::NotPrinted), QStringLiteral(" NE-IZPISANI")},
                                               {int(InvoiceChoice::EInvoices), QStringLiteral(" e-RAČUNI")}},
                                   .current = [&l] { return int(l.choice()); },
                                   .choose = [&l](int id) { l.choose(static_cast<InvoiceChoice>(id)); }},
        .close = [&l] { l.close(); },
    });
    // The view is tested because it is used directly here; without one there is nothing to hide.
    if (view && kind == InvoiceListKind::Toolbar) {
        // The twin has no query line.
        view->queryBox()->hide();
        // Only combo boxes placed directly on the view are hidden; those nested deeper are left as
        // they are.
        for (QComboBox* mode : view->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
            mode->hide();
    }
}

// --- starting ---------------------------------------------------------------------------------------

namespace {

// BrowseRACUNI is started by name on one invoice too, by the windows that open an invoice
// they name.
const shell::TwinListWindows<InvoiceListView, InvoiceListKind> kLists{
    invoicelist::kSelectionProcedure, InvoiceListKind::Selection, invoicelist::kToolbarProcedure,
    InvoiceListKind::Toolbar};

}  // namespace

bool startBrowseRACUNI(const QVariantMap& values) { return kLists.start(values); }

// Installs both lists together with startIzborDokumSkladiscaRacun, which gets its own procedure
// name.
void installEntryProcedures() { kLists.install(InvoiceSelection::kProcedure, &startIzborDokumSkladiscaRacun); }

}  // namespace invoices
