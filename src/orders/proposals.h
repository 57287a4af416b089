#pragma once
// The ordering proposals (NAROC, one row per product and warehouse, put into the file
// from outside): the list BrowseNarocanje " PREGLED NAROČANJA" (main menu "Pregled
// naročanja"), the form UpdateNAROC " AŽURIRANJE NAROČANJA" and the print IzpisNarocanje.
//
// The list shows every row of every warehouse in the file's order, a click on "EAN" or
// "Kataloška oznaka" sorts by its key; a quantity to order above 0 is on yellow.
// "Tiskanje    [F5]" prints, "Prenos v dokument   [F7]" starts OknoPrenosNarocil as a
// window of its own (proposaltransfer.h), "&Insert" is refused by the form ("This form
// cannot be used to insert a record"), "&Spremeni" changes a row (a change by another
// station meanwhile is refused by the data layer), "&Briši" deletes one after the
// confirmation.
//
// The print lists the rows whose quantity to order is not 0 by catalogue mark, "n od m"
// on every page, the engine's notice for an empty or cancelled run. Its title and the
// selection its closing "Nastavitev izpisa:" lines name come with the call
// (ProposalPrintCriteria); the list hands none, so the lines print their words with
// nothing after them. The rows are not filtered by that selection.

#include <QString>

#include "platform/core/dates.h"
#include "platform/report/reportrun.h"
#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace orders {

namespace proposals {
inline const QString kListProcedure = QStringLiteral("BrowseNarocanje");
inline const QString kFormProcedure = QStringLiteral("UpdateNAROC");
inline const QString kPrintProcedure = QStringLiteral("IzpisNarocanje");
inline const QString kTransferProcedure = QStringLiteral("OknoPrenosNarocil");
inline const QString kListTitle = QStringLiteral(" PREGLED NAROČANJA");
inline const QString kFormTitle = QStringLiteral(" AŽURIRANJE NAROČANJA");
}  // namespace proposals

const platform::ui::ListDeclaration& browseNarocanjeList();
const platform::ui::FormDeclaration& updateNAROCForm();

void BrowseNarocanje(platform::ui::WindowContext& context, platform::ui::Request request,
                     platform::ui::Continuation done);
// Change and delete; an insert is refused.
void UpdateNAROC(platform::ui::WindowContext& context, platform::ui::Request request, platform::ui::Continuation done);
// The menu's start: the list in its own window.
QWidget* startBrowseNarocanje(platform::ui::WindowContext& context);

// What the caller of the print hands it: the title and the selection printed under
// "Nastavitev izpisa:" ("Od izdelka: ... do izdelka: ..." and "Od datuma : ... do
// datuma: ...", a date of 0 blank).
struct ProposalPrintCriteria {
    QString title;
    QString fromCatalogue;
    QString toCatalogue;
    platform::DayNumber fromDate = 0;
    platform::DayNumber toDate = 0;

    QString line1() const;
    QString line2() const;
};
platform::report::ReportProcedure izpisNarocanje(const ProposalPrintCriteria& criteria = {});
void IzpisNarocanje(platform::ui::WindowContext& context, const ProposalPrintCriteria& criteria = {});

// The menu's "Pregled naročanja".
void installProposals();

}  // namespace orders
