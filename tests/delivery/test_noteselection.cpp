// The delivery-note selection window: what each kind and warehouse lead to (the kind
// check's message, a beep, or the list started with the choice in its values), the
// main warehouse at every opening with the last kind proposed, the kind picker opened
// whenever the kind code gets the focus, typed codes and the sales type of the settings.

#include "delivery/noteselection.h"
#include "notefixture.h"

namespace test_noteselection {

using delivery::NoteSelection;
using namespace platform::ui;
using namespace notetest;

// Replaces everything the selection window would open or sound with recorders: the window starter,
// the beep, the focus changes and the kind picker. The tests then compare what was recorded with
// what was typed.
class NoteSelectionTest : public NoteTest {
protected:
    NoteSelectionTest()
    {
        // Returning true tells the selection that the window was started. The name and values are
        // kept in `started_`, so a test can read what the list would have received.
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
            started_.emplace_back(procedure, values);
            return true;
        });
    }
    // The installed starter captures this fixture. It must be taken out before the fixture is
    // gone, or a later start would call into a destroyed object.
    ~NoteSelectionTest() override { shell::installWindowStarter({}); }

    // A selection window over a context of its own; its pickers record their calls.
    std::unique_ptr<NoteSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<NoteSelection>(context);
        // The hooks are set before open(), so that whatever the window does while opening is
        // already recorded.
        s->beep = [this] { ++beeps_; };
        s->focus = [this](NoteSelection::Focus f) { focus_.push_back(f); };
        // Answers at once, without a window. With `pickKind_` set it loads that kind into the
        // SFVRPROM buffer of the caller's context and then reports Completed; with 0 it leaves the
        // buffer alone and reports Cancelled. The record has to be in place before `done` runs, as
        // the selection continues from there.
        s->kindPicker = [this](WindowContext& c, Request request, Continuation done) {
            pickerCalls_.push_back({request, c.values});
            FileAccess& kinds = *c.data().file(u"SFVRPROM");
            if (pickKind_) {
                kinds.record().clear();
                kinds.record().setText(u"VRSTAPRODAJE", c.values.value(shell::contextkey::VrstaProdaje).toString());
                kinds.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                kinds.record().setInteger(u"VRSTAPROMETA", pickKind_);
                EXPECT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), Status::Ok);
            }
            done(pickKind_ ? Response::Completed : Response::Cancelled);
        };
        // An EXPECT is used because the ASSERT macros return without a value and do not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(s->open());
        return s;
    }

    using FileAccess = platform::data::FileAccess;
    using Status = platform::data::Status;

    struct PickerCall {
        Request request;
        QVariantMap values;
    };
    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<PickerCall> pickerCalls_;
    std::vector<NoteSelection::Focus> focus_;
    int beeps_ = 0;
    int pickKind_ = 0;
};

TEST_F(NoteSelectionTest, EachKindAndWarehouseGivesTheMessageABeepOrTheListWithTheChoice)
{
    using O = NoteSelection::Outcome;
    // A kind passes when it is an issue kind that also lowers stock; having just one of the two is
    // refused, as 33 and 36 show. A wrong kind gives a message and an unknown warehouse just a
    // beep. No row has both wrong, so the table does not fix which check comes first.
    const struct {
        int kind;
        int unit;
        O outcome;
        bool message;  // the kind check's warning
        int beeps;
    } cases[] = {
        {31, 1, O::Started, false, 0},
        {31, 2, O::Started, false, 0},
        {37, 2, O::Started, false, 0},           // shrinkage is an issue kind
        {32, 1, O::Started, false, 0},           // own use too
        {33, 1, O::WrongKind, true, 0},          // lowers stock, but no issue kind
        {35, 1, O::WrongKind, true, 0},          // raises stock
        {36, 1, O::WrongKind, true, 0},          // an issue kind that changes no stock
        {38, 1, O::WrongKind, true, 0},          // hidden: not found, so no stock sign
        {39, 1, O::WrongKind, true, 0},          // not in the file
        {0, 1, O::WrongKind, true, 0},
        {31, 9, O::UnknownWarehouse, false, 1},  // a warehouse that does not exist only beeps
        {31, 0, O::UnknownWarehouse, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in " << c.unit);
        messages_.clear();
        started_.clear();
        focus_.clear();
        beeps_ = 0;
        // A new context and window per case, so nothing typed before carries over. The context is
        // declared first because the selection works on it and must be destroyed before it.
        WindowContext context(env_, QStringLiteral("selection"));
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = openSelection(context);
        s->typeKind(std::uint16_t(c.kind));
        s->typeWarehouse(std::uint16_t(c.unit));
        EXPECT_EQ(s->proceed(), c.outcome);
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_EQ(messages_.shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages_.shown().front().title, NoteSelection::kWrongKindTitle);
            EXPECT_EQ(messages_.shown().front().text, NoteSelection::kWrongKindText);
            EXPECT_EQ(messages_.shown().front().icon, platform::MessageIcon::Warning);
            // After the message the focus goes back to the kind code, once, so the user can
            // correct it there.
            EXPECT_EQ(focus_, std::vector{NoteSelection::Focus::Kind});
        }
        if (c.outcome != O::Started) {
            EXPECT_TRUE(started_.empty());
            continue;
        }
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].first, u"BrowseDOBAVNICE");
        // The test typed just a kind and a warehouse. The sales type, the document mark and the
        // stock sign in the values were filled in by the selection, and the list depends on
        // receiving all five.
        const shell::DocumentContext handed = shell::DocumentContext::from(started_[0].second);
        EXPECT_EQ(handed, (shell::DocumentContext{QStringLiteral("V"), QStringLiteral("I"), std::uint16_t(c.kind),
                                                  QStringLiteral("-"), std::uint16_t(c.unit)}));
        EXPECT_EQ(started_[0].second.value(shell::contextkey::EnotaVnos).toInt(), c.unit);
    }
}

// The kind is checked when the focus reaches the warehouse, before proceed() is called. A false
// answer means the user is sent back to the kind. The message count stays at 1 after the valid
// kind 31, so a passing check is silent.
TEST_F(NoteSelectionTest, TheKindCheckRunsWhenTheWarehouseIsReached)
{
    WindowContext context(env_, QStringLiteral("selection"));
    auto s = openSelection(context);
    s->typeKind(35);
    EXPECT_FALSE(s->warehouseFocused());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, NoteSelection::kWrongKindText);
    EXPECT_EQ(focus_, std::vector{NoteSelection::Focus::Kind});
    s->typeKind(31);
    EXPECT_TRUE(s->warehouseFocused());
    EXPECT_EQ(messages_.shown().size(), 1u);
}

TEST_F(NoteSelectionTest, OpensOnTheMainWarehouseWithTheLastKindProposed)
{
    {
        WindowContext context(env_, QStringLiteral("first"));
        auto s = openSelection(context);
        EXPECT_EQ(s->warehouse(), 1);
        EXPECT_EQ(s->warehouseName(), u"Glavno skladišče");
        EXPECT_EQ(s->warehouseType(), u"VELEPRODAJA");
        EXPECT_EQ(s->kind(), 0);
        // Kind 37 and warehouse 2 both differ from what the window showed at opening, 0 and 1. The
        // second opening can therefore tell which of the two was remembered: the kind is, the
        // warehouse is not.
        s->typeKind(37);
        s->typeWarehouse(2);
        EXPECT_EQ(s->warehouseType(), u"PRODAJA NA DROBNO");
        EXPECT_EQ(s->proceed(), NoteSelection::Outcome::Started);
    }
    WindowContext context(env_, QStringLiteral("second"));
    auto s = openSelection(context);
    EXPECT_EQ(s->warehouse(), 1);  // never the warehouse chosen last
    EXPECT_EQ(s->kind(), 37);      // the kind used last
    EXPECT_EQ(s->kindDescription(), u"Kalo");
    EXPECT_EQ(s->kindTitle(), u"DOBAVNICA");
    // An unknown warehouse keeps the type text shown before; an unknown kind blanks its texts.
    s->typeWarehouse(9);
    EXPECT_TRUE(s->warehouseName().isEmpty());
    EXPECT_EQ(s->warehouseType(), u"VELEPRODAJA");
    s->typeKind(39);
    EXPECT_TRUE(s->kindDescription().isEmpty());
}

TEST_F(NoteSelectionTest, TheKindCodeOpensThePickerOfIssueKindsOfTheSettingsSalesType)
{
    // The sales type has to be in the ini file before the settings are read and the window opens,
    // since the window takes it from there.
    ASSERT_TRUE(platform::Settings(std::make_shared<platform::IniFile>(ini()))
                    .write(QStringLiteral("PRODAJAVP"), QStringLiteral("VrstaProdajeVP"), QStringLiteral("M")));
    WindowContext context(env_, QStringLiteral("selection"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    auto s = openSelection(context);
    EXPECT_EQ(s->salesType(), u"M");

    // Each arrival on the kind code opens the picker; a cancelled pick keeps the kind.
    s->typeKind(31);
    s->kindFocused();
    pickKind_ = 31;
    s->kindFocused();
    ASSERT_EQ(pickerCalls_.size(), 2u);
    for (const PickerCall& call : pickerCalls_) {
        EXPECT_EQ(call.request, Request::Select);
        EXPECT_EQ(call.values.value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"I");
        EXPECT_EQ(call.values.value(shell::contextkey::VrstaProdaje).toString(), u"M");
    }
    EXPECT_EQ(s->kind(), 31);
    // Kind 31 exists for more than one sales type. The text "Izdaja MP" shows that the record of
    // type M was read; the next test gets "Izdaja" for the same number under V.
    EXPECT_EQ(s->kindDescription(), u"Izdaja MP");
    ASSERT_EQ(s->proceed(), NoteSelection::Outcome::Started);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(shell::DocumentContext::from(started_[0].second).vrstaProdaje, u"M");
    // The sales type is handed over twice, as part of the document context and under a key of its
    // own, and both must agree.
    EXPECT_EQ(started_[0].second.value(shell::contextkey::VRSTAPRODAJEVP).toString(), u"M");
}

TEST_F(NoteSelectionTest, WithoutTheKeyTheSalesTypeIsWholesale)
{
    WindowContext context(env_, QStringLiteral("selection"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    auto s = openSelection(context);
    EXPECT_EQ(s->salesType(), u"V");
    s->typeKind(31);
    EXPECT_EQ(s->kindDescription(), u"Izdaja");  // not the retail kind of the same number
}

TEST_F(NoteSelectionTest, UpAndDownStepToTheNeighbouringKindAndWarehouse)
{
    WindowContext context(env_, QStringLiteral("selection"));
    auto s = openSelection(context);
    s->typeKind(33);
    const struct {
        bool backward;
        bool moved;
        int kind;
    } kinds[] = {{false, true, 35}, {false, true, 36}, {false, true, 37}, {false, false, 37},  // 38 is hidden
                 {true, true, 36},  {true, true, 35},  {true, true, 33},  {true, true, 32},
                 {true, true, 31},  {true, false, 31}};
    for (const auto& k : kinds) {
        EXPECT_EQ(s->stepKind(k.backward), k.moved);
        EXPECT_EQ(s->kind(), k.kind);
    }
    EXPECT_EQ(s->kindDescription(), u"Izdaja");
    // The window opened on warehouse 1. A step past the last warehouse is refused and leaves 2 in
    // place, so one step back returns to 1.
    EXPECT_TRUE(s->stepWarehouse(false));
    EXPECT_EQ(s->warehouse(), 2);
    EXPECT_EQ(s->warehouseName(), u"Trgovina");
    EXPECT_FALSE(s->stepWarehouse(false));
    EXPECT_TRUE(s->stepWarehouse(true));
    EXPECT_EQ(s->warehouse(), 1);
}

TEST_F(NoteSelectionTest, CancelStartsNothing)
{
    WindowContext context(env_, QStringLiteral("selection"));
    auto s = openSelection(context);
    bool closed = false;
    // A valid kind is typed and the main warehouse is already set, so proceed() would have started
    // the list. cancel() must report the close through this hook and start nothing.
    s->closed = [&closed] { closed = true; };
    s->typeKind(31);
    s->cancel();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(started_.empty());
}

}  // namespace test_noteselection
