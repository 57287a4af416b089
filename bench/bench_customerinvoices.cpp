// The invoices of one customer (BrowseRACUNIKupec's controllers, headless) on a folder of
// invoices of 5 lines and one delivery-note link each, one customer holding a fifth of
// them over three years in four groups (sales types V and M, kinds 51 and 50, three
// warehouses); the list being that customer's:
// - opening with a month at the start, in the middle and at the end of the three years,
//   and with all three years (each in a window context of its own with its own
//   connection; the floor opens its own connection and prepares its statements),
// - 100 × Page Down over all three years,
// - the highlight moved down the page, row by row,
// each followed by what the window shows: every cell of the invoice page (the customer
// joined), the highlighted invoice's delivery notes (their headers looked up) and lines
// (product and unit looked up per line) and its count and totals over all its lines (the
// document's amounts, exact decimals). Beside each, the floor: plain SQLite (C API,
// prepared statements, a connection of its own) doing the same reads: the customer's
// range of the same key, the period tested in the same query, the same order, keyset
// and limit (the text parts of the key bound as the sort keys the layer keeps), the same
// look-ups, the lines summed by the same amounts routine. After each operation both must
// show the same page, highlighted invoice, line page and total, or the run stops.
// Printed: the median times of both and their ratio.
//
//   bench_customerinvoices [invoices]       the folder's size (default 50000; the figures of
//                                           250000 come from a kept folder: its first build
//                                           takes minutes)
//   ZV_BENCH_INVOICES=250000,50000          several sizes (comma-separated)
//   ZV_BENCH_INVOICE_FOLDER=/tmp/x          keeps the built folders there for later runs
//   ZV_BENCH_REPEAT=5                       runs per figure (the median is printed)
//   ZV_BENCH_PLAN=1                         prints the floor's queries with their plans

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>

#include "benchsupport.h"
#include "invoices/amounts.h"
#include "invoices/customerinvoices.h"
#include "keysetfloor.h"
#include "largefolder.h"
#include "sqlitefloor.h"

using bench::Bound;
using bench::num;
using bench::sortKey;
using platform::DayNumber;
using platform::Decimal;
using platform::ui::ListController;
using platform::ui::WindowContext;

namespace {

constexpr int kPage = 20;
constexpr int kPageDowns = 100;
using bench::invoicefolder::dayOf;
using bench::invoicefolder::firstDay;
using bench::invoicefolder::kCustomer;
using bench::invoicefolder::kCustomerEvery;
using bench::invoicefolder::kDays;

// --- the floor ---------------------------------------------------------------------------

// What the list does after each move, by hand: the customer's invoices of the period
// (tested in the query) read through the partner key's index (partner, sales type, mark,
// kind, warehouse, date descending), the keyset and the limit, every column copied out;
// the customer joined to each row (looked up by its key, the last one read kept); the
// highlighted invoice's delivery notes and line page read when another invoice is
// highlighted, each note's header and each line's product (by its code's sort key) and
// unit looked up; the invoice's lines summed by the amounts routine.
class Floor : public bench::InvoiceRowFloor<bench::KeysetFloor> {
public:
    Floor(const QString& database, DayNumber from, DayNumber to) : InvoiceRowFloor(kPage, database)
    {
        range_ = {num(kCustomer), num(from), num(to)};
        const std::string invoices = "SELECT * FROM \"racuni\" WHERE \"PARTNER\" = ? AND \"DATUMDOKUMENTA\" >= ? AND "
                                     "\"DATUMDOKUMENTA\" <= ?";
        const std::string group = "\"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\", \"VRSTAPROMETA\", "
                                  "\"ENOTA\"";
        const std::string order = " ORDER BY " + group + ", \"DATUMDOKUMENTA\" DESC, \"zv_row\" LIMIT ?";
        first_ = prepare(invoices + order);
        // Past a row: the rest of its group, then the groups after it.
        withinGroup_ = prepare(invoices + " AND (" + group +
                               ") = (?, ?, ?, ?) AND (\"DATUMDOKUMENTA\" < ? OR (\"DATUMDOKUMENTA\" = ? AND "
                               "\"zv_row\" > ?))" +
                               order);
        laterGroups_ = prepare(invoices + " AND (" + group + ") > (?, ?, ?, ?)" + order);
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        columns_ = {columnOf("racuni", "zv_row"),        columnOf("racuni", "STEVILKADOKUMENTA"),
                    columnOf("racuni", "PARTNER"),       columnOf("racuni", "VRSTAPRODAJE"),
                    columnOf("racuni", "VRSTAPROMETA"),  columnOf("racuni", "ENOTA"),
                    columnOf("racuni", "DATUMDOKUMENTA")};
    }

    // Opening as the list opens: the first page, its first invoice highlighted, shown.
    void open()
    {
        page_ = invoices(first_, {}, kPage);
        follow(0);
        show();
    }
    // The page after the last row, the highlighted place kept (the last row at the end).
    void pageDown()
    {
        if (page_.empty())
            return;
        std::vector<Row> more = after(page_.back(), kPage);
        const bool atEnd = int(more.size()) < kPage;
        page_.insert(page_.end(), more.begin(), more.end());
        if (int(page_.size()) > kPage)
            page_.erase(page_.begin(), page_.begin() + (int(page_.size()) - kPage));
        follow(atEnd ? int(page_.size()) - 1 : highlighted_);
        show();
    }
    // One row down within the page.
    void down()
    {
        if (highlighted_ + 1 < int(page_.size()))
            follow(highlighted_ + 1);
        show();
    }

    std::vector<std::int64_t> pageNumbers() const
    {
        std::vector<std::int64_t> out;
        for (const Row& r : page_)
            out.push_back(r.number);
        return out;
    }
    int highlighted() const { return highlighted_; }

private:
    struct Row {
        std::int64_t id = 0;
        std::int64_t number = 0;
        std::int64_t partner = 0;
        QString sales;
        std::int64_t kind = 0;
        std::int64_t unit = 0;
        std::int64_t date = 0;
    };
    std::vector<Bound> groupOf(const Row& r) const
    {
        return {sortKey(r.sales), sortKey(QStringLiteral("F")), num(r.kind), num(r.unit)};
    }
    std::vector<Row> after(const Row& r, int limit)
    {
        std::vector<Bound> within = groupOf(r);
        within.insert(within.end(), {num(r.date), num(r.date), num(r.id)});
        std::vector<Row> out = invoices(withinGroup_, within, limit);
        if (int(out.size()) < limit) {
            std::vector<Row> later = invoices(laterGroups_, groupOf(r), limit - int(out.size()));
            out.insert(out.end(), later.begin(), later.end());
        }
        return out;
    }
    std::vector<Row> invoices(sqlite3_stmt* s, const std::vector<Bound>& keyset, int limit)
    {
        return pageRows(s, range_, keyset, limit, [this](sqlite3_stmt* r) {
            return Row{sqlite3_column_int64(r, columns_[0]), sqlite3_column_int64(r, columns_[1]),
                       sqlite3_column_int64(r, columns_[2]), QString::fromStdString(text(r, columns_[3])).trimmed(),
                       sqlite3_column_int64(r, columns_[4]), sqlite3_column_int64(r, columns_[5]),
                       sqlite3_column_int64(r, columns_[6])};
        });
    }
    // The customer's invoices are of several kinds: an invoice is told by its row.
    static Invoice invoiceOf(const Row& r) { return {r.sales, r.kind, r.number, r.id}; }
    // Row `index` highlighted: its notes and line page follow when it is another invoice.
    void follow(int index)
    {
        highlighted_ = index;
        if (const Row* row = rowAt(page_, index))
            followInvoice(invoiceOf(*row));
    }
    // What the window shows: the page's customer, the notes' headers, the lines' products
    // and units, the highlighted invoice's totals.
    void show()
    {
        if (const Row* row = showPage(page_, highlighted_, partner_))
            showTotals(invoiceOf(*row));
        else
            total_ = Decimal();
    }

    std::vector<Bound> range_;
    sqlite3_stmt *first_ = nullptr, *withinGroup_ = nullptr, *laterGroups_ = nullptr;
    Lookup partner_;
    std::vector<int> columns_;
    std::vector<Row> page_;
    int highlighted_ = -1;
};

// --- the list ------------------------------------------------------------------------------

// What the window shows after a move: every cell of the three pages and the totals.
Decimal shown(invoices::CustomerInvoiceList& list)
{
    for (ListController* l : {&list.invoices(), &list.deliveryNotes(), &list.lines()})
        bench::showCells(*l);
    return list.totals().gross;
}

using bench::Figure;

struct Period {
    const char* name;
    DayNumber from, to;
};

void measure(const QString& dataFolder, const char* name, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    const QString& database = folder.database;
    const DayNumber start = firstDay();
    const DayNumber end = start + kDays - 1;
    const DayNumber middle = platform::dayFromCivil(2024, 7, 1);
    const Period periods[] = {
        {"open: month at the start", start, start + 30},
        {"open: month in the middle", middle, middle + 30},
        {"open: month at the end", end - 30, end},
        {"open: all three years", start, end},
    };

    std::vector<Figure> opening(std::size(periods));
    Figure pageDowns, highlight;
    for (int r = 0; r < repeat; ++r) {
        std::unique_ptr<WindowContext> context;
        std::unique_ptr<invoices::CustomerInvoiceList> list;
        std::unique_ptr<Floor> floor;
        const auto same = [&](const std::string& operation) {
            std::vector<std::int64_t> numbers, positions;
            for (int i = 0; i < list->invoices().rowCount(); ++i)
                numbers.push_back(list->invoices().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
            for (int i = 0; i < list->lines().rowCount(); ++i)
                positions.push_back(list->lines().rowRecord(i).integer(u"POSTAVKADOKUMENTA"));
            if (numbers.empty() || numbers != floor->pageNumbers() ||
                list->invoices().highlighted() != floor->highlighted() || positions != floor->linePositions() ||
                list->totals().gross != floor->total())
                throw std::runtime_error("the list and the floor show other rows after " + operation);
        };
        const auto opened = [&](const Period& p) {
            if (list)
                list->close();
            list.reset();
            floor.reset();
            context = folder.windowContext(QStringLiteral("bench"));
            invoices::CustomerInvoicesChoice{std::uint32_t(kCustomer), p.from, p.to, 1, std::nullopt}.copyInto(
                context->values);
            list = std::make_unique<invoices::CustomerInvoiceList>(*context);
            return bench::micros([&] {
                if (!list->open())
                    throw std::runtime_error("the list cannot be opened");
                list->invoices().setPageSize(kPage);
                (void)shown(*list);
            });
        };
        const auto floorOpened = [&](const Period& p) {
            return bench::micros([&] {
                floor = std::make_unique<Floor>(database, p.from, p.to);
                floor->open();
            });
        };
        for (std::size_t i = 0; i < std::size(periods); ++i) {
            opening[i].program.push_back(opened(periods[i]));
            opening[i].floor.push_back(floorOpened(periods[i]));
            same(periods[i].name);
        }
        // The list of all three years is open.
        highlight.program.push_back(bench::micros([&] {
            for (int i = 1; i < kPage; ++i) {
                list->invoices().down();
                (void)shown(*list);
            }
        }));
        highlight.floor.push_back(bench::micros([&] {
            for (int i = 1; i < kPage; ++i)
                floor->down();
        }));
        same("the highlight's moves");
        pageDowns.program.push_back(bench::micros([&] {
            for (int i = 0; i < kPageDowns; ++i) {
                list->invoices().pageDown();
                (void)shown(*list);
            }
        }));
        pageDowns.floor.push_back(bench::micros([&] {
            for (int i = 0; i < kPageDowns; ++i)
                floor->pageDown();
        }));
        same("Page Down");
        list->close();
    }
    auto print = [&](const char* operation, const Figure& f) {
        std::printf("%-8s %-34s", name, operation);
        f.print();
    };
    std::printf("%-8s %-34s %12s %12s %8s\n", name, "operation", "list_us", "floor_us", "ratio");
    for (std::size_t i = 0; i < std::size(periods); ++i)
        print(periods[i].name, opening[i]);
    print("100 x Page Down (all years)", pageDowns);
    print("highlight down the page", highlight);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const std::vector<int> sizes = argc > 1 ? std::vector<int>{std::max(kCustomerEvery, std::atoi(argv[1]))}
                                                : bench::sizesFrom("ZV_BENCH_INVOICES", "50000");
        const bool measured = bench::measureEachSize(
            sizes, "invoices", qEnvironmentVariable("ZV_BENCH_INVOICE_FOLDER"),
            bench::invoicefolder::keptName, bench::invoicefolder::fill,
            [&](const QString& data, int invoices) { measure(data, qPrintable(QString::number(invoices)), repeat); });
        return measured ? 0 : 1;
    });
}
