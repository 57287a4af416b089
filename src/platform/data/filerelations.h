#pragma once
// FileRelations: a data file with the files related to it. Opening it opens the
// whole connected group; an update carries a change of linking fields to the
// children, a delete treats the children, each by the relation's mode (clear,
// restrict, cascade), through the whole chain and in one transaction: when any
// step fails, nothing is changed.

#include "platform/data/fileaccess.h"

namespace platform::data {

class FileRelations {
public:
    FileRelations(DataContext& context, FileAccess& file);

    FileAccess& file() { return file_; }

    // Opens (closes) this file and every file related to it, directly or through
    // other relations, each once. Stops at the first file that cannot be opened.
    Status open(Report report = Report::Show);
    void close();

    // Writes the buffer over the current record (watched, validated) and carries a
    // change of linking fields into the children.
    Status update(bool showChanges = false);
    // Deletes the current record with its children; with `confirm` asks first.
    Status remove(bool confirm = false);
    // Deletes the reserved new record, with its children.
    Status cancelReserved();

private:
    enum class Outcome { Done, Restricted, Failed };
    struct ChildLink {
        const RelationDef* relation;
        FileRelations* child;
        int key;                    // the child key, in the child's layout
        std::vector<int> parentSlots;
        std::vector<int> childSlots;
    };

    Status openWith(int stamp, Report report);
    void closeWith(int stamp);
    const std::vector<FileRelations*>& related();
    const std::vector<ChildLink>& children();
    std::vector<StoredValue> linkValues(const ChildLink& link, const Record& parent) const;
    Outcome carryUpdate(const Record& before, const Record& after);
    Outcome carryDelete(const Record& parent);
    Status deleteWithin(std::int64_t id);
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
