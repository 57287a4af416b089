#pragma once
// A record buffer: the current record of a data file in one context, read and
// filled field by field. Fields are named by their own name ("PARTNER"), their
// full name ("DOK:PARTNER") or, for array elements, "NAME[3]".

#include <memory>

#include "platform/core/dates.h"
#include "platform/data/layout.h"

namespace platform::data {

class Record {
public:
    Record(std::shared_ptr<const FileLayout> layout, QString prefix);

    const FileLayout& layout() const { return *layout_; }
    const QString& prefix() const { return prefix_; }

    // Text blank, numbers zero.
    void clear();

    // -1 for a name this file does not have (a full name must carry this file's prefix).
    int slotOf(QStringView name) const;
    bool has(QStringView name) const { return slotOf(name) >= 0; }

    // Unknown names read as no value and are not written (set returns false). A group
    // of text fields ("ARTIKLI:NAZIV") reads as its members' texts one after the other,
    // each but the last filled to its length, and a text set into it is split over them.
    Value value(QStringView name) const;
    QString text(QStringView name) const;
    std::int64_t integer(QStringView name) const;
    Decimal decimal(QStringView name) const;
    DayNumber day(QStringView name) const { return DayNumber(integer(name)); }

    bool set(QStringView name, const Value& v);
    bool setText(QStringView name, const QString& v) { return set(name, v); }
    bool setInteger(QStringView name, std::int64_t v) { return set(name, v); }
    bool setDecimal(QStringView name, const Decimal& v) { return set(name, v); }
    bool setDay(QStringView name, DayNumber v) { return set(name, std::int64_t{v}); }

    const Value& at(int slot) const { return values_[slot]; }
    void setAt(int slot, const Value& v) { values_[slot] = layout_->normalized(slot, v); }

    std::vector<StoredValue> stored() const;
    void load(const Row& row);
    void load(Row&& row);  // takes the row's values over
    // A row that brings only `slotsBrought` (ascending), in that order: the other fields blank.
    void load(Row&& row, const std::vector<int>& slotsBrought);

    friend bool operator==(const Record& a, const Record& b) { return a.values_ == b.values_; }

private:
    std::vector<int> groupSlots(QStringView name) const;  // empty unless the name is a group's

    std::shared_ptr<const FileLayout> layout_;
    QString prefix_;
    std::vector<Value> values_;
};

// A field's place in the records of one file, found once: a pass over many records
// reads and sets it without looking its name up for each. A slot holding another type
// than the read asks for, and a name that is no single field (a group), go through the
// name as Record's own reads and writes do. `name` is kept as a view (a literal).
class FieldSlot {
public:
    FieldSlot(const Record& r, QStringView name) : name_(name), slot_(r.slotOf(name)) {}

    int slot() const { return slot_; }
    QString text(const Record& r) const
    {
        const auto* t = slot_ >= 0 ? std::get_if<QString>(&r.at(slot_)) : nullptr;
        return t ? *t : r.text(name_);
    }
    Decimal decimal(const Record& r) const
    {
        const auto* d = slot_ >= 0 ? std::get_if<Decimal>(&r.at(slot_)) : nullptr;
        return d ? *d : r.decimal(name_);
    }
    std::int64_t integer(const Record& r) const
    {
        const auto* i = slot_ >= 0 ? std::get_if<std::int64_t>(&r.at(slot_)) : nullptr;
        return i ? *i : r.integer(name_);
    }
    void set(Record& r, const Value& v) const
    {
        if (slot_ >= 0)
            r.setAt(slot_, v);
        else
            r.set(name_, v);
    }

private:
    QStringView name_;
    int slot_;
};

}  // namespace platform::data
