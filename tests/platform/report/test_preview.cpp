// The preview: paging, zoom, printing through the message service's printer
// choice (a job of its own), saving as PDF, and the window the report opens.

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>

#include "platform/report/preview.h"
#include "platform/report/reportrun.h"
#include "platform/report/writer.h"
#include "platform/services/printermodule.h"
#include "reportfixture.h"
#include "support/testsupport.h"

namespace test_preview {

using namespace platform;
using namespace platform::report;

// Three A4 pages, "Stran n od 3" on each.
PageModel threeA4Pages()
{
    // The layout the paging, zoom and print tests share. A page header carries the number, so a
    // test can tell from the text alone which page it has in hand.
    ReportLayout l;
    l.page = PageSetup::a4();
    l.pageHeader = band("Glava", 10, {text(0, 0, 20, 5, "Stran"), pageNumber(20, 0, 30, 5)});
    // newPageAfter() closes the page behind each row, so the three prints below give three pages,
    // although all three rows would fit on one.
    l.details = {band("V", 10, {text(0, 0, 40, 5, "vrstica čšž")}).newPageAfter()};
    ReportWriter writer(l);
    for (int i = 0; i < 3; ++i)
        writer.print(u"V");
    writer.finish();
    // The pages can be taken once finish() has closed the last one. The "od 3" needs the final
    // count, so renumber() comes after that; without it the markers would still stand where "1 od
    // 3" is expected.
    PageModel pages = writer.takePages();
    pages.renumber();
    return pages;
}

QStringList printedPageNumbers(const QString& pdf)
{
    // Gives the numbers in the order of the PDF's pages, repeats included: two copies of pages 2
    // and 3 come back as 2, 3, 2, 3. A page with none of the three texts adds nothing, so a lost
    // number shows as a shorter list.
    QStringList numbers;
    for (const QString& page : reporttest::pdfPages(pdf)) {
        for (const char* n : {"1 od 3", "2 od 3", "3 od 3"}) {
            if (page.contains(n))
                numbers << n;
        }
    }
    return numbers;
}

PreviewWindow* openPreview()
{
    // Null as long as no preview is visible, which lets waitFor() poll it. Hidden windows are
    // passed over, so that one already closed by an earlier case but not yet deleted is not taken
    // for the new one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<PreviewWindow*>(w); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

TEST(Preview, PagesThroughWithinItsPages)
{
    // Pages count from 1. A move that can't be made returns false: back from page 1, on from page
    // 3, or to 0 or 4, both just outside 1 to 3.
    const PageModel pages = threeA4Pages();
    PreviewController preview(pages, {"IzpisTest"});
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.page(), 1);
    EXPECT_FALSE(preview.previous());
    EXPECT_TRUE(preview.next());
    EXPECT_TRUE(preview.last());
    EXPECT_EQ(preview.page(), 3);
    EXPECT_FALSE(preview.next());
    EXPECT_FALSE(preview.goTo(4));
    EXPECT_FALSE(preview.goTo(0));
    EXPECT_TRUE(preview.goTo(2));
    EXPECT_TRUE(preview.first());
    EXPECT_EQ(preview.page(), 1);
}

TEST(Preview, ZoomStepsLimitsAndFits)
{
    // The expected dpi is the area's pixels divided by the page's inches. 827 / 8.268 is 100.03,
    // which is why fitted values are compared within 0.1.
    const PageModel pages = threeA4Pages();  // 210 x 297 mm: 8.27 x 11.69 inches
    PreviewController preview(pages, {"IzpisTest"});
    EXPECT_EQ(preview.fit(), PreviewController::Fit::Page);
    EXPECT_NEAR(preview.dpiFor(QSizeF(827, 2000), 96), 100, 0.1);   // the width limits
    EXPECT_NEAR(preview.dpiFor(QSizeF(2000, 1169), 96), 100, 0.1);  // the height limits
    // With the width alone fitted the height no longer counts: 1654 / 8.27 = 200, though the area
    // is just 100 pixels high.
    preview.setFit(PreviewController::Fit::Width);
    EXPECT_NEAR(preview.dpiFor(QSizeF(1654, 100), 96), 200, 0.1);

    preview.zoomIn();  // leaves fitting, from 100 %
    EXPECT_EQ(preview.fit(), PreviewController::Fit::None);
    EXPECT_EQ(preview.zoom(), 125);
    // Without fitting the area plays no part, and the second argument does: 96 dpi at 125 % gives
    // 120.
    EXPECT_NEAR(preview.dpiFor(QSizeF(100, 100), 96), 120, 1e-9);
    // From a zoom between two steps the next step below is taken, not a fixed amount off: 110 goes
    // to 100.
    preview.setZoom(110);
    preview.zoomOut();
    EXPECT_EQ(preview.zoom(), 100);
    // A zoom beyond the limit is brought back to it, and a further step in stays there.
    preview.setZoom(1000);
    EXPECT_EQ(preview.zoom(), PreviewController::kMaxZoom);
    preview.zoomIn();
    EXPECT_EQ(preview.zoom(), PreviewController::kMaxZoom);
    // The lower limit is looked at after the step out, so it holds for the two calls together.
    preview.setZoom(1);
    preview.zoomOut();
    EXPECT_EQ(preview.zoom(), PreviewController::kMinZoom);
}

TEST(Preview, StartsFittedToThePageOrToItsWidthAsTheReportAsks)
{
    const PageModel pages = threeA4Pages();
    EXPECT_EQ(PreviewController(pages, {"IzpisTest"}).fit(), PreviewController::Fit::Page);
    // Options left out keep their defaults. The start zoom here replaces the fit to the page that
    // the controller above begins with.
    PreviewController wide(pages, {.procedure = "IzpisTest", .startZoom = PreviewZoom::PageWidth});
    EXPECT_EQ(wide.fit(), PreviewController::Fit::Width);
    EXPECT_NEAR(wide.dpiFor(QSizeF(1654, 100), 96), 200, 0.1);
}

TEST(Preview, PageNumberAloneOrOfThePages)
{
    ReportLayout l;
    l.page = PageSetup::a4();
    // Two kinds of page number stand in one header, each with its own marker, so that each can be
    // replaced without touching the other.
    l.pageHeader = band("Glava", 10, {pageNumber(0, 0, 30, 5), plainPageNumber(40, 0, 30, 5)});
    l.details = {band("V", 10, {text(0, 0, 40, 5, "vrstica")}).newPageAfter()};
    ReportWriter writer(l);
    writer.print(u"V");
    writer.print(u"V");
    writer.finish();
    PageModel pages = writer.takePages();
    // One call for each marker. With a word between, the number is followed by the count, "1 od
    // 2"; with an empty word it stands alone, "1".
    pages.renumber(kPageMarker.toString(), kPageWord.toString());
    pages.renumber(kPlainPageMarker.toString(), {});
    // The header's two texts come before the row's, so the first two of each page are the numbers.
    EXPECT_EQ(pages.textsOf(1).mid(0, 2), (QStringList{"1 od 2", "1"}));
    EXPECT_EQ(pages.textsOf(2).mid(0, 2), (QStringList{"2 od 2", "2"}));
}

TEST(Preview, PrintsWithThePrinterChosenForTheJob)
{
    // The controller is not handed this service, yet its requests arrive here, so it has to stand
    // before the first print.
    ScriptedMessageService messages;
    testsupport::TempFolder folder;
    const PageModel pages = threeA4Pages();
    // By position: the procedure, the title of the printer dialog and the copies it proposes, as
    // the requests checked below show.
    PreviewController preview(pages, {"IzpisTest", "Izberi tiskalnik", 2});

    messages.answerPrinter(std::nullopt);  // the dialog cancelled
    EXPECT_FALSE(preview.print());
    EXPECT_EQ(preview.result(), ui::Response::Cancelled);

    // Pages 2 to 3 in two copies are printed set by set: 2, 3, 2, 3 and not 2, 2, 3, 3. The output
    // file takes the job in place of a printer, so its text can be read back.
    PrinterChoice choice;
    choice.copies = 2;
    choice.fromPage = 2;
    choice.toPage = 3;
    choice.outputFile = folder.file("tisk.pdf");
    messages.answerPrinter(choice);
    EXPECT_TRUE(preview.print());
    EXPECT_EQ(preview.result(), ui::Response::Completed);
    EXPECT_EQ(printedPageNumbers(choice.outputFile), (QStringList{"2 od 3", "3 od 3", "2 od 3", "3 od 3"}));

    // Every request starts from the report's settings, not from the last choice.
    const std::vector<PrinterRequest> requests = messages.printerRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const PrinterRequest& r : requests) {
        EXPECT_EQ(r.title, "Izberi tiskalnik");
        EXPECT_EQ(r.copies, 2);
        // The whole report's count, 3, although the second answer prints just two of its pages.
        EXPECT_EQ(r.pageCount, 3);
        EXPECT_TRUE(r.printerName.isEmpty());
    }
    // Neither the cancelled dialog nor the finished print says anything to the user.
    EXPECT_TRUE(messages.shown().empty());
}

TEST(Preview, PrintHandedToTheReportsOwnOutputAsksForNoPrinter)
{
    ScriptedMessageService messages;
    const PageModel pages = threeA4Pages();
    std::vector<int> handed;
    bool succeeds = false;
    PreviewOptions options{"IzpisTest", "Izberi tiskalnik", 1};
    // Takes `succeeds` by reference, so the test can turn the result round after the controller
    // was built, whether or not that keeps its own copy of the options.
    options.output = [&](const PageModel& shown, QWidget*) {
        handed.push_back(shown.pageCount());
        return succeeds;
    };
    PreviewController preview(pages, options);
    EXPECT_FALSE(preview.print());  // the output failed: not done
    EXPECT_EQ(preview.result(), ui::Response::Cancelled);
    succeeds = true;
    EXPECT_TRUE(preview.print());
    EXPECT_EQ(preview.result(), ui::Response::Completed);
    // The output was called once for each print, the failed one too, and got all three pages both
    // times.
    EXPECT_EQ(handed, (std::vector<int>{3, 3}));
    EXPECT_TRUE(messages.printerRequests().empty());
}

// An output that fails is told with its reason under the program's own Slovenian title:
// "Please note..." stays the empty and the cancelled report's.
TEST(Preview, AFailedOutputIsToldUnderTheProgramsOwnTitle)
{
    // Each case scripts the answer and then runs the output that will fail on it; `reason` is the
    // part of the message that must name the printer or the file.
    const struct {
        const char* what;
        std::function<bool(PreviewController&, ScriptedMessageService&)> output;
        const char* reason;
    } cases[] = {
        {"a printer that is not there",
         [](PreviewController& preview, ScriptedMessageService& messages) {
             PrinterChoice choice;
             choice.printerName = "Ni-takega-tiskalnika";
             messages.answerPrinter(choice);
             return preview.print();
         },
         "Ni-takega-tiskalnika"},
        {"a PDF saved into a folder that cannot be written",
         [](PreviewController& preview, ScriptedMessageService& messages) {
             messages.answerFile(QStringLiteral("/nonexistent-folder/izpis.pdf"));
             return preview.saveAsPdf();
         },
         "/nonexistent-folder/izpis.pdf"},
    };
    for (const auto& c : cases) {
        // A new service for each case, so that the single message counted below is this case's
        // own.
        ScriptedMessageService messages;
        const PageModel pages = threeA4Pages();
        PreviewController preview(pages, {"IzpisTest"});
        EXPECT_FALSE(c.output(preview, messages)) << c.what;
        EXPECT_EQ(preview.result(), ui::Response::Cancelled) << c.what;
        const std::vector<Message> shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        // The leading space belongs to the title and is compared with it.
        EXPECT_EQ(shown[0].title, QStringLiteral(" OPOZORILO")) << c.what;
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.reason))) << c.what;
    }
}

TEST(Preview, SavesThePagesAsPdf)
{
    ScriptedMessageService messages;
    testsupport::TempFolder folder;
    const PageModel pages = threeA4Pages();
    PreviewController preview(pages, {"IzpisTest"});
    // No file chosen: the save returns false. The request counts all the same, so two are expected
    // below.
    messages.answerFile(std::nullopt);
    EXPECT_FALSE(preview.saveAsPdf());
    messages.answerFile(folder.file("shranjeno.pdf"));
    EXPECT_TRUE(preview.saveAsPdf());
    EXPECT_EQ(preview.result(), ui::Response::Completed);
    EXPECT_EQ(printedPageNumbers(folder.file("shranjeno.pdf")), (QStringList{"1 od 3", "2 od 3", "3 od 3"}));
    ASSERT_EQ(messages.fileRequests().size(), 2u);
    // Neither a document name nor a title was given, so the procedure's name serves for the file.
    EXPECT_EQ(messages.fileRequests()[0].fileName, "IzpisTest.pdf");
    EXPECT_TRUE(messages.fileRequests()[0].save);
}

// "Shrani kot PDF" starts in the program's folder of PDF prints, as it stands at the
// save, unless the preview names a folder of its own.
TEST(Preview, SaveAsPdfStartsInTheFolderOfPdfPrints)
{
    ScriptedMessageService messages;
    QString folderOfPrints = QStringLiteral("/podatki/PDF");
    // A function is handed over, not a folder, so a change of `folderOfPrints` is seen by previews
    // that already exist.
    setPdfPrintsFolder([&folderOfPrints] { return folderOfPrints; });
    // The function is set for the whole program and refers to a local variable. The guard takes it
    // away on every way out, and being declared later it goes before that variable does.
    const auto unset = qScopeGuard([] { setPdfPrintsFolder({}); });
    const struct {
        const char* ownFolder;
        const char* folderOfPrints;
        const char* starts;
    } cases[] = {
        {"", "/podatki/PDF", "/podatki/PDF"},
        {"", "/podatki/PDF novi", "/podatki/PDF novi"},  // changed in the settings since
        {"/podatki/PDF/predracuni", "/podatki/PDF", "/podatki/PDF/predracuni"},
    };
    for (const auto& c : cases) {
        PreviewOptions options{"IzpisTest"};
        options.pdfFolder = QString::fromUtf8(c.ownFolder);
        PreviewController preview(threeA4Pages(), options);
        // Set after the controller was built: a folder read at construction would give the case
        // before's value here, or the first one's.
        folderOfPrints = QString::fromUtf8(c.folderOfPrints);
        messages.answerFile(std::nullopt);
        EXPECT_FALSE(preview.saveAsPdf());
        // The cancelled dialog was still asked for; the last request is this case's, since one
        // service gathers those of all the cases.
        EXPECT_EQ(messages.fileRequests().back().folder, QString::fromUtf8(c.starts)) << c.ownFolder;
    }
}

// Printing into a file proposes the folder and the name "Shrani kot PDF" proposes.
TEST(Preview, PrinterDialogProposesThePdfFileTheSaveWould)
{
    ScriptedMessageService messages;
    QString folderOfPrints;
    setPdfPrintsFolder([&folderOfPrints] { return folderOfPrints; });
    const auto unset = qScopeGuard([] { setPdfPrintsFolder({}); });
    // A preview's own folder goes before the common one, and with neither the folder stays empty.
    // In the name "/" and ":" become "-", so "Račun 7/1:2026" gives "Račun 7-1-2026.pdf".
    const struct {
        const char* ownFolder;
        const char* folderOfPrints;
        const char* document;
        const char* folder;
        const char* name;
    } cases[] = {
        {"", "/podatki/PDF", "Račun 7/1:2026", "/podatki/PDF", "Račun 7-1-2026.pdf"},
        {"/podatki/PDF/predracuni", "/podatki/PDF", "", "/podatki/PDF/predracuni", "IzpisTest.pdf"},
        {"", "", "Dobavnica 3", "", "Dobavnica 3.pdf"},  // the service starts where a file was chosen last
    };
    for (const auto& c : cases) {
        PreviewOptions options{"IzpisTest"};
        options.pdfFolder = QString::fromUtf8(c.ownFolder);
        options.documentName = QString::fromUtf8(c.document);
        folderOfPrints = QString::fromUtf8(c.folderOfPrints);
        PreviewController preview(threeA4Pages(), options);
        messages.answerPrinter(std::nullopt);
        EXPECT_FALSE(preview.print());
        const PrinterRequest asked = messages.printerRequests().back();
        EXPECT_EQ(asked.fileFolder, QString::fromUtf8(c.folder)) << c.document;
        EXPECT_EQ(asked.fileName, QString::fromUtf8(c.name)) << c.document;
        messages.answerFile(std::nullopt);
        EXPECT_FALSE(preview.saveAsPdf());
        // Compared with what the printer dialog was given, so the two proposals can't drift apart
        // even if the table above is changed.
        EXPECT_EQ(messages.fileRequests().back().folder, asked.fileFolder) << c.document;
        EXPECT_EQ(messages.fileRequests().back().fileName, asked.fileName) << c.document;
    }
}

TEST(Preview, TitleAndPdfNameAreTheReportsNotItsProcedures)
{
    ScriptedMessageService messages;
    // The window is named by the title, else by the procedure. The file takes the document's name
    // first, then the title, then the procedure, so a title alone serves for both.
    const struct {
        const char* title;
        const char* document;
        const char* window;
        const char* file;
    } cases[] = {
        {"", "", "IzpisTest", "IzpisTest.pdf"},
        {"Račun 1-1-2026", "", "Račun 1-1-2026", "Račun 1-1-2026.pdf"},
        {"Seznam", "Račun 1/1:2026", "Seznam", "Račun 1-1-2026.pdf"},
    };
    for (const auto& c : cases) {
        PreviewOptions options{"IzpisTest"};
        options.title = QString::fromUtf8(c.title);
        options.documentName = QString::fromUtf8(c.document);
        EXPECT_EQ(options.windowTitle(), QString::fromUtf8(c.window));
        PreviewController preview(threeA4Pages(), options);
        messages.answerFile(std::nullopt);
        EXPECT_FALSE(preview.saveAsPdf());
        EXPECT_EQ(messages.fileRequests().back().fileName, QString::fromUtf8(c.file)) << c.title;
    }
    // The report's title reaches the window the run opens.
    ReportProcedure report;
    report.procedure = "IzpisTest";
    report.title = QStringLiteral("Dobavnica 7");
    defaultPresenter()(threeA4Pages(), report, nullptr, [](ui::Response) {});
    ASSERT_TRUE(reporttest::waitFor([] { return openPreview() != nullptr; }));
    EXPECT_EQ(openPreview()->windowTitle(), QStringLiteral("Dobavnica 7"));
    openPreview()->accept();
    // Lets the closing run its course, so that no later test finds this preview still open.
    QApplication::processEvents();
}

TEST(Preview, WindowOfTheReportShowsPagesAndAnswersOnClosing)
{
    ScriptedMessageService messages;
    testsupport::TempFolder folder;
    const PageModel pages = threeA4Pages();
    ReportProcedure report;
    report.procedure = "IzpisTest";

    struct Case {
        bool print;
        ui::Response expected;
    };
    // Both windows are closed the same way, with accept(); whether something was printed before
    // that decides the response.
    for (const Case c : {Case{false, ui::Response::Cancelled}, Case{true, ui::Response::Completed}}) {
        std::optional<ui::Response> response;
        defaultPresenter()(pages, report, nullptr, [&response](ui::Response r) { response = r; });
        ASSERT_TRUE(reporttest::waitFor([] { return openPreview() != nullptr; }));
        PreviewWindow* window = openPreview();
        EXPECT_EQ(window->windowTitle(), "IzpisTest");
        const auto* page = window->findChild<QLabel*>();
        ASSERT_NE(page, nullptr);
        // Fitted to the window as it is shown, not to its size before.
        QApplication::processEvents();
        const auto* area = window->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        // A page fitted to the small size a window has before it is shown would be far lower than
        // half the viewport.
        EXPECT_GT(page->pixmap().deviceIndependentSize().height(), area->viewport()->height() / 2);

        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        // Sent directly, not posted, so the page has turned when the call returns.
        QApplication::sendEvent(window, &pageDown);
        EXPECT_EQ(window->controller().page(), 2);
        if (c.print) {
            PrinterChoice choice;
            choice.outputFile = folder.file("iz-okna.pdf");
            messages.answerPrinter(choice);
            EXPECT_TRUE(window->controller().print(window));
        }
        // The print alone doesn't answer the caller; the response comes when the window closes.
        EXPECT_FALSE(response.has_value());
        window->accept();
        ASSERT_TRUE(reporttest::waitFor([&response] { return response.has_value(); }));
        EXPECT_EQ(*response, c.expected);
    }
}

TEST(Preview, DirectPrintWithoutAPrinterSaysSo)
{
    const platform::PrinterModule* printers = platform::printerModule();
    ASSERT_NE(printers, nullptr);
    // The notice appears where no printer can be found, so the test has nothing to check on a
    // system that has one.
    if (!printers->availablePrinter({}).isEmpty())
        GTEST_SKIP() << "this system has printers";
    ScriptedMessageService messages;
    const PageModel pages = threeA4Pages();
    ReportProcedure report;
    report.procedure = "IzpisNaslovaKupcaA4";
    report.destination = ReportDestination::Printer;
    std::optional<ui::Response> response;
    defaultPresenter()(pages, report, nullptr, [&response](ui::Response r) { response = r; });
    // No waiting here: without a printer the presenter has answered before it returns. An answer
    // that never came would leave the optional empty and unequal.
    EXPECT_EQ(response, ui::Response::Cancelled);
    const std::vector<Message> shown = messages.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "|Ni nameščenega tiskalnika|");
}

}  // namespace test_preview
