#pragma once
// A small code list for the form and lookup tests, in a temporary data folder:
//
// UNIT (numbered code, unique name, type M/V, country mark, day opened) 1-n STOCK
// (update cascade, delete restrict); CTRY (mark, name) is the code list of the
// units' countries.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/windowcontext.h"
#include "support/datafolder.h"

namespace formtest {

using namespace platform::data;
using platform::ui::WindowContext;

inline FieldDef fld(std::string_view name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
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
    k.primary = autoNumber > 0;
    k.autoNumber = autoNumber;
    return k;
}

inline const std::vector<FileDef>& files()
{
    static const std::vector<FileDef> defs = [] {
        FileDef unit;
        unit.label = "UNIT";
        unit.prefix = "UNIT";
        unit.defaultName = "UNIT.TPS";
        unit.version = 1;
        unit.fields = {fld("NO", FieldType::U16), fld("NAME", FieldType::Text, 30), fld("TYPE", FieldType::Text, 1),
                       fld("COUNTRY", FieldType::Text, 5), fld("OPENED", FieldType::I32)};
        unit.keys = {key("UNIT:NOKEY", " PO ŠIFRI", {{"NO"}}, true, 1),
                     key("UNIT:NAMEKEY", " PO NAZIVU", {{"NAME"}}, true)};
        unit.rules = {{"TYPE", {"M", "V"}, "Vrsta enote", "'Maloprodajno','Veleprodajno'"}};
        unit.initials = {{"TYPE", InitialValue::Kind::Constant, "M"}};
        unit.relations = {{"STOCK", "STOCK:UNITKEY", RelationMode::Cascade, RelationMode::Restrict, {{"NO", "UNIT"}}}};

        FileDef stock;
        stock.label = "STOCK";
        stock.prefix = "STOCK";
        stock.defaultName = "STOCK.TPS";
        stock.version = 1;
        stock.fields = {fld("UNIT", FieldType::U16), fld("ITEM", FieldType::Text, 10)};
        stock.keys = {key("STOCK:UNITKEY", " PO ENOTI", {{"UNIT"}, {"ITEM"}}, false)};

        FileDef country;
        country.label = "CTRY";
        country.prefix = "CTRY";
        country.defaultName = "CTRY.TPS";
        country.version = 1;
        country.fields = {fld("CODE", FieldType::Text, 5), fld("NAME", FieldType::Text, 30)};
        country.keys = {key("CTRY:CODEKEY", " PO OZNAKI", {{"CODE"}}, true),
                        key("CTRY:NAMEKEY", " PO NAZIVU", {{"NAME"}}, false)};
        return std::vector<FileDef>{unit, stock, country};
    }();
    return defs;
}

// A data folder with the small dictionary, a scripted message service and window
// contexts on demand.
class FormTest : public testsupport::DataFolderTest {
protected:
    FormTest() : DataFolderTest(files()) {}

    WindowContext& context(int n = 0)
    {
        while (int(contexts_.size()) <= n)
            contexts_.push_back(std::make_unique<WindowContext>(env_, QStringLiteral("BrowseUNIT")));
        return *contexts_[std::size_t(n)];
    }
    FileAccess& file(const char16_t* label, int ctx = 0) { return *context(ctx).data().file(QStringView(label)); }

    // Adds a record as it stands (no numbering, no checks); the file stays open.
    void add(const char16_t* label, std::initializer_list<std::pair<const char16_t*, Value>> values, int ctx = 0)
    {
        FileAccess& f = file(label, ctx);
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QStringView(name), v));
        ASSERT_EQ(f.add(), Status::Ok);
        EXPECT_EQ(f.close(), Status::Ok);
    }

    // Reads a unit into the buffer of a context, as a list leaves it before calling its form.
    void readUnit(int no, int ctx = 0)
    {
        FileAccess& f = file(u"UNIT", ctx);
        if (!f.isOpen()) {
            ASSERT_EQ(f.open(), Status::Ok);
        }
        f.record().clear();
        f.record().setInteger(u"NO", no);
        ASSERT_EQ(f.fetch(u"UNIT:NOKEY"), Status::Ok);
    }

    // The names of the stored units, read through a context of their own.
    std::vector<QString> storedNames()
    {
        DataContext reader(env_);
        FileAccess& f = *reader.file(u"UNIT");
        EXPECT_EQ(f.open(), Status::Ok);
        std::vector<QString> out;
        EXPECT_EQ(f.setToStart(u"UNIT:NOKEY"), Status::Ok);
        while (f.next() == Status::Ok)
            out.push_back(f.record().text(u"NAME"));
        return out;
    }

    std::vector<std::unique_ptr<WindowContext>> contexts_;
};

}  // namespace formtest
