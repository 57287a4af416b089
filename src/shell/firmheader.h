#pragma once
// The firm's data that report page headers print (name, street, post code and town,
// today's date), copied from the program's globals when a report is set up: a
// report's worker never reads the globals.

#include <QString>

#include "platform/core/dates.h"
#include "shell/globals.h"

namespace shell {

struct FirmHeader {
    QString name;
    QString street;
    QString postTown;
    platform::DayNumber today = platform::kNoDate;

    static FirmHeader fromGlobals()
    {
        const Globals& g = globals();
        return {g.NAZIVFIRME, g.NASLOVFIRME, g.POSTAKRAJ, g.DANES};
    }
};

}  // namespace shell
