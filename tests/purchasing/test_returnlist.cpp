// The supplier returns' selection window and lists: each kind and sign at each moment
// (the wrong kind's message or the list started with the choice), the main warehouse
// with the last return kind, both lists opening only on kind 13 with "+", the returns
// of the list's own context from the last, the totals of the highlighted return, the
// line form's call with the return and the list's sign by value, the print's and the
// stock card's hand-overs, and the entries of the menu and the toolbar.

#include "purchasing/returnlist.h"
#include "purchasing/returnselection.h"
#include "stock/stockcard.h"
#include "receiptfixture.h"

namespace test_returnlist {

using namespace receipttest;
using namespace platform::ui;
using purchasing::ReturnList;
using purchasing::ReturnListKind;
using purchasing::ReturnSelection;

// Starting a window only records its procedure and values here, so the selection can be tested
// without opening the list it starts. Kind 13 has the sign "+" unless a test changes it.
class ReturnListTest : public ReceiptTest {
protected:
    ReturnListTest()
    {
        sign("+");
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
                started_.emplace_back(procedure, values);
                // True tells the caller that the window was started, which the selection reports
                // as Started.
                return true;
            });
    }
    // The starter holds this, so an empty one replaces it before the fixture goes.
    ~ReturnListTest() override { shell::installWindowStarter({}); }

    // Changes the sign of kind 13 alone; the other kinds keep what the base fixture gave them.
    void sign(const char* s)
    {
        runSql(("UPDATE sfvrprom SET prometnazalogo = '" + std::string(s) + "' WHERE vrstaprometa = 13").c_str());
    }

    std::unique_ptr<ReturnSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<ReturnSelection>(context);
        s->beep = [this] { ++beeps_; };
        // The picker answers Cancelled at once, so the kind under test is only the one typed.
        s->kindPicker = [](WindowContext&, Request, Continuation done) { done(Response::Cancelled); };
        EXPECT_TRUE(s->open());
        return s;
    }

    // The list is built on its context, so the context is declared first and destroyed last. Both
    // sit behind pointers, which keeps the context at the same address when an Open is returned or
    // moved.
    struct Open {
        std::unique_ptr<WindowContext> context;
        std::unique_ptr<ReturnList> list;
        // The result of open(); a refused list still exists, but its rows must not be used.
        bool opened = false;
        ReturnList* operator->() { return list.get(); }
    };
    Open openReturns(ReturnListKind kind, const QVariantMap& values)
    {
        Open o;
        o.context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        o.context->values = values;
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        o.list = std::make_unique<ReturnList>(*o.context, kind);
        o.opened = o.list->open();
        // Only a list that opened has rows to page through. Going to the end puts the highlight on
        // the last return, whose totals the tests read.
        if (o.opened) {
            o.list->returns().setPageSize(10);
            o.list->returns().end();
        }
        return o;
    }

    // VAT codes 1 (22 %) and 2 (9,5 %).
    void vatCodes()
    {
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", D("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", D("9.5")}});
    }

    std::vector<std::pair<QString, QVariantMap>> started_;
    int beeps_ = 0;
};

// The rate stored with the line must not be used. By the stored rates 20, 22 and 22 the three
// lines would give -12,00 - 12,20 - 6,10 = -30,30; by the codes' present rates they give -12,20 -
// 10,95 - 5,00 = -28,15.
TEST_F(ReturnListTest, ALinesValueWithVatIsAtTheRateItsVatCodeHasNow)
{
    receipt({.kind = 13, .number = 1});
    line(1, 13, 1, 1, "-10", "1", "0", "20");  // code 1 now 22 %: -12,20
    line(1, 13, 1, 2, "-10", "1", "0", "22");  // code 2 now 9,5 %: -10,95
    line(1, 13, 1, 3, "-1", "5", "0", "22");   // code 7, not held: no VAT
    vatCodes();
    runSql("UPDATE dokprome SET sifraddv = postavkadokumenta WHERE postavkadokumenta < 3");
    runSql("UPDATE dokprome SET sifraddv = 7 WHERE postavkadokumenta = 3");
    for (ReturnListKind kind : {ReturnListKind::Selection, ReturnListKind::Toolbar}) {
        SCOPED_TRACE(int(kind));
        Open o = openReturns(kind, listValues(13, 1));
        ASSERT_TRUE(o.opened);
        EXPECT_EQ(o->amounts().withCosts, D("-25.00"));
        EXPECT_EQ(o->amounts().withVat, D("-28.15"));
        // No discount or costs were given for this return, so the total equals the value with VAT.
        EXPECT_EQ(o->amounts().total, D("-28.15"));
    }
}

// A wrong kind or sign stops the way to the warehouse field, while a wrong warehouse is noticed
// only at "NAPREJ". Warehouse 9 with kind 13 and "+" therefore reaches the field, yet starts
// nothing and beeps once.
TEST_F(ReturnListTest, SelectionStartsTheListOnlyForTheReturnKindWithPlus)
{
    const struct {
        int kind;
        const char* sign;
        int unit;
        bool atWarehouse;  // passes on the way to the warehouse
        bool started;
        int beeps;
    } cases[] = {
        {13, "+", 1, true, true, 0},
        {13, "+", 2, true, true, 0},
        {13, "-", 1, false, false, 0},
        {13, "", 1, false, false, 0},
        {11, "+", 1, false, false, 0},
        {31, "-", 1, false, false, 1},  // not a kind of mark "N": none, a beep at "NAPREJ"
        {0, "+", 1, false, false, 1},   // no kind beeps at "NAPREJ"
        {13, "+", 9, true, false, 1},   // no such warehouse beeps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " '" << c.sign << "' in " << c.unit);
        sign(c.sign);
        // Messages, started windows and beeps pile up in the fixture, so each case begins with
        // them emptied.
        messages_.clear();
        started_.clear();
        beeps_ = 0;
        WindowContext context(env_, QStringLiteral("selection"));
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = openSelection(context);
        // The kind is typed before the warehouse, since whether the warehouse gets the focus
        // depends on it.
        s->typeKind(std::uint16_t(c.kind));
        s->typeWarehouse(std::uint16_t(c.unit));
        EXPECT_EQ(s->warehouseFocused(), c.atWarehouse);
        // The beep comes at this step, so the count is compared only afterwards.
        EXPECT_EQ(s->proceed() == ReturnSelection::Outcome::Started, c.started);
        EXPECT_EQ(beeps_, c.beeps);
        // Whatever was shown on the way may only be the wrong kind's text; a case without messages
        // passes here as well.
        for (const QString& text : messageTexts())
            EXPECT_EQ(text, purchasing::returns::kWrongKindText);
        if (!c.started) {
            EXPECT_TRUE(started_.empty());
            continue;
        }
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].first, u"BrowseDOKUMENTVracila");
        // Read back from the handed values, which must carry the kind, its sign and the warehouse
        // typed, not the main one.
        EXPECT_EQ(shell::DocumentContext::from(started_[0].second),
                  (shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), 13, QStringLiteral("+"),
                                          std::uint16_t(c.unit)}));
    }
}

TEST_F(ReturnListTest, SelectionOpensOnTheMainWarehouseWithTheLastReturnKind)
{
    {
        // The first window closes at the end of this block, before the second one opens with a
        // context of its own.
        WindowContext context(env_, QStringLiteral("first"));
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = openSelection(context);
        s->typeKind(13);
        s->typeWarehouse(2);
        s->kindFocused();  // the picker cancelled: the kind stays
        EXPECT_EQ(s->kind(), 13);
        EXPECT_EQ(s->proceed(), ReturnSelection::Outcome::Started);
    }
    WindowContext context(env_, QStringLiteral("second"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    auto s = openSelection(context);
    EXPECT_EQ(s->kind(), 13);
    // Warehouse 2 was typed in the first window, but the second opens on 1: the kind is
    // remembered, the warehouse is not.
    EXPECT_EQ(s->warehouse(), 1);
}

// The lists check the kind and sign themselves, as they can be opened without the selection
// window. Kinds 11 and 15 are refused for the kind alone, because the sign set here is that of 13.
TEST_F(ReturnListTest, BothListsOpenOnlyOnKind13WithPlus)
{
    const struct {
        int kind;
        const char* sign;
        bool opens;
    } cases[] = {{13, "+", true}, {13, "-", false}, {13, "", false}, {11, "+", false}, {15, "+", false}};
    for (ReturnListKind kind : {ReturnListKind::Selection, ReturnListKind::Toolbar})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.kind << " '" << c.sign << "'");
            sign(c.sign);
            messages_.clear();
            Open o = openReturns(kind, listValues(c.kind, 1));
            EXPECT_EQ(o.opened, c.opens);
            // A refusal shows exactly one message, and a list that opens shows none.
            EXPECT_EQ(messageTexts().size(), c.opens ? 0u : 1u);
            if (o.opened) {
                EXPECT_EQ(o->context().prometNaZalogo, u"+");
            }
        }
}

TEST_F(ReturnListTest, TheListsOwnReturnsWithTheirTotalsAndWhatTheButtonsHand)
{
    // Returns 1 and 2 lie in warehouse 1 and return 3 in warehouse 2, all with the same discounts
    // and costs. The document of kind 11 below must appear in neither list.
    for (const auto& [unit, number] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 3}})
        receipt({.unit = unit,
                 .kind = 13,
                 .number = number,
                 .discountAmount = "1",
                 .discountPercent = "10",
                 .costs1 = "2"});
    receipt({.kind = 11, .number = 4});
    line(1, 13, 2, 1, "-5", "2", "10", "22");
    line(1, 13, 2, 2, "-1", "10", "0", "9.5");
    line(1, 13, 2, 3, "-1000", "1.2345", "10", "22");
    vatCodes();
    runSql("UPDATE dokprome SET sifraddv = CASE WHEN postavkadokumenta = 2 THEN 2 ELSE 1 END");  // the stored rates
    CalledWindow lineForm, print, card;
    install(purchasing::returnline::kProcedure, lineForm);
    install(purchasing::returnlist::kPrint, print);
    install(stock::kBrowseKarticaArtikla, card);
    Open menu = openReturns(ReturnListKind::Selection, listValues(13, 1));
    ASSERT_TRUE(menu.opened);
    EXPECT_EQ(numbers(menu->returns()), (std::vector{1, 2}));
    // Counted from zero: the second row, return 2, which is the one that has the lines.
    EXPECT_EQ(menu->returns().highlighted(), 1);
    // -5 × 2 less 10 % = -9,00 (-10,98 with 22 %); -10,00 (-10,95 with 9,5 %); -1000 ×
    // 1,2345 less 10 % = -1111,05 (-1355,48 with 22 %), worked out exactly.
    const auto& a = menu->amounts();
    // Three lines, counted whatever their quantities are.
    EXPECT_EQ(a.count, 3);
    // Rounding the price to 1,23 first would make the third line -1107,00 instead of -1111,05.
    EXPECT_EQ(a.withCosts, D("-1130.05"));
    EXPECT_EQ(a.withVat, D("-1377.41"));
    // The order matters: the discount amount comes off first, then the 10 %, and the costs are
    // added last. Taking the percentage first would give -1377,41 × 0,9 - 1 + 2 = -1238,67.
    EXPECT_EQ(a.total, D("-1238.57"));  // (-1377,41 - 1) × 0,9 + 2
    // The line form gets the return and the list's sign by value.
    menu->callLineForm(Request::Insert);
    ASSERT_EQ(lineForm.calls.size(), 1u);
    // from() gives nothing when the values do not hold a complete call, hence the ASSERT before
    // they are read.
    const auto call = purchasing::ReceiptLineCall::from(lineForm.calls[0].values);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->receipt.vrstaPrometa, 13);
    EXPECT_EQ(call->receipt.stevilka, 2);
    EXPECT_EQ(call->prometNaZalogo, u"+");
    // The print gets the highlighted return; the stock card the line's product and the
    // list's warehouse.
    const auto& extras = menu->declaration().extraButtons;
    // The print button is found by part of its caption, and its action is called directly with the
    // returns' rows.
    for (const auto& b : extras)
        if (b.caption.contains(u"Tiskaj"))
            b.action(menu->returns());
    ASSERT_EQ(print.calls.size(), 1u);
    EXPECT_EQ(print.calls[0].values.value(QStringLiteral("GLO:STDOKUMZAPRENOS")).toInt(), 2);
    EXPECT_EQ(print.calls[0].values.value(QStringLiteral("GLO:VrsPromZaPrenos")).toInt(), 13);
    // Moves to the second line; the stock card's button is the first extra button of the list's
    // first child, the lines.
    menu->lines().highlight(1);
    menu->declaration().children.front().extraButtons.front().action(menu->lines());
    ASSERT_EQ(card.calls.size(), 1u);
    EXPECT_EQ(card.calls[0].values.value(QStringLiteral("GLO:EnotaVnos")).toInt(), 1);
    EXPECT_EQ(card.calls[0].values.value(QStringLiteral("GLO:ODEAN")).toString(), u"");
    // The toolbar's twin: the other warehouse, no header panel, no click-sort.
    Open toolbar = openReturns(ReturnListKind::Toolbar, listValues(13, 2));
    ASSERT_TRUE(toolbar.opened);
    EXPECT_EQ(numbers(toolbar->returns()), std::vector{3});
    // An empty maker means that no panel is built.
    EXPECT_FALSE(static_cast<bool>(toolbar->declaration().panel.make));
    EXPECT_TRUE(toolbar->declaration().columns[1].sortKey.isEmpty());
    // The same column sorts in the menu's list, where it goes by the supplier's name from the
    // related table.
    EXPECT_FALSE(toolbar->returns().columnSorts(2));
    EXPECT_EQ(menu->declaration().columns[2].sortsByRelated->field, u"SFPARTN:NAZIV");  // the supplier's name
    EXPECT_TRUE(menu->returns().columnSorts(2));
    // Each keeps its own context whatever the other shows.
    EXPECT_EQ(menu->context().enota, 1);
    EXPECT_EQ(toolbar->context().enota, 2);
}

TEST_F(ReturnListTest, TheMenuTheToolbarAndItsMoreButtonStartTheirWindows)
{
    // Registers the procedures under the names by which the menu and the toolbar look them up.
    purchasing::installReturnEntryProcedures();
    for (const char* name :
         {"IzborDokumSkladiscaVraciloDob", "BrowseDOKUMENTVracilaBrezHANDY", "BrowseDOKUMENTVracila"})
        EXPECT_NE(shell::installedProcedure(QString::fromUtf8(name)), nullptr) << name;
    WindowContext context(env_, QStringLiteral("toolbar"));
    context.values = listValues(13, 1);
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    // Added before the window is made, so that the list finds it on opening.
    receipt({.kind = 13, .number = 7});
    // The lookup gives a pointer to the factory, so it is followed first and then called with the
    // context. That it is not null was checked above only by EXPECT, which does not stop the test.
    QWidget* window = (*shell::installedProcedure(u"BrowseDOKUMENTVracilaBrezHANDY"))(context);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<purchasing::ReturnListView*>(window);
    // The cast shows that the procedure makes a return list's view and not just some window.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(numbers(view->list().returns()), std::vector{7});
    // The window has no other owner here, and it has to go before the context it was made with.
    delete window;
}

}  // namespace test_returnlist
