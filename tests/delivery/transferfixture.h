#pragma once
// The fixture of the transfer of a delivery note into an invoice: invoice kinds 50 and
// 51 under "V" and "M", notes of kind 31 in two warehouses (warehouse 1 closed to the
// end of March) with their lines, a customer with a contract of 30 days for goods, one
// with 15 days of his own, and invoices added as they stand.

#include "delivery/invoicetransfer.h"
#include "notefixture.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace transfertest {

using namespace notetest;
using delivery::TransferMode;
using delivery::TransferOrder;
using delivery::TransferResult;

inline const platform::DayNumber kToday = platform::dayFromCivil(2026, 4, 20);

class TransferTest : public NoteTest {
protected:
    TransferTest()
    {
        kind("V", "F", 50, "", "Račun 50");
        kind("V", "F", 51, "", "Račun");
        kind("M", "F", 50, "", "Račun MP 50");
        kind("M", "F", 51, "", "Račun MP");
        add(u"SFPARPOG", {{u"SIFRA", std::int64_t{100}}, {u"DNIVALUTEBLAGO", std::int64_t{30}}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{400}}, {u"NAZIV", QStringLiteral("Kupec Petnajst")},
                         {u"DDV", QStringLiteral("D")}, {u"DNIVALUTE", std::int64_t{15}}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{6}}, {u"IME", QStringLiteral("Bor Prodajalec")},
                          {u"DAVCNASTEV", QStringLiteral("12345678")}});
    }

    // A note of kind 31 with `lines` lines (quantities 1, 2, 3 ..., price 10), with the
    // VAT status the header form gives it.
    void noteWithLines(int unit, int number, int lines, int partner = 100, platform::DayNumber date = kAfter)
    {
        note({.unit = unit, .number = number, .date = date, .partner = partner, .vatStatus = "D"});
        addLines(unit, number, 1, lines);
    }

    // The VAT status the header form gives every note (the notes added as they stand have
    // none).
    void markAsTheFormDoes() { runSql("UPDATE dokument SET statuspartnerja = 'D' WHERE trim(statuspartnerja) = ''"); }

    // Lines first .. first + count - 1 of note (V, unit, I, 31, number), in one transaction.
    void addLines(int unit, int number, int first, int count)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"DOKPROME");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        {
            platform::data::DataContext::Transaction tx(other);
            for (int p = first; p < first + count; ++p) {
                f.record().clear();
                f.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                f.record().setInteger(u"ENOTA", unit);
                f.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                f.record().setInteger(u"VRSTAPROMETA", 31);
                f.record().setInteger(u"STEVILKADOKUMENTA", number);
                f.record().setInteger(u"POSTAVKADOKUMENTA", p);
                f.record().setText(u"EAN", QStringLiteral("38%1").arg(p, 11, 10, QLatin1Char('0')));
                f.record().setText(u"NAZIV", QStringLiteral("Izdelek %1").arg(p));
                f.record().setDecimal(u"KOLICINA", platform::Decimal(p));
                f.record().setDecimal(u"PRODAJNACENABREZDDV", d("10"));
                f.record().setDecimal(u"STOPNJADDV", d("22"));
                f.record().setText(u"BLAGOALISTORITEV", p == 2 ? QStringLiteral("S") : QString());
                ASSERT_EQ(f.add(), platform::data::Status::Ok);
            }
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
    }

    // An invoice as it stands, with `lines` lines numbered 1 .. lines.
    void invoice(const char* sales, int kind, int number, int unit = 1, int partner = 100,
                 platform::DayNumber date = kAfter, const char* eor = "", int lines = 0)
    {
        add(u"RACUNI", fieldsOf(testsupport::InvoiceHeader{.sales = sales,
                                                           .kind = kind,
                                                           .number = number,
                                                           .unit = unit,
                                                           .date = date,
                                                           .service = date,
                                                           .due = date + 30,
                                                           .partner = partner,
                                                           .payment = QStringLiteral("G"),
                                                           .eor = eor,
                                                           .prepayment = "5",
                                                           .more = {{u"STATUSPARTNERJA", QStringLiteral("D")},
                                                                    {u"NACINDODELJEVANJASTEVILK", QStringLiteral("C")}}}));
        for (int p = 1; p <= lines; ++p)
            add(u"RACPROME", fieldsOf(testsupport::InvoiceLine{.sales = sales,
                                                               .kind = kind,
                                                               .number = number,
                                                               .position = p,
                                                               .unit = unit,
                                                               .name = QStringLiteral("Storitev %1").arg(p),
                                                               .goodsOrService = QStringLiteral("S"),
                                                               .source = {"F", kind, number, p, unit}}));
    }

    static delivery::NoteId noteId(int unit, int number, const char* sales = "V")
    {
        return {QString::fromUtf8(sales), std::uint16_t(unit), QStringLiteral("I"), 31, number};
    }

    static TransferOrder order(int unit, int number, int kind = 51)
    {
        TransferOrder o;
        o.note = noteId(unit, number);
        o.invoiceKind = std::uint16_t(kind);
        o.datumRacuna = kToday;
        o.datumPlacila = kToday + 30;
        o.datumStoritve = kAfter;
        o.marks = {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")};
        o.now = platform::clockFromTime(10, 30);
        return o;
    }
    static TransferOrder existing(int unit, int number, int invoiceNumber, int kind = 51)
    {
        TransferOrder o = order(unit, number, kind);
        o.mode = TransferMode::ExistingInvoice;
        o.existingNumber = invoiceNumber;
        return o;
    }

    TransferResult transfer(const TransferOrder& o) { return delivery::transferNote(context_.data(), o); }

    // The invoice files exist (their tables), as after the program's first start.
    void createInvoiceFiles()
    {
        platform::data::DataContext other(env_);
        for (const char16_t* label : {u"RACUNI", u"RACPROME", u"RACDOB"}) {
            ASSERT_EQ(other.file(QStringView(label))->open(), platform::data::Status::Ok);
            EXPECT_EQ(other.file(QStringView(label))->close(), platform::data::Status::Ok);
        }
    }

    QStringList sql(const char* statement) const { return sqlRows(QString::fromUtf8(statement)); }
    // The records of a file ("racuni": RACUNI), counted through the store in use, as
    // another station would (the tests of stations at once run on the server store too).
    int count(const char* table)
    {
        const QString label = QString::fromLatin1(table).toUpper();
        return int(recordCount(reinterpret_cast<const char16_t*>(label.utf16())));
    }
    // One field of every record of a file, in the store's order of adding, read through
    // the store in use.
    std::vector<platform::data::Value> values(const char16_t* label, const char16_t* field)
    {
        return readFile(label, [field](platform::data::FileAccess& f) {
            std::vector<platform::data::Value> out;
            EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
            while (f.next(platform::data::Report::Quiet) == platform::data::Status::Ok)
                out.push_back(f.record().value(QStringView(field)));
            return out;
        });
    }
    // What a failed transfer must leave: no invoice, line or link, the note unmarked.
    void expectNothingWritten(int invoices = 0, int invoiceLines = 0, int links = 0)
    {
        EXPECT_EQ(count("racuni"), invoices);
        EXPECT_EQ(count("racprome"), invoiceLines);
        EXPECT_EQ(count("racdob"), links);
        EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE prenosnaracun <> 0").value(0).toInt(), transferredBefore_);
    }

    int transferredBefore_ = 0;  // notes the fixture adds transferred
};

}  // namespace transfertest
