/*
 * Finds and opens the printer module, and keeps the name of the program's printer. printerModule()
 * loads on its first call and keeps the outcome, failure included. The table's availablePrinter is
 * a wrapper that asks programPrinter() at each lookup without a name, so a later
 * setProgramPrinter() takes effect without loading again.
 */
#include "platform/services/printermodule.h"

#include "platform/core/sharedlibrary.h"

#include <QMutex>
#include <QMutexLocker>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* kModuleFile = "zv_printer.so";

// The module beside the program, or else in this build's module folder.
std::string modulePath()
{
    // The error_code overloads report failure without throwing, so an unreadable link or a missing
    // file falls through to ZV_MODULE_DIR. /proc/self/exe is Linux's link to the running
    // executable, which makes the search independent of the working directory.
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        const std::filesystem::path beside = program.parent_path() / kModuleFile;
        if (std::filesystem::exists(beside, failed))
            return beside.string();
    }
    return (std::filesystem::path(ZV_MODULE_DIR) / kModuleFile).string();
}

QMutex programPrinterGuard;
QString programPrinterName;

QString (*moduleAvailablePrinter)(const QString& name) = nullptr;

// A job that names no printer goes to the program's printer while it is there.
QString availableOrProgramPrinter(const QString& name)
{
    // With "A" set and found, an empty name gives what the module answers for "A"; if "A" is not
    // found, the module gets the empty name. A caller's own name skips this step.
    if (name.isEmpty())
        if (const QString own = programPrinter(); !own.isEmpty())
            if (const QString found = moduleAvailablePrinter(own); !found.isEmpty())
                return found;
    return moduleAvailablePrinter(name);
}

LibraryFunctions<PrinterModule> load()
{
    const std::string path = modulePath();
    SharedLibrary so(path.c_str());
    LibraryFunctions<PrinterModule> loaded;
    PrinterModule& m = loaded.functions;
    so.resolve("zv_openPrinter", m.openPrinter);
    so.resolve("zv_availablePrinter", moduleAvailablePrinter);
    // The wrapper calls moduleAvailablePrinter without a check, so it enters the table only once
    // that pointer is set.
    if (moduleAvailablePrinter)
        m.availablePrinter = availableOrProgramPrinter;
    so.resolve("zv_makePrinterDialog", m.makeDialog);
    so.resolve("zv_printerDialogChoice", m.dialogChoice);
    loaded.why = so.why();
    return loaded;
}

}  // namespace

void setProgramPrinter(const QString& name)
{
    const QMutexLocker locked(&programPrinterGuard);
    programPrinterName = name;
}

QString programPrinter()
{
    const QMutexLocker locked(&programPrinterGuard);
    // The returned copy is made before the locker releases the mutex, so a setter on another
    // thread cannot change the name during the copy.
    return programPrinterName;
}

const PrinterModule* printerModule(QString* why)
{
    static const LibraryFunctions<PrinterModule> loaded = load();
    return loaded.get(why);
}

}  // namespace platform
