// The purchase reports: the purchases of a period (one row per receipt and rate of the
// list's context, in number order, the net rounded before the VAT, the VAT by the
// settings' rates; empty, cancelled, a refused row, the PDF read back) and the review of
// one supplier (one row per receipt, newest first in the list, its totals, code 0, a
// post office missing); the menu hands its own context.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/data/sqlitestore.h"
#include "platform/report/pagemodel.h"
#include "platform/report/render.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "purchasing/purchasereports.h"
#include "receiptprintfixture.h"
#include "support/forwardingstore.h"

namespace test_purchasereports {

using namespace platform::report;
using namespace purchasing;
using namespace receipttest;

// A store that refuses every new row, as a full disk would.
class AddRefusingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // An empty result reports the failure and the reason is then taken from lastError, so the two
    // overrides belong together. Calls not overridden go on to the wrapped store, which leaves the
    // reading of receipts working while the writing of rows fails.
    std::optional<std::int64_t> insert(int, const std::vector<platform::data::StoredValue>&, std::int64_t*) override
    {
        return std::nullopt;
    }
    const platform::data::FileError& lastError() const override { return error_; }

private:
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
};

const platform::DayNumber kDay1 = platform::dayFromCivil(2026, 4, 15);
const platform::DayNumber kDay2 = platform::dayFromCivil(2026, 4, 20);

class PurchaseReportsTest : public ReceiptPrintTest {
protected:
    // The reports run for kind 11, warehouse 1 and sales type V, and the later receipts each
    // differ from that in one respect. Their lines are worth 1000, so one wrongly selected receipt
    // would upset every total. Lines without a rate come out at 22 %.
    PurchaseReportsTest()
    {
        receiptIn(1, 11, 9, kDay1, 100, "R-9");
        printLine(1, 11, 9, 1, {.quantity = "10", .price = "10", .discount = "10"});
        // 7 x 0.715 = 5.005 is rounded to 5.01 before the VAT, so the VAT is 5.01 x 0.095 =
        // 0.47595. From the unrounded net it would be 0.475475.
        printLine(1, 11, 9, 2, {.quantity = "7", .price = "0.715", .rate = "9.5"});  // 5,005: 5,01
        printLine(1, 11, 9, 3, {.quantity = "1", .price = "10"});
        receiptIn(1, 11, 10, kDay1, 100, "R-10");
        printLine(1, 11, 10, 1, {.quantity = "2", .price = "5"});
        printLine(1, 11, 10, 2, {.quantity = "1", .price = "100", .rate = "5"});  // neither setting
        receiptIn(1, 11, 11, kDay2, 200, "R-11");
        // A discount of 100 % brings the net to zero, yet the receipt has a line and so must still
        // get a row.
        printLine(1, 11, 11, 1, {.quantity = "1", .price = "50", .discount = "100"});
        receiptIn(1, 11, 12, kDay2, 100, "R-12");  // without lines
        receiptIn(1, 11, 13, kDay2, 999, "R-13");  // a partner that does not exist
        printLine(1, 11, 13, 1, {.quantity = "1", .price = "1"});
        receiptIn(1, 11, 14, kDay2, 100, "R-14");
        printLine(1, 11, 14, 1, {.quantity = "1", .price = "20"});
        // Other warehouse, kind, sales type; before the period.
        receiptIn(2, 11, 20, kDay1, 100, "X");
        printLine(2, 11, 20, 1, {.quantity = "1", .price = "1000"});
        receiptIn(1, 12, 21, kDay1, 100, "X");
        printLine(1, 12, 21, 1, {.quantity = "1", .price = "1000"});
        receiptIn(1, 11, 22, kDay1, 100, "X", "M");
        receiptIn(1, 11, 30, kDay1 - 30, 100, "X");
        printLine(1, 11, 30, 1, {.quantity = "1", .price = "1000"});
        receiptIn(1, 11, 31, kDay2, 300, "R-31");  // a supplier with its post office
        printLine(1, 11, 31, 1, {.quantity = "1", .price = "3"});
    }

    void receiptIn(int unit, int kind, int number, platform::DayNumber date, int partner, const char* invoice,
                   const char* sales = "V")
    {
        // Each receipt gets the next ID from the shared counter, so IDs follow the order of
        // insertion and not the document numbers. The lines are added separately with printLine
        // under the same warehouse, kind and number.
        add(u"DOKUMENT", {{u"ID", std::int64_t{++lastId_}},
                          {u"VRSTAPRODAJE", QString::fromUtf8(sales)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{date}},
                          {u"PARTNER", std::int64_t{partner}},
                          {u"STEVILKAPREJETEGARACUNA", QString::fromUtf8(invoice)}});
    }

    static QVariantMap values(platform::DayNumber from, platform::DayNumber to, std::uint32_t supplier = 0)
    {
        // Starts from the values of a list of kind 11 in warehouse 1 and adds the choices of the
        // option window. Supplier 0 serves the period report, which does not select by supplier;
        // for the supplier review it means that no receipt matches.
        QVariantMap v = listValues(11, 1);
        v[purchasekey::OdDatuma] = qlonglong{from};
        v[purchasekey::DoDatuma] = qlonglong{to};
        v[purchasekey::OdSifreStranke] = qlonglong{supplier};
        v[purchasekey::NazivIzpisa] = QStringLiteral("Nabava za obdobje");
        return v;
    }

    // The supplier list once the preparation has opened it (nullptr after 20 s).
    static platform::ui::ListView* supplierListShown()
    {
        // The search looks through the visible top-level windows and takes a list it finds,
        // whichever call opened it. A list left open by an earlier step would be returned at once,
        // so callers close theirs first.
        platform::ui::ListView* view = nullptr;
        reporttest::waitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(20));
        return view;
    }

    bool runPeriod(platform::DayNumber from, platform::DayNumber to, bool cancel = false)
    {
        return run(izpisNabavaObdobje(), {procesNabavaObdobje()}, values(from, to), cancel);
    }

    // The preparation into the test context's own work rows; the rows in key order.
    std::vector<PurchaseRow> prepared(const QVariantMap& v, bool bySupplier)
    {
        // Runs the preparation alone, without a report or a preview, to let a test check exact
        // values before they are rounded for print. The pass runs asynchronously, so its outcome
        // is awaited before the work file is read.
        context_.values = v;
        PassController pass(
            context_.data(), QStringLiteral("prep"), ProgressTexts(),
            [bySupplier](PassControl& control) {
                return preparePurchaseRows(control, PurchaseSelection::of(control.values(), bySupplier));
            },
            context_.values, nullptr);
        pass.start();
        EXPECT_TRUE(reporttest::waitFor([&pass] { return pass.outcome().has_value(); }));
        EXPECT_EQ(pass.outcome(), PassOutcome::Completed);
        std::vector<PurchaseRow> rows;
        platform::data::FileAccess& work = file(u"TmpPrint");
        EXPECT_EQ(work.open(), platform::data::Status::Ok);
        // Positions before the first row in key order; next then reads until it returns something
        // other than Ok. The rows come back in the order the key gives them, which the tests rely
        // on.
        EXPECT_EQ(work.setToStart(u"TMPPRINT:PO_VSEM"), platform::data::Status::Ok);
        while (work.next() == platform::data::Status::Ok)
            rows.push_back(PurchaseRow::of(work.record()));
        (void)work.close();
        return rows;
    }

    std::vector<QString> numbersPrinted() const
    {
        std::vector<QString> out;
        // A printed row counts if its first cell is a whole number and it has at least four cells.
        // This drops headings and the totals, which start with text, but keeps a row whose blank
        // cells are missing, such as receipt 11 with six.
        for (const Texts& l : printedLines()) {
            bool number = false;
            l.first().toInt(&number);
            if (number && l.size() >= 4)
                out.push_back(l.first());
        }
        return out;
    }
};

TEST_F(PurchaseReportsTest, OneRowPerReceiptAndRateWithTheNetRoundedBeforeTheVat)
{
    const std::vector<PurchaseRow> rows = prepared(values(kDay1, kDay2), false);
    // The rows are expected by number and then by rising rate, which puts the 9.5 % row of receipt
    // 9 before the 22 % one. Receipt 12 is absent because it has no lines. The 5 % row has a VAT
    // of 5 but zero in both rate columns, as it matches neither setting.
    const struct {
        std::int64_t number;
        const char *rate, *net, *gross, *vat, *higher, *lower;
    } expected[] = {
        {9, "9.5", "5.01", "5.48595", "0.47595", "0", "0.47595"},
        {9, "22", "100", "122", "22", "22", "0"},
        {10, "5", "100", "105", "5", "0", "0"},  // neither setting's rate
        {10, "22", "10", "12.2", "2.2", "2.2", "0"},
        {11, "22", "0", "0", "0", "0", "0"},
        {13, "22", "1", "1.22", "0.22", "0.22", "0"},
        {14, "22", "20", "24.4", "4.4", "4.4", "0"},
        {31, "22", "3", "3.66", "0.66", "0.66", "0"},
    };
    // Asserted and not merely expected, because the loop indexes the table by the row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& e = expected[i];
        EXPECT_EQ(rows[i].number, e.number);
        EXPECT_EQ(rows[i].rate, D(e.rate));
        EXPECT_EQ(rows[i].net, D(e.net));
        EXPECT_EQ(rows[i].gross, D(e.gross));
        EXPECT_EQ(rows[i].vat, D(e.vat));
        EXPECT_EQ(rows[i].vatHigher, D(e.higher));
        EXPECT_EQ(rows[i].vatLower, D(e.lower));
    }
    EXPECT_EQ(rows[0].invoice, QStringLiteral("R-9"));
    EXPECT_EQ(rows[0].date, kDay1);
    EXPECT_EQ(rows[0].unit, 1);
    EXPECT_EQ(rows[0].partner, 100);

    // The two settings at one rate: its VAT counts in both.
    shell::globals().NOVIDDVNIZJI = D("22");
    // Day 1 alone leaves receipts 9 and 10 with two rates each, so four rows. Index 1 is receipt 9
    // at 22 %, whose VAT of 22 now matches both settings.
    const std::vector<PurchaseRow> same = prepared(values(kDay1, kDay1), false);
    ASSERT_EQ(same.size(), 4u);
    EXPECT_EQ(same[1].vatHigher, D("22"));
    EXPECT_EQ(same[1].vatLower, D("22"));
}

TEST_F(PurchaseReportsTest, PeriodReportPrintsInNumberOrderWithExactTotalsAndVatByRate)
{
    ASSERT_TRUE(runPeriod(kDay1, kDay2));
    ASSERT_EQ(presented_, 1);
    // A number appears once for each rate of its receipt, hence 9 and 10 twice. Order matters too:
    // sorted as text, 10 would come before 9.
    EXPECT_EQ(numbersPrinted(), (std::vector<QString>{"9", "9", "10", "10", "11", "13", "14", "31"}));
    EXPECT_TRUE(printed(QStringLiteral("Nabava za obdobje")));
    EXPECT_TRUE(printed(QStringLiteral("od:  15.04.2026    do:  20.04.2026")));
    EXPECT_EQ(printedLines().front().first(), QStringLiteral("FIRMA d.o.o."));
    const std::vector<Texts> lines = printedLines();
    // Finds the nth printed row of a number, counting from 0; seen grows only on rows whose number
    // matches. If there is none, an empty list comes back and the comparison fails with a readable
    // difference.
    const auto row = [&lines](const char* number, int nth) {
        int seen = 0;
        for (const Texts& l : lines)
            if (l.first() == QString::fromUtf8(number) && seen++ == nth)
                return l;
        return Texts{};
    };
    EXPECT_EQ(row("9", 1), (Texts{"9", "15.04.26", "R-9", "Dobavitelj Prvi", "100,00", "22,00", "22,00", "122,00"}));
    EXPECT_EQ(row("9", 0), (Texts{"9", "15.04.26", "R-9", "Dobavitelj Prvi", "5,01", "9,50", "0,48", "5,49"}));
    // Discount 100: the net shows zero, VAT and value are blank.
    EXPECT_EQ(row("11", 0), (Texts{"11", "20.04.26", "R-11", "Dobavitelj Drugi", "0,00", "22,00"}));
    // A supplier that does not exist prints no name.
    EXPECT_EQ(row("13", 0), (Texts{"13", "20.04.26", "R-13", "1,00", "22,00", "0,22", "1,22"}));
    // 239,01 net; VAT 34,95595; value 273,96595: summed exactly, rounded as printed.
    EXPECT_EQ(lineStarting(QStringLiteral("Skupaj:")), (Texts{"Skupaj:", "239,01", "34,96", "273,97"}));
    // The 22 % share is 22 + 2.2 + 0.22 + 4.4 + 0.66 = 29.48. The two shares add up to 29,96 and
    // not to the 34,96 above, because the VAT at 5 % belongs to neither rate.
    EXPECT_EQ(lineStarting(QStringLiteral("DDV po stopnjah:")),
              (Texts{"DDV po stopnjah:", "22,00 %", "29,48", "9,50 %", "0,48"}));
    EXPECT_EQ(lineStarting(QStringLiteral("Glavna 1")), (Texts{"Glavna 1", "Stran:", "1 od 1"}));
}

TEST_F(PurchaseReportsTest, AnEmptyPeriodACancelAndARefusedRowPrintNothing)
{
    // The run ends normally although nothing is presented; the user learns of the empty period
    // from the notice, which is a different one from that of a cancel.
    ASSERT_TRUE(runPeriod(kDay2 + 1, kDay2 + 30));
    EXPECT_EQ(presented_, 0);
    EXPECT_TRUE(noticeShown(kEmptyReportText));

    ASSERT_TRUE(runPeriod(kDay1, kDay2, true));
    EXPECT_EQ(presented_, 0);
    EXPECT_TRUE(noticeShown(kCancelledReportText));

    // A second environment over the same dictionary and file resolution sees the receipts stored
    // by the fixture, but opens its connections through the refusing store. A connection that
    // cannot be opened stays null, with its reason left in error.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<AddRefusingStore>(std::move(inner));
        });
    platform::ui::WindowContext context(failing, QStringLiteral("OknoNabavaObdobje"));
    context.values = values(kDay1, kDay2);
    ReportRun r(context, {procesNabavaObdobje()}, izpisNabavaObdobje());
    int presented = 0;
    // The presenter counts its calls and answers at once through done, so that a report wrongly
    // presented would show up as a count instead of leaving the run waiting for a reply.
    r.setPresenter([&presented](const PageModel&, const ReportProcedure&, QWidget*, platform::ui::Continuation done) {
        ++presented;
        done(platform::ui::Response::Completed);
    });
    r.start();
    ASSERT_TRUE(reporttest::waitFor([&r] { return r.isFinished(); }));
    EXPECT_EQ(presented, 0);
    // Some message has to contain the store's own text, so the reason for the refused row must
    // travel from lastError through the pass to the user.
    bool said = false;
    for (const auto& m : messages_.shown())
        said = said || m.text.contains(QStringLiteral("disk full"));
    EXPECT_TRUE(said);
}

TEST_F(PurchaseReportsTest, PeriodReportAsPdfReadsBackWithItsLetters)
{
    // Names with Č, Š and Ž go beyond Latin-1, so a font or encoding that loses such letters would
    // show when the text is read back.
    add(u"SFPARTN", {{u"SIFRA", std::int64_t{400}}, {u"NAZIV", QStringLiteral("Čebelar Šuštar Žagar")}});
    receiptIn(1, 11, 40, kDay2, 400, "ČŠŽ-1");
    printLine(1, 11, 40, 1, {.quantity = "1", .price = "2"});
    ASSERT_TRUE(runPeriod(kDay2, kDay2));
    const QString pdf = QDir(folder_.path()).filePath(QStringLiteral("nabava.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(pages_, pdf, QStringLiteral("IzpisNabavaObdobje"), &error)) << error.toStdString();
    const QStringList text = reporttest::pdfPages(pdf);
    // The second day alone fits on one page; asserting this also guards the access to the first
    // page below.
    ASSERT_EQ(text.size(), 1);
    EXPECT_TRUE(text[0].contains(QStringLiteral("Čebelar Šuštar Žagar")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("ČŠŽ-1")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("DDV po stopnjah:")));
}

// --- the supplier review ------------------------------------------------------------------

TEST_F(PurchaseReportsTest, SupplierRowsOnePerReceiptNewestFirstAndTheReportInNumberOrder)
{
    const std::vector<PurchaseRow> rows = prepared(values(kDay1, kDay2, 100), true);
    ASSERT_EQ(rows.size(), 3u);  // 9, 10, 14; not 12 (no lines) nor other warehouses, kinds, sales types
    EXPECT_EQ(rows[0].number, 9);
    // Net 100 + 5.01 and VAT 22 + 0.47595. As the row covers two rates it can carry no single one,
    // so its rate is 0.
    EXPECT_EQ(rows[0].net, D("105.01"));  // both rates in one row
    EXPECT_EQ(rows[0].vat, D("22.47595"));
    EXPECT_EQ(rows[0].rate, D("0"));

    ASSERT_TRUE(
        run(izpisNabavaPoDobaviteljuObdobje(), {procesPripravaPregledPoDobavitelju()}, values(kDay1, kDay2, 100)));
    // The title's newest first applies to the list on the screen; the prepared rows and the
    // printed report stay in rising number order.
    EXPECT_EQ(numbersPrinted(), (std::vector<QString>{"9", "10", "14"}));
    EXPECT_TRUE(printed(QStringLiteral("Dobavitelj Prvi")));
    EXPECT_TRUE(printed(QStringLiteral("V obdobju od:  15.04.2026    do:  20.04.2026")));
    // Net 105.01 + 110 + 20 = 235.01. VAT 22.47595 + 7.2 + 4.4 = 34.07595, where 7.2 holds the 5 %
    // and the 22 % VAT of receipt 10. The value is their sum, 269.08595.
    EXPECT_EQ(lineStarting(QStringLiteral("Skupaj:")), (Texts{"Skupaj:", "235,01", "34,08", "269,09"}));

    // A post office is printed with the supplier's post code; none missing one.
    EXPECT_FALSE(printed(QStringLiteral("Celje")));
    ASSERT_TRUE(
        run(izpisNabavaPoDobaviteljuObdobje(), {procesPripravaPregledPoDobavitelju()}, values(kDay1, kDay2, 300)));
    EXPECT_TRUE(printed(QStringLiteral("Celje")));

    // Code 0: no receipt, the empty notice.
    ASSERT_TRUE(
        run(izpisNabavaPoDobaviteljuObdobje(), {procesPripravaPregledPoDobavitelju()}, values(kDay1, kDay2, 0)));
    EXPECT_EQ(presented_, 0);
    EXPECT_TRUE(noticeShown(kEmptyReportText));
}

class SupplierListTest : public PurchaseReportsTest {
protected:
    platform::ui::ListView* pregled(std::uint32_t supplier)
    {
        // Each call gets a new owner window, and the previous one is destroyed by the assignment.
        // The context holds a plain pointer, so it must be given the new window before the list is
        // opened.
        window_ = std::make_unique<QWidget>();
        context_.window = window_.get();
        context_.values = values(kDay1, kDay2, supplier);
        pregledPoDobavitelju(context_);
        return supplierListShown();
    }
    static QString label(const platform::ui::ListView& view, const char* name)
    {
        const auto* l = view.window()->findChild<QLabel*>(QString::fromUtf8(name));
        // A label that is not found gives an empty text, so a renamed one fails the comparison
        // instead of crashing the test.
        return l ? l->text().trimmed() : QString();
    }
    std::unique_ptr<QWidget> window_;
};

TEST_F(SupplierListTest, ListKeepsThePreparedOrderAndItsTotalsAreTheRowsSums)
{
    platform::ui::ListView* view = pregled(100);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    ASSERT_EQ(list.rowCount(), 3);
    // Receipt 14 is of day 2, while 9 and 10 are of day 1. The prepared rows have it last, so the
    // list shows them the other way round.
    EXPECT_EQ(list.cellText(0, 0).trimmed(), QStringLiteral("14"));  // the newest first
    EXPECT_EQ(list.cellText(0, 1).trimmed(), QStringLiteral("20.04.2026"));
    EXPECT_EQ(list.cellText(0, 2).trimmed(), QStringLiteral("R-14"));
    EXPECT_EQ(list.cellText(0, 3).trimmed(), QStringLiteral("20,00"));
    EXPECT_EQ(label(*view, "LOC:NETOSKUPAJ"), QStringLiteral("235,01"));
    EXPECT_EQ(label(*view, "LOC:DDVSKUPAJ"), QStringLiteral("34,08"));
    EXPECT_EQ(label(*view, "LOC:VREDNOSTSKUPAJ"), QStringLiteral("269,09"));
    // The labels show rounded text, while this call gives the exact sums for the same context.
    const PurchaseTotals t = supplierListTotals(context_);
    EXPECT_EQ(t.net, D("235.01"));
    // The first list has to be closed and its events processed before the next one opens, or the
    // wait could return this one again and the test would look at the rows of supplier 100.
    view->window()->close();
    QApplication::processEvents();

    view = pregled(0);  // code 0: none, zero totals
    ASSERT_NE(view, nullptr);
    // Unlike the printed review, which shows a notice for code 0, the list still opens, without
    // rows and with its totals at zero.
    EXPECT_EQ(view->controller().rowCount(), 0);
    EXPECT_EQ(label(*view, "LOC:NETOSKUPAJ"), QStringLiteral("0,00"));
    view->window()->close();
    QApplication::processEvents();
}

}  // namespace test_purchasereports

namespace test_purchasereports {

class PurchaseMenuTest : public PurchaseReportsTest {
protected:
    template <class W>
    static W* find()
    {
        // Qt also lists hidden top-level widgets, among them windows closed but not yet deleted,
        // so visibility is checked as well as the type.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<W*>(w); o && o->isVisible())
                return o;
        return nullptr;
    }
    static QDialog* menu()
    {
        // The menu is looked up by its object name, the procedure's, since its type QDialog would
        // not tell it from other dialogs.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == kPurchaseReportsProcedure && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }
};

TEST_F(PurchaseMenuTest, TheMenuHandsItsOwnContextWithTheLastPeriodAndStaysOpen)
{
    QWidget owner;
    context_.window = &owner;
    context_.values = listValues(11, 1);
    // The last period is kept in the shared values; the option window must propose it without
    // having been given it by the menu's caller.
    shell::globals().OdDatuma = kDay1;
    shell::globals().DoDatuma = kDay2;
    bool closed = false;
    OknoMenuIzpNabava(context_, platform::ui::Request::None, [&closed](platform::ui::Response) { closed = true; });
    QApplication::processEvents();
    QDialog* m = menu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), QStringLiteral(" IZPISI DOKUMENTOV NABAVE"));
    QStringList captions;
    for (QPushButton* b : m->findChildren<QPushButton*>())
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"Nabava in DDV v obdobju", "Pregled po dobavitelju", "Prekliči"}));

    // Another window changes the context's values meanwhile: the menu's reports keep its own.
    context_.values = listValues(12, 2, "M");
    shell::globals().Enota = 2;
    // The button's object name is its caption, which is why a text is enough to find it.
    m->findChild<QPushButton*>(QStringLiteral("Nabava in DDV v obdobju"))->click();
    QApplication::processEvents();
    OptionWindow* o = find<OptionWindow>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->windowTitle(), QStringLiteral(" Izpis nabave za obdobje"));
    EXPECT_EQ(o->values().value(purchasekey::NazivIzpisa).toString(), QStringLiteral("Nabava za obdobje"));
    EXPECT_EQ(o->values().value(purchasekey::OdDatuma).toLongLong(), kDay1);
    // Clicking put the menu's own values back into the context, so kind 11, warehouse 1 and sales
    // type V replace the 12, 2 and M set above. Without that the report would run for the other
    // window's documents.
    const shell::DocumentContext handed = shell::DocumentContext::from(context_.values);
    EXPECT_EQ(handed.vrstaPrometa, 11);
    EXPECT_EQ(handed.enota, 1);
    EXPECT_EQ(handed.vrstaProdaje, QStringLiteral("V"));
    o->reject();
    QApplication::processEvents();
    EXPECT_TRUE(m->isVisible());  // open for the next choice

    m->findChild<QPushButton*>(QStringLiteral("Pregled po dobavitelju"))->click();
    QApplication::processEvents();
    // The window has to be looked up again, as the pointer held so far belongs to the option
    // window just rejected.
    o = find<OptionWindow>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->windowTitle(), QStringLiteral(" Priprava pregleda po dobavitelju"));
    auto* name = o->findChild<QLineEdit*>(QStringLiteral("SFPARTN:NAZIV"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Dobavitelj D"));  // typed: the first at or after it by name
    // Setting the text from code does not emit this signal, so it is emitted by hand to imitate
    // leaving the field. The lookup goes by name: the first at or after "Dobavitelj D" is
    // "Dobavitelj Drugi", code 200, ahead of "Dobavitelj Prvi".
    emit name->editingFinished();
    EXPECT_EQ(o->values().value(purchasekey::OdSifreStranke).toLongLong(), 200);
    EXPECT_EQ(name->text(), QStringLiteral("Dobavitelj Drugi"));
    // The arrow keys step through suppliers by name and not by code: down from 200 leads to 100,
    // and up leads back. The events are sent directly, so the field needs no focus.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(name, &down);
    EXPECT_EQ(o->values().value(purchasekey::OdSifreStranke).toLongLong(), 100);  // the next by name
    EXPECT_EQ(name->text(), QStringLiteral("Dobavitelj Prvi"));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(name, &up);
    EXPECT_EQ(o->values().value(purchasekey::OdSifreStranke).toLongLong(), 200);
    // The code can be changed only through the name, which keeps the two fields in step.
    EXPECT_TRUE(o->entry(purchasekey::OdSifreStranke)->isReadOnly());
    o->reject();
    QApplication::processEvents();
    m->findChild<QPushButton*>(QStringLiteral("Prekliči"))->click();
    QApplication::processEvents();
    // The menu reports back once it is closed itself; the two option windows before it left it
    // open.
    EXPECT_TRUE(closed);
}

TEST_F(PurchaseMenuTest, TheSupplierWindowProposesTheLastSuppliersCodeWithItsNameEmpty)
{
    QWidget owner;
    context_.window = &owner;
    context_.values = listValues(11, 1);
    shell::globals().OdDatuma = kDay1;
    shell::globals().DoDatuma = kDay2;
    OknoMenuIzpNabava(context_, platform::ui::Request::None, [](platform::ui::Response) {});
    QApplication::processEvents();
    QDialog* m = menu();
    ASSERT_NE(m, nullptr);
    // Opens the options the way a user does, from the same menu each time, so the second opening
    // shows what was remembered from the first.
    const auto openOptions = [m] {
        m->findChild<QPushButton*>(QStringLiteral("Pregled po dobavitelju"))->click();
        QApplication::processEvents();
        return find<OptionWindow>();
    };
    OptionWindow* o = openOptions();
    ASSERT_NE(o, nullptr);
    auto* name = o->findChild<QLineEdit*>(QStringLiteral("SFPARTN:NAZIV"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Dobavitelj D"));
    emit name->editingFinished();
    ASSERT_EQ(o->values().value(purchasekey::OdSifreStranke).toLongLong(), 200);
    // Starting is what makes the supplier the last one used; the list is then awaited, because the
    // preparation runs first.
    o->start();  // the list of supplier 200
    platform::ui::ListView* list = supplierListShown();
    ASSERT_NE(list, nullptr);
    list->window()->close();
    QApplication::processEvents();

    o = openOptions();
    ASSERT_NE(o, nullptr);
    // A fresh window proposes code 200 both in its values and on the screen, while the name stays
    // empty until one is typed.
    EXPECT_EQ(o->values().value(purchasekey::OdSifreStranke).toLongLong(), 200);
    EXPECT_EQ(o->entry(purchasekey::OdSifreStranke)->text(), QStringLiteral("200"));
    EXPECT_EQ(o->findChild<QLineEdit*>(QStringLiteral("SFPARTN:NAZIV"))->text(), QString());
    o->reject();
    QApplication::processEvents();
    m->reject();
    QApplication::processEvents();
}

}  // namespace test_purchasereports
