// The delivery-note line form's proposals and rules: contract discount and VAT code,
// the customer's own discount, reverse charge, own use, shrinkage at cost, the export
// mark, the required quantity; the products of a group (F9); the below-cost warnings;
// forms of two warehouses open at once; the serial-number list's hand-over (F7).

#include "lineformfixture.h"
#include "platform/ui/list.h"
#include "stock/serialhandover.h"

namespace test_notelineformproposals {

using namespace lineformtest;

// Returns a reference to the form's own record and not a copy, so each call sees the values as the
// last entry left them.
Record& line(FormController& f) { return f.file().record(); }

// --- proposals ---------------------------------------------------------------------------

TEST_F(LineFormTest, ProductChoiceProposesFromProductContractAndCustomer)
{
    struct Case {
        const char* what;
        std::int64_t note;
        const char* ean;
        const char* discount;
        std::int64_t vat;
        bool contractNotice;
    };
    // Notes 1 and 2 differ in having a contract, products Z and S in being goods or a service. For
    // product A the customer's own discount of 12 replaces the contract's, while the VAT code 5
    // still comes from the contract.
    const Case cases[] = {
        {"no contract", 1, "Z", "0", 1, false},
        {"contract: goods discount and ZNESEK4's VAT code", 2, "Z", "5", 5, true},
        {"contract: service discount", 2, "S", "3", 5, true},
        {"KUPARTPO wins over the contract", 2, "A", "12", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormController* f = open(Request::Insert, c.note);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt(c.ean)));
        EXPECT_EQ(line(*f).decimal(u"POPUSTIRABATI"), D(c.discount));
        EXPECT_EQ(line(*f).integer(u"SIFRADDV"), c.vat);
        // The notice is a field that gets hidden, so the expected value is turned round:
        // contractNotice true means not hidden.
        EXPECT_EQ(f->isHidden(at(*f, "LOC:POGODBA")), !c.contractNotice);
        EXPECT_EQ(f->focus(), at(*f, "DOKPROME:KOLICINA"));
        // The form is dropped without saving, so the next case opens on a note that has no new
        // lines.
        f->abandon();
    }
}

TEST_F(LineFormTest, ExportMarkMovesTheFocusToTheVatCode)
{
    FormController* f = open(Request::Insert, 7);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    // On the other notes a chosen product sends the focus to the quantity; here it stops at the
    // VAT code first.
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:SIFRADDV"));
}

TEST_F(LineFormTest, ReverseChargeCodeIsRefusedForACustomerWhoIsNotAVatPayer)
{
    FormController* f = open(Request::Insert, 3);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    // The code itself is accepted. The customer is checked only when the quantity is accepted,
    // which then sends the focus back to this field.
    ASSERT_TRUE(enter(*f, "DOKPROME:SIFRADDV", num(4)));
    messages_.clear();
    const int quantity = at(*f, "DOKPROME:KOLICINA");
    // Sets the value and accepts it in two separate calls, because the result of accept is itself
    // under test here.
    f->setValue(quantity, dec("2"));
    EXPECT_FALSE(f->accept(quantity));
    EXPECT_EQ(titles(), std::vector<QString>{lineform::kReverseChargeTitle});
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:SIFRADDV"));
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());  // the refusal stands on saving too
    EXPECT_TRUE(linesOf(3).empty());
}

TEST_F(LineFormTest, ReverseChargeVatIsWorkedOutExactly)
{
    FormController* f = open(Request::Insert, 1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    ASSERT_TRUE(enter(*f, "DOKPROME:SIFRADDV", num(4)));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    ASSERT_TRUE(enter(*f, "DOKPROME:POPUSTIRABATI", dec("3.33")));
    // The quantity is accepted once more after the discount, so the amount checked below comes
    // from an entry made with both values in place.
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    EXPECT_EQ(line(*f).decimal(u"STOPNJADDVOBR"), D("22"));
    // 20 × (1 − 0.0333) × 3 × 22 / 100 = 12.76044
    EXPECT_EQ(line(*f).decimal(u"ZNESEKDDVOBR"), D("12.7604"));
    f->focusOk();
    f->ok();
    EXPECT_EQ(linesOf().front().decimal(u"ZNESEKDDVOBR"), D("12.7604"));
}

// On an own-use note the price is the cost, so the form hides the discount and the
// foreign-currency price field, and the VAT code is proposed from the zero rate and not from the
// product.
TEST_F(LineFormTest, OwnUseTakesTheZeroRateAndPricesAtCost)
{
    FormController* f = open(Request::Insert, 5);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isHidden(at(*f, "LOC:LASTNAPORABA")));
    EXPECT_TRUE(f->isHidden(at(*f, "DOKPROME:POPUSTIRABATI")));
    EXPECT_TRUE(f->isHidden(at(*f, "DOKPROME:CENAMPTUJA")));
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    EXPECT_EQ(line(*f).integer(u"SIFRADDV"), 3);
    EXPECT_EQ(line(*f).decimal(u"PRODAJNACENABREZDDV"), D("8"));  // the last purchase price
    // The cost price is the last purchase price 8 as well. An ordinary line for the same product
    // takes the average of the stock, 100 / 10 = 10.
    EXPECT_EQ(line(*f).decimal(u"NABAVNACENA"), D("8"));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(linesOf(5).front().integer(u"LASTNAPORABA"), 1);
}

TEST_F(LineFormTest, OwnUseWithoutAZeroRateWarnsAndTheQuantityCancels)
{
    // Removes the codes by their rate, so no code with a rate of zero is left to propose, whatever
    // its number.
    runSql("DELETE FROM sfddv WHERE stopnjaddv = 0");
    FormController* f = open(Request::Insert, 5);
    ASSERT_TRUE(f);
    messages_.clear();
    const int ean = at(*f, "DOKPROME:EAN");
    f->setValue(ean, txt("A"));
    EXPECT_TRUE(f->accept(ean));  // the focus moved to the quantity, which cancels
    // The same title appears twice: first when the product is chosen and no zero rate is found,
    // then when the focus reaches the quantity, where the entry is cancelled. From here on the
    // test asks the fixture and no longer the form.
    EXPECT_EQ(titles(), (std::vector<QString>{lineform::kNoZeroRateTitle, lineform::kNoZeroRateTitle}));
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(count("SELECT count(*) FROM dokprome"), 0);
}

// Shrinkage takes its price from the cost. Product C has none to offer, so both prices are zero
// and the focus goes to the price and not to the quantity, for the user to fill it in.
TEST_F(LineFormTest, ShrinkageWithoutCostGivesPriceZeroAndFocusOnThePrice)
{
    FormController* f = open(Request::Insert, 4);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("C")));
    EXPECT_EQ(line(*f).decimal(u"PRODAJNACENABREZDDV"), D("0"));
    EXPECT_EQ(line(*f).decimal(u"PRODAJNACENAZDDV"), D("0"));
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:PRODAJNACENABREZDDV"));
}

TEST_F(LineFormTest, ShrinkageIsPricedAtCostWithTheSamePriceWithAndWithoutVat)
{
    FormController* f = open(Request::Insert, 4);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    EXPECT_EQ(line(*f).decimal(u"PRODAJNACENABREZDDV"), line(*f).decimal(u"PRODAJNACENAZDDV"));
    // Compared with the form's own price and not with a fixed number: the net value must be price
    // times 2, with no VAT added and no discount taken off.
    EXPECT_EQ(state(*f, "LOC:NETOPRODVREDNOST"), line(*f).decimal(u"PRODAJNACENABREZDDV") * D("2"));
}

TEST_F(LineFormTest, QuantityZeroIsRefusedByTheRequiredTest)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    // The field itself accepts zero, so the entry succeeds. It is the test for required fields on
    // OK that treats zero as missing and names the field in its message.
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("0")));
    messages_.clear();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().front().first, QStringLiteral(" INFORMACIJA"));
    EXPECT_TRUE(shown().front().second.contains(QStringLiteral("Količina")));
}

TEST_F(LineFormTest, UnknownCodeOpensTheProductPickerAndACancelKeepsTheCode)
{
    int calls = 0;
    QString pick;
    // Stands in for the product picker as long as this object lives. The callback holds calls and
    // pick by reference, so both are declared before it and can be changed between two calls.
    Installed picker(lineform::kProductPicker, [&](WindowContext& ctx, Request r, Continuation done) {
        ++calls;
        EXPECT_EQ(r, Request::Select);
        if (pick.isEmpty())
            return done(Response::Cancelled);
        FileAccess& p = *ctx.data().file(u"ARTIKLI");
        // The choice goes back through the product file of the caller's context: clear the record,
        // set the code and fetch by key, so that the whole product is in the buffer when Completed
        // is answered.
        p.record().clear();
        p.record().setText(u"EAN", pick);
        EXPECT_EQ(p.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        done(Response::Completed);
    });
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    const int ean = at(*f, "DOKPROME:EAN");
    f->setValue(ean, txt("X"));
    EXPECT_FALSE(f->accept(ean));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f->focus(), ean);
    EXPECT_EQ(line(*f).text(u"NAZIV").trimmed(), QString());
    // From now on the same picker answers with product A, so the unknown code Y is accepted and
    // replaced by the chosen one.
    pick = QStringLiteral("A");
    f->setValue(ean, txt("Y"));
    EXPECT_TRUE(f->accept(ean));  // chosen
    EXPECT_EQ(line(*f).text(u"EAN").trimmed(), QStringLiteral("A"));
    EXPECT_EQ(line(*f).text(u"NAZIV").trimmed(), QStringLiteral("Izdelek A"));
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:KOLICINA"));
}

// A name typed into the code opens the product list on the first product whose name is
// at or after it (a code or a name that nothing follows: at its start); a cancel keeps
// the code and its focus, and the product buffer as it was.
TEST_F(LineFormTest, ANameTypedIntoTheCodeOpensTheProductPickerAtThatName)
{
    bool located = false;
    QString openedOn;
    Installed picker(lineform::kProductPicker, [&](WindowContext& ctx, Request, Continuation done) {
        // Read inside the callback because the mark exists only while the picker is being opened;
        // the loop checks below that it is gone afterwards. A missing mark reads as false.
        located = ctx.values.value(platform::ui::kPickerOpensOnCallersRecord).toBool();
        openedOn = ctx.data().file(u"ARTIKLI")->record().text(u"EAN").trimmed();
        done(Response::Cancelled);
    });
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    const int ean = at(*f, "DOKPROME:EAN");
    const struct {
        const char* typed;
        const char* on;  // the product the list opens on; empty: its start
    } cases[] = {{"Izdelek C", "C"}, {"Izdelek D", "N"}, {"Zzz", ""}, {"12345", ""}};
    // "Izdelek C" is an exact name. "Izdelek D" matches no name, so the list opens on the next
    // one, which belongs to product N. Nothing follows "Zzz", and "12345" is taken as a code, so
    // both open the list at its start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reset for each case, so that a case in which the picker did not open can't pass on the
        // mark left by the one before.
        located = false;
        f->setValue(ean, txt(c.typed));
        EXPECT_FALSE(f->accept(ean));
        EXPECT_EQ(located, *c.on != 0);
        // The product in the buffer means something only when the mark was set, so it is not
        // compared for the cases that open at the start.
        if (*c.on) {
            EXPECT_EQ(openedOn, QString::fromUtf8(c.on));
        }
        EXPECT_EQ(f->focus(), ean);
        EXPECT_EQ(line(*f).text(u"EAN").trimmed(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(f->context().values.contains(platform::ui::kPickerOpensOnCallersRecord));
        // Placing the list used the caller's product buffer. After the cancel the name there is
        // empty again, so the form does not go on with a product nobody chose.
        EXPECT_EQ(f->record(u"ARTIKLI").text(u"KRATEKNAZIV").trimmed(), QString());
    }
}

TEST_F(LineFormTest, SpecialDiscountAndMarginAreShown)
{
    // The share is set before the form opens. The two figures below rest on different costs: the
    // special discount uses the average cost 10, the margin the last purchase price 8.
    shell::globals().POSEBENPOPUST = D("50");
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    // (20 − 10) × 50 / 100 / 20 × 100
    EXPECT_EQ(state(*f, "LOC:POSEBENPOPUST"), D("25"));
    EXPECT_FALSE(f->isHidden(at(*f, "LOC:MARZA")));
    EXPECT_EQ(state(*f, "LOC:MARZA"), D("150"));  // 20 / 8 × 100 − 100
    // A price of zero gives zero instead of a division by the price.
    EXPECT_EQ(specialDiscount(D("0"), D("10"), D("50")), D("0"));
}

// --- the products of a group (F9) ----------------------------------------------------------

TEST_F(LineFormTest, GroupPickBehavesLikeATypedCode)
{
    QString answerCode;
    Installed picker(lineform::kGroupPicker, [&](WindowContext& ctx, Request, Continuation done) {
        if (answerCode.isEmpty())
            return done(Response::Cancelled);
        // Unlike the product picker, this one hands back only a code, through a value in the
        // context. The form then looks the product up as if the code had been typed.
        ctx.values[lineform::kODEAN] = answerCode;
        done(Response::Completed);
    });
    FormController* f = open(Request::Insert, 2);
    ASSERT_TRUE(f);
    const int group = 1;
    // The test reaches the button by its position, so the caption is checked first; if the buttons
    // were reordered, the test would stop here and not press another one.
    ASSERT_EQ(f->declaration().buttons[group].caption, lineform::kGroupButton);
    ASSERT_TRUE(f->isButtonEnabled(group));

    // A cancelled pick changes nothing, whatever an earlier pick left in the values.
    context_.values[lineform::kODEAN] = QStringLiteral("Z");
    // The callback answers Cancelled while answerCode is empty. The old value Z is still in the
    // context then, so the form must go by the answer and not by what it finds there.
    f->press(group);
    EXPECT_EQ(line(*f).text(u"EAN").trimmed(), QString());

    answerCode = QStringLiteral("A");
    f->press(group);
    EXPECT_EQ(line(*f).text(u"EAN").trimmed(), QStringLiteral("A"));
    EXPECT_EQ(line(*f).text(u"NAZIV").trimmed(), QStringLiteral("Izdelek A"));
    EXPECT_EQ(line(*f).integer(u"SIFRADDV"), 5);  // the contract's
    // The customer's own discount for product A wins over the contract's 5, just as it does for a
    // typed code.
    EXPECT_EQ(line(*f).decimal(u"POPUSTIRABATI"), D("12"));
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:KOLICINA"));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);

    // On a change the code is locked, and so is F9.
    f = open(Request::Change, 2, 1);
    ASSERT_TRUE(f);
    // Field, group button and the field's own button are locked together; leaving one of them open
    // would let the product of a stored line be swapped.
    EXPECT_TRUE(f->isDisabled(at(*f, "DOKPROME:EAN")));
    EXPECT_FALSE(f->isButtonEnabled(group));
    EXPECT_FALSE(f->isFieldButtonEnabled(at(*f, "DOKPROME:EAN")));
    f->press(group);
    EXPECT_EQ(line(*f).text(u"EAN").trimmed(), QStringLiteral("A"));
}

TEST_F(LineFormTest, GroupButtonIsDisabledWhileThePickerIsNotInstalled)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    // Without an installed picker there is nothing to open, so the button is disabled from the
    // start and not left to fail when pressed.
    EXPECT_FALSE(f->isButtonEnabled(1));
    EXPECT_FALSE(f->isButtonEnabled(0));  // serial numbers: their list is not installed here
}

// --- below-cost warnings ---------------------------------------------------------------------

TEST(BelowCostWarnings, TableOfTheTenWarnings)
{
    struct Case {
        BelowCostPlace place;
        LineKind kind;
        const char* price;
        const char* discount;
        const char* title;  // empty: none
    };
    using P = BelowCostPlace;
    using K = LineKind;
    // Every case is measured against a cost of 10. The place and the kind of line choose the
    // number of the warning, and the discount chooses between "discount too high" and "wrong
    // price". A discount of 100 counts as none: it is silent at the discount field and gives the
    // wrong-price warning at the quantity. Own use is never warned about in these cases.
    const Case cases[] = {
        {P::Discount, K::Shrinkage, "8", "5", " 1.OPOZORILO"},
        {P::Discount, K::Shrinkage, "8", "0", ""},
        {P::Discount, K::Ordinary, "8", "5", "2. OPOZORILO"},
        {P::Discount, K::Ordinary, "8", "100", ""},
        {P::Discount, K::Ordinary, "12", "5", ""},
        {P::Quantity, K::Shrinkage, "8", "5", "3. OPOZORILO"},
        {P::Quantity, K::Shrinkage, "8", "0", "4. OPOZORILO - SPREMENITE CENO"},
        {P::Quantity, K::Ordinary, "8", "5", "5. OPOZORILO"},
        {P::Quantity, K::Ordinary, "8", "0", "6. OPOZORILO - SPREMENITE CENO"},
        {P::Quantity, K::Ordinary, "8", "100", "6. OPOZORILO - SPREMENITE CENO"},
        {P::Quantity, K::OwnConsumption, "8", "0", ""},
        {P::Ok, K::Shrinkage, "8", "5", "7. OPOZORILO"},
        {P::Ok, K::Shrinkage, "8", "0", "8. OPOZORILO - SPREMENITE CENO"},
        {P::Ok, K::Ordinary, "8", "5", "9. OPOZORILO"},
        {P::Ok, K::Ordinary, "8", "0", "10. OPOZORILO - SPREMENITE CENO"},
        {P::Ok, K::OwnConsumption, "8", "5", ""},
        {P::Ok, K::Ordinary, "10", "0", ""},  // at cost is not below it
    };
    for (const Case& c : cases) {
        // No warning comes back as an empty result, which the next check turns into an empty title
        // to compare with the table.
        const auto w = belowCostWarning(c.place, c.kind, D(c.price), D(c.discount), D("10"));
        SCOPED_TRACE(c.title);
        EXPECT_EQ(w ? w->title : QString(), QString::fromUtf8(c.title));
    }
    // Values chosen to show the rounding in the text: the price 8.125 becomes 8.13, the discount
    // 12.6 becomes 13 without decimals, and the cost 10.5 is filled up to 10.50.
    EXPECT_EQ(belowCostWarning(P::Discount, K::Ordinary, D("8.125"), D("12.6"), D("10.5"))->text,
              QStringLiteral(" Prodajate pod ceno ... PREVELIK POPUST ?|| Povprečna nabavna cena: 10.50 EUR| Popust: 13 "
                             "%| Cena na drobno brez DDV: 8.13 EUR"));
    EXPECT_EQ(belowCostWarning(P::Quantity, K::Ordinary, D("8"), D("5"), D("10"))->text,
              QStringLiteral(" Prodajate pod ceno ... PREVELIK POPUST ?!| Povprečna nabavna cena: 10.00 EUR| Popust: 5 "
                             "%| Cena na drobno brez DDV: 8.00 EUR"));
    EXPECT_EQ(belowCostWarning(P::Ok, K::Ordinary, D("8"), D("0"), D("10"))->text,
              QStringLiteral(" Prodajate pod ceno ... NAPAČNA CENA IZDELKA!| Povprečna nabavna cena: 10.00 EUR| Cena na "
                             "drobno brez DDV: 8.00 EUR"));
}

TEST_F(LineFormTest, BelowCostWarningsLetTheEntryGoOn)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    // 9 is below the average cost of 10, which is enough for each of the three warnings that
    // follow.
    ASSERT_TRUE(enter(*f, "DOKPROME:PRODAJNACENABREZDDV", dec("9")));
    messages_.clear();
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    // There is no discount yet, so the quantity gives the wrong-price warning. Once 5 % is
    // entered, the discount field and OK give the discount warnings instead.
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("6. OPOZORILO - SPREMENITE CENO")});
    messages_.clear();
    ASSERT_TRUE(enter(*f, "DOKPROME:POPUSTIRABATI", dec("5")));
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("2. OPOZORILO")});
    messages_.clear();
    // Moving to OK raises the warning by itself, before anything is pressed, which is why it is
    // checked ahead of ok().
    f->focusOk();
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("9. OPOZORILO")});
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
}

TEST_F(LineFormTest, StockWarningsLetTheEntryGoOn)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("C")));
    messages_.clear();
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    // Only the first message is compared, since others may follow it for the same entry.
    EXPECT_EQ(titles().front(), QStringLiteral(" NI ZALOGE"));
    f->focusOk();
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    // The stock is allowed to go below zero. The value stays at 0 because product C has no cost
    // price to post the 2 pieces at.
    EXPECT_EQ(stockOf("C"), (Stock{D("-2"), D("0")}));
}

// --- two warehouses at once -------------------------------------------------------------------

TEST_F(LineFormTest, FormsOfTwoWarehousesKeepTheirOwnNoteAndStock)
{
    // The second form gets a context of its own, so that each has its own files and values and
    // neither sees the other's note.
    WindowContext second(env_, QStringLiteral("second"));
    ASSERT_EQ(second.data().file(u"DOKPROME")->open(), Status::Ok);
    FormController* one = open(Request::Insert, 1);
    ASSERT_TRUE(one);
    FormController* two = open(Request::Insert, 6, 0, &second);
    ASSERT_TRUE(two);
    // A third window changes the selection meanwhile.
    shell::globals().EnotaVnos = 7;
    // The selection changes in the shared globals and in the first form's context as well.
    // Warehouse 7 belongs to neither form, so a form that read the selection again after opening
    // would show up in the stock figures below.
    context_.values[QStringLiteral("GLO:EnotaVnos")] = 7;
    ASSERT_TRUE(enter(*one, "DOKPROME:EAN", txt("A")));
    ASSERT_TRUE(enter(*two, "DOKPROME:EAN", txt("A")));
    EXPECT_EQ(state(*one, "GLO:TRENUTNAZALOGAIZDELKA"), D("10"));
    EXPECT_EQ(state(*two, "GLO:TRENUTNAZALOGAIZDELKA"), D("4"));
    ASSERT_TRUE(enter(*one, "DOKPROME:KOLICINA", dec("1")));
    ASSERT_TRUE(enter(*two, "DOKPROME:KOLICINA", dec("2")));
    // Still 10 after the other form has looked up its own stock of 4 and taken a quantity: the
    // current stock is kept for each form.
    EXPECT_EQ(state(*one, "GLO:TRENUTNAZALOGAIZDELKA"), D("10"));
    // Saved in the reverse of the order they were opened in, so neither form depends on being the
    // last one opened.
    two->focusOk();
    two->ok();
    one->focusOk();
    one->ok();
    EXPECT_FALSE(anyFormOpen());
    ASSERT_EQ(linesOf(1).size(), 1u);
    ASSERT_EQ(linesOf(6).size(), 1u);
    EXPECT_EQ(linesOf(1).front().integer(u"ENOTA"), 1);
    EXPECT_EQ(linesOf(6).front().integer(u"ENOTA"), 2);
    EXPECT_EQ(stockOf("A", 1), (Stock{D("9"), D("90")}));
    // Warehouse 2 held 4 pieces and has 2 left, worth 12 each. The line was therefore posted at
    // that warehouse's own cost and not at the 10 of warehouse 1.
    EXPECT_EQ(stockOf("A", 2), (Stock{D("2"), D("24")}));
    (void)second.data().file(u"DOKPROME")->close(Report::Quiet);
}

// --- serial numbers (F7) -------------------------------------------------------------------------

TEST_F(LineFormTest, SerialNumberListGetsTheLineByValue)
{
    std::vector<std::optional<stock::SerialNumberLine>> received;
    Installed list(lineform::kSerialNumbers, [&](WindowContext& ctx, Request, Continuation done) {
        // take() also removes the line from the values, so it can be read only once; the callback
        // keeps the result to check it after the list has returned.
        received.push_back(stock::SerialNumberLine::take(ctx.values));
        done(Response::Completed);
    });
    context_.values[QStringLiteral("GLO:StevilkaDokumenta")] = 55;  // the caller's own value
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    const int sn = 0;
    ASSERT_EQ(f->declaration().buttons[sn].caption, lineform::kSerialButton);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    EXPECT_TRUE(f->isButtonHidden(sn));
    // The button follows the product: hidden for A, shown as soon as the code is changed to N,
    // which carries serial numbers.
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    EXPECT_FALSE(f->isButtonHidden(sn));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    // The line is not saved yet, so the list can't read it from the table. The quantity 3 and the
    // rest have to come from the form.
    f->press(sn);
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received.front());
    const stock::SerialNumberLine& l = *received.front();
    EXPECT_EQ(l.vrstaProdaje, QStringLiteral("V"));
    EXPECT_EQ(l.oznakaDokumenta, QStringLiteral("I"));
    EXPECT_EQ(l.vrstaPrometa, 31);
    EXPECT_EQ(l.stevilkaDokumenta, 1u);
    EXPECT_EQ(l.enota, 1);
    EXPECT_EQ(l.datum, 80000);
    EXPECT_EQ(l.ean.trimmed(), QStringLiteral("N"));
    EXPECT_EQ(l.kolicina, D("3"));
    EXPECT_EQ(l.postavkaDokumenta, f->file().record().integer(u"POSTAVKADOKUMENTA"));
    // Tells the list that the line is being added and not changed.
    EXPECT_TRUE(l.novaPostavka);
    // The hand-over uses the context the caller shares, so the caller's 55 must be there again
    // afterwards, and nothing of the line may be left behind.
    EXPECT_EQ(context_.values.value(QStringLiteral("GLO:StevilkaDokumenta")).toInt(), 55);
    EXPECT_FALSE(stock::SerialNumberLine::from(context_.values));
    EXPECT_EQ(f->focus(), FormController::kOkFocus);
}

TEST_F(LineFormTest, SerialNumbersGoWithTheirLastLine)
{
    // The row names the note, the warehouse and the product but no line number. Serial numbers
    // therefore can't be tied to one of two lines with the same product, and they may go only with
    // the last of them.
    const auto serial = [this](const char* sn) {
        add(u"SNSTEV", {{u"VRSTAPRODAJE", txt("V")}, {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(31)},
                        {u"STEVILKADOKUMENTA", num(1)}, {u"ENOTA", num(1)}, {u"EAN", txt("N")}, {u"SN", txt(sn)}});
    };
    addLine("N", "1");
    addLine("N", "1");
    serial("SN-1");
    serial("SN-2");
    FormController* f = open(Request::Delete, 1, 1);
    ASSERT_TRUE(f);
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(count("SELECT count(*) FROM snstev"), 2);  // line 2 still holds them
    f = open(Request::Delete, 1, 2);
    ASSERT_TRUE(f);
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(count("SELECT count(*) FROM snstev"), 0);
    // Both deletes gave their piece back, so the stock is again what it was before the two lines
    // were added.
    EXPECT_EQ(stockOf("N"), (Stock{D("5"), D("50")}));
}

}  // namespace test_notelineformproposals
