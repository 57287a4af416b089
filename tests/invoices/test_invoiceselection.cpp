// The invoice selection window: NAPREJ refuses a blank kind or warehouse (a beep, the
// focus back), starts BrowseRACUNI with the choice in its values otherwise; the main
// warehouse at every opening, the kind last chosen here proposed (at first the setting),
// the kind picker of invoice kinds, typed codes and the warehouse-type texts.

#include "invoicelistfixture.h"
#include "invoices/invoiceselection.h"

namespace test_invoiceselection {

using invoices::InvoiceSelection;
using namespace platform::ui;
using namespace invoicetest;

// The fixture replaces everything the window would reach outside itself: beep, focus, both pickers
// and the starter of the next window. Each replacement records its call in a member, so a test
// sets pickKind_ or pickUnit_, drives the window and then reads what was recorded. The pickers
// answer at once, so their effect can be read right after the call that opened them.
class InvoiceSelectionTest : public InvoiceTest {
protected:
    InvoiceSelectionTest()
    {
        // The last chosen kind outlives a window, so it is forgotten before and after each test;
        // otherwise one test's choice would be the next one's proposal.
        InvoiceSelection::forgetChosenKind();
        // Records the procedure and its values instead of opening a window, and reports success.
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
            started_.emplace_back(procedure, values);
            return true;
        });
    }
    ~InvoiceSelectionTest() override
    {
        // The installed starter captures this fixture and must not outlive it.
        shell::installWindowStarter({});
        InvoiceSelection::forgetChosenKind();
    }

    // The hooks are set before open(), so whatever the window calls while opening already reaches
    // the fixture.
    std::unique_ptr<InvoiceSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<InvoiceSelection>(context);
        s->beep = [this] { ++beeps_; };
        s->focus = [this](InvoiceSelection::Focus f) { focus_.push_back(f); };
        s->kindPicker = [this](WindowContext& c, Request request, Continuation done) {
            // A copy of the values as the window passed them, kept for the test to look at.
            pickerValues_.push_back(c.values);
            EXPECT_EQ(request, Request::Select);
            auto& kinds = *c.data().file(u"SFVRPROM");
            if (pickKind_) {
                kinds.record().clear();
                // The sales type is taken from the values the window handed over; if it were
                // missing there, the fetch below would find no kind.
                kinds.record().setText(u"VRSTAPRODAJE", c.values.value(shell::contextkey::VrstaProdaje).toString());
                kinds.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
                kinds.record().setInteger(u"VRSTAPROMETA", pickKind_);
                // The chosen row is left in the record of the context's file, and the window takes
                // its choice from there once done is called.
                EXPECT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), platform::data::Status::Ok);
            }
            done(pickKind_ ? Response::Completed : Response::Cancelled);
        };
        // Unlike the kind picker, this one has no cancelled answer: it fetches pickUnit_ and
        // completes.
        s->warehousePicker = [this](WindowContext& c, Request, Continuation done) {
            auto& units = *c.data().file(u"SFENOTE");
            units.record().clear();
            units.record().setInteger(u"ENOTA", pickUnit_);
            EXPECT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), platform::data::Status::Ok);
            done(Response::Completed);
        };
        // An expectation and not an assertion, because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(s->open());
        return s;
    }

    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<QVariantMap> pickerValues_;
    std::vector<InvoiceSelection::Focus> focus_;
    int beeps_ = 0;
    // Zero makes the kind picker answer as cancelled.
    int pickKind_ = 0;
    int pickUnit_ = 2;
};

// Each row types a kind and a warehouse into a fresh window and proceeds. A refusal must leave the
// window open and start nothing.
TEST_F(InvoiceSelectionTest, NaprejRefusesABlankKindOrWarehouseAndStartsTheListOtherwise)
{
    const struct {
        int kind;
        int unit;
        InvoiceSelection::Outcome outcome;
        // Empty when the list is expected to start.
        std::optional<InvoiceSelection::Focus> focus;
    } cases[] = {
        {0, 1, InvoiceSelection::Outcome::UnknownKind, InvoiceSelection::Focus::Kind},
        {49, 1, InvoiceSelection::Outcome::UnknownKind, InvoiceSelection::Focus::Kind},   // no such kind
        {52, 1, InvoiceSelection::Outcome::UnknownKind, InvoiceSelection::Focus::Kind},   // hidden
        {31, 1, InvoiceSelection::Outcome::UnknownKind, InvoiceSelection::Focus::Kind},   // a note kind
        {51, 0, InvoiceSelection::Outcome::UnknownWarehouse, InvoiceSelection::Focus::Warehouse},
        {51, 9, InvoiceSelection::Outcome::UnknownWarehouse, InvoiceSelection::Focus::Warehouse},
        {0, 0, InvoiceSelection::Outcome::UnknownKind, InvoiceSelection::Focus::Kind},  // the kind first
        {50, 2, InvoiceSelection::Outcome::Started, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.unit);
        WindowContext context(env_, QStringLiteral("selection"));
        auto s = openSelection(context);
        // The records are emptied after opening, so that only what typing and proceeding cause is
        // counted, and nothing from the row before.
        beeps_ = 0;
        focus_.clear();
        started_.clear();
        bool closed = false;
        s->closed = [&closed] { closed = true; };
        s->typeKind(std::uint16_t(c.kind));
        s->typeWarehouse(std::uint16_t(c.unit));
        EXPECT_EQ(s->proceed(), c.outcome);
        if (c.focus) {
            EXPECT_EQ(beeps_, 1);
            // Exactly one focus call: with both fields blank, the kind is reported and the
            // warehouse is not reached.
            EXPECT_EQ(focus_, std::vector<InvoiceSelection::Focus>{*c.focus});
            EXPECT_TRUE(started_.empty());
            EXPECT_FALSE(closed);
        } else {
            EXPECT_EQ(beeps_, 0);
            EXPECT_TRUE(closed);
            ASSERT_EQ(started_.size(), 1u);
            EXPECT_EQ(started_[0].first, u"BrowseRACUNI");
            // Reads the values back the way a receiving procedure can, so the test does not depend
            // on their keys.
            const shell::DocumentContext chosen = shell::DocumentContext::from(started_[0].second);
            EXPECT_EQ(chosen.vrstaProdaje, u"V");
            EXPECT_EQ(chosen.oznakaDokumenta, u"F");
            EXPECT_EQ(chosen.vrstaPrometa, c.kind);
            EXPECT_EQ(chosen.enota, c.unit);
        }
    }
}

TEST_F(InvoiceSelectionTest, OpensOnTheMainWarehouseProposingTheKindLastChosenHere)
{
    // Both settings hold a kind, so the 51 expected below shows which of them the window proposes.
    shell::globals().VRSTAPROMERACUNVP = 51;
    shell::globals().VrstaPrometa = 31;  // the note windows' last kind does not count
    {
        WindowContext context(env_, QStringLiteral("first"));
        auto s = openSelection(context);
        EXPECT_EQ(s->kind(), 51);
        EXPECT_EQ(s->kindDescription(), QString::fromUtf8("Računi iz dobavnic"));
        EXPECT_EQ(s->kindTitle(), QString::fromUtf8("RAČUN"));
        EXPECT_EQ(s->warehouse(), 1);
        EXPECT_EQ(s->warehouseName(), QString::fromUtf8("Glavno skladišče"));
        EXPECT_EQ(s->warehouseType(), u"VELEPRODAJA");
        // The picker offers the invoice kinds of the sales type.
        pickKind_ = 50;
        // Focusing the kind field opens the picker although 51 is already filled in.
        s->kindFocused();
        ASSERT_EQ(pickerValues_.size(), 1u);
        EXPECT_EQ(pickerValues_[0].value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"F");
        EXPECT_EQ(pickerValues_[0].value(QStringLiteral("GLO:VrstaProdaje")).toString(), u"V");
        EXPECT_EQ(s->kind(), 50);
        s->pickWarehouse();
        EXPECT_EQ(s->warehouse(), 2);
        EXPECT_EQ(s->warehouseType(), u"PRODAJA NA DROBNO");
        // A cancelled picker keeps the kind.
        pickKind_ = 0;
        s->kindFocused();
        EXPECT_EQ(s->kind(), 50);
        // Proceeding with 50 and warehouse 2 sets up the next window, which must propose the 50
        // but not the 2.
        EXPECT_EQ(s->proceed(), InvoiceSelection::Outcome::Started);
    }
    // The next window: the main warehouse again, the kind chosen last.
    WindowContext context(env_, QStringLiteral("second"));
    auto s = openSelection(context);
    EXPECT_EQ(s->kind(), 50);
    EXPECT_EQ(s->warehouse(), 1);
    // Cancelled windows choose nothing.
    s->typeKind(51);
    s->cancel();
    WindowContext third(env_, QStringLiteral("third"));
    EXPECT_EQ(openSelection(third)->kind(), 50);
}

// With the sales type set to M, the descriptions and the started list must follow it, not the V of
// the other tests.
TEST_F(InvoiceSelectionTest, TheSalesTypeOfTheSettings)
{
    // Gives number 50 a row under M with a text of its own, so a lookup under the wrong sales type
    // shows in the description.
    kind("M", "F", 50, "Storitveni MP");
    ASSERT_TRUE(context_.settings->write(QStringLiteral("PRODAJAVP"), QStringLiteral("VrstaProdajeVP"),
                                         QStringLiteral("M")));
    WindowContext context(env_, QStringLiteral("selection"));
    // The window reads the settings of its own context, so they must be shared before it opens.
    context.settings = context_.settings;
    auto s = openSelection(context);
    EXPECT_EQ(s->salesType(), u"M");
    EXPECT_EQ(s->kindDescription(), QString::fromUtf8("Računi MP"));
    s->typeKind(50);
    EXPECT_EQ(s->kindDescription(), QString::fromUtf8("Storitveni MP"));
    EXPECT_EQ(s->proceed(), InvoiceSelection::Outcome::Started);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(shell::DocumentContext::from(started_[0].second).vrstaProdaje, u"M");
}

}  // namespace test_invoiceselection
