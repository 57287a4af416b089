// Serial numbers: the document's, the product's and the register's lists (what each
// shows, its locator and names), the forms' batch entry counted by stored records, the
// refusal of insert without a line, change and delete, and F8 opening a number's
// document on its own.

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>

#include "platform/data/fileaccess.h"
#include "shell/procedures.h"
#include "stock/serialforms.h"
#include "stock/serialnumbers.h"
#include "support/frametest.h"
#include "support/windowtest.h"

namespace test_serialnumbers {

using namespace platform::ui;
using namespace stock;
using platform::Decimal;
using platform::data::Status;
using platform::data::Value;
using Texts = std::vector<QString>;

// Exercises the serial number lists, their entry form and the count behind them against a real
// test store. The fixture seeds products, warehouses and document kinds; tests add document lines
// and serial records, open a list with or without a handed line, and drive the form as a user
// would. A handed line travels through context_.values and is taken out when the list opens.
// Results are read back from list columns, stored records, shown messages and a beep counter.
// Hooks installed for beeps, windows and procedures reach beyond one test and are removed again at
// its end.
const QString kPhone = QStringLiteral("3830000000100");    // serial numbers recorded
const QString kCharger = QStringLiteral("3830000000200");  // another product

// Goes through UTF-8 because the tests' literals may hold Slovene letters.
Value txt(const char* s) { return QString::fromUtf8(s); }
Value num(std::int64_t n) { return n; }
// The parse result is dereferenced unchecked, so the text must be a valid number.
Decimal D(const char* text) { return *Decimal::parse(text); }

class SerialNumbersTest : public testsupport::WindowTest {
protected:
    SerialNumbersTest()
    {
        // Only the phone has SNVNOS set to D; the charger leaves it empty. The charger still
        // appears in the lists and in the count.
        add(u"ARTIKLI", {{u"EAN", kPhone}, {u"NAZIV", txt("TELEFON NOKIA")}, {u"SNVNOS", txt("D")}});
        add(u"ARTIKLI", {{u"EAN", kCharger}, {u"NAZIV", txt("POLNILEC")}});
        add(u"SFENOTE", {{u"ENOTA", num(1)}, {u"NAZIV", txt("Centrala")}});
        add(u"SFENOTE", {{u"ENOTA", num(2)}, {u"NAZIV", txt("Trgovina Celje")}});
        // The description of a document kind is looked up per sales type, so V and M each need
        // their own rows for I/31 and N/1.
        for (const char* sales : {"V", "M"}) {
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", txt(sales)}, {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(31)},
                              {u"OPISPROMETA", txt("Dobavnica kupcu")}});
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", txt(sales)}, {u"OZNAKADOKUMENTA", txt("N")}, {u"VRSTAPROMETA", num(1)},
                              {u"OPISPROMETA", txt("Prevzem blaga")}});
        }
        // Counts beeps instead of sounding them. The callback captures this, which is why the
        // destructor takes it out first.
        installSerialBeep([this] { ++beeps_; });
    }
    ~SerialNumbersTest() override
    {
        installSerialBeep({});
        // Lists still open are closed here, while the context they work in exists.
        for (auto& list : lists_)
            list->close();
    }

    // A line of note 1 (V, I, 31) in warehouse 1.
    static SerialNumberLine noteLine(std::uint16_t postavka, const char* quantity, const QString& ean = kPhone)
    {
        // The document fields and the date match the defaults of addLine and addSerial, so records
        // added with those defaults belong to this line's document. novaPostavka is left alone;
        // tests of a new line set it themselves.
        SerialNumberLine l;
        l.vrstaProdaje = QStringLiteral("V");
        l.oznakaDokumenta = QStringLiteral("I");
        l.vrstaPrometa = 31;
        l.stevilkaDokumenta = 1;
        l.enota = 1;
        l.datum = 80000;
        l.ean = ean;
        l.kolicina = D(quantity);
        l.postavkaDokumenta = postavka;
        return l;
    }

    // Stores a document line that the count can find. The sales type, mark, kind and warehouse are
    // fixed to those of noteLine; only the note number can move it to another document.
    void addLine(std::int64_t postavka, const char* quantity, const QString& ean = kPhone, std::int64_t note = 1)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", txt("V")}, {u"ENOTA", num(1)}, {u"OZNAKADOKUMENTA", txt("I")},
                          {u"VRSTAPROMETA", num(31)}, {u"STEVILKADOKUMENTA", num(note)},
                          {u"POSTAVKADOKUMENTA", num(postavka)}, {u"EAN", ean}, {u"KOLICINA", D(quantity)}});
    }

    // With the defaults the number belongs to note 1 of warehouse 1. The optional arguments run
    // from sales type to product, so changing a late one means spelling out those before it.
    void addSerial(const char* sn, const char* sales = "V", const char* mark = "I", std::int64_t kind = 31,
                   std::int64_t number = 1, std::int64_t unit = 1, const QString& ean = kPhone)
    {
        add(u"SNSTEV", {{u"VRSTAPRODAJE", txt(sales)}, {u"OZNAKADOKUMENTA", txt(mark)}, {u"VRSTAPROMETA", num(kind)},
                        {u"STEVILKADOKUMENTA", num(number)}, {u"ENOTA", num(unit)}, {u"DATUMDOKUMENTA", num(80000)},
                        {u"EAN", ean}, {u"SN", txt(sn)}});
    }

    // A list opened in the fixture's context as its caller calls it, with `line` handed.
    SerialNumberList& openSerials(SerialListKind kind, std::optional<SerialNumberLine> line = std::nullopt)
    {
        // The line is handed over the way a calling procedure does it, through the context's
        // values. Without one, the list has to work from the record buffers or refuse what needs a
        // line.
        if (line)
            line->copyInto(context_.values);
        // Held by pointer so that references returned earlier stay valid when the vector grows;
        // some tests keep two lists open at once.
        lists_.push_back(std::make_unique<SerialNumberList>(context_, kind));
        SerialNumberList& list = *lists_.back();
        // Ten rows hold every record a test here adds, so row numbers and column texts cover the
        // whole list.
        list.list().setPageSize(10);
        EXPECT_TRUE(list.open());
        EXPECT_FALSE(context_.values.contains(QStringLiteral("SN:Artikel")));  // taken for this call
        return list;
    }

    // Read in the order of key SIFRAKLJUC. For one product that is the order of the numbers, not
    // the order in which they were added.
    std::vector<QString> serials() { return stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"SN"); }

    // Types a serial number into the open form and presses "V redu".
    void enter(const char* sn)
    {
        // Needs an open form. Whether the form closes, stays or starts the next number is left to
        // the caller to check, and form() should be asked again afterwards.
        FormController& f = form();
        ASSERT_TRUE(f.setText(f.fieldIndex(u"SNSTEV:SN"), QString::fromUtf8(sn)));
        f.ok();
    }

    // The count of numbers still to be entered, as the form shows it to the user.
    QString remainingShown() { return form().text(form().fieldIndex(u"LOC:OSTANEZAVNOS")); }

    static std::pair<QString, QString> endMessage() { return {serialtext::kEndTitle, serialtext::kEnd}; }
    static std::pair<QString, QString> refusal() { return {serialtext::kRefusedTitle, serialtext::kRefused}; }

    int beeps_ = 0;
    std::vector<std::unique_ptr<SerialNumberList>> lists_;
};

// --- what the lists show ---------------------------------------------------------------------

TEST_F(SerialNumbersTest, DocumentListShowsTheDocumentInEveryWarehouseWithItsNames)
{
    // The first two share sales type, mark, kind and number and differ only in warehouse, so both
    // are listed. The other three each leave the document: note 2, sales type M, and receipt N/1.
    addSerial("SN-A");
    addSerial("SN-B", "V", "I", 31, 1, 2);        // the same number in warehouse 2
    addSerial("SN-C", "V", "I", 31, 2, 1);        // another note
    addSerial("SN-D", "M", "I", 31, 1, 1);        // the other sales type
    addSerial("SN-E", "V", "N", 1, 1, 1);         // a receipt of that number
    SerialNumberList& list = openSerials(SerialListKind::Document, noteLine(1, "1"));
    EXPECT_EQ(list.declaration().title, QStringLiteral("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV NA IZBRANEM DOKUMENTU"));
    ListController& l = list.list();
    EXPECT_EQ(columnText(l, 4), (Texts{"SN-A", "SN-B"}));
    EXPECT_EQ(columnText(l, 1), (Texts{"Dobavnica kupcu", "Dobavnica kupcu"}));
    EXPECT_EQ(columnText(l, 3), (Texts{"TELEFON NOKIA", "TELEFON NOKIA"}));
    EXPECT_EQ(columnText(l, 6), (Texts{"1", "2"}));
    // The warehouse name follows each row's own warehouse, not that of the handed line.
    EXPECT_EQ(columnText(l, 7), (Texts{"Centrala", "Trgovina Celje"}));
    // The locator by warehouse, the first component after the document.
    l.home();
    ASSERT_TRUE(l.locatorKey(u'2'));
    EXPECT_EQ(l.rowRecord(l.highlighted()).text(u"SN").trimmed(), QStringLiteral("SN-B"));
}

TEST_F(SerialNumbersTest, DocumentListTakesTheLineFromTheBuffersWhenNoneIsHanded)
{
    addSerial("SN-A");
    addSerial("SN-C", "V", "I", 31, 2, 1);
    platform::data::FileAccess& header = file(u"DOKUMENT");
    // Buffers are cleared first so that only the fields set here can identify the document.
    header.record().clear();
    header.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    header.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
    header.record().setInteger(u"VRSTAPROMETA", 31);
    header.record().setInteger(u"STEVILKADOKUMENTA", 2);
    header.record().setInteger(u"ENOTA", 1);
    file(u"DOKPROME").record().clear();
    file(u"DOKPROME").record().setText(u"EAN", kPhone);
    file(u"DOKPROME").record().setDecimal(u"KOLICINA", D("1"));
    SerialNumberList& list = openSerials(SerialListKind::Document);
    // With nothing handed, the list builds a line by itself: the document comes from the DOKUMENT
    // buffer, product and quantity from DOKPROME. The header names note 2, so SN-C is listed and
    // SN-A is not.
    ASSERT_TRUE(list.line());
    EXPECT_EQ(list.line()->stevilkaDokumenta, 2u);
    EXPECT_EQ(columnText(list.list(), 4), (Texts{"SN-C"}));
}

TEST_F(SerialNumbersTest, ProductListAndRegisterShowTheirRecordsByProductAndNumber)
{
    // Added out of order and from two documents: SN-2 on note 1, SN-1 on receipt 7 in warehouse 2.
    // The product list must show both, sorted by number, and leave out the charger's P-1.
    addSerial("SN-2");
    addSerial("SN-1", "V", "N", 1, 7, 2);
    addSerial("P-1", "V", "I", 31, 1, 1, kCharger);
    // The product list from the product list's button: the product in the ARTIKLI buffer.
    file(u"ARTIKLI").record().clear();
    file(u"ARTIKLI").record().setText(u"EAN", kPhone);
    SerialNumberList& product = openSerials(SerialListKind::Product);
    EXPECT_EQ(product.declaration().title, QStringLiteral("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV"));
    EXPECT_EQ(columnText(product.list(), 0), (Texts{"SN-1", "SN-2"}));
    EXPECT_EQ(columnText(product.list(), 2), (Texts{"Prevzem blaga", "Dobavnica kupcu"}));
    EXPECT_EQ(columnText(product.list(), 3), (Texts{"N", "I"}));
    product.list().home();
    // The typed characters add up. After S, N and the dash both rows still fit; the 2 decides for
    // SN-2, which is row 1.
    ASSERT_TRUE(product.list().locatorKey(u'S'));
    ASSERT_TRUE(product.list().locatorKey(u'N'));
    ASSERT_TRUE(product.list().locatorKey(u'-'));
    ASSERT_TRUE(product.list().locatorKey(u'2'));
    EXPECT_EQ(product.list().highlighted(), 1);

    SerialNumberList& all = openSerials(SerialListKind::Register);
    // The register sorts by product before number: P-1 comes last although P sorts before S,
    // because the charger's code is the higher one.
    EXPECT_EQ(columnText(all.list(), 4), (Texts{"SN-1", "SN-2", "P-1"}));
    EXPECT_EQ(columnText(all.list(), 3), (Texts{"TELEFON NOKIA", "TELEFON NOKIA", "POLNILEC"}));
    EXPECT_EQ(columnText(all.list(), 7), (Texts{"N", "I", "I"}));
    // The locator by product code.
    all.list().home();
    // The two codes agree in their first ten digits, so the locator can tell them apart only from
    // the eleventh on. The charger's single number is row 2.
    for (QChar c : kCharger)
        all.list().locatorKey(c);
    EXPECT_EQ(all.list().highlighted(), 2);
}

TEST_F(SerialNumbersTest, NamesAreReadBesideTheCallersBuffers)
{
    addSerial("SN-A");
    file(u"ARTIKLI").record().clear();
    // The buffers get values that differ from what SN-A needs: another product, a stock sign and
    // warehouse 9, which is not seeded. If a name lookup went through these buffers, it would
    // overwrite them.
    file(u"ARTIKLI").record().setText(u"EAN", kCharger);
    file(u"SFVRPROM").record().clear();
    file(u"SFVRPROM").record().setText(u"PROMETNAZALOGO", QStringLiteral("+"));
    file(u"SFENOTE").record().clear();
    file(u"SFENOTE").record().setInteger(u"ENOTA", 9);
    SerialNumberList& list = openSerials(SerialListKind::Register);
    EXPECT_EQ(columnText(list.list(), 6), (Texts{"Centrala"}));
    // The change form looks up names too, so it is opened and cancelled before the buffers are
    // compared.
    list.list().trigger(ListAction::Change);
    EXPECT_EQ(form().text(form().fieldIndex(u"LOC:NAZIVIZDELKA")), QStringLiteral("TELEFON NOKIA"));
    form().cancel();
    EXPECT_EQ(file(u"ARTIKLI").record().text(u"EAN"), kCharger);
    EXPECT_EQ(file(u"SFVRPROM").record().text(u"PROMETNAZALOGO"), QStringLiteral("+"));
    EXPECT_EQ(file(u"SFENOTE").record().integer(u"ENOTA"), 9);
}

// --- counting ------------------------------------------------------------------------------------

TEST_F(SerialNumbersTest, ALineExpectsItsQuantityAndItsProductsOtherLinesLessTheStoredNumbers)
{
    // For the phone on note 1 the stored lines give 2 + 1 = 3. The charger's 5 and the 4 on note 2
    // must stay out. Of the two serial records only SN-OLD counts, since SN-ELSE lies in warehouse
    // 2.
    addLine(1, "2");
    addLine(2, "1");               // the same product: one set with line 1
    addLine(3, "5", kCharger);     // another product
    addLine(1, "4", kPhone, 2);    // another note
    addSerial("SN-OLD");
    addSerial("SN-ELSE", "V", "I", 31, 1, 2);  // the note's number in another warehouse
    const struct {
        const char* name;
        SerialNumberLine line;
        long long expected;
        long long remaining;
    } cases[] = {
        {"stored line 1 and line 2", noteLine(1, "2"), 3, 2},
        {"line 1 changed to 4", noteLine(1, "4"), 5, 4},
        {"a new line beside them", noteLine(4, "1"), 4, 3},
        {"a fraction expects its whole part", noteLine(4, "1.7"), 4, 3},
        {"quantity 0 of the only line", noteLine(3, "0", kCharger), 0, 0},
        {"a negative quantity", noteLine(3, "-2", kCharger), 0, 0},
    };
    for (const auto& c : cases) {
        const SerialNumberCount count = countSerialNumbers(context_.data(), c.line);
        EXPECT_FALSE(count.failed) << c.name;
        EXPECT_EQ(count.expected, c.expected) << c.name;
        EXPECT_EQ(count.remaining(), c.remaining) << c.name;
    }
}

// --- the forms -----------------------------------------------------------------------------------

TEST_F(SerialNumbersTest, BatchEntryEndsWhenTheLineHasItsNumbersCountingStoredRecordsOnly)
{
    // The line wants 3 and SN-OLD is already stored, so the batch has two numbers to go.
    addLine(1, "3");
    addSerial("SN-OLD");
    SerialNumberList& list = openSerials(SerialListKind::Document, noteLine(1, "3"));
    list.insert();
    FormController& first = form();
    EXPECT_EQ(first.windowTitle(), QStringLiteral(" AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA IZBRANEGA DOKUMENTA"));
    // Everything else is filled from the handed line, so entry starts at the number.
    EXPECT_EQ(first.focus(), first.fieldIndex(u"SNSTEV:SN"));
    EXPECT_EQ(first.text(first.fieldIndex(u"SNSTEV:STEVILKADOKUMENTA")), QStringLiteral("1"));
    EXPECT_EQ(first.text(first.fieldIndex(u"LOC:NAZIVSKLADISCA")), QStringLiteral("Centrala"));
    EXPECT_EQ(first.text(first.fieldIndex(u"LOC:OPISPROMETA")), QStringLiteral("Dobavnica kupcu"));
    EXPECT_EQ(remainingShown(), QStringLiteral("2"));  // the number saved before counts

    // Accepting the number twice counts nothing: only a stored record does.
    const int sn = first.fieldIndex(u"SNSTEV:SN");
    ASSERT_TRUE(first.setText(sn, QStringLiteral("SN-1")));
    EXPECT_TRUE(first.accept(sn));
    EXPECT_TRUE(first.accept(sn));
    first.ok();
    ASSERT_TRUE(anyFormOpen());  // the next number of the batch
    EXPECT_EQ(remainingShown(), QStringLiteral("1"));
    // The next form starts with an empty number and keeps the document. The field index stays the
    // same, so sn is used again.
    EXPECT_EQ(form().text(sn), QString());

    // A duplicate is refused and counts nothing; the form stays on it.
    messages_.clear();
    enter("SN-1");
    ASSERT_TRUE(anyFormOpen());
    ASSERT_EQ(titles(), (Texts{QStringLiteral("Duplicate Key Error")}));
    EXPECT_EQ(form().text(sn), QStringLiteral("SN-1"));
    EXPECT_EQ(form().focus(), sn);
    // The remaining count is unchanged because the refused record never reached the file.
    EXPECT_EQ(remainingShown(), QStringLiteral("1"));

    messages_.clear();
    // The third stored number meets the quantity of 3: the form closes instead of offering another
    // one, with one message and one beep for the whole batch.
    enter("SN-2");
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{endMessage()}));
    EXPECT_EQ(beeps_, 1);
    EXPECT_EQ(serials(), (Texts{"SN-1", "SN-2", "SN-OLD"}));
    // The open list already shows the new numbers without being reopened.
    EXPECT_EQ(columnText(list.list(), 4), (Texts{"SN-1", "SN-2", "SN-OLD"}));
}

TEST_F(SerialNumbersTest, InsertWithNothingLeftEndsAtOnce)
{
    addLine(1, "1");
    addSerial("SN-OLD");
    const struct {
        const char* name;
        SerialNumberLine line;
    } cases[] = {
        {"all numbers stored", noteLine(1, "1")},
        {"quantity 0", noteLine(2, "0", kCharger)},
        {"negative quantity", noteLine(2, "-1", kCharger)},
        {"a fraction below 1", noteLine(2, "0.5", kCharger)},
    };
    for (const auto& c : cases) {
        messages_.clear();
        beeps_ = 0;
        SerialNumberList& list = openSerials(SerialListKind::Document, c.line);
        list.insert();
        // The count is taken before a form is shown, so the user gets the end message at once and
        // no empty form.
        EXPECT_FALSE(anyFormOpen()) << c.name;
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{endMessage()})) << c.name;
        EXPECT_EQ(beeps_, 1) << c.name;
        list.close();
    }
    EXPECT_EQ(serials(), (Texts{"SN-OLD"}));
}

TEST_F(SerialNumbersTest, InsertNeedsAHandedLineChangeSavesWhereverItIsMadeAndDeleteAsks)
{
    // The ARTIKLI buffer serves the product list, which needs a product to show. Having a product
    // is still not enough for an insert: without a handed line there is no document to enter
    // numbers for.
    addSerial("SN-A");
    addSerial("SN-B");
    file(u"ARTIKLI").record().clear();
    file(u"ARTIKLI").record().setText(u"EAN", kPhone);
    for (SerialListKind kind : {SerialListKind::Register, SerialListKind::Product}) {
        messages_.clear();
        SerialNumberList& list = openSerials(kind);
        list.insert();
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{refusal()}));
        EXPECT_EQ(messages_.shown().back().icon, platform::MessageIcon::Warning);
        list.close();
    }
    EXPECT_EQ(serials(), (Texts{"SN-A", "SN-B"}));

    // A change from the register is saved and counts nothing.
    messages_.clear();
    SerialNumberList& all = openSerials(SerialListKind::Register);
    // The first row, SN-A, is the one changed; it becomes SN-Z and now sorts after SN-B.
    all.list().trigger(ListAction::Change);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), QStringLiteral(" AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA"));
    enter("SN-Z");
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(serials(), (Texts{"SN-B", "SN-Z"}));

    // A change from a line's list neither ends early nor counts.
    SerialNumberList& line = openSerials(SerialListKind::Document, noteLine(1, "0"));
    // The line has quantity 0, so an insert here would end at once with a message. A change must
    // open its form regardless and save SN-B as SN-Y without counting.
    line.list().home();
    line.list().trigger(ListAction::Change);
    enter("SN-Y");
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(serials(), (Texts{"SN-Y", "SN-Z"}));

    // Delete asks the standard confirmation; "No" keeps the record.
    all.list().home();
    // 2 answers No and 1 answers Yes. The register has stayed open while another list changed its
    // first record, so the delete applies to SN-Y.
    messages_.answer(2);
    all.list().trigger(ListAction::Delete);
    EXPECT_EQ(serials(), (Texts{"SN-Y", "SN-Z"}));
    ASSERT_EQ(messages_.shown().size(), 1u);
    messages_.answer(1);
    all.list().trigger(ListAction::Delete);
    EXPECT_EQ(serials(), (Texts{"SN-Z"}));
}

TEST_F(SerialNumbersTest, SerialNumberIsRequired)
{
    // One number is wanted and none stored, so the insert really opens a form that can refuse the
    // empty entry.
    addLine(1, "1");
    SerialNumberList& list = openSerials(SerialListKind::Document, noteLine(1, "1"));
    list.insert();
    enter("");
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" INFORMACIJA"), QStringLiteral("\"Serijska številka\" podatek mora biti vnešen !")}}));
    EXPECT_TRUE(serials().empty());
    // The refused form is still open and would go on asking, so the test closes it itself.
    form().cancel();
}

TEST_F(SerialNumbersTest, ANewLinesListOpensTheFormAtOnceAndEndsOnItsLastRow)
{
    // Both belong to the same product but to other documents, and they sort before and after the
    // numbers entered below. That makes the product list's order and its last row checkable.
    addSerial("ZZ-9", "V", "I", 31, 5, 1);
    addSerial("AA-1", "V", "N", 1, 3, 1);
    SerialNumberLine line = noteLine(1, "2");
    line.novaPostavka = true;
    line.copyInto(context_.values);
    std::optional<Response> answered;
    // Called the way the program starts it, so the test holds no list of its own and has to ask
    // topmost for it.
    BrowseSNSTEVenArtikel(context_, Request::Select, [&](Response r) { answered = r; });
    SerialNumberList* list = SerialNumberList::topmost(context_);
    ASSERT_TRUE(list);
    // No insert was triggered: novaPostavka alone makes the list open its form.
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), QStringLiteral(" AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA"));
    // No document line is stored, so the wanted count is the handed quantity of 2. ZZ-9 and AA-1
    // belong to other documents and do not reduce it; two entries finish the batch.
    enter("MM-1");
    ASSERT_TRUE(anyFormOpen());
    enter("MM-2");
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{endMessage()}));
    EXPECT_EQ(columnText(list->list(), 0), (Texts{"AA-1", "MM-1", "MM-2", "ZZ-9"}));
    // The highlight ends on ZZ-9, the last row of the list, and not on MM-2, the number entered
    // last.
    EXPECT_EQ(list->list().highlighted(), 3);  // the last row
    // Selecting stays disabled even though the list was called with Request::Select.
    EXPECT_FALSE(list->list().isEnabled(ListAction::Select));
    // Closing must both answer the caller and remove the list from topmost.
    list->list().trigger(ListAction::Close);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(SerialNumberList::topmost(context_));
    EXPECT_FALSE(context_.values.contains(QStringLiteral("SN:Artikel")));
    // The new numbers carry the line's document.
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"STEVILKADOKUMENTA"), (Texts{"3", "1", "1", "5"}));
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"DATUMDOKUMENTA"), (Texts{"80000", "80000", "80000", "80000"}));
}

// --- F8: the number's document --------------------------------------------------------------

class SerialDocumentTest : public SerialNumbersTest {
protected:
    SerialDocumentTest()
    {
        // Records the request instead of opening a window; returning true reports it as started.
        // The factory is ignored.
        shell::installWindowStarter([this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
            started.push_back({procedure, values});
            return true;
        });
    }
    ~SerialDocumentTest() override
    {
        // The starter captures this, and the procedures were installed for single tests. Left in
        // place, they would change which buttons are enabled in later tests.
        shell::installWindowStarter({});
        shell::installEntryProcedure(seriallist::kNoteList, {});
        shell::installEntryProcedure(seriallist::kReceiptList, {});
    }
    static void install(const QString& name)
    {
        // Only the presence of an entry under this name matters here. The factory returns no
        // widget and the recording starter does not call it.
        shell::installEntryProcedure(name, [](WindowContext&) -> QWidget* { return nullptr; });
    }
    static const ListExtraButton& documentButton(SerialNumberList& list)
    {
        // Takes the last extra button, which holds for the register and the product list. The
        // document list has no F8 button, so do not use this on it.
        return list.declaration().extraButtons.back();
    }

    std::vector<std::pair<QString, QVariantMap>> started;
};

TEST_F(SerialDocumentTest, F8OpensANoteOrReceiptOnItsOwnShowingThatDocumentOnly)
{
    // All four are phone numbers, so the register sorts them by number and rows 0 to 3 carry the
    // marks I, N, L and P.
    addSerial("A-I", "M", "I", 31, 12, 2);
    addSerial("B-N", "V", "N", 1, 7, 1);
    addSerial("C-L", "V", "L", 5, 3, 1);
    addSerial("D-P", "V", "P", 6, 4, 1);
    install(seriallist::kNoteList);
    SerialNumberList& list = openSerials(SerialListKind::Register);
    ASSERT_EQ(columnText(list.list(), 4), (Texts{"A-I", "B-N", "C-L", "D-P"}));
    EXPECT_EQ(documentButton(list).caption, QStringLiteral("  VPOGLED    [F8]"));
    EXPECT_EQ(documentButton(list).key, int(Qt::Key_F8));

    const struct {
        int row;
        bool enabled;  // the receipts' list is not installed yet
    } rows[] = {{0, true}, {1, false}, {2, false}, {3, false}};
    // The button and the call must agree: where the button is disabled, openDocument returns false
    // and starts nothing. Only row 0 gets through, which leaves one recorded start.
    for (const auto& r : rows) {
        list.list().highlight(r.row);
        EXPECT_EQ(list.list().isEnabled(documentButton(list)), r.enabled) << r.row;
        EXPECT_EQ(list.openDocument(), r.enabled) << r.row;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QStringLiteral("BrowseDOBAVNICE"));
    // The values describe the highlighted record itself, here sales type M, warehouse 2 and number
    // 12, with the filter switched on so that the note list is limited to this document.
    const QVariantMap& v = started[0].second;
    EXPECT_EQ(v.value(QStringLiteral("GLO:VrstaProdaje")).toString(), QStringLiteral("M"));  // the record's own
    EXPECT_EQ(v.value(QStringLiteral("GLO:OznakaDokumenta")).toString(), QStringLiteral("I"));
    EXPECT_EQ(v.value(QStringLiteral("GLO:VrstaPrometa")).toInt(), 31);
    EXPECT_EQ(v.value(QStringLiteral("GLO:Enota")).toInt(), 2);
    EXPECT_EQ(v.value(QStringLiteral("GLO:FilterDokumenta")).toInt(), 1);
    EXPECT_EQ(v.value(QStringLiteral("GLO:StevilkaDokumenta")).toInt(), 12);
    // Nothing of it stays where another list would read it.
    EXPECT_FALSE(context_.values.contains(QStringLiteral("GLO:FilterDokumenta")));
    EXPECT_FALSE(context_.values.contains(QStringLiteral("GLO:StevilkaDokumenta")));

    // Installing the receipts' list takes effect in the list that is already open: row 1, refused
    // above, can now be opened and hands over receipt 7.
    install(seriallist::kReceiptList);
    list.list().highlight(1);
    ASSERT_TRUE(list.openDocument());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].first, QStringLiteral("BrowseDOKUMENTNabave1"));
    EXPECT_EQ(started[1].second.value(QStringLiteral("GLO:StevilkaDokumenta")).toInt(), 7);
    EXPECT_EQ(started[1].second.value(QStringLiteral("GLO:VrstaProdaje")).toString(), QStringLiteral("V"));
}

TEST_F(SerialDocumentTest, ProductListHasF8TooTheDocumentListHasNone)
{
    addSerial("A-I");
    file(u"ARTIKLI").record().clear();
    file(u"ARTIKLI").record().setText(u"EAN", kPhone);
    install(seriallist::kNoteList);
    SerialNumberList& product = openSerials(SerialListKind::Product);
    EXPECT_EQ(documentButton(product).caption, QStringLiteral(" VPOGLED   [F8]"));
    // Sales note A-I is the only row and the note list is installed, so F8 has something to open.
    ASSERT_TRUE(product.openDocument());
    SerialNumberList& document = openSerials(SerialListKind::Document, noteLine(1, "1"));
    // Every button is checked, since the document list may have others in any order.
    for (const ListExtraButton& b : document.declaration().extraButtons)
        EXPECT_NE(b.key, int(Qt::Key_F8));
}

// --- reached as a user reaches it ----------------------------------------------------------------

TEST_F(SerialNumbersTest, ANewLinesListWindowShowsAndThenOpensTheEntry)
{
    QWidget window;
    window.show();
    // The context points to a local widget but belongs to the fixture, which lives longer. The
    // pointer is therefore cleared before the test ends.
    context_.window = &window;
    SerialNumberLine line = noteLine(1, "1");
    line.novaPostavka = true;
    line.copyInto(context_.values);
    std::optional<Response> answered;
    BrowseSNSTEVenArtikel(context_, Request::None, [&](Response r) { answered = r; });
    // Inside this test the name hides the fixture's shown(), so messages cannot be read through it
    // here.
    QDialog* shown = nullptr;
    // The procedure returns no handle to its window, so the visible dialog is found by its title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == seriallist::kTitle)
            shown = d;
    ASSERT_TRUE(shown);
    // With a real window the entry form waits for the event loop, unlike in the test without a
    // window, where it is open as soon as the call returns.
    QApplication::processEvents();  // shown first, then the entry
    ASSERT_TRUE(anyFormOpen());
    enter("W-1");
    QApplication::processEvents();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(serials(), (Texts{"W-1"}));
    // Rejecting the dialog stands for the user closing it; the caller must then get Cancelled,
    // although a number was saved meanwhile.
    shown->reject();
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, Response::Cancelled);
    context_.window = nullptr;
    QApplication::processEvents();
}

TEST_F(SerialNumbersTest, MainMenuStartsTheRegister)
{
    addSerial("SN-A");
    // Must run before the frame starts the procedure, because the menu item finds the register
    // through this installation.
    installSerialNumberWindows();
    shell::MainFrame frame(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("Serijske številke (nabava/izdaja)"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV"));
    // The other two lists are not reached from this menu item, so only their installation is
    // checked.
    EXPECT_TRUE(shell::windowProcedure(u"BrowseSNSTEVDokument"));
    EXPECT_TRUE(shell::windowProcedure(u"BrowseSNSTEVenArtikel"));
    child->close();
    QApplication::processEvents();
    // The installations are shared by the whole test program and are taken out again. The register
    // was installed as an entry procedure and the other two as window procedures, so each needs
    // its matching call.
    shell::installEntryProcedure(serialprocedure::BrowseSNSTEV, {});
    shell::installWindowProcedure(serialprocedure::BrowseSNSTEVDokument, {});
    shell::installWindowProcedure(serialprocedure::BrowseSNSTEVenArtikel, {});
}

}  // namespace test_serialnumbers
