/*
 * Does the opening, checking and replacing of a file once for the drivers, which supply only the
 * format through their start, record and finish calls. The constructor collects the usable fields
 * and keeps any refusal for open() and create() to return, since it has no result of its own.
 * open() and close() work on reading_ alone, create(), commit() and abandon() on writing_ alone.
 * Each pointer is set only after the driver's start call succeeds, so a failed start leaves next()
 * or append() answering FileNotOpen.
 */
#include "platform/data/drivers/externalfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include "platform/core/localfile.h"
#include "platform/data/drivers/dbasefile.h"
#include "platform/data/drivers/linetextfile.h"
#include "platform/data/drivers/separatedtextfile.h"

namespace platform::data {

ExternalFile::ExternalFile(const FileDef& def)
{
    if (!def.memos.empty())
        refuseDefinition(QStringLiteral("memos cannot be kept in this file"));
    for (const FieldDef& field : def.fields) {
        // A definition of A, a group and then B puts B at index 1, the place of its value in a
        // record.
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
    // The first reason wins, so a refusal added later by a derived constructor does not hide one
    // found here.
    if (definitionError_.isEmpty())
        definitionError_ = reason;
}

FileError ExternalFile::openFailure(const QString& path)
{
    // The folder is tested first because without it the file is missing too: "out/a.dbf" with no
    // "out" gives PathNotFound for "out", not FileNotFound.
    const QFileInfo info(path);
    if (!info.dir().exists())
        return fail(PathNotFound, info.path());
    if (!info.exists())
        return fail(FileNotFound, path);
    return fail(AccessDenied, path);
}

FileError ExternalFile::open(const QString& path)
{
    close();
    if (!definitionError_.isEmpty())
        return fail(InvalidDataFile, definitionError_);
    // Opened once and read through the descriptor it was checked on: only a regular
    // file (a pipe with no writer would hold the reader for good, a device never ends),
    // and nothing put in its place meanwhile is read.
    const RegularFileOpen opened = openRegularFile(path);
    using Fault = LocalFileRead::Fault;
    switch (opened.fault) {
    case Fault::None: break;
    case Fault::Missing: return openFailure(path);
    case Fault::NoPermission: return fail(AccessDenied, path);
    case Fault::Folder:
    case Fault::NotRegular: return fail(InvalidDataFile, path + QStringLiteral(": ") + opened.reason);
    default: return fail(StoreFailure, path + QStringLiteral(": ") + opened.reason);
    }
    auto file = std::make_unique<QFile>();
    // The QFile takes over the descriptor only when this open succeeds; otherwise it is closed
    // here, with "::" because the plain name would mean the member close().
    if (!file->open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return fail(StoreFailure, file->errorString());
    }
    // A driver may fail with part of its state set up, so it is stopped while the file still
    // exists.
    if (FileError e = startReading(*file)) {
        stopReading();
        return e;
    }
    reading_ = std::move(file);
    return {};
}

FileError ExternalFile::next(RecordValues& record)
{
    if (!reading_)
        return fail(FileNotOpen);
    return readRecord(record);
}

void ExternalFile::close()
{
    if (reading_) {
        stopReading();
        reading_.reset();
    }
}

FileError ExternalFile::create(const QString& path, Start start)
{
    abandon();
    if (!definitionError_.isEmpty())
        return fail(InvalidDataFile, definitionError_);
    const QFileInfo info(path);
    if (!info.dir().exists())
        return fail(PathNotFound, info.path());
    auto target = std::make_unique<QSaveFile>(path);
    if (!target->open(QIODevice::WriteOnly))
        return fail(QFileInfo(info.path()).isWritable() ? StoreFailure : AccessDenied, target->errorString());
    std::unique_ptr<QFile> existing;
    // The present file stays open only until create() returns, so startWriting() has to take what
    // it needs from it before then.
    if (start == Start::Existing && info.exists()) {
        existing = std::make_unique<QFile>(path);
        if (!existing->open(QIODevice::ReadOnly))
            return QFileInfo(path).isReadable() ? fail(StoreFailure, existing->errorString()) : openFailure(path);
    }
    if (FileError e = startWriting(*target, existing.get())) {
        dropWriting();
        return e;
    }
    writing_ = std::move(target);
    return {};
}

FileError ExternalFile::append(const RecordValues& record)
{
    if (!writing_)
        return fail(FileNotOpen, QStringLiteral("not open for writing"));
    // Drivers may index fields() by a value's position in the record, which holds only when the
    // counts agree.
    if (record.size() != fields_.size())
        return fail(InvalidDataFile,
                    QStringLiteral("the record has %1 values, the file %2 fields").arg(record.size()).arg(fields_.size()));
    return writeRecord(record);
}

FileError ExternalFile::commit()
{
    if (!writing_)
        return fail(FileNotOpen, QStringLiteral("not open for writing"));
    // Taking the target out first makes isWriting() false whatever follows; on an early return it
    // is destroyed uncommitted and the old file stays.
    const std::unique_ptr<QSaveFile> target = std::move(writing_);
    if (FileError e = finishWriting())
        return e;
    if (!target->commit())
        return fail(StoreFailure, target->errorString());
    return {};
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
