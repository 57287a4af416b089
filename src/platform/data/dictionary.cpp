/*
 * Keeps the registered file definitions and answers by label which file an alias views, which
 * layout its rows have and which files are its parents. Definitions are held by address, so
 * entry() and parentsOf() compare the object itself, not its label. Layouts are built on first
 * request under a mutex and then shared, while add() takes no lock and must be finished before
 * other threads look anything up. problems() forces the layout of each entry and collects its
 * findings as text instead of failing.
 */
#include "platform/data/dictionary.h"

#include <algorithm>

#include <QSet>

#include "platform/core/text.h"

namespace platform::data {

Dictionary::Dictionary(const std::vector<FileDef>& files)
{
    for (const FileDef& f : files)
        add(f);
}

void Dictionary::add(const FileDef& def)
{
    entries_.push_back({&def, nullptr});
    order_.push_back(&def);
    const QString label = qs(def.label);
    // A label added again takes over in the hash, while entries_ and order_ keep both definitions.
    byLabel_.insert(label, &def);
    byUpper_.insert(label.toUpper(), &def);
}

const FileDef* Dictionary::find(QStringView label) const
{
    const QString key = label.toString();
    if (const FileDef* exact = byLabel_.value(key))
        return exact;
    return byUpper_.value(key.toUpper());
}

const Dictionary::Entry* Dictionary::entry(const FileDef& def) const
{
    // Matches by address: a copy of a registered definition is not found here.
    for (const Entry& e : entries_)
        if (e.def == &def)
            return &e;
    return nullptr;
}

const FileDef& Dictionary::storageOf(const FileDef& def) const
{
    if (def.aliasOf.empty())
        return def;
    // Follows one step only; an alias of an unknown file falls back to its own definition.
    const FileDef* viewed = find(qs(def.aliasOf));
    return viewed ? *viewed : def;
}

std::shared_ptr<const FileLayout> Dictionary::layoutIn(const Entry& e) const
{
    // The lock spans test and build, so two threads asking at once get one layout.
    const std::lock_guard lock(*layoutMutex_);
    if (!e.layout)
        e.layout = std::make_shared<const FileLayout>(*e.def);
    return e.layout;
}

std::shared_ptr<const FileLayout> Dictionary::layoutOf(const FileDef& def) const
{
    if (const Entry* e = entry(storageOf(def)))
        return layoutIn(*e);
    // A definition that was not added gets a new layout on each call, owned by the caller alone.
    return std::make_shared<const FileLayout>(def);
}

std::vector<const FileDef*> Dictionary::parentsOf(const FileDef& def) const
{
    // Labels are plain ASCII: one of another length names another file, whatever the case.
    const auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Upper-casing can change the byte length of non-ASCII text, so the length shortcut, which
    // spares a find(), applies only when both labels are ASCII.
    const bool asciiLabel = ascii(def.label);
    std::vector<const FileDef*> out;
    for (const Entry& e : entries_)
        for (const RelationDef& r : e.def->relations)
            if ((!asciiLabel || r.child.size() == def.label.size() || !ascii(r.child)) && find(qs(r.child)) == &def) {
                out.push_back(e.def);
                // One matching relation is enough; a parent with two relations to this child is
                // listed once.
                break;
            }
    return out;
}

QStringList Dictionary::problems() const
{
    QStringList out;
    // Children shared by their parents: every parent through that key finds the
    // other holders of a link by a key of its own.
    QSet<QString> sharedKeys;
    // Collected over all files first, because a parent whose own relation is not marked shared is
    // still checked when another parent marks the same child key.
    for (const Entry& e : entries_)
        for (const RelationDef& r : e.def->relations)
            if (r.childrenShared)
                sharedKeys.insert(qs(r.childKey).toUpper());
    for (const Entry& e : entries_) {
        const QString label = qs(e.def->label);
        const std::shared_ptr<const FileLayout> layout = layoutIn(e);
        for (const QString& p : layout->problems())
            out << label + QStringLiteral(": ") + p;
        if (!e.def->aliasOf.empty()) {
            const FileDef* viewed = find(qs(e.def->aliasOf));
            if (!viewed)
                out << label + QStringLiteral(": alias of unknown file ") + qs(e.def->aliasOf);
            else if (viewed->fields.size() != e.def->fields.size() || viewed->keys.size() != e.def->keys.size())
                out << label + QStringLiteral(": layout differs from ") + qs(e.def->aliasOf);
        }
        for (const RelationDef& r : e.def->relations) {
            const FileDef* child = find(qs(r.child));
            if (!child) {
                out << label + QStringLiteral(": relation to unknown file ") + qs(r.child);
                continue;
            }
            // The reference outlives the temporary pointer because the child came from find(), so
            // its entry keeps the layout.
            const FileLayout& cl = *layoutOf(*child);
            const int key = cl.keyOf(qs(r.childKey));
            if (key < 0) {
                out << label + QStringLiteral(": unknown key ") + qs(r.childKey);
                continue;
            }
            const std::vector<int>& parts = cl.keys()[key].members;
            std::vector<int> linked;
            for (std::size_t i = 0; i < r.links.size(); ++i) {
                linked.push_back(layout->slotOf(qs(r.links[i].parentField)));
                if (linked.back() < 0)
                    out << label + QStringLiteral(": unknown link field ") + qs(r.links[i].parentField);
                // Links must follow the key's components in order from the first: if the key's
                // slots are 4 and 7, a first link to slot 7 is reported as not component 1. A key
                // may have more components than links.
                const int cs = cl.slotOf(qs(r.links[i].childField));
                if (cs < 0 || i >= parts.size() || parts[i] != cs)
                    out << label + QStringLiteral(": link field %1 is not component %2 of %3")
                                       .arg(qs(r.links[i].childField))
                                       .arg(i + 1)
                                       .arg(qs(r.childKey));
            }
            if (sharedKeys.contains(qs(r.childKey).toUpper()) && layout->keyLedBy(linked) < 0)
                out << label + QStringLiteral(": no key leads with the link fields of the shared children in ") +
                           qs(r.childKey);
        }
    }
    return out;
}

}  // namespace platform::data
