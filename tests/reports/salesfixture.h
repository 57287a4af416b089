#pragma once
// One data set for the sales reports: two customers and a code without a partner;
// wholesale invoices of kinds 51 and 52 in two warehouses (rates 22 and 9.5, a 10 %
// discount line, a reverse-charge line, lines with a cost price set, invoices 9 and
// 10 of one customer, one on the last day of May); a retail invoice in the period; a
// delivery note numbered like invoice 9; products with a shared, an empty and a
// missing tariff, origins in the EU, outside it and neither; place of issue and
// signatory set.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "invoices/invoicelistactions.h"
#include "platform/data/fileaccess.h"
#include "platform/report/reportfixture.h"
#include "platform/report/reportrun.h"
#include "reports/salesreportkeys.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace salestest {

using platform::DayNumber;
using platform::Decimal;
using Texts = QStringList;

inline DayNumber day(int month, int d)
{
    return platform::dayFromCivil(2026, month, d);
}
inline Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

struct Line {
    int position;
    const char* ean;
    const char* quantity;
    const char* price;
    const char* discount;
    const char* rate;
    const char* reverse;
    const char* costs;  // NABCENASTROSKI
};

class SalesFixture : public testsupport::WindowTest {
protected:
    static constexpr std::uint32_t kCasa = 10001;
    static constexpr std::uint32_t kSola = 10002;
    static constexpr std::uint32_t kNoPartner = 10009;

    SalesFixture()
    {
        shell::Globals& g = shell::globals();
        saved_ = {g.KrajIzdajeDokumenta, g.PODPISNIK, g.TITULAPODPISNIKA};
        g.KrajIzdajeDokumenta = QStringLiteral("Škofja Loka");
        g.PODPISNIK = QStringLiteral("Žiga Čuk");
        g.TITULAPODPISNIKA = QStringLiteral("direktor");
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{kCasa}},
                         {u"NAZIV", QStringLiteral("Čaša in Žlica d.o.o.")},
                         {u"NASLOV", QStringLiteral("Šmartinska 1")},
                         {u"KRAJ", QStringLiteral("Ljubljana")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{kSola}},
                         {u"NAZIV", QStringLiteral("Šola Žabnica")},
                         {u"KRAJ", QStringLiteral("Žabnica")}});
        product("1", "8471", "EU");
        product("2", "8471", "CH");
        product("3", "", "XX");
        product("4", "9403", "US");
        product("5", "7308", "CH");
        add(u"SFTARIFE", {{u"SIFRA", QStringLiteral("8471")}, {u"NAZIV", QStringLiteral("Računalniki")}});
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("EU")},
                          {u"OPIS", QStringLiteral("Slovenija")},
                          {u"EVRUNIJA", QStringLiteral("D")},
                          {u"IZVENEU", QStringLiteral("N")}});
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("CH")},
                          {u"OPIS", QStringLiteral("Švica")},
                          {u"EVRUNIJA", QStringLiteral("N")},
                          {u"IZVENEU", QStringLiteral("N")}});
        add(u"SFPOREKL", {{u"SIFRA", QStringLiteral("US")},
                          {u"OPIS", QStringLiteral("ZDA")},
                          {u"EVRUNIJA", QStringLiteral("N")},
                          {u"IZVENEU", QStringLiteral("D")}});

        // V F 51 #10 (Čaša, 4 May, warehouse 1): quantities 1, 2, 3; a 10 % discount; costs set.
        invoice("V", 51, 10, 1, day(5, 4), kCasa);
        lines("V", 51, 10, 1,
              {{1, "1", "1", "10", "0", "22", "0", "0"},
               {2, "2", "2", "10", "10", "22", "0", "7"},
               {3, "3", "3", "5", "0", "9.5", "0", "2.5"}});
        // V F 51 #9 (Čaša, 20 May, warehouse 2): a reverse-charge line and a line of 9.5 %.
        invoice("V", 51, 9, 2, day(5, 20), kCasa);
        lines("V", 51, 9, 2,
              {{1, "4", "1", "100", "0", "0", "22", "40"}, {2, "1", "1", "33.33", "0", "9.5", "0", "0"}});
        // V F 52 #11 (Čaša, another kind, 5 May).
        invoice("V", 52, 11, 1, day(5, 5), kCasa);
        lines("V", 52, 11, 1, {{1, "1", "1", "50", "0", "22", "0", "0"}});
        // V F 51 #12 (Šola, 31 May, the period's last day).
        invoice("V", 51, 12, 1, day(5, 31), kSola);
        lines("V", 51, 12, 1, {{1, "1", "4", "2.5", "0", "22", "0", "0"}});
        // V F 51 #13 (Čaša, 1 June: after the period).
        invoice("V", 51, 13, 1, day(6, 1), kCasa);
        lines("V", 51, 13, 1, {{1, "1", "1", "1", "0", "22", "0", "0"}});
        // V F 51 #14 (a code without a partner, 6 May).
        invoice("V", 51, 14, 1, day(5, 6), kNoPartner);
        lines("V", 51, 14, 1, {{1, "1", "1", "20", "0", "22", "0", "0"}});
        // M F 51 #9 (retail, Čaša, 10 May): never in the wholesale sales.
        invoice("M", 51, 9, 1, day(5, 10), kCasa);
        lines("M", 51, 9, 1, {{1, "4", "1", "1000", "0", "22", "0", "0"}});
        // A delivery note numbered like invoice 9: its line 3 has a tariff and origin of its own.
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{51}},
                          {u"STEVILKADOKUMENTA", std::int64_t{9}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{3}},
                          {u"ENOTA", std::int64_t{2}},
                          {u"EAN", QStringLiteral("5")},
                          {u"KOLICINA", dec("1")}});
    }
    ~SalesFixture() override
    {
        shell::Globals& g = shell::globals();
        g.KrajIzdajeDokumenta = saved_[0];
        g.PODPISNIK = saved_[1];
        g.TITULAPODPISNIKA = saved_[2];
    }

    void product(const char* ean, const char* tariff, const char* origin)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"NAZIV", QStringLiteral("Izdelek %1").arg(ean)},
                         {u"TARIFNASTEVILKA", QString::fromUtf8(tariff)},
                         {u"POREKLOIZDELKA", QString::fromUtf8(origin)}});
    }

    void invoice(const char* salesType, std::uint16_t kind, std::int32_t number, std::uint16_t unit, DayNumber date,
                 std::uint32_t partner)
    {
        add(u"RACUNI", {{u"VRSTAPRODAJE", QString::fromUtf8(salesType)},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{kind}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"ENOTA", std::int64_t{unit}},
                        {u"DATUMDOKUMENTA", std::int64_t{date}},
                        {u"DATUMVALUTE", std::int64_t{date + 30}},
                        {u"PARTNER", std::int64_t{partner}},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"NACINPLACILA", QStringLiteral("B")}});
    }

    void lines(const char* salesType, std::uint16_t kind, std::int32_t number, std::uint16_t unit,
               std::initializer_list<Line> ls)
    {
        for (const Line& l : ls)
            add(u"RACPROME", {{u"VRSTAPRODAJE", QString::fromUtf8(salesType)},
                              {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                              {u"VRSTAPROMETA", std::int64_t{kind}},
                              {u"STEVILKADOKUMENTA", std::int64_t{number}},
                              {u"POSTAVKADOKUMENTA", std::int64_t{l.position}},
                              {u"ENOTA", std::int64_t{unit}},
                              {u"EAN", QString::fromUtf8(l.ean)},
                              {u"NAZIV", QStringLiteral("Izdelek %1").arg(l.ean)},
                              {u"KOLICINA", dec(l.quantity)},
                              {u"PRODAJNACENABREZDDV", dec(l.price)},
                              {u"POPUSTIRABATI", dec(l.discount)},
                              {u"STOPNJADDV", dec(l.rate)},
                              {u"STOPNJADDVOBR", dec(l.reverse)},
                              {u"NABCENASTROSKI", dec(l.costs)},
                              {u"BLAGOALISTORITEV", QStringLiteral("B")}});
    }

    static invoices::ReportsMenuCall call(const char* salesType, std::uint16_t kind, std::int32_t number,
                                          DayNumber date, std::uint32_t partner)
    {
        return {number, date, partner, QString::fromUtf8(salesType), QStringLiteral("F"), kind};
    }

    // Runs preparations and report with `values` in the context; the pages presented.
    bool run(const QVariantMap& values, std::vector<platform::report::ProcessProcedure> preparations,
             platform::report::ReportProcedure report, bool cancelAtOnce = false)
    {
        using namespace platform::report;
        presented_ = {};
        presentations_ = 0;
        context_.values = values;
        run_ = std::make_unique<ReportRun>(context_, std::move(preparations), std::move(report));
        run_->setPresenter(
            [this](const PageModel& pages, const ReportProcedure&, QWidget*, platform::ui::Continuation done) {
                presented_ = pages;
                ++presentations_;
                done(platform::ui::Response::Completed);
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
            for (const platform::report::PageText& t : presented_.page(p).texts)
                byTop[qRound(t.place.top() * 10)].push_back({t.place.left(), t.text.trimmed()});
            for (auto& [top, texts] : byTop) {
                std::sort(texts.begin(), texts.end());
                Texts line;
                for (const auto& [left, text] : texts)
                    if (!text.isEmpty())
                        line << text;
                if (!line.isEmpty())
                    out.push_back(line);
            }
        }
        return out;
    }

    // The printed lines that start with `first`.
    std::vector<Texts> linesStarting(const QString& first) const
    {
        std::vector<Texts> out;
        for (const Texts& l : printedLines())
            if (l.first() == first)
                out.push_back(l);
        return out;
    }

    bool printed(const QString& text) const
    {
        for (const Texts& l : printedLines())
            if (l.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<platform::report::ReportRun> run_;
    platform::report::PageModel presented_;
    int presentations_ = 0;
    std::array<QString, 3> saved_;
};

}  // namespace salestest
