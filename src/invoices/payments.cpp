#include "invoices/payments.h"

#include <atomic>
#include <limits>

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

std::atomic<DayNumber> fixedToday{0};

// A pass over some records of a file beside whatever a window holds in it: the file is
// opened for the pass when needed, and its buffer and position are given back after.
class AsideRead {
public:
    explicit AsideRead(FileAccess& file)
        : file_(file), buffer_(file.saveBuffer()), position_(file.savePosition()),
          opened_(file.open(Report::Quiet) == Status::Ok)
    {
    }
    ~AsideRead()
    {
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        if (opened_)
            (void)file_.close(Report::Quiet);
    }
    AsideRead(const AsideRead&) = delete;
    AsideRead& operator=(const AsideRead&) = delete;

    bool opened() const { return opened_; }

private:
    FileAccess& file_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
    bool opened_;
};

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
    if (lines.setRange(u"RACPROME:STEVILKAKLJUC", 4) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            out.push_back(AmountLine::fromRecord(lines.record()));
    return out;
}

}  // namespace

DayNumber figuresToday()
{
    const DayNumber fixed = fixedToday.load();
    return fixed != 0 ? fixed : platform::today();
}

void fixFiguresToday(std::optional<DayNumber> day) { fixedToday.store(day.value_or(0)); }

InvoiceTerms InvoiceTerms::of(const Record& header)
{
    return {header.decimal(u"PREDPLACILO"), header.decimal(u"ZAMUDNEOBRESTI"), header.day(u"DATUMVALUTE")};
}

InvoiceFigures invoiceFigures(std::span<const AmountLine> lines, std::span<const PaymentLine> payments,
                              const InvoiceTerms& terms, DayNumber today)
{
    InvoiceFigures f;
    const DocumentAmounts amounts = documentAmounts(lines);
    f.value = amounts.gross;
    f.net = amounts.net;
    f.lines = int(lines.size());
    f.prepayment = terms.prepayment;
    f.interest = terms.interest;
    for (const PaymentLine& p : payments) {
        f.paid += p.amount;
        f.lastPayment = p.date;
        f.daysLate = terms.due != 0 && p.date > terms.due ? int(p.date - terms.due) : 0;
        ++f.payments;
    }
    if (payments.empty() && terms.due != 0 && today > terms.due)
        f.daysLate = int(today - terms.due);
    f.open = f.value - f.paid - f.prepayment + f.interest;
    return f;
}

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

// The lines or the payments of one sales type, mark and kind, read in one pass beside
// their invoices in number order (the keys hold sales type, mark, kind and number first,
// each the same way round): the items of each invoice come as it is reached.
template <typename Item>
class InvoiceItems {
public:
    InvoiceItems(FileAccess& file, const char16_t* key, const char16_t* number, Item (*take)(const Record&))
        : file_(file), key_(key), number_(number), take_(take)
    {
    }

    // Reads from the start of the invoice's sales type, mark and kind; false when the
    // file cannot be read so.
    bool start(const InvoiceId& id)
    {
        current_ = -1;
        items_.clear();
        held_ = false;
        ended_ = false;
        Record& r = file_.record();
        r.clear();
        r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
        return file_.setRange(key_, 3) == Status::Ok;
    }

    // The items of invoice `number`, the numbers asked in ascending order; items of a
    // number that has no invoice are passed over.
    const std::vector<Item>& of(std::int64_t number)
    {
        if (number == current_)
            return items_;
        current_ = number;
        items_.clear();
        while (!ended_) {
            if (!held_) {
                if (file_.next(Report::Quiet) != Status::Ok) {
                    ended_ = true;
                    break;
                }
                held_ = true;
            }
            const std::int64_t n = file_.record().integer(number_);
            if (n > number)
                break;
            if (n == number)
                items_.push_back(take_(file_.record()));
            held_ = false;
        }
        return items_;
    }

    std::int64_t current() const { return current_; }

private:
    FileAccess& file_;
    const char16_t* key_;
    const char16_t* number_;
    Item (*take_)(const Record&);
    std::int64_t current_ = -1;
    std::vector<Item> items_;
    bool held_ = false;  // the buffer holds a read item not yet taken
    bool ended_ = false;
};

AmountLine amountOf(const Record& line) { return AmountLine::fromRecord(line); }
PaymentLine paymentOf(const Record& payment)
{
    return {payment.decimal(u"ZNESEKPLACILA"), payment.day(u"DATUMPLACILA")};
}

}  // namespace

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
    bool beside;
    bool started = false;
    InvoiceId kind;  // the sales type, mark and kind read now
    InvoiceItems<AmountLine> lines{lineFile, u"RACPROME:STEVILKAKLJUC", u"STEVILKADOKUMENTA", &amountOf};
    InvoiceItems<PaymentLine> payments{paymentFile, u"PLRACFIN:RACUNKLJUC", u"STEVILKARACUNA", &paymentOf};
};

InvoiceFiguresInOrder::InvoiceFiguresInOrder(DataContext& data, DayNumber today)
    : reads_(std::make_unique<Reads>(data, today))
{
}

InvoiceFiguresInOrder::~InvoiceFiguresInOrder() = default;

InvoiceFigures InvoiceFiguresInOrder::of(const Record& header)
{
    Reads& r = *reads_;
    if (!r.beside)
        return readInvoiceFigures(r.data, header, r.today);
    const InvoiceId id = InvoiceId::of(header);
    const bool sameKind = r.started && id.vrstaProdaje == r.kind.vrstaProdaje &&
                          id.oznakaDokumenta == r.kind.oznakaDokumenta && id.vrstaPrometa == r.kind.vrstaPrometa;
    if (!sameKind || id.stevilkaDokumenta < r.lines.current()) {
        r.kind = id;
        r.started = true;
        if (!r.lines.start(id) || !r.payments.start(id)) {
            r.beside = false;
            return readInvoiceFigures(r.data, header, r.today);
        }
    }
    return invoiceFigures(r.lines.of(id.stevilkaDokumenta), r.payments.of(id.stevilkaDokumenta),
                          InvoiceTerms::of(header), r.today);
}

void InvoiceFiguresInOrder::finish()
{
    Reads& r = *reads_;
    if (!r.beside || !r.started)
        return;
    (void)r.lines.of(std::numeric_limits<std::int64_t>::max());
    (void)r.payments.of(std::numeric_limits<std::int64_t>::max());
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

void PaymentTotals::remove(const InvoiceFigures& f)
{
    --invoices;
    value -= f.value;
    paid -= f.paid;
    prepayment -= f.prepayment;
    interest -= f.interest;
    open -= f.open;
}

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
