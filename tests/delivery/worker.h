#pragma once
// Work that the numbering tests run in processes of their own (support/worker.h).

#include "support/worker.h"

namespace deliverytest {

inline constexpr const char* kWorkerVariable = "ZV_DELIVERY_WORKER";

// "notes FOLDER COUNT": adds COUNT delivery notes of sales type "V", unit 1, mark "I",
// kind 31, each numbered when primed and then completed.
// "invoices FOLDER UNIT COUNT": adds COUNT invoices of sales type "V", mark "F", kind
// 51 in warehouse UNIT, each numbered when added.

}  // namespace deliverytest
