#pragma once
// The line forms of pro-forma invoices and offers (UpdateDOKPROMEpredracun, " AŽURIRANJE
// POSTAVKE PREDRAČUNA") and of advance invoices (UpdateDOKPROMEavansni, " AŽURIRANJE
// POSTAVKE AVANSNEGA RAČUNA"): one form, two titles. The lists call them by name with:
//
// - the request: Insert, Change, Delete or View; a delete opens the form and OK deletes
//   the line (with its serial numbers) without a further question;
// - the highlighted header by value (proforma::handDocument); a new line is primed and
//   numbered here on it; a change, view or delete takes the line in the DOKPROME buffer,
//   which must belong to that header.
//
// A line already carried into another document is refused in every mode (" Predračun je
// že prenešen na drug dokument.|Spreminjanje ni dovoljeno!"). The form proposes the
// product's price and VAT, the contract's discount and VAT code and the customer's
// product discount (KUPARTPO wins), on a new line the header's total discount on
// entering the discount; it reads the stock record (shown, never changed) into variables
// of its own and proposes the purchase price by the average rule (proforma::proposedCost);
// a discount above 100 % is refused. Prices are the line form's rule (linePrices); the
// margin shows only with "PrikazMarzePriVnosu". "Vnos SN [F7]" (a product with serial
// numbers) hands the line by value to BrowseSNSTEVenArtikel.

#include <QString>

#include "platform/ui/form.h"
#include "shell/lineformrecords.h"

namespace proforma {

namespace lineform {
inline const QString kProcedure = QStringLiteral("UpdateDOKPROMEpredracun");
inline const QString kAdvanceProcedure = QStringLiteral("UpdateDOKPROMEavansni");
inline const QString kTitle = QStringLiteral(" AŽURIRANJE POSTAVKE PREDRAČUNA");
inline const QString kAdvanceTitle = QStringLiteral(" AŽURIRANJE POSTAVKE AVANSNEGA RAČUNA");
inline const QString kSerialButton = QStringLiteral("Vnos SN [F7]");
using namespace shell::lineform;
}  // namespace lineform

const platform::ui::FormDeclaration& updateDOKPROMEpredracunForm();
const platform::ui::FormDeclaration& updateDOKPROMEavansniForm();

void UpdateDOKPROMEpredracun(platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done);
void UpdateDOKPROMEavansni(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

void installLineForms();

}  // namespace proforma
