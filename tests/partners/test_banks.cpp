// Banks and the firm's own accounts: numbering and checks of the bank form, its file
// buttons and the accounts of its BIC; a bank named by an own account; the accounts
// of the current firm with their banks' names, and the bank code of the account form.

#include <QApplication>

#include "partners/banks.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_banks {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;
using Messages = std::vector<std::pair<QString, QString>>;

// Each test starts with banks 1 to 3, whose order by code (Banka Celje, Abanka, Nova banka)
// differs from their order by name (Abanka, Banka Celje, Nova banka). A check can therefore tell
// which key a list or a stored file was read by.
class BanksTest : public testsupport::WindowTest {
protected:
    BanksTest()
    {
        // The BIC goes into the field TELEFON. The test of the bank form's third tab relies on it:
        // Abanka's ABANSI2X here has to equal the BIC of the partner account that is expected
        // there.
        const struct {
            int code;
            const char* name;
            const char* bic;
        } banks[] = {{1, "Banka Celje", "SBCESI2X"}, {2, "Abanka", "ABANSI2X"}, {3, "Nova banka", "NOVASI2X"}};
        for (const auto& b : banks)
            add(u"SFBANKE", {{u"SIFRABANKE", std::int64_t{b.code}}, {u"POSLOVNABANKANAZIV", QString::fromUtf8(b.name)},
                             {u"TELEFON", QString::fromUtf8(b.bic)}});
        // The globals outlive the fixture, so the destructor puts the firm back to 0; otherwise
        // firm 1 would stay current for whatever test runs next.
        shell::globals().SifraFirme = 1;
    }
    ~BanksTest() override { shell::globals().SifraFirme = 0; }

    // Adds the account record directly, without the account form and its checks. That is how a
    // test can get an account whose bank code has no bank, such as code 9 in the account list
    // test.
    void addAccount(int firm, int code, const char* number, int bank)
    {
        add(u"APPINRA", {{u"SIFRAPODJETJA", std::int64_t{firm}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{code}},
                         {u"TIPRACUNA", QStringLiteral("P")}, {u"STEVILKARACUNA", QString::fromUtf8(number)},
                         {u"SIFRABANKE", std::int64_t{bank}}});
    }

    // Reduces the messages to pairs of title and text, so that a single comparison covers their
    // number, order and wording.
    Messages shown() const
    {
        Messages out;
        for (const auto& m : messages_.shown())
            out.emplace_back(m.title, m.text);
        return out;
    }

    // The bank picker that a form opened as a window of its own (headless: top level).
    static ListController* openPicker()
    {
        // The first pass wants a visible list view that is itself a top-level widget. Closed
        // controllers are skipped in both passes, because a test may open the picker twice and
        // must not get the earlier one back.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = qobject_cast<ListView*>(w); view && view->isVisible() &&
                view->controller().declaration().procedure == QStringLiteral("BrowseSFBANKE") &&
                !view->controller().isClosed())
                return &view->controller();
        // The second pass takes a list view nested in another top-level widget and does not ask
        // whether it is visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* view = w->findChild<ListView*>(); view && !view->controller().isClosed() &&
                view->controller().declaration().procedure == QStringLiteral("BrowseSFBANKE"))
                return &view->controller();
        // Null means that no picker is open; callers assert on the pointer before they use it.
        return nullptr;
    }
};

// With codes 1 to 3 in use the form proposes 4. After the cancel the file still holds exactly 1, 2
// and 3, so the proposed code has not become a record.
TEST_F(BanksTest, NewBankTakesTheNextCodeAndACancelledOneLeavesNoRecord)
{
    auto list = openList(browseSFBANKEList());
    // Banka Celje before Abanka shows that the list opens by code and not by name.
    EXPECT_EQ(columnText(*list, 1), (Texts{"Banka Celje", "Abanka", "Nova banka"}));
    list->trigger(ListAction::Insert);
    FormController& bank = form();
    EXPECT_EQ(bank.text(bank.fieldIndex(u"SFBANKE:SIFRABANKE")), QStringLiteral("4"));
    messages_.answer(1);  // the save question on cancel, if any: leave without saving
    bank.cancel();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"SFBANKE", u"SFBANKE:SIFRAKLJUC", u"SIFRABANKE"), (Texts{"1", "2", "3"}));
}

// One insert form goes through all the refusals. It must stay open after each, as the next case
// overwrites code and name in the same unsaved record, and the valid pair at the end is saved from
// it.
TEST_F(BanksTest, NameAndCodeMustBeFreeAndFilled)
{
    auto list = openList(browseSFBANKEList());
    list->trigger(ListAction::Insert);
    FormController& bank = form();
    const int code = bank.fieldIndex(u"SFBANKE:SIFRABANKE");
    const int name = bank.fieldIndex(u"SFBANKE:POSLOVNABANKANAZIV");
    // Each row breaks a single rule: name taken, code taken, code missing, name missing. A code of
    // 0 counts as missing, so it gets the "must be entered" message and not a duplicate error.
    const struct {
        const char* code;
        const char* name;
        Messages messages;
    } refused[] = {
        {"4", "Abanka", {{"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO NAZIVU"}}},
        {"2", "Delavska hranilnica",
         {{"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO ŠIFRI"}}},
        {"0", "Delavska hranilnica", {{" INFORMACIJA", "\"Interna šifra banke\" podatek mora biti vnešen !"}}},
        {"4", "", {{" INFORMACIJA", "\"Naziv banke\" podatek mora biti vnešen !"}}},
    };
    for (const auto& r : refused) {
        // The messages are compared as a whole list, so those of the previous case have to go
        // first.
        messages_.clear();
        // Typing a bad value is accepted; the refusal is expected only from ok() below.
        ASSERT_TRUE(bank.setText(code, QString::fromUtf8(r.code)));
        ASSERT_TRUE(bank.setText(name, QString::fromUtf8(r.name)));
        bank.ok();
        ASSERT_TRUE(bank.isOpen()) << r.code << r.name;
        EXPECT_EQ(shown(), r.messages) << r.code << r.name;
    }
    bank.setText(code, QStringLiteral("4"));
    bank.setText(name, QStringLiteral("Delavska hranilnica"));
    bank.ok();
    EXPECT_FALSE(anyFormOpen());
    // Read by the name key, the new bank stands between Banka Celje and Nova banka although its
    // code, 4, is the highest.
    EXPECT_EQ(stored(u"SFBANKE", u"SFBANKE:NAZIVKLJUC", u"POSLOVNABANKANAZIV"),
              (Texts{"Abanka", "Banka Celje", "Delavska hranilnica", "Nova banka"}));
}

TEST_F(BanksTest, FileButtonsTakeTheChosenNameEmptyTheFieldOnCancelAndRefuseAnOverlongName)
{
    auto list = openList(browseSFBANKEList());
    list->trigger(ListAction::Change);
    FormController& bank = form();
    const int input = bank.fieldIndex(u"SFBANKE:VHODNADATOTEKA");
    // 12 + 60 + 4 = 76 characters, which the test expects to be too long for the field.
    const QString longName = QStringLiteral("/home/banka/") + QString(60, u'x') + QStringLiteral(".txt");
    // The order of the presses matters, since each starts from what the last one left. The
    // overlong name must leave the first press's name in place, the cancel empties the field, and
    // the fourth press fills it again so that there is a name to save.
    const struct {
        std::optional<QString> chosen;
        const char* kept;
        int messages;
    } presses[] = {
        {QStringLiteral("/home/banka/vhod.txt"), "/home/banka/vhod.txt", 0},
        {longName, "/home/banka/vhod.txt", 1},
        {std::nullopt, "", 0},  // cancelled
        {QStringLiteral("/home/banka/vhod.txt"), "/home/banka/vhod.txt", 0},
    };
    for (const auto& p : presses) {
        messages_.clear();
        // The answer has to be set before the press, because the button asks for the file at once.
        // An empty optional plays the cancelled dialog.
        messages_.answerFile(p.chosen);
        bank.pressButton(input);
        EXPECT_EQ(bank.text(input).trimmed(), QString::fromUtf8(p.kept));
        EXPECT_EQ(int(messages_.shown().size()), p.messages);
    }
    const auto requests = messages_.fileRequests();
    // Guards the calls of back() below, which are undefined on an empty container.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().title, QStringLiteral("Vhodna datoteka za banko"));
    EXPECT_EQ(requests.back().fileName, QStringLiteral("*.*"));
    bank.ok();
    // The list opened on bank 1 and Change was triggered without moving, so the edited record is
    // the first one by code.
    EXPECT_EQ(stored(u"SFBANKE", u"SFBANKE:SIFRAKLJUC", u"VHODNADATOTEKA").front(),
              QStringLiteral("/home/banka/vhod.txt"));
}

// Two partners have one account each, at different BICs. For ABANSI2X only Kovinar's may appear,
// which shows that the rows are chosen by the account's BIC.
TEST_F(BanksTest, ThirdTabListsThePartnerAccountsOfTheBanksBic)
{
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{10}}, {u"NAZIV", QStringLiteral("Kovinar d.o.o.")}});
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{11}}, {u"NAZIV", QStringLiteral("Lesnina d.d.")}});
    add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{10}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                     {u"STEVILKARACUNA", QStringLiteral("SI56 0510 0801 2345 678")}, {u"BIC", QStringLiteral("ABANSI2X")}});
    add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{11}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                     {u"STEVILKARACUNA", QStringLiteral("SI56 0600 0000 1111 222")}, {u"BIC", QStringLiteral("SBCESI2X")}});
    // The declaration is held in a variable of its own, declared before the list. Locals are
    // destroyed in reverse order, so it outlives the list opened from it.
    auto accounts = bankPartnerAccountsList(QStringLiteral("ABANSI2X"));
    auto list = openList(*accounts);
    EXPECT_EQ(columnText(*list, 1), (Texts{"Kovinar d.o.o."}));
    EXPECT_EQ(columnText(*list, 3), (Texts{"SI56 0510 0801 2345 678"}));
    // The list is for viewing only: accounts cannot be added, changed, deleted or picked from
    // here.
    for (ListAction a : {ListAction::Insert, ListAction::Change, ListAction::Delete, ListAction::Select})
        EXPECT_FALSE(list->isAvailable(a));
}

// "Poslovni partner" sorts by the partners' name key, both ways; "Račun" by the
// accounts' codes (equal codes in the partners' order of adding), "Tip" and "Številka
// računa" by the accounts' fields. Only the accounts at the bank's BIC are rows.
TEST_F(BanksTest, ThirdTabSortsByThePartnersNameOnAClickOnPoslovniPartner)
{
    // Codes, names and order of adding all differ, so each sort key gives its own sequence. Dom
    // has an account only at another bank and Brez računa has none, so neither may show up.
    const struct {
        std::int64_t partner;
        const char* name;
    } partners[] = {{30, "Žaga d.o.o."},
                    {10, "Čebelar s.p."},
                    {20, "Avto Bor d.d."},
                    {40, "Dom d.o.o."},
                    {50, "Brez računa d.o.o."}};
    for (const auto& p : partners)
        add(u"SFPARTN", {{u"SIFRA", p.partner}, {u"NAZIV", QString::fromUtf8(p.name)}});
    // For ABANSI2X this leaves 30-1, 10-2 and 20-1. Partner 10 has accounts at both banks, and
    // only its second one counts.
    const struct {
        std::int64_t partner;
        std::int64_t account;
        const char* bic;
    } accounts[] = {{30, 1, "ABANSI2X"},
                    {10, 1, "SBCESI2X"},
                    {10, 2, "ABANSI2X"},
                    {20, 1, "ABANSI2X"},
                    {40, 1, "SBCESI2X"}};  // 10-1 and 40-1: another bank's
    for (const auto& a : accounts)
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", a.partner},
                         {u"SIFRAPOSLOVNEGARACUNA", a.account},
                         {u"STEVILKARACUNA", QStringLiteral("SI56 %1-%2").arg(a.partner).arg(a.account)},
                         {u"BIC", QString::fromUtf8(a.bic)}});
    auto declaration = bankPartnerAccountsList(QStringLiteral("ABANSI2X"));
    auto list = openList(*declaration);
    // The sorts below address columns by index, so the heading is checked first to tie index 1 to
    // the partner's name.
    ASSERT_EQ(list->declaration().columns[1].heading, QStringLiteral("Poslovni partner"));
    const Texts byName{"Avto Bor d.d.", "Čebelar s.p.", "Žaga d.o.o."};
    // The list is in name order before any click.
    EXPECT_EQ(columnText(*list, 1), byName);
    // The account codes are 1, 1 and 2. The two equal ones keep the partners' order of adding, 30
    // before 20, and 10-2 comes last.
    ASSERT_TRUE(list->sortByColumn(0));  // "Račun"
    EXPECT_EQ(columnText(*list, 3), (Texts{"SI56 30-1", "SI56 20-1", "SI56 10-2"}));
    // A second click reverses the whole sequence, ties included: 20-1 now stands before 30-1.
    ASSERT_TRUE(list->sortByColumn(0));
    EXPECT_EQ(columnText(*list, 3), (Texts{"SI56 10-2", "SI56 20-1", "SI56 30-1"}));
    ASSERT_TRUE(list->sortByColumn(3));  // "Številka računa"
    EXPECT_EQ(columnText(*list, 3), (Texts{"SI56 10-2", "SI56 20-1", "SI56 30-1"}));
    ASSERT_TRUE(list->sortByColumn(3));
    EXPECT_EQ(columnText(*list, 3), (Texts{"SI56 30-1", "SI56 20-1", "SI56 10-2"}));
    // The accounts were added without a type, so there is no order to compare; only the acceptance
    // of the sort is checked.
    EXPECT_TRUE(list->sortByColumn(2));  // "Tip"
    // After sorting by other columns, the first click on the name starts in ascending order again.
    ASSERT_TRUE(list->sortByColumn(1));  // "Poslovni partner"
    EXPECT_EQ(columnText(*list, 1), byName);
    ASSERT_TRUE(list->sortByColumn(1));  // again: the other way
    EXPECT_EQ(columnText(*list, 1), (Texts{"Žaga d.o.o.", "Čebelar s.p.", "Avto Bor d.d."}));
}

// Both accounts belong to the same partner, so the single row expected on the tab can only come
// from matching the account's BIC with that of the bank being edited.
TEST_F(BanksTest, BankFormShowsItsBicsPartnerAccountsOnItsThirdTab)
{
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{10}}, {u"NAZIV", QStringLiteral("Kovinar d.o.o.")}});
    add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{10}},
                     {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                     {u"STEVILKARACUNA", QStringLiteral("SI56 0510 0801 2345 678")},
                     {u"BIC", QStringLiteral("ABANSI2X")}});
    add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{10}},
                     {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{2}},
                     {u"STEVILKARACUNA", QStringLiteral("SI56 0600 0000 1111 222")},
                     {u"BIC", QStringLiteral("SBCESI2X")}});
    auto list = openList(browseSFBANKEList());
    list->down();  // Abanka
    list->trigger(ListAction::Change);
    FormController& bank = form();
    EXPECT_EQ(bank.declaration().pages.size(), 3);
    // Pages count from 0: the name is on the first tab, KLJUCPODJETJA on the second and the list
    // on the third.
    EXPECT_EQ(bank.field(bank.fieldIndex(u"SFBANKE:KLJUCPODJETJA")).page, 1);
    EXPECT_EQ(bank.field(bank.fieldIndex(u"SFBANKE:POSLOVNABANKANAZIV")).page, 0);
    // Must hold before lists.front() and list(0) are used below.
    ASSERT_EQ(bank.listCount(), 1);
    ASSERT_EQ(bank.declaration().lists.front().page, 2);
    EXPECT_EQ(columnText(*bank.list(0), 1), (Texts{"Kovinar d.o.o."}));
    EXPECT_EQ(columnText(*bank.list(0), 3), (Texts{"SI56 0510 0801 2345 678"}));
    bank.cancel();
}

// The own account added here names bank 2, and that reference alone has to stop the delete. Both
// outcomes are tried on one open list: bank 2 is refused, then bank 3, which no account names, is
// deleted.
TEST_F(BanksTest, BankNamedByAnOwnAccountIsNotDeleted)
{
    addAccount(1, 1, "SI56 0510 0801 0000 001", 2);
    auto list = openList(browseSFBANKEList());
    list->down();  // Abanka
    messages_.answer(1);  // "Confirm Delete": Yes
    // Starts as None, so the value checked below must have been set by the callback.
    Response answer = Response::None;
    list->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    // The first message is the confirmation and the second the refusal, hence index 1 below.
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[1].title, QStringLiteral("Referential Integrity Delete Error"));
    EXPECT_TRUE(messages_.shown()[1].text.contains(QStringLiteral("APPINRA"), Qt::CaseInsensitive)) << messages_.shown()[1].text.toStdString();
    EXPECT_EQ(stored(u"SFBANKE", u"SFBANKE:SIFRAKLJUC", u"SIFRABANKE"), (Texts{"1", "2", "3"}));

    // A bank no account names goes, and its code is not given again while a higher one is in use.
    messages_.clear();
    messages_.answer(1);
    // The refused delete left the list on Abanka, so one step down reaches Nova banka.
    list->down();  // Nova banka
    list->trigger(ListAction::Delete, [&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(stored(u"SFBANKE", u"SFBANKE:SIFRAKLJUC", u"SIFRABANKE"), (Texts{"1", "2"}));
}

// The accounts are added with code 2 before code 1, and the list must still show them by code.
// Account 5 belongs to firm 2 and has to stay out while firm 1 is current.
TEST_F(BanksTest, AccountListShowsTheCurrentFirmsAccountsWithTheirBanks)
{
    addAccount(1, 2, "SI56 2", 1);
    addAccount(1, 1, "SI56 1", 9);  // a bank that is no longer there
    addAccount(2, 5, "SI56 0", 2);  // another firm
    auto list = openList(browseAPPINRAList());
    EXPECT_EQ(columnText(*list, 2), (Texts{"SI56 1", "SI56 2"}));
    // Bank 9 has no record: its account keeps its row and only the bank's name is blank.
    EXPECT_EQ(columnText(*list, 4), (Texts{"", "Banka Celje"}));
    EXPECT_EQ(columnText(*list, 5), (Texts{"", ""}));  // blank currency: euro
    ASSERT_EQ(list->declaration().extraButtons.size(), 1u);
    EXPECT_FALSE(list->isEnabled(list->declaration().extraButtons[0]));  // nothing to print

    // A new account starts in the current firm; one moved to another firm leaves the list.
    list->trigger(ListAction::Insert);
    FormController& account = form();
    EXPECT_EQ(account.windowTitle(), QStringLiteral("Dodajanje zapisa"));
    EXPECT_EQ(account.text(account.fieldIndex(u"APPINRA:SIFRAPODJETJA")), QStringLiteral("1"));
    // The type is read from the file's current record while the form is still open, so P is there
    // before anything is saved.
    EXPECT_EQ(file(u"APPINRA").record().text(u"TIPRACUNA"), QStringLiteral("P"));
    account.setText(account.fieldIndex(u"APPINRA:SIFRAPOSLOVNEGARACUNA"), QStringLiteral("3"));
    account.setText(account.fieldIndex(u"APPINRA:STEVILKARACUNA"), QStringLiteral("SI56 3"));
    account.setText(account.fieldIndex(u"APPINRA:SIFRABANKE"), QStringLiteral("3"));
    account.ok();
    EXPECT_FALSE(anyFormOpen());
    // Account 3 was given bank 3, so the open list gains a third row with that bank's name.
    EXPECT_EQ(columnText(*list, 4), (Texts{"", "Banka Celje", "Nova banka"}));

    // Back to the first row, account 1, which still names the missing bank 9.
    list->home();
    list->trigger(ListAction::Change);
    form().setText(form().fieldIndex(u"APPINRA:SIFRAPODJETJA"), QStringLiteral("2"));
    // The form does not save an unknown bank code, so the 9 has to be replaced for the move to
    // firm 2 to go through.
    form().setText(form().fieldIndex(u"APPINRA:SIFRABANKE"), QStringLiteral("1"));
    form().ok();
    EXPECT_EQ(columnText(*list, 2), (Texts{"SI56 2", "SI56 3"}));
}

// Code 7 matches none of the three banks. The picker is reached in two ways, by OK and by leaving
// the field, and is cancelled the first time and used the second.
TEST_F(BanksTest, UnknownBankCodeOpensThePickerAndIsNotSaved)
{
    auto list = openList(browseAPPINRAList());
    list->trigger(ListAction::Insert);
    FormController& account = form();
    const int bank = account.fieldIndex(u"APPINRA:SIFRABANKE");
    const int bankName = account.fieldIndex(u"SFBANKE:POSLOVNABANKANAZIV");
    account.setText(account.fieldIndex(u"APPINRA:SIFRAPOSLOVNEGARACUNA"), QStringLiteral("1"));
    account.setText(account.fieldIndex(u"APPINRA:STEVILKARACUNA"), QStringLiteral("SI56 9"));
    account.setText(bank, QStringLiteral("7"));
    account.ok();
    ASSERT_TRUE(account.isOpen());
    ListController* picker = openPicker();
    ASSERT_TRUE(picker);
    picker->trigger(ListAction::Close);  // cancelled: the typed code stays, nothing saved
    EXPECT_EQ(account.text(bank), QStringLiteral("7"));
    // The focus is on the bank code, ready for a correction.
    EXPECT_EQ(account.focus(), bank);
    EXPECT_TRUE(stored(u"APPINRA", u"APPINRA:SIFRAKLJUC", u"STEVILKARACUNA").empty());

    // Checking the field alone also opens the picker, and returns false because the code is still
    // unknown at that moment.
    EXPECT_FALSE(account.accept(bank));
    picker = openPicker();
    ASSERT_TRUE(picker);
    picker->down();  // Abanka, code 2
    ASSERT_TRUE(picker->select());
    EXPECT_EQ(account.text(bank), QStringLiteral("2"));
    // The bank's name is a field of another file shown on the account form; the pick must refresh
    // it along with the code.
    EXPECT_EQ(account.text(bankName).trimmed(), QStringLiteral("Abanka"));
    account.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"APPINRA", u"APPINRA:SIFRAKLJUC", u"SIFRABANKE"), (Texts{"2"}));
}

// A bank picked by the button beside its code shows in the account's window at once,
// with its name.
TEST_F(BanksTest, TheBankPickedBesideItsCodeShowsInTheAccountWindow)
{
    // Declared first and so destroyed last: the window outlives the list and the form opened in
    // it.
    const ContextWindow window(context_);
    auto list = openList(browseAPPINRAList());
    list->trigger(ListAction::Insert);
    FormController& account = form();
    FormView* view = formWindow(window.widget, account);
    ASSERT_TRUE(view);
    ASSERT_TRUE(pickBeside(window.widget, account, u"APPINRA:SIFRABANKE", u"BrowseSFBANKE",
                           [](ListController& banks) { banks.down(); }));  // Abanka, code 2
    // Read from the form's view and not from the controller, since the test is about what the
    // window shows.
    EXPECT_EQ(shownText(*view, u"APPINRA:SIFRABANKE"), QStringLiteral("2"));
    EXPECT_EQ(shownText(*view, u"SFBANKE:POSLOVNABANKANAZIV"), QStringLiteral("Abanka"));
    account.cancel();
}

}  // namespace test_banks
