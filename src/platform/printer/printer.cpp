// The printer module (zv_printer.so): the system's printers and the printer dialog,
// opened by the program when it first prints (platform/services/printermodule.h).

#include "platform/services/printermodule.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>

using platform::PrinterChoice;
using platform::PrinterRequest;
using platform::PrinterSetup;

extern "C" {

Q_DECL_EXPORT QPagedPaintDevice* zv_openPrinter(const PrinterSetup& setup, bool* multipleCopies)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    if (!setup.outputFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(setup.outputFile);
    } else {
        printer->setPrinterName(setup.printerName);
    }
    printer->setDocName(setup.title);
    printer->setFullPage(true);
    printer->setPageLayout(setup.layout);
    printer->setCopyCount(std::max(1, setup.copies));
    if (multipleCopies)
        *multipleCopies = printer->supportsMultipleCopies();
    return printer;
}

Q_DECL_EXPORT QString zv_availablePrinter(const QString& name)
{
    QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
    if (info.isNull() && name.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty())
        info = QPrinterInfo::availablePrinters().first();
    return info.isNull() ? QString() : info.printerName();
}

}  // extern "C"

namespace {

// A printer dialog working on a printer of its own, which outlives the dialog's
// widgets: it is set up before the dialog is made (the dialog shows what it finds)
// and goes after all of the dialog.
struct OwnPrinter {
    explicit OwnPrinter(const PrinterRequest& request)
    {
        // A proposed printer that is no longer there leaves the system's default one.
        if (!request.printerName.isEmpty() && !QPrinterInfo::printerInfo(request.printerName).isNull())
            ownPrinter.setPrinterName(request.printerName);
        ownPrinter.setCopyCount(std::max(1, request.copies));
    }
    QPrinter ownPrinter;
};

class OwnPrinterDialog : private OwnPrinter, public QPrintDialog {
public:
    OwnPrinterDialog(const PrinterRequest& request, QWidget* parent)
        : OwnPrinter(request), QPrintDialog(&ownPrinter, parent)
    {
        // The file "Print to File (PDF)" proposes: the request's, in place of Qt's own
        // "print.pdf" in the home folder. The field is Qt's, found by its name; the printer
        // stays as chosen above (a file name given to the printer would choose the file).
        if (!request.fileName.isEmpty())
            if (auto* file = findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(QDir(request.fileFolder).filePath(request.fileName));
        // A dialog whose choice prints nothing says what its button does.
        if (!request.confirmCaption.isEmpty())
            for (QDialogButtonBox* buttons : findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                    ok->setText(request.confirmCaption);
    }
};

}  // namespace

extern "C" {

Q_DECL_EXPORT QDialog* zv_makePrinterDialog(const PrinterRequest& request, QWidget* parent)
{
    auto* dialog = new OwnPrinterDialog(request, parent);
    dialog->setWindowTitle(request.title);
    if (request.pageCount > 0)
        dialog->setMinMax(1, request.pageCount);
    return dialog;
}

Q_DECL_EXPORT std::optional<PrinterChoice> zv_printerDialogChoice(QDialog* dialog)
{
    if (dialog->result() != QDialog::Accepted)
        return std::nullopt;
    const QPrinter& printer = *static_cast<QPrintDialog*>(dialog)->printer();
    PrinterChoice choice;
    choice.printerName = printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    choice.copies = printer.copyCount();
    if (printer.printRange() == QPrinter::PageRange) {
        choice.fromPage = printer.fromPage();
        choice.toPage = printer.toPage();
    }
    if (printer.outputFormat() == QPrinter::PdfFormat)
        choice.outputFile = printer.outputFileName();
    return choice;
}

}  // extern "C"
