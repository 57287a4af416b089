#pragma once
// The header forms of pro-forma invoices and offers (UpdateDOKUMENTpredracun, "   AŽURIRANJE
// PREDRAČUNA") and of advance invoices (UpdateDOKavansniRacun, "   AŽURIRANJE  AVANSNEGA
// RAČUNA "): one declaration with the advance form's differences. The lists call them by
// name in their own context:
//
// - the request: Insert, Change, Delete or View;
// - the list's document context in the values (shell::DocumentContext): a new header
//   takes its identity from it;
// - the header of a change, view or delete by value (proforma::handDocument); the form
//   reads it anew.
//
// What it leaves in the values: the saved header's identity (handDocument; the number a
// new header got from the layer) and, from the pro-forma form, the total discount it
// found when it opened (handkey::PopustDokumentaPrej, decimal text), which the list
// compares after the form. No shared global is written.
//
// A new header is numbered and added at once by the data layer; "Prekliči" removes it
// again. A changed date reaches the lines in the transaction that writes the header: a
// line that cannot take it leaves header and lines as they were, names the line and
// keeps the form open. A delete asks, then removes the header with its lines and their
// serial numbers in one transaction (the relations of DOKUMENT).
//
// The prepayment amount and date of a pro-forma go together, and an advance invoice
// needs its prepayment date: "V redu" is refused with the message and the focus on the
// missing one.

#include <QString>

#include "platform/ui/form.h"

namespace proforma {

namespace headerform {
inline const QString kProcedure = QStringLiteral("UpdateDOKUMENTpredracun");
inline const QString kAdvanceProcedure = QStringLiteral("UpdateDOKavansniRacun");
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kFutureDate = QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta !");
inline const QString kClosedDate = QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !");
inline const QString kAdvanceClosedDate = QStringLiteral(" Za ta datum je že napravljen zaključek mesečne obdelave !");
inline const QString kWrongPrepaymentDate = QStringLiteral(" Napačen datum predplačila !");
inline const QString kPossibleErrorTitle = QStringLiteral(" MOREBITNA NAPAKA");
inline const QString kPossibleDateErrorTitle = QStringLiteral(" MOREBITNA NAPAKA V DATUMU");
inline const QString kPrepaymentBeforeDocument =
    QStringLiteral(" Preverite datum predplačila in datum predračuna ... ");
inline const QString kPrepaymentDateMissing = QStringLiteral(" Vnesti je potrebno tudi datum predplačila !");
inline const QString kPrepaymentAmountMissing = QStringLiteral(" Vnesti je potrebno tudi znesek predplačila !");
inline const QString kOrderDateFuture = QStringLiteral(" Preverite datum naročila ... ");
inline const QString kOrderAfterDocument = QStringLiteral(" Preverite datum avansnega računa in datum naročila ... ");
inline const QString kPrepaymentAfterAdvance =
    QStringLiteral(" Preverite datum predplačila in datum avansnega računa ... ");
inline const QString kPrepaymentBeforeOrder = QStringLiteral(" Preverite datum predplačila in datum naročila ... ");
inline const QString kServiceDatePast = QStringLiteral(" Preverite datum predvidenega opravljanja storitve ... ");
}  // namespace headerform

const platform::ui::FormDeclaration& updateDOKUMENTpredracunForm();
const platform::ui::FormDeclaration& updateDOKavansniRacunForm();

void UpdateDOKUMENTpredracun(platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done);
void UpdateDOKavansniRacun(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Installs both forms under their names for the lists.
void installHeaderForms();

}  // namespace proforma
