// The products of a group: the group window with its proposal, the list of the
// group's products with their stock rows, the choice handed back with the answer, the
// view-only form's refusals and the labels' proposed count.

#include "productlisttest.h"
#include "products/groupproducts.h"
#include "products/productcalls.h"
#include "products/productform.h"
#include "products/productwindows.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/listview.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace test_groupproducts {

using namespace platform::ui;
using namespace products;
using productstest::StandIn;
using Texts = std::vector<QString>;

// The tests share one set of products, read through short helpers that name a row by product code
// and warehouse. That pair is needed because a product has one row for each stock record, so the
// code alone would not tell its rows apart.
class GroupProductsTest : public productstest::ProductListTest {
protected:
    GroupProductsTest()
    {
        installProductForms();
        // Product 0066 has group 0 and no stock record. It is the one row the list of group 0
        // shows, and it is counted in the six products the view-only test expects to find
        // afterwards.
        product("3830000000066", "Brez skupine", "", 0, 0, "1", "1.22");
    }

    // Builds the declaration for one group and opens the list on it in Select mode, the mode in
    // which a row can be chosen and handed back to the caller.
    std::unique_ptr<ListController> productsOf(std::uint16_t group)
    {
        declaration_ = std::make_unique<ListDeclaration>(browseARTIKLISkupineList(group));
        return openList(*declaration_, Request::Select);
    }
    // "code/warehouse" of every row.
    static Texts rows(const ListController& list)
    {
        // Column 1 holds the code and column 9 the warehouse. A product without a stock record has
        // a blank warehouse cell, so it comes out as "3830000000028/" with nothing after the
        // slash.
        Texts out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.cellText(r, 1).trimmed() + u'/' + list.cellText(r, 9).trimmed());
        return out;
    }
    // An empty warehouse finds the row of a product without a stock record, since blanks are
    // trimmed before comparing.
    static int rowOf(const ListController& list, const char* code, const char* warehouse)
    {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 1).trimmed() == QString::fromUtf8(code) &&
                list.cellText(r, 9).trimmed() == QString::fromUtf8(warehouse))
                return r;
        // This marks the test as failed but does not stop it, so the caller goes on with row -1.
        // The message names the pair that was looked for.
        ADD_FAILURE() << code << "/" << warehouse;
        return -1;
    }

    // The list still gives access to its declaration after productsOf() has returned, so the
    // declaration is kept here and not as a local of that helper.
    std::unique_ptr<ListDeclaration> declaration_;
};

TEST_F(GroupProductsTest, GroupWindowProposesTheGroupListedLastWithItsNameReadAgain)
{
    {
        // The inner block ends the first window before the group is renamed. What the second
        // window proposes can then come only from what the first one left behind.
        OknoGrupeArtikli window(context_);
        ASSERT_TRUE(window.open());
        EXPECT_EQ(window.group(), 0);
        EXPECT_EQ(window.nameText(), QString());
        // Lower case "vij" finds "Vijaki", so the start of a name is enough and case does not
        // matter. The group and name are checked after looked(), which follows the successful
        // lookup.
        EXPECT_EQ(window.lookup().typeName(QStringLiteral("vij")), TypedName::Found);
        window.looked();
        EXPECT_EQ(window.group(), 6);
        EXPECT_EQ(window.nameText(), QStringLiteral("Vijaki"));
        EXPECT_EQ(window.review(), 6);
    }
    // Renames the group directly in the table. The second window must show the new name, which
    // proves that only the code is carried over and the name is read afresh.
    runSql("UPDATE sfgrupe SET naziv = 'Vijaki in matice' WHERE sifra = 6");
    OknoGrupeArtikli window(context_);
    ASSERT_TRUE(window.open());
    EXPECT_EQ(window.group(), 6);
    EXPECT_EQ(window.nameText(), QStringLiteral("Vijaki in matice"));
    // A code typed into the code field is used as it is; the name keeps its text.
    window.setGroup(9);
    EXPECT_EQ(window.group(), 9);
    EXPECT_EQ(window.nameText(), QStringLiteral("Vijaki in matice"));
    EXPECT_EQ(window.review(), 9);
    // After review() the shared value holds the typed code 9. This is the value the next group
    // window takes its proposal from.
    EXPECT_EQ(shell::globals().OdSkupine, 9);
}

TEST_F(GroupProductsTest, OneRowPerStockRecordInSubgroupAndNameOrder)
{
    auto list = productsOf(5);
    // Čopič (subgroup 0) before Kladivo and Žaga (subgroup 1); Žaga has no stock.
    EXPECT_EQ(rows(*list), (Texts{"3830000000035/1", "3830000000035/2", "3830000000011/1", "3830000000011/2",
                                  "3830000000011/3", "3830000000028/"}));
    // The columns run from 0 to 14; the colour test relies on this when it takes 14 as the last
    // one.
    EXPECT_EQ(list->declaration().columns.size(), 15u);
    list.reset();  // before the declaration it shows goes
    list = productsOf(0);  // group 0: the products without a group
    EXPECT_EQ(rows(*list), Texts{"3830000000066/"});
}

// Product 0011 has three rows with three different results: green for warehouse 1, no colour for
// warehouse 2 with stock 0, and orange for warehouse 3 with stock -5. A colour taken from the
// product as a whole would fail here.
TEST_F(GroupProductsTest, RowsAreColouredByTheirOwnStock)
{
    auto list = productsOf(5);
    const QColor green(226, 241, 194), orange(255, 190, 125), darkGreen(53, 106, 65), darkOrange(210, 116, 30);
    const struct {
        const char* code;
        const char* warehouse;
        // An empty entry means four invalid colours, that is, a row left without colours of its
        // own.
        CellColours colours;  // background; highlighted: text on background
    } cases[] = {{"3830000000011", "1", {QColor(), green, Qt::white, darkGreen}},
                 {"3830000000011", "2", {}},
                 {"3830000000011", "3", {QColor(), orange, Qt::black, darkOrange}},
                 {"3830000000028", "", {}},
                 {"3830000000035", "2", {QColor(), orange, Qt::black, darkOrange}}};
    for (const auto& c : cases) {
        const int row = rowOf(*list, c.code, c.warehouse);
        // The first, a middle and the last column stand for the whole row, as the colour must not
        // depend on the column.
        for (int column : {0, 7, 14}) {
            const CellColours got = list->cellColours(row, column);
            EXPECT_EQ(got.foreground, QColor()) << c.code << "/" << c.warehouse;
            EXPECT_EQ(got.background, c.colours.background) << c.code << "/" << c.warehouse;
            EXPECT_EQ(got.selectedForeground, c.colours.selectedForeground) << c.code << "/" << c.warehouse;
            EXPECT_EQ(got.selectedBackground, c.colours.selectedBackground) << c.code << "/" << c.warehouse;
        }
    }
}

TEST_F(GroupProductsTest, ChoiceOfASecondWarehouseRowGivesTheProductAndZapriKeepsTheCallers)
{
    // Product 0042 is the caller's current product and is not in group 5, so it cannot be mistaken
    // for a row of the list.
    leaveProduct("3830000000042");
    auto list = productsOf(5);
    list->highlight(rowOf(*list, "3830000000011", "2"));
    ASSERT_TRUE(list->select());
    EXPECT_EQ(list->response(), Response::Completed);
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN").trimmed(), QStringLiteral("3830000000011"));
    // The stock record must be that of the highlighted row. Warehouse 1 here would mean that the
    // product's first row was taken instead.
    EXPECT_EQ(file(u"ZALOGA").record().integer(u"ENOTA"), 2);

    // The choice above replaced the caller's product, so it is set again before the cancel is
    // tried.
    leaveProduct("3830000000042");
    list = productsOf(5);
    list->highlight(rowOf(*list, "3830000000035", "1"));
    list->close();  // "ZAPRI"
    EXPECT_EQ(list->response(), Response::Cancelled);
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN").trimmed(), QStringLiteral("3830000000042"));
}

TEST_F(GroupProductsTest, TheViewOnlyFormRefusesAddChangeAndDelete)
{
    auto list = productsOf(5);
    const struct {
        ListAction action;
        const char* text;
    } cases[] = {{ListAction::Insert, "This form cannot be used to insert a record"},
                 {ListAction::Change, "This form cannot be used to update a record"},
                 {ListAction::Delete, "This form cannot be used to delete a record"}};
    for (const auto& c : cases) {
        // Cleared in each round so that the count of one message below belongs to this action
        // alone.
        messages_.clear();
        // Starts as None, so an action that never answers fails the check for Cancelled.
        Response answer = Response::None;
        list->trigger(c.action, [&answer](Response r) { answer = r; });
        EXPECT_EQ(answer, Response::Cancelled);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Invalid Request"));
        EXPECT_EQ(messages_.shown()[0].text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM artikli")), QStringList{"6"});
}

TEST_F(GroupProductsTest, LabelsGetTheHighlightedRowsCountAndText)
{
    // Takes the place of the label window under its procedure name and records the values of each
    // call, so the test can read what the button passes on.
    StandIn labels(QStringLiteral("OknoIzpisNalepk"));
    auto list = productsOf(5);
    const ListExtraButton& f5 = list->declaration().extraButtons.at(0);
    EXPECT_EQ(f5.key, Qt::Key_F5);
    // The count is the stock cut to its whole part and never below 0: 2.7 gives 2, and -5 gives 0.
    // It is read as an unsigned number, where a negative stock passed straight through would turn
    // into a huge count.
    const struct {
        const char* code;
        const char* warehouse;
        unsigned count;
    } cases[] = {{"3830000000011", "3", 0},   // stock -5: none, never a wrapped count
                 {"3830000000035", "1", 2},   // 2.7: the whole part
                 {"3830000000011", "2", 0},   // 0
                 {"3830000000011", "1", 4},
                 {"3830000000028", "", 0}};   // no stock record
    for (const auto& c : cases) {
        list->highlight(rowOf(*list, c.code, c.warehouse));
        ASSERT_TRUE(list->isEnabled(f5));
        f5.action(*list);
        ASSERT_FALSE(labels.calls.empty());
        const QVariantMap& v = labels.calls.back().values;
        EXPECT_EQ(v.value(QStringLiteral("GLO:STEVEC")).toUInt(), c.count) << c.code << "/" << c.warehouse;
        EXPECT_TRUE(v.value(QStringLiteral("GLO:TEKST")).toString().startsWith(QString::fromUtf8(c.code) + u' '));
    }
    // The last call is the one for Žaga. Its name is filled with blanks to 20 characters, here 4
    // letters and 16 blanks, before the second part of the name follows.
    EXPECT_EQ(labels.calls.back().values.value(QStringLiteral("GLO:TEKST")).toString(),
              QStringLiteral("3830000000028 ") + QStringLiteral("Žaga").leftJustified(20) + QStringLiteral("za les"));
}

// The line forms call the picker by name: "&Pregled", then "  &IZBERI" on a row of the
// second warehouse answers Completed with the code in the caller's value "GLO:ODEAN";
// "Prekliči" and "ZAPRI" answer Cancelled and leave the caller's value alone.
// A group's name typed into the group code is looked up as the name when the code is
// left: one takes its code, several take the first and open the picker on it (cancelled:
// the first stays), none stays shown with no group.
TEST_F(GroupProductsTest, ANameTypedIntoTheGroupCodeIsLookedUpAsTheName)
{
    // Makes "Vij" ambiguous: it now fits groups 6 and 7. Without this record the third case would
    // find a single group and no picker would open.
    add(u"SFGRUPE", {{u"SIFRA", num(7)}, {u"NAZIV", txt("Vijaki M8")}});
    installProductWindows();
    const WindowProcedure* picker = shell::windowProcedure(u"OknoGrupeArtikli");
    ASSERT_NE(picker, nullptr);
    shell::globals().OdSkupine = 5;
    (*picker)(context_, Request::Select, [](Response) {});
    // The procedure returns while its window is still open, so the window is looked up among the
    // visible top-level widgets by its title.
    QDialog* group = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == OknoGrupeArtikli::kTitle)
            group = d;
    ASSERT_NE(group, nullptr);
    auto* code = group->findChild<QLineEdit*>(shell::handover::OdSkupine);
    auto* name = group->findChild<QLineEdit*>(QStringLiteral("LOC:ODSKUPINENAZIV"));
    ASSERT_TRUE(code && name);
    const struct {
        const char* typed;
        const char* code;
        const char* name;
        bool picker;
    } cases[] = {{"Oro", "5", "Orodje", false}, {"Nič", "", "Nič", false}, {"Vij", "6", "Vijaki", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        code->setText(QString::fromUtf8(c.typed));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(code, &tab);
        // setText() does not emit editingFinished, so the signal is sent by hand to stand for
        // leaving the field.
        emit code->editingFinished();
        QApplication::processEvents();
        ListView* list = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != group && w->isVisible() && w->findChild<ListView*>())
                list = w->findChild<ListView*>();
        EXPECT_EQ(list != nullptr, c.picker);
        // Closing the list without a choice is the cancel; the first match, group 6, must then
        // still be in the fields.
        if (list) {
            list->window()->close();
            QApplication::processEvents();
        }
        EXPECT_EQ(code->text(), QString::fromUtf8(c.code));
        EXPECT_EQ(name->text(), QString::fromUtf8(c.name));
    }
    // Closes the window so that a later search by the same title cannot find this one.
    group->reject();
    QApplication::processEvents();
}

TEST_F(GroupProductsTest, TheLineFormsPickerAnswersWithTheChosenCodeAndACancelKeepsTheCallers)
{
    installProductWindows();
    const WindowProcedure* picker = shell::windowProcedure(u"OknoGrupeArtikli");
    ASSERT_NE(picker, nullptr);
    shell::globals().OdSkupine = 5;
    auto visibleDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == OknoGrupeArtikli::kTitle)
                return d;
        return static_cast<QDialog*>(nullptr);
    };
    auto visibleList = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->isVisible() ? w->findChild<ListView*>() : nullptr)
                return v;
        return static_cast<ListView*>(nullptr);
    };
    // The caption must match exactly, with its ampersand and leading blanks. The helper returns
    // straight after the click, because the click may close the window whose buttons are being
    // walked.
    auto press = [](QWidget* window, const char* caption) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption)) {
                b->click();
                return;
            }
        ADD_FAILURE() << caption;
    };
    const struct {
        const char* groupButton;  // in the group window
        bool choose;              // "  &IZBERI" in the list, else "ZAPRI"
        Response answer;
        const char* code;
    } cases[] = {{"&Pregled", true, Response::Completed, "3830000000011"},
                 {"&Pregled", false, Response::Cancelled, "caller's"},
                 {"Prekliči", false, Response::Cancelled, "caller's"}};
    for (const auto& c : cases) {
        // Set again in each round, because a completed choice overwrites it. A cancelled round
        // must leave this text as it is.
        context_.values.insert(kChosenCode, QStringLiteral("caller's"));
        // The callback writes into this local variable, so the answer has to arrive before the
        // round ends; processing the events below gives it the chance.
        Response answer = Response::None;
        (*picker)(context_, Request::Select, [&answer](Response r) { answer = r; });
        QDialog* group = visibleDialog();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->findChild<QLineEdit*>(QStringLiteral("LOC:ODSKUPINENAZIV"))->text(), QStringLiteral("Orodje"));
        press(group, c.groupButton);
        QApplication::processEvents();
        // Comparing with a std::string compares the text; two plain character pointers would be
        // compared by address.
        if (c.groupButton == std::string("&Pregled")) {
            ListView* view = visibleList();
            ASSERT_NE(view, nullptr);
            ListController& list = view->controller();
            if (c.choose) {
                // Chooses the row of the second warehouse, yet the caller gets just the product
                // code: the answer does not carry the warehouse.
                list.highlight(rowOf(list, "3830000000011", "2"));
                press(view->window(), "  &IZBERI");
            } else {
                press(view->window(), "ZAPRI");
            }
            QApplication::processEvents();
        }
        EXPECT_EQ(answer, c.answer) << c.groupButton << c.choose;
        EXPECT_EQ(context_.values.value(kChosenCode).toString(), QString::fromUtf8(c.code));
    }
    // Neither choosing nor cancelling changes the shared group, so the next window would propose
    // group 5 again.
    EXPECT_EQ(shell::globals().OdSkupine, 5);
}

}  // namespace test_groupproducts
