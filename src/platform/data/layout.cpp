/*
 * Turns a file definition into a flat list of slots, one per field or array element, and converts
 * values between the form the program holds and the form the table stores. The constructor builds
 * everything in a fixed order, since later steps look up what earlier ones entered: memos and
 * fields, blanks, groups, keys, one-column orders and last the name table. Mistakes in the
 * definition are collected in problems_ and do not stop the build. Name lookups try a hash table
 * of ASCII names and fall back on byName_. The slot number ties the rest together: keys, blanks,
 * conversions and the columns of tableSpec all use it as their index.
 */
#include "platform/data/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/core/dates.h"
#include "platform/core/text.h"

namespace platform::data {
namespace {

bool isTextType(FieldType t) { return t == FieldType::Text || t == FieldType::ZText || t == FieldType::Memo; }

// Eighteen digits always fit a 64-bit whole number once the decimal point is scaled away; nineteen
// may not, so larger decimals are stored as text.
bool decAsText(const FieldDef& f) { return f.type == FieldType::Dec && f.size > 18; }

QString upper(QStringView s) { return s.toString().toUpper(); }

// Changes only a to z ('q' becomes 'Q'). Other characters stay as they are, so a non-ASCII letter
// can never match a stored ASCII name by folding.
constexpr char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

bool isAscii(QStringView s)
{
    // The bits of all characters are gathered, so one character of 128 or more keeps the result at
    // 128 or more. An empty name counts as ASCII.
    char16_t all = 0;
    for (const QChar c : s)
        all |= c.unicode();
    return all < 128;
}

// A hash of an ASCII name with its letters in upper case (other characters follow
// Unicode's case rules: such names are looked up the slow way). Of its length and a few
// characters at both ends and in the middle: enough to tell a file's field names apart,
// and cheap, since code looks names up for every field it reads or sets.
std::size_t foldedHash(QStringView s)
{
    constexpr std::uint64_t prime = 1099511628211ull;
    const char16_t* c = reinterpret_cast<const char16_t*>(s.data());
    const qsizetype n = s.size();
    std::uint64_t h = 14695981039346656037ull ^ std::uint64_t(n);
    // A name of 6 characters is hashed at positions 0, 5, 3, 1 and 4. Names that differ only
    // elsewhere get the same hash, so a lookup must still compare the whole name.
    if (n > 0) {
        h = (h ^ folded(c[0])) * prime;
        h = (h ^ folded(c[n - 1])) * prime;
        h = (h ^ folded(c[n / 2])) * prime;
    }
    if (n > 3) {
        h = (h ^ folded(c[1])) * prime;
        h = (h ^ folded(c[n - 2])) * prime;
    }
    // The name table uses only the low bits as its index; the shift mixes the high bits into them.
    return std::size_t(h ^ (h >> 29));
}


// Cuts a text to `room` code units without splitting a character: the first half
// of a surrogate pair goes with its second.
void cutTo(QString& s, qsizetype room)
{
    // A negative room means no cut at all, whereas room 0 empties the text.
    if (room < 0 || s.size() <= room)
        return;
    // With room 3 and the first half of a pair at index 2, the text is cut to 2 units.
    if (room > 0 && s.at(room - 1).isHighSurrogate())
        --room;
    s.truncate(room);
}

// Text is read as a decimal number first, then made whole. A double loses its fraction toward zero
// (-2.7 gives -2), and NaN, the infinities and an empty value give 0.
std::int64_t asInteger(const Value& v)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i;
    if (auto d = std::get_if<Decimal>(&v))
        return d->toInt64();
    if (auto s = std::get_if<QString>(&v))
        return Decimal::numericValue(s->trimmed().toStdString()).toInt64();
    if (auto f = std::get_if<double>(&v))
        return std::isfinite(*f) ? static_cast<std::int64_t>(*f) : 0;
    return 0;
}

// `places` matters only for a double. The other kinds keep the digits they have, so a caller that
// needs the field's scale sets it afterwards.
Decimal asDecimal(const Value& v, int places)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return Decimal(static_cast<long long>(*i));
    if (auto d = std::get_if<Decimal>(&v))
        return *d;
    if (auto s = std::get_if<QString>(&v))
        return Decimal::numericValue(s->trimmed().toStdString());
    if (auto f = std::get_if<double>(&v))
        return Decimal::fromDouble(*f, places);
    return {};
}

// Whole numbers take the width of their type, as storing into the field does.
std::int64_t fitted(FieldType type, std::int64_t x)
{
    // Only the low bits are kept: 300 becomes 44 in a U8, and 40000 becomes -25536 in an I16.
    // integerFits relies on this change to detect values out of range.
    switch (type) {
    case FieldType::U8: return static_cast<std::uint8_t>(x);
    case FieldType::I16: return static_cast<std::int16_t>(x);
    case FieldType::U16: return static_cast<std::uint16_t>(x);
    case FieldType::I32:
    case FieldType::Date: return static_cast<std::int32_t>(x);
    case FieldType::U32: return static_cast<std::uint32_t>(x);
    default: return x;
    }
}

}  // namespace

QString valueText(const Value& v)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (auto d = std::get_if<Decimal>(&v))
        return QString::fromStdString(d->toString());
    if (auto s = std::get_if<QString>(&v))
        return *s;
    // Seventeen significant digits are enough to read the same double back from the text.
    if (auto f = std::get_if<double>(&v))
        return QString::number(*f, 'g', 17);
    return {};
}

FileLayout::FileLayout(const FileDef& def) : def_(def)
{
    // Memos come first and so take the lowest slot numbers, before the slots of the ordinary
    // fields.
    for (const FieldDef& m : def.memos)
        addField(m);
    // Groups: the slots of the `members` entries that follow them.
    std::vector<std::pair<int, int>> ranges;  // per field entry: [first slot, end)
    // A group takes no slot but still gets an empty range, which keeps `ranges` in step with
    // def.fields. Without memos, the fields A, group G of 2 members, B and C[3] get [0,1), [1,1),
    // [1,2) and [2,5), so G stands for slots 1 to 4.
    for (const FieldDef& f : def.fields) {
        const int first = int(slots_.size());
        if (f.type != FieldType::Group)
            addField(f);
        ranges.emplace_back(first, int(slots_.size()));
    }
    // One blank per slot, in the slot's own type; a decimal zero already carries the field's
    // places. Dates and whole numbers share the plain 0.
    blanks_.reserve(slots_.size());
    for (const Slot& slot : slots_) {
        const FieldDef& f = *slot.field;
        if (isTextType(f.type))
            blanks_.emplace_back(QString());
        else if (f.type == FieldType::Dec)
            blanks_.emplace_back(Decimal().withScale(f.places));
        else if (f.type == FieldType::F64)
            blanks_.emplace_back(0.0);
        else
            blanks_.emplace_back(std::int64_t{0});
    }
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef& g = def.fields[i];
        if (g.type != FieldType::Group)
            continue;
        // The end is held to the list of fields, so a group that counts more members than follow
        // it takes just those that do.
        const std::size_t end = std::min(def.fields.size(), i + 1 + std::size_t(g.members));
        std::vector<int> members;
        for (std::size_t j = i + 1; j < end; ++j)
            for (int s = ranges[j].first; s < ranges[j].second; ++s)
                members.push_back(s);
        // Groups must be entered before the keys are built, because a key component may name a
        // group and slotsOf looks it up here.
        groups_.insert(upper(qs(g.name)), members);
    }

    for (const KeyDef& k : def.keys) {
        KeySlots ks;
        ks.autoNumber = k.autoNumber;
        // A component that names a group or a whole array becomes one member per slot, each with
        // the component's direction. An unknown one is reported and left out, but the key itself
        // is still added: keys_ must keep the same index as def.keys, which keyOf and tableSpec
        // rely on.
        for (const KeyPart& p : k.parts) {
            const std::vector<int> s = slotsOf(qs(p.field));
            if (s.empty())
                problems_ << QStringLiteral("%1: unknown key component %2").arg(qs(k.name), qs(p.field));
            for (int slot : s) {
                // Such values are kept as text, which does not order them by value.
                if (decAsText(*slots_[slot].field))
                    problems_ << QStringLiteral("%1: component %2 has more than 18 digits")
                                     .arg(qs(k.name), slots_[slot].name);
                ks.members.push_back(slot);
                ks.descending.push_back(p.descending);
            }
        }
        if (!k.uniqueUnlessZero.empty()) {
            // An unknown name gives -1, which is no member's slot, so the check below reports it
            // too.
            ks.uniqueUnlessZero = slotOf(qs(k.uniqueUnlessZero));
            if (std::find(ks.members.begin(), ks.members.end(), ks.uniqueUnlessZero) == ks.members.end())
                problems_ << QStringLiteral("%1: %2 is not a component").arg(qs(k.name), qs(k.uniqueUnlessZero));
        }
        if (k.autoNumber > 0) {
            // autoNumber counts from 1 over the expanded members, not over the components as
            // written: after a group of 4 slots the next component is number 5. The size is tested
            // first so that the index stays in range.
            const bool numeric = k.autoNumber <= int(ks.members.size()) &&
                                 !isTextType(slots_[ks.members[k.autoNumber - 1]].field->type) &&
                                 slots_[ks.members[k.autoNumber - 1]].field->type != FieldType::Dec;
            if (!numeric)
                problems_ << QStringLiteral("%1: numbered component is not a whole number").arg(qs(k.name));
        }
        keys_.push_back(std::move(ks));
    }
    // Each slot also gets an ascending order of its own, without numbering or uniqueness. keySlots
    // hands these out for negative key numbers.
    orders_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i)
        orders_[i] = KeySlots{{int(i)}, {false}, 0, -1};
    indexNames();
    for (const RuleDef& r : def.rules)
        if (slotOf(qs(r.field)) < 0)
            problems_ << QStringLiteral("rule on unknown field %1").arg(qs(r.field));
    for (const InitialValue& iv : def.initials)
        if (slotOf(qs(iv.field)) < 0)
            problems_ << QStringLiteral("initial value of unknown field %1").arg(qs(iv.field));
    for (std::string_view field : def.orderedTexts) {
        const int slot = slotOf(qs(field));
        const FieldDef* f = slot < 0 ? nullptr : slots_[std::size_t(slot)].field;
        // Only fields that pass are kept, so the users of orderedTexts_ can index slots with its
        // entries unchecked.
        if (!f || !isTextType(f->type) || decAsText(*f))
            problems_ << QStringLiteral("ordered text %1 is not a text field").arg(qs(field));
        else
            orderedTexts_.push_back(slot);
    }
}

// An array NAME of 3 elements starting at slot 5 enters NAME and NAME[1] for slot 5, NAME[2] for 6
// and NAME[3] for 7, with the columns NAME_1 to NAME_3. Element 0 marks a field that is not an
// array. When a name is defined twice, both keep their slots but the name leads to the later one.
void FileLayout::addField(const FieldDef& f)
{
    const QString name = upper(qs(f.name));
    if (byName_.contains(name))
        problems_ << QStringLiteral("field %1 defined twice").arg(name);
    byName_.insert(name, int(slots_.size()));
    if (f.count <= 1) {
        slots_.push_back({&f, name, 0});
        return;
    }
    for (int e = 1; e <= f.count; ++e) {
        byName_.insert(QStringLiteral("%1[%2]").arg(name).arg(e), int(slots_.size()));
        slots_.push_back({&f, QStringLiteral("%1_%2").arg(name).arg(e), e});
    }
}

void FileLayout::indexNames()
{
    // The size is a power of two, so that a mask can replace the remainder, and at least twice the
    // number of names: 40 names give 128. Free entries therefore remain, and they are what ends a
    // search.
    std::size_t size = 8;
    while (size < std::size_t(byName_.size()) * 2)
        size *= 2;
    names_.assign(size, {});
    for (auto i = byName_.cbegin(); i != byName_.cend(); ++i) {
        if (!isAscii(i.key()))
            continue;  // found by the slow way
        std::size_t at = foldedHash(i.key()) & (size - 1);
        // A taken place moves the name to the next free one, wrapping at the end. asciiSlotOf must
        // search by the same steps.
        while (names_[at].slot >= 0)
            at = (at + 1) & (size - 1);
        names_[at] = {i.key(), i.value()};
    }
}

// Gives the slot, -1 when the name is certainly unknown, or -2 when byName_ has to decide.
int FileLayout::asciiSlotOf(QStringView ownName) const
{
    // The constructor resolves names for its keys before indexNames has run; those lookups go to
    // byName_.
    if (names_.empty())
        return -2;
    const std::size_t mask = names_.size() - 1;
    for (std::size_t at = foldedHash(ownName) & mask;; at = (at + 1) & mask) {
        const NameEntry& e = names_[at];
        // Entries are not removed one by one, so a stored name cannot lie beyond the first free
        // entry of its search.
        if (e.slot < 0)  // none of the ASCII names; another one is looked up the slow way
            return isAscii(ownName) ? -1 : -2;
        if (e.name.size() != ownName.size())
            continue;
        const char16_t* stored = reinterpret_cast<const char16_t*>(e.name.constData());
        const char16_t* wanted = reinterpret_cast<const char16_t*>(ownName.data());
        if (std::memcmp(stored, wanted, std::size_t(ownName.size()) * sizeof(char16_t)) == 0)
            return e.slot;  // written as the definition writes it
        // Stored names are already in upper case, so only the wanted name is folded.
        qsizetype i = 0;
        while (i < ownName.size() && stored[i] == folded(wanted[i]))
            ++i;
        if (i == ownName.size())
            return e.slot;
    }
}

// For an array of 3 starting at slot 5, element 3 gives slot 7 and element 4 gives -1. With
// element 0 or less the name alone decides. A field that is not an array accepts element 1 as
// itself.
int FileLayout::slotOf(QStringView ownName, int element) const
{
    int slot = asciiSlotOf(ownName);
    if (slot == -2)
        slot = byName_.value(upper(ownName), -1);
    if (slot < 0 || element <= 0)
        return slot;
    const Slot& s = slots_[slot];
    if (s.element == 0)
        return element == 1 ? slot : -1;
    if (s.element != 1)
        return -1;  // already an element ("NAME[2]")
    return element <= s.field->count ? slot + element - 1 : -1;
}

std::vector<int> FileLayout::slotsOf(QStringView ownName) const
{
    const QString name = upper(ownName);
    // A group's name is tried before the fields, so it wins over a field of the same name.
    if (auto g = groups_.find(name); g != groups_.end())
        return g.value();
    const int slot = byName_.value(name, -1);
    if (slot < 0)
        return {};
    const Slot& s = slots_[slot];
    // NAME and NAME[1] lead to the same slot; only the closing bracket tells the single element
    // from the whole array.
    if (s.element != 1 || name.endsWith(u']'))
        return {slot};
    std::vector<int> all;
    for (int e = 0; e < s.field->count; ++e)
        all.push_back(slot + e);
    return all;
}

int FileLayout::keyOf(QStringView keyName) const
{
    for (std::size_t i = 0; i < def_.keys.size(); ++i)
        if (keyName.compare(qs(def_.keys[i].name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The order of the columns counts, and a different number of them makes the layouts unequal. Keys,
// rules and initial values are not compared.
bool FileLayout::sameColumns(const FileLayout& other) const
{
    return std::equal(slots_.begin(), slots_.end(), other.slots_.begin(), other.slots_.end(),
                      [](const Slot& a, const Slot& b) {
                          return a.name == b.name && a.field->type == b.field->type && a.field->size == b.field->size &&
                                 a.field->places == b.field->places;
                      });
}

// The leading members may come in any order: a key on slots 3, 1, 7 matches {1, 3} but not {1, 7}.
// The first matching key in definition order wins, and an empty list matches the first key.
int FileLayout::keyLedBy(const std::vector<int>& leading) const
{
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        const std::vector<int>& members = keys_[k].members;
        if (members.size() >= leading.size() &&
            std::is_permutation(leading.begin(), leading.end(), members.begin(),
                                members.begin() + std::ptrdiff_t(leading.size())))
            return int(k);
    }
    return -1;
}

void FileLayout::makeBlank(int slot, Value& v) const
{
    // A slot holds a value of its own type: a null text and a whole zero are blank as
    // they stand (most of the slots that a few fields' rows leave, row after row).
    if (const auto* text = std::get_if<QString>(&v); text && text->isNull())
        return;
    if (const auto* whole = std::get_if<std::int64_t>(&v); whole && *whole == 0)
        return;
    v = blanks_[std::size_t(slot)];
}

// Brings any value into the type and size of the slot's field. Text that is too long is cut
// silently, whereas a whole number out of range passes through; converted is the variant that
// refuses it.
Value FileLayout::normalized(int slot, const Value& v) const
{
    const FieldDef& f = *slots_[slot].field;
    switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText: {
        QString s = valueText(v);
        // A ZText holds one unit less than its size: size 21 leaves 20 units.
        cutTo(s, f.type == FieldType::ZText ? f.size - 1 : f.size);
        return clipped(std::move(s));
    }
    case FieldType::Memo: {
        QString s = valueText(v);
        // Size 0 means a memo without limit; cutting to it would empty the text.
        if (f.size > 0)
            cutTo(s, f.size);
        return s;
    }
    case FieldType::Dec: return asDecimal(v, f.places).withScale(f.places);
    case FieldType::F64: {
        if (auto d = std::get_if<double>(&v))
            return *d;
        if (auto dec = std::get_if<Decimal>(&v))
            return dec->toDouble();
        return asDecimal(v, 15).toDouble();
    }
    case FieldType::Group: return {};
    // A whole number keeps its value, in range or not: writing refuses one that does
    // not fit the field (integerFits), as it refuses a decimal that does not.
    default: return asInteger(v);
    }
}

bool integerFits(FieldType type, std::int64_t v)
{
    // For a U8, 200 comes back unchanged and fits, while 300 comes back as 44 and does not. Types
    // that `fitted` leaves alone accept every value.
    return fitted(type, v) == v;
}

std::optional<Value> FileLayout::converted(int slot, const Value& v) const
{
    Value out = normalized(slot, v);
    if (const auto* i = std::get_if<std::int64_t>(&out); i && !integerFits(slots_[slot].field->type, *i))
        return std::nullopt;
    return out;
}

// Text is not cut and whole numbers are not narrowed here; a caller that needs the field's limits
// applies normalized or converted first.
StoredValue FileLayout::toStored(int slot, const Value& v) const
{
    const FieldDef& f = *slots_[slot].field;
    if (isTextType(f.type))
        return valueText(v);
    if (f.type == FieldType::Dec) {
        const Decimal d = asDecimal(v, f.places);
        if (decAsText(f))
            return QString::fromStdString(d.rounded(f.places).toStorageText());
        // With 2 places, 12.5 is stored as 1250. fromStored needs the same places to restore it.
        return std::int64_t{d.toScaledInt64(f.places)};
    }
    if (f.type == FieldType::F64)
        return std::get<double>(normalized(slot, v));
    return asInteger(v);
}

// Reverses toStored: 1250 in a field with 2 places becomes 12.50. A whole number found in a text
// field becomes its digits.
Value FileLayout::fromStored(int slot, const StoredValue& v) const
{
    const FieldDef& f = *slots_[slot].field;
    if (f.type == FieldType::Dec && !decAsText(f)) {
        if (auto i = std::get_if<std::int64_t>(&v))
            return Decimal::fromScaled(*i, f.places);
    }
    if (f.type == FieldType::Dec)
        if (auto s = std::get_if<QString>(&v))
            return Decimal::fromStorageText(s->toStdString()).withScale(f.places);
    if (auto i = std::get_if<std::int64_t>(&v))
        return normalized(slot, *i);
    if (auto s = std::get_if<QString>(&v))
        return *s;
    // Only a double may be left at this point, since std::get throws for any other kind.
    return normalized(slot, std::get<double>(v));
}

// Does the work of fromStored while reusing what `into` already holds. `v` is used up: after a
// swap it carries the previous text of `into`.
void FileLayout::takeStored(int slot, StoredValue&& v, Value& into) const
{
    // The usual cases in place, without a value in between.
    const FieldDef& f = *slots_[slot].field;
    if (auto* i = std::get_if<std::int64_t>(&v)) {
        if (f.type == FieldType::Dec && !decAsText(f)) {
            into = Decimal::fromScaled(*i, f.places);
            return;
        }
        // Only whole-number types and dates are handled here. A whole number for a text or F64
        // field needs a real conversion and goes on to fromStored at the end.
        if (!isTextType(f.type) && f.type != FieldType::Dec && f.type != FieldType::F64 && f.type != FieldType::Group) {
            if (auto* held = std::get_if<std::int64_t>(&into))
                *held = fitted(f.type, *i);
            else
                into = fitted(f.type, *i);
            return;
        }
    } else if (auto* text = std::get_if<QString>(&v); text && f.type != FieldType::Dec) {
        if (auto* held = std::get_if<QString>(&into))
            held->swap(*text);
        else
            into = std::move(*text);
        return;
    }
    // Left for the general way: doubles, decimals held as text, and whole numbers whose field has
    // another kind of value.
    into = fromStored(slot, v);
}

Value FileLayout::initialValue(const InitialValue& iv) const
{
    const int slot = slotOf(qs(iv.field));
    if (slot < 0)
        return {};
    switch (iv.kind) {
    // The date is read at each call, so a TableSpec carries the day on which it was built.
    case InitialValue::Kind::Today: return normalized(slot, std::int64_t{platform::today()});
    case InitialValue::Kind::CurrentYear: return normalized(slot, std::int64_t{platform::yearOf(platform::today())});
    case InitialValue::Kind::Constant: break;
    }
    // A constant is written as text in the definition and takes the field's type here, so "1"
    // becomes the number 1 in a whole-number field.
    return normalized(slot, qs(iv.value));
}

// Numbers from 0 up are the definition's keys; a negative one is translated by orderedColumn into
// the slot to order by. Null when there is no such key or slot, so callers must test the result.
const KeySlots* FileLayout::keySlots(int key) const
{
    if (key >= 0)
        return key < int(keys_.size()) ? &keys_[std::size_t(key)] : nullptr;
    const int slot = orderedColumn(key);
    return slot >= 0 && slot < int(orders_.size()) ? &orders_[std::size_t(slot)] : nullptr;
}

bool FileLayout::ordersBy(int slot) const
{
    if (slot < 0 || slot >= int(slots_.size()))
        return false;
    const FieldDef& f = *slots_[std::size_t(slot)].field;
    if (!isTextType(f.type))
        return true;  // a decimal kept as text too: the store reads it as a number to order it
    // A text orders by a sort key the table keeps for it, or for a key that holds it.
    if (std::find(orderedTexts_.begin(), orderedTexts_.end(), slot) != orderedTexts_.end())
        return true;
    return std::any_of(keys_.begin(), keys_.end(), [slot](const KeySlots& k) {
        return std::find(k.members.begin(), k.members.end(), slot) != k.members.end();
    });
}

// Tells how the order treats case, with an own ordered text taking precedence over the keys.
// Otherwise one key without case that holds the slot is enough, even if other keys with case hold
// it too.
bool FileLayout::orderIgnoresCase(int slot) const
{
    if (!ordersBy(slot) || !isTextType(slots_[std::size_t(slot)].field->type))
        return false;
    // An own text follows the program's letter order, small before capital.
    if (std::find(orderedTexts_.begin(), orderedTexts_.end(), slot) != orderedTexts_.end())
        return false;
    for (std::size_t k = 0; k < keys_.size(); ++k)
        if (def_.keys[k].noCase &&
            std::find(keys_[k].members.begin(), keys_[k].members.end(), slot) != keys_[k].members.end())
            return true;
    return false;
}

TableSpec FileLayout::tableSpec(const QString& tableName) const
{
    TableSpec spec;
    spec.name = tableName;
    spec.version = def_.version;
    // Columns are added in slot order, so a slot number is also its column's index; the index
    // parts and ordered texts below depend on that.
    for (int i = 0; i < int(slots_.size()); ++i) {
        const FieldDef& f = *slots_[i].field;
        ColumnSpec c;
        c.name = slots_[i].name;
        // Decimals of up to 18 digits are Integer columns holding the scaled number, and `places`
        // tells where the point goes; -1 marks columns that are not decimals.
        c.kind = isTextType(f.type) || decAsText(f) ? ColumnKind::Text
                 : f.type == FieldType::F64         ? ColumnKind::Real
                                                    : ColumnKind::Integer;
        c.places = f.type == FieldType::Dec ? f.places : -1;
        // The blank serves when no initial value names the slot. If several do, the last one
        // counts. The bare name of an array reaches only its first element.
        c.initial = toStored(i, blank(i));
        for (const InitialValue& iv : def_.initials)
            if (slotOf(qs(iv.field)) == i)
                c.initial = toStored(i, initialValue(iv));
        spec.columns.push_back(c);
    }
    for (std::size_t k = 0; k < def_.keys.size(); ++k) {
        const KeyDef& kd = def_.keys[k];
        QString own = qs(kd.name);
        // Keeps what follows the first colon, or the whole name when there is none, since indexOf
        // then gives -1. A key ORD:ByDate of the table Orders becomes orders__bydate.
        own = own.mid(own.indexOf(u':') + 1).toLower();
        for (QChar& ch : own)
            if (!ch.isLetterOrNumber() || ch.unicode() > 127)
                ch = u'_';
        IndexSpec ix;
        ix.name = tableName.toLower() + QStringLiteral("__") + own;
        ix.unique = kd.unique;
        // The exception for zero has a meaning only in a unique index; others get -1.
        ix.uniqueUnlessZeroColumn = kd.unique ? keys_[k].uniqueUnlessZero : -1;
        for (std::size_t p = 0; p < keys_[k].members.size(); ++p) {
            const int slot = keys_[k].members[p];
            // Large decimals are Text columns too, but they hold digits, so they get the binary
            // collation rather than a letter order.
            const bool text = spec.columns[slot].kind == ColumnKind::Text && !decAsText(*slots_[slot].field);
            ix.parts.push_back({slot, bool(keys_[k].descending[p]),
                                !text ? Collation::Binary
                                : kd.noCase ? Collation::SlovenianNoCase
                                            : Collation::Slovenian});
        }
        spec.indexes.push_back(std::move(ix));
    }
    for (int slot : orderedTexts_)
        spec.orderedTexts.emplace_back(slot, Collation::Slovenian);
    return spec;
}

}  // namespace platform::data
