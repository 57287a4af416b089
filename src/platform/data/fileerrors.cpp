/*
 * Turns error numbers into readable text and builds FileError values from a number or an errno
 * value. An errno value is first mapped to one of the numbers; the text is then the number's name
 * with the detail behind it.
 */
#include "platform/data/fileerrors.h"

#include <cerrno>

namespace platform::data {

QString fileErrorName(int code)
{
    switch (code) {
    case NoError: return {};
    case FileNotFound: return QStringLiteral("File Not Found");
    case PathNotFound: return QStringLiteral("Path Not Found");
    case AccessDenied: return QStringLiteral("Access Denied");
    case RecordNotFound: return QStringLiteral("Record Not Found");
    case InvalidDataFile: return QStringLiteral("Invalid Data File");
    case FileNotOpen: return QStringLiteral("File Not Open");
    case DuplicateKey: return QStringLiteral("Creates Duplicate Key");
    case RecordChanged: return QStringLiteral("Record Changed By Another Station");
    case InvalidRecordDeclaration: return QStringLiteral("Invalid Record Declaration");
    case FileInUse: return QStringLiteral("File In Use");
    case ConnectionLost: return QStringLiteral("Povezava s strežnikom podatkovne baze je prekinjena");
    // StoreFailure also ends here, having no case of its own; its detail tells what happened.
    default: return QStringLiteral("File System Error");
    }
}

QString FileError::errorText() const
{
    // recordHolderIn and connectionLostIn parse this form back, so the text must stay in front and
    // the number last.
    return QStringLiteral("%1 (%2)").arg(text).arg(code);
}

FileError makeFileError(int code, const QString& detail)
{
    QString text = fileErrorName(code);
    // Code 2 with detail "a.dat" gives "File Not Found: a.dat"; an empty detail leaves the bare
    // name without a colon.
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return {code, text};
}

FileError fileErrorFromErrno(int err, const QString& detail)
{
    switch (err) {
    case ENOENT: return makeFileError(FileNotFound, detail);
    case ENOTDIR: return makeFileError(PathNotFound, detail);
    case EACCES:
    case EPERM:
    case EROFS: return makeFileError(AccessDenied, detail);
    case EBUSY:
    case ETXTBSY: return makeFileError(FileInUse, detail);
    default: return makeFileError(StoreFailure, detail);
    }
}

}  // namespace platform::data
