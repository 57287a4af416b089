#pragma once
// The floor of writing pages into a PDF file: plain QPdfWriter drawing a page model's
// pages as the report engine's writer draws them.

#include <algorithm>
#include <vector>

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include "benchsupport.h"
#include "platform/report/pagemodel.h"
#include "platform/report/render.h"

namespace bench {

// Plain QPdfWriter drawing the pages as they stand, at the engine's resolution: every
// text in its rectangle with its font and alignment (cut at the rectangle, as a printed
// field is), every rule and frame.
inline void plainPdf(const platform::report::PageModel& pages, const QString& file)
{
    using namespace platform::report;
    constexpr double kDpi = 600;
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(int(kDpi));
    QPainter painter(&writer);
    const double k = kDpi / 25.4;  // dots per millimetre
    const auto dots = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    std::vector<QFont> fonts;
    for (const ReportFont& f : pages.fonts()) {
        QFont font(f.family);
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        fonts.push_back(font);
    }
    for (int p = 1; p <= pages.pageCount(); ++p) {
        if (p > 1)
            writer.newPage();
        const Page& page = pages.page(p);
        for (const PageBox& box : page.boxes) {
            painter.setPen(QPen(Qt::black, std::max(box.pen * k, 1.0)));
            painter.drawRect(dots(box.place));
        }
        for (const PageLine& line : page.lines) {
            painter.setPen(QPen(Qt::black, std::max(line.pen * k, 1.0)));
            painter.drawLine(line.from * k, line.to * k);
        }
        painter.setPen(Qt::black);
        int current = -1;
        for (const PageText& text : page.texts) {
            if (text.font != current) {
                current = text.font;
                painter.setFont(fonts[text.font]);
            }
            painter.drawText(dots(text.place), int(text.alignment) | Qt::TextSingleLine, text.text);
        }
    }
}

// A run's page model written to PDF as the run writes it (`file`, `title`), and right
// after drawn by plain QPdfWriter into another file, in turn, ZV_BENCH_PDF_PAIRS times
// (5 unless set; one pair varies too much): the median seconds of each. False when a
// PDF was not written.
struct PdfPair {
    double pdf = 0, plain = 0;
};
inline bool timePdfPairs(const platform::report::PageModel& pages, const QString& file, const QString& title,
                         PdfPair& pair)
{
    const int pairs = qEnvironmentVariableIsSet("ZV_BENCH_PDF_PAIRS")
                          ? std::max(1, qEnvironmentVariableIntValue("ZV_BENCH_PDF_PAIRS"))
                          : 5;
    std::vector<double> pdf, plain;
    bool written = true;
    for (int i = 0; i < pairs; ++i) {
        pdf.push_back(micros([&] { written = platform::report::writePdf(pages, file, title) && written; }) / 1e6);
        plain.push_back(micros([&] { plainPdf(pages, file + QStringLiteral(".plain.pdf")); }) / 1e6);
    }
    pair.pdf = median(pdf);
    pair.plain = median(plain);
    return written;
}

}  // namespace bench
