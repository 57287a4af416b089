// The five code lists of one shape: where each form shows its mode, what it requires,
// how a new code is numbered, which values must be unique, and the cost-centre form's
// firm name.

#include "codelists/codelistwindows.h"
#include "support/windowtest.h"

namespace {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

QString duplicate(const char* key)
{
    return QStringLiteral("Adding this record creates a duplicate entry for the key: ") + QString::fromUtf8(key);
}

QString missing(const char* prompt)
{
    return QStringLiteral("\"%1\" podatek mora biti vnešen !").arg(QString::fromUtf8(prompt));
}

class CodeListWindowsTest : public testsupport::WindowTest {
protected:
    CodeListWindowsTest()
    {
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")}});
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"NAZIVPODJETJA", QStringLiteral("Čuk Maloprodaja")}});
        for (int code = 1; code <= 5; ++code)
            add(u"SFSTRM", {{u"BILANCNAENOTA", std::int64_t{2}}, {u"STROSKOVNOMESTOSIFRA", std::int64_t{code}},
                            {u"NAZIVSTROSKOVNEGAMESTA", QStringLiteral("Trgovina %1").arg(code)}});
        add(u"SFVALUTE", {{u"SIFRAVALUTE", std::int64_t{978}}, {u"OZNAKAVALUTE", QStringLiteral("EUR")},
                          {u"STEVILOENOT", std::int64_t{1}}, {u"NAZIVVALUTE", QStringLiteral("Evro")}});
        add(u"SFVALUTE", {{u"SIFRAVALUTE", std::int64_t{840}}, {u"OZNAKAVALUTE", QStringLiteral("USD")},
                          {u"STEVILOENOT", std::int64_t{1}}, {u"NAZIVVALUTE", QStringLiteral("Ameriški dolar")}});
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("SI")}, {u"OPIS", QStringLiteral("Slovenija")}});
        add(u"SFTARIFE", {{u"SIFRA", QStringLiteral("8471")}, {u"NAZIV", QStringLiteral("Računalniki")}});
    }

    // The member's form opened by its list to add a record.
    FormController& insertInto(const ListDeclaration& list)
    {
        list_ = openList(list);
        list_->trigger(ListAction::Insert);
        return form();
    }

    std::unique_ptr<ListController> list_;
};

TEST_F(CodeListWindowsTest, EachFormShowsItsModeInItsPlace)
{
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
        EXPECT_EQ(f.declaration().modePlace == ModePlace::Title, f.windowTitle() == f.modeText());
        f.cancel();
        EXPECT_FALSE(anyFormOpen());
    }
}

TEST_F(CodeListWindowsTest, FormsRequireTheirFieldsAndRefuseValuesThatExist)
{
    using Set = std::vector<std::pair<int, const char*>>;  // field, typed text
    const struct {
        const ListDeclaration& list;
        const char* proposed;  // the first field as the new record comes
        Set typed;
        Shown refused;         // nothing: saved
    } cases[] = {
        // Cost centres: balance unit 1 numbered 1; another unit keeps the code and clashes.
        {browseSFSTRMList(), "1", {{3, "Uprava"}, {2, "0"}}, {{" INFORMACIJA", missing("Stroškovno mesto šifra")}}},
        {browseSFSTRMList(), "1", {{3, ""}}, {{" INFORMACIJA", missing("Naziv stroškovnega mesta")}}},
        {browseSFSTRMList(), "1", {{3, "Uprava"}, {0, "2"}}, {{"Duplicate Key Error", duplicate("Po firmi - stroškovnem mestu")}}},
        {browseSFSTRMList(), "1", {{3, "Uprava"}}, {}},
        // Currencies: code, mark and units; 0 units count as empty; code and long name unique.
        {browseSFVALUTEList(), "", {{0, "191"}, {1, "HRK"}, {3, "Kuna"}}, {}},
        {browseSFVALUTEList(), "", {{1, "GBP"}}, {{" INFORMACIJA", missing("Šifra")}}},
        {browseSFVALUTEList(), "", {{0, "826"}, {1, "GBP"}, {2, "0"}}, {{" INFORMACIJA", missing("Štev. enot")}}},
        {browseSFVALUTEList(), "", {{0, "826"}}, {{" INFORMACIJA", missing("Oznaka valute")}}},
        {browseSFVALUTEList(), "", {{0, "978"}, {1, "EUR"}, {3, "Evro 2"}}, {{"Duplicate Key Error", duplicate(" PO ŠIFRI")}}},
        {browseSFVALUTEList(), "", {{0, "826"}, {1, "GBP"}, {3, "Evro"}}, {{"Duplicate Key Error", duplicate(" PO NAZIVU")}}},
        // Units: numbered; the name unique, also under a new code.
        {browseSFEMList(), "2", {{1, "kos"}}, {{"Duplicate Key Error", duplicate(" PO NAZIVU")}}},
        {browseSFEMList(), "2", {{1, ""}}, {{" INFORMACIJA", missing("Naziv merske enote")}}},
        {browseSFEMList(), "2", {{1, "kg"}}, {}},
        // Origins and tariffs: nothing required, the code unique.
        {browseSFPOREKLList(), "", {}, {}},
        {browseSFPOREKLList(), "", {{0, "SI"}}, {{"Duplicate Key Error", duplicate("SFPOREKL:PO_SIFRI")}}},
        {browseSFTARIFEList(), "", {}, {}},
        {browseSFTARIFEList(), "", {{0, "8471"}}, {{"Duplicate Key Error", duplicate("SFTARIFE:PO_SIFRI")}}},
    };
    for (const auto& c : cases) {
        const std::string what = c.list.procedure.toStdString() + " " + std::to_string(&c - cases);
        FormController& f = insertInto(c.list);
        EXPECT_EQ(f.text(0), QString::fromUtf8(c.proposed)) << what;
        for (const auto& [field, text] : c.typed)
            ASSERT_TRUE(f.setText(field, QString::fromUtf8(text))) << what;
        messages_.clear();
        f.ok();
        Shown expected;
        for (const auto& [title, text] : c.refused)
            expected.emplace_back(title, text);
        EXPECT_EQ(shown(), expected) << what;
        EXPECT_EQ(anyFormOpen(), !c.refused.empty()) << what;
        if (anyFormOpen()) {
            messages_.answer(2);  // "Save Record": No
            form().cancel();
        }
        ASSERT_FALSE(anyFormOpen()) << what;
    }
    EXPECT_EQ(stored(u"SFSTRM", u"SFSTRM:BESTRMKLJUC", u"BILANCNAENOTA"), (Texts{"1", "2", "2", "2", "2", "2"}));
    EXPECT_EQ(stored(u"SFVALUTE", u"SFVALUTE:SIFRAKLJUC", u"SIFRAVALUTE"), (Texts{"191", "840", "978"}));
    EXPECT_EQ(stored(u"SFVALUTE", u"SFVALUTE:SIFRAKLJUC", u"STEVILOENOT"), (Texts{"1", "1", "1"}));
    EXPECT_EQ(stored(u"SFEM", u"SFEM:SIFRAKLJUC", u"NAZIVEM"), (Texts{"kos", "kg"}));
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"SIFRA"), (Texts{"", "SI"}));  // an empty origin
    EXPECT_EQ(stored(u"SFTARIFE", u"SFTARIFE:PO_SIFRI", u"SIFRA"), (Texts{"", "8471"}));
}

TEST_F(CodeListWindowsTest, OriginsEuBoxesAreIndependent)
{
    const struct {
        const char* eu;
        const char* outside;
    } boxes[] = {{"D", "D"}, {"N", "N"}, {"D", "N"}};
    const char* codes[] = {"AA", "BB", "CC"};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        FormController& f = insertInto(browseSFPOREKLList());
        ASSERT_TRUE(f.setText(0, QString::fromUtf8(codes[i])));
        f.setValue(2, QString::fromUtf8(boxes[i].eu));
        f.setValue(3, QString::fromUtf8(boxes[i].outside));
        f.ok();
        ASSERT_FALSE(anyFormOpen());
    }
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"EVRUNIJA"), (Texts{"D", "N", "D", ""}));
    EXPECT_EQ(stored(u"SFPOREKL", u"SFPOREKL:PO_SIFRI", u"IZVENEU"), (Texts{"D", "N", "N", ""}));
}

TEST_F(CodeListWindowsTest, CostCentreFormShowsTheFirmOfItsBalanceUnit)
{
    FormController& f = insertInto(browseSFSTRMList());
    EXPECT_EQ(f.text(1), QStringLiteral("Veletrgovina Čuk"));  // shown from the start
    const struct {
        const char* unit;
        const char* firm;
    } units[] = {{"2", "Čuk Maloprodaja"}, {"7", ""}, {"1", "Veletrgovina Čuk"}};
    for (const auto& u : units) {
        ASSERT_TRUE(f.setText(0, QString::fromUtf8(u.unit)));
        f.setFocus(2);  // the code field gets the focus
        EXPECT_EQ(f.text(1), QString::fromUtf8(u.firm)) << u.unit;
    }
    f.cancel();
}

TEST_F(CodeListWindowsTest, CodeInUseMayBeDeletedAndPickersHandBackTheChosenRecord)
{
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("3830001")}, {u"MERSKAENOTA", std::int64_t{1}}});
    auto units = openList(browseSFEMList());
    messages_.answer(1);  // "Confirm Delete": Yes
    Response answer = Response::None;
    units->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(stored(u"SFEM", u"SFEM:SIFRAKLJUC", u"NAZIVEM"), Texts{});
    EXPECT_EQ(stored(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC", u"MERSKAENOTA"), Texts{"1"});

    auto currencies = openList(browseSFVALUTEList(), Request::Select);
    EXPECT_EQ(columnText(*currencies, 0), (Texts{"840", "978"}));
    ASSERT_TRUE(currencies->sortByColumn(2));
    currencies->setQuery(QStringLiteral("dol"), browseSFVALUTEList().queryMode);  // contains
    EXPECT_EQ(columnText(*currencies, 0), (Texts{"840"}));
    currencies->trigger(ListAction::Close);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    currencies = openList(browseSFVALUTEList(), Request::Select);
    currencies->down();
    ASSERT_TRUE(currencies->select());
    EXPECT_EQ(file(u"SFVALUTE").record().integer(u"SIFRAVALUTE"), 978);
}

}  // namespace
