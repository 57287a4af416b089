// The pro-forma mailed as a PDF file: the subject whole, the address checked and
// encoded, the file read back, no file no mail, No no mail, the advance invoice's own
// file beside the pro-forma's, an unwritable folder, the link with the list's last mail,
// and a mail beside a plain preview in another window.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>

#include "platform/config/paths.h"
#include "platform/report/preview.h"
#include "platform/report/reportfixture.h"
#include "proforma/proformalist.h"
#include "proforma/proformamail.h"
#include "proformafixture.h"

namespace test_proformamail {

using namespace proforma;
using namespace proformatest;
using platform::report::PreviewWindow;
using platform::ui::Response;
using platform::ui::WindowContext;

// Takes the mail openings in place of the desktop; `taken` false: no program takes them.
class MailRecorder {
public:
    // The launcher is installed through a free function, so it replaces the one used by the code
    // under test for as long as the recorder lives. It answers `done` before it returns, which
    // lets a test check the result of a link without waiting, and it reads `taken` at each
    // opening, so a test can change the flag after construction.
    MailRecorder()
    {
        setMailLauncher([this](const QUrl& url, QObject*, std::function<void(bool)> done) {
            opened.push_back(url.toString(QUrl::FullyEncoded));
            done(taken);
        });
    }
    // The installed lambda holds a raw `this`, so it has to be taken out before the recorder dies.
    // Copying is deleted for the same reason: the launcher would go on filling the object it was
    // made in, not the copy.
    ~MailRecorder() { setMailLauncher({}); }
    MailRecorder(const MailRecorder&) = delete;
    MailRecorder& operator=(const MailRecorder&) = delete;
    std::vector<QString> opened;
    bool taken = true;
};

// openMail's answer, waited for.
MailOpening openedNow(const QUrl& target, const QString& question)
{
    // An empty optional means no answer yet, which a plain enum value could not tell apart from a
    // real answer.
    std::optional<MailOpening> how;
    openMail(target, question, nullptr, [&how](MailOpening h) { how = h; });
    EXPECT_TRUE(reporttest::waitFor([&how] { return how.has_value(); }));
    // After a timeout this gives Failed instead of reading an empty optional, so a caller that
    // expects Opened fails as well.
    return how.value_or(MailOpening::Failed);
}

TEST(ProformaMailRules, SubjectNamesTheDocumentAndTheWholeFile)
{
    // Day and month are padded to two digits in the subject: 5 March 2024 has to come out as
    // 05.03.2024.
    const platform::DayNumber day = platform::dayFromCivil(2024, 3, 5);
    EXPECT_EQ(
        mailSubject(false, 123, day, QStringLiteral("C:\\PDF\\PREDRAČUN_123.PDF")),
        QStringLiteral("Predračun št. 123 z dne 05.03.2024     -    PRIPNITE DATOTEKO: C:\\PDF\\PREDRAČUN_123.PDF"));
    // The first argument switches the document's name to the advance invoice; the layout of the
    // subject and the attachment reminder stay the same.
    EXPECT_EQ(
        mailSubject(true, 7, day, QStringLiteral("/pdf/AVANSNI_RAČUN_7.PDF")),
        QStringLiteral("Avansni račun št. 7 z dne 05.03.2024     -    PRIPNITE DATOTEKO: /pdf/AVANSNI_RAČUN_7.PDF"));
    // A long folder: the subject is not cut, the file name stays whole at its end.
    const QString file = QStringLiteral("/") + QString(300, u'm') + QStringLiteral("/PREDRAČUN_123.PDF");
    // The file name alone has 1 + 300 + 18 = 319 characters, so a subject held in a 255-character
    // field would lose its end, which is the part that tells the user what to attach.
    const QString subject = mailSubject(false, 123, day, file);
    EXPECT_GT(subject.size(), 255);
    EXPECT_TRUE(subject.endsWith(file));
}

TEST(ProformaMailRules, AddressCheck)
{
    // Blanks after an address are tolerated, but blanks alone are not an address. An @ is needed,
    // and "kupec@si" shows that a domain without a dot is refused too. An & is accepted, because
    // mailTarget encodes it later.
    struct Case {
        const char* address;
        bool usable;
    } cases[] = {
        {"", false},         {"   ", false},         {"kupec.si", false},
        {"kupec@si", false}, {"kupec@x.si  ", true}, {"a&b@x.si", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usableMailAddress(QString::fromUtf8(c.address)), c.usable) << c.address;
}

TEST(ProformaMailRules, TargetIsEncodedWhole)
{
    // In a mailto address ? begins the headers, & separates them, = splits name from value and #
    // begins a fragment, so each must be percent-encoded when it belongs to the text. The @ stays
    // as it is, a blank becomes %20, and č becomes its two UTF-8 bytes, %C4%8D. The trailing
    // blanks of the first address are dropped.
    struct Case {
        const char *address, *subject, *expected;
    } cases[] = {
        {"kupec@x.si  ", "Predračun št. 1", "mailto:kupec@x.si?Subject=Predra%C4%8Dun%20%C5%A1t.%201"},
        {"a&b@x.si", "a&b=c", "mailto:a%26b@x.si?Subject=a%26b%3Dc"},
        {"a?b#c@x.si", "#?", "mailto:a%3Fb%23c@x.si?Subject=%23%3F"},
        {"", "", "mailto:?Subject="},
    };
    // One recorder serves all the cases, so each case looks at the last opening and not at a
    // count.
    MailRecorder desktop;
    for (const Case& c : cases) {
        const QUrl target = mailTarget(QString::fromUtf8(c.address), QString::fromUtf8(c.subject));
        EXPECT_EQ(target.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.address;
        // What the desktop is handed is that address, unchanged.
        EXPECT_EQ(openedNow(target, QString()), MailOpening::Opened);
        // This has to be an ASSERT: back() on an empty vector is undefined.
        ASSERT_FALSE(desktop.opened.empty());
        EXPECT_EQ(desktop.opened.back(), QString::fromUtf8(c.expected));
    }
}

// Runs the whole mail against a temporary data folder and a recording launcher. A test starts the
// mail with start(), fetches the window with preview(), prints or closes it, and then waits for
// `ended`. The message answers come from messages_, and what the mail leaves for the link is read
// from the window context's values.
class ProformaMailTest : public ProformaTest {
protected:
    // The current path map is kept in the initialiser, before the body replaces it, so the
    // destructor can put it back.
    ProformaMailTest() : paths_(platform::currentPathMap())
    {
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
        shell::Globals& g = shell::globals();
        // The printer name must not be blank, or the mail ends before a preview opens, as
        // NoPdfPrinterNothingHappens shows.
        g.PDFTISKALNIK = "PDF";
        g.PDFDEFAULTIZPIS = 0;
        g.IZPISPREDRACUNAPODROBNO = 0;  // the mail prints the detailed layout all the same
        // With no PDF folder set the files go straight into the data folder, which is where
        // fileOf() looks for them.
        g.IMENIKPDFIZPISOV = "";
        g.NAZIVFIRME = "Veletrgovina Čuk";
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}},
                        {u"PRAVNAOBLIKA", QStringLiteral("d.o.o.")},
                        {u"ZAVEZANEC", QStringLiteral("D")}});
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{1}},
                         {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{0}},
                         {u"STEVILKARACUNA", QStringLiteral("0201 0001 2345 678")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{300}},
                         {u"NAZIV", QStringLiteral("Šola Žalec")},
                         {u"EMAIL", QStringLiteral("a&b@x.si")}});
        // This partner has no EMAIL at all and serves the test of the unusable address.
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{400}}, {u"NAZIV", QStringLiteral("Brez naslova")}});
        header({.number = 57, .date = platform::dayFromCivil(2026, 3, 5), .partner = 300});
        // 2 × 5 is 10.00, less 10 % is 9.00, and 22 % VAT of 1.98 makes 10.98, the figure the
        // tests look for in the printed file.
        line(proformaId(57), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    }

    // The path map is shared by the whole process, so leaving it set would point later tests at
    // this test's temporary folder.
    ~ProformaMailTest() override { platform::setCurrentPathMap(paths_); }

    QString fileOf(int number, bool advance = false) const
    {
        // The name is put together here by hand instead of asking proformaPdfFile, so a change of
        // the naming rule shows up as a failing test.
        return folder_.path() + (advance ? QStringLiteral("/AVANSNI_RAČUN_") : QStringLiteral("/PREDRAČUN_")) +
               QString::number(number) + QStringLiteral(".PDF");
    }

    // The state is shared between the test and the completion callback, because the mail usually
    // ends long after start() has returned. It can also end before that, and then `ended` is
    // already true when the test receives it.
    struct Mail {
        bool ended = false;
        Response response = Response::None;
    };
    // Starts the mail of `id`; the test then deals with its preview.
    std::shared_ptr<Mail> start(WindowContext& context, const DocumentId& id, bool advance = false)
    {
        auto mail = std::make_shared<Mail>();
        ProformaPrintOptions o;
        o.document = id;
        o.advance = advance;
        mailProformaPdf(context, o, [mail](Response r) {
            mail->ended = true;
            mail->response = r;
        });
        return mail;
    }

    // The preview that is open and not yet in `seen`.
    static PreviewWindow* preview(std::vector<PreviewWindow*> seen = {})
    {
        // The preview opens asynchronously, so the top-level widgets are searched until one turns
        // up. Requiring visibility skips previews that were closed but still exist, and `seen`
        // skips those a test already holds. On a timeout the result is null, which is why the
        // callers ASSERT it.
        PreviewWindow* found = nullptr;
        EXPECT_TRUE(reporttest::waitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<PreviewWindow*>(w);
                    p && p->isVisible() && std::find(seen.begin(), seen.end(), p) == seen.end())
                    found = p;
            return found != nullptr;
        }));
        return found;
    }

    std::vector<QString> texts() const
    {
        // Title and text are joined in the order shown. The tests compare the whole list, so an
        // extra, missing or misplaced message fails them.
        std::vector<QString> out;
        for (const platform::Message& m : messages_.shown())
            out.push_back(m.title + u'|' + m.text);
        return out;
    }

    std::shared_ptr<const platform::PathMap> paths_;
    MailRecorder desktop_;
};

TEST_F(ProformaMailTest, PrintedFromThePreviewTheFileIsWrittenAndTheMailOpens)
{
    auto mail = start(context_, proformaId(57));
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    EXPECT_FALSE(QFile::exists(fileOf(57))) << "nothing is written before the print";
    // Printing is what writes the file and shows the message naming it; the question about the
    // mail comes only after the preview has closed.
    ASSERT_TRUE(p->controller().print(p));
    // The answer must be in place before the preview closes, since closing it leads to the
    // question.
    messages_.answer(1);  // the address is usable: no warning; Yes to the question
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
    // The preview was left with reject(), yet the mail completes: what counts is that the file was
    // written, not how the window was closed.
    EXPECT_EQ(mail->response, Response::Completed);

    const QStringList pages = reporttest::pdfPages(fileOf(57));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("PREDRAČUN")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Veletrgovina Čuk")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Šola Žalec")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("10,98"))) << "priced, whatever the options";

    EXPECT_EQ(texts(), (std::vector<QString>{printnames::kPdfTitle + u'|' + printnames::kPdfText + fileOf(57),
                                             mailtexts::kQuestionTitle + u'|' + mailtexts::kQuestion}));
    // The expected subject comes from mailSubject itself, whose text the rule tests pin down. What
    // is checked here is that the right number, date and file reach it and that it is encoded
    // whole.
    const QString subject = mailSubject(false, 57, platform::dayFromCivil(2026, 3, 5), fileOf(57));
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(desktop_.opened[0],
              QStringLiteral("mailto:a%26b@x.si?Subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)));

    // The link opens the same mail again at once, without a question.
    bool again = false;
    // openLastMail works from what the run left in the context's values. The recorder answers at
    // once, so `again` can be checked on the next line.
    openLastMail(context_.values, nullptr, [&again](bool opened) { again = opened; });
    EXPECT_TRUE(again);
    ASSERT_EQ(desktop_.opened.size(), 2u);
    EXPECT_EQ(desktop_.opened[1], desktop_.opened[0]);
    EXPECT_EQ(messages_.shown().size(), 2u);
}

TEST_F(ProformaMailTest, NoFileNoMailAndNoMeansNoMail)
{
    // The preview closed without printing: no file, the warning, no mail.
    auto unprinted = start(context_, proformaId(57));
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return unprinted->ended; }));
    // Closing without a print counts as cancelled, and the subject in the context stays empty, so
    // the link has no mail of this document to offer.
    EXPECT_EQ(unprinted->response, Response::Cancelled);
    EXPECT_FALSE(QFile::exists(fileOf(57)));
    EXPECT_EQ(texts(), (std::vector<QString>{mailtexts::kNotWrittenTitle + u'|' + mailtexts::kNotWrittenText}));
    EXPECT_TRUE(context_.values.value(mailkey::Subject).toString().isEmpty());

    // A file left by an earlier mail does not count as this run's.
    QFile old(fileOf(57));
    // An empty file is put exactly where this run would write. If the mail merely asked whether
    // the file exists, it would go on to the question here.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    auto again = start(context_, proformaId(57));
    p = preview();
    ASSERT_TRUE(p);
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return again->ended; }));
    EXPECT_EQ(again->response, Response::Cancelled);
    // The old file is removed so that finding it after the next run proves that the next run wrote
    // it.
    QFile::remove(fileOf(57));

    // Printed, but No to the question: the file is there, no mail; the link still has it.
    auto refused = start(context_, proformaId(57));
    p = preview();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->controller().print(p));
    messages_.answer(2);  // No
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return refused->ended; }));
    EXPECT_EQ(refused->response, Response::Cancelled);
    EXPECT_TRUE(QFile::exists(fileOf(57)));
    EXPECT_TRUE(desktop_.opened.empty());
    // The subject is stored before the question is answered, so No stops the mail but still leaves
    // the link ready for it.
    EXPECT_TRUE(context_.values.value(mailkey::Subject).toString().endsWith(fileOf(57)));
}

// "Shrani kot PDF" in the preview writes a file as good as printing from it: the mail
// follows and names that file; the dialog starts in the PDF folder under the PDF's name.
TEST_F(ProformaMailTest, APdfSavedFromThePreviewCountsAsWritten)
{
    QDir(folder_.path()).mkdir(QStringLiteral("pdf"));
    const QString pdfFolder = folder_.file(QStringLiteral("pdf"));
    // The PDF folder is set apart from the data folder here, so the test can tell which of the two
    // the file dialog starts in.
    shell::globals().IMENIKPDFIZPISOV = pdfFolder.toUtf8().constData();
    // The chosen name differs from the proposed PREDRAČUN_57.pdf, so a subject built from the
    // usual name instead of the saved file would be caught.
    const QString chosen = pdfFolder + QStringLiteral("/za kupca.pdf");
    auto mail = start(context_, proformaId(57));
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    // saveAsPdf asks for the file while it runs, so the dialog's answer has to be set before the
    // call.
    messages_.answerFile(chosen);
    ASSERT_TRUE(p->controller().saveAsPdf(p));
    messages_.answer(1);  // Yes to the question
    p->accept();          // "Zapri"
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
    EXPECT_EQ(mail->response, Response::Completed);

    ASSERT_EQ(messages_.fileRequests().size(), 1u);
    // Comparing QDir objects instead of strings lets a trailing slash or a different spelling of
    // the same folder pass.
    EXPECT_EQ(QDir(messages_.fileRequests()[0].folder), QDir(pdfFolder));
    EXPECT_EQ(messages_.fileRequests()[0].fileName, QStringLiteral("PREDRAČUN_57.pdf"));
    EXPECT_TRUE(reporttest::pdfPages(chosen).value(0).contains(QStringLiteral("Šola Žalec")));
    // Unlike printing, saving shows no message about the written file; the question is the only
    // one.
    EXPECT_EQ(texts(), (std::vector<QString>{mailtexts::kQuestionTitle + u'|' + mailtexts::kQuestion}));
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(context_.values.value(mailkey::Subject).toString().endsWith(chosen));
}

// No program takes the mail: the user is told so, with the PDF file that is there.
TEST_F(ProformaMailTest, AMailNoProgramTakesIsToldWithTheFile)
{
    // The recorder still notes the opening but reports that no program took it.
    desktop_.taken = false;
    auto mail = start(context_, proformaId(57));
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->controller().print(p));
    messages_.answer(1);  // Yes to the question
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
    EXPECT_EQ(mail->response, Response::Cancelled);
    EXPECT_TRUE(QFile::exists(fileOf(57)));
    // Three messages in this order: the file written, the question, and the failure. The failure
    // text carries the file's path between kNoMailFile and kNoMailFileEnd, so the user can still
    // attach it by hand.
    EXPECT_EQ(texts(), (std::vector<QString>{printnames::kPdfTitle + u'|' + printnames::kPdfText + fileOf(57),
                                             mailtexts::kQuestionTitle + u'|' + mailtexts::kQuestion,
                                             mailtexts::kNoMailTitle + u'|' + mailtexts::kNoMailText +
                                                 mailtexts::kNoMailFile + fileOf(57) + mailtexts::kNoMailFileEnd}));

    // The link likewise.
    messages_.clear();
    // It starts as true so that the false below can come only from the callback.
    bool opened = true;
    openLastMail(context_.values, nullptr, [&opened](bool o) { opened = o; });
    EXPECT_FALSE(opened);
    // From the link the message is the short one, without the file.
    EXPECT_EQ(texts(), (std::vector<QString>{mailtexts::kNoMailTitle + u'|' + mailtexts::kNoMailText}));
}

// The desktop's launcher takes the address only when it starts and does not end with
// an error.
TEST(ProformaMailRules, ALauncherThatFailsDoesNotCountAsOpened)
{
    // The three programs stand for the three outcomes: started and ended with 0, started and ended
    // with an error, and not started at all.
    struct Case {
        const char* program;
        bool opened;
    } cases[] = {{"/bin/true", true}, {"/bin/false", false}, {"/nonexistent/xdg-open", false}};
    const QUrl target = mailTarget(QStringLiteral("kupec@x.si"), QStringLiteral("Predračun"));
    for (const Case& c : cases) {
        // A real process is started here, so the answer arrives later; the optional shows when it
        // has come, whatever its value.
        std::optional<bool> opened;
        processMailLauncher(QString::fromUtf8(c.program))(target, nullptr, [&opened](bool o) { opened = o; });
        ASSERT_TRUE(reporttest::waitFor([&opened] { return opened.has_value(); })) << c.program;
        EXPECT_EQ(*opened, c.opened) << c.program;
    }
}

TEST_F(ProformaMailTest, NoPdfPrinterNothingHappens)
{
    // A name of blanks alone counts as no printer.
    shell::globals().PDFTISKALNIK = "   ";
    auto mail = start(context_, proformaId(57));
    // There is no waiting here: the mail has to end within the call itself, before a preview could
    // open.
    ASSERT_TRUE(mail->ended);
    EXPECT_EQ(mail->response, Response::Cancelled);
    EXPECT_EQ(texts(), (std::vector<QString>{mailtexts::kNoPrinterTitle + u'|' + mailtexts::kNoPrinterText}));
    EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(ProformaMailTest, AnUnusableAddressIsWarnedAboutAndTheMailStillOpens)
{
    // Partner 400 has no address, so the run adds a warning between the message about the file and
    // the question.
    header({.number = 58, .partner = 400});
    line(proformaId(58), {});
    auto mail = start(context_, proformaId(58));
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->controller().print(p));
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
    ASSERT_EQ(messages_.shown().size(), 3u);
    EXPECT_EQ(messages_.shown()[1].title, mailtexts::kAddressTitle);
    EXPECT_EQ(messages_.shown()[1].text, mailtexts::kAddressText);
    // The warning does not stop the mail. It opens with an empty address, which leaves the user to
    // fill it in.
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(desktop_.opened[0].startsWith(QStringLiteral("mailto:?Subject=Predra%C4%8Dun%20%C5%A1t.%2058%20")));
}

TEST_F(ProformaMailTest, TheAdvanceInvoiceMailsItsOwnFileAndLeavesTheProformasAlone)
{
    // The advance invoice has the same number as the pro-forma, 57, and differs only in its kind,
    // 72, and its date. A file name built from the number alone would make the two overwrite each
    // other.
    header({.number = 57, .kind = 72, .date = platform::dayFromCivil(2026, 3, 6), .partner = 300});
    line(proformaId(57, 72), {.quantity = "2", .price = "5", .discount = "10", .rate = "22"});
    QFile proformaFile(fileOf(57));
    ASSERT_TRUE(proformaFile.open(QIODevice::WriteOnly));
    // Known content is put into the pro-forma's file, so that reading it back shows whether the
    // advance invoice's mail touched it.
    proformaFile.write("pro-forma 57");
    proformaFile.close();

    auto mail = start(context_, proformaId(57, 72), true);
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->controller().print(p));
    p->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
    EXPECT_EQ(mail->response, Response::Completed);

    const QStringList pages = reporttest::pdfPages(fileOf(57, true));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("AVANSNI RAČUN")));
    ASSERT_TRUE(proformaFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(proformaFile.readAll(), QByteArray("pro-forma 57"));
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[1].text, mailtexts::kAdvanceQuestion);
    // The date tells which header was read: the advance invoice is dated 06.03.2026, the pro-forma
    // of the same number 05.03.2026.
    EXPECT_TRUE(context_.values.value(mailkey::Subject)
                    .toString()
                    .startsWith(QStringLiteral("Avansni račun št. 57 z dne 06.03.2026     -    PRIPNITE DATOTEKO: ")));
}

TEST_F(ProformaMailTest, AnUnwritableFolderIsToldAndLeavesNoFile)
{
    // Two kinds of unusable folder are tried: one that does not exist, and a path that is an
    // ordinary file, below which no file can be created.
    QFile plain(folder_.file(QStringLiteral("navadna")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (const QString& folder : {folder_.file(QStringLiteral("ni")), plain.fileName()}) {
        SCOPED_TRACE(folder.toStdString());
        messages_.clear();
        shell::globals().IMENIKPDFIZPISOV = folder.toUtf8().constData();
        auto mail = start(context_, proformaId(57));
        PreviewWindow* p = preview();
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->controller().print(p));
        p->reject();
        ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended; }));
        EXPECT_EQ(mail->response, Response::Cancelled);
        // The failed print is told first, with the full path it tried, and then the missing file
        // when the preview closes. Since the messages are cleared for each folder, the count is
        // for this run alone.
        ASSERT_EQ(messages_.shown().size(), 2u);
        EXPECT_EQ(messages_.shown()[0].title, printnames::kPdfFailedTitle);
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(printnames::kPdfFailedText + folder +
                                                         QStringLiteral("/PREDRAČUN_57.PDF")));
        EXPECT_EQ(messages_.shown()[1].text, mailtexts::kNotWrittenText);
        EXPECT_TRUE(desktop_.opened.empty());
    }
    // A missing folder must not be created on the way, and the ordinary file must keep its size of
    // 0.
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("ni"))));
    EXPECT_EQ(QFileInfo(plain.fileName()).size(), 0);
}

TEST_F(ProformaMailTest, AMailBesideAPlainPreviewInAnotherWindow)
{
    header({.number = 58, .partner = 300});
    line(proformaId(58), {});
    // Another window previews pro-forma 58 as an offer while the mail of 57 is open.
    auto mail = start(context_, proformaId(57));
    PreviewWindow* mailed = preview();
    ASSERT_TRUE(mailed);
    // The second window gets a context of its own on the same environment, so anything the mail
    // kept outside its own run would show up in the other preview.
    WindowContext other(env_, QStringLiteral("other"));
    ProformaPrintOptions plain;
    plain.document = proformaId(58);
    plain.offer = true;
    bool otherEnded = false;
    IzpisPredracunDvojno(other, plain, [&otherEnded](Response) { otherEnded = true; });
    // The mail's preview is still visible and has to be passed as seen, otherwise it could be
    // returned again.
    PreviewWindow* previewed = preview({mailed});
    ASSERT_TRUE(previewed);
    EXPECT_FALSE(previewed->controller().options().output) << "the other window's print is no PDF";
    EXPECT_TRUE(mailed->controller().options().output);
    EXPECT_TRUE(previewed->controller().pages().find(QStringLiteral("PONUDBA")).has_value());
    EXPECT_TRUE(mailed->controller().pages().find(QStringLiteral("PREDRAČUN")).has_value());
    // The plain preview is closed first and the mail printed after it, which shows that the end of
    // one run does not end or redirect the other.
    previewed->reject();
    ASSERT_TRUE(mailed->controller().print(mailed));
    mailed->reject();
    ASSERT_TRUE(reporttest::waitFor([&] { return mail->ended && otherEnded; }));
    EXPECT_EQ(mail->response, Response::Completed);
    EXPECT_FALSE(QFile::exists(fileOf(58)));
    EXPECT_TRUE(QFile::exists(fileOf(57)));
}

TEST_F(ProformaMailTest, TheListsButtonAndLink)
{
    // The name behind the list's button is bound anew to the real procedure, so pressing the
    // button runs the whole mail.
    uninstall(names::kAdvancePdfMail);
    shell::installWindowProcedure(names::kAdvancePdfMail, IzpisAvansnegaRacunaVPdf);
    header({.number = 57, .kind = 72, .partner = 300});
    line(proformaId(57, 72), {});
    // Opens a list in a context of its own and returns both. In the pair the context comes first,
    // so the list is destroyed before the context it was made from.
    const auto opened = [this](ListKind kind, int number) {
        auto context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), std::uint16_t(number), {}, 1}.copyInto(
            context->values);
        auto list = std::make_unique<ProformaList>(*context, kind);
        EXPECT_TRUE(list->open());
        return std::pair(std::move(context), std::move(list));
    };
    auto [context, list] = opened(ListKind::Advance, 72);
    platform::ui::ListController& headers = list->headers();
    const platform::ui::ListExtraButton* pdf = nullptr;
    for (const platform::ui::ListExtraButton& b : headers.declaration().extraButtons)
        if (b.caption == u" IZPIS v PDF (in e-mail)")
            pdf = &b;
    ASSERT_TRUE(pdf);
    ASSERT_TRUE(headers.isEnabled(*pdf));

    // The link before any mail: the mail program with neither address nor subject.
    std::unique_ptr<QWidget> panel(headers.declaration().panel.make(headers));
    auto* link = panel->findChild<QLabel*>(QStringLiteral("PdfEmailLink"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), mailtexts::kTwinLink);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(102, 102, 102));
    // No real pointer moves in the test, so the enter and leave events are sent to the label
    // directly to see its colour go from grey to white and back.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(102, 102, 102));
    const auto click = [link] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(link, &press);
        QApplication::sendEvent(link, &release);
    };
    // The label was never laid out, so it gets a size that surely contains the point (1, 1) where
    // the click is sent.
    link->resize(100, 20);
    click();
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_EQ(desktop_.opened[0], QStringLiteral("mailto:?Subject="));

    // The advance list's button mails the advance invoice's own file.
    pdf->action(headers);
    PreviewWindow* p = preview();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->controller().print(p));
    p->reject();
    // The button gives no completion callback, so the second recorded opening is the sign that its
    // mail has ended.
    ASSERT_TRUE(reporttest::waitFor([&] { return desktop_.opened.size() == 2; }));
    EXPECT_TRUE(QFile::exists(fileOf(57, true)));
    EXPECT_FALSE(QFile::exists(fileOf(57)));
    click();
    ASSERT_EQ(desktop_.opened.size(), 3u);
    // After the button's mail the link repeats it exactly, where the first click gave an empty
    // mail.
    EXPECT_EQ(desktop_.opened[2], desktop_.opened[1]);
    EXPECT_TRUE(desktop_.opened[2].startsWith(QStringLiteral("mailto:a%26b@x.si?Subject=Avansni%20ra")));

    // Another list keeps its own last mail.
    auto [otherContext, other] = opened(ListKind::Selection, 71);
    std::unique_ptr<QWidget> otherPanel(other->headers().declaration().panel.make(other->headers()));
    EXPECT_EQ(otherPanel->findChild<QLabel*>(QStringLiteral("PdfEmailLink"))->text(), mailtexts::kLink);
    EXPECT_TRUE(otherContext->values.value(mailkey::Subject).toString().isEmpty());
}

}  // namespace test_proformamail
