// Transaction kinds: the lock of the two lists, what each list leaves out, and the
// form (priming by the list, the own-use box of issue kinds, checks and messages).

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <functional>

#include "codelists/transactionkinds.h"
#include "platform/ui/listview.h"
#include "codelisttest.h"

namespace test_transactionkinds {

using namespace platform::ui;
using namespace codelists;
using platform::data::Status;
using Texts = std::vector<QString>;

// Checks the two transaction kind lists and the form they share, first through the controllers
// and, where buttons, keys and the menu matter, through a real ListView. Records are stored before
// a list is opened, and results are read from the list's rows, the messages and the file itself.
// The lock is followed along its whole path: the list's note and enabled actions, the opening of
// the form, and what finally stands in SFVRPROM. For that, a derived fixture rewrites the lock
// through a second data context, so that a list's rows or a caller's buffer can be older than the
// file.
class TransactionKindsTest : public codelisttest::KindsTest {
protected:
    // "V I 31" for each row of the page.
    static Texts kinds(const ListController& list)
    {
        Texts out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.cellText(r, 0).trimmed() + u' ' + list.cellText(r, 1).trimmed() +
                          u' ' + list.cellText(r, 2).trimmed());
        return out;
    }
};

TEST_F(TransactionKindsTest, EachListLeavesOutHiddenKindsAndTheWholesaleListKeepsOnlyWholesaleNonInvoiceKinds)
{
    // The fifth value is the lock and the sixth hides the kind; both 1 and 2 hide it. The records
    // are given out of key order, so the sorted rows expected below come from the list and not
    // from the order of adding.
    addKinds({{"V", "I", 31, "Izdaja"},
              {"M", "N", 11, "Prevzem"},
              {"V", "F", 51, "Račun"},
              {"V", "N", 11, "Prevzem VP"},
              {"V", "N", 12, "Skrit", 0, 1},
              {"M", "I", 31, "Skrita izdaja", 0, 2}});
    // The wholesale list drops M N 11 for its sales type and V F 51 for its invoice mark. What
    // remains keeps the key order: sales type, mark, number.
    const struct {
        const ListDeclaration& list;
        Texts shown;
    } cases[] = {{browseSFVRPROMList(), {"M N 11", "V F 51", "V I 31", "V N 11"}},
                 {browseSFVRPROMVELEList(), {"V I 31", "V N 11"}}};
    for (const auto& c : cases) {
        auto list = openList(c.list, Request::Select);
        EXPECT_EQ(kinds(*list), c.shown) << c.list.procedure.toStdString();
        // The rows left out must stay out after a jump to the end as well, not just on the page
        // first shown.
        list->end();
        EXPECT_EQ(kinds(*list), c.shown);
        list->trigger(ListAction::Close);
    }
}

TEST_F(TransactionKindsTest, LockedKindCanBePickedButNotChangedOrDeleted)
{
    // All three kinds are wholesale and none is an invoice, so both lists show the same rows and
    // the locked kind is row 1 in either.
    addKinds({{"V", "I", 31, "Izdaja"}, {"V", "I", 32, "Zaklenjena izdaja", 1}, {"V", "N", 11, "Prevzem"}});
    for (const ListDeclaration* declaration : {&browseSFVRPROMList(), &browseSFVRPROMVELEList()}) {
        auto list = openList(*declaration, Request::Select);
        const struct {
            const char* note;
            bool open;
        } rows[] = {{"", true}, {"Zaklenjeno", false}, {"", true}};
        for (int row = 0; row < 3; ++row) {
            list->highlight(row);
            EXPECT_EQ(list->noteText(), QString::fromUtf8(rows[row].note)) << row;
            EXPECT_EQ(list->isEnabled(ListAction::Change), rows[row].open) << row;
            EXPECT_EQ(list->isEnabled(ListAction::Delete), rows[row].open) << row;
            EXPECT_TRUE(list->isEnabled(ListAction::Select));
        }

        // Del and Ctrl+Enter on the locked kind reach no form.
        list->highlight(1);
        // The actions are triggered directly although they are disabled. Since answer starts as
        // None, Cancelled proves that the callback ran and the caller is not left waiting.
        for (const ListAction action : {ListAction::Delete, ListAction::Change}) {
            Response answer = Response::None;
            list->trigger(action, [&](Response r) { answer = r; });
            EXPECT_EQ(answer, Response::Cancelled);
            EXPECT_EQ(FormController::topmost(context_), nullptr);
        }
        // Not even the delete question may appear. The messages are not cleared in this test, so
        // the check on the second list covers the first one too.
        EXPECT_TRUE(messages_.shown().empty());

        // The highlight is still on the locked row 1, and choosing it must work and leave kind 32
        // in the buffer.
        ASSERT_TRUE(list->select());
        EXPECT_EQ(context_.odzivOkna, Response::Completed);
        EXPECT_EQ(file(u"SFVRPROM").record().integer(u"VRSTAPROMETA"), 32);
    }
}

TEST_F(TransactionKindsTest, LockFieldOfTheListWindowFollowsTheHighlight)
{
    addKinds({{"V", "I", 31, "Izdaja"}, {"V", "I", 32, "Zaklenjena izdaja", 1}});
    auto list = openList(browseSFVRPROMList());
    ListView view(*list);
    // The field has to exist even though the highlighted first row is unlocked; it is then merely
    // empty.
    ASSERT_TRUE(view.noteField());
    EXPECT_EQ(view.noteField()->text(), QString());
    list->down();
    EXPECT_EQ(view.noteField()->text(), QStringLiteral("Zaklenjeno"));
    EXPECT_FALSE(view.button(ListAction::Change)->isEnabled());
    list->up();
    EXPECT_EQ(view.noteField()->text(), QString());
    EXPECT_TRUE(view.button(ListAction::Delete)->isEnabled());
}

TEST_F(TransactionKindsTest, NewKindIsPrimedAsRetailAndOwnUseBelongsToIssueKindsOnly)
{
    // Inserting from the wholesale list still primes the sales type with M, so a kind saved that
    // way can be missing from the very list that opened the form.
    addKinds({{"V", "I", 31, "Izdaja"}, {"M", "N", 11, "Prevzem"}});
    auto list = openList(browseSFVRPROMVELEList());
    list->trigger(ListAction::Insert);
    FormController& kind = form();
    const int salesType = kind.fieldIndex(u"SFVRPROM:VRSTAPRODAJE");
    const int mark = kind.fieldIndex(u"SFVRPROM:OZNAKADOKUMENTA");
    const int ownUse = kind.fieldIndex(u"SFVRPROM:LASTNAPORABA");
    const int number = kind.fieldIndex(u"SFVRPROM:VRSTAPROMETA");
    EXPECT_EQ(kind.text(salesType), QStringLiteral("M"));
    EXPECT_EQ(kind.text(mark), QString());
    EXPECT_EQ(kind.text(number), QStringLiteral("1"));
    EXPECT_EQ(kind.focus(), salesType);
    // The mark is still empty here, and the own-use box shows only for the mark I.
    EXPECT_TRUE(kind.isHidden(ownUse));

    // The box follows the mark when the number field gets the focus.
    const struct {
        const char* mark;
        bool hidden;
    } marks[] = {{"I", false}, {"N", true}, {"I", false}};
    for (const auto& m : marks) {
        kind.setValue(mark, QString::fromUtf8(m.mark));
        kind.setFocus(number);
        EXPECT_EQ(kind.isHidden(ownUse), m.hidden) << m.mark;
    }
    kind.setValue(ownUse, QStringLiteral("1"));
    kind.setValue(mark, QStringLiteral("N"));
    kind.setFocus(number);
    EXPECT_TRUE(kind.isHidden(ownUse));
    kind.setText(number, QStringLiteral("15"));
    kind.setText(kind.fieldIndex(u"SFVRPROM:OPISPROMETA"), QStringLiteral("Prevzem lastni"));
    kind.setText(kind.fieldIndex(u"SFVRPROM:NAZIVDOKUMENTA"), QStringLiteral("PREVZEM"));
    kind.setValue(kind.fieldIndex(u"SFVRPROM:PROMETNAZALOGO"), QStringLiteral("+"));
    kind.ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);

    // Saved with its own-use value, but a retail kind stays out of the wholesale list.
    EXPECT_EQ(stored(u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", u"VRSTAPROMETA"), (Texts{"11", "15", "31"}));
    EXPECT_EQ(stored(u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", u"LASTNAPORABA"), (Texts{"0", "1", "0"}));
    EXPECT_EQ(kinds(*list), Texts{"V I 31"});
}

TEST_F(TransactionKindsTest, FormRefusesEmptyFieldsAndKindsThatExist)
{
    addKinds({{"V", "I", 31, "Izdaja"}});
    auto list = openList(browseSFVRPROMList());
    list->trigger(ListAction::Insert);
    FormController& kind = form();
    const int number = kind.fieldIndex(u"SFVRPROM:VRSTAPROMETA");
    const int description = kind.fieldIndex(u"SFVRPROM:OPISPROMETA");
    const int title = kind.fieldIndex(u"SFVRPROM:NAZIVDOKUMENTA");
    const int salesType = kind.fieldIndex(u"SFVRPROM:VRSTAPRODAJE");
    // These three values stay the same through all refused passes; the passes vary only the
    // number, description and title.
    kind.setValue(salesType, QStringLiteral("V"));
    kind.setValue(kind.fieldIndex(u"SFVRPROM:OZNAKADOKUMENTA"), QStringLiteral("I"));
    kind.setValue(kind.fieldIndex(u"SFVRPROM:PROMETNAZALOGO"), QStringLiteral("-"));

    // Each row breaks one rule. A number of 0 counts as empty. Number 31 repeats the key V I 31,
    // while 32 with Izdaja has a free number but repeats the description.
    const struct {
        const char* number;
        const char* description;
        const char* title;
        const char* messageTitle;
        const char* text;
        int focus;
    } refused[] = {
        {"0", "Nova", "IZDAJA", " INFORMACIJA", "\"Vrsta prometa\" podatek mora biti vnešen !", number},
        {"32", "", "IZDAJA", " INFORMACIJA", "\"Opis prometa\" podatek mora biti vnešen !", description},
        {"32", "Nova", "", " INFORMACIJA", "\"Naziv dokumenta\" podatek mora biti vnešen !", title},
        {"31", "Nova", "IZDAJA", "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key: SFVRPROM:PrimaryKey", salesType},
        {"32", "Izdaja", "IZDAJA", "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key:  PO OPISU VRSTE PROMETA", salesType},
    };
    for (const auto& r : refused) {
        messages_.clear();
        kind.setText(number, QString::fromUtf8(r.number));
        kind.setText(description, QString::fromUtf8(r.description));
        kind.setText(title, QString::fromUtf8(r.title));
        // Starting from the sales type makes the jump to an empty field visible. After a duplicate
        // the focus is expected on the sales type itself.
        kind.setFocus(salesType);
        kind.ok();
        ASSERT_TRUE(kind.isOpen()) << r.text;
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QString::fromUtf8(r.messageTitle), QString::fromUtf8(r.text)}}));
        EXPECT_EQ(kind.focus(), r.focus) << r.text;
    }

    // The same description in the other sales type is another kind.
    kind.setValue(salesType, QStringLiteral("M"));
    // The form still holds 32 and Izdaja from the last refused pass, so the changed sales type
    // alone makes this save pass, as M I 32.
    kind.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", u"OPISPROMETA"), (Texts{"Izdaja", "Izdaja"}));
}

// --- the lock, however a change or delete is reached --------------------------------------

class KindLockTest : public TransactionKindsTest {
protected:
    // Both kinds start unlocked, and in key order 32 is row 1, the row that the tests below lock.
    KindLockTest() { addKinds({{"V", "I", 31, "Izdaja"}, {"V", "I", 32, "Druga izdaja"}}); }

    // Another station sets or clears the lock of wholesale issue kind `number`.
    void setLocked(int number, int locked)
    {
        // A context of its own has its own record buffer, so neither the list nor the buffer of
        // context_ notices the write until it reads the file again.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& kinds = *other.file(u"SFVRPROM");
        ASSERT_EQ(kinds.open(), Status::Ok);
        kinds.record().set(u"VRSTAPRODAJE", QStringLiteral("V"));
        kinds.record().set(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        kinds.record().setInteger(u"VRSTAPROMETA", number);
        // The fetch needs the three key fields set above and fills in the rest of the record, so
        // the update changes nothing but the lock. A failed ASSERT leaves only this helper; the
        // test itself goes on.
        ASSERT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), Status::Ok);
        kinds.record().setInteger(u"ZAPECENO", locked);
        ASSERT_EQ(kinds.update(), Status::Ok);
        EXPECT_EQ(kinds.close(), Status::Ok);
    }

    // The kind of that number in the context's buffer, as a caller reads it.
    void readKind(int number)
    {
        // The file stays open with the record in the buffer; whoever calls this has to close it.
        platform::data::FileAccess& kinds = file(u"SFVRPROM");
        ASSERT_EQ(kinds.open(), Status::Ok);
        kinds.record().set(u"VRSTAPRODAJE", QStringLiteral("V"));
        kinds.record().set(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        kinds.record().setInteger(u"VRSTAPROMETA", number);
        ASSERT_EQ(kinds.fetch(u"SFVRPROM:PRIMARYKEY"), Status::Ok);
    }

    Texts descriptions() { return stored(u"SFVRPROM", u"SFVRPROM:PRIMARYKEY", u"OPISPROMETA"); }

    // The event goes straight to the widget and is handled before the call returns, so a test can
    // check the result on its next line.
    static void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &event);
    }

    // The caption must match in full, with its ampersand. A caption that is not found triggers
    // nothing, which the unlocked pass of the test below would reveal. The menu belongs to the
    // caller and is deleted here.
    static void menuItem(ListView& view, const char* caption)
    {
        QMenu* menu = view.buildMenu();
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(caption))
                action->trigger();
        delete menu;
    }
};

TEST_F(KindLockTest, LockedKindIsNeverChangedOrDeletedHoweverTheListReachesIt)
{
    // The moment of locking relative to the list's reading. With BeforeRead the list already knows
    // the lock; with AfterRead its row still looks unlocked, so only a fresh look at the file can
    // stop the action.
    enum class Lock { None, BeforeRead, AfterRead };
    // The list below is opened without Request::Select, and plain Enter and a double-click then
    // mean a change. The index of the double-click is row 1, the row that is highlighted.
    const struct {
        const char* way;
        bool deletes;
        std::function<void(ListView&)> reach;
    } ways[] = {
        {"change button", false, [](ListView& v) { v.button(ListAction::Change)->click(); }},
        {"delete button", true, [](ListView& v) { v.button(ListAction::Delete)->click(); }},
        {"Del", true, [](ListView& v) { press(v.table(), Qt::Key_Delete); }},
        {"Ctrl+Enter", false, [](ListView& v) { press(v.table(), Qt::Key_Return, Qt::ControlModifier); }},
        {"Enter", false, [](ListView& v) { press(v.table(), Qt::Key_Return); }},
        {"double-click", false,
         [](ListView& v) { emit v.table()->doubleClicked(v.table()->model()->index(1, 0)); }},
        {"right-click Change", false, [](ListView& v) { menuItem(v, "&Change"); }},
        {"right-click Delete", true, [](ListView& v) { menuItem(v, "&Delete"); }},
    };
    for (const auto& w : ways) {
        // The unlocked pass proves that the way really leads to the form. Without it, a way that
        // does nothing would pass both locked cases.
        for (const Lock lock : {Lock::None, Lock::BeforeRead, Lock::AfterRead}) {
            const std::string what = std::string(w.way) + " lock " + std::to_string(int(lock));
            // Written in each pass, because the AfterRead pass of the previous way leaves kind 32
            // locked.
            setLocked(32, lock == Lock::BeforeRead ? 1 : 0);
            auto list = openList(browseSFVRPROMList());
            ListView view(*list);
            list->highlight(1);
            if (lock == Lock::AfterRead)
                setLocked(32, 1);
            messages_.clear();
            // With No as the answer an unlocked delete asks but removes nothing, so the next pass
            // still finds both kinds.
            messages_.answer(2);  // "Confirm Delete": No
            w.reach(view);
            if (lock == Lock::None) {
                // The way reaches the form: a change opens it, a delete asks first.
                EXPECT_EQ(anyFormOpen(), !w.deletes) << what;
                EXPECT_EQ(titles(), w.deletes ? Texts{"Confirm Delete"} : Texts{}) << what;
                if (anyFormOpen())
                    form().cancel();
            } else {
                EXPECT_FALSE(anyFormOpen()) << what;
                EXPECT_TRUE(messages_.shown().empty()) << what;
                // The list read its rows again: the lock shows and the buttons follow it.
                EXPECT_EQ(view.noteField()->text(), QStringLiteral("Zaklenjeno")) << what;
                EXPECT_FALSE(view.button(ListAction::Change)->isEnabled()) << what;
            }
            // Holds for the unlocked passes too, since their change is cancelled and their delete
            // is declined.
            EXPECT_EQ(descriptions(), (Texts{"Izdaja", "Druga izdaja"})) << what;
            list->trigger(ListAction::Close);
        }
    }
}

TEST_F(KindLockTest, FormsMoveToTheNextRowStopsAtAKindLockedMeanwhile)
{
    auto list = openList(browseSFVRPROMList());
    list->trigger(ListAction::Change);
    ASSERT_TRUE(anyFormOpen());
    // Locked while the form of kind 31 is open, so the list's row for 32 is out of date when the
    // form asks to move on.
    setLocked(32, 1);
    context_.zahtevaPomika = 1;  // the form asks for the next row
    // Saving closes the form of 31 and moves the highlight to 32, but the lock found there must
    // keep a second form from opening.
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"VRSTAPROMETA"), 32);
    EXPECT_EQ(list->noteText(), QStringLiteral("Zaklenjeno"));

    // An unlocked next row opens as before.
    setLocked(32, 0);
    // The highlight stayed on 32 after the first part, so it goes back to 31 before the same move
    // is tried again.
    list->up();
    list->trigger(ListAction::Change);
    context_.zahtevaPomika = 1;
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().text(form().fieldIndex(u"SFVRPROM:VRSTAPROMETA")), QStringLiteral("32"));
    form().cancel();
}

TEST_F(KindLockTest, FormCalledDirectlyShowsALockedKindAndDeletesNothing)
{
    // The lock in the file decides, even when the caller's buffer still says 0. The order matters:
    // the change of the description comes after the locked calls, and the delete is last because
    // each pass needs kind 32 to be there.
    const struct {
        int lockedInFile;   // as another station left it
        int lockedInBuffer; // as the caller read it
        Request request;
        Request opensAs;    // None: no window
        Response answer;
        Texts left;
    } calls[] = {
        {1, 1, Request::Change, Request::View, Response::Cancelled, {"Izdaja", "Druga izdaja"}},
        {1, 0, Request::Change, Request::View, Response::Cancelled, {"Izdaja", "Druga izdaja"}},
        {1, 1, Request::Delete, Request::None, Response::Cancelled, {"Izdaja", "Druga izdaja"}},
        {1, 0, Request::Delete, Request::None, Response::Cancelled, {"Izdaja", "Druga izdaja"}},
        {0, 0, Request::Change, Request::Change, Response::Completed, {"Izdaja", "Spremenjena"}},
        {0, 0, Request::Delete, Request::None, Response::Completed, {"Izdaja"}},
    };
    for (const auto& c : calls) {
        const std::string what = std::to_string(c.lockedInFile) + std::to_string(c.lockedInBuffer) + " request " +
                                 std::to_string(int(c.request));
        // The buffer's state is written first and read, then the file is changed behind it. For
        // file 1 and buffer 0 this leaves the caller with a record read before the lock.
        setLocked(32, c.lockedInBuffer);
        readKind(32);
        if (c.lockedInFile != c.lockedInBuffer)
            setLocked(32, c.lockedInFile);
        messages_.clear();
        // Answering Yes means that a locked kind survives because of the lock, not because the
        // question was declined.
        messages_.answer(1);  // "Confirm Delete": Yes
        Response answer = Response::None;
        context_.zahtevaOkna = c.request;
        UpdatesfVRPROM(context_, c.request, [&](Response r) { answer = r; });
        if (c.opensAs == Request::None) {
            EXPECT_FALSE(anyFormOpen()) << what;
        } else {
            ASSERT_TRUE(anyFormOpen()) << what;
            EXPECT_EQ(form().request(), c.opensAs) << what;
            // Tried on the view of a locked kind as well: pressing OK there must answer Cancelled
            // and leave Druga izdaja in the file.
            form().setText(form().fieldIndex(u"SFVRPROM:OPISPROMETA"), QStringLiteral("Spremenjena"));
            form().ok();
            EXPECT_FALSE(anyFormOpen()) << what;
        }
        EXPECT_EQ(answer, c.answer) << what;
        EXPECT_EQ(context_.odzivOkna, c.answer) << what;
        // The question belongs to the unlocked delete alone; a locked one ends before it is asked.
        EXPECT_EQ(titles(), c.request == Request::Delete && c.lockedInFile == 0 ? Texts{"Confirm Delete"} : Texts{})
            << what;
        EXPECT_EQ(descriptions(), c.left) << what;
        // Matches the open in readKind, so that the next pass can open the file again.
        EXPECT_EQ(file(u"SFVRPROM").close(), Status::Ok);
    }
}

}  // namespace test_transactionkinds
