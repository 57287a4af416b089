#pragma once
// The PostgreSQL client library, loaded when the server store is first used: a program
// that keeps its data in SQLite never loads it, nor the many libraries it needs
// (Kerberos, LDAP, TLS), so it starts sooner.

#include <QString>

#include <memory>

#include <libpq-fe.h>

namespace platform::data {

// The functions of libpq the server store calls, by their own names.
struct PqLibrary {
    decltype(&::PQbackendPID) PQbackendPID = nullptr;
    decltype(&::PQclear) PQclear = nullptr;
    decltype(&::PQcmdStatus) PQcmdStatus = nullptr;
    decltype(&::PQcmdTuples) PQcmdTuples = nullptr;
    decltype(&::PQconnectdb) PQconnectdb = nullptr;
    decltype(&::PQconnectPoll) PQconnectPoll = nullptr;
    decltype(&::PQconnectStart) PQconnectStart = nullptr;
    decltype(&::PQconnectStartParams) PQconnectStartParams = nullptr;
    decltype(&::PQconnectionNeedsPassword) PQconnectionNeedsPassword = nullptr;
    decltype(&::PQconnectionUsedPassword) PQconnectionUsedPassword = nullptr;
    decltype(&::PQconninfo) PQconninfo = nullptr;
    decltype(&::PQconninfoFree) PQconninfoFree = nullptr;
    decltype(&::PQconninfoParse) PQconninfoParse = nullptr;
    decltype(&::PQconsumeInput) PQconsumeInput = nullptr;
    decltype(&::PQdb) PQdb = nullptr;
    decltype(&::PQerrorMessage) PQerrorMessage = nullptr;
    decltype(&::PQexec) PQexec = nullptr;
    decltype(&::PQexecParams) PQexecParams = nullptr;
    decltype(&::PQexecPrepared) PQexecPrepared = nullptr;
    decltype(&::PQcancel) PQcancel = nullptr;
    decltype(&::PQfreeCancel) PQfreeCancel = nullptr;
    decltype(&::PQgetCancel) PQgetCancel = nullptr;
    decltype(&::PQfinish) PQfinish = nullptr;
    decltype(&::PQfreemem) PQfreemem = nullptr;
    decltype(&::PQgetResult) PQgetResult = nullptr;
    decltype(&::PQgetlength) PQgetlength = nullptr;
    decltype(&::PQgetvalue) PQgetvalue = nullptr;
    decltype(&::PQisBusy) PQisBusy = nullptr;
    decltype(&::PQntuples) PQntuples = nullptr;
    decltype(&::PQparameterStatus) PQparameterStatus = nullptr;
    decltype(&::PQprepare) PQprepare = nullptr;
    decltype(&::PQreset) PQreset = nullptr;
    decltype(&::PQresultErrorField) PQresultErrorField = nullptr;
    decltype(&::PQresultStatus) PQresultStatus = nullptr;
    decltype(&::PQsendPrepare) PQsendPrepare = nullptr;
    decltype(&::PQsendQuery) PQsendQuery = nullptr;
    decltype(&::PQsendQueryParams) PQsendQueryParams = nullptr;
    decltype(&::PQsendQueryPrepared) PQsendQueryPrepared = nullptr;
    decltype(&::PQsetClientEncoding) PQsetClientEncoding = nullptr;
    decltype(&::PQsetErrorVerbosity) PQsetErrorVerbosity = nullptr;
    decltype(&::PQsetNoticeProcessor) PQsetNoticeProcessor = nullptr;
    decltype(&::PQsocket) PQsocket = nullptr;
    decltype(&::PQstatus) PQstatus = nullptr;
    decltype(&::PQuser) PQuser = nullptr;
};

// The library, loaded on the first call; nullptr when it cannot be loaded or lacks a
// function (`why` then says why).
const PqLibrary* pqLibrary(QString* why = nullptr);

// libpq's functions. Called only once pqLibrary() has loaded it: a connection string
// was read or a connection made (both check first).
inline const PqLibrary& pq()
{
    return *pqLibrary();
}

// A result of libpq's, cleared when dropped.
struct PqResultDeleter {
    void operator()(PGresult* r) const { pq().PQclear(r); }
};
using PqResult = std::unique_ptr<PGresult, PqResultDeleter>;

}  // namespace platform::data
