// The issued-invoice list (BrowseRACUNI's controllers, headless) on a folder of
// invoices in three warehouses (5 lines and one delivery-note link each; 100 of the
// first warehouse's invoices unprinted), the list being the first warehouse's:
// - opening at the first row, and opening then moving to the last row (each in a window
//   context of its own with its own connection; the floor opens its own connection and
//   prepares its statements),
// - 100 × Page Down,
// - the number locator, one typed digit after another,
// - " NE-IZPISANI" (the 100 unprinted invoices),
// - the highlight moved down the page, row by row,
// each followed by what the window shows: every cell of the invoice page (the customer
// looked up per row), the highlighted invoice's delivery notes (their headers looked
// up) and lines (product and unit looked up per line), its flags and its count and
// totals over all its lines (the document's amounts). Beside each, the floor: plain
// SQLite (C API, prepared statements, a connection of its own) doing the same reads:
// the same range, filter, order, keyset and limit through the same indexes (the text
// parts of a key bound as the sort keys the layer keeps), the same look-ups, the
// invoice's lines summed by the same amounts routine. After each operation both must
// show the same page, highlighted invoice, line page and total, or the run stops.
// Printed: the median times of both and their ratio.
//
//   bench_invoicelist                    ZV_BENCH_INVOICES=10000 (comma-separated sizes)
//   ZV_BENCH_INVOICE_FOLDER=/tmp/x       keeps the built folders there for later runs
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)
//   ZV_BENCH_PLAN=1                      prints the floor's queries with their plans

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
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
#include "invoices/invoicelist.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "keysetfloor.h"

using platform::Decimal;
using platform::ui::ListController;
using platform::ui::WindowContext;

using bench::micros;

namespace {

constexpr int kPage = 20;
constexpr int kPageDowns = 100;
constexpr int kWarehouses = 3;
constexpr int kLinesPerInvoice = 5;
constexpr int kUnprinted = 100;

// --- the folder ------------------------------------------------------------------------------

// Invoice i (number i + 1) of warehouse 1 + i % 3; of the first warehouse's invoices 100,
// evenly spread, are unprinted.
bool unprinted(int i, int invoices)
{
    const int ofFirst = (invoices + kWarehouses - 1) / kWarehouses;
    const int every = std::max(1, ofFirst / kUnprinted);
    return i % kWarehouses == 0 && (i / kWarehouses) % every == every / 2 && (i / kWarehouses) / every < kUnprinted;
}

bool fillInvoices(platform::data::DataContext& context, int invoices)
{
    const int products = std::max(1000, invoices / 10);
    const int partners = std::max(500, invoices / 20);
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 3> rates{Decimal(22), Decimal::fromScaled(95, 1), Decimal(0)};
    auto price = [](int i) { return Decimal::fromScaled(100 + (i * 7919LL) % 500'000, 4); };
    auto day = [&](int i) { return today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / invoices); };
    auto key = [](int i) { return bench::InvoiceKey{QStringLiteral("V"), 51, i + 1, 1 + i % kWarehouses}; };
    return bench::addGoods(context, products) &&
           bench::addRecords(context, "SFPARTN", partners,
                             [&](platform::data::Record& r, int i) {
                                 r.setInteger(u"SIFRA", bench::kFirstPartner + i);
                                 r.setText(u"NAZIV", QStringLiteral("PARTNER %1 d.o.o.").arg((i * 7'919LL) % partners));
                                 r.setText(u"DDV", i % 7 ? QStringLiteral("D") : QStringLiteral("N"));
                                 r.setInteger(u"SIFRAKIS", i % 11 == 0 ? 1 : 0);
                             }) &&
           bench::addRecords(context, "RACUNI", invoices,
                             [&](platform::data::Record& r, int i) {
                                 bench::setInvoice(r, key(i), day(i), bench::kFirstPartner + (i * 31LL) % partners);
                                 r.setDay(u"DATUMSTORITVE", day(i));
                                 r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
                                 r.setText(u"NACINPLACILA", i % 4 ? QStringLiteral("B") : QStringLiteral("G"));
                                 r.setDay(u"DATUMIZPISADOKUMENTA", unprinted(i, invoices) ? 0 : day(i));
                                 if (i % 4 == 0) {
                                     r.setText(u"ZOI", QStringLiteral("%1").arg(i, 32, 16, QChar(u'0')));
                                     r.setText(u"EOR", QStringLiteral("eor-%1").arg(i));
                                 }
                             }) &&
           bench::addRecords(context, "RACDOB", invoices,
                             [&](platform::data::Record& r, int i) {
                                 bench::setNoteLink(r, key(i), day(i), bench::kFirstDocument + i);
                             }) &&
           bench::addRecords(context, "RACPROME", invoices * kLinesPerInvoice, [&](platform::data::Record& r, int i) {
               const int invoice = i / kLinesPerInvoice;
               const int position = 1 + i % kLinesPerInvoice;
               const int product = int((i * 104'729LL) % products);
               bench::setInvoiceLine(r, key(invoice), position, product);
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12) - (i % 37 == 0 ? Decimal(13) : Decimal()));
               r.setDecimal(u"PRODAJNACENABREZDDV", price(product));
               r.setDecimal(u"POPUSTIRABATI", i % 9 == 0 ? Decimal::fromScaled(125, 1) : Decimal());
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 3)]);
               if (product % 3 == 2)
                   r.setDecimal(u"STOPNJADDVOBR", Decimal(22));
               bench::setLineSource(r, QStringLiteral("I"), 31, bench::kFirstDocument + invoice, 1 + invoice % kWarehouses,
                                    position);
               r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
           });
}

// --- the floor ---------------------------------------------------------------------------

using bench::Bound;
using bench::num;
using bench::sortKey;

// What the list does after each move, by hand: the invoices of the range (the filter
// tested by the store) read through the key's index, the keyset and the limit, every
// column copied out; each row's customer looked up by its key, the last one read kept
// as the list keeps it; the highlighted invoice's delivery notes and line page read when
// another invoice is highlighted, each note's header and each line's product (by its
// code's sort key) and unit looked up; the invoice's lines summed by the amounts routine.
class Floor : public bench::InvoiceRowFloor<bench::DocumentPageFloor> {
public:
    Floor(const QString& database, bool notPrinted) : InvoiceRowFloor(kPage, database, kPage)
    {
        range_ = {sortKey(QStringLiteral("V")), num(1), sortKey(QStringLiteral("F")), num(51)};
        if (notPrinted)
            range_.push_back(num(0));
        const std::string range = "\"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
                                  "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?";
        const std::string filter = notPrinted ? " AND \"DATUMIZPISADOKUMENTA\" = ?" : "";
        preparePages("SELECT * FROM \"racuni\" WHERE " + range + filter,
                     "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"ENOTA\"{0}, \"zv_sortnc_OZNAKADOKUMENTA\"{0}, "
                     "\"VRSTAPROMETA\"{0}, \"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}",
                     columnOf("racuni", "PARTNER"));
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
    }

    // Each move as the list makes it, then what the window shows.
    // Opening as the list opens: the first page, its first invoice highlighted.
    void openAtStart() { first(), show(); }
    void end() { last(), show(); }
    void pageDown() { DocumentPageFloor::pageDown(), show(); }
    void down() { DocumentPageFloor::down(), show(); }
    void locate(std::int64_t number) { DocumentPageFloor::locate(number), show(); }

private:
    // The list's invoices are of one kind: an invoice is told by its number.
    static Invoice invoiceOf(const Row& r) { return {QStringLiteral("V"), 51, r.number, r.number}; }
    // Row `index` highlighted: its notes and line page follow when it is another invoice.
    void follow(int index) override
    {
        highlighted_ = index;
        if (const Row* row = rowAt(page_, index))
            followInvoice(invoiceOf(*row));
    }
    // What the window shows: the page's customers, the notes' headers, the lines'
    // products and units, the highlighted invoice's customer (flags) and totals.
    void show()
    {
        if (const Row* row = showPage(page_, highlighted_, partner_)) {
            lookUp(partner_, {num(row->partner)});
            showTotals(invoiceOf(*row));
        }
    }

    Lookup partner_;
};

// --- the list ------------------------------------------------------------------------------

// What the window shows after a move: every cell of the three pages, the flags and totals.
Decimal shown(invoices::InvoiceList& list)
{
    for (ListController* l : {&list.invoices(), &list.deliveryNotes(), &list.lines()})
        bench::showCells(*l);
    (void)list.flags();
    return list.totals().gross;
}

using bench::Figure;

void measure(const QString& dataFolder, const char* name, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    const QString& database = folder.database;
    shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("F"), 51, QString(), 1};
    QVariantMap values;
    document.copyInto(values);

    Figure openFirst, openLast, pageDowns, locator, notPrinted, highlight;
    for (int r = 0; r < repeat; ++r) {
        // Each opening in a window context of its own (its own connection), beside a floor
        // that opens its own connection too.
        std::unique_ptr<WindowContext> context;
        std::unique_ptr<invoices::InvoiceList> list;
        std::unique_ptr<Floor> floor;
        const auto same = [&](const char* operation) {
            std::vector<std::int64_t> numbers, positions;
            for (int i = 0; i < list->invoices().rowCount(); ++i)
                numbers.push_back(list->invoices().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
            for (int i = 0; i < list->lines().rowCount(); ++i)
                positions.push_back(list->lines().rowRecord(i).integer(u"POSTAVKADOKUMENTA"));
            if (numbers != floor->pageNumbers() || list->invoices().highlighted() != floor->highlighted() ||
                positions != floor->linePositions() || list->totals().gross != floor->total())
                throw std::runtime_error(std::string("the list and the floor show other rows after ") + operation);
        };
        const auto opened = [&](bool atEnd) {
            if (list)
                list->close();
            list.reset();
            floor.reset();
            context = folder.windowContext(QStringLiteral("bench"));
            context->values = values;
            list = std::make_unique<invoices::InvoiceList>(*context, invoices::InvoiceListKind::Selection);
            return micros([&] {
                if (!list->open())
                    throw std::runtime_error("the list cannot be opened");
                if (atEnd)
                    list->invoices().end();
                (void)shown(*list);
            });
        };
        const auto floorOpened = [&](bool atEnd) {
            return micros([&] {
                floor = std::make_unique<Floor>(database, false);
                floor->openAtStart();
                if (atEnd)
                    floor->end();
            });
        };
        openFirst.program.push_back(opened(false));
        openFirst.floor.push_back(floorOpened(false));
        same("opening");
        openLast.program.push_back(opened(true));
        openLast.floor.push_back(floorOpened(true));
        same("opening at the last row");
        (void)opened(false);
        (void)floorOpened(false);
        highlight.program.push_back(micros([&] {
            for (int i = 1; i < kPage; ++i) {
                list->invoices().down();
                (void)shown(*list);
            }
        }));
        highlight.floor.push_back(micros([&] {
            for (int i = 1; i < kPage; ++i)
                floor->down();
        }));
        same("the highlight's moves");
        pageDowns.program.push_back(micros([&] {
            for (int i = 0; i < kPageDowns; ++i) {
                list->invoices().pageDown();
                (void)shown(*list);
            }
        }));
        pageDowns.floor.push_back(micros([&] {
            for (int i = 0; i < kPageDowns; ++i)
                floor->pageDown();
        }));
        same("Page Down");
        // The number of an invoice in the middle of the warehouse, typed digit by digit.
        const QString number = QString::number(list->invoices().rowRecord(0).integer(u"STEVILKADOKUMENTA"));
        list->invoices().home();
        floor->openAtStart();
        locator.program.push_back(micros([&] {
            for (QChar c : number) {
                list->invoices().locatorKey(c);
                (void)shown(*list);
            }
        }));
        locator.floor.push_back(micros([&] {
            for (int i = 1; i <= number.size(); ++i)
                floor->locate(number.left(i).toLongLong());
        }));
        same("the locator");
        // " NE-IZPISANI": the list read again from its first unprinted invoice.
        floor = std::make_unique<Floor>(database, true);
        notPrinted.program.push_back(micros([&] {
            list->choose(invoices::InvoiceChoice::NotPrinted);
            (void)shown(*list);
        }));
        notPrinted.floor.push_back(micros([&] { floor->openAtStart(); }));
        same("NE-IZPISANI");
        list->close();
    }
    auto print = [&](const char* operation, const Figure& f) {
        std::printf("%-8s %-30s", name, operation);
        f.print();
    };
    std::printf("%-8s %-30s %12s %12s %8s\n", name, "operation", "list_us", "floor_us", "ratio");
    print("open at first row", openFirst);
    print("open at last row", openLast);
    print("100 x Page Down", pageDowns);
    print("number locator", locator);
    print("NE-IZPISANI (100 unprinted)", notPrinted);
    print("highlight down the page", highlight);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_INVOICES", "10000"), "invoices", qEnvironmentVariable("ZV_BENCH_INVOICE_FOLDER"),
            [](int invoices) { return QString::number(invoices); }, fillInvoices,
            [&](const QString& data, int invoices) { measure(data, qPrintable(QString::number(invoices)), repeat); });
        return measured ? 0 : 1;
    });
}
