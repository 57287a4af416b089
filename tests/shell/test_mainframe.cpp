// The main frame, driven offscreen: its caption, menu and toolbar, the document
// buttons with the context each hands to the window it starts, their messages, the
// advance-invoice kind, the wallpaper, and the backup and installer programs.

#include "shell/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <QDir>

#include "dictionary/dictionary.h"
#include "invoices/einvoicework.h"
#include "invoices/framehooks.h"
#include "invoices/invoiceprintsettings.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/services/printermodule.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"
#include "shell/globals.h"
#include "shell/printersetup.h"
#include "support/testsupport.h"

namespace test_mainframe {

using platform::data::DataContext;
using platform::data::DataEnvironment;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::Status;
using shell::DocumentContext;
using shell::MainFrame;
using shell::ProcedureWindow;

// Decodes the literal as UTF-8, in which letters such as "Č" take two bytes. Read as Latin-1, each
// of them would turn into two characters, and neither the expected texts nor the stored field
// values would match.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Every data file in the test's folder, under the last part of its default name.
QString fileIn(const QString& folder, const FileDef& def)
{
    // The name is built from pointer and length, so defaultName needs no terminating zero.
    const QString name = QString::fromLatin1(def.defaultName.data(), qsizetype(def.defaultName.size()));
    // section with -1 takes what follows the last backslash, or the whole name when there is none:
    // "A\B\X.DAT" gives folder + "/x.dat". Lower case gives one spelling, which matters where file
    // names are case-sensitive.
    return folder + u'/' + name.section(u'\\', -1).toLower();
}

// The procedures that the document buttons and their "..." buttons start, built as
// plain labels for the test.
const char* const kTestProcedures[] = {
    "BrowseDOKUMENTNarociloBrezHANDY", "BrowseDOKUMENTNabaveBrezHANDY", "BrowseDOKUMENTVracilaBrezHANDY",
    "BrowseDOBAVNICEBrezHANDY",        "BrowseRACUNIBrezHANDY",         "BrowseDOKUMENTpredracunBrezHANDY",
    "BrowseAvansniRACUNIbrezHandy",    "PregledPlacilRacunov",          "IzborDokumSkladiscaNabave",
    "PrenosNV",
};

// Lets queued window work finish before a test looks at the result.
void processEvents()
{
    // Qt does not carry out deleteLater() in a processEvents() call made outside a running event
    // loop, so closed windows would linger. The deferred deletions are therefore sent explicitly
    // in the next step.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The fixture gives each test its own temporary folder, data environment, globals and scripted
// messages. The frame is a local of the test, so it is destroyed before the members it was given.
class MainFrameTest : public ::testing::Test {
protected:
    // The lambda resolves each data file into folder_, so nothing outside the temporary folder is
    // opened. It holds this and is called again for later opens, so it depends on folder_ living
    // as long as data_.
    MainFrameTest()
        : data_(dictionary_, [this](const FileDef& d) { return fileIn(folder_.path(), d); }),
          paths_(std::make_shared<platform::PathMap>(folder_.path())), writer_(data_)
    {
        // Unit 1 is added further down, so the document buttons find their unit. The expected
        // contexts end with this number.
        globals_.OSNOVNAENOTA = 1;
        // The settings globals as the settings file gave them.
        globals_.VRSTAPRODAJEVP = "V";
        // The three purchase values differ from what the order button hands out ("L" and 41),
        // which lets a later test see whether a press has overwritten them.
        globals_.OZNAKADOKNABAVAVP = "N";
        globals_.VRSTAPROMENABAVAVP = 11;
        globals_.OZNAKADOKRACUNVP = "F";
        globals_.VRSTAPROMERACUNVP = 51;
        // Kind 72 is left out of the records below on purpose of the advance-invoice tests: they
        // need a configured number whose record is missing.
        globals_.VrstaPromeAracunVP = 72;

        // A kind is found by sales type, mark and number together. "N" therefore stands here three
        // times, with 11, 12 and 13, and the descriptions differ within "V" because a repeated one
        // is refused.
        addKind("V", "L", 41, "0", "NAROČILO DOBAVITELJU");
        addKind("V", "N", 11, "+", "NABAVA");
        addKind("V", "N", 12, "+", "NABAVA UVOZ");
        addKind("V", "N", 13, "-", "VRAČILO DOBAVITELJU");
        addKind("V", "I", 31, "-", "IZDAJA");
        addKind("V", "F", 51, "0", "RAČUN");
        addKind("V", "P", 71, "0", "PREDRAČUN");
        addUnit(1, "GLAVNO SKLADIŠČE");
        addUnit(2, "TRGOVINA");
    }

    // One path for both sides: the frame's invoice hooks and the tests that note or read
    // identities must open the same register.
    QString ownEInvoiceRegister() const { return folder_.file(QStringLiteral("workstation/lastni-eracuni.ini")); }

    // Builds a frame on the fixture's data and globals. Tests go on changing globals_ after this
    // call and expect the frame to see the new values at the next press or showFirm().
    std::unique_ptr<MainFrame> makeFrame(shell::ProcedureRegistry procedures,
                                         std::function<void()> refreshEInvoiceNames = {})
    {
        // Designated initializers must follow the order in which the members of MainFrameSetup are
        // declared; a swapped pair does not compile.
        return std::make_unique<MainFrame>(shell::MainFrameSetup{
            .data = data_,
            .globals = globals_,
            .paths = paths_,
            .procedures = std::move(procedures),
            .opened = {},
            .refreshEInvoiceNames = std::move(refreshEInvoiceNames),
            .invoiceHooks = invoices::frameHooks(ownEInvoiceRegister()),
        });
    }

    // The frame with the document lists and a few windows built as labels.
    static shell::ProcedureRegistry testProcedures()
    {
        // The entry procedures supply the names; provide() then attaches a builder to a name.
        // Without a builder the action of that name is disabled, as a test below checks.
        auto procedures = shell::ProcedureRegistry::entryProcedures();
        for (const char* name : kTestProcedures) {
            const QString procedure = QString::fromLatin1(name);
            // The name is captured by value because the builder runs later, when the loop variable
            // is gone. The label shows the procedure it stands for.
            EXPECT_TRUE(procedures.provide(procedure, [procedure](platform::ui::WindowContext&) {
                return new QLabel(procedure);
            }));
        }
        return procedures;
    }
    std::unique_ptr<MainFrame> makeFrame() { return makeFrame(testProcedures()); }

    // Opens the file at its first use and leaves it open in writer_, so later calls return the
    // same object with the same record buffer. The label must be one the dictionary knows, since
    // the pointer is dereferenced unchecked. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value.
    FileAccess& open(const char16_t* label)
    {
        FileAccess& f = *writer_.file(label);
        if (!f.isOpen()) {
            EXPECT_EQ(f.open(), Status::Ok);
        }
        return f;
    }

    // Adds one document kind. A failed ASSERT leaves only this helper, not the test that called
    // it.
    void addKind(const char* salesType, const char* mark, int kind, const char* sign, const char* description)
    {
        FileAccess& f = open(u"SFVRPROM");
        // The buffer is shared with earlier calls; without clearing, fields not set here would
        // keep the values of the last record.
        f.record().clear();
        f.record().setText(u"VRSTAPRODAJE", u8(salesType));
        f.record().setText(u"OZNAKADOKUMENTA", u8(mark));
        f.record().setInteger(u"VRSTAPROMETA", kind);
        f.record().setText(u"PROMETNAZALOGO", u8(sign));
        f.record().setText(u"OPISPROMETA", u8(description));
        ASSERT_EQ(f.add(), Status::Ok);
    }

    // The kind's record, when there is one.
    std::optional<QString> kindDescription(const char* salesType, const char* mark, int kind)
    {
        // Looks the kind up by its full key: the three fields are filled in first, then fetched
        // through the primary key. On success the record stays current in writer_, which
        // removeKind depends on.
        FileAccess& f = open(u"SFVRPROM");
        f.record().clear();
        f.record().setText(u"VRSTAPRODAJE", u8(salesType));
        f.record().setText(u"OZNAKADOKUMENTA", u8(mark));
        f.record().setInteger(u"VRSTAPROMETA", kind);
        // A missing kind is an ordinary answer here, so it becomes nullopt, and the read is asked
        // to be quiet so as not to add to the messages a test counts.
        if (f.fetch(u"SFVRPROM:PRIMARYKEY", platform::data::Report::Quiet) != Status::Ok)
            return std::nullopt;
        // Trimmed so that padding of the stored field does not matter when compared with a plain
        // text.
        return f.record().text(u"OPISPROMETA").trimmed();
    }

    // Erases the record that kindDescription has just fetched. The fetch must come first, and the
    // ASSERT keeps erase() from running on whatever record was current before.
    void removeKind(const char* salesType, const char* mark, int kind)
    {
        ASSERT_TRUE(kindDescription(salesType, mark, kind));
        ASSERT_EQ(writer_.file(u"SFVRPROM")->erase(), Status::Ok);
    }

    void addUnit(int unit, const char* name)
    {
        FileAccess& f = open(u"SFENOTE");
        f.record().clear();
        f.record().setInteger(u"ENOTA", unit);
        f.record().setText(u"NAZIV", u8(name));
        ASSERT_EQ(f.add(), Status::Ok);
    }

    // Writes to the settings file only and leaves globals_ as it is, so a test can tell which of
    // the two a button reads.
    void writeSetting(const QString& key, const QString& value)
    {
        ASSERT_TRUE(platform::Settings::open(*paths_, u".\\KAL.INI").write(QStringLiteral("PRODAJAVP"), key, value));
    }

    // Presses a menu item or button; the window it opened, or nullptr.
    ProcedureWindow* press(MainFrame& frame, int equate)
    {
        // An unknown equate is recorded as a failure and returned from by hand, since ASSERT is
        // not available in a function with a result.
        QAction* action = frame.action(equate);
        EXPECT_NE(action, nullptr) << equate;
        if (!action)
            return nullptr;
        // The new window is found by comparing the list before and after. A press that opens a
        // dialog, shows a message or hits a disabled action adds nothing and gives nullptr; so
        // would one that closed a window while opening another.
        const auto before = frame.procedureWindows();
        action->trigger();
        const auto after = frame.procedureWindows();
        return after.size() > before.size() ? after.back() : nullptr;
    }

    // Declaration order matters: data_ is built from dictionary_ and resolves names through
    // folder_, and writer_ is built on data_. Destruction runs the other way, so the open files go
    // before the environment and the folder last.
    testsupport::TempFolder folder_;
    platform::data::Dictionary dictionary_{dictionary::files()};
    DataEnvironment data_;
    std::shared_ptr<const platform::PathMap> paths_;
    DataContext writer_;
    shell::Globals globals_;
    platform::ScriptedMessageService messages_;
};

// --- caption, menu, toolbar ----------------------------------------------------------

TEST_F(MainFrameTest, CaptionShowsTheFirmOnceItIsKnown)
{
    // No firm is loaded yet, so the caption is the fixed text alone, without the " - ".
    auto frame = makeFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" ZADAVER ED EVUZIV"));

    // The trailing blanks imitate a padded field. They have to be cut, or the comma after the name
    // would stand behind a gap.
    globals_.NAZIVFIRME = u8("TRGOVINA NA DEBELO d.o.o.      ");
    globals_.POSTAKRAJ = u8("1000 LJUBLJANA");
    frame->showFirm();
    EXPECT_EQ(frame->windowTitle(), u8(" ZADAVER ED EVUZIV - TRGOVINA NA DEBELO d.o.o., 1000 LJUBLJANA"));

    // A missing firm record leaves the fixed text and the separators.
    globals_.NAZIVFIRME = QString();
    globals_.POSTAKRAJ = QString();
    frame->showFirm();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" ZADAVER ED EVUZIV - , "));
}

TEST_F(MainFrameTest, MenuBarInItsOrderWithSubmenusAndMessages)
{
    auto frame = makeFrame();
    QStringList titles;
    // The titles are compared with their "&", so moving a shortcut letter fails the test as much
    // as renaming or reordering a menu does.
    for (QAction* a : frame->menuBar()->actions())
        titles.push_back(a->text());
    const QStringList expected = {u8("&Datoteka"), u8("Nabava"),         u8("Naročilo"),           u8("Izdaja"),
                                  u8("Računi - Predračuni"), u8("Ročni terminali"), u8("Prenos v ZRT"),
                                  u8("&Pregledi / izpisi"), u8("Servis"), u8("P&omoč"), u8("O&kna")};
    EXPECT_EQ(titles, expected);

    // Each item in the menu it belongs to: -13 inside "Izpisi", -27 inside "Evidenca plačil računov".
    const struct {
        // The equate of the entry, and that of the action which carries the submenu it should be
        // in.
        int item;
        int menu;
    } placement[] = {{-3, -2}, {-6, -2}, {-12, -7}, {-13, -12}, {-15, -14}, {-26, -19}, {-27, -26},
                     {-29, -28}, {-33, -32}, {-50, -35}, {-52, -51}, {-54, -53}, {-55, -53}};
    for (const auto& p : placement) {
        // contains() looks only at direct entries. So -12 has to sit in -7 itself and -13 in -12;
        // finding -13 somewhere below -7 would not do.
        QAction* item = frame->action(p.item);
        QAction* menu = frame->action(p.menu);
        ASSERT_TRUE(item && menu && menu->menu()) << p.item;
        EXPECT_TRUE(menu->menu()->actions().contains(item)) << p.item << " not in " << p.menu;
    }

    EXPECT_EQ(frame->action(-6)->text(), u8("I&zhod"));
    EXPECT_EQ(frame->action(-6)->statusTip(), u8("Exit this application"));
    EXPECT_EQ(frame->action(-4)->statusTip(), u8("Setup printer"));
    EXPECT_EQ(frame->action(-53)->statusTip(), u8("Windows Help"));
    EXPECT_EQ(frame->action(-54)->text(), u8("&O programu"));
    EXPECT_EQ(frame->action(-54)->statusTip(), u8("View the contents of the help file"));
    EXPECT_EQ(frame->action(-45)->text(), u8("Pregled, izpis in EXCEL izvoz prometa (izdaje) za izbranega partnerja"));
}

TEST_F(MainFrameTest, ToolbarButtonsInTheirOrderWithTheirTips)
{
    // Both bars exist whether they are laid out in one row or two, which is why the count is fixed
    // at two.
    auto frame = makeFrame();
    const auto bars = frame->findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 2);  // one row or two: the document buttons, then the rest
    QStringList texts;          // as the buttons show them
    for (const QToolBar* bar : bars) {
        // iconText() is what a toolbar button draws. Unless it is set, Qt derives it from the
        // action's text with "..." removed, so the "..." buttons need one of their own. A
        // separator is an action too and would appear here as an empty text.
        for (QAction* a : bar->actions())
            texts.push_back(a->iconText());
    }
    const QStringList expected = {
        u8("IZHOD"), u8("NAROČILO"), u8("..."), u8("NABAVA"), u8("..."), u8("VRAČILO"), u8("..."), u8("IZDAJA"),
        u8("..."), u8("RAČUNI"), u8("..."), u8("PREDRAČ.\nin KONČNI IZDELKI"), u8("..."), u8("RAČUNI STORITVE"),
        u8("AVANSNI R."), u8("KALKULAC."), u8("IZDELKI"), u8("KARTICA"), u8("NALEPKE"), u8("PARTNERJI"),
        u8("IZDELKI KARTICE"), u8("SKUPINE"), u8("KOPIJE"), u8("KONTROLA CEN")};
    EXPECT_EQ(texts, expected);

    // Tooltips are checked apart from the button texts, since the caption on a button is often an
    // abbreviation.
    EXPECT_EQ(frame->action(-57)->toolTip(), u8("IZHOD IZ PROGRAMA"));
    EXPECT_EQ(frame->action(-62)->toolTip(), u8("Vnos dokumentov vračila blaga dobavitelju"));
    EXPECT_EQ(frame->action(-74)->toolTip(), u8("Kartica nabae in izdaje izdelkov"));
    EXPECT_EQ(frame->action(-79)->toolTip(), u8("Izdelava varnostnih kopij podatkov"));
}

TEST_F(MainFrameTest, UnbuiltProceduresAreDisabledAndStartNothing)
{
    // Only the names are registered here, without the label builders of testProcedures(), so the
    // document lists count as not built.
    auto frame = makeFrame(shell::ProcedureRegistry::entryProcedures());
    // Document list, its "..." button, a menu item: not built yet.
    for (int equate : {-58, -59, -8, -37, -73}) {
        SCOPED_TRACE(equate);
        EXPECT_FALSE(frame->action(equate)->isEnabled());
        // Qt ignores trigger() on an action that was disabled explicitly, so the press reaches no
        // handler; the check after the loop makes sure that no message came either.
        EXPECT_EQ(press(*frame, equate), nullptr);
    }
    EXPECT_TRUE(messages_.shown().empty());
    // What the frame does itself (the printer set-up among it), the About window, the
    // file manager and the new version (its download is built).
    for (int equate : {-4, -6, -57, -54, -79, -52, -55})
        EXPECT_TRUE(frame->action(equate)->isEnabled()) << equate;
    // Items that do nothing are not offered; nor is a submenu whose every item is
    // disabled ("Izpisi": its list is not built), while one with an item is.
    for (int equate : {-29, -33, -12})
        EXPECT_FALSE(frame->action(equate)->isEnabled()) << equate;
    // The same registry with a single builder added. That one entry is enough to turn its submenu
    // -12 on again, which shows that a submenu's state follows from its entries.
    auto procedures = shell::ProcedureRegistry::entryProcedures();
    procedures.provide(u"BrowseNarocanje", [](platform::ui::WindowContext&) { return new QLabel; });
    EXPECT_TRUE(makeFrame(std::move(procedures))->action(-12)->isEnabled());
}

TEST_F(MainFrameTest, EveryProcedureOfTheMenuAndToolbarIsInTheRegistry)
{
    // With every listed procedure built, only the items of no procedure stay disabled.
    globals_.PodgrupaDobavitelj = 1;  // a hidden button counts as disabled
    // Every registered name gets a builder, so an action that is still disabled belongs to no
    // registered procedure.
    auto procedures = shell::ProcedureRegistry::entryProcedures();
    for (const QString& name : procedures.names())
        procedures.provide(name, [](platform::ui::WindowContext&) { return new QLabel; });
    auto frame = makeFrame(std::move(procedures));
    QStringList disabled;
    // Walks all actions below the frame, menus and toolbars alike. A new entry whose procedure
    // name is misspelt or unregistered shows up by its text, and the order compared is that of
    // findChildren.
    for (QAction* a : frame->findChildren<QAction*>()) {
        if (!a->isEnabled())
            disabled.push_back(a->text());
    }
    EXPECT_EQ(disabled,
              (QStringList{u8("Prenos iz ročnega terminala"), u8("NORKAL d.o.o.")}));
}

// The printer set-up chooses the printer the program prints to, proposing the one it
// has; the settings file keeps it for the next start. Cancelling changes nothing, and
// the system's default printer is never touched.
TEST_F(MainFrameTest, PrinterSetUpKeepsTheProgramsPrinterInTheSettings)
{
    // The program's printer is a value of the whole process. The guard resets it even when an
    // ASSERT leaves the test early, so that it does not reach the next test.
    const auto reset = qScopeGuard([] { platform::setProgramPrinter({}); });
    platform::setProgramPrinter({});
    auto frame = makeFrame();
    const platform::Settings kal = platform::Settings::open(*paths_, u".\\KAL.INI");
    // Reads the file's value again at each call. The result is an optional, so an absent key and
    // an empty value are told apart.
    const auto kept = [&kal] { return kal.value(QStringLiteral("IZPISI"), QStringLiteral("Tiskalnik")); };

    // The answer has to be set before the press, because the dialog is answered while trigger() is
    // still running.
    messages_.answerPrinter(platform::PrinterChoice{.printerName = QStringLiteral("Laserski v skladišču")});
    EXPECT_EQ(press(*frame, MainFrame::MenuNastavitevTiskalnika), nullptr);  // a dialog, no window
    ASSERT_EQ(messages_.printerRequests().size(), 1u);
    EXPECT_EQ(messages_.printerRequests()[0].title, u8("Nastavitev tiskalnika"));
    EXPECT_EQ(messages_.printerRequests()[0].printerName, QString());  // the system's default proposed
    EXPECT_EQ(platform::programPrinter(), u8("Laserski v skladišču"));
    EXPECT_EQ(kept(), u8("Laserski v skladišču"));

    // A cancelled dialog still counts as a request. It proposes the printer chosen before, and
    // both the running program and the file keep that printer.
    messages_.answerPrinter(std::nullopt);  // cancelled
    press(*frame, MainFrame::MenuNastavitevTiskalnika);
    EXPECT_EQ(messages_.printerRequests().back().printerName, u8("Laserski v skladišču"));
    EXPECT_EQ(platform::programPrinter(), u8("Laserski v skladišču"));
    EXPECT_EQ(kept(), u8("Laserski v skladišču"));

    // The next start takes the kept printer.
    platform::setProgramPrinter({});
    // The process value was just emptied, as in a fresh program, so the name can come only from
    // the settings file.
    shell::takeProgramPrinter(kal);
    EXPECT_EQ(platform::programPrinter(), u8("Laserski v skladišču"));

    // A PDF file instead of a printer goes back to the system's default.
    messages_.answerPrinter(platform::PrinterChoice{.outputFile = folder_.file(QStringLiteral("x.pdf"))});
    press(*frame, MainFrame::MenuNastavitevTiskalnika);
    EXPECT_EQ(platform::programPrinter(), QString());
    EXPECT_EQ(kept(), QString());
}

// The set-up prints nothing: its button says that it chooses, and a PDF file is proposed
// in the folder of PDF prints of the settings (the data folder while none is set), not
// in the home folder.
TEST_F(MainFrameTest, PrinterSetUpProposesTheFolderOfPdfPrintsAndSaysItChooses)
{
    const auto reset = qScopeGuard([] { platform::setProgramPrinter({}); });
    // The folder has to exist for the first case; the second leaves the setting empty and expects
    // the data folder.
    const QString pdfs = folder_.file(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(pdfs));
    const struct {
        QString setting;
        QString folder;
    } cases[] = {{pdfs + u'/', pdfs + u'/'}, {QString(), folder_.path()}};
    for (const auto& c : cases) {
        // Set before the frame is built, with a new frame for each case.
        globals_.IMENIKPDFIZPISOV = c.setting;
        auto frame = makeFrame();
        // Requests add up over the loop, so each case starts from none and must find exactly one.
        messages_.clear();
        messages_.answerPrinter(std::nullopt);
        press(*frame, MainFrame::MenuNastavitevTiskalnika);
        ASSERT_EQ(messages_.printerRequests().size(), 1u);
        const platform::PrinterRequest asked = messages_.printerRequests()[0];
        // Both sides go through absolutePath(), which drops the trailing slash of the first case.
        // Compared as plain text, the same folder could differ by that slash.
        EXPECT_EQ(QDir(asked.fileFolder).absolutePath(), QDir(c.folder).absolutePath()) << c.setting.toStdString();
        EXPECT_EQ(asked.fileName, QStringLiteral("izpis.pdf"));
        EXPECT_EQ(asked.confirmCaption, QStringLiteral("Izberi"));
    }
}

TEST_F(MainFrameTest, GroupsButtonOnlyWithSubgroupsAsSuppliers)
{
    // A new frame is built for each value, so this tests what the frame decides as it is made.
    // isVisible() of an action is its own flag and does not need the frame to be on the screen.
    globals_.PodgrupaDobavitelj = 0;
    EXPECT_FALSE(makeFrame()->action(-78)->isVisible());
    globals_.PodgrupaDobavitelj = 1;
    EXPECT_TRUE(makeFrame()->action(-78)->isVisible());
}

TEST_F(MainFrameTest, AboutOpensAsAWindowOfItsOwnEachTime)
{
    // The second press must not bring the first About window forward again: two windows with two
    // contexts are expected.
    auto frame = makeFrame();
    ProcedureWindow* first = press(*frame, -54);
    ProcedureWindow* second = press(*frame, -54);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(&first->context(), &second->context());
    EXPECT_EQ(first->procedure(), QStringLiteral("VerzijaPrograma"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral(" O PROGRAMU ..."));
    // The context points back to its own window, so code that is handed only the context can reach
    // the window it runs in.
    EXPECT_EQ(first->context().window, first);
}

// --- document buttons ------------------------------------------------------------------

TEST_F(MainFrameTest, EachDocumentButtonHandsItsContextToTheWindow)
{
    // One button with the window it starts, the document context expected there, and the two
    // context keys under which mark and kind are handed over as well.
    struct Case {
        int equate;
        const char* procedure;
        DocumentContext context;
        QString markKey;
        QString kindKey;
    };
    namespace k = shell::contextkey;
    // Several buttons share a key pair and differ only in the values. The order, purchase and
    // return buttons all use the NABAVA pair, with L/41, N/11 and N/13; the pro-forma button puts
    // P/71 under the keys of the invoice.
    const Case cases[] = {
        {-58, "BrowseDOKUMENTNarociloBrezHANDY", {"V", "L", 41, "0", 1}, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP},
        {-60, "BrowseDOKUMENTNabaveBrezHANDY", {"V", "N", 11, "+", 1}, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP},
        {-62, "BrowseDOKUMENTVracilaBrezHANDY", {"V", "N", 13, "-", 1}, k::OZNAKADOKNABAVAVP, k::VRSTAPROMENABAVAVP},
        {-64, "BrowseDOBAVNICEBrezHANDY", {"V", "I", 31, "-", 1}, k::OZNAKADOKIZDAJAVP, k::VRSTAPROMEIZDAJAVP},
        {-66, "BrowseRACUNIBrezHANDY", {"V", "F", 51, "0", 1}, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP},
        {-68, "BrowseDOKUMENTpredracunBrezHANDY", {"V", "P", 71, "0", 1}, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP},
        {-27, "PregledPlacilRacunov", {"V", "F", 51, "0", 1}, k::OZNAKADOKRACUNVP, k::VRSTAPROMERACUNVP},
    };
    auto frame = makeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.equate);
        ProcedureWindow* window = press(*frame, c.equate);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->procedure(), QString::fromLatin1(c.procedure));
        const QVariantMap& values = window->context().values;
        // The values are read in two ways: as a whole through DocumentContext::from, and below
        // under the single keys. A window may use either, so they have to agree.
        EXPECT_EQ(DocumentContext::from(values), c.context);
        EXPECT_EQ(values.value(k::IzbraniPrometNaZalogo), c.context.prometNaZalogo);
        EXPECT_EQ(values.value(k::EnotaVnos).toUInt(), c.context.enota);
        EXPECT_EQ(values.value(k::VRSTAPRODAJEVP), QStringLiteral("V"));
        EXPECT_EQ(values.value(c.markKey), c.context.oznakaDokumenta);
        EXPECT_EQ(values.value(c.kindKey).toInt(), c.context.vrstaPrometa);
    }
    EXPECT_TRUE(messages_.shown().empty());
    // No window was closed in between, so seven cases leave seven windows: a press does not reuse
    // a window already open.
    EXPECT_EQ(frame->procedureWindows().size(), std::size(cases));
}

TEST_F(MainFrameTest, ButtonsReadTheirKeysAtEachPressAndLeaveTheSharedGlobals)
{
    // The file now says "M" while globals_ still holds "V". The expected "M" below therefore shows
    // that the press reads the file.
    writeSetting(QStringLiteral("VrstaProdajeVP"), QStringLiteral("M"));
    // The button needs a record for M/I/32; the kinds of the fixture all belong to "V", so without
    // this one the press would end in a message.
    addKind("M", "I", 32, "-", "IZDAJA MALOPRODAJA");
    writeSetting(QStringLiteral("OznakaDokIzdajaVP"), QStringLiteral("I"));
    writeSetting(QStringLiteral("VrstaPromeIzdajaVP"), QStringLiteral("32"));
    // The unit comes from the globals, not from the file: the 2 set here is the last value of the
    // expected context.
    globals_.OSNOVNAENOTA = 2;

    auto frame = makeFrame();
    ProcedureWindow* issue = press(*frame, -64);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(DocumentContext::from(issue->context().values), (DocumentContext{"M", "I", 32, "-", 2}));

    // The order button: "L" and 41 reach its window only, not the settings globals
    // that the settings window saves, nor the shared context globals.
    writeSetting(QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"));
    // The sales type was set back to "V" first, because the order kind L/41 exists for "V" only.
    ProcedureWindow* order = press(*frame, -58);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->context().values.value(shell::contextkey::OZNAKADOKNABAVAVP), QStringLiteral("L"));
    // The button worked with "L" and 41, yet the globals keep "N" and 11. If it wrote them back,
    // the settings window would save the order's values as those of the purchase.
    EXPECT_EQ(globals_.OZNAKADOKNABAVAVP, QStringLiteral("N"));
    EXPECT_EQ(globals_.VRSTAPROMENABAVAVP, 11);
    EXPECT_EQ(globals_.VRSTAPRODAJEVP, QStringLiteral("V"));
    // The shared context globals stay at their empty and zero values, since each window carries
    // its context itself.
    EXPECT_TRUE(globals_.VrstaProdaje.text().isEmpty());
    EXPECT_EQ(globals_.VrstaPrometa, 0);
    EXPECT_EQ(globals_.Enota, 0);
}

TEST_F(MainFrameTest, ASecondPressDoesNotChangeAnOpenWindowsContext)
{
    auto frame = makeFrame();
    ProcedureWindow* first = press(*frame, -60);
    ASSERT_NE(first, nullptr);
    // A copy, not a reference, so a later change to the open window's values would show in the
    // comparison.
    const QVariantMap firstValues = first->context().values;

    // The settings change and the same button is pressed again, then another one.
    writeSetting(QStringLiteral("VrstaPromeNabavaVP"), QStringLiteral("12"));
    // The file now holds 12 and the globals still 11. The second window gets 12 while the first
    // must stay at 11.
    ProcedureWindow* second = press(*frame, -60);
    ProcedureWindow* order = press(*frame, -58);
    ASSERT_TRUE(second && order);

    EXPECT_EQ(first->context().values, firstValues);
    EXPECT_EQ(DocumentContext::from(first->context().values), (DocumentContext{"V", "N", 11, "+", 1}));
    EXPECT_EQ(DocumentContext::from(second->context().values), (DocumentContext{"V", "N", 12, "+", 1}));
    EXPECT_EQ(DocumentContext::from(order->context().values), (DocumentContext{"V", "L", 41, "0", 1}));
    EXPECT_NE(&first->context(), &second->context());
    // Each window also has a data object of its own, so the two do not share one set of files and
    // records.
    EXPECT_NE(&first->context().data(), &second->context().data());
}

TEST_F(MainFrameTest, AMissingKindOrUnitIsReportedAndNothingStarts)
{
    // An equate, the main unit to set before the press, and the exact message expected. The texts
    // differ from button to button for the same failure, so each case spells out its own.
    struct Case {
        int equate;
        std::uint16_t mainUnit;
        const char* text;
    };
    auto frame = makeFrame();
    // The ASSERT inside returns from the lambda only, so the remaining cases still run.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.equate);
        // Changed after the frame was built: the unit is looked up at the press. Unit 9 has no
        // record while the kinds are still there, so exactly one read fails and one message
        // appears.
        globals_.OSNOVNAENOTA = c.mainUnit;
        messages_.clear();
        EXPECT_EQ(press(*frame, c.equate), nullptr);
        const auto shown = messages_.shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, QStringLiteral(" OPOZORILO"));
        EXPECT_EQ(shown[0].text, u8(c.text));
        EXPECT_EQ(shown[0].icon, platform::MessageIcon::Information);
        EXPECT_EQ(shown[0].buttons, QStringList{QStringLiteral("Zapri")});
    };

    // No main warehouse 9.
    for (const Case& c : {Case{-64, 9, " Težave z branjem SFENOTE :( ... ||35 - Record Not Found"},
                          Case{-68, 9, " Težave z branjem šifranta enot SFENOTE :( ... ||35 - Record Not Found"}})
        check(c);

    // The kinds of the order and the pro-forma invoice are missing.
    removeKind("V", "L", 41);
    // From here on unit 1 is used, which exists, so the message can come only from the missing
    // kind.
    removeKind("V", "P", 71);
    for (const Case& c :
         {Case{-58, 1, " Težave z branjem SFVRPROM :( ... ||35 - Record Not Found"},
          Case{-68, 1, " Težave z branjem šifranta vrst prometa SFVRPROM :( ... ||35 - Record Not Found"}})
        check(c);

    // One frame served all cases, so a window opened by any of them would still be listed here.
    EXPECT_TRUE(frame->procedureWindows().empty());
}

TEST_F(MainFrameTest, PaidUnpaidListStartsEvenWhenTheKindIsMissing)
{
    // Removes the kind behind the paid and unpaid list. A document button stops at this point, as
    // the test before shows; this one reports the same failure and opens its window all the same.
    removeKind("V", "F", 51);
    auto frame = makeFrame();
    ProcedureWindow* window = press(*frame, -27);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, u8(" Težave z branjem SFVRPROM :( ... ||35 - Record Not Found"));
    // What was worked out before the failed read.
    EXPECT_EQ(DocumentContext::from(window->context().values), (DocumentContext{"V", "F", 51, "", 0}));
}

TEST_F(MainFrameTest, AdvanceButtonAddsItsKindOnceAndReadsItAtTheSecondPress)
{
    auto frame = makeFrame();
    // Makes sure the kind is really missing, or the first press would have nothing to add.
    ASSERT_FALSE(kindDescription("V", "P", 72));

    // The read of 72 fails, the kind is added, the user is told, and the window still starts from
    // the same press.
    ProcedureWindow* first = press(*frame, -71);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" Obvestilo"));
    EXPECT_EQ(messages_.shown()[0].text, u8(" Vrsta prometa 72 za avansni račun uspešno dodana v šifrant."));
    EXPECT_EQ(messages_.shown()[0].buttons, QStringList{QStringLiteral("Zapri")});
    EXPECT_EQ(kindDescription("V", "P", 72), u8("AVANSNI RAČUN"));
    // The mark is "P", not the "F" of ordinary invoices, so the advance kind 72 stands beside the
    // pro-forma kind 71 under the same mark.
    EXPECT_EQ(DocumentContext::from(first->context().values), (DocumentContext{"V", "P", 72, "0", 1}));
    EXPECT_EQ(first->context().values.value(shell::contextkey::VrstaPromeAracunVP).toInt(), 72);

    messages_.clear();
    // The record exists now, so the press finds it: the same context as before, and no message.
    ProcedureWindow* second = press(*frame, -71);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(DocumentContext::from(second->context().values), (DocumentContext{"V", "P", 72, "0", 1}));
}

TEST_F(MainFrameTest, AdvanceKindThatCannotBeAddedStopsTheButton)
{
    // Another kind of the sales type already has the description, whose key is unique.
    addKind("V", "O", 99, "0", "AVANSNI RAČUN");
    auto frame = makeFrame();
    EXPECT_EQ(press(*frame, -71), nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("OPOZORILO"));
    // Only the start of the message is compared; what follows the mark is detail of the failed
    // record.
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(u8(" Napaka pri dodajanju zapisa za Avansni račun !|| Oznaka: ")))
        << messages_.shown()[0].text.toStdString();
    EXPECT_FALSE(kindDescription("V", "P", 72));
}

TEST_F(MainFrameTest, WithoutTheInvoiceRulesAMissingAdvanceKindIsReportedAndNotAdded)
{
    // The hooks are left empty. Adding the missing kind is their work, so the button falls back to
    // reporting the failed read and stops.
    auto frame = std::make_unique<MainFrame>(shell::MainFrameSetup{
        .data = data_, .globals = globals_, .paths = paths_, .procedures = testProcedures(), .invoiceHooks = {}});
    EXPECT_EQ(press(*frame, -71), nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, u8(" Težave z branjem SFVRPROM :( ... ||35 - Record Not Found"));
    EXPECT_FALSE(kindDescription("V", "P", 72));
}

TEST_F(MainFrameTest, InvoicesButtonFirstRemovesThisWorkstationsEInvoiceWork)
{
    // Two headers, 5 and 6. Only 5 is noted as written by this workstation, so 6 stands for the
    // work of another one and has to survive.
    FileAccess& header = open(u"eRACUNI");
    for (int identity : {5, 6}) {
        header.record().clear();
        header.record().setInteger(u"IDENTRACUN", identity);
        ASSERT_EQ(header.add(), Status::Ok);
    }
    // Closed before the press so that the test does not hold the file while the frame removes from
    // it; it is opened again afterwards for counting.
    EXPECT_EQ(header.close(), Status::Ok);
    // The register keeps identities by the resolved file name, so the name has to be worked out as
    // the frame does it, through the same environment.
    const QString place = data_.resolvedName(*dictionary_.find(u"eRACUNI"));
    invoices::OwnEInvoiceWork(ownEInvoiceRegister()).noteWritten(place, 5);

    int refreshed = 0;
    // Runs during the press. The register must still hold 5 at this moment, which proves that the
    // names are refreshed before the removal.
    auto frame = makeFrame(testProcedures(), [&] {
        // The names are read again before anything is removed.
        EXPECT_EQ(invoices::OwnEInvoiceWork(ownEInvoiceRegister()).identities(place), std::vector<std::uint32_t>{5});
        ++refreshed;
    });
    ProcedureWindow* list = press(*frame, -66);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(refreshed, 1);

    std::vector<std::int64_t> left;
    ASSERT_EQ(header.open(), Status::Ok);
    EXPECT_EQ(header.setToStart(), Status::Ok);
    // Reads from the start until next() no longer returns Ok. Identity 5 is gone and 6 is left.
    while (header.next() == Status::Ok)
        left.push_back(header.record().integer(u"IDENTRACUN"));
    EXPECT_EQ(left, std::vector<std::int64_t>{6});
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(MainFrameTest, FtpButtonWantsCompleteSettings)
{
    auto procedures = shell::ProcedureRegistry::entryProcedures();
    procedures.provide(u"PrenosPodatkovNaFTPInfo", [](platform::ui::WindowContext&) { return new QLabel; });
    auto frame = makeFrame(std::move(procedures));
    // Server and account are given but the password is missing, which is enough for the button to
    // refuse.
    globals_.STREZNIKFTP = "ftp.example";
    globals_.RACUNFTP = "trgovina";
    EXPECT_EQ(press(*frame, -77), nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, u8(" Nastavitev za prenos podatkov izdelkov (in zalog) nimate določenih."));
    EXPECT_EQ(messages_.shown()[0].buttons, QStringList{QStringLiteral("ZAPRI")});
    EXPECT_EQ(messages_.shown()[0].icon, platform::MessageIcon::Exclamation);

    // The same frame is used again: the settings are looked at when the button is pressed, so the
    // password completes them without a restart.
    globals_.GESLOFTP = "skrivno";
    EXPECT_NE(press(*frame, -77), nullptr);
}

// --- wallpaper ---------------------------------------------------------------------------

TEST_F(MainFrameTest, WallpaperFromTheDataFolderOrPlain)
{
    auto frame = makeFrame();
    EXPECT_TRUE(frame->wallpaperFile().isEmpty());
    // Kept for the comparison below, where a missing image must bring back exactly this
    // background.
    const QBrush plain = frame->mdiArea()->background();

    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::darkBlue);
    // The data is PNG although the name ends in .JPG, so the image must be recognised by its
    // content. The expected file names stay as the frame looks for them.
    ASSERT_TRUE(tile.save(folder_.file(QStringLiteral("BGPOSV.JPG")), "PNG"));
    // The flag does not change here, but the call makes the frame look for its image again, and
    // the file exists by now.
    frame->setPastYear(false);
    EXPECT_EQ(frame->wallpaperFile(), folder_.file(QStringLiteral("BGPOSV.JPG")));
    EXPECT_FALSE(frame->mdiArea()->background().textureImage().isNull());

    // The past-year image is not there: a plain background.
    frame->setPastYear(true);
    // With the past year set, the ordinary image is not used as a substitute even though it is
    // still in the folder.
    EXPECT_TRUE(frame->wallpaperFile().isEmpty());
    EXPECT_EQ(frame->mdiArea()->background(), plain);

    ASSERT_TRUE(tile.save(folder_.file(QStringLiteral("PretekloLeto.JPG")), "PNG"));
    // Again the same flag a second time: the file added in between is found.
    frame->setPastYear(true);
    EXPECT_EQ(frame->wallpaperFile(), folder_.file(QStringLiteral("PretekloLeto.JPG")));
}

// --- backup and installer ----------------------------------------------------------------

class OutsideProgramTest : public MainFrameTest {
protected:
    // A stand-in program that writes its working folder and arguments, one a line.
    QString writeProgram(const QString& name, bool executable = true)
    {
        const QString out = folder_.file(name + QStringLiteral(".out"));
        // The script writes to a ".part" file and then renames it. outputOf waits for the final
        // name, so it cannot read a half-written file. The single arg() fills in every %1.
        folder_.write(name, QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > '%1.part'\n"
                                           "mv '%1.part' '%1'\n")
                                .arg(out)
                                .toUtf8());
        QFile file(folder_.file(name));
        // Without ExeOwner the file is a readable script that cannot be run, which is what the
        // "not executable" case needs.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return folder_.file(name);
    }

    // Writes the path to the "Programs" section of the program's configuration file, not to
    // KAL.INI. Tests also call this after the frame exists and expect the next press to use the
    // new path.
    void configure(const QString& key, const QString& path)
    {
        ASSERT_TRUE(platform::sharedIniFile(paths_->configFile())->setValue(u"Programs", key, path));
    }

    // Waits for the program's output, looking every 20 ms until waitMs has passed, since a program
    // started on its own gives no signal. The first line is the working folder, then one line for
    // each argument; empty lines are dropped.
    QStringList outputOf(const QString& name, int waitMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        const QString out = folder_.file(name + QStringLiteral(".out"));
        while (!QFile::exists(out) && timer.elapsed() < waitMs)
            QThread::msleep(20);
        return QString::fromUtf8(folder_.read(name + QStringLiteral(".out"))).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(OutsideProgramTest, ProgramsRunOnlyFromConfiguredAbsolutePaths)
{
    // This program exists and can be run, so the "relative" case is refused for its path alone.
    writeProgram(QStringLiteral("backup.sh"));
    writeProgram(QStringLiteral("notexec.sh"), false);
    const struct {
        const char* label;
        QString path;
    } refused[] = {
        {"not configured", QString()},
        {"relative", QStringLiteral("backup.sh")},
        {"missing", folder_.file(QStringLiteral("missing.sh"))},
        {"not executable", folder_.file(QStringLiteral("notexec.sh"))},
        {"a folder", folder_.path()},
    };
    auto frame = makeFrame();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.label);
        configure(QStringLiteral("Backup"), r.path);
        // Each refused path must give exactly one message of its own, so those of the previous
        // case are cleared.
        messages_.clear();
        press(*frame, -79);
        EXPECT_FALSE(frame->backupRunning());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
        EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("backup.sh.out"))));
    }
}

TEST_F(OutsideProgramTest, BackupRunsWhileTheFrameWaits)
{
    configure(QStringLiteral("Backup"), writeProgram(QStringLiteral("backup.sh")));
    auto frame = makeFrame();
    std::optional<platform::ProcessResult> result;
    QEventLoop loop;
    // Connected before the press, so that even a very quick backup is noticed. The loop is the
    // context object, so the connection ends together with it.
    QObject::connect(frame.get(), &MainFrame::backupFinished, &loop, [&](const platform::ProcessResult& r) {
        result = r;
        loop.quit();
    });
    press(*frame, -79);
    // The press returns while the program is still running; during that time the menu is locked so
    // that no other work can be started.
    EXPECT_TRUE(frame->backupRunning());
    EXPECT_FALSE(frame->menuBar()->isEnabled());
    // A way out after ten seconds: if the signal does not come, the loop ends, result stays empty
    // and the ASSERT below fails instead of the test hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded()) << result->errorText.toStdString();
    EXPECT_FALSE(frame->backupRunning());
    EXPECT_TRUE(frame->menuBar()->isEnabled());
    // Exactly one line: the backup starts in the data folder and gets no arguments.
    EXPECT_EQ(outputOf(QStringLiteral("backup.sh")), QStringList{folder_.path()});
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(OutsideProgramTest, InstallerTakesOverWithItsArguments)
{
    configure(QStringLiteral("Installer"), writeProgram(QStringLiteral("nv1.sh")));
    auto frame = makeFrame();
    // Shown first, or the later check that the frame is no longer visible would prove nothing.
    frame->show();
    press(*frame, -55);
    EXPECT_FALSE(frame->isVisible());  // the program ends
    // The working folder comes first, then the two arguments in their order: the path of the
    // running program and its description.
    EXPECT_EQ(outputOf(QStringLiteral("nv1.sh")),
              (QStringList{folder_.path(), QStringLiteral("ImePrograma=") + QCoreApplication::applicationFilePath(),
                           QStringLiteral("OpisPrograma=ZADAVER-ED-EVUZIV")}));
    // No shared download folder: the download keeps its file in a private folder.
    EXPECT_FALSE(QFileInfo::exists(paths_->toLocal(u"C:\\TMP\\NV\\")));
}

TEST_F(OutsideProgramTest, WithoutTheInstallerItsDownloadStarts)
{
    // The path is absolute but no file is there. That counts as "not installed yet" and starts the
    // download, unlike a path that is refused.
    configure(QStringLiteral("Installer"), folder_.file(QStringLiteral("NV1.exe")));
    auto frame = makeFrame();
    frame->show();
    ProcedureWindow* download = press(*frame, -55);
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->procedure(), QStringLiteral("PrenosNV"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OBVESTILO"));
    EXPECT_EQ(messages_.shown()[0].text,
              u8(" Program za prenos in namestitev zadnjih verzij še ni aktiviran.|| Najprej se bo izvedel postopek "
                 "namestitve tega modula ... "));
    EXPECT_TRUE(frame->isVisible());

    // A relative path is refused, and nothing starts.
    writeProgram(QStringLiteral("nv1.sh"));
    // The file exists and can be run, so only the relative path is wrong. It leads to a warning
    // and not to the download, so a bad setting is not taken for a missing installer.
    configure(QStringLiteral("Installer"), QStringLiteral("nv1.sh"));
    messages_.clear();
    EXPECT_EQ(press(*frame, -55), nullptr);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(QFile::exists(folder_.file(QStringLiteral("nv1.sh.out"))));
}

TEST_F(OutsideProgramTest, NewVersionIsAvailableWithItsDownloadWhetherOrNotAnInstallerIsConfigured)
{
    // Written before the loop, but configured in the second round only; the order false, true
    // matters because the setting stays once it is written.
    const QString installer = writeProgram(QStringLiteral("nv1.sh"));
    for (const bool configured : {false, true}) {
        if (configured)
            configure(QStringLiteral("Installer"), installer);
        auto frame = makeFrame(shell::ProcedureRegistry::entryProcedures());
        EXPECT_TRUE(frame->action(-55)->isEnabled()) << configured;
    }
}

// --- the frame's place ----------------------------------------------------------------------

// The frame shown with the toolbar laid out for a screen of `available`.
std::unique_ptr<MainFrame> shownAtFirstStart(std::unique_ptr<MainFrame> frame, const QRect& available)
{
    // Placing comes before show(), and the events are processed afterwards so that the toolbar
    // layout is final when a test looks for hidden buttons.
    frame->placeAtFirstStart(available);
    frame->show();
    processEvents();
    return frame;
}

// Whether a toolbar hides buttons behind its overflow button.
bool overflows(const MainFrame& frame)
{
    // The overflow button is found by the object name Qt gives it internally. Should Qt change
    // that name, this would return false for every frame and the checks that use it would pass
    // without testing anything.
    for (const QToolBar* bar : frame.findChildren<QToolBar*>()) {
        for (const QWidget* button : bar->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button"))) {
            if (button->isVisible())
                return true;
        }
    }
    return false;
}

TEST_F(MainFrameTest, FirstStartShowsEveryToolbarButton)
{
    // The screens are only passed in, so sizes other than that of the test machine can be tried.
    // The one at (100, 50) shows that the place is counted from the screen's corner and not from
    // zero.
    const struct {
        QRect screen;
        bool twoRows;
        bool maximized;
    } cases[] = {
        {QRect(0, 0, 2560, 1440), false, false},
        {QRect(0, 0, 1366, 768), true, false},
        {QRect(100, 50, 1280, 1024), true, false},
        {QRect(0, 0, 640, 480), true, true},  // not even two rows fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.width());
        auto frame = shownAtFirstStart(makeFrame(), c.screen);
        EXPECT_EQ(frame->toolBarInTwoRows(), c.twoRows);
        EXPECT_EQ(frame->isMaximized(), c.maximized);
        // A screen of 640 by 480 is narrower than the 1024 required below, so hidden buttons are
        // accepted there.
        if (c.maximized)
            continue;
        EXPECT_FALSE(overflows(*frame));
        EXPECT_GE(frame->width(), 1024);
        // Either rectangle will do, with the window's border or without it.
        EXPECT_TRUE(c.screen.contains(frame->frameGeometry()) || c.screen.contains(frame->geometry()));
    }
}

TEST_F(MainFrameTest, RemembersItsPlaceAndSize)
{
    {
        // The inner blocks end each frame before the next begins, as with separate runs of the
        // program; the place is stored when the frame closes.
        auto frame = makeFrame();
        frame->showNormal();
        frame->setGeometry(60, 70, 700, 500);  // within the screen of the tests
        processEvents();
        EXPECT_TRUE(frame->close());
    }
    const platform::Settings settings = platform::Settings::open(*paths_, u"KAL.INI");
    EXPECT_EQ(settings.value(QStringLiteral("Main"), QStringLiteral("Maximize")), QStringLiteral("No"));
    EXPECT_EQ(settings.value(QStringLiteral("Main"), QStringLiteral("Width")), QStringLiteral("700"));
    {
        auto frame = makeFrame();
        // The size is already there before show(), so it is restored while the frame is being
        // built.
        EXPECT_EQ(frame->size(), QSize(700, 500));
        frame->show();
        // Closed while maximized: the file must keep 700 by 500 as the normal size and not take
        // over that of the screen.
        frame->showMaximized();
        processEvents();
        EXPECT_TRUE(frame->close());
    }
    {
        auto frame = makeFrame();
        EXPECT_TRUE(frame->windowState().testFlag(Qt::WindowMaximized));
        EXPECT_EQ(frame->size(), QSize(700, 500));  // the size it returns to
    }
    // A place off every screen is not taken.
    platform::Settings(settings).write(QStringLiteral("Main"), QStringLiteral("Maximize"), QStringLiteral("No"));
    // write() is not const, so it is called on a temporary copy of the settings; the copy writes
    // to the same file.
    platform::Settings(settings).write(QStringLiteral("Main"), QStringLiteral("XPos"), 30000);
    auto frame = makeFrame();
    EXPECT_LT(frame->x(), 30000);
}

// A window closed brings the window that opened it to the front: a window a list
// started (its preview, its print options), whichever list was made after it, and a
// window started from the menu (the program settings), the list used last; but not over
// a window it started as it closed. When the opener has gone, the window used last comes
// to the front.
TEST_F(MainFrameTest, AClosedWindowBringsTheWindowThatOpenedItToTheFront)
{
    // The opener is the window that was active when another was started, so the test sets the
    // active window before each start.
    auto frame = makeFrame();
    frame->show();
    // The activation of windows inside the area goes along with that of the frame, so the frame is
    // made active first.
    QApplication::setActiveWindow(frame.get());
    processEvents();
    QMdiArea* area = frame->mdiArea();
    // Starts the procedure directly, without the context a button would hand over. Activation and
    // deletion go through queued events, so they are processed after every step.
    const auto start = [&frame](const char* procedure) {
        ProcedureWindow* window = frame->start(QString::fromLatin1(procedure));
        processEvents();
        return window;
    };
    // The window is deleted once the events are processed, so its pointer must not be used
    // afterwards.
    const auto close = [](ProcedureWindow* window) {
        window->close();
        processEvents();
    };
    // The invoice list made before the note list, and after it.
    for (const bool invoicesFirst : {true, false}) {
        SCOPED_TRACE(invoicesFirst ? "invoices first" : "notes first");
        ProcedureWindow* invoices = nullptr;
        ProcedureWindow* notes = nullptr;
        if (invoicesFirst) {
            invoices = start("BrowseRACUNIBrezHANDY");
            notes = start("BrowseDOBAVNICEBrezHANDY");
        } else {
            notes = start("BrowseDOBAVNICEBrezHANDY");
            invoices = start("BrowseRACUNIBrezHANDY");
        }
        ASSERT_TRUE(invoices && notes);
        // In the first round the note list was made last, so bringing the newest window forward
        // would give the wrong one. Only remembering the opener gives the right result in both
        // rounds.
        area->setActiveSubWindow(invoices);
        processEvents();
        ProcedureWindow* preview = start("PrenosNV");  // a window the invoice list starts
        ASSERT_TRUE(preview);
        EXPECT_EQ(area->activeSubWindow(), preview);
        close(preview);
        EXPECT_EQ(area->activeSubWindow(), invoices);

        // The settings window from the menu, the note list used last.
        area->setActiveSubWindow(notes);
        processEvents();
        ProcedureWindow* settings = start("PregledPlacilRacunov");
        close(settings);
        EXPECT_EQ(area->activeSubWindow(), notes);

        // A window that starts another as it closes (a selection window its list) leaves
        // the front to the window it started.
        ProcedureWindow* choice = start("PrenosNV");
        // Started while choice is active, so choice is its opener. Closing choice would otherwise
        // bring the notes forward and cover the window just opened.
        ProcedureWindow* started = start("PregledPlacilRacunov");
        ASSERT_TRUE(choice && started);
        close(choice);
        EXPECT_EQ(area->activeSubWindow(), started);
        close(started);

        // Its opener gone, the window used last before it.
        area->setActiveSubWindow(invoices);
        processEvents();
        // Opened from the invoice list. Then the notes and this window are activated in turn, so
        // once the invoices are gone the notes are the window used last before it.
        ProcedureWindow* other = start("PrenosNV");
        area->setActiveSubWindow(notes);
        processEvents();
        area->setActiveSubWindow(other);
        processEvents();
        close(invoices);
        // Closing the invoices may have moved the front, so this window is activated again before
        // it is closed.
        area->setActiveSubWindow(other);
        processEvents();
        close(other);
        EXPECT_EQ(area->activeSubWindow(), notes);
        // The area is empty again for the second round.
        close(notes);
    }
}

// The invoice print settings window of the frame keeps its place under its procedure
// ("NastavitveRacuna") and opens there again; Enter moves on from its entry and its
// check box and presses the button it is on.
TEST_F(MainFrameTest, ThePrintSettingsWindowKeepsItsPlaceAndEnterMovesOn)
{
    auto procedures = testProcedures();
    // The real window is used here in place of a label, since its entry, check box and button are
    // what is tested.
    ASSERT_TRUE(procedures.provide(invoices::printsettings::kProcedure, invoices::startNastavitveRacuna));
    auto frame = makeFrame(std::move(procedures));
    frame->showNormal();
    frame->resize(900, 700);
    // focusWidget() returns a widget only within an active window, so the checks of the Enter key
    // further down depend on this.
    QApplication::setActiveWindow(frame.get());
    processEvents();
    const QString section = invoices::printsettings::kProcedure;
    ProcedureWindow* window = frame->start(section);
    ASSERT_TRUE(window);
    processEvents();
    // The position is changed to something that no default placement is likely to give; the size
    // is only noted.
    window->move(37, 41);
    const QSize size = window->size();
    window->close();
    processEvents();
    const platform::Settings settings = platform::Settings::open(*paths_, u"KAL.INI");
    EXPECT_EQ(settings.value(section, QStringLiteral("Maximize")), QStringLiteral("No"));
    EXPECT_EQ(settings.value(section, QStringLiteral("XPos")), QStringLiteral("37"));
    EXPECT_EQ(settings.value(section, QStringLiteral("YPos")), QStringLiteral("41"));
    // No width is stored, as this window has a fixed size. An absent key is expected, not an empty
    // one.
    EXPECT_EQ(settings.value(section, QStringLiteral("Width")), std::nullopt);

    window = frame->start(section);
    ASSERT_TRUE(window);
    processEvents();
    // The second window is a new object, so place and size can come only from the file and from
    // the window's own default.
    EXPECT_EQ(window->pos(), QPoint(37, 41));
    EXPECT_EQ(window->size(), size);

    frame->mdiArea()->setActiveSubWindow(window);
    auto* lines = window->findChild<QLineEdit*>(QStringLiteral("prazneVrstice"));
    auto* line = window->findChild<QCheckBox*>(QStringLiteral("crta"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("BUTTON2"));
    ASSERT_TRUE(lines && line && ok);
    // The focus is set first because Enter moves on from the widget that has it. sendEvent
    // delivers at once, so the event can live on the stack.
    const auto enter = [](QWidget* at) {
        at->setFocus(Qt::OtherFocusReason);
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(at, &event);
        processEvents();
    };
    enter(lines);
    EXPECT_EQ(QApplication::focusWidget(), line);
    enter(line);
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // Two Enter presses have only moved the focus: the window is still open until Enter reaches
    // the button.
    EXPECT_TRUE(frame->procedureWindows().contains(window));
    enter(ok);  // "V redu" writes and closes
    // By now the window may be deleted; its address is only compared, not followed.
    EXPECT_FALSE(frame->procedureWindows().contains(window));
}

// Every window of the frame keeps its place under its procedure without asking for it:
// its size too unless its size is fixed or it declared a fixed size; a window that
// declared its own place (one whose place is not kept, or that keeps it itself) gets
// nothing stored or restored by the frame.
TEST_F(MainFrameTest, EveryFrameWindowKeepsItsPlaceUnlessItDeclaredItsOwn)
{
    auto frame = makeFrame();
    frame->showNormal();
    frame->resize(900, 700);
    processEvents();
    // What the content says about its place: nothing, a size fixed through Qt alone, a place
    // declared with fixed sizing, or a place it looks after itself.
    enum class Declared { Nothing, FixedSize, Fixed, Own };
    const struct {
        const char* procedure;
        Declared declared;
        bool placeKept;
        bool sizeKept;
    } cases[] = {{"OknoPrvo", Declared::Nothing, true, true},
                 {"OknoDrugo", Declared::FixedSize, true, false},
                 {"OknoTretje", Declared::Fixed, true, false},
                 {"OknoCetrto", Declared::Own, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        const QString section = QString::fromLatin1(c.procedure);
        // Used for both openings of a case, so the second window declares the same as the first.
        // It holds c by reference and must not outlive the round.
        const auto make = [&c](platform::ui::WindowContext&) -> QWidget* {
            auto* content = new QWidget;
            content->setMinimumSize(200, 150);
            switch (c.declared) {
            case Declared::Nothing: break;
            case Declared::FixedSize: content->setFixedSize(220, 160); break;
            case Declared::Fixed: platform::ui::declarePlace(*content, platform::ui::Sizing::Fixed); break;
            case Declared::Own: platform::ui::declareOwnPlace(*content); break;
            }
            return content;
        };
        ProcedureWindow* window = frame->startBuilt(section, {}, make);
        ASSERT_TRUE(window);
        processEvents();
        const QSize opened = window->size();
        // Moves the window and asks for 30 by 20 more than it opened with. A window of fixed size
        // may not follow, so the real size is read back for the comparison.
        window->setGeometry(QRect(QPoint(37, 41), opened + QSize(30, 20)));
        processEvents();
        const QSize moved = window->size();
        window->close();
        processEvents();
        const platform::Settings settings = platform::Settings::open(*paths_, u"KAL.INI");
        EXPECT_EQ(settings.value(section, QStringLiteral("XPos")).has_value(), c.placeKept);
        EXPECT_EQ(settings.value(section, QStringLiteral("Width")).has_value(), c.sizeKept);

        window = frame->startBuilt(section, {}, make);
        ASSERT_TRUE(window);
        processEvents();
        // Both directions are tested: for "OknoCetrto" the new window must not stand at (37, 41),
        // since nothing was stored for it.
        EXPECT_EQ(window->pos() == QPoint(37, 41), c.placeKept);
        if (c.sizeKept) {
            EXPECT_EQ(window->size(), moved);
        }
        window->close();
        processEvents();
    }
}

// A kept place larger than the screen, or reaching past it, is taken within the screen.
TEST_F(MainFrameTest, AKeptPlaceIsTakenWithinTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        // On a screen 800 wide the first case asks for 1052, which is cut to 800 while the smaller
        // height stays. The second is cut both ways. The third starts in the middle with 440,
        // which fits, so it keeps its size and is moved back by about 40.
        QRect kept;
    } cases[] = {{QRect(screen.topLeft() + QPoint(10, 10), QSize(screen.width() + 252, screen.height() - 104))},
                 {QRect(screen.topLeft(), screen.size() * 3)},
                 {QRect(screen.center(), QSize(screen.width() / 2 + 40, screen.height() / 2 + 30))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.width());
        platform::Settings settings = platform::Settings::open(*paths_, u"KAL.INI");
        // Stored with the same function and section as a frame's own place, so the new frame takes
        // it for the place of the last run.
        platform::ui::writeWindowPlacement(settings, QStringLiteral("Main"), platform::ui::WindowShown::Normal, c.kept,
                                           platform::ui::Sizing::Resizable);
        auto frame = makeFrame();
        EXPECT_TRUE(screen.contains(QRect(frame->pos(), frame->size())));
        // boundedTo takes the smaller value for width and height separately, so one side can be
        // cut while the other is kept.
        EXPECT_EQ(frame->size(), c.kept.size().boundedTo(screen.size()));
    }
}

// "Razporedi drugo ob drugem" puts the windows side by side within the frame; windows
// that cannot be as small as their share stay inside, and the frame keeps its size.
TEST_F(MainFrameTest, ArrangingSideBySideNeverResizesTheFrame)
{
    auto frame = makeFrame();
    frame->showNormal();
    frame->resize(700, 500);
    processEvents();
    const QSize before = frame->size();
    // Two small windows and two at least 600 wide in a frame of 700: the wide ones cannot stand
    // beside each other, which is where the arrangement could push the frame larger.
    for (const QSize least : {QSize(100, 80), QSize(100, 80), QSize(600, 300), QSize(600, 300)}) {
        auto* content = new QLabel;
        content->setMinimumSize(least);
        ProcedureWindow* window =
            frame->startBuilt(u"Okno", {}, [content](platform::ui::WindowContext&) { return content; });
        ASSERT_NE(window, nullptr);
    }
    QAction* arrange = nullptr;
    // Searched by its text, as this test has no equate for it; the "&" is part of the text.
    for (QAction* a : frame->findChildren<QAction*>())
        if (a->text() == u8("Razporedi &drugo ob drugem"))
            arrange = a;
    ASSERT_NE(arrange, nullptr);
    arrange->trigger();
    processEvents();
    EXPECT_EQ(frame->size(), before);
    // The viewport is the part of the area in which the windows really lie, so its rectangle is
    // the one they must not leave.
    const QRect area = frame->mdiArea()->viewport()->rect();
    for (QMdiSubWindow* window : frame->mdiArea()->subWindowList())
        EXPECT_TRUE(area.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
    // The small ones share the first row.
    const auto windows = frame->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    // In creation order the first two are the small ones, which fit side by side.
    EXPECT_EQ(windows[0]->y(), windows[1]->y());
    // Allows the two to touch but not to overlap: the right edge of the first may equal the left
    // edge of the second.
    EXPECT_LT(windows[0]->x() + windows[0]->width(), windows[1]->x() + 1);
}

// --- windows -----------------------------------------------------------------------------

TEST_F(MainFrameTest, AWindowThatClosesItselfTakesItsChildAlong)
{
    auto frame = makeFrame();
    ProcedureWindow* window = press(*frame, -60);
    ASSERT_NE(window, nullptr);
    // QPointer turns null when the object is deleted, so the deletion can be tested without
    // touching freed memory.
    QPointer<ProcedureWindow> watch(window);
    // Closes the content, not the window around it, as a window's own close button does; the
    // surrounding window has to follow.
    window->widget()->close();
    processEvents();
    // A second round, because the first may only queue the deletion that this one carries out.
    processEvents();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(frame->procedureWindows().empty());
}

}  // namespace test_mainframe
