#pragma once
// The purchase reports of the receipt lists: the menu OknoMenuIzpNabava " IZPISI
// DOKUMENTOV NABAVE", which both receipt lists open with "  &OSTALI  IZPISI" (F7) in
// their context with their document context (sales type, mark, kind, warehouse) in
// the values. The menu keeps that context as it opened and hands it with every report;
// it stays open after each one until "Prekliči".
//
// "Nabava in DDV v obdobju": OknoNabavaObdobje " Izpis nabave za obdobje" (period
// proposed as last used, the title "Nabava za obdobje" at each opening, calendar
// buttons); "  IZPIS" runs ProcesNabavaObdobje on a worker ("Prekliči" stops it): the
// receipts of the context dated in the period with their lines, read in one pass of
// the store with the values bound, one row per receipt and VAT rate in the run's own
// work table (net to 2 places, gross to 6, the VAT, and the VAT again under the rate
// of "NoviDDVvisji" or "NoviDDVnizji"); then IzpisNabavaObdobje prints them in receipt
// number order, then date, warehouse, invoice and rate, with the column totals and
// "DDV po stopnjah:", summed exactly and rounded only as printed.
//
// "Pregled po dobavitelju": OknoPregledPoDobavitelju " Priprava pregleda po
// dobavitelju" (the supplier by name, Up/Down stepping and Alt+Down or "..." picking
// it in BrowseSFPARTN, its code shown read-only; the period; the title "Pregled
// dokumentov za dobavitelja"); "Pregled" runs ProcesPripravaPregledPoDobavitelju (one
// row per receipt of the supplier, newest first) and opens BrowsePregledPoDobavitelju
// " Pregled dokumentov za dobavitelja" over those rows in the order prepared
// ("Dokument" sorts by number), with "Skupaj:" of net, VAT and value summed again at
// each load; "  Tiskaj [F5]" prints IzpisNabavaPoDobaviteljuObdobje and closes it.
//
// A preparation writes into a work table of its own that it empties first; a row it
// cannot add ends it with the error shown and nothing printed.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/list.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace purchasing {

namespace purchasekey {
inline const QString& OdDatuma = shell::handover::OdDatuma;
inline const QString& DoDatuma = shell::handover::DoDatuma;
inline const QString& NazivIzpisa = shell::handover::NAZIVIZPISA;
inline const QString& OdSifreStranke = shell::handover::OdSifreStranke;
}  // namespace purchasekey

inline const QString kPurchaseReportsProcedure = QStringLiteral("OknoMenuIzpNabava");

// What a preparation selects: the receipts of a list's context in a period, all or
// one supplier's.
struct PurchaseSelection {
    shell::DocumentContext context;
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
    bool bySupplier = false;
    std::uint32_t supplier = 0;
    // The rates of the settings whose VAT is summed apart (period report).
    platform::Decimal higherRate, lowerRate;

    // From a run's values (the context, the period, the supplier) and the settings.
    static PurchaseSelection of(const QVariantMap& values, bool bySupplier);
};

// A work row as read back.
struct PurchaseRow {
    std::int64_t number = 0;
    platform::DayNumber date = platform::kNoDate;
    std::uint16_t unit = 0;
    QString invoice;
    std::int64_t partner = 0;
    platform::Decimal rate;
    platform::Decimal net, gross, vat, vatHigher, vatLower;  // as kept: 2, 6, 6, 6, 6 places

    static PurchaseRow of(const platform::data::Record& work);
};

struct PurchaseTotals {
    platform::Decimal net, gross, vat, vatHigher, vatLower;
    void add(const PurchaseRow& r);
};

// Empties the pass's TmpPrint and fills it with the selected receipts' rows. A failed
// read or add ends the pass as failed (the file layer has shown its message); what was
// written is rolled back. `totals`, when given, gets the sums of the rows written.
platform::report::PassOutcome preparePurchaseRows(platform::report::PassControl& control,
                                                  const PurchaseSelection& selection, PurchaseTotals* totals = nullptr);

platform::report::ProcessProcedure procesNabavaObdobje();
platform::report::ReportProcedure izpisNabavaObdobje();
platform::report::OptionWindowDeclaration oknoNabavaObdobjeOptions();

platform::report::ProcessProcedure procesPripravaPregledPoDobavitelju();
// Of the run's own rows (after its own preparation); the list prints it over the rows of
// the window's work files (platform::report::ofWindowRows).
platform::report::ReportProcedure izpisNabavaPoDobaviteljuObdobje();
platform::report::OptionWindowDeclaration oknoPregledPoDobaviteljuOptions();
// The list over the window's work rows.
const platform::ui::ListDeclaration& browsePregledPoDobaviteljuList();
// The totals the list shows: its rows summed again (2 places each).
PurchaseTotals supplierListTotals(platform::ui::WindowContext& context);
// "Pregled": the preparation into the context's work rows with its progress window,
// then the list when it completed.
void pregledPoDobavitelju(platform::ui::WindowContext& context);

// The menu, modal on the caller's window, with the caller's document context.
void OknoMenuIzpNabava(platform::ui::WindowContext& context, platform::ui::Request request,
                       platform::ui::Continuation done);

// Registers OknoMenuIzpNabava with the shell, so that the receipt lists' F7 calls it.
void installPurchaseReports();

}  // namespace purchasing
