#pragma once
// Where a window stands: forms, dialogs, option windows and progress windows keep
// their place in the settings file, in a section named after their procedure:
// "Maximize" ("Yes"/"No"), "XPos", "YPos", and for a resizable window "Height" and
// "Width".

#include <cstdint>
#include <optional>

#include <QRect>
#include <QString>

#include "platform/config/settings.h"

class QWidget;

namespace platform::ui {

struct WindowPlacement {
    bool maximized = false;
    QRect geometry;  // position always; size only for a resizable window
};

// Whether a window's size is kept with its position.
enum class Sizing : std::uint8_t { Fixed, Resizable };
// How a window is shown when its place is stored.
enum class WindowShown : std::uint8_t { Normal, Minimized, Maximized };

// The stored place, when the section holds "Maximize" as "Yes" or "No" and "XPos".
std::optional<WindowPlacement> readWindowPlacement(const Settings& settings, const QString& section);
// Nothing for a minimised window; "Maximize" always, position (and size) unless maximised.
void writeWindowPlacement(Settings& settings, const QString& section, WindowShown shown, const QRect& geometry,
                          Sizing sizing);

// The same for a window: it takes its stored place (and size, when resizable) and is
// maximised when the section says so; nothing changes when the section holds no place.
void restoreWindowPlacement(QWidget& window, const Settings& settings, const QString& section, Sizing sizing);
void storeWindowPlacement(const QWidget& window, Settings& settings, const QString& section, Sizing sizing);

// A window inside an area of `area`'s size (a child window in its MDI area): no larger
// than the area, and moved so that it lies within it. A window whose content asks for
// more room than the area has is made smaller all the same (its lists scroll), so that
// its title bar and close button stay within reach.
void keepWithin(QWidget& window, QSize area);
// The same for a window of its own on its screen's available area, its frame included.
void keepOnScreen(QWidget& window);

}  // namespace platform::ui
