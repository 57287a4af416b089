// The detailed pro-forma print (IzpisPredracunDvojno's report, priced as the PDF mail
// prints it: header, buyer block, two text rows per line, the totals, the VAT recap, the
// closing blocks; the firm's records left out) of a pro-forma of 2,000 lines into a PDF file, against its floor:
// plain QPdfWriter drawing the same number of pages with the same number of text rows
// on each.
//
// Printed: lines, pages, seconds of the print and of the floor, their ratio, and the
// process's peak resident memory before and after each (the floor runs after the print,
// so its growth shows only above the print's). Pages go to the file one by one, so the
// peak stays flat as the pages grow: ZV_BENCH_PROFORMA_LINES=2000,8000 shows it. Only
// the ratio compares between runs. A print of 10 lines and its floor go first, untimed
// (the first use of the fonts and the PDF engine). Then the print once more, its page
// model written to PDF as the print writes it and, right after, drawn by plain
// QPdfWriter into another file (bench/pdffloor.h: texts in their rectangles, fonts,
// rules), each pair ZV_BENCH_PDF_PAIRS times (default 5) in turn: the median seconds of
// each and their ratio ("PDF ÷ plain QPdfWriter"), after the figures above. Run it with QT_QPA_PLATFORM=offscreen.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "pdffloor.h"
#include "platform/core/decimal.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "proforma/proformaprint.h"
#include "reportfloor.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::kDate;
using bench::kUnit;

const proforma::DocumentId kDocument{QStringLiteral("V"), kUnit, QStringLiteral("P"), 71, 57};

void build(DataEnvironment& env, int lines)
{
    bench::NoteFixture fixture(env, {u"ARTIKLI", u"SFENOTE", u"SFPARTN", u"SFPRODAJ", u"DOKUMENT", u"DOKPROME"});
    fixture.addWarehouse();
    fixture.add(u"SFPARTN", "buyer", [](Record& r) {
        r.setInteger(u"SIFRA", 7);
        r.setText(u"NAZIV", QStringLiteral("Šola Žalec"));
        r.setText(u"DDV", QStringLiteral("D"));
        r.setText(u"DAVCNASTEVILKA", QStringLiteral("12345678"));
    });
    fixture.add(u"SFPRODAJ", "representative", [](Record& r) {
        r.setInteger(u"SIFRA", 5);
        r.setText(u"IME", QStringLiteral("Ana Čuk"));
    });
    fixture.add(u"DOKUMENT", "pro-forma", [](Record& r) {
        r.setInteger(u"ID", 1);
        kDocument.setInto(r);
        r.setInteger(u"DATUMDOKUMENTA", kDate);
        r.setInteger(u"PARTNER", 7);
        r.setInteger(u"REFERENT", 5);
    });
    for (int i = 1; i <= lines; ++i) {
        fixture.add(u"ARTIKLI", "product", [&](Record& p) {
            p.setText(u"EAN", bench::product(i));
            p.setText(u"NAZIV", bench::spreadName(i, lines));
            p.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        });
        fixture.add(u"DOKPROME", "line", [&](Record& l) {
            kDocument.setInto(l);
            l.setInteger(u"POSTAVKADOKUMENTA", i);
            l.setText(u"EAN", bench::product(i));
            l.setText(u"NAZIVEM", QStringLiteral("kos"));
            l.setDecimal(u"KOLICINA", Decimal(i % 7 + 1));
            l.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(1000 + 37 * i, 2));
            l.setDecimal(u"POPUSTIRABATI", Decimal(i % 10));
            l.setDecimal(u"STOPNJADDV", i % 3 == 0 ? Decimal::fromScaled(95, 1) : Decimal(22));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        });
    }
    fixture.commit();
}

// The print into `pdf`; with `pair`, its PDF and plain QPdfWriter timed apart.
double printRun(DataEnvironment& env, const QString& pdf, bench::PdfPair* pair = nullptr)
{
    platform::ui::WindowContext context(env, QStringLiteral("bench"));
    proforma::ProformaPrintOptions options;
    options.document = kDocument;
    options.pdf = true;
    proforma::ProformaPrintSettings settings;
    settings.nazivFirme = QStringLiteral("Veletrgovina Čuk");
    platform::report::ReportProcedure report =
        proforma::proformaPrintReport(proforma::ProformaLayout::Detailed, options, settings);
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
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile file(pdf);
    check(file.exists() && file.size() > 0, "the pro-forma's PDF");
    return seconds;
}

// The same pages drawn straight: `pages` pages of `perPage` rows of text.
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
        for (int i = 0; i < perPage; ++i) {
            const int n = p * perPage + i + 1;
            painter.drawText(
                0, (i + 1) * step,
                i % 2 ? QStringLiteral("%1 kos  %2,%3  22,00 %  %4,00 %  %5,0000")
                            .arg(n % 7 + 1)
                            .arg(10 + n % 90)
                            .arg(n % 100, 2, 10, QLatin1Char('0'))
                            .arg(n % 10)
                            .arg(n % 1000)
                      : QStringLiteral("%1.  38300%2  Čebela %3").arg(n).arg(n, 8, 10, QLatin1Char('0')).arg(n));
        }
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
    std::printf("%-6s %6s %10s %10s %7s %10s %10s %10s %8s %8s %11s\n", "lines", "pages", "print_s", "floor_s", "ratio",
                "peak0_MiB", "peak1_MiB", "peak2_MiB", "pdf_s", "plain_s", "PDF÷plain");
    {
        // Untimed: the fonts and the PDF engine's first use, paid once by any program.
        bench::ScratchFolders folders(dictionary);
        build(folders.env, 10);
        printRun(folders.env, folders.path(QStringLiteral("warm.pdf")));
        floorRun(folders.path(QStringLiteral("warmfloor.pdf")), 1, 20);
    }
    for (int lines : bench::sizesFrom("ZV_BENCH_PROFORMA_LINES", "2000")) {
        bench::ScratchFolders folders(dictionary);
        build(folders.env, lines);
        const double peak0 = reportfloor::peakRssMiB();
        const QString pdf = folders.path(QStringLiteral("predracun.pdf"));
        const double print = printRun(folders.env, pdf);
        const int pages = std::max(1, pageCountOf(pdf));
        const double peak1 = reportfloor::peakRssMiB();
        // Two text rows per line, spread over the same pages.
        const int perPage = (2 * lines + pages - 1) / pages;
        const double floor = floorRun(folders.path(QStringLiteral("floor.pdf")), pages, perPage);
        const double peak2 = reportfloor::peakRssMiB();
        bench::PdfPair pair;
        (void)printRun(folders.env, folders.path(QStringLiteral("predracun-pair.pdf")), &pair);
        std::printf("%-6d %6d %10.3f %10.3f %7.2f %10.1f %10.1f %10.1f %8.3f %8.3f %10.2f\n", lines, pages, print,
                    floor, print / floor, peak0, peak1, peak2, pair.pdf, pair.plain,
                    pair.plain > 0 ? pair.pdf / pair.plain : 0);
        std::fflush(stdout);
    }
    return 0;
}
