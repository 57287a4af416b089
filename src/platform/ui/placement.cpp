#include "platform/ui/placement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

#include "platform/ui/entrywidth.h"

namespace platform::ui {

std::optional<WindowPlacement> readWindowPlacement(const Settings& settings, const QString& section)
{
    const QString maximize = settings.value(section, QStringLiteral("Maximize")).value_or(QString()).trimmed();
    const bool yes = maximize.compare(u"Yes", Qt::CaseInsensitive) == 0;
    const bool no = maximize.compare(u"No", Qt::CaseInsensitive) == 0;
    bool xOk = false;
    const int x = settings.value(section, QStringLiteral("XPos")).value_or(QString()).trimmed().toInt(&xOk);
    if ((!yes && !no) || !xOk)
        return std::nullopt;
    const auto whole = [&](const char* key) {
        return settings.readWhole<int>(section, QString::fromLatin1(key), QStringLiteral("0"));
    };
    WindowPlacement placement;
    placement.maximized = yes;
    placement.geometry = QRect(x, whole("YPos"), whole("Width"), whole("Height"));
    return placement;
}

void writeWindowPlacement(Settings& settings, const QString& section, WindowShown shown, const QRect& geometry,
                          Sizing sizing)
{
    if (shown == WindowShown::Minimized)
        return;
    const bool maximized = shown == WindowShown::Maximized;
    settings.write(section, QStringLiteral("Maximize"), maximized ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (maximized)
        return;
    settings.write(section, QStringLiteral("XPos"), geometry.x());
    settings.write(section, QStringLiteral("YPos"), geometry.y());
    if (sizing == Sizing::Resizable) {
        settings.write(section, QStringLiteral("Height"), geometry.height());
        settings.write(section, QStringLiteral("Width"), geometry.width());
    }
}

void restoreWindowPlacement(QWidget& window, const Settings& settings, const QString& section, Sizing sizing)
{
    const auto placement = readWindowPlacement(settings, section);
    if (!placement)
        return;
    const bool sized = sizing == Sizing::Resizable && !placement->geometry.size().isEmpty();
    if (!window.isWindow()) {
        window.move(placement->geometry.topLeft());
        if (sized)
            window.resize(placement->geometry.size());
    } else {
        // A top-level window's place is its client area's, both ways. Before it is shown
        // the window manager's frame is unknown, and a window moved then lands by its
        // frame or, once resized after its native window exists, by its client area:
        // each open would move it by the frame's height. A fixed window takes the size
        // showing it would give it.
        if (!sized && !window.testAttribute(Qt::WA_Resized))
            window.adjustSize();
        window.setGeometry(QRect(placement->geometry.topLeft(), sized ? placement->geometry.size() : window.size()));
    }
    if (placement->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void storeWindowPlacement(const QWidget& window, Settings& settings, const QString& section, Sizing sizing)
{
    const WindowShown shown = window.isMinimized()   ? WindowShown::Minimized
                              : window.isMaximized() ? WindowShown::Maximized
                                                     : WindowShown::Normal;
    // The client area's place (the window's own in its parent for a child), which
    // restoreWindowPlacement takes back.
    writeWindowPlacement(settings, section, shown, QRect(window.geometry().topLeft(), window.size()), sizing);
}

void keepWithin(QWidget& window, QSize area)
{
    // Its entries whole, as far as the area has room, and the window as wide as they need
    // (a child window's least size is its own to keep: its stored size may be less).
    fitEntriesWithin(window, area.width());
    if (const int least = std::min(window.minimumSizeHint().width(), area.width()); window.width() < least)
        window.resize(least, window.height());
    if (window.minimumWidth() > area.width() || window.minimumHeight() > area.height())
        window.setMinimumSize(window.minimumSize().boundedTo(area));
    const QSize size = window.size().boundedTo(area);
    if (size != window.size())
        window.resize(size);
    window.move(std::clamp(window.x(), 0, std::max(0, area.width() - size.width())),
                std::clamp(window.y(), 0, std::max(0, area.height() - size.height())));
}

void keepOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame the window manager adds (a guess until the window has one).
    QSize frame = window.frameGeometry().size() - window.size();
    if (frame.isEmpty())
        frame = QSize(8, 32);
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    fitEntriesWithin(window, room.width());
    if (window.minimumWidth() > room.width() || window.minimumHeight() > room.height())
        window.setMinimumSize(window.minimumSize().boundedTo(room));
    const QSize size = window.size().boundedTo(room);
    if (size != window.size())
        window.resize(size);
    const QPoint corner = window.frameGeometry().topLeft();
    const int x = std::clamp(corner.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width() - frame.width()));
    const int y = std::clamp(corner.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height() - frame.height()));
    if (QPoint(x, y) != corner)
        window.move(x, y);
}

}  // namespace platform::ui
