// The service invoices' windows, headless, beside plain SQLite doing the same reads:
// - the service picker BrowseARTIKLIStoritev over 200,000 products of which 20,000 are
//   services with three stock records each: opening, 100 × Page Down, the search entry
//   on a code (sorted by code), and the click-sort by code; every cell of the page shown
//   after each (unit, VAT rate and group looked up per row);
// - the service-invoice list BrowseRACUN_SAMOStoritev over 250,000 invoices of one kind
//   in three warehouses (two lines each, one a service): opening at the last row,
//   100 × Page Up, the highlight moved down the page row by row, the number locator;
//   after each move every cell of the invoice page (the customer per row), the
//   highlighted invoice's lines (product and unit per line) and its count and totals
//   over all its lines (the document's amounts).
// The floor (SqliteFloor: C API, prepared statements, a connection of its own) runs the
// same range, order, keyset, limit and look-ups; after each operation both must show the
// same rows (and totals), or the run stops. Printed: the medians and their ratio.
//
//   bench_servicelist                    ZV_BENCH_SERVICE_SCALE=1 (1: the sizes above;
//                                        0.1: a tenth of each)
//   ZV_BENCH_SERVICE_FOLDER=/tmp/x       where the built folder is kept (default
//                                        /tmp/zv-bench-services)
//   ZV_BENCH_REPEAT=5                    runs per figure

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include "benchsupport.h"
#include "invoices/amounts.h"
#include "invoices/servicelist.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "products/servicepicker.h"
#include "keysetfloor.h"

using platform::Decimal;
using platform::ui::ListController;
using platform::ui::WindowContext;

namespace {

// Both sides use this one page size: the program's lists through setPageSize, the floors as their
// LIMIT. It also sets the number of highlight moves in measureList. If the two sides differed, the
// row comparisons after each operation would fail.
constexpr int kPage = 20;
constexpr int kPageMoves = 100;
constexpr int kWarehouses = 3;
constexpr int kServiceEvery = 10;  // one product in ten is a service
constexpr int kGroups = 50;
// The first group's code: the demo firm the folder starts from has group 1 of its own.
constexpr int kFirstGroup = 2;

// Only products and invoices scale; fill derives services, stock records and invoice lines from
// them, while partners and groups stay fixed. Both numbers also name the kept folder.
struct Sizes {
    int products = 200'000;
    int invoices = 250'000;
};

// --- the folder ----------------------------------------------------------------------------

bool fill(platform::data::DataContext& context, const Sizes& sizes)
{
    // Fixed at every scale. The steps 7,919 and 31 used below share no factor with 5,000, so each
    // run of 5,000 consecutive indexes reaches every partner once.
    const int partners = 5'000;
    // Rounds down, which matters when products is no multiple of ten: 1,005 products give 100
    // here, but products 0 to 1000 hold 101 services, and the last one gets no stock record.
    const int services = sizes.products / kServiceEvery;
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    // Prices run from 1.00 to 5000.99: product 0 costs 1.00, product 1 (100 + 7,919) / 100 =
    // 80.19. The LL keeps the product in 64 bits, as a 32-bit one would overflow beyond about
    // 271,000 products.
    auto price = [](int i) { return Decimal::fromScaled(100 + (i * 7919LL) % 500'000, 2); };
    // Dates rise with the invoice number over the three years before the day of building. Of
    // 250,000 invoices the first falls 1,095 days back, number 125,001 (i = 125,000) 548 days back
    // and the last on the day before.
    auto day = [&](int i) { return today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / sizes.invoices); };
    // Numbers run on across the warehouses, so a number alone identifies an invoice: i = 4 gives
    // number 5 in warehouse 2. ListFloor relies on this when it reads lines by number without a
    // warehouse.
    auto key = [](int i) { return bench::InvoiceKey{QStringLiteral("V"), 51, i + 1, 1 + i % kWarehouses}; };
    // The tables are chained with &&, so the first one that fails ends the fill with false and the
    // later ones are not tried. Values come from the record's index alone, with no random numbers;
    // only the invoice dates depend on the day of building.
    return bench::addRecords(context, "SFGRUPE", kGroups,
                             [](platform::data::Record& r, int i) {
                                 r.setInteger(u"SIFRA", kFirstGroup + i);
                                 r.setText(u"NAZIV", QStringLiteral("SKUPINA %1").arg(i + 1));
                             }) &&
           bench::addRecords(
               context, "ARTIKLI", sizes.products,
               [&](platform::data::Record& r, int i) {
                   const Decimal net = price(i);
                   r.setText(u"EAN", bench::productCode(i));
                   // Scrambles the short names so that their order differs from the row order:
                   // with 200,000 products, index 1 gets 104729 and index 2 gets 209,458 - 200,000
                   // = 9458. The product passes 32 bits for high indexes, hence the LL.
                   r.setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK %1").arg((i * 104'729LL) % sizes.products));
                   r.setText(u"NAZIV", QStringLiteral("IZDELEK %1 ČŠŽ").arg(i));
                   r.setText(u"KATALOG", QStringLiteral("K-%1").arg(i % 20'000));
                   // A remainder other than zero means goods, so products 0, 10, 20 and so on are
                   // the services. The stock records and the service lines below compute their
                   // product codes from the same rule.
                   r.setText(u"VRSTAIZDELKA", i % kServiceEvery ? QStringLiteral("B") : QStringLiteral("S"));
                   r.setInteger(u"SKUPINA", kFirstGroup + i % kGroups);
                   r.setInteger(u"MERSKAENOTA", 1);
                   // Must stay in step with the rates index two lines on: code 1 goes with 22
                   // percent, code 2 with 9.5. Services have even indexes, so all of them carry
                   // code 1.
                   r.setInteger(u"DAVEK", 1 + i % 2);
                   r.setDecimal(u"CENABREZDDV", net);
                   r.setDecimal(u"CENAZDDV", net + net * rates[std::size_t(i % 2)] / Decimal(100));
               }) &&
           bench::addRecords(context, "ZALOGA", services * kWarehouses,
                             [&](platform::data::Record& r, int i) {
                                 // Three successive records belong to one service, one per
                                 // warehouse: records 0 to 2 are product 0 in warehouses 1 to 3,
                                 // record 3 starts product 10. Goods get no stock record.
                                 r.setText(u"EAN", bench::productCode((i / kWarehouses) * kServiceEvery));
                                 r.setInteger(u"ENOTA", 1 + i % kWarehouses);
                                 // Quantities cycle from -3 to 13, so the stock includes negative
                                 // and zero amounts.
                                 r.setDecimal(u"ZALOGA", Decimal(i % 17) - Decimal(3));
                             }) &&
           bench::addRecords(context, "SFPARTN", partners,
                             [&](platform::data::Record& r, int i) {
                                 r.setInteger(u"SIFRA", bench::kFirstPartner + i);
                                 r.setText(u"NAZIV", QStringLiteral("PARTNER %1 d.o.o.").arg((i * 7'919LL) % partners));
                                 r.setText(u"DDV", i % 7 ? QStringLiteral("D") : QStringLiteral("N"));
                             }) &&
           bench::addRecords(context, "RACUNI", sizes.invoices,
                             [&](platform::data::Record& r, int i) {
                                 // Neighbouring invoices have different customers (offsets 0, 31,
                                 // 62 and so on), so the twenty rows of a page need twenty
                                 // different customer look-ups.
                                 bench::setInvoice(r, key(i), day(i), bench::kFirstPartner + (i * 31LL) % partners);
                                 r.setDay(u"DATUMSTORITVE", day(i));
                                 r.setText(u"NACINPLACILA", QStringLiteral("B"));
                                 r.setDay(u"DATUMIZPISADOKUMENTA", day(i));
                             }) &&
           bench::addRecords(context, "RACPROME", sizes.invoices * 2, [&](platform::data::Record& r, int i) {
               const int invoice = i / 2;
               const bool service = i % 2 == 0;
               // Record 4 takes service 28, which is product 280; record 3 takes 1 + 314,187 %
               // 199,999 = product 114,189 of 200,000. The modulus one below the product count,
               // together with the added 1, keeps the second branch within 1 to products - 1.
               const int product = service ? int((i * 7LL) % services) * kServiceEvery
                                           : 1 + int((i * 104'729LL) % (sizes.products - 1));
               bench::setInvoiceLine(r, key(invoice), 1 + i % 2, product);
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               // Price and rate are computed from the product's index as in ARTIKLI, so a line
               // agrees with its product without reading it back.
               r.setDecimal(u"PRODAJNACENABREZDDV", price(product));
               // Every ninth line has a discount of 12.5. Nine is odd, so the discounts fall in
               // turn on first and second lines, and the totals cover discounted and full-price
               // lines of both kinds.
               r.setDecimal(u"POPUSTIRABATI", i % 9 == 0 ? Decimal::fromScaled(125, 1) : Decimal());
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 2)]);
               r.setText(u"BLAGOALISTORITEV", service ? QStringLiteral("S") : QStringLiteral("B"));
           });
}

// Each pair of sizes has a directory of its own, such as 200000-250000, so changing the scale does
// not mix data. The name says nothing about what fill writes into the records. An empty result
// means that the folder could not be had, which main checks.
QString folder(const Sizes& sizes)
{
    return bench::keptFolder(QDir(qEnvironmentVariable("ZV_BENCH_SERVICE_FOLDER", QStringLiteral("/tmp/zv-bench-services")))
                                 .filePath(QStringLiteral("%1-%2").arg(sizes.products).arg(sizes.invoices)),
                             QStringLiteral("complete"),
                             [&sizes](platform::data::DataContext& context) { return fill(context, sizes); });
}

// --- the floors ------------------------------------------------------------------------------

using bench::Bound;
using bench::num;
using bench::sortKey;

// The picker: the services with their stock, in the order of the kind (then the row) or
// of the code; every row's unit, VAT rate and group looked up.
class PickerFloor : public bench::KeysetFloor {
public:
    explicit PickerFloor(const QString& database) : KeysetFloor(database)
    {
        unit_.statement = prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        vat_.statement = prepare("SELECT * FROM \"sfddv\" WHERE \"SIFRADDV\" = ? ORDER BY \"zv_row\" LIMIT 1");
        group_.statement = prepare("SELECT * FROM \"sfgrupe\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        // The statements select every column, so values are picked by position; the positions are
        // looked up once here rather than for each row. EAN is the readable code, zv_sortnc_EAN
        // the key that it is compared and sorted by.
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        vatColumn_ = columnOf("artikli", "DAVEK");
        groupColumn_ = columnOf("artikli", "SKUPINA");
        codeColumn_ = columnOf("artikli", "zv_sortnc_EAN");
        eanColumn_ = columnOf("artikli", "EAN");
        kindColumn_ = columnOf("artikli", "zv_sortnc_VRSTAIZDELKA");
        stockWarehouseColumn_ = columnOf("zaloga", "ENOTA");
    }
    // Changes only the flag. The rows in page_ still carry keys of the former order, so first() or
    // locate() has to run before the next pageDown(), which continues from the last row's key.
    void byCode(bool on) { byCode_ = on; }
    void first() { read(nullptr); }
    // The rows after the page joined to it, the last page's worth kept: at the end of
    // the services the last full page stays, as the list keeps it.
    void pageDown()
    {
        if (page_.empty())
            return;
        // A copy, because read() replaces page_ while the old rows are still needed for joining,
        // and the cursor passed to it is the last of them.
        std::vector<Row> joined = page_;
        read(&joined.back());
        joined.insert(joined.end(), std::make_move_iterator(page_.begin()), std::make_move_iterator(page_.end()));
        // With 20 old rows and 7 new ones the first 7 are dropped, leaving 13 old and 7 new. A
        // full new page replaces the old one entirely, and no new rows leave the page as it was.
        if (int(joined.size()) > kPage)
            joined.erase(joined.begin(), joined.end() - kPage);
        page_ = std::move(joined);
    }
    // The first row at or after a code, sorted by code.
    void locate(const QString& code)
    {
        // Needs byCode(true), since the key is compared with the code's column. The id of 0 lets a
        // row with exactly this key pass the "greater than" test, given a zv_row above 0, and the
        // default warehouse of -1 keeps read() from looking for leftover stock rows.
        const QByteArray key = platform::sortKeySlovenianNoCase(code);
        Row from;
        from.key = bench::Blob{std::string(key.constData(), std::size_t(key.size()))};
        read(&from);
    }
    // The format has to match the codes lambda in measurePicker, which compares the two as
    // strings. A service without stock shows as code/-1 on both sides.
    std::vector<std::string> codes() const
    {
        std::vector<std::string> out;
        for (const Row& r : page_)
            out.push_back(r.code + "/" + std::to_string(r.warehouse));
        return out;
    }

private:
    // One shown row and at the same time the cursor for the next page: key and id place the
    // product, warehouse and stockId place the stock row within it. All four are needed because a
    // page can end between two stock rows of one product.
    struct Row {
        bench::RawValue key;
        std::string codeKey;  // the code's sort key (the stock's link)
        // -1 stands for a row without stock. As a starting bound, (-1, 0) lies before the first
        // stock row, as the warehouses begin at 1.
        std::int64_t id = 0, warehouse = -1, stockId = 0;
        std::string code;
    };
    // A page forward from past `from` (or from the start): the services after its product
    // in the order of the key, each with its stock rows in the order of the stock key
    // (the rest of `from`'s own stock rows first), one row without stock for a service
    // that has none; every row's unit, VAT rate and group looked up.
    void read(const Row* from)
    {
        // In the order of the kind, every service has the same key, because the WHERE clause fixes
        // it; the zv_row beside it then decides the order and where the next page continues.
        const std::string key = byCode_ ? "zv_sortnc_EAN" : "zv_sortnc_VRSTAIZDELKA";
        std::string sql = "SELECT * FROM artikli WHERE zv_sortnc_VRSTAIZDELKA = ?1";
        // A row-value comparison goes part by part, so products with an equal key continue at the
        // next higher zv_row and none is repeated or skipped.
        if (from)
            sql += " AND (" + key + ", zv_row) > (?2, ?3)";
        // Numbered parameters keep the limit at position 4 whether or not the cursor's condition,
        // with its positions 2 and 3, is in the text.
        sql += " ORDER BY " + key + ", zv_row LIMIT ?4";
        sqlite3_stmt* products = prepare(sql);
        sqlite3_stmt* stock =
            prepare("SELECT * FROM zaloga WHERE zv_sortnc_EAN = ?1 AND (ENOTA, zv_row) > (?2, ?3) ORDER BY ENOTA, "
                    "zv_row LIMIT ?4");
        const int keyAt = byCode_ ? codeColumn_ : kindColumn_;
        std::vector<Row> rows;
        // Appends one product's stock rows past the given position. With orNone a product without
        // any is added once with its warehouse at -1, like an outer join; for the rest of the
        // cursor's product it is false, as that product is already on the previous page.
        auto stockOf = [&](Row product, std::int64_t warehouse, std::int64_t stockId, bool orNone) {
            // SQLITE_STATIC makes SQLite use the bytes in place. They belong to the by-value
            // parameter, so product may be moved from only after the stepping has ended, as the
            // last statement here does.
            sqlite3_bind_blob(stock, 1, product.codeKey.data(), int(product.codeKey.size()), SQLITE_STATIC);
            sqlite3_bind_int64(stock, 2, warehouse);
            sqlite3_bind_int64(stock, 3, stockId);
            // Only the room left on the page. With three stock rows per service, six services fill
            // 18 rows and the seventh gets a limit of 2; its third row then comes first on the
            // next page through `from`.
            sqlite3_bind_int(stock, 4, kPage - int(rows.size()));
            bool any = false;
            int rc;
            while ((rc = sqlite3_step(stock)) == SQLITE_ROW) {
                copyRow(stock, cells_);
                Row r = product;
                r.warehouse = sqlite3_column_int64(stock, stockWarehouseColumn_);
                r.stockId = sqlite3_column_int64(stock, 0);
                rows.push_back(std::move(r));
                any = true;
            }
            sqlite3_reset(stock);
            check(rc);
            if (!any && orNone)
                rows.push_back(std::move(product));
        };
        // Runs before the products query is stepped so that the leftover rows stand ahead of the
        // next product. A cursor without stock has nothing left over and is skipped.
        if (from && from->warehouse >= 0)
            stockOf(*from, from->warehouse, from->stockId, false);
        // Bound as a blob to match the key columns, since SQLite never treats a text and a blob as
        // equal. The array has to live until the stepping below is done, because it is not copied.
        const QByteArray service = platform::sortKeySlovenianNoCase(QStringLiteral("S"));
        sqlite3_bind_blob(products, 1, service.constData(), int(service.size()), SQLITE_STATIC);
        if (from) {
            bind(products, 2, from->key);
            sqlite3_bind_int64(products, 3, from->id);
        }
        // Twenty products are enough for any page, since each adds at least one row.
        sqlite3_bind_int(products, 4, kPage);
        std::vector<Row> found;
        int rc;
        while ((rc = sqlite3_step(products)) == SQLITE_ROW) {
            copyRow(products, cells_);
            Row r;
            // SQLite returns a null pointer for an empty blob, and a std::string must not be built
            // from null; the empty literal with a length of 0 stands in. The length is asked for
            // after the pointer, the order SQLite advises.
            const auto* k = static_cast<const char*>(sqlite3_column_blob(products, keyAt));
            r.key = bench::Blob{std::string(k ? k : "", std::size_t(sqlite3_column_bytes(products, keyAt)))};
            const auto* c = static_cast<const char*>(sqlite3_column_blob(products, codeColumn_));
            r.codeKey.assign(c ? c : "", std::size_t(sqlite3_column_bytes(products, codeColumn_)));
            r.id = sqlite3_column_int64(products, 0);
            r.code = cells_[std::size_t(eanColumn_)];
            // The results are not kept: the look-ups are here for their time, as the program's
            // page shows unit, VAT rate and group too.
            lookUp(unit_, {num(sqlite3_column_int64(products, unitColumn_))});
            lookUp(vat_, {num(sqlite3_column_int64(products, vatColumn_))});
            lookUp(group_, {num(sqlite3_column_int64(products, groupColumn_))});
            found.push_back(std::move(r));
        }
        sqlite3_reset(products);
        check(rc);
        for (Row& product : found) {
            if (int(rows.size()) >= kPage)
                break;
            stockOf(std::move(product), -1, 0, true);
        }
        // Assigned last, so an exception from a check above leaves the previous page intact.
        page_ = std::move(rows);
    }

    bool byCode_ = false;
    Lookup unit_, vat_, group_;
    int unitColumn_ = 0, vatColumn_ = 0, groupColumn_ = 0, codeColumn_ = 0, eanColumn_ = 0, kindColumn_ = 0,
        stockWarehouseColumn_ = 0;
    std::vector<Row> page_;
};

// The list: the kind's invoices by number (every warehouse), the customer per row; the
// highlighted invoice's line page with product and unit per line, and its totals.
class ListFloor : public bench::DocumentPageFloor {
public:
    explicit ListFloor(const QString& database) : DocumentPageFloor(database, kPage)
    {
        // The values follow the order of the question marks in the WHERE clause below. They name
        // the same invoices as the DocumentContext in measureList; a change to one needs the same
        // change in the other.
        range_ = {sortKey(QStringLiteral("V")), sortKey(QStringLiteral("F")), num(51)};
        preparePages("SELECT * FROM \"racuni\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND "
                     "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?",
                     "\"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}", columnOf("racuni", "PARTNER"));
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofInvoice =
            "SELECT * FROM \"racprome\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND "
            "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ? AND "
            "\"STEVILKADOKUMENTA\" = ? ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\"";
        // The same query twice: with a limit for the visible page of lines, and without one for
        // the totals, which must cover lines beyond the page as well.
        lines_ = prepare(ofInvoice + " LIMIT ?");
        sums_ = prepare(ofInvoice);
        product_.statement =
            prepare("SELECT * FROM \"artikli\" WHERE \"zv_sortnc_EAN\" = ? ORDER BY \"zv_row\" LIMIT 1");
        unit_.statement = prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        eanColumn_ = columnOf("racprome", "EAN");
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        for (const char* c :
             {"KOLICINA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV", "STOPNJADDVOBR", "NABAVNACENA"})
            amountColumns_.push_back(columnOf("racprome", c));
    }

    void end() { last(); }
    std::vector<std::int64_t> numbers() const { return pageNumbers(); }
    const Decimal& total() const { return total_; }

private:
    std::vector<Bound> invoiceKey(std::int64_t number) const
    {
        return {sortKey(QStringLiteral("V")), sortKey(QStringLiteral("F")), num(51), num(number)};
    }
    // Row `index` highlighted; what the window then shows.
    void follow(int index) override
    {
        // The customers of the whole page are looked up on every call, even when only the
        // highlight moved, because the program's side also reads every cell again after each move.
        highlighted_ = index;
        for (const Row& r : page_)
            lookUp(partner_, {num(r.partner)});
        // With no row to follow, as on an empty page, the lines and the total of the last followed
        // invoice stay as they are.
        if (index < 0 || index >= int(page_.size()))
            return;
        const std::int64_t number = page_[std::size_t(index)].number;
        // The lines and the total are read again only when the highlight reaches another invoice.
        // The initial -1 matches no number, so the first row followed is always read.
        if (number == linesOf_)
            return;
        linesOf_ = number;
        const int at = bindAll(lines_, invoiceKey(number));
        // bindAll returns the position after the four key values, which is the question mark of
        // the LIMIT.
        sqlite3_bind_int(lines_, at, kPage);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            copyRow(lines_, cells_);
            // A chain of two: the line's code finds the product, and the product's MERSKAENOTA
            // finds the unit, so a product that is not found leaves no unit to ask for.
            lookUp(product_, {sortKey(QString::fromStdString(cells_[std::size_t(eanColumn_)]))});
            if (product_.found)
                lookUp(unit_, {num(integerOf(product_, unitColumn_))});
        }
        sqlite3_reset(lines_);
        bindAll(sums_, invoiceKey(number));
        // Uses the program's own amount routine over all lines, so its gross can be compared for
        // equality without a rounding tolerance.
        total_ = invoices::documentAmounts(amountLines(sums_, amountColumns_)).gross;
    }

    sqlite3_stmt *lines_ = nullptr, *sums_ = nullptr;
    Lookup partner_, product_, unit_;
    int eanColumn_ = 0, unitColumn_ = 0;
    std::vector<int> amountColumns_;
    std::int64_t linesOf_ = -1;
    Decimal total_;
};

// --- measuring ----------------------------------------------------------------------------------

using bench::Figure;
using bench::showCells;

// The width of 36 lines up with the heading rows that measurePicker and measureList print.
void print(const char* operation, const Figure& f)
{
    std::printf("%-36s", operation);
    f.print();
}

// Every repetition builds a new context, list and floor, so each opening is measured from nothing.
// The operations build on each other's position and order, and both sides must take the same steps
// for the comparisons to hold.
void measurePicker(platform::data::DataEnvironment& data, const QString& database, int repeat)
{
    Figure open, pageDowns, search, sort;
    auto codes = [](ListController& list) {
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(platform::clipped(list.rowRecord(r).text(u"EAN")).toStdString() + "/" +
                          std::to_string(list.joinedRowId(r) ? list.joinedRecord(r)->integer(u"ENOTA") : -1));
        return out;
    };
    for (int r = 0; r < repeat; ++r) {
        WindowContext context(data, QStringLiteral("picker"));
        context.zahtevaOkna = platform::ui::Request::Select;
        std::unique_ptr<ListController> list;
        std::unique_ptr<PickerFloor> floor;
        // Holds references to list and floor, so it may be called only once both exist. The calls
        // stand outside the timed blocks, and a difference throws, which stops the run before any
        // figures are printed.
        const auto same = [&](const char* operation) {
            if (codes(*list) != floor->codes())
                throw std::runtime_error(std::string("the picker and the floor show other rows after ") + operation);
        };
        open.program.push_back(bench::micros([&] {
            list = std::make_unique<ListController>(context, products::browseARTIKLIStoritevList());
            list->setPageSize(kPage);
            if (!list->open())
                throw std::runtime_error("the picker cannot be opened");
            showCells(*list);
        }));
        open.floor.push_back(bench::micros([&] {
            floor = std::make_unique<PickerFloor>(database);
            floor->first();
        }));
        same("opening");
        // At full size this passes 2,000 of 60,000 rows. In the smallest folder, 100 services with
        // 300 rows, the end comes after 14 moves, and the remaining ones test that both sides keep
        // the last full page.
        pageDowns.program.push_back(bench::micros([&] {
            for (int i = 0; i < kPageMoves; ++i) {
                list->pageDown();
                showCells(*list);
            }
        }));
        pageDowns.floor.push_back(bench::micros([&] {
            for (int i = 0; i < kPageMoves; ++i)
                floor->pageDown();
        }));
        // The engine keeps the highlighted row where it was; both pages hold the same rows.
        same("Page Down");
        sort.program.push_back(bench::micros([&] {
            if (!list->sortByColumn(1))
                throw std::runtime_error("the picker does not sort by code");
            // Brings the list to its first row, which is where the floor's first() starts;
            // otherwise the two pages could not be compared.
            list->home();
            showCells(*list);
        }));
        floor->byCode(true);
        sort.floor.push_back(bench::micros([&] { floor->first(); }));
        same("the sort by code");
        const QString code = bench::productCode(int(kServiceEvery * 12'345LL % 200'000));
        search.program.push_back(bench::micros([&] {
            list->locateText(code);
            showCells(*list);
        }));
        search.floor.push_back(bench::micros([&] { floor->locate(code); }));
        list->close();
    }
    std::printf("%-36s %12s %12s %8s\n", "picker", "program_us", "floor_us", "ratio");
    print("open", open);
    print("100 x Page Down", pageDowns);
    print("click-sort by code", sort);
    print("search entry on a code", search);
}

void measureList(platform::data::DataEnvironment& data, const QString& database, int repeat)
{
    shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("F"), 51, QString(), 1};
    QVariantMap values;
    document.copyInto(values);
    Figure open, pageUps, highlight, locator;
    for (int r = 0; r < repeat; ++r) {
        WindowContext context(data, QStringLiteral("services"));
        context.values = values;
        std::unique_ptr<invoices::ServiceList> list;
        std::unique_ptr<ListFloor> floor;
        // What a window would show after a move: all cells of both pages and the totals. It runs
        // inside the timed blocks, so producing the cells counts toward the program's time.
        const auto shown = [&] {
            showCells(list->invoices());
            showCells(list->lines());
            return list->totals().gross;
        };
        // Compares the invoice numbers, the highlight's position and the gross total. Product and
        // unit of the lines are read on both sides but not compared.
        const auto same = [&](const char* operation) {
            std::vector<std::int64_t> numbers;
            for (int i = 0; i < list->invoices().rowCount(); ++i)
                numbers.push_back(list->invoices().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
            if (numbers != floor->numbers() || list->invoices().highlighted() != floor->highlighted() ||
                list->totals().gross != floor->total())
                throw std::runtime_error(std::string("the list and the floor show other rows after ") + operation);
        };
        open.program.push_back(bench::micros([&] {
            list = std::make_unique<invoices::ServiceList>(context);
            if (!list->open())
                throw std::runtime_error("the list cannot be opened");
            list->invoices().setPageSize(kPage);
            list->invoices().end();
            (void)shown();
        }));
        open.floor.push_back(bench::micros([&] {
            floor = std::make_unique<ListFloor>(database);
            floor->end();
        }));
        same("opening");
        pageUps.program.push_back(bench::micros([&] {
            for (int i = 0; i < kPageMoves; ++i) {
                list->invoices().pageUp();
                (void)shown();
            }
        }));
        pageUps.floor.push_back(bench::micros([&] {
            for (int i = 0; i < kPageMoves; ++i)
                floor->pageUp();
        }));
        same("Page Up");
        // Untimed preparation: both sides go to the first row of the page, so that the 19 moves
        // that follow stay within its 20 rows and each reaches another invoice with its own lines
        // and total.
        list->invoices().highlight(0);
        floor->locate(floor->numbers().front());
        highlight.program.push_back(bench::micros([&] {
            for (int i = 1; i < kPage; ++i) {
                list->invoices().down();
                (void)shown();
            }
        }));
        highlight.floor.push_back(bench::micros([&] {
            for (int i = 1; i < kPage; ++i)
                floor->down();
        }));
        same("the highlight's moves");
        // Half of the shown number lies far from the current page. A first row of 240,000 would
        // give 120000, typed as six keys; the floor answers with six searches, for 1, 12, 120 and
        // so on up to the whole number.
        const QString number = QString::number(list->invoices().rowRecord(0).integer(u"STEVILKADOKUMENTA") / 2);
        list->invoices().home();
        locator.program.push_back(bench::micros([&] {
            for (QChar c : number) {
                list->invoices().locatorKey(c);
                (void)shown();
            }
        }));
        locator.floor.push_back(bench::micros([&] {
            for (int i = 1; i <= number.size(); ++i)
                floor->locate(number.left(i).toLongLong());
        }));
        same("the locator");
        list->close();
    }
    std::printf("%-36s %12s %12s %8s\n", "service-invoice list", "program_us", "floor_us", "ratio");
    print("open at the last row", open);
    print("100 x Page Up", pageUps);
    print("highlight down the page", highlight);
    print("number locator", locator);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const double scale = qEnvironmentVariableIsSet("ZV_BENCH_SERVICE_SCALE")
                                 ? qEnvironmentVariable("ZV_BENCH_SERVICE_SCALE").toDouble()
                                 : 1.0;
        Sizes sizes;
        // At least 1,000 products, hence 100 services, and 1,000 invoices, so that several pages
        // exist at any scale. A scale of 0.1 gives 20,000 products and 25,000 invoices.
        sizes.products = std::max(kServiceEvery * 100, int(sizes.products * scale));
        sizes.invoices = std::max(1000, int(sizes.invoices * scale));
        QElapsedTimer timer;
        timer.start();
        const QString data = folder(sizes);
        if (data.isEmpty()) {
            std::fprintf(stderr, "the folder cannot be built\n");
            return 1;
        }
        // Goes to stderr, so stdout carries only the result tables. The time is short when a kept
        // folder was found and long when it had to be built.
        std::fprintf(stderr, "folder of %d products and %d invoices ready in %.1f s\n", sizes.products, sizes.invoices,
                     double(timer.elapsed()) / 1000);
        // Has to outlive both measurements, which work on its data environment; the floors open
        // the same database by its path.
        bench::OpenedFolder opened(data);
        measurePicker(opened.data(), opened.database, repeat);
        measureList(opened.data(), opened.database, repeat);
        return 0;
    });
}
