// Warehouses: what the picker hands back, the locator in the key of names, and the
// form's numbering, checks and messages, with the units' stock records.

#include "codelists/warehouses.h"
#include "support/windowtest.h"

namespace test_warehouses {

using namespace platform::ui;
using namespace codelists;
using platform::data::Status;
using Texts = std::vector<QString>;

// The fixture stores seven units whose names begin with C and Č, S and Š, Z and Ž, in an order of
// codes that differs from the order of names. The tests use the list as picker, search and upkeep
// in turn, and check the record handed back, the highlighted row or the stored columns.
class WarehousesTest : public testsupport::WindowTest {
protected:
    WarehousesTest()
    {
        const struct {
            int code;
            const char* name;
            const char* type;
        } units[] = {{1, "Centrala", "V"}, {2, "Čatež", "M"},   {3, "Celje", "R"}, {4, "Šentjur", "K"},
                     {5, "Sevnica", "M"},  {6, "Žalec", "V"}, {7, "Zreče", "M"}};
        for (const auto& u : units)
            add(u"SFENOTE", {{u"ENOTA", std::int64_t{u.code}}, {u"NAZIV", QString::fromUtf8(u.name)},
                             {u"TIP", QString::fromUtf8(u.type)}});
    }

    // The same buffer the picker fills, as both use the test's context; that is how a choice
    // reaches the caller.
    platform::data::FileAccess& units() { return file(u"SFENOTE"); }
    static QString highlightedName(const ListController& list)
    {
        return list.rowRecord(list.highlighted()).text(u"NAZIV").trimmed();
    }
};

TEST_F(WarehousesTest, PickerHandsBackTheChosenUnitOrLeavesTheCallersUnit)
{
    // The caller's current unit, as a selection window reads it before the call.
    ASSERT_EQ(units().open(), Status::Ok);
    // The code is put into the record first because fetch() takes the key's value from there, then
    // fills in the rest of the record.
    units().record().setInteger(u"ENOTA", 3);
    ASSERT_EQ(units().fetch(u"SFENOTE:ENOTAKLJUC"), Status::Ok);

    auto list = openList(browseSFENOTEList(), Request::Select);
    EXPECT_EQ(columnText(*list, 0), (Texts{"1", "2", "3", "4", "5", "6", "7"}));  // by code
    list->down();
    list->down();
    list->trigger(ListAction::Close);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    // Moving through the picker reads other units, so the name is checked along with the code: the
    // caller's whole record must survive a Close.
    EXPECT_EQ(units().record().integer(u"ENOTA"), 3);
    EXPECT_EQ(units().record().text(u"NAZIV").trimmed(), QStringLiteral("Celje"));

    list = openList(browseSFENOTEList(), Request::Select);
    // One step down gives unit 2, so this picker starts on its first row and not on the caller's
    // unit 3, from where the step would lead to 4.
    list->down();
    ASSERT_TRUE(list->select());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(units().record().integer(u"ENOTA"), 2);
    EXPECT_EQ(units().record().text(u"NAZIV").trimmed(), QStringLiteral("Čatež"));
    EXPECT_EQ(units().record().text(u"TIP"), QStringLiteral("M"));
    EXPECT_EQ(units().close(), Status::Ok);
}

TEST_F(WarehousesTest, LocatorInTheKeyOfNamesFollowsTheSlovenianAlphabet)
{
    auto list = openList(browseSFENOTEList());
    EXPECT_TRUE(list->sortByColumn(2));  // the type, by its value without a key
    ASSERT_TRUE(list->sortByColumn(1));
    // Each letter with a caron follows all the names of its plain letter. By character codes,
    // Čatež, Šentjur and Žalec would all come after Zreče.
    EXPECT_EQ(columnText(*list, 1), (Texts{"Celje", "Centrala", "Čatež", "Sevnica", "Šentjur", "Zreče", "Žalec"}));
    // The locator keeps its text from one row to the next, so each row first takes back what the
    // row before typed. After "č", one Backspace and "cen" leave "cen", which passes Celje and
    // finds Centrala; three Backspaces then clear it for "š".
    const struct {
        const char* typed;  // "\b" is Backspace
        const char* located;
    } keys[] = {{"č", "Čatež"}, {"\bcen", "Centrala"}, {"\b\b\bš", "Šentjur"}, {"\bs", "Sevnica"},
                {"\bž", "Žalec"}, {"\bz", "Zreče"}};
    for (const auto& k : keys) {
        // Decoded before the loop, so that "č", two bytes in UTF-8, arrives as one key.
        for (QChar c : QString::fromUtf8(k.typed))
            c == u'\b' ? list->locatorBackspace() : list->locatorKey(c);
        EXPECT_EQ(highlightedName(*list), QString::fromUtf8(k.located)) << k.typed;
    }
}

TEST_F(WarehousesTest, NewUnitTakesTheNextCodeAndTypeMAndIsRefusedUntilItsCodeAndNameAreFree)
{
    auto list = openList(browseSFENOTEList());
    list->trigger(ListAction::Insert);
    FormController& unit = form();
    const int code = unit.fieldIndex(u"SFENOTE:ENOTA");
    const int name = unit.fieldIndex(u"SFENOTE:NAZIV");
    const int type = unit.fieldIndex(u"SFENOTE:TIP");
    EXPECT_EQ(unit.text(code), QStringLiteral("8"));
    EXPECT_EQ(unit.text(type), QStringLiteral("M"));

    // In the first case code 8 is free and only the name is taken, yet the focus still goes to the
    // code. Code 0 counts as not entered. Only the missing name sends the focus to the name.
    const struct {
        const char* code;
        const char* name;
        std::pair<const char*, const char*> message;
        bool onName;  // the focus goes to the name, else to the code
    } refused[] = {
        {"8", "Celje", {"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO NAZIVU"},
         false},
        {"3", "Brežice", {"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO ŠIFRI"},
         false},
        {"0", "Brežice", {" INFORMACIJA", "\"Skladišče\" podatek mora biti vnešen !"}, false},
        {"12", "", {" INFORMACIJA", "\"Naziv\" podatek mora biti vnešen !"}, true},
    };
    for (const auto& r : refused) {
        messages_.clear();
        ASSERT_TRUE(unit.setText(code, QString::fromUtf8(r.code)));
        ASSERT_TRUE(unit.setText(name, QString::fromUtf8(r.name)));
        // The focus waits on the type, which no case expects, so each refusal has to move it.
        unit.setFocus(type);
        unit.ok();
        ASSERT_TRUE(unit.isOpen()) << r.code;
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QString::fromUtf8(r.message.first), QString::fromUtf8(r.message.second)}}));
        EXPECT_EQ(unit.focus(), r.onName ? name : code) << r.code;
    }

    // The code is still 12 from the last refused case; only the missing name is supplied.
    unit.setText(name, QStringLiteral("Brežice"));
    unit.setValue(type, QStringLiteral("K"));
    unit.ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(highlightedName(*list), QStringLiteral("Brežice"));
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"ENOTA"), 12);
    EXPECT_EQ(stored(u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA").back(), QStringLiteral("12"));

    // Another type of the same kind is no obstacle; a type outside the four is.
    list->trigger(ListAction::Insert);
    FormController& second = form();
    // The next code is one past the highest, 12 + 1; the free codes 8 to 11 are not filled.
    EXPECT_EQ(second.text(code), QStringLiteral("13"));
    second.setText(name, QStringLiteral("Krško"));
    // setValue() puts in a value the form does not offer, so it is the check on OK that has to
    // stop it.
    second.setValue(type, QStringLiteral("X"));
    messages_.clear();
    second.ok();
    ASSERT_TRUE(second.isOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Value Error"));
    second.setValue(type, QStringLiteral("K"));
    second.ok();
    EXPECT_FALSE(anyFormOpen());
}

TEST_F(WarehousesTest, NewCodeMovesTheStockAndAUnitWithStockIsNotDeleted)
{
    // Two stock records, so that a change reaching only the first of them would show.
    add(u"ZALOGA", {{u"ENOTA", std::int64_t{2}}, {u"EAN", QStringLiteral("3830001")}});
    add(u"ZALOGA", {{u"ENOTA", std::int64_t{2}}, {u"EAN", QStringLiteral("3830002")}});
    auto list = openList(browseSFENOTEList());
    list->down();
    ASSERT_EQ(highlightedName(*list), QStringLiteral("Čatež"));
    list->trigger(ListAction::Change);
    form().setText(form().fieldIndex(u"SFENOTE:ENOTA"), QStringLiteral("9"));
    form().ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(stored(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", u"ENOTA"), (Texts{"9", "9"}));
    // With code 9 the unit moves from the second row to the last, and the highlight goes with it.
    // The delete below relies on that.
    EXPECT_EQ(highlightedName(*list), QStringLiteral("Čatež"));

    messages_.answer(1);  // "Confirm Delete": Yes
    // Starts as None, so a callback that never ran would not pass for a refusal.
    Response answer = Response::None;
    list->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    // The count covers the whole test, so it also shows that the change of code brought no
    // message. The delete is confirmed first and refused after that, because the stock now stands
    // under code 9.
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(messages_.shown()[1].title, QStringLiteral("Referential Integrity Delete Error"));
    EXPECT_EQ(stored(u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA"), (Texts{"1", "3", "4", "5", "6", "7", "9"}));
}

}  // namespace test_warehouses
