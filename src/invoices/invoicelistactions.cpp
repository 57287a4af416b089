#include "invoices/invoicelistactions.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"

namespace invoices {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// --- " &OSTALO" ---------------------------------------------------------------------------

ReportsMenuCall ReportsMenuCall::of(const Record& invoice)
{
    return {static_cast<std::int32_t>(invoice.integer(u"STEVILKADOKUMENTA")), invoice.day(u"DATUMDOKUMENTA"),
            invoice.integer(u"PARTNER"), invoice.text(u"VRSTAPRODAJE"), invoice.text(u"OZNAKADOKUMENTA"),
            static_cast<std::uint16_t>(invoice.integer(u"VRSTAPROMETA"))};
}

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

bool Ne_izpisRacuna(DataContext& data, const InvoiceId& id, QWidget* parent)
{
    FileAccess& invoices = *data.file(u"RACUNI");
    const bool opened = !invoices.isOpen();
    if (opened && invoices.open(Report::Show) != Status::Ok)
        return false;
    const FileAccess::SavedBuffer buffer = invoices.saveBuffer();
    const FileAccess::SavedPosition position = invoices.savePosition();
    bool cleared = false;
    {
        DataContext::Transaction tx(data);
        bool ok = tx.ok();
        Record& r = invoices.record();
        if (ok) {
            r.clear();
            id.setInto(r);
        }
        // The record is read inside this transaction, which no other station can write
        // into: written back with the mark its only change. Gone meanwhile: nothing to do.
        std::optional<QString> failure;
        if (ok) {
            const Status read = invoices.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet);
            ok = read == Status::Ok;
            if (read != Status::Ok && read != Status::NotFound)
                failure = invoices.lastError().text;
        }
        if (ok) {
            r.setDay(u"DATUMIZPISADOKUMENTA", platform::kNoDate);
            ok = invoices.put() == Status::Ok;
            if (!ok)
                failure = invoices.lastError().text;
        }
        if (ok) {
            cleared = tx.commit();
            if (!cleared)
                failure = tx.error().text;
        } else {
            tx.rollback();
        }
        if (failure)
            platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                            {.file = invoices.name(), .errorText = *failure});
    }
    invoices.restoreBuffer(buffer);
    invoices.restorePosition(position);
    if (opened)
        (void)invoices.close(Report::Quiet);
    if (cleared)
        platform::showMessage(QStringLiteral(" OBVESTILCE"),
                              QStringLiteral("Uporabljeno v sili ... ||Nadaljujte z delom. Zdaj bo šlo ..."),
                              platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, parent);
    return cleared;
}

}  // namespace invoices
