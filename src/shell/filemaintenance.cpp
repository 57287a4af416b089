/*
 * Runs the maintenance actions (build, pack, release, fix, info) over a fixed list of data files
 * on a worker thread, and keeps the table of rows and the progress a window shows. start() turns
 * the tagged rows into a work list, and run() finds each file's definition and place and hands it
 * to the method of the action. Those methods work on the store that run() opened and write back
 * through setRecords() and setProgress(). mutex_ guards rows and progress, while storeMutex_
 * guards the store pointer, so that cancel() can interrupt a store call from another thread. One
 * run goes at a time, and the destructor cancels it and waits for its end.
 */
#include "shell/filemaintenance.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/record.h"
#include "platform/data/store.h"
#include "platform/data/terminalfile.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"

namespace shell {

using platform::MessageIcon;
using platform::qs;
using platform::data::Driver;
using platform::data::FileDef;
using platform::data::FileError;
using platform::data::StoreMaintenance;

namespace {

// The texts start each file's progress line; a longer action then replaces them with its own steps
// through setProgress(), such as "Key :" and the key's label.
QString actionText(MaintenanceAction action)
{
    switch (action) {
    case MaintenanceAction::Build: return QStringLiteral("Building File");
    case MaintenanceAction::Pack: return QStringLiteral("Packing File");
    case MaintenanceAction::Release: return QStringLiteral("Releasing File");
    case MaintenanceAction::Fix: return QStringLiteral("Checking File");
    case MaintenanceAction::Info: return QStringLiteral("Info");
    }
    // Reached by a value outside the enumeration alone, as the switch handles the five actions
    // without a default.
    return {};
}

// "Error : " and the error's text, as the file column shows a file that did not open.
QString errorColumn(const FileError& e)
{
    return QStringLiteral("Error : ") + e.errorText();
}

// The comparison is exact in case, unlike rowOf(). The label decides how infoOutside() counts the
// file: by its lines rather than through a driver.
bool isTerminalFile(const FileDef& def)
{
    return def.label == std::string_view("INVASCI");
}

// The records of a file of text lines as its driver counts them: one a line, a blank
// line too, the last one also without its line end.
std::int64_t lineRecords(const QByteArray& bytes)
{
    // "a\nb" has one line end and an unfinished last line: 1 + 1 = 2. "a\n\n" gives 2 + 0 = 2, the
    // blank line counted, and an empty file gives 0.
    return bytes.count('\n') + (bytes.isEmpty() || bytes.endsWith('\n') ? 0 : 1);
}

// The key labels of a file by the names of their indexes in the store (a key that is
// unique unless zero has a second index, "<name>_u").
std::map<QString, QString> keyLabels(const platform::data::Dictionary& dictionary, const FileDef& def,
                                     const QString& table)
{
    std::map<QString, QString> out;
    const auto spec = dictionary.layoutOf(def)->tableSpec(table);
    // Indexes and keys are paired by position, so the layout must list its indexes in the order of
    // def.keys; the loop ends with the shorter of the two.
    for (std::size_t k = 0; k < spec.indexes.size() && k < def.keys.size(); ++k) {
        const QString label = qs(def.keys[k].name);
        out[spec.indexes[k].name] = label;
        // Entered for every key, whether or not it has the second index: the map is just looked up
        // by names the store gave, so a spare entry does no harm.
        out[spec.indexes[k].name + QStringLiteral("_u")] = label;
    }
    return out;
}

}  // namespace

// Where the store finds a file: the folder, which is also what gets locked and compacted as a
// whole, and the table within it.
struct FileMaintenance::Place {
    QString folder;
    QString table;
};

// The position in this list is the row number everywhere: the constructor makes one row a label,
// and run() goes back from a row to its label by the same index. The order may change, but rows
// and labels must stay one to one.
const QStringList& FileMaintenance::labels()
{
    static const QStringList kLabels = {
        QStringLiteral("APPINRA"),   QStringLiteral("APPINS"),   QStringLiteral("ARTBB"),
        QStringLiteral("ARTIKLI"),   QStringLiteral("DOKPROME"), QStringLiteral("DOKUMENT"),
        QStringLiteral("DavOdgFursRa"), QStringLiteral("DavParm"), QStringLiteral("DavPros"),
        QStringLiteral("DavRpr"),    QStringLiteral("FifoTmp"),  QStringLiteral("INVASCI"),
        QStringLiteral("KUPARTPO"),  QStringLiteral("NAROC"),    QStringLiteral("PLACRAC"),
        QStringLiteral("PLRACFIN"),  QStringLiteral("RACDOB"),   QStringLiteral("RACKOP"),
        QStringLiteral("RACPROME"),  QStringLiteral("RACUNI"),   QStringLiteral("SFBANBIC"),
        QStringLiteral("SFBANKE"),   QStringLiteral("SFDDV"),    QStringLiteral("SFDRZAVE"),
        QStringLiteral("SFEM"),      QStringLiteral("SFENOTE"),  QStringLiteral("SFENPAR"),
        QStringLiteral("SFGRUPE"),   QStringLiteral("SFNACPL"),  QStringLiteral("SFOPOMBE"),
        QStringLiteral("SFPAROS"),   QStringLiteral("SFPARPOG"), QStringLiteral("SFPARRA"),
        QStringLiteral("SFPARTFIN"), QStringLiteral("SFPARTN"),  QStringLiteral("SFPODGRU"),
        QStringLiteral("SFPOREKL"),  QStringLiteral("SFPRODAJ"), QStringLiteral("SFPTT"),
        QStringLiteral("SFSTRM"),    QStringLiteral("SFTARIFE"), QStringLiteral("SFVALUTE"),
        QStringLiteral("SFVRPROM"),  QStringLiteral("SNSTEV"),   QStringLiteral("SPRECEN"),
        QStringLiteral("TEMPBLAG"),  QStringLiteral("TmpPrint"), QStringLiteral("TmpWKF"),
        QStringLiteral("Vmesna"),    QStringLiteral("WDOK"),     QStringLiteral("WDOKPROME"),
        QStringLiteral("WPROMET"),   QStringLiteral("WZALOGA"),  QStringLiteral("ZALOGA"),
        QStringLiteral("ZUNANJA"),   QStringLiteral("ZUNFKNJK"), QStringLiteral("eRACNAM"),
        QStringLiteral("eRACPRIL"),  QStringLiteral("eRACUNI"),  QStringLiteral("eRACUNIP"),
        QStringLiteral("eRACZAP"),   QStringLiteral("eTRR"),
    };
    return kLabels;
}

FileMaintenance::FileMaintenance(platform::data::DataContext& context, QWidget* window)
    : env_(context.environment()), privateFolder_(context.privateFolder()), window_(window)
{
    // The rows are made once and their number stays the same afterwards, so a row number put in a
    // work list remains valid for the whole run.
    for (const QString& label : labels())
        rows_.push_back({label});
}

FileMaintenance::~FileMaintenance()
{
    // The worker runs on this object's members, so it must have ended before they go; cancelling
    // first keeps the wait short.
    cancel();
    wait();
}

// Gives a copy taken under the lock, so the caller can go through it while the worker changes the
// rows.
std::vector<MaintenanceRow> FileMaintenance::rows() const
{
    const std::lock_guard lock(mutex_);
    return rows_;
}

// Ignores case because the labels are of mixed case ("DavParm", "eTRR"); -1 when no label matches.
int FileMaintenance::rowOf(QStringView label) const
{
    const auto& all = labels();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].compare(label, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A row outside the list is ignored. Tags changed during a run do not affect it, since start() has
// already copied the tagged rows into the work list.
void FileMaintenance::setTagged(int row, bool tagged)
{
    const std::lock_guard lock(mutex_);
    if (row >= 0 && row < int(rows_.size()))
        rows_[std::size_t(row)].tagged = tagged;
}

void FileMaintenance::tagAll()
{
    const std::lock_guard lock(mutex_);
    for (MaintenanceRow& r : rows_)
        r.tagged = true;
}

void FileMaintenance::untagAll()
{
    const std::lock_guard lock(mutex_);
    for (MaintenanceRow& r : rows_)
        r.tagged = false;
}

int FileMaintenance::taggedCount() const
{
    const std::lock_guard lock(mutex_);
    return int(std::count_if(rows_.begin(), rows_.end(), [](const MaintenanceRow& r) { return r.tagged; }));
}

// The current row is what start() works on when nothing is tagged. The worker does not read it, so
// moving the selection during a run changes nothing in that run.
void FileMaintenance::setCurrent(int row)
{
    if (row >= 0 && row < int(labels().size()))
        current_ = row;
}

MaintenanceProgress FileMaintenance::progress() const
{
    const std::lock_guard lock(mutex_);
    return progress_;
}

// False when a run is still going, and nothing is changed then. True means that the worker was
// started, not that the action succeeded: results come through the rows, the messages and
// finished().
bool FileMaintenance::start(MaintenanceAction action)
{
    if (running_.load())
        return false;
    // running_ is cleared a little before the worker function returns, so the previous worker may
    // still be on its last steps; it is waited for before worker_ is replaced.
    worker_.wait();
    std::vector<int> work;
    {
        const std::lock_guard lock(mutex_);
        for (int i = 0; i < int(rows_.size()); ++i)
            if (rows_[std::size_t(i)].tagged)
                work.push_back(i);
        // With rows 3 and 7 tagged the work list is {3, 7}, and the current row does not count;
        // with none tagged it is the current row alone.
        if (work.empty())
            work.push_back(current_);
        progress_ = {QString(), actionText(action), 0, int(work.size())};
    }
    // Cleared before the worker starts, so a cancel left from the run before does not stop this
    // one, and a cancel that comes after the start is not lost.
    cancelled_ = false;
    running_ = true;
    // It tells its progress and end through its signals.
    worker_ = platform::runOnWorker(this, [this, action, work = std::move(work)] { run(action, work); }, {});
    return true;
}

// Does not wait for the run to end. The flag is set before the store is interrupted, so that the
// worker, when its call comes back with an error, finds cancelled() true and shows no message for
// it.
void FileMaintenance::cancel()
{
    cancelled_ = true;
    // run() clears store_ under this same mutex before it destroys the store, so the pointer
    // cannot go stale between the test and the call.
    const std::lock_guard lock(storeMutex_);
    if (store_)
        store_->interrupt();
}

void FileMaintenance::wait()
{
    worker_.wait();
}

// Without `file` the file column keeps its text; the info methods pass it to show the place or the
// error. The row must be valid, as it is not checked here.
void FileMaintenance::setRecords(int row, const QString& records, const std::optional<QString>& file)
{
    const std::lock_guard lock(mutex_);
    rows_[std::size_t(row)].records = records;
    if (file)
        rows_[std::size_t(row)].file = *file;
}

void FileMaintenance::setProgress(const QString& action, int percent)
{
    {
        const std::lock_guard lock(mutex_);
        progress_.action = action;
        progress_.percent = percent;
    }
    // Emitted after the lock is released, so a slot that runs at once on this thread can call
    // progress() without waiting for a mutex its own caller holds.
    emit progressChanged();
}

// Nothing when the definition resolves to no name. A private work file takes its table from the
// resolved name but its folder from the context's private folder.
std::optional<FileMaintenance::Place> FileMaintenance::placeOf(const FileDef& def) const
{
    const QString name = env_.resolvedName(def);
    if (name.isEmpty())
        return std::nullopt;
    const auto place = platform::data::tablePlace(name);
    return Place{def.privateWork ? privateFolder_ : place.folder, place.table};
}

// Runs on the worker thread. However it ends, by a refused store, a cancel or the last file, it
// comes to the lines that clear running_ and emit finished().
void FileMaintenance::run(MaintenanceAction action, std::vector<int> work)
{
    const platform::ProcedureScope scope(kProcedure, window_);
    FileError connectError;
    const auto connection = env_.connect(&connectError);
    // Null both when the connection failed and when the store offers no maintenance; the message
    // adds the error's text in the first case.
    std::unique_ptr<StoreMaintenance> store = connection ? connection->maintenance() : nullptr;
    if (!store) {
        platform::showMessage(QStringLiteral("Error"),
                              QStringLiteral("The data store in use keeps its files itself: maintain them on the "
                                             "server.") +
                                  (connectError ? QStringLiteral("|") + connectError.errorText() : QString()),
                              MessageIcon::Error, {QStringLiteral("OK")}, 1, window_);
    } else {
        {
            // From here until it is cleared below, cancel() can reach the store. The worker reads
            // store_ without the lock, since no other thread sets it.
            const std::lock_guard lock(storeMutex_);
            store_ = store.get();
        }
        // The memory of packed folders lasts one run, so a later Pack compacts them again.
        packed_.clear();
        QStringList fixReport;
        for (const int row : work) {
            // A cancel takes effect between files here; within a file the methods test it
            // themselves. The files not reached keep their rows as they were.
            if (cancelled())
                break;
            const QString label = labels()[row];
            {
                const std::lock_guard lock(mutex_);
                progress_.currentFile = label;
                progress_.action = actionText(action);
                progress_.percent = 0;
            }
            emit progressChanged();
            const FileDef* def = env_.dictionary().find(label);
            const auto place = def ? placeOf(*def) : std::nullopt;
            // A label the dictionary does not know passes through all the branches: its row stays
            // unchanged, yet it is counted off below. A known file without a name is passed on for
            // Info alone, which shows the error in its row.
            if (def && def->driver != Driver::Indexed) {
                // The files of outside programs: only their records are counted.
                if (action == MaintenanceAction::Info)
                    infoOutside(row, *def);
            } else if (place) {
                switch (action) {
                case MaintenanceAction::Build: build(row, *def, *place); break;
                case MaintenanceAction::Pack: pack(row, *place); break;
                case MaintenanceAction::Release: release(row, *place); break;
                case MaintenanceAction::Fix: fixReport.append(fix(label, *place)); break;
                case MaintenanceAction::Info: info(row, *def, &*place); break;
                }
            } else if (def && action == MaintenanceAction::Info) {
                info(row, *def, nullptr);
            }
            {
                const std::lock_guard lock(mutex_);
                --progress_.filesLeft;
            }
            emit progressChanged();
        }
        {
            const std::lock_guard lock(storeMutex_);
            store_ = nullptr;
        }
        // fix() gives an empty text for a file with nothing to tell (missing, cancelled, lock
        // refused); these go out so that they leave no gaps in the joined report.
        fixReport.removeAll(QString());
        if (!fixReport.isEmpty() && !cancelled())
            platform::showMessage(QStringLiteral("Fix"), fixReport.join(QStringLiteral("||")),
                                  MessageIcon::Information, {QStringLiteral("OK")}, 1, window_);
    }
    // Dropped here, on its own thread.
    store.reset();
    // Cleared before the signal, so that a receiver on another thread can start the next run at
    // once instead of being refused.
    running_ = false;
    emit finished();
}

// Locks the whole folder, not just the table. After true the caller must call unlock() on each
// path; after false there is nothing to unlock and the user has been told, unless the run was
// cancelled.
bool FileMaintenance::lockExclusive(const Place& place)
{
    if (store_->lock(place.folder))
        return true;
    if (!cancelled())
        platform::showMessage(QStringLiteral("File Access Error"),
                              QStringLiteral("This option requires exclusive file access.|Please ensure no other "
                                             "users are in the system. |An error occured trying to open the file : "
                                             "Error ") +
                                  store_->lastError().errorText(),
                              MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, window_);
    return false;
}

void FileMaintenance::build(int row, const FileDef& def, const Place& place)
{
    const auto keys = store_->keys(place.folder, place.table);
    // The keys are asked for first, so a file that is not there neither locks the folder nor
    // brings up the message about exclusive access.
    if (!keys || !lockExclusive(place))  // a file that does not exist is passed over
        return;
    const auto names = keyLabels(env_.dictionary(), def, place.table);
    bool built = true;
    for (int k = 0; k < keys->size() && built; ++k) {
        if (cancelled())
            break;
        const auto label = names.find((*keys)[k]);
        // The percentage is of the keys already done: with four keys it shows 0, 25, 50 and 75,
        // and 100 follows after the unlock. With no keys the loop is not entered, so nothing is
        // divided by zero.
        setProgress(QStringLiteral("Key :") + (label != names.end() ? label->second : (*keys)[k]),
                    int(k * 100 / keys->size()));
        built = store_->rebuildKey(place.folder, (*keys)[k]);
    }
    // Counted while the lock is held, so the number belongs to the state being kept.
    const auto records = built ? store_->count(place.folder, place.table) : std::nullopt;
    // The outcome of the unlock counts too: rebuilt keys that could not be kept are reported like
    // a failed build. A failed rebuild gives up the keys already built in this pass.
    const bool kept = store_->unlock(place.folder, built ? StoreMaintenance::Keep::Yes : StoreMaintenance::Keep::No);
    if (!built || !kept) {
        if (!cancelled())
            platform::showMessage(QStringLiteral("Error"),
                                  QStringLiteral("The keys of %1 could not be built: ").arg(labels()[row]) +
                                      store_->lastError().errorText() +
                                      QStringLiteral("|Run Fix on the file to find what is wrong."),
                                  MessageIcon::Error, {QStringLiteral("OK")}, 1, window_);
        return;
    }
    setProgress(QStringLiteral("Building File"), 100);
    if (records)
        setRecords(row, QString::number(*records));
}

void FileMaintenance::pack(int row, const Place& place)
{
    if (!store_->locate(place.folder, place.table))
        return;
    // The files of one folder share one database: it is packed once in a run.
    const QString& database = place.folder;
    // With three tagged files in one folder the first compacts the database and the other two just
    // refresh their record counts.
    if (std::find(packed_.begin(), packed_.end(), database) == packed_.end()) {
        if (!store_->compact(place.folder)) {
            // Copied at once, so the messages below tell the error of the compacting itself.
            const FileError e = store_->lastError();
            if (cancelled())
                return;
            if (e.code == platform::data::FileInUse) {
                platform::showMessage(QStringLiteral("File Access Error"),
                                      QStringLiteral("This option requires exclusive file access.|Please ensure no "
                                                     "other users are in the system. |An error occured trying to "
                                                     "open the file : Error ") +
                                          e.errorText(),
                                      MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, window_);
            } else {
                platform::showMessage(QStringLiteral("Error"),
                                      QStringLiteral("%1 could not be packed: ").arg(labels()[row]) + e.errorText() +
                                          QStringLiteral("|Run Fix on the file to find what is wrong."),
                                      MessageIcon::Error, {QStringLiteral("OK")}, 1, window_);
            }
            return;
        }
        // Noted after success alone: when compacting fails, the next tagged file of the same
        // folder tries it again.
        packed_.push_back(database);
    }
    setProgress(QStringLiteral("Packing File"), 100);
    if (const auto records = store_->count(place.folder, place.table))
        setRecords(row, QString::number(*records));
}

void FileMaintenance::release(int row, const Place& place)
{
    if (!store_->locate(place.folder, place.table) || !lockExclusive(place))
        return;
    const auto records = store_->count(place.folder, place.table);
    (void)store_->unlock(place.folder, StoreMaintenance::Keep::No);  // nothing was written
    setProgress(QStringLiteral("Releasing File"), 100);
    if (records)
        setRecords(row, QString::number(*records));
}

// Returns the file's paragraph for the report run() shows at the end, empty when there is nothing
// to tell. It checks, rebuilds the keys if the rows can be read, checks again, and keeps the
// rebuilt keys if the second check finds the file sound.
QString FileMaintenance::fix(const QString& label, const Place& place)
{
    const auto first = store_->check(place.folder, place.table);
    if (!first) {
        if (cancelled() || store_->lastError().code == platform::data::FileNotFound)
            return {};
        return label + QStringLiteral(": ") + store_->lastError().errorText();
    }
    if (first->sound())
        return label + QStringLiteral(": no fault found.");
    setProgress(QStringLiteral("Building Keys"), 33);
    auto damaged = [&](const platform::data::TableCheck& found) {
        QString text = label + QStringLiteral(": the file is damaged.");
        // The pair holds the record numbers around the gap, with 0 as the second when the gap runs
        // to the end: (120, 131) reads "after number 120 and before number 131", (120, 0) "before
        // number the last".
        if (found.unreadable)
            text += QStringLiteral("|%1 records read; the records after number %2 and before number %3 cannot be "
                                   "read.")
                        .arg(found.readable)
                        .arg(found.unreadable->first)
                        .arg(found.unreadable->second == 0 ? QStringLiteral("the last")
                                                           : QString::number(found.unreadable->second));
        constexpr int kShownProblems = 5;
        for (int i = 0; i < found.problems.size() && i < kShownProblems; ++i)
            text += u'|' + found.problems[i];
        // The number is the total, not the rest: of 8 faults 5 are listed, then "... (8 faults)".
        if (found.problems.size() > kShownProblems)
            text += QStringLiteral("|... (%1 faults)").arg(found.problems.size());
        return text + QStringLiteral("|The file was left as it was: restore it from the backup.");
    };
    // Damaged rows: building the keys from them would spread the damage.
    if (first->unreadable || !lockExclusive(place))
        return first->unreadable ? damaged(*first) : QString();
    const bool rebuilt = store_->rebuildKeys(place.folder, place.table);
    setProgress(QStringLiteral("Checking File"), 66);
    // The second check runs before the unlock, because its result decides whether the new keys are
    // kept. It is left out when the rebuild failed, and the file then counts as not mended.
    const auto again = rebuilt ? store_->check(place.folder, place.table) : std::nullopt;
    const bool mended = again && again->sound();
    (void)store_->unlock(place.folder, mended ? StoreMaintenance::Keep::Yes : StoreMaintenance::Keep::No);
    setProgress(QStringLiteral("Checking File"), 100);
    // Tested after the unlock, so a cancelled fix still gives the folder back.
    if (cancelled())
        return {};
    if (mended)
        return label + QStringLiteral(": the keys were damaged and have been built again; no fault remains.");
    // The second check's findings are the newer ones; when there was none, the first check's are
    // reported.
    return damaged(again ? *again : *first);
}

void FileMaintenance::info(int row, const FileDef& def, const Place* place)
{
    // Each step runs if the one before succeeded, so an empty `records` stands for no place, a
    // file not found or a failed count, and the store's last error tells which of the latter two.
    const auto where = place ? store_->locate(place->folder, place->table) : std::nullopt;
    const auto records = where ? store_->count(place->folder, place->table) : std::nullopt;
    if (!records) {
        const FileError e = place ? store_->lastError()
                                  : platform::data::makeFileError(platform::data::FileNotFound,
                                                                  QStringLiteral("no file name"));
        // "?" stands in the records column so that a failure is not taken for an empty file, which
        // shows 0.
        setRecords(row, QStringLiteral("?"), errorColumn(e));
        return;
    }
    setProgress(QStringLiteral("Info"), 100);
    setRecords(row, QString::number(*records), *where);
}

void FileMaintenance::infoOutside(int row, const FileDef& def)
{
    const QString name = env_.resolvedName(def);
    if (isTerminalFile(def)) {
        // Read as the terminal reader reads it, within its limit, through the one
        // descriptor it was checked on: nothing put in its place meanwhile is opened.
        const platform::data::TerminalFileBytes read = platform::data::readTerminalBytes(name);
        if (read.error) {
            setRecords(row, QStringLiteral("?"), errorColumn(read.error));
            return;
        }
        setProgress(QStringLiteral("Info"), 100);
        setRecords(row, QString::number(lineRecords(read.bytes)), name);
        return;
    }
    // The driver opens the file once and reads it through that descriptor, a regular
    // file only (a pipe with no writer would hold the run for good, a device never ends).
    auto driver = env_.makeDriver(def);
    // Fail keeps Info from creating a file that is missing: it is shown as an error in the row
    // instead.
    FileError e = driver ? driver->open(name, platform::data::IfMissing::Fail)
                         : platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("no driver"));
    if (e) {
        setRecords(row, QStringLiteral("?"), errorColumn(e));
        return;
    }
    platform::data::Record record(env_.dictionary().layoutOf(def), qs(def.prefix));
    std::int64_t records = 0;
    while (!cancelled() && !(e = driver->next(record)))
        ++records;
    (void)driver->close();  // only read
    // Reading ends with an error in any case: RecordNotFound is the normal end of the file, and
    // any other code means that the count is incomplete, so "?" is shown instead of it.
    if (e && e.code != platform::data::RecordNotFound) {
        setRecords(row, QStringLiteral("?"), errorColumn(e));
        return;
    }
    setProgress(QStringLiteral("Info"), 100);
    setRecords(row, QString::number(records), name);
}

}  // namespace shell
