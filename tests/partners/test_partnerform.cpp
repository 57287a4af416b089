// The partner form: the tax number's check digit and its use as the code, the
// accounting mirror, the records that follow a partner's code, the contract list and
// the account form.

#include "partners/contracts.h"
#include "partners/partneraccounts.h"
#include "partners/partnerform.h"
#include "partners/taxnumber.h"
#include "platform/ui/listcontroller.h"
#include "shell/globals.h"
#include "support/failingreads.h"
#include "support/ownserver.h"
#include "support/windowtest.h"

namespace test_partnerform {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

TEST(TaxNumberCheck, CheckDigitByTheFiveSteps)
{
    // The seven digits 1234567 are weighted 8 down to 2: 8+14+18+20+20+18+14 = 112. 112 % 11 is 2,
    // and 11 - 2 gives the check digit 9, which is appended to the twelve digits.
    EXPECT_EQ(IzracunKontrolneStevilke(u"000001234567"), QStringLiteral("0000012345679"));
    // An empty or blank number passes, since the number may be left out. Spaces around it are
    // ignored, but a space inside, a country prefix or fourteen digits make it fail.
    const struct {
        const char* number;
        bool passes;
    } cases[] = {
        {"12345679", true},  {"12345670", false}, {"12345671", false}, {"12345675", false}, {"12345678", false},
        {"", true},          {"   ", true},       {" 12345679 ", true},
        {"SI12345679", false}, {"1234 5679", false}, {"12345678901234", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(taxNumberPasses(QString::fromUtf8(c.number)), c.passes) << c.number;
    // Remainders 0 and 1 need the check digit 0: the first seven digits giving each.
    int remainderZero = 0, remainderOne = 0;
    // Zero means "not found yet", which is why the search starts at 1. It ends as soon as both
    // remainders have an example: 0000071, for instance, gives 3*7 + 2*1 = 23, and 23 % 11 is 1.
    for (int n = 1; n < 10000000 && (remainderZero == 0 || remainderOne == 0); n += 7) {
        const QString seven = QStringLiteral("%1").arg(n, 7, 10, QChar(u'0'));
        int s = 0;
        for (int i = 0; i < 7; ++i)
            s += (8 - i) * seven[i].digitValue();
        if (s % 11 == 0 && !remainderZero)
            remainderZero = n;
        if (s % 11 == 1 && !remainderOne)
            remainderOne = n;
    }
    for (const int n : {remainderZero, remainderOne}) {
        const QString seven = QStringLiteral("%1").arg(n, 7, 10, QChar(u'0'));
        EXPECT_TRUE(taxNumberPasses(seven + u'0')) << n;
        // The digit 1 must fail for the same seven digits, or the check above would also hold for
        // a rule that lets everything through.
        EXPECT_FALSE(taxNumberPasses(seven + u'1')) << n;
    }
}

TEST(TaxNumberCheck, OnlyDigitsWithinTheCodesRangeBecomeTheCode)
{
    // The code is an unsigned 32-bit number, so 4294967295 is the last one that fits and
    // 4294967296 gives no code. Zero gives none either. The check digit plays no part here:
    // 4294967295 becomes a code although the form warns about it as a tax number.
    const struct {
        const char* number;
        std::optional<std::uint32_t> code;
    } cases[] = {
        {"12345679", 12345679u}, {"4294967295", 4294967295u}, {"4294967296", {}}, {"SI123", {}}, {"", {}},
        {"0", {}},               {"12 34", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(taxNumberAsCode(QString::fromUtf8(c.number)), c.code) << c.number;
}

// Holds one country, one post office and partner 20, and stands in for the shell that starts
// windows. Tests open the form with openOn(), fill it with set() and accept(), and read the
// outcome from answer_, the stored records and the messages shown.
class PartnerFormTest : public testsupport::WindowTest {
protected:
    PartnerFormTest()
    {
        shell::Globals& g = shell::globals();
        // The globals are shared by the whole process, so they are copied before the first change
        // and put back by the destructor.
        saved_ = g;
        g.PARTNERJINORKAL = "N";
        g.SifraDavcna = 0;
        g.PodgrupaDobavitelj = 0;
        add(u"SFDRZAVE", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"NAZIVDRZAVE", QStringLiteral("Slovenija")}});
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("1000")},
                       {u"NAZIVPOSTE", QStringLiteral("Ljubljana")}});
        // The partner's town differs on purpose from the post office's "Ljubljana", so a test can
        // see whether the town was looked up again or left alone.
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{20}}, {u"NAZIV", QStringLiteral("Kovač d.o.o.")},
                         {u"NASLOV", QStringLiteral("Cesta 1")}, {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QStringLiteral("1000")}, {u"KRAJ", QStringLiteral("Stari kraj")},
                         {u"DDV", QStringLiteral("D")}, {u"BONITETA", std::int64_t{1}},
                         {u"ZACETEKVALUTE", QStringLiteral("D")}});
        // Started windows are recorded and built at once instead of being shown by the shell. The
        // values are put into the context before build() runs, because the procedure reads them
        // from there.
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values,
                                           shell::ProcedureFactory build) {
            auto context = std::make_unique<WindowContext>(env_, procedure);
            context->values = values;
            started_.push_back({procedure, values});
            build(*context);
            // The context is kept until the fixture ends, so whatever the procedure built on it
            // does not outlive it.
            contexts_.push_back(std::move(context));
            return true;
        });
    }
    // The starter captures this fixture, and a groups procedure may capture a test's local
    // variables, so both are taken out before the next test can reach them.
    ~PartnerFormTest() override
    {
        shell::installWindowStarter({});
        installPartnerGroupsProcedure({});
        shell::globals() = saved_;
    }

    // Sends only the accounting mirror to a file of the test's choosing, and only once mirrorName_
    // is set; the other files resolve as in the base fixture.
    QString resolve(const platform::data::FileDef& d) const override
    {
        if (QString::fromUtf8(d.label.data(), qsizetype(d.label.size())) == u"SFPARTFIN" && !mirrorName_.isEmpty())
            return folder_.file(mirrorName_);
        return WindowTest::resolve(d);
    }

    // Opens the form on partner `code` (0: a new one) with `request`.
    FormController& openOn(std::uint32_t code, Request request)
    {
        auto& partners = file(u"SFPARTN");
        EXPECT_EQ(partners.open(), platform::data::Status::Ok);
        if (request == Request::Insert) {
            EXPECT_EQ(partners.prime(), platform::data::Status::Ok);
        } else {
            partners.record().clear();
            partners.record().setInteger(u"SIFRA", code);
            EXPECT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
        }
        UpdateSFPARTN(context_, request, [this](Response r) { answer_ = r; });
        return form();
    }

    // Only puts the value in, as typing does; the checks that belong to leaving the field run when
    // accept() is called.
    void set(FormController& f, const char* use, const platform::data::Value& v)
    {
        const int i = f.fieldIndex(QString::fromUtf8(use));
        ASSERT_GE(i, 0) << use;
        f.setValue(i, v);
    }
    bool accept(FormController& f, const char* use) { return f.accept(f.fieldIndex(QString::fromUtf8(use))); }

    // Reads through a context of its own, so the position and record of the file the open form
    // works on stay untouched. No key is given, so the values come in record order, not sorted:
    // {"30", "20"} means 30 was added first.
    Texts codes(const char16_t* label, const char16_t* field)
    {
        platform::data::DataContext reader(env_);
        auto& f = *reader.file(QStringView(label));
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        Texts out;
        EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
        while (f.next() == platform::data::Status::Ok)
            out.push_back(f.record().text(QStringView(field)).trimmed());
        return out;
    }

    // The globals as they were before this fixture changed them.
    shell::Globals saved_;
    // Empty means that the mirror is resolved like the other files.
    QString mirrorName_;
    // Set by the form's callback when it closes. It keeps the last response, so it says nothing
    // about a form that is still open.
    Response answer_ = Response::None;
    // The procedure name and the values of each window started, in order.
    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<std::unique_ptr<WindowContext>> contexts_;
};

TEST_F(PartnerFormTest, NewPartnerIsPrimedAndGetsTheTownOfItsPostOffice)
{
    FormController& f = openOn(0, Request::Insert);
    EXPECT_EQ(f.modeText(), QStringLiteral("Dodajanje zapisda"));
    const auto& p = file(u"SFPARTN").record();
    EXPECT_EQ(p.text(u"DRZAVA").trimmed(), QStringLiteral("SI"));
    // The country's mark is primed but its name is not, and the last check shows that the name
    // stays empty in the stored record too.
    EXPECT_EQ(p.text(u"NAZIVDRZAVE").trimmed(), QString());
    EXPECT_EQ(p.integer(u"BONITETA"), 3);
    set(f, "SFPARTN:NAZIV", QStringLiteral("Novak s.p."));
    set(f, "SFPARTN:NASLOV", QStringLiteral("Ulica 2"));
    set(f, "SFPARTN:POSTNASTEVILKA", QStringLiteral("1000"));
    // Selecting OK comes before pressing it, as it does for a user; the form does some of its work
    // when the button gets the focus.
    f.okSelected();
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    // Only the post code 1000 was set, so "Ljubljana" was looked up. Partner 20 was not opened and
    // keeps its old town.
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"KRAJ"), (Texts{"Stari kraj", "Ljubljana"}));
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"NAZIVDRZAVE"), (Texts{"", ""}));
}

TEST_F(PartnerFormTest, TaxNumberWarnsOnlyAndBecomesTheCodeWhenTheBoxIsTicked)
{
    shell::globals().SifraDavcna = 1;
    FormController& f = openOn(20, Request::Change);
    const int box = f.fieldIndex(u"LOC:SIFRADAVCNA");
    EXPECT_FALSE(f.isHidden(box));
    // The check digit and the use as a code are judged apart: 4294967295 draws the warning but
    // still becomes the code, while 4294967296 and "SI123" draw both messages and leave the code
    // at 20. An empty number does neither.
    const struct {
        const char* tax;
        std::int64_t code;
        Shown messages;
    } cases[] = {
        {"12345679", 12345679, {}},
        {"4294967295", 4294967295, {{" OPOZORILO", " DAVČNA ŠTEVILKA ni pravilna ! || Preverite še enkrat vnos."}}},
        {"4294967296", 20,
         {{" OPOZORILO", " DAVČNA ŠTEVILKA ni pravilna ! || Preverite še enkrat vnos."},
          {" OPOZORILO", "Davčne številke ni mogoče uporabiti za šifro partnerja - šifra ostane, kot je !"}}},
        {"SI123", 20,
         {{" OPOZORILO", " DAVČNA ŠTEVILKA ni pravilna ! || Preverite še enkrat vnos."},
          {" OPOZORILO", "Davčne številke ni mogoče uporabiti za šifro partnerja - šifra ostane, kot je !"}}},
        {"", 20, {}},
    };
    for (const auto& c : cases) {
        messages_.clear();
        // An earlier row may have turned the code into a tax number, so each row starts again from
        // 20.
        file(u"SFPARTN").record().setInteger(u"SIFRA", 20);
        set(f, "SFPARTN:DAVCNASTEVILKA", QString::fromUtf8(c.tax));
        // Even a wrong number is accepted: the warning does not hold the user in the field.
        EXPECT_TRUE(accept(f, "SFPARTN:DAVCNASTEVILKA")) << c.tax;
        EXPECT_EQ(file(u"SFPARTN").record().integer(u"SIFRA"), c.code) << c.tax;
        EXPECT_EQ(shown(), c.messages) << c.tax;
    }
    // Clearing the box gives back the code at opening and switches the setting off for
    // the forms that follow.
    set(f, "SFPARTN:DAVCNASTEVILKA", QStringLiteral("12345679"));
    accept(f, "SFPARTN:DAVCNASTEVILKA");
    f.setValue(box, QStringLiteral("0"));
    f.accept(box);
    EXPECT_EQ(file(u"SFPARTN").record().integer(u"SIFRA"), 20);
    EXPECT_EQ(shell::globals().SifraDavcna, 0);
    messages_.answer(2);  // "No": do not save
    f.cancel();
    FormController& next = openOn(20, Request::Change);
    // The next form reads the setting that clearing the box switched off, and so hides the box.
    EXPECT_TRUE(next.isHidden(next.fieldIndex(u"LOC:SIFRADAVCNA")));
    next.cancel();
}

TEST_F(PartnerFormTest, TypedCodeTooLargeForTheFieldIsRefused)
{
    FormController& f = openOn(20, Request::Change);
    const int code = f.fieldIndex(u"SFPARTN:SIFRA");
    // One past the largest unsigned 32-bit number. The text is refused as a whole, so the record
    // keeps 20 and not a wrapped-round 0.
    EXPECT_FALSE(f.setText(code, QStringLiteral("4294967296")));
    EXPECT_EQ(file(u"SFPARTN").record().integer(u"SIFRA"), 20);
    EXPECT_TRUE(f.setText(code, QStringLiteral("4294967295")));
    EXPECT_EQ(file(u"SFPARTN").record().integer(u"SIFRA"), 4294967295);
}

TEST_F(PartnerFormTest, SupplierRangeWarningKeepsTheFormOpen)
{
    shell::globals().PodgrupaDobavitelj = 1;
    FormController& f = openOn(20, Request::Change);
    // The range is closed at both ends: 1000 and 10000 are refused, while 999 and 10001, just
    // outside it, pass without a message.
    for (const std::int64_t code : {999, 10001, 1000, 10000}) {
        messages_.clear();
        set(f, "SFPARTN:SIFRA", code);
        const bool bad = code == 1000 || code == 10000;
        EXPECT_EQ(accept(f, "SFPARTN:SIFRA"), !bad) << code;
        EXPECT_EQ(shown().size(), bad ? 1u : 0u) << code;
    }
    // The loop ended on 10000, so the save meets the same refusal and the form stays open until
    // the code is 20 again.
    f.ok();
    EXPECT_TRUE(anyFormOpen());
    set(f, "SFPARTN:SIFRA", std::int64_t{20});
    f.ok();
    EXPECT_FALSE(anyFormOpen());
}

// Entering the code (or the tax number) marks it changed, so the view accepts it, and
// the range warning comes, each time the focus leaves it, typed in or not.
TEST_F(PartnerFormTest, SupplierRangeWarningComesEveryTimeTheCodeIsLeft)
{
    shell::globals().PodgrupaDobavitelj = 1;
    FormController& f = openOn(20, Request::Change);
    set(f, "SFPARTN:SIFRA", std::int64_t{1500});
    const int code = at(f, "SFPARTN:SIFRA");
    for (int leave = 0; leave < 2; ++leave) {
        messages_.clear();
        // Getting the focus is what marks the field, so it is selected again before each leave;
        // nothing is typed in between.
        f.fieldSelected(code);
        ASSERT_TRUE(f.takeMarkedChange(code)) << leave;  // what the view asks on leaving
        EXPECT_FALSE(f.accept(code)) << leave;
        EXPECT_EQ(shown().size(), 1u) << leave;
    }
    f.fieldSelected(at(f, "SFPARTN:DAVCNASTEVILKA"));
    EXPECT_TRUE(f.takeMarkedChange(at(f, "SFPARTN:DAVCNASTEVILKA")));
    // An ordinary field is not marked by getting the focus, so leaving it untouched runs no check.
    f.fieldSelected(at(f, "SFPARTN:NAZIV"));
    EXPECT_FALSE(f.takeMarkedChange(at(f, "SFPARTN:NAZIV")));
}

TEST_F(PartnerFormTest, NewPartnersRecordsFollowItsCodeOrGoWhenCancelled)
{
    // The saving pass comes first, because the cancelling pass then checks that the records of 777
    // are still there and nothing was added to them.
    for (const bool save : {true, false}) {
        FormController& f = openOn(0, Request::Insert);
        // The code the new partner got when it was primed. It has to be read before another one is
        // typed, since the contact, account and contract below are stored under it, as they would
        // be if entered while the form is open.
        const std::int64_t reserved = file(u"SFPARTN").record().integer(u"SIFRA");
        add(u"SFPAROS", {{u"SIFRAPARTNERJA", reserved}, {u"KONTAKTNAOSEBA", QStringLiteral("Ana")}});
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", reserved}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                         {u"STEVILKARACUNA", QStringLiteral("051008010486080")}});
        add(u"SFPARPOG", {{u"SIFRA", reserved}});
        if (save) {
            set(f, "SFPARTN:SIFRA", std::int64_t{777});
            set(f, "SFPARTN:NAZIV", QStringLiteral("Nov"));
            set(f, "SFPARTN:NASLOV", QStringLiteral("Pot 3"));
            // The three kinds of record were stored under the reserved code, so the save has to
            // move them all to 777 or they would belong to no partner.
            f.ok();
            EXPECT_EQ(answer_, Response::Completed);
            EXPECT_EQ(codes(u"SFPAROS", u"SIFRAPARTNERJA"), (Texts{"777"}));
            EXPECT_EQ(codes(u"SFPARRA", u"SIFRAPARTNERJA"), (Texts{"777"}));
            EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), (Texts{"777"}));
        } else {
            set(f, "SFPARTN:SIFRA", std::int64_t{778});
            // The answer is queued before cancel(), which asks whether to save the changes.
            messages_.answer(2);  // do not save
            f.cancel();
            EXPECT_EQ(answer_, Response::Cancelled);
            // The contract went with the reserved record, its contacts and accounts by the relation.
            EXPECT_EQ(codes(u"SFPAROS", u"SIFRAPARTNERJA"), (Texts{"777"}));
            EXPECT_EQ(codes(u"SFPARRA", u"SIFRAPARTNERJA"), (Texts{"777"}));
            EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), (Texts{"777"}));
        }
        EXPECT_FALSE(anyFormOpen());
    }
}

// The contract is found by the partner's code, so a change of code has to take it along for a
// stored partner as well as for a new one.
TEST_F(PartnerFormTest, ExistingPartnersCodeChangeMovesItsContract)
{
    add(u"SFPARPOG", {{u"SIFRA", std::int64_t{20}}});
    FormController& f = openOn(20, Request::Change);
    set(f, "SFPARTN:SIFRA", std::int64_t{30});
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), (Texts{"30"}));
}

TEST_F(PartnerFormTest, ClosingTheFormWritesNoContract)
{
    // The insert pass primes a new partner and ignores the 20, so the check covers both a stored
    // partner and one given up.
    for (const Request r : {Request::View, Request::Change, Request::Insert}) {
        FormController& f = openOn(20, r);
        messages_.answer(2);
        f.cancel();
        EXPECT_FALSE(anyFormOpen());
    }
    EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), Texts{});
}

// The code lists the form reads cannot be read: on the server store the test's own
// server stops (and starts again); on SQLite those reads fail as a lost connection does.
class PartnerFormServerAwayTest : protected testsupport::OwnServer, public PartnerFormTest {
protected:
    PartnerFormServerAwayTest() : OwnServer(Use::AsTheTestStore)
    {
        add(u"SFDRZAVE", {{u"OZNAKADRZAVE", QStringLiteral("AT")}, {u"NAZIVDRZAVE", QStringLiteral("Avstrija")}});
        // On SQLite there is no server to stop, so a second environment over the same files gets
        // connections whose reads can be made to fail. Only the country and post office tables are
        // named; the partner itself stays readable.
        if (!testsupport::onServerStore()) {
            testsupport::FailingReads::tables = {QStringLiteral("sfdrzave"), QStringLiteral("sfptt")};
            failingEnv_ = std::make_unique<platform::data::DataEnvironment>(
                dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
                testsupport::failingReadConnections());
            failingContext_ = std::make_unique<WindowContext>(*failingEnv_, QStringLiteral("test"));
        }
    }
    // The switches are static and would spill into later tests. They are cleared in the body,
    // which runs before the failing context and environment are destroyed.
    ~PartnerFormServerAwayTest() override
    {
        testsupport::FailingReads::failing = false;
        testsupport::FailingReads::tables.clear();
    }

    // The form must run in this context: on SQLite the ordinary one would go on reading while
    // goAway() is in force.
    WindowContext& context() { return failingContext_ ? *failingContext_ : context_; }
    // On the server store nothing can be read from here on, so stored() and the like have to wait
    // for comeBack().
    void goAway()
    {
        if (testsupport::onServerStore())
            halt();
        else
            testsupport::FailingReads::failing = true;
    }
    void comeBack()
    {
        if (testsupport::onServerStore())
            resume();
        else
            testsupport::FailingReads::failing = false;
    }

    // The form on partner `code`, in the context whose reads fail.
    FormController& openPartner(std::uint32_t code)
    {
        auto& partners = *context().data().file(u"SFPARTN");
        EXPECT_EQ(partners.open(), platform::data::Status::Ok);
        partners.record().clear();
        partners.record().setInteger(u"SIFRA", code);
        EXPECT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
        UpdateSFPARTN(context(), Request::Change, [this](Response r) { answer_ = r; });
        FormController* f = FormController::topmost(context());
        EXPECT_TRUE(f);
        return *f;
    }

    // The one message shown: the lost connection, error 91, in the program's words.
    void expectLostConnection(const char* step)
    {
        SCOPED_TRACE(step);
        ASSERT_EQ(messages_.shown().size(), 1u) << testing::PrintToString(shown());
        const platform::Message m = messages_.shown().front();
        EXPECT_EQ(m.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Oznaka napake: 91"))) << m.text.toStdString();
        messages_.clear();
    }

    // Declared before the context that refers to it, so it is destroyed after it.
    std::unique_ptr<platform::data::DataEnvironment> failingEnv_;
    std::unique_ptr<WindowContext> failingContext_;
};

// A country typed while its list cannot be read: the partner keeps the country's name it
// had, the field and the save say why (error 91) and write nothing, a valid tax number
// is still valid; once the list can be read the save takes the new country's name.
TEST_F(PartnerFormServerAwayTest, ACountryThatCannotBeReadKeepsItsNameAndTheSaveWaitsForIt)
{
    FormController& f = openPartner(20);
    const auto& p = context().data().file(u"SFPARTN")->record();
    // The fixture stores no country name for this partner; by the time the form is open, it has
    // been filled from the country list.
    EXPECT_EQ(p.text(u"NAZIVDRZAVE").trimmed(), QStringLiteral("Slovenija"));
    messages_.clear();

    goAway();
    set(f, "SFPARTN:DRZAVA", QStringLiteral("AT"));
    EXPECT_FALSE(accept(f, "SFPARTN:DRZAVA"));
    expectLostConnection("the country typed");
    EXPECT_EQ(p.text(u"NAZIVDRZAVE").trimmed(), QStringLiteral("Slovenija"));
    set(f, "SFPARTN:DAVCNASTEVILKA", QStringLiteral("12345679"));
    // The check digit needs no list, so the number is accepted without a message while the reads
    // still fail.
    EXPECT_TRUE(accept(f, "SFPARTN:DAVCNASTEVILKA"));
    EXPECT_EQ(shown(), Shown{});
    f.okSelected();
    f.ok();
    // One message for okSelected() and ok() together: the failure must not be reported twice for
    // one save.
    expectLostConnection("the save");
    EXPECT_TRUE(FormController::topmost(context()));
    // The refused save leaves what was typed in the form's record, so nothing has to be entered
    // again.
    EXPECT_EQ(p.text(u"DRZAVA").trimmed(), QStringLiteral("AT"));
    EXPECT_EQ(p.text(u"DAVCNASTEVILKA").trimmed(), QStringLiteral("12345679"));

    comeBack();
    // The stored record can only be read now that the reads work again; it still has the old
    // country, so the refused save wrote nothing.
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"DRZAVA"), Texts{"SI"});
    // The same form saves on the second try without the country being typed again, and only now
    // takes the name "Avstrija".
    f.okSelected();
    f.ok();
    EXPECT_EQ(shown(), Shown{});
    EXPECT_FALSE(FormController::topmost(context()));
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"DRZAVA"), Texts{"AT"});
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"NAZIVDRZAVE"), Texts{"Avstrija"});
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"DAVCNASTEVILKA"), Texts{"12345679"});
}

// Switches the accounting mirror on and gives partner 20 two accounts. Account 2 is added before
// account 1, so a mirror filled from the first record stored, and not from account 1, would show
// "ZZZ".
class PartnerMirrorTest : public PartnerFormTest {
protected:
    PartnerMirrorTest()
    {
        mirrorName_ = QStringLiteral("sfparfin.tps");
        shell::globals().PARTNERJINORKAL = "D";
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{20}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{2}},
                         {u"STEVILKARACUNA", QStringLiteral("99999-000")}, {u"BIC", QStringLiteral("ZZZ")}});
        add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{20}}, {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                         {u"STEVILKARACUNA", QStringLiteral("05100-8010486080")}, {u"BIC", QStringLiteral("ABANSI2X")},
                         {u"SIFRAPU", std::int64_t{12345}}});
    }
    // Reads the mirror through its own context and returns a copy, since the reader ends with the
    // call. A missing record comes back cleared, so its SIFRA is 0; without the clearing it would
    // still hold the code searched for and look found.
    platform::data::Record mirror(std::int64_t code)
    {
        platform::data::DataContext reader(env_);
        auto& m = *reader.file(u"SFPARTFIN");
        EXPECT_EQ(m.open(), platform::data::Status::Ok);
        m.record().clear();
        m.record().setInteger(u"SIFRA", code);
        if (m.fetch(u"SFPARTFIN:SIFRAKLJUC", platform::data::Report::Quiet) != platform::data::Status::Ok)
            m.record().clear();
        return m.record();
    }
};

TEST_F(PartnerMirrorTest, ChangeAndDeleteFollowThePartner)
{
    // The mirror has to exist before a change, which updates a record and does not add one. JEZIK
    // has no counterpart set in the partner, so it shows whether the update leaves other fields
    // alone.
    add(u"SFPARTFIN", {{u"SIFRA", std::int64_t{20}}, {u"JEZIK", QStringLiteral("SLO")}});
    FormController& f = openOn(20, Request::Change);
    set(f, "SFPARTN:TELEFON2", QStringLiteral("041 111"));
    set(f, "SFPARTN:DDV", QStringLiteral("N"));
    set(f, "SFPARTN:SIFRA", std::int64_t{21});
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    const auto m = mirror(21);
    EXPECT_EQ(m.text(u"NAZIV").trimmed(), QStringLiteral("Kovač d.o.o."));
    EXPECT_EQ(m.text(u"GSM").trimmed(), QStringLiteral("041 111"));
    // The post code and the town are joined by two spaces, and the town is the post office's, not
    // the "Stari kraj" the partner was stored with.
    EXPECT_EQ(m.text(u"POSTA").trimmed(), QStringLiteral("1000  Ljubljana"));
    EXPECT_EQ(m.text(u"DRZAVA").trimmed(), QStringLiteral("Slovenija"));
    EXPECT_EQ(m.integer(u"DDV"), 0);
    // Account 1's number "05100-8010486080" is divided at the dash: the part before it goes here,
    // the rest to PARTIJA.
    EXPECT_EQ(m.text(u"SEDEZ").trimmed(), QStringLiteral("05100"));
    EXPECT_EQ(m.text(u"PARTIJA").trimmed(), QStringLiteral("8010486080"));
    EXPECT_EQ(m.text(u"SKLIC").trimmed(), QStringLiteral("ABANSI2X"));
    EXPECT_EQ(m.text(u"KONTOKUPCA").trimmed(), QStringLiteral("12345"));
    EXPECT_EQ(m.text(u"JEZIK").trimmed(), QStringLiteral("SLO"));  // its own fields stay
    // The record moved to 21 with the partner; none is left under 20.
    EXPECT_EQ(mirror(20).integer(u"SIFRA"), 0);

    messages_.answer(1);  // "Yes" to the delete
    // The partner is fetched afresh under its new code. openOn() is no use for a delete, which
    // asks its question and ends without a form.
    auto& partners = file(u"SFPARTN");
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 21);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);
    UpdateSFPARTN(context_, Request::Delete, [this](Response r) { answer_ = r; });
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(codes(u"SFPARRA", u"SIFRAPARTNERJA"), Texts{});  // by the relation
    EXPECT_EQ(mirror(21).integer(u"SIFRA"), 0);
}

TEST_F(PartnerMirrorTest, InsertFillsTheMappedFieldsWithoutPriming)
{
    // The mirror of a new partner is not filled quite like that of a changed one: DRZAVA gets the
    // mark "SI" here, whereas the change above writes the name "Slovenija".
    FormController& f = openOn(0, Request::Insert);
    set(f, "SFPARTN:SIFRA", std::int64_t{555});
    set(f, "SFPARTN:NAZIV", QStringLiteral("Mirror"));
    set(f, "SFPARTN:NASLOV", QStringLiteral("Pot"));
    set(f, "SFPARTN:SKUPINA", QStringLiteral("1"));
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    const auto m = mirror(555);
    EXPECT_EQ(m.integer(u"TECAJ"), 2);
    EXPECT_EQ(m.text(u"DRZAVA").trimmed(), QStringLiteral("SI"));
    EXPECT_EQ(m.text(u"UPORABNIK").trimmed(), QStringLiteral("1"));
    // The new partner has no account, so the number is 0, written as text.
    EXPECT_EQ(m.text(u"KONTOKUPCA").trimmed(), QStringLiteral("0"));
    EXPECT_EQ(m.text(u"SKUPINA").trimmed(), QString());  // no initial values
}

TEST_F(PartnerMirrorTest, MissingMirrorIsReportedAndThePartnerStands)
{
    // No mirror record was added for partner 20, so the update finds nothing to change. That is
    // only reported: the partner's own change is stored and the form completes.
    FormController& f = openOn(20, Request::Change);
    set(f, "SFPARTN:NAZIV", QStringLiteral("Drugo ime"));
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    ASSERT_EQ(titles(), (Texts{" OPOZORILO"}));
    EXPECT_TRUE(shown().front().second.startsWith(
        QStringLiteral("Napaka pri branju podatkov partnerja v finančni datoteki - podatki niso bili ažurirani !||")));
    EXPECT_EQ(stored(u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"NAZIV"), (Texts{"Drugo ime"}));
}

TEST_F(PartnerMirrorTest, RefusedMirrorLeavesBothFilesAndTheFormOpen)
{
    // With 555 already taken in the mirror, adding the new partner's record there fails. Unlike a
    // missing mirror on a change, this refuses the whole save.
    add(u"SFPARTFIN", {{u"SIFRA", std::int64_t{555}}});  // the new partner's mirror exists already
    FormController& f = openOn(0, Request::Insert);
    set(f, "SFPARTN:SIFRA", std::int64_t{555});
    set(f, "SFPARTN:NAZIV", QStringLiteral("Mirror"));
    set(f, "SFPARTN:NASLOV", QStringLiteral("Pot"));
    f.ok();
    EXPECT_TRUE(anyFormOpen());
    ASSERT_FALSE(titles().empty());
    // The reason is looked for in the last message, as others may come before it.
    EXPECT_TRUE(shown().back().second.startsWith(QStringLiteral("Napaka pri dodajanju podatkov partnerja v finančno datoteko!||")));
    EXPECT_EQ(codes(u"SFPARTN", u"SIFRA").size(), 2u);  // the partner and the reserved record
    messages_.answer(2);
    f.cancel();
    // Giving the form up removes the reserved record, so only partner 20 is left.
    EXPECT_EQ(codes(u"SFPARTN", u"SIFRA"), (Texts{"20"}));
}

TEST_F(PartnerMirrorTest, MirrorNamedOntoThePartnerTableIsReportedAtOpening)
{
    // Set after the fixture's constructor but before the form opens the file, so this name is the
    // one used.
    mirrorName_ = QStringLiteral("sfpartn.tps");
    FormController& f = openOn(20, Request::Change);
    ASSERT_EQ(titles(), (Texts{" OPOZORILO"}));
    EXPECT_TRUE(shown().front().second.startsWith(QStringLiteral("Finančne datoteke partnerjev ni mogoče odpreti")));
    set(f, "SFPARTN:NAZIV", QStringLiteral("Brez"));
    // The mirror that could not be opened does not stand in the way of saving the partner.
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
}

TEST_F(PartnerFormTest, ContractListKeepsItsPartnerAndAddsOnlyOne)
{
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{30}}, {u"NAZIV", QStringLiteral("Drugi")}});
    // Partner 30's contract is the one that would appear if the list followed the global code
    // instead of its own partner.
    add(u"SFPARPOG", {{u"SIFRA", std::int64_t{30}}});
    FormController& f = openOn(20, Request::Change);
    f.press(1);  // "POGODBA   [F7]"
    ASSERT_EQ(started_.size(), 1u);
    // The button passes the partner in the started window's values, not through the globals, which
    // other windows may change.
    EXPECT_EQ(started_.front().second.value(kContractPartnerKey).toUInt(), 20u);
    // The list is opened here directly, in a context of its own and for partner 20, so that the
    // test can work its actions.
    WindowContext listContext(env_, QStringLiteral("contracts"));
    const ListDeclaration decl = browseSFPARPOGList(20);
    ListController list(listContext, decl);
    ASSERT_TRUE(list.open());
    shell::globals().SifraStranke = 30;  // another window
    list.refresh();
    EXPECT_TRUE(list.isEmpty());
    // Adding is possible only while the partner has no contract; the save below switches the
    // action off.
    EXPECT_TRUE(list.isEnabled(ListAction::Insert));
    list.trigger(ListAction::Insert);
    FormController* contract = FormController::topmost(listContext);
    ASSERT_TRUE(contract);
    // Nothing was typed, so the code 20 stored with the contract comes from the list that called
    // the form.
    contract->ok();
    EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), (Texts{"30", "20"}));
    EXPECT_FALSE(list.isEnabled(ListAction::Insert));
    // A second context adds past a disabled button: refused in the transaction.
    WindowContext other(env_, QStringLiteral("other"));
    ListController second(other, decl);
    ASSERT_TRUE(second.open());
    // callForm() does not ask whether the action is enabled, so it stands for a window that opened
    // its form before the other one saved.
    second.callForm(Request::Insert);
    FormController* again = FormController::topmost(other);
    ASSERT_TRUE(again);
    messages_.clear();
    again->ok();
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(titles(), (Texts{" OPOZORILO"}));
    again->cancel();
    EXPECT_EQ(codes(u"SFPARPOG", u"SIFRA"), (Texts{"30", "20"}));
    f.cancel();
}

TEST_F(PartnerFormTest, GroupsButtonHandsThePartnerInTheStartedWindowsValues)
{
    shell::globals().PodgrupaDobavitelj = 1;
    FormController& f = openOn(20, Request::Change);
    // The button stays disabled until a groups procedure is installed, even with the supplier
    // setting on.
    EXPECT_FALSE(f.isButtonEnabled(2));
    QVariantMap got;
    installPartnerGroupsProcedure([&](WindowContext& context) -> QWidget* {
        // The global is overwritten before the values are read. Getting 20 all the same shows that
        // the partner travels in the window's values.
        shell::globals().SifraIzbranegaPartnerja = 99;  // another window changes the globals first
        got = context.values;
        return nullptr;
    });
    EXPECT_TRUE(f.isButtonEnabled(2));
    f.press(2);
    EXPECT_EQ(got.value(QStringLiteral("GLO:SifraIzbranegaPartnerja")).toUInt(), 20u);
    EXPECT_EQ(got.value(QStringLiteral("GLO:NazivIzbranegaPartnerja")).toString(), QStringLiteral("Kovač d.o.o."));
    f.cancel();
}

TEST_F(PartnerFormTest, AccountNumberFillsTheBankUnlessTheBicIsTheBudgetUsers)
{
    // The account number below starts with 05 and belongs to bank 5; bank 1 has the BIC that marks
    // budget users' accounts.
    add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{5}}, {u"BICBANKE", QStringLiteral("ABANSI2X")},
                      {u"NAZIVBANKE", QStringLiteral("Abanka")}});
    add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{1}}, {u"BICBANKE", QStringLiteral("UJPLSI2DICL")},
                      {u"NAZIVBANKE", QStringLiteral("UJP")}});
    FormController& partner = openOn(20, Request::Change);
    ListController* accounts = partner.list(0);
    ASSERT_TRUE(accounts);
    accounts->trigger(ListAction::Insert);
    FormController& account = form();
    EXPECT_EQ(account.windowTitle(), QStringLiteral("DODAJANJE ..."));
    // The new account already carries the partner's code, though nobody typed it.
    EXPECT_EQ(file(u"SFPARRA").record().integer(u"SIFRAPARTNERJA"), 20);
    set(account, "SFPARRA:STEVILKARACUNA", QStringLiteral("051008010486080"));
    set(account, "SFPARRA:SIFRAPU", std::int64_t{12});
    messages_.clear();
    accept(account, "SFPARRA:STEVILKARACUNA");
    EXPECT_EQ(file(u"SFPARRA").record().text(u"BIC").trimmed(), QStringLiteral("ABANSI2X"));
    EXPECT_EQ(file(u"SFPARRA").record().text(u"NAZIVBANKE").trimmed(), QStringLiteral("Abanka"));
    EXPECT_EQ(shown(), (Shown{{" OPOZORILO", " Verjetno niste izbrali prave BIC kode proračunskega uporabnika !"}}));
    // The bank found, the focus moves on to "V REDU" (whose focus gave the warning).
    EXPECT_EQ(account.focus(), FormController::kOkFocus);
    EXPECT_TRUE(account.isOpen());
    set(account, "SFPARRA:BIC", QStringLiteral("UJPLSI2DICL"));
    set(account, "SFPARRA:NAZIVBANKE", QStringLiteral("UJP"));
    // The same account number is accepted again, but now the budget users' BIC is in place and
    // must not be replaced by bank 5.
    accept(account, "SFPARRA:STEVILKARACUNA");
    EXPECT_EQ(file(u"SFPARRA").record().text(u"BIC").trimmed(), QStringLiteral("UJPLSI2DICL"));
    EXPECT_EQ(file(u"SFPARRA").record().text(u"NAZIVBANKE").trimmed(), QStringLiteral("UJP"));
    account.ok();
    EXPECT_EQ(codes(u"SFPARRA", u"BIC"), (Texts{"UJPLSI2DICL"}));
    partner.cancel();
}

// A bank picked by the button beside the BIC shows in the account's window at once.
TEST_F(PartnerFormTest, TheBankPickedBesideTheBicShowsInTheAccountWindow)
{
    add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{5}}, {u"BICBANKE", QStringLiteral("ABANSI2X")},
                      {u"NAZIVBANKE", QStringLiteral("Abanka")}});
    // The test reads texts from the view, so the context needs a real window, made before the
    // forms open in it.
    const ContextWindow window(context_);
    FormController& partner = openOn(20, Request::Change);
    ASSERT_TRUE(partner.list(0));
    partner.list(0)->trigger(ListAction::Insert);
    FormController& account = form();
    FormView* view = formWindow(window.widget, account);
    ASSERT_TRUE(view);
    ASSERT_TRUE(pickBeside(window.widget, account, u"SFPARRA:BIC", u"BrowseSFBANBIC"));
    // These compare what the window shows, not the record: a record filled without the view being
    // refreshed would fail here.
    EXPECT_EQ(shownText(*view, u"SFPARRA:BIC"), QStringLiteral("ABANSI2X"));
    EXPECT_EQ(shownText(*view, u"SFPARRA:NAZIVBANKE"), QStringLiteral("Abanka"));
    account.cancel();
    partner.cancel();
}

}  // namespace test_partnerform
