#pragma once
// The register of printed copies of fiscally confirmed invoices (RACKOP).
//
// Every printed copy of a confirmed invoice gets its own copy number and record. The
// numbers are taken in the transaction that inserts the records (BEGIN IMMEDIATE), so
// two stations copying one invoice at once never collide on RACKOP:RACUNKLJUC: the
// first copy takes the number the copy window proposed unless another station took
// it meanwhile, then the invoice's highest copy number + 1; every further copy the
// next number. The record's ID is the data layer's number of RACKOP:IDKLJUC, taken in
// the same transaction. A copy is logged before its pages are laid (they show its
// number); a print that ends neither printed nor shown takes its copies out again.

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/core/dates.h"

namespace platform::data {
class DataContext;
}

namespace invoiceprint {

struct LoggedCopies {
    std::vector<std::uint16_t> numbers;  // the copy numbers logged, in order
    int errorCode = 0;                   // a failed insert: the file error
    QString errorText;

    bool ok() const { return errorCode == 0 && errorText.isEmpty(); }
};

// Logs `count` copies (at least 1) of invoice `invoice` (the register keeps its number
// only): proposal 0 takes the next free number. All or nothing. `day` and `clock` are
// the print's date and time.
LoggedCopies logCopies(platform::data::DataContext& data, std::int32_t invoice, std::uint16_t proposal, int count,
                       const QString& remark, platform::DayNumber day, platform::ClockValue clock);

// Takes the copies `numbers` of invoice `invoice`, logged for a print that was neither
// printed nor shown, out of the register again, all in one transaction: their numbers
// are free for the next print. A number no longer in the register is passed over. The
// file error of a failed deletion (nothing taken out), else 0 and empty.
LoggedCopies releaseCopies(platform::data::DataContext& data, std::int32_t invoice,
                           const std::vector<std::uint16_t>& numbers);

// The message of a failed insert (title " OPOZORILO", button " Zapri").
QString copyInsertFailedText(const LoggedCopies& result);
// The message of a failed release (title " OPOZORILO", button " Zapri").
QString copyReleaseFailedText(const LoggedCopies& result);

}  // namespace invoiceprint
