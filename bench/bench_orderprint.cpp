// The order print (IzpisNarocilaVele with prices, catalogue numbers and origin: a line band
// and a second line band per order line) of an order of 2,000 lines into a PDF file in
// place of the printer, against its floor: plain QPdfWriter drawing the same number of
// pages with the same number of text lines on each.
//
// Printed: lines, pages, seconds of the service and of the floor, their ratio, and the
// process's peak resident memory before and after each (the floor runs after the service,
// so its growth shows only above the service's). Only the ratio compares between runs.
// Then the print once more, its page model written to PDF as the print writes it and,
// right after, drawn by plain QPdfWriter into another file (bench/pdffloor.h: texts in
// their rectangles, fonts, rules), each pair ZV_BENCH_PDF_PAIRS times (default 5) in
// turn: the median seconds of each and their ratio ("PDF ÷ plain QPdfWriter"), after
// the figures above.
// ZV_BENCH_ORDER_LINES chooses other sizes. Run it with QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "orders/orderprint.h"
#include "pdffloor.h"
#include "platform/core/decimal.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "reportfloor.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::kDate;
using bench::kUnit;

void build(DataEnvironment& env, int lines)
{
    bench::NoteFixture fixture(env, {u"ARTIKLI", u"SFEM", u"SFENOTE", u"SFVRPROM", u"DOKUMENT", u"DOKPROME"});
    fixture.add(u"SFEM", "unit", [](Record& r) {
        r.setInteger(u"SIFRAEM", 1);
        r.setText(u"NAZIVEM", QStringLiteral("kos"));
    });
    fixture.addWarehouse();
    fixture.add(u"SFVRPROM", "kind", [](Record& r) {
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
        r.setInteger(u"VRSTAPROMETA", 41);
        r.setText(u"NAZIVDOKUMENTA", QStringLiteral("NAROČILNICA"));
    });
    fixture.add(u"DOKUMENT", "order", [](Record& r) {
        r.setInteger(u"ID", 1);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", kUnit);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
        r.setInteger(u"VRSTAPROMETA", 41);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"DATUMDOKUMENTA", kDate);
        r.setInteger(u"PARTNER", 7);
    });
    for (int i = 1; i <= lines; ++i) {
        fixture.add(u"ARTIKLI", "product", [&](Record& p) {
            p.setText(u"EAN", bench::product(i));
            p.setText(u"NAZIV", bench::spreadName(i, lines));
            p.setText(u"KATALOG", QStringLiteral("KAT-%1").arg(i));
            p.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
            p.setInteger(u"MERSKAENOTA", 1);
        });
        fixture.add(u"DOKPROME", "line", [&](Record& l) {
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
            l.setInteger(u"VRSTAPROMETA", 41);
            l.setInteger(u"STEVILKADOKUMENTA", 1);
            l.setInteger(u"POSTAVKADOKUMENTA", i);
            l.setText(u"EAN", bench::product(i));
            l.setText(u"NAZIV", bench::spreadName(i, lines));
            l.setDecimal(u"KOLICINA", Decimal(i % 7 + 1));
            l.setDecimal(u"NABAVNACENA", Decimal::parse("3.1415").value_or(Decimal()));
            l.setDecimal(u"POPUSTIRABATI", Decimal(5));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        });
    }
    fixture.commit();
}

struct Run {
    int pages = 0;
    double seconds = 0;
};

// The print into `pdf`; with `pair`, its PDF and plain QPdfWriter timed apart.
Run serviceRun(DataEnvironment& env, const QString& pdf, bench::PdfPair* pair = nullptr)
{
    platform::ui::WindowContext context(env, QStringLiteral("bench"));
    orders::OrderPrintOptions options;
    options.order = {QStringLiteral("V"), kUnit, QStringLiteral("L"), 41, 1};
    options.prices = options.catalogue = options.origin = true;
    platform::report::ReportProcedure report = orders::izpisNarocilaVele(options);
    report.destination = platform::report::ReportDestination::PdfFile;
    report.pdfFile = pdf;
    platform::report::ReportRun run(context, {}, std::move(report));
    if (pair)
        run.setPresenter([pair](const platform::report::PageModel& pages, const platform::report::ReportProcedure& r,
                                QWidget*, platform::ui::Continuation done) {
            const bool written = bench::timePdfPairs(pages, r.pdfFile, r.procedure, *pair);
            done(written ? platform::ui::Response::Completed : platform::ui::Response::Cancelled);
        });
    QElapsedTimer timer;
    timer.start();
    run.start();
    while (!run.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    Run r;
    r.seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile file(pdf);
    check(file.exists() && file.size() > 0, "the order's PDF");
    return r;
}

// The same pages drawn straight: `pages` pages of `perPage` lines of text.
double floorRun(const QString& pdf, int pages, int perPage)
{
    QElapsedTimer timer;
    timer.start();
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const int step = writer.height() / (perPage + 2);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer.newPage();
        for (int i = 0; i < perPage; ++i)
            painter.drawText(0, (i + 1) * step,
                             QStringLiteral("%1. Izdelek %2  3830000000%3  %4 kos  3,1415  5,00 %  2,9844  %5")
                                 .arg(p * perPage + i + 1)
                                 .arg(i)
                                 .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                 .arg(i % 7 + 1)
                                 .arg(2.98 * (i % 7 + 1), 0, 'f', 4));
    }
    painter.end();
    return double(timer.nsecsElapsed()) / 1e9;
}

int pageCountOf(const QString& pdf)
{
    QFile f(pdf);
    check(f.open(QIODevice::ReadOnly), "read the PDF");
    const QByteArray all = f.readAll();
    return int(all.count("/Type /Page\n") + all.count("/Type /Page\r") + all.count("/Type /Page "));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const Dictionary dictionary(dictionary::files());
    std::printf("%-6s %6s %10s %10s %7s %10s %10s %10s %8s %8s %11s\n", "lines", "pages", "service_s", "floor_s",
                "ratio", "peak0_MiB", "peak1_MiB", "peak2_MiB", "pdf_s", "plain_s", "PDF÷plain");
    for (int lines : bench::sizesFrom("ZV_BENCH_ORDER_LINES", "2000")) {
        bench::ScratchFolders folders(dictionary);
        build(folders.env, lines);
        const double peak0 = reportfloor::peakRssMiB();
        const QString pdf = folders.path(QStringLiteral("narocilo.pdf"));
        Run service = serviceRun(folders.env, pdf);
        service.pages = std::max(1, pageCountOf(pdf));
        const double peak1 = reportfloor::peakRssMiB();
        // Two text rows per order line, spread over the same pages.
        const int perPage = (2 * lines + service.pages - 1) / service.pages;
        const double floor = floorRun(folders.path(QStringLiteral("floor.pdf")), service.pages, perPage);
        const double peak2 = reportfloor::peakRssMiB();
        bench::PdfPair pair;
        (void)serviceRun(folders.env, folders.path(QStringLiteral("narocilo-pair.pdf")), &pair);
        std::printf("%-6d %6d %10.3f %10.3f %7.2f %10.1f %10.1f %10.1f %8.3f %8.3f %10.2f\n", lines, service.pages,
                    service.seconds, floor, service.seconds / floor, peak0, peak1, peak2, pair.pdf, pair.plain,
                    pair.plain > 0 ? pair.pdf / pair.plain : 0);
        std::fflush(stdout);
    }
    return 0;
}
