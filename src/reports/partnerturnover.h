#pragma once
// Turnover of one partner, and of one partner's cost centre:
//
// OknoPrometIzbraniPartner " PREGLEDI IN IZPISI PROMETA - PARTNER" and
// OknoPrometIzbraniSTRM " PREGLED IN IZPIS IZDAJE - STRM": the warehouse (the main one at
// each opening), the partner by name, the product codes, the period; the partner window's
// "  Samo sumarno STRM" while cost centres are in use, the cost-centre window's cost
// centre. The partner, the codes and the cost centre are those chosen last in any report
// window of the program (shell/optionglobals.h). Each press prepares the window's own work
// rows (ProcesPartnerPriprava) with that press's choices and shows them in
// BrowseTMPBLAGPartner; the window stays open.
//
// The preparation reads the partner's headers of the wholesale sales type (by
// DOK:PARTNERKLJUC), each with its lines, of the warehouse and period; with a cost centre
// chosen only the headers of that cost centre; the lines in the code range. Rows follow
// the plain row rule with the header's cost centre in STROSKOVNOMESTOSIFRA and the header's
// DOK:PREVZEL in KATALOG. The rows go into the window's work scope in one transaction: a
// cancel or a failed add leaves no row of that pass and opens no list.
//
// The list and its reports take the options of the press (PartnerTurnoverOptions, by
// value): the title, "Izpis prometa  [F5]" and the report of "Izpis izdaje  [F7]" follow
// the list's own cost centre and summary choice, never a later choice of another window.
// When IzpisSTRMPrometIzdaja has closed, the program's chosen cost centre is none again.
//
// Reports: IzpisPartnerPromet (every row, its receipt and its issue) and four issue
// reports (every row but mark N): IzpisPartnerPrometIzdaja (cost centres not in use),
// IzpisPartnerSTRMPrometIzdaja (rows by cost centre, a footer per cost centre),
// IzpisPartnerSTRMsumarnoPrometIzdaja (the footers and the grand total only) and
// IzpisSTRMPrometIzdaja (the chosen cost centre). The issue reports by cost centre order
// the rows by cost centre within the partner, then warehouse, mark, kind, number and code,
// so each cost centre gets one footer. Values are exact (the amount routine's net, VAT and
// gross, the price after discount to 4 places) and summed exactly, rounded only to print.

#include <cstdint>

#include <QString>
#include <QVariantMap>

#include "platform/core/decimal.h"
#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/report/reportrun.h"
#include "platform/ui/list.h"
#include "reports/turnover.h"
#include "shell/handover.h"

namespace reports {

namespace partnerkey {
inline const QString& Partner = shell::handover::OdSifreStranke;
inline const QString& CostCentre = shell::handover::IzbranoSTRM;
inline const QString Summary = QStringLiteral("GLO:SAMOSUMARNO");
}  // namespace partnerkey

// The choices of one press of a partner window.
struct PartnerTurnoverOptions {
    TurnoverOptions range;      // warehouse, product codes, period
    std::uint32_t partner = 0;  // 0: the documents without a partner
    QString salesType = QStringLiteral("V");
    std::int16_t costCentre = 0;    // the cost-centre window's choice; 0: every cost centre
    bool costCentresInUse = false;  // the setting, as the window started
    bool summary = false;           // "  Samo sumarno STRM"
};

// The options of a window's values: `costCentreWindow` takes the cost centre (the partner
// window has none); the summary only counts while cost centres are in use.
PartnerTurnoverOptions partnerOptionsOf(const QVariantMap& values, bool costCentreWindow, bool costCentresInUse,
                                        const QString& salesType);

// The issue reports of "Izpis izdaje  [F7]".
enum class PartnerIssuePrint : std::uint8_t {
    Partner,              // IzpisPartnerPrometIzdaja
    ByCostCentre,         // IzpisPartnerSTRMPrometIzdaja
    ByCostCentreSummary,  // IzpisPartnerSTRMsumarnoPrometIzdaja
    CostCentre,           // IzpisSTRMPrometIzdaja
};

PartnerIssuePrint partnerIssuePrintFor(const PartnerTurnoverOptions& options);
QString partnerIssueProcedure(PartnerIssuePrint which);
// The list's title, and whether it shows "Izpis prometa  [F5]".
QString partnerListTitle(const PartnerTurnoverOptions& options);
bool partnerListShowsTurnoverPrint(const PartnerTurnoverOptions& options);

// Fills `row` (a TEMPBLAG record) from a partner's document line.
void fillPartnerTurnoverRow(platform::data::Record& row, const platform::data::Record& header,
                            const platform::data::Record& line, const platform::data::Record* product);

// Empties the pass's TEMPBLAG and fills it in one transaction; `rows` gets the number
// written.
inline const QString kProcesPartnerPriprava = QStringLiteral("ProcesPartnerPriprava");
platform::report::PassOutcome preparePartnerTurnover(platform::report::PassControl& control,
                                                     const PartnerTurnoverOptions& options,
                                                     std::int64_t* rows = nullptr);

// What an issue report works out for a row.
struct PartnerIssueValues {
    platform::Decimal salesPrice;      // the sales price after the discount, 4 places
    platform::Decimal discountAmount;  // the issued quantity's discount, 4 places
    platform::Decimal net;             // sales price as kept × issued quantity, 2 places
    platform::Decimal gross;           // net + VAT at the row's rate, 2 places

    static PartnerIssueValues of(const platform::data::Record& row);
};

platform::report::ReportProcedure izpisPartnerPromet(const PartnerTurnoverOptions& options);
platform::report::ReportProcedure partnerIssueReport(PartnerIssuePrint which, const PartnerTurnoverOptions& options);

// BrowseTMPBLAGPartner over the window's rows, with the press's options.
inline const QString kBrowseTMPBLAGPartner = QStringLiteral("BrowseTMPBLAGPartner");
platform::ui::ListDeclaration browseTMPBLAGPartner(const PartnerTurnoverOptions& options);

inline const QString kOknoPrometIzbraniPartner = QStringLiteral("OknoPrometIzbraniPartner");
platform::report::OptionWindowDeclaration oknoPrometIzbraniPartnerOptions();
inline const QString kOknoPrometIzbraniSTRM = QStringLiteral("OknoPrometIzbraniSTRM");
platform::report::OptionWindowDeclaration oknoPrometIzbraniSTRMOptions();

// The preparation with the options of `context`'s values, then its list.
void preparePartnerAndShow(platform::ui::WindowContext& context, const PartnerTurnoverOptions& options);

void installPartnerTurnoverWindows();

}  // namespace reports
