/*
 * Adds up the sales and earnings of turnover rows per PARTNER text and turns the sums into ranked
 * lines. Both public add() overloads drop rows whose issued quantity is zero and hand the rest to
 * the private one, which keeps the sums and the totals. lines() reads those sums without changing
 * them, so it belongs after the last row; the names come from its caller.
 */
#include "reports/turnoverranking.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/data/record.h"

namespace reports {

using platform::Decimal;
using platform::data::Record;

void TurnoverRanking::add(const Record& row)
{
    if (row.decimal(u"KOLICINAIZDAJE").isZero())
        return;
    add(platform::clipped(row.text(u"PARTNER")), row.decimal(u"PRODAJNAVREDNOST"), row.decimal(u"ZALOGAVREDNOST"));
}

TurnoverRanking::Fields TurnoverRanking::fieldsOf(const Record& row)
{
    return {{row, u"PARTNER"}, {row, u"KOLICINAIZDAJE"}, {row, u"PRODAJNAVREDNOST"}, {row, u"ZALOGAVREDNOST"}};
}

std::vector<int> TurnoverRanking::readSlots(const Fields& fields)
{
    std::vector<int> places;
    for (const platform::data::FieldSlot* f : {&fields.partner, &fields.issued, &fields.sales, &fields.earnings})
        if (f->slot() >= 0)
            places.push_back(f->slot());
    return places;
}

void TurnoverRanking::add(const Record& row, const Fields& fields)
{
    if (fields.issued.decimal(row).isZero())
        return;
    add(platform::clipped(fields.partner.text(row)), fields.sales.decimal(row), fields.earnings.decimal(row));
}

void TurnoverRanking::add(const QString& text, const Decimal& sales, const Decimal& earnings)
{
    // Consecutive rows of one text skip the lookup. A std::map does not move its elements, so
    // last_ stays valid while other texts are inserted.
    if (!last_ || text != lastText_) {
        last_ = &byText_[text];
        lastText_ = text;
    }
    // Each sum is kept to 2 places at every addition, as the printed figures are; the
    // totals are the sums of the lines as kept.
    const Sums before = *last_;
    last_->sales = (last_->sales + sales).rounded(2);
    last_->earnings = (last_->earnings + earnings).rounded(2);
    // The total takes the change in the kept sum, not the raw amount: 0.004 added to a sum of 1.00
    // leaves both the sum and the total as they were.
    totalSales_ += last_->sales - before.sales;
    totalEarnings_ += last_->earnings - before.earnings;
}

std::vector<RankingLine> TurnoverRanking::lines(const NameOf& nameOf) const
{
    std::vector<RankingLine> out;
    out.reserve(byText_.size());
    for (const auto& [text, sums] : byText_) {
        RankingLine l;
        l.sales = sums.sales;
        l.earnings = sums.earnings;
        if (!sums.sales.isZero())
            l.share = (sums.earnings * Decimal(100) / sums.sales).rounded(2);
        // Here the text is itself the name, so code stays 0 and nameOf is not asked.
        if (of_ == RankingOf::Representatives && attribution_ == Attribution::IssuedBy) {
            l.name = text;
        } else {
            l.code = codeNumber(text);
            const Name n = nameOf ? nameOf(l.code) : Name{};
            const QString name = platform::clipped(n.name);
            if (of_ == RankingOf::Representatives) {
                l.name = name.isEmpty() ? kNoRepresentative : name;
            } else if (name.isEmpty()) {
                l.name = kEndCustomers;
            } else {
                l.name = name;
                l.name2 = platform::clipped(n.name2);
            }
        }
        out.push_back(std::move(l));
    }
    // Lines equal in both sales and name keep the map's order, which is by PARTNER text.
    std::stable_sort(out.begin(), out.end(), [](const RankingLine& a, const RankingLine& b) {
        if (a.sales != b.sales)
            return a.sales < b.sales;
        return a.name < b.name;
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].place = static_cast<int>(i) + 1;
    return out;
}

}  // namespace reports
