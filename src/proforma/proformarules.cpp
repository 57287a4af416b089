/*
 * Works out prices, totals and proposals for pro-forma documents, and rewrites their stored lines
 * when the header's total discount changes. Repricing and the stored totals read DOKPROME through
 * the two line readers below, which put the file's buffer and position back when they finish.
 * After a header form, repriceAfterHeaderForm compares the stored discount with the earlier one,
 * asks how to combine it and hands the answer to repriceLines, which checks the lines before it
 * writes the first. For totals, stored lines become amounts and amounts become sums, in the form
 * the advance proposal takes.
 */
#include "proforma/proformarules.h"

#include <vector>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace proforma {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using delivery::RepricingResult;

namespace {

const Decimal kHundred(100);

// The percent as a message shows it ("12.5").
QString percentText(const Decimal& value)
{
    // Rounding comes first, then normalized() drops the zeros left at the end, so 12.50 is shown
    // as 12.5.
    return QString::fromStdString(value.rounded(2).normalized().toString());
}

// Every line of `id` in line order (the buffer and position of `lines` kept); false when
// the read failed.
// The lines of `id` as read, each with the row it was read from (to be written back
// without a second read).
bool readLineBuffers(FileAccess& lines, const DocumentId& id, std::vector<FileAccess::SavedBuffer>& out)
{
    // Kept before the record is cleared, because the key values and each next() overwrite the
    // buffer the caller is working with.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    // Cleared so that nothing left from another line stays in the record beside the id.
    lines.record().clear();
    id.setInto(lines.record());
    Status s = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
    // NotFound is the normal end of the range; another status that isn't Ok, from setRange or from
    // next, is a read failure. Lines read before a failure stay in `out`, so a caller must look at
    // the result before using them.
    while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
        out.push_back(lines.saveBuffer());
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    return s == Status::NotFound;
}

// The same reading for callers that need only the field values: the records are moved out of the
// buffers and the rows they came from are dropped. On false, `out` can hold part of the lines.
bool readLines(FileAccess& lines, const DocumentId& id, std::vector<Record>& out)
{
    std::vector<FileAccess::SavedBuffer> buffers;
    const bool ok = readLineBuffers(lines, id, buffers);
    for (FileAccess::SavedBuffer& b : buffers)
        out.push_back(std::move(b.record));
    return ok;
}

}  // namespace

bool isCarried(const Record& line)
{
    return line.integer(u"PRENOSNADRUGDOKUMENT") == 1;
}

std::uint16_t advanceKind()
{
    const std::uint16_t kind = shell::globals().VrstaPromeAracunVP;
    return kind != 0 ? kind : kAdvanceKind;
}

QString productName(const Record& product)
{
    // The outer trim removes the joining blank when one of the two parts is empty.
    return (platform::clipped(product.text(u"KRATEKNAZIV")).trimmed() + QLatin1Char(' ') +
            platform::clipped(product.text(u"DRUGIDELNAZIVA")).trimmed())
        .trimmed();
}

invoices::LineFormAmounts linePrices(const Record& line, const Decimal& lastPurchasePrice)
{
    return invoices::lineFormAmounts(invoices::AmountLine::fromRecord(line), lastPurchasePrice);
}

bool discountAllowed(const Decimal& discount)
{
    // Exactly 100 passes and gives a price of 0. There is no lower limit, so a negative discount
    // passes as well.
    return discount <= kHundred;
}

Decimal proposedCost(const std::optional<delivery::StockFigures>& stock)
{
    if (!stock)
        return Decimal();
    // A stock value of 1000 over a quantity of 3 gives 333.333333. A division without a result
    // counts as 0.
    return Decimal::divide(stock->vrednostZaloge, stock->zaloga, 6).value_or(Decimal());
}

Decimal repricedGrossPrice(const Decimal& price, const Decimal& discount, const Decimal& rate)
{
    // The net price is cut to 2 places before VAT is added, and that can change the last digit.
    // Price 2.028, discount 50, rate 22: 2.028 × 50 / 100 = 1.014 is kept as 1.01, and 1.01 × 122
    // / 100 = 1.2322 gives 1.23. Carrying 1.014 on would give 1.23708 instead.
    const Decimal net = Decimal::divide(price * (kHundred - discount), kHundred, 2).value_or(Decimal());
    return Decimal::divide(net * (kHundred + rate), kHundred, 2).value_or(Decimal());
}

bool discountChanged(bool saved, const Decimal& before, const Decimal& now)
{
    return saved && before != now;
}

RepricingResult repriceLines(DataContext& data, const DocumentId& id, const Decimal& total,
                             shell::DiscountCombination how)
{
    namespace r = delivery::repricing;
    RepricingResult result;
    result.title = r::kTitle;
    FileAccess& header = *data.file(u"DOKUMENT");
    FileAccess& lines = *data.file(u"DOKPROME");
    // A header that can't be opened doesn't end the call here; inside the transaction it gets the
    // same refusal as a pro-forma that can't be found.
    const bool headerOpen = header.open(Report::Quiet) == Status::Ok;
    if (lines.open(Report::Quiet) != Status::Ok) {
        result.text = r::kWriteFailed + delivery::fileErrorCodeAndText(lines.lastError()) + r::kUnchanged;
        if (headerOpen)
            (void)header.close(Report::Quiet);
        return result;
    }
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    // An empty result.text means that nothing has gone wrong so far. The write loop and the commit
    // test just that, so a new failure path has to set a text too. The count goes back to 0
    // because lines already written are rolled back.
    const auto fail = [&result](RepricingResult::Outcome outcome, QString text) {
        result.outcome = outcome;
        result.lines = 0;
        result.text = std::move(text);
    };
    const auto failed = [&](const platform::data::FileError& e) {
        fail(RepricingResult::Outcome::Failed, r::kWriteFailed + delivery::fileErrorCodeAndText(e) + r::kUnchanged);
    };
    {
        // This block ends the transaction's life before the buffer and position are restored and
        // the files closed.
        DataContext::Transaction tx(data);
        std::vector<FileAccess::SavedBuffer> all;  // read in this transaction: written back as read
        if (!tx.ok()) {
            failed(tx.error());
        } else if (!headerOpen ||
                   !shell::readAside(header, u"DOK:ENOTASTEVILKAKLJUC", [&id](Record& k) { id.setInto(k); })) {
            fail(RepricingResult::Outcome::Refused, QStringLiteral(" Predračuna ni več !") + r::kUnchanged);
        } else if (!readLineBuffers(lines, id, all)) {
            failed(lines.lastError());
        } else {
            // First pass, without writing: one discount that comes out too high refuses the whole
            // pro-forma, so it has to be found before a line is changed.
            for (const FileAccess::SavedBuffer& readLine : all) {
                const Record& l = readLine.record;
                if (isCarried(l))
                    continue;
                const Decimal discount = delivery::combinedDiscount(l.decimal(u"POPUSTIRABATI"), total, how);
                if (!discountAllowed(discount)) {
                    // Set before fail(), which leaves it alone; the message takes its line number
                    // from here.
                    result.refusedLine = l.integer(u"POSTAVKADOKUMENTA");
                    fail(RepricingResult::Outcome::Refused,
                         QStringLiteral(" Skupni popust %1 % in popust postavke %2 (%3 %) dajo več kot 100 % !")
                                 .arg(percentText(total))
                                 .arg(result.refusedLine)
                                 .arg(percentText(l.decimal(u"POPUSTIRABATI"))) +
                             r::kUnchanged);
                    break;
                }
            }
            // Second pass, skipped when the first one set a text.
            for (std::size_t i = 0; i < all.size() && result.text.isEmpty(); ++i) {
                const Record& l = all[i].record;
                if (isCarried(l))
                    continue;
                // Brings back the record together with the row it was read from, so that update()
                // writes this line although reading went on past it.
                lines.restoreBuffer(all[i]);
                Record& w = lines.record();
                // Combined from the line as read. It must be set before the price, which takes the
                // new discount back out of `w`.
                w.setDecimal(u"POPUSTIRABATI", delivery::combinedDiscount(l.decimal(u"POPUSTIRABATI"), total, how));
                w.setDecimal(u"PRODAJNACENAZDDV",
                             repricedGrossPrice(w.decimal(u"PRODAJNACENABREZDDV"), w.decimal(u"POPUSTIRABATI"),
                                                w.decimal(u"STOPNJADDV")));
                if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                    failed(lines.lastError());
                    break;
                }
                ++result.lines;
            }
        }
        // A commit that fails is reported like a failed write, with the count back at 0.
        if (result.text.isEmpty()) {
            if (tx.commit())
                result.outcome = RepricingResult::Outcome::Repriced;
            else
                failed(tx.error());
        } else if (tx.ok()) {
            tx.rollback();
        }
    }
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    (void)lines.close(Report::Quiet);
    if (headerOpen)
        (void)header.close(Report::Quiet);
    return result;
}

void repriceAfterHeaderForm(platform::ui::WindowContext& context, const DocumentId& id, bool saved,
                            const Decimal& before, std::function<void(bool repriced)> done)
{
    DataContext& data = context.data();
    // Stays empty when the form wasn't saved, DOKUMENT can't be opened or the header isn't found;
    // then nothing is asked and `done` gets false.
    std::optional<Record> header;
    if (saved) {
        FileAccess& dok = *data.file(u"DOKUMENT");
        if (dok.open(Report::Quiet) == Status::Ok) {
            header = shell::readAside(dok, u"DOK:ENOTASTEVILKAKLJUC", [&id](Record& k) { id.setInto(k); });
            (void)dok.close(Report::Quiet);
        }
    }
    bool withLines = false;
    if (header && discountChanged(saved, before, header->decimal(u"POPUSTODSTOTEK"))) {
        FileAccess& lines = *data.file(u"DOKPROME");
        if (lines.open(Report::Quiet) == Status::Ok) {
            std::vector<Record> all;
            // One line that isn't carried is enough to ask. With only carried lines, or none, the
            // answer would change nothing.
            withLines = readLines(lines, id, all) &&
                        std::any_of(all.begin(), all.end(), [](const Record& l) { return !isCarried(l); });
            (void)lines.close(Report::Quiet);
        }
    }
    if (!withLines) {
        if (done)
            done(false);
        return;
    }
    const Decimal total = header->decimal(u"POPUSTODSTOTEK");
    // Runs when the user has chosen, so `id` and `total` are copied, while `context` is held by
    // reference and must still exist then.
    shell::openIzborNacinPopust(context, [&context, id, total, done = std::move(done)](shell::DiscountCombination how) {
        const RepricingResult result = repriceLines(context.data(), id, total, how);
        result.show(context.window);
        if (done)
            done(result.ok());
    });
}

std::optional<shell::LineDateFailure> carryDateToLines(FileAccess& lines, const DocumentId& id,
                                                       platform::DayNumber date)
{
    return shell::carryDateToLines(lines, [&id](Record& r) { id.setInto(r); }, date, {.keepsBuffer = true});
}

invoices::ListRounding listRounding(bool toolbarList)
{
    return toolbarList ? invoices::ListRounding::LinesTo4VatTo2 : invoices::ListRounding::LinesTo2;
}

Totals totalsOf(std::span<const invoices::AmountLine> lines, invoices::ListRounding rounding)
{
    const invoices::ListTotals t = invoices::listTotals(lines, rounding);
    return {t.lines, t.net, t.gross};
}

Totals storedTotals(DataContext& data, const DocumentId& id, invoices::ListRounding rounding)
{
    FileAccess& lines = *data.file(u"DOKPROME");
    if (lines.open(Report::Quiet) != Status::Ok)
        return {};
    std::vector<Record> all;
    const bool read = readLines(lines, id, all);
    (void)lines.close(Report::Quiet);
    // A failed read gives empty totals rather than the sum of the lines that happened to be read.
    // The caller can't tell this from a pro-forma without lines.
    if (!read)
        return {};
    std::vector<invoices::AmountLine> amounts;
    amounts.reserve(all.size());
    for (const Record& l : all)
        amounts.push_back(invoices::AmountLine::fromRecord(l));
    return totalsOf(amounts, rounding);
}

AdvanceProposal advanceProposal(const Record& header, const Totals& totals, const Decimal& higherRate)
{
    AdvanceProposal p;
    p.datum = header.day(u"STEVILKADN");
    p.predplacilo = header.decimal(u"TECAJVALUTE");
    p.znesek = totals.gross.rounded(2);
    p.stopnjaAvansa = QStringLiteral("N");
    // Leaves before the division by the net total, with the rate at its initial value and the
    // class at "N".
    if (totals.net.isZero())
        return p;
    // Net 100 and gross 122 give 122 × 100 / 100 − 100 = 22. Against a higher rate of 22 the
    // difference is 0, so "V". A mixed pro-forma with net 200 and gross 219 gives 9.5, and −12.5
    // doesn't round to 0, so it stays "N".
    p.stopnja = (Decimal::divide(totals.gross * kHundred, totals.net, 6).value_or(Decimal()) - kHundred).rounded(2);
    if ((p.stopnja - higherRate).rounded(0).isZero())
        p.stopnjaAvansa = QStringLiteral("V");
    return p;
}

}  // namespace proforma
