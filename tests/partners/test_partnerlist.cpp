// The partner list: columns, Slovenian order of names, rating colours, the pick and
// the chosen-partner globals, the last codes in use, the form behind its buttons and
// the toolbar button that starts it.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "partners/partnerlist.h"
#include "partners/partnerreport.h"
#include "partners/partnerrows.h"
#include "partners/partnersearch.h"
#include "platform/config/paths.h"
#include "platform/ui/form.h"
#include "platform/ui/listview.h"
#include "shell/calledprocedures.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/perioddialog.h"
#include "support/frametest.h"
#include "support/windowtest.h"

namespace test_partnerlist {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;

// Opens the partner list over a small set of partners, works it through its controller and
// buttons, and reads what it shows and what it leaves in the record buffer and the shared globals.
// The fixture's call() opens the list over a caller's window and returns its view, while answer_
// receives the response once the list closes. Tests of rows alone use openList() instead. A second
// fixture adds a contact, a bank account and a recorder for the invoices call. Closing or picking
// is followed by a round of event processing before the result is read.
class PartnerListTest : public testsupport::WindowTest {
protected:
    PartnerListTest()
    {
        // The copy has to be taken before the constructor changes a global below; taken later, the
        // destructor would put the test's own setting back as if it had been there before.
        saved_ = shell::globals();
        caller_.show();
        // With 0 here, opening the list leaves the last supplier and customer codes alone. Tests
        // that want them worked out set 1 themselves.
        shell::globals().PodgrupaDobavitelj = 0;
        // The one post office on file. Partners with post code 1000 get the name Ljubljana, while
        // 2000 finds no entry.
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("1000")},
                       {u"NAZIVPOSTE", QStringLiteral("Ljubljana")}});
        // Entered neither by code nor by name, so a list that merely kept the order of entry would
        // fail. The set also holds two names differing only in case, a blank post code, the
        // ratings 0, 1, 4 and 5, and a code far above the others.
        const struct {
            int code;
            const char* name;
            const char* post;
            int rating;
        } partners[] = {{20, "Dom d.o.o.", "1000", 1}, {7, "Čebela", "2000", 5},
                        {31, "cesta", "1000", 4},       {3, "Cesta", "", 0}, {1234567, "Zadnji", "1000", 0}};
        for (const auto& p : partners)
            addPartner(p.code, p.name, p.post, p.rating);
    }
    ~PartnerListTest() override
    {
        // The context belongs to the base fixture and outlives caller_, which is destroyed right
        // after this body. Without the reset it would go on pointing at a window that is gone.
        context_.window = nullptr;
        shell::globals() = saved_;
    }

    // The defaults give a partner with post code 1000 and no rating, which is enough where a test
    // cares about the code alone. Names pass through fromUtf8 because they arrive as plain char
    // strings with Slovenian letters.
    void addPartner(int code, const char* name, const char* post = "1000", int rating = 0)
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}}, {u"NAZIV", QString::fromUtf8(name)},
                         {u"DRZAVA", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QString::fromUtf8(post)},
                         {u"BONITETA", std::int64_t{rating}}, {u"DDV", QStringLiteral("D")},
                         {u"ZACETEKVALUTE", QStringLiteral("D")}});
    }

    // Calls the list over the caller's window: its view, while it is open.
    ListView* call(Request request)
    {
        // A test may call the list several times. Emptying the answer first means that a response
        // found afterwards comes from this call and not from the one before.
        answer_.reset();
        context_.window = &caller_;
        BrowseSFPARTN(context_, request, [this](Response r) { answer_ = r; });
        ListView* open = nullptr;
        // Views from earlier calls may still be children of the caller's window, and the contact
        // and account lists under the partner list are views too. Hidden, already marked and
        // embedded views are therefore passed over; if several remain, the last one found wins.
        for (ListView* view : caller_.findChildren<ListView*>())
            if (view->isVisible() && !view->property("closed").toBool() && !view->controller().declaration().embedded)
                open = view;
        // The mark is set while the list is still open, so it means "already handed out" rather
        // than "closed".
        if (open)
            open->setProperty("closed", true);  // the next call finds its own
        // Null when no list became visible, which is why the tests assert the result before using
        // it.
        return open;
    }

    shell::Globals saved_;
    // Empty until the list opened by call() reports back, so comparing it with a response also
    // proves that the list has answered.
    std::optional<Response> answer_;
    QWidget caller_;
};

TEST_F(PartnerListTest, RowsInTheSlovenianOrderOfNamesOrByCodeWithTheirPostOffices)
{
    auto list = openList(browseSFPARTNList());
    EXPECT_EQ(columnText(*list, 0), (Texts{"cesta", "Cesta", "Čebela", "Dom d.o.o.", "Zadnji"}));
    EXPECT_EQ(columnText(*list, 1), (Texts{"31", "3", "7", "20", "1234567"}));
    EXPECT_EQ(columnText(*list, 3), (Texts{"1000", "", "2000", "1000", "1000"}));
    // A post office missing from the code list leaves its name empty.
    EXPECT_EQ(columnText(*list, 4), (Texts{"Ljubljana", "", "", "Ljubljana", "Ljubljana"}));
    // The codes sort as numbers: 1234567 comes last, whereas as text it would stand before 20.
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1), (Texts{"3", "7", "20", "31", "1234567"}));
    EXPECT_TRUE(list->sortByColumn(2));  // the address, by its value without a key

    // Gives partner 7 a country mark and a tax number. The record is fetched by its code key
    // first, so that put() rewrites the stored partner with its other fields intact.
    auto& partners = file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 7);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
    partners.record().set(u"DRZAVAOZNAKA", QStringLiteral("SI"));
    partners.record().set(u"DAVCNASTEVILKA", QStringLiteral("12345679"));
    ASSERT_EQ(partners.put(), platform::data::Status::Ok);
    ASSERT_EQ(partners.close(), platform::data::Status::Ok);
    // The list is opened anew after the change, so its rows are read with the tax number in place.
    list = openList(browseSFPARTNList());
    ASSERT_TRUE(list->sortByColumn(5));  // by tax number: the blank ones first
    // The mark "SI" and the number "12345679" are stored in two fields and shown joined in one
    // column. The other four partners have neither, so partner 7 ends up last.
    EXPECT_EQ(columnText(*list, 5).back(), QStringLiteral("SI12345679"));
}

TEST_F(PartnerListTest, RatingsFourAndFiveColourTheFirstEightColumns)
{
    auto list = openList(browseSFPARTNList());
    // Row 0 is "cesta" with rating 4 and row 2 is "Čebela" with rating 5. Row 3, "Dom d.o.o.", has
    // rating 1 and shows that a low rating gets no colour, just like the unrated rows 1 and 4.
    const struct {
        int row;  // in the order of names
        QColor background;
        QColor selected;  // the background while highlighted (white text on it)
    } rows[] = {{0, QColor(241, 209, 150), QColor(208, 149, 38)},
                {1, QColor(), QColor()},
                {2, QColor(253, 165, 157), QColor(255, 0, 0)},
                {3, QColor(), QColor()},
                {4, QColor(), QColor()}};
    for (const auto& r : rows) {
        // Ten columns are checked although eight are coloured: columns 8 and 9 must come back
        // without colours even on a rated row. An invalid QColor stands for "no colour of its
        // own".
        for (int c = 0; c < 10; ++c) {
            const CellColours colours = list->cellColours(r.row, c);
            // The text colours depend on this flag alone: black normally and white while
            // highlighted, the same for ratings 4 and 5. Only the backgrounds differ between the
            // two.
            const bool rated = c < 8 && r.background.isValid();
            EXPECT_EQ(colours.background, c < 8 ? r.background : QColor()) << r.row << " " << c;
            EXPECT_EQ(colours.foreground, rated ? QColor(Qt::black) : QColor()) << r.row << " " << c;
            EXPECT_EQ(colours.selectedBackground, c < 8 ? r.selected : QColor()) << r.row << " " << c;
            EXPECT_EQ(colours.selectedForeground, rated ? QColor(Qt::white) : QColor()) << r.row << " " << c;
        }
    }
}

TEST_F(PartnerListTest, TheChosenPartnerIsTheOneTheBufferHoldsAsTheListCloses)
{
    shell::Globals& g = shell::globals();
    auto& partners = file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    // Puts partner 20 into the caller's buffer before the list opens. The two cancelled calls
    // below must leave exactly this record there.
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 20);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);

    // Cancelled: the caller keeps its partner, and the globals name it (the buffer's, as
    // the list closes), not the row the list stood on nor nobody.
    g.SifraIzbranegaPartnerja = 99;
    // No partner has code 99, so finding 20 afterwards proves that closing the list wrote the
    // globals, rather than that they kept an old value.
    g.IzbraniDobavitelj = 99;
    g.NazivIzbranegaPartnerja = QStringLiteral("Prejšnji");
    const QString callers = partners.record().text(u"NAZIV").trimmed();
    ListView* list = call(Request::Select);
    ASSERT_TRUE(list);
    // Moves the highlight off the first row, so the list reads another partner before it closes.
    // Without a move, a list that failed to restore the caller's record would be harder to notice.
    list->controller().down();
    list->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 20);
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 20u);
    EXPECT_EQ(g.IzbraniDobavitelj, 20u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), callers);

    // The close box, after IZBERI had the focus: the caller's partner too.
    g.SifraIzbranegaPartnerja = 99;
    list = call(Request::Select);
    ASSERT_TRUE(list);
    list->controller().down();
    // The focus sits on the select button while the window is closed by its close box, and the
    // answer must still be Cancelled, not a pick.
    list->button(ListAction::Select)->setFocus();
    list->window()->close();
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 20);
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 20u);

    // Completed: the picked partner in the caller's buffer and the globals.
    list = call(Request::Select);
    ASSERT_TRUE(list);
    list->controller().down();
    list->controller().down();  // "Čebela"
    ASSERT_TRUE(list->controller().select());
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Completed);
    // The pick replaces the caller's record: the buffer goes from 20 to 7, and both code globals
    // and the name follow it.
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 7);
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 7u);
    EXPECT_EQ(g.IzbraniDobavitelj, 7u);
    EXPECT_EQ(QString(g.NazivIzbranegaPartnerja).trimmed(), QStringLiteral("Čebela"));

    // A plain list's close leaves the highlighted partner.
    list = call(Request::None);
    ASSERT_TRUE(list);
    // One step down from "cesta" is "Cesta", code 3. The buffer held partner 7 from the pick
    // before, so the 3 expected below can come only from the highlighted row.
    list->controller().down();
    list->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(g.SifraIzbranegaPartnerja, 3u);
    EXPECT_EQ(partners.close(), platform::data::Status::Ok);
}

TEST_F(PartnerListTest, LastCodesInUseUpToTheirBounds)
{
    // Taken from the context's own data, the same data that is handed to lastPartnerCodes() below.
    platform::data::FileAccess& partners = *context_.data().file(u"SFPARTN");
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    const struct {
        std::vector<int> codes;  // the partners, the fixture's removed
        std::uint32_t supplier;
        std::uint32_t customer;
    } cases[] = {
        {{}, 0, 9999},
        {{12, 500}, 12, 9999},
        {{12, 499, 500, 15000}, 499, 15000},
        {{498, 999, 1000, 99999, 100000}, 498, 99999},
    };
    for (const auto& c : cases) {
        partners.record().clear();
        // Goes back to the start of the code key on each pass and erases the partner read there,
        // until reading no longer succeeds. Running out of records is the expected end, hence the
        // quiet report. The first case also clears the fixture's five partners.
        while (partners.setPosition(u"SFPARTN:SIFRAKLJUC") == platform::data::Status::Ok &&
               partners.next(platform::data::Report::Quiet) == platform::data::Status::Ok)
            ASSERT_EQ(partners.erase(), platform::data::Status::Ok);
        for (const int code : c.codes)
            addPartner(code, "Novi");
        const LastPartnerCodes codes = lastPartnerCodes(context_.data());
        // The cases hold 0, 2, 4 and 5 codes, so the size printed on failure tells which one it
        // was.
        EXPECT_EQ(codes.supplier, c.supplier) << c.codes.size();
        EXPECT_EQ(codes.customer, c.customer) << c.codes.size();
    }
    EXPECT_EQ(partners.close(), platform::data::Status::Ok);
}

TEST_F(PartnerListTest, OpeningWorksOutTheLastCodesOnlyWithSubgroupSettingOne)
{
    shell::Globals& g = shell::globals();
    // The 1 and 2 written before each opening are markers that must survive settings 0 and 2. With
    // setting 1 the fixture's codes give 31, the highest under 500, and 9999, because 1234567 lies
    // above the customers' range.
    for (const std::uint32_t setting : {0u, 2u, 1u}) {
        g.PodgrupaDobavitelj = setting;
        g.ZADNJIDOBAVITELJ = 1;
        g.ZADNJIKUPEC = 2;
        ListView* list = call(Request::None);
        ASSERT_TRUE(list);
        list->controller().trigger(ListAction::Close);
        QApplication::processEvents();
        EXPECT_EQ(g.ZADNJIDOBAVITELJ, setting == 1 ? 31u : 1u) << setting;
        EXPECT_EQ(g.ZADNJIKUPEC, setting == 1 ? 9999u : 2u) << setting;
    }
}

TEST_F(PartnerListTest, PartnerFormShowsTheLastCodesAsTheListWorkedThemOut)
{
    shell::Globals& g = shell::globals();
    g.PodgrupaDobavitelj = 1;
    auto list = openList(browseSFPARTNList());
    // These two are added after the list has opened. A form that counted again would show 400 and
    // 12000 instead of the values in the globals.
    addPartner(400, "Dobavitelj");
    addPartner(12000, "Kupec");
    const struct {
        std::uint32_t supplier, customer;
        const char* shown;
    } cases[] = {{31, 9999, "31  9999"}, {0, 0, "  "}};
    for (const auto& c : cases) {
        g.ZADNJIDOBAVITELJ = c.supplier;
        g.ZADNJIKUPEC = c.customer;
        list->trigger(ListAction::Insert);
        FormController& f = form();
        EXPECT_EQ(f.text(f.fieldIndex(u"LOC:ZADNJESIFRE")).trimmed(), QString::fromUtf8(c.shown).trimmed());
        // Opening the form must leave the globals as they were set, which rules out a fresh count
        // behind the display.
        EXPECT_EQ(g.ZADNJIDOBAVITELJ, c.supplier);
        EXPECT_EQ(g.ZADNJIKUPEC, c.customer);
        // The form is cancelled before the next round, so the following insert opens its own form
        // and no partner is added.
        f.cancel();
    }
}

TEST_F(PartnerListTest, InsertOpensThePartnerForm)
{
    auto list = openList(browseSFPARTNList());
    list->trigger(ListAction::Insert);
    FormController& partner = form();
    EXPECT_EQ(partner.declaration().procedure, QStringLiteral("UpdateSFPARTN"));
    EXPECT_EQ(partner.request(), Request::Insert);
    partner.cancel();
    EXPECT_FALSE(anyFormOpen());
    // Still the fixture's five partners: a cancelled insert leaves no row behind.
    EXPECT_EQ(list->rowCount(), 5);
}

TEST_F(PartnerListTest, ToolbarButtonPartnerjiStartsTheList)
{
    // The procedure is installed before the frame is used, so that the button has something to
    // start.
    installPartnerListProcedure();
    // A separate set of globals for the frame, declared ahead of it so that it is destroyed after
    // it.
    shell::Globals globals;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("PARTNERJI"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("  PREGLED POSLOVNIH PARTNERJEV"));
    auto* list = child->findChild<ListView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->controller().rowCount(), 5);
    // Started from the toolbar, the list is for browsing, so it must not offer itself as a picker.
    EXPECT_FALSE(list->controller().selectMode());
    child->close();
}

TEST_F(PartnerListTest, ThroughTheFrameTheSearchReportAndAddressPrintOpen)
{
    installPartnerListProcedure();
    shell::Globals globals;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("PARTNERJI"));
    ASSERT_TRUE(child);
    auto* list = child->findChild<ListView*>();
    ASSERT_TRUE(list);
    // Compares the whole caption, including leading blanks. If no button matches, nothing is
    // clicked and the failure shows up in the check that follows the press.
    const auto press = [list](const QString& caption) {
        for (QPushButton* b : list->extraButtons())
            if (b->text() == caption)
                b->click();
        QApplication::processEvents();
    };

    // " PO VSEBINI": a second MDI child, the search.
    press(QStringLiteral(" PO VSEBINI"));
    const auto children = frame.findChild<QMdiArea*>()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    // The order of the subwindows is not relied on: of the two, the one that is not the list's own
    // window is the search.
    QMdiSubWindow* search = children.back() == child ? children.front() : children.back();
    EXPECT_EQ(search->windowTitle(), QStringLiteral("  ISKANJE POSLOVNIH PARTNERJEV PO 'VSEBINI'"));
    ASSERT_TRUE(search->findChild<QLineEdit*>(QStringLiteral("IskalniNiz")));
    search->close();
    QApplication::processEvents();

    // F5 in the list: the report's options, over the list's window.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // The key goes straight to the table, so the test does not depend on which widget has the
    // focus.
    QApplication::sendEvent(list->table(), &f5);
    QApplication::processEvents();
    OknoIzpisaPartnerjiWindow* options = nullptr;
    // The options window is looked for both among the application's top-level widgets and inside
    // the frame, so the test holds whichever way it is parented. Hidden windows do not count.
    for (auto* w : QApplication::topLevelWidgets())
        if (auto* o = qobject_cast<OknoIzpisaPartnerjiWindow*>(w); o && o->isVisible())
            options = o;
    for (auto* o : frame.findChildren<OknoIzpisaPartnerjiWindow*>())
        if (o->isVisible())
            options = o;
    ASSERT_TRUE(options);
    options->reject();
    QApplication::processEvents();
    child->close();
    QApplication::processEvents();
}

// --- the parts under the list and its own buttons -------------------------------------------

class PartnerListButtonsTest : public PartnerListTest {
protected:
    PartnerListButtonsTest()
    {
        // Both records belong to partner 20, "Dom d.o.o."; the other partners show empty lists
        // below.
        add(u"SFPAROS", {{u"SIFRAPARTNERJA", std::int64_t{20}}, {u"KONTAKTNAOSEBA", QStringLiteral("Ana Kos")},
                         {u"ODDELEKVPODJETJU", QStringLiteral("Nabava")}});
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{20}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                         {u"STEVILKARACUNA", QStringLiteral("051008010000001")}, {u"TIPRACUNA", std::int64_t{1}},
                         {u"BIC", QStringLiteral("ABANSI2X")}, {u"NAZIVBANKE", QStringLiteral("Banka")}});
    }
    // An empty function takes the installed procedure away again. It holds a reference to a test's
    // local Invoices, so it must not stay registered for a later test.
    ~PartnerListButtonsTest() override { shell::installCalledProcedure(kInvoicesOfCustomer, {}); }

    // Finds a button by its exact caption, blanks and ampersand included. A missing one is
    // reported with its caption, and the null lets the caller stop with an assertion.
    static QPushButton* extra(ListView& view, const QString& caption)
    {
        for (QPushButton* b : view.extraButtons())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    // Highlights the partner of that name.
    static void highlight(ListView& view, const QString& name)
    {
        ListController& list = view.controller();
        // Twenty rows are more than the six partners these tests hold at most, so the page has
        // room for the whole list while the loop goes through it.
        list.setPageSize(20);
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 0).trimmed() == name)
                list.highlight(r);
    }

    // The stand-in for the customer's invoices: what it was handed.
    struct Invoices {
        int calls = 0;
        QVariantMap values;
    };
    // Keeps a reference to seen, which must therefore live as long as the call can still be made.
    // The procedure answers Completed at once, so the code behind the button finishes without a
    // window to close.
    void installInvoices(Invoices& seen)
    {
        shell::installCalledProcedure(kInvoicesOfCustomer, [&seen](WindowContext& context, Request, Continuation done) {
            ++seen.calls;
            // A copy of the context's values at the moment of the call; later changes in the
            // context do not alter what the test reads.
            seen.values = context.values;
            done(Response::Completed);
        });
    }

    // Searches under one owner only, which lets a test with two lists tell their period dialogs
    // apart. The visibility check skips a dialog that was dismissed but is still a child.
    static shell::IzborDatumaDialog* periodDialog(const QWidget& owner)
    {
        for (auto* dialog : owner.findChildren<shell::IzborDatumaDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
};

TEST_F(PartnerListButtonsTest, UnderTheListTheHighlightedPartnersFieldsContactsAndAccounts)
{
    shell::globals().NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
    // Differs from the fixture's partners in three telephone fields, the VAT status "P" and
    // SIFRAKIS 1, so that each panel field has something to show.
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{40}}, {u"NAZIV", QStringLiteral("Telefonija")},
                     {u"TELEFON", QStringLiteral("01 111")}, {u"TELEFON2", QStringLiteral("041 222")},
                     {u"TELEFAKS", QStringLiteral("01 333")}, {u"DDV", QStringLiteral("P")},
                     {u"SIFRAKIS", std::int64_t{1}}});
    ListView* view = call(Request::None);
    ASSERT_TRUE(view);
    highlight(*view, QStringLiteral("Telefonija"));
    QWidget* panel = view->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->findChild<QLineEdit*>(panelname::Telefon)->text(), QStringLiteral("01 111"));
    EXPECT_EQ(panel->findChild<QLineEdit*>(panelname::Telefon2)->text(), QStringLiteral("041 222"));
    EXPECT_EQ(panel->findChild<QLineEdit*>(panelname::Telefaks)->text(), QStringLiteral("01 333"));
    EXPECT_TRUE(panel->findChild<QCheckBox*>(panelname::ERacun)->isChecked());
    // The box merely displays the partner's value, so it must stay out of the keyboard's way.
    EXPECT_EQ(panel->findChild<QCheckBox*>(panelname::ERacun)->focusPolicy(), Qt::NoFocus);
    // Collects the captions of the checked buttons rather than testing one, so a second button
    // left checked would fail too.
    QStringList checked;
    for (auto* radio : panel->findChildren<QRadioButton*>())
        if (radio->isChecked())
            checked << radio->text();
    EXPECT_EQ(checked, QStringList{QStringLiteral("Pavšal")});
    auto* firm = panel->findChild<QLineEdit*>(panelname::ZaFirmo);
    EXPECT_EQ(firm->text(), QStringLiteral("Veletrgovina Čuk d.o.o."));
    EXPECT_EQ(firm->toolTip(), QStringLiteral("Naziv uporabnika programa"));
    ASSERT_EQ(view->childViews().size(), 2u);
    EXPECT_TRUE(columnText(view->childViews()[0]->controller(), 0).empty());

    highlight(*view, QStringLiteral("Dom d.o.o."));
    // Moving to a partner without these values must clear the panel, not leave the previous
    // partner's telephone and tick standing.
    EXPECT_EQ(panel->findChild<QLineEdit*>(panelname::Telefon)->text(), QString());
    EXPECT_FALSE(panel->findChild<QCheckBox*>(panelname::ERacun)->isChecked());
    ListController& contacts = view->childViews()[0]->controller();
    ListController& accounts = view->childViews()[1]->controller();
    EXPECT_EQ(columnText(contacts, 0), (Texts{"Ana Kos"}));
    // The stored digits 051008010000001 are shown in groups of four, four, four and three.
    EXPECT_EQ(columnText(accounts, 0), (Texts{"0510-0801-0000-001"}));
    EXPECT_EQ(columnText(accounts, 1), (Texts{"DA"}));
    // The contact list has no buttons; the account list's call the account form.
    EXPECT_FALSE(contacts.isAvailable(ListAction::Insert));
    EXPECT_FALSE(view->childViews()[0]->button(ListAction::Insert)->isVisible());
    EXPECT_EQ(view->childViews()[1]->button(ListAction::Insert)->text(), QStringLiteral("&Dodaj"));
    view->childViews()[1]->button(ListAction::Insert)->click();
    QApplication::processEvents();
    FormController& account = form();
    EXPECT_EQ(account.declaration().procedure, QStringLiteral("UpdateSFPARRA"));
    EXPECT_EQ(account.request(), Request::Insert);
    // The new account already carries the highlighted partner's code, taken over from the list
    // above it.
    EXPECT_EQ(account.file().record().integer(u"SIFRAPARTNERJA"), 20);
    account.cancel();
    QApplication::processEvents();
    view->controller().trigger(ListAction::Close);
    QApplication::processEvents();
}

TEST_F(PartnerListButtonsTest, FakturePeriodThenTheInvoicesOfTheHighlightedPartner)
{
    // A value that is not the highlighted partner's code, so a change on cancelling would be
    // noticed.
    shell::globals().OdSifreStranke = 3;
    Invoices seen;
    ListView* view = call(Request::None);
    ASSERT_TRUE(view);
    highlight(*view, QStringLiteral("Dom d.o.o."));
    QPushButton* f9 = extra(*view, QStringLiteral(" FAKTURE      [F9]"));
    ASSERT_TRUE(f9);
    EXPECT_EQ(f9->toolTip(), QStringLiteral("Prgegled faktur izbranega partnerja"));
    EXPECT_FALSE(f9->isEnabled());  // nothing installed under the invoices' name yet
    installInvoices(seen);
    // The button's state is worked out again on a refresh; installing the procedure is not checked
    // on its own.
    view->controller().refresh();
    EXPECT_TRUE(f9->isEnabled());

    // Cancelled: nothing opens, the customer code stays.
    f9->click();
    shell::IzborDatumaDialog* period = periodDialog(caller_);
    ASSERT_TRUE(period);
    period->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(shell::globals().OdSifreStranke, 3u);

    // Confirmed: the highlighted partner and the period go with the call.
    f9->click();
    period = periodDialog(caller_);
    ASSERT_TRUE(period);
    // The dates are typed as day, month and year, and reach the invoices as day numbers, compared
    // below through dayFromCivil().
    period->fromEntry()->setText(QStringLiteral("01.02.2026"));
    period->toEntry()->setText(QStringLiteral("28.02.2026"));
    period->continueButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.values.value(QStringLiteral("GLO:OdSifreStranke")).toUInt(), 20u);
    EXPECT_EQ(seen.values.value(QStringLiteral("GLO:OdDatuma")).toInt(), platform::dayFromCivil(2026, 2, 1));
    EXPECT_EQ(seen.values.value(QStringLiteral("GLO:DoDatuma")).toInt(), platform::dayFromCivil(2026, 2, 28));
    // The partner's code is handed over twice: among the context's values and in the shared
    // global, which the cancelled round above left at 3.
    EXPECT_EQ(shell::globals().OdSifreStranke, 20u);
    view->controller().trigger(ListAction::Close);
    QApplication::processEvents();
}

TEST_F(PartnerListButtonsTest, TwoListsInTwoContextsOpenTheirOwnPartnersInvoices)
{
    Invoices seen;
    installInvoices(seen);
    QWidget otherWindow;
    otherWindow.show();
    // A second context over the same environment with its own window and values, as when two lists
    // are open side by side.
    WindowContext other(env_, QStringLiteral("other"));
    other.window = &otherWindow;
    ListView* first = call(Request::None);
    ASSERT_TRUE(first);
    highlight(*first, QStringLiteral("Dom d.o.o."));
    other.zahtevaOkna = Request::None;
    BrowseSFPARTN(other, Request::None, {});
    ListView* second = otherWindow.findChild<ListView*>();
    ASSERT_TRUE(second);
    highlight(*second, QStringLiteral("Čebela"));

    // Both period dialogs are open before either is answered, and the second is confirmed first. A
    // partner kept in one shared place would be 7 for both calls; the expected result is 7 and
    // then 20.
    extra(*first, QStringLiteral(" FAKTURE      [F9]"))->click();
    extra(*second, QStringLiteral(" FAKTURE      [F9]"))->click();
    shell::IzborDatumaDialog* secondPeriod = periodDialog(otherWindow);
    shell::IzborDatumaDialog* firstPeriod = periodDialog(caller_);
    ASSERT_TRUE(firstPeriod && secondPeriod);
    secondPeriod->continueButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.values.value(QStringLiteral("GLO:OdSifreStranke")).toUInt(), 7u);
    firstPeriod->continueButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.values.value(QStringLiteral("GLO:OdSifreStranke")).toUInt(), 20u);
    // Each context keeps the partner its own list handed on.
    EXPECT_EQ(other.values.value(QStringLiteral("GLO:OdSifreStranke")).toUInt(), 7u);
    EXPECT_EQ(context_.values.value(QStringLiteral("GLO:OdSifreStranke")).toUInt(), 20u);
    for (ListView* v : {first, second})
        v->controller().trigger(ListAction::Close);
    QApplication::processEvents();
    other.window = nullptr;
}

TEST_F(PartnerListButtonsTest, PickersInTwoContextsKeepTheirOwnCallersBuffer)
{
    QWidget otherWindow;
    otherWindow.show();
    WindowContext other(env_, QStringLiteral("other"));
    other.window = &otherWindow;
    std::optional<Response> otherAnswer;
    // This picker opens first and stays open while the other one picks and closes, so a caller's
    // record kept in common would be overwritten in between.
    ListView* mine = call(Request::Select);
    ASSERT_TRUE(mine);
    BrowseSFPARTN(other, Request::Select, [&otherAnswer](Response r) { otherAnswer = r; });
    ListView* theirs = otherWindow.findChild<ListView*>(QString(), Qt::FindChildrenRecursively);
    ASSERT_TRUE(theirs);
    highlight(*theirs, QStringLiteral("Zadnji"));
    ASSERT_TRUE(theirs->controller().select());
    QApplication::processEvents();
    ASSERT_EQ(otherAnswer, Response::Completed);
    EXPECT_EQ(other.data().file(u"SFPARTN")->record().integer(u"SIFRA"), 1234567);
    highlight(*mine, QStringLiteral("Dom d.o.o."));
    ASSERT_TRUE(mine->controller().select());
    QApplication::processEvents();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(file(u"SFPARTN").record().integer(u"SIFRA"), 20);
    // Repeated after the first context's pick, to show that picking 20 there did not reach the
    // other context's buffer.
    EXPECT_EQ(other.data().file(u"SFPARTN")->record().integer(u"SIFRA"), 1234567);
    EXPECT_EQ(shell::globals().SifraIzbranegaPartnerja, 20u);  // shared: the last pick
    other.window = nullptr;
}

TEST_F(PartnerListButtonsTest, ButtonsOpenTheReportTheSearchAndTheAddressPrint)
{
    ListView* view = call(Request::None);
    ASSERT_TRUE(view);
    QPushButton* report = extra(*view, QStringLiteral("I&ZPIS      [F5]"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->toolTip(), QStringLiteral("Izpis seznama poslovnih partnerjev"));
    report->click();
    QApplication::processEvents();
    auto* options = caller_.findChild<OknoIzpisaPartnerjiWindow*>();
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->isVisible());
    options->reject();
    QApplication::processEvents();

    QPushButton* address = extra(*view, QStringLiteral("NASLOVI   na A4"));
    ASSERT_TRUE(address);
    EXPECT_EQ(address->toolTip(), QStringLiteral("Naziv in naslov na A4"));
    address->click();
    QApplication::processEvents();
    // The address print is recognised by its window title among the visible dialogs, as the
    // options window closed above may still be a child.
    QDialog* print = nullptr;
    for (QDialog* d : caller_.findChildren<QDialog*>())
        if (d->isVisible() && d->windowTitle() == QStringLiteral(" IZPIS NAZIVA -  NASLOVA KUPCA"))
            print = d;
    ASSERT_TRUE(print);
    print->reject();
    QApplication::processEvents();

    // The search starts as a window of its own.
    QString started;
    // Replaces the real start of a window by a recorder that returns true, as if the window had
    // started. It refers to the local string, so it is removed again before the test ends.
    shell::installWindowStarter([&started](const QString& procedure, const QVariantMap&, shell::ProcedureFactory) {
        started = procedure;
        return true;
    });
    QPushButton* search = extra(*view, QStringLiteral(" PO VSEBINI"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->toolTip(), QStringLiteral("Iskanje partnerjev po izbranen iskalnem nizu"));
    search->click();
    EXPECT_EQ(started, QStringLiteral("BrowseSFPARTNVsebina"));
    shell::installWindowStarter({});
    view->controller().trigger(ListAction::Close);
    QApplication::processEvents();
}

TEST_F(PartnerListButtonsTest, ViewModeHasNoChangingButtons)
{
    ListView* view = call(Request::View);
    ASSERT_TRUE(view);
    // The view request also has to reach the account list below, which otherwise has a working
    // insert button.
    for (const ListAction action : {ListAction::Insert, ListAction::Change, ListAction::Delete})
        EXPECT_FALSE(view->controller().isAvailable(action));
    ASSERT_EQ(view->childViews().size(), 2u);
    EXPECT_FALSE(view->childViews()[1]->controller().isAvailable(ListAction::Insert));
    view->controller().trigger(ListAction::Close);
    QApplication::processEvents();
}

}  // namespace test_partnerlist
