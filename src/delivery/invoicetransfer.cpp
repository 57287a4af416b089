/*
 * Turns a stored delivery note into lines of an invoice, either a new one or one that exists
 * already. `transferNote` opens the files, starts a transaction and lets `transferIn` do the work:
 * read the note again, test it, write or fetch the invoice header, link the two, copy the lines
 * and mark the note last. The header has to come before the link and the lines because they carry
 * its number. An outcome other than a transfer is rolled back as a whole. The refusal tests are
 * shared, so a caller can ask beforehand and the transaction asks again on the records as they are
 * then.
 */
#include "delivery/invoicetransfer.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Reads a file aside: buffer and position as they were afterwards.
class Aside {
public:
    // The destructor does the restoring, so early returns put the file back too. It holds a
    // reference only: the file access has to outlive it.
    explicit Aside(FileAccess& f) : f_(f), buffer_(f.saveBuffer()), position_(f.savePosition()) {}
    ~Aside()
    {
        f_.restoreBuffer(buffer_);
        f_.restorePosition(position_);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

private:
    FileAccess& f_;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
};

// The lines of note `id` in the order of their numbers; nothing when they cannot be read.
std::optional<std::vector<Record>> noteLines(FileAccess& lines, const NoteId& id, int limit = -1)
{
    // Remembers whether this call opened the file. When the caller has it open already, as inside
    // a transfer, it stays open afterwards.
    const bool opened = !lines.isOpen();
    if (opened && lines.open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    // A shared_ptr built from null with a deleter still runs that deleter, so this closes the file
    // on each return path below. It is declared before `aside` and therefore destroyed after it:
    // buffer and position are restored while the file is still open.
    const std::shared_ptr<void> closing(nullptr, [&lines, opened](void*) {
        if (opened)
            (void)lines.close(Report::Quiet);  // only read
    });
    Aside aside(lines);
    std::vector<Record> out;
    // The range takes its bounds from the buffer, so the note's identity has to be in it before
    // setRange.
    lines.record().clear();
    id.setInto(lines.record());
    // Limits the key to its first 5 fields, the note's identity; what follows them in the key is
    // left free and gives the order.
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) != Status::Ok)
        return std::nullopt;
    // With a limit of 0 the loop reads nothing, and this start value then counts as a normal end.
    Status s = Status::NotFound;
    while ((limit < 0 || int(out.size()) < limit) && (s = lines.next(Report::Quiet)) == Status::Ok)
        out.push_back(lines.record());
    // Stopping at the limit leaves `s` at Ok, so this case has to be settled before the test for
    // the end of the range.
    if (limit >= 0 && int(out.size()) >= limit)
        return out;
    // NotFound is the normal end of the range. Another status means reading broke off, and the
    // part read so far is dropped so that nobody takes it for the complete note.
    if (s != Status::NotFound)
        return std::nullopt;
    return out;
}

std::optional<Record> linkOf(DataContext& data, const NoteId& id)
{
    // Looks the link up from the note's side; the RAC fields of the record found name the invoice.
    return shell::readAside(*data.file(u"RACDOB"), u"RACDOB:ENOTASTEVILKAIZDAJAKLJUC", [&id](Record& r) {
        r.setText(u"VRSTAPRODAJE", id.vrstaProdaje);
        r.setInteger(u"ENOTA", id.enota);
        r.setText(u"OZNAKADOKUMENTA", id.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", id.vrstaPrometa);
        r.setInteger(u"STEVILKADOKUMENTA", id.stevilkaDokumenta);
    });
}

TransferRefusal refusal(QString text) { return {transfer::kRefusalTitle, std::move(text)}; }

// The four tests on a stored note header.
std::optional<TransferRefusal> refusalOf(DataContext& data, const Record& note)
{
    // The first two tests need only the header passed in, the other two read files. The first that
    // applies decides the message.
    const NoteId id = NoteId::of(note);
    if (note.integer(u"PRENOSNARACUN") == 1)
        return refusal(transfer::kAlreadyTransferred);
    if (platform::clipped(note.text(u"STATUS")) == u"P")
        return refusal(transfer::kOnHold);
    // Catches a note that has a link to an invoice although its own mark is not 1; the message
    // ends with that invoice's number.
    if (const auto link = linkOf(data, id))
        return refusal(transfer::kLinked + QString::number(link->integer(u"RACSTEVILKADOKUMENTA")));
    // One line is enough to know that the note is not empty, hence the limit of 1.
    const auto lines = noteLines(*data.file(u"DOKPROME"), id, 1);
    // Lines that could not be read do not refuse here; `transferIn` reads them again in full and
    // reports the file error.
    if (lines && lines->empty())
        return refusal(transfer::kNoLines);
    return std::nullopt;
}

void setNoteKey(Record& r, const NoteId& id) { id.setInto(r); }

}  // namespace

std::optional<TransferRefusal> transferRefusal(DataContext& data, const NoteId& id)
{
    const auto note =
        shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC", [&id](Record& r) { setNoteKey(r, id); });
    // A note that is no longer stored gets the same answer as a transferred one; `transferIn`
    // answers alike when its fetch finds nothing.
    if (!note)
        return refusal(transfer::kAlreadyTransferred);
    return refusalOf(data, *note);
}

// Takes the first source with more than 0 days: the partner's contract (days for goods), the
// customer's record, the firm's setting, and finally 8. The second value is true only for days
// from the contract. With 0 in the contract and 30 on the customer the result is 30 and false;
// with nothing on either and firmDays 0 it is 8 and false.
CreditDays creditDays(DataContext& data, std::uint32_t partner, std::uint16_t firmDays)
{
    const auto contract = shell::readAside(*data.file(u"SFPARPOG"), u"SFPARPOG:SIFRAKLJUC",
                                           [partner](Record& r) { r.setInteger(u"SIFRA", partner); });
    if (contract && contract->integer(u"DNIVALUTEBLAGO") > 0)
        return {static_cast<std::uint16_t>(contract->integer(u"DNIVALUTEBLAGO")), true};
    const auto customer = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                           [partner](Record& r) { r.setInteger(u"SIFRA", partner); });
    if (customer && customer->integer(u"DNIVALUTE") > 0)
        return {static_cast<std::uint16_t>(customer->integer(u"DNIVALUTE")), false};
    return {firmDays != 0 ? firmDays : std::uint16_t{8}, false};
}

bool contractHasGoodsDays(DataContext& data, std::uint32_t partner)
{
    const auto contract = shell::readAside(*data.file(u"SFPARPOG"), u"SFPARPOG:SIFRAKLJUC",
                                           [partner](Record& r) { r.setInteger(u"SIFRA", partner); });
    // A partner without a contract record answers false.
    return contract && contract->integer(u"DNIVALUTEBLAGO") != 0;
}

invoices::InvoiceId TransferOrder::invoice() const
{
    // Number 0 stands for an invoice not yet stored; `transferIn` replaces it once the header is
    // inserted. The sales type is the note's, so an invoice is of the same sales type as its
    // notes.
    return {note.vrstaProdaje, transfer::kInvoiceMark, invoiceKind,
            mode == TransferMode::ExistingInvoice ? existingNumber : 0};
}

// Tests a header already read, in this order: the right kind and customer, not yet registered, not
// in a closed period. The number of `wanted` is not compared, only its sales type, mark and kind.
std::optional<TransferRefusal> existingInvoiceRefusal(DataContext& data, const Record& header,
                                                      const invoices::InvoiceId& wanted, std::uint32_t customer)
{
    const invoices::InvoiceId id = invoices::InvoiceId::of(header);
    const QString title = QStringLiteral(" OPOZORILO");
    if (id.vrstaProdaje != wanted.vrstaProdaje || id.oznakaDokumenta != wanted.oznakaDokumenta ||
        id.vrstaPrometa != wanted.vrstaPrometa || header.integer(u"PARTNER") != customer)
        return TransferRefusal{title, QStringLiteral(" Račun štev. %1 ni račun tega kupca z izbrano vrsto prometa !")
                                          .arg(id.stevilkaDokumenta)};
    const QString eor = platform::clipped(header.text(u"EOR"));
    if (!eor.isEmpty())
        return TransferRefusal{title, QStringLiteral(" Račun štev. %1 je že registriran na FURS (EOR: %2),| zato mu "
                                                     "ne morete dodati dobavnice !")
                                          .arg(id.stevilkaDokumenta)
                                          .arg(eor)};
    // The period is that of the warehouse on the invoice header, which can differ from the note's
    // warehouse.
    if (codelists::inClosedPeriod(data, static_cast<std::uint16_t>(header.integer(u"ENOTA")),
                                  header.day(u"DATUMDOKUMENTA")))
        return TransferRefusal{title, invoices::kClosedDocumentRefusal};
    return std::nullopt;
}

void TransferResult::show(QWidget* parent) const
{
    // `transferIn` sets no text on a transferred or cancelled result, so those stay silent here.
    if (text.isEmpty())
        return;
    platform::showMessage(title, text, icon, button.isEmpty() ? QStringList{} : QStringList{button}, 1, parent);
}

QString TransferResult::successText(TransferMode mode) const
{
    return (mode == TransferMode::ExistingInvoice ? transfer::kDoneExisting : transfer::kDoneNew) +
           QString::number(invoice.stevilkaDokumenta) + QStringLiteral(".");
}

// --- the process -----------------------------------------------------------------------

namespace {

// The five files the transfer works on, held by reference, and the list of what has to be closed
// again. In `transferNote` it is declared first and so destroyed last, after the transaction has
// ended and the saved buffers are back.
struct Files {
    FileAccess& notes;
    FileAccess& lines;
    FileAccess& invoices;
    FileAccess& invoiceLines;
    FileAccess& links;
    std::vector<FileAccess*> opened;

    explicit Files(DataContext& d)
        : notes(*d.file(u"DOKUMENT")),
          lines(*d.file(u"DOKPROME")),
          invoices(*d.file(u"RACUNI")),
          invoiceLines(*d.file(u"RACPROME")),
          links(*d.file(u"RACDOB"))
    {
    }
    ~Files()
    {
        for (FileAccess* f : opened)
            (void)f->close(Report::Quiet);  // written in a transaction that has ended
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Opened before the transaction: a database cannot be attached inside one.
    std::optional<FileError> open(DataContext& d)
    {
        // The last three are only read: the invoice's kind, the warehouse's closed-to date and the
        // seller's tax number are looked up while the transaction runs.
        for (const char16_t* label : {u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB", u"SFVRPROM",
                                      u"SFENOTE", u"SFPRODAJ"}) {
            FileAccess* f = d.file(QStringView(label));
            if (f->open(Report::Quiet) != Status::Ok)
                return f->lastError();
            // Added only after a successful open, so when a later file fails the destructor closes
            // just the ones before it.
            opened.push_back(f);
        }
        return std::nullopt;
    }
};

TransferResult failure(QString title, QString text, QString button = {})
{
    TransferResult r;
    r.outcome = TransferResult::Outcome::Failed;
    r.title = std::move(title);
    r.text = std::move(text);
    r.button = std::move(button);
    return r;
}

// Also the message when the files cannot be opened or the transaction cannot start or commit: in
// those cases too the note is left unmarked.
TransferResult noteNotMarked(const FileError& e)
{
    return failure(QStringLiteral("OPOZORILO"),
                   QStringLiteral("Dobavnica ni bila označena pri prenosu v račun!|| Napaka: ") +
                       QString::number(e.code) + u'-' + e.text);
}

TransferResult refused(const TransferRefusal& why)
{
    TransferResult r;
    r.outcome = TransferResult::Outcome::Refused;
    r.title = why.title;
    r.text = why.text;
    return r;
}

// For fields that bear the same name in both records.
void copyFields(Record& to, const Record& from, std::initializer_list<const char16_t*> fields)
{
    for (const char16_t* f : fields)
        to.set(QStringView(f), from.value(QStringView(f)));
}

// A value of blanks only counts as blank; anything else in the field is kept.
void fillBlank(Record& r, const char16_t* field, const QString& value)
{
    if (platform::clipped(r.text(QStringView(field))).isEmpty())
        r.setText(QStringView(field), value);
}

// The fiscal marks a record does not hold yet.
void fillMarks(Record& r, const FiscalMarks& marks)
{
    fillBlank(r, u"NACINDODELJEVANJASTEVILK", marks.stevilcenje);
    fillBlank(r, u"OZNAKAPOSLOVNIPROSTOR", marks.prostor);
    fillBlank(r, u"OZNAKANAPRAVE", marks.naprava);
}

// The new invoice's header, built whole from the note (its number 0: the insert takes it).
void buildHeader(DataContext& data, Record& h, const Record& n, const TransferOrder& order)
{
    // The buffer may still hold another invoice, so it is emptied before the fields are set.
    h.clear();
    order.invoice().setInto(h);
    h.setInteger(u"STEVILKADOKUMENTA", 0);
    // An invoiceUnit of 0 means the note's own warehouse: with 0 and a note from warehouse 3 the
    // invoice gets 3, with invoiceUnit 1 it gets 1.
    h.setInteger(u"ENOTA", order.invoiceUnit != 0 ? order.invoiceUnit : n.integer(u"ENOTA"));
    h.setInteger(u"DATUMDOKUMENTA", order.datumRacuna);
    // An order without a time gets the clock's.
    h.setInteger(u"URADOKUMENTA", order.now != platform::kNoTime ? order.now : platform::clockNow());
    h.setInteger(u"REFERENT", n.integer(u"REFERENT"));
    // The header refers back to the note by mark and number.
    h.setText(u"OZNAKAPOVEZAVEDOKUMENTA", n.text(u"OZNAKADOKUMENTA"));
    h.setInteger(u"STEVILKAPOVEZAVEDOKUMENTA", n.integer(u"STEVILKADOKUMENTA"));
    h.setInteger(u"DATUMSTORITVE", order.datumStoritve);
    h.setInteger(u"DATUMVALUTE", order.datumPlacila);
    copyFields(h, n,
               {u"PARTNER", u"STATUSPARTNERJA", u"KRAJOPRAVLJENESTORITVE", u"POPUSTZNESEK", u"POPUSTODSTOTEK",
                u"STROSKI1", u"STROSKI2", u"STROSKI3", u"OPOMBEDOKUMENTA1", u"OPOMBEDOKUMENTA2", u"OPOMBEDOKUMENTA3",
                u"TEZA", u"KUBATURA", u"TOVORNILIST", u"REGKAMIONA", u"REGPRIKLOPNIKA", u"SIFRABESEDILA",
                u"SIFRAIZJAVE", u"TUJAVALUTA", u"TECAJVALUTE", u"STEVILKAGCU", u"NACINDODELJEVANJASTEVILK",
                u"OZNAKAPOSLOVNIPROSTOR", u"OZNAKANAPRAVE"});
    // The file takes only its listed values: a blank status is the one a new header gets,
    // and blank fiscal marks are those the note receives with the transfer.
    fillBlank(h, u"STATUSPARTNERJA", QStringLiteral("D"));
    // Has to follow copyFields, which brings the note's own marks: those win, and the order's fill
    // only the gaps. The other way round, blank marks of the note would overwrite the order's.
    fillMarks(h, order.marks);
    h.setText(u"NACINPLACILA", order.nacinPlacila);
    h.setDecimal(u"PREDPLACILO", order.predplacilo);
    h.setDecimal(u"ZAMUDNEOBRESTI", order.zamudneObresti);
    // The tax number on the note comes first. Without one it is looked up in the sales
    // representative's record by REFERENT, and if that is not found either the field stays blank.
    QString seller = platform::clipped(n.text(u"DAVCNASTEVPRODAJALCA"));
    if (seller.isEmpty())
        if (const auto rep = shell::readAside(*data.file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC",
                                              [&n](Record& r) { r.setInteger(u"SIFRA", n.integer(u"REFERENT")); }))
            seller = rep->text(u"DAVCNASTEV");
    h.setText(u"DAVCNASTEVPRODAJALCA", seller);
}

// How the lines of one note become lines of one invoice. What every line gets alike (the
// invoice, its unit, the note's date, the blanks) is set once, and the fields a line takes
// from its note line are found in both records once, not by name at every line.
class LineBuilder {
public:
    // `invoiceLine` serves only for its layout; its contents are cleared. `noteLine` may be any
    // line of the same file, since only the places of its fields are used, not its values.
    LineBuilder(const Record& invoiceLine, const Record& noteLine, const Record& note,
                const invoices::InvoiceId& invoice, std::uint16_t unit)
        : blank_(invoiceLine)
    {
        blank_.clear();
        invoice.setInto(blank_);
        blank_.setInteger(u"POSTAVKADOKUMENTA", 0);  // the insert numbers it after the invoice's last line
        // The same rule as for a new header: the order's unit, or the note's warehouse when that
        // is 0.
        blank_.setInteger(u"ENOTA", unit != 0 ? unit : note.integer(u"ENOTA"));
        blank_.setText(u"STATUS", QString());
        blank_.setDecimal(u"RAZKNJIZKOLICNABAVE", Decimal());
        // The line keeps the day of the note, not that of the invoice.
        blank_.setInteger(u"DATUMDOKUMENTA", note.integer(u"DATUMDOKUMENTA"));
        const std::pair<const char16_t*, const char16_t*> taken[] = {
            {u"EAN", u"EAN"},
            {u"NAZIV", u"NAZIV"},
            {u"KOLICINA", u"KOLICINA"},
            {u"NAZIVEM", u"NAZIVEM"},
            {u"NABAVNACENA", u"NABAVNACENA"},
            {u"NABCENASTROSKI", u"NABCENASTROSKI"},
            {u"PRODAJNACENABREZDDV", u"PRODAJNACENABREZDDV"},
            {u"PRODAJNACENAZDDV", u"PRODAJNACENAZDDV"},
            {u"SIFRADDV", u"SIFRADDV"},
            {u"STOPNJADDV", u"STOPNJADDV"},
            {u"ZNESEKDDVOBR", u"ZNESEKDDVOBR"},
            {u"STOPNJADDVOBR", u"STOPNJADDVOBR"},
            {u"POPUSTIRABATI", u"POPUSTIRABATI"},
            {u"CENAMPTUJA", u"CENAMPTUJA"},
            {u"VHODOZNAKADOKUMENTA", u"OZNAKADOKUMENTA"},
            {u"VHODVRSTAPROMETA", u"VRSTAPROMETA"},
            {u"VHODSTEVILKADOKUMENTA", u"STEVILKADOKUMENTA"},
            {u"VHODENOTA", u"ENOTA"},
            {u"VHODPOSTAVKADOKUMENTA", u"POSTAVKADOKUMENTA"},
        };
        for (const auto& [to, from] : taken) {
            const int toSlot = blank_.slotOf(QStringView(to));
            const int fromSlot = noteLine.slotOf(QStringView(from));
            // Both places have to be known for the direct copy; if either is missing the pair is
            // copied by name.
            if (toSlot >= 0 && fromSlot >= 0)
                slots_.push_back({toSlot, fromSlot});
            else
                named_.push_back({to, from});  // a group of fields, or none: as Record::set takes it
        }
    }

    void build(Record& l, const Record& source) const
    {
        // Assigning the whole record also wipes what the line before left in the buffer, such as
        // the number its insert was given; the 0 from `blank_` asks for a new one.
        l = blank_;
        for (const auto& [to, from] : slots_)
            l.setAt(to, source.at(from));
        for (const auto& [to, from] : named_)
            l.set(QStringView(to), source.value(QStringView(from)));
        // Blank means goods on a note line, but the invoice line's rule takes only "B" or
        // "S": a blank taken over as it stands would refuse the line and the transfer.
        const QString kind = platform::clipped(source.text(u"BLAGOALISTORITEV"));
        l.setText(u"BLAGOALISTORITEV", kind.isEmpty() ? QStringLiteral("B") : kind);
    }

private:
    Record blank_;
    std::vector<std::pair<int, int>> slots_;  // the invoice line's slot, the note line's
    // The pointers are to string literals, which live as long as the program, so they outlast the
    // constructor's local table.
    std::vector<std::pair<const char16_t*, const char16_t*>> named_;
};

// The work inside the transaction; the caller rolls back unless it answers Transferred.
TransferResult transferIn(DataContext& data, Files& f, const TransferOrder& order, const TransferProgress& progress)
{
    // The note as stored now, watched for its rewrite.
    Record& n = f.notes.record();
    // `n` is the file's own buffer: fetch takes its key from it and update writes it back.
    n.clear();
    order.note.setInto(n);
    if (const Status s = f.notes.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet); s != Status::Ok)
        return s == Status::NotFound ? refused(refusal(transfer::kAlreadyTransferred))
                                     : noteNotMarked(f.notes.lastError());
    // A copy of its own, because the buffer can change. Header, link and lines are built from it,
    // and it is put back before the note is marked.
    const Record note = n;
    // The same tests as in `transferRefusal`, repeated because the note may have changed since the
    // caller asked.
    if (const auto why = refusalOf(data, note))
        return refused(*why);

    invoices::InvoiceId invoice = order.invoice();
    // The chosen invoice kind has to exist for the note's sales type. Only its presence matters;
    // nothing is taken from the record.
    if (!shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&invoice](Record& r) {
            r.setText(u"VRSTAPRODAJE", invoice.vrstaProdaje);
            r.setText(u"OZNAKADOKUMENTA", invoice.oznakaDokumenta);
            r.setInteger(u"VRSTAPROMETA", invoice.vrstaPrometa);
        }))
        return refused({QString(), transfer::kNoKind});

    // Read completely before the first write, so a read error ends the transfer with nothing
    // written yet.
    const auto lines = noteLines(f.lines, order.note);
    if (!lines)
        return failure(QStringLiteral("Opozorilo"),
                       QStringLiteral(" Dodajanje podatkov postavk dobavnice | v postavke računa NI bilo uspešno !|| "
                                      "Napaka: ") +
                           codeAndText(f.lines.lastError()));

    TransferResult done;
    done.outcome = TransferResult::Outcome::Transferred;
    // Provisional for an existing invoice, where the header read below decides.
    done.unit = order.invoiceUnit != 0 ? order.invoiceUnit : order.note.enota;
    Record& h = f.invoices.record();
    if (order.mode == TransferMode::NewInvoice) {
        buildHeader(data, h, note, order);
        if (f.invoices.insert(Report::Quiet) != Status::Ok)
            return failure(QStringLiteral("Opozorilo"),
                           QStringLiteral(" Dodajanje podatkov dobavnice | v glavo računa NI bilo uspešno !|| Napaka: ") +
                               codeAndText(f.invoices.lastError()));
        // The insert has put the assigned number into the buffer. The link and the lines below
        // take it from `invoice`, so it has to be picked up here.
        invoice.stevilkaDokumenta = static_cast<std::int32_t>(h.integer(u"STEVILKADOKUMENTA"));
    } else {
        h.clear();
        invoice.setInto(h);
        if (f.invoices.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok)
            return failure(QStringLiteral(" OPOZORILO"),
                           QStringLiteral(" Napaka pri ponovnem branju glave obstoječega računa !|| Oznaka napake: ") +
                               codeAndText(f.invoices.lastError()),
                           QStringLiteral("Zapri"));
        // Tested on the header just read in this transaction, since it may have been registered or
        // changed after the user chose it.
        if (const auto why = existingInvoiceRefusal(data, h, invoice, std::uint32_t(note.integer(u"PARTNER"))))
            return refused(*why);
        // An existing invoice keeps its own warehouse, whatever the order says.
        done.unit = static_cast<std::uint16_t>(h.integer(u"ENOTA"));
        // With both amounts zero the header is not rewritten at all. Otherwise they are added to
        // what earlier notes brought: a stored prepayment of 100 and an ordered 50 give 150.
        if (!order.predplacilo.isZero() || !order.zamudneObresti.isZero()) {
            h.setDecimal(u"PREDPLACILO", h.decimal(u"PREDPLACILO") + order.predplacilo);
            h.setDecimal(u"ZAMUDNEOBRESTI", h.decimal(u"ZAMUDNEOBRESTI") + order.zamudneObresti);
            if (f.invoices.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
                return failure(QStringLiteral(" OPOZORILO"),
                               QStringLiteral(" Napaka pri ažuriranju glave računa z zneskom predplačila ali/in obresti "
                                              "!|| Oznaka napake: ") +
                                   codeAndText(f.invoices.lastError()),
                               QStringLiteral("Zapri"));
        }
    }
    done.invoice = invoice;

    // One record ties note and invoice together; the RAC fields are the invoice's side, the fields
    // copied below the note's. `linkOf` finds it later and so refuses a second transfer.
    Record& link = f.links.record();
    link.clear();
    link.setText(u"VRSTAPRODAJE", invoice.vrstaProdaje);
    link.setText(u"RACOZNAKADOKUMENTA", invoice.oznakaDokumenta);
    link.setInteger(u"RACVRSTAPROMETA", invoice.vrstaPrometa);
    link.setInteger(u"RACSTEVILKADOKUMENTA", invoice.stevilkaDokumenta);
    copyFields(link, note, {u"OZNAKADOKUMENTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA", u"ENOTA", u"DATUMDOKUMENTA"});
    if (f.links.insert(Report::Quiet) != Status::Ok)
        return failure(QStringLiteral("Opozorilo"), QStringLiteral(" Dodajanje v RACDOB NI bilo uspešno|| Napaka: ") +
                                                        codeAndText(f.links.lastError()));

    const int total = int(lines->size());
    // Calling front() on an empty vector is undefined, so without lines there is no builder. The
    // loop then does not run and the empty optional is not dereferenced.
    const std::optional<LineBuilder> builder =
        lines->empty() ? std::nullopt
                       : std::optional<LineBuilder>(std::in_place, f.invoiceLines.record(), lines->front(), note,
                                                    invoice, order.invoiceUnit);
    for (const Record& source : *lines) {
        builder->build(f.invoiceLines.record(), source);
        if (f.invoiceLines.insert(Report::Quiet) != Status::Ok)
            return failure(QStringLiteral("Opozorilo"),
                           QStringLiteral(" Dodajanje podatkov postavk dobavnice | v postavke računa NI bilo uspešno "
                                          "!|| Napaka: ") +
                               codeAndText(f.invoiceLines.lastError()));
        ++done.lines;
        // Asked after each inserted line with the count so far: three lines give 1, 2 and 3 of 3.
        // An answer of false cancels even at the last line, and the rollback takes back the
        // header, the link and the lines written until then. Without a callback the transfer runs
        // through.
        if (progress && !progress(done.lines, total)) {
            TransferResult cancelled;
            cancelled.outcome = TransferResult::Outcome::Cancelled;
            return cancelled;
        }
    }

    // The note's marks, on the note as read at the start of the transaction.
    n = note;
    // 1 is the value `refusalOf` tests for.
    n.setInteger(u"PRENOSNARACUN", 1);
    // The same marks that `buildHeader` gave a new invoice, so that note and invoice agree where
    // the note had none.
    fillMarks(n, order.marks);
    // The last write: if it fails, the invoice is undone along with it and no transferred note is
    // left unmarked.
    if (f.notes.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
        return noteNotMarked(f.notes.lastError());
    return done;
}

}  // namespace

TransferResult transferNote(DataContext& data, const TransferOrder& order, const TransferProgress& progress)
{
    // Sets storeFailed when the files do not open or the transaction does not start or commit.
    // Failures reported by `transferIn` come back without it being set here.
    const auto storeFailure = [](TransferResult r) {
        r.storeFailed = true;
        return r;
    };
    Files f(data);
    if (const auto e = f.open(data))
        return storeFailure(noteNotMarked(*e));
    // Gives the caller back its own note and line, with their positions, on success as well as on
    // failure. Both are declared before `tx`, so they restore after the transaction object is
    // gone.
    Aside notes(f.notes);
    Aside lines(f.lines);
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return storeFailure(noteNotMarked(tx.error()));
    TransferResult result = transferIn(data, f, order, progress);
    // Refused and cancelled results pass through here as well as failed ones; the result itself
    // goes back unchanged for the caller to show.
    if (!result.ok()) {
        tx.rollback();
        return result;
    }
    // Until the commit succeeds nothing counts as transferred, so its failure replaces the good
    // result.
    if (!tx.commit())
        return storeFailure(noteNotMarked(tx.error()));
    return result;
}

}  // namespace delivery
