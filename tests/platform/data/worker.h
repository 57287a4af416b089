#pragma once
// Work that the reliability tests run in processes of their own.

#include <QStringList>

namespace datatest {

inline constexpr const char* kWorkerVariable = "ZV_DATA_WORKER";

// "documents FOLDER COUNT": adds COUNT autonumbered documents of 5 lines each.
// "stock FOLDER COUNT": takes 1 from document 1's AMOUNT COUNT times, one transaction each.
// "cascade FOLDER": renumbers a document of 1,000 lines back and forth, printing
// "begin N" before and "done N" after each renumbering, until killed.
int runWorker(const QString& work, const QStringList& arguments);

}  // namespace datatest
