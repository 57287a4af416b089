// E-invoice issuer accounts: which account numbers the form keeps, the bank that the
// number gives unless the BIC is the budget users', a typed BIC's bank, and what a
// pick from the list hands over.

#include <QApplication>
#include <QLabel>
#include <QTableView>

#include "partners/banksissuer.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_banksissuer {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;

// The directory holds banks 5 and 1, which match the leading 05 and 01 of the account numbers used
// below; 99 has no entry. The globals start with recognisable values, so a test can see whether a
// picker changed them or left them alone.
class IssuerAccountsTest : public testsupport::WindowTest {
protected:
    // The list a caller opened as a window of its own (headless: top level).
    static ListController* openPicker()
    {
        // A top-level widget may be the list view itself or merely contain it; both are tried in
        // one pass. Closed lists are skipped, as the pick test opens the picker twice.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* view = qobject_cast<ListView*>(w);
            if (!view)
                view = w->findChild<ListView*>();
            if (view && !view->controller().isClosed() &&
                view->controller().declaration().procedure == QStringLiteral("BrowseTRR_Swift"))
                return &view->controller();
        }
        return nullptr;
    }

    IssuerAccountsTest()
    {
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{5}}, {u"NAZIVBANKE", QStringLiteral("Abanka d.d.")},
                          {u"BICBANKE", QStringLiteral("ABANSI2XXXX")}});
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{1}}, {u"NAZIVBANKE", QStringLiteral("Uprava za javna plačila")},
                          {u"BICBANKE", QStringLiteral("UJPLSI2DICL")}});
        // PREJ must survive a cancelled pick, while the flag of 1 must drop to 0 as soon as the
        // picker opens.
        shell::globals().IzbraniSWIFT = QStringLiteral("PREJ");
        shell::globals().TRRIzbran = 1;
    }
    ~IssuerAccountsTest() override
    {
        // The globals outlive the fixture, so they are emptied for the tests that follow.
        shell::Globals& g = shell::globals();
        g.IzbraniSWIFT = g.IZBRANITRR = g.IZBRANABANKA = QString();
        g.TRRIzbran = 0;
    }
};

TEST_F(IssuerAccountsTest, OnlyFifteenDigitsAreAnAccountNumber)
{
    // The cases with a dash, a point, a letter or a leading blank are all 15 characters long, so
    // they fail for their content and not their length. Trailing blanks are allowed: the second
    // case has 15 digits and three blanks.
    const struct {
        const char* number;
        bool kept;
    } cases[] = {{"051008010000001", true}, {"051008010000001   ", true}, {"05100801000000", false},
                 {"0510080100000012", false}, {"05100-801000000", false}, {"0510080100000.1", false},
                 {"05100801000000A", false}, {"", false}, {" 05100801000000", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isIssuerAccountNumber(QString::fromUtf8(c.number)), c.kept) << c.number;
}

// One form goes through all the steps, so each starts from the BIC and bank that the step before
// left behind.
TEST_F(IssuerAccountsTest, NumberGivesItsBankUnlessTheBicIsTheBudgetUsers)
{
    auto list = openList(browseTRRSwiftList());
    list->trigger(ListAction::Insert);
    FormController& account = form();
    EXPECT_EQ(account.windowTitle(), QStringLiteral("Dodajanje zapisa"));
    const int trr = account.fieldIndex(u"ETRR:TRR");
    const int swift = account.fieldIndex(u"ETRR:SWIFT");
    const int bank = account.fieldIndex(u"ETRR:POSLOVNABANKA");

    // The first two are 15 characters long with a wrong sign among the digits; the third has
    // digits only, but just 8 of them.
    for (const char* wrong : {"05100-801000000", "0510080100000.1", "05100801"}) {
        // Needed for the count below, which expects exactly one message for each wrong number.
        messages_.clear();
        account.setText(trr, QString::fromUtf8(wrong));
        EXPECT_FALSE(account.accept(trr)) << wrong;
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("OPOZORILO"));
        EXPECT_EQ(messages_.shown()[0].text, QStringLiteral(" Napačen TRR ..."));
        EXPECT_EQ(account.focus(), trr);
    }
    account.ok();  // OK checks the number too
    EXPECT_TRUE(account.isOpen());

    // The number starts with 05, so the entry with code 5 supplies both the BIC and the bank's
    // name.
    account.setText(trr, QStringLiteral("051008010000001"));
    EXPECT_TRUE(account.accept(trr));
    EXPECT_EQ(account.text(swift).trimmed(), QStringLiteral("ABANSI2XXXX"));
    EXPECT_EQ(account.text(bank).trimmed(), QStringLiteral("Abanka d.d."));
    EXPECT_EQ(account.focus(), FormController::kOkFocus);  // on to POTRDI, which saves nothing yet
    EXPECT_TRUE(account.isOpen());

    // A budget user's account keeps the budget users' BIC.
    account.setText(swift, QStringLiteral("UJPLSI2DICL"));
    EXPECT_TRUE(account.accept(swift));
    account.setText(trr, QStringLiteral("011008010000001"));
    EXPECT_TRUE(account.accept(trr));
    EXPECT_EQ(account.text(swift).trimmed(), QStringLiteral("UJPLSI2DICL"));
    EXPECT_EQ(account.text(bank).trimmed(), QStringLiteral("Uprava za javna plačila"));

    // A bank code without an entry empties both; the account is saved so.
    account.setText(swift, QString());
    account.accept(swift);
    account.setText(trr, QStringLiteral("991008010000001"));
    EXPECT_TRUE(account.accept(trr));
    EXPECT_EQ(account.text(swift).trimmed(), QString());
    EXPECT_EQ(account.text(bank).trimmed(), QString());
    account.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"eTRR", u"ETRR:IDENTKLJUC", u"TRR"), (Texts{"991008010000001"}));
}

// The stored BIC, HANDSI2X, is not what a number starting with 05 would give. Had OK applied the
// rule to the unchanged number, ABANSI2XXXX would have replaced it.
TEST_F(IssuerAccountsTest, OkRunsTheRuleOnlyForAChangedNumber)
{
    add(u"eTRR", {{u"IDENT", std::int64_t{1}}, {u"TRR", QStringLiteral("051008010000001")},
                  {u"SWIFT", QStringLiteral("HANDSI2X")}, {u"POSLOVNABANKA", QStringLiteral("Ročno vpisana")}});
    auto list = openList(browseTRRSwiftList());
    // The list shows the number with a dash after the fifth digit, though it is stored without
    // one.
    EXPECT_EQ(columnText(*list, 2), (Texts{"05100-8010000001"}));
    list->trigger(ListAction::Change);
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"eTRR", u"ETRR:IDENTKLJUC", u"SWIFT"), (Texts{"HANDSI2X"}));
}

TEST_F(IssuerAccountsTest, PickHandsTheAccountOverAndClosingLeavesTheGlobals)
{
    add(u"eTRR", {{u"IDENT", std::int64_t{1}}, {u"TRR", QStringLiteral("051008010000001")},
                  {u"SWIFT", QStringLiteral("ABANSI2XXXX")}, {u"POSLOVNABANKA", QStringLiteral("Abanka d.d.")}});
    add(u"eTRR", {{u"IDENT", std::int64_t{2}}, {u"TRR", QStringLiteral("011008010000001")},
                  {u"SWIFT", QStringLiteral("UJPLSI2DICL")}, {u"POSLOVNABANKA", QStringLiteral("UJP")}});
    Response answer = Response::None;
    // The call returns while the picker is still open; the outcome arrives later through the
    // callback, which writes to the local variable by reference.
    BrowseTRR_Swift(context_, Request::Select, [&](Response r) { answer = r; });
    EXPECT_EQ(shell::globals().TRRIzbran, 0);
    ListController* picker = openPicker();
    ASSERT_TRUE(picker);
    picker->trigger(ListAction::Close);
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_EQ(shell::globals().TRRIzbran, 0);
    EXPECT_EQ(shell::globals().IzbraniSWIFT.text(), QStringLiteral("PREJ"));

    // The answer still holds Cancelled from the first round, so Completed can only come from this
    // pick.
    BrowseTRR_Swift(context_, Request::Select, [&](Response r) { answer = r; });
    picker = openPicker();
    ASSERT_TRUE(picker);
    picker->down();
    ASSERT_TRUE(picker->select());
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(shell::globals().TRRIzbran, 1);
    EXPECT_EQ(shell::globals().IzbraniSWIFT.clipped(), QStringLiteral("UJPLSI2DICL"));
    EXPECT_EQ(shell::globals().IZBRANITRR.clipped(), QStringLiteral("011008010000001"));
    // UJP is the name stored with the account. The directory calls the same bank Uprava za javna
    // plačila, so the name handed over is the account's own.
    EXPECT_EQ(shell::globals().IZBRANABANKA.clipped(), QStringLiteral("UJP"));
}

// A bank picked by the button beside the BIC shows in the account's window at once.
TEST_F(IssuerAccountsTest, TheBankPickedBesideTheBicShowsInTheAccountWindow)
{
    const ContextWindow window(context_);
    auto list = openList(browseTRRSwiftList());
    list->trigger(ListAction::Insert);
    FormController& account = form();
    FormView* view = formWindow(window.widget, account);
    ASSERT_TRUE(view);
    // Abanka has the higher code, 5, yet stands in the first row, because this picker is sorted by
    // name.
    ASSERT_TRUE(pickBeside(window.widget, account, u"ETRR:SWIFT", u"BrowseSFBANBIC",
                           [](ListController& banks) { banks.highlight(0); }));  // Abanka d.d. (by name)
    // One pick has to fill both fields, the BIC and the bank's name, in the window.
    EXPECT_EQ(shownText(*view, u"ETRR:SWIFT"), QStringLiteral("ABANSI2XXXX"));
    EXPECT_EQ(shownText(*view, u"ETRR:POSLOVNABANKA"), QStringLiteral("Abanka d.d."));
    account.cancel();
}

}  // namespace test_banksissuer

namespace test_banksissuer {

// Above the list, "FIRMA: " and the firm's name as it is when the list opens, its tip
// naming what it is.
TEST_F(IssuerAccountsTest, TheFirmsNameStandsAboveTheList)
{
    // The fixture's destructor does not restore this global, so the test keeps the old name and
    // puts it back at the end.
    const QString firm = shell::globals().NAZIVFIRME.clipped();
    // Two names in turn show that the text is taken afresh at each opening.
    for (const char* name : {"Podjetje d.o.o.", "Drugo ime s.p."}) {
        shell::globals().NAZIVFIRME = QString::fromUtf8(name);
        auto list = openList(browseTRRSwiftList());
        // Declared after the list, so the view is destroyed before the controller it shows.
        ListView view(*list);
        const QLabel* shown = nullptr;
        // The label is found by its prefix; the pointer stays null if there is none, which the
        // assertion catches before it is used.
        for (const QLabel* l : view.findChildren<QLabel*>())
            if (l->text().startsWith(u"FIRMA: "))
                shown = l;
        ASSERT_TRUE(shown) << name;
        EXPECT_EQ(shown->text(), QStringLiteral("FIRMA: ") + QString::fromUtf8(name));
        EXPECT_EQ(shown->toolTip(), QStringLiteral("Naziv uporabnika programa"));
        // Positions are only meaningful once the layout has run, hence the show and the handling
        // of pending events before they are compared.
        view.show();
        QApplication::processEvents();
        // Both corners are mapped to the view's own coordinates, where a smaller y lies higher up.
        EXPECT_LT(shown->mapTo(&view, QPoint(0, 0)).y(), view.table()->mapTo(&view, QPoint(0, 0)).y());
    }
    shell::globals().NAZIVFIRME = firm;
}

}  // namespace test_banksissuer
