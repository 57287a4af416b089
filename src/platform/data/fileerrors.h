#pragma once
// Error numbers of data files, as the old runtime numbered them, so that
// messages and callers see the numbers users know.

#include <QString>

namespace platform::data {

enum FileErrorCode : int {
    NoError = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    RecordNotFound = 35,
    InvalidDataFile = 36,
    FileNotOpen = 37,
    DuplicateKey = 40,
    RecordChanged = 43,
    InvalidRecordDeclaration = 47,  // the stored file holds records of another layout
    FileInUse = 52,
    StoreFailure = 90,    // any other failure of the store; the text says which
    ConnectionLost = 91,  // the connection to the database server broke: its open transaction is gone
};

struct FileError {
    int code = NoError;
    QString text;

    explicit operator bool() const { return code != NoError; }
    // "%ErrorText" of the file messages: the text and the number, "File Not Found (2)".
    QString errorText() const;
};

// The usual text of an error number ("Record Not Found").
QString fileErrorName(int code);
FileError makeFileError(int code, const QString& detail = {});
// An errno value of a failed open or create.
FileError fileErrorFromErrno(int err, const QString& detail = {});

}  // namespace platform::data
