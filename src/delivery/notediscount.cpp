/*
 * Recalculates the discount, price with VAT and reverse-charge VAT of a delivery note's lines when
 * the note's total discount has changed. repriceAfterHeaderForm compares the stored total with the
 * earlier one and, if they differ, asks how the new total applies; the answer calls
 * repriceNoteLines. That reads all lines, checks every new discount, and only then writes, in one
 * transaction. An empty result text means success throughout: the write loop, the commit and show
 * all go by it, so each failure has to set a text.
 */
#include "delivery/notediscount.h"

#include <vector>

#include "invoices/amounts.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// The price with VAT of a re-priced line: the price after discount to the cent, plus
// its VAT, to the cent.
Decimal repricedGross(const Record& line)
{
    const Decimal hundred(100);
    // Rounding the net price before adding VAT changes the outcome. Price 10.03 with 20 % discount
    // is 8.024, rounded to 8.02; with 22 % VAT that makes 9.7844, so 9.78. Left unrounded, 8.024
    // would lead to 9.79.
    const Decimal net =
        (line.decimal(u"PRODAJNACENABREZDDV") * (hundred - line.decimal(u"POPUSTIRABATI")) * Decimal::fromScaled(1, 2))
            .rounded(2);
    return (net * line.decimal(u"STOPNJADDV") * Decimal::fromScaled(1, 2) + net).rounded(2);
}

}  // namespace

void RepricingResult::show(QWidget* parent) const
{
    // The title is set at the start of each re-pricing, so the text is what tells whether there is
    // something to say.
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Warning, {}, 1, parent);
}

RepricingResult repriceNoteLines(DataContext& data, const NoteId& note, const Decimal& total,
                                 shell::DiscountCombination how, bool shrinkage)
{
    RepricingResult result;
    result.title = shell::discountspread::kTitle;
    FileAccess& lines = *data.file(u"DOKPROME");
    // The files the transaction reads are opened before it.
    FileAccess* const read[] = {data.file(u"DOKUMENT"), data.file(u"SFENOTE")};
    // Remembers which of the two opened, so closeRead closes just those and leaves alone a file
    // this function did not open.
    bool opened[] = {false, false};
    for (int i = 0; i < 2; ++i)
        opened[i] = read[i]->open(Report::Quiet) == Status::Ok;  // one that cannot be opened fails the read below
    const auto closeRead = [&read, &opened] {
        for (int i = 0; i < 2; ++i)
            if (opened[i])
                (void)read[i]->close(Report::Quiet);
    };
    if (lines.open(Report::Quiet) != Status::Ok) {
        // The outcome needs no setting here, as it starts as Failed.
        result.text = shell::discountspread::kWriteFailed + fileErrorCodeAndText(lines.lastError()) +
                      shell::discountspread::kUnchanged;
        closeRead();
        return result;
    }
    // The loops below overwrite the buffer and move the position of a file the caller may be
    // using; both are put back at the end.
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    // Sets the line count back to 0 as well, because lines written before the failure are rolled
    // back. The text must not be empty, or the code below would go on to commit.
    const auto fail = [&](RepricingResult::Outcome outcome, QString text) {
        result.outcome = outcome;
        result.lines = 0;
        result.text = std::move(text);
    };
    {
        // Closed by its block before the buffer and position are restored.
        DataContext::Transaction tx(data);
        if (!tx.ok()) {
            fail(RepricingResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                       fileErrorCodeAndText(tx.error()) +
                                                       shell::discountspread::kUnchanged);
        } else if (const NoteLock lock = storedNoteLock(data, note); !lock.isEditable()) {
            // A note deleted in the meantime also ends here, with its own text; otherwise the lock
            // says why the lines may not change.
            fail(RepricingResult::Outcome::Refused,
                 (lock.missing ? QStringLiteral(" Dobavnice ni več !") : lock.lineRefusalText()) +
                     shell::discountspread::kUnchanged);
        } else {
            // The lines first, then each written by its key.
            std::vector<Record> all;
            // Cleared first so that no value of the caller's record stays in the buffer next to
            // the note's key.
            lines.record().clear();
            note.setInto(lines.record());
            Status s = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
            while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
                all.push_back(lines.record());
            // NotFound is the normal end of the range. Any other status means that the list of
            // lines may be incomplete, and then nothing is written. A note without lines also
            // passes: both loops do nothing, and the result is Repriced with 0 lines.
            if (s != Status::NotFound) {
                fail(RepricingResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                           fileErrorCodeAndText(lines.lastError()) +
                                                           shell::discountspread::kUnchanged);
            } else {
                const Decimal hundred(100);
                for (const Record& l : all) {
                    // A separate pass, so that a refusal comes before the first write. Where the
                    // total is added, 30 on a line with 80 gives 110 and is refused; where it
                    // replaces the line's discount, the same line gets 30. Exactly 100 is still
                    // allowed.
                    const Decimal discount = shell::combinedDiscount(l.decimal(u"POPUSTIRABATI"), total, how);
                    if (discount > hundred) {
                        result.refusedLine = l.integer(u"POSTAVKADOKUMENTA");
                        fail(
                            RepricingResult::Outcome::Refused,
                            shell::discountspread::overHundred(total, result.refusedLine, l.decimal(u"POPUSTIRABATI")));
                        break;
                    }
                }
                // The condition on the text skips the whole loop after a refused line.
                for (std::size_t i = 0; i < all.size() && result.text.isEmpty(); ++i) {
                    const Record& l = all[i];
                    // The record read earlier supplies the key; the fetch then makes that stored
                    // line the current one for the update.
                    lines.record() = l;
                    if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
                        fail(RepricingResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                                   fileErrorCodeAndText(lines.lastError()) +
                                                                   shell::discountspread::kUnchanged);
                        break;
                    }
                    Record& r = lines.record();
                    // Must come before the amounts: both lineFormAmounts and repricedGross read
                    // the discount from r. It is worked out from l, the discount as read, so the
                    // total is applied once.
                    r.setDecimal(u"POPUSTIRABATI", shell::combinedDiscount(l.decimal(u"POPUSTIRABATI"), total, how));
                    const invoices::LineFormAmounts a = invoices::lineFormAmounts(
                        invoices::AmountLine::fromRecord(r), Decimal(),
                        shrinkage ? invoices::PriceBasis::Shrinkage : invoices::PriceBasis::Sale);
                    // Only the shrinkage kind takes the unit price from the line form's
                    // calculation; other notes use the two-step rounding of repricedGross.
                    r.setDecimal(u"PRODAJNACENAZDDV", shrinkage ? a.grossUnitPrice : repricedGross(r));
                    r.setDecimal(u"ZNESEKDDVOBR", a.reverseVat);
                    if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                        fail(RepricingResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                                   fileErrorCodeAndText(lines.lastError()) +
                                                                   shell::discountspread::kUnchanged);
                        break;
                    }
                    // Counts only after the update succeeded.
                    ++result.lines;
                }
            }
        }
        // Also true when there was no line to write; a failed commit goes through fail and so
        // reports 0 lines.
        if (result.text.isEmpty()) {
            if (tx.commit()) {
                result.outcome = RepricingResult::Outcome::Repriced;
            } else {
                fail(RepricingResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                           fileErrorCodeAndText(tx.error()) +
                                                           shell::discountspread::kUnchanged);
            }
        } else if (tx.ok()) {
            // Skipped when the transaction could not start.
            tx.rollback();
        }
    }
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    (void)lines.close(Report::Quiet);
    // The two files read inside the transaction stay open until it has ended.
    closeRead();
    return result;
}

// Works from the header as stored, not from the form's values. With 10 before and 10 stored it
// calls done(false) without asking; with 15 or 0 stored it asks. done may be empty, so each call
// tests it first.
void repriceAfterHeaderForm(platform::ui::WindowContext& context, const NoteId& note, const Decimal& before,
                            bool shrinkage, std::function<void(bool repriced)> done)
{
    DataContext& data = context.data();
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&note](Record& r) { note.setInto(r); });
    // Asked also for a note without lines yet: the answer then re-prices nothing.
    if (!header || header->integer(u"PRENOSNARACUN") != 0 || header->decimal(u"POPUSTODSTOTEK") == before) {
        if (done)
            done(false);
        return;
    }
    const Decimal total = header->decimal(u"POPUSTODSTOTEK");
    // The answer may come after this function has returned, so note, total and done are captured
    // by value. context is captured by reference and has to outlive the question.
    shell::openIzborNacinPopust(context, [&context, note, total, shrinkage, done = std::move(done)](
                                             shell::DiscountCombination how) {
        const RepricingResult result = repriceNoteLines(context.data(), note, total, how, shrinkage);
        // The transaction has ended by now, so the message box holds no lock while it waits. done
        // follows the message and gets false after a refusal or failure.
        result.show(context.window);
        if (done)
            done(result.ok());
    });
}

}  // namespace delivery
