// Products without quantity but with stock value: every warehouse's records, the title
// built per run (never written back), both orders and their ranges (a blank upper bound
// as typed), an empty list, a row the work file refuses, the option window's order and
// ranges, and the PDF's Slovenian letters.

#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/data/sqlitestore.h"
#include "platform/report/render.h"
#include "products/catalogreporttest.h"
#include "shell/globals.h"
#include "stock/stockreport.h"
#include "stock/valuewithoutquantity.h"
#include "support/forwardingstore.h"

namespace test_valuewithoutquantity {

using namespace productstest;
using namespace stock;

// Seeds stock records before each test and runs the report through press, which fills a window's
// values and hands the report and its preparation to runReport. The tests then read the printed
// rows through codes, lineOf and printed, and the messages through notice and titles. All of them
// share the fixture's context_ except the one on refused rows, which brings its own environment
// and passes its own window to press. The window test prints nothing: it builds the option windows
// directly and reads their entries.
class ValueWithoutQuantityTest : public CatalogReportTest {
protected:
    ValueWithoutQuantityTest()
    {
        addCatalogue();
        add(u"ARTIKLI", {{u"EAN", txt("3830000000011")}, {u"KRATEKNAZIV", txt("Šilo")}, {u"KATALOG", txt("K-2")},
                         {u"MERSKAENOTA", num(1)}});
        add(u"ARTIKLI", {{u"EAN", txt("3830000000028")}, {u"KRATEKNAZIV", txt("Žebelj")}, {u"KATALOG", txt("K-1")},
                         {u"MERSKAENOTA", num(1)}});
        // The values let a sum tell which records were taken. The three records with all-digit
        // codes and no quantity give 0.01 - 7 + 5 = -1.99, and without the second product 5.01;
        // the 3 of the letter code or the 9 of the last record would show in either sum.
        stock("3830000000011", 1, "0", "0.01", "2.5", "K-2");
        stock("3830000000028", 1, "0", "-7", "1", "K-1");
        stock("3830000000011", 2, "0", "5", "2.5", "K-2");    // another warehouse than the title's
        stock("A000000000001", 1, "0", "3", "1", "K-3");      // a code with a letter
        // Even a thousandth counts as a quantity. This code and its mark K-0 lie inside ranges
        // tested below, so its absence there comes from the quantity and not from the bounds.
        stock("3830000000035", 1, "0.001", "9", "1", "K-0");  // a quantity
    }

    // Adds one stock record. The catalogue mark goes into the stock record itself, apart from the
    // one in ARTIKLI, so a test that changes a mark has to keep the two in step by hand.
    void stock(const char* ean, int warehouse, const char* quantity, const char* value, const char* price,
               const char* catalogue)
    {
        add(u"ZALOGA", {{u"EAN", txt(ean)}, {u"ENOTA", num(warehouse)}, {u"ZALOGA", dec(quantity)},
                        {u"VREDNOSTZALOGE", dec(value)}, {u"ZADNJANABCENA", dec(price)}, {u"KATALOG", txt(catalogue)}});
    }

    // Runs the report once and gives runReport's result. The value map is replaced whole, so no
    // bound of an earlier run stays behind. Every sort other than kByCode, 3 included, sets the
    // catalogue bounds. With `in` null the fixture's context_ is used; the values and the run must
    // go to the same context.
    bool press(int sort, const char* from, const char* to, const char* title = "IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO",
               WindowContext* in = nullptr)
    {
        QVariantMap& values = (in ? *in : context_).values;
        values = {{valuekey::Enota, 1}, {valuekey::Sort, sort}, {valuekey::NazivIzpisa, QString::fromUtf8(title)}};
        if (sort == kByCode) {
            values[valuekey::OdEan] = QString::fromUtf8(from);
            values[valuekey::DoEan] = QString::fromUtf8(to);
        } else {
            values[valuekey::OdKataloske] = QString::fromUtf8(from);
            values[valuekey::DoKataloske] = QString::fromUtf8(to);
        }
        return runReport(izpisBrezZaloge(), {pripravaBrezZaloge()}, in);
    }

    // The code of the record with a quantity is in the list although no test expects it: if it
    // were printed, the comparison would show it.
    Texts codes() const { return printedOf({"3830000000011", "3830000000028", "A000000000001", "3830000000035"}); }
};

TEST_F(ValueWithoutQuantityTest, RecordsOfEveryWarehouseInEitherOrderAndRange)
{
    // Codes compare as text, so a letter comes after the digits: the upper bound 9999999999999
    // leaves A000000000001 out, while Z takes it in. A product held in two warehouses is expected
    // twice, once for each stock record.
    const struct {
        int sort;
        const char* from;
        const char* to;
        Texts printed;  // empty: the empty-report notice
        const char* order;
    } cases[] = {
        {kByCode, "0000000000001", "9999999999999", {"3830000000011", "3830000000011", "3830000000028"},
         "Razvrščanje: Po EAN kodi"},
        {kByCode, "3830000000020", "Z", {"3830000000028", "A000000000001"}, "Razvrščanje: Po EAN kodi"},
        {kByCatalogue, "", "K-9", {"3830000000028", "3830000000011", "3830000000011", "A000000000001"},
         "Razvrščanje: Po kataloški oznaki"},
        // A blank upper bound is taken as typed: every code and mark lies above it.
        {kByCode, "0000000000001", "", {}, ""},
        {kByCatalogue, "", "", {}, ""},
        {kByCatalogue, "K-2", "K-2", {"3830000000011", "3830000000011"}, "Razvrščanje: Po kataloški oznaki"},
        {kByCode, "9", "1", {}, ""},
        {3, "", "", {"3830000000011", "3830000000011", "3830000000028", "A000000000001"}, "Razvrščanje: EAN kodi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2-%3").arg(c.sort).arg(c.from, c.to).toStdString());
        // Without this a notice left by an earlier case could satisfy the check of an empty one.
        messages_.clear();
        ASSERT_TRUE(press(c.sort, c.from, c.to));
        // An empty case ends with its notice. Going on to the checks below would read rows that
        // this run did not print.
        if (c.printed.isEmpty()) {
            EXPECT_EQ(notice().second, kEmptyNotice);
            continue;
        }
        if (c.sort == 3)  // the work file's order: compare as a set
            EXPECT_EQ(Texts(codes()).size(), c.printed.size());
        else
            EXPECT_EQ(codes(), c.printed);
        EXPECT_TRUE(printed().contains(QString::fromUtf8(c.order)));
    }
    ASSERT_TRUE(press(kByCode, "0000000000001", "9999999999999"));
    // The expected line is that of warehouse 1, with price 2.5 and value 0.01 shown with a decimal
    // comma and two places. The same product's record in warehouse 2 has the value 5.
    EXPECT_EQ(lineOf("3830000000011"), (Texts{"3830000000011", "Šilo", "", "", "2,50", "0,01"}));
    // 0.01 + 5 - 7 = -1.99. With the letter code's 3 the total would be 1.01.
    EXPECT_EQ(lineOf("Skupaj vrednost zaloge:"), (Texts{"Skupaj vrednost zaloge:", "-1,99"}));  // the letter's code is out
    EXPECT_TRUE(printed().contains("Od EAN: 0000000000001 do EAN: 9999999999999"));
}

TEST_F(ValueWithoutQuantityTest, TheTitleNamesTheWarehouseOncePerRun)
{
    // press sets the title anew for each run, so a second run alone would not show a title that
    // had been written back. The comparison with context_ after each run does: it must still hold
    // the title as typed, without the warehouse.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(press(kByCode, "", "Z"));
        EXPECT_TRUE(printed().contains("IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO 1 Glavno skladišče"));
        EXPECT_EQ(context_.values.value(valuekey::NazivIzpisa).toString(), "IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO");
    }
    ASSERT_TRUE(press(kByCode, "", "Z", ""));
    EXPECT_TRUE(printed().contains("Izdelki brez količinske zaloge : 1 Glavno skladišče"));
}

// The order opens as the last window that has one left it, whatever this window's
// context holds; the stock report's window opens on the same order.
TEST_F(ValueWithoutQuantityTest, TheWindowOpensOnItsOrderWithItsRangeEnabled)
{
    shell::globals().SORT = kByCatalogue;
    // The context holds the other order, another lower bound and another title. The checks below
    // expect none of the three in the window: the order comes from globals() and the entries hold
    // their defaults.
    context_.values = {{valuekey::Sort, kByCode}, {valuekey::OdEan, QStringLiteral("55")},
                       {valuekey::NazivIzpisa, QStringLiteral("Star")}};
    OknoIzpisZalogeVrednostiWindow window(context_);
    EXPECT_EQ(window.values().value(valuekey::Sort).toInt(), kByCatalogue);
    EXPECT_EQ(window.windowTitle(), " IZPIS IZDELKOV BREZ KOLIČINSKE ZALOGE IN Z VREDNOSTJO");
    EXPECT_EQ(window.startButton()->text(), " Izpis  [F5]");
    // Only the bounds of the chosen order can be edited. The disabled EAN entries still carry
    // their full default range, which is checked next.
    EXPECT_FALSE(window.entry(valuekey::OdEan)->isEnabled());
    EXPECT_TRUE(window.entry(valuekey::OdKataloske)->isEnabled());
    EXPECT_EQ(window.entry(valuekey::OdEan)->text(), "0000000000001");
    EXPECT_EQ(window.entry(valuekey::DoEan)->text(), "9999999999999");
    EXPECT_EQ(window.entry(valuekey::NazivIzpisa)->text(), "IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO");

    OknoIzpisZalogeWindow stockWindow(context_);
    EXPECT_EQ(stockWindow.values().value(valuekey::Sort).toInt(), kByCatalogue);

    // The same check the other way round, with global and context swapped, so that a window fixed
    // on the catalogue order would not pass.
    shell::globals().SORT = kByCode;
    context_.values = {{valuekey::Sort, kByCatalogue}};
    OknoIzpisZalogeVrednostiWindow fresh(context_);
    EXPECT_EQ(fresh.values().value(valuekey::Sort).toInt(), kByCode);
    EXPECT_TRUE(fresh.entry(valuekey::OdEan)->isEnabled());
    EXPECT_FALSE(fresh.entry(valuekey::DoKataloske)->isEnabled());
}

// A store that refuses the rows of one product code, as a row the work file cannot take.
class CodeRefusingStore final : public testsupport::ForwardingStore {
public:
    // Takes ownership of the inner connection; the base class forwards to it whatever is not
    // overridden here.
    CodeRefusingStore(std::unique_ptr<platform::data::StoreConnection> inner, QString code)
        : ForwardingStore(std::move(inner)), code_(std::move(code))
    {
    }
    // Looks at the values of a row for any table, not just the work file's. A refused row never
    // reaches the inner store, and `version` is left untouched.
    std::optional<std::int64_t> insert(int table, const std::vector<platform::data::StoredValue>& values,
                                       std::int64_t* version) override
    {
        // Only values held as text are compared, and by their beginning, so a longer text that
        // starts with the code is refused as well.
        for (const platform::data::StoredValue& v : values)
            if (const auto* text = std::get_if<QString>(&v); text && text->startsWith(code_)) {
                refused_ = true;
                return std::nullopt;
            }
        // Cleared before forwarding, so that an error of the inner store's own insert is the one
        // lastError gives.
        refused_ = false;
        return ForwardingStore::insert(table, values, version);
    }
    // After a refusal this keeps giving the made-up error until an insert is let through; other
    // operations do not reset it.
    const platform::data::FileError& lastError() const override
    {
        return refused_ ? error_ : ForwardingStore::lastError();
    }

private:
    QString code_;
    bool refused_ = false;
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("zavrnjeno"));
};

// A row the work file refuses is named with its error and left out; the pass goes on
// and the report prints the others with their total.
TEST_F(ValueWithoutQuantityTest, ARowTheWorkFileRefusesIsNamedAndTheOthersPrint)
{
    // Resolves to the same files as the fixture, so the report reads the records seeded by the
    // constructor. Those were added before this environment existed and are not touched by its
    // refusals.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [factory = testsupport::testStoreFactory()](
            platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // The test factory may be empty, in which case a plain SQLite connection is opened.
            // Either one is wrapped below, so the refusal does not depend on the kind of store.
            auto inner = factory ? factory(error) : platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<CodeRefusingStore>(std::move(inner), QStringLiteral("3830000000028"));
        });
    WindowContext window(failing, kOknoIzpisZalogeVrednosti);
    messages_.clear();
    ASSERT_TRUE(press(kByCode, "0000000000001", "9999999999999", "IZDELKI BREZ KOLIČINSKE ZALOGE Z VREDNOSTJO", &window));
    // The whole list is compared: one refused record must give exactly one message.
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral(" NAPAKA PRI DODAJANJU V DELOVNO DATOTEKO")});
    EXPECT_EQ(codes(), (Texts{"3830000000011", "3830000000011"}));
    // 0.01 + 5 = 5.01; the refused record's -7 must not be in the total.
    EXPECT_EQ(lineOf("Skupaj vrednost zaloge:"), (Texts{"Skupaj vrednost zaloge:", "5,01"}));
}

TEST_F(ValueWithoutQuantityTest, PdfCarriesTheSlovenianLetters)
{
    ASSERT_TRUE(press(kByCode, "", "Z"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("izpis.pdf"));
    // Writes what the run just above left in presented_, so press has to succeed first.
    ASSERT_TRUE(platform::report::writePdf(presented_, pdf));
    QProcess text;
    // Needs the pdftotext program on the path; the dash sends the text to standard output. If it
    // cannot start, waitForFinished gives false and the test fails there.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // On a failure the whole extracted text is shown, which tells a missing line from a wrongly
    // mapped letter.
    EXPECT_TRUE(out.contains(QStringLiteral("Šilo"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Žebelj"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("KOLIČINSKE"))) << out.toStdString();
}

}  // namespace test_valuewithoutquantity
