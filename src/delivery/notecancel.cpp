/*
 * Turns a stored delivery note into a cancelling one, from the list's button to the written
 * document. cancelHighlightedNote reads the note, asks its questions and opens a CancelNoteWindow
 * on a CancelStart, a by-value snapshot of the note. The window keeps kind, sales type, proposed
 * number and date together as entries change, and make() checks them and packs them into a
 * CancelOrder. makeCancellingNote then inserts the header and copies the lines inside one
 * transaction, showing nothing itself: what went wrong travels back in the CancelResult. The code
 * list and document files are reached through the shared data context, so their record buffers
 * have to be read or restored at the right moment.
 */
#include "delivery/notecancel.h"

#include <algorithm>
#include <vector>

#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "delivery/openwindows.h"
#include "delivery/noteselection.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/lookup.h"
#include "shell/documentdatanames.h"
#include "shell/documentmarks.h"
#include "shell/documentprint.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/documentwrite.h"
#include "stock/stockposting.h"

namespace delivery {

using namespace shell::documentdatanames;
using platform::ui::Response;

namespace {

// Kinds are looked up under this mark, while the new header takes its mark from the cancelled
// note, so the code relies on that note carrying the same mark.
const QString& kCancelNoteMark = shell::marks::kDeliveryNote;

std::optional<Record> kindRecord(DataContext& data, const QString& sales, std::uint16_t kind)
{
    return shell::documentprint::readKind(data, sales, kCancelNoteMark, kind);
}

// The note's header as stored.
std::optional<Record> storedNote(DataContext& data, const NoteId& note)
{
    // The note's identity fields alone are put into the record to find it by; the result is empty
    // when no header could be read.
    return shell::documentprint::readDocument(data, [&note](Record& r) { note.setInto(r); });
}

}  // namespace

// --- texts ----------------------------------------------------------------------------------

QString cancel::invoicedQuestion(std::int32_t number)
{
    return QStringLiteral(" Dobavnica št. ") + QString::number(number) +
           QStringLiteral(" je že fakturirana !| Ali želite vseeno izdelati storno dokument ?");
}

QString cancel::bookedQuestion(std::int32_t number)
{
    return QStringLiteral(" Dobavnica št. ") + QString::number(number) +
           QStringLiteral(" je že zaključena/knjižena !| Ali želite vseeno izdelati storno dokument ?");
}

QString cancel::gone(std::int32_t number)
{
    return QStringLiteral(" Dobavnice št. %1 ni več !").arg(number);
}

QString cancel::goOnQuestion(std::int32_t number)
{
    return QStringLiteral(" Podatki dobavnice št. ") + QString::number(number) +
           QStringLiteral(" bodo v CELOTI prenešeni| na nov dokument, zaloga pa bo povečana !") +
           QStringLiteral("||             Želite nadaljevati ?");
}

// --- the start and the writing --------------------------------------------------------------

std::optional<CancelStart> CancelStart::of(DataContext& data, const NoteId& note, const NoteContext& context,
                                           platform::DayNumber today, const FiscalMarks& marks)
{
    // A note that can no longer be read gives no start at all, rather than a half-filled one; the
    // list then tells the user it is gone.
    const auto header = storedNote(data, note);
    if (!header)
        return std::nullopt;
    CancelStart s;
    s.note = note;
    s.context = context;
    s.partner = static_cast<std::uint32_t>(header->integer(u"PARTNER"));
    // One character at most; a blank status stays empty here and becomes "D" only when the new
    // header is written.
    s.statusPartnerja = header->text(u"STATUSPARTNERJA").trimmed().left(1);
    const QString way = header->text(u"NACINPLACILA").trimmed();
    // A blank payment way becomes "B", so the window starts with a way chosen.
    s.nacinPlacila = way.isEmpty() ? QStringLiteral("B") : way;
    s.date = header->day(u"DATUMDOKUMENTA");
    s.referent = static_cast<std::uint16_t>(header->integer(u"REFERENT"));
    s.today = today;
    s.marks = marks;
    return s;
}

bool cancelKindAccepted(DataContext& data, const QString& salesType, std::uint16_t kind)
{
    // Kind 0 stands for an emptied entry and is refused without reading the code list.
    if (kind == 0)
        return false;
    const auto record = kindRecord(data, salesType, kind);
    // The check needs the kind's own PROMETNAZALOGO, so a kind missing from the code list is
    // refused too.
    return record && issueKindAccepted(record->text(u"PROMETNAZALOGO"), kind);
}

// The posting's held messages run first, then the summarising text. An empty text shows no box,
// which is how a successful result stays quiet.
void CancelResult::show(QWidget* parent) const
{
    (void)postingMessages.run();
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Warning, {}, 1, parent);
}

// The caller must look at ok before note: when copying the lines fails, note already holds the
// identity of a header that was not kept. The title starts as the warning one and changes only on
// success, so the early returns need not set it.
CancelResult makeCancellingNote(DataContext& data, const CancelOrder& order)
{
    CancelResult result;
    result.title = cancel::kWarningTitle;
    stock::DocumentWriteFiles files(data, stock::DocumentWriteFiles::Keep::BuffersAndPositions);
    // Both references point into files, which therefore has to live until the function ends.
    platform::data::FileAccess& dok = files.headers();
    platform::data::FileAccess& lines = files.lines();
    // Messages raised by the posting are held so that none waits for an answer in the middle of
    // the transaction; on a failed copy they go into the result.
    files.posting().holdMessages(true);
    // Shared by three failures: the files not opening, the header not being inserted, and an error
    // reported by the transaction itself.
    const auto headerFailed = [&](const platform::data::FileError& error) {
        result.text = QStringLiteral(" Napaka pri dodajanju glave dokumenta storno dobavnice !| Oznaka: ") +
                      fileErrorCodeAndText(error) + cancel::kRetry;
    };
    if (const auto error = files.open()) {
        headerFailed(*error);
        return result;
    }
    // A copy of the list's context, turned towards the new document: the chosen kind and sales
    // type, but the cancelled note's mark and warehouse. The posting of the lines works from it.
    NoteContext context = order.start.context;
    context.vrstaProdaje = order.vrstaProdaje;
    context.oznakaDokumenta = order.start.note.oznakaDokumenta;
    context.vrstaPrometa = order.kind;
    context.enota = order.start.note.enota;
    // The list's value may belong to another kind, so it is replaced by that of the chosen kind;
    // it stays as it was if the kind cannot be read.
    if (const auto kind = kindRecord(data, order.vrstaProdaje, order.kind))
        context.prometNaZalogo = kind->text(u"PROMETNAZALOGO").trimmed();
    // Returning false from the body gives the whole writing up, including a header already
    // inserted.
    result.ok = stock::writeInOneTransaction(
        data,
        [&] {
            // Deleted by another station while the window was open: nothing to cancel.
            if (!shell::readAside(dok, u"DOK:ENOTASTEVILKAKLJUC",
                                  [&order](Record& r) { order.start.note.setInto(r); })) {
                result.text = cancel::gone(order.start.note.stevilkaDokumenta);
                return false;
            }
            // The buffer is emptied before it is filled, so that fields not set below carry
            // nothing over from a record read earlier.
            Record& h = dok.record();
            h.clear();
            h.setText(u"NACINDODELJEVANJASTEVILK", order.start.marks.stevilcenje);
            h.setText(u"OZNAKAPOSLOVNIPROSTOR", order.start.marks.prostor);
            h.setText(u"OZNAKANAPRAVE", order.start.marks.naprava);
            // Number 0 leaves the numbering to the data layer at the insert. The order carries no
            // number, since the one proposed in the window may have been taken by another station.
            NoteId{context.vrstaProdaje, context.enota, context.oznakaDokumenta, context.vrstaPrometa, 0}.setInto(h);
            h.setInteger(u"DATUMDOKUMENTA", order.date);
            h.setInteger(u"REFERENT", order.referent);
            h.setInteger(u"PARTNER", order.start.partner);
            // The status left empty by CancelStart gets its default here; a longer one is cut to
            // its first character.
            h.setText(u"STATUSPARTNERJA", order.start.statusPartnerja.isEmpty() ? QStringLiteral("D")
                                                                                : order.start.statusPartnerja.left(1));
            // The new header points back to the cancelled note through its number and date:
            // cancelling note 57 writes "57" here and that note's date below.
            h.setText(u"STEVILKADOBAVNICE", QString::number(order.start.note.stevilkaDokumenta));
            h.setInteger(u"DATUMDOBAVNICE", order.start.date);
            h.setText(u"IZDAL", order.referentName.left(20));
            h.setText(u"OPOMBEDOKUMENTA1", order.opombe);
            h.setText(u"NACINPLACILA", order.nacinPlacila);
            // Quiet, because the error goes into the result's text and is shown after the
            // transaction.
            if (dok.insert(Report::Quiet) != Status::Ok) {
                headerFailed(dok.lastError());
                return false;
            }
            // Read back only after the insert, when the record holds the number given by the
            // layer; the copied lines need this identity as their target.
            result.note = NoteId::of(dok.record());
            // The cancelling lines keep the dates they had on the cancelled note.
            const stock::CopyResult copied = files.posting().copyLines(
                stockDocument(order.start.note), stockDocument(result.note), stock::PostingVariant::CancellingNote,
                context.posting(order.window));
            // One line that failed fails the document. The text names that line, and the error
            // code comes from the lines file, not from the headers.
            if (!copied.last.ok()) {
                result.postingMessages = copied.last.messages;
                result.text = QStringLiteral(" Napaka pri dodajanju postavke dokumenta št. ") +
                              QString::number(copied.failedLine) + QStringLiteral("| Oznaka: ") +
                              fileErrorCodeAndText(lines.lastError()) + cancel::kRetry;
                return false;
            }
            result.lines = copied.posted;
            return true;
        },
        headerFailed);
    if (result.ok) {
        result.title = cancel::kDoneTitle;
        result.text.clear();
    }
    return result;
}

// --- the window without its widgets -----------------------------------------------------------

CancelNoteWindow::CancelNoteWindow(platform::ui::WindowContext& context, CancelStart start)
    : MakingWindow(context), start_(std::move(start))
{
}

// The window must be owned by a shared_ptr, as it registers itself with shared_from_this(). A
// second open() while it is open returns false, keeps the first callback and never calls the new
// one.
bool CancelNoteWindow::open(std::function<void(std::optional<NoteId>)> done)
{
    if (frame_.isOpen())
        return false;
    done_ = std::move(done);
    DataContext& data = context_.data();
    // Kind and sales type have to be set before lookUpKind(), which reads both for the texts and
    // the proposed number.
    kind_ = start_.note.vrstaPrometa;
    salesType_ = start_.note.vrstaProdaje;
    const auto unit = shell::documentprint::readUnit(data, start_.note.enota);
    warehouseName_ = unit ? unit->text(u"NAZIV") : QString();
    referent_.set(start_.referent);
    date_ = start_.today;
    nacinPlacila_ = start_.nacinPlacila;
    // Set directly, not through setOpombe(): the text with its number stays well below the 80
    // characters kept there.
    opombe_ = QStringLiteral("STORNO DOBAVNICE ŠT. ") + QString::number(start_.note.stevilkaDokumenta);
    // The kind picker offers the kinds of delivery notes while the window is open.
    frame_.open(kCancelNoteMark, [this] { cancel(); });
    lookUpKind();
    OpenWindows<CancelNoteWindow>::add(shared_from_this());
    // Through openMakingWindow the view is built only after open() returns, so changed is still
    // empty then and this does nothing; it serves a caller that set changed beforehand.
    notify();
    return true;
}

// Brings the texts and the number in line with kind_ and salesType_. It does not notify, so the
// caller does that once everything is set. Kind 0 or an unknown kind empties both texts.
void CancelNoteWindow::lookUpKind()
{
    const auto kind = kind_ != 0 ? kindRecord(context_.data(), salesType_, kind_) : std::nullopt;
    kindDescription_ = kind ? kind->text(u"OPISPROMETA") : QString();
    documentName_ = kind ? kind->text(u"NAZIVDOKUMENTA") : QString();
    propose();
}

void CancelNoteWindow::propose()
{
    // The old number is dropped first, so an emptied kind shows none. madeNothing() also comes
    // here, because a number may have been used up since the last proposal.
    proposed_.reset();
    if (kind_ == 0)
        return;
    const NumberProposal p = proposeDocumentNumber(
        context_.data(), NoteId{salesType_, start_.note.enota, kCancelNoteMark, kind_, 0}, context_.window);
    proposed_ = p.number;
}

void CancelNoteWindow::setDate(platform::DayNumber day)
{
    // Any day is taken here: reachReferent() warns about an early one, and make() refuses an empty
    // or closed one.
    date_ = day;
    notify();
}

void CancelNoteWindow::reachReferent()
{
    // Only a warning, the date stays. If the cancelled note has day 1000, then 999 warns and 1000
    // does not; an empty date is left for make() to refuse.
    if (date_ > 0 && date_ < start_.date)
        platform::showMessage(cancel::kWarningTitle, cancel::kEarlierDate, platform::MessageIcon::Warning, {}, 1,
                              context_.window);
}

void CancelNoteWindow::setReferent(std::uint16_t code)
{
    referent_.set(code);
    notify();
}

bool CancelNoteWindow::typeKindDescription(const QString& text)
{
    const QString wanted = text.trimmed();
    // The sales type is empty after the kind was emptied, so the search falls back to the note's
    // own; otherwise it stays within the current one, which a picked kind may have changed.
    const QString salesType = salesType_.isEmpty() ? start_.note.vrstaProdaje : salesType_;
    std::optional<std::uint16_t> found;
    if (!wanted.isEmpty()) {
        platform::data::FileAccess& kinds = *context_.data().file(u"SFVRPROM");
        // If the code list does not open, nothing is found and the kind is emptied as for an
        // unknown text.
        if (kinds.open(Report::Quiet) == Status::Ok) {
            // The file's buffer is shared through the context, so the search puts it back as it
            // found it.
            const auto saved = kinds.saveBuffer();
            kinds.record().clear();
            kinds.record().setText(u"VRSTAPRODAJE", salesType);
            // With only the sales type filled in, the key positions before the first description
            // of that type, and next() then walks its kinds in description order.
            if (kinds.setPosition(u"SFVRPROM:OPISPROMETAKLJUC") == Status::Ok)
                while (!found && kinds.next(Report::Quiet) == Status::Ok &&
                       platform::clipped(kinds.record().text(u"VRSTAPRODAJE")) == salesType) {
                    const Record& k = kinds.record();
                    // Kinds of other marks are passed over without ending the walk. Case is folded
                    // on both sides, so "dob" finds "Dobavnica"; the loop ends at the first match.
                    if (k.text(u"OZNAKADOKUMENTA").trimmed() == kCancelNoteMark &&
                        platform::foldedCase(k.text(u"OPISPROMETA")).startsWith(platform::foldedCase(wanted)))
                        found = static_cast<std::uint16_t>(k.integer(u"VRSTAPROMETA"));
                }
            kinds.restoreBuffer(saved);
            (void)kinds.close(Report::Quiet);
        }
    }
    if (found)
        salesType_ = salesType;
    // Runs in either case: 0 empties the kind, and setKind() refreshes the texts, the number and
    // the view.
    setKind(found.value_or(0));
    return found.has_value();
}

// Keeps the kind and its sales type in step. Emptying the kind clears the type as well; a number
// typed after that gets the note's type, while a number typed over a picked kind keeps the picked
// one's type.
void CancelNoteWindow::setKind(std::uint16_t kind)
{
    kind_ = kind;
    if (kind == 0) {
        salesType_.clear();
    } else if (salesType_.isEmpty()) {
        salesType_ = start_.note.vrstaProdaje;
    }
    lookUpKind();
    notify();
}

void CancelNoteWindow::pickKind(platform::ui::Continuation done)
{
    frame_.pick(
        kindPicker ? kindPicker : procedureOr(QStringLiteral("IzborVRPROMEFilter"), codelists::IzborVRPROMEFilter),
        [this](Response r) {
            // Any other response leaves the kind and its number as they were.
            if (r != Response::Completed)
                return;
            // The picker leaves its choice in the file's buffer, so it is read at once. The sales
            // type is taken along because a kind is looked up under its type.
            const Record& k = context_.data().file(u"SFVRPROM")->record();
            kind_ = static_cast<std::uint16_t>(k.integer(u"VRSTAPROMETA"));
            salesType_ = k.text(u"VRSTAPRODAJE").trimmed();
            lookUpKind();
            notify();
        },
        std::move(done));
}

void CancelNoteWindow::pickReferent(platform::ui::Continuation done)
{
    referent_.pick(
        frame_, referentPicker, [this] { notify(); }, std::move(done));
}

// Checks the kind, then the date, and stops at the first refusal with the focus sent to the entry
// concerned and the window still open. Nothing is written before both pass.
void CancelNoteWindow::make()
{
    if (!frame_.isOpen())
        return;
    DataContext& data = context_.data();
    if (!cancelKindAccepted(data, salesType_, kind_)) {
        platform::showMessage(NoteSelection::kWrongKindTitle, NoteSelection::kWrongKindText,
                              platform::MessageIcon::Warning, {}, 1, context_.window);
        if (focus)
            focus(Focus::Kind);
        return;
    }
    // The later of the two closings counts: with the warehouse closed to day 1000 and the monthly
    // closing at 970, the limit is 1000.
    const platform::DayNumber closedTo =
        std::max(codelists::closedToDate(data, start_.note.enota), shell::globals().DatumZakljuceneMesecneObdelave);
    // The empty date is tested first, since it gets a message of its own instead of the one naming
    // the closed period.
    if (date_ <= 0 || codelists::inClosedPeriod(date_, closedTo)) {
        platform::showMessage(cancel::kWarningTitle,
                              date_ <= 0 ? QStringLiteral(" Vnesite datum storno dobavnice !")
                                         : QStringLiteral(" Datum storno dobavnice je v zaključenem obdobju (do ") +
                                               platform::Picture::parse(QStringLiteral("@d06.")).format(closedTo) +
                                               QStringLiteral(") !"),
                              platform::MessageIcon::Warning, {}, 1, context_.window);
        if (focus)
            focus(Focus::Date);
        return;
    }
    // The order is a copy of the entries, so the writing does not depend on the window. The
    // proposed number is left out on purpose of the data layer's own numbering.
    CancelOrder order;
    order.start = start_;
    order.vrstaProdaje = salesType_;
    order.kind = kind_;
    order.date = date_;
    order.referent = referent_.code();
    order.referentName = referent_.name();
    order.nacinPlacila = nacinPlacila_;
    order.opombe = opombe_;
    order.window = context_.window;
    const CancelResult result = makeCancellingNote(data, order);
    // madeNothing() proposes the number afresh and puts the focus on "PREKLIČI"; the entries stay,
    // so the user can try again.
    if (!result.ok) {
        result.show(context_.window);
        return madeNothing();
    }
    platform::showMessage(cancel::kDoneTitle, cancel::kDone, platform::MessageIcon::Information, {}, 1,
                          context_.window);
    // Has to be the last step: closeMaking() keeps the window alive only until its own end, so no
    // member may be touched afterwards.
    finish(result.note);
}

// --- the list's side ------------------------------------------------------------------------

void cancelHighlightedNote(NoteList& list, std::function<void(bool windowRan, std::optional<NoteId> made)> done)
{
    // done gets false when the user or a check stops before the window, and true once the window
    // has closed, with no note if it was cancelled.
    platform::ui::ListController& notes = list.notes();
    platform::ui::WindowContext& context = notes.context();
    // Holds done by reference, which works because every stop comes before done is moved into the
    // window's callback.
    const auto stop = [&done] {
        if (done)
            done(false, std::nullopt);
    };
    if (notes.highlighted() < 0) {
        platform::showMessage(cancel::kListTitle, cancel::kNoNotes, platform::MessageIcon::Warning, {}, 1,
                              context.window);
        return stop();
    }
    // The identity is copied from the row, so the messages and reads below no longer depend on the
    // highlight.
    const NoteId id = NoteId::of(notes.rowRecord(notes.highlighted()));
    // The list's row may outlive its note: another station can delete it before either read.
    const auto gone = [&] {
        platform::showMessage(cancel::kListTitle, cancel::gone(id.stevilkaDokumenta), platform::MessageIcon::Warning,
                              {}, 1, context.window);
        stop();
    };
    const auto start = CancelStart::of(context.data(), id, list.context(), platform::today(),
                                       FiscalMarks::of(shell::globals()));
    if (!start)
        return gone();
    // Read a second time because CancelStart does not carry the two fields tested below, and the
    // note may have vanished between the reads.
    const auto header = storedNote(context.data(), id);
    if (!header)
        return gone();
    const QStringList yesNo{QStringLiteral("Yes"), QStringLiteral("No")};
    // A note not transferred to an invoice skips the question. Answer 1 is "Yes"; any other answer
    // stops. A note that is both invoiced and closed gets both questions, then the general one.
    if (header->integer(u"PRENOSNARACUN") == 1 &&
        platform::showMessage(cancel::kListTitle, cancel::invoicedQuestion(id.stevilkaDokumenta),
                              platform::MessageIcon::Question, yesNo, 2, context.window) != 1)
        return stop();
    if (header->text(u"STATUS").trimmed() == u"Z" &&
        platform::showMessage(cancel::kListTitle, cancel::bookedQuestion(id.stevilkaDokumenta),
                              platform::MessageIcon::Question, yesNo, 2, context.window) != 1)
        return stop();
    if (platform::showMessage(cancel::kQuestionTitle, cancel::goOnQuestion(id.stevilkaDokumenta),
                              platform::MessageIcon::Question, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2,
                              context.window) != 1)
        return stop();
    openMakingWindow<CancelNoteView>(std::make_shared<CancelNoteWindow>(context, *start),
                                     [done = std::move(done)](std::optional<NoteId> made) {
                                         // The callback may be empty; the window then closes
                                         // without telling anyone.
                                         if (done)
                                             done(true, made);
                                     });
}

}  // namespace delivery
