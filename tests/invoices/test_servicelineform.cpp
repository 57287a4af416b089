// The service-invoice line form: a new line primed from its invoice, the product code's
// steps (goods refused, the contract's discount and agreed code), a free-text line, the
// prices, the reverse charge at "V redu" whatever the order of typing, an unreadable
// VAT code, goods lines refused, and that nothing but RACPROME is written.

#include "serviceformfixture.h"

#include "shell/procedures.h"
#include "support/failingreads.h"

namespace test_servicelineform {

using namespace invoicetest;
using namespace platform::ui;
using invoices::InvoiceLineId;
using invoices::ServiceLineCall;
using invoices::UpdateRACPROME_SAMOStoritev;

class ServiceLineFormTest : public ServiceFormTest {
protected:
    void open(Request request, std::int32_t number, std::uint16_t lineNumber = 0)
    {
        ServiceLineCall{InvoiceLineId{invoice(number), lineNumber}}.copyInto(context_.values);
        answer_ = Response::None;
        UpdateRACPROME_SAMOStoritev(context_, request, [this](Response r) { answer_ = r; });
        EXPECT_FALSE(ServiceLineCall::from(context_.values)) << "the call holds for one opening";
    }

    const platform::data::Record& line() { return form().file().record(); }
    QString text(const char* use) { return form().text(at(use)).trimmed(); }

    // Line, unit, code, name, VAT code and rates, reverse-charge VAT, price with VAT.
    std::string storedLines(std::int32_t number)
    {
        return sqlRows(QStringLiteral("SELECT postavkadokumenta || ':' || enota || ':' || ean || ':' || naziv || ':' || "
                                      "sifraddv || ':' || stopnjaddv || ':' || stopnjaddvobr || ':' || znesekddvobr || "
                                      "':' || prodajnacenazddv FROM racprome WHERE stevilkadokumenta = %1 ORDER BY 1")
                           .arg(number))
            .join(u'|')
            .toStdString();
    }
};

TEST_F(ServiceLineFormTest, TheFormIsInstalledUnderItsName)
{
    invoices::installServiceLineForm();
    EXPECT_NE(shell::windowProcedure(invoices::kServiceLineForm), nullptr);
}

// The line takes its invoice's unit and source, whatever warehouse the list was opened on.
TEST_F(ServiceLineFormTest, ANewLineIsPrimedFromItsInvoiceWithQuantityOneAndTheDefaultCode)
{
    addServiceInvoice(3, 2, kToday, kPayer);
    addServiceLine(3, 1, 2);
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().modeText(), QStringLiteral("Dodajanje zapisa"));
    EXPECT_EQ(line().integer(u"POSTAVKADOKUMENTA"), 2);
    EXPECT_EQ(line().integer(u"ENOTA"), 2);
    EXPECT_EQ(line().text(u"BLAGOALISTORITEV"), QStringLiteral("S"));
    EXPECT_EQ(line().decimal(u"KOLICINA"), dec("1"));
    EXPECT_EQ(line().integer(u"SIFRADDV"), 1);
    EXPECT_EQ(line().decimal(u"STOPNJADDV"), dec("22"));
    EXPECT_EQ(line().text(u"VHODOZNAKADOKUMENTA"), QStringLiteral("F"));
    EXPECT_EQ(line().integer(u"VHODVRSTAPROMETA"), 51);
    EXPECT_EQ(line().integer(u"VHODSTEVILKADOKUMENTA"), 3);
    EXPECT_EQ(line().integer(u"VHODENOTA"), 2);
    EXPECT_EQ(line().integer(u"VHODPOSTAVKADOKUMENTA"), 2);
    form().cancel();
    EXPECT_EQ(lines(3), QStringList{QStringLiteral("1")}) << "a cancelled line leaves no number";
}

TEST_F(ServiceLineFormTest, AQuantityAndDiscountGiveTheLinesPricesAndValue)
{
    addServiceInvoice(3, 2, kToday, kNonPayer, "N");
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("S1")));
    EXPECT_EQ(text("RACPROME:NAZIV"), QStringLiteral("Servis"));
    EXPECT_EQ(text("RACPROME:NAZIVEM"), QStringLiteral("ura"));
    EXPECT_EQ(state("GLO:TRENUTNAZALOGAIZDELKA"), QStringLiteral("8.000")) << "the stock of the invoice's warehouse";
    ASSERT_TRUE(type("RACPROME:KOLICINA", QStringLiteral("3")));
    ASSERT_TRUE(type("RACPROME:POPUSTIRABATI", QStringLiteral("10")));
    EXPECT_EQ(text("LOC:CENABREZDDV"), QStringLiteral("90,0000"));
    EXPECT_EQ(text("LOC:CENAZDDV"), QStringLiteral("109,8000"));
    EXPECT_EQ(text("LOC:NETOPRODVREDNOST"), QStringLiteral("329,4000"));
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedLines(3), "1:2:S1:Servis:1:2200:0:0:109800000");
    // A line writes nothing but RACPROME: no stock, no serial number.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT enota || ':' || zaloga FROM zaloga ORDER BY 1")).join(u'|').toStdString(),
              "1:4000|2:8000");
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM snstev")), QStringList{QStringLiteral("0")});
}

TEST_F(ServiceLineFormTest, TheContractGivesItsDiscountAndItsAgreedCodeWithTheNotice)
{
    addServiceInvoice(3, 2, kToday, kPayer);
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_TRUE(form().isHidden(at("LOC:POGODBA")));
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("S1")));
    EXPECT_EQ(line().decimal(u"POPUSTIRABATI"), dec("12.5"));
    EXPECT_EQ(line().integer(u"SIFRADDV"), 2) << "the agreed code, not the product's 1";
    EXPECT_EQ(line().decimal(u"STOPNJADDV"), dec("9.5"));
    EXPECT_FALSE(form().isHidden(at("LOC:POGODBA")));
    form().setFocus(at("RACPROME:SIFRADDV"));  // read again when the code gets the focus
    EXPECT_EQ(line().integer(u"SIFRADDV"), 2);
    EXPECT_EQ(line().decimal(u"PRODAJNACENABREZDDV"), dec("100"));
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
}

TEST_F(ServiceLineFormTest, GoodsAreRefusedOtherIsTakenAndADescriptionMakesAFreeTextLine)
{
    addServiceInvoice(3, 2, kToday, kNonPayer, "N");
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    messages_.clear();
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("B1")));
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QString(), QStringLiteral("skok na ean")}}));
    EXPECT_EQ(form().focus(), at("RACPROME:EAN"));
    EXPECT_TRUE(text("RACPROME:NAZIV").isEmpty());
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("O1")));
    EXPECT_EQ(text("RACPROME:NAZIV"), QStringLiteral("Ostalo"));
    EXPECT_EQ(line().decimal(u"PRODAJNACENABREZDDV"), dec("10"));
    // A typed description: the code goes, the default VAT code comes, the unit stays.
    form().setValue(at("RACPROME:SIFRADDV"), std::int64_t{2});
    ASSERT_TRUE(form().accept(at("RACPROME:SIFRADDV")));
    ASSERT_TRUE(type("RACPROME:NAZIV", QStringLiteral("Montaža po dogovoru")));
    EXPECT_TRUE(line().text(u"EAN").trimmed().isEmpty());
    EXPECT_EQ(line().integer(u"SIFRADDV"), 1);
    EXPECT_EQ(text("RACPROME:NAZIVEM"), QStringLiteral("ura"));
    EXPECT_TRUE(state("GLO:TRENUTNAZALOGAIZDELKA").isEmpty());
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    // A free-text line without a unit gets "kos".
    open(Request::Insert, 3);
    ASSERT_TRUE(type("RACPROME:NAZIV", QStringLiteral("Prevoz")));
    EXPECT_EQ(text("RACPROME:NAZIVEM"), QStringLiteral("kos"));
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedLines(3), "1:2::Montaža po dogovoru:1:2200:0:0:12200000|2:2::Prevoz:1:2200:0:0:0");
}

// The reverse charge is decided at "V redu" on what is saved, whatever was typed when.
TEST_F(ServiceLineFormTest, AReverseChargeCodeNeedsAVatPayerAndItsAmountFollowsThePrice)
{
    addServiceInvoice(3, 2, kToday, kNonPayer, "N");
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("S1")));
    ASSERT_TRUE(type("RACPROME:KOLICINA", QStringLiteral("2")));
    // The code chosen after the quantity passed.
    form().setValue(at("RACPROME:SIFRADDV"), std::int64_t{5});
    ASSERT_TRUE(form().accept(at("RACPROME:SIFRADDV")));
    messages_.clear();
    form().ok();
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral(" OBRNJENA DAVČNA OBVEZNOST")});
    EXPECT_EQ(form().focus(), at("RACPROME:SIFRADDV"));
    discard();

    // A payer's invoice: the price changed after the quantity still gives the right amount.
    runSql("UPDATE racuni SET partner = 200, statuspartnerja = 'D' WHERE stevilkadokumenta = 3");
    open(Request::Insert, 3);
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("S2")));
    form().setValue(at("RACPROME:SIFRADDV"), std::int64_t{5});
    ASSERT_TRUE(form().accept(at("RACPROME:SIFRADDV")));
    ASSERT_TRUE(type("RACPROME:KOLICINA", QStringLiteral("2")));
    form().setValue(at("RACPROME:PRODAJNACENABREZDDV"), dec("80"));  // changed without leaving the field
    form().setValue(at("RACPROME:POPUSTIRABATI"), dec("0"));
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedLines(3), "1:2:S2:Svetovanje:5:0:2200:352000:80000000");
}

// The VAT list left without a choice: a typed code keeps the focus on the code, the
// button beside it gets the focus back itself.
TEST_F(ServiceLineFormTest, TheVatListLeftWithoutAChoiceGivesTheFocusBackWhereItWasOpened)
{
    int calls = 0;
    shell::installWindowProcedure(QStringLiteral("BrowseSFDDV"), [&calls](WindowContext&, Request, Continuation done) {
        ++calls;
        done(Response::Cancelled);
    });
    addServiceInvoice(3, 2, kToday, kNonPayer, "N");
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    const int code = at("RACPROME:SIFRADDV");
    form().setValue(code, std::int64_t{77});  // no such code
    EXPECT_FALSE(form().accept(code));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(form().focus(), code);
    EXPECT_FALSE(form().fieldButtonFocused());
    form().pressButton(code);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(form().focus(), code);
    EXPECT_TRUE(form().fieldButtonFocused());
    shell::installWindowProcedure(QStringLiteral("BrowseSFDDV"), {});
    discard();
}

TEST_F(ServiceLineFormTest, AnUnreadableVatCodeLeavesTheLineItsCodeAndRate)
{
    addServiceInvoice(3, 2, kToday, kNonPayer, "N");
    open(Request::Insert, 3);
    ASSERT_TRUE(anyFormOpen());
    form().setValue(at("RACPROME:SIFRADDV"), std::int64_t{2});
    ASSERT_TRUE(form().accept(at("RACPROME:SIFRADDV")));
    messages_.clear();
    ASSERT_TRUE(type("RACPROME:EAN", QStringLiteral("S9")));  // its code 9 is in no list
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown().front().text.startsWith(QStringLiteral("Napaka pri branju šifranta davčnih stopenj !||")));
    EXPECT_EQ(line().integer(u"SIFRADDV"), 2);
    EXPECT_EQ(line().decimal(u"STOPNJADDV"), dec("9.5"));
    discard();
}

// The VAT rates or the customer's contract cannot be read (as when the server is away):
// "V redu" and the code say why (error 91) instead of judging the code unknown or taking
// no contract, and the line keeps its values; once they can be read the line is saved.
TEST_F(ServiceLineFormTest, ACodeOrContractThatCannotBeReadIsToldNotJudged)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingReads;
    const struct {
        const char* what;
        QString table;
        bool onOk;  // fails on "V redu", else on the product's code
    } cases[] = {
        {"the VAT code on V redu", QStringLiteral("sfddv"), true},
        {"the contract on the code", QStringLiteral("sfparpog"), false},
    };
    addServiceInvoice(3, 2, kToday, kPayer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FailingReads::tables = {c.table};
        platform::data::DataEnvironment failingEnv(
            dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
            testsupport::failingReadConnections());
        WindowContext failing(failingEnv, QStringLiteral("failing"));
        ServiceLineCall{InvoiceLineId{invoice(3), 0}}.copyInto(failing.values);
        answer_ = Response::None;
        UpdateRACPROME_SAMOStoritev(failing, Request::Insert, [this](Response r) { answer_ = r; });
        FormController* f = FormController::topmost(failing);
        ASSERT_TRUE(f);
        const platform::data::Record& l = f->file().record();
        FailingReads::failing = !c.onOk;
        const bool taken = enter(*f, "RACPROME:EAN", QStringLiteral("S1"));
        FailingReads::failing = true;
        if (c.onOk) {
            ASSERT_TRUE(taken);
            messages_.clear();
            f->ok();
        } else {
            EXPECT_FALSE(taken);
            EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), dec("0"));
            EXPECT_EQ(l.text(u"NAZIV").trimmed(), QString());
        }
        ASSERT_EQ(messages_.shown().size(), 1u) << testing::PrintToString(shown());
        EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("Oznaka napake: 91")))
            << messages_.shown().front().text.toStdString();
        EXPECT_EQ(FormController::topmost(failing), f);
        messages_.clear();

        FailingReads::failing = false;
        if (!c.onOk) {
            ASSERT_TRUE(enter(*f, "RACPROME:EAN", QStringLiteral("S1")));
            EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), dec("12.5"));
        }
        f->ok();
        EXPECT_EQ(answer_, Response::Completed);
        EXPECT_FALSE(FormController::topmost(failing));
        FailingReads::tables.clear();
    }
    EXPECT_EQ(lines(3).size(), 2);
}

TEST_F(ServiceLineFormTest, GoodsLinesAreNeitherChangedNorDeletedHere)
{
    addInvoiceOfNotes(7, Note{1, 31, 1}, Note{2, 31, 4}, "as");
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 0");
    runSql("UPDATE racprome SET sifraddv = 1, kolicina = 1000, nazivem = 'kos'");
    const struct {
        Request request;
        const char* text;
    } cases[] = {{Request::Change, "Pozicije ni možno spreminjati, ker je blago!"},
                 {Request::Delete, "Pozicije ni možno brisati, ker je blago!"}};
    for (const auto& c : cases) {
        messages_.clear();
        open(c.request, 7, 1);
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("OPOZORILO"), QString::fromUtf8(c.text)}}));
    }
    // Its service line is changed and deleted; a new service line may be added.
    open(Request::Change, 7, 2);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().focus(), at("RACPROME:KOLICINA"));
    form().cancel();
    open(Request::Insert, 7);
    ASSERT_TRUE(anyFormOpen());
    form().cancel();
    open(Request::Delete, 7, 2);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().modeText(), QStringLiteral("BRISANJE - POTRDI Z 'V REDU'"));
    form().ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(lines(7), QStringList{QStringLiteral("1")});
}

// Closed by its own warehouse or fiscally confirmed: no line is added, changed or deleted.
TEST_F(ServiceLineFormTest, AClosedOrConfirmedInvoiceTakesNoLineChange)
{
    addServiceInvoice(1, 1, kClosedTo, kPayer);
    addServiceLine(1, 1, 1);
    addServiceInvoice(2, 2, kToday, kPayer);
    addServiceLine(2, 1, 2);
    runSql("UPDATE racuni SET eor = 'e0r', eordatum = 80000 WHERE stevilkadokumenta = 2");
    for (const std::int32_t number : {1, 2})
        for (const Request r : {Request::Insert, Request::Change, Request::Delete}) {
            SCOPED_TRACE(std::to_string(number) + " request " + std::to_string(int(r)));
            messages_.clear();
            open(r, number, r == Request::Insert ? 0 : 1);
            EXPECT_EQ(answer_, Response::Cancelled);
            EXPECT_FALSE(anyFormOpen());
            ASSERT_EQ(messages_.shown().size(), 1u);
            EXPECT_TRUE(messages_.shown().front().text.contains(number == 1 ? QStringLiteral("zaključen")
                                                                             : QStringLiteral("EOR e0r")));
        }
    open(Request::View, 2, 1);
    EXPECT_TRUE(anyFormOpen());
    form().cancel();
    EXPECT_EQ(lines(1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(lines(2), QStringList{QStringLiteral("1")});
}

}  // namespace test_servicelineform
