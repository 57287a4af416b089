// Report pages as a document for the word processor, and opening files and
// addresses through the desktop: what is opened, what is refused.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/report/wordoutput.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"
#include "reportfixture.h"
#include "support/testsupport.h"

namespace test_wordoutput {

using namespace platform;
using namespace platform::report;

// Takes the desktop's openings in place of the desktop.
class DesktopRecorder : public QObject {
    Q_OBJECT

public:
    DesktopRecorder()
    {
        // Qt keeps URL handlers per scheme for the whole process and calls the slot by its name,
        // "open". The string must therefore match the slot below, and the class needs Q_OBJECT.
        // Schemes missing from this list are not caught by the recorder.
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopRecorder() override
    {
        // Qt holds only a pointer to the handler object, so each scheme set in the constructor has
        // to be released here. Otherwise a later opening would call into a destroyed recorder.
        for (const char* scheme : {"file", "http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

// Two A4 pages with a text 10 mm from the left edge.
PageModel twoPages(bool landscape = false)
{
    // The layout has a single detail band that ends its page, so two prints give two pages. The
    // break after the last band adds no third page; the tests count on exactly two.
    ReportLayout l;
    l.page = PageSetup::a4(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    l.details = {band("V", 10, {text(0, 0, 80, 5, "Predračun čšž")}).newPageAfter()};
    ReportWriter writer(l);
    writer.print(u"V");
    writer.print(u"V");
    writer.finish();
    return writer.takePages();
}

// Returns what pdfinfo prints about the file. If the tool cannot run, the result is empty and the
// page size checks fail rather than pass by accident.
QString pdfInfo(const QString& file)
{
    QProcess process;
    process.start("/usr/bin/pdfinfo", {file});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The left edge (points) of the first word "Predračun" on the first page.
double leftOfText(const QString& file)
{
    QProcess process;
    // With -bbox the tool writes each word with its coordinates as markup, "-" sends that to
    // standard output, and -f 1 -l 1 limits it to the first page.
    process.start("/usr/bin/pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(R"re(<word xMin="([0-9.]+)"[^>]*>Predračun<)re").match(html);
    // -1 stands for "word not found". No expected position comes near it, so a missing text fails
    // the comparison.
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

class WordOutputTest : public ::testing::Test {
protected:
    // previous_ is initialised before the constructor body replaces the map, so it holds the map
    // from outside the test. folder_ is declared before it and already exists when its path is
    // used.
    WordOutputTest() : previous_(currentPathMap()) { setCurrentPathMap(std::make_shared<PathMap>(folder_.path())); }
    // The body runs before the members are destroyed, so the old map is back in place before the
    // temporary folder goes.
    ~WordOutputTest() override { setCurrentPathMap(previous_); }

    // Opened anew on each call through the current path map, so a test reads the settings of its
    // own temporary folder, including what the output has just written there.
    Settings settings() { return Settings::open(*currentPathMap(), PathMap::kConfigFileName); }

    // The document the desktop was asked to open.
    QString openedDocument() const
    {
        return desktop_.opened.empty() ? QString() : desktop_.opened.back().toLocalFile();
    }

    testsupport::TempFolder folder_;
    std::shared_ptr<const PathMap> previous_;
    DesktopRecorder desktop_;
    ScriptedMessageService messages_;
};

TEST_F(WordOutputTest, OpensOnlyFilesWebAndMailAddresses)
{
    folder_.write("racun.txt", "x");
    folder_.write("drives/c/FURS/zahtevek.txt", "x");
    const auto fileUrl = [this](const char* name) {
        return QUrl::fromLocalFile(folder_.file(name)).toString(QUrl::FullyEncoded);
    };
    struct Case {
        QString text;
        QString opened;  // empty: refused
    };
    const std::vector<Case> cases = {
        {folder_.file("racun.txt") + "   ", fileUrl("racun.txt")},
        {"racun.txt", fileUrl("racun.txt")},  // from the data folder
        {"C:\\FURS\\ZAHTEVEK.TXT", fileUrl("drives/c/FURS/zahtevek.txt")},
        {fileUrl("racun.txt"), fileUrl("racun.txt")},
        {"https://www.ujp.gov.si/dokumentacija/  ", "https://www.ujp.gov.si/dokumentacija/"},
        {"http://www.example.si", "http://www.example.si"},
        {"www.ujp.gov.si", "http://www.ujp.gov.si"},
        {"mailto:ana@example.si?subject=Ra%C4%8Dun", "mailto:ana@example.si?subject=Ra%C4%8Dun"},
        {"", ""},
        {"    ", ""},
        {folder_.file("ni-ga.txt"), ""},
        {"file:///ni/ga/tukaj.txt", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.si/datoteka", ""},
        {"smb://streznik/mapa", ""},
        {"https:///brez-streznika", ""},
    };
    for (const Case& c : cases) {
        desktop_.opened.clear();
        // The return value has to agree with the recorder. For schemes without a handler there,
        // such as ftp, it is the return value that shows the refusal.
        const bool opened = OdpriDatoteko(c.text);
        EXPECT_EQ(opened, !c.opened.isEmpty()) << c.text.toStdString();
        if (!c.opened.isEmpty()) {
            ASSERT_EQ(desktop_.opened.size(), 1u) << c.text.toStdString();
            EXPECT_EQ(desktop_.opened[0].toString(QUrl::FullyEncoded), c.opened);
        } else {
            EXPECT_TRUE(desktop_.opened.empty()) << c.text.toStdString();
        }
    }
}

TEST_F(WordOutputTest, WritesTheDocumentOpensItAndKeepsItsSettingsKeys)
{
    ASSERT_TRUE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    const QString document = openedDocument();
    ASSERT_FALSE(document.isEmpty());
    const QStringList text = reporttest::pdfPages(document);
    // Asserted rather than expected, because the next line indexes the second page.
    ASSERT_EQ(text.size(), 2);
    EXPECT_TRUE(text[1].contains("Predračun čšž"));
    QFile::remove(document);

    // The output's keys were written with their defaults; the program's path was only read.
    const Settings s = settings();
    EXPECT_EQ(s.value("WinwordPreview", "WinwordLoadTime"), "8");
    for (const char* key : {"WinwordTopMargin", "WinwordBottomMargin", "WinwordLeftMargin", "WinwordRightMargin"})
        EXPECT_EQ(s.value("WinwordPreview", key), "0") << key;
    EXPECT_FALSE(s.value("DravinReportBuilder", "WinwordPath").has_value());
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(WordOutputTest, OrientationOfTheDocument)
{
    struct Case {
        bool reportLandscape;
        PageOrientation orientation;
        KeepOrientation keep;
        const char* pageSize;
    };
    // A4 is 210 x 297 mm, which at 72 points per 25.4 mm gives about 595 x 842 points; landscape
    // swaps the two.
    const std::vector<Case> cases = {
        {false, PageOrientation::Portrait, KeepOrientation::No, "595 x 842 pts (A4)"},
        {true, PageOrientation::Landscape, KeepOrientation::No, "842 x 595 pts (A4)"},
        {true, PageOrientation::Landscape, KeepOrientation::Yes, "595 x 842 pts (A4)"},  // shrunk onto an upright page
    };
    for (const Case& c : cases) {
        // Emptied for each case so that openedDocument() cannot return the document of the case
        // before.
        desktop_.opened.clear();
        ASSERT_TRUE(WordReportOutput(twoPages(c.reportLandscape), c.orientation, c.keep, {}, {}, {}));
        const QString document = openedDocument();
        EXPECT_TRUE(pdfInfo(document).contains(c.pageSize)) << pdfInfo(document).toStdString();
        QFile::remove(document);
    }
}

TEST_F(WordOutputTest, MarginsOfTheSettingsPlaceThePages)
{
    Settings s = settings();
    ASSERT_TRUE(s.write("WinwordPreview", "WinwordLeftMargin", "20"));
    ASSERT_TRUE(s.write("WinwordPreview", "WinwordTopMargin", "30"));
    ASSERT_TRUE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    // 210 x 297 mm into 190 x 267 mm: scaled by 267/297; the text's 10 mm from the
    // edge come after the 20 mm margin.
    const double mm = 20 + 10 * 267.0 / 297.0;
    // The height limits the scale: 267/297 is about 0.899, while 190/210 is about 0.905. That
    // gives 20 + 8.99 = 28.99 mm, or about 82.2 points, checked to within one point.
    EXPECT_NEAR(leftOfText(openedDocument()), mm * 72 / 25.4, 1.0);
    QFile::remove(openedDocument());

    // Margins that leave no room write nothing.
    ASSERT_TRUE(s.write("WinwordPreview", "WinwordLeftMargin", "300"));
    // A left margin of 300 mm is wider than the 210 mm page. The opening recorded above has to be
    // cleared first, or the check for no opening would fail.
    desktop_.opened.clear();
    EXPECT_FALSE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(WordOutputTest, SaveCloseAndAppendOptions)
{
    // SAVE under the name given (as a PDF), CLOSE: not opened.
    ASSERT_TRUE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, "PREDRACUN.DOC",
                                 "save close", {}));
    EXPECT_TRUE(desktop_.opened.empty());
    // The extension .DOC gives way to .pdf while the base name keeps its capitals, and a name
    // without a folder lands in the data folder.
    EXPECT_EQ(reporttest::pdfPages(folder_.file("PREDRACUN.pdf")).size(), 2);

    // APPEND to an existing document: that one stays as it was, the pages go into a
    // new document, which is opened.
    folder_.write("obstojeci.pdf", "obstojeca vsebina");
    ASSERT_TRUE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, "obstojeci.pdf", "SAVE",
                                 "APPEND"));
    EXPECT_EQ(folder_.read("obstojeci.pdf"), "obstojeca vsebina");
    // Exactly one opening is expected without clearing the recorder, because the CLOSE run above
    // opened nothing.
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_NE(openedDocument(), folder_.file("obstojeci.pdf"));
    EXPECT_EQ(reporttest::pdfPages(openedDocument()).size(), 2);
    QFile::remove(openedDocument());
}

TEST_F(WordOutputTest, ProgramNamedInTheSettings)
{
    Settings s = settings();
    ASSERT_TRUE(s.write("DravinReportBuilder", "WinwordPath", "/ni/tega/programa/winword"));
    EXPECT_FALSE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    std::vector<Message> shown = messages_.shown();
    // Stops the test here if there is no message, since the following lines read the first
    // element.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Run WINWORD.EXE error (2)");
    EXPECT_EQ(shown[0].text, "/ni/tega/programa/winword - File was not found.");
    EXPECT_TRUE(desktop_.opened.empty());

    // A program of this system gets the document as its argument.
    const QString program = testsupport::binaryDir() + "/tools/zv_echo_args";
    // The skip comes after the checks for the missing program, so those have run even where the
    // tool is not built.
    if (!QFile::exists(program))
        GTEST_SKIP() << "the argument-echo tool is not built";
    ASSERT_TRUE(s.write("DravinReportBuilder", "WinwordPath", program));
    // The message about the missing program is still recorded and would make the check for no
    // messages fail.
    messages_.clear();
    EXPECT_TRUE(WordReportOutput(twoPages(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    EXPECT_TRUE(messages_.shown().empty());
    // The named program takes the place of the desktop, so success shows as a true result with
    // neither a message nor an opening.
    EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(WordOutputTest, EmptyPagesDoNothing)
{
    EXPECT_FALSE(WordReportOutput(PageModel(), PageOrientation::Portrait, KeepOrientation::No, {}, {}, {}));
    EXPECT_TRUE(desktop_.opened.empty());
    // A run that writes a document leaves this key behind with its default of "8". Its absence
    // shows that a model without pages is turned away before the settings are touched.
    EXPECT_FALSE(settings().value("WinwordPreview", "WinwordLoadTime").has_value());
}

#include "test_wordoutput.moc"

}  // namespace test_wordoutput
