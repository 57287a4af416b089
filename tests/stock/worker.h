#pragma once
// Postings that the crash and concurrency tests run in processes of their own (support/worker.h).

#include "support/worker.h"

namespace stocktest {

inline constexpr const char* kWorkerVariable = "ZV_STOCK_WORKER";

// "post FOLDER NOTE COUNT [STAGE AT]": posts COUNT lines of product A on note NOTE,
// each in a transaction of its own, the quantities 1, 2, 3, 4, 5, 1, 2 ...; with STAGE
// ("line" or "stock") the process kills itself at that stage of posting number AT.

}  // namespace stocktest
