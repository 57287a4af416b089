// Product groups with their suppliers: the supplier kept in the window, "DODAJANJE"
// over the marked groups (counts, refusals, a cancelled pass, a group deleted
// meanwhile) and the starts from the menu, the toolbar and the partner form.

#include <QAction>
#include <QThread>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "codelists/entryprocedures.h"
#include <QPushButton>

#include "partners/partnerform.h"
#include "partners/partnerlist.h"
#include "shell/procedures.h"
#include "products/groupsuppliers.h"
#include "productstest.h"
#include "support/frametest.h"

namespace test_groupsuppliers {

using namespace platform::ui;
using namespace products;
using Adding = GroupSuppliers::Adding;
using Texts = std::vector<QString>;

// Tests the window that adds one supplier as a subgroup to the marked groups. A start passes the
// supplier in the context's values; the test marks groups, runs the adding and compares the
// message and the rows written. An accepted adding runs as a separate pass, so a test first waits
// for it and then runs the event loop until its end is reported, while a refusal returns at once.
// The shared globals are deliberately changed between steps to show that an open window keeps its
// own supplier. The frame tests reach the same window through the menu, the toolbar and the
// partner form.
class GroupSuppliersTest : public productstest::GroupsTest {
protected:
    // The window as a start hands it `supplier` (0: none, as from the menu).
    std::unique_ptr<GroupSuppliers> start(std::uint32_t supplier = 0, const QString& name = {})
    {
        // Values of an earlier start in the same test would otherwise pass for a supplier chosen
        // here, and a start from the menu must bring none.
        context_.values.clear();
        if (supplier != 0) {
            context_.values[QStringLiteral("GLO:SifraIzbranegaPartnerja")] = qulonglong{supplier};
            context_.values[QStringLiteral("GLO:NazivIzbranegaPartnerja")] = name;
        }
        auto window = std::make_unique<GroupSuppliers>(context_);
        EXPECT_TRUE(window->open());
        return window;
    }

    static void mark(GroupSuppliers& window, std::initializer_list<const char*> names)
    {
        ListController& groups = window.groups();
        // Marks are toggled, so naming a group that is already marked takes its mark away.
        for (const char* name : names)
            for (int row = 0; row < groups.rowCount(); ++row)
                if (groups.rowRecord(row).text(u"NAZIV").trimmed() == QString::fromUtf8(name))
                    groups.toggleMark(row);
    }

    // "DODAJANJE", waiting for its pass; the messages it showed.
    std::vector<std::pair<QString, QString>> add(GroupSuppliers& window, Adding expected)
    {
        // Earlier messages are dropped, so the returned list holds just what this one adding
        // showed.
        messages_.clear();
        bool ended = false;
        // The callback writes to a local variable, so it has to run before this method returns;
        // the wait below sees to that.
        EXPECT_EQ(window.add([&ended] { ended = true; }), expected);
        if (expected == Adding::Started) {
            // wait() covers the pass itself, but its end is reported through the event loop, which
            // this thread must then run. The loop stops after 100 rounds, so a missing callback
            // fails the test instead of hanging it.
            window.pass()->wait();
            for (int i = 0; i < 100 && !ended; ++i)
                QApplication::processEvents();
            EXPECT_TRUE(ended);
        }
        return shown();
    }

    // Picks the partner of `code` in the window's "DOBAVITELJI" (0: closes the picker).
    static void pick(GroupSuppliers& window, std::int64_t code)
    {
        window.pickSupplier();
        ListController* picker = openPicker();
        ASSERT_TRUE(picker);
        for (int row = 0; row < picker->rowCount(); ++row)
            if (picker->rowRecord(row).integer(u"SIFRA") == code)
                picker->highlight(row);
        // Both branches of ?: must have the type void, so the result of select() is cast away. A
        // row that could not be selected shows later, in the window's supplier.
        code != 0 ? (void)picker->select() : picker->trigger(ListAction::Close);
        QApplication::processEvents();
    }

    // A partner list closed in another window, standing on `code`: it leaves that
    // partner in the shared chosen-partner globals.
    void partnerListClosedElsewhere(std::int64_t code)
    {
        // This context is local, so the list opened in it is closed and its events are run before
        // the method ends.
        WindowContext other(env_, QStringLiteral("other"));
        partners::BrowseSFPARTN(other, Request::None, {});
        ListController* list = openPicker();
        ASSERT_TRUE(list);
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->rowRecord(row).integer(u"SIFRA") == code)
                list->highlight(row);
        list->trigger(ListAction::Close);
        QApplication::processEvents();
        // Makes sure the shared global really holds the other partner; without that, the tests
        // that expect it to be ignored would prove nothing.
        EXPECT_EQ(shell::globals().SifraIzbranegaPartnerja, code);
    }

    static std::pair<QString, QString> report(int count, const char* name)
    {
        // The count is the number of subgroups actually added, not of marked groups. The first
        // arg() fills %1 and the second %2.
        return {QStringLiteral(" OBVESTILO"),
                QStringLiteral(" Izbranim skupinam izdelkov (%1) je bil dodan dobavitelj %2").arg(count).arg(QString::fromUtf8(name))};
    }
    static inline const std::pair<QString, QString> kNoSupplier{QStringLiteral(" OPOZORILO"),
                                                                 QStringLiteral(" Niste še izbrali nobenega dobavitelja !")};
};

TEST_F(GroupSuppliersTest, AddingTheSupplierToTheMarkedGroups)
{
    using Shown = std::vector<std::pair<QString, QString>>;
    // A, B, C marked; A has supplier 7 already.
    auto window = start(7, QStringLiteral("Dobavitelj 7"));
    // A supplier came with the start, so the DOBAVITELJI button for choosing one is not offered.
    EXPECT_FALSE(window->suppliersShown());
    mark(*window, {"A skupina", "B skupina", "C skupina"});
    // Three groups are marked, but group 1 already has subgroup 7, so it is skipped and the count
    // is 2.
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(2, "Dobavitelj 7")});
    // The space after the code keeps longer codes that begin with 7 out of the filter.
    EXPECT_EQ(subgroups().filter(QStringLiteral("/7 ")), (QStringList{"1/7 Dobavitelj 7", "2/7 Dobavitelj 7", "3/7 Dobavitelj 7"}));
    // Again: nothing new.
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(0, "Dobavitelj 7")});

    // None marked.
    window->groups().clearMarks();
    // The previous repeat did start and reported 0, so marks outlive a pass. Once they are
    // cleared, the adding is refused before any pass begins.
    EXPECT_EQ(add(*window, Adding::NoneMarked),
              (Shown{{"Please try this again.", "No records are selected, click at least one record to select it."}}));

    // Every group marked ("Izberi vse"), the largest code that fits.
    window = start(65535, QStringLiteral("Zadnji, ki gre"));
    window->groups().markAll();
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(4, "Zadnji, ki gre")});
    // Each of the four groups gets its own row with 65535, the largest value that 16 bits hold.
    EXPECT_EQ(subgroups().filter(QStringLiteral("/65535 ")).size(), 4);

    // One more does not fit a subgroup code: refused before the pass, nothing added.
    window = start(65536, QStringLiteral("Prvi, ki ne gre"));
    mark(*window, {"D skupina"});
    const Shown refused = add(*window, Adding::CodeTooLarge);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].first, QStringLiteral(" OPOZORILO"));
    EXPECT_TRUE(refused[0].second.contains(QStringLiteral("65536")) && refused[0].second.contains(QStringLiteral("65535")));
    // 65536 cut to 16 bits would be 0, so a row with subgroup 0 would reveal a code stored without
    // the check.
    EXPECT_EQ(subgroups().filter(QStringLiteral("/0 ")), QStringList{});
    // 3 subgroups at the start, 2 from supplier 7 and 4 from supplier 65535 make 9; the refused
    // adding left no row.
    EXPECT_EQ(subgroups().size(), 3 + 2 + 4);

    // The name cut to 30.
    window = start(300, kLongName);
    mark(*window, {"D skupina"});
    add(*window, Adding::Started);
    // A subgroup name holds 30 characters, and a longer partner name is cut rather than refused.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT naziv FROM sfpodgru WHERE podsifra = 300")), QStringList{kLongName.left(30)});
}

TEST_F(GroupSuppliersTest, SupplierIsTheWindowsOwnWhateverTheSharedGlobalsSay)
{
    using Shown = std::vector<std::pair<QString, QString>>;
    // A menu start after a partner list closed elsewhere: no supplier, "DOBAVITELJI" shown.
    partnerListClosedElsewhere(65535);
    auto window = start();
    EXPECT_TRUE(window->suppliersShown());
    // A group is marked first, so the refusal can come only from the missing supplier.
    mark(*window, {"B skupina"});
    EXPECT_EQ(add(*window, Adding::NoSupplier), Shown{kNoSupplier});

    // A cancelled pick chooses nothing, whatever row the picker stood on.
    pick(*window, 0);
    // Closing the picker has to leave the code at 0, even though a row was highlighted in it.
    EXPECT_EQ(window->supplier().code, 0u);
    EXPECT_EQ(add(*window, Adding::NoSupplier), Shown{kNoSupplier});

    // A completed pick; a partner list closed in another window afterwards changes
    // nothing here.
    pick(*window, 7);
    EXPECT_EQ(window->supplier().code, 7u);
    partnerListClosedElsewhere(65535);
    // The shared global now says 65535, yet supplier 7 picked in this window is the one added.
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(1, "Dobavitelj 7")});
    EXPECT_EQ(subgroups().filter(QStringLiteral("2/")), (QStringList{"2/1 B ena", "2/7 Dobavitelj 7"}));

    // Closing clears the shared chosen-partner code and the partner of the other lists' filters.
    shell::globals().IzbraniDobavitelj = 7;
    // The second global is set just before and the first was left at 65535 by the other list, so
    // the zeros below come from closing the window.
    window->close();
    EXPECT_EQ(shell::globals().SifraIzbranegaPartnerja, 0u);
    EXPECT_EQ(shell::globals().IzbraniDobavitelj, 0u);
}

TEST_F(GroupSuppliersTest, GroupDeletedMeanwhileGetsNothingAndACancelledPassStillReports)
{
    using Shown = std::vector<std::pair<QString, QString>>;
    auto window = start(65535, QStringLiteral("Zadnji, ki gre"));
    mark(*window, {"B skupina", "C skupina"});
    // The row goes after it was marked, so the window still counts group 3 as marked. The pass
    // must notice that it is gone and not write a subgroup without a group: 2 marked, 1 added.
    runSql("DELETE FROM sfgrupe WHERE sifra = 3");  // another station
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(1, "Zadnji, ki gre")});
    EXPECT_EQ(subgroups().filter(QStringLiteral("/65535 ")), QStringList{"2/65535 Zadnji, ki gre"});

    // The new window is opened before the assignment destroys the old one, so for a moment both
    // exist.
    window = start(300, kLongName);
    window->groups().markAll();
    // The hook cancels the pass before it handles its first group, which makes the result certain:
    // no subgroup is added.
    window->beforeStart = [](platform::report::PassController& pass) { pass.cancel(); };
    // The adding still counts as started and reports 0. The message carries 40 characters of the
    // name, more than the 30 a subgroup stores.
    EXPECT_EQ(add(*window, Adding::Started), Shown{report(0, "Dobavitelj z zelo dolgim nazivom do štir")});
    EXPECT_EQ(window->pass()->outcome(), platform::report::PassOutcome::Cancelled);
    EXPECT_EQ(subgroups().filter(QStringLiteral("/300 ")), QStringList{});
}

class GroupSuppliersFrameTest : public GroupSuppliersTest {
protected:
    GroupSuppliersFrameTest()
    {
        // The procedures are registered before a test builds its frame, so that the menu and
        // toolbar entries have windows to start.
        codelists::installEntryProcedures();
        products::installEntryProcedures();
    }

    static QAction* action(shell::MainFrame& frame, const QString& caption)
    {
        // The search covers all descendants of the frame and needs the exact caption; the first
        // match is returned, or null when there is none.
        for (QAction* a : frame.findChildren<QAction*>())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

TEST_F(GroupSuppliersFrameTest, MenuAndToolbarStartTheirWindows)
{
    const struct {
        int setting;
        const char* caption;
        const char* title;
    } starts[] = {{1, "Enote - dobavitelji (prenos med skladišči)", " PREGLED POVEZAVE  ENOTE - PARTNERJEV"},
                  {1, "Skupine izdelkov (dobavitelji)", "SKUPINE in DOBAVITELJI"},
                  {1, "SKUPINE", "SKUPINE in DOBAVITELJI"},
                  {0, "Skupine izdelkov (dobavitelji)", "SKUPINE in PODSKUPINE"}};
    for (const auto& s : starts) {
        shell::Globals globals;
        globals.PodgrupaDobavitelj = std::uint32_t(s.setting);
        // The setting goes both into the globals handed to the frame and into the shared ones, so
        // that the frame and the windows it starts agree.
        shell::globals().PodgrupaDobavitelj = std::uint32_t(s.setting);
        shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
        QAction* button = action(frame, QStringLiteral("SKUPINE"));
        ASSERT_TRUE(button);
        // The toolbar button exists under either setting and is merely hidden when suppliers are
        // off.
        EXPECT_EQ(button->isVisible(), s.setting != 0);
        QMdiSubWindow* child = testsupport::startFromFrame(frame, QString::fromUtf8(s.caption));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->windowTitle(), QString::fromUtf8(s.title)) << s.caption;
        EXPECT_TRUE(child->findChild<ListView*>());
        // The child window is closed and its events are run while its frame still exists, before
        // the next round builds another.
        child->close();
        QApplication::processEvents();
    }
}

TEST_F(GroupSuppliersFrameTest, PartnerFormHandsItsPartnerToTheWindow)
{
    shell::globals().PodgrupaDobavitelj = 1;
    shell::globals().PARTNERJINORKAL = "N";
    // The window is built on this context, so the context is kept out here, where it outlives the
    // starter's call.
    std::unique_ptr<WindowContext> started;
    QWidget* window = nullptr;
    // Takes the place of the frame's way of starting windows: it builds the window directly from
    // the values the partner form hands over. It captures locals by reference and must be removed
    // before the test ends.
    shell::installWindowStarter([&](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory build) {
        started = std::make_unique<WindowContext>(env_, procedure);
        started->values = values;
        window = build(*started);
        return window != nullptr;
    });
    platform::data::FileAccess& partners = file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    partners.record().setInteger(u"SIFRA", 7);
    // Partner 7 has to be in the buffer before the form opens for Change, because the form works
    // on the current record.
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
    partners::UpdateSFPARTN(context_, Request::Change, {});
    FormController& partner = form();
    // press() takes a position, so the button is found by its caption and the test does not depend
    // on the order of the buttons.
    for (int b = 0; b < int(partner.declaration().buttons.size()); ++b)
        if (partner.declaration().buttons[std::size_t(b)].caption == QStringLiteral(" SKUPINE IZDELKOV - DOB."))
            partner.press(b);
    ASSERT_TRUE(window);
    // A partner list closed meanwhile does not change the window's supplier.
    partnerListClosedElsewhere(65535);
    QPushButton* suppliers = nullptr;
    QPushButton* adding = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("DOBAVITELJI"))
            suppliers = b;
        if (b->text() == QStringLiteral("DODAJANJE"))
            adding = b;
    }
    ASSERT_TRUE(suppliers && adding);
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false when a parent is not shown.
    EXPECT_TRUE(suppliers->isHidden());
    ListController& groups = window->findChild<ListView*>()->controller();
    groups.down();  // B skupina
    groups.toggleMark(groups.highlighted());
    messages_.clear();
    adding->click();
    // A click gives no pass to wait for, so the test polls for the message, up to 500 times 10 ms,
    // about 5 seconds.
    for (int i = 0; i < 500 && titles().empty(); ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{report(1, "Dobavitelj 7")}));
    EXPECT_EQ(subgroups().filter(QStringLiteral("2/")), (QStringList{"2/1 B ena", "2/7 Dobavitelj 7"}));
    // The new supplier appears beside the highlighted group without the highlight being moved or
    // the list refreshed by the test.
    EXPECT_EQ(columnText(*groups.children()[0], 0), (Texts{"1", "7"}));  // shown at once
    partner.cancel();
    // The window uses the context it was built on, so it is deleted first and the context after
    // it.
    delete window;
    started.reset();
    shell::installWindowStarter({});
    EXPECT_EQ(partners.close(), platform::data::Status::Ok);
}

}  // namespace test_groupsuppliers
