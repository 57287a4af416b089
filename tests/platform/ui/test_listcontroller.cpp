// The headless list controller: buttons, picker buffer, paging, locators,
// ranges, queries, click-sort, calls of the form and the kept layout.

#include "listfixture.h"

namespace test_listcontroller {

using namespace listtest;

using Names = std::vector<QString>;

// The tests work on three shared things from the base class: decl_, the declaration openList()
// uses; names(), the file access whose record buffer the list shares with its caller and its form;
// and form_, a scripted form. With form_.act set, the form answers inside the call that opens it.
// Without it, the form stays open until the test calls form_.close(), so the test can play the
// user in between. Lists from openList() show five rows to a page.
class ListControllerTest : public ListTest {
protected:
    // Groups 1 to 3 of the numbered names, the file left open.
    void addGroups(data::FileAccess& groups)
    {
        // A failing ASSERT leaves only this helper, so the calling test would go on with groups
        // missing and fail later at its page checks.
        ASSERT_EQ(groups.open(), Status::Ok);
        for (int g = 1; g <= 3; ++g) {
            groups.record().setInteger(u"GRP", g);
            ASSERT_EQ(groups.add(), Status::Ok);
        }
    }

    // Another program on the folder, with its names file open.
    struct OtherStation {
        // The order of these members matters: the context is built on the environment, and names
        // refers to what the context hands out. They are initialised from top to bottom and
        // destroyed the other way round.
        data::DataEnvironment environment;
        data::DataContext context{environment};
        data::FileAccess& names = *context.file(u"NAMES");
        // Reads the name of `code` into its record.
        Status fetch(int code)
        {
            // Clearing first leaves the code as the one value the fetch starts from. After
            // Status::Ok the buffer holds that row, and a following put() or erase() of the caller
            // works on it.
            names.record().clear();
            names.record().setInteger(u"CODE", code);
            return names.fetch(u"NAM:CODEKEY");
        }
    };
    std::unique_ptr<OtherStation> otherStation()
    {
        // The inner braces initialise the environment alone, while context and names come from
        // their default initialisers. std::make_unique could not forward such nested braces, hence
        // the plain new. The lambda captures the fixture, so the station must not outlive the
        // test.
        auto other = std::unique_ptr<OtherStation>(new OtherStation{
            {dictionary_, [this](const data::FileDef& d) { return resolve(d); }, testsupport::testStoreFactory()}});
        // ASSERT needs a function that returns void, so a failed open is recorded here and the
        // test still receives the station.
        EXPECT_EQ(other->names.open(), Status::Ok);
        return other;
    }
};

// --- buttons --------------------------------------------------------------------------

TEST_F(ListControllerTest, EmptyListDisablesChangeDeleteAndSelectButInsertStillCallsTheForm)
{
    auto list = openList(Request::Select);
    EXPECT_TRUE(list->isEmpty());
    // With no rows there is no highlighted row, which is reported as -1 and not as row 0.
    EXPECT_EQ(list->highlighted(), -1);
    EXPECT_FALSE(list->isEnabled(ListAction::Select));
    EXPECT_FALSE(list->isEnabled(ListAction::Change));
    EXPECT_FALSE(list->isEnabled(ListAction::Delete));
    EXPECT_TRUE(list->isEnabled(ListAction::Insert));

    // Starting from None shows that the callback really ran: a disabled action still answers its
    // caller, with Cancelled, before trigger() returns.
    Response answer = Response::None;
    list->trigger(ListAction::Change, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(form_.calls.empty());

    // The form adds the record itself, through the file access the list hands it. The list never
    // inserts on the form's behalf; it reads its page again after the answer.
    form_.act = [](WindowContext&, data::FileAccess& f, Request) {
        f.record().setText(u"NAME", QStringLiteral("Prvi"));
        return f.insert() == Status::Ok ? Response::Completed : Response::Cancelled;
    };
    list->trigger(ListAction::Insert, [&](Response r) { answer = r; });
    ASSERT_EQ(form_.calls.size(), 1u);
    EXPECT_EQ(form_.calls[0].request, Request::Insert);
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(page(*list), Names{QStringLiteral("Prvi")});
    EXPECT_TRUE(list->isEnabled(ListAction::Select));
}

TEST_F(ListControllerTest, ViewModeCallsNoForm)
{
    // Records are present so that a missing row cannot be the reason for the disabled Change and
    // Delete; the view request alone must switch them off.
    addNumbered(3);
    auto list = openList(Request::View);
    for (ListAction action : {ListAction::Insert, ListAction::Change, ListAction::Delete}) {
        EXPECT_FALSE(list->isAvailable(action));
        EXPECT_FALSE(list->isEnabled(action));
        Response answer = Response::None;
        list->trigger(action, [&](Response r) { answer = r; });
        EXPECT_EQ(answer, Response::Cancelled);
    }
    // callForm() is the way to the form that does not pass through trigger(), so it has to refuse
    // in view mode by itself.
    Response answer = Response::None;
    list->callForm(Request::Change, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(form_.calls.empty());
    EXPECT_FALSE(list->isAvailable(ListAction::Select));
}

TEST_F(ListControllerTest, RecordConditionsDisableChangeAndDeleteOfTheHighlightedRow)
{
    add({{1, QStringLiteral("A"), 1}, {2, QStringLiteral("B"), 1}});
    {
        // A second context has a record buffer of its own, so the lock is written without touching
        // names(). The block ends that context before the list is opened.
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"NAMES");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().setInteger(u"CODE", 2);
        ASSERT_EQ(f.fetch(u"NAM:CODEKEY"), Status::Ok);
        f.record().setInteger(u"LOCK", 1);
        ASSERT_EQ(f.update(), Status::Ok);
    }
    // One test serves both buttons. It is given the record of the highlighted row, so the answer
    // changes as the highlight moves: A has no lock and keeps both buttons, B with LOCK 1 loses
    // them. Insert needs no row and stays enabled.
    decl_.buttons.changeAllowed = decl_.buttons.deleteAllowed = [](const data::Record& r) {
        return r.integer(u"LOCK") != 1;
    };
    auto list = openList();
    EXPECT_TRUE(list->isEnabled(ListAction::Change));
    list->down();
    EXPECT_EQ(current(*list), QStringLiteral("B"));
    EXPECT_EQ(names().record().integer(u"LOCK"), 1);  // the buffer holds the highlighted row
    EXPECT_FALSE(list->isEnabled(ListAction::Change));
    EXPECT_FALSE(list->isEnabled(ListAction::Delete));
    EXPECT_TRUE(list->isEnabled(ListAction::Insert));
}

// --- picker ----------------------------------------------------------------------------------

TEST_F(ListControllerTest, PickerClosedWithoutChoosingLeavesTheCallersBufferAsItWas)
{
    addNumbered(40);
    ASSERT_EQ(names().open(), Status::Ok);
    // The caller fetches record 17 and then changes its name without saving. This is the hardest
    // state to give back, since reading the record again from the store would lose the typed text.
    names().record().setInteger(u"CODE", 17);
    ASSERT_EQ(names().fetch(u"NAM:CODEKEY"), Status::Ok);
    names().record().setText(u"NAME", QStringLiteral("typed, not saved"));
    // Both the record and its row id are kept, because a caller that later updates needs the
    // buffer to belong to the same row as before.
    const auto before = names().saveBuffer();

    auto list = openList(Request::Select);
    EXPECT_TRUE(list->isAvailable(ListAction::Select));
    list->pageDown();
    list->down();
    list->end();
    list->locatorKey(u'N');
    // This proves that moving in the picker did overwrite the shared buffer. Without it the
    // comparisons after Close would also pass if the picker had never touched the buffer.
    EXPECT_NE(names().record().text(u"NAME"), QStringLiteral("typed, not saved"));
    list->trigger(ListAction::Close);

    EXPECT_EQ(ctx_.odzivOkna, Response::Cancelled);
    EXPECT_EQ(list->response(), Response::Cancelled);
    EXPECT_TRUE(names().record() == before.record);
    EXPECT_EQ(names().rowId(), before.rowId);
    EXPECT_EQ(names().close(), Status::Ok);
}

// A caller that asks for it (a lookup whose name several records start with) has the
// picker open on the record it holds, for that one call; other pickers open at the start.
TEST_F(ListControllerTest, APickerOpensOnTheCallersRecordForTheOneCallThatAsksForIt)
{
    addNumbered(40);
    ASSERT_EQ(names().open(), Status::Ok);
    names().record().setInteger(u"CODE", 17);
    ASSERT_EQ(names().fetch(u"NAM:CODEKEY"), Status::Ok);

    // The wish travels in the context's values and is removed when the list takes it. If it stayed
    // there, the next picker opened in this context would start on record 17 too.
    ctx_.values.insert(kPickerOpensOnCallersRecord, true);
    auto asked = openList(Request::Select);
    EXPECT_EQ(current(*asked), QStringLiteral("N0017"));
    EXPECT_FALSE(ctx_.values.contains(kPickerOpensOnCallersRecord));  // taken by the list
    asked->trigger(ListAction::Close);

    // Closing the first picker has put record 17 back in the caller's buffer, so this one could
    // open there as well. It starts at N0001 because nobody asked this time.
    auto next = openList(Request::Select);
    EXPECT_EQ(current(*next), QStringLiteral("N0001"));
    next->trigger(ListAction::Close);
    EXPECT_EQ(names().close(), Status::Ok);
}

TEST_F(ListControllerTest, ChoosingAnswersCompletedWithTheRecordReadAgain)
{
    addNumbered(12);
    ASSERT_EQ(names().open(), Status::Ok);  // the caller's own use of the file
    ctx_.zahtevaOkna = Request::Change;  // left over from an earlier call: the picker starts clean
    ctx_.odzivOkna = Response::Completed;
    auto list = openList(Request::Select);
    EXPECT_EQ(ctx_.zahtevaOkna, Request::None);
    EXPECT_EQ(ctx_.odzivOkna, Response::None);
    // From N0001 a page down leads to N0006 and one row down to N0007, so the chosen row is
    // neither the first of the list nor the first of its page.
    list->pageDown();
    list->down();
    // Name and id are noted while the list still stands on the row; the rename below changes the
    // name but not the id.
    const QString chosen = current(*list);
    const std::int64_t id = list->rowId(list->highlighted());
    {  // another window renames it after the page was read
        // The list's page was read before this rename and still shows N0007. A Select that passed
        // on the page's copy would give the caller the old name; the check for N0007x shows that
        // the record is read from the store at the moment of choosing.
        data::DataContext other(env_);
        data::FileAccess& f = *other.file(u"NAMES");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().setText(u"NAME", chosen);
        ASSERT_EQ(f.fetch(u"NAM:NAMEKEY"), Status::Ok);
        f.record().setText(u"NAME", chosen + QStringLiteral("x"));
        ASSERT_EQ(f.update(), Status::Ok);
    }
    list->trigger(ListAction::Select);
    EXPECT_TRUE(list->isClosed());
    EXPECT_EQ(ctx_.odzivOkna, Response::Completed);
    EXPECT_EQ(names().rowId(), id);
    EXPECT_EQ(names().record().text(u"NAME"), chosen + QStringLiteral("x"));
    EXPECT_EQ(names().close(), Status::Ok);
}

// --- paging -------------------------------------------------------------------------------------

TEST_F(ListControllerTest, PagesThroughTheKeyInBothDirections)
{
    addNumbered(23);
    auto n = [](int i) { return QStringLiteral("N%1").arg(i, 4, 10, QChar(u'0')); };
    // This local lambda hides the fixture's names(), which is why the loop at the end of the test
    // has to write this->names().
    auto names = [&](int from, int to) {
        Names out;
        for (int i = from; i <= to; ++i)
            out.push_back(n(i));
        return out;
    };
    auto list = openList();
    EXPECT_EQ(page(*list), names(1, 5));
    EXPECT_EQ(current(*list), n(1));

    // The steps build on one another: each starts where the one before it stopped, so a step
    // cannot be moved or left out without working out the later numbers again. For example, two
    // downs reach N0003, the third row; the page down then shows 6 to 10 and keeps the third row,
    // N0008; three more downs pass 9 and 10 and pull the page on to 7 to 11.
    struct Step {
        const char* what;
        std::function<void(ListController&)> act;
        int first, last, highlighted;
    } steps[] = {
        {"up at the top stays", [](ListController& l) { l.up(); }, 1, 5, 1},
        {"down inside the page", [](ListController& l) { l.down(); l.down(); }, 1, 5, 3},
        {"page down keeps the row's place", [](ListController& l) { l.pageDown(); }, 6, 10, 8},
        {"down past the page scrolls one", [](ListController& l) { l.down(); l.down(); l.down(); }, 7, 11, 11},
        {"end", [](ListController& l) { l.end(); }, 19, 23, 23},
        {"page down at the end highlights the last", [](ListController& l) { l.up(); l.pageDown(); }, 19, 23, 23},
        {"page up", [](ListController& l) { l.pageUp(); }, 14, 18, 18},
        {"up past the page scrolls one", [](ListController& l) { l.highlight(0); l.up(); }, 13, 17, 13},
        {"page up near the top stops at the first row", [](ListController& l) { l.pageUp(); l.pageUp(); l.pageUp(); }, 1, 5, 1},
        {"home", [](ListController& l) { l.end(); l.home(); }, 1, 5, 1},
    };
    // The shown page, the highlighted row and the shared buffer are compared after each step,
    // since a move that updates only two of them would hand the wrong record to a button or the
    // form.
    for (const Step& s : steps) {
        s.act(*list);
        EXPECT_EQ(page(*list), names(s.first, s.last)) << s.what;
        EXPECT_EQ(current(*list), n(s.highlighted)) << s.what;
        EXPECT_EQ(this->names().record().text(u"NAME"), n(s.highlighted)) << s.what;
    }
}

TEST_F(ListControllerTest, FilterAndQueryLeaveOutRowsWhilePaging)
{
    addNumbered(30);
    // The filter is a test on records that have been read. A page is filled with passing rows, so
    // five even codes are shown and not the two or three found among five records in a row; from
    // the end the same holds backwards, 30 down to 22.
    decl_.filter = [](const data::Record& r) { return r.integer(u"CODE") % 2 == 0; };
    auto list = openList();
    EXPECT_EQ(page(*list), (Names{"N0002", "N0004", "N0006", "N0008", "N0010"}));
    list->end();
    EXPECT_EQ(page(*list), (Names{"N0022", "N0024", "N0026", "N0028", "N0030"}));

    list->sortByColumn(1);  // the query works on the sort column
    // The lower-case n finds the upper-case names, so case does not count. Of N0010 to N0019 the
    // filter leaves the five even ones, exactly one page, and that is why the following page down
    // changes nothing.
    list->setQuery(QStringLiteral("n001"));
    EXPECT_EQ(page(*list), (Names{"N0010", "N0012", "N0014", "N0016", "N0018"}));
    list->pageDown();
    EXPECT_EQ(page(*list), (Names{"N0010", "N0012", "N0014", "N0016", "N0018"}));
    list->end();
    EXPECT_EQ(current(*list), QStringLiteral("N0018"));

    // Seven even codes contain a 2: 2, 12, 20, 22, 24, 26 and 28. The second page would hold only
    // two of them, so the list stops at the last full page, 20 to 28, and repeats three rows
    // instead of showing a short page.
    list->setQuery(QStringLiteral("2"), QueryMode::Contains);
    EXPECT_EQ(page(*list), (Names{"N0002", "N0012", "N0020", "N0022", "N0024"}));
    list->pageDown();
    EXPECT_EQ(page(*list), (Names{"N0020", "N0022", "N0024", "N0026", "N0028"}));

    // An empty query removes the condition and starts again at the first row, while the filter for
    // even codes stays in force.
    list->setQuery({});
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(current(*list), QStringLiteral("N0002"));
}

TEST_F(ListControllerTest, StoreFilterLeavesOutRowsAndFollowsItsValuesAtTheNextRead)
{
    addNumbered(30);
    // The lambda captures group by reference and is asked again when the list reads, so the test
    // can change the condition by assigning to group. In the numbered names the groups go round 1,
    // 2, 3, which puts codes 2, 5, 8 and so on up to 29 in group 2: ten rows, two full pages.
    int group = 2;
    decl_.storeFilter = [&group] {
        return std::vector<std::pair<QString, data::Value>>{{QStringLiteral("NAM:GRP"), std::int64_t{group}}};
    };
    auto list = openList();
    EXPECT_EQ(page(*list), (Names{"N0002", "N0005", "N0008", "N0011", "N0014"}));
    list->pageDown();
    EXPECT_EQ(page(*list), (Names{"N0017", "N0020", "N0023", "N0026", "N0029"}));
    list->pageUp();
    EXPECT_EQ(page(*list), (Names{"N0002", "N0005", "N0008", "N0011", "N0014"}));
    list->end();
    EXPECT_EQ(current(*list), QStringLiteral("N0029"));
    // With the store's filter and the list's own test together.
    decl_.filter = [](const data::Record& r) { return r.integer(u"CODE") > 10; };
    // Both conditions are changed while the list is open, and home() is enough to apply them, so
    // the list works with decl_ itself and not with a copy made at opening. Group 3 above code 10
    // leaves 12, 15, 18, 21, 24, 27 and 30.
    group = 3;
    list->home();
    EXPECT_EQ(page(*list), (Names{"N0012", "N0015", "N0018", "N0021", "N0024"}));
    list->sortByColumn(0);  // another key: the filter holds
    list->end();
    EXPECT_EQ(page(*list), (Names{"N0018", "N0021", "N0024", "N0027", "N0030"}));
    // The list's own test is taken away first, so the empty list that follows can come only from
    // the store's filter, which finds no record in group 9.
    decl_.filter = {};
    group = 9;
    list->home();
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(ListControllerTest, ClickSortUsesTheColumnsKeyAndReversesOnASecondClick)
{
    // The codes run against the names: Ana 3, Bor 2, Cene 1. The order by code is therefore the
    // reverse of the order by name, and a click that did not change the key would be noticed.
    add({{3, QStringLiteral("Ana"), 1}, {1, QStringLiteral("Cene"), 1}, {2, QStringLiteral("Bor"), 1}});
    auto list = openList();
    EXPECT_EQ(page(*list), (Names{"Ana", "Bor", "Cene"}));
    EXPECT_TRUE(list->sortByColumn(0));
    EXPECT_EQ(page(*list), (Names{"Cene", "Bor", "Ana"}));
    EXPECT_TRUE(list->sortByColumn(0));
    // Descending by code gives the same page as the list's first order by name, so the page alone
    // would not tell the two apart; the direction is asked for as well.
    EXPECT_FALSE(list->ascending());
    EXPECT_EQ(page(*list), (Names{"Ana", "Bor", "Cene"}));
    // A column without a key refuses the click and leaves the present sort column and its
    // direction as they are.
    EXPECT_FALSE(list->sortByColumn(2));  // no key
    EXPECT_EQ(list->sortColumn(), 0);
    list->locatorKey(u'2');  // typing locates on the sorted column, in its direction
    EXPECT_EQ(current(*list), QStringLiteral("Bor"));
}

// --- locators ----------------------------------------------------------------------------------

TEST_F(ListControllerTest, LocatorsFollowTheSlovenianOrderOfTheKey)
{
    // The names are picked so that a plain comparison of character codes would fail: Č has a place
    // of its own after all of C, Ž after Z, and upper and lower case count as equal, so cokla
    // stands between Cesta and Čas.
    add({{1, QStringLiteral("Dom"), 1}, {2, QStringLiteral("Čebela"), 1}, {3, QStringLiteral("Cesta"), 1},
         {4, QStringLiteral("cokla"), 1}, {5, QStringLiteral("Čas"), 1}, {6, QStringLiteral("Dan"), 1},
         {7, QStringLiteral("Žaba"), 1}, {8, QStringLiteral("Zebra"), 1}});
    // A second order on the same key that differs only in its locator. It is appended to the
    // declaration before opening and later selected by its position, 1.
    ListSortOrder step{QStringLiteral("KORAK"), QStringLiteral("NAM:NAMEKEY"), LocatorKind::Step, {}};
    decl_.sortOrders.push_back(step);
    auto list = openList();
    // openList() shows five rows; eight are needed to see the whole order at once.
    list->setPageSize(8);
    EXPECT_EQ(page(*list), (Names{"Cesta", "cokla", "Čas", "Čebela", "Dan", "Dom", "Zebra", "Žaba"}));

    struct Key {
        const char* typed;  // "\b" is Backspace
        const char* located;
        const char* text;
    };
    // The entries are one continuous typing session, each going on from the text the last one
    // left. After "co", two Backspaces empty the text and "d " is typed: no name begins with that,
    // but Dan is the first that sorts after it. One Backspace and an o make "do", which finds Dom.
    // Emptying the text returns to the first record, Cesta.
    const Key incremental[] = {{"č", "Čas", "č"},        {"E", "Čebela", "čE"}, {"\b", "Čas", "č"},
                               {"\b", "Cesta", ""},     {"c", "Cesta", "c"},   {"o", "cokla", "co"},
                               {"\b\bd ", "Dan", "d "}, {"\bo", "Dom", "do"},  {"\b\bz", "Zebra", "z"}};
    for (const Key& k : incremental) {
        for (QChar c : QString::fromUtf8(k.typed))
            c == u'\b' ? list->locatorBackspace() : list->locatorKey(c);
        EXPECT_EQ(current(*list), QString::fromUtf8(k.located)) << k.typed;
        EXPECT_EQ(list->locatorText(), QString::fromUtf8(k.text)) << k.typed;
    }
    // At most 40 characters.
    for (int i = 0; i < 50; ++i)
        list->locatorKey(u'x');
    // The z of the last entry is still there, so 51 characters are offered. Those beyond the limit
    // are dropped, and the text neither wraps nor starts anew.
    EXPECT_EQ(list->locatorText().size(), ListController::kLocatorLength);

    list->setSortOrder(1);
    EXPECT_EQ(list->locatorText(), QString());
    // Here the text does not grow. The same letter typed again goes to the next record that begins
    // with it, d to Dan and D to Dom, whereas a new letter searches the whole list, so c gets from
    // Žaba at the end back to Cesta.
    const Key steps[] = {{"d", "Dan", "d"}, {"D", "Dom", "d"}, {"č", "Čas", "č"}, {"č", "Čebela", "č"},
                         {"ž", "Žaba", "ž"}, {"c", "Cesta", "c"}};
    for (const Key& k : steps) {
        list->locatorKey(QString::fromUtf8(k.typed).at(0));
        EXPECT_EQ(current(*list), QString::fromUtf8(k.located)) << k.typed;
    }
}

TEST_F(ListControllerTest, LocatorPastTheLastRecordShowsTheLastPage)
{
    addNumbered(12);
    auto list = openList();
    // Z sorts after all the N names, so there is no record at or behind it. The list then falls
    // back to the last record with a full page above it, not to an empty page.
    list->locatorKey(u'Z');
    EXPECT_EQ(current(*list), QStringLiteral("N0012"));
    EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(ListControllerTest, ANewPageSizeKeepsTheHighlightedRecord)
{
    addNumbered(6);
    auto list = openList();
    // The page now holds 2 to 6, and one row up highlights N0005, which has neighbours on both
    // sides. Resizing therefore has to keep a row that is neither first nor last.
    list->end();  // the last page, read backwards from the end
    list->up();
    ASSERT_EQ(current(*list), QStringLiteral("N0005"));
    for (int size : {1, 20, 3, 2, 20}) {  // a window laid out, then resized
        list->setPageSize(size);
        EXPECT_EQ(current(*list), QStringLiteral("N0005")) << size;
        EXPECT_LE(list->rowCount(), size);
    }
    // Growing from two rows to twenty must fetch rows on both sides of N0005, or the records
    // before it would be missing. With only six records the page stays shorter than its size.
    EXPECT_EQ(list->rowCount(), 6);
}

// --- ranges and child lists --------------------------------------------------------------------

TEST_F(ListControllerTest, RangeFollowsTheValueItIsBoundTo)
{
    addNumbered(12);
    // The range's lambda holds a reference to this variable, so assigning to it plays the part of
    // a parent value that changes.
    int group = 2;
    decl_.sortOrders = {{QStringLiteral("SKUPINA"), QStringLiteral("NAM:GRPKEY"), LocatorKind::Incremental,
                         {[&group] { return data::Value(std::int64_t{group}); }}}};
    auto list = openList();
    EXPECT_EQ(page(*list), (Names{"N0002", "N0005", "N0008", "N0011"}));
    list->end();
    EXPECT_EQ(current(*list), QStringLiteral("N0011"));
    // followRange() compares the bound value with the one last used. It answers false and reads
    // nothing new while that is still 2, and true once group 3 has led to another page.
    EXPECT_FALSE(list->followRange());

    group = 3;
    EXPECT_TRUE(list->followRange());
    EXPECT_EQ(page(*list), (Names{"N0003", "N0006", "N0009", "N0012"}));
    // The typed n001 is looked up among the names inside the range. N0003, N0006 and N0009 sort
    // before it, so N0012 is the first that fits; N0010, which would be first without the range,
    // belongs to group 1.
    list->locatorKey(u'n');
    list->locatorKey(u'0');
    list->locatorKey(u'0');
    list->locatorKey(u'1');
    EXPECT_EQ(current(*list), QStringLiteral("N0012"));

    // A new record starts in the range; clicking another key keeps the range.
    form_.act = [](WindowContext&, data::FileAccess& f, Request) {
        // The list fills the bound field before it calls the form. Without that the new record
        // would have no group and would fall out of the very list it was added from.
        EXPECT_EQ(f.record().integer(u"GRP"), 3);
        f.record().setText(u"NAME", QStringLiteral("A nov"));
        return f.insert() == Status::Ok ? Response::Completed : Response::Cancelled;
    };
    list->trigger(ListAction::Insert);
    EXPECT_EQ(current(*list), QStringLiteral("A nov"));
    // The key by code does not begin with the group, yet the rows of other groups stay out. The
    // new record has the highest code and so comes last.
    list->sortByColumn(0);
    EXPECT_EQ(page(*list), (Names{"N0003", "N0006", "N0009", "N0012", "A nov"}));
}

TEST_F(ListControllerTest, ChildListShowsTheRowsOfTheParentsHighlightedRecord)
{
    addNumbered(9);
    // The groups are taken from the list's own context, so this is the very buffer the parent list
    // fills with its highlighted row. The child's range reads GRP from it; an access from another
    // context would not follow the parent.
    data::FileAccess& groups = *ctx_.data().file(u"GROUPS");
    addGroups(groups);
    ListDeclaration parent;
    parent.file = QStringLiteral("GROUPS");
    parent.sortOrders = {{{}, QStringLiteral("GRP:GRPKEY"), LocatorKind::None, {}}};
    ListColumn column;
    column.heading = QStringLiteral("SKUPINA");
    column.field = QStringLiteral("GRP:GRP");
    parent.columns = {column};
    // The child starts as a copy of decl_ and gets its range before it is copied into
    // parent.children. Changing child after that would not reach the list.
    ListDeclaration child = decl_;
    child.sortOrders = {{{}, QStringLiteral("NAM:GRPKEY"), LocatorKind::None,
                         {[&groups] { return groups.record().value(u"GRP"); }}}};
    parent.children = {child};

    ListController list(ctx_, parent);
    ASSERT_TRUE(list.open());
    ListController& sub = *list.children().front();
    EXPECT_EQ(page(sub), (Names{"N0001", "N0004", "N0007"}));
    // Only the parent is moved. That the child shows the next group without a call of its own is
    // the point of the test.
    list.down();
    EXPECT_EQ(page(sub), (Names{"N0002", "N0005", "N0008"}));
    list.end();
    EXPECT_EQ(page(sub), (Names{"N0003", "N0006", "N0009"}));
    EXPECT_EQ(groups.record().integer(u"GRP"), 3);
    EXPECT_EQ(groups.close(), Status::Ok);
}

TEST_F(ListControllerTest, ChildListBoundToAFieldOfTheParentFollowsEachOfItsRows)
{
    addNumbered(9);
    data::FileAccess& groups = *ctx_.data().file(u"GROUPS");
    addGroups(groups);
    ListDeclaration parent;
    parent.file = QStringLiteral("GROUPS");
    parent.sortOrders = {{{}, QStringLiteral("GRP:GRPKEY"), LocatorKind::None, {}}};
    parent.columns = {column(QStringLiteral("SKUPINA"), QStringLiteral("GRP:GRP"), QStringLiteral("@n2"), 2)};
    ListDeclaration child = decl_;
    // Here the range names a field of the parent's file in place of a function, so the list itself
    // has to look up the value for each highlighted row.
    child.sortOrders = {{{}, QStringLiteral("NAM:GRPKEY"), LocatorKind::None, {}, {QStringLiteral("GRP:GRP")}}};
    parent.children = {child};

    ListController list(ctx_, parent);
    ASSERT_TRUE(list.open());
    ListController& sub = *list.children().front();
    // Indexed by the parent's row: row 0 is group 1 with the names 1, 4 and 7.
    const std::vector<Names> expected = {{"N0001", "N0004", "N0007"}, {"N0002", "N0005", "N0008"},
                                         {"N0003", "N0006", "N0009"}};
    // Down and up again: each row's own, however often the field was read before.
    for (const int row : {0, 1, 2, 1, 0, 2}) {
        list.highlight(row);
        EXPECT_EQ(page(sub), expected[std::size_t(row)]) << row;
    }
    EXPECT_EQ(groups.close(), Status::Ok);
}

// Each row's group and the group's leader, read with the rows: a missing group leaves
// both empty, a group without its leader's record the leader's; another station's change
// of either shows at the list's next read.
TEST_F(ListControllerTest, LookupsOfAPlainListAreReadWithEveryReadOfItsRows)
{
    // Cvet belongs to group 3, which is not written at first. Its row must still appear, with
    // empty lookup columns, and not be left out or show the title of the row before it.
    add({{1, QStringLiteral("Ana"), 1}, {2, QStringLiteral("Bor"), 2}, {3, QStringLiteral("Cvet"), 3},
         {4, QStringLiteral("Dan"), 1}});
    data::DataEnvironment otherStation(
        dictionary_, [this](const data::FileDef& d) { return resolve(d); }, testsupport::testStoreFactory());
    data::DataContext station(otherStation);
    data::FileAccess& groups = *station.file(u"GROUPS");
    data::FileAccess& leaders = *station.file(u"LEADERS");
    ASSERT_EQ(groups.open(), Status::Ok);
    ASSERT_EQ(leaders.open(), Status::Ok);
    // Both groups name a leader, 7 and 8, but only leader 7 is given a record below, so Druga has
    // a group title and no leader's name.
    for (const auto& [group, title, leader] : {std::tuple{1, "Prva", 7}, std::tuple{2, "Druga", 8}}) {
        groups.record().clear();
        groups.record().setInteger(u"GRP", group);
        groups.record().setText(u"TITLE", QString::fromUtf8(title));
        groups.record().setInteger(u"LEADER", leader);
        ASSERT_EQ(groups.add(), Status::Ok);
    }
    leaders.record().setInteger(u"LEADER", 7);
    leaders.record().setText(u"NAME", QStringLiteral("Šef"));
    ASSERT_EQ(leaders.add(), Status::Ok);

    // The second lookup is keyed by a field of the first one's file: a name leads to its group,
    // and the group to its leader. It can be read only after the group of the same row.
    decl_.lookups = {{QStringLiteral("GROUPS"), QStringLiteral("GRP:GRPKEY"), {QStringLiteral("NAM:GRP")}},
                     {QStringLiteral("LEADERS"), QStringLiteral("LDR:KEY"), {QStringLiteral("GRP:LEADER")}}};
    decl_.columns.push_back(column(QStringLiteral("SKUPINA"), QStringLiteral("GRP:TITLE"), QStringLiteral("@s20"), 20));
    decl_.columns.push_back(column(QStringLiteral("VODJA"), QStringLiteral("LDR:NAME"), QStringLiteral("@s20"), 20));
    auto list = openList();
    // The two new columns follow the three of decl_ and so have the numbers 3 and 4. Cell texts
    // may be padded to the column's width, hence the trimming.
    const auto shown = [&list] {
        std::vector<std::pair<QString, QString>> out;
        for (int r = 0; r < list->rowCount(); ++r)
            out.emplace_back(list->cellText(r, 3).trimmed(), list->cellText(r, 4).trimmed());
        return out;
    };
    using Shown = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(shown(), (Shown{{"Prva", "Šef"}, {"Druga", ""}, {"", ""}, {"Prva", "Šef"}}));

    // Group 1 is the first in the key, so moving to the start and reading one record is enough to
    // get it. The three writes that follow are a changed title, a leader where there was none, and
    // a group where there was none.
    ASSERT_EQ(groups.setToStart(u"GRP:GRPKEY"), Status::Ok);
    ASSERT_EQ(groups.next(), Status::Ok);
    groups.record().setText(u"TITLE", QStringLiteral("Prva nova"));
    ASSERT_EQ(groups.put(), Status::Ok);
    leaders.record().clear();
    leaders.record().setInteger(u"LEADER", 8);
    leaders.record().setText(u"NAME", QStringLiteral("Žan"));
    ASSERT_EQ(leaders.add(), Status::Ok);
    groups.record().clear();
    groups.record().setInteger(u"GRP", 3);
    groups.record().setText(u"TITLE", QStringLiteral("Tretja"));
    ASSERT_EQ(groups.add(), Status::Ok);
    list->refresh();
    EXPECT_EQ(shown(), (Shown{{"Prva nova", "Šef"}, {"Druga", "Žan"}, {"Tretja", ""}, {"Prva nova", "Šef"}}));

    ASSERT_EQ(leaders.fetch(u"LDR:KEY"), Status::Ok);  // the leader 8 just added
    ASSERT_EQ(leaders.erase(), Status::Ok);
    // The highlight is moved before the read, and the lookups still have to be right for each row
    // of the page. Druga must lose Žan again: a value found by an earlier read may not stay once
    // its record is gone.
    list->down();
    list->refresh();
    EXPECT_EQ(shown(), (Shown{{"Prva nova", "Šef"}, {"Druga", ""}, {"Tretja", ""}, {"Prva nova", "Šef"}}));
    EXPECT_EQ(groups.close(), Status::Ok);
    EXPECT_EQ(leaders.close(), Status::Ok);
}

// A row's own values (readWithRow) are worked out once as the row is read and kept with
// it: moving the highlight reads nothing again. rereadRow reads one row again with its
// record, lookups and own values; a record gone reads the page again.
TEST_F(ListControllerTest, RowValuesAreReadWithTheRowsAndOneRowCanBeReadAgain)
{
    add({{1, QStringLiteral("Ana"), 1}, {2, QStringLiteral("Bor"), 2}, {3, QStringLiteral("Cvet"), 1}});
    data::DataContext station(env_);
    data::FileAccess& groups = *station.file(u"GROUPS");
    data::FileAccess& theirs = *station.file(u"NAMES");
    ASSERT_EQ(groups.open(), Status::Ok);
    ASSERT_EQ(theirs.open(), Status::Ok);
    for (const auto& [group, title] : {std::pair{1, "Prva"}, std::pair{2, "Druga"}}) {
        groups.record().clear();
        groups.record().setInteger(u"GRP", group);
        groups.record().setText(u"TITLE", QString::fromUtf8(title));
        ASSERT_EQ(groups.add(), Status::Ok);
    }
    // Fetches one record by an integer key and then writes one text field, or deletes the record
    // when field is null. It clears the buffer first, so nothing from the previous call takes part
    // in the search.
    const auto change = [](data::FileAccess& f, const char16_t* key, const char16_t* keyField, int code,
                           const char16_t* field, const char* text) {
        f.record().clear();
        f.record().setInteger(QStringView(keyField), code);
        ASSERT_EQ(f.fetch(QStringView(key)), Status::Ok);
        if (!field) {
            ASSERT_EQ(f.erase(), Status::Ok);
            return;
        }
        f.record().setText(QStringView(field), QString::fromUtf8(text));
        ASSERT_EQ(f.put(), Status::Ok);
    };

    int worked = 0;
    decl_.lookups = {{QStringLiteral("GROUPS"), QStringLiteral("GRP:GRPKEY"), {QStringLiteral("NAM:GRP")}}};
    // The counter shows when the list works out a row's own value. The result is kept with the row
    // as std::any and comes back to the columns as row.extra; it uses the looked-up title, so the
    // lookups must be read before this runs.
    decl_.readWithRow = [&worked](const ListRow& row) {
        ++worked;
        return std::any(row.record.text(u"NAME").trimmed() + u'/' + data::valueText(row.value(u"GRP:TITLE")).trimmed());
    };
    // This column has no field and takes its text from the row's own value. The any_cast needs
    // exactly the QString stored above, and a row without a value shows an empty text.
    decl_.columns.push_back(column(QStringLiteral("OBOJE"), {}, QStringLiteral("@s40"), 40).ofRow([](const ListRow& row) {
        return data::Value{row.extra && row.extra->has_value() ? std::any_cast<QString>(*row.extra) : QString()};
    }));
    auto list = openList();
    const int both = int(decl_.columns.size()) - 1;
    const auto shown = [&] {
        Names out;
        for (int r = 0; r < list->rowCount(); ++r)
            out.push_back(list->cellText(r, both).trimmed());
        return out;
    };
    EXPECT_EQ(shown(), (Names{"Ana/Prva", "Bor/Druga", "Cvet/Prva"}));
    EXPECT_EQ(worked, 3);
    list->down();
    list->down();
    list->up();
    // Moving down twice and up once has called nothing again, and it leaves Bor highlighted, which
    // the buffer check further down relies on.
    EXPECT_EQ(worked, 3);

    change(theirs, u"NAM:CODEKEY", u"CODE", 2, u"NAME", "Bora");
    change(groups, u"GRP:GRPKEY", u"GRP", 2, u"TITLE", "Druga nova");
    // The record and its group have both changed, and a single further call must bring in both. A
    // fifth or sixth would mean that the whole page had been read.
    list->rereadRow(1);
    EXPECT_EQ(worked, 4);
    EXPECT_EQ(shown()[1], QStringLiteral("Bora/Druga nova"));
    EXPECT_EQ(current(*list), QStringLiteral("Bora"));
    EXPECT_EQ(names().record().text(u"NAME"), QStringLiteral("Bora"));  // the highlighted row in the buffer

    change(theirs, u"NAM:CODEKEY", u"CODE", 3, nullptr, nullptr);
    list->rereadRow(2);
    EXPECT_EQ(shown(), (Names{"Ana/Prva", "Bora/Druga nova"}));
    EXPECT_EQ(groups.close(), Status::Ok);
    EXPECT_EQ(theirs.close(), Status::Ok);
}

// --- calling the form ------------------------------------------------------------------------------

TEST_F(ListControllerTest, AfterTheFormTheListStandsOnTheRecordTheFormLeft)
{
    addNumbered(40);
    auto list = openList();
    // The highlight ends on N0007 in the second row of the page 6 to 10. That it is the second row
    // matters below, where the list keeps the row's place on the page.
    list->pageDown();
    list->down();
    ASSERT_EQ(current(*list), QStringLiteral("N0007"));

    // Change: renamed far away in the key order; the page moves with it, same row.
    list->trigger(ListAction::Change);
    ASSERT_EQ(form_.calls.back().request, Request::Change);
    EXPECT_EQ(form_.calls.back().name, QStringLiteral("N0007"));
    EXPECT_EQ(ctx_.zahtevaOkna, Request::Change);
    EXPECT_TRUE(list->formOpen());
    EXPECT_FALSE(list->isEnabled(ListAction::Insert));
    // The form was left open, so the test does its work: it changes the shared buffer, saves it
    // and then closes the form with an answer.
    names().record().setText(u"NAME", QStringLiteral("N0033x"));
    ASSERT_EQ(names().update(), Status::Ok);
    form_.close(Response::Completed);
    EXPECT_EQ(current(*list), QStringLiteral("N0033x"));
    EXPECT_EQ(list->highlighted(), 1);
    // The record stays in the second row, so just one record, N0033, is shown above it and the
    // page is filled up with those that follow.
    EXPECT_EQ(page(*list), (Names{"N0033", "N0033x", "N0034", "N0035", "N0036"}));

    // Insert: primed with the next code, positioned on the new record.
    list->trigger(ListAction::Insert);
    EXPECT_EQ(names().record().integer(u"CODE"), 41);
    names().record().setText(u"NAME", QStringLiteral("N0001a"));
    ASSERT_EQ(names().insert(), Status::Ok);
    form_.close(Response::Completed);
    EXPECT_EQ(current(*list), QStringLiteral("N0001a"));
    EXPECT_EQ(page(*list), (Names{"N0001", "N0001a", "N0002", "N0003", "N0004"}));

    // Cancelled: the page is read again where it stood.
    list->down();
    list->trigger(ListAction::Change);
    form_.close(Response::Cancelled);
    EXPECT_EQ(current(*list), QStringLiteral("N0002"));
    EXPECT_EQ(page(*list), (Names{"N0001", "N0001a", "N0002", "N0003", "N0004"}));

    // Delete: read again from where it stood; the next record takes the row.
    list->trigger(ListAction::Delete);
    ASSERT_EQ(names().remove(), Status::Ok);
    form_.close(Response::Completed);
    EXPECT_EQ(page(*list), (Names{"N0001", "N0001a", "N0003", "N0004", "N0005"}));
    EXPECT_EQ(current(*list), QStringLiteral("N0003"));
}

// A list whose rows all stood on its page stands on the form's record afterwards with
// what another station wrote meanwhile, whether the rows still fit the page or not.
TEST_F(ListControllerTest, AShortListAfterTheFormShowsItsRecordWithAnotherStationsWrites)
{
    addNumbered(3);
    const auto other = otherStation();
    data::FileAccess& theirs = other->names;
    const auto theyFetch = [&](int code) { return other->fetch(code); };
    const auto theyWrite = [&](int step) {
        if (step == 0) {  // an insert, a change and a delete
            theirs.record().clear();
            theirs.record().setInteger(u"CODE", 20);
            theirs.record().setText(u"NAME", QStringLiteral("N0002b"));
            ASSERT_EQ(theirs.add(), Status::Ok);
            ASSERT_EQ(theyFetch(3), Status::Ok);
            theirs.record().setText(u"NAME", QStringLiteral("A0003"));
            ASSERT_EQ(theirs.put(), Status::Ok);
            ASSERT_EQ(theyFetch(2), Status::Ok);
            ASSERT_EQ(theirs.erase(), Status::Ok);
            return;
        }
        // The second step works on what the first one left. A0003, N0001, N0001a and N0002b are
        // there, and with A30 to A32 and our own N0000 the list has eight records for five rows.
        for (int code = 30; code < 33; ++code) {  // more than the page holds
            theirs.record().clear();
            theirs.record().setInteger(u"CODE", code);
            theirs.record().setText(u"NAME", QStringLiteral("A%1").arg(code));
            ASSERT_EQ(theirs.add(), Status::Ok);
        }
    };
    // In the second case only four records remain from N0000 to the end, so one from before it,
    // A32, fills the page and N0000 stands in the second row.
    const struct {
        const char* ours;
        Names page;
        int highlighted;
    } cases[] = {
        {"N0001a", {"A0003", "N0001", "N0001a", "N0002b"}, 2},
        {"N0000", {"A32", "N0000", "N0001", "N0001a", "N0002b"}, 1},
    };
    for (int step = 0; step < 2; ++step) {
        const auto& c = cases[step];
        SCOPED_TRACE(c.ours);
        auto list = openList();
        list->trigger(ListAction::Insert);
        // The other station writes while our form is open, after the list has read its page. A
        // list that only slipped the new record into the rows it already had would miss these
        // writes.
        theyWrite(step);
        names().record().setText(u"NAME", QString::fromLatin1(c.ours));
        ASSERT_EQ(names().insert(), Status::Ok);
        form_.close(Response::Completed);
        EXPECT_EQ(current(*list), QString::fromLatin1(c.ours));
        EXPECT_EQ(list->highlighted(), c.highlighted);
        EXPECT_EQ(page(*list), c.page);
        list->close();
    }
}

TEST_F(ListControllerTest, NavigationRequestsOfTheFormMoveAndCallItAgain)
{
    addNumbered(10);
    auto list = openList();
    // The value is tested and then lowered in each call: 2 and 1 ask to go forward, 0 does not.
    // That makes three calls, on N0001, N0002 and N0003.
    int forwardLeft = 2;
    form_.act = [&](WindowContext& ctx, data::FileAccess&, Request) {
        if (forwardLeft-- > 0)
            ctx.zahtevaPomika = std::int32_t(Navigation::Forward);
        return Response::Cancelled;
    };
    Response answer = Response::None;
    list->trigger(ListAction::Change, [&](Response r) { answer = r; });
    ASSERT_EQ(form_.calls.size(), 3u);
    EXPECT_EQ(form_.calls[0].name, QStringLiteral("N0001"));
    EXPECT_EQ(form_.calls[1].name, QStringLiteral("N0002"));
    EXPECT_EQ(form_.calls[2].name, QStringLiteral("N0003"));
    // The form answered Cancelled each time, and the list moved on all the same: the move is asked
    // for through zahtevaPomika and not through the answer. The list clears the request, or it
    // would still be there for the next form.
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_EQ(current(*list), QStringLiteral("N0003"));
    EXPECT_EQ(ctx_.zahtevaPomika, 0);

    // At the last record a move forward has nowhere to go: the calls end.
    list->end();
    form_.calls.clear();
    // This form asks to go forward at every call, so the test ends only if the list stops by
    // itself at the last record.
    form_.act = [](WindowContext& ctx, data::FileAccess&, Request) {
        ctx.zahtevaPomika = std::int32_t(Navigation::Forward);
        return Response::Cancelled;
    };
    list->trigger(ListAction::Change);
    EXPECT_EQ(form_.calls.size(), 1u);
}

TEST_F(ListControllerTest, ListStandsStillWhileItsFormIsOpen)
{
    // The form's record lives in the list's buffer: nothing that would move or read
    // the list (keys, clicks, a resized window, the locator, tabs, headings, the
    // query) may touch it while the form is open.
    struct Case {
        const char* what;
        std::function<void(ListController&)> act;
    };
    // These moves are to be ignored and not saved up for later: a down carried out after the form
    // closed would leave N0008 highlighted and fail the check at the end of the loop. The page
    // size is the one exception.
    const std::vector<Case> cases = {
        {"down", [](ListController& l) { l.down(); }},
        {"up", [](ListController& l) { l.up(); }},
        {"page down", [](ListController& l) { l.pageDown(); }},
        {"page up", [](ListController& l) { l.pageUp(); }},
        {"home", [](ListController& l) { l.home(); }},
        {"end", [](ListController& l) { l.end(); }},
        {"click", [](ListController& l) { l.highlight(0); }},
        {"resize", [](ListController& l) { l.setPageSize(3); }},
        {"locator", [](ListController& l) { l.locatorKey(QChar(u'N')); }},
        {"backspace", [](ListController& l) { l.locatorBackspace(); }},
        {"tab", [](ListController& l) { l.setSortOrder(0); }},
        {"heading", [](ListController& l) { l.sortByColumn(0); }},
        {"query", [](ListController& l) { l.setQuery(QStringLiteral("N001")); }},
        {"refresh", [](ListController& l) { l.refresh(); }},
    };
    addNumbered(20);
    auto list = openList();
    list->pageDown();
    list->down();
    for (const Case& c : cases) {
        list->trigger(ListAction::Change);
        ASSERT_TRUE(list->formOpen()) << c.what;
        // The row id is compared as well as the text, because a list that read another row and put
        // the text back would make the form save to the wrong record.
        const std::int64_t rowId = names().rowId();
        names().record().setText(u"NAME", QStringLiteral("typed in the form"));
        c.act(*list);
        EXPECT_EQ(names().record().text(u"NAME"), QStringLiteral("typed in the form")) << c.what;
        EXPECT_EQ(names().rowId(), rowId) << c.what;
        // Cancelling makes the list read its page again, which drops the typed name and gives the
        // next case the same start, N0007.
        form_.close(Response::Cancelled);
        EXPECT_EQ(current(*list), QStringLiteral("N0007")) << c.what;
    }
    EXPECT_EQ(list->pageSize(), 3);  // kept, and used once the form closed
    EXPECT_EQ(list->rowCount(), 3);
}

TEST_F(ListControllerTest, FormThatOutlivesItsListFindsItGone)
{
    addNumbered(3);
    auto list = openList();
    list->trigger(ListAction::Change);
    ASSERT_TRUE(form_.pending);
    // The list is destroyed while the form still holds the callback for its answer, so that
    // callback must notice that the list is gone before it uses it.
    list.reset();
    form_.close(Response::Completed);  // nothing to reposition, no crash
    // The late Completed of the form does not become the answer of the window whose list has
    // already ended.
    EXPECT_EQ(ctx_.odzivOkna, Response::Cancelled);
}

// --- marking, colours ----------------------------------------------------------------------

TEST_F(ListControllerTest, MarkAllReachesRowsBeyondThePageAndKeepsLaterExceptions)
{
    addNumbered(30);
    auto list = openList();
    // One row is marked on its own first. Marking everything must take it in, and not turn this
    // earlier mark into an exception.
    list->toggleMark(2);
    list->markAll();
    EXPECT_TRUE(list->allMarked());
    list->end();
    const std::int64_t last = list->rowId(list->highlighted());
    EXPECT_TRUE(list->isMarked(list->highlighted()));  // never on the page when marked
    // Once everything is marked, a toggle records an exception for this one id. The other rows
    // stay marked, as row 0 of the same page shows.
    list->toggleMark(list->highlighted());
    EXPECT_FALSE(list->allMarked());
    // Taken by value, so a pass can work through it while the user clears or changes the marks of
    // the list.
    const ListController::Marks marks = list->marks();  // what a pass takes
    EXPECT_FALSE(marks.contains(last));
    EXPECT_TRUE(marks.contains(list->rowId(0)));
    list->clearMarks();
    EXPECT_TRUE(list->marks().empty());
    EXPECT_TRUE(marks.all);  // the copy stays as it was taken
}

TEST_F(ListControllerTest, MarksFollowTheRecordAndColoursComeFromTheColumn)
{
    addNumbered(12);
    decl_.columns[1].colours = [](const data::Record& r) {
        return r.integer(u"GRP") == 2 ? CellColours{Qt::red, Qt::yellow} : CellColours{};
    };
    auto list = openList();
    // The mark belongs to N0002 and not to the second row. After the page down that row shows
    // N0007, which is unmarked, and after home() the mark is seen again.
    list->toggleMark(1);
    list->pageDown();
    EXPECT_FALSE(list->isMarked(1));
    list->home();
    EXPECT_TRUE(list->isMarked(1));
    EXPECT_EQ(list->markedIds().size(), 1u);
    list->toggleMark(1);
    EXPECT_TRUE(list->markedIds().empty());
    EXPECT_EQ(list->cellColours(1, 1).background, QColor(Qt::yellow));
    // Default cell colours hold an invalid QColor, which says that the column sets none. N0001 is
    // in group 1 and gets these.
    EXPECT_FALSE(list->cellColours(0, 1).background.isValid());
    EXPECT_EQ(list->cellText(1, 0), QStringLiteral("   2"));
}

// --- kept layout --------------------------------------------------------------------------------

TEST_F(ListControllerTest, LayoutIsKeptUnderTheProceduresSectionAndUsedOnlyWithTheSameDesign)
{
    addNumbered(3);
    {
        auto list = openList(Request::None, true);
        // Three different things are changed, the order, one width and the sorting, so that each
        // can be followed into the settings. The first click sorts by code and the second reverses
        // it.
        list->setColumnOrder({2, 0, 1});
        list->setColumnWidth(1, 44);
        list->sortByColumn(0);
        list->sortByColumn(0);
        list->close();
    }
    const QString s = QStringLiteral("BrowseNAMES");
    // Columns are stored counted from one, though the controller counts from zero: the order 2, 0,
    // 1 becomes 3,1,2, the width of column 1 is kept under 1_2, and sort column 0 is stored as 1.
    // A direction of 2 stands for descending.
    EXPECT_EQ(settings_.value(s, QStringLiteral("COLUMNORDER#1")), QStringLiteral("3,1,2"));
    EXPECT_EQ(settings_.value(s, QStringLiteral("COLUMNWIDTH#1_2")), QStringLiteral("44"));
    // The width of a column nobody changed is written too, with its declared value.
    EXPECT_EQ(settings_.value(s, QStringLiteral("COLUMNWIDTH#1_1")), QStringLiteral("4"));
    EXPECT_EQ(settings_.value(s, QStringLiteral("SORTCOLUMN#1")), QStringLiteral("1"));
    EXPECT_EQ(settings_.value(s, QStringLiteral("SORTDIRECTION#1")), QStringLiteral("2"));
    EXPECT_TRUE(settings_.value(s, QStringLiteral("DESIGNHASH#1")).has_value());

    {
        auto list = openList(Request::None, true);
        EXPECT_EQ(list->columnOrder(), (std::vector<int>{2, 0, 1}));
        EXPECT_EQ(list->columnWidth(1), 44);
        EXPECT_EQ(list->sortColumn(), 0);
        EXPECT_FALSE(list->ascending());
        EXPECT_EQ(current(*list), QStringLiteral("N0003"));
    }
    // A heading is part of the design, so changing one makes the stored hash differ. The order and
    // the widths then come from the declaration again, 30 for column 1 in place of the stored 44.
    decl_.columns[2].heading = QStringLiteral("GRUPA");  // another design: the stored columns do not fit
    {
        auto list = openList(Request::None, true);
        EXPECT_EQ(list->columnOrder(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(list->columnWidth(1), 30);
        EXPECT_EQ(list->sortColumn(), 0) << "the sort column does not depend on the design";
        EXPECT_FALSE(list->ascending());
        EXPECT_EQ(current(*list), QStringLiteral("N0003"));
    }
}

TEST_F(ListControllerTest, DefaultSortColumnAppliesWithoutAStoredLayout)
{
    add({{2, QStringLiteral("Ana"), 1}, {1, QStringLiteral("Bor"), 1}});
    decl_.sortOrders = {{}};  // one order without a key: the order of adding
    auto plain = openList();
    EXPECT_EQ(page(*plain), (Names{"Ana", "Bor"}));
    plain->close();
    // This number counts from one, as the stored sort column does: 1 is the code column. Bor with
    // code 1 therefore comes before Ana with code 2, whereas sorting by name would put Ana first.
    decl_.defaultSortColumn = 1;
    auto sorted = openList();
    EXPECT_EQ(page(*sorted), (Names{"Bor", "Ana"}));
}

// --- reading what the store holds ---------------------------------------------------------

// A window's connection is handed on to the next window when its context ends; what it
// kept (attached databases, known tables, statements) must not hide another station's
// writes: the open list shows them at its next read, and a list opened on the handed-on
// connection shows them at once.
TEST_F(ListControllerTest, ListsShowAnotherStationsInsertChangeAndDeleteAtTheirNextRead)
{
    addNumbered(3);
    const auto other = otherStation();
    data::FileAccess& theirs = other->names;
    const auto fetchCode = [&](int code) { return other->fetch(code); };
    // One write for each step, each on top of the one before: an insert that sorts to the front, a
    // rename that moves a record to the end, and a delete.
    const auto write = [&](int step) {
        if (step == 0) {
            theirs.record().clear();
            theirs.record().setInteger(u"CODE", 10);
            theirs.record().setText(u"NAME", QStringLiteral("A-new"));
            ASSERT_EQ(theirs.add(), Status::Ok);
        } else if (step == 1) {
            ASSERT_EQ(fetchCode(2), Status::Ok);
            theirs.record().setText(u"NAME", QStringLiteral("Z-changed"));
            ASSERT_EQ(theirs.put(), Status::Ok);
        } else {
            ASSERT_EQ(fetchCode(1), Status::Ok);
            ASSERT_EQ(theirs.erase(), Status::Ok);
        }
    };
    const std::vector<Names> expected = {{"A-new", "N0001", "N0002", "N0003"},
                                         {"A-new", "N0001", "N0003", "Z-changed"},
                                         {"A-new", "N0003", "Z-changed"}};

    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        auto list = openList();
        // The list is already open and has read its page, so the write can show only through the
        // refresh that follows.
        write(step);
        list->refresh();
        EXPECT_EQ(page(*list), expected[std::size_t(step)]);
        list->close();

        // A window of its own, on the connection the last one handed on.
        WindowContext next(env_, QStringLiteral("BrowseNAMES"));
        ListController reopened(next, decl_);
        // This list is not made by openList(), so it has to be given the page size that the
        // expected pages are written for.
        reopened.setPageSize(5);
        ASSERT_TRUE(reopened.open());
        EXPECT_EQ(page(reopened), expected[std::size_t(step)]);
        reopened.close();
    }
}

// A query that the list's key does not lead to reads its field of each row and the rows
// that pass whole: they show every field, follow another station's insert, change and
// delete at the next read, and a query that most rows pass pages as whole rows do.
TEST_F(ListControllerTest, AQueryShowsThePassingRowsWholeAndAnotherStationsWrites)
{
    // None of the numbered names contains an x, so the query has to pass over 200 records to find
    // two.
    addNumbered(200);
    add({{1001, QStringLiteral("Bxy"), 2}, {1002, QStringLiteral("Cx"), 3}});
    auto list = openList();
    // The code and the group are listed beside the name, although the query reads only the name,
    // to show that a passing row has been read with its other fields.
    const auto shown = [&] {
        std::vector<QString> out;
        for (int r = 0; r < list->rowCount(); ++r) {
            const data::Record& record = list->rowRecord(r);
            out.push_back(QStringLiteral("%1 %2 %3")
                              .arg(record.text(u"NAME"))
                              .arg(record.integer(u"CODE"))
                              .arg(record.integer(u"GRP")));
        }
        return out;
    };
    list->sortByColumn(1);  // the query works on the sort column: the names
    list->setQuery(QStringLiteral("x"), QueryMode::Contains);
    EXPECT_EQ(shown(), (Names{"Bxy 1001 2", "Cx 1002 3"}));

    // Each write meets the query in its own way: Ax is new and passes, Cx changes its name and
    // group and still passes, and Bxy passed before and is gone.
    const auto other = otherStation();
    other->names.record().clear();
    other->names.record().setInteger(u"CODE", 1003);
    other->names.record().setText(u"NAME", QStringLiteral("Ax"));
    other->names.record().setInteger(u"GRP", 1);
    ASSERT_EQ(other->names.add(), Status::Ok);
    ASSERT_EQ(other->fetch(1002), Status::Ok);
    other->names.record().setText(u"NAME", QStringLiteral("Cxz"));
    other->names.record().setInteger(u"GRP", 1);
    ASSERT_EQ(other->names.put(), Status::Ok);
    ASSERT_EQ(other->fetch(1001), Status::Ok);
    ASSERT_EQ(other->names.erase(), Status::Ok);
    list->refresh();
    EXPECT_EQ(shown(), (Names{"Ax 1003 1", "Cxz 1002 1"}));

    // Now the 200 numbered names pass and only Ax and Cxz do not. Paging has to step in full pages
    // as without a query: two pages down from N0001 give 11 to 15, and the end gives 196 to 200.
    list->setQuery(QStringLiteral("N0"), QueryMode::Contains);
    EXPECT_EQ(shown(), (Names{"N0001 1 1", "N0002 2 2", "N0003 3 3", "N0004 4 1", "N0005 5 2"}));
    list->pageDown();
    list->pageDown();
    EXPECT_EQ(shown(), (Names{"N0011 11 2", "N0012 12 3", "N0013 13 1", "N0014 14 2", "N0015 15 3"}));
    list->end();
    EXPECT_EQ(shown(), (Names{"N0196 196 1", "N0197 197 2", "N0198 198 3", "N0199 199 1", "N0200 200 2"}));
}

}  // namespace test_listcontroller
