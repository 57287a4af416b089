/*
 * Builds a repeatable sample report for timing. The Fixture constructor fills the work table with
 * values computed from the row number alone, so equal row counts give equal data. Each pages()
 * call then reads the table through a new context on the same environment and scope, and builds
 * its own layout, writer and page model. The constructor does all the filling, so a caller can
 * time the reading apart from it.
 */
#pragma once
// The report engine's usual pipeline, as bench_report measures it and other report
// benchmarks take it as their floor: a private work table of rows in groups, read in
// its key into pages (page header, details, group footers with totals, closing
// totals), renumbered; and the process's peak resident memory.

#include <sys/resource.h>

#include <QTemporaryDir>

#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/writer.h"

#include "benchsupport.h"

namespace reportfloor {

using namespace platform;
using namespace platform::report;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::FileAccess;
using platform::data::FileDef;

inline constexpr int kGroupRows = 100;

// Integer fields leave `size` and `places` at 0, text gives its size only, and decimals give both.
inline FieldDef fld(std::string_view name, FieldType type, int size = 0, int places = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.places = places;
    return f;
}

// The dictionary keeps pointers to its definitions: they live as long as the program.
inline const std::vector<FileDef>& workTables()
{
    // Built by the lambda on the first call; later calls return the same vector, so all fixtures
    // use the same definitions.
    static const std::vector<FileDef> defs = [] {
        FileDef d;
        d.label = "WIZPIS";
        d.prefix = "WIZ";
        d.defaultName = "WIZPIS.TPS";
        d.version = 1;
        d.privateWork = true;
        d.fields = {fld("SIFRA", FieldType::U32),       fld("NAZIV", FieldType::Text, 40),
                    fld("SKUPINA", FieldType::U16),     fld("KOLICINA", FieldType::Dec, 11, 3),
                    fld("CENA", FieldType::Dec, 13, 4), fld("ZNESEK", FieldType::Dec, 15, 2)};
        // The group comes before the row's number, so reading in this key brings a group's rows
        // together, which the group footers need. The number differs on every row, so the key
        // stays unique.
        data::KeyDef key;
        key.name = "WIZ:SKUPINAKLJUC";
        key.parts = {{"SKUPINA"}, {"SIFRA"}};
        key.unique = true;
        d.keys = {key};
        return std::vector<FileDef>{d};
    }();
    return defs;
}

// This is a high-water mark for the whole process: it never falls, so a later, smaller run still
// shows the earlier peak, the filling of the table included.
inline double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;  // KiB on Linux
}

// A program environment with the work table filled with `rows` rows.
class Fixture {
public:
    // The path callback keeps `this`, so the fixture must stay where it was built. It gives one
    // path whatever the definition, which suits a dictionary of one table.
    explicit Fixture(int rows)
        : dictionary_(workTables()),
          env_(dictionary_, [this](const FileDef&) { return folder_.filePath("wizpis.tps"); })
    {
        data::DataContext context(env_, scope_);
        FileAccess& work = *context.file(u"WIZPIS");
        bench::require(work.open(), "opening WIZPIS");
        bench::require(work.emptyFile(), "emptying WIZPIS");
        data::DataContext::Transaction transaction(context);
        for (int i = 1; i <= rows; ++i) {
            data::Record& r = work.record();
            r.clear();
            r.setInteger(u"SIFRA", i);
            r.setText(u"NAZIV", QStringLiteral("Izdelek št. %1 – čaša, žlica, šilce").arg(i));
            // Rows 1 to 100 get group 1 and row 101 starts group 2; the last group may be shorter.
            r.setInteger(u"SKUPINA", (i - 1) / kGroupRows + 1);
            // Row 5 gets quantity 5.125, price 5.9999 and amount 25.37: the amount is the product
            // of the whole parts plus 0.37, not quantity times price.
            r.setDecimal(u"KOLICINA", Decimal::fromScaled(i % 97 * 1000 + 125, 3));
            r.setDecimal(u"CENA", Decimal::fromScaled(i % 1000 * 10000 + 9999, 4));
            r.setDecimal(u"ZNESEK", Decimal::fromScaled(std::int64_t(i % 97) * (i % 1000) * 100 + 37, 2));
            bench::require(work.add(), "adding a row");
        }
        transaction.commit();
    }

    // Reads the work table into renumbered pages, as a report does on its worker.
    PageModel pages(PageStorage storage = PageStorage::Kept)
    {
        data::DataContext context(env_, scope_);
        FileAccess& work = *context.file(u"WIZPIS");
        bench::require(work.open(), "opening WIZPIS");
        // The layout's fields are bound to this one record, so print() must follow the next() that
        // filled it.
        const data::Record& row = work.record();

        ReportLayout l;
        l.page = PageSetup::a4();
        // Places are x, y, width and height within the band. The headings share their x and width
        // with the detail fields below, so move both together.
        l.pageHeader = band("Glava", 25,
                            {text(0, 0, 80, 5, "Veletrgovina d.o.o."), text(140, 0, 15, 5, "Datum:"),
                             field(155, 0, 35, 5, [] { return std::int64_t(dayFromCivil(2024, 3, 5)); }, "@D06.B"),
                             text(0, 5, 80, 5, "Cesta 1, 1000 Ljubljana"), text(140, 5, 15, 5, "Stran:"),
                             pageNumber(155, 5, 35, 5), text(0, 12, 190, 6, "Seznam izdelkov po skupinah"),
                             text(0, 19, 20, 5, "Šifra"), text(22, 19, 70, 5, "Naziv"),
                             text(95, 19, 25, 5, "Količina").right(), text(122, 19, 30, 5, "Cena").right(),
                             text(155, 19, 35, 5, "Znesek").right(), line(0, 24.5, 190, 24.5)});
        l.pageFooter = band("Noga", 5, {line(0, 1, 190, 1)});
        // A new group shows only once the record already holds its first row, so the footer takes
        // the group number with lastValue() rather than field().
        l.groups = {group("Skupina", fieldOf(row, "SKUPINA"))
                        .withFooter(band("Vsota skupine", 5,
                                         {lastValue(22, 0, 70, 5, fieldOf(row, "SKUPINA"), "@n5"),
                                          total(95, 0, 25, 5, fieldOf(row, "KOLICINA"), "@n15`3").right(),
                                          total(155, 0, 35, 5, fieldOf(row, "ZNESEK"), "@n20`2").right()}))};
        l.details = {band("Vrstica", 5,
                          {field(0, 0, 20, 5, fieldOf(row, "SIFRA"), "@n6"), field(22, 0, 70, 5, fieldOf(row, "NAZIV")),
                           field(95, 0, 25, 5, fieldOf(row, "KOLICINA"), "@n12`3").right(),
                           field(122, 0, 30, 5, fieldOf(row, "CENA"), "@n14`4").right(),
                           field(155, 0, 35, 5, fieldOf(row, "ZNESEK"), "@n16`2").right()})};
        l.closing = {band("Skupaj", 6, {text(22, 1, 70, 5, "Skupaj:"),
                                         total(155, 1, 35, 5, fieldOf(row, "ZNESEK"), "@n20`2").right()})};
        ReportWriter writer(l, storage);
        bench::require(work.setToStart(u"WIZ:SKUPINAKLJUC"), "positioning WIZPIS");
        while (work.next(data::Report::Quiet) == data::Status::Ok)
            writer.print(u"Vrstica");
        // No later row closes the last group, so finish() must come before the pages are taken.
        writer.finish();
        PageModel model = writer.takePages();
        model.renumber();
        return model;
    }

private:
    // Declared first so that it is destroyed last, after the environment that works on the file
    // inside it.
    QTemporaryDir folder_;
    data::Dictionary dictionary_;
    data::DataEnvironment env_;
    // The report window's work scope: the filling and the reading share its work table.
    std::shared_ptr<data::WorkScope> scope_ = std::make_shared<data::WorkScope>();
};

}  // namespace reportfloor
