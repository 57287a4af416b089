// The delivery-note print: its pages (bands, values, totals and VAT recapitulation from
// the document's amounts, quantities only, price difference, remarks, footers, pages),
// the shrinkage print at purchase prices, the PDF file read back, and the print window's
// opening rules, routing and hand-over from the note list.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "delivery/noteprint.h"
#include "delivery/noteprintoptions.h"
#include "invoices/amounts.h"
#include "notefixture.h"
#include "platform/config/paths.h"
#include "platform/report/preview.h"
#include "platform/report/reportfixture.h"
#include "shell/printproposals.h"

namespace test_noteprint {

using namespace notetest;
using namespace delivery;
using namespace platform::report;
using platform::ui::Continuation;
using platform::ui::Response;
using Texts = QStringList;

// The fixed day of every note made by printedNote(). It prints as 15.04.2026, behind the issuing
// unit's place in the header line "Žalec, 15.04.2026".
const platform::DayNumber kNoteDay = platform::dayFromCivil(2026, 4, 15);

// Base of all print tests here. The constructor sets up the firm and the issuing unit,
// printedNote() and lines() write a note with its goods, and pages() runs the real report and
// returns the finished page model. lineOf(), rowBelow() and count() then read that model by
// position on the paper, so the tests check what stands beside what, not just that a text exists.
class NotePrintTest : public NoteTest {
protected:
    NotePrintTest()
    {
        settings_.nazivFirme = QStringLiteral("Veletrgovina Čuk");
        settings_.nazivFirme2 = QStringLiteral("d.o.o.");
        settings_.naslovFirme = QStringLiteral("Šmartinska 12");
        settings_.postaKraj = QStringLiteral("1000 Ljubljana");
        settings_.telefon1 = QStringLiteral("01 123 45 67");
        settings_.email = QStringLiteral("info@cuk.si");
        settings_.splet = QStringLiteral("www.cuk.si");
        settings_.zavezanec = QStringLiteral("D");
        settings_.davcnaStevilka = 12345678;
        // The leading blank belongs to the value: it is what parts the amount from the currency in
        // the footer's "7.500,00 EUR".
        settings_.valutaKapitala = QStringLiteral(" EUR");
        firm("D.O.O.");
        // Unit 9 is the issuing unit that options() names, while the notes themselves belong to
        // warehouse 1. Its name, place and telephone print in the header, so a test can tell the
        // issuing unit from the note's own warehouse.
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{9}}, {u"NAZIV", QStringLiteral("Skladišče Žalec")},
                         {u"KRAJENOTE", QStringLiteral("Žalec")}, {u"TELEFON", QStringLiteral("03 555")}});
        // The proposals and the print boxes are shared by the whole program, not held by the
        // fixture. They are emptied here and again in the destructor; otherwise the copies or
        // ticks kept by one print would change what the next test's window proposes.
        shell::printProposals() = {};
        shell::globals().DocumentPrintBoxes = {};
    }
    ~NotePrintTest() override
    {
        shell::printProposals() = {};
        shell::globals().DocumentPrintBoxes = {};
    }

    // Writes the register data of the firm, company 1, with the given legal form. GoogleTest's
    // ASSERT macros need a function returning void, so a failure in here ends this method but not
    // the constructor or the test that called it.
    void firm(const char* legalForm)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"APPINS");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        f.record().setInteger(u"SIFRAPODJETJA", 1);
        // The outcome of the fetch decides between put() and add() below. That lets a test call
        // firm() again with another legal form, as the footer test does, and change the one row
        // instead of adding a second one under the same key.
        const bool exists = f.fetch(u"APPINS:FIRMAKLJUC") == platform::data::Status::Ok;
        f.record().setText(u"PRAVNAOBLIKA", QString::fromUtf8(legalForm));
        f.record().setDecimal(u"OSNOVNIKAPITAL", d("7500"));
        f.record().setText(u"STEVILKASRG", QStringLiteral("1/2345"));
        f.record().setInteger(u"DATUMSRG", platform::dayFromCivil(2001, 2, 3));
        f.record().setText(u"REGISTRACIJAPRISODISCU", QStringLiteral("Okrožno Celje"));
        f.record().setText(u"MATICNAOBRTNO", QStringLiteral("5555555"));
        f.record().setText(u"SIFRADEJAVNOSTI", QStringLiteral("46.900"));
        ASSERT_EQ(exists ? f.put() : f.add(), platform::data::Status::Ok);
        (void)f.close();
    }

    // Note 57 of kind `kind` in warehouse 1 for `partner`, with header fields.
    void printedNote(int kind = 31, int number = 57,
                     std::initializer_list<std::pair<const char16_t*, platform::data::Value>> fields = {})
    {
        // The note is first written by the base fixture and then fetched back by its key. The
        // names of issuer and receiver and the extra fields are set on the fetched record, so the
        // put() below keeps everything that note() has filled in.
        note({.kind = kind, .number = number, .date = kNoteDay});
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"DOKUMENT");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        id(kind, number).setInto(f.record());
        ASSERT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        f.record().setText(u"IZDAL", QStringLiteral("Štefan"));
        f.record().setText(u"PREVZEL", QStringLiteral("Žiga"));
        // Applied after IZDAL and PREVZEL, so a test that passes one of these two fields replaces
        // the default name.
        for (const auto& [name, v] : fields)
            f.record().set(QStringView(name), v);
        ASSERT_EQ(f.put(), platform::data::Status::Ok);
        (void)f.close();
    }

    // The key of a printed note: sale kind V, warehouse 1, mark I, then kind and number. lines()
    // writes the same values into its rows by hand, so a change here must be made there too, or
    // the lines no longer belong to the note.
    static NoteId id(int kind = 31, int number = 57)
    {
        return {QStringLiteral("V"), 1, QStringLiteral("I"), std::uint16_t(kind), number};
    }

    // One goods line, with its amounts as text so that d() turns them into decimals without a
    // detour through double; 0.025 in the rounding test depends on that. Tests fill it by
    // position: {"3", "10", "22", "5", "0", "4"} is quantity 3, price 10, VAT 22 %, discount 5 %,
    // no reverse-charge rate and purchase price 4.
    struct Line {
        const char* quantity;
        const char* price;
        const char* rate = "22";
        const char* discount = "0";
        const char* reverse = "0";
        const char* cost = "0";
    };
    // Writes the lines with positions from 1 and, for each, the article that carries its catalogue
    // code and origin. A second call for the same note would start at position 1 again and repeat
    // the same keys, so a test passes all its lines at once.
    void lines(const std::vector<Line>& list, int kind = 31, int number = 57)
    {
        int position = 0;
        for (const Line& l : list) {
            ++position;
            const QString ean = QStringLiteral("38%1").arg(position, 11, 10, QLatin1Char('0'));
            add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                              {u"ENOTA", std::int64_t{1}},
                              {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                              {u"VRSTAPROMETA", std::int64_t{kind}},
                              {u"STEVILKADOKUMENTA", std::int64_t{number}},
                              {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                              {u"EAN", ean},
                              {u"NAZIV", QStringLiteral("Čokolada Šumi %1").arg(position)},
                              {u"NAZIVEM", QStringLiteral("kosov")},
                              {u"KOLICINA", d(l.quantity)},
                              {u"PRODAJNACENABREZDDV", d(l.price)},
                              {u"POPUSTIRABATI", d(l.discount)},
                              {u"STOPNJADDV", d(l.rate)},
                              {u"STOPNJADDVOBR", d(l.reverse)},
                              {u"NABAVNACENA", d(l.cost)}});
            add(u"ARTIKLI", {{u"EAN", ean}, {u"NAZIV", QStringLiteral("Čokolada Šumi %1").arg(position)},
                             {u"KATALOG", QStringLiteral("KAT-%1").arg(position)},
                             {u"POREKLOIZDELKA", QStringLiteral("SI")}});
        }
    }

    // The options a test starts from: the note's key and issuing unit 9, all else at its default.
    // A test changes the single option it is about.
    NotePrintOptions options(int kind = 31, int number = 57) const
    {
        NotePrintOptions o;
        o.note = id(kind, number);
        o.issuingUnit = 9;
        return o;
    }

    // The pages of a print, kept instead of shown.
    PageModel pages(const NotePrintOptions& o, NoteLayout layout = NoteLayout::Wholesale)
    {
        // settings_ is handed over here, so a test has to change it before it calls pages(). The
        // calls that go through the IzpisDobavnica functions don't pass through this method and
        // are steered by shell::globals() instead.
        ReportRun run(context_, {}, notePrintReport(layout, o, settings_));
        PageModel shown;
        // Takes the place of the preview window: it copies the finished pages and answers
        // Completed at once, since nobody is there to close a window. The waiting below keeps
        // `run` and `shown` alive until the run has ended, as both are captured by reference.
        run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            shown = p;
            done(Response::Completed);
        });
        run.start();
        EXPECT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
        return shown;
    }

    // The texts on the line of the first text that reads `text`, trimmed, left to right.
    static Texts lineOf(const PageModel& model, const QString& text, int nth = 0)
    {
        std::vector<PlacedText> found;
        for (const PlacedText& t : model.texts())
            if (t.text.trimmed() == text)
                found.push_back(t);
        // `nth` counts from 0 over the whole print. When the text occurs too seldom the result is
        // an empty list, so a comparison with expected texts fails instead of reading past the
        // end.
        if (int(found.size()) <= nth)
            return {};
        const PlacedText& at = found[std::size_t(nth)];
        std::vector<PageText> row;
        // A row is made of the texts on the same page whose top edge equals that of the text
        // found. The page has to match as well, because tops start anew on each page. Blank texts
        // are left out, so an empty column shows up as a missing entry, not as an empty string.
        for (const PageText& t : model.page(at.page).texts)
            if (qFuzzyCompare(t.place.top(), at.place.top()) && !t.text.trimmed().isEmpty())
                row.push_back(t);
        // The model's order of texts need not follow the columns, so the row is sorted by its left
        // edge. The expected lists in the tests therefore read as the paper does.
        std::sort(row.begin(), row.end(), [](const PageText& a, const PageText& b) { return a.place.left() < b.place.left(); });
        Texts out;
        for (const PageText& t : row)
            out << t.text.trimmed();
        return out;
    }
    // The texts of the row below (`rows` rows of 4.5 mm) the first text reading `text`.
    static Texts rowBelow(const PageModel& model, const QString& text, double mm = 4.5)
    {
        // The distance is measured from the top edge of the text found, on the same page, with a
        // tolerance of 0.01. The default of 4.5 reaches the second row of a goods line: the first
        // holds position, EAN and name, the second the quantity and the values.
        const std::optional<PlacedText> at = model.find(text);
        if (!at)
            return {};
        std::vector<PageText> row;
        for (const PageText& t : model.page(at->page).texts)
            if (std::abs(t.place.top() - (at->place.top() + mm)) < 0.01 && !t.text.trimmed().isEmpty())
                row.push_back(t);
        std::sort(row.begin(), row.end(), [](const PageText& a, const PageText& b) { return a.place.left() < b.place.left(); });
        Texts out;
        for (const PageText& t : row)
            out << t.text.trimmed();
        return out;
    }
    // Counts texts that equal `text` once trimmed; a longer text that merely contains it does not
    // count. So "Faks:" counts the label itself, once for each block that prints it.
    static int count(const PageModel& model, const QString& text)
    {
        int n = 0;
        for (const PlacedText& t : model.texts())
            n += t.text.trimmed() == text ? 1 : 0;
        return n;
    }
    static bool contains(const PageModel& model, const QString& text) { return model.find(text).has_value(); }

    // The firm data that pages() gives to the report. Filled afresh for each test by the
    // constructor, so a test may alter it freely.
    NotePrintSettings settings_;
};

// --- the pages ------------------------------------------------------------------------

TEST_F(NotePrintTest, HeaderCustomerAndLinesWithPrices)
{
    printedNote();
    lines({{"2", "10", "22", "10"}});
    const PageModel p = pages(options());
    ASSERT_EQ(p.pageCount(), 1);
    for (const char* t : {"Veletrgovina Čuk d.o.o.", "Šmartinska 12, 1000 Ljubljana", "Telefon: 01 123 45 67",
                          "E-naslov: info@cuk.si, Internet: www.cuk.si",
                          "Ident. štev. za DDV:  SI12345678   Zavezanec: DA", "Skladišče Žalec", "DOBAVNICA",
                          "Številka: 57", "Žalec, 15.04.2026", "Kupec Prvi", "Ident. štev.:", "Štefan", "Žiga",
                          "Ana Referent"})
        EXPECT_TRUE(contains(p, QString::fromUtf8(t))) << t;
    EXPECT_EQ(count(p, "Faks:"), 1) << "no fax: no fax line in the firm's block, the unit's only";
    // 2 × 10 less 10 %: net price 9, discount 2, net 18, VAT 3.96.
    EXPECT_EQ(rowBelow(p, "3800000000001"), (Texts{"2,000", "kosov", "10,0000", "22,00 %", "3,96", "10,00 %",
                                                   "9,0000", "2,0000", "18,0000"}));
    // The first sum is taken before the discount: 2 × 10 = 20.00. Less the discount of 2.00 this
    // leaves the base 18.00, 22 % of which is 3.96, and 18.00 + 3.96 = 21.96.
    EXPECT_EQ(lineOf(p, "Skupaj brez DDV :"), (Texts{"Skupaj brez DDV :", "20,00"}));
    EXPECT_EQ(lineOf(p, "Znesek popustov :"), (Texts{"Znesek popustov :", "2,00"}));
    EXPECT_EQ(lineOf(p, "Osnova  in  znesek DDV :"), (Texts{"Osnova  in  znesek DDV :", "22,00 %", "18,00", "3,96"}));
    EXPECT_EQ(lineOf(p, "Vrednost z DDV :"), (Texts{"Vrednost z DDV :", "21,96"}));
    EXPECT_EQ(lineOf(p, "SKUPAJ v EUR :"), (Texts{"SKUPAJ v EUR :", "21,96"}));
    // The explanation of the ### mark belongs to notes with a reverse-charge line, and this one
    // has none.
    EXPECT_FALSE(contains(p, "### - DDV ni obračunan."));
    // The bands in their order.
    const double header = p.find("Kupec Prvi")->place.top();
    const double headings = p.find("Naziv izdelka")->place.top();
    const double sums = p.find("Skupaj brez DDV :")->place.top();
    const double recap = p.find("Osnova  in  znesek DDV :")->place.top();
    const double grand = p.find("SKUPAJ v EUR :")->place.top();
    const double signatures = p.find("Blago izdal(a) iz skl. - podpis in datum")->place.top();
    // Tops can be compared directly because the page count of 1 was asserted above; on several
    // pages a later band could have a smaller top.
    EXPECT_LT(header, headings);
    EXPECT_LT(headings, sums);
    EXPECT_LT(sums, recap);
    EXPECT_LT(recap, grand);
    EXPECT_LT(grand, signatures);
}

TEST_F(NotePrintTest, VatRecapOncePerRateInFirstOccurrenceOrder)
{
    printedNote();
    lines({{"1", "100", "9.5"}, {"1", "100", "22"}, {"1", "50", "9.5"}});
    const PageModel p = pages(options());
    EXPECT_EQ(lineOf(p, "Osnova  in  znesek DDV :", 0), (Texts{"Osnova  in  znesek DDV :", "9,50 %", "150,00", "14,25"}));
    EXPECT_EQ(lineOf(p, "Osnova  in  znesek DDV :", 1), (Texts{"Osnova  in  znesek DDV :", "22,00 %", "100,00", "22,00"}));
    EXPECT_EQ(count(p, "Osnova  in  znesek DDV :"), 2);
    EXPECT_EQ(lineOf(p, "SKUPAJ v EUR :"), (Texts{"SKUPAJ v EUR :", "286,25"}));
}

// Mended: the recap was keyed by the rate alone, so two reverse-charge rates (both of
// rate 0) merged into one entry under the first one's reverse rate.
TEST_F(NotePrintTest, TwoReverseChargeRatesKeepTheirOwnRecapEntries)
{
    printedNote();
    // The first two lines have VAT rate 0 and differ only in the reverse-charge rate; the third is
    // an ordinary line at 22 %. That makes three recap entries, and the reverse-charge 22 % must
    // not run together with the ordinary 22 %.
    lines({{"1", "100", "0", "0", "22"}, {"1", "200", "0", "0", "9.5"}, {"1", "10", "22"}});
    const PageModel p = pages(options());
    // A reverse-charge line carries ### at the left of its second row, ahead of the quantity, and
    // shows its reverse-charge rate although its own VAT rate is 0.
    EXPECT_EQ(rowBelow(p, "3800000000001").first(), "###");
    EXPECT_TRUE(rowBelow(p, "3800000000001").contains("22,00 %"));
    // One printed line holds both halves of the entry. The reverse-charge half shows the base
    // 100.00 and the 22.00 VAT that the customer accounts for; the ordinary half beside it has to
    // stay at 0.00.
    EXPECT_EQ(lineOf(p, "Obr. dav. obv. :", 0),
              (Texts{"Obr. dav. obv. :", "22,00 %", "100,00", "22,00", "Osnova  in  znesek DDV :", "22,00 %", "0,00",
                     "0,00"}));
    EXPECT_EQ(lineOf(p, "Obr. dav. obv. :", 1),
              (Texts{"Obr. dav. obv. :", "9,50 %", "200,00", "19,00", "Osnova  in  znesek DDV :", "9,50 %", "0,00",
                     "0,00"}));
    EXPECT_EQ(count(p, "Osnova  in  znesek DDV :"), 3);
    // The explanation lines after the grand total; reverse-charge VAT is in no total.
    EXPECT_EQ(lineOf(p, "SKUPAJ v EUR :"), (Texts{"### - DDV ni obračunan.", "SKUPAJ v EUR :", "312,20"}));
    EXPECT_EQ(rowBelow(p, "SKUPAJ v EUR :"), (Texts{"Obrnjena davčna obveznost po 76.a členu ZDDV-1 !"}));
}

// Mended: the print summed its own 4-place line values and printed them to 2 places, so
// its total could differ by a cent from the recap above it and from the invoice made of
// the note. The totals are the document's amounts: the recap adds up to them.
TEST_F(NotePrintTest, TotalsAreTheDocumentAmountsAndAddUpToTheRecap)
{
    printedNote();
    // Chosen so that rounding shows. Each base 0.025 becomes 0.03; the VAT is 0.01 at 22 % and
    // 0.00 at 9.5 %, so the rounded parts give 0.03 + 0.01 + 0.03 + 0.00 = 0.07. Summed unrounded,
    // 0.05 + 0.0055 + 0.002375 is about 0.058 and would print as 0.06.
    lines({{"1", "0.025", "22"}, {"1", "0.025", "9.5"}});
    const PageModel p = pages(options());
    std::vector<invoices::AmountLine> a(2);
    a[0].quantity = a[1].quantity = d("1");
    a[0].price = a[1].price = d("0.025");
    a[0].rate = d("22");
    a[1].rate = d("9.5");
    // The expected total comes from the same calculation that invoices use, and the next line pins
    // it to 0.07. A change in the rounding rules thus fails there first, before the printed texts
    // are compared.
    const invoices::DocumentAmounts expected = invoices::documentAmounts(a);
    EXPECT_EQ(expected.gross, d("0.07"));
    EXPECT_EQ(lineOf(p, "Osnova  in  znesek DDV :", 0), (Texts{"Osnova  in  znesek DDV :", "22,00 %", "0,03", "0,01"}));
    EXPECT_EQ(lineOf(p, "Osnova  in  znesek DDV :", 1), (Texts{"Osnova  in  znesek DDV :", "9,50 %", "0,03", "0,00"}));
    EXPECT_EQ(lineOf(p, "SKUPAJ v EUR :"), (Texts{"SKUPAJ v EUR :", "0,07"}));
    EXPECT_EQ(lineOf(p, "Vrednost z DDV :"), (Texts{"Vrednost z DDV :", "0,07"}));
}

TEST_F(NotePrintTest, QuantitiesOnlyBlankThePricesAndLeaveTheTotalsOut)
{
    printedNote();
    lines({{"3", "10", "22", "5", "0", "4"}});
    NotePrintOptions o = options();
    o.prices = NotePriceMode::QuantitiesOnly;
    // The two options are set together because they pull in opposite directions: quantities only
    // takes the prices away, yet the price difference still has to be worked out from the line's
    // real prices.
    o.priceDifference = true;
    const PageModel p = pages(o);
    // The difference is the line's own: 3 × 10 less 5 % less 3 × 4 = 16.50.
    EXPECT_EQ(lineOf(p, "3800000000001"), (Texts{"1", "3800000000001", "Čokolada Šumi 1", "16,50"}));
    // Three value columns stay and print zeros, while the others leave no text at all. That is why
    // the row has five entries where the print with prices has nine, and why the headings checked
    // below are partly gone and partly kept.
    EXPECT_EQ(rowBelow(p, "3800000000001"), (Texts{"3,000", "kosov", "0,00 %", "0,00", "0,0000"}));
    for (const char* gone : {"Cena brez DDV", "Pop. %", "Vred. brez DDV", "Skupaj brez DDV :", "SKUPAJ v EUR :",
                             "Osnova  in  znesek DDV :"})
        EXPECT_FALSE(contains(p, QString::fromUtf8(gone))) << gone;
    for (const char* kept : {"DDV", "znesek", "Neto prod.cena", "Znes.popusta", "Razlika v ceni"})
        EXPECT_TRUE(contains(p, QString::fromUtf8(kept))) << kept;
}

// The difference is the net sale value less the purchase value of the line: 2 × 10 − 2 × 7 = 6.00,
// and 5 − 6 = −1.00, so a loss prints with its sign. Together they make 5.00.
TEST_F(NotePrintTest, PriceDifferenceLinesAndSum)
{
    printedNote();
    lines({{"2", "10", "22", "0", "0", "7"}, {"1", "5", "22", "0", "0", "6"}});
    NotePrintOptions o = options();
    o.priceDifference = true;
    const PageModel p = pages(o);
    EXPECT_EQ(lineOf(p, "3800000000001").last(), "6,00");
    EXPECT_EQ(lineOf(p, "3800000000002").last(), "-1,00");
    // With the price difference chosen, the line of the value with VAT gets a longer caption and
    // the sum of the differences ahead of the value: 25.00 + 22 % = 30.50. A search for the plain
    // caption would not find it.
    EXPECT_EQ(lineOf(p, "Razlika v ceni / Vrednost z DDV :"),
              (Texts{"Razlika v ceni / Vrednost z DDV :", "5,00", "30,50"}));
    EXPECT_TRUE(contains(p, "Razlika v ceni"));
}

TEST_F(NotePrintTest, CatalogueAndOriginBandWhenChosen)
{
    printedNote();
    lines({{"1", "10"}});
    EXPECT_FALSE(contains(pages(options()), "KAT-1"));
    NotePrintOptions o = options();
    o.catalogue = true;
    const PageModel p = pages(o);
    EXPECT_EQ(lineOf(p, "KAT-1"), (Texts{"KAT-1"}));
    // Set on top of the catalogue choice, so the origin has to join the same band on one line with
    // the code rather than open a band of its own.
    o.origin = true;
    EXPECT_EQ(lineOf(pages(o), "KAT-1"), (Texts{"KAT-1", "SI"}));
}

// Decided: a remark or a standard text prints when any of its lines is set (the band
// needed line 1 or 2, so a remark in line 3 alone was lost).
TEST_F(NotePrintTest, RemarksAndStandardTextPrintWhenAnyLineIsSet)
{
    printedNote(31, 57, {{u"OPOMBEDOKUMENTA3", QStringLiteral("Dostava v petek")}});
    lines({{"1", "10"}});
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{31}}, {u"SIFRAOPOMBE", std::int64_t{4}},
                      {u"VRSTICA5", QStringLiteral("Blago ostane naša last do plačila.")}});
    // Standard texts are looked up by the note's kind together with the code. Code 6 exists for
    // kind 33 only, so asking for it on a note of kind 31 must print nothing instead of borrowing
    // the other kind's text.
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{33}}, {u"SIFRAOPOMBE", std::int64_t{6}},
                      {u"VRSTICA1", QStringLiteral("Besedilo druge vrste")}});
    NotePrintOptions o = options();
    o.standardText = 4;
    PageModel p = pages(o);
    EXPECT_TRUE(contains(p, "Dostava v petek"));
    EXPECT_TRUE(contains(p, "Blago ostane naša last do plačila."));
    // A code of another kind, and code 0, print no standard text.
    o.standardText = 6;
    EXPECT_FALSE(contains(pages(o), "Besedilo druge vrste"));
}

TEST_F(NotePrintTest, OrderLineAndClosingNote)
{
    const platform::DayNumber ordered = platform::dayFromCivil(2026, 4, 2);
    // The order's date is stored as a day number written out as text, in a text field of the note.
    // The print has to turn it back into a date: the expected line reads 02.04.2026.
    printedNote(31, 57, {{u"REGKAMIONA", QStringLiteral("NAR-77")}, {u"REGPRIKLOPNIKA", QString::number(ordered)},
                         {u"TOVORNILIST", QStringLiteral("TL-9")}, {u"TEZA", QStringLiteral("12 kg")}});
    lines({{"1", "10"}});
    settings_.zakljucnica = true;
    // This text is set straight before the number from TOVORNILIST with no blank between them,
    // hence "ZaključnicaTL-9" below. A blank, if wanted, has to be part of the setting.
    settings_.tekstTovorniList = QString::fromUtf8("Zaključnica");
    const PageModel p = pages(options());
    EXPECT_TRUE(contains(p, "Naročilnica/pogodba: NAR-77 z dne: 02.04.2026"));
    EXPECT_TRUE(contains(p, "ZaključnicaTL-9"));
    EXPECT_TRUE(contains(p, "Teža pošiljke 12 kg"));
}

TEST_F(NotePrintTest, FooterByLegalFormAndVatPayerLine)
{
    printedNote();
    lines({{"1", "10"}});
    // The middle case is the edge: "S.P" without its closing point is not the sole trader's form,
    // so it gets the company footer with the court register data. Just the exact "S.P." leads to
    // the trade licence line.
    const struct {
        const char* form;
        const char* line2;
    } cases[] = {
        {"D.O.O.", "SRG št. 1/2345 z dne 03.02.2001, sodišče Okrožno Celje, matična št.5555555, šifra dejav. 46.900"},
        {"S.P", "SRG št. 1/2345 z dne 03.02.2001, sodišče Okrožno Celje, matična št.5555555, šifra dejav. 46.900"},
        {"S.P.", "Obrtno dovoljenje št. 5555555 z dne 03.02.2001 šifra dejavnosti 46.900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        firm(c.form);
        const PageModel p = pages(options());
        EXPECT_TRUE(contains(p, QString::fromUtf8(c.line2)));
        const bool company = QString::fromUtf8(c.form) != u"S.P.";
        // The company's line begins with the very same words and goes on with the capital. The
        // check that the short line is absent therefore works because find() compares the whole
        // text and not its beginning.
        EXPECT_EQ(contains(p, "Veletrgovina Čuk, Šmartinska 12, 1000 Ljubljana"), !company);
        EXPECT_EQ(contains(p, "Veletrgovina Čuk, Šmartinska 12, 1000 Ljubljana, osnovni kapital        7.500,00 EUR"),
                  company);
    }
    // For a firm that is no VAT payer the number prints without the SI prefix and under another
    // label, followed by the statement that it is not liable for VAT.
    settings_.zavezanec = QStringLiteral("N");
    EXPECT_TRUE(contains(pages(options()), "DŠ:  12345678   Nismo zavezanci za DDV"));
}

// Sixty lines are enough for at least three pages. The customer block and the column headings
// belong to the start of the report and are not repeated, while the page footer with its number
// has to stand on each page.
TEST_F(NotePrintTest, ManyLinesHeaderOnceFooterOnEveryPage)
{
    printedNote();
    std::vector<Line> many(60, Line{"1", "1"});
    lines(many);
    const PageModel p = pages(options());
    ASSERT_GE(p.pageCount(), 3);
    EXPECT_EQ(count(p, "Kupec Prvi"), 1);
    EXPECT_EQ(count(p, "Naziv izdelka"), 1);
    EXPECT_EQ(p.find("Kupec Prvi")->page, 1);
    for (int page = 1; page <= p.pageCount(); ++page) {
        const Texts texts = p.textsOf(page);
        const auto stran = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed() == u"Stran:"; });
        ASSERT_NE(stran, texts.end()) << page;
        // The number is the text that follows the label "Stran:" in the page's own order of texts,
        // so the check depends on the two being placed one after the other. Pages count from 1.
        EXPECT_EQ((stran + 1)->trimmed(), QString::number(page));
    }
}

// A note that exists but has no lines gives no pages, not even the header, and the user is told so
// with the common text for empty reports.
TEST_F(NotePrintTest, NoteWithoutLinesIsAnEmptyReport)
{
    printedNote();
    EXPECT_TRUE(pages(options()).isEmpty());
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().text, kEmptyReportText.toString());
}

// --- the shrinkage print ------------------------------------------------------------------

// Mended: the registration line of the closing note printed the order date as its day
// number; it reads dd.mm.yyyy.
TEST_F(NotePrintTest, ShrinkageAtPurchasePricesNumberedNOfM)
{
    const platform::DayNumber ordered = platform::dayFromCivil(2026, 4, 2);
    printedNote(37, 8, {{u"REGKAMIONA", QStringLiteral("NAR-77")}, {u"REGPRIKLOPNIKA", QString::number(ordered)},
                        {u"OPOMBEDOKUMENTA2", QStringLiteral("Razbito")}});
    // Per line: purchase price 4, discount 10 %, so the net sale price is 9 and the net purchase
    // value 2 × 4 less 10 % = 7.20. Over 60 lines the purchase value is 60 × 8 = 480.00 before the
    // discount, and the discount 48.00.
    std::vector<Line> many(60, Line{"2", "10", "22", "10", "0", "4"});
    lines(many, 37, 8);
    settings_.zakljucnica = true;
    settings_.telefaks = QString();
    const PageModel p = pages(options(37, 8), NoteLayout::PurchasePrices);
    // The exact page count matters here, unlike in the wholesale test, because each page prints "N
    // od 3" and so needs the total before the last page is laid out.
    ASSERT_EQ(p.pageCount(), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(p.textsOf(page).join(u'|').contains(QStringLiteral("%1 od 3").arg(page))) << page;
    // Purchase price 4, rate, discount, net sale price 9, net purchase value 7.2.
    EXPECT_EQ(rowBelow(p, "3800000000001"), (Texts{"2,000", "kosov", "4,0000", "22,00 %", "10,00 %", "9,0000", "7,2000"}));
    EXPECT_EQ(lineOf(p, "SKUPAJ NABAVNA VREDNOST :"), (Texts{"SKUPAJ NABAVNA VREDNOST :", "480,00"}));
    EXPECT_EQ(lineOf(p, "Znesek popusta:"), (Texts{"Znesek popusta:", "48,00"}));
    EXPECT_FALSE(contains(p, "Osnova  in  znesek DDV :"));
    EXPECT_FALSE(contains(p, "SKUPAJ v EUR :"));
    // In this layout the order reference has no line of its own. The same two fields print in the
    // closing note instead, behind "Prevozno sredstvo", which the loop below looks for.
    EXPECT_FALSE(contains(p, "Naročilnica/pogodba: NAR-77 z dne: 02.04.2026"));
    EXPECT_TRUE(contains(p, "Razbito"));
    EXPECT_EQ(count(p, "Faks:"), 2) << "the firm's fax line also without a number";
    EXPECT_TRUE(contains(p, "Ident.štev. za DDV: SI12345678"));
    bool found = false;
    for (const PlacedText& t : p.texts())
        if (t.text.startsWith(u"Prevozno sredstvo NAR-77")) {
            found = true;
            EXPECT_TRUE(t.text.trimmed().endsWith(u" 02.04.2026")) << t.text.toStdString();
        }
    // Without this check the test would pass when no text begins with "Prevozno sredstvo", since
    // the date is tested inside the loop only.
    EXPECT_TRUE(found);
}

// In the purchase-price layout, quantities only removes the heading "Nabavna cena" and the total,
// but the line keeps its figures: purchase price 4, rate 22 %, net sale price 10 and the value 2 ×
// 4 = 8. This differs from the wholesale layout, which prints zeros or nothing.
TEST_F(NotePrintTest, ShrinkageQuantitiesOnlyKeepTheLineValues)
{
    printedNote(37, 8);
    lines({{"2", "10", "22", "0", "0", "4"}}, 37, 8);
    NotePrintOptions o = options(37, 8);
    o.prices = NotePriceMode::QuantitiesOnly;
    const PageModel p = pages(o, NoteLayout::PurchasePrices);
    EXPECT_EQ(rowBelow(p, "3800000000001"), (Texts{"2,000", "kosov", "4,0000", "22,00 %", "10,0000", "8,0000"}));
    EXPECT_FALSE(contains(p, "Nabavna cena"));
    EXPECT_FALSE(contains(p, "SKUPAJ NABAVNA VREDNOST :"));
}

// --- PDF ------------------------------------------------------------------------------------

class NotePdfTest : public NotePrintTest {
protected:
    // The map in force is remembered in the initialiser list, before the body replaces it. The
    // destructor puts it back, and it runs ahead of the base class destructors, so the map is
    // restored while the fixture's folder still exists.
    NotePdfTest() : before_(platform::currentPathMap())
    {
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
    }
    ~NotePdfTest() override { platform::setCurrentPathMap(before_); }
    std::shared_ptr<const platform::PathMap> before_;
};

// Decided: the folder and the name are joined as a path: "C:\PDF" without its closing
// backslash named the file "C:\PDFDOB_57.PDF" beside the folder.
TEST_F(NotePdfTest, FolderAndNameJoinedAsAPathBlankIsTheDataFolder)
{
    const platform::PathMap paths(folder_.path());
    // The path map turns a drive letter into a folder below the test folder. "C:\PDF" thus becomes
    // the subfolder PDF of that drive folder, and the test runs the same on systems without drive
    // letters.
    const QString drive = paths.driveFolder(u'C');
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/PDF")));
    EXPECT_EQ(notePdfFile(QStringLiteral("C:\\PDF"), paths, 57), drive + QStringLiteral("/PDF/DOB_57.PDF"));
    EXPECT_EQ(notePdfFile(QStringLiteral("C:\\PDF\\"), paths, 57), drive + QStringLiteral("/PDF/DOB_57.PDF"));
    // An empty folder setting, or one of blanks only, means the data folder. The note number goes
    // into the name as it is, without padding: DOB_57.PDF, DOB_1234.PDF.
    EXPECT_EQ(notePdfFile(QString(), paths, 1234), paths.dataFolder() + QStringLiteral("/DOB_1234.PDF"));
    EXPECT_EQ(notePdfFile(QStringLiteral("   "), paths, 1234), paths.dataFolder() + QStringLiteral("/DOB_1234.PDF"));
}

// A message service that notes whether the PDF file was there when a box named it.
class FileWatchingMessages : public platform::ScriptedMessageService {
public:
    explicit FileWatchingMessages(QString file) : file_(std::move(file)) {}
    int show(const platform::Message& m) override
    {
        // Looked up before the base class records the box, so entry i of `existed` tells whether
        // the file was there at the moment message i of shown() appeared.
        existed.push_back(QFile::exists(file_));
        return ScriptedMessageService::show(m);
    }
    std::vector<bool> existed;

private:
    QString file_;
};

// Mended: the message named the file before it was written, and a file that could not
// be written went unreported. The file is written under a temporary name, renamed, and
// only then named; a failure is shown and leaves no file.
TEST_F(NotePdfTest, DirectPrintWritesThePdfThenNamesIt)
{
    printedNote();
    lines({{"1", "10"}});
    shell::globals().IMENIKPDFIZPISOV = "C:\\PDF";
    shell::globals().NAZIVFIRME = "Veletrgovina Čuk";
    const QString drive = platform::PathMap(folder_.path()).driveFolder(u'C');
    ASSERT_TRUE(QDir().mkpath(drive + QStringLiteral("/PDF")));
    const QString file = drive + QStringLiteral("/PDF/DOB_57.PDF");
    // Nobody is handed this object, yet the box arrives in it: creating a scripted service makes
    // it the one that messages go to. It therefore has to be created before the print starts.
    FileWatchingMessages watching(file);
    NotePrintOptions o = options();
    o.pdf = true;
    bool ended = false;
    Response response = Response::None;
    IzpisDobavnicaVeleNePredogled(context_, o, [&](Response r) {
        ended = true;
        response = r;
    });
    ASSERT_TRUE(reporttest::waitFor([&] { return ended; }));
    EXPECT_EQ(response, Response::Completed);
    ASSERT_EQ(watching.shown().size(), 1u);
    EXPECT_EQ(watching.shown()[0].title, noteprint::kPdfTitle);
    EXPECT_EQ(watching.shown()[0].text, noteprint::kPdfText + file);
    // One box, and the file was already there when it was shown. This is the order the test is
    // about: write first, name afterwards.
    EXPECT_EQ(watching.existed, std::vector<bool>{true});
    const QStringList text = reporttest::pdfPages(file);
    ASSERT_EQ(text.size(), 1);
    for (const char* t : {"Veletrgovina Čuk", "Čokolada Šumi 1", "Skladišče Žalec", "Žiga", "Številka: 57"})
        EXPECT_TRUE(text[0].contains(QString::fromUtf8(t))) << t;
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // noticed as well.
    EXPECT_EQ(QDir(drive + QStringLiteral("/PDF")).entryList(QDir::Files | QDir::Hidden), QStringList{"DOB_57.PDF"});
}

TEST_F(NotePdfTest, UnwritableFolderIsReportedAndLeavesNoFile)
{
    printedNote();
    lines({{"1", "10"}});
    QFile plain(folder_.file(QStringLiteral("datoteka")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString readOnly = folder_.file(QStringLiteral("zaklenjeno"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Reading and entering stay allowed and just writing is taken away, so the folder is found but
    // no file can be created in it.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        const char* what;
        QString folder;
    } cases[] = {
        {"missing folder", folder_.file(QStringLiteral("ni"))},
        {"a file for the folder", plain.fileName()},
        {"read-only folder", readOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder == readOnly && QFileInfo(readOnly).isWritable())
            continue;  // a user who writes anywhere
        // Each case expects exactly one message, so those of the case before have to go first.
        messages_.clear();
        shell::globals().IMENIKPDFIZPISOV = c.folder;
        NotePrintOptions o = options();
        o.pdf = true;
        bool ended = false;
        Response response = Response::None;
        IzpisDobavnicaVeleNePredogled(context_, o, [&](Response r) {
            ended = true;
            response = r;
        });
        ASSERT_TRUE(reporttest::waitFor([&] { return ended; }));
        EXPECT_EQ(response, Response::Cancelled);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, noteprint::kPdfFailedTitle);
        // The text names the file and then, after "||", goes on with more. That remainder is not
        // compared; the test fixes the beginning, up to and including the separator.
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(noteprint::kPdfFailedText + c.folder +
                                                         QStringLiteral("/DOB_57.PDF||")))
            << messages_.shown()[0].text.toStdString();
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The missing folder is reported, not created on the way.
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("ni"))));
}

// The preview print asks for the printer before the run: a cancel runs nothing; the
// printer chosen is where the preview prints, without asking again.
TEST_F(NotePdfTest, ThePreviewPrintAsksForThePrinterFirstAndACancelRunsNothing)
{
    printedNote();
    lines({{"1", "10"}});
    NotePrintOptions o = options();
    o.copies = 2;
    std::optional<Response> response;
    IzpisDobavnicaVele(context_, o, [&](Response r) { response = r; });
    // No printer answer has been prepared, so the scripted service counts the question as
    // cancelled. The question is already recorded when the call returns, which shows that it comes
    // before the run and carries the number of copies from the options.
    ASSERT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(messages_.printerRequests()[0].title, noteprint::kPrinterTitle);
    EXPECT_EQ(messages_.printerRequests()[0].copies, 2);
    ASSERT_TRUE(response.has_value());  // at once: nothing ran
    EXPECT_EQ(*response, Response::Cancelled);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<PreviewWindow*>(w) && w->isVisible());

    const QString printed = folder_.file(QStringLiteral("natisnjeno.pdf"));
    // A choice with an output file sends the print into a PDF, so the test can read back what was
    // printed without a real printer.
    messages_.answerPrinter(platform::PrinterChoice{.outputFile = printed});
    response.reset();
    IzpisDobavnicaVele(context_, o, [&](Response r) { response = r; });
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    // The caller gets no answer while the preview is open. It comes when the window closes, and is
    // Completed even though reject() closes it, because the report itself has run.
    EXPECT_FALSE(response.has_value());
    EXPECT_TRUE(preview->controller().print(preview));
    // Two requests in all: one from the cancelled call and one from this one. Printing from the
    // preview adds none, as it uses the printer chosen at the start.
    EXPECT_EQ(messages_.printerRequests().size(), 2u);  // not asked again
    EXPECT_EQ(reporttest::pdfPages(printed).size(), 1);
    preview->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return response.has_value(); }));
    EXPECT_EQ(*response, Response::Completed);
}

TEST_F(NotePdfTest, PreviewWritesThePdfWhenPrintedFromIt)
{
    printedNote();
    lines({{"1", "10"}});
    // With no folder set the file goes into the data folder, which is the test folder itself,
    // hence the expected path.
    shell::globals().IMENIKPDFIZPISOV = "";
    const QString file = folder_.path() + QStringLiteral("/DOB_57.PDF");
    NotePrintOptions o = options();
    o.pdf = true;
    bool ended = false;
    Response response = Response::None;
    messages_.answerPrinter(platform::PrinterChoice{});  // asked before the run
    IzpisDobavnicaVele(context_, o, [&](Response r) {
        ended = true;
        response = r;
    });
    PreviewWindow* preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    // Opening the preview alone must not write the PDF; a user who closes it without printing
    // leaves no file behind and sees no message.
    EXPECT_FALSE(QFile::exists(file)) << "nothing is written before the print";
    EXPECT_TRUE(preview->controller().print(preview));
    EXPECT_EQ(messages_.printerRequests().size(), 1u) << "no printer is asked for again";
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, noteprint::kPdfText + file);
    preview->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return ended; }));
    EXPECT_EQ(response, Response::Completed);
    EXPECT_EQ(reporttest::pdfPages(file).size(), 1);
}

// --- the print window -------------------------------------------------------------------------

class NotePrintWindowTest : public NotePrintTest {
protected:
    // Opens the window for a note of warehouse 1 and collects its answers in answers_. The context
    // names kind 37 as shrinkage, so a note of that kind opens the shrinkage form of the window.
    // `unit` is the user's unit and becomes the issuing unit, whatever warehouse the note has.
    std::shared_ptr<NotePrintWindow> openWindow(int kind = 31, int number = 57, int unit = 1)
    {
        NoteContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = QStringLiteral("I");
        c.vrstaPrometa = std::uint16_t(kind);
        c.enota = std::uint16_t(unit);
        c.sifraKalo = 37;
        auto w = std::make_shared<NotePrintWindow>(context_, id(kind, number), c);
        w->open([this](Response r) { answers_.push_back(r); });
        return w;
    }
    std::vector<Response> answers_;
};

TEST_F(NotePrintWindowTest, OpeningRulesProposeTheCopies)
{
    printedNote();
    printedNote(37, 8);
    note({.number = 60, .date = kNoteDay, .partner = 200});  // a customer of e-invoices
    // The rows show which rule wins. A first print proposes 2 copies and later ones the last
    // number used, but shrinkage, PDF output and an e-invoice customer each bring it to 1 even
    // after 3 copies. The PDF setting counts only with a PDF printer named: without one the window
    // stays at 3 copies and offers no PDF.
    const struct {
        const char* what;
        int kind, number;
        int lastCopies;  // 0: the first print
        std::uint8_t pdfSetting;
        const char* pdfPrinter;
        int copies;
        bool pdfEnabled, shrinkage, eInvoice;
    } cases[] = {
        {"first print", 31, 57, 0, 0, "", 2, false, false, false},
        {"as last printed", 31, 57, 3, 0, "", 3, false, false, false},
        {"shrinkage", 37, 8, 3, 0, "", 1, false, true, false},
        {"PDF with a printer", 31, 57, 3, 1, "PDF24", 1, true, false, false},
        {"PDF without a printer", 31, 57, 3, 1, "", 3, false, false, false},
        {"e-invoice customer", 31, 60, 3, 0, "", 1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell::printProposals() = {};
        // For 0 the proposals stay as emptied above, which is how the window recognises the first
        // print since the program started.
        if (c.lastCopies)
            shell::printProposals().keepCopies(c.lastCopies);
        // This box stands for the catalogue choice, so each window below must open with
        // `catalogue` ticked, while the price mode and the price difference start from their
        // defaults.
        shell::globals().DocumentPrintBoxes.CHECKBOX3 = 1;  // ticked last in any document print
        shell::globals().PDFDEFAULTIZPIS = c.pdfSetting;
        shell::globals().PDFTISKALNIK = c.pdfPrinter;
        const auto w = openWindow(c.kind, c.number);
        EXPECT_EQ(w->copies(), c.copies);
        EXPECT_EQ(w->pdfEnabled(), c.pdfEnabled);
        EXPECT_EQ(w->pdf(), c.pdfEnabled);
        EXPECT_EQ(w->pdfImageShown(), c.pdfEnabled);
        EXPECT_EQ(w->pdfNoteShown(), !c.pdfEnabled);
        EXPECT_EQ(w->shrinkageShown(), c.shrinkage);
        EXPECT_EQ(w->eInvoiceShown(), c.eInvoice);
        EXPECT_EQ(w->prices, NotePriceMode::WithPrices);
        EXPECT_FALSE(w->priceDifference);
        EXPECT_TRUE(w->catalogue);
        w->cancel();
    }
    // cancel() answers at once and once only, so there is one Cancelled for each case.
    EXPECT_EQ(answers_, std::vector<Response>(std::size(cases), Response::Cancelled));
}

TEST_F(NotePrintWindowTest, RoutingTable)
{
    // Shrinkage is decided first and goes to its own print whatever the preview choice says; the
    // preview flag, the second argument, separates the other two routes.
    EXPECT_EQ(notePrintRoute(true, false), NotePrintRoute::Shrinkage);
    EXPECT_EQ(notePrintRoute(true, true), NotePrintRoute::Shrinkage);
    EXPECT_EQ(notePrintRoute(false, true), NotePrintRoute::Preview);
    EXPECT_EQ(notePrintRoute(false, false), NotePrintRoute::Direct);
}

// Mended: the PDF box was the setting itself, so unticking it switched PDF output off
// until the program ended. It is this print's choice only.
TEST_F(NotePrintWindowTest, UntickingPdfConcernsThisPrintOnly)
{
    printedNote();
    shell::globals().PDFDEFAULTIZPIS = 1;
    shell::globals().PDFTISKALNIK = "PDF24";
    auto w = openWindow();
    w->setPdf(false);
    EXPECT_FALSE(w->options().pdf);
    // The hint follows the tick in the window, not the setting, so it appears as soon as the box
    // is cleared.
    EXPECT_TRUE(w->pdfNoteShown());
    w->cancel();
    EXPECT_EQ(shell::globals().PDFDEFAULTIZPIS, 1);
    const auto again = openWindow();
    EXPECT_TRUE(again->pdfEnabled());
    EXPECT_TRUE(again->pdf());
    again->cancel();
}

TEST_F(NotePrintWindowTest, PrintKeepsTheProposalsAndWritesThePreviewSetting)
{
    printedNote();  // no lines: the print ends as an empty report
    shell::globals().PREDOGLEDDOBAVNICE = 0;
    auto w = openWindow();
    EXPECT_FALSE(w->preview);
    w->preview = true;
    w->catalogue = true;
    w->origin = true;
    w->setCopies(3);
    w->print();
    // The window closes immediately, while the answer comes later, when the report has ended. The
    // test has to wait for the answer before it looks at what was kept.
    EXPECT_FALSE(w->isOpen());
    ASSERT_TRUE(reporttest::waitFor([this] { return !answers_.empty(); }));
    // What the print keeps goes to different places: the copies and the two boxes, for catalogue
    // and origin, last while the program runs; the preview choice goes into the shared value and
    // also into the stored settings.
    EXPECT_EQ(shell::printProposals().copies, 3);
    EXPECT_EQ(shell::globals().DocumentPrintBoxes.CHECKBOX3, 1);
    EXPECT_EQ(shell::globals().DocumentPrintBoxes.CHECKBOX4, 1);
    EXPECT_EQ(shell::globals().PREDOGLEDDOBAVNICE, 1);
    EXPECT_EQ(context_.settings->readWhole<int>("IZPISI", "PredogledDobavnice", "0"), 1);
    // Cancelling writes nothing.
    auto cancelled = openWindow();
    cancelled->preview = false;
    cancelled->setCopies(7);
    cancelled->cancel();
    EXPECT_EQ(shell::printProposals().copies, 3);
    EXPECT_EQ(context_.settings->readWhole<int>("IZPISI", "PredogledDobavnice", "0"), 1);
}

// The preview choice is written as the print button receives the focus: " PREKLIČI"
// after the focus passed over the button keeps it, a cancel before does not.
TEST_F(NotePrintWindowTest, ThePreviewChoiceIsWrittenWhenThePrintButtonReceivesTheFocus)
{
    printedNote();
    for (const bool focusPassed : {false, true}) {
        SCOPED_TRACE(focusPassed);
        (void)context_.settings->write(noteprintwindow::kSettingsSection, noteprintwindow::kPreviewKey, 0);
        // Both places are set back in each round, as the round with the focus writes 1 into them
        // and a leftover would hide a missing write.
        shell::globals().PREDOGLEDDOBAVNICE = 0;
        NotePrintView view(openWindow());
        view.show();
        view.activateWindow();
        // Qt gives a widget the focus only inside the active window; before that, setFocus() is
        // merely remembered and no focus event reaches the button. Activation comes through the
        // event loop, so a few rounds are allowed for it.
        for (int i = 0; i < 5 && !view.isActiveWindow(); ++i)
            QApplication::processEvents();
        ASSERT_TRUE(view.isActiveWindow());
        QCheckBox* preview = nullptr;
        QPushButton* print = nullptr;
        QPushButton* cancel = nullptr;
        for (QCheckBox* b : view.findChildren<QCheckBox*>())
            if (b->text().contains(QStringLiteral("PREDOGLED")))
                preview = b;
        // The buttons are found by their exact captions, including the leading blank and the key
        // hint, so a changed caption ends in the assertion below.
        for (QPushButton* b : view.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral(" IZPIS   [F5]"))
                print = b;
            else if (b->text() == QStringLiteral(" PREKLIČI"))
                cancel = b;
        }
        ASSERT_TRUE(preview && print && cancel);
        preview->setChecked(true);
        if (focusPassed)
            print->setFocus(Qt::TabFocusReason);
        // click() presses the button without moving the focus. In the first round the print button
        // is therefore never touched, and the cancel alone must leave the setting at 0.
        cancel->click();
        EXPECT_EQ(context_.settings->readWhole<int>("IZPISI", "PredogledDobavnice", "0"), focusPassed ? 1 : 0);
        EXPECT_EQ(shell::globals().PREDOGLEDDOBAVNICE, focusPassed ? 1 : 0);
    }
}

TEST_F(NotePrintWindowTest, OptionsGoByValueWithTheStoredTextCode)
{
    printedNote(31, 57, {{u"SIFRABESEDILA", std::int64_t{4}}});
    // Unit 9 is given as the user's unit while the note stays in warehouse 1. The options must
    // keep the two apart: the note's key unchanged, and 9 as the issuing unit.
    auto w = openWindow(31, 57, 9);
    // The text code stored with the note is already filled in when the window opens, without any
    // choice by the user.
    EXPECT_EQ(w->standardText, 4);
    w->prices = NotePriceMode::QuantitiesOnly;
    w->priceDifference = true;
    const NotePrintOptions o = w->options();
    EXPECT_EQ(o.note, id());
    EXPECT_EQ(o.issuingUnit, 9);
    EXPECT_EQ(o.prices, NotePriceMode::QuantitiesOnly);
    EXPECT_TRUE(o.priceDifference);
    EXPECT_EQ(o.standardText, 4);
    w->cancel();
}

TEST_F(NotePrintWindowTest, ListButtonHandsTheHighlightedNote)
{
    printedNote(31, 56);
    printedNote(31, 57);
    // The print window's handler is taken out and then installed by the real installNotePrint(),
    // so the test goes through the same registration as the program when the list's button is
    // pressed.
    uninstall(noteprintwindow::kProcedure);  // back as it was when the test ends
    installNotePrint();
    // Two notes are listed, and the highlight stands on 57. Number 56 is there so that handing
    // over the wrong note would be noticed.
    auto list = openNotes(NoteListKind::Selection, listValues("V", 31, 1));
    ASSERT_GE(list->notes().highlighted(), 0);
    const auto& buttons = list->noteDeclaration().extraButtons;
    const auto print = std::find_if(buttons.begin(), buttons.end(),
                                    [](const auto& b) { return b.caption == u" IZ&PIS     [F5]"; });
    ASSERT_NE(print, buttons.end());
    ASSERT_TRUE(print->enabled(list->notes()));
    print->action(list->notes());
    // The button's action returns nothing to hold on to, so the open window is looked up through
    // the list's context.
    NotePrintWindow* w = NotePrintWindow::topmost(*list.context);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->options().note.stevilkaDokumenta, 57);
    EXPECT_FALSE(LineFormCall::from(list.context->values)) << "handed for one call";
    w->cancel();
}

}  // namespace test_noteprint
