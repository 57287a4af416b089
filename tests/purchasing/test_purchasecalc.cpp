// The price calculations of a receipt line: their rows and groups, what each call
// answers its own caller, the VAT record read for the request, and their windows.

#include "purchasing/purchasecalc.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

#include "platform/config/inifile.h"
#include "platform/ui/placement.h"
#include "products/calcentries.h"
#include "shell/calculator.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_purchasecalc {

using platform::Decimal;
using purchasing::KalkulacijaMPpriNabavi;
using purchasing::KalkulacijaVPpriNabavi;
using purchasing::PurchaseCalcAnswer;
using purchasing::PurchaseCalcDialog;
using purchasing::PurchaseCalcRequest;
using Group = purchasing::PurchaseCalculation::Group;
using Field = purchasing::PurchaseCalculation::Field;

Decimal dec(const char* text)
{
    return Decimal::parse(text).value();
}

// The real data files with VAT rates 22 % (code 1) and 9.5 % (code 2); the shared
// values of the price calculations given back after each test.
class PurchaseCalcTest : public testsupport::WindowTest {
protected:
    // The shared values are copied before the body runs, so a test may overwrite them through
    // shared() or a calculation's proposals. The two VAT records are real rows of SFDDV, which
    // lets forProduct find code 1 or 2 and miss code 7.
    PurchaseCalcTest() : saved_(shell::globals())
    {
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", dec("9.5")}});
        context_.window = &window_;
    }
    // Windows are closed and their events processed before the shared values are put back. In the
    // other order, a value written by a closing window would survive into the next test.
    ~PurchaseCalcTest() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
        shell::globals() = saved_;
    }

    // n = 10 at 22 %, the line's margin 30, the product at 12.5 / 15.25, dealer 11 / 13.42.
    static PurchaseCalcRequest request(const char* net = "10")
    {
        PurchaseCalcRequest r;
        r.ean = QStringLiteral("3830001");
        r.naziv = QStringLiteral("Izdelek");
        r.sifraDdv = 1;
        r.stopnjaDdv = dec("22");
        r.netoNabavnaCena = dec(net);
        // This price has five places and cenaBrezDdv below has six, so the tests can see the cut
        // to four: 9.87654 comes back as 9.8765 and 12.500049 opens as 12.5.
        r.zadnjaNabCena = dec("9.87654");
        // This margin opens the new margin field of each group, retail, wholesale and dealer
        // alike. The three margins below it differ on purpose, so a group opening at 20, 15 or 10
        // instead of 30 would show.
        r.marza = dec("30");
        r.marzaNaDrobno = dec("20");
        r.marzaNaDebelo = dec("15");
        r.marzaDealer = dec("10");
        r.cenaBrezDdv = dec("12.500049");
        r.cenaZDdv = dec("15.25");
        r.dealerCenaBrezDdv = dec("11");
        r.dealerCenaZDdv = dec("13.42");
        return r;
    }

    // Enters a field, types a value and leaves it; whether its row ran.
    template <class Calc>
    static bool set(Calc& calc, Group group, Field field, const char* value)
    {
        // The order is part of the contract: a field left without being entered runs no row, and
        // type alone only puts the value in the field. The result is that of leave, so a caller
        // can tell a value that was merely stored from one that recomputed its group.
        calc.enter(group, field);
        calc.type(group, field, dec(value));
        return calc.leave(group, field);
    }

    shell::Globals& shared() { return shell::globals(); }

    QWidget window_;

private:
    shell::Globals saved_;
};

TEST_F(PurchaseCalcTest, RetailRowsWorkTheGroupOutFromTheLinesNetPrice)
{
    KalkulacijaMPpriNabavi calc(request());
    // Opening: the product's prices to 4 places, the line's margin.
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaBrezDdv), dec("12.5"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaZDdv), dec("15.25"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::NovaMarza), dec("30"));
    EXPECT_FALSE(calc.hasGroup(Group::NaDebelo));

    // The worked example: margin 25 over 10 at 22 %, then the price with VAT 18.30.
    ASSERT_TRUE(set(calc, Group::NaDrobno, Field::NovaMarza, "25"));
    // Margin 25 gives 10 x 1.25 = 12.5 and 12.5 x 1.22 = 15.25, the same prices the group opened
    // with. That the row ran is therefore shown by the assertion on set, not by these two values.
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaBrezDdv), dec("12.5"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaZDdv), dec("15.25"));
    ASSERT_TRUE(set(calc, Group::NaDrobno, Field::CenaZDdv, "18.3"));
    // Backwards from the price with VAT: 18.3 / 1.22 = 15, and 15 over the net 10 is a margin of
    // 50.
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaBrezDdv), dec("15"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::NovaMarza), dec("50"));
    // The price without VAT: margin and price with VAT follow, to 2 and 4 places.
    ASSERT_TRUE(set(calc, Group::NaDrobno, Field::CenaBrezDdv, "13.33333"));
    // The typed price is itself cut to four places. The margin is (13.3333 - 10) / 10 = 33.333 %,
    // kept as 33.33, and the price with VAT is 13.3333 x 1.22 = 16.266626, kept as 16.2666.
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaBrezDdv), dec("13.3333"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::NovaMarza), dec("33.33"));
    EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaZDdv), dec("16.2666"));

    // The answer carries the fields as the last row left them; the results of the two earlier rows
    // are gone.
    const PurchaseCalcAnswer a = calc.confirm();
    EXPECT_TRUE(a.confirmed);
    EXPECT_FALSE(a.cancelled);
    EXPECT_EQ(a.cenaBrezDdv, dec("13.3333"));
    EXPECT_EQ(a.cenaZDdv, dec("16.2666"));
    EXPECT_EQ(a.marza, dec("33.33"));
}

TEST_F(PurchaseCalcTest, GuardsRecomputeNothingAndConfirmNothing)
{
    // The flag runs is used twice: as the expected result of leaving the field, and as the
    // expected confirmed of the answer. The last three texts are the whole group afterwards, so a
    // case also proves which fields stayed untouched.
    struct Case {
        const char* net;
        Field field;
        const char* typed;
        bool runs;
        const char *margin, *price, *gross;
    };
    // A refused value still stays in its own field, for example margin -5 beside the old 12.5 and
    // 15.25. With n = 0 a margin cannot be derived, since that would divide by zero, so it keeps
    // 30 while 20 x 1.22 = 24.4 and 24.4 / 1.22 = 20 are worked out. A margin of 40 over 0 gives
    // prices of 0 and still counts as a run.
    const Case cases[] = {
        // a margin of 0 or below leaves both prices; so do prices of 0
        {"10", Field::NovaMarza, "0", false, "0", "12.5", "15.25"},
        {"10", Field::NovaMarza, "-5", false, "-5", "12.5", "15.25"},
        {"10", Field::CenaBrezDdv, "0", false, "30", "0", "15.25"},
        {"10", Field::CenaZDdv, "0", false, "30", "12.5", "0"},
        // n = 0: the margin keeps its value, the price steps still run
        {"0", Field::CenaBrezDdv, "20", true, "30", "20", "24.4"},
        {"0", Field::CenaZDdv, "24.4", true, "30", "20", "24.4"},
        {"0", Field::NovaMarza, "40", true, "40", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.net) + " / " + c.typed);
        // Each case gets a new calculation, because a row that ran in an earlier case would
        // otherwise make a later confirm count.
        KalkulacijaMPpriNabavi calc(request(c.net));
        EXPECT_EQ(set(calc, Group::NaDrobno, c.field, c.typed), c.runs);
        EXPECT_EQ(calc.value(Group::NaDrobno, Field::NovaMarza), dec(c.margin));
        EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaBrezDdv), dec(c.price));
        EXPECT_EQ(calc.value(Group::NaDrobno, Field::CenaZDdv), dec(c.gross));
        // Confirming is not enough to have the prices taken: without a row that ran, the answer
        // stays unconfirmed even though a field was changed.
        EXPECT_EQ(calc.confirm().confirmed, c.runs);
    }
    // A field left without being entered runs nothing.
    KalkulacijaMPpriNabavi calc(request());
    EXPECT_FALSE(calc.leave(Group::NaDrobno, Field::NovaMarza));
}

TEST_F(PurchaseCalcTest, CancelAfterChangesIsNeverTakenButLeavesTheProposals)
{
    KalkulacijaVPpriNabavi calc(request());
    ASSERT_TRUE(set(calc, Group::NaDebelo, Field::NovaMarza, "25"));
    // The dealer price 12 over the net 10 gives a dealer margin of 20, the value expected in
    // DealerMarza below.
    ASSERT_TRUE(set(calc, Group::Distribucija, Field::CenaBrezDdv, "12"));
    const PurchaseCalcAnswer a = calc.cancel();
    EXPECT_FALSE(a.confirmed);
    EXPECT_TRUE(a.cancelled);
    // Closed once: nothing after the cancel changes the answer.
    EXPECT_FALSE(set(calc, Group::NaDebelo, Field::NovaMarza, "40"));
    // The first close decides the answer. A confirm after it still reports the cancel, and the
    // margin 40 typed in between does not reach the proposals either.
    EXPECT_TRUE(calc.confirm().cancelled);

    // The proposals are written although the calculation was cancelled. The price fields take the
    // wholesale group, 10 x 1.25 = 12.5 and 15.25 with VAT, not the dealer price 12; the net price
    // and the last purchase price go along with them.
    calc.leaveProposals(shared());
    EXPECT_EQ(shared().MarzaNaDebelo, dec("25"));
    EXPECT_EQ(shared().DealerMarza, dec("20"));
    EXPECT_EQ(shared().CENABREZDDV, dec("12.5"));
    EXPECT_EQ(shared().CENAZDDV, dec("15.25"));
    EXPECT_EQ(shared().NETONABAVNACENA, dec("10"));
    EXPECT_EQ(shared().ZADNJANABCENA, dec("9.8765"));

    // Confirmed without any row: not taken, not cancelled (an earlier answer stands).
    KalkulacijaVPpriNabavi idle(request());
    // Both flags false is a third outcome beside confirmed and cancelled, and a caller has to tell
    // all three apart.
    const PurchaseCalcAnswer b = idle.confirm();
    EXPECT_FALSE(b.confirmed);
    EXPECT_FALSE(b.cancelled);
}

TEST_F(PurchaseCalcTest, WholesaleGroupsAreIndependent)
{
    KalkulacijaVPpriNabavi calc(request());
    EXPECT_FALSE(calc.hasGroup(Group::NaDrobno));
    // The dealer group opens with the product's own dealer prices but with the line's margin of
    // 30, not the product's dealer margin of 10.
    EXPECT_EQ(calc.value(Group::Distribucija, Field::CenaBrezDdv), dec("11"));
    EXPECT_EQ(calc.value(Group::Distribucija, Field::CenaZDdv), dec("13.42"));
    EXPECT_EQ(calc.value(Group::Distribucija, Field::NovaMarza), dec("30"));

    // A new dealer margin: only the dealer prices move.
    ASSERT_TRUE(set(calc, Group::Distribucija, Field::NovaMarza, "12"));
    // 10 x 1.12 = 11.2, and 11.2 x 1.22 = 13.664. The wholesale fields are read as well, since a
    // row working on the wrong group would otherwise go unnoticed.
    EXPECT_EQ(calc.value(Group::Distribucija, Field::CenaBrezDdv), dec("11.2"));
    EXPECT_EQ(calc.value(Group::Distribucija, Field::CenaZDdv), dec("13.664"));
    EXPECT_EQ(calc.value(Group::NaDebelo, Field::CenaBrezDdv), dec("12.5"));
    EXPECT_EQ(calc.value(Group::NaDebelo, Field::CenaZDdv), dec("15.25"));
    EXPECT_EQ(calc.value(Group::NaDebelo, Field::NovaMarza), dec("30"));
    // And the wholesale price with VAT: only the wholesale group.
    ASSERT_TRUE(set(calc, Group::NaDebelo, Field::CenaZDdv, "18.3"));
    EXPECT_EQ(calc.value(Group::NaDebelo, Field::NovaMarza), dec("50"));
    EXPECT_EQ(calc.value(Group::Distribucija, Field::NovaMarza), dec("12"));

    // One answer carries both groups: the plain price fields and marza come from the wholesale
    // group, the dealer fields from the distribution group.
    const PurchaseCalcAnswer a = calc.confirm();
    EXPECT_TRUE(a.confirmed);
    EXPECT_EQ(a.cenaBrezDdv, dec("15"));
    EXPECT_EQ(a.cenaZDdv, dec("18.3"));
    EXPECT_EQ(a.marza, dec("50"));
    EXPECT_EQ(a.dealerCenaBrezDdv, dec("11.2"));
    EXPECT_EQ(a.dealerCenaZDdv, dec("13.664"));
    EXPECT_EQ(a.dealerMarza, dec("12"));
}

TEST_F(PurchaseCalcTest, TheRequestReadsTheProductsOwnVatRecord)
{
    // The list showed a 9.5 % line last: the SFDDV buffer stands on code 2.
    platform::data::FileAccess& sfddv = file(u"SFDDV");
    ASSERT_EQ(sfddv.open(), platform::data::Status::Ok);
    // The key field is filled first and fetch then reads the record by that key. This leaves the
    // 9.5 % rate in the shared buffer, which a request taking the buffer as it stands would pick
    // up wrongly.
    sfddv.record().setInteger(u"SIFRADDV", 2);
    ASSERT_EQ(sfddv.fetch(u"SFDDV:SIFRADDVKLJUC"), platform::data::Status::Ok);

    // The product is built in the record buffer and not stored; forProduct is handed this record
    // and takes the product's fields from it.
    platform::data::Record& product = file(u"ARTIKLI").record();
    product.clear();
    product.setText(u"EAN", QStringLiteral("3830001"));
    product.setText(u"KRATEKNAZIV", QStringLiteral("Vijak"));
    product.setText(u"DRUGIDELNAZIVA", QStringLiteral("M8 x 40"));
    product.setInteger(u"DAVEK", 1);
    product.setDecimal(u"CENABREZDDV", dec("12.5"));
    product.setDecimal(u"DEALERCENAZDDV", dec("13.42"));
    product.setDecimal(u"MARZADEALER", dec("10"));
    const PurchaseCalcRequest r = PurchaseCalcRequest::forProduct(context_.data(), product);
    EXPECT_EQ(r.sifraDdv, 1);
    EXPECT_EQ(r.stopnjaDdv, dec("22"));
    EXPECT_FALSE(r.vatMissing);
    // The two parts of the name are set apart by a run of blanks rather than a single space, so
    // the comparison depends on the exact number of blanks.
    EXPECT_EQ(r.naziv, QStringLiteral("Vijak               M8 x 40"));
    EXPECT_EQ(r.cenaBrezDdv, dec("12.5"));
    EXPECT_EQ(r.dealerCenaZDdv, dec("13.42"));
    EXPECT_EQ(r.marzaDealer, dec("10"));
    // The list's buffer is given back, still open.
    EXPECT_EQ(sfddv.record().decimal(u"STOPNJADDV"), dec("9.5"));
    EXPECT_TRUE(sfddv.isOpen());

    product.setInteger(u"DAVEK", 7);
    // With a code that has no record, the rate must come out as 0 together with the flag. A rate
    // left over from the previous lookup would give believable but wrong prices.
    const PurchaseCalcRequest missing = PurchaseCalcRequest::forProduct(context_.data(), product);
    EXPECT_TRUE(missing.vatMissing);
    EXPECT_EQ(missing.stopnjaDdv, dec("0"));
    (void)sfddv.close();
}

TEST_F(PurchaseCalcTest, TwoContextsCalculatingAtOnceEachAnswerTheirOwnCaller)
{
    // Both contexts share one data environment but have their own name and window, so the dialogs
    // can only be told apart by their context.
    platform::ui::WindowContext other(env_, QStringLiteral("other"));
    QWidget otherWindow;
    other.window = &otherWindow;

    // An empty optional means the callback has not been called yet, which is how the test sees
    // that one window's answer does not reach the other caller. The lambdas hold these by
    // reference, so they are declared before the windows open.
    std::optional<PurchaseCalcAnswer> first, second;
    purchasing::openKalkulacijaMPpriNabavi(context_, request(), [&](const PurchaseCalcAnswer& a) { first = a; });
    PurchaseCalcRequest wholesale = request("8");
    purchasing::openKalkulacijaVPpriNabavi(other, wholesale, [&](const PurchaseCalcAnswer& a) { second = a; });
    PurchaseCalcDialog* mine = PurchaseCalcDialog::openFor(context_);
    PurchaseCalcDialog* theirs = PurchaseCalcDialog::openFor(other);
    ASSERT_TRUE(mine && theirs);
    ASSERT_NE(mine, theirs);
    EXPECT_EQ(mine->kind(), PurchaseCalcDialog::Kind::Retail);
    EXPECT_EQ(theirs->kind(), PurchaseCalcDialog::Kind::Wholesale);

    ASSERT_TRUE(set(mine->calculation(), Group::NaDrobno, Field::NovaMarza, "25"));
    ASSERT_TRUE(set(theirs->calculation(), Group::NaDebelo, Field::NovaMarza, "50"));
    // The other context confirms first, then this one cancels.
    theirs->pressConfirm();
    QApplication::processEvents();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(first.has_value());
    EXPECT_TRUE(second->confirmed);
    // From the second request's own net price: 8 x 1.5 = 12, and 12 x 1.22 = 14.64. Net 10 would
    // have given 15.
    EXPECT_EQ(second->cenaBrezDdv, dec("12"));
    EXPECT_EQ(second->cenaZDdv, dec("14.64"));
    EXPECT_EQ(second->marza, dec("50"));

    mine->pressCancel();
    QApplication::processEvents();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->cancelled);
    EXPECT_FALSE(first->confirmed);
    // A cancelled answer still carries the worked prices, here 10 x 1.25 = 12.5, so a caller must
    // look at the flags before taking them.
    EXPECT_EQ(first->cenaBrezDdv, dec("12.5"));
    // The other's answer stays its own.
    EXPECT_TRUE(second->confirmed);
    EXPECT_EQ(second->marza, dec("50"));
}

TEST_F(PurchaseCalcTest, WindowsShowTheirGroupsButtonsAndTheCalculator)
{
    struct Case {
        PurchaseCalcDialog::Kind kind;
        const char* title;
        std::vector<QString> groups;
        const char *confirm, *cancel, *f8;
    };
    // Titles and captions are compared with their leading and trailing blanks. The confirm and
    // calculator captions differ between the two windows and serve below to find the buttons, so a
    // changed caption fails the lookup as well.
    const Case cases[] = {
        {PurchaseCalcDialog::Kind::Retail,
         " KALKULACIJA - PRODAJA NA DROBNO",
         {QStringLiteral(" NABAVNA CENA IZDELKA "), QStringLiteral("  DDV  "), QStringLiteral("  IZRAČUNI ")},
         "POTRDI",
         "PREKLIČI",
         "   [F8]"},
        {PurchaseCalcDialog::Kind::Wholesale,
         " KALKULACIJA - ZADAVER ED EVUZIV",
         {QStringLiteral(" NABAVNA CENA IZDELKA "), QStringLiteral("  DDV  "), QStringLiteral("   NA DEBELO "),
          QStringLiteral("   DISTRIBUCIJA ")},
         "V redu",
         "Prekliči",
         "  [F8]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<PurchaseCalcAnswer> answer;
        if (c.kind == PurchaseCalcDialog::Kind::Retail)
            purchasing::openKalkulacijaMPpriNabavi(context_, request(),
                                                   [&](const PurchaseCalcAnswer& a) { answer = a; });
        else
            purchasing::openKalkulacijaVPpriNabavi(context_, request(),
                                                   [&](const PurchaseCalcAnswer& a) { answer = a; });
        PurchaseCalcDialog* dialog = PurchaseCalcDialog::openFor(context_);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.title));
        std::vector<QString> groups;
        for (auto* box : dialog->findChildren<QGroupBox*>())
            groups.push_back(box->title());
        // The titles are compared as a sequence, so the order in which the boxes are found in the
        // dialog matters too.
        EXPECT_EQ(groups, c.groups);
        QPushButton *confirm = nullptr, *f8 = nullptr;
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QString::fromUtf8(c.confirm))
                confirm = button;
            if (button->text() == QString::fromUtf8(c.f8))
                f8 = button;
        }
        ASSERT_TRUE(confirm && f8);

        // "[F8]": the calculator's value goes into the result field with 4 places.
        f8->click();
        // The calculator is a child of the dialog, and its value is handed over when it closes.
        // The events are processed before the result is read.
        auto* calculator = dialog->findChild<shell::KalkulatorDialog*>();
        ASSERT_TRUE(calculator);
        calculator->press(shell::Kalkulator::Button::Digit7);
        calculator->close();
        QApplication::processEvents();
        EXPECT_EQ(dialog->calculation().rezultat(), dec("7"));

        // A price typed on the screen and not left is stored as typed, nothing worked
        // out, when the window is confirmed.
        const Group main = c.kind == PurchaseCalcDialog::Kind::Retail ? Group::NaDrobno : Group::NaDebelo;
        products::calc::NumberEntry* price = dialog->entry(main, Field::CenaBrezDdv);
        ASSERT_TRUE(price);
        // The price with VAT is read before anything is typed, to prove later that confirming left
        // it alone.
        const Decimal gross = dialog->calculation().value(main, Field::CenaZDdv);
        price->setText(QStringLiteral("20,5"));
        // Text set from code does not count as typed in a Qt line edit, so the modified flag is
        // set by hand to imitate the user.
        price->setModified(true);
        confirm->click();
        QApplication::processEvents();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->cenaBrezDdv, dec("20.5"));
        EXPECT_EQ(answer->cenaZDdv, gross);
        // 20.5 x 1.22 = 25.01 is what a recalculation would have given. Checking that the old
        // value differs from it keeps the comparison above meaningful.
        EXPECT_NE(gross, dec("25.01"));
        // The context must be free again here, because the next case opens its window on the same
        // one.
        EXPECT_FALSE(PurchaseCalcDialog::openFor(context_));
    }
}

TEST_F(PurchaseCalcTest, EachWindowKeepsItsPlaceUnderItsProcedureName)
{
    context_.settings.emplace(std::make_shared<platform::IniFile>(folder_.file("kal.ini")));
    // The place has to be stored before the window opens, since it is read on opening. The zero
    // width and height go with the fixed sizing; only the position is checked.
    platform::ui::writeWindowPlacement(*context_.settings, QStringLiteral("KalkulacijaVPpriNabavi"),
                                       platform::ui::WindowShown::Normal, QRect(40, 30, 0, 0),
                                       platform::ui::Sizing::Fixed);
    purchasing::openKalkulacijaVPpriNabavi(context_, request(), [](const PurchaseCalcAnswer&) {});
    PurchaseCalcDialog* dialog = PurchaseCalcDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->geometry().topLeft(), QPoint(40, 30));  // the place is the client area's
    dialog->move(70, 50);
    // In Qt, move places the window with its frame while geometry leaves the frame out. The
    // position is therefore read back instead of expecting 70 and 50.
    const QPoint vp = dialog->geometry().topLeft();
    dialog->pressCancel();
    QApplication::processEvents();
    EXPECT_EQ(context_.settings->value(QStringLiteral("KalkulacijaVPpriNabavi"), QStringLiteral("XPos")),
              QString::number(vp.x()));
    EXPECT_EQ(context_.settings->value(QStringLiteral("KalkulacijaVPpriNabavi"), QStringLiteral("YPos")),
              QString::number(vp.y()));

    purchasing::openKalkulacijaMPpriNabavi(context_, request(), [](const PurchaseCalcAnswer&) {});
    dialog = PurchaseCalcDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    dialog->move(90, 20);
    const QPoint mp = dialog->geometry().topLeft();
    dialog->pressConfirm();
    QApplication::processEvents();
    EXPECT_EQ(context_.settings->value(QStringLiteral("KalkulacijaMPpriNabavi"), QStringLiteral("XPos")),
              QString::number(mp.x()));
    // The wholesale entry must still hold its own place after the retail window saved another,
    // which shows that the two do not share a section. Between them the windows also cover both
    // ways out, cancel and confirm.
    EXPECT_EQ(context_.settings->value(QStringLiteral("KalkulacijaVPpriNabavi"), QStringLiteral("XPos")),
              QString::number(vp.x()));
}

TEST_F(PurchaseCalcTest, AMissingVatRecordIsToldAndPricesCarryNoVat)
{
    PurchaseCalcRequest r = request();
    // Code, rate and flag are set together, in the same combination forProduct answers for a code
    // without a record.
    r.sifraDdv = 7;
    r.stopnjaDdv = Decimal();
    r.vatMissing = true;
    std::optional<PurchaseCalcAnswer> answer;
    purchasing::openKalkulacijaMPpriNabavi(context_, r, [&](const PurchaseCalcAnswer& a) { answer = a; });
    EXPECT_EQ(shown(),
              (std::vector<std::pair<QString, QString>>{
                  {QStringLiteral(" OPOZORILO"),
                   QStringLiteral("Stopnja DDV s šifro 7 ne obstaja !||Cene bodo izračunane brez DDV (0 %).")}}));
    PurchaseCalcDialog* dialog = PurchaseCalcDialog::openFor(context_);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(set(dialog->calculation(), Group::NaDrobno, Field::CenaBrezDdv, "20"));
    // At a rate of 0 the price with VAT equals the price without: 20 x 1.00 = 20.
    EXPECT_EQ(dialog->calculation().value(Group::NaDrobno, Field::CenaZDdv), dec("20"));
    dialog->close();  // the window's close: the answer of its confirm button
    QApplication::processEvents();
    ASSERT_TRUE(answer.has_value());
    // Closing counts as confirmed here because a row ran before it.
    EXPECT_TRUE(answer->confirmed);
    EXPECT_EQ(answer->cenaZDdv, dec("20"));
}

}  // namespace test_purchasecalc
