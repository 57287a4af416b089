#pragma once
// The one main of every test program: a headless QApplication (lists, forms, message
// boxes and report pages are widgets), then the program's tests.
//
// A test program that is also a helper process of its own tests (the data layer's
// worker) registers a hook: it runs before the tests and, when it returns a code,
// the program exits with it instead of running them.

#include <functional>
#include <optional>

#include <QStringList>

namespace testsupport {

// Called with the program's arguments after the program name.
using MainHook = std::function<std::optional<int>(const QStringList& arguments)>;

// Sets the hook; returns true so that a test program can register it from a
// namespace-scope initialiser.
bool setMainHook(MainHook hook);

}  // namespace testsupport
