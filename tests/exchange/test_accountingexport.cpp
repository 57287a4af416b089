// The exports for the accounting program: the two tables' layout as an independent
// reader sees it, every column of the VAT book's record and of the ledger's postings,
// the balance of many documents, a run that fails or is cancelled leaving the old file,
// the refusals before anything is written, the empty selection and the file's name.

#include <random>
#include <thread>

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "exchange/accountingexport.h"
#include "exportfixture.h"
#include "invoices/amounts.h"

namespace test_accountingexport {

using namespace exporttest;
using exchange::AccountingChoices;
using exchange::AccountingFile;
using exchange::ExportEnd;
using platform::Decimal;

// GoogleTest builds a new fixture object for each test, so the constructor enters these documents
// again every time. The tests rely on the exact numbers, partners and amounts: a change here
// shifts the record counts, the total of 159.90 and the record indexes used below.
class AccountingExportTest : public ExportTest {
protected:
    AccountingExportTest()
    {
        // The documents of the main range lie in December 2026, while the exported records carry
        // the booking date 10 January 2027. A period taken from the wrong one of the two dates
        // therefore shows in the columns OBDOBJE and DDV_OBD.
        const DayNumber december = dayOf(2026, 12, 15);
        // 2 × 10.00 less 10 % at 22 %, 1 × 5.00 at 9.5 %: net 23.00, VAT 3.96 + 0.475.
        document({.number = 101,
                  .date = december,
                  .partner = 1,
                  .issuedBy = "Skladiščnik ČŠŽ",
                  .reference = "ČŠŽ-NAROČILO-2026-07"},
                 {{"2", "10", "10"}, {"1", "5", "0", "9.5"}});
        // Three lines of 1 × 0.125 at 22 %.
        document({.number = 102, .date = december + 5, .partner = 2}, {{"1", "0.125"}, {"1", "0.125"}, {"1", "0.125"}});
        // There is nothing to add up, yet the document keeps its place in both files: one VAT book
        // record and three ledger postings, with amounts of 0.00.
        document({.number = 103, .date = december + 6, .partner = 3});  // no lines
        // Partner 4 has the status X. The VAT of 22.00 counts in the gross of 122.00 but goes to
        // no VAT column, so the closing notice has to name this document.
        document({.number = 104, .date = december + 7, .partner = 4}, {{"1", "100"}});
        // A partner that does not exist; a reverse-charged line (its VAT in no total).
        document({.number = 105, .date = december + 8, .partner = 99}, {{"1", "10", "0", "0", "22"}});
        // The number falls inside the range 101 to 105, so the kind alone keeps this document out.
        // An export that overlooked the kind would meet a sixth document.
        document({.number = 104, .date = december, .partner = 1, .kind = 32}, {{"1", "1"}});  // another kind
        // One number in two warehouses; a partner of seven digits; a document of January.
        document({.unit = 1, .number = 150, .date = december, .partner = 1}, {{"1", "1"}});
        // The identifier holds number and year but no warehouse, so both documents would become
        // 150-26. The refusal test needs this clash.
        document({.unit = 2, .number = 150, .date = december, .partner = 2}, {{"1", "2"}});
        // A partner's identifier has six digits, and 1000042 needs seven. The number lies outside
        // 101 to 105, so the ordinary runs do not meet this partner.
        document({.number = 201, .date = december, .partner = 1000042}, {{"1", "1"}});
        document({.number = 301, .date = dayOf(2027, 1, 4), .partner = 1}, {{"1", "1"}});
    }

    // Selects five documents, which makes five VAT book records and fifteen ledger postings. The
    // gross is 27.44 + 0.46 + 0.00 + 122.00 + 10.00 = 159.90. Numbers 150, 201 and 301 stay
    // outside.
    static constexpr AccountingChoices kValues{.kind = kKind, .first = 101, .last = 105, .year = 2026};
};

TEST_F(AccountingExportTest, LayoutIsTheAccountingProgramsAndLettersReadBack)
{
    // Both runs are asserted, not merely expected, because reading the tables back means nothing
    // unless the files were written.
    ASSERT_EQ(run(AccountingFile::VatBook, kValues).end, ExportEnd::Written);
    ASSERT_EQ(run(AccountingFile::Ledger, kValues).end, ExportEnd::Written);
    // Builds the expected layout in the form the reader returns it: one array of name, type,
    // length and decimals per column. Comparing arrays also checks the order of the columns, so
    // moving a column fails the test just as renaming it does.
    const auto columns = [](std::initializer_list<std::tuple<const char*, const char*, int, int>> list) {
        QJsonArray out;
        for (const auto& [name, type, length, decimals] : list)
            out.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(type), length, decimals});
        return out;
    };
    const DbfTable vat = readDbf(vatBookPath());
    EXPECT_EQ(vat.encoding, u"cp1250");
    EXPECT_EQ(vat.deleted, 0);
    // The types are those of the DBF format: C for text, D for a date of eight digits, N for a
    // number written as text and L for a logical value. N 18,2 means 18 characters in all, two of
    // them after the point.
    EXPECT_EQ(vat.fields, columns({{"ID_DOK", "C", 10, 0},     {"ID_KUPCA", "C", 6, 0},    {"DATUM_DOK", "D", 8, 0},
                                   {"ID_VAL", "C", 3, 0},      {"DUR", "D", 8, 0},         {"VALUTA", "D", 8, 0},
                                   {"VEZA", "C", 10, 0},       {"STATUS", "C", 10, 0},     {"OPISDOK", "C", 25, 0},
                                   {"NJIH_STEV", "C", 10, 0},  {"NAROCILO", "C", 10, 0},   {"NAR_DAT", "D", 8, 0},
                                   {"ID_STRM", "C", 5, 0},     {"SIFRA_OBL", "C", 3, 0},   {"ID_PODP", "C", 2, 0},
                                   {"ID_REF", "C", 3, 0},      {"OZNAKA", "C", 1, 0},      {"STR_NOSIL", "C", 6, 0},
                                   {"OPOMBE", "C", 40, 0},     {"ZN_AVANSA", "N", 18, 2},  {"KNJIZENA", "C", 1, 0},
                                   {"ID_KUPCAP", "C", 6, 0},   {"SLED", "C", 10, 0},       {"KNJIZIL", "C", 10, 0},
                                   {"VRSTA_PR", "C", 3, 0},    {"DEV_ZAKLJ", "C", 15, 0},  {"KONTO", "C", 8, 0},
                                   {"NACIN_KNJ", "C", 1, 0},   {"ZAP_ST", "C", 10, 0},     {"ZNESEK", "N", 18, 2},
                                   {"PROM_NEOBD", "N", 18, 2}, {"PROM_OPIZV", "N", 18, 2}, {"PROM_OPOST", "N", 18, 2},
                                   {"DDV_DOSNNS", "N", 18, 2}, {"DDV_DNS", "N", 18, 2},    {"DDV_DOSNSS", "N", 18, 2},
                                   {"DDV_DSS", "N", 18, 2},    {"DDV_KOSNNS", "N", 18, 2}, {"DDV_KNS", "N", 18, 2},
                                   {"DDV_KOSNSS", "N", 18, 2}, {"DDV_KSS", "N", 18, 2},    {"DATKNJIZBE", "D", 8, 0},
                                   {"DATDOBAVE", "D", 8, 0},   {"VRSTA_KNJ", "C", 2, 0},   {"OBDOBJE", "C", 5, 0},
                                   {"DDV_OBD", "C", 5, 0},     {"DOBR_POTR", "C", 1, 0},   {"ZNESEKN", "N", 18, 2},
                                   {"DDV_VEZA", "C", 10, 0}}));
    const DbfTable ledger = readDbf(ledgerPath());
    EXPECT_EQ(ledger.encoding, u"cp1250");
    EXPECT_EQ(ledger.deleted, 0);
    EXPECT_EQ(ledger.fields, columns({{"KONTO", "C", 8, 0},      {"ID_STRM", "C", 5, 0},    {"STR_NOSIL", "C", 6, 0},
                                      {"DATUM_DOK", "D", 8, 0},  {"VRSTA_DOK", "C", 3, 0},  {"ID_DOK", "C", 10, 0},
                                      {"VEZA", "C", 10, 0},      {"OPISDOK", "C", 25, 0},   {"DEBIT", "N", 18, 2},
                                      {"KREDIT", "N", 18, 2},    {"DEBITDEM", "N", 18, 2},  {"KREDITDEM", "N", 18, 2},
                                      {"PROTIKONTO", "C", 8, 0}, {"DATKNJIZBE", "D", 8, 0}, {"ST_DNEV", "N", 4, 0},
                                      {"PROG_PAKET", "C", 3, 0}, {"KNJIZIL", "C", 10, 0},   {"GRUPA", "C", 3, 0},
                                      {"DAT_GRUPE", "D", 8, 0},  {"ST_GRUPE", "C", 8, 0},   {"ID_KUPCA", "C", 6, 0},
                                      {"ID_VAL", "C", 3, 0},     {"DUR", "D", 8, 0},        {"VALUTA", "D", 8, 0},
                                      {"VB", "L", 1, 0},         {"IZB", "L", 1, 0},        {"OBDOBJE", "C", 5, 0},
                                      {"ZAPRTO", "C", 1, 0},     {"DDV_OBD", "C", 5, 0}}));
    // Five documents of three postings each. The assertion also guards the access to record 0
    // below.
    ASSERT_EQ(ledger.records.size(), 15u);
    // The reference of document 101 is longer than the column and is cut to ten characters. Č, Š
    // and Ž count as one each, so the cut falls after "ČŠŽ-NAROČI"; counting UTF-8 bytes would
    // have ended it sooner.
    EXPECT_EQ(ledger.records[0].value(u"VEZA").toString(), QString::fromUtf8("ČŠŽ-NAROČI"));
    // The same cut to ten characters, here for the name of the issuer: "Skladiščnik ČŠŽ" ends
    // after "Skladiščni".
    EXPECT_EQ(ledger.records[0].value(u"KNJIZIL").toString(), QString::fromUtf8("Skladiščni"));
}

TEST_F(AccountingExportTest, VatBookRecordHoldsEveryColumnOfTheDocument)
{
    // The result is kept because the end of the test compares its count, amount and list of
    // documents with what the file holds.
    const exchange::ExportResult result = run(AccountingFile::VatBook, kValues);
    ASSERT_EQ(result.end, ExportEnd::Written);
    const DbfTable t = readDbf(vatBookPath());
    ASSERT_EQ(t.records.size(), 5u);
    // The whole record is compared at once, so a column that is missing, added or unexpectedly
    // filled fails too. ZNESEK is 18.00 + 5.00 = 23.00 net plus 3.96 + 0.475 = 4.435 VAT, rounded
    // to 4.44, which gives 27.44. Both VAT rates share the pair DDV_DOSNSS and DDV_DSS. The period
    // A6/12 follows the document's date, not DATKNJIZBE.
    const QJsonObject first{{"ID_DOK", "101-26"},
                            {"ID_KUPCA", "000001"},
                            {"DATUM_DOK", ""},
                            {"ID_VAL", "SIT"},
                            {"DUR", ""},
                            {"VALUTA", ""},
                            {"VEZA", "101"},
                            {"STATUS", ""},
                            {"OPISDOK", "Izdana faktura"},
                            {"NJIH_STEV", ""},
                            {"NAROCILO", ""},
                            {"NAR_DAT", ""},
                            {"ID_STRM", "1"},
                            {"SIFRA_OBL", "950"},
                            {"ID_PODP", "99"},
                            {"ID_REF", "Skl"},
                            {"OZNAKA", ""},
                            {"STR_NOSIL", ""},
                            {"OPOMBE", ""},
                            {"ZN_AVANSA", n18("0.00")},
                            {"KNJIZENA", "D"},
                            {"ID_KUPCAP", ""},
                            {"SLED", ""},
                            {"KNJIZIL", ""},
                            {"VRSTA_PR", "PDF"},
                            {"DEV_ZAKLJ", ""},
                            {"KONTO", "120000"},
                            {"NACIN_KNJ", ""},
                            {"ZAP_ST", ""},
                            {"ZNESEK", n18("27.44")},
                            {"PROM_NEOBD", n18("0.00")},
                            {"PROM_OPIZV", n18("0.00")},
                            {"PROM_OPOST", n18("0.00")},
                            {"DDV_DOSNNS", n18("0.00")},
                            {"DDV_DNS", n18("0.00")},
                            {"DDV_DOSNSS", n18("23.00")},
                            {"DDV_DSS", n18("4.44")},
                            {"DDV_KOSNNS", n18("0.00")},
                            {"DDV_KNS", n18("0.00")},
                            {"DDV_KOSNSS", n18("0.00")},
                            {"DDV_KSS", n18("0.00")},
                            {"DATKNJIZBE", "20270110"},
                            {"DATDOBAVE", ""},
                            {"VRSTA_KNJ", "I1"},
                            {"OBDOBJE", "A6/12"},
                            {"DDV_OBD", "A6/12"},
                            {"DOBR_POTR", ""},
                            {"ZNESEKN", n18("23.00")},
                            {"DDV_VEZA", ""}};
    // Records follow the document numbers, so document 101 comes first. The index i + 1 in the
    // loop below depends on the same order.
    EXPECT_EQ(t.records[0], first);

    // What differs from document to document: the identifier, the partner, the totals
    // (the three small lines 0.38 + 0.08 = 0.46, not 0.39 + 0.09) and the VAT columns
    // by the partner's status (N and P alike; X and a missing partner in none).
    const struct {
        const char* id;
        const char* partner;
        const char* gross;
        const char* net;
        // The payer pair is DDV_DOSNSS and DDV_DSS, which document 101 filled. It stays at 0.00 in
        // each of these rows, since none of their partners has the status D.
        const char* payerNet;
        const char* payerVat;
        // The other pair is DDV_KOSNSS and DDV_KSS. Document 102 fills it, as its partner has the
        // status N: 0.38 net and 0.08 VAT.
        const char* otherNet;
        const char* otherVat;
    } rows[] = {
        {"102-26", "000002", "0.46", "0.38", "0.00", "0.00", "0.38", "0.08"},
        {"103-26", "000003", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
        {"104-26", "000004", "122.00", "100.00", "0.00", "0.00", "0.00", "0.00"},
        {"105-26", "000099", "10.00", "10.00", "0.00", "0.00", "0.00", "0.00"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Record 0 was compared in full above, so row i belongs to record i + 1.
        const QJsonObject& r = t.records[i + 1];
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(r.value(u"ID_DOK").toString(), QString::fromLatin1(rows[i].id));
        EXPECT_EQ(r.value(u"ID_KUPCA").toString(), QString::fromLatin1(rows[i].partner));
        // In the VAT book VEZA holds the bare number, the part of the identifier before the
        // hyphen: "102-26" gives "102". In the ledger the same column holds the document's
        // reference instead.
        EXPECT_EQ(r.value(u"VEZA").toString(), QString::fromLatin1(rows[i].id).section(u'-', 0, 0));
        EXPECT_EQ(r.value(u"ZNESEK").toString(), n18(rows[i].gross));
        EXPECT_EQ(r.value(u"ZNESEKN").toString(), n18(rows[i].net));
        EXPECT_EQ(r.value(u"DDV_DOSNSS").toString(), n18(rows[i].payerNet));
        EXPECT_EQ(r.value(u"DDV_DSS").toString(), n18(rows[i].payerVat));
        EXPECT_EQ(r.value(u"DDV_KOSNSS").toString(), n18(rows[i].otherNet));
        EXPECT_EQ(r.value(u"DDV_KSS").toString(), n18(rows[i].otherVat));
        // These four documents name no issuer, so there are no first three letters to take, unlike
        // "Skl" in the first record.
        EXPECT_EQ(r.value(u"ID_REF").toString(), u"");
        EXPECT_EQ(r.value(u"OBDOBJE").toString(), u"A6/12");
    }
    // The closing notice names the two documents whose VAT no VAT column holds.
    EXPECT_EQ(result.documents, 5);
    // The scaled value 15990 with two decimals is 159.90, the sum of the five gross amounts: 27.44
    // + 0.46 + 0.00 + 122.00 + 10.00.
    EXPECT_EQ(result.amount, Decimal::fromScaled(15990, 2));
    // The size is asserted first because the next lines index the list. Document 105 is named
    // although its VAT is 0.00: its net of 10.00 stands in no VAT column either.
    ASSERT_EQ(result.vatNowhere.size(), 2u);
    EXPECT_TRUE(result.vatNowhere[0].contains(u"104-26"));
    EXPECT_TRUE(result.vatNowhere[1].contains(u"105-26"));
    ASSERT_FALSE(shown().empty());
    EXPECT_TRUE(shown().back().second.contains(u"104-26")) << shown().back().second.toStdString();
    // The notice writes the amount with a decimal comma, while the DBF columns use a point.
    EXPECT_TRUE(shown().back().second.contains(u"ZNESEK: 159,90")) << shown().back().second.toStdString();
}

TEST_F(AccountingExportTest, LedgerPostsReceivableVatAndRevenueOfEachDocument)
{
    const exchange::ExportResult result = run(AccountingFile::Ledger, kValues);
    ASSERT_EQ(result.end, ExportEnd::Written);
    const DbfTable t = readDbf(ledgerPath());
    ASSERT_EQ(t.records.size(), 15u);
    // Holds the columns that are equal in the three postings of document 101. The loop below adds
    // the account, the text, the debit and the credit, which completes the record. The period has
    // the ledger's form 26/12 with two digits of the year, where the VAT book writes A6/12. The
    // "?" in VB and IZB is how DBF marks a logical value that was not set.
    const QJsonObject shared{{"ID_STRM", "1"},
                             {"STR_NOSIL", ""},
                             {"DATUM_DOK", ""},
                             {"VRSTA_DOK", "IFA"},
                             {"ID_DOK", "101-26"},
                             {"VEZA", "ČŠŽ-NAROČI"},
                             {"DEBITDEM", n18("0.00")},
                             {"KREDITDEM", n18("0.00")},
                             {"PROTIKONTO", ""},
                             {"DATKNJIZBE", "20270110"},
                             {"ST_DNEV", "   0"},
                             {"PROG_PAKET", "FIN"},
                             {"KNJIZIL", "Skladiščni"},
                             {"GRUPA", "IZD"},
                             {"DAT_GRUPE", "20270110"},
                             {"ST_GRUPE", ""},
                             {"ID_KUPCA", "000001"},
                             {"ID_VAL", "SIT"},
                             {"DUR", ""},
                             {"VALUTA", ""},
                             {"VB", "?"},
                             {"IZB", "?"},
                             {"OBDOBJE", "26/12"},
                             {"ZAPRTO", ""},
                             {"DDV_OBD", "26/12"}};
    // The receivable is debited with the gross, and VAT and revenue are credited: 27.44 = 4.44 +
    // 23.00. The order matters, as record i is compared with row i.
    const struct {
        const char* account;
        const char* text;
        const char* debit;
        const char* credit;
    } postings[] = {{"120000", "Izdana faktura", "27.44", "0.00"},
                    {"260001", "DDV", "0.00", "4.44"},
                    {"770000", "Realizacija", "0.00", "23.00"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Each round starts from a fresh copy, so the values of one posting cannot slip into the
        // next comparison.
        QJsonObject expected = shared;
        expected.insert(u"KONTO", QString::fromLatin1(postings[i].account));
        expected.insert(u"OPISDOK", QString::fromLatin1(postings[i].text));
        expected.insert(u"DEBIT", n18(postings[i].debit));
        expected.insert(u"KREDIT", n18(postings[i].credit));
        EXPECT_EQ(t.records[i], expected) << i;
    }
    // The small lines' document: 0.46 = 0.08 + 0.38; a blank reference gives a blank VEZA.
    EXPECT_EQ(t.records[3].value(u"ID_DOK").toString(), u"102-26");
    // Record 3 is the first posting of the second document, since each document takes three
    // records in a row.
    EXPECT_EQ(t.records[3].value(u"VEZA").toString(), u"");
    EXPECT_EQ(t.records[3].value(u"KNJIZIL").toString(), u"");
    EXPECT_EQ(t.records[3].value(u"ID_KUPCA").toString(), u"000002");
    EXPECT_EQ(t.records[3].value(u"DEBIT").toString(), n18("0.46"));
    EXPECT_EQ(t.records[4].value(u"KREDIT").toString(), n18("0.08"));
    EXPECT_EQ(t.records[5].value(u"KREDIT").toString(), n18("0.38"));
    // The document without lines: zeros.
    for (std::size_t i = 6; i < 9; ++i) {
        // Records 6 to 8 belong to document 103. The postings are written even when their amounts
        // are zero, which keeps the rule of three records per document.
        EXPECT_EQ(t.records[i].value(u"DEBIT").toString(), n18("0.00"));
        EXPECT_EQ(t.records[i].value(u"KREDIT").toString(), n18("0.00"));
    }
    EXPECT_EQ(result.amount, Decimal::fromScaled(15990, 2));
    // The credits reach the same 159.90 as the debits because the VAT of document 104 is posted as
    // well: its 22.00 and 100.00 balance 122.00, although the VAT book has no column for that VAT.
    EXPECT_EQ(result.credit, Decimal::fromScaled(15990, 2));
    ASSERT_FALSE(shown().empty());
    EXPECT_TRUE(shown().back().second.contains(u"v breme: 159,90")) << shown().back().second.toStdString();
}

TEST_F(AccountingExportTest, FormatsOfIdentifiersAndPeriods)
{
    // The identifier is the number, a hyphen and the year modulo 100 without a leading zero, cut
    // to the ten characters of ID_DOK. So 2000 gives "5-0", and "12345678-14" has eleven
    // characters and loses its last digit.
    const struct {
        std::int64_t number;
        int year;
        const char* id;
    } ids[] = {{123, 2014, "123-14"}, {7, 2026, "7-26"}, {12345678, 2014, "12345678-1"}, {5, 2000, "5-0"}};
    for (const auto& c : ids)
        EXPECT_EQ(exchange::documentIdentifier(c.number, c.year), QString::fromLatin1(c.id)) << c.number;
    // Shorter numbers are filled with zeros to six digits; 999999 is the largest that fits.
    EXPECT_EQ(exchange::partnerIdentifier(42), u"000042");
    EXPECT_EQ(exchange::partnerIdentifier(999999), u"999999");
    // A seventh digit gives no value at all instead of a shortened number, which could be the
    // number of another partner.
    EXPECT_FALSE(exchange::partnerIdentifier(1000042));
    // The VAT book's period is the letter A, the last digit of the year and the month of two
    // digits. Years ten apart look the same: 2014 and 2024 both give A4.
    EXPECT_EQ(exchange::vatBookPeriod(dayOf(2014, 3, 15)), u"A4/03");
    EXPECT_EQ(exchange::ledgerPeriod(dayOf(2014, 3, 15)), u"14/03");
    EXPECT_EQ(exchange::vatBookPeriod(dayOf(2027, 1, 4)), u"A7/01");
    // Here the year keeps its leading zero, so 2009 gives "09". The document identifier drops it,
    // so the two formats cannot share one way of writing the year.
    EXPECT_EQ(exchange::ledgerPeriod(dayOf(2009, 12, 31)), u"09/12");
}

// 200 documents of random lines, without the other documents.
class AccountingBalanceTest : public ExportTest {};

// Random lines go into the database and, as the same texts, straight into
// invoices::documentAmounts. Both exported files must then agree with those amounts and with each
// other to the cent, document by document.
TEST_F(AccountingBalanceTest, ManyDocumentsBalanceAndBothFilesAgreeWithTheDocumentAmounts)
{
    // The seed is fixed, so a failure can be repeated with the same build.
    std::mt19937 random(20261216);
    const char* const rates[] = {"22", "9.5", "0", "5"};
    std::vector<Fields> headers;
    std::vector<Fields> lines;
    std::vector<invoices::DocumentAmounts> expected;
    for (int n = 1; n <= 200; ++n) {
        // The remainders keep each date valid: months run from 1 to 12 and days from 1 to 28. For
        // n = 200 the month is 1 + 8 = 9 and the day 1 + 4 = 5. A partner of status X is left out,
        // because its VAT would be missing from the sum of the VAT columns compared below.
        const ExportTest::Header h{
            .number = n, .date = dayOf(2026, 1 + n % 12, 1 + n % 28), .partner = 1 + n % 3};  // D, N, P
        headers.push_back(headerFields(h));
        std::vector<invoices::AmountLine> amountLines;
        // From 0 to 5 lines, so documents without lines are among the 200 as well.
        const int count = int(random() % 6);
        for (int i = 1; i <= count; ++i) {
            const QByteArray quantity = QByteArray::number(1 + random() % 5000) + ".";
            // The decimals are joined as text without leading zeros: 7 gives ".7", not ".007".
            // This does no harm to the comparison, since the same text goes to the database and to
            // the calculation.
            const QByteArray q = quantity + QByteArray::number(random() % 1000);
            const QByteArray price = QByteArray::number(random() % 500) + "." + QByteArray::number(random() % 1000000);
            // The discount stays below 30 %, so no line becomes negative.
            const QByteArray discount = QByteArray::number(random() % 30) + "." + QByteArray::number(random() % 100);
            const char* rate = rates[random() % 4];
            lines.push_back(
                ExportTest::lineFields(h, i, {q.constData(), price.constData(), discount.constData(), rate}));
            // Parses the very texts stored above. Both sides thus start from equal decimal values,
            // without a detour through floating point.
            amountLines.push_back({.quantity = d(q.constData()),
                                   .price = d(price.constData()),
                                   .discount = d(discount.constData()),
                                   .rate = d(rate)});
        }
        // Pushed for a document without lines too, so that expected[i] stays the document with the
        // number i + 1.
        expected.push_back(invoices::documentAmounts(amountLines));
    }
    addMany(u"DOKUMENT", headers);
    addMany(u"DOKPROME", lines);
    const AccountingChoices all{.kind = ExportTest::kKind, .first = 1, .last = 200, .year = 2026};
    ASSERT_EQ(run(AccountingFile::VatBook, all).end, ExportEnd::Written);
    ASSERT_EQ(run(AccountingFile::Ledger, all).end, ExportEnd::Written);
    const DbfTable vat = readDbf(vatBookPath());
    const DbfTable ledger = readDbf(ledgerPath());
    ASSERT_EQ(vat.records.size(), 200u);
    // Three postings for each of the 200 documents. Both sizes are asserted because the loop below
    // indexes the records without further checks.
    ASSERT_EQ(ledger.records.size(), 600u);
    // The reader returns numbers as text padded with blanks. They are trimmed and parsed as
    // Decimal, so the comparisons below are exact.
    const auto number = [](const QJsonObject& r, const char16_t* column) {
        return d(r.value(QStringView(column)).toString().trimmed().toLatin1().constData());
    };
    for (std::size_t i = 0; i < 200; ++i) {
        const QJsonObject& v = vat.records[i];
        // The postings of document i are the records 3i to 3i + 2: receivable, VAT, revenue. For i
        // = 2 these are records 6, 7 and 8.
        const std::array<const QJsonObject*, 3> p{&ledger.records[3 * i], &ledger.records[3 * i + 1],
                                                  &ledger.records[3 * i + 2]};
        // The VAT stands in one pair of columns or the other, depending on the partner's status.
        // The sum of both gives the document's VAT without asking for the status here.
        const Decimal vatTotal = number(v, u"DDV_DSS") + number(v, u"DDV_KSS");
        SCOPED_TRACE(v.value(u"ID_DOK").toString().toStdString());
        EXPECT_EQ(v.value(u"ID_DOK"), p[0]->value(u"ID_DOK"));
        EXPECT_EQ(number(v, u"ZNESEK"), expected[i].gross);
        EXPECT_EQ(number(v, u"ZNESEKN"), expected[i].net);
        EXPECT_EQ(vatTotal, expected[i].vat);
        // The gross has to be the rounded net plus the rounded VAT. If it were rounded on its own,
        // it could differ by a cent and the ledger entry would not balance.
        EXPECT_EQ(number(v, u"ZNESEK"), number(v, u"ZNESEKN") + vatTotal);
        EXPECT_EQ(number(*p[0], u"DEBIT"), number(*p[1], u"KREDIT") + number(*p[2], u"KREDIT"));
        EXPECT_EQ(number(*p[0], u"DEBIT"), number(v, u"ZNESEK"));
        EXPECT_EQ(number(*p[1], u"KREDIT"), vatTotal);
        EXPECT_EQ(number(*p[2], u"KREDIT"), number(v, u"ZNESEKN"));
    }
}

TEST_F(AccountingExportTest, AFailedOrCancelledRunLeavesTheOldFileAsItWas)
{
    ASSERT_EQ(run(AccountingFile::VatBook, kValues).end, ExportEnd::Written);
    ASSERT_EQ(run(AccountingFile::Ledger, kValues).end, ExportEnd::Written);
    // The whole files are kept as bytes, so even a changed header would be noticed at the end.
    const QByteArray oldVat = folder_.read(QStringLiteral("ZUNFKNJK.DBF"));
    const QByteArray oldLedger = folder_.read(QStringLiteral("ZUNANJA.DBF"));
    // Hidden files are counted too, as a temporary file may have a name that begins with a dot.
    const auto filesInFolder = [this] { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(); };
    const qsizetype files = filesInFolder();
    // Leaves out document 101, so a file replaced by mistake would differ from the old one. The
    // VAT book gets four records from this range and the ledger twelve.
    const AccountingChoices wider{.kind = kKind, .first = 102, .last = 105, .year = 2026};

    // The k-th add fails: the step and the error are named, the old file stays.
    const struct {
        // Each ledger case hits another of a document's three postings. Add 1 is the first posting
        // of document 102, add 5 the second of 103 and add 9 the third of 104, and the message
        // must name the matching step.
        AccountingFile file;
        int failing;  // 1-based
        const char* step;
    } failures[] = {{AccountingFile::VatBook, 3, " Dodajanje v knjigo DDV "},
                    {AccountingFile::Ledger, 1, " DODAJANJE KNJIŽBE 1. DEL "},
                    {AccountingFile::Ledger, 5, " DODAJANJE KNJIŽBE 2. DEL "},
                    {AccountingFile::Ledger, 9, " DODAJANJE KNJIŽBE 3. DEL "}};
    for (const auto& c : failures) {
        messages_.clear();
        // Counts from zero in each case, since the failing position is counted within one run.
        int added = 0;
        // Stands in for the writing of one record. It passes each record on to the real file until
        // the chosen one, so the records before the failure have really been added when the error
        // comes.
        const auto append = [&](platform::data::ExternalFile& file, const exchange::RecordValues& record) {
            if (++added == c.failing)
                return platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
            return file.append(record);
        };
        EXPECT_EQ(run(c.file, wider, {}, append).end, ExportEnd::Failed);
        ASSERT_EQ(messages_.shown().size(), 1u);
        const QString text = messages_.shown()[0].text;
        const QString path = c.file == AccountingFile::VatBook ? vatBookPath() : ledgerPath();
        // The message begins with the path of the target, not with that of any temporary file, and
        // the step's text brings its own blanks on both sides.
        EXPECT_TRUE(text.startsWith(path + QString::fromUtf8(c.step))) << text.toStdString();
        EXPECT_TRUE(text.contains(u"disk full")) << text.toStdString();
    }
    // Cancelled midway, after two documents were read.
    int asked = 0;
    // The first three questions are answered with no and the fourth with yes, so the cancel comes
    // while the run is under way.
    EXPECT_EQ(run(AccountingFile::Ledger, wider, [&] { return ++asked > 3; }).end, ExportEnd::Cancelled);
    // The counter is not set back: it stands at 4 or more by now, so this run is cancelled the
    // first time it asks.
    EXPECT_EQ(run(AccountingFile::VatBook, wider, [&] { return ++asked > 3; }).end, ExportEnd::Cancelled);
    // A folder that cannot be written (not for root, who writes there all the same).
    if (::geteuid() != 0) {
        // Without the right to write in the folder no new file can be created there. The export
        // reports this under the step of adding a record.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::ExeOwner);
        messages_.clear();
        EXPECT_EQ(run(AccountingFile::VatBook, wider).end, ExportEnd::Failed);
        // The rights are restored before the assertion below, which leaves the test when it fails.
        // Otherwise the folder could stay locked and its files could not be removed.
        QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(vatBookPath() + QStringLiteral(" Dodajanje v knjigo DDV ")));
    }
    EXPECT_EQ(folder_.read(QStringLiteral("ZUNFKNJK.DBF")), oldVat);
    EXPECT_EQ(folder_.read(QStringLiteral("ZUNANJA.DBF")), oldLedger);
    EXPECT_EQ(filesInFolder(), files);  // no temporary file left
}

TEST_F(AccountingExportTest, TwoRunsAtOnceLeaveOneWholeFile)
{
    // How the two runs overlap depends on the scheduler, so several rounds give a collision more
    // chances to happen.
    for (int round = 0; round < 5; ++round) {
        std::thread other([this] {
            // The second run works with a data context of its own, created inside its thread.
            platform::data::DataContext data(env_);
            exchange::ExportRequest request;
            request.file = AccountingFile::Ledger;
            // Two documents give six postings against the fifteen of the other run, so the size of
            // the file tells which run wrote it.
            request.choices = {.kind = kKind, .first = 101, .last = 102, .year = 2026};
            request.today = kToday;
            EXPECT_EQ(exchange::exportToAccounting(data, request).end, ExportEnd::Written);
        });
        // Expected, not asserted: an assertion that failed would leave the test before join(), and
        // destroying a thread that is still joinable ends the program.
        EXPECT_EQ(run(AccountingFile::Ledger, kValues).end, ExportEnd::Written);
        other.join();
        const DbfTable t = readDbf(ledgerPath());
        // Whichever run finishes last leaves its file. Any other count would mean that records of
        // both were mixed or that some were lost.
        EXPECT_TRUE(t.records.size() == 15u || t.records.size() == 6u) << t.records.size();
        EXPECT_EQ(t.deleted, 0);
    }
    // The search ignores case and includes hidden files, so a second spelling of the name or a
    // leftover temporary file that contains it would be counted.
    EXPECT_EQ(QDir(folder_.path())
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QStringLiteral("zunanja"), Qt::CaseInsensitive)
                  .size(),
              1);
}

TEST_F(AccountingExportTest, RefusalsWriteNothing)
{
    // A good file has to be there first, so that each refusal can be shown to leave it untouched.
    ASSERT_EQ(run(AccountingFile::VatBook, kValues).end, ExportEnd::Written);
    const QByteArray old = folder_.read(QStringLiteral("ZUNFKNJK.DBF"));
    const struct {
        AccountingChoices choices;
        // The part of the message that tells the user what to correct: the clashing document, the
        // partner whose number is too long, or the year as it was entered.
        const char* listed;  // in the message
    } cases[] = {
        {{.kind = kKind, .first = 150, .last = 150, .year = 2026}, "skladišče 2, št. 150  150-26"},
        {{.kind = kKind, .first = 201, .last = 201, .year = 2026}, "partner 1000042"},
        {{.kind = kKind, .first = 101, .last = 105, .year = 14}, "(vpisano: 14)"},
        {{.kind = kKind, .first = 101, .last = 105, .year = 202}, "(vpisano: 202)"},
    };
    for (const auto& c : cases) {
        messages_.clear();
        EXPECT_EQ(run(AccountingFile::VatBook, c.choices).end, ExportEnd::Refused) << c.listed;
        ASSERT_EQ(messages_.shown().size(), 1u) << c.listed;
        EXPECT_TRUE(messages_.shown()[0].text.contains(QString::fromUtf8(c.listed)))
            << messages_.shown()[0].text.toStdString();
        EXPECT_EQ(folder_.read(QStringLiteral("ZUNFKNJK.DBF")), old) << c.listed;
    }
    // December documents in a January run: the count and the first are named; "Ne"
    // (the default) writes nothing, "Da" writes them all.
    const AccountingChoices january{.kind = kKind, .first = 101, .last = 105, .year = 2027};
    messages_.clear();
    // The answer is set before the run because the question comes up while the run is going on. 2
    // is "Ne".
    messages_.answer(2);
    EXPECT_EQ(run(AccountingFile::Ledger, january).end, ExportEnd::Declined);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].defaultChoice(), 2);
    // Documents 101 to 105 are all dated 2026, so the question counts five outside the year 2027.
    EXPECT_TRUE(messages_.shown()[0].text.contains(u"izven leta 2027: 5")) << messages_.shown()[0].text.toStdString();
    EXPECT_TRUE(messages_.shown()[0].text.contains(u"skladišče 1, št. 101, datum 15.12.2026"))
        << messages_.shown()[0].text.toStdString();
    // This test has not written a ledger before, so after "Ne" there must be no file at all.
    EXPECT_FALSE(QFile::exists(ledgerPath()));
    messages_.answer(1);
    EXPECT_EQ(run(AccountingFile::VatBook, january).end, ExportEnd::Written);
    const DbfTable t = readDbf(vatBookPath());
    ASSERT_EQ(t.records.size(), 5u);
    // The identifier takes its year from the choices, while the period in the next check comes
    // from the document's date. The same record therefore reads 101-27 and A6/12.
    EXPECT_EQ(t.records[0].value(u"ID_DOK").toString(), u"101-27");
    EXPECT_EQ(t.records[0].value(u"OBDOBJE").toString(), u"A6/12");
}

TEST_F(AccountingExportTest, AnEmptySelectionWritesAnEmptyTable)
{
    // Both files are filled first, so an empty table afterwards proves that the old records were
    // replaced and not just left unread.
    ASSERT_EQ(run(AccountingFile::VatBook, kValues).end, ExportEnd::Written);
    ASSERT_EQ(run(AccountingFile::Ledger, kValues).end, ExportEnd::Written);
    for (const AccountingFile file : {AccountingFile::VatBook, AccountingFile::Ledger}) {
        messages_.clear();
        // The first number is above the last, so nothing can match. This counts as an empty
        // selection with a notice of its own, not as a refusal.
        EXPECT_EQ(run(file, {.kind = kKind, .first = 105, .last = 101, .year = 2026}).end, ExportEnd::NoRecords);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, u"No Records");
        EXPECT_EQ(messages_.shown()[0].text, u"There are no records available to process.");
        const DbfTable t = readDbf(file == AccountingFile::VatBook ? vatBookPath() : ledgerPath());
        // The empty table keeps its full layout of 49 or 29 columns, so a program reading it finds
        // the structure it expects.
        EXPECT_EQ(t.fields.size(), file == AccountingFile::VatBook ? 49 : 29);
        EXPECT_TRUE(t.records.empty());
        EXPECT_EQ(t.deleted, 0);
    }
}

TEST_F(AccountingExportTest, ANewFileTakesTheUpperCaseNameAndAnOldOneKeepsItsOwn)
{
    // The fixture names the files in lower case, as the settings propose them.
    EXPECT_EQ(exchange::exportTarget(folder_.file(QStringLiteral("zunfknjk.dbf")), QStringLiteral("ZUNFKNJK.DBF")),
              vatBookPath());
    // A name other than the usual one is kept as it was given; the change to upper case applies
    // only when the name differs from the usual one by case alone.
    EXPECT_EQ(exchange::exportTarget(folder_.file(QStringLiteral("izvoz.dbf")), QStringLiteral("ZUNFKNJK.DBF")),
              folder_.file(QStringLiteral("izvoz.dbf")));
    ASSERT_EQ(run(AccountingFile::VatBook, kValues).end, ExportEnd::Written);
    EXPECT_TRUE(QFile::exists(vatBookPath()));

    const QString lower = folder_.file(QStringLiteral("zunanja.dbf"));
    // The content is no DBF table, so the run must replace the file without needing to read it.
    folder_.write(QStringLiteral("zunanja.dbf"), "old");
    ASSERT_EQ(run(AccountingFile::Ledger, kValues).end, ExportEnd::Written);
    EXPECT_EQ(readDbf(lower).records.size(), 15u);
    // One name remains, in its old lower case. Where file names are case sensitive, a second
    // ZUNANJA.DBF beside it would leave the reading program with two versions.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).filter(QStringLiteral("zunanja"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("zunanja.dbf")});
}

}  // namespace test_accountingexport
