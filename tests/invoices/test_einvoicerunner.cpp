// The e-invoice run of the invoice lists with the stand-in program
// tools/zv_einvoice_program: a series made into one program run, this workstation's
// working data removed after a clean exit only, the program's failures reported with
// the data kept for "XML", the run's messages, failed steps that stop it, the delete
// box over a series, and the program named by its setting.

#include <QApplication>
#include <QPushButton>

#include "einvoicerunfixture.h"
#include "partners/banksissuer.h"
#include "platform/config/paths.h"
#include "platform/ui/listview.h"

namespace invoicetest {
namespace test_einvoicerunner {

using invoices::EInvoiceProgramSetup;
using invoices::EInvoiceProgramWait;
using platform::ProgramPathCheck;

// Matches on the document number alone and does nothing when no row carries it; the row
// highlighted before then stays, and the next make() would act on that one.
void highlight(invoices::InvoiceList& l, int number)
{
    for (int r = 0; r < l.invoices().rowCount(); ++r)
        if (l.invoices().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
            l.invoices().highlight(r);
}

// The firm-account picker open in `context`, headless.
platform::ui::ListController* accountPicker(const platform::ui::WindowContext& context)
{
    // A list view may be a top-level window itself or sit inside one, so both are tried. The
    // context is compared by address, which tells two open pickers of the same procedure apart,
    // and a closed view that still exists is passed over. With no match the result is null, so
    // callers assert on it first.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* view = qobject_cast<platform::ui::ListView*>(w);
        if (!view)
            view = w->findChild<platform::ui::ListView*>();
        if (view && !view->controller().isClosed() && &view->controller().context() == &context &&
            view->controller().declaration().procedure == QStringLiteral("BrowseTRR_Swift"))
            return &view->controller();
    }
    return nullptr;
}

// Presses "Prekliči" of the window in which the list waits for the program.
void cancelProgram()
{
    // Passed to make() as the action to take while the program hangs. With no visible wait window
    // it does nothing, so an early call is harmless. The button is found by its object name, not
    // by its caption.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* wait = qobject_cast<EInvoiceProgramWait*>(w); wait && wait->isVisible())
            if (auto* button = wait->findChild<QPushButton*>(QStringLiteral("cancel")))
                button->click();
}

// Makes invoice 123, which leaves the series open (Added), then 124, whose "no further e-invoice"
// starts the program (Done). The other workstation's e-invoice has identity 1, so this series gets
// 2 and 3, and the checks at the end tell the two owners apart by those numbers.
TEST_F(EInvoiceRunTest, ASeriesIsOneProgramRunThatRemovesOnlyThisWorkstationsData)
{
    ZV_SQLITE_STORE_ONLY();
    foreignEInvoice(1, "     7-2026");
    OpenList l = listOn(123);
    // Answers are queued before make() and used in the order in which the boxes appear, so each
    // line here stands for one expected question.
    messages_.answer(2);  // no attachments
    messages_.answer(1);  // another e-invoice: "Da"
    ASSERT_EQ(make(l), Outcome::Added) << messagesShown();
    // Added only collects the e-invoice; the program's log stays empty until the series is ended.
    EXPECT_TRUE(programLog().isEmpty());
    EXPECT_TRUE(l->eInvoiceRunner().seriesOpen());

    // Moves the list to the second invoice; without it make() would take 123 again.
    highlight(*l, 124);
    messages_.answer(2);  // no attachments
    messages_.answer(2);  // no further e-invoice: the program runs
    messages_.answer(1);  // over another workstation's e-invoice too
    ASSERT_EQ(make(l), Outcome::Done) << messagesShown();
    EXPECT_TRUE(messages_.allAnswersUsed());

    // An assertion rather than an expectation, since the lines below index into the vector and
    // would read past its end if an e-invoice were missing.
    ASSERT_EQ(seen_.written.size(), 2u);
    EXPECT_EQ(seen_.written[0].identity, 2u);
    EXPECT_EQ(seen_.written[1].identity, 3u);
    // The firm's only account, by value in each e-invoice; the series' account kept between them.
    EXPECT_EQ(seen_.parameters[0].account.trr, QStringLiteral("051008010486080"));
    EXPECT_EQ(seen_.parameters[1].account.bank, QStringLiteral("Prva banka"));
    EXPECT_EQ(seen_.printed.size(), 2u);
    EXPECT_EQ(seen_.registered.size(), 2u);
    EXPECT_TRUE(QFile::exists(xmlFolder() + QStringLiteral("/ePriloga_123_2026.PDF")));
    EXPECT_TRUE(QFile::exists(xmlFolder() + QStringLiteral("/ePriloga_124_2026.PDF")));

    // One run, started by its path alone in the working folder; every e-invoice read.
    EXPECT_EQ(logged(QStringLiteral("argc=")), QStringList{QStringLiteral("0")});
    // The canonical path is compared because the working folder may be reached through a symbolic
    // link, while a process sees its current directory resolved.
    EXPECT_EQ(logged(QStringLiteral("cwd=")), QStringList{QDir(workFolder()).canonicalPath()});
    // The program reads the other workstation's e-invoice 1 as well, which is why the run asked a
    // third question before starting it.
    EXPECT_EQ(logged(QStringLiteral("identity=")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(logged(QStringLiteral("exit=")), QStringList{QStringLiteral("0")});

    for (const char* name : {"eRacun_123_2026.XML", "eRacun_124_2026.XML", "eOvojnica.XML"}) {
        const QString file = QDir(xmlFolder()).filePath(QString::fromUtf8(name));
        // An empty string from xmllint() is the pass; anything else is shown as the difference.
        EXPECT_EQ(xmllint(file), QString()) << name;
    }
    QFile a(QDir(xmlFolder()).filePath(QStringLiteral("eRacun_123_2026.XML")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(a.readAll());
    // The firm's account appears as an IBAN: "SI56" in front of 051008010486080, the value checked
    // in the parameters above. The name with Č, Š and Ž shows that letters outside ASCII survive
    // the way through the database and the program.
    for (const char* expected : {"123-2026", "SI56051008010486080", "SI56029220012345678", "Čebelarstvo Šuštar Žiga",
                                 "25.62"})
        EXPECT_TRUE(xml.contains(QString::fromUtf8(expected))) << expected << "\n" << xml.toStdString();

    // This workstation's e-invoices are gone, the other one's stay.
    EXPECT_EQ(identities("eRACUNI"), QStringList{"1"});
    EXPECT_EQ(identities("eRACUNIP"), QStringList{});
    EXPECT_EQ(identities("eRACPRIL"), QStringList{"1"});
    // After exit code 0 the series is closed and its account forgotten, so the next e-invoice
    // starts a series of its own.
    EXPECT_FALSE(l->eInvoiceRunner().seriesOpen());
    EXPECT_FALSE(l->eInvoiceRunner().seriesAccount().complete());
}

// The last box names the other workstation's invoice and defaults to the second button. With that
// default the program is not started and both e-invoices stay: the foreign 4 and the new 5,
// numbered one above it.
TEST_F(EInvoiceRunTest, AnotherWorkstationsEInvoicesAreNamedAndNoKeepsEverything)
{
    ZV_SQLITE_STORE_ONLY();
    foreignEInvoice(4, "    77-2026");
    OpenList l = listOn(123);
    messages_.answer(2);  // no attachments
    messages_.answer(2);  // no further e-invoice; the question on the other e-invoice left at its default
    ASSERT_EQ(make(l), Outcome::Stopped) << messagesShown();
    const auto m = messages_.shown();
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(m.back().text.contains(QStringLiteral("77-2026"))) << m.back().text.toStdString();
    EXPECT_EQ(m.back().defaultChoice(), 2);
    EXPECT_TRUE(programLog().isEmpty());
    EXPECT_EQ(identities("eRACUNI"), (QStringList{"4", "5"}));
}

// --- the program's failures ----------------------------------------------------------------------

struct ProgramFailure {
    // Also becomes the test's name, with spaces turned into underscores.
    const char* what;
    // Sets up the failure before the list is opened. It takes the base fixture because the derived
    // one is declared further down; the table's lambdas cast to it.
    std::function<void(EInvoiceRunTest&)> arrange;
    const char* message;  // a part of the message
    // Removes the cause between the two runs, while the same list stays open.
    std::function<void(EInvoiceRunTest&)> mend;
    // When true, make() is given cancelProgram, so the run ends through the wait window's button
    // and not by the program itself.
    bool cancel = false;
};

// The table's lambdas stand outside the class, so what they need from the fixture is offered here
// as public members.
class EInvoiceProgramFailureTest : public EInvoiceRunTest, public ::testing::WithParamInterface<ProgramFailure> {
public:
    // The path is changed again by `mend` with the list already open, and the next run must follow
    // it; the setting is therefore read at each run, not once when the list opens.
    void programPath(const QString& path) { shell::globals().IMEXMLEXE = path; }
    void mode(const char* m) { programMode(QString::fromUtf8(m)); }
    // Writes a script whose text would run but whose file gets no execute permission, so that
    // permission is what makes the start fail. The space and the quotes in the name also show that
    // the path is handled as one piece.
    QString notExecutable() const
    {
        const QString file = folder_.file(QStringLiteral("navaden \"tekst\".exe"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\nexit 0\n");
        return file;
    }
    using EInvoiceRunTest::program;
};

// Two runs over one list: the first fails in the way the case arranges and must leave the data and
// the open series in place; the second, started as "XML" after `mend`, must succeed with those
// same data.
TEST_P(EInvoiceProgramFailureTest, IsReportedAndTheDataStayForXml)
{
    ZV_SQLITE_STORE_ONLY();
    const ProgramFailure& c = GetParam();
    c.arrange(*this);
    OpenList l = listOn(123);
    messages_.answer(2);  // no attachments
    messages_.answer(2);  // no further e-invoice: the program runs
    // An empty function is passed when the case does not cancel. The outcome is ProgramFailed for
    // all cases; what differs is the message text.
    ASSERT_EQ(make(l, false, c.cancel ? cancelProgram : std::function<void()>{}), Outcome::ProgramFailed) << messagesShown();
    const auto m = messages_.shown();
    ASSERT_FALSE(m.empty());
    EXPECT_TRUE(m.back().text.contains(QString::fromUtf8(c.message))) << m.back().text.toStdString();
    // Each failure message must also mention "XML", the button by which the user can repeat the
    // step later.
    EXPECT_TRUE(m.back().text.contains(QStringLiteral("XML"))) << m.back().text.toStdString();
    EXPECT_EQ(identities("eRACUNI"), QStringList{"1"});
    // The same identity twice means two eRACPRIL rows that belong to the one e-invoice.
    EXPECT_EQ(identities("eRACPRIL"), (QStringList{"1", "1"}));
    EXPECT_TRUE(l->eInvoiceRunner().seriesOpen());

    // Mended, "XML" makes the XML of the data left; they stay.
    c.mend(*this);
    // Cleared so that the count below covers the second run alone: the single "DA"/"NE" question
    // and no failure message.
    messages_.clear();
    messages_.answer(1);  // "DA"
    ASSERT_EQ(make(l, true), Outcome::Done) << messagesShown();
    EXPECT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(xmllint(QDir(xmlFolder()).filePath(QStringLiteral("eRacun_123_2026.XML"))), QString());
    // A clean exit under "XML" does not remove the data, unlike the run that ends a series, where
    // eRACUNI loses this workstation's rows.
    EXPECT_EQ(identities("eRACUNI"), QStringList{"1"});
}

const ProgramFailure kProgramFailures[] = {
    {"missing", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).programPath(QStringLiteral("/ni/take/datoteke.exe")); },
     "datoteka ne obstaja",
     [](EInvoiceRunTest& t) {
         // The downcast holds because this table is used to instantiate EInvoiceProgramFailureTest
         // and no other fixture.
         auto& f = static_cast<EInvoiceProgramFailureTest&>(t);
         f.programPath(f.program());
     }},
    {"not executable",
     [](EInvoiceRunTest& t) {
         auto& f = static_cast<EInvoiceProgramFailureTest&>(t);
         f.programPath(f.notExecutable());
     },
     "datoteke ni mogoče zagnati",
     [](EInvoiceRunTest& t) {
         auto& f = static_cast<EInvoiceProgramFailureTest&>(t);
         f.programPath(f.program());
     }},
    {"exit code", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=fail\ncode=7\n"); },
     "izhodna koda 7", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=ok\n"); }},
    {"crash", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=crash\n"); },
     "nepričakovano", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=ok\n"); }},
    {"cancel", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=hang\n"); },
     "prekinjena", [](EInvoiceRunTest& t) { static_cast<EInvoiceProgramFailureTest&>(t).mode("mode=ok\n"); }, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, EInvoiceProgramFailureTest, ::testing::ValuesIn(kProgramFailures),
                         [](const ::testing::TestParamInfo<ProgramFailure>& info) {
                             QString name = QString::fromUtf8(info.param.what);
                             // GoogleTest does not accept spaces in parameter names, so "not
                             // executable" becomes "not_executable".
                             name.replace(u' ', u'_');
                             return name.toStdString();
                         });

// No answer is queued, so the box falls back to its default, "NE", and the run stops before the
// program is started.
TEST_F(EInvoiceRunTest, XmlRefusedRunsNothing)
{
    OpenList l = listOn(123);
    ASSERT_EQ(make(l, true), Outcome::Stopped) << messagesShown();  // "NE", the default
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].captions(), (QStringList{"DA", "NE"}));
    EXPECT_TRUE(programLog().isEmpty());
}

// --- the run's messages ----------------------------------------------------------------------------

TEST_F(EInvoiceRunTest, MessagesOfTheRun)
{
    // Buyers of every refusal, each with invoices of their own.
    partner(600, "Brez BIC pri prvem", "D", 1);
    // The first account lacks a BIC and the second has one. The run must take the lower code and
    // complain about "Prva" instead of moving on to "Druga".
    account(600, 1, "056100000012345", "Prva", "");
    account(600, 2, "056100000099999", "Druga", "BANKSI2X");
    partner(700, "Pomišljaji", "D", 1);
    account(700, 1, "05610-0000123-45", "Tretja", "BANKSI2X");
    partner(800, "Proračunski", "D", 1);
    // Buyers 800 and 900 have the same account number and differ in the BIC, so the BIC alone
    // decides between refusal and success.
    account(800, 1, "011000000012345", "UJP", "BANKSI2X", 5);
    partner(900, "Proračunski prav", "D", 1);
    account(900, 1, "011000000012345", "UJP", "UJPLSI2DICL", 5);
    // Gives buyer 100 a usable account, so that invoice 202 can go on to the end once its first
    // question is accepted.
    account(100, 1, "056100000012345", "Banka", "BANKSI2X");
    const std::pair<int, int> invoicesOf[] = {{201, 100}, {202, 100}, {203, 400}, {204, 600}, {205, 700},
                                              {206, 800}, {207, 900}, {208, 200}, {209, 200}, {210, 200}};
    for (const auto& [number, buyer] : invoicesOf) {
        invoice({.number = number, .partner = buyer});
        line(51, number, 1, "1", "10", "0", "22");
    }
    // Marks invoice 208 as made before. RACUN is the number and year padded on the left to eleven
    // characters, so the spaces belong to the value.
    add(u"eRACZAP", {{u"IDENTRACUN", std::int64_t{1}}, {u"RACUN", QStringLiteral("   208-2026")},
                     {u"DATUMRACUNA", std::int64_t{kPrinted}}});

    struct Case {
        const char* what;
        int invoice;
        // One answer per question, in order of appearance; all of them must be used up.
        std::vector<int> answers;
        // The complete sequence of boxes expected, so an extra or a missing box fails the case.
        std::vector<const char*> titles;
        Outcome outcome;
        const char* text = "";  // a part of the first message
        // Its effect lasts into the cases that follow, because nothing is reset between them.
        std::function<void()> arrange = {};
    };
    // The order matters. The second case restores the folder setting that the first one blanks,
    // and the firm's accounts are deleted only near the end, since the earlier cases need one. The
    // last case depends on that deletion and just switches the pick back on.
    const Case cases[] = {
        {"a folder setting blank", 201, {}, {" OPOZORILO"}, Outcome::Stopped, "zavihek eRAČUNI",
         [] { shell::globals().POTDOXMLRACUNOV = ""; }},
        {"refused", 201, {2}, {" OPOZORILO"}, Outcome::Stopped, "ne prejema računov",
         [this] { shell::globals().POTDOXMLRACUNOV = xmlFolder() + u'/'; }},
        {"accepted goes on", 202, {1, 2, 1}, {" OPOZORILO", " DODAJANJE PRILOG e-RAČUNU", " IZDELAVA NOVEGA e-RAČUNA"},
         Outcome::Added, "ne prejema računov"},
        // Partner 400's e-invoice mark is 7: only 1 receives e-invoices.
        {"a mark other than 1 is asked about, then no account", 203, {1}, {" OPOZORILO", " OPOZORILO"},
         Outcome::Stopped, "ne prejema računov"},
        {"the lowest-coded account has no BIC", 204, {}, {" OPOZORILO"}, Outcome::Stopped, "BIC kodi banke za TRR pri Prva"},
        {"dashes in the account", 205, {}, {" OPOZORILO"}, Outcome::Stopped, "Napačen TRR kupca pri Tretja"},
        {"budget user with another BIC", 206, {}, {" OPOZORILO - BANKSI2X"}, Outcome::Stopped, "proračunskega"},
        {"budget user with the treasury's BIC", 207, {2, 1}, {" DODAJANJE PRILOG e-RAČUNU", " IZDELAVA NOVEGA e-RAČUNA"},
         Outcome::Added},
        {"made before, refused", 208, {2}, {" OPOZORILO"}, Outcome::Stopped, "16.04.2026"},
        {"Da opens the attachments", 209, {1, 1}, {" DODAJANJE PRILOG e-RAČUNU", " IZDELAVA NOVEGA e-RAČUNA"},
         Outcome::Added},
        {"no own account, the pick cancelled", 210, {}, {" OPOZORILO"}, Outcome::Stopped, "vašega(ih) TRR",
         [this] {
             runSql("DELETE FROM eTRR");
             pick_ = false;
         }},
        {"no own account, picked", 210, {1, 2, 1}, {" OPOZORILO", " DODAJANJE PRILOG e-RAČUNU", " IZDELAVA NOVEGA e-RAČUNA"},
         Outcome::Added, "vašega(ih) TRR", [this] { pick_ = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.arrange)
            c.arrange();
        messages_.clear();
        // seen_ keeps counting over the whole test, so the attachments are compared with the
        // number before this case.
        const std::size_t attachmentsBefore = seen_.attachments.size();
        // A new list for each case brings its own runner, so a series left open by an Added case
        // does not reach the next one.
        OpenList l = listOn(c.invoice);
        for (int a : c.answers)
            messages_.answer(a);
        EXPECT_EQ(make(l), c.outcome) << messagesShown();
        EXPECT_TRUE(messages_.allAnswersUsed());
        std::vector<QString> expected;
        for (const char* t : c.titles)
            expected.push_back(QString::fromUtf8(t));
        EXPECT_EQ(titles(), expected);
        // The emptiness check keeps [0] valid if no box came up; the title comparison above has
        // then already failed.
        if (*c.text && !messages_.shown().empty()) {
            EXPECT_TRUE(messages_.shown()[0].text.contains(QString::fromUtf8(c.text)))
                << messages_.shown()[0].text.toStdString();
        }
        // Every box with two buttons must default to the second one, so pressing Enter by habit
        // does not go ahead.
        for (const auto& m : messages_.shown()) {
            if (m.buttons.size() == 2) {
                EXPECT_EQ(m.defaultChoice(), 2) << m.title.toStdString();
            }
        }
        if (c.invoice == 209) {
            EXPECT_EQ(seen_.attachments.size(), attachmentsBefore + 1);
        }
    }
    // Two picks: the cancelled one and the completed one, both for invoice 210.
    EXPECT_EQ(seen_.picks, 2);
    EXPECT_EQ(seen_.parameters.back().account.swift, QStringLiteral("PICKSI2X"));
    // Each Added case answered that another e-invoice follows, so none of them reached the
    // program.
    EXPECT_TRUE(programLog().isEmpty());
}

// Drives the runner without a list, because a list could not highlight invoice 999, which does not
// exist. The outcome is already set when makeEInvoice returns, so no event loop is needed.
TEST_F(EInvoiceRunTest, AnInvoiceThatCannotBeReadStopsWithItsError)
{
    invoices::EInvoiceRunner runner(context_, steps_);
    std::optional<Outcome> outcome;
    runner.makeEInvoice({QStringLiteral("V"), QStringLiteral("F"), 51, 999}, platform::Decimal(),
                        [&](Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Outcome::Stopped);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("NAPAKA - BRANJE RACUNI - 999")});
    EXPECT_TRUE(seen_.parameters.empty());
}

// --- failed steps ------------------------------------------------------------------------------------

TEST_F(EInvoiceRunTest, AFailedStepStopsTheRunForThatInvoice)
{
    ZV_SQLITE_STORE_ONLY();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // How many e-invoices got through each step before the run stopped. For the PDF case all
        // three are 1: the data were written, printing was tried and failed, and the data were
        // taken out again.
        std::size_t written, printed, takenOut;
        const char* lastTitle;
    };
    // Each arrangement first undoes the flag set by the one before it, so the cases work in this
    // order only.
    const Case cases[] = {
        {"parameters cancelled", [this] { confirm_ = false; }, 0, 0, 0, nullptr},
        {"working data not written", [this] { confirm_ = true; writeFails_ = true; }, 0, 0, 0, "ZAPIS"},
        {"PDF not written", [this] { writeFails_ = false; printError_ = QStringLiteral("mapa ni zapisljiva"); }, 1, 1, 1,
         " OPOZORILO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so the counts below are absolute numbers.
        seen_ = {};
        messages_.clear();
        c.arrange();
        OpenList l = listOn(123);
        // With the parameters cancelled no box appears and this answer is left over, which is why
        // the test does not check that all answers were used.
        messages_.answer(2);  // no attachments (where asked)
        EXPECT_EQ(make(l), Outcome::Stopped);
        EXPECT_EQ(seen_.written.size(), c.written);
        EXPECT_EQ(seen_.printed.size(), c.printed);
        EXPECT_EQ(seen_.takenOut.size(), c.takenOut);
        // An invoice is registered only after its PDF has been written, so none of these failures
        // may leave an entry.
        EXPECT_TRUE(seen_.registered.empty());
        if (c.lastTitle) {
            ASSERT_FALSE(messages_.shown().empty());
            EXPECT_EQ(messages_.shown().back().title, QString::fromUtf8(c.lastTitle));
        } else {
            EXPECT_TRUE(messages_.shown().empty());
        }
        // Nothing left behind, no further question, no program.
        EXPECT_EQ(identities("eRACUNI"), QStringList{});
        EXPECT_EQ(identities("eRACPRIL"), QStringList{});
        EXPECT_FALSE(l->eInvoiceRunner().seriesOpen());
        EXPECT_TRUE(programLog().isEmpty());
    }
    // Still the boxes of the last case: the printing error's own text must reach the user.
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("mapa ni zapisljiva")));
}

TEST_F(EInvoiceRunTest, CancelledParametersForgetTheSeriesAccount)
{
    // With one account the run would take it unasked; the second row makes it ask the picker. The
    // fixture's picker answers PICKSI2X, which is neither of the stored accounts, so its answer is
    // easy to recognise.
    add(u"eTRR", {{u"IDENT", std::int64_t{2}}, {u"SWIFT", QStringLiteral("DRUGSI2X")},
                  {u"TRR", QStringLiteral("051000000000002")}, {u"POSLOVNABANKA", QStringLiteral("Druga banka")}});
    OpenList l = listOn(123);
    messages_.answer(2);
    messages_.answer(1);
    ASSERT_EQ(make(l), Outcome::Added) << messagesShown();  // picked
    EXPECT_EQ(seen_.picks, 1);
    EXPECT_EQ(l->eInvoiceRunner().seriesAccount().swift, QStringLiteral("PICKSI2X"));

    highlight(*l, 124);
    confirm_ = false;
    ASSERT_EQ(make(l), Outcome::Stopped) << messagesShown();  // the series' account, not picked again
    // The pick count stays at 1 although the parameters were reached: the account came from the
    // open series. Cancelling them then forgets it, so the next attempt must pick again and the
    // count becomes 2.
    EXPECT_EQ(seen_.picks, 1);
    EXPECT_EQ(seen_.parameters.back().account.swift, QStringLiteral("PICKSI2X"));
    EXPECT_FALSE(l->eInvoiceRunner().seriesAccount().complete());

    confirm_ = true;
    messages_.answer(2);
    messages_.answer(1);
    ASSERT_EQ(make(l), Outcome::Added) << messagesShown();
    EXPECT_EQ(seen_.picks, 2);
}

// Another window picks a firm account while the run's picker is open: the run takes
// what its own picker answered, never that other pick.
TEST_F(EInvoiceRunTest, TheRunTakesTheAccountItsOwnPickerAnswered)
{
    ownAccount(2, "DRUGSI2X", "051000000000002", "Druga banka");  // two accounts: the run asks
    steps_.pickAccount = partners::BrowseTRR_Swift;
    struct Case {
        const char* what;
        int invoice;
        bool picked;  // the run's picker: the second account picked, or closed
        Outcome outcome;
    };
    const Case cases[] = {
        {"picked", 123, true, Outcome::Added},
        {"closed", 124, false, Outcome::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen_ = {};
        messages_.clear();
        OpenList l = listOn(c.invoice);
        if (c.picked) {
            messages_.answer(2);  // no attachments
            messages_.answer(1);  // another one: the series stays open
        }
        std::optional<Outcome> outcome;
        // Called directly and not through make(), because the picker has to stay open while the
        // test works with the other window. The outcome arrives later, through the callback.
        l->makeEInvoice([&](Outcome o) { outcome = o; });
        platform::ui::ListController* ours = accountPicker(*l.context);
        ASSERT_TRUE(ours);

        platform::ui::WindowContext other(env_, QStringLiteral("other"));
        platform::ui::Response otherAnswer = platform::ui::Response::None;
        partners::BrowseTRR_Swift(other, platform::ui::Request::Select,
                                  [&](platform::ui::Response r) { otherAnswer = r; });
        platform::ui::ListController* theirs = accountPicker(other);
        ASSERT_TRUE(theirs);
        ASSERT_TRUE(theirs->select());  // the first account
        ASSERT_EQ(otherAnswer, platform::ui::Response::Completed);
        // The other window's pick now stands in the shared globals. If the run read its account
        // from there, it would get BIC0SI2X instead of its own choice.
        ASSERT_EQ(shell::globals().IzbraniSWIFT.clipped(), QStringLiteral("BIC0SI2X"));

        if (c.picked) {
            // One row down from the first account is the one added above, DRUGSI2X.
            ours->down();
            ASSERT_TRUE(ours->select());
        } else {
            ours->trigger(platform::ui::ListAction::Close);
        }
        // Events are processed until the callback sets the outcome. The limit of 60 seconds turns
        // a run that never ends into a failed comparison instead of a hanging test.
        QDeadlineTimer deadline(60000);
        while (!outcome && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(outcome, c.outcome) << messagesShown();
        if (c.picked) {
            ASSERT_EQ(seen_.parameters.size(), 1u);
            EXPECT_EQ(seen_.parameters[0].account.swift, QStringLiteral("DRUGSI2X"));
            EXPECT_EQ(seen_.parameters[0].account.trr, QStringLiteral("051000000000002"));
            EXPECT_EQ(seen_.parameters[0].account.bank, QStringLiteral("Druga banka"));
            EXPECT_EQ(l->eInvoiceRunner().seriesAccount().swift, QStringLiteral("DRUGSI2X"));
        } else {
            EXPECT_TRUE(seen_.parameters.empty());
            EXPECT_FALSE(l->eInvoiceRunner().seriesAccount().complete());
        }
    }
}

// Identity 1 is this workstation's leftover and 2 is foreign. The ticked box removes 1 and the new
// e-invoice becomes 3. For the second one the tick must be ignored, because it would delete 3,
// which belongs to the same open series; the result is 2, 3 and 4.
TEST_F(EInvoiceRunTest, TheDeleteBoxActsOnTheFirstEInvoiceOfASeriesOnly)
{
    ZV_SQLITE_STORE_ONLY();
    // Left by this workstation's unfinished series, and another workstation's.
    invoices::EInvoiceRun old;
    old.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, 99};
    old.registerMark = QStringLiteral("    99-2026");
    writeWorkingData(context_, old);  // identity 1
    foreignEInvoice(2, "    55-2026");

    OpenList l = listOn(123);
    tickBox_ = true;  // as if the box stayed ticked for the whole series
    messages_.answer(2);
    messages_.answer(1);
    ASSERT_EQ(make(l), Outcome::Added) << messagesShown();
    // `parameters` holds what the window was opened with, `written` what was used after the box
    // was ticked.
    EXPECT_FALSE(seen_.parameters[0].parameters.removePrevious);  // nothing was ticked before
    EXPECT_TRUE(seen_.written[0].parameters.removePrevious);
    EXPECT_EQ(identities("eRACUNI"), (QStringList{"2", "3"}));

    highlight(*l, 124);
    messages_.answer(2);
    messages_.answer(1);
    ASSERT_EQ(make(l), Outcome::Added) << messagesShown();
    EXPECT_FALSE(seen_.written[1].parameters.removePrevious);  // the series is open
    EXPECT_EQ(identities("eRACUNI"), (QStringList{"2", "3", "4"}));
}

// --- the buttons and the setting ----------------------------------------------------------------

TEST_F(EInvoiceRunTest, ButtonsFollowTheSettingAsTheListOpened)
{
    // ERACUN is read when the list opens. It is flipped afterwards (0 to 1, 1 to 0), and the open
    // list must keep its first value.
    for (int inUse : {0, 1}) {
        shell::globals().ERACUN = std::uint16_t(inUse);
        OpenList l = listOn(123);
        EXPECT_EQ(l->eInvoicesInUse(), inUse != 0);
        EXPECT_EQ(l->mayMakeEInvoice(), inUse != 0);
        EXPECT_EQ(l->mayRunEInvoiceProgram(), inUse != 0);
        shell::globals().ERACUN = std::uint16_t(1 - inUse);  // a later change does not reach the open list
        EXPECT_EQ(l->eInvoicesInUse(), inUse != 0);
    }
    // Without the run's windows the e-invoice button stays disabled; "XML" does not need them.
    shell::globals().ERACUN = 1;
    OpenList l = listOn(123);
    invoices::EInvoiceSteps partial = steps_;
    // One step without a function is enough to disable the e-invoice button.
    partial.parameters = nullptr;
    l->setEInvoiceSteps(partial);
    EXPECT_FALSE(l->mayMakeEInvoice());
    EXPECT_TRUE(l->mayRunEInvoiceProgram());
}

TEST(EInvoiceProgramSetup, TheSettingIsOnePathMappedAndChecked)
{
    testsupport::TempFolder folder;
    folder.write(QStringLiteral("prog \"a\" b/xml gen.exe"), "#!/bin/sh\nexit 0\n");
    const QString runnable = folder.file(QStringLiteral("prog \"a\" b/xml gen.exe"));
    // The execute permission is added here explicitly; the second file gets none and so serves as
    // the NotExecutable case.
    QFile::setPermissions(runnable, QFile::permissions(runnable) | QFileDevice::ExeOwner);
    folder.write(QStringLiteral("drives/x/Programi/xml.exe"), "text");
    const platform::PathMap paths(folder.path());
    struct Case {
        QString setting;
        QString program;
        ProgramPathCheck check;
    };
    // Trailing spaces are dropped, and "X:\Programi\XML.EXE" is mapped to
    // drives/x/Programi/xml.exe below the map's folder despite the different case of letters. A
    // quoted path followed by "/tiho" counts as Missing: the setting is not split into a program
    // and its arguments.
    const Case cases[] = {
        {runnable, runnable, ProgramPathCheck::Ok},
        {runnable + QStringLiteral("  "), runnable, ProgramPathCheck::Ok},
        {QStringLiteral("X:\\Programi\\XML.EXE"), folder.file(QStringLiteral("drives/x/Programi/xml.exe")),
         ProgramPathCheck::NotExecutable},
        {QStringLiteral("\"") + runnable + QStringLiteral("\" /tiho"), QString(), ProgramPathCheck::Missing},
        {QString(), QString(), ProgramPathCheck::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        shell::Globals g;
        g.IMEXMLEXE = c.setting;
        g.POTDOERACUNOV = folder.file(QStringLiteral("delo/"));
        const EInvoiceProgramSetup setup = EInvoiceProgramSetup::of(g, paths);
        // An empty `program` in a case means that the resulting path is not compared, only the
        // check.
        if (!c.program.isEmpty()) {
            EXPECT_EQ(setup.program, c.program);
        }
        EXPECT_EQ(setup.check, c.check);
        EXPECT_EQ(invoices::eInvoiceProgramSetupProblem(setup).isEmpty(), c.check == ProgramPathCheck::Ok);
        const platform::ProcessCommand command = invoices::eInvoiceProgramCommand(setup);
        // Even a setting that looks like a command line yields no arguments.
        EXPECT_TRUE(command.arguments.isEmpty());
        EXPECT_EQ(command.program, setup.program);
    }
}

}  // namespace test_einvoicerunner
}  // namespace invoicetest
