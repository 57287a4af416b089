#pragma once
// The window of a list that is the whole of an MDI child and keeps an object of its
// own beside the list (a document list: the invoices, the delivery notes). Above the
// list stands a strip (display fields after their prompts, a choice of radio buttons,
// widgets of the window's own), under it an optional row of display fields.
//
// The window owns the list's object and ends both in order: when it closes, first the
// windows it called (its context's), then the list; when it goes, the views before the
// lists they show. A list that ends (select, close) closes the window, or its MDI child.
// A click on the choice chooses and gives the focus back to the list's table.
//
// A list's window derives from ListWindow, adopts its object and declares the rest:
//
//     InvoiceListView::InvoiceListView(WindowContext& context, InvoiceListKind kind, QWidget* parent)
//         : ListWindow(context, parent), list_(adopt(std::make_unique<InvoiceList>(context, kind)))
//     {
//         ListView* view = build({
//             .title = invoicelist::kTitle,
//             .open = [this] { return list_->open(); },
//             .list = [this]() -> ListController& { return list_->invoices(); },
//             .strip = [this] { return std::vector<DisplayRowItem>{{.prompt = ..., .characters = 3, ...}, ...}; },
//             .choice = ListWindowChoice{...},
//             .close = [this] { list_->close(); },
//         });
//         if (!view)
//             return;  // not opened
//         ...
//     }
//
// startListWindow makes such a window and gives it to its MDI child only when its list
// opened; listWindowFactory is what starts it for an entry procedure.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/displayrow.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/windowcontext.h"

class QHBoxLayout;
class QRadioButton;

namespace platform::ui {

class ListView;

// Radio buttons in a group box of the strip that choose what the list shows.
struct ListWindowChoice {
    QString caption;  // of the group box
    QString tip;
    std::vector<std::pair<int, QString>> options;  // each button's value and caption
    std::function<int()> current;                  // the value checked when the window opens
    std::function<void(int)> choose;
};

struct ListWindowDeclaration {
    QString title;
    std::function<bool()> open;             // opens the window's object; false: no window
    std::function<ListController&()> list;  // the list the window shows, once opened
    // The strip's display fields, asked for once the object opened (they show what it read).
    std::function<std::vector<DisplayRowItem>()> strip;
    std::optional<ListWindowChoice> choice;  // after the fields
    // Widgets of the window's own, after the choice (their parent the window).
    std::function<void(QHBoxLayout& strip)> stripWidgets;
    std::vector<DisplayRowItem> footer;  // a row under the list; none: no row
    std::function<void()> close;         // closes the window's object, after the windows it called
};

class ListWindow : public QWidget {
public:
    ~ListWindow() override;
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    bool opened() const { return opened_; }
    ListView* view() const { return view_; }
    // A display field of the strip or the footer, by name (nullptr: none).
    QLabel* field(const QString& name) const;
    // The choice's radio buttons in the declaration's order.
    const std::vector<QRadioButton*>& choiceButtons() const { return choices_; }

protected:
    ListWindow(WindowContext& context, QWidget* parent);

    // The window keeps `object` until its views are gone.
    template <class T>
    T* adopt(std::unique_ptr<T> object)
    {
        T* kept = object.get();
        object_ = std::shared_ptr<T>(std::move(object));
        return kept;
    }
    // Opens the object and builds the window; nullptr when it did not open.
    ListView* build(ListWindowDeclaration declaration);
    bool ending() const { return ending_; }

    void closeEvent(QCloseEvent* event) override;

private:
    WindowContext& context_;
    std::shared_ptr<void> object_;
    std::function<void()> close_;
    ListView* view_ = nullptr;
    std::vector<QRadioButton*> choices_;
    bool ownsWindow_ = false;  // the window is its context's
    bool opened_ = false;
    bool ending_ = false;
};

// The window made of `args`, for its MDI child; nothing (the window gone) when its list did not open.
template <class Window, class... Args>
QWidget* startListWindow(Args&&... args)
{
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    return window->opened() ? window.release() : nullptr;
}

// What starts such a window in a context with `args` after it (the list's kind), for an
// entry procedure or a window started with values.
template <class Window, class... Args>
std::function<QWidget*(WindowContext&)> listWindowFactory(Args... args)
{
    return [args...](WindowContext& context) { return startListWindow<Window>(context, args...); };
}

}  // namespace platform::ui
