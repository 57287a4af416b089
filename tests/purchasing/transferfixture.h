/*
 * Seeds a receipt with its products and stock as plain records, and reads the same tables back so
 * tests can compare what a transfer left there. A test normally writes the header with source(),
 * its lines with sourceLine() and the stock with stockOf(), then runs a transfer, either through
 * order() or through a window. After that stockRow(), linesOf(), headerOf() and sourceStatus()
 * look at the result. The writers and readers share nothing but the store and the document key, so
 * the key values in source(), sourceLine() and sourceId() must stay equal.
 */
#pragma once
// The fixture of the transfers of a goods receipt: the receipt fixture's warehouses 1
// and 2 and kinds (11, 13, 16 of mark "N", 31 of mark "I"), and issue kinds 32 ("+")
// and 33 (no sign); goods "A" and "B", a service "S"; receipt 5 of kind 16 in warehouse
// 1 with a line 0 and lines of goods and the service; stock records the tests set.

#include <QDir>

#include "platform/core/decimal.h"
#include "purchasing/receipttransfer.h"
#include "receiptfixture.h"

namespace receipttest {

class TransferTest : public ReceiptTest {
protected:
    // The default number for writers and readers alike; order() takes no number and is tied to
    // this receipt.
    static constexpr int kSource = 5;

    TransferTest()
    {
        kind("I", 32, "+", "Izdaja plus");
        kind("I", 33, "", "Izdaja brez");
        product("A", "B");
        product("B", "B");
        product("S", "S");
        add(u"SFENPAR", {{u"ENOTA", std::int64_t{1}}, {u"SIFRA", std::int64_t{200}}});
        // Unit 99 keeps this row apart from warehouses 1 and 2, so stockRow(2, "A") still gives
        // "missing" until a test or a transfer writes there.
        stockOf(99, "A", "1", "1", "1");  // the stock table exists from the start
    }

    void product(const char* ean, const char* kind)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"NAZIV", QStringLiteral("Izdelek ") + QString::fromUtf8(ean)},
                         {u"VRSTAIZDELKA", QString::fromUtf8(kind)}});
    }
    void stockOf(int unit, const char* ean, const char* quantity, const char* value, const char* last)
    {
        // The three amounts are stored as given and none is derived from another: 10 pieces, value
        // 125 and last price 9 may stand together.
        add(u"ZALOGA", {{u"ENOTA", std::int64_t{unit}},
                        {u"EAN", QString::fromUtf8(ean)},
                        {u"ZALOGA", D(quantity)},
                        {u"VREDNOSTZALOGE", D(value)},
                        {u"ZADNJANABCENA", D(last)}});
    }
    // Receipt `number` of kind 16 in warehouse 1.
    void source(int number = kSource, const char* status = "")
    {
        receipt({.kind = 16, .number = number, .status = status});
    }
    void sourceLine(int position, const char* ean, const char* quantity, const char* price, const char* discount = "0",
                    int number = kSource)
    {
        // The first five fields repeat the key of sourceId(). Goods or service is decided by the
        // code alone: "S" gives a service, and any other code, such as an added "C", gives goods
        // whatever kind product() stored.
        add(u"DOKPROME",
            {{u"VRSTAPRODAJE", QStringLiteral("V")},
             {u"ENOTA", std::int64_t{1}},
             {u"OZNAKADOKUMENTA", QStringLiteral("N")},
             {u"VRSTAPROMETA", std::int64_t{16}},
             {u"STEVILKADOKUMENTA", std::int64_t{number}},
             {u"POSTAVKADOKUMENTA", std::int64_t{position}},
             {u"EAN", QString::fromUtf8(ean)},
             {u"NAZIV", QStringLiteral("Izdelek ") + QString::fromUtf8(ean)},
             {u"KOLICINA", D(quantity)},
             {u"NABAVNACENA", D(price)},
             {u"POPUSTIRABATI", D(discount)},
             {u"PROMETNAZALOGO", QStringLiteral("+")},
             {u"BLAGOALISTORITEV", QString::fromUtf8(ean) == u"S" ? QStringLiteral("S") : QStringLiteral("B")},
             {u"DATUMDOKUMENTA", std::int64_t{kAfter}}});
    }
    static stock::DocumentId sourceId(int number = kSource)
    {
        return {QStringLiteral("V"), 1, QStringLiteral("N"), 16, number};
    }

    purchasing::TransferOrder order(purchasing::TransferWay way, int kind, int warehouse)
    {
        purchasing::TransferOrder o;
        o.way = way;
        o.source = sourceId();
        o.vrstaProdaje = QStringLiteral("V");
        o.kind = std::uint16_t(kind);
        o.warehouse = std::uint16_t(warehouse);
        // One day after sourceDate, so the order as built is not dated before its receipt; a test
        // of the earlier date has to change it.
        o.date = kAfter + 1;
        o.now = 100;
        o.referent = 2;
        o.referentName = QStringLiteral("Bor Referent");
        o.partner = 100;
        o.sourceDate = kAfter;
        o.opombe = QStringLiteral("PRENOS");
        o.marks.stevilcenje = QStringLiteral("C");
        return o;
    }

    // Amounts are compared as text, so the decimals count: "-4" does not equal "-4.000".
    // GoogleTest finds PrintTo by itself and uses it in failure messages.
    struct StockRow {
        QString quantity, value, last;
        friend bool operator==(const StockRow&, const StockRow&) = default;
        friend void PrintTo(const StockRow& s, std::ostream* os)
        {
            *os << s.quantity.toStdString() << " / " << s.value.toStdString() << " / " << s.last.toStdString();
        }
    };
    // "missing" when there is no record.
    StockRow stockRow(int unit, const char* ean)
    {
        const auto r = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](platform::data::Record& k) {
            k.setInteger(u"ENOTA", unit);
            k.setText(u"EAN", QString::fromUtf8(ean));
        });
        if (!r)
            return {QStringLiteral("missing"), {}, {}};
        // Fixed decimals make the texts predictable: 10, 125 and 9 come back as "10.000", "125.00"
        // and "9.0000".
        return {QString::fromStdString(r->decimal(u"ZALOGA").toString(3)),
                QString::fromStdString(r->decimal(u"VREDNOSTZALOGE").toString(2)),
                QString::fromStdString(r->decimal(u"ZADNJANABCENA").toString(4))};
    }
    std::vector<platform::data::Record> linesOf(const stock::DocumentId& id)
    {
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5,
                           [&](platform::data::Record& r) { id.setInto(r); });
    }
    std::optional<platform::data::Record> headerOf(const stock::DocumentId& id)
    {
        return storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [&](platform::data::Record& r) { id.setInto(r); });
    }
    QString sourceStatus(int number = kSource)
    {
        // Trimming turns a blank status into "", which means unmarked; "missing" keeps an absent
        // header distinct from that.
        const auto h = headerOf(sourceId(number));
        return h ? h->text(u"STATUS").trimmed() : QStringLiteral("missing");
    }
};

}  // namespace receipttest
