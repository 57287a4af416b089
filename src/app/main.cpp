// The program: starts on a data folder and shows the main frame.
//
//   zadaver [--data FOLDER] [--demo]
//
// Without --data the current folder is the data folder; --demo sets up a demo firm
// on a folder that holds no data yet.

#include "app/parts.h"
#include "shell/startup.h"

int main(int argc, char** argv)
{
    app::installParts();
    return shell::ProgramEntry(argc, argv);
}
