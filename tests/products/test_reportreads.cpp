// The catalogue's reports read the store as it stood when their first pass began:
// another station changing prices and stock while the pass runs changes nothing printed.

#include <functional>
#include <ostream>
#include <utility>

#include "catalogreporttest.h"
#include "platform/data/fileaccess.h"
#include "products/catalogreport.h"
#include "products/labels.h"
#include "products/negativestockreport.h"
#include "products/productreportfields.h"

namespace test_reportreads {

using namespace productstest;
using namespace products;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Status;
namespace key = products::productreportkey;

class ReportReadsTest : public CatalogReportTest {
protected:
    ReportReadsTest() { addCatalogue(); }

    // Runs the report; `whileRunning` runs once on the worker of the first pass, at its
    // first step.
    bool runWith(ReportProcedure report, std::vector<ProcessProcedure> preparations, std::function<void()> whileRunning)
    {
        run_ = std::make_unique<ReportRun>(context_, std::move(preparations), std::move(report));
        auto once = std::make_shared<bool>(false);
        QObject::connect(run_.get(), &ReportRun::passStarted, run_.get(), [whileRunning, once](PassController* pass) {
            QObject::connect(
                pass, &PassController::progressChanged, pass,
                [whileRunning, once] {
                    if (!std::exchange(*once, true))
                        whileRunning();
                },
                Qt::DirectConnection);
        });
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            done(Response::Completed);
        });
        presented_ = PageModel();
        run_->start();
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // Another station: "AB-77" (first by name, second by code) goes to -40 in warehouse 1,
    // and it and "X9" (last by name, negative in warehouse 1) cost 99 with and without VAT.
    // It is not kept waiting by the pass, also not by a preparation writing its work rows.
    void otherStationWrites()
    {
        DataContext other(context_.data().environment());
        FileAccess& products = *other.file(u"ARTIKLI");
        FileAccess& stock = *other.file(u"ZALOGA");
        ASSERT_EQ(products.open(), Status::Ok);
        ASSERT_EQ(stock.open(), Status::Ok);
        for (const char* code : {"AB-77", "X9"}) {
            products.record().clear();
            products.record().setText(u"EAN", QString::fromUtf8(code));
            ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok) << code;
            products.record().set(u"CENABREZDDV", dec("99"));
            products.record().set(u"CENAZDDV", dec("99"));
            ASSERT_EQ(products.put(), Status::Ok) << code;
        }
        stock.record().clear();
        stock.record().setText(u"EAN", QStringLiteral("AB-77"));
        stock.record().setInteger(u"ENOTA", 1);
        ASSERT_EQ(stock.fetch(u"ZALOGA:SIFRAKLJUC"), Status::Ok);
        stock.record().set(u"ZALOGA", dec("-40"));
        ASSERT_EQ(stock.put(), Status::Ok);
        (void)stock.close();
        (void)products.close();
    }
};

struct Case {
    const char* name;
    std::function<ReportProcedure()> report;
    std::function<std::vector<ProcessProcedure>()> preparations;
    QVariantMap values;
    Texts printed;     // as the store stood at the start
    Texts notPrinted;  // what the other station wrote
    Texts told = {};   // the titles of the messages the run shows
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ReportReadsCases : public ReportReadsTest, public testing::WithParamInterface<Case> {};

TEST_P(ReportReadsCases, PrintTheStoreAsItStoodWhenTheirFirstPassBegan)
{
    const Case& c = GetParam();
    context_.values = c.values;
    ASSERT_TRUE(runWith(c.report(), c.preparations(), [this] { otherStationWrites(); }));
    ASSERT_EQ(run_->outcome(), ReportRun::Outcome::Shown);
    const Texts all = printed();
    for (const QString& t : c.printed)
        EXPECT_TRUE(all.contains(t)) << t.toStdString();
    for (const QString& t : c.notPrinted)
        EXPECT_FALSE(all.contains(t)) << t.toStdString();
    Texts told;
    for (const platform::Message& m : messages_.shown())
        told << m.title;
    EXPECT_EQ(told, c.told);
}

const Case kCases[] = {
    {"catalogue",
     izpisSifrantArtikli,
     [] { return std::vector<ProcessProcedure>{}; },
     {{key::Sort, int(CatalogReportOptions::ByName)}, {key::Enota, 1}, {key::Checkbox1, 1}},
     {"12,2000", "20,0000", "-2,000"},
     {"99,0000", "-40,000"},
     {"P0 - BRANJE ZALOGE"}},  // no stock record in the warehouse
    {"negative_stock",  // read by its preparation
     izpisZalogeArtikliNegativno,
     [] { return std::vector<ProcessProcedure>{pripravaZaIzpisNegZalog()}; },
     {{key::Enota, 1}, {key::OdSkupine, 0}, {key::DoSkupine, 0}},
     {"X9", "20,0000"},
     {"99,0000", "-40,000", "AB-77"}},
    {"marked_labels",
     [] {
         return izpisNalepkIzbranihIzdelkov({{"0012345", "AB-77", "X9"}, false, {1, 1}, {}});
     },
     [] { return std::vector<ProcessProcedure>{}; },
     {},
     {"12,20 €"},
     {"99,00 €"}},
};

INSTANTIATE_TEST_SUITE_P(Reports, ReportReadsCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace test_reportreads
