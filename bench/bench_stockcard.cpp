// The product stock card (BrowseKarticaArtikla's controller, headless) and its print on
// a folder with one product given many movements in one warehouse over three years
// (receipts, issues, one in ten without a stock sign, each with its own header) beside
// a product of 25 lines; with ZV_BENCH_LARGE=1 also on the start-up benchmark's large
// folder (5,000,000 other lines), the movements added to it once in warehouse 2:
// - opening the card: the first page with its kinds and partners looked up, the totals
//   and balance over all lines, the product and its stock record;
// - End;
// - 100 × Page Up;
// - the print to the page model, and the pages to a PDF file.
// Beside each, the floor: plain SQLite (C API, prepared statements, a connection of its
// own) reading the same rows with their headers in the same order and summing them in
// the exact decimal type, and showing each page as the window does (every row's 13
// columns formatted with the card's pictures, after every Page Up too, also at the top
// where no row comes before); for the print also the report engine's own per-row floor
// (the same number of detail bands of constant values through the writer), both floors'
// work in one (the lines read, then their pages built), that work with the product and
// warehouse the heading names on a kept thread of plain Qt's pool, the pages handed back
// through the event loop (the print runs on a worker and hands its pages to the window:
// the fair floor of a short print), and plain QPdfWriter drawing the same pages (texts
// in their rectangles, fonts, rules). Page Up keeps a page's worth of rows as the list
// does. Printed: median times and their ratios.
//
//   bench_stockcard                      ZV_BENCH_MOVES=20000 (comma-separated sizes)
//   ZV_BENCH_LARGE=1 bench_stockcard     also the large folder with 100,000 movements
//   ZV_BENCH_REPEAT=3                    runs per figure (the median is printed)
//   ZV_BENCH_SHORT_ONLY=1                only the product of 25 lines

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThreadPool>

#include "benchsupport.h"
#include "largefolder.h"
#include "pdffloor.h"
#include "sqlitefloor.h"
#include "platform/core/picture.h"
#include "platform/data/storeformat.h"
#include "platform/report/reportrun.h"
#include "platform/report/render.h"
#include "platform/ui/listcontroller.h"
#include "stock/stockcard.h"
#include "stock/stockcardreport.h"

using platform::Decimal;
using platform::data::DataContext;
using platform::data::Record;
using platform::ui::WindowContext;

using bench::micros;

namespace {

constexpr int kPage = 20;
constexpr int kPageUps = 100;
constexpr int kWarehouse = 2;
constexpr int kSmallLines = 25;
constexpr std::int64_t kFirstMove = 5'000'001;
const QString kCard = QStringLiteral("3990000000001");
const QString kSmall = QStringLiteral("3990000000002");

// --- the movements -------------------------------------------------------------------------

bool addMovements(DataContext& context, const QString& product, int count, std::int64_t first)
{
    const platform::DayNumber today = platform::today();
    const auto kindOf = [](int i) { return i % 3 == 0 ? 1 : 31; };
    const auto dayOf = [&](int i) { return today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / count); };
    return bench::addRecords(context, "DOKUMENT", count,
                             [&](Record& r, int i) {
                                 r.setInteger(u"ID", first + i);
                                 r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                                 r.setText(u"OZNAKADOKUMENTA", kindOf(i) == 1 ? QStringLiteral("N") : QStringLiteral("I"));
                                 r.setInteger(u"VRSTAPROMETA", kindOf(i));
                                 r.setInteger(u"STEVILKADOKUMENTA", first + i);
                                 r.setInteger(u"ENOTA", kWarehouse);
                                 r.setDay(u"DATUMDOKUMENTA", dayOf(i));
                                 r.setInteger(u"PARTNER", bench::kFirstPartner + i % 50);
                                 r.setText(u"STEVILKADOBAVNICE", QStringLiteral("DOB-%1").arg(i));
                             }) &&
           bench::addRecords(context, "DOKPROME", count, [&](Record& r, int i) {
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", kindOf(i) == 1 ? QStringLiteral("N") : QStringLiteral("I"));
               r.setInteger(u"VRSTAPROMETA", kindOf(i));
               r.setInteger(u"STEVILKADOKUMENTA", first + i);
               r.setInteger(u"ENOTA", kWarehouse);
               r.setInteger(u"POSTAVKADOKUMENTA", 1);
               r.setText(u"EAN", product);
               r.setText(u"NAZIVEM", QStringLiteral("kos"));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 7));
               r.setDecimal(u"NABAVNACENA", Decimal::fromScaled(1000 + i % 900, 3));
               r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(2000 + i % 700, 3));
               r.setDecimal(u"POPUSTIRABATI", Decimal(i % 5));
               r.setDay(u"DATUMDOKUMENTA", dayOf(i));
               r.setText(u"PROMETNAZALOGO", i % 10 == 9 ? QStringLiteral("0")
                                                         : (kindOf(i) == 1 ? QStringLiteral("+") : QStringLiteral("-")));
           });
}

bool addCardProducts(DataContext& context, int moves)
{
    return bench::addRecords(context, "ARTIKLI", 2,
                             [](Record& r, int i) {
                                 r.setText(u"EAN", i == 0 ? kCard : kSmall);
                                 r.setText(u"KRATEKNAZIV", i == 0 ? QStringLiteral("KARTICA ČŠŽ") : QStringLiteral("MALI"));
                             }) &&
           bench::addRecords(context, "ZALOGA", 2,
                             [](Record& r, int i) {
                                 r.setText(u"EAN", i == 0 ? kCard : kSmall);
                                 r.setInteger(u"ENOTA", kWarehouse);
                                 r.setDecimal(u"ZALOGA", Decimal(5));
                             }) &&
           addMovements(context, kCard, moves, kFirstMove) &&
           addMovements(context, kSmall, kSmallLines, kFirstMove + moves);
}

// --- the floor -----------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    Floor(const QString& database, const QString& product) : SqliteFloor(database)
    {
        const std::string sortKey = std::string(platform::data::storeformat::kSortKeyNoCasePrefix) + "EAN";
        // The product's key as the store keeps it (read once, not timed).
        sqlite3_stmt* key = prepare("SELECT \"" + sortKey + "\" FROM \"ARTIKLI\" WHERE \"EAN\" = ?1");
        const QByteArray code = product.toUtf8();
        sqlite3_bind_text(key, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(key) == SQLITE_ROW)
            key_.assign(static_cast<const char*>(sqlite3_column_blob(key, 0)), std::size_t(sqlite3_column_bytes(key, 0)));
        sqlite3_reset(key);
        // The lines through the card's key (warehouse, product, date, kind), each header
        // joined through its key, the text parts compared by the sort keys the store keeps,
        // as the list reads them.
        const std::string lines = "SELECT \"p\".*, \"j\".* FROM \"DOKPROME\" AS \"p\" LEFT JOIN \"DOKUMENT\" AS \"j\" ON "
                                  "\"j\".\"zv_sortnc_VRSTAPRODAJE\" = \"p\".\"zv_sortnc_VRSTAPRODAJE\" AND "
                                  "\"j\".\"ENOTA\" = \"p\".\"ENOTA\" AND \"j\".\"zv_sortnc_OZNAKADOKUMENTA\" = "
                                  "\"p\".\"zv_sortnc_OZNAKADOKUMENTA\" AND \"j\".\"VRSTAPROMETA\" = \"p\".\"VRSTAPROMETA\" "
                                  "AND \"j\".\"STEVILKADOKUMENTA\" = \"p\".\"STEVILKADOKUMENTA\" "
                                  "WHERE \"p\".\"ENOTA\" = " + std::to_string(kWarehouse) + " AND \"p\".\"" + sortKey +
                                  "\" = ?1 AND (\"p\".\"PROMETNAZALOGO\" = '+' OR \"p\".\"PROMETNAZALOGO\" = '-')";
        const std::string ascending = " ORDER BY \"p\".\"ENOTA\", \"p\".\"" + sortKey +
                                      "\", \"p\".\"DATUMDOKUMENTA\", \"p\".\"VRSTAPROMETA\", \"p\".\"zv_row\"";
        const std::string descending = " ORDER BY \"p\".\"ENOTA\" DESC, \"p\".\"" + sortKey +
                                       "\" DESC, \"p\".\"DATUMDOKUMENTA\" DESC, \"p\".\"VRSTAPROMETA\" DESC, "
                                       "\"p\".\"zv_row\" DESC";
        first_ = prepare(lines + ascending + " LIMIT ?2");
        last_ = prepare(lines + descending + " LIMIT ?2");
        before_ = prepare(lines + " AND (\"p\".\"DATUMDOKUMENTA\", \"p\".\"VRSTAPROMETA\", \"p\".\"zv_row\") < (?2, ?3, ?4)" +
                          descending + " LIMIT ?5");
        all_ = prepare(lines + ascending);
        sums_ = prepare("SELECT \"PROMETNAZALOGO\", \"KOLICINA\" FROM \"DOKPROME\" WHERE \"ENOTA\" = " +
                        std::to_string(kWarehouse) + " AND \"" + sortKey + "\" = ?1");
        kind_ = prepare("SELECT * FROM \"SFVRPROM\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 AND "
                        "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND \"VRSTAPROMETA\" = ?3 LIMIT 1");
        partner_ = prepare("SELECT * FROM \"SFPARTN\" WHERE \"SIFRA\" = ?1 LIMIT 1");
        stock_ = prepare("SELECT * FROM \"ZALOGA\" WHERE \"" + sortKey + "\" = ?1 AND \"ENOTA\" = " +
                         std::to_string(kWarehouse) + " LIMIT 1");
        sqlite3_bind_blob(stock_, 1, key_.data(), int(key_.size()), SQLITE_TRANSIENT);
        product_ = prepare("SELECT * FROM \"ARTIKLI\" WHERE \"" + sortKey + "\" = ?1 LIMIT 1");
        warehouse_ = prepare("SELECT * FROM \"SFENOTE\" WHERE \"ENOTA\" = " + std::to_string(kWarehouse) + " LIMIT 1");
        sqlite3_bind_blob(product_, 1, key_.data(), int(key_.size()), SQLITE_TRANSIENT);
        dateColumn_ = columnOf("DOKPROME", "DATUMDOKUMENTA");
        kindColumn_ = columnOf("DOKPROME", "VRSTAPROMETA");
        signColumn_ = columnOf("DOKPROME", "PROMETNAZALOGO");
        quantityColumn_ = columnOf("DOKPROME", "KOLICINA");
        numberColumn_ = columnOf("DOKPROME", "STEVILKADOKUMENTA");
        unitNameColumn_ = columnOf("DOKPROME", "NAZIVEM");
        purchaseColumn_ = columnOf("DOKPROME", "NABAVNACENA");
        saleColumn_ = columnOf("DOKPROME", "PRODAJNACENABREZDDV");
        discountColumn_ = columnOf("DOKPROME", "POPUSTIRABATI");
        kindTextColumn_ = columnOf("SFVRPROM", "OPISPROMETA");
        const int lineColumns = columnCount("DOKPROME");
        headerSalesText_ = lineColumns + columnOf("DOKUMENT", "VRSTAPRODAJE");
        headerMarkText_ = lineColumns + columnOf("DOKUMENT", "OZNAKADOKUMENTA");
        headerDate_ = lineColumns + columnOf("DOKUMENT", "DATUMDOKUMENTA");
        headerWarehouse_ = lineColumns + columnOf("DOKUMENT", "ENOTA");
        for (const char* picture : {"@s1", "@s1", "@s40", "@n_8", "@d06.b", "@s20", "@n-13`3B", "@N-15`4B",
                                    "@n-13`3B", "@N-15`4B", "@N-15`4B", "@n2", "@n6"})
            pictures_.push_back(platform::Picture::parse(QString::fromLatin1(picture)));
        partnerColumn_ = lineColumns + columnOf("DOKUMENT", "PARTNER");
        headerSales_ = lineColumns + columnOf("DOKUMENT", "zv_sortnc_VRSTAPRODAJE");
        headerMark_ = lineColumns + columnOf("DOKUMENT", "zv_sortnc_OZNAKADOKUMENTA");
        headerKind_ = lineColumns + columnOf("DOKUMENT", "VRSTAPROMETA");
        for (sqlite3_stmt* s : {first_, last_, before_, all_, sums_})
            sqlite3_bind_blob(s, 1, key_.data(), int(key_.size()), SQLITE_TRANSIENT);
    }
    Decimal open()
    {
        sqlite3_bind_int(first_, 2, kPage);
        page_ = rows(first_);
        show();
        lookUp(product_);  // the name the card shows
        lookUp(stock_);
        Decimal in, out;
        int rc;
        while ((rc = sqlite3_step(sums_)) == SQLITE_ROW) {
            const auto* sign = reinterpret_cast<const char*>(sqlite3_column_text(sums_, 0));
            const Decimal q = decimalAt(sums_, 1, 3);
            if (sign && sign[0] == '+')
                in += q;
            else if (sign && sign[0] == '-')
                out += q;
        }
        check(rc);
        sqlite3_reset(sums_);
        return in - out;
    }
    void end()
    {
        sqlite3_bind_int(last_, 2, kPage);
        page_ = rows(last_);
        std::reverse(page_.begin(), page_.end());
        show();
    }
    void pageUp()
    {
        if (page_.empty())
            return;
        const Row& r = page_.front();
        sqlite3_bind_int64(before_, 2, r.date);
        sqlite3_bind_int64(before_, 3, r.kind);
        sqlite3_bind_int64(before_, 4, r.id);
        sqlite3_bind_int(before_, 5, kPage);
        // As the list: the rows before the page come first and the page keeps a page's
        // worth (near the top, of the rows it showed), shown again also at the top.
        std::vector<Row> more = rows(before_);
        std::reverse(more.begin(), more.end());
        more.insert(more.end(), page_.begin(), page_.end());
        if (more.size() > std::size_t(kPage))
            more.resize(std::size_t(kPage));
        page_ = std::move(more);
        show();
    }
    // The page as the window shows it: the card's 13 columns of every row formatted with
    // their pictures, the received and issued quantities and prices by the line's sign.
    void show()
    {
        shown_.clear();
        for (const Row& r : page_) {
            const bool in = r.sign == "+", out = r.sign == "-";
            const platform::Decimal none;
            const auto text = [](const std::string& t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); };
            shown_ << pictures_[0].format(text(r.sales)) << pictures_[1].format(text(r.mark))
                   << pictures_[2].format(text(r.kindText)) << pictures_[3].format(static_cast<long long>(r.number))
                   << pictures_[4].format(static_cast<long long>(r.date)) << pictures_[5].format(text(r.unitName))
                   << pictures_[6].format(in ? r.quantity : none)
                   << pictures_[7].format(in ? stock::netOfDiscount(r.purchase, r.discount).rounded(4) : none)
                   << pictures_[8].format(out ? r.quantity : none)
                   << pictures_[9].format(out ? r.purchase.rounded(4) : none)
                   << pictures_[10].format(out ? stock::netOfDiscount(r.sale, r.discount).rounded(4) : none)
                   << pictures_[11].format(static_cast<long long>(r.kind))
                   << pictures_[12].format(static_cast<long long>(r.warehouse));
        }
    }
    // What the print's title and heading name: the product and the warehouse.
    void lookUpHeading()
    {
        lookUp(product_);
        lookUp(warehouse_);
    }
    // Every line with its header in the card's order, the balance summed as it goes.
    Decimal readAll()
    {
        Decimal balance;
        int rc;
        while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
            copyRow(all_, cells_);
            const auto* sign = reinterpret_cast<const char*>(sqlite3_column_text(all_, signColumn_));
            const Decimal q = decimalAt(all_, quantityColumn_, 3);
            balance += sign && sign[0] == '+' ? q : -q;
        }
        check(rc);
        sqlite3_reset(all_);
        return balance;
    }

private:
    // A row of the page: its place in the key and what the window shows of it.
    struct Row {
        std::int64_t id = 0, date = 0, kind = 0;
        std::int64_t number = 0, warehouse = 0;
        std::string sales, mark, kindText, unitName, sign;
        Decimal quantity, purchase, sale, discount;
    };
    void lookUp(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) == SQLITE_ROW)
            copyRow(s, cells_);
        sqlite3_reset(s);
    }
    // The page's rows, each with its kind and partner looked up.
    std::vector<Row> rows(sqlite3_stmt* s)
    {
        std::vector<Row> out;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            copyRow(s, cells_);
            out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, headerDate_),
                           sqlite3_column_int64(s, kindColumn_), sqlite3_column_int64(s, numberColumn_),
                           sqlite3_column_int64(s, headerWarehouse_), text(s, headerSalesText_),
                           text(s, headerMarkText_), {}, text(s, unitNameColumn_), text(s, signColumn_),
                           decimalAt(s, quantityColumn_, 3), decimalAt(s, purchaseColumn_, 6),
                           decimalAt(s, saleColumn_, 6), decimalAt(s, discountColumn_, 2)});
            out.back().date = sqlite3_column_int64(s, dateColumn_);
            sqlite3_bind_blob(kind_, 1, sqlite3_column_blob(s, headerSales_), sqlite3_column_bytes(s, headerSales_),
                              SQLITE_TRANSIENT);
            sqlite3_bind_blob(kind_, 2, sqlite3_column_blob(s, headerMark_), sqlite3_column_bytes(s, headerMark_),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(kind_, 3, sqlite3_column_int64(s, headerKind_));
            if (sqlite3_step(kind_) == SQLITE_ROW) {
                copyRow(kind_, cells_);
                out.back().kindText = text(kind_, kindTextColumn_);
            }
            sqlite3_reset(kind_);
            sqlite3_bind_int64(partner_, 1, sqlite3_column_int64(s, partnerColumn_));
            lookUp(partner_);
        }
        check(rc);
        sqlite3_reset(s);
        return out;
    }

    std::string key_;
    sqlite3_stmt *first_ = nullptr, *last_ = nullptr, *before_ = nullptr, *all_ = nullptr, *sums_ = nullptr,
                 *kind_ = nullptr, *partner_ = nullptr, *stock_ = nullptr, *product_ = nullptr, *warehouse_ = nullptr;
    int dateColumn_ = 0, kindColumn_ = 0, signColumn_ = 0, quantityColumn_ = 0, partnerColumn_ = 0, headerSales_ = 0,
        headerMark_ = 0, headerKind_ = 0, numberColumn_ = 0, unitNameColumn_ = 0, purchaseColumn_ = 0,
        saleColumn_ = 0, discountColumn_ = 0, kindTextColumn_ = 0, headerSalesText_ = 0, headerMarkText_ = 0,
        headerDate_ = 0, headerWarehouse_ = 0;
    std::vector<platform::Picture> pictures_;
    QStringList shown_;
    std::vector<Row> page_;
    std::vector<std::string> cells_;
};

// --- the card ------------------------------------------------------------------------------

// What the window shows: every cell of the page and the row's header fields.
void shown(stock::StockCard& card)
{
    bench::showCells(card.list());
    (void)card.highlightedHeader();
}

using bench::Figure;

// The report engine's own floor: as many detail bands of constant values.
platform::report::PageModel engineFloor(std::int64_t rows)
{
    using namespace platform::report;
    ReportLayout l;
    l.page = PageSetup::a4();
    l.font = ReportFont{.points = 7};
    std::vector<ReportItem> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(field(i * 15.5, 0, 15, 4, constantValue(platform::data::Value(Decimal::fromScaled(12345, 2))),
                              QStringLiteral("@n-11`2B")));
    l.details = {band(QStringLiteral("Vrstica"), 4, std::move(items))};
    ReportWriter writer(std::move(l));
    for (std::int64_t i = 0; i < rows; ++i)
        writer.print(u"Vrstica");
    writer.finish();
    return writer.takePages();
}

void measure(const QString& dataFolder, const char* name, const QString& product, std::int64_t lines, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    const QString& database = folder.database;
    QTemporaryDir out;

    std::printf("%-8s %-10s %-22s %12s %12s %8s\n", name, "product", "operation", "card_us", "floor_us", "ratio");
    Figure open, end, pageUps, print, engine, both, worker, pdf;
    for (int r = 0; r < repeat; ++r) {
        WindowContext context(folder.data(), QStringLiteral("bench"));
        context.values.insert(stock::cardkey::ODEAN, product);
        context.values.insert(stock::cardkey::EnotaVnos, uint(kWarehouse));
        auto card = std::make_unique<stock::StockCard>(context);
        Floor floor(database, product);
        Decimal cardBalance, floorBalance;
        open.program.push_back(micros([&] {
            if (!card->open())
                throw std::runtime_error("the card cannot be opened");
            card->list().setPageSize(kPage);
            shown(*card);
            cardBalance = card->totals().saldo;
        }));
        open.floor.push_back(micros([&] { floorBalance = floor.open(); }));
        if (cardBalance != floorBalance)
            throw std::runtime_error("the card and the floor show other balances");
        end.program.push_back(micros([&] {
            card->list().end();
            shown(*card);
        }));
        end.floor.push_back(micros([&] { floor.end(); }));
        pageUps.program.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i) {
                card->list().pageUp();
                card->list().highlight(0);
                shown(*card);
            }
        }));
        pageUps.floor.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i)
                floor.pageUp();
        }));
        card->close();

        platform::report::PageModel pages;
        print.program.push_back(micros([&] {
            platform::report::ReportRun report(context, {}, stock::izpisKarticaArtikla({kWarehouse, product, lines}));
            report.setPresenter([&pages](const platform::report::PageModel& p, const platform::report::ReportProcedure&,
                                         QWidget*, platform::ui::Continuation done) {
                pages = p;
                done(platform::ui::Response::Completed);
            });
            report.start();
            while (!report.isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
        print.floor.push_back(micros([&] { floorBalance = floor.readAll(); }));
        engine.program.push_back(print.program.back());
        engine.floor.push_back(micros([&] { (void)engineFloor(lines); }));
        // The print reads the lines and builds their pages: both floors' work in one.
        both.program.push_back(print.program.back());
        both.floor.push_back(micros([&] {
            floorBalance = floor.readAll();
            (void)engineFloor(lines);
        }));
        // The same with the product and warehouse the heading names, on a kept thread of
        // plain Qt's pool, the pages handed back to the window's thread through its event
        // loop, as the print does.
        worker.program.push_back(print.program.back());
        worker.floor.push_back(micros([&] {
            bool done = false;
            QThreadPool::globalInstance()->start([&] {
                floor.lookUpHeading();
                floorBalance = floor.readAll();
                auto built = std::make_shared<platform::report::PageModel>(engineFloor(lines));
                QMetaObject::invokeMethod(
                    qApp, [&done, built] { done = built->pageCount() > 0; }, Qt::QueuedConnection);
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
        pdf.program.push_back(micros([&] {
            if (!platform::report::writePdf(pages, out.filePath(QStringLiteral("card.pdf"))))
                throw std::runtime_error("the PDF cannot be written");
        }));
        pdf.floor.push_back(micros([&] { bench::plainPdf(pages, out.filePath(QStringLiteral("plain.pdf"))); }));
    }
    const QString label = product == kCard ? QStringLiteral("%1 lines").arg(lines) : QStringLiteral("25 lines");
    auto show = [&](const char* operation, const Figure& f) {
        std::printf("%-8s %-10s %-22s", name, qPrintable(label), operation);
        f.print();
    };
    show("open", open);
    show("End", end);
    show("100 x Page Up", pageUps);
    show("print (SQLite floor)", print);
    show("print (engine floor)", engine);
    show("print (SQLite + engine)", both);
    show("print (worker floor)", worker);
    show("PDF (QPdfWriter)", pdf);
}

std::int64_t signedLines(int moves)
{
    std::int64_t n = 0;
    for (int i = 0; i < moves; ++i)
        n += i % 10 != 9;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_MOVES", "20000"), "movements", QString(), {},
            [](DataContext& context, int moves) {
                return bench::fillFolder(context, {1000, 100, 1000}) && addCardProducts(context, moves);
            },
            [&](const QString& data, int moves) {
                const QString name = QString::number(moves);
                if (qEnvironmentVariableIntValue("ZV_BENCH_SHORT_ONLY") != 1)
                    measure(data, qPrintable(name), kCard, signedLines(moves), repeat);
                measure(data, qPrintable(name), kSmall, signedLines(kSmallLines), repeat);
            });
        if (!measured)
            return 1;
        if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1) {
            const QString& large = bench::largeFolder();
            if (large.isEmpty())
                return 1;
            constexpr int kLargeMoves = 100'000;
            // The movements go into the kept folder once, in a warehouse of their own.
            const QString marker = QDir(large).filePath(QStringLiteral("../../stockcard-movements"));
            if (!QFileInfo::exists(marker)) {
                if (!bench::fillFolderAt(large, [](DataContext& context) { return addCardProducts(context, kLargeMoves); }))
                    return 1;
                QFile note(marker);
                if (!note.open(QIODevice::WriteOnly))
                    return 1;
            }
            measure(large, "large", kCard, signedLines(kLargeMoves), repeat);
            measure(large, "large", kSmall, signedLines(kSmallLines), repeat);
        }
        return 0;
    });
}
