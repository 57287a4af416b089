#pragma once
// ListController: one list window without its widgets. It reads a page of rows
// through the active key from a position (never the whole file, so opening at
// the end or paging costs the same in any size of file), keeps the highlighted
// record in the file's buffer, and calls the declaration's form in its context.
//
// The page holds each row's buffer and its position in the key, so every move
// starts a keyset read from a row it knows: down, up, page down and up, home, end,
// a locator or the query, the tab or the clicked heading.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/config/settings.h"
#include "platform/core/picture.h"
#include "platform/data/fileaccess.h"
#include "platform/data/viewaccess.h"
#include "platform/ui/list.h"
#include "platform/ui/listsettings.h"

namespace platform::ui {

// Whether a press runs its button's check first (ListButtons::check): a press on a button
// whose check ran as it received the focus does not run it again.
enum class PressCheck : std::uint8_t { Run, RanOnFocus };

// What a form may leave in ZahtevaPomika: move in the list and open the form again.
enum class Navigation : std::int32_t {
    None = 0,
    Forward = 1,
    Backward = 2,
    PageForward = 3,
    PageBackward = 4,
    First = 5,
    Last = 6,
    Insert = 7,  // a new record: the form opens again with the insert request
};


class ListController {
public:
    static constexpr int kLocatorLength = 40;

    // The declaration must outlive the controller. Without settings nothing of the
    // layout is kept.
    ListController(WindowContext& context, const ListDeclaration& declaration, std::optional<Settings> settings = {});
    ~ListController();
    ListController(const ListController&) = delete;
    ListController& operator=(const ListController&) = delete;

    // Takes the context's request (and clears ZahtevaOkna and OdzivOkna), opens the
    // file, saves the caller's buffer in select mode, applies the stored layout and
    // reads the first page. False when the file cannot be opened (shown).
    bool open();
    // Ends the window: stores the layout, answers Cancelled unless a choice was made
    // (restoring the caller's buffer), sets OdzivOkna and closes the file.
    void close();
    // Chooses the highlighted record (select mode): read again into the buffer,
    // Completed, closed. False when nothing can be chosen.
    bool select();

    const ListDeclaration& declaration() const { return decl_; }
    WindowContext& context() { return ctx_; }
    data::FileAccess& file() { return *file_; }
    Request request() const { return request_; }
    bool selectMode() const { return request_ == Request::Select; }
    bool isClosed() const { return closed_; }
    // Expires when the controller goes: a continuation of a call it made checks it first.
    std::weak_ptr<int> lifetime() const { return life_; }
    Response response() const { return response_; }

    // --- the page ---------------------------------------------------------------
    void setPageSize(int rows);
    int pageSize() const { return pageSize_; }
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int highlighted() const { return highlighted_; }  // -1 while empty
    // Whether rows of the list lie outside the page, before or after it, as far as the
    // reads that filled the page tell (a page read up to its last row without reading on
    // may still be the whole list).
    bool rowsBeforePage() const { return !atStart_; }
    bool rowsAfterPage() const { return !atEnd_; }
    const data::Record& rowRecord(int row) const { return rows_[std::size_t(row)].buffer.record; }
    std::int64_t rowId(int row) const { return rows_[std::size_t(row)].buffer.rowId; }
    // A list over a view: the row's joined record (blank when it has none) and its id
    // (0 when none); the whole row with its lookups.
    const data::Record* joinedRecord(int row) const;
    std::int64_t joinedRowId(int row) const;
    ListRow row(int row) const;
    // The joined file of a list over a view; nullptr for a plain list.
    data::FileAccess* joinedFile() { return view_ ? &view_->joined() : nullptr; }
    // A list over a view: the conditions the store tests (replacing the earlier ones);
    // the list reads its page again from the highlighted row. False for an unknown field.
    bool setConditions(const std::vector<ListCondition>& conditions);
    QString cellText(int row, int column) const;
    CellColours cellColours(int row, int column) const;
    // The group heading over a column (ListDeclaration::columnGroups); empty: none.
    QString groupHeading(int column) const;
    // The declaration's note on the highlighted record; empty while the list is empty.
    QString noteText() const;

    // --- moving -----------------------------------------------------------------
    // While the list's form is open the form's record is in the file's buffer: the
    // list does not move or read (these do nothing, a new page size waits).
    void highlight(int row);
    void down();
    void up();
    void pageDown();
    void pageUp();
    void home();
    void end();
    void move(Navigation navigation);
    // Reads the page again from its first row, keeping the highlighted row's place
    // (after ranges or outside changes).
    void refresh();
    // Reads one row of the page again where it stands (its record, its lookups and its
    // own values, ListDeclaration::readWithRow), after this window's own change of what
    // that row shows; the other rows stay as they were read. A record gone, moved in the
    // order or no longer of the list, and a list over a view, read the page again
    // (refresh).
    void rereadRow(int row);
    // Re-reads when a bound range value changed; true when it did. A child list whose
    // parent shows no row is empty.
    bool followRange();
    // The declaration's view conditions to the view when they changed; true when they did.
    bool followConditions();
    // A child list whose parent list shows no row: it shows none and its buttons are
    // disabled.
    bool withoutParentRow() const { return parent_ && parent_->highlighted_ < 0; }

    // --- following the changes of this program's windows ---------------------------
    // A table the list shows (its file, a view's joined file) was changed by a window
    // of this program since the page was last read (ChangeNotices).
    bool stale() const;
    // No window that this list's window called is open in its context: the list may
    // read its page now without taking the buffers from under that window.
    bool onTop() const;
    // Reads the page again where it is stale (a list that showed its end shows the end
    // again, with the new rows; else from where it stood), then its children; true when
    // it read. Nothing while the list's form is open.
    bool followChanges();

    // A list of a file of at least this many records sorted by a column without an index
    // takes its order once (Snapshot); tests take it of small files. Returns the earlier.
    static std::int64_t setOrderSnapshotFrom(std::int64_t records);

    // --- sort orders, headings, locator and query --------------------------------
    int sortOrderCount() const;
    int sortOrder() const { return tab_; }
    void setSortOrder(int tab);
    // Sorts by a column's key (0-based column of the declaration), or by the store's
    // order of its field's value (ListColumn::sortsByValue); the same column again
    // reverses the direction. Other columns do not sort.
    bool sortByColumn(int column);
    // Whether a click on the column's heading sorts the list.
    bool columnSorts(int column) const;
    int sortColumn() const { return sortColumn_; }  // -1: the sort order's own order
    bool ascending() const { return ascending_; }

    // A printable character, Space or Backspace for the locator; false when the list
    // has no locator in its current order.
    bool locatorKey(QChar key);
    bool locatorBackspace();
    const QString& locatorText() const { return locator_; }
    // Positions on the first row at or after a whole text in the active key's first free
    // component (a search entry of the window's own); false when the order has none.
    bool locateText(const QString& text);
    // Highlights the row of a record of the file (read with its row id), where the list
    // shows it; false when it does not.
    bool showRecord(const data::FileAccess::SavedBuffer& buffer);

    // Limits the rows to those whose sort column (the clicked one, else the first
    // column) passes the query (ListQuery, terms without a sign matched as `mode`
    // says), or the declaration's own query language; empty text shows all again. A
    // new sort column applies the text to it.
    void setQuery(const QString& text, QueryMode mode = QueryMode::StartsWith);
    const QString& queryText() const { return query_; }

    // --- buttons and forms -------------------------------------------------------
    bool isAvailable(ListAction action) const;  // shown and connected
    bool isEnabled(ListAction action) const;
    bool isEnabled(const ListExtraButton& button) const;
    // A button's check (ListButtons::check, ListExtraButton::check) on the highlighted
    // row: its message told, Passes for a button without one or not enabled now. A refusal
    // gives the focus to the list's rows (focusRows).
    ButtonCheck check(ListAction action);
    ButtonCheck check(const ListExtraButton& button);
    bool hasCheck(ListAction action) const { return action != ListAction::Close && bool(decl_.buttons.check); }
    // Presses a button: its check first (unless it ran on the focus), then Insert, Change,
    // Delete call the form; Select chooses; Close closes. `done` runs when the call ended
    // (at once when nothing was called or the check refused).
    void trigger(ListAction action, Continuation done = {}, PressCheck checked = PressCheck::Run);
    // Presses a button of the declaration's own (by a click or its key): nothing while it
    // is not enabled; its check first (unless it ran on the focus), then its action.
    void press(const ListExtraButton& button, PressCheck checked = PressCheck::Run);
    // Calls a form (the declaration's when empty) with a request, then re-reads the
    // page as after any form call, following navigation requests. In view mode
    // nothing is called and the answer is Cancelled.
    void callForm(Request request, Continuation done = {}, FormCall form = {});
    bool formOpen() const { return formOpen_; }
    // While the form is being called: it was called by a press of a button whose check
    // passed (ListButtons::check, at the press or as the button received the focus), so
    // that the form's call need not test (nor tell) again what the check tested.
    bool checkedByButton() const { return checkedCall_; }

    // --- marking -----------------------------------------------------------------
    // The marks of a marker list by row id: every row but the exceptions once all were
    // marked, else the rows marked one by one. A value: a pass takes its own copy.
    struct Marks {
        bool all = false;
        std::set<std::int64_t> ids;  // marked rows; with `all`: the rows unmarked since
        bool contains(std::int64_t id) const { return all != (ids.count(id) > 0); }
        bool empty() const { return !all && ids.empty(); }
    };
    void toggleMark(int row);
    bool isMarked(int row) const;
    // The rows marked one by one (empty while all are marked).
    const std::set<std::int64_t>& markedIds() const { return marks_.all ? noIds_ : marks_.ids; }
    const Marks& marks() const { return marks_; }
    // "Izberi vse": every row of the list, also those not on the page; while a query
    // limits the list, every row of that search (each read once), and marks made before
    // stay. Marks outlive a later query.
    void markAll();
    void clearMarks();
    bool allMarked() const { return (marks_.all && marks_.ids.empty()) || searchMarked_; }
    // Every row the list shows (its range, filter and query), also those not on the
    // page, in the list's order (a total over what the list shows). The buffers show the
    // highlighted row again afterwards.
    void forEachListed(const std::function<void(const ListRow&)>& take);

    // Every marked row of the list (its range and filter; whatever the query, since marks
    // outlive a search), in the list's order. The buffers show the highlighted row again
    // afterwards.
    void forEachMarked(const std::function<void(const ListRow&)>& take);

    // --- layout --------------------------------------------------------------------
    // Display order of the columns (declaration numbers, 0-based) and widths.
    const std::vector<int>& columnOrder() const { return layout_.order; }
    void setColumnOrder(std::vector<int> order);
    int columnWidth(int column) const { return layout_.widths[std::size_t(column)]; }
    void setColumnWidth(int column, int width);
    QString designHash() const;
    std::optional<Settings>& settings() { return settings_; }

    // Called after every change of the page or the highlight (the view repaints).
    std::function<void()> changed;
    // Called with true before the list takes the order of a large file once (one sort of
    // its rows by the store, which takes a while: a heading clicked, the list refreshed)
    // and with false when it is taken: the view shows that it is busy meanwhile.
    std::function<void(bool)> ordering;
    // Runs a long read of the store for the list (the order of a large file taken once, by
    // the store alone) and returns when it has returned: the view runs it off the window's
    // thread, with a progress window when it takes long. Unset: it runs here. The work
    // uses the list's data context, which nothing else uses until it returns.
    std::function<void(const std::function<void()>& work)> runLong;

    std::vector<std::unique_ptr<ListController>>& children() { return children_; }

    // The reads of rows that the lists of the program have begun so far. A record read
    // beside a list's rows (a related name) while this count stands is no older than the
    // last read of any list, so it may be shown again without reading it again.
    static std::uint64_t readsBegun();

private:
    using Position = data::ViewAccess::Position;
    struct PageRow {
        data::FileAccess::SavedBuffer buffer;
        Position position;  // just past this row
        // A list over a view: the joined record (none: the row has none) and the lookups.
        std::optional<data::FileAccess::SavedBuffer> joined;
        std::vector<std::optional<data::Record>> lookups;
        std::any extra;  // ListDeclaration::readWithRow
    };
    struct ActiveKey {
        int index = -1;  // in the file's layout; -1: the order of adding
        int fixed = 0;   // leading components held by the range
        bool noCase = true;
        int related = -1;  // a column sorted by a related record's field (ListColumn::sortsByRelated)
        // A column sorted by a value worked out for each row (ListColumn::sortsByComputed):
        // the rows are read through the sort order's key (`index`) and put in order once.
        int computed = -1;
    };

    ActiveKey activeKey() const;
    bool hasOrder(const ActiveKey& k) const;
    ActiveKey findActiveKey() const;
    QString activeKeyName() const;
    std::vector<data::Value> rangeValues() const;
    // The range's components of the sort order's key: slot and value.
    std::vector<std::pair<int, data::Value>> rangeFields() const;
    // The active key's values of a record (the range's own values in its components).
    std::vector<data::StoredValue> keyValuesOf(const data::Record& record) const;
    // At the first row whose first free key component is at or after `located`.
    Position positionAt(const QString& located) const;
    // Whether the locator reads what is typed as a date: a date field, a column shown as
    // a date that the list is sorted by, or a sort order that says so.
    bool locatesDate(const data::FileLayout& layout, int slot) const;
    Position startPosition() const;
    // A position just past a row, turned into one that reads the row itself first.
    Position inclusive(const Position& past, bool forward) const;
    // Just past a row of the file (and of its joined record).
    Position positionAfter(const data::FileAccess::SavedBuffer& buffer,
                           const std::optional<data::FileAccess::SavedBuffer>& joined) const;
    // The first free component of the active key: where the locator and a query that
    // starts with work. -1 when there is none.
    int locatorSlot() const;
    // The slot of the list's file whose value a column sorts by without a key; -1 when
    // it has a key or does not sort so.
    int valueOrderSlot(int column) const;
    // Whether a column sorts by a related record's field (its view is there and open).
    bool sortsByRelated(int column) const;
    // The value that a column's related order holds for a record (its related record's
    // field as the store keeps it, blank when there is none): read by the related key, or
    // taken from the related record read with the row.
    data::StoredValue relatedOrderValue(int column, const data::Record& record) const;
    data::StoredValue relatedOrderValue(int column, const data::Record* related) const;
    std::unique_ptr<data::ViewAccess> joinedOrderView(const ListColumn& c) const;
    // The list is ordered by a related or joined text, which the locator finds.
    bool locatesRelated() const;
    // The view's conditions, for the view's orders by a column too.
    bool setViewConditions(const std::vector<data::ViewAccess::Condition>& conditions);
    // Up to `count` accepted rows in a related order (as read()).
    std::vector<PageRow> readRelated(const Position& from, bool forward, int count);

    LocatorKind locatorKind() const;

    int queryColumn() const;
    // The slot a query that starts with can follow in key order; -1 when it is tested
    // row by row.
    int querySlot() const;
    // What every row read is tested against, worked out once per read: the range's
    // components that the key does not hold, the query's slot.
    struct RowTest {
        ActiveKey key;
        std::vector<std::pair<int, data::Value>> range;
        int querySlot = -1;
        // What the store tests: the range's components that the key does not hold and
        // the declaration's store filter, by slot.
        std::vector<std::pair<int, data::Value>> where;
    };
    RowTest rowTest() const;
    bool accepts(const ListRow& row, const RowTest& test) const;
    // The slot of a query that reads past the rows it refuses (not held by the key) on a
    // column that shows a field of the list's own record: the rows are read with that
    // field only and whole only when they pass. -1: rows are read whole.
    int queryScanSlot(const RowTest& test) const;
    // The part of accepts() that a row read with the query's field alone can answer.
    bool passesQuery(const ListRow& row, const RowTest& test) const;
    bool holdsWhere(const data::Record& record, const RowTest& test) const;
    bool passesQueryText(const ListRow& row) const;  // the query column's text (none: every row)
    ListRow rowOf(const PageRow& row) const;
    // The declaration's readWithRow for a row just read and accepted.
    void readExtra(PageRow& row) const;
    // Past the block of rows that start with the query (rows are in key order).
    bool pastQuery(const data::Record& record, bool forward, const RowTest& test) const;
    // Up to `count` accepted rows from a position, in display order forwards or back.
    std::vector<PageRow> read(const Position& from, bool forward, int count);
    std::vector<PageRow> readView(const Position& from, bool forward, int count);
    // A list of a large file sorted by a column that no index holds (its value, a kept
    // sort key, a related or joined field) takes the order once: the row ids in the
    // list's order, read by one sort of the store when the order is first read, and
    // taken again when the order, its range or conditions change, on refresh() and when
    // a table it reads changed (ChangeNotices). Pages are read from it by place: a row
    // deleted meanwhile is passed over, a row added shows once the order is taken again.
    struct Snapshot {
        std::uint64_t number = 0;  // 0: none taken
        bool taken = false;        // false: the file is small, its pages come from the store
        // What it was taken for.
        int tab = -1;
        int column = -1;
        bool ascending = true;
        std::vector<std::pair<int, data::Value>> where;
        std::uint64_t conditions = 0;
        std::vector<std::pair<int, std::uint64_t>> seen;
        // In the list's order: each row's id, and beside it, where a row's joined record
        // tells rows apart or shows in it (a list over a view, an order by joined rows),
        // its joined record's id (0: none); else that stays empty.
        std::vector<std::int64_t> ids;
        std::vector<std::int64_t> joinedIds;
        std::int64_t size() const { return std::int64_t(ids.size()); }
        std::int64_t joinedAt(std::int64_t place) const
        {
            return joinedIds.empty() ? 0 : joinedIds[std::size_t(place)];
        }
        // Place by row (a joined row's id too where a record has several), made when a
        // position of an earlier snapshot or a located row is looked for.
        std::unordered_map<std::int64_t, std::int64_t> places;
        std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> joinedPlaces;
        // The sorted field's values that the locator read at places, by place (nothing: the
        // row was gone), as they stood when read: each search halves the order from its
        // ends again, and typing on reads only the places it has not looked at before.
        std::unordered_map<std::int64_t, std::optional<data::Value>> located;
    };
    // Whether the active order is one that a snapshot serves (a column's order without an
    // index, of a file of the store).
    bool ordersBySnapshot() const;
    // The snapshot of the active order, taken (again) when due; false when the list reads
    // its pages from the store.
    bool snapshotReady(const RowTest& test);
    void takeSnapshot(const RowTest& test);
    // The order of a column sorted by a computed value (listcomputedorder.cpp): every row of
    // the list from `start` (its range and the store's conditions; the filter and the query
    // are tested as pages are read) read through the sort order's key, its value worked out
    // and the ids sorted by it. False when the rows cannot be read.
    // `joinedIds`: filled for a list over a view only.
    bool takeComputedOrder(const Position& start, std::vector<std::int64_t>& ids, std::vector<std::int64_t>& joinedIds);
    // The value a column shows in a row, before its picture.
    data::Value shownValue(const ListRow& row, int column) const;
    // The tables the active order reads, with their change counts.
    std::vector<std::pair<int, std::uint64_t>> orderTables() const;
    // Where reading from a position starts, as a point between places (twice the place of
    // a row; the point past the last row is twice the row count), in the list's order.
    std::int64_t snapshotPoint(const Position& from, bool forward);
    // The point of a located value (typed into the locator) in the snapshot, found by
    // halving the order and reading the value at a place, as the store would find it from
    // there; nothing where the value cannot be compared so (the store finds it then).
    std::optional<std::int64_t> locatedPoint(const Position& from, bool forward);
    // How the active order's values of the rows at these places compare with `sought` (the
    // store's form of a located value), read at once: one for each place, nothing for a
    // row gone meanwhile; nothing at all where the values are not compared here.
    std::optional<std::vector<std::optional<int>>> compareAtPlaces(const std::vector<std::int64_t>& places,
                                                                   const data::StoredValue& sought);
    // A row's place in the snapshot; -1 when it is not there.
    std::int64_t placeOf(std::int64_t rowId, std::int64_t joinedRowId, bool byJoinedRow);
    // Whether a position's row is found in an order taken once by its joined row too.
    static bool findsByJoinedRow(const Position& at);
    std::vector<PageRow> readSnapshot(const Position& from, bool forward, int count, const RowTest& test);
    // The rows of the store's order from a position, without the snapshot.
    std::vector<PageRow> readStore(const Position& from, bool forward, int count);
    static std::int64_t& snapshotFrom();
    Snapshot snapshot_;
    Snapshot previous_;  // the one before, for positions taken in it
    bool snapshotDue_ = false;
    std::uint64_t conditionsMoved_ = 0;
    // The records looked up during one read of rows, by lookup and key values: the rows
    // of one read that name the same record read it once.
    struct LookupCache {
        struct Entry {
            std::size_t lookup = 0;
            std::vector<data::Value> key;
            std::optional<data::Record> record;
        };
        std::vector<Entry> entries;
    };
    // The lookups of a row of a list over a view: their key fields of the row's own or its
    // joined record.
    std::vector<std::optional<data::Record>> lookUp(const data::Record& record, const data::Record* joined,
                                                    LookupCache& cache) const;
    // The page around the first row at or after `anchor`, that row at `index`.
    void fillAround(const Position& anchor, int index);
    void positionOn(const data::FileAccess::SavedBuffer& buffer, int index,
                    const std::optional<data::FileAccess::SavedBuffer>& joined = std::nullopt);
    void locate(const QString& text);
    QString cellTextOf(const ListRow& row, int column) const;
    // The value of a column's field in a row, as ListRow::value finds it by name; where
    // it stands is found once per column, since every row has records of the same files.
    data::Value fieldValue(const ListRow& row, int column) const;
    struct FieldPlace {
        enum class In : std::uint8_t { Unknown, Nowhere, Record, Joined, Lookups, ByName } in = In::Unknown;
        int slot = -1;
        std::vector<std::pair<int, int>> lookups;  // (lookup, slot) of the field's file, in order
    };
    FieldPlace findFieldPlace(const QString& field) const;
    const FieldPlace& fieldPlace(int column) const;  // found once per column
    // The row's records into the buffers (the joined file's too).
    void showRow(const PageRow& row);
    void showHighlighted();
    void notify();
    // The counts of the tables the page is read from, taken just before a whole page
    // is read.
    void noteRead();
    void afterForm(Request request, Response response, Continuation done, FormCall form);
    bool primeInsert();

    WindowContext& ctx_;
    ListController* parent_ = nullptr;  // a child list follows its parent's highlighted row
    std::shared_ptr<int> life_ = std::make_shared<int>();  // form calls that outlive the list find it gone
    const ListDeclaration& decl_;
    std::optional<Settings> settings_;
    data::FileAccess* file_ = nullptr;
    std::vector<Picture> pictures_;

    Request request_ = Request::None;
    Response response_ = Response::None;
    bool opened_ = false;
    bool closed_ = false;
    int ticket_ = 0;  // among the context's open windows
    bool formOpen_ = false;
    bool pressChecked_ = false;  // a press whose check passed calls the form next
    bool checkedCall_ = false;   // checkedByButton()
    std::optional<data::FileAccess::SavedBuffer> callerBuffer_;
    std::optional<data::FileAccess::SavedBuffer> callerJoined_;
    std::unique_ptr<data::ViewAccess> view_;  // a list over a view
    // By column: the view that reads the list's file in the order of a related record's
    // field (ListColumn::sortsByRelated), or in a list over a view the view in the order of
    // a joined or looked-up field; nullptr for the other columns.
    std::vector<std::unique_ptr<data::ViewAccess>> relatedViews_;
    std::vector<data::FileAccess*> relatedOpened_;  // the related files the list opened
    std::optional<data::Record> blankJoined_;
    mutable std::vector<FieldPlace> fieldPlaces_;  // by column
    bool queryPassesOften_ = false;  // the query's rows are read whole (read())
    std::vector<data::FileAccess*> lookupFiles_;
    std::vector<int> lookupKeys_;  // each lookup's key in its file (-1: none)
    std::vector<int> orderKeys_;   // each sort order's key in the list's file (-1: none)
    data::FileAccess::SavedPosition callerPosition_;

    int pageSize_ = 20;
    std::vector<PageRow> rows_;
    int highlighted_ = -1;
    // The page's last row was the list's last when it was read, and its first row the
    // list's first (false while not known).
    bool atEnd_ = false;
    bool atStart_ = true;
    // Each change-notice table the page is read from, with its count when it was read.
    std::vector<std::pair<int, std::uint64_t>> seen_;

    int tab_ = 0;
    int sortColumn_ = -1;
    mutable std::optional<std::pair<std::pair<int, int>, ActiveKey>> activeKeyOf_;  // for (tab_, sortColumn_)
    bool ascending_ = true;
    QString locator_;
    QString query_;
    std::function<bool(const QString&)> queryTest_;  // the query compiled (the declaration's language or ListQuery)
    bool queryFollowsKey_ = false;                   // plain text the cells start with: the key finds it
    std::vector<data::Value> lastRange_;
    std::vector<ListCondition> lastConditions_;  // the declaration's, as last given to the view

    Marks marks_;
    bool searchMarked_ = false;  // every row of the current search was marked
    // What marks a row: its record, or in a list over a view its joined record (one row
    // per stock record), or its record's negated id for a row without one.
    std::int64_t markId(const PageRow& row) const;
    // Every row from the list's start, in its order, with or without the query.
    void forEachRow(bool withQuery, const std::function<void(const PageRow&)>& take);
    static inline const std::set<std::int64_t> noIds_{};
    ListLayout layout_;
    std::vector<std::unique_ptr<ListController>> children_;
};

}  // namespace platform::ui
