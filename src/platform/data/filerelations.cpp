/*
 * Carries the update or delete of one record through the files linked to it, and opens and closes
 * linked files as a group. The dictionary's relations are resolved once into child links, which
 * the other methods then use. A write opens the group, starts a transaction and walks down through
 * the FileRelations of the children. The walk stops at the first outcome other than Done, and
 * nothing is committed then. A failure in the walk shows its message where it is met, so the
 * levels above just pass the outcome on.
 */
#include "platform/data/filerelations.h"

#include <algorithm>

#include "platform/core/text.h"

namespace platform::data {
namespace {

// Children that must be treated one by one are read this many at a time.
constexpr int kChildChunk = 256;
}  // namespace

FileRelations::FileRelations(DataContext& context, FileAccess& file) : context_(context), file_(file) {}

// Lists the children, then the parents, worked out on the first call and kept. A file can appear
// twice, for example when two relations lead to the same child; the stamp in openWith and
// closeWith skips the repeat.
const std::vector<FileRelations*>& FileRelations::related()
{
    if (!relatedKnown_) {
        relatedKnown_ = true;
        for (const ChildLink& c : children())
            related_.push_back(c.child);
        for (const FileDef* parent : context_.dictionary().parentsOf(file_.def()))
            related_.push_back(context_.relations(*parent));
    }
    return related_;
}

// Resolves names to slot and key numbers on the first call. parentSlots and childSlots run in
// parallel: entry i of one is linked to entry i of the other. A relation whose child file, key or
// linked fields are not found is left out, so it neither restricts nor cascades.
const std::vector<FileRelations::ChildLink>& FileRelations::children()
{
    if (childrenKnown_)
        return children_;
    childrenKnown_ = true;
    const FileLayout& mine = *file_.layout_;
    for (const RelationDef& r : file_.def().relations) {
        const FileDef* childDef = context_.dictionary().find(qs(r.child));
        if (!childDef)
            continue;
        ChildLink link{&r, context_.relations(*childDef), -1, {}, {}, {}};
        const FileLayout& theirs = *link.child->file_.layout_;
        link.key = theirs.keyOf(qs(r.childKey));
        for (const LinkPair& p : r.links) {
            link.parentSlots.push_back(mine.slotOf(qs(p.parentField)));
            link.childSlots.push_back(theirs.slotOf(qs(p.childField)));
        }
        // -1 stands for a name that was not found. One missing field drops the whole relation,
        // since the -1 would otherwise be used as a slot number.
        const bool complete = link.key >= 0 &&
                              std::find(link.parentSlots.begin(), link.parentSlots.end(), -1) == link.parentSlots.end() &&
                              std::find(link.childSlots.begin(), link.childSlots.end(), -1) == link.childSlots.end();
        if (!complete)  // the dictionary's self-check names these
            continue;
        if (r.childrenShared)
            link.holders = holdersOf(link);
        children_.push_back(std::move(link));
    }
    return children_;
}

// Finds the files whose records can hold the same children: those with a relation to the same
// child file, through the same child key, with as many link fields. The file being treated can be
// among them, as another of its records may carry the same values.
std::vector<FileRelations::Holder> FileRelations::holdersOf(const ChildLink& link)
{
    std::vector<Holder> out;
    const Dictionary& dictionary = context_.dictionary();
    const FileDef& child = link.child->file_.def();
    for (const FileDef* parent : dictionary.parentsOf(child)) {
        FileRelations* holder = context_.relations(*parent);
        const FileLayout& layout = *holder->file_.layout_;
        for (const RelationDef& r : parent->relations) {
            if (dictionary.find(qs(r.child)) != &child || r.childKey != link.relation->childKey ||
                r.links.size() != link.childSlots.size())
                continue;
            Holder h{holder, -1, {}, {}};
            std::vector<int> linked;
            for (const LinkPair& p : r.links)
                linked.push_back(layout.slotOf(qs(p.parentField)));
            // The holder is searched by a key of its own that begins with the linked fields.
            // Without one the file does not count as a holder.
            h.key = layout.keyLedBy(linked);
            if (h.key < 0)  // the dictionary's self-check names it
                continue;
            const std::vector<int>& members = layout.keys()[std::size_t(h.key)].members;
            // Maps key order back to relation order. With linked slots {4, 7} and key members {7,
            // 4, 1}, fields becomes {7, 4} and links {1, 0}: the first key member takes its value
            // from the relation's second pair. The member 1 behind them is not used.
            for (std::size_t j = 0; j < linked.size(); ++j) {
                h.fields.push_back(members[j]);
                h.links.push_back(int(std::find(linked.begin(), linked.end(), members[j]) - linked.begin()));
            }
            out.push_back(std::move(h));
        }
    }
    return out;
}

// Tells whether another record still holds the children, in which case the callers leave them as
// they are. Nothing is returned when a search failed, and that has already been shown under m.
std::optional<bool> FileRelations::heldElsewhere(const ChildLink& link, const Record& parent, std::int64_t self,
                                                 FileMessage m)
{
    for (const Holder& h : link.holders) {
        FileAccess& holder = h.file->file_;
        std::vector<StoredValue> values;
        bool fits = true;
        for (std::size_t j = 0; j < h.fields.size() && fits; ++j) {
            const int slot = h.fields[j];
            // links[j] is a position in the other file's relation, used here as a position in this
            // one, so both relations must list their pairs in the same order of child fields.
            const std::optional<Value> v =
                holder.layout_->converted(slot, parent.at(link.parentSlots[std::size_t(h.links[j])]));
            fits = v.has_value();
            if (fits)
                values.push_back(holder.layout_->toStored(slot, *v));
        }
        if (!fits)
            continue;  // that file cannot hold these values
        // self is left out where the searched file is this one; otherwise the record being treated
        // could count as another holder of its own children. In another file that row number means
        // nothing, so 0 is passed.
        const auto held = holder.holdsOther(h.key, values, h.file == this ? self : 0);
        if (!held)
            showFileMessage(m, {holder.name(), holder.error_.errorText(), {}, {}});
        if (!held || *held)
            return held;
    }
    return false;
}

// Gives the parent's link values in the child's stored form, in the order of the relation's pairs.
// They serve as the leading values of link.key, so that order has to be the key's. Nothing is
// returned when a value does not fit its child field: no child can then carry the set.
std::optional<std::vector<StoredValue>> FileRelations::linkValues(const ChildLink& link, const Record& parent) const
{
    const FileLayout& theirs = *link.child->file_.layout_;
    std::vector<StoredValue> out;
    for (std::size_t i = 0; i < link.parentSlots.size(); ++i) {
        const int slot = link.childSlots[i];
        const std::optional<Value> v = theirs.converted(slot, parent.at(link.parentSlots[i]));
        if (!v)
            return std::nullopt;
        out.push_back(theirs.toStored(slot, *v));
    }
    return out;
}

// Called after linkValues gave nothing: repeats the conversions in the same order to name the
// first field that refused its value. When the values all fit, the result holds NoError and tests
// false.
FileError FileRelations::linkMisfit(const ChildLink& link, const Record& parent) const
{
    const FileLayout& theirs = *link.child->file_.layout_;
    for (std::size_t i = 0; i < link.parentSlots.size(); ++i) {
        const int slot = link.childSlots[i];
        const Value& v = parent.at(link.parentSlots[i]);
        if (!theirs.converted(slot, v))
            return FileError{StoreFailure, QStringLiteral("Value Out Of Range: %1 does not fit %2:%3")
                                               .arg(valueText(v), qs(theirs.def().prefix),
                                                    theirs.slotList()[std::size_t(slot)].name)};
    }
    return {};
}

std::vector<StoredValue> FileRelations::clearedLinks(const ChildLink& link) const
{
    const FileLayout& theirs = *link.child->file_.layout_;
    std::vector<StoredValue> out;
    for (int slot : link.childSlots)
        out.push_back(theirs.toStored(slot, theirs.blank(slot)));
    return out;
}

// True when a field to be written in the child also links a grandchild that reacts to updates. If
// the child's slot 2 is written and one of its own relations links by slots {2, 5}, the children
// must be treated singly, so that their old and new values can be carried on.
bool FileRelations::changesGrandchildren(const ChildLink& link)
{
    for (const ChildLink& g : link.child->children()) {
        if (g.relation->onUpdate == RelationMode::None)
            continue;
        for (int slot : g.parentSlots)
            if (std::find(link.childSlots.begin(), link.childSlots.end(), slot) != link.childSlots.end())
                return true;
    }
    return false;
}

// A delete takes the whole child row, so unlike in changesGrandchildren it does not matter which
// fields link the grandchildren.
bool FileRelations::hasGrandchildrenToDelete(const ChildLink& link)
{
    const auto& grandchildren = link.child->children();
    return std::any_of(grandchildren.begin(), grandchildren.end(),
                       [](const ChildLink& g) { return g.relation->onDelete != RelationMode::None; });
}

// The walks ask this before they apply a mode, so a parent without children is neither restricted
// nor refused. Nothing means that the search failed and was shown.
std::optional<bool> FileRelations::hasChildren(const ChildLink& link, const std::vector<StoredValue>& values,
                                               FileMessage m)
{
    FileAccess& child = link.child->file_;
    const auto found = child.holdsOther(link.key, values, 0);
    if (!found)
        showFileMessage(m, {child.name(), child.error_.errorText(), {}, {}});
    return found;
}

// Returns false in two cases: a read failed, which is shown here under m, or visit returned false.
// Callers tell them apart by their own outcome, which is still Done after a failed read.
bool FileRelations::forEachChild(const ChildLink& link, const std::vector<StoredValue>& values, FileMessage m,
                                 const std::function<bool(const Row&)>& visit)
{
    FileAccess& child = link.child->file_;
    SeekRequest r{link.key, false, int(values.size()), SeekFrom::Start, values, 0, kChildChunk};
    std::vector<Row> rows;
    for (;;) {
        rows.clear();
        if (!child.store().seek(child.table_, r, rows)) {
            child.error_ = child.store().lastError();
            showFileMessage(m, {child.name(), child.error_.errorText(), {}, {}});
            return false;
        }
        for (const Row& row : rows)
            if (!visit(row))
                return false;
        // A short chunk is the last one: 600 children come as 256, 256 and 88. With exactly 512 a
        // third read brings no rows and ends here, so rows.back() below is not taken from an empty
        // vector.
        if (rows.size() < std::size_t(kChildChunk))
            return true;
        // Past the last row as it was read: rows already treated have left the range or lie behind.
        r.from = SeekFrom::AfterRow;
        r.values = child.keyValues(link.key, rows.back());
        r.rowId = rows.back().id;
    }
}

// --- opening -------------------------------------------------------------------------

Status FileRelations::open(Report report) { return openWith(context_.nextStamp(), report); }

// Children and parents lead back to each other, so a file that already carries the current stamp
// answers Ok without going further. The stamp is set before the neighbours are visited; set
// afterwards, a parent and its child would call each other without end.
Status FileRelations::openWith(int stamp, Report report)
{
    if (stamp_ == stamp)
        return Status::Ok;
    stamp_ = stamp;
    if (const Status s = file_.open(report); s != Status::Ok)
        return s;
    for (FileRelations* r : related())
        if (const Status s = r->openWith(stamp, report); s != Status::Ok)
            return s;
    return Status::Ok;
}

Status FileRelations::close() { return closeWith(context_.nextStamp()); }

Status FileRelations::closeWith(int stamp)
{
    if (stamp_ == stamp)
        return Status::Ok;
    stamp_ = stamp;
    Status result = file_.close();
    // closeWith runs in the initialiser of the if, so the remaining files are closed even after a
    // failure, while the first failure is the one returned.
    for (FileRelations* r : related())
        if (const Status s = r->closeWith(stamp); result == Status::Ok)
            result = s;
    return result;
}

Status FileRelations::beginOrReport(DataContext::Transaction& tx)
{
    if (tx.ok())
        return Status::Ok;
    file_.error_ = tx.error();
    showFileMessage(FileMessage::TransactionCancelled, {file_.name(), tx.error().errorText(), {}, {}});
    return Status::Refused;
}

// --- update ------------------------------------------------------------------------

Status FileRelations::update(OnChanged onChanged)
{
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (file_.rowId_ == 0)
        return file_.update(onChanged);  // reports the missing record
    if (const Status s = open(); s != Status::Ok)
        return s;
    DataContext::Transaction tx(context_);
    Status result = beginOrReport(tx);
    if (result == Status::Ok) {
        // Read ahead of the write, because the children are found by the old link values and the
        // store no longer has them once file_.update has run.
        const auto stored = file_.store().read(file_.table_, file_.rowId_);
        // Kept for the rollback below: the next try has to compare against the version that the
        // store has gone back to.
        const std::int64_t watched = file_.version_;
        if (!stored) {
            // Without the stored record the change of linking fields cannot be known.
            file_.error_ = file_.store().lastError();
            showFileMessage(FileMessage::UpdateError, {file_.name(), file_.error_.errorText(), {}, {}});
            result = Status::Refused;
        } else {
            result = file_.update(onChanged);
        }
        if (result == Status::Ok) {
            Record before = file_.buffer_;
            before.load(*stored);
            switch (carryUpdate(before, file_.buffer_, file_.rowId_)) {
            case Outcome::Done: break;
            // Other changes stay in the buffer, so the user can still save them.
            case Outcome::Restricted:
                // The linking fields go back to what is stored.
                for (const ChildLink& c : children())
                    for (int slot : c.parentSlots)
                        file_.buffer_.setAt(slot, before.at(slot));
                result = Status::Refused;
                break;
            case Outcome::Failed: result = Status::Refused; break;
            }
        }
        if (result == Status::Ok && !tx.commit()) {
            file_.error_ = tx.error();
            showFileMessage(FileMessage::UpdateError, {file_.name(), tx.error().errorText(), {}, {}});
            result = Status::Refused;
        }
        if (result != Status::Ok && result != Status::Changed) {
            tx.rollback();
            file_.version_ = watched;
        }
    }
    (void)close();  // shows what a file could not complete; the answer is the write's
    return result;
}

// Runs after the parent's row was written and brings its children into line, calling itself
// through c.child for the levels below. Done also covers the cases in which nothing had to be
// written. After Restricted or Failed earlier children may already be written, so the owner of the
// transaction must not commit.
FileRelations::Outcome FileRelations::carryUpdate(const Record& before, const Record& after, std::int64_t self)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onUpdate;
        if (mode == RelationMode::None)
            continue;
        const std::optional<std::vector<StoredValue>> oldLinks = linkValues(c, before);
        if (!oldLinks)
            continue;  // no child can carry the old values
        const std::optional<std::vector<StoredValue>> newLinks = linkValues(c, after);
        // Compared in the child's stored form, so a change that gives the child the same value
        // needs no write. New values that do not fit count as different, since oldLinks holds a
        // value here.
        if (oldLinks == newLinks)
            continue;
        const auto found = hasChildren(c, *oldLinks, FileMessage::UpdateError);
        if (!found)
            return Outcome::Failed;
        if (!*found)
            continue;
        if (c.relation->childrenShared) {  // the children stay with the others
            const auto held = heldElsewhere(c, before, self, FileMessage::UpdateError);
            if (!held)
                return Outcome::Failed;
            if (*held)
                continue;
        }
        FileAccess& child = c.child->file_;
        if (mode == RelationMode::Restrict) {
            showFileMessage(FileMessage::RestrictUpdate, {child.name(), {}, {}, {}});
            return Outcome::Restricted;
        }
        // Restrict has returned by now and Clear does not use the new values, so just a cascade
        // needs them to fit. The check also makes *newLinks valid further down.
        if (mode == RelationMode::Cascade && !newLinks) {
            // Refused as a write of the child itself would be: never cut to fit.
            file_.error_ = linkMisfit(c, after);
            showFileMessage(FileMessage::UpdateError, {child.name(), file_.error_.errorText(), {}, {}});
            return Outcome::Failed;
        }
        context_.noteWrite();
        context_.noteChanged(child.changeTable_);
        const std::vector<StoredValue> written = mode == RelationMode::Cascade ? *newLinks : clearedLinks(c);
        if (!changesGrandchildren(c)) {
            // Nothing below follows these fields: one statement for the whole level.
            if (!child.store().updateWhere(child.table_, c.key, *oldLinks, c.childSlots, written)) {
                showFileMessage(FileMessage::UpdateError, {child.name(), child.store().lastError().errorText(), {}, {}});
                return Outcome::Failed;
            }
            continue;
        }
        Outcome outcome = Outcome::Done;
        Record childBefore = child.buffer_;
        // For one child, the link fields are written under its row id, then carryUpdate goes on
        // with its record before and after, as the grandchildren are found by the old values.
        // Returning false stops forEachChild, while outcome keeps the reason.
        const bool read = forEachChild(c, *oldLinks, FileMessage::UpdateError, [&](const Row& row) {
            childBefore.load(row);
            Record childAfter = childBefore;
            for (std::size_t i = 0; i < c.childSlots.size(); ++i)
                childAfter.setAt(c.childSlots[i], child.layout_->fromStored(c.childSlots[i], written[i]));
            // Only the link fields are written, so that only the keys holding them change.
            if (!child.store().updateWhere(child.table_, -1, {row.id}, c.childSlots, written)) {
                showFileMessage(FileMessage::UpdateError,
                                {child.name(), child.store().lastError().errorText(), {}, {}});
                outcome = Outcome::Failed;
            } else {
                outcome = c.child->carryUpdate(childBefore, childAfter, row.id);
            }
            return outcome == Outcome::Done;
        });
        if (!read && outcome == Outcome::Done)
            return Outcome::Failed;
        if (outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

// --- delete ------------------------------------------------------------------------

Status FileRelations::remove(Confirm confirm, OnDeleteFailure onFailure)
{
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (file_.rowId_ == 0)
        return file_.remove();  // reports the missing record
    // Asked before the files are opened and outside the loop, so a retry does not ask it again.
    if (confirm == Confirm::Ask && !showFileMessage(FileMessage::ConfirmDelete, {file_.name(), {}, {}, {}}))
        return Status::Refused;
    if (const Status s = open(); s != Status::Ok)
        return s;
    Status result;
    for (;;) {
        const auto position = file_.savePosition();
        result = deleteWithin(file_.rowId_);
        // Failed is the one status that is tried again; Refused, for example from a restricted
        // relation, ends the loop at once. With OnDeleteFailure::Return the caller gets Failed
        // without a question; otherwise a no becomes Refused.
        if (result != Status::Failed || onFailure == OnDeleteFailure::Return)
            break;
        if (!showFileMessage(FileMessage::DeleteRetry, {file_.name(), {}, {}, {}})) {
            result = Status::Refused;
            break;
        }
        file_.restorePosition(position);
    }
    (void)close();  // shows what a file could not complete; the answer is the write's
    return result;
}

// Deletes one row and what hangs on it in one transaction. With a version given, NotFound comes
// back without a message if the row is gone or carries another version. Failed tells the caller
// that another try may succeed.
Status FileRelations::deleteWithin(std::int64_t id, std::optional<std::int64_t> version)
{
    DataContext::Transaction tx(context_);
    if (beginOrReport(tx) != Status::Ok)
        return Status::Failed;  // the others' locks may be gone by the next try
    StoreConnection& store = file_.store();
    const auto row = store.read(file_.table_, id);
    // A read that failed for a reason other than RecordNotFound does not pass for a missing row;
    // it goes on to the next check and is shown.
    if (version && (row ? row->version != *version : store.lastError().code == RecordNotFound)) {
        tx.commit();  // nothing written
        return Status::NotFound;
    }
    if (!row) {
        file_.error_ = store.lastError();
        showFileMessage(FileMessage::DeleteError, {file_.name(), file_.error_.errorText(), {}, {}});
        return Status::Refused;
    }
    if (id == file_.rowId_ && row->version != file_.version_)  // changed since it was read
        return file_.changedMeanwhile(OnChanged::KeepBuffer, Report::Show);
    Record parent = file_.buffer_;
    parent.load(*row);
    // The children are treated first, so a restricted relation stops the delete while the parent's
    // row is still there. Both early returns leave without a commit.
    switch (carryDelete(parent, id)) {
    case Outcome::Restricted: return Status::Refused;
    case Outcome::Failed: return Status::Failed;
    case Outcome::Done: break;
    }
    if (store.remove(file_.table_, id, std::nullopt) != WriteResult::Done) {
        file_.error_ = store.lastError();
        showFileMessage(FileMessage::DeleteError, {file_.name(), file_.error_.errorText(), {}, {}});
        return Status::Failed;
    }
    context_.noteChanged(file_.changeTable_);
    if (!tx.commit()) {
        file_.error_ = tx.error();
        showFileMessage(FileMessage::DeleteError, {file_.name(), tx.error().errorText(), {}, {}});
        return Status::Failed;
    }
    // Done just for the current record: rowId_ 0 is what remove() takes as no record, and a
    // cleared reserved_ lets a later cancelReserved return Ok at once. Deleting a row under
    // another id leaves this state alone.
    if (file_.rowId_ == id) {
        file_.rowId_ = 0;
        file_.reserved_ = false;
    }
    context_.noteWrite();
    return Status::Ok;
}

// The counterpart of carryUpdate, run while the parent's row is still stored. That row is left to
// the caller, which removes it after Done.
FileRelations::Outcome FileRelations::carryDelete(const Record& parent, std::int64_t self)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onDelete;
        if (mode == RelationMode::None)
            continue;
        const std::optional<std::vector<StoredValue>> linked = linkValues(c, parent);
        if (!linked)
            continue;  // no child can carry the values
        const std::vector<StoredValue>& links = *linked;
        const auto found = hasChildren(c, links, FileMessage::DeleteError);
        if (!found)
            return Outcome::Failed;
        if (!*found)
            continue;
        if (c.relation->childrenShared) {  // the children stay with the others
            const auto held = heldElsewhere(c, parent, self, FileMessage::DeleteError);
            if (!held)
                return Outcome::Failed;
            if (*held)
                continue;
        }
        FileAccess& child = c.child->file_;
        StoreConnection& store = child.store();
        // Judged after the checks above, so a parent without children, or whose shared children
        // another record holds, is deleted without this message.
        if (mode == RelationMode::Restrict) {
            showFileMessage(FileMessage::RestrictDelete, {child.name(), {}, {}, {}});
            return Outcome::Restricted;
        }
        context_.noteWrite();
        context_.noteChanged(child.changeTable_);
        // Cleared children keep their own children; children without children of their own
        // to treat go in one statement.
        if (mode == RelationMode::Clear || !hasGrandchildrenToDelete(c)) {
            const bool written = mode == RelationMode::Clear
                                     ? store.updateWhere(child.table_, c.key, links, c.childSlots, clearedLinks(c)).has_value()
                                     : store.removeWhere(child.table_, c.key, links).has_value();
            if (!written) {
                showFileMessage(mode == RelationMode::Clear ? FileMessage::UpdateError : FileMessage::DeleteError,
                                {child.name(), store.lastError().errorText(), {}, {}});
                return Outcome::Failed;
            }
            continue;
        }
        Outcome outcome = Outcome::Done;
        Record record = child.buffer_;
        // Works depth first: a row's own children are treated before the row is removed, so a
        // restriction further down is met while this row still exists. The outcome then travels up
        // and ends the loops above.
        const bool read = forEachChild(c, links, FileMessage::DeleteError, [&](const Row& row) {
            record.load(row);
            outcome = c.child->carryDelete(record, row.id);
            if (outcome == Outcome::Done && store.remove(child.table_, row.id, std::nullopt) != WriteResult::Done) {
                showFileMessage(FileMessage::DeleteError, {child.name(), store.lastError().errorText(), {}, {}});
                outcome = Outcome::Failed;
            }
            return outcome == Outcome::Done;
        });
        if (!read && outcome == Outcome::Done)
            return Outcome::Failed;
        if (outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

Status FileRelations::cancelAbandoned(std::int64_t id, std::int64_t version)
{
    // Most reservations a program leaves in its register were written before it ended:
    // the row alone tells, without opening the related files.
    if (const Status s = file_.open(Report::Quiet); s != Status::Ok)
        return s;
    StoreConnection& store = file_.store();
    const auto row = store.read(file_.table_, id);
    // Another read error counts as neither, so deleteWithin reads again and shows it.
    const bool writtenOrGone = row ? row->version != version : store.lastError().code == RecordNotFound;
    (void)file_.close();
    if (writtenOrGone)
        return Status::NotFound;
    if (const Status s = open(Report::Quiet); s != Status::Ok)
        return s;
    // The version goes along because the row can be written between the first read and this
    // transaction; deleteWithin compares it once more.
    const Status result = deleteWithin(id, version);
    (void)close();  // shows what a file could not complete; the answer is the delete's
    return result;
}

// Deletes the current row while it is still marked as reserved. Success clears reserved_, so a
// second call returns Ok without doing anything.
Status FileRelations::cancelReserved()
{
    if (!file_.reserved_)
        return Status::Ok;
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (const Status s = open(); s != Status::Ok)
        return s;
    const Status result = deleteWithin(file_.rowId_);
    (void)close();  // shows what a file could not complete; the answer is the delete's
    // No retry is offered here, so Failed is passed on as Refused.
    return result == Status::Failed ? Status::Refused : result;
}

}  // namespace platform::data
