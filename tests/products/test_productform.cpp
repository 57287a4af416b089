// The product form: its opening for each request, the VAT check, the price rows,
// the focus rules, the supplier decode, the required fields, a duplicate code, a code
// carried into the related files, a deletion refused or cascaded, the retail price
// calculation and the two passwords it calls; and its view-only twin.

#include "productfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "products/pricepasswords.h"
#include "products/retailcalc.h"
#include "shell/accesspassword.h"
#include "shell/procedures.h"
#include "support/failingreads.h"

namespace test_productform {

using namespace productstest;
using platform::data::Record;
using products::GesloArtDialog;
using products::KalkulacijaMP;
using products::KalkulacijaMPDialog;

// A low iteration count keeps the tests quick; the check is the same.
shell::AccessPassword digestOf(const char16_t* password)
{
    return shell::AccessPassword::fromPassword(QStringView(password), 1000);
}

// Events are run after the close so that whatever it posted is handled before the caller asks for
// the window again. The loop in CalculationAndPasswordButtonsFollowTheRequest closes windows until
// openFor finds none, and would otherwise meet one that is still going away.
void closeDialog(QDialog* dialog)
{
    dialog->close();
    QApplication::processEvents();
}

// Answers the password window open in `context`: a new one whose entry is empty and
// masked; `typed` goes in, the check runs as the focus reaches " V redu", which closes
// the window after a match; otherwise the window is closed.
void answerPassword(const WindowContext& context, const char* typed)
{
    GesloArtDialog* d = GesloArtDialog::openFor(context);
    // A failed ASSERT in a helper returns from the helper only. The calling test runs on and fails
    // at its own next checks.
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->entry()->text().isEmpty());
    EXPECT_EQ(d->entry()->echoMode(), QLineEdit::Password);
    d->entry()->setText(QString::fromUtf8(typed));
    // The check is called directly instead of by moving the focus, so its result does not depend
    // on this window being the active one. The button is pressed only after a match; closing
    // without one gives the caller the answer no.
    if (d->geslo().okSelected())
        d->okButton()->click();
    else
        d->close();
    QApplication::processEvents();
    EXPECT_FALSE(GesloArtDialog::openFor(context));
}

// " KALKULACIJA CENE" pressed: the calculation's window.
KalkulacijaMPDialog* openCalculation(FormController& f)
{
    // Button 0 is the calculation. When it is disabled the press does nothing and the result is
    // null, so each caller asserts the pointer before using it.
    f.press(0);
    return KalkulacijaMPDialog::openFor(f.context());
}

// A new margin typed and left: the prices are worked out from it.
void workOutMargin(KalkulacijaMPDialog& d, const char* margin)
{
    // The order matters: leaving the field is what works out the prices, from the value typed
    // since it was entered. A margin that is typed but not left would give no result to confirm.
    d.calculation().enter(KalkulacijaMP::Field::NovaMarza);
    d.calculation().type(KalkulacijaMP::Field::NovaMarza, Decimal::numericValue(margin));
    EXPECT_TRUE(d.calculation().leave(KalkulacijaMP::Field::NovaMarza));
}

TEST_F(ProductFormTest, NewProductStartsWithoutVatCodeAndTheDefaultUnit)
{
    // An insert opens on an empty code. The form is completed only once the name, the code and the
    // VAT code are all filled in.
    FormController* f = openOn("", Request::Insert);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->modeText(), QStringLiteral("Dodajanje zapisa"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("  AŽURIRANJE PODATKOV O IZDELKU"));
    EXPECT_EQ(f->file().record().integer(u"DAVEK"), 0);  // although the dictionary primes 1
    EXPECT_EQ(f->file().record().integer(u"MERSKAENOTA"), 1);
    // The unit's name and the VAT rate come from the entries that belong to the codes in the
    // record: unit 1 reads "kos", and VAT code 0 shows as a zero rate instead of a blank.
    EXPECT_EQ(f->text(at(*f, "SFEM:NAZIVEM")), QStringLiteral("kos"));
    EXPECT_EQ(f->text(at(*f, "SFDDV:STOPNJADDV")), QStringLiteral("0,00 %"));
    EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:EAN")));
    EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:CENABREZDDV")));

    // Left at 0, the VAT code stops the completion with the checker's message.
    f->setValue(at(*f, "ARTIKLI:NAZIV"), txt("Izvijač"));
    // Name and code are filled in before POTRDI because their checks come first. With either one
    // blank the message would name that field and the VAT code would not be reached.
    f->setValue(at(*f, "ARTIKLI:EAN"), txt("N1"));
    f->ok();
    ASSERT_TRUE(anyFormOpen());
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(shown().back(), std::make_pair(QStringLiteral(" INFORMACIJA"),
                                             QStringLiteral("\"Šifra DDV\" podatek mora biti vnešen !")));
    // The focus goes to the field that stopped the completion, so the user can correct it at once.
    EXPECT_EQ(f->focus(), at(*f, "ARTIKLI:DAVEK"));

    // Entering the field proposes SifraDDV, and leaving it runs the VAT check.
    f->fieldSelected(at(*f, "ARTIKLI:DAVEK"));
    // Selecting the field puts the proposed code into the record, but the rate beside it is
    // checked only when the field is accepted, below.
    EXPECT_EQ(f->file().record().integer(u"DAVEK"), 1);
    // The proposal counts as a change although nothing was typed.
    EXPECT_TRUE(f->takeMarkedChange(at(*f, "ARTIKLI:DAVEK")));
    EXPECT_TRUE(f->accept(at(*f, "ARTIKLI:DAVEK")));
    EXPECT_EQ(f->text(at(*f, "SFDDV:STOPNJADDV")), QStringLiteral("22,00 %"));
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    // The name was entered in one field, yet the short name is stored too: "Izvijač" has 7
    // characters, fewer than the 20 the short name takes, so the whole of it goes there.
    EXPECT_EQ(storedProduct("N1").text(u"KRATEKNAZIV"), QStringLiteral("Izvijač"));
    EXPECT_TRUE(records(u"SPRECEN").empty());  // an insert logs nothing
}

TEST_F(ProductFormTest, RequiredNameAndCodeComeBeforeTheVatCode)
{
    // Both rows also leave the VAT code at 0. Exactly one message, naming the blank field, shows
    // that the completion stops at the first missing value and that the VAT code comes last.
    const struct {
        const char* name;
        const char* code;
        const char* prompt;
    } cases[] = {{"", "N1", "Naziv izdelka"}, {"Izvijač", "", "Koda izdelka (EAN)"}};
    for (const auto& c : cases) {
        FormController* f = openOn("", Request::Insert);
        ASSERT_TRUE(f);
        messages_.clear();
        f->setValue(at(*f, "ARTIKLI:NAZIV"), txt(c.name));
        f->setValue(at(*f, "ARTIKLI:EAN"), txt(c.code));
        f->ok();
        ASSERT_EQ(messages_.shown().size(), 1u) << c.prompt;
        EXPECT_EQ(shown().front().second, QStringLiteral("\"%1\" podatek mora biti vnešen !").arg(QString::fromUtf8(c.prompt)));
        // The refused form is still open and must be closed before the next row opens its own.
        f->cancel();
    }
}

TEST_F(ProductFormTest, PricesFollowTheRateAndFillAnEmptyRetailPair)
{
    FormController* f = openOn("", Request::Insert);
    ASSERT_TRUE(f);
    // The VAT code goes in first because the price rows are worked out from its rate: 22 % for
    // code 1.
    ASSERT_TRUE(enter(*f, "ARTIKLI:DAVEK", num(1)));
    ASSERT_TRUE(enter(*f, "ARTIKLI:CENABREZDDV", dec("10")));
    // 10 * 1.22 = 12.2. Both retail prices were still 0, so they take the same pair.
    EXPECT_EQ(price(*f, u"CENAZDDV"), Decimal::numericValue("12.2"));
    EXPECT_EQ(price(*f, u"MPCENABREZDDV"), Decimal(10));
    EXPECT_EQ(price(*f, u"MPCENA"), Decimal::numericValue("12.2"));
    ASSERT_TRUE(enter(*f, "ARTIKLI:CENAZDDV", dec("12.2")));
    // The other direction: 12.2 / 1.22 = 10. Either price of a pair can be typed and the other
    // follows.
    EXPECT_EQ(price(*f, u"CENABREZDDV"), Decimal(10));
    // A retail price that is set is never overwritten by the wholesale price.
    ASSERT_TRUE(enter(*f, "ARTIKLI:CENABREZDDV", dec("11")));
    // The wholesale price is now 11 and 11 * 1.22 = 13.42, while the retail price keeps the 10 it
    // was filled with before.
    EXPECT_EQ(price(*f, u"MPCENABREZDDV"), Decimal(10));
    EXPECT_EQ(price(*f, u"CENAZDDV"), Decimal::numericValue("13.42"));
    // The retail pair on its own.
    ASSERT_TRUE(enter(*f, "ARTIKLI:MPCENABREZDDV", dec("20")));
    EXPECT_EQ(price(*f, u"MPCENA"), Decimal::numericValue("24.4"));
    ASSERT_TRUE(enter(*f, "ARTIKLI:MPCENA", dec("1")));
    // 1 / 1.22 = 0.81967213..., which is kept as 0.819672.
    EXPECT_EQ(price(*f, u"MPCENABREZDDV"), Decimal::numericValue("0.819672"));  // 6 places, half away from zero
    // Fixed and foreign prices derive nothing.
    ASSERT_TRUE(enter(*f, "ARTIKLI:STALNACENASIT", dec("99")));
    // 11 is the wholesale price typed before; the fixed price of 99 has not touched it.
    EXPECT_EQ(price(*f, u"CENABREZDDV"), Decimal(11));
}

TEST_F(ProductFormTest, NewVatCodeKeepsPricesWithoutVatAndRecomputesTheOthers)
{
    // With the price password off, the prices of an existing product are open from the start.
    shell::globals().CeneGeslo = 0;
    // The code can be typed or picked with the button beside it. Both ways must give the same
    // record and the same prices.
    for (const bool byButton : {false, true}) {
        FormController* f = openOn("P1", Request::Change);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->text(at(*f, "LOC:OPISDDV")), QStringLiteral("22,00"));
        if (byButton) {
            // The answers are queued for the picker: a code stands for the rate chosen, and 0 for
            // closing the picker without a choice.
            pickerAnswers_ = {2};
            f->pressButton(at(*f, "ARTIKLI:DAVEK"));
        } else {
            ASSERT_TRUE(enter(*f, "ARTIKLI:DAVEK", num(2)));
        }
        EXPECT_EQ(f->file().record().integer(u"DAVEK"), 2) << byButton;
        EXPECT_EQ(price(*f, u"CENABREZDDV"), Decimal(10));
        // The price without VAT is the fixed point: 10 * 1.095 = 10.95 here, and 12 * 1.095 =
        // 13.14 for the retail pair. Keeping the price with VAT instead would change what the
        // product is sold for without VAT.
        EXPECT_EQ(price(*f, u"CENAZDDV"), Decimal::numericValue("10.95"));
        EXPECT_EQ(price(*f, u"MPCENABREZDDV"), Decimal(12));
        EXPECT_EQ(price(*f, u"MPCENA"), Decimal::numericValue("13.14"));
        EXPECT_EQ(f->text(at(*f, "SFDDV:STOPNJADDV")), QStringLiteral("9,50 %"));
        // The rate beside the code with a decimal comma, as the other figures.
        EXPECT_EQ(f->text(at(*f, "LOC:OPISDDV")), QStringLiteral("9,50"));
        // Nothing is written, so the second round starts again from the stored code 1 and rate
        // 22,00.
        f->cancel();
    }
}

TEST_F(ProductFormTest, VatCodeWithoutRateOpensThePickerAndHoldsTheFocus)
{
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    // Closed without a choice: the code stays as typed, the description is empty.
    pickerAnswers_ = {0};
    // Code 7 has no rate. The check opens the picker, and because that gives no code either, the
    // field is not accepted.
    EXPECT_FALSE(enter(*f, "ARTIKLI:DAVEK", num(7)));
    EXPECT_EQ(pickerCalls_, 1);
    EXPECT_EQ(f->file().record().integer(u"DAVEK"), 7);
    EXPECT_EQ(f->text(at(*f, "LOC:OPISDDV")), QString());
    EXPECT_EQ(f->focus(), at(*f, "ARTIKLI:DAVEK"));
    // The focus can rest on the entry or on its button. After typing it returns to the entry, and
    // after the button it returns to the button, as checked below.
    EXPECT_FALSE(f->fieldButtonFocused());
    // The button beside it, left without a pick: the focus back on the button.
    pickerAnswers_ = {0};
    f->pressButton(at(*f, "ARTIKLI:DAVEK"));
    EXPECT_EQ(pickerCalls_, 2);
    EXPECT_EQ(f->focus(), at(*f, "ARTIKLI:DAVEK"));
    EXPECT_TRUE(f->fieldButtonFocused());
    // The count is set to 1, so the single picker call made by POTRDI brings it to 2.
    pickerCalls_ = 1;
    // POTRDI runs the check too: the picker again, and the form stays open.
    pickerAnswers_ = {0};
    f->ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(pickerCalls_, 2);
    // A chosen rate is taken; during POTRDI's pass no price is recomputed.
    pickerAnswers_ = {2};
    f->ok();
    // The picked rate is in the record, but this press of POTRDI does not complete the form; the
    // window's answer is still Cancelled.
    EXPECT_EQ(f->file().record().integer(u"DAVEK"), 2);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    // 12.2 still belongs to the old 22 %. Had the prices been recomputed in this pass, 10 at 9.5 %
    // would have given 10.95.
    EXPECT_EQ(price(*f, u"CENAZDDV"), Decimal::numericValue("12.2"));
    // The code now has a rate, so the second POTRDI passes the check and writes the record.
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P1").integer(u"DAVEK"), 2);
}

TEST_F(ProductFormTest, PricesOfAnExistingProductAreLockedBehindThePricePassword)
{
    // The four prices are locked when CeneGeslo is 1 and the request is not an insert. A new
    // product has no earlier prices to protect, so an insert leaves them open with either setting.
    const struct {
        std::uint8_t ceneGeslo;
        Request request;
        bool locked;
    } cases[] = {
        {1, Request::Change, true}, {1, Request::View, true},  {0, Request::Change, false},
        {1, Request::Insert, false}, {0, Request::Insert, false},
    };
    for (const auto& c : cases) {
        // The global is set before the opening because the form decides on the lock as it opens.
        shell::globals().CeneGeslo = c.ceneGeslo;
        FormController* f = openOn("P1", c.request);
        ASSERT_TRUE(f);
        for (const char* use : {"ARTIKLI:CENABREZDDV", "ARTIKLI:CENAZDDV", "ARTIKLI:MPCENABREZDDV", "ARTIKLI:MPCENA"})
            EXPECT_EQ(f->isDisabled(at(*f, use)), c.locked) << use << " " << int(c.ceneGeslo);
        // The fixed and the foreign price stay outside the lock for every row.
        EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:STALNACENASIT")));
        EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:CENAMPTUJA")));
        // The code has its own lock, which does not depend on CeneGeslo: it is open for an insert
        // and locked for a change or a view.
        EXPECT_EQ(f->isDisabled(at(*f, "ARTIKLI:EAN")), c.request != Request::Insert);
        f->cancel();
    }
}

TEST_F(ProductFormTest, FocusRulesProposeDefaultsAndSkipTheForeignPrice)
{
    FormController* f = openOn("", Request::Insert);
    ASSERT_TRUE(f);
    // Unit name blank: the default unit is proposed on the focus.
    add(u"SFEM", {{u"SIFRAEM", num(3)}, {u"NAZIVEM", txt("m")}});
    // The default unit is changed after the form has opened with unit 1, so a 3 in the record can
    // only come from the proposal made on the focus.
    shell::globals().SifraEM = 3;
    // A blank unit name is the condition for the proposal, although the record still holds unit 1.
    // Clearing the unit's record makes the name blank.
    f->file(u"SFEM")->record().clear();
    f->fieldSelected(at(*f, "SFEM:NAZIVEM"));
    EXPECT_EQ(f->file().record().integer(u"MERSKAENOTA"), 3);
    EXPECT_EQ(f->text(at(*f, "SFEM:NAZIVEM")), QStringLiteral("m"));
    // No currency: the focus jumps to POTRDI.
    f->fieldSelected(at(*f, "ARTIKLI:CENAMPTUJA"));
    // A foreign price means nothing without a currency, so the field passes the focus on instead
    // of keeping it.
    EXPECT_EQ(f->focus(), FormController::kOkFocus);
    // Margins entered while 0 take the defaults; a margin typed before stays.
    f->fieldSelected(at(*f, "ARTIKLI:MARZANADEBELO"));
    EXPECT_EQ(price(*f, u"MARZANADEBELO"), Decimal(15));
    // The margin is typed before the field is selected: 12.5 is not 0, so the default of 30 must
    // not replace it. Set back to 0, the same field takes the default.
    f->setValue(at(*f, "ARTIKLI:MARZANADROBNO"), dec("12.5"));
    f->fieldSelected(at(*f, "ARTIKLI:MARZANADROBNO"));
    EXPECT_EQ(price(*f, u"MARZANADROBNO"), Decimal::numericValue("12.5"));
    f->setValue(at(*f, "ARTIKLI:MARZANADROBNO"), dec("0"));
    f->fieldSelected(at(*f, "ARTIKLI:MARZANADROBNO"));
    EXPECT_EQ(price(*f, u"MARZANADROBNO"), Decimal(30));
    // Leaving the retail margin goes to POTRDI.
    f->setFocus(0);
    EXPECT_TRUE(f->accept(at(*f, "ARTIKLI:MARZANADROBNO")));
    EXPECT_EQ(f->focus(), FormController::kOkFocus);
    f->cancel();

    // A change request proposes no margins.
    f = openOn("P2", Request::Change);
    ASSERT_TRUE(f);
    f->fieldSelected(at(*f, "ARTIKLI:MARZANADEBELO"));
    // The margin is 0 here as well, but on a stored product that can be its real value, so it
    // stays.
    EXPECT_TRUE(price(*f, u"MARZANADEBELO").isZero());
    f->cancel();
}

TEST_F(ProductFormTest, RetailMinimumAboveWholesaleMinimumWarns)
{
    // The warning needs a wholesale minimum above 0 and a retail minimum greater than it: 10
    // against 5 warns, 10 against 10 does not. A wholesale minimum of 0 counts as not set.
    const struct {
        const char* wholesale;
        const char* retail;
        bool warns;
    } cases[] = {{"5", "10", true}, {"0", "10", false}, {"10", "10", false}, {"10", "5", false}};
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    for (const auto& c : cases) {
        messages_.clear();
        // One form serves all rows, so the wholesale minimum is entered while the retail one still
        // holds the value of the row before. Neither entry may warn unless the row says so.
        ASSERT_TRUE(enter(*f, "ARTIKLI:ZALOGAMINVP", dec(c.wholesale)));
        ASSERT_TRUE(enter(*f, "ARTIKLI:ZALOGAMINMP", dec(c.retail)));
        EXPECT_EQ(titles(), c.warns ? std::vector<QString>{QStringLiteral(" OPOZORILO")} : std::vector<QString>{})
            << c.wholesale << " " << c.retail;
        EXPECT_EQ(price(*f, u"ZALOGAMINMP"), Decimal::numericValue(c.retail));  // stays as typed
    }
}

TEST_F(ProductFormTest, SupplierModeDecodesGroupAndSupplierFromTheCode)
{
    // The mode is set before the first opening because the form also chooses the prompt of the
    // subgroup field by it.
    shell::globals().PodgrupaDobavitelj = 1;
    // This subgroup belongs to group 7, which has no entry of its own. Code 07123... therefore
    // finds its supplier and subgroup and fails on the group alone.
    add(u"SFPODGRU", {{u"SIFRA", num(7)}, {u"PODSIFRA", num(123)}, {u"NAZIV", txt("Brez skupine")}});
    // The first two digits are the group and the next three the supplier, who is also the
    // subgroup: 05123000001 gives group 5 and supplier 123. The rows for 999, 124 and 07 each fail
    // a different one of the three lookups.
    const struct {
        const char* code;
        const char* message;  // empty: decoded
    } cases[] = {
        {"05123000001", ""},
        {"05999000001", " Dobavitelj s šifro 999 ne obstaja !"},
        {"05124000001", " Dobavitelj - PODSKUPINA s šifro 124 ne obstaja !"},
        {"07123000001", " Skupina izdelkov s šifro 7 ne obstaja !"},
        {"0512A000001", ""},  // not five digits: not decoded
    };
    for (const auto& c : cases) {
        FormController* f = openOn("", Request::Insert);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->field(at(*f, "SFPODGRU:NAZIV")).prompt, QStringLiteral("Naziv in šifra DOBAVITELJA:"));
        messages_.clear();
        // An empty message means that the code is accepted, which also holds for 0512A000001. The
        // line after the entry separates that row, which is accepted without filling in group and
        // supplier.
        const bool decoded = QString::fromUtf8(c.message).isEmpty();
        EXPECT_EQ(enter(*f, "ARTIKLI:EAN", txt(c.code)), decoded) << c.code;
        const bool taken = decoded && QString::fromUtf8(c.code) != u"0512A000001";
        // A refused code leaves both fields at 0. Neither is filled in halfway when only the other
        // one was found.
        EXPECT_EQ(f->file().record().integer(u"SKUPINA"), taken ? 5 : 0) << c.code;
        EXPECT_EQ(f->file().record().integer(u"PODSKUPINA"), taken ? 123 : 0) << c.code;
        if (decoded) {
            EXPECT_TRUE(messages_.shown().empty()) << c.code;
            if (taken) {
                // Group and supplier are already known from the code, so the focus passes over
                // them to the unit.
                EXPECT_EQ(f->focus(), at(*f, "SFEM:NAZIVEM"));
            }
        } else {
            ASSERT_EQ(messages_.shown().size(), 1u) << c.code;
            EXPECT_EQ(messages_.shown().front().title, QStringLiteral(" OPOZORILO"));
            EXPECT_EQ(messages_.shown().front().text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages_.shown().front().buttons, QStringList{QStringLiteral("ZAPRI")});
            // The refused code keeps the focus until it is corrected.
            EXPECT_EQ(f->focus(), at(*f, "ARTIKLI:EAN"));
        }
        f->cancel();
    }
    // Outside the supplier mode nothing is decoded.
    shell::globals().PodgrupaDobavitelj = 0;
    FormController* f = openOn("", Request::Insert);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->field(at(*f, "SFPODGRU:NAZIV")).prompt, QStringLiteral("Naziv in šifra podskupine izdelkov:"));
    EXPECT_TRUE(enter(*f, "ARTIKLI:EAN", txt("05123000001")));
    EXPECT_EQ(f->file().record().integer(u"SKUPINA"), 0);
}

TEST_F(ProductFormTest, OpeningShowsTheEntriesOfTheProductsCodes)
{
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->modeText(), QStringLiteral("Spreminjanje zapisa"));
    EXPECT_EQ(f->text(at(*f, "ARTIKLI:NAZIV")), QStringLiteral("Kladivo"));
    EXPECT_EQ(f->text(at(*f, "SFGRUPE:NAZIV")), QStringLiteral("Orodje"));
    EXPECT_EQ(f->text(at(*f, "SFPODGRU:NAZIV")), QStringLiteral("Dobavitelj 123"));
    EXPECT_EQ(f->text(at(*f, "SFEM:NAZIVEM")), QStringLiteral("kos"));
    EXPECT_EQ(f->text(at(*f, "SFDDV:STOPNJADDV")), QStringLiteral("22,00 %"));
    // The product has no currency code, so the name beside it is blank and not left over from
    // another record.
    EXPECT_EQ(f->text(at(*f, "SFVALUTE:NAZIVVALUTE")), QString());
    // The stock tab lists the product's warehouses with their names.
    ASSERT_EQ(f->listCount(), 1);
    // The rows belong to the product the form was opened on: P1 has two warehouses, and P2, opened
    // below, has none.
    ListController* stock = f->list(0);
    ASSERT_TRUE(stock);
    ASSERT_EQ(stock->rowCount(), 2);
    EXPECT_EQ(stock->cellText(0, 0).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(stock->cellText(0, 1).trimmed(), QStringLiteral("Glavno skladišče"));
    EXPECT_EQ(stock->cellText(1, 1).trimmed(), QStringLiteral("Trgovina"));
    EXPECT_EQ(stock->cellText(1, 2).trimmed(), QStringLiteral("7,000"));
    f->cancel();

    f = openOn("P2", Request::View);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->modeText(), QStringLiteral("Pregled zapisa"));
    // A product without a group shows a blank name. Nothing remains from P1, which was open in the
    // same context just before.
    EXPECT_EQ(f->text(at(*f, "SFGRUPE:NAZIV")), QString());
    EXPECT_EQ(f->list(0)->rowCount(), 0);
}

TEST_F(ProductFormTest, SubgroupIsLookedUpWithinTheProductsGroup)
{
    // "Kladiva" exists in groups 5 and 6, and "Lopate" only in 6. A search that ignored the
    // product's group 5 could stop at the wrong "Kladiva" or find "Lopate".
    add(u"SFGRUPE", {{u"SIFRA", num(6)}, {u"NAZIV", txt("Vrt")}});
    add(u"SFPODGRU", {{u"SIFRA", num(6)}, {u"PODSIFRA", num(1)}, {u"NAZIV", txt("Kladiva")}});
    add(u"SFPODGRU", {{u"SIFRA", num(5)}, {u"PODSIFRA", num(1)}, {u"NAZIV", txt("Kladiva")}});
    add(u"SFPODGRU", {{u"SIFRA", num(6)}, {u"PODSIFRA", num(2)}, {u"NAZIV", txt("Lopate")}});
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    const auto& declared = f->field(at(*f, "SFPODGRU:NAZIV")).lookup;
    ASSERT_TRUE(declared.has_value());
    // The lookup is built from the form's own declaration and context, so it works on the form's
    // records, and its results are read from those.
    LookupField lookup(*declared, context_);
    // The beginning of a name is enough and case does not count: "kla" finds "Kladiva".
    EXPECT_EQ(lookup.typeName(QStringLiteral("kla")), TypedName::Found);
    EXPECT_EQ(f->file().record().integer(u"PODSKUPINA"), 1);
    // Both groups number this subgroup 1, so only the group in the subgroup's record shows that
    // the right one was found.
    EXPECT_EQ(f->file(u"SFPODGRU")->record().integer(u"SIFRA"), 5);
    EXPECT_EQ(lookup.typeName(QStringLiteral("Lop")), TypedName::NoMatch);  // group 6's only
    // A name that is not found clears the code. Keeping the 1 from the step before would leave a
    // code that does not fit the text shown.
    EXPECT_EQ(f->file().record().integer(u"PODSKUPINA"), 0);
    // Stepping passes the other group's subgroups.
    ASSERT_EQ(lookup.typeName(QStringLiteral("Dob")), TypedName::Found);
    EXPECT_TRUE(lookup.stepNext());
    EXPECT_EQ(f->file().record().integer(u"PODSKUPINA"), 1);
    // In group 5 the names end with "Kladiva", so the next step is refused instead of going on
    // into group 6.
    EXPECT_FALSE(lookup.stepNext());
    // A code read back is read within the group.
    f->file().record().setInteger(u"PODSKUPINA", 123);
    lookup.targetAccepted();
    EXPECT_EQ(lookup.name(), QStringLiteral("Dobavitelj 123"));
    // The group is read again at each acceptance: after the change to 6, code 2 gives "Lopate",
    // which could not be found while the group was 5.
    f->file().record().setInteger(u"SKUPINA", 6);
    f->file().record().setInteger(u"PODSKUPINA", 2);
    lookup.targetAccepted();
    EXPECT_EQ(lookup.name(), QStringLiteral("Lopate"));
}

TEST_F(ProductFormTest, TheNameGroupSetsTheShortNameAndTheRest)
{
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    const QString name = QStringLiteral("Kladivo tesarsko 500 g, ročaj iz lesa");
    ASSERT_TRUE(enter(*f, "ARTIKLI:NAZIV", name));
    // The cut is made by length and not at a word: the 37 characters split into "Kladivo tesarsko
    // 500" and " g, ročaj iz lesa". The blank at the start of the rest is kept, otherwise the
    // joined name would read "500g".
    EXPECT_EQ(f->text(at(*f, "ARTIKLI:KRATEKNAZIV")), name.left(20));
    EXPECT_EQ(f->file().record().text(u"DRUGIDELNAZIVA"), name.mid(20));
    EXPECT_EQ(f->text(at(*f, "ARTIKLI:NAZIV")), name);
}

TEST_F(ProductFormTest, ViewAndUnchangedChangeWriteNothingAndAnswerCancelled)
{
    for (const Request request : {Request::View, Request::Change}) {
        FormController* f = openOn("P1", request);
        ASSERT_TRUE(f);
        // POTRDI closes the form for both requests. A change without any edit is answered like a
        // view, so the caller can tell that nothing was written.
        f->ok();
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(answer_, Response::Cancelled);
    }
    EXPECT_TRUE(records(u"SPRECEN").empty());
}

TEST_F(ProductFormTest, DuplicateCodeKeepsTheNewProductOpen)
{
    FormController* f = openOn("", Request::Insert);
    ASSERT_TRUE(f);
    f->setValue(at(*f, "ARTIKLI:NAZIV"), txt("Drugo kladivo"));
    f->setValue(at(*f, "ARTIKLI:EAN"), txt("P1"));
    // With a VAT code set, the checks before the write all pass and the duplicate is met only by
    // the write itself.
    f->setValue(at(*f, "ARTIKLI:DAVEK"), num(1));
    f->ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Duplicate Key Error")});
    EXPECT_EQ(storedProduct("P1").text(u"KRATEKNAZIV"), QStringLiteral("Kladivo"));
    f->setValue(at(*f, "ARTIKLI:EAN"), txt("P3"));
    // The form kept the name and the VAT code after the refused write, so a corrected code is all
    // that is needed to complete it.
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P3").text(u"KRATEKNAZIV"), QStringLiteral("Drugo kladivo"));
}

TEST_F(ProductFormTest, NewCodeIsCarriedIntoTheRelatedFiles)
{
    // The related records exist before the change, each under the old code. The loop below would
    // pass without checking anything for a file that has no records.
    add(u"SPRECEN", {{u"EAN", txt("P1")}, {u"VRSTAPRODAJE", txt("ARTIKEL")}});
    add(u"SNSTEV", {{u"EAN", txt("P1")}, {u"SN", txt("SN-1")}});
    add(u"RACPROME", {{u"EAN", txt("P1")}});
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    // The value is set directly, since the field is locked for a change. The way through the
    // password is covered in CodePasswordMakesTheCodeEditableAndTheNewCodeIsCarried.
    f->setValue(at(*f, "ARTIKLI:EAN"), txt("P1-NOVA"));
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    // A code that is not stored gives an empty record, which is how these tests see that a product
    // is gone.
    EXPECT_TRUE(storedProduct("P1").text(u"EAN").isEmpty());
    EXPECT_EQ(storedProduct("P1-NOVA").text(u"KRATEKNAZIV"), QStringLiteral("Kladivo"));
    for (const char16_t* label : {u"ZALOGA", u"SPRECEN", u"SNSTEV", u"DOKPROME", u"RACPROME"})
        for (const Record& r : records(label))
            EXPECT_EQ(r.text(u"EAN"), QStringLiteral("P1-NOVA")) << QString::fromUtf16(label).toStdString();
    // The two stock records were carried over, neither lost nor doubled.
    EXPECT_EQ(records(u"ZALOGA").size(), 2u);
}

TEST_F(ProductFormTest, DeletionIsRefusedWhileLinesNameTheProduct)
{
    messages_.answer(1);  // "Confirm Delete": yes
    // A deletion opens no form: the question, the deletion or refusal, and the answer are all done
    // by the time openOn returns null.
    EXPECT_EQ(openOn("P1", Request::Delete), nullptr);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(storedProduct("P1").text(u"EAN"), QStringLiteral("P1"));
    // The refusal leaves the stock records as well. A deletion that removed them before meeting
    // the lines would leave the product without its stock.
    EXPECT_EQ(records(u"ZALOGA").size(), 2u);
    EXPECT_EQ(titles().front(), QStringLiteral("Confirm Delete"));
    EXPECT_GE(titles().size(), 2u);  // the layer said why

    // A product without such lines goes with its stock and price-change records.
    add(u"ZALOGA", {{u"EAN", txt("P2")}, {u"ENOTA", num(1)}});
    add(u"SPRECEN", {{u"EAN", txt("P2")}, {u"VRSTAPRODAJE", txt("ARTIKEL")}});
    messages_.answer(1);
    EXPECT_EQ(openOn("P2", Request::Delete), nullptr);
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_TRUE(storedProduct("P2").text(u"EAN").isEmpty());
    // The stock record of P2 is gone, and the two that remain are those of P1.
    EXPECT_EQ(records(u"ZALOGA").size(), 2u);
    EXPECT_TRUE(records(u"SPRECEN").empty());
}

TEST_F(ProductFormTest, TwinServesOnlyTheViewRequest)
{
    const struct {
        Request request;
        const char* text;
    } cases[] = {
        {Request::Insert, "This form cannot be used to insert a record"},
        {Request::Change, "This form cannot be used to update a record"},
        {Request::Delete, "This form cannot be used to delete a record"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        // Each of these requests is refused before a form opens, with one message and the answer
        // Cancelled, so the caller is not left waiting.
        EXPECT_EQ(openOn("P1", c.request, products::UpdateARTIKLISkupine), nullptr);
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("Invalid Request"), QString::fromUtf8(c.text)}}));
    }
    EXPECT_EQ(storedProduct("P1").text(u"EAN"), QStringLiteral("P1"));
    EXPECT_EQ(records(u"ARTIKLI").size(), 2u);

    FormController* f = openOn("P1", Request::View, products::UpdateARTIKLISkupine);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->declaration().okCaption, QStringLiteral("V redu"));
    // The twin does not declare the retail price at all, so the lookup of the field gives -1.
    EXPECT_EQ(f->fieldIndex(u"ARTIKLI:MPCENA"), -1);
    EXPECT_EQ(f->text(at(*f, "SFPODGRU:NAZIV")), QStringLiteral("Dobavitelj 123"));
    // Unlike the main form, which locks the code for a view, the twin leaves it open.
    EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:EAN")));
    f->ok();
    EXPECT_EQ(answer_, Response::Cancelled);
}

TEST_F(ProductFormTest, CalculationAndPasswordButtonsFollowTheRequest)
{
    const struct {
        Request request;
        std::uint8_t ceneGeslo;
        bool calculation;
        bool pricePassword;
        bool codePassword;
    } cases[] = {
        {Request::Change, 1, true, true, true},
        {Request::Change, 0, true, false, true},  // prices open at once: no price password
        {Request::Insert, 1, true, false, false},
        {Request::View, 1, false, false, false},
        {Request::View, 0, false, false, false},
    };
    // The calculation is offered for a change or an insert. The price password needs a change with
    // CeneGeslo 1, since otherwise there is nothing locked, and the code password needs a change.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.request) << " " << int(c.ceneGeslo));
        shell::globals().CeneGeslo = c.ceneGeslo;
        FormController* f = openOn(c.request == Request::Insert ? "" : "P1", c.request);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->declaration().buttons.size(), 2u);
        EXPECT_EQ(f->declaration().buttons[0].caption, QStringLiteral(" KALKULACIJA CENE"));
        EXPECT_EQ(f->declaration().buttons[1].caption, QStringLiteral(" SPREMEMBA CENE"));
        EXPECT_EQ(f->isButtonEnabled(0), c.calculation);
        EXPECT_EQ(f->isButtonEnabled(1), c.pricePassword);
        EXPECT_EQ(f->isFieldButtonEnabled(at(*f, "ARTIKLI:EAN")), c.codePassword);
        EXPECT_TRUE(f->isFieldButtonEnabled(at(*f, "ARTIKLI:DAVEK")));
        // A disabled button opens nothing.
        f->press(0);
        EXPECT_EQ(KalkulacijaMPDialog::openFor(context_) != nullptr, c.calculation);
        if (auto* d = KalkulacijaMPDialog::openFor(context_))
            closeDialog(d);
        f->press(1);
        f->pressButton(at(*f, "ARTIKLI:EAN"));
        // Both password buttons were pressed, and openFor tells only that some password window is
        // open, so the check joins the two conditions. The loop below then closes as many as were
        // opened.
        EXPECT_EQ(GesloArtDialog::openFor(context_) != nullptr, c.pricePassword || c.codePassword);
        while (auto* d = GesloArtDialog::openFor(context_))
            closeDialog(d);
        f->cancel();
    }
}

TEST_F(ProductFormTest, CalculationResultGoesIntoTheFormOnlyWhenWorkedOutAndConfirmedInThatCall)
{
    // The cost is 10, the same as the wholesale price of P1, so a margin of 25 gives 10 * 1.25 =
    // 12.5 without VAT and 12.5 * 1.22 = 15.25 with it.
    shell::globals().NETONABAVNACENA = Decimal(10);
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->isDisabled(at(*f, "ARTIKLI:CENABREZDDV")));  // the calculation works all the same

    // Worked out, then "PREKLIČI": nothing taken.
    KalkulacijaMPDialog* d = openCalculation(*f);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->calculation().product().ean.trimmed(), QStringLiteral("P1"));
    EXPECT_EQ(d->calculation().value(KalkulacijaMP::Field::CenaBrezDdv), Decimal(10));
    workOutMargin(*d, "25");
    // The results were worked out but not confirmed. Both steps are needed, and they must happen
    // in the same opening.
    d->pressPreklici();
    QApplication::processEvents();
    EXPECT_EQ(price(*f, u"CENABREZDDV"), Decimal(10));
    EXPECT_EQ(price(*f, u"MPCENABREZDDV"), Decimal(12));
    // "POTRDI" without a row, the shared values still holding the last call's results:
    // nothing taken either.
    d = openCalculation(*f);
    ASSERT_TRUE(d);
    d->pressPotrdi();
    QApplication::processEvents();
    EXPECT_EQ(price(*f, u"CENABREZDDV"), Decimal(10));
    EXPECT_TRUE(price(*f, u"MARZANADROBNO").isZero());
    // Confirming without working anything out does not even mark the form as changed, so POTRDI
    // would still write nothing.
    EXPECT_FALSE(f->changed());

    // Worked out and confirmed: both price pairs and both margins, though locked.
    d = openCalculation(*f);
    ASSERT_TRUE(d);
    workOutMargin(*d, "25");
    d->pressPotrdi();
    QApplication::processEvents();
    for (const char16_t* name : {u"CENABREZDDV", u"MPCENABREZDDV"})
        EXPECT_EQ(price(*f, name), Decimal::numericValue("12.5")) << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"CENAZDDV", u"MPCENA"})
        EXPECT_EQ(price(*f, name), Decimal::numericValue("15.25")) << QString::fromUtf16(name).toStdString();
    for (const char16_t* name : {u"MARZANADEBELO", u"MARZANADROBNO"})
        EXPECT_EQ(price(*f, name), Decimal(25)) << QString::fromUtf16(name).toStdString();
    // The calculation writes past the lock without opening it: the prices still cannot be typed
    // without the password.
    EXPECT_TRUE(f->isDisabled(at(*f, "ARTIKLI:CENABREZDDV")));
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P1").decimal(u"MPCENA"), Decimal::numericValue("15.25"));
    EXPECT_EQ(records(u"SPRECEN").size(), 1u);  // the changed price is logged with the write
}

TEST_F(ProductFormTest, AnswerArrivingAfterTheFormClosedChangesNothing)
{
    shell::globals().GesloDostopa = digestOf(u"TAJNOST");
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    KalkulacijaMPDialog* calculation = openCalculation(*f);
    ASSERT_TRUE(calculation);
    f->press(1);
    ASSERT_TRUE(GesloArtDialog::openFor(context_));
    // The form closes while both windows it opened are still there. Their answers come later and
    // must find that the form is gone.
    f->cancel();
    ASSERT_FALSE(anyFormOpen());
    answerPassword(context_, "tajnost");
    workOutMargin(*calculation, "25");
    calculation->pressPotrdi();
    QApplication::processEvents();
    // The record in memory is checked as well as the stored one, since a late answer could have
    // changed the first without writing it.
    EXPECT_EQ(file(u"ARTIKLI").record().decimal(u"CENABREZDDV"), Decimal(10));
    EXPECT_EQ(storedProduct("P1").decimal(u"CENABREZDDV"), Decimal(10));
    EXPECT_TRUE(records(u"SPRECEN").empty());
}

TEST_F(ProductFormTest, PricePasswordUnlocksThePricesOfThisFormEachTimeItIsGiven)
{
    shell::globals().GesloDostopa = digestOf(u"TAJNOST");
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    const struct {
        const char* typed;
        bool unlocked;
    } steps[] = {{"napak", false}, {"tajnost", true}, {"napak", false}, {"Tajnost  ", true}, {"", false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        // The focus starts on the name, so a wrong password can be seen to leave it there and a
        // right one to move it to the first price.
        f->setFocus(at(*f, "ARTIKLI:NAZIV"));
        f->press(1);
        answerPassword(context_, s.typed);  // a new window each time, its entry empty
        for (const char* use : {"ARTIKLI:CENABREZDDV", "ARTIKLI:CENAZDDV", "ARTIKLI:MPCENABREZDDV", "ARTIKLI:MPCENA"})
            EXPECT_EQ(f->isDisabled(at(*f, use)), !s.unlocked) << use;
        EXPECT_FALSE(f->isDisabled(at(*f, "ARTIKLI:STALNACENASIT")));
        EXPECT_EQ(f->focus(), at(*f, s.unlocked ? "ARTIKLI:CENABREZDDV" : "ARTIKLI:NAZIV"));
    }
    EXPECT_TRUE(messages_.shown().empty());

    // Given in another window's form, the password leaves this form locked.
    platform::ui::WindowContext other(env_, QStringLiteral("other"));
    // The second window has its own file objects, so P2 is fetched here by its key before the form
    // opens on it, without disturbing P1 in the first window.
    auto& otherProducts = *other.data().file(u"ARTIKLI");
    ASSERT_EQ(otherProducts.open(), Status::Ok);
    otherProducts.record().setText(u"EAN", QStringLiteral("P2"));
    ASSERT_EQ(otherProducts.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
    products::UpdateARTIKLI(other, Request::Change, [](Response) {});
    ASSERT_EQ(otherProducts.close(), Status::Ok);
    FormController* second = FormController::topmost(other);
    ASSERT_TRUE(second);
    second->press(1);
    answerPassword(other, "tajnost");
    EXPECT_FALSE(second->isDisabled(second->fieldIndex(u"ARTIKLI:CENABREZDDV")));
    // The last step above was a blank entry, which left this form locked. The password given in
    // the other window must not change that.
    EXPECT_TRUE(f->isDisabled(at(*f, "ARTIKLI:CENABREZDDV")));
    second->cancel();

    // The unlocked prices are edited as usual.
    f->press(1);
    answerPassword(context_, "tajnost");
    ASSERT_TRUE(enter(*f, "ARTIKLI:CENABREZDDV", dec("11")));
    EXPECT_EQ(price(*f, u"CENAZDDV"), Decimal::numericValue("13.42"));
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P1").decimal(u"CENAZDDV"), Decimal::numericValue("13.42"));
}

TEST_F(ProductFormTest, CodePasswordMakesTheCodeEditableAndTheNewCodeIsCarried)
{
    shell::globals().GesloDostopa = digestOf(u"TAJNOST");
    FormController* f = openOn("P1", Request::Change);
    ASSERT_TRUE(f);
    const int code = at(*f, "ARTIKLI:EAN");
    const struct {
        const char* typed;
        bool editable;
    } steps[] = {{"napak", false}, {"TAJNOST", true}, {"tajnos", false}, {"tajnost", true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        // As with the prices, the focus starts on the name, so it can be seen to move only when
        // the code is unlocked.
        f->setFocus(at(*f, "ARTIKLI:NAZIV"));
        f->pressButton(code);
        answerPassword(context_, s.typed);
        EXPECT_EQ(f->isDisabled(code), !s.editable);
        EXPECT_EQ(f->focus(), s.editable ? code : at(*f, "ARTIKLI:NAZIV"));
        // The price password is a separate one.
        EXPECT_TRUE(f->isDisabled(at(*f, "ARTIKLI:CENABREZDDV")));
    }
    // The last step matched, so the code is open for this entry.
    ASSERT_TRUE(enter(*f, "ARTIKLI:EAN", txt("P1-NOVA")));
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P1-NOVA").text(u"KRATEKNAZIV"), QStringLiteral("Kladivo"));
    for (const Record& r : records(u"ZALOGA"))
        EXPECT_EQ(r.text(u"EAN"), QStringLiteral("P1-NOVA"));
}

TEST_F(ProductFormTest, FormsAreStartedByName)
{
    // The names are known only after this call. A name that was not installed gives null, so a
    // caller must test the pointer before starting the form.
    products::installProductForms();
    for (const char16_t* name : {u"UpdateARTIKLI", u"UpdateARTIKLISkupine"})
        EXPECT_NE(shell::windowProcedure(name), nullptr);
    EXPECT_EQ(shell::windowProcedure(u"UpdateNIKOGAR"), nullptr);
    FormController* f = openOn("P1", Request::View, *shell::windowProcedure(u"UpdateARTIKLI"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->declaration().procedure, QStringLiteral("UpdateARTIKLI"));
}

// The unit and the VAT rates cannot be read (as when the server is away): the unit's
// proposal leaves the product's unit, and the VAT code is neither taken nor sent to the
// picker; each says why (error 91).
TEST_F(ProductFormTest, AUnitOrVatRateThatCannotBeReadLeavesTheProductsCodes)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingReads;
    // Reads fail only for the unit and VAT rate tables, and only while the switch below is on. The
    // product itself can still be read.
    FailingReads::tables = {QStringLiteral("sfem"), QStringLiteral("sfddv")};
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        testsupport::failingReadConnections());
    {
        platform::ui::WindowContext failing(failingEnv, QStringLiteral("failing"));
        auto& products = *failing.data().file(u"ARTIKLI");
        ASSERT_EQ(products.open(), Status::Ok);
        products.record().setText(u"EAN", QStringLiteral("P1"));
        ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        // Switched on after the product is fetched and before the form opens, so the opening
        // already runs into the failing reads.
        FailingReads::failing = true;
        products::UpdateARTIKLI(failing, Request::Change, [](Response) {});
        ASSERT_EQ(products.close(), Status::Ok);
        FormController* f = FormController::topmost(failing);
        ASSERT_TRUE(f);
        // What the opening reported is dropped, so the count of 2 below covers just the unit's
        // proposal and the VAT check.
        messages_.clear();
        // Unit 2 differs from the product's unit 1, so a proposal taken without a successful read
        // would show in the record.
        shell::globals().SifraEM = 2;
        f->file(u"SFEM")->record().clear();
        f->fieldSelected(at(*f, "SFEM:NAZIVEM"));
        EXPECT_EQ(f->file().record().integer(u"MERSKAENOTA"), 1);
        // The field is marked as changed so that leaving it runs the check although the code is
        // still 1.
        f->markChanged(at(*f, "ARTIKLI:DAVEK"));
        EXPECT_FALSE(f->accept(at(*f, "ARTIKLI:DAVEK")));
        // A failed read is not the same as a code without a rate: code 7 opens the picker in an
        // earlier test, while here the field is refused with a message only.
        EXPECT_EQ(pickerCalls_, 0);
        EXPECT_EQ(f->file().record().integer(u"DAVEK"), 1);
        ASSERT_EQ(messages_.shown().size(), 2u);
        for (const platform::Message& m : messages_.shown())
            EXPECT_TRUE(m.text.contains(QStringLiteral("Oznaka napake: 91"))) << m.text.toStdString();
        // Reads work again before the form is given up, so its closing does not add failures of
        // its own.
        FailingReads::failing = false;
        f->abandon();
    }
    // The list is static and outlives this test, so it is emptied for those that follow.
    FailingReads::tables.clear();
}

}  // namespace test_productform
