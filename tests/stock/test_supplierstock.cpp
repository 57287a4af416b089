// The stock of a supplier's products: the rows of both preparations as tables of cases
// (the newest receipt's number, quantity 0 and -2, other kinds, warehouses, periods and
// suppliers, codes naming their supplier or not, a missing stock record or product told
// by its code), both
// prints (lines, group footers with names and sums, the total, an empty work file, the
// title), the option window's proposals, and runs: two at once, a cancelled one.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include "platform/report/pass.h"
#include "platform/report/render.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/catalogreporttest.h"
#include "products/productreportfields.h"
#include "stock/supplierstock.h"
#include "support/waiting.h"

namespace test_supplierstock {

using namespace productstest;
using namespace stock;

// Checks how a supplier's stock is gathered into the work file WZALOGA, printed and listed. The
// fixture writes partners, products, stock and documents through the file layer. From there
// prepare() runs one preparation and reads back its rows, print() runs a preparation followed by
// its report, and the last tests drive the option window and SupplierStockRun through the event
// loop. The flag PodgrupaDobavitelj decides the path throughout: 0 goes by the supplier's
// documents, 1 by the product codes. Records must be in place before a preparation starts, and
// whatever a test leaves in messages_ counts in its next check of messages.
platform::DayNumber day(int year, int month, int d)
{
    return platform::dayFromCivil(year, month, d);
}

using testsupport::waitFor;

// One row of WZALOGA as the cases compare it. The quantity is text with three decimals, so a case
// fixes the sign and the scale together: -2 has to read "-2.000".
struct Row {
    QString ean;
    // The warehouse when prepared by documents, but the product group when prepared by codes:
    // 0701200000004 gives 7 here although its stock lies in warehouse 1.
    std::int64_t unit;
    QString quantity;
    // The number of the receipt that brought the product in; 0 when the preparation goes by
    // product codes, where no document is involved.
    std::int64_t document;  // ZALOGAOTVORITEV
    friend bool operator==(const Row&, const Row&) = default;
    // Lets GoogleTest print a failed row as code/unit/quantity/document instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Row& r)
    {
        return os << r.ean.toStdString() << "/" << r.unit << "/" << r.quantity.toStdString() << "/" << r.document;
    }
};
using Rows = std::vector<Row>;

// Holds the records and helpers that the tests share. The base class supplies the context, the
// collected messages and the last presented report. GoogleTest builds a new fixture for each test,
// so a test calls addDocuments() or addCodes() itself when it needs those records.
class SupplierStockTest : public CatalogReportTest {
protected:
    SupplierStockTest()
    {
        addCatalogue();
        // The print's title does not depend on this name: print() hands the supplier's name over
        // as an argument, so a test can print supplier 12 under another one.
        add(u"SFPARTN", {{u"SIFRA", num(12)},
                         {u"NAZIV", txt("ABC")},
                         {u"NAZIV2", txt("Žerjav d.o.o.")},
                         {u"NASLOV", txt("Cesta 5")},
                         {u"KRAJ", txt("Celje")}});
        add(u"SFPARTN", {{u"SIFRA", num(40)}, {u"NAZIV", txt("Drugi")}});
    }

    void product(const char* ean, const char* name)
    {
        add(u"ARTIKLI", {{u"EAN", txt(ean)}, {u"NAZIV", txt(name)}, {u"KATALOG", txt("K-")}, {u"MERSKAENOTA", num(1)}});
    }

    // Value and price default to 0 for the cases where only the quantity, or the mere presence of
    // a stock record, decides the result.
    void stock(const char* ean, int warehouse, const char* quantity, const char* value = "0", const char* price = "0")
    {
        add(u"ZALOGA", {{u"EAN", txt(ean)},
                        {u"ENOTA", num(warehouse)},
                        {u"ZALOGA", dec(quantity)},
                        {u"VREDNOSTZALOGE", dec(value)},
                        {u"ZADNJANABCENA", dec(price)}});
    }

    // Writes one document as a header in DOKUMENT and one line in DOKPROME for each code. Header
    // and lines repeat the same sale type, mark, kind, number and warehouse, which is what ties
    // them together. The partner stands on the header only, so a line's supplier can be found only
    // through its header.
    void document(int kind, const char* mark, int warehouse, int partner, int number, platform::DayNumber date,
                  std::initializer_list<const char*> eans)
    {
        // Header IDs count up across the whole test, so two documents never share one.
        add(u"DOKUMENT", {{u"ID", num(++id_)},
                          {u"VRSTAPRODAJE", txt("V")},
                          {u"OZNAKADOKUMENTA", txt(mark)},
                          {u"VRSTAPROMETA", num(kind)},
                          {u"STEVILKADOKUMENTA", num(number)},
                          {u"ENOTA", num(warehouse)},
                          {u"DATUMDOKUMENTA", num(date)},
                          {u"PARTNER", num(partner)}});
        int item = 0;
        // Lines are numbered from 1 in the order of the list, which keeps two lines of one
        // document apart.
        for (const char* ean : eans)
            add(u"DOKPROME", {{u"VRSTAPRODAJE", txt("V")},
                              {u"OZNAKADOKUMENTA", txt(mark)},
                              {u"VRSTAPROMETA", num(kind)},
                              {u"STEVILKADOKUMENTA", num(number)},
                              {u"ENOTA", num(warehouse)},
                              {u"POSTAVKADOKUMENTA", num(++item)},
                              {u"EAN", txt(ean)},
                              {u"KOLICINA", dec("1")},
                              {u"DATUMDOKUMENTA", num(date)}});
    }

    // The supplier 12's documents of 2026 and what their products hold.
    void addDocuments()
    {
        // These nine get a catalogue record. 3830000000066 gets no stock record below, while
        // 3830000000104 gets stock but no catalogue record, so each kind of gap has its own
        // product.
        for (const char* ean : {"3830000000011", "3830000000028", "3830000000035", "3830000000042", "3830000000059",
                                "3830000000066", "3830000000073", "3830000000080", "3830000000097"})
            product(ean, "Izdelek ČŠŽ");
        stock("3830000000011", 1, "5", "10", "2");
        stock("3830000000028", 1, "0", "3");
        // A negative quantity still counts as stock held. The price has six decimals so that the
        // print has something to round: 2.123456 becomes 2,1235.
        stock("3830000000035", 1, "-2", "-4", "2.123456");
        stock("3830000000042", 1, "4");
        // In stock in both warehouses but received only in warehouse 2, so its absence from
        // warehouse 1's rows is due to the document's warehouse and not to missing stock.
        stock("3830000000059", 1, "3");
        stock("3830000000059", 2, "3");
        stock("3830000000073", 1, "1");
        stock("3830000000080", 1, "1");
        stock("3830000000097", 1, "6", "6", "1");
        stock("3830000000104", 1, "1");  // not in the catalogue
        // One receipt with four outcomes: the first product gives a row, the second holds quantity
        // 0 and is passed over in silence, the third has no stock record and the fourth no
        // catalogue record; these last two are each told in a message.
        document(11, "N", 1, 12, 5, day(2026, 3, 3),
                 {"3830000000011", "3830000000028", "3830000000066", "3830000000104"});
        // Newer than receipt 5 and also carrying 3830000000011, so that product must show 7
        // whenever May lies in the period, and 5 when only March does.
        document(11, "N", 1, 12, 7, day(2026, 5, 10), {"3830000000035", "3830000000011"});
        // Later in date and higher in number than receipt 7, yet of kind 13: the row for
        // 3830000000011 must still say 7, not 9.
        document(13, "N", 1, 12, 9, day(2026, 5, 12), {"3830000000011"});
        document(31, "I", 1, 12, 20, day(2026, 6, 1), {"3830000000042"});
        document(11, "N", 2, 12, 30, day(2026, 6, 1), {"3830000000059"});
        // Dated in the year before, so its product appears only when the period is blank.
        document(11, "N", 1, 12, 2, day(2025, 12, 10), {"3830000000073"});
        document(11, "N", 1, 40, 3, day(2026, 2, 1), {"3830000000080"});
        // Kind 19 counts as well as kind 11. The eight digits check that the number passes through
        // the work file and the list uncut.
        document(19, "N", 1, 12, 12345678, day(2026, 1, 1), {"3830000000097"});
        // Partner 0 is a choice of its own: supplier 12 must not get 3830000000042 from here,
        // while supplier 0 gets exactly this document's product.
        document(11, "N", 1, 0, 44, day(2026, 4, 1), {"3830000000042"});  // no supplier
    }

    // Products whose codes name their group (1 and 2) and supplier (3 to 5).
    void addCodes()
    {
        // Reading 0201200000001: "02" is group 2 and "012" supplier 12. In 0112000000005 the same
        // places give group 1 and supplier 120, and in 0200000000010 supplier 0. Group 10 is
        // written before group 7, so the expected order of the rows cannot come from the order of
        // writing.
        const struct {
            const char* ean;
            int warehouse;  // 0: no stock record
            const char* quantity;
            const char* value;
        } rows[] = {
            {"0201200000001", 1, "3", "6"},   {"0201200000002", 1, "1", "0"}, {"1001200000003", 1, "2", "5"},
            {"0701200000004", 1, "1", "1.5"}, {"0112000000005", 1, "5", "5"}, {"0201200000006", 0, "", ""},
            {"0201200000007", 1, "0", "1"},   {"0201200000008", 2, "4", "4"}, {"020A100000009", 1, "1", "1"},
            {"0200000000010", 1, "1", "1"},
        };
        for (const auto& r : rows) {
            product(r.ean, "Koda");
            // The price is 2 throughout, while the value is given apart from it. Product
            // 0201200000002 holds 1 piece with a value of 0, which shows that the print takes the
            // stored value and does not multiply.
            if (r.warehouse)
                stock(r.ean, r.warehouse, r.quantity, r.value, "2");
        }
    }

    // Builds the values that the option window would hand on. A period of 0 to 0 means no limit by
    // date, and byCode becomes the 0 or 1 that prepare() and print() read back to choose their
    // procedure.
    QVariantMap choice(int supplier, platform::DayNumber from, platform::DayNumber to, bool byCode,
                       int warehouse = 1) const
    {
        return {{supplierkey::EnotaVnos, warehouse},
                {supplierkey::OdSifreStranke, supplier},
                {supplierkey::OdDatuma, qlonglong{from}},
                {supplierkey::DoDatuma, qlonglong{to}},
                {supplierkey::PodgrupaDobavitelj, int(byCode)}};
    }

    // Runs the preparation in the test's context and reads the rows it left, with their
    // document numbers as the row's field holds them.
    Rows prepare(const QVariantMap& values)
    {
        const platform::report::ProcessProcedure p = values.value(supplierkey::PodgrupaDobavitelj).toInt()
                                                         ? procesDobaviteljMerkotnijaPriprava()
                                                         : procesDobaviteljPriprava();
        // Runs the procedure without a window. What it reads and opens has to be set before
        // start(), and the work file may be read only after wait() has returned the outcome.
        platform::report::PassController pass(context_.data(), p.procedure, p.progress, p.run, values);
        pass.setReads(p.reads);
        pass.setOpens(p.opens);
        pass.start();
        EXPECT_EQ(pass.wait(), platform::report::PassOutcome::Completed);
        Rows rows;
        platform::data::FileAccess& w = file(u"WZALOGA");
        EXPECT_EQ(w.open(), platform::data::Status::Ok);
        // Positions before the first record in key order, then steps until next() returns anything
        // but Ok. If the positioning itself fails, the loop is not entered and the rows stay
        // empty.
        platform::data::Status read = w.setToStart(u"WZALOGA:SIFRAKLJUC");
        while (read == platform::data::Status::Ok && (read = w.next()) == platform::data::Status::Ok) {
            const QString ean = platform::clipped(w.record().text(u"EAN"));
            rows.push_back({ean, w.record().integer(u"ENOTA"),
                            QString::fromStdString(w.record().decimal(u"ZALOGA").toString(3)),
                            w.record().decimal(u"ZALOGAOTVORITEV").toInt64()});
        }
        (void)w.close();
        return rows;
    }

    bool print(const QVariantMap& values, const char* supplierName = "ABC")
    {
        // The choice travels twice: in the context for the preparation, and in SupplierPrint for
        // the report's title. Preparation and report are picked by the same flag, because the unit
        // field holds a warehouse in one and a group in the other.
        context_.values = values;
        SupplierPrint p;
        p.warehouse = std::uint16_t(values.value(supplierkey::EnotaVnos).toUInt());
        p.supplier = values.value(supplierkey::OdSifreStranke).toUInt();
        p.supplierName = QString::fromUtf8(supplierName);
        const bool byCode = values.value(supplierkey::PodgrupaDobavitelj).toInt() != 0;
        return runReport(byCode ? izpisZalogeMerkotinjaDobavitelja(p) : izpisZalogeDobavitelja(p),
                         {byCode ? procesDobaviteljMerkotnijaPriprava() : procesDobaviteljPriprava()});
    }

    // The lists open now.
    static std::vector<platform::ui::ListView*> lists()
    {
        std::vector<platform::ui::ListView*> out;
        // Visibility is checked because Qt keeps a closed window among the top-level widgets until
        // it is deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                out.push_back(v);
        return out;
    }

    // What a missing record says: "35-" and the file layer's text.
    static QString notFound()
    {
        // Taken from the file layer, so the expected messages follow its code and wording.
        const platform::data::FileError e = platform::data::makeFileError(platform::data::RecordNotFound);
        return QString::number(e.code) + u'-' + e.text;
    }
    std::vector<std::pair<QString, QString>> shownTexts() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& m : messages_.shown())
            out.emplace_back(m.title, m.text);
        return out;
    }

    // Last document ID given out; document() raises it before use.
    int id_ = 0;
};

TEST_F(SupplierStockTest, ByDocumentsAProductOnceWithItsNewestReceiptWhenItHoldsStock)
{
    addDocuments();
    // The cases run one after another on the same records. The last one expects a single row right
    // after one with four, so a preparation must not leave an earlier one's rows in the work file.
    const struct {
        const char* name;
        platform::DayNumber from, to;
        Rows rows;
    } cases[] = {
        // Kind 13 and the older receipt come later in the walk; quantity 0, the delivery
        // note, the other warehouse, no stock record, no product, the other supplier: no row.
        // A number beyond 6 digits stays whole.
        {"2026",
         day(2026, 1, 1),
         day(2026, 12, 31),
         {{"3830000000011", 1, "5.000", 7},
          {"3830000000035", 1, "-2.000", 7},
          {"3830000000097", 1, "6.000", 12345678}}},
        {"blank period",
         0,
         0,
         {{"3830000000011", 1, "5.000", 7},
          {"3830000000035", 1, "-2.000", 7},
          {"3830000000073", 1, "1.000", 2},
          {"3830000000097", 1, "6.000", 12345678}}},
        {"March only", day(2026, 3, 1), day(2026, 3, 31), {{"3830000000011", 1, "5.000", 5}}},
    };
    // Receipt 5 of each period: its product without a stock record, then its product that
    // the catalogue does not hold, each told by its code (and the document).
    const std::vector<std::pair<QString, QString>> told = {
        {QStringLiteral(" BRANJE ZALOGE"), QStringLiteral("Oznaka napake: ") + notFound() + "|Izdelek: 3830000000066"},
        {QStringLiteral(" BRANJE IZDELKA"),
         QStringLiteral(" Oznaka napake: ") + notFound() + "|Izdelek: 3830000000104| Dokument: V  N  11  5"},
    };
    // The messages are the same in each case because receipt 5, dated 3 March 2026, falls within
    // all three periods. They are cleared first, since shownTexts() returns everything collected
    // so far.
    for (const auto& c : cases) {
        messages_.clear();
        EXPECT_EQ(prepare(choice(12, c.from, c.to, false)), c.rows) << c.name;
        EXPECT_EQ(shownTexts(), told) << c.name;
    }
    messages_.clear();
    // Each row keeps its product's name: the list sorts by it in the work file.
    platform::data::FileAccess& w = file(u"WZALOGA");
    ASSERT_EQ(w.open(), platform::data::Status::Ok);
    ASSERT_EQ(w.setToStart(u"WZALOGA:SIFRAKLJUC"), platform::data::Status::Ok);
    int named = 0;
    while (w.next() == platform::data::Status::Ok) {
        EXPECT_EQ(platform::clipped(w.record().text(u"NAZIV")), QStringLiteral("Izdelek ČŠŽ"));
        ++named;
    }
    EXPECT_EQ(named, 1);  // the last preparation's row
    (void)w.close();
    // Supplier 40 has one document, and it belongs to warehouse 1; asked for warehouse 2 the
    // preparation completes with no rows.
    EXPECT_EQ(prepare(choice(40, 0, 0, false, 2)), Rows{});
    // No supplier chosen: the documents without a partner.
    EXPECT_EQ(prepare(choice(0, 0, 0, false)), (Rows{{"3830000000042", 1, "4.000", 44}}));
}

TEST_F(SupplierStockTest, ByProductCodesTheSupplierOfCharactersThreeToFiveAndTheGroupOfOneAndTwo)
{
    addCodes();
    const struct {
        int supplier;
        Rows rows;
    } cases[] = {
        {12,
         {{"0201200000001", 2, "3.000", 0},
          {"0201200000002", 2, "1.000", 0},
          {"0701200000004", 7, "1.000", 0},
          {"1001200000003", 10, "2.000", 0}}},
        {0, {{"0200000000010", 2, "1.000", 0}}},
        {1, {}},  // "0A1" names no supplier
        {120, {{"0112000000005", 1, "5.000", 0}}},
    };
    // The messages are not cleared between the suppliers, so the check after the loop also proves
    // that suppliers 0, 1 and 120 told nothing.
    for (const auto& c : cases)
        EXPECT_EQ(prepare(choice(c.supplier, 0, 0, true)), c.rows) << c.supplier;
    // Supplier 12's products without a stock record in warehouse 1 (none at all, or only in
    // warehouse 2) are told by their codes; quantity 0 is not.
    const std::vector<std::pair<QString, QString>> told = {
        {QStringLiteral(" BRANJE ZALOGE"), QStringLiteral("Oznaka napake: ") + notFound() + "|Izdelek: 0201200000006"},
        {QStringLiteral(" BRANJE ZALOGE"), QStringLiteral("Oznaka napake: ") + notFound() + "|Izdelek: 0201200000008"},
    };
    EXPECT_EQ(shownTexts(), told);
}

TEST_F(SupplierStockTest, ProductCodesNameTheirSupplierByThreeDigits)
{
    // Group and supplier are read independently: "010A1" has group 1 without a supplier, "A1012"
    // supplier 12 with group 0. No supplier differs from supplier 0, which "99000" names, and
    // "0101" is too short to name one.
    const struct {
        const char* code;
        std::optional<std::uint32_t> supplier;
        std::uint16_t group;
    } cases[] = {
        {"0101200000001", 12, 1}, {"0112000000003", 120, 1}, {"0A1", std::nullopt, 0}, {"010A1", std::nullopt, 1},
        {"99000", 0, 99},         {"0101", std::nullopt, 1}, {"A1012", 12, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(supplierOfProductCode(QString::fromUtf8(c.code)), c.supplier) << c.code;
        EXPECT_EQ(groupOfProductCode(QString::fromUtf8(c.code)), c.group) << c.code;
    }
}

TEST_F(SupplierStockTest, DocumentsPrintLinesOfTheWarehouseAndTheTotal)
{
    addDocuments();
    ASSERT_TRUE(print(choice(12, day(2026, 1, 1), day(2026, 12, 31), false)));
    // The cells are warehouse, code, name, quantity, price and value.
    EXPECT_EQ(lineOf("3830000000011"), (Texts{"1", "3830000000011", "Izdelek ČŠŽ", "5,000", "2,0000", "10,00"}));
    // The value is the stored -4, not -2 times 2.123456, which would print as -4,25.
    EXPECT_EQ(lineOf("3830000000035"), (Texts{"1", "3830000000035", "Izdelek ČŠŽ", "-2,000", "2,1235", "-4,00"}));
    // The sum of the three rows' values: 10 - 4 + 6 = 12.
    EXPECT_EQ(lineOf("Skupaj vrednost zaloge:"), (Texts{"Skupaj vrednost zaloge:", "12,00"}));
    const Texts all = printed();
    EXPECT_TRUE(all.contains("Enota"));
    EXPECT_TRUE(all.contains("Zaloga izdelkov za izbranega dobavitelja: ABC 1 Glavno skladišče"));
    EXPECT_TRUE(all.contains("1 od 1"));
    // A second run builds its own title.
    ASSERT_TRUE(print(choice(12, 0, 0, false, 2), "ABC"));
    EXPECT_TRUE(printed().contains("Zaloga izdelkov za izbranega dobavitelja: ABC 2 Trgovina Kranj"));
}

TEST_F(SupplierStockTest, GroupsCloseWithTheirNamesAndSumsBeforeTheTotal)
{
    addCodes();
    // The groups add up to 6 + 0 = 6,00, then 1,50, then 5,00, and the total to 12,50. A group
    // with a single line therefore shows its amount twice, once in the line and once in the
    // footer.
    ASSERT_TRUE(print(choice(12, 0, 0, true)));
    // In group then code order: group 2 (a value of 0 blank), its footer, group 7 without a
    // record (a blank name), group 10.
    EXPECT_EQ(printedOf({"0201200000001", "0201200000002", "Barve in laki", "6,00", "0701200000004", "1,50",
                         "1001200000003", "Orodje", "5,00", "12,50"}),
              (Texts{"0201200000001", "6,00", "0201200000002", "Barve in laki", "6,00", "0701200000004", "1,50", "1,50",
                     "1001200000003", "5,00", "Orodje", "5,00", "12,50"}));
    // The first cell is the group here, where the print by documents has the warehouse. A value of
    // 0 leaves its cell blank.
    EXPECT_EQ(lineOf("0201200000002"), (Texts{"2", "0201200000002", "Koda", "1,000", "2,0000", ""}));
    EXPECT_EQ(lineOf("Orodje"), (Texts{"Orodje", "5,00"}));
    EXPECT_TRUE(printed().contains("Skupina"));
    EXPECT_FALSE(printed().contains("Enota"));
}

TEST_F(SupplierStockTest, AnEmptyWorkFilePrintsOnePageWithABlankTotal)
{
    ASSERT_TRUE(print(choice(40, 0, 0, false), "Drugi"));
    EXPECT_EQ(presented_.pageCount(), 1);
    // The total's label is still printed, with a blank amount instead of 0,00.
    EXPECT_EQ(lineOf("Skupaj vrednost zaloge:"), (Texts{"Skupaj vrednost zaloge:", ""}));
    EXPECT_TRUE(printed().contains("Vrednost zaloge"));
    // No rows is no reason for a notice here, unlike in the stock report, which answers an empty
    // result with kEmptyNotice.
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(SupplierStockTest, PdfCarriesTheSlovenianLetters)
{
    addDocuments();
    ASSERT_TRUE(print(choice(12, 0, 0, false), "Žaga Čuk"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("zaloga.pdf"));
    ASSERT_TRUE(platform::report::writePdf(presented_, pdf));
    QProcess text;
    // Reads the PDF back with the pdftotext program, which must be on the path: if it cannot
    // start, waitForFinished() returns false and the test fails. The option -layout keeps the
    // cells of a printed line together, and "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("dobavitelja: Žaga Čuk 1 Glavno skladišče"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Izdelek ČŠŽ"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("1 od 1"))) << out.toStdString();
}

TEST_F(SupplierStockTest, TheWindowProposesTheMainWarehouseNoSupplierAndThePeriod)
{
    shell::Globals& g = shell::globals();
    // The window takes its proposals from these globals while it is constructed, so they have to
    // be set first. A start date of 0 makes it propose 1 January of the current year, with today
    // as the end.
    g.OSNOVNAENOTA = 2;
    g.OdDatuma = 0;
    g.DoDatuma = 0;
    // Supplier 12 in the context must not become the proposal; the window still opens with
    // supplier 0.
    context_.values = {{supplierkey::OdSifreStranke, 12}};
    OknoZalogaIzbraniDobaviteljWindow window(context_);
    EXPECT_EQ(window.windowTitle(), " PREGLEDI IN IZPISI PROMETA - PARTNER");
    EXPECT_EQ(window.startButton()->text(), "Priprava na izpis  [F5]");
    EXPECT_EQ(window.values().value(supplierkey::EnotaVnos).toInt(), 2);
    EXPECT_EQ(products::codeListNameShown(window, supplierkey::EnotaVnos), "Trgovina Kranj");
    EXPECT_EQ(window.values().value(supplierkey::OdSifreStranke).toInt(), 0);
    const platform::DayNumber today = platform::today();
    EXPECT_EQ(window.values().value(supplierkey::OdDatuma).toLongLong(),
              day(platform::civilFromDay(today)->year, 1, 1));
    EXPECT_EQ(window.values().value(supplierkey::DoDatuma).toLongLong(), today);
    EXPECT_TRUE(window.entry(supplierkey::OdDatuma)->isEnabled());
    window.reject();

    // An earlier window's period stays; by product codes there is none.
    g.OdDatuma = day(2025, 2, 3);
    OknoZalogaIzbraniDobaviteljWindow again(context_);
    EXPECT_EQ(again.values().value(supplierkey::OdDatuma).toLongLong(), day(2025, 2, 3));
    again.reject();
    // The global start date still holds 3 February 2025, yet by product codes the window shows a
    // blank, disabled period, because that preparation does not look at dates.
    g.PodgrupaDobavitelj = 1;
    OknoZalogaIzbraniDobaviteljWindow byCode(context_);
    EXPECT_EQ(byCode.values().value(supplierkey::OdDatuma).toLongLong(), 0);
    EXPECT_EQ(byCode.entry(supplierkey::OdDatuma)->text(), "");
    EXPECT_FALSE(byCode.entry(supplierkey::OdDatuma)->isEnabled());
    EXPECT_FALSE(byCode.entry(supplierkey::DoDatuma)->isEnabled());
    byCode.reject();
}

TEST_F(SupplierStockTest, WithoutAWarehouseNothingIsPrepared)
{
    shell::globals().OSNOVNAENOTA = 9;  // no such warehouse
    OknoZalogaIzbraniDobaviteljWindow window(context_);
    window.show();
    // Qt gives the keyboard focus only within the active window, and the focus check below depends
    // on it.
    QApplication::setActiveWindow(&window);
    window.confirm();
    // Lets queued events run, so a list that was opened by mistake would be visible to the check.
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(lists().empty());
    // The supplier's name is not entered before the warehouse.
    QWidget* supplierName = window.findChild<QWidget*>(supplierkey::OdSifreStranke + QStringLiteral("/naziv"));
    QWidget* warehouseName = window.findChild<QWidget*>(supplierkey::EnotaVnos + QStringLiteral("/naziv"));
    ASSERT_TRUE(supplierName && warehouseName);
    supplierName->setFocus();
    // The focus may come back only through the event loop, so the test waits for it instead of
    // looking at once.
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == warehouseName; }));
    window.reject();
}

TEST_F(SupplierStockTest, TwoRunsAtOnceEachListItsOwnRows)
{
    addDocuments();
    addCodes();
    // By documents this run finds four products. The second, by codes for supplier 0, finds one
    // and starts while the first list is still open, so shared work rows would show up as wrong
    // counts.
    auto* first = new SupplierStockRun(context_, choice(12, 0, 0, false));
    bool firstListed = false;
    // Connected before start(), so the signal cannot be missed.
    QObject::connect(first, &SupplierStockRun::listOpened, [&firstListed] { firstListed = true; });
    first->start();
    ASSERT_TRUE(waitFor([&] { return firstListed; }));
    auto* second = new SupplierStockRun(context_, choice(0, 0, 0, true));
    bool secondListed = false;
    QObject::connect(second, &SupplierStockRun::listOpened, [&secondListed] { secondListed = true; });
    second->start();
    ASSERT_TRUE(waitFor([&] { return secondListed; }));
    const auto open = lists();
    ASSERT_EQ(open.size(), 2U);
    std::vector<QString> counts;
    for (auto* v : open) {
        // Pairs the controller's row count with the count shown in the window, so "4/4" also
        // proves that the label agrees with the list.
        counts.push_back(QString::number(v->controller().rowCount()) + u'/' +
                         v->window()->findChild<QLabel*>(QStringLiteral("supplierCount"))->text());
        EXPECT_EQ(v->window()->windowTitle(), "PROMET ZA IZBRANEGA PARTNERJA");
    }
    // Qt promises no order for the top-level widgets, so the counts are sorted before they are
    // compared.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<QString>{"1/1", "4/4"}));
    // The documents' list shows each row's document number whole.
    for (auto* v : open) {
        platform::ui::ListController& l = v->controller();
        // Only the list by documents has four rows; the other one has no document numbers to
        // check.
        if (l.rowCount() != 4)
            continue;
        QStringList numbers;
        for (int row = 0; row < l.rowCount(); ++row)
            numbers << l.cellText(row, 6).trimmed();
        // In the order of the codes: products ending in 11 and 35 came with receipt 7, 73 with
        // receipt 2 and 97 with receipt 12345678.
        EXPECT_EQ(numbers, (QStringList{"7", "7", "2", "12345678"}));
        // A click on DOK. sorts by the number, both ways.
        for (const QStringList& sorted :
             {QStringList{"2", "7", "7", "12345678"}, QStringList{"12345678", "7", "7", "2"}}) {
            // The first call sorts upwards, the second downwards. The order must be numeric:
            // compared as text, 12345678 would stand before 2.
            ASSERT_TRUE(l.sortByColumn(6));
            l.home();
            numbers.clear();
            for (int row = 0; row < l.rowCount(); ++row)
                numbers << l.cellText(row, 6).trimmed();
            EXPECT_EQ(numbers, sorted);
        }
    }
    // The windows belong to the process and not to the fixture; left open, they would be counted
    // by lists() in a later test.
    for (auto* v : open)
        v->window()->close();
}

TEST_F(SupplierStockTest, ACancelledPreparationListsNothing)
{
    addDocuments();
    auto* run = new SupplierStockRun(context_, choice(12, 0, 0, false));
    bool ended = false;
    QObject::connect(run, &SupplierStockRun::ended, [&ended] { ended = true; });
    // Cancelled before the start, so the result does not depend on how fast the preparation runs.
    // The run must still report its end, with the cancelled notice as its single message.
    run->pass().cancel();
    run->start();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_TRUE(lists().empty());
    ASSERT_EQ(messages_.shown().size(), 1U);
    EXPECT_EQ(messages_.shown()[0].text, kCancelledNotice);
}

}  // namespace test_supplierstock
