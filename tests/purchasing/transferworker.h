#pragma once
// Transfers that the crash tests run in processes of their own (support/worker.h).

#include "support/worker.h"

namespace receipttest {

inline constexpr const char* kTransferWorkerVariable = "ZV_TRANSFER_WORKER";

// "issue FOLDER NUMBER KILL": receipt NUMBER (kind 16, warehouse 1) into an issue of
// warehouse 1, kind 31; the process kills itself after line KILL with its stock.
// "export FOLDER NUMBER DRIVE": the pair of receipt NUMBER into DRIVE; the process kills
// itself between the renames of the lines file and the header file.

}  // namespace receipttest
