// The list controller on a file of 10,000 and of 1,000,000 records, each operation
// beside its floor measured in the same run: the same rows read by a keyset query
// through the SQLite C API with prepared statements on a connection of its own
// (the index of the list's key, every column of each row copied out). Operations:
// opening at the first and at the last row, Down past the page's end, paging down
// 100 times, an incremental locator, and the return from a form positioned on the
// changed record. Each reports its time, the floor's ("floor_us") and their
// ratio; a list reads pages through a key from a known position, so both sizes
// should cost about the same. A list sorted by a column that no key holds (opened on
// its first row, then Page Down) is timed beside SQLite ordering the same column the
// same way (ORDER BY the column and the row id, a keyset step past the page's last
// row); neither has an index on the column, since the program makes none. A list of
// documents sorted by their owner's name, read from the owners' file (of a hundredth as
// many owners, a few documents without one), is timed beside SQLite reading the same
// LEFT JOIN in the same order (the name's sort key, a document without an owner as by a
// blank name, then the row id) the same way, with the same indexes.
// Such a list of a large file takes its order once: its first page after a click on the
// heading (the list opened sorted) is timed beside SQLite ordering every row of the same
// order once, and Home, Page Down, Page Up and End in it beside the same pages read from a
// copy of the rows with an index on the sorted value (the floor's own table).
//
//   bench_list --benchmark_min_time=0.2
// ZV_BENCH_PLAN=1 prints the floor's queries with their query plans.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QTemporaryDir>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"

#include "benchsupport.h"
#include "sqlitefloor.h"

using namespace platform;
using namespace platform::ui;
using data::FieldType;

namespace {

constexpr int kPage = 30;

data::FieldDef field(std::string_view name, FieldType type, int size = 0)
{
    data::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

const std::vector<data::FileDef>& files()
{
    static const std::vector<data::FileDef> defs = [] {
        data::FileDef d;
        d.label = "NAMES";
        d.prefix = "NAM";
        d.defaultName = "NAMES.TPS";
        d.version = 1;
        d.fields = {field("CODE", FieldType::U32), field("NAME", FieldType::Text, 40), field("GRP", FieldType::U16),
                    field("SCORE", FieldType::U32)};
        d.keys = {data::KeyDef{"NAM:CODEKEY", " PO ŠIFRI", true, true, true, {{"CODE"}}, 1},
                  data::KeyDef{"NAM:NAMEKEY", " PO NAZIVU", false, false, true, {{"NAME"}}}};
        data::FileDef docs;
        docs.label = "DOCS";
        docs.prefix = "DOC";
        docs.defaultName = "DOCS.TPS";
        docs.version = 1;
        docs.fields = {field("NUMBER", FieldType::U32), field("OWNER", FieldType::U32)};
        docs.keys = {data::KeyDef{"DOC:NUMBERKEY", " PO ŠTEVILKI", true, true, true, {{"NUMBER"}}}};
        data::FileDef owners;
        owners.label = "OWNERS";
        owners.prefix = "OWN";
        owners.defaultName = "OWNERS.TPS";
        owners.version = 1;
        owners.fields = {field("CODE", FieldType::U32), field("NAME", FieldType::Text, 40)};
        owners.keys = {data::KeyDef{"OWN:CODEKEY", " PO ŠIFRI", true, true, true, {{"CODE"}}},
                       data::KeyDef{"OWN:NAMEKEY", " PO NAZIVU", false, false, true, {{"NAME"}}}};
        return std::vector<data::FileDef>{d, docs, owners};
    }();
    return defs;
}

// --- the floor -------------------------------------------------------------------------

using bench::Blob;
using bench::RawRow;
using bench::RawValue;

// Keyset reads of the table through its index by name, on a connection of its own
// with the layer's page cache. The index's column (the name's sort key) is read from
// the database, so the floor orders as the layer's index does; a name typed or written
// gets its sort key as the layer gives it.
class RawKeyset : public bench::SqliteFloor {
public:
    RawKeyset(const QString& databaseFile, const std::string& table) : SqliteFloor(databaseFile, Access::ReadWrite)
    {
        exec((std::string("PRAGMA synchronous=") + platform::data::kSynchronous).c_str());
        // The key by name: the table's one index that is not unique; its key columns,
        // with their collations, then the row id.
        std::string index;
        query("PRAGMA index_list(\"" + table + "\")", [&](sqlite3_stmt* s) {
            if (sqlite3_column_int(s, 2) == 0)
                index = text(s, 1);
        });
        std::vector<std::string> order;
        query("PRAGMA index_xinfo(\"" + index + "\")", [&](sqlite3_stmt* s) {
            if (sqlite3_column_int(s, 5) == 0 || sqlite3_column_int(s, 1) < 0)
                return;
            if (sqlite3_column_int(s, 3) != 0)
                throw std::runtime_error("the floor reads ascending keys only");
            keyColumns_.push_back(sqlite3_column_int(s, 1));
            keyName_ = text(s, 2);
            order.push_back("\"" + keyName_ + "\" COLLATE " + text(s, 4));
        });
        if (order.size() != 1)
            throw std::runtime_error("the floor reads keys of one column");
        const std::string& key = order.front();
        const std::string from = "SELECT * FROM \"" + table + "\" ";
        const std::string forward = " ORDER BY " + key + ", rowid LIMIT ?";
        first_ = prepare(from + forward);
        last_ = prepare(from + "ORDER BY " + key + " DESC, rowid DESC LIMIT ?");
        after_ = prepare(from + "WHERE " + key + " >= ?1 AND (" + key + " > ?1 OR rowid > ?2)" + forward);
        from_ = prepare(from + "WHERE " + key + " >= ?1 AND (" + key + " > ?1 OR rowid >= ?2)" + forward);
        atOrAfter_ = prepare(from + "WHERE " + key + " >= ?" + forward);
        byId_ = prepare(from + "WHERE rowid = ?");
        update_ = prepare("UPDATE \"" + table + "\" SET \"NAME\" = ?, \"" + keyName_ +
                          "\" = ?, \"zv_version\" = \"zv_version\" + 1 WHERE rowid = ? AND \"zv_version\" = ?");
        // The table's columns as SELECT * gives them: the row id and version lead.
        columns_ = columnNames(table);
    }
    RawKeyset(const RawKeyset&) = delete;
    RawKeyset& operator=(const RawKeyset&) = delete;

    std::vector<RawRow> firstPage(int rows) { return run(first_, rows); }
    std::vector<RawRow> lastPage(int rows) { return run(last_, rows); }
    // The rows after (from) a row in the key, the row's key values and id bound.
    std::vector<RawRow> after(const RawRow& row, int rows) { return run(after_, rows, &row); }
    std::vector<RawRow> from(const RawRow& row, int rows) { return run(from_, rows, &row); }
    std::vector<RawRow> atOrAfter(const QString& name, int rows)
    {
        const QByteArray key = sortKeySlovenianNoCase(name);
        sqlite3_bind_blob(atOrAfter_, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        return run(atOrAfter_, rows, nullptr, 2);
    }
    RawRow byId(std::int64_t id)
    {
        sqlite3_bind_int64(byId_, 1, id);
        auto rows = run(byId_, -1, nullptr, 2);
        return rows.empty() ? RawRow{} : rows.front();
    }
    // The name and its sort key written over a row of a known version; the row then
    // holds what was written.
    bool update(RawRow& row, const QString& name)
    {
        const QByteArray text = name.toUtf8(), key = sortKeySlovenianNoCase(name);
        sqlite3_bind_text(update_, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(update_, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update_, 3, std::get<std::int64_t>(row[0]));
        sqlite3_bind_int64(update_, 4, std::get<std::int64_t>(row[1]));
        const int rc = sqlite3_step(update_);
        sqlite3_reset(update_);
        if (rc != SQLITE_DONE || sqlite3_changes(handle()) != 1)
            return false;
        row[std::size_t(column("NAME"))] = text.toStdString();
        row[std::size_t(keyColumns_.front())] = Blob{key.toStdString()};
        std::get<std::int64_t>(row[1]) += 1;
        return true;
    }
    int column(const std::string& name) const
    {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i] == name)
                return int(i);
        throw std::runtime_error("no column " + name);
    }

    // The column of the name's sort key that the index holds.
    const std::string& keyName() const { return keyName_; }

private:
    // Binds the row's key values and id (when given) and the limit, then copies the
    // rows out.
    std::vector<RawRow> run(sqlite3_stmt* s, int limit, const RawRow* from = nullptr, int at = 1)
    {
        if (from) {
            for (int c : keyColumns_)
                bind(s, at++, (*from)[std::size_t(c)]);
            bind(s, at++, (*from)[0]);
        }
        if (limit >= 0)
            sqlite3_bind_int(s, at, limit);
        return rows(s);
    }

    sqlite3_stmt *first_ = nullptr, *last_ = nullptr, *after_ = nullptr, *from_ = nullptr, *atOrAfter_ = nullptr,
                 *byId_ = nullptr, *update_ = nullptr;
    std::vector<int> keyColumns_;  // into a row of SELECT *
    std::string keyName_;
    std::vector<std::string> columns_;
};

// Pages of the table in the order of one column and the row id, as SQLite orders them
// by itself: the first page, then the page past a row (its value and id bound).
class RawColumnOrder : public bench::SqliteFloor {
public:
    RawColumnOrder(const QString& databaseFile, const std::string& table, const std::string& column)
        : SqliteFloor(databaseFile, Access::ReadWrite)
    {
        exec((std::string("PRAGMA synchronous=") + platform::data::kSynchronous).c_str());
        const std::string order = " ORDER BY \"" + column + "\", rowid LIMIT ?";
        first_ = prepare("SELECT * FROM \"" + table + "\"" + order);
        after_ = prepare("SELECT * FROM \"" + table + "\" WHERE (\"" + column + "\", rowid) > (?1, ?2)" + order);
        const std::vector<std::string> columns = columnNames(table);
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == column)
                column_ = i;
    }
    RawColumnOrder(const RawColumnOrder&) = delete;
    RawColumnOrder& operator=(const RawColumnOrder&) = delete;

    std::vector<RawRow> firstPage(int rows)
    {
        sqlite3_bind_int(first_, 1, rows);
        return this->rows(first_);
    }
    std::vector<RawRow> after(const RawRow& row, int rows)
    {
        bind(after_, 1, row[column_]);
        bind(after_, 2, row[0]);
        sqlite3_bind_int(after_, 3, rows);
        return this->rows(after_);
    }

private:
    sqlite3_stmt *first_ = nullptr, *after_ = nullptr;
    std::size_t column_ = 0;
};

// Pages of documents in the order of their owner's name (its sort key, blank without an
// owner) and the row id, as SQLite reads the LEFT JOIN by itself: the first page, then
// the page past a row (its owner's sort key and its id bound).
class RawRelatedOrder : public bench::SqliteFloor {
public:
    explicit RawRelatedOrder(const QString& databaseFile) : SqliteFloor(databaseFile, Access::ReadWrite)
    {
        exec((std::string("PRAGMA synchronous=") + platform::data::kSynchronous).c_str());
        const QByteArray none = sortKeySlovenianNoCase(QString());
        blank_ = Blob{none.toStdString()};
        const std::string name = "COALESCE(\"o\".\"zv_sortnc_NAME\", X'" + none.toHex().toStdString() + "')";
        const std::string from =
            "SELECT \"d\".*, \"o\".* FROM \"docs\" AS \"d\" LEFT JOIN \"owners\" AS \"o\" ON \"o\".\"CODE\" = "
            "\"d\".\"OWNER\" ";
        const std::string order = " ORDER BY " + name + ", \"d\".rowid LIMIT ?";
        first_ = prepare(from + order);
        after_ = prepare(from + "WHERE (" + name + ", \"d\".rowid) > (?1, ?2)" + order);
        sortKey_ = std::size_t(columnCount("docs") + columnOf("owners", "zv_sortnc_NAME"));
    }
    RawRelatedOrder(const RawRelatedOrder&) = delete;
    RawRelatedOrder& operator=(const RawRelatedOrder&) = delete;

    std::vector<RawRow> firstPage(int rows)
    {
        sqlite3_bind_int(first_, 1, rows);
        return this->rows(first_);
    }
    std::vector<RawRow> after(const RawRow& row, int rows)
    {
        const RawValue& key = row[sortKey_];
        bind(after_, 1, std::holds_alternative<Blob>(key) ? key : RawValue{blank_});
        bind(after_, 2, row[0]);
        sqlite3_bind_int(after_, 3, rows);
        return this->rows(after_);
    }

private:
    sqlite3_stmt *first_ = nullptr, *after_ = nullptr;
    std::size_t sortKey_ = 0;  // the owner's name's sort key in a row of the join
    RawValue blank_;
};

// The floor of a list paging in a sorted order: the same rows, each with its sorted value
// as the column "sorted", copied once into a table of the floor's own with an index on that
// value, read in pages by the keyset (value, row id): the first and the last page, the
// page past a row and the page before one. Beside it, SQLite ordering every row of the
// list's own table once (their ids), as the list's first page after a click on a heading
// that no index serves must.
class RawIndexedOrder : public bench::SqliteFloor {
public:
    // `rows`: the rows with their sorted value; `ordered`: the ids of the list's table's
    // rows in the list's order.
    RawIndexedOrder(const QString& databaseFile, const std::string& table, const std::string& rows,
                    const std::string& ordered)
        : SqliteFloor(databaseFile, Access::ReadWrite)
    {
        exec((std::string("PRAGMA synchronous=") + platform::data::kSynchronous).c_str());
        const std::string t = "\"" + table + "\"";
        exec("DROP TABLE IF EXISTS " + t);
        exec("CREATE TABLE " + t + " AS " + rows);
        exec("CREATE INDEX \"" + table + "_sorted\" ON " + t + "(\"sorted\")");
        const std::string from = "SELECT rowid, * FROM " + t + " ";
        const std::string up = " ORDER BY \"sorted\", rowid LIMIT ?", down = " ORDER BY \"sorted\" DESC, rowid DESC LIMIT ?";
        first_ = prepare(from + up);
        last_ = prepare(from + down);
        after_ = prepare(from + "WHERE (\"sorted\", rowid) > (?1, ?2)" + up);
        before_ = prepare(from + "WHERE (\"sorted\", rowid) < (?1, ?2)" + down);
        ordered_ = prepare(ordered);
        sorted_ = std::size_t(1 + columnOf(table, "sorted"));
    }
    RawIndexedOrder(const RawIndexedOrder&) = delete;
    RawIndexedOrder& operator=(const RawIndexedOrder&) = delete;

    std::vector<RawRow> firstPage(int rows) { return page(first_, nullptr, rows); }
    std::vector<RawRow> lastPage(int rows) { return page(last_, nullptr, rows); }
    std::vector<RawRow> after(const RawRow& row, int rows) { return page(after_, &row, rows); }
    std::vector<RawRow> before(const RawRow& row, int rows) { return page(before_, &row, rows); }
    // Every row id of the list's table in its order: the number of rows.
    std::size_t orderAll()
    {
        std::size_t n = 0;
        int rc;
        while ((rc = sqlite3_step(ordered_)) == SQLITE_ROW)
            n += sqlite3_column_int64(ordered_, 0) != 0;
        sqlite3_reset(ordered_);
        check(rc);
        return n;
    }

private:
    std::vector<RawRow> page(sqlite3_stmt* s, const RawRow* past, int rows)
    {
        int at = 1;
        if (past) {
            bind(s, at++, (*past)[sorted_]);
            bind(s, at++, (*past)[0]);
        }
        sqlite3_bind_int(s, at, rows);
        return this->rows(s);
    }

    sqlite3_stmt *first_ = nullptr, *last_ = nullptr, *after_ = nullptr, *before_ = nullptr, *ordered_ = nullptr;
    std::size_t sorted_ = 0;  // in a row of the floor's table (after its row id)
};

// --- the list's file -------------------------------------------------------------------

// One data folder per size, filled once.
struct Store {
    QTemporaryDir folder;
    data::Dictionary dictionary{files()};
    data::DataEnvironment env{dictionary, [this](const data::FileDef& d) {
                                  return folder.filePath(QString::fromLatin1(d.defaultName).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseNAMES")};
    ListDeclaration declaration;
    ListDeclaration byScore;  // sorted by a column without a key
    ListDeclaration byName;   // sorted by the name's own value (its order taken once)
    std::unique_ptr<RawKeyset> raw;
    std::unique_ptr<RawColumnOrder> rawScore;
    std::unique_ptr<RawIndexedOrder> indexedScore;  // made when first asked for
    std::unique_ptr<RawIndexedOrder> indexedName;   // made when first asked for

    RawIndexedOrder& byScoreFloor()
    {
        if (!indexedScore)
            indexedScore = std::make_unique<RawIndexedOrder>(
                folder.filePath(QString::fromLatin1(data::kDatabaseFileName)), "floor_names",
                "SELECT *, \"SCORE\" AS \"sorted\" FROM \"names\"",
                "SELECT rowid FROM \"names\" ORDER BY \"SCORE\", rowid");
        return *indexedScore;
    }

    RawIndexedOrder& byNameFloor()
    {
        if (!indexedName) {
            const std::string key = "\"" + raw->keyName() + "\"";
            indexedName = std::make_unique<RawIndexedOrder>(
                folder.filePath(QString::fromLatin1(data::kDatabaseFileName)), "floor_names_by_name",
                "SELECT *, " + key + " AS \"sorted\" FROM \"names\"",
                "SELECT rowid FROM \"names\" ORDER BY " + key + ", rowid");
        }
        return *indexedName;
    }

    explicit Store(int rows)
    {
        data::FileAccess& f = *context.data().file(u"NAMES");
        bench::require(f.open(), "opening NAMES");
        for (int first = 1; first <= rows; first += 10000) {
            data::DataContext::Transaction tx(context.data());
            for (int i = first; i < first + 10000 && i <= rows; ++i) {
                f.record().clear();
                f.record().setInteger(u"CODE", i);
                f.record().setText(u"NAME", bench::spreadName(i, rows));
                f.record().setInteger(u"SCORE", (std::int64_t(i) * 7919) % (rows / 4 + 1));  // ties: four a value
                bench::require(f.add(), "adding a name");
            }
            (void)tx.commit();
        }
        declaration.procedure = QStringLiteral("BrowseNAMES");
        declaration.file = QStringLiteral("NAMES");
        declaration.sortOrders = {{QStringLiteral("NAZIV"), QStringLiteral("NAM:NAMEKEY"), LocatorKind::Incremental, {}}};
        declaration.columns = {column(QStringLiteral("ŠIFRA"), QStringLiteral("NAM:CODE"), QStringLiteral("@n7"), 7),
                               column(QStringLiteral("NAZIV"), QStringLiteral("NAM:NAME"), QStringLiteral("@s40"), 40)};
        declaration.form = [](WindowContext& ctx, Request, Continuation done) {
            data::FileAccess& file = *ctx.data().file(u"NAMES");
            file.record().setText(u"NAME", renamed(file.record().text(u"NAME")));
            done(file.update() == data::Status::Ok ? Response::Completed : Response::Cancelled);
        };
        byScore = declaration;
        byScore.procedure = QStringLiteral("BrowseNAMESByScore");
        byScore.columns.push_back(
            column(QStringLiteral("OCENA"), QStringLiteral("NAM:SCORE"), QStringLiteral("@n7"), 7).sortedByValue());
        byScore.defaultSortColumn = 3;
        byName = declaration;
        byName.procedure = QStringLiteral("BrowseNAMESByName");
        byName.columns.push_back(
            column(QStringLiteral("IME"), QStringLiteral("NAM:NAME"), QStringLiteral("@s40"), 40).sortedByValue());
        byName.defaultSortColumn = 3;
        raw = std::make_unique<RawKeyset>(folder.filePath(QString::fromLatin1(data::kDatabaseFileName)), "names");
        rawScore = std::make_unique<RawColumnOrder>(folder.filePath(QString::fromLatin1(data::kDatabaseFileName)),
                                                    "names", "SCORE");
    }

    static QString renamed(const QString& name)
    {
        return name.endsWith(u'x') ? name.chopped(1) : name + u'x';
    }
};

// The message service the layer reports through, set up once for every store.
void quietMessages()
{
    static ScriptedMessageService messages;
}

// Documents of owners, a hundredth as many (at least 100) owners as documents, every
// name twice; one document in 50 names no owner. One data folder per size, filled once.
struct RelatedStore {
    QTemporaryDir folder;
    data::Dictionary dictionary{files()};
    data::DataEnvironment env{dictionary, [this](const data::FileDef& d) {
                                  return folder.filePath(QString::fromLatin1(d.defaultName).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseDOCS")};
    ListDeclaration byOwner;
    ListDeclaration joinedByOwner;  // a list over the view of documents and owners, by the owner's name
    std::unique_ptr<RawRelatedOrder> raw;
    std::unique_ptr<RawIndexedOrder> indexed;  // made when first asked for

    RawIndexedOrder& byOwnerFloor()
    {
        if (!indexed) {
            const std::string name = "COALESCE(\"o\".\"zv_sortnc_NAME\", X'" +
                                     sortKeySlovenianNoCase(QString()).toHex().toStdString() + "')";
            const std::string join =
                " FROM \"docs\" AS \"d\" LEFT JOIN \"owners\" AS \"o\" ON \"o\".\"CODE\" = \"d\".\"OWNER\"";
            indexed = std::make_unique<RawIndexedOrder>(
                folder.filePath(QString::fromLatin1(data::kDatabaseFileName)), "floor_docs",
                "SELECT \"d\".*, " + name + " AS \"sorted\"" + join + " ORDER BY \"d\".rowid",
                "SELECT \"d\".rowid" + join + " ORDER BY " + name + ", \"d\".rowid");
        }
        return *indexed;
    }

    explicit RelatedStore(int rows)
    {
        const int owners = std::max(100, rows / 100);
        data::FileAccess& o = *context.data().file(u"OWNERS");
        bench::require(o.open(), "opening OWNERS");
        {
            data::DataContext::Transaction tx(context.data());
            for (int i = 1; i <= owners; ++i) {
                o.record().clear();
                o.record().setInteger(u"CODE", i);
                o.record().setText(u"NAME", bench::spreadName(1 + i / 2, owners));
                bench::require(o.add(), "adding an owner");
            }
            (void)tx.commit();
        }
        data::FileAccess& d = *context.data().file(u"DOCS");
        bench::require(d.open(), "opening DOCS");
        for (int first = 1; first <= rows; first += 10000) {
            data::DataContext::Transaction tx(context.data());
            for (int i = first; i < first + 10000 && i <= rows; ++i) {
                d.record().clear();
                d.record().setInteger(u"NUMBER", i);
                d.record().setInteger(u"OWNER", i % 50 == 0 ? 0 : 1 + (std::int64_t(i) * 7919) % owners);
                bench::require(d.add(), "adding a document");
            }
            (void)tx.commit();
        }
        (void)d.close();
        (void)o.close();
        byOwner.procedure = QStringLiteral("BrowseDOCS");
        byOwner.file = QStringLiteral("DOCS");
        byOwner.sortOrders = {{QStringLiteral("ŠTEVILKA"), QStringLiteral("DOC:NUMBERKEY"), LocatorKind::None, {}}};
        byOwner.columns = {column(QStringLiteral("ŠTEVILKA"), QStringLiteral("DOC:NUMBER"), QStringLiteral("@n7"), 7),
                           column(QStringLiteral("LASTNIK"), {}, QStringLiteral("@s40"), 40)
                               .sortedByRelated({QStringLiteral("OWNERS"),
                                                 QStringLiteral("OWN:CODEKEY"),
                                                 {QStringLiteral("DOC:OWNER")},
                                                 QStringLiteral("OWN:NAME")})};
        byOwner.defaultSortColumn = 2;
        joinedByOwner.procedure = QStringLiteral("BrowseDOCSWithOwners");
        joinedByOwner.file = QStringLiteral("DOCS");
        joinedByOwner.sortOrders = byOwner.sortOrders;
        joinedByOwner.join = ListJoin{QStringLiteral("OWNERS"), QStringLiteral("OWN:CODEKEY"), {QStringLiteral("DOC:OWNER")}};
        joinedByOwner.sortsColumnsByValue = true;
        joinedByOwner.columns = {column(QStringLiteral("ŠTEVILKA"), QStringLiteral("DOC:NUMBER"), QStringLiteral("@n7"), 7),
                                 column(QStringLiteral("LASTNIK"), QStringLiteral("OWN:NAME"), QStringLiteral("@s40"), 40)};
        joinedByOwner.defaultSortColumn = 2;
        raw = std::make_unique<RawRelatedOrder>(folder.filePath(QString::fromLatin1(data::kDatabaseFileName)));
    }
};

RelatedStore& relatedStore(int rows)
{
    static std::map<int, std::unique_ptr<RelatedStore>> stores;
    quietMessages();
    auto& s = stores[rows];
    if (!s)
        s = std::make_unique<RelatedStore>(rows);
    return *s;
}

Store& store(int rows)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    quietMessages();
    auto& s = stores[rows];
    if (!s)
        s = std::make_unique<Store>(rows);
    return *s;
}

std::unique_ptr<ListController> openList(Store& s)
{
    auto list = std::make_unique<ListController>(s.context, s.declaration);
    list->setPageSize(kPage);
    list->open();
    return list;
}

using bench::paired;

void BM_OpenAtFirstRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state,
        [&] {
            auto list = openList(s);
            benchmark::DoNotOptimize(list->rowCount());
        },
        [&] { benchmark::DoNotOptimize(s.raw->firstPage(kPage).size()); });
}

// The list opens at its first row and goes to its last; the floor reads both pages.
void BM_OpenAtLastRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state,
        [&] {
            auto list = openList(s);
            list->end();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            benchmark::DoNotOptimize(s.raw->firstPage(kPage).size());
            benchmark::DoNotOptimize(s.raw->lastPage(kPage).size());
        });
}

// Down on the page's last row: one row more (from the top again at the file's end).
void BM_DownPastThePage(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    list->highlight(kPage - 1);
    RawRow last = s.raw->firstPage(kPage).back();
    paired(
        state,
        [&] {
            for (int i = 0; i < 100; ++i) {
                const std::int64_t before = list->rowId(list->highlighted());
                list->down();
                if (list->rowId(list->highlighted()) == before) {
                    list->home();
                    list->highlight(kPage - 1);
                }
            }
        },
        [&] {
            for (int i = 0; i < 100; ++i) {
                auto next = s.raw->after(last, 1);
                last = next.empty() ? s.raw->firstPage(kPage).back() : next.front();
            }
        });
}

void BM_PageDown100(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    paired(
        state,
        [&] {
            list->home();
            for (int i = 0; i < 100; ++i)
                list->pageDown();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            auto page = s.raw->firstPage(kPage);
            for (int i = 0; i < 100; ++i)
                page = s.raw->after(page.back(), kPage);
            benchmark::DoNotOptimize(page.size());
        });
}

// "Miza 0004" typed and taken back key by key: each key a page at or after the text.
void BM_IncrementalLocator(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    const QString typed = QStringLiteral("Miza 0004");
    paired(
        state,
        [&] {
            for (QChar c : typed)
                list->locatorKey(c);
            for (int i = 0; i < typed.size(); ++i)
                list->locatorBackspace();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            for (qsizetype n = 1; n <= typed.size(); ++n)
                benchmark::DoNotOptimize(s.raw->atOrAfter(typed.left(n), kPage).size());
            for (qsizetype n = typed.size(); n-- > 0;)
                benchmark::DoNotOptimize(s.raw->atOrAfter(typed.left(n), kPage).size());
        });
}

// The highlighted record read again, changed by the form and the page read around it.
void BM_ReturnFromForm(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    list->locatorKey(u'h');
    const int name = s.raw->column("NAME");
    RawRow row = s.raw->atOrAfter(QStringLiteral("Miza"), 1).front();  // not the list's row
    paired(
        state,
        [&] {
            list->trigger(ListAction::Change);  // renamed, written, the page read around it
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            row = s.raw->byId(std::get<std::int64_t>(row[0]));
            const QString newName = Store::renamed(QString::fromStdString(std::get<std::string>(row[std::size_t(name)])));
            if (!s.raw->update(row, newName))
                state.SkipWithError("the floor's update failed");
            benchmark::DoNotOptimize(s.raw->from(row, kPage).size());
        });
}

// Sorted by a column that no key holds: opened on its first row, then Page Down. The
// floor reads the same two pages in the same order.
void BM_SortedByValuePageDown(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state,
        [&] {
            auto list = std::make_unique<ListController>(s.context, s.byScore);
            list->setPageSize(kPage);
            list->open();
            list->pageDown();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            const auto first = s.rawScore->firstPage(kPage);
            benchmark::DoNotOptimize(s.rawScore->after(first.back(), kPage).size());
        });
}

// Sorted by a related file's column: opened on its first row, then Page Down. The floor
// reads the same two pages of the same join in the same order.
void BM_SortedByRelatedPageDown(benchmark::State& state)
{
    RelatedStore& s = relatedStore(int(state.range(0)));
    paired(
        state,
        [&] {
            auto list = std::make_unique<ListController>(s.context, s.byOwner);
            list->setPageSize(kPage);
            if (!list->open() || list->sortColumn() != 1)
                state.SkipWithError("the list did not open sorted by the owner");
            list->pageDown();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            const auto first = s.raw->firstPage(kPage);
            benchmark::DoNotOptimize(s.raw->after(first.back(), kPage).size());
        });
}

// A list sorted by a heading that no index serves (its order taken once) opened on it, as
// after a click on the heading: beside SQLite ordering the same rows once.
template <class S>
void sortedFirstPage(benchmark::State& state, S& s, const ListDeclaration& declaration, RawIndexedOrder& floor)
{
    paired(
        state,
        [&] {
            auto list = std::make_unique<ListController>(s.context, declaration);
            list->setPageSize(kPage);
            if (!list->open() || list->sortColumn() < 0)
                state.SkipWithError("the list did not open sorted");
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] { benchmark::DoNotOptimize(floor.orderAll()); });
}

// In a list open on such an order: Home, Page Down five times, Page Up five times and End,
// beside the same pages read through an index on the sorted value.
template <class S>
void sortedMoves(benchmark::State& state, S& s, const ListDeclaration& declaration, RawIndexedOrder& floor)
{
    auto list = std::make_unique<ListController>(s.context, declaration);
    list->setPageSize(kPage);
    if (!list->open() || list->sortColumn() < 0)
        state.SkipWithError("the list did not open sorted");
    paired(
        state,
        [&] {
            list->home();
            for (int i = 0; i < 5; ++i)
                list->pageDown();
            for (int i = 0; i < 5; ++i)
                list->pageUp();
            list->end();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            auto page = floor.firstPage(kPage);
            for (int i = 0; i < 5; ++i)
                page = floor.after(page.back(), kPage);
            RawRow top = page.front();
            for (int i = 0; i < 5; ++i)
                top = floor.before(top, kPage).back();  // read backwards: its last row is the top one
            benchmark::DoNotOptimize(floor.lastPage(kPage).size());
        });
}

void BM_SortedByValueFirstPage(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    sortedFirstPage(state, s, s.byScore, s.byScoreFloor());
}

void BM_SortedByValueMoves(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    sortedMoves(state, s, s.byScore, s.byScoreFloor());
}

void BM_SortedByTextFirstPage(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    sortedFirstPage(state, s, s.byName, s.byNameFloor());
}

void BM_SortedByTextMoves(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    sortedMoves(state, s, s.byName, s.byNameFloor());
}

// A name typed and taken back key by key in a list sorted by the name's own value (its
// order taken once), beside the same pages read through the index on the name. Each round
// types another record's name: a list keeps what its locator read of the order, so the
// same name again would find each place at once.
void BM_SortedByTextLocator(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Store& s = store(rows);
    auto list = std::make_unique<ListController>(s.context, s.byName);
    list->setPageSize(kPage);
    if (!list->open() || list->sortColumn() < 0)
        state.SkipWithError("the list did not open sorted");
    int round = 0;
    QString typed;
    paired(
        state,
        [&] {
            typed = bench::spreadName(1 + int((std::int64_t(round++) * 104729) % rows), rows);
            for (QChar c : typed)
                list->locatorKey(c);
            for (int i = 0; i < typed.size(); ++i)
                list->locatorBackspace();
            benchmark::DoNotOptimize(list->highlighted());
        },
        [&] {
            for (qsizetype n = 1; n <= typed.size(); ++n)
                benchmark::DoNotOptimize(s.raw->atOrAfter(typed.left(n), kPage).size());
            for (qsizetype n = typed.size(); n-- > 0;)
                benchmark::DoNotOptimize(s.raw->atOrAfter(typed.left(n), kPage).size());
        });
}

void BM_SortedByRelatedFirstPage(benchmark::State& state)
{
    RelatedStore& s = relatedStore(int(state.range(0)));
    sortedFirstPage(state, s, s.byOwner, s.byOwnerFloor());
}

void BM_SortedByRelatedMoves(benchmark::State& state)
{
    RelatedStore& s = relatedStore(int(state.range(0)));
    sortedMoves(state, s, s.byOwner, s.byOwnerFloor());
}

// The same order in a list over the view of the documents and their owners, by the
// owner's name as a joined column.
void BM_SortedByJoinedFirstPage(benchmark::State& state)
{
    RelatedStore& s = relatedStore(int(state.range(0)));
    sortedFirstPage(state, s, s.joinedByOwner, s.byOwnerFloor());
}

void BM_SortedByJoinedMoves(benchmark::State& state)
{
    RelatedStore& s = relatedStore(int(state.range(0)));
    sortedMoves(state, s, s.joinedByOwner, s.byOwnerFloor());
}

}  // namespace

BENCHMARK(BM_SortedByValueFirstPage)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByValueMoves)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByTextFirstPage)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByTextMoves)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByTextLocator)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByRelatedFirstPage)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByRelatedMoves)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByJoinedFirstPage)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByJoinedMoves)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByRelatedPageDown)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortedByValuePageDown)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAtFirstRow)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAtLastRow)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownPastThePage)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown100)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncrementalLocator)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReturnFromForm)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
