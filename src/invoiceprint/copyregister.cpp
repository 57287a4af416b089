/*
 * Numbers and stores the copies of an invoice in RACKOP, and deletes them again when their print
 * came to nothing. Both directions open the file, do their work in one transaction inside an inner
 * block and close the file after that block has ended the transaction. The result carries either
 * the outcome or the first error met. The helpers share the file's one record buffer with the
 * insert, so each user of it clears the buffer and fills it anew.
 */
#include "invoiceprint/copyregister.h"

#include <algorithm>

#include "platform/data/fileaccess.h"

namespace invoiceprint {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

// The highest copy number of the invoice (0 without one).
std::uint16_t highestCopy(FileAccess& rackop, std::int32_t invoice)
{
    // The key is set to the largest copy number the field can hold and the file is read one step
    // back. With copies 1, 2 and 3 stored, the step back lands on 3.
    rackop.record().clear();
    rackop.record().setInteger(u"STEVILKADOKUMENTA", invoice);
    rackop.record().setInteger(u"STEVILKA", 65535);
    if (rackop.setPosition(u"RACKOP:RACUNKLJUC") != Status::Ok || rackop.previous(Report::Quiet) != Status::Ok)
        return 0;
    // An invoice without copies lands on the last copy of an earlier invoice, which must not count
    // as its own.
    if (rackop.record().integer(u"STEVILKADOKUMENTA") != invoice)
        return 0;
    return static_cast<std::uint16_t>(rackop.record().integer(u"STEVILKA"));
}

// Looks the number up by its key and overwrites the record buffer, so the caller has to fill the
// whole record afterwards.
bool taken(FileAccess& rackop, std::int32_t invoice, std::uint16_t number)
{
    rackop.record().clear();
    rackop.record().setInteger(u"STEVILKADOKUMENTA", invoice);
    rackop.record().setInteger(u"STEVILKA", number);
    return rackop.fetch(u"RACKOP:RACUNKLJUC", Report::Quiet) == Status::Ok;
}

}  // namespace

// With highest copy 3, proposal 5 and a count of 3, the numbers are 5, 6 and 7. If 5 is already
// stored as the highest, they are 6, 7 and 8. A free proposal below the highest is used as well:
// proposal 2 with highest 3 gives 2, then 4.
LoggedCopies logCopies(platform::data::DataContext& data, std::int32_t invoice, std::uint16_t proposal, int count,
                       const QString& remark, platform::DayNumber day, platform::ClockValue clock)
{
    LoggedCopies out;
    FileAccess& rackop = *data.file(u"RACKOP");
    if (rackop.open(Report::Quiet) != Status::Ok) {
        out.errorCode = rackop.lastError().code;
        out.errorText = rackop.lastError().text;
        return out;
    }
    {
        platform::data::DataContext::Transaction transaction(data);
        if (!transaction.ok()) {
            out.errorCode = transaction.error().code;
            out.errorText = transaction.error().text;
        } else {
            // Read inside the transaction, so the number found still holds when the records are
            // inserted.
            std::uint16_t highest = highestCopy(rackop, invoice);
            for (int i = 0; i < std::max(1, count); ++i) {
                std::uint16_t number = highest + 1;
                if (i == 0 && proposal != 0 && !taken(rackop, invoice, proposal))
                    number = proposal;
                rackop.record().clear();
                rackop.record().setInteger(u"STEVILKADOKUMENTA", invoice);
                rackop.record().setInteger(u"STEVILKA", number);
                rackop.record().setInteger(u"DATUM", day);
                rackop.record().setInteger(u"URA", clock);
                rackop.record().setText(u"OPOMBA", remark);
                if (rackop.insert(Report::Quiet) != Status::Ok) {
                    // At least 1, so that ok() reports the failure even when the file error
                    // carries the code 0.
                    out.errorCode = std::max(1, rackop.lastError().code);
                    out.errorText = rackop.lastError().text;
                    break;
                }
                out.numbers.push_back(number);
                // A low proposal must not pull the highest number down, or the next copy would
                // meet a stored one.
                highest = std::max(highest, number);
            }
            if (!out.ok()) {
                transaction.rollback();
            } else if (!transaction.commit()) {
                out.errorCode = std::max(1, transaction.error().code);
                out.errorText = transaction.error().text;
            }
            // After a rollback or a failed commit no copy exists, so the caller gets no numbers
            // either.
            if (!out.ok())
                out.numbers.clear();
        }
    }
    (void)rackop.close(Report::Quiet);  // the records are written
    return out;
}

LoggedCopies releaseCopies(platform::data::DataContext& data, std::int32_t invoice,
                           const std::vector<std::uint16_t>& numbers)
{
    LoggedCopies out;
    // Nothing to take out counts as success, and the file is not even opened.
    if (numbers.empty())
        return out;
    FileAccess& rackop = *data.file(u"RACKOP");
    if (rackop.open(Report::Quiet) != Status::Ok) {
        out.errorCode = std::max(1, rackop.lastError().code);
        out.errorText = rackop.lastError().text;
        return out;
    }
    {
        platform::data::DataContext::Transaction transaction(data);
        if (!transaction.ok()) {
            out.errorCode = std::max(1, transaction.error().code);
            out.errorText = transaction.error().text;
        } else {
            for (const std::uint16_t number : numbers) {
                rackop.record().clear();
                rackop.record().setInteger(u"STEVILKADOKUMENTA", invoice);
                rackop.record().setInteger(u"STEVILKA", number);
                const Status found = rackop.fetch(u"RACKOP:RACUNKLJUC", Report::Quiet);
                if (found == Status::NotFound)
                    continue;
                // One failed read or deletion ends the loop, and the rollback below brings back
                // the copies already deleted.
                if (found != Status::Ok || rackop.erase() != Status::Ok) {
                    out.errorCode = std::max(1, rackop.lastError().code);
                    out.errorText = rackop.lastError().text;
                    break;
                }
            }
            if (!out.ok()) {
                transaction.rollback();
            } else if (!transaction.commit()) {
                out.errorCode = std::max(1, transaction.error().code);
                out.errorText = transaction.error().text;
            }
        }
    }
    (void)rackop.close(Report::Quiet);
    return out;
}

QString copyInsertFailedText(const LoggedCopies& result)
{
    // The error text goes in last, so a percent sign inside it is not taken for a place marker.
    return QStringLiteral(" Napaka pri dodajanju v evidenco kopij računov ! || Oznaka: %1 - %2")
        .arg(result.errorCode)
        .arg(result.errorText);
}

QString copyReleaseFailedText(const LoggedCopies& result)
{
    return QStringLiteral(" Napaka pri brisanju neizpisane kopije iz evidence kopij računov ! || Oznaka: %1 - %2")
        .arg(result.errorCode)
        .arg(result.errorText);
}

}  // namespace invoiceprint
