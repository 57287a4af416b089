#pragma once
// The print of a return to a supplier: the option window OknoIzpisVracila " NAČIN
// IZPISA" and the report IzpisVracilaDobaviteljuVele, the delivery note that goes with
// the returned goods.
//
// The return list hands the window the highlighted return by value in its values (the
// document context, "GLO:VrsPromZaPrenos" and "GLO:STDOKUMZAPRENOS"); the window's
// options are that list's own values: the catalogue number, the origin, " Izpis opombe
// dobavitelja" (kept, it prints nothing here) and "Šifra opombe :" as chosen last,
// "Kopije:" 2 at every opening (1 to 99). " Tiskaj [F5]" runs the report with the
// return and the options by value (another list's print meanwhile changes nothing of
// it); it shows its pages in the preview, from which they are printed or written as PDF.
//
// Bands: the page header (firm, warehouse, the kind's document name, the kind's
// description ": " and the number, the document's and the delivery note's dates and
// mark, "Prejemnik (dobavitelj):", the eight column headings), a line band and, with
// the catalogue or origin option, a second line band, the total "Skupaj nabavna
// vrednost z odštetim rabatom:" (a running total of the lines' values, each line's value
// quantity × price × (100 − discount) / 100 to 4 places, kept to 2 places after each
// addition), the
// standard text of the return's kind, the signatures, the document's three remark
// lines, and the page footer "Stran:" "n od m". A return's quantities and amounts are
// negative and print so; a return without lines prints its heading, a total of 0,00 and
// the closing bands.

#include <cstdint>

#include <QString>
#include <QVariantMap>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentprint.h"
#include "stock/stockposting.h"

namespace purchasing {

namespace returnprint {
// The window's values: those it shares with the order, then "Kopije:".
using namespace shell::documentprint::supplieroptions;
inline const QString kCopies = QStringLiteral("GLO:STEVKOPIJ");
inline const QString kTotalText = QStringLiteral("Skupaj nabavna vrednost z odštetim rabatom:");
}  // namespace returnprint

struct ReturnPrintOptions : shell::documentprint::SupplierLineOptions {
    stock::DocumentId document;
    int copies = 2;

    // The return handed by the list and the options in `values`.
    static ReturnPrintOptions from(const QVariantMap& values);
};

platform::report::OptionWindowDeclaration oknoIzpisVracilaOptions();

// The report of one return with its options.
platform::report::ReportProcedure izpisVracilaDobaviteljuVele(const ReturnPrintOptions& options);

// OknoIzpisVracila by its name.
void installReturnPrint();

}  // namespace purchasing
