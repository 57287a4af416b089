// Turnover of a partner and of a cost centre: the preparation into the window's own work
// rows, the routing of the list's reports by the options of its press, the reports.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/config/paths.h"
#include "platform/data/sqlitestore.h"
#include "platform/report/exportwindow.h"
#include "platform/report/pass.h"
#include "platform/report/reportfixture.h"
#include "platform/report/preview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "reports/turnoverexports.h"
#include "reports/partnerturnover.h"
#include "reports/turnoverreports.h"
#include "perioddates.h"
#include "reports/turnoverwindows.h"
#include "salesfixture.h"
#include "shell/globals.h"
#include "support/forwardingstore.h"
#include "support/workbook.h"

namespace test_partnerturnover {

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using platform::report::PassController;
using platform::report::PassOutcome;
using platform::report::ProgressTexts;
using reports::PartnerIssuePrint;
using reports::PartnerTurnoverOptions;
using salestest::dec;
using salestest::Texts;

// Follows the turnover of a partner or a cost centre from stored document lines to what the user
// sees. prepare() selects lines into the work file of one window, and rows(), the reports and the
// list then read that file, so those tests prepare first; the window tests let the start button do
// it. PartnerTurnoverTest holds the data, and two fixtures build on it: one sends the workbook to
// a folder of its own, the other sets the program's globals, and both put back what they changed.
// Options travel as a PartnerTurnoverOptions value, built directly or from a window's values.
DayNumber may(int d)
{
    return platform::dayFromCivil(2026, 5, d);
}

// A store that refuses every new row, as a full disk would.
class PartnerRefusingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Never reaches the inner store and leaves the ID argument untouched; the empty result is what
    // tells the caller that the row was refused. The other calls go through ForwardingStore as
    // usual, so files can still be opened and read.
    std::optional<std::int64_t> insert(int, const std::vector<platform::data::StoredValue>&, std::int64_t*) override
    {
        return std::nullopt;
    }
    // Has to be overridden together with insert(): the inner store saw no failure, so its own last
    // error would say nothing about the refused row.
    const platform::data::FileError& lastError() const override { return error_; }

private:
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
};

// Partner 9 in May, warehouse 1 unless said: delivery notes and an order in cost centre 1
// (the order sharing note 4's number), a receipt without one, a note in cost centre 2,
// one in 3 (missing from SFSTRM) and one in none; a note in warehouse 2 (cost centre 1),
// a retail note and a note after the period; a note without a partner.
class PartnerTurnoverTest : public salestest::SalesFixture {
protected:
    // SalesFixture has already stored its products, partners and invoices when this runs. Its
    // invoices name the partners 10001, 10002 and 10009, so partner 9 has just the documents added
    // here.
    PartnerTurnoverTest()
    {
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("123")}, {u"KRATEKNAZIV", QStringLiteral("Vijak")}});
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("55")}, {u"KRATEKNAZIV", QStringLiteral("Matica")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{9}},
                         {u"NAZIV", QStringLiteral("Kupec d.o.o.")},
                         {u"KRAJ", QStringLiteral("Maribor")}});
        // Centres 1 and 2 get a name. Centre 3 is used by note 9 without a record here, which
        // gives the tests a code whose name can't be found, beside centre 0 for no centre at all.
        add(u"SFSTRM", {{u"STROSKOVNOMESTOSIFRA", std::int64_t{1}},
                        {u"NAZIVSTROSKOVNEGAMESTA", QStringLiteral("Gradbišče Ptuj")}});
        add(u"SFSTRM",
            {{u"STROSKOVNOMESTOSIFRA", std::int64_t{2}}, {u"NAZIVSTROSKOVNEGAMESTA", QStringLiteral("Vzdrževanje")}});
        doc("V", 1, "I", 31, 4, may(4), 9, 1, "Ana");
        // 12.3456 less 10 % is 11.11104, kept as 11.1110; times 1.005 that makes 11.17. With the
        // next line's 2.5 x 10 = 25.00 the note is worth 36.17, the figure the report tests expect
        // for cost centre 1.
        line("V", 1, "I", 31, 4, 1, "123", "-", "1.005", "12.3456", "10", "22");
        line("V", 1, "I", 31, 4, 2, "55", "-", "2.5", "10", "0", "22");
        doc("V", 1, "L", 0, 4, may(5), 9, 1, "Bor");
        // The empty sign keeps this quantity of 3 out of receipts and issues alike, so the order
        // appears among the rows but adds nothing to a total.
        line("V", 1, "L", 0, 4, 1, "123", "", "3", "12.3456", "10", "22");
        doc("V", 1, "N", 11, 1, may(3), 9, 0, "");
        // A receipt: it belongs in the prepared rows but not in the issue reports. Its quantity of
        // 5 occurs in no other line, so finding it on a page would give it away.
        line("V", 1, "N", 11, 1, 1, "123", "+", "5", "8", "0", "22");
        doc("V", 1, "I", 31, 7, may(7), 9, 2, "Cene");
        // The one line at 9.5 %: 20 becomes 21.90 with VAT, so a report that took 22 % for all
        // rows would show 24.40 and fail.
        line("V", 1, "I", 31, 7, 1, "123", "-", "1", "20", "0", "9.5");
        doc("V", 1, "I", 31, 8, may(8), 9, 0, "");
        line("V", 1, "I", 31, 8, 1, "55", "-", "1", "10", "0", "22");
        doc("V", 1, "I", 31, 9, may(9), 9, 3, "");
        line("V", 1, "I", 31, 9, 1, "123", "-", "2", "10", "0", "22");
        // This note and the three after it each break one condition of options(): the warehouse,
        // the wholesale type, the period and the partner. Their other values would let them in, so
        // a lost condition shows up as one extra row.
        doc("V", 2, "I", 31, 5, may(6), 9, 1, "");
        line("V", 2, "I", 31, 5, 1, "123", "-", "1", "10", "0", "22");
        doc("M", 1, "I", 31, 10, may(10), 9, 1, "");
        line("M", 1, "I", 31, 10, 1, "123", "-", "1", "10", "0", "22");
        doc("V", 1, "I", 31, 11, platform::dayFromCivil(2026, 6, 1), 9, 1, "");
        line("V", 1, "I", 31, 11, 1, "123", "-", "1", "10", "0", "22");
        doc("V", 1, "I", 31, 12, may(12), 0, 1, "");
        line("V", 1, "I", 31, 12, 1, "123", "-", "1", "10", "0", "22");
    }

    // Type, unit, mark, kind and number have to be repeated in line(), since a line carries no
    // document ID. The mark and the kind count as well: note I 31 and order L 0 are both number 4
    // and stay two documents.
    void doc(const char* type, int unit, const char* mark, int kind, int number, DayNumber date, int partner,
             int costCentre, const char* takenBy)
    {
        add(u"DOKUMENT", {{u"ID", std::int64_t{++ids_}},
                          {u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{date}},
                          {u"PARTNER", std::int64_t{partner}},
                          {u"STROSKOVNOMESTOSIFRA", std::int64_t{costCentre}},
                          {u"PREVZEL", QString::fromUtf8(takenBy)}});
    }
    // The price with VAT is worked out from `sale` and `rate`: 12.3456 x (100 + 22) x 0.01 =
    // 15.061632. The purchase price is a fixed 5, so a purchase value of zero in a prepared row
    // can't come from a missing price.
    void line(const char* type, int unit, const char* mark, int kind, int number, int position, const char* ean,
              const char* sign, const char* quantity, const char* sale, const char* discount, const char* rate)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QString::fromLatin1(ean)},
                          {u"PROMETNAZALOGO", QString::fromLatin1(sign)},
                          {u"KOLICINA", dec(quantity)},
                          {u"NABAVNACENA", dec("5")},
                          {u"PRODAJNACENABREZDDV", dec(sale)},
                          {u"PRODAJNACENAZDDV", dec(sale) * (dec("100") + dec(rate)) * dec("0.01")},
                          {u"POPUSTIRABATI", dec(discount)},
                          {u"STOPNJADDV", dec(rate)}});
    }

    // Warehouse 1 and the whole of May, both ends included. A cost centre of 0 means no limit to
    // one centre, not the documents without a centre.
    static PartnerTurnoverOptions options(std::uint32_t partner = 9, std::int16_t costCentre = 0)
    {
        PartnerTurnoverOptions o;
        o.range.unit = 1;
        o.range.from = may(1);
        o.range.to = may(31);
        o.partner = partner;
        o.costCentre = costCentre;
        o.costCentresInUse = true;
        return o;
    }

    // Runs the real preparation to its end and returns its outcome. The options are captured by
    // copy, so the pass doesn't depend on the caller's object. A cancel is requested before the
    // start, which makes the cancelled case independent of timing.
    PassOutcome prepare(platform::ui::WindowContext& window, const PartnerTurnoverOptions& o, bool cancelFirst = false)
    {
        PassController c(
            window.data(), reports::kProcesPartnerPriprava,
            ProgressTexts::process(QStringLiteral("Priprava podatkov - partner")),
            [o](platform::report::PassControl& control) { return reports::preparePartnerTurnover(control, o); });
        if (cancelFirst)
            c.cancel();
        c.start();
        // No outcome at all is reported as Failed, so a test that expects Completed can't pass by
        // accident.
        return c.wait().value_or(PassOutcome::Failed);
    }

    // "mark number ean:costCentre:taker" of every row of the window's work file, in order.
    static std::vector<QString> rows(platform::ui::WindowContext& window)
    {
        // The file is opened and closed here, so the caller must not count on a position in it.
        // EXPECT is used because an ASSERT can't leave a function that returns a value.
        platform::data::FileAccess& f = *window.data().file(reports::kTurnoverFile);
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        std::vector<QString> out;
        EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
        while (f.next() == platform::data::Status::Ok) {
            const Record& r = f.record();
            // The person stored as PREVZEL on the document comes back in the row's KATALOG field,
            // and the mark in NABAVAIZDAJA. The second line of note 4 therefore reads "I4
            // 55:1:Ana".
            out.push_back(QStringLiteral("%1%2 %3:%4:%5")
                              .arg(r.text(u"NABAVAIZDAJA").trimmed())
                              .arg(r.integer(u"STEVILKADOKUMENTA"))
                              .arg(r.text(u"EAN").trimmed())
                              .arg(r.integer(u"STROSKOVNOMESTOSIFRA"))
                              .arg(r.text(u"KATALOG").trimmed()));
        }
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
        return out;
    }

    // Runs the report without any preparation, on the rows context_ already has. run() also
    // replaces context_.values with the empty map passed here, so the report must draw its choices
    // from the options it was built with, and a test has to set window values again afterwards.
    bool print(const platform::report::ReportProcedure& report) { return run({}, {}, report); }

    // Empty texts are dropped before the join, so a missing name leaves no gap between two bars: a
    // footer without a name has one field fewer, as in "SKUPAJ STRM:|0|10,00|12,20".
    std::vector<std::string> joined(const QString& first) const
    {
        std::vector<std::string> out;
        for (const Texts& l : linesStarting(first))
            out.push_back(l.join(u'|').toStdString());
        return out;
    }

    std::int64_t ids_ = 0;
};

TEST_F(PartnerTurnoverTest, PreparesThePartnersWholesaleLinesOfTheWarehouseAndPeriodWithCostCentreAndTaker)
{
    // Seven of the eleven lines of the fixture's documents remain. Notes 5, 10, 11 and 12 fall out
    // by warehouse, sales type, date and partner.
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    // Key order: mark, kind, warehouse, newest date first; every cost centre, none included.
    EXPECT_EQ(rows(context_), (std::vector<QString>{
                                  "I9 123:3:",
                                  "I8 55:0:",
                                  "I7 123:2:Cene",
                                  "I4 123:1:Ana",
                                  "I4 55:1:Ana",
                                  "L4 123:1:Bor",
                                  "N1 123:0:",
                              }));
    // Preparing again in the same window replaces the seven rows. The order stays in, as the
    // centre is taken from its document just as for a note.
    ASSERT_EQ(prepare(context_, options(9, 1)), PassOutcome::Completed);
    EXPECT_EQ(rows(context_), (std::vector<QString>{"I4 123:1:Ana", "I4 55:1:Ana", "L4 123:1:Bor"}));
    // Partner 0: the documents without a partner.
    ASSERT_EQ(prepare(context_, options(0)), PassOutcome::Completed);
    EXPECT_EQ(rows(context_), (std::vector<QString>{"I12 123:1:"}));
    // A first date after the last: a second press leaves nothing of the first.
    PartnerTurnoverOptions backwards = options();
    std::swap(backwards.range.from, backwards.range.to);
    ASSERT_EQ(prepare(context_, backwards), PassOutcome::Completed);
    EXPECT_TRUE(rows(context_).empty());
    // The code range as whole numbers.
    PartnerTurnoverOptions codes = options();
    codes.range.firstCode = QStringLiteral("0100");
    codes.range.lastCode = QStringLiteral("200");
    ASSERT_EQ(prepare(context_, codes), PassOutcome::Completed);
    // From 100 to 200 the code 123 is in and 55 is out. That removes note 8 and the second line of
    // note 4, so five of the seven rows are left.
    EXPECT_EQ(rows(context_).size(), 5u);
}

TEST_F(PartnerTurnoverTest, RowsKeepTheNameOfTheirCostCentre)
{
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    // Names are gathered in a set per centre, so a row with a different name than its neighbours
    // would show as a second entry instead of being overwritten.
    std::map<std::int64_t, std::set<QString>> names;
    platform::data::FileAccess& f = *context_.data().file(reports::kTurnoverFile);
    ASSERT_EQ(f.open(), platform::data::Status::Ok);
    ASSERT_EQ(f.setToStart(), platform::data::Status::Ok);
    while (f.next() == platform::data::Status::Ok)
        names[f.record().integer(u"STROSKOVNOMESTOSIFRA")].insert(f.record().text(u"NAZIVSTRM").trimmed());
    EXPECT_EQ(f.close(), platform::data::Status::Ok);
    const std::map<std::int64_t, std::set<QString>> expected = {
        {0, {QString()}},
        {1, {QStringLiteral("Gradbišče Ptuj")}},
        {2, {QStringLiteral("Vzdrževanje")}},
        {3, {QString()}},  // no such cost centre
    };
    // Comparing the whole map also fails on a centre that is missing or one too many. Centres 0
    // and 3 both give an empty name, though only 3 was looked for in vain.
    EXPECT_EQ(names, expected);
}

TEST_F(PartnerTurnoverTest, RowsCarryThePriceWithVatNoValuesAndThePartnerAsDigits)
{
    ASSERT_EQ(prepare(context_, options(9, 1)), PassOutcome::Completed);
    platform::data::FileAccess& f = *context_.data().file(reports::kTurnoverFile);
    ASSERT_EQ(f.open(), platform::data::Status::Ok);
    ASSERT_EQ(f.setToStart(), platform::data::Status::Ok);
    // The first row in key order is product 123 of note 4, the line with quantity 1.005. The
    // checks below rest on that order.
    ASSERT_EQ(f.next(), platform::data::Status::Ok);
    const Record& r = f.record();
    EXPECT_EQ(r.text(u"PARTNER").trimmed(), QStringLiteral("9"));
    EXPECT_EQ(r.decimal(u"KOLICINAIZDAJE"), dec("1.005"));
    EXPECT_EQ(r.decimal(u"PRODAJNAVREDNOST"), dec("15.0616"));  // 12.3456 + 22 %: a unit price
    // The line has a purchase price of 5 and a quantity, so zero here means that the preparation
    // leaves the value fields unfilled and the reports have to work out values themselves.
    EXPECT_TRUE(r.decimal(u"NABAVNAVREDNOST").isZero());
    EXPECT_TRUE(r.decimal(u"ZALOGAVREDNOST").isZero());
    EXPECT_EQ(r.text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Vijak"));
    EXPECT_EQ(f.close(), platform::data::Status::Ok);
}

TEST_F(PartnerTurnoverTest, TwoWindowsKeepTheirOwnRowsAndACancelOrARefusedRowLeavesNone)
{
    // A second window on the same data environment. Its rows have to stay apart from those of
    // context_, although both use the file name kTurnoverFile.
    platform::ui::WindowContext other(env_, reports::kOknoPrometIzbraniSTRM);
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    ASSERT_EQ(prepare(other, options(9, 2)), PassOutcome::Completed);
    EXPECT_EQ(rows(context_).size(), 7u);
    EXPECT_EQ(rows(other), (std::vector<QString>{"I7 123:2:Cene"}));

    // Partner 0 would give one row, so seven rows afterwards show two things: the cancelled pass
    // wrote nothing, and it did not clear the rows of the pass before.
    EXPECT_EQ(prepare(context_, options(0), true), PassOutcome::Cancelled);
    EXPECT_EQ(rows(context_).size(), 7u);  // nothing of the cancelled pass

    // Uses the same dictionary and the same file locations as the fixture and differs in its
    // connections alone: each one it opens is wrapped in the refusing store.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // A failed open has already put its reason into `error`, so null is passed on as it
            // is. Otherwise the wrapper takes over ownership of the connection.
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<PartnerRefusingStore>(std::move(inner));
        });
    // Declared after `failing`, so that it is destroyed first and doesn't outlive the environment
    // it works on.
    platform::ui::WindowContext window(failing, reports::kOknoPrometIzbraniPartner);
    EXPECT_EQ(prepare(window, options()), PassOutcome::Failed);
    const auto messages = shown();
    // Seven rows were due, but one message appears: the pass gives up at the first refused row
    // instead of reporting each of them.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(rows(window).empty());
}

// The report, the title and the turnover button are derived from one options value, and each
// depends on a different part of it. The table below pairs the settings with all three results.
TEST_F(PartnerTurnoverTest, TheListsReportsFollowTheOptionsOfItsOwnPress)
{
    struct Case {
        bool inUse;
        int costCentre;
        bool summary;
        PartnerIssuePrint report;
        const char* title;
        bool turnoverShown;
    };
    // The title and the button follow the cost centre alone, so the third case is titled for a
    // centre although centres are not in use. The report looks at the use of centres first, then
    // at a chosen centre, and at the summary last: with centre 1 the summary changes nothing.
    const Case cases[] = {
        {false, 0, false, PartnerIssuePrint::Partner, "PROMET ZA IZBRANEGA PARTNERJA", true},
        {false, 0, true, PartnerIssuePrint::Partner, "PROMET ZA IZBRANEGA PARTNERJA", true},
        {false, 1, false, PartnerIssuePrint::Partner, "PROMET ZA IZBRANO STRM", false},
        {true, 0, false, PartnerIssuePrint::ByCostCentre, "PROMET ZA IZBRANEGA PARTNERJA", true},
        {true, 0, true, PartnerIssuePrint::ByCostCentreSummary, "PROMET ZA IZBRANEGA PARTNERJA", true},
        {true, 1, false, PartnerIssuePrint::CostCentre, "PROMET ZA IZBRANO STRM", false},
        {true, 1, true, PartnerIssuePrint::CostCentre, "PROMET ZA IZBRANO STRM", false},
    };
    for (const Case& c : cases) {
        PartnerTurnoverOptions o = options(9, static_cast<std::int16_t>(c.costCentre));
        o.costCentresInUse = c.inUse;
        o.summary = c.summary;
        EXPECT_EQ(reports::partnerIssuePrintFor(o), c.report) << c.inUse << c.costCentre << c.summary;
        EXPECT_EQ(reports::partnerListTitle(o), QString::fromLatin1(c.title)) << c.inUse << c.costCentre;
        EXPECT_EQ(reports::partnerListShowsTurnoverPrint(o), c.turnoverShown) << c.inUse << c.costCentre;
    }

    // The cost centre belongs to the cost-centre window: the partner window's values never
    // carry one, whatever another window chose; the summary counts only while in use.
    QVariantMap values{
        {reports::partnerkey::Partner, 9}, {reports::partnerkey::CostCentre, 1}, {reports::partnerkey::Summary, 1}};
    // The second argument tells whether the values come from the cost-centre window, the third
    // whether cost centres are in use. The same map is read three times, so the differences come
    // from these two flags.
    EXPECT_EQ(reports::partnerOptionsOf(values, true, true, QStringLiteral("V")).costCentre, 1);
    const PartnerTurnoverOptions partner = reports::partnerOptionsOf(values, false, true, QStringLiteral("V"));
    EXPECT_EQ(partner.costCentre, 0);
    // The centre of 1 was dropped and the summary kept, which leads to the summary by cost centre.
    // Had the centre come through, the report would be CostCentre.
    EXPECT_EQ(reports::partnerIssuePrintFor(partner), PartnerIssuePrint::ByCostCentreSummary);
    // The map asks for the summary, but with cost centres not in use the request is ignored.
    EXPECT_FALSE(reports::partnerOptionsOf(values, false, false, QStringLiteral("V")).summary);
}

TEST_F(PartnerTurnoverTest, TheStrmWindowsPreparationLeavesTheNextPartnerPreparationUnlimited)
{
    // The cost-centre window prepares for centre 1; the partner window then prepares with
    // its own values and gets every cost centre, and its F7 the partner's report.
    platform::ui::WindowContext strm(env_, reports::kOknoPrometIzbraniSTRM);
    strm.values = {{reports::partnerkey::Partner, 9}, {reports::partnerkey::CostCentre, 1}};
    QVariantMap range{{QStringLiteral("GLO:EnotaVnos"), 1},
                      {QStringLiteral("GLO:OdDatuma"), qlonglong{may(1)}},
                      {QStringLiteral("GLO:DoDatuma"), qlonglong{may(31)}}};
    for (auto it = range.begin(); it != range.end(); ++it)
        strm.values.insert(it.key(), it.value());
    // Built from the window's values and not by options(), so that the step from a window to its
    // preparation is part of what is tested.
    const PartnerTurnoverOptions byCentre = reports::partnerOptionsOf(strm.values, true, true, QStringLiteral("V"));
    ASSERT_EQ(prepare(strm, byCentre), PassOutcome::Completed);
    EXPECT_EQ(rows(strm).size(), 3u);

    // Only the range and the partner are set, no cost centre. If the seven rows below shrank to
    // three, centre 1 would have leaked over from the other window.
    context_.values = range;
    context_.values.insert(reports::partnerkey::Partner, 9);
    const PartnerTurnoverOptions whole = reports::partnerOptionsOf(context_.values, false, true, QStringLiteral("V"));
    ASSERT_EQ(prepare(context_, whole), PassOutcome::Completed);
    EXPECT_EQ(rows(context_).size(), 7u);
    EXPECT_EQ(reports::partnerIssuePrintFor(whole), PartnerIssuePrint::ByCostCentre);
    // The cost-centre list's F7 runs the same report however often it is pressed.
    EXPECT_EQ(reports::partnerIssuePrintFor(byCentre), PartnerIssuePrint::CostCentre);
    // print() works on context_, whose file now holds the partner window's seven rows, and clears
    // its values first. Centre 1 in the heading can therefore come from `byCentre` alone.
    ASSERT_TRUE(print(reports::partnerIssueReport(reports::partnerIssuePrintFor(byCentre), byCentre)));
    EXPECT_EQ(reports::partnerIssuePrintFor(byCentre), PartnerIssuePrint::CostCentre);
    EXPECT_TRUE(printed(QStringLiteral("Promet za STRM 1 - Gradbišče Ptuj")));
}

TEST_F(PartnerTurnoverTest, IssueValuesAreThePriceAfterDiscountTimesTheQuantityAsTheTurnoverReportsWithVatOnTheValue)
{
    struct Case {
        const char* quantity;
        const char* price;
        const char* discount;
        const char* salesPrice;  // 4 places
        const char* net;         // the price as kept × the quantity, 2 places
        const char* gross;       // net + 22 %, 2 places
        const char* discountAmount;
    };
    // The second case shows why the price is rounded before it is multiplied: 1.2345 less 10 % is
    // 1.11105, kept as 1.1111, and times 1000 that is 1111.10, while the unrounded price would
    // give 1111.05. VAT is then taken from the rounded net: 1111.10 x 1.22 = 1355.542, so 1355.54.
    // The last case has no issued quantity and still shows its price.
    const Case cases[] = {
        {"1", "12.3456", "10", "11.1110", "11.11", "13.55", "1.2346"},
        {"1000", "1.2345", "10", "1.1111", "1111.10", "1355.54", "123.45"},  // 1,11105 kept as 1,1111
        {"1", "0.0050", "0", "0.0050", "0.01", "0.01", "0"},                   // three such rows sum to 0,03
        {"0", "12.3456", "10", "11.1110", "0", "0", "0"},                      // an order's row
    };
    for (const Case& c : cases) {
        // A copy of the file's record, so nothing is written to the file. It is cleared for each
        // case to keep fields of the previous one out of the calculation.
        Record row = file(u"TEMPBLAG").record();
        row.clear();
        row.setDecimal(u"KOLICINAIZDAJE", dec(c.quantity));
        row.setDecimal(u"PRODAJNACENABREZDDV", dec(c.price));
        row.setDecimal(u"POPUSTIRABATI", dec(c.discount));
        row.setDecimal(u"STOPNJADDV", dec("22"));
        const auto v = reports::PartnerIssueValues::of(row);
        // The net value is the rounded price times the quantity, so a failure here usually brings
        // failures in `net` and `gross` as well; look at this one first.
        EXPECT_EQ(v.salesPrice, dec(c.salesPrice)) << c.quantity << " x " << c.price;
        EXPECT_EQ(v.net, dec(c.net)) << c.quantity << " x " << c.price;
        EXPECT_EQ(v.gross, dec(c.gross)) << c.quantity << " x " << c.price;
        EXPECT_EQ(v.discountAmount, dec(c.discountAmount)) << c.quantity << " x " << c.price;
        // The turnover report of the same list prints the same value.
        EXPECT_EQ(v.net, reports::TurnoverPrintValues::of(row, 4).salesValue) << c.quantity << " x " << c.price;
    }
}

// Within the work file the rows come by mark and date, with centres 3, 0, 2, 1, 1, 1, 0. The
// report has to bring the rows of a centre together, or a centre would get its footer more than
// once.
TEST_F(PartnerTurnoverTest, IssueReportsByCostCentreGiveOneFooterPerCostCentreAndLeaveOutReceipts)
{
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    const PartnerTurnoverOptions o = options();
    // The footer of centre 1 adds 11.17 + 25.00 = 36.17 without VAT and 13.63 + 30.50 = 44.13 with
    // it. The order in the same centre adds nothing. The four centres make 10.00 + 36.17 + 20.00 +
    // 20.00 = 86.17.
    ASSERT_TRUE(print(reports::partnerIssueReport(PartnerIssuePrint::ByCostCentre, o)));
    // Cost centres 0, 1 (note and order), 2, 3 (missing: no name), once each.
    EXPECT_EQ(joined(QStringLiteral("SKUPAJ STRM:")),
              (std::vector<std::string>{"SKUPAJ STRM:|0|10,00|12,20", "SKUPAJ STRM:|1|Gradbišče Ptuj|36,17|44,13",
                                        "SKUPAJ STRM:|2|Vzdrževanje|20,00|21,90", "SKUPAJ STRM:|3|20,00|24,40"}));
    // Each row's value with VAT is kept to 2 places, so the sums add the rows as kept.
    EXPECT_EQ(joined(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|1,24|86,17|102,63"}));
    // If the receipt were let in, this quantity would be printed, and the net value of centre 0
    // would grow by 5 x 8 = 40.
    EXPECT_FALSE(printed(QStringLiteral("5,000")));  // the receipt's quantity
    EXPECT_TRUE(printed(QStringLiteral("OPOMBA: vse cene so brez DDV")));
    EXPECT_TRUE(printed(QStringLiteral("Promet za partnerja 9 - Kupec d.o.o.")));
    EXPECT_TRUE(printed(QStringLiteral("Partner: 9 Kupec d.o.o., Maribor")));

    // Printing again replaces the pages kept by the fixture, so the checks from here on see the
    // summary alone, though both reports read the same prepared rows.
    ASSERT_TRUE(print(reports::partnerIssueReport(PartnerIssuePrint::ByCostCentreSummary, o)));
    // Footers only; their sums add up to the grand total.
    EXPECT_EQ(joined(QStringLiteral("0")), (std::vector<std::string>{"0|10,00|12,20"}));
    EXPECT_EQ(joined(QStringLiteral("1")), (std::vector<std::string>{"1|Gradbišče Ptuj|36,17|44,13"}));
    // The discount total of 1,24 from the full report has no place in the summary, while both
    // value totals have to agree with it.
    EXPECT_EQ(joined(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|86,17|102,63"}));
    EXPECT_FALSE(printed(QStringLiteral("Vijak")));
    EXPECT_FALSE(printed(QStringLiteral("OPOMBA: vse cene so brez DDV")));
}

TEST_F(PartnerTurnoverTest, TurnoverReportKeepsTheThirdPlaceOfItsQuantityTotals)
{
    ASSERT_EQ(prepare(context_, options(9, 1)), PassOutcome::Completed);
    // The options given to a report have to match those of the preparation: the rows come from the
    // file, but the title and the choices come from the options.
    ASSERT_TRUE(print(reports::izpisPartnerPromet(options(9, 1))));
    // Issued 1,005 + 2,5 (the order's 3 counts as neither).
    EXPECT_EQ(joined(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|3,505|36,17"}));
    EXPECT_TRUE(printed(QStringLiteral("OPOMBA: vse cene in zneski so brez DDV")));

    // Over the same rows the issue report has one total more, the discount: 1.005 x 1.23456 is
    // 1.24. Quantity and value have to be the same in both reports.
    ASSERT_TRUE(print(reports::partnerIssueReport(PartnerIssuePrint::Partner, options(9, 1))));
    EXPECT_EQ(joined(QStringLiteral("S K U P A J :")), (std::vector<std::string>{"S K U P A J :|3,505|1,24|36,17"}));
}

// --- the list and its workbook --------------------------------------------------------------

class PartnerExportTest : public PartnerTurnoverTest {
protected:
    // Points the program's paths at the test folder, so the workbook is written there, and
    // replaces the file opener with one that only reports success, so no spreadsheet program
    // starts. The old path map is fetched before it is replaced.
    PartnerExportTest()
    {
        pathsBefore_ = platform::currentPathMap();
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
        platform::report::setFileOpener([](const QString&) { return true; });
    }
    // Both settings belong to the whole process and would reach later tests. Undoing them in the
    // destructor covers tests that leave early at a failed ASSERT.
    ~PartnerExportTest() override
    {
        platform::report::setFileOpener({});
        platform::setCurrentPathMap(pathsBefore_);
    }
    QString target() const { return folder_.file(reports::issueexport::kFileName); }

    // Runs the action of the first button with exactly this caption, including "&" and the key in
    // brackets. An unknown caption fails the test but does not stop it, so the checks that follow
    // may fail as well.
    static void press(platform::ui::ListController& list, const QString& caption)
    {
        for (const auto& b : list.declaration().extraButtons)
            if (b.caption == caption)
                return b.action(list);
        ADD_FAILURE() << "no button " << caption.toStdString();
    }
    static std::vector<std::string> captions(const platform::ui::ListController& list)
    {
        std::vector<std::string> out;
        for (const auto& b : list.declaration().extraButtons)
            out.push_back(b.caption.toStdString());
        return out;
    }
    // The row of the list showing "mark number ean".
    static int rowOf(platform::ui::ListController& list, const QString& markNumberEan)
    {
        // Columns 7, 9 and 4 show the mark, the number and the product code, so a row is found by
        // what the user sees. A change in the order of the columns has to be followed here. The
        // result is -1 if no row matches.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 7).trimmed() + list.cellText(r, 9).trimmed() + u' ' + list.cellText(r, 4).trimmed() ==
                markNumberEan)
                return r;
        return -1;
    }

    std::shared_ptr<const platform::PathMap> pathsBefore_;
};

TEST_F(PartnerExportTest, TheListShowsTheRowsCostCentreNamesAndItsButtonsByItsOptions)
{
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    const auto declaration = reports::browseTMPBLAGPartner(options());  // the list keeps a reference
    auto list = openList(declaration);
    // A page of 20 is longer than the seven rows expected, so the row numbers used below all fall
    // within the first page.
    list->setPageSize(20);
    list->refresh();
    ASSERT_EQ(list->rowCount(), 7);
    EXPECT_EQ(list->declaration().title, QStringLiteral("PROMET ZA IZBRANEGA PARTNERJA"));
    // The rows keep the order of the preparation: note 9 in row 0, note 8 in row 1, note 7 of
    // centre 2 in row 2, and note 4 with its taker from row 3 on.
    EXPECT_EQ(list->cellText(0, 3).trimmed(), QString());  // cost centre 3: no name
    EXPECT_EQ(list->cellText(2, 3).trimmed(), QStringLiteral("Vzdrževanje"));
    EXPECT_EQ(list->cellText(3, 12).trimmed(), QStringLiteral("Ana"));
    EXPECT_EQ(captions(*list),
              (std::vector<std::string>{"Izpis prometa  [F5]", "Izpis izdaje  [F7]", "Izvoz v &Excel"}));
    EXPECT_EQ(list->declaration().markAllCaption, QStringLiteral("IZBERI (označi) VSE:"));
    // Kept in a variable of its own and declared before its list, since the list refers to it for
    // as long as it lives.
    const auto centre = reports::browseTMPBLAGPartner(options(9, 1));
    auto byCentre = openList(centre);
    EXPECT_EQ(byCentre->declaration().title, QStringLiteral("PROMET ZA IZBRANO STRM"));
    // With a chosen cost centre the turnover print is missing altogether, not just disabled.
    EXPECT_EQ(captions(*byCentre), (std::vector<std::string>{"Izpis izdaje  [F7]", "Izvoz v &Excel"}));
}

TEST_F(PartnerExportTest, ExactlyTheMarkedRowIsWrittenInTypedCellsWithThePriceAfterDiscountToTwoPlaces)
{
    ASSERT_EQ(prepare(context_, options(9, 1)), PassOutcome::Completed);
    const auto declaration = reports::browseTMPBLAGPartner(options(9, 1));
    auto list = openList(declaration);
    list->setPageSize(20);
    list->refresh();
    // Number 4 holds "123" as a delivery note and as an order: only the note is marked.
    const int row = rowOf(*list, QStringLiteral("I4 123"));
    // Stops the test at -1, which toggleMark() below must not be given.
    ASSERT_GE(row, 0);
    ASSERT_GE(rowOf(*list, QStringLiteral("L4 123")), 0);
    list->toggleMark(row);
    // The button only opens the export window. The file is written by start(), so the checks on
    // the window come before it.
    press(*list, QStringLiteral("Izvoz v &Excel"));
    platform::report::ExportWindow* window = platform::report::ExportWindow::topmost(context_);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->userText().contains(QStringLiteral("Excel datoteko IZDAJA.xlsx")));
    ASSERT_TRUE(window->start());
    window->close();
    EXPECT_TRUE(list->isMarked(row));  // the marks stay

    const QJsonArray rows = testsupport::readWorkbook(target());
    // One heading row and one data row. A third row would mean that the order sharing number and
    // code with the note was exported too.
    ASSERT_EQ(rows.size(), 2);
    QJsonArray header;
    for (const QString& h : reports::issueExportHeadings())
        header.append(QJsonArray{"str", h, "General"});
    EXPECT_EQ(rows[0].toArray(), header);
    // A cell is read back as its type, its value and its number format, so a number stored as text
    // would fail even if it looked right on the screen.
    const auto cell = [](const char* type, QJsonValue value, const char* format) {
        return QJsonArray{type, value, QString::fromUtf8(format)};
    };
    // Whole numbers come back as "int", even in a column with decimal places: the discount is the
    // number 10, and its format adds the places and the percent sign. It is not stored as the
    // fraction 0.1.
    const QJsonArray expected = {
        cell("str", "123", "General"),
        cell("str", "Vijak", "General"),
        cell("float", 1.005, "#,##0.000"),
        cell("float", 12.3456, "0.0000"),
        cell("int", 10, "0.00\" %\""),
        cell("float", 11.11, "0.0000"),  // 12,3456 less 10 %: 11,11104 kept as 11,11, shown 11,1100
        cell("datetime", "04.05.2026", "dd.mm.yyyy"),
        cell("int", 4, "0"),
        cell("str", "Ana", "General"),
    };
    EXPECT_EQ(rows[1].toArray(), expected) << QJsonDocument(rows[1].toArray()).toJson().toStdString();
}

TEST_F(PartnerExportTest, NoneMarkedOrAnUnwritableFileIsSaidAndTheOldFileStays)
{
    ASSERT_EQ(prepare(context_, options()), PassOutcome::Completed);
    const auto declaration = reports::browseTMPBLAGPartner(options());
    auto list = openList(declaration);
    press(*list, QStringLiteral("Izvoz v &Excel"));
    // Without a marked row there is no export window to start; the message alone answers the
    // press, and no file is created.
    EXPECT_EQ(platform::report::ExportWindow::topmost(context_), nullptr);
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().second, reports::issueexport::kNoneMarked);
    EXPECT_FALSE(QFileInfo::exists(target()));

    ASSERT_TRUE(QDir().mkpath(target()));  // a folder where the file should go
    // With rows marked, the press gets past the check above, so that now the writing itself is
    // what fails.
    list->markAll();
    press(*list, QStringLiteral("Izvoz v &Excel"));
    platform::report::ExportWindow* window = platform::report::ExportWindow::topmost(context_);
    ASSERT_NE(window, nullptr);
    // The failed start must leave no way to open a result: the Excel button stays off, and the
    // message names the file that could not be written.
    EXPECT_FALSE(window->start());
    EXPECT_FALSE(window->excelEnabled());
    EXPECT_TRUE(shown().back().second.startsWith(QStringLiteral(" Datoteke ") + target()));
    EXPECT_TRUE(QFileInfo(target()).isDir());
    window->close();
}

// --- the option windows --------------------------------------------------------------------

class PartnerWindowTest : public PartnerTurnoverTest {
protected:
    PartnerWindowTest()
    {
        // Sets what the option windows propose when they open: the main warehouse, the use of cost
        // centres and the partner's code. The warehouse also needs its SFENOTE record, because
        // without a name the window sends the focus back to that field.
        shell::Globals& g = shell::globals();
        // Copied after SalesFixture has put its own three texts into the globals. On the way out
        // this copy is restored first, and then ~SalesFixture puts back the texts from before the
        // test.
        saved_ = g;
        g.OSNOVNAENOTA = 1;
        g.UPORABASTRM = 1;
        g.OdSifreStranke = 9;
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")}});
    }
    ~PartnerWindowTest() override { shell::globals() = saved_; }

    // Presses the start button; the list shown then (none within the time: nullptr).
    platform::ui::ListView* press(platform::report::OptionWindow& window)
    {
        window.startButton()->click();
        platform::ui::ListView* view = nullptr;
        reporttest::waitFor(
            [&] {
                // Lets queued events run at each look, so that the preparation can report its end
                // and the list window can open while the test waits.
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(60));
        return view;
    }

    // Hides the member of the same name in SalesFixture, which holds three texts. This one is a
    // copy of the whole set of globals.
    shell::Globals saved_;
};

TEST_F(PartnerWindowTest, ThePartnerWindowTabsToTheCodeAfterItsButtonAndIgnoresAnotherWindowsCostCentre)
{
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    context_.values[reports::partnerkey::CostCentre] = 1;  // left by a cost-centre window
    // The option window is a local object with this widget as its Qt parent. It has to be declared
    // after the host, so that it is destroyed first; the other way round the parent would delete a
    // local object.
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometIzbraniPartnerOptions(), host.get());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" PREGLEDI IN IZPISI PROMETA - PARTNER"));
    EXPECT_EQ(window.startButton()->text(), QStringLiteral("Priprava na izpis in Excel  [F5]"));
    QApplication::processEvents();
    // Tab: the last date, the start button, the partner's code, the summary box, cancel.
    auto tabFrom = [&window](QWidget* from) -> QWidget* {
        // Walks Qt's focus chain, which is a ring, and passes over widgets that Tab would not stop
        // at: without tab focus, disabled or hidden. Coming back to the starting widget ends the
        // search with null.
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&window))
                return w;
        return nullptr;
    };
    QWidget* code = window.control(reports::partnerkey::Partner);
    // The expected order differs from a plain top-down one: the start button comes between the
    // last date and the partner's code.
    EXPECT_EQ(tabFrom(window.entry(reports::turnoverkey::DoDatuma)), window.startButton());
    EXPECT_EQ(tabFrom(window.startButton()), code);
    EXPECT_EQ(tabFrom(code), window.control(reports::partnerkey::Summary));
    EXPECT_EQ(tabFrom(window.control(reports::partnerkey::Summary)), window.cancelButton());
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    // With the leftover centre 1 taken into account there would be three rows.
    EXPECT_EQ(list.rowCount(), 7);  // every cost centre
    // Looks for the labels "partnerPeriodFrom" and "partnerPeriodTo" in the list's window, so the
    // prefix has to fit their object names.
    turnovertest::expectPeriodDates(*view->window(), "partnerPeriod", "01.05.2026", "31.05.2026");
    EXPECT_EQ(list.declaration().title, QStringLiteral("PROMET ZA IZBRANEGA PARTNERJA"));
    const QLabel* count = view->window()->findChild<QLabel*>(QStringLiteral("partnerCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("7"));
    const QLabel* name = view->window()->findChild<QLabel*>(QStringLiteral("partnerName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Kupec d.o.o."));
    view->window()->close();
    EXPECT_TRUE(window.isVisible());  // the window stays for another press
}

TEST_F(PartnerWindowTest, TheCostCentreWindowPreparesForItsCentreAndItsListHidesTheTurnoverPrint)
{
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    shell::globals().OdSifreStranke = 9;
    // Here the centre comes from the program's globals, not from the window's values, which hold
    // just the two dates.
    shell::globals().IzbranoSTRM = 1;  // the cost centre chosen last
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometIzbraniSTRMOptions(), host.get());
    window.show();
    EXPECT_EQ(window.startButton()->text(), QStringLiteral("Priprava na izpis  [F5]"));
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    // The two lines of note 4 and the order's line, the same three rows that a direct preparation
    // for centre 1 gives.
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.declaration().title, QStringLiteral("PROMET ZA IZBRANO STRM"));
    for (const auto& b : list.declaration().extraButtons)
        EXPECT_NE(b.caption, QStringLiteral("Izpis prometa  [F5]"));

    // The centre stays chosen while its issue report shows, and is none once it has closed:
    // the next cost-centre window proposes none.
    for (const auto& b : list.declaration().extraButtons)
        if (b.caption == QStringLiteral("Izpis izdaje  [F7]"))
            b.action(list);
    // The preview opens some time after the button's action returns, so it is looked for among the
    // top-level windows until it is visible.
    platform::report::PreviewWindow* preview = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&preview] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<platform::report::PreviewWindow*>(w); p && p->isVisible())
                preview = p;
        return preview != nullptr;
    }));
    EXPECT_EQ(shell::globals().IzbranoSTRM, 1);
    preview->reject();
    // The centre is reset after the preview has closed and not necessarily within reject(), hence
    // the wait instead of a direct check.
    EXPECT_TRUE(reporttest::waitFor([] { return shell::globals().IzbranoSTRM == 0; }));
    view->window()->close();
    // A new context has no values of its own, so a centre proposed by this window could only come
    // from the globals.
    platform::ui::WindowContext next(env_, reports::kOknoPrometIzbraniSTRM);
    next.window = host.get();
    platform::report::OptionWindow again(next, reports::oknoPrometIzbraniSTRMOptions(), host.get());
    EXPECT_EQ(again.values().value(reports::partnerkey::CostCentre).toInt(), 0);
}

// The product codes, the partner and the cost centre chosen in one turnover window are
// proposed by the next turnover window of the program, whichever it is; the warehouse, the
// attribution and the invoiced box are proposed afresh at each opening.
TEST_F(PartnerWindowTest, CodesPartnerAndCostCentreChosenLastAreProposedByTheNextTurnoverWindow)
{
    using platform::report::OptionWindow;
    namespace tk = reports::turnoverkey;
    namespace pk = reports::partnerkey;
    // Clears the partner that the fixture proposes, so that the 9 seen at the end can only stem
    // from the choice made in the first window.
    shell::globals().OdSifreStranke = 0;
    auto host = std::make_unique<QWidget>();
    const auto opened = [this, &host](const char* procedure, platform::report::OptionWindowDeclaration d) {
        // The window keeps a reference to its context. Both live on the heap, so moving the
        // pointers into the pair leaves that reference valid, and the pair destroys its second
        // member, the window, before the context.
        auto c = std::make_unique<platform::ui::WindowContext>(env_, QString::fromUtf8(procedure));
        c->window = host.get();
        auto w = std::make_unique<OptionWindow>(*c, std::move(d), host.get());
        w->show();
        return std::make_pair(std::move(c), std::move(w));
    };
    // A failed ASSERT leaves this lambda only, and the test goes on with the next window.
    const auto pressAndClose = [this](OptionWindow& window) {
        platform::ui::ListView* view = press(window);
        ASSERT_NE(view, nullptr);
        view->window()->close();
        QApplication::processEvents();
    };
    // Gives the caption of the chosen radio button, or an empty text if none is chosen. The
    // captions begin with a blank, which the comparisons have to include.
    const auto checked = [](OptionWindow& window, const QString& key) {
        QString on;
        for (auto* r : window.control(key)->findChildren<QRadioButton*>())
            if (r->isChecked())
                on = r->text();
        return on;
    };
    {
        // Each block closes its window and context before the next one opens, so that a value can
        // pass on only through what the program itself remembers.
        auto [c, strm] = opened("OknoPrometIzbraniSTRM", reports::oknoPrometIzbraniSTRMOptions());
        EXPECT_EQ(strm->values().value(pk::CostCentre).toInt(), 0);
        strm->setValue(pk::Partner, 9);
        strm->setValue(pk::CostCentre, 2);
        strm->setValue(tk::OdEan, QStringLiteral("55"));
        strm->setValue(tk::DoEan, QStringLiteral("123"));
        // Chosen differently from the main warehouse 1 on purpose: the next window has to propose
        // 1 again, while the codes 55 and 123 set above are carried over.
        strm->setValue(tk::EnotaVnos, 2);
        pressAndClose(*strm);
    }
    {
        auto [c, byRep] = opened("OknoPrometPoKomercialistih", reports::oknoPrometPoKomercialistihOptions());
        EXPECT_EQ(byRep->entry(tk::OdEan)->text(), QStringLiteral("55"));
        EXPECT_EQ(byRep->entry(tk::DoEan)->text(), QStringLiteral("123"));
        EXPECT_EQ(byRep->values().value(tk::EnotaVnos).toInt(), 1);  // the main warehouse
        EXPECT_EQ(checked(*byRep, tk::Attribution), QStringLiteral(" Blago izdal(a)"));
        // The attribution and the invoiced box are changed from their proposals, and the next
        // opening has to show the proposals again. The first code changes from 55 to 1 and has to
        // stay changed.
        byRep->control(tk::Attribution)->findChildren<QRadioButton*>().at(1)->click();
        qobject_cast<QCheckBox*>(byRep->control(tk::Invoiced))->setChecked(false);
        byRep->setValue(tk::OdEan, QStringLiteral("1"));
        pressAndClose(*byRep);
    }
    {
        auto [c, again] = opened("OknoPrometPoKomercialistih", reports::oknoPrometPoKomercialistihOptions());
        EXPECT_EQ(again->entry(tk::OdEan)->text(), QStringLiteral("1"));
        EXPECT_EQ(checked(*again, tk::Attribution), QStringLiteral(" Blago izdal(a)"));
        EXPECT_TRUE(qobject_cast<QCheckBox*>(again->control(tk::Invoiced))->isChecked());
        // Left by cancel and without a change, so the windows below still propose the first code 1
        // from the press before.
        again->cancelButton()->click();
    }
    auto [c, strm] = opened("OknoPrometIzbraniSTRM", reports::oknoPrometIzbraniSTRMOptions());
    // The partner and the centre were chosen two windows back. The window by sales representative
    // in between must not have cleared them, although it did change the first code.
    EXPECT_EQ(strm->values().value(pk::Partner).toInt(), 9);
    EXPECT_EQ(strm->values().value(pk::CostCentre).toInt(), 2);
    EXPECT_EQ(products::codeListNameShown(*strm, pk::CostCentre), QStringLiteral("Vzdrževanje"));
    EXPECT_EQ(strm->entry(tk::OdEan)->text(), QStringLiteral("1"));
    EXPECT_EQ(strm->entry(tk::DoEan)->text(), QStringLiteral("123"));
    EXPECT_EQ(strm->values().value(tk::EnotaVnos).toInt(), 1);
    auto [pc, partner] = opened("OknoPrometIzbraniPartner", reports::oknoPrometIzbraniPartnerOptions());
    EXPECT_EQ(partner->values().value(pk::Partner).toInt(), 9);
    EXPECT_EQ(partner->entry(tk::DoEan)->text(), QStringLiteral("123"));
}

TEST_F(PartnerWindowTest, AYearOfLinesIsCountedInFull)
{
    shell::globals().OSNOVNAENOTA = 2;  // warehouse 2 holds one note of the partner in May
    add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA")}});
    {
        // Writes through a context of its own, which is closed at the end of the block, before the
        // window starts its preparation.
        platform::data::DataContext data(env_);
        platform::data::FileAccess& lines = *data.file(u"DOKPROME");
        ASSERT_EQ(lines.open(), platform::data::Status::Ok);
        // One transaction for all 40,000 rows, since a commit for each row would make the test
        // very slow. Leaving early at a failed ASSERT skips the commit.
        platform::data::DataContext::Transaction tx(data);
        // Position 1 of note 5 exists already, so the new ones run from 2 to 40001. That makes
        // 40,001 lines in all, and no position is used twice.
        for (int i = 2; i <= 40001; ++i) {
            Record& l = lines.record();
            l.clear();
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", 2);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            l.setInteger(u"VRSTAPROMETA", 31);
            l.setInteger(u"STEVILKADOKUMENTA", 5);
            l.setInteger(u"POSTAVKADOKUMENTA", i);
            l.setText(u"EAN", QStringLiteral("123"));
            l.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
            l.setDecimal(u"KOLICINA", Decimal(1));
            ASSERT_EQ(lines.add(), platform::data::Status::Ok);
        }
        ASSERT_TRUE(tx.commit());
        ASSERT_EQ(lines.close(), platform::data::Status::Ok);
    }
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometIzbraniPartnerOptions(), host.get());
    window.show();
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    const QLabel* count = view->window()->findChild<QLabel*>(QStringLiteral("partnerCount"));
    ASSERT_NE(count, nullptr);
    // The dot that groups the thousands is taken out before comparing. In a signed 16-bit number
    // 40001 would turn into 40001 - 65536 = -25535.
    EXPECT_EQ(count->text().remove(u'.'), QStringLiteral("40001"));  // 16 bits would show a negative count
    view->window()->close();
}

// Up and Down on the partner's name step through the partners by name and keep their
// codes whole: a code above 65535 is the code the report runs for, not a 16-bit cut of it.
TEST_F(PartnerWindowTest, UpAndDownOnThePartnersNameKeepCodesAbove65535Whole)
{
    shell::globals().OdSifreStranke = 0;
    // 80000 - 65536 = 14464, so the third partner is the one that a code cut to 16 bits would
    // find. Its name sorts last, far from ALFA, which makes such a mix-up visible in the name as
    // well as in the code.
    for (const auto& [code, name] : {std::pair{std::int64_t{80000}, "ALFA PODJETJE"},
                                     std::pair{std::int64_t{90000}, "BETA PODJETJE"},
                                     std::pair{std::int64_t{14464}, "ŽETA, 80000 odrezan"}})
        add(u"SFPARTN", {{u"SIFRA", code}, {u"NAZIV", QString::fromUtf8(name)}});
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometIzbraniPartnerOptions(), host.get());
    window.show();
    auto* name = window.findChild<QLineEdit*>(reports::partnerkey::Partner + QStringLiteral("/naziv"));
    ASSERT_NE(name, nullptr);
    // The key goes straight to the name field, so the test needs neither the focus nor an active
    // window. The events are handled before the result is read.
    const auto key = [name](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(name, &press);
        QApplication::processEvents();
    };
    struct Step {
        int key;
        qlonglong code;
        const char* name;
    };
    // The window starts without a partner, so the first Down has to land on the first name in the
    // alphabet. Up after two steps shows that the way back keeps the whole code too.
    for (const Step& s : {Step{Qt::Key_Down, 80000, "ALFA PODJETJE"}, Step{Qt::Key_Down, 90000, "BETA PODJETJE"},
                          Step{Qt::Key_Up, 80000, "ALFA PODJETJE"}}) {
        key(s.key);
        EXPECT_EQ(window.values().value(reports::partnerkey::Partner).toLongLong(), s.code) << s.name;
        EXPECT_EQ(name->text(), QString::fromUtf8(s.name));
    }
}

TEST_F(PartnerWindowTest, NoWarehouseNameSendsTheFocusFromThePartnersNameBackToTheWarehouse)
{
    // No SFENOTE record has the code 5, so the warehouse field proposes a code whose name stays
    // empty.
    shell::globals().OSNOVNAENOTA = 5;  // no such warehouse
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometIzbraniPartnerOptions(), host.get());
    window.show();
    window.activateWindow();
    // focusWidget() gives a widget of the active window only, so the window has to be active
    // before the focus can be checked.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    QWidget* warehouse = window.findChild<QWidget*>(QStringLiteral("GLO:EnotaVnos/naziv"));
    QWidget* partner = window.findChild<QWidget*>(reports::partnerkey::Partner + QStringLiteral("/naziv"));
    ASSERT_NE(warehouse, nullptr);
    ASSERT_NE(partner, nullptr);
    partner->setFocus(Qt::TabFocusReason);
    // Several rounds, as handling one event can queue another and the focus may move back in a
    // later one.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), warehouse);
    window.startButton()->click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The press must not have opened a list. Looking at all top-level windows is enough, since
    // press() finds a list in the same way.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<platform::ui::ListView*>());
    EXPECT_EQ(QApplication::focusWidget(), warehouse);
}

}  // namespace test_partnerturnover
