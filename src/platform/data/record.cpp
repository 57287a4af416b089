/*
 * Keeps the values of one record in slot order and reaches them by field name or as a whole row.
 * Names are turned into slots by the layout; value() and set() try a name without a slot as a
 * group of text fields, while integer() and decimal() take single fields only. Values set by name
 * are normalised on their way in through setAt(), and load() and stored() let the layout convert
 * between field values and the store's row values.
 */
#include "platform/data/record.h"

#include <QtGlobal>

namespace platform::data {

namespace {

// A name no field of the file carries is a fault of the code that names it. Debug
// builds and the test programs (their main sets ZV_STRICT_FIELD_NAMES) stop on it;
// a release build reads it as no value and does not write it.
bool strictFieldNames()
{
#ifndef NDEBUG
    return true;
#else
    // Read once, so the variable must be set before the first unknown name turns up.
    static const bool strict = qEnvironmentVariableIntValue("ZV_STRICT_FIELD_NAMES") != 0;
    return strict;
#endif
}

void unknownName(const QString& prefix, QStringView name)
{
    // When not strict this returns, and the caller goes on with its own empty result.
    if (strictFieldNames())
        qFatal("The record of %s has no field \"%s\"", qPrintable(prefix), qPrintable(name.toString()));
}

}  // namespace

Record::Record(std::shared_ptr<const FileLayout> layout, QString prefix)
    : layout_(std::move(layout)), prefix_(std::move(prefix))
{
    clear();
}

void Record::clear()
{
    // Also fixes the number of values, which the loops of load() and stored() run by.
    values_ = layout_->blanks();
}

// With the prefix DOK, "DOK:PARTNER" and "dok:PARTNER" look up PARTNER, while a name under another
// prefix gives -1 without asking the layout.
int Record::slotOf(QStringView name) const
{
    const qsizetype colon = name.indexOf(u':');
    if (colon >= 0) {
        // Mostly written as the file's prefix is: compared as it is before any folding.
        const QStringView prefix = name.left(colon);
        if (prefix.size() != prefix_.size() || (prefix != prefix_ && prefix.compare(prefix_, Qt::CaseInsensitive) != 0))
            return -1;
        name = name.mid(colon + 1);
    }
    return layout_->slotOf(name);
}

std::vector<int> Record::groupSlots(QStringView name) const
{
    const qsizetype colon = name.indexOf(u':');
    if (colon >= 0) {
        if (name.left(colon).compare(prefix_, Qt::CaseInsensitive) != 0)
            return {};
        name = name.mid(colon + 1);
    }
    std::vector<int> members = layout_->slotsOf(name);
    // A group needs at least two members, all of them text, since it is joined and split by their
    // lengths.
    if (members.size() < 2)
        return {};
    for (const int s : members)
        if (layout_->slotList()[std::size_t(s)].field->type != FieldType::Text)
            return {};
    return members;
}

Value Record::value(QStringView name) const
{
    const int slot = slotOf(name);
    if (slot >= 0)
        return values_[slot];
    const std::vector<int> members = groupSlots(name);
    if (members.empty()) {
        unknownName(prefix_, name);
        return Value{};
    }
    QString joined;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const QString part = valueText(values_[std::size_t(members[i])]);
        // With members of sizes 5 and 3 holding "ab" and "c" the result is "ab", three spaces and
        // "c". A part longer than its field is cut, so each member starts at a fixed place.
        joined += i + 1 < members.size()
                      ? part.leftJustified(layout_->slotList()[std::size_t(members[i])].field->size, u' ', true)
                      : part;
    }
    return joined;
}

QString Record::text(QStringView name) const { return valueText(value(name)); }

std::int64_t Record::integer(QStringView name) const
{
    const int slot = slotOf(name);
    if (slot < 0) {
        unknownName(prefix_, name);
        return 0;
    }
    const Value& v = values_[slot];
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i;
    if (auto d = std::get_if<Decimal>(&v))
        return d->toInt64();
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (auto f = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*f);
    return Decimal::numericValue(std::get<QString>(v).toStdString()).toInt64();
}

Decimal Record::decimal(QStringView name) const
{
    const int slot = slotOf(name);
    if (slot < 0) {
        unknownName(prefix_, name);
        return {};
    }
    const Value& v = values_[slot];
    if (auto d = std::get_if<Decimal>(&v))
        return *d;
    if (auto i = std::get_if<std::int64_t>(&v))
        return Decimal(static_cast<long long>(*i));
    if (auto f = std::get_if<double>(&v))
        return Decimal::fromDouble(*f, Decimal::kMaxScale);
    return Decimal::numericValue(std::get<QString>(v).toStdString());
}

bool Record::set(QStringView name, const Value& v)
{
    const int slot = slotOf(name);
    if (slot >= 0) {
        setAt(slot, v);
        return true;
    }
    const std::vector<int> members = groupSlots(name);
    if (members.empty()) {
        unknownName(prefix_, name);
        return false;
    }
    const QString whole = valueText(v);
    qsizetype at = 0;
    for (const int member : members) {
        const int size = layout_->slotList()[std::size_t(member)].field->size;
        // With sizes 5 and 3, "abcdefghij" is split into "abcde" and "fgh", and the rest is
        // dropped. A text that ends early leaves empty texts for the later members, so nothing old
        // remains in them.
        setAt(member, whole.mid(at, size));
        at += size;
    }
    return true;
}

std::vector<StoredValue> Record::stored() const
{
    std::vector<StoredValue> out;
    out.reserve(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i)
        out.push_back(layout_->toStored(int(i), values_[i]));
    return out;
}

void Record::load(const Row& row)
{
    // A row with fewer values than the record leaves the remaining fields as they were.
    for (std::size_t i = 0; i < values_.size() && i < row.values.size(); ++i)
        values_[i] = layout_->fromStored(int(i), row.values[i]);
}

void Record::load(Row&& row)
{
    for (std::size_t i = 0; i < values_.size() && i < row.values.size(); ++i)
        layout_->takeStored(int(i), std::move(row.values[i]), values_[i]);
}

// Walks slots and row values in step. With slotsBrought 1 and 3, the row's first value goes to
// slot 1, its second to slot 3, and slots 0 and 2 become blank. The list must ascend: given 3
// before 1, slot 1 is passed while 3 is awaited and ends up blank.
void Record::load(Row&& row, const std::vector<int>& slotsBrought)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // A row shorter than its slot list is not read past its end; the slots left over are
        // blanked.
        if (at < slotsBrought.size() && slotsBrought[at] == int(i) && at < row.values.size()) {
            layout_->takeStored(int(i), std::move(row.values[at++]), values_[i]);
            continue;
        }
        layout_->makeBlank(int(i), values_[i]);
    }
}

}  // namespace platform::data
