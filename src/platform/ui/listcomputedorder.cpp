// A list sorted by a column whose value is worked out from several records or files (an
// invoice's sums over its lines and payments, a town read through the partner's post
// office): no store can order it, so the list reads its rows once through its key, works
// each row's value out as the column shows it, and sorts the row ids in memory. It then
// pages through that order by place, as through any order taken once (listsnapshot.cpp).

#include <algorithm>
#include <compare>

#include "platform/core/text.h"
#include "platform/ui/listcontroller.h"

namespace platform::ui {

namespace {

// The rows read at once while the order is taken.
constexpr int kBatch = 500;

// What one row sorts by: an empty value first, then numbers by value, then texts by
// their Slovenian sort key.
struct OrderValue {
    int rank = 0;  // 0 empty, 1 number, 2 text
    Decimal number;
    QByteArray text;

    friend std::strong_ordering operator<=>(const OrderValue& a, const OrderValue& b)
    {
        if (const auto r = a.rank <=> b.rank; r != 0)
            return r;
        if (const auto n = a.number <=> b.number; n != 0)
            return n;
        const int t = a.text.compare(b.text);
        return t < 0 ? std::strong_ordering::less : t > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};

OrderValue textOrder(const QString& shown)
{
    const QString text = shown.trimmed();
    return text.isEmpty() ? OrderValue{} : OrderValue{2, {}, sortKeySlovenian(text)};
}

OrderValue valueOrder(const data::Value& value)
{
    if (const auto* n = std::get_if<std::int64_t>(&value))
        return {1, Decimal(static_cast<long long>(*n)), {}};
    if (const auto* d = std::get_if<Decimal>(&value))
        return {1, *d, {}};
    if (const auto* f = std::get_if<double>(&value)) {
        const QByteArray digits = QByteArray::number(*f, 'f', Decimal::kMaxScale);
        return {1, Decimal::parse(std::string_view(digits.constData(), std::size_t(digits.size()))).value_or(Decimal()),
                {}};
    }
    if (const auto* s = std::get_if<QString>(&value))
        return textOrder(*s);
    return {};
}

struct OrderedRow {
    OrderValue value;
    std::int64_t rowId = 0;
    std::int64_t joinedRowId = 0;
};

}  // namespace

bool ListController::takeComputedOrder(const Position& start, std::vector<std::int64_t>& ids,
                                       std::vector<std::int64_t>& joinedIds)
{
    const int column = activeKey().computed;
    const ComputedOrder as = decl_.columns[std::size_t(column)].sortsByComputed;
    // The values a row's columns show from its own figures, worked out for all rows in one
    // pass where the list has one, else row by row.
    const std::function<std::any(const ListRow&)> extraOf =
        decl_.readWithRowPass ? decl_.readWithRowPass() : decl_.readWithRow;
    std::vector<OrderedRow> ordered;
    LookupCache cache;
    auto take = [&](PageRow& page) {
        page.lookups = view_ || !decl_.lookups.empty()
                           ? lookUp(page.buffer.record, page.joined ? &page.joined->record : nullptr, cache)
                           : std::vector<std::optional<data::Record>>{};
        if (extraOf)
            page.extra = extraOf(rowOf(page));
        const ListRow row = rowOf(page);
        ordered.push_back({as == ComputedOrder::Text ? textOrder(cellTextOf(row, column))
                                                     : valueOrder(shownValue(row, column)),
                           page.buffer.rowId, page.joined ? page.joined->rowId : 0});
    };
    if (view_) {
        Position at = start;
        std::vector<data::ViewAccess::Row> batch;
        for (;;) {
            if (view_->read(at, data::ReadDirection::Forward, kBatch, batch, data::Report::Quiet) != data::Status::Ok)
                return false;
            for (data::ViewAccess::Row& r : batch) {
                PageRow page{std::move(r.primary), {}, std::move(r.joined), {}, {}};
                at = positionAfter(page.buffer, page.joined);
                take(page);
            }
            if (int(batch.size()) < kBatch)
                break;
        }
    } else {
        file_->restorePosition(start.primary);
        data::Status s = data::Status::Ok;
        while ((s = file_->next(data::Report::Quiet)) == data::Status::Ok) {
            PageRow page{file_->saveBuffer(), {}, std::nullopt, {}, {}};
            take(page);
        }
        if (s != data::Status::NotFound)
            return false;
    }
    std::ranges::sort(ordered, [](const OrderedRow& a, const OrderedRow& b) {
        if (const auto v = a.value <=> b.value; v != 0)
            return v < 0;
        return std::pair(a.rowId, a.joinedRowId) < std::pair(b.rowId, b.joinedRowId);
    });
    if (!ascending_)
        std::ranges::reverse(ordered);
    ids.reserve(ordered.size());
    for (const OrderedRow& r : ordered)
        ids.push_back(r.rowId);
    if (view_) {
        joinedIds.reserve(ordered.size());
        for (const OrderedRow& r : ordered)
            joinedIds.push_back(r.joinedRowId);
    }
    return true;
}

}  // namespace platform::ui
