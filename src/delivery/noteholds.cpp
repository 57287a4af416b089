/*
 * Toggles the hold mark of a delivery note and takes back a note's transfer to an invoice whose
 * record is gone. Both actions run in two halves: the public function checks the note and talks to
 * the user, then hands a one-note pass a rewrite function that works on the data context given to
 * it and shows nothing. The rewrite reports through a result struct, and the continuation turns
 * that into a message before it calls the caller's callback. DOKUMENT and RACDOB buffers are
 * shared with the caller, so the code that moves them first saves them in a KeptFile.
 */
#include "delivery/noteholds.h"

#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "invoices/invoicepassword.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Names the pass's "Process:View" as the file instead of DOKUMENT; the code and text of the error
// still come from the table that failed.
void passFailed(const FileError& error)
{
    platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                    {.file = holds::kPassFile, .errorText = fileErrorCodeAndText(error)});
}

// Keeps a file's buffer and position, and its opening, for the length of a step.
class KeptFile {
public:
    // Members are initialised in the order they are declared below, so the file is opened before
    // its buffer and position are saved. Moving opened_ behind them would change that order.
    explicit KeptFile(FileAccess& file)
        : file_(file), opened_(file.open(Report::Quiet) == Status::Ok), buffer_(file.saveBuffer()),
          position_(file.savePosition())
    {
    }
    ~KeptFile()
    {
        // The buffer and position go back while the file is still open; the close comes last and
        // only undoes an open that succeeded here.
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        if (opened_)
            (void)file_.close(Report::Quiet);
    }
    // A copy would restore and close the same file a second time, so copying is ruled out.
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    bool opened() const { return opened_; }

private:
    FileAccess& file_;
    bool opened_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
};

// Fills the five fields that identify the note and leaves the invoice fields cleared. Links of one
// note to two invoices differ only in those invoice fields, so both fall in the same range.
void setLinkRange(Record& r, const NoteId& id)
{
    // Without the clear, values of the record read before would remain in the fields not set here.
    r.clear();
    r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    r.setInteger(u"ENOTA", id.enota);
    r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", id.stevilkaDokumenta);
}

// The pass over the one note of a button, with the progress window "Processing Records"
// of `procedure` (platform::report::runOneStepPass).
template <class Result>
void runOneNotePass(platform::ui::WindowContext& context, const QString& procedure,
                    std::function<Result(DataContext&)> work, std::function<void(std::optional<Result>)> ended)
{
    platform::report::runOneStepPass<Result>(
        context, {.procedure = procedure, .texts = platform::report::ProgressTexts::process(QString())},
        std::move(work), std::move(ended));
}

// What the hold toggle's pass did.
struct HoldPassResult {
    // Starts as Failed, so an early return needs to fill in only the error.
    HoldOutcome outcome = HoldOutcome::Failed;
    FileError error;  // when failed
};

// The hold mark of note `id` toggled on the note as stored, in one transaction; nothing
// shown.
HoldPassResult rewriteHold(DataContext& data, const NoteId& id)
{
    HoldPassResult out;
    FileAccess& dok = *data.file(u"DOKUMENT");
    // Declared before the transaction and therefore destroyed after it: the caller's buffer
    // returns once the transaction object is gone.
    KeptFile kept(dok);
    if (!kept.opened()) {
        out.error = dok.lastError();
        return out;
    }
    DataContext::Transaction tx(data);
    if (!tx.ok()) {
        out.error = tx.error();
        return out;
    }
    // The note is fetched again inside the transaction, because its state may have changed since
    // toggleHold looked at it. The refusal test below repeats the one made there for the same
    // reason.
    dok.record().clear();
    id.setInto(dok.record());
    if (dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
        // The error is copied at once, ahead of the rollback and of KeptFile's own calls on the
        // same file; the outcome stays Failed.
        out.error = dok.lastError();
    } else if (dok.record().text(u"STATUS").trimmed() == u"Z" || dok.record().integer(u"PRENOSNARACUN") == 1) {
        out.outcome = HoldOutcome::Refused;
    } else {
        const QString was = dok.record().text(u"STATUS").trimmed();
        // "P" becomes empty and empty becomes "P"; another mark is written back unchanged, so the
        // toggle cannot overwrite a state it does not know.
        const QString now = was == u"P" ? QString() : was.isEmpty() ? QStringLiteral("P") : was;
        dok.record().setText(u"STATUS", now);
        if (dok.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
            out.error = dok.lastError();
        } else if (tx.commit()) {
            // Set only after the commit succeeded, so Toggled means that the change is stored.
            out.outcome = HoldOutcome::Toggled;
        } else {
            out.error = tx.error();
        }
    }
    // Covers a refusal as well as each failure after the transaction began, including a failed
    // commit.
    if (out.outcome != HoldOutcome::Toggled)
        tx.rollback();
    return out;
}

void showOnInvoice(QWidget* window)
{
    platform::showMessage(holds::kOnInvoiceTitle, holds::kOnInvoice, platform::MessageIcon::Warning,
                          {QStringLiteral("ZAPRI")}, 1, window);
}

// The hold toggle's message: the refusal or the failed rewrite.
void tellHold(const HoldPassResult& result, QWidget* window)
{
    // A successful toggle shows no message; the caller learns of it through its callback.
    if (result.outcome == HoldOutcome::Refused)
        showOnInvoice(window);
    else if (result.outcome == HoldOutcome::Failed)
        passFailed(result.error);
}

// What the unlock's pass did: when not done, the warning to show.
struct UnlockPassResult {
    // Turned on once the note is rewritten and turned off again if the commit fails, so it is
    // final only when rewriteUnlocked returns.
    bool done = false;
    QString title;
    QString text;
};

// Every link of `id` deleted and its transfer mark cleared, in one transaction; nothing
// shown.
UnlockPassResult rewriteUnlocked(DataContext& data, const NoteId& id)
{
    UnlockPassResult out;
    FileAccess& dok = *data.file(u"DOKUMENT");
    FileAccess& links = *data.file(u"RACDOB");
    KeptFile keptNote(dok);
    KeptFile keptLinks(links);
    DataContext::Transaction tx(data);
    if (!tx.ok()) {
        out.title = QStringLiteral(" OPOZORILO - BRISANJE RACDOB");
        out.text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(tx.error());
        return out;
    }
    // Every link of the note, each deleted as read.
    setLinkRange(links.record(), id);
    // The 5 matches the five fields set by setLinkRange, which keeps the deletion to this note's
    // links.
    Status s = links.setRange(u"RACDOB:ENOTASTEVILKAIZDAJAKLJUC", 5);
    // NotFound is the good end: no link was there or the last one is deleted. With two links the
    // calls run next, remove, next, remove, next, and the fifth gives NotFound. Another status
    // ending the loop counts as a failure.
    while (s == Status::Ok && (s = links.next(Report::Quiet)) == Status::Ok) {
        if (links.remove(Report::Quiet) != Status::Ok) {
            // Marks a failed delete with a status other than NotFound, so the test below takes the
            // warning branch and the links already deleted come back with the rollback.
            s = Status::Refused;
            break;
        }
    }
    if (s != Status::NotFound) {
        out.title = QStringLiteral(" OPOZORILO - BRISANJE RACDOB");
        out.text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(links.lastError());
    } else {
        // Reached only when no link is left, so the mark is not cleared while a link remains.
        dok.record().clear();
        id.setInto(dok.record());
        if (dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) == Status::Ok) {
            dok.record().setInteger(u"PRENOSNARACUN", 0);
            if (dok.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) == Status::Ok)
                out.done = true;
        }
        // One test serves both a note that could not be fetched and one that could not be updated;
        // lastError tells which.
        if (!out.done) {
            out.title = QStringLiteral(" OPOZORILO");
            out.text = platform::data::fileMessageText(
                platform::data::FileMessage::UpdateError,
                {.file = holds::kPassFile, .errorText = fileErrorCodeAndText(dok.lastError())});
        }
    }
    // The commit is tried only when links and note were both rewritten. A failed commit takes done
    // back and supplies its own warning text.
    if (out.done && !tx.commit()) {
        out.done = false;
        out.title = QStringLiteral(" OPOZORILO");
        out.text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(tx.error());
    } else if (!out.done) {
        tx.rollback();
    }
    return out;
}

// Adds to the pass's own warning that the note stays marked as transferred, which holds because a
// failed pass changes nothing.
void tellUnlockFailed(const UnlockPassResult& result, QWidget* window)
{
    platform::showMessage(result.title, result.text + QStringLiteral("|| Dobavnica ostaja označena kot prenesena."),
                          platform::MessageIcon::Warning, {}, 1, window);
}

}  // namespace

// --- the hold mark ------------------------------------------------------------------------

void toggleHold(platform::ui::WindowContext& context, const NoteId& id, std::function<void(HoldOutcome)> done)
{
    // A note transferred or closed is refused before any pass.
    const auto header = shell::readAside(*context.data().file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&id](Record& r) { id.setInto(r); });
    // A header that could not be read is not refused here: the pass goes ahead, and its own fetch
    // reports the error.
    if (header && (header->text(u"STATUS").trimmed() == u"Z" || header->integer(u"PRENOSNARACUN") == 1)) {
        showOnInvoice(context.window);
        if (done)
            done(HoldOutcome::Refused);
        return;
    }
    // The window may be closed while the pass runs; the QPointer then turns null instead of
    // dangling.
    QPointer<QWidget> window = context.window;
    // The id is captured by value, since the caller's reference need not last until the pass runs.
    runOneNotePass<HoldPassResult>(
        context, holds::kHoldProcedure, [id](DataContext& data) { return rewriteHold(data, id); },
        [window, done = std::move(done)](std::optional<HoldPassResult> result) {
            if (result)
                tellHold(*result, window);
            // An empty result means the pass did not run, which is reported as Cancelled without a
            // message.
            if (done)
                done(result ? result->outcome : HoldOutcome::Cancelled);
        });
}

// --- the unlock ---------------------------------------------------------------------------

std::vector<NoteLink> linksOf(DataContext& data, const NoteId& id)
{
    std::vector<NoteLink> out;
    FileAccess& links = *data.file(u"RACDOB");
    KeptFile kept(links);
    if (!kept.opened())
        return out;
    setLinkRange(links.record(), id);
    if (links.setRange(u"RACDOB:ENOTASTEVILKAIZDAJAKLJUC", 5) != Status::Ok)
        return out;
    // Each record is copied out of the buffer, because the next read replaces it and KeptFile
    // restores the caller's record at the end.
    while (links.next(Report::Quiet) == Status::Ok) {
        const Record& r = links.record();
        out.push_back({r.text(u"VRSTAPRODAJE"), r.text(u"RACOZNAKADOKUMENTA"),
                       static_cast<std::uint16_t>(r.integer(u"RACVRSTAPROMETA")),
                       static_cast<std::int32_t>(r.integer(u"RACSTEVILKADOKUMENTA"))});
    }
    return out;
}

std::int32_t existingLinkedInvoice(DataContext& data, const std::vector<NoteLink>& links)
{
    for (const NoteLink& l : links) {
        // Number 0 stands for a link without an invoice, and 0 is also this function's answer for
        // "none found". For links numbered 0, 41 and 57 where only 57 is still in RACUNI, the
        // result is 57.
        if (l.racStevilkaDokumenta == 0)
            continue;
        if (shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&l](Record& r) {
                r.setText(u"VRSTAPRODAJE", l.vrstaProdaje);
                r.setText(u"OZNAKADOKUMENTA", l.racOznakaDokumenta);
                r.setInteger(u"VRSTAPROMETA", l.racVrstaPrometa);
                r.setInteger(u"STEVILKADOKUMENTA", l.racStevilkaDokumenta);
            }))
            return l.racStevilkaDokumenta;
    }
    return 0;
}

void unlockTransferredNote(platform::ui::WindowContext& context, const NoteId& id, std::function<void(bool)> done)
{
    DataContext& data = context.data();
    const std::vector<NoteLink> links = linksOf(data, id);
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&id](Record& r) { id.setInto(r); });
    std::int32_t linkedNumber = 0;
    for (const NoteLink& l : links)
        if (l.racStevilkaDokumenta != 0 && linkedNumber == 0)
            linkedNumber = l.racStevilkaDokumenta;
    // Either sign is enough to go on: a link with an invoice number, or the transfer mark alone. A
    // note that cannot be read gets the same notice as one not yet transferred.
    if (!header || (linkedNumber == 0 && header->integer(u"PRENOSNARACUN") == 0)) {
        platform::showMessage(holds::kNoticeTitle, holds::kNeverTransferred, platform::MessageIcon::Information, {},
                              1, context.window);
        if (done)
            done(false);
        return;
    }
    // The answer arrives through a callback, so id is copied into it; context is held by reference
    // and must still exist by then.
    invoices::openDocumentPassword(
        context, invoices::DocumentPassword::noteUnlock(), id.stevilkaDokumenta,
        [&context, id, done = std::move(done)](bool right) {
            if (!right) {
                if (done)
                    done(false);
                return;
            }
            DataContext& data = context.data();
            // Read again: the links may have changed while the password was asked.
            const std::vector<NoteLink> links = linksOf(data, id);
            // Serves only the wording of the notice below: the first linked number is named, and 0
            // selects the text without a number.
            std::int32_t number = 0;
            for (const NoteLink& l : links)
                if (l.racStevilkaDokumenta != 0 && number == 0)
                    number = l.racStevilkaDokumenta;
            // One existing invoice among the links is enough to stop, even if the others are gone.
            if (const std::int32_t invoice = existingLinkedInvoice(data, links)) {
                platform::showMessage(holds::kNoticeTitle,
                                      QStringLiteral(" Račun št. ") + QString::number(invoice) +
                                          QStringLiteral(" ali njegove postavke pobrišite na pregledu računov.") +
                                          QStringLiteral("|| Na ta način bo dobavnica avtomatično označena kot "
                                                         "neprenesena!"),
                                      platform::MessageIcon::Information, {}, 1, context.window);
                if (done)
                    done(false);
                return;
            }
            platform::showMessage(holds::kNoticeTitle,
                                  number != 0 ? QStringLiteral(" Račun št. ") + QString::number(number) +
                                                    QStringLiteral(", na katerega je bila prenesena ta dobavnica, "
                                                                   "ne obstaja.") +
                                                    QStringLiteral("| Dobavnica bo označena kot NEPRENESENA.")
                                              : holds::kNoInvoice,
                                  platform::MessageIcon::Information, {}, 1, context.window);
            QPointer<QWidget> window = context.window;
            runOneNotePass<UnlockPassResult>(
                context, holds::kUnlockProcedure, [id](DataContext& data) { return rewriteUnlocked(data, id); },
                [window, done](std::optional<UnlockPassResult> result) {
                    // False both for a failed pass and for one that gave no result; only the
                    // failed one shows a warning, but the callback runs in either case.
                    const bool unlocked = result && result->done;
                    if (unlocked)
                        platform::showMessage(holds::kNoticeTitle, holds::kUnlocked,
                                              platform::MessageIcon::Information, {}, 1, window);
                    else if (result)
                        tellUnlockFailed(*result, window);
                    if (done)
                        done(unlocked);
                });
        });
}

}  // namespace delivery
