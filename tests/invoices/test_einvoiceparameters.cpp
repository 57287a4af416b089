// The e-invoice parameters window: the buyer's account it takes and checks, the due
// date, the order data and the buyer's data a confirmation needs, and the write-back of
// due date and prepayment beside another station's change of the invoice.

#include "invoices/einvoiceparameters.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "invoices/einvoicework.h"
#include "platform/config/inifile.h"
#include "platform/ui/calendarpopup.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"
#include "support/documenttest.h"

namespace test_einvoiceparameters {

using namespace platform::ui;
using invoices::EInvoiceParametersWindow;
using invoices::EInvoiceRun;
using platform::DayNumber;
using platform::Decimal;
using platform::data::Status;
using Outcome = EInvoiceParametersWindow::Outcome;

// The window gets this day in open() instead of the clock's, so expected texts can be written out.
// 2016 is a leap year: kToday - 1 prints as 29.02.2016 and kToday - 2 as 28.02.2016.
const DayNumber kToday = platform::dayFromCivil(2016, 3, 1);
// Ten days before kToday. The order date is a text field on the invoice, so tests store this as
// the digits of the day number, not as a written date.
const DayNumber kOrderDay = platform::dayFromCivil(2016, 2, 20);

// Fixture with a small set of records on which a confirmation succeeds: firm, purpose codes and
// invoice 10. A test adds its own buyer with partner() and account(), describes the e-invoice with
// run(), opens the window with open() and then reads back boxes, parameters or stored fields. The
// pickers and the calendar are replaced by functions that answer at once, so no event loop is
// needed for them.
class EInvoiceParametersTest : public testsupport::DocumentWindowTest {
protected:
    EInvoiceParametersTest()
    {
        // The globals belong to the process and outlive a fixture, so the ones the window proposes
        // from are set again here for each test. COST must match a code added below, or the
        // proposed purpose would have no description.
        shell::Globals& g = shell::globals();
        g.PRIVZETAKODANAMENA = "COST";
        g.SKLICSISTEM = "RK";
        // The tick is kept outside the window and survives it. Without this reset, a test that
        // leaves the box ticked would change what the next one finds in removePrevious.
        invoices::lastDeleteBox() = false;  // as the program starts
        // Post code and town share one field. The window is expected to take only the town from
        // it: "1000 Ljubljana" gives "Ljubljana".
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina d.o.o.")},
                        {u"POSTAKRAJ", QStringLiteral("1000 Ljubljana")}});
        add(u"eRACNAM", {{u"SIFRA", std::int64_t{1}}, {u"KODA", QStringLiteral("COST")},
                         {u"OPIS", QStringLiteral("Stroški")}});
        add(u"eRACNAM", {{u"SIFRA", std::int64_t{2}}, {u"KODA", QStringLiteral("GDSV")},
                         {u"OPIS", QStringLiteral("Nakup blaga in storitev")}});
        // The order number and date are filled in, so tests about other matters are not refused
        // for missing order data.
        invoice(10, "NAR-1", QString::number(kOrderDay));
    }
    // The defaults describe a complete buyer, so a test blanks just the value it is about. A
    // receiver other than 0 makes order number and order date mandatory on confirmation.
    void partner(int code, const char* name, int receiver = 0, const char* tax = "12345678",
                 const char* registration = "1234567000", const char* country = "SI")
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}}, {u"NAZIV", QString::fromUtf8(name)},
                         {u"DAVCNASTEVILKA", QString::fromUtf8(tax)},
                         {u"MATICNASTEVILKA", QString::fromUtf8(registration)},
                         {u"DRZAVA", QString::fromUtf8(country)}, {u"SIFRAKIS", std::int64_t{receiver}}});
    }

    // The bank is named after the account code, which is how the text "pri Banka 1" in a refusal
    // can be traced to account 1. isDefault 1 marks the default account; a budgetUser other than 0
    // makes the budget user rules apply, among them the check of the BIC.
    void account(int partner, int code, const char* number, const char* bic = "LJBASI2X", int isDefault = 0,
                 int budgetUser = 0)
    {
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{partner}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{code}},
                         {u"STEVILKARACUNA", QString::fromUtf8(number)}, {u"BIC", QString::fromUtf8(bic)},
                         {u"NAZIVBANKE", QStringLiteral("Banka ") + QString::number(code)},
                         {u"TIPRACUNA", std::int64_t{isDefault}}, {u"SIFRAPU", std::int64_t{budgetUser}}});
    }

    // The due date is the same kToday + 30 that run() hands to the window, the prepayment is 0 and
    // the remark is "Prej". Tests of the write-back rely on these starting values to tell a
    // written field from an untouched one.
    void invoice(int number, const char* order, const QString& orderDay)
    {
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{51}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"ENOTA", std::int64_t{1}},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"NACINPLACILA", QStringLiteral("B")},
                        {u"DATUMDOKUMENTA", std::int64_t{kToday - 3}},
                        {u"DATUMVALUTE", std::int64_t{kToday + 30}},
                        {u"PREDPLACILO", Decimal(0)},
                        {u"REGKAMIONA", QString::fromUtf8(order)},
                        {u"REGPRIKLOPNIKA", orderDay},
                        {u"OPOMBEDOKUMENTA2", QStringLiteral("Prej")}});
    }

    // The key V, F, 51 and number must agree with what invoice() stores, or the window can't find
    // the invoice it writes back to. The register path lies in the test's own folder, so a series
    // noted by one test isn't seen by another.
    EInvoiceRun run(std::uint32_t customer, int number = 10) const
    {
        EInvoiceRun r;
        r.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, number};
        r.customer = customer;
        r.total = Decimal(122);
        r.dueDate = kToday + 30;
        r.account = {QStringLiteral("LJBASI2X"), QStringLiteral("020100012345678"), QStringLiteral("Naša banka")};
        r.ownWorkRegister = folder_.file(QStringLiteral("postaja/lastni-eracuni.ini"));
        return r;
    }

    // The window opened; the account list answers with the account `pick` of the buyer
    // (0: cancelled) and counts its openings.
    std::unique_ptr<EInvoiceParametersWindow> open(const EInvoiceRun& r, int pick = 0)
    {
        EInvoiceParametersWindow::Calls calls;
        // Pick and customer are captured by value: callers often pass a temporary run, so a
        // reference to it would dangle if the window called the picker after open() returned.
        calls.accountPicker = [this, pick, customer = r.customer](WindowContext& c, Request request,
                                                                   Continuation done) {
            ++pickerOpened_;
            EXPECT_EQ(request, Request::Select);
            if (pick == 0) {
                done(Response::Cancelled);
                return;
            }
            // The answer carries no account. The chosen row is left as the current record of
            // SFPARRA in the window's own data context, so the fetch has to come before done().
            // Both parts of the key, partner and account code, are set after clear() so nothing of
            // the former record remains in it.
            auto& accounts = *c.data().file(u"SFPARRA");
            EXPECT_EQ(accounts.open(), Status::Ok);
            accounts.record().clear();
            accounts.record().setInteger(u"SIFRAPARTNERJA", customer);
            accounts.record().setInteger(u"SIFRAPOSLOVNEGARACUNA", pick);
            EXPECT_EQ(accounts.fetch(u"SFPARRA:SIFRAKLJUC"), Status::Ok);
            done(Response::Completed);
        };
        calls.purposePicker = [this](WindowContext& c, Request, Continuation done) {
            ++purposeOpened_;
            // Read when the list is called, not when the window is opened, so a test can change
            // the answer between two calls on the same window. Empty means cancelled.
            if (purposePick_.isEmpty()) {
                done(Response::Cancelled);
                return;
            }
            auto& codes = *c.data().file(u"eRACNAM");
            EXPECT_EQ(codes.open(), Status::Ok);
            codes.record().clear();
            codes.record().setText(u"KODA", purposePick_);
            EXPECT_EQ(codes.fetch(u"ERACNAM:PO_KODI"), Status::Ok);
            done(Response::Completed);
        };
        calls.calendar = [this](QWidget*, DayNumber start, std::function<void(DayNumber)> done) {
            // The start day is kept for the test to check, and the answer comes at once. A
            // calendarDay_ of 0 means the calendar was left without choosing a day.
            calendarStart_ = start;
            done(calendarDay_);
        };
        auto window = std::make_unique<EInvoiceParametersWindow>(context_, r, calls, kToday);
        // Reset before opening, so the result of an earlier window in the same test can't pass for
        // this one's. The callback sets it to what the window reports; tests look at it right
        // after open() returns.
        opened_ = false;
        window->open([this](bool opened) { opened_ = opened; });
        return window;
    }

    QString stored(const char16_t* field, int number = 10)
    {
        // Reads the table by SQL, past the window's own records, so it shows what was really
        // written. A row that doesn't exist gives an empty text, the same as an empty field.
        const auto rows = sqlRows(QStringLiteral("SELECT %1 FROM racuni WHERE stevilkadokumenta = %2")
                                      .arg(QString::fromUtf16(field))
                                      .arg(number));
        return rows.isEmpty() ? QString() : rows.front().trimmed();
    }

    // The boxes shown, for a failure's message.
    std::string boxes() const
    {
        std::string out;
        for (const auto& [title, text] : shown())
            out += (title + QStringLiteral(": ") + text + QStringLiteral("\n")).toStdString();
        return out;
    }

    // The counters run on over several windows; open() doesn't reset them. A test that loops over
    // cases sets them to 0 itself.
    int pickerOpened_ = 0;
    int purposeOpened_ = 0;
    QString purposePick_;
    DayNumber calendarStart_ = 0;
    DayNumber calendarDay_ = 0;
    bool opened_ = false;
};

// Each case gets a buyer code of its own, so accounts of earlier cases can't turn a single account
// into one of several. Opening decides which account is taken and whether the list comes up;
// confirm() then judges that account.
TEST_F(EInvoiceParametersTest, TakesTheDefaultOrOnlyAccountOrAPickedOneAndChecksTheAccountTaken)
{
    // Only the beginnings of the two refusals, compared with startsWith(), since the rest of the
    // text varies with the buyer's data.
    const char* const kTrrText = " Številka TRR plačnika ";
    const char* const kBicText = " BIC (SWIFT) kode banke plačnika ";
    // The stored number is cut to 15 characters before it is checked. "0510080123456789" loses its
    // last digit and passes as "051008012345678"; "0510-0801-2345-678" has 18 characters and
    // becomes "0510-0801-2345-", which is no number and is refused. For a budget user, LJBASI2X is
    // refused with the same account number that UJPLSI2DICL gets through.
    const struct Case {
        const char* what;
        std::vector<std::tuple<int, const char*, const char*, int, int>> accounts;  // code, number, BIC, default, PU
        int pick;              // the list's answer: account code, 0 cancelled
        bool listOpens;
        const char* account;   // taken
        std::vector<std::pair<const char*, const char*>> refusals;  // title, start of text; none: confirmed
    } cases[] = {
        {"one account, not the default", {{3, "051008012345678", "LJBASI2X", 0, 0}}, 0, false, "051008012345678", {}},
        {"the default among others",
         {{1, "011111111111111", "LJBASI2X", 0, 0}, {2, "022222222222222", "ABANSI2X", 1, 0},
          {3, "033333333333333", "SKBASI2X", 0, 0}},
         0, false, "022222222222222", {}},
        {"two without a default: picked",
         {{1, "011111111111111", "LJBASI2X", 0, 0}, {2, "022222222222222", "ABANSI2X", 0, 0}}, 2, true,
         "022222222222222", {}},
        {"two without a default: pick cancelled, the last one stays",
         {{1, "011111111111111", "LJBASI2X", 0, 0}, {2, "022222222222222", "ABANSI2X", 0, 0}}, 0, true,
         "022222222222222", {}},
        {"no account at all", {}, 0, true, "", {{" OPOZORILO", kTrrText}, {" OPOZORILO", kBicText}}},
        {"16 characters cut to 15", {{1, "0510080123456789", "LJBASI2X", 0, 0}}, 0, false, "051008012345678", {}},
        {"dashes", {{1, "0510-0801-2345-678", "LJBASI2X", 0, 0}}, 0, false, "0510-0801-2345-",
         {{" OPOZORILO", kTrrText}}},
        {"inner blanks", {{1, "0510 0801 2345 678", "LJBASI2X", 0, 0}}, 0, false, "0510 0801 2345 ",
         {{" OPOZORILO", kTrrText}}},
        {"zeros", {{1, "000000000000000", "LJBASI2X", 0, 0}}, 0, false, "000000000000000", {{" OPOZORILO", kTrrText}}},
        {"short: padded with leading zeros", {{1, "5100801234", "LJBASI2X", 0, 0}}, 0, false, "5100801234", {}},
        {"no BIC", {{1, "051008012345678", "", 0, 0}}, 0, false, "051008012345678", {{" OPOZORILO", kBicText}}},
        {"budget user with another bank's BIC", {{1, "011008012345678", "LJBASI2X", 0, 7}}, 0, false,
         "011008012345678",
         {{" OPOZORILO - LJBASI2X", " Napačna BIC koda banke proračunskega uporabnika za TRR pri Banka 1"}}},
        {"budget user with the budget BIC", {{1, "011008012345678", "UJPLSI2DICL", 0, 7}}, 0, false,
         "011008012345678", {}},
    };
    int customer = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++customer;
        partner(customer, "Kupec");
        for (const auto& [code, number, bic, isDefault, budget] : c.accounts)
            account(customer, code, number, bic, isDefault, budget);
        // Cleared before opening, so a box shown while the window opens would count too and upset
        // the number of boxes expected below.
        messages_.clear();
        pickerOpened_ = 0;
        auto window = open(run(std::uint32_t(customer)), c.pick);
        ASSERT_TRUE(opened_);
        EXPECT_EQ(pickerOpened_, c.listOpens ? 1 : 0);
        EXPECT_EQ(window->parameters().buyerAccount, QString::fromUtf8(c.account));
        const Outcome outcome = window->confirm();
        EXPECT_EQ(outcome, c.refusals.empty() ? Outcome::Confirmed : Outcome::Refused);
        EXPECT_EQ(window->run().confirmed, c.refusals.empty());
        const auto boxes = messages_.shown();
        // Must stop the test when the counts differ, because the loop below uses the index of a
        // box to reach into c.refusals.
        ASSERT_EQ(boxes.size(), c.refusals.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].title, QString::fromUtf8(c.refusals[i].first));
            EXPECT_TRUE(boxes[i].text.startsWith(QString::fromUtf8(c.refusals[i].second))) << boxes[i].text.toStdString();
        }
    }
}

// The account as a number of 15 digits: a shorter one is padded with zeros; only zero
// or no number at all is refused, and the refusal shows the account so formatted.
TEST_F(EInvoiceParametersTest, TheAccountIsTakenAsAFifteenDigitNumber)
{
    // Two different ways to be refused: "" and "0000" are formatted as fifteen zeros, while text
    // that isn't a number has no formatted form at all. Blanks around the digits don't matter, but
    // one between them does: " 5100801234    " gives "000005100801234", five zeros before ten
    // digits, and "51008 1234" gives nothing.
    const struct Case {
        const char* account;
        const char* formatted;  // empty: no number
        bool valid;
    } cases[] = {
        {"051008012345678", "051008012345678", true}, {"5100801234", "000005100801234", true},
        {" 5100801234    ", "000005100801234", true}, {"", "000000000000000", false},
        {"0000", "000000000000000", false},          {"0510-0801-2345-", "", false},
        {"51008 1234", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(invoices::formattedBuyerAccount(QString::fromUtf8(c.account)), QString::fromUtf8(c.formatted));
        EXPECT_EQ(invoices::isValidBuyerAccount(QString::fromUtf8(c.account)), c.valid);
    }
    // The same rule through the window: the stored "0000" must appear in the refusal as fifteen
    // zeros, not as it was typed.
    partner(160, "Kupec");
    account(160, 1, "0000");
    auto window = open(run(160));
    EXPECT_EQ(window->confirm(), Outcome::Refused);
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("||TRR: 000000000000000||")))
        << messages_.shown().front().text.toStdString();
}

// The digits are grouped 4-4-4-3 for display, so "011111111111111" reads "0111-1111-1111-111".
// Default 1 shows as "DA", and a budget user code of 0 shows as blank rather than as "0".
TEST_F(EInvoiceParametersTest, BuyerAccountListShowsThePartnersAccountsWithTheDefaultMarked)
{
    partner(200, "Kupec s tremi");
    partner(201, "Drugi");
    account(200, 1, "011111111111111", "LJBASI2X", 0, 0);
    account(200, 2, "022222222222222", "ABANSI2X", 1, 0);
    account(200, 3, "033333333333333", "UJPLSI2DICL", 0, 45);
    // An account of another partner, which must not turn up among the three rows expected below.
    account(201, 1, "044444444444444");
    const ListDeclaration declaration = invoices::izborSFPARRAList(200, QStringLiteral("Kupec s tremi"));
    auto list = openList(declaration, Request::Select);
    EXPECT_EQ(list->declaration().title, QStringLiteral(" PREGLED TRR"));
    EXPECT_EQ(columnText(*list, 0), (std::vector<QString>{"0111-1111-1111-111", "0222-2222-2222-222", "0333-3333-3333-333"}));
    EXPECT_EQ(columnText(*list, 3), (std::vector<QString>{"", "DA", ""}));
    EXPECT_EQ(columnText(*list, 4), (std::vector<QString>{"", "", "45"}));
    // The list starts on its first row, so one step down reaches account 2. Selecting leaves that
    // row as the current record of SFPARRA, which is the same way the picker in open() hands over
    // its choice.
    list->down();
    ASSERT_TRUE(list->select());
    EXPECT_EQ(file(u"SFPARRA").record().text(u"STEVILKARACUNA").trimmed(), QStringLiteral("022222222222222"));
}

TEST_F(EInvoiceParametersTest, PastDueDateMustBeMovedToTodayOrLater)
{
    partner(300, "Kupec");
    account(300, 1, "051008012345678");
    EInvoiceRun r = run(300);
    // Only the run has the past date; the stored invoice keeps kToday + 30. That difference lets
    // the check after the refusal prove that nothing was written.
    r.dueDate = kToday - 1;
    auto window = open(r);
    EXPECT_TRUE(window->pastDueShown());
    EXPECT_TRUE(window->dueDateEnabled());
    EXPECT_EQ(window->confirm(), Outcome::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral(" Datum plačila računa 29.02.2016 mora biti vsaj današnji ali kasnejši !|| eRačuna s "
                             "takim datumom ne morete uvoziti v E-banko."));
    EXPECT_EQ(stored(u"DATUMVALUTE"), QString::number(kToday + 30));

    // The calendar opens on today; leaving it without a day takes today.
    calendarDay_ = 0;
    // The day before, 29.02.2016, is still the due date here, yet the calendar is asked to start
    // on kToday. The answer 0 is then taken as kToday, which is just late enough to be confirmed.
    window->pickDueDate();
    EXPECT_EQ(calendarStart_, kToday);
    EXPECT_EQ(window->parameters().dueDate, kToday);
    EXPECT_FALSE(window->pastDueShown());
    // The field stays open for another change although the date is no longer past. A window opened
    // with a future due date has it disabled from the start.
    EXPECT_TRUE(window->dueDateEnabled());
    messages_.clear();
    EXPECT_EQ(window->confirm(), Outcome::Confirmed);
    EXPECT_TRUE(messages_.shown().empty()) << boxes();
    EXPECT_EQ(stored(u"DATUMVALUTE"), QString::number(kToday));
}

TEST_F(EInvoiceParametersTest, AReceiverOrBudgetUserNeedsTheOrderNumberAndADayAsItsDate)
{
    const struct {
        int receiver;
        int budgetUser;
        const char* number;
        QString date;
        bool confirmed;
    } cases[] = {
        {1, 0, "NAR-1", QString::number(kOrderDay), true},
        {1, 0, "????", QString::number(kOrderDay), false},
        {1, 0, "", QString::number(kOrderDay), false},
        {1, 0, "NAR-1", QString(), false},
        {1, 0, "NAR-1", QStringLiteral("0"), false},
        {1, 0, "NAR-1", QStringLiteral("20.02.2016"), false},
        {1, 0, "NAR-1", QStringLiteral("????"), false},
        {0, 7, "????", QString::number(kOrderDay), false},
        {0, 0, "????", QString(), true},
    };
    int number = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " / " << c.date.toStdString() << " receiver " << c.receiver);
        // One number serves as invoice number, buyer code and key of the case, starting at 21 and
        // so clear of the fixture's invoice 10.
        ++number;
        invoice(number, c.number, c.date);
        partner(number, "Kupec", c.receiver);
        // The BIC follows the kind of account. A budget user with LJBASI2X would be refused for
        // its BIC as well, and the exact comparison of the boxes below would fail on the second
        // one.
        account(number, 1, "011008012345678", c.budgetUser ? "UJPLSI2DICL" : "LJBASI2X", 0, c.budgetUser);
        messages_.clear();
        auto window = open(run(std::uint32_t(number), number));
        EXPECT_EQ(window->confirm(), c.confirmed ? Outcome::Confirmed : Outcome::Refused);
        if (!c.confirmed) {
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral(" OPOZORILO"),
                                    QStringLiteral(" Oznaka naročilnice-pogodbe in datum sta za prejemnike e-Računov "
                                                   "obvezna podatka !")}}));
        }
    }
}

TEST_F(EInvoiceParametersTest, MissingBuyerDataShowObveznoAndRefuse)
{
    // One value is blank in each case, which shows that tax number, registration number and
    // country are each required by themselves.
    const struct {
        const char* tax;
        const char* registration;
        const char* country;
    } cases[] = {{"", "1234567000", "SI"}, {"12345678", "", "SI"}, {"12345678", "1234567000", ""}};
    int customer = 400;
    for (const auto& c : cases) {
        ++customer;
        partner(customer, "Kupec", 0, c.tax, c.registration, c.country);
        account(customer, 1, "051008012345678");
        messages_.clear();
        auto window = open(run(std::uint32_t(customer)));
        // The mark for mandatory data is not shown on opening, even though a value is already
        // missing; it appears with the first refused confirmation.
        EXPECT_FALSE(window->mandatoryShown());
        EXPECT_EQ(window->confirm(), Outcome::Refused);
        EXPECT_TRUE(window->mandatoryShown());
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral(" OPOZORILO"), QStringLiteral(" Nekateri obvezni podatki kupca manjkajo !")}}));
        EXPECT_FALSE(window->run().confirmed);
    }
}

TEST_F(EInvoiceParametersTest, WriteBackTakesDueDateAndPrepaymentOnlyBesideAnotherStationsChange)
{
    partner(500, "Kupec");
    account(500, 1, "051008012345678");
    // The window has to be open before the other station's UPDATE below, so that anything it read
    // of the invoice is out of date by the time it confirms.
    auto window = open(run(500));
    // Another station changes the invoice while the window is open.
    runSql("UPDATE racuni SET opombedokumenta2 = 'Druga postaja' WHERE stevilkadokumenta = 10");
    window->setPrepayment(Decimal::parse("50.25").value());
    window->setDueDate(kToday + 10);
    // The reference model isn't part of the invoice. On confirmation it goes to the settings and
    // to the global, and both are checked at the end.
    window->parameters().referenceModel = QStringLiteral("LK");
    EXPECT_EQ(window->confirm(), Outcome::Confirmed);
    EXPECT_TRUE(messages_.shown().empty()) << boxes();
    // Writing back a whole record read at opening would put "Prej" here again. The other station's
    // remark survives only if the invoice is read afresh and just its own two fields are changed.
    EXPECT_EQ(stored(u"OPOMBEDOKUMENTA2"), QStringLiteral("Druga postaja"));
    {
        // A separate data context, so the prepayment comes from the table and not from a record
        // the window left behind. It is compared as a Decimal, independent of how the database
        // prints it. The customer 0 in run(0) is of no matter: only the invoice key is used.
        platform::data::DataContext reader(env_);
        const auto invoice = shell::readAside(*reader.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC",
                                              [this](platform::data::Record& r) { run(0).invoice.setInto(r); });
        ASSERT_TRUE(invoice);
        EXPECT_EQ(invoice->decimal(u"PREDPLACILO"), Decimal::parse("50.25").value());
    }
    EXPECT_EQ(stored(u"DATUMVALUTE"), QString::number(kToday + 10));
    EXPECT_EQ(window->run().dueDate, kToday + 10);
    EXPECT_EQ(context_.settings->readText(QStringLiteral("Eracuni"), QStringLiteral("SklicSistem"), {}),
              QStringLiteral("LK"));
    EXPECT_EQ(shell::globals().SKLICSISTEM.text(), QStringLiteral("LK"));
}

TEST_F(EInvoiceParametersTest, RefusedWriteBackKeepsTheWindowOpenAndConfirmsNothing)
{
    partner(600, "Kupec");
    account(600, 1, "051008012345678");
    // The order of the cases matters. The trigger from the first stays in place but acts on UPDATE
    // only, so the DELETE of the second goes through. With the row deleted first, the trigger case
    // would fail at reading and show the other title.
    const struct {
        const char* sql;
        const char* title;
    } cases[] = {
        {"CREATE TRIGGER zavrni BEFORE UPDATE ON racuni BEGIN SELECT RAISE(ABORT, 'zavrnjeno'); END",
         "NAPAKA - AŽURIRANJE \"RAČUNI\" - 10"},
        {"DELETE FROM racuni WHERE stevilkadokumenta = 10", "NAPAKA - BRANJE \"RAČUNI\" - 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Opened before the SQL runs, so the failure strikes at the write-back and not already at
        // opening.
        auto window = open(run(600));
        runSql(c.sql);
        window->setDueDate(kToday + 5);
        window->parameters().referenceModel = QStringLiteral("RL");
        messages_.clear();
        EXPECT_EQ(window->confirm(), Outcome::Refused);
        EXPECT_FALSE(window->run().confirmed);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(messages_.shown()[0].text.contains(QStringLiteral("Oznaka napake: ")));
        // Also holds after the DELETE, where stored() finds no row and returns an empty text.
        EXPECT_NE(stored(u"DATUMVALUTE"), QString::number(kToday + 5));
        // The model "RL" may be stored only once the invoice has been written. A refused
        // write-back leaves the setting absent, not merely unchanged.
        EXPECT_FALSE(context_.settings->value(QStringLiteral("Eracuni"), QStringLiteral("SklicSistem")));
    }
}

TEST_F(EInvoiceParametersTest, WithoutTheFirmsRecordTheWindowDoesNotOpen)
{
    {
        // A context of its own in a block of its own, so the file is closed and released before
        // the window looks for the firm. setToStart() only positions before the first record in
        // key order; next() makes it current, which remove() needs.
        platform::data::DataContext other(env_);
        auto& firms = *other.file(u"APPINS");
        ASSERT_EQ(firms.open(), Status::Ok);
        ASSERT_EQ(firms.setToStart(u"APPINS:FIRMAKLJUC"), Status::Ok);
        ASSERT_EQ(firms.next(), Status::Ok);
        ASSERT_EQ(firms.remove(), Status::Ok);
        ASSERT_EQ(firms.close(), Status::Ok);
    }
    partner(700, "Kupec");
    auto window = open(run(700));
    EXPECT_FALSE(opened_);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO - APPINS"), QStringLiteral(" Podatki izdajatelja računa niso ažurirani !")}}));
    EXPECT_FALSE(window->run().confirmed);
}

TEST_F(EInvoiceParametersTest, OpeningFillsIssuerBuyerAndProposalsAndHintsAtACreditNote)
{
    // The registration number has 24 digits, of which the window keeps the first 20. The account
    // has no BIC although the buyer is a budget user: opening shows just a sign for that, and no
    // box.
    partner(800, "Kupec d.d.", 0, "87654321", "123456789012345678901234", "SLO");
    account(800, 1, "051008012345678", "", 0, 3);
    EInvoiceRun r = run(800);
    r.total = Decimal(-12);
    // A kind left over from the calling list must not be kept: the window proposes 380 again.
    // Together with the negative total this is what calls up the credit note hint.
    r.parameters.invoiceKind = QStringLiteral("381");
    invoices::lastDeleteBox() = true;
    auto window = open(r);
    const auto& p = window->parameters();
    EXPECT_EQ(p.invoiceKind, QStringLiteral("380"));
    EXPECT_EQ(p.documentFunction, QStringLiteral("9"));
    EXPECT_EQ(p.currency, QStringLiteral("EUR"));
    EXPECT_EQ(p.issuerTown, QStringLiteral("Ljubljana"));
    EXPECT_EQ(p.purposeCode, QStringLiteral("COST"));
    EXPECT_EQ(window->purposeDescription(), QStringLiteral("Stroški"));
    EXPECT_EQ(p.referenceModel, QStringLiteral("RK"));
    EXPECT_TRUE(p.removePrevious);
    EXPECT_TRUE(window->deleteBoxEnabled());
    EXPECT_EQ(window->buyerRegistration(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(window->buyerCountry(), QStringLiteral("SLO"));
    // Grouping is for display only; parameters().buyerAccount holds the digits as taken from the
    // account.
    EXPECT_EQ(window->buyerAccountText(), QStringLiteral("0510-0801-2345-678"));
    EXPECT_EQ(window->issuerAccount(), QStringLiteral("Naša banka - 0201-0001-2345-678"));
    EXPECT_TRUE(window->bicSignShown());
    EXPECT_FALSE(window->pastDueShown());
    EXPECT_FALSE(window->dueDateEnabled());
    EXPECT_TRUE(messages_.shown().empty()) << boxes();

    // The credit-note hint each time POTRDI gets the focus.
    window->confirmFocused();
    window->confirmFocused();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>(
                           2, {QStringLiteral(" OBVESTILO"),
                               QStringLiteral(" Ali gre morda za dobropis ? || Označite ustrezno vrsto računa.")})));
}

// The hint about a credit note comes when the focus reaches POTRDI, and not again when
// the window gets the focus back after the hint or from another window.
TEST_F(EInvoiceParametersTest, TheCreditNoteHintComesOnceEachTimeTheFocusReachesPotrdi)
{
    partner(820, "Kupec");
    account(820, 1, "051008012345678");
    EInvoiceRun r = run(820);
    r.total = Decimal(-12);
    auto window = open(r);
    invoices::EInvoiceParametersDialog dialog(*window);
    // The focus events are sent straight to the button with a chosen reason. This makes the
    // sequence the same whether or not the test machine gives the window real focus.
    const auto focus = [&dialog](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(dialog.confirmButton(), &event);
    };
    const auto hints = [this] {
        int n = 0;
        for (const auto& box : messages_.shown())
            n += box.title == QStringLiteral(" OBVESTILO") ? 1 : 0;
        return n;
    };
    // The first arrival counts even with the reason ActiveWindow, since the button hasn't had the
    // focus before. The same reason after a loss for ActiveWindow or Popup must not count, or
    // closing the hint's box would bring up the hint again without end.
    focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);  // the window opens on POTRDI
    EXPECT_EQ(hints(), 1);
    focus(QEvent::FocusOut, Qt::ActiveWindowFocusReason);  // the hint's box
    focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);   // closed: the window is active again
    focus(QEvent::FocusOut, Qt::PopupFocusReason);
    focus(QEvent::FocusIn, Qt::PopupFocusReason);
    EXPECT_EQ(hints(), 1);
    // Tab and mouse mean that the user really left the button, so coming back gives one more hint
    // each time: 1 becomes 2, then 3.
    focus(QEvent::FocusOut, Qt::TabFocusReason);  // Tab away and back
    focus(QEvent::FocusIn, Qt::BacktabFocusReason);
    EXPECT_EQ(hints(), 2);
    focus(QEvent::FocusOut, Qt::MouseFocusReason);
    focus(QEvent::FocusIn, Qt::MouseFocusReason);
    EXPECT_EQ(hints(), 3);
}

// Only a warning: the window opens all the same. The BIC is the one accepted for budget users, so
// the missing registration number is the only thing to report.
TEST_F(EInvoiceParametersTest, BudgetUserWithoutRegistrationNumberIsWarnedAtOpening)
{
    partner(810, "Občina", 0, "12345678", "", "SI");
    account(810, 1, "011008012345678", "UJPLSI2DICL", 0, 5);
    auto window = open(run(810));
    EXPECT_TRUE(opened_);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO"),
                            QStringLiteral(" Matična številka plačnika je obvezen podatek za proračunske uporabnike !")}}));
}

TEST_F(EInvoiceParametersTest, DeleteBoxIsDisabledWhileThisWorkstationsSeriesIsOpen)
{
    partner(900, "Kupec");
    account(900, 1, "051008012345678");
    EInvoiceRun r = run(900);
    invoices::lastDeleteBox() = true;
    {
        auto window = open(r);
        EXPECT_TRUE(window->deleteBoxEnabled());
        EXPECT_TRUE(window->parameters().removePrevious);
    }
    // The register notes a series under the resolved name of the working file, so the test must
    // resolve it through the same dictionary entry and environment, or the window wouldn't
    // recognise the series as its own.
    const QString workingFile = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    ASSERT_TRUE(invoices::OwnEInvoiceWork(r.ownWorkRegister).noteWritten(workingFile, 4));
    // The same run as before, with only the register changed. The box is now disabled and
    // removePrevious false, although the remembered tick is still set.
    auto window = open(r);
    EXPECT_FALSE(window->deleteBoxEnabled());
    EXPECT_FALSE(window->parameters().removePrevious);
}

// Every opening starts the reference model from the setting last stored: what another
// window stored meanwhile counts, a model changed in a cancelled window does not.
TEST_F(EInvoiceParametersTest, TheReferenceModelStartsFromTheSettingLastStored)
{
    partner(920, "Kupec");
    account(920, 1, "051008012345678");
    EInvoiceRun r = run(920);
    // Handed over by the run and expected to be ignored: nothing is stored yet, so the window
    // starts from the fixture's "RK".
    r.parameters.referenceModel = QStringLiteral("RL");  // what the calling list last had
    {
        auto window = open(r);
        EXPECT_EQ(window->parameters().referenceModel, QStringLiteral("RK"));
        window->parameters().referenceModel = QStringLiteral("LK");
        ASSERT_EQ(window->confirm(), Outcome::Confirmed) << boxes();
        EXPECT_EQ(context_.settings->value(QStringLiteral("Eracuni"), QStringLiteral("SklicSistem")),
                  QStringLiteral("LK"));
    }
    {
        auto window = open(r);
        EXPECT_EQ(window->parameters().referenceModel, QStringLiteral("LK"));
        window->parameters().referenceModel = QStringLiteral("RL");  // then PREKLIČI
    }
    // "RL" was set in a window destroyed without confirm(), so it was not stored and "LK" from the
    // first window still applies.
    auto window = open(r);
    EXPECT_EQ(window->parameters().referenceModel, QStringLiteral("LK"));
}

// The box ticked once stays ticked for the following e-invoices, whether its window was
// confirmed or cancelled, until the program ends; inside this workstation's series it
// does not act, and the choice outlives the series.
TEST_F(EInvoiceParametersTest, TheDeleteBoxStaysAsLeftForTheFollowingEInvoices)
{
    partner(910, "Kupec");
    account(910, 1, "051008012345678");
    const EInvoiceRun r = run(910);
    {
        auto window = open(r);
        // Declared after the window and therefore destroyed before it, which the dialog needs as
        // it works on that window. The tests below keep the same order.
        invoices::EInvoiceParametersDialog dialog(*window);
        EXPECT_FALSE(dialog.deleteBox()->isChecked());  // unticked as the program starts
        // click() toggles the box and sends its signals as a user's click would; setting
        // parameters().removePrevious directly would bypass the tick that is remembered for later
        // windows.
        dialog.deleteBox()->click();
        dialog.confirmButton()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << boxes();
        EXPECT_TRUE(window->parameters().removePrevious);
    }
    {
        auto window = open(r);  // the next e-invoice
        invoices::EInvoiceParametersDialog dialog(*window);
        EXPECT_TRUE(dialog.deleteBox()->isChecked());
        EXPECT_TRUE(window->parameters().removePrevious);
    }
    const QString workingFile = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    ASSERT_TRUE(invoices::OwnEInvoiceWork(r.ownWorkRegister).noteWritten(workingFile, 4));
    {
        auto window = open(r);  // inside the series
        invoices::EInvoiceParametersDialog dialog(*window);
        EXPECT_FALSE(dialog.deleteBox()->isEnabled());
        EXPECT_FALSE(window->parameters().removePrevious);
    }
    // Another register file in which nothing is noted puts the run outside the series. The tick
    // must be back, which shows that the disabled box above didn't overwrite the remembered
    // choice.
    EInvoiceRun nextSeries = r;
    nextSeries.ownWorkRegister = folder_.file(QStringLiteral("postaja/druga-serija.ini"));
    {
        auto window = open(nextSeries);
        invoices::EInvoiceParametersDialog dialog(*window);
        EXPECT_TRUE(dialog.deleteBox()->isChecked());
        dialog.deleteBox()->click();  // cleared, then PREKLIČI
        dialog.cancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    auto window = open(nextSeries);
    EXPECT_FALSE(window->parameters().removePrevious);
}

TEST_F(EInvoiceParametersTest, PurposeCodeNotInTheListOpensItAndACancelledPickKeepsTheFocus)
{
    partner(950, "Kupec");
    account(950, 1, "051008012345678");
    // One window serves all cases, so their order counts. After "XXXX" the picked COST brings the
    // description "Stroški"; "YYYY" with a cancelled list keeps the typed code but leaves that
    // earlier description standing.
    auto window = open(run(950));
    const struct {
        const char* typed;
        const char* pick;  // the list's answer; empty: cancelled
        bool listOpens;
        bool taken;
        const char* code;
        const char* description;
    } cases[] = {
        {"GDSV", "", false, true, "GDSV", "Nakup blaga in storitev"},
        {"XXXX", "COST", true, true, "COST", "Stroški"},
        {"YYYY", "", true, false, "YYYY", "Stroški"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        purposeOpened_ = 0;
        purposePick_ = QString::fromUtf8(c.pick);
        // Starts as the opposite of what is expected, so a callback that isn't called fails the
        // check instead of passing by chance.
        bool taken = !c.taken;
        window->leavePurposeCode(QString::fromUtf8(c.typed), [&taken](bool t) { taken = t; });
        EXPECT_EQ(purposeOpened_, c.listOpens ? 1 : 0);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(window->parameters().purposeCode, QString::fromUtf8(c.code));
        EXPECT_EQ(window->purposeDescription(), QString::fromUtf8(c.description));
    }
}

}  // namespace test_einvoiceparameters

namespace test_einvoiceparameters {

TEST_F(EInvoiceParametersTest, WindowTakesTypedDueDateAndPrepaymentOnPotrdi)
{
    partner(990, "Kupec");
    account(990, 1, "051008012345678");
    EInvoiceRun r = run(990);
    r.dueDate = kToday - 2;
    auto window = open(r);
    invoices::EInvoiceParametersDialog dialog(*window);
    EXPECT_TRUE(dialog.dueDateEntry()->isEnabled());
    EXPECT_EQ(dialog.dueDateEntry()->text(), QStringLiteral("28.02.2016"));
    EXPECT_TRUE(dialog.deleteBox()->isEnabled());

    dialog.confirmButton()->click();
    // A dialog that hasn't been closed also reports Rejected, as that is the initial result of a
    // QDialog. The refusal is proved by the box checked next.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral(" OPOZORILO")});

    dialog.dueDateEntry()->setText(QStringLiteral("10.03.2016"));
    // setText() clears the modified flag of a QLineEdit, while typing sets it. Setting it by hand
    // makes the new text count as typed by the user.
    dialog.dueDateEntry()->setModified(true);
    // Local notation, with a dot between thousands and a comma before the decimals: "1.234,50" is
    // taken as 1234.50.
    dialog.prepaymentEntry()->setText(QStringLiteral("1.234,50"));
    messages_.clear();
    dialog.confirmButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages_.shown().empty()) << boxes();
    EXPECT_EQ(stored(u"DATUMVALUTE"), QString::number(platform::dayFromCivil(2016, 3, 10)));
    EXPECT_EQ(window->parameters().prepayment, Decimal::parse("1234.50").value());
}

// F6 in "Rok plačila :" opens the calendar on the due date; the day chosen is the due
// date, as typed. Enter there moves on and presses no "POTRDI".
TEST_F(EInvoiceParametersTest, F6InTheDueDateOpensTheCalendarAndEnterMovesOn)
{
    partner(990, "Kupec");
    account(990, 1, "051008012345678");
    EInvoiceRun r = run(990);
    r.dueDate = kToday - 2;
    auto window = open(r);
    invoices::EInvoiceParametersDialog dialog(*window);
    dialog.QWidget::show();  // its own show() shows the parameters
    QApplication::setActiveWindow(&dialog);
    // The queued events are processed after each key, so that a popup or a change of focus caused
    // by the key has taken effect before the next step looks for it.
    const auto press = [](QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
        QApplication::processEvents();
    };
    QLineEdit* due = dialog.dueDateEntry();
    due->setFocus(Qt::OtherFocusReason);
    press(due, Qt::Key_F6);
    platform::ui::CalendarPopupDialog* calendar = nullptr;
    // The real calendar is used here, and the dialog has no accessor for it in this test, so it is
    // searched for among all widgets. Hidden ones are passed over.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(w); d && d->isVisible())
            calendar = d;
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->popup().selected(), kToday - 2);
    // Five days to the right of 28.02.2016 is 04.03.2016, that is kToday - 2 + 5 = kToday + 3. The
    // date is no longer past, so the warning sign goes out.
    for (int day = 0; day < 5; ++day)
        press(calendar, Qt::Key_Right);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(window->parameters().dueDate, kToday + 3);
    EXPECT_FALSE(window->pastDueShown());

    messages_.clear();
    // The focus is put back explicitly, so the check below can tell that Enter moved it away. A
    // press of the default button would instead have confirmed and closed the dialog, as the date
    // is valid by now.
    due->setFocus(Qt::OtherFocusReason);
    press(due, Qt::Key_Return);
    EXPECT_NE(dialog.focusWidget(), due);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

}  // namespace test_einvoiceparameters
