// The payments list PregledPlacilRacunov and the payment form UpdatePLRACFIN: the
// invoices of the list's own context and customer with their figures, the totals over
// every invoice of the list, the payment form's proposals and checks, deletes, and the
// customer filter that is the list's own.

#include "invoices/paymentlist.h"

#include <functional>

#include <gtest/gtest.h>

#include "invoices/paymentform.h"
#include "paymentfixture.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace test_paymentlist {

using namespace platform::ui;
using invoices::PaymentList;
using invoices::PaymentTotals;
using paymenttest::day;
using paymenttest::dec;
using paymenttest::kToday;
using platform::data::Status;

// Base of the tests below. The constructor fills the context, openList() builds the list on it,
// and the static helpers find columns and rows by what the user sees, so a test names a heading or
// an invoice number and not a position. fullPass() and rowSum() are two separate ways to the same
// totals, used to check the ones the list keeps.
class PaymentListTest : public paymenttest::PaymentFixture {
protected:
    // Google Test constructs the fixture before SetUp() and the test body, so the context values
    // are in place when openList() hands context_ to the list.
    PaymentListTest()
    {
        shell::DocumentContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = QStringLiteral("F");
        c.vrstaPrometa = 51;
        c.enota = 1;
        c.copyInto(context_.values);
    }

    // Returns a list that is ready to be checked: opened, placed on its last invoice, and with its
    // totals counted. EXPECT is used because the ASSERT macros need a function returning void.
    std::unique_ptr<PaymentList> openList()
    {
        auto list = std::make_unique<PaymentList>(context_);
        EXPECT_TRUE(list->open());
        // Twenty rows hold the five invoices of the fixture's context on one page.
        // highlightNumber() and rowSum() walk the rows of the page, so they rely on this: with a
        // larger fixture they would miss invoices outside it.
        list->invoices().setPageSize(20);
        list->invoices().end();
        // Without this wait totals() might still be empty, and tests that dereference it directly
        // after opening would read a missing value.
        list->waitForTotals();
        return list;
    }

    // Gives the position of the first column with exactly this heading. An unknown heading records
    // a failure and yields 0, so the test goes on with the first column and the failure message is
    // the one to look at.
    static int column(PaymentList& list, const char* heading)
    {
        const auto& cols = list.declaration().columns;
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << "no column " << heading;
        return 0;
    }

    // Moves the highlight to the row with this invoice number; the lines and payments lists then
    // follow it. The number alone is enough because the list holds one sales type, document mark
    // and kind, while other kinds may repeat the same numbers.
    static void highlightNumber(PaymentList& list, int number)
    {
        for (int r = 0; r < list.invoices().rowCount(); ++r)
            if (list.invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number) {
                list.invoices().highlight(r);
                return;
            }
        ADD_FAILURE() << "no invoice " << number;
    }

    // The totals of a fresh full pass over the list.
    static PaymentTotals fullPass(PaymentList& list)
    {
        // Setting the filter to the value it already has leaves the rows as they are but makes the
        // list count again from the stored records. A total that was merely adjusted after a
        // change can so be compared with a new count.
        list.setCustomer(list.customer());
        list.waitForTotals();
        // If the count gives no result, zero totals are returned, which then differ from the
        // expected non-zero ones and fail the comparison.
        return list.totals().value_or(PaymentTotals{});
    }

    // The figures' sum over the rows of the list (its whole range fits one page).
    static PaymentTotals rowSum(PaymentList& list)
    {
        PaymentTotals t;
        // Adds up the same per-row figures that the columns show, so a difference from totals()
        // means that the rows and the overall count follow different rules.
        for (int r = 0; r < list.invoices().rowCount(); ++r)
            t.add(list.figuresOf(list.invoices().rowRecord(r)));
        return t;
    }

    // No invoice is given, so the number covers payments of all invoices; a write or delete that
    // hits the wrong invoice still changes it. Tests compare it with the count before the action.
    int paymentCount() { return int(stored(u"PLRACFIN", u"PLRACFIN:RACUNKLJUC", u"STEVILKARACUNA").size()); }
};

// Checks the shown texts column by column first, then the figures behind them as decimals, then
// the two lists that depend on the highlighted invoice.
TEST_F(PaymentListTest, ListShowsTheContextsInvoicesOfEveryWarehouseWithTheirFiguresLastFirst)
{
    auto list = openList();
    ListController& inv = list->invoices();
    // Kind 51, sales type V: numbers 1, 2, 3, 6, 7 of both warehouses; kind 52 and M apart.
    EXPECT_EQ(columnText(inv, 0), (std::vector<QString>{"1", "2", "3", "6", "7"}));
    // openList() ended with end(), so the highlight stands on the last row, invoice 7, although
    // the rows run upwards by number.
    EXPECT_EQ(inv.highlighted(), inv.rowCount() - 1);
    const int value = column(*list, "Loc : Znesek Racuna");
    const int paid = column(*list, "Loc : Znesek Placila Racuna");
    const int open = column(*list, "Loc : Odprto Racun");
    EXPECT_EQ(columnText(inv, value), (std::vector<QString>{"30,50", "136,50", "12,20", "0,00", "0,00"}));
    EXPECT_EQ(columnText(inv, paid), (std::vector<QString>{"0,00", "136,50", "12,20", "15,00", "0,00"}));
    // The open amount is value plus interest less payments less prepayment, and may be negative.
    // Invoice 6 has value 0 and 15,00 paid; with interest 2 and prepayment 10 that gives 0 + 2 -
    // 15 - 10 = -23,00. Invoice 7 has no value and no payments, so its 3,00 is interest.
    EXPECT_EQ(columnText(inv, open), (std::vector<QString>{"30,50", "0,00", "0,00", "-23,00", "3,00"}));
    // Invoices 2 and 7 belong to the same customer, which is why they carry the same marks here
    // and in the next two checks.
    EXPECT_EQ(columnText(inv, column(*list, "DDV")), (std::vector<QString>{"", "NI", "", "", "NI"}));
    EXPECT_EQ(columnText(inv, column(*list, "e-R")), (std::vector<QString>{"", "DA", "", "", "DA"}));
    // The code is shown with five digits and leading zeros, 42 as 00042, and a zero code shows as
    // 00000 and not as an empty cell.
    EXPECT_EQ(columnText(inv, column(*list, "SIFRAKIS")), (std::vector<QString>{"00000", "00042", "00000", "00000", "00042"}));
    // The figures agree with the one rule for every invoice of the list.
    for (const Expected& e : expectedFigures()) {
        // The expected figures also cover invoices of other contexts. Looking those up would fail
        // in highlightNumber(), or find an invoice of this list that happens to have the same
        // number.
        if (QString::fromUtf8(e.salesType) != u"V" || e.kind != 51)
            continue;
        highlightNumber(*list, e.number);
        const invoices::InvoiceFigures f = list->highlightedFigures();
        EXPECT_EQ(f.value, dec(e.value)) << e.number;
        EXPECT_EQ(f.open, dec(e.open)) << e.number;
        EXPECT_EQ(f.daysLate, e.daysLate) << e.number;
    }
    // The highlighted invoice's lines and payments (date order, way in words).
    highlightNumber(*list, 2);
    // Invoice 2 is used because it has three lines and two payments, enough to show that both
    // lists hold the highlighted invoice's records.
    EXPECT_EQ(list->lines().rowCount(), 3);
    EXPECT_EQ(columnText(list->payments(), 1), (std::vector<QString>{"BREZGOTOVIN.", "BREZGOTOVIN."}));
    EXPECT_EQ(columnText(list->payments(), 5), (std::vector<QString>{"Ana Čeh", "Ana Čeh"}));
}

// The lines' product columns and the payments' salesperson are read with the rows: what
// another station changed shows when the highlighted invoice's lines are read next.
TEST_F(PaymentListTest, LinesAndPaymentsShowTheirProductUnitAndSalespersonAsStoredAtEachRead)
{
    // The three lines of invoice 2 cover three cases: 3831 has unit 3, which is stored below; 3832
    // has unit 4, which is not stored yet; the third line's product is not stored at all. A
    // missing record must give an empty cell and keep the line in the list.
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("3831")}, {u"NAZIV", QStringLiteral("Vijak")},
                     {u"MERSKAENOTA", std::int64_t{3}}, {u"KATALOG", QStringLiteral("KAT-1")}});
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("3832")}, {u"NAZIV", QStringLiteral("Matica")},
                     {u"MERSKAENOTA", std::int64_t{4}}, {u"KATALOG", QStringLiteral("KAT-2")}});
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{3}}, {u"NAZIVEM", QStringLiteral("kos")}});
    auto list = openList();
    const auto lineColumn = [&list](const char* heading) {
        const auto& cols = list->lines().declaration().columns;
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << "no column " << heading;
        return 0;
    };
    const int unit = lineColumn("EM"), catalogue = lineColumn("KATALOG");
    // Invoice 2: a product with its unit, one whose unit is not there, a line without its product.
    highlightNumber(*list, 2);
    EXPECT_EQ(columnText(list->lines(), unit), (std::vector<QString>{"kos", "", ""}));
    EXPECT_EQ(columnText(list->lines(), catalogue), (std::vector<QString>{"KAT-1", "KAT-2", ""}));
    EXPECT_EQ(columnText(list->payments(), 5), (std::vector<QString>{"Ana Čeh", "Ana Čeh"}));

    {
        // A second data context on the same environment plays the other station: it opens the
        // files itself, so its writes reach the list through the stored records and not through
        // the list's own buffers.
        platform::data::DataContext station(env_);
        // Finds one record by its key, changes one text field and writes it back. The lambda
        // returns void so that ASSERT can be used in it; a failed ASSERT leaves the lambda but not
        // the test.
        const auto change = [&station](const char16_t* label, const char16_t* key, const char16_t* keyField,
                                       const platform::data::Value& code, const char16_t* field, const QString& text) {
            platform::data::FileAccess& f = *station.file(QStringView(label));
            ASSERT_EQ(f.open(), Status::Ok);
            // The record is emptied before the key field is set, so that nothing left in the
            // buffer takes part in the search.
            f.record().clear();
            f.record().set(QStringView(keyField), code);
            // The fetch loads the whole record, so the put below changes the one field and keeps
            // the others as stored.
            ASSERT_EQ(f.fetch(QStringView(key)), Status::Ok);
            f.record().setText(QStringView(field), text);
            ASSERT_EQ(f.put(), Status::Ok);
            EXPECT_EQ(f.close(), Status::Ok);
        };
        change(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"EAN", QStringLiteral("3831"), u"KATALOG", QStringLiteral("KAT-9"));
        change(u"SFEM", u"SFEM:SIFRAKLJUC", u"SIFRAEM", std::int64_t{3}, u"NAZIVEM", QStringLiteral("kg"));
        change(u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC", u"SIFRA", std::int64_t{1}, u"IME", QStringLiteral("Ana Novak"));
    }
    // Unit 4 is stored only now, so the second line must go from an empty unit to "par", just as
    // the first goes from "kos" to "kg".
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{4}}, {u"NAZIVEM", QStringLiteral("par")}});
    // Invoice 2 is already highlighted. Going to invoice 1 and back makes its lines and payments
    // be read again.
    highlightNumber(*list, 1);
    highlightNumber(*list, 2);
    EXPECT_EQ(columnText(list->lines(), unit), (std::vector<QString>{"kg", "par", ""}));
    EXPECT_EQ(columnText(list->lines(), catalogue), (std::vector<QString>{"KAT-9", "KAT-2", ""}));
    EXPECT_EQ(columnText(list->payments(), 5), (std::vector<QString>{"Ana Novak", "Ana Novak"}));
}

// Each invoice's customer and figures are read with its row: another station's payment,
// change of a customer and deleted payment show when the list reads its page next.
TEST_F(PaymentListTest, AnotherStationsPaymentCustomerChangeAndDeleteShowAtTheListsNextRead)
{
    auto list = openList();
    ListController& inv = list->invoices();
    const int paid = column(*list, "Loc : Znesek Placila Racuna"), open = column(*list, "Loc : Odprto Racun");
    const int customer = column(*list, "KUPEC"), vat = column(*list, "DDV");
    using Texts = std::vector<QString>;
    // One change and the full state expected after it. The texts run in row order, for invoices 1,
    // 2, 3, 6 and 7.
    struct Step {
        const char* name;
        std::function<void()> write;
        Texts paid, open, customers, vat;
        const char* paidOnFirst;  // the highlighted invoice 1's figures
    };
    // The steps build on one another and cannot be reordered: the 10,00 paid on invoice 1 in the
    // second step is still expected in the last one, and so is the customer's new name.
    const Step steps[] = {
        {"as opened", [] {}, {"0,00", "136,50", "12,20", "15,00", "0,00"}, {"30,50", "0,00", "0,00", "-23,00", "3,00"},
         {"Čaša in Žlica d.o.o.", "Šola Žabnica", "Čaša in Žlica d.o.o.", "Čaša in Žlica d.o.o.", "Šola Žabnica"},
         {"", "NI", "", "", "NI"}, "0"},
        {"a payment added", [this] { payment("V", 51, 1, 1, day(6, 1), "B", "10"); },
         {"10,00", "136,50", "12,20", "15,00", "0,00"}, {"20,50", "0,00", "0,00", "-23,00", "3,00"},
         {"Čaša in Žlica d.o.o.", "Šola Žabnica", "Čaša in Žlica d.o.o.", "Čaša in Žlica d.o.o.", "Šola Žabnica"},
         {"", "NI", "", "", "NI"}, "10"},
        {"a customer changed",
         [this] {
             // One customer record serves both invoices 2 and 7, so this single write must change
             // two rows. With the field DDV set to "D" the "NI" mark disappears from both.
             changeStored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", {{u"SIFRA", std::int64_t{kSola}}},
                          {{u"NAZIV", QStringLiteral("Šola Lipa")}, {u"DDV", QStringLiteral("D")}});
         },
         {"10,00", "136,50", "12,20", "15,00", "0,00"}, {"20,50", "0,00", "0,00", "-23,00", "3,00"},
         {"Čaša in Žlica d.o.o.", "Šola Lipa", "Čaša in Žlica d.o.o.", "Čaša in Žlica d.o.o.", "Šola Lipa"},
         {"", "", "", "", ""}, "10"},
        {"a payment deleted",
         [this] {
             // With no new values given, the payment found by this key is removed. It was the
             // whole 12,20 paid on invoice 3, so paid falls to 0,00 and open rises to 12,20.
             changeStored(u"PLRACFIN", u"PLRACFIN:RACUNKLJUC",
                          {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                           {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKARACUNA", std::int64_t{3}},
                           {u"DATUMPLACILA", std::int64_t{day(5, 10)}}},
                          {});
         },
         {"10,00", "136,50", "0,00", "15,00", "0,00"}, {"20,50", "0,00", "12,20", "-23,00", "3,00"},
         {"Čaša in Žlica d.o.o.", "Šola Lipa", "Čaša in Žlica d.o.o.", "Čaša in Žlica d.o.o.", "Šola Lipa"},
         {"", "", "", "", ""}, "10"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // Reads the page again in the open list, which is how a user would come to see the other
        // station's change without reopening the window.
        inv.refresh();
        EXPECT_EQ(columnText(inv, paid), step.paid);
        EXPECT_EQ(columnText(inv, open), step.open);
        EXPECT_EQ(columnText(inv, customer), step.customers);
        EXPECT_EQ(columnText(inv, vat), step.vat);
        highlightNumber(*list, 1);
        // The figures of the highlighted invoice must agree with its row after the refresh, so a
        // stale copy kept apart from the rows would show here.
        EXPECT_EQ(list->highlightedFigures().paid, dec(step.paidOnFirst));
    }
}

TEST_F(PaymentListTest, TotalsEqualTheRowsSumExactlyWithAndWithoutTheFilter)
{
    // Lines and payments of numbers without an invoice (between the invoices and past the
    // last) count nowhere.
    line("V", 51, 4, 1, 1, "1", "1000", "0", "22", "0");
    payment("V", 51, 5, 1, day(5, 20), "B", "700");
    payment("V", 51, 9, 2, day(5, 21), "B", "900");
    auto list = openList();
    struct Case {
        std::optional<std::uint32_t> customer;
        int invoices;
        const char* value;
        const char* paid;
        const char* prepayment;
        const char* interest;
        const char* open;
    };
    // Expected sums for no filter, one customer and a customer without invoices. In the first row
    // 179.20 + 5 - 163.70 - 10 = 10.50 is open, in the second 42.70 + 2 - 27.20 - 10 = 7.50.
    const Case cases[] = {
        {std::nullopt, 5, "179.20", "163.70", "10", "5", "10.50"},
        {kCasa, 3, "42.70", "27.20", "10", "2", "7.50"},
        {kNobody, 0, "0", "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoices);
        list->setCustomer(c.customer);
        list->waitForTotals();
        // Totals must exist for the empty list too: no invoices means zero amounts, not a missing
        // result.
        ASSERT_TRUE(list->totals());
        const PaymentTotals t = *list->totals();
        EXPECT_EQ(t.invoices, c.invoices);
        EXPECT_EQ(t.value, dec(c.value));
        EXPECT_EQ(t.paid, dec(c.paid));
        EXPECT_EQ(t.prepayment, dec(c.prepayment));
        EXPECT_EQ(t.interest, dec(c.interest));
        EXPECT_EQ(t.open, dec(c.open));
        // The comparison is exact, with no tolerance, so a rounding that differs between the count
        // and the rows would fail.
        EXPECT_EQ(t, rowSum(*list));
        EXPECT_EQ(list->invoices().rowCount(), c.invoices);
    }
}

// Each amount column is sorted upwards and then downwards, and the order is read back from the
// shown texts.
TEST_F(PaymentListTest, AnAmountHeadingSortsTheInvoicesByThatFigureAsANumberBothWays)
{
    auto list = openList();
    ListController& inv = list->invoices();
    // Texts would put "136,50" before "30,50" and "-23,00" after "0,00".
    const struct {
        const char* heading;
        std::vector<QString> ascending;
    } cases[] = {
        {"Loc : Znesek Racuna", {"0,00", "0,00", "12,20", "30,50", "136,50"}},
        {"Loc : Znesek Placila Racuna", {"0,00", "0,00", "12,20", "15,00", "136,50"}},
        {"Loc : Odprto Racun", {"-23,00", "0,00", "0,00", "3,00", "30,50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        const int col = column(*list, c.heading);
        ASSERT_TRUE(inv.sortByColumn(col));
        // The first call may leave the column in either direction. Sorting by the same column
        // again turns it, so the test starts from ascending order in both cases.
        if (!inv.ascending()) {
            ASSERT_TRUE(inv.sortByColumn(col));
        }
        // Goes to the first row after the sort, so that the page read back starts at the beginning
        // of the new order.
        inv.home();
        EXPECT_EQ(columnText(inv, col), c.ascending);
        ASSERT_TRUE(inv.sortByColumn(col));
        inv.home();
        // Reversing the expected texts is enough even for equal amounts, because two rows of 0,00
        // look the same whichever comes first.
        EXPECT_EQ(columnText(inv, col), std::vector<QString>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(PaymentListTest, PartnerColumnsSortByThePartnerKey)
{
    auto list = openList();
    ASSERT_TRUE(list->invoices().sortByColumn(column(*list, "Partner")));
    list->invoices().home();
    // Invoices 3, 1 and 6 are those of the customer Čaša, 7 and 2 those of Šola, so the rows are
    // grouped by partner. Within a partner they do not follow the invoice number.
    EXPECT_EQ(columnText(list->invoices(), 0), (std::vector<QString>{"3", "1", "6", "7", "2"}));
    ASSERT_TRUE(list->invoices().sortByColumn(column(*list, "Šifra")));
    list->invoices().home();
    EXPECT_EQ(columnText(list->invoices(), 0).size(), 5u);
}

// Goes through insert, change and delete on one open list. After each, the totals are read at
// once, without waiting, and then compared with a new full count, so the list must have brought
// them up to date by the time the action returns.
TEST_F(PaymentListTest, FormProposesTheHighlightedInvoiceAndTotalsFollowEveryChange)
{
    auto list = openList();
    // Ins on invoice 1: the whole value, today, the invoice's way, representative 1.
    highlightNumber(*list, 1);
    // The form is open when trigger() returns, so the test can work with it directly.
    list->payments().trigger(ListAction::Insert);
    ASSERT_TRUE(anyFormOpen());
    FormController& f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Plačilo bo dodano  (New)"));
    const auto& p = f.file().record();
    EXPECT_EQ(p.decimal(u"ZNESEKPLACILA"), dec("30.50"));
    EXPECT_EQ(p.decimal(u"ZNESEKRACUNA"), dec("30.50"));
    EXPECT_EQ(p.day(u"DATUMPLACILA"), kToday);
    EXPECT_EQ(p.day(u"DATUMKNJIZENJA"), kToday);
    EXPECT_EQ(p.text(u"NACINPLACILA"), QStringLiteral("B"));
    EXPECT_EQ(p.integer(u"REFERENT"), 1);
    EXPECT_EQ(p.integer(u"STEVILKARACUNA"), 1);
    EXPECT_EQ(f.text(f.fieldIndex(u"LOC:ROKPLACILA")).trimmed(), QStringLiteral("20.05.2026"));
    EXPECT_EQ(f.text(f.fieldIndex(u"SFPRODAJ:IME")).trimmed(), QStringLiteral("Ana Čeh"));
    // The proposal is only a starting value: 10,00 replaces the 30,50 that was offered, which
    // makes this a part payment.
    ASSERT_TRUE(f.setText(f.fieldIndex(u"PLRACFIN:ZNESEKPLACILA"), QStringLiteral("10,00")));
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    // 163.70 paid at opening plus the new 10.00.
    EXPECT_EQ(list->totals()->paid, dec("173.70"));
    EXPECT_EQ(*list->totals(), fullPass(*list));

    // Enter (change) on invoice 2's first payment: the invoice amount is set again.
    highlightNumber(*list, 2);
    // The payments are in date order, so home() picks the earliest payment of invoice 2, which is
    // 50.00.
    list->payments().home();
    list->payments().trigger(ListAction::Change);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Plačilo bo spremenjeno  (2)"));
    EXPECT_EQ(form().file().record().decimal(u"ZNESEKRACUNA"), dec("136.50"));
    ASSERT_TRUE(form().setText(form().fieldIndex(u"PLRACFIN:ZNESEKPLACILA"), QStringLiteral("-5,00")));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    const PaymentTotals afterChange = *list->totals();
    // The change must take off the old amount as well as add the new one: 173.70 - 50.00 - 5.00 =
    // 118.70.
    EXPECT_EQ(afterChange.paid, dec("118.70"));
    EXPECT_EQ(afterChange, fullPass(*list));

    // Delete after the confirmation.
    const int before = paymentCount();
    highlightNumber(*list, 2);
    list->payments().home();
    // The answer has to be set before the delete is triggered, because the confirmation is asked
    // and answered inside trigger().
    messages_.answer(1);
    list->payments().trigger(ListAction::Delete);
    EXPECT_EQ(paymentCount(), before - 1);
    // Deleting a negative payment raises the total: 118.70 - (-5.00) = 123.70.
    EXPECT_EQ(list->totals()->paid, dec("123.70"));
    EXPECT_EQ(*list->totals(), fullPass(*list));
}

// Runs several inputs through the insert form on invoice 7. Accepted ones close the form and add
// one payment; refused ones leave the form open, show a message and write nothing.
TEST_F(PaymentListTest, FormTakesZeroRefusesAFutureDateAndAnInvoiceThatIsGone)
{
    auto list = openList();
    const int before = paymentCount();
    highlightNumber(*list, 7);
    struct Case {
        const char* name;
        const char* amount;
        const char* date;
        bool deleteInvoice;
        const char* message;  // nullptr: written
    };
    // The first two dates fix the limit: 30.06.26 is accepted and 01.07.26, one day later, is
    // refused. Amounts are not limited by the invoice, so 0, -3,00 and 999,00 are all written. The
    // case that deletes invoice 7 must stay last, since the others add payments to it.
    const Case cases[] = {
        {"zero", "0", "30.06.26", false, nullptr},  // not a required field
        {"date after today", "5,00", "01.07.26", false, " Nepravilen datum !"},
        {"negative refund", "-3,00", "29.06.26", false, nullptr},
        {"overpayment", "999,00", "29.06.26", false, nullptr},
        {"invoice deleted by another connection", "5,00", "29.06.26", true,
         " Račun, na katerega se nanaša plačilo, ne obstaja !"},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        list->payments().trigger(ListAction::Insert);
        ASSERT_TRUE(anyFormOpen());
        FormController& f = form();
        ASSERT_TRUE(f.setText(f.fieldIndex(u"PLRACFIN:ZNESEKPLACILA"), QString::fromUtf8(c.amount)));
        ASSERT_TRUE(f.setText(f.fieldIndex(u"PLRACFIN:DATUMPLACILA"), QString::fromUtf8(c.date)));
        // The invoice disappears after the form was opened and before OK, so the form has to look
        // for it again when saving and cannot rely on what it found at opening.
        if (c.deleteInvoice)
            runSql("DELETE FROM racuni WHERE vrstaprodaje='V' AND vrstaprometa=51 AND stevilkadokumenta=7");
        f.ok();
        if (c.message) {
            EXPECT_TRUE(anyFormOpen());
            ASSERT_FALSE(shown().empty());
            EXPECT_EQ(shown().back().second, QString::fromUtf8(c.message));
            // A refused form stays open for correction; it is closed here so that the next case
            // starts with its own form.
            form().cancel();
        } else {
            EXPECT_FALSE(anyFormOpen());
            ++written;
        }
        // Checked after every case against the number of accepted ones, so a refused payment that
        // was written anyway is noticed at once.
        EXPECT_EQ(paymentCount(), before + written);
    }
}

TEST_F(PaymentListTest, RepresentativeZeroBecomesOneAndAnEmptyFileIsReported)
{
    // Written straight to the table before the list opens, to get a stored payment with
    // representative 0.
    runSql("UPDATE plracfin SET referent=0 WHERE stevilkaracuna=3");
    auto list = openList();
    highlightNumber(*list, 3);
    list->payments().trigger(ListAction::Change);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().file().record().integer(u"REFERENT"), 1);
    // The 0 is replaced by 1 without a message, because representatives do exist at this point.
    EXPECT_TRUE(shown().empty());
    form().cancel();

    // With no representatives left the form must still open, and the warning is shown in addition.
    runSql("DELETE FROM sfprodaj");
    list->payments().trigger(ListAction::Change);
    ASSERT_TRUE(anyFormOpen());
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back(), std::make_pair(QStringLiteral(" OPOZORILO"), invoices::kNoRepresentativesText));
    form().cancel();
}

TEST_F(PaymentListTest, APaymentChangedByAnotherConnectionIsNotDeleted)
{
    auto list = openList();
    highlightNumber(*list, 3);
    const int before = paymentCount();
    // The list still holds the payment as it read it. The stored amount is now 12.10, so the
    // record to be deleted is no longer the one the user saw.
    runSql("UPDATE plracfin SET znesekplacila=12.10 WHERE stevilkaracuna=3");
    messages_.answer(1);
    list->payments().trigger(ListAction::Delete);
    // The delete was confirmed, and still the count stays the same: a record that has changed
    // since it was read is kept.
    EXPECT_EQ(paymentCount(), before);
    ASSERT_FALSE(shown().empty());
    // Shown again, it is deleted after the confirmation.
    list->invoices().refresh();
    messages_.clear();
    messages_.answer(1);
    list->payments().trigger(ListAction::Delete);
    EXPECT_EQ(paymentCount(), before - 1);
}

// Sets the filter on the list, then changes the program-wide partner choice and checks that the
// rows stay the same even after a new read.
TEST_F(PaymentListTest, TheCustomerFilterIsTheListsOwn)
{
    auto list = openList();
    list->setCustomer(kSola);
    EXPECT_EQ(columnText(list->invoices(), 0), (std::vector<QString>{"2", "7"}));
    // A partner chosen in another window changes nothing here.
    shell::globals().IzbraniDobavitelj = kCasa;
    shell::globals().SifraIzbranegaPartnerja = kCasa;
    list->invoices().refresh();
    EXPECT_EQ(columnText(list->invoices(), 0), (std::vector<QString>{"2", "7"}));
    // The globals outlive this test, so they are set back to 0; otherwise later tests in the same
    // process would start with a chosen partner.
    shell::globals().IzbraniDobavitelj = 0;
    shell::globals().SifraIzbranegaPartnerja = 0;
    list->setCustomer(std::nullopt);
    EXPECT_EQ(list->invoices().rowCount(), 5);
}

}  // namespace test_paymentlist

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "invoices/paidunpaidreport.h"
#include "platform/ui/listview.h"
#include "shell/mainframe.h"
#include "support/frametest.h"

namespace test_paymentlist {

// Starts the list as a user would, through the main window's menu, and so checks the window, its
// shown totals and the report window started from it.
TEST_F(PaymentListTest, MenuItemStartsTheListWhoseF5StartsTheReportWindow)
{
    // Both sets of procedures are installed before the frame is built and the menu item is
    // started.
    invoices::installPaymentProcedures();
    invoices::installPaidUnpaidReports();
    // Stores the kind V, F, 51, the same three values that the fixture's context uses, so the
    // invoices and sums known from the other tests can be expected here too.
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                      {u"VRSTAPROMETA", std::int64_t{51}}, {u"OPISPROMETA", QStringLiteral("RAČUN")},
                      {u"PROMETNAZALOGO", QStringLiteral("0")}});
    // Declared before the frame, so it is destroyed after it and stays valid for the frame's whole
    // life.
    shell::Globals globals;
    globals.OSNOVNAENOTA = 1;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("Pregled plačani - neplačani računi"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), invoices::paymentlist::kTitle);
    auto* view = dynamic_cast<invoices::PaymentListView*>(child->widget());
    ASSERT_TRUE(view);
    view->list().waitForTotals();
    // Lets Qt handle what is queued for the window before the texts it shows are read.
    QApplication::processEvents();
    EXPECT_EQ(view->list().invoices().rowCount(), 5);
    EXPECT_EQ(view->shownTotal(QStringLiteral("racuni")), QStringLiteral("179,20"));
    EXPECT_EQ(view->shownTotal(QStringLiteral("odprto")), QStringLiteral("10,50"));
    // The customer is set before the report is started, because the report window must take over
    // the filter the list has at that moment.
    view->list().setCustomer(kSola);
    ASSERT_TRUE(view->list().startReportWindow());
    QApplication::processEvents();
    const auto children = frame.findChild<QMdiArea*>()->subWindowList();
    // The list and the report. Qt gives the subwindows in order of creation, so the last one is
    // the report just started.
    ASSERT_EQ(children.size(), 2);
    auto* host = dynamic_cast<invoices::OknoIzpisPlacilRacunovHost*>(children.back()->widget());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->customer(), kSola);
    // The windows are closed while the frame, the globals and the fixture's environment still
    // exist, and the queued events are handled before these go out of scope.
    frame.findChild<QMdiArea*>()->closeAllSubWindows();
    QApplication::processEvents();
}

}  // namespace test_paymentlist
