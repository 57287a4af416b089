/*
 * Derives a file definition from an existing one: the layout is copied, then the copy's fields are
 * changed in place.
 */
#include "dictionary/builders.h"

#include <algorithm>
#include <cassert>

namespace dictionary::build {

FileDef copyLayout(const FileDef& base, std::initializer_list<std::string_view> keyNames)
{
    assert(keyNames.size() == base.keys.size());
    FileDef def = base;
    auto name = keyNames.begin();
    // The loop does not check for the end of the names, so both counts must match.
    for (auto& key : def.keys)
        key.name = *name++;
    def.relations.clear();
    def.rules.clear();
    def.initials.clear();
    return def;
}

FieldDef& fieldOf(FileDef& def, std::string_view name)
{
    auto it = std::ranges::find(def.fields, name, &FieldDef::name);
    assert(it != def.fields.end());
    // The reference points into `def` and must not outlive it.
    return *it;
}

}  // namespace dictionary::build
