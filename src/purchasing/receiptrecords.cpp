/*
 * Answers questions about one goods receipt and makes small changes to it, working on the aliases
 * ADOKUMENT (headers), ADOKPROME (lines) and SFDDV (VAT codes). The five identity fields tie it
 * together: they are copied into a record buffer, a key range or position is set from them, and
 * the records are then walked. Files are held by a guard object for the length of a function.
 * Removing a header runs in its own transaction, while carrying a date relies on the caller's. The
 * totals are either left to the invoices code or recomputed here from unrounded line values.
 */
#include "purchasing/receiptrecords.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "shell/documentmarks.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace purchasing {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// The size must match the number of kinds listed: a larger size would fill up with zeros, and kind
// 0 would then be accepted.
constexpr std::array<std::uint16_t, 7> kReceiptKinds{11, 12, 14, 16, 17, 18, 19};

QString recordsDayText(platform::DayNumber day)
{
    return platform::Picture::parse(u"@d6.").format(qlonglong{day});
}

// Opens a file for the length of one function; closed again when it ends.
class OpenFile {
public:
    // file_ is declared before ok_ and so is bound first, which the open() in the second
    // initializer depends on. The label must be one the data context knows, as the pointer is
    // dereferenced unchecked.
    OpenFile(DataContext& data, QStringView label) : file_(*data.file(label)), ok_(file_.open() == Status::Ok) {}
    ~OpenFile()
    {
        // Only an open that succeeded is paired with a close.
        if (ok_)
            (void)file_.close(Report::Quiet);
    }
    // Not copyable, since a copy would close the same file a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool ok() const { return ok_; }
    FileAccess* operator->() const { return &file_; }
    FileAccess& operator*() const { return file_; }

private:
    FileAccess& file_;
    bool ok_;
};

// Positions `lines` (ADOKPROME) on the lines of `receipt`.
Status rangeOfLines(FileAccess& lines, const stock::DocumentId& receipt)
{
    // The range takes its values from the record buffer, so the buffer is cleared and filled
    // first. The 5 covers the five identity fields, which keeps the lines of other receipts out.
    lines.record().clear();
    setReceiptInto(lines.record(), receipt);
    return lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5);
}

}  // namespace

// The texts are trimmed, so an identity compares equal only to texts that carry no surrounding
// blanks.
stock::DocumentId receiptOf(const Record& r)
{
    return {r.text(u"VRSTAPRODAJE").trimmed(), static_cast<std::uint16_t>(r.integer(u"ENOTA")),
            r.text(u"OZNAKADOKUMENTA").trimmed(), static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA")),
            static_cast<std::int32_t>(r.integer(u"STEVILKADOKUMENTA"))};
}

// Writes the five identity fields and leaves the rest of the record as it was; callers that build
// a key clear the record first.
void setReceiptInto(Record& r, const stock::DocumentId& id)
{
    r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    r.setInteger(u"ENOTA", id.enota);
    r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", id.stevilka);
}

stock::DocumentId receiptIn(const shell::DocumentContext& list, std::int32_t number)
{
    return {list.vrstaProdaje, list.enota, list.oznakaDokumenta, list.vrstaPrometa, number};
}

bool receiptKindAccepted(const QString& sign, std::uint16_t kind)
{
    return sign.trimmed() == shell::signs::kIn &&
           std::find(kReceiptKinds.begin(), kReceiptKinds.end(), kind) != kReceiptKinds.end();
}

// Kind 12 is refused before the common check: "+" with 12 gives false here but true in
// receiptKindAccepted, while 11 passes both.
bool receiptKindAcceptedAtWarehouse(const QString& sign, std::uint16_t kind)
{
    return kind != 12 && receiptKindAccepted(sign, kind);
}

// --- removing a header ------------------------------------------------------------------

bool hasLines(DataContext& data, const stock::DocumentId& receipt)
{
    // False also comes back when the file cannot be opened or positioned, so it does not prove
    // that the receipt is empty. removeLinelessHeader therefore does its own look and tells these
    // cases apart.
    OpenFile lines(data, u"ADOKPROME");
    return lines.ok() && rangeOfLines(*lines, receipt) == Status::Ok && lines->next(Report::Quiet) == Status::Ok;
}

HeaderRemovalResult removeLinelessHeader(DataContext& data, const stock::DocumentId& receipt)
{
    OpenFile lines(data, u"ADOKPROME");
    OpenFile headers(data, u"ADOKUMENT");
    if (!lines.ok() || !headers.ok())
        return {HeaderRemoval::Failed, !lines.ok() ? lines->lastError() : headers->lastError()};
    // Declared after the two files, so it is destroyed before they are closed. The look for lines
    // and the delete both have to come after it, and the returns ahead of commit() leave it
    // uncommitted.
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return {HeaderRemoval::Failed, tx.error()};
    if (rangeOfLines(*lines, receipt) != Status::Ok)
        return {HeaderRemoval::Failed, lines->lastError()};
    const Status line = lines->next(Report::Quiet);
    if (line == Status::Ok)
        return {HeaderRemoval::HasLines, {}};
    // Only NotFound means there are no lines; another status must not lead to the delete.
    if (line != Status::NotFound)
        return {HeaderRemoval::Failed, lines->lastError()};
    headers->record().clear();
    setReceiptInto(headers->record(), receipt);
    // The header is read by its full key first, so that remove() acts on that record and a header
    // already gone is told apart from a failed read.
    const Status read = headers->fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
    if (read == Status::NotFound)
        return {HeaderRemoval::Missing, {}};
    if (read != Status::Ok)
        return {HeaderRemoval::Failed, headers->lastError()};
    if (headers->remove(Report::Quiet) != Status::Ok)
        return {HeaderRemoval::Failed, headers->lastError()};
    if (!tx.commit())
        return {HeaderRemoval::Failed, tx.error()};
    return {HeaderRemoval::Removed, {}};
}

// --- a delivery note booked before ------------------------------------------------------

std::optional<BookedDeliveryNote> findBookedDeliveryNote(DataContext& data, const shell::DocumentContext& list,
                                                         const QString& mark, platform::DayNumber date,
                                                         std::int32_t exceptNumber)
{
    OpenFile headers(data, u"ADOKUMENT");
    if (!headers.ok())
        return std::nullopt;
    Record& h = headers->record();
    // Mostly no header anywhere holds the mark: one look for it spares the walk.
    h.clear();
    h.setText(u"STEVILKADOBAVNICE", mark);
    // This look spans all contexts and years, so a hit proves nothing yet and the walk below
    // decides. Only NotFound ends the search here.
    if (headers->fetchFirstWith(u"STEVILKADOBAVNICE", Report::Quiet) == Status::NotFound)
        return std::nullopt;
    h.clear();
    // The highest possible number places the position behind the last receipt of the context, so
    // reading backwards meets the newest one first.
    setReceiptInto(h, receiptIn(list, std::numeric_limits<std::int32_t>::max()));
    if (headers->setPosition(u"ADOKUMENT:ENOTASTEVILKAKLJUC") != Status::Ok)
        return std::nullopt;
    const int year = platform::yearOf(date);
    // The mark as stored: blank-padded to its 20 characters, compared as typed.
    const QString wanted = platform::clipped(mark);
    while (headers->previous(Report::Quiet) == Status::Ok) {
        const stock::DocumentId id = receiptOf(h);
        // Leaving the context ends the walk, because the key keeps its receipts together. The
        // texts in `list` must come trimmed, or the first header read would already seem foreign.
        if (id.vrstaProdaje != list.vrstaProdaje || id.enota != list.enota ||
            id.oznakaDokumenta != list.oznakaDokumenta || id.vrstaPrometa != list.vrstaPrometa)
            break;
        // A header that fails one of these tests is passed over and the walk goes on to lower
        // numbers. `exceptNumber` keeps a receipt from being reported as its own duplicate.
        if (id.stevilka == exceptNumber || platform::clipped(h.text(u"STEVILKADOBAVNICE")) != wanted ||
            platform::yearOf(h.day(u"DATUMDOKUMENTA")) != year)
            continue;
        return BookedDeliveryNote{id, h.day(u"DATUMDOKUMENTA"), static_cast<std::uint32_t>(h.integer(u"PARTNER"))};
    }
    return std::nullopt;
}

QString bookedDeliveryNoteQuestion(const BookedDeliveryNote& booked, std::uint32_t partner)
{
    const stock::DocumentId& r = booked.receipt;
    const QString document = r.vrstaProdaje + u' ' + r.oznakaDokumenta + u' ' + QString::number(r.vrstaPrometa) +
                             QStringLiteral(" / ") + QString::number(r.stevilka) + QStringLiteral(" datum: ") +
                             recordsDayText(booked.date);
    // The booked partner's number is named only when it differs: a note booked for 7 and entered
    // again for 9 shows "(7)".
    if (booked.partner != partner)
        return QStringLiteral(" Dobavnica s to oznako je bila že knjižena| na dokumentu ") + document +
               QStringLiteral(" drugega partnerja (") + QString::number(booked.partner) + QStringLiteral(").") +
               QStringLiteral("|| Ali želiš vseeno nadaljevati vnos ?");
    return QStringLiteral(" Dobavnica tega partnerja s to oznako je bila| že knjižena na dokumentu  ") + document +
           QStringLiteral(" .||") + QStringLiteral(" Ali želiš vseeno nadaljevati vnos ?");
}

// --- count and totals -------------------------------------------------------------------

invoices::PurchaseAmounts receiptAmounts(DataContext& data, const stock::DocumentId& receipt,
                                         const invoices::PurchaseHeader& header, SumRounding rounding, LineRate rate)
{
    // Stays empty when the lines cannot be opened or positioned; the amounts then come from the
    // header alone.
    std::vector<invoices::PurchaseLine> amounts;
    std::map<std::int64_t, Decimal> rates;  // by VAT code, read once
    OpenFile lines(data, u"ADOKPROME");
    if (lines.ok() && rangeOfLines(*lines, receipt) == Status::Ok)
        while (lines->next(Report::Quiet) == Status::Ok) {
            invoices::PurchaseLine l = invoices::PurchaseLine::fromRecord(lines->record());
            if (rate == LineRate::OfCode) {
                const std::int64_t code = lines->record().integer(u"SIFRADDV");
                auto at = rates.find(code);
                if (at == rates.end()) {
                    OpenFile codes(data, u"SFDDV");
                    const auto vat = codes.ok()
                                         ? shell::readAside(*codes, u"SFDDV:SIFRADDVKLJUC",
                                                            [code](Record& r) { r.setInteger(u"SIFRADDV", code); })
                                         : std::nullopt;
                    // A code that is not found is stored too, with a zero rate, so further lines
                    // with it cause no new lookup.
                    at = rates.emplace(code, vat ? vat->decimal(u"STOPNJADDV") : Decimal()).first;
                }
                l.rate = at->second;
            }
            amounts.push_back(std::move(l));
        }
    return rounding == SumRounding::Once ? exactlySummedAmounts(amounts, header)
                                         : invoices::documentAmounts(amounts, header);
}

// Rounding once can differ from rounding each line: three lines worth 1.004 give 3.01 here, but
// 3.00 when each is first rounded to 1.00.
invoices::PurchaseAmounts exactlySummedAmounts(std::span<const invoices::PurchaseLine> lines,
                                               const invoices::PurchaseHeader& header)
{
    const Decimal hundred(100);
    // The lines, their count and quantity as ever; the sums and the total worked out below.
    invoices::PurchaseAmounts out = invoices::documentAmounts(lines, header);
    Decimal withCosts100;  // the values with costs, times 100
    Decimal withVat10000;  // the values with VAT, times 10000
    Decimal saleValue;
    for (const invoices::PurchaseLine& l : lines) {
        // Percentages are applied as whole factors and divided out at the end. Quantity 3, price
        // 1.115 and discount 10 give 301.05, which is 3.01 after rounding; at rate 22 the VAT sum
        // gets 36728.1, which is 3.67. Line costs enter only the sum with costs, not the one with
        // VAT.
        const Decimal net100 = l.quantity * l.purchasePrice * (hundred - l.discount);  // exact
        withCosts100 += net100 + l.costs * hundred;
        withVat10000 += net100 * (hundred + l.rate);
        saleValue += l.quantity * l.salePrice;
    }
    const auto rounded = [](const Decimal& value, int divisor) {
        return Decimal::divide(value, Decimal(divisor), 2).value_or(Decimal());
    };
    out.withCosts = rounded(withCosts100, 100);
    out.withVat = rounded(withVat10000, 10000);
    out.saleValue = saleValue.rounded(2);
    const Decimal costs = header.costs1 + header.costs2 + header.costs3;
    // Starts from the already rounded VAT sum; the discount amount comes off before the
    // percentage, and the header costs are added undiscounted. With 3.67, amount 0.67, percent 2
    // and costs 1.00 this is (3.00 * 98 + 100) / 100 = 3.94.
    out.total =
        rounded((out.withVat - header.discountAmount) * (hundred - header.discountPercent) + costs * hundred, 100);
    return out;
}

// --- the date carried to the lines ------------------------------------------------------

std::optional<shell::LineDateFailure> carryDateToLines(DataContext& data, const stock::DocumentId& receipt,
                                                       platform::DayNumber date)
{
    // Starts no transaction of its own, so lines already written are undone only by the caller's
    // rollback. A failed open is reported with its error alone, as no line has been reached.
    OpenFile lines(data, u"ADOKPROME");
    if (!lines.ok())
        return shell::LineDateFailure{.error = lines->lastError()};
    return shell::carryDateToLines(*lines, [&receipt](Record& r) { setReceiptInto(r, receipt); }, date,
                                   {.clipsNames = true});
}

}  // namespace purchasing
