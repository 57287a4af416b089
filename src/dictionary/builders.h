#pragma once
// Shorthands for writing the data-file definitions as tables.

#include "platform/data/definition.h"

#include <initializer_list>
#include <string_view>

namespace dictionary::build {

using platform::data::Driver;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::FileDef;
using platform::data::InitialValue;
using platform::data::KeyDef;
using platform::data::KeyPart;
using platform::data::LinkPair;
using platform::data::RelationDef;
using platform::data::RuleDef;
using Mode = platform::data::RelationMode;

// Fields, in the type notation of the layouts.
constexpr FieldDef text(std::string_view name, int size, std::string_view external = {})
{
    return {.name = name, .type = FieldType::Text, .size = size, .external = external};
}
// A text field shown through a display picture ("N4").
constexpr FieldDef pictured(FieldDef field, std::string_view picture)
{
    field.picture = picture;
    return field;
}
constexpr FieldDef ztext(std::string_view name, int size)
{
    return {.name = name, .type = FieldType::ZText, .size = size};
}
constexpr FieldDef u8(std::string_view name) { return {.name = name, .type = FieldType::U8}; }
constexpr FieldDef i16(std::string_view name) { return {.name = name, .type = FieldType::I16}; }
constexpr FieldDef u16(std::string_view name) { return {.name = name, .type = FieldType::U16}; }
constexpr FieldDef i32(std::string_view name) { return {.name = name, .type = FieldType::I32}; }
constexpr FieldDef u32(std::string_view name, std::string_view external = {})
{
    return {.name = name, .type = FieldType::U32, .external = external};
}
constexpr FieldDef date(std::string_view name) { return {.name = name, .type = FieldType::Date}; }
constexpr FieldDef f64(std::string_view name, std::string_view external = {})
{
    return {.name = name, .type = FieldType::F64, .external = external};
}
// dec digits.places, an array of `count` values when count > 1
constexpr FieldDef dec(std::string_view name, int digits, int places, int count = 1)
{
    return {.name = name, .type = FieldType::Dec, .size = digits, .places = places, .count = count};
}
// A name for the `members` fields that follow it.
constexpr FieldDef group(std::string_view name, int members)
{
    return {.name = name, .type = FieldType::Group, .members = members};
}
constexpr FieldDef memo(std::string_view name, int size)
{
    return {.name = name, .type = FieldType::Memo, .size = size};
}

// Keys.
enum class Kind { Duplicates, Unique, Primary };  // Primary: unique and the file's primary key

inline KeyDef key(std::string_view name, std::string_view description, Kind kind,
                  std::initializer_list<KeyPart> parts, int autoNumber = 0)
{
    return {.name = name,
            .description = description,
            .unique = kind != Kind::Duplicates,
            .primary = kind == Kind::Primary,
            .parts = parts,
            .autoNumber = autoNumber};
}
constexpr KeyPart descending(std::string_view field) { return {.field = field, .descending = true}; }

// A key whose text components are compared with regard to letter case.
inline KeyDef caseSensitive(KeyDef def)
{
    def.noCase = false;
    return def;
}
// A unique key that binds only the records whose component `field` is not zero (or,
// for a text, not blank).
inline KeyDef uniqueUnlessZero(KeyDef def, std::string_view field)
{
    def.uniqueUnlessZero = field;
    return def;
}

inline RelationDef relation(std::string_view child, std::string_view childKey, Mode onUpdate,
                            Mode onDelete, std::initializer_list<LinkPair> links)
{
    return {.child = child, .childKey = childKey, .onUpdate = onUpdate, .onDelete = onDelete, .links = links};
}
// A relation whose children belong to every parent record with the same link values.
inline RelationDef sharedChildren(RelationDef def)
{
    def.childrenShared = true;
    return def;
}

inline RuleDef rule(std::string_view field, std::initializer_list<std::string_view> values,
                    std::string_view description, std::string_view listText)
{
    return {.field = field, .values = values, .description = description, .listText = listText};
}

// Initial values of a new record.
constexpr InitialValue constant(std::string_view field, std::string_view value)
{
    return {.field = field, .kind = InitialValue::Kind::Constant, .value = value};
}
constexpr InitialValue today(std::string_view field)
{
    return {.field = field, .kind = InitialValue::Kind::Today};
}
constexpr InitialValue currentYear(std::string_view field)  // as 4 digits
{
    return {.field = field, .kind = InitialValue::Kind::CurrentYear};
}

// `base` with its keys renamed to `keyNames` (in the order of base's keys) and without
// relations, rules and initial values; the caller sets the label and what else differs.
FileDef copyLayout(const FileDef& base, std::initializer_list<std::string_view> keyNames);
// The field `name` of `def`, to change in a copied layout; it must be there.
FieldDef& fieldOf(FileDef& def, std::string_view name);

}  // namespace dictionary::build
