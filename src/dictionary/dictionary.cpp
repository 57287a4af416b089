/*
 * Gathers the definitions of every group into one vector, sorted by label. All the lookups read
 * that same vector. findFile needs the order for its binary search, while the functions on name
 * variables walk the vector and skip aliases.
 */
#include "dictionary/dictionary.h"

#include "dictionary/filegroups.h"

#include <algorithm>
#include <iterator>

namespace dictionary {

namespace {

std::vector<FileDef> buildAll()
{
    std::vector<FileDef> all;
    for (auto group : {documentFiles, invoiceFiles, productFiles, partnerFiles, codeListFiles,
                       eInvoiceFiles, fiscalFiles, exchangeFiles, workFiles, relationOnlyFiles}) {
        auto defs = group();
        std::move(defs.begin(), defs.end(), std::back_inserter(all));
    }
    std::ranges::sort(all, {}, &FileDef::label);
    return all;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const std::vector<FileDef>& files()
{
    // Not changed once built, so the pointers and string views handed out stay valid while the
    // program runs.
    static const std::vector<FileDef> all = buildAll();
    return all;
}

const FileDef* findFile(std::string_view label)
{
    const auto& all = files();
    // With no match, lower_bound stops at the next greater label or at the end, hence both tests
    // below.
    auto it = std::ranges::lower_bound(all, label, {}, &FileDef::label);
    return it != all.end() && it->label == label ? &*it : nullptr;
}

const FileDef* findByNameVariable(std::string_view key)
{
    for (const auto& def : files()) {
        // ADOKUMENT sorts before DOKUMENT and shares its variable; without the aliasOf test it
        // would be the answer.
        if (def.aliasOf.empty() && !def.nameVariable.empty() && equalNoCase(def.nameVariable, key))
            return &def;
    }
    return nullptr;
}

std::vector<std::string_view> nameVariables()
{
    std::vector<std::string_view> keys;
    for (const auto& def : files()) {
        if (def.aliasOf.empty() && !def.nameVariable.empty())
            keys.push_back(def.nameVariable);
    }
    return keys;
}

}  // namespace dictionary
