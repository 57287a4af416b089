// The figures of an invoice (value, paid, open, last payment, days late) from its
// lines and payments, the payments that hold an invoice, and the totals.

#include "invoices/payments.h"

#include <map>

#include <gtest/gtest.h>

#include "paymentfixture.h"

namespace test_payments {

using invoices::AmountLine;
using invoices::InvoiceFigures;
using invoices::InvoiceTerms;
using invoices::PaymentLine;
using paymenttest::day;
using paymenttest::dec;
using paymenttest::kToday;

// Two kinds of check share this file. The fixture tests write invoices, lines and payments through
// the data layer and read the figures back, either one invoice at a time through figures() or
// along a whole walk. The rule tests further down call the calculation on plain structs with no
// files at all, so a failure there lies in the arithmetic and not in the reading.
class PaymentFiguresTest : public paymenttest::PaymentFixture {
protected:
    // Finds the invoice by its whole key and returns its figures by value, so they outlast the
    // close of RACUNI. It checks with EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value; after a failed open or fetch the figures are still read and
    // compared.
    InvoiceFigures figures(const char* salesType, std::uint16_t kind, std::int32_t number)
    {
        platform::data::FileAccess& racuni = file(u"RACUNI");
        EXPECT_EQ(racuni.open(), platform::data::Status::Ok);
        // Cleared first so that nothing of an earlier record stands beside the identity the fetch
        // searches by.
        racuni.record().clear();
        id(salesType, kind, number).setInto(racuni.record());
        EXPECT_EQ(racuni.fetch(u"RACUNI:STEVILKAKLJUC"), platform::data::Status::Ok);
        const InvoiceFigures f = invoices::readInvoiceFigures(context_.data(), racuni.record(), kToday);
        (void)racuni.close();
        return f;
    }
};

TEST_F(PaymentFiguresTest, StoredInvoicesGiveTheirFiguresByWholeIdentity)
{
    for (const Expected& e : expectedFigures()) {
        // All invoices go through the same five checks, so the trace has to name the one that
        // failed.
        SCOPED_TRACE(std::string(e.salesType) + " " + std::to_string(e.kind) + " #" + std::to_string(e.number));
        const InvoiceFigures f = figures(e.salesType, e.kind, e.number);
        EXPECT_EQ(f.value, dec(e.value));
        EXPECT_EQ(f.paid, dec(e.paid));
        EXPECT_EQ(f.open, dec(e.open));
        EXPECT_EQ(f.lastPayment, e.last);
        EXPECT_EQ(f.daysLate, e.daysLate);
    }
}

TEST_F(PaymentFiguresTest, ALineOfAnotherWarehouseCountsAndTheValueIsThePrintedTotal)
{
    // The line in warehouse 2 of an invoice of warehouse 1 is part of its value.
    EXPECT_EQ(figures("V", 51, 1).lines, 2);
    // 10.0049 at 22 %: 12.2060 in 4-place line values, 12.20 printed; paid 12.20, open 0.
    const InvoiceFigures paidToTheCent = figures("V", 51, 3);
    // Rounding 12.2060 to cents would give 12.21 and leave 0.01 open against the 12.20 paid. The
    // exact 12.20 therefore shows that the value is not the rounded sum of the 4-place line
    // values.
    EXPECT_EQ(paidToTheCent.value, dec("12.20"));
    EXPECT_TRUE(paidToTheCent.open.isZero());
}

// Invoices taken in any order, their lines and payments read beside them, give the
// figures each reads on its own: with invoices of another mark and of a sales type
// written in small letters, lines and payments of numbers, kinds and marks that have no
// invoice between and after them, invoices without lines or payments.
TEST_F(PaymentFiguresTest, FiguresReadBesideInvoicesInAnyOrderEqualThoseReadOneByOne)
{
    using platform::data::Status;
    using Fields = std::initializer_list<std::pair<const char16_t*, platform::data::Value>>;
    // The four fields that tie a line or a payment to its invoice. The number's field is a
    // parameter because PLRACFIN calls it STEVILKARACUNA while RACUNI and RACPROME call it
    // STEVILKADOKUMENTA.
    const auto identity = [](const char* sales, const char* mark, std::int64_t kind, const char16_t* numberField,
                             std::int64_t number) {
        return std::vector<std::pair<const char16_t*, platform::data::Value>>{
            {u"VRSTAPRODAJE", QString::fromUtf8(sales)}, {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
            {u"VRSTAPROMETA", kind}, {numberField, number}};
    };
    // The identity comes in by value, so the fields that belong to one table can be appended to it
    // before the row is added.
    const auto addWith = [&](const char16_t* label, std::vector<std::pair<const char16_t*, platform::data::Value>> v,
                             Fields more) {
        v.insert(v.end(), more.begin(), more.end());
        add(label, v);
    };
    const auto invoice = [&](const char* sales, const char* mark, std::int64_t number, platform::DayNumber date) {
        addWith(u"RACUNI", identity(sales, mark, 51, u"STEVILKADOKUMENTA", number),
                {{u"ENOTA", std::int64_t{1}}, {u"DATUMDOKUMENTA", std::int64_t{date}}, {u"PARTNER", std::int64_t{kCasa}},
                 {u"DATUMVALUTE", std::int64_t{day(6, 1)}}});
    };
    // One line of quantity 1 at 22 %, so the invoice value is the price times 1.22: 10 gives 12.20
    // and 20 gives 24.40.
    const auto lineOf = [&](const char* sales, const char* mark, std::int64_t kind, std::int64_t number,
                            const char* price) {
        addWith(u"RACPROME", identity(sales, mark, kind, u"STEVILKADOKUMENTA", number),
                {{u"POSTAVKADOKUMENTA", std::int64_t{1}}, {u"ENOTA", std::int64_t{1}}, {u"KOLICINA", dec("1")},
                 {u"PRODAJNACENABREZDDV", dec(price)}, {u"STOPNJADDV", dec("22")}});
    };
    // Payments are dated 30 May, before the due date of 1 June that invoice() sets, so an added
    // invoice with a payment has 0 days late.
    const auto paymentOf = [&](const char* sales, const char* mark, std::int64_t kind, std::int64_t number,
                               const char* amount) {
        addWith(u"PLRACFIN", identity(sales, mark, kind, u"STEVILKARACUNA", number),
                {{u"ENOTA", std::int64_t{1}}, {u"DATUMPLACILA", std::int64_t{day(5, 30)}}, {u"ZNESEKPLACILA", dec(amount)}});
    };
    invoice("V", "P", 2, day(5, 2));  // another mark, the number of V F 51 #2
    lineOf("V", "P", 51, 2, "10");
    paymentOf("V", "P", 51, 2, "4");
    invoice("v", "F", 8, day(5, 11));  // its lines and payments written in capitals
    lineOf("V", "F", 51, 8, "20");
    paymentOf("V", "F", 51, 8, "5");
    // The amounts of these rows are far above those of the added invoices, so a row counted to a
    // neighbouring invoice changes its figures visibly. A reader that moves along lines and
    // payments has to pass over them without losing its place.
    lineOf("V", "F", 51, 4, "1000");   // numbers, kinds and marks without an invoice
    lineOf("V", "D", 51, 2, "1000");
    paymentOf("M", "F", 52, 1, "700");
    paymentOf("V", "F", 51, 5, "700");
    paymentOf("V", "F", 51, 9, "900");
    paymentOf("Z", "F", 51, 1, "900");

    platform::data::FileAccess& racuni = file(u"RACUNI");
    ASSERT_EQ(racuni.open(), Status::Ok);
    // The row id is the same whichever key the walk follows, so figures gathered in different
    // orders can be compared invoice by invoice.
    std::map<std::int64_t, InvoiceFigures> alone;  // by the invoice's row
    ASSERT_EQ(racuni.setToStart(), Status::Ok);
    while (racuni.next() == Status::Ok)
        alone[racuni.rowId()] = invoices::readInvoiceFigures(context_.data(), racuni.record(), kToday);
    // Three invoices added above and six from the fixture. The loop ends on any status but Ok, so
    // a read error would look like the end of the file; the count catches a walk cut short.
    ASSERT_EQ(alone.size(), 9u);
    struct Order {
        const char16_t* key;
        bool backward;
    };
    // The record key forward and backward, then date and partner order, in which neighbouring
    // invoices need not have neighbouring numbers. Reading lines and payments in step with the
    // invoices must not depend on rising numbers.
    for (const Order& o : {Order{u"RACUNI:STEVILKAKLJUC", false}, Order{u"RACUNI:STEVILKAKLJUC", true},
                           Order{u"RACUNI:DATUMKLJUC", false}, Order{u"RACUNI:PARTNERKLJUC", false}}) {
        SCOPED_TRACE(QString::fromUtf16(o.key).toStdString() + (o.backward ? " backward" : ""));
        // One reader serves a whole walk and is made anew for each order, so no walk starts from
        // what an earlier one has read.
        invoices::InvoiceFiguresInOrder inOrder(context_.data(), kToday);
        std::map<std::int64_t, InvoiceFigures> beside;
        racuni.record().clear();
        ASSERT_EQ(racuni.setToStart(o.key), Status::Ok);
        while ((o.backward ? racuni.previous() : racuni.next()) == Status::Ok)
            beside[racuni.rowId()] = inOrder.of(racuni.record());
        // Comparing whole maps finds an invoice that was skipped as well as one with wrong
        // figures.
        EXPECT_EQ(beside, alone);
    }
    // The added invoices have their own lines and payments.
    racuni.record().clear();
    id("V", 51, 2).setInto(racuni.record());
    // Set after setInto() so that mark P is what stands in the key; V F 51 #2 has the same number
    // and would otherwise be the one meant.
    racuni.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
    ASSERT_EQ(racuni.fetch(u"RACUNI:STEVILKAKLJUC"), Status::Ok);
    EXPECT_EQ(alone[racuni.rowId()].value, dec("12.20"));
    EXPECT_EQ(alone[racuni.rowId()].paid, dec("4"));
    racuni.record().clear();
    id("v", 51, 8).setInto(racuni.record());
    ASSERT_EQ(racuni.fetch(u"RACUNI:STEVILKAKLJUC"), Status::Ok);
    // 20 * 1.22 = 24.40. The invoice is stored under "v" and its line and payment under "V", so
    // the match between them has to ignore case.
    EXPECT_EQ(alone[racuni.rowId()].value, dec("24.40"));
    EXPECT_EQ(alone[racuni.rowId()].paid, dec("5"));
    (void)racuni.close();
}

// Value is the sum of the lines with VAT, and open = value + interest - prepayment - paid. Days
// late run from the due date to the last payment or, without payments, to today, and are never
// below 0.
TEST(InvoiceFiguresRule, EdgeCases)
{
    // 1 * 100 at 22 % is worth 122, the value in the payment cases below.
    const AmountLine hundred{.quantity = 1, .price = 100, .discount = 0, .rate = 22, .reverseRate = 0};
    const AmountLine free{.quantity = 5, .price = 100, .discount = 100, .rate = 22, .reverseRate = 0};
    const AmountLine reverse{.quantity = 1, .price = 100, .discount = 0, .rate = 0, .reverseRate = 22};
    const InvoiceTerms due{.prepayment = 0, .interest = 0, .due = day(6, 1)};
    // A due date of 0 means there is none, and no days late are counted from it.
    const InvoiceTerms noDue{.prepayment = 0, .interest = 0, .due = 0};
    const InvoiceTerms prepaid{.prepayment = 10, .interest = dec("2.5"), .due = day(6, 1)};
    struct Case {
        const char* name;
        std::vector<AmountLine> lines;
        std::vector<PaymentLine> payments;
        InvoiceTerms terms;
        const char* value;
        const char* paid;
        const char* open;
        platform::DayNumber last;
        int daysLate;
    };
    // First case: 0 + 2.5 - 10 - 0 = -7.5 open, and 29 days from 1 June to kToday. A payment
    // replaces today as the end of the count even when money is still open: 22 of 122 paid on 20
    // May gives 0 days with 100 open. Payments on 5 and 20 June give 19, counted from the later
    // one.
    const Case cases[] = {
        {"no lines, no payments: open = interest - prepayment; overdue since the due date", {}, {}, prepaid, "0", "0",
         "-7.5", 0, 29},
        {"discount 100 adds nothing", {free}, {}, due, "0", "0", "0", 0, 29},
        {"reverse charge adds its amount without VAT", {reverse}, {}, due, "100", "0", "100", 0, 29},
        {"paid early", {hundred}, {{dec("122"), day(5, 20)}}, due, "122", "122", "0", day(5, 20), 0},
        {"second instalment late", {hundred}, {{dec("22"), day(5, 20)}, {dec("100"), day(6, 11)}}, due, "122", "122",
         "0", day(6, 11), 10},
        {"partly open, last paid on time: 0 days", {hundred}, {{dec("22"), day(5, 20)}}, due, "122", "22", "100",
         day(5, 20), 0},
        {"the latest payment decides the days late",
         {hundred},
         {{dec("100"), day(6, 5)}, {dec("22"), day(6, 20)}},
         due,
         "122",
         "122",
         "0",
         day(6, 20),
         19},
        {"overpaid: negative open", {hundred}, {{dec("130"), day(5, 20)}}, due, "122", "130", "-8", day(5, 20), 0},
        {"refund counts with its sign", {hundred}, {{dec("130"), day(5, 20)}, {dec("-8"), day(5, 21)}}, due, "122",
         "122", "0", day(5, 21), 0},
        {"no due date: never late", {hundred}, {}, noDue, "122", "0", "122", 0, 0},
        {"not yet due", {hundred}, {}, InvoiceTerms{.prepayment = 0, .interest = 0, .due = kToday + 5}, "122", "0",
         "122", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceFigures f = invoices::invoiceFigures(c.lines, c.payments, c.terms, kToday);
        EXPECT_EQ(f.value, dec(c.value));
        EXPECT_EQ(f.paid, dec(c.paid));
        EXPECT_EQ(f.open, dec(c.open));
        EXPECT_EQ(f.lastPayment, c.last);
        EXPECT_EQ(f.daysLate, c.daysLate);
    }
}

TEST_F(PaymentFiguresTest, PaymentsOfAnInvoiceAreCountedAndSummedWithTheRefusalNamingThem)
{
    struct Case {
        const char* salesType;
        std::uint16_t kind;
        std::int32_t number;
        int count;
        const char* sum;
    };
    // An invoice without payments and number 99, which the figures tests do not need to exist,
    // both give count 0 and sum 0 and not an error.
    const Case cases[] = {{"V", 51, 1, 0, "0"}, {"V", 51, 2, 2, "136.50"}, {"V", 52, 1, 2, "80"},
                          {"M", 51, 1, 1, "60"},  {"V", 51, 6, 2, "15"},     {"V", 51, 99, 0, "0"}};
    for (const Case& c : cases) {
        const invoices::InvoicePayments p = invoices::paymentsOf(context_.data(), id(c.salesType, c.kind, c.number));
        EXPECT_EQ(p.count, c.count) << c.salesType << c.kind << "#" << c.number;
        EXPECT_EQ(p.sum, dec(c.sum)) << c.salesType << c.kind << "#" << c.number;
    }
    // The unpaid invoice goes first, while nothing has been shown yet, so the empty list proves it
    // passed silently. True means refused, and then exactly one message is shown.
    EXPECT_FALSE(invoices::refuseInvoiceWithPayments(context_.data(), id("V", 51, 1)));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(invoices::refuseInvoiceWithPayments(context_.data(), id("V", 51, 2)));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, invoices::kPaymentsRefusalTitle);
    // The same 2 payments and 136.50 as in the table above, written with a decimal comma.
    EXPECT_TRUE(shown()[0].second.contains(QStringLiteral("število: 2, skupaj: 136,50"))) << shown()[0].second.toStdString();
}

TEST(PaymentTotalsRule, AddAndRemoveAreExact)
{
    invoices::PaymentTotals t;
    InvoiceFigures a;
    a.value = dec("0.10");
    a.paid = dec("0.20");
    a.open = dec("-0.10");
    // b differs from a in value only, so removing it must take 0.20 from the value but the same
    // -0.10 from open as any a.
    InvoiceFigures b = a;
    b.value = dec("0.20");
    for (int i = 0; i < 10; ++i)
        t.add(a);
    t.add(b);
    // 10 * 0.10 + 0.20 = 1.20, and 1.00 once b is removed. Ten additions of 0.1 in binary floating
    // point end just below 1, so these equalities hold only with decimal amounts.
    EXPECT_EQ(t.value, dec("1.20"));
    t.remove(b);
    EXPECT_EQ(t.invoices, 10);
    EXPECT_EQ(t.value, dec("1.00"));
    EXPECT_EQ(t.open, dec("-1.00"));
}

TEST(PaymentWayText, EveryWay)
{
    EXPECT_EQ(invoices::paymentWayText(QStringLiteral("B")), QStringLiteral("BREZGOTOVIN."));
    EXPECT_EQ(invoices::paymentWayText(QStringLiteral("G")), QStringLiteral("GOTOVINA"));
    EXPECT_EQ(invoices::paymentWayText(QStringLiteral("D")), QStringLiteral("OSTALO"));
    // An invoice with no way of payment reads the same as one marked D.
    EXPECT_EQ(invoices::paymentWayText(QString()), QStringLiteral("OSTALO"));
}

}  // namespace test_payments
