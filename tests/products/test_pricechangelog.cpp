// The price-change record of the product form: written in the transaction that
// writes the changed product, only when a price without VAT differs from the one the
// form opened with; a record that cannot be added takes the product's change back.

#include "productfixture.h"

#include "products/pricechangelog.h"

namespace test_pricechangelog {

using namespace productstest;
using platform::data::Record;

// The tests share change() as the way into the form. The reference it returns is used only while
// that form is open; after an ok() that closes it, they read the stored records instead.
class PriceChangeLogTest : public ProductFormTest {
protected:
    // Opens P1 (or `code`) for a change with its prices unlocked.
    FormController& change(const char* code = "P1")
    {
        // Set before the form is opened, since this is a program-wide setting and not one of the
        // form.
        shell::globals().CeneGeslo = 0;
        FormController* f = openOn(code, Request::Change);
        EXPECT_TRUE(f);
        return *f;
    }
};

TEST_F(PriceChangeLogTest, WhatEachEndingOfTheFormLogs)
{
    // View also ends with ok(), but on a form opened only for viewing, so the same button must
    // write nothing.
    enum class End { Ok, CancelSave, CancelDiscard, View };
    // The expected old and new price are those without VAT, even where another field is edited:
    // 24.4 with 22 % VAT is 20, so that case logs 10 to 20. Cases with logged 0 leave both texts
    // empty, and they are not read.
    const struct {
        const char* name;
        End end;
        const char* field;
        const char* value;
        int logged;           // records added
        const char* oldPrice;  // their old and new sale price
        const char* newPrice;
    } cases[] = {
        {"raise of the wholesale price", End::Ok, "ARTIKLI:CENABREZDDV", "11", 1, "10", "11"},
        {"price with VAT changes the one without", End::Ok, "ARTIKLI:CENAZDDV", "24.4", 1, "10", "20"},
        {"retail price", End::Ok, "ARTIKLI:MPCENABREZDDV", "13", 1, "12", "13"},
        {"fixed price only", End::Ok, "ARTIKLI:STALNACENASIT", "99", 0, "", ""},
        {"foreign price only", End::Ok, "ARTIKLI:CENAMPTUJA", "5", 0, "", ""},
        {"cancel, save accepted", End::CancelSave, "ARTIKLI:CENABREZDDV", "11", 1, "10", "11"},
        {"cancel, save declined", End::CancelDiscard, "ARTIKLI:CENABREZDDV", "11", 0, "", ""},
        {"view", End::View, "ARTIKLI:CENABREZDDV", "11", 0, "", ""},
    };
    // Log records pile up over the cases, so each case is measured against the count reached
    // before it.
    int total = 0;
    for (const auto& c : cases) {
        FormController* f = c.end == End::View ? openOn("P1", Request::View) : &change();
        ASSERT_TRUE(f) << c.name;
        ASSERT_TRUE(enter(*f, c.field, dec(c.value))) << c.name;
        switch (c.end) {
        case End::Ok: f->ok(); break;
        // The answer is queued before cancel(), which asks whether to save: 1 accepts and 2
        // declines.
        case End::CancelSave: messages_.answer(1); f->cancel(); break;
        case End::CancelDiscard: messages_.answer(2); f->cancel(); break;
        case End::View: f->ok(); break;
        }
        EXPECT_FALSE(anyFormOpen()) << c.name;
        const auto log = records(u"SPRECEN");
        // Has to stop the test on a mismatch, because the next lines read the last record.
        ASSERT_EQ(int(log.size()), total + c.logged) << c.name;
        if (c.logged) {
            const Record& r = log.back();
            EXPECT_EQ(r.text(u"VRSTAPRODAJE"), QStringLiteral("ARTIKEL")) << c.name;
            EXPECT_EQ(r.text(u"EAN"), QStringLiteral("P1"));
            EXPECT_EQ(r.text(u"NAZIV"), QStringLiteral("Kladivo"));
            EXPECT_EQ(r.text(u"NAZIVEM"), QStringLiteral("kos"));
            EXPECT_EQ(r.decimal(u"KOLICINA"), Decimal(4)) << "warehouse 1's stock";
            // Old and new purchase price are both filled and equal, as the cases touch sale prices
            // only.
            EXPECT_EQ(r.decimal(u"STARANABAVNACENA"), Decimal(6));
            EXPECT_EQ(r.decimal(u"NOVANABAVNACENA"), Decimal(6));
            // The same two fields serve both pairs: the retail case expects 12 and 13 here, the
            // wholesale ones start from 10.
            EXPECT_EQ(r.decimal(u"STARAPRODAJNACENA"), Decimal::numericValue(c.oldPrice)) << c.name;
            EXPECT_EQ(r.decimal(u"NOVAPRODAJNACENA"), Decimal::numericValue(c.newPrice)) << c.name;
            EXPECT_EQ(r.day(u"DATUMSPREMEMBE"), platform::today());
            EXPECT_NE(r.integer(u"URAZAPISA"), 0);
        }
        total += c.logged;
        // Back to the product as it was for the next case.
        if (c.logged) {
            // Going back to 10 and 12 is itself a change of a price without VAT and is logged too.
            // That is why the count is read again afterwards instead of being added up.
            FormController& back = change();
            back.setValue(at(back, "ARTIKLI:CENABREZDDV"), dec("10"));
            back.setValue(at(back, "ARTIKLI:CENAZDDV"), dec("12.2"));
            back.setValue(at(back, "ARTIKLI:MPCENABREZDDV"), dec("12"));
            back.ok();
            // Cases that logged nothing left the prices without VAT alone, so they need no way
            // back and keep the count from above.
            total = int(records(u"SPRECEN").size());
        }
    }
}

TEST_F(PriceChangeLogTest, BothPairsChangedLogTheWholesalePair)
{
    FormController& f = change();
    // The retail price is entered first, so a log that simply took the first change would show 12
    // and 15 instead of 10 and 11.
    ASSERT_TRUE(enter(f, "ARTIKLI:MPCENABREZDDV", dec("15")));
    ASSERT_TRUE(enter(f, "ARTIKLI:CENABREZDDV", dec("11")));
    f.ok();
    const auto log = records(u"SPRECEN");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().decimal(u"STARAPRODAJNACENA"), Decimal(10));
    EXPECT_EQ(log.front().decimal(u"NOVAPRODAJNACENA"), Decimal(11));
}

TEST_F(PriceChangeLogTest, ProductWithoutStockIsLoggedAndNamedAfterTheCommit)
{
    // P2 has no stock record, which must not stop the save: the form completes, the log gets
    // quantity 0 and the notice is the only message.
    FormController& f = change("P2");
    ASSERT_TRUE(enter(f, "ARTIKLI:CENABREZDDV", dec("25")));
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().front().title, QStringLiteral("OPOZORILO"));
    EXPECT_TRUE(messages_.shown().front().text.startsWith(u"Izdelka ni v evidenci zaloge !||Oznaka napake: 35-"));
    const auto log = records(u"SPRECEN");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log.front().decimal(u"KOLICINA").isZero());
    EXPECT_EQ(log.front().decimal(u"NOVAPRODAJNACENA"), Decimal(25));
    // Together with the log record this shows that the notice did not undo the transaction.
    EXPECT_EQ(storedProduct("P2").decimal(u"CENABREZDDV"), Decimal(25));
}

TEST_F(PriceChangeLogTest, RefusedLogTakesTheProductsChangeBack)
{
    // The trigger below is written in SQLite's own SQL, so the test only makes sense on that
    // store.
    ZV_SQLITE_STORE_ONLY();
    FormController& f = change();  // the log's table exists from here on
    // Makes just the insert into the log fail. The product's own update meets no obstacle, so an
    // unchanged price afterwards can only come from taking the whole transaction back.
    runSql("CREATE TRIGGER refuse BEFORE INSERT ON sprecen BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    ASSERT_TRUE(enter(f, "ARTIKLI:CENABREZDDV", dec("11")));
    f.ok();
    // The form stays open with the entered price, which lets the user try again.
    EXPECT_TRUE(anyFormOpen());
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().title, QStringLiteral(" NAPAKA V DODAJANJU EVIDENCE SPREM. CEN"));
    EXPECT_TRUE(messages_.shown().back().text.startsWith(
        u" ARTIKLI:EAN = P1|ARTIKLI:KratekNaziv = Kladivo|| Oznaka napake: "));
    EXPECT_EQ(storedProduct("P1").decimal(u"CENABREZDDV"), Decimal(10));
    EXPECT_TRUE(records(u"SPRECEN").empty());

    // Once the log takes records again, the same form writes both.
    runSql("DROP TRIGGER refuse");
    // Nothing is typed again: the 11 entered before the failure is what gets written now, and one
    // record, not two, is logged.
    f.ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(storedProduct("P1").decimal(u"CENABREZDDV"), Decimal(11));
    EXPECT_EQ(records(u"SPRECEN").size(), 1u);
}

TEST_F(PriceChangeLogTest, ProductChangedByAnotherStationIsNeitherWrittenNorLogged)
{
    FormController& f = change();
    ASSERT_TRUE(enter(f, "ARTIKLI:CENABREZDDV", dec("11")));
    {
        // A data context of its own stands for the other station. It changes the product after the
        // form has read it and before ok().
        platform::data::DataContext other(env_);
        auto& products = *other.file(u"ARTIKLI");
        ASSERT_EQ(products.open(), Status::Ok);
        products.record().setText(u"EAN", QStringLiteral("P1"));
        ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        // The other station touches a field unrelated to prices; that is already enough to have
        // the form's save refused.
        products.record().setText(u"KATALOG", QStringLiteral("K-1"));
        ASSERT_EQ(products.update(), Status::Ok);
        EXPECT_EQ(products.close(), Status::Ok);
    }
    f.ok();
    // The refused save leaves the form open, the stored price at 10 and the log empty.
    EXPECT_TRUE(anyFormOpen());
    EXPECT_EQ(storedProduct("P1").decimal(u"CENABREZDDV"), Decimal(10));
    EXPECT_TRUE(records(u"SPRECEN").empty());
}

TEST_F(PriceChangeLogTest, TwoFormsInTwoContextsLogTheirOwnOpeningPrices)
{
    shell::globals().CeneGeslo = 0;
    // Both contexts share one environment, so both forms write to the same store, each from its
    // own window.
    WindowContext second(env_, QStringLiteral("second"));
    FormController& first = change("P1");
    // The second window opens P2 while the first is open.
    auto& products = *second.data().file(u"ARTIKLI");
    // The form opens on the record that its context's file is positioned on, so P2 is fetched
    // first. The local variable hides the namespace of the same name, yet products::UpdateARTIKLI
    // below still resolves, since a name before :: is looked up only among namespaces and types.
    ASSERT_EQ(products.open(), Status::Ok);
    products.record().setText(u"EAN", QStringLiteral("P2"));
    ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
    Response secondAnswer = Response::None;
    products::UpdateARTIKLI(second, Request::Change, [&](Response r) { secondAnswer = r; });
    // Asked of the second context, so the first window's open form is not returned.
    FormController* other = FormController::topmost(second);
    ASSERT_TRUE(other);
    ASSERT_TRUE(enter(*other, "ARTIKLI:CENABREZDDV", dec("21")));
    ASSERT_TRUE(enter(first, "ARTIKLI:CENABREZDDV", dec("11")));
    // The one opened first closes last.
    other->ok();
    EXPECT_EQ(secondAnswer, Response::Completed);
    first.ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(products.close(), Status::Ok);
    const auto log = records(u"SPRECEN");
    ASSERT_EQ(log.size(), 2u);
    // Records are told apart by their code, so the order in which the two forms wrote them does
    // not matter: P1 goes from 10 to 11, P2 from 20 to 21.
    for (const Record& r : log) {
        const bool p1 = r.text(u"EAN") == u"P1";
        EXPECT_EQ(r.decimal(u"STARAPRODAJNACENA"), Decimal(p1 ? 10 : 20));
        EXPECT_EQ(r.decimal(u"NOVAPRODAJNACENA"), Decimal(p1 ? 11 : 21));
    }
}

}  // namespace test_pricechangelog
