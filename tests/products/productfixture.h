/*
 * Seeds a small product catalogue for tests that drive a product form through its own entry
 * procedure, and swaps the form's VAT picker for a queue of prepared answers. The constructor
 * copies the two shared objects it changes, the shell globals and the form's call table, and the
 * destructor puts both back. openOn() loads the ARTIKLI buffer, runs the procedure and hands back
 * the open form, whose reply arrives in answer_. records() and storedProduct() read through
 * separate data contexts, so a test compares what was stored and not what the form's buffer holds.
 */
#pragma once
// The data of the product-form tests: VAT rates 22 % (code 1) and 9.5 % (code 2), the
// unit "kos" (1), group 5 with subgroup (5, 123), partner 123, product "P1" with stock
// in warehouses 1 and 3 and a document line, product "P2" without stock. Pickers are
// scripted: a test queues what the next one answers.

#include <deque>
#include <functional>
#include <memory>

#include "platform/ui/form.h"
#include "products/productform.h"
#include "shell/globals.h"
#include "productvalues.h"
#include "support/windowtest.h"

namespace productstest {

using platform::Decimal;
using platform::data::Status;
using platform::data::Value;
using namespace platform::ui;

class ProductFormTest : public testsupport::WindowTest {
protected:
    ProductFormTest()
    {
        shell::Globals& g = shell::globals();
        // g refers to the shared object itself, so the copy must come before the assignments
        // below; a later one would carry these values into the next test.
        saved_ = g;
        savedCalls_ = products::productFormCalls();
        g.CeneGeslo = 1;
        g.SifraEM = 1;
        g.SifraDDV = 1;
        g.PodgrupaDobavitelj = 0;
        g.MarzaNaDebelo = Decimal(15);
        g.MARZANADROBNO = Decimal(30);
        add(u"SFDDV", {{u"SIFRADDV", num(1)}, {u"STOPNJADDV", dec("22")}});
        add(u"SFDDV", {{u"SIFRADDV", num(2)}, {u"STOPNJADDV", dec("9.5")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        add(u"SFEM", {{u"SIFRAEM", num(2)}, {u"NAZIVEM", txt("kg")}});
        add(u"SFGRUPE", {{u"SIFRA", num(5)}, {u"NAZIV", txt("Orodje")}});
        add(u"SFPODGRU", {{u"SIFRA", num(5)}, {u"PODSIFRA", num(123)}, {u"NAZIV", txt("Dobavitelj 123")}});
        add(u"SFPARTN", {{u"SIFRA", num(123)}, {u"NAZIV", txt("Kovač d.o.o.")}});
        add(u"SFPARTN", {{u"SIFRA", num(124)}, {u"NAZIV", txt("Brez podskupine")}});
        add(u"SFENOTE", {{u"ENOTA", num(1)}, {u"NAZIV", txt("Glavno skladišče")}});
        add(u"SFENOTE", {{u"ENOTA", num(3)}, {u"NAZIV", txt("Trgovina")}});
        // The prices agree with rate code 1: 10 * 1.22 = 12.2 and 12 * 1.22 = 14.64.
        add(u"ARTIKLI", {{u"EAN", txt("P1")}, {u"KRATEKNAZIV", txt("Kladivo")}, {u"VRSTAIZDELKA", txt("B")},
                         {u"SKUPINA", num(5)}, {u"PODSKUPINA", num(123)}, {u"MERSKAENOTA", num(1)}, {u"DAVEK", num(1)},
                         {u"CENABREZDDV", dec("10")}, {u"CENAZDDV", dec("12.2")}, {u"MPCENABREZDDV", dec("12")},
                         {u"MPCENA", dec("14.64")}, {u"SNVNOS", txt("D")}, {u"VODENJEZALOGE", txt("D")}});
        // Rate code 2 gives 20 * 1.095 = 21.9. Group, subgroup and retail prices are left unset.
        add(u"ARTIKLI", {{u"EAN", txt("P2")}, {u"KRATEKNAZIV", txt("Žaga")}, {u"VRSTAIZDELKA", txt("B")},
                         {u"MERSKAENOTA", num(1)}, {u"DAVEK", num(2)}, {u"CENABREZDDV", dec("20")},
                         {u"CENAZDDV", dec("21.9")}, {u"SNVNOS", txt("N")}, {u"VODENJEZALOGE", txt("D")}});
        // Warehouse 3 is added before warehouse 1, so the order of entry differs from the order by
        // number.
        add(u"ZALOGA", {{u"EAN", txt("P1")}, {u"ENOTA", num(3)}, {u"ZALOGA", dec("7")}, {u"ZADNJANABCENA", dec("6.5")}});
        add(u"ZALOGA", {{u"EAN", txt("P1")}, {u"ENOTA", num(1)}, {u"ZALOGA", dec("4")}, {u"ZADNJANABCENA", dec("6")}});
        add(u"DOKPROME", {{u"VRSTAPRODAJE", txt("V")}, {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(31)},
                          {u"STEVILKADOKUMENTA", num(1)}, {u"ENOTA", num(1)}, {u"EAN", txt("P1")}});
        // With {2, 0} queued, the first call loads the 9.5 % rate and answers Completed, the
        // second answers Cancelled, and so does a third, because an empty queue counts as 0. The
        // lambda holds this, so the call table must not keep it beyond the fixture.
        products::productFormCalls().vatPicker = [this](WindowContext& context, Request, Continuation done) {
            ++pickerCalls_;
            const std::int64_t code = pickerAnswers_.empty() ? 0 : pickerAnswers_.front();
            if (!pickerAnswers_.empty())
                pickerAnswers_.pop_front();
            if (code != 0) {
                // The choice travels back in the SFDDV buffer of the caller's context; the
                // continuation itself carries only the response.
                auto& rates = *context.data().file(u"SFDDV");
                rates.record().clear();
                rates.record().setInteger(u"SIFRADDV", code);
                (void)rates.fetch(u"SFDDV:SIFRADDVKLJUC");
            }
            // Set before done() runs, so a continuation that reads the context finds the same
            // response it is passed.
            context.odzivOkna = code != 0 ? Response::Completed : Response::Cancelled;
            done(context.odzivOkna);
        };
    }
    ~ProductFormTest() override
    {
        // The reply callback writes to answer_, so a form still open is ended while the fixture's
        // members exist and the scripted picker is in place.
        if (anyFormOpen())
            form().abandon();
        products::productFormCalls() = savedCalls_;
        shell::globals() = saved_;
    }

    // Opens UpdateARTIKLI as the product list does: the product read (or, for an
    // insert, primed) in the ARTIKLI buffer.
    FormController* openOn(const char* code, Request request,
                           const std::function<void(WindowContext&, Request, Continuation)>& procedure =
                               products::UpdateARTIKLI)
    {
        auto& products = file(u"ARTIKLI");
        EXPECT_EQ(products.open(), Status::Ok);
        if (request == Request::Insert) {
            EXPECT_EQ(products.prime(), Status::Ok);
        } else {
            // Cleared first so that nothing from an earlier record remains beside the key value.
            // For an insert, code is not used at all.
            products.record().clear();
            products.record().setText(u"EAN", QString::fromUtf8(code));
            EXPECT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), Status::Ok);
        }
        // Reset before the call, since a procedure that answers at once would otherwise have its
        // answer overwritten.
        answer_ = Response::None;
        procedure(context_, request, [this](Response r) { answer_ = r; });
        EXPECT_EQ(products.close(), Status::Ok);
        // Null means the procedure left no form open; answer_ then tells whether it replied.
        return anyFormOpen() ? &form() : nullptr;
    }

    // Reads the form's current buffer, including values not yet saved.
    static Decimal price(FormController& f, const char16_t* name) { return f.file().record().decimal(name); }

    // Every record of a file as stored, read by a context of its own.
    std::vector<platform::data::Record> records(const char16_t* label)
    {
        platform::data::DataContext reader(env_);
        auto& f = *reader.file(QStringView(label));
        EXPECT_EQ(f.open(), Status::Ok);
        std::vector<platform::data::Record> out;
        EXPECT_EQ(f.setToStart(), Status::Ok);
        while (f.next() == Status::Ok)
            out.push_back(f.record());
        return out;
    }
    // The stored product `code`; an empty record when there is none.
    platform::data::Record storedProduct(const char* code)
    {
        platform::data::DataContext reader(env_);
        auto& f = *reader.file(u"ARTIKLI");
        EXPECT_EQ(f.open(), Status::Ok);
        f.record().clear();
        f.record().setText(u"EAN", QString::fromUtf8(code));
        // Quiet because a missing product is an expected result here. The buffer still holds the
        // code set for the lookup, so it is cleared to return a truly empty record.
        if (f.fetch(u"ARTIKLI:SIFRAKLJUC", platform::data::Report::Quiet) != Status::Ok)
            f.record().clear();
        return f.record();
    }

    shell::Globals saved_;
    products::ProductFormCalls savedCalls_;
    std::deque<std::int64_t> pickerAnswers_;  // rate code the picker chooses; 0: closed without a choice
    int pickerCalls_ = 0;
    Response answer_ = Response::None;
};

}  // namespace productstest
