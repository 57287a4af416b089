#pragma once
// A page of fields that asks for its whole height and scrolls when it gets less: a window
// of pages taller than its room still shows its buttons. With `roomAroundPage` it never
// asks for more of the screen than is left beside that room (the window's frame, tabs,
// buttons and status line). Header only.

#include <algorithm>
#include <optional>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace platform::ui {

class PageScroller : public QScrollArea {
public:
    explicit PageScroller(QWidget* page, std::optional<int> roomAroundPage = std::nullopt)
        : roomAroundPage_(roomAroundPage)
    {
        setWidget(page);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    QSize sizeHint() const override
    {
        const QSize page = widget()->sizeHint();
        if (!roomAroundPage_)
            return {page.width() + verticalScrollBar()->sizeHint().width(), page.height()};
        int most = page.height();
        if (const QScreen* screen = this->screen())
            most = std::min(most, screen->availableGeometry().height() - *roomAroundPage_);
        const bool scrolls = most < page.height();
        return {page.width() + (scrolls ? verticalScrollBar()->sizeHint().width() : 0), std::max(most, 1)};
    }
    // As narrow as the page beside the scroll bar it gets when it is given less height.
    QSize minimumSizeHint() const override
    {
        return {widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width(), 0};
    }

private:
    std::optional<int> roomAroundPage_;
};

}  // namespace platform::ui
