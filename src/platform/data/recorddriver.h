#pragma once
// The seam to the drivers of files that outside programs read and write (line
// text, separated text, dBase): a data file whose definition names such a
// driver is read and written through one of these instead of the store.
// The drivers live in drivers/ (makeRecordDriver, the data environment's
// default factory).

#include <functional>
#include <memory>

#include "platform/data/fileerrors.h"
#include "platform/data/record.h"

namespace platform::data {

// What RecordDriver::open does with a file that does not exist.
enum class IfMissing : std::uint8_t { Fail, Create };

class RecordDriver {
public:
    virtual ~RecordDriver() = default;
    // Opens the file (creating it when missing and IfMissing::Create).
    virtual FileError open(const QString& path, IfMissing ifMissing) = 0;
    // Completes what was appended and closes; the failure to complete it (the
    // records are then lost) is the answer.
    virtual FileError close() = 0;
    // Back to before the first record.
    virtual FileError rewind() = 0;
    // The next record into the buffer; RecordNotFound at the end.
    virtual FileError next(Record& record) = 0;
    // Appends the buffer as a new record.
    virtual FileError append(const Record& record) = 0;
    // Empties the file.
    virtual FileError clear() = 0;
};

using DriverFactory = std::function<std::unique_ptr<RecordDriver>(const FileDef&)>;

}  // namespace platform::data
