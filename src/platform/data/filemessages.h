#pragma once
// The messages of the data-file layer, with the titles and texts users know.
// They are shown through the error reporter.

#include <cstdint>
#include <optional>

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

// The connection to the database server broke (ConnectionLost), or the server is still
// away: whatever step met it, this is what the user is told, since the step's own
// message would name a fault of that step's file. Writing: its transaction is gone, so
// nothing of the work was written, and the user does the work again once the server
// runs. BeforeWriting: a read that prepares a piece of work; the user goes on
// ("Nadaljuj") once the server runs again.
enum class LostConnectionStep : std::uint8_t { Writing, BeforeWriting };
QString connectionLostText(const FileError& error, LostConnectionStep step = LostConnectionStep::Writing);
void showConnectionLost(const FileError& error, QWidget* parent = nullptr,
                        LostConnectionStep step = LostConnectionStep::Writing);
// A record another workstation holds, on the server store: the detail of the error
// (FileInUse) once the wait for it ended, naming the holding session as the server knows
// it (its application name, which the program makes "zadaver@" and the workstation's
// name, and its address) where it does; and the holder that a file message's %ErrorText
// tells (empty: not known), nothing when it tells another error. showFileMessage shows
// such a message in the program's words.
QString heldRecordDetail(const QString& holder);
std::optional<QString> recordHolderIn(const QString& errorText);

// The lost connection that a file message's %ErrorText tells (FileError::errorText);
// nothing when it tells another error. showFileMessage shows such a message as the
// lost connection.
std::optional<FileError> connectionLostIn(const QString& errorText);

}  // namespace platform::data
