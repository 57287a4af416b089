/*
 * Resets the stored print date of one invoice, and turns an invoice record into a map of named
 * values and back for starting another window. Ne_izpisRacuna starts a one-step pass whose work is
 * done by rewritePrintedMark, which touches the data and shows no outcome message of its own. Its
 * result struct travels to the continuation, where tellPrintedMark shows the messages before the
 * caller's function gets its yes or no.
 */
#include "invoices/invoicelistactions.h"

#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/report/pass.h"
#include "platform/report/progressdialog.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"

namespace invoices {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// --- " &OSTALO" ---------------------------------------------------------------------------

ReportsMenuCall ReportsMenuCall::of(const Record& invoice)
{
    // The braces fill the fields by position, so this order must follow the declaration order in
    // the struct, which differs from that of InvoiceId. The casts are needed because brace
    // initialisation refuses narrowing.
    return {static_cast<std::int32_t>(invoice.integer(u"STEVILKADOKUMENTA")), invoice.day(u"DATUMDOKUMENTA"),
            invoice.integer(u"PARTNER"), invoice.text(u"VRSTAPRODAJE"), invoice.text(u"OZNAKADOKUMENTA"),
            static_cast<std::uint16_t>(invoice.integer(u"VRSTAPROMETA"))};
}

// Each number is stored as a type QVariant has of its own (int, qlonglong, uint), which from()
// reads back with the matching conversion and narrows again.
QVariantMap ReportsMenuCall::values() const
{
    QVariantMap v;
    v[kSTDOKUMZAPRENOS] = stevilkaDokumenta;
    v[kDATUMRACUNA] = qlonglong{datumRacuna};
    v[kSifraStranke] = qlonglong{sifraStranke};
    v[kVrstaProdaje] = vrstaProdaje;
    v[kOznakaDokumenta] = oznakaDokumenta;
    v[kVrstaPrometa] = uint{vrstaPrometa};
    return v;
}

std::optional<ReportsMenuCall> ReportsMenuCall::from(const QVariantMap& values)
{
    // Only the document number is required. Other missing keys become 0 or empty text: a map with
    // just the number 125 gives number 125, date 0, customer 0 and empty texts.
    if (!values.contains(kSTDOKUMZAPRENOS))
        return std::nullopt;
    return ReportsMenuCall{values.value(kSTDOKUMZAPRENOS).toInt(),
                           static_cast<platform::DayNumber>(values.value(kDATUMRACUNA).toLongLong()),
                           values.value(kSifraStranke).toLongLong(),
                           values.value(kVrstaProdaje).toString(),
                           values.value(kOznakaDokumenta).toString(),
                           static_cast<std::uint16_t>(values.value(kVrstaPrometa).toUInt())};
}

// --- "x-izpis" ----------------------------------------------------------------------------

namespace {

// What the pass of "x-izpis" did.
struct PrintedMarkPassResult {
    // True only after a successful commit. False with no failure text is a silent outcome, such as
    // an invoice that no longer exists.
    bool cleared = false;
    std::optional<QString> failure;  // the file layer's text of a failed read or write
    QString file;
};

// The printed mark of invoice `id` cleared on the invoice as stored, in one transaction;
// nothing shown.
PrintedMarkPassResult rewritePrintedMark(DataContext& data, const InvoiceId& id)
{
    PrintedMarkPassResult out;
    FileAccess& invoices = *data.file(u"RACUNI");
    out.file = invoices.name();
    // Remembers whether this function opened the file, so that a file found open is left open at
    // the end.
    const bool opened = !invoices.isOpen();
    if (opened && invoices.open(Report::Show) != Status::Ok)
        return out;
    // The lookup below overwrites the record buffer and moves the position. Both are kept so that
    // other users of this open file find it as it was.
    const FileAccess::SavedBuffer buffer = invoices.saveBuffer();
    const FileAccess::SavedPosition position = invoices.savePosition();
    {
        // The block ends the transaction object's life before the buffer and position are put
        // back.
        DataContext::Transaction tx(data);
        bool ok = tx.ok();
        Record& r = invoices.record();
        if (ok) {
            // The buffer is emptied first so that no field of an earlier record remains; the
            // identity set next supplies the key for the fetch.
            r.clear();
            id.setInto(r);
        }
        // The record is read inside this transaction, which no other station can write
        // into: written back with the mark its only change. Gone meanwhile: nothing to do.
        if (ok) {
            // A missing invoice sets ok to false without a failure text, so it ends in the
            // rollback and nothing is shown. Other bad statuses keep their error text.
            const Status read = invoices.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet);
            ok = read == Status::Ok;
            if (read != Status::Ok && read != Status::NotFound)
                out.failure = invoices.lastError().text;
        }
        if (ok) {
            // An invoice that already has no print date takes the same path and also counts as
            // cleared.
            r.setDay(u"DATUMIZPISADOKUMENTA", platform::kNoDate);
            ok = invoices.put() == Status::Ok;
            if (!ok)
                out.failure = invoices.lastError().text;
        }
        if (ok) {
            // The commit decides, not the write before it: a record written but not committed is
            // reported as a failure.
            out.cleared = tx.commit();
            if (!out.cleared)
                out.failure = tx.error().text;
        } else {
            tx.rollback();
        }
    }
    invoices.restoreBuffer(buffer);
    invoices.restorePosition(position);
    if (opened)
        (void)invoices.close(Report::Quiet);
    return out;
}

// The pass's outcome told on the window's thread.
bool tellPrintedMark(const PrintedMarkPassResult& result, QWidget* window)
{
    // At most one of the two messages appears, because a failure text is set only where cleared
    // stays false.
    if (result.failure)
        platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                        {.file = result.file, .errorText = *result.failure});
    if (result.cleared)
        platform::showMessage(QStringLiteral(" OBVESTILCE"),
                              QStringLiteral("Uporabljeno v sili ... ||Nadaljujte z delom. Zdaj bo šlo ..."),
                              platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, window);
    return result.cleared;
}

}  // namespace

void Ne_izpisRacuna(platform::ui::WindowContext& context, const InvoiceId& id, std::function<void(bool)> done)
{
    platform::report::ProgressTexts texts = platform::report::ProgressTexts::process(QString());
    texts.cancelCaption = QStringLiteral("Cancel");
    // The pointer turns null if the window is destroyed during the pass, so the message never gets
    // a dangling parent.
    QPointer<QWidget> window = context.window;
    // The identity is captured by value, since the caller's object may be gone by the time the
    // work runs.
    platform::report::runOneStepPass<PrintedMarkPassResult>(
        context, {.procedure = kClearPrintedMarkProcedure, .texts = std::move(texts)},
        [id](DataContext& data) { return rewritePrintedMark(data, id); },
        [window, done = std::move(done)](std::optional<PrintedMarkPassResult> result) {
            // An empty result means there is no outcome to tell; the caller's function, if given,
            // still gets false.
            const bool cleared = result && tellPrintedMark(*result, window);
            if (done)
                done(cleared);
        });
}

}  // namespace invoices
