/*
 * Asks for the access password before a product's price or code may be changed and tells the
 * caller whether it matched. GesloArt holds the entry and the outcome of the last check, and
 * GesloArtDialog feeds it from the widgets. The check runs when the " V redu" button receives the
 * focus or Enter is pressed in the entry; the button's click then only looks at the stored
 * outcome. When the dialog ends, done() takes the answer, clears the entry and stores the window's
 * placement, and openGeslo passes the answer to the caller's callback.
 */
#include "products/pricepasswords.h"

#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"
#include "products/calcentries.h"
#include "shell/globals.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace products {

// --- GesloArt -----------------------------------------------------------------------------

GesloArt::GesloArt(Kind kind, shell::AccessPassword expected) : kind_(kind), expected_(std::move(expected)) {}

// The name also serves as the dialog's object name and as the key of its stored placement, so each
// kind remembers its own position.
QString GesloArt::procedure() const
{
    return kind_ == Kind::Cena ? QStringLiteral("GesloCenaArt") : QStringLiteral("GesloSifraArt");
}

QStringList GesloArt::warning() const
{
    // An empty list makes the dialog leave out the warning label altogether.
    if (kind_ == Kind::Cena)
        return {};
    return {QStringLiteral("OPOZORILO:"), QStringLiteral("Spreminjanje šifre izdelka "),
            QStringLiteral("je KRITIČNA OPERACIJA."), QStringLiteral("Izvedi jo samo, če z izdelkom ni bilo"),
            QStringLiteral("nobenega prometa (nabave/izdaje).")};
}

void GesloArt::setEntry(const QString& text)
{
    // The input field has the same limit; cutting here as well keeps the entry within it when the
    // text comes from elsewhere.
    entry_ = text.left(kEntryLength);
}

bool GesloArt::okSelected()
{
    // Each check replaces the previous outcome, so a wrong entry after a right one withdraws the
    // match.
    matched_ = expected_.matches(entry_);
    return matched_;
}

bool GesloArt::close()
{
    // Only the typed text is dropped. The outcome stays, so a second call, such as the
    // destructor's after done(), returns the same answer.
    entry_.clear();
    return matched_;
}

// --- the window -----------------------------------------------------------------------------

namespace {

// The key picture beside the entry.
QPixmap keyPicture()
{
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x8a, 0x6d, 0x1e), 4));
    // The ring around (14, 24) with radius 9 ends at x 23, where the shaft begins; the two short
    // lines down from the shaft are the teeth.
    p.drawEllipse(QPointF(14, 24), 9, 9);
    p.drawLine(QPointF(23, 24), QPointF(44, 24));
    p.drawLine(QPointF(36, 24), QPointF(36, 32));
    p.drawLine(QPointF(42, 24), QPointF(42, 30));
    return picture;
}

}  // namespace

GesloArtDialog::GesloArtDialog(platform::ui::WindowContext& context, GesloArt::Kind kind, QWidget* parent)
    : QDialog(parent), context_(context), geslo_(kind, shell::globals().GesloDostopa)
{
    // Request and response are reset so that nothing from an earlier window is left in the context
    // while this one is open.
    context_.zahtevaOkna = platform::ui::Request::None;
    context_.odzivOkna = platform::ui::Response::None;
    setObjectName(geslo_.procedure());
    setWindowTitle(GesloArt::kTitle);

    auto* layout = new QVBoxLayout(this);
    if (const QStringList lines = geslo_.warning(); !lines.isEmpty()) {
        auto* warning = new QLabel(lines.join(u'\n'));
        warning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
        layout->addWidget(warning);
    }
    auto* line = new QHBoxLayout;
    auto* key = new QLabel;
    key->setPixmap(keyPicture());
    line->addWidget(key);
    line->addWidget(new QLabel(QStringLiteral("Vnesi geslo:")));
    entry_ = new QLineEdit;
    entry_->setMaxLength(GesloArt::kEntryLength);
    entry_->setEchoMode(QLineEdit::Password);
    entry_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // Every change of the field is copied to geslo_, so the checks work on the current text
    // without reading the widget.
    connect(entry_, &QLineEdit::textChanged, this, [this](const QString& text) { geslo_.setEntry(text); });
    // The filter sees the keys before the field does, which lets it handle Enter itself.
    entry_->installEventFilter(this);
    line->addWidget(entry_);
    layout->addLayout(line);

    ok_ = new QPushButton(QStringLiteral(" V redu"));
    ok_->setAutoDefault(false);
    ok_->setDefault(true);
    ok_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // A click reaches the button only through its focus, which a wrong password
        // sends back to the entry.
        if (geslo_.matched())
            accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    layout->addLayout(buttons);

    if (context_.settings)
        platform::ui::restoreWindowPlacement(*this, *context_.settings, geslo_.procedure(),
                                             platform::ui::Sizing::Fixed);
    entry_->setFocus();
}

GesloArtDialog::~GesloArtDialog()
{
    // Covers a dialog that is destroyed without passing through done(), so the typed text is
    // dropped then too.
    geslo_.close();
}

GesloArtDialog* GesloArtDialog::openFor(const platform::ui::WindowContext& context)
{
    return calc::openDialogFor<GesloArtDialog>(context);
}

bool GesloArtDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Tab and a mouse click both bring the focus here first, so this is where the password is
    // checked. A wrong one sends the focus back before the button can be used.
    if (watched == ok_ && event->type() == QEvent::FocusIn) {
        if (!geslo_.okSelected())
            entry_->setFocus();
    } else if (watched == entry_ && event->type() == QEvent::KeyPress) {
        // Enter in the entry moves on as Tab does: a right password takes the focus to
        // " V redu", which then needs its own press; a wrong one keeps the entry.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Moving the focus triggers the FocusIn check above once more; the entry has not
            // changed in between, so it comes out the same.
            if (geslo_.okSelected())
                ok_->setFocus(Qt::TabFocusReason);
            // The key is consumed even after a wrong password. Passed on, it would reach QDialog,
            // which answers Enter by pressing the default button.
            return true;
        }
    } else if (watched == ok_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() runs the same handler as the mouse, including its test of the stored
            // outcome.
            ok_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GesloArtDialog::done(int result)
{
    // The answer is taken before the field is cleared. Clearing sends an empty text through
    // setEntry, which leaves the outcome alone.
    answer_ = geslo_.close();
    entry_->clear();
    // The response is the same however the dialog ended; the password's outcome travels through
    // answer() instead.
    context_.odzivOkna = platform::ui::Response::Cancelled;
    if (context_.settings)
        platform::ui::storeWindowPlacement(*this, *context_.settings, geslo_.procedure(),
                                           platform::ui::Sizing::Fixed);
    // Comes last because QDialog::done emits finished(), and listeners may ask for the answer from
    // then on.
    QDialog::done(result);
}

namespace {

void openGeslo(platform::ui::WindowContext& context, GesloArt::Kind kind, std::function<void(bool)> done)
{
    // The context is captured by reference and used when the dialog is created, so it must still
    // exist at that point.
    platform::openWindowDialog(
        context.window, [&context, kind](QWidget* parent) { return new GesloArtDialog(context, kind, parent); },
        [done = std::move(done)](QDialog* finished) {
            // No dialog counts as no match. The cast holds because the factory above creates
            // nothing but a GesloArtDialog.
            done(finished && static_cast<GesloArtDialog*>(finished)->answer());
        });
}

}  // namespace

void openGesloCenaArt(platform::ui::WindowContext& context, std::function<void(bool matched)> done)
{
    openGeslo(context, GesloArt::Kind::Cena, std::move(done));
}

void openGesloSifraArt(platform::ui::WindowContext& context, std::function<void(bool matched)> done)
{
    openGeslo(context, GesloArt::Kind::Sifra, std::move(done));
}

}  // namespace products
