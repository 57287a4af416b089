#pragma once
// Data-file maintenance "File Manager" (UpravljanjeDatotek), without its widgets.
//
// The list holds the program's data files by label; the user tags rows and runs one
// of five actions on the tagged rows, or on the highlighted row when none is tagged.
// A run works on a worker thread over connections of its own and reports its
// progress; cancelling stops it after the current key or file and interrupts the
// statement that runs. No action creates a file that does not exist.
//
// - Build: every key of the file built again from its rows, key by key, under the
//   database's write lock.
// - Pack: the file's database written anew without its free pages (once per
//   database in one run: the files of a folder share it).
// - Release: records are not held in this store; the file is opened under the write
//   lock and its records counted.
// - Fix: the file and its keys checked; when a key is damaged, the keys are built
//   again under the write lock and checked again. What cannot be mended so (damaged
//   rows) is reported and the file left as it was: it is restored from the backup.
// - Info: the number of records and the file's place ("database!table").
// The files of outside programs (separated text, dBase) have Info only; the work
// files are those of this window's private database.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/services/worker.h"

namespace platform::data {
class DataContext;
class DataEnvironment;
class StoreMaintenance;
struct FileDef;
}  // namespace platform::data

namespace platform::ui {
class WindowContext;
}

class QWidget;

namespace shell {

enum class MaintenanceAction : std::uint8_t { Build, Pack, Release, Fix, Info };

struct MaintenanceRow {
    QString label;                         // column "Table"
    bool tagged = false;
    QString records = QStringLiteral("?");  // column "Records"
    QString file;                          // column "File": as the last Info left it
};

// What the progress window shows.
struct MaintenanceProgress {
    QString currentFile;
    QString action;
    int percent = 0;
    int filesLeft = 0;
};

class FileMaintenance : public QObject {
    Q_OBJECT
public:
    static inline const QString kProcedure = QStringLiteral("UpravljanjeDatotek");
    // The data files of the list, in its order.
    static const QStringList& labels();

    // `context`: the window's context (its data environment and private database).
    // Messages belong to `window`.
    explicit FileMaintenance(platform::data::DataContext& context, QWidget* window = nullptr);
    // Cancels a run and waits for it.
    ~FileMaintenance() override;
    FileMaintenance(const FileMaintenance&) = delete;
    FileMaintenance& operator=(const FileMaintenance&) = delete;

    std::vector<MaintenanceRow> rows() const;
    int rowOf(QStringView label) const;  // -1 when not listed
    void setTagged(int row, bool tagged);
    void tagAll();
    void untagAll();
    int taggedCount() const;
    // The highlighted row.
    int current() const { return current_; }
    void setCurrent(int row);

    // Starts the action on the tagged rows (the highlighted one when none is tagged);
    // false while a run is on.
    bool start(MaintenanceAction action);
    // Stops the run after the current key or file; the running statement is interrupted.
    void cancel();
    bool isRunning() const { return running_.load(); }
    // Blocks until the run has ended (tests); the rows then hold its results.
    void wait();
    MaintenanceProgress progress() const;

signals:
    // From the worker: connect with a receiver so that they arrive on its thread.
    void progressChanged();
    void finished();

private:
    struct Place;
    void run(MaintenanceAction action, std::vector<int> work);
    std::optional<Place> placeOf(const platform::data::FileDef& def) const;
    void build(int row, const platform::data::FileDef& def, const Place& place);
    void pack(int row, const Place& place);
    void release(int row, const Place& place);
    QString fix(const QString& label, const Place& place);
    void info(int row, const platform::data::FileDef& def, const Place* place);
    void infoOutside(int row, const platform::data::FileDef& def);
    // Takes the write lock; else the "File Access Error" message: false.
    bool lockExclusive(const Place& place);
    void setRecords(int row, const QString& records, const std::optional<QString>& file = std::nullopt);
    void setProgress(const QString& action, int percent);
    bool cancelled() const { return cancelled_.load(); }

    platform::data::DataEnvironment& env_;
    QString privateFolder_;
    QPointer<QWidget> window_;

    mutable std::mutex mutex_;  // rows_, progress_
    std::vector<MaintenanceRow> rows_;
    MaintenanceProgress progress_;
    int current_ = 0;

    platform::WorkerJob worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    // The run's maintenance object (set while the worker runs; cancel interrupts it).
    std::mutex storeMutex_;
    platform::data::StoreMaintenance* store_ = nullptr;
    std::vector<QString> packed_;  // databases packed in this run
};

// The procedure's factory for the procedure registry (the window).
QWidget* startUpravljanjeDatotek(platform::ui::WindowContext& context);

}  // namespace shell
