/*
 * Binds the dBase functions at run time: shpLibrary() runs load() once, keeps the table of
 * function pointers together with the reason for a failure, and answers later calls from it.
 */
#include "platform/data/drivers/shplibrary.h"

#include "platform/core/sharedlibrary.h"

namespace platform::data {

namespace {

// The library's name with its interface version: the one the headers describe.
constexpr const char* kLibraryName = "libshp.so.2";

LibraryFunctions<ShpLibrary> load()
{
    SharedLibrary so(kLibraryName);
    LibraryFunctions<ShpLibrary> loaded;
    // A reference into the object that is returned, so the resolve() calls below fill the table
    // the caller gets.
    ShpLibrary& l = loaded.functions;
    so.resolve("SASetupDefaultHooks", l.SASetupDefaultHooks);
    so.resolve("DBFOpenLL", l.DBFOpenLL);
    so.resolve("DBFCreateLL", l.DBFCreateLL);
    so.resolve("DBFClose", l.DBFClose);
    so.resolve("DBFGetFieldCount", l.DBFGetFieldCount);
    so.resolve("DBFGetFieldInfo", l.DBFGetFieldInfo);
    so.resolve("DBFGetNativeFieldType", l.DBFGetNativeFieldType);
    so.resolve("DBFGetRecordCount", l.DBFGetRecordCount);
    so.resolve("DBFIsRecordDeleted", l.DBFIsRecordDeleted);
    so.resolve("DBFReadTuple", l.DBFReadTuple);
    so.resolve("DBFAddNativeFieldType", l.DBFAddNativeFieldType);
    so.resolve("DBFSetLastModifiedDate", l.DBFSetLastModifiedDate);
    so.resolve("DBFWriteStringAttribute", l.DBFWriteStringAttribute);
    so.resolve("DBFWriteNULLAttribute", l.DBFWriteNULLAttribute);
    so.resolve("DBFWriteLogicalAttribute", l.DBFWriteLogicalAttribute);
    so.resolve("DBFWriteAttributeDirectly", l.DBFWriteAttributeDirectly);
    loaded.why = so.why();
    return loaded;
}

}  // namespace

const ShpLibrary* shpLibrary(QString* why)
{
    // A local static is initialised once even when several threads make the first call. A failed
    // load is kept too: later calls get the same answer without another try.
    static const LibraryFunctions<ShpLibrary> loaded = load();
    return loaded.get(why);
}

}  // namespace platform::data
