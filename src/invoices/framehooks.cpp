/*
 * Supplies the invoice module's part of the main frame's document buttons as a set of callbacks.
 * frameHooks bundles them: one removes the workstation's own e-invoice working data in a data
 * context that lives just for that call, the other is addAdvanceInvoiceKind itself, which writes a
 * record and tells the user how it went. Nothing is touched when the hooks are made; the work is
 * done when the shell calls them.
 */
#include "invoices/framehooks.h"

#include "invoices/einvoicework.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"

namespace invoices {

using platform::MessageIcon;
using platform::data::Status;

bool addAdvanceInvoiceKind(platform::data::FileAccess& kinds, const QString& salesType, std::uint16_t kind,
                           QWidget* parent)
{
    auto& record = kinds.record();
    // Clears what an earlier read left in the buffer; otherwise fields not set below would be
    // stored with the new kind.
    record.clear();
    record.setText(u"VRSTAPRODAJE", salesType);
    record.setText(u"OZNAKADOKUMENTA", shell::marks::kProforma);
    record.setInteger(u"VRSTAPROMETA", kind);
    record.setText(u"OPISPROMETA", QStringLiteral("AVANSNI RAČUN"));
    record.setText(u"NAZIVDOKUMENTA", QStringLiteral("Avansni račun"));
    record.setText(u"PROMETNAZALOGO", QStringLiteral("0"));
    // The kind number is stored as given and no other is tried, so a refused add ends here with
    // the file's own error shown and false returned.
    if (kinds.add() != Status::Ok) {
        const platform::data::FileError error = kinds.lastError();
        platform::showMessage(QStringLiteral("OPOZORILO"),
                              QStringLiteral(" Napaka pri dodajanju zapisa za Avansni račun !|| Oznaka: ") +
                                  QString::number(error.code) + QStringLiteral(" - ") + error.text,
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, parent);
        return false;
    }
    platform::showMessage(QStringLiteral(" Obvestilo"),
                          QStringLiteral(" Vrsta prometa ") + QString::number(kind) +
                              QStringLiteral(" za avansni račun uspešno dodana v šifrant."),
                          MessageIcon::None, {QStringLiteral("Zapri")}, 1, parent);
    return true;
}

shell::InvoiceHooks frameHooks(QString ownEInvoiceRegister)
{
    // The register name is captured by value, because the hooks are called long after this
    // function's parameter is gone.
    return {
        .removeOwnEInvoiceWork =
            [ownEInvoiceRegister](platform::data::DataEnvironment& data, QWidget* parent) {
                // In a context of its own, so that only the working files' database is locked.
                platform::data::DataContext work(data);
                // The default register is named once the application is (at the press).
                OwnEInvoiceWork(ownEInvoiceRegister.isEmpty() ? OwnEInvoiceWork::defaultRegisterFile()
                                                              : ownEInvoiceRegister)
                    .removeOwn(work, parent);
            },
        .addAdvanceInvoiceKind = &addAdvanceInvoiceKind,
    };
}

}  // namespace invoices
