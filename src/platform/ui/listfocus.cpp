#include "platform/ui/listfocus.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/listcontroller.h"

namespace platform::ui {

namespace {

// One entry per list that was given the focus or is shown; a list is known by its
// lifetime, so that an entry ends with its list (lists live on the window's thread).
struct RowsFocus {
    std::weak_ptr<int> life;
    std::function<void()> give;
    int moves = 0;
};

std::vector<RowsFocus>& rowsFocusEntries()
{
    static std::vector<RowsFocus> entries;
    return entries;
}

RowsFocus* rowsFocusOf(const ListController& list, bool add)
{
    std::vector<RowsFocus>& entries = rowsFocusEntries();
    std::erase_if(entries, [](const RowsFocus& e) { return e.life.expired(); });
    const std::shared_ptr<int> life = list.lifetime().lock();
    if (!life)
        return nullptr;
    for (RowsFocus& e : entries)
        if (e.life.lock() == life)
            return &e;
    if (!add)
        return nullptr;
    entries.push_back(RowsFocus{life, {}, 0});
    return &entries.back();
}

}  // namespace

void focusRows(const ListController& list)
{
    RowsFocus* e = rowsFocusOf(list, true);
    if (!e)
        return;
    ++e->moves;
    if (e->give) {
        const std::function<void()> give = e->give;  // the entry may move while it runs
        give();
    }
}

int rowFocusMoves(const ListController& list)
{
    const RowsFocus* e = rowsFocusOf(list, false);
    return e ? e->moves : 0;
}

void showRowsOf(const ListController& list, std::function<void()> give)
{
    if (RowsFocus* e = rowsFocusOf(list, true))
        e->give = std::move(give);
}

void stopShowingRowsOf(const ListController& list)
{
    if (RowsFocus* e = rowsFocusOf(list, false))
        e->give = nullptr;
}

}  // namespace platform::ui
