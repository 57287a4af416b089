/*
 * Runs receipt prints and purchase reports without a viewer and turns their pages into rows of
 * text that tests can compare. The constructor completes the data that the base fixture has
 * already written; a test adds receipts with receipt() and printLine(), names one with callOf()
 * and passes the report to run(). run() leaves the pages in pages_, which printedLines(),
 * lineStarting() and printed() read, so these speak of the latest run only. Messages are not part
 * of the pages and are looked up with noticeShown().
 */
#pragma once
// The fixture of the receipt prints and purchase reports: warehouse 1 with its address,
// the firm's globals, products with catalogue and origin, sellers of every VAT status
// (one with a business account), the rates of the settings; receipts are added by the
// tests with lines of their own. Reports run with their pages kept instead of shown.

#include <map>
#include <memory>

#include "platform/report/reportfixture.h"
#include "platform/report/reportrun.h"
#include "purchasing/receiptprint.h"
#include "receiptfixture.h"

namespace receipttest {

using Texts = QStringList;

class ReceiptPrintTest : public ReceiptTest {
protected:
    ReceiptPrintTest()
    {
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = QStringLiteral("FIRMA d.o.o.");
        g.NazivFirme2 = QStringLiteral("Ljubljana");
        g.NASLOVFIRME = QStringLiteral("Glavna 1");
        g.POSTAKRAJ = QStringLiteral("1000 Ljubljana");
        g.DAVCNASTEVILKA = 123456;
        g.NOVIDDVVISJI = D("22");
        g.NOVIDDVNIZJI = D("9.5");
        g.DANES = platform::dayFromCivil(2026, 5, 1);
        g.IZPISOVPREVZEMA = 2;
        g.POPUSTZAGOTOVINO = D("5");
        g.ManjseNalepke = 0;

        // Warehouse 1 again, with its address.
        platform::data::DataContext other(env_);
        // The base constructor has stored this warehouse, so its record is changed in place. The
        // key is set on a cleared record, fetch() loads the stored one, and put() writes it back
        // with name, type and closing date kept. The address has to be set after fetch(), which
        // fills the record from the file.
        platform::data::FileAccess& units = *other.file(u"SFENOTE");
        EXPECT_EQ(units.open(), platform::data::Status::Ok);
        units.record().clear();
        units.record().setInteger(u"ENOTA", 1);
        EXPECT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), platform::data::Status::Ok);
        units.record().setText(u"NASLOVENOTE", QStringLiteral("Skladiščna 5"));
        units.record().setText(u"KRAJENOTE", QStringLiteral("2000 Maribor"));
        units.record().setText(u"TELEFON", QStringLiteral("02 111"));
        EXPECT_EQ(units.put(), platform::data::Status::Ok);
        (void)units.close();

        add(u"ARTIKLI", {{u"EAN", QStringLiteral("ABC1")},
                         {u"NAZIV", QStringLiteral("Izdelek ABC")},
                         {u"KATALOG", QStringLiteral("KAT-77")},
                         {u"POREKLOIZDELKA", QStringLiteral("SI")}});
        // Country and post number match those that seller() writes, so the post name "Celje" can
        // be found for each seller.
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")},
                       {u"POSTNASTEVILKA", QStringLiteral("3000")},
                       {u"NAZIVPOSTE", QStringLiteral("Celje")}});
        // The four cover the statuses "P", "N" and "D". 301 and 303 share "N" and differ in the
        // tax number, which 301 lacks, so a test can tell whether a print goes by the status or by
        // the number.
        seller(300, "Kmet Pavšalist", "P", "12345678", true);
        seller(301, "Janez Fizična", "N", "", false);
        seller(302, "Zavezanec d.o.o.", "D", "87654321", false);
        seller(303, "Nezavezanec s.p.", "N", "11223344", false);
    }

    void seller(int code, const char* name, const char* ddv, const char* tax, bool account)
    {
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}},
                         {u"NAZIV", QString::fromUtf8(name)},
                         {u"DDV", QString::fromUtf8(ddv)},
                         {u"DAVCNASTEVILKA", QString::fromUtf8(tax)},
                         {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QStringLiteral("3000")},
                         {u"OPOMBE1", QStringLiteral("Opomba prodajalca")},
                         {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{account ? 1 : 0}}});
        // The account record carries the same code 1 that the partner refers to; a seller without
        // an account has 0 there and no SFPARRA record.
        if (account)
            add(u"SFPARRA", {{u"SIFRAPARTNERJA", std::int64_t{code}},
                             {u"SIFRAPOSLOVNEGARACUNA", std::int64_t{1}},
                             {u"STEVILKARACUNA", QStringLiteral("SI56 0201 0001 2345 678")}});
    }

    struct LineSpec {
        const char* ean = "X1";
        const char* quantity = "1";
        const char* price = "1";
        const char* discount = "0";
        const char* rate = "22";
        const char* sale = "0";
        const char* saleWithVat = "0";
        // Null gives "Izdelek" with the line's position; an empty text is not null and is stored
        // as an empty name.
        const char* name = nullptr;
    };
    // A line of receipt (V, unit, N, kind, number).
    void printLine(int unit, int kind, int number, int position, const LineSpec& l)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QString::fromUtf8(l.ean)},
                          {u"NAZIV", l.name ? QString::fromUtf8(l.name) : QStringLiteral("Izdelek %1").arg(position)},
                          {u"NAZIVEM", QStringLiteral("kos")},
                          {u"KOLICINA", D(l.quantity)},
                          {u"NABAVNACENA", D(l.price)},
                          {u"POPUSTIRABATI", D(l.discount)},
                          {u"STOPNJADDV", D(l.rate)},
                          {u"PRODAJNACENABREZDDV", D(l.sale)},
                          {u"PRODAJNACENAZDDV", D(l.saleWithVat)},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")},
                          {u"DATUMDOKUMENTA", std::int64_t{kAfter}}});
    }

    // The order is number, kind, unit, while printLine() takes unit, kind, number; all are
    // integers, so a swapped call still compiles.
    static purchasing::ReceiptPrintCall callOf(int number, int kind = 11, int unit = 1)
    {
        purchasing::ReceiptPrintCall c;
        c.receipt = {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("N"), std::uint16_t(kind), number};
        return c;
    }

    // Runs preparations and a report with `values` in the context; the pages kept.
    bool run(platform::report::ReportProcedure report, std::vector<platform::report::ProcessProcedure> preparations = {},
             const QVariantMap& values = {}, bool cancelAtOnce = false)
    {
        using namespace platform::report;
        // The results of an earlier run are dropped first, so when the presenter is not reached,
        // pages_ stays empty and presented_ stays 0.
        pages_ = PageModel();
        presented_ = 0;
        context_.values = values;
        run_ = std::make_unique<ReportRun>(context_, std::move(preparations), std::move(report));
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*,
                                  platform::ui::Continuation done) {
            // The pages are copied because they are read after the run has ended. Answering
            // Completed at once lets the run go on without a user.
            pages_ = pages;
            ++presented_;
            done(platform::ui::Response::Completed);
        });
        run_->start();
        if (cancelAtOnce)
            run_->cancel();
        // Tells that the run finished, not that it printed anything; for that a test looks at
        // presented_ or the pages.
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // Every printed line, top to bottom over the pages, its texts left to right, trimmed.
    std::vector<Texts> printedLines() const
    {
        std::vector<Texts> out;
        for (int p = 1; p <= pages_.pageCount(); ++p) {
            std::map<int, std::vector<std::pair<double, QString>>> byTop;
            // Texts whose tops round to the same tenth form one line: 12.31 and 12.34 both give
            // 123, while 12.36 gives 124 and starts another. The map is new for each page, so
            // equal heights on two pages stay apart, and its ascending keys give the order from
            // top to bottom.
            for (const platform::report::PageText& t : pages_.page(p).texts)
                byTop[qRound(t.place.top() * 10)].push_back({t.place.left(), t.text.trimmed()});
            for (auto& [top, texts] : byTop) {
                std::sort(texts.begin(), texts.end());
                Texts line;
                for (const auto& [left, text] : texts)
                    if (!text.isEmpty())
                        line << text;
                // Lines of blank texts are left out, so each line returned has a first text, which
                // lineStarting() takes without asking.
                if (!line.isEmpty())
                    out.push_back(line);
            }
        }
        return out;
    }
    // The printed line whose first text is `first`; empty when none.
    Texts lineStarting(const QString& first) const
    {
        for (const Texts& l : printedLines())
            if (l.first() == first)
                return l;
        return {};
    }
    // Compares with whole trimmed texts, not parts of them: "Ljubljana" is not found in a text
    // "1000 Ljubljana".
    bool printed(const QString& text) const
    {
        for (const Texts& l : printedLines())
            if (l.contains(text))
                return true;
        return false;
    }
    // The message must equal `text` exactly, as nothing is trimmed here. Messages of the whole
    // test count, not just those of the latest run, since run() does not clear them.
    bool noticeShown(QStringView text) const
    {
        for (const auto& m : messages_.shown())
            if (m.text == text)
                return true;
        return false;
    }

    std::unique_ptr<platform::report::ReportRun> run_;
    platform::report::PageModel pages_;
    int presented_ = 0;
};

}  // namespace receipttest
