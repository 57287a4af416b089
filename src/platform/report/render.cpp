/*
 * Turns a page model measured in millimetres into marks on a Qt paint device. paintPage() does the
 * drawing for image, PDF and printer alike and takes its scale from the painter's device, so the
 * device's resolution has to be set before painting starts. pageImage(), writePdf() and
 * printPages() each prepare a device, start a painter on it and call paintPage() for each page
 * they put out. printPages() and printerReady() both look for the printer through printerOf(), so
 * they turn a job down for the same reasons.
 */
#include "platform/report/render.h"

#include "platform/services/printermodule.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace platform::report {

namespace {

constexpr double kPointsPerInch = 72;
constexpr int kPdfResolution = 600;

// Converts model millimetres to device units, with a factor for each axis since their resolutions
// may differ. At 600 dpi a millimetre is 600 / 25.4 = 23.62 units, so x = 10 mm lands at 236.2.
class Scale {
public:
    explicit Scale(const QPaintDevice& device)
        : x_(device.logicalDpiX() / kMillimetresPerInch), y_(device.logicalDpiY() / kMillimetresPerInch)
    {
    }
    QPointF operator()(QPointF mm) const { return {mm.x() * x_, mm.y() * y_}; }
    QRectF operator()(const QRectF& mm) const { return {(*this)(mm.topLeft()), (*this)(mm.bottomRight())}; }
    // A thickness belongs to neither axis, so it takes the mean of both factors.
    double length(double mm) const { return mm * (x_ + y_) / 2; }

private:
    double x_, y_;
};

QFont qtFont(const ReportFont& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

QPen penOf(const Scale& scale, double mm)
{
    QPen pen(Qt::black);
    // A thin pen still covers one device unit: 0.1 mm is 0.38 units at 96 dpi and is raised to 1,
    // while at 600 dpi it stays 2.36.
    pen.setWidthF(std::max(scale.length(mm), 1.0));
    // Qt's default square cap would lengthen a line by half the pen's width at both ends.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintBarcode(QPainter& painter, const Scale& scale, const PageBarcode& code)
{
    // fillRect() draws no outline, so a bar keeps exactly the width the model gives it.
    for (const QRectF& bar : code.bars)
        painter.fillRect(scale(bar), Qt::black);
    for (const PageBarcode::Text& t : code.texts) {
        QFont font(QStringLiteral("Liberation Sans"));
        // The height is in millimetres, the font wants points: 3 mm gives 3 * 72 / 25.4 = 8.5
        // points.
        font.setPointSizeF(t.height * kPointsPerInch / kMillimetresPerInch);
        painter.setFont(font);
        // Measured for the painter's device, so that the width is in the same units as the scaled
        // baseline point it shifts.
        const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(t.text);
        QPointF at = scale(t.baseline);
        if (t.alignment & Qt::AlignHCenter)
            at.rx() -= width / 2;
        else if (t.alignment & Qt::AlignRight)
            at.rx() -= width;
        painter.drawText(at, t.text);
    }
}

QPageLayout pageLayout(const PageModel& model)
{
    const QSizeF sheet = model.paper();
    // The page size is given upright and the orientation turns it: a landscape sheet of 297 x 210
    // mm goes in as 210 x 297 plus Landscape. A size already turned would be turned back.
    const QSizeF upright(std::min(sheet.width(), sheet.height()), std::max(sheet.width(), sheet.height()));
    // The margins are zero because paintPage() measures from the corner of the sheet.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       model.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

}  // namespace

// The order of the loops is the stacking order: boxes lie lowest, texts on top. The pen, brush,
// font and hints set here are undone by restore(), so a caller can paint page after page with one
// painter.
void paintPage(QPainter& painter, const PageModel& model, int number)
{
    const Page& page = model.page(number);
    const Scale scale(*painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Kept in the order of model.fonts(), because a text names its font by its index in that list.
    std::vector<QFont> fonts;
    for (const ReportFont& f : model.fonts())
        fonts.push_back(qtFont(f));

    painter.setBrush(Qt::NoBrush);
    for (const PageBox& box : page.boxes) {
        // A pen of zero means no outline; penOf() would make it a line one unit wide.
        painter.setPen(box.pen > 0 ? penOf(scale, box.pen) : QPen(Qt::NoPen));
        painter.setBrush(box.filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        painter.drawRect(scale(box.place));
    }
    painter.setBrush(Qt::NoBrush);
    for (const PageLine& line : page.lines) {
        painter.setPen(penOf(scale, line.pen));
        painter.drawLine(scale(line.from), scale(line.to));
    }
    for (const PageImage& image : page.images)
        painter.drawImage(scale(image.place), image.image);
    for (const PageBarcode& code : page.barcodes)
        paintBarcode(painter, scale, code);

    painter.setPen(Qt::black);
    // paintBarcode() may have left its own font on the painter, so -1 makes the first text set
    // one. After that the font is set again just where the index changes.
    int current = -1;
    for (const PageText& text : page.texts) {
        if (text.font != current) {
            current = text.font;
            painter.setFont(fonts[text.font]);
        }
        painter.drawText(scale(text.place), int(text.alignment) | Qt::TextSingleLine, text.text);
    }
    painter.restore();
}

QImage pageImage(const PageModel& model, int page, double dpi)
{
    const QSizeF sheet = model.paper();
    QImage image(qRound(sheet.width() * dpi / kMillimetresPerInch), qRound(sheet.height() * dpi / kMillimetresPerInch),
                 QImage::Format_RGB32);
    // Has to be set before the painter starts, since paintPage() scales by it and Qt sizes point
    // fonts by it. At 96 dpi it is 3780, and a sheet of 210 x 297 mm becomes 794 x 1123 pixels.
    const int dotsPerMetre = qRound(dpi / kMillimetresPerInch * 1000);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined pixels, and paintPage() paints no background.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, model, page);
    return image;
}

bool writePdf(const PageModel& model, const QString& file, const QString& title, QString* error)
{
    QPdfWriter writer(file);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(pageLayout(model));
    writer.setTitle(title);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = cannotWriteText(file);
        return false;
    }
    // Starting the painter has already opened the first page, so newPage() is called from the
    // second on; a call for the first would leave a blank sheet.
    for (int page = 1; page <= model.pageCount(); ++page) {
        if (page > 1)
            writer.newPage();
        paintPage(painter, model, page);
    }
    return painter.end();
}

namespace {

// The module and the printer of a job: the printer empty for a job into a file; no
// module when the job cannot be printed, `why` then says why.
const PrinterModule* printerOf(const PrintJob& job, QString& printerName, QString& why)
{
    QString reason;
    const PrinterModule* module = printerModule(&reason);
    if (!module) {
        why = QStringLiteral("Podpore za tiskanje ni mogoče naložiti: %1").arg(reason);
        return nullptr;
    }
    // Printing into a file needs the module as well, but no printer, so printerName stays as it
    // came.
    if (!job.outputFile.isEmpty())
        return module;
    // Without a printer of the system a job would go nowhere, or silently into a file.
    printerName = module->availablePrinter(job.printerName);
    if (printerName.isEmpty()) {
        why = job.printerName.isEmpty() ? QStringLiteral("Ni nameščenega tiskalnika")
                                        : QStringLiteral("Tiskalnik %1 ni na voljo").arg(job.printerName);
        return nullptr;
    }
    return module;
}

}  // namespace

QString cannotWriteText(const QString& file)
{
    return QStringLiteral("Datoteke %1 ni mogoče zapisati").arg(file);
}

bool printerReady(const PrintJob& job, QString* error)
{
    QString printer;
    QString why;
    if (printerOf(job, printer, why))
        return true;
    if (error)
        *error = why;
    return false;
}

bool printPages(const PageModel& model, const PrintJob& job, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A copy count below 1 is taken as one copy.
    PrinterSetup setup{job.title, QString(), job.outputFile, pageLayout(model), std::max(1, job.copies)};
    QString why;
    const PrinterModule* module = printerOf(job, setup.printerName, why);
    if (!module)
        return fail(why);
    bool multipleCopies = false;
    const std::unique_ptr<QPagedPaintDevice> printer(module->openPrinter(setup, &multipleCopies));
    // A printer that cannot make copies itself gets the pages that many times.
    const int rounds = multipleCopies ? 1 : setup.copies;
    // With ten pages, 4 to 0 prints 4 to 10, 12 to 0 prints page 10, and 4 to 2 prints page 4
    // alone, because the end is held at or above the start.
    const int first = job.fromPage > 0 ? std::clamp(job.fromPage, 1, model.pageCount()) : 1;
    const int last = job.toPage > 0 ? std::clamp(job.toPage, first, model.pageCount()) : model.pageCount();

    // Declared after the printer so that it is destroyed first; a painter must not outlive its
    // device.
    QPainter painter;
    if (model.isEmpty() || !painter.begin(printer.get()))
        return fail(model.isEmpty() ? QStringLiteral("Ničesar ni za tiskanje")
                                    : QStringLiteral("Tiskalnika ni mogoče zagnati"));
    // Spans the rounds: the first page of a second copy needs a new sheet too. Pages 2 to 3 in two
    // rounds come out as 2, 3, 2, 3.
    bool firstPage = true;
    for (int round = 0; round < rounds; ++round) {
        for (int page = first; page <= last; ++page) {
            if (!firstPage && !printer->newPage())
                break;
            firstPage = false;
            paintPage(painter, model, page);
        }
    }
    return painter.end();
}

}  // namespace platform::report
