// The turnover preparations on the invoice folder of bench_customerinvoices (invoices of
// 5 lines and one delivery-note link each over three years, wholesale and retail, three
// warehouses), here with each invoice's delivery note stored with its five lines, and one
// goods receipt of five lines for every ten notes:
// - the turnover of all partners (ProcesVsiPartnerjiPriprava, warehouse 1) for a month, a
//   year and all three years,
// - the invoiced turnover by representative (ProcesVsiKomercialistiFakturePriprava) for
//   the same periods,
// - the ranking of partners over the three years' rows of all partners
//   (PripravaLestvicePartnerjev).
// Each preparation runs as its window runs it: on the pass's worker, into the run's
// private work rows. Beside each, the floor: plain SQLite (C API, prepared statements, a
// connection of its own) reading the same headers, links and lines in the same key order,
// making each row with the same row rule and writing the rows in one transaction into a
// private database. The ranking's floor reads what the program's ranking reads, in one
// read: the rows the program's preparation wrote, from the store's own work table (with
// its hidden columns) in the order of adding, the four fields the ranking adds up, exact
// decimal sums by the clipped partner text, then each partner's name by its code. (It
// was one grouped SQL pass over the floor's own rows, with integer sums and no rows read
// out, beside a program ranking that read the rows whole in partner order through an
// index, which the program's preparation does not.) After each case both must have
// written the same rows (count and sums), and ranked the same lines (every field, in
// order, and the totals), or the run stops.
// Printed per case: the median times, the floor's, their ratio and the time per row.
//
//   bench_turnover [invoices]            the folder's size (default 10000 and 40000)
//   ZV_BENCH_INVOICES=10000,40000        several sizes (comma-separated)
//   ZV_BENCH_TURNOVER_FOLDER=/tmp/x      keeps the built folders there
//   ZV_BENCH_REPEAT=3                    runs per figure (the median is printed)
//   ZV_BENCH_PLAN=1                      prints the floor's queries with their plans
//   ZV_BENCH_RANKING_ONLY=1              only the ranking (the three years' rows prepared once)

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "platform/data/storeformat.h"
#include "platform/report/pass.h"
#include "reports/turnover.h"
#include "reports/turnoverranking.h"
#include "reports/turnoverrankingprint.h"
#include "sqlitefloor.h"

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using reports::TurnoverOptions;
using reports::TurnoverSource;
using namespace bench::invoicefolder;
namespace report = platform::report;

namespace {

struct Case {
    const char* name;
    TurnoverSource source;
    DayNumber from, to;
};

// --- the floor --------------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    Floor(const QString& database, bench::DataContext& data, const QString& work)
        : SqliteFloor(database),
          header_(data.file(u"DOKUMENT")->record()),
          line_(data.file(u"DOKPROME")->record()),
          product_(data.file(u"ARTIKLI")->record()),
          row_(data.file(reports::kTurnoverFile)->record())
    {
        const std::string nc = platform::data::storeformat::kSortKeyNoCasePrefix;
        auto k = [&nc](const char* field) { return "\"" + nc + field + "\""; };
        const std::string sales = k("VRSTAPRODAJE"), mark = k("OZNAKADOKUMENTA");
        // DOK:PARTNERKLJUC: partner, sales type, mark, kind, warehouse, date descending.
        byPartner_ = prepare(
            "SELECT * FROM \"dokument\" WHERE \"ENOTA\" = ?1 AND \"DATUMDOKUMENTA\" >= ?2 AND "
            "\"DATUMDOKUMENTA\" <= ?3 ORDER BY \"PARTNER\", " +
            sales + ", " + mark + ", \"VRSTAPROMETA\", \"ENOTA\", \"DATUMDOKUMENTA\" DESC");
        // RACUNI:DATUMKLJUC: sales type, date, warehouse, mark, kind, number.
        invoices_ = prepare("SELECT * FROM \"racuni\" WHERE " + sales + " = ?1 AND \"DATUMDOKUMENTA\" >= ?2 AND " +
                            "\"DATUMDOKUMENTA\" <= ?3 ORDER BY " + sales + ", \"DATUMDOKUMENTA\", \"ENOTA\", " + mark +
                            ", \"VRSTAPROMETA\", \"STEVILKADOKUMENTA\"");
        // RACDOB:ENOTASTEVILKAKLJUC's leading four parts.
        links_ = prepare("SELECT * FROM \"racdob\" WHERE " + sales + " = ?1 AND " + k("RACOZNAKADOKUMENTA") +
                         " = ?2 AND \"RACVRSTAPROMETA\" = ?3 AND \"RACSTEVILKADOKUMENTA\" = ?4 ORDER BY "
                         "\"STEVILKADOKUMENTA\"");
        // DOK:ENOTASTEVILKAKLJUC and DOKPROME:ENOTASTEVILKAKLJUC.
        const std::string identity = " WHERE " + sales + " = ?1 AND \"ENOTA\" = ?2 AND " + mark +
                                     " = ?3 AND \"VRSTAPROMETA\" = ?4 AND \"STEVILKADOKUMENTA\" = ?5";
        note_ = prepare("SELECT * FROM \"dokument\"" + identity);
        lines_ = prepare("SELECT * FROM \"dokprome\"" + identity + " ORDER BY \"POSTAVKADOKUMENTA\"");
        product_q_ = prepare("SELECT * FROM \"artikli\" WHERE " + k("EAN") + " = ?1");
        for (const char* f : {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA",
                              "DATUMDOKUMENTA", "PARTNER", "IZDAL", "REFERENT"})
            dok_[f] = columnOf("dokument", f);
        for (const char* f : {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA"})
            rac_[f] = columnOf("racuni", f);
        for (const char* f : {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA"})
            link_[f] = columnOf("racdob", f);
        for (const char* f : {"VRSTAPROMETA", "ENOTA", "EAN", "PROMETNAZALOGO", "KOLICINA", "NABAVNACENA",
                              "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV"})
            dokprome_[f] = columnOf("dokprome", f);
        for (const char* f : {"EAN", "KATALOG", "KRATEKNAZIV", "DRUGIDELNAZIVA"})
            artikli_[f] = columnOf("artikli", f);

        // The private database of the rows, with TEMPBLAG's columns and keys.
        check(sqlite3_open_v2(work.toUtf8().constData(), &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        bench::createPlainTables(work_, data.dictionary(), {u"TEMPBLAG"});
        empty_ = bench::prepare(work_, "DELETE FROM tempblag");
        add_ = bench::prepare(work_,
                              "INSERT INTO tempblag (VRSTAPROMETA, ENOTA, EAN, DATUMDOKUMENTA, NABAVAIZDAJA, "
                              "PROMETNAZALOGO, KATALOG, KRATEKNAZIV, STEVILKADOKUMENTA, PARTNER, KOLICINAPREJEM, "
                              "KOLICINAIZDAJE, NABAVNACENA, PRODAJNACENABREZDDV, POPUSTIRABATI, STOPNJADDV, "
                              "VHODSTEVILKADOKUMENTA, ZALOGAKOLICINA, NABAVNAVREDNOST, PRODAJNAVREDNOST, "
                              "ZALOGAVREDNOST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sum_ = bench::prepare(work_, "SELECT count(*), sum(PRODAJNAVREDNOST), sum(ZALOGAVREDNOST) FROM tempblag");
        partner_ = prepare("SELECT \"NAZIV\", \"NAZIV2\" FROM \"sfpartn\" WHERE \"SIFRA\" = ?1");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {empty_, add_, sum_, rows_q_})
            sqlite3_finalize(s);
        sqlite3_close(work_);
        sqlite3_close(stored_);
    }

    // The preparation of a case; the rows written.
    int run(const Case& c, const TurnoverOptions& o)
    {
        rows_.clear();
        const reports::RowRule rule =
            c.source == TurnoverSource::AllPartners ? reports::RowRule::Plain : reports::RowRule::ByRepresentative;
        if (c.source == TurnoverSource::AllPartners) {
            sqlite3_bind_int64(byPartner_, 1, o.unit);
            sqlite3_bind_int64(byPartner_, 2, o.from);
            sqlite3_bind_int64(byPartner_, 3, o.to);
            int rc;
            while ((rc = sqlite3_step(byPartner_)) == SQLITE_ROW) {
                readHeader(byPartner_);
                reports::RowExtras extras;
                extras.partner = QString::number(header_.integer(u"PARTNER"));
                gather(rule, extras);
            }
            sqlite3_reset(byPartner_);
            check(rc);
        } else {
            const std::string v = key(QStringLiteral("V"));
            sqlite3_bind_blob(invoices_, 1, v.data(), int(v.size()), SQLITE_STATIC);
            sqlite3_bind_int64(invoices_, 2, o.from);
            sqlite3_bind_int64(invoices_, 3, o.to);
            int rc;
            while ((rc = sqlite3_step(invoices_)) == SQLITE_ROW) {
                const std::string sales = key(text(invoices_, rac_["VRSTAPRODAJE"]));
                const std::string mark = key(text(invoices_, rac_["OZNAKADOKUMENTA"]));
                const std::int64_t number = sqlite3_column_int64(invoices_, rac_["STEVILKADOKUMENTA"]);
                sqlite3_bind_blob(links_, 1, sales.data(), int(sales.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(links_, 2, mark.data(), int(mark.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(links_, 3, sqlite3_column_int64(invoices_, rac_["VRSTAPROMETA"]));
                sqlite3_bind_int64(links_, 4, number);
                std::vector<std::vector<std::string>> links;
                int lrc;
                while ((lrc = sqlite3_step(links_)) == SQLITE_ROW)
                    links.push_back({text(links_, link_["VRSTAPRODAJE"]).toStdString(),
                                     std::to_string(sqlite3_column_int64(links_, link_["ENOTA"])),
                                     text(links_, link_["OZNAKADOKUMENTA"]).toStdString(),
                                     std::to_string(sqlite3_column_int64(links_, link_["VRSTAPROMETA"])),
                                     std::to_string(sqlite3_column_int64(links_, link_["STEVILKADOKUMENTA"]))});
                sqlite3_reset(links_);
                check(lrc);
                for (const auto& l : links) {
                    bindIdentity(note_, QString::fromStdString(l[0]), std::stoll(l[1]), QString::fromStdString(l[2]),
                                 std::stoll(l[3]), std::stoll(l[4]));
                    const int hrc = sqlite3_step(note_);
                    if (hrc == SQLITE_ROW) {
                        readHeader(note_);
                        sqlite3_reset(note_);
                        reports::RowExtras extras;
                        extras.partner = reports::attributionText(header_, o.attribution);
                        extras.headerPartner = header_.integer(u"PARTNER");
                        extras.invoiceNumber = number;
                        gather(rule, extras);
                    } else {
                        sqlite3_reset(note_);
                        check(hrc);
                    }
                }
            }
            sqlite3_reset(invoices_);
            check(rc);
        }
        write();
        return int(rows_.size());
    }

    // The ranking of the rows the program's preparation wrote last, as the program ranks
    // them: one pass over the store's own work table (`workDatabase`, the rows with the
    // store's hidden columns) in the order of adding, the four fields the ranking adds up,
    // the issued rows' exact sums by the clipped partner text, then each partner's name
    // by its code; all in one read.
    reports::RankingPrint rank(const QString& workDatabase)
    {
        if (!stored_) {
            check(sqlite3_open_v2(workDatabase.toUtf8().constData(), &stored_, SQLITE_OPEN_READONLY, nullptr));
            exec(stored_, ("PRAGMA cache_size=-" + std::to_string(platform::data::kPageCacheKiB)).c_str());
            rows_q_ = bench::prepare(stored_,
                                     "SELECT PARTNER, KOLICINAIZDAJE, PRODAJNAVREDNOST, ZALOGAVREDNOST FROM "
                                     "tempblag ORDER BY \"zv_row\"");
        }
        struct Sums {
            Decimal sales, earnings;
        };
        std::map<QString, Sums> byText;
        Decimal totalSales, totalEarnings;
        exec(stored_, "BEGIN");  // one consistent read, as the program's pass
        exec(handle(), "BEGIN");
        int rc;
        while ((rc = sqlite3_step(rows_q_)) == SQLITE_ROW) {
            if (decimalAt(rows_q_, 1, 3).isZero())
                continue;
            Sums& s = byText[platform::clipped(text(rows_q_, 0))];
            const Decimal sales = decimalAt(rows_q_, 2, 4);
            const Decimal earnings = decimalAt(rows_q_, 3, 4);
            // Each line's sums kept to 2 places at every row, as the ranking keeps them;
            // the totals are the sums of the lines as kept.
            const Sums before = s;
            s.sales = (s.sales + sales).rounded(2);
            s.earnings = (s.earnings + earnings).rounded(2);
            totalSales += s.sales - before.sales;
            totalEarnings += s.earnings - before.earnings;
        }
        sqlite3_reset(rows_q_);
        check(rc);
        reports::RankingPrint ranked{{}, totalSales, totalEarnings};
        std::vector<reports::RankingLine>& out = ranked.lines;
        out.reserve(byText.size());
        for (const auto& [partner, sums] : byText) {
            reports::RankingLine l;
            l.code = reports::codeNumber(partner);
            l.sales = sums.sales;
            l.earnings = sums.earnings;
            if (!l.sales.isZero())
                l.share = (l.earnings * Decimal(100) / l.sales).rounded(2);
            sqlite3_bind_int64(partner_, 1, l.code);
            if (sqlite3_step(partner_) == SQLITE_ROW) {
                l.name = platform::clipped(text(partner_, 0));
                l.name2 = platform::clipped(text(partner_, 1));
            }
            sqlite3_reset(partner_);
            if (l.name.isEmpty()) {
                l.name = reports::kEndCustomers;
                l.name2.clear();
            }
            out.push_back(std::move(l));
        }
        exec(handle(), "COMMIT");
        exec(stored_, "COMMIT");
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.sales != b.sales ? a.sales < b.sales : a.name < b.name;
        });
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i].place = int(i) + 1;
        return ranked;
    }

    // What the last preparation wrote: rows, the sums of sales and of earnings.
    std::string written()
    {
        std::string out;
        if (sqlite3_step(sum_) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(sum_, 0)) + "/" + std::to_string(sqlite3_column_int64(sum_, 1)) +
                  "/" + std::to_string(sqlite3_column_int64(sum_, 2));
        sqlite3_reset(sum_);
        return out;
    }

private:
    static std::string key(const QString& text) { return platform::sortKeySlovenianNoCase(text).toStdString(); }
    static QString text(sqlite3_stmt* s, int column)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return QString::fromUtf8(t ? t : "");
    }

    void bindIdentity(sqlite3_stmt* s, const QString& sales, std::int64_t unit, const QString& mark, std::int64_t kind,
                      std::int64_t number)
    {
        const std::string salesKey = key(platform::clipped(sales)), markKey = key(platform::clipped(mark));
        sqlite3_bind_blob(s, 1, salesKey.data(), int(salesKey.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, unit);
        sqlite3_bind_blob(s, 3, markKey.data(), int(markKey.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 4, kind);
        sqlite3_bind_int64(s, 5, number);
    }

    void readHeader(sqlite3_stmt* s)
    {
        header_.clear();
        for (const char16_t* f : {u"VRSTAPRODAJE", u"OZNAKADOKUMENTA", u"IZDAL"})
            header_.setText(f, text(s, dok_[QString::fromUtf16(f).toStdString()]));
        for (const char16_t* f :
             {u"ENOTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA", u"DATUMDOKUMENTA", u"PARTNER", u"REFERENT"})
            header_.setInteger(f, sqlite3_column_int64(s, dok_[QString::fromUtf16(f).toStdString()]));
    }

    // The header's lines into rows, in the order of their key.
    void gather(reports::RowRule rule, const reports::RowExtras& extras)
    {
        bindIdentity(lines_, header_.text(u"VRSTAPRODAJE"), header_.integer(u"ENOTA"), header_.text(u"OZNAKADOKUMENTA"),
                     header_.integer(u"VRSTAPROMETA"), header_.integer(u"STEVILKADOKUMENTA"));
        int rc;
        while ((rc = sqlite3_step(lines_)) == SQLITE_ROW) {
            line_.clear();
            line_.setInteger(u"VRSTAPROMETA", sqlite3_column_int64(lines_, dokprome_["VRSTAPROMETA"]));
            line_.setInteger(u"ENOTA", sqlite3_column_int64(lines_, dokprome_["ENOTA"]));
            const QString ean = platform::clipped(text(lines_, dokprome_["EAN"]));
            line_.setText(u"EAN", ean);
            line_.setText(u"PROMETNAZALOGO", text(lines_, dokprome_["PROMETNAZALOGO"]));
            line_.setDecimal(u"KOLICINA", decimalAt(lines_, dokprome_["KOLICINA"], 3));
            line_.setDecimal(u"NABAVNACENA", decimalAt(lines_, dokprome_["NABAVNACENA"], 6));
            line_.setDecimal(u"PRODAJNACENABREZDDV", decimalAt(lines_, dokprome_["PRODAJNACENABREZDDV"], 6));
            line_.setDecimal(u"POPUSTIRABATI", decimalAt(lines_, dokprome_["POPUSTIRABATI"], 2));
            line_.setDecimal(u"STOPNJADDV", decimalAt(lines_, dokprome_["STOPNJADDV"], 2));
            const std::string eanKey = key(ean);
            sqlite3_bind_blob(product_q_, 1, eanKey.data(), int(eanKey.size()), SQLITE_TRANSIENT);
            const bool found = sqlite3_step(product_q_) == SQLITE_ROW;
            if (found) {
                product_.clear();
                for (const char16_t* f : {u"EAN", u"KATALOG", u"KRATEKNAZIV", u"DRUGIDELNAZIVA"})
                    product_.setText(f, text(product_q_, artikli_[QString::fromUtf16(f).toStdString()]));
            }
            sqlite3_reset(product_q_);
            reports::fillTurnoverRow(row_, header_, line_, found ? &product_ : nullptr, rule,
                                     reports::RowValues::Computed, extras);
            rows_.push_back(row_);
        }
        sqlite3_reset(lines_);
        check(rc);
    }

    void write()
    {
        exec(work_, "BEGIN");
        check(sqlite3_step(empty_));
        sqlite3_reset(empty_);
        for (const Record& r : rows_) {
            int at = 0;
            auto integer = [&](const char16_t* f) { sqlite3_bind_int64(add_, ++at, r.integer(f)); };
            auto textOf = [&](const char16_t* f) {
                const std::string t = r.text(f).toStdString();
                sqlite3_bind_text(add_, ++at, t.data(), int(t.size()), SQLITE_TRANSIENT);
            };
            auto decimal = [&](const char16_t* f) { sqlite3_bind_int64(add_, ++at, r.decimal(f).toScaledInt64(4)); };
            integer(u"VRSTAPROMETA");
            integer(u"ENOTA");
            textOf(u"EAN");
            integer(u"DATUMDOKUMENTA");
            textOf(u"NABAVAIZDAJA");
            textOf(u"PROMETNAZALOGO");
            textOf(u"KATALOG");
            textOf(u"KRATEKNAZIV");
            integer(u"STEVILKADOKUMENTA");
            textOf(u"PARTNER");
            for (const char16_t* f : {u"KOLICINAPREJEM", u"KOLICINAIZDAJE", u"NABAVNACENA", u"PRODAJNACENABREZDDV",
                                      u"POPUSTIRABATI", u"STOPNJADDV"})
                decimal(f);
            integer(u"VHODSTEVILKADOKUMENTA");
            for (const char16_t* f : {u"ZALOGAKOLICINA", u"NABAVNAVREDNOST", u"PRODAJNAVREDNOST", u"ZALOGAVREDNOST"})
                decimal(f);
            check(sqlite3_step(add_));
            sqlite3_reset(add_);
        }
        exec(work_, "COMMIT");
    }

    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(work_ ? work_ : db_));
    }
    static void exec(sqlite3* db, const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    Record header_, line_, product_, row_;
    sqlite3_stmt *byPartner_ = nullptr, *invoices_ = nullptr, *links_ = nullptr, *note_ = nullptr, *lines_ = nullptr,
                 *product_q_ = nullptr, *partner_ = nullptr;
    std::map<std::string, int> dok_, rac_, link_, dokprome_, artikli_;
    sqlite3* work_ = nullptr;
    sqlite3* stored_ = nullptr;  // the program's private work database
    sqlite3_stmt *empty_ = nullptr, *add_ = nullptr, *sum_ = nullptr, *rows_q_ = nullptr;
    std::vector<Record> rows_;
};

// --- the program ------------------------------------------------------------------------------

const char* procedureOf(TurnoverSource source)
{
    return source == TurnoverSource::AllPartners ? "ProcesVsiPartnerjiPriprava"
                                                 : "ProcesVsiKomercialistiFakturePriprava";
}

int prepare(platform::ui::WindowContext& context, const Case& c, const TurnoverOptions& o)
{
    reports::TurnoverPassResult result;
    report::PassController pass(context.data(), QString::fromLatin1(procedureOf(c.source)),
                                report::ProgressTexts::process(reports::turnoverUserText(c.source)),
                                [&c, &o, &result](report::PassControl& control) {
                                    return reports::prepareTurnover(control, c.source, o, &result);
                                });
    pass.start();
    if (pass.wait() != report::PassOutcome::Completed)
        throw std::runtime_error(std::string("the preparation did not complete: ") + c.name);
    return int(result.rows);
}

// The program's rows read back (not timed): count and sums, as the floor sums them.
std::string programRows(platform::ui::WindowContext& context)
{
    platform::data::FileAccess& work = *context.data().file(reports::kTurnoverFile);
    bench::require(work.open(), "opening the work rows");
    std::int64_t rows = 0;
    Decimal sales, earnings;
    for (platform::data::Status s = work.setToStart();
         s == platform::data::Status::Ok && (s = work.next()) == platform::data::Status::Ok;) {
        ++rows;
        sales += work.record().decimal(u"PRODAJNAVREDNOST");
        earnings += work.record().decimal(u"ZALOGAVREDNOST");
    }
    (void)work.close();
    return std::to_string(rows) + "/" + std::to_string(sales.toScaledInt64(4)) + "/" +
           std::to_string(earnings.toScaledInt64(4));
}

// The ranking of partners over the prepared rows: the program's own preparation
// (PripravaLestvicePartnerjev), run as its report runs it, on the pass's worker in one
// consistent read.
reports::RankingPrint programRanking(platform::ui::WindowContext& context)
{
    TurnoverOptions o;
    auto into = std::make_shared<reports::RankingPrint>();
    const report::ProcessProcedure p = reports::rankingPreparation(reports::RankingOf::Partners, o, into);
    report::PassController pass(context.data(), p.procedure, p.progress, p.run);
    pass.setReads(p.reads);
    pass.start();
    if (pass.wait() != report::PassOutcome::Completed)
        throw std::runtime_error("the ranking's preparation did not complete");
    return std::move(*into);
}

// A ranking's lines, every field, and its totals, to compare.
std::string rankingText(const reports::RankingPrint& ranking)
{
    std::string out = std::to_string(ranking.lines.size()) + " lines, " + ranking.sales.toString() + "/" +
                      ranking.earnings.toString();
    for (const auto& l : ranking.lines)
        out += "\n" + std::to_string(l.place) + " " + std::to_string(l.code) + " " + l.name.toStdString() + "|" +
               l.name2.toStdString() + " " + l.sales.toString() + " " + l.earnings.toString() + " " +
               (l.share ? l.share->toString() : "-");
    return out;
}

void measure(const QString& dataFolder, int invoices, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    QTemporaryDir scratch;
    const DayNumber start = firstDay(), end = start + kDays - 1;
    const DayNumber middle = platform::dayFromCivil(2024, 6, 1);
    const Case cases[] = {
        {"partners: a month", TurnoverSource::AllPartners, middle, middle + 29},
        {"partners: a year", TurnoverSource::AllPartners, middle, middle + 364},
        {"partners: three years", TurnoverSource::AllPartners, start, end},
        {"invoiced: a month", TurnoverSource::RepresentativeInvoices, middle, middle + 29},
        {"invoiced: a year", TurnoverSource::RepresentativeInvoices, middle, middle + 364},
        {"invoiced: three years", TurnoverSource::RepresentativeInvoices, start, end},
    };
    auto context = folder.windowContext(QStringLiteral("bench"));
    bench::DataContext floorData(folder.data());
    Floor floor(folder.database, floorData, scratch.filePath(QStringLiteral("floor.sqlite")));

    std::printf("%-8s %-24s %8s %11s %11s %7s %8s\n", "invoices", "case", "rows", "prog_us", "floor_us", "ratio",
                "us/row");
    auto line = [invoices](const char* name, int rows, double p, double f) {
        std::printf("%-8d %-24s %8d %11.0f %11.0f %7.2f %8.2f\n", invoices, name, rows, p, f, f > 0 ? p / f : 0,
                    rows > 0 ? p / rows : 0);
        std::fflush(stdout);
    };
    const bool rankingOnly = qEnvironmentVariableIntValue("ZV_BENCH_RANKING_ONLY") != 0;
    for (const Case& c : cases) {
        const bool ranks = c.source == TurnoverSource::AllPartners && c.from == start;
        if (rankingOnly && !ranks)
            continue;
        TurnoverOptions o;
        o.unit = 1;
        o.from = c.from;
        o.to = c.to;
        std::vector<double> program, floorTimes;
        int rows = 0;
        for (int r = 0; r < (rankingOnly ? 1 : repeat); ++r) {
            program.push_back(bench::micros([&] { rows = prepare(*context, c, o); }));
            floorTimes.push_back(bench::micros([&] { (void)floor.run(c, o); }));
        }
        if (floor.written() != programRows(*context))
            throw std::runtime_error(std::string("the program and the floor wrote other rows: ") + c.name);
        line(c.name, rows, bench::median(program), bench::median(floorTimes));
        if (ranks) {
            const QString workDatabase =
                QDir(context->data().privateFolder()).filePath(QString::fromLatin1(platform::data::kDatabaseFileName));
            std::vector<double> ranked, floorRanked;
            reports::RankingPrint programRanks, floorRanks;
            for (int r = 0; r < repeat; ++r) {
                ranked.push_back(bench::micros([&] { programRanks = programRanking(*context); }));
                floorRanked.push_back(bench::micros([&] { floorRanks = floor.rank(workDatabase); }));
            }
            const std::string programText = rankingText(programRanks), floorText = rankingText(floorRanks);
            if (programText != floorText)
                throw std::runtime_error("the program and the floor ranked otherwise:\n" + programText.substr(0, 2000) +
                                         "\n---\n" + floorText.substr(0, 2000));
            line("ranking: three years", rows, bench::median(ranked), bench::median(floorRanked));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const std::vector<int> sizes = argc > 1 ? std::vector<int>{std::max(1000, std::atoi(argv[1]))}
                                                : bench::sizesFrom("ZV_BENCH_INVOICES", "10000,40000");
        const bool measured = bench::measureEachSize(
            sizes, "invoices", qEnvironmentVariable("ZV_BENCH_TURNOVER_FOLDER"), bench::turnoverfolder::keptName,
            bench::turnoverfolder::fill, [&](const QString& data, int invoices) { measure(data, invoices, repeat); });
        return measured ? 0 : 1;
    });
}
