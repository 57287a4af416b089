/*
 * Rewrites the discount of a receipt's lines in one transaction: the lines are first read into
 * memory, then checked against 100 %, and only then changed and posted one by one. A non-empty
 * `result.text` works as the stop flag: it ends the loops and decides between commit and rollback.
 * The line file's buffer and position are saved before the transaction and put back after it.
 */
#include "purchasing/receiptdiscount.h"

#include <vector>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/services/messages.h"

namespace purchasing {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

bool SpreadResult::show(QWidget* parent) const
{
    if (postingMessages.run())
        return true;
    // A spread that was committed leaves `text` empty, so success shows nothing here.
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Warning, {}, 1, parent);
    return false;
}

SpreadResult spreadReceiptDiscount(DataContext& data, const stock::DocumentId& receipt, const Decimal& total,
                                   shell::DiscountCombination how, const stock::PostingContext& context,
                                   stock::PostingVariant variant)
{
    SpreadResult result;
    // Sets the line count back to 0, since a failure undoes the lines already written.
    // `refusedLine` is left alone: callers set it first, as their text may name it.
    const auto fail = [&result](SpreadResult::Outcome outcome, QString text) {
        result.outcome = outcome;
        result.lines = 0;
        result.title = shell::discountspread::kTitle;
        result.text = std::move(text);
    };

    // Everything the transaction uses is opened before it.
    stock::KnjizenjeZaloge posting(data);
    // Held back so that no message waits for the user while the transaction is open; they leave
    // through `result.postingMessages`.
    posting.holdMessages(true);
    FileAccess& lines = *data.file(u"DOKPROME");
    if (!posting.open() || lines.open(Report::Quiet) != Status::Ok) {
        fail(SpreadResult::Outcome::Failed,
             shell::discountspread::kWriteFailed + codeAndText(lines.lastError()) + shell::discountspread::kUnchanged);
        return result;
    }
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    {
        DataContext::Transaction tx(data);
        if (!tx.ok()) {
            fail(SpreadResult::Outcome::Failed,
                 shell::discountspread::kWriteFailed + codeAndText(tx.error()) + shell::discountspread::kUnchanged);
        } else {
            // The lines as they stand inside the transaction, by line number.
            std::vector<Record> all;
            // The range takes its values from the buffer, so the buffer is cleared and given the
            // receipt's identity before setRange.
            lines.record().clear();
            receipt.setInto(lines.record());
            Status s = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
            while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok)
                all.push_back(lines.record());
            // NotFound is the normal end of the lines. A receipt without lines ends here at once,
            // skips both loops and commits as Spread with 0 lines.
            if (s != Status::NotFound)
                fail(SpreadResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                        codeAndText(lines.lastError()) +
                                                        shell::discountspread::kUnchanged);

            // No line may come to more than 100 %: its net price would turn negative.
            const Decimal hundred(100);
            // A separate pass over the whole receipt, so that a bad last line stops the spread
            // before the first is written. Exactly 100 passes, 100.01 is refused.
            for (std::size_t i = 0; i < all.size() && result.text.isEmpty(); ++i) {
                const Decimal own = all[i].decimal(u"POPUSTIRABATI");
                if (shell::combinedDiscount(own, total, how) > hundred) {
                    result.refusedLine = all[i].integer(u"POSTAVKADOKUMENTA");
                    fail(SpreadResult::Outcome::Refused,
                         shell::discountspread::overHundred(total, result.refusedLine, own));
                }
            }

            for (std::size_t i = 0; i < all.size() && result.text.isEmpty() && !result.postingMessages; ++i) {
                const Record& l = all[i];
                // The copy supplies the key and fetch reads the stored line again, because posting
                // takes the line from this buffer and the previous round has used it.
                lines.record() = l;
                if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
                    result.refusedLine = l.integer(u"POSTAVKADOKUMENTA");
                    fail(SpreadResult::Outcome::Failed, shell::discountspread::kWriteFailed +
                                                            codeAndText(lines.lastError()) +
                                                            shell::discountspread::kUnchanged);
                    break;
                }
                lines.record().setDecimal(u"POPUSTIRABATI",
                                          shell::combinedDiscount(l.decimal(u"POPUSTIRABATI"), total, how));
                // The quantity moves nothing: the line posts with the sign it was posted with.
                stock::PostingContext own = context;
                own.prometNaZalogo = l.text(u"PROMETNAZALOGO");
                const stock::PostingResult posted = posting.post(stock::PostingRequest::Change, variant, own);
                if (!posted.ok()) {
                    result.refusedLine = l.integer(u"POSTAVKADOKUMENTA");
                    fail(posted.outcome == stock::PostingOutcome::Refused ? SpreadResult::Outcome::Refused
                                                                          : SpreadResult::Outcome::Failed,
                         shell::discountspread::kWriteFailed + QStringLiteral("Postavka %1").arg(result.refusedLine) +
                             shell::discountspread::kUnchanged);
                    // Set after `fail`, which does not touch the messages; a non-empty set also
                    // ends the loop.
                    result.postingMessages = posted.messages;
                    break;
                }
                ++result.lines;
            }
        }
        // Three ways out: no text commits, a text with an open transaction rolls back, and a
        // transaction that never started needs neither. A failed commit still turns the result
        // into Failed.
        if (result.text.isEmpty()) {
            if (tx.commit())
                result.outcome = SpreadResult::Outcome::Spread;
            else
                fail(SpreadResult::Outcome::Failed,
                     shell::discountspread::kWriteFailed + codeAndText(tx.error()) + shell::discountspread::kUnchanged);
        } else if (tx.ok()) {
            tx.rollback();
        }
    }
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    (void)lines.close(Report::Quiet);
    return result;
}

}  // namespace purchasing
