/*
 * Shows the invoices of one document context with their value, paid and open amounts, and below
 * them the highlighted invoice's lines and payments. PaymentList declares the three lists, reads
 * the figures with each invoice row and sums all invoices on a worker; PaymentListView puts it in
 * a window and redraws the totals whenever totalsChanged is called. A payment is booked by handing
 * the highlighted invoice to the payment form, after which that row and the totals are brought up
 * to date. Callbacks that may outlast the list test life_ before they touch it.
 */
#include "invoices/paymentlist.h"

#include <any>
#include <atomic>
#include <limits>
#include <mutex>
#include <tuple>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "invoices/invoicesublists.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/services/worker.h"
#include "platform/ui/displayrow.h"
#include "platform/ui/listview.h"
#include "shell/documentlist.h"
#include "shell/recordlookup.h"

namespace invoices {

using namespace platform::ui;
using platform::Picture;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

const QString kMoney = QStringLiteral("@n-14`2");

// The lists' widths are in the old window units.
using shell::unitColumn;

// An identity in a form that can be compared. The texts are trimmed, so that a padded "M " and a
// plain "M" name the same invoice.
std::tuple<QString, QString, int, int> keyOf(const InvoiceId& id)
{
    return {id.vrstaProdaje.trimmed(), id.oznakaDokumenta.trimmed(), id.vrstaPrometa, id.stevilkaDokumenta};
}

// Trimmed, so that the display field's own alignment places the amount.
QString paymentMoney(const platform::Decimal& d)
{
    return Picture::parse(kMoney).format(d).trimmed();
}

}  // namespace

// The totals of every invoice of the list, read on a worker with a connection of its own.
struct PaymentList::TotalsPass {
    // The worker writes into this object through a plain pointer, so the object has to outlive the
    // job; the destructor sees to that.
    platform::WorkerJob job;
    // Also held by the way back: a stopped pass hands nothing back.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    // Guards result, which the worker writes and the list's thread reads.
    std::mutex mutex;
    std::optional<PaymentTotals> result;

    // The stop flag is set before the wait: the worker tests it at each invoice, so the wait ends
    // soon instead of lasting for the whole file.
    ~TotalsPass()
    {
        *stop = true;
        job.wait();
    }
};

namespace {

// Every invoice of the context (and customer) with its figures, in the worker's own data
// context; nothing when stopped or the invoices cannot be read. Without a customer the
// lines and payments are read beside the invoices, in their order; a customer's invoices
// (in the partner's order) read theirs one by one.
std::optional<PaymentTotals> sumInvoices(platform::data::DataEnvironment& env, const shell::DocumentContext& c,
                                         std::optional<std::uint32_t> customer, platform::DayNumber today,
                                         const std::atomic<bool>& stop)
{
    // A context of its own keeps the worker's record buffers and positions apart from those the
    // window is using.
    DataContext data(env);
    FileAccess& racuni = *data.file(u"RACUNI");
    if (racuni.open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // Keeps the lines and payments open for the pass, so that each invoice's reads only read.
    InvoiceFiguresInOrder figures(data, today);
    Record& r = racuni.record();
    // The values set here bound the range: three without a customer, four with one. The context's
    // warehouse is not among them, so invoices of every warehouse are summed, as the list shows
    // them.
    r.clear();
    r.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
    r.setText(u"OZNAKADOKUMENTA", c.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", c.vrstaPrometa);
    Status s = Status::Ok;
    if (customer) {
        r.setInteger(u"PARTNER", *customer);
        s = racuni.setRange(u"RACUNI:PARTNERKLJUC", 4);
    } else {
        s = racuni.setRange(u"RACUNI:STEVILKAKLJUC", 3);
    }
    PaymentTotals totals;
    bool stopped = false;
    // Runs until a read is not Ok. The normal end is NotFound; a range that cannot be set keeps
    // the loop from starting and leaves its status for the test after the loop.
    while (s == Status::Ok && (s = racuni.next(Report::Quiet)) == Status::Ok) {
        if (stop.load()) {
            stopped = true;
            break;
        }
        // The figures read in step depend on the invoices coming in the order of
        // RACUNI:STEVILKAKLJUC, which a customer's range does not give; hence the single reads
        // there.
        totals.add(customer ? readInvoiceFigures(data, r, today) : figures.of(r));
    }
    (void)racuni.close(Report::Quiet);
    // A sum broken off by a stop or a read error is dropped rather than handed on as if it were
    // complete. A range without invoices ends in NotFound too and gives totals of 0.
    if (stopped || s != Status::NotFound)
        return std::nullopt;
    return totals;
}

}  // namespace

// Names the files used beside RACUNI by the lookups, the child lists and the warehouse name.
// Nothing is read until open.
PaymentList::PaymentList(WindowContext& context)
    : ctx_(context),
      invoices_(context, {QStringLiteral("SFPARTN"), QStringLiteral("RACPROME"), QStringLiteral("PLRACFIN"),
                          QStringLiteral("SFPRODAJ"), QStringLiteral("ARTIKLI"), QStringLiteral("SFEM"),
                          QStringLiteral("SFENOTE")})
{
}

// The order matters: life_ goes first, so that callbacks still on their way find it expired, then
// the pass is stopped and waited for, and the lists close last.
PaymentList::~PaymentList()
{
    life_.reset();
    pass_.reset();
    close();
}

// --- opening and closing ----------------------------------------------------------------

bool PaymentList::open()
{
    // A list already open is left as it is and the call reports false.
    if (invoices_.isOpen())
        return false;
    // Has to come before declare, which copies the context into the range of the sort order.
    context_ = shell::DocumentContext::from(ctx_.values);
    // A unit that is not found leaves the name empty and does not stop the opening.
    if (const auto unit = shell::readAside(*ctx_.data().file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                           [this](Record& r) { r.setInteger(u"ENOTA", context_.enota); }))
        warehouseName_ = platform::clipped(unit->text(u"NAZIV"));
    declare();
    if (!invoices_.open(decl_))
        return false;
    // Starts at the last invoice of the order.
    invoices_->end();
    // Started last, so that an opening that failed leaves no worker running.
    startTotals();
    return true;
}

// The window's close and the destructor may both call this; the second call finds the list closed
// and returns.
void PaymentList::close()
{
    if (!invoices_.isOpen())
        return;
    // Stopped before the lists close, so that no result arrives for a closed list.
    pass_.reset();
    invoices_.close();
}

// --- figures --------------------------------------------------------------------------------------

InvoiceFigures PaymentList::figuresOf(const Record& header)
{
    // Reads the figures from the store for the day figuresToday gives, the same source of the day
    // as the totals use, so rows and totals rest on the same rule.
    return readInvoiceFigures(ctx_.data(), header, figuresToday());
}

// Takes the figures kept with the row and reads nothing again. All figures are 0 while the list is
// closed or empty.
InvoiceFigures PaymentList::highlightedFigures()
{
    if (!invoices_ || invoices_->highlighted() < 0)
        return {};
    return figuresOfRow(invoices_->row(invoices_->highlighted()));
}

// The pointer form of any_cast gives null instead of throwing when the row holds something else;
// such a row, like one without figures, counts as all zeros.
InvoiceFigures PaymentList::figuresOfRow(const ListRow& row)
{
    const InvoiceFigures* f = row.extra ? std::any_cast<InvoiceFigures>(row.extra) : nullptr;
    return f ? *f : InvoiceFigures{};
}

// --- the declarations --------------------------------------------------------------------------

void PaymentList::declare()
{
    ListDeclaration& d = decl_;
    d.procedure = paymentlist::kProcedure;
    d.title = paymentlist::kTitle;
    d.file = QStringLiteral("RACUNI");
    // The range functions hold this copy, so they do not depend on the list's member after the
    // declaration is made.
    const shell::DocumentContext c = context_;
    d.sortOrders = {{.key = QStringLiteral("RACUNI:STEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[c] { return Value{c.vrstaProdaje}; }, [c] { return Value{c.oznakaDokumenta}; },
                               [c] { return Value{std::int64_t{c.vrstaPrometa}}; }}}};
    // Looks at customer_ each time it is asked, so setCustomer needs no new declaration. No pairs
    // means invoices of all customers.
    d.storeFilter = [this]() -> std::vector<std::pair<QString, Value>> {
        if (!customer_)
            return {};
        return {{QStringLiteral("RACUNI:PARTNER"), std::int64_t{*customer_}}};
    };
    // Each invoice's customer and figures are read with its row: a page shows them as the
    // store held them when it was read, whatever another station changed before.
    d.lookups = {{.file = QStringLiteral("SFPARTN"),
                  .key = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                  .from = {QStringLiteral("RACUNI:PARTNER")}}};
    // Wrapped in std::any here and unpacked again by figuresOfRow; both have to name the same
    // type.
    d.readWithRow = [this](const ListRow& row) { return std::any(figuresOf(row.record)); };
    // The figures of every invoice of the list at once, for a sort by an amount: the lines
    // and payments read kind by kind, in a data context of the pass's own.
    d.readWithRowPass = [this] {
        struct Pass {
            // Declared before figures, which is built on it: members are constructed in this order
            // and destroyed in the reverse one.
            DataContext data;
            InvoiceFiguresInOrder figures;
            Pass(platform::data::DataEnvironment& env, platform::DayNumber today) : data(env), figures(data, today) {}
        };
        // Shared, because a std::function must be copyable; the pass with its data context lives
        // until the last copy of the returned function is gone.
        auto pass = std::make_shared<Pass>(ctx_.data().environment(), figuresToday());
        return std::function<std::any(const ListRow&)>(
            [pass](const ListRow& row) { return std::any(pass->figures.of(row.record)); });
    };
    // Turns a function of the customer's record into one of the row. It takes the first lookup,
    // which is SFPARTN, so a lookup added before that one would feed these columns the wrong
    // record. A customer not found gives an empty value and pick is not called.
    auto partnerValue = [](auto pick) {
        return [pick](const ListRow& row) -> Value {
            const bool found = row.lookups && !row.lookups->empty() && row.lookups->front();
            return found ? pick(*row.lookups->front()) : Value{};
        };
    };
    // Shows DA only for a cash invoice (way G) whose field is filled. With way B it stays blank
    // even when the field holds something.
    auto cashMark = [](const char* field) {
        return [field](const Record& r) {
            const bool shown = r.text(u"NACINPLACILA").trimmed() == u"G" &&
                               !r.text(QString::fromUtf8(field)).trimmed().isEmpty();
            return Value{shown ? QStringLiteral("DA") : QString()};
        };
    };
    // One function for the three amount columns; the member pointer says which amount of the row's
    // figures to show.
    auto figure = [](platform::Decimal InvoiceFigures::*member) {
        return [member](const ListRow& row) { return Value{figuresOfRow(row).*member}; };
    };
    d.sortsColumnsByValue = true;
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("ŠTEV.", "RACUNI:STEVILKADOKUMENTA", "@n_8", 32).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("DATUM", "RACUNI:DATUMDOKUMENTA", "@d05.b", 36));
    cols.push_back(unitColumn("KUPEC", nullptr, "@s40", 140)
                       .ofRow(partnerValue([](const Record& p) { return p.value(u"NAZIV"); }))
                       .sortedByRelated(shell::partnerNameOrder("RACUNI")));
    // D shows blank and any other content, an empty field included, shows NI. An invoice whose
    // customer is not found stays blank as well.
    cols.push_back(unitColumn("DDV", nullptr, "@s2", 16).ofRow(partnerValue([](const Record& p) {  // Loc:Zavezanec
        return Value{p.text(u"DDV").trimmed() == u"D" ? QString() : QStringLiteral("NI")};
    })).sortedByRelated(shell::partnerFieldOrder("RACUNI", "DDV")));
    cols.push_back(unitColumn("VALUTA", "RACUNI:DATUMVALUTE", "@d05.b", 36));
    cols.push_back(unitColumn("e-R", nullptr, "@s2", 16).ofRow(partnerValue([](const Record& p) {  // Loc:eRac
        return Value{p.integer(u"SIFRAKIS") != 0 ? QStringLiteral("DA") : QString()};
    })).sortedByRelated(shell::partnerFieldOrder("RACUNI", "SIFRAKIS")));
    cols.push_back(unitColumn("NP", "RACUNI:NACINPLACILA", "@s1", 12));
    cols.push_back(unitColumn("OPRAVLJENO", "RACUNI:DATUMSTORITVE", "@d05.b", 44));
    cols.push_back(unitColumn("KRAJ", "RACUNI:KRAJOPRAVLJENESTORITVE", "@s60", 80));
    cols.push_back(unitColumn("IZPIS", "RACUNI:DATUMIZPISADOKUMENTA", "@d06.b", 44));
    // Shows the number stored in the invoice, also when no such customer exists; the next column
    // needs the customer to be found.
    cols.push_back(unitColumn("Partner", "RACUNI:PARTNER", "@n_8", 32)
                       .aligned(Qt::AlignRight)
                       .sortedBy(QStringLiteral("RACUNI:PARTNERKLJUC")));
    // Can use the order by the invoice's PARTNER, because the lookup finds the customer by that
    // very number.
    cols.push_back(unitColumn("Šifra", nullptr, "@n_8", 32)
                       .aligned(Qt::AlignRight)
                       .ofRow(partnerValue([](const Record& p) { return p.value(u"SIFRA"); }))
                       .sortedBy(QStringLiteral("RACUNI:PARTNERKLJUC")));
    cols.push_back(unitColumn("ZOI", "RACUNI:ZOI", "@s32", 60));
    cols.push_back(unitColumn("EOR", "RACUNI:EOR", "@s36", 60));
    cols.push_back(unitColumn("Loc : ZOI", nullptr, "@s2", 16)
                       .computedBy(cashMark("ZOI"))
                       .sortedByComputed(ComputedOrder::Text));
    cols.push_back(unitColumn("Loc : EOR", nullptr, "@s2", 16)
                       .computedBy(cashMark("EOR"))
                       .sortedByComputed(ComputedOrder::Text));
    cols.push_back(unitColumn("SIFRAKIS", nullptr, "@n05", 24)
                       .ofRow(partnerValue([](const Record& p) { return p.value(u"SIFRAKIS"); }))
                       .sortedByRelated(shell::partnerFieldOrder("RACUNI", "SIFRAKIS")));
    // The amounts of this and the next two columns are in no field of RACUNI, so no key can order
    // them; they are sorted by the computed figures.
    cols.push_back(unitColumn("Loc : Znesek Racuna", nullptr, "@n-14`2", 56)
                       .aligned(Qt::AlignRight)
                       .ofRow(figure(&InvoiceFigures::value))
                       .sortedByComputed(ComputedOrder::Value));
    cols.push_back(unitColumn("Loc : Znesek Placila Racuna", nullptr, "@n-14`2", 56)
                       .aligned(Qt::AlignRight)
                       .ofRow(figure(&InvoiceFigures::paid))
                       .sortedByComputed(ComputedOrder::Value));
    cols.push_back(unitColumn("Loc : Odprto Racun", nullptr, "@n-14`2", 56)
                       .aligned(Qt::AlignRight)
                       .ofRow(figure(&InvoiceFigures::open))
                       .sortedByComputed(ComputedOrder::Value));

    // Invoices are not edited from this list: the captions for editing are empty and no form is
    // set for it.
    d.buttons.select = QString();
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = QStringLiteral("  ZAPRI");
    // The button that removes the filter works only while there is one. The report button depends
    // on the report window being installed by name, so the list also runs without it.
    d.extraButtons = {
        {.caption = QStringLiteral("   IZBOR KUPCA     [F2]"),
         .action = [this](ListController&) { pickCustomer(); },
         .key = Qt::Key_F2,
         .tip = QStringLiteral("Prikaz evidence plačanih/neplačanih računov za izbranega kupca")},
        {.caption = QStringLiteral(" X "),
         .enabled = [this](const ListController&) { return customer_.has_value(); },
         .action = [this](ListController&) { setCustomer(std::nullopt); },
         .tip = QStringLiteral("Prikaz računov za vse kupce - brisanje izbora.")},
        {.caption = QStringLiteral("    IZPIS  [F5]"),
         .enabled = [](const ListController&) { return shell::installedProcedure(paymentlist::kReportWindow); },
         .action = [this](ListController&) { (void)startReportWindow(); },
         .key = Qt::Key_F5,
         .tip = QStringLiteral("Izpis plačil izdanih računov v izbranem obdobju")},
    };
    // The lines come first and the payments second, both declared for the invoice that is
    // highlighted above them.
    d.children = {declareLines(), declarePayments()};
    d.childrenBelow = true;
}

ListDeclaration PaymentList::declareLines()
{
    // The lookup in SFEM starts from a field of ARTIKLI, so the product has to be looked up before
    // its unit of measure; keep the two in that order.
    ListDeclaration d = invoiceLinesList(paymentlist::kProcedure, 2, LocatorKind::Incremental);
    // Each line's product, and the product's unit of measure, read with the lines.
    d.lookups = {{.file = QStringLiteral("ARTIKLI"),
                  .key = QStringLiteral("ARTIKLI:SIFRAKLJUC"),
                  .from = {QStringLiteral("RACPROME:EAN")}},
                 {.file = QStringLiteral("SFEM"),
                  .key = QStringLiteral("SFEM:SIFRAKLJUC"),
                  .from = {QStringLiteral("ARTIKLI:MERSKAENOTA")}}};
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("ZAP.", "RACPROME:POSTAVKADOKUMENTA", "@n_5", 20).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("IZDELEK ali STORITEV", "RACPROME:NAZIV", "@s60", 160));
    cols.push_back(unitColumn("KODA", "RACPROME:EAN", "@s13", 56));
    cols.push_back(unitColumn("KOLIČINA", "RACPROME:KOLICINA", "@n-12`3", 44).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("EM", "SFEM:NAZIVEM", "@s20", 24));
    cols.push_back(unitColumn("CENA brez DDV", "RACPROME:PRODAJNACENABREZDDV", "@n-15`4", 52).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("POPUST", "RACPROME:POPUSTIRABATI", "@n-7`2~ %~B", 28).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("CENA z DDV", "RACPROME:PRODAJNACENAZDDV", "@n-15`4", 52).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("KATALOG", "ARTIKLI:KATALOG", "@s30", 60));
    cols.push_back(unitColumn("DDV obr", "RACPROME:STOPNJADDVOBR", "@n6`2~ %~B", 28).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("DDV", "RACPROME:STOPNJADDV", "@n6`2~ %~", 28).aligned(Qt::AlignRight));
    // Each item's name ties it to a text returned by the function below, so a renamed item needs
    // the same name there.
    d.panel =
        displayRowPanel({{.characters = 6,
                          .field = {.name = QStringLiteral("postavk"),
                                    .tip = QStringLiteral("Število postavk dokumenta"),
                                    .align = DisplayAlign::Right}},
                         {.prompt = QStringLiteral("Predplačilo:"),
                          .characters = 14,
                          .field = {.name = QStringLiteral("predplacilo"),
                                    .tip = QStringLiteral("Znesek morebitne (delnega) predplačila računa"),
                                    .align = DisplayAlign::Right}},
                         {.prompt = QStringLiteral("SKUPAJ:"),
                          .characters = 14,
                          .field = {.name = QStringLiteral("skupaj"), .align = DisplayAlign::Right},
                          .place = RowPlace::Right},
                         {.prompt = QStringLiteral("z  DDV:"),
                          .characters = 14,
                          .field = {.name = QStringLiteral("zDDV"), .align = DisplayAlign::Right}}},
                        [this](ListController&) {
                            // Tells "no invoice" from "an invoice of 0": without a highlighted
                            // invoice the fields are blank, otherwise a zero amount is shown as a
                            // number.
                            const bool any = invoices_ && invoices_->highlighted() >= 0;
                            const InvoiceFigures f = highlightedFigures();
                            return DisplayTexts{
                                {QStringLiteral("postavk"), any ? QString::number(f.lines) : QString()},
                                {QStringLiteral("predplacilo"), any ? paymentMoney(f.prepayment) : QString()},
                                {QStringLiteral("skupaj"), any ? paymentMoney(f.net) : QString()},
                                {QStringLiteral("zDDV"), any ? paymentMoney(f.value) : QString()}};
                        });
    return d;
}

ListDeclaration PaymentList::declarePayments()
{
    ListDeclaration d;
    d.procedure = paymentlist::kProcedure;
    d.heading = QStringLiteral("P L A Č I L A");
    d.file = QStringLiteral("PLRACFIN");
    d.listControl = 3;
    d.keepsPosition = false;
    d.embedded = true;
    // The range comes from the invoice highlighted in the parent list, so only that invoice's
    // payments appear.
    d.sortOrders = {{.key = QStringLiteral("PLRACFIN:RACUNKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .rangeFrom = invoiceOfParent()}};
    // The salesperson who booked the payment, read with the payments.
    d.lookups = {{.file = QStringLiteral("SFPRODAJ"),
                  .key = QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                  .from = {QStringLiteral("PLRACFIN:REFERENT")}}};
    std::vector<ListColumn>& cols = d.columns;
    cols.push_back(unitColumn("DATUM", "PLRACFIN:DATUMPLACILA", "@d06.b", 44));
    cols.push_back(unitColumn("NAČIN", nullptr, "@s12", 48).computedBy([](const Record& p) {
        return Value{paymentWayText(p.text(u"NACINPLACILA"))};
    }));
    // The converted text is a temporary that lives until the end of this statement, long enough
    // for the pointer to be valid during the call.
    cols.push_back(unitColumn("ZNESEK RAČ.", "PLRACFIN:ZNESEKRACUNA", kMoney.toUtf8().constData(), 56).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("ZNESEK", "PLRACFIN:ZNESEKPLACILA", kMoney.toUtf8().constData(), 56).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Knjiženo", "PLRACFIN:DATUMKNJIZENJA", "@d05.b", 36));
    cols.push_back(unitColumn("KNJIŽIL(-a)", "SFPRODAJ:IME", "@s30", 100));
    cols.push_back(unitColumn("Številka računa", "PLRACFIN:STEVILKARACUNA", "@n_8", 32).aligned(Qt::AlignRight));
    cols.push_back(unitColumn("Referent", "PLRACFIN:REFERENT", "@n3", 16).aligned(Qt::AlignRight));
    d.buttons.select = QString();
    d.buttons.insert = QStringLiteral("DODAJ");
    d.buttons.change = QStringLiteral("SPREMENI");
    d.buttons.remove = QStringLiteral("BRIŠI");
    d.buttons.close = QString();
    // A payment needs an invoice to belong to, so none can be added while no invoice is
    // highlighted.
    d.buttons.insertAllowed = [this](const ListController&) { return invoices_ && invoices_->highlighted() >= 0; };
    // UpdatePLRACFIN clears and fills the new record itself from the invoice handed over.
    d.primesInsert = false;
    // Goes through the list instead of opening the form directly, because the form needs the
    // invoice's call and the totals need the figures from before the change.
    d.form = [this](WindowContext&, Request request, Continuation done) {
        callPaymentForm(request, std::move(done));
    };
    return d;
}

// --- the customer filter -----------------------------------------------------------------------

void PaymentList::setCustomer(std::optional<std::uint32_t> customer)
{
    // Set before the two calls below, since the list's filter and the new totals pass both read
    // it. An empty value brings back all customers; the list must be open.
    customer_ = customer;
    invoices_->end();
    startTotals();
}

void PaymentList::pickCustomer(Continuation done)
{
    // The partner list may end after this list is gone; the weak pointer lets the callback notice
    // that without touching the list.
    std::weak_ptr<int> alive = life_;
    partners::BrowseSFPARTN(ctx_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        // The life test stands first, because the other two read members. The chosen partner is
        // the one left in the SFPARTN buffer.
        if (!alive.expired() && invoices_.isOpen() && r == Response::Completed)
            setCustomer(std::uint32_t(ctx_.data().file(u"SFPARTN")->record().integer(u"SIFRA")));
        // The caller gets the response in any case, also after a cancel or when this list no
        // longer exists.
        if (done)
            done(r);
    });
}

// --- totals -------------------------------------------------------------------------------------

void PaymentList::startTotals()
{
    // Waits for the old worker to notice its stop flag before a new one starts, so at most one
    // pass runs for the list.
    pass_.reset();  // a pass still running is stopped
    totals_.reset();
    pass_ = std::make_unique<TotalsPass>();
    // A plain pointer is enough for the worker, because the pass waits for its job before it is
    // destroyed.
    TotalsPass* pass = pass_.get();
    std::weak_ptr<int> alive = life_;
    // The context, customer and day go in as copies taken now, so a filter changed meanwhile
    // cannot alter a running sum. The environment goes by reference and has to outlive the job.
    pass->job = platform::runOnWorker(
        QCoreApplication::instance(),
        [pass, stop = pass->stop, &env = ctx_.data().environment(), c = context_, customer = customer_,
         today = figuresToday()] {
            std::optional<PaymentTotals> totals = sumInvoices(env, c, customer, today, *stop);
            // Locked only to hand the result over, not during the long sum.
            std::lock_guard lock(pass->mutex);
            pass->result = std::move(totals);
        },
        [this, pass, alive, stop = pass->stop] {
            // The order of the tests matters. The flag is held by this function itself and can be
            // read when everything else is gone; then life_ tells whether the list still exists,
            // and only then may pass_ be read, to see that this pass is still the current one.
            if (!stop->load() && !alive.expired() && pass_.get() == pass)
                takeTotals();
        });
    // Called at the start as well, so that the window replaces the old totals by its placeholder
    // while the pass runs.
    if (totalsChanged)
        totalsChanged();
}

void PaymentList::takeTotals()
{
    // Nothing to take when an earlier call already did so; the totals then stay as they are.
    if (!pass_)
        return;
    // Returns at once when the pass has reported back, but blocks until the sum is done when
    // called through waitForTotals.
    pass_->job.wait();
    {
        std::lock_guard lock(pass_->mutex);
        // A pass that failed has an empty result, so the totals stay unknown rather than showing
        // 0.
        totals_ = pass_->result;
    }
    // Destroying the pass also sets its stop flag, so a way back still queued does not take the
    // totals a second time.
    pass_.reset();
    if (totalsChanged)
        totalsChanged();
}

void PaymentList::waitForTotals() { takeTotals(); }

std::optional<PaymentTotals> PaymentList::totals() const { return totals_; }

// --- payments -------------------------------------------------------------------------------------

std::optional<PaymentFormCall> PaymentList::paymentFormCall()
{
    // Without a highlighted invoice there is no call, and callPaymentForm ends as cancelled.
    if (!invoices_ || invoices_->highlighted() < 0)
        return std::nullopt;
    const Record& header = invoices_->rowRecord(invoices_->highlighted());
    PaymentFormCall call;
    call.invoice = InvoiceId::of(header);
    call.enota = static_cast<std::uint16_t>(header.integer(u"ENOTA"));
    // Read from the store now and not from the row, whose figures may be older. It is the
    // invoice's whole value, not its open part.
    call.value = figuresOf(header).value;
    call.due = header.day(u"DATUMVALUTE");
    call.way = header.text(u"NACINPLACILA");
    return call;
}

void PaymentList::callPaymentForm(Request request, Continuation done)
{
    const std::optional<PaymentFormCall> call = paymentFormCall();
    if (!call) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // A payment is deleted only as the list shows it: the list has just read it again.
    ListController& shown = payments();
    // Compares the payment in the file's buffer with the one the row shows. If they differ, the
    // user is told and nothing is deleted, since the confirmation would be about a record no
    // longer shown as it is.
    if (request == Request::Delete && shown.highlighted() >= 0 &&
        !(shown.file().record() == shown.rowRecord(shown.highlighted()))) {
        platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {shown.file().name(), {}, {}, {}});
        if (done)
            done(Response::Cancelled);
        return;
    }
    // What the change is measured against for the totals: the invoice as stored now.
    const InvoiceFigures before = figuresOf(invoices_->rowRecord(invoices_->highlighted()));
    // The form finds the call under these keys; it has to be there before UpdatePLRACFIN, which
    // cancels an insert without it.
    call->copyInto(ctx_.values);
    std::weak_ptr<int> alive = life_;
    // The form may end after the list (its window closed under it): it clears the call in
    // the context, which outlives both.
    auto ended = [this, alive, &context = ctx_, id = call->invoice, before, done = std::move(done)](Response r) {
        // Clears a call the form has not taken out itself. It uses the captured context, not the
        // member, because the list may be gone.
        PaymentFormCall::forget(context.values);
        if (done)
            done(r);
        // Tested after done has run, since done itself may close the list. A cancelled form
        // changes neither row nor totals.
        if (!alive.expired() && invoices_.isOpen() && r == Response::Completed)
            paymentChanged(id, before);
    };
    UpdatePLRACFIN(ctx_, request, std::move(ended));
}

// Brings the row and the totals up to date after a completed form, with the figures read before it
// as the amount to take out. If neither a pass nor totals exist, only the list is refreshed.
void PaymentList::paymentChanged(const InvoiceId& id, const InvoiceFigures& before)
{
    // The invoice alone is read again with its customer and figures, where the list still
    // shows it highlighted; else the page.
    ListController& list = *invoices_;
    const int row = list.highlighted();
    // The highlight may have moved to another invoice while the form was open, so the identity is
    // compared and not the row number alone.
    const bool shown = row >= 0 && keyOf(InvoiceId::of(list.rowRecord(row))) == keyOf(id);
    if (shown)
        list.rereadRow(row);
    else
        list.refresh();
    if (pass_) {
        startTotals();  // the pass may have read the invoice before or after the change
    } else if (totals_) {
        // Exchanges one invoice's share instead of summing the file again: with 500 open in all
        // and this invoice going from 100 to 60, the total becomes 500 - 100 + 60 = 460.
        totals_->remove(before);
        std::optional<InvoiceFigures> after;
        // Asked again because the reread may have changed the highlight or the row's content. If
        // the row no longer shows the invoice, it is read by its identity instead.
        if (shown && list.highlighted() == row && keyOf(InvoiceId::of(list.rowRecord(row))) == keyOf(id)) {
            after = highlightedFigures();
        } else if (const auto header = shell::readAside(*ctx_.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                                        [&id](Record& r) { id.setInto(r); })) {
            after = figuresOf(*header);
        }
        // An invoice that is no longer found adds nothing back, so its former share simply leaves
        // the totals.
        if (after)
            totals_->add(*after);
        if (totalsChanged)
            totalsChanged();
    }
}

bool PaymentList::startReportWindow()
{
    // False when the report window is not installed; the button is disabled by the same test.
    const shell::ProcedureFactory* factory = shell::installedProcedure(paymentlist::kReportWindow);
    if (!factory)
        return false;
    QVariantMap values;
    // 0 stands for no filter, and the customer travels as a value, so a filter changed later does
    // not reach the report window.
    values[paymentlist::kFilterCustomer] = uint{customer_.value_or(0)};
    return shell::startWindow(paymentlist::kReportWindow, values, *factory);
}

// --- the window ------------------------------------------------------------------------------------

PaymentListView::PaymentListView(WindowContext& context, QWidget* parent)
    : ListWindow(context, parent), list_(adopt(std::make_unique<PaymentList>(context)))
{
    PaymentList& l = *list_;
    // The names given to the footer fields have to match those showTotals fills.
    auto total = [](const char* prompt, const char* name) {
        return DisplayRowItem{.prompt = QString::fromUtf8(prompt),
                              .characters = 14,
                              .field = {.name = QString::fromUtf8(name), .align = DisplayAlign::Right}};
    };
    // If the list cannot be opened, the constructor ends here and totalsChanged stays unset.
    if (!build({
            .title = paymentlist::kTitle,
            .open = [&l] { return l.open(); },
            .list = [&l]() -> ListController& { return l.invoices(); },
            .strip =
                [&l] {
                    // Uses the context and warehouse name that PaymentList::open reads, so the
                    // strip has to be asked for after the list is open.
                    return std::vector<DisplayRowItem>{
                        {.prompt = QStringLiteral("Skladišče:"),
                         .characters = 4,
                         .field = {.name = QStringLiteral("enota"),
                                   .text = QString::number(l.context().enota),
                                   .align = DisplayAlign::Right}},
                        {.characters = 30, .field = {.name = QStringLiteral("enotaNaziv"), .text = l.warehouseName()}},
                        {.prompt = QStringLiteral("Računov:"),
                         .characters = 8,
                         .field = {.name = QStringLiteral("stevilo"), .align = DisplayAlign::Right},
                         .place = RowPlace::Right}};
                },
            .footer = {total("SKUPAJ   RAČUNI:", "racuni"), total("PLAČILA:", "placila"),
                       total("PREDPLAČILA:", "predplacila"), total("OBRESTI:", "obresti"), total("ODPRTO:", "odprto")},
            .close =
                [&l] {
                    // Cut off before the list closes, so that the closing list cannot draw into a
                    // window that is going away.
                    l.totalsChanged = nullptr;
                    l.close();
                },
        }))
        return;
    // Set once the fields exist. The pass already began in open without a listener, hence the
    // direct call that follows to fill the fields for the first time.
    l.totalsChanged = [this] { showTotals(); };
    showTotals();
}

PaymentListView::~PaymentListView()
{
    // The function captured this window, so it must not be callable once the window's own part is
    // destroyed.
    list_->totalsChanged = nullptr;
}

void PaymentListView::showTotals()
{
    // Unknown totals show "..." in every field, both while a pass runs and after one that failed,
    // so they cannot be mistaken for amounts of 0.
    const std::optional<PaymentTotals> t = list_->totals();
    const QString none = QStringLiteral("...");
    showDisplayTexts(this, {{QStringLiteral("stevilo"), t ? QString::number(t->invoices) : none},
                            {QStringLiteral("racuni"), t ? paymentMoney(t->value) : none},
                            {QStringLiteral("placila"), t ? paymentMoney(t->paid) : none},
                            {QStringLiteral("predplacila"), t ? paymentMoney(t->prepayment) : none},
                            {QStringLiteral("obresti"), t ? paymentMoney(t->interest) : none},
                            {QStringLiteral("odprto"), t ? paymentMoney(t->open) : none}});
}

// Gives the text as it stands on screen, the placeholder included, and an empty text for a name
// without a field.
QString PaymentListView::shownTotal(const QString& name) const
{
    const QLabel* shown = field(name);
    return shown ? shown->text() : QString();
}

void PaymentListView::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    // Acts on the first showing of an opened list; showing the window again must not move the user
    // off the chosen invoice.
    if (shownOnce_ || !opened())
        return;
    shownOnce_ = true;
    // The list takes as many rows as its window shows once it is laid out; it opens at its
    // last invoice in that page.
    QTimer::singleShot(0, this, [this] {
        // By the time this runs the window may already be ending. If it was destroyed, Qt drops
        // the call, because the timer is bound to it.
        if (!ending())
            list_->invoices().end();
    });
}

QWidget* startPregledPlacilRacunov(WindowContext& context)
{
    return startListWindow<PaymentListView>(context);
}

// Makes the list and the payment form available under their procedure names; until this has run
// they cannot be started by name.
void installPaymentProcedures()
{
    shell::installEntryProcedure(paymentlist::kProcedure, &startPregledPlacilRacunov);
    shell::installWindowProcedure(kPaymentForm, &UpdatePLRACFIN);
}

}  // namespace invoices
