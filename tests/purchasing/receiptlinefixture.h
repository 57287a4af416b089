#pragma once
// The data of the goods-receipt line form tests: the data files of a new data folder as
// the program's first start creates them, and
// - VAT codes 1 (22 %) and 2 (9.5 %); unit of measure 1 "kos"; supplier 5;
// - warehouses 1 (wholesale "V"), 2 (retail "M"), 3 (production material "R");
// - receipt kinds 11 ("+"), 16 (the transfer kind, "+") and 12 (a blank sign);
// - products G (goods, 22 %: stock 10 worth 50 at last price 5 in warehouses 1 and 2),
//   Z (goods, 9.5 %: stock 0, last price 4), C (goods without a stock record), S (a
//   service), N (goods with serial numbers "D", no stock); each sells at 10 without VAT
//   (retail 11);
// - receipts (kind, warehouse): 1 (11, 1), 2 (16, 1), 3 (12, 1), 4 (11, 2), 5 (11, 3),
//   6 (11, 1, header discount 5), all of supplier 5 dated day 80000.
// The line form is called as the receipt list calls it: the receipt and the list's sign
// by value in the context's values.

#include <QApplication>

#include "platform/ui/form.h"
#include "products/pricechangelog.h"
#include "purchasing/receiptcalculation.h"
#include "purchasing/receiptlineform.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/lineformtest.h"

namespace receipttest {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;
using namespace purchasing;
using namespace testsupport::linevalues;
using testsupport::Installed;

// A stock record: quantity, value, last purchase price.
struct Stock {
    Decimal quantity;
    Decimal value;
    Decimal last;
    friend bool operator==(const Stock&, const Stock&) = default;
    friend void PrintTo(const Stock& s, std::ostream* os)
    {
        *os << s.quantity.toString() << " / " << s.value.toString() << " / " << s.last.toString();
    }
};
// A price-change record: product, quantity, purchase price before and after, sale
// price before and after.
struct LogRow {
    QString ean;
    Decimal quantity, oldPurchase, newPurchase, oldSale, newSale;
    friend bool operator==(const LogRow&, const LogRow&) = default;
    friend void PrintTo(const LogRow& r, std::ostream* os)
    {
        *os << r.ean.toStdString() << " " << r.quantity.toString() << " " << r.oldPurchase.toString() << ">"
            << r.newPurchase.toString() << " " << r.oldSale.toString() << ">" << r.newSale.toString();
    }
};
inline LogRow L(const char* ean, const char* q, const char* oldP, const char* newP, const char* oldS, const char* newS)
{
    return {QString::fromUtf8(ean), D(q), D(oldP), D(newP), D(oldS), D(newS)};
}

inline Stock S(const char* q, const char* v, const char* last)
{
    return {D(q), D(v), D(last)};
}
inline const Stock kNoStock{D("-999"), D("-999"), D("-999")};

class ReceiptLineTest : public testsupport::LineFormFixture {
protected:
    ReceiptLineTest()
    {
        shell::Globals& g = shell::globals();
        g.VrstaPrometaPrenos = 16;
        g.PrikazMarzePriVnosu = 1;
        g.KalkulacijaVP = QStringLiteral("N");
        g.NabavnaEnakaProdajni = QString();
        g.MejnaMarza = Decimal();
        g.PodgrupaDobavitelj = 0;
        g.DANES = 80010;
        {
            DataContext first(env_);
            EXPECT_TRUE(shell::createDataFiles(first));
        }
        add(u"SFDDV", {{u"SIFRADDV", num(1)}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", num(2)}, {u"STOPNJADDV", dec("9.5")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        add(u"SFPARTN", {{u"SIFRA", num(5)}, {u"NAZIV", txt("Dobavitelj")}});
        add(u"SFENOTE", {{u"ENOTA", num(1)}, {u"NAZIV", txt("Veleprodaja")}, {u"TIP", txt("V")}});
        add(u"SFENOTE", {{u"ENOTA", num(2)}, {u"NAZIV", txt("Trgovina")}, {u"TIP", txt("M")}});
        add(u"SFENOTE", {{u"ENOTA", num(3)}, {u"NAZIV", txt("Material")}, {u"TIP", txt("R")}});
        for (const auto& [kind, sign] : {std::pair{11, "+"}, std::pair{16, "+"}, std::pair{12, ""}})
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", txt("V")},
                              {u"OZNAKADOKUMENTA", txt("N")},
                              {u"VRSTAPROMETA", num(kind)},
                              {u"OPISPROMETA", QStringLiteral("Nabava %1").arg(kind)},
                              {u"PROMETNAZALOGO", txt(sign)}});
        product("G", "B", 1);
        product("Z", "B", 2);
        product("C", "B", 1);
        product("S", "S", 1);
        product("N", "B", 1, "D");
        stock("G", 1, "10", "50", "5");
        stock("G", 2, "10", "50", "5");
        stock("Z", 1, "0", "0", "4");
        for (const auto& [number, kind, unit] : {std::tuple{1, 11, 1}, std::tuple{2, 16, 1}, std::tuple{3, 12, 1},
                                                 std::tuple{4, 11, 2}, std::tuple{5, 11, 3}, std::tuple{6, 11, 1}})
            receipt(number, kind, unit, number == 6 ? "5" : "0");
        holdDocumentFiles();
    }
    ~ReceiptLineTest() override { setCalculationRunner({}); }

    void product(const char* ean, const char* kind, std::int64_t vat, const char* sn = "N")
    {
        add(u"ARTIKLI", {{u"EAN", txt(ean)},
                         {u"KRATEKNAZIV", QStringLiteral("Izdelek %1").arg(QString::fromUtf8(ean))},
                         {u"VRSTAIZDELKA", txt(kind)},
                         {u"MERSKAENOTA", num(1)},
                         {u"DAVEK", num(vat)},
                         {u"CENABREZDDV", dec("10")},
                         {u"CENAZDDV", dec("12.2")},
                         {u"MPCENABREZDDV", dec("11")},
                         {u"MPCENA", dec("13.42")},
                         {u"MARZANADEBELO", dec("100")},
                         {u"MARZANADROBNO", dec("120")},
                         {u"SNVNOS", txt(sn)}});
    }
    void receipt(std::int64_t number, std::int64_t kind, std::int64_t unit, const char* discount)
    {
        add(u"DOKUMENT", {{u"ID", num(number)},
                          {u"VRSTAPRODAJE", txt("V")},
                          {u"ENOTA", num(unit)},
                          {u"OZNAKADOKUMENTA", txt("N")},
                          {u"VRSTAPROMETA", num(kind)},
                          {u"STEVILKADOKUMENTA", num(number)},
                          {u"DATUMDOKUMENTA", num(80000)},
                          {u"PARTNER", num(5)},
                          {u"STEVILKADOBAVNICE", txt("DOB-7")},
                          {u"POPUSTODSTOTEK", dec(discount)}});
    }

    static std::pair<int, int> kindAndUnit(std::int64_t number)
    {
        static const std::map<std::int64_t, std::pair<int, int>> receipts{{1, {11, 1}}, {2, {16, 1}}, {3, {12, 1}},
                                                                          {4, {11, 2}}, {5, {11, 3}}, {6, {11, 1}}};
        return receipts.at(number);
    }

    // Receipt `number` and the list's sign, as the receipt list hands them.
    static ReceiptLineCall callFor(std::int64_t number)
    {
        const auto [kind, unit] = kindAndUnit(number);
        ReceiptLineCall c;
        c.receipt = {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("N"), std::uint16_t(kind),
                     std::int32_t(number)};
        c.prometNaZalogo = kind == 12 ? QString() : QStringLiteral("+");
        return c;
    }

    static testsupport::SetDocument receiptOf(std::int64_t number)
    {
        return [number](Record& r) { callFor(number).receipt.setInto(r); };
    }

    // Opens the form on receipt `number` (a change, view or delete: on its line `lineNo`)
    // in `context`; the form, or nullptr when it ended at once.
    FormController* open(Request request, std::int64_t number = 1, std::int64_t lineNo = 1, WindowContext* in = nullptr)
    {
        WindowContext& ctx = in ? *in : context_;
        callFor(number).copyInto(ctx.values);
        if (request != Request::Insert)
            makeLineCurrent(ctx, receiptOf(number), lineNo);
        answer_ = Response::None;
        ctx.zahtevaOkna = request;
        UpdateDOKPROMENabave1(ctx, request, [this](Response r) { answer_ = r; });
        return FormController::topmost(ctx);
    }

    // Enters the fields in order and presses "V redu".
    void complete(FormController& f, const std::vector<std::pair<const char*, Value>>& entries)
    {
        for (const auto& [use, v] : entries)
            ASSERT_TRUE(enter(f, use, v)) << use;
        f.focusOk();
        f.ok();
    }

    // A new line of `ean` on receipt 1 with quantity and purchase price entered, the form
    // still open; nullptr when it did not open.
    FormController* started(const char* ean, const char* quantity, const char* price)
    {
        FormController* f = open(Request::Insert);
        if (f) {
            EXPECT_TRUE(enter(*f, "DOKPROME:EAN", txt(ean)));
            EXPECT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec(quantity)));
            EXPECT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec(price)));
        }
        return f;
    }

    // A new line of `ean`: quantity, price, discount, completed on receipt `number`.
    void addLine(const char* ean, const char* quantity, const char* price, const char* discount = "0",
                 std::int64_t number = 1)
    {
        FormController* f = open(Request::Insert, number);
        ASSERT_TRUE(f);
        complete(*f, {{"DOKPROME:EAN", txt(ean)},
                      {"DOKPROME:KOLICINA", dec(quantity)},
                      {"DOKPROME:NABAVNACENA", dec(price)},
                      {"DOKPROME:POPUSTIRABATI", dec(discount)}});
        ASSERT_EQ(answer_, Response::Completed);
    }

    Stock stockOf(const char* ean, std::int64_t unit = 1)
    {
        const auto r = stockRecord(ean, unit);
        return r ? Stock{r->decimal(u"ZALOGA"), r->decimal(u"VREDNOSTZALOGE"), r->decimal(u"ZADNJANABCENA")} : kNoStock;
    }

    std::optional<Record> productOf(const char* ean)
    {
        return storedRecord(u"ARTIKLI", u"ARTIKLI:SIFRAKLJUC",
                            [&](Record& k) { k.setText(u"EAN", QString::fromUtf8(ean)); });
    }

    // The stored lines of receipt `number` with a product (a reserved new line has none).
    std::vector<Record> linesOf(std::int64_t number = 1) { return storedLines(receiptOf(number)); }

    // The price-change log in the order of its product key.
    std::vector<LogRow> logRows()
    {
        return readFile(u"SPRECEN", [](FileAccess& f) {
            std::vector<LogRow> out;
            EXPECT_EQ(f.setToStart(u"SPRECEN:ARTIKELKLJUC"), Status::Ok);
            while (f.next(Report::Quiet) == Status::Ok) {
                const Record& r = f.record();
                out.push_back({r.text(u"EAN").trimmed(), r.decimal(u"KOLICINA"), r.decimal(u"STARANABAVNACENA"),
                               r.decimal(u"NOVANABAVNACENA"), r.decimal(u"STARAPRODAJNACENA"),
                               r.decimal(u"NOVAPRODAJNACENA")});
            }
            return out;
        });
    }

    // A calculation stand-in that confirms these prices and margin (the dealer pair 9 and
    // 10.98 at 5 %) and records what it was asked.
    void confirmCalculation(const char* price, const char* gross, const char* margin)
    {
        setCalculationRunner([this, price, gross, margin](WindowContext&, CalculationWindow window,
                                                          const PurchaseCalcRequest& request, CalculationAnswer done) {
            given_.push_back({window, request});
            PurchaseCalcAnswer a;
            a.confirmed = true;
            a.cenaBrezDdv = D(price);
            a.cenaZDdv = D(gross);
            a.marza = D(margin);
            a.dealerCenaBrezDdv = D("9");
            a.dealerCenaZDdv = D("10.98");
            a.dealerMarza = D("5");
            done(a);
        });
    }

    std::vector<std::pair<CalculationWindow, PurchaseCalcRequest>> given_;
};

}  // namespace receipttest
