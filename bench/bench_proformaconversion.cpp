// A pro-forma's conversions, each beside its floor:
// - into a delivery note (proforma::proformaIntoNote: one transaction, the pro-forma and
//   its lines read again, the note's header added, each covered line copied, posted by
//   the stock posting and marked) on a pro-forma of 2,000 lines of which 1,500 have
//   stock; the floor: plain SQLite (C API, prepared statements, a connection of its
//   own) writing the same header, the 1,500 lines, their stock updates and marks in one
//   transaction;
// - 2,000 marked lines into a supplier order with "PRNAR.TXT" (proforma::
//   proformaIntoOrder); the floor: plain SQLite writing the header and the lines in one
//   transaction and a plain file write of the same text.
// Between runs both are undone outside the timing (the documents made removed, stock
// and marks as before). Each run checks the count of lines it made.
// Printed: the median times of both and their ratio.
//
//   bench_proformaconversion             ZV_BENCH_LINES=2000 (comma-separated sizes)
//   ZV_BENCH_REPEAT=5                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "proforma/proformaconversion.h"

using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Status;

namespace {

// The floor's SQL repeats these values as literals ('V', 'P', 71, 1 and 1), so a change here has
// to be made in its queries as well.
const proforma::DocumentId kProforma{QStringLiteral("V"), 1, QStringLiteral("P"), 71, 1};

bool fill(platform::data::DataContext& context, int lines)
{
    if (!bench::addGoods(context, lines))
        return false;
    // Every fourth product has no stock: 3 of 4 lines are covered.
    if (!bench::addRecords(context, "ZALOGA", lines * 3 / 4, [](platform::data::Record& r, int k) {
            // Skips each product number that leaves 3 when divided by 4: k = 0, 1, 2 give 0, 1, 2,
            // then k = 3 gives 4 and k = 5 gives 6, while 3 and 7 are never produced.
            const int i = k / 3 * 4 + k % 3;
            r.setInteger(u"ENOTA", 1);
            r.setText(u"EAN", bench::productCode(i));
            // Line quantities run from 1 to 7, so 10 pieces cover any line whose product has a
            // stock record. With a value of 100 the cost per piece comes out as exactly 10. undo()
            // writes the same two figures back.
            r.setDecimal(u"ZALOGA", Decimal(10));
            r.setDecimal(u"VREDNOSTZALOGE", Decimal(100));
        }))
        return false;
    FileAccess& header = *context.file(u"DOKUMENT");
    FileAccess& items = *context.file(u"DOKPROME");
    FileAccess& kinds = *context.file(u"SFVRPROM");
    if (header.open() != Status::Ok || items.open() != Status::Ok || kinds.open() != Status::Ok)
        return false;
    platform::data::DataContext::Transaction tx(context);
    // Kind I/31 is the delivery note, whose sign takes goods out of stock, and kind L/41 is the
    // supplier order, which has no sign.
    for (const auto& [mark, kind, sign] : {std::tuple{"I", 31, "-"}, std::tuple{"L", 41, ""}}) {
        kinds.record().clear();
        kinds.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        kinds.record().setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
        kinds.record().setInteger(u"VRSTAPROMETA", kind);
        // The key fields are set before the fetch because it searches by them. A kind that is
        // already there stays as it is, and only a missing one is added.
        if (kinds.fetch(u"SFVRPROM:PRIMARYKEY", platform::data::Report::Quiet) != Status::Ok) {
            kinds.record().setText(u"PROMETNAZALOGO", QString::fromLatin1(sign));
            if (kinds.add() != Status::Ok)
                return false;
        }
    }
    header.record().clear();
    kProforma.setInto(header.record());
    header.record().setInteger(u"ID", bench::kFirstDocument * 10);
    header.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    header.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
    header.record().setInteger(u"PARTNER", 1);
    if (header.add() != Status::Ok)
        return false;
    for (int i = 1; i <= lines; ++i) {
        platform::data::Record& r = items.record();
        r.clear();
        kProforma.setInto(r);
        r.setInteger(u"POSTAVKADOKUMENTA", i);
        r.setText(u"EAN", bench::productCode(i - 1));
        r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(i - 1));
        r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        r.setDecimal(u"KOLICINA", Decimal(1 + i % 7));
        r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(1000 + 37 * i, 2));
        r.setDecimal(u"POPUSTIRABATI", Decimal(i % 10));
        r.setDecimal(u"STOPNJADDV", Decimal(22));
        if (items.add() != Status::Ok)
            return false;
    }
    return tx.commit() && header.close() == Status::Ok && items.close() == Status::Ok && kinds.close() == Status::Ok;
}

// The floor's connection, and the undoing of a run between the timings.
class Floor {
public:
    // Must run after the pro-forma is filled in and before the first conversion, because the
    // highest row numbers read here decide what undo() deletes.
    explicit Floor(const QString& database)
    {
        // Without the create flag a wrong path fails here instead of leaving a new, empty
        // database.
        if (sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor cannot open the database");
        // The program has its own connection to the same database, so a lock it still holds is
        // waited for, up to 2 seconds, before SQLite reports busy.
        sqlite3_busy_timeout(db_, 2000);
        headerColumns_ = columns("dokument");
        lineColumns_ = columns("dokprome");
        lastHeader_ = scalar("SELECT max(\"zv_row\") FROM \"dokument\"");
        lastLine_ = scalar("SELECT max(\"zv_row\") FROM \"dokprome\"");
        // The pro-forma's header row is the template from which note() and order() copy their own
        // headers.
        proformaRow_ = scalar(
            "SELECT \"zv_row\" FROM \"dokument\" WHERE \"VRSTAPROMETA\" = 71 AND "
            "\"STEVILKADOKUMENTA\" = 1 AND \"ENOTA\" = 1 ORDER BY \"zv_row\" DESC LIMIT 1");
    }
    // sqlite3_close refuses to close while statements are still open, which is why the methods
    // finalize the ones they prepare.
    ~Floor() { sqlite3_close(db_); }

    // The documents a run made removed, stock and marks as they were.
    void undo()
    {
        // IMMEDIATE takes the write lock at once, so a conflict shows up here and not halfway
        // through the changes.
        exec("BEGIN IMMEDIATE");
        // Rows added after the constructor ran have higher numbers than the ones it noted, so this
        // removes the documents of the program and of the floor alike.
        exec(("DELETE FROM \"dokument\" WHERE \"zv_row\" > " + std::to_string(lastHeader_)).c_str());
        exec(("DELETE FROM \"dokprome\" WHERE \"zv_row\" > " + std::to_string(lastLine_)).c_str());
        // note() reads only lines whose mark is 0, so without this reset the next note would find
        // no covered line left.
        exec("UPDATE \"dokprome\" SET \"PRENOSNADRUGDOKUMENT\" = 0 WHERE \"VRSTAPROMETA\" = 71");
        // The columns hold scaled integers: 10000 is 10.000 pieces with three places and 100.00 of
        // value with two, as fill() stored them.
        exec(
            "UPDATE \"zaloga\" SET \"ZALOGA\" = 10000, \"VREDNOSTZALOGE\" = 10000 WHERE \"ENOTA\" = 1 AND "
            "\"EAN\" LIKE '3901%'");
        exec("COMMIT");
    }
    // Counts the lines of one kind in the table itself, which checks a run independently of the
    // number it returned. It has to be called before the next undo().
    std::int64_t made(const char* mark, int kind)
    {
        return scalar(("SELECT count(*) FROM \"dokprome\" WHERE \"zv_row\" > " + std::to_string(lastLine_) +
                       " AND \"OZNAKADOKUMENTA\" = '" + mark + "' AND \"VRSTAPROMETA\" = " + std::to_string(kind))
                          .c_str());
    }

    // The note: header, covered lines with their cost, stock and marks, one transaction.
    int note()
    {
        exec("BEGIN IMMEDIATE");
        // Both numbers are read under the write lock, so no other connection can take them before
        // the header is written.
        const std::int64_t id = scalar("SELECT max(\"ID\") + 1 FROM \"dokument\"");
        // With no note yet, max gives NULL, which coalesce turns into 0, so the first note gets
        // number 1. As undo() deletes the notes, each run starts from the same number.
        const std::int64_t number = scalar(
            "SELECT coalesce(max(\"STEVILKADOKUMENTA\"), 0) + 1 FROM \"dokument\" WHERE \"OZNAKADOKUMENTA\" = "
            "'I' AND \"VRSTAPROMETA\" = 31 AND \"ENOTA\" = 1");
        const std::int64_t today = platform::today();
        // Columns not listed here, such as the customer, keep the pro-forma's values. A text
        // column and its zv_sortnc_ key have to be replaced together, because the lookups compare
        // the key and not the text.
        copyRow("dokument", headerColumns_, proformaRow_,
                {{"OZNAKADOKUMENTA", text("I")},
                 {"zv_sortnc_OZNAKADOKUMENTA", key("I")},
                 {"VRSTAPROMETA", "31"},
                 {"STEVILKADOKUMENTA", std::to_string(number)},
                 {"ID", std::to_string(id)},
                 {"DATUMDOKUMENTA", std::to_string(today)},
                 {"DATUMSTORITVE", std::to_string(today)},
                 {"PRENOSNARACUN", "0"},
                 {"TECAJVALUTE", "0"},
                 {"STEVILKADN", "0"}});
        // The left join keeps lines without a stock record and gives NULL for the stock columns.
        // The loop below writes to the tables being read here, but the copies are of kind 31 and
        // fail this filter, and a line is marked only after it has been read.
        sqlite3_stmt* lines = prepare(
            "SELECT l.\"zv_row\", l.\"KOLICINA\", z.\"zv_row\", z.\"ZALOGA\", z.\"VREDNOSTZALOGE\" FROM \"dokprome\" l "
            "LEFT JOIN \"zaloga\" z ON z.\"ENOTA\" = l.\"ENOTA\" AND z.\"zv_sortnc_EAN\" = l.\"zv_sortnc_EAN\" "
            "WHERE l.\"zv_sortnc_VRSTAPRODAJE\" = " + key("V") + " AND l.\"zv_sortnc_OZNAKADOKUMENTA\" = " + key("P") + " AND l.\"VRSTAPROMETA\" = 71 AND l.\"STEVILKADOKUMENTA\" = 1 AND l.\"ENOTA\" = 1 AND "
            "l.\"PRENOSNADRUGDOKUMENT\" = 0 ORDER BY l.\"POSTAVKADOKUMENTA\"");
        sqlite3_stmt* stock = prepare(
            "UPDATE \"zaloga\" SET \"ZALOGA\" = ?, \"VREDNOSTZALOGE\" = ?, \"zv_version\" = \"zv_version\" + 1 "
            "WHERE \"zv_row\" = ?");
        sqlite3_stmt* mark = prepare(
            "UPDATE \"dokprome\" SET \"PRENOSNADRUGDOKUMENT\" = 1, \"zv_version\" = \"zv_version\" + 1 WHERE "
            "\"zv_row\" = ?");
        // Prepared once for all lines: the note's number is fixed in the text, while the source
        // row (?1), the position (?2) and the two costs (?3, ?4) are bound for each line.
        sqlite3_stmt* copy = prepareCopy("dokprome", lineColumns_,
                                         {{"OZNAKADOKUMENTA", text("I")},
                                          {"zv_sortnc_OZNAKADOKUMENTA", key("I")},
                                          {"VRSTAPROMETA", "31"},
                                          {"STEVILKADOKUMENTA", std::to_string(number)},
                                          {"POSTAVKADOKUMENTA", "?2"},
                                          {"NABAVNACENA", "?3"},
                                          {"NABCENASTROSKI", "?4"},
                                          {"STATUSRAZKNJ", "1"},
                                          {"DATUMDOKUMENTA", std::to_string(today)},
                                          {"PROMETNAZALOGO", text("-")},
                                          {"PRENOSNADRUGDOKUMENT", "0"}});
        int position = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            // No stock record means the line is not covered. It is neither copied nor marked.
            if (sqlite3_column_type(lines, 2) == SQLITE_NULL)
                continue;
            // Quantities are stored with three places and values with two, so 2000 in the quantity
            // column is 2 pieces.
            const Decimal q = Decimal::fromScaled(sqlite3_column_int64(lines, 1), 3);
            const Decimal z = Decimal::fromScaled(sqlite3_column_int64(lines, 3), 3);
            const Decimal v = Decimal::fromScaled(sqlite3_column_int64(lines, 4), 2);
            // A line goes over whole or not at all; a quantity equal to the stock still passes.
            if (q > z)
                continue;
            const Decimal cost = z > Decimal() && v > Decimal() ? (v / z).rounded(4) : Decimal();
            sqlite3_bind_int64(copy, 1, sqlite3_column_int64(lines, 0));
            sqlite3_bind_int64(copy, 2, ++position);
            // The cost is rounded to four places but stored with six, so 10 is bound as 10000000;
            // the next column takes it with two places, as 1000.
            sqlite3_bind_int64(copy, 3, cost.toScaledInt64(6));
            sqlite3_bind_int64(copy, 4, cost.rounded(2).toScaledInt64(2));
            step(copy);
            sqlite3_bind_int64(stock, 1, (z - q).toScaledInt64(3));
            sqlite3_bind_int64(stock, 2, (v - q * cost).rounded(2).toScaledInt64(2));
            sqlite3_bind_int64(stock, 3, sqlite3_column_int64(lines, 2));
            step(stock);
            sqlite3_bind_int64(mark, 1, sqlite3_column_int64(lines, 0));
            // Marks the pro-forma's line, not the copy, whose own mark was set to 0 when it was
            // inserted.
            step(mark);
        }
        sqlite3_finalize(lines);
        sqlite3_finalize(copy);
        sqlite3_finalize(stock);
        sqlite3_finalize(mark);
        exec("COMMIT");
        return position;
    }

    // The order: header and every line, one transaction; then the file.
    int order(const QString& path)
    {
        exec("BEGIN IMMEDIATE");
        const std::int64_t id = scalar("SELECT max(\"ID\") + 1 FROM \"dokument\"");
        const std::int64_t number = scalar(
            "SELECT coalesce(max(\"STEVILKADOKUMENTA\"), 0) + 1 FROM \"dokument\" WHERE \"OZNAKADOKUMENTA\" = "
            "'L' AND \"VRSTAPROMETA\" = 41 AND \"ENOTA\" = 1");
        // Fewer columns are replaced than for the note, so the order keeps the pro-forma's dates
        // and partner.
        copyRow("dokument", headerColumns_, proformaRow_,
                {{"OZNAKADOKUMENTA", text("L")},
                 {"zv_sortnc_OZNAKADOKUMENTA", key("L")},
                 {"VRSTAPROMETA", "41"},
                 {"STEVILKADOKUMENTA", std::to_string(number)},
                 {"ID", std::to_string(id)}});
        // Neither stock nor the mark is looked at: every line goes into the order, and its mark is
        // left unchanged. Columns 1 to 7 are the fields of the text file, in their order there.
        sqlite3_stmt* lines = prepare(
            "SELECT \"zv_row\", \"VRSTAPRODAJE\", \"OZNAKADOKUMENTA\", \"VRSTAPROMETA\", \"STEVILKADOKUMENTA\", "
            "\"ENOTA\", \"POSTAVKADOKUMENTA\", \"EAN\" FROM \"dokprome\" WHERE \"zv_sortnc_VRSTAPRODAJE\" = " + key("V") + " AND \"zv_sortnc_OZNAKADOKUMENTA\" = " + key("P") + " AND \"VRSTAPROMETA\" = 71 AND "
            "\"STEVILKADOKUMENTA\" = 1 AND \"ENOTA\" = 1 ORDER BY \"POSTAVKADOKUMENTA\"");
        // The copied lines lose the pro-forma's discount and start unmarked. Only the source row
        // and the position are bound for each line.
        sqlite3_stmt* copy = prepareCopy("dokprome", lineColumns_,
                                         {{"OZNAKADOKUMENTA", text("L")},
                                          {"zv_sortnc_OZNAKADOKUMENTA", key("L")},
                                          {"VRSTAPROMETA", "41"},
                                          {"STEVILKADOKUMENTA", std::to_string(number)},
                                          {"POSTAVKADOKUMENTA", "?2"},
                                          {"POPUSTIRABATI", "0"},
                                          {"PRENOSNADRUGDOKUMENT", "0"}});
        QByteArray file;
        int position = 0;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            sqlite3_bind_int64(copy, 1, sqlite3_column_int64(lines, 0));
            sqlite3_bind_int64(copy, 2, ++position);
            step(copy);
            // Copies the text, because SQLite's pointer is valid only until the next step. A NULL
            // column becomes an empty field.
            const auto column = [&](int c) {
                return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(lines, c)));
            };
            // Each field is quoted, and the numbers are padded on the left to 2, 8, 6 and 6
            // characters; a longer number is not cut. The first line starts "V","P","71","
            // 1","     1","     1" and ends with the trimmed product code. These fields identify
            // the pro-forma's line, not the order's.
            file += '"' + column(1) + "\",\"" + column(2) + "\",\"" +
                    QByteArray::number(sqlite3_column_int64(lines, 3)).rightJustified(2) + "\",\"" +
                    QByteArray::number(sqlite3_column_int64(lines, 4)).rightJustified(8) + "\",\"" +
                    QByteArray::number(sqlite3_column_int64(lines, 5)).rightJustified(6) + "\",\"" +
                    QByteArray::number(sqlite3_column_int64(lines, 6)).rightJustified(6) + "\",\"" +
                    column(7).trimmed() + "\"\r\n";
        }
        sqlite3_finalize(lines);
        sqlite3_finalize(copy);
        // The file is written only after the commit, so a failure in the database leaves no file
        // from this run.
        exec("COMMIT");
        QFile out(path);
        // Opening for writing only empties the file left by the previous run, so each run writes
        // the whole text again.
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            throw std::runtime_error("the floor cannot write its file");
        return position;
    }

private:
    // Puts quotes around the text without escaping any inside it, so it is only for constants such
    // as "I" or "-".
    static std::string text(const char* s) { return std::string("'") + s + "'"; }
    // Gives the sort key as a blob literal in hexadecimal. SQLite never treats a text as equal to
    // a blob, so a plain quoted string would match no row.
    static std::string key(const char* s)
    {
        const QByteArray k = platform::sortKeySlovenianNoCase(QString::fromLatin1(s)).toHex();
        return "X'" + k.toStdString() + "'";
    }
    // The names come from the table itself, so a copy carries over every column without listing
    // them here. zv_row is left out so that SQLite gives the copy a row number of its own.
    std::vector<std::string> columns(const char* table)
    {
        std::vector<std::string> out;
        sqlite3_stmt* s = prepare(std::string("PRAGMA table_info(\"") + table + "\")");
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            if (name != "zv_row")
                out.push_back(name);
        }
        sqlite3_finalize(s);
        return out;
    }
    // A copy of row `row` of `table` with the values of `set` (SQL literals) instead.
    void copyRow(const char* table, const std::vector<std::string>& cols, std::int64_t row,
                 const std::vector<std::pair<std::string, std::string>>& set)
    {
        // If the row does not exist, the SELECT yields nothing and the insert adds no row, without
        // an error.
        sqlite3_stmt* s = prepareCopy(table, cols, set);
        sqlite3_bind_int64(s, 1, row);
        step(s);
        sqlite3_finalize(s);
    }
    // The copy of the row numbered ?1, the values of `set` (SQL literals, parameters ?2 ...) instead.
    sqlite3_stmt* prepareCopy(const char* table, const std::vector<std::string>& cols,
                              const std::vector<std::pair<std::string, std::string>>& set)
    {
        // Both lists are built in one pass so that names and values stay in step. For columns A
        // and B with B set to 31 the statement reads INSERT INTO "t" ("A", "B") SELECT "A", 31
        // FROM "t" WHERE "zv_row" = ?1. A name in `set` that the table lacks has no effect.
        std::string names, values;
        for (const std::string& c : cols) {
            names += (names.empty() ? "\"" : ", \"") + c + "\"";
            std::string value = "\"" + c + "\"";
            for (const auto& [field, literal] : set)
                if (field == c)
                    value = literal;
            values += (values.empty() ? "" : ", ") + value;
        }
        return prepare(std::string("INSERT INTO \"") + table + "\" (" + names + ") SELECT " + values + " FROM \"" +
                       table + "\" WHERE \"zv_row\" = ?1");
    }
    // Returns the first column of the first row, or 0 when there is no row or the value is NULL.
    std::int64_t scalar(const char* sql)
    {
        sqlite3_stmt* s = prepare(sql);
        const std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_finalize(s);
        return v;
    }
    // For statements that return no rows. The reset is needed because SQLite rejects new bindings
    // on a statement that has been stepped and not reset; the old bindings survive it.
    void step(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(s);
    }
    // The caller owns the statement and has to finalize it.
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
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + ": " + sql);
    }

    sqlite3* db_ = nullptr;
    std::vector<std::string> headerColumns_, lineColumns_;
    // The two highest row numbers are fixed at construction; rows above them belong to a run.
    std::int64_t lastHeader_ = 0, lastLine_ = 0, proformaRow_ = 0;
};

void measure(const QString& data, int lines, int repeat)
{
    bench::OpenedFolder folder(data);
    folder.globals().Stevilcenje = QStringLiteral("C");
    const auto context = folder.windowContext(QStringLiteral("bench"));
    // Created before the loop, while the pro-forma is the last document written, so that undo()
    // has the right starting point.
    Floor floor(folder.database);
    // Holds the program's text file and the floor's, and is deleted with both when the measurement
    // ends.
    QTemporaryDir files;
    // Agrees with the stock fill() creates: 2000 - 500 = 1500 lines.
    const int covered = lines - lines / 4;
    // The order takes line positions, which count from 1, and here all of them are marked.
    std::vector<std::int64_t> marked;
    for (int i = 1; i <= lines; ++i)
        marked.push_back(i);
    proforma::OrderChoices choices;
    choices.enota = 1;
    choices.supplier = 1;
    choices.stevilcenje = QStringLiteral("C");
    bench::Figure note, order;
    // Each of the four timings follows its own undo(), so program and floor start with full stock,
    // no marks and no documents from earlier conversions.
    for (int r = 0; r < repeat; ++r) {
        floor.undo();
        note.program.push_back(bench::micros([&] {
            const auto result = proforma::proformaIntoNote(context->data(), kProforma, 31);
            // A wrong count stops the benchmark, since times for different amounts of work could
            // not be compared.
            if (!result.ok() || result.lines != covered)
                throw std::runtime_error("the note failed: " + result.text.toStdString());
        }));
        floor.undo();
        note.floor.push_back(bench::micros([&] {
            if (floor.note() != covered)
                throw std::runtime_error("the floor's note differs");
        }));
        // Checked outside the timing, so that the extra query does not count against the floor.
        if (floor.made("I", 31) != covered)
            throw std::runtime_error("the floor's note lines differ");
        floor.undo();
        order.program.push_back(bench::micros([&] {
            // Lines without stock count here too, so all of them are expected and not just the
            // covered ones.
            const auto result = proforma::proformaIntoOrder(context->data(), kProforma, marked, choices, files.path());
            if (!result.ok() || !result.fileWritten || result.lines != lines)
                throw std::runtime_error("the order failed: " + result.text.toStdString());
        }));
        floor.undo();
        order.floor.push_back(bench::micros([&] {
            if (floor.order(QDir(files.path()).filePath(QStringLiteral("FLOOR.TXT"))) != lines)
                throw std::runtime_error("the floor's order differs");
        }));
    }
    // Removes the last order as well, leaving the documents, stock and marks as they were before
    // the first run.
    floor.undo();
    std::printf("%-8s %-26s %12s %12s %8s\n", "lines", "operation", "program_us", "floor_us", "ratio");
    std::printf("%-8d %-26s", lines, "into a delivery note");
    note.print();
    std::printf("%-8d %-26s", lines, "into an order, PRNAR.TXT");
    order.print();
}

}  // namespace

// The 5 is the number of runs when ZV_BENCH_REPEAT does not set another. The exit code is 1 if
// measureEachSize reports a failure.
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
