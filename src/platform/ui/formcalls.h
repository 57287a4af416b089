#pragma once
// Small steps most forms take: reading a related record into the buffer of a file of
// the form's context, and taking the answer of a window the form called.

#include <functional>
#include <type_traits>

#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"

namespace platform::ui {

// Reads the record of the file `label` of the form's context by the key `keyName`
// from the key values its buffer holds; the buffer is cleared when there is none.
inline bool readOrClear(FormController& form, const char16_t* label, const char16_t* keyName)
{
    data::FileAccess& f = *form.file(label);
    if (f.fetch(keyName, data::Report::Quiet) == data::Status::Ok)
        return true;
    f.record().clear();
    return false;
}

// The continuation of a window the form calls: the answer is taken only while the form
// is still open, and the form shows its values again afterwards. Answer is the called
// window's answer (a Response unless named).
template <typename Answer = Response>
std::function<void(Answer)> toOpenForm(FormController& form,
                                       std::type_identity_t<std::function<void(FormController&, Answer)>> take)
{
    return [alive = form.weak_from_this(), take = std::move(take)](Answer answer) {
        const auto f = alive.lock();
        if (!f || !f->isOpen())
            return;
        take(*f, answer);
        f->redisplay();
    };
}

}  // namespace platform::ui
