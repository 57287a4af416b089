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
// call), in number order, with the invoice's own figures, into the window's work
// rows; then the list BrowsePregledPoKupcu " Pregled dokumentov za partnerja" shows
// them (eight columns, "Št. dok." sorted by number, the query line, "Partner:" the
// chosen customer, "Skupaj:" the exact sum of the values, taken once after the
// preparation). Its "Tiskaj [F5]" starts IzpisPregledPoPartnerju on the list's rows
// while the list stays: the partner block (the chosen customer), the eight columns
// and "Skupaj:" of net, VAT, quantity and value, summed exactly. A code with no
// partner still runs, its name blank. A cancelled or failed preparation opens no list
// and leaves the option window open.

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/list.h"

namespace reports {

platform::report::ProcessProcedure procesPripravaPregledPoKupcu();
// Of the run's own rows (after its own preparation); the list prints it over the rows of
// the window's work files (platform::report::ofWindowRows).
platform::report::ReportProcedure izpisPregledPoPartnerju();

// The list over the window's work rows; the partner and the total it shows are the
// context's values kPartnerName and kTotal.
const platform::ui::ListDeclaration& browsePregledPoKupcuList();
inline const QString kPartnerName = QStringLiteral("LOC:NAZIVPARTNER");
inline const QString kTotal = QStringLiteral("LOC:ZNESEKSKUPAJ");

// "Pregled": the preparation into the context's work rows with its progress window,
// then the list when it completed; `ended` learns whether the list is shown (the option
// window closes) or not (cancelled or failed: it stays open).
void pregledPoKupcu(platform::ui::WindowContext& context, std::function<void(bool shown)> ended = {});

platform::report::OptionWindowDeclaration oknoPregledPoKupcuOptions();

}  // namespace reports
