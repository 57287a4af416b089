#pragma once
// Windows that one part of the program calls by name because a later part builds
// them (the invoices of one customer, called from the partner list). The part that
// builds such a window installs it here when the program starts; until then the
// caller finds nothing and keeps its button disabled. Tests install stand-ins.
//
//     shell::installCalledProcedure(u"BrowseRACUNIKupec", &BrowseRACUNIKupec);
//     if (const auto* call = shell::calledProcedure(u"BrowseRACUNIKupec"))
//         (*call)(context, Request::None, done);

#include <QStringView>

#include "platform/ui/windowcontext.h"

namespace shell {

// Installs (or, with an empty procedure, removes) the window procedure of a name.
void installCalledProcedure(QStringView name, platform::ui::WindowProcedure procedure);
// Nullptr while nothing is installed under the name. GUI thread only.
const platform::ui::WindowProcedure* calledProcedure(QStringView name);

}  // namespace shell
