/*
 * Lists one customer's invoices of a period, with notes and lines below, and offers the option
 * window where customer, warehouse and period are picked. A choice travels as
 * CustomerInvoicesChoice: the option window or the partner list's call packs it into named values,
 * and the list unpacks them in open() and turns them into a key range and conditions. Partner and
 * dates also go to the shell's globals, the next proposal. Changing, viewing and printing run
 * through window procedures found by name; afterwards the kept totals and related records must be
 * forgotten before anything is read again.
 */
#include "invoices/customerinvoices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "codelists/warehouses.h"
#include "invoices/copyregisterlist.h"
#include "invoices/invoicecopy.h"
#include "invoices/invoiceprintsettings.h"
#include "invoices/invoicesublists.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/datefield.h"
#include "platform/ui/choicewindow.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "shell/calledprocedures.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace invoices {

using namespace platform::ui;
using platform::DayNumber;
using platform::Picture;
using platform::data::ConditionOp;
using platform::data::Record;
using platform::data::Value;

namespace {

// The lines are drawn on this background.
const QColor kLineBackground(255, 255, 213);
// The highlighted line has a colour of its own, so that it stands out from the coloured background
// of the others.
const QColor kLineSelected(255, 228, 150);

// Headings, fields and pictures come as narrow literals and are read as UTF-8, which the letters Š
// and Č in the headings need. A null field gives a column without a field name.
ListColumn customerCol(const char* heading, const char* field, const char* picture, int width)
{
    return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(), QString::fromUtf8(picture),
                  width);
}

// A button that is shown but cannot be used: enabled answers false for every list. The empty
// action still leaves something callable in its place.
ListExtraButton disabledButton(QString caption)
{
    ListExtraButton b;
    b.caption = std::move(caption);
    b.enabled = [](const ListController&) { return false; };
    b.action = [](ListController&) {};
    return b;
}

// Parsed once, at the first call, and shared by the date fields of both windows, so that a date is
// written and read back by the same picture.
const Picture& customerDatePicture()
{
    static const Picture p = Picture::parse(u"@d06.b");
    return p;
}

}  // namespace

// --- the choice handed to a list ------------------------------------------------------------

void CustomerInvoicesChoice::copyInto(QVariantMap& values) const
{
    // The warehouse goes in under two names; of() takes EnotaVnos first and falls back to Enota.
    values.insert(customerinvoices::kOdSifreStranke, qulonglong{partner});
    values.insert(customerinvoices::kOdDatuma, qlonglong{from});
    values.insert(customerinvoices::kDoDatuma, qlonglong{to});
    values.insert(shell::contextkey::EnotaVnos, uint{enota});
    values.insert(shell::contextkey::Enota, uint{enota});
    if (oneDocument) {
        values.insert(invoicelist::kFilterDokumenta, 1);
        values.insert(invoicelist::kStevilkaDokumenta, *oneDocument);
    } else {
        // Takes out what an earlier call may have left in the same map; otherwise of() would find
        // an old document number and the list would show that document in place of the period.
        values.remove(invoicelist::kFilterDokumenta);
        values.remove(invoicelist::kStevilkaDokumenta);
    }
}

// The counterpart of copyInto(). A value that is not in the map comes out as 0. One document is
// taken only when its flag is 1 and its number is present; a number alone is ignored.
CustomerInvoicesChoice CustomerInvoicesChoice::of(const QVariantMap& values)
{
    CustomerInvoicesChoice c;
    c.partner = static_cast<std::uint32_t>(values.value(customerinvoices::kOdSifreStranke).toULongLong());
    c.from = static_cast<DayNumber>(values.value(customerinvoices::kOdDatuma).toLongLong());
    c.to = static_cast<DayNumber>(values.value(customerinvoices::kDoDatuma).toLongLong());
    c.enota = static_cast<std::uint16_t>(
        values.value(shell::contextkey::EnotaVnos, values.value(shell::contextkey::Enota)).toUInt());
    if (values.value(invoicelist::kFilterDokumenta).toInt() == 1 && values.contains(invoicelist::kStevilkaDokumenta))
        c.oneDocument = values.value(invoicelist::kStevilkaDokumenta).toInt();
    return c;
}

// --- the list ---------------------------------------------------------------------------------

CustomerInvoiceList::CustomerInvoiceList(WindowContext& context)
    : ctx_(context),
      // Kept open besides the invoices: the notes' headers, the lines' products and units
      // of measure.
      invoices_(context, {QStringLiteral("DOKUMENT"), QStringLiteral("ARTIKLI"), QStringLiteral("SFEM")})
{
}

CustomerInvoiceList::~CustomerInvoiceList() { close(); }

void CustomerInvoiceList::declare()
{
    // The callbacks below read choice_ when they are called, not a copy made now, so a new period
    // needs no new declaration. The lists are assigned and not appended to, so declaring again at
    // a later open() doubles nothing.
    ListDeclaration& d = decl_;
    d.procedure = customerinvoices::kListProcedure;
    d.title = customerinvoices::kListTitle;
    d.file = QStringLiteral("RACUNI");
    // The customer is held by the range of the key, read from choice_; the period or the one
    // document comes on top of it as conditions, from applyConditions().
    d.sortOrders = {{.key = QStringLiteral("RACUNI:PARTNERKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[this] { return Value{std::int64_t{choice_.partner}}; }}}};
    // The customer of every row, for its name.
    d.join = ListJoin{QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"), {QStringLiteral("RACUNI:PARTNER")}};
    const auto right = Qt::AlignRight;
    d.sortsColumnsByValue = true;
    d.columns = {
        customerCol("ŠTEV.", "RACUNI:STEVILKADOKUMENTA", "@n_6", 6).aligned(right),
        customerCol("DATUM", "RACUNI:DATUMDOKUMENTA", "@d06.b", 10),
        customerCol("VALUTA", "RACUNI:DATUMVALUTE", "@d6.b", 10),
        customerCol("PLAČ.", "RACUNI:NACINPLACILA", "@s1", 3),
        customerCol("STORITEV", "RACUNI:DATUMSTORITVE", "@d06.b", 10),
        customerCol("KRAJ", "RACUNI:KRAJOPRAVLJENESTORITVE", "@s60", 20),
        customerCol("Vrsta prodaje", "RACUNI:VRSTAPRODAJE", "@s1", 3),
        customerCol("Oznaka dokumenta", "RACUNI:OZNAKADOKUMENTA", "@s1", 3),
        customerCol("Vrsta Prometa", "RACUNI:VRSTAPROMETA", "@n2", 3).aligned(right),
        customerCol("Skladišče", "RACUNI:ENOTA", "@n6", 6).aligned(right),
        customerCol("Šifra besedila", "RACUNI:SIFRABESEDILA", "@n3", 3).aligned(right),
        customerCol("Datum izpisa dokumenta", "RACUNI:DATUMIZPISADOKUMENTA", "@d6.", 10),
        customerCol("KUPEC", "SFPARTN:NAZIV", "@s40", 30),
    };
    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.insertAllowed = [](const ListController&) { return false; };  // the form adds no invoice
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QStringLiteral("ZAPRI");
    // Changing and deleting are both done by the header form, so both buttons depend on its being
    // installed.
    d.buttons.changeAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.buttons.deleteAllowed = [this](const Record&) { return headerFormInstalled(); };
    // A printed invoice is refused as the change or delete button receives the focus (the
    // insert button never takes it: the form adds no invoice); a form called otherwise is
    // tested as it is called.
    d.buttons.check = [this](ListController&, ListAction action) {
        return mayCallForm(action == ListAction::Delete ? Request::Delete : Request::Change) ? ButtonCheck::Passes
                                                                                           : ButtonCheck::Refused;
    };
    d.form = [this](WindowContext& context, Request request, Continuation done) {
        // Looked up at each call, together with the invoice highlighted at that moment.
        const WindowProcedure* form = shell::windowProcedure(kHeaderForm);
        const std::optional<InvoiceId> id = highlightedInvoice();
        // The printed test is left out when the button has made it already, so that its message
        // does not come twice. When anything is lacking, done still gets Cancelled, so that the
        // caller is not left waiting for an answer.
        if (!form || !id || (!invoices_->checkedByButton() && !mayCallForm(request))) {
            if (done)
                done(Response::Cancelled);
            return;
        }
        // The form gets the invoice's identity and the row's warehouse through the context's
        // values, along with the rule mayCallForm() applies here: printed invoices are refused.
        // The values have to be in place before the call.
        const Record& row = invoices_->rowRecord(invoices_->highlighted());
        HeaderFormCall{*id, static_cast<std::uint16_t>(row.integer(u"ENOTA")), PrintedInvoices::Refused}.copyInto(
            context.values);
        // Called through a copy, so that the running call does not rest on the pointer the lookup
        // gave.
        const WindowProcedure call = *form;
        call(context, request, [this, done = std::move(done)](Response r) {
            // Both stores are emptied before done runs, because done has the invoices read again
            // and they would otherwise supply figures from before the change. Notes and lines
            // follow after it, and only if the list is idle by then.
            totals_.forget();
            related_.forget();
            if (done)
                done(r);  // the invoice list is read again
            if (invoices_.idle())
                for (auto& child : invoices_->children())
                    child->refresh();
        });
    };
    // A negative highlighted() means that no row is highlighted, so printing and viewing need a
    // row as well as their procedure. Viewing goes through the same form call as changing, but
    // mayCallForm() lets it pass for printed invoices too.
    d.extraButtons = {
        {.caption = QStringLiteral("   IZ&PIS    [F5]"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && printInstalled(); },
         .action = [this](ListController&) { printHighlighted(); },
         .key = Qt::Key_F5},
        disabledButton(QStringLiteral("&IZBERI")),
        {.caption = QStringLiteral("&VPOGLED"),
         .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && headerFormInstalled(); },
         .action = [this](ListController&) { callHeaderForm(Request::View); },
         .tip = QStringLiteral("Vpogled dokumenta brez možnosti popravljanja")},
    };
    d.children = {declareNotes(), declareLines()};
    d.childrenBelow = true;
}

ListDeclaration CustomerInvoiceList::declareNotes() const
{
    // The notes list is used as it comes, without a locator. It is given related_, as are the unit
    // and catalogue columns of the lines.
    return invoiceNotesList(customerinvoices::kListProcedure, related_, LocatorKind::None);
}

ListDeclaration CustomerInvoiceList::declareLines() const
{
    // Takes the general list of invoice lines and replaces its columns with this window's own. The
    // method is const, but the totals panel calls totals(), which may store a result; hence the
    // const_cast in the panel's capture, valid because the list object itself is not const.
    ListDeclaration d = invoiceLinesList(customerinvoices::kListProcedure, 3, LocatorKind::None);
    const auto right = Qt::AlignRight;
    d.columns = {
        customerCol("ZAP.", "RACPROME:POSTAVKADOKUMENTA", "@n_6", 4).aligned(right),
        customerCol("IZDELEK", "RACPROME:NAZIV", "@s60", 30),
        customerCol("KODA", "RACPROME:EAN", "@s13b", 13),
        customerCol("KOLIČINA", "RACPROME:KOLICINA", "@n-12`3b", 10).aligned(right),
        productUnitColumn(related_, 5),
        customerCol("CENA brez DDV", "RACPROME:PRODAJNACENABREZDDV", "@N-13`4", 12).aligned(right),
        customerCol("POPUST", "RACPROME:POPUSTIRABATI", "@N-9`2~ %~", 9).aligned(right),
        customerCol("DDV", "RACPROME:STOPNJADDV", "@n8`2~ %~", 8).aligned(right),
        customerCol("CENA z DDV", "RACPROME:PRODAJNACENAZDDV", "@n-13`4", 12).aligned(right),
        productCatalogueColumn(related_, QStringLiteral("KATALOG"), 12),
    };
    // Runs after the columns are assigned, since it reaches only those already there; a column
    // added below this loop would keep the default colours.
    for (ListColumn& c : d.columns)
        c.colours = [](const Record&) {
            CellColours colours;
            colours.background = kLineBackground;
            colours.selectedBackground = kLineSelected;
            return colours;
        };
    // Under the lines: their count and totals, which take no focus.
    d.panel = lineTotalsPanel({.countTip = QStringLiteral("Število postavk dokumenta"),
                               .countPicture = QStringLiteral("@n6.b"),
                               .netPrompt = QStringLiteral("SKUPAJ prod. vrednost:"),
                               .amountWidth = 15},
                              [self = const_cast<CustomerInvoiceList*>(this)] { return self->totals(); });
    return d;
}

bool CustomerInvoiceList::applyConditions()
{
    // Either the one document or the period is set, not both: with a document number the dates are
    // not tested, so the invoice is shown even when it lies outside the period. Both ends of the
    // period count, so with 1 to 31 January invoices dated on the 1st and on the 31st are in the
    // list.
    std::vector<ListCondition> c;
    if (choice_.oneDocument) {
        c.push_back({QStringLiteral("RACUNI:STEVILKADOKUMENTA"), ConditionOp::Equal,
                     Value{std::int64_t{*choice_.oneDocument}}, {}});
    } else {
        c.push_back({QStringLiteral("RACUNI:DATUMDOKUMENTA"), ConditionOp::GreaterOrEqual,
                     Value{std::int64_t{choice_.from}}, {}});
        c.push_back({QStringLiteral("RACUNI:DATUMDOKUMENTA"), ConditionOp::LessOrEqual, Value{std::int64_t{choice_.to}},
                     {}});
    }
    return invoices_->setConditions(c);  // fields of the list's own file
}

bool CustomerInvoiceList::open()
{
    // Tested before choice_ is read, so that a second call on an open list does not change the
    // choice under the rows shown.
    if (invoices_.isOpen())
        return false;
    // The choice has to be there before the list opens, because the key range and the conditions
    // are built from it during the first read.
    choice_ = CustomerInvoicesChoice::of(ctx_.values);
    declare();
    // The period (or the one document) before the first read, so that it reads once.
    bool conditioned = false;
    if (!invoices_.open(decl_, [this, &conditioned](ListController&) { conditioned = applyConditions(); }))
        return false;
    // A second attempt, on the list now open, for the case that the conditions were not accepted
    // in the callback before the first read.
    if (!conditioned)
        (void)applyConditions();
    return true;
}

void CustomerInvoiceList::close() { invoices_.close(); }

void CustomerInvoiceList::setPeriod(DayNumber from, DayNumber to)
{
    // The period is kept and becomes the next proposal whether or not the list can be read now.
    choice_.from = from;
    choice_.to = to;
    shell::Globals& g = shell::globals();
    g.OdDatuma = from;  // the next proposal
    g.DoDatuma = to;
    // The rows are not read again while a form is open, as the form works on the highlighted one.
    if (!invoices_.isOpen() || invoices_->formOpen())
        return;
    // Emptied before the rows change, so that the new ones do not take figures or names kept for
    // the old; then the list is read from its top under the new conditions.
    related_.forget();
    totals_.forget();
    (void)applyConditions();
    invoices_->home();
}

std::optional<InvoiceId> CustomerInvoiceList::highlightedInvoice() const
{
    // The list itself is tested first, since the highlighted row is asked through it. An empty
    // result means a closed list or no row, and the callers then refuse or cancel.
    if (!invoices_ || invoices_->highlighted() < 0)
        return std::nullopt;
    return InvoiceId::of(invoices_->rowRecord(invoices_->highlighted()));
}

const InvoiceTotals& CustomerInvoiceList::totals()
{
    // totals_ keeps the sums of the invoice asked for, and the function works them out from the
    // stored invoice when they are not there. After any change to an invoice totals_.forget() is
    // needed, or the panel goes on showing the former sums.
    return totals_.of(highlightedInvoice(), [this](const InvoiceId& id) { return storedInvoiceTotals(ctx_.data(), id); });
}

bool CustomerInvoiceList::headerFormInstalled() const
{
    // Asked anew each time and not kept, so that the buttons follow the procedures installed at
    // that moment.
    return shell::windowProcedure(kHeaderForm) != nullptr;
}

bool CustomerInvoiceList::mayCallForm(Request request)
{
    // Only changing and deleting are tested; any other request, such as viewing, passes at once.
    if (request != Request::Change && request != Request::Delete)
        return true;
    const std::optional<InvoiceId> id = highlightedInvoice();
    if (!id)
        return false;
    // The stored record is read and not the row on the screen, because the invoice may have been
    // printed since the list was read. The lambda sets the key of the invoice looked for.
    const auto stored = shell::readAside(*ctx_.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                         [&id](Record& r) { id->setInto(r); });
    // An invoice that is no longer stored is refused without a message; only the printed one is
    // explained to the user.
    if (!stored)
        return false;
    // Any print date at all counts as printed.
    if (stored->day(u"DATUMIZPISADOKUMENTA") != platform::kNoDate) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), customerinvoices::kPrintedRefused,
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, ctx_.window);
        return false;
    }
    return true;
}

void CustomerInvoiceList::callHeaderForm(Request request, Continuation done)
{
    // Goes through the list and so through the form declared in declare(), which makes the tests,
    // sets the values and refreshes the lists afterwards.
    invoices_->callForm(request, std::move(done));
}

bool CustomerInvoiceList::printInstalled() const
{
    return shell::windowProcedure(kPrintWindow) != nullptr;
}

void CustomerInvoiceList::printHighlighted(Continuation done)
{
    const std::optional<InvoiceId> id = highlightedInvoice();
    // The button is disabled in these cases, but the method can also be called directly; done then
    // gets its answer at once.
    if (!printInstalled() || !id) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The window may be closed before printing ends. The weak pointer expires with the list, and
    // the callback then returns before touching this object; done is not called in that case.
    const std::weak_ptr<int> life = invoices_->lifetime();
    printInvoice(ctx_, *id, life, [this, life, done = std::move(done)](Response r) {
        if (life.expired())
            return;
        readAllAgain();  // printed mark and copy number
        if (done)
            done(r);
    });
}

void CustomerInvoiceList::readAllAgain()
{
    // Nothing is read, and nothing forgotten, unless the list is idle. Otherwise the stores are
    // emptied first, then the invoices are read, and last the notes and lines, which belong to the
    // highlighted invoice.
    if (!invoices_.idle())
        return;
    related_.forget();
    totals_.forget();
    invoices_->refresh();
    for (auto& child : invoices_->children())
        child->refresh();
}

// --- the option window -------------------------------------------------------------------

CustomerChoice::CustomerChoice(WindowContext& context) : context_(context), lookups_(context)
{
    // Both lookups work on choice_: the warehouse's is given the field itself, the partner's reads
    // and writes its field through the two functions below, so a picked record arrives in the
    // choice without further copying.
    warehouseDecl_ = codelists::warehouseLookup(choice_.enota);
    partnerDecl_ = LookupDeclaration{.codeField = QStringLiteral("SFPARTN:SIFRA"),
                                     .nameField = QStringLiteral("SFPARTN:NAZIV"),
                                     .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                                     .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                                     .picker = partners::BrowseSFPARTN};
    partnerDecl_.targetGet = [this] { return Value{std::int64_t{choice_.partner}}; };
    // The value goes through its text; a blank or a text that is no number becomes 0, which stands
    // for no partner.
    partnerDecl_.targetSet = [this](const Value& v) {
        choice_.partner = static_cast<std::uint32_t>(platform::data::valueText(v).toUInt());
    };
}

CustomerChoice::~CustomerChoice() { close(); }

bool CustomerChoice::open(DayNumber today)
{
    // The lookups have to be open first, as readPartner() and readWarehouse() below work on their
    // files.
    if (!lookups_.open({&warehouseDecl_, &partnerDecl_}))
        return false;
    shell::Globals& g = shell::globals();
    // Partner and dates are proposed from the last choice kept in the globals, whereas the
    // warehouse starts from OSNOVNAENOTA each time.
    choice_.partner = g.OdSifreStranke;
    readPartner();
    // Without a kept date the period runs from the first of the current month to today: opened on
    // 17 March it proposes 1 March to 17 March. The proposal is stored in the globals too, and a
    // date already there is left alone.
    if (g.OdDatuma == platform::kNoDate) {
        if (const auto civil = platform::civilFromDay(today))
            g.OdDatuma = platform::dayFromCivil(civil->year, civil->month, 1);
    }
    if (g.DoDatuma == platform::kNoDate)
        g.DoDatuma = today;
    choice_.from = g.OdDatuma;
    choice_.to = g.DoDatuma;
    choice_.enota = g.OSNOVNAENOTA;
    readWarehouse();
    return true;
}

void CustomerChoice::close() { lookups_.close(); }

// Positions follow the order in which open() passes the declarations: 0 is the warehouse, 1 the
// partner. Changing that order means changing the numbers here and in partnerNameEntered().
QString CustomerChoice::warehouseName() const { return lookups_.name(0); }

QString CustomerChoice::partnerName() const { return lookups_.name(1); }

void CustomerChoice::readWarehouse()
{
    // Code 0 stands for no warehouse and is not looked up; the record is cleared instead, so that
    // no fields of an earlier warehouse remain in it. Any other code is read through the lookup.
    if (choice_.enota == 0)
        context_.data().file(u"SFENOTE")->record().clear();
    else
        warehouseLookup().targetAccepted();
}

void CustomerChoice::readPartner()
{
    // The same rule as for the warehouse: 0 clears the record, any other code is looked up.
    if (choice_.partner == 0)
        context_.data().file(u"SFPARTN")->record().clear();
    else
        partnerLookup().targetAccepted();
}

void CustomerChoice::typeWarehouse(std::uint16_t code)
{
    // The code is kept even when the lookups are closed; only the reading of its record needs them
    // open. Unlike the partner, the warehouse is not stored as the next proposal.
    choice_.enota = code;
    if (lookups_.isOpen())
        readWarehouse();
}

void CustomerChoice::typePartner(std::uint32_t code)
{
    choice_.partner = code;
    if (lookups_.isOpen()) {
        // The record is read right after the code is set, so that the name shown next belongs to
        // the new code.
        readPartner();
        shell::globals().OdSifreStranke = code;  // the next proposal
    }
}

void CustomerChoice::looked()
{
    // Runs after a name has been looked up in either field, without being told which, and so
    // brings both records into step with their codes.
    if (!lookups_.isOpen())
        return;
    // A name that no record's name starts with stays shown (its code blank).
    if (!warehouseLookup().noMatch())
        readWarehouse();
    if (!partnerLookup().noMatch())
        readPartner();
    shell::globals().OdSifreStranke = choice_.partner;
}

void CustomerChoice::setFrom(DayNumber day)
{
    // Stored as the next proposal at once, not only on confirming. An emptied field arrives as
    // kNoDate, and the next open() then proposes the default date again.
    choice_.from = day;
    shell::globals().OdDatuma = day;
}

void CustomerChoice::setTo(DayNumber day)
{
    choice_.to = day;
    shell::globals().DoDatuma = day;
}

// Asks about position 0, the warehouse, although it is called from the partner's name field: the
// warehouse has to be named before the partner is entered.
bool CustomerChoice::partnerNameEntered() { return lookups_.named(0); }

// The list gets a copy of the choice, so later edits in the option window do not reach a list
// already open. No document number is set in this window, so the list shows the whole period.
bool CustomerChoice::confirm() { return startBrowseRACUNIKupec(choice_); }

// --- the list's window ----------------------------------------------------------------------

CustomerInvoiceListView::CustomerInvoiceListView(WindowContext& context, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<CustomerInvoiceList>(context)))
{
    auto dateField = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setToolTip(QStringLiteral("Datum računa"));
        e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 14);
        return e;
    };
    // F6 and the button open the calendar on the field's date; a date chosen is taken as
    // typed (the list is read again from its top).
    auto calendarButton = [this](QLineEdit* field) {
        // The button takes no focus, so a click on it does not leave the date field and set off
        // editingFinished before a date is chosen.
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setToolTip(QStringLiteral("Koledar"));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        platform::ui::DateField::attach(*field, customerDatePicture(), b);
        return b;
    };
    // The strip callback captures the local helpers by reference, so it can only run while build()
    // does. It also sets from_ and to_, which the rest of the constructor uses.
    ListView* view = build({
        .title = customerinvoices::kListTitle,
        .open = [this] { return list_->open(); },
        .list = [this]() -> ListController& { return list_->invoices(); },
        .stripWidgets =
            [&](QHBoxLayout& strip) {
                from_ = dateField(shell::handover::OdDatuma);
                to_ = dateField(shell::handover::DoDatuma);
                strip.addWidget(new QLabel(QStringLiteral("IZBERITE OBDOBJE:"), this));
                strip.addWidget(from_);
                strip.addWidget(calendarButton(from_));
                strip.addWidget(new QLabel(QStringLiteral("do:"), this));
                strip.addWidget(to_);
                strip.addWidget(calendarButton(to_));
            },
        .close = [this] { list_->close(); },
    });
    // Without a view there is nothing to show or connect, and the constructor ends here.
    if (!view)
        return;
    showPeriod();
    for (QLineEdit* field : {from_, to_})
        connect(field, &QLineEdit::editingFinished, this, [this, field, view] {
            // editingFinished comes on Enter and again when the field loses the focus, as it does
            // when the focus moves to the table below. The modified mark, cleared right after this
            // test, lets only a typed change through, so the list is not read twice for one date.
            if (!field->isModified())
                return;
            field->setModified(false);
            periodTyped();
            view->table()->setFocus();
        });
}

void CustomerInvoiceListView::showPeriod()
{
    // setText() also clears the field's modified mark, so a date written here is not taken for one
    // typed by the user.
    from_->setText(customerDatePicture().format(static_cast<long long>(list_->choice().from)).trimmed());
    to_->setText(customerDatePicture().format(static_cast<long long>(list_->choice().to)).trimmed());
}

void CustomerInvoiceListView::periodTyped()
{
    // Starts from the period in force and replaces only what can be read: a text that is no date
    // leaves its end as it was, and showPeriod() writes the former date back over it.
    DayNumber from = list_->choice().from;
    DayNumber to = list_->choice().to;
    if (const auto d = customerDatePicture().deformatDate(from_->text().trimmed()))
        from = *d;
    if (const auto d = customerDatePicture().deformatDate(to_->text().trimmed()))
        to = *d;
    list_->setPeriod(from, to);
    showPeriod();
}

// --- the option window's widgets -----------------------------------------------------------

namespace {

// The fields around a CustomerChoice. An edit is handed to choice_ first, and then showValues()
// writes all fields anew from it, so a code brings up its name and an entry that was not accepted
// is replaced by the value in force.
class CustomerChoiceWindow : public ChoiceWindow {
public:
    explicit CustomerChoiceWindow(WindowContext& context) : ChoiceWindow(context), choice_(context)
    {
        // A failure is only noted here and the fields are built all the same;
        // startOknoFaktureIzbraniPartner() asks opened() and throws the window away.
        opened_ = choice_.open();
        setWindowTitle(customerinvoices::kChoiceTitle);
        auto* layout = new QVBoxLayout(this);
        auto* grid = new QGridLayout;
        lookups_ = new LookupEntries(*this, [this] { lookedUp(); });
        // Used for codes and dates alike. The length limits the typing, and the width leaves three
        // characters to spare: 8 digits give a field of 11 average characters.
        auto codeEntry = [this](const QString& name, const QString& tip, int digits) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            e->setToolTip(tip);
            e->setMaxLength(digits);
            e->setAlignment(Qt::AlignRight);
            e->setMaximumWidth((digits + 3) * e->fontMetrics().averageCharWidth());
            return e;
        };
        // A name typed (here or into its code field) that more than one name starts with
        // takes the first and opens the picker on it.
        warehouseName_ = lookups_->addName(
            QStringLiteral("SFENOTE:NAZIV"), [this]() -> LookupField& { return choice_.warehouseLookup(); }, {},
            platform::ui::SeveralNames::OpenPicker);
        warehouseCode_ =
            codeEntry(shell::handover::EnotaVnos, QStringLiteral("Šifra skladišča, v katerem so izdelki"), 3);
        auto* warehouseButton = lookups_->addButton(warehouseName_);
        partnerName_ = lookups_->addName(
            QStringLiteral("SFPARTN:NAZIV"), [this]() -> LookupField& { return choice_.partnerLookup(); }, {},
            platform::ui::SeveralNames::OpenPicker);
        partnerCode_ = codeEntry(shell::handover::OdSifreStranke, QStringLiteral("Šifra poslovnega partnerja"), 8);
        auto* partnerButton = lookups_->addButton(partnerName_);
        from_ = codeEntry(shell::handover::OdDatuma, QStringLiteral("Začetni datum"), 10);
        to_ = codeEntry(shell::handover::DoDatuma, QStringLiteral("Začetni datum"), 10);
        grid->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), 0, 0);
        grid->addWidget(warehouseName_, 0, 1);
        grid->addWidget(warehouseButton, 0, 2);
        grid->addWidget(warehouseCode_, 0, 3);
        grid->addWidget(partnerName_, 1, 1);
        grid->addWidget(partnerButton, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Partner:"), this), 2, 0);
        grid->addWidget(partnerCode_, 2, 1, Qt::AlignLeft);
        grid->addWidget(new QLabel(QStringLiteral("Od datuma dokumenta:"), this), 3, 0);
        grid->addWidget(from_, 3, 1, Qt::AlignLeft);
        grid->addWidget(calendarButton(from_), 3, 2);
        grid->addWidget(new QLabel(QStringLiteral("Do datuma dokumenta:"), this), 4, 0);
        grid->addWidget(to_, 4, 1, Qt::AlignLeft);
        grid->addWidget(calendarButton(to_), 4, 2);
        layout->addLayout(grid);
        const auto [ok, cancel] = addConfirmButtons(*this, *layout, QStringLiteral(" Potrdi"), QStringLiteral("Prekliči"));
        layout->addStretch(1);

        lookups_->takeNamesTypedIn(warehouseCode_, warehouseName_);
        lookups_->takeNamesTypedIn(partnerCode_, partnerName_);
        connect(warehouseCode_, &QLineEdit::editingFinished, this, [this] {
            // A text that is no number gives 0, hence no warehouse. The field takes 3 characters,
            // so the greatest code is 999 and fits the 16 bits.
            choice_.typeWarehouse(static_cast<std::uint16_t>(warehouseCode_->text().trimmed().toUInt()));
            showValues();
        });
        connect(partnerCode_, &QLineEdit::editingFinished, this, [this] {
            // With at most 8 characters the code stays below 100000000, well within 32 bits.
            choice_.typePartner(partnerCode_->text().trimmed().toUInt());
            showValues();
        });
        for (QLineEdit* field : {from_, to_})
            connect(field, &QLineEdit::editingFinished, this, [this, field] { dateTyped(field); });
        // Confirming starts the list and leaves this window open, so another customer or period
        // can be chosen from it.
        connect(ok, &QPushButton::clicked, this, [this] { (void)choice_.confirm(); });
        connect(cancel, &QPushButton::clicked, this, [this] {
            QWidget* w = mdiChild();
            // Closing waits until control is back in the event loop, so that the window does not
            // go while its own button is still handling the click. With the window as the timer's
            // context the call is dropped if it is gone by then.
            QTimer::singleShot(0, w, [w] { w->close(); });
        });
        checkOnEntry(partnerName_, [this] { return choice_.partnerNameEntered(); }, warehouseName_);
        showValues();
        warehouseName_->setFocus();
    }

    bool opened() const { return opened_; }
    CustomerChoice& choice() { return choice_; }

protected:
    // Closes the lookups together with the window. The destructor of CustomerChoice closes them
    // too, which covers a window thrown away before it was shown.
    void closing() override { choice_.close(); }

private:
    QWidget* mdiChild()
    {
        // Inside the MDI area the frame around this widget is what has to be closed; without such
        // a parent it is the widget itself.
        return parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    }

    // F6 and the button open the calendar on the field's date; a date chosen is taken as
    // typed.
    QPushButton* calendarButton(QLineEdit* field)
    {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setToolTip(QStringLiteral("Koledar"));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        platform::ui::DateField::attach(*field, customerDatePicture(), b);
        return b;
    }

    void dateTyped(QLineEdit* field)
    {
        // An empty text is an answer, namely no date, and is passed on as such. A text that the
        // picture cannot read gives no day, so the choice stays as it was and showValues() puts
        // the former date back.
        const QString text = field->text().trimmed();
        const std::optional<DayNumber> day =
            text.isEmpty() ? std::optional<DayNumber>(platform::kNoDate) : customerDatePicture().deformatDate(text);
        if (day)
            field == from_ ? choice_.setFrom(*day) : choice_.setTo(*day);
        showValues();
    }

    void lookedUp()
    {
        choice_.looked();
        showValues();
    }

    void showValues()
    {
        // A code of 0 is shown as an empty field, in keeping with its meaning of nothing chosen.
        warehouseName_->setText(choice_.warehouseName());
        warehouseCode_->setText(choice_.warehouse() ? QString::number(choice_.warehouse()) : QString());
        partnerName_->setText(choice_.partnerName());
        partnerCode_->setText(choice_.partner() ? QString::number(choice_.partner()) : QString());
        from_->setText(customerDatePicture().format(static_cast<long long>(choice_.from())).trimmed());
        to_->setText(customerDatePicture().format(static_cast<long long>(choice_.to())).trimmed());
    }

    CustomerChoice choice_;
    LookupEntries* lookups_ = nullptr;
    QLineEdit* warehouseName_ = nullptr;
    QLineEdit* warehouseCode_ = nullptr;
    QLineEdit* partnerName_ = nullptr;
    QLineEdit* partnerCode_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    bool opened_ = false;
};

}  // namespace

// --- starting -------------------------------------------------------------------------------

QWidget* startBrowseRACUNIKupec(WindowContext& context)
{
    return startListWindow<CustomerInvoiceListView>(context);
}

bool startBrowseRACUNIKupec(const CustomerInvoicesChoice& choice)
{
    // The choice goes into a map of its own, so the values of the calling window's context are not
    // touched.
    QVariantMap values;
    choice.copyInto(values);
    return shell::startWindow(customerinvoices::kListProcedure, values, listWindowFactory<CustomerInvoiceListView>());
}

QWidget* startOknoFaktureIzbraniPartner(WindowContext& context)
{
    // A window that could not open its files is destroyed here and nullptr returned; otherwise
    // release() passes the ownership to the caller.
    auto window = std::make_unique<CustomerChoiceWindow>(context);
    return window->opened() ? window.release() : nullptr;
}

void installCustomerInvoiceProcedures()
{
    // Makes the windows known by their procedure names, and has to run before one of them is
    // called by name. The list is entered with the same factory that startBrowseRACUNIKupec()
    // uses.
    shell::installEntryProcedure(CopyRegisterList::kProcedure, &startEvidencaKopijFURSRacunov);
    shell::installEntryProcedure(customerinvoices::kChoiceProcedure, &startOknoFaktureIzbraniPartner);
    shell::installEntryProcedure(printsettings::kProcedure, &startNastavitveRacuna);
    shell::installEntryProcedure(customerinvoices::kListProcedure, listWindowFactory<CustomerInvoiceListView>());
    // The partner list's F9: the partner and the period it hands, for this call only.
    shell::installCalledProcedure(partners::kInvoicesOfCustomer, [](WindowContext& context, Request, Continuation done) {
        // Read before the keys are removed below. Removing them keeps partner and period from
        // staying in the caller's context, where a later call would find them.
        CustomerInvoicesChoice choice = CustomerInvoicesChoice::of(context.values);
        choice.oneDocument.reset();  // the partner list hands no document
        for (const QString& key :
             {customerinvoices::kOdSifreStranke, customerinvoices::kOdDatuma, customerinvoices::kDoDatuma})
            context.values.remove(key);
        // When no warehouse came with the call, the basic one is used, as in the option window.
        if (choice.enota == 0)
            choice.enota = shell::globals().OSNOVNAENOTA;
        // The result only says whether the list's window started; Completed does not mean that the
        // user has finished with it.
        const bool started = startBrowseRACUNIKupec(choice);
        if (done)
            done(started ? Response::Completed : Response::Cancelled);
    });
}

}  // namespace invoices
