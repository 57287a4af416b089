#pragma once
// What the invoice forms (the invoice header form, the service-invoice header and line
// forms) have in common: one opening of a header form, the header read as stored, the
// closed-to date of an invoice's own warehouse, the refusals of a closed or fiscally
// confirmed invoice, and the checked write.
//
// A header form takes its call into a HeaderFormOpening shared by the steps that follow
// (the password window, the form) and answers its caller through it once:
//
//     const auto opening = HeaderFormOpening::take(context, request, std::move(done));
//     if (!opening->handed)
//         return opening->answer(Response::Cancelled);
//     if (!opening->openStored())
//         return;  // answered
//     ...
//     askCorrectionPassword(opening, [opening] { openWindow(opening); });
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
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/ui/form.h"

class QWidget;

namespace invoices {

// --- one opening of a header form ------------------------------------------------------

// One call of a header form (kHeaderForm, kServiceHeaderForm): the invoice handed, the
// request, and the caller's continuation, answered once. The form keeps RACUNI open
// from the call until it answers.
struct HeaderFormOpening {
    platform::ui::WindowContext& context;
    HeaderFormCall invoice;
    platform::ui::Request request;
    platform::ui::Continuation done;
    // The names the form takes back out of the caller's values when it answers.
    QStringList forget = {};
    bool handed = true;  // the caller handed an invoice (HeaderFormCall)

    // The call taken out of the context's values (it holds for this opening only), the
    // context's ZahtevaOkna set to `request` and its OdzivOkna cleared.
    static std::shared_ptr<const HeaderFormOpening> take(platform::ui::WindowContext& context,
                                                         platform::ui::Request request, platform::ui::Continuation done,
                                                         QStringList forget = {});

    platform::data::FileAccess& racuni() const;
    // RACUNI opened and the invoice handed read as stored (readStoredHeader). False when
    // either fails: the caller has then been answered Cancelled.
    bool openStored() const;
    // OdzivOkna and then the caller's continuation get `r`.
    void answer(platform::ui::Response r) const;
    // RACUNI closed (whatever the form wrote is written), then the answer `r`.
    void closeAndAnswer(platform::ui::Response r) const;
};

// The correction password for the invoice of `opening` (invoicepassword.h), answered to
// its own context only: `open` follows a right one; a wrong one or "Prekliči" closes
// RACUNI and answers Cancelled.
void askCorrectionPassword(const std::shared_ptr<const HeaderFormOpening>& opening, std::function<void()> open);

// The declaration a header form of RACUNI begins with: its procedure, file and title,
// and the buttons "POTRDI" and "PREKLIČI".
platform::ui::FormDeclaration headerFormDeclaration(QString procedure, QString title);

// --- the stored invoice and its refusals -----------------------------------------------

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

// The invoice `id` as stored in `data` now (inside the write's transaction when one is
// open), read aside: the buffer of RACUNI is left as it was. Nothing when it is gone.
std::optional<platform::data::Record> storedHeader(platform::data::DataContext& data, const InvoiceId& id);

// serviceInvoiceProtection of the invoice `id` as stored now (storedHeader); one that is
// gone is refused with nothing to show.
Protection storedServiceProtection(platform::data::DataContext& data, const InvoiceId& id,
                                   platform::ui::Request request);

// The kind of the invoice `header` (SFVRPROM by its sales type, mark and kind) read
// into the form's SFVRPROM buffer for the form to show; cleared when there is none.
void readInvoiceKind(platform::ui::FormController& form, const platform::data::Record& header);

// The invoice forms' warning: " OPOZORILO", exclamation, "Zapri".
void showWarning(QWidget* parent, const QString& text);

// --- the checked write -------------------------------------------------------------------

// Why a checked write does not go on, told once its transaction is rolled back; empty
// when nothing stands in the way.
using WriteRefusal = std::function<void()>;

// The refusal that shows `protection` (empty when it allows; one with nothing to show
// still refuses).
WriteRefusal refusalShowing(const Protection& protection, QWidget* parent);

// The refusal that warns with `text` as the invoice forms warn (showWarning); empty
// when `text` is.
WriteRefusal refusalWarning(const QString& text, QWidget* parent);

// `write` in one transaction after `check`, as described at the top. True when written
// and committed.
bool checkedWrite(platform::ui::FormController& form, const std::function<bool()>& write,
                  const std::function<WriteRefusal()>& check);

}  // namespace invoices
