#pragma once
// The paid and unpaid invoice reports and their option window.
//
// OknoIzpisPlacilRacunov " IZPIS PODATKOV O  PLAČANIH-NEPLAČANIH RAČUNOV " is started
// by the payments list's "    IZPIS  [F5]" as a window of its own. When it opens it
// copies the customer: the payments list's filter customer, else the partner chosen
// last in a partner list (GLO:SifraIzbranegaPartnerja); " NAČIN IZPISA " proposes 3
// (for that customer) when there is one, else 2. "   IZPIS   [F5]" runs the chosen
// report and the window closes once the report has ended; "Prekliči - izhod" closes it.
//
// Each report covers every invoice of the invoice file (every sales type, mark, kind
// and warehouse; the one-customer report that customer's):
// - IzpisPlacilRacunovPoDatumu: by RACUNI:DATUMKLJUC, a warehouse footer at every
//   change of warehouse with the running totals so far;
// - IzpisPlacilRacunovPoKupcu: by RACUNI:PARTNERKLJUC (each customer's invoices newest
//   first within sales type, mark, kind and warehouse), a customer header and footer
//   (its totals start again for each customer), warehouse footers as above;
// - IzpisPlacilRacunovZaKupca: the copied customer's invoices in that order.
// A preparation on a worker ("Napredovanje ...", with "Prekliči") reads each invoice
// with its customer and its figures (payments.h, by the invoice's whole identity) and
// writes one row per invoice into the run's private work table (TmpPrint) in the
// report's order; the report reads that table and ends in the preview, from which the
// pages are printed or written to PDF. An empty selection gives the engine's empty
// notice; a cancel shows no preview.
//
// After the one-customer report the shared partner code is cleared, but only while it
// still holds the customer the report printed: a partner picked meanwhile stays.

#include <cstdint>

#include <QString>
#include <QWidget>

#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace invoices {

enum class PaidUnpaidReport : std::uint8_t { ByDate = 1, ByCustomer = 2, ForCustomer = 3 };

namespace paidunpaid {
inline const QString kOptionProcedure = QStringLiteral("OknoIzpisPlacilRacunov");
inline const QString kTitle = QStringLiteral(" IZPIS PODATKOV O  PLAČANIH-NEPLAČANIH RAČUNOV ");
// The option window's choice and the copied customer, in its context's values.
inline const QString kIzbor = QStringLiteral("LOC:IZBOR");
inline const QString kCustomer = QStringLiteral("LOC:SifraKupca");
}  // namespace paidunpaid

// The procedure name of a report.
QString paidUnpaidProcedure(PaidUnpaidReport report);

// The preparation and the report of one choice, for `customer` (ForCustomer; 0 gives an
// empty report).
platform::report::ProcessProcedure paidUnpaidPreparation(PaidUnpaidReport report, std::uint32_t customer);
platform::report::ReportProcedure paidUnpaidReport(PaidUnpaidReport report, std::uint32_t customer);

// Runs a report for the context's window; `done` gets the run's response. The
// one-customer report clears GLO:SifraIzbranegaPartnerja when it ends, while that
// still holds `customer`.
void runPaidUnpaidReport(platform::ui::WindowContext& context, PaidUnpaidReport report, std::uint32_t customer,
                         platform::ui::Continuation done = {});

// The option window over a window of its own (its MDI child's content); it asks the
// values for the list's filter customer (paymentlist::kFilterCustomer) and the
// shared partner code once, when it opens.
class OknoIzpisPlacilRacunovHost : public QWidget {
public:
    explicit OknoIzpisPlacilRacunovHost(platform::ui::WindowContext& context, QWidget* parent = nullptr);

    std::uint32_t customer() const { return customer_; }
    platform::report::OptionWindow* optionWindow() const { return options_; }

private:
    void ended();

    platform::ui::WindowContext& context_;
    std::uint32_t customer_ = 0;
    platform::report::OptionWindow* options_ = nullptr;
};

QWidget* startOknoIzpisPlacilRacunov(platform::ui::WindowContext& context);

// Installs the option window by name for the payments list.
void installPaidUnpaidReports();

}  // namespace invoices
