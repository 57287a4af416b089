#pragma once
// Opens the cancelling note's window as the delivery-note list opens it for the demo's
// first note (kind 31 of warehouse 1, customer 1), today's date proposed: the windows'
// tables open it so.

#include "delivery/notecancel.h"
#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"

#include <memory>
#include <optional>

namespace testsupport {

inline void openCancelNoteOfTheDemosFirstNote(platform::ui::WindowContext& c)
{
    delivery::CancelStart start;
    start.note = {QStringLiteral("V"), 1, QStringLiteral("I"), 31, 1};
    start.context.vrstaProdaje = QStringLiteral("V");
    start.context.oznakaDokumenta = QStringLiteral("I");
    start.context.vrstaPrometa = 31;
    start.context.enota = 1;
    start.context.prometNaZalogo = QStringLiteral("-");
    start.partner = 1;
    start.today = platform::today();
    start.date = start.today;
    delivery::openMakingWindow<delivery::CancelNoteView>(std::make_shared<delivery::CancelNoteWindow>(c, start),
                                                         [](std::optional<delivery::NoteId>) {});
}

}  // namespace testsupport
