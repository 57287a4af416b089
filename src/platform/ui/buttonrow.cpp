/*
 * Lays items out from left to right, wraps them onto further lines and holds one of them to the
 * right edge. setGeometry() places them through arrange() and keeps the height that came out.
 * sizeHint() and minimumSize() then report at least that height, so the surrounding layout can
 * make room on its next pass.
 */
#include "platform/ui/buttonrow.h"

#include <algorithm>

#include <QWidget>

namespace platform::ui {

ButtonRow::~ButtonRow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ButtonRow::setTrailing(QWidget* widget)
{
    // The widget must already be in the row: one that is not found leaves no trailing item.
    const auto item = std::find_if(items_.begin(), items_.end(), [widget](QLayoutItem* i) { return i->widget() == widget; });
    trailing_ = item == items_.end() ? nullptr : *item;
}

void ButtonRow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* ButtonRow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ButtonRow::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    if (item == trailing_)
        trailing_ = nullptr;
    return item;
}

QSize ButtonRow::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Three buttons 80 wide with a spacing of 6 need 240 + 12 = 252 plus margins; max() covers a
    // row with nothing shown.
    return {width + std::max(0, shown - 1) * spacing() + m.left() + m.right(),
            std::max(height + m.top() + m.bottom(), height_)};
}

QSize ButtonRow::minimumSize() const
{
    // The widest button alone on a line.
    QSize least;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            least = least.expandedTo(item->sizeHint());
    const QMargins m = contentsMargins();
    least += QSize(m.left() + m.right(), m.top() + m.bottom());
    return {least.width(), std::max(least.height(), height_)};
}

void ButtonRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    width_ = rect.width();
    // Invalidating only on a change ends the cycle once the height has settled.
    if (height != height_) {
        height_ = height;
        invalidate();  // the window lays itself out again with the row's new height
    }
}

int ButtonRow::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1. In an area 200 wide, with
        // buttons of 80 and a gap of 6, the third would span 172 to 252 and wraps. The first item
        // on a line never wraps, even when it is too wide.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + gap;
            lineHeight = 0;
        }
        if (item == trailing_)
            x = std::max(x, area.right() + 1 - size.width());
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    const QMargins m = contentsMargins();
    return y + lineHeight - rect.y() + m.bottom();
}

}  // namespace platform::ui
