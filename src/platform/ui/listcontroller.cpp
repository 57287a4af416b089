#include "platform/ui/listcontroller.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include <QCryptographicHash>
#include <QScopeGuard>

#include "platform/core/text.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listquery.h"
#include "platform/ui/lookup.h"

namespace platform::ui {
namespace {

using data::FileAccess;
using data::StoredValue;
using data::Value;

// ListController::readsBegun().
std::atomic<std::uint64_t> rowReadsBegun{0};

// A query's scan reads rows with its field alone until, after the first kScanTrial
// rows, more than one in kScanPassShare has passed: then reading them whole costs less
// than reading each that passes again.
constexpr int kScanTrial = 4;
constexpr int kScanPassShare = 4;

// A key by its full name; an alias's keys carry the alias's prefix. -1 when unknown.
int keyIndex(const data::FileAccess& file, const QString& name)
{
    if (name.isEmpty())
        return -1;
    const auto& keys = file.def().keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (name.compare(qs(keys[i].name), Qt::CaseInsensitive) == 0)
            return int(i);
    return file.record().layout().keyOf(name);
}

QString formatted(const Picture& picture, const Value& v)
{
    if (std::holds_alternative<std::monostate>(v))
        return {};
    if (!picture.isValid())
        return data::valueText(v);
    if (auto i = std::get_if<std::int64_t>(&v))
        return picture.format(static_cast<long long>(*i));
    if (auto d = std::get_if<Decimal>(&v))
        return picture.format(*d);
    return picture.format(data::valueText(v));
}

// A day typed into the locator of a date component: the whole date, day.month.year (as
// a date is shown); nothing while the text is no whole date yet.
std::optional<DayNumber> locatedDay(const QString& located)
{
    static const Picture kTyped = Picture::parse(u"@D06.");
    const auto day = kTyped.deformatDate(located);
    return day && *day != kNoDate ? day : std::nullopt;
}

// The first or last possible value of a component in the direction the list reads
// the key (so that the other components do not hide rows of a located block).
StoredValue extreme(const data::FileLayout& layout, int slot, bool highest)
{
    const StoredValue blank = layout.toStored(slot, layout.blank(slot));
    if (std::holds_alternative<std::int64_t>(blank))
        return highest ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    if (std::holds_alternative<double>(blank))
        return highest ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return highest ? QString(8, QChar(0xFFFF)) : QString();
}

}  // namespace

ListController::ListController(WindowContext& context, const ListDeclaration& declaration,
                               std::optional<Settings> settings)
    : ctx_(context), decl_(declaration), settings_(std::move(settings)), file_(context.data().file(declaration.file))
{
    if (decl_.join && file_) {
        if (data::FileAccess* joined = context.data().file(decl_.join->file)) {
            view_ = std::make_unique<data::ViewAccess>(*file_, *joined, decl_.join->key, decl_.join->link);
            blankJoined_ = joined->record();
            blankJoined_->clear();
        }
    }
    // Keys are found by name once: a page's rows and lookups use them row by row.
    for (const ListLookup& l : decl_.lookups) {
        lookupFiles_.push_back(context.data().file(l.file));
        lookupKeys_.push_back(lookupFiles_.back() ? keyIndex(*lookupFiles_.back(), l.key) : -1);
    }
    for (const ListSortOrder& order : decl_.sortOrders)
        orderKeys_.push_back(file_ ? keyIndex(*file_, order.key) : -1);
    // A column sorted by a related record's field reads the list's file joined to that
    // record's file, in the order of the field.
    for (const ListColumn& c : decl_.columns) {
        relatedViews_.emplace_back();
        if (decl_.join) {
            relatedViews_.back() = joinedOrderView(c);
            continue;
        }
        data::FileAccess* related =
            c.sortsByRelated && file_ && !decl_.join ? context.data().file(c.sortsByRelated->file) : nullptr;
        if (!related)
            continue;
        auto view = std::make_unique<data::ViewAccess>(*file_, *related, c.sortsByRelated->key, c.sortsByRelated->link);
        // One row for each of the list's records: a key that may find several does not sort.
        if (view->orderByJoined(c.sortsByRelated->field) && !view->ordersByJoinedRows())
            relatedViews_.back() = std::move(view);
    }
    for (const ListColumn& c : decl_.columns) {
        pictures_.push_back(Picture::parse(c.picture));
        layout_.order.push_back(int(layout_.widths.size()));
        layout_.widths.push_back(c.width);
    }
}

// A list over a view orders by a column of its joined file, or of a lookup whose unique
// key the list's own fields fill, through the same view ordered by that field.
std::unique_ptr<data::ViewAccess> ListController::joinedOrderView(const ListColumn& c) const
{
    if (!view_ || !c.sortKey.isEmpty() || c.related || c.rowValue)
        return nullptr;
    auto view =
        std::make_unique<data::ViewAccess>(view_->primary(), view_->joined(), decl_.join->key, decl_.join->link);
    if (view_->isJoinedField(c.field))
        return (c.sortsByValue || decl_.sortsColumnsByValue) && view->orderByJoined(c.field) ? std::move(view)
                                                                                             : nullptr;
    if (!c.sortsByLookup)
        return nullptr;
    const qsizetype colon = c.field.indexOf(u':');
    for (std::size_t i = 0; i < decl_.lookups.size(); ++i) {
        data::FileAccess* f = lookupFiles_[i];
        if (!f || colon <= 0 ||
            QStringView(c.field).left(colon).compare(f->record().prefix(), Qt::CaseInsensitive) != 0)
            continue;
        const ListLookup& l = decl_.lookups[i];
        return view->orderByLookup(*f, l.key, l.from, c.field) ? std::move(view) : nullptr;
    }
    return nullptr;
}

ListController::~ListController()
{
    if (opened_ && !closed_)
        close();
}

// --- opening and closing ------------------------------------------------------------

bool ListController::open()
{
    if (!file_ || opened_)
        return false;
    bool onCallersRecord = decl_.startsAtCallersRecord;
    if (parent_) {
        request_ = parent_->request_ == Request::View ? Request::View : Request::None;
    } else {
        request_ = ctx_.zahtevaOkna;
        ctx_.zahtevaOkna = Request::None;
        ctx_.odzivOkna = Response::None;
        onCallersRecord = ctx_.values.take(kPickerOpensOnCallersRecord).toBool() || onCallersRecord;
    }
    bool opens = file_->open() == data::Status::Ok;
    if (opens && decl_.join) {
        opens = view_ && view_->isValid() && view_->joined().open() == data::Status::Ok;
        if (!opens)
            (void)file_->close();  // the list does not open; what the close shows was shown
    }
    for (data::FileAccess* f : lookupFiles_)
        if (opens && f && f->open() != data::Status::Ok)
            f = nullptr;  // its columns stay empty
    for (const auto& view : relatedViews_) {
        // A list over a view orders through files it opens anyway.
        data::FileAccess* related = view && !view_ ? &view->joined() : nullptr;
        if (opens && related &&
            std::find(relatedOpened_.begin(), relatedOpened_.end(), related) == relatedOpened_.end() &&
            related->open(data::Report::Quiet) == data::Status::Ok)
            relatedOpened_.push_back(related);  // else its column does not sort
    }
    if (!opens) {
        response_ = Response::Cancelled;
        closed_ = true;
        if (!parent_)
            ctx_.odzivOkna = response_;
        return false;
    }
    opened_ = true;
    if (!parent_)
        ticket_ = ctx_.windowOpened([this] { close(); });
    if (selectMode()) {
        callerBuffer_ = file_->saveBuffer();
        callerPosition_ = file_->savePosition();
        if (view_)
            callerJoined_ = view_->joined().saveBuffer();
    }
    std::optional<ListSort> sort;
    if (settings_) {
        if (const auto stored = readListLayout(*settings_, decl_.procedure, decl_.listControl, designHash(),
                                               int(decl_.columns.size())))
            layout_ = *stored;
        sort = readListSort(*settings_, decl_.procedure, decl_.listControl);
    }
    const int sortColumn = sort ? sort->column : decl_.defaultSortColumn;
    if (sortColumn >= 1 && sortColumn <= int(decl_.columns.size()) && columnSorts(sortColumn - 1)) {
        sortColumn_ = sortColumn - 1;
        ascending_ = sort ? sort->ascending : true;
    }
    for (const ListDeclaration& child : decl_.children) {
        auto c = std::make_unique<ListController>(ctx_, child, settings_);
        c->parent_ = this;
        children_.push_back(std::move(c));
    }
    lastRange_ = rangeValues();
    followConditions();
    home();
    if (selectMode() && onCallersRecord && callerBuffer_->rowId != 0) {
        file_->restoreBuffer(*callerBuffer_);
        if (file_->reget(data::Report::Quiet) != data::Status::Ok) {
            home();
        } else if (view_) {
            // The caller's record's first row that the view shows; else the start.
            const std::int64_t id = file_->rowId();
            positionOn(file_->saveBuffer(), 0);
            if (highlighted_ < 0 || rowId(highlighted_) != id)
                home();
        } else if (accepts(ListRow{file_->record()}, rowTest())) {
            positionOn(file_->saveBuffer(), 0);
        } else {
            home();
        }
    }
    for (auto& c : children_)
        c->open();
    return true;
}

void ListController::close()
{
    if (!opened_ || closed_)
        return;
    if (ticket_)
        ctx_.windowClosed(std::exchange(ticket_, 0));
    for (auto& c : children_)
        c->close();
    if (settings_ && !decl_.procedure.isEmpty()) {
        layout_.sortColumn = sortColumn_ + 1;
        layout_.ascending = ascending_;
        writeListLayout(*settings_, decl_.procedure, decl_.listControl, designHash(), layout_);
    }
    if (response_ != Response::Completed)
        response_ = Response::Cancelled;
    if (callerBuffer_) {
        if (response_ != Response::Completed) {
            file_->restoreBuffer(*callerBuffer_);
            if (callerJoined_)
                view_->joined().restoreBuffer(*callerJoined_);
        }
        file_->restorePosition(callerPosition_);
    }
    for (data::FileAccess* f : lookupFiles_)
        if (f && f->isOpen())
            (void)f->close();  // read only: nothing to complete
    if (view_)
        (void)view_->joined().close();  // read only here
    for (data::FileAccess* f : std::exchange(relatedOpened_, {}))
        (void)f->close();  // read only
    (void)file_->close();  // shows what the file could not complete; the list closes anyway
    closed_ = true;
    if (!parent_)
        ctx_.odzivOkna = response_;
    if (decl_.closed)
        decl_.closed(*this);
    notify();
}

bool ListController::select()
{
    if (!isEnabled(ListAction::Select))
        return false;
    const PageRow& chosen = rows_[std::size_t(highlighted_)];
    showRow(chosen);
    if (file_->reget() != data::Status::Ok ||
        (view_ && chosen.joined && view_->joined().reget(data::Report::Quiet) != data::Status::Ok)) {
        refresh();
        return false;
    }
    response_ = Response::Completed;
    close();
    return true;
}

// --- keys and positions ----------------------------------------------------------------

// The list reads through a key or the order on a field's value; else in the order of adding.
bool ListController::hasOrder(const ActiveKey& k) const
{
    return k.related >= 0 || file_->record().layout().keySlots(k.index) != nullptr;
}

QString ListController::activeKeyName() const
{
    if (sortColumn_ >= 0)
        return decl_.columns[std::size_t(sortColumn_)].sortKey;  // empty: the order on its value
    return decl_.sortOrders.empty() ? QString() : decl_.sortOrders[std::size_t(tab_)].key;
}

// Looked up once per sort order and column: every row read is tested against it.
ListController::ActiveKey ListController::activeKey() const
{
    const std::pair<int, int> order{tab_, sortColumn_};
    if (!activeKeyOf_ || activeKeyOf_->first != order)
        activeKeyOf_.emplace(order, findActiveKey());
    return activeKeyOf_->second;
}

ListController::ActiveKey ListController::findActiveKey() const
{
    ActiveKey k;
    const data::FileLayout& layout = file_->record().layout();
    QString name = activeKeyName();
    const bool computed = sortColumn_ >= 0 && name.isEmpty() &&
                          decl_.columns[std::size_t(sortColumn_)].sortsByComputed != ComputedOrder::None;
    if (computed) {
        // Read through the sort order's key, its range held as in that order.
        name = decl_.sortOrders.empty() ? QString() : decl_.sortOrders[std::size_t(tab_)].key;
        k.computed = sortColumn_;
    }
    if (!computed && sortColumn_ >= 0 && name.isEmpty() && sortsByRelated(sortColumn_)) {
        // The range and the filter are tested by the store as further conditions.
        data::ViewAccess& view = *relatedViews_[std::size_t(sortColumn_)];
        k.related = sortColumn_;
        k.noCase = view.orderFile().record().layout().orderIgnoresCase(view.joinedOrder());
        return k;
    }
    k.index = keyIndex(*file_, name);
    if (const int slot = !computed && sortColumn_ >= 0 && name.isEmpty() ? valueOrderSlot(sortColumn_) : -1;
        slot >= 0) {
        k.index = data::columnOrder(slot);
        k.noCase = layout.orderIgnoresCase(slot);
    } else if (k.index < 0) {
        return k;
    } else {
        k.noCase = file_->storageDef().keys[std::size_t(k.index)].noCase;
    }
    // The range belongs to the sort order's key; another key holds as much of it as
    // its own leading components match, the rest is tested row by row.
    if (decl_.sortOrders.empty())
        return k;
    const ListSortOrder& order = decl_.sortOrders[std::size_t(tab_)];
    const int tabKey = orderKeys_[std::size_t(tab_)];
    if (tabKey < 0)
        return k;
    const auto& rangeSlots = layout.keys()[std::size_t(tabKey)].members;
    const auto& members = layout.keySlots(k.index)->members;
    const std::size_t n = std::min(order.range.size() + order.rangeFrom.size(), rangeSlots.size());
    while (std::size_t(k.fixed) < n && std::size_t(k.fixed) < members.size() && members[std::size_t(k.fixed)] == rangeSlots[std::size_t(k.fixed)])
        ++k.fixed;
    return k;
}

std::vector<Value> ListController::rangeValues() const
{
    std::vector<Value> values;
    if (decl_.sortOrders.empty())
        return values;
    const ListSortOrder& order = decl_.sortOrders[std::size_t(tab_)];
    for (const ValueSource& source : order.range)
        values.push_back(source ? source() : Value{});
    for (const QString& field : order.rangeFrom)
        values.push_back(FieldRef::resolve(ctx_.data(), field).value());
    return values;
}

// The range's components of the sort order's key, by slot.
std::vector<std::pair<int, Value>> ListController::rangeFields() const
{
    std::vector<std::pair<int, Value>> fields;
    if (decl_.sortOrders.empty())
        return fields;
    const data::FileLayout& layout = file_->record().layout();
    const int key = orderKeys_[std::size_t(tab_)];
    if (key < 0)
        return fields;
    const auto& members = layout.keys()[std::size_t(key)].members;
    const std::vector<Value> values = rangeValues();
    for (std::size_t i = 0; i < values.size() && i < members.size(); ++i)
        fields.emplace_back(members[i], layout.normalized(members[i], values[i]));
    return fields;
}

std::vector<StoredValue> ListController::keyValuesOf(const data::Record& record) const
{
    std::vector<StoredValue> values;
    const ActiveKey k = activeKey();
    if (!hasOrder(k))
        return values;
    if (k.related >= 0)
        return {relatedOrderValue(k.related, record)};
    const data::FileLayout& layout = record.layout();
    const auto& members = layout.keySlots(k.index)->members;
    const auto range = k.fixed > 0 ? rangeFields() : std::vector<std::pair<int, Value>>{};
    for (std::size_t i = 0; i < members.size(); ++i)
        values.push_back(layout.toStored(members[i], int(i) < k.fixed ? range[i].second : record.at(members[i])));
    return values;
}

ListController::Position ListController::positionAt(const QString& located) const
{
    const ActiveKey k = activeKey();
    Position at;
    FileAccess::SavedPosition& p = at.primary;
    p.key = k.index;
    p.fixed = k.fixed;
    p.from = data::SeekFrom::AtValues;
    if (!hasOrder(k)) {
        p.from = data::SeekFrom::Start;
        return at;
    }
    if (k.related >= 0) {
        data::ViewAccess& view = *relatedViews_[std::size_t(k.related)];
        p.values.push_back(view.orderFile().record().layout().toStored(view.joinedOrder(), Value(located)));
        return at;
    }
    const data::FileLayout& layout = file_->record().layout();
    const data::KeySlots& key = *layout.keySlots(k.index);
    // A date is located by the day typed; text that is no whole date yet stays at the start.
    std::optional<DayNumber> day;
    bool atStart = false;
    if (k.fixed < int(key.members.size()) && locatesDate(layout, key.members[std::size_t(k.fixed)])) {
        day = locatedDay(located);
        atStart = !day;
    }
    const auto range = rangeFields();
    for (std::size_t i = 0; i < key.members.size(); ++i) {
        const int slot = key.members[i];
        if (int(i) < k.fixed)
            p.values.push_back(layout.toStored(slot, range[i].second));
        else if (int(i) == k.fixed)
            p.values.push_back(layout.toStored(slot, day ? Value(std::int64_t{*day}) : Value(located)));
        else
            p.values.push_back(extreme(layout, slot, key.descending[i] == ascending_));
    }
    if (atStart)
        p.from = data::SeekFrom::Start;
    return at;
}

bool ListController::locatesDate(const data::FileLayout& layout, int slot) const
{
    if (layout.slotList()[std::size_t(slot)].field->type == data::FieldType::Date)
        return true;
    if (sortColumn_ >= 0)
        return Picture::parse(decl_.columns[std::size_t(sortColumn_)].picture).kind() == Picture::Kind::Date;
    return tab_ >= 0 && std::size_t(tab_) < decl_.sortOrders.size() && decl_.sortOrders[std::size_t(tab_)].locatesDate;
}

ListController::Position ListController::startPosition() const
{
    Position p = positionAt(QString());
    p.primary.from = data::SeekFrom::Start;
    return p;
}

ListController::Position ListController::inclusive(const Position& past, bool forward) const
{
    // Rows with equal key values follow in the order of their ids: reading on from
    // the id just before (or after, against the key) starts with the row itself. A
    // joined record's rows follow its key's components and ids alike.
    Position p = past;
    p.side = forward ? -1 : 1;
    if (p.ordinal >= 0)
        return p;  // a place in the list's order taken once
    p.idShift = forward == ascending_ ? -1 : 1;
    (p.withinRow || p.byJoinedRow ? p.joinedRowId : p.primary.rowId) += p.idShift;
    return p;
}

ListController::Position ListController::positionAfter(const FileAccess::SavedBuffer& buffer,
                                                       const std::optional<FileAccess::SavedBuffer>& joined) const
{
    FileAccess::SavedPosition p;
    p.key = activeKey().index;
    p.fixed = activeKey().fixed;
    p.from = data::SeekFrom::AfterRow;
    p.rowId = buffer.rowId;
    if (view_ && activeKey().related >= 0) {
        // Ordered by a joined or looked-up field: its value, the row id, the joined row's id.
        data::ViewAccess& order = *relatedViews_[std::size_t(activeKey().related)];
        p.values = {order.orderValue(buffer.record, joined ? &joined->record : nullptr)};
        Position at{p};
        at.byJoinedRow = order.ordersByJoinedRows();
        at.joinedRowId = at.byJoinedRow && joined ? joined->rowId : 0;
        return at;
    }
    p.values = keyValuesOf(buffer.record);
    if (!view_)
        return Position{p};
    return view_->positionAfter(p, joined);
}

int ListController::valueOrderSlot(int column) const
{
    if (column < 0 || column >= int(decl_.columns.size()))
        return -1;
    const ListColumn& c = decl_.columns[std::size_t(column)];
    if (!(c.sortsByValue || decl_.sortsColumnsByValue) || !c.sortKey.isEmpty() || c.related || c.rowValue ||
        c.sortsByComputed != ComputedOrder::None)
        return -1;
    const int slot = file_->record().slotOf(c.field);
    return file_->record().layout().ordersBy(slot) ? slot : -1;
}

bool ListController::sortsByRelated(int column) const
{
    if (column < 0 || column >= int(relatedViews_.size()) || !relatedViews_[std::size_t(column)] ||
        !decl_.columns[std::size_t(column)].sortKey.isEmpty())
        return false;
    data::ViewAccess& view = *relatedViews_[std::size_t(column)];
    if (view_)
        return view.joinable();  // its files are the list's own
    return std::find(relatedOpened_.begin(), relatedOpened_.end(), &view.joined()) != relatedOpened_.end() &&
           view.joinable();
}

data::StoredValue ListController::relatedOrderValue(int column, const data::Record* related) const
{
    data::ViewAccess& view = *relatedViews_[std::size_t(column)];
    const data::FileLayout& layout = view.joined().record().layout();
    const int slot = view.joinedOrder();
    return layout.toStored(slot, related ? related->at(slot) : layout.blank(slot));
}

data::StoredValue ListController::relatedOrderValue(int column, const data::Record& record) const
{
    const RelatedField& by = *decl_.columns[std::size_t(column)].sortsByRelated;
    data::FileAccess& related = relatedViews_[std::size_t(column)]->joined();
    std::vector<Value> key;
    for (const QString& field : by.link)
        key.push_back(record.value(field));
    std::vector<Value> found;
    if (related.readFieldsAt(by.key, key, {QStringView(by.field)}, found, data::Report::Quiet) != data::Status::Ok ||
        found.empty())
        return relatedOrderValue(column, nullptr);
    const int slot = relatedViews_[std::size_t(column)]->joinedOrder();
    return related.record().layout().toStored(slot, found.front());
}

bool ListController::columnSorts(int column) const
{
    if (column < 0 || column >= int(decl_.columns.size()))
        return false;
    const ListColumn& c = decl_.columns[std::size_t(column)];
    if (!c.sortKey.isEmpty())
        return keyIndex(*file_, c.sortKey) >= 0;
    return c.sortsByComputed != ComputedOrder::None || valueOrderSlot(column) >= 0 || sortsByRelated(column);
}

int ListController::locatorSlot() const
{
    const ActiveKey k = activeKey();
    if (!hasOrder(k) || k.related >= 0 || k.computed >= 0)  // nothing the store finds a typed text in
        return -1;
    const auto& members = file_->record().layout().keySlots(k.index)->members;
    return k.fixed < int(members.size()) ? members[std::size_t(k.fixed)] : -1;
}

bool ListController::locatesRelated() const
{
    const int column = activeKey().related;
    if (column < 0)
        return false;
    data::ViewAccess& view = *relatedViews_[std::size_t(column)];
    const data::FieldDef& field = *view.orderFile().record().layout().slotList()[std::size_t(view.joinedOrder())].field;
    return field.type == data::FieldType::Text || field.type == data::FieldType::ZText;
}

LocatorKind ListController::locatorKind() const
{
    if (activeKey().related >= 0)  // on the related text; a number is not typed
        return locatesRelated() ? LocatorKind::Incremental : LocatorKind::None;
    if (locatorSlot() < 0)
        return LocatorKind::None;
    if (sortColumn_ >= 0)
        return LocatorKind::Incremental;
    return decl_.sortOrders.empty() ? LocatorKind::None : decl_.sortOrders[std::size_t(tab_)].locator;
}

// --- reading ---------------------------------------------------------------------------

int ListController::queryColumn() const { return sortColumn_ >= 0 ? sortColumn_ : 0; }

ListController::RowTest ListController::rowTest() const
{
    RowTest t;
    t.key = activeKey();
    t.range = rangeFields();
    t.range.erase(t.range.begin(), t.range.begin() + std::min<std::ptrdiff_t>(t.key.fixed, std::ssize(t.range)));
    t.querySlot = querySlot();
    t.where = t.range;
    if (decl_.storeFilter) {
        const data::Record& record = file_->record();
        for (const auto& [field, value] : decl_.storeFilter()) {
            const int slot = record.slotOf(field);
            if (slot >= 0)
                t.where.emplace_back(slot, record.layout().normalized(slot, value));
        }
    }
    return t;
}

ListRow ListController::rowOf(const PageRow& row) const
{
    const std::any* extra = decl_.readWithRow ? &row.extra : nullptr;
    if (!view_)
        return ListRow{row.buffer.record, nullptr, decl_.lookups.empty() ? nullptr : &row.lookups, extra};
    return ListRow{row.buffer.record, row.joined ? &row.joined->record : &*blankJoined_, &row.lookups, extra};
}

void ListController::readExtra(PageRow& row) const
{
    if (decl_.readWithRow)
        row.extra = decl_.readWithRow(rowOf(row));
}

std::uint64_t ListController::readsBegun() { return rowReadsBegun.load(std::memory_order_relaxed); }

int ListController::queryScanSlot(const RowTest& test) const
{
    if (!queryTest_ || test.querySlot >= 0 || decl_.columns.empty())
        return -1;
    const int column = queryColumn();
    const ListColumn& c = decl_.columns[std::size_t(column)];
    if (c.rowValue || c.related || c.computed)
        return -1;
    const FieldPlace& place = fieldPlace(column);
    return place.in == FieldPlace::In::Record ? place.slot : -1;
}

bool ListController::holdsWhere(const data::Record& record, const RowTest& test) const
{
    for (const auto& [slot, value] : test.where)
        if (!(record.at(slot) == value))
            return false;
    return true;
}

bool ListController::passesQueryText(const ListRow& row) const
{
    if (query_.isEmpty() || decl_.columns.empty() || !queryTest_)
        return true;
    const int column = queryColumn();
    const ListColumn& c = decl_.columns[std::size_t(column)];
    // A text under a text picture shows as it is held, cut to the picture's width: the
    // test takes it without a copy when nothing is cut.
    const Picture& picture = pictures_[std::size_t(column)];
    if (picture.kind() == Picture::Kind::Text && !c.rowValue && !c.related && !c.computed) {
        const FieldPlace& place = fieldPlace(column);
        if (place.in == FieldPlace::In::Record)
            if (const auto* text = std::get_if<QString>(&row.record.at(place.slot))) {
                const QStringView shown =
                    QStringView(*text).first(std::min<qsizetype>(text->size(), picture.width())).trimmed();
                return queryTest_(shown.size() == text->size() ? *text : shown.toString());
            }
    }
    return queryTest_(cellTextOf(row, column).trimmed());
}

bool ListController::passesQuery(const ListRow& row, const RowTest& test) const
{
    return holdsWhere(row.record, test) && passesQueryText(row);
}

bool ListController::accepts(const ListRow& row, const RowTest& test) const
{
    return holdsWhere(row.record, test) && (!decl_.filter || decl_.filter(row.record)) && passesQueryText(row);
}

int ListController::querySlot() const
{
    if (query_.isEmpty() || !queryFollowsKey_ || decl_.columns.empty())
        return -1;
    const ListColumn& column = decl_.columns[std::size_t(queryColumn())];
    const int slot = locatorSlot();
    if (slot < 0 || column.computed || column.related || column.rowValue ||
        file_->record().slotOf(column.field) != slot)
        return -1;
    const data::FieldType type = file_->record().layout().slotList()[std::size_t(slot)].field->type;
    return type == data::FieldType::Text || type == data::FieldType::ZText ? slot : -1;
}

bool ListController::pastQuery(const data::Record& record, bool forward, const RowTest& test) const
{
    const int slot = test.querySlot;
    if (slot < 0)
        return false;
    const ActiveKey& k = test.key;
    const QString head = data::valueText(record.at(slot)).left(query_.size());
    const int cmp = k.noCase ? compareSlovenianNoCase(head, query_) : compareSlovenian(head, query_);
    const auto& key = *record.layout().keySlots(k.index);
    const bool descending = key.descending[std::size_t(k.fixed)] == ascending_;
    const int order = descending ? -cmp : cmp;
    return forward ? order > 0 : order < 0;
}

std::vector<ListController::PageRow> ListController::read(const Position& from, bool forward, int count)
{
    if (ordersBySnapshot()) {
        const RowTest test = rowTest();
        if (snapshotReady(test)) {
            rowReadsBegun.fetch_add(1, std::memory_order_relaxed);
            return readSnapshot(from, forward, count, test);
        }
    }
    return readStore(from, forward, count);
}

std::vector<ListController::PageRow> ListController::readStore(const Position& from, bool forward, int count)
{
    rowReadsBegun.fetch_add(1, std::memory_order_relaxed);
    if (activeKey().related >= 0)
        return readRelated(from, forward, count);
    if (view_)
        return readView(from, forward, count);
    std::vector<PageRow> out;
    if (count <= 0)
        return out;
    const bool storeForward = forward == ascending_;
    const RowTest test = rowTest();
    FileAccess::SavedPosition position = from.primary;
    position.where = test.where;
    file_->restorePosition(position, count);
    // A query that most rows fail reads only its field of each row, and the rows that
    // pass whole; once a good part of the rows pass, every row is read whole again, in
    // this read and the next ones of the same query.
    const int scanSlot = queryPassesOften_ ? -1 : queryScanSlot(test);
    int scanned = 0, passed = 0;
    if (scanSlot >= 0)
        file_->setStepSlots({scanSlot});
    const auto wholeAgain = qScopeGuard([this, scanSlot] {
        if (scanSlot >= 0)
            file_->setStepSlots({});
    });
    LookupCache cache;
    while (int(out.size()) < count) {
        const data::Status s = storeForward ? file_->next() : file_->previous();
        if (s != data::Status::Ok)
            break;
        const data::Record& record = file_->record();
        if (pastQuery(record, forward, test))
            break;
        if (scanSlot >= 0 && file_->readsStepSlots()) {
            ++scanned;
            if (!passesQuery(ListRow{record, nullptr, nullptr}, test))
                continue;
            ++passed;
            if (scanned >= kScanTrial && passed * kScanPassShare > scanned) {
                queryPassesOften_ = true;
                file_->setStepSlots({});  // the rows after this one come whole
            }
            if (file_->reget(data::Report::Quiet) != data::Status::Ok)
                continue;  // gone since
        }
        std::vector<std::optional<data::Record>> lookups;
        if (!decl_.lookups.empty())
            lookups = lookUp(record, nullptr, cache);
        if (accepts(ListRow{record, nullptr, decl_.lookups.empty() ? nullptr : &lookups}, test)) {
            out.push_back({file_->saveBuffer(), Position{file_->savePosition()}, std::nullopt, std::move(lookups), {}});
            readExtra(out.back());
        }
    }
    return out;
}

std::vector<ListController::PageRow> ListController::readView(const Position& from, bool forward, int count)
{
    std::vector<PageRow> out;
    if (count <= 0)
        return out;
    const bool storeForward = forward == ascending_;
    const RowTest test = rowTest();
    Position at = from;
    std::vector<data::ViewAccess::Row> batch;
    LookupCache lookups;
    while (int(out.size()) < count) {
        const int wanted = count - int(out.size());
        if (view_->read(at, storeForward ? data::ReadDirection::Forward : data::ReadDirection::Backward, wanted,
                        batch) != data::Status::Ok)
            break;
        for (data::ViewAccess::Row& row : batch) {
            PageRow page{std::move(row.primary), {}, std::move(row.joined), {}};
            page.position = positionAfter(page.buffer, page.joined);
            at = page.position;
            if (pastQuery(page.buffer.record, forward, test))
                return out;
            page.lookups = lookUp(page.buffer.record, page.joined ? &page.joined->record : nullptr, lookups);
            if (accepts(rowOf(page), test)) {
                readExtra(page);
                out.push_back(std::move(page));
            }
        }
        if (int(batch.size()) < wanted)
            break;
    }
    return out;
}

std::vector<ListController::PageRow> ListController::readRelated(const Position& from, bool forward, int count)
{
    std::vector<PageRow> out;
    if (count <= 0)
        return out;
    const RowTest test = rowTest();
    const int column = test.key.related;
    data::ViewAccess& view = *relatedViews_[std::size_t(column)];
    const data::ReadDirection direction =
        forward == ascending_ ? data::ReadDirection::Forward : data::ReadDirection::Backward;
    Position at = from;
    at.primary.where = test.where;
    std::vector<data::ViewAccess::Row> batch;
    LookupCache cache;
    while (int(out.size()) < count) {
        const int wanted = count - int(out.size());
        if (view.read(at, direction, wanted, batch) != data::Status::Ok)
            break;
        for (data::ViewAccess::Row& row : batch) {
            // A list over a view keeps the joined record; another list reads the related
            // record for its order alone.
            PageRow page{std::move(row.primary), {}, view_ ? std::move(row.joined) : std::nullopt, {}};
            if (view_) {
                page.position = positionAfter(page.buffer, page.joined);
            } else {
                FileAccess::SavedPosition& past = page.position.primary;
                past.from = data::SeekFrom::AfterRow;
                past.values = {relatedOrderValue(column, row.joined ? &row.joined->record : nullptr)};
                past.rowId = page.buffer.rowId;
            }
            at = page.position;
            at.primary.where = test.where;
            if (view_ || !decl_.lookups.empty())
                page.lookups = lookUp(page.buffer.record, page.joined ? &page.joined->record : nullptr, cache);
            if (accepts(rowOf(page), test)) {
                readExtra(page);
                out.push_back(std::move(page));
            }
        }
        if (int(batch.size()) < wanted)
            break;
    }
    return out;
}

std::vector<std::optional<data::Record>> ListController::lookUp(const data::Record& record,
                                                                 const data::Record* joined, LookupCache& cache) const
{
    // A lookup's key may take fields of the records looked up before it.
    std::vector<std::optional<data::Record>> found;
    found.reserve(decl_.lookups.size());
    const ListRow row{record, joined, &found};
    for (std::size_t i = 0; i < decl_.lookups.size(); ++i) {
        data::FileAccess* f = lookupFiles_[i];
        const ListLookup& l = decl_.lookups[i];
        const int key = f && f->isOpen() ? lookupKeys_[i] : -1;
        if (key < 0) {
            found.emplace_back();
            continue;
        }
        const auto& members = f->record().layout().keys()[std::size_t(key)].members;
        std::vector<data::Value> values;
        for (std::size_t c = 0; c < l.from.size() && c < members.size(); ++c)
            values.push_back(row.value(l.from[c]));
        // A row without that record (a key field it does not have) finds none.
        if (std::any_of(values.begin(), values.end(),
                        [](const data::Value& v) { return std::holds_alternative<std::monostate>(v); })) {
            found.emplace_back();
            continue;
        }
        const auto known = std::find_if(cache.entries.begin(), cache.entries.end(),
                                        [&](const LookupCache::Entry& e) { return e.lookup == i && e.key == values; });
        if (known != cache.entries.end()) {
            found.push_back(known->record);
            continue;
        }
        const FileAccess::SavedBuffer buffer = f->saveBuffer();
        const FileAccess::SavedPosition position = f->savePosition();
        f->record().clear();
        for (std::size_t c = 0; c < values.size(); ++c)
            f->record().setAt(members[c], values[c]);
        if (f->fetch(l.key, data::Report::Quiet) == data::Status::Ok)
            found.emplace_back(f->record());
        else
            found.emplace_back();
        f->restoreBuffer(buffer);
        f->restorePosition(position);
        cache.entries.push_back({i, std::move(values), found.back()});
    }
    return found;
}

void ListController::fillAround(const Position& anchor, int index)
{
    index = std::clamp(index, 0, pageSize_ - 1);
    noteRead();
    if (withoutParentRow()) {
        rows_.clear();
        highlighted_ = -1;
        atStart_ = atEnd_ = true;
        return showHighlighted();
    }
    // One row past the page tells whether the page ends the list.
    std::vector<PageRow> after = read(anchor, true, pageSize_ + 1);
    atEnd_ = int(after.size()) <= pageSize_;
    if (!atEnd_)
        after.pop_back();
    // Nothing lies before the list's start: a list read from there (its opening, Home, a
    // child list following its parent's row) reads once. Elsewhere the rows before the
    // anchor fill the page.
    const bool fromStart = anchor.primary.from == data::SeekFrom::Start;
    const int wanted = fromStart ? 0 : after.empty() ? pageSize_ : std::max(index, pageSize_ - int(after.size()));
    std::vector<PageRow> before = fromStart       ? std::vector<PageRow>{}
                                  : after.empty() ? read(anchor, false, wanted)
                                                  : read(after.front().position, false, wanted);
    atStart_ = fromStart || int(before.size()) < wanted ||
               (wanted == 0 && !after.empty() && read(after.front().position, false, 1).empty());
    const int first = int(before.size());
    rows_.assign(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
    rows_.insert(rows_.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    // Keep the anchor row's place: trim before it only as far as the page needs.
    if (int(rows_.size()) > pageSize_) {
        const int dropFront = std::max(0, first - index);
        const int fromFront = std::min(dropFront, int(rows_.size()) - pageSize_);
        rows_.erase(rows_.begin(), rows_.begin() + fromFront);
        atStart_ = atStart_ && fromFront == 0;
        atEnd_ = atEnd_ && int(rows_.size()) <= pageSize_;
        rows_.erase(rows_.begin() + pageSize_, rows_.end());
        highlighted_ = after.empty() ? int(rows_.size()) - 1 : first - fromFront;
    } else {
        highlighted_ = after.empty() ? int(rows_.size()) - 1 : first;
    }
    showHighlighted();
}

void ListController::positionOn(const FileAccess::SavedBuffer& buffer, int index,
                                const std::optional<FileAccess::SavedBuffer>& joined)
{
    // A list whose rows all stood on its page (a document's lines or payments) reads them
    // again from its start, once, as its opening did, and finds the record among them;
    // only when they no longer fit the page is the page read around the record.
    if (!view_ && querySlot() < 0 && int(rows_.size()) < pageSize_ && !withoutParentRow()) {
        noteRead();
        std::vector<PageRow> all = read(startPosition(), true, pageSize_);
        const auto at = std::ranges::find_if(all, [&](const PageRow& r) { return r.buffer.rowId == buffer.rowId; });
        if (int(all.size()) < pageSize_ && at != all.end()) {
            highlighted_ = int(at - all.begin());
            rows_ = std::move(all);
            atStart_ = atEnd_ = true;
            showHighlighted();
            return;
        }
    }
    fillAround(inclusive(positionAfter(buffer, joined), true), index);
}

// --- the page ----------------------------------------------------------------------------

void ListController::setPageSize(int rows)
{
    rows = std::max(1, rows);
    if (rows == pageSize_)
        return;  // the page stands as it was read
    pageSize_ = rows;
    if (!opened_ || closed_ || formOpen_)  // a form that closes has the page read again
        return;
    if (highlighted_ >= pageSize_) {  // a smaller page still shows the highlighted row, last
        fillAround(inclusive(rows_[std::size_t(highlighted_)].position, true), pageSize_ - 1);
        return;
    }
    refresh();
}

QString ListController::cellTextOf(const ListRow& row, int column) const
{
    return formatted(pictures_[std::size_t(column)], shownValue(row, column));
}

data::Value ListController::shownValue(const ListRow& row, int column) const
{
    const ListColumn& c = decl_.columns[std::size_t(column)];
    if (c.rowValue)
        return c.rowValue(row);
    if (c.related)
        return c.related(ctx_.data(), row.record);
    return c.computed ? c.computed(row.record) : fieldValue(row, column);
}

ListController::FieldPlace ListController::findFieldPlace(const QString& field) const
{
    using In = FieldPlace::In;
    const qsizetype colon = field.indexOf(u':');
    const auto ofFile = [&](const data::Record& r) {
        return colon > 0 && QStringView(field).left(colon).compare(r.prefix(), Qt::CaseInsensitive) == 0;
    };
    const auto plain = [&](const data::Record& r, In in) {
        const int slot = r.slotOf(field);
        return slot >= 0 ? FieldPlace{in, slot, {}} : FieldPlace{In::ByName, -1, {}};  // a group: by its name
    };
    if (ofFile(file_->record()))
        return plain(file_->record(), In::Record);
    if (blankJoined_ && ofFile(*blankJoined_))
        return plain(*blankJoined_, In::Joined);
    FieldPlace place{In::Nowhere, -1, {}};
    for (std::size_t i = 0; i < lookupFiles_.size(); ++i) {
        if (!lookupFiles_[i] || !ofFile(lookupFiles_[i]->record()))
            continue;
        const int slot = lookupFiles_[i]->record().slotOf(field);
        if (slot < 0)
            return FieldPlace{In::ByName, -1, {}};
        place.in = In::Lookups;
        place.lookups.emplace_back(int(i), slot);
    }
    return place;
}

const ListController::FieldPlace& ListController::fieldPlace(int column) const
{
    if (fieldPlaces_.empty())
        fieldPlaces_.resize(decl_.columns.size());
    FieldPlace& place = fieldPlaces_[std::size_t(column)];
    if (place.in == FieldPlace::In::Unknown)
        place = findFieldPlace(decl_.columns[std::size_t(column)].field);
    return place;
}

data::Value ListController::fieldValue(const ListRow& row, int column) const
{
    using In = FieldPlace::In;
    const FieldPlace& place = fieldPlace(column);
    switch (place.in) {
    case In::Record: return row.record.at(place.slot);
    case In::Joined:
        if (row.joined)
            return row.joined->at(place.slot);
        break;
    case In::Lookups:
        if (!row.lookups)
            return {};
        for (const auto& [lookup, slot] : place.lookups)
            if (std::size_t(lookup) < row.lookups->size())
                if (const std::optional<data::Record>& r = (*row.lookups)[std::size_t(lookup)])
                    return r->at(slot);
        return {};
    case In::Nowhere: return {};
    case In::Unknown:
    case In::ByName: break;
    }
    return row.value(decl_.columns[std::size_t(column)].field);
}

QString ListController::cellText(int row, int column) const { return cellTextOf(this->row(row), column); }

CellColours ListController::cellColours(int row, int column) const
{
    const ListColumn& c = decl_.columns[std::size_t(column)];
    CellColours colours = c.rowColours ? c.rowColours(this->row(row))
                          : c.colours  ? c.colours(rowRecord(row))
                                       : CellColours{};
    if (!colours.selectedBackground.isValid() && decl_.rowBands && decl_.rowBands->otherSelected.isValid() &&
        row % 2 == 1)
        colours.selectedBackground = decl_.rowBands->otherSelected;
    return colours;
}

QString ListController::groupHeading(int column) const
{
    for (const ListColumnGroup& g : decl_.columnGroups)
        if (column >= g.first && column < g.first + g.count)
            return g.heading;
    return {};
}

ListRow ListController::row(int row) const { return rowOf(rows_[std::size_t(row)]); }

const data::Record* ListController::joinedRecord(int row) const
{
    if (!view_)
        return nullptr;
    const PageRow& r = rows_[std::size_t(row)];
    return r.joined ? &r.joined->record : &*blankJoined_;
}

std::int64_t ListController::joinedRowId(int row) const
{
    const PageRow& r = rows_[std::size_t(row)];
    return r.joined ? r.joined->rowId : 0;
}

void ListController::showRow(const PageRow& row)
{
    if (!view_)
        return file_->restoreBuffer(row.buffer);
    view_->show(row.buffer, row.joined);
}

bool ListController::setConditions(const std::vector<ListCondition>& conditions)
{
    if (!view_)
        return false;
    std::vector<data::ViewAccess::Condition> c;
    for (const ListCondition& l : conditions)
        c.push_back({l.field, l.op, l.value, l.values});
    if (!setViewConditions(c))
        return false;
    if (opened_ && !closed_ && !formOpen_) {
        if (rows_.empty())
            home();
        else
            positionOn(rows_[std::size_t(highlighted_)].buffer, highlighted_, rows_[std::size_t(highlighted_)].joined);
    }
    return true;
}

QString ListController::noteText() const
{
    return decl_.recordNote && highlighted_ >= 0 ? decl_.recordNote(rowRecord(highlighted_)) : QString();
}

void ListController::showHighlighted()
{
    if (highlighted_ >= 0)
        showRow(rows_[std::size_t(highlighted_)]);
    for (auto& c : children_)
        c->followRange();
    notify();
}

void ListController::notify()
{
    if (changed)
        changed();
}

// --- moving ----------------------------------------------------------------------------------

void ListController::highlight(int row)
{
    if (formOpen_ || row < 0 || row >= rowCount())
        return;
    highlighted_ = row;
    showHighlighted();
}

void ListController::down()
{
    if (formOpen_ || rows_.empty())
        return;
    if (highlighted_ < rowCount() - 1)
        return highlight(highlighted_ + 1);
    std::vector<PageRow> more = read(rows_.back().position, true, 1);
    if (more.empty()) {
        atEnd_ = true;
        return notify();
    }
    atEnd_ = false;  // not known until the next step down
    if (rowCount() >= pageSize_) {
        rows_.erase(rows_.begin());
        atStart_ = false;
    }
    rows_.push_back(std::move(more.front()));
    highlight(rowCount() - 1);
}

void ListController::up()
{
    if (formOpen_ || rows_.empty())
        return;
    if (highlighted_ > 0)
        return highlight(highlighted_ - 1);
    std::vector<PageRow> more = read(rows_.front().position, false, 1);
    if (more.empty()) {
        atStart_ = true;
        return notify();
    }
    atStart_ = false;  // not known until the next step up
    if (rowCount() >= pageSize_) {
        rows_.pop_back();
        atEnd_ = false;
    }
    rows_.insert(rows_.begin(), std::move(more.front()));
    highlight(0);
}

void ListController::pageDown()
{
    if (formOpen_ || rows_.empty())
        return;
    std::vector<PageRow> more = read(rows_.back().position, true, pageSize_);
    const bool atEnd = int(more.size()) < pageSize_;
    atEnd_ = atEnd;
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    if (rowCount() > pageSize_) {
        rows_.erase(rows_.begin(), rows_.begin() + (rowCount() - pageSize_));
        atStart_ = false;
    }
    highlight(atEnd ? rowCount() - 1 : highlighted_);
}

void ListController::pageUp()
{
    if (formOpen_ || rows_.empty())
        return;
    std::vector<PageRow> more = read(rows_.front().position, false, pageSize_);
    const bool atStart = int(more.size()) < pageSize_;
    atStart_ = atStart;
    rows_.insert(rows_.begin(), std::make_move_iterator(more.rbegin()), std::make_move_iterator(more.rend()));
    if (rowCount() > pageSize_) {
        rows_.erase(rows_.begin() + pageSize_, rows_.end());
        atEnd_ = false;
    }
    highlight(atStart ? 0 : highlighted_);
}

void ListController::home()
{
    if (formOpen_)
        return;
    locator_.clear();
    fillAround(startPosition(), 0);
}

void ListController::end()
{
    if (formOpen_)
        return;
    locator_.clear();
    Position from = startPosition();
    if (querySlot() >= 0) {  // from the end of the block of rows that start with the query
        const ActiveKey k = activeKey();
        const bool descending = file_->record().layout().keySlots(k.index)->descending[std::size_t(k.fixed)];
        from = positionAt(descending != ascending_ ? query_ + QString(8, QChar(0xFFFF)) : query_);
    }
    noteRead();
    std::vector<PageRow> last;
    if (!withoutParentRow())
        last = read(from, false, pageSize_);
    atEnd_ = true;
    atStart_ = int(last.size()) < pageSize_;
    rows_.assign(std::make_move_iterator(last.rbegin()), std::make_move_iterator(last.rend()));
    highlighted_ = rowCount() - 1;
    showHighlighted();
}

void ListController::move(Navigation navigation)
{
    switch (navigation) {
    case Navigation::Forward: down(); break;
    case Navigation::Backward: up(); break;
    case Navigation::PageForward: pageDown(); break;
    case Navigation::PageBackward: pageUp(); break;
    case Navigation::First: home(); break;
    case Navigation::Last: end(); break;
    case Navigation::None:
    case Navigation::Insert: break;
    }
}

void ListController::refresh()
{
    if (formOpen_)
        return;
    snapshotDue_ = true;  // the order is taken again
    if (rows_.empty())
        return home();
    const int keep = highlighted_;
    const std::int64_t kept = keep >= 0 ? rows_[std::size_t(keep)].buffer.rowId : 0;
    fillAround(inclusive(rows_.front().position, true), 0);
    // The first row may have moved down the page (rows read before it to fill the page):
    // the highlighted row keeps its place below it, and stays highlighted where rows came
    // before it.
    const int first = std::max(highlighted_, 0);
    for (int r = first + keep; keep >= 0 && r < rowCount(); ++r)
        if (rows_[std::size_t(r)].buffer.rowId == kept && (!view_ || r == first + keep))
            return highlight(r);
    highlight(std::min(first + keep, rowCount() - 1));
}

void ListController::rereadRow(int row)
{
    if (formOpen_ || row < 0 || row >= rowCount())
        return;
    if (view_)
        return refresh();
    // Read as a page reads (the same statement), one row from the row itself on.
    std::vector<PageRow> again = read(inclusive(rows_[std::size_t(row)].position, true), true, 1);
    if (again.empty() || again.front().buffer.rowId != rows_[std::size_t(row)].buffer.rowId)
        return refresh();
    rows_[std::size_t(row)] = std::move(again.front());
    if (highlighted_ >= 0)
        showRow(rows_[std::size_t(highlighted_)]);
    notify();
}

bool ListController::followRange()
{
    if (!opened_ || closed_)
        return false;
    if (withoutParentRow()) {
        // Nothing to show; the next parent row is read whatever its values.
        const bool shown = !rows_.empty() || !lastRange_.empty();
        lastRange_.clear();
        if (shown)
            home();
        return shown;
    }
    std::vector<Value> values = rangeValues();
    const bool conditionsMoved = followConditions();
    if (values == lastRange_ && !conditionsMoved)
        return false;
    lastRange_ = std::move(values);
    home();
    return true;
}

bool ListController::setViewConditions(const std::vector<data::ViewAccess::Condition>& conditions)
{
    if (!view_->setConditions(conditions))
        return false;
    ++conditionsMoved_;
    for (const auto& view : relatedViews_)  // the view's orders by a column
        if (view)
            (void)view->setConditions(conditions);
    return true;
}

bool ListController::followConditions()
{
    if (!view_ || !decl_.conditions)
        return false;
    std::vector<ListCondition> conditions = decl_.conditions();
    const auto same = [](const ListCondition& a, const ListCondition& b) {
        return a.field == b.field && a.op == b.op && a.value == b.value && a.values == b.values;
    };
    if (std::equal(conditions.begin(), conditions.end(), lastConditions_.begin(), lastConditions_.end(), same))
        return false;
    std::vector<data::ViewAccess::Condition> c;
    for (const ListCondition& l : conditions)
        c.push_back({l.field, l.op, l.value, l.values});
    (void)setViewConditions(c);  // a field of neither file: no condition at all
    lastConditions_ = std::move(conditions);
    return true;
}

// --- sort orders, headings, locator and query ------------------------------------------------------

int ListController::sortOrderCount() const { return std::max<int>(1, int(decl_.sortOrders.size())); }

void ListController::setSortOrder(int tab)
{
    if (formOpen_ || tab < 0 || tab >= sortOrderCount())
        return;
    tab_ = tab;
    sortColumn_ = -1;
    ascending_ = true;
    lastRange_ = rangeValues();
    home();
}

bool ListController::sortByColumn(int column)
{
    if (formOpen_ || !columnSorts(column))
        return false;
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    locator_.clear();
    if (rows_.empty())
        home();
    else
        positionOn(rows_[std::size_t(highlighted_)].buffer, 0, rows_[std::size_t(highlighted_)].joined);
    return true;
}

void ListController::locate(const QString& text) { fillAround(positionAt(text), 0); }

bool ListController::locatorKey(QChar key)
{
    const LocatorKind kind = locatorKind();
    if (formOpen_ || kind == LocatorKind::None)
        return false;
    if (kind == LocatorKind::Step) {
        const Qt::CaseSensitivity cs = activeKey().noCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (!locator_.isEmpty() && locator_.compare(QString(key), cs) == 0) {
            down();
            return true;
        }
        locator_ = QString(key);
    } else {
        if (locator_.size() >= kLocatorLength)
            return true;
        locator_.append(key);
    }
    locate(locator_);
    return true;
}

bool ListController::locateText(const QString& text)
{
    if (formOpen_ || (locatorSlot() < 0 && !locatesRelated()))
        return false;
    locator_ = text;
    locate(locator_);
    return true;
}

bool ListController::showRecord(const FileAccess::SavedBuffer& buffer)
{
    if (formOpen_ || closed_ || buffer.rowId == 0)
        return false;
    locator_.clear();
    positionOn(buffer, 0);
    return highlighted_ >= 0 && rowId(highlighted_) == buffer.rowId;
}

bool ListController::locatorBackspace()
{
    const LocatorKind kind = locatorKind();
    if (formOpen_ || kind == LocatorKind::None)
        return false;
    if (kind == LocatorKind::Step || locator_.isEmpty()) {
        locator_.clear();
        return true;
    }
    locator_.chop(1);
    locate(locator_);
    return true;
}

void ListController::setQuery(const QString& text, QueryMode mode)
{
    if (formOpen_)
        return;
    query_ = text.trimmed();
    searchMarked_ = false;
    queryPassesOften_ = false;
    queryTest_ = nullptr;
    queryFollowsKey_ = false;
    if (!query_.isEmpty() && decl_.queryLanguage) {
        queryTest_ = decl_.queryLanguage(query_);
    } else if (!query_.isEmpty()) {
        // The list's own language, on the query column's cells read back through its picture.
        ListQuery parsed = ListQuery::parse(query_, mode);
        queryFollowsKey_ = parsed.isPlainStartsWith();
        queryTest_ = [this, parsed = std::move(parsed)](const QString& cell) {
            return parsed.matches(cell, decl_.columns[std::size_t(queryColumn())].picture);
        };
    }
    locator_.clear();
    if (querySlot() >= 0)
        locate(query_);
    else
        fillAround(startPosition(), 0);
}

// --- buttons and forms ---------------------------------------------------------------------

bool ListController::isAvailable(ListAction action) const
{
    switch (action) {
    case ListAction::Select: return selectMode() && !decl_.buttons.select.isEmpty();
    case ListAction::Insert: return request_ != Request::View && bool(decl_.form) && !decl_.buttons.insert.isEmpty();
    case ListAction::Change: return request_ != Request::View && bool(decl_.form) && !decl_.buttons.change.isEmpty();
    case ListAction::Delete: return request_ != Request::View && bool(decl_.form) && !decl_.buttons.remove.isEmpty();
    case ListAction::Close: return !decl_.buttons.close.isEmpty();  // a list on a form has none
    }
    return false;
}

bool ListController::isEnabled(ListAction action) const
{
    if (!isAvailable(action) || closed_ || formOpen_ || withoutParentRow())
        return false;
    const bool any = highlighted_ >= 0;
    switch (action) {
    case ListAction::Select: return any;
    case ListAction::Insert: return !decl_.buttons.insertAllowed || decl_.buttons.insertAllowed(*this);
    case ListAction::Change:
        return any && (!decl_.buttons.changeAllowed || decl_.buttons.changeAllowed(rowRecord(highlighted_)));
    case ListAction::Delete:
        return any && (!decl_.buttons.deleteAllowed || decl_.buttons.deleteAllowed(rowRecord(highlighted_)));
    case ListAction::Close: return !decl_.buttons.close.isEmpty();  // a list on a form has none
    }
    return false;
}

bool ListController::isEnabled(const ListExtraButton& button) const
{
    if (closed_ || formOpen_ || withoutParentRow() || (button.needsRow && highlighted_ < 0))
        return false;
    return !button.enabled || button.enabled(*this);
}

ButtonCheck ListController::check(ListAction action)
{
    if (!hasCheck(action) || !isEnabled(action))
        return ButtonCheck::Passes;
    const ButtonCheck verdict = decl_.buttons.check(*this, action);
    if (verdict == ButtonCheck::Refused)
        focusRows(*this);
    return verdict;
}

ButtonCheck ListController::check(const ListExtraButton& button)
{
    if (!button.check || !isEnabled(button))
        return ButtonCheck::Passes;
    const ButtonCheck verdict = button.check(*this);
    if (verdict == ButtonCheck::Refused)
        focusRows(*this);
    return verdict;
}

void ListController::press(const ListExtraButton& button, PressCheck checked)
{
    if (!isEnabled(button) || !button.action)
        return;
    if (checked == PressCheck::Run && check(button) == ButtonCheck::Refused) {
        if (button.refusedPress)
            button.refusedPress(*this);
        return;
    }
    button.action(*this);
}

void ListController::trigger(ListAction action, Continuation done, PressCheck checked)
{
    if (!isEnabled(action) || (checked == PressCheck::Run && check(action) == ButtonCheck::Refused)) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    // Taken by the form's call.
    pressChecked_ = hasCheck(action) && action != ListAction::Select;
    switch (action) {
    case ListAction::Select: select(); break;
    case ListAction::Close: close(); break;
    case ListAction::Insert: return callForm(Request::Insert, std::move(done));
    case ListAction::Change: return callForm(Request::Change, std::move(done));
    case ListAction::Delete: return callForm(Request::Delete, std::move(done));
    }
    if (done)
        done(response_);
}

bool ListController::primeInsert()
{
    file_->record().clear();
    for (const auto& [slot, value] : rangeFields())
        file_->record().setAt(slot, value);
    return file_->prime(data::Priming::KeepBuffer) == data::Status::Ok;
}

void ListController::callForm(Request request, Continuation done, FormCall form)
{
    const FormCall call = form ? std::move(form) : decl_.form;
    const bool checked = std::exchange(pressChecked_, false);
    auto answer = [&done](Response r) {
        if (done)
            done(r);
    };
    if (request_ == Request::View || !call || closed_ || formOpen_)
        return answer(Response::Cancelled);
    if (request != Request::Insert) {
        if (rows_.empty())
            return answer(Response::Cancelled);
        showRow(rows_[std::size_t(highlighted_)]);
        if (file_->reget() != data::Status::Ok) {  // gone meanwhile
            refresh();
            return answer(Response::Cancelled);
        }
    } else if (decl_.primesInsert && !primeInsert()) {
        refresh();
        return answer(Response::Cancelled);
    }
    ctx_.zahtevaPomika = 0;
    ctx_.zahtevaOkna = request;
    formOpen_ = true;
    checkedCall_ = checked;
    notify();
    std::weak_ptr<int> alive = life_;
    call(ctx_, request, [this, alive, request, done = std::move(done), call](Response response) mutable {
        if (!alive.expired())
            afterForm(request, response, std::move(done), std::move(call));
    });
}

void ListController::afterForm(Request request, Response response, Continuation done, FormCall form)
{
    formOpen_ = false;
    checkedCall_ = false;
    ctx_.zahtevaOkna = Request::None;
    if (response != Response::Completed)
        response = Response::Cancelled;
    if (closed_) {
        if (done)
            done(response);
        return;
    }
    const int keep = std::max(0, highlighted_);
    if (response == Response::Completed)
        snapshotDue_ = true;  // what the form wrote shows in the order taken again
    if (response == Response::Completed && request != Request::Delete && file_->rowId() != 0)
        positionOn(file_->saveBuffer(), keep);
    else if (rows_.empty())
        home();
    else
        refresh();

    const auto navigation = static_cast<Navigation>(ctx_.zahtevaPomika);
    if (navigation != Navigation::None) {
        ctx_.zahtevaPomika = 0;
        const std::int64_t before = highlighted_ >= 0 ? rows_[std::size_t(highlighted_)].buffer.rowId : 0;
        move(navigation);
        const bool moved = highlighted_ >= 0 && rows_[std::size_t(highlighted_)].buffer.rowId != before;
        if (navigation == Navigation::Insert || moved)
            return callForm(navigation == Navigation::Insert ? Request::Insert : request, std::move(done),
                            std::move(form));
    }
    if (done)
        done(response);
}

// --- marking -------------------------------------------------------------------------------

void ListController::toggleMark(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const std::int64_t id = markId(rows_[std::size_t(row)]);
    if (!marks_.ids.erase(id))
        marks_.ids.insert(id);
    searchMarked_ = false;
    notify();
}

bool ListController::isMarked(int row) const { return marks_.contains(markId(rows_[std::size_t(row)])); }

std::int64_t ListController::markId(const PageRow& row) const
{
    if (!view_)
        return row.buffer.rowId;
    return row.joined ? row.joined->rowId : -row.buffer.rowId;
}

void ListController::forEachRow(bool withQuery, const std::function<void(const PageRow&)>& take)
{
    constexpr int kBatch = 500;
    const QString query = query_;
    const auto test = queryTest_;
    if (!withQuery) {
        query_.clear();
        queryTest_ = nullptr;
    }
    Position at = startPosition();
    for (bool more = !withoutParentRow(); more;) {  // a child without a parent row has none
        const std::vector<PageRow> batch = read(at, true, kBatch);
        for (const PageRow& row : batch)
            take(row);
        more = int(batch.size()) == kBatch;
        if (more)
            at = batch.back().position;
    }
    query_ = query;
    queryTest_ = test;
    showHighlighted();
}

void ListController::markAll()
{
    if (query_.isEmpty()) {
        marks_ = {true, {}};
    } else {
        forEachRow(true, [this](const PageRow& row) {
            const std::int64_t id = markId(row);
            marks_.all ? (void)marks_.ids.erase(id) : (void)marks_.ids.insert(id);
        });
        searchMarked_ = true;
    }
    notify();
}

void ListController::clearMarks()
{
    marks_ = {};
    searchMarked_ = false;
    notify();
}

void ListController::forEachListed(const std::function<void(const ListRow&)>& take)
{
    forEachRow(true, [this, &take](const PageRow& row) { take(rowOf(row)); });
}

void ListController::forEachMarked(const std::function<void(const ListRow&)>& take)
{
    if (marks_.empty())
        return;
    forEachRow(false, [this, &take](const PageRow& row) {
        if (marks_.contains(markId(row)))
            take(rowOf(row));
    });
}

// --- layout ---------------------------------------------------------------------------------

void ListController::setColumnOrder(std::vector<int> order)
{
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i))
            return;
    if (sorted.size() == decl_.columns.size())
        layout_.order = std::move(order);
}

void ListController::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < int(layout_.widths.size()) && width > 0)
        layout_.widths[std::size_t(column)] = width;
}

QString ListController::designHash() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const ListColumn& c : decl_.columns)
        hash.addData(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                         .arg(c.heading, c.field, c.picture, c.sortKey)
                         .arg(c.width)
                         .toUtf8());
    return QString::number(hash.result().left(4).toHex().toUInt(nullptr, 16));
}

}  // namespace platform::ui
