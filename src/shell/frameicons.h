#pragma once
// The icons of the main frame's toolbar buttons and menu items, from the Tango icon
// theme (public domain, Debian package tango-icon-theme). An icon reads its image files
// only when it is first drawn, so that building the frame reads no image.

#include <QIcon>
#include <QList>
#include <QString>

#include <utility>

namespace shell::frame {

// The theme icon (its folder and name in the theme, "actions/system-log-out") of the
// toolbar button or menu item of `equate`; empty when it has none.
QString iconName(int equate);

// The icon of `equate` (a null icon when it has none or the theme is not installed).
QIcon icon(int equate);

// The program's icon: the title bar of the frame and of every window without an icon of
// its own shows it.
QIcon programIcon();

// An icon of the theme by its name, its files read when first drawn.
QIcon themeIcon(const QString& name);

// The image files of a theme icon by its name, one per size the theme has it in (16, 22,
// 24, 32 pixels), smallest first; none when the theme is not installed or lacks it.
QList<std::pair<int, QString>> iconFiles(const QString& name);

}  // namespace shell::frame
