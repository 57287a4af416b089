#pragma once
// One data set for the payment tests: invoices of kinds 51 and 52 with equal numbers,
// two sales types, two warehouses alternating in date order, a line of another
// warehouse, a line with discount 100, a reverse-charge line, prepayment and late
// interest, a total whose 4-place sum lies below a cent off the printed one; payments
// none, one early, two instalments the second late, a credit note, an overpayment and
// a refund; a customer without invoices; today fixed at 30 June 2026.

#include <cstdint>

#include "invoices/payments.h"
#include "support/windowtest.h"

namespace paymenttest {

using platform::DayNumber;
using platform::Decimal;

inline DayNumber day(int month, int d) { return platform::dayFromCivil(2026, month, d); }
inline Decimal dec(const char* text) { return *Decimal::parse(text); }
inline const DayNumber kToday = day(6, 30);

struct Invoice {
    const char* salesType;
    std::uint16_t kind;
    std::int32_t number;
    std::uint16_t unit;
    DayNumber date;
    std::uint32_t partner;
    DayNumber due;
    const char* prepayment;
    const char* interest;
};

class PaymentFixture : public testsupport::WindowTest {
protected:
    static constexpr std::uint32_t kCasa = 10001;     // VAT payer
    static constexpr std::uint32_t kSola = 10002;     // not a VAT payer, e-invoices
    static constexpr std::uint32_t kNobody = 10003;   // no invoices

    PaymentFixture()
    {
        invoices::fixFiguresToday(kToday);
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{kCasa}}, {u"NAZIV", QStringLiteral("Čaša in Žlica d.o.o.")},
                         {u"POSTNASTEVILKA", QStringLiteral("1000")}, {u"KRAJ", QStringLiteral("Ljubljana")},
                         {u"DDV", QStringLiteral("D")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{kSola}}, {u"NAZIV", QStringLiteral("Šola Žabnica")},
                         {u"POSTNASTEVILKA", QStringLiteral("4209")}, {u"KRAJ", QStringLiteral("Žabnica")},
                         {u"DDV", QStringLiteral("N")}, {u"SIFRAKIS", std::int64_t{42}}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{kNobody}}, {u"NAZIV", QStringLiteral("Brez računov")},
                         {u"DDV", QStringLiteral("D")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centralno skladišče")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{1}}, {u"IME", QStringLiteral("Ana Čeh")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{2}}, {u"IME", QStringLiteral("Bojan Šurc")}});

        // V F 51 #1: 30.50, one line in warehouse 2; unpaid, 41 days overdue.
        header({"V", 51, 1, 1, day(5, 4), kCasa, day(5, 20), "0", "0"});
        line("V", 51, 1, 1, 1, "2", "10", "0", "22", "0");
        line("V", 51, 1, 2, 2, "1", "5", "0", "22", "0");
        // V F 51 #2: 136.50 (a line at discount 100, a reverse-charge line); paid in two
        // instalments, the second 10 days late.
        header({"V", 51, 2, 2, day(5, 5), kSola, day(5, 25), "0", "0"});
        line("V", 51, 2, 1, 2, "3", "50", "100", "22", "0");
        line("V", 51, 2, 2, 2, "1", "100", "0", "0", "22");
        line("V", 51, 2, 3, 2, "1", "33.33", "0", "9.5", "0");
        payment("V", 51, 2, 2, day(5, 20), "B", "50");
        payment("V", 51, 2, 2, day(6, 4), "B", "86.50");
        // V F 51 #3: printed 12.20 (12.2060 in 4-place line values); paid early to the cent.
        header({"V", 51, 3, 1, day(5, 6), kCasa, day(6, 5), "0", "0"});
        line("V", 51, 3, 1, 1, "1", "10.0049", "0", "22", "0");
        payment("V", 51, 3, 1, day(5, 10), "B", "12.20");
        // V F 52 #1: the number of V F 51 #1 in another kind: 122.00, prepayment 20,
        // interest 5, a credit note and a cash payment, the last on time: 27.00 open.
        header({"V", 52, 1, 2, day(5, 7), kSola, day(5, 31), "20", "5"});
        line("V", 52, 1, 1, 2, "1", "100", "0", "22", "0");
        payment("V", 52, 1, 2, day(5, 15), "D", "30");
        payment("V", 52, 1, 2, day(5, 28), "G", "50");
        // M F 51 #1: the same number in the other sales type: 48.80, overpaid by 11.20.
        header({"M", 51, 1, 1, day(5, 3), kCasa, day(5, 10), "0", "0"});
        line("M", 51, 1, 1, 1, "1", "40", "0", "22", "0");
        payment("M", 51, 1, 1, day(5, 12), "B", "60");
        // V F 51 #6: no lines; prepayment 10, interest 2, a payment and a refund.
        header({"V", 51, 6, 2, day(5, 8), kCasa, day(6, 10), "10", "2"});
        payment("V", 51, 6, 2, day(5, 20), "B", "20");
        payment("V", 51, 6, 2, day(5, 22), "B", "-5");
        // V F 51 #7: no lines and no payments, interest 3, 10 days overdue.
        header({"V", 51, 7, 1, day(5, 9), kSola, day(6, 20), "0", "3"});
    }
    ~PaymentFixture() override { invoices::fixFiguresToday(std::nullopt); }

    void header(const Invoice& i)
    {
        add(u"RACUNI", {{u"VRSTAPRODAJE", QString::fromUtf8(i.salesType)},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{i.kind}},
                        {u"STEVILKADOKUMENTA", std::int64_t{i.number}},
                        {u"ENOTA", std::int64_t{i.unit}},
                        {u"DATUMDOKUMENTA", std::int64_t{i.date}},
                        {u"PARTNER", std::int64_t{i.partner}},
                        {u"DATUMVALUTE", std::int64_t{i.due}},
                        {u"PREDPLACILO", dec(i.prepayment)},
                        {u"ZAMUDNEOBRESTI", dec(i.interest)},
                        {u"STATUSPARTNERJA", QStringLiteral("D")},
                        {u"NACINPLACILA", QStringLiteral("B")}});
    }

    void line(const char* salesType, std::uint16_t kind, std::int32_t number, int position, std::uint16_t unit,
              const char* quantity, const char* price, const char* discount, const char* rate, const char* reverse)
    {
        add(u"RACPROME", {{u"VRSTAPRODAJE", QString::fromUtf8(salesType)},
                          {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"EAN", QStringLiteral("383%1").arg(position)},
                          {u"NAZIV", QStringLiteral("Izdelek %1").arg(position)},
                          {u"KOLICINA", dec(quantity)},
                          {u"PRODAJNACENABREZDDV", dec(price)},
                          {u"POPUSTIRABATI", dec(discount)},
                          {u"STOPNJADDV", dec(rate)},
                          {u"STOPNJADDVOBR", dec(reverse)},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")},
                          {u"VHODOZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VHODVRSTAPROMETA", std::int64_t{kind}},
                          {u"VHODSTEVILKADOKUMENTA", std::int64_t{number}},
                          {u"VHODENOTA", std::int64_t{unit}},
                          {u"VHODPOSTAVKADOKUMENTA", std::int64_t{position}}});
    }

    void payment(const char* salesType, std::uint16_t kind, std::int32_t number, std::uint16_t unit, DayNumber date,
                 const char* way, const char* amount)
    {
        add(u"PLRACFIN", {{u"VRSTAPRODAJE", QString::fromUtf8(salesType)},
                          {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKARACUNA", std::int64_t{number}},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"DATUMPLACILA", std::int64_t{date}},
                          {u"DATUMKNJIZENJA", std::int64_t{date}},
                          {u"REFERENT", std::int64_t{1}},
                          {u"NACINPLACILA", QString::fromUtf8(way)},
                          {u"ZNESEKPLACILA", dec(amount)}});
    }

    static invoices::InvoiceId id(const char* salesType, std::uint16_t kind, std::int32_t number)
    {
        return {QString::fromUtf8(salesType), QStringLiteral("F"), kind, number};
    }

    // The figures of every fixture invoice, as the table of cases states them.
    struct Expected {
        const char* salesType;
        std::uint16_t kind;
        std::int32_t number;
        const char* value;
        const char* paid;
        const char* open;
        DayNumber last;
        int daysLate;
    };
    static std::vector<Expected> expectedFigures()
    {
        return {
            {"V", 51, 1, "30.50", "0", "30.50", 0, 41},
            {"V", 51, 2, "136.50", "136.50", "0", day(6, 4), 10},
            {"V", 51, 3, "12.20", "12.20", "0", day(5, 10), 0},
            {"V", 52, 1, "122.00", "80", "27.00", day(5, 28), 0},
            {"M", 51, 1, "48.80", "60", "-11.20", day(5, 12), 2},
            {"V", 51, 6, "0", "15", "-23", day(5, 22), 0},
            {"V", 51, 7, "0", "0", "3", 0, 10},
        };
    }
};

}  // namespace paymenttest
