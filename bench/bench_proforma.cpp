// The carry-over of a pro-forma's total discount into its lines (proforma::repriceLines:
// one transaction, the pro-forma read again, every line read, its price with VAT worked
// out again and written back as read) on a pro-forma of 2,000 lines, beside the
// floor: plain SQLite (C API, prepared statements, a connection of its own) updating
// the same lines in one transaction with the same values worked out in the exact
// decimal type. Each run changes the total (5 %, 6 %, ...), so every line is written;
// after each run both must have left the same discounts and prices, or the run stops.
// Printed: the median times of both and their ratio.
//
// Then the pro-forma list (BrowseDOKUMENTpredracun's controllers, headless) on a folder
// of pro-formas of one warehouse and kind with 10 lines each (largefolder.h):
// - opening at the last pro-forma (each in a window context of its own; the floor opens
//   its own connection and prepares its statements then),
// - 100 × Page Up,
// - the number locator, one typed digit after another,
// each followed by what the window shows: every cell of the header page (customer, post
// office and representative looked up per row), the line page of the highlighted
// pro-forma (product and unit looked up per line) and its count and totals over all its
// lines (each line kept to 2 places, exact decimals). Beside each, the floor: plain SQLite
// doing the same range, order, keyset and limit through the same indexes, the same
// look-ups and the lines summed by the same amounts routine. After each operation both
// must show the same page, highlighted pro-forma, line page and totals, or the run stops.
//
//   bench_proforma                       ZV_BENCH_LINES=2000 (comma-separated sizes)
//                                        ZV_BENCH_PROFORMAS=10000 (comma-separated sizes;
//                                        250000 gives 2,500,000 lines, built in minutes)
//   ZV_BENCH_PROFORMA_FOLDER=/tmp/x      keeps the pro-forma folders there for later runs
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <QApplication>

#include "benchsupport.h"
#include "keysetfloor.h"
#include "invoices/amounts.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "proforma/proformalist.h"
#include "proforma/proformarules.h"

using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Status;

namespace {

const proforma::DocumentId kProforma{QStringLiteral("V"), 1, QStringLiteral("P"), 71, 1};

bool fill(platform::data::DataContext& context, int lines)
{
    FileAccess& header = *context.file(u"DOKUMENT");
    FileAccess& items = *context.file(u"DOKPROME");
    if (header.open() != Status::Ok || items.open() != Status::Ok)
        return false;
    platform::data::DataContext::Transaction tx(context);
    header.record().clear();
    kProforma.setInto(header.record());
    header.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    header.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
    if (header.add() != Status::Ok)
        return false;
    for (int i = 1; i <= lines; ++i) {
        platform::data::Record& r = items.record();
        r.clear();
        kProforma.setInto(r);
        r.setInteger(u"POSTAVKADOKUMENTA", i);
        r.setText(u"EAN", QStringLiteral("38300010000%1").arg(i % 6 + 1, 2, 10, QLatin1Char('0')));
        r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        r.setDecimal(u"KOLICINA", Decimal(1 + i % 7));
        r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(1000 + 37 * i, 2));
        r.setDecimal(u"POPUSTIRABATI", Decimal(i % 10));
        r.setDecimal(u"STOPNJADDV", i % 3 == 0 ? Decimal::fromScaled(95, 1) : Decimal(22));
        if (items.add() != Status::Ok)
            return false;
    }
    return tx.commit() && header.close() == Status::Ok && items.close() == Status::Ok;
}

// The floor: the lines of the pro-forma read by the key's leading fields, each worked
// out and written back by its row, in one transaction.
class Floor {
public:
    explicit Floor(const QString& database)
    {
        if (sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor cannot open the database");
        sqlite3_busy_timeout(db_, 2000);
        select_ = prepare(
            "SELECT \"zv_row\", \"KOLICINA\", \"PRODAJNACENABREZDDV\", \"POPUSTIRABATI\", \"STOPNJADDV\", "
            "\"PRENOSNADRUGDOKUMENT\" FROM \"dokprome\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = 1 AND "
            "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = 71 AND \"STEVILKADOKUMENTA\" = 1 "
            "ORDER BY \"POSTAVKADOKUMENTA\"");
        // The text parts of the key as the layer keeps their sort keys.
        for (int i = 0; i < 2; ++i) {
            keys_[i] = platform::sortKeySlovenianNoCase(i == 0 ? kProforma.vrstaProdaje : kProforma.oznakaDokumenta)
                           .toStdString();
            sqlite3_bind_blob(select_, i + 1, keys_[i].data(), int(keys_[i].size()), SQLITE_STATIC);
        }
        update_ = prepare(
            "UPDATE \"dokprome\" SET \"POPUSTIRABATI\" = ?, \"PRODAJNACENAZDDV\" = ?, "
            "\"zv_version\" = \"zv_version\" + 1 WHERE \"zv_row\" = ?");
    }
    ~Floor()
    {
        sqlite3_finalize(select_);
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    void reprice(const Decimal& total)
    {
        exec("BEGIN IMMEDIATE");
        while (sqlite3_step(select_) == SQLITE_ROW) {
            if (sqlite3_column_int64(select_, 5) == 1)
                continue;
            invoices::AmountLine l;
            l.quantity = Decimal::fromScaled(sqlite3_column_int64(select_, 1), 3);
            l.price = Decimal::fromScaled(sqlite3_column_int64(select_, 2), 6);
            l.discount = total;
            l.rate = Decimal::fromScaled(sqlite3_column_int64(select_, 4), 2);
            const Decimal gross = proforma::repricedGrossPrice(l.price, l.discount, l.rate);
            sqlite3_bind_int64(update_, 1, total.toScaledInt64(2));
            sqlite3_bind_int64(update_, 2, gross.toScaledInt64(6));
            sqlite3_bind_int64(update_, 3, sqlite3_column_int64(select_, 0));
            if (sqlite3_step(update_) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db_));
            sqlite3_reset(update_);
        }
        sqlite3_reset(select_);
        exec("COMMIT");
    }
    // The sum of the discounts and prices with VAT, to compare both.
    std::string state()
    {
        sqlite3_stmt* s = prepare(
            "SELECT sum(\"POPUSTIRABATI\"), sum(\"PRODAJNACENAZDDV\") FROM \"dokprome\" WHERE "
            "\"VRSTAPROMETA\" = 71");
        std::string out;
        if (sqlite3_step(s) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(s, 0)) + "/" + std::to_string(sqlite3_column_int64(s, 1));
        sqlite3_finalize(s);
        return out;
    }

private:
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return s;
    }
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }

    std::string keys_[2];
    sqlite3* db_ = nullptr;
    sqlite3_stmt *select_ = nullptr, *update_ = nullptr;
};

void measure(const QString& data, int lines, int repeat)
{
    bench::OpenedFolder folder(data);
    const auto context = folder.windowContext(QStringLiteral("bench"));
    Floor floor(folder.database);
    bench::Figure figure;
    for (int r = 0; r < repeat; ++r) {
        const Decimal total(5 + 2 * r);
        figure.program.push_back(bench::micros([&] {
            const auto result =
                proforma::repriceLines(context->data(), kProforma, total, shell::DiscountCombination::Replace);
            if (!result.ok() || result.lines != lines)
                throw std::runtime_error("the carry-over failed: " + result.text.toStdString());
        }));
        const std::string program = floor.state();
        const Decimal next(6 + 2 * r);
        (void)proforma::repriceLines(context->data(), kProforma, next, shell::DiscountCombination::Replace);
        const std::string programNext = floor.state();
        figure.floor.push_back(bench::micros([&] { floor.reprice(total); }));
        if (floor.state() != program)
            throw std::runtime_error("the carry-over and the floor left other lines");
        floor.reprice(next);
        if (floor.state() != programNext)
            throw std::runtime_error("the carry-over and the floor left other lines");
    }
    std::printf("%-8s %-22s %12s %12s %8s\n", "lines", "operation", "program_us", "floor_us", "ratio");
    std::printf("%-8d %-22s", lines, "total discount carry");
    figure.print();
    std::fflush(stdout);
}

// --- the list ---------------------------------------------------------------------------------

constexpr int kPage = 20;
constexpr int kPageUps = 100;

using bench::Bound;
using bench::num;
using bench::sortKey;

// What the list does after each move, by hand (see bench_receiptlist's floor): the
// pro-formas of the range through the key's index, keyset and limit; per page row the
// customer, its post office and the representative looked up; the highlighted
// pro-forma's line page with each line's product and unit; its totals over all its lines.
class ListFloor : public bench::DocumentPageFloor {
public:
    explicit ListFloor(const QString& database) : DocumentPageFloor(database, kPage)
    {
        range_ = {sortKey(QStringLiteral("V")), num(1), sortKey(QStringLiteral("P")), num(71)};
        const std::string range =
            "\"zv_sortnc_VRSTAPRODAJE\" = ? AND \"ENOTA\" = ? AND "
            "\"zv_sortnc_OZNAKADOKUMENTA\" = ? AND \"VRSTAPROMETA\" = ?";
        preparePages("SELECT * FROM \"dokument\" WHERE " + range,
                     "\"zv_sortnc_VRSTAPRODAJE\"{0}, \"ENOTA\"{0}, \"zv_sortnc_OZNAKADOKUMENTA\"{0}, "
                     "\"VRSTAPROMETA\"{0}, \"STEVILKADOKUMENTA\"{0}, \"zv_row\"{0}",
                     columnOf("dokument", "PARTNER"), columnOf("dokument", "REFERENT"));
        partner_.statement = prepare("SELECT * FROM \"sfpartn\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        post_.statement = prepare(
            "SELECT * FROM \"sfptt\" WHERE \"zv_sortnc_OZNAKADRZAVE\" = ? AND "
            "\"zv_sortnc_POSTNASTEVILKA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        rep_.statement = prepare("SELECT * FROM \"sfprodaj\" WHERE \"SIFRA\" = ? ORDER BY \"zv_row\" LIMIT 1");
        const std::string ofProforma = "SELECT * FROM \"dokprome\" WHERE " + range +
                                       " AND \"STEVILKADOKUMENTA\" = ? ORDER BY \"POSTAVKADOKUMENTA\", \"zv_row\"";
        lines_ = prepare(ofProforma + " LIMIT ?");
        sums_ = prepare(ofProforma);
        product_.statement =
            prepare("SELECT * FROM \"artikli\" WHERE \"zv_sortnc_EAN\" = ? ORDER BY \"zv_row\" LIMIT 1");
        unit_.statement = prepare("SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ? ORDER BY \"zv_row\" LIMIT 1");
        countryColumn_ = columnOf("sfpartn", "DRZAVA");
        postColumn_ = columnOf("sfpartn", "POSTNASTEVILKA");
        positionColumn_ = columnOf("dokprome", "POSTAVKADOKUMENTA");
        eanColumn_ = columnOf("dokprome", "EAN");
        unitColumn_ = columnOf("artikli", "MERSKAENOTA");
        for (const char* c :
             {"KOLICINA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV", "STOPNJADDVOBR", "NABAVNACENA"})
            amountColumns_.push_back(columnOf("dokprome", c));
    }
    void openAtEnd() { first(), last(), show(); }
    void end() { last(); }
    void pageUp() { DocumentPageFloor::pageUp(), follow(0), show(); }
    void locate(std::int64_t number) { DocumentPageFloor::locate(number), show(); }

    const std::vector<std::int64_t>& linePositions() const { return linePositions_; }
    const proforma::Totals& totals() const { return totals_; }

private:
    std::vector<Bound> proformaKey(std::int64_t number) const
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
        lineEans_.clear();
        linePositions_.clear();
        const int at = bindAll(lines_, proformaKey(linesOf_));
        sqlite3_bind_int(lines_, at, kPage);
        while (sqlite3_step(lines_) == SQLITE_ROW) {
            copyRow(lines_, cells_);
            lineEans_.push_back(cells_[std::size_t(eanColumn_)]);
            linePositions_.push_back(sqlite3_column_int64(lines_, positionColumn_));
        }
        sqlite3_reset(lines_);
    }
    static Bound textKey(const std::string& text) { return sortKey(QString::fromStdString(text).trimmed()); }
    void show()
    {
        for (const Row& r : page_) {
            lookUp(partner_, {num(r.partner)});
            if (partner_.found)
                lookUp(post_, {textKey(partner_.cells[std::size_t(countryColumn_)]),
                               textKey(partner_.cells[std::size_t(postColumn_)])});
            lookUp(rep_, {num(r.rep)});
        }
        for (const std::string& ean : lineEans_) {
            lookUp(product_, {textKey(ean)});
            if (product_.found)
                lookUp(unit_, {num(integerOf(product_, unitColumn_))});
        }
        if (highlighted_ < 0 || highlighted_ >= int(page_.size()))
            return;
        const std::int64_t number = page_[std::size_t(highlighted_)].number;
        if (number == totalsOf_)
            return;
        totalsOf_ = number;
        bindAll(sums_, proformaKey(number));
        totals_ = proforma::totalsOf(amountLines(sums_, amountColumns_), proforma::listRounding(false));
    }

    sqlite3_stmt *lines_ = nullptr, *sums_ = nullptr;
    Lookup partner_, post_, rep_, product_, unit_;
    int countryColumn_ = 0, postColumn_ = 0, positionColumn_ = 0, eanColumn_ = 0, unitColumn_ = 0;
    std::vector<int> amountColumns_;
    std::int64_t linesOf_ = -1, totalsOf_ = -1;
    std::vector<std::string> lineEans_;
    std::vector<std::int64_t> linePositions_;
    proforma::Totals totals_;
};

proforma::Totals shown(proforma::ProformaList& list)
{
    bench::showCells(list.headers());
    bench::showCells(list.lines());
    return list.totals();
}

void measureList(const QString& data, int proformas, int repeat)
{
    using bench::micros;
    bench::OpenedFolder folder(data);
    folder.globals().OSNOVNAENOTA = 1;
    const shell::DocumentContext document{QStringLiteral("V"), QStringLiteral("P"), 71, QString(), 1};
    QVariantMap values;
    document.copyInto(values);

    bench::Figure open, pageUps, locator;
    for (int r = 0; r < repeat; ++r) {
        const auto context = folder.windowContext(QStringLiteral("bench"));
        context->values = values;
        proforma::ProformaList list(*context, proforma::ListKind::Selection);
        std::unique_ptr<ListFloor> opened;  // opened as the list opens: its connection and statements too
        const auto same = [&](const char* operation) {
            std::vector<std::int64_t> numbers, positions;
            for (int i = 0; i < list.headers().rowCount(); ++i)
                numbers.push_back(list.headers().rowRecord(i).integer(u"STEVILKADOKUMENTA"));
            for (int i = 0; i < list.lines().rowCount(); ++i)
                positions.push_back(list.lines().rowRecord(i).integer(u"POSTAVKADOKUMENTA"));
            if (numbers.empty() || numbers != opened->pageNumbers() ||
                list.headers().highlighted() != opened->highlighted() || positions != opened->linePositions() ||
                !(list.totals() == opened->totals()))
                throw std::runtime_error(std::string("the list and the floor show other rows after ") + operation);
        };
        open.program.push_back(micros([&] {
            if (!list.open())
                throw std::runtime_error("the list cannot be opened");
            (void)shown(list);
        }));
        open.floor.push_back(micros([&] {
            opened = std::make_unique<ListFloor>(folder.database);
            opened->openAtEnd();
        }));
        ListFloor& floor = *opened;
        same("opening");
        pageUps.program.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i) {
                list.headers().pageUp();
                list.headers().highlight(0);
                (void)shown(list);
            }
        }));
        pageUps.floor.push_back(micros([&] {
            for (int i = 0; i < kPageUps; ++i)
                floor.pageUp();
        }));
        same("Page Up");
        const QString number = QString::number(list.headers().rowRecord(0).integer(u"STEVILKADOKUMENTA"));
        list.headers().end();
        floor.end();
        locator.program.push_back(micros([&] {
            for (QChar c : number) {
                list.headers().locatorKey(c);
                (void)shown(list);
            }
        }));
        locator.floor.push_back(micros([&] {
            for (int i = 1; i <= number.size(); ++i)
                floor.locate(number.left(i).toLongLong());
        }));
        same("the locator");
        list.close();
    }
    const std::string name = std::to_string(proformas);
    std::printf("%-8s %-28s %12s %12s %8s\n", "proformas", "operation", "list_us", "floor_us", "ratio");
    auto print = [&](const char* operation, const bench::Figure& f) {
        std::printf("%-8s %-28s", name.c_str(), operation);
        f.print();
    };
    print("open at last row", open);
    print("100 x Page Up", pageUps);
    print("number locator", locator);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_LINES", "2000"), "lines", QString(), {},
            [](platform::data::DataContext& context, int lines) { return fill(context, lines); },
            [&](const QString& data, int lines) { measure(data, lines, repeat); });
        const bool listed =
            bench::measureEachSize(bench::sizesFrom("ZV_BENCH_PROFORMAS", "10000"), "pro-formas",
                                   qEnvironmentVariable("ZV_BENCH_PROFORMA_FOLDER"), bench::proformafolder::keptName,
                                   bench::proformafolder::fill,
                                   [&](const QString& data, int proformas) { measureList(data, proformas, repeat); });
        return measured && listed ? 0 : 1;
    });
}
