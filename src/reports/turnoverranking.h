#pragma once
// The ranking of representatives or partners by the sales of the turnover rows they
// made: issued rows only, one line per representative or partner, in ascending order
// of the sales value (the smallest numbered 1; equal sales by name). Each line's sums
// are kept to 2 places at every row added; the totals are the sums of the lines.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "reports/turnover.h"

namespace platform::data {
class Record;
}

namespace reports {

enum class RankingOf : std::uint8_t { Representatives, Partners };

struct RankingLine {
    int place = 0;
    QString name;
    QString name2;            // partners: the second name line
    std::int64_t code = 0;    // the representative's code (attribution 2) or the partner's
    platform::Decimal sales;  // sum of the rows' sales values, kept to 2 places at each row
    platform::Decimal earnings;
    std::optional<platform::Decimal> share;  // earnings / sales × 100 to 2 places; none at sales 0
};

inline const QString kNoRepresentative = QStringLiteral(" NI DOLOČEN ");
inline const QString kEndCustomers = QStringLiteral("KONČNI KUPCI");

class TurnoverRanking {
public:
    // A name and second line by code; an empty name: none known.
    struct Name {
        QString name;
        QString name2;
    };
    using NameOf = std::function<Name(std::int64_t code)>;

    TurnoverRanking(RankingOf of, Attribution attribution) : of_(of), attribution_(attribution) {}
    TurnoverRanking(const TurnoverRanking&) = delete;  // keeps a place in its own sums
    TurnoverRanking& operator=(const TurnoverRanking&) = delete;

    // A turnover row (TEMPBLAG); a row without an issued quantity counts nothing.
    void add(const platform::data::Record& row);

    // The places of the fields add() reads in a turnover row's buffer, found once for a
    // pass over many rows (a pass may read only these: readSlots()).
    struct Fields {
        platform::data::FieldSlot partner, issued, sales, earnings;
    };
    static Fields fieldsOf(const platform::data::Record& row);
    static std::vector<int> readSlots(const Fields& fields);
    // As add(row), the fields taken from their places.
    void add(const platform::data::Record& row, const Fields& fields);

    std::vector<RankingLine> lines(const NameOf& nameOf) const;
    platform::Decimal totalSales() const { return totalSales_; }
    platform::Decimal totalEarnings() const { return totalEarnings_; }

private:
    struct Sums {
        platform::Decimal sales;
        platform::Decimal earnings;
    };
    RankingOf of_;
    Attribution attribution_;
    void add(const QString& text, const platform::Decimal& sales, const platform::Decimal& earnings);

    std::map<QString, Sums> byText_;  // the rows' PARTNER text
    Sums* last_ = nullptr;            // the sums of the text added last (rows come by document)
    QString lastText_;
    platform::Decimal totalSales_;
    platform::Decimal totalEarnings_;
};

}  // namespace reports
