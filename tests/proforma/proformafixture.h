/*
 * Seeds the database of a pro-forma test and gives the test short builders for documents.
 * Constructing the fixture first sets the program's globals, then adds the master data and stock;
 * a derived class or a test goes on with its own headers and lines. A header is described by its
 * number, kind and unit, its lines by a DocumentId, so the caller has to keep the two in step.
 * What the tested code wrote is read back as records or as raw SQL rows.
 */
#pragma once
// The data of the pro-forma tests: kinds of mark "P" (71 pro-forma, 72 advance invoice,
// 73 hidden) and an issue kind, warehouses 1 (main, wholesale) and 2 (retail), a
// monthly closing, customer 100 with a contract (goods 5 %, services 8 %, VAT code 2 in
// ZNESEK4) and a customer discount of 12 % on product A, customer 200 without either,
// sales representative 5; products A (goods, stock 10 worth 25.00), Z (goods, stock 0),
// N (goods, stock -2 worth -10), X (goods, no stock record), S (a service), R (goods
// with serial numbers); VAT 1 22 % and 2 9.5 %.

#include <gtest/gtest.h>

#include "proforma/proformarules.h"
#include "support/documenttest.h"

namespace proformatest {

using platform::Decimal;
using platform::data::Record;
using proforma::DocumentId;
using testsupport::d;

// The day itself still counts as closed: the advance invoice's check refuses a document dated
// exactly kClosing.
inline const platform::DayNumber kClosing = platform::dayFromCivil(2026, 1, 31);
// Lies after kClosing, so a document with this default date falls in an open month.
inline const platform::DayNumber kDate = platform::dayFromCivil(2026, 3, 10);

// The arguments run opposite to the key: proformaId(9, 71, 2) is number 9 of kind 71 in warehouse
// 2. The mark is fixed, so tests build the ids of notes and orders themselves.
inline DocumentId proformaId(int number, int kind = 71, int unit = 1)
{
    // Braces refuse an int that narrows to 16 bits, hence the casts. They would wrap a larger
    // value: kind 65607 would become 71.
    return {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("P"), std::uint16_t(kind), number};
}

class ProformaTest : public testsupport::DocumentWindowTest {
protected:
    // Runs before a derived class's constructor, which may therefore change or delete these rows,
    // as the conversion tests do with the stock.
    ProformaTest()
    {
        // Set again for each test, so a test may change one of these, for instance OSNOVNAENOTA to
        // 2.
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.SifraPrometaPredracuni = 71;
        g.DatumZakljuceneMesecneObdelave = kClosing;
        g.VrstaPrometa = 0;
        g.VisjaStopnjaDDV = d("22");
        g.Stevilcenje = QStringLiteral("C");

        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        kind("P", 71, "Predračun", "PREDRAČUN");
        kind("P", 72, "Avansni račun", "AVANSNI RAČUN");
        kind("P", 73, "Skrit", "SKRIT", 1);
        // No stock sign is given here; a test that converts into this kind has to set
        // PROMETNAZALOGO to "-" first.
        kind("I", 31, "Izdaja", "DOBAVNICA");

        partner(100, "Kupec s pogodbo", "D", 0);
        partner(200, "Kupec brez", "D", 0);
        // Code 2 leads to 9.5 %, while every product below carries code 1, 22 %, so a result shows
        // which of the two was used.
        add(u"SFPARPOG", {{u"SIFRA", std::int64_t{100}},
                          {u"POPUSTBLAGO", d("5")},
                          {u"POPUSTSTORITEV", d("8")},
                          {u"ZNESEK4", d("2")}});
        add(u"KUPARTPO", {{u"SIFRAKUPCA", std::int64_t{100}}, {u"ARTIKEL", QStringLiteral("A")}, {u"POPUST", d("12")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{5}}, {u"IME", QStringLiteral("Ana Referent")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", d("9.5")}});

        product("A", "B", "10");
        product("Z", "B", "4");
        product("N", "B", "5");
        product("X", "B", "7");
        product("S", "S", "20");
        product("R", "B", "30", "D");
        // The average cost is value by quantity, 25 / 10 = 2.5, and differs from the last
        // argument, 2.4, so the two can't be mistaken for each other.
        stock("A", "10", "25", "2.4");
        // With quantity 0 there is no average to divide out; only the last argument, 3, is left.
        stock("Z", "0", "0", "3");
        // Both signs are negative, so the average is still positive: -10 / -2 = 5, against 6.
        stock("N", "-2", "-10", "6");
    }

    // The texts are read as UTF-8, which keeps letters such as "č" and "Š" whole.
    void kind(const char* mark, int number, const char* description, const char* title, int hidden = 0)
    {
        add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.mark = QString::fromUtf8(mark),
                                                            .kind = number,
                                                            .description = QString::fromUtf8(description),
                                                            .title = QString::fromUtf8(title),
                                                            .hidden = hidden}));
    }
    // The name is derived from the code, "A" giving "Izdelek A", and line() builds the same name.
    void product(const char* ean, const char* kind, const char* price, const char* serials = "")
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"KRATEKNAZIV", QStringLiteral("Izdelek %1").arg(QString::fromUtf8(ean))},
                         {u"VRSTAIZDELKA", QString::fromUtf8(kind)},
                         {u"CENABREZDDV", d(price)},
                         {u"DAVEK", std::int64_t{1}},
                         {u"SNVNOS", QString::fromUtf8(serials)}});
    }
    void stock(const char* ean, const char* quantity, const char* value, const char* last)
    {
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{QString::fromUtf8(ean), 1, quantity, value, last}));
    }

    // Tests fill this with designated initializers, which must follow the order of declaration, so
    // moving a field can break their calls. Fields left out keep the defaults.
    struct Header {
        int number = 1;
        int kind = 71;
        int unit = 1;
        platform::DayNumber date = kDate;
        int partner = 100;
        const char* discount = "0";
        int transferred = 0;  // PRENOSNARACUN
        QString status;
        platform::DayNumber prepaid = 0;  // STEVILKADN
        const char* proforma = "";        // STEVILKAGCU: the advance invoice's pro-forma
    };
    void header(const Header& h)
    {
        // Two dates are derived differently: DATUMVALUTEPREJETEGARACUNA is eight days after the
        // document, 18.3.2026 for kDate, but DATUMSTORITVE is eight days after the day the test
        // runs, so no fixed value can be expected of it.
        add(u"DOKUMENT",
            fieldsOf(testsupport::NoteHeader{.id = ++lastId_,
                                             .unit = h.unit,
                                             .mark = QStringLiteral("P"),
                                             .kind = h.kind,
                                             .number = h.number,
                                             .date = h.date,
                                             .partner = h.partner,
                                             .representative = 5,
                                             .transferred = h.transferred,
                                             .more = {{u"POPUSTODSTOTEK", d(h.discount)},
                                                      {u"STATUS", h.status},
                                                      {u"DATUMVALUTEPREJETEGARACUNA", std::int64_t{h.date + 8}},
                                                      {u"DATUMDOBAVNICE", std::int64_t{h.date}},
                                                      {u"DATUMSTORITVE", std::int64_t{platform::today() + 8}},
                                                      {u"STEVILKADN", std::int64_t{h.prepaid}},
                                                      {u"STEVILKAGCU", QString::fromUtf8(h.proforma)},
                                                      {u"NACINPLACILA", QStringLiteral("B")},
                                                      {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                                                      {u"STATUSPARTNERJA", QStringLiteral("D")}}}));
    }

    // The rate and the VAT code are independent: giving one doesn't adjust the other, and by
    // default the rate is 22 with code 0.
    struct Line {
        int position = 1;
        const char* ean = "A";
        const char* quantity = "1";
        const char* price = "10";
        const char* discount = "0";
        const char* rate = "22";
        int carried = 0;          // PRENOSNADRUGDOKUMENT
        const char* gross = "0";  // PRODAJNACENAZDDV
        int vatCode = 0;          // SIFRADDV
    };
    // Takes the whole key from the id, mark included. Goods or service is decided by the code "S"
    // alone, without a look at the product's record, and the line's date is kDate even when its
    // header has another.
    void line(const DocumentId& id, const Line& l)
    {
        add(u"DOKPROME", fieldsOf(testsupport::NoteLine{
                             .sales = id.vrstaProdaje,
                             .unit = id.enota,
                             .mark = id.oznakaDokumenta,
                             .kind = id.vrstaPrometa,
                             .number = id.stevilkaDokumenta,
                             .position = l.position,
                             .ean = QString::fromUtf8(l.ean),
                             .name = QStringLiteral("Izdelek %1").arg(QString::fromUtf8(l.ean)),
                             .quantity = l.quantity,
                             .price = l.price,
                             .discount = l.discount,
                             .rate = l.rate,
                             .more = {{u"PRENOSNADRUGDOKUMENT", std::int64_t{l.carried}},
                                      {u"SIFRADDV", std::int64_t{l.vatCode}},
                                      {u"PRODAJNACENAZDDV", d(l.gross)},
                                      {u"BLAGOALISTORITEV",
                                       QString::fromUtf8(l.ean) == u"S" ? QStringLiteral("S") : QStringLiteral("B")},
                                      {u"DATUMDOKUMENTA", std::int64_t{kDate}}}}));
    }

    // Values come as stored, not as decimals: a stock of 4 worth 10.00 reads as 4000 and 1000.
    QStringList sql(const char* query) const { return sqlRows(QString::fromUtf8(query)); }

    // Only the five key fields of the document are set, not the line's position, so the range
    // takes in all its lines.
    std::vector<Record> linesOf(const DocumentId& id)
    {
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& k) { id.setInto(k); });
    }

    // Raised before use, so the first header gets 1. Headers made by the tested code are not
    // counted here; add the test's own headers before converting, or the next id may already be
    // taken.
    std::int64_t lastId_ = 0;
};

}  // namespace proformatest
