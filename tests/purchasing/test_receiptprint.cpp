// The prints of one goods receipt: the goods-received note (bands, titles, margins,
// remarks and note, totals equal to the amount routine's, a missing partner blank), the
// buy-out document (VAT status, rate text, totals, account, the code whole) and the
// labels (blank places, counts, sheets, texts, bar codes, the printer cancelled).

#include <gtest/gtest.h>

#include "platform/core/picture.h"
#include "products/labelsheet.h"
#include "receiptprintfixture.h"

namespace test_receiptprint {

using namespace platform::report;
using namespace purchasing;
using namespace receipttest;
using platform::Decimal;

// --- the rules ------------------------------------------------------------------------------

TEST(ReceiptPrintRulesTest, MarginIsOverTheNetPriceZeroWithoutOneAndNeverCut)
{
    // The margin is (sale / net − 1) × 100 at 2 places: 12 over 10 gives 20.00, 8 over 10 gives
    // −20.00. With a net price of 0 the division is left out and the margin is 0.
    const struct {
        const char *sale, *net, *margin, *printed;
    } cases[] = {
        {"12", "10", "20.00", "20,00 %"},
        {"5", "0", "0", "0,00 %"},       // net price 0
        {"15", "1", "1400.00", "1.400,00 %"},  // beyond 5 digits: held whole
        {"8", "10", "-20.00", "-20,00 %"},
        {"10000000", "0.01", "99999999900.00", "######### %"},  // too wide: the overflow mark
    };
    const platform::Picture picture = platform::Picture::parse(u"@N-9`2~ %~");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sale);
        // The value and its printed text are compared apart: in the last case the Decimal still
        // holds 99999999900.00 although the picture has no room for it. A change that cut the
        // number to fit the picture would fail on the first of the two checks.
        const Decimal m = receiptMargin(D(c.sale), D(c.net));
        EXPECT_EQ(m, D(c.margin));
        EXPECT_EQ(picture.format(m).trimmed(), QString::fromUtf8(c.printed));
    }
}

TEST(ReceiptPrintRulesTest, SellerStatusAndRateTextOfTheBuyOut)
{
    // The letter alone does not decide the text: "N" with digits names the number as not liable,
    // while "N" with an empty or non-numeric number makes the seller a final consumer. Only "D"
    // puts SI before the number.
    const struct {
        const char *ddv, *tax, *status;
    } statuses[] = {
        {"D", "87654321", "Ident. štev.:  SI87654321 JE zavezanec "},
        {"N", "", "Končni potrošnik"},
        {"N", "abc", "Končni potrošnik"},
        {"N", "11223344", "Ident. štev.: 11223344 NI zavezanec "},
        {"P", "12345678", "Ident. štev.: 12345678 Pavšalist "},
    };
    // Four blanks are added to each tax number, so an empty one arrives as blanks only and must
    // still count as empty, and "87654321" must print without them. The result is compared
    // untrimmed, so the double and trailing blanks of the expected texts count.
    for (const auto& s : statuses)
        EXPECT_EQ(buyoutSellerStatus(QString::fromUtf8(s.ddv), QString::fromUtf8(s.tax) + QStringLiteral("    ")),
                  QString::fromUtf8(s.status));

    // The flat-rate wording belongs to the rate 4.00 itself: 4.50 shares its whole part and still
    // gets the VAT wording, as does 0.
    EXPECT_EQ(buyoutVatText(D("4.00")), QStringLiteral("Pavšalno nadomestilo     4,00 %"));
    EXPECT_EQ(buyoutVatText(D("4.50")), QStringLiteral("Obračunan DDV     4,50 %"));
    EXPECT_EQ(buyoutVatText(D("0")), QStringLiteral("Obračunan DDV     0,00 %"));
}

TEST(ReceiptPrintRulesTest, BuyOutTotalsIgnoreTheDiscountAndRoundTheExactSumOnce)
{
    using invoices::PurchaseLine;
    // 10 × 2.50 = 25.00 and 3 × 1.00 = 3.00 make 28.00. Had the 20 % discount counted, the first
    // line would be 20.00 and the sum 23.00.
    const std::vector<PurchaseLine> lines = {
        {.quantity = D("10"), .purchasePrice = D("2.50"), .discount = D("20")},
        {.quantity = D("3"), .purchasePrice = D("1.00")},
    };
    const BuyoutTotals t = buyoutTotals(lines, D("8"));
    EXPECT_EQ(t.quantity, D("13"));
    EXPECT_EQ(t.value, D("28.00"));
    // 28.00 × 8 % = 2.24, and the amount to pay is the value and the VAT together: 28.00 + 2.24 =
    // 30.24.
    EXPECT_EQ(t.vat, D("2.24"));
    EXPECT_EQ(t.toPay, D("30.24"));

    // Three lines of 0,333 each: kept to 2 places after every addition this gave 0,99.
    const std::vector<PurchaseLine> thirds(3, PurchaseLine{.quantity = D("1"), .purchasePrice = D("0.3333")});
    // The exact sum is 3 × 0.3333 = 0.9999, rounded once to 1.00. Rounded as it grows it would go
    // 0.33, 0.66, 0.99.
    EXPECT_EQ(buyoutTotals(thirds, D("0")).value, D("1.00"));

    // The VAT is the rate of the printed total: 15,56 x 8 % = 1,2448, not the line's 15,563 x 8 % = 1,245.
    const BuyoutTotals nearHalf =
        buyoutTotals({PurchaseLine{.quantity = D("10"), .purchasePrice = D("1.5563")}}, D("8"));
    EXPECT_EQ(nearHalf.value, D("15.56"));
    // The two orders really part here: from the unrounded 15.563 the VAT is 1.24504, which rounds
    // up to 1.25, and the amount to pay would be 16.81 instead of 16.80.
    EXPECT_EQ(nearHalf.vat, D("1.24"));
    EXPECT_EQ(nearHalf.toPay, D("16.80"));
}

TEST(ReceiptPrintRulesTest, LabelsOfALine)
{
    // The quantity is rounded to the nearest whole number, halves up: 2.5 gives 3 but 0.4 gives 0,
    // so it is neither cut nor always raised. A negative quantity gives no label. With oneEach the
    // quantity is not looked at, and even 0.4 and −1 get one label.
    const struct {
        const char* quantity;
        bool oneEach;
        std::int64_t labels;
    } cases[] = {{"2.5", false, 3}, {"0.4", false, 0}, {"-1", false, 0}, {"3", false, 3},
                 {"0.4", true, 1},  {"-1", true, 1},   {"7", true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(receiptLabelCount(D(c.quantity), c.oneEach), c.labels) << c.quantity << " " << c.oneEach;
}

// --- the goods-received note ----------------------------------------------------------------

class ReceiptNoteTest : public ReceiptPrintTest {
protected:
    ReceiptNoteTest()
    {
        receipt({.number = 1, .deliveryNote = "DOB-1"});
        // Only the second line of the remarks is filled. The remarks band depends on the first
        // one, so this text must stay off the paper.
        setHeader(1, {{u"STEVILKAPREJETEGARACUNA", QStringLiteral("RAC-9")},
                      {u"PREVZEL", QStringLiteral("Skladiščnik")},
                      {u"POPUSTZNESEK", D("3.50")},
                      {u"OPOMBEDOKUMENTA2", QStringLiteral("Druga vrstica opomb")}});
        // The net price is 10 less 10 % = 9, so the net value is 90, the sale value 12 × 10 = 120
        // and the margin 12 / 9 − 1 = 33.33 %.
        printLine(1, 11, 1, 1, {.ean = "ABC1", .quantity = "10", .price = "10", .discount = "10", .sale = "12",
                                .saleWithVat = "14.64"});
        printLine(1, 11, 1, 2, {.ean = "X2", .quantity = "2", .price = "0", .rate = "9.5", .sale = "5"});
        // A returned quantity: it takes 4 off the net total and 6 off the sale total.
        printLine(1, 11, 1, 3, {.ean = "X3", .quantity = "-1", .price = "4", .sale = "6"});
        printLine(1, 11, 1, 4, {.ean = "X4", .quantity = "1", .price = "1", .sale = "15"});
        receipt({.number = 2, .partner = 999});  // a partner that does not exist
        printLine(1, 11, 2, 1, {.quantity = "1", .price = "2"});
        receipt({.number = 3});  // without lines
    }

    // Changes fields of a stored receipt header: finds the record by its key, overwrites the named
    // fields and puts it back. The receipt must exist already. A failed ASSERT leaves only this
    // helper; googletest then does not run the test body, since the failure happened during
    // construction.
    void setHeader(int number, std::initializer_list<std::pair<const char16_t*, platform::data::Value>> fields)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"DOKUMENT");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        // The record is emptied and the key parts of the receipt set before the fetch, because the
        // fetch takes its key from the record.
        f.record().clear();
        callOf(number).receipt.setInto(f.record());
        ASSERT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        // The new values go in after the fetch, which loads the stored record and would otherwise
        // overwrite them. The fields not named keep their stored values through the put.
        for (const auto& [name, v] : fields)
            f.record().set(QStringView(name), v);
        ASSERT_EQ(f.put(), platform::data::Status::Ok);
        (void)f.close();
    }
};

TEST_F(ReceiptNoteTest, PrintsItsBandsWithTheRoutinesFiguresAndTheMarginOfEachLine)
{
    ReceiptPrintCall c = callOf(1);
    c.noteCode = 3;
    // Three copies are asked for, yet the page counts checked below stay at 1: copies are not laid
    // out as further pages.
    c.copies = 3;
    ASSERT_TRUE(run(izpisNabaveVele(c)));
    ASSERT_EQ(pages_.pageCount(), 1);
    EXPECT_EQ(run_->response(), platform::ui::Response::Completed);

    EXPECT_TRUE(printed(QStringLiteral("FIRMA d.o.o. Ljubljana")));
    EXPECT_TRUE(printed(QStringLiteral("Glavna 1, 1000 Ljubljana")));
    EXPECT_TRUE(printed(QStringLiteral("Davčna številka: 00123456")));
    EXPECT_TRUE(printed(QStringLiteral("Glavno skladišče")));
    EXPECT_TRUE(printed(QStringLiteral("Skladiščna 5")));
    EXPECT_TRUE(printed(QStringLiteral("Prevzemnica: 1")));
    EXPECT_TRUE(printed(QStringLiteral("DOB-1")));
    EXPECT_TRUE(printed(QStringLiteral("RAC-9")));
    EXPECT_TRUE(printed(QStringLiteral("Dobavitelj Prvi")));

    // Position, name, code, quantity, unit, price, discount, net value, sale price,
    // price with VAT, sale value, margin.
    EXPECT_EQ(lineStarting(QStringLiteral("1.")),
              (Texts{"1.", "Izdelek 1", "ABC1", "10,000", "kos", "10,0000", "10,00 %", "90,0000", "12,0000",
                     "14,6400", "120,0000", "33,33 %"}));
    EXPECT_EQ(lineStarting(QStringLiteral("2.")).last(), QStringLiteral("0,00 %"));      // net price 0
    EXPECT_EQ(lineStarting(QStringLiteral("3.")).at(3), QStringLiteral("-1,000"));       // a negative line
    EXPECT_EQ(lineStarting(QStringLiteral("4.")).last(), QStringLiteral("1.400,00 %"));  // beyond 999,99

    // The totals are the sums of the lines' net price × quantity.
    Decimal net;
    // The expected total is built with invoices::lineValues from the same quantity, price and
    // discount as the four stored lines, so the note is held to the figures of that routine. A
    // change to the lines in the constructor must be repeated here.
    for (const auto& [q, p, d] : {std::tuple{"10", "10", "10"}, {"2", "0", "0"}, {"-1", "4", "0"}, {"1", "1", "0"}})
        net += invoices::lineValues(invoices::PurchaseLine{.quantity = D(q), .purchasePrice = D(p), .discount = D(d)})
                   .atNetPrice;
    // 90 + 0 − 4 + 1 = 87; the line with price 0 adds nothing.
    EXPECT_EQ(net, D("87"));
    EXPECT_EQ(lineStarting(QStringLiteral("Skupaj nabavna vrednost z odštetim rabatom :")).last(),
              QStringLiteral("87,0000"));
    // 12 × 10 + 5 × 2 − 6 × 1 + 15 × 1 = 139.
    EXPECT_EQ(lineStarting(QStringLiteral("Skupaj prodajna vrednost :")).last(), QStringLiteral("139,0000"));
    // The discount amount of the header prints on a line of its own; neither 87 nor 139 above is
    // lowered by it.
    EXPECT_EQ(lineStarting(QStringLiteral("Popust v znesku:")).last(), QStringLiteral("3,50"));

    // Line 1 of the remarks is blank: no remarks band. The note's line 1 is set: its band.
    EXPECT_FALSE(printed(QStringLiteral("Druga vrstica opomb")));
    EXPECT_TRUE(printed(QStringLiteral("Prva vrstica")));
    EXPECT_TRUE(printed(QStringLiteral("Ana Referent")));
    EXPECT_TRUE(printed(QStringLiteral("Skladiščnik")));
    EXPECT_FALSE(printed(QStringLiteral("KAT-77")));  // not asked for
    EXPECT_EQ(run_->pages().pageCount(), 1);
}

TEST_F(ReceiptNoteTest, OpeningTitleCatalogueAndOriginAndNoNoteWithoutItsFirstLine)
{
    ReceiptPrintCall c = callOf(1);
    // The mode changes the title: the same receipt 1 prints as an opening instead of a
    // goods-received note.
    c.mode = ReceiptPrintMode::Opening;
    c.catalogue = true;
    c.origin = true;
    c.noteCode = 7;  // no such note
    ASSERT_TRUE(run(izpisNabaveVele(c)));
    EXPECT_TRUE(printed(QStringLiteral("Otvoritev: 1")));
    EXPECT_FALSE(printed(QStringLiteral("Prevzemnica: 1")));
    // Origin and catalogue number share one line, the origin first.
    EXPECT_EQ(lineStarting(QStringLiteral("SI")), (Texts{"SI", "KAT-77"}));
    // An unknown note code does not stop the print: the run succeeds and just the note's text is
    // absent.
    EXPECT_FALSE(printed(QStringLiteral("Prva vrstica")));
}

TEST_F(ReceiptNoteTest, AMissingPartnerPrintsBlankTwoPagesAreNumberedAndNoLinesIsEmpty)
{
    ASSERT_TRUE(run(izpisNabaveVele(callOf(2))));
    EXPECT_EQ(pages_.pageCount(), 1);
    EXPECT_FALSE(printed(QStringLiteral("Dobavitelj Prvi")));
    // The caption stays when the partner cannot be read, so the note still prints with an empty
    // place for the name.
    EXPECT_TRUE(printed(QStringLiteral("Dobavitelj:")));

    receipt({.number = 4});
    // Forty lines are more than one page holds, which forces the page break checked below.
    for (int i = 1; i <= 40; ++i)
        printLine(1, 11, 4, i, {.quantity = "1", .price = "1"});
    ASSERT_TRUE(run(izpisNabaveVele(callOf(4))));
    ASSERT_EQ(pages_.pageCount(), 2);
    EXPECT_EQ(lineStarting(QStringLiteral("Stran:")), (Texts{"Stran:", "1"}));
    // The title is repeated on the second page, so a loose page can still be matched to its
    // receipt.
    EXPECT_TRUE(pages_.textsOf(2).contains(QStringLiteral("Prevzemnica: 4")));

    // A run without lines also returns true, so the return value does not tell it from a printed
    // one. What tells it is that no pages are presented and the notice is shown.
    ASSERT_TRUE(run(izpisNabaveVele(callOf(3))));
    EXPECT_EQ(presented_, 0);
    EXPECT_TRUE(noticeShown(kEmptyReportText));
}

// --- the buy-out document -------------------------------------------------------------------

class BuyoutTest : public ReceiptPrintTest {
protected:
    // Stores a buy-out of 25.00 + 3.00 = 28.00, the discount of the first line not counting. The
    // receipt has kind 14, so its print call must be made with callOf(number, 14).
    void buyout(int number, int partner)
    {
        receipt({.kind = 14, .number = number, .partner = partner});
        printLine(1, 14, number, 1, {.ean = "ABCDE1", .quantity = "10", .price = "2.50", .discount = "20"});
        printLine(1, 14, number, 2, {.ean = "ABCDE2", .quantity = "3", .price = "1.00"});
    }
};

TEST_F(BuyoutTest, PrintsTheSellerTheLinesAtTheirPriceAndTheRateTable)
{
    buyout(1, 300);
    // The VAT is taken from 28.00: 8 % is 2.24, 4 % is 1.12 and 4.5 % is 1.26. The empty texts of
    // the rate 0 mean that no VAT amount prints and the amount to pay is the plain 28,00.
    const struct {
        const char* rate;
        const char* vatLine;
        const char *vat, *toPay;
    } cases[] = {
        {"8", "Obračunan DDV     8,00 %", "2,24", "30,24"},
        {"4", "Pavšalno nadomestilo     4,00 %", "1,12", "29,12"},
        {"4.5", "Obračunan DDV     4,50 %", "1,26", "29,26"},
        {"0", "Obračunan DDV     0,00 %", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ReceiptPrintCall call = callOf(1, 14);
        call.mode = ReceiptPrintMode::Buyout;
        // The rate comes with the call and not from the receipt, which is why one stored receipt
        // serves all four cases.
        call.buyoutRate = D(c.rate);
        ASSERT_TRUE(run(izpisNabaveOdkupa(call)));
        ASSERT_EQ(pages_.pageCount(), 1);
        EXPECT_TRUE(printed(QStringLiteral("Odkup: 1")));
        // The status follows the seller, not the rate: this seller is printed as flat-rate even
        // when the call asks for 8 %.
        EXPECT_TRUE(printed(QStringLiteral("Ident. štev.: 12345678 Pavšalist")));
        EXPECT_TRUE(printed(QStringLiteral("SI56 0201 0001 2345 678")));
        EXPECT_TRUE(printed(QStringLiteral("Ident. št.  SI00123456 Zavezanec: DA")));
        // The discount does not lower a buy-out line; the code prints whole.
        EXPECT_EQ(lineStarting(QStringLiteral("1")),
                  (Texts{"1", "Izdelek 1", "ABCDE1", "10,000", "kos", "2,5000", "25,0000"}));
        EXPECT_EQ(lineStarting(QStringLiteral("2")).at(2), QStringLiteral("ABCDE2"));
        EXPECT_EQ(lineStarting(QStringLiteral("Skupaj:")), (Texts{"Skupaj:", "13,000", "28,00"}));
        // At the rate 0 the line must hold its caption alone; an amount of 0,00 printed beside it
        // would fail the comparison.
        Texts vat{QString::fromUtf8(c.vatLine)};
        if (*c.vat)
            vat << QString::fromUtf8(c.vat);
        EXPECT_EQ(lineStarting(QString::fromUtf8(c.vatLine)), vat);
        Texts pay{QStringLiteral("ZA PLAČILO:")};
        pay << (*c.toPay ? QString::fromUtf8(c.toPay) : QStringLiteral("28,00"));
        EXPECT_EQ(lineStarting(QStringLiteral("ZA PLAČILO:")), pay);
        EXPECT_FALSE(printed(QStringLiteral("Opomba prodajalca")));  // remarks off
        EXPECT_EQ(lineStarting(QStringLiteral("Stran:")), (Texts{"Stran:", "1 od 1"}));
    }
}

TEST_F(BuyoutTest, SellerRemarksByTheBoxAndAStatusPerSellerWithoutAnAccount)
{
    const struct {
        int partner;
        const char* status;
    } sellers[] = {{301, "Končni potrošnik"},
                   {302, "Ident. štev.:  SI87654321 JE zavezanec"},
                   {303, "Ident. štev.: 11223344 NI zavezanec"}};
    // Each seller gets a receipt number of its own, 11 to 13, so that the stored headers and lines
    // do not clash on their keys.
    int number = 10;
    for (const auto& s : sellers) {
        buyout(++number, s.partner);
        ReceiptPrintCall call = callOf(number, 14);
        call.mode = ReceiptPrintMode::Buyout;
        // With the box off the same remark is left out, as the test above checks.
        call.sellerRemarks = true;
        ASSERT_TRUE(run(izpisNabaveOdkupa(call)));
        EXPECT_TRUE(printed(QString::fromUtf8(s.status))) << s.partner;
        EXPECT_TRUE(printed(QStringLiteral("Opomba prodajalca")));
        EXPECT_FALSE(printed(QStringLiteral("SI56 0201 0001 2345 678")));
        EXPECT_TRUE(printed(QStringLiteral("3000    Celje")));
    }
}

// --- the labels -----------------------------------------------------------------------------

struct Place {
    // A label's place as page, row and column, each counted from 1; the zeros stand for no place.
    int page = 0, row = 0, column = 0;
    friend bool operator==(const Place&, const Place&) = default;
};
// Lets googletest name the place in a failed comparison instead of dumping its bytes. It has to
// stay in the namespace of Place to be found.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << "page " << p.page << " row " << p.row << " column " << p.column;
}

class ReceiptLabelsTest : public ReceiptPrintTest {
protected:
    // The quantities 2.5, 0.4 and −1 give 3, 0 and 0 labels, so without oneEach only the first
    // line is printed. The year of the date appears in the receipt number text, "P - 5 - 2026".
    ReceiptLabelsTest()
    {
        receipt({.number = 5, .date = platform::dayFromCivil(2026, 4, 15)});
        printLine(1, 11, 5, 1, {.ean = "AB12", .quantity = "2.5", .saleWithVat = "10", .name = "Prvi"});
        // Code 39 has no lower-case letters, so this code cannot become a bar code.
        printLine(1, 11, 5, 2, {.ean = "abc", .quantity = "0.4", .saleWithVat = "0", .name = "Drugi"});
        printLine(1, 11, 5, 3, {.ean = "0112345678901", .quantity = "-1", .saleWithVat = "3", .name = "Tretji"});
    }

    // Finds the labels of a line by its name, which must match the whole text. The result keeps
    // the order of the page texts, so the front is the first label printed.
    std::vector<Place> placesOf(const QString& name, products::LabelSheetKind kind) const
    {
        const products::LabelSheetGeometry& g = products::labelSheetGeometry(kind);
        std::vector<Place> out;
        for (const PlacedText& t : pages_.texts()) {
            if (t.text != name)
                continue;
            const QPointF at = t.place.topLeft() - g.origin;
            // The distance from the sheet's origin is divided by the label size and cut to a whole
            // number: a text starting 1.2 labels across and 0.3 down lies in column 2, row 1. This
            // counts on labels that lie edge to edge, with no gap between them.
            out.push_back({t.page, int(at.y() / g.label.height()) + 1, int(at.x() / g.label.width()) + 1});
        }
        return out;
    }
    // The reverse of placesOf: builds the rectangle of one label and collects its non-blank texts,
    // trimmed and in page order.
    QStringList labelTexts(const Place& p, products::LabelSheetKind kind) const
    {
        const products::LabelSheetGeometry& g = products::labelSheetGeometry(kind);
        const QRectF label(g.origin + QPointF((p.column - 1) * g.label.width(), (p.row - 1) * g.label.height()),
                           g.label);
        QStringList out;
        // The centre of a text decides, so a text box that reaches slightly over the edge still
        // belongs to one label.
        for (const PageText& t : pages_.page(p.page).texts)
            if (label.contains(t.place.center()) && !t.text.trimmed().isEmpty())
                out << t.text.trimmed();
        return out;
    }
};

TEST_F(ReceiptLabelsTest, LabelsPerLineFromTheStartPlaceOnTheSheetThatPrints)
{
    const auto N = products::LabelSheetKind::Normal;
    const auto S = products::LabelSheetKind::Small;
    // The blank places are (row − 1) × 3 + column − 1: row 2, column 3 leaves 3 + 2 = 5, so the
    // first label is the sixth. Row 10, column 1 leaves 27; a normal sheet of 8 × 3 takes 24 of
    // them and 3 fill the first row of the next. The small sheet has 11 × 3 = 33 places.
    const struct {
        products::LabelSheetKind sheet;
        int row, column;
        bool oneEach;
        int prvi, drugi, tretji;  // labels of each line
        Place first;
        int pages;
    } cases[] = {
        {N, 2, 3, false, 3, 0, 0, {1, 2, 3}, 1},    // 5 places blank
        {N, 8, 3, false, 3, 0, 0, {1, 8, 3}, 2},    // the last place: the rest on a second sheet
        {N, 0, 3, false, 3, 0, 0, {1, 1, 1}, 1},    // (0 - 1) x 3 + 2 is below 1: no blank
        {N, 2, 0, false, 3, 0, 0, {1, 1, 3}, 1},    // 3 - 1 = 2 blanks
        {N, 10, 1, false, 3, 0, 0, {2, 2, 1}, 2},   // 27 blanks go on over the first sheet
        {N, 1, 1, true, 1, 1, 1, {1, 1, 1}, 1},     // one label each
        {S, 11, 3, false, 3, 0, 0, {1, 11, 3}, 2},  // the small sheet's last place
        {S, 2, 3, true, 1, 1, 1, {1, 2, 3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sheet) << " " << c.row << "/" << c.column << " " << c.oneEach);
        ReceiptPrintCall call = callOf(5);
        call.sheet = c.sheet;
        call.row = c.row;
        call.column = c.column;
        call.oneEach = c.oneEach;
        ASSERT_TRUE(run(izpisNalepkNabave(call)));
        EXPECT_EQ(int(placesOf(QStringLiteral("Prvi"), c.sheet).size()), c.prvi);
        EXPECT_EQ(int(placesOf(QStringLiteral("Drugi"), c.sheet).size()), c.drugi);
        EXPECT_EQ(int(placesOf(QStringLiteral("Tretji"), c.sheet).size()), c.tretji);
        EXPECT_EQ(placesOf(QStringLiteral("Prvi"), c.sheet).front(), c.first);
        // Starting on the last place, one of the three labels ends the first sheet and two go to
        // the second, which makes 2 pages.
        EXPECT_EQ(pages_.pageCount(), c.pages);
    }
}

TEST_F(ReceiptLabelsTest, PriceCashDiscountAndReceiptNumberLinesAndTheBarCode)
{
    const auto N = products::LabelSheetKind::Normal;
    // The last line of a label has one use at a time. A cash discount takes it first, 10,00 less 5
    // % = 9,50, even when the receipt number is asked for. Without a price the discount is dropped
    // too, and the receipt number prints although it was not asked for.
    const struct {
        bool withoutPrice;
        const char* discount;
        bool receiptNumber;
        QStringList prvi;
    } cases[] = {
        {false, "0", false, {"Prvi", "kos", "10,00 €"}},
        {false, "5", true, {"Prvi", "kos", "10,00 €", "gotovina -  5,0%     9,50 €"}},
        {false, "0", true, {"Prvi", "kos", "10,00 €", "P - 5 - 2026"}},
        {true, "5", false, {"Prvi", "kos", "P - 5 - 2026"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withoutPrice << " " << c.discount << " " << c.receiptNumber);
        ReceiptPrintCall call = callOf(5);
        call.oneEach = true;
        call.withoutPrice = c.withoutPrice;
        call.cashDiscount = D(c.discount);
        call.receiptNumber = c.receiptNumber;
        ASSERT_TRUE(run(izpisNalepkNabave(call)));
        EXPECT_EQ(labelTexts({1, 1, 1}, N), c.prvi);  // the code is the bar code
        // A zero price prints only the euro sign; a code Code 39 cannot carry prints as text.
        if (!c.withoutPrice) {
            // The second label belongs to the line with price 0. It is checked only where prices
            // print, since without them the sign is gone as well.
            EXPECT_TRUE(labelTexts({1, 1, 2}, N).contains(QStringLiteral("€")));
        }
    }
    ReceiptPrintCall call = callOf(5);
    call.oneEach = true;
    ASSERT_TRUE(run(izpisNalepkNabave(call)));
    // Three labels but two bar codes. The count is asserted first because the lines below index
    // the list.
    ASSERT_EQ(pages_.page(1).barcodes.size(), 2u);  // "abc" has no bar code
    EXPECT_EQ(pages_.page(1).barcodes[0].data, QStringLiteral("AB12"));
    EXPECT_EQ(pages_.page(1).barcodes[1].data, QStringLiteral("0112345678901"));
    const QRectF first(products::labelSheetGeometry(N).origin, products::labelSheetGeometry(N).label);
    EXPECT_TRUE(first.contains(pages_.page(1).barcodes[0].place));
    // The asterisks are Code 39's start and stop characters, here kept in the text form of the
    // code.
    EXPECT_TRUE(labelTexts({1, 1, 2}, N).contains(QStringLiteral("*abc*")));
}

TEST_F(ReceiptLabelsTest, SmallLabelsShowTheCodeAsTextGroupedInTheSupplierMode)
{
    const auto S = products::LabelSheetKind::Small;
    ReceiptPrintCall call = callOf(5);
    call.sheet = S;
    call.oneEach = true;
    call.cashDiscount = D("5");
    ASSERT_TRUE(run(izpisNalepkNabave(call)));
    EXPECT_TRUE(pages_.page(1).barcodes.empty());
    // The comparison is of the whole list, so it also shows that the small label leaves out the
    // cash discount although 5 % was asked for.
    EXPECT_EQ(labelTexts({1, 1, 1}, S), (QStringList{"*AB12*", "Prvi", "kos", "10,00 €"}));
    call.supplierMode = true;
    ASSERT_TRUE(run(izpisNalepkNabave(call)));
    // The code 0112345678901 is shown in groups of 2, 3 and 4 digits, and its last four, 8901, are
    // not printed. The list's contains compares whole texts, so any extra digit would fail.
    EXPECT_TRUE(labelTexts({1, 1, 3}, S).contains(QStringLiteral("01  123  4567")));
}

TEST_F(ReceiptLabelsTest, ThePrinterIsAskedFirstAndACancelPrintsNothingSilently)
{
    // No printer in the answer stands for a cancelled dialog.
    messages_.answerPrinter(std::nullopt);
    bool answered = false;
    // The flag proves that the callback ran, and before the call returned; the check inside the
    // callback alone would pass unnoticed if it were never called.
    printReceiptLabels(context_, callOf(5), [&answered](platform::ui::Response r) {
        answered = true;
        EXPECT_EQ(r, platform::ui::Response::Cancelled);
    });
    EXPECT_TRUE(answered);
    ASSERT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(messages_.printerRequests().front().title, QStringLiteral("Izberi tiskalnik"));
    EXPECT_TRUE(messages_.shown().empty());
}

}  // namespace test_receiptprint
