// Turnover by product: the preparation into the window's own work rows, the values of a
// row and the two reports on the page model.

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "platform/data/sqlitestore.h"
#include "platform/report/reportfixture.h"
#include "platform/report/reportrun.h"
#include "productfixture.h"
#include "support/forwardingstore.h"

namespace test_productturnover {

using namespace producttest;
using platform::report::PageModel;
using platform::report::ReportRun;
using reports::ProductTurnoverOptions;

// --- the preparation --------------------------------------------------------------------

class ProductPassTest : public ProductFixture {};

// Each case runs prepare() on the same window context and compares rows() with an exact vector, so
// the order of the rows is tested along with the choice. A row is written as document number and
// product code: "2:123" is document 2 for product 123. Since a new pass replaces the rows of the
// one before, the cases need no cleanup between them.
TEST_F(ProductPassTest, TakesWholesaleLinesByKindMarkGroupsCodesAndPeriodInProductOrder)
{
    struct Case {
        const char* name;
        ProductTurnoverOptions options;
        std::vector<QString> expected;
    };
    // Starts from default options and lets the case's lambda change them, so a case states just
    // the limits it is about.
    auto opts = [](auto&& set) {
        ProductTurnoverOptions o;
        set(o);
        return o;
    };
    // Within one product the rows do not run by document number: 2, 4, 1, 3 for "123". The code
    // with letters comes after the numeric ones.
    const std::vector<QString> all = {"2:123", "4:123", "1:123", "3:123", "7:200", "1:200", "5:300", "2:999", "2:AB12"};
    const Case cases[] = {
        {"no kind: every wholesale kind and mark, no retail", {}, all},
        {"kind 31 of delivery notes",
         opts([](auto& o) {
             // Kind 31 occurs under two marks. This case and the next differ in the mark alone and
             // share no row, so a filter by the kind number without the mark would fail both.
             o.kind = 31;
             o.mark = QStringLiteral("I");
         }),
         {"2:123", "3:123", "7:200", "2:999", "2:AB12"}},
        {"the same code under the pro-forma mark",
         opts([](auto& o) {
             o.kind = 31;
             o.mark = QStringLiteral("P");
         }),
         {"5:300"}},
        {"groups 1 to 2: no product without a group, no missing product",
         opts([](auto& o) {
             // Product 123 is in group 1 and 200 in group 2. A group limit leaves out 300, which
             // has no group, and 999, which has no product record. AB12 is in a group above 2, so
             // it appears in the next case, where the last group is open.
             o.byGroups = true;
             o.firstGroup = 1;
             o.lastGroup = 2;
         }),
         {"2:123", "4:123", "1:123", "3:123", "7:200", "1:200"}},
        {"a first group alone limits its side",
         opts([](auto& o) {
             o.byGroups = true;
             o.firstGroup = 2;
         }),
         {"7:200", "1:200", "2:AB12"}},
        {"codes as whole numbers",
         opts([](auto& o) {
             // "0123" counts as the number 123, so its leading zero does not lose the rows of
             // "123". Both ends belong to the range: 123 and 200 stay, while 300, 999 and AB12
             // fall out.
             o.firstCode = QStringLiteral("0123");
             o.lastCode = QStringLiteral("200");
         }),
         {"2:123", "4:123", "1:123", "3:123", "7:200", "1:200"}},
        {"a group after codes: the codes no longer apply",
         opts([](auto& o) {
             // Without the group, codes 300 to 999 would give "5:300" and "2:999". With byGroups
             // set the group range decides instead, and the four rows of group 1 come out.
             o.firstCode = QStringLiteral("300");
             o.lastCode = QStringLiteral("999");
             o.byGroups = true;
             o.firstGroup = 1;
             o.lastGroup = 1;
         }),
         {"2:123", "4:123", "1:123", "3:123"}},
        {"a first code alone", opts([](auto& o) { o.firstCode = QStringLiteral("300"); }), {"5:300", "2:999"}},
        {"a first date alone", opts([](auto& o) { o.from = may(5); }), {"4:123", "3:123", "7:200", "5:300"}},
        {"a last date alone", opts([](auto& o) { o.to = may(4); }), {"2:123", "1:123", "1:200", "2:999", "2:AB12"}},
        {"first date after the last",
         opts([](auto& o) {
             // Crossed dates are no error: the pass ends as Completed with an empty work file. The
             // two cases before this one split the nine rows into four from 5 May on and five up
             // to 4 May, with none lost or doubled.
             o.from = may(9);
             o.to = may(1);
         }),
         {}},
    };
    for (const Case& c : cases) {
        // A pass that does not complete ends the whole test, because rows() could then still show
        // an earlier case's result. A wrong row list is only reported, and the next case runs.
        ASSERT_EQ(prepare(context_, c.options), PassOutcome::Completed) << c.name;
        EXPECT_EQ(rows(context_), c.expected) << c.name;
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(ProductPassTest, RowsHoldTheShortNameThePartnerCodeAndTheQuantitiesByTheLinesSign)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    std::map<QString, Record> byRow;
    platform::data::FileAccess& f = *context_.data().file(reports::kTurnoverFile);
    ASSERT_EQ(f.open(), platform::data::Status::Ok);
    ASSERT_EQ(f.setToStart(), platform::data::Status::Ok);
    // The file moves on with each next(), so the map stores a Record of its own per row. Opening
    // and going to the start must come first for the loop to begin at the first row; a status
    // other than Ok ends it.
    while (f.next() == platform::data::Status::Ok)
        byRow.emplace(QStringLiteral("%1:%2")
                          .arg(f.record().integer(u"STEVILKADOKUMENTA"))
                          .arg(f.record().text(u"EAN").trimmed()),
                      f.record());
    ASSERT_EQ(f.close(), platform::data::Status::Ok);
    // at() throws for a missing key, so a row that was not written fails the test, where
    // operator[] would quietly supply an empty record.
    const Record& issue = byRow.at(QStringLiteral("2:123"));
    // Compared untrimmed on purpose: the code is stored right-aligned in 13 places, here ten
    // spaces and "123".
    EXPECT_EQ(issue.text(u"EAN"), QStringLiteral("          123"));
    EXPECT_EQ(issue.text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Vijak"));
    EXPECT_EQ(issue.text(u"PARTNER").trimmed(), QStringLiteral("8"));
    // The partner's name as it was read: the list sorts by it in the work file.
    EXPECT_EQ(issue.text(u"NAZIVPARTNERJA").trimmed(), kLongName.left(40).trimmed());
    EXPECT_EQ(issue.decimal(u"KOLICINAIZDAJE"), dec("1000"));
    EXPECT_EQ(issue.text(u"NABAVAIZDAJA").trimmed(), QStringLiteral("I"));
    const Record& order = byRow.at(QStringLiteral("4:123"));
    // A line that neither receives nor issues still gets its row, with both quantities at zero.
    EXPECT_EQ(order.decimal(u"KOLICINAPREJEM"), Decimal());
    EXPECT_EQ(order.decimal(u"KOLICINAIZDAJE"), Decimal());
    EXPECT_EQ(byRow.at(QStringLiteral("1:200")).decimal(u"KOLICINAPREJEM"), dec("1.005"));
    // No product has the code 999. The line is kept all the same, and the fields that come from
    // the product stay empty.
    const Record& missing = byRow.at(QStringLiteral("2:999"));
    EXPECT_TRUE(missing.text(u"KRATEKNAZIV").trimmed().isEmpty());
    EXPECT_TRUE(missing.text(u"KATALOG").trimmed().isEmpty());
}

TEST_F(ProductPassTest, ASecondPressReplacesTheRowsAndTwoWindowsKeepTheirOwn)
{
    // Same environment and same window name as context_, so the rows can be kept apart only by the
    // context itself.
    platform::ui::WindowContext other(env_, reports::kOknoPrometArtikli);
    ProductTurnoverOptions p;
    p.kind = 31;
    p.mark = QStringLiteral("P");
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    ASSERT_EQ(prepare(other, p), PassOutcome::Completed);
    // Read after the other window's pass: nine rows show that it neither replaced these nor added
    // to them.
    EXPECT_EQ(rows(context_).size(), 9u);
    EXPECT_EQ(rows(other), std::vector<QString>{"5:300"});
    // The nine rows shrink to one; a pass that merely added its rows would leave ten.
    ASSERT_EQ(prepare(context_, p), PassOutcome::Completed);
    EXPECT_EQ(rows(context_), std::vector<QString>{"5:300"});
}

// A store that refuses every new row, as a full disk would.
class RowRefusingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Answers without passing the call on, so no row reaches the wrapped store and the out
    // parameter stays untouched.
    std::optional<std::int64_t> insert(int, const std::vector<platform::data::StoredValue>&, std::int64_t*) override
    {
        return std::nullopt;
    }
    // Belongs with insert(): whoever asks for the reason gets "disk full", not the state of the
    // wrapped store, which saw no insert at all.
    const platform::data::FileError& lastError() const override { return error_; }

private:
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
};

TEST_F(ProductPassTest, ACancelOrARefusedAddEndsThePassWithoutItsRows)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    ProductTurnoverOptions p;
    p.kind = 31;
    p.mark = QStringLiteral("P");
    // The third argument cancels the pass. The nine rows of the completed pass must still be there
    // afterwards, not an empty file or a mixture.
    EXPECT_EQ(prepare(context_, p, true), PassOutcome::Cancelled);
    EXPECT_EQ(rows(context_).size(), 9u);

    // A second environment over the same dictionary and resolver but with its own connection
    // factory, so the refusals touch this window and not context_. It is declared before the
    // window that uses it and therefore outlives it.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(error);
            // A failed open returns null, with the details left in the caller's error; otherwise
            // the wrapper takes ownership of the connection.
            if (!inner)
                return nullptr;
            return std::make_unique<RowRefusingStore>(std::move(inner));
        });
    platform::ui::WindowContext window(failing, reports::kOknoPrometArtikli);
    EXPECT_EQ(prepare(window, {}), PassOutcome::Failed);
    const auto messages = shown();
    // One message, although nine lines were due to be written: the first refusal ends the pass.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(rows(window).empty());
}

// --- the values of a row ------------------------------------------------------------------

TEST_F(ProductPassTest, RowValuesAreThePricesAfterDiscountToTwoPlacesTimesTheQuantities)
{
    struct Case {
        const char* sign;
        const char* received;
        const char* issued;
        const char* purchase;
        const char* sale;
        const char* discount;
        // expected
        const char* purchasePrice;
        const char* salesPrice;
        const char* purchaseValue;
        const char* salesValue;
    };
    // The price is rounded before it is multiplied. In the fourth case 12.3456 less 10 percent is
    // 11.11104, kept as 11.11, and three pieces give 33.33. In the first, 0.0149 becomes 0.01, so
    // 1000 pieces are worth 10 and not 14.9. A half goes up: 1.005 becomes 1.01, times 3 is 3.03.
    // An issue has a sales value and no purchase value, a receipt the reverse, and a line without
    // a sign has neither, though its prices are still worked out.
    const Case cases[] = {
        {"-", "0", "1000", "0", "0.0149", "0", "0", "0.01", "0", "10"},
        {"-", "0", "2", "1", "10", "100", "0", "0", "0", "0"},
        {"-", "0", "2", "10", "15", "10", "9", "13.5", "0", "27"},
        {"-", "0", "3", "1.005", "12.3456", "10", "0.9", "11.11", "0", "33.33"},
        {"+", "1.005", "0", "4", "5", "0", "4", "5", "4.02", "0"},
        {"+", "3", "0", "1.005", "5", "0", "1.01", "5", "3.03", "0"},
        {"", "0", "0", "4", "5", "0", "4", "5", "0", "0"},
    };
    for (const Case& c : cases) {
        // A copy of the file's record, emptied so that nothing but the fields set below can
        // influence the result. It is never written to the file.
        Record row = file(u"TEMPBLAG").record();
        row.clear();
        row.setText(u"PROMETNAZALOGO", QString::fromLatin1(c.sign));
        row.setDecimal(u"KOLICINAPREJEM", dec(c.received));
        row.setDecimal(u"KOLICINAIZDAJE", dec(c.issued));
        row.setDecimal(u"NABAVNACENA", dec(c.purchase));
        row.setDecimal(u"PRODAJNACENABREZDDV", dec(c.sale));
        row.setDecimal(u"POPUSTIRABATI", dec(c.discount));
        const auto v = reports::ProductRowValues::of(row);
        const std::string name = std::string(c.sign) + c.purchase + "/" + c.sale;
        EXPECT_EQ(v.purchasePrice, dec(c.purchasePrice)) << name;
        EXPECT_EQ(v.salesPrice, dec(c.salesPrice)) << name;
        EXPECT_EQ(v.purchaseValue, dec(c.purchaseValue)) << name;
        EXPECT_EQ(v.salesValue, dec(c.salesValue)) << name;
    }
}

// --- the reports ----------------------------------------------------------------------------

class ProductReportTest : public ProductFixture {
protected:
    // The printed lines, each the texts of one height on a page joined by "|".
    QStringList print(const platform::report::ReportProcedure& report)
    {
        // Declared before the run because the presenter fills it through a reference. The
        // presenter stands in for the preview: it copies the pages and at once reports Completed,
        // so that no user is needed to end the run.
        PageModel pages;
        ReportRun run(context_, {}, report);
        run.setPresenter([&pages](const PageModel& p, const platform::report::ReportProcedure&, QWidget*,
                                  platform::ui::Continuation done) {
            pages = p;
            done(platform::ui::Response::Completed);
        });
        run.start();
        EXPECT_TRUE(reporttest::waitFor([&] { return run.isFinished(); }));
        pageCount_ = pages.pageCount();
        pages_ = pages;
        QStringList out;
        for (int p = 1; p <= pages.pageCount(); ++p) {
            // Heights and left edges are taken in whole tenths, so texts whose tops differ by less
            // than that can still meet on one line: 12.31 and 12.38 both give 123. The ordered
            // maps then yield the lines from the top and the texts from the left.
            std::map<int, std::map<int, QString>> lines;  // by height, then from the left
            // Blank texts are dropped, so an empty column leaves no "||" in a line and the
            // expected strings are shorter than the column count.
            for (const auto& t : pages.page(p).texts)
                if (!t.text.trimmed().isEmpty())
                    lines[int(t.place.top() * 10)][int(t.place.left() * 10)] = t.text.trimmed();
            for (const auto& [y, texts] : lines) {
                QStringList line;
                for (const auto& [x, text] : texts)
                    line << text;
                out << line.join(u'|');
            }
        }
        return out;
    }
    // Returns the first line that contains the part, or a null string, which is why the tests
    // compare with QString() to see whether a line was printed.
    static QString lineWith(const QStringList& lines, const QString& part)
    {
        for (const QString& l : lines)
            if (l.contains(part))
                return l;
        return {};
    }
    int pageCount_ = 0;
    PageModel pages_;
};

TEST_F(ProductReportTest, DetailShowsPricesToTwoPlacesValuesFromThemAndQuantityTotalsWithThreePlaces)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    const QStringList lines = print(reports::izpisArtikliPromet({}));
    EXPECT_EQ(pageCount_, 1);
    EXPECT_EQ(lineWith(lines, QString("Promet za izdelke")), QStringLiteral("Promet za izdelke"));
    // 1,000 pieces at 0,0149: the price is kept as 0,01, so the value is 10,00.
    EXPECT_EQ(lineWith(lines, kLongName.left(40)),
              QStringLiteral("1|123|Vijak|2|04.05.26|%1|1,000.000|0,01|10,00").arg(kLongName.left(40)));
    // Nothing follows the quantity because the price and value columns of this row print blank and
    // print() leaves blanks out.
    EXPECT_EQ(lineWith(lines, QStringLiteral("AB12")),
              QStringLiteral("1|AB12|Matica|2|04.05.26|%1|2.000").arg(kLongName.left(40)));
    // The "|1|" after the name picks document 1; document 7 has the same product and comes before
    // it.
    EXPECT_EQ(lineWith(lines, QStringLiteral("Podložka|1|")),
              QStringLiteral("1|200|Podložka|1|03.05.26|Kupec d.o.o.|1,005|4,00|4.02|5,00"));
    // Received 10 + 1,005; issued 1000 + 2 + 1 + 3 + 1 + 2; 10 + 1 + 15 + 8 + 12.
    EXPECT_EQ(lineWith(lines, QStringLiteral("S k u p a j :")),
              QStringLiteral("S k u p a j :|11,005|24,02|1.009,000|46,00"));
    EXPECT_NE(lineWith(lines, QStringLiteral("Vse vrste prometa")), QString());
    EXPECT_NE(lineWith(lines, QStringLiteral("Od izdelka:")), QString());
}

TEST_F(ProductReportTest, HeadingsFitTheirColumns)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    const QStringList headings = {"NABAVA",   "IZDAJA",        "DOKUMENT", "IZDELEK",      "Enota",
                                  "EAN koda", "Naziv izdelka", "Številka", "Datum",        "Partner",
                                  "Količina", "Nabavna cena",  "Znesek",   "Prodajna cena"};
    for (const auto& report : {reports::izpisArtikliPromet({}), reports::izpisArtikliPrometSumarno({})}) {
        SCOPED_TRACE(report.procedure.toStdString());
        // Called for what it leaves in pages_; the returned lines are not needed here.
        print(report);
        ASSERT_GE(pages_.pageCount(), 1);
        // An entry for a text that is too wide begins with the text and " (", so the comparison
        // finds exactly the headings. Data that is cut off in its column, such as a long partner
        // name, is accepted.
        for (const QString& wide : reporttest::textsWiderThanTheirPlace(pages_, 1))
            for (const QString& heading : headings)
                EXPECT_FALSE(wide.startsWith(heading + QStringLiteral(" ("))) << wide.toStdString();
    }
}

TEST_F(ProductReportTest, SummaryShowsOneLinePerProductWithItsWarehouseOnlyWhenItsRowsShareOne)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    const QStringList lines = print(reports::izpisArtikliPrometSumarno({}));
    // "123" in warehouses 1 and 2: no warehouse; "200" in warehouse 1 alone.
    EXPECT_EQ(lineWith(lines, QStringLiteral("|Vijak")), QStringLiteral("123|Vijak|10,000|20.00|1.003,000|25,00"));
    EXPECT_EQ(lineWith(lines, QStringLiteral("|Podložka")), QStringLiteral("1|200|Podložka|1,005|4.02|2,000|12,00"));
    // The last line carries the two value totals and no quantities. They equal those of the detail
    // report, as both read the same work rows.
    EXPECT_EQ(lineWith(lines, QStringLiteral("S K U P A J :")), QStringLiteral("S K U P A J :|24,02|46,00"));
}

TEST_F(ProductReportTest, CriteriaNameTheKindAndTheCodeRangeWithTheWholeNames)
{
    ProductTurnoverOptions o;
    o.kind = 31;
    o.mark = QStringLiteral("I");
    o.firstCode = QStringLiteral("123");
    o.lastCode = QStringLiteral("200");
    ASSERT_EQ(prepare(context_, o), PassOutcome::Completed);
    const QStringList lines = print(reports::izpisArtikliPromet(o));
    EXPECT_EQ(lineWith(lines, QStringLiteral("Kriteriji")),
              QStringLiteral("Kriteriji izpisa:|Vrsta prometa: 31 DOBAVNICA"));
    // The criteria print the full product name with its inner spaces, whereas the rows show the
    // short name "Vijak".
    EXPECT_NE(lineWith(lines, QStringLiteral("Od izdelka: 123 Vijak               M8 pocinkan")), QString());
    EXPECT_NE(lineWith(lines, QStringLiteral("Do izdelka: 200 Podložka")), QString());
    o.byGroups = true;  // codes typed but not applied
    const QStringList groups = print(reports::izpisArtikliPrometSumarno(o));
    // indexOf() wants a whole line equal to "Od izdelka:", so it proves that no code follows the
    // caption. lineWith() would also accept a line with a code. No new pass is needed, since the
    // criteria come from the options.
    EXPECT_NE(groups.indexOf(QStringLiteral("Od izdelka:")), -1) << groups.join(u'\n').toStdString();
}

TEST_F(ProductReportTest, AnEmptyWorkFilePrintsOnePageWithHeadingsEmptyTotalsAndCriteria)
{
    ProductTurnoverOptions o;
    o.from = may(9);
    o.to = may(1);
    ASSERT_EQ(prepare(context_, o), PassOutcome::Completed);
    for (bool summary : {false, true}) {
        const QStringList lines =
            print(summary ? reports::izpisArtikliPrometSumarno(o) : reports::izpisArtikliPromet(o));
        EXPECT_EQ(pageCount_, 1) << summary;
        EXPECT_NE(lineWith(lines, QStringLiteral("EAN koda")), QString()) << summary;
        // The detail report spells the word "S k u p a j :" and the summary "S K U P A J :".
        // Without spaces and in capitals both are "SKUPAJ:", and the exact match shows that no
        // figure stands beside it.
        EXPECT_EQ(lineWith(lines, QStringLiteral("S ")).remove(u' ').toUpper(), QStringLiteral("SKUPAJ:")) << summary;
        EXPECT_NE(lineWith(lines, QStringLiteral("Vse vrste prometa")), QString()) << summary;
    }
}

}  // namespace test_productturnover
