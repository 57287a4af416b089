#pragma once
// The fixture of an order's transfer into a goods receipt, over the orders' fixture:
// receipt kinds "N" 11, 12, 14, 16 (sign "+"), 13 (a return, sign "+"), 17 (sign "-"),
// the order kind "L" 41 and an issue kind "I" 31; warehouse 1 closed up to 30 days ago,
// warehouse 2 open, a monthly closing 60 days ago; goods G1 (10 in stock worth 25.00),
// G2 (0 in stock, last price 4), G3 (-2 in stock worth 10.00), G4 (no stock record) and
// a service S1; supplier A's receipts of kind 11 in warehouse 1: 1 open with lines 1 to 4,
// 2 empty, 3 transferred ("Z"), 4 dated in the closed period; orders of A in warehouse
// 1: 1 with goods, a service and a 100 % discount line, 2 empty, 3 transferred.

#include "orderfixture.h"
#include "orders/ordercall.h"
#include "orders/receipttransfer.h"

// Texts in the failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace ordertest {

inline const char* const kG1 = "3830000000011";
inline const char* const kG2 = "3830000000028";
inline const char* const kG3 = "3830000000035";
inline const char* const kG4 = "3830000000042";
inline const char* const kS1 = "3830000000059";

class TransferTest : public OrderTest {
protected:
    TransferTest()
    {
        shell::Globals& g = shell::globals();
        g.DatumZakljuceneMesecneObdelave = today_ - 60;
        g.Stevilcenje = QStringLiteral("C");
        runSql("UPDATE sfenote SET prometzakljucendodatuma = 0");
        setClosedTo(1, today_ - 30);
        kind("N", 12, "+", "Prevzem 12");
        kind("N", 13, "+", "Vračilo");
        kind("N", 14, "+", "Prevzem 14");
        kind("N", 16, "+", "Prevzem 16");
        kind("N", 17, "-", "Prevzem minus");
        kind("I", 31, "-", "Izdaja");
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        for (const char* ean : {kG1, kG2, kG3, kG4, kS1})
            add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                             {u"NAZIV", QStringLiteral("Izdelek ") + ean},
                             {u"VRSTAIZDELKA", QString::fromUtf8(ean == kS1 ? "S" : "B")},
                             {u"DAVEK", std::int64_t{1}},
                             {u"MERSKAENOTA", std::int64_t{1}},
                             {u"CENABREZDDV", d("10")}});
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{.ean = kG1, .quantity = "10", .value = "25"}));
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{.ean = kG2, .quantity = "0", .lastPrice = "4"}));
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{.ean = kG3, .quantity = "-2", .value = "10"}));

        document("N", 11, 1, 1, today_ - 5, 10);
        for (int p = 1; p <= 4; ++p)
            docLine("N", 11, 1, 1, p, kG2, "1", "1");
        document("N", 11, 1, 2, today_ - 4, 10);
        document("N", 11, 1, 3, today_ - 3, 10, "Z");
        document("N", 11, 1, 4, today_ - 40, 10);

        document("L", 41, 1, 1, today_ - 10, 10);
        docLine("L", 41, 1, 1, 1, kG1, "3", "10", "10");
        docLine("L", 41, 1, 1, 2, kS1, "1", "20");
        docLine("L", 41, 1, 1, 3, kG4, "2", "5", "100");
        document("L", 41, 1, 2, today_ - 10, 10);
        document("L", 41, 1, 3, today_ - 10, 10, "Z");
    }

    void setClosedTo(int unit, DayNumber date)
    {
        runSql(QStringLiteral("UPDATE sfenote SET prometzakljucendodatuma = %1 WHERE enota = %2")
                   .arg(date)
                   .arg(unit)
                   .toUtf8()
                   .constData());
    }

    static orders::OrderCall orderCall(int number)
    {
        return {{QStringLiteral("V"), 1, QStringLiteral("L"), 41, number},
                {QStringLiteral("V"), QStringLiteral("L"), 41, QStringLiteral("+"), 1}};
    }
    orders::ReceiptTransfer newReceipt() const
    {
        orders::ReceiptTransfer t;
        t.date = today_;
        t.referent = 5;
        t.deliveryDate = today_ - 1;
        t.deliveryNumber = QStringLiteral("DOB-1");
        t.receivedBy = QStringLiteral("Skladiščnik");
        return t;
    }
    static orders::ReceiptTransfer existing(int receipt, std::uint16_t kind = 11)
    {
        orders::ReceiptTransfer t;
        t.mode = orders::TransferMode::ExistingReceipt;
        t.receipt = receipt;
        t.kind = kind;
        return t;
    }
    orders::TransferResult transfer(int order, const orders::ReceiptTransfer& choices,
                                    const orders::TransferProgress& progress = {})
    {
        return orders::transferOrderToReceipt(context_.data(), orderCall(order), choices, progress);
    }

    // The lines of a receipt: "line:code:quantity:price:discount:date-offset".
    std::vector<QString> receiptLines(int number, int kind = 11)
    {
        std::vector<QString> out;
        for (const auto& l :
             storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](platform::data::Record& r) {
                 r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                 r.setInteger(u"ENOTA", 1);
                 r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
                 r.setInteger(u"VRSTAPROMETA", kind);
                 r.setInteger(u"STEVILKADOKUMENTA", number);
             }))
            out.push_back(QStringLiteral("%1:%2:%3:%4:%5:%6")
                              .arg(l.integer(u"POSTAVKADOKUMENTA"))
                              .arg(l.text(u"EAN").trimmed())
                              .arg(QString::fromStdString(l.decimal(u"KOLICINA").toString()))
                              .arg(QString::fromStdString(l.decimal(u"NABAVNACENA").toString()))
                              .arg(QString::fromStdString(l.decimal(u"POPUSTIRABATI").toString()))
                              .arg(l.day(u"DATUMDOKUMENTA") - today_));
        return out;
    }
    // A stock record: "quantity/value/last price", or "-" when there is none.
    QString stockOf(const char* ean, int unit = 1)
    {
        const auto z = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [&](platform::data::Record& r) {
            r.setInteger(u"ENOTA", unit);
            r.setText(u"EAN", QString::fromUtf8(ean));
        });
        if (!z)
            return QStringLiteral("-");
        return QString::fromStdString(z->decimal(u"ZALOGA").toString()) + u'/' +
               QString::fromStdString(z->decimal(u"VREDNOSTZALOGE").toString()) + u'/' +
               QString::fromStdString(z->decimal(u"ZADNJANABCENA").toString());
    }
    QString orderStatus(int number)
    {
        const auto o = storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC",
                                    [&](platform::data::Record& r) { orderCall(number).order.setInto(r); });
        return o ? o->text(u"STATUS").trimmed() : QStringLiteral("?");
    }
    // What the store holds of documents, lines and stock, to compare before and after.
    QStringList everything() const
    {
        return sqlRows(
            QStringLiteral("SELECT 'D', vrstaprometa, stevilkadokumenta, status, datumdokumenta FROM "
                           "dokument UNION ALL SELECT 'P', vrstaprometa, stevilkadokumenta, "
                           "postavkadokumenta, kolicina FROM dokprome UNION ALL SELECT 'Z', enota, ean, "
                           "zaloga, vrednostzaloge || '/' || zadnjanabcena FROM zaloga ORDER BY 1, 2, 3, 4"));
    }

    const DayNumber today_ = platform::today();
};

}  // namespace ordertest
