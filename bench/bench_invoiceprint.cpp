// The range print of invoices (IzpisRacunaOdDoVele2) into PDF files in place of the
// printer: every invoice read by its identity with its lines, laid out in the general
// layout and written as its own PDF job, on the run's worker, as the options window
// starts it. Beside it, as its floor, the report engine's usual pipeline (a work table
// read into spooled pages and written as one PDF, reportfloor.h) for about the same
// number of pages.
//
// Each size and each side runs in a child process of its own, so that each peak
// resident memory is its own. Per size: invoices, pages, seconds, the floor's pages
// and seconds, the ratio of the times (per page), and the growth of the peak memory
// from the filled data to the end of the run (flat: it must not grow with the pages).
// Then, in a child of its own, the range print again with every invoice's pages
// written to PDF as above and, right after, drawn by plain QPdfWriter into another file
// (bench/pdffloor.h: texts in their rectangles, fonts, rules): the seconds of each,
// summed over the invoices, and their ratio ("PDF ÷ plain QPdfWriter").
//
//     bench_invoiceprint                  sizes 100,1000 (ZV_BENCH_INVOICES=...)
//     bench_invoiceprint --child N        one range print of N invoices
//     bench_invoiceprint --floor ROWS     the floor for ROWS work rows
//     bench_invoiceprint --pdf N          the range print's PDF beside plain QPdfWriter

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "dictionary/dictionary.h"
#include "invoiceprint/printrun.h"
#include "platform/report/render.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

#include "benchsupport.h"
#include "pdffloor.h"
#include "reportfloor.h"

using namespace platform;
using platform::data::FileAccess;
using platform::data::Status;

namespace {

constexpr int kLines = 20;

void add(FileAccess& f, std::initializer_list<std::pair<const char16_t*, data::Value>> values)
{
    f.record().clear();
    for (const auto& [name, v] : values)
        f.record().set(QStringView(name), v);
    bench::require(f.add(), "adding a record");
}

// A data folder with a firm, a customer and `invoices` invoices of kLines lines each,
// added in one transaction.
class InvoiceFolder {
public:
    explicit InvoiceFolder(int invoices)
        : dictionary_(dictionary::files()),
          env_(dictionary_, [this](const data::FileDef& d) {
              return folder_.filePath(QString::fromUtf8(d.defaultName.data(), qsizetype(d.defaultName.size()))
                                          .toLower()
                                          .replace(u'\\', u'_'));
          })
    {
        data::DataContext context(env_);
        const char16_t* labels[] = {u"APPINS", u"APPINRA", u"SFPARTN", u"SFVRPROM", u"SFENOTE", u"RACUNI", u"RACPROME"};
        for (const char16_t* label : labels)
            bench::require(context.file(QStringView(label))->open(), "opening a file");
        data::DataContext::Transaction transaction(context);
        add(*context.file(u"APPINS"), {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")}});
        add(*context.file(u"APPINRA"), {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                                        {u"STEVILKARACUNA", QStringLiteral("0201 0001 2345 678")}});
        add(*context.file(u"SFPARTN"), {{u"SIFRA", std::int64_t{1234}}, {u"NAZIV", QStringLiteral("Čevljarstvo Šuštar Žiga")},
                                        {u"DDV", QStringLiteral("D")}});
        add(*context.file(u"SFVRPROM"), {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                                         {u"VRSTAPROMETA", std::int64_t{51}}, {u"NAZIVDOKUMENTA", QStringLiteral("RAČUN")}});
        add(*context.file(u"SFENOTE"), {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Skladišče")}});
        FileAccess& headers = *context.file(u"RACUNI");
        FileAccess& lines = *context.file(u"RACPROME");
        for (int n = 1; n <= invoices; ++n) {
            add(headers, {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{n}},
                          {u"ENOTA", std::int64_t{1}}, {u"DATUMDOKUMENTA", std::int64_t{dayFromCivil(2024, 3, 5)}},
                          {u"PARTNER", std::int64_t{1234}}, {u"NACINPLACILA", QStringLiteral("B")}});
            for (int p = 1; p <= kLines; ++p)
                add(lines, {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                            {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{n}},
                            {u"POSTAVKADOKUMENTA", std::int64_t{p}}, {u"ENOTA", std::int64_t{1}},
                            {u"EAN", QStringLiteral("3830%1").arg(p)},
                            {u"NAZIV", QStringLiteral("Izdelek %1 – čaša, žlica").arg(p)},
                            {u"KOLICINA", Decimal::fromScaled(1000 + p, 3)},
                            {u"PRODAJNACENABREZDDV", Decimal::fromScaled(12345 * p, 4)},
                            {u"STOPNJADDV", Decimal(p % 3 == 0 ? 9 : 22)},
                            {u"VHODOZNAKADOKUMENTA", QStringLiteral("F")}, {u"VHODSTEVILKADOKUMENTA", std::int64_t{n}},
                            {u"VHODPOSTAVKADOKUMENTA", std::int64_t{p}}});
        }
        if (!transaction.commit()) {
            std::fprintf(stderr, "the invoices were not stored\n");
            std::exit(1);
        }
    }

    data::DataEnvironment& environment() { return env_; }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    data::Dictionary dictionary_;
    data::DataEnvironment env_;
};

double seconds(bench::Clock::time_point from)
{
    return std::chrono::duration<double>(bench::Clock::now() - from).count();
}

// One range print: prints "pages seconds peak-before peak-after". Against plain
// QPdfWriter, each invoice's pages are also drawn by it into another file right after
// the PDF is written, and it prints "pages pdf-seconds plain-seconds" instead.
int invoiceChild(int invoices, bool againstPlain = false)
{
    shell::Globals& g = shell::globals();
    g.SifraFirme = 1;
    g.RacunFirme = 1;
    g.NAZIVFIRME = "Veletrgovina Čuk";
    g.DANES = dayFromCivil(2024, 3, 20);
    InvoiceFolder folder(invoices);
    const double before = reportfloor::peakRssMiB();

    std::atomic<int> pages{0};
    std::atomic<double> pdfSeconds{0}, plainSeconds{0};
    const QString pdf = folder.folder() + QStringLiteral("/racun.pdf");
    const QString plainFile = folder.folder() + QStringLiteral("/racun-plain.pdf");
    invoiceprint::PrintOutputs outputs = invoiceprint::PrintOutputs::standard();
    if (!againstPlain) {
        outputs.print = [&pages, pdf](const report::PageModel& model, const report::PrintJob& job, QString* error) {
            pages += model.pageCount();
            return report::writePdf(model, pdf, job.title, error);
        };
    } else {
        outputs.print = [&, pdf, plainFile](const report::PageModel& model, const report::PrintJob& job, QString* error) {
            pages += model.pageCount();
            const auto t0 = bench::Clock::now();
            const bool written = report::writePdf(model, pdf, job.title, error);
            pdfSeconds = pdfSeconds + seconds(t0);
            const auto t1 = bench::Clock::now();
            bench::plainPdf(model, plainFile);
            plainSeconds = plainSeconds + seconds(t1);
            return written;
        };
    }
    invoiceprint::setPrintOutputs(outputs);

    ui::WindowContext context(folder.environment(), QStringLiteral("bench"));
    invoiceprint::InvoicePrintJob job;
    job.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, 1};
    job.options.copies = 1;
    job.options.kateriTrr = 1;
    job.settings = invoiceprint::PrintSettings::fromGlobals(folder.folder());
    bool finished = false;
    invoiceprint::PrintResult result;
    const auto start = bench::Clock::now();
    invoiceprint::IzpisRacunaOdDoVele2(context, job, invoices, [&](const invoiceprint::PrintResult& r) {
        result = r;
        finished = true;
    });
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    const double took = seconds(start);
    if (result.outcome != invoiceprint::PrintOutcome::Printed || result.printed != invoices) {
        std::fprintf(stderr, "the range print ended early: %s\n", qPrintable(result.error));
        return 1;
    }
    if (againstPlain)
        std::printf("%d %.4f %.4f\n", pages.load(), pdfSeconds.load(), plainSeconds.load());
    else
        std::printf("%d %.3f %.1f %.1f\n", pages.load(), took, before, reportfloor::peakRssMiB());
    return 0;
}

// The floor: prints "pages seconds peak-before peak-after".
int floorChild(int rows)
{
    reportfloor::Fixture fixture(rows);
    const double before = reportfloor::peakRssMiB();
    QTemporaryDir folder;
    const auto start = bench::Clock::now();
    const report::PageModel model = fixture.pages(report::PageStorage::Spooled);
    if (!report::writePdf(model, folder.filePath(QStringLiteral("izpis.pdf")))) {
        std::fprintf(stderr, "the PDF was not written\n");
        return 1;
    }
    std::printf("%d %.3f %.1f %.1f\n", model.pageCount(), seconds(start), before, reportfloor::peakRssMiB());
    return 0;
}

struct Figures {
    int pages = 0;
    double seconds = 0, before = 0, after = 0;
};

// A child's line of numbers.
std::optional<QStringList> childLine(const QString& program, const QString& mode, int size, qsizetype fields)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {mode, QString::number(size)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    if (f.size() != fields)
        return std::nullopt;
    return f;
}

std::optional<Figures> runChild(const QString& program, const QString& mode, int size)
{
    const std::optional<QStringList> f = childLine(program, mode, size, 4);
    if (!f)
        return std::nullopt;
    return Figures{(*f)[0].toInt(), (*f)[1].toDouble(), (*f)[2].toDouble(), (*f)[3].toDouble()};
}

int table(const QString& program)
{
    std::printf("%8s | %6s %8s %9s | %6s %8s %9s | %12s | %8s %8s %10s\n", "invoices", "pages", "s", "peak+MiB", "pages",
                "floor s", "peak+MiB", "ratio/page", "PDF s", "plain s", "PDF÷plain");
    for (const int invoices : bench::sizesFrom("ZV_BENCH_INVOICES", "100,1000")) {
        const std::optional<Figures> run = runChild(program, QStringLiteral("--child"), invoices);
        if (!run) {
            std::printf("%8d  the range print failed\n", invoices);
            return 1;
        }
        // About as many pages of the usual list report (49 rows a page).
        const std::optional<Figures> floor = runChild(program, QStringLiteral("--floor"), run->pages * 49);
        if (!floor) {
            std::printf("%8d  the floor failed\n", invoices);
            return 1;
        }
        const double ratio = (run->seconds / run->pages) / (floor->seconds / std::max(1, floor->pages));
        // The same range print, its PDF beside plain QPdfWriter drawing the same pages.
        const std::optional<QStringList> plain = childLine(program, QStringLiteral("--pdf"), invoices, 3);
        if (!plain) {
            std::printf("%8d  the run against plain QPdfWriter failed\n", invoices);
            return 1;
        }
        const double pdfSeconds = (*plain)[1].toDouble(), plainSeconds = (*plain)[2].toDouble();
        std::printf("%8d | %6d %8.2f %9.1f | %6d %8.2f %9.1f | %12.2f | %8.3f %8.3f %9.2f\n", invoices, run->pages,
                    run->seconds, run->after - run->before, floor->pages, floor->seconds, floor->after - floor->before,
                    ratio, pdfSeconds, plainSeconds, plainSeconds > 0 ? pdfSeconds / plainSeconds : 0);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageService messages;  // a notice would otherwise wait for a box
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--child"))
        return invoiceChild(arguments[2].toInt());
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--floor"))
        return floorChild(arguments[2].toInt());
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--pdf"))
        return invoiceChild(arguments[2].toInt(), true);
    return table(QCoreApplication::applicationFilePath());
}
