/*
 * Shows the invoices of one sales type, mark and kind with the lines of the highlighted one
 * beneath, and hands each insert, change, delete or print to a window looked up by name. open()
 * takes the context from the window's values, builds the declaration from it and moves to the last
 * invoice. A press goes from press() through the list's callForm to runForm(), which tests the
 * stored invoice, puts the call into the shared values and starts the form. The totals and related
 * records kept between draws are forgotten when a form or the print returns, so the rows are drawn
 * from fresh data. The view at the end only wires this logic to widgets.
 */
#include "invoices/servicelist.h"

#include <QHBoxLayout>
#include <QLabel>

#include "invoices/invoicesublists.h"
#include "invoices/serviceselection.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "shell/documentmarks.h"
#include "shell/documentstrip.h"

namespace invoices {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// Service lines: peach, orange while highlighted; the legend's peach.
const CellColours kServiceLine{QColor(), QColor(253, 219, 191), QColor(), QColor(247, 121, 9)};
const QColor kLegend(253, 218, 191);

// Relies on the order of ServiceAction, where the line actions come last. A new invoice action
// must be placed before LineInsert, or it would be sent to the line list and its form.
bool isLineAction(ServiceAction action)
{
    return action >= ServiceAction::LineInsert;
}

// Drops the difference between invoice and line, so the caller must keep it: press() does so by
// choosing which list gets the request.
Request requestOf(ServiceAction action)
{
    switch (action) {
    case ServiceAction::InvoiceInsert:
    case ServiceAction::LineInsert: return Request::Insert;
    case ServiceAction::InvoiceChange:
    case ServiceAction::LineChange: return Request::Change;
    case ServiceAction::InvoiceDelete:
    case ServiceAction::LineDelete: return Request::Delete;
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new action is not handled.
    return Request::None;
}

// The way back from requestOf(), with the list that asked supplying the lost half: Change with
// line true gives LineChange. Any other request gives nothing, which runForm() answers with
// Cancelled.
std::optional<ServiceAction> actionOf(Request request, bool line)
{
    switch (request) {
    case Request::Insert: return line ? ServiceAction::LineInsert : ServiceAction::InvoiceInsert;
    case Request::Change: return line ? ServiceAction::LineChange : ServiceAction::InvoiceChange;
    case Request::Delete: return line ? ServiceAction::LineDelete : ServiceAction::InvoiceDelete;
    default: return std::nullopt;
    }
}

// A null field leaves the column without a file field, for columns whose value is computed by
// relatedBy(). The texts are read as UTF-8 because headings hold letters such as Š and č.
ListColumn serviceCol(const char* heading, const char* field, const char* picture, int width)
{
    return column(QString::fromUtf8(heading), field ? QString::fromUtf8(field) : QString(), QString::fromUtf8(picture),
                  width);
}

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

}  // namespace

// --- the tests before an action ---------------------------------------------------------------

bool madeFromDeliveryNotes(DataContext& data, const InvoiceId& id)
{
    // Looks in the invoice's lines first and then in its links. The caller may be using both
    // files, so each one is handed back with the record, position and open state it had.
    bool found = false;
    FileAccess& lines = *data.file(u"RACPROME");
    FileAccess& links = *data.file(u"RACDOB");
    for (FileAccess* f : {&lines, &links}) {
        // True only when this function has to open the file itself; just then does it close it
        // again, so a file the caller holds open stays open.
        const bool opened = !f->isOpen();
        if (opened && f->open(Report::Quiet) != Status::Ok)
            continue;
        const FileAccess::SavedBuffer buffer = f->saveBuffer();
        const FileAccess::SavedPosition position = f->savePosition();
        Record& r = f->record();
        // Starts from an empty record, so that nothing left from the caller's record gets into the
        // key values of the range.
        r.clear();
        if (f == &lines) {
            id.setInto(r);
            // Four key fields match the four parts of the invoice's identity (sales type, mark,
            // kind, number), so the loop sees this invoice's lines only. It stops at the first
            // line with the delivery note mark.
            if (f->setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok)
                while (!found && f->next(Report::Quiet) == Status::Ok)
                    found = r.text(u"VHODOZNAKADOKUMENTA").trimmed() == shell::marks::kDeliveryNote;
        } else {
            // The links name the invoice's mark, kind and number with a RAC prefix, so the
            // identity is set field by field here instead of through setInto().
            r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
            r.setText(u"RACOZNAKADOKUMENTA", id.oznakaDokumenta);
            r.setInteger(u"RACVRSTAPROMETA", id.vrstaPrometa);
            r.setInteger(u"RACSTEVILKADOKUMENTA", id.stevilkaDokumenta);
            // One link in the range is proof enough, and its contents are not read. When a line
            // has already given the answer, the left side of the test skips the search.
            found = found || (f->setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) == Status::Ok &&
                              f->next(Report::Quiet) == Status::Ok);
        }
        f->restoreBuffer(buffer);
        f->restorePosition(position);
        if (opened)
            (void)f->close(Report::Quiet);
    }
    return found;
}

// Works in two stages: the general test of the stored invoice, then, for a delete only, the test
// for delivery notes. The result is only returned here; showing it is left to
// ServiceList::allows().
Protection serviceProtection(DataContext& data, const InvoiceId& id, ServiceAction action)
{
    if (action == ServiceAction::InvoiceInsert)
        return {};
    // Every other action changes the invoice: refused when it is closed or confirmed,
    // warned about when it is printed (corrections of printed invoices are allowed here).
    Protection p = storedProtection(data, id, Request::Change, 1);
    // A refusal is returned as it stands, so a closed invoice made from delivery notes is reported
    // as closed. Changes and line actions end here too, possibly with a warning.
    if (p.verdict == Protection::Verdict::Refused || action != ServiceAction::InvoiceDelete)
        return p;
    // This refusal takes the place of a warning from the first test, so a printed invoice made
    // from delivery notes gives one message, the refusal.
    if (madeFromDeliveryNotes(data, id))
        return {Protection::Verdict::Refused, QStringLiteral(" OPOZORILO"),
                QStringLiteral(" Račun je izdelan iz dobavnic, zato ga tu ni mogoče brisati !|| Brišete ga v "
                               "evidenci računov (Evidenca računov), ki dobavnice sprosti."),
                QStringLiteral("Zapri")};
    // The delete is not refused, but a warning from the first test must still reach the user.
    return p;
}

// --- the list ------------------------------------------------------------------------------------

ServiceList::ServiceList(WindowContext& context)
    : ctx_(context),
      // Kept open besides the invoices: the customers, the lines' products and units of
      // measure, the links to delivery notes, the kinds and warehouses.
      invoices_(context, {QStringLiteral("SFPARTN"), QStringLiteral("ARTIKLI"), QStringLiteral("SFEM"),
                          QStringLiteral("RACDOB"), QStringLiteral("SFENOTE"), QStringLiteral("SFVRPROM")})
{
}

// Closes the list also when its owner did not, or had closed it before, so close() has to bear
// being called twice.
ServiceList::~ServiceList()
{
    close();
}

// The lambdas keep a pointer to this object and read its members when they run, not now. That is
// why the object cannot be copied and why the declaration must not be used after it is gone.
void ServiceList::declare()
{
    ListDeclaration& d = decl_;
    d.procedure = servicelist::kProcedure;
    d.title = servicelist::kTitle;
    d.file = QStringLiteral("RACUNI");
    // The range fixes the first three parts of the key, which leaves the invoice number as the
    // part that orders the rows and that typed digits locate.
    d.sortOrders = {
        {.key = QStringLiteral("RACUNI:STEVILKAKLJUC"),
         .locator = LocatorKind::Incremental,
         .range = {[this] { return Value{context_.vrstaProdaje}; }, [this] { return Value{context_.oznakaDokumenta}; },
                   [this] { return Value{std::int64_t{context_.vrstaPrometa}}; }}}};
    // Adds a condition on top of the range: with oneInvoice_ 57 only number 57 is listed, with
    // none the whole range is.
    d.storeFilter = [this]() -> std::vector<std::pair<QString, Value>> {
        if (oneInvoice_)
            return {{QStringLiteral("RACUNI:STEVILKADOKUMENTA"), std::int64_t{*oneInvoice_}}};
        return {};
    };
    // Columns capture this lambda by value because it is a local of declare() and they are used
    // long after declare() has returned.
    auto partnerOf = [this](const Record& invoice) {
        return related_.read(ctx_.data(), QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
                             {{QStringLiteral("SIFRA"), invoice.value(u"PARTNER")}});
    };
    d.columns = {
        serviceCol("Številka", "RACUNI:STEVILKADOKUMENTA", "@n_8", 8).aligned(kRight),
        serviceCol("Datum", "RACUNI:DATUMDOKUMENTA", "@d06.b", 10),
        serviceCol("Kupec", nullptr, "@s40", 30).relatedBy([partnerOf](DataContext&, const Record& invoice) {
            // An invoice whose customer is not found shows an empty cell.
            const auto partner = partnerOf(invoice);
            return partner ? partner->value(u"NAZIV") : Value{};
        }),
        serviceCol("DDV", nullptr, "@s2", 3).relatedBy([partnerOf](DataContext&, const Record& invoice) {
            // The customer is optional here too: a null pointer tells invoiceRowFlags() that there
            // is no customer record to judge by.
            const auto partner = partnerOf(invoice);
            return Value{invoiceRowFlags(invoice, partner ? &*partner : nullptr).zavezanec};
        }),
        serviceCol("Nač.pl.", "RACUNI:NACINPLACILA", "@s1", 3),
        serviceCol("Rok plačila", "RACUNI:DATUMVALUTE", "@d6.", 10),
        serviceCol("Dat. storitve", "RACUNI:DATUMSTORITVE", "@d06.b", 10),
        serviceCol("Datum izpisa dokumenta", "RACUNI:DATUMIZPISADOKUMENTA", "@d6.", 10),
    };
    d.buttons.select = QString();  // never a picker
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    d.buttons.close = QStringLiteral("ZAPRI");
    // Asked through a lambda, so the form is looked up when the button state is needed and not
    // once at declaration.
    d.buttons.insertAllowed = [this](const ListController&) { return headerFormInstalled(); };
    d.buttons.changeAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.buttons.deleteAllowed = [this](const Record&) { return headerFormInstalled(); };
    d.primesInsert = false;  // the form numbers and adds the new header itself
    // The false marks the invoice list, here and in the form call below; the line list passes
    // true. It is how the shared checkButton() and runForm() tell which list asked.
    d.buttons.check = [this](ListController&, ListAction action) { return checkButton(action, false); };
    d.form = [this](WindowContext&, Request request, Continuation done) { runForm(request, false, std::move(done)); };
    d.extraButtons = {{
        .caption = QStringLiteral("&IZPIS     [F5]"),
        .enabled = [this](const ListController& list) { return list.highlighted() >= 0 && printInstalled(); },
        .action = [this](ListController&) { print(); },
        .key = Qt::Key_F5,
    }};
    // lines() takes the first child, so the line list must stay at index 0 if another child is
    // added.
    d.children = {declareLines()};
    d.childrenBelow = true;
}

ListDeclaration ServiceList::declareLines()
{
    // Begins with the shared declaration of invoice lines and replaces the parts that differ here.
    // It uses decl_.procedure, so declare() must set that before it calls this method.
    ListDeclaration d = invoiceLinesList(decl_.procedure, 2, LocatorKind::Incremental);
    d.columns = {
        serviceCol("Zap.št.", "RACPROME:POSTAVKADOKUMENTA", "@n_6", 5).aligned(kRight),
        serviceCol("Naziv izdelka ali opis storitve", "RACPROME:NAZIV", "@s60", 40),
        serviceCol("Koda izdelka", "RACPROME:EAN", "@S13B", 13),
        productCatalogueColumn(related_, QStringLiteral("Kataloška ozn."), 14),
        serviceCol("Količina", "RACPROME:KOLICINA", "@n-11`3B", 11).aligned(kRight),
        productUnitColumn(related_, 6),
        serviceCol("Cena brez DDV", "RACPROME:PRODAJNACENABREZDDV", "@N-15`4", 14).aligned(kRight),
        serviceCol("Popust", "RACPROME:POPUSTIRABATI", "@N-9`2~ %~", 9).aligned(kRight),
        serviceCol("Cena z DDV", "RACPROME:PRODAJNACENAZDDV", "@n-15`4", 14).aligned(kRight),
        serviceCol("DDV", "RACPROME:STOPNJADDV", "@n8`2~ %~", 8).aligned(kRight),
        serviceCol("obr.DDV", "RACPROME:STOPNJADDVOBR", "@n8`2~ %~", 8).aligned(kRight),
    };
    // Colours belong to a column, not to a row, so each column gets the same rule to make the
    // whole line look coloured. A column added after this loop would stay plain.
    for (ListColumn& c : d.columns)
        c.colours = [](const Record& line) {
            return line.text(u"BLAGOALISTORITEV").trimmed() == u"S" ? kServiceLine : CellColours{};
        };
    d.buttons.insert = QStringLiteral("&Dodaj");
    d.buttons.change = QStringLiteral("&Spremeni");
    d.buttons.remove = QStringLiteral("&Briši");
    // An insert has no line record to start from, so this goes through mayPress(), which also asks
    // for a highlighted invoice. Change and delete are asked with a line at hand and need only the
    // form.
    d.buttons.insertAllowed = [this](const ListController&) { return mayPress(ServiceAction::LineInsert); };
    d.buttons.changeAllowed = [this](const Record&) { return lineFormInstalled(); };
    d.buttons.deleteAllowed = [this](const Record&) { return lineFormInstalled(); };
    d.primesInsert = false;  // the form numbers and adds the new line itself
    d.buttons.check = [this](ListController&, ListAction action) { return checkButton(action, true); };
    d.form = [this](WindowContext&, Request request, Continuation done) { runForm(request, true, std::move(done)); };
    // Under the lines: the legend, the count and the totals.
    d.panel = lineTotalsPanel({.countPrompt = QStringLiteral("Število postavk dokumenta"),
                               .netPrompt = QStringLiteral("Skupaj prod. vredn.:"),
                               .amountWidth = 15,
                               .lead =
                                   [](QWidget& panel, QHBoxLayout& row) {
                                       auto* legend = new QLabel(QStringLiteral("Storitev"), &panel);
                                       // Without this a label does not paint its background, and
                                       // the colour set in the palette below would not show.
                                       legend->setAutoFillBackground(true);
                                       QPalette palette = legend->palette();
                                       palette.setColor(QPalette::Window, kLegend);
                                       legend->setPalette(palette);
                                       legend->setFrameShape(QFrame::Box);
                                       row.addWidget(legend);
                                   }},
                              [this] { return totals(); });
    return d;
}

bool ServiceList::open()
{
    // A second call leaves the open list and its context untouched and returns false.
    if (invoices_.isOpen())
        return false;
    context_ = shell::DocumentContext::from(ctx_.values);
    // The default mark has to be set before the strip texts are read and before the range uses it,
    // or both would work with an empty mark.
    if (context_.oznakaDokumenta.isEmpty())
        context_.oznakaDokumenta = shell::marks::kInvoice;
    strip_ = codelists::DocumentStripTexts::read(ctx_.data(), context_, context_.enota);
    oneInvoice_ = shell::oneDocumentOf(ctx_.values);
    // The declaration must be complete before the list opens with it.
    declare();
    if (!invoices_.open(decl_))
        return false;
    invoices_->end();
    return true;
}

void ServiceList::close()
{
    invoices_.close();
}

std::optional<InvoiceId> ServiceList::highlightedInvoice() const
{
    // The first test covers a list that is not open, the second one without a highlighted row;
    // callers get no identity in both cases.
    if (!invoices_ || invoices_->highlighted() < 0)
        return std::nullopt;
    return InvoiceId::of(invoices_->rowRecord(invoices_->highlighted()));
}

// Gives 0 when no row is highlighted, so callers that need a real unit must make sure of the row
// first, as printCall() and runForm() do.
std::uint16_t ServiceList::highlightedUnit() const
{
    return invoices_ && invoices_->highlighted() >= 0
               ? static_cast<std::uint16_t>(invoices_->rowRecord(invoices_->highlighted()).integer(u"ENOTA"))
               : 0;
}

const InvoiceTotals& ServiceList::totals()
{
    // The amounts are filed under the invoice's identity, which does not change when its lines do.
    // Code that may have changed an invoice therefore has to call totals_.forget().
    return totals_.of(highlightedInvoice(), [this](const InvoiceId& id) { return storedInvoiceTotals(ctx_.data(), id); });
}

// --- the buttons ------------------------------------------------------------------------------------

bool ServiceList::headerFormInstalled() const
{
    return shell::windowProcedure(servicelist::kHeaderForm) != nullptr;
}
bool ServiceList::lineFormInstalled() const
{
    return shell::windowProcedure(servicelist::kLineForm) != nullptr;
}
bool ServiceList::printInstalled() const
{
    return shell::windowProcedure(kPrintWindow) != nullptr;
}

// Answers without reading the stored invoice or showing anything, so it can serve to enable
// buttons. Whether the invoice's state permits the action is the business of allows().
bool ServiceList::mayPress(ServiceAction action)
{
    if (!invoices_)
        return false;
    if (action == ServiceAction::InvoiceInsert)
        return headerFormInstalled();
    if (!highlightedInvoice())
        return false;
    if (!isLineAction(action))
        return headerFormInstalled();
    if (action == ServiceAction::LineInsert)
        return lineFormInstalled();
    // Only changing or deleting a line needs a highlighted line; the first line of an empty
    // invoice can still be inserted.
    return lineFormInstalled() && lines().highlighted() >= 0;
}

// Shows the verdict as a side effect, so it belongs to a real press or focus and not to drawing. A
// warning is shown and the action still goes on if the verdict allows it.
bool ServiceList::allows(ServiceAction action)
{
    if (action == ServiceAction::InvoiceInsert)
        return true;
    const auto id = highlightedInvoice();
    if (!id)
        return false;
    const Protection p = serviceProtection(ctx_.data(), *id, action);
    p.show(ctx_.window);
    return p.allows();
}

// Runs `done` with Cancelled when the press is not possible, so a waiting caller gets an answer.
// The continuation may be empty and is tested before use.
void ServiceList::press(ServiceAction action, Continuation done)
{
    if (!mayPress(action)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // Through the list, which reads itself again after the form.
    (isLineAction(action) ? lines() : invoices()).callForm(requestOf(action), std::move(done));
}

// The buttons of both lists tell a closed, confirmed or printed invoice as they receive
// the focus (and at a press that gives them none); the form called by such a press does
// not tell it again.
ButtonCheck ServiceList::checkButton(ListAction button, bool line)
{
    // Any button other than insert and delete is tested as a change.
    const auto action = actionOf(button == ListAction::Insert   ? Request::Insert
                                 : button == ListAction::Delete ? Request::Delete
                                                                : Request::Change,
                                 line);
    return !action || allows(*action) ? ButtonCheck::Passes : ButtonCheck::Refused;
}

void ServiceList::runForm(Request request, bool line, Continuation done)
{
    const auto action = actionOf(request, line);
    const WindowProcedure* form = shell::windowProcedure(line ? servicelist::kLineForm : servicelist::kHeaderForm);
    // A button that has already run checkButton() has shown its message; testing again would show
    // the same warning twice. A call that came without a button is tested below.
    const bool checked = line ? lines().checkedByButton() : invoices_->checkedByButton();
    // The order matters: the action is dereferenced only after it is known to exist, and the test
    // that may show a message comes last, when there is a form to call.
    if (!action || !form || (!checked && !allows(*action))) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // The number 0 stands for an invoice not yet numbered, and the unit is the list's chosen
    // warehouse instead of that of the highlighted invoice.
    if (action == ServiceAction::InvoiceInsert) {
        HeaderFormCall{{context_.vrstaProdaje, context_.oznakaDokumenta, context_.vrstaPrometa, 0}, context_.enota}
            .copyInto(ctx_.values);
    } else {
        // The identity can be dereferenced because the test, made by the button or just above,
        // fails when no invoice is highlighted.
        HeaderFormCall{*highlightedInvoice(), highlightedUnit()}.copyInto(ctx_.values);
        if (action == ServiceAction::LineChange || action == ServiceAction::LineDelete)
            ctx_.values.insert(servicelist::kLineNumber,
                               uint(lines().rowRecord(lines().highlighted()).integer(u"POSTAVKADOKUMENTA")));
        else
            ctx_.values.remove(servicelist::kLineNumber);
    }
    // The form may end after this list is destroyed. life_ dies with the list, so the expired
    // pointer tells the continuation not to touch `this`.
    std::weak_ptr<int> alive = life_;
    (*form)(ctx_, request, [this, alive, line, done = std::move(done)](Response r) {
        // Must come before `done`, since that makes the calling list read and draw again, which
        // would otherwise use the old totals and related records.
        if (!alive.expired()) {
            totals_.forget();
            related_.forget();
        }
        if (done)
            done(r);  // the list that called is read again
        // Checked once more because `done` may have closed the window and destroyed the list.
        // After an invoice form the lines below are refreshed as well; after a line form `done`
        // has already read them.
        if (!alive.expired() && !line)
            readAgain();
    });
}

std::optional<PrintCall> ServiceList::printCall() const
{
    const auto id = highlightedInvoice();
    if (!id)
        return std::nullopt;
    PrintCall call;
    call.invoice = *id;
    call.enota = highlightedUnit();
    return call;
}

// Starts the window directly and not through callForm(), so no list reads itself again for it; the
// continuation has to refresh the invoices and the lines itself.
void ServiceList::print(Continuation done)
{
    const WindowProcedure* window = shell::windowProcedure(kPrintWindow);
    const auto call = printCall();
    if (!window || !call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    call->copyInto(ctx_.values);
    std::weak_ptr<int> alive = life_;
    (*window)(ctx_, Request::None, [this, alive, done = std::move(done)](Response r) {
        // The life test comes first, as invoices_ may be looked at only while the list exists. A
        // list that was closed meanwhile is left alone, and `done` still runs.
        if (!alive.expired() && invoices_.isOpen()) {
            totals_.forget();
            related_.forget();
            invoices_->refresh();
            readAgain();
        }
        if (done)
            done(r);
    });
}

void ServiceList::readAgain()
{
    // Leaves a list that is busy undisturbed; the refresh is then skipped, not put off.
    if (!invoices_.idle())
        return;
    totals_.forget();
    for (auto& child : invoices_->children())
        child->refresh();
}

// --- the window -----------------------------------------------------------------------------------

ServiceListView::ServiceListView(WindowContext& context, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<ServiceList>(context)))
{
    // The lambdas below refer to the list itself and not to this local name, so they stay valid
    // after the constructor. The window has adopted the list and keeps it for them.
    ServiceList& l = *list_;
    build({
        .title = servicelist::kTitle,
        .open = [&l] { return l.open(); },
        .list = [&l]() -> ListController& { return l.invoices(); },
        .strip =
            [&l] {
                // Built on demand, because the texts it shows are empty until open() has read
                // them.
                auto strip = shell::documentStrip(l, {.typePrompt = QStringLiteral("Vrsta skladišča:"),
                                                      .kindPrompt = QStringLiteral("Vrsta prometa:")});
                strip.push_back(
                    {.prompt = QStringLiteral("Naziv dokumenta:"), .characters = 12, .field = {.text = l.kindTitle()}});
                return strip;
            },
        .close = [&l] { l.close(); },
    });
}

QWidget* startBrowseRACUN_SAMOStoritev(WindowContext& context)
{
    return startListWindow<ServiceListView>(context);
}

bool startBrowseRACUN_SAMOStoritev(const QVariantMap& values)
{
    return shell::startWindow(servicelist::kProcedure, values, listWindowFactory<ServiceListView>());
}

// Until this has run, neither window can be found by name. It installs no header form, line form
// or print window, so the list's buttons depend on those being installed elsewhere.
void installServiceProcedures()
{
    shell::installEntryProcedure(ServiceSelection::kProcedure, &startIzborDokumSkladiscaRacunSAMOStoritve);
    shell::installEntryProcedure(servicelist::kProcedure, listWindowFactory<ServiceListView>());
}

}  // namespace invoices
