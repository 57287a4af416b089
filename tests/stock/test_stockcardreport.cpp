// The printed stock card IzpisKarticaArtikla: the line values with prices held to two
// places, the running balance from zero, the bands on the page model, the same order
// as the card window, the empty and cancelled runs, the printer asked first, and the
// PDF read back.

#include "cardfixture.h"

#include <functional>
#include <memory>
#include <utility>

#include <QFile>

#include "platform/data/fileaccess.h"
#include "platform/report/reportfixture.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/ui/listcontroller.h"
#include "stock/stockcardreport.h"

namespace test_stockcardreport {

using namespace cardtest;
using namespace platform::report;
using namespace platform::ui;
using platform::data::Record;

// Fixture for printing a card without a viewer. run drives a ReportRun to its end and its
// presenter stores the pages in presented_; texts and after read only that copy, so a test calls
// run before it reads any text.
class CardPrintTest : public CardTest {
protected:
    // Runs the print of a card with the pages kept instead of shown; `whileRunning` runs
    // once on the pass's worker, at its first step.
    bool run(const stock::StockCardPrint& card, std::function<void()> whileRunning = {})
    {
        // Held by the fixture rather than by this method, so that a test can still ask
        // run_->outcome() after run has returned.
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, stock::izpisKarticaArtikla(card));
        if (whileRunning)
            QObject::connect(run_.get(), &ReportRun::passStarted, run_.get(), [whileRunning](PassController* pass) {
                // progressChanged can come many times in one pass. The flag is shared because the
                // lambda that creates it returns long before the signal first fires.
                auto once = std::make_shared<bool>(false);
                // The direct connection calls whileRunning on the thread that emits the signal, so
                // the pass stands still until it returns. A queued call would let the pass read on
                // meanwhile, and the result would depend on timing.
                QObject::connect(
                    pass, &PassController::progressChanged, pass,
                    [whileRunning, once] {
                        // exchange hands back the old value while setting the new one: false on
                        // the first step, which runs whileRunning, and true on later ones.
                        if (!std::exchange(*once, true))
                            whileRunning();
                    },
                    Qt::DirectConnection);
            });
        // Set before start, so that the pages go to the fixture and not to a window. The done call
        // gives the answer a viewer would otherwise give when it closes.
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            done(Response::Completed);
        });
        run_->start();
        // A true result says only that the run finished, whether shown or empty; the tests read
        // outcome() to learn how it ended.
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // Every text of every page, blanks trimmed.
    QStringList texts() const
    {
        QStringList out;
        // Pages are numbered from 1, so the loop includes pageCount() itself.
        for (int p = 1; p <= presented_.pageCount(); ++p)
            for (const QString& t : presented_.textsOf(p))
                out << t.trimmed();
        return out;
    }

    // The texts after `marker` up to the next one of `count` texts.
    QStringList after(const QString& marker, int count) const
    {
        const QStringList all = texts();
        // Only a whole, trimmed text matches, and the first match wins. Without a match the list
        // is empty, so a comparison with expected figures fails instead of reading some other
        // cell.
        const qsizetype at = all.indexOf(marker);
        return at < 0 ? QStringList() : all.mid(at + 1, count);
    }

    std::unique_ptr<ReportRun> run_;
    PageModel presented_;
};

// Checks the arithmetic of one line without any print. The price is rounded before it is
// multiplied: 1.234 becomes 1.23 and 1000 pieces give 1230, not 1234; 1.005 becomes 1.01 and 3
// pieces give 3.03. A receipt of 3 at 10.5 less 10% gives 9.45 and 28.35.
TEST_F(CardPrintTest, LineValuesHoldPricesToTwoPlacesAndValuesFromThem)
{
    // The first group of numbers goes into the record, the last five are the expected results. A
    // "+" line fills just the purchase pair and a "-" line just the sale price and the issue pair;
    // the sign "0" leaves all five at zero.
    struct Case {
        const char* what;
        const char* sign;
        const char* quantity;
        const char* purchase;
        const char* sale;
        const char* discount;
        const char* nabavnaCena;
        const char* nabavnaVrednost;
        const char* prodajnaCena;
        const char* razbremenitev;
        const char* razbremenitevVrednost;
    } cases[] = {
        {"1000 at 1.234", "+", "1000", "1.234", "0", "0", "1.23", "1230", "0", "0", "0"},
        {"3 at 10.5 less 10%", "+", "3", "10.5", "0", "10", "9.45", "28.35", "0", "0", "0"},
        {"issue: sale price net, stock at the undiscounted cost", "-", "4", "2.50", "10", "15", "0", "0", "8.5",
         "2.5", "10"},
        {"issue cost rounded first", "-", "3", "1.005", "0", "0", "0", "0", "0", "1.01", "3.03"},
        {"no sign", "0", "3", "1", "1", "0", "0", "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // A copy of the file's record, taken for its fields; nothing is stored. Clearing it for
        // each case keeps values of the case before out of the sums.
        Record r = file(u"DOKPROME").record();
        r.clear();
        (void)r.set(u"PROMETNAZALOGO", QString::fromUtf8(c.sign));
        (void)r.setDecimal(u"KOLICINA", D(c.quantity));
        (void)r.setDecimal(u"NABAVNACENA", D(c.purchase));
        (void)r.setDecimal(u"PRODAJNACENABREZDDV", D(c.sale));
        (void)r.setDecimal(u"POPUSTIRABATI", D(c.discount));
        // In the issue case the 15% discount lowers the sale price from 10 to 8.5 but not the
        // cost: 4 pieces at 2.50 are worth 10.
        const stock::PrintLineValues v = stock::printLineValues(r);
        EXPECT_EQ(v.nabavnaCena, D(c.nabavnaCena)) << c.what;
        EXPECT_EQ(v.nabavnaVrednost, D(c.nabavnaVrednost)) << c.what;
        EXPECT_EQ(v.prodajnaCena, D(c.prodajnaCena)) << c.what;
        EXPECT_EQ(v.razbremenitevSklCena, D(c.razbremenitev)) << c.what;
        EXPECT_EQ(v.razbremenitevVrednost, D(c.razbremenitevVrednost)) << c.what;
    }
}

TEST_F(CardPrintTest, TitleNamesCodeAndTheFirstTwentyCharactersOfTheName)
{
    // The code is padded to 13 characters, the length of the codes printed elsewhere here. The
    // name is cut inside KOVINO, and the cut counts characters: Ž is one, though it takes two
    // bytes in UTF-8.
    EXPECT_EQ(stock::stockCardTitle(QStringLiteral("123"), QStringLiteral("ŽAGA ZA LES IN KOVINO 500 mm")),
              QStringLiteral(" Kartica za izdelek:   123           -  ŽAGA ZA LES IN KOVIN"));
}

// The receipt brings in 10 x 2.00 = 20.00 and the issue takes out 4 x 2.50 = 10.00, which leaves 6
// pieces worth 10.00. The issue's sale price is 5.00 less 10%, so 4.50.
TEST_F(CardPrintTest, PrintsTheCardsLinesWithRunningBalanceAndClosingFigures)
{
    // A receipt of 10 at 2.00, an issue of 4 at cost 2.50: stock 6, value 10.00.
    header("V", "N", 1, 1, 1, day(2024, 1, 10), 100);
    line({"V", "N", 1, 1, 1, 1, day(2024, 1, 10), "+", "10", "2.00"});
    header("V", "I", 31, 5, 1, day(2024, 1, 15), 200);
    line({"V", "I", 31, 5, 1, 1, day(2024, 1, 15), "-", "4", "2.50", "5.00", "10"});
    line({"V", "L", 5, 7, 1, 1, day(2024, 1, 16), "", "50", "2.00"});  // no sign: not printed
    stock(kProduct, 1, "99");  // the balance starts from zero, whatever the record holds
    ASSERT_TRUE(run({1, kProduct, 2}));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    const QStringList all = texts();
    EXPECT_TRUE(all.contains(QStringLiteral("Veletrgovina Čuk d.o.o.")));
    EXPECT_TRUE(all.contains(QStringLiteral("Kartica za izdelek:   3830000000011 -  VIJAK M8")));
    EXPECT_TRUE(all.contains(QStringLiteral("Glavno skladišče")));
    EXPECT_TRUE(all.contains(QStringLiteral("1 od 1")));
    EXPECT_TRUE(all.contains(QStringLiteral("05.03.2024")));
    EXPECT_EQ(after(QStringLiteral("Z A L O G A :"), 1), QStringList{QStringLiteral("6,000")});
    EXPECT_EQ(after(QStringLiteral("V R E D N O S T :"), 1), QStringList{QStringLiteral("10,00")});
    // Quantity and value received, then quantity and value issued.
    EXPECT_EQ(after(QStringLiteral("Skupaj promet :"), 4),
              (QStringList{QStringLiteral("10,000"), QStringLiteral("20,00"), QStringLiteral("4,000"),
                           QStringLiteral("10,00")}));
    // The issue line: its sale price net of the discount, its cost undiscounted.
    const QStringList issue = after(QStringLiteral("5"), 11);
    // The list starts behind the first text that is exactly "5", the issue's document number. A
    // bare 5 printed earlier on the page would shift it to other cells.
    EXPECT_TRUE(issue.contains(QStringLiteral("4,50"))) << issue.join(u'|').toStdString();
    EXPECT_TRUE(issue.contains(QStringLiteral("2,50"))) << issue.join(u'|').toStdString();
    // The closing figures could be right with the unsigned line printed but not added; its
    // quantity must not appear at all.
    EXPECT_FALSE(all.contains(QStringLiteral("50,000")));
}

// The receipt is added last and still comes first. The window's order is checked against fixed
// numbers too, so card and print cannot agree on a wrong order unnoticed.
TEST_F(CardPrintTest, SameDayLinesPrintInTheCardsOrder)
{
    header("V", "I", 31, 8, 1, day(2024, 1, 15), 200);
    header("V", "I", 31, 3, 1, day(2024, 1, 15), 200);
    header("V", "N", 1, 9, 1, day(2024, 1, 15), 100);
    line({"V", "I", 31, 8, 1, 1, day(2024, 1, 15), "-", "1", "1"});
    line({"V", "I", 31, 3, 1, 1, day(2024, 1, 15), "-", "1", "1"});
    line({"V", "N", 1, 9, 1, 1, day(2024, 1, 15), "+", "5", "1"});
    auto c = card(kProduct, 1);
    const std::vector<QString> window = column(*c, 3);
    ASSERT_EQ(window, (std::vector<QString>{"9", "8", "3"}));
    c.reset();
    ASSERT_TRUE(run({1, kProduct, 3}));
    const QStringList all = texts();
    std::vector<QString> printed;
    // Quantities print with three decimals, such as 5,000, and the page as "1 od 1", so a bare 9,
    // 8 or 3 is a document number.
    for (const QString& t : all)
        if (t == u"9" || t == u"8" || t == u"3")
            printed.push_back(t);
    EXPECT_EQ(printed, window);
}

// Another station dates the card's later documents anew while the print runs: the
// card prints them as they stood when it began.
TEST_F(CardPrintTest, DocumentsChangedWhileThePrintRunsPrintAsTheyStoodAtItsStart)
{
    history();
    platform::data::DataEnvironment& environment = context_.data().environment();
    // A second context on the same environment plays the other station. The lambda returns nothing
    // because a failed ASSERT leaves it with a plain return.
    const auto anotherStation = [&environment] {
        platform::data::DataContext other(environment);
        platform::data::FileAccess& headers = *other.file(u"DOKUMENT");
        ASSERT_EQ(headers.open(), platform::data::Status::Ok);
        ASSERT_EQ(headers.setToStart(), platform::data::Status::Ok);
        while (headers.next() == platform::data::Status::Ok) {
            // A header already moved to 20 February no longer matches, so meeting it again in the
            // walk would change nothing.
            if (headers.record().integer(u"DATUMDOKUMENTA") != day(2024, 1, 15))
                continue;
            (void)headers.record().setInteger(u"DATUMDOKUMENTA", day(2024, 2, 20));
            ASSERT_EQ(headers.put(), platform::data::Status::Ok);
        }
    };
    ASSERT_TRUE(run({1, kProduct, 4}, anotherStation));
    ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    const QStringList all = texts();
    EXPECT_EQ(all.count(QStringLiteral("15.01.24")), 2) << all.join(u'|').toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("20.02.24")));
    // The store must hold both new dates; otherwise the old dates on the print would prove
    // nothing.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT COUNT(*) FROM dokument WHERE datumdokumenta = %1").arg(day(2024, 2, 20)))
                  .value(0),
              QStringLiteral("2"));
}

// A card of more lines than one read takes, every other line without its header and
// every tenth without a sign: each signed line counts once in the closing figures.
TEST_F(CardPrintTest, ALongCardCountsEachSignedLineOnce)
{
    constexpr int kLines = 1'200;
    for (int i = 1; i <= kLines; ++i) {
        // Seven lines share a day, so the date alone does not tell neighbouring lines apart.
        const platform::DayNumber date = day(2024, 1, 1) + i / 7;
        if (i % 2 == 0)
            header("V", "N", 1, i, 1, date, 100);
        line({"V", "N", 1, i, 1, 1, date, i % 10 == 0 ? "" : "+", "0.5", "1.00"});
    }
    ASSERT_TRUE(run({1, kProduct, kLines}));
    ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(after(QStringLiteral("Skupaj promet :"), 1), QStringList{QStringLiteral("540,000")});
    EXPECT_EQ(after(QStringLiteral("Z A L O G A :"), 1), QStringList{QStringLiteral("540,000")});
}

TEST_F(CardPrintTest, CardWithoutLinesIsAnEmptyReport)
{
    // The product does have a line, but without a sign, and such a line does not keep the report
    // from being empty.
    line({"V", "L", 5, 7, 1, 1, day(2024, 1, 16), "", "50", "2.00"});
    ASSERT_TRUE(run({1, kProduct, 0}));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    const auto s = shown();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], std::make_pair(QStringLiteral("Please note..."),
                                   platform::report::kEmptyReportText.toString()));
}

TEST_F(CardPrintTest, PrinterCancelledPrintsNothing)
{
    history();
    messages_.answerPrinter(std::nullopt);
    std::optional<Response> answer;
    // Calls the print procedure itself, since run builds the ReportRun directly. The answer is
    // expected before the call returns, and the optional tells no answer from a cancelled one.
    stock::IzpisKarticaArtikla(context_, {1, kProduct, 4}, [&](Response r) { answer = r; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Response::Cancelled);
    ASSERT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(messages_.printerRequests()[0].title, QStringLiteral("Izberi tiskalnik"));
    EXPECT_TRUE(shown().empty());
}

// Writes the kept pages to a PDF and extracts its text again, so Č, Š and č must survive as
// letters and not just as drawn shapes.
TEST_F(CardPrintTest, PdfOfTheCardReadsBackWithSlovenianLetters)
{
    history();
    ASSERT_TRUE(run({1, kProduct, 4}));
    const QString pdf = folder_.file(QStringLiteral("kartica.pdf"));
    ASSERT_TRUE(writePdf(presented_, pdf));
    const QStringList pages = reporttest::pdfPages(pdf);
    // Stops the test here unless there is exactly one page, because the checks below index
    // pages[0].
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Veletrgovina Čuk d.o.o."))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Šmartinska cesta 12")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Glavno skladišče")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Skupaj promet :")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Štev. / datum dok.")));
}

}  // namespace test_stockcardreport
