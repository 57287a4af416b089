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
// Every operation returns 0 or one of the error numbers below (the numbers
// the old runtime showed for the same failures); error() and errorText()
// keep the outcome of the last operation.

#include <memory>
#include <vector>

#include <QString>

#include "platform/data/definition.h"
#include "platform/data/value.h"

class QFile;
class QSaveFile;

namespace platform::data {

using RecordValues = std::vector<Value>;

namespace driver_error {
inline constexpr int kFileNotFound = 2;       // open(): no such file (its folder exists)
inline constexpr int kPathNotFound = 3;       // the file's folder does not exist
inline constexpr int kAccessDenied = 5;       // the file cannot be read, or its folder not written
inline constexpr int kEndOfFile = 33;         // next() after the last record
inline constexpr int kNotOpen = 37;           // next() without open(); append()/commit() without create()
inline constexpr int kInvalidRecord = 47;     // the definition, the record or the file's columns do not suit the driver
inline constexpr int kFileSystemError = 90;   // any other failure of the file or of a value; see errorText()
}  // namespace driver_error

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

    // Reading. A missing file is error 2 (3 when its folder is missing too);
    // the data-file layer, which creates missing files, then calls
    // create(path) and commit() to make an empty one and opens again.
    int open(const QString& path);
    int next(RecordValues& record);
    void close();

    // Writing a new content of the file at `path`.
    int create(const QString& path, Start start = Start::Empty);
    int append(const RecordValues& record);
    int commit();
    void abandon();

    int error() const { return error_; }
    const QString& errorText() const { return errorText_; }

protected:
    // `def` gives the record fields; a definition that does not suit the
    // driver (arrays, memos, a field type it cannot hold) makes every open()
    // and create() fail with error 47.
    explicit ExternalFile(const FileDef& def);

    const std::vector<FieldDef>& fields() const { return fields_; }
    // Marks the definition as unusable by this driver, with the reason.
    void refuseDefinition(const QString& reason);
    // Sets the outcome and returns its error number.
    int fail(int code, const QString& text);

    // The driver's part. `file` is open for reading; `target` is the new
    // content's temporary file, open for writing; `existing` is the present
    // file, open for reading, when create() was asked to keep its records
    // and the file exists, else null. Each returns 0 or an error number
    // (set through fail()).
    virtual int startReading(QFile& file) = 0;
    virtual int readRecord(RecordValues& record) = 0;  // kEndOfFile after the last
    virtual void stopReading() = 0;
    virtual int startWriting(QSaveFile& target, QFile* existing) = 0;
    virtual int writeRecord(const RecordValues& record) = 0;
    // Completes the content in `target`; the driver's writing state is
    // released whether it succeeds or not.
    virtual int finishWriting() = 0;
    virtual void dropWriting() = 0;

private:
    int succeed();
    int openFailure(const QString& path, const QFile& file);

    std::vector<FieldDef> fields_;
    QString definitionError_;
    std::unique_ptr<QFile> reading_;
    std::unique_ptr<QSaveFile> writing_;
    int error_ = 0;
    QString errorText_;
};

// The driver for a file definition; nothing for the indexed data files.
std::unique_ptr<ExternalFile> makeExternalFile(const FileDef& def);

}  // namespace platform::data
