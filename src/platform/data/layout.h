#pragma once
// What the layer derives once from a data-file definition: one slot per stored
// value (memos, then fields, arrays spread over numbered slots, groups none),
// name lookup, the keys in slot terms and the table the store keeps.

#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/data/definition.h"
#include "platform/data/store.h"
#include "platform/data/value.h"

namespace platform::data {

struct Slot {
    const FieldDef* field = nullptr;
    QString name;          // own name; NAME_3 for the third element of an array
    int element = 0;       // 1-based element of an array, 0 for a single value
};

struct KeySlots {
    std::vector<int> members;        // slots, per component
    std::vector<bool> descending;
    int autoNumber = 0;              // 1-based numbered component, 0 none
    int uniqueUnlessZero = -1;       // slot whose zero frees a record from a unique key, -1 none
};

class FileLayout {
public:
    explicit FileLayout(const FileDef& def);

    const FileDef& def() const { return def_; }
    const std::vector<Slot>& slotList() const { return slots_; }
    const std::vector<KeySlots>& keys() const { return keys_; }
    // Problems of the definition (unknown fields in keys, rules, initial values ...).
    const QStringList& problems() const { return problems_; }

    // Slot of an own field name ("PARTNER"), of an array element ("NAME[3]" or
    // NAME with element 3), case-insensitive; -1 when unknown. A whole array
    // (element 0 of an array) gives its first slot.
    int slotOf(QStringView ownName, int element = 0) const;
    // The slots a field stands for: one, an array's elements, a group's members.
    std::vector<int> slotsOf(QStringView ownName) const;
    int keyOf(QStringView keyName) const;  // by full name; -1 when unknown
    // Whether the other layout stores the same values in the same slots.
    bool sameColumns(const FileLayout& other) const;
    // The first key whose leading components are exactly these slots, in any order; -1 when none.
    int keyLedBy(const std::vector<int>& leading) const;
    // The slots of a key, or of the order on one slot's value (a key number
    // columnOrder(slot), store.h: one ascending component, then the row ids); nullptr for
    // the order of adding and an unknown key.
    const KeySlots* keySlots(int key) const;
    // Whether the store orders by the slot's value: a number or a day (a decimal kept as
    // text too), or a text whose sort key the table keeps (for a key of the file, or as
    // one of FileDef::orderedTexts); and whether that text order ignores case (as a key
    // that ignores case orders it; an ordered text never does: it follows the program's
    // letter order, small before capital).
    bool ordersBy(int slot) const;
    bool orderIgnoresCase(int slot) const;

    // The table of this file under the given name.
    TableSpec tableSpec(const QString& tableName) const;

    // A value as the slot holds it: text cut to its length without trailing blanks,
    // numbers cut to their type, decimals rounded to their places.
    Value normalized(int slot, const Value& v) const;
    // A value of another field taken into this one by the layer itself (a link value
    // carried to a child): normalized; nothing when it is a whole number that the
    // field's type cannot hold, which a write into the field refuses as well (a
    // negative document number never becomes a large unsigned one).
    std::optional<Value> converted(int slot, const Value& v) const;
    Value blank(int slot) const { return blanks_[std::size_t(slot)]; }
    // Every slot's blank value, in slot order (a record cleared takes them at once).
    const std::vector<Value>& blanks() const { return blanks_; }
    // Makes `v` the slot's blank value; one already blank is left as it is.
    void makeBlank(int slot, Value& v) const;
    StoredValue toStored(int slot, const Value& v) const;
    Value fromStored(int slot, const StoredValue& v) const;
    // fromStored into `into`, a text taken over.
    void takeStored(int slot, StoredValue&& v, Value& into) const;
    // The value of an initial-value entry for its slot (today, the year, a constant).
    Value initialValue(const InitialValue& iv) const;

private:
    void addField(const FieldDef& f);
    // Fills `names_` from `byName_`.
    void indexNames();
    int asciiSlotOf(QStringView ownName) const;  // -2 when the name is not plain ASCII

    const FileDef& def_;
    std::vector<Slot> slots_;
    std::vector<Value> blanks_;
    QHash<QString, int> byName_;          // upper case own names and NAME_k
    // The ASCII names of byName_ again, open-addressed by a hash that folds the case, so
    // that a name looked up as code writes it costs no copy.
    struct NameEntry {
        QString name;
        int slot = -1;
    };
    std::vector<NameEntry> names_;
    QHash<QString, std::vector<int>> groups_;
    std::vector<KeySlots> keys_;
    std::vector<KeySlots> orders_;  // by slot: the order on its value (keySlots)
    std::vector<int> orderedTexts_;  // slots of FileDef::orderedTexts
    QStringList problems_;
};

// Text as a field shows it: a value of any kind as text (numbers in plain form).
QString valueText(const Value& v);

// Whether a whole-number field of the type holds the value (a u8 holds 0 to 255).
bool integerFits(FieldType type, std::int64_t v);

}  // namespace platform::data
