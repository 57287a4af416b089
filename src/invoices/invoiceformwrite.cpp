/*
 * Runs the writes of the invoice forms in a transaction that begins with a check, and keeps
 * messages back until that transaction has ended. A refusal travels as a callable: an empty one
 * lets the write go on, a filled one is called after the rollback to tell the user. The other
 * functions feed such checks: they read the stored header, look up the closed-to date of a
 * record's own warehouse and turn a result into a text or a Protection.
 */
#include "invoices/invoiceformwrite.h"

#include "codelists/warehouses.h"
#include "platform/data/context.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"

namespace invoices {

using platform::DayNumber;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Request;

WriteRefusal refusalShowing(const Protection& protection, QWidget* parent)
{
    if (protection.allows())
        return {};
    // The protection is captured by value, because the callable runs after the check has returned
    // and its local Protection is gone.
    return [protection, parent] { protection.show(parent); };
}

WriteRefusal refusalWarning(const QString& text, QWidget* parent)
{
    if (text.isEmpty())
        return {};
    return [text, parent] { showWarning(parent, text); };
}

void showWarning(QWidget* parent, const QString& text)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Exclamation,
                          {QStringLiteral("Zapri")}, 1, parent);
}

bool checkedWrite(platform::ui::FormController& form, const std::function<bool()>& write,
                  const std::function<WriteRefusal()>& check)
{
    DataContext& data = form.context().data();
    WriteRefusal refusal;
    platform::data::FileError commitError;
    {
        // The block ends the transaction before a message below can open; what the message needs
        // is therefore declared outside it.
        DataContext::Transaction tx(data);
        if (!tx.ok())
            return write();  // the layer's own write tells why it cannot begin either
        refusal = check();
        if (!refusal) {
            if (!write())
                return false;  // rolled back; the layer told why
            if (tx.commit())
                return true;
            commitError = tx.error();
        } else {
            tx.rollback();
        }
    }
    if (commitError)
        platform::data::showFileMessage(platform::data::FileMessage::UpdateError,
                                        {form.file().name(), commitError.errorText(), {}, {}});
    else
        refusal();
    return false;
}

bool readStoredHeader(FileAccess& racuni, const InvoiceId& id)
{
    // Cleared first, so that nothing but the identity is in the buffer when the key is read.
    racuni.record().clear();
    id.setInto(racuni.record());
    if (racuni.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet) == Status::Ok)
        return true;
    (void)platform::data::showFileMessage(platform::data::FileMessage::RecordChanged, {racuni.name(), {}, {}, {}});
    return false;
}

DayNumber closedToOf(DataContext& data, const Record& headerOrLine)
{
    return codelists::closedToDate(data, static_cast<std::uint16_t>(headerOrLine.integer(u"ENOTA")));
}

QString headerDateRefusal(DataContext& data, const Record& header)
{
    return closedDateRefusal(header.day(u"DATUMDOKUMENTA"), closedToOf(data, header));
}

Protection serviceInvoiceProtection(DataContext& data, const Record& stored, Request request)
{
    if (request == Request::View || request == Request::Select || request == Request::None)
        return {};
    if (!headerDateRefusal(data, stored).isEmpty())
        return {Protection::Verdict::Refused, QString(),
                QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !"), QStringLiteral("OK")};
    // The closed period was tested above in the service forms' own words, so protectionOf gets 0
    // instead of the closed-to date.
    const Protection confirmed = protectionOf(stored, 0, request, 1);
    return confirmed.allows() ? Protection{} : confirmed;
}

}  // namespace invoices
