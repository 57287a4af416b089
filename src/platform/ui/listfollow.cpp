// How a list follows the changes that this program's windows make to the tables it
// shows (the change notices of the data layer).

#include "platform/ui/listcontroller.h"

namespace platform::ui {

void ListController::noteRead()
{
    seen_.clear();
    const data::ChangeNotices& notices = ctx_.data().environment().changes();
    for (const data::FileAccess* f : {file_, view_ ? &view_->joined() : nullptr})
        if (f && f->changeTable() >= 0)
            seen_.emplace_back(f->changeTable(), notices.count(f->changeTable()));
}

bool ListController::stale() const
{
    if (!opened_ || closed_)
        return false;
    const data::ChangeNotices& notices = ctx_.data().environment().changes();
    for (const auto& [table, count] : seen_)
        if (notices.count(table) != count)
            return true;
    return false;
}

bool ListController::onTop() const
{
    const ListController* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->ticket_ != 0 && ctx_.isLastWindow(root->ticket_);
}

bool ListController::followChanges()
{
    if (!opened_ || closed_ || formOpen_)
        return false;
    bool read = false;
    if (stale()) {
        read = true;
        if (rows_.empty()) {
            home();
        } else if (atEnd_) {
            // The new rows at the end come into the page; the highlighted row stays
            // highlighted while it is there.
            const std::int64_t kept = rowId(highlighted_);
            end();
            for (int r = 0; r < rowCount(); ++r)
                if (rowId(r) == kept) {
                    highlight(r);
                    break;
                }
        } else {
            refresh();
        }
    }
    for (auto& child : children_)
        read = child->followChanges() || read;
    return read;
}

}  // namespace platform::ui
