#pragma once
// FileRelations: a data file with the files related to it. Opening it opens the
// whole connected group; an update carries a change of linking fields to the
// children, a delete treats the children, each by the relation's mode (clear,
// restrict, cascade), through the whole chain and in one transaction: when any
// step fails, nothing is changed.

#include <functional>

#include "platform/data/fileaccess.h"

namespace platform::data {

// What FileRelations::remove does when deleting failed in a way that another try
// may get past (a write or commit failed, the transaction could not begin).
enum class OnDeleteFailure : std::uint8_t {
    AskAgain,  // asks "Record Delete Error" (Yes: tries again, No: Status::Refused)
    Return,    // returns Status::Failed at once; the caller asks the user itself
};

// Whether FileRelations::remove asks "Confirm Delete" first.
enum class Confirm : std::uint8_t { No, Ask };

class FileRelations {
public:
    FileRelations(DataContext& context, FileAccess& file);

    FileAccess& file() { return file_; }

    // Opens (closes) this file and every file related to it, directly or through
    // other relations, each once. Stops at the first file that cannot be opened.
    // Closing reports what a file could not complete (see FileAccess::close).
    Status open(Report report = Report::Show);
    Status close();

    // Writes the buffer over the current record (watched, validated) and carries a
    // change of linking fields into the children.
    Status update(OnChanged onChanged = OnChanged::KeepBuffer);
    // Deletes the current record with its children; with Confirm::Ask asks first.
    // Refused: the user said no, a relation restricted it or the record is gone;
    // Changed: another station changed it since it was read (message 6).
    Status remove(Confirm confirm = Confirm::No, OnDeleteFailure onFailure = OnDeleteFailure::AskAgain);
    // Deletes the reserved new record, with its children.
    Status cancelReserved();
    // Deletes, with its children, the record of row `id` that an ended program reserved,
    // if it still has the `version` it was reserved with; NotFound when it was written
    // since or is gone. Quiet but for a failed deletion.
    Status cancelAbandoned(std::int64_t id, std::int64_t version);

private:
    enum class Outcome { Done, Restricted, Failed };
    // A file whose records hold the children of a relation with shared children: the
    // parent file itself and every other parent of the child through the same key.
    struct Holder {
        FileRelations* file;
        int key;                 // a key of the holder whose leading components are its link fields
        std::vector<int> fields;  // per leading component: the holder's link field (slot)
        std::vector<int> links;  // per leading component: the link pair it stands for
    };
    struct ChildLink {
        const RelationDef* relation;
        FileRelations* child;
        int key;                    // the child key, in the child's layout
        std::vector<int> parentSlots;
        std::vector<int> childSlots;
        std::vector<Holder> holders;  // with shared children
    };

    Status openWith(int stamp, Report report);
    Status closeWith(int stamp);
    const std::vector<FileRelations*>& related();
    const std::vector<ChildLink>& children();
    std::vector<Holder> holdersOf(const ChildLink& link);
    // The parent's link values as the child's fields hold them; nothing when a value
    // does not fit its child field (no child can carry it).
    std::optional<std::vector<StoredValue>> linkValues(const ChildLink& link, const Record& parent) const;
    // Why the new link values of `parent` cannot be carried to the children of `link`.
    FileError linkMisfit(const ChildLink& link, const Record& parent) const;
    std::vector<StoredValue> clearedLinks(const ChildLink& link) const;
    // Whether a relation of the child follows the fields that `link` writes (each
    // child must then be treated on its own), or deletes or clears grandchildren.
    bool changesGrandchildren(const ChildLink& link);
    bool hasGrandchildrenToDelete(const ChildLink& link);
    // Whether any child carries `values`; nothing on a read error (shown with message `m`).
    std::optional<bool> hasChildren(const ChildLink& link, const std::vector<StoredValue>& values, FileMessage m);
    // Visits the children with `values`, read a chunk at a time, until `visit` says
    // false; false then, or on a read error (shown with message `m`).
    bool forEachChild(const ChildLink& link, const std::vector<StoredValue>& values, FileMessage m,
                      const std::function<bool(const Row&)>& visit);
    // With shared children: whether a record other than `self` carries the link values
    // of `parent`; nothing on a read error (shown with message `m`).
    std::optional<bool> heldElsewhere(const ChildLink& link, const Record& parent, std::int64_t self,
                                      FileMessage m);
    // `self`: the row of the record whose change or deletion is carried.
    Outcome carryUpdate(const Record& before, const Record& after, std::int64_t self);
    Outcome carryDelete(const Record& parent, std::int64_t self);
    // Ok, Refused (not worth another try) or Failed (another try may get past it).
    // With `version`, the record is left (NotFound) unless it still has that version.
    Status deleteWithin(std::int64_t id, std::optional<std::int64_t> version = std::nullopt);
    Status beginOrReport(DataContext::Transaction& tx);

    DataContext& context_;
    FileAccess& file_;
    int stamp_ = 0;
    bool childrenKnown_ = false;
    std::vector<ChildLink> children_;
    bool relatedKnown_ = false;
    std::vector<FileRelations*> related_;  // children, then parents
};

}  // namespace platform::data
