// The paid and unpaid invoice reports: order and groups of the three, warehouse footers
// with the running totals, customer footers started again per customer, invoices of one
// number kept apart, the figures of the one rule, cancel, empty, the PDF read back, the
// option window's customer copied at opening and the shared code cleared only while
// it still names that customer.

#include "invoices/paidunpaidreport.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include <QRadioButton>

#include "invoices/paymentlist.h"
#include "paymentfixture.h"
#include "platform/data/fileaccess.h"
#include "platform/report/reportfixture.h"
#include "shell/globals.h"

namespace test_paidunpaidreport {

using namespace platform::report;
using namespace platform::ui;
using invoices::PaidUnpaidReport;
using Texts = QStringList;

class PaidUnpaidReportTest : public paymenttest::PaymentFixture {
protected:
    // `whilePreparing` runs once on the preparation's worker, after its first invoice.
    bool run(PaidUnpaidReport report, std::uint32_t customer, bool cancelAtOnce = false,
             std::function<void()> whilePreparing = {}, PassReads reads = PassReads::OneState)
    {
        presented_ = {};
        presentations_ = 0;
        ProcessProcedure preparation = invoices::paidUnpaidPreparation(report, customer);
        preparation.reads = reads;
        run_ = std::make_unique<ReportRun>(context_, std::vector<ProcessProcedure>{std::move(preparation)},
                                           invoices::paidUnpaidReport(report, customer));
        auto once = std::make_shared<bool>(false);  // the preparation is the run's first pass
        if (whilePreparing)
            QObject::connect(run_.get(), &ReportRun::passStarted, run_.get(), [whilePreparing, once](PassController* pass) {
                QObject::connect(
                    pass, &PassController::progressChanged, pass,
                    [whilePreparing, once] {
                        if (!std::exchange(*once, true))
                            whilePreparing();
                    },
                    Qt::DirectConnection);
            });
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            ++presentations_;
            done(Response::Completed);
        });
        run_->start();
        if (cancelAtOnce)
            run_->cancel();
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // Every printed line, top to bottom over the pages, its texts left to right, trimmed.
    std::vector<Texts> printedLines() const
    {
        std::vector<Texts> out;
        for (int p = 1; p <= presented_.pageCount(); ++p) {
            std::map<int, std::vector<std::pair<double, QString>>> byTop;
            for (const PageText& t : presented_.page(p).texts)
                byTop[qRound(t.place.top() * 10)].push_back({t.place.left(), t.text.trimmed()});
            for (auto& [top, texts] : byTop) {
                std::sort(texts.begin(), texts.end());
                Texts line;
                for (const auto& [left, text] : texts)
                    line << text;
                out.push_back(line);
            }
        }
        return out;
    }

    // The detail lines (a number with a point first), number to days late.
    std::vector<Texts> detailLines() const
    {
        std::vector<Texts> out;
        for (const Texts& l : printedLines())
            if (!l.isEmpty() && l.first().endsWith(u'.') && l.first().chopped(1).toInt() > 0)
                out.push_back(l);
        return out;
    }

    // The lines that start with `caption`.
    std::vector<Texts> linesStarting(const QString& caption) const
    {
        std::vector<Texts> out;
        for (const Texts& l : printedLines())
            if (!l.isEmpty() && l.first() == caption)
                out.push_back(l);
        return out;
    }

    std::unique_ptr<ReportRun> run_;
    PageModel presented_;
    int presentations_ = 0;
};

TEST_F(PaidUnpaidReportTest, ByDatePrintsEveryInvoiceInDateOrderWithRunningWarehouseFooters)
{
    ASSERT_TRUE(run(PaidUnpaidReport::ByDate, 0));
    EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    const std::vector<Texts> expected = {
        // M before V; within V by date; the three invoices numbered 1 apart.
        {"1.", "03.05.26", "Čaša in Žlica d.o.o.", "48,80", "60,00", "10.05.26", "12.05.26", "2"},
        {"1.", "04.05.26", "Čaša in Žlica d.o.o.", "30,50", "", "20.05.26", "", "41"},
        {"2.", "05.05.26", "Šola Žabnica", "136,50", "136,50", "25.05.26", "4.06.26", "10"},
        {"3.", "06.05.26", "Čaša in Žlica d.o.o.", "12,20", "12,20", "5.06.26", "10.05.26", ""},
        {"1.", "07.05.26", "Šola Žabnica", "122,00", "80,00", "31.05.26", "28.05.26", ""},
        {"6.", "08.05.26", "Čaša in Žlica d.o.o.", "", "15,00", "10.06.26", "22.05.26", ""},
        {"7.", "09.05.26", "Šola Žabnica", "", "", "20.06.26", "", "10"},
    };
    std::vector<Texts> details = detailLines();
    for (Texts& l : details)
        l.removeAll(QString());
    std::vector<Texts> want = expected;
    for (Texts& l : want)
        l.removeAll(QString());
    EXPECT_EQ(details, want);
    // A footer at every change of warehouse (1 1 | 2 | 1 | 2 2 | 1), each with the totals so far.
    const std::vector<Texts> footers = linesStarting(QStringLiteral("SKUPAJ znesek računov, plačil in odprtega:"));
    ASSERT_EQ(footers.size(), 5u);
    const char* running[][3] = {{"79,30", "60,00", "19,30"},
                                {"215,80", "196,50", "19,30"},
                                {"228,00", "208,70", "19,30"},
                                {"350,00", "303,70", "23,30"},
                                {"350,00", "303,70", "26,30"}};
    for (std::size_t i = 0; i < footers.size(); ++i)
        EXPECT_EQ(footers[i], (Texts{"SKUPAJ znesek računov, plačil in odprtega:", running[i][0], running[i][1],
                                     "Neplačano:", running[i][2]}))
            << i;
    EXPECT_EQ(linesStarting(QStringLiteral("Zamudne obresti:")).back(),
              (Texts{"Zamudne obresti:", "10,00", "Predplačila:", "30,00"}));
    const Texts page = presented_.textsOf(1);
    EXPECT_TRUE(page.contains(QStringLiteral("EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO DATUMU RAČUNOV")));
    EXPECT_TRUE(page.contains(QStringLiteral("PLAČILA")));
    // Every page's footer numbers it in Slovenian, as the other reports do.
    std::vector<Texts> numbers;
    for (int p = 1; p <= presented_.pageCount(); ++p)
        numbers.push_back({QStringLiteral("Stran:"), QString::number(p)});
    EXPECT_EQ(linesStarting(QStringLiteral("Stran:")), numbers);
}

TEST_F(PaidUnpaidReportTest, ByCustomerGroupsNewestFirstAndStartsCustomerTotalsAgain)
{
    ASSERT_TRUE(run(PaidUnpaidReport::ByCustomer, 0));
    Texts numbers;
    for (const Texts& l : detailLines())
        numbers << l.first() + l[1];
    EXPECT_EQ(numbers, (Texts{"1.03.05.26", "3.06.05.26", "1.04.05.26", "6.08.05.26", "7.09.05.26", "2.05.05.26",
                              "1.07.05.26"}));
    const std::vector<Texts> customerFooters =
        linesStarting(QStringLiteral("SKUPAJ znesek računov, plačil in odprto:"));
    ASSERT_EQ(customerFooters.size(), 4u);
    EXPECT_EQ(customerFooters[0].mid(1), (Texts{"91,50", "72,20", "19,30"}));
    EXPECT_EQ(customerFooters[1].mid(1), (Texts{"0,00", "15,00", "-23,00"}));
    EXPECT_EQ(customerFooters[2].mid(1), (Texts{"0,00", "0,00", "3,00"}));
    EXPECT_EQ(customerFooters[3].mid(1), (Texts{"258,50", "216,50", "27,00"}));
    const std::vector<Texts> unitFooters = linesStarting(QStringLiteral("Skupaj znesek računov in plačil:"));
    ASSERT_EQ(unitFooters.size(), 4u);
    EXPECT_EQ(unitFooters.back(), (Texts{"Skupaj znesek računov in plačil:", "350,00", "303,70", "Neplačano:", "26,30"}));
    // Customer headers: the name over each customer group.
    EXPECT_EQ(linesStarting(QStringLiteral("Čaša in Žlica d.o.o.")).size(), 2u);
    EXPECT_EQ(linesStarting(QStringLiteral("Šola Žabnica")).size(), 2u);
}

TEST_F(PaidUnpaidReportTest, ForOneCustomerPrintsItsInvoicesOnlyAndEmptyWithoutOne)
{
    ASSERT_TRUE(run(PaidUnpaidReport::ForCustomer, kSola));
    Texts numbers;
    for (const Texts& l : detailLines())
        numbers << l.first();
    EXPECT_EQ(numbers, (Texts{"7.", "2.", "1."}));
    EXPECT_TRUE(presented_.textsOf(1).join(u'|').contains(QStringLiteral("ZA KUPCA:|Šola Žabnica")));
    EXPECT_EQ(linesStarting(QStringLiteral("Skupaj znesek računov in plačil:")).size(), 2u);
    EXPECT_TRUE(linesStarting(QStringLiteral("SKUPAJ znesek računov, plačil in odprto:")).empty());

    for (std::uint32_t customer : {std::uint32_t{0}, std::uint32_t{kNobody}}) {
        messages_.clear();
        ASSERT_TRUE(run(PaidUnpaidReport::ForCustomer, customer));
        EXPECT_EQ(run_->outcome(), ReportRun::Outcome::Empty);
        EXPECT_EQ(presentations_, 0);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].second, kEmptyReportText.toString());
    }
}

// Another station moves a payment of an invoice the pass has not reached yet onto the
// one it has just done, and adds a payment, while the pass runs: the report's totals
// are those of the store as it stood when the pass began, never a mix.
TEST_F(PaidUnpaidReportTest, PaymentsChangedWhileThePassRunsAreCountedAsTheStoreStoodAtItsStart)
{
    const auto paidSum = [this] { return sqlRows(QStringLiteral("SELECT SUM(ZNESEKPLACILA) FROM plracfin")).value(0); };
    const QString before = paidSum();
    platform::data::DataEnvironment& environment = context_.data().environment();
    const auto anotherStation = [&environment] {
        platform::data::DataContext other(environment);
        platform::data::FileAccess& pay = *other.file(u"PLRACFIN");
        ASSERT_EQ(pay.open(), platform::data::Status::Ok);
        ASSERT_EQ(pay.setToStart(), platform::data::Status::Ok);
        while (pay.next() == platform::data::Status::Ok &&
               pay.record().decimal(u"ZNESEKPLACILA") != paymenttest::dec("86.50")) {
        }
        // V F 51 #2's second instalment onto M F 51 #1, the first in date order.
        pay.record().setText(u"VRSTAPRODAJE", QStringLiteral("M"));
        pay.record().setInteger(u"STEVILKARACUNA", 1);
        pay.record().setInteger(u"ENOTA", 1);
        ASSERT_EQ(pay.put(), platform::data::Status::Ok);
        pay.record().clear();
        for (const auto& [field, value] : std::initializer_list<std::pair<const char16_t*, platform::data::Value>>{
                 {u"VRSTAPRODAJE", QStringLiteral("V")},
                 {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                 {u"VRSTAPROMETA", std::int64_t{51}},
                 {u"STEVILKARACUNA", std::int64_t{7}},
                 {u"ENOTA", std::int64_t{1}},
                 {u"DATUMPLACILA", std::int64_t{paymenttest::day(6, 1)}},
                 {u"NACINPLACILA", QStringLiteral("B")},
                 {u"ZNESEKPLACILA", paymenttest::dec("7")}})
            pay.record().set(QStringView(field), value);
        ASSERT_EQ(pay.add(), platform::data::Status::Ok);
    };
    ASSERT_TRUE(run(PaidUnpaidReport::ByDate, 0, false, anotherStation));
    const QString after = paidSum();
    ASSERT_EQ(before, QStringLiteral("30370"));
    ASSERT_EQ(after, QStringLiteral("31070"));
    const std::vector<Texts> footers = linesStarting(QStringLiteral("SKUPAJ znesek računov, plačil in odprtega:"));
    ASSERT_FALSE(footers.empty());
    EXPECT_EQ(footers.back().value(2), QStringLiteral("303,70")) << "a mix would count 224,20";
    EXPECT_TRUE(messages_.shown().empty());
}

// Another station adds an invoice while the pass runs: a pass that reads one state
// leaves it out; one that reads live prints it with its own figures (it came after the
// figures of every invoice were read).
TEST_F(PaidUnpaidReportTest, AnInvoiceAddedWhileThePassRunsPrintsWithItsOwnFiguresOnlyWhenItReadsLive)
{
    const auto anotherStation = [this] {
        header({"V", 51, 9, 1, paymenttest::day(5, 10), kSola, paymenttest::day(5, 31), "0", "0"});
        line("V", 51, 9, 1, 1, "1", "50", "0", "22", "0");
        payment("V", 51, 9, 1, paymenttest::day(5, 20), "B", "20");
    };
    struct Case {
        PassReads reads;
        Texts lastDetail;
        Texts lastFooter;
    };
    const Case cases[] = {
        {PassReads::OneState,
         {"7.", "09.05.26", "Šola Žabnica", "20.06.26", "10"},
         {"SKUPAJ znesek računov, plačil in odprtega:", "350,00", "303,70", "Neplačano:", "26,30"}},
        {PassReads::Live,
         {"9.", "10.05.26", "Šola Žabnica", "61,00", "20,00", "31.05.26", "20.05.26"},
         {"SKUPAJ znesek računov, plačil in odprtega:", "411,00", "323,70", "Neplačano:", "67,30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reads == PassReads::Live ? "live" : "one state");
        // The invoice goes again before each run, so that the other station adds it anew.
        platform::data::DataContext other(env_);
        for (const auto& [label, key, number] : {std::tuple{u"RACUNI", u"RACUNI:STEVILKAKLJUC", u"STEVILKADOKUMENTA"},
                                                 std::tuple{u"RACPROME", u"RACPROME:STEVILKAKLJUC", u"STEVILKADOKUMENTA"},
                                                 std::tuple{u"PLRACFIN", u"PLRACFIN:RACUNKLJUC", u"STEVILKARACUNA"}}) {
            platform::data::FileAccess& f = *other.file(QStringView(label));
            ASSERT_EQ(f.open(), platform::data::Status::Ok);
            f.record().clear();
            f.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            f.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
            f.record().setInteger(u"VRSTAPROMETA", 51);
            f.record().setInteger(QStringView(number), 9);
            ASSERT_EQ(f.setRange(QStringView(key), 4), platform::data::Status::Ok);
            while (f.next() == platform::data::Status::Ok)
                ASSERT_EQ(f.erase(), platform::data::Status::Ok);
            (void)f.close();
        }
        ASSERT_TRUE(run(PaidUnpaidReport::ByDate, 0, false, anotherStation, c.reads));
        std::vector<Texts> details = detailLines();
        ASSERT_FALSE(details.empty());
        details.back().removeAll(QString());
        EXPECT_EQ(details.back(), c.lastDetail);
        const std::vector<Texts> footers = linesStarting(QStringLiteral("SKUPAJ znesek računov, plačil in odprtega:"));
        ASSERT_EQ(footers.size(), 5u);
        EXPECT_EQ(footers.back(), c.lastFooter);
    }
}

TEST_F(PaidUnpaidReportTest, CancelShowsNoPreview)
{
    ASSERT_TRUE(run(PaidUnpaidReport::ByDate, 0, true));
    EXPECT_NE(run_->outcome(), ReportRun::Outcome::Shown);
    EXPECT_EQ(presentations_, 0);
}

TEST_F(PaidUnpaidReportTest, PdfReadsBackWithSlovenianLetters)
{
    ReportProcedure report = invoices::paidUnpaidReport(PaidUnpaidReport::ByCustomer, 0);
    report.destination = ReportDestination::PdfFile;
    report.pdfFile = folder_.file("placila.pdf");
    run_ = std::make_unique<ReportRun>(
        context_, std::vector<ProcessProcedure>{invoices::paidUnpaidPreparation(PaidUnpaidReport::ByCustomer, 0)},
        std::move(report));
    run_->start();
    ASSERT_TRUE(reporttest::waitFor([this] { return run_->isFinished(); }));
    const QStringList pages = reporttest::pdfPages(folder_.file("placila.pdf"));
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"EVIDENCA PLAČANIH IN NEPLAČANIH RAČUNOV PO KUPCIH", "Čaša in Žlica d.o.o.",
                                 "Šola Žabnica", "Številka in datum računa", "Neplačano:", "258,50"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

TEST_F(PaidUnpaidReportTest, OptionWindowCopiesTheCustomerWhenItOpensAndTheReportClearsOnlyThatOne)
{
    shell::Globals& g = shell::globals();
    struct Case {
        std::uint32_t filter;   // the payments list's filter customer
        std::uint32_t chosen;   // GLO:SifraIzbranegaPartnerja at opening
        std::uint32_t copied;
        int proposed;
    };
    const Case cases[] = {{0, 0, 0, 2}, {0, kCasa, kCasa, 3}, {kSola, kCasa, kSola, 3}};
    for (const Case& c : cases) {
        g.SifraIzbranegaPartnerja = c.chosen;
        WindowContext own(env_, QStringLiteral("opcije"));
        own.values[invoices::paymentlist::kFilterCustomer] = uint{c.filter};
        invoices::OknoIzpisPlacilRacunovHost host(own);
        EXPECT_EQ(host.customer(), c.copied);
        EXPECT_EQ(host.optionWindow()->values().value(invoices::paidunpaid::kIzbor).toInt(), c.proposed);
        // A pick in another window after the opening does not change whose invoices print.
        g.SifraIzbranegaPartnerja = kNobody;
        EXPECT_EQ(host.customer(), c.copied);
    }
    // The one-customer report clears the shared code only while it holds its customer
    // (a customer without invoices: the run ends with the empty notice).
    for (const auto& [atEnd, left] :
         std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kNobody, 0}, {kCasa, kCasa}}) {
        g.SifraIzbranegaPartnerja = atEnd;
        bool ended = false;
        invoices::runPaidUnpaidReport(context_, PaidUnpaidReport::ForCustomer, kNobody,
                                      [&ended](Response) { ended = true; });
        ASSERT_TRUE(reporttest::waitFor([&ended] { return ended; }));
        EXPECT_EQ(g.SifraIzbranegaPartnerja, left);
    }
    g.SifraIzbranegaPartnerja = 0;
}

}  // namespace test_paidunpaidreport
