#pragma once
// The window of a document list (the orders, the goods receipts, the supplier returns):
// it adopts the family's list object, made of the window's context and the list's kind,
// and shows it as that object declares it. The list object gives
// - `listWindow()`: the window's title and strip (DocumentListWindow) and which of the
//   header list's extra buttons show;
// - the header list under the strip, named by the view's `Headers`;
// - `kind()`, the Kind it is made with.
// A family names its view with one line:
//     using OrderListView = shell::DocumentListView<OrderList, &OrderList::orders>;

#include <cstddef>
#include <memory>
#include <utility>

#include <QPushButton>
#include <QWidget>

#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/ui/listwindow.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentlist.h"

namespace shell {

template <class List, platform::ui::ListController& (List::*Headers)()>
class DocumentListView : public platform::ui::ListWindow {
public:
    using Kind = decltype(std::declval<const List&>().kind());

    DocumentListView(platform::ui::WindowContext& context, Kind kind, QWidget* parent = nullptr)
        : ListWindow(context, parent), list_(adopt(std::make_unique<List>(context, kind)))
    {
        List& l = *list_;
        const DocumentListWindow window = l.listWindow();
        platform::ui::ListView* view =
            build(documentListWindow(l, window, [&l]() -> platform::ui::ListController& { return (l.*Headers)(); }));
        if (!view || !window.showsButton)
            return;
        const auto& extras = (l.*Headers)().declaration().extraButtons;
        for (std::size_t i = 0; i < extras.size(); ++i)
            if (!window.showsButton(extras[i]))
                view->extraButtons()[i]->setVisible(false);
    }

    List& list() { return *list_; }

private:
    List* list_;
};

}  // namespace shell
