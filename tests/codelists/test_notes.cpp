// Document notes: the list of one kind taken from the calling window, the pick that
// hands the note code to that window only, and the form (kind and code passed by the
// focus, kind set on insert and required, lines stored whole).

#include <QApplication>

#include "codelists/notes.h"
#include "codelisttest.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/list.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"

namespace test_notes {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;

// Drives the notes list and its form over five stored notes, three of kind 31 and two of kind 51.
// The kind reaches the list through the calling context's values, set by setKind before the list
// is opened. Some tests open the list's controller directly with openNotes; others call
// BrowseSFOPOMBE with a real window and look the picker up among that window's children with
// openedPicker. Results are read from three places: the context's values and answer, the record
// buffer of its data, and the file itself through stored.
class NotesTest : public testsupport::WindowTest {
protected:
    NotesTest()
    {
        // Codes start at 1 within a kind, so 1 and 2 occur twice. A code alone does not name a
        // note, and a list that ignored the kind would show five rows.
        const struct {
            int kind;
            int code;
            const char* line;
        } notes[] = {{31, 1, "Blago prevzel:"}, {31, 2, "Plačilo v 8 dneh."}, {31, 3, "Hvala za nakup."},
                     {51, 1, "Račun je izdan elektronsko."}, {51, 2, "Rok plačila 30 dni."}};
        for (const auto& n : notes)
            add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{n.kind}}, {u"SIFRAOPOMBE", std::int64_t{n.code}},
                              {u"VRSTICA1", QString::fromUtf8(n.line)}});
    }

    static void setKind(WindowContext& context, int kind)
    {
        context.values.insert(shell::contextkey::VrstaPrometa, kind);
    }

    static std::unique_ptr<ListController> openNotes(WindowContext& context, Request request = Request::None)
    {
        return codelisttest::openListIn(context, browseSFOPOMBEList(context), request);
    }

    // "31/2" for each row.
    static Texts notes(const ListController& list)
    {
        Texts out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(list.cellText(r, 0).trimmed() + u'/' + list.cellText(r, 1).trimmed());
        return out;
    }

    Texts storedNotes()
    {
        Texts kinds = stored(u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", u"VRSTAPROMETA");
        const Texts codes = stored(u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", u"SIFRAOPOMBE");
        // Both lists were read in the order of the same key with nothing written in between, so
        // entry i of one belongs to the same record as entry i of the other.
        for (std::size_t i = 0; i < kinds.size(); ++i)
            kinds[i] += u'/' + codes[i];
        return kinds;
    }

    // The picker a window opened (its list window belongs to the window).
    static ListController* openedPicker(const QWidget& window)
    {
        // A closed view can remain a child of the window until its deletion is processed, so
        // closed ones are passed over. The result is null when no picker is open.
        for (ListView* view : window.findChildren<ListView*>())
            if (!view->controller().isClosed())
                return &view->controller();
        return nullptr;
    }
};

TEST_F(NotesTest, TwoWindowsListTheNotesOfTheirOwnKindsAndAPickStaysInItsWindow)
{
    QWidget invoices;
    QWidget deliveries;
    WindowContext invoicesContext(env_, QStringLiteral("invoices"));
    WindowContext deliveriesContext(env_, QStringLiteral("deliveries"));
    invoicesContext.window = &invoices;
    deliveriesContext.window = &deliveries;
    invoices.show();
    deliveries.show();
    setKind(invoicesContext, 51);
    setKind(deliveriesContext, 31);
    // Neither 7 nor 9 is the code of a stored note, so a later value shows plainly whether a pick
    // wrote it: 9 becomes 3 in the one context, 7 stays in the other.
    invoicesContext.values.insert(contextkey::SIFRAOPOMBE, 7);
    deliveriesContext.values.insert(contextkey::SIFRAOPOMBE, 9);

    std::vector<std::pair<QString, Response>> answers;
    BrowseSFOPOMBE(invoicesContext, Request::Select, [&](Response r) { answers.emplace_back("invoices", r); });
    BrowseSFOPOMBE(deliveriesContext, Request::Select, [&](Response r) { answers.emplace_back("deliveries", r); });
    ListController* invoiceNotes = openedPicker(invoices);
    ListController* deliveryNotes = openedPicker(deliveries);
    ASSERT_TRUE(invoiceNotes && deliveryNotes);
    EXPECT_EQ(notes(*invoiceNotes), (Texts{"51/1", "51/2"}));
    EXPECT_EQ(notes(*deliveryNotes), (Texts{"31/1", "31/2", "31/3"}));

    // The locator finds a note code.
    ASSERT_TRUE(deliveryNotes->locatorKey(u'3'));
    ASSERT_TRUE(deliveryNotes->select());
    invoiceNotes->trigger(ListAction::Close);
    // Lets the work queued by the two closing lists run before the answers are compared.
    QApplication::processEvents();
    // The answers come in the order the lists were ended, deliveries first, although the invoices
    // list was opened first.
    EXPECT_EQ(answers, (std::vector<std::pair<QString, Response>>{{"deliveries", Response::Completed},
                                                                  {"invoices", Response::Cancelled}}));
    EXPECT_EQ(deliveriesContext.values.value(contextkey::SIFRAOPOMBE).toUInt(), 3u);
    EXPECT_EQ(deliveriesContext.data().file(u"SFOPOMBE")->record().text(u"VRSTICA1").trimmed(),
              QStringLiteral("Hvala za nakup."));
    EXPECT_EQ(invoicesContext.values.value(contextkey::SIFRAOPOMBE).toUInt(), 7u);  // closed without a choice
}

// To select, the list opens on the note code the caller left in the buffer, or on the
// kind's next note after it; past the kind's last note it opens at its start.
TEST_F(NotesTest, ThePickerOpensOnTheCallersCodeOrTheNextNote)
{
    // Kind 31 now has the codes 1, 2, 3 and 5. So 2 is found as it is, 4 falls into the gap and
    // leads to 5, and 9 lies past the end, which leads back to 1.
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{31}},
                      {u"SIFRAOPOMBE", std::int64_t{5}},
                      {u"VRSTICA1", QStringLiteral("Peta")}});
    QWidget caller;
    WindowContext context(env_, QStringLiteral("caller"));
    context.window = &caller;
    caller.show();
    setKind(context, 31);
    const struct {
        int code;
        const char* on;
    } cases[] = {{2, "31/2"}, {4, "31/5"}, {9, "31/1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        platform::data::FileAccess& file = *context.data().file(u"SFOPOMBE");
        // Clearing first leaves the code as the one value in the buffer. The kind that bounds the
        // search comes from the context, not from this record.
        file.record().clear();
        file.record().setInteger(u"SIFRAOPOMBE", c.code);
        BrowseSFOPOMBE(context, Request::Select, {});
        ListController* picker = openedPicker(caller);
        ASSERT_NE(picker, nullptr);
        // A negative row would turn into a huge index in the at() below, so the test stops here
        // when nothing is highlighted.
        ASSERT_GE(picker->highlighted(), 0);
        EXPECT_EQ(notes(*picker).at(std::size_t(picker->highlighted())), QString::fromUtf8(c.on));
        picker->trigger(ListAction::Close);
        QApplication::processEvents();
        // The key must be gone once the picker has closed, or it would still be there for the next
        // list opened from the same context, as the next round of this loop does.
        EXPECT_FALSE(context.values.contains(kPickerOpensOnCallersRecord));
    }
}

TEST_F(NotesTest, KindWithoutNotesShowsNoneAndItsFirstNoteIsNote1)
{
    setKind(context_, 11);
    auto list = openNotes(context_, Request::Select);
    EXPECT_TRUE(list->isEmpty());
    // There is no row to hand back, so select() refuses, and the list stays open for the insert
    // that follows.
    EXPECT_FALSE(list->select());
    list->trigger(ListAction::Insert);
    FormController& note = form();
    const int kind = note.fieldIndex(u"SFOPOMBE:VRSTAPROMETA");
    const int code = note.fieldIndex(u"SFOPOMBE:SIFRAOPOMBE");
    const int line1 = note.fieldIndex(u"SFOPOMBE:VRSTICA1");
    EXPECT_EQ(note.windowTitle(), QStringLiteral("Dodajanje zapisa"));
    EXPECT_EQ(note.focus(), line1);  // editing starts at line 1
    EXPECT_EQ(note.text(kind), QStringLiteral("11"));
    // The new code is counted within the kind: other kinds already reach 3, yet kind 11 starts at
    // 1.
    EXPECT_EQ(note.text(code), QStringLiteral("1"));
    for (const int passed : {kind, code}) {
        note.setFocus(passed);
        EXPECT_EQ(note.focus(), line1) << passed;
    }
    // The line is 140 characters long and ends in a letter outside ASCII, so a cut at the end or a
    // loss in the encoding would change the last character.
    const QString line = QString(139, u'x') + QStringLiteral("Ž");
    ASSERT_TRUE(note.setText(line1, line));
    note.ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(notes(*list), Texts{"11/1"});
    EXPECT_EQ(list->cellText(0, 2).size(), 100);  // the list shows the first 100 characters
    EXPECT_EQ(stored(u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", u"VRSTICA1")[0], line);  // stored whole
    // The list that refused to select while empty now takes the note just saved, without having
    // been opened again.
    ASSERT_TRUE(list->select());
    EXPECT_EQ(file(u"SFOPOMBE").record().integer(u"SIFRAOPOMBE"), 1);
}

TEST_F(NotesTest, WithoutAKindANewNoteCannotBeSavedAndCancelLeavesNothing)
{
    auto list = openNotes(context_);  // the context names no kind
    list->trigger(ListAction::Insert);
    FormController& note = form();
    const int line1 = note.fieldIndex(u"SFOPOMBE:VRSTICA1");
    ASSERT_TRUE(note.setText(line1, QStringLiteral("Opomba brez vrste")));
    note.ok();
    ASSERT_TRUE(note.isOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" INFORMACIJA"), QStringLiteral("\"Vrsta prometa\" podatek mora biti vnešen !")}}));
    EXPECT_EQ(note.focus(), line1);  // the kind cannot be entered
    messages_.answer(2);         // "Save Record": No
    note.cancel();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(storedNotes(), (Texts{"31/1", "31/2", "31/3", "51/1", "51/2"}));
}

TEST_F(NotesTest, ChangedNoteKeepsItsKindAndCodeAndShowsTheModeInTheTitle)
{
    setKind(context_, 31);
    auto list = openNotes(context_);
    // One step down goes from 31/1 to 31/2. In the order of the key that is also the second record
    // of the whole file, hence index 1 in the check of the stored line below.
    list->down();
    list->trigger(ListAction::Change);
    FormController& note = form();
    EXPECT_EQ(note.windowTitle(), QStringLiteral("Spreminjanje zapisa"));
    ASSERT_TRUE(note.setText(note.fieldIndex(u"SFOPOMBE:VRSTICA2"), QStringLiteral("Druga vrstica")));
    note.ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(storedNotes(), (Texts{"31/1", "31/2", "31/3", "51/1", "51/2"}));
    EXPECT_EQ(stored(u"SFOPOMBE", u"SFOPOMBE:VRSTAPROMETAKLJUC", u"VRSTICA2")[1], QStringLiteral("Druga vrstica"));
}

}  // namespace test_notes
