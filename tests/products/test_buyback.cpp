// The buy-back register: which records each tab lists, the supplier chosen with F2,
// the form's rules (required fields, the two dates that exclude each other and their
// checks, the quantity warning, the sale record, the duplicate key, the mode titles,
// Ctrl+'), and the two reports over a period.

#include <QTabBar>

#include "platform/core/dates.h"
#include "platform/report/render.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "products/buyback.h"
#include "products/buybackreport.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_buyback {

using namespace platform::ui;
using namespace platform::report;
using namespace products;
using platform::Decimal;
using platform::DayNumber;
using platform::dayFromCivil;
using platform::data::Value;

// Parses a decimal from its text, so the quantities in the records and in the expectations are
// built the same way and compare as decimals, not as strings.
Decimal D(const char* text) { return Decimal::numericValue(text); }
// Gives a calendar date as the day number that the date fields hold. Tests can then do plain
// arithmetic: day(2024, 3, 1) - 1 is 29 February 2024.
std::int64_t day(int y, int m, int d) { return dayFromCivil(y, m, d); }

// One ARTBB record in short form, filled by position, so the order of the fields matters to every
// row below. Dates are day numbers with 0 for "no date"; quantities stay text until addRecord
// turns them into decimals. A supplier of 0 makes the record a sale, any other code a purchase.
struct BB {
    int doc;
    int unit;
    std::int64_t supplier;
    const char* mark;
    std::int64_t bought, planned, returned, sold;
    const char* ean;
    const char* name;
    const char* quantity;
    const char* quantitySold;
    std::int64_t customer;
};

// The expected lists, counts and report lines in the tests are worked out from these rows, so a
// changed row means changed expectations. Several dates sit on edges on purpose: 1 and 31 March
// are the first and last day of the reported period, and 1 April falls just outside it. Supplier
// 99 and customer 77 have no partner record.
const std::vector<BB> kRecords = {
    // purchases
    {1, 1, 7, "D-1", day(2024, 3, 1), day(2024, 6, 1), 0, 0, "0123", "Čokolada", "10", "0", 0},
    {2, 1, 8, "", day(2024, 3, 5), day(2024, 6, 5), 0, day(2024, 3, 20), "ab12", "Šampon", "5", "1", 50},
    {3, 2, 99, "X9", day(2024, 3, 31), day(2024, 7, 1), 0, 0, "Z1", "Žlica", "1", "0", 0},
    {4, 1, 7, "D-2", day(2024, 2, 1), day(2024, 5, 1), day(2024, 4, 1), 0, "0123", "Čokolada", "3", "0", 0},
    // sales
    {5, 1, 0, "", 0, 0, 0, day(2024, 3, 1), "0123", "Čokolada", "0", "2", 0},
    {6, 1, 0, "", 0, 0, 0, day(2024, 3, 31), "0123", "Čokolada", "0", "1", 50},
    {7, 1, 0, "", 0, 0, 0, day(2024, 4, 1), "0123", "Čokolada", "0", "4", 50},
    {8, 2, 0, "", 0, 0, 0, day(2024, 3, 15), "Z1", "Žlica", "0", "1", 77},
};

// Each test starts with the eight records stored, three partners and a partner picker that answers
// from pickerAnswer_. A test opens the register, reaches a form through it and reads the outcome
// from the list, the messages or the stored rows.
class BuyBackTest : public testsupport::WindowTest {
protected:
    BuyBackTest()
    {
        // The globals and the table of calls are shared beyond this fixture, so both are copied
        // before anything is overwritten and the destructor puts them back.
        saved_ = shell::globals();
        savedCalls_ = buyBackCalls();
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
        g.NASLOVFIRME = "Šmartinska cesta 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        g.DANES = day(2024, 4, 2);
        // Only partner 7 has a second name, which lets the purchase report show a supplier's
        // heading both with and without one.
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{7}}, {u"NAZIV", QStringLiteral("Dobavitelj Č d.o.o.")},
                         {u"NAZIV2", QStringLiteral("Šmarje")}, {u"NASLOV", QStringLiteral("Cesta 1")},
                         {u"KRAJ", QStringLiteral("Žalec")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{8}}, {u"NAZIV", QStringLiteral("Drugi dobavitelj")},
                         {u"KRAJ", QStringLiteral("Kranj")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{50}}, {u"NAZIV", QStringLiteral("Kupec Ana")}});
        for (const BB& r : kRecords)
            addRecord(r);
        // Replaces the partner window. It answers at once, leaving the chosen code in the caller's
        // SFPARTN buffer, which is where the register's supplier is expected to come from.
        buyBackCalls().partnerPicker = [this](WindowContext& context, Request, Continuation done) {
            ++pickerCalls_;
            const std::int64_t code = pickerAnswer_;
            if (code != 0) {
                auto& partners = *context.data().file(u"SFPARTN");
                (void)partners.open();
                // Clearing first keeps fields of a previously read partner from surviving a fetch
                // that finds nothing. The status of the fetch is ignored because code 99 has no
                // partner, and choosing it must still count as a completed choice.
                partners.record().clear();
                partners.record().setInteger(u"SIFRA", code);
                (void)partners.fetch(u"SFPARTN:SIFRAKLJUC");
                (void)partners.close();
            }
            // The answer goes out both ways, in the context and through the continuation, and the
            // two must agree.
            context.odzivOkna = code != 0 ? Response::Completed : Response::Cancelled;
            done(context.odzivOkna);
        };
    }
    ~BuyBackTest() override
    {
        // A test that stops at a failed ASSERT can leave its form open, so the form is dropped
        // first, while the replaced calls and globals are still in place.
        if (anyFormOpen())
            form().abandon();
        buyBackCalls() = savedCalls_;
        shell::globals() = saved_;
    }

    void addRecord(const BB& r)
    {
        add(u"ARTBB", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                       {u"OZNAKADOKUMENTA", QString(r.supplier ? u'N' : u'I')},
                       {u"VRSTAPROMETA", std::int64_t{r.supplier ? 1 : 31}},
                       {u"STEVILKADOKUMENTA", std::int64_t{r.doc}},
                       {u"ENOTA", std::int64_t{r.unit}},
                       {u"SIFRADOBAVITELJA", r.supplier},
                       {u"STEVILKADOBAVNICE", QString::fromUtf8(r.mark)},
                       {u"DATUMNABAVE", r.bought},
                       {u"DATUMVRACILA", r.planned},
                       {u"DEJANSKIDATUMVRACILA", r.returned},
                       {u"DATUMPRODAJE", r.sold},
                       {u"EAN", QString::fromUtf8(r.ean)},
                       {u"NAZIV", QString::fromUtf8(r.name)},
                       {u"KOLICINA", D(r.quantity)},
                       {u"KOLICINAIZDAJE", D(r.quantitySold)},
                       {u"NAZIVEM", QStringLiteral("kos")},
                       {u"SIFRAKUPCA", r.customer}});
    }

    // The document numbers of the rows, as the list shows them.
    static std::vector<QString> docs(const ListController& list) { return columnText(list, 1); }
    // Sorts by number, so that a test can check which records a tab lists without depending on
    // that tab's own order.
    static std::vector<QString> sortedDocs(const ListController& list)
    {
        std::vector<QString> d = docs(list);
        std::sort(d.begin(), d.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return d;
    }

    // Opens the form on the record of a document (from the register's first tab).
    FormController* openOn(ListController& list, int doc, Request request = Request::Change)
    {
        // The first tab lists every record, so any document can be found there whatever tab was
        // showing. The list stays on this tab afterwards.
        list.setSortOrder(0);
        for (int row = 0; row < list.rowCount(); ++row) {
            if (list.cellText(row, 1).trimmed() == QString::number(doc)) {
                list.highlight(row);
                list.callForm(request);
                // Null means that the call opened no form; callers assert on the pointer before
                // using it.
                return anyFormOpen() ? &form() : nullptr;
            }
        }
        ADD_FAILURE() << "no record " << doc;
        return nullptr;
    }

    // The list works with register_, which is a member of the fixture and so outlives the list
    // held by the test.
    std::unique_ptr<ListController> openRegister()
    {
        auto list = openList(register_.declaration());
        register_.attach(*list);
        return list;
    }

    // Values of one field for all records, in the order of the key by unit, purchase date and
    // product. With the eight initial records index 0 is document 5 and index 4 is document 1. The
    // base's function of the same name is hidden by this one, hence the qualified call.
    std::vector<QString> stored(const char16_t* field) { return WindowTest::stored(u"ARTBB", u"ARTBB:ARTIKELDATUMNABAVE", field); }

    // Keeps the chosen supplier between calls, so the steps within one test build on each other.
    BuyBackRegister register_;
    BuyBackCalls savedCalls_;
    shell::Globals saved_;
    // The partner code the picker returns next; 0 makes it answer as cancelled.
    std::int64_t pickerAnswer_ = 0;
    int pickerCalls_ = 0;
};

using Docs = std::vector<QString>;

TEST_F(BuyBackTest, EachTabListsItsKindOfRecord)
{
    auto list = openRegister();
    EXPECT_EQ(list->sortOrderCount(), 5);
    const struct {
        int tab;
        Docs docs;
    } cases[] = {
        {0, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {1, {"1", "2", "3", "4"}},       // a supplier
        {2, {"1", "3", "4"}},            // a delivery-note mark, every supplier before F2
        {3, {"4"}},                      // returned
        {4, {"2", "5", "6", "7", "8"}},  // no delivery-note mark
    };
    for (const auto& c : cases) {
        list->setSortOrder(c.tab);
        EXPECT_EQ(sortedDocs(*list), c.docs) << c.tab;
    }
    // The first tab by unit, purchase date and product; the supplier's name beside it.
    list->setSortOrder(0);
    // Unit 1 comes first. Its sales have purchase date 0 and so precede the purchases: 5, 6, 7,
    // then 4 (1 February), 1 (1 March) and 2 (5 March). In unit 2 sale 8 precedes purchase 3 in
    // the same way.
    EXPECT_EQ(docs(*list), (Docs{"5", "6", "7", "4", "1", "2", "8", "3"}));
    // The name is blank for sales, which have no supplier, and also for document 3, whose supplier
    // 99 is not among the partners.
    EXPECT_EQ(columnText(*list, 2), (Docs{"", "", "", "Dobavitelj Č d.o.o.", "Dobavitelj Č d.o.o.",
                                          "Drugi dobavitelj", "", ""}));
    // The step locator goes to the unit.
    EXPECT_TRUE(list->locatorKey(u'2'));
    EXPECT_EQ(list->cellText(list->highlighted(), 0).trimmed(), QStringLiteral("2"));
}

TEST_F(BuyBackTest, F2ChoosesTheSupplierOfTheSupplierTabAndACancelKeepsIt)
{
    auto list = openRegister();
    list->setSortOrder(BuyBackRegister::kSupplierTab);
    const struct {
        std::int64_t answer;  // 0: cancelled
        std::uint32_t supplier;
        Docs docs;
    } cases[] = {{0, 0, {"1", "3", "4"}}, {7, 7, {"1", "4"}}, {0, 7, {"1", "4"}}, {99, 99, {"3"}}, {8, 8, {}}};
    // The cases run in sequence on one register, so their order matters. The first cancel leaves
    // supplier 0, which means no restriction; the second comes after 7 and must keep it. Supplier
    // 8 gives an empty list because its only record, document 2, has no delivery-note mark.
    for (const auto& c : cases) {
        pickerAnswer_ = c.answer;
        register_.chooseSupplier(*list);
        EXPECT_EQ(register_.supplier(), c.supplier);
        EXPECT_EQ(sortedDocs(*list), c.docs) << c.answer;
    }
    // Five cases, five calls of the picker. Both counts are checked before the further choice
    // below, which would raise them.
    EXPECT_EQ(pickerCalls_, 5);
    EXPECT_EQ(platform::ui::rowFocusMoves(*list), 5);  // refreshed and given the focus each time

    // A record added on the supplier tab starts with its supplier.
    pickerAnswer_ = 7;
    register_.chooseSupplier(*list);
    list->callForm(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().file().record().integer(u"SIFRADOBAVITELJA"), 7);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Adding a ARTBB Record"));
    form().cancel();
    // The register still holds supplier 7 here, yet a record added from the first tab must start
    // without one.
    list->setSortOrder(0);
    list->callForm(Request::Insert);
    EXPECT_EQ(form().file().record().integer(u"SIFRADOBAVITELJA"), 0);
    form().cancel();
}

TEST_F(BuyBackTest, ChangingTheTabMovesTheFocusToTheList)
{
    // Opens the whole window instead of a bare list, because the focus has to follow a change made
    // on the tab bar itself.
    std::unique_ptr<QWidget> window(startBuyBackPregled(context_));
    ASSERT_TRUE(window);
    auto* view = window->findChild<platform::ui::ListView*>();
    ASSERT_TRUE(view);
    auto* tabs = view->findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    const platform::ui::ListController& list = view->controller();
    // Each tab differs from the one before it, since QTabBar reports a change only when the index
    // really changes. Comparing with before + 1 catches a second focus move as well as a missing
    // one.
    for (int tab : {BuyBackRegister::kSupplierTab, 4, 0}) {
        const int before = platform::ui::rowFocusMoves(list);
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(list.sortOrder(), tab);
        EXPECT_EQ(platform::ui::rowFocusMoves(list), before + 1) << tab;
    }
}

TEST_F(BuyBackTest, TheTwoDatesAreCheckedAgainstTodayAndThePurchaseDate)
{
    auto list = openRegister();
    FormController* f = openOn(*list, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Changing a ARTBB Record"));
    EXPECT_EQ(f->text(at(*f, u"SFPARTN:NAZIV")).trimmed(), QStringLiteral("Dobavitelj Č d.o.o."));
    EXPECT_EQ(f->text(at(*f, u"SFPARTN:KRAJ")).trimmed(), QStringLiteral("Žalec"));
    // The upper limit is platform::today(), not the DANES that the fixture sets to 2 April 2024.
    const std::int64_t today = platform::today();
    const std::int64_t bought = day(2024, 3, 1);
    // Both ends of the range are allowed: for document 1 the purchase day, 1 March 2024, and today
    // pass, while 29 February and tomorrow fail. A date of 0 means the field is empty and passes
    // too.
    const struct {
        std::int64_t date;
        bool passes;
    } cases[] = {{today, true}, {bought, true}, {0, true}, {today + 1, false}, {bought - 1, false}, {bought + 1, true}};
    for (const char16_t* field : {u"ARTBB:DEJANSKIDATUMVRACILA", u"ARTBB:DATUMPRODAJE"}) {
        // Both fields follow the same rule and differ only in the text of the warning, picked here
        // by the end of the field's name.
        const char* message = QStringView(field).endsWith(u"PRODAJE") ? "Nepravilen datum prodaje ... "
                                                                      : "Nepravilen datum dejanskega vračila ... ";
        for (const auto& c : cases) {
            messages_.clear();
            EXPECT_EQ(enter(*f, field, c.date), c.passes) << c.date;
            using Shown = std::vector<std::pair<QString, QString>>;
            const Shown expected =
                c.passes ? Shown{} : Shown{{QStringLiteral(" OPOZORILO"), QString::fromUtf8(message)}};
            EXPECT_EQ(shown(), expected);
            if (!c.passes) {
                EXPECT_EQ(f->focus(), at(*f, field));
                // "V redu" checks it again and does not save.
                messages_.clear();
                f->ok();
                EXPECT_TRUE(anyFormOpen());
                EXPECT_EQ(shown().size(), 1U);
            }
        }
        // The last case leaves a valid date behind, which would keep the other field disabled when
        // the loop reaches it.
        enter(*f, field, std::int64_t{0});
    }

    // Entering one date disables the other.
    enter(*f, u"ARTBB:DATUMPRODAJE", bought + 2);
    EXPECT_TRUE(f->isDisabled(at(*f, u"ARTBB:DEJANSKIDATUMVRACILA")));
    enter(*f, u"ARTBB:DATUMPRODAJE", std::int64_t{0});
    EXPECT_FALSE(f->isDisabled(at(*f, u"ARTBB:DEJANSKIDATUMVRACILA")));
    enter(*f, u"ARTBB:DEJANSKIDATUMVRACILA", bought + 3);
    EXPECT_TRUE(f->isDisabled(at(*f, u"ARTBB:DATUMPRODAJE")));
    messages_.clear();
    f->ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(shown().empty());
    // Index 4 is document 1 in key order. The return date is not part of that order, so saving it
    // does not move the record.
    EXPECT_EQ(stored(u"DEJANSKIDATUMVRACILA")[4], QString::number(bought + 3));
}

TEST_F(BuyBackTest, ARecordWithBothDatesShowsOnlyTheSaleDateEnabled)
{
    // Added before the register opens, so that the list already has it. The form does not let both
    // dates be entered one after the other, so such a record has to be stored directly.
    addRecord({9, 3, 7, "D-9", day(2024, 1, 1), day(2024, 2, 1), day(2024, 2, 1), day(2024, 1, 15), "Q1", "Oba",
               "2", "1", 50});
    auto list = openRegister();
    FormController* f = openOn(*list, 9);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isDisabled(at(*f, u"ARTBB:DATUMPRODAJE")));
    EXPECT_TRUE(f->isDisabled(at(*f, u"ARTBB:DEJANSKIDATUMVRACILA")));
    f->cancel();
}

TEST_F(BuyBackTest, MoreSoldThanBoughtIsOnlyAWarningAndASaleRecordHasNone)
{
    auto list = openRegister();
    const QString warning =
        QStringLiteral("Verjetno ste vnesli preveliko količino izdaje (glede na nabavno količino) .");
    // Document 1 has 10 bought: selling 10 is still fine and 11 warns. Document 5 has 0 bought, so
    // 7 sold would warn if it were a purchase, but a record without a supplier is exempt. The
    // first case saves its 10 before the second opens the same record.
    const struct {
        int doc;
        const char* sold;
        bool warned;
    } cases[] = {{1, "10", false}, {1, "11", true}, {5, "7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        FormController* f = openOn(*list, c.doc);
        ASSERT_TRUE(f);
        messages_.clear();
        // The entry is accepted even when the warning appears; that is what sets this check apart
        // from the date checks, which reject the value.
        EXPECT_TRUE(enter(*f, u"ARTBB:KOLICINAIZDAJE", D(c.sold)));
        const std::vector<std::pair<QString, QString>> expected =
            c.warned ? std::vector<std::pair<QString, QString>>{{QStringLiteral(" OPOZORILO"), warning}}
                     : std::vector<std::pair<QString, QString>>{};
        EXPECT_EQ(shown(), expected);
        // Again on "V redu", and the record is saved with it; a sale record needs no
        // purchase date, planned return or quantity bought.
        messages_.clear();
        f->ok();
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(shown(), expected);
    }
    // In the first tab's order the records of documents 5 6 7 4 1 2 8 3.
    const std::vector<QString> sold = stored(u"KOLICINAIZDAJE");
    ASSERT_EQ(sold.size(), 8U);
    // Compared as decimals, so the number of places in the stored text does not matter.
    EXPECT_EQ(D(qPrintable(sold[4])), D("11"));
    EXPECT_EQ(D(qPrintable(sold[0])), D("7"));
}

TEST_F(BuyBackTest, AddingChecksTheRequiredFieldsAndRefusesARepeatedKey)
{
    auto list = openRegister();
    list->callForm(Request::Insert);
    ASSERT_TRUE(anyFormOpen());
    FormController& f = form();
    // Nothing is reserved: no record until "V redu".
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM artbb")), QStringList{"8"});
    // Builds the one message expected for a missing field, from the prompt the form shows for it.
    const auto required = [](const char* prompt) {
        return std::vector<std::pair<QString, QString>>{
            {QStringLiteral(" INFORMACIJA"), QStringLiteral("\"%1\" podatek mora biti vnešen !").arg(QString::fromUtf8(prompt))}};
    };
    messages_.clear();
    f.ok();
    EXPECT_EQ(shown(), required("Oznaka dokumenta"));
    enter(f, u"ARTBB:OZNAKADOKUMENTA", QStringLiteral("N"));
    enter(f, u"ARTBB:VRSTAPROMETA", std::int64_t{1});
    enter(f, u"ARTBB:ENOTA", std::int64_t{1});
    enter(f, u"ARTBB:STEVILKADOKUMENTA", std::int64_t{1});
    enter(f, u"ARTBB:EAN", QStringLiteral("0123"));
    enter(f, u"ARTBB:NAZIV", QStringLiteral("Čokolada"));
    // A purchase (a supplier) needs its dates and quantity.
    f.file().record().setInteger(u"SIFRADOBAVITELJA", 7);
    const struct {
        const char16_t* field;
        Value value;
        const char* missing;
    } steps[] = {{u"ARTBB:DATUMNABAVE", day(2024, 3, 1), "Datum nabave"},
                 {u"ARTBB:DATUMVRACILA", day(2024, 6, 1), "Datum vračila"},
                 {u"ARTBB:KOLICINA", D("4"), "Količina"}};
    // Each "V redu" reports just the first missing field and puts the focus on it. Entering that
    // field lets the next round reach the following one, so the steps must stay in the order in
    // which the form checks them.
    for (const auto& s : steps) {
        messages_.clear();
        f.ok();
        EXPECT_EQ(shown(), required(s.missing));
        EXPECT_EQ(f.focus(), at(f, s.field));
        enter(f, s.field, s.value);
    }
    // The same unit, purchase date, product and document as record 1.
    enter(f, u"ARTBB:VRSTAPRODAJE", QStringLiteral("V"));
    messages_.clear();
    f.ok();
    // The refused record stays in the form with its values, so changing the document number from 1
    // to 10 is enough to save it.
    EXPECT_TRUE(anyFormOpen());
    ASSERT_EQ(titles().size(), 1U);
    EXPECT_EQ(titles()[0], QStringLiteral("Duplicate Key Error"));
    enter(f, u"ARTBB:STEVILKADOKUMENTA", std::int64_t{10});
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM artbb")), QStringList{"9"});

    // Ctrl+' puts back the last saved record's values, except the supplier's.
    list->callForm(Request::Insert);
    FormController& next = form();
    EXPECT_TRUE(next.recall(at(next, u"ARTBB:EAN")));
    EXPECT_EQ(next.file().record().text(u"EAN").trimmed(), QStringLiteral("0123"));
    EXPECT_FALSE(next.recall(at(next, u"SFPARTN:NAZIV")));
    next.cancel();
}

// --- the reports ---------------------------------------------------------------------

class BuyBackReportTest : public BuyBackTest {
protected:
    // Runs a report to its end and keeps its pages for the checks. The result says only that the
    // run finished in time; a report without records also finishes, and its outcome is read from
    // run_.
    bool run(ReportProcedure report)
    {
        // Emptied first, so that a run that presents nothing cannot be checked against the pages
        // of the run before it.
        pages_ = PageModel();
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, std::move(report));
        // Takes the place of showing the report: the pages are copied and the run is told at once
        // that the presentation is complete, without waiting for a user.
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            pages_ = pages;
            done(Response::Completed);
        });
        run_->start();
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }
    // The texts of every detail line (below the page header), one string per line.
    QStringList lines() const
    {
        QStringList out;
        double top = -1;
        for (const PlacedText& t : pages_.texts()) {
            if (t.place.top() < 50)  // the page header
                continue;
            if (t.text.trimmed().isEmpty())
                continue;
            if (out.isEmpty() || !qFuzzyCompare(t.place.top(), top))
                out << t.text.trimmed();
            else
                out.last() += u'|' + t.text.trimmed();
            top = t.place.top();
        }
        return out;
    }

    std::unique_ptr<ReportRun> run_;
    PageModel pages_;
};

TEST_F(BuyBackReportTest, TheSalesOfThePeriodWithTheirCustomers)
{
    // The sale date decides, and both ends of the period count: documents 5, 6, 8 and 2 are in,
    // while document 7, sold on 1 April, is out. The quantity printed is the one sold, so document
    // 2 shows 1 and not the 5 bought. Customer 0 is printed as a retail sale.
    ASSERT_TRUE(run(izpisBBProdaje({DayNumber(day(2024, 3, 1)), DayNumber(day(2024, 3, 31))})));
    EXPECT_EQ(lines(), (QStringList{
                           // By supplier, unit, planned return and code: the sales (supplier 0)
                           // first, then the purchase without a mark sold in the period.
                           "01.03.2024|PRODAJA NA DROBNO|0123|Čokolada|2,000",
                           "31.03.2024|Kupec Ana|0123|Čokolada|1,000",
                           "15.03.2024|Z1|Žlica|1,000",  // a customer who is not among the partners
                           "20.03.2024|Kupec Ana|ab12|Šampon|1,000",
                       }));
    EXPECT_TRUE(pages_.find(QStringLiteral("PRODAJA   PO SISTEMU  BUY BACK  V OBDOBJU")));

    // A day less on either side leaves the first and last day out; none at all is empty.
    ASSERT_TRUE(run(izpisBBProdaje({DayNumber(day(2024, 3, 2)), DayNumber(day(2024, 3, 30))})));
    // Documents 8 (15 March) and 2 (20 March) remain.
    EXPECT_EQ(lines().size(), 2);
    messages_.clear();
    ASSERT_TRUE(run(izpisBBProdaje({DayNumber(day(2023, 1, 1)), DayNumber(day(2023, 1, 31))})));
    // An empty report still finishes, but with its own outcome and a message to the user.
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral("Please note..."), kEmptyReportText.toString()}}));
}

TEST_F(BuyBackReportTest, ThePurchasesOfThePeriodBySupplier)
{
    // Here the purchase date decides. Document 4 belongs to supplier 7 but was bought on 1
    // February, so it is missing, and the sales have no purchase date at all. Document 2 has no
    // mark, so its line begins with the date.
    ASSERT_TRUE(run(izpisBBNabave({DayNumber(day(2024, 3, 1)), DayNumber(day(2024, 3, 31))})));
    EXPECT_EQ(lines(), (QStringList{
                           "Dobavitelj:|7   Dobavitelj Č d.o.o. Šmarje, Žalec",
                           "D-1|01.03.2024|01.06.2024|0123|Čokolada|10,000",
                           "Dobavitelj:|8   Drugi dobavitelj, Kranj",
                           "05.03.2024|05.06.2024|ab12|Šampon|5,000",
                           "Dobavitelj:|99",  // not among the partners: the record's code
                           "X9|31.03.2024|01.07.2024|Z1|Žlica|1,000",
                       }));

    // Read back from a PDF: the Slovenian letters as printed.
    const QString pdf = folder_.file(QStringLiteral("nabave.pdf"));
    // Writes the pages kept by the run above, so the file holds the same report that was just
    // checked line by line.
    ASSERT_TRUE(writePdf(pages_, pdf, QStringLiteral("IzpisBBNabave")));
    const QStringList text = reporttest::pdfPages(pdf);
    ASSERT_EQ(text.size(), 1);
    // The last text is the address set in the globals by the fixture, which shows that the page
    // header reaches the PDF as well as the detail lines.
    for (const char* expected : {"NABAVE IN PREDVIDENA VRAČILA", "Dobavitelj Č d.o.o. Šmarje, Žalec", "Žlica",
                                 "Šmartinska cesta 12"})
        EXPECT_TRUE(text[0].contains(QString::fromUtf8(expected))) << expected;
}

}  // namespace test_buyback
