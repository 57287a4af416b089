/*
 * Maps the record driver's calls onto one ExternalFile, gathering single appends into one rewrite
 * of the file. Whether a rewrite is under way is asked of isWriting(), not stored here: the first
 * append() starts it and commitAppended() ends it. The path is kept from open() because rewind(),
 * append() and clear() open or create the file by name again, so open() has to come first.
 */
#include "platform/data/drivers/externalrecorddriver.h"

namespace platform::data {

ExternalRecordDriver::ExternalRecordDriver(std::unique_ptr<ExternalFile> file) : file_(std::move(file)) {}

ExternalRecordDriver::~ExternalRecordDriver()
{
    close();
}

FileError ExternalRecordDriver::commitAppended()
{
    return file_->isWriting() ? file_->commit() : FileError{};
}

FileError ExternalRecordDriver::open(const QString& path, IfMissing ifMissing)
{
    close();
    path_ = path;
    FileError e = file_->open(path);
    if (e.code == FileNotFound && ifMissing == IfMissing::Create) {
        e = file_->create(path);
        if (!e)
            e = file_->commit();
        if (!e)
            e = file_->open(path);
    }
    return e;
}

FileError ExternalRecordDriver::close()
{
    // Reading is closed even when the commit fails, and the commit's error is still returned.
    const FileError e = commitAppended();
    file_->close();
    return e;
}

FileError ExternalRecordDriver::rewind()
{
    if (FileError e = commitAppended())
        return e;
    return file_->open(path_);
}

FileError ExternalRecordDriver::next(Record& record)
{
    RecordValues values;
    if (FileError e = file_->next(values))
        return e;
    if (values.size() != record.layout().slotList().size())
        return makeFileError(InvalidDataFile, QStringLiteral("the record buffer does not suit the file"));
    for (std::size_t i = 0; i < values.size(); ++i)
        record.setAt(int(i), values[i]);
    return {};
}

FileError ExternalRecordDriver::append(const Record& record)
{
    // With 3 records in the file, the first append starts a content holding them and adds a
    // fourth; the second finds it under way and adds a fifth.
    if (!file_->isWriting())
        if (FileError e = file_->create(path_, ExternalFile::Start::Existing))
            return e;
    RecordValues values;
    for (std::size_t i = 0; i < record.layout().slotList().size(); ++i)
        values.push_back(record.at(int(i)));
    return file_->append(values);
}

FileError ExternalRecordDriver::clear()
{
    // Appended records not yet committed are dropped here, not written.
    file_->abandon();
    FileError e = file_->create(path_);
    if (!e)
        e = file_->commit();
    if (!e)
        e = file_->open(path_);
    return e;
}

std::unique_ptr<RecordDriver> makeRecordDriver(const FileDef& def)
{
    auto file = makeExternalFile(def);
    if (!file)
        return nullptr;
    return std::make_unique<ExternalRecordDriver>(std::move(file));
}

}  // namespace platform::data
