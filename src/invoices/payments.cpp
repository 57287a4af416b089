/*
 * Works out what an issued invoice is worth, what has been paid on it, what is still open and how
 * late it is. Two reading paths end in the same arithmetic: readInvoiceFigures fetches the lines
 * and payments of one invoice, while InvoiceFiguresInOrder sums a whole sales type, mark and kind
 * in one pass over each file and then answers by invoice number. If that pass cannot be made, the
 * second path falls back to the first. The file records are shared state, so the single-invoice
 * reads save and restore them around their work. The remaining functions build on these results:
 * running totals, and the refusal to delete an invoice with payments.
 */
#include "invoices/payments.h"

#include <algorithm>
#include <atomic>

#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace invoices {

using platform::DayNumber;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Zero means that no day is fixed and the clock is used, so day 0 itself cannot be fixed. It is
// atomic so that threads may read it while another sets it.
std::atomic<DayNumber> fixedToday{0};

// A pass over some records of a file beside whatever a window holds in it: the file is
// opened for the pass when needed, and its buffer and position are given back after.
class AsideRead {
public:
    // Members are initialised in the order they are declared, so buffer and position are saved
    // before the file is opened. Moving opened_ ahead of them would change that.
    explicit AsideRead(FileAccess& file)
        : file_(file), buffer_(file.saveBuffer()), position_(file.savePosition()),
          opened_(file.open(Report::Quiet) == Status::Ok)
    {
    }
    ~AsideRead()
    {
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        // Closes only what this object opened successfully, and only after buffer and position are
        // back.
        if (opened_)
            (void)file_.close(Report::Quiet);
    }
    // A copy would restore and close a second time.
    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;

    bool opened() const { return opened_; }

private:
    FileAccess& file_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
    bool opened_;
};

// Fills the four leading parts of the payments' invoice key. The record is cleared first so that
// nothing from an earlier row stays in it. The invoice number is STEVILKARACUNA here but
// STEVILKADOKUMENTA in the lines.
void setPaymentKey(Record& payment, const InvoiceId& id)
{
    payment.clear();
    payment.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    payment.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
    payment.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
    payment.setInteger(u"STEVILKARACUNA", id.stevilkaDokumenta);
}

std::vector<AmountLine> readPaymentLines(DataContext& data, const InvoiceId& id)
{
    std::vector<AmountLine> out;
    FileAccess& lines = *data.file(u"RACPROME");
    const AsideRead aside(lines);
    if (!aside.opened())
        return out;
    lines.record().clear();
    id.setInto(lines.record());
    // Four fixed key parts limit the range to one invoice; three would run through every invoice
    // of the kind, as KindSums does on purpose.
    if (lines.setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            out.push_back(AmountLine::fromRecord(lines.record()));
    return out;
}

}  // namespace

DayNumber figuresToday()
{
    // Loaded once, so the test and the returned day cannot differ when another thread changes it
    // in between.
    const DayNumber fixed = fixedToday.load();
    return fixed != 0 ? fixed : platform::today();
}

void fixFiguresToday(std::optional<DayNumber> day) { fixedToday.store(day.value_or(0)); }

// The values are positional: prepayment, interest, due day. The first two are both decimals, so
// swapping them would still compile.
InvoiceTerms InvoiceTerms::of(const Record& header)
{
    return {header.decimal(u"PREDPLACILO"), header.decimal(u"ZAMUDNEOBRESTI"), header.day(u"DATUMVALUTE")};
}

LineSums LineSums::of(std::span<const AmountLine> lines)
{
    const DocumentAmounts amounts = documentAmounts(lines);
    return {amounts.gross, amounts.net, int(lines.size())};
}

PaymentSums PaymentSums::of(std::span<const PaymentLine> payments)
{
    PaymentSums out;
    for (const PaymentLine& p : payments) {
        out.paid += p.amount;
        // Takes the date of the final item rather than comparing dates, so the result depends on
        // the order in which the payments are passed.
        out.last = p.date;
        ++out.payments;
    }
    return out;
}

InvoiceFigures invoiceFigures(const LineSums& lines, const PaymentSums& payments, const InvoiceTerms& terms,
                              DayNumber today)
{
    InvoiceFigures f;
    f.value = lines.value;
    f.net = lines.net;
    f.lines = lines.lines;
    f.prepayment = terms.prepayment;
    f.interest = terms.interest;
    f.paid = payments.paid;
    f.payments = payments.payments;
    // With a payment, lateness stops at the last one, even if part is still open; without one it
    // runs to today. Due on day 100 and last paid on day 107 gives 7; unpaid on day 110 gives 10.
    // A due day of 0 means never late, and comparing before subtracting keeps early payment at 0.
    if (payments.payments > 0) {
        f.lastPayment = payments.last;
        f.daysLate = terms.due != 0 && payments.last > terms.due ? int(payments.last - terms.due) : 0;
    } else if (terms.due != 0 && today > terms.due) {
        f.daysLate = int(today - terms.due);
    }
    // Interest raises the debt and prepayment lowers it: value 122, paid 50, prepayment 20 and
    // interest 3 leave 55 open. An overpaid invoice comes out negative.
    f.open = f.value - f.paid - f.prepayment + f.interest;
    return f;
}

InvoiceFigures invoiceFigures(std::span<const AmountLine> lines, std::span<const PaymentLine> payments,
                              const InvoiceTerms& terms, DayNumber today)
{
    return invoiceFigures(LineSums::of(lines), PaymentSums::of(payments), terms, today);
}

// Returns the payments in key order, which PaymentSums relies on for the last date.
std::vector<PaymentLine> readPayments(DataContext& data, const InvoiceId& id)
{
    std::vector<PaymentLine> out;
    FileAccess& payments = *data.file(u"PLRACFIN");
    const AsideRead aside(payments);
    if (!aside.opened())
        return out;
    setPaymentKey(payments.record(), id);
    if (payments.setRange(u"PLRACFIN:RACUNKLJUC", 4) == Status::Ok)
        while (payments.next(Report::Quiet) == Status::Ok)
            out.push_back({payments.record().decimal(u"ZNESEKPLACILA"), payments.record().day(u"DATUMPLACILA")});
    return out;
}

InvoiceFigures readInvoiceFigures(DataContext& data, const Record& header, DayNumber today)
{
    const InvoiceId id = InvoiceId::of(header);
    const std::vector<AmountLine> lines = readPaymentLines(data, id);
    const std::vector<PaymentLine> payments = readPayments(data, id);
    return invoiceFigures(lines, payments, InvoiceTerms::of(header), today);
}

namespace {

// Accepts either numeric form a value may hold; anything else counts as zero.
Decimal decimalOf(const platform::data::Value& v)
{
    if (const auto* d = std::get_if<Decimal>(&v))
        return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return Decimal(static_cast<long long>(*i));
    return {};
}

std::int64_t integerOf(const platform::data::Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* d = std::get_if<Decimal>(&v))
        return d->toInt64();
    return 0;
}

// The sums of the lines or the payments of one sales type, mark and kind by invoice
// number, in ascending number order (the keys hold sales type, mark, kind and number
// first, each the same way round). Items are read in one pass: those of a number are
// summed when the next number comes.
template <typename Item, typename Sums>
class KindSums {
public:
    // The file is held by reference and the key by pointer, so both must outlive this object. The
    // first field must be the invoice number, and take must index the values in the order of
    // fields.
    KindSums(FileAccess& file, const char16_t* key, std::vector<QStringView> fields,
             Item (*take)(const std::vector<platform::data::Value>&))
        : file_(file), key_(key), fields_(std::move(fields)), take_(take)
    {
    }

    // Reads the kind's; false when the file cannot be read so.
    bool read(const InvoiceId& kind)
    {
        sums_.clear();
        Record& r = file_.record();
        // The record serves as the key of the range, and its earlier contents are not put back,
        // unlike in AsideRead.
        r.clear();
        r.setText(u"VRSTAPRODAJE", kind.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", kind.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", kind.vrstaPrometa);
        std::int64_t number = 0;
        std::vector<Item> items;
        // Closes the group collected so far. The empty check keeps the starting number 0 from
        // producing an entry before the first item.
        const auto flush = [&] {
            if (!items.empty())
                sums_.emplace_back(number, Sums::of(items));
            items.clear();
        };
        const Status s = file_.readRange(
            key_, 3, fields_,
            [&](const std::vector<platform::data::Value>& v) {
                const std::int64_t n = integerOf(v[0]);  // the number comes first
                if (n != number)
                    flush();
                number = n;
                items.push_back(take_(v));
            },
            Report::Quiet);
        // The last number has no successor to trigger its flush. For rows 5, 5, 7 the arrival of 7
        // stores the sums of 5, and this call stores those of 7.
        flush();
        return s == Status::Ok;
    }

    // The sums of invoice `number`; none without items.
    Sums of(std::int64_t number) const
    {
        // The binary search needs the ascending order in which read() appends. With 5 and 7
        // stored, asking for 6 lands on 7, the numbers differ, and empty sums are returned.
        const auto at = std::lower_bound(sums_.begin(), sums_.end(), number,
                                         [](const auto& s, std::int64_t n) { return s.first < n; });
        return at != sums_.end() && at->first == number ? at->second : Sums{};
    }

private:
    FileAccess& file_;
    const char16_t* key_;
    std::vector<QStringView> fields_;
    Item (*take_)(const std::vector<platform::data::Value>&);
    std::vector<std::pair<std::int64_t, Sums>> sums_;
};

// What the figures read of a line (its value and net) and of a payment.
AmountLine amountOf(const std::vector<platform::data::Value>& v)
{
    // Positions follow the field list given to lines in Reads, with the number at 0; change both
    // together.
    AmountLine out;
    out.quantity = decimalOf(v[1]);
    out.price = decimalOf(v[2]);
    out.discount = decimalOf(v[3]);
    out.rate = decimalOf(v[4]);
    out.reverseRate = decimalOf(v[5]);
    return out;
}
PaymentLine paymentOf(const std::vector<platform::data::Value>& v)
{
    return {decimalOf(v[1]), DayNumber(integerOf(v[2]))};
}

}  // namespace

// Keeps both files open for its whole life, so a change of kind needs no reopening. Declaration
// order matters: beside is computed from the two open flags, and the sums at the end take the file
// references.
struct InvoiceFiguresInOrder::Reads {
    Reads(DataContext& data, DayNumber today)
        : data(data), today(today), lineFile(*data.file(u"RACPROME")), paymentFile(*data.file(u"PLRACFIN")),
          linesOpen(lineFile.open(Report::Quiet) == Status::Ok),
          paymentsOpen(paymentFile.open(Report::Quiet) == Status::Ok), beside(linesOpen && paymentsOpen)
    {
    }
    ~Reads()
    {
        if (linesOpen)
            (void)lineFile.close(Report::Quiet);
        if (paymentsOpen)
            (void)paymentFile.close(Report::Quiet);
    }

    DataContext& data;
    DayNumber today;
    FileAccess& lineFile;
    FileAccess& paymentFile;
    bool linesOpen;
    bool paymentsOpen;
    // True while sums are read by kind. It starts true only if both files opened, and once cleared
    // it is never set again.
    bool beside;
    // Needed because the first invoice could otherwise match the still default kind and be
    // answered from sums never read.
    bool started = false;
    InvoiceId kind;  // the sales type, mark and kind read now
    KindSums<AmountLine, LineSums> lines{lineFile,
                                         u"RACPROME:STEVILKAKLJUC",
                                         {u"STEVILKADOKUMENTA", u"KOLICINA", u"PRODAJNACENABREZDDV", u"POPUSTIRABATI",
                                          u"STOPNJADDV", u"STOPNJADDVOBR"},
                                         &amountOf};
    KindSums<PaymentLine, PaymentSums> payments{
        paymentFile, u"PLRACFIN:RACUNKLJUC", {u"STEVILKARACUNA", u"ZNESEKPLACILA", u"DATUMPLACILA"}, &paymentOf};
};

InvoiceFiguresInOrder::InvoiceFiguresInOrder(DataContext& data, DayNumber today)
    : reads_(std::make_unique<Reads>(data, today))
{
}

// Defined here because unique_ptr can only destroy Reads where that type is complete.
InvoiceFiguresInOrder::~InvoiceFiguresInOrder() = default;

// Correct for any order of headers, but each change of kind reads both files' ranges again, so
// headers grouped by kind are the cheap case.
InvoiceFigures InvoiceFiguresInOrder::of(const Record& header)
{
    Reads& r = *reads_;
    if (!r.beside)
        return readInvoiceFigures(r.data, header, r.today);
    const InvoiceId id = InvoiceId::of(header);
    // The invoice number is left out of the comparison; r.kind merely carries that of the invoice
    // which started the kind.
    const bool sameKind = r.started && id.vrstaProdaje == r.kind.vrstaProdaje &&
                          id.oznakaDokumenta == r.kind.oznakaDokumenta && id.vrstaPrometa == r.kind.vrstaPrometa;
    if (!sameKind) {
        r.kind = id;
        r.started = true;
        // A failed read may leave partial sums, so they are abandoned, and this and all later
        // invoices are read singly.
        if (!r.lines.read(id) || !r.payments.read(id)) {
            r.beside = false;
            return readInvoiceFigures(r.data, header, r.today);
        }
    }
    return invoiceFigures(r.lines.of(id.stevilkaDokumenta), r.payments.of(id.stevilkaDokumenta),
                          InvoiceTerms::of(header), r.today);
}

InvoicePayments paymentsOf(DataContext& data, const InvoiceId& id)
{
    InvoicePayments out;
    for (const PaymentLine& p : readPayments(data, id)) {
        ++out.count;
        out.sum += p.amount;
    }
    return out;
}

QString paymentsRefusalText(const InvoicePayments& payments)
{
    const QString sum = platform::Picture::parse(QStringLiteral("@n-15`2")).format(payments.sum).trimmed();
    return QStringLiteral(" Na račun so knjižena plačila (število: ") + QString::number(payments.count) +
           QStringLiteral(", skupaj: ") + sum +
           QStringLiteral("),| zato ga ni dovoljeno brisati !|| Plačila najprej brišite v pregledu plačil.");
}

// True means the refusal has already been shown and the caller must not go on deleting; false
// shows nothing.
bool refuseInvoiceWithPayments(DataContext& data, const InvoiceId& id, QWidget* parent)
{
    const InvoicePayments payments = paymentsOf(data, id);
    if (!payments.any())
        return false;
    platform::showMessage(kPaymentsRefusalTitle, paymentsRefusalText(payments), platform::MessageIcon::Exclamation,
                          {QStringLiteral("Zapri")}, 1, parent);
    return true;
}

void PaymentTotals::add(const InvoiceFigures& f)
{
    ++invoices;
    value += f.value;
    paid += f.paid;
    prepayment += f.prepayment;
    interest += f.interest;
    open += f.open;
}

// Must be given the same figures that were added, not newly read ones. If an invoice's open amount
// fell from 55 to 35, remove the figures with 55, then add those with 35.
void PaymentTotals::remove(const InvoiceFigures& f)
{
    --invoices;
    value -= f.value;
    paid -= f.paid;
    prepayment -= f.prepayment;
    interest -= f.interest;
    open -= f.open;
}

// Surrounding blanks are ignored but case is not: "b", an empty text and any unknown code all give
// the last wording.
QString paymentWayText(const QString& way)
{
    const QString w = way.trimmed();
    if (w == u"B")
        return QStringLiteral("BREZGOTOVIN.");
    if (w == u"G")
        return QStringLiteral("GOTOVINA");
    return QStringLiteral("OSTALO");
}

}  // namespace invoices
