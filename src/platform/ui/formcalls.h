#pragma once
// Small steps most forms take: reading a related record into the buffer of a file of
// the form's context, and taking the answer of a window the form called.

#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/data/fileaccess.h"
#include "platform/data/fileerrors.h"
#include "platform/data/filemessages.h"
#include "platform/ui/form.h"

namespace platform::ui {

// What a lookup of a related record found. Failed: the read itself failed (the server
// away, a broken store); that is no answer about the record, and whatever the caller
// would take from it (a name written into the record, a code judged unknown) waits
// until a read succeeds.
enum class [[nodiscard]] Lookup : std::uint8_t { Found, NotFound, Failed };

// How many lookups of the form have failed so far (lookUp): a step that hands the found
// record to a caller's continuation tells by it whether a read inside failed.
inline int lookupFailures(FormController& form)
{
    return form.state().value(QStringLiteral("lookupFailures")).toInt();
}
// Counts a failed read of the form's own (told by the caller) among the failed lookups.
inline void countLookupFailure(FormController& form)
{
    form.state()[QStringLiteral("lookupFailures")] = lookupFailures(form) + 1;
}

// Reads the record of the file `label` of the form's context by the key `keyName` from
// the key values its buffer holds; the buffer is cleared when there is none or the read
// failed. A failed read is counted (lookupFailures) and, unless `report` is Quiet (a
// record only shown), told to the user as the store reports its errors (a lost
// connection to the server as error 91).
inline Lookup lookUp(FormController& form, const char16_t* label, const char16_t* keyName,
                     data::Report report = data::Report::Show)
{
    data::FileAccess& f = *form.file(label);
    const data::Status s = f.fetch(keyName, report);
    if (s == data::Status::Ok)
        return Lookup::Found;
    f.record().clear();
    if (s == data::Status::NotFound)
        return Lookup::NotFound;
    countLookupFailure(form);
    return Lookup::Failed;
}

// A read of the form's own (a read aside, a look for any record) that answered `s`: true
// when it failed, the failure then told as the store reports its errors and counted
// among the failed lookups.
inline bool failedRead(FormController& form, data::FileAccess& file, data::Status s)
{
    if (s == data::Status::Ok || s == data::Status::NotFound)
        return false;
    data::showFileMessage(data::FileMessage::RetrievalError, {file.name(), file.lastError().errorText(), {}, {}});
    countLookupFailure(form);
    return true;
}

// lookUp for what is only shown beside a code: a failed read shows blank as a missing
// record does, and nothing is said. A lookup whose result is written or judged uses
// lookUp.
inline bool readOrClear(FormController& form, const char16_t* label, const char16_t* keyName)
{
    return lookUp(form, label, keyName, data::Report::Quiet) == Lookup::Found;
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
