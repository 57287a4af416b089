// The goods-receipt list (BrowseDOKUMENTNabave1's controllers, headless) on a folder of
// 10,000 receipts of one warehouse and kind with 200,000 lines and, with ZV_BENCH_LARGE=1,
// on the start-up benchmark's large folder (250,000 receipts with 5,000,000 lines beside
// its delivery notes):
// - opening at the last receipt,
// - 100 × Page Up,
// - the number locator, one typed digit after another,
// each followed by what the window shows: every cell of the receipt page (partner and
// representative looked up per row), the line page of the highlighted receipt
// (product, unit and VAT rate looked up per line) and the receipt's count and totals
// over all its lines; then a click on "Datum" and on "Partner" (each sorting by its
// key within the range, from the highlighted receipt on) with what the window shows,
// and the check of a new header's delivery note against the receipts of the context (a
// mark nobody booked: one look for it in the file). Beside each, the floor: plain SQLite
// (C API, prepared statements, a connection of its own) doing the same work: the same
// range, order, keyset and limit through the same indexes (the range's parts that a
// sort key does not lead by tested as the rows pass), the same look-ups, the receipt's
// lines summed in the exact decimal type, the same look and backward read for the
// check. After each move and click both must show the same page, highlighted receipt,
// line page and total, or the run stops. Printed: the median times and their ratio.
//
//   bench_receiptlist                    ZV_BENCH_RECEIPTS=10000 (comma-separated sizes)
//   ZV_BENCH_RECEIPT_FOLDER=/tmp/x       keeps the built folders there for later runs
//   ZV_BENCH_LARGE=1 bench_receiptlist   also the large folder (built once, kept)
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>

#include "benchsupport.h"
#include "invoices/amounts.h"
#include "keysetfloor.h"
#include "largefolder.h"
#include "purchasing/receiptlist.h"
#include "purchasing/receiptrecords.h"

using platform::Decimal;
using platform::ui::WindowContext;

using bench::micros;

namespace {

constexpr int kPage = 20;
constexpr int kPageUps = 100;
using bench::Bound;
using bench::kFirstReceipt;
using bench::num;
using bench::sortKey;

// What the list does after each move, by hand (see bench_notelist's floor): the
// receipts of the range through the key's index, keyset and limit, the page's partner
// and representative looked up, the highlighted receipt's line page with each line's
// product, unit and VAT rate, and its totals over all its lines.
class Floor : public bench::DocumentPageFloor {
public:
    explicit Floor(const QString& database) : DocumentPageFloor(database, kPage)
    {
        range_ = {sortKey(QStringLiteral("V")), num(1), sortKey(QStringLiteral("N")), num(11)};
        const std::string range =
            "\"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
            "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?";
        preparePages("SELECT * FROM \"dokument\" WHERE " + range,
                     "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"ENOTA\"{0}, \"zv_sortnc_OZNAKADOKUMENTA\"{0}, "
                     "\"VRSTAPROMETA\"{0}, \"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}",
                     columnOf("dokument", "PARTNER"), columnOf("dokument", "REFERENT"));
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        rep_.statement = prepare("SELECT * FROM \"sfprodaj\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofReceipt = "SELECT * FROM \"dokprome\" WHERE " + range +
                                      " AND \"STEVILKADOKUMENTA\" = ? ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\"";
        lines_ = prepare(ofReceipt + " LIMIT ?");
        sums_ = prepare(ofReceipt);
        header_ = prepare("SELECT * FROM \"dokument\" WHERE " + range + " AND \"STEVILKADOKUMENTA\" = ? LIMIT 1");
        product_.statement =
            prepare("SELECT * FROM \"artikli\" WHERE \"zv_sortnc_EAN\" = ? ORDER BY \"zv_row\" LIMIT 1");
        unit_.statement = prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        vat_.statement = prepare("SELECT * FROM \"sfddv\" WHERE \"SIFRADDV\" = ? ORDER BY \"zv_row\" LIMIT 1");
        backward_ = prepare("SELECT * FROM \"dokument\" WHERE " + range +
                            " ORDER BY \"zv_sortnc_VRSTAPRODAJE\" DESC, \"ENOTA\" DESC, "
                            "\"zv_sortnc_OZNAKADOKUMENTA\" DESC, \"VRSTAPROMETA\" DESC, \"STEVILKADOKUMENTA\" DESC");
        anyMark_ = prepare("SELECT 1 FROM \"dokument\" WHERE \"STEVILKADOBAVNICE\" = ? LIMIT 1");
        markColumn_ = columnOf("dokument", "STEVILKADOBAVNICE");
        dateColumn_ = columnOf("dokument", "DATUMDOKUMENTA");
        positionColumn_ = columnOf("dokprome", "POSTAVKADOKUMENTA");
        eanColumn_ = columnOf("dokprome", "EAN");
        vatColumn_ = columnOf("dokprome", "SIFRADDV");
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        for (const char* c :
             {"KOLICINA", "NABAVNACENA", "POPUSTIRABATI", "NABCENASTROSKI", "STOPNJADDV", "PRODAJNACENABREZDDV"})
            amountColumns_.push_back(columnOf("dokprome", c));
        for (const char* c : {"POPUSTZNESEK", "POPUSTODSTOTEK", "STROSKI1", "STROSKI2", "STROSKI3"})
            headerColumns_.push_back(columnOf("dokument", c));
        partnerColumn_ = columnOf("dokument", "PARTNER");
        repColumn_ = columnOf("dokument", "REFERENT");
        anchor_ = prepare("SELECT \"DATUMDOKUMENTA\" FROM \"dokument\" WHERE \"zv_row\" = ?");
        // The date key (sales type, date, warehouse, mark, kind, number): its first part
        // is the range's, the rest of the range tested as the rows pass.
        const std::string tested =
            "SELECT * FROM \"dokument\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND +\"ENOTA\" = ? "
            "AND +\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND +\"VRSTAPROMETA\" = ?";
        const std::string dateKey =
            "\"DATUMDOKUMENTA\", \"ENOTA\", \"zv_sortnc_OZNAKADOKUMENTA\", "
            "\"VRSTAPROMETA\", \"STEVILKADOKUMENTA\", \"zv_row\"";
        const std::string dateOrder =
            "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"DATUMDOKUMENTA\"{0}, \"ENOTA\"{0}, "
            "\"zv_sortnc_OZNAKADOKUMENTA\"{0}, \"VRSTAPROMETA\"{0}, "
            "\"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}";
        byDate_ = {{prepare(tested + " AND (" + dateKey + ") >= (?, ?, ?, ?, ?, ?) ORDER BY " +
                            bench::keyOrder(dateOrder, "") + " LIMIT ?")},
                   {prepare(tested + " AND (" + dateKey + ") < (?, ?, ?, ?, ?, ?) ORDER BY " +
                            bench::keyOrder(dateOrder, " DESC") + " LIMIT ?")}};
        // The partner key (partner, sales type, mark, kind, warehouse, date descending):
        // the anchor's partner and date, then the partners after it, the range tested.
        const std::string ofPartner =
            "SELECT * FROM \"dokument\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND "
            "\"ENOTA\" = ? AND \"zv_sortnc_OZNAKADOKUMENTA\" = ? AND "
            "\"VRSTAPROMETA\" = ? AND \"PARTNER\" = ?";
        const std::string partners =
            "SELECT * FROM \"dokument\" WHERE +\"zv_sortnc_VRSTAPRODAJE\" = ? AND "
            "+\"ENOTA\" = ? AND +\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND +\"VRSTAPROMETA\" = ?";
        const std::string partnerOrder =
            "\"PARTNER\"{0}, \"zv_sortnc_VRSTAPRODAJE\"{0}, "
            "\"zv_sortnc_OZNAKADOKUMENTA\"{0}, \"VRSTAPROMETA\"{0}, \"ENOTA\"{0}, ";
        byPartner_ = {
            {prepare(ofPartner + " AND \"DATUMDOKUMENTA\" = ? AND \"zv_row\" >= ? ORDER BY \"zv_row\" LIMIT ?"),
             prepare(ofPartner + " AND \"DATUMDOKUMENTA\" < ? ORDER BY \"DATUMDOKUMENTA\" DESC, \"zv_row\" LIMIT ?"),
             prepare(partners + " AND \"PARTNER\" > ? ORDER BY " + bench::keyOrder(partnerOrder, "") +
                     "\"DATUMDOKUMENTA\" DESC, \"zv_row\" LIMIT ?")},
            {prepare(ofPartner + " AND \"DATUMDOKUMENTA\" = ? AND \"zv_row\" < ? ORDER BY \"zv_row\" DESC LIMIT ?"),
             prepare(ofPartner + " AND \"DATUMDOKUMENTA\" > ? ORDER BY \"DATUMDOKUMENTA\", \"zv_row\" DESC LIMIT ?"),
             prepare(partners + " AND \"PARTNER\" < ? ORDER BY " + bench::keyOrder(partnerOrder, " DESC") +
                     "\"DATUMDOKUMENTA\", \"zv_row\" DESC LIMIT ?")}};
    }
    void openAtEnd() { first(), last(), show(); }
    void end() { last(); }
    // A click on "Datum" or "Partner": the page of that key's order from the highlighted
    // receipt on (filled from before it at the range's end), the receipt highlighted.
    void sortByDate()
    {
        sortFrom(byDate_, [](const Anchor& a) {
            return std::vector<std::vector<Bound>>{
                {num(a.date), num(1), sortKey(QStringLiteral("N")), num(11), num(a.number), num(a.id)}};
        });
    }
    void sortByPartner()
    {
        sortFrom(byPartner_, [](const Anchor& a) {
            return std::vector<std::vector<Bound>>{
                {num(a.partner), num(a.date), num(a.id)}, {num(a.partner), num(a.date)}, {num(a.partner)}};
        });
    }
    void pageUp() { DocumentPageFloor::pageUp(), follow(0), show(); }
    void locate(std::int64_t number) { DocumentPageFloor::locate(number), show(); }
    // The duplicate check of a new header: the range from the newest down, each mark
    // compared; the number of the first receipt of `mark`, 0 when none.
    std::int64_t booked(const std::string& mark)
    {
        // As the list: one look for the mark anywhere, then the walk.
        sqlite3_bind_text(anyMark_, 1, mark.c_str(), int(mark.size()), SQLITE_TRANSIENT);
        const bool any = sqlite3_step(anyMark_) == SQLITE_ROW;
        sqlite3_reset(anyMark_);
        if (!any)
            return 0;
        bindAll(backward_, range_);
        std::int64_t found = 0;
        while (sqlite3_step(backward_) == SQLITE_ROW) {
            const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(backward_, markColumn_));
            (void)sqlite3_column_int64(backward_, dateColumn_);
            if (m && mark == m) {
                found = sqlite3_column_int64(backward_, numberColumn());
                break;
            }
        }
        sqlite3_reset(backward_);
        return found;
    }

    const std::vector<std::int64_t>& linePositions() const { return linePositions_; }
    const Decimal& total() const { return total_; }

private:
    struct Anchor {
        std::int64_t id = 0, number = 0, partner = 0, date = 0;
    };
    // The statements of a key's order from an anchor: forward from it (the anchor
    // itself first), backward from before it; each run in turn until the page is full.
    struct SortSteps {
        std::vector<sqlite3_stmt*> forward, backward;
    };
    using Keysets = std::vector<std::vector<Bound>>;
    std::vector<Row> stepRows(const std::vector<sqlite3_stmt*>& steps, const Keysets& keysets, int limit)
    {
        std::vector<Row> out;
        for (std::size_t i = 0; i < steps.size() && int(out.size()) < limit; ++i) {
            const auto more =
                pageRows(steps[i], range_, keysets[std::min(i, keysets.size() - 1)], limit - int(out.size()),
                         [this](sqlite3_stmt* r) {
                             return Row{sqlite3_column_int64(r, 0), sqlite3_column_int64(r, numberColumn()),
                                        sqlite3_column_int64(r, partnerColumn_), sqlite3_column_int64(r, repColumn_)};
                         });
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    template <typename KeysetsOf>
    void sortFrom(const SortSteps& steps, KeysetsOf&& keysetsOf)
    {
        if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
            return;
        const Row& r = page_[std::size_t(highlighted_)];
        Anchor a{r.id, r.number, r.partner, 0};
        sqlite3_bind_int64(anchor_, 1, a.id);
        if (sqlite3_step(anchor_) == SQLITE_ROW)
            a.date = sqlite3_column_int64(anchor_, 0);
        sqlite3_reset(anchor_);
        const Keysets keysets = keysetsOf(a);
        std::vector<Row> after = stepRows(steps.forward, keysets, kPage);
        std::vector<Row> before = stepRows(steps.backward, keysets, kPage - int(after.size()));
        page_.assign(before.rbegin(), before.rend());
        const int highlighted = int(page_.size());
        page_.insert(page_.end(), after.begin(), after.end());
        follow(highlighted);
        show();
    }
    int numberColumn() { return columnOf("dokument", "STEVILKADOKUMENTA"); }
    std::vector<Bound> receiptKey(std::int64_t number) const
    {
        std::vector<Bound> key(range_.begin(), range_.begin() + 4);
        key.push_back(num(number));
        return key;
    }
    void follow(int index) override
    {
        highlighted_ = index;
        if (index < 0 || index >= int(page_.size()) || page_[std::size_t(index)].number == linesOf_)
            return;
        linesOf_ = page_[std::size_t(index)].number;
        linesRead_ = true;
        lineEans_.clear();
        lineVats_.clear();
        linePositions_.clear();
        const int at = bindAll(lines_, receiptKey(linesOf_));
        sqlite3_bind_int(lines_, at, kPage);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            copyRow(lines_, cells_);
            lineEans_.push_back(cells_[std::size_t(eanColumn_)]);
            lineVats_.push_back(sqlite3_column_int64(lines_, vatColumn_));
            linePositions_.push_back(sqlite3_column_int64(lines_, positionColumn_));
        }
        sqlite3_reset(lines_);
    }
    void show()
    {
        for (const Row& r : page_) {
            lookUp(partner_, {num(r.partner)});
            lookUp(rep_, {num(r.rep)});
        }
        // A line page read again; the list keeps what it looked up for the one shown.
        for (std::size_t i = 0; linesRead_ && i < lineEans_.size(); ++i) {
            lookUp(product_, {sortKey(QString::fromStdString(lineEans_[i]))});
            if (product_.found)
                lookUp(unit_, {num(integerOf(product_, unitColumn_))});
            lookUp(vat_, {num(lineVats_[i])});
        }
        linesRead_ = false;
        if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
            return;
        const std::int64_t number = page_[std::size_t(highlighted_)].number;
        if (number == totalsOf_)
            return;
        totalsOf_ = number;
        invoices::PurchaseHeader header;
        bindAll(header_, receiptKey(number));
        if (sqlite3_step(header_) == SQLITE_ROW)
            header = {decimalAt(header_, headerColumns_[0], 2), decimalAt(header_, headerColumns_[1], 2),
                      decimalAt(header_, headerColumns_[2], 2), decimalAt(header_, headerColumns_[3], 2),
                      decimalAt(header_, headerColumns_[4], 2)};
        sqlite3_reset(header_);
        std::vector<invoices::PurchaseLine> lines;
        bindAll(sums_, receiptKey(number));
        while (sqlite3_step(sums_) == SQLITE_ROW) {
            copyRow(sums_, cells_);
            lines.push_back({decimalAt(sums_, amountColumns_[0], 3), decimalAt(sums_, amountColumns_[1], 6),
                             decimalAt(sums_, amountColumns_[2], 2), decimalAt(sums_, amountColumns_[3], 2),
                             decimalAt(sums_, amountColumns_[4], 2), decimalAt(sums_, amountColumns_[5], 6)});
        }
        sqlite3_reset(sums_);
        total_ = invoices::documentAmounts(lines, header).total;
    }

    sqlite3_stmt *lines_ = nullptr, *sums_ = nullptr, *header_ = nullptr, *backward_ = nullptr, *anyMark_ = nullptr,
                 *anchor_ = nullptr;
    SortSteps byDate_, byPartner_;
    int partnerColumn_ = 0, repColumn_ = 0;
    Lookup partner_, rep_, product_, unit_, vat_;
    int markColumn_ = 0, dateColumn_ = 0, positionColumn_ = 0, eanColumn_ = 0, vatColumn_ = 0, unitColumn_ = 0;
    std::vector<int> amountColumns_, headerColumns_;
    std::int64_t linesOf_ = -1, totalsOf_ = -1;
    bool linesRead_ = false;
    std::vector<std::string> lineEans_;
    std::vector<std::int64_t> lineVats_;
    std::vector<std::int64_t> linePositions_;
    Decimal total_;
};

Decimal shown(purchasing::ReceiptList& list)
{
    bench::showCells(list.receipts());
    bench::showCells(list.lines());
    return list.amounts().total;
}

using bench::Figure;

void measure(const QString& dataFolder, const char* name, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    folder.globals().OSNOVNAENOTA = 1;
    const shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 1};
    QVariantMap values;
    document.copyInto(values);

    std::printf("%-8s %-28s %12s %12s %8s\n", name, "operation", "list_us", "floor_us", "ratio");
    Figure open, pageUps, locator, byDate, byPartner, check;
    for (int r = 0; r < repeat; ++r) {
        const std::unique_ptr<WindowContext> context = folder.windowContext(QStringLiteral("bench"));
        context->values = values;
        purchasing::ReceiptList list(*context, purchasing::ReceiptListKind::Selection);
        Floor floor(folder.database);
        const auto same = [&](const char* operation) {
            std::vector<std::int64_t> numbers, positions;
            for (int i = 0; i < list.receipts().rowCount(); ++i)
                numbers.push_back(list.receipts().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
            for (int i = 0; i < list.lines().rowCount(); ++i)
                positions.push_back(list.lines().rowRecord(i).integer(u"POSTAVKADOKUMENTA"));
            if (numbers != floor.pageNumbers() || list.receipts().highlighted() != floor.highlighted() ||
                positions != floor.linePositions() || list.amounts().total != floor.total()) {
                std::fprintf(stderr, "page %d/%d highlighted %d/%d lines %d/%d total %s/%s\n", int(numbers.size()),
                             int(floor.pageNumbers().size()), list.receipts().highlighted(), floor.highlighted(),
                             int(positions.size()), int(floor.linePositions().size()),
                             list.amounts().total.toString().c_str(), floor.total().toString().c_str());
                throw std::runtime_error(std::string("the list and the floor show other rows after ") + operation);
            }
        };
        open.program.push_back(micros([&] {
            if (!list.open())
                throw std::runtime_error("the list cannot be opened");
            (void)shown(list);
        }));
        open.floor.push_back(micros([&] { floor.openAtEnd(); }));
        same("opening");
        pageUps.program.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i) {
                list.receipts().pageUp();
                list.receipts().highlight(0);
                (void)shown(list);
            }
        }));
        pageUps.floor.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i)
                floor.pageUp();
        }));
        same("Page Up");
        const QString number = QString::number(list.receipts().rowRecord(0).integer(u"STEVILKADOKUMENTA"));
        list.receipts().end();
        floor.end();
        locator.program.push_back(micros([&] {
            for (QChar c : number) {
                list.receipts().locatorKey(c);
                (void)shown(list);
            }
        }));
        locator.floor.push_back(micros([&] {
            for (int i = 1; i <= number.size(); ++i)
                floor.locate(number.left(i).toLongLong());
        }));
        same("the locator");
        // A click on "Datum", then on "Partner": the list in that key's order within its
        // range from the highlighted receipt on; the floor reads the same page.
        const auto sortBy = [&](Figure& f, int column, void (Floor::*sort)(), const char* operation) {
            f.program.push_back(micros([&] {
                list.receipts().sortByColumn(column);
                (void)shown(list);
            }));
            f.floor.push_back(micros([&] { (floor.*sort)(); }));
            same(operation);
        };
        sortBy(byDate, 1, &Floor::sortByDate, "the click on the date");
        sortBy(byPartner, 13, &Floor::sortByPartner, "the click on the partner");
        list.receipts().sortByColumn(0);  // the number's order again, as the next run opens
        // The delivery-note check of a new header: a mark nobody booked.
        const shell::DocumentContext& c = list.context();
        std::optional<purchasing::BookedDeliveryNote> booked;
        check.program.push_back(micros([&] {
            booked = purchasing::findBookedDeliveryNote(context->data(), c, QStringLiteral("NE-OBSTAJA"),
                                                        platform::today(), 0);
        }));
        std::int64_t floorBooked = 0;
        check.floor.push_back(micros([&] { floorBooked = floor.booked("NE-OBSTAJA"); }));
        if (booked || floorBooked)
            throw std::runtime_error("a mark nobody booked was found");
        list.close();
    }
    auto print = [&](const char* operation, const Figure& f) {
        std::printf("%-8s %-28s", name, operation);
        f.print();
    };
    print("open at last row", open);
    print("100 x Page Up", pageUps);
    print("number locator", locator);
    print("click-sort by date", byDate);
    print("click-sort by partner", byPartner);
    print("duplicate delivery note", check);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_RECEIPTS", "10000"), "receipts", qEnvironmentVariable("ZV_BENCH_RECEIPT_FOLDER"),
            [](int receipts) { return QString::number(receipts); },
            [](platform::data::DataContext& context, int receipts) {
                return bench::fillFolder(context, {.products = std::max(100, receipts / 10),
                                                   .partners = std::max(50, receipts / 20),
                                                   .documents = 100,
                                                   .receipts = receipts});
            },
            [&](const QString& data, int receipts) {
                measure(data, qPrintable(QStringLiteral("%1").arg(receipts)), repeat);
            });
        if (!measured)
            return 1;
        if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1) {
            const QString& large = bench::largeFolder();
            if (large.isEmpty())
                return 1;
            measure(large, "large", repeat);
        }
        return 0;
    });
}
