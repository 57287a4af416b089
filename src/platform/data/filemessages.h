#pragma once
// The messages of the data-file layer, with the titles and texts users know.
// They are shown through the error reporter.

#include <QString>

class QWidget;

namespace platform::data {

enum class FileMessage : int {
    RetrievalError = 1,
    AccessDenied = 2,
    InsertError = 4,
    RecordChanged = 6,
    RecordChangedShown = 7,
    ConfirmDelete = 9,
    CreationError = 10,
    DeleteError = 11,
    DuplicateKey = 13,
    ValueError = 15,
    TransactionCancelled = 21,
    FileAccessError = 23,
    UpdateError = 25,
    KeyNotBuilt = 26,
    InvalidKey = 27,
    RecordHeld = 28,
    RestrictDelete = 30,
    RestrictUpdate = 31,
    AutoIncrementError = 32,
    DeleteRetry = 33,
    FileUsageError = 39,
};

struct FileMessageArgs {
    QString file;       // %File
    QString errorText;  // %ErrorText
    QString message;    // %Message
    QString field;      // %Field
};

QString fileMessageTitle(FileMessage m);
// The text with its placeholders filled in.
QString fileMessageText(FileMessage m, const FileMessageArgs& args);
// Shows a notice; for the questions (9, 32, 33) asks and returns the answer (true = yes).
bool showFileMessage(FileMessage m, const FileMessageArgs& args);

struct FileError;

// The connection to the database server broke (ConnectionLost) while a piece of work
// was being written: whatever step met it, this is what the user is told, since the
// step's own message would name a fault of that step's file. Its transaction is gone,
// so nothing of the work was written.
QString connectionLostText(const FileError& error);
void showConnectionLost(const FileError& error, QWidget* parent = nullptr);

}  // namespace platform::data
