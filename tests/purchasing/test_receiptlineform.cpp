// The goods-receipt line form headless: lines added, changed and deleted with their
// stock (quantity, value, last purchase price), the price-change log and the buy-back
// register; the receipt's stock sign, a missing stock record, a service, the transfer
// kind; the opening steps and the closed period.

#include "receiptlinefixture.h"

namespace test_receiptlineform {

using namespace receipttest;

using Entries = std::vector<std::pair<const char*, Value>>;

// A row runs in a fixed order: the loop empties lines, log and stock, adds the lines in `before`,
// opens the form for `request`, enters `entries` and confirms, then compares stock, line and log
// with the last four members.
struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> before;  // lines added first: (product, "qty@price")
    Request request;
    // The receipt decides how a quantity is posted: 1 adds to stock, 2 is the transfer kind and
    // turns the sign, 3 has a blank sign and moves no quantity, 4 belongs to a retail warehouse.
    std::int64_t receipt;
    Entries entries;           // fields entered, in order (a new line: from the product code)
    const char* ean;           // the product whose stock is checked
    Stock stock;               // its stock in the receipt's warehouse afterwards
    const char* lineQuantity;  // the stored line's quantity afterwards (nullptr: no line)
    // Holds the whole log after the row has run, so entries written by the `before` lines must be
    // listed too, ahead of the request's own.
    std::vector<LogRow> log;
};

// Cuts at the first '@': "10@2" gives quantity "10" and price "2". The '@' is required. Without
// one, find returns npos, npos + 1 wraps to 0, and both halves would be the whole string.
std::pair<std::string, std::string> split(const char* qtyAtPrice)
{
    const std::string s(qtyAtPrice);
    const auto at = s.find('@');
    return {s.substr(0, at), s.substr(at + 1)};
}

// Posting adds the signed quantity and quantity times net price to the stock record and sets the
// last purchase price. G starts at 10 pieces worth 50, last price 5, so 3 at 6 gives 13, 50 + 18 =
// 68 and 6. For C, 4 less 25 % is 3 net, so 2 pieces are worth 6.
TEST_F(ReceiptLineTest, LinesPostStockAndLogTheirPurchasePrice)
{
    // A change takes the old line out of stock before putting the new one in. With 10 at 2 added,
    // G stands at 20 worth 70; taking that line out gives 10 worth 50, and 12 at 2.50 brings 22
    // worth 80. A delete does only the first half and leaves the last price at 2, the deleted
    // line's price. A log row appears only when the net purchase price differs from the last one,
    // which is why the quantity-only change lists just the row of the line added first.
    const std::vector<Case> cases = {
        {"goods into a found record",
         {},
         Request::Insert,
         1,
         {{"DOKPROME:EAN", txt("G")}, {"DOKPROME:KOLICINA", dec("3")}, {"DOKPROME:NABAVNACENA", dec("6")}},
         "G",
         S("13", "68", "6"),
         "3",
         {L("G", "3", "5", "6", "10", "10")}},
        {"goods without a stock record",
         {},
         Request::Insert,
         1,
         {{"DOKPROME:EAN", txt("C")},
          {"DOKPROME:KOLICINA", dec("2")},
          {"DOKPROME:NABAVNACENA", dec("4")},
          {"DOKPROME:POPUSTIRABATI", dec("25")}},
         "C",
         S("2", "6", "3"),
         "2",
         {L("C", "2", "0", "3", "10", "10")}},
        {"a service moves no stock",
         {},
         Request::Insert,
         1,
         {{"DOKPROME:EAN", txt("S")}, {"DOKPROME:KOLICINA", dec("2")}, {"DOKPROME:NABAVNACENA", dec("7")}},
         "S",
         kNoStock,
         "2",
         {L("S", "2", "0", "7", "10", "10")}},
        {"a blank sign sets only the last price; the same price logs nothing",
         {},
         Request::Insert,
         3,
         {{"DOKPROME:EAN", txt("G")}, {"DOKPROME:KOLICINA", dec("3")}, {"DOKPROME:NABAVNACENA", dec("5")}},
         "G",
         S("10", "50", "5"),
         "3",
         {}},
        {"transfer kind: 4 typed is -4 at the last price proposed",
         {},
         Request::Insert,
         2,
         {{"DOKPROME:EAN", txt("G")}, {"DOKPROME:KOLICINA", dec("4")}},
         "G",
         S("6", "30", "5"),
         "-4",
         {}},
        {"change 10 at 2 to 12 at 2.50",
         {{"G", "10@2"}},
         Request::Change,
         1,
         {{"DOKPROME:KOLICINA", dec("12")}, {"DOKPROME:NABAVNACENA", dec("2.5")}},
         "G",
         S("22", "80", "2.5"),
         "12",
         {L("G", "10", "5", "2", "10", "10"), L("G", "12", "2", "2.5", "10", "10")}},
        {"a quantity-only change logs nothing",
         {{"G", "10@2"}},
         Request::Change,
         1,
         {{"DOKPROME:KOLICINA", dec("4")}},
         "G",
         S("14", "58", "2"),
         "4",
         {L("G", "10", "5", "2", "10", "10")}},
        {"delete gives back quantity and value, logs nothing",
         {{"G", "10@2"}},
         Request::Delete,
         1,
         {},
         "G",
         S("10", "50", "2"),
         nullptr,
         {L("G", "10", "5", "2", "10", "10")}},
        {"100 % discount: quantity rises, value does not",
         {},
         Request::Insert,
         1,
         {{"DOKPROME:EAN", txt("G")},
          {"DOKPROME:KOLICINA", dec("2")},
          {"DOKPROME:NABAVNACENA", dec("6")},
          {"DOKPROME:POPUSTIRABATI", dec("100")}},
         "G",
         S("12", "50", "0"),
         "2",
         {L("G", "2", "5", "0", "10", "10")}},
        {"a retail warehouse",
         {},
         Request::Insert,
         4,
         {{"DOKPROME:EAN", txt("G")}, {"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("7")}},
         "G",
         S("11", "57", "7"),
         "1",
         {L("G", "1", "5", "7", "10", "10")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows must not see each other's lines, log or stock. The products are left alone, because
        // no row confirms a calculation and so their sale price stays 10.
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM sprecen");
        runSql("DELETE FROM zaloga");
        // G gets the same opening stock in units 1 and 2, since the receipts of the table do not
        // share one warehouse. C and S get none, which is what their rows test.
        stock("G", 1, "10", "50", "5");
        stock("G", 2, "10", "50", "5");
        for (const auto& [ean, qp] : c.before) {
            const auto [q, p] = split(qp);
            // These lines go on the receipt under test, undiscounted, and post stock and log like
            // any other line. The expected figures therefore include them.
            addLine(ean, q.c_str(), p.c_str(), "0", c.receipt);
        }
        FormController* f = open(c.request, c.receipt, 1);
        ASSERT_TRUE(f);
        complete(*f, c.entries);
        EXPECT_EQ(answer_, Response::Completed);
        EXPECT_FALSE(anyFormOpen());
        // Stock is looked up in the warehouse of this row's receipt, not always in unit 1;
        // otherwise the transfer row would read a record that its line never touched.
        EXPECT_EQ(stockOf(c.ean, kindAndUnit(c.receipt).second), c.stock);
        const auto lines = linesOf(c.receipt);
        // The line count is checked before front() is used, as front() on an empty vector is
        // undefined. A null quantity means the request was a delete and the receipt must have no
        // lines left.
        if (c.lineQuantity) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines.front().decimal(u"KOLICINA"), D(c.lineQuantity));
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // Compares the complete log in order, so an extra row fails the case just as a missing or
        // wrong one does.
        EXPECT_EQ(logRows(), c.log);
    }
}

TEST_F(ReceiptLineTest, StoredLineCarriesTheProductAndTheReceipt)
{
    // Only the product, quantity and price are given here. The other values checked below must
    // have been filled in by the form from the product and the receipt.
    addLine("Z", "3", "2");
    const auto lines = linesOf();
    ASSERT_EQ(lines.size(), 1u);
    const Record& l = lines.front();
    EXPECT_EQ(l.integer(u"POSTAVKADOKUMENTA"), 1);
    EXPECT_EQ(l.text(u"OZNAKADOKUMENTA"), QStringLiteral("N"));
    EXPECT_EQ(l.text(u"NAZIV").trimmed(), QStringLiteral("Izdelek Z"));
    EXPECT_EQ(l.text(u"NAZIVEM").trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(l.integer(u"SIFRADDV"), 2);
    EXPECT_EQ(l.decimal(u"STOPNJADDV"), D("9.5"));
    EXPECT_EQ(l.decimal(u"PRODAJNACENABREZDDV"), D("10"));
    // 12.2 is not 10 raised by this product's 9.5 %, which would be 10.95. A line that worked out
    // its own price with VAT instead of carrying 12.2 would fail here.
    EXPECT_EQ(l.decimal(u"PRODAJNACENAZDDV"), D("12.2"));
    EXPECT_EQ(l.text(u"PROMETNAZALOGO"), QStringLiteral("+"));
    EXPECT_EQ(l.text(u"BLAGOALISTORITEV"), QStringLiteral("B"));
    // This is the receipt's day number. The closed-period test uses the same 80000 as its
    // boundary.
    EXPECT_EQ(l.integer(u"DATUMDOKUMENTA"), 80000);
    EXPECT_EQ(l.integer(u"ZAKLJUCENANABAVA"), 0);
}

TEST_F(ReceiptLineTest, FormShowsStockNetPriceAndMargins)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    // The stock is shown as soon as the product is known. It is the stored 10, before the quantity
    // of this line is typed or posted.
    EXPECT_EQ(state(*f, "GLO:TRENUTNAZALOGAIZDELKA"), D("10"));
    EXPECT_EQ(state(*f, "GLO:ZADNJANABCENA"), D("5"));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("8.33335")));
    ASSERT_TRUE(enter(*f, "DOKPROME:POPUSTIRABATI", dec("10")));
    EXPECT_EQ(state(*f, "LOC:NETONABAVNACENA"), D("7.5000"));  // 7.500015 to 4 places
    // 3 times the rounded net price of 7.5.
    EXPECT_EQ(state(*f, "LOC:NETONABVREDNOST"), D("22.5"));
    EXPECT_EQ(state(*f, "LOC:NOVAMARZA"), D("33.33"));   // 10 / 7.5 x 100 - 100
    EXPECT_EQ(state(*f, "LOC:SEDANJAMARZA"), D("100"));  // the wholesale margin
    EXPECT_EQ(f->state().value("LOC:NAPISMARZE").toString(), QStringLiteral("Zadnja VP marža:"));
    // The margin fields are visible with the fixture's settings; the next test switches the
    // setting off and expects them hidden.
    EXPECT_FALSE(f->isHidden(f->fieldIndex("LOC:NOVAMARZA")));
}

TEST_F(ReceiptLineTest, MarginsHiddenWithoutTheSetting)
{
    // The setting is changed before the form opens, so the form starts without the margins.
    shell::globals().PrikazMarzePriVnosu = 0;
    FormController* f = open(Request::Insert, 4);
    ASSERT_TRUE(f);
    for (const char* use : {"LOC:NAPISMARZE", "LOC:SEDANJAMARZA", "LOC:NOVAMARZA"})
        EXPECT_TRUE(f->isHidden(f->fieldIndex(use))) << use;
}

TEST_F(ReceiptLineTest, TransferKindTurnsTheSignOfWhatIsTyped)
{
    // The second pair shows that the sign is turned and not merely forced to minus: -5 typed
    // becomes 5.
    for (const auto& [typed, stored] : {std::pair{"5", "-5"}, std::pair{"-5", "5"}}) {
        FormController* f = open(Request::Insert, 2);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec(typed)));
        // Reads the form's own record before any save, so the turn must happen when the field is
        // accepted. The form is then abandoned and nothing is posted.
        EXPECT_EQ(f->file().record().decimal(u"KOLICINA"), D(stored)) << typed;
        f->abandon();
    }
}

TEST_F(ReceiptLineTest, EmptyPurchasePriceProposals)
{
    const struct {
        const char* what;
        const char* setting;  // NabavnaEnakaProdajni
        std::int64_t receipt;
        const char* proposed;
    } cases[] = {
        {"the sale price with the setting", "D", 1, "10"},
        {"nothing without it", "", 1, "0"},
        {"the last purchase price on the transfer kind", "", 2, "5"},
    };
    for (const auto& c : cases) {
        shell::globals().NabavnaEnakaProdajni = QString::fromUtf8(c.setting);
        FormController* f = open(Request::Insert, c.receipt);
        ASSERT_TRUE(f) << c.what;
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
        // The proposal is made when the price field is selected while its value is still zero.
        // Calling fieldSelected stands for the cursor arriving there; entering a price instead
        // would replace what is being tested.
        f->fieldSelected(f->fieldIndex("DOKPROME:NABAVNACENA"));
        EXPECT_EQ(f->file().record().decimal(u"NABAVNACENA"), D(c.proposed)) << c.what;
        f->abandon();
    }
}

TEST_F(ReceiptLineTest, HeaderDiscountProposedOnANewLineOnly)
{
    FormController* f = open(Request::Insert, 6);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("4")));
    // Receipt 6 carries a 5 % discount in its header. It is proposed on selection, accepted once,
    // then overwritten with 2, so the stored line differs from the header and the reopening below
    // can tell the two apart.
    f->fieldSelected(f->fieldIndex("DOKPROME:POPUSTIRABATI"));
    EXPECT_EQ(f->file().record().decimal(u"POPUSTIRABATI"), D("5"));
    ASSERT_TRUE(f->accept(f->fieldIndex("DOKPROME:POPUSTIRABATI")));
    ASSERT_TRUE(enter(*f, "DOKPROME:POPUSTIRABATI", dec("2")));
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    f = open(Request::Change, 6, 1);
    ASSERT_TRUE(f);
    f->fieldSelected(f->fieldIndex("DOKPROME:POPUSTIRABATI"));
    EXPECT_EQ(f->file().record().decimal(u"POPUSTIRABATI"), D("2"));  // a change keeps the line's
}

TEST_F(ReceiptLineTest, QuantityZeroCannotBeSaved)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    // The price is written straight into the record, so the quantity is the one required value
    // still at zero when OK is pressed and the message must be about it.
    f->file().record().setDecimal(u"NABAVNACENA", D("3"));
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(shown().back(), (std::pair<QString, QString>{QStringLiteral(" INFORMACIJA"),
                                                           QStringLiteral("\"Količina\" podatek mora biti vnešen !")}));
    // The form is still open at this point, yet the receipt must show no stored line.
    EXPECT_TRUE(linesOf().empty());
}

TEST_F(ReceiptLineTest, ClosedPeriodRefusesEveryRequestUpToTheClosingDate)
{
    // The line is added while the period is still open; change, delete and view need it to exist,
    // and it could not be entered once the period is closed.
    addLine("G", "1", "5");
    const struct {
        std::int64_t closedTo;
        bool opens;
    } cases[] = {{80000, false}, {79999, true}};
    // The closing date itself is closed. The receipt's day is 80000, so closing up to 80000
    // refuses the form and closing up to 79999 lets it open.
    for (const auto& c : cases) {
        runSql(QStringLiteral("UPDATE sfenote SET prometzakljucendodatuma = %1 WHERE enota = 1")
                   .arg(c.closedTo)
                   .toUtf8()
                   .constData());
        // Even viewing is refused in a closed period, so all four requests share one expectation.
        // A refusal must answer Cancelled and show exactly one message.
        for (const Request r : {Request::Insert, Request::Change, Request::Delete, Request::View}) {
            messages_.clear();
            FormController* f = open(r, 1, 1);
            EXPECT_EQ(f != nullptr, c.opens) << c.closedTo << " request " << int(r);
            if (f) {
                f->abandon();
            } else {
                EXPECT_EQ(answer_, Response::Cancelled);
                EXPECT_EQ(
                    shown(),
                    (std::vector<std::pair<QString, QString>>{{receiptline::kClosedTitle, receiptline::kClosed}}));
            }
        }
        EXPECT_EQ(linesOf().size(), 1u);  // no new line left reserved
    }
}

TEST_F(ReceiptLineTest, DeleteOpensWithItsTitleAndProductReadOnly)
{
    addLine("G", "2", "5");
    FormController* f = open(Request::Delete, 1, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), receiptline::kDeleteTitle);
    EXPECT_TRUE(f->isDisabled(f->fieldIndex("DOKPROME:EAN")));
    // The form has to read the product itself here, since in a delete no code is entered that
    // would fetch it.
    EXPECT_EQ(f->record(u"ARTIKLI").text(u"EAN").trimmed(), QStringLiteral("G"));
    f->abandon();
}

TEST_F(ReceiptLineTest, ViewWritesNothing)
{
    addLine("G", "2", "6");
    // Taken after addLine has posted its own stock and log, so any later difference can only come
    // from the view.
    const Stock before = stockOf("G");
    const auto log = logRows();
    FormController* f = open(Request::View, 1, 1);
    ASSERT_TRUE(f);
    f->ok();
    // OK on a view ends as Cancelled, which tells the caller that nothing was written.
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(stockOf("G"), before);
    EXPECT_EQ(logRows(), log);
}

TEST_F(ReceiptLineTest, ProductPickedWhenTheCodeIsUnknown)
{
    int called = 0;
    // Stands in for the product window. It hands back its choice by leaving the context's product
    // file on the chosen record and answering Completed; the form then takes the code and VAT from
    // that buffer.
    Installed picker(receiptline::kProductPicker, [&](WindowContext& ctx, Request r, Continuation done) {
        ++called;
        EXPECT_EQ(r, Request::Select);
        FileAccess& p = *ctx.data().file(u"ARTIKLI");
        // The buffer is cleared so that nothing but the code is set for the keyed fetch, which
        // then loads the full record of Z.
        p.record().clear();
        p.record().setText(u"EAN", QStringLiteral("Z"));
        EXPECT_EQ(p.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        done(Response::Completed);
    });
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("NEZNAN")));
    EXPECT_EQ(called, 1);
    EXPECT_EQ(f->file().record().text(u"EAN").trimmed(), QStringLiteral("Z"));
    EXPECT_EQ(f->file().record().integer(u"SIFRADDV"), 2);
    // After a successful pick the cursor moves on to the quantity, so the code need not be typed
    // again.
    EXPECT_EQ(f->focus(), f->fieldIndex("DOKPROME:KOLICINA"));
}

TEST_F(ReceiptLineTest, PickerOffersTheReceiptsSupplierInTheSupplierMode)
{
    // 99 is neither expected value, so a picker that is never called fails the first round.
    std::uint32_t seen = 99;
    Installed picker(receiptline::kProductPicker, [&](WindowContext&, Request, Continuation done) {
        seen = shell::globals().IzbraniDobavitelj;
        done(Response::Cancelled);
    });
    for (const auto& [mode, expected] : {std::pair{0u, 0u}, std::pair{1u, 5u}}) {
        shell::globals().PodgrupaDobavitelj = mode;
        // Emptied each time, so a 5 seen by the picker was put there by this form. Receipt 1 has
        // supplier 5; with the mode off the choice stays 0.
        shell::globals().IzbraniDobavitelj = 0;
        FormController* f = open(Request::Insert);
        ASSERT_TRUE(f);
        f->pressButton(f->fieldIndex("DOKPROME:EAN"));
        EXPECT_EQ(seen, expected) << mode;
        EXPECT_TRUE(f->file().record().text(u"EAN").trimmed().isEmpty());  // a cancel leaves the line
        f->abandon();
    }
}

}  // namespace test_receiptlineform
