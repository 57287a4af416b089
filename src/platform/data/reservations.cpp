#include "platform/data/reservations.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/data/context.h"
#include "platform/data/filerelations.h"

namespace platform::data {
namespace {

const QString kRegisterSuffix = QStringLiteral(".txt");
const QString kLockSuffix = QStringLiteral(".lock");

// One line per reservation: label, row id and version, separated by tabs.
std::vector<ReservationRegister::Entry> readEntries(const QString& path)
{
    std::vector<ReservationRegister::Entry> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QList<QByteArray> parts = file.readLine().trimmed().split('\t');
        if (parts.size() != 3)
            continue;  // a line cut short when the program ended
        bool idOk = false, versionOk = false;
        ReservationRegister::Entry e{QString::fromUtf8(parts[0]), parts[1].toLongLong(&idOk),
                                     parts[2].toLongLong(&versionOk)};
        if (idOk && versionOk && !e.label.isEmpty())
            out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

ReservationRegister::ReservationRegister(QString folder) : folder_(std::move(folder)) {}

ReservationRegister::~ReservationRegister()
{
    std::lock_guard guard(mutex_);
    if (!lock_)
        return;
    // Whatever is still reserved is abandoned now: the next start removes it.
    file_.close();
    if (file_.size() == 0)
        file_.remove();
    lock_->unlock();
}

bool ReservationRegister::openOwn()
{
    if (lock_)
        return file_.isOpen();
    QDir().mkpath(folder_);
    // Unique among the programs that ever ran here, so that no register is taken for another's.
    ownName_ = QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch());
    const QDir dir(folder_);
    lock_ = std::make_unique<QLockFile>(dir.filePath(ownName_ + kLockSuffix));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return false;
    file_.setFileName(dir.filePath(ownName_ + kRegisterSuffix));
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

void ReservationRegister::noteReserved(QStringView label, std::int64_t rowId, std::int64_t version)
{
    std::lock_guard guard(mutex_);
    if (!openOwn())
        return;
    file_.write(QStringLiteral("%1\t%2\t%3\n").arg(label).arg(rowId).arg(version).toUtf8());
    file_.flush();
}

void ReservationRegister::takeAbandoned(const std::function<bool(const std::vector<Entry>&)>& settle)
{
    const QDir dir(folder_);
    // Matched by hand: a name filter would have the folder read through a regular
    // expression, whose library would be loaded for this one look at every start.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(kRegisterSuffix, Qt::CaseInsensitive) || name.size() == kRegisterSuffix.size())
            continue;
        const QString base = name.chopped(kRegisterSuffix.size());
        if (base == ownName_)
            continue;
        // Held by a running program: its reservations are in use. A lock whose program
        // is gone is stale and taken over.
        QLockFile lock(dir.filePath(base + kLockSuffix));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        const QString path = dir.filePath(name);
        if (settle(readEntries(path)))
            QFile::remove(path);
        lock.unlock();
    }
}

int removeAbandonedReservations(DataContext& context)
{
    ReservationRegister* reservations = context.environment().reservations();
    if (!reservations)
        return 0;
    int removed = 0;
    reservations->takeAbandoned([&](const std::vector<ReservationRegister::Entry>& entries) {
        bool settled = true;
        for (const ReservationRegister::Entry& e : entries) {
            FileRelations* file = context.relations(e.label);
            if (!file)
                continue;  // a file the program no longer knows
            switch (file->cancelAbandoned(e.rowId, e.version)) {
            case Status::Ok: ++removed; break;
            case Status::NotFound: break;  // written since, or gone
            default: settled = false;      // tried again at the next start
            }
        }
        return settled;
    });
    return removed;
}

QString defaultReservationFolder(const QString& dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash((canonical.isEmpty() ? dataFolder : canonical).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("rezervacije/") + QString::fromLatin1(hash));
}

}  // namespace platform::data
