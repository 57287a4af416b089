/*
 * Describes a small set of linked tables and gives tests a base class to work on them. The list
 * from testFiles() goes to the folder fixture, contexts are made over its one environment, and a
 * test reaches files and relations through a numbered context, so two numbers act as two stations
 * on the same data. The helpers that make deletes fail go round this layer with plain SQL, in
 * SQLite or PostgreSQL form depending on the store the run uses. They name tables directly, so a
 * table must exist before its trigger is created.
 */
#pragma once
// Small data-file definitions and a fixture for the tests of the data-file layer.
//
// PARTNER 1-n DOC (update cascade, delete restrict)
// DOC 1-n LINE 1-n SERIAL (cascade, cascade); SERIAL 1-n HOLD by serial number
// (restrict, restrict); ADOC is a second buffer over DOC; EVENT has a key with a
// descending component; WORK is a private work file; BANK is numbered with a unique
// name besides.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "dictionary/builders.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/data/pgstore.h"
#include "platform/data/storeformat.h"
#include "support/datafolder.h"
#include "support/teststore.h"

namespace datatest {

using namespace platform::data;

// The definitions are written with the dictionary's own builders.
using namespace dictionary::build;

inline FileDef docDef(std::string_view label, std::string_view prefix, std::string_view alias = {})
{
    // The key names follow this flag, not `prefix`: an empty alias gives DOC:NOKEY, a filled one
    // ADOC:NOKEY. Another buffer over DOC would therefore need key names of its own here.
    const bool main = alias.empty();
    FileDef d{
        .label = label,
        .prefix = prefix,
        .defaultName = "DOC.TPS",
        .aliasOf = alias,
        .version = 1,
        .fields = {u32("ID"), text("KIND", 1), i32("NO"), u32("PARTNER"), i32("DATE"), text("NAME", 20),
                   text("STATUS", 1), dec("AMOUNT", 9, 2), u16("FLAG")},
        .keys = {key(main ? "DOC:IDKEY" : "ADOC:IDKEY", "PO ID", Kind::Unique, {{"ID"}}, 1),
                 key(main ? "DOC:NOKEY" : "ADOC:NOKEY", " PO VRSTI IN ŠTEVILKI", Kind::Unique, {{"KIND"}, {"NO"}}, 2),
                 key(main ? "DOC:PARTNERKEY" : "ADOC:PARTNERKEY", " PO PARTNERJU", Kind::Duplicates,
                     {{"PARTNER"}, descending("DATE")}),
                 key(main ? "DOC:NAMEKEY" : "ADOC:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}})},
        .rules = {rule("STATUS", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)", "'Da','Ne','Pavšal'"),
                  rule("FLAG", {"0", "1"}, "Oznaka", "'0','1'")},
        .initials = {constant("STATUS", "D"), constant("FLAG", "1")},
    };
    // The relation hangs on the main definition alone. KIND and NO are the two leading parts of
    // LINE:DOCKEY, so they select the lines of one document.
    if (main)
        d.relations = {relation("LINE", "LINE:DOCKEY", Mode::Cascade, Mode::Cascade, {{"KIND", "KIND"}, {"NO", "NO"}})};
    return d;
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Deleting a DOC cascades through LINE to SERIAL and meets the Restrict of HOLD
// there, which puts a refusal several levels below the record being deleted.
inline const std::vector<FileDef>& testFiles()
{
    static const std::vector<FileDef> files = {
        {
            .label = "PARTNER",
            .prefix = "PAR",
            .defaultName = "PARTNER.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("NAME", 30)},
            .keys = {key("PAR:CODEKEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}}, 1)},
            .relations = {relation("DOC", "DOC:PARTNERKEY", Mode::Cascade, Mode::Restrict, {{"CODE", "PARTNER"}})},
        },
        docDef("DOC", "DOC"),
        docDef("ADOC", "ADOC", "DOC"),
        {
            .label = "LINE",
            .prefix = "LINE",
            .defaultName = "LINE.TPS",
            .version = 1,
            .fields = {text("KIND", 1), i32("NO"), u16("LINENO"), text("ITEM", 13), dec("QTY", 9, 3)},
            .keys = {key("LINE:DOCKEY", " PO DOKUMENTU", Kind::Unique, {{"KIND"}, {"NO"}, {"LINENO"}}, 3),
                     key("LINE:ITEMKEY", " PO IZDELKU", Kind::Duplicates, {{"ITEM"}})},
            .relations = {relation("SERIAL", "SER:LINEKEY", Mode::Cascade, Mode::Cascade,
                                   {{"KIND", "KIND"}, {"NO", "NO"}, {"LINENO", "LINENO"}})},
        },
        {
            .label = "SERIAL",
            .prefix = "SER",
            .defaultName = "SERIAL.TPS",
            .version = 1,
            .fields = {text("KIND", 1), i32("NO"), u16("LINENO"), text("SN", 20)},
            .keys = {key("SER:LINEKEY", " PO POSTAVKI", Kind::Duplicates, {{"KIND"}, {"NO"}, {"LINENO"}, {"SN"}})},
            .relations = {relation("HOLD", "HOLD:SNKEY", Mode::Restrict, Mode::Restrict, {{"SN", "SN"}})},
        },
        {
            .label = "HOLD",
            .prefix = "HOLD",
            .defaultName = "HOLD.TPS",
            .version = 1,
            .fields = {text("SN", 20), text("NOTE", 20)},
            .keys = {key("HOLD:SNKEY", " PO SERIJSKI", Kind::Duplicates, {{"SN"}})},
        },
        {
            .label = "EVENT",
            .prefix = "EV",
            .defaultName = "EVENT.TPS",
            .version = 1,
            .fields = {u16("GRP"), i32("DAY"), text("TEXT", 10), dec("MONTH", 9, 3, 3), u8("LEVEL")},
            .keys = {key("EV:GRPDAYKEY", " PO SKUPINI IN DNEVU", Kind::Duplicates, {{"GRP"}, descending("DAY")}),
                     key("EV:TEXTKEY", " PO BESEDILU", Kind::Duplicates, {{"TEXT"}})},
        },
        {
            .label = "WORK",
            .prefix = "WRK",
            .defaultName = "WORK.TPS",
            .privateWork = true,
            .fields = {i32("N"), dec("BIG", 31, 6)},
        },
        {
            .label = "BANK",
            .prefix = "BNK",
            .defaultName = "BANK.TPS",
            .version = 1,
            .fields = {u32("CODE"), text("NAME", 20)},
            .keys = {key("BNK:CODEKEY", " PO ŠIFRI", Kind::Primary, {{"CODE"}}, 1),
                     key("BNK:NAMEKEY", " PO NAZIVU", Kind::Unique, {{"NAME"}})},
        },
    };
    return files;
}

// A data folder with the test dictionary, a scripted message service and contexts on demand.
class DataTest : public testsupport::DataFolderTest {
protected:
    DataTest() : DataFolderTest(testFiles()) {}

    // Contexts are made up to number n on demand: context(2) on a fresh fixture creates 0, 1 and
    // 2. n must be zero or more.
    DataContext& context(int n = 0)
    {
        while (int(contexts_.size()) <= n)
            contexts_.push_back(std::make_unique<DataContext>(env_));
        return *contexts_[std::size_t(n)];
    }
    // The looked-up pointer is dereferenced at once, so the label has to be one from testFiles().
    FileAccess& file(const char16_t* label, int ctx = 0) { return *context(ctx).file(QStringView(label)); }
    FileRelations& relations(const char16_t* label, int ctx = 0) { return *context(ctx).relations(QStringView(label)); }

    // Adds a record directly (no numbering, no checks).
    void addRaw(FileAccess& f, std::initializer_list<std::pair<const char*, Value>> values)
    {
        // Clearing first keeps fields that `values` does not name from carrying over what the
        // previous record held.
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QString::fromLatin1(name), v)) << name;
        // A failed ASSERT leaves this helper but not the calling test, which runs on with the
        // failure recorded.
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().errorText().toStdString();
    }

    // The store refuses to delete rows of `table` (those whose text column `column`
    // holds `value`; every row when `column` is null), as a failing disk would: on
    // whichever store the tests run.
    void refuseDeletes(const char* table, const char* column = nullptr, const char* value = nullptr)
    {
        // Column SN with value S1 gives WHEN old.SN = 'S1'; without a column the clause is empty
        // and the trigger fires for every row. A column needs a value with it, and both are pasted
        // in as they stand.
        const std::string sqliteWhen = column ? std::string(" WHEN old.") + column + " = '" + value + "'" : std::string();
        // PostgreSQL wants parentheses round the condition, and folds unquoted names to lower
        // case, hence the quoted column.
        const std::string serverWhen =
            column ? std::string(" WHEN (old.\"") + column + "\" = '" + value + "')" : std::string();
        if (!testsupport::onServerStore()) {
            runSql(("CREATE TRIGGER refuse BEFORE DELETE ON " + std::string(table) + sqliteWhen +
                    " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .c_str());
            return;
        }
        // The schema name is derived from the test's folder; allowDeletes has to derive it the
        // same way to find the trigger again.
        const std::string schema = storeformat::quoted(serverSchemaName(QStringLiteral("/"), folder_.path()));
        // A PostgreSQL trigger cannot hold its own body, so a function raises the error. Both
        // statements go in one PQexec call and so in one transaction: if the trigger cannot be
        // created, the function does not stay either.
        runServerSql("CREATE FUNCTION " + schema +
                     ".zv_refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                     "CREATE TRIGGER refuse BEFORE DELETE ON " +
                     schema + "." + table + " FOR EACH ROW" + serverWhen + " EXECUTE FUNCTION " + schema +
                     ".zv_refuse()");
    }
    void allowDeletes(const char* table)
    {
        // SQLite drops a trigger by name alone, so `table` matters just for the server, where
        // trigger names belong to a table.
        if (!testsupport::onServerStore()) {
            runSql("DROP TRIGGER refuse");
            return;
        }
        runServerSql("DROP TRIGGER refuse ON " +
                     storeformat::quoted(serverSchemaName(QStringLiteral("/"), folder_.path())) + "." + table);
    }
    // Runs SQL on the tests' server through a connection of its own.
    static void runServerSql(const std::string& sql)
    {
        PGconn* conn = PQconnectdb(testsupport::testServerSettings().connection.toUtf8().constData());
        PGresult* r = PQexec(conn, sql.c_str());
        // Only statements that return no rows pass, since a SELECT would give PGRES_TUPLES_OK.
        // EXPECT rather than ASSERT lets the result and connection be released after a failure.
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(conn);
    }

    // Held by pointer, so references handed out by context() survive growth of the vector. As a
    // member of the derived class it is destroyed before the base's env_, which the contexts were
    // built on.
    std::vector<std::unique_ptr<DataContext>> contexts_;
};

}  // namespace datatest
