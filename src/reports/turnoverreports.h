#pragma once
// The prints of the turnover lists, over the rows of the list's window (TEMPBLAG), with
// the options its preparation was made with:
//
// IzpisVsiKomercPromet "Promet za vse komercialiste" and IzpisVsiPartnerjiPromet "Promet
// za vse partnerje": every row, its receipt (quantity, purchase price after the
// discount, purchase value) and its issue (quantity, sales price after the discount,
// discount, sales value); a footer per representative or partner with the sums of both
// values; the grand totals; the criteria ("Od izdelka: …", "Do izdelka: …") and the
// note that the figures are without VAT.
// IzpisVsiKomercPrometIzdaja "… - samo prodaja" and IzpisVsiPartnerjiPrometIzdaja: the
// rows of every mark but N, with the price before and after the discount, the discount
// in percent and in euros, and the value; sums of the discounts and the values.
//
// The values are worked out per row from its prices, discount and quantities
// (TurnoverPrintValues); the sums add them as printed. Representatives group by their text as written (letter case kept), by code when
// the turnover is attributed to the document's maker; partners by code in numeric order.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <QMetaType>
#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/fileaccess.h"
#include "platform/report/layout.h"
#include "platform/report/reportrun.h"
#include "platform/ui/list.h"
#include "reports/turnover.h"
#include "shell/firmheader.h"

namespace platform::data {
class Record;
}

namespace reports {

enum class TurnoverPrint : std::uint8_t {
    RepresentativesReceiptsAndIssues,  // IzpisVsiKomercPromet
    RepresentativesIssues,             // IzpisVsiKomercPrometIzdaja
    PartnersReceiptsAndIssues,         // IzpisVsiPartnerjiPromet
    PartnersIssues,                    // IzpisVsiPartnerjiPrometIzdaja
};

// What a report line shows of a turnover row besides its own fields, worked out from
// the row's prices, discount and quantities (not from the row's values), each kept to
// its places before the next is worked out from it.
struct TurnoverPrintValues {
    platform::Decimal purchasePrice;   // the purchase price after the line discount
    platform::Decimal salesPrice;      // the sales price after the line discount
    platform::Decimal purchaseValue;   // purchase price as kept × received quantity, 2 places
    platform::Decimal salesValue;      // sales price as kept × issued quantity, 2 places
    platform::Decimal discountAmount;  // issued quantity × sales price × discount / 100

    // The prices and the discount amount kept to `pricePlaces`: 4 in the reports by
    // representative and of one partner, 2 in those of all partners.
    static TurnoverPrintValues of(const platform::data::Record& row, int pricePlaces);
};

platform::report::ReportProcedure turnoverReport(TurnoverPrint which, const TurnoverOptions& options);

// The work rows a turnover print reads (TEMPBLAG), open while it lives and closed at
// its end (only read): once in the order of a key (readAll), then again to print; the
// progress counts every row twice, once for each reading (counted).
class TurnoverPrintRows {
public:
    explicit TurnoverPrintRows(platform::report::ReportControl& control);
    ~TurnoverPrintRows();
    TurnoverPrintRows(const TurnoverPrintRows&) = delete;
    TurnoverPrintRows& operator=(const TurnoverPrintRows&) = delete;

    platform::data::FileAccess& file() { return work_; }
    // Each row in the order of `key` handed to `take`; Completed, Cancelled or Failed
    // (also when the file could not be opened).
    platform::report::PassOutcome readAll(QStringView key,
                                          const std::function<void(const platform::data::Record&)>& take);
    // One more row read.
    void counted();

private:
    platform::report::ReportControl& control_;
    platform::data::FileAccess& work_;
    bool opened_ = false;
    qint64 count_ = 0;
    qint64 done_ = 0;
};

// The parts the turnover prints share (A4 across, 277 mm between the margins):
// the page's top (the firm, the title, "Izbrano obdobje:" from and to);
std::vector<platform::report::ReportItem> turnoverPageTop(const shell::FirmHeader& firm, const QString& title,
                                                          platform::DayNumber from, platform::DayNumber to);
// bold column headings 4 mm high, as a table: the place, the text and how it aligns
// ('<' left, '>' right, '|' centred);
struct TurnoverHeading {
    double x, y, width;
    const char* text;
    char align = '<';
};
std::vector<platform::report::ReportItem> turnoverHeadings(std::initializer_list<TurnoverHeading> headings);
// the headings and the line of a receipts-and-issues print, its prices in their pictures;
std::vector<platform::report::ReportItem> receiptsAndIssuesHeadings();
std::vector<platform::report::ReportItem> receiptsAndIssuesLine(const platform::data::Record& row,
                                                                const TurnoverPrintValues& values,
                                                                const QString& purchasePrice,
                                                                const QString& salesPrice);
// its grand totals of the values (and of the quantities);
std::vector<platform::report::ReportItem> receiptsAndIssuesTotals(const platform::data::Record& row,
                                                                  const TurnoverPrintValues& values, bool quantities);
// the criteria, three lines read when the band prints, and the note under them (none
// when empty).
platform::report::Band turnoverCriteriaBand(const QString& first, const QString& second, const QString& third,
                                            const QString& note);

// The options of a list's preparation, kept in its window's values when the list opens.
void keepTurnoverOptions(QVariantMap& values, const TurnoverOptions& options);
TurnoverOptions keptTurnoverOptions(const QVariantMap& values);

// The list's buttons "Nabava/izdaja  [F5]", "Izdaja  [F7]" and "Lestvica  [F8]" (their keys
// too): the two reports and the ranking of the list's rows, with its kept options.
std::vector<platform::ui::ListExtraButton> turnoverListButtons(TurnoverSource source);

// A list button's action that runs `start` in the list's context; the list's table has
// the focus back when it has ended.
std::function<void(platform::ui::ListController&)> turnoverListAction(
    std::function<void(platform::ui::WindowContext&, platform::ui::Continuation)> start);

}  // namespace reports

Q_DECLARE_METATYPE(reports::TurnoverOptions)
