/*
 * Keeps comma-separated lists of e-invoice identities in an ini file, one list per resolved
 * eRACUNI name, and deletes the records of exactly those identities from the working files.
 * noteWritten reads the list through identities and rewrites it whole through store. removeOwn
 * passes the same list to removeIdentities for each working file in turn and empties it only when
 * none of them failed.
 */
#include "invoices/einvoicework.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

#include "platform/config/inifile.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace invoices {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kOwnWorkSection = QStringLiteral("eRACUNI");

struct WorkingFile {
    const char16_t* label;
    const char16_t* key;
};
constexpr WorkingFile kWorkFiles[] = {
    {u"eRACUNI", u"ERACUNI:IDENTKLJUC"},
    {u"eRACUNIP", u"ERACUNIP:IDENTKLJUC"},
    {u"eRACPRIL", u"ERACPRIL:IDENTKLJUC"},
};

// Deletes the records of the identities from one working file in one transaction.
FileError removeIdentities(FileAccess& file, QStringView key, const std::vector<std::uint32_t>& identities)
{
    if (file.open(Report::Quiet) != Status::Ok)
        return file.lastError();
    FileError error;
    {
        // The inner block ends the transaction object's life before the file is closed below.
        DataContext::Transaction transaction(file.context());
        if (!transaction.ok()) {
            error = transaction.error();
        } else {
            for (std::uint32_t identity : identities) {
                file.record().clear();
                file.record().setInteger(u"IDENTRACUN", identity);
                // Limits the range to the first key component, the identity just set. An identity
                // without records gives NotFound at once and counts as removed.
                Status s = file.setRange(key, 1);
                while (s == Status::Ok) {
                    s = file.next(Report::Quiet);
                    // A failed erase becomes Refused, which ends the loop and is told apart from
                    // NotFound, the normal end of the range.
                    if (s == Status::Ok && file.erase() != Status::Ok)
                        s = Status::Refused;
                }
                if (s != Status::NotFound) {
                    error = file.lastError();
                    break;
                }
            }
            if (!error && !transaction.commit())
                error = transaction.error();
        }
    }
    // A close error is kept only when nothing failed earlier, so the first cause is the one
    // returned.
    if (file.close(Report::Quiet) != Status::Ok && !error)
        error = file.lastError();
    return error;
}

}  // namespace

OwnEInvoiceWork::OwnEInvoiceWork(QString registerFile) : file_(std::move(registerFile)) {}

QString OwnEInvoiceWork::defaultRegisterFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("lastni-eracuni.ini"));
}

bool OwnEInvoiceWork::noteWritten(const QString& workingFile, std::uint32_t identity)
{
    std::vector<std::uint32_t> own = identities(workingFile);
    if (std::find(own.begin(), own.end(), identity) != own.end())
        return true;
    own.push_back(identity);
    return store(workingFile, own);
}

std::vector<std::uint32_t> OwnEInvoiceWork::identities(const QString& workingFile) const
{
    std::vector<std::uint32_t> own;
    const auto text = platform::sharedIniFile(file_)->value(kOwnWorkSection, workingFile);
    // Items that are no unsigned number are skipped: "12, x,15" gives 12 and 15. A missing entry
    // gives an empty list.
    for (const QString& item : text.value_or(QString()).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const std::uint32_t identity = item.trimmed().toUInt(&ok);
        if (ok)
            own.push_back(identity);
    }
    return own;
}

bool OwnEInvoiceWork::store(const QString& workingFile, const std::vector<std::uint32_t>& identities)
{
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QStringList items;
    for (std::uint32_t identity : identities)
        items.push_back(QString::number(identity));
    // The identities 12 and 15 are stored as "12,15". An empty list stores an empty text, which
    // identities reads back as no identities.
    return platform::sharedIniFile(file_)->setValue(kOwnWorkSection, workingFile, items.join(u','));
}

void OwnEInvoiceWork::removeOwn(DataContext& context, QWidget* parent)
{
    // The eRACUNI name alone keys the list for all three files, just as writeEInvoice passes it to
    // noteWritten.
    const platform::data::FileDef* header = context.dictionary().find(kWorkFiles[0].label);
    if (!header)
        return;
    const QString workingFile = context.environment().resolvedName(*header);
    const std::vector<std::uint32_t> own = identities(workingFile);
    if (own.empty())
        return;

    bool allRemoved = true;
    for (const WorkingFile& working : kWorkFiles) {
        FileAccess* file = context.file(working.label);
        const FileError error = file ? removeIdentities(*file, working.key, own)
                                     : platform::data::makeFileError(platform::data::FileNotFound);
        if (!error || error.code == platform::data::FileNotFound || error.code == platform::data::PathNotFound)
            continue;
        allRemoved = false;
        platform::showMessage(QStringLiteral(" BRISANJE ") + QString::fromUtf16(working.label),
                              QStringLiteral(" Napaka : ") + QString::number(error.code) + QStringLiteral(" - ") +
                                  error.text + QStringLiteral(" || Verjetno nekdo uporablja ta program."),
                              MessageIcon::Warning, {}, 1, parent);
    }
    // After a failure the whole list stays, so the next call tries every identity again; files
    // already rid of them just find nothing.
    if (allRemoved)
        store(workingFile, {});
}

}  // namespace invoices
