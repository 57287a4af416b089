// A committed change of a data file is on the disk when the commit returns: the log is
// synced at every commit (a confirmed invoice must survive a power loss). Seen through
// a file-system layer put in front of SQLite's own that counts the syncs of each file.

#include <atomic>
#include <cstring>

#include <sqlite3.h>

#include "datafixture.h"

namespace test_durablecommit {

using namespace datatest;

// Counts xSync on write-ahead logs; everything else goes to the layer underneath.
struct CountingFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
    bool log;
};

std::atomic<int> logSyncs{0};
sqlite3_vfs* underneath = nullptr;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

int closeFile(sqlite3_file* f)
{
    sqlite3_file* r = realOf(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    return rc;
}
int readFile(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); }
int writeFile(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return realOf(f)->pMethods->xWrite(realOf(f), b, n, o);
}
int truncateFile(sqlite3_file* f, sqlite3_int64 s) { return realOf(f)->pMethods->xTruncate(realOf(f), s); }
int syncFile(sqlite3_file* f, int flags)
{
    if (reinterpret_cast<CountingFile*>(f)->log)
        ++logSyncs;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* s) { return realOf(f)->pMethods->xFileSize(realOf(f), s); }
int lockFile(sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); }
int unlockFile(sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); }
int checkLock(sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); }
int fileControl(sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); }
int sectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int deviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int shmMap(sqlite3_file* f, int i, int s, int e, void volatile** p)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), i, s, e, p);
}
int shmLock(sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); }
void shmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int shmUnmap(sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); }
int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); }
int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); }

const sqlite3_io_methods countingMethods = {3,          closeFile,   readFile,  writeFile, truncateFile,
                                            syncFile,   fileSize,    lockFile,  unlockFile, checkLock,
                                            fileControl, sectorSize, deviceCharacteristics, shmMap,
                                            shmLock,    shmBarrier,  shmUnmap,  fetch,     unfetch};

int openFile(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* counting = reinterpret_cast<CountingFile*>(f);
    counting->real = reinterpret_cast<sqlite3_file*>(counting + 1);
    counting->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = underneath->xOpen(underneath, name, counting->real, flags, outFlags);
    // The methods are set whenever the real file was opened, so that its close runs.
    counting->base.pMethods = counting->real->pMethods ? &countingMethods : nullptr;
    return rc;
}

sqlite3_vfs counting{};

// Put in front of the default layer once, before any connection of the test program opens.
void installCountingLayer()
{
    static const bool installed = [] {
        underneath = sqlite3_vfs_find(nullptr);
        counting = *underneath;
        counting.zName = "zv-counting";
        counting.szOsFile = int(sizeof(CountingFile)) + underneath->szOsFile;
        counting.xOpen = openFile;
        counting.pAppData = nullptr;
        return sqlite3_vfs_register(&counting, 1) == SQLITE_OK;
    }();
    ASSERT_TRUE(installed);
}

class DurableCommitTest : public DataTest {
protected:
    static void SetUpTestSuite() { installCountingLayer(); }
};

TEST_F(DurableCommitTest, EveryCommitOfADataFileSyncsItsLog)
{
    if (testsupport::onServerStore())
        GTEST_SKIP() << "the server commits on its own disk";
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(relations(u"DOC").open(), Status::Ok);
    addRaw(doc, {{"ID", std::int64_t{1}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}});
    for (int n = 2; n <= 4; ++n) {
        const int before = logSyncs.load();
        addRaw(doc, {{"ID", std::int64_t{n}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{n}}});
        EXPECT_GT(logSyncs.load(), before) << "commit " << n << " returned before its log was on the disk";
    }
}

}  // namespace test_durablecommit
