/*
 * Holds the arithmetic and checks behind supplier orders: line values and totals, date limits, and
 * prices and discounts proposed from stock and earlier receipts. The amounts come in two families
 * that may differ: the list rounds each line once to 2 places, while the print holds the net price
 * to 4 places before multiplying. The look-ups borrow files of the caller's data context and give
 * them back with their former buffer and position, so a caller's loaded record is not lost.
 */
#include "orders/orderrules.h"

#include "codelists/warehouses.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/record.h"
#include "platform/services/messages.h"

namespace orders {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const Decimal kHundred(100);

// A file of `data` opened for one look-up, its buffer and position given back after it.
class Borrowed {
public:
    Borrowed(DataContext& data, QStringView label) : file_(data.file(label))
    {
        if (!file_)
            return;
        // Remembered so that the destructor closes only a file opened here and leaves one the
        // caller had open.
        opened_ = !file_->isOpen();
        if (opened_ && file_->open(Report::Quiet) != Status::Ok) {
            // Null marks the object as unusable: operator bool turns false and the destructor does
            // nothing, although opened_ is still true.
            file_ = nullptr;
            return;
        }
        buffer_ = file_->saveBuffer();
        position_ = file_->savePosition();
    }
    ~Borrowed()
    {
        if (!file_)
            return;
        file_->restoreBuffer(*buffer_);
        file_->restorePosition(*position_);
        // A destructor has no way to report a failed close, so the status is dropped.
        if (opened_)
            (void)file_->close(Report::Quiet);
    }
    // A copy would restore and close the same file a second time.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    FileAccess* operator->() const { return file_; }

private:
    FileAccess* file_;
    bool opened_ = false;
    std::optional<FileAccess::SavedBuffer> buffer_;
    std::optional<FileAccess::SavedPosition> position_;
};

}  // namespace

OrderLineFigures OrderLineFigures::of(const Record& line)
{
    return {line.decimal(u"KOLICINA"), line.decimal(u"NABAVNACENA"), line.decimal(u"POPUSTIRABATI"),
            line.decimal(u"NABCENASTROSKI")};
}

Decimal netValue(const OrderLineFigures& line)
{
    return line.kolicina * line.nabavnaCena * (kHundred - line.popust) / kHundred;
}

Decimal heldNetPrice(const Decimal& price, const Decimal& discount)
{
    return netPrice(price, discount).rounded(4);
}

// Rounds twice, so it can differ from listValue: 1000 at 1.23456 without discount holds a net
// price of 1.2346 and gives 1234.6000, where listValue gives 1234.56 before costs.
Decimal heldNetValue(const OrderLineFigures& line)
{
    return (heldNetPrice(line.nabavnaCena, line.popust) * line.kolicina).rounded(4);
}

// The costs are added once per line, not per unit of quantity, and before the only rounding.
Decimal listValue(const OrderLineFigures& line)
{
    return (netValue(line) + line.nabCenaStroski).rounded(2);
}

Decimal listTotal(std::span<const OrderLineFigures> lines)
{
    Decimal sum;
    for (const OrderLineFigures& l : lines)
        sum += listValue(l);
    return sum;
}

// Rounds after every addition, so the order of lines and the small amounts count: three lines of
// 0.004 leave 0.00, where one rounding at the end would give 0.01.
Decimal printTotal(std::span<const OrderLineFigures> lines)
{
    Decimal sum;
    for (const OrderLineFigures& l : lines)
        sum = (sum + heldNetValue(l)).rounded(2);
    return sum;
}

DateFault orderDateFault(DayNumber date, DayNumber today, DayNumber closedTo)
{
    // Tested first, so a date after today is reported as such whatever month is closed. With
    // closedTo at 0 no other date is refused, not even an empty one.
    if (date > today)
        return DateFault::AfterToday;
    // An order with no date yet is refused as closed once processing has closed a month.
    if (closedTo > 0 && (date <= 0 || codelists::inClosedPeriod(date, closedTo)))
        return DateFault::Closed;
    return DateFault::None;
}

DateFault deliveryDateFault(DayNumber delivery, DayNumber today)
{
    // Delivery today is accepted; an empty date, being 0, counts as past.
    return delivery < today ? DateFault::DeliveryPast : DateFault::None;
}

QString dateFaultText(DateFault fault)
{
    switch (fault) {
    case DateFault::AfterToday: return header::kDateAfterToday;
    case DateFault::Closed: return header::kDateClosed;
    case DateFault::DeliveryPast: return header::kDeliveryDatePast;
    case DateFault::None: break;
    }
    return {};
}

Decimal netPrice(const Decimal& price, const Decimal& discount)
{
    return price * (kHundred - discount) / kHundred;
}

Decimal proposedPrice(const std::optional<delivery::StockFigures>& stock)
{
    if (!stock)
        return {};
    // A last purchase price other than zero wins. Otherwise the average is proposed: a stock value
    // of 150 over a quantity of 40 gives 3.75, and a division without a result gives zero.
    if (!stock->zadnjaNabCena.isZero())
        return stock->zadnjaNabCena.rounded(6);
    return Decimal::divide(stock->vrednostZaloge, stock->zaloga, 6).value_or(Decimal());
}

std::optional<delivery::StockFigures> readStockTelling(DataContext& data, std::uint16_t unit, const QString& ean,
                                                       const QString& failure, QWidget* window)
{
    std::optional<delivery::StockFigures> found;
    std::optional<platform::data::FileError> error;
    {
        // The inner block gives the file back before the message below waits for the user. The
        // figures and the error are therefore copied out of it first.
        Borrowed stock(data, u"ZALOGA");
        if (!stock)
            return found;
        Record& r = stock->record();
        r.clear();
        r.setInteger(u"ENOTA", unit);
        r.setText(u"EAN", ean);
        // A record not found is an ordinary answer and stays silent; another failure is shown, and
        // the caller gets nothing in either case.
        const Status s = stock->fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
        if (s == Status::Ok)
            found = delivery::StockFigures::of(r);
        else if (s != Status::NotFound)
            error = stock->lastError();
    }
    if (error)
        platform::showMessage(QString(), failure + platform::data::codeAndText(*error), platform::MessageIcon::None,
                              {QStringLiteral("OK")}, 1, window);
    return found;
}

std::optional<Decimal> lastReceiptDiscount(DataContext& data, std::uint32_t supplier, const QString& salesType,
                                           std::uint16_t warehouse, const QString& product, DayNumber today)
{
    if (product.trimmed().isEmpty())
        return std::nullopt;
    Borrowed receipts(data, u"ADOKUMENT");
    Borrowed lines(data, u"ADOKPROME");
    if (!receipts || !lines)
        return std::nullopt;
    // The receipts' identity but for their number: the sales type, the mark, the kind and
    // the warehouse.
    const auto receiptOf = [&](Record& key) {
        // Used for receipts and for their lines, so both look-ups carry the same identity.
        key.setText(u"VRSTAPRODAJE", salesType);
        key.setText(u"OZNAKADOKUMENTA", kReceiptMark);
        key.setInteger(u"VRSTAPROMETA", kReceiptKind);
        key.setInteger(u"ENOTA", warehouse);
    };
    // The supplier's receipts of the kind in the warehouse, newest first (the key holds
    // the date descending): positioned at today, so that the next ones are older.
    Record& r = receipts->record();
    r.clear();
    r.setInteger(u"PARTNER", supplier);
    receiptOf(r);
    // The 5 fixed key parts are the supplier and the four fields set by receiptOf; the date is
    // left free to run.
    if (receipts->setRange(u"ADOKUMENT:PARTNERKLJUC", 5) != Status::Ok)
        return std::nullopt;
    while (receipts->next(Report::Quiet) == Status::Ok) {
        // Later dates come first in descending order, so they are skipped and must not end the
        // loop.
        if (r.day(u"DATUMDOKUMENTA") > today)
            continue;
        Record& l = lines->record();
        l.clear();
        l.setText(u"EAN", product);
        receiptOf(l);
        l.setInteger(u"STEVILKADOKUMENTA", r.integer(u"STEVILKADOKUMENTA"));
        // The first receipt holding the product decides, even with a discount of 0; an empty
        // result means that none was found.
        if (lines->fetch(u"ADOKPROME:ARTIKELKLJUC", Report::Quiet) == Status::Ok)
            return l.decimal(u"POPUSTIRABATI");
    }
    return std::nullopt;
}

}  // namespace orders
