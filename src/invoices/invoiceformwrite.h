#pragma once
// What the invoice forms (the invoice header form, the service-invoice header and line
// forms) share around their writes: the header read as stored, the closed-to date of an
// invoice's own warehouse, the refusals of a closed or fiscally confirmed invoice, and
// the checked write.
//
// A form's writing hook hands its write to checkedWrite with the checks that must see
// the invoice as stored inside the write's transaction:
//
//     return checkedWrite(form, write, [&]() -> WriteRefusal {
//         if (const Protection p = storedProtection(data, id, Request::Change, 1); !p.allows())
//             return refusalShowing(p, form.context().window);
//         return {};
//     });
//
// The check runs first in the transaction (it reads through the form's data context);
// when it refuses nothing the form's write follows (the layer notices a record changed
// by another station there) and the transaction is committed. A refusal rolls
// everything back and is told once the transaction has ended; so is a failed commit
// (the layer's update error for the form's file). A transaction that cannot begin
// leaves the form's own write to say why.

#include <functional>

#include <QString>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/ui/form.h"

class QWidget;

namespace invoices {

// Why a checked write does not go on, told once its transaction is rolled back; empty
// when nothing stands in the way.
using WriteRefusal = std::function<void()>;

// The refusal that shows `protection` (empty when it allows; one with nothing to show
// still refuses).
WriteRefusal refusalShowing(const Protection& protection, QWidget* parent);

// The refusal that warns with `text` as the invoice forms warn (showWarning); empty
// when `text` is.
WriteRefusal refusalWarning(const QString& text, QWidget* parent);

// The invoice forms' warning: " OPOZORILO", exclamation, "Zapri".
void showWarning(QWidget* parent, const QString& text);

// `write` in one transaction after `check`, as described above. True when written and
// committed.
bool checkedWrite(platform::ui::FormController& form, const std::function<bool()>& write,
                  const std::function<WriteRefusal()>& check);

// The stored header of `id` read for change into the buffer of `racuni` (open). When
// it is gone the layer's message of a record changed by another station is shown and
// the answer is false.
bool readStoredHeader(platform::data::FileAccess& racuni, const InvoiceId& id);

// The closed-to date of the warehouse of `headerOrLine` (RACUNI or RACPROME:ENOTA),
// read now.
platform::DayNumber closedToOf(platform::data::DataContext& data, const platform::data::Record& headerOrLine);

// The refusal of the header date in `header` when it lies on or before the closed-to
// date of the header's own warehouse, read now (closedDateRefusal); empty when open.
QString headerDateRefusal(platform::data::DataContext& data, const platform::data::Record& header);

// What the service-invoice forms refuse of a change (insert, change or delete of the
// header or a line) to the invoice whose header as stored is `stored`: closed by its
// own warehouse, in the service forms' words ("Dokument je že zaključen, |zato ga ne
// moreš popravljati !", no title, "OK"), or fiscally confirmed, as protectionOf says it.
// A printed invoice is only warned about, by the service list: nothing here. Viewing
// is always allowed.
Protection serviceInvoiceProtection(platform::data::DataContext& data, const platform::data::Record& stored,
                                    platform::ui::Request request);

}  // namespace invoices
