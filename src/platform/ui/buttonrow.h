#pragma once
// The row of buttons under a list: the buttons stand left to right in the order
// given and go on in a further line when the window is too narrow for them all,
// so none is cut short; the closing button keeps to the right of the last line.
// (The row does not take part in Qt's height-for-width: windows size themselves by
// their hints, so the row reports the height of its last arrangement instead.)

#include <QLayout>
#include <QList>

class QWidget;

namespace platform::ui {

class ButtonRow : public QLayout {
public:
    ButtonRow() = default;
    ~ButtonRow() override;
    ButtonRow(const ButtonRow&) = delete;
    ButtonRow& operator=(const ButtonRow&) = delete;

    // The row's widget that stands at the right end (the closing button).
    void setTrailing(QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (when `place`) and gives the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    QLayoutItem* trailing_ = nullptr;
    // The width the row was last given and the height it took there: the row asks
    // for that height, and asks again when a new width needs another one.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::ui
