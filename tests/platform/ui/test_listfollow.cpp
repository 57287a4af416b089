// Lists follow what this program's windows write: the change notices of the data
// layer (committed writes only), a child list without a parent row, the buttons that
// need a row, and a list's view taking a notice at once or when it is next shown.

#include <QApplication>
#include <QAbstractItemModel>
#include <QTableView>

#include "platform/ui/listview.h"
#include "listfixture.h"

namespace test_listfollow {

using namespace listtest;

using Names = std::vector<QString>;

class ListFollowTest : public ListTest {
protected:
    // Writes through a context of its own, as another window does.
    struct Other {
        explicit Other(data::DataEnvironment& env) : context(env), names(*context.file(u"NAMES"))
        {
            EXPECT_EQ(names.open(), Status::Ok);
        }
        ~Other() { (void)names.close(); }
        void add(int code, const char* name, int group = 1)
        {
            names.record().clear();
            names.record().setInteger(u"CODE", code);
            names.record().setText(u"NAME", QString::fromUtf8(name));
            names.record().setInteger(u"GRP", group);
            ASSERT_EQ(names.add(), Status::Ok);
        }
        data::DataContext context;
        data::FileAccess& names;
    };

    void addGroups(std::initializer_list<int> groups)
    {
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"GROUPS");
        ASSERT_EQ(f.open(), Status::Ok);
        for (int g : groups) {
            f.record().clear();
            f.record().setInteger(u"GRP", g);
            ASSERT_EQ(f.add(), Status::Ok);
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }
};

TEST_F(ListFollowTest, ListReadsAgainAfterAnotherWindowCommitsAWriteOfItsFile)
{
    addNumbered(3);
    auto list = openList();
    ASSERT_EQ(page(*list), (Names{"N0001", "N0002", "N0003"}));
    Other other(env_);

    // Inside a transaction nothing is told; a rolled-back one tells nothing at all.
    {
        data::DataContext::Transaction tx(other.context);
        ASSERT_TRUE(tx.ok());
        other.add(90, "N0090");
        EXPECT_FALSE(list->stale());
        tx.rollback();
    }
    EXPECT_FALSE(list->stale());
    EXPECT_FALSE(list->followChanges());
    {
        data::DataContext::Transaction tx(other.context);
        other.add(4, "N0004");
        other.add(5, "N0005");
        EXPECT_FALSE(list->stale());
        ASSERT_TRUE(tx.commit());
    }
    // The page showed the end of the list: the new rows come into it, the highlighted
    // record stays highlighted.
    EXPECT_TRUE(list->stale());
    EXPECT_TRUE(list->followChanges());
    EXPECT_EQ(page(*list), (Names{"N0001", "N0002", "N0003", "N0004", "N0005"}));
    EXPECT_EQ(current(*list), QStringLiteral("N0001"));
    EXPECT_FALSE(list->followChanges());  // read once

    // A write of another file is not this list's business.
    addGroups({1});
    EXPECT_FALSE(list->stale());

    // A full page at the end of the list takes the new last row; one in the middle
    // reads its own rows again and stays where it stood.
    list->end();
    other.add(6, "N0006");  // outside a transaction: told at once
    ASSERT_TRUE(list->followChanges());
    EXPECT_EQ(page(*list), (Names{"N0002", "N0003", "N0004", "N0005", "N0006"}));
    EXPECT_EQ(current(*list), QStringLiteral("N0005"));
    list->home();
    other.add(7, "N0007");
    ASSERT_TRUE(list->followChanges());
    EXPECT_EQ(page(*list), (Names{"N0001", "N0002", "N0003", "N0004", "N0005"}));

    // What the list's own form wrote is read with the page after the form: nothing left.
    form_.act = [](WindowContext&, data::FileAccess& f, Request) {
        f.record().setText(u"NAME", QStringLiteral("N0000"));
        EXPECT_EQ(f.update(), Status::Ok);
        return Response::Completed;
    };
    list->trigger(ListAction::Change);
    EXPECT_EQ(current(*list), QStringLiteral("N0000"));
    EXPECT_FALSE(list->stale());
}

TEST_F(ListFollowTest, ChildListWithoutAParentRowIsEmptyAndRowButtonsAreOffOnAnEmptyList)
{
    addNumbered(6);
    addGroups({1, 2});
    bool hideGroups = false;
    int pressed = 0;
    ListDeclaration parent;
    parent.file = QStringLiteral("GROUPS");
    parent.sortOrders = {{{}, QStringLiteral("GRP:GRPKEY"), LocatorKind::None, {}}};
    parent.columns = {column(QStringLiteral("SKUPINA"), QStringLiteral("GRP:GRP"), QStringLiteral("@n2"), 2)};
    parent.filter = [&hideGroups](const data::Record&) { return !hideGroups; };
    parent.extraButtons = {
        {.caption = QStringLiteral("STORNO"), .action = [&](ListController&) { ++pressed; }, .needsRow = true},
        {.caption = QStringLiteral("IZVOZ"), .action = [&](ListController&) { ++pressed; }}};
    ListDeclaration child = decl_;
    child.embedded = true;
    child.sortOrders = {{.key = QStringLiteral("NAM:GRPKEY"), .rangeFrom = {QStringLiteral("GRP:GRP")}}};
    child.extraButtons = {{.caption = QStringLiteral("KARTICA"), .action = [&](ListController&) { ++pressed; }}};
    parent.children = {child};

    ListController list(ctx_, parent);
    ASSERT_TRUE(list.open());
    ListController& lines = *list.children().front();
    EXPECT_EQ(page(lines), (Names{"N0001", "N0004"}));
    EXPECT_TRUE(lines.isEnabled(ListAction::Insert));
    EXPECT_TRUE(lines.isEnabled(ListAction::Change));
    EXPECT_TRUE(list.isEnabled(parent.extraButtons[0]));

    // The parent's rows leave it (as a transferred note leaves the list of notes not
    // transferred): the child follows, empty, every button of it off.
    hideGroups = true;
    list.refresh();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(lines.isEmpty());
    for (ListAction a : {ListAction::Insert, ListAction::Change, ListAction::Delete})
        EXPECT_FALSE(lines.isEnabled(a)) << int(a);
    EXPECT_FALSE(lines.isEnabled(lines.declaration().extraButtons[0]));
    lines.trigger(ListAction::Insert);
    EXPECT_TRUE(form_.calls.empty());
    lines.markAll();
    int marked = 0;
    lines.forEachMarked([&marked](const ListRow&) { ++marked; });
    EXPECT_EQ(marked, 0);
    // On the empty parent: the button that acts on a row is off, the other one stays on.
    EXPECT_FALSE(list.isEnabled(parent.extraButtons[0]));
    EXPECT_TRUE(list.isEnabled(parent.extraButtons[1]));

    // A parent row again: the child reads its rows, whatever it showed before.
    hideGroups = false;
    list.end();
    EXPECT_EQ(page(lines), (Names{"N0002", "N0005"}));
    EXPECT_TRUE(lines.isEnabled(ListAction::Insert));
    EXPECT_EQ(pressed, 0);
}

TEST_F(ListFollowTest, ViewTakesANoticeWhenShownOrEnabledAgainAndAtOnceWhileItCanBeUsed)
{
    addNumbered(2);
    auto list = openList();
    ListView view(*list);
    view.resize(600, 600);
    Other other(env_);

    // Hidden: noted only; shown: read.
    other.add(3, "N0003");
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 2);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(page(*list), (Names{"N0001", "N0002", "N0003"}));
    EXPECT_EQ(view.table()->model()->rowCount(), 3);

    // Visible and usable: at once.
    other.add(4, "N0004");
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 4);

    // Disabled (a dialog of its window is open): when it is enabled again.
    view.setEnabled(false);
    other.add(5, "N0005");
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 4);
    view.setEnabled(true);
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 5);

    // A window the list called is open in its context: its buffers are that window's.
    const int called = ctx_.windowOpened([] {});
    other.add(6, "N0006");
    QApplication::processEvents();
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_TRUE(list->stale());
    ctx_.windowClosed(called);
    view.hide();
    view.show();
    QApplication::processEvents();
    EXPECT_FALSE(list->stale());
    EXPECT_EQ(current(*list), QStringLiteral("N0001"));
}

}  // namespace test_listfollow
