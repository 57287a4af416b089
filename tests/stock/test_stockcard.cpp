// The product stock card BrowseKarticaArtikla: its rows, order, values and colours,
// the totals and balance of each refill, the date locator, the serial-number and
// return hand-overs, and the deletion of the product through its relations.

#include "cardfixture.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "platform/report/reportfixture.h"

#include "platform/core/picture.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "platform/ui/windowconventions.h"
#include "shell/procedures.h"
#include "stock/serialhandover.h"

namespace test_stockcard {

using namespace cardtest;
using namespace platform::ui;
using platform::data::Record;
using stock::StockCard;

// --- row values ----------------------------------------------------------------------------

TEST_F(CardTest, RowValuesFollowTheStockSignAndKeepFourPlaces)
{
    // Inputs first, then the five expected values. A "+" line fills the purchase pair, a "-" line
    // the three issue values, and "0" or an empty sign leaves all five at zero. The discount
    // lowers the purchase price of a receipt (12.5 less 10 % is 11.25) but the sale price of an
    // issue (10 less 10 % is 9), whose purchase price stays whole at 2.5.
    struct Case {
        const char* sign;
        const char* quantity;
        const char* purchase;
        const char* sale;
        const char* discount;
        const char* nabava;
        // Rounded to four places: 1.234567 gives 1.2346 and 0.00005 gives 0.0001.
        const char* nabavnaCena;
        const char* izdaja;
        // The purchase price at which an issue leaves the stock, rounded the same way: 1.99995
        // becomes 2.
        const char* razbremenitev;
        const char* prodajna;
    } cases[] = {
        {"+", "3", "12.5", "0", "10", "3", "11.25", "0", "0", "0"},
        {"+", "1", "1.234567", "0", "0", "1", "1.2346", "0", "0", "0"},
        {"+", "1", "0.00005", "0", "0", "1", "0.0001", "0", "0", "0"},  // half away from zero
        {"-", "5", "2.5", "10", "10", "0", "0", "5", "2.5", "9"},
        {"-", "2", "1.99995", "3.33333", "0", "0", "0", "2", "2", "3.3333"},
        {"0", "5", "2", "3", "0", "0", "0", "0", "0", "0"},
        {"", "5", "2", "3", "0", "0", "0", "0", "0", "0"},
    };
    // The cases fill a record in memory and store nothing, since cardRowValues works from the
    // record it is handed.
    platform::data::FileAccess& lines = file(u"DOKPROME");
    for (const Case& c : cases) {
        Record r = lines.record();
        // A case sets five fields; clearing first leaves the others blank whatever the record held
        // before.
        r.clear();
        (void)r.set(u"PROMETNAZALOGO", QString::fromUtf8(c.sign));
        (void)r.setDecimal(u"KOLICINA", D(c.quantity));
        (void)r.setDecimal(u"NABAVNACENA", D(c.purchase));
        (void)r.setDecimal(u"PRODAJNACENABREZDDV", D(c.sale));
        (void)r.setDecimal(u"POPUSTIRABATI", D(c.discount));
        const stock::CardRowValues v = stock::cardRowValues(r);
        // Sign and purchase price together are different for every case, so they are enough to
        // name the one that failed.
        const std::string what = std::string(c.sign) + " " + c.purchase;
        EXPECT_EQ(v.kolicinaNabava, D(c.nabava)) << what;
        EXPECT_EQ(v.nabavnaCena, D(c.nabavnaCena)) << what;
        EXPECT_EQ(v.kolicinaIzdaja, D(c.izdaja)) << what;
        EXPECT_EQ(v.razbremenitevSklCena, D(c.razbremenitev)) << what;
        EXPECT_EQ(v.prodajnaCena, D(c.prodajna)) << what;
    }
}

// --- rows, order and columns ---------------------------------------------------------------

TEST_F(CardTest, ListsTheSignedLinesOfTheProductInTheWarehouseInDateAndKindOrder)
{
    history();
    // Another product's line in the warehouse, and a same-day note added last.
    header("V", "I", 31, 4, 1, day(2024, 1, 15), 200);
    line({"V", "I", 31, 4, 1, 1, day(2024, 1, 15), "-", "1", "2.50", "5.00", "0", kOther});
    // Document 4 is added after document 5 of the same day and kind, so the expected order 5, 4
    // can come from the order of adding but not from the document number.
    line({"V", "I", 31, 4, 1, 2, day(2024, 1, 15), "-", "1", "2.50", "5.00", "0"});
    auto c = card(kProduct, 1);
    // Date, then kind; lines of one day and kind in the order they were added.
    EXPECT_EQ(column(*c, 3), (std::vector<QString>{"1", "5", "4", "6", "9"}));
    EXPECT_EQ(column(*c, 0), (std::vector<QString>{"V", "V", "V", "V", "V"}));
    // The mark does not settle the side a line counts on: document 6 is an "I" that shows its
    // quantity under the purchases, document 9 an "N" that shows it under the issues. The line's
    // sign decides.
    EXPECT_EQ(column(*c, 1), (std::vector<QString>{"N", "I", "I", "I", "N"}));
    EXPECT_EQ(column(*c, 2), (std::vector<QString>{"Prevzem blaga", "Dobavnica", "Dobavnica", "Storno dobavnice",
                                                    "Vračilo dobavitelju"}));
    EXPECT_EQ(column(*c, 4), (std::vector<QString>{"10.01.2024", "15.01.2024", "15.01.2024", "15.01.2024",
                                                    "20.01.2024"}));
    // Columns 6 and 7 hold the purchase side, 8 to 10 the issue side. A value of zero is shown as
    // blank, so each row is empty on the side it does not belong to.
    EXPECT_EQ(column(*c, 6), (std::vector<QString>{"10,000", "", "", "1,000", ""}));
    EXPECT_EQ(column(*c, 7), (std::vector<QString>{"2,0000", "", "", "2,5000", ""}));
    EXPECT_EQ(column(*c, 8), (std::vector<QString>{"", "4,000", "1,000", "", "2,000"}));
    EXPECT_EQ(column(*c, 9), (std::vector<QString>{"", "2,5000", "2,5000", "", "2,0000"}));
    EXPECT_EQ(column(*c, 10), (std::vector<QString>{"", "4,5000", "5,0000", "", ""}));
    // The numbers of the kinds named in column 2. Within 15.01.2024 the two lines of kind 31 come
    // before the one of kind 32, which is the second step of the sort order.
    EXPECT_EQ(column(*c, 11), (std::vector<QString>{"1", "31", "31", "32", "2"}));
    EXPECT_EQ(column(*c, 12), (std::vector<QString>{"1", "1", "1", "1", "1"}));
    EXPECT_EQ(c->productName().trimmed(), QStringLiteral("VIJAK M8            pocinkan"));
    // The lines now balance to 4 (10 + 1 received, 4 + 1 + 2 issued), yet the stock record still
    // says 5: it is a stored figure and not a sum of the rows listed.
    EXPECT_EQ(c->stockRecord().decimal(u"ZALOGA"), D("5"));

    // The same product in warehouse 2 lists quite different documents, so the rows depend on both
    // values given to the card. Lines of both sale types, "V" and "M", are taken.
    auto other = card(kProduct, 2);
    EXPECT_EQ(column(*other, 3), (std::vector<QString>{"2", "3"}));
    EXPECT_EQ(column(*other, 0), (std::vector<QString>{"V", "M"}));
}

// The expected text is worked out again from each row's own record and the picture its column
// declares, so a column tied to the wrong value or formatted with another picture fails here. The
// fixed texts at the end guard against both sides being wrong in the same way.
TEST_F(CardTest, TheListsValueColumnsShowEachRowsValues)
{
    // Receipts and issues: each of the five value columns shows its own value of the
    // row, blank where the row has none.
    history();
    auto c = card(kProduct, 1);
    // Must hold before the loop, which asks for rows 0 to 3 by number.
    ASSERT_EQ(c->list().rowCount(), 4);
    // Pairs each column number with the member it has to show; a change in the column order of the
    // card has to be followed here.
    const std::pair<int, platform::Decimal stock::CardRowValues::*> columns[] = {
        {6, &stock::CardRowValues::kolicinaNabava},
        {7, &stock::CardRowValues::nabavnaCena},
        {8, &stock::CardRowValues::kolicinaIzdaja},
        {9, &stock::CardRowValues::razbremenitevSklCena},
        {10, &stock::CardRowValues::prodajnaCena}};
    for (int row = 0; row < 4; ++row) {
        const stock::CardRowValues v = stock::cardRowValues(c->list().rowRecord(row));
        for (const auto& [col, member] : columns) {
            // The picture comes from the card's declaration, so blanks for zero and the number of
            // decimals are expected just as the column defines them.
            const platform::Picture picture =
                platform::Picture::parse(c->declaration().columns[std::size_t(col)].picture);
            EXPECT_EQ(c->list().cellText(row, col), picture.format(v.*member)) << row << "," << col;
        }
    }
    // The first row, a receipt of 10 at 2.00: its quantity and price, nothing issued.
    EXPECT_EQ(c->list().cellText(0, 6).trimmed(), QStringLiteral("10,000"));
    EXPECT_EQ(c->list().cellText(0, 7).trimmed(), QStringLiteral("2,0000"));
    EXPECT_TRUE(c->list().cellText(0, 8).trimmed().isEmpty());
}

TEST_F(CardTest, GroupHeadingsStandOverTheirColumns)
{
    // No history is added here: the headings belong to the columns and do not need rows.
    auto c = card(kProduct, 1);
    const std::vector<QString> groups = {"Vrsta prodaje", "Vrsta prodaje", "Vrsta prodaje", "", "", "", "NABAVA",
                                         "NABAVA", "IZDAJA", "IZDAJA", "IZDAJA", "", ""};
    // A heading that spans several columns is reported by each of them, so "NABAVA" is expected
    // twice and "IZDAJA" three times. Columns without a group give an empty text.
    for (int col = 0; col < 13; ++col)
        EXPECT_EQ(c->list().groupHeading(col), groups[std::size_t(col)]) << col;
}

TEST_F(CardTest, ReceiptAndReturnRowsAreGreenInTheFirstElevenColumns)
{
    history();
    auto c = card(kProduct, 1);
    ASSERT_EQ(c->list().rowCount(), 4);
    // The two colours belong together: one for a green row at rest, the other for the same row
    // while it is selected.
    const QColor green(190, 227, 172);
    const QColor selected(0, 128, 64);
    // The colour follows the document's mark and not the direction of the goods: document 6 adds
    // to the stock but stays plain, document 9 takes from it but is green.
    const bool receipt[] = {true, false, false, true};  // N, I, I (cancelling note), N
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 13; ++col) {
            const CellColours colours = c->list().cellColours(row, col);
            // Columns 11 and 12 stay plain even on a green row. An invalid QColor stands for a
            // cell that sets no colour of its own.
            const bool green11 = receipt[row] && col < 11;
            EXPECT_EQ(colours.background, green11 ? green : QColor()) << row << "," << col;
            EXPECT_EQ(colours.selectedBackground, green11 ? selected : QColor()) << row << "," << col;
            EXPECT_FALSE(colours.foreground.isValid());
        }
}

// --- totals and balance ----------------------------------------------------------------------

TEST_F(CardTest, TotalsAndBalanceOfTheCard)
{
    // Quantities of "+" lines add up in nabava, those of "-" lines in izdaja, and saldo is the
    // first less the second. Two receipts of 2.5 and 4 give 6.5; a single issue of 5 gives a
    // balance of -5, so the balance may fall below zero.
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char* nabava;
        const char* izdaja;
        const char* saldo;
    } cases[] = {
        {"receipts only",
         {{"V", "N", 1, 1, 1, 1, day(2024, 1, 1), "+", "2.5", "1"}, {"V", "N", 1, 2, 1, 1, day(2024, 1, 2), "+", "4", "1"}},
         "6.5", "0", "6.5"},
        {"one issue", {{"V", "I", 31, 1, 1, 1, day(2024, 1, 1), "-", "5", "1", "2"}}, "0", "5", "-5"},
        {"unsigned lines do not count",
         {{"V", "I", 31, 1, 1, 1, day(2024, 1, 1), "0", "5"}, {"V", "L", 5, 1, 1, 1, day(2024, 1, 1), "", "7"}},
         "0", "0", "0"},
    };
    for (const Case& k : cases) {
        // The cases share one store. Without this the receipts of the first case, 6.5 in all,
        // would still count in the second.
        empty(u"DOKPROME");
        for (const Line& l : k.lines)
            line(l);
        auto c = card(kProduct, 1);
        EXPECT_EQ(c->totals().nabava, D(k.nabava)) << k.what;
        EXPECT_EQ(c->totals().izdaja, D(k.izdaja)) << k.what;
        EXPECT_EQ(c->totals().saldo, D(k.saldo)) << k.what;
    }
}

// totalsPasses() counts how often the card has read the lines for its totals. The test holds that
// count still over moves in the list and lets it grow by one on a refill.
TEST_F(CardTest, TotalsAreReadOncePerRefillNotPerPageMove)
{
    history();
    // Thirty more receipts of 1 make 34 rows, far more than the page of five set below, so the
    // moves really have to change pages.
    for (int i = 0; i < 30; ++i)
        line({"V", "N", 1, 1, 1, 10 + i, day(2024, 2, 1), "+", "1", "2"});
    auto c = card(kProduct, 1);
    c->list().setPageSize(5);
    // Taken after the first fill and the change of page size, so that only the moves that follow
    // are measured.
    const int passes = c->totalsPasses();
    c->list().end();
    c->list().pageUp();
    c->list().home();
    c->list().pageDown();
    c->list().down();
    EXPECT_EQ(c->totalsPasses(), passes);
    // 11 received in the history and 30 added here.
    EXPECT_EQ(c->totals().nabava, D("41"));

    // Another station adds an issue; the next refill shows totals and balance together.
    line({"V", "I", 31, 5, 1, 2, day(2024, 2, 2), "-", "3", "2", "4"});
    c->refill();
    // One pass has to give both the totals and the balance: 6 + 3 issued is 9, and 41 less 9
    // leaves 32. Separate passes could see different states of the store.
    EXPECT_EQ(c->totalsPasses(), passes + 1);
    EXPECT_EQ(c->totals().izdaja, D("9"));
    EXPECT_EQ(c->totals().saldo, D("32"));
}

// Another station's new line, changed quantity and deleted line: each in the rows and in
// the totals after the card's next refill.
TEST_F(CardTest, ARefillShowsAnotherStationsLinesInRowsAndTotals)
{
    history();
    auto c = card(kProduct, 1);
    EXPECT_EQ(column(*c, 3), (std::vector<QString>{"1", "5", "6", "9"}));
    // The starting point for the steps below: 11 received less 6 issued.
    EXPECT_EQ(c->totals().saldo, D("5"));
    // The other station's line of a document in warehouse 1: changed or deleted.
    const auto onLine = [this](int number, const std::function<platform::data::Status(platform::data::FileAccess&)>& act) {
        // A second data context on the same environment plays the other station, with buffers of
        // its own. The change can therefore reach the card only through the store. An ASSERT that
        // fails in here leaves just this lambda, and the test goes on.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& lines = *other.file(u"DOKPROME");
        ASSERT_EQ(lines.open(), platform::data::Status::Ok);
        // The range on the key takes its two parts from the record, so warehouse and product must
        // be filled in before setRange is called.
        lines.record().clear();
        lines.record().setInteger(u"ENOTA", 1);
        lines.record().set(u"EAN", kProduct);
        ASSERT_EQ(lines.setRange(u"DOKPROME:ARTIKELDATUM", 2), platform::data::Status::Ok);
        // Ends on the line wanted or when the range runs out.
        while (lines.next() == platform::data::Status::Ok && lines.record().integer(u"STEVILKADOKUMENTA") != number) {
        }
        // Tells the two ends of the loop apart, so that act does not change or delete some other
        // line when the number was not found.
        ASSERT_EQ(lines.record().integer(u"STEVILKADOKUMENTA"), number);
        EXPECT_EQ(act(lines), platform::data::Status::Ok);
        EXPECT_EQ(lines.close(), platform::data::Status::Ok);
    };
    // The steps build on each other and must stay in this order. A receipt of 3 lifts nabava from
    // 11 to 14; raising document 5 from 4 to 6.5 lifts izdaja from 6 to 8.5; deleting document 9
    // with its 2 brings it down to 6.5, which leaves a balance of 7.5.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<QString> numbers;
        const char* nabava;
        const char* izdaja;
        const char* saldo;
    } steps[] = {
        {"a new receipt",
         [&] {
             header("V", "N", 1, 10, 1, day(2024, 1, 21), 100);
             // Dated a day after the last line of the history, so the new row is expected at the
             // end of the list.
             line({"V", "N", 1, 10, 1, 1, day(2024, 1, 21), "+", "3", "2.00"});
         },
         {"1", "5", "6", "9", "10"}, "14", "6", "8"},
        {"an issue's quantity changed",
         [&] {
             onLine(5, [](platform::data::FileAccess& f) {
                 // Changes the quantity in the other station's record; the put that follows writes
                 // it to the store.
                 f.record().setDecimal(u"KOLICINA", D("6.5"));
                 return f.put();
             });
         },
         {"1", "5", "6", "9", "10"}, "14", "8.5", "5.5"},
        {"a return deleted", [&] { onLine(9, [](platform::data::FileAccess& f) { return f.erase(); }); },
         {"1", "5", "6", "10"}, "14", "6.5", "7.5"},
    };
    for (const Step& s : steps) {
        s.act();
        // The card is not told of the change; only this refill makes it read the rows and the
        // totals again.
        c->refill();
        EXPECT_EQ(column(*c, 3), s.numbers) << s.what;
        EXPECT_EQ(c->totals().nabava, D(s.nabava)) << s.what;
        EXPECT_EQ(c->totals().izdaja, D(s.izdaja)) << s.what;
        EXPECT_EQ(c->totals().saldo, D(s.saldo)) << s.what;
    }
}

TEST_F(CardTest, DateLocatorGoesToTheFirstLineOnOrAfterTheDate)
{
    history();
    auto c = card(kProduct, 1);
    // With two rows to a page, document 9, the fourth row, lies beyond the first page, so the
    // locator has to reach rows not on show.
    c->list().setPageSize(2);
    ASSERT_TRUE(c->locateDate(day(2024, 1, 14)));
    EXPECT_EQ(c->list().cellText(c->list().highlighted(), 3).trimmed(), QStringLiteral("5"));
    // Between two dates again: the 18th leads on to the line of the 20th.
    ASSERT_TRUE(c->locateDate(day(2024, 1, 18)));
    EXPECT_EQ(c->list().cellText(c->list().highlighted(), 3).trimmed(), QStringLiteral("9"));
}

// The list's own step locator is on the date: a key typed on the rows goes to the first
// line on or after what it gives, the same key again one row down.
TEST_F(CardTest, TheListHasAStepLocatorOnTheDate)
{
    history();
    auto c = card(kProduct, 1);
    ListController& l = c->list();
    EXPECT_EQ(l.declaration().sortOrders.front().locator, LocatorKind::Step);
    // Starting from the last row makes the jump visible, as a key that did nothing would leave the
    // highlight there.
    l.end();
    const int last = l.highlighted();
    ASSERT_TRUE(l.locatorKey(u'1'));  // no whole date: the first line
    const QString first = l.cellText(l.highlighted(), 3).trimmed();
    EXPECT_NE(l.highlighted(), last);
    ASSERT_TRUE(l.locatorKey(u'1'));  // again: one row down
    // The rows are told apart by their document numbers, which are all different in the history.
    EXPECT_NE(l.cellText(l.highlighted(), 3).trimmed(), first);
}

// The card's "Datum:" as every date entry: F6 opens the calendar on it, and the day
// chosen moves the list to the first line on or after it, as a date typed does; Enter
// moves on.
TEST_F(CardTest, F6InTheDateOpensTheCalendarAndTheDayChosenLocatesTheList)
{
    history();
    // The window has no arguments for product and warehouse; it takes them from these two values,
    // so they must be in the context before it is started.
    context_.values.insert(stock::cardkey::ODEAN, kProduct);
    context_.values.insert(stock::cardkey::EnotaVnos, 1u);
    // The start function hands over a window that the caller owns, hence the unique_ptr.
    std::unique_ptr<QWidget> window(stock::startBrowseKarticaArtikla(context_));
    ASSERT_TRUE(window);
    window->show();
    // The keys and focus changes below depend on this being the active window.
    QApplication::setActiveWindow(window.get());
    auto* date = window->findChild<QLineEdit*>(QStringLiteral("LOC:DATUM"));
    ASSERT_TRUE(date);
    auto* list = window->findChild<platform::ui::ListView*>();
    ASSERT_TRUE(list);
    // sendEvent delivers the key at once; processEvents then runs what it has queued, such as a
    // window opening or closing, so the checks that follow see the outcome.
    const auto press = [](QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
        QApplication::processEvents();
    };
    // The calendar must open on this date. One step to the right gives the 14th, which has no
    // line, so the list is expected on the first line of the 15th, document 5.
    date->setText(QStringLiteral("13.01.2024"));
    date->setFocus(Qt::OtherFocusReason);
    press(date, Qt::Key_F6);
    platform::ui::CalendarPopupDialog* calendar = nullptr;
    // The calendar is a window of its own and is looked for among all widgets of the program. Only
    // a visible one counts, as a hidden dialog may still exist.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(w); d && d->isVisible())
            calendar = d;
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->popup().selected(), day(2024, 1, 13));
    press(calendar, Qt::Key_Right);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(date->text(), QStringLiteral("14.01.2024"));
    // The controller behind the list on show, so its highlight is what the user would see.
    platform::ui::ListController& card = list->controller();
    EXPECT_EQ(card.cellText(card.highlighted(), 3).trimmed(), QStringLiteral("5"));
    // The list's locator shows the day chosen as a date, not as its day number.
    EXPECT_EQ(card.locatorText(), QStringLiteral("14.01.2024"));

    // The focus is put back in the entry explicitly, so that its leaving after Enter can be put
    // down to the key.
    date->setFocus(Qt::OtherFocusReason);
    press(date, Qt::Key_Return);
    EXPECT_NE(window->focusWidget(), date);
}

// Started on its own (the choice for the stock card starts it so), the card keeps neither
// its place nor its size: the frame stores nothing for it.
TEST_F(CardTest, StartedOnItsOwnTheCardKeepsNoPlace)
{
    history();
    context_.values.insert(stock::cardkey::ODEAN, kProduct);
    context_.values.insert(stock::cardkey::EnotaVnos, 1u);
    std::unique_ptr<QWidget> window(stock::startBrowseKarticaArtikla(context_));
    ASSERT_TRUE(window);
    EXPECT_EQ(platform::ui::keptPlace(*window), std::nullopt);
}

TEST_F(CardTest, HighlightedRowShowsItsHeaderAndPartner)
{
    history();
    auto c = card(kProduct, 1);
    c->list().highlight(0);
    // The header belongs to the row highlighted at the moment of the call and is asked for again
    // after each move: row 0 is a receipt with its supplier, row 1 an issue with its customer.
    stock::CardRowHeader h = c->highlightedHeader();
    EXPECT_EQ(h.stevilkaDobavnice, QStringLiteral("DOB-17/24"));
    // The date of the supplier's delivery note, a day before the 10.01.2024 of the receipt itself.
    // The two must not be mixed up.
    EXPECT_EQ(h.datumDobavnice, day(2024, 1, 9));
    EXPECT_EQ(h.prevzel, QStringLiteral("Janez"));
    EXPECT_EQ(h.izdal, QStringLiteral("Špela"));
    EXPECT_EQ(h.partner, QStringLiteral("Dobavitelj Šumi d.o.o."));
    c->list().highlight(1);
    EXPECT_EQ(c->highlightedHeader().partner, QStringLiteral("Kupec Čebelica"));
}

TEST_F(CardTest, CardWithoutProductListsNothingAndRefusesItsButtons)
{
    history();
    // A line with a blank product number in the same warehouse. A card that simply looked for the
    // blank number would list it and count its quantity of 1.
    line({"V", "N", 1, 1, 1, 2, day(2024, 1, 10), "+", "1", "1", "0", "0", QString()});
    auto c = card(QString(), 1);
    EXPECT_TRUE(c->list().isEmpty());
    EXPECT_FALSE(c->canDelete());
    EXPECT_FALSE(c->canOpenSerialNumbers());
    EXPECT_TRUE(c->totals().nabava.isZero());
}

TEST_F(CardTest, ProductMissingShowsBlankNameAndZeroStockButListsItsLines)
{
    // The line carries a number for which the test adds no product, so the name and stock have
    // nothing to come from while the line itself can still be listed.
    line({"V", "N", 1, 1, 1, 1, day(2024, 1, 10), "+", "3", "1", "0", "0", QStringLiteral("3830000000097")});
    auto c = card(QStringLiteral("3830000000097"), 1);
    EXPECT_EQ(c->productName().trimmed(), QString());
    EXPECT_TRUE(c->stockRecord().decimal(u"ZALOGA").isZero());
    EXPECT_EQ(c->list().rowCount(), 1);
}

// --- hand-overs --------------------------------------------------------------------------------

class CardCallTest : public CardTest {
protected:
    CardCallTest()
    {
        // A copy is kept, because the entry pointed to is replaced as soon as a test installs its
        // own list.
        if (const WindowProcedure* installed = shell::windowProcedure(stock::kBrowseSNSTEVDokument))
            kept_ = *installed;
    }
    // The serial-number list the program installed comes back.
    ~CardCallTest() override { shell::installWindowProcedure(stock::kBrowseSNSTEVDokument, kept_); }

    // The serial-number list replaced by `list`.
    static void installList(std::function<void(WindowContext&, Continuation)> list)
    {
        // Passes on the context and the continuation and drops the request. The tests hand in
        // lambdas that refer to their own local variables, so such a list may be called only while
        // its test is running.
        shell::installWindowProcedure(stock::kBrowseSNSTEVDokument,
                                      [list](WindowContext& c, Request, Continuation done) { list(c, std::move(done)); });
    }

    // Keeps its default value when no procedure was installed, and the destructor then installs
    // that.
    WindowProcedure kept_;
};

TEST_F(CardCallTest, SerialNumbersGetTheRowsLineByValueAndTheCallerKeepsItsContext)
{
    history();
    // A delivery-note list's own document context in the context it calls the card in.
    context_.values.insert(QStringLiteral("GLO:VrstaPrometa"), uint(31));
    // Kind 31 and mark "I" differ on purpose from the row's 1 and "N": values taken from the
    // caller's context instead of the row would show up in the checks.
    context_.values.insert(QStringLiteral("GLO:OznakaDokumenta"), QStringLiteral("I"));
    // Taken before the card is made, so that a change made by the card on opening would be found
    // as well as one made by the call.
    const QVariantMap before = context_.values;
    auto c = card(kProduct, 1);
    std::optional<stock::SerialNumberLine> seen;
    QString bufferNumber;
    Continuation answer;
    // Keeps the continuation without running it, so the list counts as still open until the test
    // answers. That leaves room to add a line in between.
    installList([&](WindowContext& context, Continuation done) {
        seen = stock::SerialNumberLine::from(context.values);
        // The document file's buffer in the called context must already stand on the row's
        // document when the list starts, so it is read inside the call.
        bufferNumber = context.data().file(u"DOKUMENT")->record().text(u"STEVILKADOKUMENTA");
        answer = std::move(done);
    });
    c->list().highlight(0);  // the receipt
    ASSERT_TRUE(c->canOpenSerialNumbers());
    // Counted before the call, so the check after the answer covers both the handing over and the
    // return.
    const int passes = c->totalsPasses();
    c->openSerialNumbers();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->vrstaProdaje, QStringLiteral("V"));
    EXPECT_EQ(seen->oznakaDokumenta, QStringLiteral("N"));
    EXPECT_EQ(seen->vrstaPrometa, 1);
    EXPECT_EQ(seen->stevilkaDokumenta, 1u);
    EXPECT_EQ(seen->enota, 1);
    EXPECT_EQ(seen->ean, kProduct);
    // The quantity received, taken from the purchase side since this row is a receipt.
    EXPECT_EQ(seen->kolicina, D("10"));
    EXPECT_EQ(seen->datum, day(2024, 1, 10));
    EXPECT_EQ(bufferNumber.trimmed(), QStringLiteral("1"));

    // Meanwhile another context adds a receipt; when the list returns the card is
    // filled again and the caller's values are as they were.
    line({"V", "N", 1, 1, 1, 2, day(2024, 1, 10), "+", "2", "2"});
    ASSERT_TRUE(answer);
    // The return of the list. It makes the card refill exactly once, and the receipt of 2 added
    // meanwhile appears: 11 + 2 is 13 received, less 6 issued leaves 7.
    answer(Response::Completed);
    EXPECT_EQ(c->totalsPasses(), passes + 1);
    EXPECT_EQ(c->totals().nabava, D("13"));
    EXPECT_EQ(c->totals().saldo, D("7"));
    // The card's own two keys, product and warehouse, are taken out of both maps; what is compared
    // is everything else the caller had in its context.
    QVariantMap after = context_.values;
    after.remove(stock::cardkey::ODEAN);
    after.remove(stock::cardkey::EnotaVnos);
    QVariantMap expected = before;
    expected.remove(stock::cardkey::ODEAN);
    expected.remove(stock::cardkey::EnotaVnos);
    EXPECT_EQ(after, expected);
}

TEST_F(CardCallTest, IssueRowHandsItsIssuedQuantity)
{
    history();
    auto c = card(kProduct, 1);
    std::optional<stock::SerialNumberLine> seen;
    installList([&](WindowContext& context, Continuation done) {
        seen = stock::SerialNumberLine::from(context.values);
        // Answers while openSerialNumbers is still running, so the card must also cope with a
        // return that comes before its own call has ended.
        done(Response::Cancelled);
    });
    c->list().highlight(1);
    c->openSerialNumbers();
    ASSERT_TRUE(seen);
    // The quantity of an issue is handed over as a positive number, 4 and not -4.
    EXPECT_EQ(seen->kolicina, D("4"));
    EXPECT_EQ(seen->vrstaPrometa, 31);
}

TEST_F(CardTest, ReturnTakesTheRowsDeliveryNoteAndCloses)
{
    history();
    auto c = card(kProduct, 1);
    c->list().highlight(0);
    ASSERT_TRUE(c->takeForReturn());
    // Tells a card closed by taking a row apart from one merely closed.
    EXPECT_TRUE(c->tookForReturn());
    EXPECT_TRUE(c->list().isClosed());
    // The choice goes back through the caller's context: the supplier's note number, not the
    // document number 1, and the note's date of 09.01.2024 as a day number.
    EXPECT_EQ(context_.values.value(stock::cardkey::DobavnicaZaVracilo).toString(), QStringLiteral("DOB-17/24"));
    EXPECT_EQ(context_.values.value(stock::cardkey::DatumDobavniceZaVracilo).toLongLong(), day(2024, 1, 9));
}

TEST_F(CardTest, ReturnIsOfferedOnGoodsReceiptRowsOnly)
{
    history();
    auto c = card(kProduct, 1);
    int offered = 0;
    for (int r = 0; r < c->list().rowCount(); ++r) {
        c->list().highlight(r);
        const auto& row = c->list().rowRecord(r);
        // The quantity is stored without its direction, which lies in the sign. Document 9, an "N"
        // with sign "-" and quantity 2, therefore passes the test just like the receipt.
        const bool receipt = row.text(u"OZNAKADOKUMENTA").trimmed() == u"N" && row.decimal(u"KOLICINA") > D("0");
        EXPECT_EQ(c->canTakeForReturn(), receipt) << r;
        offered += receipt ? 1 : 0;
    }
    // Counted as well, because the comparison in the loop would also hold if no row were offered
    // at all.
    EXPECT_EQ(offered, 2);  // the rows of mark "N", not the issues or the order
}

TEST_F(CardTest, KeepsItsProductWhenTheValuesChangeLater)
{
    history();
    auto c = card(kProduct, 1);
    context_.values.insert(stock::cardkey::ODEAN, kOther);
    context_.values.insert(stock::cardkey::EnotaVnos, uint(2));
    // At this point the context names another product and warehouse. A card that read it again on
    // a refill would change over to them.
    c->refill();
    EXPECT_EQ(c->product(), kProduct);
    EXPECT_EQ(c->warehouse(), 1);
    EXPECT_EQ(c->list().rowCount(), 4);
}

TEST_F(CardTest, GivesTheCallersBuffersBackWhenItCloses)
{
    history();
    platform::data::FileAccess& products = file(u"ARTIKLI");
    ASSERT_EQ(products.open(), platform::data::Status::Ok);
    products.record().clear();
    (void)products.record().set(u"EAN", kOther);
    // The caller's record now stands on kOther while the card below is for kProduct, so a record
    // left behind by the card would be noticed.
    ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), platform::data::Status::Ok);
    {
        // The block ends the card's life before the record is checked, so both close and the
        // destructor have run by then.
        auto c = card(kProduct, 1);
        c->list().highlight(1);
        c->close();
    }
    EXPECT_EQ(products.record().text(u"EAN").trimmed(), kOther);
    (void)products.close();
}

// --- deleting the product --------------------------------------------------------------------

TEST_F(CardTest, DeleteIsRefusedWhileTheProductHasMovementsOrStock)
{
    // Any line of the product in the document, invoice or stock-taking files refuses the deletion,
    // in whatever warehouse, and so does stock in this one. Stock found only in another warehouse
    // has a message of its own, which names the product.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message;
    } const cases[] = {
        {"lines here",
         [this] { line({"V", "N", 1, 1, 1, 1, day(2024, 1, 1), "+", "2", "1"}); },
         StockCard::kRefused},
        {"lines that cancel out here",
         [this] {
             // Two in and two out give a balance of zero, yet the deletion is refused: it is the
             // presence of lines that counts, not their sum.
             line({"V", "N", 1, 1, 1, 1, day(2024, 1, 1), "+", "2", "1"});
             line({"V", "I", 31, 1, 1, 1, day(2024, 1, 2), "-", "2", "1"});
         },
         StockCard::kRefused},
        {"lines elsewhere", [this] { line({"V", "N", 1, 1, 2, 1, day(2024, 1, 1), "+", "2", "1"}); },
         StockCard::kRefused},
        {"a line of quantity 0", [this] { line({"V", "N", 1, 1, 1, 1, day(2024, 1, 1), "+", "0", "1"}); },
         StockCard::kRefused},
        {"a line without sign", [this] { line({"V", "L", 5, 1, 1, 1, day(2024, 1, 1), "", "3", "1"}); },
         StockCard::kRefused},
        {"an invoice line only",
         [this] {
             // No line in DOKPROME goes with it, so the card itself is empty and its totals are
             // zero; the refusal has to come from the invoice lines.
             add(u"RACPROME", {{u"EAN", kProduct}, {u"STEVILKADOKUMENTA", I(1)}, {u"KOLICINA", V("1")}});
         },
         StockCard::kRefused},
        {"a stock-taking line only",
         [this] { add(u"INVENDET", {{u"EAN", kProduct}}); },
         StockCard::kRefused},
        {"stock here", [this] { stock(kProduct, 1, "2"); }, StockCard::kRefused},
        {"stock elsewhere", [this] { stock(kProduct, 2, "2"); },
         QStringLiteral(" Brisanje izdelka 3830000000011 ni mogoče, ker ima zalogo na vsaj enem skladišču !")},
    };
    for (const Case& k : cases) {
        // Empties each file that a case may fill, so that a refusal is due to the case at hand and
        // not to one before it.
        for (const char16_t* label : {u"DOKPROME", u"RACPROME", u"INVENDET", u"ZALOGA"})
            empty(label);
        k.setUp();
        messages_.clear();
        auto c = card(kProduct, 1);
        EXPECT_FALSE(c->deleteProduct()) << k.what;
        const auto s = shown();
        // Exactly one message, the refusal: the question whether to delete must not be asked
        // first.
        ASSERT_EQ(s.size(), 1u) << k.what;
        EXPECT_EQ(s[0].first, QStringLiteral(" OPOZORILO")) << k.what;
        EXPECT_EQ(s[0].second, k.message) << k.what;
        // All three products of the fixture are still there.
        EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN").size(), 3u) << k.what;
        // Movements or stock here: the focus back on the card's list.
        EXPECT_EQ(platform::ui::rowFocusMoves(c->list()), k.message == StockCard::kRefused ? 1 : 0) << k.what;
    }
}

// "BRIŠI" tells a product with movement or stock here as it receives the focus (the view
// runs ListController::check on Tab and a click) and the focus goes back to the card's
// rows; its press is refused with the same one message.
TEST_F(CardTest, DeleteTellsMovementOrStockAsItsButtonReceivesTheFocus)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool refused;
    } const cases[] = {
        {"nothing", [] {}, false},
        {"lines here", [this] { line({"V", "N", 1, 1, 1, 1, day(2024, 1, 1), "+", "2", "1"}); }, true},
        {"stock here", [this] { stock(kProduct, 1, "2"); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char16_t* label : {u"DOKPROME", u"ZALOGA"})
            empty(label);
        // Comes before the card is made, so the card opens on the data of the case.
        k.setUp();
        auto c = card(kProduct, 1);
        const auto& extras = c->list().declaration().extraButtons;
        // The button is found by its caption among those the card declares; the iterator points
        // into that declaration and is used only while the card lives.
        const auto button = std::find_if(extras.begin(), extras.end(),
                                         [](const platform::ui::ListExtraButton& b) { return b.caption == u"BRIŠI"; });
        ASSERT_NE(button, extras.end());
        // Leaves only the messages of the check itself to be counted.
        messages_.clear();
        // The check alone must not delete or ask anything; with nothing in the way it passes
        // without a message.
        EXPECT_EQ(c->list().check(*button),
                  k.refused ? platform::ui::ButtonCheck::Refused : platform::ui::ButtonCheck::Passes);
        ASSERT_EQ(shown().size(), k.refused ? 1u : 0u);
        EXPECT_EQ(platform::ui::rowFocusMoves(c->list()), k.refused ? 1 : 0);
        if (!k.refused)
            continue;
        EXPECT_EQ(shown()[0].second, StockCard::kRefused);
        // The message of the check is dropped, so the one counted next is that of the press. The
        // press tells the refusal once and does not repeat it.
        messages_.clear();
        c->list().press(*button);
        EXPECT_EQ(shown().size(), 1u);
        EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN").size(), 3u);
    }
}

TEST_F(CardTest, DeleteTakesTheProductWithItsDependants)
{
    // Stock records with a quantity of zero do not stand in the way; they go with the product, in
    // both warehouses.
    stock(kProduct, 1, "0");
    stock(kProduct, 2, "0");
    // Belongs to another product and must still be there afterwards, which shows that the deletion
    // keeps to the product's own records.
    stock(kOther, 1, "3");
    add(u"SNSTEV", {{u"EAN", kProduct}, {u"SN", T("SN-1")}, {u"ENOTA", I(1)}});
    add(u"SPRECEN", {{u"EAN", kProduct}});
    auto c = card(kProduct, 1);
    // The answer is set up beforehand, as the question is asked and answered inside deleteProduct.
    messages_.answer(1);  // DA
    ASSERT_TRUE(c->deleteProduct());
    const auto s = shown();
    // The question and the closing notice, with no message for the dependants deleted along the
    // way.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].second, QStringLiteral(" Ali res želite pobrisati izdelek 3830000000011 : VIJAK M8            pocinkan iz šifranta ?"));
    EXPECT_EQ(s[1], std::make_pair(QStringLiteral(" OBVESTILO"), QStringLiteral("Brisanje izdelka 3830000000011 je končano.")));
    EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN"), (std::vector<QString>{kOther, kUnused}));
    EXPECT_EQ(stored(u"ZALOGA", u"ZALOGA:SIFRAKLJUC", u"EAN"), (std::vector<QString>{kOther}));
    EXPECT_TRUE(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"EAN").empty());
    EXPECT_TRUE(stored(u"SPRECEN", u"SPRECEN:ARTIKELKLJUC", u"EAN").empty());
    EXPECT_FALSE(c->list().isClosed());  // the card stays open
}

TEST_F(CardTest, DeleteAnsweredNoChangesNothing)
{
    stock(kProduct, 1, "0");
    auto c = card(kProduct, 1);
    messages_.answer(2);  // NE
    EXPECT_FALSE(c->deleteProduct());
    // The product and its stock record are both untouched, so nothing may be deleted ahead of the
    // answer.
    EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN").size(), 3u);
    EXPECT_EQ(stored(u"ZALOGA", u"ZALOGA:SIFRAKLJUC", u"EAN").size(), 1u);
}

TEST_F(CardTest, StoreRefusingTheProductsDeleteKeepsProductAndDependants)
{
    stock(kProduct, 1, "0");
    stock(kProduct, 2, "0");
    add(u"SNSTEV", {{u"EAN", kProduct}, {u"SN", T("SN-1")}, {u"ENOTA", I(1)}});
    // The trigger makes SQLite refuse to delete from artikli alone; the stock and serial-number
    // records could still be deleted. ABORT undoes just the failing statement, so dependants
    // deleted earlier would stay deleted unless the program takes them back itself.
    runSql("CREATE TRIGGER refuse BEFORE DELETE ON artikli BEGIN SELECT RAISE(ABORT, 'disk error'); END");
    auto c = card(kProduct, 1);
    messages_.answer(1);  // DA
    EXPECT_FALSE(c->deleteProduct());
    EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN").size(), 3u);
    EXPECT_EQ(stored(u"ZALOGA", u"ZALOGA:SIFRAKLJUC", u"EAN"), (std::vector<QString>{kProduct, kProduct}));
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"EAN"), (std::vector<QString>{kProduct}));
    const auto s = shown();
    // The question comes first and the error last; what may be told in between is left open.
    ASSERT_GE(s.size(), 2u);
    // Only the beginning is compared, because the text of the error code after it depends on the
    // store.
    EXPECT_TRUE(s.back().second.startsWith(QStringLiteral(" Napaka pri brisanju izdelka 3830000000011|| Oznaka: ")))
        << s.back().second.toStdString();
}

TEST_F(CardTest, DeleteTestsTheBalanceAsItStandsNow)
{
    stock(kProduct, 1, "0");
    auto c = card(kProduct, 1);
    EXPECT_TRUE(c->totals().saldo.isZero());
    // Another station posts an issue after the card was filled.
    header("V", "I", 31, 1, 1, day(2024, 1, 1), 200);
    // Adds a line but leaves the stock record at 0, so the refusal below can only come from
    // reading the lines again.
    line({"V", "I", 31, 1, 1, 1, day(2024, 1, 1), "-", "1", "1"});
    EXPECT_FALSE(c->deleteProduct());
    EXPECT_EQ(shown().at(0).second, StockCard::kRefused);
    // No refill is called here: the refused deletion itself has brought the totals up to date, and
    // 0 received less 1 issued gives -1.
    EXPECT_EQ(c->totals().saldo, D("-1"));
}

// --- the window --------------------------------------------------------------------------------

QPushButton* buttonOf(const QWidget& window, const QString& caption)
{
    // The caption must match in full, with its spaces and the "&" of the shortcut key.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    // The callers assert on this or use only captions already found.
    return nullptr;
}

TEST_F(CardTest, CalledWindowShowsTheCardAndAnswersWhenClosed)
{
    history();
    QWidget owner;
    // The card's window is looked for below among the children of this owner.
    context_.window = &owner;
    context_.values.insert(stock::cardkey::ODEAN, kProduct);
    context_.values.insert(stock::cardkey::EnotaVnos, uint(1));
    std::optional<Response> answer;
    // The outcome arrives through the continuation and not as a return value, so answer stays
    // empty until the window is closed.
    stock::BrowseKarticaArtikla(context_, Request::None, [&](Response r) { answer = r; });
    QDialog* window = nullptr;
    // The window may not be on show yet when the call returns, so the test waits for a visible
    // dialog with the card's title.
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QDialog* d : owner.findChildren<QDialog*>())
            if (d->isVisible() && d->windowTitle() == StockCard::kTitle)
                window = d;
        return window != nullptr;
    }));
    for (const char* caption : {" IZPIS  [F5]", "BRIŠI", "Ser.št.  [F7]", "-> V vračilo", "&ZAPRI"})
        ASSERT_TRUE(buttonOf(*window, QString::fromUtf8(caption))) << caption;
    auto* table = window->findChild<QTableView*>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->model()->rowCount(), 4);
    // The header needs more height than one row, since the group headings stand above the column
    // captions.
    EXPECT_GT(table->horizontalHeader()->sizeHint().height(), table->verticalHeader()->defaultSectionSize());
    // The history's 11 received less 6 issued, shown through the label's own picture with three
    // decimals.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LOC:KOLICINASALDO"))->text(), QStringLiteral("5,000"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LOC:NABAVASKUPAJ"))->text(), QStringLiteral("11,000"));
    buttonOf(*window, QStringLiteral("&ZAPRI"))->click();
    ASSERT_TRUE(reporttest::waitFor([&] { return answer.has_value(); }));
    // The card gives no result to its caller when it is simply closed, and answers Cancelled.
    EXPECT_EQ(*answer, Response::Cancelled);
    // The owner is a local of this test and ends with it, while the context belongs to the fixture
    // and would keep a pointer to it.
    context_.window = nullptr;
}

}  // namespace test_stockcard
