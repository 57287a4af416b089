#pragma once
// The program's parts put their windows where the shell finds them: the entry
// procedures of the frame, the windows others call by name, the hooks the shell runs.
// Done once, before the frame is set up.

namespace app {

void installParts();

}  // namespace app
