#pragma once
// What list windows keep in the settings file, in a section named after the
// procedure:
// - the layout of list control n: "DESIGNHASH#n", "COLUMNORDER#n" (column numbers,
//   1-based, separated by commas), "COLUMNWIDTH#n_c" (width of column c),
//   "SORTCOLUMN#n" (1-based; default 1) and "SORTDIRECTION#n" (1 ascending, the
//   default; 2 descending). A stored layout is used only while its design hash
//   equals the list's current one.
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

// Nothing unless the section holds a layout of this design with one width per column
// and an order that names each column once.
std::optional<ListLayout> readListLayout(const Settings& settings, const QString& section, int control,
                                         const QString& designHash, int columns);
// False when the file could not be written.
bool writeListLayout(Settings& settings, const QString& section, int control, const QString& designHash,
                     const ListLayout& layout);

}  // namespace platform::ui
