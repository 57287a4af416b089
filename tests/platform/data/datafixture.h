#pragma once
// Small data-file definitions and a fixture for the tests of the data-file layer.
//
// PARTNER 1-n DOC (update cascade, delete restrict)
// DOC 1-n LINE 1-n SERIAL (cascade, cascade); SERIAL 1-n HOLD by serial number
// (restrict, restrict); ADOC is a second buffer over DOC; EVENT has a key with a
// descending component; WORK is a private work file.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>

#include <sqlite3.h>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/data/sqlitestore.h"
#include "support/datafolder.h"

namespace datatest {

using namespace platform::data;

inline FieldDef fld(std::string_view name, FieldType type, int size = 0, int places = 0, int count = 1)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.places = places;
    f.count = count;
    return f;
}

inline KeyDef key(std::string_view name, std::string_view description, std::vector<KeyPart> parts, bool unique,
                  int autoNumber = 0)
{
    KeyDef k;
    k.name = name;
    k.description = description;
    k.parts = std::move(parts);
    k.unique = unique;
    k.autoNumber = autoNumber;
    return k;
}

inline FileDef docDef(std::string_view label, std::string_view prefix, std::string_view alias = {})
{
    FileDef d;
    d.label = label;
    d.prefix = prefix;
    d.aliasOf = alias;
    d.defaultName = "DOC.TPS";
    d.version = 1;
    d.fields = {fld("ID", FieldType::U32),        fld("KIND", FieldType::Text, 1), fld("NO", FieldType::I32),
                fld("PARTNER", FieldType::U32),   fld("DATE", FieldType::I32),     fld("NAME", FieldType::Text, 20),
                fld("STATUS", FieldType::Text, 1), fld("AMOUNT", FieldType::Dec, 9, 2), fld("FLAG", FieldType::U16)};
    const bool main = alias.empty();
    d.keys = {key(main ? "DOC:IDKEY" : "ADOC:IDKEY", "PO ID", {{"ID"}}, true, 1),
              key(main ? "DOC:NOKEY" : "ADOC:NOKEY", " PO VRSTI IN ŠTEVILKI", {{"KIND"}, {"NO"}}, true, 2),
              key(main ? "DOC:PARTNERKEY" : "ADOC:PARTNERKEY", " PO PARTNERJU", {{"PARTNER"}, {"DATE", true}}, false),
              key(main ? "DOC:NAMEKEY" : "ADOC:NAMEKEY", " PO NAZIVU", {{"NAME"}}, false)};
    d.rules = {{"STATUS", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)", "'Da','Ne','Pavšal'"},
               {"FLAG", {"0", "1"}, "Oznaka", "'0','1'"}};
    d.initials = {{"STATUS", InitialValue::Kind::Constant, "D"}, {"FLAG", InitialValue::Kind::Constant, "1"}};
    if (main)
        d.relations = {{"LINE", "LINE:DOCKEY", RelationMode::Cascade, RelationMode::Cascade,
                        {{"KIND", "KIND"}, {"NO", "NO"}}}};
    return d;
}

inline const std::vector<FileDef>& testFiles()
{
    static const std::vector<FileDef> files = [] {
        std::vector<FileDef> v;
        FileDef partner;
        partner.label = "PARTNER";
        partner.prefix = "PAR";
        partner.defaultName = "PARTNER.TPS";
        partner.version = 1;
        partner.fields = {fld("CODE", FieldType::U32), fld("NAME", FieldType::Text, 30)};
        partner.keys = {key("PAR:CODEKEY", " PO ŠIFRI", {{"CODE"}}, true, 1)};
        partner.relations = {{"DOC", "DOC:PARTNERKEY", RelationMode::Cascade, RelationMode::Restrict,
                              {{"CODE", "PARTNER"}}}};
        v.push_back(partner);

        v.push_back(docDef("DOC", "DOC"));
        v.push_back(docDef("ADOC", "ADOC", "DOC"));

        FileDef line;
        line.label = "LINE";
        line.prefix = "LINE";
        line.defaultName = "LINE.TPS";
        line.version = 1;
        line.fields = {fld("KIND", FieldType::Text, 1), fld("NO", FieldType::I32), fld("LINENO", FieldType::U16),
                       fld("ITEM", FieldType::Text, 13), fld("QTY", FieldType::Dec, 9, 3)};
        line.keys = {key("LINE:DOCKEY", " PO DOKUMENTU", {{"KIND"}, {"NO"}, {"LINENO"}}, true, 3),
                     key("LINE:ITEMKEY", " PO IZDELKU", {{"ITEM"}}, false)};
        line.relations = {{"SERIAL", "SER:LINEKEY", RelationMode::Cascade, RelationMode::Cascade,
                           {{"KIND", "KIND"}, {"NO", "NO"}, {"LINENO", "LINENO"}}}};
        v.push_back(line);

        FileDef serial;
        serial.label = "SERIAL";
        serial.prefix = "SER";
        serial.defaultName = "SERIAL.TPS";
        serial.version = 1;
        serial.fields = {fld("KIND", FieldType::Text, 1), fld("NO", FieldType::I32), fld("LINENO", FieldType::U16),
                         fld("SN", FieldType::Text, 20)};
        serial.keys = {key("SER:LINEKEY", " PO POSTAVKI", {{"KIND"}, {"NO"}, {"LINENO"}, {"SN"}}, false)};
        serial.relations = {{"HOLD", "HOLD:SNKEY", RelationMode::Restrict, RelationMode::Restrict, {{"SN", "SN"}}}};
        v.push_back(serial);

        FileDef hold;
        hold.label = "HOLD";
        hold.prefix = "HOLD";
        hold.defaultName = "HOLD.TPS";
        hold.version = 1;
        hold.fields = {fld("SN", FieldType::Text, 20), fld("NOTE", FieldType::Text, 20)};
        hold.keys = {key("HOLD:SNKEY", " PO SERIJSKI", {{"SN"}}, false)};
        v.push_back(hold);

        FileDef event;
        event.label = "EVENT";
        event.prefix = "EV";
        event.defaultName = "EVENT.TPS";
        event.version = 1;
        event.fields = {fld("GRP", FieldType::U16), fld("DAY", FieldType::I32), fld("TEXT", FieldType::Text, 10),
                        fld("MONTH", FieldType::Dec, 9, 3, 3)};
        event.keys = {key("EV:GRPDAYKEY", " PO SKUPINI IN DNEVU", {{"GRP"}, {"DAY", true}}, false),
                      key("EV:TEXTKEY", " PO BESEDILU", {{"TEXT"}}, false)};
        v.push_back(event);

        FileDef work;
        work.label = "WORK";
        work.prefix = "WRK";
        work.defaultName = "WORK.TPS";
        work.privateWork = true;
        work.fields = {fld("N", FieldType::I32), fld("BIG", FieldType::Dec, 31, 6)};
        v.push_back(work);
        return v;
    }();
    return files;
}

// Runs SQL on the data folder's database through a connection of its own.
inline void runSql(const QString& folder, const char* sql)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A data folder with the test dictionary, a scripted message service and contexts on demand.
class DataTest : public testsupport::DataFolderTest {
protected:
    DataTest() : DataFolderTest(testFiles()) {}

    DataContext& context(int n = 0)
    {
        while (int(contexts_.size()) <= n)
            contexts_.push_back(std::make_unique<DataContext>(env_));
        return *contexts_[std::size_t(n)];
    }
    FileAccess& file(const char16_t* label, int ctx = 0) { return *context(ctx).file(QStringView(label)); }
    FileRelations& relations(const char16_t* label, int ctx = 0) { return *context(ctx).relations(QStringView(label)); }

    // Adds a record directly (no numbering, no checks).
    void addRaw(FileAccess& f, std::initializer_list<std::pair<const char*, Value>> values)
    {
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QString::fromLatin1(name), v)) << name;
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().errorText().toStdString();
    }

    std::vector<std::unique_ptr<DataContext>> contexts_;
};

}  // namespace datatest
