// The goods-receipt line form's warnings and refusals: what each shows, whether the
// value stands and where the focus goes; the serial numbers (F7) handed by value and a
// cancelled new line that takes the numbers entered for it away; a stock record that
// cannot be read, told in the receipt's and in the return's own words.

#include "returnlinefixture.h"
#include "support/failingstockreads.h"
#include "stock/serialforms.h"
#include "stock/serialhandover.h"
#include "stock/serialnumbers.h"

namespace test_receiptlinewarnings {

using namespace receipttest;

using Shown = std::vector<std::pair<QString, QString>>;

// Each case opens a new line, enters the product, then makes the entries in order. Messages from
// all of those entries are gathered, but only the last one's acceptance is judged. In the case
// where the discount lowers the price, the one expected warning therefore comes from the price 12.
// The discount of 20 adds none, as 12 x 0.8 = 9.6.
TEST_F(ReceiptLineTest, WarningsAndRefusals)
{
    // Limits are tried from both sides where the edge matters. G has 10 in stock, so a transfer of
    // 10 passes and 11 warns; 100 x 10 = 1000 passes and 1000.001 warns; a discount of 100 passes
    // and 101 is refused. Reaching a limit exactly is not yet over it.
    const struct {
        const char* what;
        std::int64_t receipt;
        const char* ean;
        // "0" keeps the margin out of cases about something else: price 5 warns under a limit of
        // 50, yet shows nothing under 0 in the "discount 100" case.
        const char* limit;                                   // MejnaMarza
        std::vector<std::pair<const char*, Value>> entries;  // after the product; the last one is judged
        // A warning leaves the value standing (true); a refusal shows its message and rejects the
        // value (false).
        bool accepted;
        Shown shown;
    } cases[] = {
        {"transfer quantity over the stock",
         2,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("11")}},
         true,
         {{receiptline::kWarningTitle, receiptline::kTransferQuantity}}},
        {"transfer quantity within the stock", 2, "G", "0", {{"DOKPROME:KOLICINA", dec("10")}}, true, {}},
        {"over 100 x the stock",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1000.001")}},
         true,
         {{shell::linewarning::kGentleTitle, shell::linewarning::kLargeQuantity}}},
        {"100 x the stock", 1, "G", "0", {{"DOKPROME:KOLICINA", dec("1000")}}, true, {}},
        {"no stock to compare", 1, "Z", "0", {{"DOKPROME:KOLICINA", dec("5000")}}, true, {}},
        {"margin over MejnaMarza",
         1,
         "G",
         "50",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("5")}},
         true,
         {{receiptline::kWarningTitle, shell::linewarning::kMarginHigh}}},
        {"margin within MejnaMarza",
         1,
         "G",
         "100",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("5")}},
         true,
         {}},
        {"net over the sale price",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("12")}},
         true,
         {{receiptline::kWarningTitle, shell::linewarning::kNetOverSale}}},
        {"discount brings the net price under the sale price",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("12")}, {"DOKPROME:POPUSTIRABATI", dec("20")}},
         true,
         {{receiptline::kWarningTitle, shell::linewarning::kNetOverSale}}},
        {"negative price",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("-1")}},
         false,
         {{receiptline::kWarningTitle, receiptline::kNegativePrice}}},
        {"discount 101",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("5")}, {"DOKPROME:POPUSTIRABATI", dec("101")}},
         false,
         {{receiptline::kWarningTitle, receiptline::kDiscountOver100}}},
        {"discount 100",
         1,
         "G",
         "0",
         {{"DOKPROME:KOLICINA", dec("1")}, {"DOKPROME:NABAVNACENA", dec("5")}, {"DOKPROME:POPUSTIRABATI", dec("100")}},
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the form opens, so that the whole entry runs under this case's limit.
        shell::globals().MejnaMarza = D(c.limit);
        FormController* f = open(Request::Insert, c.receipt);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt(c.ean)));
        // Whatever the choice of product showed is dropped here, so that the comparison covers the
        // entries alone.
        messages_.clear();
        bool last = true;
        for (const auto& [use, v] : c.entries)
            last = enter(*f, use, v);
        EXPECT_EQ(last, c.accepted);
        EXPECT_EQ(shown(), c.shown);
        // A refused value must not get through by way of OK either: the focus is on the refused
        // field, and a press of OK repeats the same message, keeps the form open and stores no
        // line.
        if (!c.accepted) {
            EXPECT_EQ(f->focus(), f->fieldIndex(c.entries.back().first));
            f->focusOk();
            // Without this the first refusal would still be in the list, and the one from OK could
            // not be compared on its own.
            messages_.clear();
            f->ok();  // refused again as OK checks every field
            EXPECT_TRUE(f->isOpen());
            EXPECT_EQ(shown(), c.shown);
            EXPECT_TRUE(linesOf(c.receipt).empty());
        }
        f->abandon();
    }
}

// A product and a quantity are entered but no price. OK is then tried in two ways, by moving the
// focus to it and by pressing it, and both must end on the price field with nothing stored.
TEST_F(ReceiptLineTest, PriceZeroSendsOkToThePrice)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    f->focusOk();  // reached
    EXPECT_EQ(f->focus(), f->fieldIndex("DOKPROME:NABAVNACENA"));
    // Pressed while the focus is already back on the price, so this covers OK's own check and not
    // just the diverted focus.
    f->ok();  // pressed
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(f->focus(), f->fieldIndex("DOKPROME:NABAVNACENA"));
    EXPECT_TRUE(linesOf().empty());
}

// The retail calculation is held back only when the product has stock and KalkulacijaVP is "N". G
// is refused under "N" and let through under "D", while C runs even under "N".
TEST_F(ReceiptLineTest, RetailCalculationRefusedWhileTheProductHasStock)
{
    int calculations = 0;
    // Stands in for the calculation window: it counts the runs and answers at once, so the form
    // has control again by the time press() returns and its focus can be checked.
    setCalculationRunner(
        [&](WindowContext&, CalculationWindow window, const PurchaseCalcRequest&, CalculationAnswer done) {
            ++calculations;
            EXPECT_EQ(window, CalculationWindow::Retail);
            done(PurchaseCalcAnswer{});
        });
    const struct {
        const char* ean;
        const char* setting;  // KalkulacijaVP
        int runs;
    } cases[] = {{"G", "N", 0}, {"G", "D", 1}, {"C", "N", 1}};
    for (const auto& c : cases) {
        shell::globals().KalkulacijaVP = QString::fromUtf8(c.setting);
        calculations = 0;
        FormController* f = open(Request::Insert, 4);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt(c.ean)));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
        ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("5")));
        // Entering the product, quantity and price may show messages of its own; only those of the
        // button count below.
        messages_.clear();
        f->press(0);  // "Kalkulacija  [F10]"
        EXPECT_EQ(calculations, c.runs) << c.ean << c.setting;
        // Exactly one of the two happens: either the calculation runs and nothing is shown, or it
        // does not run and the refusal is shown. The focus ends on OK in both.
        const Shown refusal{{receiptline::kWarningTitle, receiptline::kRetailWithStock}};
        EXPECT_EQ(shown(), c.runs ? Shown() : refusal);
        EXPECT_EQ(f->focus(), FormController::kOkFocus);
        f->abandon();
    }
}

TEST_F(ReceiptLineTest, NoCalculationInOtherWarehouseTypes)
{
    int calculations = 0;
    // This runner never calls its continuation; the count alone tells whether the button reached
    // it.
    setCalculationRunner(
        [&](WindowContext&, CalculationWindow, const PurchaseCalcRequest&, CalculationAnswer) { ++calculations; });
    FormController* f = open(Request::Insert, 5);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    f->press(0);
    EXPECT_EQ(calculations, 0);
    f->abandon();
}

// The date field follows the box: ticking shows it and takes the focus there, unticking hides it
// again. The date is only warned about, never refused, in the two entries made here.
TEST_F(ReceiptLineTest, ReturnDateShownWithTheBuyBackBoxAndCheckedAgainstToday)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    const int date = f->fieldIndex("LOC:DATUMVRACILABB");
    EXPECT_TRUE(f->isHidden(date));
    ASSERT_TRUE(enter(*f, "LOC:BB", txt("1")));
    EXPECT_FALSE(f->isHidden(date));
    EXPECT_EQ(f->focus(), date);
    messages_.clear();
    // Today itself already warns, though the value stands; a date 30 days ahead shows nothing.
    ASSERT_TRUE(enter(*f, "LOC:DATUMVRACILABB", num(platform::today())));
    EXPECT_EQ(shown(), (Shown{{receiptline::kWarningTitle, receiptline::kReturnDate}}));
    messages_.clear();
    ASSERT_TRUE(enter(*f, "LOC:DATUMVRACILABB", num(platform::today() + 30)));
    EXPECT_TRUE(shown().empty());
    ASSERT_TRUE(enter(*f, "LOC:BB", txt("0")));
    EXPECT_TRUE(f->isHidden(date));
}

// The fixed price goes to the product record as soon as it is entered, not with the line, so
// cancelling the line does not undo it. The write must also leave alone a name changed since the
// form read the product.
TEST_F(ReceiptLineTest, FixedPriceWrittenAtOnceAndKeptAfterCancel)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    {  // another station renames the product meanwhile
        // A second data context has its own record buffers, so the rename reaches the store
        // without touching the record the form already holds.
        DataContext other(env_);
        FileAccess& p = *other.file(u"ARTIKLI");
        ASSERT_EQ(p.open(), Status::Ok);
        // The key is built in an emptied buffer: EAN is set first, then fetch() finds the product
        // by it, and only then is the name changed and written.
        p.record().clear();
        p.record().setText(u"EAN", QStringLiteral("G"));
        ASSERT_EQ(p.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        p.record().setText(u"KRATEKNAZIV", QStringLiteral("Preimenovan"));
        ASSERT_EQ(p.update(), Status::Ok);
        (void)p.close();
    }
    ASSERT_TRUE(enter(*f, "ARTIKLI:STALNACENASIT", dec("7.25")));
    // The answer is queued before cancel(), which asks the question while it runs.
    messages_.answer(2);  // "Save Record": No
    f->cancel();
    ASSERT_EQ(answer_, Response::Cancelled);
    // Read back from the store, so the checks see what was written and not what the form holds.
    const auto p = productOf("G");
    EXPECT_EQ(p->decimal(u"STALNACENASIT"), D("7.25"));
    EXPECT_EQ(p->text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Preimenovan"));  // only that field written
}

// --- serial numbers ---------------------------------------------------------------------

TEST_F(ReceiptLineTest, SerialNumbersGetTheLineByValue)
{
    std::optional<stock::SerialNumberLine> handed;
    // Takes the place of the serial number window, keeps the line handed over in the context's
    // values and returns at once.
    Installed serials(receiptline::kSerialNumbers, [&](WindowContext& ctx, Request, Continuation done) {
        handed = stock::SerialNumberLine::take(ctx.values);
        done(Response::Completed);
    });
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    const int sn = 1;
    ASSERT_EQ(f->declaration().buttons[sn].caption, receiptline::kSerialButton);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    EXPECT_TRUE(f->isButtonHidden(sn));  // serial numbers only for SNVNOS "D"
    f->abandon();
    // A fresh form for N, whose button is shown, after G has proved that it is hidden.
    f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    EXPECT_FALSE(f->isButtonHidden(sn));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("4")));
    f->press(sn);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->ean.trimmed(), QStringLiteral("N"));
    EXPECT_EQ(handed->kolicina, D("3"));
    EXPECT_EQ(handed->datum, 80000);
    // The line was opened for insert and is not saved yet, so the window has to be told its data
    // by value.
    EXPECT_TRUE(handed->novaPostavka);
    EXPECT_EQ(handed->oznakaDokumenta, QStringLiteral("N"));
    EXPECT_EQ(handed->vrstaPrometa, 11);
    EXPECT_EQ(handed->stevilkaDokumenta, 1u);
    EXPECT_EQ(handed->enota, 1);
    EXPECT_EQ(f->focus(), FormController::kOkFocus);
    // The window took the line out of its values; one left there could be picked up by a later
    // call.
    EXPECT_FALSE(stock::SerialNumberLine::from(context_.values));  // nothing left behind
}

// Here the real serial number window runs. Its numbers are stored while the new line is still
// unsaved, so cancelling the line has to delete them again, or they would belong to no line.
TEST_F(ReceiptLineTest, CancelledNewLineTakesItsSerialNumbers)
{
    shell::installWindowProcedure(receiptline::kSerialNumbers, &stock::BrowseSNSTEVenArtikel);
    stock::installSerialBeep([] {});
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    f->press(1);
    stock::SerialNumberList* list = stock::SerialNumberList::topmost(context_);
    ASSERT_TRUE(list);
    // One press of the button is enough for both numbers: after each OK the next entry form must
    // be on top. The comparison with f catches the case where the receipt line itself is topmost.
    for (const char* number : {"SN-1", "SN-2"}) {
        FormController* entry = FormController::topmost(context_);
        ASSERT_TRUE(entry && entry != f) << number;
        ASSERT_TRUE(entry->setText(entry->fieldIndex(u"SNSTEV:SN"), QString::fromUtf8(number)));
        entry->ok();
    }
    list->list().trigger(ListAction::Close);
    // Proves that the numbers really were stored before the cancel; otherwise finding none
    // afterwards would show nothing.
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"SN"), (std::vector<QString>{"SN-1", "SN-2"}));
    messages_.answer(2);  // "Save Record": No
    f->cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_TRUE(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"SN").empty());
    EXPECT_TRUE(linesOf().empty());
    // Both hooks are emptied again, so that the real window and the silent beep do not carry over
    // into other tests.
    shell::installWindowProcedure(receiptline::kSerialNumbers, {});
    stock::installSerialBeep({});
}

// The stock of the product chosen cannot be read: each form tells it in its own words,
// with its own buttons, at every read, and the line goes on as without stock.
TEST_F(ReturnLineTest, AStockReadErrorIsToldInEachFormsOwnWords)
{
    // The expected text ends in SQLite's own wording for a read error, so the test makes sense
    // only on that store.
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    // Uses the same dictionary and file lookup as the fixture, but opens connections whose stock
    // reads can be made to fail.
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        testsupport::failingStockConnections());
    const struct {
        const char* form;
        // Plain function pointers suffice because the lambdas capture nothing; each copies its
        // call into the context's values before opening its form, which reads them from there.
        void (*open)(WindowContext&);
        QString title;
        QString text;
        QStringList buttons;
    } cases[] = {
        {"receipt",
         [](WindowContext& c) {
             callFor(1).copyInto(c.values);
             UpdateDOKPROMENabave1(c, Request::Insert, {});
         },
         QStringLiteral(" ZADNJA NAB. CENA"), QStringLiteral(" Izdelka še ni v zalogah ...|| 90 - disk I/O error"),
         {QStringLiteral("ZAPRI")}},
        {"return",
         [](WindowContext& c) {
             returnCall(7).copyInto(c.values);
             UpdateDOKPROMEVracilo(c, Request::Insert, {});
         },
         QString(), QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        messages_.clear();
        WindowContext failing(failingEnv, QStringLiteral("failing"));
        c.open(failing);
        FormController* f = FormController::topmost(failing);
        ASSERT_TRUE(f);
        // Failing is switched on for the product entry alone, so opening the form and cancelling
        // it read normally.
        FailingStockReads::failing = true;
        const bool accepted = enter(*f, "DOKPROME:EAN", txt("G"));
        FailingStockReads::failing = false;
        EXPECT_TRUE(accepted);
        // Read for the product and again as the quantity takes the focus.
        ASSERT_EQ(messages_.shown().size(), 2u);
        for (const platform::Message& m : messages_.shown()) {
            EXPECT_EQ(m.title, c.title);
            EXPECT_EQ(m.text, c.text);
            EXPECT_EQ(m.buttons, c.buttons);
            EXPECT_EQ(m.icon, platform::MessageIcon::Exclamation);
        }
        // After the failed read both stock figures count as zero, the same as for a product
        // without stock.
        for (const QString& figure : {shell::lineform::kTrenutnaZaloga, shell::lineform::kZadnjaNabCena})
            EXPECT_EQ(Decimal::numericValue(f->state().value(figure).toString().toStdString()), Decimal()) << figure.toStdString();
        f->cancel();
    }
}

}  // namespace test_receiptlinewarnings
