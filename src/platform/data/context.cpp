/*
 * Resolves file definitions to tables, and gives a context its files, relations and store
 * connection, each made at first use. DataEnvironment holds what contexts share: name resolving,
 * the check for conflicting tables, connecting and the drivers. A DataContext nests transactions
 * and consistent reads over its one connection with depth counters, so that just the outermost
 * begin and end reach the store. The numbers of changed tables go to the environment's change
 * notices once the changes are committed. Transaction and ReadScope tie each begin to its end by
 * their lifetime.
 */
#include "platform/data/context.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/core/text.h"
#include "platform/data/drivers/externalrecorddriver.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/data/sqlitestore.h"

namespace platform::data {

namespace {

// The canonical path of a folder, kept by the folder's name: following every link of a
// path costs a system call for each of its parts, and files open by the dozen a second,
// all in a few folders. What is kept holds while the name and the canonical path both
// still lead to the same folder (device and inode), so a link pointed elsewhere or a
// folder renamed is resolved again. Empty for a folder that does not exist.
QString canonicalFolder(const QString& folder)
{
    struct Kept {
        QString canonical;
        dev_t device = 0;
        ino_t inode = 0;
    };
    static std::mutex mutex;
    static QHash<QString, Kept> kept;
    const auto identity = [](const QString& path, dev_t& device, ino_t& inode) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        device = st.st_dev;
        inode = st.st_ino;
        return true;
    };
    dev_t device = 0;
    ino_t inode = 0;
    if (!identity(folder, device, inode))
        return {};
    // Copied out, so that the system calls of the check below run without the mutex.
    std::optional<Kept> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto it = kept.constFind(folder); it != kept.constEnd())
            known = *it;
    }
    dev_t canonicalDevice = 0;
    ino_t canonicalInode = 0;
    if (known && known->device == device && known->inode == inode &&
        identity(known->canonical, canonicalDevice, canonicalInode) && canonicalDevice == device &&
        canonicalInode == inode)
        return known->canonical;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty()) {
        const std::lock_guard lock(mutex);
        // Dropping the whole map costs time, not correctness: a folder missing from it is resolved
        // again at its next use.
        if (kept.size() >= 1024)  // a program works in a few folders
            kept.clear();
        kept.insert(folder, Kept{canonical, device, inode});
    }
    return canonical;
}

}  // namespace

// A folder that does not exist keeps its absolute path, so places can still be compared. The table
// is the file name without its last suffix, in small letters: Orders.DAT and orders.tmp in one
// folder both lead to the table "orders".
TablePlace tablePlace(const QString& resolvedName)
{
    const QFileInfo info(resolvedName);
    const QString canonical = canonicalFolder(info.absolutePath());
    return {canonical.isEmpty() ? info.absolutePath() : canonical, info.completeBaseName().toLower()};
}

DataEnvironment::DataEnvironment(const Dictionary& dictionary, NameResolver resolve, ConnectionFactory connect)
    : dictionary_(dictionary), resolve_(std::move(resolve)), connect_(std::move(connect)), drivers_(makeRecordDriver)
{
    // An empty factory is replaced once here, so connect() can call connect_ without a test.
    if (!connect_)
        connect_ = pooledSqliteConnections();
}

QString DataEnvironment::resolvedName(const FileDef& def) const
{
    return resolve_ ? resolve_(dictionary_.storageOf(def)) : QString();
}

// Empty when the name may be used, otherwise the message to show. The mutex guards checkedNames_
// alone and is not held during the scan, so two threads may scan for the same definition at once;
// both then store their own result.
QString DataEnvironment::tableConflict(const FileDef& def, const QString& name)
{
    {
        std::lock_guard lock(checkedMutex_);
        if (auto it = checkedNames_.find(&def); it != checkedNames_.end() && it->second == name)
            return {};
    }
    const TablePlace place = tablePlace(name);
    for (const FileDef* other : dictionary_.files()) {
        const bool mayMeet = other != &def && other->aliasOf.empty() && other->driver == Driver::Indexed &&
                             !other->privateWork && other->mustNotShareTableWith != def.label;
        if (!mayMeet)
            continue;
        // The table's name first: most files lead elsewhere, and their folders and
        // layouts need not be looked at.
        const QString otherName = resolvedName(*other);
        if (QFileInfo(otherName).completeBaseName().toLower() != place.table || tablePlace(otherName) != place ||
            dictionary_.layoutOf(def)->sameColumns(*dictionary_.layoutOf(*other)))
            continue;
        return QStringLiteral("%1 and %2 both lead to the table %3 in %4, but their records differ: %1 needs a file "
                              "of its own")
            .arg(qs(def.label), qs(other->label), place.table, place.folder);
    }
    // Just a name that passed is kept, the latest one per definition. A definition that later
    // resolves to another name is scanned again, and so is a conflict, which returns before this
    // point.
    std::lock_guard lock(checkedMutex_);
    checkedNames_[&def] = name;
    return {};
}

std::unique_ptr<StoreConnection> DataEnvironment::connect(FileError* error) const { return connect_(error); }

std::unique_ptr<RecordDriver> DataEnvironment::makeDriver(const FileDef& def) const
{
    return drivers_ ? drivers_(def) : nullptr;
}

WorkScope::~WorkScope() = default;

QString WorkScope::folder()
{
    std::lock_guard lock(mutex_);
    // A folder that could not be created is kept as well: later calls find folder_ set and return
    // the empty string again instead of retrying.
    if (!folder_)
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u'/' + QLatin1String(kPrivateWorkFolderPrefix) +
                                                  QStringLiteral("XXXXXX"));
    return folder_->isValid() ? folder_->path() : QString();
}

bool isPrivateWorkFolder(const QString& folder)
{
    // The prefix alone is not enough: the folder must also lie directly in the temporary folder.
    // Canonical paths are compared because either path may lead there through a link.
    const QFileInfo info(folder);
    return info.fileName().startsWith(QLatin1String(kPrivateWorkFolderPrefix)) &&
           QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(QDir::tempPath()).canonicalFilePath();
}

DataContext::DataContext(DataEnvironment& environment) : DataContext(environment, std::make_shared<WorkScope>()) {}

DataContext::DataContext(DataEnvironment& environment, std::shared_ptr<WorkScope> scope)
    : env_(environment), scope_(scope ? std::move(scope) : std::make_shared<WorkScope>())
{
}

DataContext::~DataContext()
{
    // Relations were built on the FileAccess objects, so they go first, and both go while the
    // connection still exists. An open transaction is then rolled back on the connection itself,
    // not through endTransaction, which would call the enlisted files that are already destroyed.
    relations_.clear();
    files_.clear();
    if (connection_ && connection_->inRead())
        connection_->endRead();
    if (connection_ && connection_->inTransaction())
        connection_->rollback();
}

FileAccess* DataContext::file(const FileDef& def)
{
    // One FileAccess per definition, so every caller in this context works on the same object.
    auto& slot = files_[&def];
    if (!slot)
        slot = std::make_unique<FileAccess>(*this, def);
    return slot.get();
}

FileRelations* DataContext::relations(const FileDef& def)
{
    auto& slot = relations_[&def];
    if (!slot)
        slot = std::make_unique<FileRelations>(*this, *file(def));
    return slot.get();
}

FileAccess* DataContext::file(QStringView label)
{
    const FileDef* def = dictionary().find(label);
    return def ? file(*def) : nullptr;
}

FileRelations* DataContext::relations(QStringView label)
{
    const FileDef* def = dictionary().find(label);
    return def ? relations(*def) : nullptr;
}

// A failed attempt leaves connection_ null, so the next call tries again. When the connection
// already exists, `error` is left as it was.
StoreConnection* DataContext::connection(FileError* error)
{
    if (!connection_) {
        FileError e;
        connection_ = env_.connect(&e);
        if (error)
            *error = e;
    }
    return connection_.get();
}

bool DataContext::beginTransaction(FileError& error)
{
    if (depth_ > 0) {
        ++depth_;
        return true;
    }
    StoreConnection* conn = connection(&error);
    if (!conn)
        return false;
    if (!conn->begin()) {
        error = conn->lastError();
        return false;
    }
    // Set after the store has begun, so a failed begin leaves the depth at 0 and needs no matching
    // end.
    depth_ = 1;
    rollbackOnly_ = false;
    ++serial_;
    noteWrite();  // rows read ahead before are not what the transaction works on
    return true;
}

void DataContext::finishEnlisted(TransactionEnd end)
{
    std::vector<FileAccess*> files;
    // Swapped out first, so the list is already empty for the next transaction, and a file that
    // enlists during the calls cannot disturb the loop.
    files.swap(enlisted_);
    for (FileAccess* f : files)
        f->transactionEnded(end);
}

// Each end lowers the depth, and the last one decides. If an inner transaction of two rolls back,
// the depth falls from 2 to 1 and rollbackOnly_ stays set; the outer commit then reaches 0, rolls
// everything back and returns false. True from an inner commit therefore does not yet mean the
// changes are stored.
bool DataContext::endTransaction(TransactionEnd wanted, FileError& error)
{
    if (wanted == TransactionEnd::RolledBack)
        rollbackOnly_ = true;
    if (--depth_ > 0)
        return wanted == TransactionEnd::Committed;
    StoreConnection& conn = *connection_;
    bool committed = !rollbackOnly_;
    if (!committed)
        conn.rollback();
    else if (!conn.commit()) {
        error = conn.lastError();
        committed = false;
    }
    // Rows read ahead inside the transaction may show changes that were just undone.
    if (!committed)
        noteWrite();
    finishEnlisted(committed ? TransactionEnd::Committed : TransactionEnd::RolledBack);
    std::vector<int> changed;
    // Emptied on rollback too, so that undone changes are not posted with the next transaction.
    changed.swap(changedTables_);
    if (committed)
        env_.changes().post(changed);
    return committed;
}

void DataContext::noteChanged(int table)
{
    if (table < 0)
        return;
    if (depth_ == 0)
        return env_.changes().post({table});
    // Each table is listed once, as post() moves the count for every entry: a hundred writes to
    // one table in a transaction move its count by one.
    if (std::find(changedTables_.begin(), changedTables_.end(), table) == changedTables_.end())
        changedTables_.push_back(table);
}

DataContext::Transaction::Transaction(DataContext& context) : context_(context)
{
    ok_ = context_.beginTransaction(error_);
}

DataContext::Transaction::~Transaction()
{
    if (ok_ && !done_)
        rollback();
}

bool DataContext::Transaction::commit()
{
    if (!ok_ || done_)
        return false;
    // Set before the end is tried: after a failed commit the destructor must not end the
    // transaction again, which would lower the depth twice.
    done_ = true;
    return context_.endTransaction(TransactionEnd::Committed, error_);
}

void DataContext::Transaction::rollback()
{
    if (!ok_ || done_)
        return;
    done_ = true;
    context_.endTransaction(TransactionEnd::RolledBack, error_);
}

// Inside a write transaction readDepth_ is not raised, so a joined read must not be paired with
// endRead. ReadScope remembers this in joined_.
bool DataContext::beginRead(FileError& error)
{
    if (depth_ > 0)
        return true;  // joined: a write transaction reads one state already
    if (readDepth_ > 0) {
        ++readDepth_;
        return true;
    }
    StoreConnection* conn = connection(&error);
    if (!conn)
        return false;
    if (!conn->beginRead()) {
        error = conn->lastError();
        return false;
    }
    readDepth_ = 1;
    noteWrite();  // rows read ahead before are older than the state it reads
    return true;
}

bool DataContext::endRead(FileError& error)
{
    // The depth is already 0 when the store is asked to end the read, so a failure there does not
    // leave the context counted as reading.
    if (readDepth_ == 0 || --readDepth_ > 0)
        return true;
    if (!connection_->endRead()) {
        error = connection_->lastError();
        noteWrite();
        return false;
    }
    noteWrite();  // rows read ahead inside it are of the state it read
    return true;
}

DataContext::ReadScope::ReadScope(DataContext& context) : context_(context)
{
    // Noted at the start because end() depends on it. With a read open at depth 1 and a
    // transaction inside it, a scope opened there adds nothing; calling endRead for it would bring
    // the depth to 0 and end the outer read early.
    joined_ = context_.depth_ > 0;
    ok_ = context_.beginRead(error_);
}

DataContext::ReadScope::~ReadScope()
{
    end();
}

bool DataContext::ReadScope::end()
{
    // Makes the destructor's call do nothing after an explicit end().
    if (!ok_ || done_)
        return ok_;
    done_ = true;
    if (joined_)
        return true;
    return context_.endRead(error_);
}

}  // namespace platform::data
