// The customer address print: its lines at their places on the sheet, the post
// line, the printer chosen for the job, and the window that waits for the user.

#include <QPushButton>
#include <QRegularExpression>

#include "partners/addressprint.h"
#include "platform/report/reportfixture.h"
#include "support/windowtest.h"

namespace test_addressprint {

using namespace platform::report;
using namespace platform::ui;
using namespace partners;

// A partner as the tests write it down, with UTF-8 texts that addPartner() turns into a stored
// record. An empty name2 means that the name has no second part.
struct Partner {
    std::uint32_t code;
    const char* name;
    const char* street;
    const char* name2;
    const char* postCode;
    const char* town;
};

// Presses the button with exactly this caption, as the user would. It returns right after the
// click, because the click may close the window whose buttons the loop is going through. A missing
// button fails the test but does not stop it.
void click(const QWidget& window, const QString& caption)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// Supplies the steps the print tests share: a partner in the store, its code in the record buffer
// as the caller's list would leave it, and a print run to its end with the printer dialog
// answered.
class AddressPrintTest : public testsupport::WindowTest {
protected:
    void addPartner(const Partner& p)
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{p.code}},
                         {u"NAZIV", QString::fromUtf8(p.name)},
                         {u"NASLOV", QString::fromUtf8(p.street)},
                         {u"NAZIV2", QString::fromUtf8(p.name2)},
                         {u"POSTNASTEVILKA", QString::fromUtf8(p.postCode)},
                         {u"KRAJ", QString::fromUtf8(p.town)}});
    }

    // The partner highlighted in the caller's list.
    void highlight(std::uint32_t code) { file(u"SFPARTN").record().setInteger(u"SIFRA", code); }

    // Prints with the window into a file as the chosen printer; false when it did not end.
    bool print(IzpisNaslovaKupcaWindow& window, const QString& outputFile)
    {
        // The answer has to be ready before start(), since the run asks for the printer on its
        // way. The output file stands in for a real printer, so the result can be read back.
        platform::PrinterChoice choice;
        choice.outputFile = outputFile;
        messages_.answerPrinter(choice);
        window.start();
        // run() exists from start() on; waiting on it lets the print finish before the caller
        // looks at the result or the window goes.
        return reporttest::waitFor([&window] { return window.run()->isFinished(); });
    }
};

// postLine() needs no store or window, so this test does without the fixture.
TEST(AddressPrint, PostLineIsCodeTwoBlanksAndTownWithoutTheirTrailingBlanks)
{
    // The two blanks stay even when the code or the town is empty, so "Koper" alone becomes "
    // Koper". The last case is cut at 40 characters: 7 for the code, 2 blanks and 31 of the town.
    const struct {
        const char* code;
        const char* town;
        const char* line;
    } cases[] = {
        {"1000", "Ljubljana", "1000  Ljubljana"},
        {"2000      ", "Maribor     ", "2000  Maribor"},
        {"", "Koper", "  Koper"},
        {" 6000", " Koper", " 6000   Koper"},  // leading blanks stay
        {"1000", "", "1000  "},
        {"SI-1000", "Ljubljana - Črnuče, Šmartno pod Šmarno goro", "SI-1000  Ljubljana - Črnuče, Šmartno pod"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postLine(QString::fromUtf8(c.code), QString::fromUtf8(c.town)), QString::fromUtf8(c.line)) << c.line;
}

TEST_F(AddressPrintTest, LinesArePrintedAtTheirPlacesOnTheSheet)
{
    // Sheet positions in mm: the body starts 10 mm from the left and 53 mm from the top.
    const QRectF places[] = {{26, 55, 100, 6}, {26, 60, 100, 6}, {26, 65, 96, 6}, {14, 71, 100, 6}};
    // The second partner has neither a second name nor a post code, which tests an empty line in
    // the middle and a post line that begins with blanks.
    const struct {
        Partner partner;
        QStringList lines;
    } cases[] = {
        {{101, "Kovač d.o.o.", "Trubarjeva cesta 5", "Podružnica Šiška", "1000", "Ljubljana"},
         {"Kovač d.o.o.", "Trubarjeva cesta 5", "Podružnica Šiška", "1000  Ljubljana"}},
        // no second part of the name: the third line stays empty, the post line in its place
        {{102, "Žaga Ćatić s.p.", "Obala 3", "", "", "Piran"}, {"Žaga Ćatić s.p.", "Obala 3", "", "  Piran"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner.code);
        messages_.clear();
        addPartner(c.partner);
        highlight(c.partner.code);
        IzpisNaslovaKupcaWindow window(context_);
        // Each case prints into a file of its own, named by the partner's code.
        ASSERT_TRUE(print(window, folder_.file(QStringLiteral("naslov%1.pdf").arg(c.partner.code))));
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(window.response(), Response::Completed);

        // The pages belong to the window's run, so they are read while the window still exists.
        const PageModel& pages = window.run()->pages();
        ASSERT_EQ(pages.pageCount(), 1);
        EXPECT_EQ(pages.paper(), QSizeF(210, 297));
        const std::vector<PageText>& texts = pages.page(1).texts;
        // Four texts in both cases: an empty third line is still placed on the page, and the post
        // line does not move up into its room.
        ASSERT_EQ(texts.size(), 4u);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Compared without outer blanks, because the printed text may be padded; the post
            // line's blanks are checked exactly after the loop.
            EXPECT_EQ(texts[i].text.trimmed(), c.lines[qsizetype(i)].trimmed()) << i;
            EXPECT_EQ(texts[i].place, places[i]) << i;
        }
        EXPECT_EQ(texts[3].text, c.lines[3]);  // the post line keeps its leading blanks
    }
}

// Follows one job from the request put to the printer dialog to the text in the finished file.
TEST_F(AddressPrintTest, PrintsOnThePrinterChosenForTheJob)
{
    addPartner({101, "Kovač d.o.o.", "Trubarjeva cesta 5", "Podružnica Šiška", "1000", "Ljubljana"});
    highlight(101);
    IzpisNaslovaKupcaWindow window(context_);
    const QString output = folder_.file("tiskalnik.pdf");
    ASSERT_TRUE(print(window, output));

    const std::vector<platform::PrinterRequest> requests = messages_.printerRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, "Select Printer");
    EXPECT_TRUE(requests[0].printerName.isEmpty());  // nothing but the job's own choice
    EXPECT_EQ(requests[0].copies, 1);
    EXPECT_EQ(requests[0].pageCount, 1);
    // The answer is also left in the context, where the caller finds it.
    EXPECT_EQ(context_.odzivOkna, Response::Completed);

    // The file is read back as text, which proves that the chosen output was really written and
    // not just the page model built.
    const QStringList printed = reporttest::pdfPages(output);
    ASSERT_EQ(printed.size(), 1);
    // pdftotext may read the two blanks of the post line as one
    for (const char* line : {"Kovač d.o.o.", "Trubarjeva cesta 5", "Podružnica Šiška", "1000 +Ljubljana"})
        EXPECT_TRUE(printed[0].contains(QRegularExpression(QString::fromUtf8(line))))
            << line << "\n" << printed[0].toStdString();
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(AddressPrintTest, PrinterDialogCancelledOrNoSuchPartnerPrintsNothing)
{
    addPartner({101, "Kovač d.o.o.", "Trubarjeva cesta 5", "", "1000", "Ljubljana"});

    highlight(101);
    IzpisNaslovaKupcaWindow cancelled(context_);
    // No choice stands for the user cancelling the printer dialog.
    messages_.answerPrinter(std::nullopt);
    cancelled.start();
    ASSERT_TRUE(reporttest::waitFor([&cancelled] { return cancelled.run()->isFinished(); }));
    // The partner was found and the dialog did come up; it was the user's answer that ended the
    // job.
    EXPECT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.response(), Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());

    // A partner that another station deleted meanwhile: the empty report's notice.
    messages_.clear();
    // No partner 999 was added, so the report finds nothing to print. No printer answer is
    // prepared either, because the dialog must not appear.
    highlight(999);
    IzpisNaslovaKupcaWindow missing(context_);
    missing.start();
    ASSERT_TRUE(reporttest::waitFor([&missing] { return missing.run()->isFinished(); }));
    EXPECT_TRUE(messages_.printerRequests().empty());
    // An empty report ends with the same response as a cancelled dialog; the notice is what tells
    // the two apart.
    EXPECT_EQ(missing.response(), Response::Cancelled);
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Please note...");
    EXPECT_EQ(shown[0].text, "|Report is empty!||Nothing to print or preview.|");
}

TEST_F(AddressPrintTest, WindowWaitsForTheUserAndCancelBeforeTheStartPrintsNothing)
{
    addPartner({101, "Kovač d.o.o.", "Trubarjeva cesta 5", "", "1000", "Ljubljana"});
    highlight(101);
    // The window opened below becomes a child of this widget, which is how the test gets hold of
    // it.
    QWidget owner;
    context_.window = &owner;
    // Hidden windows are passed over, since a closed one may still be among the owner's children
    // until it is deleted.
    const auto openWindow = [&owner]() -> IzpisNaslovaKupcaWindow* {
        for (auto* window : owner.findChildren<IzpisNaslovaKupcaWindow*>()) {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    };

    // Empty as long as the window has not answered, so that waiting can be told from an answer.
    std::optional<Response> answer;
    context_.zahtevaOkna = Request::View;
    IzpisNaslovaKupcaA4(context_, Request::None, [&answer](Response r) { answer = r; });
    IzpisNaslovaKupcaWindow* window = openWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(context_.zahtevaOkna, Request::None);  // taken and cleared
    EXPECT_EQ(window->windowTitle(), " IZPIS NAZIVA -  NASLOVA KUPCA");
    EXPECT_FALSE(window->run());  // nothing read before the start
    click(*window, "Prekliči");
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(messages_.printerRequests().empty());
    EXPECT_FALSE(openWindow());

    // Emptied again, or the first window's Cancelled would end the wait below at once.
    answer.reset();
    platform::PrinterChoice choice;
    choice.outputFile = folder_.file("naslov.pdf");
    messages_.answerPrinter(choice);
    IzpisNaslovaKupcaA4(context_, Request::None, [&answer](Response r) { answer = r; });
    window = openWindow();
    ASSERT_TRUE(window);
    // The start button starts the print, then pauses and resumes it.
    QPushButton* start = window->startButton();
    EXPECT_EQ(start->text(), u"Izpis");
    // The three clicks start, pause and resume the run. The caption names what the next click does
    // not: "Restart" shows while the run is paused, "Izpiši" while it goes on, and the check ties
    // the two together.
    for (const char* caption : {"Izpiši", "Restart", "Izpiši"}) {
        start->click();
        EXPECT_EQ(start->text(), QString::fromUtf8(caption));
        EXPECT_EQ(window->run()->isPaused(), start->text() == u"Restart");
    }
    // The answer can come because the last click resumed the run; left paused, it would not
    // finish.
    ASSERT_TRUE(reporttest::waitFor([&answer] { return answer.has_value(); }));
    EXPECT_EQ(answer, Response::Completed);
    // Pausing and resuming does not ask for the printer a second time.
    EXPECT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(reporttest::pdfPages(folder_.file("naslov.pdf")).size(), 1);
    // The owner ends with this test body, while the context lives on in the fixture and must not
    // keep a pointer to it.
    context_.window = nullptr;
}

}  // namespace test_addressprint
