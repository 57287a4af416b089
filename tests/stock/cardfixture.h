/*
 * Builds the data and the window a stock-card test works on. The CardTest constructor sets the
 * shell globals and fills the lookup files for warehouses, transaction kinds, partners and
 * products, but writes no movements. A test then calls history(), or header(), line() and stock()
 * for a case of its own, and afterwards card(), which hands product and warehouse to a StockCard
 * through context_.values and opens it. The movement helpers write separate records and derive
 * nothing from each other, so a test must keep header, lines and stock figures in agreement
 * itself.
 */
#pragma once
// What the stock-card tests share: the real dictionary in a fresh data folder with two
// warehouses, transaction kinds of both sales types, two partners and a product whose
// card holds receipts, a return to the supplier, delivery notes, a cancelling note, an
// order line and lines without a stock sign, in two warehouses, some on one day.

#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "shell/globals.h"
#include "stock/stockcard.h"
#include "support/windowtest.h"

namespace cardtest {

using platform::Decimal;
using platform::data::Value;

// The parse result is dereferenced unchecked, so the text must be a valid decimal number.
inline Decimal D(const char* text) { return *Decimal::parse(text); }
inline Value V(const char* text) { return Value(D(text)); }
// UTF-8 is decoded explicitly because the texts carry letters such as Č, Š and Ž.
inline Value T(const char* text) { return Value(QString::fromUtf8(text)); }
inline Value I(std::int64_t v) { return Value(v); }

// history() moves only kProduct; kOther and kUnused get a product record in the constructor but no
// line and no stock record from it.
inline const QString kProduct = QStringLiteral("3830000000011");
inline const QString kOther = QStringLiteral("3830000000028");
inline const QString kUnused = QStringLiteral("3830000000035");

inline platform::DayNumber day(int y, int m, int d) { return platform::dayFromCivil(y, m, d); }

// An aggregate filled by position: history() relies on this field order, so a new field belongs at
// the end with a default, or the values in the existing braces shift. The fields with defaults can
// be left off, as the order line does after its purchase price.
struct Line {
    const char* vp;
    const char* mark;
    int kind;
    int number;
    int warehouse;
    int item;
    platform::DayNumber date;
    // "+" for goods in and "-" for goods out; history() uses both "" and "0" for lines that do not
    // move the stock.
    const char* sign;
    // In history() this is positive even for goods going out; the direction comes from sign alone.
    const char* quantity;
    const char* purchasePrice = "0";
    const char* salePrice = "0";
    const char* discount = "0";
    QString product = kProduct;
};

class CardTest : public testsupport::WindowTest {
protected:
    CardTest()
    {
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
        g.NASLOVFIRME = "Šmartinska cesta 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        // Later than every date in history(), so all of its movements lie in the past.
        g.DANES = day(2024, 3, 5);
        add(u"SFENOTE", {{u"ENOTA", I(1)}, {u"NAZIV", T("Glavno skladišče")}, {u"TIP", T("V")}});
        add(u"SFENOTE", {{u"ENOTA", I(2)}, {u"NAZIV", T("Trgovina Žalec")}, {u"TIP", T("M")}});
        // The list type is spelled out because nested braces give the loop nothing to deduce a
        // tuple from. Mark "I" with kind 31 occurs under both "V" and "M" with different texts, so
        // a description is found correctly only with the sale type in the key.
        for (const auto& [vp, mark, kind, text] :
             std::initializer_list<std::tuple<const char*, const char*, int, const char*>>{
                 {"V", "N", 1, "Prevzem blaga"},
                 {"V", "N", 2, "Vračilo dobavitelju"},
                 {"V", "I", 31, "Dobavnica"},
                 {"V", "I", 32, "Storno dobavnice"},
                 {"V", "L", 5, "Naročilo"},
                 {"M", "I", 31, "Dobavnica MP"}})
            add(u"SFVRPROM",
                {{u"VRSTAPRODAJE", T(vp)}, {u"OZNAKADOKUMENTA", T(mark)}, {u"VRSTAPROMETA", I(kind)}, {u"OPISPROMETA", T(text)}});
        // In history() partner 100 stands on the receipts, the order and the return, partner 200
        // on the delivery notes, the cancelling note and the retail note.
        add(u"SFPARTN", {{u"SIFRA", I(100)}, {u"NAZIV", T("Dobavitelj Šumi d.o.o.")}});
        add(u"SFPARTN", {{u"SIFRA", I(200)}, {u"NAZIV", T("Kupec Čebelica")}});
        add(u"ARTIKLI", {{u"EAN", kProduct}, {u"KRATEKNAZIV", T("VIJAK M8")}, {u"DRUGIDELNAZIVA", T("pocinkan")}});
        add(u"ARTIKLI", {{u"EAN", kOther}, {u"KRATEKNAZIV", T("MATICA")}});
        add(u"ARTIKLI", {{u"EAN", kUnused}, {u"KRATEKNAZIV", T("PODLOŽKA")}});
    }

    void header(const char* vp, const char* mark, int kind, int number, int warehouse, platform::DayNumber date,
                int partner, const char* note = "", platform::DayNumber noteDate = 0)
    {
        // The counter goes up before it is used, so a test's first header has ID 1 and history()
        // alone uses 1 to 8.
        add(u"DOKUMENT", {{u"ID", I(++headers_)},
                          {u"VRSTAPRODAJE", T(vp)},
                          {u"OZNAKADOKUMENTA", T(mark)},
                          {u"VRSTAPROMETA", I(kind)},
                          {u"STEVILKADOKUMENTA", I(number)},
                          {u"ENOTA", I(warehouse)},
                          {u"DATUMDOKUMENTA", I(date)},
                          {u"PARTNER", I(partner)},
                          {u"STEVILKADOBAVNICE", T(note)},
                          {u"DATUMDOBAVNICE", I(noteDate)},
                          {u"PREVZEL", T("Janez")},
                          {u"IZDAL", T("Špela")}});
    }

    void line(const Line& l)
    {
        // Writes the line record only: no header is looked up and no stock changes, so the key
        // fields and the date must repeat those given to header().
        add(u"DOKPROME", {{u"VRSTAPRODAJE", T(l.vp)},
                          {u"OZNAKADOKUMENTA", T(l.mark)},
                          {u"VRSTAPROMETA", I(l.kind)},
                          {u"STEVILKADOKUMENTA", I(l.number)},
                          {u"ENOTA", I(l.warehouse)},
                          {u"POSTAVKADOKUMENTA", I(l.item)},
                          {u"EAN", l.product},
                          {u"NAZIVEM", T("kos")},
                          {u"DATUMDOKUMENTA", I(l.date)},
                          {u"PROMETNAZALOGO", T(l.sign)},
                          {u"KOLICINA", V(l.quantity)},
                          {u"NABAVNACENA", V(l.purchasePrice)},
                          {u"PRODAJNACENABREZDDV", V(l.salePrice)},
                          {u"POPUSTIRABATI", V(l.discount)}});
    }

    void stock(const QString& product, int warehouse, const char* quantity, const char* value = "0")
    {
        add(u"ZALOGA", {{u"EAN", product}, {u"ENOTA", I(warehouse)}, {u"ZALOGA", V(quantity)}, {u"VREDNOSTZALOGE", V(value)}});
    }

    // The whole history of the card's product: warehouse 1 has (by date) a receipt, a
    // delivery note and its cancelling note on one day, an order line and an unsigned
    // line, a return to the supplier; warehouse 2 a receipt and a retail note.
    void history()
    {
        // The signed lines of warehouse 1 add up to the stock record below: 10 - 4 + 1 - 2 = 5,
        // worth 5 x 2.00 = 10.00. Warehouse 2 has 7 - 1 = 6, worth 6 x 2.10 = 12.60. Whoever
        // changes a quantity here must change the stock() calls too.
        header("V", "N", 1, 1, 1, day(2024, 1, 10), 100, "DOB-17/24", day(2024, 1, 9));
        line({"V", "N", 1, 1, 1, 1, day(2024, 1, 10), "+", "10", "2.00", "0", "0"});
        header("V", "I", 31, 5, 1, day(2024, 1, 15), 200);
        line({"V", "I", 31, 5, 1, 1, day(2024, 1, 15), "-", "4", "2.50", "5.00", "10"});
        // Same date as the delivery note before it, so the date alone does not settle the order of
        // these two lines.
        header("V", "I", 32, 6, 1, day(2024, 1, 15), 200);
        line({"V", "I", 32, 6, 1, 1, day(2024, 1, 15), "+", "1", "2.50", "5.00", "0"});
        header("V", "L", 5, 7, 1, day(2024, 1, 16), 100);
        // The quantity of 50 is far above the stock of 5, so a total that wrongly counted the
        // order would stand out.
        line({"V", "L", 5, 7, 1, 1, day(2024, 1, 16), "", "50", "2.00"});
        header("V", "I", 31, 8, 1, day(2024, 1, 17), 200);
        line({"V", "I", 31, 8, 1, 1, day(2024, 1, 17), "0", "3", "2.00", "5.00"});
        header("V", "N", 2, 9, 1, day(2024, 1, 20), 100);
        line({"V", "N", 2, 9, 1, 1, day(2024, 1, 20), "-", "2", "2.00", "0"});
        // Warehouse 2 is written after warehouse 1 although its dates fall between the others, so
        // the order of writing differs from the order by date.
        header("V", "N", 1, 2, 2, day(2024, 1, 11), 100);
        line({"V", "N", 1, 2, 2, 1, day(2024, 1, 11), "+", "7", "2.10"});
        header("M", "I", 31, 3, 2, day(2024, 1, 12), 200);
        line({"M", "I", 31, 3, 2, 1, day(2024, 1, 12), "-", "1", "2.10", "6.00"});
        stock(kProduct, 1, "5", "10.00");
        stock(kProduct, 2, "6", "12.60");
    }

    // Every record of a file gone.
    void empty(const char16_t* label)
    {
        // ASSERT returns from this method only; a test that must stop as well has to check for the
        // failure itself.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(QStringView(label));
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        ASSERT_EQ(f.emptyFile(), platform::data::Status::Ok);
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // A card of the product in a warehouse, opened in the fixture's context.
    std::unique_ptr<stock::StockCard> card(const QString& product, int warehouse)
    {
        // The card is constructed with the context alone, so these two values are how it learns
        // its product and warehouse, and they go in before it is made and opened.
        context_.values.insert(stock::cardkey::ODEAN, product);
        context_.values.insert(stock::cardkey::EnotaVnos, uint(warehouse));
        auto c = std::make_unique<stock::StockCard>(context_);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a method that returns a
        // value; a card that failed to open is still returned.
        EXPECT_TRUE(c->open());
        // column() reads the current page only; 20 rows leave room for the six lines history()
        // gives warehouse 1.
        c->list().setPageSize(20);
        return c;
    }

    // The text of one column on every row of the card's page.
    static std::vector<QString> column(stock::StockCard& c, int col) { return columnText(c.list(), col); }

    int headers_ = 0;
};

}  // namespace cardtest
