// Invoice payments on a folder of invoices of five lines each and 1.6 payments per
// invoice on average (none, one, two, two, three in turn), kind 51 in two warehouses,
// over three years:
// - IzpisPlacilRacunovPoDatumu: the preparation and the page model (one run), the pages
//   to a PDF file, and the peak memory of the process;
// - PregledPlacilRacunov (headless): opening with its totals over every invoice,
//   100 × Page Down, a highlight move (the lines and payments of the next invoice, with
//   the products, units and salespeople their columns look up; ten moves timed), and
//   the totals after a payment added through the form (the window's first, and a second).
// Beside each, the floor: plain SQLite (C API, prepared statements, a connection of its
// own) reading the same invoices with their lines and payments and computing the same
// figures in the exact decimal type (for the report: each customer read once, the same
// work rows written to a private database in one transaction and read back in their
// key's order; after a payment: the form's payment row written again with every column
// in one transaction with the read of its invoice (the first payment prepares that write,
// as the window's does), then what the list reads again: the
// invoice's payments with their salespeople, the invoice's row with its customer and
// figures); the PDF beside the report engine's pass alone, and beside plain QPdfWriter
// drawing the same pages (bench/pdffloor.h: texts in their rectangles, fonts, rules;
// into another file right after the PDF, in the same run).
// Printed: median times and their ratios.
//
//   bench_payments                          ZV_BENCH_INVOICES=50000 (comma-separated sizes)
//   ZV_BENCH_REPEAT=3                       runs per figure (the median is printed)
//   ZV_BENCH_PAYMENTS_FOLDER=/tmp/zv-bench-payments   where the folders are kept
//   ZV_BENCH_READS=live                     the preparation reads fresh rows, not one state

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "invoices/paidunpaidreport.h"
#include "invoices/paymentlist.h"
#include "invoices/payments.h"
#include "largefolder.h"
#include "pdffloor.h"
#include "platform/core/text.h"
#include "platform/data/storeformat.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/ui/form.h"
#include "sqlitefloor.h"

using platform::Decimal;
using platform::DayNumber;
using platform::data::DataContext;
using platform::data::Record;
using platform::ui::WindowContext;

namespace {

constexpr int kLines = 5;
constexpr int kPage = 20;
constexpr int kPageDowns = 100;
constexpr int kMoves = 10;  // highlight moves timed together (one is too short to time alone)
constexpr int kPartners = 2'000;

int paymentsOf(int invoice)
{
    static constexpr int kCounts[] = {0, 1, 2, 2, 3};
    return kCounts[invoice % 5];
}

// --- the folder -----------------------------------------------------------------------------

bool fill(DataContext& context, int invoices, DayNumber today)
{
    const auto dateOf = [&](int i) { return today - 3 * 365 + DayNumber(i * 3LL * 365 / invoices); };
    const auto key = [](int i) { return bench::InvoiceKey{QStringLiteral("V"), 51, 1 + i, 1 + i % 2}; };
    int payments = 0;
    std::vector<std::pair<int, int>> paymentOf;  // invoice, instalment
    for (int i = 0; i < invoices; ++i)
        for (int k = 0; k < paymentsOf(i); ++k)
            paymentOf.push_back({i, k});
    payments = int(paymentOf.size());
    return bench::addRecords(context, "SFPARTN", kPartners,
                             [](Record& r, int i) {
                                 r.setInteger(u"SIFRA", bench::kFirstPartner + i);
                                 r.setText(u"NAZIV", QStringLiteral("KUPEC %1 ČŠŽ d.o.o.").arg(i));
                                 r.setText(u"POSTNASTEVILKA", QString::number(1000 + i % 9000));
                                 r.setText(u"KRAJ", QStringLiteral("Kraj %1").arg(i % 500));
                                 r.setText(u"DDV", QStringLiteral("D"));
                             }) &&
           bench::addRecords(context, "RACUNI", invoices,
                             [&](Record& r, int i) {
                                 bench::setInvoice(r, key(i), dateOf(i), bench::kFirstPartner + (i * 31LL) % kPartners);
                                 r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
                                 r.setText(u"NACINPLACILA", QStringLiteral("B"));
                                 r.setDecimal(u"PREDPLACILO", i % 10 == 0 ? Decimal(10) : Decimal());
                                 r.setDecimal(u"ZAMUDNEOBRESTI", i % 20 == 0 ? Decimal::fromScaled(250, 2) : Decimal());
                             }) &&
           bench::addRecords(context, "RACPROME", invoices * kLines,
                             [&](Record& r, int j) {
                                 const int i = j / kLines;
                                 bench::setInvoiceLine(r, key(i), 1 + j % kLines, j % 1000);
                                 r.setDecimal(u"KOLICINA", Decimal(1 + j % 7));
                                 r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(100'000 + (j * 7919LL) % 900'000, 4));
                                 r.setDecimal(u"POPUSTIRABATI", Decimal(j % 4 == 0 ? 5 : 0));
                                 r.setDecimal(u"STOPNJADDV", j % 2 ? Decimal(22) : Decimal::fromScaled(95, 1));
                                 r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
                                 bench::setLineSource(r, QStringLiteral("F"), 51, 1 + i, 1 + i % 2, 1 + j % kLines);
                             }) &&
           bench::addRecords(context, "PLRACFIN", payments, [&](Record& r, int p) {
               const auto [i, k] = paymentOf[std::size_t(p)];
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
               r.setInteger(u"VRSTAPROMETA", 51);
               r.setInteger(u"STEVILKARACUNA", 1 + i);
               r.setInteger(u"ENOTA", 1 + i % 2);
               r.setDay(u"DATUMPLACILA", dateOf(i) + 10 + 15 * k);
               r.setDay(u"DATUMKNJIZENJA", dateOf(i) + 10 + 15 * k);
               r.setInteger(u"REFERENT", 1);
               r.setText(u"NACINPLACILA", k == 2 ? QStringLiteral("D") : QStringLiteral("B"));
               r.setDecimal(u"ZNESEKPLACILA", Decimal::fromScaled(5000 + (p * 104'729LL) % 50'000, 2));
           });
}

// --- the floor -------------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    explicit Floor(const QString& database) : SqliteFloor(database, Access::ReadWrite)
    {
        const std::string nc = platform::data::storeformat::kSortKeyNoCasePrefix;
        const std::string sales = "\"" + nc + "VRSTAPRODAJE\"", mark = "\"" + nc + "OZNAKADOKUMENTA\"";
        // The invoice's identity as the keys hold it: the text parts by their sort keys.
        const std::string identity = sales + " = ?1 AND " + mark + " = ?2 AND \"VRSTAPROMETA\" = ?3";
        lines_ = prepare("SELECT * FROM \"RACPROME\" WHERE " + identity +
                         " AND \"STEVILKADOKUMENTA\" = ?4 ORDER BY \"POSTAVKADOKUMENTA\"");
        payments_ = prepare("SELECT * FROM \"PLRACFIN\" WHERE " + identity +
                            " AND \"STEVILKARACUNA\" = ?4 ORDER BY \"DATUMPLACILA\", \"zv_row\"");
        partner_ = prepare("SELECT * FROM \"SFPARTN\" WHERE \"SIFRA\" = ?1 LIMIT 1");
        byDate_ = prepare("SELECT * FROM \"RACUNI\" ORDER BY " + sales + ", \"DATUMDOKUMENTA\", \"ENOTA\", " + mark +
                          ", \"VRSTAPROMETA\", \"STEVILKADOKUMENTA\"");
        kind_ = prepare("SELECT * FROM \"RACUNI\" WHERE " + identity + " ORDER BY \"STEVILKADOKUMENTA\"");
        last_ = prepare("SELECT * FROM \"RACUNI\" WHERE " + identity +
                        " ORDER BY \"STEVILKADOKUMENTA\" DESC LIMIT " + std::to_string(kPage));
        after_ = prepare("SELECT * FROM \"RACUNI\" WHERE " + identity +
                         " AND \"STEVILKADOKUMENTA\" > ?4 ORDER BY \"STEVILKADOKUMENTA\" LIMIT " + std::to_string(kPage));
        one_ = prepare("SELECT * FROM \"RACUNI\" WHERE " + identity + " AND \"STEVILKADOKUMENTA\" = ?4");
        lastPayment_ = prepare("SELECT max(\"zv_row\") FROM \"PLRACFIN\"");
        // What the highlighted invoice's sub-lists look up: each line's product (its
        // unit and catalogue mark) and its unit's name, each payment's salesperson.
        product_ = prepare("SELECT * FROM \"ARTIKLI\" WHERE \"" + nc + "EAN\" = ?1 LIMIT 1");
        unit_ = prepare("SELECT * FROM \"SFEM\" WHERE \"SIFRAEM\" = ?1 LIMIT 1");
        rep_ = prepare("SELECT * FROM \"SFPRODAJ\" WHERE \"SIFRA\" = ?1 LIMIT 1");
        // The sort keys of "V" and "F" as the store keeps them (read once).
        sqlite3_stmt* keys = prepare("SELECT " + sales + ", " + mark + " FROM \"RACUNI\" LIMIT 1");
        if (sqlite3_step(keys) == SQLITE_ROW) {
            salesKey_.assign(static_cast<const char*>(sqlite3_column_blob(keys, 0)), std::size_t(sqlite3_column_bytes(keys, 0)));
            markKey_.assign(static_cast<const char*>(sqlite3_column_blob(keys, 1)), std::size_t(sqlite3_column_bytes(keys, 1)));
        }
        sqlite3_reset(keys);
        for (sqlite3_stmt* s : {lines_, payments_, kind_, last_, after_, one_}) {
            sqlite3_bind_blob(s, 1, salesKey_.data(), int(salesKey_.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(s, 2, markKey_.data(), int(markKey_.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 3, 51);
        }
        number_ = columnOf("RACUNI", "STEVILKADOKUMENTA");
        partnerColumn_ = columnOf("RACUNI", "PARTNER");
        due_ = columnOf("RACUNI", "DATUMVALUTE");
        prepayment_ = columnOf("RACUNI", "PREDPLACILO");
        interest_ = columnOf("RACUNI", "ZAMUDNEOBRESTI");
        quantity_ = columnOf("RACPROME", "KOLICINA");
        price_ = columnOf("RACPROME", "PRODAJNACENABREZDDV");
        discount_ = columnOf("RACPROME", "POPUSTIRABATI");
        rate_ = columnOf("RACPROME", "STOPNJADDV");
        reverse_ = columnOf("RACPROME", "STOPNJADDVOBR");
        amount_ = columnOf("PLRACFIN", "ZNESEKPLACILA");
        paidOn_ = columnOf("PLRACFIN", "DATUMPLACILA");
        ean_ = columnOf("RACPROME", "EAN");
        sales_ = columnOf("RACUNI", "VRSTAPRODAJE");
        mark_ = columnOf("RACUNI", "OZNAKADOKUMENTA");
        kindColumn_ = columnOf("RACUNI", "VRSTAPROMETA");
        unitColumn_ = columnOf("RACUNI", "ENOTA");
        date_ = columnOf("RACUNI", "DATUMDOKUMENTA");
        partnerName_ = columnOf("SFPARTN", "NAZIV");
        partnerPost_ = columnOf("SFPARTN", "POSTNASTEVILKA");
        partnerTown_ = columnOf("SFPARTN", "KRAJ");
        productUnit_ = columnOf("ARTIKLI", "MERSKAENOTA");
        paymentRep_ = columnOf("PLRACFIN", "REFERENT");
    }

    ~Floor()
    {
        for (sqlite3_value* v : payment_)
            sqlite3_value_free(v);
        for (sqlite3_stmt* s : {empty_, add_, readWork_})
            sqlite3_finalize(s);
        sqlite3_close(work_);
    }

    // The report's work rows go to a private database with TmpPrint's columns and keys,
    // the keys' text parts indexed by their sort keys in hidden columns as the store
    // keeps them (each row writes them too).
    void openWork(const QString& path, const platform::data::Dictionary& dictionary)
    {
        using namespace platform::data;
        check(sqlite3_open_v2(path.toUtf8().constData(), &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        const FileDef& def = *dictionary.find(QStringLiteral("TmpPrint"));
        const auto name = [](std::string_view v) { return QString::fromUtf8(v.data(), qsizetype(v.size())); };
        QStringList columns;
        for (const FieldDef& f : def.fields)
            columns << name(f.name) + (f.type == FieldType::Text ? QStringLiteral(" TEXT NOT NULL DEFAULT ''")
                                                                 : QStringLiteral(" NOT NULL DEFAULT 0"));
        QStringList indexes;
        for (const KeyDef& key : def.keys) {
            QStringList parts;
            for (const KeyPart& part : key.parts) {
                const Collation c = key.noCase ? Collation::SlovenianNoCase : Collation::Slovenian;
                const QString column = storeformat::sortKeyColumn(name(part.field), c);
                if (std::none_of(sortKeys_.begin(), sortKeys_.end(), [&](const auto& k) { return k.column == column; })) {
                    sortKeys_.push_back({column, name(part.field), c});
                    columns << column + QStringLiteral(" BLOB NOT NULL DEFAULT x''");
                }
                parts << column;
            }
            indexes << parts.join(u',');
        }
        exec(work_, QStringLiteral("CREATE TABLE tmpprint (%1)").arg(columns.join(u',')).toUtf8().constData());
        for (int k = 0; k < indexes.size(); ++k)
            exec(work_, QStringLiteral("CREATE INDEX tmpprint_%1 ON tmpprint (%2)").arg(k + 1).arg(indexes[k]).toUtf8().constData());
        empty_ = bench::prepare(work_, "DELETE FROM tmpprint");
        QStringList inserted = {QStringLiteral("SIFRA1"), QStringLiteral("SIFRA2"), QStringLiteral("SIFRA3")};
        for (int i = 1; i <= 13; ++i)
            inserted << QStringLiteral("VREDNOST%1").arg(i);
        inserted << QStringLiteral("OPIS1") << QStringLiteral("OPIS2");
        for (SortKey& k : sortKeys_) {
            k.value = int(inserted.indexOf(k.field));  // the bound value it is the key of; -1: blank
            inserted << k.column;
        }
        add_ = bench::prepare(work_, QStringLiteral("INSERT INTO tmpprint (%1) VALUES (%2)")
                                         .arg(inserted.join(u','), QStringList(inserted.size(), QStringLiteral("?")).join(u','))
                                         .toUtf8()
                                         .constData());
        readWork_ = bench::prepare(work_, (QStringLiteral("SELECT * FROM tmpprint ORDER BY ") + indexes.front()).toUtf8().constData());
    }

    // The report's pass: every invoice by date with its customer (read once per pass)
    // and figures, each a work row written in one transaction; then the work rows read
    // back in their key's order, as the report's pages read them.
    invoices::PaymentTotals report(DayNumber today)
    {
        invoices::PaymentTotals t;
        customers_.clear();
        exec(work_, "BEGIN");
        check(sqlite3_step(empty_));
        sqlite3_reset(empty_);
        int rc;
        std::int64_t done = 0;
        while ((rc = sqlite3_step(byDate_)) == SQLITE_ROW) {
            copyRow(byDate_, cells_);
            const std::int64_t code = sqlite3_column_int64(byDate_, partnerColumn_);
            auto [customer, added] = customers_.try_emplace(code);
            if (added) {
                sqlite3_bind_int64(partner_, 1, code);
                if (sqlite3_step(partner_) == SQLITE_ROW) {
                    copyRow(partner_, related_);
                    customer->second = {text(partner_, partnerName_) + ", " + text(partner_, partnerPost_) + "  " +
                                            text(partner_, partnerTown_),
                                        text(partner_, partnerName_)};
                }
                sqlite3_reset(partner_);
            }
            const invoices::InvoiceFigures f = figures(byDate_, today);
            t.add(f);
            const std::string sequence = std::to_string(++done);
            const std::string texts[] = {std::string(std::size_t(std::max<int>(0, 10 - int(sequence.size()))), '0') +
                                             sequence,
                                         text(byDate_, sales_), text(byDate_, mark_)};
            for (int i = 0; i < 3; ++i)
                sqlite3_bind_text(add_, i + 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
            const Decimal values[] = {Decimal(sqlite3_column_int64(byDate_, kindColumn_)),
                                      Decimal(sqlite3_column_int64(byDate_, number_)),
                                      Decimal(sqlite3_column_int64(byDate_, unitColumn_)),
                                      Decimal(code),
                                      Decimal(sqlite3_column_int64(byDate_, date_)),
                                      Decimal(sqlite3_column_int64(byDate_, due_)),
                                      f.value,
                                      f.paid,
                                      f.open,
                                      Decimal(f.lastPayment),
                                      Decimal(f.daysLate),
                                      f.prepayment,
                                      f.interest};
            for (int i = 0; i < 13; ++i)
                sqlite3_bind_int64(add_, i + 4, values[i].toScaledInt64(6));
            sqlite3_bind_text(add_, 17, customer->second.first.data(), int(customer->second.first.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(add_, 18, customer->second.second.data(), int(customer->second.second.size()),
                              SQLITE_STATIC);
            for (std::size_t k = 0; k < sortKeys_.size(); ++k) {
                const int v = sortKeys_[k].value;
                const std::string& bound = v >= 0 && v < 3 ? texts[v]
                                           : v == 16       ? customer->second.first
                                           : v == 17       ? customer->second.second
                                                           : blank_;
                const QByteArray key =
                    platform::data::storeformat::sortKeyOf(QString::fromStdString(bound), sortKeys_[k].collation);
                sqlite3_bind_blob(add_, 19 + int(k), key.constData(), int(key.size()), SQLITE_TRANSIENT);
            }
            check(sqlite3_step(add_));
            sqlite3_reset(add_);
        }
        check(rc);
        sqlite3_reset(byDate_);
        exec(work_, "COMMIT");
        while ((rc = sqlite3_step(readWork_)) == SQLITE_ROW)
            copyRow(readWork_, cells_);
        check(rc);
        sqlite3_reset(readWork_);
        return t;
    }
    // The list's totals: every invoice of the kind.
    invoices::PaymentTotals totals(DayNumber today)
    {
        invoices::PaymentTotals t;
        int rc;
        while ((rc = sqlite3_step(kind_)) == SQLITE_ROW)
            t.add(figures(kind_, today));
        check(rc);
        sqlite3_reset(kind_);
        return t;
    }
    // The invoices ordered by their open amount: every invoice's figures in one pass, the
    // numbers sorted by it (then by number); the first page of them.
    std::vector<std::int64_t> byOpenAmount(DayNumber today)
    {
        std::vector<std::pair<Decimal, std::int64_t>> open;
        int rc;
        while ((rc = sqlite3_step(kind_)) == SQLITE_ROW)
            open.emplace_back(figures(kind_, today).open, sqlite3_column_int64(kind_, number_));
        check(rc);
        sqlite3_reset(kind_);
        std::sort(open.begin(), open.end());
        std::vector<std::int64_t> first;
        for (std::size_t i = 0; i < open.size() && i < std::size_t(kPage); ++i)
            first.push_back(open[i].second);
        return first;
    }
    // The list's last page, each row with its customer and figures.
    void lastPage(DayNumber today) { lastNumber_ = page(last_, today); }
    void pageDown(DayNumber today)
    {
        sqlite3_bind_int64(after_, 4, lastNumber_);
        if (const std::int64_t n = page(after_, today); n != 0)
            lastNumber_ = n;
    }
    // One invoice's figures (the highlight's lines and payments, or a changed invoice).
    invoices::InvoiceFigures invoice(std::int64_t number, DayNumber today)
    {
        sqlite3_bind_int64(one_, 4, number);
        invoices::InvoiceFigures f;
        if (sqlite3_step(one_) == SQLITE_ROW)
            f = figures(one_, today);
        sqlite3_reset(one_);
        return f;
    }
    // A highlight move: the invoice, its lines as the lines' list shows them (every
    // column, each line's product and unit), its payments with their salesperson, and
    // its figures from those lines and payments.
    invoices::InvoiceFigures highlight(std::int64_t number, DayNumber today)
    {
        sqlite3_bind_int64(one_, 4, number);
        invoices::InvoiceFigures f;
        if (sqlite3_step(one_) == SQLITE_ROW) {
            copyRow(one_, cells_);
            f = figures(one_, today, Lookups::Shown);
        }
        sqlite3_reset(one_);
        return f;
    }
    void startPaging(std::int64_t number) { lastNumber_ = number; }
    // The row id of the payment added last (not timed).
    std::int64_t lastPaymentRow()
    {
        std::int64_t row = 0;
        if (sqlite3_step(lastPayment_) == SQLITE_ROW)
            row = sqlite3_column_int64(lastPayment_, 0);
        sqlite3_reset(lastPayment_);
        return row;
    }
    // The payment the program's form wrote after row `after`: its values kept for the
    // floor's own write, the row itself taken away so that the floor writes into the
    // folder as the form found it (not timed).
    void takePayment(std::int64_t after)
    {
        std::string columns, marks;
        for (const std::string& name : columnNames("PLRACFIN")) {
            if (name == "zv_row")
                continue;
            columns += (columns.empty() ? "\"" : ", \"") + name + "\"";
            marks += marks.empty() ? "?" : ", ?";
        }
        addPaymentSql_ = "INSERT INTO \"PLRACFIN\" (" + columns + ") VALUES (" + marks + ")";
        for (sqlite3_value* v : payment_)
            sqlite3_value_free(v);
        payment_.clear();
        query("SELECT " + columns + " FROM \"PLRACFIN\" WHERE \"zv_row\" > " + std::to_string(after),
              [this](sqlite3_stmt* s) {
                  for (int i = 0; i < sqlite3_column_count(s); ++i)
                      payment_.push_back(sqlite3_value_dup(sqlite3_column_value(s, i)));
              });
        if (payment_.empty())
            throw std::runtime_error("the form wrote no payment");
        exec(handle(), ("DELETE FROM \"PLRACFIN\" WHERE \"zv_row\" > " + std::to_string(after)).c_str());
    }
    // What the form and the list do after a payment added to invoice `number`: in one
    // transaction the invoice read and the payment written (every column, as the form
    // writes it); then the invoice's payments read again with their salespeople (the
    // payments' list), and the invoice's row read again with its customer and figures
    // (the totals take them).
    void afterPayment(std::int64_t number, DayNumber today)
    {
        // The first payment prepares its write, as the window's first payment does.
        sqlite3_stmt* addPayment = prepare(addPaymentSql_);
        exec(handle(), "BEGIN IMMEDIATE");
        sqlite3_bind_int64(one_, 4, number);
        const bool found = sqlite3_step(one_) == SQLITE_ROW;
        if (found)
            copyRow(one_, cells_);
        sqlite3_reset(one_);
        if (!found)
            throw std::runtime_error("the floor found no invoice to pay");
        for (std::size_t i = 0; i < payment_.size(); ++i)
            sqlite3_bind_value(addPayment, int(i) + 1, payment_[i]);
        check(sqlite3_step(addPayment));
        sqlite3_reset(addPayment);
        exec(handle(), "COMMIT");
        sqlite3_bind_int64(payments_, 4, number);
        int rc;
        while ((rc = sqlite3_step(payments_)) == SQLITE_ROW) {
            copyRow(payments_, lineCells_);
            sqlite3_bind_int64(rep_, 1, sqlite3_column_int64(payments_, paymentRep_));
            (void)lookUp(rep_);
        }
        check(rc);
        sqlite3_reset(payments_);
        sqlite3_bind_int64(one_, 4, number);
        if (sqlite3_step(one_) == SQLITE_ROW) {
            copyRow(one_, cells_);
            sqlite3_bind_int64(partner_, 1, sqlite3_column_int64(one_, partnerColumn_));
            (void)lookUp(partner_);
            (void)figures(one_, today);
        }
        sqlite3_reset(one_);
    }

private:
    std::int64_t page(sqlite3_stmt* s, DayNumber today)
    {
        std::int64_t last = 0;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            copyRow(s, cells_);
            last = std::max<std::int64_t>(last, sqlite3_column_int64(s, number_));
            sqlite3_bind_int64(partner_, 1, sqlite3_column_int64(s, partnerColumn_));
            if (sqlite3_step(partner_) == SQLITE_ROW)
                copyRow(partner_, cells_);
            sqlite3_reset(partner_);
            (void)figures(s, today);
        }
        check(rc);
        sqlite3_reset(s);
        return last;
    }
    // Whether the lines and payments read are shown (every column copied, their related
    // records looked up) or only summed.
    enum class Lookups { None, Shown };

    // The first row of a bound lookup, copied; false when there is none.
    bool lookUp(sqlite3_stmt* s)
    {
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        if (found)
            copyRow(s, related_);
        sqlite3_reset(s);
        return found;
    }

    invoices::InvoiceFigures figures(sqlite3_stmt* header, DayNumber today, Lookups lookups = Lookups::None)
    {
        const std::int64_t number = sqlite3_column_int64(header, number_);
        amounts_.clear();
        sqlite3_bind_int64(lines_, 4, number);
        int rc;
        while ((rc = sqlite3_step(lines_)) == SQLITE_ROW) {
            amounts_.push_back({.quantity = decimalAt(lines_, quantity_, 3),
                                .price = decimalAt(lines_, price_, 6),
                                .discount = decimalAt(lines_, discount_, 2),
                                .rate = decimalAt(lines_, rate_, 2),
                                .reverseRate = decimalAt(lines_, reverse_, 2)});
            if (lookups == Lookups::Shown) {
                copyRow(lines_, lineCells_);
                const QByteArray ean =
                    platform::sortKeySlovenianNoCase(QString::fromStdString(text(lines_, ean_)).trimmed());
                sqlite3_bind_blob(product_, 1, ean.constData(), int(ean.size()), SQLITE_STATIC);
                if (lookUp(product_)) {
                    sqlite3_bind_int64(unit_, 1, std::stoll("0" + related_[std::size_t(productUnit_)]));
                    (void)lookUp(unit_);
                }
            }
        }
        check(rc);
        sqlite3_reset(lines_);
        paid_.clear();
        sqlite3_bind_int64(payments_, 4, number);
        while ((rc = sqlite3_step(payments_)) == SQLITE_ROW) {
            paid_.push_back({decimalAt(payments_, amount_, 2), DayNumber(sqlite3_column_int64(payments_, paidOn_))});
            if (lookups == Lookups::Shown) {
                copyRow(payments_, lineCells_);
                sqlite3_bind_int64(rep_, 1, sqlite3_column_int64(payments_, paymentRep_));
                (void)lookUp(rep_);
            }
        }
        check(rc);
        sqlite3_reset(payments_);
        const invoices::InvoiceTerms terms{decimalAt(header, prepayment_, 2), decimalAt(header, interest_, 2),
                                           DayNumber(sqlite3_column_int64(header, due_))};
        return invoices::invoiceFigures(amounts_, paid_, terms, today);
    }

    sqlite3_stmt *lines_ = nullptr, *payments_ = nullptr, *partner_ = nullptr, *byDate_ = nullptr, *kind_ = nullptr,
                 *last_ = nullptr, *after_ = nullptr, *one_ = nullptr, *lastPayment_ = nullptr, *product_ = nullptr,
                 *unit_ = nullptr, *rep_ = nullptr;
    std::string salesKey_, markKey_;
    int number_ = 0, partnerColumn_ = 0, due_ = 0, prepayment_ = 0, interest_ = 0, quantity_ = 0, price_ = 0,
        discount_ = 0, rate_ = 0, reverse_ = 0, amount_ = 0, paidOn_ = 0, ean_ = 0, productUnit_ = 0, paymentRep_ = 0,
        sales_ = 0, mark_ = 0, kindColumn_ = 0, unitColumn_ = 0, date_ = 0, partnerName_ = 0, partnerPost_ = 0,
        partnerTown_ = 0;
    sqlite3* work_ = nullptr;
    sqlite3_stmt *empty_ = nullptr, *add_ = nullptr, *readWork_ = nullptr;
    // A hidden sort-key column of the work rows: the field it orders, the bound value
    // (its place among the inserted ones, -1 a blank) whose key it holds.
    struct SortKey {
        QString column;
        QString field;
        platform::data::Collation collation = platform::data::Collation::Slovenian;
        int value = -1;
    };
    std::vector<SortKey> sortKeys_;
    const std::string blank_;
    std::map<std::int64_t, std::pair<std::string, std::string>> customers_;  // the texts of a customer by code
    std::int64_t lastNumber_ = 0;

    void exec(sqlite3* db, const char* sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    std::vector<invoices::AmountLine> amounts_;
    std::vector<invoices::PaymentLine> paid_;
    std::vector<std::string> cells_, lineCells_, related_;
    std::string addPaymentSql_;
    std::vector<sqlite3_value*> payment_;  // the form's payment, every column but the row id
};

// --- measuring ---------------------------------------------------------------------------------

using bench::micros;

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

using bench::Figure;

// Every cell of the list's page, as the window shows it.
void shown(platform::ui::ListController& list) { bench::showCells(list); }

void measure(const QString& dataFolder, int invoices, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    const QString& database = folder.database;
    const DayNumber today = platform::today();
    invoices::fixFiguresToday(today);
    QTemporaryDir out;

    Figure report, pdf, pdfPlain, open, pageDowns, highlight, afterPayment, afterSecond, byOpen;
    long reportPeak = 0;
    for (int r = 0; r < repeat; ++r) {
        WindowContext context(folder.data(), QStringLiteral("bench"));
        Floor floor(database);
        floor.openWork(out.filePath(QStringLiteral("floor-%1.sqlite").arg(r)), folder.data().dictionary());

        // The report by date: preparation and page model, then the PDF.
        platform::report::PageModel pages;
        const long before = peakKiB();
        report.program.push_back(micros([&] {
            platform::report::ProcessProcedure preparation =
                invoices::paidUnpaidPreparation(invoices::PaidUnpaidReport::ByDate, 0);
            platform::report::ReportProcedure print = invoices::paidUnpaidReport(invoices::PaidUnpaidReport::ByDate, 0);
            preparation.reads = bench::passReadsFromEnvironment();
            platform::report::ReportRun run(context, {std::move(preparation)}, std::move(print));
            run.setPresenter([&pages](const platform::report::PageModel& p, const platform::report::ReportProcedure&,
                                      QWidget*, platform::ui::Continuation done) {
                pages = p;
                done(platform::ui::Response::Completed);
            });
            run.start();
            while (!run.isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }));
        reportPeak = std::max(reportPeak, peakKiB() - before);
        invoices::PaymentTotals floorTotals;
        report.floor.push_back(micros([&] { floorTotals = floor.report(today); }));
        if (floorTotals.invoices != invoices)
            throw std::runtime_error("the floor read another number of invoices");
        pdf.program.push_back(micros([&] {
            if (!platform::report::writePdf(pages, out.filePath(QStringLiteral("placila.pdf"))))
                throw std::runtime_error("the PDF cannot be written");
        }));
        pdf.floor.push_back(report.program.back());
        pdfPlain.program.push_back(pdf.program.back());
        pdfPlain.floor.push_back(
            micros([&] { bench::plainPdf(pages, out.filePath(QStringLiteral("placila-plain.pdf"))); }));

        // The payments list.
        shell::DocumentContext c;
        c.vrstaProdaje = QStringLiteral("V");
        c.oznakaDokumenta = QStringLiteral("F");
        c.vrstaPrometa = 51;
        c.enota = 1;
        c.copyInto(context.values);
        auto list = std::make_unique<invoices::PaymentList>(context);
        invoices::PaymentTotals listTotals;
        open.program.push_back(micros([&] {
            if (!list->open())
                throw std::runtime_error("the list cannot be opened");
            list->invoices().setPageSize(kPage);
            shown(list->invoices());
            list->waitForTotals();
            listTotals = list->totals().value_or(invoices::PaymentTotals{});
        }));
        open.floor.push_back(micros([&] {
            floor.lastPage(today);
            floorTotals = floor.totals(today);
        }));
        if (!(listTotals == floorTotals))
            throw std::runtime_error("the list and the floor show other totals");
        list->invoices().home();
        floor.startPaging(0);
        pageDowns.program.push_back(micros([&] {
            for (int i = 0; i < kPageDowns; ++i) {
                list->invoices().pageDown();
                shown(list->invoices());
            }
        }));
        pageDowns.floor.push_back(micros([&] {
            for (int i = 0; i < kPageDowns; ++i)
                floor.pageDown(today);
        }));
        std::vector<std::int64_t> moved;  // the invoices highlighted, in turn
        highlight.program.push_back(micros([&] {
                                        for (int i = 0; i < kMoves; ++i) {
                                            list->invoices().down();
                                            shown(list->lines());
                                            shown(list->payments());
                                            (void)list->highlightedFigures();
                                        }
                                    }) /
                                    kMoves);
        for (int i = 0; i < kMoves; ++i) {
            list->invoices().highlight(list->invoices().highlighted() - kMoves + 1 + i);
            moved.push_back(list->invoices().rowRecord(list->invoices().highlighted()).integer(u"STEVILKADOKUMENTA"));
        }
        const std::int64_t number = moved.back();
        highlight.floor.push_back(micros([&] {
                                      for (const std::int64_t n : moved)
                                          (void)floor.highlight(n, today);
                                  }) /
                                  kMoves);

        // A payment through the form; the totals follow. The window's first payment reads
        // with statements the window has not used before; a second one, as the window's
        // later payments, with those the first prepared.
        const std::int64_t lastPayment = floor.lastPaymentRow();
        // What the run wrote before (the PDF files, the report's and the floor's work
        // databases, written without syncs) goes to the disk first, not timed: else the
        // first sync after it, the window's first payment, waits for the file system to
        // write it all (ext4 orders a sync's journal commit after the data written
        // before), and the floor's sync right after finds nothing left.
        ::sync();
        for (Figure* figure : {&afterPayment, &afterSecond}) {
            const std::int64_t before = floor.lastPaymentRow();
            list->payments().trigger(platform::ui::ListAction::Insert);
            platform::ui::FormController* form = platform::ui::FormController::topmost(context);
            if (!form)
                throw std::runtime_error("the payment form did not open");
            (void)form->setText(form->fieldIndex(u"PLRACFIN:ZNESEKPLACILA"), QStringLiteral("1,00"));
            figure->program.push_back(micros([&] {
                form->ok();
                shown(list->invoices());
            }));
            const Decimal paid = floorTotals.paid + Decimal(figure == &afterPayment ? 1 : 2);
            if (!(list->totals().value_or(invoices::PaymentTotals{}).paid == paid))
                throw std::runtime_error("the totals did not follow the payment");
            floor.takePayment(before);
            figure->floor.push_back(micros([&] { floor.afterPayment(number, today); }));
        }
        // A click on the open amount's heading: the order taken from every invoice's figures.
        const auto& columns = list->invoices().declaration().columns;
        const auto openColumn =
            std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.heading == u"Loc : Odprto Racun"; });
        byOpen.program.push_back(micros([&] {
            if (!list->invoices().sortByColumn(int(openColumn - columns.begin())))
                throw std::runtime_error("the open amount does not sort");
            list->invoices().home();
            shown(list->invoices());
        }));
        byOpen.floor.push_back(micros([&] { (void)floor.byOpenAmount(today); }));
        list->close();
        // The payment goes again, so that every run measures the same folder.
        sqlite3* db = nullptr;
        sqlite3_open(database.toUtf8().constData(), &db);
        sqlite3_exec(db, ("DELETE FROM \"PLRACFIN\" WHERE \"zv_row\" > " + std::to_string(lastPayment)).c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    invoices::fixFiguresToday(std::nullopt);
    std::printf("%-9s %-34s %12s %12s %8s\n", "invoices", "operation", "ours_us", "floor_us", "ratio");
    auto show = [&](const char* operation, const Figure& f) {
        std::printf("%-9d %-34s", invoices, operation);
        f.print();
    };
    show("report by date (prep + pages)", report);
    show("PDF (beside the report's run)", pdf);
    // The label's ÷ takes two bytes and one column.
    std::printf("%-9d %-35s", invoices, "PDF ÷ plain QPdfWriter");
    pdfPlain.print();
    show("list: open with totals", open);
    show("list: 100 x Page Down", pageDowns);
    show("list: highlight move", highlight);
    show("list: totals after a payment", afterPayment);
    show("list: totals after a second one", afterSecond);
    show("list: sort by the open amount", byOpen);
    std::printf("%-9d %-34s %12ld KiB\n", invoices, "report peak memory growth", reportPeak);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        // The folder of each size is kept for later runs; built on the first.
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_INVOICES", "50000"), "invoices",
            qEnvironmentVariable("ZV_BENCH_PAYMENTS_FOLDER", QStringLiteral("/tmp/zv-bench-payments")),
            [](int invoices) { return QString::number(invoices); },
            [](DataContext& context, int invoices) { return fill(context, invoices, platform::today()); },
            [&](const QString& data, int invoices) { measure(data, invoices, repeat); });
        return measured ? 0 : 1;
    });
}
