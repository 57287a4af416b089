// The lookup field: a unit's country mark paired with the country's name and the
// country picker.

#include "formfixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <optional>

#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "platform/ui/lookupentries.h"

namespace formtest {
namespace test_lookup {

using platform::ui::LookupDeclaration;
using platform::ui::LookupField;
using platform::ui::Request;
using platform::ui::Response;

class LookupTest : public FormTest {
protected:
    LookupTest()
    {
        for (const auto& [code, name] : {std::pair{"AT", "Avstrija"}, {"HR", "Hrvaška"}, {"SI", "Slovenija"},
                                         {"SK", "Slovaška"}})
            add(u"CTRY", {{u"CODE", QString::fromUtf8(code)}, {u"NAME", QString::fromUtf8(name)}});
        decl_.codeField = QStringLiteral("CTRY:CODE");
        decl_.nameField = QStringLiteral("CTRY:NAME");
        decl_.target = QStringLiteral("UNIT:COUNTRY");
        decl_.codeKey = QStringLiteral("CTRY:CODEKEY");
        decl_.nameKey = QStringLiteral("CTRY:NAMEKEY");
        // A picker that the test drives: it remembers how it was called and answers later.
        decl_.picker = [this](platform::ui::WindowContext& ctx, Request request, platform::ui::Continuation done) {
            pickerRequest_ = request;
            pickerDone_ = std::move(done);
            pickerContext_ = &ctx;
        };
        EXPECT_EQ(file(u"UNIT").open(), Status::Ok);
    }

    QString target() { return file(u"UNIT").record().text(u"COUNTRY"); }
    void setTarget(const char* code) { file(u"UNIT").record().setText(u"COUNTRY", QString::fromUtf8(code)); }

    LookupDeclaration decl_;
    Request pickerRequest_ = Request::None;
    platform::ui::Continuation pickerDone_;
    platform::ui::WindowContext* pickerContext_ = nullptr;
};

// A field named in full is found by its file's prefix in any case; a name without a
// known prefix names no buffer.
TEST_F(LookupTest, AFieldNamedInFullIsFoundByItsPrefixInAnyCase)
{
    file(u"UNIT").record().setText(u"COUNTRY", QStringLiteral("SI"));
    const struct {
        const char* name;
        bool found;
    } cases[] = {{"UNIT:COUNTRY", true}, {"unit:COUNTRY", true}, {"Unit:country", true}, {"UNI:COUNTRY", false},
                 {"UNITS:COUNTRY", false}, {"ÚNIT:COUNTRY", false}, {"COUNTRY", false}, {":COUNTRY", false}};
    for (const auto& c : cases) {
        const platform::ui::FieldRef ref = platform::ui::FieldRef::resolve(context().data(), QString::fromUtf8(c.name));
        EXPECT_EQ(ref.file == &file(u"UNIT"), c.found) << c.name;
        EXPECT_EQ(platform::data::valueText(ref.value()).trimmed(), c.found ? QStringLiteral("SI") : QString()) << c.name;
    }
}

TEST_F(LookupTest, AcceptedCodeShowsItsNameAndAnUnknownCodeClearsTheCodeList)
{
    LookupField lookup(decl_, context());
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"SI", "Slovenija"}, {"hr", "Hrvaška"}, {"XX", ""}, {"AT", "Avstrija"}};
    for (const auto& c : cases) {
        setTarget(c.code);
        lookup.targetAccepted();
        EXPECT_EQ(lookup.name(), QString::fromUtf8(c.name)) << c.code;
        EXPECT_EQ(target(), QString::fromUtf8(c.code));  // the target keeps what was typed
    }
    // A blank target reads nothing: the code list's record stays.
    setTarget("");
    lookup.targetAccepted();
    EXPECT_EQ(lookup.name(), QStringLiteral("Avstrija"));
    EXPECT_EQ(target(), QString());
}

TEST_F(LookupTest, NumericTargetOfZeroReadsNothing)
{
    add(u"UNIT", {{u"NO", std::int64_t{3}}, {u"NAME", QStringLiteral("Trgovina")}, {u"TYPE", QStringLiteral("M")}});
    const LookupDeclaration units{QStringLiteral("UNIT:NO"), QStringLiteral("UNIT:NAME"), QStringLiteral("STOCK:UNIT"),
                                  QStringLiteral("UNIT:NOKEY"), QStringLiteral("UNIT:NAMEKEY"), {}};
    LookupField lookup(units, context());
    FileAccess& stock = file(u"STOCK");
    ASSERT_EQ(stock.open(), Status::Ok);
    const struct {
        std::int64_t code;
        const char* name;
    } cases[] = {{3, "Trgovina"}, {0, "Trgovina"}, {9, ""}, {0, ""}};
    for (const auto& c : cases) {
        stock.record().setInteger(u"UNIT", c.code);
        lookup.targetAccepted();
        EXPECT_EQ(stock.record().integer(u"UNIT"), c.code);
        EXPECT_EQ(lookup.name(), QString::fromUtf8(c.name)) << c.code;
    }
}

// A name key that counts case ("aAbB...", letter by letter) keeps names that start with
// the text in other cases apart, with other names between them: a name typed in any
// case still finds the first of them in the key's order, and counts the second.
TEST_F(LookupTest, ATypedNameIsFoundInAnyCaseAlsoByANameKeyThatCountsCase)
{
    using platform::ui::TypedName;
    for (const auto& [code, name] : {std::pair{"KN", "Kupec Novak"}, {"ka", "kupec ana"}, {"KV", "Kava"}})
        add(u"CTRY", {{u"CODE", QString::fromUtf8(code)}, {u"NAME", QString::fromUtf8(name)}});
    decl_.nameKey = QStringLiteral("CTRY:NAMECASEKEY");
    LookupField lookup(decl_, context());
    const struct {
        const char* typed;
        TypedName result;
        const char* target;
    } cases[] = {
        {"kupec n", TypedName::Found, "KN"}, {"KUPEC N", TypedName::Found, "KN"}, {"Kupec Nov", TypedName::Found, "KN"},
        {"kupec", TypedName::Several, "ka"},  // small before capital: "kupec ana" first
        {"kav", TypedName::Found, "KV"},      {"kx", TypedName::NoMatch, ""},
        {"slovaš", TypedName::Found, "SK"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup.lookUpName(QString::fromUtf8(c.typed)), c.result) << c.typed;
        EXPECT_EQ(target(), QString::fromUtf8(c.target)) << c.typed;
    }
}

TEST_F(LookupTest, TypedNameGivesItsCodeClearsItOrShowsThatNothingMatches)
{
    using platform::ui::TypedName;
    LookupField lookup(decl_, context());
    const struct {
        const char* typed;
        TypedName result;
        const char* target;
        const char* name;  // shown beside the code
    } cases[] = {
        {"slovenija", TypedName::Found, "SI", "Slovenija"},
        {"Slovašk", TypedName::Found, "SK", "Slovaška"},
        {"Zambija", TypedName::NoMatch, "", "Zambija"},  // no stale "SK"
        {"Hrv", TypedName::Found, "HR", "Hrvaška"},
        {"", TypedName::Cleared, "", ""},                // an optional country taken off
        {"Avs", TypedName::Found, "AT", "Avstrija"},
        {"   ", TypedName::Cleared, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup.typeName(QString::fromUtf8(c.typed)), c.result) << c.typed;
        EXPECT_EQ(target(), QString::fromUtf8(c.target)) << c.typed;
        EXPECT_EQ(lookup.name().trimmed(), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(lookup.noMatch(), c.result == TypedName::NoMatch) << c.typed;
        // Leaving the field keeps it so.
        lookup.targetAccepted();
        EXPECT_EQ(target(), QString::fromUtf8(c.target)) << c.typed;
        EXPECT_EQ(lookup.name().trimmed(), QString::fromUtf8(c.name)) << c.typed;
    }
    // From nothing, Down starts at the first name; a code taken ends the no-match.
    EXPECT_EQ(lookup.typeName(QStringLiteral("Zambija")), TypedName::NoMatch);
    EXPECT_TRUE(lookup.stepNext());
    EXPECT_EQ(target(), QStringLiteral("AT"));
    EXPECT_FALSE(lookup.noMatch());
}

TEST_F(LookupTest, NumericTargetIsZeroAfterAnEmptyOrUnknownName)
{
    add(u"UNIT", {{u"NO", std::int64_t{3}}, {u"NAME", QStringLiteral("Trgovina")}, {u"TYPE", QStringLiteral("M")}});
    const LookupDeclaration units{QStringLiteral("UNIT:NO"), QStringLiteral("UNIT:NAME"), QStringLiteral("STOCK:UNIT"),
                                  QStringLiteral("UNIT:NOKEY"), QStringLiteral("UNIT:NAMEKEY"), {}};
    LookupField lookup(units, context());
    FileAccess& stock = file(u"STOCK");
    ASSERT_EQ(stock.open(), Status::Ok);
    for (const char* typed : {"", "Skladišče"}) {
        EXPECT_NE(lookup.typeName(QStringLiteral("trg")), platform::ui::TypedName::NoMatch);
        EXPECT_EQ(stock.record().integer(u"UNIT"), 3);
        lookup.typeName(QString::fromUtf8(typed));
        EXPECT_EQ(stock.record().integer(u"UNIT"), 0) << typed;
    }
}

TEST_F(LookupTest, WithoutANameKeyTypingChangesNothing)
{
    decl_.nameKey.clear();  // codes are typed into the target itself
    setTarget("HR");
    LookupField lookup(decl_, context());
    lookup.targetAccepted();
    EXPECT_FALSE(lookup.takesNames());
    EXPECT_EQ(lookup.typeName(QStringLiteral("Slo")), platform::ui::TypedName::NoMatch);
    EXPECT_EQ(target(), QStringLiteral("HR"));
    EXPECT_EQ(lookup.name(), QStringLiteral("Hrvaška"));
    EXPECT_FALSE(lookup.noMatch());
}

TEST_F(LookupTest, UpAndDownStepThroughTheCodeListByName)
{
    LookupField lookup(decl_, context());
    std::vector<QString> down;
    while (lookup.stepNext())
        down.push_back(target());
    EXPECT_EQ(down, (std::vector<QString>{"AT", "HR", "SK", "SI"}));  // Slovaška before Slovenija
    EXPECT_EQ(target(), QStringLiteral("SI"));  // the end: nothing moves
    EXPECT_TRUE(lookup.stepPrevious());
    EXPECT_EQ(target(), QStringLiteral("SK"));
    EXPECT_TRUE(lookup.stepPrevious());
    EXPECT_EQ(lookup.name(), QStringLiteral("Hrvaška"));
}

TEST_F(LookupTest, PickerChoiceGoesIntoTheTarget)
{
    setTarget("AT");
    LookupField lookup(decl_, context());
    for (const Response response : {Response::Cancelled, Response::Completed}) {
        std::optional<Response> answered;
        lookup.pick([&](Response r) { answered = r; });
        EXPECT_EQ(pickerRequest_, Request::Select);
        EXPECT_EQ(pickerContext_, &context());
        ASSERT_FALSE(answered);  // the picker is still open
        FileAccess& countries = file(u"CTRY");
        countries.record().setText(u"CODE", QStringLiteral("HR"));
        ASSERT_EQ(countries.fetch(u"CTRY:CODEKEY"), Status::Ok);
        pickerDone_(response);
        EXPECT_EQ(answered, response);
        EXPECT_EQ(target(), response == Response::Completed ? QStringLiteral("HR") : QStringLiteral("AT"));
    }
    EXPECT_EQ(lookup.name(), QStringLiteral("Hrvaška"));
}

// A name typed and left: one record whose name starts with it gives its code; with
// several, the first gives its code and the picker opens on it (the code list's record
// read, so that the picker can open there); with none, the code is blank.
TEST_F(LookupTest, TypedNameFindsItsRecordAndOpensThePickerOnTheFirstOfSeveral)
{
    using platform::ui::TypedName;
    add(u"CTRY", {{u"CODE", QStringLiteral("SR")}, {u"NAME", QStringLiteral("Srbija")}});
    LookupField lookup(decl_, context());
    FileAccess& countries = file(u"CTRY");
    QString bufferAtPick;
    std::int64_t rowAtPick = 0;
    bool askedToOpenOnIt = false;
    decl_.picker = [&](platform::ui::WindowContext& ctx, Request request, platform::ui::Continuation done) {
        pickerRequest_ = request;
        askedToOpenOnIt = ctx.values.value(platform::ui::kPickerOpensOnCallersRecord).toBool();
        bufferAtPick = countries.record().text(u"CODE").trimmed();
        rowAtPick = countries.rowId();
        pickerDone_ = std::move(done);
    };
    const struct {
        const char* typed;
        TypedName typedGives;
        Response picker;  // None: no picker opens
        const char* pickedCode;
        const char* target;
        TypedName answer;
    } cases[] = {
        {"hrv", TypedName::Found, Response::None, "", "HR", TypedName::Found},
        {"Sl", TypedName::Several, Response::Completed, "SI", "SI", TypedName::Found},
        {"s", TypedName::Several, Response::Cancelled, "", "SK", TypedName::Several},  // the first stays
        {"Slovaš", TypedName::Found, Response::None, "", "SK", TypedName::Found},
        {"Zambija", TypedName::NoMatch, Response::None, "", "", TypedName::NoMatch},
        {"", TypedName::Cleared, Response::None, "", "", TypedName::Cleared},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        pickerRequest_ = Request::None;
        pickerDone_ = nullptr;
        std::optional<TypedName> answered;
        lookup.lookUpName(QString::fromUtf8(c.typed), [&](TypedName t) { answered = t; });
        EXPECT_EQ(pickerRequest_ == Request::Select, c.picker != Response::None);
        if (c.picker != Response::None) {
            ASSERT_FALSE(answered);  // the picker is still open
            // It opens on the first whose name starts with the text, read from the file.
            EXPECT_EQ(target(), QStringLiteral("SK"));
            EXPECT_EQ(bufferAtPick, QStringLiteral("SK"));
            EXPECT_NE(rowAtPick, 0);
            EXPECT_TRUE(askedToOpenOnIt);
            if (c.picker == Response::Completed) {
                countries.record().setText(u"CODE", QString::fromUtf8(c.pickedCode));
                ASSERT_EQ(countries.fetch(u"CTRY:CODEKEY"), Status::Ok);
            }
            pickerDone_(c.picker);
        }
        ASSERT_TRUE(answered);
        EXPECT_FALSE(context().values.contains(platform::ui::kPickerOpensOnCallersRecord));  // not left for another
        EXPECT_EQ(*answered, c.answer);
        EXPECT_EQ(target(), QString::fromUtf8(c.target));
        EXPECT_EQ(lookup.noMatch(), c.answer == TypedName::NoMatch);
    }
    // Without the picker's opening: what the text gives.
    EXPECT_EQ(lookup.lookUpName(QStringLiteral("sr")), TypedName::Found);
    EXPECT_EQ(lookup.lookUpName(QStringLiteral("S")), TypedName::Several);
    EXPECT_EQ(target(), QStringLiteral("SK"));
}

// A code list whose names count within a group (the window's own value): names are
// looked up among the group's records only, its key starting at the group.
TEST_F(LookupTest, TypedNameWithinTheWindowsGroupLooksAtTheGroupsNamesOnly)
{
    using platform::ui::TypedName;
    FileAccess& stock = file(u"STOCK");
    ASSERT_EQ(stock.open(), Status::Ok);
    for (const auto& [unit, item] :
         {std::pair{1, "vijak"}, {2, "matica"}, {2, "vijak M4"}, {2, "vijak M6"}, {3, "matica"}, {3, "žebelj"}})
        add(u"STOCK", {{u"UNIT", std::int64_t{unit}}, {u"ITEM", QString::fromUtf8(item)}});
    QString item;
    const LookupDeclaration items{
        .codeField = QStringLiteral("STOCK:ITEM"),
        .nameField = QStringLiteral("STOCK:ITEM"),
        .codeKey = QStringLiteral("STOCK:UNITKEY"),
        .nameKey = QStringLiteral("STOCK:UNITKEY"),
        .withinField = QStringLiteral("STOCK:UNIT"),
        .withinValue = [] { return platform::data::Value{std::int64_t{2}}; },
        .targetGet = [&item] { return platform::data::Value{item}; },
        .targetSet = [&item](const platform::data::Value& v) { item = platform::data::valueText(v).trimmed(); }};
    LookupField lookup(items, context());
    const struct {
        const char* typed;
        TypedName gives;
        const char* item;
    } cases[] = {{"mat", TypedName::Found, "matica"},
                 {"vij", TypedName::Several, "vijak M4"},
                 {"vijak M6", TypedName::Found, "vijak M6"},
                 {"žeb", TypedName::NoMatch, ""}};  // another unit's only
    for (const auto& c : cases) {
        EXPECT_EQ(lookup.lookUpName(QString::fromUtf8(c.typed)), c.gives) << c.typed;
        EXPECT_EQ(item, QString::fromUtf8(c.item)) << c.typed;
    }
}

// An option window's name field: keys, a typed name and the button act on its lookup,
// and the window reads its values again after each.
TEST_F(LookupTest, NameFieldOfAnOptionWindowActsOnItsLookup)
{
    setTarget("HR");
    LookupField lookup(decl_, context());
    lookup.targetAccepted();
    QWidget window;
    int looked = 0, entered = 0;
    bool pickable = true;
    auto* entries = new platform::ui::LookupEntries(window, [&] { ++looked; });
    QLineEdit* name = entries->addName(QStringLiteral("CTRY:NAME"), [&]() -> LookupField& { return lookup; },
                                       [&] { return pickable; });
    QPushButton* button = entries->addButton(name);
    EXPECT_EQ(name->objectName(), QStringLiteral("CTRY:NAME"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    const auto press = [name](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(name, &event);
        return event.isAccepted();
    };

    const struct {
        const char* what;
        std::function<void()> act;
        const char* target;  // after the act
        int looked;          // the window's reads so far
        bool pickerOpen;
    } cases[] = {
        {"Down steps on by name", [&] { press(Qt::Key_Down); }, "SK", 1, false},
        {"Up steps back", [&] { press(Qt::Key_Up); }, "HR", 2, false},
        {"a name typed and left", [&] { name->setText(QStringLiteral("slo")); name->setModified(true);
                                        emit name->editingFinished(); }, "SK", 3, false},
        {"left unchanged looks nothing up", [&] { emit name->editingFinished(); }, "SK", 3, false},
        {"Enter without the window's move", [&] { press(Qt::Key_Return); }, "SK", 3, false},
        {"Enter with the window's move", [&] { entries->setEnter([&] { ++entered; }); press(Qt::Key_Return); }, "SK",
         3, false},
        {"Alt+Down opens the picker", [&] { press(Qt::Key_Down, Qt::AltModifier); }, "SK", 3, true},
        {"the picker cancelled", [&] { pickerDone_(Response::Cancelled); }, "SK", 4, false},
        {"the button opens it too", [&] { button->click(); }, "SK", 4, true},
        {"the picker answered", [&] { pickerDone_(Response::Cancelled); }, "SK", 5, false},
        {"a picker that cannot open", [&] { pickable = false; button->click(); press(Qt::Key_Down, Qt::AltModifier); },
         "SK", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pickerRequest_ = Request::None;
        c.act();
        EXPECT_EQ(target(), QString::fromUtf8(c.target));
        EXPECT_EQ(looked, c.looked);
        EXPECT_EQ(pickerRequest_ == Request::Select, c.pickerOpen);
        EXPECT_EQ(window.isEnabled(), !c.pickerOpen);  // the window waits for its picker
    }
    EXPECT_EQ(entered, 1);
}

// A name field that opens the picker on several names: the window waits for it and reads
// its values again when the first shows and when the picker closed.
TEST_F(LookupTest, NameFieldOpensThePickerWhenSeveralNamesStartWithTheText)
{
    LookupField lookup(decl_, context());
    QWidget window;
    int looked = 0;
    auto* entries = new platform::ui::LookupEntries(window, [&] { ++looked; });
    QLineEdit* name = entries->addName(
        QStringLiteral("CTRY:NAME"), [&]() -> LookupField& { return lookup; }, {},
        platform::ui::SeveralNames::OpenPicker);
    const auto leave = [name](const char* text) {
        name->setText(QString::fromUtf8(text));
        name->setModified(true);
        emit name->editingFinished();
    };
    leave("hrv");
    EXPECT_EQ(target(), QStringLiteral("HR"));
    EXPECT_EQ(pickerRequest_, Request::None);
    EXPECT_EQ(looked, 1);
    leave("slo");
    EXPECT_EQ(target(), QStringLiteral("SK"));  // the first, while the picker is open
    EXPECT_EQ(pickerRequest_, Request::Select);
    EXPECT_TRUE(context().values.value(platform::ui::kPickerOpensOnCallersRecord).toBool());  // opening on it
    EXPECT_FALSE(window.isEnabled());
    FileAccess& countries = file(u"CTRY");
    countries.record().setText(u"CODE", QStringLiteral("SI"));
    ASSERT_EQ(countries.fetch(u"CTRY:CODEKEY"), Status::Ok);
    pickerDone_(Response::Completed);
    EXPECT_EQ(target(), QStringLiteral("SI"));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(looked, 3);
    pickerRequest_ = Request::None;
    leave("x");
    EXPECT_EQ(target(), QString());
    EXPECT_TRUE(lookup.noMatch());
    EXPECT_EQ(pickerRequest_, Request::None);
}

TEST_F(LookupTest, AnOptionWindowsLookupsOpenTogetherAndAFieldWithoutANameBeeps)
{
    platform::ui::LookupSet lookups(context());
    EXPECT_EQ(lookups.name(0), QString());  // closed: no name
    LookupDeclaration missing = decl_;
    missing.codeField = QStringLiteral("NONE:CODE");
    EXPECT_FALSE(lookups.open({&decl_, &missing}));
    EXPECT_FALSE(lookups.isOpen());

    ASSERT_TRUE(lookups.open({&decl_}));
    setTarget("SI");
    lookups[0].targetAccepted();
    EXPECT_EQ(lookups.name(0), QStringLiteral("Slovenija"));
    EXPECT_TRUE(lookups.named(0));
    setTarget("XX");
    lookups[0].targetAccepted();
    EXPECT_FALSE(lookups.named(0));
    EXPECT_EQ(lookups.beeps(), 1);
    lookups.close();
    EXPECT_EQ(lookups.name(0), QString());
}

// A lookup kept beyond its window's context (a form's window deleted after the context
// it showed) holds the context's code list no more, and leaves it alone when it goes.
TEST_F(LookupTest, ALookupOutlivingItsContextLeavesTheGoneContextsFilesAlone)
{
    auto host = std::make_unique<platform::ui::WindowContext>(env_, QStringLiteral("Host"));
    auto lookup = std::make_unique<LookupField>(decl_, *host);
    ASSERT_NE(lookup->codeList(), nullptr);
    EXPECT_TRUE(lookup->codeList()->isOpen());
    host.reset();
    EXPECT_EQ(lookup->codeList(), nullptr);
    lookup.reset();  // closes nothing of the gone context
}

}  // namespace test_lookup
}  // namespace formtest
