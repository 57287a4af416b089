/*
 * Numbers (folder, table) pairs densely, so that a number is the index of its count in a vector;
 * one mutex covers numbering, counting and the listeners.
 */
#include "platform/data/changenotices.h"

#include <algorithm>

namespace platform::data {

int ChangeNotices::table(const QString& folder, const QString& table)
{
    std::lock_guard lock(mutex_);
    // A new pair takes the current size of counts_, so its zero must be appended under the same
    // lock: with two tables known, the third gets 2.
    const auto [it, added] = numbers_.try_emplace({folder, table}, int(counts_.size()));
    if (added)
        counts_.push_back(0);
    return it->second;
}

std::uint64_t ChangeNotices::count(int table) const
{
    std::lock_guard lock(mutex_);
    return table >= 0 && std::size_t(table) < counts_.size() ? counts_[std::size_t(table)] : 0;
}

void ChangeNotices::post(const std::vector<int>& tables)
{
    if (tables.empty())
        return;
    std::lock_guard lock(mutex_);
    for (int t : tables)
        if (t >= 0 && std::size_t(t) < counts_.size())
            ++counts_[std::size_t(t)];
    // Runs with the mutex held, so a listener must not call back into this object.
    for (const auto& listener : listeners_)
        listener.second();
}

int ChangeNotices::listen(std::function<void()> changed)
{
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(++lastListener_, std::move(changed));
    return lastListener_;
}

void ChangeNotices::unlisten(int listener)
{
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [listener](const auto& l) { return l.first == listener; });
}

}  // namespace platform::data
