/*
 * Carries the program's printer between the settings file and the print services: read once into
 * the program, later chosen in the dialog and written back.
 */
#include "shell/printersetup.h"

#include "platform/config/settings.h"
#include "platform/services/messages.h"
#include "platform/services/printermodule.h"

namespace shell {

void takeProgramPrinter(const platform::Settings& settings)
{
    platform::setProgramPrinter(settings.readText(printersetup::kSection, printersetup::kKey, {}).trimmed());
}

bool setUpPrinter(platform::Settings& settings, const QString& pdfFolder, QWidget* parent)
{
    const std::optional<platform::PrinterChoice> chosen = platform::MessageService::current().choosePrinter(
        {.title = printersetup::kTitle,
         .printerName = platform::programPrinter(),
         .copies = 1,
         .pageCount = 0,
         .parent = parent,
         .fileFolder = pdfFolder,
         .fileName = printersetup::kPdfFile,
         .confirmCaption = printersetup::kConfirm});
    // Leaves before the program's printer or the settings are touched.
    if (!chosen)
        return false;
    // An output file means a PDF was chosen, so an empty name is stored.
    const QString printer = chosen->outputFile.isEmpty() ? chosen->printerName : QString();
    platform::setProgramPrinter(printer);
    // The printer is already set by now, so a failed write loses only the stored choice.
    return settings.write(printersetup::kSection, printersetup::kKey, printer);
}

}  // namespace shell
