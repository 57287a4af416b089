/*
 * Lets the user confirm the payment method of one invoice before it goes to FURS, and then runs
 * the sending. FiscalConfirmation holds the state (method code, description, send flag, chosen
 * seller, request-file lock, running exchange), and FiscalConfirmationDialog shows it and reads it
 * back after each change. The state has to be opened before the dialog is built, because opening
 * takes the lock and creates the lookup that the dialog's actions use. Pressing confirm goes
 * through the check, which may open a picker, and then to the exchange, whose callback closes the
 * window. A separate question asks beforehand whether the invoice is to be sent at all, and
 * refuses one that already carries an EOR.
 */
#include "invoices/fiscalconfirmation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "codelists/salesreps.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/datefield.h"
#include "platform/ui/dialogframe.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::data::Record;
using platform::data::Value;
using namespace platform::ui;

namespace {

// Equals the entry's maximum length, so a description taken from the code list is cut to what the
// user could have typed.
constexpr int kDescriptionLength = 20;

// Offers a single button, so the answer carries nothing and is dropped.
void warning(QWidget* window, const QString& text, const QString& button)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Warning, {button}, 1, window);
}

void noSellerTaxNumber(QWidget* window)
{
    warning(window, QStringLiteral(" Prodajalec(ka) nima ažurirane davčne številke !"), QStringLiteral(" ZAPRI"));
}

// Reads the invoice anew by its key at each call, so callers judge it as stored now; the result is
// empty when it is not found, and both callers test for that.
std::optional<Record> storedInvoice(WindowContext& ctx, const InvoiceId& id)
{
    return shell::readAside(*ctx.data().file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
}

}  // namespace

// Only prepares the lookup declaration; no file or lock is touched until open(). The closures in
// it capture this, so the object must stay at one address for as long as the lookup lives.
FiscalConfirmation::FiscalConfirmation(WindowContext& context, FiscalCall call, FiscalSettings settings)
    : ctx_(context), call_(std::move(call)), settings_(std::move(settings))
{
    paymentDate = call_.paymentDate;
    lookupDecl_ = LookupDeclaration{
        .codeField = QStringLiteral("SFNACPL:NACINPLACILA"),
        .nameField = QStringLiteral("SFNACPL:OPISPLACILA"),
        .target = {},
        .codeKey = QStringLiteral("SFNACPL:SIFRAKLJUC"),
        .nameKey = QStringLiteral("SFNACPL:OPISKLJUC"),
        .picker =
            [](WindowContext& c, Request request, Continuation done) {
                // The picker is looked up at each call. With none installed the continuation still
                // gets Cancelled, so a waiting caller is not left hanging.
                if (const WindowProcedure* picker = shell::windowProcedure(kPaymentMethodPicker))
                    (*picker)(c, request, std::move(done));
                else if (done)
                    done(Response::Cancelled);
            },
        .targetGet = [this] { return Value{nacin_}; },
        .targetSet =
            [this](const Value& v) {
                // A value that is not text clears the code, and an empty code in turn switches
                // sending off in sendFromMethod().
                const QString* code = std::get_if<QString>(&v);
                nacin_ = code ? code->trimmed() : QString();
            },
    };
}

FiscalConfirmation::~FiscalConfirmation()
{
    // The lookup works on SFNACPL, so it goes before the file is closed.
    exchange_.reset();
    lookup_.reset();
    // Closes only what open() itself opened; after a refused lock or a failed open there is
    // nothing to give back.
    if (opened_)
        (void)ctx_.data().file(u"SFNACPL")->close(platform::data::Report::Quiet);
}

// The lock comes first, so a refusal returns before SFNACPL is opened or the lookup exists. On
// false the user has already seen the reason and no dialog may be built on this object.
bool FiscalConfirmation::open()
{
    QString why;
    switch (lock_.take(settings_.requestFile, &why)) {
    case RequestFileLock::Taken::Yes: break;
    case RequestFileLock::Taken::Busy:
        warning(ctx_.window,
                QStringLiteral(" Na tej delovni postaji že poteka prijava računa na FURS.|| Počakajte, da se konča."),
                QStringLiteral(" Zapri"));
        return false;
    case RequestFileLock::Taken::Failed:
        warning(ctx_.window,
                QStringLiteral("Predhodnih podatkov računa za prijavo na FURS ni mogoče pobrisati ! ||") +
                    platform::clipped(settings_.requestFile) + QStringLiteral("|Napaka: ") + why,
                QStringLiteral(" Zapri"));
        return false;
    }
    // A failed open does not stop the window; it is only remembered, so that the destructor does
    // not close the file.
    opened_ = ctx_.data().file(u"SFNACPL")->open(platform::data::Report::Quiet) == platform::data::Status::Ok;
    lookup_ = std::make_unique<LookupField>(lookupDecl_, ctx_);
    amount = call_.total;
    // Cash, without looking the code up.
    opis_ = QStringLiteral("GOTOVINA");
    // The starting code, description and send flag are set by hand. The FURS field of the method
    // record counts only once a method is typed, stepped to or picked.
    nacin_ = QStringLiteral("1");
    send_ = true;
    return true;
}

// Derives the send flag from the current code, overwriting whatever the user ticked before. An
// empty code means no sending, without a read.
void FiscalConfirmation::sendFromMethod()
{
    if (nacin_.isEmpty()) {
        send_ = false;
        return;
    }
    const auto method = shell::readAside(*ctx_.data().file(u"SFNACPL"), u"SFNACPL:SIFRAKLJUC",
                                         [this](Record& r) { r.setText(u"NACINPLACILA", nacin_); });
    // A code with no record gives false just as a record with FURS 0 does; any other FURS value
    // gives true.
    send_ = method && method->integer(u"FURS") != 0;
}

// Common end of typing, stepping and picking: brings description and send flag into line with the
// code. With an empty code the description is left alone, so text that matched no method stays
// visible while sending goes off.
void FiscalConfirmation::takeMethod()
{
    if (!nacin_.isEmpty())
        opis_ = platform::clipped(lookup_->name()).left(kDescriptionLength);
    sendFromMethod();
}

// The typed text is stored first and then replaced by the method's own name if the lookup left a
// code. The lookup must run before takeMethod(), which reads that code.
TypedName FiscalConfirmation::typeDescription(const QString& text)
{
    const TypedName typed = lookup_->typeName(text);
    opis_ = text.left(kDescriptionLength);
    takeMethod();
    return typed;
}

// When there is nowhere to step, nothing is refreshed, so a send choice the user made by hand
// survives.
bool FiscalConfirmation::stepNext()
{
    const bool moved = lookup_->stepNext();
    if (moved)
        takeMethod();
    return moved;
}

bool FiscalConfirmation::stepPrevious()
{
    const bool moved = lookup_->stepPrevious();
    if (moved)
        takeMethod();
    return moved;
}

bool FiscalConfirmation::pickerInstalled() const { return shell::windowProcedure(kPaymentMethodPicker) != nullptr; }

// The state is refreshed before the caller's continuation runs, so a dialog redrawing itself there
// sees the new method. Any response but Completed leaves the state as it was.
void FiscalConfirmation::pick(Continuation done)
{
    lookup_->pick([this, done = std::move(done)](Response r) {
        if (r == Response::Completed)
            takeMethod();
        if (done)
            done(r);
    });
}

// Tests the description before the seller, so only one problem is reported at a time. The dialog
// answers each result differently: NoMethod leads to the method picker, NoSellerTaxNumber to the
// seller picker.
FiscalConfirmation::Check FiscalConfirmation::check()
{
    if (platform::clipped(opis_).isEmpty()) {
        warning(ctx_.window, QStringLiteral(" Način plačila ni določen !"), QStringLiteral(" ZAPRI"));
        return Check::NoMethod;
    }
    // The seller chosen here, else the invoice's as stored now.
    QString taxNumber = seller_ ? seller_->taxNumber : QString();
    // Follows the invoice's REFERENT to the SFPRODAJ record. A missing invoice, a missing seller
    // and a blank DAVCNASTEV all leave the number empty and end in the same refusal.
    if (!seller_)
        if (const auto invoice = storedInvoice(ctx_, call_.invoice))
            if (const auto seller =
                    shell::readAside(*ctx_.data().file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC",
                                     [&invoice](Record& r) { r.setInteger(u"SIFRA", invoice->integer(u"REFERENT")); }))
                taxNumber = platform::clipped(seller->text(u"DAVCNASTEV"));
    if (taxNumber.isEmpty()) {
        noSellerTaxNumber(ctx_.window);
        return Check::NoSellerTaxNumber;
    }
    return Check::Ok;
}

// Reports true only when a seller with a tax number was chosen; a cancelled picker and a seller
// without one both give false.
void FiscalConfirmation::pickSeller(std::function<void(bool)> done)
{
    const WindowProcedure* installed = shell::windowProcedure(kSellerPicker);
    // Falls back to the seller list when no picker is registered or the registered one is an empty
    // function.
    const WindowProcedure picker = installed && *installed ? *installed : WindowProcedure(codelists::BrowseSFPRODAJ);
    picker(ctx_, Request::Select, [this, done = std::move(done)](Response r) {
        bool taken = false;
        if (r == Response::Completed) {
            // The choice is read from the file's current record, so it has to be taken here,
            // before anything else moves SFPRODAJ.
            const Record& chosen = ctx_.data().file(u"SFPRODAJ")->record();
            const QString taxNumber = platform::clipped(chosen.text(u"DAVCNASTEV"));
            if (taxNumber.isEmpty()) {
                noSellerTaxNumber(ctx_.window);
            } else {
                // From now on check() takes this number instead of reading the invoice's seller,
                // and confirm() hands the seller to the exchange.
                seller_ = FiscalSeller{static_cast<std::uint16_t>(chosen.integer(u"SIFRA")), taxNumber};
                taken = true;
            }
        }
        if (done)
            done(taken);
    });
}

void FiscalConfirmation::confirm(std::function<void(std::optional<FiscalExchange::Outcome>)> done)
{
    // With sending off, done is called at once with no outcome, before confirm() returns.
    if (!send_) {
        if (done)
            done(std::nullopt);
        return;
    }
    // Kept as a member because the exchange must outlive this call until its callback comes. It
    // works under the lock that open() took.
    exchange_ = std::make_unique<FiscalExchange>(ctx_.data(), call_.invoice, settings_, lock_, ctx_.window);
    exchange_->setSeller(seller_);
    exchange_->run([done = std::move(done)](FiscalExchange::Outcome outcome) {
        if (done)
            done(outcome);
    });
}

// --- the window ------------------------------------------------------------------------

namespace {

const platform::Picture& moneyPicture()
{
    static const platform::Picture p = platform::Picture::parse(QStringLiteral("@n-13`2"));
    return p;
}

const platform::Picture& confirmationDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(QStringLiteral("@D06.B"));
    return p;
}

// The description field: Up, Down and Alt+Down as lookup keys.
class DescriptionEntry : public QLineEdit {
public:
    // Receives 0 for Alt+Down and the Qt key code for plain Up or Down, so a single handler can
    // tell opening the picker from stepping.
    std::function<void(int)> key;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Without a handler the arrows keep their usual line-edit behaviour.
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && key) {
            key(e->modifiers().testFlag(Qt::AltModifier) && e->key() == Qt::Key_Down ? 0 : e->key());
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

}  // namespace

// Keeps only a reference to the state, which must therefore outlive the dialog. Fields are filled
// from it once here and, for description and send flag, again through show().
FiscalConfirmationDialog::FiscalConfirmationDialog(FiscalConfirmation& state, QWidget* parent)
    : QDialog(parent), state_(state)
{
    QVBoxLayout* layout = dialogColumn(*this, kFiscalConfirmation, FiscalConfirmation::kTitle);
    auto* frame = new QGroupBox(QStringLiteral(" PODATKI PLAČILA "), this);
    auto* grid = new QGridLayout(frame);
    auto* total = new QLineEdit(frame);
    total->setReadOnly(true);
    total->setMaxLength(13);
    total->setText(moneyPicture().format(state.total()).trimmed());
    addCaptioned(*grid, 0, QStringLiteral("Znesek računa:"), total);

    auto* entry = new DescriptionEntry;
    entry->setParent(frame);
    entry->setMaxLength(20);
    entry->setToolTip(QStringLiteral("Up/Down/AltDown Look Up"));
    entry->setStatusTip(QStringLiteral("Use Up, Down, AltDown Arrows"));
    opis_ = entry;
    lookup_ = new QPushButton(QStringLiteral("▼"), frame);
    lookup_->setObjectName(QStringLiteral("LOOKUP"));
    lookup_->setToolTip(QStringLiteral("Izberi način plačila računa"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could press the
    // picker button.
    lookup_->setAutoDefault(false);
    lookup_->setEnabled(state.pickerInstalled());
    grid->addWidget(opis_, 1, 0);
    grid->addWidget(lookup_, 1, 1);

    send_ = new QCheckBox(QStringLiteral("Potrjevanje računa na FURS"), frame);
    send_->setToolTip(QStringLiteral("Ali se pošlje račun na FURS ali ne"));
    grid->addWidget(send_, 2, 0, 1, 2);

    amount_ = new QLineEdit(frame);
    amount_->setMaxLength(13);
    amount_->setToolTip(QStringLiteral("Znesek računa"));
    amount_->setText(moneyPicture().format(state.amount).trimmed());
    addCaptioned(*grid, 3, QStringLiteral("Znesek plačila:"), amount_);
    date_ = new QLineEdit(frame);
    date_->setText(confirmationDatePicture().format(static_cast<long long>(state.paymentDate)).trimmed());
    addCaptioned(*grid, 4, QStringLiteral("Datum plačila:"), date_);
    // F6 and the button open the calendar; a date chosen is taken as typed.
    QToolButton* calendar = platform::ui::DateField::makeButton(frame);
    platform::ui::DateField::attach(*date_, confirmationDatePicture(), calendar);
    grid->addWidget(calendar, 4, 2);
    // The second picker button: the focus to the first, which it presses.
    picker2_ = new QPushButton(QStringLiteral("..."), frame);
    picker2_->setObjectName(QStringLiteral("BUTTON5"));
    picker2_->setToolTip(QStringLiteral("Izberi način plačila računa"));
    picker2_->setAutoDefault(false);
    picker2_->setEnabled(state.pickerInstalled());
    grid->addWidget(picker2_, 1, 2);
    layout->addWidget(frame);

    const ConfirmButtons buttons = addConfirmButtons(*this, *layout, QStringLiteral(" POTRDI"), QStringLiteral("PREKLIČI"));
    confirm_ = buttons.confirm;
    cancel_ = buttons.cancel;

    // A picker may finish after the dialog is gone; the guarded pointer then reads null and the
    // redraw is skipped.
    QPointer<FiscalConfirmationDialog> self(this);
    auto afterPick = [self](Response) {
        if (self)
            self->show();
    };
    connect(opis_, &QLineEdit::editingFinished, this, [this] {
        // The signal also comes when focus merely leaves the field. Looking up untouched text
        // would reset the send box from the method record, so only text the user edited is taken.
        if (opis_->isModified()) {
            opis_->setModified(false);
            state_.typeDescription(opis_->text());
            show();
        }
    });
    entry->key = [this, afterPick](int key) {
        if (key == 0) {
            if (state_.pickerInstalled())
                state_.pick(afterPick);
            return;
        }
        // Redraws only after a real step, as the state did not change otherwise.
        if (key == Qt::Key_Up ? state_.stepPrevious() : state_.stepNext())
            show();
    };
    connect(lookup_, &QPushButton::clicked, this, [this, afterPick] { state_.pick(afterPick); });
    connect(picker2_, &QPushButton::clicked, this, [this] {
        lookup_->setFocus();
        lookup_->click();
    });
    connect(send_, &QCheckBox::toggled, this, [this](bool on) { state_.setSend(on); });
    // " POTRDI" checks as the focus reaches it and as it is pressed.
    ButtonArrival::attach(
        *confirm_, [this](ButtonArrival::Moment moment) { return checked(moment); }, [this] { send(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (!state_.running())
            QDialog::reject();
    });
    show();
}

// Copies description and send flag from the state into the widgets. It hides QWidget::show() for
// calls made through this class and does not make the window visible.
void FiscalConfirmationDialog::show()
{
    opis_->setText(state_.description());
    opis_->setModified(false);
    // Without the blocker, setChecked() would fire toggled and write back into the state; this way
    // only the user's own click reaches setSend().
    const QSignalBlocker block(send_);
    send_->setChecked(state_.send());
}

void FiscalConfirmationDialog::reject()
{
    // Not while the console runs: the window waits for it.
    if (!state_.running())
        QDialog::reject();
}

// Returning false holds the confirmation back. Text still waiting in the description field is
// taken first, so the check judges what the user sees.
bool FiscalConfirmationDialog::checked(ButtonArrival::Moment moment)
{
    if (state_.running())
        return false;
    if (opis_->isModified()) {
        opis_->setModified(false);
        state_.typeDescription(opis_->text());
        show();
    }
    switch (state_.check()) {
    case FiscalConfirmation::Check::NoMethod:
        opis_->setFocus(Qt::OtherFocusReason);
        // Besides moving the focus, offers the methods straight away; the user then has to confirm
        // again.
        if (state_.pickerInstalled()) {
            QPointer<FiscalConfirmationDialog> self(this);
            state_.pick([self](Response) {
                if (self)
                    self->show();
            });
        }
        return false;
    case FiscalConfirmation::Check::NoSellerTaxNumber: {
        // The sellers offered: a chosen one with a tax number stands for the invoice's;
        // when " POTRDI" was pressed the confirmation goes on with it.
        QPointer<FiscalConfirmationDialog> self(this);
        // Without a usable seller the whole window is cancelled. If the check ran only because
        // focus arrived, the chosen seller is kept and sending waits for the press.
        state_.pickSeller([self, moment](bool taken) {
            if (!self)
                return;
            if (!taken)
                self->QDialog::reject();
            else if (moment == ButtonArrival::Moment::Press)
                self->send();
        });
        return false;
    }
    case FiscalConfirmation::Check::Ok: break;
    }
    return true;
}

// Both buttons stay disabled until the callback, so a second confirmation cannot start. The window
// is then accepted whatever the outcome, also when sending was off.
void FiscalConfirmationDialog::send()
{
    confirm_->setEnabled(false);
    cancel_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    QPointer<FiscalConfirmationDialog> self(this);
    state_.confirm([self](std::optional<FiscalExchange::Outcome>) {
        if (self)
            self->accept();
    });
}

// Calls done on both paths: at once when the state cannot be opened, otherwise after the dialog
// has closed.
void openRegistracijaRacunaFURS(WindowContext& context, const FiscalCall& call, std::function<void()> done)
{
    // Shared so that the state outlives this function, which may return while the dialog is still
    // open.
    auto state =
        std::make_shared<FiscalConfirmation>(context, call, FiscalSettings::current(context.data(), shell::globals()));
    if (!state->open()) {
        if (done)
            done();
        return;
    }
    openPlacedDialog(
        context, kFiscalConfirmation,
        [state](QWidget* parent) -> QDialog* { return new FiscalConfirmationDialog(*state, parent); },
        [state, done = std::move(done)](QDialog*) mutable {
            // Lets go of the state before done runs, so this callback does not keep SFNACPL open
            // while the caller carries on.
            state.reset();
            if (done)
                done();
        });
}

// Sends nothing itself: true means only that the user agreed. A missing invoice gives false
// without a message; one with an EOR gives false after showing when it was confirmed.
bool askFiscalConfirmation(WindowContext& context, const InvoiceId& invoice)
{
    const auto stored = storedInvoice(context, invoice);
    if (!stored)
        return false;
    if (!platform::clipped(stored->text(u"EOR")).isEmpty()) {
        warning(context.window,
                alreadyConfirmedText(stored->day(u"EORDATUM"),
                                     static_cast<platform::ClockValue>(stored->integer(u"EORURA")),
                                     stored->text(u"EOR")),
                QStringLiteral(" Zapri"));
        return false;
    }
    // Buttons count from 1, so 1 is "Da" and every other answer means no.
    return platform::showMessage(QStringLiteral(" OBVESTILO"), QStringLiteral(" RAČUN bo poslan v prijavo na FURS ! |"),
                                 platform::MessageIcon::Information, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2,
                                 context.window) == 1;
}

}  // namespace invoices
