/*
 * Builds the titles and texts of the data layer's messages, shows them, and recognises two kinds
 * of error in an error text. A message number selects a row of kMessages, whose placeholders are
 * filled from the arguments. Before that row is shown, the error text is parsed: a record held
 * elsewhere or a lost connection replaces the row's wording. The parsing depends on the exact form
 * that FileError::errorText gives, so the code that writes these texts and the code that reads
 * them must change together.
 */
#include "platform/data/filemessages.h"

#include "platform/data/fileerrors.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"

namespace platform::data {
namespace {

struct Entry {
    FileMessage message;
    const char* title;
    const char* text;
};

// Searched by number, so the order of the rows is free except for the first, which entryOf also
// returns for a number without a row.
constexpr Entry kMessages[] = {
    {FileMessage::RetrievalError, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {FileMessage::AccessDenied, "Access Denied", "Could not get write access to %File so trying read-only."},
    {FileMessage::InsertError, "Record Insert Error",
     "An error was experienced during the creation of a record. Error: %ErrorText."},
    {FileMessage::RecordChanged, "Record Was Not Updated", "This record was changed by another station."},
    {FileMessage::RecordChangedShown, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
     "Ctrl+' to recall your changes."},
    {FileMessage::ConfirmDelete, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
    {FileMessage::CreationError, "File Creation Error", "Error: (%ErrorText) creating %File."},
    {FileMessage::DeleteError, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {FileMessage::DuplicateKey, "Duplicate Key Error", "Adding this record creates a duplicate entry for the key: %Message"},
    {FileMessage::ValueError, "Value Error", "The value of %Field must be in the list : %Message."},
    {FileMessage::TransactionCancelled, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {FileMessage::FileAccessError, "File Access Error", "File (%File) could not be opened.  Error: %ErrorText."},
    {FileMessage::UpdateError, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {FileMessage::KeyNotBuilt, "Key was not built", "Error: (%ErrorText) repairing key for %File."},
    {FileMessage::InvalidKey, "Invalid Key", "%File key file is invalid. Key must be rebuilt."},
    {FileMessage::RecordHeld, "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {FileMessage::RestrictDelete, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {FileMessage::RestrictUpdate, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have "
     "been reset to original values."},
    {FileMessage::AutoIncrementError, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
    {FileMessage::DeleteRetry, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {FileMessage::FileUsageError, "File Usage Error", "Attempt to use file (%File) before it was opened"},
};

const Entry& entryOf(FileMessage m)
{
    for (const Entry& e : kMessages)
        if (e.message == m)
            return e;
    return kMessages[0];
}

bool isQuestion(FileMessage m)
{
    // A message listed here gets a yes/no answer; one left out is shown as a notice and counts as
    // true. A new question must therefore be added here as well as to the table.
    return m == FileMessage::ConfirmDelete || m == FileMessage::AutoIncrementError || m == FileMessage::DeleteRetry;
}

}  // namespace

QString fileMessageTitle(FileMessage m) { return QString::fromUtf8(entryOf(m).title); }

QString fileMessageText(FileMessage m, const FileMessageArgs& args)
{
    QString text = QString::fromUtf8(entryOf(m).text);
    // One pass, so that a value holding a placeholder is not replaced again.
    static const QString names[] = {QStringLiteral("%ErrorText"), QStringLiteral("%File"), QStringLiteral("%Message"),
                                    QStringLiteral("%Field")};
    // Parallel to names: entry n is the value for placeholder n.
    const QString* values[] = {&args.errorText, &args.file, &args.message, &args.field};
    QString out;
    // At a position the names are tried in turn; a match appends its value and jumps past the
    // name, otherwise one character is copied. With the file "A%Field", the text "%File." gives
    // "A%Field.", because values go to out, which is not scanned. An unknown %word stays in the
    // text as it is.
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        for (int n = 0; n < 4 && !replaced; ++n) {
            if (text.mid(i, names[n].size()) == names[n]) {
                out += *values[n];
                i += names[n].size();
                replaced = true;
            }
        }
        if (!replaced)
            out += text.at(i++);
    }
    return out;
}

// The two special errors are looked for first, whatever m is, since their wording replaces the
// row's. A notice returns true, so false can come only from a question.
bool showFileMessage(FileMessage m, const FileMessageArgs& args)
{
    auto& reporter = ErrorReporter::instance();
    if (const std::optional<QString> holder = recordHolderIn(args.errorText)) {
        const QString text =
            QStringLiteral(" Zapis v datoteki ") + args.file + QStringLiteral(" drži druga delovna postaja") +
            (holder->isEmpty() ? QString() : QStringLiteral(": ") + *holder) +
            QStringLiteral(" !|| Ta postaja ga ni dočakala. Ko druga postaja svoje delo konča, poskusite znova; zapis "
                           "postaje, ki je izgubila povezavo s strežnikom, strežnik sprosti v pol minute.");
        // m still decides whether this is a question: AutoIncrementError on a held record asks in
        // these words and returns the answer.
        if (isQuestion(m))
            return platform::askYesNo(QStringLiteral(" OPOZORILO"), text + QStringLiteral("||Poskusim znova?"),
                                      {QStringLiteral("Da"), QStringLiteral("Ne")}, 1, reporter.currentWindow());
        platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Warning, {}, 1,
                              reporter.currentWindow());
        return true;
    }
    if (const std::optional<FileError> lost = connectionLostIn(args.errorText)) {
        // Its question ("Try Again?") is asked in the program's words, once the server runs.
        if (isQuestion(m))
            return platform::askYesNo(QStringLiteral(" OPOZORILO"),
                                      connectionLostText(*lost) + QStringLiteral("||Poskusim znova?"),
                                      {QStringLiteral("Da"), QStringLiteral("Ne")}, 1, reporter.currentWindow());
        showConnectionLost(*lost, reporter.currentWindow());
        return true;
    }
    const QString title = fileMessageTitle(m);
    const QString text = fileMessageText(m, args);
    if (isQuestion(m))
        return reporter.ask(title, text);
    reporter.notify(title, text);
    return true;
}

QString connectionLostText(const FileError& error, LostConnectionStep step)
{
    // The text after the error's name: the server and what it said.
    QString where = error.text;
    const QString name = fileErrorName(error.code) + QStringLiteral(": ");
    // The name is cut only where it stands in front: the error's name, a colon and "srv" leave
    // "srv", while a text without that start is shown whole.
    if (where.startsWith(name))
        where = where.mid(name.size());
    return QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !|| Strežnik: ") + where +
           QStringLiteral("|| Oznaka napake: ") + QString::number(ConnectionLost) + QStringLiteral("|| ") +
           (step == LostConnectionStep::Writing
                ? QStringLiteral("Nič od tega dela ni zapisano. Preverite, ali strežnik teče in ali ga ta postaja"
                                 " doseže; ko spet teče, delo ponovite.")
                : QStringLiteral("Zapisano še ni nič. Preverite, ali strežnik teče in ali ga ta postaja doseže;"
                                 " ko spet teče, izberite Nadaljuj."));
}

void showConnectionLost(const FileError& error, QWidget* parent, LostConnectionStep step)
{
    // The button label must stay the word that connectionLostText tells the user to choose for
    // BeforeWriting. For Writing the empty list leaves the buttons to showMessage.
    platform::showMessage(QStringLiteral(" OPOZORILO"), connectionLostText(error, step), platform::MessageIcon::Warning,
                          step == LostConnectionStep::Writing ? QStringList{} : QStringList{QStringLiteral("Nadaljuj")},
                          1, parent);
}

namespace {
// One wording for heldRecordDetail, which writes it, and recordHolderIn, which searches for it; if
// the two differed, held records would no longer be recognised.
const QString& heldRecord()
{
    static const QString text = QStringLiteral("zapis drži druga delovna postaja");
    return text;
}
}  // namespace

QString heldRecordDetail(const QString& holder)
{
    return holder.isEmpty() ? heldRecord() : heldRecord() + QStringLiteral(": ") + holder;
}

// Has three answers: nothing for another error, an empty string for a held record whose holder is
// not known, otherwise the holder. Callers must test the optional before the string.
std::optional<QString> recordHolderIn(const QString& errorText)
{
    // FileError::errorText: "File In Use: zapis drži ...: holder (52)".
    const QString start = fileErrorName(FileInUse) + QStringLiteral(": ") + heldRecord();
    const QString number = QStringLiteral(" (%1)").arg(FileInUse);
    if (!errorText.startsWith(start) || !errorText.endsWith(number))
        return std::nullopt;
    // "File In Use: zapis drži druga delovna postaja: P1 (52)" leaves ": P1" and gives "P1";
    // without a holder the rest is empty, and so is the answer.
    const QString rest = errorText.mid(start.size()).chopped(number.size());
    return rest.startsWith(QStringLiteral(": ")) ? rest.mid(2) : QString();
}

std::optional<FileError> connectionLostIn(const QString& errorText)
{
    // FileError::errorText: the text, which begins with the error's name, then the number.
    const QString number = QStringLiteral(" (%1)").arg(ConnectionLost);
    // Both ends are checked, since the detail of another error could also end in " (91)".
    if (!errorText.endsWith(number) || !errorText.startsWith(fileErrorName(ConnectionLost)))
        return std::nullopt;
    // Only the number is cut; the name stays in front, where connectionLostText looks for it.
    return FileError{ConnectionLost, errorText.chopped(number.size())};
}

}  // namespace platform::data
