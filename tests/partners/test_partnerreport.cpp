// The printed partner list: the filters and orders as a table of option sets over one
// set of partners, checked on the page model; the detail's lines, the tax number as
// printed, the settings block, options changed during a run, the PDF read back, and
// the option window with its proposals and post-office lookups.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "partners/partnerreport.h"
#include "platform/core/dates.h"
#include "platform/report/reportfixture.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_partnerreport {

using namespace platform::report;
using namespace platform::ui;
using namespace partners;
namespace key = partners::partnerreportkey;
using Texts = QStringList;

// Runs the printed partner list over six fixed partners and compares the resulting page model, or
// the PDF, with the expected texts. Options go in through the context's values; runReport() starts
// a run, catches the pages through a presenter in place of a preview and waits for the end, after
// which namesPrinted(), lineOf() and pageTexts() read the caught pages. The last two tests drive
// the option window, which passes the choices on to those same values and keeps ranges and ticks
// in the shared globals for its next opening.
struct Partner {
    int code;
    const char* name;
    const char* post;
    const char* vat;  // SFPARTN:DDV
    const char* mark;
    const char* taxNumber;
};

// Chosen for the edges of the filters: a one-letter name next to a longer one with the same
// initial, a post code that is no number, one without a post office, and tax numbers that are
// short, blank, too long or mixed with letters.
const std::vector<Partner> kPartners = {
    {100, "Merkur d.d.", "4000", "D", "SI", "12345678"},
    {150, "M", "1000", "N", "SI", "7"},
    {200, "Čebela s.p.", "2000", "P", "SI", ""},
    {201, "Cvetličarna Šum", "ABC", "D", "HR", "HR12AB"},
    {300, "Žaga Novak", "1000", "N", "", "123456789"},
    {50, "Avto Lešnik", "8000", "P", "SI", "01234567"},
};

// Fixture that stores the partners, post offices and firm data, and keeps the last run with its
// pages. A test sets context_.values before the run, since the report takes its options from
// there.
class PartnerReportTest : public testsupport::WindowTest {
protected:
    PartnerReportTest()
    {
        saved_ = shell::globals();
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
        g.NASLOVFIRME = "Šmartinska cesta 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        // A fixed day, so the date printed in the heading can be compared as 05.03.2026.
        g.DANES = platform::dayFromCivil(2026, 3, 5);
        // The second name, address and telephone are built from the code, as in "Drugi 100" and
        // "Ulica 100", so a test can find the lines of one partner by a text that belongs to it
        // alone.
        for (const Partner& p : kPartners)
            add(u"SFPARTN", {{u"SIFRA", std::int64_t{p.code}}, {u"NAZIV", QString::fromUtf8(p.name)},
                             {u"NAZIV2", QStringLiteral("Drugi %1").arg(p.code)},
                             {u"NASLOV", QStringLiteral("Ulica %1").arg(p.code)},
                             {u"POSTNASTEVILKA", QString::fromUtf8(p.post)}, {u"DRZAVA", QStringLiteral("SI")},
                             {u"DDV", QString::fromUtf8(p.vat)}, {u"DRZAVAOZNAKA", QString::fromUtf8(p.mark)},
                             {u"DAVCNASTEVILKA", QString::fromUtf8(p.taxNumber)},
                             {u"TELEFON", QStringLiteral("01 %1").arg(p.code)},
                             {u"ODGOVORNAOSEBA", QStringLiteral("Direktor")}});
        // Post codes 8000 and "ABC" are left without an entry on purpose; the detail line must
        // then print the code by itself.
        for (const auto& [post, name] : {std::pair{"1000", "Ljubljana"}, std::pair{"2000", "Maribor"},
                                         std::pair{"4000", "Kranj"}})
            add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QString::fromUtf8(post)},
                           {u"NAZIVPOSTE", QString::fromUtf8(name)}});
    }
    ~PartnerReportTest() override
    {
        context_.window = nullptr;
        shell::globals() = saved_;
    }

    // True once the run has finished, false if the wait gave up. The pages are then in presented_
    // and the outcome can be asked of run_.
    bool runReport(ReportProcedure report = izpisSifrantPartnerji())
    {
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
        // The presenter copies the pages, because the tests read them after the run, and answers
        // Completed straight away, so the run does not wait for somebody to close a preview.
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            done(Response::Completed);
        });
        run_->start();
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // The partners' names in the order printed.
    Texts namesPrinted() const
    {
        Texts names;
        // A text must equal a partner's whole name, so "M" is not found inside "Merkur d.d.".
        // Names outside kPartners are passed over without notice.
        for (const PlacedText& t : presented_.texts())
            for (const Partner& p : kPartners)
                if (t.text.trimmed() == QString::fromUtf8(p.name))
                    names << t.text.trimmed();
        return names;
    }

    // Finds the text, then gathers the texts of the same page whose top edge matches, in the order
    // the page holds them. The result is empty when the text was not printed, which also serves to
    // show that a partner was left out.
    Texts lineOf(const QString& text) const
    {
        const std::optional<PlacedText> found = presented_.find(text);
        if (!found)
            return {};
        Texts line;
        for (const PageText& t : presented_.page(found->page).texts)
            if (qFuzzyCompare(t.place.top(), found->place.top()))
                line << t.text.trimmed();
        return line;
    }

    Texts pageTexts() const
    {
        Texts texts;
        for (const PlacedText& t : presented_.texts())
            texts << t.text.trimmed();
        return texts;
    }

    shell::Globals saved_;
    std::unique_ptr<ReportRun> run_;
    // Overwritten by each run that has the presenter; a run without one leaves the earlier pages
    // here.
    PageModel presented_;
};

TEST_F(PartnerReportTest, FiltersAndOrdersOverOnePartnerSet)
{
    // In order 4 the tax numbers go by value, 7, 1234567, 12345678 and 123456789, followed by the
    // blank one and "HR12AB" by partner code, 200 and 201. Order 3 compares them as text within a
    // mark, so there "7" comes after "12345678".
    const struct {
        QVariantMap options;
        Texts names;
    } cases[] = {
        // No options: everybody by name (Slovenian order).
        {{}, {"Avto Lešnik", "Cvetličarna Šum", "Čebela s.p.", "M", "Merkur d.d.", "Žaga Novak"}},
        {{{key::Sort, 2}}, {"Avto Lešnik", "Merkur d.d.", "M", "Čebela s.p.", "Cvetličarna Šum", "Žaga Novak"}},
        // From 100 with no upper end: every partner; 100 to 200: only those codes.
        {{{key::Sort, 2}, {key::OdSifre, 100}},
         {"Avto Lešnik", "Merkur d.d.", "M", "Čebela s.p.", "Cvetličarna Šum", "Žaga Novak"}},
        {{{key::Sort, 2}, {key::OdSifre, 100}, {key::DoSifre, 200}}, {"Merkur d.d.", "M", "Čebela s.p."}},
        // Post codes: ignored without an upper end; a post code that is no number is 0.
        {{{key::Sort, 2}, {key::OdPoste, 2000}}, {"Avto Lešnik", "Merkur d.d.", "M", "Čebela s.p.",
                                                  "Cvetličarna Šum", "Žaga Novak"}},
        {{{key::Sort, 2}, {key::OdPoste, 1500}, {key::DoPoste, 4000}}, {"Merkur d.d.", "Čebela s.p."}},
        {{{key::Sort, 2}, {key::DoPoste, 999}}, {"Cvetličarna Šum"}},
        // Names: "Do naziva:" one capital: that single letter, not longer names.
        {{{key::DoNaziva, "M"}}, {"Avto Lešnik", "Cvetličarna Šum", "Čebela s.p.", "M"}},
        {{{key::OdNaziva, "Č"}, {key::DoNaziva, "N"}}, {"Čebela s.p.", "M", "Merkur d.d."}},
        // VAT status.
        {{{key::Sort, 2}, {key::Zavezanec, 1}},
         {"Avto Lešnik", "Merkur d.d.", "M", "Čebela s.p.", "Cvetličarna Šum", "Žaga Novak"}},
        {{{key::Sort, 2}, {key::Zavezanec, 2}}, {"Merkur d.d.", "Cvetličarna Šum"}},
        {{{key::Sort, 2}, {key::Zavezanec, 3}}, {"M", "Žaga Novak"}},
        {{{key::Sort, 2}, {key::Zavezanec, 4}}, {"Avto Lešnik", "Čebela s.p."}},
        // Order 3: the tax-number key (mark, then number); 4: the number, then code.
        {{{key::Sort, 3}}, {"Žaga Novak", "Cvetličarna Šum", "Čebela s.p.", "Avto Lešnik", "Merkur d.d.", "M"}},
        {{{key::Sort, 4}}, {"M", "Avto Lešnik", "Merkur d.d.", "Žaga Novak", "Čebela s.p.", "Cvetličarna Šum"}},
        {{{key::Sort, 4}, {key::Zavezanec, 4}}, {"Avto Lešnik", "Čebela s.p."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringList(c.options.keys()).join(u',').toStdString() + " " + c.names.join(u',').toStdString());
        // Replaces the whole set of values, so an option from one case cannot carry over into the
        // next.
        context_.values = c.options;
        ASSERT_TRUE(runReport());
        EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
        EXPECT_EQ(namesPrinted(), c.names);
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(PartnerReportTest, NoPartnerPassingStillPrintsThePageWithItsSettings)
{
    // No partner has a code between 5000 and 6000, so the detail stays empty while the range
    // itself is valid.
    context_.values = {{key::OdSifre, 5000}, {key::DoSifre, 6000}, {key::NazivIzpisa, QStringLiteral("Nihče")}};
    ASSERT_TRUE(runReport());
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    ASSERT_EQ(presented_.pageCount(), 1);
    EXPECT_TRUE(namesPrinted().isEmpty());
    const Texts texts = pageTexts();
    for (const char* expected : {"Veletrgovina Čuk d.o.o.", "Nihče", "Nastavitev izpisa:",
                                 "Od šifre: 5000 do šifre: 6000", "Od naziva:  do naziva:",
                                 "Od poštne številke: 0 do poštne številke: 0", "Vsi", "Razvrščanje: Po nazivu"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(PartnerReportTest, DetailLinesHeaderAndSettingsBlock)
{
    // Status 2 keeps the partners stored with "D", here codes 100 and 201, one with a known post
    // office and one without.
    context_.values = {{key::Sort, 2}, {key::Zavezanec, 2}, {key::NazivIzpisa, QStringLiteral("Kupci")}};
    ASSERT_TRUE(runReport());
    EXPECT_TRUE(lineOf("Datum:").contains("05.03.2026"));
    EXPECT_TRUE(lineOf("Stran:").contains("1 od 1"));
    EXPECT_EQ(lineOf("Šifra"), (Texts{"Šifra", "Naziv 1-2", "Naslov", "Ident. št. za DDV"}));
    // The country mark and the tax number are two texts on the line, not one joined text as in the
    // list on screen.
    EXPECT_EQ(lineOf("Merkur d.d."), (Texts{"100", "Merkur d.d.", "Ulica 100", "SI", "12345678"}));
    EXPECT_EQ(lineOf("Drugi 100"), (Texts{"Drugi 100", "4000  Kranj"}));
    // A post code without a post office: the code, two blanks and nothing else.
    EXPECT_EQ(lineOf("Drugi 201"), (Texts{"Drugi 201", "ABC"}));
    EXPECT_FALSE(pageTexts().join(u'|').contains("tel.:"));  // telephones not asked for
    EXPECT_TRUE(pageTexts().contains("Davčni zavezanci"));
    EXPECT_TRUE(pageTexts().contains("Razvrščanje: Po šifri"));
    // Compares heights on the page, which is meaningful because the report has a single page: the
    // settings stand below the last partner, 201.
    EXPECT_GT(presented_.find("Razvrščanje: Po šifri")->place.top(), presented_.find("Drugi 201")->place.top());

    for (const auto& [sort, line] : {std::pair{3, "Razvrščanje: Po oznaki"}, std::pair{4, "Razvrščanje: Po davčni številki"}}) {
        // Replaces the order and leaves the title and the status filter from the first run in
        // place.
        context_.values.insert(key::Sort, sort);
        ASSERT_TRUE(runReport());
        EXPECT_TRUE(pageTexts().contains(QString::fromUtf8(line))) << sort;
    }
}

TEST_F(PartnerReportTest, TaxNumbersAndTelephones)
{
    const struct {
        const char* stored;
        const char* printed;
    } taxNumbers[] = {{"12345678", "12345678"}, {"7", "00000007"}, {"01234567", "01234567"}, {"", ""}, {"0", ""},
                      {"HR12AB", "HR12AB"},     {"123456789", "123456789"}, {"12 34", "12 34"}};
    for (const auto& t : taxNumbers)
        EXPECT_EQ(printedTaxNumber(QString::fromUtf8(t.stored)), QString::fromUtf8(t.printed)) << t.stored;

    // Each part is trimmed and an empty one goes together with its label or comma: without a fax
    // there is no "faks:".
    EXPECT_EQ(telephoneLine("01 100   ", "", "", "Direktor"), "tel.: 01 100 odgovorna oseba: Direktor");
    EXPECT_EQ(telephoneLine("01", "041", "02", "Ana "), "tel.: 01, 041 faks: 02 odgovorna oseba: Ana");
    // The full text would have 117 characters: 6 for "tel.: ", 90 digits and 21 for the rest. It
    // is cut at 100.
    EXPECT_EQ(telephoneLine(QString(90, u'1'), "", "", "Ana").size(), 100);

    // An upper limit without a lower one works: partners 50 and 100 pass, and 300 is left out, so
    // its line comes back empty.
    context_.values = {{key::Sort, 2}, {key::Telefoni, 1}, {key::DoSifre, 100}};
    ASSERT_TRUE(runReport());
    EXPECT_TRUE(pageTexts().contains("tel.: 01 50 odgovorna oseba: Direktor"));
    EXPECT_EQ(lineOf("Avto Lešnik"), (Texts{"50", "Avto Lešnik", "Ulica 50", "SI", "01234567"}));
    EXPECT_EQ(lineOf("Žaga Novak"), Texts{});
}

TEST_F(PartnerReportTest, OptionsChangedInTheCallersContextDuringARunDoNotReachIt)
{
    // Many partners, so that the run is still going when the values change.
    for (int code = 1000; code < 1200; ++code)
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}}, {u"NAZIV", QStringLiteral("Partner %1").arg(code)},
                         {u"DDV", QStringLiteral("D")}});
    context_.values = {{key::Sort, 2}, {key::OdSifre, 100}, {key::DoSifre, 200}, {key::Zavezanec, 1}};
    // Built here rather than through runReport(), which would wait for the end and leave no moment
    // to change the values in between.
    run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, izpisSifrantPartnerji());
    run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
        presented_ = pages;
        done(Response::Completed);
    });
    run_->start();
    // Another report window of the same context chooses otherwise meanwhile.
    context_.values = {{key::Sort, 1}, {key::OdSifre, 0}, {key::DoSifre, 0}, {key::Zavezanec, 4}};
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    EXPECT_EQ(namesPrinted(), (Texts{"Merkur d.d.", "M", "Čebela s.p."}));
    EXPECT_TRUE(pageTexts().contains("Od šifre: 100 do šifre: 200"));
    EXPECT_TRUE(pageTexts().contains("Vsi"));
    EXPECT_TRUE(pageTexts().contains("Razvrščanje: Po šifri"));
}

TEST_F(PartnerReportTest, PdfReadsBackWithSlovenianLetters)
{
    context_.values = {{key::Sort, 1}, {key::NazivIzpisa, QStringLiteral("Šifrant poslovnih partnerjev")}};
    ReportProcedure report = izpisSifrantPartnerji();
    // No presenter is set for this run, as the pages go to a file. The result is judged by the
    // context's response and by the text read back from that file.
    report.destination = ReportDestination::PdfFile;
    report.pdfFile = folder_.file("partnerji.pdf");
    run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
    run_->start();
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    const QStringList pages = reporttest::pdfPages(folder_.file("partnerji.pdf"));
    // Asserted before the first page is used below, since an unreadable file might give an empty
    // list.
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"Veletrgovina Čuk d.o.o.", "Šmartinska cesta 12", "Šifrant poslovnih partnerjev",
                                 "1 od 1", "Čebela s.p.", "Cvetličarna Šum", "Žaga Novak", "Avto Lešnik",
                                 "Razvrščanje: Po nazivu", "Od poštne številke: 0 do poštne številke: 0"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

// --- the option window -------------------------------------------------------------------

TEST_F(PartnerReportTest, OptionWindowProposesItsTitleAndAllButKeepsTheLastRangesAndOrder)
{
    // The ranges and the order as the last report window of the program left them; the
    // calling list's own values of them do not count.
    shell::Globals& g = shell::globals();
    g.ODSIFRE = 100;
    g.DOSIFRE = 200;
    g.DOPOSTE = 2000;
    g.SORT = 3;
    // Each of these differs from what the window must show, so a value taken from the calling list
    // would be noticed: 7 and 8 against 100 and 200, order 1 against 3.
    context_.values = {{key::OdSifre, 7},     {key::DoSifre, 8},
                       {key::Sort, 1},        {key::Zavezanec, 4},
                       {key::Telefoni, 1},    {key::NazivIzpisa, QStringLiteral("Stari naslov")}};
    OknoIzpisaPartnerjiWindow window(context_);
    EXPECT_EQ(window.windowTitle(), "  IZPIS ŠIFRANTA POSLOVNIH PARTNERJEV");
    EXPECT_EQ(window.entry(key::NazivIzpisa)->text(), "Šifrant poslovnih partnerjev");
    EXPECT_EQ(window.entry(key::OdSifre)->text(), "100");
    EXPECT_EQ(window.entry(key::DoSifre)->text(), "200");
    EXPECT_EQ(window.entry(key::OdPoste)->text(), "");  // blank when zero
    // The status goes back to 1, everybody, although the caller's values say 4; the order is kept
    // from the globals.
    EXPECT_EQ(window.values().value(key::Zavezanec).toInt(), 1);
    EXPECT_EQ(window.values().value(key::Sort).toInt(), 3);
    EXPECT_EQ(window.postOfficeShown(key::DoPoste), "Maribor");
    EXPECT_EQ(window.postOfficeShown(key::OdPoste), "");
    // The status and the order are separate groups of buttons, so two are expected to be checked,
    // one from each.
    Texts radios;
    for (QRadioButton* r : window.findChildren<QRadioButton*>())
        if (r->isChecked())
            radios << r->text();
    EXPECT_EQ(radios, (Texts{" Vsi", " Po oznaki"}));
    auto* phones = window.findChild<QCheckBox*>();
    ASSERT_TRUE(phones);
    EXPECT_FALSE(phones->isChecked());

    // A post code accepted: its post office's name after it; 0 clears the name.
    QLineEdit* from = window.entry(key::OdPoste);
    from->setText("1000");
    // Setting the text from code does not emit editingFinished, so the test emits it to have the
    // entry accepted and the post office looked up.
    emit from->editingFinished();
    EXPECT_EQ(window.values().value(key::OdPoste).toLongLong(), 1000);
    EXPECT_EQ(window.postOfficeShown(key::OdPoste), "Ljubljana");
    from->setText("");
    emit from->editingFinished();
    EXPECT_EQ(window.postOfficeShown(key::OdPoste), "");

    // A cancel keeps what was typed or ticked in the program's values for the next
    // window; the title, proposed afresh at each opening, is not kept.
    phones->setChecked(true);
    // No editingFinished follows here: closing the window must collect what stands in the entry by
    // itself.
    window.entry(key::OdNaziva)->setText(QStringLiteral("K"));
    window.reject();
    EXPECT_EQ(context_.values.value(key::Telefoni).toInt(), 1);
    EXPECT_EQ(context_.values.value(key::NazivIzpisa).toString(), "Stari naslov");
    EXPECT_EQ(g.ODNAZIVA, "K");
    EXPECT_EQ(g.PartnerListBoxes.CHECKBOX2, 1);
}

TEST_F(PartnerReportTest, StartPutsTheChoicesIntoTheCallersValues)
{
    OknoIzpisaPartnerjiWindow window(context_);
    QLineEdit* to = window.entry(key::DoSifre);
    // A limit accepted in the entry, a ticked box and two values nobody touched: start() has to
    // hand over the proposed title and status as well as the changes.
    to->setText("150");
    emit to->editingFinished();
    window.findChild<QCheckBox*>()->setChecked(true);
    window.start();
    EXPECT_EQ(context_.values.value(key::DoSifre).toLongLong(), 150);
    EXPECT_EQ(context_.values.value(key::Telefoni).toInt(), 1);
    EXPECT_EQ(context_.values.value(key::Zavezanec).toInt(), 1);
    EXPECT_EQ(context_.values.value(key::NazivIzpisa).toString(), "Šifrant poslovnih partnerjev");
    // The range and the telephones stay for the next report window of the program.
    EXPECT_EQ(shell::globals().DOSIFRE, 150u);
    EXPECT_EQ(shell::globals().PartnerListBoxes.CHECKBOX2, 1);
}

}  // namespace test_partnerreport
