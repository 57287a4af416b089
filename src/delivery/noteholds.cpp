#include "delivery/noteholds.h"

#include "invoices/invoicepassword.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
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

void passFailed(const FileError& error)
{
    platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                    {.file = holds::kPassFile, .errorText = fileErrorCodeAndText(error)});
}

// Keeps a file's buffer and position, and its opening, for the length of a step.
class KeptFile {
public:
    explicit KeptFile(FileAccess& file)
        : file_(file), opened_(file.open(Report::Quiet) == Status::Ok), buffer_(file.saveBuffer()),
          position_(file.savePosition())
    {
    }
    ~KeptFile()
    {
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        if (opened_)
            (void)file_.close(Report::Quiet);
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;
    bool opened() const { return opened_; }

private:
    FileAccess& file_;
    bool opened_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
};

void setLinkRange(Record& r, const NoteId& id)
{
    r.clear();
    r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
    r.setInteger(u"ENOTA", id.enota);
    r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", id.stevilkaDokumenta);
}

}  // namespace

// --- the hold mark ------------------------------------------------------------------------

HoldOutcome toggleHold(DataContext& data, const NoteId& id, QWidget* window, QString* status)
{
    FileAccess& dok = *data.file(u"DOKUMENT");
    KeptFile kept(dok);
    if (!kept.opened()) {
        passFailed(dok.lastError());
        return HoldOutcome::Failed;
    }
    HoldOutcome outcome = HoldOutcome::Failed;
    FileError error;
    {
        DataContext::Transaction tx(data);
        if (!tx.ok()) {
            error = tx.error();
        } else {
            dok.record().clear();
            id.setInto(dok.record());
            if (dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
                error = dok.lastError();
            } else if (dok.record().text(u"STATUS").trimmed() == u"Z" || dok.record().integer(u"PRENOSNARACUN") == 1) {
                outcome = HoldOutcome::Refused;
            } else {
                const QString was = dok.record().text(u"STATUS").trimmed();
                const QString now = was == u"P" ? QString() : was.isEmpty() ? QStringLiteral("P") : was;
                dok.record().setText(u"STATUS", now);
                if (dok.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                    error = dok.lastError();
                } else if (tx.commit()) {
                    outcome = HoldOutcome::Toggled;
                    if (status)
                        *status = now;
                } else {
                    error = tx.error();
                }
            }
            if (outcome != HoldOutcome::Toggled)
                tx.rollback();
        }
    }
    if (outcome == HoldOutcome::Refused)
        platform::showMessage(holds::kOnInvoiceTitle, holds::kOnInvoice, platform::MessageIcon::Warning,
                              {QStringLiteral("ZAPRI")}, 1, window);
    else if (outcome == HoldOutcome::Failed)
        passFailed(error);
    return outcome;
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

bool unlockNote(DataContext& data, const NoteId& id, QWidget* window)
{
    FileAccess& dok = *data.file(u"DOKUMENT");
    FileAccess& links = *data.file(u"RACDOB");
    KeptFile keptNote(dok);
    KeptFile keptLinks(links);
    QString title, text;
    bool done = false;
    {
        DataContext::Transaction tx(data);
        if (!tx.ok()) {
            title = QStringLiteral(" OPOZORILO - BRISANJE RACDOB");
            text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(tx.error());
        } else {
            // Every link of the note, each deleted as read.
            setLinkRange(links.record(), id);
            Status s = links.setRange(u"RACDOB:ENOTASTEVILKAIZDAJAKLJUC", 5);
            while (s == Status::Ok && (s = links.next(Report::Quiet)) == Status::Ok) {
                if (links.remove(Report::Quiet) != Status::Ok) {
                    s = Status::Refused;
                    break;
                }
            }
            if (s != Status::NotFound) {
                title = QStringLiteral(" OPOZORILO - BRISANJE RACDOB");
                text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(links.lastError());
            } else {
                dok.record().clear();
                id.setInto(dok.record());
                if (dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) == Status::Ok) {
                    dok.record().setInteger(u"PRENOSNARACUN", 0);
                    if (dok.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) == Status::Ok)
                        done = true;
                }
                if (!done) {
                    title = QStringLiteral(" OPOZORILO");
                    text = platform::data::fileMessageText(platform::data::FileMessage::UpdateError,
                                                           {.file = holds::kPassFile,
                                                            .errorText = fileErrorCodeAndText(dok.lastError())});
                }
            }
            if (done && !tx.commit()) {
                done = false;
                title = QStringLiteral(" OPOZORILO");
                text = QStringLiteral(" Oznaka napake: ") + fileErrorCodeAndText(tx.error());
            } else if (!done) {
                tx.rollback();
            }
        }
    }
    if (!done)
        platform::showMessage(title, text + QStringLiteral("|| Dobavnica ostaja označena kot prenesena."),
                              platform::MessageIcon::Warning, {}, 1, window);
    return done;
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
    if (!header || (linkedNumber == 0 && header->integer(u"PRENOSNARACUN") == 0)) {
        platform::showMessage(holds::kNoticeTitle, holds::kNeverTransferred, platform::MessageIcon::Information, {},
                              1, context.window);
        if (done)
            done(false);
        return;
    }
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
            std::int32_t number = 0;
            for (const NoteLink& l : links)
                if (l.racStevilkaDokumenta != 0 && number == 0)
                    number = l.racStevilkaDokumenta;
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
            const bool unlocked = unlockNote(data, id, context.window);
            if (unlocked)
                platform::showMessage(holds::kNoticeTitle, holds::kUnlocked, platform::MessageIcon::Information, {},
                                      1, context.window);
            if (done)
                done(unlocked);
        });
}

}  // namespace delivery
