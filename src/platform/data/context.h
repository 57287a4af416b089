#pragma once
// Where data files are reached from.
//
// DataEnvironment: one per running program. It knows the dictionary, how a data
// file's name is resolved (the settings decide) and how store connections are made.
//
// WorkScope: the private database of work files (report and computation tables)
// of one window and of the workers that run on its behalf. Two windows never see
// each other's work rows.
//
// DataContext: one per MDI window or worker thread. It has its own store
// connection, and its own FileAccess and FileRelations object per data file
// (open counts, positions, record buffers, reservations), created on first use.
// It belongs to one work scope. A context is used by one thread at a time.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "platform/data/changenotices.h"
#include "platform/data/dictionary.h"
#include "platform/data/recorddriver.h"
#include "platform/data/store.h"

namespace platform::data {

class FileAccess;
class FileRelations;
class ReservationRegister;

// How a transaction ends (or is asked to end).
enum class TransactionEnd : std::uint8_t { Committed, RolledBack };

// The data file's name as the program uses it: a Linux path ("/data/dokument.tps").
// All data files of one folder are tables of one database in that folder; the
// table is the file name without folder and extension.
using NameResolver = std::function<QString(const FileDef&)>;

// Where the rows of an indexed data file with this resolved name live.
struct TablePlace {
    QString folder;  // canonical when it exists
    QString table;   // lower case
    friend bool operator==(const TablePlace&, const TablePlace&) = default;
};
TablePlace tablePlace(const QString& resolvedName);
using ConnectionFactory = std::function<std::unique_ptr<StoreConnection>(FileError*)>;

class DataEnvironment {
public:
    // The default connection factory is the SQLite store; the outside files are read
    // and written by the drivers of makeRecordDriver.
    DataEnvironment(const Dictionary& dictionary, NameResolver resolve, ConnectionFactory connect = {});

    const Dictionary& dictionary() const { return dictionary_; }
    QString resolvedName(const FileDef& def) const;
    // Why the indexed file `def` (not an alias) must not be opened on the table that
    // its resolved name `name` leads to: another file whose record differs leads
    // there too (unless that file is the one declared as never sharing `def`'s
    // table, which is then refused in turn). Empty when it may; a name that passed
    // is not checked again.
    QString tableConflict(const FileDef& def, const QString& name);
    std::unique_ptr<StoreConnection> connect(FileError* error) const;

    // Where this program notes the records it reserves (none: they are not noted).
    void setReservations(std::shared_ptr<ReservationRegister> reservations) { reservations_ = std::move(reservations); }
    ReservationRegister* reservations() const { return reservations_.get(); }

    // The notices of the tables this program changed (see changenotices.h).
    ChangeNotices& changes() { return changes_; }

    // Replaces the drivers of the outside files (tests).
    void setDriverFactory(DriverFactory factory) { drivers_ = std::move(factory); }
    std::unique_ptr<RecordDriver> makeDriver(const FileDef& def) const;

private:
    const Dictionary& dictionary_;
    NameResolver resolve_;
    ConnectionFactory connect_;
    DriverFactory drivers_;
    std::shared_ptr<ReservationRegister> reservations_;
    ChangeNotices changes_;
    std::mutex checkedMutex_;
    std::map<const FileDef*, QString> checkedNames_;  // names that passed tableConflict
};

// The private folders of work scopes are folders of the system's temporary folder
// whose names begin so; a server store keeps their tables in a local database.
inline constexpr char kPrivateWorkFolderPrefix[] = "zadaver-work-";
// Whether `folder` is the private folder of a work scope.
bool isPrivateWorkFolder(const QString& folder);

class WorkScope {
public:
    WorkScope() = default;
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    // The folder of the scope's private database; created on first use and removed
    // with the scope. Empty when it cannot be created.
    QString folder();

private:
    std::mutex mutex_;
    std::unique_ptr<QTemporaryDir> folder_;
};

class DataContext {
public:
    // A context with a work scope of its own (a window).
    explicit DataContext(DataEnvironment& environment);
    // A context in `scope` (a worker on a window's behalf): it shares the window's
    // work files. The scope lives until its last context ends.
    DataContext(DataEnvironment& environment, std::shared_ptr<WorkScope> scope);
    ~DataContext();
    DataContext(const DataContext&) = delete;
    DataContext& operator=(const DataContext&) = delete;

    DataEnvironment& environment() { return env_; }
    const Dictionary& dictionary() const { return env_.dictionary(); }
    const std::shared_ptr<WorkScope>& workScope() const { return scope_; }
    // The folder of the private database of work files of this context's scope.
    QString privateFolder() { return scope_->folder(); }

    // The objects of a data file in this context; nullptr for an unknown label.
    FileAccess* file(QStringView label);
    FileRelations* relations(QStringView label);
    FileAccess* file(const FileDef& def);
    FileRelations* relations(const FileDef& def);

    // The context's store connection, made on first use; nullptr when it cannot be made.
    StoreConnection* connection(FileError* error = nullptr);

    // A write transaction over every database of the context. Nested uses join the
    // outermost one; a failure inside makes the outermost one roll back. Open the
    // files first: a database cannot be attached inside a transaction.
    class Transaction {
    public:
        explicit Transaction(DataContext& context);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool ok() const { return ok_; }        // begun
        const FileError& error() const { return error_; }
        bool commit();                          // false when it rolled back instead
        void rollback();

    private:
        DataContext& context_;
        bool ok_ = false;
        bool done_ = false;
        FileError error_;
    };

    // A consistent read over the context's data files: while it lasts, every read sees
    // them as they stood when it began, whatever other stations write meanwhile (a pass
    // that sums or copies many records counts each exactly once). It holds no write
    // lock: the others go on posting and numbering. Inside it only the work files are
    // written; transactions inside it are units of those writes, which the scope keeps
    // when it ends. Open the files first (a database cannot be attached inside it).
    // Inside a write transaction it adds nothing: that one already reads one state.
    class ReadScope {
    public:
        explicit ReadScope(DataContext& context);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        bool ok() const { return ok_; }  // begun
        const FileError& error() const { return error_; }
        // Ends it now (the destructor does otherwise); false when the work files'
        // writes made inside it could not be kept.
        bool end();

    private:
        DataContext& context_;
        bool ok_ = false;
        bool done_ = false;
        bool joined_ = false;  // begun inside a write transaction
        FileError error_;
    };
    bool inReadScope() const { return readDepth_ > 0; }

    // Bumped by every write through this context and by the start of a transaction;
    // prefetched rows older than it are dropped.
    std::uint64_t writeGeneration() const { return generation_; }
    void noteWrite() { ++generation_; }
    int nextStamp() { return ++stamp_; }

    bool inTransaction() const { return depth_ > 0; }
    // Counts the outermost transactions begun; tells one transaction from the next.
    std::uint64_t transactionSerial() const { return serial_; }
    // A file whose state (position, row, version, reservation) changes inside the
    // transaction: told at the outermost end whether it committed or rolled back.
    void enlist(FileAccess* file) { enlisted_.push_back(file); }
    // A write changed the table of that number (ChangeNotices::table): its notice is
    // posted now, or when the outermost transaction commits.
    void noteChanged(int table);

private:
    friend class Transaction;
    bool beginTransaction(FileError& error);
    bool endTransaction(TransactionEnd wanted, FileError& error);

    DataEnvironment& env_;
    std::shared_ptr<WorkScope> scope_;  // outlives the connection that attached its database
    std::unique_ptr<StoreConnection> connection_;
    std::map<const FileDef*, std::unique_ptr<FileAccess>> files_;
    std::map<const FileDef*, std::unique_ptr<FileRelations>> relations_;
    void finishEnlisted(TransactionEnd end);

    bool beginRead(FileError& error);
    bool endRead(FileError& error);

    int depth_ = 0;
    int readDepth_ = 0;  // ReadScopes open; 0 also for those joined to a write transaction
    bool rollbackOnly_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t serial_ = 0;
    std::vector<FileAccess*> enlisted_;
    std::vector<int> changedTables_;  // to post when the transaction commits
    int stamp_ = 0;
};

}  // namespace platform::data
