/*
 * Shows a panel of centred texts, two of which behave as links. The constructor lays them out and
 * makes the window the event filter of both link labels; eventFilter turns mouse entry and exit
 * into a colour change, and a released mouse button into visitWebSite or writeMail. These ask
 * first, then hand the address built by pageUrl or mailUrl to openUrl_, which setUrlOpener can
 * replace, so the desktop is reached through that one member.
 */
#include "shell/about.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"

namespace shell {

namespace {

// The palette is changed as a copy and set back; only the WindowText role differs afterwards, so
// the other colours still follow the panel.
void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The label is made without a parent; adding it to the layout gives it to the panel the layout is
// installed on, which then owns it.
QLabel* addText(QVBoxLayout* layout, const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    return label;
}

// A text with a mouse region over it: a pointing hand, grey until the mouse enters.
QLabel* addLink(QVBoxLayout* layout, const QString& text, QObject* filter)
{
    QLabel* label = addText(layout, text);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(filter);
    setTextColour(label, AboutWindow::kRestColour);
    return label;
}

}  // namespace

AboutMaker AboutMaker::ofThisBuild()
{
    return {
        .name = QStringLiteral("Zadaver, razvoj programske opreme, Ljubljana"),
        .phones = QStringLiteral("01 000 00 00, 041 000 000"),
        .webSite = QStringLiteral("https://zadaver.example/"),
        .email = QStringLiteral("podpora@zadaver.example"),
        .subject = QStringLiteral("Program za vodenje trgovine na debelo"),
    };
}

AboutWindow::AboutWindow(const AboutMaker& maker, QWidget* parent)
    : QWidget(parent), maker_(maker), openUrl_([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral(" O PROGRAMU ..."));

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    // The labels inherit this palette from the panel, so plain texts come out light; links
    // override WindowText for themselves in setTextColour.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(12, 18, 32));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    panel->setPalette(palette);

    auto* column = new QVBoxLayout(panel);
    addText(column, QStringLiteral("Tel.: ") + maker_.phones);
    auto* close = new QPushButton(QStringLiteral("ZAPRI"));
    web_ = addLink(column, maker_.webSite, this);
    addText(column, QStringLiteral(" Program za vodenje trgovine na debelo"));
    addText(column, QStringLiteral("VERZIJA 9.96   12. MAREC  2019   15:20"));
    addText(column, maker_.name);
    email_ = addLink(column, maker_.email, this);
    column->addWidget(close, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QUrl AboutWindow::pageUrl() const
{
    // Resolving replaces whatever follows the last slash of the base: a site ending in "/shop/"
    // gives "/shop/index.html", but "/shop" would give "/index.html". This is why webSite has to
    // end in "/".
    return QUrl(maker_.webSite).resolved(QUrl(QStringLiteral("index.html")));
}

QUrl AboutWindow::mailUrl() const
{
    // A mailto address has no host part: the recipient is the path and the subject goes into the
    // query.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(maker_.email);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("Subject"), maker_.subject);
    url.setQuery(query);
    return url;
}

void AboutWindow::visitWebSite()
{
    if (platform::askYesNo(QString(), QStringLiteral("Obisk naše spletne strani ?"), {}, 1, this))
        openUrl_(pageUrl());
}

void AboutWindow::writeMail()
{
    if (platform::askYesNo(QString(), QStringLiteral("Želiš poslati sporočilo sedaj ?"), {}, 1, this))
        openUrl_(mailUrl());
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == web_ || label == email_)) {
        switch (event->type()) {
        case QEvent::Enter:
            setTextColour(label, kHoverColour);
            break;
        case QEvent::Leave:
            setTextColour(label, kRestColour);
            break;
        // Returning true keeps the release from the label, as the click is used up here. Enter and
        // Leave go on to the base class and still reach the label.
        case QEvent::MouseButtonRelease:
            if (label == web_)
                visitWebSite();
            else
                writeMail();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* openVerzijaPrograma(platform::ui::WindowContext&)
{
    auto* window = new AboutWindow;
    platform::ui::declareOwnPlace(*window);  // it opens where the frame puts it
    return window;
}

}  // namespace shell
