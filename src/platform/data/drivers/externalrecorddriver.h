#pragma once
// The record driver of a data file that outside programs read or write: the
// data-file layer reaches line text, separated text and dBase files through
// it (makeRecordDriver is the data environment's driver factory).
//
// Records appended one after another are gathered into one new content of
// the file, which replaces the file when the driver is rewound, emptied,
// closed or destroyed: until then readers see the file as it was, and never
// half of an export. Reading goes from the first record to the last of the
// file as it was when opened or rewound.

#include <memory>

#include "platform/data/drivers/externalfile.h"
#include "platform/data/recorddriver.h"

namespace platform::data {

class ExternalRecordDriver final : public RecordDriver {
public:
    explicit ExternalRecordDriver(std::unique_ptr<ExternalFile> file);
    ~ExternalRecordDriver() override;

    FileError open(const QString& path, IfMissing ifMissing) override;
    FileError close() override;
    FileError rewind() override;
    FileError next(Record& record) override;
    FileError append(const Record& record) override;
    FileError clear() override;

private:
    FileError commitAppended();

    std::unique_ptr<ExternalFile> file_;
    QString path_;
};

// The driver of a line text, separated text or dBase file; nothing for the
// indexed data files.
std::unique_ptr<RecordDriver> makeRecordDriver(const FileDef& def);

}  // namespace platform::data
