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
        ChildLink link{&r, context_.relations(*childDef), -1, {}, {}};
        const FileLayout& theirs = *link.child->file_.layout_;
        link.key = theirs.keyOf(qs(r.childKey));
        for (const LinkPair& p : r.links) {
            link.parentSlots.push_back(mine.slotOf(qs(p.parentField)));
            link.childSlots.push_back(theirs.slotOf(qs(p.childField)));
        }
        const bool complete = link.key >= 0 &&
                              std::find(link.parentSlots.begin(), link.parentSlots.end(), -1) == link.parentSlots.end() &&
                              std::find(link.childSlots.begin(), link.childSlots.end(), -1) == link.childSlots.end();
        if (complete)  // the dictionary's self-check names the others
            children_.push_back(std::move(link));
    }
    return children_;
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

void FileRelations::close() { closeWith(context_.nextStamp()); }

void FileRelations::closeWith(int stamp)
{
    if (stamp_ == stamp)
        return;
    stamp_ = stamp;
    file_.close();
    for (FileRelations* r : related())
        r->closeWith(stamp);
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
            switch (carryUpdate(before, file_.buffer_)) {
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

FileRelations::Outcome FileRelations::carryUpdate(const Record& before, const Record& after)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onUpdate;
        if (mode == RelationMode::None)
            continue;
        const std::vector<StoredValue> oldLinks = linkValues(c, before);
        const std::vector<StoredValue> newLinks = linkValues(c, after);
        if (oldLinks == newLinks)
            continue;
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
                outcome = c.child->carryUpdate(childBefore, child.buffer_);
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

Status FileRelations::remove(bool confirm)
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
        if (result != Status::Changed)  // Changed: failed, may be tried again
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

// Ok, Refused (restricted or no transaction: not worth another try) or Changed
// (a failure that another try may get past).
Status FileRelations::deleteWithin(std::int64_t id)
{
    DataContext::Transaction tx(context_);
    if (beginOrReport(tx) != Status::Ok)
        return Status::Refused;
    StoreConnection& store = file_.store();
    const auto row = store.read(file_.table_, id);
    if (!row) {
        file_.error_ = store.lastError();
        showFileMessage(FileMessage::DeleteError, {file_.name(), file_.error_.errorText(), {}, {}});
        return Status::Refused;
    }
    Record parent = file_.buffer_;
    parent.load(*row);
    switch (carryDelete(parent)) {
    case Outcome::Restricted: return Status::Refused;
    case Outcome::Failed: return Status::Changed;
    case Outcome::Done: break;
    }
    if (store.remove(file_.table_, id) != WriteResult::Done) {
        file_.error_ = store.lastError();
        showFileMessage(FileMessage::DeleteError, {file_.name(), file_.error_.errorText(), {}, {}});
        return Status::Changed;
    }
    if (!tx.commit()) {
        file_.error_ = tx.error();
        showFileMessage(FileMessage::DeleteError, {file_.name(), tx.error().errorText(), {}, {}});
        return Status::Changed;
    }
    if (file_.rowId_ == id) {
        file_.rowId_ = 0;
        file_.reserved_ = false;
    }
    context_.noteWrite();
    return Status::Ok;
}

FileRelations::Outcome FileRelations::carryDelete(const Record& parent)
{
    for (const ChildLink& c : children()) {
        const RelationMode mode = c.relation->onDelete;
        if (mode == RelationMode::None)
            continue;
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
                if (const Outcome o = c.child->carryDelete(record); o != Outcome::Done)
                    return o;
                written = store.remove(child.table_, row.id) == WriteResult::Done;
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
    return result == Status::Changed ? Status::Refused : result;
}

}  // namespace platform::data
