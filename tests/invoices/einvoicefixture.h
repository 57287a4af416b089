/*
 * Gives e-invoice tests a stored firm, buyers and invoices, and the means to write an e-invoice
 * and read back what was written. The constructor fills the tables through buyer() and invoice(),
 * while resolve() sends the three working files to a separate folder. A test builds its input with
 * run() and settings(), passes it to write(), and then reads the result with workingRecords() or
 * counts(). These readers query the database by SQL instead of using the data layer that wrote it.
 * The values in run() repeat some of the stored records, so the two have to be changed together.
 */
#pragma once
// The fixture of the e-invoices: a firm (its record, two own accounts), buyers in
// "SLO", "HR" and no country with their accounts and banks, a sales representative,
// and the invoices
//   A  123 of kind 51: lines at 22 % with a discount, at 9.5 %, exempt and
//      reverse-charged; prepayment, interest, three notes, an order number and two
//      delivery notes;
//   B  124 without lines;
//   C  125 with a line at 5 %;
//   D  123 of kind 52, of A's year.
// The working data (eRACUNI, eRACUNIP, eRACPRIL) lie in a folder of their own, as the
// setting "PotDoEracunov" puts them.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include <QDir>

#include "invoices/einvoicerun.h"
#include "invoices/einvoicework.h"
#include "invoices/einvoicewriter.h"
#include "platform/core/dates.h"
#include "support/testsupport.h"
#include "support/windowtest.h"

namespace einvoicetest {

using platform::Decimal;
using platform::DayNumber;
using platform::dayFromCivil;

using testsupport::d;

// Fixed days keep the expected dates independent of the day the tests run. The due day is 15 days
// after the invoice day, and the year 2016 enters the register mark through run().
inline const DayNumber kInvoiceDay = dayFromCivil(2016, 3, 10);
inline const DayNumber kServiceDay = dayFromCivil(2016, 3, 9);
inline const DayNumber kDueDay = dayFromCivil(2016, 3, 25);
inline const DayNumber kOrderDay = dayFromCivil(2016, 3, 2);

class EInvoiceTest : public testsupport::WindowTest {
public:
    // One invoice line, with amounts held as text so that values such as 10.555 stay exact. Tests
    // fill it with designated initializers, which C++ accepts only in the order of declaration, so
    // moving a field breaks them.
    struct Line {
        const char* name = "Izdelek";
        const char* quantity = "1";
        const char* price = "10";
        const char* discount = "0";
        const char* rate = "22";
        const char* reverseRate = "0";
        const char* unit = "KOS";
        const char* ean = "";
        // Stored as SIFRADDV and not derived from the rates. A line with another tax treatment
        // must set it itself, as invoice A does with 3 for the exempt and 4 for the
        // reverse-charged line.
        int vatCode = 1;
    };
    // The defaults describe a complete header, so a test names only what differs: {.number = 124}
    // is an invoice of kind 51 for buyer 100 without lines. The service and due days are missing
    // here because invoice() gives every invoice the same ones.
    struct Invoice {
        int kind = 51;
        int number = 123;
        DayNumber date = kInvoiceDay;
        int partner = 100;
        int representative = 7;
        const char* prepayment = "0";
        const char* interest = "0";
        const char* note1 = "";
        const char* note2 = "";
        const char* note3 = "";
        const char* order = "";
        // A day number written as text, or empty for no order date.
        QString orderDate;
        std::vector<Line> lines;
        // Only the numbers of the notes; invoice() derives their dates from them.
        std::vector<int> deliveryNotes;
    };

protected:
    // While this constructor runs, a virtual call to resolve() reaches the override below and not
    // one of a further derived fixture. A subclass that needs other file places cannot count on
    // its own override for the records added here.
    EInvoiceTest()
    {
        // Both folders come before the first record, since SQLite creates a missing database file
        // but not a missing folder.
        QDir().mkpath(workingFolder());
        QDir().mkpath(xmlFolder());
        add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{1}},
                        {u"NAZIVPODJETJA", QStringLiteral("Zadaver d.o.o.")},
                        {u"POSTAKRAJ", QStringLiteral("1000 Ljubljana")},
                        {u"MATICNAOBRTNO", QStringLiteral("5512345000")}});
        // The first account has the same BIC, number and bank as the account in run(); change them
        // together.
        add(u"eTRR", {{u"IDENT", std::int64_t{1}}, {u"SWIFT", QStringLiteral("LJBASI2X")},
                      {u"TRR", QStringLiteral("020100012345678")}, {u"POSLOVNABANKA", QStringLiteral("NLB d.d.")}});
        add(u"eTRR", {{u"IDENT", std::int64_t{2}}, {u"SWIFT", QStringLiteral("ABANSI2X")},
                      {u"TRR", QStringLiteral("051008010000011")}, {u"POSLOVNABANKA", QStringLiteral("Abanka d.d.")}});
        // This BIC is the one run() gives as the buyer's, so that code can be matched with a bank
        // name.
        add(u"SFBANBIC", {{u"SIFRABANKE", std::int64_t{1}}, {u"NAZIVBANKE", QStringLiteral("Banka Koper d.d.")},
                          {u"BICBANKE", QStringLiteral("BAKOSI2X")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{7}}, {u"IME", QStringLiteral("Ana Prodajalka")}});

        // The three differ in country, VAT mark and group. Code 100 is the default partner of both
        // Invoice and run(), and is the only one that buyer() gives a second name.
        buyer(100, "Kupec Slovenija d.o.o.", "SLO", "D", "SI", "12345678", "1");
        buyer(200, "Kupac Hrvatska d.o.o.", "HR", "N", "HR", "99887766554", "");
        buyer(300, "Kupec Brez Države", "", "D", "SI", "87654321", "");

        invoice(invoiceA());
        invoice({.number = 124});
        invoice({.number = 125, .lines = {{.name = "Knjiga", .quantity = "1", .price = "20", .rate = "5"}}});
        // Invoice D keeps A's lines, notes and amounts but loses the delivery notes, so a mix-up
        // of kinds shows in the result. From here to the end of the constructor the local d hides
        // the helper d(), which turns text into a decimal.
        Invoice d = invoiceA();
        d.kind = 52;
        d.deliveryNotes.clear();
        invoice(d);

        // The working data and the register exist, empty, as after a finished series.
        platform::data::DataContext maker(env_);
        // The files are opened through a context of their own and closed again, which leaves none
        // of them open in the window's context. GoogleTest's ASSERT_ macros cannot stand in a
        // constructor, so a failure here is recorded and the setup goes on.
        for (const char16_t* label : {u"eRACUNI", u"eRACUNIP", u"eRACPRIL", u"eRACZAP"}) {
            EXPECT_EQ(maker.file(label)->open(), platform::data::Status::Ok);
            EXPECT_EQ(maker.file(label)->close(), platform::data::Status::Ok);
        }
    }

    QString resolve(const platform::data::FileDef& d) const override
    {
        const QString name = platform::qs(d.defaultName).toLower();
        // The labels are compared exactly, capitals included. The register eRACZAP is not among
        // them and so stays in the data folder, which is why counts() reads it by another way.
        if (d.label == "eRACUNI" || d.label == "eRACUNIP" || d.label == "eRACPRIL")
            return QDir(workingFolder()).filePath(name);
        return folder_.file(name);
    }

    QString workingFolder() const { return folder_.file(QStringLiteral("eracuni")); }
    // Ends with a slash, unlike workingFolder(), so a file name can be appended directly.
    QString xmlFolder() const { return folder_.file(QStringLiteral("xml")) + u'/'; }
    QString registerFile() const { return folder_.file(QStringLiteral("postaja/lastni-eracuni.ini")); }

    // Static and returned by value: a test can change its copy and store it as another invoice
    // without touching the one the constructor added.
    static Invoice invoiceA()
    {
        Invoice a;
        a.prepayment = "50";
        a.interest = "3.2";
        a.note1 = "Prva opomba";
        a.note2 = "3830000000017";
        a.note3 = "Tretja opomba";
        a.order = "NAR-77";
        a.orderDate = QString::number(kOrderDay);
        // The first line comes to 3 x 10.555 = 31.665 and, less 10 %, to 28.4985, so it has more
        // than two decimals and rounding matters. The others give 200 at 9.5 %, 40 exempt and 5 x
        // 20 = 100 with a reverse rate of 22. The blanks around the first EAN are intended input.
        a.lines = {
            {.name = "Vijak M8 pocinkan", .quantity = "3", .price = "10.555", .discount = "10", .rate = "22",
             .unit = "KOS", .ean = " 3830001 "},
            {.name = "Moka pšenična", .quantity = "2", .price = "100", .rate = "9.5", .unit = "kg"},
            {.name = "Storitev oproščena", .quantity = "1", .price = "40", .rate = "0", .unit = "PAK", .vatCode = 3},
            {.name = "Gradbena dela", .quantity = "5", .price = "20", .rate = "0", .reverseRate = "22", .unit = "M2",
             .vatCode = 4},
        };
        // The higher number comes first. By the rule in invoice() note 88 is also the older one,
        // so order by number and order by date differ.
        a.deliveryNotes = {88, 77};
        return a;
    }

    // All parameters after the code are plain strings, so the compiler does not notice two that
    // are swapped. The street and registration number are built from the code: buyer 200 lives at
    // "Glavna cesta 200" and has "66200".
    void buyer(int code, const char* name, const char* country, const char* vat, const char* countryMark,
               const char* taxNumber, const char* group)
    {
        add(u"SFPARTN", fieldsOf(testsupport::Partner{
                            .code = code,
                            .name = QString::fromUtf8(name),
                            .vat = vat,
                            .eInvoices = 1,
                            .more = {{u"NAZIV2", code == 100 ? QStringLiteral("Poslovalnica Center") : QString()},
                                     {u"NASLOV", QStringLiteral("Glavna cesta %1").arg(code)},
                                     {u"POSTNASTEVILKA", QStringLiteral("SI-2000")},
                                     {u"KRAJ", QStringLiteral("Maribor")},
                                     {u"DRZAVA", QString::fromUtf8(country)},
                                     {u"DRZAVAOZNAKA", QString::fromUtf8(countryMark)},
                                     {u"DAVCNASTEVILKA", QString::fromUtf8(taxNumber)},
                                     {u"MATICNASTEVILKA", QStringLiteral("66%1").arg(code)},
                                     {u"SKUPINA", QString::fromUtf8(group)}}}));
    }

    // Stores the header, then the lines and then the links to delivery notes, all tied together by
    // kind and number. An empty list of lines or notes simply adds no records.
    void invoice(const Invoice& i)
    {
        add(u"RACUNI", fieldsOf(testsupport::InvoiceHeader{.kind = i.kind,
                                                           .number = i.number,
                                                           .date = i.date,
                                                           .service = kServiceDay,
                                                           .due = kDueDay,
                                                           .partner = i.partner,
                                                           .representative = i.representative,
                                                           .prepayment = i.prepayment,
                                                           .more = {{u"OPOMBEDOKUMENTA1", QString::fromUtf8(i.note1)},
                                                                    {u"OPOMBEDOKUMENTA2", QString::fromUtf8(i.note2)},
                                                                    {u"OPOMBEDOKUMENTA3", QString::fromUtf8(i.note3)},
                                                                    {u"REGKAMIONA", QString::fromUtf8(i.order)},
                                                                    {u"REGPRIKLOPNIKA", i.orderDate},
                                                                    {u"ZAMUDNEOBRESTI", d(i.interest)}}}));
        // Counted up before use, so positions start at 1 and follow the order of the list; invoice
        // A gets 1 to 4.
        int position = 0;
        for (const Line& l : i.lines)
            add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.kind = i.kind,
                                                               .number = i.number,
                                                               .position = ++position,
                                                               .ean = QString::fromUtf8(l.ean),
                                                               .name = QString::fromUtf8(l.name),
                                                               .measure = QString::fromUtf8(l.unit),
                                                               .quantity = l.quantity,
                                                               .price = l.price,
                                                               .discount = l.discount,
                                                               .rate = l.rate,
                                                               .reverseRate = l.reverseRate,
                                                               .more = {{u"SIFRADDV", std::int64_t{l.vatCode}}}}));
        // The date lies as many days before the invoice day as the note's number. Note 77 is dated
        // 24 December 2015 and note 88 is dated 13 December 2015, both in the year before the
        // invoice.
        for (int note : i.deliveryNotes)
            add(u"RACDOB", fieldsOf(testsupport::InvoiceNoteLink{.invoiceKind = i.kind,
                                                                 .invoiceNumber = i.number,
                                                                 .noteNumber = note,
                                                                 .noteDate = kInvoiceDay - note}));
    }

    // The run of an invoice as the run and the parameters window hand it over.
    static invoices::EInvoiceRun run(int number = 123, int kind = 51, int partner = 100, DayNumber date = kInvoiceDay)
    {
        // Nothing is looked up here: the arguments are taken as given. A test for an invoice with
        // another buyer or date must pass these too, or the run will disagree with the stored
        // header.
        invoices::EInvoiceRun r;
        r.invoice = {QStringLiteral("V"), QStringLiteral("F"), std::uint16_t(kind), number};
        r.enota = 1;
        // The mark is made from the number and the year alone. Invoices A and D, both 123 of 2016,
        // therefore share one mark although their kinds differ.
        r.registerMark = invoices::eInvoiceMark(number, platform::yearOf(date));
        r.invoiceDate = date;
        r.customer = std::uint32_t(partner);
        r.account = {QStringLiteral("LJBASI2X"), QStringLiteral("020100012345678"), QStringLiteral("NLB d.d.")};
        // Set as if the parameters had been accepted; a test of a refused run has to clear it.
        r.confirmed = true;
        // A reference into r, so the values set below travel with the returned run.
        invoices::EInvoiceParameters& p = r.parameters;
        p.invoiceKind = QStringLiteral("380");
        p.documentFunction = QStringLiteral("9");
        p.currency = QStringLiteral("EUR");
        p.buyerAccount = QStringLiteral("56000123456789");
        p.buyerBic = QStringLiteral("BAKOSI2X");
        p.issuerTown = QStringLiteral("Ljubljana");
        p.purposeCode = QStringLiteral("GDSV");
        p.referenceModel = QStringLiteral("RK");
        return r;
    }

    // Built anew at each call, so a test can alter its copy and hand it to write().
    invoices::EInvoiceSettings settings() const
    {
        invoices::EInvoiceSettings s;
        s.firmName = QStringLiteral("Zadaver d.o.o.");
        s.firmAddress = QStringLiteral("Trgovska ulica 5");
        s.firmTaxNumber = 11223344;
        s.firmVatPayer = QStringLiteral("D");
        s.glnCodes = false;
        s.exchangeBic = QStringLiteral("BIZBSI2DICL");
        // These two rates match invoice A's lines at 22 and 9.5. The 5 % line of invoice C fits
        // neither, which makes it the case of a rate outside the settings.
        s.higherRate = d("22");
        s.lowerRate = d("9.5");
        s.xmlFolder = xmlFolder();
        return s;
    }

    // Writes the working data of `r` in `data` (the window's context by default).
    invoices::EInvoiceRun write(const invoices::EInvoiceRun& r, std::optional<invoices::EInvoiceSettings> s = {},
                                platform::data::DataContext* data = nullptr)
    {
        // A new object on the same file for each write. What an earlier write noted as this
        // workstation's is carried over by the file and not by memory.
        invoices::OwnEInvoiceWork own(registerFile());
        // Passing another context lets a test write as a second user of the same files; null takes
        // the window's. Settings left out are replaced by settings().
        return invoices::writeEInvoice(data ? *data : context_.data(), r, s ? *s : settings(), own);
    }

    // The working data's database, read as any SQLite tool reads it.
    QStringList workingRows(const QString& sql) const
    {
        return testsupport::sqlRows(testsupport::databaseIn(workingFolder()), sql);
    }
    // Every column of the records of a working table with this identity, by column name
    // in capitals: one map per record in key order.
    std::vector<std::map<QString, QString>> workingRecords(const char* table, std::uint32_t identity) const
    {
        const QString t = QString::fromUtf8(table);
        QStringList columns;
        // The column names come in table order, the same order in which SELECT * returns the
        // values, so the two can be paired by index below.
        for (const QString& row : workingRows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t)))
            columns << row.toUpper();
        // Each table has its own key column. Names are compared in lower case, and a name that is
        // neither of the first two is sorted as eracpril.
        const QString order = t == u"eracuni" ? QStringLiteral("identracun")
                              : t == u"eracunip" ? QStringLiteral("zapstevpost")
                                                 : QStringLiteral("zapstev");
        std::vector<std::map<QString, QString>> out;
        for (const QString& row : workingRows(QStringLiteral("SELECT * FROM %1 WHERE identracun = %2 ORDER BY %3")
                                                  .arg(t)
                                                  .arg(identity)
                                                  .arg(order))) {
            const QStringList values = row.split(u'|');
            // Values are separated by "|", so one that contains this sign, or a line break, would
            // be cut wrongly. The count exposes that and the row is shown.
            EXPECT_EQ(values.size(), columns.size()) << row.toStdString();
            std::map<QString, QString> record;
            // Bounded by both lists, because the check above does not stop the test when the sizes
            // differ.
            for (qsizetype c = 0; c < columns.size() && c < values.size(); ++c)
                record[columns[c]] = values[c];
            out.push_back(record);
        }
        return out;
    }
    // The number of records of each working table and of the register.
    std::vector<int> counts() const
    {
        std::vector<int> out;
        // The result follows this order with the register last. Directly after the constructor it
        // is 0, 0, 0, 0.
        for (const char* t : {"eracuni", "eracunip", "eracpril"}) {
            const QStringList rows = workingRows(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(t)));
            // -1 marks a count that could not be read, so it cannot be mistaken for an empty
            // table.
            out.push_back(rows.size() == 1 ? rows[0].toInt() : -1);
        }
        const QStringList history = sqlRows(QStringLiteral("SELECT count(*) FROM eraczap"));
        out.push_back(history.size() == 1 ? history[0].toInt() : -1);
        return out;
    }
};

}  // namespace einvoicetest
