// The goods-receipt lists: the receipts of the list's own sales type, warehouse, mark and
// kind from the last one, what the two lists differ in, the totals of the highlighted
// receipt, one-receipt mode, the line form's call with the receipt by value and the
// closed-period refusal of a new line read from the list's own warehouse, the waste bin,
// and the hand-overs of the print and the transfer into an issue.

#include <QPushButton>

#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptlineform.h"
#include "receiptfixture.h"

namespace test_receiptlist {

using namespace receipttest;
using namespace platform::ui;
using purchasing::ReceiptListKind;

class ReceiptListTest : public ReceiptTest {
protected:
    ReceiptListTest()
    {
        for (const auto& [sales, unit, mark, kind, number] :
             {std::tuple{"V", 1, "N", 11, 1}, std::tuple{"V", 1, "N", 11, 2}, std::tuple{"V", 1, "N", 11, 3},
              std::tuple{"V", 2, "N", 11, 4}, std::tuple{"V", 1, "N", 14, 5}, std::tuple{"V", 1, "I", 11, 6},
              std::tuple{"M", 1, "N", 11, 7}, std::tuple{"V", 1, "N", 16, 8}})
            receipt({.sales = sales, .unit = unit, .mark = mark, .kind = kind, .number = number});
        receipt({.number = 9, .date = kBefore, .status = "Z"});
        line(1, 11, 3, 1, "1", "81.967");
        line(1, 11, 3, 2, "-2", "10");
        line(1, 11, 3, 3, "0", "7");
        uninstall(purchasing::receiptline::kProcedure);
        install(purchasing::receiptline::kProcedure, lineForm_);
    }
    static void highlight(OpenList& o, int number)
    {
        const std::vector<int> shown = numbers(o->receipts());
        const auto at = std::find(shown.begin(), shown.end(), number);
        ASSERT_NE(at, shown.end());
        o->receipts().highlight(int(at - shown.begin()));
    }
    CalledWindow lineForm_;
};

TEST_F(ReceiptListTest, OnlyTheListsOwnReceiptsInNumberOrderFromTheLast)
{
    for (ReceiptListKind kind : {ReceiptListKind::Selection, ReceiptListKind::Toolbar}) {
        OpenList o = openReceipts(kind, listValues(11, 1));
        EXPECT_EQ(numbers(o->receipts()), (std::vector{1, 2, 3, 9}));
        EXPECT_EQ(o->receipts().highlighted(), 3);
        EXPECT_EQ(numbers(*o->receipts().children().front()), std::vector<int>{});  // receipt 9: no lines
        EXPECT_EQ(o->warehouseType(), u"VELEPRODAJA");
    }
    EXPECT_EQ(numbers(openReceipts(ReceiptListKind::Toolbar, listValues(11, 2))->receipts()), std::vector{4});
    EXPECT_EQ(numbers(openReceipts(ReceiptListKind::Toolbar, listValues(14, 1))->receipts()), std::vector{5});
    EXPECT_EQ(numbers(openReceipts(ReceiptListKind::Toolbar, listValues(11, 1, "M"))->receipts()), std::vector{7});
}

TEST_F(ReceiptListTest, TheTwoListsDifferAsTheirTableSays)
{
    OpenList menu = openReceipts(ReceiptListKind::Selection, listValues(11, 1));
    OpenList toolbar = openReceipts(ReceiptListKind::Toolbar, listValues(11, 1));
    const auto& m = menu->receiptDeclaration();
    const auto& t = toolbar->receiptDeclaration();
    EXPECT_EQ(m.columns.size(), 15u);
    EXPECT_EQ(t.columns.size(), 13u);
    EXPECT_EQ(m.columns[3].heading, u"Dobavitelj / skladišče");
    EXPECT_EQ(t.columns[2].heading, u"Dobavitelj");
    EXPECT_EQ(m.columns[0].sortKey, u"DOK:ENOTASTEVILKAKLJUC");
    EXPECT_EQ(m.columns[1].sortKey, u"DOK:DATUMKLJUC");
    EXPECT_EQ(m.columns[13].sortKey, u"DOK:PARTNERKLJUC");
    EXPECT_TRUE(t.columns[1].sortKey.isEmpty());
    EXPECT_TRUE(m.buttons.select.isEmpty());
    EXPECT_EQ(t.buttons.select, u"&Izberi");
    const auto captions = [](const ListDeclaration& d) {
        std::vector<QString> out;
        for (const auto& b : d.extraButtons)
            out.push_back(b.caption.trimmed());
        return out;
    };
    EXPECT_EQ(captions(m), (std::vector<QString>{"&VPOGLED", "Briši glavo", "IZPIS     [F5]", "PRENOS V IZDAJO",
                                                 "&OSTALI  IZPISI       [F7]", "PRENOS V SKLADIŠČE", "PRENOS NA KLJUČ",
                                                 "PRENOS V OBLAK"}));
    EXPECT_EQ(captions(t), (std::vector<QString>{"&VPOGLED", "Briši glavo", "IZPIS  [F5]", "PRENOS V IZDAJO",
                                                 "&Ostali izpisi   [F7]", "PREVZEM - KLJUČ", "PREVZEM - OBLAK"}));
    // Each waits for its window: disabled until one is installed.
    for (std::size_t i = 2; i < t.extraButtons.size(); ++i)
        EXPECT_FALSE(toolbar->receipts().isEnabled(t.extraButtons[i])) << i;
    // The transfer buttons belong to the transfer kind of the settings (default 16).
    EXPECT_FALSE(menu->transferKind());
    EXPECT_TRUE(openReceipts(ReceiptListKind::Selection, listValues(16, 1))->transferKind());
}

TEST_F(ReceiptListTest, TheTransferButtonsShowOnlyForTheTransferKind)
{
    for (const auto& [kind, shown] : {std::pair{16, true}, std::pair{11, false}}) {
        WindowContext context(env_, QStringLiteral("view"));
        context.values = listValues(kind, 1);
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        purchasing::ReceiptListView view(context, ReceiptListKind::Selection);
        ASSERT_TRUE(view.opened());
        const auto& buttons = view.view()->extraButtons();
        ASSERT_EQ(buttons.size(), 8u);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(!buttons[i]->isHidden(), i < 5 || shown) << kind << " " << i;
    }
}

TEST_F(ReceiptListTest, TotalsOfTheHighlightedReceiptAndOneReceiptMode)
{
    receipt({.number = 10, .discountAmount = "10", .discountPercent = "10", .costs1 = "5"});
    line(1, 11, 10, 1, "1", "81.967");
    line(1, 11, 10, 2, "0", "10");
    QVariantMap values = listValues(11, 1);
    for (ReceiptListKind kind : {ReceiptListKind::Selection, ReceiptListKind::Toolbar}) {
        OpenList o = openReceipts(kind, values);
        highlight(o, 9);
        EXPECT_EQ(o->amounts().count, 0);  // no lines
        EXPECT_EQ(o->amounts().total, D("0"));
        highlight(o, 10);
        EXPECT_EQ(o->amounts().count, 2);
        EXPECT_EQ(o->amounts().withVat, D("100.00"));
        EXPECT_EQ(o->amounts().total, D("86.00"));
    }

    // Three lines of 0,333 at 22 %: the menu's list sums each line's value to 2 places,
    // the toolbar's sums the exact values and rounds each sum once.
    receipt({.number = 11});
    for (int position = 1; position <= 3; ++position)
        line(1, 11, 11, position, "1", "0.333");
    const struct {
        ReceiptListKind kind;
        const char *withCosts, *withVat, *total;
    } sums[] = {{ReceiptListKind::Selection, "0.99", "1.23", "1.23"},
                {ReceiptListKind::Toolbar, "1.00", "1.22", "1.22"}};
    for (const auto& c : sums) {
        SCOPED_TRACE(int(c.kind));
        OpenList o = openReceipts(c.kind, values);
        highlight(o, 11);
        EXPECT_EQ(o->amounts().withCosts, D(c.withCosts));
        EXPECT_EQ(o->amounts().withVat, D(c.withVat));
        EXPECT_EQ(o->amounts().total, D(c.total));
    }
    values.insert(shell::kFilterDokumenta, 1);
    values.insert(shell::kStevilkaDokumenta, 2);
    OpenList one = openReceipts(ReceiptListKind::Selection, values);
    EXPECT_EQ(numbers(one->receipts()), std::vector{2});
    EXPECT_TRUE(one->oneReceipt());
}

TEST_F(ReceiptListTest, TheLineFormGetsTheReceiptByValueAndNoNewLineInTheClosedPeriod)
{
    shell::globals().PodgrupaDobavitelj = 1;
    // The toolbar's list, with no selection window used: its own warehouse's date counts.
    OpenList o = openReceipts(ReceiptListKind::Toolbar, listValues(11, 1));
    highlight(o, 9);  // dated in the closed period of warehouse 1
    o->callLineForm(Request::Insert);
    EXPECT_TRUE(lineForm_.calls.empty());
    EXPECT_EQ(messageTexts(), std::vector{QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !")});
    highlight(o, 3);
    o->callLineForm(Request::Insert);
    ASSERT_EQ(lineForm_.calls.size(), 1u);
    const auto call = purchasing::ReceiptLineCall::from(lineForm_.calls[0].values);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->receipt.stevilka, 3);
    EXPECT_EQ(call->receipt.enota, 1);
    EXPECT_EQ(call->prometNaZalogo, u"+");
    EXPECT_EQ(call->dobavitelj, 100u);
    EXPECT_EQ(shell::globals().IzbraniDobavitelj, 0u);  // nothing through the shared global
}

// The line list's insert button tells a receipt of the closed period as it receives the
// focus (the view runs ListController::check on Tab and a click) and the focus goes back
// to the lines; its press is refused with the same one message and calls nothing.
TEST_F(ReceiptListTest, TheLineInsertButtonTellsAClosedReceiptAsItReceivesTheFocus)
{
    shell::globals().PodgrupaDobavitelj = 1;
    OpenList o = openReceipts(ReceiptListKind::Toolbar, listValues(11, 1));
    const std::vector closed{QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !")};
    highlight(o, 9);  // dated in the closed period of warehouse 1
    const int moves = rowFocusMoves(o->lines());
    EXPECT_EQ(o->lines().check(ListAction::Insert), ButtonCheck::Refused);
    EXPECT_EQ(messageTexts(), closed);
    EXPECT_EQ(rowFocusMoves(o->lines()), moves + 1);
    messages_.clear();
    o->lines().trigger(ListAction::Insert);
    EXPECT_EQ(messageTexts(), closed);
    EXPECT_TRUE(lineForm_.calls.empty());
    highlight(o, 3);
    messages_.clear();
    EXPECT_EQ(o->lines().check(ListAction::Insert), ButtonCheck::Passes);
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(ReceiptListTest, TheBinRemovesOnlyALinelessHeaderAfterItsQuestion)
{
    OpenList o = openReceipts(ReceiptListKind::Selection, listValues(11, 1));
    const std::int64_t before = recordCount(u"DOKUMENT");
    highlight(o, 3);
    o->removeHighlightedHeader();
    EXPECT_EQ(
        messageTexts(),
        std::vector{QStringLiteral(" Dokument št. 3 ima tudi postavke, zato brisanje glave dokumenta ni dovoljeno !")});
    messages_.clear();
    highlight(o, 2);
    messages_.answer(2);  // NE
    o->removeHighlightedHeader();
    EXPECT_EQ(messageTexts(),
              std::vector{QStringLiteral("Glava dokumenta 2 z dne 15.04.2026 bo pobrisana.|| Želite nadaljevati ?")});
    EXPECT_EQ(recordCount(u"DOKUMENT"), before);
    EXPECT_EQ(platform::ui::rowFocusMoves(o->receipts()), 1);  // NE: back on the document list
    messages_.answer(1);  // DA
    o->removeHighlightedHeader();
    EXPECT_EQ(recordCount(u"DOKUMENT"), before - 1);
    EXPECT_EQ(numbers(o->receipts()), (std::vector{1, 3, 9}));
    EXPECT_EQ(platform::ui::rowFocusMoves(o->receipts()), 2);  // refreshed, the focus on it
}

TEST_F(ReceiptListTest, TheToolbarListTitlesAFailedHeaderDeleteAndAnEmptyListsIssueTransferItsOwnWay)
{
    const struct {
        ReceiptListKind kind;
        QString deleteTitle, emptyTitle;
    } cases[] = {
        {ReceiptListKind::Selection, QStringLiteral(" OPOZORILO"), purchasing::receiptlist::kAgainTitle},
        {ReceiptListKind::Toolbar, QStringLiteral(" Zapri"), QStringLiteral(" OPOZORILO - PRENOS MED SKLADIŠČI")},
    };
    CalledWindow toIssue;
    install(purchasing::receiptlist::kToIssue, toIssue);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        OpenList o = openReceipts(c.kind, listValues(11, 1));
        highlight(o, 2);
        runSql("CREATE TRIGGER refuse_delete BEFORE DELETE ON dokument BEGIN SELECT RAISE(ABORT, 'refused'); END");
        messages_.clear();
        messages_.answer(1);  // DA
        o->removeHighlightedHeader();
        runSql("DROP TRIGGER refuse_delete");
        ASSERT_EQ(messages_.shown().size(), 2u);
        EXPECT_EQ(messages_.shown()[1].title, c.deleteTitle);

        OpenList empty = openReceipts(c.kind, listValues(12, 1));  // no receipt of this kind
        messages_.clear();
        empty->transferToIssue();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, c.emptyTitle);
        EXPECT_EQ(messages_.shown()[0].text, purchasing::receiptlist::kNoDocuments);
        EXPECT_TRUE(toIssue.calls.empty());
    }
}

TEST_F(ReceiptListTest, PrintAndTransferGetTheReceiptByValueAndTheListWritesNoMark)
{
    CalledWindow print;
    CalledWindow toIssue;
    install(purchasing::receiptlist::kPrint, print);
    install(purchasing::receiptlist::kToIssue, toIssue);
    OpenList o = openReceipts(ReceiptListKind::Toolbar, listValues(11, 1));
    highlight(o, 3);
    const auto& buttons = o->receiptDeclaration().extraButtons;
    buttons[2].action(o->receipts());
    ASSERT_EQ(print.calls.size(), 1u);
    EXPECT_EQ(platform::ui::rowFocusMoves(o->receipts()), 1);  // the document list has the focus back
    const QVariantMap& v = print.calls[0].values;
    EXPECT_EQ(v.value(purchasing::receiptlist::kStDokumZaPrenos).toInt(), 3);
    EXPECT_EQ(v.value(purchasing::receiptlist::kPostavkaDokumenta).toInt(), 3);
    EXPECT_EQ(v.value(purchasing::receiptlist::kStevec).toInt(), -1);  // 1 − 2 + 0

    // " PRENOS V IZDAJO": "Ne" hands nothing over; a receipt marked before asks again.
    messages_.answer(2);
    o->transferToIssue();
    EXPECT_TRUE(toIssue.calls.empty());
    messages_.answer(1);
    o->transferToIssue();
    ASSERT_EQ(toIssue.calls.size(), 1u);
    EXPECT_EQ(toIssue.calls[0].values.value(QStringLiteral("GLO:StevilkaDokumenta")).toInt(), 3);
    EXPECT_EQ(toIssue.calls[0].values.value(purchasing::receiptlist::kOznakaSfvrprom).toString(), u"I");
    highlight(o, 9);
    messages_.clear();
    messages_.answer(1);
    o->transferToIssue();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, purchasing::receiptlist::kAgainTitle);
    const auto statuses = stored(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", u"STATUS");
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), QStringLiteral("Z")), 1);  // receipt 9's own
}

// A transfer received from the key or the cloud: the list, read again at its end, gets
// the focus, also after a stop.
TEST_F(ReceiptListTest, AReceivedTransferGivesTheListTheFocusBack)
{
    CalledWindow fromKey;
    CalledWindow fromCloud;
    install(purchasing::receiptlist::kFromKey, fromKey);
    install(purchasing::receiptlist::kFromCloud, fromCloud);
    OpenList o = openReceipts(ReceiptListKind::Toolbar, listValues(11, 1));
    int pressed = 0;
    for (const ListExtraButton& b : o->receiptDeclaration().extraButtons)
        if (b.caption == QStringLiteral(" PREVZEM - KLJUČ") || b.caption == QStringLiteral(" PREVZEM - OBLAK")) {
            ASSERT_TRUE(o->receipts().isEnabled(b)) << b.caption.toStdString();
            b.action(o->receipts());
            EXPECT_EQ(platform::ui::rowFocusMoves(o->receipts()), ++pressed) << b.caption.toStdString();
        }
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(fromKey.calls.size(), 1u);
    EXPECT_EQ(fromCloud.calls.size(), 1u);
}

}  // namespace test_receiptlist
