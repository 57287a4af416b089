#pragma once
// What the tests of the catalogue's reports share: groups 2, 10 and 1234 with
// subgroups, warehouses 1 and 2, units of measure, and products whose stock in the two
// warehouses is positive, 0, negative, 1.234 or missing; a product of a group that does
// not exist (7) and one of group 0; a short name whose 20th character is a blank; codes
// with a leading zero, letters and lower case. A report runs headless with its pages
// kept instead of shown.

#include <memory>

#include <QLineEdit>
#include <QPushButton>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/reportfixture.h"
#include "platform/report/reportrun.h"
#include "shell/globals.h"
#include "productvalues.h"
#include "support/windowtest.h"

namespace productstest {

using platform::Decimal;
using platform::data::Value;
using namespace platform::report;
using namespace platform::ui;
using Texts = QStringList;

struct Product {
    const char* ean;
    const char* shortName;
    const char* rest;  // DRUGIDELNAZIVA
    int group;
    int subgroup;
    const char* wholesale;  // CENABREZDDV
    const char* wholesaleVat;
    const char* retail;     // MPCENABREZDDV
    const char* retailVat;
};

// Stock of a product in a warehouse: quantity and value at the average purchase price.
struct Stock {
    const char* ean;
    int warehouse;
    const char* quantity;
    const char* value;
};

inline const std::vector<Product> kProducts = {
    {"0012345", "Čopič ploščati", "širina 50 mm", 2, 5, "2.5", "3.05", "3", "3.66"},
    {"AB-77", "Barva bela", "", 2, 1, "10", "12.2", "12", "14.64"},
    {"abc1", "Kladivo", "400 g", 10, 3, "8.1234", "9.910548", "0", "0"},
    {"900", "Vijak M8x40 pocinka", "ni 100 kos", 1234, 0, "0.05", "0.061", "0", "0"},
    {"X9", "Žaga", "", 7, 0, "20", "24.4", "25", "30.5"},
    {"P0", "Lepilo", "", 10, 0, "0", "0", "0", "0"},
    {"N0", "Nalepka", "", 0, 0, "1", "1.22", "1", "1.22"},
};

inline const std::vector<Stock> kStock = {
    {"0012345", 1, "5", "10"},      {"0012345", 2, "-2", "-4"},
    {"AB-77", 1, "0", "0"},         {"AB-77", 2, "1.234", "12.34"},
    {"abc1", 1, "-3", "-20.5"},
    {"900", 1, "-1.5", "-0.07"},    {"900", 2, "-7", "-0.3"},
    {"X9", 1, "-2", "-30"},
    {"N0", 1, "-1", "0"},
};

class CatalogReportTest : public testsupport::WindowTest {
protected:
    CatalogReportTest()
    {
        saved_ = shell::globals();
        shell::Globals& g = shell::globals();
        g.NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
        g.NASLOVFIRME = "Šmartinska cesta 12";
        g.POSTAKRAJ = "1000 Ljubljana";
        g.DANES = platform::dayFromCivil(2026, 3, 5);
        g.PodgrupaDobavitelj = 0;
    }
    ~CatalogReportTest() override
    {
        context_.window = nullptr;
        shell::globals() = saved_;
    }

    void addCatalogue()
    {
        addGroups();
        add(u"SFENOTE", {{u"ENOTA", num(1)}, {u"NAZIV", txt("Glavno skladišče")}, {u"NASLOVENOTE", txt("Cesta 1")},
                         {u"KRAJENOTE", txt("Ljubljana")}, {u"TIP", txt("V")}});
        add(u"SFENOTE", {{u"ENOTA", num(2)}, {u"NAZIV", txt("Trgovina Kranj")}, {u"NASLOVENOTE", txt("Trg 2")},
                         {u"KRAJENOTE", txt("Kranj")}, {u"TIP", txt("M")}});
        add(u"SFEM", {{u"SIFRAEM", num(1)}, {u"NAZIVEM", txt("kos")}});
        for (const Product& p : kProducts)
            add(u"ARTIKLI", {{u"EAN", txt(p.ean)}, {u"KRATEKNAZIV", txt(p.shortName)},
                             {u"DRUGIDELNAZIVA", txt(p.rest)}, {u"SKUPINA", num(p.group)},
                             {u"PODSKUPINA", num(p.subgroup)}, {u"MERSKAENOTA", num(1)},
                             {u"CENABREZDDV", dec(p.wholesale)}, {u"CENAZDDV", dec(p.wholesaleVat)},
                             {u"MPCENABREZDDV", dec(p.retail)}, {u"MPCENA", dec(p.retailVat)},
                             {u"ZALOGAMINVP", dec("2.5")}});
        for (const Stock& s : kStock)
            add(u"ZALOGA", {{u"EAN", txt(s.ean)}, {u"ENOTA", num(s.warehouse)}, {u"ZALOGA", dec(s.quantity)},
                            {u"VREDNOSTZALOGE", dec(s.value)}});
    }

    void addGroups()
    {
        add(u"SFGRUPE", {{u"SIFRA", num(2)}, {u"NAZIV", txt("Barve in laki")}});
        add(u"SFGRUPE", {{u"SIFRA", num(10)}, {u"NAZIV", txt("Orodje")}});
        add(u"SFGRUPE", {{u"SIFRA", num(1234)}, {u"NAZIV", txt("Vijačni material")}});
        add(u"SFPODGRU", {{u"SIFRA", num(2)}, {u"PODSIFRA", num(5)}, {u"NAZIV", txt("Čopiči")}});
        add(u"SFPODGRU", {{u"SIFRA", num(2)}, {u"PODSIFRA", num(1)}, {u"NAZIV", txt("Notranje barve")}});
        add(u"SFPODGRU", {{u"SIFRA", num(10)}, {u"PODSIFRA", num(3)}, {u"NAZIV", txt("Ročno orodje")}});
    }

    // Runs the report (after its preparations) with the context's values (of `in`, else
    // the test's context), the pages kept instead of shown.
    bool runReport(ReportProcedure report, std::vector<ProcessProcedure> preparations = {},
                   WindowContext* in = nullptr)
    {
        run_ = std::make_unique<ReportRun>(in ? *in : context_, std::move(preparations), std::move(report));
        run_->setPresenter([this](const PageModel& pages, const ReportProcedure&, QWidget*, Continuation done) {
            presented_ = pages;
            ++presentations_;
            done(Response::Completed);
        });
        presented_ = PageModel();
        run_->start();
        return reporttest::waitFor([this] { return run_->isFinished(); });
    }

    // The texts of the line of `text` (the first one that reads it), blanks trimmed, left
    // to right.
    Texts lineOf(const QString& text) const
    {
        const std::optional<PlacedText> found = presented_.find(text);
        if (!found)
            return {};
        Texts line;
        for (const PageText& t : presented_.page(found->page).texts)
            if (qFuzzyCompare(t.place.top(), found->place.top()))
                line << t.text.trimmed();
        return line;
    }

    // Every text printed, blanks trimmed, in page order.
    Texts printed() const
    {
        Texts texts;
        for (const PlacedText& t : presented_.texts())
            texts << t.text.trimmed();
        return texts;
    }

    // Of `candidates`, those printed, in the order printed.
    Texts printedOf(const Texts& candidates) const
    {
        Texts out;
        for (const QString& t : printed())
            if (candidates.contains(t))
                out << t;
        return out;
    }

    // The one notice shown (title and text), or an empty pair.
    std::pair<QString, QString> notice() const
    {
        const std::vector<platform::Message> shown = messages_.shown();
        if (shown.size() != 1)
            return {};
        return {shown[0].title, shown[0].text};
    }

    shell::Globals saved_;
    std::unique_ptr<ReportRun> run_;
    PageModel presented_;
    int presentations_ = 0;
};

inline const QString kEmptyNotice = QStringLiteral("|Report is empty!||Nothing to print or preview.|");
inline const QString kCancelledNotice = QStringLiteral("|Report was canceled!|");

}  // namespace productstest
