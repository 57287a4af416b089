#include "platform/services/printermodule.h"

#include "platform/core/sharedlibrary.h"

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* kModuleFile = "zv_printer.so";

// The module beside the program, or else in this build's module folder.
std::string modulePath()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        const std::filesystem::path beside = program.parent_path() / kModuleFile;
        if (std::filesystem::exists(beside, failed))
            return beside.string();
    }
    return (std::filesystem::path(ZV_MODULE_DIR) / kModuleFile).string();
}

LibraryFunctions<PrinterModule> load()
{
    const std::string path = modulePath();
    SharedLibrary so(path.c_str());
    LibraryFunctions<PrinterModule> loaded;
    PrinterModule& m = loaded.functions;
    so.resolve("zv_openPrinter", m.openPrinter);
    so.resolve("zv_availablePrinter", m.availablePrinter);
    so.resolve("zv_makePrinterDialog", m.makeDialog);
    so.resolve("zv_printerDialogChoice", m.dialogChoice);
    loaded.why = so.why();
    return loaded;
}

}  // namespace

const PrinterModule* printerModule(QString* why)
{
    static const LibraryFunctions<PrinterModule> loaded = load();
    return loaded.get(why);
}

}  // namespace platform
