#pragma once
// A small code list for the form and lookup tests, in a temporary data folder:
//
// UNIT (numbered code, unique name, type M/V, country mark, day opened) 1-n STOCK
// (update cascade, delete restrict); CTRY (mark, name) is the code list of the
// units' countries.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "dictionary/builders.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/windowcontext.h"
#include "support/datafolder.h"

namespace formtest {

using namespace platform::data;
using platform::ui::WindowContext;

// The definitions are written with the dictionary's own builders.
inline const std::vector<FileDef>& files()
{
    using namespace dictionary::build;
    static const std::vector<FileDef> defs = {
        {
            .label = "UNIT",
            .prefix = "UNIT",
            .defaultName = "UNIT.TPS",
            .version = 1,
            .fields = {u16("NO"), text("NAME", 30), text("TYPE", 1), text("COUNTRY", 5), i32("OPENED")},
            .keys = {key("UNIT:NOKEY", " PO ŠIFRI", Kind::Primary, {{"NO"}}, 1),
                     key("UNIT:NAMEKEY", " PO NAZIVU", Kind::Unique, {{"NAME"}})},
            .relations = {relation("STOCK", "STOCK:UNITKEY", Mode::Cascade, Mode::Restrict, {{"NO", "UNIT"}})},
            .rules = {rule("TYPE", {"M", "V"}, "Vrsta enote", "'Maloprodajno','Veleprodajno'")},
            .initials = {constant("TYPE", "M")},
        },
        {
            .label = "STOCK",
            .prefix = "STOCK",
            .defaultName = "STOCK.TPS",
            .version = 1,
            .fields = {u16("UNIT"), text("ITEM", 10)},
            .keys = {key("STOCK:UNITKEY", " PO ENOTI", Kind::Duplicates, {{"UNIT"}, {"ITEM"}})},
        },
        {
            .label = "CTRY",
            .prefix = "CTRY",
            .defaultName = "CTRY.TPS",
            .version = 1,
            .fields = {text("CODE", 5), text("NAME", 30)},
            .keys = {key("CTRY:CODEKEY", " PO OZNAKI", Kind::Unique, {{"CODE"}}),
                     key("CTRY:NAMEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}}),
                     // The names in the program's letter order, case counted ("aAbB...").
                     caseSensitive(key("CTRY:NAMECASEKEY", " PO NAZIVU", Kind::Duplicates, {{"NAME"}}))},
        },
    };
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

// A selection step of UNIT:NAME that counts its runs in `selected`, proposes a name and
// sends the focus on to `onTo`: what a refusal must not set off behind its message.
inline std::function<void(platform::ui::FormController&, int)> proposingNameStep(int& selected, const char16_t* onTo)
{
    return [&selected, onTo](platform::ui::FormController& form, int index) {
        if (index != form.fieldIndex(u"UNIT:NAME"))
            return;
        ++selected;
        form.propose(index, QStringLiteral("Predlog"));
        form.setFocus(form.fieldIndex(QStringView(onTo)));
    };
}

}  // namespace formtest
