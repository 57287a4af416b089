/*
 * Opens the serial number window for a document line and removes the serial numbers of a new line
 * that is cancelled. The line travels to the window as a SerialNumberLine built from the form's
 * record. On a cancel, writeWithLineSerials() wraps the form's own write and the removal in one
 * transaction.
 */
#include "stock/lineserials.h"

#include "platform/data/fileaccess.h"
#include "platform/ui/formcalls.h"
#include "stock/serialhandover.h"
#include "stock/stockposting.h"

namespace stock {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

void openLineSerials(platform::ui::FormController& form, platform::DayNumber date, SerialAmounts amounts)
{
    const QString& window = serialprocedure::BrowseSNSTEVenArtikel;
    if (!shell::windowProcedure(window))
        return;
    SerialNumberLine handed = SerialNumberLine::ofLine(form.file().record(), date);
    handed.novaPostavka = form.request() == platform::ui::Request::Insert;
    if (amounts == SerialAmounts::Returned) {
        // A return stored as -2 is handed over as 2, with vracilo set to tell it from an ordinary
        // line.
        handed.kolicina = -handed.kolicina;
        handed.vracilo = true;
    }
    callSerialNumbers(form.context(), window, handed,
                      platform::ui::toOpenForm(form, [](platform::ui::FormController& f, platform::ui::Response) {
                          // Clears the response the serial window left in the shared context
                          // before the form carries on.
                          f.context().odzivOkna = platform::ui::Response::None;
                          f.focusOk();
                      }));
}

bool removeCancelledLineSerials(DataContext& data, const Record& cancelled)
{
    const QString ean = cancelled.text(u"EAN");
    if (ean.trimmed().isEmpty())
        return true;
    const DocumentId document = DocumentId::of(cancelled);
    FileAccess& lines = *data.file(u"ADOKPROME");
    FileAccess& serials = *data.file(u"SNSTEV");
    lines.record().clear();
    document.setInto(lines.record());
    lines.record().setText(u"EAN", ean);
    // Six key parts are fixed: the document's identity and the product.
    if (lines.setRange(u"ADOKPROME:ARTIKELKLJUC", 6) != Status::Ok)
        return false;
    const Status held = lines.next(Report::Quiet);
    // One remaining line with the product is enough to keep all its serial numbers.
    if (held == Status::Ok)
        return true;
    if (held != Status::NotFound)
        return false;
    serials.record().clear();
    document.setInto(serials.record());
    serials.record().setText(u"EAN", ean);
    if (serials.setRange(u"SNSTEV:DOKUMENTKLJUC", 6) != Status::Ok)
        return false;
    Status s;
    while ((s = serials.next(Report::Quiet)) == Status::Ok)
        if (serials.erase() != Status::Ok)
            return false;
    return s == Status::NotFound;
}

bool writeWithLineSerials(platform::ui::FormController& form, platform::ui::FormWrite what,
                          const std::function<bool()>& write)
{
    if (what != platform::ui::FormWrite::CancelInsert)
        return write();
    // Copied first, because the write may change the form's buffer and the removal needs the
    // document and product.
    const Record cancelled = form.file().record();
    DataContext::Transaction tx(form.context().data());
    if (!tx.ok())
        return write();  // the layer's own removal reports why it cannot begin either
    // The write must come first: while the cancelled line is still stored, the search for other
    // lines would find it and keep the serial numbers.
    if (!write() || !removeCancelledLineSerials(form.context().data(), cancelled)) {
        tx.rollback();
        return false;
    }
    return tx.commit();
}

}  // namespace stock
