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

#include "platform/report/pagemodel.h"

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

}  // namespace bench
