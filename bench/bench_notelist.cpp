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
#include <QTemporaryDir>

#include "benchsupport.h"
#include "sqlitefloor.h"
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

using bench::median;
using bench::micros;

namespace {

constexpr int kPage = 20;
constexpr int kPageUps = 100;

// --- the floor ---------------------------------------------------------------------------

// One value a statement binds: a number or bytes (a text's sort key).
using Bound = bench::RawValue;
Bound num(std::int64_t n) { return n; }
// A text part of a key compares by its sort key, as the layer's index holds it.
Bound sortKey(const QString& text) { return bench::Blob{platform::sortKeySlovenianNoCase(text).toStdString()}; }

// What the list does after each move, by hand: the notes of the range (the filter of
// the choice tested by the store) read through the key's index, the keyset and the
// limit, every column copied out; the page's partner, representative and invoice link
// looked up by their keys, each the same way the list keeps the last record read of a
// file (a row asking for the record just read reads nothing); the highlighted note's
// line page and its totals read when another note is highlighted, each line's product
// (by its code's sort key) and unit looked up. The highlighted note's invoice link is
// looked up again for the panel under the list. The text parts of each key are bound
// as their sort keys, so the same indexes serve the same queries as the list's.
class Floor : public bench::SqliteFloor {
public:
    Floor(const QString& database, int choice) : SqliteFloor(database)
    {
        noteRange_ = {sortKey(QStringLiteral("V")), num(1), sortKey(QStringLiteral("I")), num(31)};
        if (choice == 2 || choice == 3)
            noteRange_.push_back(num(choice == 2 ? 1 : 0));
        const std::string range = "\"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
                                  "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?";
        const std::string filter = noteRange_.size() > 4 ? " AND \"PRENOSNARACUN\" = ?" : "";
        const std::string notes = "SELECT * FROM \"dokument\" WHERE " + range + filter;
        const std::string key = "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"ENOTA\"{0}, \"zv_sortnc_OZNAKADOKUMENTA\"{0}, "
                                "\"VRSTAPROMETA\"{0}, \"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}";
        const std::string forward = " ORDER BY " + replaced(key, "") + " LIMIT ?";
        const std::string backward = " ORDER BY " + replaced(key, " DESC") + " LIMIT ?";
        first_ = prepare(notes + forward);
        last_ = prepare(notes + backward);
        before_ = prepare(notes + " AND (\"STEVILKADOKUMENTA\", \"zv_row\") < (?, ?)" + backward);
        atOrAfter_ = prepare(notes + " AND \"STEVILKADOKUMENTA\" >= ?" + forward);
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
        numberColumn_ = columnOf("dokument", "STEVILKADOKUMENTA");
        partnerColumn_ = columnOf("dokument", "PARTNER");
        repColumn_ = columnOf("dokument", "REFERENT");
        positionColumn_ = columnOf("dokprome", "POSTAVKADOKUMENTA");
        eanColumn_ = columnOf("dokprome", "EAN");
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        for (const char* c : {"KOLICINA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV", "STOPNJADDVOBR",
                              "NABAVNACENA"})
            amountColumns_.push_back(columnOf("dokprome", c));
    }
    // Opening as the list opens: the first page with its first note's line page, then
    // the last page with its last note highlighted, shown.
    void openAtEnd()
    {
        page_ = notes(first_, {}, kPage);
        follow(0);
        end();
        show();
    }
    // The last page, its last note highlighted (the line page follows).
    void end()
    {
        std::vector<Row> last = notes(last_, {}, kPage);
        page_.assign(last.rbegin(), last.rend());
        follow(int(page_.size()) - 1);
    }
    // The page before the first row, joined to the page as far as it was short (at the
    // range's start), the highlighted place kept (the first row at the start); then the
    // first row highlighted and shown.
    void pageUp()
    {
        if (page_.empty())
            return;
        std::vector<Row> more = notes(before_, {num(page_.front().number), num(page_.front().id)}, kPage);
        const bool atStart = int(more.size()) < kPage;
        page_.insert(page_.begin(), more.rbegin(), more.rend());
        if (int(page_.size()) > kPage)
            page_.resize(kPage);
        follow(atStart ? 0 : highlighted_);
        follow(0);
        show();
    }
    // The page at the first number at or after `number`, filled from before it when the
    // range ends first; that note highlighted and shown.
    void locate(std::int64_t number)
    {
        std::vector<Row> after = notes(atOrAfter_, {num(number)}, kPage);
        std::vector<Row> before =
            after.empty() ? notes(last_, {}, kPage)
                          : notes(before_, {num(after.front().number), num(after.front().id)},
                                  kPage - int(after.size()));
        page_.assign(before.rbegin(), before.rend());
        const int highlighted = after.empty() ? int(page_.size()) - 1 : int(page_.size());
        page_.insert(page_.end(), after.begin(), after.end());
        follow(highlighted);
        show();
    }

    // What the floor shows: the note numbers of the page, the highlighted row, the
    // positions of the highlighted note's line page and the note's total.
    std::vector<std::int64_t> pageNumbers() const
    {
        std::vector<std::int64_t> out;
        for (const Row& r : page_)
            out.push_back(r.number);
        return out;
    }
    int highlighted() const { return highlighted_; }
    const std::vector<std::int64_t>& linePositions() const { return linePositions_; }
    const Decimal& total() const { return total_; }

private:
    struct Row {
        std::int64_t id = 0;
        std::int64_t number = 0;
        std::int64_t partner = 0;
        std::int64_t rep = 0;
    };
    // A look-up that keeps the last key it read by.
    struct Lookup {
        sqlite3_stmt* statement = nullptr;
        std::optional<std::vector<Bound>> last;
        std::vector<std::string> cells;
        bool found = false;
    };

    static std::string replaced(std::string text, const std::string& by)
    {
        for (std::size_t at; (at = text.find("{0}")) != std::string::npos;)
            text.replace(at, 3, by);
        return text;
    }
    static int bindAll(sqlite3_stmt* s, const std::vector<Bound>& values, int at = 1)
    {
        for (const Bound& v : values)
            bind(s, at++, v);
        return at;
    }
    // Notes of the range after the bound keyset values, up to `limit`.
    std::vector<Row> notes(sqlite3_stmt* s, const std::vector<Bound>& keyset, int limit)
    {
        std::vector<Row> out;
        if (limit <= 0)
            return out;
        int at = bindAll(s, noteRange_);
        at = bindAll(s, keyset, at);
        sqlite3_bind_int(s, at, limit);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            copyRow(s, cells_);
            out.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, numberColumn_),
                           sqlite3_column_int64(s, partnerColumn_), sqlite3_column_int64(s, repColumn_)});
        }
        check(rc);
        sqlite3_reset(s);
        return out;
    }
    // The record of a look-up by its key: read only when the key is another than the
    // last one's.
    void lookUp(Lookup& l, const std::vector<Bound>& key)
    {
        if (l.last && *l.last == key)
            return;
        bindAll(l.statement, key);
        l.found = sqlite3_step(l.statement) == SQLITE_ROW;
        if (l.found)
            copyRow(l.statement, l.cells);
        sqlite3_reset(l.statement);
        l.last = key;
    }
    std::vector<Bound> linkKey(std::int64_t number) const
    {
        std::vector<Bound> key(noteRange_.begin(), noteRange_.begin() + 4);
        key.push_back(num(number));
        return key;
    }
    // Row `index` highlighted: the line page follows when its note is another.
    void follow(int index)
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
                lookUp(unit_, {num(std::strtoll(product_.cells[std::size_t(unitColumn_)].c_str(), nullptr, 10))});
        }
        if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
            return;
        const std::int64_t number = page_[std::size_t(highlighted_)].number;
        lookUp(link_, linkKey(number));  // the invoice number under the list
        if (number != totalsOf_) {
            totalsOf_ = number;
            readTotals(number);
        }
    }
    // The count and totals over all lines of the note.
    void readTotals(std::int64_t number)
    {
        std::vector<invoices::AmountLine> lines;
        bindAll(sums_, linkKey(number));
        while (sqlite3_step(sums_) == SQLITE_ROW) {
            copyRow(sums_, cells_);
            invoices::AmountLine l;
            l.quantity = decimalAt(sums_, amountColumns_[0], 3);
            l.price = decimalAt(sums_, amountColumns_[1], 6);
            l.discount = decimalAt(sums_, amountColumns_[2], 2);
            l.rate = decimalAt(sums_, amountColumns_[3], 2);
            l.reverseRate = decimalAt(sums_, amountColumns_[4], 2);
            l.costPrice = decimalAt(sums_, amountColumns_[5], 6);
            lines.push_back(l);
        }
        sqlite3_reset(sums_);
        total_ = invoices::listTotals(lines, invoices::ListRounding::LinesTo2).gross;
    }

    std::vector<Bound> noteRange_;
    sqlite3_stmt *first_ = nullptr, *last_ = nullptr, *before_ = nullptr, *atOrAfter_ = nullptr, *lines_ = nullptr, *sums_ = nullptr;
    Lookup partner_, rep_, link_, product_, unit_;
    int numberColumn_ = 0, partnerColumn_ = 0, repColumn_ = 0, positionColumn_ = 0, eanColumn_ = 0, unitColumn_ = 0;
    std::vector<int> amountColumns_;
    std::vector<Row> page_;
    int highlighted_ = -1;
    std::int64_t linesOf_ = -1, totalsOf_ = -1;
    std::vector<std::string> lineEans_;
    std::vector<std::int64_t> linePositions_;
    std::vector<std::string> cells_;
    Decimal total_;
};

// --- the list ------------------------------------------------------------------------------

// What the window shows after a move: every cell of both pages and the totals.
Decimal shown(delivery::NoteList& list)
{
    ListController& notes = list.notes();
    for (int r = 0; r < notes.rowCount(); ++r)
        for (int c = 0; c < int(notes.declaration().columns.size()); ++c)
            (void)notes.cellText(r, c);
    ListController& lines = list.lines();
    for (int r = 0; r < lines.rowCount(); ++r)
        for (int c = 0; c < int(lines.declaration().columns.size()); ++c)
            (void)lines.cellText(r, c);
    (void)list.invoiceNumber();
    return list.totals().gross;
}

struct Figure {
    std::vector<double> list, floor;
};

void measure(const QString& dataFolder, const char* name, int repeat)
{
    shell::Globals& globals = shell::globals();
    platform::ScriptedMessageService messages;
    shell::ProgramRun run({dataFolder, false}, globals);
    if (!run.open()) {
        std::fprintf(stderr, "%s: the folder cannot be opened\n", name);
        std::exit(1);
    }
    globals.OSNOVNAENOTA = 1;
    const QString database = QDir(dataFolder).filePath(QStringLiteral("zadaver.sqlite"));
    const QString ini = QDir(dataFolder).filePath(QStringLiteral("KAL.INI"));
    shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("I"), 31, QStringLiteral("-"), 1};
    QVariantMap values;
    document.copyInto(values);

    std::printf("%-8s %-6s %-22s %12s %12s %8s\n", name, "choice", "operation", "list_us", "floor_us", "ratio");
    for (int choice : {1, 2, 3}) {
        Figure open, pageUps, locator;
        for (int r = 0; r < repeat; ++r) {
            (void)platform::Settings(std::make_shared<platform::IniFile>(ini))
                .write(QStringLiteral("SPLOŠNO"), QStringLiteral("PregledDobavnic"), choice);
            WindowContext context(run.data(), QStringLiteral("bench"));
            context.values = values;
            context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini));
            delivery::NoteList list(context, delivery::NoteListKind::Selection);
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
            open.list.push_back(micros([&] {
                if (!list.open())  // at the last note
                    throw std::runtime_error("the list cannot be opened");
                (void)shown(list);
            }));
            open.floor.push_back(micros([&] { floor.openAtEnd(); }));
            same("opening");
            pageUps.list.push_back(micros([&] {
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
            locator.list.push_back(micros([&] {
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
            const double l = median(f.list), fl = median(f.floor);
            std::printf("%-8s %-6d %-22s %12.0f %12.0f %8.2f\n", name, choice, operation, l, fl, fl > 0 ? l / fl : 0);
        };
        print("open at last row", open);
        print("100 x Page Up", pageUps);
        print("number locator", locator);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeat = qEnvironmentVariableIsSet("ZV_BENCH_REPEAT")
                           ? std::max(1, qEnvironmentVariableIntValue("ZV_BENCH_REPEAT"))
                           : 5;
    try {
        for (int notes : bench::sizesFrom("ZV_BENCH_NOTES", "10000")) {
            QTemporaryDir root;
            const QString data = root.filePath(QStringLiteral("firm/data"));
            QDir().mkpath(data);
            {
                platform::ScriptedMessageService messages;
                shell::Globals globals;
                shell::ProgramRun run({data, true}, globals);
                bool ok = run.open();
                if (ok) {
                    platform::data::DataContext context(run.data());
                    ok = bench::fillFolder(context, {std::max(100, notes / 10), std::max(50, notes / 20), notes});
                }
                if (!ok) {
                    std::fprintf(stderr, "the folder of %d notes cannot be built\n", notes);
                    return 1;
                }
            }
            measure(data, qPrintable(QStringLiteral("%1").arg(notes)), repeat);
        }
        if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1) {
            const QString& large = bench::largeFolder();
            if (large.isEmpty())
                return 1;
            measure(large, "large", repeat);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
