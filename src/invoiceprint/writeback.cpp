/*
 * Records a finished print on its invoice row in RACUNI. writeBack opens the table, fetches the
 * row by its key inside a transaction, sets the print fields on it, puts it and commits. The
 * outcome goes into a result and a message text, and the message is shown last, after the
 * transaction has ended and the table is closed. The table's record buffer is shared state, so it
 * is saved first and put back at the end.
 */
#include "invoiceprint/writeback.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/errorreporter.h"
#include "platform/services/messages.h"

namespace invoiceprint {

using platform::clipped;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kTitle = QStringLiteral(" OPOZORILO");

void fillWhenEmpty(Record& r, QStringView field, const QString& value)
{
    // A field of blanks counts as empty if clipping leaves nothing; a field with a value keeps it,
    // so a reprint does not renumber the invoice.
    if (clipped(r.text(field)).isEmpty())
        r.setText(field, value);
}

}  // namespace

WriteBackResult writeBack(platform::data::DataContext& data, const WriteBack& print)
{
    FileAccess& racuni = *data.file(u"RACUNI");
    if (racuni.open(Report::Quiet) != Status::Ok) {
        const auto& e = racuni.lastError();
        platform::showMessage(kTitle,
                              (print.readErrorText + QStringLiteral("%1|| Napaka: %2 - %3"))
                                  .arg(print.invoice.stevilkaDokumenta)
                                  .arg(e.code)
                                  .arg(e.text),
                              platform::MessageIcon::Exclamation);
        return WriteBackResult::Failed;
    }
    // Taken before the clear below, which would otherwise lose the record already held in this
    // buffer.
    const FileAccess::SavedBuffer saved = racuni.saveBuffer();
    WriteBackResult result = WriteBackResult::Failed;
    QString failure;
    {
        platform::data::DataContext::Transaction transaction(data);
        Record& r = racuni.record();
        // The cleared record then carries just the invoice's identity, which the fetch uses as its
        // key.
        r.clear();
        print.invoice.setInto(r);
        if (!transaction.ok()) {
            failure = QStringLiteral(" Napaka pri ažuriranju datuma izpisa računa %1||OZNAKA: %2 - %3")
                          .arg(print.invoice.stevilkaDokumenta)
                          .arg(transaction.error().code)
                          .arg(transaction.error().text);
        } else if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) != Status::Ok) {
            // Any fetch status other than Ok ends here as NotFound, with nothing put.
            transaction.rollback();
            result = WriteBackResult::NotFound;
            failure = (print.readErrorText + QStringLiteral("%1|| Napaka: %2 - %3"))
                          .arg(print.invoice.stevilkaDokumenta)
                          .arg(racuni.lastError().code)
                          .arg(racuni.lastError().text);
        } else {
            r.setDay(u"DATUMIZPISADOKUMENTA", print.today);
            // Judged on the row just fetched, so a confirmation stored since the print began still
            // protects the payment way.
            const bool confirmed = !clipped(r.text(u"EOR")).isEmpty();
            if (!clipped(print.paymentWay).isEmpty() && !confirmed)
                r.setText(u"NACINPLACILA", clipped(print.paymentWay));
            fillWhenEmpty(r, u"NACINDODELJEVANJASTEVILK", print.stevilcenje);
            fillWhenEmpty(r, u"OZNAKAPOSLOVNIPROSTOR", print.prostor);
            fillWhenEmpty(r, u"OZNAKANAPRAVE", print.naprava);
            // Set without a condition: a print with copyNumber 0 stores 0.
            r.setInteger(u"STEVKOPIJA", print.copyNumber);
            if (racuni.put() == Status::Ok && transaction.commit()) {
                result = WriteBackResult::Written;
            } else {
                // A failed put leaves its code in the table's error; code 0 there means the commit
                // failed, so the transaction's error is reported.
                const auto& e = racuni.lastError().code != 0 ? racuni.lastError() : transaction.error();
                failure = QStringLiteral(" Napaka pri ažuriranju datuma izpisa računa %1||OZNAKA: %2 - %3")
                              .arg(print.invoice.stevilkaDokumenta)
                              .arg(e.code)
                              .arg(e.text);
            }
        }
    }
    racuni.restoreBuffer(saved);
    (void)racuni.close(Report::Quiet);  // written or rolled back above
    if (!failure.isEmpty())
        platform::showMessage(kTitle, failure, platform::MessageIcon::Exclamation);
    return result;
}

}  // namespace invoiceprint
