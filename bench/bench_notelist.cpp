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
// connection of its own) doing the same range, filter, order, keyset, limit and look-ups
// and summing the note's lines in the exact decimal type. Printed: the median times of
// both and their ratio.
//
//   bench_notelist                       ZV_BENCH_NOTES=10000 (comma-separated sizes)
//   ZV_BENCH_LARGE=1 bench_notelist      also the large folder (built once, kept)
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "delivery/notelist.h"
#include "invoices/amounts.h"
#include "largefolder.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/data/sqlitestore.h"

using platform::Decimal;
using platform::ui::ListController;
using platform::ui::WindowContext;

namespace {

constexpr int kPage = 20;
constexpr int kPageUps = 100;

// --- the floor ---------------------------------------------------------------------------

class Floor {
public:
    Floor(const QString& database, int choice) : choice_(choice)
    {
        check(sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr));
        exec("PRAGMA cache_size=-" + std::to_string(platform::data::kPageCacheKiB));
        const std::string range = "\"VRSTAPRODAJE\" = 'V' AND \"ENOTA\" = 1 AND \"OZNAKADOKUMENTA\" = 'I' AND "
                                  "\"VRSTAPROMETA\" = 31";
        const std::string filter = choice == 2 ? " AND \"PRENOSNARACUN\" = 1"
                                   : choice == 3 ? " AND \"PRENOSNARACUN\" = 0"
                                                 : "";
        const std::string notes = "SELECT * FROM \"DOKUMENT\" WHERE " + range + filter;
        last_ = prepare(notes + " ORDER BY \"STEVILKADOKUMENTA\" DESC, \"zv_row\" DESC LIMIT ?1");
        before_ = prepare(notes + " AND (\"STEVILKADOKUMENTA\", \"zv_row\") < (?1, ?2) ORDER BY "
                                  "\"STEVILKADOKUMENTA\" DESC, \"zv_row\" DESC LIMIT ?3");
        atOrAfter_ = prepare(notes + " AND \"STEVILKADOKUMENTA\" >= ?1 ORDER BY \"STEVILKADOKUMENTA\", \"zv_row\" "
                                     "LIMIT ?2");
        partner_ = prepare("SELECT * FROM \"SFPARTN\" WHERE \"SIFRA\" = ?1 LIMIT 1");
        rep_ = prepare("SELECT * FROM \"SFPRODAJ\" WHERE \"SIFRA\" = ?1 LIMIT 1");
        link_ = prepare("SELECT * FROM \"RACDOB\" WHERE \"VRSTAPRODAJE\" = 'V' AND \"ENOTA\" = 1 AND "
                        "\"OZNAKADOKUMENTA\" = 'I' AND \"VRSTAPROMETA\" = 31 AND \"STEVILKADOKUMENTA\" = ?1 "
                        "ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofNote = " FROM \"DOKPROME\" WHERE \"VRSTAPRODAJE\" = 'V' AND \"ENOTA\" = 1 AND "
                                   "\"OZNAKADOKUMENTA\" = 'I' AND \"VRSTAPROMETA\" = 31 AND \"STEVILKADOKUMENTA\" = ?1";
        lines_ = prepare("SELECT *" + ofNote + " ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\" LIMIT ?2");
        sums_ = prepare("SELECT \"KOLICINA\", \"PRODAJNACENABREZDDV\", \"POPUSTIRABATI\", \"STOPNJADDV\", "
                        "\"STOPNJADDVOBR\", \"NABAVNACENA\"" +
                        ofNote + " ORDER BY \"POSTAVKADOKUMENTA\"");
        product_ = prepare("SELECT * FROM \"ARTIKLI\" WHERE \"EAN\" = ?1 LIMIT 1");
        unit_ = prepare("SELECT * FROM \"SFEM\" WHERE \"SIFRAEM\" = ?1 LIMIT 1");
        numberColumn_ = columnOf("DOKUMENT", "STEVILKADOKUMENTA");
        partnerColumn_ = columnOf("DOKUMENT", "PARTNER");
        repColumn_ = columnOf("DOKUMENT", "REFERENT");
        eanColumn_ = columnOf("DOKPROME", "EAN");
        unitColumn_ = columnOf("ARTIKLI", "MERSKAENOTA");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {last_, before_, atOrAfter_, partner_, rep_, link_, lines_, sums_, product_, unit_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // The last page, the highlighted (last) note's lines and totals.
    void openAtEnd()
    {
        sqlite3_bind_int(last_, 1, kPage);
        page_ = rows(last_);
        std::reverse(page_.begin(), page_.end());
        show(page_.empty() ? 0 : page_.size() - 1);
    }
    // One page before the first row, the first row highlighted.
    void pageUp()
    {
        if (page_.empty())
            return;
        const Row& first = page_.front();
        sqlite3_bind_int64(before_, 1, first.number);
        sqlite3_bind_int64(before_, 2, first.id);
        sqlite3_bind_int(before_, 3, kPage);
        std::vector<Row> more = rows(before_);
        if (more.empty())
            return show(0);
        std::reverse(more.begin(), more.end());
        page_ = std::move(more);
        show(0);
    }
    void locate(std::int64_t number)
    {
        sqlite3_bind_int64(atOrAfter_, 1, number);
        sqlite3_bind_int(atOrAfter_, 2, kPage);
        page_ = rows(atOrAfter_);
        show(0);
    }
    const Decimal& lastTotal() const { return total_; }

private:
    struct Row {
        std::int64_t id = 0;
        std::int64_t number = 0;
        std::int64_t partner = 0;
        std::int64_t rep = 0;
    };

    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    void exec(const std::string& sql) { check(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)); }
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        check(sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr));
        return s;
    }
    int columnOf(const char* table, const char* column)
    {
        sqlite3_stmt* s = prepare(std::string("SELECT * FROM \"") + table + "\" LIMIT 0");
        int found = -1;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            if (std::string(sqlite3_column_name(s, i)) == column)
                found = i;
        sqlite3_finalize(s);
        if (found < 0)
            throw std::runtime_error(std::string("no column ") + column);
        return found;
    }
    // Every column of each row copied out, as a list keeps its rows.
    static void copyRow(sqlite3_stmt* s, std::vector<std::string>& into)
    {
        into.resize(std::size_t(sqlite3_column_count(s)));
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            into[std::size_t(i)].assign(t ? t : "", std::size_t(sqlite3_column_bytes(s, i)));
        }
    }
    std::vector<Row> rows(sqlite3_stmt* s)
    {
        std::vector<Row> out;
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
    void lookUp(sqlite3_stmt* s, std::int64_t key)
    {
        sqlite3_bind_int64(s, 1, key);
        if (sqlite3_step(s) == SQLITE_ROW)
            copyRow(s, cells_);
        sqlite3_reset(s);
    }
    static Decimal decimalAt(sqlite3_stmt* s, int column, int places)
    {
        if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
            return Decimal::fromScaled(sqlite3_column_int64(s, column), places);
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return Decimal::fromStorageText(t ? t : "");
    }
    // The page's look-ups, the highlighted note's line page with its look-ups and its totals.
    void show(std::size_t highlighted)
    {
        for (const Row& r : page_) {
            lookUp(partner_, r.partner);
            lookUp(rep_, r.rep);
            lookUp(link_, r.number);
        }
        if (highlighted >= page_.size())
            return;
        const std::int64_t number = page_[highlighted].number;
        sqlite3_bind_int64(lines_, 1, number);
        sqlite3_bind_int(lines_, 2, kPage);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            copyRow(lines_, cells_);
            const std::string ean = cells_[std::size_t(eanColumn_)];
            sqlite3_bind_text(product_, 1, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
            std::int64_t unit = 0;
            if (sqlite3_step(product_) == SQLITE_ROW) {
                copyRow(product_, cells_);
                unit = sqlite3_column_int64(product_, unitColumn_);
            }
            sqlite3_reset(product_);
            lookUp(unit_, unit);
        }
        sqlite3_reset(lines_);
        std::vector<invoices::AmountLine> lines;
        sqlite3_bind_int64(sums_, 1, number);
        while (sqlite3_step(sums_) == SQLITE_ROW) {
            invoices::AmountLine l;
            l.quantity = decimalAt(sums_, 0, 3);
            l.price = decimalAt(sums_, 1, 6);
            l.discount = decimalAt(sums_, 2, 2);
            l.rate = decimalAt(sums_, 3, 2);
            l.reverseRate = decimalAt(sums_, 4, 2);
            l.costPrice = decimalAt(sums_, 5, 6);
            lines.push_back(l);
        }
        sqlite3_reset(sums_);
        total_ = invoices::listTotals(lines, invoices::ListRounding::LinesTo2).gross;
    }

    sqlite3* db_ = nullptr;
    int choice_ = 3;
    sqlite3_stmt *last_ = nullptr, *before_ = nullptr, *atOrAfter_ = nullptr, *partner_ = nullptr, *rep_ = nullptr,
                 *link_ = nullptr, *lines_ = nullptr, *sums_ = nullptr, *product_ = nullptr, *unit_ = nullptr;
    int numberColumn_ = 0, partnerColumn_ = 0, repColumn_ = 0, eanColumn_ = 0, unitColumn_ = 0;
    std::vector<Row> page_;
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F>
double micros(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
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
            Decimal listTotal, floorTotal;
            open.list.push_back(micros([&] {
                if (!list.open())
                    throw std::runtime_error("the list cannot be opened");
                list.notes().setPageSize(kPage);
                list.notes().end();
                listTotal = shown(list);
            }));
            Floor floor(database, choice);
            open.floor.push_back(micros([&] {
                floor.openAtEnd();
                floorTotal = floor.lastTotal();
            }));
            if (listTotal != floorTotal)
                throw std::runtime_error("the list and the floor show other totals");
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
            // The number of a note in the middle of the range, typed digit by digit.
            const QString number = QString::number(list.notes().rowRecord(0).integer(u"STEVILKADOKUMENTA"));
            list.notes().end();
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
