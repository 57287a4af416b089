#pragma once
// What list windows keep in the settings file, in a section named after the
// procedure:
// - the layout of list control n: "DESIGNHASH#n", "COLUMNORDER#n" (column numbers,
//   1-based, separated by commas), "COLUMNWIDTH#n_c" (width of column c),
//   "SORTCOLUMN#n" (1-based; default 1) and "SORTDIRECTION#n" (1 ascending, the
//   default; 2 descending). The stored column order and widths are used only while
//   the design hash equals the list's current one; the sort column and direction
//   whatever the design.
// - the window's place: "Maximize" ("Yes"/"No"), "XPos", "YPos", "Height", "Width".

#include <optional>
#include <vector>

#include <QString>

#include "platform/config/settings.h"

namespace platform::ui {

struct ListLayout {
    std::vector<int> order;   // display order of the columns (0-based declaration numbers)
    std::vector<int> widths;  // per declaration column
    int sortColumn = 1;       // 1-based, as stored
    bool ascending = true;
};

// The stored column order and widths: nothing unless the section holds them for this
// design, with one width per column and an order that names each column once. The
// layout's sort column and direction stay at their defaults.
std::optional<ListLayout> readListLayout(const Settings& settings, const QString& section, int control,
                                         const QString& designHash, int columns);

struct ListSort {
    int column = 1;  // 1-based, as stored
    bool ascending = true;
};
// The stored sort column and direction, whatever the design; nothing when the section
// holds no sort column.
std::optional<ListSort> readListSort(const Settings& settings, const QString& section, int control);
// False when the file could not be written.
bool writeListLayout(Settings& settings, const QString& section, int control, const QString& designHash,
                     const ListLayout& layout);

}  // namespace platform::ui
