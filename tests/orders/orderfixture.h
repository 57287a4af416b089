/*
 * Fills a store with the master rows the order tests share and gives them helpers that add
 * documents to it. The constructor writes the master rows; a derived test class then calls
 * document() for a header and docLine() for each of its lines. Header and lines are tied only by
 * equal mark, kind, warehouse and number, so a caller has to pass the same values to both. Rows go
 * in through the base class's add(), not through the windows under test. failingStockStore() gives
 * a separate environment and context for tests of failed stock reads.
 */
#pragma once
// The fixture of the supplier orders: warehouses 1 and 2, order kinds "L" 41 (stock
// sign "+") and 42 (none), the receipt kind "N" 11, suppliers A (10) and B (20), a sales
// representative, products and their stock, receipts of A and B, and orders with lines.

#include <memory>

#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/data/sqlitestore.h"
#include "support/documenttest.h"
#include "support/failingstockreads.h"

namespace ordertest {

using platform::Decimal;
using platform::DayNumber;
using platform::data::Value;
using testsupport::d;
using testsupport::texts;

// The store reached another way, whose reads of ZALOGA fail while
// testsupport::FailingStockReads::failing is set (SQLite stores only).
struct FailingStockStore {
    // Builds env from the dictionary, the resolver and a function that makes the connection; data
    // is then built on env.
    FailingStockStore(const platform::data::Dictionary& dictionary, platform::data::NameResolver resolve)
        : env(dictionary, std::move(resolve),
              [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
                  // When the open fails, the null is passed on unwrapped, so the environment meets
                  // the failure itself and not a wrapper round nothing.
                  auto inner = platform::data::openSqliteConnection(e);
                  return inner ? std::make_unique<testsupport::FailingStockReads>(std::move(inner)) : nullptr;
              }),
          data(env)
    {
    }
    // Has to stay declared before data: members are built in this order and destroyed in reverse,
    // and data is built from env.
    platform::data::DataEnvironment env;
    platform::data::DataContext data;
};

class OrderTest : public testsupport::DocumentWindowTest {
protected:
    OrderTest()
    {
        shell::Globals& g = shell::globals();
        // Warehouse 1 is the one the orders in these tests belong to. Its TIP is V, that of
        // warehouse 2 is M; the line form's tests rely on this when they expect the wholesale
        // margin prompt.
        g.OSNOVNAENOTA = 1;
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}},
                         {u"NAZIV", QStringLiteral("Glavno skladišče")},
                         {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        kind("L", 41, "+", "Naročilo");
        kind("L", 42, "", "Naročilo brez");
        kind("N", 11, "+", "Prevzem");
        partner(10, "Dobavitelj A", "D", 0);
        partner(20, "Dobavitelj B", "D", 0);
        // SIFRA 5 has to agree with the representative that document() puts into each header.
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{5}}, {u"IME", QStringLiteral("Ana Referent")}});
    }

    // The sales type is fixed to V, the same that document() and docLine() write, so a kind added
    // here matches documents made by them. The title is the same for each kind, receipts included.
    void kind(const char* mark, int number, const char* sign, const char* description)
    {
        add(u"SFVRPROM", fieldsOf(testsupport::DocumentKind{.sales = "V",
                                                            .mark = mark,
                                                            .kind = number,
                                                            .description = QString::fromUtf8(description),
                                                            .title = QStringLiteral("NAROČILNICA"),
                                                            .stockSign = sign}));
    }

    // A document header (order or receipt).
    void document(const char* mark, int kind, int unit, int number, DayNumber date, int partner,
                  const char* status = "")
    {
        // Counted up before use, so the first header gets id 1 and no two headers added here share
        // one.
        ++lastId_;
        add(u"DOKUMENT", fieldsOf(testsupport::NoteHeader{.id = lastId_,
                                                          .sales = QStringLiteral("V"),
                                                          .unit = unit,
                                                          .mark = QString::fromUtf8(mark),
                                                          .kind = kind,
                                                          .number = number,
                                                          .date = date,
                                                          .partner = partner,
                                                          .representative = 5,
                                                          .more = {{u"STATUS", QString::fromUtf8(status)},
                                                                   {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                                                                   {u"STATUSPARTNERJA", QStringLiteral("D")}}}));
    }
    // A line of a document.
    void docLine(const char* mark, int kind, int unit, int number, int position, const char* ean, const char* quantity,
                 const char* price, const char* discount = "0", const char* costs = "0")
    {
        // The name is made from the EAN: "P2" is stored as "Izdelek P2", the text the header
        // form's test looks for in its message. No document date is written; tests that need one
        // on the lines set it by SQL. Discount and costs are 0 unless given.
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QString::fromUtf8(ean)},
                          {u"NAZIV", QStringLiteral("Izdelek %1").arg(QString::fromUtf8(ean))},
                          {u"KOLICINA", d(quantity)},
                          {u"NABAVNACENA", d(price)},
                          {u"POPUSTIRABATI", d(discount)},
                          {u"NABCENASTROSKI", d(costs)},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")}});
    }

    std::unique_ptr<FailingStockStore> failingStockStore()
    {
        // The resolver captures this to call resolve(), so the returned store has to be dropped
        // before the test object goes.
        return std::make_unique<FailingStockStore>(dictionary_,
                                                   [this](const platform::data::FileDef& def) { return resolve(def); });
    }

    // Id of the header added last, 0 while there is none.
    std::int64_t lastId_ = 0;
};

}  // namespace ordertest
