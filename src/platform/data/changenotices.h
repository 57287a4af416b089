#pragma once
// Change notices: which tables of the data files this program has changed, so that
// the windows that show them can read them again.
//
// A table (a data file in its folder) has a number here and a count that moves with
// every committed change of it. A context notes the tables it writes: outside a
// transaction the notice is posted at once (the store committed the write), inside
// one it is posted when the outermost transaction commits; a rolled-back transaction
// posts nothing. Posting is all the write path does: the count moves and the
// listeners are told, on the posting thread. A listener only notes that something
// moved (a window takes the counts of its own tables when it next shows itself).
//
// Private work files and files of outside programs are not watched.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <QString>

namespace platform::data {

class ChangeNotices {
public:
    ChangeNotices() = default;
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    // The number of the table `table` of the database in `folder` (the same for every
    // file and context that leads there).
    int table(const QString& folder, const QString& table);
    // How often changes of the table were posted; 0 for an unknown number.
    std::uint64_t count(int table) const;

    // The tables' changes are committed: each count moves once, then every listener
    // is called once.
    void post(const std::vector<int>& tables);

    // `changed` runs after every post, on the thread that posted, while no other post
    // runs; it must be quick (note and return). The number is for unlisten, after which
    // the listener is not running and is not called again.
    int listen(std::function<void()> changed);
    void unlisten(int listener);

private:
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, int> numbers_;
    std::vector<std::uint64_t> counts_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int lastListener_ = 0;
};

}  // namespace platform::data
