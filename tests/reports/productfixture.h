/*
 * Stores the documents, lines and code lists that a turnover by product reads, runs its
 * preparation and reads back the work rows. The constructor writes the code lists first and then
 * each document followed by its lines; a line belongs to its document by sales type, warehouse,
 * mark, kind and number, not by an ID. A test calls prepare() with a window and then rows() with
 * the same window, because the work file is reached through that window's data.
 */
#pragma once
// One data set for the turnover by product: wholesale documents in May 2026 of kinds
// 11 (receipt), 31 (delivery notes in warehouses 1 and 2) and an order 41 without a
// sign, kind 31 also under the pro-forma mark, a retail line, a note in June; groups 1
// to 3, a product without a group ("300"), a missing one ("999"); codes "123" and
// "AB12"; a quantity 1,005; 1,000 pieces at 0,0149; a discount of 100; a partner whose
// 43-character name (stored in its 40 characters) holds a quote and a TAB, with a post
// code that has no post office.

#include <cstdint>
#include <vector>

#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "reports/productturnover.h"
#include "reports/turnover.h"
#include "support/windowtest.h"

namespace producttest {

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using platform::report::PassController;
using platform::report::PassOutcome;

inline DayNumber may(int d)
{
    return platform::dayFromCivil(2026, 5, d);
}
// The parse result is taken without a check, so `text` has to be a well-formed number with a
// decimal point, such as "1.005".
inline Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

inline const QString kLongName = QStringLiteral("Trgovina \"Pri mostu\"\td.o.o. Spodnje Gorje 1");  // 43

class ProductFixture : public testsupport::WindowTest {
protected:
    ProductFixture()
    {
        product("123", "Vijak", "M8 pocinkan", 1);
        product("AB12", "Matica", "", 3);
        product("200", "Podložka", "", 2);
        product("300", "Brez skupine", "", 0);
        for (int g = 1; g <= 3; ++g)
            add(u"SFGRUPE", {{u"SIFRA", std::int64_t{g}}, {u"NAZIV", QStringLiteral("Skupina %1").arg(g)}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{7}},
                         {u"NAZIV", QStringLiteral("Kupec d.o.o.")},
                         {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QStringLiteral("1000")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{8}},
                         {u"NAZIV", kLongName},
                         {u"DRZAVA", QStringLiteral("SI")},
                         {u"POSTNASTEVILKA", QStringLiteral("9999")}});
        add(u"SFPTT", {{u"OZNAKADRZAVE", QStringLiteral("SI")},
                       {u"POSTNASTEVILKA", QStringLiteral("1000")},
                       {u"NAZIVPOSTE", QStringLiteral("Ljubljana")}});
        // A description belongs to sales type, mark and code together: code 31 is stored three
        // times with three texts. The order's kind 41 under mark L gets no record, so document 4
        // has no description to find.
        kind("V", "I", 31, "DOBAVNICA");
        kind("V", "P", 31, "PREDRAČUN");
        kind("V", "N", 11, "PREJEM");
        kind("M", "I", 31, "MP IZDAJA");

        doc("V", 1, "N", 11, 1, may(3), 7);
        // The last four texts are quantity, purchase price, sale price without VAT and discount:
        // here 10 pieces bought at 2 and sold at 3, without a discount.
        line("V", 1, "N", 11, 1, 1, "123", "+", "10", "2", "3", "0");
        line("V", 1, "N", 11, 1, 2, "200", "+", "1.005", "4", "5", "0");
        doc("V", 1, "I", 31, 2, may(4), 8);
        // Shows whether the price keeps its four places: 1000 x 0.0149 is 14.90, while a price cut
        // to 0.01 would give 10.00.
        line("V", 1, "I", 31, 2, 1, "123", "-", "1000", "0", "0.0149", "0");
        // A discount of 100 % brings the sale of 2 x 10 down to nothing, while the purchase side
        // still has 2 x 1.
        line("V", 1, "I", 31, 2, 2, "AB12", "-", "2", "1", "10", "100");
        // No ARTIKLI record has this code, so neither a name nor a group can be found for the
        // line.
        line("V", 1, "I", 31, 2, 3, "999", "-", "1", "0", "1", "0");
        doc("V", 2, "I", 31, 3, may(5), 7);
        line("V", 2, "I", 31, 3, 1, "123", "-", "3", "2", "5", "0");
        doc("V", 1, "L", 41, 4, may(6), 7);
        // The empty sign marks a line that moves no stock, neither in nor out.
        line("V", 1, "L", 41, 4, 1, "123", "", "4", "2", "3", "0");
        doc("V", 1, "P", 31, 5, may(7), 7);
        line("V", 1, "P", 31, 5, 1, "300", "-", "1", "0", "8", "0");
        doc("M", 1, "I", 31, 6, may(8), 7);
        line("M", 1, "I", 31, 6, 1, "123", "-", "1", "2", "3", "0");
        // Lies after the last day of May, so a period that ends in May has to leave it out.
        doc("V", 1, "I", 31, 7, platform::dayFromCivil(2026, 6, 2), 7);
        line("V", 1, "I", 31, 7, 1, "200", "-", "2", "4", "6", "0");
    }

    void product(const char* ean, const char* name, const char* second, int group)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromLatin1(ean)},
                         {u"KRATEKNAZIV", QString::fromUtf8(name)},
                         {u"DRUGIDELNAZIVA", QString::fromUtf8(second)},
                         {u"SKUPINA", std::int64_t{group}}});
    }
    void kind(const char* type, const char* mark, int code, const char* description)
    {
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{code}},
                          {u"OPISPROMETA", QString::fromUtf8(description)}});
    }
    // The caller has to repeat the same type, unit, mark, kind and number in line(), or the lines
    // stay without a document. Only the ID is given out here, counting up from 1.
    void doc(const char* type, int unit, const char* mark, int kind, int number, DayNumber date, int partner)
    {
        add(u"DOKUMENT", {{u"ID", std::int64_t{++ids_}},
                          {u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{date}},
                          {u"PARTNER", std::int64_t{partner}}});
    }
    void line(const char* type, int unit, const char* mark, int kind, int number, int position, const char* ean,
              const char* sign, const char* quantity, const char* purchase, const char* sale, const char* discount)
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
                          {u"NABAVNACENA", dec(purchase)},
                          {u"PRODAJNACENABREZDDV", dec(sale)},
                          {u"POPUSTIRABATI", dec(discount)}});
    }

    std::int64_t ids_ = 0;

    // The options are copied into the pass, so the caller's object may change afterwards. With
    // `cancelFirst` the cancel is requested before the start, so the pass meets it at once instead
    // of at a moment that depends on timing.
    PassOutcome prepare(platform::ui::WindowContext& window, const reports::ProductTurnoverOptions& options,
                        bool cancelFirst = false)
    {
        PassController c(window.data(), reports::kProcesArtikliPriprava,
                         platform::report::ProgressTexts::process(QStringLiteral("Priprava podatkov - izdelki")),
                         [options](platform::report::PassControl& control) {
                             return reports::prepareProductTurnover(control, options);
                         });
        if (cancelFirst)
            c.cancel();
        c.start();
        // A wait that yields no outcome counts as Failed, so it can't be taken for a completed
        // pass.
        return c.wait().value_or(PassOutcome::Failed);
    }

    // "number:ean" of every row of the window's work file, in the order added.
    static std::vector<QString> rows(platform::ui::WindowContext& window)
    {
        // Opens and closes the work file itself. The checks are EXPECT and not ASSERT, because an
        // ASSERT can't be used in a function that returns a value.
        platform::data::FileAccess& f = *window.data().file(reports::kTurnoverFile);
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        std::vector<QString> out;
        EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
        // The loop ends at the first status other than Ok, which is how the end of the file shows.
        while (f.next() == platform::data::Status::Ok)
            out.push_back(QStringLiteral("%1:%2")
                              .arg(f.record().integer(u"STEVILKADOKUMENTA"))
                              .arg(f.record().text(u"EAN").trimmed()));
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
        return out;
    }
};

}  // namespace producttest
