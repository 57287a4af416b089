#include "dictionary/dictionary.h"

#include "dictionary/filegroups.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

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

struct KeyZeroField {
    std::string_view key;
    std::string_view field;
};
constexpr std::array keyZeroFields{
    KeyZeroField{"RACPROME:VHODNIDOKUMENTKLJUC", "VHODSTEVILKADOKUMENTA"},
};

struct SharedChildren {
    std::string_view parent;
    std::string_view childKey;
};
constexpr std::array sharedChildren{
    SharedChildren{"DOKPROME", "SNSTEV:DOKUMENTKLJUC"},
    SharedChildren{"RACPROME", "SNSTEV:DOKUMENTKLJUC"},
};

using LabelPair = std::pair<std::string_view, std::string_view>;
constexpr std::array separateTables{LabelPair{"SFPARTFIN", "SFPARTN"}};
constexpr std::array namesFromVariables{LabelPair{"DavRpr", "RacunZaFurs"}};

struct TextPicture {
    std::string_view label;
    std::string_view field;
    std::string_view picture;
};
constexpr std::array textPictures{TextPicture{"Zunanja", "ST_DNEV", "N4"}};

std::string_view lookup(const auto& table, std::string_view label)
{
    auto it = std::ranges::find(table, label, &LabelPair::first);
    return it == table.end() ? std::string_view{} : it->second;
}

}  // namespace

const std::vector<FileDef>& files()
{
    static const std::vector<FileDef> all = buildAll();
    return all;
}

const FileDef* findFile(std::string_view label)
{
    const auto& all = files();
    auto it = std::ranges::lower_bound(all, label, {}, &FileDef::label);
    return it != all.end() && it->label == label ? &*it : nullptr;
}

const FileDef* findByNameVariable(std::string_view key)
{
    for (const auto& def : files()) {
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

std::string_view uniqueUnlessZeroField(std::string_view keyName)
{
    auto it = std::ranges::find(keyZeroFields, keyName, &KeyZeroField::key);
    return it == keyZeroFields.end() ? std::string_view{} : it->field;
}

bool childrenShared(const FileDef& parent, const RelationDef& relation)
{
    return std::ranges::any_of(sharedChildren, [&](const SharedChildren& entry) {
        return entry.parent == parent.label && entry.childKey == relation.childKey;
    });
}

std::string_view mustNotShareTableWith(std::string_view label)
{
    return lookup(separateTables, label);
}

std::string_view nameFromVariable(std::string_view label)
{
    return lookup(namesFromVariables, label);
}

std::string_view textPicture(std::string_view label, std::string_view field)
{
    auto it = std::ranges::find_if(textPictures, [&](const TextPicture& entry) {
        return entry.label == label && entry.field == field;
    });
    return it == textPictures.end() ? std::string_view{} : it->picture;
}

}  // namespace dictionary
