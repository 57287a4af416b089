/*
 * Gives a delivery note another customer, together with the invoice it is linked to and the other
 * notes on that invoice. The list's side reads the highlighted note, puts the questions and
 * gathers everything into a plan; the choice window then answers with a partner code, or with
 * nothing when cancelled. Only then does changeCustomer write, with the invoice and the notes in
 * one transaction, so they change together or not at all. Refusals are tested before the window
 * opens and again in the transaction, because the data may change while the user is choosing. The
 * window's logic lives apart from its dialog, so it also runs without widgets.
 */
#include "delivery/customerchange.h"


#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/warehouses.h"
#include "delivery/notelineform.h"
#include "delivery/notelist.h"
#include "delivery/openwindows.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/dialogframe.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace delivery {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;
using platform::ui::WindowProcedure;

namespace {


std::optional<Record> partnerOf(DataContext& data, std::uint32_t code)
{
    // Code 0 stands for "no customer" and is answered without a read, the same as a code that is
    // not found.
    if (code == 0)
        return std::nullopt;
    return shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                            [code](Record& r) { r.setInteger(u"SIFRA", code); });
}

// Why an invoice may not change its customer; empty when it may.
QString invoiceRefusal(DataContext& data, const Record& invoice)
{
    // A non-empty EOR refuses first, whatever the period; the closed period is looked at only for
    // an invoice without one.
    const QString eor = platform::clipped(invoice.text(u"EOR"));
    const std::int64_t number = invoice.integer(u"STEVILKADOKUMENTA");
    if (!eor.isEmpty())
        return QStringLiteral(" Račun štev. %1 je že registriran na FURS (EOR: %2),| zato mu ne morete zamenjati kupca !")
            .arg(number)
            .arg(eor);
    // The period is judged by the invoice's own warehouse and document date, not by those of the
    // notes linked to it.
    if (codelists::inClosedPeriod(data, static_cast<std::uint16_t>(invoice.integer(u"ENOTA")),
                                  invoice.day(u"DATUMDOKUMENTA")))
        return invoices::kClosedDocumentRefusal;
    return {};
}

// Used both before the choice window opens and inside the transaction, for a link whose invoice
// cannot be read.
QString strangeError(const FileError& error)
{
    return QStringLiteral(" Čudna napaka ...  Račun obstaja, program pa ga ne najde!|| ") + fileErrorCodeAndText(error) +
           QStringLiteral("|| Prekinitev menjave kupca na dobavnici in računu.");
}

// The notes linked to an invoice, in the links' order.
std::vector<NoteId> notesOf(DataContext& data, const invoices::InvoiceId& invoice)
{
    std::vector<NoteId> out;
    FileAccess& links = *data.file(u"RACDOB");
    if (links.open(Report::Quiet) != Status::Ok)
        return out;
    // The buffer and position are saved here and put back before the close, so a caller working on
    // the same links finds its record as it left it.
    const FileAccess::SavedBuffer buffer = links.saveBuffer();
    const FileAccess::SavedPosition position = links.savePosition();
    Record& r = links.record();
    r.clear();
    r.setText(u"VRSTAPRODAJE", invoice.vrstaProdaje);
    r.setText(u"RACOZNAKADOKUMENTA", invoice.oznakaDokumenta);
    r.setInteger(u"RACVRSTAPROMETA", invoice.vrstaPrometa);
    r.setInteger(u"RACSTEVILKADOKUMENTA", invoice.stevilkaDokumenta);
    // The range covers the four invoice fields just set, so the loop ends after this invoice's
    // last link and does not run on into the next invoice.
    if (links.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) == Status::Ok)
        while (links.next(Report::Quiet) == Status::Ok)
            out.push_back(NoteId::of(links.record()));
    links.restoreBuffer(buffer);
    links.restorePosition(position);
    (void)links.close(Report::Quiet);
    return out;
}

// Whether a note has a reverse-charge line.
bool hasReverseCharge(DataContext& data, const NoteId& note)
{
    FileAccess& lines = *data.file(u"DOKPROME");
    if (lines.open(Report::Quiet) != Status::Ok)
        return false;
    const FileAccess::SavedBuffer buffer = lines.saveBuffer();
    const FileAccess::SavedPosition position = lines.savePosition();
    bool found = false;
    // The buffer is emptied first, so the key holds only what the note's identity puts into it.
    lines.record().clear();
    note.setInto(lines.record());
    // The first line with a non-zero STOPNJADDVOBR settles the answer; the remaining lines are not
    // read.
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (!found && lines.next(Report::Quiet) == Status::Ok)
            found = !lines.record().decimal(u"STOPNJADDVOBR").isZero();
    lines.restoreBuffer(buffer);
    lines.restorePosition(position);
    (void)lines.close(Report::Quiet);
    return found;
}

}  // namespace

QString customerchange::linkedQuestion(std::int32_t invoice)
{
    return QStringLiteral(" Dobavnica je bila že prenesena v račun št.: ") + QString::number(invoice) +
           QStringLiteral("|| Želiš vseeno zamenjati kupca na dobavnici in računu ?");
}

// An empty text means the change was committed, so a successful run shows nothing here.
void CustomerChangeResult::show(QWidget* parent) const
{
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Warning, {}, 1, parent);
}

// --- the change -------------------------------------------------------------------------------

CustomerChangeResult changeCustomer(DataContext& data, const CustomerChangePlan& plan, std::uint32_t partner)
{
    // `ok` becomes true in one place, after the commit. Every other way out leaves a text saying
    // what stopped the change.
    CustomerChangeResult result;
    // The general title; failures that have a heading of their own replace it below.
    result.title = customerchange::kWarningTitle;
    const auto customer = partnerOf(data, partner);
    if (!customer) {
        result.text = customerchange::kNoCustomer;
        return result;
    }
    // One letter is kept: " DA" gives "D", and an empty field gives an empty status. The same
    // value is written below into the invoice and into every note, next to the partner's code.
    const QString status = customer->text(u"DDV").trimmed().left(1);
    // A customer whose status is not "D" cannot take a note with reverse-charge lines. Every note
    // of the plan is tested, including those that came along through the invoice, and the first
    // one found ends the run before the transaction begins.
    if (status != u"D")
        for (const NoteId& n : plan.notes)
            if (hasReverseCharge(data, n)) {
                result.title = lineform::kReverseChargeTitle;
                result.text = lineform::kReverseCharge + QStringLiteral("|| Dobavnica št. ") +
                              QString::number(n.stevilkaDokumenta) + QStringLiteral(" ima postavke z obrnjeno "
                                                                                    "davčno obveznostjo.");
                return result;
            }
    FileAccess& dok = *data.file(u"DOKUMENT");
    FileAccess& racuni = *data.file(u"RACUNI");
    FileAccess& units = *data.file(u"SFENOTE");  // read in the transaction: opened before it
    // Three files are opened in turn; when one fails, those already open are closed before
    // returning. The transaction starts only when all three are open.
    if (units.open(Report::Quiet) != Status::Ok) {
        result.text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(units.lastError());
        return result;
    }
    if (dok.open(Report::Quiet) != Status::Ok) {
        result.text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(dok.lastError());
        (void)units.close(Report::Quiet);
        return result;
    }
    if (racuni.open(Report::Quiet) != Status::Ok) {
        result.text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(racuni.lastError());
        (void)dok.close(Report::Quiet);
        (void)units.close(Report::Quiet);
        return result;
    }
    // Both files are moved to other records below, so their buffers and positions are kept here
    // and put back once the transaction is over.
    const FileAccess::SavedBuffer dokBuffer = dok.saveBuffer();
    const FileAccess::SavedPosition dokPosition = dok.savePosition();
    const FileAccess::SavedBuffer racBuffer = racuni.saveBuffer();
    const FileAccess::SavedPosition racPosition = racuni.savePosition();
    {
        // The block bounds the transaction's life: it has ended before the buffers are restored
        // and the files closed.
        DataContext::Transaction tx(data);
        // The text doubles as the error flag: while it is empty the work goes on, and the first
        // step that fills it keeps all later writes from happening.
        QString& text = result.text;
        if (!tx.ok())
            text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(tx.error());
        // The invoice goes first, if the note has one. It is read again and checked again, because
        // it may have been registered, closed or deleted while the choice window was open.
        if (text.isEmpty() && plan.invoice) {
            racuni.record().clear();
            plan.invoice->setInto(racuni.record());
            if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok) {
                text = strangeError(racuni.lastError());
            } else if (const QString why = invoiceRefusal(data, racuni.record()); !why.isEmpty()) {
                text = why;
            } else {
                racuni.record().setInteger(u"PARTNER", partner);
                racuni.record().setText(u"STATUSPARTNERJA", status);
                if (racuni.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
                    result.title = QStringLiteral(" OPOZORILO - SPREMEMBA NA RAČUNU");
                    text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(racuni.lastError()) +
                           QStringLiteral("|| Prekinitev menjave kupca na dobavnici in računu ") +
                           QString::number(plan.invoice->stevilkaDokumenta) + QStringLiteral(".");
                }
            }
        }
        // The notes follow the invoice. The test at the loop's head catches a failed invoice as
        // well as a failed update of the previous note, which sets the text without leaving the
        // loop.
        for (const NoteId& n : plan.notes) {
            if (!text.isEmpty())
                break;
            dok.record().clear();
            n.setInto(dok.record());
            // Reads the file's last error, so it has to be called straight after the call that
            // failed, before anything else uses the file.
            const auto failed = [&] {
                result.title = QStringLiteral(" OPOZORILO - SPREMEMBA NA DOBAVNICI");
                text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(dok.lastError()) +
                       QStringLiteral("|| Prekinitev menjave kupca na dobavnici ") +
                       QString::number(n.stevilkaDokumenta) + QStringLiteral(".");
            };
            if (dok.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok) {
                failed();
                break;
            }
            // Each note is judged by the closing date of its own warehouse. One closed note undoes
            // the whole change: with an invoice and two notes already written and the third note
            // closed, the text is set and all three writes are rolled back.
            if (noteLock(dok.record(), codelists::closedToDate(data, n.enota)).closed) {
                result.title = customerchange::kClosedTitle;
                text = customerchange::kClosed + QStringLiteral("|| Dobavnica št. ") +
                       QString::number(n.stevilkaDokumenta);
                break;
            }
            dok.record().setInteger(u"PARTNER", partner);
            dok.record().setText(u"STATUSPARTNERJA", status);
            if (dok.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
                failed();
        }
        // Commits only when no step left a text. A commit that fails reports its own error and
        // leaves `ok` unset.
        if (text.isEmpty()) {
            if (tx.commit())
                result.ok = true;
            else
                text = QStringLiteral(" Vrsta napake: ") + fileErrorCodeAndText(tx.error());
        } else if (tx.ok()) {
            tx.rollback();
        }
    }
    dok.restoreBuffer(dokBuffer);
    dok.restorePosition(dokPosition);
    racuni.restoreBuffer(racBuffer);
    racuni.restorePosition(racPosition);
    (void)dok.close(Report::Quiet);
    (void)racuni.close(Report::Quiet);
    (void)units.close(Report::Quiet);
    return result;
}

// --- MenjavaKupca -----------------------------------------------------------------------------

MenjavaKupca::MenjavaKupca(WindowContext& context, std::uint32_t oldCode, QString oldName)
    : context_(context), oldCode_(oldCode), oldName_(std::move(oldName))
{
}

MenjavaKupca::~MenjavaKupca() = default;

// The way to an open choice window for a caller that has no dialog.
MenjavaKupca* MenjavaKupca::topmost(const WindowContext& context)
{
    return OpenWindows<MenjavaKupca>::topmost(context);
}

// The object must already be held by a shared_ptr, since shared_from_this throws otherwise. `done`
// gets the chosen code, or nullopt after a cancel.
void MenjavaKupca::open(std::function<void(std::optional<std::uint32_t>)> done)
{
    done_ = context_.answering(std::move(done));
    open_ = true;
    // The context can cancel the window through this function; finish hands the ticket back.
    ticket_ = context_.windowOpened([this] { cancel(); });
    OpenWindows<MenjavaKupca>::add(shared_from_this());
}

// Every choice, typed or picked, goes through here. A code that is not found clears the earlier
// choice to 0 and an empty name, which confirm then refuses.
void MenjavaKupca::take(std::uint32_t code)
{
    const auto p = partnerOf(context_.data(), code);
    newCode_ = p ? code : 0;
    newName_ = p ? p->text(u"NAZIV") : QString();
    if (changed)
        changed();
}

void MenjavaKupca::typeName(const QString& text)
{
    if (!open_)
        return;
    FileAccess& partners = *context_.data().file(u"SFPARTN");
    std::uint32_t code = 0;
    if (partners.open(Report::Quiet) == Status::Ok) {
        const FileAccess::SavedBuffer buffer = partners.saveBuffer();
        const FileAccess::SavedPosition position = partners.savePosition();
        partners.record().clear();
        partners.record().setText(u"NAZIV", text);
        // Takes the first partner from the typed text onwards in the order of the name key: with
        // "Kos" and "Kovač" stored, "Kot" finds "Kovač". With nothing from there on, the code
        // stays 0 and the choice is cleared.
        if (partners.setPosition(u"SFPARTN:NAZIVKLJUC") == Status::Ok && partners.next(Report::Quiet) == Status::Ok)
            code = static_cast<std::uint32_t>(partners.record().integer(u"SIFRA"));
        partners.restoreBuffer(buffer);
        partners.restorePosition(position);
        (void)partners.close(Report::Quiet);
    }
    take(code);
}

void MenjavaKupca::pick(Continuation done)
{
    if (!open_)
        return;
    // The list may answer after this window is gone. The weak pointer is tested before any member
    // is touched, and `done` is called in either case.
    std::weak_ptr<int> alive = life_;
    const WindowProcedure* installed = shell::windowProcedure(u"BrowseSFPARTN");
    // The order of preference is a picker set on this object, then the registered procedure, then
    // the partner list itself. A registered entry may hold an empty function, hence the second
    // test.
    const WindowProcedure call = picker                       ? picker
                                 : installed && *installed ? *installed
                                                           : WindowProcedure(partners::BrowseSFPARTN);
    call(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        // The picked partner is the record left in the SFPARTN buffer, so it is read only when the
        // list ended with a selection.
        if (!alive.expired() && open_ && r == Response::Completed)
            take(static_cast<std::uint32_t>(context_.data().file(u"SFPARTN")->record().integer(u"SIFRA")));
        if (done)
            done(r);
    });
}

void MenjavaKupca::confirm()
{
    if (!open_)
        return;
    // The partner is read once more, as it may have been deleted since it was chosen. After the
    // message the window stays open for another choice.
    if (newCode_ == 0 || !partnerOf(context_.data(), newCode_)) {
        platform::showMessage(customerchange::kWarningTitle, customerchange::kNoCustomer,
                              platform::MessageIcon::Warning, {}, 1, context_.window);
        return;
    }
    finish(newCode_);
}

// Does nothing once the window has finished, so the dialog may call it again while closing without
// sending a second answer.
void MenjavaKupca::cancel()
{
    if (open_)
        finish(std::nullopt);
}

void MenjavaKupca::finish(std::optional<std::uint32_t> chosen)
{
    // Cleared before anything else, so a cancel arriving from the calls below returns at once.
    open_ = false;
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    // Keeps the object alive to the end of this method, even if leaving the list of open windows
    // gives up the last other reference.
    auto self = shared_from_this();
    OpenWindows<MenjavaKupca>::remove(this);
    if (closed)
        closed();
    // The answer goes out last, when the dialog has been told to close; the change and its
    // messages run from here.
    if (auto done = std::move(done_))
        done(chosen);
}

MenjavaKupcaView::MenjavaKupcaView(std::shared_ptr<MenjavaKupca> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
    setObjectName(customerchange::kProcedure);
    setWindowTitle(customerchange::kTitle);
    MenjavaKupca* w = window_.get();
    auto* grid = new QGridLayout;
    auto* oldCode = new QLabel(platform::Picture::parse(QStringLiteral("@n6")).format(static_cast<long long>(w->oldCode())),
                               this);
    auto* oldName = new QLabel(w->oldName(), this);
    oldName->setMinimumWidth(oldName->fontMetrics().averageCharWidth() * 60);
    grid->addWidget(new QLabel(QStringLiteral("STARI KUPEC"), this), 0, 0);
    grid->addWidget(oldCode, 0, 1);
    grid->addWidget(oldName, 0, 2);
    newCode_ = new QLabel(this);
    newName_ = new QLineEdit(this);
    newName_->setMaxLength(40);
    auto* lookup = new QToolButton(this);
    lookup->setArrowType(Qt::DownArrow);
    grid->addWidget(new QLabel(QStringLiteral("NOVI KUPEC"), this), 1, 0);
    grid->addWidget(newCode_, 1, 1);
    grid->addWidget(newName_, 1, 2);
    grid->addWidget(lookup, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("V redu"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("Prekliči"), this);
    // No default button: Enter presses the button that has the focus, and no other.
    for (QPushButton* b : {ok, cancelButton})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Leaving the field finishes editing even when nothing was typed. Without the comparison, a
    // partner picked from the list could be replaced by another of the same name, because the
    // search by name takes the first one.
    connect(newName_, &QLineEdit::editingFinished, this, [this, w] {
        if (newName_->text() != w->newName())
            w->typeName(newName_->text());
    });
    connect(lookup, &QToolButton::clicked, this, [w] { w->pick(); });
    connect(ok, &QPushButton::clicked, this, [w] { w->confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, [w] { w->cancel(); });
    // Both functions hold a bare pointer to this dialog, so the destructor has to clear them.
    w->changed = [this] { refresh(); };
    w->closed = [this] { accept(); };
    refresh();
}

MenjavaKupcaView::~MenjavaKupcaView()
{
    // The functions are cleared first, because cancel would otherwise call accept on a dialog
    // being destroyed. The cancel itself makes sure that a dialog removed without an answer still
    // reports nullopt.
    window_->changed = nullptr;
    window_->closed = nullptr;
    window_->cancel();
}

// Esc and the title bar's close button come here. They go through the window so that its answer is
// sent; the dialog is then closed by `closed`.
void MenjavaKupcaView::reject() { window_->cancel(); }

void MenjavaKupcaView::refresh()
{
    // Code 0 is shown as an empty field, not as a zero.
    newCode_->setText(window_->newCode()
                          ? platform::Picture::parse(QStringLiteral("@n8")).format(static_cast<long long>(window_->newCode()))
                          : QString());
    // Replaces what was typed with the full name found, or empties the field when nothing was.
    newName_->setText(window_->newName());
}

// --- the list's side ------------------------------------------------------------------------

namespace {

// A note closed by its date keeps its customer: told. A booked note ("Z") still changes.
bool refusedAsClosed(DataContext& data, const Record& header, const NoteId& note, QWidget* window)
{
    if (!noteLock(header, codelists::closedToDate(data, note.enota)).closed)
        return false;
    platform::showMessage(customerchange::kClosedTitle, customerchange::kClosed, platform::MessageIcon::Information,
                          {QStringLiteral("V redu")}, 1, window);
    return true;
}

}  // namespace

platform::ui::ButtonCheck checkCustomerChange(platform::ui::ListController& notes)
{
    // With no row highlighted, or a header that cannot be read, the button passes;
    // changeCustomerOfHighlightedNote meets the same cases and stops quietly.
    if (notes.highlighted() < 0)
        return platform::ui::ButtonCheck::Passes;
    DataContext& data = notes.context().data();
    const NoteId note = NoteId::of(notes.rowRecord(notes.highlighted()));
    // The row supplies only the note's identity; the closing test uses the header as stored now,
    // not as the list last showed it.
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&note](Record& r) { note.setInto(r); });
    return header && refusedAsClosed(data, *header, note, notes.context().window) ? platform::ui::ButtonCheck::Refused
                                                                                  : platform::ui::ButtonCheck::Passes;
}

void changeCustomerOfHighlightedNote(NoteList& list, std::function<void(bool)> done)
{
    platform::ui::ListController& notes = list.notes();
    WindowContext& context = notes.context();
    DataContext& data = context.data();
    // Refers to the caller's `done` itself, so it may be used only until `done` is moved into the
    // window's answer further down.
    const auto stop = [&done] {
        if (done)
            done(false);
    };
    if (notes.highlighted() < 0)
        return stop();
    CustomerChangePlan plan;
    plan.note = NoteId::of(notes.rowRecord(notes.highlighted()));
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&plan](Record& r) { plan.note.setInto(r); });
    if (!header)
        return stop();
    if (refusedAsClosed(data, *header, plan.note, context.window))
        return stop();
    // Only for showing the old customer in the window; changeCustomer does not use it.
    plan.oldPartner = static_cast<std::uint32_t>(header->integer(u"PARTNER"));
    plan.notes = {plan.note};
    const auto link = shell::readAside(*data.file(u"RACDOB"), u"RACDOB:ENOTASTEVILKAIZDAJAKLJUC", [&plan](Record& r) {
        plan.note.setInto(r);
    });
    // Without a link the plan has no invoice, and the change touches this one note.
    if (link) {
        const invoices::InvoiceId invoice{link->text(u"VRSTAPRODAJE").trimmed(),
                                          link->text(u"RACOZNAKADOKUMENTA").trimmed(),
                                          static_cast<std::uint16_t>(link->integer(u"RACVRSTAPROMETA")),
                                          static_cast<std::int32_t>(link->integer(u"RACSTEVILKADOKUMENTA"))};
        // Only the first button, "Yes", goes on; any other answer ends the action before anything
        // is written.
        if (platform::showMessage(customerchange::kLinkedTitle, customerchange::linkedQuestion(invoice.stevilkaDokumenta),
                                  platform::MessageIcon::Warning, {QStringLiteral("Yes"), QStringLiteral("No")}, 2,
                                  context.window) != 1)
            return stop();
        const auto stored = shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                             [&invoice](Record& r) { invoice.setInto(r); });
        if (!stored) {
            platform::showMessage(customerchange::kWarningTitle,
                                  strangeError(data.file(u"RACUNI")->lastError()), platform::MessageIcon::Warning, {}, 1,
                                  context.window);
            return stop();
        }
        // The transaction makes the same test again; here it spares the user from choosing a
        // customer for an invoice that cannot change.
        if (const QString why = invoiceRefusal(data, *stored); !why.isEmpty()) {
            platform::showMessage(customerchange::kWarningTitle, why, platform::MessageIcon::Warning, {}, 1,
                                  context.window);
            return stop();
        }
        // An invoice already printed is only a notice: the change goes on after it.
        if (stored->day(u"DATUMIZPISADOKUMENTA") != 0)
            platform::showMessage(customerchange::kWarningTitle, customerchange::kPrinted,
                                  platform::MessageIcon::Exclamation, {QStringLiteral("Zapri")}, 1, context.window);
        plan.invoice = invoice;
        // A combined invoice: its other notes change with it.
        QStringList others;
        // The highlighted note is in the plan already and is passed over. With notes 12, 15 and 18
        // on the invoice and 15 highlighted, the plan holds 15, 12, 18 and the question names "12,
        // 18".
        for (const NoteId& n : notesOf(data, invoice))
            if (!(n == plan.note)) {
                plan.notes.push_back(n);
                others.push_back(QString::number(n.stevilkaDokumenta));
            }
        if (!others.isEmpty() &&
            platform::showMessage(customerchange::kLinkedTitle,
                                  QStringLiteral(" Račun št. ") + QString::number(invoice.stevilkaDokumenta) +
                                      QStringLiteral(" je narejen tudi iz dobavnic št. ") +
                                      others.join(QStringLiteral(", ")) +
                                      QStringLiteral(".|| Novega kupca dobijo račun in vse njegove dobavnice. "
                                                     "Nadaljujem ?"),
                                  platform::MessageIcon::Warning, {QStringLiteral("Yes"), QStringLiteral("No")}, 2,
                                  context.window) != 1)
            return stop();
    }
    // An old customer that no longer exists does not stop the change; the window just shows an
    // empty name.
    const auto old = partnerOf(data, plan.oldPartner);
    auto window = std::make_shared<MenjavaKupca>(context, plan.oldPartner, old ? old->text(u"NAZIV") : QString());
    WindowContext* ctx = &context;
    // The answer may come after this function has returned, so the plan is copied into it. The
    // context is held by pointer and must outlive the window.
    window->open([ctx, plan, done = std::move(done)](std::optional<std::uint32_t> chosen) {
        if (!chosen) {
            platform::showMessage(customerchange::kStoppedTitle, customerchange::kStopped,
                                  platform::MessageIcon::Information, {}, 1, ctx->window);
            if (done)
                done(false);
            return;
        }
        // The result's message, if there is one, is shown before `done` learns whether the change
        // was committed.
        const CustomerChangeResult result = changeCustomer(ctx->data(), plan, *chosen);
        result.show(ctx->window);
        if (done)
            done(result.ok);
    });
    if (!context.window)
        return;  // headless: MenjavaKupca::topmost finds it
    // The dialog shares ownership of the window. Its own result is left unused, as the choice has
    // already gone through the window's answer.
    platform::ui::openPlacedDialog(
        context, customerchange::kProcedure,
        [window](QWidget* parent) -> QDialog* { return new MenjavaKupcaView(window, parent); }, [](QDialog*) {});
}

}  // namespace delivery
