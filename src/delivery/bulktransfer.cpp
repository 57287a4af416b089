/*
 * Moves delivery notes into invoices in one run, either gathering a customer's notes on one
 * invoice or giving each note its own. The notes are collected and sorted first, then handed one
 * by one to the single-note transfer, and at the end the transferred ones are read again to
 * confirm their mark. The window object holds the order and the looked-up texts without any
 * widgets; the view forwards input to it and redraws when it reports a change. Progress callbacks
 * run through both steps, and a false answer from them cancels the work that is left.
 */
#include "delivery/bulktransfer.h"

#include <algorithm>
#include <array>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/transactionkinds.h"
#include "delivery/invoicetransfer.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/datefield.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/pickerhandback.h"
#include "platform/ui/windowconventions.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "shell/transferwindow.h"

namespace delivery {

using platform::DayNumber;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using namespace platform::ui;

namespace {

// The remembered mode of this window: "Skupno" until one is chosen.
BulkMode& lastMode()
{
    // Shared by the windows of one program run: setMode writes it and the constructor reads it, so
    // a window opened later starts in the mode chosen last. It is not stored beyond the run.
    static BulkMode mode = BulkMode::Skupno;
    return mode;
}

const DayNumber kFrom = platform::dayFromCivil(1999, 1, 1);

using SortKey = std::array<QString, 5>;

// Numbers are compared as text, so partner 10 sorts before partner 9. That is enough here: the
// bulk transfer needs a customer's notes next to each other, not customers in numeric order. The
// partner therefore has to stay the first element for "Skupno".
SortKey sortKey(const CollectedNote& n, BulkMode mode)
{
    const NoteId& id = n.id;
    if (mode == BulkMode::Skupno)
        return {QString::number(n.partner), id.vrstaProdaje, id.oznakaDokumenta, QString::number(id.vrstaPrometa),
                QString::number(id.enota)};
    // Each note gets its own invoice in this mode, so the partner plays no part in the order. The
    // constant last element only fills the array to the same length as the other key.
    return {id.vrstaProdaje, QString::number(id.enota), id.oznakaDokumenta, QString::number(id.vrstaPrometa),
            QStringLiteral("0")};
}

QString noteText(const NoteId& id)
{
    return QStringLiteral("%1/%2 (skl. %3)").arg(id.vrstaPrometa).arg(id.stevilkaDokumenta).arg(id.enota);
}

const platform::Picture& bulkDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@D06.B");
    return p;
}

}  // namespace

// Reads the notes of one sales type in date order and keeps those of the right mark and kind that
// are dated from 1999 up to the order's date, belong to the chosen customer (0 takes every
// customer) and are neither transferred nor held back. An empty result means either that nothing
// qualifies or that the file could not be opened.
std::vector<CollectedNote> collectNotes(DataContext& data, const BulkOrder& order)
{
    std::vector<CollectedNote> out;
    FileAccess& notes = *data.file(u"DOKUMENT");
    const bool opened = !notes.isOpen();
    if (opened && notes.open(Report::Quiet) != Status::Ok)
        return out;
    {
        // A caller may be in the middle of using this file, so its buffer and position are put
        // back after the scan. The inner block ends the two saved objects before the file is
        // closed.
        const FileAccess::SavedBuffer saved = notes.saveBuffer();
        const FileAccess::SavedPosition position = notes.savePosition();
        Record& n = notes.record();
        // The range takes its sales type from the record buffer, so the buffer is cleared and
        // filled before setRange. Within the range the notes come by date, which is what lets the
        // loop stop at the first later one.
        n.clear();
        n.setText(u"VRSTAPRODAJE", bulk::kNoteSalesType);
        if (notes.setRange(u"DOK:DATUMKLJUC", 1) == Status::Ok) {
            while (notes.next(Report::Quiet) == Status::Ok) {
                const DayNumber date = n.day(u"DATUMDOKUMENTA");
                if (date > order.doDatuma)
                    break;  // date order
                if (date < kFrom || n.text(u"OZNAKADOKUMENTA") != shell::marks::kDeliveryNote ||
                    n.integer(u"VRSTAPROMETA") != bulk::kNoteKind)
                    continue;
                if (order.customer != 0 && n.integer(u"PARTNER") != order.customer)
                    continue;
                if (n.integer(u"PRENOSNARACUN") != 0 || platform::clipped(n.text(u"STATUS")) == u"P")
                    continue;  // transferred, or held back
                out.push_back({NoteId::of(n), std::uint32_t(n.integer(u"PARTNER")), date});
            }
        }
        notes.restoreBuffer(saved);
        notes.restorePosition(position);
    }
    if (opened)
        (void)notes.close(Report::Quiet);  // only read
    // The stable sort keeps the date order of the scan among notes with equal keys.
    std::stable_sort(out.begin(), out.end(), [mode = order.mode](const CollectedNote& a, const CollectedNote& b) {
        return sortKey(a, mode) < sortKey(b, mode);
    });
    return out;
}

namespace {

// The locking step: every transferred note read again by its key and its mark (written
// with its invoice) confirmed; a note that cannot be read or is not marked is listed as
// transferred but unconfirmed. The mark is not written again: a station that took it off
// deleted the invoice or its lines.
QString lockReadFailed(const platform::data::FileError& e)
{
    return bulk::kLockReadFailed + QString::number(e.code) + QStringLiteral(" - ") + e.text;
}

// Checks the marks without writing. Notes that fail the check are added to `result.unconfirmed`;
// their transfer still counts. After a cancel the notes not yet reached are not listed, and only
// `lockCancelled` tells that the check is incomplete.
void confirmLocks(DataContext& data, const std::vector<NoteId>& transferred, const BulkProgress& progress,
                  BulkResult& result)
{
    const int total = int(transferred.size());
    // The call with 0 announces the step and its total before the first note is read. A cancel at
    // this point counts only when there was something to confirm.
    if (progress && !progress(BulkStage::Lock, 0, total)) {
        result.lockCancelled = total > 0;
        return;
    }
    FileAccess& notes = *data.file(u"DOKUMENT");
    const bool opened = !notes.isOpen();
    if (opened && notes.open(Report::Quiet) != Status::Ok) {
        // With the file closed to us no note can be checked, so every transferred one is listed
        // with the same open error.
        for (const NoteId& id : transferred)
            result.unconfirmed.push_back({id, lockReadFailed(notes.lastError())});
        return;
    }
    {
        const FileAccess::SavedBuffer saved = notes.saveBuffer();
        const FileAccess::SavedPosition position = notes.savePosition();
        int done = 0;
        for (const NoteId& id : transferred) {
            // The buffer is cleared before the key is set, so nothing of the note read before is
            // left in it when the next one is fetched.
            notes.record().clear();
            id.setInto(notes.record());
            if (notes.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok)
                result.unconfirmed.push_back({id, lockReadFailed(notes.lastError())});
            else if (notes.record().integer(u"PRENOSNARACUN") != 1)
                result.unconfirmed.push_back({id, bulk::kNotMarked});
            ++done;
            if (progress && !progress(BulkStage::Lock, done, total)) {
                // A cancel that arrives with the last note changes nothing, as all the marks have
                // been read by then.
                result.lockCancelled = done < total;
                break;
            }
        }
        notes.restoreBuffer(saved);
        notes.restorePosition(position);
    }
    if (opened)
        (void)notes.close(Report::Quiet);  // only read
}

}  // namespace

QString bulkStageText(BulkStage stage)
{
    return stage == BulkStage::Transfer ? bulk::kProgressTransfer : bulk::kProgressLock;
}

// Runs collecting, transfer and confirmation in that order. A note that is refused is skipped with
// its reason and the run goes on; a failure of the store ends it. Confirmation is left out after a
// stop or a cancel, although notes transferred up to then stay transferred and counted. For
// customers 7, 7 and 9 with no refusals, "Skupno" makes two invoices and "Ločeno" three.
BulkResult transferNotesInBulk(DataContext& data, const BulkOrder& order, const BulkProgress& progress)
{
    BulkResult result;
    const std::vector<CollectedNote> notes = collectNotes(data, order);
    if (progress && !progress(BulkStage::Transfer, 0, int(notes.size()))) {
        result.cancelled = !notes.empty();
        return result;
    }
    std::optional<std::int32_t> invoice;  // the invoice being built ("Skupno")
    std::uint32_t invoiceCustomer = 0;
    std::vector<NoteId> transferred;
    int done = 0;
    for (const CollectedNote& n : notes) {
        TransferOrder o;
        o.note = n.id;
        o.invoiceKind = order.invoiceKind;
        o.invoiceUnit = order.mainUnit;
        o.datumRacuna = order.doDatuma;
        // The payment term runs from the invoice date, not from the date of the note: an invoice
        // of 10 June with 30 days falls due on 10 July, however old the note is. The service date
        // below does keep the note's own day.
        o.datumPlacila = order.doDatuma + creditDays(data, n.partner, order.firmDays).days;
        o.datumStoritve = n.date;
        o.nacinPlacila = QStringLiteral("B");
        o.marks = order.marks;
        // A note joins the open invoice only if the last successful transfer was for the same
        // customer. This relies on the sort by partner: with customers 7, 9, 7 the third note
        // would start a second invoice for 7.
        const bool joins = order.mode == BulkMode::Skupno && invoice && invoiceCustomer == n.partner;
        if (joins) {
            o.mode = TransferMode::ExistingInvoice;
            o.existingNumber = *invoice;
        }
        const TransferResult r = transferNote(data, o);
        if (r.ok()) {
            ++result.transferred;
            transferred.push_back(n.id);
            // Joined notes add nothing to the count, so it gives the invoices created, not the
            // notes moved.
            if (!joins)
                ++result.invoices;
            // Set after a success only. When a note is refused, the open invoice stays as it was
            // and the customer's next note can still join it; if the customer's first note is
            // refused, the next one starts the invoice.
            invoice = r.invoice.stevilkaDokumenta;
            invoiceCustomer = n.partner;
        } else if (r.storeFailed) {
            // The note that met the store failure is also listed as skipped, so the user sees at
            // which one the run ended. The notes after it are not tried.
            result.stopped = true;
            result.stopReason = r.text;
            result.skipped.push_back({n.id, r.text});
            break;
        } else {
            result.skipped.push_back({n.id, r.text});
        }
        ++done;
        if (progress && !progress(BulkStage::Transfer, done, int(notes.size()))) {
            // Cancelling after the last note is not a cancel: all the work is done, and the run
            // goes on to confirm the marks.
            result.cancelled = done < int(notes.size());
            break;
        }
    }
    if (!result.stopped && !result.cancelled)
        confirmLocks(data, transferred, progress, result);
    return result;
}

namespace {

// A heading and the notes under it, each with why (the first 25).
QString notesUnder(const QString& heading, const std::vector<SkippedNote>& notes)
{
    QString text = heading + u'|';
    constexpr std::size_t kListed = 25;
    for (std::size_t i = 0; i < notes.size() && i < kListed; ++i) {
        // The message text uses "|" to separate its lines, so one inside a reason is replaced;
        // otherwise a reason would break into lines of its own.
        QString reason = notes[i].reason;
        reason.replace(u'|', u' ');
        text += QStringLiteral("| ") + noteText(notes[i].note) + QStringLiteral(": ") + reason.simplified();
    }
    // With 30 notes the first 25 are listed and the closing line says "... in še 5".
    if (notes.size() > kListed)
        text += QStringLiteral("| ... in še %1").arg(notes.size() - kListed);
    return text;
}

}  // namespace

void showBulkResult(const BulkResult& result, QWidget* parent)
{
    // The count is shown in every case, even when it is 0. A second message follows only if notes
    // were skipped or unconfirmed, or the run ended early.
    platform::showMessage(bulk::kDoneTitle, bulk::kDone + QString::number(result.transferred),
                          platform::MessageIcon::Information, {}, 1, parent);
    QStringList parts;
    if (!result.skipped.empty())
        parts << notesUnder(bulk::kNotTransferred, result.skipped);
    if (!result.unconfirmed.empty())
        parts << notesUnder(bulk::kUnconfirmed, result.unconfirmed);
    // At most one of the three applies: the transfer loop ends at the first stop or cancel, and
    // the confirmation that can set `lockCancelled` runs only after neither.
    if (result.stopped)
        parts << bulk::kStoppedByStore;
    else if (result.cancelled)
        parts << bulk::kCancelled;
    else if (result.lockCancelled)
        parts << bulk::kLockCancelled;
    if (!parts.isEmpty())
        platform::showMessage(bulk::kSkippedTitle, parts.join(QStringLiteral("||")), platform::MessageIcon::Warning,
                              {}, 1, parent);
}

// --- the window --------------------------------------------------------------------------------------

BulkTransferWindow::BulkTransferWindow(WindowContext& context) : context_(context)
{
    // The settings are copied once, so a change of the globals while the window is open does not
    // reach this order. Nothing is read from the files here; open() does that.
    const shell::Globals& g = shell::globals();
    order_.doDatuma = platform::today();
    order_.mode = lastMode();
    order_.mainUnit = g.OSNOVNAENOTA;
    order_.firmDays = g.DniValuteFirme;
    order_.marks = FiscalMarks::of(g);
    order_.invoiceKind = shell::kinds::kInvoice;
}

void BulkTransferWindow::open()
{
    // Call this after `changed` is set: the notification at the end is what fills the view for the
    // first time.
    lookUpKind();
    const auto unit = shell::readAside(*context_.data().file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                       [this](Record& r) { r.setInteger(u"ENOTA", order_.mainUnit); });
    warehouseName_ = unit ? unit->text(u"NAZIV") : QString();
    notify();
}

void BulkTransferWindow::notify()
{
    if (changed)
        changed();
}

void BulkTransferWindow::setMode(BulkMode mode)
{
    order_.mode = mode;
    lastMode() = mode;
    notify();
}

// Reads the kind aside and keeps its two texts. Kind 0 and a kind that does not exist both leave
// them empty, and proceedFocused takes the empty description as a missing choice.
void BulkTransferWindow::lookUpKind()
{
    const auto kind = order_.invoiceKind == 0
                          ? std::nullopt
                          : shell::readAside(*context_.data().file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [this](Record& r) {
                                r.setText(u"VRSTAPRODAJE", bulk::kNoteSalesType);
                                r.setText(u"OZNAKADOKUMENTA", transfer::kInvoiceMark);
                                r.setInteger(u"VRSTAPROMETA", order_.invoiceKind);
                            });
    kindDescription_ = kind ? kind->text(u"OPISPROMETA") : QString();
    documentName_ = kind ? kind->text(u"NAZIVDOKUMENTA") : QString();
}

void BulkTransferWindow::setInvoiceKind(std::uint16_t kind)
{
    order_.invoiceKind = kind;
    lookUpKind();
    notify();
}

void BulkTransferWindow::pickInvoiceKind(Continuation done)
{
    const WindowProcedure picker =
        shell::windowProcedureOr(QStringLiteral("IzborVRPROMEFilter"), codelists::IzborVRPROMEFilter);
    // The picker's filter goes with the call: sales type "V", mark "F".
    context_.values.insert(shell::handover::VrstaProdaje, bulk::kNoteSalesType);
    context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, transfer::kInvoiceMark);
    // The window may be gone by the time the picker answers. The weak pointer expires with it, and
    // the callback then leaves `this` alone but still calls `done`, so the caller's own
    // continuation is not lost.
    std::weak_ptr<int> alive = life_;
    picker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired()) {
            context_.values.remove(codelists::contextkey::OznakaSfvrpromDokumenta);
            // The picker leaves the chosen kind in the SFVRPROM buffer, so it is read from there
            // before anything else uses that file. Any other response keeps the kind as it was.
            if (r == Response::Completed)
                setInvoiceKind(std::uint16_t(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA")));
        }
        if (done)
            done(r);
    });
}

// Builds the name and address shown for the customer. Code 0 and an unknown code clear both, so
// the texts of an earlier customer do not stay on the screen.
void BulkTransferWindow::lookUpCustomer()
{
    const auto partner = order_.customer == 0
                             ? std::nullopt
                             : shell::readAside(*context_.data().file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                                [this](Record& r) { r.setInteger(u"SIFRA", order_.customer); });
    if (!partner) {
        customerName_.clear();
        customerAddress_.clear();
        return;
    }
    customerName_ = platform::clipped(partner->text(u"NAZIV"));
    // The post office is found by country and postal number together. If it is missing, the
    // address simply ends after the number.
    const auto post = shell::readAside(*context_.data().file(u"SFPTT"), u"SFPTT:STEVILKAKLJUC", [&partner](Record& r) {
        r.setText(u"OZNAKADRZAVE", partner->text(u"DRZAVA"));
        r.setText(u"POSTNASTEVILKA", partner->text(u"POSTNASTEVILKA"));
    });
    customerAddress_ = partner->text(u"NASLOV").trimmed() + QStringLiteral(",  ") +
                       partner->text(u"POSTNASTEVILKA").trimmed() + QStringLiteral("  ") +
                       (post ? post->text(u"NAZIVPOSTE").trimmed() : QString());
}

void BulkTransferWindow::setCustomer(std::uint32_t code)
{
    order_.customer = code;
    lookUpCustomer();
    notify();
}

// Takes the first partner, in name order, whose name begins with the typed text, ignoring case:
// "al" picks "Alfa" if no earlier name begins so. Empty text, no match and a file that cannot be
// opened all give code 0, which means every customer; proceedFocused asks before running with
// that.
void BulkTransferWindow::typeCustomerName(const QString& name)
{
    const QString wanted = name.trimmed();
    std::uint32_t code = 0;
    if (!wanted.isEmpty()) {
        FileAccess& partners = *context_.data().file(u"SFPARTN");
        const bool opened = !partners.isOpen();
        if (!opened || partners.open(Report::Quiet) == Status::Ok) {
            const FileAccess::SavedBuffer saved = partners.saveBuffer();
            partners.record().clear();
            partners.record().setText(u"NAZIV", wanted);
            // Positioning finds only the place where the name would stand, and the record read
            // next may be a quite different partner. The comparison of the beginning decides
            // whether it counts.
            if (partners.setPosition(u"SFPARTN:NAZIVKLJUC") == Status::Ok &&
                partners.next(Report::Quiet) == Status::Ok &&
                partners.record().text(u"NAZIV").startsWith(wanted, Qt::CaseInsensitive))
                code = std::uint32_t(partners.record().integer(u"SIFRA"));
            partners.restoreBuffer(saved);
            if (opened)
                (void)partners.close(Report::Quiet);
        }
    }
    setCustomer(code);
}

void BulkTransferWindow::pickCustomer(Continuation done)
{
    const WindowProcedure picker = shell::windowProcedureOr(QStringLiteral("BrowseSFPARTN"), partners::BrowseSFPARTN);
    std::weak_ptr<int> alive = life_;
    picker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && r == Response::Completed)
            setCustomer(std::uint32_t(context_.data().file(u"SFPARTN")->record().integer(u"SIFRA")));
        if (done)
            done(r);
    });
}

// The gate before proceed(): the view starts the transfer only on true. On false the focus has
// been moved to where the user can go on, the cancel button for missing data or the customer field
// after a "no".
bool BulkTransferWindow::proceedFocused()
{
    // The kind is read again because the stored record may have changed since it was chosen.
    lookUpKind();
    if (warehouseName_.trimmed().isEmpty() || order_.mainUnit == 0 || order_.invoiceKind == 0 ||
        kindDescription_.trimmed().isEmpty()) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), bulk::kMissing, platform::MessageIcon::Warning, {}, 1,
                              context_.window);
        if (focus)
            focus(Focus::Cancel);
        return false;
    }
    // Without a customer the run takes the notes of every partner, so the user has to agree to it
    // first.
    if (order_.customer == 0 && !platform::askYesNo(QStringLiteral(" OPOZORILO"), bulk::kNoCustomer,
                                                    {QStringLiteral("Da"), QStringLiteral("Ne")}, 2, context_.window)) {
        if (focus)
            focus(Focus::Customer);
        return false;
    }
    return true;
}

void BulkTransferWindow::help()
{
    platform::showMessage(bulk::kHelpTitle, bulk::kHelp, platform::MessageIcon::Information, {}, 1, context_.window);
}

void BulkTransferWindow::proceed(std::function<void(const BulkResult&)> done)
{
    // The run works on a copy, so later changes in the window do not alter an order under way.
    const BulkOrder order = order_;
    // With no window to show progress in, the transfer runs straight through here without a
    // progress callback and cannot be cancelled.
    if (!context_.window) {
        const BulkResult result = transferNotesInBulk(context_.data(), order);
        showBulkResult(result, nullptr);
        if (done)
            done(result);
        return;
    }
    // Shared by the work and the closing callback, which may both outlive this function, so it
    // cannot be a local value.
    auto result = std::make_shared<BulkResult>();
    QWidget* window = context_.window;
    // The work reads its data through the pass's own control, not through the window's context.
    // Messages wait for the second callback, after the pass has ended, and `done` comes after
    // them, so the view closes once the user has seen the result.
    platform::report::runWithProgress(
        context_,
        {.procedure = bulk::kProcedure, .texts = platform::report::ProgressTexts::process(bulk::kProgressCollect)},
        [order, result](platform::report::PassControl& control) {
            *result = transferNotesInBulk(control.data(), order, [&control](BulkStage stage, int n, int total) {
                if (n == 0)  // a step begins: the notes go into invoices, then their marks
                    control.setUserText(bulkStageText(stage));
                return control.step(n, total);
            });
            return platform::report::PassOutcome::Completed;  // its messages follow
        },
        [window, result, done](platform::report::PassOutcome) {
            showBulkResult(*result, window);
            if (done)
                done(*result);
        });
}

// --- the view ----------------------------------------------------------------------------------------

BulkTransferView::BulkTransferView(WindowContext& context, QWidget* parent) : QWidget(parent), window_(context)
{
    if (!context.window)
        context.window = this;
    setWindowTitle(bulk::kTitle);
    platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Prenos dobavnic do datuma:"), this), row, 0);
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("GLO:DoDatuma"));
    grid->addWidget(date_, row, 1);
    auto* calendar = platform::ui::DateField::makeButton(this);
    calendar->setToolTip(QStringLiteral("Izberi datum"));
    // F6 and the button open the calendar on the date; a date chosen is taken as typed.
    platform::ui::DateField::attach(*date_, bulkDatePicture(), calendar);
    grid->addWidget(calendar, row++, 2, Qt::AlignLeft);
    auto* modeBox = new QWidget(this);
    auto* modeRow = new QHBoxLayout(modeBox);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->addWidget(new QLabel(QStringLiteral(" Način prenosa"), modeBox));
    auto* group = new QButtonGroup(this);
    modes_[0] = new QRadioButton(QStringLiteral("Skupno"), modeBox);
    modes_[1] = new QRadioButton(QStringLiteral("Ločeno"), modeBox);
    for (int i = 0; i < 2; ++i) {
        modes_[i]->setToolTip(QStringLiteral("Zbirno - vse izbrane dobavnice na en račun\nLočeno - vsaka izbrana "
                                             "dobavnica na svoj račun"));
        // The button ids are the BulkMode values 1 and 2. The click handler casts the id to the
        // mode and refresh() subtracts 1 to find the button, so the order of the buttons and the
        // enum must agree.
        group->addButton(modes_[i], i + 1);
        modeRow->addWidget(modes_[i]);
    }
    grid->addWidget(modeBox, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Za poslovnega partnerja (kupca):"), this), row, 0);
    customer_ = new QLineEdit(this);
    customer_->setObjectName(QStringLiteral("SFPARTN:NAZIV"));
    grid->addWidget(customer_, row, 1);
    auto* pickCustomer = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(pickCustomer, row++, 2);
    address_ = displayField(this, 40);
    grid->addWidget(address_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Opis dokumenta:"), this), row, 0);
    kindDescription_ = displayField(this, 30);
    grid->addWidget(kindDescription_, row, 1);
    kind_ = new QLineEdit(this);
    kind_->setObjectName(QStringLiteral("GLO:VRSTAPROMETARACUN"));
    kind_->setMaximumWidth(kind_->fontMetrics().averageCharWidth() * 6);
    grid->addWidget(kind_, row, 2);
    auto* pickKind = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(pickKind, row++, 3, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Naziv dokumenta:"), this), row, 0);
    documentName_ = displayField(this, 30);
    grid->addWidget(documentName_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), row, 0);
    warehouse_ = displayField(this, 40);
    grid->addWidget(warehouse_, row++, 1);
    auto* buttons = new QHBoxLayout;
    auto* proceed = new QPushButton(QStringLiteral("Prenesi"), this);
    auto* cancel = new QPushButton(QStringLiteral("Prekliči - izhod"), this);
    auto* help = new QPushButton(QStringLiteral("Pomoč"), this);
    buttons->addStretch(1);
    buttons->addWidget(proceed);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    grid->addLayout(buttons, row, 0, 1, 4);

    // Both callbacks are set before open(), whose notification draws the first state. The input
    // signals are connected after it.
    window_.changed = [this] { refresh(); };
    window_.focus = [this, cancel](BulkTransferWindow::Focus f) {
        f == BulkTransferWindow::Focus::Cancel ? cancel->setFocus() : customer_->setFocus();
    };
    window_.open();
    // Text that is not a date leaves the order's date unchanged, and the refresh writes that date
    // back into the field.
    connect(date_, &QLineEdit::editingFinished, this, [this] {
        if (const auto day = bulkDatePicture().deformatDate(date_->text()))
            window_.setDoDatuma(*day);
        refresh();
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { window_.setMode(static_cast<BulkMode>(id)); });
    connect(customer_, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field with the name untouched does no new search. Without this test a
        // customer picked by code could be swapped for another partner whose name begins the same
        // way.
        if (!refreshing_ && customer_->text() != window_.customerName())
            window_.typeCustomerName(customer_->text());
    });
    // A pick or a cancel gives the focus back to the field picked for.
    connect(pickCustomer, &QPushButton::clicked, this, [this] {
        platform::ui::callPicker(*customer_, {}, [this](Continuation back) { window_.pickCustomer(std::move(back)); },
                                 {});
    });
    connect(kind_, &QLineEdit::editingFinished, this, [this] {
        // Text that is not a number becomes kind 0, which has no description and so stops the
        // transfer in proceedFocused.
        if (!refreshing_)
            window_.setInvoiceKind(std::uint16_t(kind_->text().trimmed().toUInt()));
    });
    connect(pickKind, &QPushButton::clicked, this, [this] {
        platform::ui::callPicker(*kind_, {}, [this](Continuation back) { window_.pickInvoiceKind(std::move(back)); },
                                 {});
    });
    connect(help, &QPushButton::clicked, this, [this] { window_.help(); });
    connect(cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(proceed, &QPushButton::clicked, this, [this, proceed] {
        if (!window_.proceedFocused())
            return;
        // The button stays disabled while the run is on, so a second click cannot start another
        // one. It need not be enabled again because the window closes at the end.
        proceed->setEnabled(false);
        window_.proceed([this](const BulkResult&) { closeWindow(); });
    });
}

// Writes the window object's state into the widgets. `refreshing_` tells the customer and kind
// handlers that the text comes from here and not from the user.
void BulkTransferView::refresh()
{
    refreshing_ = true;
    date_->setText(bulkDatePicture().format(static_cast<long long>(window_.doDatuma())).trimmed());
    modes_[int(window_.mode()) - 1]->setChecked(true);
    // While the user is in this field its text is left alone, so a refresh caused by something
    // else does not overwrite a half-typed name.
    if (!customer_->hasFocus())
        customer_->setText(window_.customerName());
    address_->setText(window_.customerAddress());
    kind_->setText(QString::number(window_.invoiceKind()));
    kindDescription_->setText(window_.kindDescription());
    documentName_->setText(window_.documentName());
    warehouse_->setText(QString::number(window_.warehouse()) + QStringLiteral("  ") + window_.warehouseName());
    refreshing_ = false;
}

void BulkTransferView::closeWindow()
{
    // Inside an MDI frame the frame itself is closed, since closing just the content would leave
    // it behind. The zero timer lets the current signal handler finish first, and the close is
    // dropped if the widget is destroyed before then.
    QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
    QTimer::singleShot(0, w, [w] { w->close(); });
}

QWidget* startIzborPrenosDobavnicvRacune(WindowContext& context) { return new BulkTransferView(context); }

// Ties the procedure name to the starter above. It has to run before the window is first asked for
// by that name.
void installBulkTransfer() { shell::installEntryProcedure(bulk::kProcedure, &startIzborPrenosDobavnicvRacune); }

}  // namespace delivery
