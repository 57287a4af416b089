// The order print's pages: the options (prices, catalogue number, origin) in the headings
// and bands, the lines' values from the net price held to 4 places added to a total held
// to 2 places, the standard note and
// the remarks only when their first line has text, the footer by the firm's legal form,
// and "Stran:" "n od m" over several pages.

#include <QCheckBox>
#include <QLineEdit>

#include "orderfixture.h"
#include "orders/orderprint.h"
#include "platform/report/pagemodel.h"
#include "platform/report/reportfixture.h"

namespace test_orderprint {

using namespace orders;
using namespace platform::report;
using ordertest::d;
using platform::ui::Continuation;
using platform::ui::Response;

// Each test changes the stored data or the options, runs the whole report and looks for texts on
// the finished pages. Since the report reads the data anew on each run, one test can print, change
// a record and print again.
class OrderPrintTest : public ordertest::OrderTest {
protected:
    OrderPrintTest()
    {
        shell::globals().NAZIVFIRME = "Firma d.o.o.";
        document("L", 41, 1, 7, platform::dayFromCivil(2026, 5, 4), 10);
        // Three lines of odd cents: 1 × 0.005 each (0.015 in all).
        for (int p = 1; p <= 3; ++p)
            docLine("L", 41, 1, 7, p, "P1", "1", "0.005");
        // The product carries a catalogue number and an origin code that appear nowhere else in
        // the data, so finding them on a page proves that their band was printed.
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("P1")},
                         {u"NAZIV", QStringLiteral("Prvi")},
                         {u"KATALOG", QStringLiteral("KAT-77")},
                         {u"POREKLOIZDELKA", QStringLiteral("DE")},
                         {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("DE")}, {u"OPIS", QStringLiteral("Nemčija")}});
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{41}},
                          {u"SIFRAOPOMBE", std::int64_t{3}},
                          {u"VRSTICA1", QStringLiteral("Dobava franko skladišče")}});
        // Note 4 has text in its second line alone, the counterpart to note 3, to show that an
        // empty first line suppresses the whole note.
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{41}},
                          {u"SIFRAOPOMBE", std::int64_t{4}},
                          {u"VRSTICA2", QStringLiteral("Samo druga vrstica")}});
    }
    // Sets the legal form in the firm's record, changing it if it exists and adding it otherwise,
    // so a test may call this more than once. The ASSERTs leave just this helper; the calling test
    // goes on.
    void firm(const char* legalForm)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"APPINS");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        f.record().setInteger(u"SIFRAPODJETJA", 1);
        // The key is set before the fetch and stays in the record when nothing is found, so the
        // same record can then be added.
        const bool exists = f.fetch(u"APPINS:FIRMAKLJUC") == platform::data::Status::Ok;
        f.record().setText(u"PRAVNAOBLIKA", QString::fromUtf8(legalForm));
        f.record().setText(u"MATICNAOBRTNO", QStringLiteral("5555555"));
        ASSERT_EQ(exists ? f.put() : f.add(), platform::data::Status::Ok);
        (void)f.close();
    }
    OrderPrintOptions options(bool prices = true, bool catalogue = false, bool origin = false, int note = 0) const
    {
        OrderPrintOptions o;
        o.order = {QStringLiteral("V"), 1, QStringLiteral("L"), 41, 7};
        o.prices = prices;
        o.catalogue = catalogue;
        o.origin = origin;
        o.noteCode = note;
        return o;
    }
    // Runs the report to its end and returns the pages as a model. The presenter takes the place
    // of the preview: it copies the model and calls done, without which the run would be left
    // waiting. It has to be set before start().
    PageModel pages(const OrderPrintOptions& o)
    {
        ReportRun run(context_, {}, izpisNarocilaVele(o));
        PageModel shown;
        run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            shown = p;
            done(Response::Completed);
        });
        run.start();
        // The run may need the event loop to finish, so the helper waits for it. If it doesn't
        // finish, a failure is recorded and the pages returned may be empty.
        EXPECT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
        return shown;
    }
    static bool has(const PageModel& p, const QString& text) { return p.find(text).has_value(); }
    // Counts whole texts after trimming, not parts of them, so "DE" isn't counted inside a longer
    // word and "1." isn't counted inside a number.
    static int count(const PageModel& p, const QString& text)
    {
        int n = 0;
        for (const PlacedText& t : p.texts())
            n += t.text.trimmed() == text ? 1 : 0;
        return n;
    }
};

TEST_F(OrderPrintTest, TheOptionsDecideHeadingsBandsAndTotal)
{
    const struct {
        bool prices, catalogue, origin;
    } cases[] = {
        {true, false, false}, {false, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prices << c.catalogue << c.origin);
        const PageModel p = pages(options(c.prices, c.catalogue, c.origin));
        ASSERT_EQ(p.pageCount(), 1);
        EXPECT_EQ(has(p, QStringLiteral("Nabavna cena")), c.prices);
        EXPECT_EQ(has(p, QStringLiteral("Znesek")), c.prices);
        EXPECT_EQ(has(p, orderprint::kTotalText), c.prices);
        EXPECT_EQ(has(p, QStringLiteral("Kataloška številka")), c.catalogue);
        EXPECT_EQ(count(p, QStringLiteral("KAT-77")), c.catalogue ? 3 : 0);
        EXPECT_EQ(count(p, QStringLiteral("DE")), c.origin ? 3 : 0);
        EXPECT_EQ(count(p, QStringLiteral("Nemčija")), c.origin ? 3 : 0);  // the origin's name
        // All three amounts of a line are 0.005 with four places, so three lines by three columns
        // give 9. The total has two places and doesn't add to the count.
        EXPECT_EQ(count(p, QStringLiteral("0,0050")), c.prices ? 9 : 0);  // price, net price, line value
        EXPECT_EQ(count(p, QStringLiteral("1.")), 1);
        EXPECT_TRUE(has(p, QStringLiteral("Številka: 7")));
        EXPECT_TRUE(has(p, QStringLiteral("NAROČILNICA")));  // the printed order's own kind
        EXPECT_TRUE(has(p, QStringLiteral("Dobavitelj A")));
    }
    // Three lines of 0.005 added to a 2-place total: 0.01, 0.02, 0.03.
    EXPECT_TRUE(has(pages(options()), QStringLiteral("0,03")));
    // Adding unrounded would give 0.015, printed as 0,02. Its absence shows that the total is
    // rounded after each line.
    EXPECT_FALSE(has(pages(options()), QStringLiteral("0,02")));
}

// 1.2345 less 10 % is 1.11105, held as 1.1111: the line's value is 1000 × 1.1111.
TEST_F(OrderPrintTest, TheLineValueAndTheTotalTakeTheNetPriceHeldToFourPlaces)
{
    // The three lines from the constructor go first, so that the total is the value of the one
    // line added next.
    runSql("DELETE FROM dokprome");
    docLine("L", 41, 1, 7, 1, "P1", "1000", "1.2345", "10");
    const PageModel p = pages(options());
    EXPECT_TRUE(has(p, QStringLiteral("1,1111")));
    EXPECT_TRUE(has(p, QStringLiteral("1.111,1000")));
    EXPECT_TRUE(has(p, QStringLiteral("1.111,10")));
    // 1.111,0500 is 1000 × 1.11105, what would print if the net price were multiplied before being
    // rounded to four places.
    EXPECT_FALSE(has(p, QStringLiteral("1.111,0500")));
}

TEST_F(OrderPrintTest, NoteAndRemarksOnlyWithTheirFirstLine)
{
    EXPECT_FALSE(has(pages(options(true, false, false, 0)), QStringLiteral("Dobava franko skladišče")));
    EXPECT_TRUE(has(pages(options(true, false, false, 3)), QStringLiteral("Dobava franko skladišče")));
    // Code 4 exists, so this differs from code 0 above: the note is found, and its empty first
    // line keeps it off the page.
    EXPECT_FALSE(has(pages(options(true, false, false, 4)), QStringLiteral("Samo druga vrstica")));
    // The second remark is filled first and alone, and not even the heading may print. Once the
    // first remark is added, the same second one has to appear.
    runSql("UPDATE dokument SET opombedokumenta2 = 'Druga opomba'");
    EXPECT_FALSE(has(pages(options()), QStringLiteral("OPOMBA:")));
    runSql("UPDATE dokument SET opombedokumenta1 = 'Prva opomba'");
    const PageModel p = pages(options());
    EXPECT_TRUE(has(p, QStringLiteral("OPOMBA:")));
    EXPECT_TRUE(has(p, QStringLiteral("Druga opomba")));
}

TEST_F(OrderPrintTest, SupplierTownIsItsPostCodeAndThePostOfficeName)
{
    // The supplier gets both a post code and a country, the same pair that the post office record
    // added below carries.
    runSql("UPDATE sfpartn SET postnastevilka = '8000', drzava = 'SI' WHERE sifra = 10");
    // No post office of that code: the supplier's own post code still prints.
    EXPECT_TRUE(has(pages(options()), QStringLiteral("8000")));
    add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")},
                   {u"POSTNASTEVILKA", QStringLiteral("8000")},
                   {u"NAZIVPOSTE", QStringLiteral("Novo mesto")}});
    EXPECT_TRUE(has(pages(options()), QStringLiteral("8000    Novo mesto")));
}

TEST_F(OrderPrintTest, FooterByLegalFormAndPagesNOfM)
{
    // Compares beginnings, since the rest of the footer line depends on the firm's other data. The
    // texts are kept in a local vector, so begin and end belong to the same one.
    const auto startsWith = [](const PageModel& model, QStringView start) {
        const std::vector<PlacedText> texts = model.texts();
        return std::any_of(texts.begin(), texts.end(),
                           [start](const PlacedText& t) { return t.text.startsWith(start); });
    };
    firm("S.P.");
    PageModel p = pages(options());
    EXPECT_TRUE(startsWith(p, u"Obrtno dovoljenje št. 5555555"));
    EXPECT_FALSE(startsWith(p, u"SRG št. "));
    // The record written for "S.P." is changed here, not added a second time. Both footers are
    // checked for what must be missing as well as for what must appear.
    firm("D.O.O.");
    p = pages(options());
    EXPECT_TRUE(startsWith(p, u"SRG št. "));
    EXPECT_FALSE(startsWith(p, u"Obrtno dovoljenje"));
    // Numbering goes on from the constructor's three lines, giving 120 in all, enough for more
    // than one page.
    for (int i = 4; i <= 120; ++i)
        docLine("L", 41, 1, 7, i, "P1", "1", "1");
    p = pages(options());
    ASSERT_GT(p.pageCount(), 1);
    EXPECT_TRUE(has(p, QStringLiteral("1 od %1").arg(p.pageCount())));
    // arg() replaces every %1 at once, so with three pages this looks for "3 od 3". The line
    // before looks for "1 od 3", so the first page must already know the number of pages.
    EXPECT_TRUE(has(p, QStringLiteral("%1 od %1").arg(p.pageCount())));
}

// The print options chosen in one order print are proposed by the next order print of the
// program, whichever order list calls it; the prices are ticked at every opening.
TEST_F(OrderPrintTest, TheOptionsChosenLastInAnyOrderPrintAreProposedButThePricesAreTickedAnew)
{
    // A shared_ptr calls its deleter even for a null pointer, which makes it a guard: the globals
    // are copied now and put back when the test ends, however it ends. Without it the options
    // chosen here would be proposed in later tests.
    const std::shared_ptr<void> restore(nullptr, [saved = shell::globals()](void*) { shell::globals() = saved; });
    namespace o = orderprint;
    const auto box = [](OptionWindow& w, const QString& key) { return qobject_cast<QCheckBox*>(w.control(key)); };
    // Opens the option window as one order list would. The window refers to the context, so both
    // are returned together; a pair destroys its second member first, so the window goes before
    // its context.
    const auto print = [this](const char* list) {
        auto c = std::make_unique<platform::ui::WindowContext>(env_, QString::fromUtf8(list));
        OptionWindowDeclaration d = oknoIzpisNarocilaOptions();
        d.instead = [](platform::ui::WindowContext&) {};  // the pages are not the point here
        auto w = std::make_unique<OptionWindow>(*c, std::move(d));
        return std::make_pair(std::move(c), std::move(w));
    };
    {
        auto [c, first] = print("BrowseNarocanje");
        for (const QString& k : {o::kPrices, o::kCatalogue, o::kOrigin, o::kSupplierNote})
            EXPECT_EQ(box(*first, k)->isChecked(), k == o::kPrices) << k.toStdString();
        box(*first, o::kPrices)->setChecked(false);
        box(*first, o::kCatalogue)->setChecked(true);
        box(*first, o::kSupplierNote)->setChecked(true);
        first->setValue(o::kNoteCode, 3);
        first->start();
        // Starting writes the chosen options into the calling list's context, where the print
        // picks them up.
        EXPECT_EQ(c->values.value(o::kNoteCode).toInt(), 3);
    }
    {
        auto [c, cancelled] = print("BrowseDOKUMENTNarociloBrezHANDY");
        box(*cancelled, o::kOrigin)->setChecked(true);  // kept by a cancel too
        cancelled->reject();
    }
    // This context is new and holds no values, so what is proposed has to come from the earlier
    // windows: catalogue and note 3 from the first, origin from the cancelled one. Prices were
    // unticked in the first and must be ticked again all the same.
    auto [c, next] = print("BrowseDOKUMENTNarociloBrezHANDY");
    EXPECT_TRUE(box(*next, o::kPrices)->isChecked());
    EXPECT_TRUE(box(*next, o::kCatalogue)->isChecked());
    EXPECT_TRUE(box(*next, o::kOrigin)->isChecked());
    EXPECT_TRUE(box(*next, o::kSupplierNote)->isChecked());
    EXPECT_EQ(next->entry(o::kNoteCode)->text(), QStringLiteral("3"));
}

}  // namespace test_orderprint
