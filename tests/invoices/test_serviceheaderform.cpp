// The service-invoice header form: a new invoice numbered by the layer and primed, what
// it refuses before the window (closed by its own warehouse, confirmed, a goods
// invoice's delete), the due date, place-of-service and POTRDI rules, and what POTRDI
// refuses in its transaction.

#include "serviceformfixture.h"

#include "shell/procedures.h"
#include "support/failingreads.h"

namespace test_serviceheaderform {

using namespace invoicetest;
using namespace platform::ui;
using invoices::HeaderFormCall;
using invoices::ServiceHeaderAnswer;
using invoices::UpdateRACUNI_SAMOStoritev;

// Compared whole, with the bar in it and an empty title. The same words are expected when the form
// is refused before its window and when POTRDI finds the period closed.
const QString kClosedMessage = QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !");

// Each test puts a call into the context, runs the form's procedure and then either finds an
// answer at once, when the form refused or deleted without a window, or drives the open form as a
// user would: values, accept, focus, ok or cancel. The outcome is read from answer_, from the
// messages shown and from the stored rows, so a test can tell a refusal from a form that closed
// without writing.
class ServiceHeaderFormTest : public ServiceFormTest {
protected:
    // Hands over the call as the list does and starts the form. The answer may come inside this
    // function or much later from ok() or cancel(), which is why the callback stores it in a
    // member and not in a local.
    void open(Request request, std::int32_t number, std::uint16_t unit = 1)
    {
        HeaderFormCall{invoice(number), unit}.copyInto(context_.values);
        // Reset so that the answer of an earlier opening cannot pass for this one's.
        answer_ = Response::None;
        UpdateRACUNI_SAMOStoritev(context_, request, [this](Response r) { answer_ = r; });
        // The form takes the call out of the values even when it refuses; a call left behind would
        // be found by the next opening.
        EXPECT_FALSE(HeaderFormCall::from(context_.values)) << "the call holds for one opening";
    }

    // The customer and seller as the lookups leave them.
    void choose(const char* codeField, std::int64_t code)
    {
        const int i = at(codeField);
        // Setting the value alone runs no rule. accept() does, and brings in what depends on the
        // code, such as the customer's VAT status or the seller's tax number. A failed ASSERT here
        // leaves only this helper, not the test.
        form().setValue(i, code);
        ASSERT_TRUE(form().accept(i));
    }

    // A new invoice filled to be saved.
    void fillNew(std::int64_t partner = kPayer)
    {
        // Customer before due date: moving the focus to the due date fills it in, and the days of
        // credit depend on the customer chosen.
        choose("RACUNI:PARTNER", partner);
        choose("RACUNI:REFERENT", 1);
        form().setFocus(at("RACUNI:DATUMVALUTE"));
    }
};

TEST_F(ServiceHeaderFormTest, TheFormIsInstalledUnderItsName)
{
    // The procedure can be looked up by name only after it has been installed, so the order of
    // these two lines matters.
    invoices::installServiceHeaderForm();
    EXPECT_NE(shell::windowProcedure(invoices::kServiceHeaderForm), nullptr);
}

TEST_F(ServiceHeaderFormTest, ANewInvoiceIsNumberedByTheLayerAndPrimedWithTodayAndTheFiscalMarks)
{
    // Service invoices share the number sequence of kind 51 with this one, so the next number is 6
    // although the new invoice is for warehouse 2.
    addInvoice(5, 1, kToday);  // a transfer invoice of kind 51
    open(Request::Insert, 999, 2);  // a number handed is ignored
    ASSERT_TRUE(anyFormOpen());
    FormController& f = form();
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" PODATKI RAČUNA - STORITVE  (New)"));
    EXPECT_EQ(f.modeText(), QStringLiteral("Zapis bo dodan"));
    const auto& h = f.file().record();
    EXPECT_EQ(h.integer(u"STEVILKADOKUMENTA"), 6);
    EXPECT_EQ(h.integer(u"ENOTA"), 2);
    EXPECT_EQ(h.day(u"DATUMDOKUMENTA"), kToday);
    EXPECT_EQ(h.day(u"DATUMSTORITVE"), kToday);
    EXPECT_EQ(h.text(u"NACINPLACILA"), QStringLiteral("B"));
    EXPECT_EQ(h.text(u"NACINDODELJEVANJASTEVILK").trimmed(), QStringLiteral("C"));
    EXPECT_EQ(h.text(u"OZNAKAPOSLOVNIPROSTOR").trimmed(), QStringLiteral("TRG1"));
    EXPECT_EQ(h.text(u"OZNAKANAPRAVE").trimmed(), QStringLiteral("BLAG1"));
    // Empty until a customer is chosen; the saved row below has D, which came with the customer.
    EXPECT_TRUE(h.text(u"STATUSPARTNERJA").trimmed().isEmpty());
    EXPECT_TRUE(f.field(at("RACUNI:STEVILKADOKUMENTA")).readOnly) << "the number is shown, not edited";
    // The row is in the table before OK, so a second user cannot be given number 6. It also means
    // that a cancel has to remove it again.
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("5"), QStringLiteral("6")})) << "reserved at once";
    fillNew();
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    // The caller learns which invoice was written from the context values, because the number was
    // not known when it made the call.
    const auto written = ServiceHeaderAnswer::take(context_.values);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->invoice, invoice(6));
    // Customer 200, status D, seller 1 and the seller's tax number, though only the two codes were
    // entered. Joining with || gives NULL if any part is NULL, so one field left unset would spoil
    // the whole text.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT partner || '/' || statuspartnerja || '/' || referent || '/' || "
                                     "davcnastevprodajalca FROM racuni WHERE stevilkadokumenta = 6")),
              QStringList{QStringLiteral("200/D/1/12345678")});
}

TEST_F(ServiceHeaderFormTest, ACancelledNewInvoiceLeavesNoNumberAndTheFirstOfAKindIsOne)
{
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    // With no invoice of the kind stored, numbering starts at 1 and not at the 0 handed in.
    EXPECT_EQ(form().file().record().integer(u"STEVILKADOKUMENTA"), 1);
    form().cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    // The row reserved when the form opened is gone, so the number is free for the next invoice.
    EXPECT_TRUE(headers().isEmpty());
}

TEST_F(ServiceHeaderFormTest, WithoutACallTheFormRefusesQuietly)
{
    for (const Request r : {Request::Insert, Request::View, Request::Change, Request::Delete}) {
        // Empty values are what the form finds when it is started without a call.
        context_.values.clear();
        answer_ = Response::None;
        UpdateRACUNI_SAMOStoritev(context_, r, [this](Response a) { answer_ = a; });
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(anyFormOpen());
    }
    // Messages are not cleared inside the loop, so this one check covers all four requests.
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{}));
}

// The closed-to date is the invoice's own warehouse's: a new invoice is judged by its
// own date when saved, never by the invoice the list stood on.
TEST_F(ServiceHeaderFormTest, TheClosedPeriodOfTheInvoicesOwnWarehouseDecides)
{
    // The closed-to date itself counts as closed: invoice 1 stands on it and invoice 2 one day
    // after. Invoice 3 is older than both but belongs to a warehouse that has closed nothing.
    addServiceInvoice(1, 1, kClosedTo, kPayer);      // closed
    addServiceInvoice(2, 1, kClosedTo + 1, kPayer);  // open
    addServiceInvoice(3, 2, kClosedTo - 5, kPayer);  // warehouse 2 closed nothing
    // Viewing a closed invoice is allowed; only change and delete are refused.
    const struct {
        std::int32_t number;
        Request request;
        bool refused;
    } cases[] = {
        {1, Request::Change, true}, {1, Request::Delete, true}, {1, Request::View, false},
        {2, Request::Change, false}, {3, Request::Change, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " request " + std::to_string(int(c.request)));
        // Emptied for each case, since the refusal is compared with the complete list of messages.
        messages_.clear();
        open(c.request, c.number);
        if (c.refused) {
            EXPECT_EQ(answer_, Response::Cancelled);
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QString(), kClosedMessage}}));
            EXPECT_FALSE(anyFormOpen());
            continue;
        }
        ASSERT_TRUE(anyFormOpen());
        form().cancel();
    }
    // A new invoice while a closed one is highlighted opens; its own date decides.
    messages_.clear();
    // The call names closed invoice 1, which would stop a change but must not stop an insert.
    open(Request::Insert, 1, 1);
    ASSERT_TRUE(anyFormOpen());
    fillNew();
    // On the closed-to date the save is refused and the form stays open for correction; one day
    // later the same form saves.
    form().setValue(at("RACUNI:DATUMDOKUMENTA"), std::int64_t{kClosedTo});
    form().ok();
    EXPECT_TRUE(anyFormOpen()) << "a date on the closed-to date is not saved";
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_TRUE(messages_.shown().back().text.startsWith(QStringLiteral("Promet do datuma ")));
    form().setValue(at("RACUNI:DATUMDOKUMENTA"), std::int64_t{kClosedTo + 1});
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    // A change that moves the date onto the closed-to date is refused.
    open(Request::Change, 2);
    ASSERT_TRUE(anyFormOpen());
    // The invoice was open when the form started, so the check before the window has passed and
    // the new date has to be judged again on saving.
    form().setValue(at("RACUNI:DATUMDOKUMENTA"), std::int64_t{kClosedTo});
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    discard();
    // Still the day it was stored with, so the refused change left no trace.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT datumdokumenta FROM racuni WHERE stevilkadokumenta = 2")),
              QStringList{QString::number(kClosedTo + 1)});
}

// The period closed while the form is open: POTRDI is refused in the service forms' own
// words, and nothing is written.
TEST_F(ServiceHeaderFormTest, AnInvoiceClosedWhileTheFormIsOpenIsRefusedInTheServiceWording)
{
    addServiceInvoice(2, 1, kClosedTo + 1, kPayer);
    open(Request::Change, 2);
    ASSERT_TRUE(anyFormOpen());
    choose("RACUNI:REFERENT", 1);
    // Something to write, put straight into the record, so that the comparison at the end can tell
    // whether the refused save reached the table.
    form().file().record().setText(u"OPOMBEDOKUMENTA1", QStringLiteral("popravek"));
    const QString stored = QStringLiteral("SELECT opombedokumenta1 FROM racuni WHERE stevilkadokumenta = 2");
    const QStringList before = sqlRows(stored);
    // Moves the closed-to date onto the invoice's own date behind the open form. POTRDI must read
    // the date again; a value remembered from the opening would still let the invoice through.
    runSql(QStringLiteral("UPDATE sfenote SET prometzakljucendodatuma = %1 WHERE enota = 1")
               .arg(kClosedTo + 1)
               .toUtf8()
               .constData());
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    // The invoice's date was not touched, and the message is the one used before the window, not
    // the "Promet do datuma" text that answers a date entered in a closed period.
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QString(), kClosedMessage}}));
    discard();
    EXPECT_EQ(sqlRows(stored), before);
}

TEST_F(ServiceHeaderFormTest, AConfirmedInvoiceIsOnlyViewedAndAGoodsInvoiceIsNotDeletedHere)
{
    addServiceInvoice(1, 2, kToday, kPayer);
    // An invoice with a stored EOR counts as confirmed, and the refusal quotes it.
    runSql("UPDATE racuni SET eor = 'a1b2c3', eordatum = 80000 WHERE stevilkadokumenta = 1");
    for (const Request r : {Request::Change, Request::Delete}) {
        messages_.clear();
        open(r, 1, 2);
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(anyFormOpen());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("EOR a1b2c3")));
    }
    // The same invoice opens for viewing, so the confirmation blocks writing only.
    open(Request::View, 1, 2);
    EXPECT_TRUE(anyFormOpen());
    form().cancel();

    // An invoice made from goods notes. Its delete is sent to the invoice list instead, and both
    // the lines and the marks on the notes must stay as they were, since each note is still
    // invoiced.
    addInvoiceOfNotes(7, Note{1, 31, 1}, Note{2, 31, 4}, "as");
    messages_.clear();
    open(Request::Delete, 7);
    EXPECT_EQ(answer_, Response::Cancelled);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("Evidenci računov")));
    EXPECT_EQ(lines(7), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(marks(), (QStringList{QStringLiteral("1/31/1=1"), QStringLiteral("2/31/4=1")}));
}

// A goods invoice's header follows the invoice list's rules: its correction password.
TEST_F(ServiceHeaderFormTest, AGoodsInvoicesChangeAsksTheCorrectionPassword)
{
    addInvoiceOfNotes(7, Note{2, 31, 1}, Note{2, 31, 4}, "as");
    open(Request::Change, 7, 2);
    // No form yet: the password is asked first and the request stays unanswered until it is given.
    EXPECT_FALSE(anyFormOpen());
    // A null password stands for leaving the question. That ends the request as cancelled, so a
    // new opening is needed before the right password can be tried.
    answerPassword(context_, nullptr);
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(anyFormOpen());
    open(Request::Change, 7, 2);
    answerPassword(context_, "R7");
    EXPECT_TRUE(anyFormOpen());
    form().cancel();
    // A service invoice is changed without it.
    addServiceInvoice(8, 2, kToday, kPayer);
    open(Request::Change, 8, 2);
    EXPECT_TRUE(anyFormOpen());
    form().cancel();
}

TEST_F(ServiceHeaderFormTest, ADeleteAsksTheLayersConfirmationAndTakesTheLinesWithIt)
{
    addServiceInvoice(3, 2, kToday, kPayer);
    addServiceLine(3, 1, 2);
    addServiceLine(3, 2, 2);
    // This answer serves one question only. The second delete below is asked again, gets no No,
    // and goes through.
    messages_.answer(2);  // No
    open(Request::Delete, 3, 2);
    EXPECT_EQ(answer_, Response::Cancelled);
    // A delete never opens the window, whichever way the question is answered.
    EXPECT_FALSE(anyFormOpen()) << "deleted without the form";
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Confirm Delete")});
    EXPECT_EQ(headers(), QStringList{QStringLiteral("3")});
    open(Request::Delete, 3, 2);
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_TRUE(headers().isEmpty());
    // Both lines go with the header, so none is left under a number that may be given out again.
    EXPECT_TRUE(lines(3).isEmpty());
}

TEST_F(ServiceHeaderFormTest, TheDueDateComesFromContractCustomerFirmOrEightDays)
{
    shell::Globals& g = shell::globals();
    const struct {
        std::int64_t partner;
        std::uint16_t firmDays;
        int expected;
    } cases[] = {{kPayer, 10, 45}, {kNonPayer, 10, 20}, {kBudget, 10, 10}, {kBudget, 0, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partner);
        g.DniValuteFirme = c.firmDays;
        open(Request::Insert, 0);
        ASSERT_TRUE(anyFormOpen());
        choose("RACUNI:PARTNER", c.partner);
        // Reaching the due date is what fills it in; the focus then moves on by itself to
        // RACUNI:REGKAMIONA.
        form().setFocus(at("RACUNI:DATUMVALUTE"));
        EXPECT_EQ(form().file().record().day(u"DATUMVALUTE"), kToday + c.expected);
        EXPECT_EQ(form().focus(), at("RACUNI:REGKAMIONA"));
        discard();
    }
    // Days of credit count from the service date; a due date already there stays.
    open(Request::Insert, 0);
    const platform::DayNumber march1 = *platform::Picture::parse(u"@d06.").deformatDate(QStringLiteral("01.03.2024"));
    form().setValue(at("RACUNI:DATUMSTORITVE"), std::int64_t{march1});
    // 1 March plus 30 days is 31 March. Accepting the days sets the due date at once and counts
    // from the service date entered, not from today.
    form().state()[QStringLiteral("LOC:DNIPLACILA")] = 30;
    ASSERT_TRUE(form().accept(at("LOC:DNIPLACILA")));
    EXPECT_EQ(form().text(at("RACUNI:DATUMVALUTE")), QStringLiteral("31.03.2024"));
    // Reaching the field would propose a date if it were empty. It holds one already, so 31 March
    // stays.
    form().setFocus(at("RACUNI:DATUMVALUTE"));
    EXPECT_EQ(form().file().record().day(u"DATUMVALUTE"), march1 + 30);
    discard();
}

TEST_F(ServiceHeaderFormTest, OnlyAVatPayerStopsOnThePlaceOfServiceWithTheTownProposed)
{
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    choose("RACUNI:PARTNER", kNonPayer);
    EXPECT_EQ(form().state().value(QStringLiteral("LOC:ZAVEZANEC")).toString(), QStringLiteral("0"));
    // Asked for the place of service, the form goes on to the service date instead and proposes no
    // town for a customer who is not a VAT payer.
    form().setFocus(at("RACUNI:KRAJOPRAVLJENESTORITVE"));
    EXPECT_EQ(form().focus(), at("RACUNI:DATUMSTORITVE"));
    EXPECT_TRUE(form().file().record().text(u"KRAJOPRAVLJENESTORITVE").trimmed().isEmpty());
    choose("RACUNI:PARTNER", kPayer);
    EXPECT_EQ(form().state().value(QStringLiteral("LOC:ZAVEZANEC")).toString(), QStringLiteral("1"));
    // The same move with a VAT payer stops on the field, and the town is filled in on arrival.
    // Changing the customer is enough to turn the rule round in an open form.
    form().setFocus(at("RACUNI:KRAJOPRAVLJENESTORITVE"));
    EXPECT_EQ(form().focus(), at("RACUNI:KRAJOPRAVLJENESTORITVE"));
    EXPECT_EQ(form().file().record().text(u"KRAJOPRAVLJENESTORITVE").trimmed(), QStringLiteral("Celje"));
    discard();
}

TEST_F(ServiceHeaderFormTest, PotrdiStopsAnEInvoiceWithoutItsOrderAndCashWithoutTheSellersTaxNumber)
{
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    // This customer receives e-invoices, so an order number is needed. Everything else is filled
    // in, which leaves that as the one reason to stop.
    fillNew(kBudget);
    EXPECT_EQ(form().state().value(QStringLiteral("LOC:ERACUN")).toString(), QStringLiteral("1"));
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.startsWith(QStringLiteral(" Za prejemnika e-Računa")));
    // The focus is put on the field to be filled, so the user need not look for it.
    EXPECT_EQ(form().focus(), at("RACUNI:REGKAMIONA"));
    // The order date is typed with D6.b and kept as the day number's digits.
    ASSERT_TRUE(type("RACUNI:REGKAMIONA", QStringLiteral("NAR-7")));
    ASSERT_TRUE(type("RACUNI:REGPRIKLOPNIKA", QStringLiteral("01.03.24")));
    const platform::DayNumber march1 = *platform::Picture::parse(u"@d06.").deformatDate(QStringLiteral("01.03.2024"));
    // The date goes into a text field, so what is stored is the digits of the day number and not
    // the typed 01.03.24. Whatever reads it back has to expect a number.
    EXPECT_EQ(form().file().record().text(u"REGPRIKLOPNIKA").trimmed(), QString::number(march1));
    // Cash, with a seller without a tax number.
    choose("RACUNI:REFERENT", 2);
    form().setValue(at("RACUNI:NACINPLACILA"), QStringLiteral("G"));
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.startsWith(QStringLiteral(" Za račune, plačane gotovinsko")));
    EXPECT_EQ(form().focus(), at("SFPRODAJ:IME"));
    // Only the seller is changed; the payment stays G. Cash is therefore accepted once the seller
    // has a tax number.
    choose("RACUNI:REFERENT", 1);
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
}

// A date in the future or inside the closed monthly processing is warned against: the
// date stays and the focus stays on it.
TEST_F(ServiceHeaderFormTest, AWarnedInvoiceDateStaysAndKeepsTheFocus)
{
    const struct {
        const char* name;
        platform::DayNumber date;
        platform::DayNumber monthlyClosed;
        const char* warning;
    } cases[] = {{"tomorrow", kToday + 1, 0, " Verjetna napaka pri vnosu datuma dokumenta !"},
                 {"in the closed month", kToday, kToday, " Za ta datum je napravljen zaključek mesečne obdelave !"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell::globals().DatumZakljuceneMesecneObdelave = c.monthlyClosed;
        open(Request::Insert, 0);
        ASSERT_TRUE(anyFormOpen());
        // Starts at -1, which is no field, so the check below also fails if the form never asks
        // for the focus to be placed.
        int placed = -1;
        form().setListener({.place = [&placed](int i) { placed = i; }});
        messages_.clear();
        const QString typed = platform::Picture::parse(u"@d06.b").format(static_cast<long long>(c.date));
        // Typing succeeds although a warning is shown: the date is questioned, not rejected.
        EXPECT_TRUE(type("RACUNI:DATUMDOKUMENTA", typed));
        EXPECT_EQ(messageTexts(), std::vector<QString>{QString::fromUtf8(c.warning)});
        EXPECT_EQ(form().file().record().day(u"DATUMDOKUMENTA"), c.date);
        EXPECT_EQ(placed, at("RACUNI:DATUMDOKUMENTA"));
        EXPECT_EQ(form().focus(), at("RACUNI:DATUMDOKUMENTA"));
        // The listener holds a reference to the local placed, so it is taken off before that
        // variable goes out of scope.
        form().setListener({});
        discard();
    }
    // The globals outlive the test, and a closed month left here would bring the warning into
    // later ones.
    shell::globals().DatumZakljuceneMesecneObdelave = 0;
}

TEST_F(ServiceHeaderFormTest, ACustomerIsRequired)
{
    open(Request::Insert, 0);
    ASSERT_TRUE(anyFormOpen());
    // Seller and due date are filled in so that the missing customer is the only thing OK can
    // object to.
    choose("RACUNI:REFERENT", 1);
    form().setFocus(at("RACUNI:DATUMVALUTE"));
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" INFORMACIJA"), QStringLiteral("\"Kupec\" podatek mora biti vnešen !")}}));
    form().cancel();
}

// A customer who is not a VAT payer does not take an invoice with reverse-charge lines.
TEST_F(ServiceHeaderFormTest, ANonPayerIsRefusedWhileReverseChargeLinesExist)
{
    addServiceInvoice(4, 2, kToday, kPayer);
    // The line is added directly with a reverse-charge rate of 22 in STOPNJADDVOBR, because the
    // rule looks at the lines already stored and not at anything in the header form.
    add(u"RACPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                      {u"VRSTAPROMETA", std::int64_t{51}}, {u"STEVILKADOKUMENTA", std::int64_t{4}},
                      {u"POSTAVKADOKUMENTA", std::int64_t{1}}, {u"ENOTA", std::int64_t{2}},
                      {u"BLAGOALISTORITEV", QStringLiteral("S")}, {u"SIFRADDV", std::int64_t{5}},
                      {u"STOPNJADDVOBR", dec("22")}});
    open(Request::Change, 4, 2);
    ASSERT_TRUE(anyFormOpen());
    // Choosing the customer is accepted here; the conflict with the lines shows only at OK.
    choose("RACUNI:PARTNER", kNonPayer);
    choose("RACUNI:REFERENT", 1);
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("obrnjeno davčno obveznostjo")));
    // Back to a VAT payer, the same form saves with its line untouched, so the refusal came from
    // the customer alone.
    choose("RACUNI:PARTNER", kPayer);
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT partner FROM racuni WHERE stevilkadokumenta = 4")),
              QStringList{QStringLiteral("200")});
}

// The customer and the seller cannot be read (as when the server is away): the invoice
// keeps the customer's VAT status and the seller's tax number it holds as it opens, and
// the fields that take them say why (error 91) and keep the focus.
TEST_F(ServiceHeaderFormTest, ACustomerOrSellerThatCannotBeReadLeavesTheInvoicesValues)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingReads;
    FailingReads::tables = {QStringLiteral("sfpartn"), QStringLiteral("sfprodaj")};
    // A second environment over the same dictionary and file resolution, but with connections that
    // can be made to fail. The invoice below is stored through the ordinary one and is found by
    // both.
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        testsupport::failingReadConnections());
    addInvoice(4, 1, kToday,
               {{u"PARTNER", kPayer}, {u"STATUSPARTNERJA", QStringLiteral("D")}, {u"PREDPLACILO", dec("0")},
                {u"REFERENT", std::int64_t{1}}, {u"DAVCNASTEVPRODAJALCA", QStringLiteral("12345678")}});
    {
        // The context has its own scope because it refers to failingEnv and must be gone before
        // it.
        WindowContext failing(failingEnv, QStringLiteral("failing"));
        HeaderFormCall{invoice(4), 1}.copyInto(failing.values);
        // Switched on only now, so the form meets the failure while opening. Just the two tables
        // named above fail; the invoice itself can still be read.
        FailingReads::failing = true;
        UpdateRACUNI_SAMOStoritev(failing, Request::Change, [this](Response r) { answer_ = r; });
        FormController* f = FormController::topmost(failing);
        ASSERT_TRUE(f);
        const platform::data::Record& h = f->file().record();
        // Opening looks up the customer, and a failed lookup must not blank the status the invoice
        // was stored with.
        EXPECT_EQ(h.text(u"STATUSPARTNERJA").trimmed(), QStringLiteral("D"));
        messages_.clear();
        for (const char* use : {"RACUNI:PARTNER", "RACUNI:REFERENT"}) {
            SCOPED_TRACE(use);
            const int i = f->fieldIndex(QString::fromUtf8(use));
            // The code is the same as before, so the field is marked changed for accept() to judge
            // it as a new entry.
            f->markChanged(i);
            EXPECT_FALSE(f->accept(i));
            ASSERT_EQ(messages_.shown().size(), 1u);
            EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("Oznaka napake: 91")))
                << messages_.shown().front().text.toStdString();
            // Cleared so that the second field is also held to exactly one message.
            messages_.clear();
            EXPECT_EQ(h.text(u"STATUSPARTNERJA").trimmed(), QStringLiteral("D"));
            EXPECT_EQ(h.text(u"DAVCNASTEVPRODAJALCA").trimmed(), QStringLiteral("12345678"));
        }
        // Reads work again before the form is abandoned, so closing it does not run into the
        // failure.
        FailingReads::failing = false;
        f->abandon();
    }
    // The list is static and would otherwise carry over into later tests.
    FailingReads::tables.clear();
}

}  // namespace test_serviceheaderform
