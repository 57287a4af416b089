/*
 * Turns a view described by field and key names into slot and index numbers, and has the store
 * read its rows. The constructor resolves the joined key and its link; conditions and an optional
 * ordering field are added to the same state afterwards. Each read first checks that the view is
 * valid and both files usable, then packs this state with a position into one request for the
 * store. Conditions and order must therefore be set before the read they are meant for. Rows come
 * back as records of their own, and the files' buffers change only when a row is shown.
 */
#include "platform/data/viewaccess.h"

#include <utility>

namespace platform::data {
namespace {

// The values of a key's components in a record, as the store keeps them.
std::vector<StoredValue> keyValuesOf(const Record& record, int key)
{
    std::vector<StoredValue> values;
    const FileLayout& layout = record.layout();
    // The components go in the key's own order, which a position relies on to name a place in that
    // key.
    for (int slot : layout.keys()[std::size_t(key)].members)
        values.push_back(layout.toStored(slot, record.at(slot)));
    return values;
}

}  // namespace

ViewAccess::ViewAccess(FileAccess& primary, FileAccess& joined, QStringView joinedKey,
                       const std::vector<QString>& link)
    : primary_(primary), joined_(joined), joinedKey_(joined.keyIndex(joinedKey))
{
    // An unknown key leaves joinedKey_ at -1 and the link empty, so isValid() is false and reads
    // are refused.
    if (joinedKey_ < 0)
        return;
    const std::size_t members = joined_.record().layout().keys()[std::size_t(joinedKey_)].members.size();
    for (const QString& field : link) {
        const int slot = primary_.record().slotOf(field);
        // Tested before the slot is added: with a key of two components a second link field still
        // fits, while a third empties the link and makes the view invalid.
        if (slot < 0 || link_.size() >= members) {
            link_.clear();
            return;
        }
        link_.push_back(slot);
    }
    // A unique key (binding every record) that the link fills whole finds one joined row
    // at the most for each row of the file.
    const KeyDef& key = joined_.storageDef().keys[std::size_t(joinedKey_)];
    // With a unique key of two components, a link of one field leaves this false, since several
    // joined rows can share the first component.
    joinedOnce_ = key.unique && key.uniqueUnlessZero.empty() && link_.size() == members;
}

bool ViewAccess::setConditions(const std::vector<Condition>& conditions)
{
    // The new list is built aside and takes the old one's place only when every condition is
    // accepted, so a refusal midway leaves the earlier conditions in force.
    std::vector<ViewCondition> out;
    for (const Condition& c : conditions) {
        const bool joined = isJoinedField(c.field);
        const Record& record = joined ? joined_.record() : primary_.record();
        const FileLayout& layout = record.layout();
        const qsizetype colon = c.field.indexOf(u':');
        // A field is written as prefix, colon, name: in "ABC:Name" the colon is at 3, "ABC" must
        // match the record's prefix in any case, and "Name" is looked up from position 4.
        if (colon < 0 || c.field.left(colon).compare(record.prefix(), Qt::CaseInsensitive) != 0)
            return false;
        const std::vector<int> members = layout.slotsOf(QStringView(c.field).mid(colon + 1));
        // Only Contains may span several slots, so for the other operators members.front() below
        // is the one slot there is.
        if (members.empty() || (members.size() > 1 && c.op != ConditionOp::Contains))
            return false;
        ViewCondition v;
        v.joined = joined;
        v.op = c.op;
        for (int slot : members) {
            v.columns.push_back(slot);
            // Widths run parallel to columns: entry i of both describes the same slot.
            v.widths.push_back(layout.slotList()[std::size_t(slot)].field->size);
        }
        // Contains searches text, so its value stays text. The other operators need the value
        // normalized for the field and in its stored form, to be comparable with what the store
        // holds.
        v.value = c.op == ConditionOp::Contains ? StoredValue(valueText(c.value))
                                                 : layout.toStored(members.front(), layout.normalized(members.front(), c.value));
        if (c.op == ConditionOp::OneOf) {
            if (c.values.empty())
                return false;
            for (const Value& one : c.values)
                v.values.push_back(layout.toStored(members.front(), layout.normalized(members.front(), one)));
        }
        out.push_back(std::move(v));
    }
    conditions_ = std::move(out);
    return true;
}

bool ViewAccess::orderByJoined(QStringView field)
{
    const int slot = joined_.record().slotOf(field);
    if (slot < 0 || !isValid())
        return false;
    joinedOrder_ = slot;
    // Drops the file of an earlier orderByLookup, so that orderFile() and the slot just set refer
    // to the joined file again.
    order_ = nullptr;
    return true;
}

bool ViewAccess::orderByLookup(FileAccess& order, QStringView key, const std::vector<QString>& link, QStringView field)
{
    const int slot = order.record().slotOf(field);
    const int index = order.keyIndex(key);
    if (slot < 0 || index < 0 || !isValid())
        return false;
    // The slots are gathered in a local list and every test comes before the first member is
    // changed, which keeps the earlier order whole on refusal.
    std::vector<int> linkSlots;
    for (const QString& f : link) {
        const int s = primary_.record().slotOf(f);
        if (s < 0)
            return false;
        linkSlots.push_back(s);
    }
    const KeyDef& def = order.storageDef().keys[std::size_t(index)];
    if (!def.unique || !def.uniqueUnlessZero.empty() ||
        linkSlots.size() != order.record().layout().keys()[std::size_t(index)].members.size())
        return false;
    // From here on this slot belongs to the third file's layout, so it must change together with
    // order_. The view keeps only a pointer to that file, which has to outlive its use here.
    joinedOrder_ = slot;
    order_ = &order;
    orderKey_ = index;
    orderLink_ = std::move(linkSlots);
    // The names are kept beside the numbers because orderValue reads through the file by name,
    // while request passes numbers to the store.
    orderKeyName_ = key.toString();
    orderFieldName_ = field.toString();
    return true;
}

StoredValue ViewAccess::orderValue(const Record& primary, const Record* joined)
{
    const FileLayout& layout = orderFile().record().layout();
    // Without a third file the value comes from the given joined record, or is the field's blank
    // when that is null.
    if (!order_)
        return layout.toStored(joinedOrder_, joined ? joined->at(joinedOrder_) : layout.blank(joinedOrder_));
    std::vector<Value> key;
    for (int slot : orderLink_)
        key.push_back(primary.at(slot));
    std::vector<Value> found;
    // A failed read counts as no record found: it is not reported, and the row sorts by the blank
    // value.
    if (order_->readFieldsAt(orderKeyName_, key, {QStringView(orderFieldName_)}, found, Report::Quiet) != Status::Ok ||
        found.empty())
        return layout.toStored(joinedOrder_, layout.blank(joinedOrder_));
    return layout.toStored(joinedOrder_, found.front());
}

bool ViewAccess::joinable()
{
    // The table numbers are tested before the store is asked about them. A lookup file, when set,
    // must be joinable with the primary table as well.
    return isValid() && primary_.isOpen() && joined_.isOpen() && primary_.table_ >= 0 && joined_.table_ >= 0 &&
           primary_.store().joins(primary_.table_, joined_.table_) &&
           (!order_ ||
            (order_->isOpen() && order_->table_ >= 0 && primary_.store().joins(primary_.table_, order_->table_)));
}

Status ViewAccess::readable(Report report)
{
    if (!isValid())
        return primary_.fail(makeFileError(StoreFailure, QStringLiteral("no such view")), report,
                             FileMessage::RetrievalError, Status::Refused);
    if (const Status s = primary_.usable(report); s != Status::Ok)
        return s;
    if (const Status s = joined_.usable(report); s != Status::Ok)
        return s;
    return Status::Ok;
}

Status ViewAccess::read(const Position& from, ReadDirection direction, int limit, std::vector<Row>& out, Report report)
{
    // Cleared before the checks, so a failed call never leaves rows of an earlier page.
    out.clear();
    if (const Status s = readable(report); s != Status::Ok)
        return s;
    if (!primary_.store().seekView(primary_.table_, request(from, direction, limit), rows_))
        return primary_.storeError(report, FileMessage::RetrievalError);
    out.reserve(rows_.size());
    for (const ViewRow& v : rows_) {
        // The file's current record supplies the layout, and load then fills in the store's row;
        // id and version travel along for a later restore.
        Row row{{primary_.record(), v.primary.id, v.primary.version}, std::nullopt};
        row.primary.record.load(v.primary);
        if (v.hasJoined) {
            row.joined = FileAccess::SavedBuffer{joined_.record(), v.joined.id, v.joined.version};
            row.joined->record.load(v.joined);
        }
        out.push_back(std::move(row));
    }
    return Status::Ok;
}

Status ViewAccess::orderedRowIds(const Position& from, ReadDirection direction,
                                 std::vector<std::pair<std::int64_t, std::int64_t>>& ids, Report report)
{
    ids.clear();
    if (const Status s = readable(report); s != Status::Ok)
        return s;
    // Passes 0 as the limit because the whole order is wanted here, not a page.
    if (!primary_.store().seekViewIds(primary_.table_, request(from, direction, 0), ids))
        return primary_.storeError(report, FileMessage::RetrievalError);
    return Status::Ok;
}

ViewSeekRequest ViewAccess::request(const Position& from, ReadDirection direction, int limit) const
{
    ViewSeekRequest r;
    r.primary.index = from.primary.key;
    r.primary.backward = direction == ReadDirection::Backward;
    r.primary.fixed = from.primary.fixed;
    r.primary.from = from.primary.from;
    r.primary.values = from.primary.values;
    r.primary.rowId = from.primary.rowId;
    r.primary.limit = limit;
    r.joinedTable = joined_.table_;
    r.joinedIndex = joinedKey_;
    r.linkColumns = link_;
    r.conditions = conditions_;
    r.keepsToKey = keepsToKey_;
    // These three let a read go on between two joined rows of the same primary record.
    r.withinRow = from.withinRow;
    r.joinedValues = from.joinedValues;
    r.joinedRowId = from.joinedRowId;
    r.joinedOrder = joinedOrder_;
    r.joinedRows = ordersByJoinedRows();
    if (order_) {
        r.orderTable = order_->table_;
        r.orderIndex = orderKey_;
        r.orderLink = orderLink_;
    }
    // The position's extra tests are sent only when a joined or lookup field orders the rows,
    // converted to stored form by the primary file's layout.
    if (joinedOrder_ >= 0)
        for (const auto& [slot, value] : from.primary.where)
            r.primary.where.emplace_back(slot, primary_.record().layout().toStored(slot, value));
    return r;
}

ViewAccess::Position ViewAccess::positionAfter(const FileAccess::SavedPosition& primary,
                                              const std::optional<FileAccess::SavedBuffer>& joined) const
{
    Position p;
    p.primary = primary;
    // Past the file's record is past its joined row when it has no other.
    if (joined && joinedKey_ >= 0 && !joinedOnce_) {
        // For a record with three joined rows, the position after the second keeps that row's key
        // values and id, so that reading forward goes on with the third.
        p.withinRow = true;
        p.joinedValues = keyValuesOf(joined->record, joinedKey_);
        p.joinedRowId = joined->rowId;
    }
    return p;
}

void ViewAccess::show(const FileAccess::SavedBuffer& primary, const std::optional<FileAccess::SavedBuffer>& joined)
{
    primary_.restoreBuffer(primary);
    if (joined) {
        joined_.restoreBuffer(*joined);
    } else {
        // A cleared copy with row id and version 0 replaces the joined buffer; otherwise the
        // previous row's joined values would stay beside the new primary record.
        Record empty = joined_.record();
        empty.clear();
        joined_.restoreBuffer({std::move(empty), 0, 0});
    }
}

ViewAccess::Row ViewAccess::saved() const
{
    // The joined buffer is always present here, even when it is blank, so show() gives it back
    // exactly as it stood.
    return {primary_.saveBuffer(), joined_.saveBuffer()};
}

}  // namespace platform::data
