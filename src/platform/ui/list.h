#pragma once
// The declaration of a list window: what one list of one data file shows and
// does. A list is a plain ListDeclaration run by ListController (headless) and
// shown by ListView; each list of the program is such a declaration plus the few
// hooks its window needs.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QIcon>
#include <QString>

#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/data/store.h"
#include "platform/ui/windowcontext.h"

namespace platform::ui {

class ListController;

// Where typed characters take the list (per sort order).
enum class LocatorKind : std::uint8_t {
    None,
    Step,         // one character: the first record at or after it; the same one again: one row down
    Incremental,  // up to 40 typed characters: the first record at or after the text
};

// How the query line limits the rows: to those whose sort column starts with or
// contains the text.
enum class QueryMode : std::uint8_t { StartsWith, Contains };

// A query language of a list's own: the query text turned once into a test of the
// sort column's text (trailing blanks cut).
using QueryLanguage = std::function<std::function<bool(const QString& cell)>(const QString& query)>;

// One row of a list: its file's record and, in a list over a view, the joined record
// (blank when the row has none) and the records looked up for the row.
struct ListRow {
    const data::Record& record;
    const data::Record* joined = nullptr;
    const std::vector<std::optional<data::Record>>* lookups = nullptr;  // none found: no record
    // What the declaration's `readWithRow` worked out for the row when it was read: none in
    // a list without one, empty while the row is tested (filter, query).
    const std::any* extra = nullptr;

    // A field of any of the row's records by full name ("ZALOGA:ZALOGA"); no value for
    // a field of a record that was not found, or of no record of the row.
    data::Value value(QStringView field) const
    {
        auto ofFile = [&field](const data::Record& r) {
            const qsizetype colon = field.indexOf(u':');
            return colon > 0 && field.left(colon).compare(r.prefix(), Qt::CaseInsensitive) == 0;
        };
        if (ofFile(record))
            return record.value(field);
        if (joined && ofFile(*joined))
            return joined->value(field);
        if (lookups)
            for (const std::optional<data::Record>& r : *lookups)
                if (r && ofFile(*r))
                    return r->value(field);
        return {};
    }
};

// A list over a view: each record of the list's file with every record of `file`
// whose first components of `key` equal the record's `link` fields, one row for each,
// and one row with a blank record of `file` when there is none. Rows follow the
// active key, then `key`'s further components. A pick leaves both files' buffers.
struct ListJoin {
    QString file;               // "ZALOGA"
    QString key;                // "ZALOGA:SIFRAKLJUC"
    std::vector<QString> link;  // fields of the list's file, by full name ("ARTIKLI:EAN")
};

// A record read by key for every row put into the page; columns name its fields. Not
// found: its columns stay empty.
struct ListLookup {
    QString file;               // "SFEM"
    QString key;                // "SFEM:SIFRAKLJUC"
    std::vector<QString> from;  // the row's fields (full names, also the joined file's) for the key's components
};

// A condition the store tests of every row of a list over a view, its value bound.
struct ListCondition {
    QString field;  // of the list's or the joined file; for Contains also a group
    data::ConditionOp op = data::ConditionOp::Equal;
    data::Value value;
    std::vector<data::Value> values;  // OneOf: any of these
};

// Widgets of a list's own under its table (fields of the highlighted record, a
// legend): `make` builds them once, `refresh` shows them again after every change of
// the page or the highlight.
struct ListPanel {
    std::function<QWidget*(ListController&)> make;
    std::function<void(QWidget*, ListController&)> refresh;
};

// A value the list reads whenever it refreshes (a global, a field of a parent's
// highlighted record, a constant).
using ValueSource = std::function<data::Value()>;
// A predicate over the record in the list's buffer.
using RecordTest = std::function<bool(const data::Record&)>;
// The list's form: a window procedure that opens the form in the list's context with
// a request; `done` runs when it closes, with the form's response. The record to
// change, delete or view is in the file's buffer; a form leaves the record it wrote
// there.
using FormCall = WindowProcedure;

struct ListSortOrder {
    QString caption;  // tab caption; ignored for a list with one sort order
    QString key;      // full key name ("SFENOTE:NAZIVKLJUC"); empty: the order of adding
    LocatorKind locator = LocatorKind::None;
    // Values of the key's leading components, in order: the list shows only records
    // that hold them. Read again on every refresh; a change re-reads the list.
    std::vector<ValueSource> range;
    // Further leading components after `range`: fields of another record of the list's
    // context, by full name ("SFGRUPE:SIFRA"), read from their buffer as `range` is. A
    // list bound so to a parent list's highlighted row (ListDeclaration::children)
    // follows it.
    std::vector<QString> rangeFrom;
    // The locator's component is a day number kept as a whole number: what is typed is
    // read as a date (day.month.year), as the column shows it.
    bool locatesDate = false;
};

// A field of another file that a list's records relate to (a name beside a code): the
// record of `file` whose key `key` the record's `link` fields fill whole, one at the most.
struct RelatedField {
    QString file;               // "SFPARTN"
    QString key;                // "SFPARTN:SIFRAKLJUC", unique
    std::vector<QString> link;  // fields of the list's file ("DOK:PARTNER")
    QString field;              // "SFPARTN:NAZIV"
};

struct CellColours {
    QColor foreground;  // invalid: the list's default
    QColor background;
    // The same cell while its row is highlighted; invalid: the list's highlight.
    QColor selectedForeground;
    QColor selectedBackground;
};

// A heading over neighbouring columns of the declaration ("NABAVA" over the quantity
// and the price received), shown above their own headings.
struct ListColumnGroup {
    QString heading;
    int first = 0;  // 0-based column of the declaration
    int count = 1;
};

// What a column that shows a value worked out from several records or files sorts by
// (ListColumn::sortsByComputed).
enum class ComputedOrder : std::uint8_t {
    None,
    Value,  // numbers, decimals and days by value (an empty value first)
    Text,   // the text the column shows, in the Slovenian order, small and capital letters alike
};

struct ListColumn {
    QString heading;
    QString field;                                       // field of the list's file ("SFENOTE:NAZIV")
    std::function<data::Value(const data::Record&)> computed;  // instead of a field
    QString picture;                                     // display picture ("@n3", "@s60"); empty: plain text
    int width = 10;                                      // characters
    Qt::Alignment alignment = Qt::AlignLeft;
    Qt::Alignment headingAlignment = Qt::AlignLeft;
    QString sortKey;                                     // key a click on the heading sorts by; empty: none
    std::function<CellColours(const data::Record&)> colours;
    // Instead of `colours`: of the whole row (a list over a view colours by the joined
    // record's fields).
    std::function<CellColours(const ListRow&)> rowColours;
    // Instead of a field: a value read for the row from another file of the list's
    // context (a related name). It must leave that file's buffer as it found it.
    std::function<data::Value(data::DataContext&, const data::Record&)> related;
    // Instead of a field: a value of the whole row (a list over a view shows a value of
    // the joined record that depends on the list's record).
    std::function<data::Value(const ListRow&)> rowValue;
    // Without a key: a click sorts by the store's order of the column's field (of the
    // list's own file: a number, a day, or a text whose sort key a key keeps), the
    // record's row id after it, so that equal values page in a fixed order. A column
    // `computed` from a field names that field in `field` to sort by it. In a list over a
    // view, a column of the joined file sorts so too (a row without a joined record as by
    // a blank value), the joined record's row id after the record's.
    bool sortsByValue = false;
    // In a list over a view: a click sorts by the store's order of a field of one of the
    // list's lookups (ListDeclaration::lookups) whose key the list's own fields fill whole,
    // unique (a unit's name by the product's unit code), a row without one as by a blank
    // value, the row ids after it.
    bool sortsByLookup = false;
    // Without a key: a click sorts by the store's order of a field of a related record (of
    // a list that is not over a view), a record without one as by a blank value, the row
    // id after it. The column shows that field (`related`, a lookup) as it likes.
    std::optional<RelatedField> sortsByRelated;
    // A column that shows a value worked out from other records or files (`rowValue`,
    // `related`, `computed`), which no store can order: a click sorts by that value, worked
    // out for every row of the list (its range and conditions) when the order is taken,
    // equal values by the row id. The list then pages through that order by place, in any
    // size of file (ListDeclaration::readWithRowPass works the rows' values out in one pass).
    ComputedOrder sortsByComputed = ComputedOrder::None;

    // Chained on column(), so that a declaration reads as a table:
    //     column("ŠIFRA", "SFENOTE:ENOTA", "@n3", 3).aligned(Qt::AlignCenter, Qt::AlignCenter)
    //         .sortedBy("SFENOTE:ENOTAKLJUC")
    ListColumn&& aligned(Qt::Alignment cell, Qt::Alignment head = Qt::AlignLeft) &&
    {
        alignment = cell;
        headingAlignment = head;
        return std::move(*this);
    }
    ListColumn&& sortedBy(QString key) && { sortKey = std::move(key); return std::move(*this); }
    ListColumn&& sortedByValue() &&
    {
        sortsByValue = true;
        return std::move(*this);
    }
    ListColumn&& sortedByLookup() &&
    {
        sortsByLookup = true;
        return std::move(*this);
    }
    // `on` false: the column does not sort so (a list that sorts only in some of its uses).
    ListColumn&& sortedByRelated(RelatedField by, bool on = true) &&
    {
        if (on)
            sortsByRelated = std::move(by);
        return std::move(*this);
    }
    // `on` false: the column does not sort so (a list that sorts only in some of its uses).
    ListColumn&& sortedByComputed(ComputedOrder as, bool on = true) &&
    {
        if (on)
            sortsByComputed = as;
        return std::move(*this);
    }
    ListColumn&& computedBy(std::function<data::Value(const data::Record&)> value) &&
    {
        computed = std::move(value);
        return std::move(*this);
    }
    ListColumn&& relatedBy(std::function<data::Value(data::DataContext&, const data::Record&)> value) &&
    {
        related = std::move(value);
        return std::move(*this);
    }
    ListColumn&& ofRow(std::function<data::Value(const ListRow&)> value) &&
    {
        rowValue = std::move(value);
        return std::move(*this);
    }
};

inline ListColumn column(QString heading, QString field, QString picture, int width)
{
    ListColumn c;
    c.heading = std::move(heading);
    c.field = std::move(field);
    c.picture = std::move(picture);
    c.width = width;
    return c;
}

// Rows in bands: the first, third, fifth ... row of the page on `band`, the
// highlighted row on `selected`, the text in black.
struct RowBands {
    QColor band;
    QColor selected;
    // The highlight of the rows between the bands (the second, fourth, ...); invalid:
    // `selected` as well.
    QColor otherSelected;
};

// The list's own buttons.
enum class ListAction : std::uint8_t { Select, Insert, Change, Delete, Close };

// What a button's check says about the highlighted row (ListButtons::check,
// ListExtraButton::check). The check tells its own message through the message service;
// a warning that leaves the action possible is told and passes.
enum class ButtonCheck : std::uint8_t {
    Passes,
    Refused,  // the action does not run; the focus goes to the list's rows
};

// A button whose caption is empty is not there: not shown, and its key and menu item
// do nothing.
struct ListButtons {
    QString select = QStringLiteral("&Izberi");
    QString insert = QStringLiteral("&Dodaj");
    QString change = QStringLiteral("&Spremeni");
    QString remove = QStringLiteral("&Briši");
    QString close = QStringLiteral("Zapri");
    QString removeTip;  // the delete button's tip, where the list gives it one
    // Further conditions on the highlighted record (a locked record refuses both).
    RecordTest changeAllowed;
    RecordTest deleteAllowed;
    // Whether a new record may be added now (the button, Ins and the menu follow it).
    std::function<bool(const ListController&)> insertAllowed;
    // The check of the select, insert, change and delete buttons, by the button: it runs
    // when the button receives the focus (Tab, backtab, a click), so that a refused
    // button tells so as the focus reaches it and the focus goes back to the rows, and
    // it guards every press that gives the button no focus (its key, Enter, a double
    // click, the menu). One click is checked once. Empty: no check.
    std::function<ButtonCheck(ListController&, ListAction)> check;
};

struct ListExtraButton {
    QString caption;
    std::function<bool(const ListController&)> enabled;  // empty: always
    std::function<void(ListController&)> action;
    int key = 0;  // a key of the list (Qt::Key_F5) that presses it too; 0: none
    QString tip;
    // It acts on the highlighted row: disabled while the list shows none (before
    // `enabled` is asked).
    bool needsRow = false;
    // A picture the button shows instead of its caption (the caption stays its name and
    // is shown when there is no picture).
    std::function<QIcon()> icon;
    // Its check, as ListButtons::check: on the focus and at a press that gives none.
    std::function<ButtonCheck(ListController&)> check;
    // What a press that its check refused still does (not a refusal as the focus arrives).
    std::function<void(ListController&)> refusedPress;
};

// A value a caller puts into its context's values for the picker it calls next (a
// lookup whose typed name several records start with): that picker opens on the record
// the caller left in the buffer, as with ListDeclaration::startsAtCallersRecord. The
// list takes the value when it opens.
inline const QString kPickerOpensOnCallersRecord = QStringLiteral("zv:PickerOpensOnCallersRecord");

struct ListDeclaration {
    QString procedure;  // names the settings section of the list's layout and position
    QString title;
    QString heading;    // a caption over the list (beside others in one window); empty: none
    QString headingTip;
    QString file;       // data-file label
    std::vector<ListSortOrder> sortOrders;  // one per tab; none means one without a key
    RecordTest filter;                      // records shown; empty: all
    // Conditions that the store tests (field by full name, value): only the records
    // that hold every value are read at all, so that a filter that passes few records
    // costs no more than the rows shown. Read again on every read of rows; a list whose
    // conditions changed is read again by its owner (home, end).
    std::function<std::vector<std::pair<QString, data::Value>>()> storeFilter;
    std::vector<ListColumn> columns;
    std::vector<ListColumnGroup> columnGroups;  // none: one row of headings
    // 0: the sort order's own order until a heading is clicked; n: sorted by column n's
    // key (ascending) unless the stored layout says otherwise.
    int defaultSortColumn = 0;
    // A click on the heading of a column without a key or a related order of its own
    // sorts by the value of the column's field (ListColumn::sortsByValue) wherever the
    // store can order that field: a list that sorts by every heading need not say so
    // column by column. Off: only the columns that say so sort.
    bool sortsColumnsByValue = false;
    ListButtons buttons;
    std::vector<ListExtraButton> extraButtons;
    FormCall form;
    // A text beside the buttons that follows the highlighted record (a lock field);
    // empty: none.
    std::function<QString(const data::Record&)> recordNote;
    std::optional<RowBands> rowBands;
    // The highlighted row's background in a list without bands; invalid: the style's.
    QColor selectedColour;
    QueryMode queryMode = QueryMode::StartsWith;  // the query line's first choice
    // Instead of the query modes: the list's own language (the query line then has no
    // mode choice). A query in it never follows the key.
    QueryLanguage queryLanguage;
    // Under the table; none when `make` is empty.
    ListPanel panel;
    // The list has closed (any way): its response is set, a cancelled pick's caller has
    // its buffer back, a plain list's buffer holds the highlighted record.
    std::function<void(ListController&)> closed;
    // A list shown inside another list's window (a child list): no query line and no
    // close button, and the insert, change and delete buttons only with a form.
    bool embedded = false;
    // Insert: the list primes the new record (range fields, initial values, reserved
    // number) before it calls the form; a form that primes itself turns this off.
    bool primesInsert = true;
    // Select: the list opens on the record the caller left in the buffer (read by its
    // row), when it is still there and shown; else at its start. A caller asks for it
    // for one call with kPickerOpensOnCallersRecord.
    bool startsAtCallersRecord = false;
    int listControl = 1;        // number of the list control in the layout keys
    bool keepsPosition = true;  // window position kept in the settings section
    // Lists limited by this list's highlighted row (their ranges read this file's buffer,
    // ListSortOrder::rangeFrom); the view shows them beside it, or under it (and the
    // panel) side by side when `childrenBelow`.
    std::vector<ListDeclaration> children;
    bool childrenBelow = false;
    // A marker list: Ctrl+click (and Ctrl+Space) marks and unmarks a row, the check box
    // "Izberi vse" (and Ctrl+A) marks every row of the list, clearing it unmarks them.
    bool marker = false;
    // A marker list that marks and unmarks a row by a plain click (Ctrl+click too).
    bool marksByClick = false;
    // A list over a view (see ListJoin); columns name fields of the joined file and of
    // the lookups as of the list's file.
    std::optional<ListJoin> join;
    // A list over a view: the conditions the store tests of every row (fields of either
    // file), read when the list opens and again, as a range, when it follows its range
    // (a value of the calling form's record). None: every row.
    std::function<std::vector<ListCondition>()> conditions;
    std::vector<ListLookup> lookups;
    // Worked out for every row put into the page, after its lookups (a document's figures
    // from its lines and payments), and kept with the row: a page shows what the store
    // held when it was read, and moving the highlight over it reads nothing again. Columns
    // show it through ListColumn::rowValue (ListRow::extra). It must leave the list's
    // file as it found it.
    std::function<std::any(const ListRow&)> readWithRow;
    // What readWithRow works out, for the many rows of a list at once (the figures of
    // many invoices read kind by kind instead of one by one): made when the order of a
    // column sorted by a computed value is taken, and called for each row of the list in
    // the order of its key. Empty: readWithRow, row by row.
    std::function<std::function<std::any(const ListRow&)>()> readWithRowPass;
    QString markAllCaption = QStringLiteral("Izberi vse");  // the marker list's check box
    QString markAllTip = QStringLiteral("Select all (Ctrl-A)");  // and its tip
};

}  // namespace platform::ui
