#pragma once
// Turnover by product: the choices of its option window, the preparation of the
// window's own turnover work rows (TEMPBLAG) from the wholesale document lines, the
// values its reports work out per row, and the two reports.
//
// The preparation reads DOKPROME by product code (DOKPROME:ARTIKELKLJUC), each line
// with its header and product, and takes a line when
//   - it is wholesale ("V") and, with a kind chosen, of that kind's mark and code;
//   - its code lies in the code range (whole numbers, Reports 2's rule), unless the
//     group range applies instead (a first group named): then its product's group lies
//     in the group range and the codes do not limit;
//   - its header's date lies in the period (a missing header has no date and fails a
//     period).
// One end given limits its side (codes, groups and dates alike). Rows follow the plain
// row rule (the line's stock sign), with the product's short name and the header's
// partner code as digits. The rows go into the window's work scope in one transaction:
// a cancel or a failed add leaves no row of that pass, and opens no list.
//
// The rows carry no values. Report values of a row: the prices after discount
// (NABAVNACENA, PRODAJNACENABREZDDV × (1 − discount / 100), kept to 2 places), the
// purchase value of the received quantity and the sales value of the issued quantity
// (each price as kept × its quantity, 2 places); the totals sum these.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/pass.h"
#include "platform/report/reportrun.h"

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data

namespace reports {

inline const QString kOknoPrometArtikli = QStringLiteral("OknoPrometArtikli");
inline const QString kProcesArtikliPriprava = QStringLiteral("ProcesArtikliPriprava");
inline const QString kIzpisArtikliPromet = QStringLiteral("IzpisArtikliPromet");
inline const QString kIzpisArtikliPrometSumarno = QStringLiteral("IzpisArtikliPrometSumarno");

struct ProductTurnoverOptions {
    std::uint16_t kind = 0;  // 0: every kind
    QString mark;            // the chosen kind's document mark
    // A first group named: the group range applies and the codes do not; else the
    // codes apply and the groups do not. A group end of 0 is open.
    bool byGroups = false;
    std::uint16_t firstGroup = 0;
    std::uint16_t lastGroup = 0;
    QString firstCode;  // empty: open
    QString lastCode;
    platform::DayNumber from = platform::kNoDate;  // no date: open
    platform::DayNumber to = platform::kNoDate;

    bool takesDate(platform::DayNumber date) const;
    bool takesGroup(std::uint16_t group) const;
};

struct ProductTurnoverResult {
    std::int64_t rows = 0;
};

// Empties the pass's TEMPBLAG and fills it in one transaction.
platform::report::PassOutcome prepareProductTurnover(platform::report::PassControl& control,
                                                     const ProductTurnoverOptions& options,
                                                     ProductTurnoverResult* result = nullptr);

// The values the reports work out for a row of TEMPBLAG.
struct ProductRowValues {
    platform::Decimal purchasePrice;  // LOC:NABAVNACENA
    platform::Decimal salesPrice;     // LOC:PRODAJNACENA
    platform::Decimal purchaseValue;  // LOC:NABAVNAVREDNOST
    platform::Decimal salesValue;     // LOC:PRODAJNAVREDNOST

    static ProductRowValues of(const platform::data::Record& row);
};

// The criteria lines of both reports: the kind ("Vrsta prometa: 31 DOBAVNICA" or "Vse
// vrste prometa") and the code range ("Od izdelka: 123 Vijak M8", "Do izdelka: ").
struct ProductCriteria {
    QString kind;
    QString first;
    QString last;

    static ProductCriteria of(platform::data::DataContext& data, const ProductTurnoverOptions& options);
};

// The description of a wholesale kind of that mark; empty when there is none.
QString wholesaleKindDescription(platform::data::DataContext& data, const QString& mark, std::uint16_t kind);

// IzpisArtikliPromet (every row) and IzpisArtikliPrometSumarno (one line per product),
// over the work rows of the window that runs them, with the options they were
// prepared with. An empty work file prints one page with headings, empty totals and
// the criteria.
platform::report::ReportProcedure izpisArtikliPromet(const ProductTurnoverOptions& options);
platform::report::ReportProcedure izpisArtikliPrometSumarno(const ProductTurnoverOptions& options);

}  // namespace reports
