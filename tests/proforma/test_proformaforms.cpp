// The pro-forma and advance-invoice header and line forms: a new header's number and
// its cancel, the date and prepayment rules of both forms, the date carried into the
// lines (a store refusing a line changes nothing), the delete of a whole pro-forma; a
// new line's proposals by customer and product, the stock read and the proposed cost,
// the prices, the discount limit, the contract's VAT code, the carried line refused.
// And the carry-over of a changed total discount through the list.

#include <QPushButton>
#include <QRadioButton>

#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "proforma/proformaheaderform.h"
#include "proforma/proformalineform.h"
#include "proforma/proformalist.h"
#include "proformafixture.h"
#include "shell/discountchoice.h"
#include "support/failingstockreads.h"

namespace test_proformaforms {

using namespace proformatest;
using namespace platform::ui;
using platform::data::Value;

// Read once as the program starts. Day numbers are plain integers, so the cases below reach the
// neighbouring days by adding or subtracting whole numbers.
const platform::DayNumber kToday = platform::today();

class HeaderFormTest : public ProformaTest {
protected:
    // The stored documents that the tests count on: pro-formas 1 and 2, where only 1 has lines,
    // and one advance invoice of kind 72. Numbers run separately for each kind, so number 1 exists
    // twice and a helper given only a number means kind 71.
    HeaderFormTest()
    {
        shell::globals().Prostor = QStringLiteral("PROSTOR-1234567");
        header({.number = 1});
        line(proformaId(1), {.position = 1});
        line(proformaId(1), {.position = 2, .ean = "S"});
        header({.number = 2, .discount = "5"});
        header({.number = 1, .kind = 72, .prepaid = kDate});
    }
    // Opens the form of the given kind as a list would, with the document context and, unless
    // `number` is 0, the key of a stored document. A new header is opened with number 0. The old
    // values are cleared first so that a key handed over by an earlier opening cannot reach this
    // one.
    void open(Request request, int kind = 71, int number = 0)
    {
        context_.values.clear();
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), std::uint16_t(kind), {}, 1}.copyInto(
            context_.values);
        if (number)
            proforma::handDocument(context_.values, proformaId(number, kind));
        // Reset before each opening, so that an answer seen afterwards comes from this form. The
        // callback may run inside the call, as with a delete, or only later when the form closes.
        answer_ = Response::None;
        const auto done = [this](Response r) { answer_ = r; };
        if (kind == 72)
            proforma::UpdateDOKavansniRacun(context_, request, done);
        else
            proforma::UpdateDOKUMENTpredracun(context_, request, done);
    }
    // Setting the value does not run the field's rules; `accept` does. The assertion returns from
    // this helper only, so a test that calls it goes on after a failure here.
    void chooseCustomer(std::int64_t code)
    {
        FormController& f = form();
        f.setValue(at(f, "DOK:PARTNER"), code);
        ASSERT_TRUE(f.accept(at(f, "DOK:PARTNER")));
    }
    // Hands over the texts told so far, without their titles, and empties the store. A second call
    // therefore reports only what was told after the first one.
    std::vector<QString> texts()
    {
        std::vector<QString> out;
        for (const auto& [title, text] : shown())
            out.push_back(text);
        messages_.clear();
        return out;
    }
    Response answer_ = Response::None;
};

TEST_F(HeaderFormTest, ANewProformaIsNumberedByTheLayerAndACancelLeavesNothing)
{
    // Answers are queued ahead of the question. This one waits until the cancel below asks about
    // the changes.
    messages_.answer(2);  // "save the changes?" no
    open(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    Record& h = file(u"DOKUMENT").record();
    // Pro-formas 1 and 2 are stored, so the next number is 3; the advance invoice with number 1
    // has no part in it.
    EXPECT_EQ(h.integer(u"STEVILKADOKUMENTA"), 3);
    EXPECT_EQ(h.text(u"OZNAKADOKUMENTA"), u"P");
    EXPECT_EQ(h.text(u"NACINPLACILA"), u"N");
    // The header keeps the first ten characters of the fifteen set in the globals.
    EXPECT_EQ(h.text(u"OZNAKAPOSLOVNIPROSTOR").trimmed(), u"PROSTOR-12");
    EXPECT_EQ(form().modeText(), u"Dodajanje zapisa");
    form().cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE vrstaprometa = 71"), QStringList{QStringLiteral("2")});

    open(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    // The cancelled header used up no number: the second attempt gets 3 again.
    EXPECT_EQ(file(u"DOKUMENT").record().integer(u"STEVILKADOKUMENTA"), 3);
    FormController& f = form();
    f.setFocus(at(f, "DOK:DATUMDOKUMENTA"));  // below 10: today
    EXPECT_EQ(file(u"DOKUMENT").record().day(u"DATUMDOKUMENTA"), kToday);
    f.setFocus(at(f, "DOK:DATUMVALUTEPREJETEGARACUNA"));  // the date plus 8 days
    EXPECT_EQ(file(u"DOKUMENT").record().day(u"DATUMVALUTEPREJETEGARACUNA"), kToday + 8);
    chooseCustomer(100);
    f.ok();
    // The count of messages is worked out only if the expectation fails, so the store is not
    // emptied on a pass.
    EXPECT_FALSE(anyFormOpen()) << texts().size();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(proforma::handedDocument(context_.values), std::optional(proformaId(3)));
    // The pro-forma form answers the total it found.
    open(Request::Change, 71, 2);
    // Read while the form is still open: the total found is handed over on opening, not on saving.
    // Header 2 was stored with 5.
    EXPECT_EQ(context_.values.value(proforma::handkey::PopustDokumentaPrej).toString(), u"5");
    form().cancel();
}

TEST_F(HeaderFormTest, DateAndPrepaymentRulesOfBothForms)
{
    namespace t = proforma::headerform;
    const platform::DayNumber closing = kClosing;
    struct Case {
        int kind;
        const char* field;
        platform::DayNumber value;
        // Separate from the message. A false value is a refusal that holds the focus; a true value
        // with a message is only a warning, and the entry stands.
        bool accepted;
        QString message;
    };
    // The stored headers carry kDate, so one day either side of it tries the rules that compare
    // dates with each other, while kToday + 1 tries the limit to the future. The closing day
    // itself still counts as closed. On an advance invoice a prepayment at kDate + 1 is warned of
    // as after the invoice and one at kDate - 1 as before the order, and both are accepted.
    const Case cases[] = {
        {71, "DOK:DATUMDOKUMENTA", kToday + 1, false, t::kFutureDate},
        {71, "DOK:DATUMDOKUMENTA", closing, false, t::kClosedDate},
        {71, "DOK:DATUMDOKUMENTA", kToday, true, {}},
        {72, "DOK:DATUMDOKUMENTA", kToday + 1, false, t::kFutureDate},
        {72, "DOK:DATUMDOKUMENTA", closing, false, t::kAdvanceClosedDate},
        {71, "DOK:STEVILKADN", kToday + 1, false, t::kWrongPrepaymentDate},
        {71, "DOK:STEVILKADN", kDate - 1, true, t::kPrepaymentBeforeDocument},
        {71, "DOK:STEVILKADN", kDate, true, {}},
        {72, "DOK:STEVILKADN", kToday + 1, false, t::kWrongPrepaymentDate},
        {72, "DOK:STEVILKADN", kDate + 1, true, t::kPrepaymentAfterAdvance},
        {72, "DOK:STEVILKADN", kDate - 1, true, t::kPrepaymentBeforeOrder},
        {72, "DOK:DATUMDOBAVNICE", kToday + 1, false, t::kOrderDateFuture},
        {72, "DOK:DATUMDOBAVNICE", kDate + 1, false, t::kOrderAfterDocument},
        {72, "DOK:DATUMDOBAVNICE", kDate, true, {}},
        {72, "DOK:DATUMSTORITVE", kToday - 1, true, t::kServiceDatePast},
        {72, "DOK:DATUMSTORITVE", kToday, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value) + " kind " + std::to_string(c.kind));
        // Every case opens the stored header afresh, so the dates it is compared with are those of
        // the fixture and not those of the case before.
        open(Request::Change, c.kind, 1);
        ASSERT_TRUE(anyFormOpen());
        // Drops whatever the opening may have told, so that only the messages of the entry are
        // compared.
        messages_.clear();
        EXPECT_EQ(enter(form(), c.field, std::int64_t{c.value}), c.accepted);
        const auto shownTexts = texts();
        // A case without a text expects no message at all, which is not the same as one message
        // with an empty text.
        EXPECT_EQ(shownTexts, c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        if (!c.accepted) {
            EXPECT_EQ(form().focus(), at(form(), c.field));
        }
        // If the cancel asks about the accepted change, the answer is no, and the stored header
        // stays as it was for the next case.
        messages_.answer(2);
        form().cancel();
    }
}

// The check made on confirming: an amount without a date and a date without an amount both keep
// the form open and move the focus to the field that is missing. Both or neither is the rule, and
// only the first two cases break it.
TEST_F(HeaderFormTest, ThePrepaymentAmountAndDateGoTogether)
{
    namespace t = proforma::headerform;
    struct Case {
        const char* amount;
        platform::DayNumber date;
        QString message;
        const char* focus;
    };
    // The prepayment amount is held in DOK:TECAJVALUTE and its date in DOK:STEVILKADN, as a day
    // number where 0 means no date. The last column names the field that must receive the focus,
    // or is null when the form is expected to save and close.
    const Case cases[] = {
        {"100", 0, t::kPrepaymentDateMissing, "DOK:STEVILKADN"},
        {"0", kDate, t::kPrepaymentAmountMissing, "DOK:TECAJVALUTE"},
        {"100", kDate, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        open(Request::Change, 71, 1);
        // Both fields are only set, not accepted, so their own rules do not run and the finding is
        // left to `ok`. Setting both in every case also makes the stored values irrelevant.
        form().setValue(at(form(), "DOK:TECAJVALUTE"), d(c.amount));
        form().setValue(at(form(), "DOK:STEVILKADN"), std::int64_t{c.date});
        messages_.clear();
        form().ok();
        if (c.focus) {
            ASSERT_TRUE(anyFormOpen());
            EXPECT_EQ(texts(), std::vector<QString>{c.message});
            EXPECT_EQ(form().focus(), at(form(), c.focus));
            messages_.answer(2);
            form().cancel();
        } else {
            EXPECT_FALSE(anyFormOpen());
            EXPECT_EQ(answer_, Response::Completed);
        }
    }
    // The advance invoice needs its prepayment date.
    runSql("UPDATE dokument SET stevilkadn = 0 WHERE vrstaprometa = 72");
    // With the date set to 0 in the store, the form is confirmed without any entry, so the missing
    // date is found in a header that was already stored that way.
    open(Request::Change, 72, 1);
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(texts(), std::vector<QString>{t::kPrepaymentDateMissing});
    messages_.answer(2);
    form().cancel();
}

// The prepayment that is not whole is told as soon as "V redu" receives the focus, and
// the focus goes to the field it lacks; the press that follows (a click gives the button
// the focus first) saves nothing and tells nothing more; a later press tells again.
TEST_F(HeaderFormTest, ThePrepaymentIsToldWhenVReduReceivesTheFocusAndNotAgainOnThePress)
{
    namespace t = proforma::headerform;
    struct Case {
        int kind;
        const char* amount;
        platform::DayNumber date;
        QString message;  // empty: whole
        const char* focus;
    };
    const Case cases[] = {
        {71, "100", 0, t::kPrepaymentDateMissing, "DOK:STEVILKADN"},
        {71, "0", kDate, t::kPrepaymentAmountMissing, "DOK:TECAJVALUTE"},
        {71, "100", kDate, {}, nullptr},
        {72, "0", 0, t::kPrepaymentDateMissing, "DOK:STEVILKADN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.amount << " " << c.date);
        // Opened anew for each case, so the press that one telling keeps silent cannot carry over
        // into the next case.
        open(Request::Change, c.kind, 1);
        if (c.kind == 71)  // the advance invoice has no prepayment amount
            form().setValue(at(form(), "DOK:TECAJVALUTE"), d(c.amount));
        form().setValue(at(form(), "DOK:STEVILKADN"), std::int64_t{c.date});
        messages_.clear();
        // Stands for the button receiving the focus, before any press.
        form().focusOk();
        if (!c.focus) {
            EXPECT_TRUE(texts().empty());
            form().cancel();
            continue;
        }
        EXPECT_EQ(texts(), std::vector<QString>{c.message});
        EXPECT_EQ(form().focus(), at(form(), c.focus));
        // The press that belongs to the same click. The texts were emptied just above, so an empty
        // result here shows that the press itself told nothing, while the form stayed open and the
        // focus did not move.
        form().ok();
        ASSERT_TRUE(anyFormOpen());
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(form().focus(), at(form(), c.focus));
        // The silence covers one press only. The prepayment is still not whole, so this one tells
        // the same text again.
        form().ok();
        EXPECT_EQ(texts(), std::vector<QString>{c.message});
        messages_.answer(2);
        form().cancel();
    }
}

TEST_F(HeaderFormTest, ANewDateReachesEveryLineOrNoneAndTheFormStaysOpen)
{
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    open(Request::Change, 71, 1);
    ASSERT_TRUE(enter(form(), "DOK:DATUMDOKUMENTA", std::int64_t{kDate + 1}));
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    const auto shownPairs = shown();
    ASSERT_EQ(shownPairs.size(), 1u);
    EXPECT_EQ(shownPairs[0].first, proforma::kDateCarryTitle);
    EXPECT_TRUE(shownPairs[0].second.contains(u"Postavka: 2| Izdelek: S - Izdelek S"))
        << shownPairs[0].second.toStdString();
    EXPECT_EQ(sql("SELECT DISTINCT datumdokumenta FROM dokprome"), QStringList{QString::number(kDate)});
    EXPECT_EQ(sql("SELECT datumdokumenta FROM dokument WHERE vrstaprometa = 71 AND stevilkadokumenta = 1"),
              QStringList{QString::number(kDate)});

    // The same open form is confirmed again once the store accepts the change. The date typed
    // earlier is still in it, and this time it reaches both lines.
    runSql("DROP TRIGGER refuse");
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(sql("SELECT DISTINCT datumdokumenta FROM dokprome"), QStringList{QString::number(kDate + 1)});
}

TEST_F(HeaderFormTest, ADeleteAsksAndTakesTheLinesWithIt)
{
    // The answer must be queued before the opening, because a delete asks and reports its response
    // inside the call.
    messages_.answer(2);  // no
    open(Request::Delete, 71, 1);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome"), QStringList{QStringLiteral("2")});
    messages_.answer(1);  // yes
    open(Request::Delete, 71, 1);
    EXPECT_EQ(answer_, Response::Completed);
    // Both stored lines belonged to pro-forma 1, so none may remain; of the headers, pro-forma 2
    // is the one left.
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE vrstaprometa = 71"), QStringList{QStringLiteral("1")});
}

// --- the line form ------------------------------------------------------------------------

using testsupport::FailingStockReads;

class LineFormTest : public ProformaTest {
protected:
    // Customer 100 has a contract and customer 200 has none, so the header number chosen by a test
    // decides which proposals apply. Pro-forma 3 adds a total discount of 7. The only stored line
    // is already carried over; the last test of this class needs it, and lines added to pro-forma
    // 1 come after it.
    LineFormTest()
    {
        header({.number = 1, .partner = 100});
        header({.number = 2, .partner = 200});
        header({.number = 3, .partner = 200, .discount = "7"});
        line(proformaId(1), {.position = 1, .carried = 1});
    }
    void open(Request request, int number)
    {
        context_.values.clear();
        proforma::handDocument(context_.values, proformaId(number));
        answer_ = Response::None;
        proforma::UpdateDOKPROMEpredracun(context_, request, [this](Response r) { answer_ = r; });
    }
    // The form keeps its calculated values as text. They are turned into decimals here so that the
    // tests compare amounts and not the way they are written.
    Decimal var(const QString& name)
    {
        return Decimal::numericValue(form().state().value(name).toString().toStdString());
    }
    Record& lineRecord() { return file(u"DOKPROME").record(); }
    Response answer_ = Response::None;
};

TEST_F(LineFormTest, ANewLineTakesTheProposalsOfItsCustomerAndProductAndTheStock)
{
    namespace l = proforma::lineform;
    struct Case {
        int header;
        const char* ean;
        const char* discount;
        int vat;
        const char* rate;
        const char* cost;   // NABAVNACENA proposed
        const char* stock;  // shown
        const char* last;   // shown
    };
    // The proposed cost is the value of the stock divided by its quantity, and 0 when the quantity
    // is 0. Product A has 2.5 as cost and 2.4 as last purchase price, so a mix-up of the two would
    // show. The VAT code brings its rate: code 2 gives 9.5 and code 1 gives 22.
    const Case cases[] = {
        {1, "A", "12", 2, "9.5", "2.5", "10", "2.4"},  // KUPARTPO wins, the contract's VAT code
        {1, "Z", "5", 2, "9.5", "0", "0", "3"},        // stock 0: 0, not the last purchase price
        {1, "N", "5", 2, "9.5", "5", "-2", "6"},       // negative stock: -10 / -2
        {1, "S", "8", 2, "9.5", "0", "0", "0"},        // a service: the contract's service discount
        {2, "A", "0", 1, "22", "2.5", "10", "2.4"},    // no contract
        {2, "X", "0", 1, "22", "0", "0", "0"},         // no stock record: 0, never 0 / 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ean);
        open(Request::Insert, c.header);
        ASSERT_TRUE(anyFormOpen());
        EXPECT_EQ(lineRecord().decimal(u"KOLICINA"), d("1"));
        // Accepting the product fills in the discount, VAT, cost and stock figures checked below,
        // and the focus moves on to the quantity.
        EXPECT_TRUE(enter(form(), "DOKPROME:EAN", QString::fromUtf8(c.ean)));
        EXPECT_EQ(lineRecord().decimal(u"POPUSTIRABATI"), d(c.discount));
        EXPECT_EQ(lineRecord().integer(u"SIFRADDV"), c.vat);
        EXPECT_EQ(lineRecord().decimal(u"STOPNJADDV"), d(c.rate));
        EXPECT_EQ(lineRecord().decimal(u"NABAVNACENA"), d(c.cost));
        EXPECT_EQ(var(l::kTrenutnaZaloga), d(c.stock));
        EXPECT_EQ(var(l::kZadnjaNabCena), d(c.last));
        EXPECT_EQ(form().focus(), at(form(), "DOKPROME:KOLICINA"));
        // Every case is saved, so the lines pile up on their pro-formas. On pro-forma 1 the first
        // new line, product A, therefore stands at index 1, after the carried one.
        form().ok();
        EXPECT_EQ(answer_, Response::Completed);
    }
    // The contract's VAT code was kept through the confirmation: code, rate and price
    // with VAT agree.
    const Record stored = linesOf(proformaId(1))[1];
    EXPECT_EQ(stored.text(u"EAN").trimmed(), u"A");
    EXPECT_EQ(stored.integer(u"SIFRADDV"), 2);
    EXPECT_EQ(stored.decimal(u"STOPNJADDV"), d("9.5"));
    EXPECT_EQ(stored.decimal(u"PRODAJNACENAZDDV"), d("9.636"));  // 10 × 0.88 × 1.095
}

// A stock record that cannot be read is told, as every line form tells it, and the
// line goes on as without stock.
TEST_F(LineFormTest, AStockReadErrorIsToldAndCountsAsNoStock)
{
    ZV_SQLITE_STORE_ONLY();
    namespace l = proforma::lineform;
    // A second environment over the same dictionary and files, so it sees the data of the fixture.
    // Only its connection differs: each one is wrapped in the class that can make stock reads
    // fail. A connection that could not be opened stays null.
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(e);
            return inner ? std::make_unique<FailingStockReads>(std::move(inner)) : nullptr;
        });
    WindowContext failing(failingEnv, QStringLiteral("failing"));
    proforma::handDocument(failing.values, proformaId(2));
    proforma::UpdateDOKPROMEpredracun(failing, Request::Insert, {});
    // The form belongs to the second context, so it is looked up there and not through the
    // fixture's `form`.
    FormController* f = FormController::topmost(failing);
    ASSERT_TRUE(f);
    // The switch is shared by the whole class. It is on only while the product is entered, so the
    // form opens normally, and it is off again before the first assertion that could leave the
    // test early.
    FailingStockReads::failing = true;
    const bool accepted = enter(*f, "DOKPROME:EAN", QStringLiteral("A"));
    FailingStockReads::failing = false;
    EXPECT_TRUE(accepted);
    // Read for the product and again as the quantity takes the focus: told at each read.
    ASSERT_FALSE(shown().empty());
    for (const auto& message : shown())
        EXPECT_EQ(message, (std::pair{QString(), QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error")}));
    EXPECT_EQ(Decimal::numericValue(f->state().value(l::kTrenutnaZaloga).toString().toStdString()), d("0"));
    EXPECT_EQ(failing.data().file(u"DOKPROME")->record().decimal(u"NABAVNACENA"), d("0"));
    f->cancel();
}

// "Vnos SN [F7]" shows for a product with serial numbers only once the quantity has the
// focus (a window reports when its control takes it), not when the product is chosen.
TEST_F(LineFormTest, TheSerialNumberButtonShowsOnceTheQuantityHasTheFocus)
{
    open(Request::Insert, 2);
    FormController& f = form();
    EXPECT_TRUE(f.isButtonHidden(0));
    int asked = -1;
    // The controller only asks for the focus through this listener. The test plays the window and
    // reports with `fieldSelected` that a control has taken it, which makes the moment between the
    // two visible.
    f.setListener({.focus = [&asked](int i) { asked = i; }});
    f.fieldSelected(at(f, "DOKPROME:EAN"));
    f.setValue(at(f, "DOKPROME:EAN"), QStringLiteral("R"));
    ASSERT_TRUE(f.accept(at(f, "DOKPROME:EAN")));
    EXPECT_EQ(asked, at(f, "DOKPROME:KOLICINA"));
    EXPECT_TRUE(f.isButtonHidden(0)) << "the quantity has not taken the focus yet";
    f.fieldSelected(at(f, "DOKPROME:KOLICINA"));
    EXPECT_FALSE(f.isButtonHidden(0));
    // The listener writes to a local variable, so it is taken off before the test ends.
    f.setListener({});
    f.cancel();
}

// The unit's name stands after the quantity, as after the stock.
TEST_F(LineFormTest, TheUnitsNameFollowsTheQuantity)
{
    const FormDeclaration& d = proforma::updateDOKPROMEpredracunForm();
    std::vector<QString> after;
    // Starts at 1 because each match looks back at the field declared just before it. The result
    // follows the order of declaration: first the stock, then the quantity.
    for (std::size_t i = 1; i < d.fields.size(); ++i)
        if (d.fields[i].use == u"DOKPROME:NAZIVEM" && d.fields[i].beside)
            after.push_back(d.fields[i - 1].use);
    EXPECT_EQ(after, (std::vector<QString>{proforma::lineform::kTrenutnaZaloga, QStringLiteral("DOKPROME:KOLICINA")}));
}

TEST_F(LineFormTest, PricesOfTheExampleTheDiscountLimitAndTheHeadersDiscount)
{
    namespace l = proforma::lineform;
    open(Request::Insert, 2);
    ASSERT_TRUE(enter(form(), "DOKPROME:EAN", QStringLiteral("A")));
    ASSERT_TRUE(enter(form(), "DOKPROME:KOLICINA", d("3")));
    messages_.clear();
    // 101 percent is over the limit: the entry is refused with one message and the focus stays on
    // the discount.
    EXPECT_FALSE(enter(form(), "DOKPROME:POPUSTIRABATI", d("101")));
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{proforma::kDiscountTitle, proforma::kDiscountText}}));
    EXPECT_EQ(form().focus(), at(form(), "DOKPROME:POPUSTIRABATI"));
    ASSERT_TRUE(enter(form(), "DOKPROME:POPUSTIRABATI", d("10")));
    // The price of 10 less 10 percent is 9, with 22 percent VAT 10.98, and for a quantity of 3
    // that makes 32.94. The margin is (9 / 2.4 - 1) × 100 = 275, taken on the last purchase price;
    // the proposed cost of 2.5 would give 260.
    EXPECT_EQ(var(l::kCenaBrezDDV), d("9"));
    EXPECT_EQ(var(l::kCenaZDDV), d("10.98"));
    EXPECT_EQ(var(l::kNetoProdVrednost), d("32.94"));
    EXPECT_EQ(var(l::kMarza), d("275"));  // 9 / 2.4
    // The margin is calculated even while its field is hidden; the global set further down only
    // decides whether it is shown.
    EXPECT_TRUE(form().isHidden(at(form(), "LOC:MARZA")));
    form().ok();
    const Record stored = linesOf(proformaId(2)).at(0);
    // The price without VAT is stored before the discount and the price with VAT after it, so the
    // two do not differ by the VAT rate alone.
    EXPECT_EQ(stored.decimal(u"PRODAJNACENABREZDDV"), d("10"));
    EXPECT_EQ(stored.decimal(u"PRODAJNACENAZDDV"), d("10.98"));

    // A new line of a pro-forma with a total discount takes it on entering the discount.
    shell::globals().PrikazMarzePriVnosu = 1;
    open(Request::Insert, 3);
    ASSERT_TRUE(enter(form(), "DOKPROME:EAN", QStringLiteral("A")));
    EXPECT_FALSE(form().isHidden(at(form(), "LOC:MARZA")));
    // Customer 200 has no contract, so the 7 can only come from the header.
    form().setFocus(at(form(), "DOKPROME:POPUSTIRABATI"));
    EXPECT_EQ(lineRecord().decimal(u"POPUSTIRABATI"), d("7"));
    messages_.answer(2);
    form().cancel();
}

TEST_F(LineFormTest, ACarriedLineIsRefusedInEveryMode)
{
    for (Request request : {Request::Change, Request::Delete, Request::View}) {
        // These modes work on the line already held in the context's record, so it is fetched
        // first by document and position. The record is cleared beforehand so that no other field
        // keeps a value from an earlier pass.
        platform::data::FileAccess& lines = file(u"DOKPROME");
        ASSERT_EQ(lines.open(), platform::data::Status::Ok);
        lines.record().clear();
        proformaId(1).setInto(lines.record());
        lines.record().setInteger(u"POSTAVKADOKUMENTA", 1);
        ASSERT_EQ(lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), platform::data::Status::Ok);
        messages_.clear();
        open(request, 1);
        EXPECT_FALSE(anyFormOpen());
        // The refusal is reported inside the call, without a form ever opening.
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_EQ(shown(),
                  (std::vector<std::pair<QString, QString>>{{proforma::kCarriedTitle, proforma::kCarriedText}}));
        (void)lines.close();
    }
}

// --- the carry-over through the list ---------------------------------------------------------

class CarryOverTest : public ProformaTest {
protected:
    CarryOverTest()
    {
        header({.number = 1, .discount = "0"});
        line(proformaId(1), {.position = 1, .discount = "10"});
        line(proformaId(1), {.position = 2, .discount = "60", .carried = 1});
        uninstall(proforma::names::kHeaderForm);
        // A header form that found `before_` and saves the total `total_`.
        shell::installWindowProcedure(
            proforma::names::kHeaderForm, [this](WindowContext& c, Request request, Continuation done) {
                c.values.insert(proforma::handkey::PopustDokumentaPrej, QString::fromUtf8(before_));
                // The column holds hundredths of a percent, so "5" is written as 500 and only
                // whole percentages can be given. There is no WHERE because pro-forma 1 is the
                // only header.
                runSql(("UPDATE dokument SET popustodstotek = " + std::string(total_) + "00").c_str());
                proforma::handDocument(c.values, proformaId(1));
                // A view always ends as cancelled, whatever answer the test has set.
                done(request == Request::View ? Response::Cancelled : answer_);
            });
        list_ = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), 71, {}, 1}.copyInto(list_->values);
        proformas_ = std::make_unique<proforma::ProformaList>(*list_, proforma::ListKind::Selection);
        // An EXPECT and not an ASSERT, since the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(proformas_->open());
    }
    // Null when no dialog is open in the list's context. It is asked for anew each time, because a
    // confirmed dialog does not stay open.
    shell::IzborNacinPopustDialog* dialog() { return shell::IzborNacinPopustDialog::openFor(*list_); }
    // The discounts in line order, without trailing zeros: 15.00 and 60.00 become "15,60".
    QString discounts()
    {
        QStringList out;
        for (const Record& l : linesOf(proformaId(1)))
            out << QString::fromStdString(l.decimal(u"POPUSTIRABATI").normalized().toString());
        return out.join(u',');
    }

    // Declared before the list that refers to it, so that it is destroyed after that list.
    std::unique_ptr<WindowContext> list_;
    std::unique_ptr<proforma::ProformaList> proformas_;
    const char* before_ = "0";
    const char* total_ = "5";
    Response answer_ = Response::Completed;
};

TEST_F(CarryOverTest, OnlyASavedChangedTotalIsAskedAndCarriedLinesStay)
{
    proformas_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    dialog()->addButton()->click();
    dialog()->okButton()->click();
    EXPECT_EQ(discounts(), u"15,60");  // "D": 10 + 5; the carried line as it was

    before_ = "5";
    total_ = "0";
    proformas_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    dialog()->okButton()->click();  // "P"
    EXPECT_EQ(discounts(), u"0,60");

    // Unchanged, cancelled, viewed: nothing asked.
    before_ = "0";
    proformas_->callHeaderForm(Request::Change);
    EXPECT_FALSE(dialog());
    total_ = "7";
    answer_ = Response::Cancelled;
    proformas_->callHeaderForm(Request::Change);
    EXPECT_FALSE(dialog());
    proformas_->callHeaderForm(Request::View);
    EXPECT_FALSE(dialog());

    // Another context's header form between: this list's answer is its own.
    WindowContext other(env_, QStringLiteral("other"));
    other.values.insert(proforma::handkey::PopustDokumentaPrej, QStringLiteral("7"));
    answer_ = Response::Completed;
    before_ = "0";
    total_ = "60";
    runSql("UPDATE dokprome SET popustirabati = 6000 WHERE postavkadokumenta = 1");
    proformas_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    dialog()->addButton()->click();
    dialog()->okButton()->click();  // 60 + 60: refused, nothing changed
    EXPECT_EQ(discounts(), u"60,60");
    // Other messages may stand beside it, so it is enough that one of them names the refused line
    // and the discount it has now.
    bool refused = false;
    for (const auto& [title, text] : shown())
        refused = refused || text.contains(u"postavke 1 (60 %)");
    EXPECT_TRUE(refused);
}

}  // namespace test_proformaforms

namespace test_proformaforms {

using namespace proformatest;
using namespace platform::ui;

// The real forms called by the advance-invoice list: a new advance invoice is saved in
// the list's own context and the list stands on it afterwards; its lines keep their
// discounts (no carry-over on advance invoices).
class AdvanceListTest : public ProformaTest {};

TEST_F(AdvanceListTest, ANewAdvanceInvoiceIsHighlightedAndNothingIsCarriedOver)
{
    proforma::installHeaderForms();
    header({.number = 1, .kind = 72, .prepaid = kDate});
    line(proformaId(1, 72), {.position = 1, .discount = "10"});
    WindowContext list(env_, QStringLiteral("list"));
    shell::DocumentContext{QStringLiteral("V"), QStringLiteral("P"), 72, {}, 1}.copyInto(list.values);
    proforma::ProformaList advances(list, proforma::ListKind::Advance);
    ASSERT_TRUE(advances.open());
    ASSERT_EQ(advances.headers().rowCount(), 1);

    advances.callHeaderForm(Request::Insert);
    FormController* f = FormController::topmost(list);
    ASSERT_TRUE(f);
    const platform::DayNumber today = platform::today();
    // Four equal dates meet every rule between them: the order is not after the document, and the
    // prepayment is neither before the one nor after the other. They are only set, so the form
    // checks them when it is confirmed.
    for (const auto& [use, day] : {std::pair{u"DOK:DATUMDOKUMENTA", today}, std::pair{u"DOK:DATUMDOBAVNICE", today},
                                   std::pair{u"DOK:STEVILKADN", today}, std::pair{u"DOK:DATUMSTORITVE", today}})
        f->setValue(f->fieldIndex(QStringView(use)), std::int64_t{day});
    f->setValue(f->fieldIndex(u"DOK:PARTNER"), std::int64_t{200});
    ASSERT_TRUE(f->accept(f->fieldIndex(u"DOK:PARTNER")));
    f->ok();
    // A closed form means that the header was saved. If it is still open, the number of messages
    // told is added to the failure.
    ASSERT_FALSE(FormController::topmost(list)) << shown().size();
    ASSERT_EQ(advances.headers().rowCount(), 2);
    // The new advance invoice is number 2 of its kind, and the highlight must have moved to it
    // from the row that was there before.
    EXPECT_EQ(advances.headers().rowRecord(advances.headers().highlighted()).integer(u"STEVILKADOKUMENTA"), 2);
    EXPECT_FALSE(shell::IzborNacinPopustDialog::openFor(list));
    EXPECT_EQ(linesOf(proformaId(1, 72))[0].decimal(u"POPUSTIRABATI"), d("10"));
}

}  // namespace test_proformaforms
