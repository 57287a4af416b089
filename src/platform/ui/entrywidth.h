#pragma once
// How wide a one-line entry is: as many characters as its picture shows ("@s40" forty,
// "@n-15.2" fifteen, "@d6." ten), or as many as its window gives it, counted in average
// characters of the entry's own font, with room for its frame and cursor. The width is
// the entry's least width, so its row, and a window that may be resized, grow to hold it:
//
//     showCharacters(*name, 40);                 // a hand-built window's name entry
//     showPicture(*edit, Picture::parse(u"@s60"));  // what the form engine does for a field
//
// A window never grows past its room for it (the screen, or the frame's area for a
// child window): fitEntriesWithin gives the widest entries back what the window lacks,
// so that every entry stays whole inside the window. The form engine, option windows and
// date fields declare their entries' widths; the frame's child windows and the forms fit
// them to their room as they are placed (keepWithin, keepOnScreen).

class QLineEdit;
class QWidget;

namespace platform {
class Picture;
}

namespace platform::ui {

// `entry` shows `characters` characters (none when 0 or less: the entry keeps its own width).
void showCharacters(QLineEdit& entry, int characters);
// `entry` shows what `picture` shows: its width in characters (an invalid picture, none).
void showPicture(QLineEdit& entry, const Picture& picture);
// The characters `entry` was declared to show; 0 when none were.
int shownCharacters(const QLineEdit& entry);
// The width in pixels that shows `characters` characters in `entry`, its frame included.
int widthForCharacters(const QLineEdit& entry, int characters);

// The declared entries of `window` at their widths, the widest given back as far as the
// window's least width must shrink to be at most `width` (never below a few characters).
void fitEntriesWithin(QWidget& window, int width);
// The same for a window of its own: within its screen's width beside the window's frame.
void fitEntriesOnScreen(QWidget& window);

}  // namespace platform::ui
