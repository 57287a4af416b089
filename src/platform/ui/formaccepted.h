#pragma once
// The fields of a form as they were last accepted. OK accepts every field again
// (FormController::acceptingAll): a field whose rule changes other fields runs it once
// more only when it changed since it was last accepted, or since the form opened.
// Kept in the form's state.

#include "platform/data/layout.h"
#include "platform/ui/form.h"

#include <QString>

namespace platform::ui {

namespace detail {
inline QString acceptedKey(const QString& field) { return QStringLiteral("accepted:") + field; }
inline QString fieldText(FormController& form, const QString& field)
{
    return data::valueText(form.value(form.fieldIndex(field)));
}
}  // namespace detail

// The field's value as accepted now.
inline void noteAccepted(FormController& form, const QString& field)
{
    form.state()[detail::acceptedKey(field)] = detail::fieldText(form, field);
}

// Whether the field holds what it held when it was last accepted.
inline bool unchangedSinceAccepted(FormController& form, const QString& field)
{
    return form.state().value(detail::acceptedKey(field)).toString() == detail::fieldText(form, field);
}

}  // namespace platform::ui
