// The pro-forma selection window and lists: the context of each start (the window's own
// values, never a shared global), a cancel that leaves other windows alone, two lists in
// two contexts, the one-document start, the colours of transferred, closed and carried
// rows, the marks of the lines, the totals against the document amounts, and the
// windows called by name with the highlighted header by value.

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QTableView>

#include "platform/config/inifile.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listsettings.h"
#include "proforma/proformalist.h"
#include "proforma/proformaselection.h"
#include "proformafixture.h"
#include "support/openwindow.h"

namespace test_proformalists {

using namespace proformatest;
using namespace platform::ui;
using proforma::ListKind;
using proforma::ProformaList;

// Records what the selection window starts instead of opening it. The starter is installed for the
// whole program and its lambda captures this, so the destructor puts an empty one back before the
// members it writes to are gone.
class SelectionTest : public ProformaTest {
protected:
    SelectionTest()
    {
        // Returning true reports the window as started; the factory is left unused, so no list is
        // ever built here.
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
                started_.emplace_back(procedure, values);
                return true;
            });
    }
    ~SelectionTest() override { shell::installWindowStarter({}); }

    // Opens a window with its beep and kind picker replaced by recorders. The picker answers
    // Cancelled before it returns, so a test never waits for a choice and sees just how often it
    // was asked. Both recorders write to the fixture, which therefore has to outlive the window.
    std::unique_ptr<proforma::ProformaSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<proforma::ProformaSelection>(context);
        s->beep = [this] { ++beeps_; };
        s->kindPicker = [this](WindowContext&, Request request, Continuation done) {
            pickerCalls_.push_back(request);
            done(Response::Cancelled);
        };
        EXPECT_TRUE(s->open());
        return s;
    }

    // Each start in order: the procedure's name and a copy of the values handed to it.
    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<Request> pickerCalls_;
    int beeps_ = 0;
};

TEST_F(SelectionTest, OpensOnTheProformaKindAndTheMainWarehouseAndSetsNoSharedContext)
{
    shell::Globals& g = shell::globals();
    // Set to a kind other than the expected 71, so the test notices both a window that reads its
    // kind from here and one that writes its own choice back.
    g.VrstaPrometa = 31;  // another window's last choice
    WindowContext context(env_, QStringLiteral("selection"));
    auto s = openSelection(context);
    EXPECT_EQ(s->mark(), u"P");
    EXPECT_EQ(s->kind(), 71);
    EXPECT_EQ(s->kindDescription(), u"Predračun");
    EXPECT_EQ(s->warehouse(), 1);
    EXPECT_EQ(s->warehouseType(), u"VELEPRODAJA");
    s->kindFocused();  // the picker at once, and whenever the kind gets the focus
    s->kindFocused();
    EXPECT_EQ(pickerCalls_, (std::vector<Request>{Request::Select, Request::Select}));
    s->cancel();
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(g.VrstaPrometa, 31);

    // A blank kind or warehouse is refused with a beep; any kind of mark "P" starts.
    auto t = openSelection(context);
    // Zero is how a blank kind is typed. beeps_ belongs to the fixture and keeps counting over the
    // windows, hence 1 here and 2 after the next refusal.
    t->typeKind(0);
    EXPECT_FALSE(t->proceed());
    EXPECT_EQ(beeps_, 1);
    t->typeKind(72);
    // Kind 72 is already in place, so this refusal is due to warehouse 9 alone; the same kind with
    // warehouse 2 goes through below.
    t->typeWarehouse(9);
    EXPECT_FALSE(t->proceed());
    EXPECT_EQ(beeps_, 2);
    t->typeWarehouse(2);
    EXPECT_TRUE(t->proceed());
    // Stops the test unless there was exactly one start, as the lines below index into started_.
    // The two refused attempts must have added nothing.
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, proforma::names::kSelectionList);
    // The choice is read back from the values of the start, the one way it reaches the list; the
    // global still holds 31 at the end.
    const auto chosen = shell::DocumentContext::from(started_[0].second);
    EXPECT_EQ(chosen.oznakaDokumenta, u"P");
    EXPECT_EQ(chosen.vrstaPrometa, 72);
    EXPECT_EQ(chosen.enota, 2);
    EXPECT_EQ(g.VrstaPrometa, 31);
}

// Sets up pro-formas 1 to 4 of kind 71 and a single one of kind 72. With the rows in number order,
// row r of the kind 71 list is pro-forma r + 1, which the tests rely on when they highlight by
// row. Tests add further headers before they open a list.
class ListTest : public ProformaTest {
protected:
    ListTest()
    {
        header({.number = 1});
        line(proformaId(1), {.position = 1, .quantity = "3", .price = "10", .discount = "10"});
        line(proformaId(1), {.position = 2, .ean = "Z", .carried = 1});
        // Number 2 is both transferred and closed, number 3 closed only, so the tests can tell
        // which of the two colours wins.
        header({.number = 2, .transferred = 1, .status = QStringLiteral("Z")});
        header({.number = 3, .status = QStringLiteral("Z")});
        header({.number = 4});  // no lines
        // Number 1 exists in both kinds, so a list that looked up its lines by number alone would
        // mix the two documents. This one has one line, its namesake two.
        header({.number = 1, .kind = 72});
        line(proformaId(1, 72), {.position = 1, .quantity = "3", .price = "10", .discount = "10"});
    }

    using Open = testsupport::OpenWindow<ProformaList>;
    // Opens a list of the given kind over a context of its own and leaves the last header
    // highlighted. The context sits on the heap inside Open, so its address stays the same when
    // the result is moved out to the caller. The page of 10 is larger than the seven headers that
    // the fullest test shows, so row numbers count from the top of the whole list.
    Open openList(ListKind kind, int number = 71, QVariantMap more = {})
    {
        Open o;
        o.context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), std::uint16_t(number), {}, 1}.copyInto(
            o.context->values);
        // Comes after copyInto so that a key given in more replaces the value the document context
        // has set.
        for (auto it = more.begin(); it != more.end(); ++it)
            o.context->values.insert(it.key(), it.value());
        o.list = std::make_unique<ProformaList>(*o.context, kind);
        EXPECT_TRUE(o.list->open());
        o.list->headers().setPageSize(10);
        o.list->headers().end();
        return o;
    }
    // The document numbers in the order of the rows, so one comparison checks both the selection
    // and the sorting.
    static std::vector<int> numbers(ListController& list)
    {
        std::vector<int> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(int(list.rowRecord(r).integer(u"STEVILKADOKUMENTA")));
        return out;
    }
    // Finds a button by its exact caption, padding spaces included. A miss fails the test but
    // still returns the first button, as a reference has to refer to something. The result points
    // into the list's declaration and must not be used after the list is gone.
    static const ListExtraButton& button(ListController& list, const QString& caption)
    {
        for (const ListExtraButton& b : list.declaration().extraButtons)
            if (b.caption == caption)
                return b;
        ADD_FAILURE() << caption.toStdString();
        return list.declaration().extraButtons.front();
    }
};

TEST_F(ListTest, EachListShowsItsOwnContextAndTheOneDocumentStart)
{
    // Both lists stay open together, each with its own context: four documents of kind 71 against
    // the one of kind 72.
    auto proformas = openList(ListKind::Selection);
    auto advances = openList(ListKind::Advance, 72);
    EXPECT_EQ(numbers(proformas->headers()), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(proformas->headers().highlighted(), 3);  // the last
    EXPECT_EQ(numbers(advances->headers()), (std::vector<int>{1}));
    EXPECT_EQ(proformas->warehouseType(), u"VELEPRODAJA");
    EXPECT_EQ(proformas->kindDescription(), u"Predračun");

    // With the filter value set, the list holds just document 3 of the four that the same context
    // shows without it.
    auto one = openList(ListKind::Toolbar, 71, {{shell::kFilterDokumenta, 1}, {shell::kStevilkaDokumenta, 3}});
    EXPECT_EQ(numbers(one->headers()), (std::vector<int>{3}));
}

TEST_F(ListTest, ColoursFollowTransferClosingAndCarriedLines)
{
    auto l = openList(ListKind::Selection);
    ListController& h = l->headers();
    // "Številka" and "Kupec" of each row: transferred pink (also when closed), closed red
    // on the number only.
    const QColor none;
    // A default QColor is invalid and here means that the cell sets no colour of its own. Row 0 is
    // neither transferred nor closed.
    EXPECT_EQ(h.cellColours(0, 0).foreground, none);
    // Row 1 carries both states, so pink here shows that transfer takes precedence over closing.
    EXPECT_EQ(h.cellColours(1, 0).foreground, proforma::colours::kTransferred);
    EXPECT_EQ(h.cellColours(1, 0).selectedForeground, proforma::colours::kTransferred);
    EXPECT_EQ(h.cellColours(1, 2).foreground, proforma::colours::kTransferred);
    EXPECT_EQ(h.cellColours(2, 0).foreground, proforma::colours::kClosed);
    EXPECT_EQ(h.cellColours(2, 2).foreground, none);
    EXPECT_EQ(h.cellColours(1, 3).foreground, none);  // "Naslov" keeps the defaults

    // Moving the highlight to pro-forma 1 brings in its lines, of which the second is the carried
    // one.
    h.highlight(0);
    ListController& lines = l->lines();
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.cellColours(0, 0).background, none);
    EXPECT_EQ(lines.cellColours(1, 0).background, proforma::colours::kCarriedLine);
    EXPECT_EQ(lines.cellColours(1, 8).background, proforma::colours::kCarriedLine);
    EXPECT_EQ(lines.cellColours(1, 9).background, none);  // the time and the identity: defaults

    auto a = openList(ListKind::Advance, 72);
    a->headers().highlight(0);
    EXPECT_EQ(a->lines().cellColours(0, 0).background, none);
}

TEST_F(ListTest, LinesAreMarkedOneAllOrAllButOne)
{
    // Each list's select-all box names its own text and key.
    EXPECT_EQ(openList(ListKind::Selection)->lines().declaration().markAllTip, QStringLiteral("Select all (Ctrl-A)"));
    EXPECT_EQ(openList(ListKind::Toolbar)->lines().declaration().markAllTip,
              QStringLiteral("Izberite vse izdelke na predračunu  (Ctrl-A)"));

    auto l = openList(ListKind::Selection);
    l->headers().highlight(0);
    ListController& lines = l->lines();
    // From no marks, a toggle marks one line and leaves the other. After markAll the same call
    // does the reverse and takes a single line out.
    lines.toggleMark(1);
    EXPECT_FALSE(lines.isMarked(0));
    EXPECT_TRUE(lines.isMarked(1));
    lines.markAll();
    EXPECT_TRUE(lines.allMarked());
    lines.toggleMark(0);
    EXPECT_FALSE(lines.isMarked(0));
    EXPECT_TRUE(lines.isMarked(1));
}

TEST_F(ListTest, TheTownColumnSortsByThePartnersPostOfficeInTheSlovenianOrderBothWays)
{
    // Pro-formas 6, 7, 8 of customers in Maribor, ljubljana and Čatež; the others' customer
    // has no post office.
    const struct {
        int number;
        int partner;
        const char* post;
        const char* town;
    } customers[] = {{6, 300, "2000", "Maribor"}, {7, 400, "1000", "ljubljana"}, {8, 500, "8250", "Čatež"}};
    // The numbers run against the order of the towns: Čatež is 8, ljubljana 7, Maribor 6. An order
    // by number therefore cannot pass for one by town. A plain comparison of character codes would
    // fail too, since it puts the small l after M and Č after both.
    for (const auto& c : customers) {
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")},
                       {u"POSTNASTEVILKA", QString::fromUtf8(c.post)},
                       {u"NAZIVPOSTE", QString::fromUtf8(c.town)}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{c.partner}},
                         {u"NAZIV", QStringLiteral("Kupec %1").arg(c.partner)},
                         {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QString::fromUtf8(c.post)}});
        header({.number = c.number, .partner = c.partner});
    }
    // Looks the column up by its heading, so the test does not depend on its position, which is
    // also asked for in the toolbar's list.
    const auto townOf = [](ListController& list) {
        const auto& columns = list.declaration().columns;
        return int(std::find_if(columns.begin(), columns.end(),
                                [](const ListColumn& c) { return c.heading == u"Pošta - kraj"; }) -
                   columns.begin());
    };
    auto l = openList(ListKind::Selection);
    ListController& headers = l->headers();
    const int town = townOf(headers);
    ASSERT_TRUE(headers.sortByColumn(town));
    headers.home();
    EXPECT_EQ(numbers(headers), (std::vector<int>{1, 2, 3, 4, 8, 7, 6}));  // c, č, l, m whatever the case
    // The second call on the same column turns the order round. The four customers without a post
    // office turn round as well, from 1, 2, 3, 4 at the top to 4, 3, 2, 1 at the bottom.
    ASSERT_TRUE(headers.sortByColumn(town));
    headers.home();
    EXPECT_EQ(numbers(headers), (std::vector<int>{6, 7, 8, 4, 3, 2, 1}));
    auto plain = openList(ListKind::Toolbar);
    EXPECT_FALSE(plain->headers().columnSorts(townOf(plain->headers())));  // the toolbar's list sorts by none
}

TEST_F(ListTest, LinesSortByTheirNumberOrVatRateAndTheSortIsKeptUnderTheListsName)
{
    header({.number = 5});
    line(proformaId(5), {.position = 1, .vatCode = 1});
    line(proformaId(5), {.position = 2, .rate = "9.5", .vatCode = 2});
    line(proformaId(5), {.position = 3, .vatCode = 1});
    const QString ini = folder_.file(QStringLiteral("kal.ini"));
    // Stands in for openList because the settings have to be in the context before the list is
    // built. Each call makes a new IniFile on the same path, so two windows share nothing but the
    // file.
    const auto opened = [&] {
        Open o;
        o.context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        o.context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini));
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), 71, {}, 1}.copyInto(o.context->values);
        o.list = std::make_unique<ProformaList>(*o.context, ListKind::Selection);
        EXPECT_TRUE(o.list->open());  // on the last pro-forma, number 5
        return o;
    };
    const auto positions = [](ListController& lines) {
        std::vector<int> out;
        for (int r = 0; r < lines.rowCount(); ++r)
            out.push_back(int(lines.rowRecord(r).integer(u"POSTAVKADOKUMENTA")));
        return out;
    };
    constexpr int kRate = 8;  // "DDV"
    {
        auto l = opened();
        ListController& lines = l->lines();
        EXPECT_EQ(positions(lines), (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(lines.sortByColumn(1));  // the name, by its value without a key
        // By the rate shown (line 2's 9,5 % before the others' 22 %), not by the VAT code.
        EXPECT_TRUE(lines.sortByColumn(kRate));
        EXPECT_EQ(positions(lines), (std::vector<int>{2, 1, 3}));
        EXPECT_TRUE(lines.sortByColumn(kRate));  // again: the other way
        EXPECT_EQ(positions(lines), (std::vector<int>{3, 1, 2}));
        l->close();
    }
    // Read through another IniFile after the list has closed, so the values come from the file and
    // not from the settings object the list used.
    const auto kept = platform::ui::readListSort(platform::Settings(std::make_shared<platform::IniFile>(ini)),
                                                 proforma::names::kSelectionList, 2);
    ASSERT_TRUE(kept);
    // The column is kept counted from one: the rate's index 8 is stored as 9.
    EXPECT_EQ(kept->column, kRate + 1);
    EXPECT_FALSE(kept->ascending);
    // A new window takes over the kept descending order without any call to sort.
    auto again = opened();
    EXPECT_EQ(positions(again->lines()), (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(again->lines().sortByColumn(0));  // by the line number
    EXPECT_EQ(positions(again->lines()), (std::vector<int>{1, 2, 3}));
}

TEST_F(ListTest, TotalsSumTheLinesAsEachListKeepsThem)
{
    header({.number = 5});
    header({.number = 2, .kind = 72});
    // Pro-forma 5 gets three lines and number 2 of kind 72 gets two. The price of 0.125 lies
    // exactly between two cents, so the result shows at which step each list rounds.
    for (int position = 1; position <= 3; ++position) {
        line(proformaId(5), {.position = position, .price = "0.125"});
        if (position < 3)
            line(proformaId(2, 72), {.position = position, .price = "0.125"});
    }
    auto l = openList(ListKind::Toolbar);
    // The first line gives 27.00 and 5.94 VAT, together 32.94; the carried one gives 10.00 and
    // 2.20, together 12.20. The sums are 37 and 45.14, so a carried line still counts.
    l->headers().highlight(0);
    // 3 × 10.00 at -10 % and 22 %, and the carried line of 1 × 10.00.
    EXPECT_EQ(l->totals(), (proforma::Totals{2, d("37"), d("45.14")}));
    // Row 3 is pro-forma 4, which has no lines: the totals go back to zero and keep nothing of the
    // row highlighted before.
    l->headers().highlight(3);
    EXPECT_EQ(l->totals(), (proforma::Totals{}));
    // Three lines of 1 × 0.125 at 22 %: in the toolbar's list each 0.125 + 0.03 VAT, in
    // the menu's each 0.13 and 0.16.
    l->headers().highlight(4);
    // The VAT of a line, 0.0275, is rounded to 0.03, but its net amount is not: 3 × 0.125 = 0.375
    // and 3 × 0.155 = 0.465.
    EXPECT_EQ(l->totals(), (proforma::Totals{3, d("0.375"), d("0.465")}));
    auto m = openList(ListKind::Selection);
    m->headers().highlight(4);
    // Here the net amount is rounded first, 0.125 to 0.13, and then its VAT, 0.0286 to 0.03: 3 ×
    // 0.13 = 0.39 and 3 × 0.16 = 0.48.
    EXPECT_EQ(m->totals(), (proforma::Totals{3, d("0.39"), d("0.48")}));

    auto a = openList(ListKind::Advance, 72);
    a->headers().highlight(0);
    EXPECT_EQ(a->totals(), (proforma::Totals{1, d("27"), d("32.94")}));
    // Two lines of 1 × 0.125 at 22 %: 0.26 and 0.32, not 0.25 and 0.31.
    a->headers().highlight(1);
    EXPECT_EQ(a->totals(), (proforma::Totals{2, d("0.26"), d("0.32")}));
}

TEST_F(ListTest, CalledWindowsGetTheHighlightedHeaderByValueAlsoWithoutLines)
{
    std::vector<std::pair<Request, QVariantMap>> calls;
    for (const QString& name : {proforma::names::kIntoNote, proforma::names::kIntoAdvance})
        uninstall(name);
    // Keeps a copy of the values as they are at the moment of the call, so later moves of the
    // highlight cannot change what is checked. Cancelled is answered at once, which lets the
    // action finish before the next line of the test.
    const auto standIn = [&calls](WindowContext& context, Request request, Continuation done) {
        calls.emplace_back(request, context.values);
        done(Response::Cancelled);
    };
    shell::installWindowProcedure(proforma::names::kIntoNote, standIn);
    shell::installWindowProcedure(proforma::names::kIntoAdvance, standIn);
    header({.number = 5});
    for (int position = 1; position <= 3; ++position)
        line(proformaId(5), {.position = position, .price = "0.125"});

    auto l = openList(ListKind::Toolbar);
    ListController& h = l->headers();
    // Pro-forma 1 and its two lines are shown first, so a call that took the document from the
    // lines last seen would hand over 1 instead of 4.
    h.highlight(0);
    ASSERT_EQ(l->lines().rowCount(), 2);
    h.highlight(3);  // the pro-forma without lines
    const ListExtraButton& intoNote = button(h, QStringLiteral("  V DOBAVNICO     [F8]"));
    ASSERT_TRUE(h.isEnabled(intoNote));
    intoNote.action(h);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(proforma::handedDocument(calls[0].second), std::optional(proformaId(4)));

    h.highlight(0);
    button(h, QStringLiteral(" V AVANSNI RAČUN")).action(h);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(proforma::handedDocument(calls[1].second), std::optional(proformaId(1)));
    // The amount handed over is the total with VAT of pro-forma 1, 32.94 + 12.20.
    EXPECT_EQ(calls[1].second.value(proforma::handkey::Znesek).toString(), u"45.14");
    EXPECT_EQ(calls[1].second.value(proforma::handkey::StopnjaAvansa).toString(), u"V");
    // From the list's own sums: 3 × (0.125 + 0.03).
    h.highlight(4);
    // The sum 0.465 is rounded once, at the end, to 0.47. Summing lines already rounded to 0.16
    // would give 0.48, and rounding no VAT until the end would give 0.46, from 3 × 0.1525.
    button(h, QStringLiteral(" V AVANSNI RAČUN")).action(h);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].second.value(proforma::handkey::Znesek).toString(), u"0.47");

    // Not installed: disabled.
    EXPECT_FALSE(h.isEnabled(button(h, QStringLiteral("        IZPIS  [F5]"))));
}

// Where the focus goes when a called window returns: back to the header list, except
// after the twin's stock check, where it stays.
TEST_F(ListTest, TheHeaderListGetsTheFocusBackAfterTheCalledWindowsButTheTwinsStockCheck)
{
    for (const QString& name : {proforma::names::kPrint, proforma::names::kStockCheck})
        uninstall(name);
    const auto standIn = [](WindowContext&, Request, Continuation done) { done(Response::Cancelled); };
    shell::installWindowProcedure(proforma::names::kPrint, standIn);
    shell::installWindowProcedure(proforma::names::kStockCheck, standIn);
    header({.number = 5});
    // The same two buttons in both lists; the captions differ in their spaces, and button()
    // compares them exactly.
    const struct {
        ListKind kind;
        const char* caption;
        int focusMoves;
    } cases[] = {
        {ListKind::Selection, "  IZPIS     [F5]", 1},
        {ListKind::Selection, "KONTROLA ZALOG   [F7]", 1},
        {ListKind::Toolbar, "        IZPIS  [F5]", 1},
        {ListKind::Toolbar, "KONTROLA ZALOG  [F7]", 0},
    };
    for (const auto& c : cases) {
        // A new list for each case, so the count of focus moves does not carry over from the case
        // before.
        auto l = openList(c.kind);
        ListController& h = l->headers();
        h.highlight(0);
        const ListExtraButton& b = button(h, QString::fromUtf8(c.caption));
        ASSERT_TRUE(h.isEnabled(b)) << c.caption;
        b.action(h);
        EXPECT_EQ(rowFocusMoves(h), c.focusMoves) << c.caption;
    }
    for (const QString& name : {proforma::names::kPrint, proforma::names::kStockCheck})
        uninstall(name);
}

}  // namespace test_proformalists

namespace test_proformalists {

// The strip over both lists: the warehouse's number and name, then the kind and its
// description before the warehouse's type, then the document's name, each field with its
// tip; the toolbar's twin in Verdana.
TEST_F(ListTest, TheStripShowsTheKindBeforeTheWarehouseTypeWithTheirTipsAndTheTwinItsFont)
{
    for (const ListKind kind : {ListKind::Selection, ListKind::Toolbar}) {
        SCOPED_TRACE(int(kind));
        WindowContext context(env_, QStringLiteral("list"));
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), std::uint16_t(71), {}, 1}.copyInto(
            context.values);
        proforma::ProformaListView view(context, kind);
        view.resize(1200, 700);
        // Positions and visibility mean something only once the window is shown and its layout has
        // run, so the pending events are processed before anything is measured.
        view.show();
        QApplication::processEvents();
        // The fields of the strip from left to right: the labels above the table's top.
        const int tableTop = view.findChild<QTableView*>()->mapTo(&view, QPoint(0, 0)).y();
        std::vector<const QLabel*> strip;
        for (const QLabel* l : view.findChildren<QLabel*>())
            if (l->isVisible() && l->mapTo(&view, QPoint(0, 0)).y() < tableTop)
                strip.push_back(l);
        // findChildren returns the labels in the order of the object tree, not of the screen.
        // Sorting by x in the view's own coordinates makes an index in strip a place from left to
        // right.
        std::sort(strip.begin(), strip.end(), [&view](const QLabel* a, const QLabel* b) {
            return a->mapTo(&view, QPoint(0, 0)).x() < b->mapTo(&view, QPoint(0, 0)).x();
        });
        QStringList texts, tips;
        for (const QLabel* l : strip) {
            texts << l->text().trimmed();
            tips << l->toolTip();
        }
        const auto at = [&texts](const QString& t) { return texts.indexOf(t); };
        // indexOf gives -1 for a text that is not there, and -1 would pass the comparison by
        // position below. Both captions must therefore be found first; a failure prints the whole
        // strip.
        ASSERT_GE(at(QStringLiteral("Vrsta prometa:")), 0) << texts.join(u'|').toStdString();
        ASSERT_GE(at(QStringLiteral("Vrsta skladišča:")), 0) << texts.join(u'|').toStdString();
        EXPECT_LT(at(QStringLiteral("Vrsta prometa:")), at(QStringLiteral("Vrsta skladišča:")));
        EXPECT_LT(at(QStringLiteral("Predračun")), at(QStringLiteral("Vrsta skladišča:")));
        EXPECT_TRUE(tips.contains(QStringLiteral("Šifra skladišča, v katerem so izdelki")));
        EXPECT_TRUE(tips.contains(QStringLiteral("Naziv (ime) skladišca")));
        EXPECT_TRUE(tips.contains(QStringLiteral("Vrsta prometa - transakcije v trgovini")));
        EXPECT_TRUE(tips.contains(QStringLiteral("Opis prometa")));
        EXPECT_TRUE(tips.contains(QStringLiteral("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)")));
        // Compares two conditions, so it checks both ways: the toolbar's list must have Verdana
        // and the selection list must not. family() returns the name that was asked for, so the
        // font need not be installed where the test runs.
        EXPECT_EQ(view.font().family() == QStringLiteral("Verdana"), kind == ListKind::Toolbar);
    }
}

}  // namespace test_proformalists
