// The delivery-note lists: which notes they show (their own context only, the choice
// of "Izbor dobavnic :" with its settings key, one note), the last note first, the
// looked-up columns and colours, the lines with their totals in both roundings, the
// closed-date test before the header form (the note's own warehouse, read when the
// test runs) and the tests before the line form.

#include <optional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "delivery/customerchange.h"
#include "delivery/invoicetransfer.h"
#include "delivery/noteselection.h"
#include "notefixture.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "support/frametest.h"

namespace test_notelist {

using delivery::NoteChoice;
using delivery::NoteList;
using delivery::NoteListKind;
using namespace platform::ui;
using namespace notetest;
using Numbers = std::vector<int>;

class NoteListTest : public NoteTest {
protected:
    NoteListTest()
    {
        // Kind 31 in warehouse 1: 1 open, 2 transferred and linked, 3 open, 4 closed (dated
        // before the closed-to date), 5 transferred without a link.
        note({.number = 1});
        note({.number = 2, .partner = 200, .transferred = 1, .invoice = 41});
        note({.number = 3, .partner = 300});
        note({.number = 4, .date = kBefore});
        note({.number = 5, .transferred = 1});
        // What no list of kind 31 in warehouse 1 of sales type V shows.
        note({.unit = 2, .number = 6});
        note({.kind = 33, .number = 7});
        note({.sales = "M", .number = 8});
        note({.mark = "N", .kind = 31, .number = 9});
        line(1, 31, 1, 1, "2", "10", "0", "22", "4");
        line(1, 31, 1, 2, "1", "5", "100", "22", "3");
    }

    OpenList open(NoteListKind kind = NoteListKind::Selection, int unit = 1, int noteKind = 31)
    {
        return openNotes(kind, listValues("V", noteKind, unit));
    }

    void setChoice(const char* value)
    {
        ASSERT_TRUE(platform::Settings(std::make_shared<platform::IniFile>(ini()))
                        .write(QStringLiteral("SPLOŠNO"), QStringLiteral("PregledDobavnic"), QString::fromUtf8(value)));
    }
    QString storedChoice() const
    {
        return platform::Settings(std::make_shared<platform::IniFile>(ini()))
            .readText(QStringLiteral("SPLOŠNO"), QStringLiteral("PregledDobavnic"), QStringLiteral("-"));
    }

    static int columnOf(NoteList& list, const char* heading)
    {
        const auto& cols = list.noteDeclaration().columns;
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << heading;
        return 0;
    }
    static int lineColumnOf(NoteList& list, const char* heading)
    {
        const auto& cols = list.lines().declaration().columns;
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].heading == QString::fromUtf8(heading))
                return int(i);
        ADD_FAILURE() << heading;
        return 0;
    }
    // Highlights the note of a number on the page.
    static void highlightNote(NoteList& list, int number)
    {
        for (int r = 0; r < list.notes().rowCount(); ++r)
            if (list.notes().rowRecord(r).integer(u"STEVILKADOKUMENTA") == number)
                return list.notes().highlight(r);
        ADD_FAILURE() << "no note " << number;
    }
};

TEST_F(NoteListTest, TheChoiceOfNotesAndItsSettingsKey)
{
    const struct {
        const char* stored;  // nullptr: no key
        Numbers shown;
        const char* written;
    } cases[] = {
        {nullptr, {1, 3, 4}, "3"},
        {"3", {1, 3, 4}, "3"},
        {"2", {2, 5}, "2"},
        {"1", {1, 2, 3, 4, 5}, "1"},
        {"7", {1, 2, 3, 4, 5}, "7"},  // another value: no filter
    };
    for (const auto& c : cases) {
        for (NoteListKind kind : {NoteListKind::Selection, NoteListKind::Toolbar}) {
            SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "none") << " " << int(kind));
            QFile::remove(ini());
            if (c.stored)
                setChoice(c.stored);
            auto l = open(kind);
            EXPECT_EQ(numbers(l->notes()), c.shown);
            l.list.reset();
            EXPECT_EQ(storedChoice(), QString::fromUtf8(c.written));
        }
    }
    // Never another kind, warehouse, mark or sales type, whatever the choice; a choice
    // made is written back.
    auto l = open();
    const struct {
        NoteChoice choice;
        Numbers shown;
    } choices[] = {{NoteChoice::All, {1, 2, 3, 4, 5}}, {NoteChoice::Transferred, {2, 5}},
                   {NoteChoice::NotTransferred, {1, 3, 4}}, {NoteChoice::Transferred, {2, 5}}};
    for (const auto& c : choices) {
        l->choose(c.choice);
        EXPECT_EQ(numbers(l->notes()), c.shown);
        EXPECT_EQ(l->notes().highlighted(), int(c.shown.size()) - 1);  // on the last note
    }
    l.list.reset();
    EXPECT_EQ(storedChoice(), u"2");
}

TEST_F(NoteListTest, OpensOnTheLastNoteAndPagesThroughAFilterThatPassesFewNotes)
{
    // 100 more notes of which every tenth is not transferred.
    for (int n = 10; n < 110; ++n)
        note({.number = n, .transferred = n % 10 == 0 ? 0 : 1});
    auto l = open();
    ListController& notes = l->notes();
    ASSERT_EQ(notes.rowCount(), 10);
    EXPECT_EQ(notes.highlighted(), 9);
    EXPECT_EQ(numbers(notes), (Numbers{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    notes.pageUp();
    EXPECT_EQ(numbers(notes), (Numbers{1, 3, 4, 10, 20, 30, 40, 50, 60, 70}));
    // The number locator: the first note at or after the number typed so far.
    notes.end();
    notes.locatorKey(u'5');
    EXPECT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), 10);
    notes.locatorKey(u'5');
    EXPECT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), 60);
    notes.locatorBackspace();
    notes.locatorKey(u'0');
    EXPECT_EQ(notes.rowRecord(notes.highlighted()).integer(u"STEVILKADOKUMENTA"), 50);
}

TEST_F(NoteListTest, StartedOnOneNoteShowsItUntilAChoiceIsMade)
{
    QVariantMap values = listValues("V", 31, 1);
    values.insert(QStringLiteral("GLO:FilterDokumenta"), 1);
    values.insert(QStringLiteral("GLO:StevilkaDokumenta"), 2);  // transferred, under " NE-PRENESENE"
    auto one = openNotes(NoteListKind::Selection, values);
    EXPECT_TRUE(one->oneNote());
    EXPECT_EQ(numbers(one->notes()), Numbers{2});
    one->choose(NoteChoice::NotTransferred);
    EXPECT_FALSE(one->oneNote());
    EXPECT_EQ(numbers(one->notes()), (Numbers{1, 3, 4}));
    // The next list opened as usual shows its choice's notes.
    auto next = open();
    EXPECT_EQ(numbers(next->notes()), (Numbers{1, 3, 4}));
}

TEST_F(NoteListTest, RowsShowTheirPartnerRepresentativeAndInvoiceLinkAndTransferredRowsArePaleGreen)
{
    setChoice("1");
    auto l = open();
    ListController& notes = l->notes();
    ASSERT_EQ(numbers(notes), (Numbers{1, 2, 3, 4, 5}));
    auto cells = [&](const char* heading) { return testsupport::WindowTest::columnText(notes, columnOf(*l, heading)); };
    EXPECT_EQ(cells("Kupec"), texts({"Kupec Prvi", "Kupec e-račun", "Kupec Neplačnik", "Kupec Prvi", "Kupec Prvi"}));
    EXPECT_EQ(cells("DDV"), texts({"", "", "NI", "", ""}));
    EXPECT_EQ(cells("e-R"), texts({"", "DA", "", "", ""}));
    EXPECT_EQ(cells("Izdelal(a)"), std::vector<QString>(5, QStringLiteral("Ana Referent")));
    EXPECT_EQ(cells("Številka dokumenta"), texts({"", "41", "", "", ""}));
    EXPECT_EQ(cells("Rac Vrsta Prometa"), texts({"", "51", "", "", ""}));
    for (int r = 0; r < notes.rowCount(); ++r) {
        const bool transferred = notes.rowRecord(r).integer(u"PRENOSNARACUN") == 1;
        const CellColours c = notes.cellColours(r, 0);
        EXPECT_EQ(c.background, transferred ? QColor(228, 250, 232) : QColor()) << r;
        // highlighted: white on green
        EXPECT_EQ(c.selectedForeground, transferred ? QColor(Qt::white) : QColor()) << r;
        EXPECT_EQ(c.selectedBackground, transferred ? QColor(0, 128, 64) : QColor()) << r;
    }
    highlightNote(*l, 2);
    EXPECT_EQ(l->invoiceNumber(), 41);
    highlightNote(*l, 5);
    EXPECT_EQ(l->invoiceNumber(), 0);
}

TEST_F(NoteListTest, LinesAndTotalsOfTheHighlightedNote)
{
    auto l = open();
    highlightNote(*l, 1);
    EXPECT_EQ(l->lines().rowCount(), 2);
    const invoices::ListTotals& t = l->totals();
    EXPECT_EQ(t.lines, 2);
    EXPECT_EQ(t.net, d("20.00"));    // the 100 % discount line is worth nothing
    EXPECT_EQ(t.gross, d("24.40"));
    EXPECT_EQ(t.costValue, d("11.0000"));  // but keeps its purchase value
    EXPECT_EQ(testsupport::WindowTest::columnText(l->lines(), lineColumnOf(*l, "Nabav.vred.")),
              texts({"8,0000", "3,0000"}));
    // A note without lines.
    highlightNote(*l, 3);
    EXPECT_EQ(l->lines().rowCount(), 0);
    EXPECT_EQ(l->totals().lines, 0);
    EXPECT_TRUE(l->totals().net.isZero());
    EXPECT_TRUE(l->totals().gross.isZero());
}

TEST_F(NoteListTest, TwoLinesOf1005SumTo202InOneListAndShow201InTheOther)
{
    line(1, 31, 3, 1, "1", "1.005", "0", "0");
    line(1, 31, 3, 2, "1", "1.005", "0", "0");
    const struct {
        NoteListKind kind;
        const char* net;
    } cases[] = {{NoteListKind::Selection, "2.02"}, {NoteListKind::Toolbar, "2.0100"}};
    for (const auto& c : cases) {
        auto l = open(c.kind);
        highlightNote(*l, 3);
        EXPECT_EQ(l->totals().net, d(c.net));
        EXPECT_EQ(l->totals().lines, 2);
    }
}

TEST_F(NoteListTest, OwnUseKindAndCostCentres)
{
    note({.kind = 32, .number = 1});
    auto own = open(NoteListKind::Selection, 1, 32);
    EXPECT_TRUE(own->ownUse());
    EXPECT_FALSE(own->showsCostCentre());
    EXPECT_EQ(own->kindDescription(), u"Lastna raba");
    EXPECT_EQ(own->warehouseType(), u"VELEPRODAJA");
    auto plain = open();
    EXPECT_FALSE(plain->ownUse());
    shell::globals().UPORABASTRM = 1;
    auto withCentres = open();
    EXPECT_TRUE(withCentres->showsCostCentre());
}

TEST_F(NoteListTest, ClickSortByNumberDatePartnerAndCustomersNameWithinTheRangeInTheSelectionsListOnly)
{
    setChoice("1");
    auto l = open();
    EXPECT_TRUE(l->notes().sortByColumn(columnOf(*l, "Datum")));
    l->notes().home();
    EXPECT_EQ(numbers(l->notes()), (Numbers{4, 1, 2, 3, 5}));  // 4 dated earlier
    EXPECT_TRUE(l->notes().sortByColumn(columnOf(*l, "Partner")));
    l->notes().home();
    EXPECT_EQ(numbers(l->notes()).size(), 5u);
    EXPECT_EQ(numbers(l->notes())[3], 2);  // partner 200
    EXPECT_EQ(numbers(l->notes())[4], 3);  // partner 300
    EXPECT_TRUE(l->notes().sortByColumn(columnOf(*l, "Kupec")));
    l->notes().home();
    // "Kupec e-račun" (200), "Kupec Neplačnik" (300), "Kupec Prvi" (100)
    EXPECT_EQ(numbers(l->notes()), (Numbers{2, 3, 1, 4, 5}));
    auto plain = open(NoteListKind::Toolbar);
    EXPECT_FALSE(plain->notes().sortByColumn(columnOf(*plain, "Datum")));
}

TEST_F(NoteListTest, TheInvoiceNumberColumnSortsByTheFirstLinkItShowsBothWays)
{
    setChoice("1");
    // Note 3 went to invoice 90 and later to invoice 7: the list shows the first link.
    for (const int invoice : {90, 7})
        add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{
                           .sales = "V", .invoiceNumber = invoice, .noteMark = "I", .noteKind = 31, .noteNumber = 3,
                           .noteUnit = 1}));
    auto l = open();
    ListController& notes = l->notes();
    const int invoice = columnOf(*l, "Številka dokumenta");
    ASSERT_TRUE(notes.sortByColumn(invoice));
    notes.home();
    EXPECT_EQ(numbers(notes), (Numbers{1, 4, 5, 2, 3}));  // the notes without a link first
    EXPECT_EQ(testsupport::WindowTest::columnText(notes, invoice), texts({"", "", "", "41", "90"}));
    ASSERT_TRUE(notes.sortByColumn(invoice));
    notes.home();
    EXPECT_EQ(numbers(notes), (Numbers{3, 2, 5, 4, 1}));
}

TEST_F(NoteListTest, TheHeaderFormIsCalledAfterTheClosedDateTestOfTheNotesOwnWarehouse)
{
    setChoice("1");
    uninstall(QStringLiteral("UpdateDOKUMENTDobavnica"));
    auto l = open();
    // Not installed: the buttons are disabled and nothing is called.
    EXPECT_FALSE(l->notes().isEnabled(ListAction::Insert));
    EXPECT_FALSE(l->notes().isEnabled(ListAction::Change));
    CalledWindow form;
    install(QStringLiteral("UpdateDOKUMENTDobavnica"), form);
    EXPECT_TRUE(l->notes().isEnabled(ListAction::Insert));
    EXPECT_TRUE(l->notes().isEnabled(ListAction::Change));
    EXPECT_TRUE(l->notes().isEnabled(ListAction::Delete));

    const struct {
        int number;
        Request request;
        bool called;
    } cases[] = {
        {1, Request::Change, true},
        {1, Request::Delete, true},
        {4, Request::Change, false},  // dated before the closed-to date
        {4, Request::Delete, false},
        {4, Request::View, true},
        {4, Request::Insert, true},   // a new note is never refused for the highlighted one
        {2, Request::Change, true},   // transferred: the form decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << int(c.request));
        messages_.clear();
        form.calls.clear();
        highlightNote(*l, c.number);
        l->callHeaderForm(c.request);
        EXPECT_EQ(form.calls.size(), c.called ? 1u : 0u);
        if (c.called) {
            EXPECT_EQ(form.calls[0].request, c.request);
            if (c.request != Request::Insert) {
                EXPECT_EQ(form.calls[0].number, c.number);
            }
            EXPECT_TRUE(messages_.shown().empty());
        } else {
            ASSERT_EQ(messages_.shown().size(), 1u);
            EXPECT_EQ(messages_.shown()[0].title, u"OBVESTILO");
            EXPECT_EQ(messages_.shown()[0].text, u"Dokument je že zaključen, |zato postavk ne moreš popravljati !");
        }
    }
}

TEST_F(NoteListTest, TheClosedToDateIsTheWarehousesAsStoredWhenTheTestRuns)
{
    // A list opened from the toolbar, with no selection window used before.
    auto toolbar = open(NoteListKind::Toolbar);
    CalledWindow form;
    install(QStringLiteral("UpdateDOKUMENTDobavnica"), form);
    highlightNote(*toolbar, 4);
    toolbar->callHeaderForm(Request::Change);
    EXPECT_TRUE(form.calls.empty());
    // Another list of an open warehouse, opened after: its own date (none) holds.
    note({.unit = 2, .number = 1, .date = kBefore});
    auto open2 = open(NoteListKind::Selection, 2);
    highlightNote(*open2, 1);
    open2->callHeaderForm(Request::Change);
    EXPECT_EQ(form.calls.size(), 1u);
    // The warehouse closed meanwhile: the open list refuses from now on.
    runSql(QStringLiteral("UPDATE SFENOTE SET PROMETZAKLJUCENDODATUMA = %1 WHERE ENOTA = 2").arg(kClosedTo).toUtf8().constData());
    open2->callHeaderForm(Request::Change);
    EXPECT_EQ(form.calls.size(), 1u);
    // And the first warehouse opened again: its list changes note 4.
    runSql("UPDATE SFENOTE SET PROMETZAKLJUCENDODATUMA = 0 WHERE ENOTA = 1");
    toolbar->callHeaderForm(Request::Change);
    EXPECT_EQ(form.calls.size(), 2u);
}

TEST_F(NoteListTest, TwoListsKeepTheirOwnContext)
{
    note({.unit = 2, .kind = 37, .number = 1});
    auto first = open(NoteListKind::Selection, 1, 31);
    auto second = open(NoteListKind::Selection, 2, 37);
    // A later change of the shared globals reaches neither.
    shell::globals().VrstaPrometa = 33;
    shell::globals().Enota = 9;
    first->notes().refresh();
    second->notes().refresh();
    EXPECT_EQ(first->context().vrstaPrometa, 31);
    EXPECT_EQ(first->context().enota, 1);
    EXPECT_EQ(first->context().zakljucenoDoDatuma, kClosedTo);
    EXPECT_EQ(second->context().vrstaPrometa, 37);
    EXPECT_EQ(second->context().enota, 2);
    EXPECT_EQ(second->context().zakljucenoDoDatuma, platform::kNoDate);
    EXPECT_EQ(numbers(first->notes()), (Numbers{1, 3, 4}));
    EXPECT_EQ(numbers(second->notes()), Numbers{1});
    // The header form gets each list's own context.
    CalledWindow form;
    install(QStringLiteral("UpdateDOKUMENTDobavnica"), form);
    first->callHeaderForm(Request::Insert);
    second->callHeaderForm(Request::Insert);
    ASSERT_EQ(form.calls.size(), 2u);
    EXPECT_EQ(shell::DocumentContext::from(form.calls[0].values).vrstaPrometa, 31);
    EXPECT_EQ(shell::DocumentContext::from(form.calls[1].values).vrstaPrometa, 37);
    EXPECT_EQ(shell::DocumentContext::from(form.calls[1].values).enota, 2);
}

TEST_F(NoteListTest, TheLineFormAfterTheTestsOfAClosedAndATransferredNote)
{
    setChoice("1");
    uninstall(QStringLiteral("UpdateDOKPROMEDobavnica"));
    auto l = open();
    EXPECT_FALSE(l->lines().isEnabled(ListAction::Insert));
    CalledWindow form;
    install(QStringLiteral("UpdateDOKPROMEDobavnica"), form);
    EXPECT_TRUE(l->lines().isEnabled(ListAction::Insert));
    const struct {
        int number;
        const char* refusal;  // nullptr: the form is called
    } cases[] = {
        {1, nullptr},
        {4, "Dokument je že zaključen, |zato ga ne moreš spreminjati !"},
        {2, " Dobavnica je že PRENESENA na račun,| zato je ne moreš več spreminjati !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        messages_.clear();
        form.calls.clear();
        highlightNote(*l, c.number);
        l->callLineForm(Request::Insert);
        EXPECT_EQ(form.calls.size(), c.refusal ? 0u : 1u);
        if (c.refusal) {
            ASSERT_EQ(messages_.shown().size(), 1u);
            EXPECT_EQ(messages_.shown()[0].text, QString::fromUtf8(c.refusal));
        }
    }
    // A note transferred by another station after the list read it.
    highlightNote(*l, 1);
    runSql("UPDATE DOKUMENT SET PRENOSNARACUN = 1 WHERE STEVILKADOKUMENTA = 1 AND ENOTA = 1 AND "
           "VRSTAPROMETA = 31 AND VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'I'");
    form.calls.clear();
    l->lines().highlight(0);
    l->callLineForm(Request::Change);
    EXPECT_TRUE(form.calls.empty());
}

// The line buttons, "Kupec <->" and "  PRENOS V RAČUN" tell a note they refuse as they
// receive the focus (ListController::check, which the view runs on Tab and a click), and
// the focus goes back to the rows; their presses are refused with the same one message.
TEST_F(NoteListTest, TheLineCustomerAndTransferButtonsTellARefusedNoteAsTheyReceiveTheFocus)
{
    setChoice("1");
    // Lines on the closed and the transferred note, so that each has a line to change.
    line(1, 31, 4, 1, "1", "5", "0", "22", "4");
    line(1, 31, 2, 1, "1", "5", "0", "22", "4");
    CalledWindow lineForm, transferWindow;
    install(QStringLiteral("UpdateDOKPROMEDobavnica"), lineForm);
    install(delivery::transfer::kSettingsWindow, transferWindow);
    auto l = open();
    auto extra = [&l](const QString& caption) -> const ListExtraButton& {
        for (const ListExtraButton& b : l->noteDeclaration().extraButtons)
            if (b.caption == caption)
                return b;
        ADD_FAILURE() << caption.toStdString();
        return l->noteDeclaration().extraButtons.front();
    };
    const ListExtraButton& customer = extra(delivery::customerchange::kButton);
    const ListExtraButton& transfer = extra(delivery::transfer::kButton);
    const QString closed = delivery::notelist::kClosedLineText;
    const QString invoiced = delivery::notelist::kTransferredLineText;
    const struct {
        int note;
        QString lines;     // the line buttons' refusal; empty: they pass
        QString customer;  // "Kupec <->"'s
        QString transfer;  // the transfer's
    } cases[] = {
        {1, {}, {}, {}},
        {3, {}, {}, delivery::transfer::kNoLines},
        {4, closed, delivery::customerchange::kClosed, {}},
        {2, invoiced, {}, delivery::transfer::kAlreadyTransferred},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        highlightNote(*l, c.note);
        auto told = [this](ButtonCheck verdict, const QString& refusal) {
            EXPECT_EQ(verdict, refusal.isEmpty() ? ButtonCheck::Passes : ButtonCheck::Refused);
            const auto shown = messages_.shown();
            EXPECT_EQ(shown.size(), refusal.isEmpty() ? 0u : 1u);
            if (!refusal.isEmpty() && !shown.empty()) {
                EXPECT_EQ(shown.back().text, refusal);
            }
            messages_.clear();
        };
        for (const ListAction action : {ListAction::Insert, ListAction::Change, ListAction::Delete}) {
            const int moves = rowFocusMoves(l->lines());
            told(l->lines().check(action), c.lines);
            EXPECT_EQ(rowFocusMoves(l->lines()) - moves, c.lines.isEmpty() ? 0 : 1);
        }
        const int moves = rowFocusMoves(l->notes());
        told(l->notes().check(customer), c.customer);
        told(l->notes().check(transfer), c.transfer);
        EXPECT_EQ(rowFocusMoves(l->notes()) - moves, int(!c.customer.isEmpty()) + int(!c.transfer.isEmpty()));
        // The press: the same one message, nothing called.
        if (!c.lines.isEmpty()) {
            l->lines().trigger(ListAction::Insert);
            told(ButtonCheck::Refused, c.lines);
            EXPECT_TRUE(lineForm.calls.empty());
        }
        if (!c.transfer.isEmpty()) {
            l->notes().press(transfer);
            told(ButtonCheck::Refused, c.transfer);
            EXPECT_TRUE(transferWindow.calls.empty());
        }
    }
}

// A note both closed and transferred is told both as a line button receives the focus;
// a press of "  PRENOS V RAČUN" that its check refuses reads the notes again when the
// setting says so, a refusal as the focus arrives does not.
TEST_F(NoteListTest, AClosedTransferredNoteIsToldBothAndARefusedTransferPressRefreshesTheNotes)
{
    setChoice("1");
    note({.number = 10, .date = kBefore, .transferred = 1});
    CalledWindow lineForm;
    install(QStringLiteral("UpdateDOKPROMEDobavnica"), lineForm);
    auto l = open();
    highlightNote(*l, 10);
    EXPECT_EQ(l->lines().check(ListAction::Insert), ButtonCheck::Refused);
    const auto shown = messages_.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, delivery::notelist::kClosedLineText);
    EXPECT_EQ(shown[1].text, delivery::notelist::kTransferredLineText);

    CalledWindow transferWindow;
    install(delivery::transfer::kSettingsWindow, transferWindow);
    const ListExtraButton* transfer = nullptr;
    for (const ListExtraButton& b : l->noteDeclaration().extraButtons)
        if (b.caption == delivery::transfer::kButton)
            transfer = &b;
    ASSERT_TRUE(transfer);
    const std::uint16_t refresh = shell::globals().OSVEZITEVDOK;
    for (const std::uint16_t setting : {std::uint16_t{0}, std::uint16_t{1}}) {
        SCOPED_TRACE(setting);
        shell::globals().OSVEZITEVDOK = setting;
        l->notes().end();
        highlightNote(*l, 10);
        const int before = l->notes().rowCount();
        // Another station adds a note.
        note({.number = 20 + setting});
        EXPECT_EQ(l->notes().check(*transfer), ButtonCheck::Refused);  // the focus arriving
        EXPECT_EQ(l->notes().rowCount(), before);
        l->notes().press(*transfer);
        EXPECT_TRUE(transferWindow.calls.empty());
        EXPECT_EQ(l->notes().rowCount(), before + setting);
    }
    // A transfer window left without a transfer: read again too.
    highlightNote(*l, 1);
    const int before = l->notes().rowCount();
    note({.number = 30});
    l->notes().press(*transfer);
    EXPECT_EQ(transferWindow.calls.size(), 1u);
    EXPECT_EQ(l->notes().rowCount(), before + 1);
    shell::globals().OSVEZITEVDOK = refresh;
}

TEST_F(NoteListTest, ANewLineFromTheListLandsOnTheHighlightedNoteWhateverTheNoteBufferHolds)
{
    setChoice("1");
    add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("P")}, {u"KRATEKNAZIV", QStringLiteral("Izdelek P")},
                     {u"VRSTAIZDELKA", QStringLiteral("B")}, {u"MERSKAENOTA", std::int64_t{1}},
                     {u"DAVEK", std::int64_t{1}}, {u"CENABREZDDV", d("20")}});
    add(u"ZALOGA", {{u"EAN", QStringLiteral("P")}, {u"ENOTA", std::int64_t{1}}, {u"ZALOGA", d("10")},
                    {u"VREDNOSTZALOGE", d("100")}, {u"ZADNJANABCENA", d("10")}});
    auto l = open();
    // Note 3 highlighted; the note buffer of the list's context then moved to note 1 (as
    // a header form or another read of the context leaves it).
    const auto positionBufferOnNote1 = [&l] {
        platform::data::FileAccess& notes = *l.context->data().file(u"DOKUMENT");
        notes.record().clear();
        delivery::NoteId{QStringLiteral("V"), 1, QStringLiteral("I"), 31, 1}.setInto(notes.record());
        ASSERT_EQ(notes.fetch(u"DOK:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
    };
    highlightNote(*l, 3);
    positionBufferOnNote1();

    // What the form is handed: the highlighted note and the list's context by value.
    CalledWindow stand;
    install(QStringLiteral("UpdateDOKPROMEDobavnica"), stand);
    l->callLineForm(Request::Insert);
    ASSERT_EQ(stand.calls.size(), 1u);
    const auto handed = delivery::LineFormCall::from(stand.calls[0].values);
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->note, (delivery::NoteId{QStringLiteral("V"), 1, QStringLiteral("I"), 31, 3}));
    EXPECT_EQ(handed->context.vrstaPrometa, 31);
    EXPECT_EQ(handed->context.prometNaZalogo, u"-");
    EXPECT_EQ(handed->context.sifraKalo, 37);
    EXPECT_EQ(handed->context.zakljucenoDoDatuma, kClosedTo);

    // The form itself: the line is written on note 3, note 1 keeps its two lines.
    shell::installWindowProcedure(QStringLiteral("UpdateDOKPROMEDobavnica"), {});
    delivery::installLineForm();
    positionBufferOnNote1();
    // The note's panel (its lines' totals) is drawn again once the line is written.
    std::optional<platform::Decimal> panelCost;
    l->notes().changed = [&l, &panelCost] { panelCost = l->totals().costValue; };
    Response answer = Response::None;
    l->callLineForm(Request::Insert, [&answer](Response r) { answer = r; });
    FormController* f = FormController::topmost(*l.context);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->file().record().integer(u"STEVILKADOKUMENTA"), 3);
    const auto enter = [f](const char* use, const Value& v) {
        const int i = f->fieldIndex(QString::fromUtf8(use));
        f->fieldSelected(i);
        f->setValue(i, v);
        return f->accept(i);
    };
    ASSERT_TRUE(enter("DOKPROME:EAN", QStringLiteral("P")));
    ASSERT_TRUE(enter("DOKPROME:KOLICINA", d("2")));
    f->focusOk();
    f->ok();
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(panelCost, d("20.0000"));  // 2 at the last purchase price 10
    l->notes().changed = nullptr;
    const auto stored = sqlRows(QStringLiteral("SELECT STEVILKADOKUMENTA || '/' || POSTAVKADOKUMENTA || ':' || EAN "
                                               "FROM DOKPROME ORDER BY STEVILKADOKUMENTA, POSTAVKADOKUMENTA"));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1/1:"), QStringLiteral("1/2:"), QStringLiteral("3/1:P")}));
    platform::data::DataContext other(env_);
    platform::data::FileAccess& stock = *other.file(u"ZALOGA");
    ASSERT_EQ(stock.open(), platform::data::Status::Ok);
    stock.record().setInteger(u"ENOTA", 1);
    stock.record().setText(u"EAN", QStringLiteral("P"));
    ASSERT_EQ(stock.fetch(u"ZALOGA:ENOTAKLJUC"), platform::data::Status::Ok);
    EXPECT_EQ(stock.record().decimal(u"ZALOGA"), d("8"));
    EXPECT_EQ(stock.close(), platform::data::Status::Ok);
}

TEST_F(NoteListTest, TheWindowsButtonsAndOptions)
{
    setChoice("3");
    uninstall(QStringLiteral("UpdateDOKUMENTDobavnica"));
    shell::globals().UPORABASTRM = 1;
    WindowContext context(env_, QStringLiteral("window"));
    context.values = listValues("V", 31, 1);
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    delivery::NoteListView view(context, NoteListKind::Selection);
    ASSERT_TRUE(view.opened());
    EXPECT_EQ(view.windowTitle(), u" PREGLED DOBAVNIC");
    EXPECT_TRUE(view.choiceButton(NoteChoice::NotTransferred)->isChecked());
    view.choiceButton(NoteChoice::Transferred)->click();
    EXPECT_EQ(numbers(view.list().notes()), (Numbers{2, 5}));
    // A note without a cost centre shows none ("n_4B"), not 0.
    auto* centre = view.findChild<QLabel*>(QStringLiteral("strm"));
    ASSERT_TRUE(centre);
    EXPECT_TRUE(centre->isVisibleTo(&view));
    EXPECT_EQ(centre->text(), QString());
    auto* listView = view.findChild<ListView*>();
    ASSERT_TRUE(listView);
    QStringList captions;
    for (QPushButton* b : listView->extraButtons())
        captions << b->text();
    EXPECT_EQ(captions, textList({" &VPOGLED", " NE na račun", " IZ&PIS     [F5]", "Kupec <->", "  PRENOS V RAČUN",
                                  "  NE-PRENESENO", " KOPIJA", "STORNO"}));
    // The list's own actions work on the highlighted note; the others wait for their
    // windows.
    const QStringList own = textList({" NE na račun", "Kupec <->", "  NE-PRENESENO", " KOPIJA", "STORNO"});
    for (QPushButton* b : listView->extraButtons())
        EXPECT_EQ(b->isEnabled(), own.contains(b->text())) << b->text().toStdString();
    ASSERT_EQ(listView->childViews().size(), 1u);
    QStringList lineCaptions;
    for (QPushButton* b : listView->childViews()[0]->extraButtons())
        lineCaptions << b->text();
    EXPECT_EQ(lineCaptions, textList({"KARTICA    [F9]", "TERMINAL", "  &IZVOZ v Excel"}));
    ASSERT_TRUE(listView->childViews()[0]->markAllBox());
    EXPECT_EQ(listView->childViews()[0]->markAllBox()->text(), u" Izberi vse izdelke");
    EXPECT_EQ(listView->button(ListAction::Insert)->text(), u"&DODAJ");
    EXPECT_EQ(listView->button(ListAction::Delete)->text(), u"&Briši");
    EXPECT_EQ(listView->childViews()[0]->button(ListAction::Delete)->text(), u"&BRIŠI");
}

TEST_F(NoteListTest, MenuToolbarAndTheSelectionsNaprejStartTheirWindows)
{
    delivery::installEntryProcedures();
    shell::globals().VrstaPrometa = 31;
    auto frame = std::make_unique<shell::MainFrame>(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    QMdiArea* area = frame->findChild<QMdiArea*>();
    // The menu item and the toolbar's "..." open the selection window.
    for (int equate : {-17, -65}) {
        SCOPED_TRACE(equate);
        QAction* item = frame->action(equate);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        auto* selection = dynamic_cast<delivery::NoteSelectionView*>(area->subWindowList().front()->widget());
        ASSERT_TRUE(selection);
        selection->selection().kindPicker = [](WindowContext&, Request, Continuation done) {
            done(Response::Cancelled);
        };
        EXPECT_EQ(selection->selection().warehouse(), 1);
        EXPECT_EQ(selection->selection().kind(), 31);
        // "NAPREJ" starts the list with the choice and closes the selection window.
        EXPECT_EQ(selection->selection().proceed(), delivery::NoteSelection::Outcome::Started);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(area->subWindowList().size(), 1);
        auto* list = dynamic_cast<delivery::NoteListView*>(area->subWindowList().front()->widget());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->list().kind(), NoteListKind::Selection);
        EXPECT_EQ(list->list().context().vrstaPrometa, 31);
        area->closeAllSubWindows();
        QApplication::processEvents();
    }
    // The toolbar's issue button starts the toolbar's list with the settings' context.
    QAction* issue = frame->action(-64);
    ASSERT_TRUE(issue->isEnabled());
    issue->trigger();
    QApplication::processEvents();
    ASSERT_EQ(area->subWindowList().size(), 1);
    auto* list = dynamic_cast<delivery::NoteListView*>(area->subWindowList().front()->widget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->list().kind(), NoteListKind::Toolbar);
    EXPECT_EQ(list->list().context().vrstaPrometa, 31);
    EXPECT_EQ(list->list().context().enota, 1);
    EXPECT_EQ(numbers(list->list().notes()), (Numbers{1, 3, 4}));
    area->closeAllSubWindows();
    QApplication::processEvents();
}

}  // namespace test_notelist
