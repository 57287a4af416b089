#include "invoices/payments.h"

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
