// The printed list of sales representatives: its pages by name and by code, the
// numbering "n od m", the empty-file notice, the PDF read back, and the option
// window that hands its choices to the report.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "codelists/salesrepreport.h"
#include "platform/core/dates.h"
#include "platform/report/reportfixture.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_salesrepreport {

using namespace platform::report;
using namespace platform::ui;
using namespace codelists;
using Texts = QStringList;

// Prints the sales representatives through the report and checks the placed texts, then drives the
// option window that starts it. For most page checks runReport puts a presenter in place of the
// preview, which keeps the pages in presented_, and lineOf, trimmedTexts and namesPrinted search
// them. The report takes its order and title from the context's values, while the option window
// takes its first order from the program's SORT and writes to the context when the report is asked
// for. Further tests read a PDF back or wait for the real preview.
struct Rep {
    int code;
    const char* name;
    int gsm;
    const char* email;
    const char* channel;
    const char* taxNumber;
};

// The codes 1 to 5 and the names give different orders: by name it is 3, 1, 2, 4, 5. The names
// also set Č after C, Š before Z and Ž after Z, where a plain comparison of character codes would
// put Č, Š and Ž behind Z. Blank and zero fields are spread over the rows to show how they print.
const std::vector<Rep> kReps = {
    {1, "Čeh Ana", 12345678, "ana.ceh@firma.si", "T", "12345678"},
    {2, "Šuštar Bojan", 41222333, "bojan@firma.si", "E", "87654321"},
    {3, "Cerar Žiga", 0, "ziga@firma.si", "E", ""},
    {4, "Zupan Đurđa", 31000111, "", "T", "10203040"},
    {5, "Žagar Ćiril", 0, "ciril@firma.si", "T", "99"},
};

// Presses the first button whose text is exactly the caption, with its "&" and shortcut included.
// A missing button marks the test as failed but does not stop it.
void click(const QWidget& window, const QString& caption)
{
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == caption) {
            button->click();
            // The click may close the window and take its buttons along, so the list of pointers
            // is not touched again.
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
}

// The window of that kind open over `owner` (a closed one may wait for its deletion).
template <class Window>
Window* openWindow(const QWidget& owner)
{
    // The search also goes through nested children, so a window opened over a child of the owner
    // is found too.
    for (Window* window : owner.findChildren<Window*>()) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

// Holds the last run and its pages, so that a test can start a report and then question the result
// in several ways.
class SalesRepReportTest : public testsupport::WindowTest {
protected:
    SalesRepReportTest()
    {
        // These globals are what the page header prints. Fixing the day keeps the date on the page
        // at 05.03.2024 whenever the test runs.
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
        g.NASLOVFIRME = "Šmartinska cesta 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        g.DANES = platform::dayFromCivil(2024, 3, 5);
    }

    void addReps(const std::vector<Rep>& reps)
    {
        for (const Rep& r : reps)
            add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{r.code}},
                              {u"IME", QString::fromUtf8(r.name)},
                              {u"GSM", std::int64_t{r.gsm}},
                              {u"E_NASLOV", QString::fromUtf8(r.email)},
                              {u"SPOROCILAKAM", QString::fromUtf8(r.channel)},
                              {u"DAVCNASTEV", QString::fromUtf8(r.taxNumber)}});
    }

    // Runs the report with the context's values, the pages kept instead of shown.
    bool runReport(ReportProcedure report = izpisSifrantReferentov())
    {
        // A new run takes the place of the one before, so one test can print several times with
        // different values in the context. The empty vector means that no process runs ahead of
        // the report.
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
        // The presenter has to be set before start(). With no window for a user to close, it calls
        // done() itself and so gives the run its answer at once.
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            ++presentations_;
            done(Response::Completed);
        });
        run_->start();
        // The pages need not be ready when start() returns, so a caller checks this result before
        // it looks at presented_. That member is not emptied between runs; presentations_ tells
        // whether a run presented anything.
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // The texts printed on the line of `text` (the first one that reads it), blanks
    // trimmed, left to right.
    Texts lineOf(const QString& text) const
    {
        const std::optional<PlacedText> found = presented_.find(text);
        if (!found)
            return {};
        Texts line;
        for (const PageText& t : presented_.page(found->page).texts) {
            // Texts share a line when their top edges agree. The positions are computed doubles,
            // hence the comparison with a tolerance. Nothing is sorted here: the order is the one
            // in which the page holds its texts.
            if (qFuzzyCompare(t.place.top(), found->place.top()))
                line << t.text.trimmed();
        }
        return line;
    }

    // The texts of a page, blanks trimmed.
    Texts trimmedTexts(int page) const
    {
        Texts texts;
        for (const QString& t : presented_.textsOf(page))
            texts << t.trimmed();
        return texts;
    }

    // The representatives' names in the order printed.
    Texts namesPrinted() const
    {
        // Keeps the texts that equal a name in kReps, so headings and other columns fall away. For
        // representatives from another list the result would be empty.
        Texts names;
        for (const PlacedText& t : presented_.texts()) {
            for (const Rep& r : kReps) {
                if (t.text.trimmed() == QString::fromUtf8(r.name))
                    names << t.text.trimmed();
            }
        }
        return names;
    }

    std::unique_ptr<ReportRun> run_;
    PageModel presented_;
    // Lets a test show that no preview was asked for, which an empty presented_ alone would not
    // prove.
    int presentations_ = 0;
};

TEST_F(SalesRepReportTest, ListsByNameOrByCodeAndSaysWhichAtTheEnd)
{
    addReps(kReps);
    // Order 1 is by name and 2 by code. A missing order acts like 1 and is named as such, while
    // the unknown 7 also sorts by name but leaves the closing line out.
    const struct {
        QVariant sort;  // invalid: the values hold no order
        Texts names;
        const char* criterion;
    } cases[] = {
        {{}, {"Cerar Žiga", "Čeh Ana", "Šuštar Bojan", "Zupan Đurđa", "Žagar Ćiril"}, "Razvrščanje: Po nazivu"},
        {1, {"Cerar Žiga", "Čeh Ana", "Šuštar Bojan", "Zupan Đurđa", "Žagar Ćiril"}, "Razvrščanje: Po nazivu"},
        {2, {"Čeh Ana", "Šuštar Bojan", "Cerar Žiga", "Zupan Đurđa", "Žagar Ćiril"}, "Razvrščanje: Po šifri"},
        // another report's order: by name, and the end names no order
        {7, {"Cerar Žiga", "Čeh Ana", "Šuštar Bojan", "Zupan Đurđa", "Žagar Ćiril"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort.toString().toStdString());
        // The context serves the four runs in turn, so the order of the case before must not stay
        // in it.
        context_.values.clear();
        if (c.sort.isValid())
            context_.values.insert(reportkey::Sort, c.sort);
        context_.values.insert(reportkey::NazivIzpisa, "Seznam prodajalcev");
        ASSERT_TRUE(runReport());
        EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(namesPrinted(), c.names);
        ASSERT_EQ(presented_.pageCount(), 1);
        const Texts page = trimmedTexts(1);
        // Searching by the beginning alone finds the line whichever order it names: a wrong one
        // fails the comparison below, and the case without a criterion can ask that there is none
        // at all.
        const auto criterion = std::find_if(page.begin(), page.end(),
                                            [](const QString& t) { return t.startsWith("Razvrščanje:"); });
        if (!c.criterion) {
            EXPECT_EQ(criterion, page.end());
            continue;
        }
        ASSERT_NE(criterion, page.end());
        EXPECT_EQ(*criterion, QString::fromUtf8(c.criterion));
        // The criterion comes after the last representative, under its heading.
        const double criterionTop = presented_.find(*criterion)->place.top();
        // Tops grow down the page, and there is just one page, so a larger value means printed
        // further down.
        EXPECT_GT(criterionTop, presented_.find(c.names.last())->place.top());
        EXPECT_GT(criterionTop, presented_.find("Nastavitev izpisa:")->place.top());
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(SalesRepReportTest, PageHeaderAndLinesShowTheFirmAndEachRepresentative)
{
    addReps(kReps);
    context_.values.insert(reportkey::Sort, 2);
    context_.values.insert(reportkey::NazivIzpisa, "Šifrant referentov / prodajalcev");
    ASSERT_TRUE(runReport());
    ASSERT_EQ(presented_.pageCount(), 1);

    const Texts page = trimmedTexts(1);
    for (const char* expected :
         {"Veletrgovina Čuk d.o.o.", "Šmartinska cesta 12", "1000 Ljubljana", "Šifrant referentov / prodajalcev"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(lineOf("Datum:").contains("05.03.2024"));
    EXPECT_TRUE(lineOf("Stran:").contains("1 od 1"));
    // The headings give the order of the columns in which the lines below are compared.
    EXPECT_EQ(lineOf("Šifra"), (Texts{"Šifra", "Ime", "GSM", "E - pošta", "Sporočila - kam", "DŠ"}));

    // Code, name, GSM in nine digits (blank when 0), e-mail, the channel in words and
    // the tax number as a number.
    EXPECT_EQ(lineOf("Čeh Ana"), (Texts{"1", "Čeh Ana", "012345678", "ana.ceh@firma.si", "T - na GSM", "12345678"}));
    // The GSM 41222333 has eight digits and gets one leading zero; the channel E is written out in
    // words.
    EXPECT_EQ(lineOf("Šuštar Bojan"),
              (Texts{"2", "Šuštar Bojan", "041222333", "bojan@firma.si", "E - po elektronski pošti", "87654321"}));
    // Two kinds of nothing print differently: the GSM 0 as a blank, the empty tax number as "0".
    // The blank is still a text on the line, so the comparison keeps six entries.
    EXPECT_EQ(lineOf("Cerar Žiga"), (Texts{"3", "Cerar Žiga", "", "ziga@firma.si", "E - po elektronski pošti", "0"}));
    // The tax number 99 is printed without leading zeros, unlike the GSM.
    EXPECT_EQ(lineOf("Žagar Ćiril"), (Texts{"5", "Žagar Ćiril", "", "ciril@firma.si", "T - na GSM", "99"}));
    // The word StevilkaStrani must not show up on the page, where "1 od 1" is expected to stand.
    EXPECT_FALSE(page.join("|").contains("StevilkaStrani"));
}

TEST_F(SalesRepReportTest, TwoPagesAreNumberedOfTwoAndTheEndIsOnTheLast)
{
    std::vector<Rep> many;
    // A Rep holds a bare pointer to its name, so these byte arrays own the letters. They must stay
    // unchanged until addReps has stored the records, which is why they are complete before the
    // second loop takes pointers from them.
    std::vector<QByteArray> names;
    // The number is filled up to two digits, so the order by name is also the order by number:
    // "Referent 02" comes before "Referent 10", where "Referent 2" would come after it.
    for (int i = 1; i <= 60; ++i)
        names.push_back(QStringLiteral("Referent %1").arg(i, 2, 10, QChar(u'0')).toUtf8());
    for (int i = 1; i <= 60; ++i)
        many.push_back({i, names[std::size_t(i - 1)].constData(), 0, "", "T", ""});
    addReps(many);
    context_.values.insert(reportkey::NazivIzpisa, "Šifrant referentov / prodajalcev");
    ASSERT_TRUE(runReport());
    ASSERT_EQ(presented_.pageCount(), 2);

    for (int page : {1, 2}) {
        const Texts texts = trimmedTexts(page);
        // The total is known only when the last page has been laid out, so "1 od 2" on the first
        // page shows that it was filled in afterwards.
        EXPECT_TRUE(texts.contains(QStringLiteral("%1 od 2").arg(page))) << page;
        EXPECT_TRUE(texts.contains("Šifrant referentov / prodajalcev")) << page;
        EXPECT_FALSE(texts.join("|").contains("StevilkaStrani")) << page;
    }
    // No order is set in the context, so the report falls back to names and says so on the last
    // page.
    EXPECT_EQ(presented_.find("Razvrščanje: Po nazivu")->page, 2);
    // Every representative once, in order, over both pages.
    Texts printed;
    for (const PlacedText& t : presented_.texts()) {
        if (t.text.startsWith("Referent "))
            printed << t.text.trimmed();
    }
    // The size is checked with a fatal assertion, because the loop below indexes 60 entries.
    ASSERT_EQ(printed.size(), 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(printed[i], QString::fromUtf8(names[std::size_t(i)]));
    EXPECT_EQ(presented_.find("Referent 01")->page, 1);
    EXPECT_EQ(presented_.find("Referent 60")->page, 2);
}

TEST_F(SalesRepReportTest, EmptyFileGivesTheEmptyReportNoticeAndNoPreview)
{
    context_.values.insert(reportkey::Sort, 1);
    ASSERT_TRUE(runReport());
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    // The presenter was set but not called: an empty report ends before there are pages to hand
    // over.
    EXPECT_EQ(presentations_, 0);
    // For the caller an empty report looks like a cancelled one, although the user was only shown
    // a notice.
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    const platform::Message& notice = shown[0];
    EXPECT_EQ(notice.title, "Please note...");
    EXPECT_EQ(notice.text, "|Report is empty!||Nothing to print or preview.|");
    EXPECT_EQ(notice.captions(), Texts{"OK"});
}

TEST_F(SalesRepReportTest, PdfReadsBackWithSlovenianLetters)
{
    addReps(kReps);
    context_.values.insert(reportkey::Sort, 2);
    context_.values.insert(reportkey::NazivIzpisa, "Šifrant referentov / prodajalcev");
    ReportProcedure report = izpisSifrantReferentov();
    // The destination and the file are set on the declaration before it is moved into the run. No
    // presenter is needed, as the pages go to the file.
    report.destination = ReportDestination::PdfFile;
    report.pdfFile = folder_.file("referenti.pdf");
    run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
    run_->start();
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    EXPECT_EQ(context_.odzivOkna, Response::Completed);

    // The text is taken out of the written file, not from the page model, so letters that were
    // lost while writing the PDF would be missing here.
    const QStringList pages = reporttest::pdfPages(folder_.file("referenti.pdf"));
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"Veletrgovina Čuk d.o.o.", "Šmartinska cesta 12", "Šifrant referentov / prodajalcev",
                                 "1 od 1", "Šuštar Bojan", "Zupan Đurđa", "Žagar Ćiril", "E - po elektronski pošti",
                                 "Sporočila - kam", "012345678", "Razvrščanje: Po šifri"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

// --- the option window -------------------------------------------------------------------

TEST_F(SalesRepReportTest, OptionWindowShowsTheOrderChosenLastInAnyReportWindowAndAlwaysItsOwnTitle)
{
    // Serves as a guard: the deleter runs at the end of the scope even though the pointer is null,
    // and so puts the old SORT back also when an ASSERT leaves the test early.
    const std::shared_ptr<void> restore(nullptr,
                                        [saved = shell::globals().SORT](void*) { shell::globals().SORT = saved; });
    // In the second case the context says 1 but the program's SORT says 2, and the window follows
    // the program. In the third, 4 matches neither radio, so both stay off while the value itself
    // is kept.
    const struct {
        QVariantMap values;  // the calling list's own: they do not count
        int programs;        // as the last report window of the program left it
        int sort;
        bool byName, byCode;  // the radios
    } cases[] = {
        {{}, 1, 1, true, false},
        {{{reportkey::Sort, 1}, {reportkey::NazivIzpisa, "Seznam partnerjev"}}, 2, 2, false, true},
        {{{reportkey::Sort, 2}}, 4, 4, false, false},  // left by another report: no choice shown
    };
    for (const auto& c : cases) {
        context_.values = c.values;
        // Has to be set before the window is built, since the values are checked right after
        // construction.
        shell::globals().SORT = static_cast<std::uint8_t>(c.programs);
        OknoIzpisaReferentovWindow window(context_);
        EXPECT_EQ(window.windowTitle(), "  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV");
        EXPECT_EQ(window.values().value(reportkey::Sort).toInt(), c.sort);
        // The title in the second case's context, "Seznam partnerjev", is passed over in favour of
        // the window's own.
        EXPECT_EQ(window.findChild<QLineEdit*>()->text(), "Šifrant referentov / prodajalcev");
        const QList<QRadioButton*> radios = window.findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        EXPECT_EQ(radios[0]->text(), " Po nazivu");
        EXPECT_EQ(radios[0]->isChecked(), c.byName);
        EXPECT_EQ(radios[1]->isChecked(), c.byCode);
        // Nothing reaches the values until the report is asked for.
        window.reject();
        // The comparison includes the caller's own order: in the second case the context still
        // holds 1 although the window stood on 2.
        EXPECT_EQ(context_.values, c.values);
    }
}

TEST_F(SalesRepReportTest, TitleIsCutToItsHundredCharacters)
{
    const OptionWindowDeclaration declaration = oknoIzpisaReferentovOptions();
    OptionValues options(declaration.fields, {});
    // The letter Š takes two bytes in UTF-8 but is one character, so the expected 100 letters show
    // that the limit counts characters and not bytes.
    options.set(reportkey::NazivIzpisa, QString(120, QChar(u'Š')));
    options.set(reportkey::Sort, OknoIzpisaReferentovWindow::kByCode);
    // The values already hold an order and a foreign key: store() writes 2 over the first, as
    // kByCode is 2, and must leave the second alone.
    QVariantMap values{{reportkey::Sort, 1}, {"GLO:CHECKBOX1", 1}};
    options.store(values);
    EXPECT_EQ(values.value(reportkey::NazivIzpisa).toString(), QString(100, QChar(u'Š')));
    EXPECT_EQ(values.value(reportkey::Sort).toInt(), 2);
    EXPECT_EQ(values.value("GLO:CHECKBOX1").toInt(), 1);  // another report's option stays
}

TEST_F(SalesRepReportTest, EnterInTheTitleMovesOnAndEscClosesWithoutAReport)
{
    QWidget owner;
    context_.window = &owner;
    std::optional<Response> answer;
    OknoIzpisaReferentov(context_, Request::None, [&answer](Response r) { answer = r; });
    auto* window = openWindow<OknoIzpisaReferentovWindow>(owner);
    ASSERT_TRUE(window);
    QLineEdit* title = window->entry(reportkey::NazivIzpisa);
    ASSERT_TRUE(title);
    // Return comes first because Escape closes the window. Both keys go to the title entry, where
    // a user would be typing.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent() delivers the key before it returns, so the answer can be checked at once
        // without waiting.
        QApplication::sendEvent(title, &press);
        if (key == Qt::Key_Return) {
            EXPECT_FALSE(answer);  // no report: the window stays open
            EXPECT_TRUE(window->isVisible());
        }
    }
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(context_.values.isEmpty());
    EXPECT_FALSE(openWindow<OknoIzpisaReferentovWindow>(owner));
    EXPECT_FALSE(openWindow<PreviewWindow>(owner));
    // The context belongs to the fixture and outlives owner, a local of this test, so it must not
    // keep a pointer to it.
    context_.window = nullptr;
}

TEST_F(SalesRepReportTest, PrintStartsTheReportWithTheWindowsChoicesAndCancelStartsNothing)
{
    addReps(kReps);
    QWidget owner;
    context_.window = &owner;
    // Looks afresh at every call, because the preview opens some time after the print button was
    // pressed.
    const auto findPreview = [&owner] { return openWindow<PreviewWindow>(owner); };

    std::optional<Response> answer;
    OknoIzpisaReferentov(context_, Request::None, [&answer](Response r) { answer = r; });
    auto* window = openWindow<OknoIzpisaReferentovWindow>(owner);
    ASSERT_TRUE(window);
    click(*window, "Prekliči");
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(context_.values.isEmpty());
    EXPECT_FALSE(openWindow<OknoIzpisaReferentovWindow>(owner));

    // Empties the answer of the cancelled window, so that what is checked below can only come from
    // the second one.
    answer.reset();
    OknoIzpisaReferentov(context_, Request::None, [&answer](Response r) { answer = r; });
    window = openWindow<OknoIzpisaReferentovWindow>(owner);
    ASSERT_TRUE(window);
    // The radios are found in the order by name, by code, so index 1 gives the order 2 expected in
    // the context below.
    window->findChildren<QRadioButton*>()[1]->click();  // " Po šifri"
    window->findChild<QLineEdit*>()->setText("Prodajalci po šifrah");
    click(*window, "&Tiskaj [F5]");
    // The option window answers as soon as the report is started; the preview is still waited for
    // further down.
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(context_.values.value(reportkey::Sort).toInt(), 2);
    EXPECT_EQ(context_.values.value(reportkey::NazivIzpisa).toString(), "Prodajalci po šifrah");

    // The report reads the choices it started with, whatever the window's values hold later.
    context_.values.insert(reportkey::Sort, 1);
    ASSERT_TRUE(reporttest::waitFor([&] { return findPreview() != nullptr; }));
    PreviewWindow* preview = findPreview();
    const PageModel& pages = preview->controller().pages();
    EXPECT_TRUE(pages.find("Prodajalci po šifrah"));
    EXPECT_TRUE(pages.find("Razvrščanje: Po šifri"));
    // By code Šuštar, 2, stands above Cerar, 3; by name it would be the other way round. So the
    // order 1 put into the context above did not reach the running report.
    EXPECT_LT(pages.find("Šuštar Bojan")->place.top(), pages.find("Cerar Žiga")->place.top());
    preview->reject();
    // Closing the preview turns the answer in the context into Cancelled. The test waits for it so
    // that the report has ended before owner goes out of scope.
    ASSERT_TRUE(reporttest::waitFor([&] { return context_.odzivOkna == Response::Cancelled; }));
    context_.window = nullptr;
}

}  // namespace test_salesrepreport
