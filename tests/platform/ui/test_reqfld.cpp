// The required-field checker over a window made of plain data.

#include "platform/ui/reqfld.h"

#include "platform/services/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_reqfld {

using namespace platform;
using namespace platform::ui;
using Kind = ReqFldControlKind;

// Runs the required-field checker over a window kept in a vector and compares the control it stops
// at, the calls it makes back and the message it shows. A test builds the window with chained
// calls, Init takes the list of required controls from it, and Check then asks for state and
// contents afresh, so a test can change a control between two checks. Messages land in a
// ScriptedMessageService that is not handed to the checker: it has to exist before the call that
// shows one.
struct FakeControl {
    ReqFldControl description;
    ReqFldControlState state;
    QString contents;
};

class FakeWindow : public ReqFldWindow {
public:
    std::vector<FakeControl> all;  // in window order
    // This list and the next keep every call in order, so comparing a whole list also catches a
    // call too many.
    std::vector<int> selected;
    std::vector<int> cleared;
    int updates = 0;

    // A prompt, then a required entry after it.
    FakeWindow& prompt(int feq, const QString& text)
    {
        // The position in the list matters, not just the number: a prompt belongs to the controls
        // added after it, up to the next prompt.
        all.push_back({{feq, Kind::Prompt, false, text, {}, {}, {}}, {}, {}});
        return *this;
    }
    FakeWindow& control(int feq, Kind kind, bool required = true, const QString& contents = {}, bool numeric = false)
    {
        // Message, tip and field name carry the control's number, so an item that took another
        // control's texts shows up at once. The state starts as enabled, not hidden, visible, and
        // required as asked.
        all.push_back({{feq, kind, numeric, {}, QStringLiteral("msg%1").arg(feq), QStringLiteral("tip%1").arg(feq),
                        QStringLiteral("FILE:FIELD%1").arg(feq)},
                       {true, false, true, required},
                       contents});
        return *this;
    }
    // The number must belong to a control already added. The reference holds only until the next
    // prompt or control is added, since the vector may then move its elements.
    FakeControl& at(int feq)
    {
        return *std::find_if(all.begin(), all.end(), [feq](const FakeControl& c) { return c.description.feq == feq; });
    }

    std::vector<ReqFldControl> controls() const override
    {
        std::vector<ReqFldControl> result;
        for (const FakeControl& c : all)
            result.push_back(c.description);
        return result;
    }
    // The cast only lets a const method share the lookup in at(); a copy of the state is returned
    // and nothing changes.
    ReqFldControlState state(int feq) const override { return const_cast<FakeWindow*>(this)->at(feq).state; }
    void updateValues() override { ++updates; }
    QString contents(int feq) const override { return const_cast<FakeWindow*>(this)->at(feq).contents; }
    void clear(int feq) override
    {
        // Both the call and its effect are kept, so a test can tell a control that was cleared
        // from one that was empty anyway.
        cleared.push_back(feq);
        at(feq).contents.clear();
    }
    void select(int feq) override { selected.push_back(feq); }
};

// The leading blank is expected to reach the message box untrimmed.
const QString kTitle = QStringLiteral(" INFORMACIJA");
const QString kTemplate = QStringLiteral("@PROMPT podatek mora biti vnešen !");

// Keeps the checker's own order, so a comparison with the result tests the sorting as well as the
// choice.
std::vector<int> feqs(const ReqFldClass& checker)
{
    std::vector<int> result;
    for (const auto& item : checker.items())
        result.push_back(item.feq);
    return result;
}

TEST(ReqFldClass, InitTakesRequiredControlsWithTheLastPromptBeforeThemInNumberOrder)
{
    FakeWindow window;
    // Prompts follow window order, items follow numbers. Controls 9 and 5 both stand after prompt
    // 1 and before prompt 6, so both get "Naziv banke"; 7 gets "Šifra" and 8 the cut text of
    // prompt 2. The ampersand and the closing colon are dropped.
    window.prompt(1, QStringLiteral("&Naziv banke:"))
        .control(9, Kind::Entry)                       // after "Naziv banke", but numbered last
        .control(3, Kind::Entry, false)                // not required
        .control(4, Kind::Other)                       // a button is never required
        .control(5, Kind::Combo)                       // its own prompt comes after it
        .prompt(6, QStringLiteral("&Šifra:"))
        .control(7, Kind::MultiLineText)
        .prompt(2, QString(50, u'x'))      // a prompt is cut to 40 characters
        .control(8, Kind::OptionGroup);

    ReqFldClass checker(window);
    checker.Init(kTitle, kTemplate);
    ASSERT_TRUE(checker.initialized());
    EXPECT_EQ(feqs(checker), (std::vector<int>{5, 7, 8, 9}));
    // Refers to the checker's own list, so items[0] further down shows what AddItem changed.
    const auto& items = checker.items();
    EXPECT_EQ(items[0].prompt, "Naziv banke");
    EXPECT_EQ(items[1].prompt, "Šifra");
    EXPECT_EQ(items[2].prompt, QString(40, u'x'));
    EXPECT_EQ(items[3], (ReqFldClass::Item{9, "Naziv banke", "msg9", "tip9", "FILE:FIELD9"}));

    // AddItem corrects a prompt, adds a missing control in its place, and leaves a
    // missing one alone without the add flag.
    checker.AddItem(5, QStringLiteral("&Država:"), QStringLiteral("m"), QStringLiteral("t"), QStringLiteral("F"));
    // What counts as missing is decided by the checker's list, not by the window: 6 is a prompt
    // there and is still added, while 3 is an entry of the window and is still left out under
    // Ignore.
    checker.AddItem(6, QStringLiteral("Šesti"));
    checker.AddItem(3, QStringLiteral("Tretji"), {}, {}, {}, ReqFldMissing::Ignore);
    EXPECT_EQ(feqs(checker), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(items[0], (ReqFldClass::Item{5, "Država", "m", "t", "F"}));

    // Texts longer than their fields are cut.
    checker.AddItem(9, QString(90, u'p'), QString(90, u'm'), QString(90, u't'),
                    QString(50, u'f'));
    // AddItem allows a prompt of 80 characters, where Init cut the window's own to 40; only the
    // field name is held to 40 here.
    EXPECT_EQ(checker.items().back(),
              (ReqFldClass::Item{9, QString(80, u'p'), QString(80, u'm'),
                                 QString(80, u't'), QString(40, u'f')}));
}

TEST(ReqFldClass, WhatCountsAsEmpty)
{
    struct Case {
        Kind kind;
        bool numeric;
        QString contents;
        bool empty;
    };
    const Case cases[] = {
        {Kind::Entry, true, "0", true},            // a whole number 0
        {Kind::Entry, false, "0", false},          // the text "0"
        {Kind::Entry, true, "0.00", true},
        {Kind::Spin, true, "", true},
        {Kind::Entry, true, "-1", false},
        {Kind::Entry, true, "80000", false},       // a day number
        {Kind::Entry, false, "   ", true},
        {Kind::Combo, false, "", true},
        {Kind::DropCombo, false, " a ", false},
        {Kind::Entry, false, "\r\n", false},       // only a multi-line text drops line breaks
        {Kind::MultiLineText, false, "  \r\n  \r\n", true},
        {Kind::MultiLineText, false, "\r\n x", false},
    };
    // Window, checker and message service are new for each case, so the counts below belong to
    // that case alone.
    for (const Case& c : cases) {
        ScriptedMessageService messages;
        FakeWindow window;
        window.prompt(1, QStringLiteral("Polje")).control(2, c.kind, true, c.contents, c.numeric);
        ReqFldClass checker(window);
        checker.Init(kTitle, kTemplate);
        const std::string label = c.contents.toStdString() + (c.numeric ? " numeric" : " text");
        // Check returns the number of the control it stopped at, and 0 when it found none empty.
        EXPECT_EQ(checker.Check(), c.empty ? 2 : 0) << label;
        EXPECT_EQ(window.selected, c.empty ? std::vector<int>{2} : std::vector<int>{}) << label;
        EXPECT_EQ(messages.shown().size(), c.empty ? 1u : 0u) << label;
        // An empty multi-line text is left empty; nothing else is touched.
        const bool clears = c.empty && c.kind == Kind::MultiLineText;
        EXPECT_EQ(window.cleared, clears ? std::vector<int>{2} : std::vector<int>{}) << label;
        EXPECT_EQ(window.at(2).contents, clears ? QString() : c.contents) << label;
    }
}

TEST(ReqFldClass, CheckStopsAtTheFirstEmptyControlByNumberAndShowsTheFormsMessage)
{
    ScriptedMessageService messages;
    FakeWindow window;
    // Window order is 8, 5, 3, but the check goes 3, 5, 8: 3 is filled, so it stops at 5, whose
    // nearest prompt before it is "Kraj".
    window.prompt(1, QStringLiteral("&Naziv banke:"))
        .control(8, Kind::Entry)
        .prompt(2, QStringLiteral("Kraj"))
        .control(5, Kind::Entry)
        .control(3, Kind::Entry, true, QStringLiteral("Ljubljana"));
    ReqFldClass checker(window);
    checker.Init(kTitle, kTemplate);

    EXPECT_EQ(checker.Check(), 5);
    EXPECT_EQ(window.updates, 1);  // the window's values were taken first
    EXPECT_EQ(window.selected, std::vector<int>{5});
    ASSERT_EQ(messages.shown().size(), 1u);
    const Message shown = messages.shown().front();
    EXPECT_EQ(shown.title, " INFORMACIJA");
    EXPECT_EQ(shown.text, "\"Kraj\" podatek mora biti vnešen !");
    EXPECT_EQ(shown.icon, MessageIcon::Information);
    EXPECT_EQ(shown.buttons, QStringList{"&OK"});

    // Init is not called again: the next check reads the new contents, passes 5 and goes on to 8.
    window.at(5).contents = QStringLiteral("Maribor");
    EXPECT_EQ(checker.Check(), 8);
    EXPECT_EQ(messages.shown().back().text, "\"Naziv banke\" podatek mora biti vnešen !");

    window.at(8).contents = QStringLiteral("NLB");
    messages.clear();
    window.selected.clear();
    EXPECT_EQ(checker.Check(), 0);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(window.selected.empty());
}

TEST(ReqFldClass, CheckPassesOverControlsThatCannotOrNeedNotBeFilled)
{
    struct Case {
        const char* name;
        Kind kind;
        ReqFldControlState state;
        bool onlyVisible;
        bool examined;
    };
    // The state's values are enabled, hidden, visible and required, in that order. A control on
    // another tab is not visible but not hidden either, so it is passed over only under
    // VisibleOnly. A multi-line text already in the list is examined even when the window no
    // longer marks it required; an entry is not.
    const Case cases[] = {
        {"disabled", Kind::Entry, {false, false, true, true}, false, false},
        {"hidden", Kind::Entry, {true, true, false, true}, false, false},
        {"on another tab", Kind::Entry, {true, false, false, true}, false, true},
        {"on another tab, only visible", Kind::Entry, {true, false, false, true}, true, false},
        {"no longer required", Kind::Entry, {true, false, true, false}, false, false},
        {"multi-line, no longer required", Kind::MultiLineText, {true, false, true, false}, false, true},
        {"multi-line, disabled", Kind::MultiLineText, {false, false, true, true}, false, false},
    };
    for (const Case& c : cases) {
        ScriptedMessageService messages;
        FakeWindow window;
        // Control 4 is empty and can be filled, so a result of 4 means that 2 was passed over and
        // the check went on.
        window.control(2, c.kind).control(4, Kind::Entry);
        ReqFldClass checker(window);
        checker.Init(kTitle, kTemplate);
        // Set only after Init, which would otherwise leave the controls no longer required out of
        // the list.
        window.at(2).state = c.state;
        EXPECT_EQ(checker.Check(c.onlyVisible ? ReqFldExamine::VisibleOnly : ReqFldExamine::All), c.examined ? 2 : 4)
            << c.name;
    }

    // A control that AddItem added although the window does not mark it required.
    for (Kind kind : {Kind::Entry, Kind::MultiLineText}) {
        ScriptedMessageService messages;
        FakeWindow window;
        window.control(2, kind, false).control(4, Kind::Entry);
        ReqFldClass checker(window);
        checker.Init(kTitle, kTemplate);
        checker.AddItem(2, QStringLiteral("Opis"));
        EXPECT_EQ(checker.Check(), kind == Kind::MultiLineText ? 2 : 4);
    }
}

TEST(ReqFldClass, TemplateTokensAndMessagesOfTheirOwn)
{
    ScriptedMessageService messages;
    FakeWindow window;
    window.control(2, Kind::Entry).control(3, Kind::Entry);
    ReqFldClass checker(window);
    // Tokens are found in any case. Prompt and field name go in with quotation marks, message and
    // tip without, and the trailing blanks of all four are dropped; "&Naziv:   " loses its colon
    // too.
    checker.Init(QStringLiteral("Manjka"), QStringLiteral("@prompt (@Field) - @msg, @TIP; @PROMPT"));
    checker.AddItem(2, QStringLiteral("&Naziv:   "), QStringLiteral("Vnesite naziv  "), QStringLiteral("Naziv  "),
                    QStringLiteral("SFBANKE:NAZIV  "));
    EXPECT_EQ(checker.Check(), 2);
    EXPECT_EQ(messages.shown().back().title, "Manjka");
    EXPECT_EQ(messages.shown().back().text,
              "\"Naziv\" (\"SFBANKE:NAZIV\") - Vnesite naziv, Naziv; \"Naziv\"");

    // ShowMessage repeats the message of the control the checker stands on.
    checker.ShowMessage();
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown().back().text, messages.shown().front().text);

    // A text given this way replaces the whole template for that control, and its title replaces
    // the one from Init.
    checker.AddText(2, QStringLiteral("Naziv"), QStringLiteral("Brez naziva ne gre."));
    EXPECT_EQ(checker.Check(), 2);
    EXPECT_EQ(messages.shown().back().title, "Naziv");
    EXPECT_EQ(messages.shown().back().text, "Brez naziva ne gre.");
}

TEST(ReqFldClass, ZamenjajOznako)
{
    struct Case {
        QString text, token, replacement;
        qsizetype length;
        QString expected;
    };
    // In the case with a length, the 12 characters grow to 16 when "123456" replaces "@F", and the
    // cut to 10 leaves "123456----". An empty replacement removes the token, and an empty token
    // leaves the text as it was.
    const Case cases[] = {
        {"@PROMPT podatek", "@PROMPT", "\"Kraj\"", 1024, "\"Kraj\" podatek"},
        {"a @Tip b @tip c", "@TIP", "x", 1024, "a x b x c"},            // every one, any case
        {"no token", "@MSG", "x", 1024, "no token"},
        {"@MSG@MSG", "@MSG", "", 1024, ""},
        {"@PROMPT!", "@PROMPT", "@prompt + @PROMPT", 1024, "@prompt + @PROMPT!"},  // ends
        {"@F----------", "@F", "123456", 10, "123456----"},               // cut to the length
        {"abc", "", "x", 1024, "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZamenjajOznako(c.text, c.token, c.replacement, c.length), c.expected) << c.text.toStdString();
}

TEST(ReqFldClass, BeforeInitAndAfterKill)
{
    ScriptedMessageService messages;
    FakeWindow window;
    window.control(2, Kind::Entry);
    ReqFldClass checker(window);

    // Before Init the call adds nothing and reports an error instead.
    checker.AddItem(2, QStringLiteral("Naziv"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, "Error");
    EXPECT_EQ(messages.shown()[0].text, "ReqFldClass not initialized.");
    EXPECT_TRUE(checker.items().empty());

    checker.Init(kTitle, kTemplate, ReqFldValidate::OnFieldAccept);
    EXPECT_TRUE(checker.validateOnFieldAccept());
    EXPECT_EQ(feqs(checker), std::vector<int>{2});
    checker.Kill();
    EXPECT_FALSE(checker.initialized());
    EXPECT_TRUE(checker.items().empty());
    // Control 2 is still empty, so the 0 comes from the killed checker. It is also silent: the
    // second message counted below is AddItem's.
    EXPECT_EQ(checker.Check(), 0);
    checker.AddItem(2, QStringLiteral("Naziv"));
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "ReqFldClass not initialized.");
    EXPECT_TRUE(window.selected.empty());
}

}  // namespace test_reqfld
