// A whole goods receipt handed on: turned into an issue (makeReceiptTransfer: the
// receipt's lines read, the issue numbered, one line per receipt line with its stock at
// the average cost, the receipt marked; one transaction), and its transfer pair written
// (exportReceipt: two container files written whole and renamed into place), read back
// and received as a goods receipt of another warehouse (readTransferPair,
// receiveTransfer; one transaction). Each against its floor: the SQLite C API with
// prepared statements doing the same reads and writes, on the store's own tables (the
// same columns with the row version and the sort keys of the Slovenian key parts, the
// same indexes, the same rows), its reads and writes through the sort keys as the
// store's:
// - the issue: the kind and the warehouse read; in one transaction the issue numbered
//   (record id and number) and its header written, the receipt's lines read, the
//   header read with the first line (invoiced) and for each line its warehouse (closed
//   period), the product read, the stock record read, the line written with the average cost (exact
//   decimals, 4 places), the stock record updated under its version or added; the
//   receipt marked;
// - the pair: the receipt and its lines read in one transaction and written into two
//   containers as the transfer files are (an SQLite file each under a name beside its
//   own: the data table with the sort keys, the keys made after the rows, the document
//   row, full sync, renamed into place, the folder synced), both read back as they are
//   (quick check, schema, document row, rows), the sending warehouse's partner and the
//   representative read, and in one transaction the duplicates looked for among the
//   kind's receipts, the receipt numbered and written, and each line posted as above but
//   under the next line number and at its net price.
// The rows the floors write are the service's, column for column, and the floor's files
// are the service's but for the time written in them.
//
// The receipt has 10,000 lines, half of their products with a stock record;
// ZV_BENCH_LINES chooses other sizes, ZV_BENCH_REPEAT the runs (1), each on folders of
// its own. Printed per size: the service's seconds, the floor's (medians of the runs)
// and the middle one of the runs' own ratios; only the ratio compares between runs.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "benchsupport.h"
#include "notefixture.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"
#include "platform/data/transfercontainer.h"
#include "purchasing/receipttransfer.h"
#include "purchasing/transferfiles.h"
#include "shell/globals.h"
#include "storefloor.h"

using namespace platform::data;

namespace {

using bench::bindKey;
using bench::check;
using bench::product;
using bench::seconds;

constexpr int kTransferKind = 16;
constexpr int kIssueKind = 31;
constexpr int kReceiptKind = 11;
constexpr int kOtherUnit = 2;

void buildReceipt(DataEnvironment& env, int lines)
{
    bench::NoteFixture f(env, {u"SFVRPROM", u"SFENOTE", u"SFENPAR", u"SFPARTN", u"SFPRODAJ", u"ARTIKLI", u"ZALOGA",
                               u"DOKUMENT", u"DOKPROME"});
    for (const auto& [mark, kind, sign] :
         {std::tuple{"N", kTransferKind, "+"}, std::tuple{"N", kReceiptKind, "+"}, std::tuple{"I", kIssueKind, "-"}})
        f.add(u"SFVRPROM", "kind", [&](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
            r.setInteger(u"VRSTAPROMETA", kind);
            r.setText(u"OPISPROMETA", QString::fromLatin1(mark) + QString::number(kind));
            r.setText(u"PROMETNAZALOGO", QString::fromLatin1(sign));
        });
    f.addWarehouse();
    f.add(u"SFENOTE", "warehouse", [](Record& r) {
        r.setInteger(u"ENOTA", kOtherUnit);
        r.setText(u"NAZIV", QStringLiteral("TRGOVINA"));
    });
    f.add(u"SFENPAR", "link", [](Record& r) {
        r.setInteger(u"ENOTA", bench::kUnit);
        r.setInteger(u"SIFRA", 7);
    });
    f.add(u"SFPARTN", "partner", [](Record& r) {
        r.setInteger(u"SIFRA", 7);
        r.setText(u"NAZIV", QStringLiteral("SKLADIŠČE"));
        r.setText(u"DDV", QStringLiteral("D"));
    });
    f.add(u"SFPRODAJ", "representative", [](Record& r) {
        r.setInteger(u"SIFRA", 1);
        r.setText(u"IME", QStringLiteral("REFERENT"));
    });
    for (int p = 0; p < lines; ++p) {
        f.add(u"ARTIKLI", "product", [p](Record& r) {
            r.setText(u"EAN", product(p));
            r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        });
        if (p % 2 == 0)
            f.add(u"ZALOGA", "stock", [p](Record& r) {
                r.setInteger(u"ENOTA", bench::kUnit);
                r.setText(u"EAN", product(p));
                r.setDecimal(u"ZALOGA", platform::Decimal(10));
                r.setDecimal(u"VREDNOSTZALOGE", platform::Decimal(80));
            });
    }
    f.add(u"DOKUMENT", "receipt", [](Record& r) {
        r.setInteger(u"ID", 1);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", bench::kUnit);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
        r.setInteger(u"VRSTAPROMETA", kTransferKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"DATUMDOKUMENTA", platform::today());
        r.setInteger(u"PARTNER", 7);
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    });
    for (int p = 1; p <= lines; ++p)
        f.add(u"DOKPROME", "line", [p](Record& l) {
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", bench::kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            l.setInteger(u"VRSTAPROMETA", kTransferKind);
            l.setInteger(u"STEVILKADOKUMENTA", 1);
            l.setInteger(u"POSTAVKADOKUMENTA", p);
            l.setText(u"EAN", product(p - 1));
            l.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            l.setDecimal(u"KOLICINA", platform::Decimal(-(p % 7 + 1)));
            l.setDecimal(u"NABAVNACENA", platform::Decimal(8));
            l.setDecimal(u"POPUSTIRABATI", platform::Decimal(10));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            l.setInteger(u"DATUMDOKUMENTA", platform::today());
        });
    f.commit();
}

const stock::DocumentId kSource{QStringLiteral("V"), bench::kUnit, QStringLiteral("N"), kTransferKind, 1};

double issueService(DataEnvironment& env, int lines)
{
    DataContext context(env);
    purchasing::TransferOrder o;
    o.way = purchasing::TransferWay::Issue;
    o.source = kSource;
    o.vrstaProdaje = QStringLiteral("V");
    o.kind = kIssueKind;
    o.warehouse = bench::kUnit;
    o.date = platform::today();
    o.referent = 1;
    o.marks.stevilcenje = QStringLiteral("C");
    const auto start = std::chrono::steady_clock::now();
    const purchasing::TransferResult r = purchasing::makeReceiptTransfer(context, o);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.ok && r.lines == lines, "issue transfer");
    return s;
}

double pairService(DataEnvironment& env, const QString& drive, int lines)
{
    DataContext context(env);
    const purchasing::TransferPaths paths = purchasing::keyPaths(drive);
    const auto start = std::chrono::steady_clock::now();
    const purchasing::ExportResult written = purchasing::exportReceipt(context, kSource, paths);
    check(written.ok && written.lines == lines, "export");
    FileError error;
    const auto pair = purchasing::readTransferPair(context, paths, &error);
    check(pair.has_value(), "read pair");
    purchasing::ReceiveOrder o;
    o.list = {QStringLiteral("V"), QStringLiteral("N"), kReceiptKind, QStringLiteral("+"), kOtherUnit};
    o.today = platform::today();
    o.marks.stevilcenje = QStringLiteral("C");
    const purchasing::ReceiveResult r = purchasing::receiveTransfer(context, *pair, o);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (r.outcome != purchasing::ReceiveResult::Outcome::Made)
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.outcome == purchasing::ReceiveResult::Outcome::Made && r.lines == lines, "receive");
    return s;
}

// --- the floors ------------------------------------------------------------------------------

// The service's tables the floors work on, copied into a floor's database with their
// rows (bench::copyServiceTables).
const char* const kTables[] = {"dokument", "dokprome", "zaloga",  "artikli", "sfenote",
                               "sfvrprom", "sfenpar",  "sfpartn", "sfprodaj"};

void copyServiceTables(bench::FloorDatabase& db, const QString& serviceFolder)
{
    bench::copyServiceTables(db, serviceFolder, kTables);
    // The copy into the database file, as the service's rows are when it starts.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

using bench::RawRow;
using bench::RawValue;
using platform::Decimal;

QString textOf(const RawValue& v)
{
    const auto* t = std::get_if<std::string>(&v);
    return t ? QString::fromUtf8(t->data(), qsizetype(t->size())) : QString();
}

// A column's value copied out of a statement by the type SQLite gives it.
RawValue valueAt(sqlite3_stmt* s, int c)
{
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(s, c)};
    case SQLITE_FLOAT: return sqlite3_column_double(s, c);
    default: return bench::SqliteFloor::text(s, c);
    }
}

// A row of a store table: its row id, version and data columns.
struct StoredRow {
    std::int64_t id = 0;
    std::int64_t version = 0;
    RawRow values;
};

// A table of the store as the floors read and write it: its data columns in the table's
// order with their decimal places (as the data file's definition has them), and its
// sort-key columns with the column each keys.
class StoreTable {
public:
    StoreTable(bench::FloorDatabase& db, const Dictionary& dictionary, const char16_t* label, const char* table)
        : db_(db), name_(table)
    {
        const TableSpec spec =
            dictionary.layoutOf(*dictionary.find(QString::fromUtf16(label)))->tableSpec(QString::fromLatin1(table));
        sqlite3_stmt* all = db.prepare((std::string("SELECT * FROM ") + table + " LIMIT 0").c_str());
        std::vector<std::pair<std::string, Collation>> keyed;
        for (int c = 0; c < sqlite3_column_count(all); ++c) {
            const std::string column = sqlite3_column_name(all, c);
            if (column.rfind("zv_sortnc_", 0) == 0) {
                keyed.emplace_back(column.substr(10), Collation::SlovenianNoCase);
                keyNames_.push_back(column);
            } else if (column.rfind("zv_sort_", 0) == 0) {
                keyed.emplace_back(column.substr(8), Collation::Slovenian);
                keyNames_.push_back(column);
            } else if (column.rfind("zv_", 0) != 0) {
                int places = -1;
                for (const ColumnSpec& c : spec.columns)
                    if (c.name.compare(QString::fromStdString(column), Qt::CaseInsensitive) == 0)
                        places = c.places;
                at_[column] = int(columns_.size());
                columns_.push_back(column);
                places_.push_back(places);
                const char* type = sqlite3_column_decltype(all, c);
                texts_.push_back(type && std::string_view(type) == "TEXT");
            }
        }
        for (const auto& [column, collation] : keyed)
            keys_.push_back({at(column), collation});
        std::string list, marks;
        for (const std::string& c : columns_) {
            list += ", \"" + c + '"';
            marks += ", ?";
        }
        for (const std::string& k : keyNames_) {
            list += ", \"" + k + '"';
            marks += ", ?";
        }
        select_ = "SELECT zv_row, zv_version";
        for (const std::string& c : columns_)
            select_ += ", \"" + c + '"';
        select_ += " FROM " + name_ + ' ';
        insert_ = db.prepare(("INSERT INTO " + name_ + " (zv_version" + list + ") VALUES (?" + marks + ")").c_str());
    }

    const std::vector<std::string>& columns() const { return columns_; }
    int at(const std::string& column) const
    {
        const auto it = at_.find(column);
        check(it != at_.end(), column.c_str());
        return it->second;
    }
    // A statement reading whole rows: "SELECT zv_row, zv_version, <columns> FROM table " + rest.
    sqlite3_stmt* reading(const std::string& rest) { return db_.prepare((select_ + rest).c_str()); }

    // The rows of a bound statement of reading(), to its end; it is reset.
    static std::vector<StoredRow> rows(sqlite3_stmt* s)
    {
        std::vector<StoredRow> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back(rowOf(s));
        sqlite3_reset(s);
        return out;
    }
    static std::optional<StoredRow> first(sqlite3_stmt* s)
    {
        std::optional<StoredRow> out;
        if (sqlite3_step(s) == SQLITE_ROW)
            out = rowOf(s);
        sqlite3_reset(s);
        return out;
    }

    int places(const char* column) const { return places_[std::size_t(at(column))]; }
    RawRow blank() const
    {
        RawRow r;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            r.emplace_back(texts_[i] ? RawValue(std::string()) : RawValue(std::int64_t{0}));
        return r;
    }
    std::int64_t integer(const RawRow& r, const char* column) const
    {
        const auto* i = std::get_if<std::int64_t>(&r[std::size_t(at(column))]);
        return i ? *i : 0;
    }
    std::string text(const RawRow& r, const char* column) const
    {
        const auto* t = std::get_if<std::string>(&r[std::size_t(at(column))]);
        return t ? *t : std::string();
    }
    Decimal decimal(const RawRow& r, const char* column) const
    {
        return Decimal::fromScaled(integer(r, column), places_[std::size_t(at(column))]);
    }
    void set(RawRow& r, const char* column, std::int64_t v) const { r[std::size_t(at(column))] = v; }
    void set(RawRow& r, const char* column, const std::string& v) const { r[std::size_t(at(column))] = v; }
    void set(RawRow& r, const char* column, const Decimal& v) const
    {
        const int places = places_[std::size_t(at(column))];
        r[std::size_t(at(column))] = std::int64_t{v.toScaledInt64(places)};
    }

    // Inserts the row with its version and the sort keys of its key columns; its row id.
    std::int64_t insert(const RawRow& r, std::int64_t version)
    {
        sqlite3_bind_int64(insert_, 1, version);
        int place = 2;
        for (const RawValue& v : r)
            bench::SqliteFloor::bind(insert_, place++, v);
        std::vector<QByteArray> keys;
        keys.reserve(keys_.size());
        for (const Key& k : keys_) {
            keys.push_back(storeformat::sortKeyOf(textOf(r[std::size_t(k.column)]), k.collation));
            sqlite3_bind_blob(insert_, place++, keys.back().constData(), int(keys.back().size()), SQLITE_STATIC);
        }
        check(sqlite3_step(insert_) == SQLITE_DONE, "insert");
        sqlite3_reset(insert_);
        return sqlite3_last_insert_rowid(sqlite3_db_handle(insert_));
    }

private:
    struct Key {
        int column;
        Collation collation;
    };
    static StoredRow rowOf(sqlite3_stmt* s)
    {
        StoredRow row{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), {}};
        row.values.reserve(std::size_t(sqlite3_column_count(s) - 2));
        for (int c = 2; c < sqlite3_column_count(s); ++c)
            row.values.push_back(valueAt(s, c));
        return row;
    }

    bench::FloorDatabase& db_;
    std::string name_;
    std::vector<std::string> columns_, keyNames_;
    std::vector<int> places_;
    std::vector<bool> texts_;
    std::vector<Key> keys_;
    std::map<std::string, int> at_;
    std::string select_;
    sqlite3_stmt* insert_ = nullptr;
};

// A document's identity, bound as the store compares it: the texts by their sort keys.
struct Identity {
    std::string vrstaProdaje;
    int enota = 0;
    std::string oznaka;
    int vrstaPrometa = 0;
    int stevilka = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};
constexpr const char* kIdentityWhere =
    "WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 AND ENOTA = ?2 AND "
    "\"zv_sortnc_OZNAKADOKUMENTA\" = ?3 AND VRSTAPROMETA = ?4";

QByteArray sortKey(const std::string& text)
{
    return bench::sortKey(QString::fromStdString(text));
}

void bindIdentity(sqlite3_stmt* s, const Identity& d, bool withNumber = true)
{
    bindKey(s, 1, sortKey(d.vrstaProdaje));
    sqlite3_bind_int(s, 2, d.enota);
    bindKey(s, 3, sortKey(d.oznaka));
    sqlite3_bind_int(s, 4, d.vrstaPrometa);
    if (withNumber)
        sqlite3_bind_int(s, 5, d.stevilka);
}

// The reads and writes of the posting of documents and lines on the store's tables,
// prepared before the clock starts (as the service's are after its first record).
class StoreFloor {
public:
    StoreFloor(bench::FloorDatabase& db, const Dictionary& dictionary)
        : db(db),
          dokument(db, dictionary, u"DOKUMENT", "dokument"),
          dokprome(db, dictionary, u"DOKPROME", "dokprome"),
          zaloga(db, dictionary, u"ZALOGA", "zaloga")
    {
    }

    std::int64_t nextVersion() { return (std::int64_t{1} << 32) | ++writes_; }

    // A document's header, whole; its lines, whole, by number.
    std::optional<StoredRow> header(const Identity& d)
    {
        bindIdentity(readHeader_, d);
        return StoreTable::first(readHeader_);
    }
    std::vector<StoredRow> lines(const Identity& d)
    {
        bindIdentity(readLines_, d);
        return StoreTable::rows(readLines_);
    }
    // The next number of a kind's documents, the next record id, a document's next line.
    int nextNumber(const Identity& d)
    {
        bindIdentity(lastNumber_, d, false);
        const int n = sqlite3_step(lastNumber_) == SQLITE_ROW ? sqlite3_column_int(lastNumber_, 0) + 1 : 1;
        sqlite3_reset(lastNumber_);
        return n;
    }
    std::int64_t nextId()
    {
        const std::int64_t n = sqlite3_step(lastId_) == SQLITE_ROW ? sqlite3_column_int64(lastId_, 0) + 1 : 1;
        sqlite3_reset(lastId_);
        return n;
    }
    int nextLine(const Identity& d)
    {
        bindIdentity(lastLine_, d);
        const int n = sqlite3_step(lastLine_) == SQLITE_ROW ? sqlite3_column_int(lastLine_, 0) + 1 : 1;
        sqlite3_reset(lastLine_);
        return n;
    }
    // A new document's header: the document numbered (its kind's next number), a blank
    // row under the next record id with the document's identity.
    RawRow newHeader(Identity& d)
    {
        d.stevilka = nextNumber(d);
        RawRow header = dokument.blank();
        dokument.set(header, "ID", nextId());
        dokument.set(header, "VRSTAPRODAJE", d.vrstaProdaje);
        dokument.set(header, "ENOTA", std::int64_t{d.enota});
        dokument.set(header, "OZNAKADOKUMENTA", d.oznaka);
        dokument.set(header, "VRSTAPROMETA", std::int64_t{d.vrstaPrometa});
        dokument.set(header, "STEVILKADOKUMENTA", std::int64_t{d.stevilka});
        return header;
    }
    // A line given the identity of the document it moves to (its sales type kept).
    void moveLine(RawRow& line, const Identity& d) const
    {
        dokprome.set(line, "ENOTA", std::int64_t{d.enota});
        dokprome.set(line, "OZNAKADOKUMENTA", d.oznaka);
        dokprome.set(line, "VRSTAPROMETA", std::int64_t{d.vrstaPrometa});
        dokprome.set(line, "STEVILKADOKUMENTA", std::int64_t{d.stevilka});
    }
    // The kind of a mark: its stock sign.
    std::string kind(const char* mark, int kind)
    {
        bindKey(readKind_, 1, sortKey("V"));
        bindKey(readKind_, 2, sortKey(mark));
        sqlite3_bind_int(readKind_, 3, kind);
        check(sqlite3_step(readKind_) == SQLITE_ROW, "kind");
        const std::string sign = bench::SqliteFloor::text(readKind_, 0);
        sqlite3_reset(readKind_);
        return sign;
    }
    // A code list's one text of a code (the warehouse's closing day as text, the
    // warehouse's partner, the partner's VAT mark, the representative's name).
    std::optional<std::string> byCode(sqlite3_stmt* s, std::int64_t code)
    {
        sqlite3_bind_int64(s, 1, code);
        std::optional<std::string> out;
        if (sqlite3_step(s) == SQLITE_ROW)
            out = bench::SqliteFloor::text(s, 0);
        sqlite3_reset(s);
        return out;
    }
    // What the posting checks of a line's document: not invoiced (the header read with
    // the document's first line), not dated within its warehouse's closed period (the
    // warehouse read for each line).
    void checkHeader(const Identity& d)
    {
        if (!header_ || !(header_->of == d)) {
            bindIdentity(checkHeader_, d);
            check(sqlite3_step(checkHeader_) == SQLITE_ROW && sqlite3_column_int(checkHeader_, 0) != 1, "header");
            header_ = HeaderRead{d, sqlite3_column_int64(checkHeader_, 1), sqlite3_column_int64(checkHeader_, 2)};
            sqlite3_reset(checkHeader_);
        }
        if (header_->date > 0) {
            const auto closed = byCode(readUnit_, header_->unit);
            check(!closed || std::stoll(*closed) <= 0 || header_->date > std::stoll(*closed), "closed");
        }
    }
    bool isGoods(const std::string& ean)
    {
        bindKey(readProduct_, 1, sortKey(ean));
        const bool goods = sqlite3_step(readProduct_) == SQLITE_ROW && bench::SqliteFloor::text(readProduct_, 0) == "B";
        sqlite3_reset(readProduct_);
        return goods;
    }
    // A stock record's figures.
    struct Stock {
        std::int64_t id = 0, version = 0;
        Decimal quantity, value, lastPrice;
    };
    std::optional<Stock> stock(int unit, const std::string& ean)
    {
        sqlite3_bind_int(readStock_, 1, unit);
        bindKey(readStock_, 2, sortKey(ean));
        std::optional<Stock> out;
        if (sqlite3_step(readStock_) == SQLITE_ROW)
            out = Stock{sqlite3_column_int64(readStock_, 0), sqlite3_column_int64(readStock_, 1),
                        bench::SqliteFloor::decimalAt(readStock_, 2, zaloga.places("ZALOGA")),
                        bench::SqliteFloor::decimalAt(readStock_, 3, zaloga.places("VREDNOSTZALOGE")),
                        bench::SqliteFloor::decimalAt(readStock_, 4, zaloga.places("ZADNJANABCENA"))};
        sqlite3_reset(readStock_);
        return out;
    }
    // The document's mark, on the header as it is.
    void markDocument(const Identity& d, const char* status)
    {
        bindIdentity(readRow_, d);
        check(sqlite3_step(readRow_) == SQLITE_ROW, "document");
        const std::int64_t row = sqlite3_column_int64(readRow_, 0);
        sqlite3_reset(readRow_);
        sqlite3_bind_int64(markDocument_, 1, nextVersion());
        sqlite3_bind_text(markDocument_, 2, status, -1, SQLITE_STATIC);
        sqlite3_bind_int64(markDocument_, 3, row);
        check(sqlite3_step(markDocument_) == SQLITE_DONE, "mark");
        sqlite3_reset(markDocument_);
    }
    // Whether a kind's documents of the warehouse hold one of this partner, delivery-note
    // number and date (every header of the kind read).
    bool holds(const Identity& d, std::int64_t partner, const std::string& number, std::int64_t date)
    {
        bindIdentity(readHeaders_, d, false);
        bool found = false;
        while (sqlite3_step(readHeaders_) == SQLITE_ROW)
            found = found || (sqlite3_column_int64(readHeaders_, 0) == partner &&
                              bench::SqliteFloor::text(readHeaders_, 1) == number &&
                              sqlite3_column_int64(readHeaders_, 2) == date);
        sqlite3_reset(readHeaders_);
        return found;
    }

    // One line of a document with its stock, as the posting writes it: the document
    // checked, the product read, the stock record read, the line written (under the
    // document's next line number unless it keeps its own), the stock record written.
    // Average-costed lines move at the record's average to 4 places and keep it as
    // their price; the others move at their net price to 4 places, which becomes the
    // record's last purchase price.
    void postLine(RawRow& line, const Identity& d, int sign, bool averaged, bool numbered)
    {
        checkHeader(d);
        const std::string ean = dokprome.text(line, "EAN");
        std::optional<Stock> record;
        Decimal cost;
        const bool goods = isGoods(ean);
        const Decimal net = (Decimal(1) - dokprome.decimal(line, "POPUSTIRABATI") / Decimal(100)) *
                            dokprome.decimal(line, "NABAVNACENA");
        if (goods) {
            record = stock(d.enota, ean);
            if (!averaged || !record)
                cost = net.rounded(4);
            else if (record->quantity > Decimal() && record->value > Decimal())
                cost = *Decimal::divide(record->value, record->quantity, 4);
            else
                cost = record->lastPrice.rounded(4);
            if (averaged)
                dokprome.set(line, "NABAVNACENA", cost);
        }
        if (numbered)
            dokprome.set(line, "POSTAVKADOKUMENTA", std::int64_t{nextLine(d)});
        dokprome.insert(line, nextVersion());
        if (!goods)
            return;
        const Decimal quantity = dokprome.decimal(line, "KOLICINA");
        const bool found = record.has_value();
        if (!found)
            record = Stock{0, 0, Decimal(), Decimal(), averaged ? net : Decimal()};
        record->quantity = record->quantity + Decimal(sign) * quantity;
        record->value = record->quantity.isZero() ? Decimal() : record->value + Decimal(sign) * (quantity * cost);
        if (!averaged)
            record->lastPrice = cost;
        if (found) {
            sqlite3_bind_int64(updateStock_, 1, nextVersion());
            sqlite3_bind_int64(updateStock_, 2, record->quantity.toScaledInt64(zaloga.places("ZALOGA")));
            sqlite3_bind_int64(updateStock_, 3, record->value.toScaledInt64(zaloga.places("VREDNOSTZALOGE")));
            sqlite3_bind_int64(updateStock_, 4, record->lastPrice.toScaledInt64(zaloga.places("ZADNJANABCENA")));
            sqlite3_bind_int64(updateStock_, 5, record->id);
            sqlite3_bind_int64(updateStock_, 6, record->version);
            check(sqlite3_step(updateStock_) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(updateStock_)) == 1,
                  "update stock");
            sqlite3_reset(updateStock_);
        } else {
            RawRow added = zaloga.blank();
            zaloga.set(added, "ENOTA", std::int64_t{d.enota});
            zaloga.set(added, "EAN", ean);
            zaloga.set(added, "ZALOGA", record->quantity);
            zaloga.set(added, "VREDNOSTZALOGE", record->value);
            zaloga.set(added, "ZADNJANABCENA", record->lastPrice);
            zaloga.insert(added, nextVersion());
        }
    }

    bench::FloorDatabase& db;
    StoreTable dokument, dokprome, zaloga;
    sqlite3_stmt* readUnit_ = db.prepare("SELECT PROMETZAKLJUCENDODATUMA FROM sfenote WHERE ENOTA = ?1");
    sqlite3_stmt* readLink_ = db.prepare("SELECT SIFRA FROM sfenpar WHERE ENOTA = ?1");
    sqlite3_stmt* readPartner_ = db.prepare("SELECT DDV FROM sfpartn WHERE SIFRA = ?1");
    sqlite3_stmt* readSeller_ = db.prepare("SELECT IME FROM sfprodaj WHERE SIFRA = ?1");

private:
    static std::string where(const char* rest) { return std::string(kIdentityWhere) + rest; }

    std::int64_t writes_ = 0;
    struct HeaderRead {
        Identity of;
        std::int64_t date = 0, unit = 0;
    };
    std::optional<HeaderRead> header_;
    sqlite3_stmt* readHeader_ = dokument.reading(where(" AND STEVILKADOKUMENTA = ?5"));
    sqlite3_stmt* readLines_ = dokprome.reading(where(" AND STEVILKADOKUMENTA = ?5 ORDER BY POSTAVKADOKUMENTA"));
    sqlite3_stmt* readRow_ =
        db.prepare(("SELECT zv_row FROM dokument " + where(" AND STEVILKADOKUMENTA = ?5")).c_str());
    sqlite3_stmt* checkHeader_ = db.prepare(
        ("SELECT PRENOSNARACUN, DATUMDOKUMENTA, ENOTA FROM dokument " + where(" AND STEVILKADOKUMENTA = ?5")).c_str());
    sqlite3_stmt* readHeaders_ = db.prepare(("SELECT PARTNER, STEVILKADOBAVNICE, DATUMDOBAVNICE, STEVILKADOKUMENTA, "
                                             "DATUMDOKUMENTA FROM dokument " +
                                             where(" ORDER BY STEVILKADOKUMENTA"))
                                                .c_str());
    sqlite3_stmt* lastNumber_ = db.prepare(
        ("SELECT STEVILKADOKUMENTA FROM dokument " + where(" ORDER BY STEVILKADOKUMENTA DESC LIMIT 1")).c_str());
    sqlite3_stmt* lastId_ = db.prepare("SELECT ID FROM dokument ORDER BY ID DESC LIMIT 1");
    sqlite3_stmt* lastLine_ = db.prepare(("SELECT POSTAVKADOKUMENTA FROM dokprome " +
                                          where(" AND STEVILKADOKUMENTA = ?5 ORDER BY POSTAVKADOKUMENTA DESC LIMIT 1"))
                                             .c_str());
    sqlite3_stmt* readKind_ = db.prepare(
        "SELECT PROMETNAZALOGO FROM sfvrprom WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 AND "
        "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = ?3");
    sqlite3_stmt* readProduct_ = db.prepare("SELECT VRSTAIZDELKA FROM artikli WHERE \"zv_sortnc_EAN\" = ?1");
    sqlite3_stmt* readStock_ = db.prepare(
        "SELECT zv_row, zv_version, ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA FROM zaloga "
        "WHERE ENOTA = ?1 AND \"zv_sortnc_EAN\" = ?2");
    sqlite3_stmt* updateStock_ = db.prepare(
        "UPDATE zaloga SET zv_version = ?1, ZALOGA = ?2, VREDNOSTZALOGE = ?3, "
        "ZADNJANABCENA = ?4 WHERE zv_row = ?5 AND zv_version = ?6");
    sqlite3_stmt* markDocument_ = db.prepare("UPDATE dokument SET zv_version = ?1, STATUS = ?2 WHERE zv_row = ?3");
};

const Identity kSourceIdentity{"V", bench::kUnit, "N", kTransferKind, 1};

double issueFloor(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {});
    copyServiceTables(db, serviceFolder);
    StoreFloor f(db, dictionary);
    StoreTable& h = f.dokument;
    const auto start = std::chrono::steady_clock::now();
    // The kind and the warehouse, as the service reads them before it writes.
    check(f.kind("I", kIssueKind) == "-", "kind");
    check(f.byCode(f.readUnit_, bench::kUnit).has_value(), "warehouse");
    db.exec("BEGIN IMMEDIATE");
    // The issue's header under the next number and record id.
    Identity made{"V", bench::kUnit, "I", kIssueKind, 0};
    RawRow header = f.newHeader(made);
    h.set(header, "NACINDODELJEVANJASTEVILK", std::string("C"));
    h.set(header, "DATUMDOKUMENTA", std::int64_t{platform::today()});
    h.set(header, "REFERENT", std::int64_t{1});
    h.set(header, "STATUSPARTNERJA", std::string("N"));
    h.set(header, "LETONALOGA", QString::number(platform::civilFromDay(platform::today())->year).toStdString());
    h.insert(header, f.nextVersion());
    // The receipt's lines, each copied with its stock at the average cost.
    int made_ = 0;
    for (StoredRow& from : f.lines(kSourceIdentity)) {
        if (f.dokprome.integer(from.values, "POSTAVKADOKUMENTA") <= 0)
            continue;
        RawRow& to = from.values;
        const Decimal net = (Decimal(1) - f.dokprome.decimal(to, "POPUSTIRABATI") / Decimal(100)) *
                            f.dokprome.decimal(to, "NABAVNACENA");
        f.moveLine(to, made);
        f.dokprome.set(to, "NABAVNACENA", net);
        f.dokprome.set(to, "POPUSTIRABATI", Decimal());
        f.dokprome.set(to, "DATUMDOKUMENTA", std::int64_t{platform::today()});
        f.dokprome.set(to, "URAZAPISA", std::int64_t{0});
        f.dokprome.set(to, "STATUSRAZKNJ", std::int64_t{0});
        f.dokprome.set(to, "PROMETNAZALOGO", std::string("-"));
        f.dokprome.set(to, "NACINKNJIZENJA", std::int64_t{stock::postingMark(stock::PostingVariant::Transfer)});
        f.postLine(to, made, -1, true, false);
        ++made_;
    }
    // The receipt marked.
    f.markDocument(kSourceIdentity, "Z");
    db.exec("COMMIT");
    check(made_ == lines, "floor lines");
    return seconds(std::chrono::steady_clock::now() - start);
}

// --- the pair's files, as containers of the data layer ---------------------------------------

std::string quotedName(const QString& name)
{
    return '"' + name.toStdString() + '"';
}

const char* columnType(ColumnKind kind)
{
    return kind == ColumnKind::Text ? "TEXT" : kind == ColumnKind::Real ? "REAL" : "INTEGER";
}

void execOn(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str());
}

void syncPath(const QString& path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
    check(fd >= 0 && ::fsync(fd) == 0, "sync");
    ::close(fd);
}

// Writes `rows` (in the order of `spec`'s columns) into a container as the transfer files
// are: a database of its own under a name beside the target (rollback journal, full
// sync), its table with the sort keys of the key parts, the keys made after the rows, the
// document row; synced, renamed into place, the folder synced.
void writeContainer(const QString& target, const TableSpec& spec, const std::vector<const RawRow*>& rows,
                    const std::string& identity, std::int64_t id, std::int64_t lines)
{
    const QFileInfo info(target);
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp");
    sqlite3* c = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(temporary).constData(), &c,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) == SQLITE_OK,
          "container");
    const auto keys = storeformat::wantedSortKeys(spec);
    std::string create = "CREATE TABLE " + quotedName(spec.name) + " (";
    std::string insert = "INSERT INTO " + quotedName(spec.name) + " VALUES (";
    for (std::size_t i = 0; i < spec.columns.size() + keys.size(); ++i) {
        create += (i ? ", " : "") +
                  (i < spec.columns.size() ? quotedName(spec.columns[i].name) + ' ' + columnType(spec.columns[i].kind)
                                           : quotedName(storeformat::sortKeyColumn(
                                                 spec.columns[std::size_t(keys[i - spec.columns.size()].first)].name,
                                                 keys[i - spec.columns.size()].second)) +
                                                 " BLOB") +
                  " NOT NULL";
        insert += i ? ", ?" : "?";
    }
    execOn(c, "PRAGMA journal_mode=DELETE");
    execOn(c, "PRAGMA synchronous=FULL");
    execOn(c, "BEGIN");
    execOn(c, create + ")");
    sqlite3_stmt* add = bench::prepare(c, (insert + ")").c_str());
    for (const RawRow* row : rows) {
        int place = 1;
        for (const RawValue& v : *row)
            bench::SqliteFloor::bind(add, place++, v);
        std::vector<QByteArray> sortKeys;
        sortKeys.reserve(keys.size());
        for (const auto& [column, collation] : keys) {
            sortKeys.push_back(storeformat::sortKeyOf(textOf((*row)[std::size_t(column)]), collation));
            sqlite3_bind_blob(add, place++, sortKeys.back().constData(), int(sortKeys.back().size()), SQLITE_STATIC);
        }
        check(sqlite3_step(add) == SQLITE_DONE, "container row");
        sqlite3_reset(add);
    }
    sqlite3_finalize(add);
    for (const IndexSpec& ix : spec.indexes) {
        std::string sql =
            std::string(ix.unique && ix.uniqueUnlessZeroColumn < 0 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
            quotedName(ix.name) + " ON " + quotedName(spec.name) + " (";
        for (std::size_t i = 0; i < ix.parts.size(); ++i)
            sql +=
                (i ? ", " : "") + storeformat::partColumn(spec, ix.parts[i]) + (ix.parts[i].descending ? " DESC" : "");
        execOn(c, sql + ")");
    }
    execOn(c, std::string("CREATE TABLE ") + kContainerDocumentTable +
                  " (identity TEXT NOT NULL, id INTEGER NOT NULL, rows INTEGER NOT NULL, lines INTEGER NOT NULL, "
                  "format_version INTEGER NOT NULL, written_ms INTEGER NOT NULL)");
    sqlite3_stmt* document = bench::prepare(
        c, (std::string("INSERT INTO ") + kContainerDocumentTable + " VALUES (?, ?, ?, ?, ?, ?)").c_str());
    sqlite3_bind_text(document, 1, identity.c_str(), int(identity.size()), SQLITE_STATIC);
    sqlite3_bind_int64(document, 2, id);
    sqlite3_bind_int64(document, 3, std::int64_t(rows.size()));
    sqlite3_bind_int64(document, 4, lines);
    sqlite3_bind_int64(document, 5, kContainerFormatVersion);
    sqlite3_bind_int64(document, 6, QDateTime::currentMSecsSinceEpoch());
    check(sqlite3_step(document) == SQLITE_DONE, "container document");
    sqlite3_finalize(document);
    execOn(c, "COMMIT");
    check(sqlite3_close(c) == SQLITE_OK, "close container");
    syncPath(temporary, false);
    check(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0, "rename");
    syncPath(info.absolutePath(), true);
}

// Reads a container as the transfer files are read, in one snapshot: its first bytes, the
// quick check, its schema and columns, the document row, the rows by row id.
std::vector<RawRow> readContainer(const QString& path, const TableSpec& spec, std::int64_t& lines)
{
    {
        QFile f(path);
        check(f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16), "container file");
    }
    sqlite3* c = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
          "open container");
    execOn(c, "BEGIN");
    const auto all = [c](const std::string& sql, const std::function<void(sqlite3_stmt*)>& each) {
        sqlite3_stmt* s = bench::prepare(c, sql.c_str());
        while (sqlite3_step(s) == SQLITE_ROW)
            each(s);
        sqlite3_finalize(s);
    };
    bool ok = false;
    all("PRAGMA quick_check", [&](sqlite3_stmt* s) { ok = bench::SqliteFloor::text(s, 0) == "ok"; });
    check(ok, "quick check");
    int tables = 0;
    all("SELECT type, name, tbl_name FROM sqlite_master",
        [&](sqlite3_stmt* s) { tables += bench::SqliteFloor::text(s, 0) == "table"; });
    check(tables == 2, "tables");
    int columns = 0;
    for (const std::string& table : {quotedName(spec.name), std::string(kContainerDocumentTable)})
        all("PRAGMA table_info(" + table + ")", [&](sqlite3_stmt*) { ++columns; });
    check(columns == int(spec.columns.size() + storeformat::wantedSortKeys(spec).size()) + 6, "columns");
    all(std::string("SELECT identity, id, rows, lines, format_version, written_ms FROM ") + kContainerDocumentTable,
        [&](sqlite3_stmt* s) { lines = sqlite3_column_int64(s, 3); });
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < spec.columns.size(); ++i)
        sql += (i ? ", " : "") + quotedName(spec.columns[i].name);
    std::vector<RawRow> rows;
    all(sql + " FROM " + quotedName(spec.name) + " ORDER BY rowid", [&](sqlite3_stmt* s) {
        RawRow row;
        row.reserve(spec.columns.size());
        for (int i = 0; i < int(spec.columns.size()); ++i)
            row.push_back(valueAt(s, i));
        rows.push_back(std::move(row));
    });
    execOn(c, "COMMIT");
    sqlite3_close(c);
    return rows;
}

TableSpec specOf(const Dictionary& dictionary, const char* label)
{
    const QString name = QString::fromLatin1(label);
    return dictionary.layoutOf(*dictionary.find(name))->tableSpec(name);
}

double pairFloor(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {});
    copyServiceTables(db, serviceFolder);
    StoreFloor f(db, dictionary);
    const TableSpec headerSpec = specOf(dictionary, "WDOK");
    const TableSpec linesSpec = specOf(dictionary, "WDOKPROME");
    check(f.dokument.columns().size() == headerSpec.columns.size() &&
              f.dokprome.columns().size() == linesSpec.columns.size(),
          "container columns");
    const QString drive = QDir(folder).filePath(QStringLiteral("drive"));
    QDir().mkpath(drive);
    const purchasing::TransferPaths paths = purchasing::keyPaths(drive);
    StoreTable& h = f.dokument;
    const auto start = std::chrono::steady_clock::now();

    // The receipt and its lines in one read, into the two files: the lines first.
    db.exec("BEGIN");
    const auto source = f.header(kSourceIdentity);
    check(source.has_value(), "receipt");
    std::vector<StoredRow> sourceLines = f.lines(kSourceIdentity);
    db.exec("COMMIT");
    std::vector<const RawRow*> lineRows;
    for (const StoredRow& l : sourceLines)
        if (f.dokprome.integer(l.values, "POSTAVKADOKUMENTA") > 0)
            lineRows.push_back(&l.values);
    const std::string identity = "V/1/N/16/1";
    const std::int64_t id = h.integer(source->values, "ID");
    writeContainer(paths.lines, linesSpec, lineRows, identity, id, std::int64_t(lineRows.size()));
    writeContainer(paths.header, headerSpec, {&source->values}, identity, id, std::int64_t(lineRows.size()));

    // Read back.
    std::int64_t headerLines = 0, fileLines = 0;
    const std::vector<RawRow> pairHeader = readContainer(paths.header, headerSpec, headerLines);
    std::vector<RawRow> pairLines = readContainer(paths.lines, linesSpec, fileLines);
    check(pairHeader.size() == 1 && headerLines == fileLines && fileLines == std::int64_t(pairLines.size()), "pair");

    // The sending warehouse's partner and the representative; then the receipt, its
    // duplicates looked for in the same transaction.
    const auto link = f.byCode(f.readLink_, h.integer(pairHeader.front(), "ENOTA"));
    check(link.has_value(), "link");
    const std::int64_t partnerCode = std::stoll(*link);
    const auto partner = f.byCode(f.readPartner_, partnerCode);
    check(partner.has_value(), "partner");
    const auto seller = f.byCode(f.readSeller_, 1);
    db.exec("BEGIN IMMEDIATE");
    Identity made{"V", kOtherUnit, "N", kReceiptKind, 0};
    const std::string number = std::to_string(h.integer(pairHeader.front(), "STEVILKADOKUMENTA"));
    check(!f.holds(made, partnerCode, number, h.integer(pairHeader.front(), "DATUMDOKUMENTA")), "duplicate");
    RawRow header = f.newHeader(made);
    h.set(header, "DATUMDOKUMENTA", std::int64_t{platform::today()});
    h.set(header, "STEVILKADOBAVNICE", number);
    h.set(header, "DATUMDOBAVNICE", h.integer(pairHeader.front(), "DATUMDOKUMENTA"));
    h.set(header, "REFERENT", std::int64_t{1});
    h.set(header, "PREVZEL", seller ? *seller : std::string());
    h.set(header, "PARTNER", partnerCode);
    const std::string& vat = *partner;
    h.set(header, "STATUSPARTNERJA", vat.empty() ? std::string("N") : vat);
    h.set(header, "LETONALOGA", QString::number(platform::civilFromDay(platform::today())->year).toStdString());
    h.set(header, "NACINDODELJEVANJASTEVILK", std::string("C"));
    h.insert(header, f.nextVersion());
    int made_ = 0;
    for (RawRow& to : pairLines) {
        f.moveLine(to, made);
        f.dokprome.set(to, "DATUMDOKUMENTA", std::int64_t{platform::today()});
        f.dokprome.set(to, "URAZAPISA", std::int64_t{0});
        f.dokprome.set(to, "KOLICINA", -f.dokprome.decimal(to, "KOLICINA"));
        f.dokprome.set(to, "PROMETNAZALOGO", std::string("+"));
        f.dokprome.set(to, "NACINKNJIZENJA", std::int64_t{stock::postingMark(stock::PostingVariant::Receipt)});
        f.postLine(to, made, 1, false, true);
        ++made_;
    }
    db.exec("COMMIT");
    check(made_ == lines, "floor pair lines");
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        shell::globals().Stevilcenje = QStringLiteral("C");
        const int runs = bench::repeatsFrom(1);
        std::printf("%-30s %8s %5s %12s %12s %8s\n", "work", "lines", "runs", "service_s", "floor_s", "ratio");
        const auto print = [runs](const char* work, int lines, const bench::Comparison& c) {
            std::printf("%-30s %8d %5d %12.3f %12.3f %8.2f\n", work, lines, runs, c.service, c.floor, c.ratio);
            std::fflush(stdout);
        };
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "10000")) {
            // Each run on folders of its own: the floor, then the service.
            print("receipt into an issue", lines,
                  bench::compareRuns(dictionary, messages, runs, [&](bench::ScratchFolders& folders) {
                      buildReceipt(folders.env, lines);
                      const double floor = issueFloor(folders.floor, folders.service, dictionary, lines);
                      return std::pair{issueService(folders.env, lines), floor};
                  }));
            print("pair exported and received", lines,
                  bench::compareRuns(dictionary, messages, runs, [&](bench::ScratchFolders& folders) {
                      buildReceipt(folders.env, lines);
                      const QString drive = folders.path(QStringLiteral("drive"));
                      QDir().mkpath(drive);
                      const double floor = pairFloor(folders.floor, folders.service, dictionary, lines);
                      return std::pair{pairService(folders.env, drive, lines), floor};
                  }));
        }
    });
}
