// The five code lists of one shape: where each form shows its mode, what it requires,
// how a new code is numbered, which values must be unique, and the cost-centre form's
// firm name.

#include <QTableView>

#include "codelists/codelistwindows.h"
#include "codelists/notes.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace test_codelistwindows {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// Builds the exact text expected from a refused duplicate. `key` goes in unchanged and the whole
// string is compared, so a leading space as in " PO ŠIFRI" counts; origins and tariffs pass a key
// name such as SFPOREKL:PO_SIFRI instead.
QString duplicate(const char* key)
{
    return QStringLiteral("Adding this record creates a duplicate entry for the key: ") + QString::fromUtf8(key);
}

// Puts the field's prompt, not its column name, between the quotes: "Šifra" gives "\"Šifra\"
// podatek mora biti vnešen !". The cases pair it with the title " INFORMACIJA", leading space
// included.
QString missing(const char* prompt)
{
    return QStringLiteral("\"%1\" podatek mora biti vnešen !").arg(QString::fromUtf8(prompt));
}

// Seeds a small set of codes before each test, since googletest builds a new fixture for each one.
// The expected numbers, clashes and row orders below are worked out from these rows, so a change
// to a seed means checking them all.
class CodeListWindowsTest : public testsupport::WindowTest {
protected:
    CodeListWindowsTest()
    {
        // Firms 1 and 2 exist and no others; the cost-centre test relies on unit 7 having no firm.
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")}});
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"NAZIVPODJETJA", QStringLiteral("Čuk Maloprodaja")}});
        // Codes 1 to 5 all belong to balance unit 2 and unit 1 stays empty. A new centre in unit 1
        // can therefore take code 1, and moving it to unit 2 meets the centre already stored
        // there.
        for (int code = 1; code <= 5; ++code)
            add(u"SFSTRM", {{u"BILANCNAENOTA", std::int64_t{2}}, {u"STROSKOVNOMESTOSIFRA", std::int64_t{code}},
                            {u"NAZIVSTROSKOVNEGAMESTA", QStringLiteral("Trgovina %1").arg(code)}});
        // Added before 840 although its code is higher, so a result of 840, 978 shows key order
        // and not the order of adding.
        add(u"SFVALUTE", {{u"SIFRAVALUTE", std::int64_t{978}}, {u"OZNAKAVALUTE", QStringLiteral("EUR")},
                          {u"STEVILOENOT", std::int64_t{1}}, {u"NAZIVVALUTE", QStringLiteral("Evro")}});
        add(u"SFVALUTE", {{u"SIFRAVALUTE", std::int64_t{840}}, {u"OZNAKAVALUTE", QStringLiteral("USD")},
                          {u"STEVILOENOT", std::int64_t{1}}, {u"NAZIVVALUTE", QStringLiteral("Ameriški dolar")}});
        // One unit with code 1, which is why a new unit is expected to be offered code 2.
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        // Stored without EVRUNIJA and IZVENEU, so both read back empty for this origin in the test
        // of the EU boxes.
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("SI")}, {u"OPIS", QStringLiteral("Slovenija")}});
        add(u"SFTARIFE", {{u"SIFRA", QStringLiteral("8471")}, {u"NAZIV", QStringLiteral("Računalniki")}});
    }

    // The member's form opened by its list to add a record.
    FormController& insertInto(const ListDeclaration& list)
    {
        // The new list is opened before the assignment destroys the previous one. Callers close
        // the form of the earlier list first, and check that none is open, before they come here
        // again.
        list_ = openList(list);
        list_->trigger(ListAction::Insert);
        return form();
    }

    // Keeps the list alive after insertInto returns, while the test still works with the form that
    // the list opened.
    std::unique_ptr<ListController> list_;
};

TEST_F(CodeListWindowsTest, EachFormShowsItsModeInItsPlace)
{
    // Where `insert` and `status` are equal the mode stands in the title itself; where they differ
    // the title is a fixed heading and the mode text is separate.
    const struct {
        const ListDeclaration& list;
        const char* insert;   // the window title while adding
        const char* status;   // the status line (mode texts in the status bar)
    } members[] = {
        {browseSFSTRMList(), "Adding a SFSTRM Record", "Adding a SFSTRM Record"},
        {browseSFVALUTEList(), "  AŽURIRANJE TUJE DENARNE VALUTE", "Dodajanje zapisa"},
        {browseSFEMList(), " AŽURIRANJE MERSKE ENOTE", "Dodajanje zapisa"},
        {browseSFPOREKLList(), "Dodajanje zapisa", "Dodajanje zapisa"},
        {browseSFTARIFEList(), "Dodajanje zapisa", "Dodajanje zapisa"},
    };
    for (const auto& m : members) {
        FormController& f = insertInto(m.list);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(m.insert)) << m.list.procedure.toStdString();
        EXPECT_EQ(f.modeText(), QString::fromUtf8(m.status)) << m.list.procedure.toStdString();
        // Checks both directions at once: SFSTRM has equal texts and must declare
        // ModePlace::Title, SFVALUTE has different ones and must not.
        EXPECT_EQ(f.declaration().modePlace == ModePlace::Title, f.windowTitle() == f.modeText());
        f.cancel();
        EXPECT_FALSE(anyFormOpen());
    }
}

// Runs each case as one insert: open the form, check the proposed value, type, press OK, compare
// the messages. The cases share one store, so order matters: the unit "kg" is saved last of its
// group, because the cases before it expect code 2 to be still free.
TEST_F(CodeListWindowsTest, FormsRequireTheirFieldsAndRefuseValuesThatExist)
{
    using Typed = std::pair<const char16_t*, const char*>;  // field, text
    // The forms' fields.
    const char16_t* const balanceUnit = u"SFSTRM:BILANCNAENOTA";
    const char16_t* const centreCode = u"SFSTRM:STROSKOVNOMESTOSIFRA";
    const char16_t* const centreName = u"SFSTRM:NAZIVSTROSKOVNEGAMESTA";
    const char16_t* const currencyCode = u"SFVALUTE:SIFRAVALUTE";
    const char16_t* const currencyMark = u"SFVALUTE:OZNAKAVALUTE";
    const char16_t* const currencyUnits = u"SFVALUTE:STEVILOENOT";
    const char16_t* const currencyName = u"SFVALUTE:NAZIVVALUTE";
    const char16_t* const unitCode = u"SFEM:SIFRAEM";
    const char16_t* const unitName = u"SFEM:NAZIVEM";
    const char16_t* const originCode = u"SFPOREKL:SIFRA";
    const char16_t* const tariffCode = u"SFTARIFE:SIFRA";
    const struct {
        const ListDeclaration& list;
        Typed proposed;  // the first field as the new record comes
        std::vector<Typed> typed;
        Shown refused;   // nothing: saved
    } cases[] = {
        // Cost centres: balance unit 1 numbered 1; another unit keeps the code and clashes.
        {browseSFSTRMList(), {balanceUnit, "1"}, {{centreName, "Uprava"}, {centreCode, "0"}},
         {{" INFORMACIJA", missing("Stroškovno mesto šifra")}}},
        {browseSFSTRMList(), {balanceUnit, "1"}, {{centreName, ""}}, {{" INFORMACIJA", missing("Naziv stroškovnega mesta")}}},
        {browseSFSTRMList(), {balanceUnit, "1"}, {{centreName, "Uprava"}, {balanceUnit, "2"}},
         {{"Duplicate Key Error", duplicate("Po firmi - stroškovnem mestu")}}},
        {browseSFSTRMList(), {balanceUnit, "1"}, {{centreName, "Uprava"}}, {}},
        // Currencies: code, mark and units; 0 units count as empty; code and long name unique.
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyCode, "191"}, {currencyMark, "HRK"}, {currencyName, "Kuna"}}, {}},
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyMark, "GBP"}}, {{" INFORMACIJA", missing("Šifra")}}},
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyCode, "826"}, {currencyMark, "GBP"}, {currencyUnits, "0"}},
         {{" INFORMACIJA", missing("Štev. enot")}}},
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyCode, "826"}}, {{" INFORMACIJA", missing("Oznaka valute")}}},
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyCode, "978"}, {currencyMark, "EUR"}, {currencyName, "Evro 2"}},
         {{"Duplicate Key Error", duplicate(" PO ŠIFRI")}}},
        {browseSFVALUTEList(), {currencyCode, ""}, {{currencyCode, "826"}, {currencyMark, "GBP"}, {currencyName, "Evro"}},
         {{"Duplicate Key Error", duplicate(" PO NAZIVU")}}},
        // Units: numbered; the name unique, also under a new code.
        {browseSFEMList(), {unitCode, "2"}, {{unitName, "kos"}}, {{"Duplicate Key Error", duplicate(" PO NAZIVU")}}},
        {browseSFEMList(), {unitCode, "2"}, {{unitName, ""}}, {{" INFORMACIJA", missing("Naziv merske enote")}}},
        {browseSFEMList(), {unitCode, "2"}, {{unitName, "kg"}}, {}},
        // Origins and tariffs: nothing required, the code unique.
        {browseSFPOREKLList(), {originCode, ""}, {}, {}},
        {browseSFPOREKLList(), {originCode, ""}, {{originCode, "SI"}}, {{"Duplicate Key Error", duplicate("SFPOREKL:PO_SIFRI")}}},
        {browseSFTARIFEList(), {tariffCode, ""}, {}, {}},
        {browseSFTARIFEList(), {tariffCode, ""}, {{tariffCode, "8471"}}, {{"Duplicate Key Error", duplicate("SFTARIFE:PO_SIFRI")}}},
    };
    for (const auto& c : cases) {
        // The case's index counted from 0, by pointer distance, so `c` has to stay a reference
        // into the array. Index 12, for example, is the saved unit "kg".
        const std::string what = c.list.procedure.toStdString() + " " + std::to_string(&c - cases);
        FormController& f = insertInto(c.list);
        EXPECT_EQ(f.text(f.fieldIndex(c.proposed.first)), QString::fromUtf8(c.proposed.second)) << what;
        // Stops the test when a text is not accepted, since the outcome of OK would then say
        // nothing about the case.
        for (const auto& [field, text] : c.typed)
            ASSERT_TRUE(f.setText(f.fieldIndex(field), QString::fromUtf8(text))) << what;
        // Drops earlier messages so that shown() holds just what OK brings up.
        messages_.clear();
        f.ok();
        Shown expected;
        for (const auto& [title, text] : c.refused)
            expected.emplace_back(title, text);
        // Compares the full list, so a second message after the expected one fails the case too.
        EXPECT_EQ(shown(), expected) << what;
        // A refused record leaves its form open for correction; a saved one closes it.
        EXPECT_EQ(anyFormOpen(), !c.refused.empty()) << what;
        if (anyFormOpen()) {
            // The answer is queued before cancel(), which asks about the typed values; No discards
            // them, so a refused case leaves no record behind.
            messages_.answer(2);  // "Save Record": No
            form().cancel();
        }
        // A form left open would carry over into the next case, so the test ends here instead.
        ASSERT_FALSE(anyFormOpen()) << what;
    }
    // One saved centre in unit 1 beside the five seeded in unit 2: the refused cases added
    // nothing.
    EXPECT_EQ(stored(u"SFSTRM", u"SFSTRM:BESTRMKLJUC", u"BILANCNAENOTA"), (Texts{"1", "2", "2", "2", "2", "2"}));
    EXPECT_EQ(stored(u"SFVALUTE", u"SFVALUTE:SIFRAKLJUC", u"SIFRAVALUTE"), (Texts{"191", "840", "978"}));
    // Currency 191 has 1 unit although its case never typed that field, so the value came with the
    // new record.
    EXPECT_EQ(stored(u"SFVALUTE", u"SFVALUTE:SIFRAKLJUC", u"STEVILOENOT"), (Texts{"1", "1", "1"}));
    // Ordered by code, not by name: "kos" is 1 and "kg" is 2.
    EXPECT_EQ(stored(u"SFEM", u"SFEM:SIFRAKLJUC", u"NAZIVEM"), (Texts{"kos", "kg"}));
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"SIFRA"), (Texts{"", "SI"}));  // an empty origin
    EXPECT_EQ(stored(u"SFTARIFE", u"SFTARIFE:PO_SIFRI", u"SIFRA"), (Texts{"", "8471"}));
}

TEST_F(CodeListWindowsTest, ListsWithoutBandsHighlightTheRowOnBlue)
{
    // The notes list is made for a context, so it gets one of its own, with the transaction kind
    // set before the list is asked for.
    WindowContext notesContext(env_, QStringLiteral("notes"));
    notesContext.values.insert(shell::contextkey::VrstaPrometa, 31);
    for (const ListDeclaration* declaration :
         {&browseSFPOREKLList(), &browseSFTARIFEList(), &browseSFOPOMBEList(notesContext)}) {
        auto list = openList(*declaration);
        ListView view(*list);
        // Reads the table's own palette, in the Active group, so the result does not depend on the
        // view being shown or having focus.
        EXPECT_EQ(view.table()->palette().color(QPalette::Active, QPalette::Highlight), QColor(97, 121, 235))
            << declaration->procedure.toStdString();
    }
}

TEST_F(CodeListWindowsTest, BandedListsHighlightABandOnItsColourAndTheRowsBetweenOnBlue)
{
    // With these the units have three rows: bands at 0 and 2, a plain row between them at 1.
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{2}}, {u"NAZIVEM", QStringLiteral("kg")}});
    add(u"SFEM", {{u"SIFRAEM", std::int64_t{3}}, {u"NAZIVEM", QStringLiteral("m")}});
    for (const ListDeclaration* declaration : {&browseSFVALUTEList(), &browseSFEMList()}) {
        SCOPED_TRACE(declaration->procedure.toStdString());
        auto list = openList(*declaration);
        ListView view(*list);
        // With fewer than two rows the colour between the bands would go unchecked.
        ASSERT_GE(list->rowCount(), 2);
        for (int row = 0; row < list->rowCount(); ++row) {
            QTableView* table = view.table();
            const QModelIndex index = table->model()->index(row, 1);
            // What the row's highlight is painted in: the row's own, else the table's.
            const QColor own = list->cellColours(row, 1).selectedBackground;
            // An invalid colour means that the row sets none of its own, so the table's highlight
            // applies.
            const QColor painted = own.isValid() ? own : table->palette().color(QPalette::Active, QPalette::Highlight);
            EXPECT_EQ(painted, row % 2 == 0 ? QColor(241, 197, 148) : QColor(97, 121, 235)) << row;
            // Rows between the bands give no background, which reads as an invalid QColor and
            // equals QColor().
            EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(),
                      row % 2 == 0 ? QColor(249, 228, 206) : QColor())
                << row;
        }
    }
}

TEST_F(CodeListWindowsTest, OriginsEuBoxesAreIndependent)
{
    // Both marks D, both N, and one of each: setting one box must not change the other.
    const struct {
        const char* eu;
        const char* outside;
    } boxes[] = {{"D", "D"}, {"N", "N"}, {"D", "N"}};
    const char* codes[] = {"AA", "BB", "CC"};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        FormController& f = insertInto(browseSFPOREKLList());
        ASSERT_TRUE(f.setText(f.fieldIndex(u"SFPOREKL:SIFRA"), QString::fromUtf8(codes[i])));
        f.setValue(f.fieldIndex(u"SFPOREKL:EVRUNIJA"), QString::fromUtf8(boxes[i].eu));
        f.setValue(f.fieldIndex(u"SFPOREKL:IZVENEU"), QString::fromUtf8(boxes[i].outside));
        f.ok();
        ASSERT_FALSE(anyFormOpen());
    }
    // Ordered by code: AA, BB, CC, then the seeded SI with its empty mark.
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"EVRUNIJA"), (Texts{"D", "N", "D", ""}));
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"IZVENEU"), (Texts{"D", "N", "N", ""}));
}

TEST_F(CodeListWindowsTest, CostCentreFormShowsTheFirmOfItsBalanceUnit)
{
    FormController& f = insertInto(browseSFSTRMList());
    const int unit = f.fieldIndex(u"SFSTRM:BILANCNAENOTA");
    const int firm = f.fieldIndex(u"APPINS:NAZIVPODJETJA");
    // The new record comes with balance unit 1, so its firm is there before anything is typed.
    EXPECT_EQ(f.text(firm), QStringLiteral("Veletrgovina Čuk"));  // shown from the start
    // Unit 7 stands between two known units: the name must go empty and not keep that of unit 2,
    // then come back for unit 1.
    const struct {
        const char* unit;
        const char* firm;
    } units[] = {{"2", "Čuk Maloprodaja"}, {"7", ""}, {"1", "Veletrgovina Čuk"}};
    for (const auto& u : units) {
        ASSERT_TRUE(f.setText(unit, QString::fromUtf8(u.unit)));
        // Moves the focus off the unit field before the firm's name is read.
        f.setFocus(f.fieldIndex(u"SFSTRM:STROSKOVNOMESTOSIFRA"));
        EXPECT_EQ(f.text(firm), QString::fromUtf8(u.firm)) << u.unit;
    }
    f.cancel();
}

TEST_F(CodeListWindowsTest, CodeInUseMayBeDeletedAndPickersHandBackTheChosenRecord)
{
    // An article that uses unit 1, the one deleted below.
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("3830001")}, {u"MERSKAENOTA", std::int64_t{1}}});
    auto units = openList(browseSFEMList());
    messages_.answer(1);  // "Confirm Delete": Yes
    // Starts as None, so the check fails if the callback has not run by the time trigger()
    // returns.
    Response answer = Response::None;
    units->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(stored(u"SFEM", u"SFEM:SIFRAKLJUC", u"NAZIVEM"), Texts{});
    // The article keeps its code 1 although the unit is gone: the delete is neither refused nor
    // passed on.
    EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"MERSKAENOTA"), Texts{"1"});

    auto currencies = openList(browseSFVALUTEList(), Request::Select);
    EXPECT_EQ(columnText(*currencies, 0), (Texts{"840", "978"}));
    ASSERT_TRUE(currencies->sortByColumn(2));
    // "dol" lies inside "Ameriški dolar" and not in "Evro", so 840 alone remains.
    currencies->setQuery(QStringLiteral("dol"), browseSFVALUTEList().queryMode);  // contains
    EXPECT_EQ(columnText(*currencies, 0), (Texts{"840"}));
    currencies->trigger(ListAction::Close);
    // Closing without a choice is reported to the caller through the context as Cancelled.
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    // Opened anew, without the query, so both currencies are there to move between.
    currencies = openList(browseSFVALUTEList(), Request::Select);
    currencies->down();
    ASSERT_TRUE(currencies->select());
    // One step down from 840 is 978; the caller finds the chosen record in the file's current
    // record.
    EXPECT_EQ(file(u"SFVALUTE").record().integer(u"SIFRAVALUTE"), 978);
}

}  // namespace test_codelistwindows
