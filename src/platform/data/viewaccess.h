#pragma once
// ViewAccess: a data file read together with a joined one, as a list shows products
// with their stock: each record of the file with every record of the joined file
// whose first components of a key equal the record's link fields, one row per
// joined record, and one row with an empty joined record when there is none. Rows
// follow the file's key, then the joined key's further components.
//
// The store reads the rows in pages from a position (never the whole file) and tests
// the view's conditions itself, their values bound, so that a condition that few
// rows pass costs one pass of the store, not one read per row here.

#include <optional>
#include <vector>

#include "platform/data/fileaccess.h"

namespace platform::data {

// Which way a read goes in the store's order.
enum class ReadDirection : std::uint8_t { Forward, Backward };

class ViewAccess {
public:
    // `joinedKey`: the joined file's key whose first components the `link` fields (of
    // `primary`, by full name) fill. Both files must be open when rows are read.
    ViewAccess(FileAccess& primary, FileAccess& joined, QStringView joinedKey, const std::vector<QString>& link);

    FileAccess& primary() { return primary_; }
    FileAccess& joined() { return joined_; }
    // The key and the link fields are known.
    bool isValid() const { return joinedKey_ >= 0 && !link_.empty(); }
    // Whether a field (full name) is one of the joined file's.
    bool isJoinedField(QStringView name) const { return joined_.record().slotOf(name) >= 0; }

    // A field of either file (full name; for Contains also a group of text fields, read
    // as it is shown) compared with a value.
    struct Condition {
        QString field;
        ConditionOp op = ConditionOp::Equal;
        Value value;
        std::vector<Value> values;  // OneOf: any of these
    };
    // Replaces the conditions; false (and none kept) for a field of neither file.
    bool setConditions(const std::vector<Condition>& conditions);
    // The file is read through its key whatever the conditions (ViewSeekRequest::
    // keepsToKey): for a pass over most of its rows.
    void setKeepsToKey(bool keeps) { keepsToKey_ = keeps; }
    // The rows order by a field of the joined file (by its value as a column order of that
    // file: ViewSeekRequest::joinedOrder, a row without a joined record as by a blank
    // value), then by the file's row ids; positions then hold that field's value as the
    // store keeps it (one value, key -1, no part held), and their `where` is tested. Where
    // a record may have more than one joined record, equal values follow the file's row
    // ids, then the joined row ids: positions then hold the joined row's id
    // (Position::joinedRowId; 0 for a row without one). False (the order unchanged) for a
    // field not of the joined file.
    bool orderByJoined(QStringView field);
    // The same by a field of a third file, `order`, read through its key `key` whose
    // components the file's fields `link` (full names) fill whole, unique: one record at
    // the most (a unit's name beside a product's stock rows). False (the order unchanged)
    // where that key may find several.
    bool orderByLookup(FileAccess& order, QStringView key, const std::vector<QString>& link, QStringView field);
    int joinedOrder() const { return joinedOrder_; }  // the ordering file's slot; -1: none
    // The file whose field orders the rows: the joined file, or orderByLookup's.
    FileAccess& orderFile() { return order_ ? *order_ : joined_; }
    // Equal ordering values follow the joined row ids too (orderByJoined).
    bool ordersByJoinedRows() const { return joinedOrder_ >= 0 && !joinedOnce_; }
    // The ordering value of a row (orderByJoined, orderByLookup) as the store keeps it:
    // the joined record's field, or the field of the record orderByLookup's key finds for
    // the file's record (read from the store); a blank without one.
    StoredValue orderValue(const Record& primary, const Record* joined);
    // Both files (and orderByLookup's) are open and the store can join them
    // (ViewSeekRequest).
    bool joinable();

    struct Position {
        FileAccess::SavedPosition primary;  // a row of the file, or where to start
        // Within the file's row `primary` names: past its joined record below.
        bool withinRow = false;
        std::vector<StoredValue> joinedValues;  // the joined key's components of that record
        std::int64_t joinedRowId = 0;
        // Ordered by a joined field where a record may have several joined records
        // (ordersByJoinedRows): `joinedRowId` follows the file's row id in the order.
        bool byJoinedRow = false;
        // A list that took its order once (a snapshot of row ids): the row's place in it
        // and the snapshot's number; -1: a place in the store's order.
        std::int64_t ordinal = -1;
        std::uint64_t snapshot = 0;
        // Where the position stands by its row, in the list's order: -1 just before it
        // (the row is read first going on), 1 just past it going back, 0 the row's own
        // place (passed over either way); `idShift`: what was added to the row's id for
        // the store's order to stand just before or past it.
        std::int8_t side = 0;
        std::int8_t idShift = 0;
    };
    struct Row {
        FileAccess::SavedBuffer primary;
        std::optional<FileAccess::SavedBuffer> joined;  // none: the file's record has no joined one
    };

    // Up to `limit` rows from `from` on, forwards or backwards in the store's order.
    Status read(const Position& from, ReadDirection direction, int limit, std::vector<Row>& out,
                Report report = Report::Show);
    // The ids of every row that read would bring from `from` on (the file's row id and the
    // joined row's, 0 without one), in that order; no record is read: a list's order taken
    // once, by one sort of the store.
    Status orderedRowIds(const Position& from, ReadDirection direction,
                         std::vector<std::pair<std::int64_t, std::int64_t>>& ids, Report report = Report::Show);
    // The position just past a row, given the file's own position past its record.
    Position positionAfter(const FileAccess::SavedPosition& primary,
                           const std::optional<FileAccess::SavedBuffer>& joined) const;
    // A row's records into both files' buffers (the joined one cleared when there is none).
    void show(const FileAccess::SavedBuffer& primary, const std::optional<FileAccess::SavedBuffer>& joined);
    // Both buffers as they stand (for giving them back later).
    Row saved() const;

private:
    ViewSeekRequest request(const Position& from, ReadDirection direction, int limit) const;
    // The view is known and both files can be read.
    Status readable(Report report);

    FileAccess& primary_;
    FileAccess& joined_;
    int joinedKey_ = -1;
    std::vector<int> link_;  // slots of the file
    bool joinedOnce_ = false;  // at most one joined row for a row of the file
    std::vector<ViewCondition> conditions_;
    bool keepsToKey_ = false;
    int joinedOrder_ = -1;
    FileAccess* order_ = nullptr;  // orderByLookup's file
    int orderKey_ = -1;
    std::vector<int> orderLink_;  // slots of the file
    QString orderKeyName_;
    QString orderFieldName_;
    std::vector<ViewRow> rows_;  // storage reused from one read to the next
};

}  // namespace platform::data
