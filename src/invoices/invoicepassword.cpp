/*
 * Asks for a password made from a document's number and hands a yes or no to a continuation.
 * DocumentPassword describes the variant, GesloRacuna holds the expected text, the typed text and
 * the last verdict, and the dialog feeds it each change of the entry. The flag compared_ tells
 * whether that verdict still counts, so that focus reaching the button and the press after it do
 * not both report the same wrong password. When the dialog finishes, done() fixes the answer
 * before the continuation reads it.
 */
#include "invoices/invoicepassword.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"

namespace invoices {

const DocumentPassword& DocumentPassword::invoice()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The values go by position; the last one is wrongCloses.
    static const DocumentPassword p{GesloRacuna::kProcedure, GesloRacuna::kTitle, GesloRacuna::kPrefixKey,
                                    QStringLiteral("R"), true};
    return p;
}

const DocumentPassword& DocumentPassword::noteUnlock()
{
    // The procedure name also serves as the dialog's object name and as the key of its stored
    // window placement, so it has to differ from the other variant's. The final false keeps the
    // window open after a wrong password.
    static const DocumentPassword p{QStringLiteral("VnosGeslaOdkleniDobavnico"),
                                    QStringLiteral("Vnos gesla za odklepanje dobavnice"),
                                    QStringLiteral("PredponaGeslaDobavnice"), QStringLiteral("D"), false};
    return p;
}

// --- GesloRacuna -------------------------------------------------------------------------

GesloRacuna::GesloRacuna(std::int32_t number, const QString& prefix, const QString& defaultLetter)
{
    // Upper-cased because check() upper-cases the entry; a default letter is used as given and so
    // must already be upper case. A prefix " rx" with number 125 gives "R125". The number has no
    // leading zeros, so "R0125" does not match.
    const QString letter = prefix.trimmed().left(1).toUpper();
    expected_ = (letter.isEmpty() ? defaultLetter : letter) + QString::number(number);
}

QString GesloRacuna::prefixOf(const std::optional<platform::Settings>& settings, const DocumentPassword& which)
{
    // Both absent settings and a blank stored letter lead to the variant's default.
    if (!settings)
        return which.defaultLetter;
    const QString letter = settings->readText(kPrefixSection, which.prefixKey, which.defaultLetter, 1).trimmed();
    return letter.isEmpty() ? which.defaultLetter : letter;
}

// Leaves the last verdict alone; whoever changes the text must call check() again before relying
// on matched().
void GesloRacuna::setEntry(const QString& text) { entry_ = text.left(kEntryLength); }

bool GesloRacuna::check()
{
    // Only trailing blanks are dropped: for "R125", the entry "r125 " matches and " r125" does
    // not. The verdict is kept for matched() and close().
    matched_ = platform::trimmedRight(entry_).toUpper() == expected_;
    return matched_;
}

// Does not compare again but returns the last verdict, false if check() never ran. The verdict
// survives, so repeated calls give the same answer.
bool GesloRacuna::close()
{
    entry_.clear();
    return matched_;
}

// --- the window ----------------------------------------------------------------------------

VnosGeslaUpdateRacunaDialog::VnosGeslaUpdateRacunaDialog(platform::ui::WindowContext& context, std::int32_t number,
                                                         QWidget* parent, const DocumentPassword& which)
    : QDialog(parent),
      context_(context),
      which_(which),
      geslo_(number, GesloRacuna::prefixOf(context.settings, which), which.defaultLetter)
{
    setObjectName(which_.procedure);
    setWindowTitle(which_.title);
    auto* layout = new QVBoxLayout(this);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral(" Geslo:")));
    entry_ = new QLineEdit;
    entry_->setMaxLength(GesloRacuna::kEntryLength);
    entry_->setEchoMode(QLineEdit::Password);
    entry_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Any edit makes the earlier verdict stale, so the next press or keyboard focus compares the
    // new text.
    connect(entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
        geslo_.setEntry(text);
        compared_ = false;
    });
    line->addWidget(entry_);
    layout->addLayout(line);

    ok_ = new QPushButton(QStringLiteral("Potrdi"));
    cancel_ = new QPushButton(QStringLiteral("Prekliči"));
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would then
    // take over the Enter key. With this off, "Potrdi" stays the default button.
    for (QPushButton* b : {ok_, cancel_})
        b->setAutoDefault(false);
    // The dialog watches the button's focus events in eventFilter(), since the button has no
    // signal for them.
    ok_->installEventFilter(this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // As wide as its title needs: a narrower window has its title cut by the window manager.
    setMinimumWidth(std::max(layout->totalMinimumSize().width(), platform::widthForTitle(*this, windowTitle())));

    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, which_.procedure,
                                             platform::ui::Sizing::Fixed);
    entry_->setFocus();
}

// Covers a dialog destroyed without passing through done(); the returned verdict is not needed
// here.
VnosGeslaUpdateRacunaDialog::~VnosGeslaUpdateRacunaDialog() { geslo_.close(); }

VnosGeslaUpdateRacunaDialog* VnosGeslaUpdateRacunaDialog::openFor(const platform::ui::WindowContext& context)
{
    VnosGeslaUpdateRacunaDialog* found = nullptr;
    // Contexts are matched by address, not by content. The visibility test skips a dialog that has
    // finished but is not yet deleted.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<VnosGeslaUpdateRacunaDialog*>(w); d && d->isVisible() && &d->context() == &context)
            found = d;
    return found;
}

bool VnosGeslaUpdateRacunaDialog::compare()
{
    // Set before the message appears, so that focus events arriving meanwhile do not start a
    // second comparison.
    compared_ = true;
    if (geslo_.check())
        return true;
    platform::showMessage(QStringLiteral(" OPOZORILO"), QStringLiteral("NEPRAVILNO GESLO !"),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, this);
    if (!which_.wrongCloses) {  // the press does not go through: the password again
        // Selecting the text lets the next typing replace it. Resetting the flag makes a later
        // press compare again even if the text is unchanged.
        entry_->selectAll();
        entry_->setFocus();
        compared_ = false;
    }
    return false;
}

// Reuses a verdict that still counts. For invoice 125 with "R126" typed, tabbing to the button
// shows the message and leaves compared_ true; the press then finds matched() false and closes the
// window without a second message.
void VnosGeslaUpdateRacunaDialog::confirm()
{
    // Clicked without the focus having come to the button first (a mouse press gives
    // the focus and the click at once): the password is compared now.
    const bool right = compared_ ? geslo_.matched() : compare();
    if (right) {
        accept();
        return;
    }
    if (which_.wrongCloses)
        reject();
}

bool VnosGeslaUpdateRacunaDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ok_ && event->type() == QEvent::FocusIn) {
        // The focus coming to "Potrdi" by the keyboard compares the password; the window
        // getting active again (after the message) does not, and a mouse press leaves it
        // to the click, so that no message comes between the press and the click.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Queued so that the focus change is complete before a message can open. If the dialog is
        // destroyed first, Qt drops the call.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MouseFocusReason && !compared_)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Checked again because, by the time this runs, the focus may have moved on or
                    // a press may already have compared.
                    if (ok_->hasFocus() && !compared_)
                        compare();
                },
                Qt::QueuedConnection);
    } else if (watched == ok_ && event->type() == QEvent::FocusOut) {
        // Losing the focus to another window, such as the message, or to a popup keeps the
        // verdict; otherwise the press afterwards would show the message again.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            compared_ = false;  // leaving the button: the next time it gets the focus, again
    }
    // The filter only observes: the event goes on to the button as usual.
    return QDialog::eventFilter(watched, event);
}

// Both accept() and reject() end here. The answer needs an accepted result as well as a matching
// password, and it must be set before QDialog::done(), which emits the signal that the dialog has
// finished.
void VnosGeslaUpdateRacunaDialog::done(int result)
{
    answer_ = result == QDialog::Accepted && geslo_.close();
    // Needed for the rejected case, where the condition above stops before its own close() call
    // and the typed text would remain.
    geslo_.close();
    // Clearing the widget fires textChanged and so resets compared_, but the answer is already
    // fixed.
    entry_->clear();
    if (context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, which_.procedure,
                                           platform::ui::Sizing::Fixed);
    QDialog::done(result);
}

void openVnosGeslaUpdateRacuna(platform::ui::WindowContext& context, std::int32_t number,
                               std::function<void(bool right)> done)
{
    openDocumentPassword(context, DocumentPassword::invoice(), number, std::move(done));
}

void openDocumentPassword(platform::ui::WindowContext& context, const DocumentPassword& which, std::int32_t number,
                          std::function<void(bool right)> done)
{
    // The variant is copied into the creating function, so the caller's object need not live on.
    // The context is held by reference and must outlive the dialog, which uses it again when it
    // finishes.
    platform::openWindowDialog(
        context.window,
        [&context, which, number](QWidget* parent) {
            return new VnosGeslaUpdateRacunaDialog(context, number, parent, which);
        },
        [done = std::move(done)](QDialog* finished) {
            // A null dialog counts as no. The cast holds because the function above creates just
            // this dialog type.
            const bool right = finished && static_cast<VnosGeslaUpdateRacunaDialog*>(finished)->answer();
            if (done)
                done(right);
        });
}

}  // namespace invoices
