// The purchase reports on a folder of goods receipts (ZV_BENCH_RECEIPTS receipts of 20
// lines over three years, both rates, some discounts; 250,000 by default, 5,000,000
// lines; kept in ZV_BENCH_PURCHASE_FOLDER, default /tmp/zv-bench-purchase-<receipts>):
// the purchases of a period for the last month, the last year and all, and the review
// of the largest supplier over all. Per case:
//   floor      plain SQLite through its C API: the same receipts and lines read by one
//              statement with the values bound, summed per receipt and rate in the exact
//              decimal type;
//   prepare    the preparation into the work table;
//   pdf        preparation, pages and PDF file, as the report runs for the user;
// with the rows, the pages, the ratios prepare/floor and pdf/floor, and the growth of
// the peak resident memory during the pdf run (flat from a month to all: the pages are
// spooled, the preparation keeps one receipt in memory).
//
//   bench_purchasereports                        (ZV_BENCH_REPEAT runs per figure, default 1)
//   ZV_BENCH_RECEIPTS=25000 bench_purchasereports

#include <cstdio>
#include <map>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/report/pass.h"
#include "platform/report/reportrun.h"
#include "purchasing/purchasereports.h"
#include "shell/procedures.h"

#include "benchsupport.h"
#include "largefolder.h"
#include "sqlitefloor.h"

using namespace platform::report;
using platform::Decimal;
using platform::DayNumber;

namespace {

using bench::resetPeak;
using bench::statusKiB;

void waitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

struct Case {
    const char* name;
    DayNumber from, to;
    bool bySupplier;
    std::uint32_t supplier = 0;
};

QVariantMap valuesOf(const Case& c)
{
    QVariantMap v;
    shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 1}.copyInto(v);
    v[purchasing::purchasekey::OdDatuma] = qlonglong{c.from};
    v[purchasing::purchasekey::DoDatuma] = qlonglong{c.to};
    v[purchasing::purchasekey::OdSifreStranke] = qlonglong{c.supplier};
    v[purchasing::purchasekey::NazivIzpisa] = QStringLiteral("Nabava za obdobje");
    return v;
}

// The floor: one statement over the receipts and their lines, summed per receipt and rate.
class PurchaseFloor : public bench::SqliteFloor {
public:
    using SqliteFloor::SqliteFloor;

    std::size_t rows(const Case& c)
    {
        const std::string select =
            "SELECT d.STEVILKADOKUMENTA, d.DATUMDOKUMENTA, d.PARTNER, p.KOLICINA, p.NABAVNACENA, p.POPUSTIRABATI, "
            "p.STOPNJADDV FROM DOKUMENT d JOIN DOKPROME p ON p.VRSTAPRODAJE = d.VRSTAPRODAJE AND p.ENOTA = d.ENOTA "
            "AND p.OZNAKADOKUMENTA = d.OZNAKADOKUMENTA AND p.VRSTAPROMETA = d.VRSTAPROMETA AND "
            "p.STEVILKADOKUMENTA = d.STEVILKADOKUMENTA WHERE d.VRSTAPRODAJE = ?1 AND d.OZNAKADOKUMENTA = ?2 AND "
            "d.VRSTAPROMETA = ?3 AND d.ENOTA = ?4 AND d.DATUMDOKUMENTA BETWEEN ?5 AND ?6";
        sqlite3_stmt* s = prepare(c.bySupplier ? select + " AND d.PARTNER = ?7" : select);
        sqlite3_bind_text(s, 1, "V", 1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, "N", 1, SQLITE_STATIC);
        sqlite3_bind_int64(s, 3, 11);
        sqlite3_bind_int64(s, 4, 1);
        sqlite3_bind_int64(s, 5, c.from);
        sqlite3_bind_int64(s, 6, c.to);
        if (c.bySupplier)
            sqlite3_bind_int64(s, 7, c.supplier);
        struct Sums {
            Decimal net, gross;
        };
        std::map<std::pair<std::int64_t, std::int64_t>, Sums> sums;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const Decimal quantity = decimalAt(s, 3, 3), price = decimalAt(s, 4, 6), discount = decimalAt(s, 5, 2),
                          rate = decimalAt(s, 6, 2);
            const Decimal net = ((Decimal(100) - discount) / Decimal(100) * price * quantity).rounded(2);
            Sums& sum = sums[{sqlite3_column_int64(s, 0), c.bySupplier ? 0 : rate.toScaledInt64(2)}];
            sum.net += net;
            sum.gross += ((rate / Decimal(100) + Decimal(1)) * net).rounded(6);
        }
        sqlite3_reset(s);
        check(rc);
        return sums.size();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 1, [](int repeat) {
        const int receipts = qEnvironmentVariableIntValue("ZV_BENCH_RECEIPTS") > 0
                                 ? qEnvironmentVariableIntValue("ZV_BENCH_RECEIPTS")
                                 : 250'000;
        constexpr int kPartners = 2'000, kProducts = 20'000;
        const QString root =
            qEnvironmentVariable("ZV_BENCH_PURCHASE_FOLDER", QStringLiteral("/tmp/zv-bench-purchase-%1").arg(receipts));
        QElapsedTimer built;
        built.start();
        const QString data = bench::keptFolder(root, QStringLiteral("complete"), [&](bench::DataContext& context) {
            return bench::fillFolder(context, {.products = kProducts, .partners = kPartners, .documents = 0}) &&
                   bench::addReceipts(context, receipts, kPartners, kProducts);
        });
        bench::check(!data.isEmpty(), "building the receipts' folder");
        std::fprintf(stderr, "folder %s ready in %.1f s, %.0f MiB\n", qPrintable(data), double(built.elapsed()) / 1000,
                     double(bench::folderBytes(root)) / (1 << 20));

        bench::OpenedFolder folder(data);
        folder.globals().NOVIDDVVISJI = Decimal(22);
        folder.globals().NOVIDDVNIZJI = Decimal::fromScaled(95, 1);
        PurchaseFloor floor(folder.database);
        const DayNumber today = platform::today();
        const Case cases[] = {
            {"month", today - 30, today, false},
            {"year", today - 365, today, false},
            {"all", today - 4 * 365, today, false},
            {"supplier", today - 4 * 365, today, true, std::uint32_t(bench::kFirstPartner)},
        };
        std::printf("%-9s %9s %6s %10s %10s %10s %8s %8s %12s\n", "case", "rows", "pages", "floor_ms", "prepare_ms",
                    "pdf_ms", "prep/fl", "pdf/fl", "peak_grow_MiB");
        QTemporaryDir out;
        for (const Case& c : cases) {
            std::vector<double> floorMs, prepareMs, pdfMs;
            std::size_t rows = 0;
            int pages = 0;
            double grew = 0;
            for (int run = 0; run < repeat; ++run) {
                QElapsedTimer t;
                t.start();
                rows = floor.rows(c);
                floorMs.push_back(double(t.nsecsElapsed()) / 1e6);

                auto context = folder.windowContext(QStringLiteral("bench"));
                context->values = valuesOf(c);
                const ProcessProcedure prep =
                    c.bySupplier ? purchasing::procesPripravaPregledPoDobavitelju() : purchasing::procesNabavaObdobje();
                {
                    PassController pass(context->data(), prep.procedure, prep.progress, prep.run, context->values,
                                        nullptr);
                    pass.setReads(prep.reads);
                    t.restart();
                    pass.start();
                    waitUntil([&pass] { return pass.outcome().has_value(); });
                    prepareMs.push_back(double(t.nsecsElapsed()) / 1e6);
                    bench::check(pass.outcome() == PassOutcome::Completed, "the preparation");
                }

                ReportProcedure report =
                    c.bySupplier ? purchasing::izpisNabavaPoDobaviteljuObdobje() : purchasing::izpisNabavaObdobje();
                report.destination = ReportDestination::PdfFile;
                report.pdfFile = QDir(out.path()).filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(c.name)));
                const long before = statusKiB("VmRSS");
                resetPeak();
                t.restart();
                ReportRun r(*context, {prep}, std::move(report));
                r.start();
                waitUntil([&r] { return r.isFinished(); });
                pdfMs.push_back(double(t.nsecsElapsed()) / 1e6);
                grew = double(statusKiB("VmHWM") - before) / 1024;
                pages = r.pages().pageCount();
                bench::check(QFileInfo(QDir(out.path()).filePath(QString::fromLatin1(c.name) + ".pdf")).size() > 0,
                             "the PDF file");
            }
            const double fl = bench::median(floorMs), pr = bench::median(prepareMs), pdf = bench::median(pdfMs);
            std::printf("%-9s %9zu %6d %10.1f %10.1f %10.1f %8.2f %8.2f %12.1f\n", c.name, rows, pages, fl, pr, pdf,
                        pr / fl, pdf / fl, grew);
            std::fflush(stdout);
        }
        return 0;
    });
}
