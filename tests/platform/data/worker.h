#pragma once
// Work that the reliability tests run in processes of their own (support/worker.h).

#include "support/worker.h"

namespace datatest {

inline constexpr const char* kWorkerVariable = "ZV_DATA_WORKER";

// "documents FOLDER COUNT": adds COUNT autonumbered documents of 5 lines each.
// "stock FOLDER COUNT": takes 1 from document 1's AMOUNT COUNT times, one transaction each.
// "cascade FOLDER": renumbers a document of 1,000 lines back and forth, printing
// "begin N" before and "done N" after each renumbering, until killed.
// "reserve FOLDER REGISTERS": reserves a new document with a line under it, noted in
// the reservation registers of folder REGISTERS, prints "reserved N" and waits to be
// killed.

}  // namespace datatest
