#pragma once
// The overview of one customer's invoices of a period.
//
// OknoPregledPoKupcu " Priprava pregleda po kupcu": the customer ("Kupec:" code, its
// name shown beside it; the button "..." and Alt+Down pick it in BrowseSFPARTN), the
// period ("Od datuma:", "Do datuma:") and the title ("Naziv izpisa:", "Pregled
// dokumentov za poslovnega partnerja" at each opening). The customer is proposed as
// the menu's invoice customer, the period as last used. "Pregled" runs
// ProcesPripravaPregledPoKupcu ("Priprava pregleda za stranko"): one row per invoice
// of the customer in the period and of the invoice list's sales type, mark and kind (handed with the
// call), in number order, with the invoice's own figures; then IzpisPregledPoPartnerju
// prints the partner block (the chosen customer), the eight columns and "Skupaj:" of
// net, VAT, quantity and value, summed exactly. A code with no partner still runs,
// its name blank.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"

namespace reports {

platform::report::ProcessProcedure procesPripravaPregledPoKupcu();
platform::report::ReportProcedure izpisPregledPoPartnerju();

platform::report::OptionWindowDeclaration oknoPregledPoKupcuOptions();

}  // namespace reports
