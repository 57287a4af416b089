/*
 * Stores partners and documents in the test's database, runs the accounting export over them and
 * reads a dBase file back through a separate Python process. Records go in first, through
 * `document` or `addMany`; `run` then exports them, and `readDbf` takes the path of the finished
 * file. Its numeric cells keep their padding, which is why expected numbers go through `n18`. The
 * partners are stored by the constructor, so a header can name one of them straight away.
 */
#pragma once
// The documents the accounting-export tests share, and an independent reader of the
// dBase files (python3-dbfread). Header only.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "exchange/accountingexport.h"
#include "support/windowtest.h"

namespace exporttest {

using platform::DayNumber;
using platform::data::Status;
using testsupport::d;
using testsupport::Fields;

inline DayNumber dayOf(int year, int month, int day)
{
    return platform::dayFromCivil(year, month, day);
}

// A table as python3-dbfread reads it without being told an encoding: the encoding
// the language driver gave, the columns (name, type, length, decimals), the records
// marked deleted, and each record by column: numeric cells raw, other cells raw with
// their trailing blanks dropped.
struct DbfTable {
    QString encoding;
    QJsonArray fields;
    // Remains -1 when dbfread fails, so a test that expects 0 deleted records cannot pass on a
    // file that was not read.
    int deleted = -1;
    std::vector<QJsonObject> records;
};

// A failure is reported but does not stop the test: the caller gets an empty table and must check
// the number of records before indexing them.
inline DbfTable readDbf(const QString& path)
{
    static const QString script = QStringLiteral(R"(
import json, sys, dbfread
t = dbfread.DBF(sys.argv[1], load=True, raw=True)
types = {f.name: f.type for f in t.fields}
def cell(name, v):
    s = v.decode(t.encoding)
    return s if types[name] == "N" else s.rstrip(" ")
print(json.dumps({
    "encoding": t.encoding,
    "fields": [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
    "deleted": len(t.deleted),
    "records": [{k: cell(k, v) for k, v in r.items()} for r in t.records],
}))
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    DbfTable out;
    // Waits up to 60 seconds. An exception in the script gives a non-zero exit code, and its
    // traceback goes into the failure message.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "dbfread failed on " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    out.encoding = o.value(u"encoding").toString();
    out.fields = o.value(u"fields").toArray();
    out.deleted = o.value(u"deleted").toInt();
    for (const QJsonValue r : o.value(u"records").toArray())
        out.records.push_back(r.toObject());
    return out;
}

// A numeric cell as the file holds it: right-aligned in 18.
inline QString n18(const char* number)
{
    // "12.50" becomes 13 blanks and the 5 characters; a text longer than 18 is left whole, not
    // cut.
    return QString::fromLatin1(number).rightJustified(18, u' ');
}

class ExportTest : public testsupport::WindowTest {
protected:
    static constexpr int kKind = 31;

    ExportTest()
    {
        // Partners 1 to 4 each have another DDV mark, so a header picks the mark through its
        // partner number. 1000042 has the same mark as 1 and differs in code and name.
        for (const auto& [code, vat] :
             std::initializer_list<std::pair<int, const char*>>{{1, "D"}, {2, "N"}, {3, "P"}, {4, "X"}, {1000042, "D"}})
            add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}},
                             {u"NAZIV", QStringLiteral("Partner %1").arg(code)},
                             {u"DDV", QString::fromLatin1(vat)}});
    }

    struct Header {
        int unit = 1;
        int number = 0;
        DayNumber date = 0;
        int partner = 1;
        const char* issuedBy = "";
        const char* reference = "";
        int kind = kKind;
        const char* sales = "V";
        const char* mark = "I";
    };
    // Amounts are text, so no binary rounding happens before `d` reads them. Quantity and price
    // have no default and must be given, or their pointers are null.
    struct Line {
        const char* quantity;
        const char* price;
        const char* discount = "0";
        const char* rate = "22";
        const char* reverseRate = "0";
    };

    // Every call takes the next ID, starting at 1, so building the fields twice for one header
    // gives two different IDs.
    Fields headerFields(const Header& h)
    {
        return {{u"ID", std::int64_t{++ids_}},
                {u"VRSTAPRODAJE", QString::fromUtf8(h.sales)},
                {u"ENOTA", std::int64_t{h.unit}},
                {u"OZNAKADOKUMENTA", QString::fromUtf8(h.mark)},
                {u"VRSTAPROMETA", std::int64_t{h.kind}},
                {u"STEVILKADOKUMENTA", std::int64_t{h.number}},
                {u"DATUMDOKUMENTA", std::int64_t{h.date}},
                {u"PARTNER", std::int64_t{h.partner}},
                {u"IZDAL", QString::fromUtf8(h.issuedBy)},
                {u"STEVILKADOBAVNICE", QString::fromUtf8(h.reference)}};
    }
    // The first five fields must match those of `headerFields`, as they tie the line to its
    // document.
    static Fields lineFields(const Header& h, int position, const Line& l)
    {
        return {{u"VRSTAPRODAJE", QString::fromUtf8(h.sales)},
                {u"ENOTA", std::int64_t{h.unit}},
                {u"OZNAKADOKUMENTA", QString::fromUtf8(h.mark)},
                {u"VRSTAPROMETA", std::int64_t{h.kind}},
                {u"STEVILKADOKUMENTA", std::int64_t{h.number}},
                {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                {u"KOLICINA", d(l.quantity)},
                {u"PRODAJNACENABREZDDV", d(l.price)},
                {u"POPUSTIRABATI", d(l.discount)},
                {u"STOPNJADDV", d(l.rate)},
                {u"STOPNJADDVOBR", d(l.reverseRate)}};
    }

    // Lines are numbered from 1 in the order given; without lines only the header is stored.
    void document(const Header& h, std::initializer_list<Line> lines = {})
    {
        add(u"DOKUMENT", headerFields(h));
        int position = 0;
        for (const Line& l : lines)
            add(u"DOKPROME", lineFields(h, ++position, l));
    }

    // Many records in one transaction of one context.
    void addMany(const char16_t* label, const std::vector<Fields>& records)
    {
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(QStringView(label));
        ASSERT_EQ(f.open(), Status::Ok);
        {
            // The inner block ends the transaction before the file is closed. A failed ASSERT in
            // it leaves only this function, before the commit, and the calling test goes on.
            platform::data::DataContext::Transaction transaction(other);
            for (const Fields& values : records) {
                // Clearing first keeps a field that this record does not name from carrying over
                // the previous record's value.
                f.record().clear();
                for (const auto& [name, v] : values)
                    ASSERT_TRUE(f.record().set(QStringView(name), v));
                ASSERT_EQ(f.add(), Status::Ok);
            }
            ASSERT_TRUE(transaction.commit());
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }

    exchange::ExportResult run(
        exchange::AccountingFile file, exchange::AccountingChoices choices, std::function<bool()> cancelled = {},
        std::function<platform::data::FileError(platform::data::ExternalFile&, const exchange::RecordValues&)> append =
            {})
    {
        exchange::ExportRequest request;
        request.file = file;
        request.choices = choices;
        // A fixed day keeps the result independent of the clock.
        request.today = kToday;
        request.cancelled = std::move(cancelled);
        request.append = std::move(append);
        return exchange::exportToAccounting(context_.data(), request);
    }

    QString vatBookPath() const { return folder_.file(QStringLiteral("ZUNFKNJK.DBF")); }
    QString ledgerPath() const { return folder_.file(QStringLiteral("ZUNANJA.DBF")); }

    const DayNumber kToday = dayOf(2027, 1, 10);
    std::int64_t ids_ = 0;
};

}  // namespace exporttest
