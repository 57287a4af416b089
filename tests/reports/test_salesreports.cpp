// The reports of the sales-report menu: an invoice's figures are the amount routine's
// (costs no part of them), the sales of a period, the declarations of origin and the
// per-customer overview on the fixture's invoices; empty and cancelled runs, the pages
// numbered "n od m", a PDF read back.

#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "invoices/amounts.h"
#include "reports/customeroverview.h"
#include "reports/declarations.h"
#include "reports/invoicerowfigures.h"
#include "reports/periodsales.h"
#include "reports/salesreportmenu.h"
#include "salesfixture.h"
#include "platform/data/sqlitestore.h"
#include "platform/report/preview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "support/forwardingstore.h"

namespace key = reports::key;

namespace test_salesreports {

using namespace platform::report;
using namespace salestest;

// A store that refuses every new row, as a full disk would.
class AddRefusingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Returns before the inner store is reached, so no row is written and the id pointer in the
    // third parameter is left as the caller set it. An empty optional is how the caller learns of
    // the refusal.
    std::optional<std::int64_t> insert(int, const std::vector<platform::data::StoredValue>&, std::int64_t*) override
    {
        return std::nullopt;
    }
    // The refusal is made here and not by the inner store, so the error has to come from here too.
    // It is returned by reference, which is why it lives in a member and is not built on each
    // call.
    const platform::data::FileError& lastError() const override { return error_; }

private:
    // The words "disk full" are what the tests at the end look for in the message shown, which
    // proves that the store's own text reaches the user.
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
};

// Builds the option values a report would get from its window and runs a preparation and a report
// on the fixture's invoices. The helpers return what `run` returns; whether pages were shown is
// read separately from `presentations_` and the notices, because an empty or cancelled run returns
// true as well.
class SalesReportsTest : public SalesFixture {
protected:
    // The dates go in as `qlonglong`, the type the tests also read them back with. Nothing here
    // orders the two bounds, so a test can pass a start later than the end.
    QVariantMap periodValues(DayNumber from, DayNumber to)
    {
        return {{key::OdDatuma, qlonglong{from}},
                {key::DoDatuma, qlonglong{to}},
                {key::NazivIzpisa, QStringLiteral("Prodaja za obdobje")}};
    }

    // Starts from the values of a menu call made for invoice 10 of kCasa and then overwrites
    // customer, dates and title. The kind is the one selection that travels through the call
    // itself, so it must be passed to `call` and not set afterwards.
    QVariantMap overviewValues(std::uint32_t customer, std::uint16_t kind, DayNumber from, DayNumber to)
    {
        QVariantMap v = call("V", kind, 10, day(5, 4), kCasa).values();
        v[key::OdSifreStranke] = qlonglong{customer};
        v[key::OdDatuma] = qlonglong{from};
        v[key::DoDatuma] = qlonglong{to};
        v[key::NazivIzpisa] = QStringLiteral("Pregled dokumentov za poslovnega partnerja");
        return v;
    }

    // The preparation comes first and the report second: the process gathers the rows that the
    // report then prints.
    bool runPeriod(DayNumber from, DayNumber to)
    {
        return run(periodValues(from, to), {reports::procesPriodajaObdobje()}, reports::izpisProdajaObdobje());
    }

    // With `cancel` set the run is broken off, and callers then expect no presentation and the
    // cancel notice.
    bool runOverview(std::uint32_t customer, std::uint16_t kind, DayNumber from, DayNumber to, bool cancel = false)
    {
        return run(overviewValues(customer, kind, from, to), {reports::procesPripravaPregledPoKupcu()},
                   reports::izpisPregledPoPartnerju(), cancel);
    }

    // The title is decoded as UTF-8 because callers pass narrow literals with letters such as Č.
    // The second title is the same for both kinds of declaration; only the first one tells them
    // apart.
    QVariantMap declarationValues(const invoices::ReportsMenuCall& c, const char* title)
    {
        QVariantMap v = c.values();
        v[key::NazivIzpisa] = QString::fromUtf8(title);
        v[key::NazivIzpisaII] = QStringLiteral("DOBAVITELJA");
        return v;
    }

    // The first column of the detail lines whose texts start with a number.
    std::vector<QString> numbersPrinted() const
    {
        // A line counts when its first text is a whole number and it has at least four texts. The
        // total line fails on "Skupaj:", and a page number such as "1 od 3" fails because `toInt`
        // rejects the whole text. What the number means depends on the report: the invoice in the
        // period list, the warehouse in the customer overview.
        std::vector<QString> out;
        for (const Texts& l : printedLines()) {
            bool number = false;
            l.first().toInt(&number);
            if (number && l.size() >= 4)
                out.push_back(l.first());
        }
        return out;
    }

    // Compares the text of each message shown and ignores its title, so the notice is found
    // whatever other messages came before it.
    bool emptyNoticeShown() const
    {
        for (const auto& [title, text] : shown())
            if (text == kEmptyReportText)
                return true;
        return false;
    }
    // The same search for the cancel text. The two notices are kept apart so that a cancelled run
    // can't pass for an empty one.
    bool cancelNoticeShown() const
    {
        for (const auto& [title, text] : shown())
            if (text == kCancelledReportText)
                return true;
        return false;
    }
};

// --- the figures ---------------------------------------------------------------------------

TEST(InvoiceRowFiguresTest, AreTheAmountRoutinesTotalsWithTheQuantitySumAndNoCosts)
{
    using invoices::AmountLine;
    // The order of the arguments is quantity, price, discount, VAT rate, reverse-charge rate and
    // cost price. Figures are given as text so that values such as 33.33 reach the decimal type
    // exactly and not through a binary fraction.
    auto l = [](const char* q, const char* p, const char* disc, const char* rate, const char* rev, const char* cost) {
        return AmountLine{dec(q), dec(p), dec(disc), dec(rate), dec(rev), dec(cost), 0, {}};
    };
    struct Case {
        const char* name;
        std::vector<AmountLine> lines;
        const char* net;
        const char* vat;
        const char* value;
        const char* quantity;
    };
    // First case: 1 x 10 = 10, 2 x 10 less 10 % = 18 and 3 x 5 = 15 give net 43.00; VAT is 22 % of
    // 28 = 6.16 plus 9.5 % of 15 = 1.425, rounded to 7.59 in all. In the reverse-charge case the
    // 22 sits in the other rate and adds no VAT, so only 33.33 x 9.5 % = 3.17 remains.
    const Case cases[] = {
        {"quantities 1, 2, 3 with a discount and costs",
         {l("1", "10", "0", "22", "0", "0"), l("2", "10", "10", "22", "0", "7"), l("3", "5", "0", "9.5", "0", "2.5")},
         "43.00",
         "7.59",
         "50.59",
         "6"},
        {"reverse charge",
         {l("1", "100", "0", "0", "22", "40"), l("1", "33.33", "0", "9.5", "0", "0")},
         "133.33",
         "3.17",
         "136.50",
         "2"},
        {"no lines", {}, "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // The figures are checked twice: against the amount routine, so that the two can't drift
        // apart, and against fixed numbers, so that an error common to both still shows.
        const reports::InvoiceRowFigures f = reports::invoiceRowFigures(c.lines);
        const invoices::DocumentAmounts a = invoices::documentAmounts(c.lines);
        EXPECT_EQ(f.net, a.net) << c.name;
        EXPECT_EQ(f.vat, a.vat) << c.name;
        EXPECT_EQ(f.value, a.gross) << c.name;
        EXPECT_EQ(f.net, dec(c.net)) << c.name;
        EXPECT_EQ(f.vat, dec(c.vat)) << c.name;
        EXPECT_EQ(f.value, dec(c.value)) << c.name;
        EXPECT_EQ(f.quantity, dec(c.quantity)) << c.name;
        // Clears the cost prices on a copy and expects the same figures. In the first case the
        // costs 7 and 2.5 disappear and net must stay 43.00.
        std::vector<AmountLine> withoutCosts = c.lines;
        for (AmountLine& line : withoutCosts)
            line.costPrice = Decimal();
        EXPECT_EQ(reports::invoiceRowFigures(withoutCosts), f) << c.name;
    }
}

// The two invoices differ in the sales type alone; the second part, the kind 51 and the number 9
// are equal. A read that left out the type would mix their lines and give a net of 1133.33 instead
// of 133.33 and 1000.
TEST_F(SalesReportsTest, AStoredInvoicesRowIsReadByItsWholeIdentity)
{
    // Invoice 9 in sales types V and M: each its own lines.
    const auto v = reports::invoiceRowFigures(
        reports::readInvoiceLines(context_.data(), {QStringLiteral("V"), QStringLiteral("F"), 51, 9}));
    const auto m = reports::invoiceRowFigures(
        reports::readInvoiceLines(context_.data(), {QStringLiteral("M"), QStringLiteral("F"), 51, 9}));
    EXPECT_EQ(v, (reports::InvoiceRowFigures{dec("133.33"), dec("3.17"), dec("136.50"), dec("2")}));
    EXPECT_EQ(m, (reports::InvoiceRowFigures{dec("1000"), dec("220"), dec("1220"), dec("1")}));
}

// --- sales for a period -------------------------------------------------------------------

TEST_F(SalesReportsTest, PeriodPrintsEveryWholesaleInvoiceInDateOrderWithExactTotals)
{
    ASSERT_TRUE(runPeriod(day(5, 1), day(5, 31)));
    ASSERT_EQ(presentations_, 1);
    // 10 (4 May), 11 (another kind), 14, 9, 12 on the last day; the retail 9 and June's 13 not.
    EXPECT_EQ(numbersPrinted(), (std::vector<QString>{"10", "11", "14", "9", "12"}));
    EXPECT_TRUE(printed(QStringLiteral("Obdobje od: 01.05.2026 do: 31.05.2026")));
    // Invoice 10 carries the figures of the first case above, VAT 7.59 and value 50.59. The row
    // has no net column, so its six texts are number, date, due date, partner, VAT and value.
    const auto ten = linesStarting(QStringLiteral("10"));
    ASSERT_EQ(ten.size(), 1u);
    EXPECT_EQ(ten[0], (Texts{"10", "04.05.2026", "03.06.2026", "Čaša in Žlica d.o.o.", "7,59", "50,59"}));
    const auto fourteen = linesStarting(QStringLiteral("14"));
    ASSERT_EQ(fourteen.size(), 1u);
    // A blank field yields no text at all, so the row has five texts instead of six. Positions
    // after the missing name therefore shift by one, which matters to a test that reads columns by
    // index.
    EXPECT_EQ(fourteen[0].size(), 5);  // no partner: the name blank
    const auto total = linesStarting(QStringLiteral("Skupaj:"));
    ASSERT_EQ(total.size(), 1u);
    // Invoices 10 and 9 give VAT 7,59 + 3,17 and value 50,59 + 136,50; the other three add 17,60
    // and 97,60, which makes 28,36 and 284,69.
    EXPECT_EQ(total[0], (Texts{"Skupaj:", "28,36", "284,69"}));
}

// No date can be both on or after 31 May and on or before 1 May, so the selection is empty. The
// run still ends normally, and the user gets the notice in place of blank pages.
TEST_F(SalesReportsTest, PeriodStartingAfterItsEndIsEmpty)
{
    ASSERT_TRUE(runPeriod(day(5, 31), day(5, 1)));
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(emptyNoticeShown());
}

TEST_F(SalesReportsTest, PeriodPdfReadsBackWithSlovenianLetters)
{
    // The destination and file are set on the report before it is moved into the run; after the
    // move `report` must not be used. The run is built by hand here because the helper takes the
    // report as it is.
    ReportProcedure report = reports::izpisProdajaObdobje();
    report.destination = ReportDestination::PdfFile;
    report.pdfFile = folder_.file("prodaja.pdf");
    context_.values = periodValues(day(5, 1), day(5, 31));
    run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{reports::procesPriodajaObdobje()},
                                       std::move(report));
    run_->start();
    // The run finishes through the event loop, so the file may be read only after the wait. `run_`
    // is a member and so outlives the lambda that polls it.
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    const QStringList pages = reporttest::pdfPages(folder_.file("prodaja.pdf"));
    ASSERT_EQ(pages.size(), 1);
    // The names with Č, Ž and Š prove that the letters survive as readable text in the PDF and not
    // merely as drawn shapes; the total shows that the page is complete to its end.
    for (const char* expected : {"Čaša in Žlica d.o.o.", "Šola Žabnica", "Znesek DDV", "Skupaj:", "284,69"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

TEST_F(SalesReportsTest, PeriodPrintedFromItsPreviewGoesToThePrinterChosenForThatJobOnly)
{
    ASSERT_TRUE(runPeriod(day(5, 1), day(5, 31)));
    const ReportProcedure report = reports::izpisProdajaObdobje();
    // The preview gets the pages already presented together with the report's printer title and
    // number of copies. It prints from those pages, so no second run is needed.
    PreviewController preview(presented_, {report.procedure, report.printerTitle, report.copies});
    const QString printed = folder_.file("natisnjeno.pdf");
    // The answer to the printer dialog asks for two copies and names a file as the output, which
    // lets the test count the printed pages.
    messages_.answerPrinter(platform::PrinterChoice{{}, 2, 0, 0, printed});
    EXPECT_TRUE(preview.print());
    messages_.answerPrinter(std::nullopt);  // the next job's dialog cancelled: nothing printed
    EXPECT_FALSE(preview.print());
    const std::vector<platform::PrinterRequest> requests = messages_.printerRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Both requests must look alike. Had the first job's choice been kept, the second request
    // would show 2 copies instead of 1.
    for (const platform::PrinterRequest& r : requests) {
        EXPECT_EQ(r.title, QStringLiteral("Select Printer"));
        EXPECT_EQ(r.copies, 1);  // the report's, not the last job's choice
        EXPECT_TRUE(r.printerName.isEmpty());
    }
    const QStringList pages = reporttest::pdfPages(printed);
    ASSERT_EQ(pages.size(), 2);  // two copies of one page
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Skupaj:"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("284,69")));
}

TEST_F(SalesReportsTest, ThreePagesAreNumberedOfThreeAndACancelShowsNoPages)
{
    // The numbers 100 to 204 make 105 invoices, and the five of May in the fixture bring them to
    // 110. All of them carry one date inside the period, so each takes a row.
    for (int n = 100; n < 205; ++n) {  // 110 rows
        invoice("V", 51, n, 1, day(5, 15), kSola);
        lines("V", 51, n, 1, {{1, "1", "1", "1", "0", "22", "0", "0"}});
    }
    ASSERT_TRUE(runPeriod(day(5, 1), day(5, 31)));
    ASSERT_EQ(presented_.pageCount(), 3);
    // The total of pages is known only when the last page is laid out, so page 1 must already say
    // "1 od 3". Pages count from 1. The text is trimmed because the field may be padded.
    for (int p = 1; p <= 3; ++p) {
        bool numbered = false;
        for (const PageText& t : presented_.page(p).texts)
            numbered = numbered || t.text.trimmed() == QStringLiteral("%1 od 3").arg(p);
        EXPECT_TRUE(numbered) << p;
    }
    // The same period is run once more, now cancelled. The first run did present pages, so the
    // zero expected below relies on `presentations_` counting the latest run alone.
    ASSERT_TRUE(run(periodValues(day(5, 1), day(5, 31)), {reports::procesPriodajaObdobje()},
                    reports::izpisProdajaObdobje(), true));
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(cancelNoticeShown());
}

// --- the declarations ---------------------------------------------------------------------

TEST_F(SalesReportsTest, DeclarationListsEachTariffOnceInOrderWithTheCustomerAndTheSigning)
{
    // This declaration needs its preparation, which reduces the invoice's lines to the distinct
    // tariffs; the short-term one further down runs with an empty list of processes and reads the
    // lines itself.
    ASSERT_TRUE(run(declarationValues(call("V", 51, 10, day(5, 4), kCasa), "IZJAVA"), {reports::procesIzjava()},
                    reports::izpisIzjava()));
    ASSERT_EQ(presentations_, 1);
    EXPECT_TRUE(printed(QStringLiteral("Blago, ki smo ga dobavili podjetju:")));
    EXPECT_TRUE(printed(QStringLiteral("Čaša in Žlica d.o.o.")));
    // Products 1 and 2 share 8471; product 3 has none: an empty tariff row prints nothing.
    EXPECT_EQ(linesStarting(QStringLiteral("8471")), (std::vector<Texts>{{"8471", "Računalniki"}}));
    // Place and date stand on one line with the signatory, as two texts. The date is the invoice's
    // 4 May from the menu call, not the day on which the test runs.
    EXPECT_EQ(linesStarting(QStringLiteral("Škofja Loka, 04.05.2026")),
              (std::vector<Texts>{{"Škofja Loka, 04.05.2026", "Žiga Čuk, direktor"}}));
}

TEST_F(SalesReportsTest, DeclarationsReadTheInvoicesLinesNeverTheDeliveryNoteOfItsNumber)
{
    // Invoice 9 shares its number with a delivery note. Tariff 9403 belongs to the invoice and
    // 7308 to the delivery note, so finding 7308 would mean that the document type was left out of
    // the read.
    const QVariantMap v = declarationValues(call("V", 51, 9, day(5, 20), kCasa), "IZJAVA");
    ASSERT_TRUE(run(v, {reports::procesIzjava()}, reports::izpisIzjava()));
    EXPECT_TRUE(printed(QStringLiteral("9403")));
    EXPECT_FALSE(printed(QStringLiteral("7308")));
    // The same values serve the second report, so both declarations are held to the same rule:
    // position 2 is the invoice's only line printed, and position 3 would come from the delivery
    // note.
    ASSERT_TRUE(run(v, {}, reports::izpisKratkoroIzjave()));
    EXPECT_EQ(linesStarting(QStringLiteral("Pozicija 2:")), (std::vector<Texts>{{"Pozicija 2:", "Slovenija", "EU"}}));
    EXPECT_TRUE(linesStarting(QStringLiteral("Pozicija 1:")).empty());  // outside the EU
    EXPECT_TRUE(linesStarting(QStringLiteral("Pozicija 3:")).empty());  // the delivery note's line
}

TEST_F(SalesReportsTest, ShortTermDeclarationPrintsTheTitleOnceAndTheOriginMarks)
{
    ASSERT_TRUE(run(declarationValues(call("V", 51, 10, day(5, 4), kCasa), "KRATKOROČNA IZJAVA"), {},
                    reports::izpisKratkoroIzjave()));
    ASSERT_EQ(presentations_, 1);
    EXPECT_EQ(linesStarting(QStringLiteral("KRATKOROČNA IZJAVA")).size(), 1u);
    // The number 10 is set into the sentence from the menu call, so this also proves that the
    // declaration names the invoice it was opened for.
    EXPECT_TRUE(
        printed(QStringLiteral("Spodaj podpisani izjavljam, da ima blago, navedeno na računu številka: 10, "
                               "status blaga s poreklom iz:")));
    // The mark "EU" is a text of its own after the country. Position 2 has a country without the
    // mark, and position 3 has neither, yet its line is still printed.
    EXPECT_EQ(linesStarting(QStringLiteral("Pozicija 1:")), (std::vector<Texts>{{"Pozicija 1:", "Slovenija", "EU"}}));
    EXPECT_EQ(linesStarting(QStringLiteral("Pozicija 2:")), (std::vector<Texts>{{"Pozicija 2:", "Švica"}}));
    EXPECT_EQ(linesStarting(QStringLiteral("Pozicija 3:")), (std::vector<Texts>{{"Pozicija 3:"}}));  // origin missing
    EXPECT_TRUE(
        printed(QStringLiteral("Zavezujem se, da bom carinskim organom priložil vsa dodatna dokazila, ki jih "
                               "bodo zahtevali.")));
}

// Leaving out all positions is not the same as an empty report: the pages are still presented,
// with the title, the closing text and the signing line.
TEST_F(SalesReportsTest, ShortTermDeclarationWithEveryLineOutsideTheEuPrintsTitleAndClosingOnly)
{
    ASSERT_TRUE(run(declarationValues(call("M", 51, 9, day(5, 10), kCasa), "KRATKOROČNA IZJAVA"), {},
                    reports::izpisKratkoroIzjave()));
    ASSERT_EQ(presentations_, 1);
    EXPECT_EQ(linesStarting(QStringLiteral("KRATKOROČNA IZJAVA")).size(), 1u);
    // Checks each line's first text and not a single position number, so a position of any number
    // would fail the test. The whole line is shown on failure.
    for (const Texts& l : printedLines())
        EXPECT_FALSE(l.first().startsWith(QStringLiteral("Pozicija"))) << l.join(u'|').toStdString();
    EXPECT_TRUE(printed(QStringLiteral("Škofja Loka, 10.05.2026")));
}

TEST_F(SalesReportsTest, TwoShortTermDeclarationsAtOnceEachPrintTheirInvoiceAndTitle)
{
    // Both runs share `context_`, and the second call overwrites its values while the first run
    // may still be working. Each run must therefore hold its own values once `start` has returned;
    // if it read the context later, the first would print invoice 9.
    auto start = [this](const invoices::ReportsMenuCall& c, PageModel& pages) {
        context_.values = declarationValues(c, "KRATKOROČNA IZJAVA");
        auto r = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{}, reports::izpisKratkoroIzjave());
        // Each run has its own presenter, which copies the pages into the caller's model and
        // answers Completed at once, so no preview window opens.
        r->setPresenter(
            [&pages](const PageModel& p, const ReportProcedure&, QWidget*, platform::ui::Continuation done) {
                pages = p;
                done(platform::ui::Response::Completed);
            });
        r->start();
        return r;
    };
    // Declared before the runs because the presenters keep references to them; being destroyed in
    // reverse order, the runs go first.
    PageModel first;
    PageModel second;
    auto a = start(call("V", 51, 10, day(5, 4), kCasa), first);
    auto b = start(call("V", 51, 9, day(5, 20), kCasa), second);
    ASSERT_TRUE(reporttest::waitFor([&] { return a->isFinished() && b->isFinished(); }));
    auto texts = [](const PageModel& m) {
        QStringList out;
        for (int p = 1; p <= m.pageCount(); ++p)
            for (const PageText& t : m.page(p).texts)
                out << t.text.trimmed();
        return out;
    };
    const QStringList one = texts(first);
    const QStringList two = texts(second);
    EXPECT_EQ(one.count(QStringLiteral("KRATKOROČNA IZJAVA")), 1);
    EXPECT_EQ(two.count(QStringLiteral("KRATKOROČNA IZJAVA")), 1);
    EXPECT_TRUE(one.join(u'|').contains(QStringLiteral("številka: 10,")));
    EXPECT_TRUE(two.join(u'|').contains(QStringLiteral("številka: 9,")));
    // Position 3 exists on invoice 10 but not on 9, so it shows whether the lines too, and not
    // just the heading, were kept apart.
    EXPECT_TRUE(one.contains(QStringLiteral("Pozicija 3:")));
    EXPECT_FALSE(two.contains(QStringLiteral("Pozicija 3:")));
}

// Trailing blanks of the stored fields are cut before the parts are joined, so "Kranj   " gives
// "Kranj, 04.05.2026". The comma is always written: with an empty place the line starts with ", ",
// and with no name and no function only ", " is left.
TEST(DeclarationLinesTest, PlaceDateAndSignatory)
{
    const DayNumber d = day(5, 4);
    EXPECT_EQ(reports::placeAndDateLine(QStringLiteral("Kranj   "), d), QStringLiteral("Kranj, 04.05.2026"));
    EXPECT_EQ(reports::placeAndDateLine(QString(), d), QStringLiteral(", 04.05.2026"));
    EXPECT_EQ(reports::signatoryLine(QStringLiteral("Ana  "), QStringLiteral("dir. ")), QStringLiteral("Ana, dir."));
    EXPECT_EQ(reports::signatoryLine(QString(), QString()), QStringLiteral(", "));
}

// --- the per-customer overview --------------------------------------------------------------

// Every invoice of the customer in the period and kind, of any sales type: the retail
// invoice 9 too.
TEST_F(SalesReportsTest, OverviewPrintsTheCustomersInvoicesOfThePeriodAndKindInNumberOrder)
{
    ASSERT_TRUE(runOverview(kCasa, 51, day(5, 4), day(5, 20)));
    ASSERT_EQ(presentations_, 1);
    // The warehouse first: 9 (retail, in 1, 10 May), 9 (in 2, 20 May), 10 (in 1).
    EXPECT_EQ(numbersPrinted(), (std::vector<QString>{"1", "2", "1"}));
    // The columns are warehouse, number, date, due date, net, VAT, quantity and value. Only one
    // row has warehouse 2, which makes the first column enough to pick out the wholesale invoice
    // 9.
    const auto nine = linesStarting(QStringLiteral("2"));
    ASSERT_EQ(nine.size(), 1u);
    EXPECT_EQ(nine[0], (Texts{"2", "9", "20.05.2026", "19.06.2026", "133,33", "3,17", "2,000", "136,50"}));
    const auto total = linesStarting(QStringLiteral("Skupaj:"));
    ASSERT_EQ(total.size(), 1u);
    // Net 1000 + 133,33 + 43,00 = 1.176,33; VAT 220 + 3,17 + 7,59 = 230,76; quantity 1 + 2 + 6 =
    // 9,000; value 1.220 + 136,50 + 50,59 = 1.407,09.
    EXPECT_EQ(total[0], (Texts{"Skupaj:", "1.176,33", "230,76", "9,000", "1.407,09"}));  // 1000 + 220 of the retail one
    EXPECT_TRUE(printed(QStringLiteral("Čaša in Žlica d.o.o.")));
    EXPECT_TRUE(printed(QStringLiteral("Šmartinska 1")));
}

TEST_F(SalesReportsTest, OverviewQuantityTotalIsRoundedToHundredthsAtEveryAddition)
{
    // Each invoice is 0,125 x 8 = 1,00 net with 0,22 VAT, so the money totals are exact and only
    // the quantity shows the rounding.
    for (const std::int32_t n : {301, 302}) {  // two invoices of 0,125 in July
        invoice("V", 51, n, 1, day(7, 1), kSola);
        lines("V", 51, n, 1, {{1, "1", "0.125", "8", "0", "22", "0", "0"}});
    }
    ASSERT_TRUE(runOverview(kSola, 51, day(7, 1), day(7, 31)));
    ASSERT_EQ(presentations_, 1);
    for (const QString& number : {QStringLiteral("301"), QStringLiteral("302")}) {
        bool listed = false;
        // The first column holds the warehouse, so the invoice is recognised by the second one,
        // and the quantity is read from the seventh.
        for (const Texts& l : printedLines())
            listed = listed || (l.size() == 8 && l[1] == number && l[6] == QStringLiteral("0,125"));
        EXPECT_TRUE(listed) << number.toStdString();  // the rows keep their three places
    }
    const auto total = linesStarting(QStringLiteral("Skupaj:"));
    ASSERT_EQ(total.size(), 1u);
    // The first addition gives 0,125, rounded to 0,13; the second gives 0,255, rounded to 0,26. A
    // plain sum, or one rounded only at the end, would print 0,250.
    EXPECT_EQ(total[0], (Texts{"Skupaj:", "2,00", "0,44", "0,260", "2,44"}));  // 0,13 + 0,125 -> 0,26
}

TEST_F(SalesReportsTest, OverviewSelectsByPeriodEdgesKindAndCustomer)
{
    struct Case {
        std::uint32_t customer;
        std::uint16_t kind;
        DayNumber from;
        DayNumber to;
        std::vector<QString> numbers;  // the "Dokument" column
    };
    // Both bounds belong to the period. Starting on 5 May drops invoice 10 of 4 May while 9 of 20
    // May stays; ending on 19 May drops that 9 and keeps 10. Kind 52 finds only 11, and June added
    // to May brings in 13. The value for no partner selects invoice 14 like any other customer.
    const Case cases[] = {
        {kCasa, 51, day(5, 5), day(5, 20), {"9", "9"}},  // the retail one and the wholesale one
        {kCasa, 51, day(5, 4), day(5, 19), {"9", "10"}},
        {kCasa, 52, day(5, 1), day(5, 31), {"11"}},
        {kSola, 51, day(5, 1), day(5, 31), {"12"}},
        {kNoPartner, 51, day(5, 1), day(5, 31), {"14"}},
        {kCasa, 51, day(5, 1), day(6, 30), {"9", "9", "10", "13"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(runOverview(c.customer, c.kind, c.from, c.to));
        std::vector<QString> numbers;
        // An invoice row has eight texts with a date, hence a dot, in the third. The dot keeps out
        // a line of eight column headings, and the total line is too short with five texts.
        for (const Texts& l : printedLines())
            if (l.size() == 8 && l[2].contains(u'.'))
                numbers.push_back(l[1]);
        EXPECT_EQ(numbers, c.numbers) << c.customer << " " << c.kind;
    }
}

TEST_F(SalesReportsTest, OverviewOfNoInvoiceIsEmptyAndACancelShowsNothing)
{
    // The customer has an invoice, 12, but of kind 51; asking for kind 52 leaves nothing, so the
    // empty notice comes from the kind and not from an unknown customer.
    ASSERT_TRUE(runOverview(kSola, 52, day(5, 1), day(5, 31)));
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(emptyNoticeShown());
    ASSERT_TRUE(runOverview(kCasa, 51, day(5, 1), day(5, 31), true));
    EXPECT_EQ(presentations_, 0);
    EXPECT_TRUE(cancelNoticeShown());
}

}  // namespace test_salesreports

namespace test_salesreports {

TEST_F(SalesReportsTest, OverviewWhoseWorkRowIsRefusedSaysSoAndPrintsNothing)
{
    // Reads go to the fixture's own data through `resolve`, while each connection is wrapped so
    // that inserts fail. The invoices are therefore found, and the run breaks only when the first
    // prepared row is to be stored.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // When the real connection can't be opened, the null is passed on with `error` filled
            // by the opener; wrapping a null store would hide that failure.
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<AddRefusingStore>(std::move(inner));
        });
    platform::ui::WindowContext context(failing, QStringLiteral("OknoPregledPoKupcu"));
    context.values = overviewValues(kCasa, 51, day(5, 1), day(5, 31));
    ReportRun run(context, {reports::procesPripravaPregledPoKupcu()}, reports::izpisPregledPoPartnerju());
    int presented = 0;
    // Counts presentations for this run alone, because the fixture's counter does not see a run
    // built outside its helper.
    run.setPresenter([&presented](const PageModel&, const ReportProcedure&, QWidget*, platform::ui::Continuation done) {
        ++presented;
        done(platform::ui::Response::Completed);
    });
    run.start();
    ASSERT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
    EXPECT_EQ(presented, 0);
    const auto messages = shown();
    ASSERT_FALSE(messages.empty());
    // The insert error must be the first message, so that the user reads the cause and not a
    // notice of an empty report. The response below must not be Completed, since callers take that
    // as success.
    EXPECT_EQ(messages[0].first, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(messages[0].second.contains(QStringLiteral("disk full"))) << messages[0].second.toStdString();
    EXPECT_NE(run.response(), platform::ui::Response::Completed);
}

TEST_F(SalesReportsTest, PregledWhoseWorkRowIsRefusedOpensNoListAndLeavesTheOptionWindowOpen)
{
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<AddRefusingStore>(std::move(inner));
        });
    platform::ui::WindowContext context(failing, QStringLiteral("OknoPregledPoKupcu"));
    // Stands in as the option window from which the list is opened. It is declared after
    // `context`, so it is destroyed first; the pointer in the context is cleared at the end of the
    // test for that reason.
    QWidget window;
    context.window = &window;
    context.values = overviewValues(kCasa, 51, day(5, 1), day(5, 31));
    // An optional tells three states apart: no answer yet, the list shown, and the list not shown.
    // The wait ends on any answer, and the value is checked afterwards.
    std::optional<bool> listShown;
    reports::pregledPoKupcu(context, [&listShown](bool shown) { listShown = shown; });
    ASSERT_TRUE(reporttest::waitFor([&listShown] {
        QApplication::processEvents();
        return listShown.has_value();
    }));
    EXPECT_FALSE(*listShown);  // the option window stays
    // Searches all top-level windows because the list would open in a window of its own and not
    // inside the option window.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<platform::ui::ListView*>());
    const auto messages = shown();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].first, QStringLiteral("Record Insert Error"));
    context.window = nullptr;
}

}  // namespace test_salesreports

namespace test_salesreports {

// Drives the overview shown as a list on screen instead of a printed report. It uses the same
// option values as the report, so the totals of the two can be compared.
class OverviewListTest : public SalesReportsTest {
protected:
    // "Pregled" on the context's window: the list that opened, nullptr when none did.
    platform::ui::ListView* pregled(std::uint32_t customer, DayNumber from, DayNumber to)
    {
        // A second call replaces the window of the first, so the context gets the new pointer
        // right after it. The fixture owns the window; the context only points to it.
        window_ = std::make_unique<QWidget>();
        context_.window = window_.get();
        context_.values = overviewValues(customer, 51, from, to);
        reports::pregledPoKupcu(context_, [this](bool shown) { listShown_ = shown; });
        platform::ui::ListView* view = nullptr;
        // Handles events and looks for a visible window that holds a list view. It gives up after
        // 5 seconds and leaves the pointer null, so callers must check it before use. The view
        // belongs to its window, and each test closes that window so that a later search can't
        // find it.
        reporttest::waitFor(
            [&] {
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(5));
        return view;
    }

    // Finds the label by object name in the view's whole window, since it need not be a child of
    // the view. A missing label gives an empty string, which fails the comparison in the test
    // instead of crashing.
    QString label(const platform::ui::ListView& view, const QString& name) const
    {
        const QWidget* top = view.window();
        const auto* l = top->findChild<QLabel*>(name);
        return l ? l->text().trimmed() : QString();
    }

    std::unique_ptr<QWidget> window_;
    std::optional<bool> listShown_;  // what the option window learnt
};

// The rows in the order the preparation added them: the customer's invoices by sales
// type, warehouse and the latest first (retail 9, then 10 in 1, then 9 in 2).
TEST_F(OverviewListTest, ListShowsTheRowsInTheOrderTheyWereAddedWithTheChosenPartnerAndTheReportsTotal)
{
    // The same three invoices as in the printed overview, but in another order: the report sorts
    // by number (9, 9, 10), while the list keeps the order of insertion (9, 10, 9). Column 0 is
    // the warehouse, 1 the number and 7 the value.
    platform::ui::ListView* view = pregled(kCasa, day(5, 1), day(5, 31));
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(0, 1).trimmed(), QStringLiteral("9"));
    EXPECT_EQ(list.cellText(0, 0).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(list.cellText(1, 1).trimmed(), QStringLiteral("10"));
    EXPECT_EQ(list.cellText(2, 1).trimmed(), QStringLiteral("9"));
    EXPECT_EQ(list.cellText(2, 0).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(list.cellText(1, 7).trimmed(), QStringLiteral("50,59"));
    EXPECT_EQ(label(*view, reports::kTotal), QStringLiteral("1.407,09"));  // the report's "Skupaj:" value
    EXPECT_TRUE(label(*view, reports::kPartnerName).contains(QStringLiteral("Čaša in Žlica d.o.o.")));
    EXPECT_EQ(listShown_, true);  // the option window closes
    view->window()->close();
}

TEST_F(OverviewListTest, TheTotalSumsTheRowsTheQueryLeaves)
{
    platform::ui::ListView* view = pregled(kCasa, day(5, 1), day(5, 31));
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    // Column 1 holds the invoice numbers. The list is sorted by it before the query is set, and
    // the query 10 then leaves one row, whose value 50,59 becomes the total.
    ASSERT_TRUE(list.sortByColumn(1));
    list.setQuery(QStringLiteral("10"));
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(label(*view, reports::kTotal), QStringLiteral("50,59"));
    // An empty query brings back all three rows, and the total has to follow again; a total
    // computed once at opening would pass the first test but fail here.
    list.setQuery(QString());
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(label(*view, reports::kTotal), QStringLiteral("1.407,09"));
    view->window()->close();
}

// Unlike the printed report, which shows only a notice, an empty selection still opens the list.
// The total is formatted as 0,00 and not left blank.
TEST_F(OverviewListTest, EmptySelectionShowsNoRowAndZero)
{
    platform::ui::ListView* view = pregled(kSola, day(6, 1), day(6, 30));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->controller().rowCount(), 0);
    EXPECT_EQ(label(*view, reports::kTotal), QStringLiteral("0,00"));
    view->window()->close();
}

}  // namespace test_salesreports

namespace test_salesreports {

class SalesMenuTest : public SalesReportsTest {
protected:
    // The values are set before the window is built, because the window is constructed from the
    // context. The reference returned is valid until the next call or the end of the test, as
    // `menu_` owns the window.
    reports::OknoMenuIzpRacuniWindow& menu(const invoices::ReportsMenuCall& c)
    {
        context_.values = c.values();
        menu_ = std::make_unique<reports::OknoMenuIzpRacuniWindow>(context_);
        menu_->show();
        return *menu_;
    }
    // Returns the visible option window or null. Callers handle events first, and must ask again
    // after a window is closed, because the old pointer may no longer be valid.
    platform::report::OptionWindow* optionWindow() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<platform::report::OptionWindow*>(w); o && o->isVisible())
                return o;
        return nullptr;
    }
    std::unique_ptr<reports::OknoMenuIzpRacuniWindow> menu_;
};

TEST_F(SalesMenuTest, ButtonsInOrderAndMinimalnaZalogaDoesNothing)
{
    reports::OknoMenuIzpRacuniWindow& m = menu(call("V", 51, 10, day(5, 4), kCasa));
    EXPECT_EQ(m.windowTitle(), QStringLiteral(" IZPISI DOKUMENTOV PRODAJE"));
    // Takes the buttons as children of the window in the order they were created, so adding or
    // moving a button changes this list.
    QStringList captions;
    for (QPushButton* b : m.findChildren<QPushButton*>())
        captions << b->text();
    EXPECT_EQ(captions, (QStringList{"Izjava", "Kratkoročna izjava", "Pregled po kupcu", "Minimalna zaloga",
                                     "Prodaja za obdobje", "Prekliči"}));
    // After the click no option window may be open, and the menu must still be visible: the button
    // neither starts a report nor closes the menu.
    m.button(QStringLiteral("Minimalna zaloga"))->click();
    QApplication::processEvents();
    EXPECT_EQ(optionWindow(), nullptr);
    EXPECT_TRUE(m.isVisible());
}

// The code proposed is the one of earlier use, not the invoice list's customer.
TEST_F(SalesMenuTest, OverviewProposesTheCodeOfEarlierUseNotTheMenusCustomer)
{
    // The globals hold one customer and the menu call another, so the code proposed shows which
    // source was used. They are shared by the whole process and are set back to 0 at the end for
    // the tests that follow.
    shell::globals().SifraStranke = kSola;
    shell::globals().OdSifreStranke = kSola;
    reports::OknoMenuIzpRacuniWindow& m = menu(call("V", 51, 10, day(5, 4), kCasa));
    m.pregledPoKupcu();
    QApplication::processEvents();
    platform::report::OptionWindow* o = optionWindow();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->windowTitle(), QStringLiteral(" Priprava pregleda po kupcu"));
    EXPECT_EQ(o->values().value(key::OdSifreStranke).toLongLong(), kSola);
    EXPECT_EQ(o->findChild<QLineEdit*>(QStringLiteral("SFPARTN:NAZIV"))->text(), QStringLiteral("Šola Žabnica"));
    EXPECT_EQ(o->values().value(key::NazivIzpisa).toString(),
              QStringLiteral("Pregled dokumentov za poslovnega partnerja"));

    // The customer by a name typed: its first letters find it, its code shows beside it.
    auto* name = o->findChild<QLineEdit*>(QStringLiteral("SFPARTN:NAZIV"));
    // `setText` clears the modified flag and emits no `editingFinished`, so both are done by hand
    // to look like typing followed by leaving the field.
    const auto typeName = [name](const QString& text) {
        name->setText(text);
        name->setModified(true);
        emit name->editingFinished();
    };
    typeName(QString::fromUtf8("Šol"));
    EXPECT_EQ(o->values().value(key::OdSifreStranke).toLongLong(), kSola);
    EXPECT_EQ(name->text(), QString::fromUtf8("Šola Žabnica"));
    // An unknown name sets the code to 0 but keeps the typed text, so the user can correct it. The
    // earlier code must not stay, or the report would run for a customer other than the one
    // displayed.
    typeName(QStringLiteral("Zzz"));  // no partner's name: no code, the text stays
    EXPECT_EQ(o->values().value(key::OdSifreStranke).toLongLong(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("Zzz"));
    // The code typed shows its partner's name.
    QLineEdit* code = o->entry(key::OdSifreStranke);
    code->setText(QString::number(kCasa));
    emit code->editingFinished();
    EXPECT_EQ(name->text(), QString::fromUtf8("Čaša in Žlica d.o.o."));
    // A name typed into the code is looked up as the name when the code is left.
    const struct {
        const char* typed;
        long long code;
        const char* name;
    } typedInCode[] = {{"Šol", kSola, "Šola Žabnica"}, {"Zzz", 0, "Zzz"}};
    for (const auto& c : typedInCode) {
        code->setText(QString::fromUtf8(c.typed));
        // `sendEvent` delivers at once and does not take ownership, so the event may live on the
        // stack. The key press comes before `editingFinished`, as when a user leaves the field
        // with Tab.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(code, &tab);
        emit code->editingFinished();
        QApplication::processEvents();
        EXPECT_EQ(o->values().value(key::OdSifreStranke).toLongLong(), c.code) << c.typed;
        EXPECT_EQ(name->text(), QString::fromUtf8(c.name)) << c.typed;
    }
    o->reject();
    QApplication::processEvents();
    shell::globals().SifraStranke = 0;
    shell::globals().OdSifreStranke = 0;
}

}  // namespace test_salesreports

namespace test_salesreports {

// A date typed or picked in an option window of the menu stays for the next window also
// when the window is left with "Prekliči - izhod"; so does the customer's code.
TEST_F(SalesMenuTest, TheDatesAndTheCodeStayAfterACancel)
{
    // A full copy of the shared globals, written back at the end, since this test changes both
    // dates and the customer's code.
    const shell::Globals saved = shell::globals();
    shell::globals().OdDatuma = day(5, 1);
    shell::globals().DoDatuma = day(5, 31);
    shell::globals().OdSifreStranke = kSola;
    reports::OknoMenuIzpRacuniWindow& m = menu(call("V", 51, 10, day(5, 4), kCasa));
    m.pregledPoKupcu();
    QApplication::processEvents();
    platform::report::OptionWindow* o = optionWindow();
    ASSERT_NE(o, nullptr);
    // Only the start date and the code are changed; the end date stays as it was, so the checks
    // also show that a cancel doesn't disturb a value nobody touched.
    o->setValue(key::OdDatuma, qlonglong{day(5, 7)});
    o->setValue(key::OdSifreStranke, qlonglong{kCasa});
    o->cancelButton()->click();
    QApplication::processEvents();
    // The values were written to the globals although the window was cancelled: 7 May replaces 1
    // May, and kCasa replaces kSola.
    EXPECT_EQ(shell::globals().OdDatuma, day(5, 7));
    EXPECT_EQ(shell::globals().DoDatuma, day(5, 31));
    EXPECT_EQ(shell::globals().OdSifreStranke, kCasa);
    m.pregledPoKupcu();
    QApplication::processEvents();
    // The first window is closed, so its pointer must not be reused. The new window has to propose
    // the values from the cancelled one, which it can know only through the globals.
    o = optionWindow();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->values().value(key::OdDatuma).toLongLong(), day(5, 7));
    EXPECT_EQ(o->values().value(key::OdSifreStranke).toLongLong(), kCasa);
    o->reject();
    QApplication::processEvents();
    shell::globals() = saved;
}

}  // namespace test_salesreports
