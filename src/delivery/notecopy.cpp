/*
 * Copies a stored delivery note into a new one and then opens the new note's header for editing.
 * copyHighlightedNote asks the user, gathers the order from the list and the settings, and passes
 * it to copyNote. That inserts the header first, because the lines are posted under the number the
 * insert gives, and commits only when both have succeeded. A failure travels back as title and
 * text in NoteCopyResult, so a message box opens only once the transaction has ended. The files'
 * buffers and positions are shared with other code and are put back after the attempt.
 */
#include "delivery/notecopy.h"

#include "delivery/noteheaderform.h"
#include "delivery/notelist.h"
#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"
#include "stock/stockposting.h"

namespace delivery {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

QString numberText(std::int64_t number) { return platform::Picture::parse(QStringLiteral("@N_10")).format(number); }

// Code 5 with text "X" gives " Oznaka napake: 5| Opis napake: X"; callers append their own text
// after it.
QString errorLines(const platform::data::FileError& error)
{
    return QStringLiteral(" Oznaka napake: ") + QString::number(error.code) + QStringLiteral("| Opis napake: ") +
           error.text;
}

}  // namespace

QString notecopy::question(std::int32_t number)
{
    return QStringLiteral(" Podatki dobavnice št. ") + QString::number(number) +
           QStringLiteral(" bodo v CELOTI preneseni| na nov dokument, zaloga pa bo zmanjšana !") +
           QStringLiteral("||                 Želite nadaljevati ?");
}

void NoteCopyResult::show(QWidget* parent) const
{
    (void)postingMessages.run();
    // A successful copy leaves the text empty, so no warning appears; after a failed line the
    // posting's own messages come before this one.
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Warning, {QStringLiteral("Zapri")}, 1, parent);
}

NoteCopyResult copyNote(DataContext& data, const NoteCopyOrder& order)
{
    NoteCopyResult result;
    FileAccess& dok = *data.file(u"DOKUMENT");
    FileAccess& lines = *data.file(u"DOKPROME");
    stock::KnjizenjeZaloge posting(data);
    // Held messages come back in the posting result instead of stopping an open transaction with a
    // box; show runs them later.
    posting.holdMessages(true);
    // Quiet here and below, since the error goes into the result for the caller to show.
    if (dok.open(Report::Quiet) != Status::Ok) {
        result.title = notecopy::kHeaderTitle;
        result.text = errorLines(dok.lastError());
        return result;
    }
    // DOKUMENT is already open at this point, so this early return has to close it itself.
    if (!posting.open()) {
        result.title = notecopy::kHeaderTitle;
        result.text = errorLines(lines.lastError());
        (void)dok.close(Report::Quiet);
        return result;
    }
    // Reading the source, priming and inserting all change these buffers and positions. Each path
    // from here on runs through the restore at the end, so add no early return in between.
    const FileAccess::SavedBuffer headerBuffer = dok.saveBuffer();
    const FileAccess::SavedPosition headerPosition = dok.savePosition();
    const FileAccess::SavedBuffer lineBuffer = lines.saveBuffer();
    const FileAccess::SavedPosition linePosition = lines.savePosition();
    const auto headerFailed = [&](const platform::data::FileError& error, std::int64_t newNumber) {
        result.title = notecopy::kHeaderTitle;
        result.text = errorLines(error) + QStringLiteral("|| KOPIRANJE dobavnice ") +
                      numberText(order.source.stevilkaDokumenta) + QStringLiteral(" v novo s številko ") +
                      numberText(newNumber);
    };
    {
        // The block ends the transaction's life before the buffers are restored and the file is
        // closed.
        DataContext::Transaction tx(data);
        // Becomes true only after the last line is posted; it alone decides between commit and
        // rollback below.
        bool done = false;
        if (!tx.ok()) {
            // No number has been taken yet, so the message gets 0 for the new note.
            headerFailed(tx.error(), 0);
        } else if (const auto source = shell::readAside(dok, u"DOK:ENOTASTEVILKAKLJUC",
                                                        [&order](Record& r) { order.source.setInto(r); });
                   !source) {
            result.title = notecopy::kHeaderTitle;
            result.text = QStringLiteral(" Dobavnice št. %1 ni več !").arg(order.source.stevilkaDokumenta);
        } else {
            // The list's context is only the base: the four values that identify the source's
            // series replace the list's own, so the copy stays in that series.
            NoteContext context = order.context;
            context.vrstaProdaje = order.source.vrstaProdaje;
            context.enota = order.source.enota;
            context.oznakaDokumenta = order.source.oznakaDokumenta;
            context.vrstaPrometa = order.source.vrstaPrometa;
            // Priming comes before the fields are set, so the order's date and the source's
            // customer land on top of the primed values. From here the buffer is the new header,
            // which is why the customer is read from source and not from dok.record().
            Status s = primeNoteHeader(dok, context, order.marks, order.now);
            if (s == Status::Ok) {
                Record& h = dok.record();
                h.setInteger(u"DATUMDOKUMENTA", order.date);
                h.set(u"PARTNER", source->value(u"PARTNER"));
                // A note stored without a status keeps the primed "D".
                if (const QString status = source->text(u"STATUSPARTNERJA").trimmed(); !status.isEmpty())
                    h.setText(u"STATUSPARTNERJA", status);
                s = dok.insert(Report::Quiet);
            }
            if (s != Status::Ok) {
                headerFailed(dok.lastError(), dok.record().integer(u"STEVILKADOKUMENTA"));
            } else {
                // Taken after the insert, when the record holds the number the note was stored
                // under; the lines are posted to this id.
                result.note = NoteId::of(dok.record());
                const stock::CopyResult copied =
                    posting.copyLines(stockDocument(order.source), stockDocument(result.note), stock::PostingVariant::Copy,
                                      context.posting(order.window), order.date);
                if (!copied.last.ok()) {
                    result.postingMessages = copied.last.messages;
                    result.title = QStringLiteral(" DODAJANJE POSTAVKE ") + QString::number(copied.failedLine);
                    result.text = QStringLiteral(" Postavke ") + QString::number(copied.failedLine) +
                                  QStringLiteral(" ni bilo mogoče dodati.|| Kopija dobavnice ") +
                                  QString::number(order.source.stevilkaDokumenta) +
                                  QStringLiteral(" ni narejena; nič ni zapisano.");
                } else {
                    result.lines = copied.posted;
                    done = true;
                }
            }
        }
        if (done) {
            if (tx.commit()) {
                result.ok = true;
            } else {
                headerFailed(tx.error(), result.note.stevilkaDokumenta);
                // The lines were counted before the commit failed, and none of them was kept.
                result.lines = 0;
            }
        } else if (tx.ok()) {
            // Reached only for a transaction that began; one that failed to start has nothing to
            // roll back.
            tx.rollback();
        }
    }
    dok.restoreBuffer(headerBuffer);
    dok.restorePosition(headerPosition);
    lines.restoreBuffer(lineBuffer);
    lines.restorePosition(linePosition);
    (void)dok.close(Report::Quiet);
    return result;
}

void copyHighlightedNote(NoteList& list)
{
    platform::ui::ListController& notes = list.notes();
    if (notes.highlighted() < 0)
        return;
    platform::ui::WindowContext& context = notes.context();
    // The id is taken before the question opens, so the note copied is the one named in the
    // question.
    const NoteId source = NoteId::of(notes.rowRecord(notes.highlighted()));
    // The result is the number of the button, 1 for "Da"; any other answer leaves without copying.
    if (platform::showMessage(notecopy::kQuestionTitle, notecopy::question(source.stevilkaDokumenta),
                              platform::MessageIcon::Question, {QStringLiteral("Da"), QStringLiteral("Ne")}, 1,
                              context.window) != 1)
        return;
    NoteCopyOrder order;
    order.source = source;
    order.context = list.context();
    order.marks = FiscalMarks::of(shell::globals());
    // Date and time are read after the answer, so the time the question stood open does not count.
    order.date = platform::today();
    order.now = platform::clockNow();
    order.window = context.window;
    const NoteCopyResult result = copyNote(context.data(), order);
    result.show(context.window);
    if (!result.ok)
        return;
    // With the setting off, the list keeps its old rows and the new note may not be among them.
    if (shell::globals().OSVEZITEVDOK != 0) {
        notes.refresh();
        notes.end();
    }
    platform::showMessage(notecopy::kEditTitle, notecopy::kEdit, platform::MessageIcon::Information,
                          {QStringLiteral("V redu")}, 1, context.window);
    // The new note by its number, whatever the list shows.
    list.callHeaderFormOn(result.note, platform::ui::Request::Change, {{headerkey::CHECKBOX1, 1}});
}

}  // namespace delivery
