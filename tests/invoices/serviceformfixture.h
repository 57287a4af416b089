#pragma once
// The fixture of the service-invoice forms: over the invoice forms' one (warehouse 1
// closed to a date, warehouse 2 open, customer 100), the kind 51 of "F", VAT codes
// (22 %, 9,5 %, a reverse-charge code), customers (a VAT payer with a contract, a
// non-payer, a budget user), sellers with and without a tax number, and products of
// every kind with stock in both warehouses.

#include "invoiceformfixture.h"
#include "invoices/serviceheaderform.h"
#include "invoices/servicelineform.h"
#include "platform/core/decimal.h"

namespace invoicetest {

inline platform::Decimal dec(const char* text) { return *platform::Decimal::parse(text); }

class ServiceFormTest : public InvoiceFormTest {
protected:
    static constexpr std::int64_t kPayer = 200;     // VAT payer, contract: 12,5 % and code 2
    static constexpr std::int64_t kNonPayer = 300;  // not a VAT payer, 20 days of credit
    static constexpr std::int64_t kBudget = 400;    // budget user (e-invoices)

    ServiceFormTest()
    {
        shell::Globals& g = shell::globals();
        g.SifraDDV = 1;
        g.DniValuteFirme = 0;
        g.DatumZakljuceneMesecneObdelave = 0;
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                          {u"VRSTAPROMETA", std::int64_t{51}}, {u"OPISPROMETA", QStringLiteral("Računi")},
                          {u"NAZIVDOKUMENTA", QStringLiteral("RAČUN")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", dec("9.5")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{5}}, {u"STOPNJADDVOBR", dec("22")}});
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("ura")}});
        add(u"SFPARTN", {{u"SIFRA", kPayer}, {u"NAZIV", QStringLiteral("Zavezanec d.o.o.")},
                         {u"DDV", QStringLiteral("D")}, {u"KRAJ", QStringLiteral("Celje")}});
        add(u"SFPARTN", {{u"SIFRA", kNonPayer}, {u"NAZIV", QStringLiteral("Nezavezanec")},
                         {u"DDV", QStringLiteral("N")}, {u"KRAJ", QStringLiteral("Kranj")},
                         {u"DNIVALUTE", std::int64_t{20}}});
        add(u"SFPARTN", {{u"SIFRA", kBudget}, {u"NAZIV", QStringLiteral("Občina")}, {u"DDV", QStringLiteral("D")},
                         {u"SIFRAKIS", std::int64_t{7}}});
        add(u"SFPARPOG", {{u"SIFRA", kPayer}, {u"POPUSTSTORITEV", dec("12.5")}, {u"ZNESEK5", dec("2")},
                          {u"DNIVALUTEBLAGO", std::int64_t{45}}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{1}}, {u"IME", QStringLiteral("Novak")},
                          {u"DAVCNASTEV", QStringLiteral("12345678")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{2}}, {u"IME", QStringLiteral("Brez")}});
        addProduct("S1", "S", "Servis", "100", 1);
        addProduct("S2", "S", "Svetovanje", "50", 2);
        addProduct("O1", "O", "Ostalo", "10", 1);
        addProduct("B1", "B", "Blago", "5", 1);
        addProduct("S9", "S", "Storitev brez DDV šifre", "7", 9);  // code 9 is in no list
        for (std::int64_t unit : {1, 2})
            add(u"ZALOGA", {{u"ENOTA", unit}, {u"EAN", QStringLiteral("S1")}, {u"ZALOGA", dec(unit == 1 ? "4" : "8")}});
    }

    void addProduct(const char* ean, const char* kind, const char* name, const char* price, std::int64_t vat)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)}, {u"VRSTAIZDELKA", QString::fromUtf8(kind)},
                         {u"NAZIV", QString::fromUtf8(name)}, {u"CENABREZDDV", dec(price)},
                         {u"MERSKAENOTA", std::int64_t{1}}, {u"DAVEK", vat}});
    }

    // A service invoice of kind 51 for `partner` with its VAT status.
    void addServiceInvoice(std::int32_t number, std::uint16_t unit, platform::DayNumber date, std::int64_t partner,
                           const char* status = "D")
    {
        addInvoice(number, unit, date,
                   {{u"PARTNER", partner}, {u"STATUSPARTNERJA", QString::fromUtf8(status)}, {u"PREDPLACILO", dec("0")}});
    }

    // Types `text` into a field and leaves it, as the view does.
    bool type(const char* use, const QString& text)
    {
        const int i = at(use);
        form().setFocus(i);
        if (!form().setText(i, text))
            return false;
        return form().accept(i);
    }

    // Cancels a form whose record changed: its "Save Record" question answered No.
    void discard()
    {
        messages_.answer(2);
        form().cancel();
        EXPECT_FALSE(anyFormOpen());
    }

    QString state(const char* name) { return form().state().value(QString::fromUtf8(name)).toString(); }
};

}  // namespace invoicetest
