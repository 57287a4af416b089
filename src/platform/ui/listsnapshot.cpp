// A list of a large file sorted by a column that no index holds pages through its order
// taken once (ListController::Snapshot): the store sorts the rows once, the list reads
// each page by place, whatever the size of the file.

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include <QScopeGuard>

#include "platform/core/decimal.h"
#include "platform/core/text.h"

#include "platform/ui/listcontroller.h"

namespace platform::ui {

namespace {

std::atomic<std::uint64_t> snapshotsTaken{0};

// Code lists and a document's own rows stay below this; documents, their lines,
// products and partners grow past it.
constexpr std::int64_t kSnapshotFrom = 5000;

using SavedBuffer = data::FileAccess::SavedBuffer;

// The most values of the sorted field that an order keeps for the locator (a search reads
// a few dozen); past them it starts afresh.
constexpr std::size_t kLocatedKept = 20000;

// The joined rows of a view's rows read at once, in the order of their ids (each read
// once), into `out`; false on a store error.
bool readJoinedRows(data::FileAccess& joined, std::vector<std::int64_t>& ids, std::vector<SavedBuffer>& out)
{
    out.clear();
    if (ids.empty())
        return true;
    std::ranges::sort(ids);
    ids.erase(std::ranges::unique(ids).begin(), ids.end());
    return joined.getRows(ids, out, data::Report::Quiet) == data::Status::Ok;
}

// The joined row of that id among those read; null when it is gone.
const SavedBuffer* joinedRowOf(const std::vector<SavedBuffer>& rows, std::int64_t id)
{
    const auto at = std::ranges::lower_bound(rows, id, {}, &SavedBuffer::rowId);
    return at == rows.end() || at->rowId != id ? nullptr : &*at;
}

// How two texts compare in a text order (nothing where either is no text).
std::optional<int> comparedTexts(const data::StoredValue& held, const data::StoredValue& to, bool noCase)
{
    const auto* a = std::get_if<QString>(&held);
    const auto* b = std::get_if<QString>(&to);
    if (!a || !b)
        return std::nullopt;
    return noCase ? compareSlovenianNoCase(*a, *b) : compareSlovenian(*a, *b);
}

// How a field's value compares with a located value in the store's form, as the store
// orders the field; nothing where they are not compared so.
std::optional<int> comparedWithLocated(const data::FileLayout& layout, int slot, const data::Value& held,
                                       const data::StoredValue& sought, bool noCase)
{
    const auto order = [](auto a, auto b) { return a < b ? -1 : b < a ? 1 : 0; };
    const data::FieldType type = layout.slotList()[std::size_t(slot)].field->type;
    if (type == data::FieldType::Text || type == data::FieldType::ZText || type == data::FieldType::Memo)
        return comparedTexts(data::StoredValue(data::valueText(held)), sought, noCase);
    if (type == data::FieldType::Dec) {
        const auto* value = std::get_if<Decimal>(&held);
        const data::Value soughtValue = layout.fromStored(slot, sought);
        const auto* other = std::get_if<Decimal>(&soughtValue);
        if (value && other)
            return order(*value, *other);
        return std::nullopt;
    }
    const data::StoredValue stored = layout.toStored(slot, held);
    const auto* a = std::get_if<std::int64_t>(&stored);
    const auto* b = std::get_if<std::int64_t>(&sought);
    const auto number = [](const data::StoredValue& v) -> std::optional<double> {
        if (const auto* n = std::get_if<std::int64_t>(&v))
            return double(*n);
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        return std::nullopt;
    };
    if (a && b)
        return order(*a, *b);
    if (const std::optional<double> x = number(stored), y = number(sought); x && y)
        return order(*x, *y);
    return std::nullopt;
}

}  // namespace

std::int64_t& ListController::snapshotFrom()
{
    static std::int64_t from = kSnapshotFrom;
    return from;
}

std::int64_t ListController::setOrderSnapshotFrom(std::int64_t records)
{
    return std::exchange(snapshotFrom(), records);
}

bool ListController::ordersBySnapshot() const
{
    if (sortColumn_ < 0 || !file_)
        return false;
    const ActiveKey k = activeKey();
    if (k.related >= 0 || k.computed >= 0)
        return true;
    return data::orderedColumn(k.index) >= 0;
}

std::vector<std::pair<int, std::uint64_t>> ListController::orderTables() const
{
    std::vector<const data::FileAccess*> files{file_};
    if (view_)
        files.push_back(&view_->joined());
    if (const int related = activeKey().related; related >= 0) {
        data::ViewAccess& order = *relatedViews_[std::size_t(related)];
        files.push_back(&order.joined());
        files.push_back(&order.orderFile());
    }
    const data::ChangeNotices& notices = ctx_.data().environment().changes();
    std::vector<std::pair<int, std::uint64_t>> tables;
    for (const data::FileAccess* f : files)
        if (f->changeTable() >= 0)
            tables.emplace_back(f->changeTable(), notices.count(f->changeTable()));
    return tables;
}

bool ListController::snapshotReady(const RowTest& test)
{
    const bool same = snapshot_.number != 0 && snapshot_.tab == tab_ && snapshot_.column == sortColumn_ &&
                      snapshot_.ascending == ascending_ && snapshot_.where == test.where &&
                      snapshot_.conditions == conditionsMoved_;
    if (!same || snapshotDue_ || snapshot_.seen != orderTables())
        takeSnapshot(test);
    return snapshot_.taken;
}

void ListController::takeSnapshot(const RowTest& test)
{
    // An order once taken is taken again whatever the file's size meanwhile: the rows on
    // the page hold places in it.
    const bool sameOrder = snapshot_.taken && snapshot_.tab == tab_ && snapshot_.column == sortColumn_;
    previous_ = std::move(snapshot_);
    snapshot_ = Snapshot{};
    snapshot_.number = ++snapshotsTaken;
    snapshot_.tab = tab_;
    snapshot_.column = sortColumn_;
    snapshot_.ascending = ascending_;
    snapshot_.where = test.where;
    snapshot_.conditions = conditionsMoved_;
    snapshot_.seen = orderTables();
    snapshotDue_ = false;
    if (ordering)
        ordering(true);
    const auto taken = qScopeGuard([this] {
        if (ordering)
            ordering(false);
    });
    Position start = startPosition();
    start.primary.where = test.where;
    const auto readLong = [this](const std::function<void()>& work) {
        if (runLong)
            runLong(work);
        else
            work();
    };
    if (test.key.computed >= 0) {
        snapshot_.taken = takeComputedOrder(start, snapshot_.ids, snapshot_.joinedIds);
    } else if (test.key.related >= 0 || view_) {
        // A view's rows: each row's id with its joined row's, kept where they are needed.
        data::ViewAccess& order = test.key.related >= 0 ? *relatedViews_[std::size_t(test.key.related)] : *view_;
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        const data::ReadDirection direction = ascending_ ? data::ReadDirection::Forward : data::ReadDirection::Backward;
        data::Status status = data::Status::Ok;
        readLong([&] { status = order.orderedRowIds(start, direction, rows, data::Report::Quiet); });
        snapshot_.taken = status == data::Status::Ok;
        snapshot_.ids.reserve(rows.size());
        for (const auto& row : rows)
            snapshot_.ids.push_back(row.first);
        if (view_ || order.ordersByJoinedRows()) {
            snapshot_.joinedIds.reserve(rows.size());
            for (const auto& row : rows)
                snapshot_.joinedIds.push_back(row.second);
        }
    } else {
        data::Status status = data::Status::Ok;
        readLong([&] { status = file_->orderedRowIds(start.primary, !ascending_, snapshot_.ids, data::Report::Quiet); });
        snapshot_.taken = status == data::Status::Ok;
    }
    // A small file's list reads its pages from the store, where the rows added meanwhile
    // show at once (a sort of its rows costs little). No store orders a computed value.
    if (!sameOrder && test.key.computed < 0 && snapshot_.size() < snapshotFrom()) {
        snapshot_.taken = false;
        snapshot_.ids = {};
        snapshot_.joinedIds = {};
    }
}

bool ListController::findsByJoinedRow(const Position& at)
{
    // A row of a view whose record has several joined rows is told apart by its joined row.
    return at.byJoinedRow || at.withinRow;
}

std::int64_t ListController::placeOf(std::int64_t rowId, std::int64_t joinedRowId, bool byJoinedRow)
{
    Snapshot& s = snapshot_;
    if (byJoinedRow) {
        if (s.joinedPlaces.empty())
            for (std::int64_t i = 0; i < s.size(); ++i)
                s.joinedPlaces.emplace(std::pair(s.ids[std::size_t(i)], s.joinedAt(i)), i);
        const auto at = s.joinedPlaces.find({rowId, joinedRowId});
        return at == s.joinedPlaces.end() ? -1 : at->second;
    }
    if (s.places.empty()) {
        // One row is looked for by a pass over the order; the map is made for more.
        const auto at = std::ranges::find(s.ids, rowId);
        if (at != s.ids.end() || s.ids.empty())
            return at == s.ids.end() ? -1 : at - s.ids.begin();
        s.places.reserve(s.ids.size());
        for (std::size_t i = 0; i < s.ids.size(); ++i)
            s.places.emplace(s.ids[i], std::int64_t(i));
    }
    const auto at = s.places.find(rowId);
    return at == s.places.end() ? -1 : at->second;
}

std::int64_t ListController::snapshotPoint(const Position& from, bool forward)
{
    const std::int64_t rows = snapshot_.size();
    if (from.primary.from == data::SeekFrom::Start)
        return forward ? -1 : 2 * rows;
    if (from.ordinal >= 0 && from.snapshot == snapshot_.number)
        return 2 * from.ordinal + from.side;
    if (from.ordinal >= 0 && from.snapshot == previous_.number &&
        from.ordinal < previous_.size()) {
        // The row's place in the order taken again; a row gone meanwhile stands just past
        // the nearest row before it that is still there.
        for (std::int64_t i = from.ordinal; i >= 0; --i) {
            const std::int64_t place =
                placeOf(previous_.ids[std::size_t(i)], previous_.joinedAt(i), findsByJoinedRow(from));
            if (place >= 0)
                return 2 * place + (i == from.ordinal ? from.side : 1);
        }
        return -1;
    }
    if (from.ordinal < 0 && from.primary.from == data::SeekFrom::AfterRow && from.primary.rowId != 0) {
        // Just past a row read from the store: its own id, as inclusive() found it.
        std::int64_t id = from.primary.rowId, joinedId = from.joinedRowId;
        (from.withinRow || from.byJoinedRow ? joinedId : id) -= from.idShift;
        const std::int64_t place = placeOf(id, joinedId, findsByJoinedRow(from));
        if (place >= 0)
            return 2 * place + from.side;
    }
    if (from.ordinal >= 0 || (from.primary.values.empty() && from.primary.from != data::SeekFrom::Start))
        return forward ? -1 : 2 * rows;  // a place of an order gone: from the start
    if (const std::optional<std::int64_t> located = locatedPoint(from, forward))
        return *located;
    // A located value, or a row that the order does not hold: the store finds the first
    // row from there.
    const std::vector<PageRow> first = readStore(from, forward, 1);
    if (first.empty())
        return forward ? 2 * rows : -1;
    const PageRow& row = first.front();
    const std::int64_t place =
        placeOf(row.buffer.rowId, row.joined ? row.joined->rowId : 0, findsByJoinedRow(row.position));
    if (place < 0)
        return forward ? 2 * rows : -1;
    return 2 * place + (forward ? -1 : 1);
}

std::optional<std::int64_t> ListController::locatedPoint(const Position& from, bool forward)
{
    const ActiveKey k = activeKey();
    if (from.primary.from != data::SeekFrom::AtValues || from.ordinal >= 0 || k.computed >= 0 ||
        from.primary.values.size() != 1 || (k.related < 0 && (k.fixed != 0 || locatorSlot() < 0)))
        return std::nullopt;
    const data::StoredValue& sought = from.primary.values.front();
    // Along the list's order the values only grow (fall, in a descending one): reading
    // forwards starts at the first row at or past the value, backwards at the last row
    // before or at it, as a read of the store from the value. Each round reads the values
    // at a few places between the bounds at once (the list's own field alone, and only at
    // the places not read before in this order); another file's name is read row by row,
    // so that order is halved.
    const int probes = k.related >= 0 && !view_ ? 1 : 15;
    std::int64_t low = 0, high = snapshot_.size();  // the first place past the point lies in [low, high]
    std::vector<std::int64_t> places;
    while (low < high) {
        const std::int64_t span = high - low;
        const bool every = span <= probes;
        places.clear();
        for (std::int64_t j = 1; j <= (every ? span : probes); ++j)
            places.push_back(every ? low + j - 1 : low + span * j / (probes + 1));
        const std::optional<std::vector<std::optional<int>>> compared = compareAtPlaces(places, sought);
        if (!compared)
            return std::nullopt;
        // A row gone meanwhile tells nothing; a point between the rows around it stands
        // for the same rows.
        std::int64_t newLow = low, newHigh = high;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::optional<int>& cmp = (*compared)[i];
            if (!cmp)
                continue;
            const int along = ascending_ ? *cmp : -*cmp;
            if (forward ? along >= 0 : along > 0) {
                newHigh = places[i];
                break;
            }
            newLow = places[i] + 1;
        }
        if (!every && newLow == low && newHigh == high)
            return std::nullopt;  // every row looked at is gone: the store finds it
        low = newLow;
        high = newHigh;
        if (every)
            break;
    }
    return 2 * high - 1;
}

std::optional<std::vector<std::optional<int>>> ListController::compareAtPlaces(const std::vector<std::int64_t>& places,
                                                                               const data::StoredValue& sought)
{
    const ActiveKey k = activeKey();
    std::vector<std::optional<int>> out(places.size());
    if (k.related < 0) {
        // The sorted field alone of the rows at the places not looked at before.
        std::unordered_map<std::int64_t, std::optional<data::Value>>& located = snapshot_.located;
        if (located.size() > kLocatedKept)
            located.clear();
        std::vector<std::int64_t> unread, ids;
        for (const std::int64_t place : places)
            if (!located.contains(place)) {
                unread.push_back(place);
                ids.push_back(snapshot_.ids[std::size_t(place)]);
            }
        const int slot = locatorSlot();
        if (!ids.empty()) {
            std::vector<std::optional<data::Value>> held;
            if (file_->getFieldOfRows(ids, slot, held, data::Report::Quiet) != data::Status::Ok)
                return std::nullopt;
            for (std::size_t i = 0; i < unread.size(); ++i)
                located[unread[i]] = std::move(held[i]);
        }
        const data::FileLayout& layout = file_->record().layout();
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::optional<data::Value>& held = located.at(places[i]);
            if (!held)
                continue;  // gone
            const std::optional<int> cmp = comparedWithLocated(layout, slot, *held, sought, k.noCase);
            if (!cmp)
                return std::nullopt;  // values not compared here
            out[i] = cmp;
        }
        return out;
    }
    // A related file's field: the rows whole, for the value that the related order holds.
    std::vector<std::int64_t> ids, joinedIds;
    for (const std::int64_t place : places)
        ids.push_back(snapshot_.ids[std::size_t(place)]);
    if (view_)
        for (const std::int64_t place : places)
            if (const std::int64_t joinedId = snapshot_.joinedAt(place); joinedId != 0)
                joinedIds.push_back(joinedId);
    std::vector<SavedBuffer> records, joinedRecords;
    if (file_->getRows(ids, records, data::Report::Quiet) != data::Status::Ok)
        return std::nullopt;
    if (view_ && !readJoinedRows(view_->joined(), joinedIds, joinedRecords))
        return std::nullopt;
    std::size_t next = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (next == records.size() || records[next].rowId != ids[i])
            continue;  // gone
        const data::Record& record = records[next++].record;
        data::StoredValue held;
        if (view_) {
            const data::Record* joined = nullptr;
            if (const std::int64_t joinedId = snapshot_.joinedAt(places[i]); joinedId != 0) {
                const SavedBuffer* row = joinedRowOf(joinedRecords, joinedId);
                if (!row)
                    continue;  // this row of the view is gone
                joined = &row->record;
            }
            held = relatedViews_[std::size_t(k.related)]->orderValue(record, joined);
        } else {
            held = relatedOrderValue(k.related, record);
        }
        const std::optional<int> cmp = comparedTexts(held, sought, k.noCase);
        if (!cmp)
            return std::nullopt;  // values not compared here
        out[i] = cmp;
    }
    return out;
}

std::vector<ListController::PageRow> ListController::readSnapshot(const Position& from, bool forward, int count,
                                                                  const RowTest& test)
{
    std::vector<PageRow> out;
    if (count <= 0)
        return out;
    const std::int64_t rows = snapshot_.size();
    const std::int64_t point = snapshotPoint(from, forward);
    const std::int64_t step = forward ? 1 : -1;
    std::int64_t i = forward ? (point + 2) / 2 : (point > 0 ? (point - 1) / 2 : -1);
    const bool related = test.key.related >= 0;
    const bool byJoinedRow = related && relatedViews_[std::size_t(test.key.related)]->ordersByJoinedRows();
    LookupCache cache;
    std::vector<std::int64_t> ids, joinedIds;
    std::vector<SavedBuffer> records, joinedRecords;
    while (i >= 0 && i < rows && int(out.size()) < count) {
        // The next rows of the order read at once, a page's worth (a statement per file);
        // more are read only where the filter or the query passes rows over.
        const std::int64_t from = i;
        ids.clear();
        joinedIds.clear();
        for (; i >= 0 && i < rows && std::int64_t(ids.size()) < count - std::int64_t(out.size()); i += step) {
            ids.push_back(snapshot_.ids[std::size_t(i)]);
            if (const std::int64_t joinedId = snapshot_.joinedAt(i); view_ && joinedId != 0)
                joinedIds.push_back(joinedId);
        }
        if (file_->getRows(ids, records, data::Report::Quiet) != data::Status::Ok)
            break;
        if (view_ && !readJoinedRows(view_->joined(), joinedIds, joinedRecords))
            break;
        // Both came in the order asked for (the joined ones by id); a row deleted since the
        // order was taken is not among them.
        std::size_t next = 0;
        bool past = false;
        for (std::int64_t at = from; at != i && !past && int(out.size()) < count; at += step) {
            const std::int64_t id = snapshot_.ids[std::size_t(at)], joinedId = snapshot_.joinedAt(at);
            if (next == records.size() || records[next].rowId != id)
                continue;  // deleted since the order was taken
            PageRow page{records[next++], {}, std::nullopt, {}, {}};
            if (view_ && joinedId != 0) {
                const SavedBuffer* joined = joinedRowOf(joinedRecords, joinedId);
                if (!joined)
                    continue;  // this row of the view is gone
                page.joined = *joined;
            }
            if (pastQuery(page.buffer.record, forward, test)) {
                past = true;
                break;
            }
            Position& position = page.position;
            if (view_ && !related) {
                // Past the record's joined row where it has several.
                data::FileAccess::SavedPosition primary;
                primary.rowId = id;
                position = view_->positionAfter(primary, page.joined);
            }
            position.primary.key = test.key.index;
            position.primary.fixed = test.key.fixed;
            position.primary.from = data::SeekFrom::AfterRow;
            position.primary.rowId = id;
            position.primary.where = test.where;
            if (!related)
                position.primary.values = keyValuesOf(page.buffer.record);
            position.byJoinedRow = byJoinedRow;
            if (!position.withinRow)
                position.joinedRowId = byJoinedRow ? joinedId : 0;
            position.ordinal = at;
            position.snapshot = snapshot_.number;
            if (view_ || !decl_.lookups.empty())
                page.lookups = lookUp(page.buffer.record, page.joined ? &page.joined->record : nullptr, cache);
            if (accepts(rowOf(page), test)) {
                readExtra(page);
                out.push_back(std::move(page));
            }
        }
        if (past)
            break;
    }
    return out;
}

}  // namespace platform::ui
