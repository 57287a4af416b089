/*
 * Deletes an invoice, or just its delivery-note lines, and clears the transfer mark of the notes
 * involved. inTransaction opens the files, begins the transaction and hands a Steps object to a
 * lambda; a step returns false to stop, and the lambda's answer decides between commit and
 * rollback. The lambdas collect the notes first, because the links and lines that name them are
 * gone after the deletion. Steps share the DataContext's file buffers, so each sets its own key
 * afresh, and they report through one DeletionResult.
 */
#include "invoices/invoicedeletion.h"

#include <algorithm>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"

namespace invoices {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// fail appends this to its text. It holds because a failed step leads to a rollback, and the other
// failures come before the transaction begins or from a commit that did not succeed.
const QString kUnchanged = QStringLiteral("|| Brisanje je preklicano: račun in dobavnice so ostali nespremenjeni.");

// A delivery note an invoice names (its sales type is the invoice's).
struct SourceNote {
    std::uint16_t enota = 0;
    QString oznakaDokumenta;
    std::uint16_t vrstaPrometa = 0;
    std::int32_t stevilkaDokumenta = 0;
    // All four fields are compared, since a number alone does not identify a note: number 15 of
    // warehouse 1 and number 15 of warehouse 2 are two entries.
    friend bool operator==(const SourceNote&, const SourceNote&) = default;
};

// Keeps the order of first sight: notes 7, 9, 7 end as 7, 9. Notes are later unmarked, and their
// notices listed, in this order.
void addOnce(std::vector<SourceNote>& notes, const SourceNote& note)
{
    if (std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
}

QString errorText(const FileError& e)
{
    return QStringLiteral(" Napaka: ") + QString::number(e.code) + QStringLiteral(" - ") + e.text;
}

// The files a deletion reads and writes, opened before its transaction (no database is
// attached inside one) and closed after it.
class DeletionFiles {
public:
    // DOKUMENT is tried just when the relation open of RACUNI succeeded. invoicesOpen_ is copied
    // from ok_ before the second open can turn ok_ false, so the destructor still closes RACUNI
    // when DOKUMENT fails.
    explicit DeletionFiles(DataContext& data) : data_(data)
    {
        ok_ = data_.relations(u"RACUNI")->open() == Status::Ok;
        invoicesOpen_ = ok_;
        ok_ = ok_ && data_.file(u"DOKUMENT")->open() == Status::Ok;
        notesOpen_ = ok_;
    }
    ~DeletionFiles()
    {
        if (notesOpen_)
            (void)data_.file(u"DOKUMENT")->close();  // only read and rewritten here
        if (invoicesOpen_)
            (void)data_.relations(u"RACUNI")->close();
    }
    DeletionFiles(const DeletionFiles&) = delete;
    DeletionFiles& operator=(const DeletionFiles&) = delete;
    bool ok() const { return ok_; }

private:
    DataContext& data_;
    bool ok_ = false;
    bool invoicesOpen_ = false;
    bool notesOpen_ = false;
};

// One deletion's steps inside its transaction; the first failure is kept in the result
// (and the notices gathered so far dropped: nothing of them stays done).
class Steps {
public:
    Steps(DataContext& data, const InvoiceId& id, DeletionResult& result) : data_(data), id_(id), result_(result) {}

    // Returns false so that a step can end with `return fail(...)`. Clearing first leaves the
    // failure as the sole message: earlier notices would describe work that is being undone.
    bool fail(const QString& title, const QString& text)
    {
        result_.messages.clear();
        result_.messages.push_back({title, text + kUnchanged, true});
        return false;
    }

    // A refusal without text is taken to mean that the stored invoice is gone, so a message with
    // its number is built here; other refusals keep their own words.
    bool permitted(std::uint16_t correctionsAllowed)
    {
        const Protection p = storedProtection(data_, id_, platform::ui::Request::Delete, correctionsAllowed);
        if (p.allows())
            return true;
        if (p.text.isEmpty())
            return fail(QStringLiteral(" OPOZORILO"),
                        QStringLiteral(" Računa št. ") + QString::number(id_.stevilkaDokumenta) +
                            QStringLiteral(" ni več v evidenci !"));
        return fail(p.title, p.text);
    }

    // The notes the invoice's RACDOB links name.
    bool linkedNotes(std::vector<SourceNote>& notes)
    {
        FileAccess& links = *data_.file(u"RACDOB");
        setLinkKey(links.record());
        Status s = links.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4);
        while (s == Status::Ok && (s = links.next(Report::Quiet)) == Status::Ok) {
            const Record& l = links.record();
            addOnce(notes, {static_cast<std::uint16_t>(l.integer(u"ENOTA")), l.text(u"OZNAKADOKUMENTA"),
                            static_cast<std::uint16_t>(l.integer(u"VRSTAPROMETA")),
                            static_cast<std::int32_t>(l.integer(u"STEVILKADOKUMENTA"))});
        }
        // NotFound is the normal end of the range; an invoice without links gets there with
        // `notes` unchanged. Another status is a read error and stops the deletion, as a note
        // might have been missed.
        return s == Status::NotFound || fail(QStringLiteral("Branje RACDOB"), errorText(links.lastError()));
    }

    // The invoice's lines in line order: the numbers of those that came from a delivery
    // note (`noteLines`, when asked for) and their notes, each once.
    bool lineNotes(std::vector<SourceNote>& notes, std::vector<std::int64_t>* noteLines)
    {
        FileAccess& lines = *data_.file(u"RACPROME");
        lines.record().clear();
        id_.setInto(lines.record());
        Status s = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4);
        while (s == Status::Ok && (s = lines.next(Report::Quiet)) == Status::Ok) {
            const Record& l = lines.record();
            if (l.text(u"VHODOZNAKADOKUMENTA").trimmed() != shell::marks::kDeliveryNote)
                continue;  // a service line names its own invoice
            addOnce(notes, {static_cast<std::uint16_t>(l.integer(u"VHODENOTA")), l.text(u"VHODOZNAKADOKUMENTA"),
                            static_cast<std::uint16_t>(l.integer(u"VHODVRSTAPROMETA")),
                            static_cast<std::int32_t>(l.integer(u"VHODSTEVILKADOKUMENTA"))});
            // The numbers are collected now and the lines deleted later, because deleteLine puts
            // its own key into this same RACPROME buffer and would disturb the running range.
            if (noteLines)
                noteLines->push_back(l.integer(u"POSTAVKADOKUMENTA"));
        }
        return s == Status::NotFound || fail(QStringLiteral("Branje postavk"), errorText(lines.lastError()));
    }

    // Fetches the line by its number first, so that the remove acts on a record just read in this
    // transaction. A line that has vanished since lineNotes is a failure here, unlike a missing
    // link or note.
    bool deleteLine(std::int64_t number)
    {
        FileAccess& lines = *data_.file(u"RACPROME");
        lines.record().clear();
        id_.setInto(lines.record());
        lines.record().setInteger(u"POSTAVKADOKUMENTA", number);
        Status s = lines.fetch(u"RACPROME:STEVILKAKLJUC", Report::Quiet);
        if (s == Status::Ok)
            s = data_.relations(u"RACPROME")->remove(platform::data::Confirm::No,
                                                     platform::data::OnDeleteFailure::Return);
        if (s != Status::Ok)
            return fail(QStringLiteral("Brisanje postavke ") + QString::number(number), errorText(lines.lastError()));
        ++result_.deletedLines;
        return true;
    }

    // The note's RACDOB link of this invoice; one that is not there is told afterwards.
    bool deleteLink(const SourceNote& note)
    {
        FileAccess& links = *data_.file(u"RACDOB");
        setLinkKey(links.record());
        links.record().setInteger(u"STEVILKADOKUMENTA", note.stevilkaDokumenta);
        const QString number = QString::number(note.stevilkaDokumenta);
        const Status read = links.fetch(u"RACDOB:ENOTASTEVILKAKLJUC", Report::Quiet);
        if (read == Status::NotFound) {
            // There is nothing left to delete, so the step succeeds and the caller goes on to
            // unmark the note. The notice is dropped if a later step calls fail.
            result_.messages.push_back({QStringLiteral("Branje RACDOB - ") + number, errorText(links.lastError()), false});
            return true;
        }
        if (read != Status::Ok)
            return fail(QStringLiteral("Branje RACDOB - ") + number, errorText(links.lastError()));
        if (links.remove(Report::Quiet) != Status::Ok)
            return fail(QStringLiteral("Brisanje RACDOB - ") + number, errorText(links.lastError()));
        return true;
    }

    // DOK:PRENOSNARACUN := 0; a note that is not there is told afterwards.
    bool unmark(const SourceNote& note)
    {
        FileAccess& dok = *data_.file(u"DOKUMENT");
        Record& r = dok.record();
        r.clear();
        r.setText(u"VRSTAPRODAJE", id_.vrstaProdaje);
        r.setInteger(u"ENOTA", note.enota);
        r.setText(u"OZNAKADOKUMENTA", note.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", note.vrstaPrometa);
        r.setInteger(u"STEVILKADOKUMENTA", note.stevilkaDokumenta);
        // A lambda, so that lastError() is read after the fetch or put that failed, not while the
        // key is being set.
        const auto text = [&] {
            return errorText(dok.lastError()) + QStringLiteral("|| Dobavnica: ") +
                   QString::number(note.stevilkaDokumenta);
        };
        const Status read = dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
        if (read == Status::NotFound) {
            result_.messages.push_back({QStringLiteral("Branje dobavnice"), text(), false});
            return true;
        }
        if (read != Status::Ok)
            return fail(QStringLiteral("Branje dobavnice"), text());
        // Only the mark, on the note just read in this transaction: the note's other
        // fields are not this deletion's to validate.
        r.setInteger(u"PRENOSNARACUN", 0);
        if (dok.put() != Status::Ok)
            return fail(QStringLiteral("ODZNAČITEV FAKTURIRANO"), text());
        // Notes that were not found are not counted: of 3 notes with one missing, releasedNotes is
        // 2.
        ++result_.releasedNotes;
        return true;
    }

    // The stored header, read and deleted with its lines and links.
    bool removeStoredHeader()
    {
        // Adds no message on failure, so deleteInvoice then returns ok false with an empty list.
        // The fetch is not asked to be quiet, unlike the other fetches of this class.
        FileAccess& headers = *data_.file(u"RACUNI");
        headers.record().clear();
        id_.setInto(headers.record());
        return headers.fetch(u"RACUNI:STEVILKAKLJUC") == Status::Ok &&
               data_.relations(u"RACUNI")->remove(platform::data::Confirm::No,
                                                  platform::data::OnDeleteFailure::Return) == Status::Ok;
    }

private:
    // The RAC fields hold the invoice's side of a link, those without the prefix the note's side.
    // Clearing drops what an earlier link left in the buffer.
    void setLinkKey(Record& link) const
    {
        link.clear();
        link.setText(u"VRSTAPRODAJE", id_.vrstaProdaje);
        link.setText(u"RACOZNAKADOKUMENTA", id_.oznakaDokumenta);
        link.setInteger(u"RACVRSTAPROMETA", id_.vrstaPrometa);
        link.setInteger(u"RACSTEVILKADOKUMENTA", id_.stevilkaDokumenta);
    }

    DataContext& data_;
    const InvoiceId& id_;
    DeletionResult& result_;
};

// Runs `steps` in one transaction: committed when they all succeeded, else rolled back.
DeletionResult inTransaction(DataContext& data, const InvoiceId& id, const std::function<bool(Steps&)>& steps)
{
    DeletionResult result;
    Steps s(data, id, result);
    // Declared before the transaction and so destroyed after it, on each way out.
    const DeletionFiles files(data);
    if (!files.ok()) {
        s.fail(QStringLiteral(" OPOZORILO"), QStringLiteral(" Datotek računov ali dobavnic ni mogoče odpreti."));
        return result;
    }
    DataContext::Transaction tx(data);
    if (!tx.ok()) {
        s.fail(QStringLiteral(" OPOZORILO"), errorText(tx.error()));
        return result;
    }
    // The message is already in the result, or the header's delete has told the user. The counters
    // are reset because the rollback restores the records: with 2 lines deleted and the third
    // failing, the caller sees 0.
    if (!steps(s)) {
        tx.rollback();
        result.deletedLines = 0;
        result.releasedNotes = 0;
        return result;
    }
    if (!tx.commit()) {
        s.fail(QStringLiteral(" OPOZORILO"), errorText(tx.error()));
        result.deletedLines = 0;
        result.releasedNotes = 0;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

void DeletionResult::show(QWidget* parent) const
{
    for (const DeletionMessage& m : messages)
        platform::showMessage(m.title, m.text,
                              m.failure ? platform::MessageIcon::Exclamation : platform::MessageIcon::Information,
                              {QStringLiteral("OK")}, 1, parent);
}

InvoiceDeletion::InvoiceDeletion(DataContext& data, std::uint16_t correctionsAllowed)
    : data_(data), correctionsAllowed_(correctionsAllowed)
{
}

// The links must be read before the header goes, because the cascade takes them and the lines with
// it; the notes are then unmarked from the list in memory. An empty `removeHeader` selects
// removeStoredHeader.
DeletionResult InvoiceDeletion::deleteInvoice(const InvoiceId& id, const std::function<bool()>& removeHeader)
{
    return inTransaction(data_, id, [&](Steps& s) {
        std::vector<SourceNote> notes;
        if (!s.permitted(correctionsAllowed_) || !s.linkedNotes(notes) || !s.lineNotes(notes, nullptr))
            return false;
        // The header's own delete told why it could not.
        const bool removed = removeHeader ? removeHeader() : s.removeStoredHeader();
        if (!removed)
            return false;
        // Stops at the first note that fails, and is true for an empty list, so an invoice without
        // delivery notes can be deleted too.
        return std::all_of(notes.begin(), notes.end(), [&s](const SourceNote& n) { return s.unmark(n); });
    });
}

DeletionResult InvoiceDeletion::deleteDeliveryLines(const InvoiceId& id)
{
    return inTransaction(data_, id, [&](Steps& s) {
        std::vector<SourceNote> notes;
        std::vector<std::int64_t> noteLines;
        if (!s.permitted(correctionsAllowed_) || !s.lineNotes(notes, &noteLines))
            return false;
        for (const std::int64_t number : noteLines)
            if (!s.deleteLine(number))
                return false;
        for (const SourceNote& n : notes)
            if (!s.deleteLink(n) || !s.unmark(n))
                return false;
        return true;
    });
}

}  // namespace invoices
