#pragma once
// The buy-back reports over ARTBB, started from the buy-back register: the sales of
// buy-back goods in a period (IzpisBBProdaje, "IZPIS prodaj  ...    [F7]") and the
// buy-back purchases of a period with their planned return dates, grouped by supplier
// (IzpisBBNabave, "IZPIS nabav  ...    [F5]"). Each asks for the period first
// (IzborDatuma; not confirmed: nothing runs) and takes its dates by value.
//
// The sales are the records without a delivery-note mark sold within the period, the
// customer named (0: "PRODAJA NA DROBNO"); the purchases are the records with a
// supplier bought within the period. Both ends of the period count. Product codes
// print as stored (text), a supplier that is not among the partners as the record's
// code.

#include "platform/core/dates.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace products {

struct BuyBackPeriod {
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
};

platform::report::ReportProcedure izpisBBProdaje(BuyBackPeriod period);
platform::report::ReportProcedure izpisBBNabave(BuyBackPeriod period);

// The period dialog, then the report for the context's window.
void IzpisBBProdaje(platform::ui::WindowContext& context);
void IzpisBBNabave(platform::ui::WindowContext& context);

}  // namespace products
