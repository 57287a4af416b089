#pragma once
// Sales for a period: every wholesale invoice of a period with its customer, due
// date, VAT and value, and the totals of VAT and value.
//
// OknoProdajaObdobje " Izpis prodaje za obdobje" asks for the period ("Od datuma:",
// "Do datuma:", proposed as last used) and the title ("Naziv izpisa:", "Prodaja za
// obdobje" at each opening). "Tiskaj" closes it and runs ProcesPriodajaObdobje
// ("Priprava izpisa prodaje"), which writes one row per wholesale invoice of the
// period (RACUNI:DATUMKLJUC, every kind and warehouse) with the invoice's own figures
// into the run's private work table, then IzpisProdajaObdobje: "Obdobje od: … do: …",
// "Dokument", "Datum", "Valuta", "Kupec", "Znesek DDV", "Vrednost", and "Skupaj:" of
// VAT and value, summed exactly.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace reports {

// The options are read from the values the run starts with (reports::key).
platform::report::ProcessProcedure procesPriodajaObdobje();
platform::report::ReportProcedure izpisProdajaObdobje();

platform::report::OptionWindowDeclaration oknoProdajaObdobjeOptions();

}  // namespace reports
