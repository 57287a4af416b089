// The delivery-note list (BrowseDOBAVNICE's controllers, headless) on a folder of
// 10,000 notes with 200,000 lines and, with ZV_BENCH_LARGE=1, on the start-up
// benchmark's large folder (250,000 notes, 5,000,000 lines); 99 notes in 100 are
// transferred into invoices, with their links. Under each choice of "Izbor dobavnic :"
// (all, transferred, not transferred):
// - opening at the last note,
// - 100 × Page Up,
// - the number locator, one typed digit after another,
// each followed by what the window shows: every cell of the note page (partner,
// representative and invoice link looked up per row), the line page of the highlighted
// note (product and unit looked up per line) and the note's count and totals over all
// its lines. Beside each, the floor: plain SQLite (C API, prepared statements, a
// connection of its own) doing the same work: the same range, filter, order, keyset and
// limit through the same indexes (the text parts of a key bound as the sort keys the
// layer keeps), the same look-ups, the same line page read when the list reads it, the
// note's lines summed in the exact decimal type. After each operation both must show
// the same page, highlighted note, line page and total, or the run stops. Printed: the
// median times of both and their ratio.
//
//   bench_notelist                       ZV_BENCH_NOTES=10000 (comma-separated sizes)
//   ZV_BENCH_LARGE=1 bench_notelist      also the large folder (built once, kept)
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)
//   ZV_BENCH_PLAN=1                      prints the floor's queries with their plans

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>

#include "benchsupport.h"
#include "keysetfloor.h"
#include "delivery/notelist.h"
#include "invoices/amounts.h"
#include "largefolder.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/data/sqlitestore.h"

using platform::Decimal;
using platform::ui::ListController;
using platform::ui::WindowContext;

using bench::micros;

namespace {

constexpr int kPage = 20;
constexpr int kPageUps = 100;

// --- the floor ---------------------------------------------------------------------------

using bench::Bound;
using bench::num;
using bench::sortKey;

// What the list does after each move, by hand: the notes of the range (the filter of
// the choice tested by the store) read through the key's index, the keyset and the
// limit, every column copied out; the page's partner, representative and invoice link
// looked up by their keys, each the same way the list keeps the last record read of a
// file (a row asking for the record just read reads nothing); the highlighted note's
// line page and its totals read when another note is highlighted, each line's product
// (by its code's sort key) and unit looked up. The highlighted note's invoice link is
// looked up again for the panel under the list.
class Floor : public bench::DocumentPageFloor {
public:
    Floor(const QString& database, int choice) : DocumentPageFloor(database, kPage)
    {
        range_ = {sortKey(QStringLiteral("V")), num(1), sortKey(QStringLiteral("I")), num(31)};
        if (choice == 2 || choice == 3)
            range_.push_back(num(choice == 2 ? 1 : 0));
        const std::string range = "\"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
                                  "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?";
        const std::string filter = range_.size() > 4 ? " AND \"PRENOSNARACUN\" = ?" : "";
        preparePages("SELECT * FROM \"dokument\" WHERE " + range + filter,
                     "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"ENOTA\"{0}, \"zv_sortnc_OZNAKADOKUMENTA\"{0}, "
                     "\"VRSTAPROMETA\"{0}, \"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}",
                     columnOf("dokument", "PARTNER"), columnOf("dokument", "REFERENT"));
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        rep_.statement = prepare("SELECT * FROM \"sfprodaj\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        link_.statement = prepare("SELECT * FROM \"racdob\" WHERE " + range +
                                  " AND \"STEVILKADOKUMENTA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofNote = "SELECT * FROM \"dokprome\" WHERE " + range +
                                   " AND \"STEVILKADOKUMENTA\" = ? ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\"";
        lines_ = prepare(ofNote + " LIMIT ?");
        sums_ = prepare(ofNote);
        product_.statement = prepare("SELECT * FROM \"artikli\" WHERE \"zv_sortnc_EAN\" = ? ORDER BY \"zv_row\" LIMIT 1");
        unit_.statement = prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        positionColumn_ = columnOf("dokprome", "POSTAVKADOKUMENTA");
        eanColumn_ = columnOf("dokprome", "EAN");
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        for (const char* c : {"KOLICINA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV", "STOPNJADDVOBR",
                              "NABAVNACENA"})
            amountColumns_.push_back(columnOf("dokprome", c));
    }
    // Opening as the list opens: the first page with its first note's line page, then
    // the last page with its last note highlighted, shown.
    void openAtEnd() { first(), last(), show(); }
    // The last page, its last note highlighted (the line page follows).
    void end() { last(); }
    // The page before, then its first row highlighted and shown.
    void pageUp() { DocumentPageFloor::pageUp(), follow(0), show(); }
    void locate(std::int64_t number) { DocumentPageFloor::locate(number), show(); }

    // What the floor shows besides the page: the positions of the highlighted note's
    // line page and the note's total.
    const std::vector<std::int64_t>& linePositions() const { return linePositions_; }
    const Decimal& total() const { return total_; }

private:
    std::vector<Bound> linkKey(std::int64_t number) const
    {
        std::vector<Bound> key(range_.begin(), range_.begin() + 4);
        key.push_back(num(number));
        return key;
    }
    // Row `index` highlighted: the line page follows when its note is another.
    void follow(int index) override
    {
        highlighted_ = index;
        if (index < 0 || index >= int(page_.size()) || page_[std::size_t(index)].number == linesOf_)
            return;
        linesOf_ = page_[std::size_t(index)].number;
        lineEans_.clear();
        linePositions_.clear();
        const int at = bindAll(lines_, linkKey(linesOf_));
        sqlite3_bind_int(lines_, at, kPage);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            copyRow(lines_, cells_);
            lineEans_.push_back(cells_[std::size_t(eanColumn_)]);
            linePositions_.push_back(sqlite3_column_int64(lines_, positionColumn_));
        }
        sqlite3_reset(lines_);
    }
    // What the window shows: the page's look-ups, the line page's, the highlighted
    // note's totals (read again only for another note) and its invoice link.
    void show()
    {
        for (const Row& r : page_) {
            lookUp(partner_, {num(r.partner)});
            lookUp(link_, linkKey(r.number));
            lookUp(rep_, {num(r.rep)});
        }
        for (const std::string& ean : lineEans_) {
            lookUp(product_, {sortKey(QString::fromStdString(ean))});
            if (product_.found)
                lookUp(unit_, {num(integerOf(product_, unitColumn_))});
        }
        if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
            return;
        const std::int64_t number = page_[std::size_t(highlighted_)].number;
        lookUp(link_, linkKey(number));  // the invoice number under the list
        if (number != totalsOf_) {
            totalsOf_ = number;
            bindAll(sums_, linkKey(number));
            total_ = invoices::listTotals(amountLines(sums_, amountColumns_), invoices::ListRounding::LinesTo2).gross;
        }
    }

    sqlite3_stmt *lines_ = nullptr, *sums_ = nullptr;
    Lookup partner_, rep_, link_, product_, unit_;
    int positionColumn_ = 0, eanColumn_ = 0, unitColumn_ = 0;
    std::vector<int> amountColumns_;
    std::int64_t linesOf_ = -1, totalsOf_ = -1;
    std::vector<std::string> lineEans_;
    std::vector<std::int64_t> linePositions_;
    Decimal total_;
};

// --- the list ------------------------------------------------------------------------------

// What the window shows after a move: every cell of both pages and the totals.
Decimal shown(delivery::NoteList& list)
{
    bench::showCells(list.notes());
    bench::showCells(list.lines());
    (void)list.invoiceNumber();
    return list.totals().gross;
}

using bench::Figure;

void measure(const QString& dataFolder, const char* name, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    folder.globals().OSNOVNAENOTA = 1;
    const QString& database = folder.database;
    const QString& ini = folder.ini;
    shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("I"), 31, QStringLiteral("-"), 1};
    QVariantMap values;
    document.copyInto(values);

    std::printf("%-8s %-6s %-22s %12s %12s %8s\n", name, "choice", "operation", "list_us", "floor_us", "ratio");
    for (int choice : {1, 2, 3}) {
        Figure open, pageUps, locator;
        for (int r = 0; r < repeat; ++r) {
            (void)platform::Settings(std::make_shared<platform::IniFile>(ini))
                .write(QStringLiteral("SPLOŠNO"), QStringLiteral("PregledDobavnic"), choice);
            const std::unique_ptr<WindowContext> context = folder.windowContext(QStringLiteral("bench"));
            context->values = values;
            delivery::NoteList list(*context, delivery::NoteListKind::Selection);
            Floor floor(database, choice);
            // After each operation both show the same: the page, the highlighted note,
            // its line page and its total.
            const auto same = [&](const char* operation) {
                std::vector<std::int64_t> numbers, positions;
                for (int i = 0; i < list.notes().rowCount(); ++i)
                    numbers.push_back(list.notes().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
                for (int i = 0; i < list.lines().rowCount(); ++i)
                    positions.push_back(list.lines().rowRecord(i).integer(u"POSTAVKADOKUMENTA"));
                if (numbers != floor.pageNumbers() || list.notes().highlighted() != floor.highlighted() ||
                    positions != floor.linePositions() || list.totals().gross != floor.total())
                    throw std::runtime_error(std::string("the list and the floor show other rows after ") +
                                             operation);
            };
            open.program.push_back(micros([&] {
                if (!list.open())  // at the last note
                    throw std::runtime_error("the list cannot be opened");
                (void)shown(list);
            }));
            open.floor.push_back(micros([&] { floor.openAtEnd(); }));
            same("opening");
            pageUps.program.push_back(micros([&] {
                for (int i = 0; i < kPageUps; ++i) {
                    list.notes().pageUp();
                    list.notes().highlight(0);
                    (void)shown(list);
                }
            }));
            pageUps.floor.push_back(micros([&] {
                for (int i = 0; i < kPageUps; ++i)
                    floor.pageUp();
            }));
            same("Page Up");
            // The number of a note in the middle of the range, typed digit by digit.
            const QString number = QString::number(list.notes().rowRecord(0).integer(u"STEVILKADOKUMENTA"));
            list.notes().end();
            floor.end();
            locator.program.push_back(micros([&] {
                for (QChar c : number) {
                    list.notes().locatorKey(c);
                    (void)shown(list);
                }
            }));
            locator.floor.push_back(micros([&] {
                for (int i = 1; i <= number.size(); ++i) {
                    // What the typed digits locate: the first number at or after them.
                    floor.locate(number.left(i).toLongLong());
                }
            }));
            same("the locator");
            list.close();
        }
        auto print = [&](const char* operation, const Figure& f) {
            std::printf("%-8s %-6d %-22s", name, choice, operation);
            f.print();
        };
        print("open at last row", open);
        print("100 x Page Up", pageUps);
        print("number locator", locator);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_NOTES", "10000"), "notes", QString(), {},
            [](platform::data::DataContext& context, int notes) {
                return bench::fillFolder(context, {std::max(100, notes / 10), std::max(50, notes / 20), notes});
            },
            [&](const QString& data, int notes) { measure(data, qPrintable(QStringLiteral("%1").arg(notes)), repeat); });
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
