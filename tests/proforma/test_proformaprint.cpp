// The pro-forma and offer print: the texts of its rules (payment reference and
// instruction, tax and country lines), its pages (title, amounts from the document's
// amounts, the VAT recap in the order of first occurrence, prices off), the options
// taken by value, the PDF file's name, a table of layouts and options, a document over
// several pages, and the simple layout handed to the word processor.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "invoices/amounts.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/report/optionwindow.h"
#include "platform/report/preview.h"
#include "platform/report/reportfixture.h"
#include "platform/report/reportrun.h"
#include "proforma/proformalist.h"
#include "proforma/proformaprint.h"
#include "platform/ui/listview.h"
#include "proformafixture.h"

namespace test_proformaprint {

using namespace proforma;
using namespace proformatest;
using namespace platform::report;
using platform::ui::Continuation;
using platform::ui::Response;

TEST(ProformaPrintTexts, PaymentReferenceKeepsEveryDigit)
{
    // The partner is padded to eight digits, but a longer code is kept whole. The last part is
    // unit × 100000 + number: unit 10 with number 57 gives 1000057, and unit 1 with number 100000
    // gives 200000, so a six-digit number is added in, not cut.
    struct Case {
        std::int32_t partner;
        int sklic;
        std::uint16_t unit;
        std::int32_t number;
        const char* expected;
    } cases[] = {
        {100, 7, 1, 57, "00000100 - 7 - 100057"},
        {100, 7, 10, 57, "00000100 - 7 - 1000057"},
        {100, 7, 1, 100000, "00000100 - 7 - 200000"},
        {123456789, 3, 10, 100000, "123456789 - 3 - 1100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paymentReference(c.partner, c.sklic, c.unit, c.number), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(ProformaPrintTexts, InstructionOnlyForAProforma)
{
    // The first argument marks an offer, which asks for no payment and so gets an empty text. The
    // simple layout leaves out the "SI 00" before the reference that the detailed one prints.
    const QString account = QStringLiteral("0201 0001 2345 678");
    EXPECT_TRUE(paymentInstruction(true, account, QStringLiteral("R"), ProformaLayout::Detailed).isEmpty());
    EXPECT_EQ(
        paymentInstruction(false, account, QStringLiteral("R"), ProformaLayout::Detailed),
        QStringLiteral("Znesek nakažite na naš račun - IBAN : SI56 0201 0001 2345 678         sklic na št.: SI 00 R"));
    EXPECT_TRUE(paymentInstruction(false, account, QStringLiteral("R"), ProformaLayout::Simple)
                    .endsWith(QStringLiteral("  sklic na št.: R")));
}

TEST(ProformaPrintTexts, BuyerTaxLine)
{
    // For a taxable buyer the mark is put in capitals, and a missing one is taken as SI; another
    // country's mark changes the label to "Id.:". For a buyer who is not taxable, an empty number
    // or "0" means a final consumer, while a real number is printed without a mark.
    struct Case {
        const char *ddv, *mark, *number, *expected;
    } cases[] = {
        {"D", "SI", "12345678", "Ident. štev.:  SI12345678        JE zavezanec "},
        {"D", "si", "12345678", "Ident. štev.:  SI12345678        JE zavezanec "},
        {"D", "", "12345678", "Ident. štev.:  SI12345678        JE zavezanec "},
        {"D", "AT", "U1234567", "Id.:  ATU1234567        JE zavezanec "},
        {"N", "", "", "Končni potrošnik"},
        {"N", "", "0", "Končni potrošnik"},
        {"N", "", "87654321", "Ident. štev.: 87654321        NI zavezanec "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buyerTaxLine(QString::fromUtf8(c.ddv), QString::fromUtf8(c.mark), QString::fromUtf8(c.number)),
                  QString::fromUtf8(c.expected))
            << c.ddv << ' ' << c.mark << ' ' << c.number;
}

TEST(ProformaPrintTexts, CountryAndFirmLines)
{
    // The home country is recognised in small letters too and gives no line. For another country
    // code and name are trimmed and joined by two blanks.
    EXPECT_TRUE(countryLine(QStringLiteral("si"), QStringLiteral("Slovenija")).isEmpty());
    EXPECT_EQ(countryLine(QStringLiteral("AT "), QStringLiteral("Avstrija  ")), QStringLiteral("AT  Avstrija"));
    // The firm's number gets the SI prefix only when the firm is liable for VAT; otherwise it is
    // printed as a plain tax number.
    EXPECT_EQ(firmVatLine(QStringLiteral("D"), 12345678), QStringLiteral("Ident. št.  SI12345678 Zavezanec: DA"));
    EXPECT_EQ(firmVatLine(QStringLiteral("N"), 12345678), QStringLiteral("DŠ : 12345678 Zavezanec: NE"));
}

TEST(ProformaPrintTexts, PdfFileJoinedAsAPath)
{
    // An empty PDF folder falls back to the data folder of the path map.
    const QString data = QDir::tempPath() + QStringLiteral("/pfdata");
    const platform::PathMap paths(data);
    EXPECT_EQ(proformaPdfFile(QString(), paths, 57), data + QStringLiteral("/PREDRAČUN_57.PDF"));
    const QString folder = QDir::tempPath() + QStringLiteral("/pdf");
    // A folder given with or without its closing slash must lead to the same file, not to a
    // doubled or missing separator.
    EXPECT_EQ(proformaPdfFile(folder, paths, 57), proformaPdfFile(folder + u'/', paths, 57));
}

TEST(ProformaPrintTexts, AdvancePaymentLineAndFile)
{
    const platform::DayNumber paid = platform::dayFromCivil(2026, 3, 5);
    // The two dates are written differently: the payment date pads the day with a blank, the
    // pro-forma's date with a zero. If the pro-forma's number is blank, the line ends after the
    // payment date with a full stop.
    EXPECT_EQ(advancePaymentLine(QStringLiteral("57"), paid),
              QStringLiteral("Plačano  5.03.2026 po predračun štev. 57 z dne: 05.03.2026"));
    EXPECT_EQ(advancePaymentLine(QStringLiteral("   "), paid), QStringLiteral("Plačano  5.03.2026."));
    const platform::PathMap paths(QDir::tempPath());
    EXPECT_TRUE(proformaPdfFile(QString(), paths, 57, true).endsWith(QStringLiteral("/AVANSNI_RAČUN_57.PDF")));
    // A pro-forma and an advance invoice can have the same number, so their file names must
    // differ.
    EXPECT_NE(proformaPdfFile(QString(), paths, 57, true), proformaPdfFile(QString(), paths, 57));
}

// Runs the report without any window. A test stores headers and lines, picks options and layout,
// and gets back the finished pages to search. The settings are a plain member handed to the
// report, so a test can vary the firm or the warehouse line between two runs.
class ProformaPrintTest : public ProformaTest {
protected:
    ProformaPrintTest()
    {
        settings_.nazivFirme = QStringLiteral("Veletrgovina Čuk");
        settings_.davcnaStevilka = 12345678;
        settings_.sklic = 7;
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}},
                        {u"PRAVNAOBLIKA", QStringLiteral("d.o.o.")},
                        {u"ZAVEZANEC", QStringLiteral("D")}});
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{1}},
                         {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{0}},
                         {u"STEVILKARACUNA", QStringLiteral("0201 0001 2345 678")}});
        // The last print choice is remembered beyond a single window. Setting it here keeps an
        // offer printed by an earlier test from taking the payment instruction off an advance
        // invoice in this one.
        proforma::rememberPrintChoice(false);
    }

    ProformaPrintOptions options(int number = 57) const
    {
        ProformaPrintOptions o;
        o.document = proformaId(number);
        return o;
    }

    // The presenter takes the place of the preview: it copies the pages and reports completion at
    // once, which lets the run finish. It must be set before start(). The copy is needed because
    // the model is only lent for the call, and if no pages are presented the result stays an empty
    // model.
    PageModel pages(const ProformaPrintOptions& o, ProformaLayout layout = ProformaLayout::Detailed)
    {
        ReportRun run(context_, {}, proformaPrintReport(layout, o, settings_));
        PageModel shown;
        run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            shown = p;
            done(Response::Completed);
        });
        run.start();
        EXPECT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
        return shown;
    }
    static bool contains(const PageModel& model, const QString& text) { return model.find(text).has_value(); }
    // Searches inside each placed text, for values that are part of a longer line, such as the
    // reference within the payment instruction; `contains` leaves the matching to the model's own
    // find().
    static bool containsPart(const PageModel& model, const QString& part)
    {
        for (const PlacedText& t : model.texts())
            if (t.text.contains(part))
                return true;
        return false;
    }

    ProformaPrintSettings settings_;
};

TEST_F(ProformaPrintTest, ExampleLineAndTotals)
{
    header({.number = 57});
    // 2 × 5 is 10,00 before the discount; 10 % of it is 1,00, which leaves 9,00; 22 % of that is
    // 1,98 and the total is 10,98. The line's value is printed with four places and the recap's
    // with two, so "9,0000" and "9,00" are separate checks.
    line(proformaId(57), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
        const PageModel p = pages(options(), layout);
        EXPECT_TRUE(contains(p, QStringLiteral("9,0000")));  // the line's value
        EXPECT_TRUE(contains(p, QStringLiteral("10,00")));   // before the discount
        EXPECT_TRUE(contains(p, QStringLiteral("1,00")));    // the discount
        EXPECT_TRUE(contains(p, QStringLiteral("9,00")));    // the recap base
        EXPECT_TRUE(contains(p, QStringLiteral("1,98")));    // the recap VAT
        EXPECT_TRUE(contains(p, QStringLiteral("10,98")));   // with VAT
        EXPECT_TRUE(contains(p, QStringLiteral("PREDRAČUN")));
        EXPECT_TRUE(containsPart(p, QStringLiteral("sklic na št.: ")));
        // Partner 100, sklic 7 from the settings, and 1 × 100000 + 57.
        EXPECT_TRUE(containsPart(p, QStringLiteral("00000100 - 7 - 100057")));
    }
}

// Line values, VAT and sums held to 4 places, recapitulated by rate.
TEST(ProformaPrintFigures, LineValuesAndVatKeepFourPlacesAndAddUp)
{
    // Amounts are given as text and turned into decimals, so 0.125 or 9.5 is exact and the
    // expected values can be compared for equality.
    const auto line = [](const char* quantity, const char* price, const char* discount, const char* rate) {
        invoices::AmountLine l;
        l.quantity = d(quantity);
        l.price = d(price);
        l.discount = d(discount);
        l.rate = d(rate);
        return l;
    };
    // The example: 2 × 5 at 10 % and 22 %.
    std::vector<invoices::AmountLine> lines{line("2", "5", "10", "22")};
    PrintAmounts a = printAmounts(lines);
    EXPECT_EQ(a.lineValues, std::vector<Decimal>{d("9")});
    EXPECT_EQ(a.beforeDiscount, d("10"));
    EXPECT_EQ(a.discount, d("1"));
    EXPECT_EQ(a.withVat, d("10.98"));
    ASSERT_EQ(a.recap.size(), 1u);
    EXPECT_EQ(a.recap[0].base, d("9"));
    EXPECT_EQ(a.recap[0].vat, d("1.98"));

    // 0.125 at 22 % and at 9.5 %, then 0.125 at 22 % again: VAT 0.0275 and 0.0119 (from
    // 0.011875); with VAT 0.1525 + 0.1369 + 0.1525, not the recapitulation's 2-place figures.
    lines = {line("1", "0.125", "0", "22"), line("1", "0.125", "0", "9.5"), line("1", "0.125", "0", "22")};
    // Each line's VAT is rounded to four places before it is added, so 0.011875 counts as 0.0119.
    // Rounding to two places first would lose the thousandths of every line.
    a = printAmounts(lines);
    EXPECT_EQ(a.withVat, d("0.4419"));
    // The first and third lines share the rate of 22 % and fall into one recap row, with base
    // 0.125 + 0.125 = 0.25 and VAT 0.0275 + 0.0275 = 0.055. Its place is that of the first line
    // with the rate.
    ASSERT_EQ(a.recap.size(), 2u);
    EXPECT_EQ(a.recap[0].rate, d("22"));
    EXPECT_EQ(a.recap[0].base, d("0.25"));
    EXPECT_EQ(a.recap[0].vat, d("0.055"));
    EXPECT_EQ(a.recap[1].rate, d("9.5"));
    EXPECT_EQ(a.recap[1].base, d("0.125"));
    EXPECT_EQ(a.recap[1].vat, d("0.0119"));
}

// The line's name is the product's short name and its second part.
TEST_F(ProformaPrintTest, TheProductsTwoPartNamePrintsWhole)
{
    // The second part is added to product A, which the default line uses; both parts have to come
    // out as one text, joined by a single blank.
    runSql("UPDATE artikli SET drugidelnaziva = 'modri, 5 kg' WHERE ean = 'A'");
    header({.number = 57});
    line(proformaId(57), {});
    for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
        const PageModel p = pages(options(), layout);
        EXPECT_TRUE(contains(p, QStringLiteral("Izdelek A modri, 5 kg"))) << int(layout);
    }
}

// Two lines of 0.125, at 22 % and 9.5 %: with VAT 0.2894, printed 0,29 (not 0,30 from
// the recapitulation's 0,13 + 0,03 + 0,13 + 0,01), in both layouts and the advance's.
TEST_F(ProformaPrintTest, TheTotalWithVatAddsTheLinesFourPlaceValues)
{
    // The same lines are stored under both kinds, so the pro-forma and the advance invoice can be
    // held to the same total.
    for (int kind : {71, 72}) {
        header({.number = 57, .kind = kind});
        line(proformaId(57, kind), {.position = 1, .price = "0.125", .rate = "22"});
        line(proformaId(57, kind), {.position = 2, .price = "0.125", .rate = "9.5"});
    }
    for (bool advance : {false, true})
        for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
            // The trace adds 10 for the advance invoice, so a failure names both the layout and
            // the kind in one number.
            SCOPED_TRACE(int(layout) + (advance ? 10 : 0));
            // The advance flag and the document are set separately; the flag chooses the form,
            // while the kind 72 in the document chooses the record.
            ProformaPrintOptions o = options();
            o.advance = advance;
            if (advance)
                o.document = proformaId(57, 72);
            const PageModel p = pages(o, layout);
            int withVat = 0;
            for (const PlacedText& t : p.texts()) {
                // The count must be exact: the total stands under two labels, and both have to use
                // the sum of the lines' four-place values.
                withVat += t.text.trimmed() == u"0,29" ? 1 : 0;
                EXPECT_NE(t.text.trimmed(), u"0,30");
            }
            EXPECT_EQ(withVat, 2);  // " Vrednost z DDV :" and "   SKUPAJ Z DDV :"
        }
}

TEST_F(ProformaPrintTest, RecapInOrderOfFirstOccurrence)
{
    // The rate 22 appears again on the third line, after 9.5. It must neither open a second row
    // nor move below 9.5.
    header({.number = 57});
    line(proformaId(57), {.position = 1, .rate = "22"});
    line(proformaId(57), {.position = 2, .rate = "9.5"});
    line(proformaId(57), {.position = 3, .rate = "22"});
    const PageModel p = pages(options());
    const auto first = p.find(QStringLiteral("22,00 %"));
    const auto second = p.find(QStringLiteral("9,50 %"));
    ASSERT_TRUE(first && second);
    // The recap rows: 22 above 9.5 (the first "22,00 %" is a line's rate; the last is the recap's).
    std::vector<double> at22, at95;
    // Adding 1000 for each page makes a place on a later page always compare as lower down, so the
    // order would hold even if the recap moved to another page.
    for (const PlacedText& t : p.texts()) {
        if (t.text.trimmed() == u"22,00 %")
            at22.push_back(t.place.top() + 1000.0 * t.page);
        if (t.text.trimmed() == u"9,50 %")
            at95.push_back(t.place.top() + 1000.0 * t.page);
    }
    // The counts are asserted before back() is used, and they also show that the two lines at 22 %
    // share a single recap row.
    ASSERT_EQ(at22.size(), 3u);  // two lines and one recap row
    ASSERT_EQ(at95.size(), 2u);  // one line and one recap row
    EXPECT_LT(at22.back(), at95.back());
}

TEST_F(ProformaPrintTest, OfferWithoutInstructionAndPricesOff)
{
    header({.number = 57});
    line(proformaId(57), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    ProformaPrintOptions o = options();
    // The offer changes the title and drops the payment instruction, while turning prices off
    // removes the amounts and the price heading; the two options are independent.
    o.offer = true;
    o.prices = false;
    const PageModel p = pages(o);
    EXPECT_TRUE(contains(p, QStringLiteral("PONUDBA")));
    EXPECT_FALSE(containsPart(p, QStringLiteral("Znesek nakažite")));
    EXPECT_FALSE(contains(p, QStringLiteral("10,98")));
    EXPECT_FALSE(contains(p, QStringLiteral("Cena brez DDV")));
    // The PDF of the detailed layout is always priced.
    o.pdf = true;
    // `prices` is still false here: the `pdf` option overrides it in the detailed layout.
    EXPECT_TRUE(contains(pages(o), QStringLiteral("10,98")));
}

TEST_F(ProformaPrintTest, OptionsTakenByValueWhenTheRunIsMade)
{
    header({.number = 57});
    line(proformaId(57), {});
    QVariantMap values;
    handDocument(values, proformaId(57));
    // Choice 1 is an offer and 2 a pro-forma, as the titles below show.
    values.insert(printnames::kChoice, 1);
    const ProformaPrintOptions taken = ProformaPrintOptions::from(values);
    ReportProcedure report = proformaPrintReport(ProformaLayout::Detailed, taken, settings_);
    // Another window's choice meanwhile.
    values.insert(printnames::kChoice, 2);
    // The choice is changed both in the map the options were read from and in the context the
    // report runs in. The title must still be that of the offer, so neither may be read again
    // while the report is running.
    context_.values.insert(printnames::kChoice, 2);
    ReportRun run(context_, {}, std::move(report));
    PageModel shown;
    run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
        shown = p;
        done(Response::Completed);
    });
    run.start();
    ASSERT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
    EXPECT_TRUE(contains(shown, QStringLiteral("PONUDBA")));
    EXPECT_FALSE(contains(shown, QStringLiteral("PREDRAČUN")));
}

TEST_F(ProformaPrintTest, AdvanceAlwaysPricedWithThePaymentInstructionUnlessTheLastChoiceWasAnOffer)
{
    header({.number = 57, .kind = 72});
    line(proformaId(57, 72), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    ProformaPrintOptions o;
    o.document = proformaId(57, 72);
    o.advance = true;
    // The advance invoice ignores this and prints its prices all the same.
    o.prices = false;
    const PageModel detailed = pages(o);
    EXPECT_TRUE(contains(detailed, QStringLiteral("AVANSNI RAČUN")));
    EXPECT_TRUE(contains(detailed, QStringLiteral("10,98")));
    EXPECT_TRUE(containsPart(detailed, QStringLiteral("Znesek nakažite")));
    EXPECT_TRUE(containsPart(detailed, QStringLiteral("Plačano ")));
    // For an advance invoice the offer flag takes away the payment instruction and nothing else;
    // the title remains AVANSNI RAČUN.
    o.offer = true;  // the pro-forma print's last choice
    const PageModel afterOffer = pages(o);
    EXPECT_TRUE(contains(afterOffer, QStringLiteral("AVANSNI RAČUN")));
    EXPECT_FALSE(containsPart(afterOffer, QStringLiteral("Znesek nakažite")));
    const PageModel simple = pages(o, ProformaLayout::Simple);
    EXPECT_TRUE(contains(simple, QStringLiteral("Avansni račun izdelal(a)")));
    EXPECT_FALSE(containsPart(simple, QStringLiteral("Znesek nakažite")));
    // The simple layout keeps the price column as well, although prices are switched off.
    EXPECT_TRUE(contains(simple, QStringLiteral("Cena brez DDV")));
}

TEST_F(ProformaPrintTest, ADocumentWithoutLinesPrintsNothing)
{
    header({.number = 57});
    // A header without lines and a number without a header end the same way: no page at all, not a
    // page with an empty table.
    EXPECT_EQ(pages(options()).pageCount(), 0);
    EXPECT_EQ(pages(options(58)).pageCount(), 0);  // no such header
}

// The firm's data of the page table: warehouses 1 and 10 with their contacts, product K
// with its catalogue number and origin, a standard remark 3 of the pro-forma kind.
class ProformaPageTest : public ProformaPrintTest {
protected:
    ProformaPageTest()
    {
        // The second warehouse has its own name, so a print for unit 10 that showed the data of
        // unit 1 would be noticed.
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{10}},
                         {u"NAZIV", QStringLiteral("Skladišče Deset")},
                         {u"TIP", QStringLiteral("V")},
                         {u"TELEFON", QStringLiteral("02 111 222")},
                         {u"E_MAIL", QStringLiteral("deset@x.si")}});
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("K")},
                         {u"KRATEKNAZIV", QStringLiteral("Izdelek K")},
                         {u"NAZIV", QStringLiteral("Kolo")},
                         {u"VRSTAIZDELKA", QStringLiteral("B")},
                         {u"KATALOG", QStringLiteral("KAT-77")},
                         {u"POREKLOIZDELKA", QStringLiteral("DE")},
                         {u"DAVEK", std::int64_t{1}}});
        // Only code 3 exists, and only for kind 71; code 9 is left out so that the table can check
        // the message about a missing remark.
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{71}},
                          {u"SIFRAOPOMBE", std::int64_t{3}},
                          {u"VRSTICA1", QStringLiteral("Standardna opomba ena")}});
    }
    // Counts over all messages since the test began. The callers therefore take the count before a
    // run and compare the difference.
    std::size_t shownWith(const QString& text) const
    {
        std::size_t n = 0;
        for (const platform::Message& m : messages_.shown())
            n += m.text == text ? 1 : 0;
        return n;
    }
};

TEST_F(ProformaPageTest, PageTable)
{
    // Both documents have the same line and so the same amounts; they differ in unit and number,
    // which decide the reference and the warehouse name.
    header({.number = 57});
    line(proformaId(57), {.ean = "K", .quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    header({.number = 100000, .unit = 10});
    line(proformaId(100000, 71, 10), {.ean = "K", .quantity = "2", .price = "5", .discount = "10", .rate = "22"});

    constexpr auto D = ProformaLayout::Detailed;
    constexpr auto S = ProformaLayout::Simple;
    // One row is one print. The rows mix the options instead of trying every combination, and each
    // check below follows from the row's own fields. The reference is null for the offers, which
    // print no instruction.
    struct Case {
        ProformaLayout layout;
        bool prices, catalogue, origin, offer, warehouse;
        int remark;  // 0 none, 3 set, 9 missing
        int unit, number;
        const char* reference;
    } cases[] = {
        {D, true, false, false, false, true, 0, 1, 57, "00000100 - 7 - 100057"},
        {D, false, true, true, true, false, 3, 1, 57, nullptr},
        {D, true, true, false, false, true, 9, 10, 100000, "00000100 - 7 - 1100000"},
        {S, true, false, true, false, true, 3, 10, 100000, "00000100 - 7 - 1100000"},
        {S, false, true, false, true, false, 9, 1, 57, nullptr},
        {S, true, false, false, false, false, 0, 1, 57, "00000100 - 7 - 100057"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.layout == D ? "detailed" : "simple") << " prices " << c.prices
                                        << " catalogue " << c.catalogue << " origin " << c.origin << " offer "
                                        << c.offer << " warehouse " << c.warehouse << " remark " << c.remark
                                        << " document " << c.unit << '/' << c.number);
        // Whether the warehouse is shown is a setting of the firm, not an option of the print, so
        // it is set on settings_ before the report is made.
        settings_.izpisSkladisca = c.warehouse;
        ProformaPrintOptions o;
        o.document = proformaId(c.number, 71, c.unit);
        o.prices = c.prices;
        o.catalogue = c.catalogue;
        o.origin = c.origin;
        o.offer = c.offer;
        o.remarkCode = std::uint16_t(c.remark);
        const std::size_t missingBefore = shownWith(QStringLiteral("Ni opombe računa VP 71 - 9"));
        const PageModel p = pages(o, c.layout);
        ASSERT_EQ(p.pageCount(), 1);

        EXPECT_EQ(contains(p, QStringLiteral("PONUDBA")), c.offer);
        EXPECT_EQ(contains(p, QStringLiteral("PREDRAČUN")), !c.offer);
        EXPECT_TRUE(contains(p, QStringLiteral("Številka: %1").arg(c.number)));
        EXPECT_EQ(contains(p, QStringLiteral("Cena brez DDV")), c.prices);
        EXPECT_EQ(contains(p, QStringLiteral("9,0000")), c.prices);
        EXPECT_EQ(contains(p, QStringLiteral("10,98")), c.prices);
        EXPECT_EQ(contains(p, QStringLiteral("KAT-77")), c.catalogue);
        // The catalogue number and the origin are printed in both layouts when asked for, but only
        // the simple layout gives them headings.
        EXPECT_EQ(contains(p, QStringLiteral("Kataloška številka")), c.catalogue && c.layout == S);
        EXPECT_EQ(contains(p, QStringLiteral("DE")), c.origin);
        EXPECT_EQ(contains(p, QStringLiteral("Poreklo izdelka")), c.origin && c.layout == S);
        EXPECT_EQ(contains(p, c.unit == 1 ? QStringLiteral("Glavno skladišče") : QStringLiteral("Skladišče Deset")),
                  c.warehouse);
        EXPECT_EQ(containsPart(p, QStringLiteral("Znesek nakažite")), !c.offer);
        if (c.reference) {
            EXPECT_TRUE(containsPart(p, QString::fromUtf8(c.reference)));
        }
        EXPECT_EQ(contains(p, QStringLiteral("Standardna opomba ena")), c.remark == 3);
        // A missing remark is told exactly once and does not stop the print: the page is still
        // there with everything else on it.
        EXPECT_EQ(shownWith(QStringLiteral("Ni opombe računa VP 71 - 9")) - missingBefore, c.remark == 9 ? 1u : 0u);
        // The simple layout numbers its pages with the total, the detailed one by the page number
        // alone.
        EXPECT_EQ(contains(p, QStringLiteral("1 od 1")), c.layout == S);
        EXPECT_EQ(contains(p, QStringLiteral(" Znesek popusta :")), c.prices);
    }
}

TEST_F(ProformaPageTest, SixtyLinesBreakIntoPagesWithTheTotalsOnceAtTheEnd)
{
    header({.number = 57});
    // Odd lines cost 10 at 22 %, even ones 3.33 at 9.5 %, and every third line has 7 % off. Both
    // rates and the discounts are thus spread over the whole document, and the odd prices are easy
    // to count afterwards.
    for (int i = 1; i <= 60; ++i)
        line(proformaId(57), {.position = i,
                              .quantity = "1",
                              .price = i % 2 ? "10" : "3.33",
                              .discount = i % 3 ? "0" : "7",
                              .rate = i % 2 ? "22" : "9.5"});
    std::vector<invoices::AmountLine> lines;
    for (const Record& r : linesOf(proformaId(57)))
        lines.push_back(invoices::AmountLine::fromRecord(r));
    // The expected total is computed from the stored lines by printAmounts, so this test does not
    // judge the arithmetic. It checks where the total is printed and how often.
    const QString gross = platform::Picture::parse(u"@n-15`2B").format(printAmounts(lines).withVat).trimmed();

    for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
        SCOPED_TRACE(layout == ProformaLayout::Detailed ? "detailed" : "simple");
        const PageModel p = pages(options(), layout);
        const int n = p.pageCount();
        ASSERT_GE(n, 2);
        int footers = 0;
        std::vector<int> grossPages, titlePages, headingPages;
        for (const PlacedText& t : p.texts()) {
            footers += t.text == u"Stran:" ? 1 : 0;
            if (t.text.trimmed() == gross)
                grossPages.push_back(t.page);
            if (t.text.trimmed() == u"PREDRAČUN")
                titlePages.push_back(t.page);
            if (t.text == u"Količina")
                headingPages.push_back(t.page);
        }
        EXPECT_EQ(footers, n) << "a footer on every page";
        EXPECT_EQ(titlePages, std::vector<int>{1});
        EXPECT_EQ(headingPages, std::vector<int>{1}) << "the headings on page one only";
        // With VAT and payable, once, on the last page.
        EXPECT_EQ(grossPages, (std::vector<int>{n, n}));
        for (int page = 1; page <= n; ++page)
            EXPECT_TRUE(p.textsOf(page).contains(
                layout == ProformaLayout::Simple ? QStringLiteral("%1 od %2").arg(page).arg(n) : QString::number(page)))
                << page;
        // Every line once, none lost at a page break.
        int lineValues = 0;
        for (const PlacedText& t : p.texts())
            lineValues += t.text.trimmed() == u"10,0000" ? 1 : 0;
        // The 30 odd lines have the price 10,0000. Ten of them (3, 9, 15 up to 57) have a discount
        // and a value of 9,3000, so 20 lines show 10,0000 as their value too, which makes 50.
        EXPECT_EQ(lineValues, 30 + 20);  // the price of the odd lines, the value of those without a discount
    }
}

TEST_F(ProformaPageTest, FirmRecordSetsTheHeaderAndTheFooterAndItsAbsenceIsToldAtStartAndEveryLine)
{
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString logoFile = folder_.file(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoFile));
    // The second firm is a sole trader with a craft licence and a logo file, so it takes the other
    // branch of the footer and is the one case with an image.
    add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}},
                    {u"PRAVNAOBLIKA", QStringLiteral("s.p.")},
                    {u"MATICNAOBRTNO", QStringLiteral("OD-123")},
                    {u"SIFRADEJAVNOSTI", QStringLiteral("46.740")},
                    {u"LOGOTIPZIG", logoFile}});
    header({.number = 57});
    // Three lines make it possible to tell a message per line from one per print.
    for (int i = 1; i <= 3; ++i)
        line(proformaId(57), {.position = i});

    struct Case {
        int firm;  // 1 d.o.o. without a logo, 2 s.p. with a logo, 9 none
        bool craft, logo;
    } cases[] = {{1, false, false}, {2, true, true}, {9, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firm);
        // The firm is chosen by its code in the settings. For code 9 no record exists, and the
        // print must still give its page, with the footer of an ordinary company.
        settings_.sifraFirme = std::uint16_t(c.firm);
        for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
            const std::size_t before = shownWith(printnames::kNoFirm);
            const PageModel p = pages(options(), layout);
            ASSERT_EQ(p.pageCount(), 1);
            EXPECT_EQ(p.page(1).images.size(), c.logo ? 1u : 0u);
            EXPECT_EQ(containsPart(p, QStringLiteral("Obrtno dovoljenje št. OD-123 z dne ")), c.craft);
            EXPECT_EQ(containsPart(p, QStringLiteral("osnovni kapital podjetja")), !c.craft);
            EXPECT_EQ(containsPart(p, QStringLiteral("SRG št. ")), !c.craft);
            // One message at the start and one for each of the three lines make 4 in a run. The
            // count taken before the run leaves out those of the layout printed before.
            EXPECT_EQ(shownWith(printnames::kNoFirm) - before, c.firm == 9 ? 4u : 0u) << "at the start and 3 lines";
        }
    }
}

// Every text of the page fits the width of its place in its font.
std::vector<std::string> overflowing(const PageModel& p)
{
    QImage device(10, 10, QImage::Format_RGB32);
    // Measuring at 1200 dots per inch keeps the rounding of glyph widths small. The metrics give
    // dots, and dots / 1200 × 25.4 gives millimetres: 600 dots are 12.7 mm, to be compared with
    // the width of the place.
    constexpr double kDpi = 1200;
    device.setDotsPerMeterX(int(kDpi / 0.0254));
    device.setDotsPerMeterY(int(kDpi / 0.0254));
    std::vector<std::string> out;
    for (int page = 1; page <= p.pageCount(); ++page)
        for (const PageText& t : p.page(page).texts) {
            const ReportFont& f = p.fonts()[t.font];
            QFont font(f.family);
            font.setPointSizeF(f.points);
            font.setBold(f.bold);
            const double mm = QFontMetricsF(font, &device).horizontalAdvance(t.text.trimmed()) / kDpi * 25.4;
            // Half a millimetre is allowed for differences in measuring. Blanks at either end were
            // trimmed, as they cannot be seen to overflow.
            if (mm > t.place.width() + 0.5)
                out.push_back(t.text.trimmed().toStdString());
        }
    return out;
}

TEST_F(ProformaPrintTest, EveryTextFitsItsPlace)
{
    // The payment date and the pro-forma's number are filled in so that the advance invoice prints
    // the long form of its payment line, the one more likely to be too wide.
    header({.number = 57, .kind = 72, .prepaid = platform::dayFromCivil(2026, 3, 5), .proforma = "100057"});
    line(proformaId(57, 72), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    header({.number = 57});
    line(proformaId(57), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    ProformaPrintOptions advance;
    advance.document = proformaId(57, 72);
    advance.advance = true;
    for (const ProformaPrintOptions& o : {options(), advance})
        for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple})
            EXPECT_EQ(overflowing(pages(o, layout)), std::vector<std::string>{}) << o.advance << int(layout);
}

// The advance invoice's remarks print 100 characters a line, the pro-forma's 140.
TEST_F(ProformaPrintTest, TheAdvanceInvoicesRemarksAreAHundredCharactersWide)
{
    // With 105 characters the remark is longer than the advance invoice's 100 and shorter than the
    // pro-forma's 140, so one text shows both widths: KONEC is cut off in one and printed in the
    // other.
    const QString remark = QString(100, u'x') + QStringLiteral("KONEC");
    header({.number = 57, .kind = 72});
    line(proformaId(57, 72), {});
    header({.number = 57});
    line(proformaId(57), {});
    // There is no WHERE, so both documents get the remark.
    runSql(("UPDATE dokument SET opombedokumenta1 = '" + remark.toStdString() + "'").c_str());
    // The standard remark of the advance invoice has the same text. KONEC must be missing from the
    // whole page, so both the document's own remark and the standard one have to be cut.
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{72}}, {u"SIFRAOPOMBE", std::int64_t{3}}, {u"VRSTICA1", remark}});
    ProformaPrintOptions advance;
    advance.document = proformaId(57, 72);
    advance.advance = true;
    advance.remarkCode = 3;
    for (ProformaLayout layout : {ProformaLayout::Detailed, ProformaLayout::Simple}) {
        SCOPED_TRACE(int(layout));
        const PageModel a = pages(advance, layout);
        EXPECT_TRUE(containsPart(a, QString(100, u'x')));
        EXPECT_FALSE(containsPart(a, QStringLiteral("KONEC")));
        EXPECT_TRUE(contains(pages(options(), layout), remark));
    }
}

// The option windows of both prints, as a list opens them.
class PrintWindowTest : public ProformaPrintTest {
protected:
    PrintWindowTest()
    {
        host_.show();
        list_.window = &host_;
    }
    ~PrintWindowTest() override
    {
        // A test that fails halfway leaves its windows open. They are closed here, because the
        // search for a visible window in the next test could otherwise find one of them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &host_)
                w->close();
        QApplication::processEvents();
    }
    OptionWindow* optionWindow(const DocumentId& id)
    {
        // The document is handed over through the context's values, as a list does it. They are
        // cleared first, so nothing from an earlier window is taken along; a test that needs
        // further values must add them after this call.
        list_.values.clear();
        handDocument(list_.values, id);
        if (id.vrstaPrometa == 72)
            OknoIzpisAvansnegaRacuna(list_, platform::ui::Request::None, {});
        else
            OknoIzpisPredracuna(list_, platform::ui::Request::None, {});
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<OptionWindow*>(w); o && o->isVisible())
                return o;
        return nullptr;
    }
    static PreviewWindow* preview()
    {
        // It returns any visible preview, so a test has to close one and let the events run before
        // it opens the next.
        PreviewWindow* found = nullptr;
        EXPECT_TRUE(reporttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                    found = p;
            return found != nullptr;
        }));
        return found;
    }

    QWidget host_;
    platform::ui::WindowContext list_{env_, QStringLiteral("list")};
};

// "Dokument št. :" / "Številka:" show the handed document's number; the number the
// window shows when its print starts is the one printed.
TEST_F(PrintWindowTest, TheNumberOfTheDocumentIsShownAndTaken)
{
    // All four documents exist, so a wrong number on the page would be a wrong choice by the
    // window and not a missing record.
    for (int kind : {71, 72})
        for (int number : {57, 58}) {
            header({.number = number, .kind = kind});
            line(proformaId(number, kind), {});
        }
    for (const auto& [kind, prompt] : {std::pair{71, "Dokument št. :"}, std::pair{72, "Številka:"}}) {
        SCOPED_TRACE(kind);
        OptionWindow* w = optionWindow(proformaId(57, kind));
        ASSERT_TRUE(w);
        QLineEdit* number = w->entry(printnames::kNumber);
        ASSERT_TRUE(number);
        EXPECT_EQ(number->text().trimmed(), QStringLiteral("57"));
        bool prompted = false;
        for (QLabel* l : w->findChildren<QLabel*>())
            prompted = prompted || l->text() == QString::fromUtf8(prompt);
        EXPECT_TRUE(prompted);
        // The number is changed after the window was opened with 57. The page must show 58, so the
        // document has to be taken from the field at the start of the print, not from the handed
        // values.
        number->setText(QStringLiteral("58"));
        w->start();
        PreviewWindow* p = preview();
        ASSERT_TRUE(p);
        EXPECT_TRUE(containsPart(p->controller().pages(), QStringLiteral("Številka: 58")));
        EXPECT_FALSE(containsPart(p->controller().pages(), QStringLiteral("Številka: 57")));
        p->reject();
        QApplication::processEvents();
    }
}

// The detailed advance layout prints the payment instruction after a pro-forma was
// printed (and before anything was), not after an offer.
TEST_F(PrintWindowTest, TheAdvancesPaymentInstructionFollowsTheLastProformaPrintChoice)
{
    // With this setting on, the windows print the detailed layout, the one whose payment
    // instruction is looked at here.
    shell::globals().IZPISPREDRACUNAPODROBNO = 1;
    header({.number = 57});
    line(proformaId(57), {});
    header({.number = 57, .kind = 72});
    line(proformaId(57, 72), {});
    // Prints one document through its window and tells whether the page has the payment
    // instruction. Choice 0 leaves the window as it opened, 1 makes an offer, 2 a pro-forma. The
    // ASSERT macros need a function returning void, so a failed step is noted by EXPECT and
    // followed by a return.
    const auto print = [this](const DocumentId& id, int choice) {
        OptionWindow* w = optionWindow(id);
        EXPECT_TRUE(w);
        if (!w)
            return false;
        if (choice != 0)
            w->setValue(printnames::kChoice, choice);
        w->start();
        PreviewWindow* p = preview();
        EXPECT_TRUE(p);
        if (!p)
            return false;
        // The pages belong to the preview's controller, so they are searched before the window is
        // closed.
        const bool instruction = containsPart(p->controller().pages(), QStringLiteral("Znesek nakažite"));
        p->reject();
        QApplication::processEvents();
        return instruction;
    };
    // The order of these five prints is the test: each advance invoice shows what the print before
    // it left behind. The first has no earlier choice, the second follows an offer and the third a
    // pro-forma.
    EXPECT_TRUE(print(proformaId(57, 72), 0));
    EXPECT_FALSE(print(proformaId(57), 1));  // an offer
    EXPECT_FALSE(print(proformaId(57, 72), 0));
    EXPECT_TRUE(print(proformaId(57), 2));  // a pro-forma
    EXPECT_TRUE(print(proformaId(57, 72), 0));
}

// A remark picked in the advance invoice's window moves on to its print button (the
// pro-forma's to its choice of offer or pro-forma).
TEST_F(PrintWindowTest, APickedRemarkMovesOnToTheNextControl)
{
    for (int kind : {71, 72}) {
        header({.number = 57, .kind = kind});
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"SIFRAOPOMBE", std::int64_t{3}},
                          {u"VRSTICA1", QStringLiteral("Hvala")}});
    }
    for (int kind : {71, 72}) {
        SCOPED_TRACE(kind);
        OptionWindow* w = optionWindow(proformaId(57, kind));
        ASSERT_TRUE(w);
        // The remarks depend on the kind of document, so the kind is put into the context before
        // the picker opens. It has to come after optionWindow(), which clears the values.
        list_.values.insert(shell::contextkey::VrstaPrometa, kind);
        QPushButton* lookup = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == u"...")
                lookup = b;
        ASSERT_TRUE(lookup);
        lookup->click();
        platform::ui::ListController* picker = nullptr;
        // The picker is recognised by the procedure of its list. Closed ones are skipped, since
        // the picker of the first kind may still exist in the second round.
        ASSERT_TRUE(reporttest::waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (platform::ui::ListView* v : top->findChildren<platform::ui::ListView*>())
                    if (!v->controller().isClosed() && v->controller().declaration().procedure == u"BrowseSFOPOMBE")
                        picker = &v->controller();
            return picker != nullptr;
        }));
        // Going to the first row makes sure that a row is current before it is selected; the
        // picked code must then stand in the remark field.
        picker->home();
        ASSERT_TRUE(picker->select());
        QApplication::processEvents();
        EXPECT_EQ(w->entry(printnames::kRemark)->text().trimmed(), QStringLiteral("3"));
        QWidget* expected = kind == 72 ? static_cast<QWidget*>(w->startButton()) : w->control(printnames::kChoice);
        ASSERT_TRUE(expected);
        // The choice is a control that may hold its buttons as children, so the focus may be on
        // the control itself or on a widget inside it.
        EXPECT_TRUE(w->focusWidget() == expected || expected->isAncestorOf(w->focusWidget()));
        w->reject();
        QApplication::processEvents();
    }
}

// Takes the desktop's openings of files in place of the desktop.
class FileRecorder : public QObject {
    Q_OBJECT

public:
    // QDesktopServices calls the handler by the name of its slot, so the class needs Q_OBJECT and
    // the moc file included at the end, and `open` must keep its name and its QUrl argument.
    FileRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The handler is registered for the whole process and would otherwise still name an object
    // that is gone.
    ~FileRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QString> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toLocalFile()); }
};

TEST_F(ProformaPrintTest, WithWordPreviewTheSimpleLayoutGoesToTheWordProcessor)
{
    header({.number = 57});
    line(proformaId(57), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    // This setting sends the simple layout to the word processor in place of the preview.
    shell::globals().WORDPREDOGLED = 1;
    // The word processor's settings are read from the data folder's settings file.
    const std::shared_ptr<const platform::PathMap> paths = platform::currentPathMap();
    platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
    // A shared_ptr runs its deleter even when it holds a null pointer, so this one serves as a
    // guard: the path map is put back when the test ends, also when an ASSERT leaves it early.
    const std::shared_ptr<void> restore(nullptr, [paths](void*) { platform::setCurrentPathMap(paths); });
    // The recorder must exist before the print starts, or the file would be opened by the real
    // desktop.
    FileRecorder desktop;
    bool ended = false;
    Response response = Response::None;
    IzpisPredracunEnojno(context_, options(), [&](Response r) {
        ended = true;
        response = r;
    });
    ASSERT_TRUE(reporttest::waitFor([&] { return ended; }));
    EXPECT_EQ(response, Response::Completed);
    ASSERT_EQ(desktop.opened.size(), 1u);
    // The text is read before the file is removed. The checks come after the removal, so a failing
    // one leaves no file behind.
    const QStringList text = reporttest::pdfPages(desktop.opened[0]);
    QFile::remove(desktop.opened[0]);
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("PREDRAČUN")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("1 od 1")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("10,98")));
    // Widgets of other kinds or hidden previews do not matter; what must not be there is a visible
    // preview beside the opened file.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<PreviewWindow*>(w) && w->isVisible()) << "no preview";
}

#include "test_proformaprint.moc"

}  // namespace test_proformaprint
