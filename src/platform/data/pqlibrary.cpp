/*
 * Binds libpq at run time: opens the library, looks its functions up by name and keeps the table
 * of pointers for the rest of the run. The first call of pqLibrary() does the loading, and later
 * calls get the same outcome, a failure included. The header's pq() dereferences that outcome
 * unchecked, so a caller must first have seen pqLibrary() succeed.
 */
#include "platform/data/pqlibrary.h"

#include "platform/core/sharedlibrary.h"

namespace platform::data {
namespace {

// A function added to PqLibrary needs its own lookup here, or its pointer stays null.
LibraryFunctions<PqLibrary> loadLibpq()
{
    // The library's name with its interface version: the one the headers describe.
    SharedLibrary so("libpq.so.5");
    LibraryFunctions<PqLibrary> loaded;
    PqLibrary& l = loaded.functions;
    // The text picks the symbol and the member gives its type. The compiler cannot compare the
    // two, so both must name the same function.
    so.resolve("PQbackendPID", l.PQbackendPID);
    so.resolve("PQclear", l.PQclear);
    so.resolve("PQcmdStatus", l.PQcmdStatus);
    so.resolve("PQcmdTuples", l.PQcmdTuples);
    so.resolve("PQconnectdb", l.PQconnectdb);
    so.resolve("PQconnectPoll", l.PQconnectPoll);
    so.resolve("PQconnectStart", l.PQconnectStart);
    so.resolve("PQconnectStartParams", l.PQconnectStartParams);
    so.resolve("PQconnectionNeedsPassword", l.PQconnectionNeedsPassword);
    so.resolve("PQconnectionUsedPassword", l.PQconnectionUsedPassword);
    so.resolve("PQconninfo", l.PQconninfo);
    so.resolve("PQconninfoFree", l.PQconninfoFree);
    so.resolve("PQconninfoParse", l.PQconninfoParse);
    so.resolve("PQconsumeInput", l.PQconsumeInput);
    so.resolve("PQdb", l.PQdb);
    so.resolve("PQerrorMessage", l.PQerrorMessage);
    so.resolve("PQexec", l.PQexec);
    so.resolve("PQexecParams", l.PQexecParams);
    so.resolve("PQexecPrepared", l.PQexecPrepared);
    so.resolve("PQcancel", l.PQcancel);
    so.resolve("PQfreeCancel", l.PQfreeCancel);
    so.resolve("PQgetCancel", l.PQgetCancel);
    so.resolve("PQfinish", l.PQfinish);
    so.resolve("PQfreemem", l.PQfreemem);
    so.resolve("PQgetResult", l.PQgetResult);
    so.resolve("PQgetlength", l.PQgetlength);
    so.resolve("PQgetvalue", l.PQgetvalue);
    so.resolve("PQisBusy", l.PQisBusy);
    so.resolve("PQntuples", l.PQntuples);
    so.resolve("PQparameterStatus", l.PQparameterStatus);
    so.resolve("PQprepare", l.PQprepare);
    so.resolve("PQreset", l.PQreset);
    so.resolve("PQresultErrorField", l.PQresultErrorField);
    so.resolve("PQresultStatus", l.PQresultStatus);
    so.resolve("PQsendPrepare", l.PQsendPrepare);
    so.resolve("PQsendQuery", l.PQsendQuery);
    so.resolve("PQsendQueryParams", l.PQsendQueryParams);
    so.resolve("PQsendQueryPrepared", l.PQsendQueryPrepared);
    so.resolve("PQsetClientEncoding", l.PQsetClientEncoding);
    so.resolve("PQsetErrorVerbosity", l.PQsetErrorVerbosity);
    so.resolve("PQsetNoticeProcessor", l.PQsetNoticeProcessor);
    so.resolve("PQsocket", l.PQsocket);
    so.resolve("PQstatus", l.PQstatus);
    so.resolve("PQuser", l.PQuser);
    // Read after the last lookup, so that the reason can also tell of a function not found.
    loaded.why = so.why();
    return loaded;
}

}  // namespace

const PqLibrary* pqLibrary(QString* why)
{
    // A local static is initialised once, even when several threads make the first call together.
    // A failed load is not tried again before the program restarts.
    static const LibraryFunctions<PqLibrary> loaded = loadLibpq();
    return loaded.get(why);
}

}  // namespace platform::data
