#include "platform/data/pqlibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::data {
namespace {

// The library's name with its interface version: the one the headers describe.
constexpr const char* kLibraryName = "libpq.so.5";

struct Loaded {
    PqLibrary library;
    QString why;  // empty when every function was found
};

template <class Function>
bool resolve(void* handle, const char* name, Function& into, QString& why)
{
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (!into && why.isEmpty())
        why = QStringLiteral("%1 lacks %2").arg(QString::fromLatin1(kLibraryName), QString::fromLatin1(name));
    return into != nullptr;
}

Loaded load()
{
    Loaded loaded;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.why = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    PqLibrary& l = loaded.library;
    resolve(handle, "PQclear", l.PQclear, loaded.why);
    resolve(handle, "PQcmdStatus", l.PQcmdStatus, loaded.why);
    resolve(handle, "PQcmdTuples", l.PQcmdTuples, loaded.why);
    resolve(handle, "PQconnectdb", l.PQconnectdb, loaded.why);
    resolve(handle, "PQconninfoFree", l.PQconninfoFree, loaded.why);
    resolve(handle, "PQconninfoParse", l.PQconninfoParse, loaded.why);
    resolve(handle, "PQerrorMessage", l.PQerrorMessage, loaded.why);
    resolve(handle, "PQexec", l.PQexec, loaded.why);
    resolve(handle, "PQexecParams", l.PQexecParams, loaded.why);
    resolve(handle, "PQexecPrepared", l.PQexecPrepared, loaded.why);
    resolve(handle, "PQfinish", l.PQfinish, loaded.why);
    resolve(handle, "PQfreemem", l.PQfreemem, loaded.why);
    resolve(handle, "PQgetlength", l.PQgetlength, loaded.why);
    resolve(handle, "PQgetvalue", l.PQgetvalue, loaded.why);
    resolve(handle, "PQntuples", l.PQntuples, loaded.why);
    resolve(handle, "PQparameterStatus", l.PQparameterStatus, loaded.why);
    resolve(handle, "PQprepare", l.PQprepare, loaded.why);
    resolve(handle, "PQreset", l.PQreset, loaded.why);
    resolve(handle, "PQresultErrorField", l.PQresultErrorField, loaded.why);
    resolve(handle, "PQresultStatus", l.PQresultStatus, loaded.why);
    resolve(handle, "PQsetClientEncoding", l.PQsetClientEncoding, loaded.why);
    resolve(handle, "PQsetNoticeProcessor", l.PQsetNoticeProcessor, loaded.why);
    resolve(handle, "PQstatus", l.PQstatus, loaded.why);
    // Kept loaded for the program's life: its connections may outlive any one user.
    return loaded;
}

}  // namespace

const PqLibrary* pqLibrary(QString* why)
{
    static const Loaded loaded = load();
    if (!loaded.why.isEmpty()) {
        if (why)
            *why = loaded.why;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace platform::data
