#include "platform/data/filerelations.h"

#include <algorithm>

namespace platform::data {
namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
}  // namespace

FileRelations::FileRelations(DataContext& context, FileAccess& file) : context_(context), file_(file) {}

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
            h.key = layout.keyLedBy(linked);
            if (h.key < 0)  // the dictionary's self-check names it
                continue;
            const std::vector<int>& members = layout.keys()[std::size_t(h.key)].members;
            for (std::size_t j = 0; j < linked.size(); ++j) {
                h.fields.push_back(members[j]);
                h.links.push_back(int(std::find(linked.begin(), linked.end(), members[j]) - linked.begin()));
            }
            out.push_back(std::move(h));
        }
    }
    return out;
}

std::optional<bool> FileRelations::heldElsewhere(const ChildLink& link, const Record& parent, std::int64_t self,
                                                 FileMessage m)
{
    for (const Holder& h : link.holders) {
        FileAccess& holder = h.file->file_;
        std::vector<StoredValue> values;
        for (std::size_t j = 0; j < h.fields.size(); ++j)
            values.push_back(
                holder.layout_->toStored(h.fields[j], parent.at(link.parentSlots[std::size_t(h.links[j])])));
        const auto held = holder.holdsOther(h.key, values, h.file == this ? self : 0);
        if (!held)
            showFileMessage(m, {holder.name(), holder.error_.errorText(), {}, {}});
        if (!held || *held)
            return held;
    }
    return false;
}

std::vector<StoredValue> FileRelations::linkValues(const ChildLink& link, const Record& parent) const
{
    const FileLayout& theirs = *link.child->file_.layout_;
    std::vector<StoredValue> out;
    for (std::size_t i = 0; i < link.parentSlots.size(); ++i)
        out.push_back(theirs.toStored(link.childSlots[i], parent.at(link.parentSlots[i])));
    return out;
}

// --- opening -------------------------------------------------------------------------

Status FileRelations::open(Report report) { return openWith(context_.nextStamp(), report); }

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

Status FileRelations::update(bool showChanges)
{
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (file_.rowId_ == 0)
        return file_.update(showChanges);  // reports the missing record
    if (const Status s = open(); s != Status::Ok)
        return s;
    DataContext::Transaction tx(context_);
    Status result = beginOrReport(tx);
    if (result == Status::Ok) {
        const auto stored = file_.store().read(file_.table_, file_.rowId_);
        const std::int64_t watched = file_.version_;
        result = file_.update(showChanges);
        if (result == Status::Ok && stored) {
            Record before = file_.buffer_;
            before.load(*stored);
            switch (carryUpdate(before, file_.buffer_, file_.rowId_)) {
            case Outcome::Done: break;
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
    close();
    return result;
}

FileRelations::Outcome FileRelations::carryUpdate(const Record& before, const Record& after, std::int64_t self)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onUpdate;
        if (mode == RelationMode::None)
            continue;
        const std::vector<StoredValue> oldLinks = linkValues(c, before);
        const std::vector<StoredValue> newLinks = linkValues(c, after);
        if (oldLinks == newLinks)
            continue;
        if (c.relation->childrenShared) {  // the children stay with the others
            const auto held = heldElsewhere(c, before, self, FileMessage::UpdateError);
            if (!held)
                return Outcome::Failed;
            if (*held)
                continue;
        }
        FileAccess& child = c.child->file_;
        const auto rows = child.allWith(c.key, oldLinks);
        if (!rows) {
            showFileMessage(FileMessage::UpdateError, {child.name(), child.error_.errorText(), {}, {}});
            return Outcome::Failed;
        }
        if (rows->empty())
            continue;
        if (mode == RelationMode::Restrict) {
            showFileMessage(FileMessage::RestrictUpdate, {child.name(), {}, {}, {}});
            return Outcome::Restricted;
        }
        const auto saved = child.saveBuffer();
        Outcome outcome = Outcome::Done;
        for (const Row& row : *rows) {
            child.take(row);
            const Record childBefore = child.buffer_;
            for (std::size_t i = 0; i < c.childSlots.size(); ++i)
                child.buffer_.setAt(c.childSlots[i], mode == RelationMode::Cascade ? after.at(c.parentSlots[i])
                                                                                  : child.layout_->blank(c.childSlots[i]));
            if (child.store().update(child.table_, row.id, std::nullopt, child.buffer_.stored(), nullptr) !=
                WriteResult::Done) {
                showFileMessage(FileMessage::UpdateError,
                                {child.name(), child.store().lastError().errorText(), {}, {}});
                outcome = Outcome::Failed;
            } else {
                outcome = c.child->carryUpdate(childBefore, child.buffer_, row.id);
            }
            if (outcome != Outcome::Done)
                break;
        }
        child.restoreBuffer(saved);
        context_.noteWrite();
        if (outcome != Outcome::Done)
            return outcome;
    }
    return Outcome::Done;
}

// --- delete ------------------------------------------------------------------------

Status FileRelations::remove(bool confirm, OnDeleteFailure onFailure)
{
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (file_.rowId_ == 0)
        return file_.remove();  // reports the missing record
    if (confirm && !showFileMessage(FileMessage::ConfirmDelete, {file_.name(), {}, {}, {}}))
        return Status::Refused;
    if (const Status s = open(); s != Status::Ok)
        return s;
    Status result;
    for (;;) {
        const auto position = file_.savePosition();
        result = deleteWithin(file_.rowId_);
        if (result != Status::Failed || onFailure == OnDeleteFailure::Return)
            break;
        if (!showFileMessage(FileMessage::DeleteRetry, {file_.name(), {}, {}, {}})) {
            result = Status::Refused;
            break;
        }
        file_.restorePosition(position);
    }
    close();
    return result;
}

Status FileRelations::deleteWithin(std::int64_t id)
{
    DataContext::Transaction tx(context_);
    if (beginOrReport(tx) != Status::Ok)
        return Status::Failed;  // the others' locks may be gone by the next try
    StoreConnection& store = file_.store();
    const auto row = store.read(file_.table_, id);
    if (!row) {
        file_.error_ = store.lastError();
        showFileMessage(FileMessage::DeleteError, {file_.name(), file_.error_.errorText(), {}, {}});
        return Status::Refused;
    }
    if (id == file_.rowId_ && row->version != file_.version_)  // changed since it was read
        return file_.changedMeanwhile(false, Report::Show);
    Record parent = file_.buffer_;
    parent.load(*row);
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
    if (!tx.commit()) {
        file_.error_ = tx.error();
        showFileMessage(FileMessage::DeleteError, {file_.name(), tx.error().errorText(), {}, {}});
        return Status::Failed;
    }
    if (file_.rowId_ == id) {
        file_.rowId_ = 0;
        file_.reserved_ = false;
    }
    context_.noteWrite();
    return Status::Ok;
}

FileRelations::Outcome FileRelations::carryDelete(const Record& parent, std::int64_t self)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onDelete;
        if (mode == RelationMode::None)
            continue;
        if (c.relation->childrenShared) {  // the children stay with the others
            const auto held = heldElsewhere(c, parent, self, FileMessage::DeleteError);
            if (!held)
                return Outcome::Failed;
            if (*held)
                continue;
        }
        FileAccess& child = c.child->file_;
        const auto rows = child.allWith(c.key, linkValues(c, parent));
        if (!rows) {
            showFileMessage(FileMessage::DeleteError, {child.name(), child.error_.errorText(), {}, {}});
            return Outcome::Failed;
        }
        if (rows->empty())
            continue;
        if (mode == RelationMode::Restrict) {
            showFileMessage(FileMessage::RestrictDelete, {child.name(), {}, {}, {}});
            return Outcome::Restricted;
        }
        StoreConnection& store = child.store();
        for (const Row& row : *rows) {
            Record record = child.buffer_;
            record.load(row);
            bool written;
            if (mode == RelationMode::Clear) {
                for (int slot : c.childSlots)
                    record.setAt(slot, child.layout_->blank(slot));
                written = store.update(child.table_, row.id, std::nullopt, record.stored(), nullptr) == WriteResult::Done;
            } else {
                if (const Outcome o = c.child->carryDelete(record, row.id); o != Outcome::Done)
                    return o;
                written = store.remove(child.table_, row.id, std::nullopt) == WriteResult::Done;
            }
            if (!written) {
                showFileMessage(mode == RelationMode::Clear ? FileMessage::UpdateError : FileMessage::DeleteError,
                                {child.name(), store.lastError().errorText(), {}, {}});
                return Outcome::Failed;
            }
        }
        context_.noteWrite();
    }
    return Outcome::Done;
}

Status FileRelations::cancelReserved()
{
    if (!file_.reserved_)
        return Status::Ok;
    if (const Status s = file_.usable(Report::Show); s != Status::Ok)
        return s;
    if (const Status s = open(); s != Status::Ok)
        return s;
    const Status result = deleteWithin(file_.rowId_);
    close();
    return result == Status::Failed ? Status::Refused : result;
}

}  // namespace platform::data
