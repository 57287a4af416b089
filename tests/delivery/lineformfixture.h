#pragma once
// The data of the delivery-note line form tests: the data files of a new data folder as
// the program's first start creates them, and
// - VAT codes 1 (22 %), 2 (9.5 %), 3 (0 %), 4 (reverse charge: 0 % and 22 % reverse),
//   5 (5 %); unit of measure 1 "kos"; warehouses 1 and 2;
// - kinds 31 (sale), 37 (shrinkage), 40 (own use), all lowering stock;
// - customers 9 (VAT payer, no contract), 7 (contract: goods 5 %, services 3 %,
//   ZNESEK4 5, and 12 % on product A by KUPARTPO), 8 (not a VAT payer);
// - products A (stock 10 worth 100 in warehouse 1, 4 worth 48 in warehouse 2), Z (stock
//   0, last price 5), C (no stock record, no last price), S (a service), N (serial
//   numbers "D", stock 5 worth 50), BB (stock 20 worth 200, a buy-back purchase of 6);
// - notes (kind, warehouse, customer): 1 (31, 1, 9), 2 (31, 1, 7), 3 (31, 1, 8),
//   4 (37, 1, 9), 5 (40, 1, 9), 6 (31, 2, 9), 7 (31, 1, 9, export mark).
// The line form is called as the line list calls it: the note and the list's context by
// value in the context's values.

#include <QApplication>

#include "delivery/notelineform.h"
#include "invoices/amounts.h"
#include "platform/ui/form.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/lineformtest.h"

namespace lineformtest {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;
using namespace delivery;
using namespace testsupport::linevalues;
using testsupport::Installed;

struct Stock {
    Decimal quantity;
    Decimal value;
    friend bool operator==(const Stock&, const Stock&) = default;
    friend void PrintTo(const Stock& s, std::ostream* os) { *os << s.quantity.toString() << " / " << s.value.toString(); }
};

class LineFormTest : public testsupport::LineFormFixture {
protected:
    LineFormTest()
    {
        shell::Globals& g = shell::globals();
        g.KALOSIFRA = 37;
        g.VRSTAPROMETALP = 0;
        g.DANES = 80010;
        g.PrikazMarzePriVnosu = 1;
        g.POSEBENPOPUST = Decimal();
        {
            DataContext first(env_);
            EXPECT_TRUE(shell::createDataFiles(first));
        }
        add(u"SFDDV", {{u"SIFRADDV", num(1)}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", num(2)}, {u"STOPNJADDV", dec("9.5")}});
        add(u"SFDDV", {{u"SIFRADDV", num(3)}, {u"STOPNJADDV", dec("0")}});
        add(u"SFDDV", {{u"SIFRADDV", num(4)}, {u"STOPNJADDV", dec("0")}, {u"STOPNJADDVOBR", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", num(5)}, {u"STOPNJADDV", dec("5")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        add(u"SFENOTE", {{u"ENOTA", num(1)}, {u"NAZIV", txt("Centrala")}, {u"TIP", txt("V")}});
        add(u"SFENOTE", {{u"ENOTA", num(2)}, {u"NAZIV", txt("Trgovina")}, {u"TIP", txt("M")}});
        for (const auto& [kind, ownUse] : {std::pair{31, 0}, std::pair{37, 0}, std::pair{40, 1}})
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", txt("V")}, {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(kind)},
                              {u"OPISPROMETA", QStringLiteral("Izdaja %1").arg(kind)}, {u"PROMETNAZALOGO", txt("-")},
                              {u"LASTNAPORABA", num(ownUse)}});
        add(u"SFPARTN", {{u"SIFRA", num(9)}, {u"NAZIV", txt("Kupec")}, {u"DDV", txt("D")}});
        add(u"SFPARTN", {{u"SIFRA", num(7)}, {u"NAZIV", txt("Pogodbeni")}, {u"DDV", txt("D")}});
        add(u"SFPARTN", {{u"SIFRA", num(8)}, {u"NAZIV", txt("Nezavezanec")}, {u"DDV", txt("N")}});
        add(u"SFPARPOG", {{u"SIFRA", num(7)}, {u"POPUSTBLAGO", dec("5")}, {u"POPUSTSTORITEV", dec("3")},
                          {u"ZNESEK4", dec("5.7")}});
        product("A", "B", "20", 1);
        product("Z", "B", "20", 1);
        product("C", "B", "20", 1);
        product("S", "S", "30", 1);
        product("N", "B", "40", 1, "D");
        product("BB", "B", "15", 1);
        add(u"KUPARTPO", {{u"SIFRAKUPCA", num(7)}, {u"SKUPINA", num(2)}, {u"PODSKUPINA", num(3)}, {u"ARTIKEL", txt("A")},
                          {u"POPUST", dec("12")}});
        stock("A", 1, "10", "100", "8");
        stock("A", 2, "4", "48", "11");
        stock("Z", 1, "0", "0", "5");
        stock("N", 1, "5", "50", "9");
        stock("BB", 1, "20", "200", "10");
        add(u"ARTBB", {{u"VRSTAPRODAJE", txt("V")}, {u"OZNAKADOKUMENTA", txt("N")}, {u"VRSTAPROMETA", num(1)},
                       {u"STEVILKADOKUMENTA", num(90)}, {u"ENOTA", num(1)}, {u"DATUMNABAVE", num(79000)},
                       {u"EAN", txt("BB")}, {u"KOLICINA", dec("6")}});
        note(1, 31, 1, 9);
        note(2, 31, 1, 7);
        note(3, 31, 1, 8, "N");
        note(4, 37, 1, 9);
        note(5, 40, 1, 9);
        note(6, 31, 2, 9);
        note(7, 31, 1, 9, "D", "IZVOZ");
        holdDocumentFiles();
    }

    void product(const char* ean, const char* kind, const char* price, std::int64_t vat, const char* sn = "N")
    {
        add(u"ARTIKLI", {{u"EAN", txt(ean)}, {u"KRATEKNAZIV", QStringLiteral("Izdelek %1").arg(QString::fromUtf8(ean))},
                         {u"VRSTAIZDELKA", txt(kind)}, {u"SKUPINA", num(2)}, {u"PODSKUPINA", num(3)},
                         {u"MERSKAENOTA", num(1)}, {u"DAVEK", num(vat)}, {u"CENABREZDDV", dec(price)},
                         {u"SNVNOS", txt(sn)}});
    }
    void note(std::int64_t number, std::int64_t kind, std::int64_t unit, std::int64_t partner, const char* status = "D",
              const char* export_ = "")
    {
        add(u"DOKUMENT", {{u"ID", num(number)}, {u"VRSTAPRODAJE", txt("V")}, {u"ENOTA", num(unit)},
                          {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(kind)},
                          {u"STEVILKADOKUMENTA", num(number)}, {u"DATUMDOKUMENTA", num(80000)},
                          {u"PARTNER", num(partner)}, {u"STATUSPARTNERJA", txt(status)},
                          {u"STEVILKADOBAVNICE", txt(export_)}});
    }

    // The note and the list's context of note `number`, as the line list hands them.
    static LineFormCall callFor(std::int64_t number)
    {
        static const std::map<std::int64_t, std::pair<int, int>> notes{{1, {31, 1}}, {2, {31, 1}}, {3, {31, 1}},
                                                                       {4, {37, 1}}, {5, {40, 1}}, {6, {31, 2}},
                                                                       {7, {31, 1}}};
        const auto [kind, unit] = notes.at(number);
        LineFormCall c;
        c.note = {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("I"), std::uint16_t(kind),
                  std::int32_t(number)};
        c.context.vrstaProdaje = QStringLiteral("V");
        c.context.oznakaDokumenta = QStringLiteral("I");
        c.context.vrstaPrometa = std::uint16_t(kind);
        c.context.enota = std::uint16_t(unit);
        c.context.prometNaZalogo = QStringLiteral("-");
        c.context.sifraKalo = 37;
        c.context.lastnaPoraba = kind == 40;
        return c;
    }

    static testsupport::SetDocument noteOf(std::int64_t number)
    {
        return [number](Record& r) { callFor(number).note.setInto(r); };
    }

    // Opens the form on note `number` (a change, view or delete: on its line `lineNo`)
    // in `context`; the form, or nullptr when it ended at once.
    FormController* open(Request request, std::int64_t number = 1, std::int64_t lineNo = 0,
                         WindowContext* in = nullptr)
    {
        WindowContext& ctx = in ? *in : context_;
        callFor(number).copyInto(ctx.values);
        if (request != Request::Insert)
            makeLineCurrent(ctx, noteOf(number), lineNo);
        answer_ = Response::None;
        ctx.zahtevaOkna = request;
        UpdateDOKPROMEDobavnica(ctx, request, [this](Response r) { answer_ = r; });
        return FormController::topmost(ctx);
    }

    // A new line of `ean` × `quantity` completed on note `number`.
    void addLine(const char* ean, const char* quantity, std::int64_t number = 1)
    {
        FormController* f = open(Request::Insert, number);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt(ean)));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec(quantity)));
        f->focusOk();
        f->ok();
        ASSERT_EQ(answer_, Response::Completed);
    }

    Stock stockOf(const char* ean, std::int64_t unit = 1)
    {
        const auto r = stockRecord(ean, unit);
        return r ? Stock{r->decimal(u"ZALOGA"), r->decimal(u"VREDNOSTZALOGE")} : Stock{D("-999"), D("-999")};
    }

    // The stored lines of note `number` with a product (a reserved new line has none).
    std::vector<Record> linesOf(std::int64_t number = 1) { return storedLines(noteOf(number)); }

    // The note's net total from the amount routine.
    Decimal netOf(std::int64_t number = 1)
    {
        std::vector<invoices::AmountLine> lines;
        for (const Record& r : linesOf(number))
            lines.push_back(invoices::AmountLine::fromRecord(r));
        return invoices::documentAmounts(lines).net;
    }
};

}  // namespace lineformtest
