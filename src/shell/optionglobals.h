#pragma once
// The report option windows' choices that the program keeps for its run, in the selection
// globals of shell::Globals. A shared field opens on the global of its key, as the last
// option window that has it left it, and leaves its own value there when a report is
// asked for (platform::report::OptionOpening::Shared), or when the window is cancelled.
// What a window proposes afresh at each opening (a title, a warehouse) is no shared field.
//
// The sort and the ranges have one meaning in every window, so every window that has one
// shares it: GLO:SORT, GLO:ODEAN/GLO:DOEAN, GLO:OdSkupine/GLO:DoSkupine,
// GLO:ODNAZIVA/GLO:DONAZIVA, GLO:ODSIFRE/GLO:DOSIFRE, GLO:ODPOSTE/GLO:DOPOSTE,
// GLO:OdSifreStranke, GLO:IzbranoSTRM and GLO:SIFRAOPOMBE. A general check box is shared
// among the windows that give it one meaning (Globals::ReportBoxes).
//
//     fields.push_back(shell::shared(choiceField(handover::SORT, ...)));
//     fields.push_back(shell::sharedBox(checkField(handover::CHECKBOX3, ...), &Globals::DocumentPrintBoxes));

#include <QString>

#include "platform/report/optionwindow.h"
#include "shell/globals.h"

namespace shell {

// Whether the program keeps a global of `key` ("GLO:SORT") for the option windows.
bool isSharedOptionKey(const QString& key);

// `field` shared through the global its key names; a key of no such global leaves the
// field as it was.
platform::report::OptionField shared(platform::report::OptionField field);

// A check box GLO:CHECKBOX1 .. GLO:CHECKBOX5 shared through the boxes of its meaning.
platform::report::OptionField sharedBox(platform::report::OptionField field, Globals::ReportBoxes Globals::*boxes);

}  // namespace shell
