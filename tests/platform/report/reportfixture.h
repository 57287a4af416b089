#pragma once
// Helpers of the report tests: reading a PDF back with pdftotext, and waiting for
// work that finishes on other threads.

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include "platform/report/pagemodel.h"

namespace reporttest {

// The text of a PDF file as pdftotext reads it (UTF-8), pages split at form feeds;
// nothing when it cannot be read.
inline QStringList pdfPages(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The texts of a page that are wider than their place (the printer cuts them there),
// measured in their fonts as a printer of 600 dpi draws them.
inline QStringList textsWiderThanTheirPlace(const platform::report::PageModel& pages, int page)
{
    constexpr double kDpi = 600;
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(kDpi / 25.4 * 1000));
    device.setDotsPerMeterY(qRound(kDpi / 25.4 * 1000));
    QStringList wide;
    for (const platform::report::PageText& t : pages.page(page).texts) {
        const platform::report::ReportFont& f = pages.fonts()[t.font];
        QFont font(f.family);
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        const double mm = QFontMetricsF(font, &device).horizontalAdvance(t.text.trimmed()) / kDpi * 25.4;
        if (mm > t.place.width())
            wide << QStringLiteral("%1 (%2 mm in %3)").arg(t.text.trimmed()).arg(mm, 0, 'f', 1).arg(t.place.width());
    }
    return wide;
}

}  // namespace reporttest
