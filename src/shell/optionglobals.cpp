/*
 * Connects report option fields to program-wide variables, so that a value entered for one report
 * is found again by others using the same variable. The field's key selects the variable, and the
 * field receives a pair of functions: take reads the variable, leave writes it back. Fields with
 * an unknown key are returned unchanged.
 */
#include "shell/optionglobals.h"

#include <optional>
#include <utility>

#include <QVariant>

#include "shell/handover.h"

namespace shell {

using platform::report::OptionField;
using platform::report::OptionOpening;
using platform::report::OptionShare;

namespace {

// Captures which member is meant, not its address, so globals() is asked anew at each read and
// write. Values travel as 64-bit integers and are cast back, so a value left here must fit the
// member's own type.
template <class Number>
OptionShare numberShare(Number Globals::*member)
{
    return {.take = [member] { return QVariant(qlonglong{globals().*member}); },
            .leave = [member](const QVariant& v) { globals().*member = static_cast<Number>(v.toLongLong()); }};
}

// The length N is deduced from the member, so texts of different lengths share this one template.
template <int N>
OptionShare textShare(Text<N> Globals::*member)
{
    return {.take = [member] { return QVariant((globals().*member).text()); },
            .leave = [member](const QVariant& v) { globals().*member = v.toString(); }};
}

// The list of shareable keys, compared exactly, case included. A new one needs its branch here;
// isSharedOptionKey() and shared() then follow by themselves.
std::optional<OptionShare> shareOf(const QString& key)
{
    namespace h = handover;
    if (key == h::SORT)
        return numberShare(&Globals::SORT);
    if (key == h::ODEAN)
        return textShare(&Globals::ODEAN);
    if (key == h::DOEAN)
        return textShare(&Globals::DOEAN);
    if (key == h::OdSkupine)
        return numberShare(&Globals::OdSkupine);
    if (key == h::DoSkupine)
        return numberShare(&Globals::DoSkupine);
    if (key == h::ODNAZIVA)
        return textShare(&Globals::ODNAZIVA);
    if (key == h::DONAZIVA)
        return textShare(&Globals::DONAZIVA);
    if (key == h::ODSIFRE)
        return numberShare(&Globals::ODSIFRE);
    if (key == h::DOSIFRE)
        return numberShare(&Globals::DOSIFRE);
    if (key == h::ODPOSTE)
        return numberShare(&Globals::ODPOSTE);
    if (key == h::DOPOSTE)
        return numberShare(&Globals::DOPOSTE);
    if (key == h::OdSifreStranke)
        return numberShare(&Globals::OdSifreStranke);
    if (key == h::IzbranoSTRM)
        return numberShare(&Globals::IzbranoSTRM);
    if (key == h::SIFRAOPOMBE)
        return numberShare(&Globals::SIFRAOPOMBE);
    return std::nullopt;
}

OptionField sharedBy(OptionField field, OptionShare share)
{
    field.opening = OptionOpening::Shared;
    field.share = std::move(share);
    return field;
}

}  // namespace

bool isSharedOptionKey(const QString& key)
{
    // Builds the share and drops it, so the answer always agrees with what shared() does.
    return shareOf(key).has_value();
}

OptionField shared(OptionField field)
{
    std::optional<OptionShare> share = shareOf(field.key);
    if (!share)
        return field;
    return sharedBy(std::move(field), std::move(*share));
}

// Two choices combine: `boxes` says which set of check boxes in Globals, the key says which box in
// it. The check box keys are missing from shareOf() because the key alone does not name the set,
// so shared() leaves such a field as it is.
OptionField sharedBox(OptionField field, Globals::ReportBoxes Globals::*boxes)
{
    std::uint8_t Globals::ReportBoxes::*box = nullptr;
    namespace h = handover;
    if (field.key == h::CHECKBOX1)
        box = &Globals::ReportBoxes::CHECKBOX1;
    else if (field.key == h::CHECKBOX2)
        box = &Globals::ReportBoxes::CHECKBOX2;
    else if (field.key == h::CHECKBOX3)
        box = &Globals::ReportBoxes::CHECKBOX3;
    else if (field.key == h::CHECKBOX4)
        box = &Globals::ReportBoxes::CHECKBOX4;
    else if (field.key == h::CHECKBOX5)
        box = &Globals::ReportBoxes::CHECKBOX5;
    if (!box)
        return field;
    return sharedBy(std::move(field),
                    {.take = [boxes, box] { return QVariant(int{globals().*boxes.*box}); },
                     .leave = [boxes, box](const QVariant& v) {
                         // The box is held in one byte and handed out as an int, so the value left
                         // must lie between 0 and 255 to survive the cast.
                         globals().*boxes.*box = static_cast<std::uint8_t>(v.toInt());
                     }});
}

}  // namespace shell
