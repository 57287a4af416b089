#include "platform/data/drivers/externalfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/data/drivers/dbasefile.h"
#include "platform/data/drivers/linetextfile.h"
#include "platform/data/drivers/separatedtextfile.h"

namespace platform::data {

using namespace driver_error;

ExternalFile::ExternalFile(const FileDef& def)
{
    if (!def.memos.empty())
        refuseDefinition(QStringLiteral("memos cannot be kept in this file"));
    for (const FieldDef& field : def.fields) {
        if (field.type == FieldType::Group)
            continue;
        if (field.count != 1)
            refuseDefinition(QStringLiteral("field %1 is an array").arg(QLatin1StringView(field.name)));
        fields_.push_back(field);
    }
}

// Nothing to release beyond the members: an uncommitted QSaveFile discards its
// temporary file when it is destroyed.
ExternalFile::~ExternalFile() = default;

void ExternalFile::refuseDefinition(const QString& reason)
{
    if (definitionError_.isEmpty())
        definitionError_ = reason;
}

int ExternalFile::fail(int code, const QString& text)
{
    error_ = code;
    errorText_ = text;
    return code;
}

int ExternalFile::succeed()
{
    error_ = 0;
    errorText_.clear();
    return 0;
}

int ExternalFile::openFailure(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.dir().exists())
        return fail(kPathNotFound, QStringLiteral("Path not found: %1").arg(info.path()));
    if (!info.exists())
        return fail(kFileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (!info.isReadable())
        return fail(kAccessDenied, QStringLiteral("Access denied: %1").arg(path));
    return fail(kFileSystemError, file.errorString());
}

int ExternalFile::open(const QString& path)
{
    close();
    if (!definitionError_.isEmpty())
        return fail(kInvalidRecord, definitionError_);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return openFailure(path, *file);
    if (const int rc = startReading(*file)) {
        stopReading();
        return rc;
    }
    reading_ = std::move(file);
    return succeed();
}

int ExternalFile::next(RecordValues& record)
{
    if (!reading_)
        return fail(kNotOpen, QStringLiteral("File not open"));
    const int rc = readRecord(record);
    return rc ? rc : succeed();
}

void ExternalFile::close()
{
    if (reading_) {
        stopReading();
        reading_.reset();
    }
}

int ExternalFile::create(const QString& path, Start start)
{
    abandon();
    if (!definitionError_.isEmpty())
        return fail(kInvalidRecord, definitionError_);
    const QFileInfo info(path);
    if (!info.dir().exists())
        return fail(kPathNotFound, QStringLiteral("Path not found: %1").arg(info.path()));
    auto target = std::make_unique<QSaveFile>(path);
    if (!target->open(QIODevice::WriteOnly)) {
        const bool denied = !QFileInfo(info.path()).isWritable();
        return fail(denied ? kAccessDenied : kFileSystemError, target->errorString());
    }
    std::unique_ptr<QFile> existing;
    if (start == Start::Existing && info.exists()) {
        existing = std::make_unique<QFile>(path);
        if (!existing->open(QIODevice::ReadOnly))
            return openFailure(path, *existing);
    }
    if (const int rc = startWriting(*target, existing.get())) {
        dropWriting();
        return rc;
    }
    writing_ = std::move(target);
    return succeed();
}

int ExternalFile::append(const RecordValues& record)
{
    if (!writing_)
        return fail(kNotOpen, QStringLiteral("File not open for writing"));
    if (record.size() != fields_.size())
        return fail(kInvalidRecord, QStringLiteral("The record has %1 values, the file %2 fields")
                                        .arg(record.size())
                                        .arg(fields_.size()));
    const int rc = writeRecord(record);
    return rc ? rc : succeed();
}

int ExternalFile::commit()
{
    if (!writing_)
        return fail(kNotOpen, QStringLiteral("File not open for writing"));
    const std::unique_ptr<QSaveFile> target = std::move(writing_);
    if (const int rc = finishWriting())
        return rc;
    if (!target->commit())
        return fail(kFileSystemError, target->errorString());
    return succeed();
}

void ExternalFile::abandon()
{
    if (writing_) {
        dropWriting();
        writing_->cancelWriting();
        writing_.reset();
    }
}

std::unique_ptr<ExternalFile> makeExternalFile(const FileDef& def)
{
    switch (def.driver) {
    case Driver::LineText:
        return std::make_unique<LineTextFile>(def);
    case Driver::SeparatedText:
        return std::make_unique<SeparatedTextFile>(def);
    case Driver::DBase:
        return std::make_unique<DBaseFile>(def);
    case Driver::Indexed:
        break;
    }
    return nullptr;
}

}  // namespace platform::data
