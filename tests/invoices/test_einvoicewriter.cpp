// The e-invoice working data: every field as the outside program reads it, amounts as
// the document-amount routine gives them, and an e-invoice written whole or not at all.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QWidget>

#include "einvoicefixture.h"
#include "invoices/amounts.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"

namespace einvoicetest {
namespace test_einvoicewriter {

using invoices::EInvoiceRun;
using invoices::EInvoiceSettings;
using Expected = std::vector<std::pair<const char*, const char*>>;

// Compares a record with the expected fields; every other column but the identity and
// the sequence numbers must be blank.
void expectRecord(const std::map<QString, QString>& record, const Expected& expected, const std::string& where)
{
    std::map<QString, QString> wanted;
    for (const auto& [field, value] : expected)
        wanted[QString::fromUtf8(field)] = QString::fromUtf8(value);
    for (const auto& [column, value] : record) {
        if (column == u"IDENTRACUN" || column == u"ZAPSTEVPOST" || column == u"ZAPSTEV" || column.startsWith(u"ZV_"))
            continue;
        const auto it = wanted.find(column);
        const QString expectedValue = it == wanted.end() ? QString() : it->second;
        EXPECT_EQ(value.toStdString(), expectedValue.toStdString()) << where << " " << column.toStdString();
    }
    for (const auto& [field, value] : wanted)
        EXPECT_TRUE(record.count(field)) << where << ": no column " << field.toStdString();
}

const Expected kHeaderA = {
    {"VRSTARACUNA", "380"},
    {"STEVILKARACUNA", "   123-2016"},
    {"FUNKCIJARACUNA", "9"},
    {"VRSTABESEDILANASL", "AAI"},
    {"TEKST1NASL", "RAČUN ZA IZDANO BLAGO št.    123-2016"},
    {"TEKST2NASL", "GDSV"},
    {"VRSTAVALUTERACUNA", "2"},
    {"KODAVALUTE", "EUR"},
    {"VRSTADATUMA", "137"},
    {"DATUMRACUNA", "2016-03-10T00:00:00"},
    {"VRSTADATUMAOD", "263"},
    {"DATUMRACUNAOBDOBJEOD", "2016-03-01T00:00:00"},
    {"VRSTADATUMADO", "263"},
    {"DATUMRACUNAOBDOBJEDO", "2016-03-31T00:00:00"},
    {"VRSTADATUMASTO", "35"},
    {"DATUMRACUNASTORITVE", "2016-03-09T00:00:00"},
    {"VRSTALOKACIJE", "91"},
    {"NAZIVLOKACIJE", "Ljubljana"},
    {"VRSTAPOGOJA", "3"},
    {"VRSTADATUMAPLACILNEGAROKA", "13"},
    {"DATUMPLACILA", "2016-03-25T00:00:00"},
    {"VRSTABESEDILAGL", "AAI"},
    {"TEKST1GL", "FAKTURIST"},
    {"TEKST2GL", "Ana Prodajalka"},
    {"VRSTABESEDILANACPLAC", "AAI"},
    {"TEKST1NP", "NACIN_PLACILA"},
    {"TEKST2NP", "0"},
    // the issuer
    {"VRSTAPARTNERJA", "II"},
    {"NAZIVPARTNERJA1", "Zadaver d.o.o."},
    {"ULICA1", "Trgovska ulica 5"},
    {"KRAJ", "Ljubljana"},
    {"NAZIVDRZAVE", "Slovenija"},
    {"POSTNASTEVILKA", "1000"},
    {"KODADRZAVE", "SI"},
    {"STEVILKABANCNEGARACUNA", "SI56020100012345678"},
    {"NAZIVBANKE1", "NLB d.d."},
    {"NAZIVBANKE2", "LJBASI2X"},
    {"VRSTAPODATKAPODJETJA", "VA"},
    {"PODATEKPODJETJA", "SI11223344"},
    {"VRSTAPODATKAPODJETJA1", "GN"},
    {"PODATEKPODJETJA1", "5512345000"},
    // the buyer
    {"VRSTAPARTNERJABY", "BY"},
    {"NAZIVPARTNERJA1BY", "Kupec Slovenija d.o.o."},
    {"NAZIVPARTNERJA2BY", "Poslovalnica Center"},
    {"NAZIVPARTNERJA3BY", "100"},
    {"ULICA1BY", "Glavna cesta 100"},
    {"KRAJBY", "Maribor"},
    {"NAZIVDRZAVEBY", "SLO"},
    {"POSTNASTEVILKABY", "SI-20"},
    {"KODADRZAVEBY", "SI"},
    {"STEVILKABANCNEGARACUNABY", "SI56056000123456789"},
    {"NAZIVBANKE1BY", "Banka Koper d.d."},
    {"NAZIVBANKE2BY", "BAKOSI2X"},
    {"VRSTAPODATKAPODJETJABY", "IT"},
    {"PODATEKPODJETJABY", "100"},
    {"VRSTAPODATKAPODJETJABY1", "VA"},
    {"PODATEKPODJETJABY1", "SI12345678"},
    {"VRSTAPODATKAPODJETJABY2", "GN"},
    {"PODATEKPODJETJABY2", "66100"},
    // the invoice receiver
    {"VRSTAPARTNERJAIV", "IV"},
    {"NAZIVPARTNERJA1IV", "Kupec Slovenija d.o.o."},
    {"NAZIVPARTNERJA3IV", "100"},
    {"ULICA1IV", "Glavna cesta 100"},
    {"KRAJIV", "Maribor"},
    {"NAZIVDRZAVEIV", "SLO"},
    {"POSTNASTEVILKAIV", "SI-20"},
    {"KODADRZAVEIV", "SI"},
    {"STEVILKABANCNEGARACUNAIV", "SI56056000123456789"},
    {"NAZIVBANKE2IV", "BIZBSI2DICL"},
    {"VRSTAPODATKAPODJETJAIV", "IT"},
    {"PODATEKPODJETJAIV", "100"},
    {"VRSTAPODATKAPODJETJAIV1", "VA"},
    {"PODATEKPODJETJAIV1", "SI12345678"},
    {"VRSTAPODATKAPODJETJAIV2", "GN"},
    {"PODATEKPODJETJAIV2", "66100"},
    // references: the order, the first delivery note
    {"VRSTADOKUMENTA", "ON"},
    {"STEVILKADOKUMENTA", "NAR-77"},
    {"DATUMDOKUMENTA", "2016-03-02T00:00:00"},
    {"VRSTADOKUMENTA1", "AAK"},
    {"STEVILKADOKUMENTA1", "77"},
    {"DATUMDOKUMENTA1", "2015-12-24T00:00:00"},
    // taxes
    {"VRSTADAVKA20", "VAT"},
    {"ODSTOTEKDAVKA20", "       22.00"},
    {"VRSTAZNESKADAVKAOSNOVA20", "125"},
    {"ZNESEKDAVKAOSNOVA20", "       28.50"},
    {"VRSTAZNESKADAVKAZNESEK20", "124"},
    {"ZNESEKDAVKAZNESEK20", "        6.27"},
    {"VRSTADAVKA8_5", "VAT"},
    {"ODSTOTEKDAVKA8_5", "        9.50"},
    {"VRSTAZNESKADAVKAOSNOVA8_5", "125"},
    {"ZNESEKDAVKAOSNOVA8_5", "      200.00"},
    {"VRSTAZNESKADAVKAZNESEK8_5", "124"},
    {"ZNESEKDAVKAZNESEK8_5", "       19.00"},
    {"VRSTADAVKA0", "VAT"},
    {"ODSTOTEKDAVKA0", "0.0"},
    {"VRSTAZNESKADAVKAOSNOVA0", "125"},
    {"ZNESEKDAVKAOSNOVA0", "      140.00"},
    {"VRSTABESEDILADAVKI", "TXD"},
    {"TEKST1DAVKI", "OBRNJENA_DAVCNA_OBVEZNOST"},
    {"TEKST2DAVKI", "obrnjena davčna obveznost po 76.a členu ZDDV-1"},
    // amounts
    {"VRSTAZNESKA1", "79"},
    {"ZNESEKRACUNA1", "      371.67"},
    {"VRSTAZNESKA2", "53"},
    {"ZNESEKRACUNA2", "        3.17"},
    {"VRSTAZNESKA3", "125"},
    {"ZNESEKRACUNA3", "      368.50"},
    {"VRSTAZNESKA4", "176"},
    {"ZNESEKRACUNA4", "       25.27"},
    {"VRSTAZNESKA5", "86"},
    {"ZNESEKRACUNA5", "      393.77"},
    {"VRSTAZNESKA6", "131"},
    {"ZNESEKRACUNA6", "        3.20"},
    {"VRSTAZNESKA7", "113"},
    {"ZNESEKRACUNA7", "        50.00"},
    {"VRSTAZNESKASKUPAJ", "9"},
    {"ZNESEKRACUNASKUPAJ", "       346.97"},
    {"SKLICPLACILASKUPAJ", "PQ"},
    {"STEVILKASKLICASKUPAJ", "00123-100-2016"},
};

Expected lineA(const char* name, const char* quantity, const char* unit, const char* beforeDiscount,
               const char* gross, const char* price, const char* rate, const char* net, const char* vat,
               const char* discount, const char* discountAmount, const char* ean = "")
{
    return {
        {"KODAOPISAARTIKLA", "F"},
        {"STEVILKAARTIKLADODATNA", ean},
        {"OPISARTIKLA1", name},
        {"VRSTAKOLICINE", "47"},
        {"KOLICINA", quantity},
        {"ENOTAMERE", unit},
        {"VRSTAZNESKAPOSTAVKE", "66"},
        {"ZNESEKPOSTAVKE", beforeDiscount},
        {"VRSTAZNESKAPOSTAVKEVSE", "38"},
        {"ZNESEKPOSTAVKEVSE", gross},
        {"CENA", price},
        {"VRSTADAVKAPOSTAVKE", "VAT"},
        {"ODSTOTEKDAVKAPOSTAVKE", rate},
        {"VRSTAZNESKADAVKAPOSTAVKE", "125"},
        {"ZNESEK", net},
        {"VRSTAZNESKADAVKAPOSTAVKE1", "124"},
        {"ZNESEK1", vat},
        {"IDENTIFIKATOR", "A"},
        {"VRSTAODSTOTKAPOSTAVKE", "1"},
        {"ODSTOTEKPOSTAVKE", discount},
        {"VRSTAZNESKAODSTOTKA", "204"},
        {"ZNESEKODSTOTKA", discountAmount},
    };
}

class EInvoiceWriterTest : public EInvoiceTest {};

TEST_F(EInvoiceWriterTest, WritesInvoiceAFieldByFieldAsTheOutsideProgramReadsIt)
{
    const EInvoiceRun written = write(run());

    EXPECT_TRUE(messages_.shown().empty()) << (messages_.shown().empty() ? "" : messages_.shown()[0].text.toStdString());
    EXPECT_EQ(written.identity, 1u);
    EXPECT_EQ(written.pdfFile, xmlFolder() + QStringLiteral("ePriloga_123_2016.PDF"));
    EXPECT_EQ(written.lastAttachment, 2);

    const auto header = workingRecords("eracuni", 1);
    ASSERT_EQ(header.size(), 1u);
    expectRecord(header[0], kHeaderA, "eRACUNI");

    const auto lines = workingRecords("eracunip", 1);
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<Expected> expectedLines = {
        lineA("Vijak M8 pocinkan", "        3.00", "PCE", "       31.67", "       34.77", "       10.56",
              "       22.00", "       28.50", "        6.27", "       10.00", "        3.17", "3830001"),
        lineA("Moka pšenična", "        2.00", "KGM", "      200.00", "      219.00", "      100.00", "        9.50",
              "      200.00", "       19.00", "0", "0"),
        lineA("Storitev oproščena", "        1.00", "PCE", "       40.00", "       40.00", "       40.00",
              "        0.00", "       40.00", "        0.00", "0", "0"),
        lineA("Gradbena dela", "        5.00", "MTK", "      100.00", "      100.00", "       20.00", "        0.00",
              "      100.00", "        0.00", "0", "0"),
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expectRecord(lines[i], expectedLines[i], "eRACUNIP " + std::to_string(i + 1));
        EXPECT_EQ(lines[i].at(QStringLiteral("ZAPSTEVPOST")), QString::number(i + 1));
    }

    const auto attachments = workingRecords("eracpril", 1);
    ASSERT_EQ(attachments.size(), 2u);
    const std::string folder = xmlFolder().toStdString();
    expectRecord(attachments[0],
                 {{"IMEPRILOGE", "eRacun_123_2016.XML"},
                  {"POTDOPRILOGE", folder.c_str()},
                  {"FORMATPRILOGE", "XML"},
                  {"OPISPRILOGE", "Račun številka 123 v obliki e-Slog 1.6"}},
                 "eRACPRIL 1");
    expectRecord(attachments[1],
                 {{"IMEPRILOGE", "ePriloga_123_2016.PDF"},
                  {"POTDOPRILOGE", folder.c_str()},
                  {"FORMATPRILOGE", "PDF"},
                  {"OPISPRILOGE", "Račun številka 123 v obliki PDF"}},
                 "eRACPRIL 2");
    EXPECT_EQ(attachments[0].at(QStringLiteral("ZAPSTEV")), QStringLiteral("1"));
    EXPECT_EQ(attachments[1].at(QStringLiteral("ZAPSTEV")), QStringLiteral("2"));

    // This workstation's own; the register waits for the PDF.
    const QString place = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    EXPECT_EQ(invoices::OwnEInvoiceWork(registerFile()).identities(place), std::vector<std::uint32_t>{1});
    EXPECT_EQ(counts(), (std::vector<int>{1, 4, 2, 0}));
}

// One case of the edge-case table: an invoice like A (its own number), changed.
struct EdgeCase {
    const char* what;
    std::function<void(EInvoiceTest::Invoice&)> invoice;
    std::function<void(EInvoiceRun&)> run;
    std::function<void(EInvoiceSettings&)> settings;
    const char* table;  // "eracuni", "eracunip" (its first line) or "eracpril" (record 1)
    Expected expected;  // only these fields are compared
};

TEST_F(EInvoiceWriterTest, EdgeCasesOfDatesPartiesReferencesUnitsAndNames)
{
    const auto none = [](auto&) {};
    const std::vector<EdgeCase> cases = {
        {"31 January", [](Invoice& i) { i.date = dayFromCivil(2016, 1, 31); }, none, none, "eracuni",
         {{"DATUMRACUNAOBDOBJEOD", "2016-01-01T00:00:00"}, {"DATUMRACUNAOBDOBJEDO", "2016-01-31T00:00:00"}}},
        {"15 February of a leap year", [](Invoice& i) { i.date = dayFromCivil(2016, 2, 15); }, none, none, "eracuni",
         {{"DATUMRACUNAOBDOBJEOD", "2016-02-01T00:00:00"}, {"DATUMRACUNAOBDOBJEDO", "2016-02-29T00:00:00"}}},
        {"December", [](Invoice& i) { i.date = dayFromCivil(2016, 12, 5); }, none, none, "eracuni",
         {{"DATUMRACUNA", "2016-12-05T00:00:00"}, {"DATUMRACUNAOBDOBJEDO", "2016-12-31T00:00:00"}}},
        {"country HR, not a VAT payer, no exchange group", [](Invoice& i) { i.partner = 200; }, none, none, "eracuni",
         {{"KODADRZAVEBY", "HR"},
          {"NAZIVDRZAVEBY", "HR"},
          {"KODADRZAVEIV", "HR"},
          {"PODATEKPODJETJABY1", "HR99887766554"},
          {"PODATEKPODJETJAIV1", "99887766554"},
          {"NAZIVBANKE2IV", "BAKOSI2X"},
          {"NAZIVPARTNERJA2BY", ""}}},
        {"no country", [](Invoice& i) { i.partner = 300; }, none, none, "eracuni",
         {{"KODADRZAVEBY", "SI"}, {"NAZIVDRZAVEBY", "SLOVENIJA"}, {"NAZIVDRZAVEIV", "SLOVENIJA"},
          {"PODATEKPODJETJAIV1", "SI87654321"}}},
        {"GLN codes on", none, none, [](EInvoiceSettings& s) { s.glnCodes = true; }, "eracuni",
         {{"NAZIVPARTNERJA3BY", "3830000000017"}, {"NAZIVPARTNERJA3IV", "3830000000017"}}},
        {"GLN codes on, the first note only", [](Invoice& i) { i.note2 = ""; i.note3 = ""; }, none,
         [](EInvoiceSettings& s) { s.glnCodes = true; }, "eracuni",
         {{"NAZIVPARTNERJA3BY", ""}, {"NAZIVPARTNERJA3IV", ""}}},
        {"no order number", [](Invoice& i) { i.order = ""; }, none, none, "eracuni",
         {{"VRSTADOKUMENTA", ""}, {"STEVILKADOKUMENTA", ""}, {"DATUMDOKUMENTA", ""}}},
        {"the header form's unknown order", [](Invoice& i) { i.order = "????"; }, none, none, "eracuni",
         {{"VRSTADOKUMENTA", ""}, {"STEVILKADOKUMENTA", ""}, {"DATUMDOKUMENTA", ""}}},
        {"an order date that is no day number", [](Invoice& i) { i.orderDate = QStringLiteral("2.3.2016"); }, none,
         none, "eracuni", {{"VRSTADOKUMENTA", "ON"}, {"STEVILKADOKUMENTA", "NAR-77"}, {"DATUMDOKUMENTA", ""}}},
        {"an order date of day 0", [](Invoice& i) { i.orderDate = QStringLiteral("0"); }, none, none, "eracuni",
         {{"DATUMDOKUMENTA", ""}}},
        {"no delivery note", [](Invoice& i) { i.deliveryNotes.clear(); }, none, none, "eracuni",
         {{"VRSTADOKUMENTA1", ""}, {"STEVILKADOKUMENTA1", ""}, {"DATUMDOKUMENTA1", ""}}},
        {"no representative", [](Invoice& i) { i.representative = 0; }, none, none, "eracuni",
         {{"VRSTABESEDILAGL", ""}, {"TEKST1GL", ""}, {"TEKST2GL", ""}}},
        {"reference model RK", [](Invoice& i) { i.number = 700; }, [](EInvoiceRun& r) { r.parameters.referenceModel = QStringLiteral("RK"); }, none,
         "eracuni", {{"STEVILKASKLICASKUPAJ", "00700-100-2016"}}},
        {"reference model LK", [](Invoice& i) { i.number = 701; }, [](EInvoiceRun& r) { r.parameters.referenceModel = QStringLiteral("LK"); }, none,
         "eracuni", {{"STEVILKASKLICASKUPAJ", "002016-701-100"}}},
        {"reference model RL", [](Invoice& i) { i.number = 702; }, [](EInvoiceRun& r) { r.parameters.referenceModel = QStringLiteral("RL"); }, none,
         "eracuni", {{"STEVILKASKLICASKUPAJ", "00702-2016"}}},
        {"issuer not liable to VAT ('N')", none, none, [](EInvoiceSettings& s) { s.firmVatPayer = QStringLiteral("N"); },
         "eracuni", {{"PODATEKPODJETJA", "11223344"}}},
        {"issuer's VAT mark blank", none, none, [](EInvoiceSettings& s) { s.firmVatPayer.clear(); }, "eracuni",
         {{"PODATEKPODJETJA", "11223344"}}},
        {"budget user", none, [](EInvoiceRun& r) { r.parameters.budgetUserCode = 12345; }, none, "eracuni",
         {{"PODATEKPODJETJAIV", "12345"}, {"PODATEKPODJETJABY", "100"}}},
        {"already paid, credit note", none,
         [](EInvoiceRun& r) {
             r.parameters.paid = true;
             r.parameters.invoiceKind = QStringLiteral("381");
             r.parameters.documentFunction = QStringLiteral("31");
         },
         none, "eracuni", {{"TEKST2NP", "2"}, {"VRSTARACUNA", "381"}, {"FUNKCIJARACUNA", "31"}}},
        {"no prepayment, no interest", [](Invoice& i) { i.prepayment = "0"; i.interest = "0"; }, none, none, "eracuni",
         {{"VRSTAZNESKA6", ""}, {"ZNESEKRACUNA6", ""}, {"VRSTAZNESKA7", ""}, {"ZNESEKRACUNA7", ""},
          {"ZNESEKRACUNASKUPAJ", "       393.77"}}},
        {"unit 'kg' in any case",
         [](Invoice& i) { i.lines = {{.unit = "Kg  "}}; }, none, none, "eracunip", {{"ENOTAMERE", "KGM"}}},
        {"unit 'PAK'", [](Invoice& i) { i.lines = {{.unit = "PAK"}}; }, none, none, "eracunip",
         {{"ENOTAMERE", "PCE"}}},
        {"unit 'LIST'", [](Invoice& i) { i.lines = {{.unit = "list"}}; }, none, none, "eracunip",
         {{"ENOTAMERE", "ST"}}},
        {"a name of 60 characters: the 60th is not written",
         [](Invoice& i) { i.lines = {{.name = "12345678901234567890123456789012345ABCDEFGHIJKLMNOPQRSTUVWXY"}}; },
         none, none, "eracunip",
         {{"OPISARTIKLA1", "12345678901234567890123456789012345"}, {"OPISARTIKLA2", "ABCDEFGHIJKLMNOPQRSTUVWX"}}},
        {"a thousand and more", [](Invoice& i) { i.lines = {{.quantity = "1250", .price = "1000", .rate = "22"}}; },
         none, none, "eracunip",
         {{"KOLICINA", "     1250.00"}, {"ZNESEKPOSTAVKE", "1,250,000.00"}, {"CENA", "    1,000.00"}}},
        {"no XML folder", [](Invoice& i) { i.number = 703; }, none, [](EInvoiceSettings& s) { s.xmlFolder.clear(); }, "eracpril",
         {{"POTDOPRILOGE", ""}, {"IMEPRILOGE", "eRacun_703_2016.XML"}}},
    };

    int number = 600;
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Invoice i = invoiceA();
        i.number = number++;
        c.invoice(i);
        invoice(i);
        EInvoiceRun r = run(i.number, 51, i.partner, i.date);
        c.run(r);
        EInvoiceSettings s = settings();
        c.settings(s);

        const EInvoiceRun written = write(r, s);
        ASSERT_NE(written.identity, 0u) << (messages_.shown().empty() ? "" : messages_.shown()[0].text.toStdString());
        const auto records = workingRecords(c.table, written.identity);
        ASSERT_FALSE(records.empty());
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(records[0].at(QString::fromUtf8(field)).toStdString(), value) << field;
        // The next case's invoice is written as the first of a series again.
        EXPECT_TRUE(invoices::takeOutEInvoice(context_.data(), written.identity));
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(EInvoiceWriterTest, AmountsAreTheDocumentAmountRoutines)
{
    // A's stored lines through the routine, as the print and the fiscal request take them.
    std::vector<invoices::AmountLine> lines;
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(u"RACPROME");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        run().invoice.setInto(f.record());
        ASSERT_EQ(f.setRange(u"RACPROME:STEVILKAKLJUC", 4), platform::data::Status::Ok);
        while (f.next() == platform::data::Status::Ok)
            lines.push_back(invoices::AmountLine::fromRecord(f.record()));
    }
    const invoices::DocumentAmounts amounts = invoices::documentAmounts(lines);
    const auto shown = [](const Decimal& d) { return QString::fromStdString(d.toString(2)); };

    const EInvoiceRun a = write(run());
    ASSERT_EQ(a.identity, 1u);
    const auto header = workingRecords("eracuni", 1).at(0);
    const auto value = [&header](const char* field) { return header.at(QString::fromUtf8(field)).trimmed(); };
    EXPECT_EQ(value("ZNESEKRACUNA1"), shown(amounts.beforeDiscount));
    EXPECT_EQ(value("ZNESEKRACUNA2"), shown(amounts.discount));
    EXPECT_EQ(value("ZNESEKRACUNA3"), shown(amounts.net));
    EXPECT_EQ(value("ZNESEKRACUNA4"), shown(amounts.vat));
    EXPECT_EQ(value("ZNESEKRACUNA5"), shown(amounts.gross));
    EXPECT_EQ(value("ZNESEKRACUNASKUPAJ"), shown(amounts.gross - d("50") + d("3.2")));
    invoices::SettingsGroups groups =
        invoices::settingsGroups(amounts, {d("22"), d("9.5"), d("22"), d("9.5")});
    EXPECT_EQ(value("ZNESEKDAVKAOSNOVA20"), shown(groups.higherBase));
    EXPECT_EQ(value("ZNESEKDAVKAZNESEK20"), shown(groups.higherVat));
    EXPECT_EQ(value("ZNESEKDAVKAOSNOVA8_5"), shown(groups.lowerBase));
    EXPECT_EQ(value("ZNESEKDAVKAZNESEK8_5"), shown(groups.lowerVat));
    EXPECT_EQ(value("ZNESEKDAVKAOSNOVA0"), shown(groups.zeroBase + groups.reverseBase()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto line = workingRecords("eracunip", 1).at(i);
        EXPECT_EQ(line.at(QStringLiteral("ZNESEK")).trimmed(), shown(amounts.lines[i].net.rounded(2)));
        EXPECT_EQ(line.at(QStringLiteral("ZNESEKPOSTAVKEVSE")).trimmed(), shown(amounts.lines[i].gross.rounded(2)));
    }

    // B, without lines: zeros in the amount groups, no tax group.
    const EInvoiceRun b = write(run(124));
    ASSERT_EQ(b.identity, 2u);
    const auto empty = workingRecords("eracuni", 2).at(0);
    for (const char* field : {"ZNESEKRACUNA1", "ZNESEKRACUNA2", "ZNESEKRACUNA3", "ZNESEKRACUNA4", "ZNESEKRACUNA5"})
        EXPECT_EQ(empty.at(QString::fromUtf8(field)), QStringLiteral("        0.00")) << field;
    EXPECT_EQ(empty.at(QStringLiteral("ZNESEKRACUNASKUPAJ")), QStringLiteral("         0.00"));
    for (const char* field : {"VRSTADAVKA20", "ZNESEKDAVKAOSNOVA20", "VRSTADAVKA8_5", "ZNESEKDAVKAOSNOVA8_5",
                              "VRSTADAVKA0", "ODSTOTEKDAVKA0", "VRSTABESEDILADAVKI"})
        EXPECT_EQ(empty.at(QString::fromUtf8(field)), QString()) << field;
    EXPECT_TRUE(workingRecords("eracunip", 2).empty());
    EXPECT_EQ(workingRecords("eracpril", 2).size(), 2u);
}

struct Refusal {
    const char* what;
    std::function<void()> before;  // the data as the case needs it
    EInvoiceRun run;
    const char* title;
    const char* textHolds;
};

TEST_F(EInvoiceWriterTest, AnEInvoiceThatCannotBeWrittenWholeIsRefusedAndLeavesNothing)
{
    const auto none = [] {};
    EInvoiceRun tooLong = run(1234567);
    EInvoiceRun noBuyer = run(900, 51, 999);
    EInvoiceRun badAccount = run();
    badAccount.parameters.buyerAccount = QStringLiteral("56-0001");
    EInvoiceRun longAccount = run();
    longAccount.parameters.buyerAccount = QStringLiteral("1234567890123456");
    const std::vector<Refusal> cases = {
        {"a line at a rate of no e-invoice group", none, run(125), " OPOZORILO", "Postavka računa: Knjiga"},
        {"an invoice number wider than its picture",
         [this] { invoice({.number = 1234567, .lines = {{}}}); }, tooLong, "   IZDELAVA e-RAČUNOV",
         "eRACUNI:STEVILKARACUNA"},
        {"a buyer that cannot be read", [this] { invoice({.number = 900, .partner = 999}); }, noBuyer,
         " NAPAKA PRI BRANJU SFPARTN", " Koda napake : "},
        {"a buyer's account that is no number", none, badAccount, "   IZDELAVA e-RAČUNOV",
         "eRACUNI:STEVILKABANCNEGARACUNABY"},
        {"a buyer's account of 16 digits", none, longAccount, "   IZDELAVA e-RAČUNOV",
         "eRACUNI:STEVILKABANCNEGARACUNABY"},
        {"no firm record", [this] {
             platform::data::DataContext other(env_);
             platform::data::FileAccess& f = *other.file(u"APPINS");
             ASSERT_EQ(f.open(), platform::data::Status::Ok);
             ASSERT_EQ(f.setToStart(), platform::data::Status::Ok);
             while (f.next() == platform::data::Status::Ok)
                 ASSERT_EQ(f.erase(), platform::data::Status::Ok);
             EXPECT_EQ(f.close(), platform::data::Status::Ok);
         }, run(), " OPOZORILO - APPINS",
         " Podatki izdajatelja računa niso ažurirani !"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        messages_.clear();
        const EInvoiceRun written = write(c.run);
        EXPECT_EQ(written.identity, 0u);
        EXPECT_TRUE(written.pdfFile.isEmpty());
        ASSERT_FALSE(messages_.shown().empty());
        const platform::Message m = messages_.shown().back();
        EXPECT_EQ(m.title.toStdString(), c.title);
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.textHolds))) << m.text.toStdString();
        EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(EInvoiceWriterTest, AnInvoiceWhoseFileNamesAnotherUsesWaitsForTheSeriesToFinish)
{
    ASSERT_EQ(write(run()).identity, 1u);
    // D: kind 52, A's number and year, so A's XML and PDF names.
    const EInvoiceRun d = write(run(123, 52));
    EXPECT_EQ(d.identity, 0u);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("   IZDELAVA e-RAČUNOV"));
    EXPECT_TRUE(messages_.shown()[0].text.contains(QStringLiteral("eRacun_123_2016.XML")));
    EXPECT_TRUE(messages_.shown()[0].text.contains(QStringLiteral("zaključite to serijo")));
    EXPECT_EQ(counts(), (std::vector<int>{1, 4, 2, 0}));

    // Once A is out of the working data (its series finished), D is written.
    ASSERT_TRUE(invoices::takeOutEInvoice(context_.data(), 1));
    EXPECT_EQ(write(run(123, 52)).identity, 1u);
}

TEST_F(EInvoiceWriterTest, AStoreRefusingTheThirdLineLeavesNothingOfTheEInvoice)
{
    testsupport::sqlRows(testsupport::databaseIn(workingFolder()),
                         QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON eracunip WHEN "
                                        "NEW.zapstevpost = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const EInvoiceRun written = write(run());
    EXPECT_EQ(written.identity, 0u);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" DODAJANJE eRACUNI POSTAVKE   123/3"));
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(QStringLiteral(" Oznaka napake: ")));
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
    const QString place = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    EXPECT_TRUE(invoices::OwnEInvoiceWork(registerFile()).identities(place).empty());
}

TEST_F(EInvoiceWriterTest, TheIdentityIsAboveEveryIdentityLeftInAnyWorkingFile)
{
    // Lines and an attachment another writer left without their header.
    testsupport::sqlRows(testsupport::databaseIn(workingFolder()),
                         QStringLiteral("INSERT INTO eracunip (identracun, zapstevpost) VALUES (5, 1);"
                                        "INSERT INTO eracpril (identracun, zapstev) VALUES (7, 3);"));
    EXPECT_EQ(write(run()).identity, 8u);
    EXPECT_EQ(write(run(124)).identity, 9u);
    EXPECT_EQ(workingRows(QStringLiteral("SELECT count(*) FROM eracunip WHERE identracun = 5")),
              QStringList{QStringLiteral("1")});
}

TEST_F(EInvoiceWriterTest, TheRegisterRecordFollowsOnlyTheRegisterCall)
{
    const EInvoiceRun a = write(run());
    EXPECT_EQ(counts()[3], 0);
    const DayNumber today = dayFromCivil(2026, 12, 15);
    ASSERT_TRUE(invoices::registerEInvoice(context_.data(), a, today));
    const EInvoiceRun b = write(run(124));
    ASSERT_TRUE(invoices::registerEInvoice(context_.data(), b, today));
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT identracun, racun, datumracuna FROM eraczap ORDER BY identracun")),
              (QStringList{QStringLiteral("1|   123-2016|%1").arg(today), QStringLiteral("2|   124-2016|%1").arg(today)}));
}

TEST_F(EInvoiceWriterTest, AFailedRegisterWriteIsReported)
{
    runSql("CREATE TRIGGER refuse_history BEFORE INSERT ON eraczap BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const EInvoiceRun a = write(run());
    EXPECT_FALSE(invoices::registerEInvoice(context_.data(), a, dayFromCivil(2026, 12, 15)));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("DODAJANJE eRACZAP"));
    EXPECT_TRUE(messages_.shown()[0].text.endsWith(QStringLiteral("|| Zgodovina izdelave računa ne bo zabeležena ")));
    EXPECT_EQ(messages_.shown()[0].buttons, QStringList{QStringLiteral("V redu")});
}

TEST_F(EInvoiceWriterTest, TakingAnEInvoiceOutLeavesTheOthers)
{
    ASSERT_EQ(write(run()).identity, 1u);
    ASSERT_EQ(write(run(124)).identity, 2u);
    ASSERT_TRUE(invoices::takeOutEInvoice(context_.data(), 1));
    EXPECT_EQ(workingRows(QStringLiteral("SELECT DISTINCT identracun FROM eracuni UNION SELECT identracun FROM "
                                         "eracunip UNION SELECT identracun FROM eracpril")),
              QStringList{QStringLiteral("2")});
}

TEST_F(EInvoiceWriterTest, TheDeleteBoxRemovesOnlyThisWorkstationsPreviousEInvoices)
{
    // Another workstation's e-invoice (its own register) and one of this workstation's.
    invoices::OwnEInvoiceWork other(folder_.file(QStringLiteral("druga/lastni-eracuni.ini")));
    ASSERT_EQ(invoices::writeEInvoice(context_.data(), run(124), settings(), other).identity, 1u);
    ASSERT_EQ(write(run()).identity, 2u);

    EInvoiceRun next = run(600);
    Invoice i = invoiceA();
    i.number = 600;
    invoice(i);
    next.parameters.removePrevious = true;
    // The identity is above those left once the own ones went.
    EXPECT_EQ(write(next).identity, 2u);
    EXPECT_EQ(workingRows(QStringLiteral("SELECT identracun, stevilkaracuna FROM eracuni ORDER BY identracun")),
              (QStringList{QStringLiteral("1|   124-2016"), QStringLiteral("2|   600-2016")}));
    EXPECT_EQ(workingRows(QStringLiteral("SELECT DISTINCT identracun FROM eracunip ORDER BY identracun")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(workingRows(QStringLiteral("SELECT identracun, imepriloge FROM eracpril ORDER BY identracun, zapstev")),
              (QStringList{QStringLiteral("1|eRacun_124_2016.XML"), QStringLiteral("1|ePriloga_124_2016.PDF"),
                           QStringLiteral("2|eRacun_600_2016.XML"), QStringLiteral("2|ePriloga_600_2016.PDF")}));
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(EInvoiceWriterTest, AFailedNoteIsReportedAndTheEInvoiceStays)
{
    // The register file cannot be written: a folder stands in its place.
    QDir().mkpath(registerFile());
    const EInvoiceRun a = write(run());
    EXPECT_EQ(a.identity, 1u);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("   IZDELAVA e-RAČUNOV"));
    EXPECT_EQ(counts(), (std::vector<int>{1, 4, 2, 0}));
}

TEST_F(EInvoiceWriterTest, TwoContextsWritingAtOnceTakeIdentitiesOfTheirOwn)
{
    for (int n : {601, 602, 603, 604}) {
        Invoice i = invoiceA();
        i.number = n;
        invoice(i);
    }
    std::vector<std::uint32_t> first, second;
    // Two workstations, each with its register.
    const auto writer = [this](std::vector<int> numbers, std::vector<std::uint32_t>& identities) {
        platform::data::DataContext data(env_);
        invoices::OwnEInvoiceWork own(folder_.file(QStringLiteral("postaja%1/lastni-eracuni.ini").arg(numbers[0])));
        for (int n : numbers)
            identities.push_back(invoices::writeEInvoice(data, run(n), settings(), own).identity);
    };
    std::thread one(writer, std::vector<int>{123, 601, 602}, std::ref(first));
    std::thread two(writer, std::vector<int>{124, 603, 604}, std::ref(second));
    one.join();
    two.join();

    EXPECT_TRUE(messages_.shown().empty());
    std::vector<std::uint32_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    // Every header has its own lines and attachments: four lines each but for B's.
    EXPECT_EQ(workingRows(QStringLiteral("SELECT h.stevilkaracuna, count(l.identracun) FROM eracuni h LEFT JOIN "
                                         "eracunip l ON l.identracun = h.identracun GROUP BY h.identracun "
                                         "ORDER BY h.stevilkaracuna")),
              (QStringList{QStringLiteral("   123-2016|4"), QStringLiteral("   124-2016|0"),
                           QStringLiteral("   601-2016|4"), QStringLiteral("   602-2016|4"),
                           QStringLiteral("   603-2016|4"), QStringLiteral("   604-2016|4")}));
    const QString place = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    EXPECT_EQ(invoices::OwnEInvoiceWork(folder_.file(QStringLiteral("postaja123/lastni-eracuni.ini"))).identities(place),
              first);
    EXPECT_EQ(invoices::OwnEInvoiceWork(folder_.file(QStringLiteral("postaja124/lastni-eracuni.ini"))).identities(place),
              second);
}

TEST_F(EInvoiceWriterTest, TheProcedureHandsTheWrittenRunToItsCaller)
{
    shell::Globals& g = shell::globals();
    const shell::Globals saved = g;
    g.NAZIVFIRME = "Zadaver d.o.o.";
    g.NASLOVFIRME = "Trgovska ulica 5";
    g.DAVCNASTEVILKA = 11223344;
    g.ZavezanecFirme = "D";
    g.VisjaStopnjaDDV = d("22");
    g.NizjaStopnjaDDV = d("9.5");
    g.POTDOXMLRACUNOV = xmlFolder();
    EInvoiceRun a = run();
    a.ownWorkRegister = registerFile();

    // The end shown for a moment in " Napredovanje ....", over the calling window.
    QWidget caller;
    caller.show();
    context_.window = &caller;
    const auto progressShown = [&caller] {
        for (QWidget* w : caller.findChildren<QWidget*>())
            if (w->isWindow() && w->isVisible() && w->windowTitle() == QStringLiteral(" Napredovanje ...."))
                return true;
        return false;
    };
    std::optional<EInvoiceRun> done;
    invoices::Zapis_eRACUNI(context_, a, [&done](EInvoiceRun r) { done = std::move(r); });
    g = saved;
    EXPECT_TRUE(progressShown());
    const QDeadlineTimer moment(5000);
    while (progressShown() && !moment.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(progressShown());

    ASSERT_TRUE(done);
    EXPECT_EQ(done->identity, 1u);
    EXPECT_EQ(done->pdfFile, xmlFolder() + QStringLiteral("ePriloga_123_2016.PDF"));
    EXPECT_EQ(workingRecords("eracuni", 1).at(0).at(QStringLiteral("PODATEKPODJETJA")), QStringLiteral("SI11223344"));
    const QString place = env_.resolvedName(*dictionary_.find(u"eRACUNI"));
    EXPECT_EQ(invoices::OwnEInvoiceWork(registerFile()).identities(place), std::vector<std::uint32_t>{1});

    // A refused one hands identity 0 back.
    done.reset();
    invoices::Zapis_eRACUNI(context_, run(125), [&done](EInvoiceRun r) { done = std::move(r); });
    ASSERT_TRUE(done);
    EXPECT_EQ(done->identity, 0u);
    EXPECT_FALSE(progressShown());
    context_.window = nullptr;
}

TEST_F(EInvoiceWriterTest, TheCallingListsRecordsStayAsTheyWere)
{
    // The list shows invoice B and its buyer in the context the writer runs in.
    platform::data::FileAccess& invoices = file(u"RACUNI");
    platform::data::FileAccess& partners = file(u"SFPARTN");
    ASSERT_EQ(invoices.open(), platform::data::Status::Ok);
    ASSERT_EQ(partners.open(), platform::data::Status::Ok);
    run(124).invoice.setInto(invoices.record());
    ASSERT_EQ(invoices.setPosition(u"RACUNI:STEVILKAKLJUC"), platform::data::Status::Ok);
    ASSERT_EQ(invoices.next(), platform::data::Status::Ok);
    ASSERT_EQ(invoices.record().integer(u"STEVILKADOKUMENTA"), 124);
    partners.record().setInteger(u"SIFRA", 300);
    ASSERT_EQ(partners.fetch(u"SFPARTN:SIFRAKLJUC"), platform::data::Status::Ok);

    ASSERT_EQ(write(run()).identity, 1u);

    EXPECT_EQ(invoices.record().integer(u"STEVILKADOKUMENTA"), 124);
    EXPECT_EQ(partners.record().integer(u"SIFRA"), 300);
    EXPECT_EQ(invoices.next(), platform::data::Status::Ok);
    EXPECT_EQ(invoices.record().integer(u"STEVILKADOKUMENTA"), 125);
    EXPECT_TRUE(invoices.isOpen());
}

TEST(EInvoiceValues, PicturesOfTheWorkingData)
{
    EXPECT_EQ(invoices::eInvoiceDate(dayFromCivil(2016, 3, 1)), QStringLiteral("2016-03-01T00:00:00"));
    EXPECT_EQ(invoices::eInvoiceDate(0), QString());
    EXPECT_EQ(invoices::eInvoicePeriodEnd(dayFromCivil(2015, 2, 3)), QStringLiteral("2015-02-28T00:00:00"));
    EXPECT_EQ(invoices::eInvoiceMark(5, 2016), QStringLiteral("     5-2016"));
    EXPECT_EQ(invoices::eInvoiceMark(999999, 2016), QStringLiteral("999999-2016"));
    EXPECT_EQ(invoices::eInvoiceMark(1000000, 2016), QString());
    const std::vector<std::pair<const char*, const char*>> countries = {
        {"", "SI"}, {"SLO", "SI"}, {"slovenija", "SI"}, {"Si", "SI"}, {"HR", "HR"}, {"Hrv", "Hr"}, {"AT ", "AT"}};
    for (const auto& [country, code] : countries)
        EXPECT_EQ(invoices::eInvoiceCountryCode(QString::fromUtf8(country)), QString::fromUtf8(code)) << country;
    const std::vector<std::pair<const char*, const char*>> units = {
        {"KOS", "PCE"}, {"cm", "CMT"}, {"M", "MTR"},   {"kg", "KGM"},  {"L", "LTR"},  {"LIST", "ST"},
        {"M3", "MTQ"},  {"M2", "MTK"}, {"ura", "HUR"}, {"GR", "GRM"},  {"CM2", "CMK"}, {"DM", "DMT"},
        {"MM", "MMT"},  {"PAK", "PCE"}, {"", "PCE"},   {"KG  ", "KGM"}};
    for (const auto& [unit, code] : units)
        EXPECT_EQ(invoices::eInvoiceUnitCode(QString::fromUtf8(unit)), QString::fromUtf8(code)) << unit;
}

}  // namespace test_einvoicewriter
}  // namespace einvoicetest
