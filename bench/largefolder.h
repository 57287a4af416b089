#pragma once
// The large folder of the benchmarks: a firm with 200,000 products, 50,000 partners,
// 250,000 delivery notes of one kind and warehouse with 5,000,000 lines, 99 notes in
// 100 transferred into invoices with their links, and 250,000 goods receipts of one kind
// and warehouse with 5,000,000 lines. Built once, through the program's own
// first start and then the data layer's direct adds in large transactions, and kept in
// ZV_BENCH_LARGE_FOLDER (default /tmp/zv-bench-large) for later runs; a marker file is
// written there last. Beside it, the builder of the other benchmarks' folders, kept or
// in a scratch folder, and the opening of a built folder to measure on.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace bench {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;

// How many records a folder gets.
struct FolderSizes {
    int products = 200'000;
    int partners = 50'000;
    int documents = 250'000;
    int receipts = 0;  // goods receipts, each with kLinesPerDocument lines
};
constexpr int kLargeReceipts = 250'000;
constexpr int kLinesPerDocument = 20;  // 5,000,000 lines in the large folder
constexpr int kRowsPerTransaction = 50'000;
// One note in a hundred (the last of each hundred) is not transferred into an invoice
// yet; the others are, each with its link.
constexpr int kOpenEvery = 100;
inline bool transferredNote(int i) { return i % kOpenEvery != kOpenEvery - 1; }
// The index of the k-th transferred note.
inline int transferredIndex(int k) { return k / (kOpenEvery - 1) * kOpenEvery + k % (kOpenEvery - 1); }

// Numbers above the demo firm's own records.
constexpr std::int64_t kFirstPartner = 1'001;
constexpr std::int64_t kFirstDocument = 1'000'001;
// The goods receipts (kind 11 of warehouse 1, mark "N") are numbered from 1, their ids
// above the notes'.
constexpr std::int64_t kFirstReceipt = 1;
constexpr std::int64_t kFirstReceiptId = 50'000'000;

inline QString productCode(int i) { return QStringLiteral("390%1").arg(1'000'000'000LL + i); }

// Adds `count` records to a data file of the context, each filled by `fill`, directly
// (no validation or numbering) in transactions of kRowsPerTransaction records.
inline bool addRecords(DataContext& context, const char* label, int count, const std::function<void(Record&, int)>& fill)
{
    FileAccess* file = context.file(QString::fromLatin1(label));
    if (!file || file->open(platform::data::Report::Quiet) != Status::Ok)
        return false;
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (int first = 0; ok && first < count; first += kRowsPerTransaction) {
        DataContext::Transaction transaction(context);
        ok = transaction.ok();
        for (int i = first; ok && i < std::min(count, first + kRowsPerTransaction); ++i) {
            file->record().clear();
            fill(file->record(), i);
            ok = file->add() == Status::Ok;
        }
        ok = ok && transaction.commit();
    }
    if (ok)
        std::fprintf(stderr, "%s: %d records in %.1f s\n", label, count, double(timer.elapsed()) / 1000);
    else
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(file->lastError().errorText()));
    if (file->close(platform::data::Report::Quiet) != Status::Ok)
        ok = false;
    return ok;
}

// The goods receipts of a folder as the receipt list shows them: three years of them up
// to today with their representative, delivery note and discount, and their lines with
// purchase prices, discounts, VAT codes and rates.
inline bool addListReceipts(DataContext& context, const FolderSizes& sizes)
{
    const int receipts = sizes.receipts, products = sizes.products, partners = sizes.partners;
    if (receipts == 0)
        return true;
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    return addRecords(context, "DOKUMENT", receipts,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", kFirstReceiptId + i);
                          r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                          r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
                          r.setInteger(u"VRSTAPROMETA", 11);
                          r.setInteger(u"STEVILKADOKUMENTA", kFirstReceipt + i);
                          r.setInteger(u"ENOTA", 1);
                          r.setDay(u"DATUMDOKUMENTA", today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / receipts));
                          r.setInteger(u"PARTNER", kFirstPartner + (i * 31LL) % partners);
                          r.setInteger(u"REFERENT", 1);
                          r.setText(u"STEVILKADOBAVNICE", QStringLiteral("D-%1").arg(i));
                          r.setDecimal(u"POPUSTODSTOTEK", Decimal(i % 3));
                      }) &&
           addRecords(context, "DOKPROME", receipts * kLinesPerDocument, [&](Record& r, int i) {
               const int receipt = i / kLinesPerDocument;
               const int product = int((i * 104'729LL) % products);
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
               r.setInteger(u"VRSTAPROMETA", 11);
               r.setInteger(u"STEVILKADOKUMENTA", kFirstReceipt + receipt);
               r.setInteger(u"ENOTA", 1);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerDocument);
               r.setText(u"EAN", productCode(product));
               r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"NABAVNACENA", Decimal::fromScaled(100 + (i * 7919LL) % 90'000, 4));
               r.setDecimal(u"POPUSTIRABATI", Decimal(i % 5));
               r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(1000 + product, 2));
               r.setInteger(u"SIFRADDV", 1 + product % 2);
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 2)]);
               r.setText(u"PROMETNAZALOGO", QStringLiteral("+"));
           });
}

inline bool fillFolder(DataContext& context, const FolderSizes& sizes)
{
    const int kProducts = sizes.products, kPartners = sizes.partners, kDocuments = sizes.documents;
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    auto price = [](int i) { return Decimal::fromScaled(100 + (i * 7919LL) % 500'000, 2); };

    return addRecords(context, "ARTIKLI", kProducts,
                      [&](Record& r, int i) {
                          const Decimal net = price(i);
                          const Decimal rate = rates[std::size_t(i % 2)];
                          r.setText(u"EAN", productCode(i));
                          r.setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK %1 ČŠŽ").arg((i * 104'729LL) % kProducts));
                          r.setText(u"DRUGIDELNAZIVA", QStringLiteral("opis izdelka %1").arg(i));
                          r.setText(u"KATALOG", QStringLiteral("K-%1").arg(i % 20'000));
                          r.setText(u"VRSTAIZDELKA", i % 10 ? QStringLiteral("B") : QStringLiteral("S"));
                          r.setInteger(u"SKUPINA", 1 + i % 50);
                          r.setInteger(u"PODSKUPINA", 1 + i % 7);
                          r.setInteger(u"MERSKAENOTA", 1);
                          r.setInteger(u"DAVEK", 1 + i % 2);
                          r.setDecimal(u"CENABREZDDV", net);
                          r.setDecimal(u"CENAZDDV", net + net * rate / Decimal(100));
                          r.setText(u"VODENJEZALOGE", QStringLiteral("D"));
                      }) &&
           addRecords(context, "SFPARTN", kPartners,
                      [&](Record& r, int i) {
                          r.setInteger(u"SIFRA", kFirstPartner + i);
                          r.setText(u"NAZIV", QStringLiteral("PARTNER %1 d.o.o.").arg((i * 7'919LL) % kPartners));
                          r.setText(u"NASLOV", QStringLiteral("Cesta %1").arg(i % 300));
                          r.setText(u"POSTNASTEVILKA", QString::number(1000 + i % 9000));
                          r.setText(u"KRAJ", QStringLiteral("Kraj %1").arg(i % 500));
                          r.setText(u"DRZAVA", QStringLiteral("SI"));
                          r.setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
                          r.setText(u"DAVCNASTEVILKA", QString::number(10'000'000 + i));
                          r.setInteger(u"DNIVALUTE", 30);
                      }) &&
           // Three years of documents up to today, all of unit 1, as a delivery note
           // kind, each with its lines.
           addRecords(context, "DOKUMENT", kDocuments,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", kFirstDocument + i);
                          r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                          r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                          r.setInteger(u"VRSTAPROMETA", 31);
                          r.setInteger(u"STEVILKADOKUMENTA", kFirstDocument + i);
                          r.setInteger(u"ENOTA", 1);
                          r.setDay(u"DATUMDOKUMENTA", today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / kDocuments));
                          r.setInteger(u"PARTNER", kFirstPartner + (i * 31LL) % kPartners);
                          r.setText(u"STATUS", QStringLiteral("Z"));
                          r.setInteger(u"PRENOSNARACUN", transferredNote(i) ? 1 : 0);
                      }) &&
           // The invoice links of the transferred notes: ten notes to an invoice.
           addRecords(context, "RACDOB", kDocuments - kDocuments / kOpenEvery,
                      [&](Record& r, int k) {
                          const int i = transferredIndex(k);
                          r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                          r.setText(u"RACOZNAKADOKUMENTA", QStringLiteral("F"));
                          r.setInteger(u"RACVRSTAPROMETA", 51);
                          r.setInteger(u"RACSTEVILKADOKUMENTA", 1 + k / 10);
                          r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                          r.setInteger(u"VRSTAPROMETA", 31);
                          r.setInteger(u"STEVILKADOKUMENTA", kFirstDocument + i);
                          r.setInteger(u"ENOTA", 1);
                          r.setDay(u"DATUMDOKUMENTA",
                                   today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / kDocuments));
                      }) &&
           addRecords(context, "DOKPROME", kDocuments * kLinesPerDocument, [&](Record& r, int i) {
               const int document = i / kLinesPerDocument;
               const int product = int((i * 104'729LL) % kProducts);
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
               r.setInteger(u"VRSTAPROMETA", 31);
               r.setInteger(u"STEVILKADOKUMENTA", kFirstDocument + document);
               r.setInteger(u"ENOTA", 1);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerDocument);
               r.setText(u"EAN", productCode(product));
               r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"PRODAJNACENABREZDDV", price(product));
               r.setInteger(u"SIFRADDV", 1 + product % 2);
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 2)]);
               r.setDay(u"DATUMDOKUMENTA",
                        today - 3 * 365 + platform::DayNumber(document * 3LL * 365 / kDocuments));
               r.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
           }) &&
           addListReceipts(context, sizes);
}

// --- goods receipts ------------------------------------------------------------------------
// `count` goods receipts (mark "N", kind 11, warehouse 1) over the three years up to today,
// each of kLinesPerDocument lines at both rates, every seventh line with a discount, from
// `partners` suppliers after kFirstPartner; one receipt in ten is the first supplier's
// (the largest). Numbered from kFirstReceipt.

inline bool addReceipts(DataContext& context, int count, int partners, int products)
{
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    auto dayOf = [&](int receipt) { return today - 3 * 365 + platform::DayNumber(receipt * 3LL * 365 / count); };
    return addRecords(context, "DOKUMENT", count,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", kFirstDocument + 5'000'000 + i);
                          r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                          r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
                          r.setInteger(u"VRSTAPROMETA", 11);
                          r.setInteger(u"STEVILKADOKUMENTA", kFirstReceipt + i);
                          r.setInteger(u"ENOTA", 1);
                          r.setDay(u"DATUMDOKUMENTA", dayOf(i));
                          r.setInteger(u"PARTNER", kFirstPartner + (i % 10 == 0 ? 0 : (i * 31LL) % partners));
                          r.setText(u"STEVILKAPREJETEGARACUNA", QStringLiteral("R-%1").arg(i));
                      }) &&
           addRecords(context, "DOKPROME", count * kLinesPerDocument, [&](Record& r, int i) {
               const int receipt = i / kLinesPerDocument;
               const int product = int((i * 104'729LL) % products);
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
               r.setInteger(u"VRSTAPROMETA", 11);
               r.setInteger(u"STEVILKADOKUMENTA", kFirstReceipt + receipt);
               r.setInteger(u"ENOTA", 1);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerDocument);
               r.setText(u"EAN", productCode(product));
               r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"NABAVNACENA", Decimal::fromScaled(100 + (product * 7919LL) % 50'000, 3));
               r.setDecimal(u"POPUSTIRABATI", i % 7 == 0 ? Decimal(5) : Decimal());
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 2)]);
               r.setDay(u"DATUMDOKUMENTA", dayOf(receipt));
               r.setText(u"PROMETNAZALOGO", QStringLiteral("+"));
           });
}

// --- invoices ------------------------------------------------------------------------------
// The fields the invoice benchmarks' folders fill alike.

// An invoice's key: sales type, kind, number (mark "F") and warehouse.
struct InvoiceKey {
    QString sales;
    int kind = 51;
    std::int64_t number = 0;
    int unit = 1;
};

// An invoice's header: its key, its day, due 30 days later, and its customer.
inline void setInvoice(Record& r, const InvoiceKey& key, platform::DayNumber day, std::int64_t partner)
{
    r.setText(u"VRSTAPRODAJE", key.sales);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
    r.setInteger(u"VRSTAPROMETA", key.kind);
    r.setInteger(u"STEVILKADOKUMENTA", key.number);
    r.setInteger(u"ENOTA", key.unit);
    r.setDay(u"DATUMDOKUMENTA", day);
    r.setDay(u"DATUMVALUTE", day + 30);
    r.setInteger(u"PARTNER", partner);
}

// The link of an invoice to delivery note `note` (kind 31) of its warehouse and day.
inline void setNoteLink(Record& r, const InvoiceKey& key, platform::DayNumber day, std::int64_t note)
{
    r.setText(u"VRSTAPRODAJE", key.sales);
    r.setText(u"RACOZNAKADOKUMENTA", QStringLiteral("F"));
    r.setInteger(u"RACVRSTAPROMETA", key.kind);
    r.setInteger(u"RACSTEVILKADOKUMENTA", key.number);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
    r.setInteger(u"VRSTAPROMETA", 31);
    r.setInteger(u"STEVILKADOKUMENTA", note);
    r.setInteger(u"ENOTA", key.unit);
    r.setDay(u"DATUMDOKUMENTA", day);
}

// Line `position` of an invoice, of product `product` (its code and name).
inline void setInvoiceLine(Record& r, const InvoiceKey& key, int position, int product)
{
    r.setText(u"VRSTAPRODAJE", key.sales);
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
    r.setInteger(u"VRSTAPROMETA", key.kind);
    r.setInteger(u"STEVILKADOKUMENTA", key.number);
    r.setInteger(u"POSTAVKADOKUMENTA", position);
    r.setInteger(u"ENOTA", key.unit);
    r.setText(u"EAN", productCode(product));
    r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
}

// Where an invoice line came from: line `position` of document `number` of kind `kind`
// marked `mark`, of warehouse `unit`.
inline void setLineSource(Record& r, const QString& mark, int kind, std::int64_t number, int unit, int position)
{
    r.setText(u"VHODOZNAKADOKUMENTA", mark);
    r.setInteger(u"VHODVRSTAPROMETA", kind);
    r.setInteger(u"VHODSTEVILKADOKUMENTA", number);
    r.setInteger(u"VHODENOTA", unit);
    r.setInteger(u"VHODPOSTAVKADOKUMENTA", position);
}

// `count` goods with their short name, catalogue and unit of measure 1 (which the first
// start brings).
inline bool addGoods(DataContext& context, int count)
{
    return addRecords(context, "ARTIKLI", count, [](Record& r, int i) {
        r.setText(u"EAN", productCode(i));
        r.setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK %1").arg(i));
        r.setText(u"KATALOG", QStringLiteral("K-%1").arg(i % 20'000));
        r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        r.setInteger(u"MERSKAENOTA", 1);
    });
}

// --- the invoices of one customer -------------------------------------------------------------
// The invoice folder of bench_customerinvoices and bench_salesreports: invoices of 5 lines
// and one delivery-note link each over three years from 1 January 2023, one customer
// holding every fifth, in four groups (sales types V and M, kinds 51 and 50) and three
// warehouses; a tenth as many goods, a twentieth as many partners. Kept under
// ZV_BENCH_INVOICE_FOLDER as keptName(invoices).
namespace invoicefolder {

constexpr int kLinesPerInvoice = 5;
constexpr int kCustomerEvery = 5;  // every fifth invoice is the customer's
constexpr std::int64_t kCustomer = kFirstPartner;
constexpr int kDays = 3 * 365;

inline platform::DayNumber firstDay() { return platform::dayFromCivil(2023, 1, 1); }
inline platform::DayNumber dayOf(int i, int invoices)
{
    return firstDay() + platform::DayNumber(std::int64_t(i) * kDays / invoices);
}

// The group of invoice i: sales type, kind and warehouse.
inline QString salesOf(int i) { return i % 70 == 5 ? QStringLiteral("M") : QStringLiteral("V"); }
inline int kindOf(int i) { return i % 50 == 0 ? 50 : 51; }
inline int unitOf(int i) { return 1 + (i / kCustomerEvery) % 3; }

inline QString keptName(int invoices) { return QStringLiteral("customer-%1").arg(invoices); }

inline bool fill(DataContext& context, int invoices)
{
    const int products = std::max(1000, invoices / 10);
    const int partners = std::max(500, invoices / 20);
    const std::array<Decimal, 3> rates{Decimal(22), Decimal::fromScaled(95, 1), Decimal(0)};
    auto price = [](int i) { return Decimal::fromScaled(100 + (i * 7919LL) % 500'000, 4); };
    auto partnerOf = [&](int i) {
        return i % kCustomerEvery == 0 ? kCustomer : kCustomer + 1 + (i * 31LL) % (partners - 1);
    };
    auto key = [](int i) { return InvoiceKey{salesOf(i), kindOf(i), i + 1, unitOf(i)}; };
    return addGoods(context, products) &&
           addRecords(context, "SFPARTN", partners,
                      [&](Record& r, int i) {
                          r.setInteger(u"SIFRA", kCustomer + i);
                          r.setText(u"NAZIV", QStringLiteral("PARTNER %1 d.o.o.").arg((i * 7'919LL) % partners));
                          r.setText(u"DDV", QStringLiteral("D"));
                      }) &&
           addRecords(context, "RACUNI", invoices,
                      [&](Record& r, int i) {
                          setInvoice(r, key(i), dayOf(i, invoices), partnerOf(i));
                          r.setDay(u"DATUMSTORITVE", dayOf(i, invoices));
                          r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
                          r.setText(u"NACINPLACILA", i % 4 ? QStringLiteral("B") : QStringLiteral("G"));
                          r.setDay(u"DATUMIZPISADOKUMENTA", dayOf(i, invoices));
                      }) &&
           addRecords(context, "RACDOB", invoices,
                      [&](Record& r, int i) { setNoteLink(r, key(i), dayOf(i, invoices), kFirstDocument + i); }) &&
           addRecords(context, "RACPROME", invoices * kLinesPerInvoice, [&](Record& r, int i) {
               const int invoice = i / kLinesPerInvoice;
               const int position = 1 + i % kLinesPerInvoice;
               const int product = int((i * 104'729LL) % products);
               setInvoiceLine(r, key(invoice), position, product);
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"PRODAJNACENABREZDDV", price(product));
               r.setDecimal(u"POPUSTIRABATI", i % 9 == 0 ? Decimal::fromScaled(125, 1) : Decimal());
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 3)]);
               setLineSource(r, QStringLiteral("I"), 31, kFirstDocument + invoice, unitOf(invoice), position);
               r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
           });
}

}  // namespace invoicefolder

// --- the turnover folder ---------------------------------------------------------------------
// The invoice folder with each invoice's delivery note stored with its five lines (kind
// 31, issued), and one goods receipt of five lines (kind 11) for every ten notes: the
// folder of the turnover benchmarks. Kept as keptName(invoices).
namespace turnoverfolder {

using namespace invoicefolder;

constexpr std::int64_t kFirstReceiptId = 40'000'000;
constexpr int kReceiptEvery = 10;

inline QString keptName(int invoices)
{
    return QStringLiteral("turnover-%1").arg(invoices);
}

inline bool fill(DataContext& context, int invoices)
{
    if (!invoicefolder::fill(context, invoices))
        return false;
    const int products = std::max(1000, invoices / 10);
    const int partners = std::max(500, invoices / 20);
    const std::array<Decimal, 3> rates{Decimal(22), Decimal::fromScaled(95, 1), Decimal(0)};
    auto partnerOf = [&](int i) {
        return i % kCustomerEvery == 0 ? kCustomer : kCustomer + 1 + (i * 31LL) % (partners - 1);
    };
    const int receipts = invoices / kReceiptEvery;
    auto header = [](Record& r, const QString& sales, int unit, const char* mark, int kind, std::int64_t number) {
        r.setText(u"VRSTAPRODAJE", sales);
        r.setInteger(u"ENOTA", unit);
        r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
        r.setInteger(u"VRSTAPROMETA", kind);
        r.setInteger(u"STEVILKADOKUMENTA", number);
    };
    auto line = [&](Record& r, int i) {
        const int product = int((i * 104'729LL) % products);
        r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerInvoice);
        r.setText(u"EAN", productCode(product));
        r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
        r.setDecimal(u"NABAVNACENA", i % 13 == 0 ? Decimal() : Decimal::fromScaled(50 + (i * 7919LL) % 300'000, 4));
        r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(100 + (product * 7919LL) % 500'000, 4));
        r.setDecimal(u"POPUSTIRABATI", i % 9 == 0 ? Decimal::fromScaled(125, 1) : Decimal());
        r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 3)]);
    };
    return addRecords(context, "DOKUMENT", invoices,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", kFirstDocument + i);
                          header(r, salesOf(i), unitOf(i), "I", 31, kFirstDocument + i);
                          r.setDay(u"DATUMDOKUMENTA", dayOf(i, invoices) - i % 3);
                          r.setInteger(u"PARTNER", partnerOf(i));
                          r.setText(u"IZDAL", QStringLiteral("Referent %1").arg(i % 7));
                          r.setInteger(u"REFERENT", 1 + i % 5);
                      }) &&
           addRecords(context, "DOKPROME", invoices * kLinesPerInvoice,
                      [&](Record& r, int i) {
                          const int note = i / kLinesPerInvoice;
                          header(r, salesOf(note), unitOf(note), "I", 31, kFirstDocument + note);
                          line(r, i);
                          r.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
                      }) &&
           addRecords(context, "DOKUMENT", receipts,
                      [&](Record& r, int k) {
                          r.setInteger(u"ID", kFirstReceiptId + k);
                          header(r, QStringLiteral("V"), unitOf(k * kReceiptEvery), "N", 11, 1 + k);
                          r.setDay(u"DATUMDOKUMENTA", dayOf(k * kReceiptEvery, invoices));
                          r.setInteger(u"PARTNER", partnerOf(k * 7));
                          r.setText(u"IZDAL", QStringLiteral("Referent %1").arg(k % 7));
                          r.setInteger(u"REFERENT", 1 + k % 5);
                      }) &&
           addRecords(context, "DOKPROME", receipts * kLinesPerInvoice, [&](Record& r, int i) {
               const int k = i / kLinesPerInvoice;
               header(r, QStringLiteral("V"), unitOf(k * kReceiptEvery), "N", 11, 1 + k);
               line(r, i);
               r.setText(u"PROMETNAZALOGO", QStringLiteral("+"));
           });
}

}  // namespace turnoverfolder

// --- pro-formas -----------------------------------------------------------------------------
// The pro-forma folder of bench_proforma: a small firm (fillFolder: a tenth as many goods,
// a twentieth as many partners) and pro-formas of one warehouse and kind ("V", "P", 71,
// warehouse 1) of 10 lines each over three years; one in 50 carried into an advance
// invoice, one in 20 closed, one line in 7 carried into a delivery note. Kept under
// ZV_BENCH_PROFORMA_FOLDER as keptName(proformas).
namespace proformafolder {

constexpr int kLinesPerProforma = 10;
constexpr std::int64_t kFirstProforma = 1;

inline QString keptName(int proformas)
{
    return QStringLiteral("proforma-%1").arg(proformas);
}

inline void setKey(Record& r, std::int64_t number)
{
    r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    r.setText(u"OZNAKADOKUMENTA", QStringLiteral("P"));
    r.setInteger(u"VRSTAPROMETA", 71);
    r.setInteger(u"STEVILKADOKUMENTA", number);
    r.setInteger(u"ENOTA", 1);
}

inline bool fill(DataContext& context, int proformas)
{
    const int products = std::max(100, proformas / 10);
    const int partners = std::max(50, proformas / 20);
    if (!fillFolder(context, {products, partners, 100}))
        return false;
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    auto dayOf = [&](int i) { return today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / proformas); };
    return addRecords(context, "DOKUMENT", proformas,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", 60'000'000 + i);
                          setKey(r, kFirstProforma + i);
                          r.setDay(u"DATUMDOKUMENTA", dayOf(i));
                          r.setInteger(u"PARTNER", kFirstPartner + (i * 31LL) % partners);
                          r.setInteger(u"REFERENT", 1);
                          r.setText(u"STATUS", i % 20 == 0 ? QStringLiteral("Z") : QString());
                          r.setInteger(u"PRENOSNARACUN", i % 50 == 0 ? 1 : 0);
                          r.setDecimal(u"POPUSTODSTOTEK", Decimal(i % 3));
                      }) &&
           addRecords(context, "DOKPROME", proformas * kLinesPerProforma, [&](Record& r, int i) {
               const int proforma = i / kLinesPerProforma;
               const int product = int((i * 104'729LL) % products);
               const Decimal price = Decimal::fromScaled(1000 + (i * 7919LL) % 90'000, 4);
               const Decimal rate = rates[std::size_t(product % 2)];
               setKey(r, kFirstProforma + proforma);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerProforma);
               r.setText(u"EAN", productCode(product));
               r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
               r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"PRODAJNACENABREZDDV", price);
               r.setDecimal(u"POPUSTIRABATI", Decimal(i % 5));
               r.setInteger(u"SIFRADDV", 1 + product % 2);
               r.setDecimal(u"STOPNJADDV", rate);
               r.setDecimal(u"PRODAJNACENAZDDV", (price + price * rate / Decimal(100)).rounded(2));
               r.setDay(u"DATUMDOKUMENTA", dayOf(proforma));
               r.setInteger(u"PRENOSNADRUGDOKUMENT", i % 7 == 0 ? 1 : 0);
           });
}

}  // namespace proformafolder

inline qint64 folderBytes(const QString& folder)
{
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        bytes += it.nextFileInfo().size();
    return bytes;
}

// Fills the data folder `data` through `fill`, the folder opened as a first start opens
// it (a new one set up with the demo firm), its messages scripted. False when it cannot
// be opened or filled.
inline bool fillFolderAt(const QString& data, const std::function<bool(DataContext&)>& fill)
{
    platform::ScriptedMessageService messages;
    shell::Globals globals;
    shell::ProgramRun run({data, true}, globals);
    if (!run.open())
        return false;
    DataContext context(run.data());
    return fill(context);
}

// The data folder "<root>/firm/data" of a firm set up with the demo firm and filled by
// `fill`, built once: the file `marker` in `root`, written last (with `note` in it),
// says that it is complete, and a folder without it is built anew. Empty when it could
// not be built.
inline QString keptFolder(const QString& root, const QString& marker, const std::function<bool(DataContext&)>& fill,
                          const std::function<QByteArray()>& note = {})
{
    const QString data = QDir(root).filePath(QStringLiteral("firm/data"));
    const QString markerPath = QDir(root).filePath(marker);
    if (QFileInfo::exists(markerPath))
        return data;
    QDir(root).removeRecursively();  // an interrupted build
    QDir().mkpath(data);
    const bool ok = fillFolderAt(data, fill);
    QFile file(markerPath);
    if (!ok || !file.open(QIODevice::WriteOnly))
        return {};
    if (note)
        file.write(note());
    return data;
}

// For each of `sizes`: the data folder of that many `what` filled by `fill`, kept under
// `keptRoot` as keptName(size) (built when it is not complete there) or, with no
// `keptRoot`, built in a scratch folder that goes after; `measure` is called with it and
// the size. False when a folder cannot be built (said).
inline bool measureEachSize(const std::vector<int>& sizes, const char* what, const QString& keptRoot,
                            const std::function<QString(int)>& keptName,
                            const std::function<bool(DataContext&, int)>& fill,
                            const std::function<void(const QString&, int)>& measure)
{
    for (int size : sizes) {
        QTemporaryDir scratch;
        QElapsedTimer timer;
        timer.start();
        const QString data =
            keptFolder(keptRoot.isEmpty() ? scratch.path() : QDir(keptRoot).filePath(keptName(size)),
                       QStringLiteral("complete"), [&](DataContext& context) { return fill(context, size); });
        if (data.isEmpty()) {
            std::fprintf(stderr, "the folder of %d %s cannot be built\n", size, what);
            return false;
        }
        std::fprintf(stderr, "folder of %d %s ready in %.1f s\n", size, what, double(timer.elapsed()) / 1000);
        measure(data, size);
    }
    return true;
}

// A built data folder opened as the program opens it, its messages scripted, with the
// paths of its database and its settings file.
class OpenedFolder {
public:
    explicit OpenedFolder(const QString& data)
        : run_(shell::StartupOptions{data, false}, shell::globals()),
          database(QDir(data).filePath(QStringLiteral("zadaver.sqlite"))),
          ini(QDir(data).filePath(QStringLiteral("KAL.INI")))
    {
        if (!run_.open())
            throw std::runtime_error("the folder cannot be opened");
    }

    platform::data::DataEnvironment& data() { return run_.data(); }
    shell::Globals& globals() { return run_.globals(); }
    // A window context of its own (its own connection) over the folder, with the
    // folder's settings.
    std::unique_ptr<platform::ui::WindowContext> windowContext(const QString& name)
    {
        auto context = std::make_unique<platform::ui::WindowContext>(data(), name);
        context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini));
        return context;
    }

private:
    platform::ScriptedMessageService messages_;
    shell::ProgramRun run_;

public:
    const QString database, ini;
};

// The data folder of the large firm, built on the first call when no complete one is
// kept; empty when it could not be built.
inline const QString& largeFolder()
{
    static const QString folder = [] {
        const QString root = qEnvironmentVariable("ZV_BENCH_LARGE_FOLDER", QStringLiteral("/tmp/zv-bench-large"));
        QElapsedTimer timer;
        timer.start();
        // The marker's name changes with what the builder puts in.
        return keptFolder(
            root, QStringLiteral("complete-receipts"),
            [](DataContext& context) { return fillFolder(context, FolderSizes{.receipts = kLargeReceipts}); },
            [&] {
                const QByteArray line = QStringLiteral("built in %1 s, %2 MiB\n")
                                            .arg(double(timer.elapsed()) / 1000, 0, 'f', 1)
                                            .arg(double(folderBytes(root)) / (1 << 20), 0, 'f', 0)
                                            .toUtf8();
                std::fprintf(stderr, "large data folder %s: %s", qPrintable(root), line.constData());
                return line;
            });
    }();
    return folder;
}

}  // namespace bench
