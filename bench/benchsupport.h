#pragma once
// What the benchmark programs share: a set-up step that must work, or the figures
// measured afterwards would mean nothing.

#include <cstdio>
#include <cstdlib>

#include "platform/data/fileaccess.h"

namespace bench {

// Stops the program with a message when a set-up step of the data layer failed.
inline void require(platform::data::Status status, const char* step)
{
    if (status == platform::data::Status::Ok)
        return;
    std::fprintf(stderr, "%s failed (status %d)\n", step, int(status));
    std::exit(1);
}

}  // namespace bench
