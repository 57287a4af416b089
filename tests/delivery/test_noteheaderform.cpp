// The delivery-note header form: what it refuses before the window, a new note's
// identity and reserved numbers, the date rules against the warehouse's closed-to date,
// the monthly closing and today, the customer's contract, e-invoice and budget-user
// checks, the whole-note delete with its stock, and the date carried into the lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "delivery/noteheaderform.h"
#include "platform/core/picture.h"
#include "platform/ui/formview.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/failingreads.h"
#include "support/windowtest.h"

namespace test_noteheaderform {

using namespace platform::ui;
using platform::Decimal;
using platform::DayNumber;
using platform::data::Status;
using platform::data::Value;
using delivery::UpdateDOKUMENTDobavnica;

// The parse result is dereferenced without a check, so the text must be a valid decimal literal.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Texts one per line, for readable failures.
std::string joined(const std::vector<QString>& texts)
{
    // An empty vector joins to an empty string, so "no messages expected" and "none shown" compare
    // equal. Two messages differ from one because of the line break between them.
    QStringList all;
    for (const QString& t : texts)
        all << t;
    return all.join(u'\n').toStdString();
}

// Read once when the program starts, so the rows, the inputs and the expected values all count
// from the same day. The two dates below depend on it and must stay after it, since a file's
// globals are initialised from top to bottom.
const DayNumber kToday = platform::today();
// The distance to the monthly closing matters: day -30 is closed for warehouse 1 but lies after
// the monthly closing at day -90, so a test can hit the one rule without the other.
const DayNumber kClosedTo = kToday - 30;   // warehouse 1's turnover is closed up to here
const DayNumber kMonthly = kToday - 90;    // the last closed monthly processing
// Stored below with kind of article "B", the service with "S". The delete test relies on the
// difference: the goods lines are expected back in stock, the service line is not.
const QString kGoods = QStringLiteral("3830000000011");
const QString kService = QStringLiteral("3830000000035");

constexpr std::int64_t kPlain = 100;       // a VAT payer, no contract, no account
constexpr std::int64_t kContract = 200;    // goods contract
constexpr std::int64_t kEInvoices = 300;   // receives e-invoices
constexpr std::int64_t kBudgetUser = 400;  // budget-user code on the first account
constexpr std::int64_t kDefaulter = 500;   // rating 4
constexpr std::int64_t kBlocked = 600;     // rating 5

// Shared ground for the header tests: it fills the store with warehouses, kinds, partners,
// contracts, accounts, a seller and articles, then plays the part of the list that opens the form.
// A test adds its notes, opens the form, drives fields by their use names and checks the messages,
// the answer and the stored rows.
class NoteHeaderFormTest : public testsupport::WindowTest {
protected:
    NoteHeaderFormTest()
    {
        shell::Globals& g = shell::globals();
        // The globals belong to the whole process, so they are copied before the first change. The
        // destructor puts the copy back, and a test may therefore change them freely.
        saved_ = g;
        // The same number as the shrinkage kind 37 added below, which the tests expect to be
        // warned about closed dates but not refused.
        g.KALOSIFRA = 37;
        g.VRSTAPROMETALP = 0;
        g.UPORABASTRM = 0;
        g.DatumZakljuceneMesecneObdelave = kMonthly;
        g.Stevilcenje = "C";
        g.Prostor = "TRG1";
        g.Naprava = "BLAG1";
        // Warehouse 1 carries a closed-to date. Warehouse 2, next, has none, which lets the tests
        // tell the warehouse's rule from the monthly closing that holds for both.
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")},
                         {u"TIP", QStringLiteral("V")}, {u"PROMETZAKLJUCENDODATUMA", std::int64_t{kClosedTo}}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")},
                         {u"TIP", QStringLiteral("M")}});
        // Both types get the same kinds because one test opens a second list of type "M" beside
        // the usual "V" one.
        for (const char* type : {"V", "M"}) {
            const QString t = QString::fromLatin1(type);
            addKind(t, 31, "-");
            addKind(t, 33, "-", 1);  // own use
            addKind(t, 37, "-");     // shrinkage
            addKind(t, 11, "+");
        }
        addPartner(kPlain, "Kovač d.o.o.", "D");
        addPartner(kContract, "Pogodbenik d.d.", "D");
        // Rating 3 is the ordinary one here; the last argument sets SIFRAKIS to 1, which marks the
        // partner as an e-invoice receiver.
        addPartner(kEInvoices, "E-prejemnik d.o.o.", "D", 3, 1);
        // "N" in DDV makes this the one customer who is not a VAT payer. The form is expected to
        // show 0 for LOC:ZAVEZANEC and to propose no place of supply.
        addPartner(kBudgetUser, "Občina Kraj", "N");
        addPartner(kDefaulter, "Neplačnik s.p.", "D", 4);
        addPartner(kBlocked, "Blokiran d.o.o.", "D", 5);
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("4000")},
                       {u"NAZIVPOSTE", QStringLiteral("Kranj")}});
        // Number, date and discount each land in a field of the note: REGKAMIONA, REGPRIKLOPNIKA
        // and POPUSTODSTOTEK. The date is held as a day number.
        add(u"SFPARPOG", {{u"SIFRA", kContract}, {u"POGODBABLAGO", QStringLiteral("PG-7/2026")},
                          {u"DATUMPOGBLAGO", std::int64_t{kToday - 100}}, {u"POPUSTBLAGO", D("7.5")}});
        // This customer does have a contract row, but with the services number alone, so a form
        // that reacted to the mere presence of a row would fail the contract test.
        add(u"SFPARPOG", {{u"SIFRA", kPlain}, {u"POGODBASTORITEV", QStringLiteral("S-1")}});
        // The budget-user code is on the first account in the key's order.
        add(u"SFPARRA", {{u"SIFRAPOSLOVNEGARACUNA", std::int64_t{2}}, {u"SIFRAPARTNERJA", kBudgetUser},
                         {u"STEVILKARACUNA", QStringLiteral("SI56 0110 0000 0000 222")}, {u"BIC", QStringLiteral("BANKSI2X")}});
        // Account 1 is added after account 2 on purpose. Reading in the order of insertion would
        // find account 2, which has no SIFRAPU, while the key's order finds 12345.
        add(u"SFPARRA", {{u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}}, {u"SIFRAPARTNERJA", kBudgetUser},
                         {u"STEVILKARACUNA", QStringLiteral("SI56 0110 0000 0000 111")}, {u"BIC", QStringLiteral("LJBASI2X")}, {u"SIFRAPU", std::int64_t{12345}}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{5}}, {u"IME", QStringLiteral("Marta")},
                          {u"DAVCNASTEV", QStringLiteral("12345679")}});
        add(u"ARTIKLI", {{u"EAN", kGoods}, {u"KRATEKNAZIV", QStringLiteral("VIJAK")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        add(u"ARTIKLI", {{u"EAN", kService}, {u"KRATEKNAZIV", QStringLiteral("MONTAŽA")},
                         {u"VRSTAIZDELKA", QStringLiteral("S")}});
        // The default context is a "V" list of kind 31 in warehouse 1. Tests that need another
        // kind or warehouse call list again before opening the form.
        list(31, 1);
    }
    ~NoteHeaderFormTest() override { shell::globals() = saved_; }

    void addKind(const QString& type, std::int64_t kind, const char* sign, std::int64_t ownUse = 0)
    {
        // The document mark is "I" for each kind, including 11 with its "+" sign. LASTNAPORABA 1
        // is what makes a kind own use.
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", type}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", kind}, {u"PROMETNAZALOGO", QString::fromLatin1(sign)},
                          {u"OPISPROMETA", QStringLiteral("Izdaja %1").arg(kind)}, {u"LASTNAPORABA", ownUse}});
    }

    void addPartner(std::int64_t code, const char* name, const char* vat, std::int64_t rating = 3,
                    std::int64_t eInvoices = 0)
    {
        // Name is read as UTF-8 because the partners' names hold letters such as č; the VAT mark
        // is plain "D" or "N". All partners share one address, so the tests tell them apart by
        // name, VAT mark, rating and SIFRAKIS.
        add(u"SFPARTN", {{u"SIFRA", code}, {u"NAZIV", QString::fromUtf8(name)}, {u"NASLOV", QStringLiteral("Cesta 1")},
                         {u"DRZAVA", QStringLiteral("SI")}, {u"POSTNASTEVILKA", QStringLiteral("4000")},
                         {u"KRAJ", QStringLiteral("Kranj")}, {u"DDV", QString::fromLatin1(vat)},
                         {u"BONITETA", rating}, {u"SIFRAKIS", eInvoices}});
    }

    // The list's context, as the list hands it over in its values.
    void list(std::uint16_t kind, std::uint16_t unit, const char* type = "V")
    {
        // Emptying the values first keeps a note number, a copy flag or a returned number of an
        // earlier opening from reaching the next one.
        context_.values.clear();
        shell::DocumentContext{QString::fromLatin1(type), QStringLiteral("I"), kind, QStringLiteral("-"), unit}
            .copyInto(context_.values);
    }

    void addNote(std::int32_t number, DayNumber date, std::int64_t partner = kPlain, std::uint16_t kind = 31,
                 std::uint16_t unit = 1, std::int64_t invoiced = 0,
                 std::initializer_list<std::pair<const char16_t*, Value>> more = {})
    {
        // The row is written through a context of its own, so the record buffers the form uses in
        // context_ stay as they were.
        platform::data::DataContext other(env_);
        auto& f = *other.file(u"DOKUMENT");
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the note.
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().clear();
        // Gives readable, predictable IDs: warehouse 1, kind 31, number 1 is 1000 + 3100 + 1 =
        // 4101. Numbers must stay small enough not to run into another kind, as 201 of kind 31 and
        // 1 of kind 33 would both give 4301.
        f.record().setInteger(u"ID", unit * 1000 + kind * 100 + number);
        f.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        f.record().setInteger(u"ENOTA", unit);
        f.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        f.record().setInteger(u"VRSTAPROMETA", kind);
        f.record().setInteger(u"STEVILKADOKUMENTA", number);
        f.record().setDay(u"DATUMDOKUMENTA", date);
        f.record().setInteger(u"PARTNER", partner);
        f.record().setInteger(u"PRENOSNARACUN", invoiced);
        // The opening test finds this 3 again as "3.00" in the list's values.
        f.record().setDecimal(u"POPUSTODSTOTEK", D("3"));
        f.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
        // Applied after the fixed fields, so a field named here replaces the value set above. An
        // unknown field name or unsuitable value fails the assertion.
        for (const auto& [name, v] : more)
            ASSERT_TRUE(f.record().set(QStringView(name), v));
        ASSERT_EQ(f.add(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }

    void addLine(std::int32_t note, std::int64_t number, const QString& ean, const char* quantity, const char* cost,
                 DayNumber date, std::uint16_t kind = 31)
    {
        // The line belongs to a "V" note of warehouse 1 in the "I" documents, so it fits notes
        // added with the default unit. Name and article kind follow from the EAN: kGoods gives
        // VIJAK and "B", whatever else gives MONTAŽA and "S".
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")}, {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{note}}, {u"POSTAVKADOKUMENTA", number},
                          {u"EAN", ean}, {u"NAZIV", ean == kGoods ? QStringLiteral("VIJAK") : QStringLiteral("MONTAŽA")},
                          {u"KOLICINA", D(quantity)}, {u"NABAVNACENA", D(cost)},
                          {u"PROMETNAZALOGO", QStringLiteral("-")},
                          {u"BLAGOALISTORITEV", ean == kGoods ? QStringLiteral("B") : QStringLiteral("S")},
                          {u"DATUMDOKUMENTA", std::int64_t{date}}});
    }

    // Opens the form with `request`; for a stored note by its number in the list's context.
    void open(Request request, std::int32_t number = 0)
    {
        // Reset before each opening, so an answer left by an earlier form cannot satisfy the next
        // check.
        answer_ = Response::None;
        // Without a number the key is removed rather than set to 0; the form then takes the note
        // that is in the buffer, or a new one on Insert.
        if (number != 0)
            context_.values[delivery::headerkey::StevilkaDokumenta] = number;
        else
            context_.values.remove(delivery::headerkey::StevilkaDokumenta);
        // The answer comes through the callback. A refused opening or a delete has answered by the
        // time this returns; an opened form answers when it is closed, so answer_ stays None until
        // then.
        UpdateDOKUMENTDobavnica(context_, request, [this](Response r) { answer_ = r; });
    }

    // Fields are found by their use name, such as "DOK:PARTNER", so the tests do not depend on the
    // order of fields in the form.
    int at(const char* use) { return form().fieldIndex(QString::fromUtf8(use)); }
    // Puts the value in without running the field's acceptance. Checks and lookups tied to the
    // field need a call of accept as well, and several tests leave it out to see what "V redu"
    // does by itself.
    void set(const char* use, const Value& v) { form().setValue(at(use), v); }
    bool accept(const char* use) { return form().accept(at(use)); }
    // A customer chosen in the lookup.
    void chooseCustomer(std::int64_t code)
    {
        set("DOK:PARTNER", code);
        ASSERT_TRUE(accept("DOK:PARTNER"));
    }

    QStringList sql(const char* query) { return sqlRows(QString::fromUtf8(query)); }
    QStringList lineDates(std::int32_t note)
    {
        // Each row reads "line:day", for example "3:46000", in line order. Tests either compare
        // the whole list or count the rows that contain a given day's digits.
        return sqlRows(QStringLiteral("SELECT postavkadokumenta || ':' || datumdokumenta FROM dokprome WHERE "
                                      "stevilkadokumenta = %1 ORDER BY postavkadokumenta")
                           .arg(note));
    }

    shell::Globals saved_;
    Response answer_ = Response::None;
};

TEST_F(NoteHeaderFormTest, TheFormIsInstalledUnderItsName)
{
    // Installing comes first, because the lookup by name is expected to find the procedure
    // afterwards.
    delivery::installNoteHeaderForm();
    EXPECT_NE(shell::windowProcedure(u"UpdateDOKUMENTDobavnica"), nullptr);
}

TEST_F(NoteHeaderFormTest, AnInvoicedNoteOpensOnlyForViewing)
{
    // The last argument sets PRENOSNARACUN to 1, which is what marks the note as invoiced.
    addNote(1, kToday - 1, kPlain, 31, 1, 1);
    for (const Request r : {Request::Change, Request::Delete}) {
        messages_.clear();
        open(r, 1);
        // The refusal comes before any window: no form is left open, the answer is already
        // Cancelled and the warning is the one message shown, without a question about deleting.
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                               {QStringLiteral("OPOZORILO"),
                                QStringLiteral("Dobavnice, ki je že fakturirana, ni mogoče spreminjati ali brisati.")}}));
    }
    EXPECT_EQ(sql("SELECT count(*) FROM dokument"), QStringList{QStringLiteral("1")});
    messages_.clear();
    open(Request::View, 1);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().modeText(), u"Vpogled zapisa");
    EXPECT_TRUE(shown().empty());
    // Confirming a form opened for viewing saves nothing, so it answers Cancelled and not
    // Completed.
    form().ok();
    EXPECT_EQ(answer_, Response::Cancelled);
}

TEST_F(NoteHeaderFormTest, ANoteInItsWarehousesClosedPeriodIsRefusedForChangeAndDeleteButNotShrinkage)
{
    // The date is exactly the closed-to date, the last day still inside the closed period. A rule
    // that compared with "before" instead of "up to and including" would let this note open.
    addNote(1, kClosedTo, kPlain, 31, 1);
    addNote(2, kClosedTo, kPlain, 37, 1);
    addNote(3, kClosedTo, kPlain, 31, 2);  // the other warehouse is not closed
    // Three things lift the refusal, one at a time: viewing instead of changing, the shrinkage
    // kind, and a warehouse that has no closed-to date.
    const struct {
        std::uint16_t kind, unit;
        std::int32_t number;
        Request request;
        bool opens;
    } cases[] = {
        {31, 1, 1, Request::Change, false}, {31, 1, 1, Request::Delete, false}, {31, 1, 1, Request::View, true},
        {37, 1, 2, Request::Change, true},  {31, 2, 3, Request::Change, true},
    };
    for (const auto& c : cases) {
        messages_.clear();
        // Kind and warehouse reach the form through the list's context, so they must match those
        // the note was added with, or the number would not find it.
        list(c.kind, c.unit);
        open(c.request, c.number);
        EXPECT_EQ(anyFormOpen(), c.opens) << c.number << " " << int(c.request);
        if (!c.opens) {
            EXPECT_EQ(answer_, Response::Cancelled);
            EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                                   {QStringLiteral("OBVESTILO"),
                                    QStringLiteral("Dokument je že zaključen, |zato ga ne moreš popravljati !")}}));
        } else {
            form().cancel();
        }
    }
    EXPECT_EQ(sql("SELECT count(*) FROM dokument"), QStringList{QStringLiteral("3")});
}

TEST_F(NoteHeaderFormTest, ANewNoteTakesTheListsIdentityAndTheLayersNextNumbers)
{
    addNote(1, kToday - 2);
    addNote(2, kToday - 1);
    // This note also has the highest ID in the table, 1000 + 3300 + 9 = 4309. Note numbers count
    // within a kind while IDs count over the whole file, so the new note is expected to be number
    // 3 with ID 4310.
    addNote(9, kToday - 1, kPlain, 33);  // another kind counts on its own
    open(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    // A reference to the form's own buffer, so the checks below see what the form does to the
    // record without fetching it again.
    auto& n = file(u"DOKUMENT").record();
    EXPECT_EQ(n.text(u"VRSTAPRODAJE"), u"V");
    EXPECT_EQ(n.integer(u"ENOTA"), 1);
    EXPECT_EQ(n.text(u"OZNAKADOKUMENTA"), u"I");
    EXPECT_EQ(n.integer(u"VRSTAPROMETA"), 31);
    EXPECT_EQ(n.integer(u"STEVILKADOKUMENTA"), 3);
    EXPECT_EQ(n.integer(u"ID"), 1000 + 3300 + 9 + 1);
    EXPECT_EQ(n.text(u"OZNAKAPOSLOVNIPROSTOR").trimmed(), u"TRG1");
    EXPECT_EQ(n.text(u"STATUSPARTNERJA"), u"D");
    // The first seller is proposed, with the seller's tax number.
    EXPECT_EQ(n.integer(u"REFERENT"), 5);
    EXPECT_EQ(n.text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"12345679");
    EXPECT_EQ(form().text(at("SFPRODAJ:IME")), u"Marta");
    EXPECT_EQ(form().modeText(), u"Dodajanje zapisa");
    EXPECT_EQ(form().text(at("SFENOTE:NAZIV")), u"Centrala");
    EXPECT_EQ(form().text(at("LOC:TIPSKLADISCA")), u"V");
    // The number is fixed and cannot be edited, so entry starts at the date.
    EXPECT_EQ(form().focus(), at("DOK:DATUMDOKUMENTA"));
    // The number is the layer's: the form does not take another.
    EXPECT_TRUE(form().field(at("DOK:STEVILKADOKUMENTA")).readOnly);
    // Reserved at once: the record is stored before the form is filled.
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE vrstaprometa = 31"), QStringList{QStringLiteral("3")});

    form().setFocus(at("DOK:DATUMDOKUMENTA"));  // reached with no date: today
    // The date already had the focus; giving it again runs the step that replaces a missing date.
    // The following "V redu" needs a date that passes the rules.
    EXPECT_EQ(n.day(u"DATUMDOKUMENTA"), kToday);
    chooseCustomer(kPlain);
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    // The form hands the new note's number and ID back through the list's values, which is how the
    // caller can find the note it has just added.
    EXPECT_EQ(context_.values.value(delivery::headerkey::StevilkaNoveDobavnice).toLongLong(), 3);
    EXPECT_EQ(context_.values.value(delivery::headerkey::IdNoveDobavnice).toLongLong(), 1000 + 3300 + 9 + 1);
    EXPECT_EQ(sql("SELECT stevilkadokumenta || ':' || partner || ':' || datumdokumenta || ':' || referent FROM "
                  "dokument WHERE stevilkadokumenta = 3"),
              QStringList{QStringLiteral("3:100:%1:5").arg(kToday)});
}

// Two lists open at once, each in its own context: each new note takes its own list's
// identity, whatever the other list chose later.
TEST_F(NoteHeaderFormTest, TwoListsInTwoContextsEachGiveTheirNotesTheirOwnIdentity)
{
    // A second context on the same data environment: its own values and buffers, but the same
    // store, so both notes end up in one table.
    WindowContext other(env_, QStringLiteral("other"));
    shell::DocumentContext{QStringLiteral("M"), QStringLiteral("I"), 37, QStringLiteral("-"), 2}.copyInto(other.values);
    open(Request::Insert);
    // Declared before the second form is opened, because the callback writes to it by reference
    // when that form closes.
    Response otherAnswer = Response::None;
    UpdateDOKUMENTDobavnica(other, Request::Insert, [&](Response r) { otherAnswer = r; });
    // form() speaks for the fixture's own context, so the second form has to be asked for by its
    // context and driven directly.
    FormController* second = FormController::topmost(other);
    ASSERT_TRUE(second);
    second->setValue(second->fieldIndex(u"DOK:PARTNER"), std::int64_t{kPlain});
    ASSERT_TRUE(second->accept(second->fieldIndex(u"DOK:PARTNER")));
    second->setValue(second->fieldIndex(u"DOK:DATUMDOKUMENTA"), std::int64_t{kToday});
    chooseCustomer(kContract);
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    // Both forms stay open until here, with their entries interleaved, so an identity kept in
    // shared globals would show up as the second list's kind on the first note.
    form().ok();
    second->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(otherAnswer, Response::Completed);
    // The rows come in the order of opening, because the record and its ID are reserved when the
    // form opens. Each note is number 1, since the two differ in type, warehouse and kind.
    EXPECT_EQ(sql("SELECT vrstaprodaje || ':' || enota || ':' || vrstaprometa || ':' || stevilkadokumenta || ':' || "
                  "partner FROM dokument ORDER BY id"),
              (QStringList{QStringLiteral("V:1:31:1:200"), QStringLiteral("M:2:37:1:100")}));
}

TEST_F(NoteHeaderFormTest, ACancelledNewNoteLeavesNothing)
{
    addNote(1, kToday - 2);
    // The answer is set up ahead of time, because the question is asked and answered inside
    // cancel.
    messages_.answer(2);  // "Do you want to save the changes?" No
    open(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    chooseCustomer(kContract);
    form().cancel();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Cancelled);
    // The record reserved at opening has been removed again, so no numbered but empty note stays
    // behind.
    EXPECT_EQ(sql("SELECT stevilkadokumenta FROM dokument"), QStringList{QStringLiteral("1")});
    // The next new note takes the number again.
    open(Request::Insert);
    EXPECT_EQ(file(u"DOKUMENT").record().integer(u"STEVILKADOKUMENTA"), 2);
    form().cancel();
    // A list that reserved the new record itself, as the list engine primes: one
    // record, numbered once, and none after the cancel.
    auto& dok = file(u"DOKUMENT");
    // Opened here by the test itself, as a list would hold the file open while the form runs; the
    // close at the end of the test matches it.
    ASSERT_EQ(dok.open(), Status::Ok);
    dok.record().clear();
    dok.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    dok.record().setInteger(u"ENOTA", 1);
    dok.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
    dok.record().setInteger(u"VRSTAPROMETA", 31);
    // The identity fields are filled first and KeepBuffer leaves them in place, so the number can
    // be drawn for this type, warehouse, mark and kind.
    ASSERT_EQ(dok.prime(platform::data::Priming::KeepBuffer), Status::Ok);
    open(Request::Insert);
    // Number 2 is the one the priming took. Had the form primed a second time, it would show 3 and
    // the table would hold three rows.
    EXPECT_EQ(dok.record().integer(u"STEVILKADOKUMENTA"), 2);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument"), QStringList{QStringLiteral("2")});
    form().cancel();
    // The form removes the reserved record on cancel even though it was the list that had reserved
    // it.
    EXPECT_EQ(sql("SELECT stevilkadokumenta FROM dokument"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(dok.close(), Status::Ok);
}

// The date rules on insert and on change: accepting the date field, then "V redu".
TEST_F(NoteHeaderFormTest, DateRulesAgainstClosedToDateMonthlyClosingAndToday)
{
    // Formatted with the same kind of picture the message is expected to use, so the expected text
    // follows the moving test dates.
    const QString closedText = QStringLiteral("Promet do datuma ") +
                               platform::Picture::parse(u"@d6.").format(static_cast<long long>(kClosedTo));
    const QString monthly = QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !");
    // The message on the field and the one on "V redu" differ only in the closing "!". Keeping two
    // texts lets the table show which of the two checks spoke.
    const QString closedAccept = closedText + QStringLiteral(" je zaključen ");
    const QString closedOk = closedText + QStringLiteral(" je zaključen !");
    const QString pozor = QStringLiteral(
        " POZOR: za ta datum je napravljen zaključek mesečne obdelave !|| Previdno pri spreminjanju podatkov.");
    const QString future = QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta !");
    // For each kind, warehouse and date the table gives both moments of checking. Kind 37 on day
    // -90 in warehouse 1 is warned twice, since -90 is not after the closed-to day -30 nor after
    // the monthly closing -90; on day -30 just the first holds. Kind 31 on day -90 stops at the
    // warehouse's message and does not reach the monthly one.
    const struct {
        std::uint16_t kind, unit;
        DayNumber date;
        // Tomorrow's date shows why both lists are kept: the field refuses it with one message,
        // yet "V redu" says nothing and saves it.
        std::vector<QString> onAccept;  // messages when the field is accepted
        bool accepted;
        std::vector<QString> onOk;      // messages of "V redu"
        bool saved;
    } cases[] = {
        {31, 1, kToday - 1, {}, true, {}, true},
        {31, 1, kClosedTo + 1, {}, true, {}, true},
        {31, 1, kClosedTo, {closedAccept}, false, {closedOk}, false},
        {31, 1, kMonthly, {closedAccept}, false, {closedOk}, false},
        {31, 2, kClosedTo, {}, true, {}, true},                    // warehouse 2 is open
        {31, 2, kMonthly, {monthly}, false, {monthly}, false},     // but the monthly closing holds
        {31, 2, kMonthly + 1, {}, true, {}, true},
        {33, 1, kClosedTo, {closedAccept}, false, {closedOk}, false},
        {37, 1, kClosedTo, {pozor}, true, {pozor}, true},          // shrinkage: warnings only
        {37, 2, kMonthly, {pozor}, true, {pozor}, true},
        {37, 1, kMonthly, {pozor, pozor}, true, {pozor, pozor}, true},
        {31, 1, kToday + 1, {future}, false, {}, true},            // warned, not blocked
    };
    // Changed notes get 101, 102 and so on, far from the low numbers the insert round leaves
    // behind, so neither the numbers nor the IDs made from them collide.
    std::int32_t next = 100;  // the changed notes' numbers
    for (const Request request : {Request::Insert, Request::Change}) {
        for (const auto& c : cases) {
            const std::string where = (request == Request::Insert ? "insert " : "change ") + std::to_string(c.kind) +
                                      "/" + std::to_string(c.unit) + " day " + std::to_string(c.date - kToday);
            list(c.kind, c.unit);
            std::int32_t number = 0;
            if (request == Request::Change) {
                number = ++next;
                // Starts on yesterday, which is open under both closings. Otherwise the opening
                // itself could be refused before the date rules are reached.
                addNote(number, kToday - 1, kPlain, c.kind, c.unit);
            }
            open(request, number);
            ASSERT_TRUE(anyFormOpen()) << where;
            // A changed note already has its customer from addNote; a new one has none until it is
            // chosen.
            if (request == Request::Insert)
                chooseCustomer(kPlain);
            // Drops what opening and choosing the customer may have shown, so the texts compared
            // belong to the date field.
            messages_.clear();
            set("DOK:DATUMDOKUMENTA", std::int64_t{c.date});
            EXPECT_EQ(accept("DOK:DATUMDOKUMENTA"), c.accepted) << where;
            std::vector<QString> texts;
            for (const auto& [title, text] : shown())
                texts.push_back(text);
            EXPECT_EQ(joined(texts), joined(c.onAccept)) << where;
            messages_.clear();
            // A refused acceptance leaves the entered date in the field, so the same day is judged
            // again here without being set a second time.
            form().ok();
            texts.clear();
            for (const auto& [title, text] : shown())
                texts.push_back(text);
            EXPECT_EQ(joined(texts), joined(c.onOk)) << where;
            EXPECT_EQ(anyFormOpen(), !c.saved) << where;
            if (anyFormOpen()) {
                // A refusal by "V redu" takes the user to the field at fault, the date.
                EXPECT_EQ(form().focus(), at("DOK:DATUMDOKUMENTA")) << where;
                messages_.answer(2);  // do not save
                form().cancel();
            } else {
                EXPECT_EQ(answer_, Response::Completed) << where;
            }
        }
    }
}

TEST_F(NoteHeaderFormTest, ADateBelowTenBecomesTodayWhenTheDateIsReached)
{
    addNote(1, kToday - 3);
    open(Request::Change, 1);
    // Values up to 9 count as no date. Each pass puts the low value back, because the pass before
    // it has turned the field into today.
    for (const DayNumber low : {0, 5, 9}) {
        set("DOK:DATUMDOKUMENTA", std::int64_t{low});
        form().setFocus(at("DOK:DATUMDOKUMENTA"));
        EXPECT_EQ(file(u"DOKUMENT").record().day(u"DATUMDOKUMENTA"), kToday) << low;
    }
    set("DOK:DATUMDOKUMENTA", std::int64_t{10});
    form().setFocus(at("DOK:DATUMDOKUMENTA"));
    // 10 is the first value left alone, which fixes the limit between 9 and 10. It would not
    // survive the closing rules, but the form is cancelled before they matter.
    EXPECT_EQ(file(u"DOKUMENT").record().day(u"DATUMDOKUMENTA"), 10);
    // "V redu" getting the focus with no date: today, and the focus back on the date.
    set("DOK:DATUMDOKUMENTA", std::int64_t{0});
    // Moves the focus to the button without pressing it, so what follows comes from reaching "V
    // redu" and not from saving.
    form().focusOk();
    EXPECT_EQ(file(u"DOKUMENT").record().day(u"DATUMDOKUMENTA"), kToday);
    EXPECT_EQ(form().focus(), at("DOK:DATUMDOKUMENTA"));
    messages_.answer(2);
    form().cancel();
}

TEST_F(NoteHeaderFormTest, AGoodsContractFillsOrderNumberDateAndDiscountOthersLeaveThem)
{
    open(Request::Insert);
    auto& n = file(u"DOKUMENT").record();
    chooseCustomer(kContract);
    // REGKAMIONA holds the order or contract number and REGPRIKLOPNIKA its date. The latter is a
    // text field, so the day number is kept as digits and shown as a date through the picture.
    EXPECT_EQ(n.text(u"REGKAMIONA").trimmed(), u"PG-7/2026");
    EXPECT_EQ(n.text(u"REGPRIKLOPNIKA").trimmed(), QString::number(kToday - 100));
    EXPECT_EQ(form().text(at("DOK:REGPRIKLOPNIKA")),
              platform::Picture::parse(u"@d06.").format(static_cast<long long>(kToday - 100)));
    EXPECT_EQ(n.decimal(u"POPUSTODSTOTEK"), D("7.5"));
    // A customer without a goods contract (a services contract only) leaves them.
    chooseCustomer(kPlain);
    // The values are still those of the previous customer, because nothing of this customer's
    // replaces them.
    EXPECT_EQ(n.text(u"REGKAMIONA").trimmed(), u"PG-7/2026");
    EXPECT_EQ(n.decimal(u"POPUSTODSTOTEK"), D("7.5"));
    EXPECT_EQ(form().text(at("LOC:KRAJ")), u"4000 Kranj");
    EXPECT_EQ(form().text(at("LOC:ZAVEZANEC")), u"1");
    // The order date is entered as a date and kept as its day number's digits.
    ASSERT_TRUE(form().setText(at("DOK:REGPRIKLOPNIKA"), QStringLiteral("01.02.2026")));
    // The typed date passes through the field's picture and is stored as a day number in text
    // form, the same shape the contract filled in before.
    EXPECT_EQ(n.text(u"REGPRIKLOPNIKA").trimmed(), QString::number(platform::dayFromCivil(2026, 2, 1)));
    // The budget-user code comes from the first account in its key's order.
    chooseCustomer(kBudgetUser);
    // 12345 comes from account 1. Account 2, although added first, has no code and would leave the
    // field empty.
    EXPECT_EQ(form().text(at("SFPARRA:SIFRAPU")), u"12345");
    EXPECT_EQ(n.text(u"STATUSPARTNERJA"), u"N");
    EXPECT_EQ(form().text(at("LOC:ZAVEZANEC")), u"0");
    // An emptied customer clears what was shown of it.
    chooseCustomer(0);
    // Looking up code 0 succeeds as "no customer". The related names and codes have to be cleared
    // explicitly, or the budget user's details would go on being shown.
    EXPECT_EQ(form().text(at("SFPARRA:SIFRAPU")), u"");
    EXPECT_EQ(form().text(at("LOC:KRAJ")), u"");
    EXPECT_EQ(form().text(at("SFPARTN:NASLOV")), u"");
    messages_.answer(2);
    form().cancel();
}

// E-invoice receivers and budget users need the order number and date, on insert and on
// change; the account is the customer's own, read when the form opens.
TEST_F(NoteHeaderFormTest, EInvoiceAndBudgetUserCustomersNeedOrderNumberAndDate)
{
    const QString needed =
        QStringLiteral(" Oznaka naročilnice-pogodbe in datum sta za prejemnike e-Računov obvezna podatka !");
    // The order date is given as digits of a day number, the way the field stores it. Number and
    // date are required together: leaving out either one is refused for both kinds of customer,
    // while the plain customer needs neither.
    const struct {
        std::int64_t partner;
        const char* order;
        const char* date;
        bool saved;
    } cases[] = {
        {kEInvoices, "", "", false},       {kEInvoices, "N-1", "", false}, {kEInvoices, "", "46000", false},
        {kEInvoices, "N-1", "46000", true}, {kBudgetUser, "N-1", "", false}, {kBudgetUser, "N-1", "46000", true},
        {kPlain, "", "", true},
    };
    // The insert round saves three notes, numbered from 1, so the changed notes starting at 51 do
    // not meet them.
    std::int32_t number = 50;  // past the notes the inserts add
    for (const Request request : {Request::Insert, Request::Change}) {
        for (const auto& c : cases) {
            const std::string where = (request == Request::Insert ? "insert " : "change ") + std::to_string(c.partner) +
                                      " '" + c.order + "' '" + c.date + "'";
            if (request == Request::Change) {
                addNote(++number, kToday - 1, c.partner);
                // Whatever another note left in the buffers is not this customer's.
                file(u"SFPARRA").record().setInteger(u"SIFRAPU", 999);
                // With the code 999 and this 1 left in the buffers, the plain customer would look
                // like a budget user and an e-invoice receiver, and its case without an order
                // number would be refused. Saving it proves that the form reads both rows anew at
                // opening.
                file(u"SFPARTN").record().setInteger(u"SIFRAKIS", 1);
                open(request, number);
            } else {
                open(request);
                chooseCustomer(c.partner);
                set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
            }
            ASSERT_TRUE(anyFormOpen()) << where;
            set("DOK:REGKAMIONA", QString::fromLatin1(c.order));
            set("DOK:REGPRIKLOPNIKA", QString::fromLatin1(c.date));
            // Cleared just before "V redu", so a saved case can demand that nothing at all was
            // shown.
            messages_.clear();
            form().ok();
            EXPECT_EQ(anyFormOpen(), !c.saved) << where;
            if (c.saved) {
                EXPECT_TRUE(shown().empty()) << where;
            } else {
                EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QStringLiteral(" OPOZORILO"), needed}}))
                    << where;
                // Unlike the date rules, this refusal puts the focus on the cancel button and not
                // on the missing field.
                EXPECT_EQ(form().focus(), FormController::kCancelFocus) << where;
                messages_.answer(2);
                form().cancel();
            }
        }
    }
}

TEST_F(NoteHeaderFormTest, ACostCentreIsRequiredOnlyWhileCostCentresAreInUse)
{
    add(u"SFSTRM", {{u"BILANCNAENOTA", std::int64_t{1}}, {u"STROSKOVNOMESTOSIFRA", std::int64_t{7}},
                    {u"NAZIVSTROSKOVNEGAMESTA", QStringLiteral("Prodaja")}});
    addNote(1, kToday - 1);
    addNote(2, kToday - 1);
    // The constructor left UPORABASTRM at 0, so this note may be saved without a cost centre and
    // its name is not shown.
    open(Request::Change, 1);
    EXPECT_TRUE(form().isHidden(at("SFSTRM:NAZIVSTROSKOVNEGAMESTA")));
    set("DOK:IZDAL", QStringLiteral("Janez"));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);

    // Switched on between two openings. The second note is the same as the first apart from its
    // number, so the different outcome comes from this setting alone.
    shell::globals().UPORABASTRM = 1;
    messages_.clear();
    open(Request::Change, 2);
    EXPECT_FALSE(form().isHidden(at("SFSTRM:NAZIVSTROSKOVNEGAMESTA")));
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OPOZORILO"), QStringLiteral(" Vnos - izbor STRM je obvezen !")}}));
    EXPECT_EQ(form().focus(), FormController::kCancelFocus);  // nothing saved: on "Prekliči"
    set("DOK:STROSKOVNOMESTOSIFRA", std::int64_t{7});
    ASSERT_TRUE(accept("DOK:STROSKOVNOMESTOSIFRA"));
    // Accepting the code looks up the cost centre, and its balance unit is shown from the row that
    // was found.
    EXPECT_EQ(form().text(at("SFSTRM:BILANCNAENOTA")), u"1");
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(sql("SELECT stroskovnomestosifra FROM dokument WHERE stevilkadokumenta = 2"),
              QStringList{QStringLiteral("7")});
}

TEST_F(NoteHeaderFormTest, OpeningShowsTheNoteAndKeepsItsDiscountForTheList)
{
    add(u"SFVALUTE", {{u"SIFRAVALUTE", std::int64_t{978}}, {u"NAZIVVALUTE", QStringLiteral("EVRO")}});
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{31}}, {u"SIFRAOPOMBE", std::int64_t{2}},
                      {u"VRSTICA1", QStringLiteral("Blago ostane last prodajalca")}});
    // The same code 2 exists for kind 33 too. Looking the text up by code alone could show this
    // one for the kind 31 note.
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{33}}, {u"SIFRAOPOMBE", std::int64_t{2}},
                      {u"VRSTICA1", QStringLiteral("Druga vrsta")}});
    // The stored tax number deliberately differs from the seller's own, 12345679, so the test can
    // see it being replaced at opening.
    addNote(1, kToday - 1, kBudgetUser, 31, 1, 0,
            {{u"REFERENT", std::int64_t{5}}, {u"DAVCNASTEVPRODAJALCA", QStringLiteral("99999999")},
             {u"TUJAVALUTA", std::int64_t{978}}, {u"SIFRABESEDILA", std::int64_t{2}}});
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().modeText(), u"Spreminjanje zapisa");
    EXPECT_EQ(form().text(at("SFPRODAJ:IME")), u"Marta");
    // The representative's current tax number.
    EXPECT_EQ(file(u"DOKUMENT").record().text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"12345679");
    EXPECT_EQ(form().text(at("SFPARTN:NAZIV")), u"Občina Kraj");
    EXPECT_EQ(form().text(at("SFPARRA:SIFRAPU")), u"12345");
    EXPECT_EQ(form().text(at("SFVALUTE:NAZIVVALUTE")), u"EVRO");
    EXPECT_EQ(form().text(at("SFOPOMBE:VRSTICA1")), u"Blago ostane last prodajalca");
    EXPECT_EQ(form().text(at("LOC:KRAJ")), u"4000 Kranj");
    EXPECT_EQ(file(u"DOKUMENT").record().text(u"STATUSPARTNERJA"), u"N");
    // The discount as it was before editing goes into the list's values, with two decimals, so the
    // caller can compare it with the one saved.
    EXPECT_EQ(context_.values.value(delivery::headerkey::PopustOdstotekPrej).toString(), u"3.00");
    EXPECT_FALSE(form().isHidden(at("DOK:POPUSTODSTOTEK")));
    // A representative chosen takes its tax number; none clears it.
    set("DOK:REFERENT", std::int64_t{0});
    accept("DOK:REFERENT");
    // Without a representative there is no tax number to carry, so the one taken over at opening
    // must go as well.
    EXPECT_EQ(file(u"DOKUMENT").record().text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"");
    // A standard-text code of 0 clears its line.
    set("DOK:SIFRABESEDILA", std::int64_t{0});
    accept("DOK:SIFRABESEDILA");
    EXPECT_EQ(form().text(at("SFOPOMBE:VRSTICA1")), u"");
    messages_.answer(2);
    form().cancel();

    // An own-use kind hides the total discount and the currency.
    addNote(4, kToday - 1, kPlain, 33);
    // The kind has to be changed in the list's context too, since the form finds note 4 by the
    // list's identity.
    list(33, 1);
    open(Request::View, 4);
    for (const char* hidden : {"DOK:POPUSTODSTOTEK", "DOK:TUJAVALUTA", "SFVALUTE:NAZIVVALUTE", "DOK:TECAJVALUTE"})
        EXPECT_TRUE(form().isHidden(at(hidden))) << hidden;
    form().cancel();
}

// The seller and the customer cannot be read (as when the server is away): the note keeps
// the seller's tax number it holds, opening and on the seller's field, and the fields
// that take from them say why (error 91) and keep the focus.
TEST_F(NoteHeaderFormTest, ASellerOrCustomerThatCannotBeReadLeavesTheNotesValues)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingReads;
    // Reads of just these two tables are made to fail. The note's own table stays readable,
    // otherwise the form could not open at all.
    FailingReads::tables = {QStringLiteral("sfprodaj"), QStringLiteral("sfpartn")};
    // A separate environment with the same dictionary and file lookup, but with connections that
    // can be told to fail. The fixture's own env_ keeps working, so addNote below is not affected.
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        testsupport::failingReadConnections());
    addNote(1, kToday - 1, kPlain, 31, 1, 0,
            {{u"REFERENT", std::int64_t{5}}, {u"DAVCNASTEVPRODAJALCA", QStringLiteral("99999999")}});
    {
        // The inner block ends this context before the environment it was built on goes away.
        WindowContext failing(failingEnv, QStringLiteral("failing"));
        failing.values = context_.values;
        failing.values[delivery::headerkey::StevilkaDokumenta] = 1;
        // Turned on before the form opens, so the reads done at opening fail too and not only
        // those of the fields.
        FailingReads::failing = true;
        UpdateDOKUMENTDobavnica(failing, Request::Change, [this](Response r) { answer_ = r; });
        FormController* f = FormController::topmost(failing);
        ASSERT_TRUE(f);
        const platform::data::Record& note = failing.data().file(u"DOKUMENT")->record();
        // In an ordinary opening this old number would become 12345679. A failed read must not be
        // taken for "no such seller", which would clear it.
        EXPECT_EQ(note.text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"99999999");
        messages_.clear();
        for (const char* use : {"DOK:REFERENT", "DOK:PARTNER"}) {
            SCOPED_TRACE(use);
            // The codes are unchanged, so the field is marked as changed to make accept look the
            // row up again.
            f->markChanged(f->fieldIndex(QString::fromUtf8(use)));
            EXPECT_FALSE(f->accept(f->fieldIndex(QString::fromUtf8(use))));
            // One message for each field: a failed read must not be followed by a second complaint
            // that the code does not exist.
            ASSERT_EQ(messages_.shown().size(), 1u) << joined(titles());
            EXPECT_TRUE(messages_.shown().front().text.contains(QStringLiteral("Oznaka napake: 91")))
                << messages_.shown().front().text.toStdString();
            messages_.clear();
            EXPECT_EQ(note.text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"99999999");
            EXPECT_EQ(note.integer(u"PARTNER"), kPlain);
        }
        // Reading works again before the form is left, so closing it cannot run into the simulated
        // failure.
        FailingReads::failing = false;
        f->abandon();
    }
    // The table list is shared by the whole program and would otherwise reach the tests that
    // follow.
    FailingReads::tables.clear();
}

// The partner picker's form ("SPREMENI") works on the seller's buffer of the same
// context and leaves it empty or on another seller: the note's seller stays shown.
TEST_F(NoteHeaderFormTest, TheSellersNameStaysAfterTheCustomerIsChangedInThePicker)
{
    add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{6}}, {u"IME", QStringLiteral("Peter")}});
    // The note has the seller's code but no tax number; the number checked below is filled in when
    // the form opens.
    addNote(1, kToday - 1, kPlain, 31, 1, 0, {{u"REFERENT", std::int64_t{5}}});
    open(Request::Change, 1);
    ASSERT_TRUE(anyFormOpen());
    ASSERT_EQ(form().text(at("SFPRODAJ:IME")), u"Marta");
    // Covers an emptied buffer, another seller's row, and an emptied buffer once more while the
    // same customer is chosen again.
    const struct {
        std::int64_t sellerInBuffer;  // what the partner form left there; 0: nothing
        std::int64_t customer;
    } cases[] = {{0, kContract}, {6, kPlain}, {0, kPlain}};
    for (const auto& c : cases) {
        // Changes the buffer directly, standing in for the partner form, which shares the
        // context's files with this one.
        platform::data::Record& seller = file(u"SFPRODAJ").record();
        seller.clear();
        if (c.sellerInBuffer != 0) {
            seller.setInteger(u"SIFRA", c.sellerInBuffer);
            seller.setText(u"IME", QStringLiteral("Peter"));
        }
        chooseCustomer(c.customer);
        // The name on the form must follow the note's REFERENT and not whatever the shared seller
        // buffer holds at the moment.
        EXPECT_EQ(form().text(at("SFPRODAJ:IME")), u"Marta") << c.sellerInBuffer;
        EXPECT_EQ(file(u"DOKUMENT").record().integer(u"REFERENT"), 5);
        EXPECT_EQ(file(u"DOKUMENT").record().text(u"DAVCNASTEVPRODAJALCA").trimmed(), u"12345679");
    }
    messages_.answer(2);
    form().cancel();
}

TEST_F(NoteHeaderFormTest, RatingsWarnWhenIssuedByIsReachedAndPlaceOfSupplyIsProposed)
{
    const struct {
        std::int64_t partner;
        std::vector<QString> texts;
    } cases[] = {
        {kPlain, {}},
        {kDefaulter, {QStringLiteral(" Kupec je v evidenci označen kot NEPLAČNIK !")}},
        {kBlocked, {QStringLiteral(" Za tega kupca je uvedena blokada poslovanja| verjetno zaradi neplačevanja računov !")}},
    };
    for (const auto& c : cases) {
        open(Request::Insert);
        chooseCustomer(c.partner);
        // Clearing after the customer is chosen shows that the warning belongs to reaching
        // DOK:IZDAL.
        messages_.clear();
        form().setFocus(at("DOK:IZDAL"));
        std::vector<QString> texts;
        for (const auto& [title, text] : shown()) {
            EXPECT_EQ(title, u" OPOZORILO");
            texts.push_back(text);
        }
        EXPECT_EQ(joined(texts), joined(c.texts)) << c.partner;
        messages_.answer(2);
        form().cancel();
    }
    // The place of supply: the VAT payer's town, nothing for others.
    open(Request::Insert);
    chooseCustomer(kPlain);
    form().setFocus(at("DOK:KRAJOPRAVLJENESTORITVE"));
    // Entering the empty field proposes the customer's town. The budget user below lives in the
    // same town, so its empty result comes from the VAT mark "N".
    EXPECT_EQ(file(u"DOKUMENT").record().text(u"KRAJOPRAVLJENESTORITVE").trimmed(), u"Kranj");
    messages_.answer(2);
    form().cancel();
    open(Request::Insert);
    chooseCustomer(kBudgetUser);
    form().setFocus(at("DOK:KRAJOPRAVLJENESTORITVE"));
    EXPECT_EQ(file(u"DOKUMENT").record().text(u"KRAJOPRAVLJENESTORITVE").trimmed(), u"");
    messages_.answer(2);
    form().cancel();
}

TEST_F(NoteHeaderFormTest, AJustCopiedNoteOpensPastItsNumberAndClearsTheFlag)
{
    addNote(1, kToday - 1);
    // The flag a list sets for a note it has just copied.
    context_.values[delivery::headerkey::CHECKBOX1] = 1;
    open(Request::Change, 1);
    EXPECT_EQ(form().focus(), at("SFPRODAJ:IME"));
    // The form uses the flag up when it opens, so a later opening starts at its usual field again.
    EXPECT_EQ(context_.values.value(delivery::headerkey::CHECKBOX1).toInt(), 0);
    // The number is skipped as the starting field, but it can still be reached.
    form().setFocus(at("DOK:STEVILKADOKUMENTA"));
    EXPECT_EQ(form().focus(), at("DOK:STEVILKADOKUMENTA"));
    form().cancel();
}

TEST_F(NoteHeaderFormTest, TheNoteIsTheListsNumberForOneCallElseTheOneInTheBuffer)
{
    addNote(1, kToday - 1, kPlain);
    addNote(2, kToday - 1, kContract);
    open(Request::View, 2);
    EXPECT_EQ(form().text(at("SFPARTN:NAZIV")), u"Pogodbenik d.d.");
    // The number serves one call and is then removed, so a later call without it does not open
    // note 2 again.
    EXPECT_FALSE(context_.values.contains(delivery::headerkey::StevilkaDokumenta));
    form().cancel();
    // The list leaves the highlighted note in the buffer.
    auto& dok = file(u"DOKUMENT");
    // Only the number is changed. The rest of the row in the buffer is still note 2's, so showing
    // the other customer proves that the form fetches the note anew.
    dok.record().setInteger(u"STEVILKADOKUMENTA", 1);
    answer_ = Response::None;
    UpdateDOKUMENTDobavnica(context_, Request::View, [this](Response r) { answer_ = r; });
    EXPECT_EQ(form().text(at("SFPARTN:NAZIV")), u"Kovač d.o.o.");
    form().cancel();
}

TEST_F(NoteHeaderFormTest, TheWindowShowsThreeTabsAndSavesWhatIsTyped)
{
    addNote(1, kToday - 1, kContract);
    QWidget window;
    window.show();
    // With a window in the context the form gets a real view inside it. The other tests leave it
    // unset and work on the form alone.
    context_.window = &window;
    open(Request::Change, 1);
    const auto views = window.findChildren<FormView*>();
    ASSERT_EQ(views.size(), 1);
    FormView* view = views.front();
    EXPECT_EQ(view->windowTitle(), u"   AŽURIRANJE DOBAVNICE");
    EXPECT_EQ(view->statusText(), u"Spreminjanje zapisa");
    const auto tabs = view->findChildren<QTabWidget*>();
    ASSERT_FALSE(tabs.isEmpty());
    EXPECT_EQ(tabs.front()->count(), 3);
    EXPECT_EQ(tabs.front()->tabText(2), u" O&STALO");
    // The view gives widgets by the form's field index, so the text can be typed into the same
    // line edit a user would see.
    auto* order = qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldIndex(u"DOK:REGPRIKLOPNIKA")));
    ASSERT_TRUE(order);
    order->setText(QStringLiteral("15.03.26"));
    qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldIndex(u"DOK:TEZA")))->setText(QStringLiteral("12 kg"));
    // Pressed without leaving the fields first, so the save itself has to take over what stands in
    // the edits. The two-digit year in "15.03.26" is expected to become 2026.
    view->okButton()->click();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(sql("SELECT trim(regpriklopnika) || ':' || trim(teza) FROM dokument"),
              QStringList{QStringLiteral("%1:12 kg").arg(platform::dayFromCivil(2026, 3, 15))});
    // The window is local to this test, so the context must let go of it before it is destroyed.
    // The events still pending then run while the window exists.
    context_.window = nullptr;
    QApplication::processEvents();
}

TEST_F(NoteHeaderFormTest, TheExportBoxIsOneOrBlankAndReadOnlyTickedOnACancellingNote)
{
    addNote(1, kToday - 1);
    // Both this note and an exported one hold "1" in STEVILKADOBAVNICE; the date in DATUMDOBAVNICE
    // is what sets the cancelling note apart.
    addNote(2, kToday - 1, kPlain, 31, 1, 0,
            {{u"STEVILKADOBAVNICE", QStringLiteral("1")}, {u"DATUMDOBAVNICE", std::int64_t{kToday - 5}}});
    open(Request::Change, 1);
    EXPECT_EQ(form().text(at("LOC:IZVOZ")), u"");
    EXPECT_FALSE(form().isDisabled(at("LOC:IZVOZ")));
    set("LOC:IZVOZ", QStringLiteral("1"));
    accept("LOC:IZVOZ");
    form().ok();
    // The brackets make padding visible: the field must hold exactly "1".
    EXPECT_EQ(sql("SELECT '[' || stevilkadobavnice || ']' FROM dokument WHERE stevilkadokumenta = 1"),
              QStringList{QStringLiteral("[1]")});
    open(Request::Change, 1);
    EXPECT_EQ(form().text(at("LOC:IZVOZ")), u"1");
    set("LOC:IZVOZ", QString());
    // Emptying the box must write a blank over the "1" stored by the previous save.
    accept("LOC:IZVOZ");
    form().ok();
    EXPECT_EQ(sql("SELECT '[' || trim(stevilkadobavnice) || ']' FROM dokument WHERE stevilkadokumenta = 1"),
              QStringList{QStringLiteral("[]")});
    // A cancelling note keeps the cancelled note's number.
    open(Request::Change, 2);
    EXPECT_EQ(form().text(at("LOC:IZVOZ")), u"1");
    EXPECT_TRUE(form().isDisabled(at("LOC:IZVOZ")));
    set("DOK:IZDAL", QStringLiteral("Janez"));
    form().ok();
    // The save went through because DOK:IZDAL was changed, and it must not overwrite or blank the
    // number behind the disabled box.
    EXPECT_EQ(sql("SELECT stevilkadobavnice FROM dokument WHERE stevilkadokumenta = 2"),
              QStringList{QStringLiteral("1")});
}

// --- the whole-note delete -------------------------------------------------------

class NoteDeleteTest : public NoteHeaderFormTest {
protected:
    // One note with two goods lines and a service line between them, a serial number and a stock
    // row. Stock is 7 pieces worth 70; the goods lines hold 2 and 1 at a cost of 10, so a full
    // delete must bring it to 10 pieces worth 100.
    NoteDeleteTest()
    {
        add(u"ZALOGA", {{u"EAN", kGoods}, {u"ENOTA", std::int64_t{1}}, {u"ZALOGA", D("7")},
                        {u"VREDNOSTZALOGE", D("70")}, {u"ZADNJANABCENA", D("10")}});
        addNote(1, kToday - 1);
        addLine(1, 1, kGoods, "2", "10", kToday - 1);
        addLine(1, 2, kService, "1", "0", kToday - 1);
        addLine(1, 3, kGoods, "1", "10", kToday - 1);
        add(u"SNSTEV", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                        {u"VRSTAPROMETA", std::int64_t{31}}, {u"STEVILKADOKUMENTA", std::int64_t{1}},
                        {u"ENOTA", std::int64_t{1}}, {u"EAN", kGoods}, {u"SN", QStringLiteral("SN-1")}});
    }
    // The goods' stock in warehouse 1: quantity and value, as stored.
    std::pair<Decimal, Decimal> stock()
    {
        // Read through a fresh context, so the result is what the store holds and not what a form
        // left in its buffers.
        platform::data::DataContext other(env_);
        auto& f = *other.file(u"ZALOGA");
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return nothing.
        EXPECT_EQ(f.open(), Status::Ok);
        f.record().clear();
        f.record().setInteger(u"ENOTA", 1);
        f.record().setText(u"EAN", kGoods);
        // Warehouse and EAN together form this key, so both have to be set in the record before
        // the fetch.
        EXPECT_EQ(f.fetch(u"ZALOGA:ENOTAKLJUC"), Status::Ok);
        return {f.record().decimal(u"ZALOGA"), f.record().decimal(u"VREDNOSTZALOGE")};
    }
    void expectUntouched()
    {
        // Header, lines, serial numbers and stock are checked together, since a delete undone only
        // in part could leave one of them changed.
        EXPECT_EQ(sql("SELECT count(*) FROM dokument"), QStringList{QStringLiteral("1")});
        EXPECT_EQ(sql("SELECT count(*) FROM dokprome"), QStringList{QStringLiteral("3")});
        EXPECT_EQ(sql("SELECT count(*) FROM snstev"), QStringList{QStringLiteral("1")});
        EXPECT_EQ(stock(), std::pair(D("7"), D("70")));
    }
};

TEST_F(NoteDeleteTest, DeletingANoteReturnsItsGoodsToStockAndRemovesLinesSerialNumbersAndHeader)
{
    // Answer 1 agrees to the question; with 2 the delete is given up.
    messages_.answer(1);  // "Are you sure?"
    open(Request::Delete, 1);
    // A delete asks its question but opens no form, so the answer is there as soon as the call
    // returns.
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(sql("SELECT count(*) FROM dokument"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sql("SELECT count(*) FROM dokprome"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sql("SELECT count(*) FROM snstev"), QStringList{QStringLiteral("0")});
    // 7 + 2 + 1 = 10 pieces and 70 + 20 + 10 = 100 in value. The service line adds nothing.
    EXPECT_EQ(stock(), std::pair(D("10"), D("100")));  // the goods lines' 3 at 10 back
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Confirm Delete")});
}

TEST_F(NoteDeleteTest, ADeleteNotConfirmedOrRefusedHalfWayLeavesEverything)
{
    messages_.answer(2);
    open(Request::Delete, 1);
    EXPECT_EQ(answer_, Response::Cancelled);
    expectUntouched();

    // The store refuses to remove the third line after the first two went.
    runSql("CREATE TRIGGER refuse_line BEFORE DELETE ON dokprome WHEN OLD.postavkadokumenta = 3 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    messages_.clear();
    messages_.answer(1);
    open(Request::Delete, 1);
    EXPECT_EQ(answer_, Response::Cancelled);
    // The first two lines had already been removed when the third was refused. Finding all three
    // again, with stock still 7 and 70, shows that the whole delete is undone as one unit.
    expectUntouched();
    EXPECT_EQ(messages_.shown().size(), 2u);  // the confirmation and what failed
}

TEST_F(NoteDeleteTest, ANoteInvoicedOrClosedAfterTheListReadItIsNotDeleted)
{
    // Invoiced by another station after the list showed it: the form reads it anew.
    runSql("UPDATE dokument SET prenosnaracun = 1");
    // No answer is set up, because the refusal has to come before the question.
    open(Request::Delete, 1);
    EXPECT_EQ(answer_, Response::Cancelled);
    expectUntouched();
    // The invoiced mark is taken back, so the second refusal can come only from the warehouse's
    // closing.
    runSql("UPDATE dokument SET prenosnaracun = 0");
    // The warehouse closed after the list opened.
    runSql(QStringLiteral("UPDATE sfenote SET prometzakljucendodatuma = %1 WHERE enota = 1")
               .arg(kToday)
               .toUtf8()
               .constData());
    messages_.clear();
    open(Request::Delete, 1);
    EXPECT_EQ(answer_, Response::Cancelled);
    // The single title shows that the closed-period notice replaced the question instead of
    // following it.
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("OBVESTILO")});
    expectUntouched();
}

// --- the date carried into the lines ---------------------------------------------

TEST_F(NoteHeaderFormTest, ANewDateReachesEveryLineWithTheHeader)
{
    addNote(1, kToday - 2);
    for (int i = 1; i <= 5; ++i)
        addLine(1, i, kService, "1", "0", kToday - 2);
    // Cancelling the change leaves them.
    open(Request::Change, 1);
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    messages_.answer(2);
    form().cancel();
    // Counts the lines that still carry the old day; all five must match.
    EXPECT_EQ(lineDates(1).filter(QString::number(kToday - 2)).size(), 5);

    open(Request::Change, 1);
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(answer_, Response::Completed);
    // The day is checked line by line, so a loop that stopped early or skipped a line would be
    // seen.
    EXPECT_EQ(lineDates(1), (QStringList{QStringLiteral("1:%1").arg(kToday), QStringLiteral("2:%1").arg(kToday),
                                         QStringLiteral("3:%1").arg(kToday), QStringLiteral("4:%1").arg(kToday),
                                         QStringLiteral("5:%1").arg(kToday)}));
}

TEST_F(NoteHeaderFormTest, ALineThatRefusesTheNewDateLeavesHeaderAndLinesAndKeepsTheFormOpen)
{
    addNote(1, kToday - 2);
    for (int i = 1; i <= 4; ++i)
        addLine(1, i, i == 3 ? kGoods : kService, "1", "0", kToday - 2);
    runSql("CREATE TRIGGER refuse_date BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 3 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    open(Request::Change, 1);
    set("DOK:DATUMDOKUMENTA", std::int64_t{kToday});
    set("DOK:IZDAL", QStringLiteral("Janez"));
    messages_.clear();
    form().ok();
    ASSERT_TRUE(anyFormOpen());
    // One message for the whole save, naming the line that failed, with no further one about the
    // header.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].first, u" NE GRE VSE VEDNO GLADKO");
    EXPECT_TRUE(shown()[0].second.startsWith(u" Spremenili ste datum dokumenta.")) << shown()[0].second.toStdString();
    EXPECT_TRUE(shown()[0].second.contains(QStringLiteral("|| Postavka: 3| Izdelek: ") + kGoods + QStringLiteral(" - VIJAK")))
        << shown()[0].second.toStdString();
    // The header is rolled back along with the lines: the old date stays, and the entered "Janez"
    // is not stored either.
    EXPECT_EQ(sql("SELECT datumdokumenta || ':' || izdal FROM dokument"),
              QStringList{QStringLiteral("%1:").arg(kToday - 2)});
    EXPECT_EQ(lineDates(1).filter(QString::number(kToday - 2)).size(), 4);

    // Once the store takes it, the same form saves header and lines.
    runSql("DROP TRIGGER refuse_date");
    messages_.clear();
    // Nothing is entered again. The open form has kept the new date and "Janez" through the failed
    // save, and a second "V redu" is enough.
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(sql("SELECT datumdokumenta || ':' || izdal FROM dokument"),
              QStringList{QStringLiteral("%1:Janez").arg(kToday)});
    EXPECT_EQ(lineDates(1).filter(QString::number(kToday)).size(), 4);
}

}  // namespace test_noteheaderform
