#pragma once
// The records this program added to reserve a number (a primed new record) and the
// removal of those a program left behind when it ended without completing or
// cancelling them (a crash, a killed process, a window closed on a new record).
//
// In the data file a reserved record looks like any record another station is just
// filling in, so the data file cannot tell whose it is. The register says it: it lies
// outside the shared data folder, in this station's own folder (one folder per data
// folder), one file per running program, held by a lock file while the program runs.
// A register whose lock is no longer held belongs to a program that has ended; its
// reservations whose record was never written since (same version) are abandoned.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QFile>
#include <QLockFile>
#include <QString>

namespace platform::data {

class DataContext;

class ReservationRegister {
public:
    // `folder`: this station's folder of registers for one data folder (created when missing).
    explicit ReservationRegister(QString folder);
    ~ReservationRegister();
    ReservationRegister(const ReservationRegister&) = delete;
    ReservationRegister& operator=(const ReservationRegister&) = delete;

    const QString& folder() const { return folder_; }

    // Called by the layer when a record of the data file `label` is added to reserve
    // its number; thread-safe.
    void noteReserved(QStringView label, std::int64_t rowId, std::int64_t version);

    struct Entry {
        QString label;
        std::int64_t rowId = 0;
        std::int64_t version = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // The reservations in the registers of programs that have ended, each register
    // claimed (locked) while it is read; `settle` is called with each register's
    // entries and the register goes when it answers true.
    void takeAbandoned(const std::function<bool(const std::vector<Entry>&)>& settle);

private:
    bool openOwn();

    QString folder_;
    std::mutex mutex_;
    QString ownName_;  // base name of this program's register and lock
    std::unique_ptr<QLockFile> lock_;
    QFile file_;
};

// Removes, with their children, the records that ended programs of this station
// reserved and left unwritten; records written since, or gone, are left alone. The
// number of records removed. Call at start-up, before the windows open.
int removeAbandonedReservations(DataContext& context);

// The usual folder of this station's registers for a data folder: in the user's own
// application data, named after the data folder.
QString defaultReservationFolder(const QString& dataFolder);

}  // namespace platform::data
