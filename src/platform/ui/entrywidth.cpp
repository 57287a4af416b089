#include "platform/ui/entrywidth.h"

#include <algorithm>
#include <vector>

#include <QFontMetrics>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include "platform/core/picture.h"

namespace platform::ui {

namespace {

constexpr const char* kCharactersProperty = "zvShownCharacters";
// The characters Qt's own line edit is wide enough for (its size hint).
constexpr int kQtsCharacters = 17;
// The fewest characters an entry keeps when its window is short of room.
constexpr int kFewestCharacters = 4;
// The frame the window manager puts around a window of its own (a guess before it has one).
constexpr int kWindowFrame = 8;

// The widest an entry may be on its screen: the screen's width beside a window's frame.
int screenRoom(const QLineEdit& entry)
{
    const QScreen* screen = entry.screen();
    return screen ? std::max(1, screen->availableGeometry().width() - kWindowFrame) : QWIDGETSIZE_MAX;
}

// The entry and the widgets holding it up to `window` measure again: each of them, and
// each of their layouts, gives its size anew (a hidden tab page included).
void remeasure(QWidget& entry, const QWidget& window)
{
    for (QWidget* w = &entry; w; w = w->parentWidget()) {
        w->updateGeometry();
        if (QLayout* layout = w->layout())
            layout->invalidate();
        if (w == &window)
            break;
    }
}

int leastWidth(const QWidget& window)
{
    return window.layout() ? window.layout()->totalMinimumSize().width() : window.minimumSizeHint().width();
}

}  // namespace

int widthForCharacters(const QLineEdit& entry, int characters)
{
    const_cast<QLineEdit&>(entry).ensurePolished();
    const QFontMetrics metrics(entry.font());
    // What the entry's frame, margins and style add to its text: its size hint is that
    // beside the characters Qt counts it for.
    const int frame = std::max(0, entry.sizeHint().width() - kQtsCharacters * metrics.horizontalAdvance(u'x'));
    // One character more than shown: the cursor after the last one.
    return frame + metrics.averageCharWidth() * (characters + 1);
}

void showCharacters(QLineEdit& entry, int characters)
{
    entry.setProperty(kCharactersProperty, characters > 0 ? characters : 0);
    if (characters > 0)
        entry.setMinimumWidth(std::min(widthForCharacters(entry, characters), screenRoom(entry)));
}

void showPicture(QLineEdit& entry, const Picture& picture)
{
    showCharacters(entry, picture.isValid() ? picture.width() : 0);
}

int shownCharacters(const QLineEdit& entry)
{
    return entry.property(kCharactersProperty).toInt();
}

void fitEntriesOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        fitEntriesWithin(window, std::max(1, screen->availableGeometry().width() - kWindowFrame));
}

void fitEntriesWithin(QWidget& window, int width)
{
    struct Declared {
        QLineEdit* entry;
        int full;   // its whole width
        int least;  // the fewest characters' width
    };
    std::vector<Declared> declared;
    for (QLineEdit* entry : window.findChildren<QLineEdit*>())
        if (const int characters = shownCharacters(*entry); characters > 0) {
            const int full = std::min(widthForCharacters(*entry, characters), screenRoom(*entry));
            declared.push_back({entry, full, std::min(full, widthForCharacters(*entry, kFewestCharacters))});
        }
    if (declared.empty())
        return;
    const auto setWidths = [&](int most) {
        bool changed = false;
        for (const Declared& d : declared) {
            const int w = std::max(d.least, std::min(d.full, most));
            if (d.entry->minimumWidth() != w) {
                d.entry->setMinimumWidth(w);
                remeasure(*d.entry, window);
                changed = true;
            }
        }
        return changed;
    };
    // Whole first (the room may have grown since the last fit), then the widest narrower
    // by what the window has too much, until it fits or every entry is at its fewest.
    int most = 0;
    for (const Declared& d : declared)
        most = std::max(most, d.full);
    setWidths(most);
    for (int round = 0; round < 8; ++round) {
        const int excess = leastWidth(window) - width;
        if (excess <= 0)
            break;
        most -= excess;
        if (!setWidths(most))
            break;
    }
}

}  // namespace platform::ui
