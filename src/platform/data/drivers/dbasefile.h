#pragma once
// dBase III tables (the accounting export), written and read with shapelib's
// dBase functions. The table is marked as Windows-1250 (language driver 0xC8).
//
// Each field gives one column, named by the field's own name, in field order:
// a text field a character column of its width, a date field a date column,
// an f64 field a numeric column of 18 digits with 2 decimals. A field's
// external name "NAME=T", "NAME=T(w)" or "NAME=T(w.d)" names the column and
// sets its type and size instead (an external name without "=" is a display
// picture and leaves the column as it is):
//  - "N(w.d)" on an f64 field: numeric of w digits with d decimals;
//  - "N(w.d)" on a text field: the text is the number ("   0" writes 0; a
//    blank text leaves the column blank); read back as the column's text;
//  - "L" on a text field: logical; "D", "T", "Y", "1" (either case) write T,
//    "N", "F", "0" write F, anything else (blank included) writes "?" (not
//    set); read back as "T", "F" or "";
//  - "C(w)" on a text field: character column of w bytes.
// Numbers are written exactly from their decimal value, rounded half away
// from zero to the column's decimals; a number that does not fit the column
// is refused (StoreFailure) and nothing of its record is written. A date column
// holds yyyymmdd, blank for no date (day number 0). Reading skips records
// marked as deleted and refuses a table whose columns differ from the
// definition (InvalidDataFile).
//
// The new content is built in memory and written out at commit().

#include <memory>

#include <QBuffer>
#include <QByteArray>

#include "platform/data/drivers/externalfile.h"

namespace platform::data {

class DBaseFile final : public ExternalFile {
public:
    explicit DBaseFile(const FileDef& def);
    ~DBaseFile() override;

private:
    struct Column {
        QByteArray name;
        char type = 'C';        // 'C', 'N', 'D' or 'L'
        int width = 0;
        int decimals = 0;
        bool fromText = false;  // a numeric column of a text field
    };
    struct Table;  // an open shapelib table

    FileError startReading(QFile& file) override;
    FileError readRecord(RecordValues& record) override;
    void stopReading() override;
    FileError startWriting(QSaveFile& target, QFile* existing) override;
    FileError writeRecord(const RecordValues& record) override;
    FileError finishWriting() override;
    void dropWriting() override;

    FileError checkColumns();
    FileError openTable(QIODevice& device, const char* access);
    FileError cellOf(std::size_t column, const Value& value, QByteArray& cell);
    FileError valueOf(std::size_t column, QByteArrayView cell, Value& value);

    std::vector<Column> columns_;
    QBuffer content_;                // the new content while it is written
    std::unique_ptr<Table> table_;   // on `content_` or the file being read, so destroyed before it
    int nextRecord_ = 0;
    QSaveFile* target_ = nullptr;
};

}  // namespace platform::data
