/*
 * Reads and writes a list's column layout and sort order as separate keys of one settings section,
 * each key ending in the control number, or in control and column for widths. Column order is
 * 0-based in memory and 1-based in the file, while the sort column is 1-based in both. Reading a
 * layout is all or nothing, whereas the sort is read on its own and tolerates a missing direction.
 */
#include "platform/ui/listsettings.h"

#include <algorithm>

#include <QStringList>

namespace platform::ui {
namespace {

QString layoutKey(const char* name, int control) { return QString::fromLatin1(name) + QString::number(control); }
QString widthKey(int control, int column)
{
    return QStringLiteral("COLUMNWIDTH#%1_%2").arg(control).arg(column);
}

// A missing key and a text that is no whole int give the same empty result, so callers cannot tell
// them apart.
std::optional<int> wholeValue(const Settings& settings, const QString& section, const QString& key)
{
    const auto text = settings.value(section, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

std::optional<ListLayout> readListLayout(const Settings& settings, const QString& section, int control,
                                         const QString& designHash, int columns)
{
    if (settings.value(section, layoutKey("DESIGNHASH#", control)).value_or(QString()).trimmed() != designHash)
        return std::nullopt;
    ListLayout layout;
    const QStringList parts =
        settings.value(section, layoutKey("COLUMNORDER#", control)).value_or(QString()).split(u',');
    // A missing order splits into one empty part, which fails toInt and rejects the layout. With
    // three columns "3,1,2" becomes 2, 0, 1.
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > columns)
            return std::nullopt;
        layout.order.push_back(n - 1);
    }
    std::vector<int> sorted = layout.order;
    std::sort(sorted.begin(), sorted.end());
    // With each number already in range, the right count and no duplicates prove that every column
    // appears once; "1,1,3" has the count but fails on the pair.
    if (int(sorted.size()) != columns || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return std::nullopt;
    for (int c = 1; c <= columns; ++c) {
        const auto w = wholeValue(settings, section, widthKey(control, c));
        if (!w || *w <= 0)
            return std::nullopt;
        layout.widths.push_back(*w);
    }
    return layout;
}

std::optional<ListSort> readListSort(const Settings& settings, const QString& section, int control)
{
    const auto column = wholeValue(settings, section, layoutKey("SORTCOLUMN#", control));
    if (!column)
        return std::nullopt;
    // Only a stored 2 means descending; a missing, unreadable or other direction gives ascending.
    return ListSort{*column, wholeValue(settings, section, layoutKey("SORTDIRECTION#", control)).value_or(1) != 2};
}

bool writeListLayout(Settings& settings, const QString& section, int control, const QString& designHash,
                     const ListLayout& layout)
{
    QStringList order;
    for (int c : layout.order)
        order << QString::number(c + 1);
    bool ok = settings.write(section, layoutKey("DESIGNHASH#", control), designHash);
    // The write stands before "&& ok" so that it still runs after an earlier one failed; one
    // failure keeps the result false, though other keys may have been written.
    ok = settings.write(section, layoutKey("COLUMNORDER#", control), order.join(u',')) && ok;
    for (std::size_t c = 0; c < layout.widths.size(); ++c)
        ok = settings.write(section, widthKey(control, int(c) + 1), layout.widths[c]) && ok;
    ok = settings.write(section, layoutKey("SORTCOLUMN#", control), layout.sortColumn) && ok;
    ok = settings.write(section, layoutKey("SORTDIRECTION#", control), layout.ascending ? 1 : 2) && ok;
    return ok;
}

}  // namespace platform::ui
