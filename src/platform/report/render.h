#pragma once
// The page model drawn: on any painter (the preview's images, a printer, a PDF
// file). One routine paints every output, so they all show the same pages.

#include <QImage>
#include <QString>

#include "platform/report/pagemodel.h"

class QPainter;

namespace platform::report {

// Millimetres in an inch: the page model measures in millimetres, the devices in inches.
inline constexpr double kMillimetresPerInch = 25.4;

// Paints one page (1-based) with the sheet's top left corner at the device's
// origin; millimetres become device units by the device's resolution, and font
// sizes are points of that resolution.
void paintPage(QPainter& painter, const PageModel& model, int page);

// One page as an image at `dpi` dots per inch, on white.
QImage pageImage(const PageModel& model, int page, double dpi);

// Every page into a PDF file; false with the reason (cannotWriteText()) when the file
// cannot be written.
bool writePdf(const PageModel& model, const QString& file, const QString& title = {}, QString* error = nullptr);

// One print job: its own printer, never the system's settings.
struct PrintJob {
    QString title;        // the job's name in the printer queue
    QString printerName;  // empty: the system's default printer
    int copies = 1;
    int fromPage = 0;     // 1-based range; 0 and 0: every page
    int toPage = 0;
    QString outputFile;   // a PDF file instead of a printer (print to file)
};

// Prints the pages; false with the reason when no printer can be used. The reasons are
// the user's to read: "Ni nameščenega tiskalnika", "Tiskalnik <name> ni na voljo", ...
bool printPages(const PageModel& model, const PrintJob& job, QString* error = nullptr);
// Whether the job can reach its printer (or its file) before any page is made; false
// with the reason printPages() would give.
bool printerReady(const PrintJob& job, QString* error = nullptr);
// The reason given for a file that cannot be written.
QString cannotWriteText(const QString& file);

}  // namespace platform::report
