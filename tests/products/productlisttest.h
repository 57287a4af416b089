#pragma once
// What the tests of the product pickers and marker lists share: products without
// stock and with stock in three warehouses (positive, zero, negative, fractional),
// products whose unit, VAT rate, group or subgroup is missing from its code list,
// warehouses of every type, and the shared globals put back afterwards. Windows of
// other parts that the product windows call are recording stand-ins installed by name.

#include <QStringList>
#include <QVariantMap>

#include "platform/ui/listcontroller.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/windowtest.h"

namespace productstest {

// A window procedure installed under a name for a test: it records every call with the
// context's values, and answers at once (or keeps the answer for later).
class StandIn {
public:
    struct Call {
        QVariantMap values;
        platform::ui::Request request = platform::ui::Request::None;
    };

    explicit StandIn(QString name, bool answersAtOnce = true) : name_(std::move(name)), atOnce_(answersAtOnce)
    {
        shell::installWindowProcedure(name_, [this](platform::ui::WindowContext& context, platform::ui::Request r,
                                                     platform::ui::Continuation done) {
            calls.push_back({context.values, r});
            if (atOnce_) {
                if (done)
                    done(answer);
            } else {
                pending = std::move(done);
            }
        });
    }
    ~StandIn() { shell::installWindowProcedure(name_, {}); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Ends a call kept for later.
    void finish(platform::ui::Response response)
    {
        auto done = std::move(pending);
        pending = nullptr;
        if (done)
            done(response);
    }

    std::vector<Call> calls;
    platform::ui::Response answer = platform::ui::Response::Completed;
    platform::ui::Continuation pending;

private:
    QString name_;
    bool atOnce_;
};

class ProductListTest : public testsupport::WindowTest {
protected:
    static platform::data::Value dec(const char* text) { return platform::Decimal::numericValue(text); }
    static platform::data::Value num(std::int64_t n) { return n; }
    static platform::data::Value txt(const char* s) { return QString::fromUtf8(s); }

    ProductListTest()
    {
        saved_ = shell::globals();
        shell::Globals& g = shell::globals();
        g.PodgrupaDobavitelj = 0;
        g.OSNOVNAENOTA = 1;
        g.ODEAN = QString();
        g.OdSkupine = 0;
        add(u"SFDDV", {{u"SIFRADDV", num(1)}, {u"STOPNJADDV", dec("22")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        add(u"SFGRUPE", {{u"SIFRA", num(5)}, {u"NAZIV", txt("Orodje")}});
        add(u"SFGRUPE", {{u"SIFRA", num(6)}, {u"NAZIV", txt("Vijaki")}});
        add(u"SFPODGRU", {{u"SIFRA", num(5)}, {u"PODSIFRA", num(1)}, {u"NAZIV", txt("Ročno")}});
        const struct {
            int code;
            const char* name;
            const char* type;
        } units[] = {{1, "Glavno skladišče", "V"}, {2, "Trgovina", "M"}, {3, "Repro", "R"},
                     {4, "Konsignacija", "K"}, {7, "Drugo", "X"}};
        for (const auto& u : units)
            add(u"SFENOTE", {{u"ENOTA", num(u.code)}, {u"NAZIV", txt(u.name)}, {u"TIP", txt(u.type)}});
        // Kladivo: stock in three warehouses; Žaga: none; Čopič: negative and fractional;
        // Šilo: zero; Vijak: codes missing from every code list.
        product("3830000000011", "Kladivo", "veliko", 5, 1, "10", "12.2");
        product("3830000000028", "Žaga", "za les", 5, 1, "20", "24.4");
        product("3830000000035", "Čopič", "ploščati", 5, 0, "1.5", "1.83");
        product("3830000000042", "Šilo", "", 6, 0, "2", "2.44");
        product("3830000000059", "Vijak", "M8", 9, 3, "0.1", "0.12", 4, 4);
        stock("3830000000011", 1, "4");
        stock("3830000000011", 2, "0");
        stock("3830000000011", 3, "-5");
        stock("3830000000035", 1, "2.7");
        stock("3830000000035", 2, "-0.4");
        stock("3830000000042", 1, "0");
    }
    ~ProductListTest() override { shell::globals() = saved_; }

    void product(const char* code, const char* name, const char* second, int group, int subgroup, const char* price,
                 const char* withVat, int unit = 1, int vat = 1)
    {
        add(u"ARTIKLI", {{u"EAN", txt(code)}, {u"KRATEKNAZIV", txt(name)}, {u"DRUGIDELNAZIVA", txt(second)},
                         {u"KATALOG", txt(name)}, {u"VRSTAIZDELKA", txt("B")}, {u"SKUPINA", num(group)},
                         {u"PODSKUPINA", num(subgroup)}, {u"MERSKAENOTA", num(unit)}, {u"DAVEK", num(vat)},
                         {u"CENABREZDDV", dec(price)}, {u"CENAZDDV", dec(withVat)}, {u"SNVNOS", txt("N")}});
    }
    void stock(const char* code, int warehouse, const char* quantity)
    {
        add(u"ZALOGA", {{u"EAN", txt(code)}, {u"ENOTA", num(warehouse)}, {u"ZALOGA", dec(quantity)}});
    }

    // The caller's product in its ARTIKLI buffer, read by code.
    void leaveProduct(const char* code)
    {
        auto& products = file(u"ARTIKLI");
        ASSERT_EQ(products.open(), platform::data::Status::Ok);
        products.record().clear();
        products.record().setText(u"EAN", QString::fromUtf8(code));
        ASSERT_EQ(products.fetch(u"ARTIKLI:SIFRAKLJUC"), platform::data::Status::Ok);
    }

    shell::Globals saved_;
};

}  // namespace productstest
