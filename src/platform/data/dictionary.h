#pragma once
// The set of data-file definitions the layer runs: looked up by label, with
// each file's layout derived once and the relations seen from both ends.
// Filled once at start-up and read-only afterwards, so contexts on several
// threads share it.

#include <memory>
#include <mutex>

#include <QHash>
#include <vector>

#include "platform/data/layout.h"

namespace platform::data {

class Dictionary {
public:
    Dictionary() = default;
    // The definitions must outlive the dictionary (they are the dictionary's constant tables).
    explicit Dictionary(const std::vector<FileDef>& files);
    void add(const FileDef& def);

    // By label, exact spelling first, then without regard to case; nullptr when unknown.
    const FileDef* find(QStringView label) const;
    // The file whose rows a definition reaches: the viewed file for an alias, else itself.
    const FileDef& storageOf(const FileDef& def) const;
    // The layout of the stored file (an alias gets the layout of the file it views).
    std::shared_ptr<const FileLayout> layoutOf(const FileDef& def) const;
    // Files that name `def` as their child in a relation.
    std::vector<const FileDef*> parentsOf(const FileDef& def) const;
    const std::vector<const FileDef*>& files() const { return order_; }

    // Everything wrong with the definitions: unknown fields, keys, files in relations,
    // aliases of unknown files, aliases whose layout differs from the viewed file.
    QStringList problems() const;

private:
    struct Entry {
        const FileDef* def;
        // Built when the file is first used: a start reads few of the files.
        mutable std::shared_ptr<const FileLayout> layout;
    };
    const Entry* entry(const FileDef& def) const;
    std::shared_ptr<const FileLayout> layoutIn(const Entry& e) const;

    std::vector<Entry> entries_;
    std::vector<const FileDef*> order_;
    QHash<QString, const FileDef*> byLabel_;  // as spelt
    QHash<QString, const FileDef*> byUpper_;  // upper case
    // Guards the layouts built on first use (windows on workers read them too).
    std::unique_ptr<std::mutex> layoutMutex_ = std::make_unique<std::mutex>();
};

}  // namespace platform::data
