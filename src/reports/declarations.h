#pragma once
// The two declarations of origin of an invoice, from the sales-report menu.
//
// Both read the invoice's own lines (RACPROME by RACPROME:STEVILKAKLJUC on the whole
// identity handed with the call: sales type, mark, kind and number), so a delivery
// note of the same number is never read. A product, tariff, origin or customer not
// found prints blank.
//
// - OknoIzjava: ProcesIzjava writes one row per distinct tariff number of the lines
//   into the run's private work table; IzpisIzjava prints the titles, "Blago, ki smo
//   ga dobavili podjetju:" with the customer, the tariff numbers in their order with
//   the tariff's name, the place and date of issue and the signatory.
// - OknoKratkoroIzjava: IzpisKratkoroIzjave prints from the lines: the title band
//   (titles and the statement with the invoice number) once above the first line,
//   "Pozicija n:" (the line's number) with the origin and "EU" for an origin in the
//   EU; a line of an origin outside the EU is left out. Its first-line mark belongs
//   to the run. The three fixed closing texts, place and date, signatory.
//
// The options ("Naziv izpisa:", "Naziv izpisa II:") and the invoice come in the
// values the run starts with; the place of issue and the signatory are the settings
// as they are when the report is made.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"

namespace reports {

platform::report::ProcessProcedure procesIzjava();
platform::report::ReportProcedure izpisIzjava();
platform::report::ReportProcedure izpisKratkoroIzjave();

platform::report::OptionWindowDeclaration oknoIzjavaOptions();
platform::report::OptionWindowDeclaration oknoKratkoroIzjavaOptions();

// "Kraj, dd.mm.yyyy" and "Podpisnik, titula" as the closing lines print them.
QString placeAndDateLine(const QString& place, platform::DayNumber invoiceDate);
QString signatoryLine(const QString& signatory, const QString& title);

}  // namespace reports
