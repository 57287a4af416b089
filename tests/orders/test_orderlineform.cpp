// The order line form: the discount of the supplier's latest receipt and the proposed
// price (the stock's value by its quantity, 0 for none), the net price and value held to
// 4 places, a view that proposes nothing, the warnings of quantity, margin and net price, the
// refused negative price and discount above 100 %, "Stalna cena:" in its own
// transaction, and a saved line that changes no stock.

#include "orderfixture.h"
#include "orders/ordercall.h"
#include "orders/orderlineform.h"
#include "orders/orderrules.h"
#include "shell/linewarnings.h"

namespace test_orderlineform {

using namespace orders;
using namespace platform::ui;
using ordertest::d;

// Taken once, so that the rows written by the fixture and the dates reckoned from them share one
// day.
const DayNumber kToday = platform::today();

// Gives each test order 1 of supplier A without lines, and products whose names tell what may be
// proposed for them: "M-G" is on A's older receipt and has a negative stock. A test opens the form
// with open(), types with set() and accept(), and reads the record with lineValue().
class OrderLineFormTest : public ordertest::OrderTest {
protected:
    OrderLineFormTest()
    {
        // The margin limit in per cent. The sale price of 10 and a net price of 7 give 42.86 and
        // pass it; 7.5 gives 33.33 and does not.
        shell::globals().MejnaMarza = d("40");
        shell::globals().PrikazMarzePriVnosu = 1;
        document("L", 41, 1, 1, kToday - 2, 10);
        // Supplier A's receipts: yesterday (discount 5) and last month (7), each holding
        // one product of every stock kind; B's receipt of yesterday holds "N" products.
        document("N", 11, 1, 1, kToday - 1, 10);
        // Older than receipt 1, but the only receipt with the "M" products, so its discount of 7
        // is the latest one there is for them.
        document("N", 11, 1, 2, kToday - 31, 10);
        // Supplier B's, so its discount of 9 must not be proposed in an order to A.
        document("N", 11, 1, 3, kToday - 1, 20);
        // Runs on through all three receipts: receipt 1 has positions 1 to 4, receipt 2 has 5 to 8
        // and receipt 3 has 9 to 12.
        int position = 0;
        for (const char* receipt : {"Y", "M", "N"})
            for (const char* stock : {"F", "Z", "G", "X"}) {
                const QString ean = QStringLiteral("%1-%2").arg(QString::fromUtf8(receipt), QString::fromUtf8(stock));
                product(ean, "10");
                const int number = receipt[0] == 'Y' ? 1 : receipt[0] == 'M' ? 2 : 3;
                const char* discount = receipt[0] == 'Y' ? "5" : receipt[0] == 'M' ? "7" : "9";
                docLine("N", 11, 1, number, ++position, ean.toUtf8().constData(), "1", "1", discount);
                // The last purchase price is 0 in each of these rows, which leaves the value by
                // the quantity: 25 / 10 and -10 / -4 both give 2.5. "Z" has a row with quantity 0,
                // where there is nothing to divide by, and "X" gets no row at all.
                if (stock[0] == 'F')
                    this->stock(ean, "10", "25", "0");
                else if (stock[0] == 'Z')
                    this->stock(ean, "0", "0", "0");
                else if (stock[0] == 'G')
                    this->stock(ean, "-4", "-10", "0");
            }
        product(QStringLiteral("W"), "10");
        stock(QStringLiteral("W"), "5", "40", "8");
        // The sale price equals the net price that the four-place test arrives at, so one digit
        // more or less in the rounding decides about the warning.
        product(QStringLiteral("Q"), "1.1111");
        stock(QStringLiteral("Q"), "5", "40", "8");
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
    }
    // The price is the sale price without tax, which the net price and margin checks compare
    // against. DAVEK 1 points to the SFDDV row with the rate 22.
    void product(const QString& ean, const char* price)
    {
        add(u"ARTIKLI", {{u"EAN", ean},
                         {u"NAZIV", QStringLiteral("Izdelek ") + ean},
                         {u"CENABREZDDV", d(price)},
                         {u"DAVEK", std::int64_t{1}},
                         {u"MARZANADEBELO", d("25")},
                         {u"VRSTAIZDELKA", QStringLiteral("B")}});
    }
    // Stock is entered for warehouse 1, the order's own. The value is that of the whole quantity,
    // not of one piece.
    void stock(const QString& ean, const char* quantity, const char* value, const char* last)
    {
        add(u"ZALOGA", {{u"ENOTA", std::int64_t{1}},
                        {u"EAN", ean},
                        {u"ZALOGA", d(quantity)},
                        {u"VREDNOSTZALOGE", d(value)},
                        {u"ZADNJANABCENA", d(last)}});
    }

    // Opens the form on a line of order 1. An insert leaves the position at 0; the other requests
    // name a stored line.
    void open(Request request, int position = 0)
    {
        // Reset first, so that an answer left by an earlier form in the same test cannot pass for
        // this one's.
        answer_ = Response::None;
        // The context is used again for each form of a test, so the values of the call before are
        // taken out.
        context_.values.clear();
        OrderCall call{{QStringLiteral("V"), 1, QStringLiteral("L"), 41, 1},
                       {QStringLiteral("V"), QStringLiteral("L"), 41, QStringLiteral("+"), 1}};
        call.postavka = std::uint16_t(position);
        call.copyInto(context_.values);
        UpdateDOKPROMENarocPostavka(context_, request, [this](Response r) { answer_ = r; });
    }
    int at(const char* use) { return form().fieldIndex(QString::fromUtf8(use)); }
    void set(const char* use, const platform::data::Value& v) { form().setValue(at(use), v); }
    bool accept(const char* use) { return form().accept(at(use)); }
    // Reads the record behind the form and not the text shown, so the comparison does not depend
    // on how a field is formatted.
    Decimal lineValue(const char16_t* field) { return form().file().record().decimal(field); }
    // The messages without their titles, in the order shown.
    std::vector<QString> texts()
    {
        std::vector<QString> out;
        for (const auto& [title, text] : shown())
            out.push_back(text);
        return out;
    }

    Response answer_ = Response::None;
};

TEST_F(OrderLineFormTest, TheLatestReceiptsDiscountAndAPriceFromTheStockAreProposed)
{
    // "N" products are on B's receipt only, with a discount of 9; the expected 0 shows that
    // another supplier's receipt does not count.
    const struct {
        const char* receipt;  // Y: A's receipt of yesterday, M: of last month, N: none of A
        const char* discount;
    } receipts[] = {{"Y", "5"}, {"M", "7"}, {"N", "0"}};
    const struct {
        const char* stock;  // F: found, Z: zero, G: negative, X: missing
        const char* price;
    } stocks[] = {{"F", "2.5"}, {"Z", "0"}, {"G", "2.5"}, {"X", "0"}};
    // 3 receipts, 2 entered discounts and 4 stocks make 24 new lines, each in a form of its own.
    for (const auto& r : receipts)
        for (const char* entered : {"0", "3"})
            for (const auto& s : stocks) {
                const QString ean =
                    QStringLiteral("%1-%2").arg(QString::fromUtf8(r.receipt), QString::fromUtf8(s.stock));
                SCOPED_TRACE(ean.toStdString() + " entered " + entered);
                open(Request::Insert);
                ASSERT_TRUE(anyFormOpen());
                messages_.clear();
                set("DOKPROME:POPUSTIRABATI", d(entered));
                set("DOKPROME:EAN", ean);
                // The discount is typed before the product is accepted, since accepting the
                // product is the step that makes the proposals.
                EXPECT_TRUE(accept("DOKPROME:EAN"));
                // A discount of 0 counts as not entered and is replaced; the typed 3 stays,
                // whatever the receipt holds.
                EXPECT_EQ(lineValue(u"POPUSTIRABATI"), d(QString::fromUtf8(entered) == u"3" ? "3" : r.discount));
                EXPECT_EQ(lineValue(u"NABAVNACENA"), d(s.price));
                EXPECT_EQ(form().file().record().text(u"NAZIV").trimmed(), QStringLiteral("Izdelek ") + ean);
                EXPECT_EQ(lineValue(u"STOPNJADDV"), d("22"));
                // A wholesale warehouse: the wholesale margin, under its own prompt.
                EXPECT_EQ(form().prompt(form().fieldIndex(orders::lineform::kSedanjaMarza)),
                          QStringLiteral("Zadnja VP marža:"));
                EXPECT_TRUE(shown().empty());
                // Sets the answer ahead of cancel(): 2 leaves the form without saving.
                messages_.answer(2);
                form().cancel();
            }
    // Cancelled new lines leave nothing.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM dokprome WHERE oznakadokumenta = 'L'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(OrderLineFormTest, WarningsOfQuantityMarginAndNetPriceAndRefusals)
{
    // Whole rows are kept, so that a change of any column in either table shows up after the save.
    const QStringList stockBefore = sqlRows(QStringLiteral("SELECT * FROM zaloga"));
    const QStringList productsBefore = sqlRows(QStringLiteral("SELECT * FROM artikli"));
    open(Request::Insert);
    set("DOKPROME:EAN", QStringLiteral("W"));
    ASSERT_TRUE(accept("DOKPROME:EAN"));
    EXPECT_EQ(lineValue(u"NABAVNACENA"), d("8"));  // the last purchase price first
    // The steps act on one open form, each on top of those before it. No receipt holds "W", so the
    // discount is 0 and the net price equals the typed price until the last two steps. The
    // quantity limit is 100 × 5 = 500: 500 itself passes and 1000 warns.
    const struct {
        const char* field;
        const char* value;
        bool accepted;
        QString message;  // empty: none
    } steps[] = {
        {"DOKPROME:KOLICINA", "500", true, {}},
        {"DOKPROME:KOLICINA", "1000", true, shell::linewarning::kLargeQuantity},  // over 100 × a stock of 5
        {"DOKPROME:NABAVNACENA", "10", true, {}},                                 // net = sale price
        {"DOKPROME:NABAVNACENA", "10.01", true, shell::linewarning::kNetOverSale},
        {"DOKPROME:NABAVNACENA", "7", true, {}},  // margin 42.86 % > 40 %
        {"DOKPROME:NABAVNACENA", "7.5", true, {}},
        {"DOKPROME:NABAVNACENA", "-0.01", false, shell::linewarning::kNegativePrice},
        {"DOKPROME:NABAVNACENA", "7.5", true, {}},
        {"DOKPROME:POPUSTIRABATI", "101", false, line::kDiscountAbove100},
        {"DOKPROME:POPUSTIRABATI", "100", true, {}},
    };
    // Messages are cleared for each step, so a warning repeated by a later field would be seen as
    // that step's own.
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.field) + " " + s.value);
        messages_.clear();
        set(s.field, d(s.value));
        EXPECT_EQ(accept(s.field), s.accepted);
        std::vector<QString> expected;
        if (!s.message.isEmpty())
            expected.push_back(s.message);
        // The margin warning is left out of the table and added here for the one price that causes
        // it. The text is compared, so "7.5" does not match.
        if (QString::fromUtf8(s.value) == u"7")
            expected.push_back(shell::linewarning::kMarginHigh);
        EXPECT_EQ(texts(), expected);
    }
    // A refused value stops "V redu" too.
    set("DOKPROME:POPUSTIRABATI", d("101"));
    // ok() has to check the field again, because the value was set without accept(). One message
    // is expected, and the focus goes to the refused field.
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(texts(), std::vector<QString>{line::kDiscountAbove100});
    EXPECT_EQ(form().focus(), at("DOKPROME:POPUSTIRABATI"));
    // Saved: the line only; stock and product as they were.
    set("DOKPROME:POPUSTIRABATI", d("10"));
    // The quantity is still 1000, over the limit of the warning, so this save also shows that a
    // warning does not hold a line back as a refusal does.
    messages_.clear();
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    // The mark filter leaves out the twelve receipt lines of the fixture. The new line gets
    // position 1 as the first of its order.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT postavkadokumenta || ':' || trim(ean) || ':' || oznakadokumenta "
                                     "FROM dokprome WHERE oznakadokumenta = 'L'")),
              QStringList{QStringLiteral("1:W:L")});
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT * FROM zaloga")), stockBefore);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT * FROM artikli")), productsBefore);
}

// The price and the discount count as changed when they receive the focus, so that
// leaving them untouched still runs their figures and warnings; "Vnos SN  [F7]" is there
// only for a product with serial numbers.
TEST_F(OrderLineFormTest, PriceAndDiscountAreMarkedOnTheFocusAndTheSerialButtonFollowsTheProduct)
{
    // Marked for serial numbers by SNVNOS "D", a field the fixture's product() does not set.
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("SN")},
                     {u"NAZIV", QStringLiteral("Izdelek s serijskimi")},
                     {u"CENABREZDDV", d("10")},
                     {u"DAVEK", std::int64_t{1}},
                     {u"SNVNOS", QStringLiteral("D")}});
    open(Request::Insert);
    // The button is found by its caption, so the test does not depend on the order of the buttons;
    // -1 means there is none.
    int serial = -1;
    for (std::size_t b = 0; b < form().declaration().buttons.size(); ++b)
        if (form().declaration().buttons[b].caption == QStringLiteral("Vnos SN  [F7]"))
            serial = int(b);
    ASSERT_GE(serial, 0);
    // Before a product is chosen the button is hidden already.
    EXPECT_TRUE(form().isButtonHidden(serial));
    const struct {
        const char* ean;
        // "W" follows "SN" in the same form, so the button has to be hidden again and not only
        // shown.
        bool serialShown;
    } products[] = {{"SN", true}, {"W", false}};
    for (const auto& p : products) {
        set("DOKPROME:EAN", QString::fromUtf8(p.ean));
        ASSERT_TRUE(accept("DOKPROME:EAN"));
        EXPECT_EQ(form().isButtonHidden(serial), !p.serialShown) << p.ean;
    }
    set("DOKPROME:KOLICINA", d("1"));
    ASSERT_TRUE(accept("DOKPROME:KOLICINA"));
    for (const char* field : {"DOKPROME:NABAVNACENA", "DOKPROME:POPUSTIRABATI"}) {
        // Asked once before the focus as well, to show that the mark comes from setFocus() and was
        // not left by accepting the product.
        EXPECT_FALSE(form().takeMarkedChange(at(field))) << field;
        form().setFocus(at(field));
        EXPECT_TRUE(form().takeMarkedChange(at(field))) << field;
    }
}

// 1.2345 less 10 % is 1.11105, held as 1.1111: the value is 1000 × 1.1111, and a sale
// price of 1.1111 is not below it.
TEST_F(OrderLineFormTest, TheNetValueAndThePriceCheckTakeTheNetPriceHeldToFourPlaces)
{
    // Without the rounding the value would be 1000 × 1.11105 = 1111.05. With it the field shows
    // 1.111,1000, where the point parts the thousands and the comma the decimals.
    open(Request::Insert);
    set("DOKPROME:EAN", QStringLiteral("Q"));
    ASSERT_TRUE(accept("DOKPROME:EAN"));
    set("DOKPROME:KOLICINA", d("1000"));
    EXPECT_TRUE(accept("DOKPROME:KOLICINA"));
    set("DOKPROME:NABAVNACENA", d("1.2345"));
    EXPECT_TRUE(accept("DOKPROME:NABAVNACENA"));
    // Until the discount is entered the net price is 1.2345, over the sale price of 1.1111, so the
    // messages of that step are dropped here.
    messages_.clear();
    set("DOKPROME:POPUSTIRABATI", d("10"));
    EXPECT_TRUE(accept("DOKPROME:POPUSTIRABATI"));
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(form().text(form().fieldIndex(lineform::kNetoNabavnaCena)).trimmed(), QStringLiteral("1,1111"));
    EXPECT_EQ(form().text(form().fieldIndex(lineform::kNetoNabVrednost)).trimmed(), QStringLiteral("1.111,1000"));
    messages_.answer(2);
    form().cancel();
}

// A view shows the line as stored: no discount of the supplier's receipt and no price
// from the stock are put into it; a change proposes both.
TEST_F(OrderLineFormTest, AViewProposesNoDiscountAndNoPrice)
{
    // Discount and price are stored as 0 for a product that has 5 and 2.5 to offer, so a proposal
    // made in the view would be seen.
    docLine("L", 41, 1, 1, 1, "Y-F", "2", "0", "0");
    const struct {
        Request request;
        const char* discount;
        const char* price;
    } cases[] = {{Request::View, "0", "0"}, {Request::Change, "5", "2.5"}};
    // The view comes first and both forms are cancelled, so the change still finds the line with
    // zeros.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.request));
        open(c.request, 1);
        ASSERT_TRUE(anyFormOpen());
        EXPECT_EQ(lineValue(u"POPUSTIRABATI"), d(c.discount));
        EXPECT_EQ(lineValue(u"NABAVNACENA"), d(c.price));
        messages_.answer(2);
        form().cancel();
        EXPECT_FALSE(anyFormOpen());
    }
}

TEST_F(OrderLineFormTest, TheFixedPriceIsWrittenAloneAndAFailureIsShown)
{
    // Refuses each update of a product, so the form's own write of the fixed price fails while the
    // rest of the store works.
    runSql("CREATE TRIGGER refuse_product BEFORE UPDATE ON artikli BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open(Request::Insert);
    set("DOKPROME:EAN", QStringLiteral("W"));
    ASSERT_TRUE(accept("DOKPROME:EAN"));
    set("ARTIKLI:STALNACENASIT", d("12.5"));
    EXPECT_TRUE(accept("ARTIKLI:STALNACENASIT"));
    // The failure is told by one message, and accept() still returns true: the field can be left.
    // Only the start of the text is compared, as more may follow it.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_TRUE(texts()[0].startsWith(lineform::kFixedPriceFailed)) << texts()[0].toStdString();
    EXPECT_EQ(form().record(u"ARTIKLI").decimal(u"STALNACENASIT"), Decimal());  // as stored
    runSql("DROP TRIGGER refuse_product");
    // The same price is entered again with the trigger gone, so a failed write does not stop a
    // later one.
    messages_.clear();
    set("ARTIKLI:STALNACENASIT", d("12.5"));
    EXPECT_TRUE(accept("ARTIKLI:STALNACENASIT"));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(form().record(u"ARTIKLI").decimal(u"STALNACENASIT"), d("12.5"));
    // A context of its own reads the product from the store and not from the form's record. The
    // form is still open here, so the price was written on leaving the field, without waiting for
    // the line to be saved.
    platform::data::DataContext reader(env_);
    auto& products = *reader.file(u"ARTIKLI");
    ASSERT_EQ(products.open(), platform::data::Status::Ok);
    products.record().setText(u"EAN", QStringLiteral("W"));
    ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), platform::data::Status::Ok);
    EXPECT_EQ(products.record().decimal(u"STALNACENASIT"), d("12.5"));
    EXPECT_EQ(products.record().decimal(u"CENABREZDDV"), d("10"));  // nothing else of it
    messages_.answer(2);
    form().cancel();
}

TEST_F(OrderLineFormTest, AChangedLineKeepsItsDiscountAndADeleteRemovesTheLineOnly)
{
    // Quantity 2, price 4 and discount 3, while the receipt offers 5 and the stock 2.5: both
    // stored values differ from the proposals and have to stay.
    docLine("L", 41, 1, 1, 1, "Y-F", "2", "4", "3");
    const QStringList stockBefore = sqlRows(QStringLiteral("SELECT * FROM zaloga"));
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(lineValue(u"POPUSTIRABATI"), d("3"));  // entered: never replaced
    EXPECT_EQ(lineValue(u"NABAVNACENA"), d("4"));
    EXPECT_EQ(form().focus(), at("DOKPROME:KOLICINA"));
    messages_.answer(2);
    form().cancel();
    // The change before it was cancelled, so the delete meets the line as docLine() wrote it. The
    // form opens under its delete title, and the line goes only with ok().
    open(Request::Delete, 1);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), lineform::kDeleteTitle);
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM dokprome WHERE oznakadokumenta = 'L'")),
              QStringList{QStringLiteral("0")});
    // The deleted line had a quantity of 2; the stock is not put back or reduced by it.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT * FROM zaloga")), stockBefore);
}

// Ctrl+' puts back what the line saved last held in the fields the user enters.
TEST_F(OrderLineFormTest, TheHistoryKeyRecallsTheLineSavedLast)
{
    // The price of 7.5 differs from the 8 proposed for "W", so the value recalled later cannot be
    // mistaken for a proposal.
    open(Request::Insert);
    set("DOKPROME:EAN", QStringLiteral("W"));
    ASSERT_TRUE(accept("DOKPROME:EAN"));
    set("DOKPROME:KOLICINA", d("4"));
    set("DOKPROME:NABAVNACENA", d("7.5"));
    set("DOKPROME:POPUSTIRABATI", d("2"));
    messages_.answer(1);
    form().ok();
    ASSERT_EQ(answer_, Response::Completed);

    open(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    // Each field is recalled by itself and nothing is accepted in between, so no proposal runs
    // that could fill a field in place of the recall.
    for (const char* use : {"DOKPROME:EAN", "DOKPROME:KOLICINA", "DOKPROME:NABAVNACENA", "DOKPROME:POPUSTIRABATI"})
        EXPECT_TRUE(form().recall(at(use))) << use;
    EXPECT_EQ(form().file().record().text(u"EAN").trimmed(), u"W");
    EXPECT_EQ(lineValue(u"KOLICINA"), d("4"));
    EXPECT_EQ(lineValue(u"NABAVNACENA"), d("7.5"));
    EXPECT_EQ(lineValue(u"POPUSTIRABATI"), d("2"));
}

}  // namespace test_orderlineform
