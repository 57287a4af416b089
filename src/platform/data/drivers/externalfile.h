#pragma once
// Data files that outside programs read or write, kept in their own formats:
// lines of fixed-width text (fiscal files), separated text (terminal readings)
// and dBase III tables (accounting export). All text in them is Windows-1250.
//
// These files are read from the first record to the last and written as a
// whole: create() starts a new content under a temporary name in the file's
// folder, append() adds records to it and commit() renames it over the real
// name, so that a reader sees either the old file or the new one, never half
// a file. abandon(), or destroying the object before commit(), removes the
// temporary file and leaves the old file as it was. A reader that opened the
// old file before a commit goes on reading the old records to their end.
//
// A record is one value per field of the definition, in field order, groups
// skipped. Text values are read without their trailing blanks (a text field
// is blank-padded, so "ab" and "ab  " are the same value).
//
// Operations report failures with the data files' error numbers:
// FileNotFound (open: no such file), PathNotFound (no such folder),
// AccessDenied (the file cannot be read, or its folder not written),
// RecordNotFound (next() after the last record), FileNotOpen (next()
// without open(), append() or commit() without create()), InvalidDataFile
// (the definition, a record or the file's columns do not suit the driver)
// and StoreFailure (any other failure of the file or of a value; the text
// says which).

#include <memory>
#include <vector>

#include <QString>

#include "platform/data/definition.h"
#include "platform/data/fileerrors.h"
#include "platform/data/value.h"

class QFile;
class QSaveFile;

namespace platform::data {

using RecordValues = std::vector<Value>;

class ExternalFile {
public:
    // How create() starts the new content.
    enum class Start {
        Empty,     // no records: the new content replaces the file
        Existing,  // the file's present records (none when it is missing), to append to
    };

    virtual ~ExternalFile();
    ExternalFile(const ExternalFile&) = delete;
    ExternalFile& operator=(const ExternalFile&) = delete;

    // Reading. A missing file is FileNotFound: a caller that creates missing
    // files calls create(path) and commit() to make an empty one.
    FileError open(const QString& path);
    FileError next(RecordValues& record);
    void close();

    // Writing a new content of the file at `path`.
    FileError create(const QString& path, Start start = Start::Empty);
    FileError append(const RecordValues& record);
    FileError commit();
    void abandon();
    bool isWriting() const { return writing_ != nullptr; }

protected:
    // `def` gives the record fields; a definition that does not suit the
    // driver (arrays, memos, a field type it cannot hold) makes every open()
    // and create() fail with InvalidDataFile.
    explicit ExternalFile(const FileDef& def);

    const std::vector<FieldDef>& fields() const { return fields_; }
    // Marks the definition as unusable by this driver, with the reason.
    void refuseDefinition(const QString& reason);
    static FileError fail(int code, const QString& detail = {}) { return makeFileError(code, detail); }

    // The driver's part. `file` is open for reading; `target` is the new
    // content's temporary file, open for writing; `existing` is the present
    // file, open for reading, when create() was asked to keep its records
    // and the file exists, else null. Each returns no error or the failure
    // (made by fail()).
    virtual FileError startReading(QFile& file) = 0;
    virtual FileError readRecord(RecordValues& record) = 0;  // RecordNotFound after the last
    virtual void stopReading() = 0;
    virtual FileError startWriting(QSaveFile& target, QFile* existing) = 0;
    virtual FileError writeRecord(const RecordValues& record) = 0;
    // Completes the content in `target`; the driver's writing state is
    // released whether it succeeds or not.
    virtual FileError finishWriting() = 0;
    virtual void dropWriting() = 0;

private:
    // A file that could not be opened: its folder or itself missing, or not readable.
    static FileError openFailure(const QString& path);

    std::vector<FieldDef> fields_;
    QString definitionError_;
    std::unique_ptr<QFile> reading_;
    std::unique_ptr<QSaveFile> writing_;
};

// The driver for a file definition; nothing for the indexed data files.
std::unique_ptr<ExternalFile> makeExternalFile(const FileDef& def);

}  // namespace platform::data
