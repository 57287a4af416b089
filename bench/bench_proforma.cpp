// The carry-over of a pro-forma's total discount into its lines (proforma::repriceLines:
// one transaction, the pro-forma read again, every line read, worked out by the line
// form's rule and written back by its key) on a pro-forma of 2,000 lines, beside the
// floor: plain SQLite (C API, prepared statements, a connection of its own) updating
// the same lines in one transaction with the same values worked out in the exact
// decimal type. Each run changes the total (5 %, 6 %, ...), so every line is written;
// after each run both must have left the same discounts and prices, or the run stops.
// Printed: the median times of both and their ratio.
//
//   bench_proforma                       ZV_BENCH_LINES=2000 (comma-separated sizes)
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include <QApplication>

#include "benchsupport.h"
#include "invoices/amounts.h"
#include "largefolder.h"
#include "platform/core/text.h"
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
            const Decimal gross = invoices::lineFormAmounts(l, Decimal()).grossUnitPrice;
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
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 5, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_LINES", "2000"), "lines", QString(), {},
            [](platform::data::DataContext& context, int lines) { return fill(context, lines); },
            [&](const QString& data, int lines) { measure(data, lines, repeat); });
        return measured ? 0 : 1;
    });
}
