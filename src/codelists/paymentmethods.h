#pragma once
// Payment methods (SFNACPL): the list BrowseSFNACPL " EVIDENCA NAČINOV PLAČILA" and
// the form UpdateSFNACPL. Each method says whether invoices paid that way are sent for
// fiscal confirmation (SFNACPL:FURS, shown as "DA" in the list's column "FURS").
//
// The list is the picker of the payment-method field of the fiscal confirmation
// window; methods are added, changed and deleted from it too. A caller picks in its
// own context:
//     pickPaymentMethod(context, [&](std::optional<PaymentMethod> m) { ... });
// or takes the list as the lookup of its own field (paymentMethodLookup). The list is
// also installed by its name (shell::windowProcedure(u"BrowseSFNACPL")).

#include <functional>
#include <optional>

#include <QString>

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

namespace codelists {

inline const QString kBrowseSFNACPL = QStringLiteral("BrowseSFNACPL");
inline const QString kUpdateSFNACPL = QStringLiteral("UpdateSFNACPL");

const platform::ui::ListDeclaration& browseSFNACPLList();
const platform::ui::FormDeclaration& updateSFNACPLForm();

// Window procedures: the list and the form called in the caller's context.
void BrowseSFNACPL(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateSFNACPL(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

// A method as the fiscal window takes it: the code, the description cut to the
// window's 20 characters, and whether invoices paid this way are sent.
struct PaymentMethod {
    static constexpr int kShownDescription = 20;
    QString code;
    QString description;
    bool furs = false;
    friend bool operator==(const PaymentMethod&, const PaymentMethod&) = default;
};

// The picker: the list with the select request in `context`; `done` gets the chosen
// method, or nothing when the list was closed without a choice. The context's SFNACPL
// buffer holds the chosen record afterwards (the caller's record after a cancel).
void pickPaymentMethod(platform::ui::WindowContext& context, std::function<void(std::optional<PaymentMethod>)> done);

// The stored method of a code (SFNACPL:SIFRAKLJUC); nothing when there is none (or the
// code is blank). The SFNACPL buffer is left as it was.
std::optional<PaymentMethod> paymentMethod(platform::data::DataContext& data, const QString& code);

// The list as the lookup of a window's code field `target`: a typed description is
// looked up by SFNACPL:OPISKLJUC, Alt+Down and the button open the picker.
platform::ui::LookupDeclaration paymentMethodLookup(QString target);

// Installs the list and the form by their names (shell::installWindowProcedure).
void installPaymentMethodWindows();

}  // namespace codelists
