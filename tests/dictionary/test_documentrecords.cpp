// The records the document fixtures store (support/documentrecords.h): every field a
// description names is a field of its file, and a description left as it is stores what
// a record with only its key fields stores, so a fixture names only what matters to it.

#include <gtest/gtest.h>

#include <algorithm>

#include <QStringList>

#include "support/documentrecords.h"
#include "support/windowtest.h"

namespace test_documentrecords {

using testsupport::Fields;

// One data file to check. Key fields missing from `keyColumns`, such as VRSTAPROMETA 51 of the
// invoice, are written out in `bare` with the value the description fills in by itself, so they
// are compared like any other column.
struct Case {
    const char* name;
    const char16_t* label;
    const char* table;
    Fields described;        // a description left as it is, with another key than `bare`
    Fields bare;             // only the key fields
    QStringList keyColumns;  // the columns the two keys tell apart
};

class DocumentRecordsTest : public testsupport::WindowTest {
protected:
    // Every column of the table's records in the order added, but the row, its version
    // and the columns of `keyColumns` (their sort keys too).
    QStringList rowsWithout(const char* table, const QStringList& keyColumns) const
    {
        QStringList columns;
        // The column list comes from the table itself, so a column added to the file later is
        // compared without a change here.
        for (const QString& c : sqlRows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
            const bool key =
                c == u"zv_row" || c == u"zv_version" ||
                std::any_of(keyColumns.begin(), keyColumns.end(), [&](const QString& k) {
                    // The name must equal the key or end in an underscore and the key. For
                    // `racdob` the key RACSTEVILKADOKUMENTA therefore leaves out its own column,
                    // while STEVILKADOKUMENTA, which is the same in both records, stays in the
                    // comparison.
                    return c.compare(k, Qt::CaseInsensitive) == 0 || c.endsWith(u'_' + k, Qt::CaseInsensitive);
                });
            // quote() turns each value into an SQL literal, so NULL, an empty text, the number 0
            // and the text '0' remain different in the row that is compared.
            if (!key)
                columns << QStringLiteral("quote(\"%1\")").arg(c);
        }
        // Ordering by `zv_row` puts the described record first and the bare one second.
        return sqlRows(QStringLiteral("SELECT %1 FROM %2 ORDER BY zv_row").arg(columns.join(u", "), table));
    }
};

// Each case stores two records in one table and compares what is left once the differing keys are
// taken out. The eight cases use eight different tables; a second case on the same table would
// find four rows and fail the size check.
TEST_F(DocumentRecordsTest, ADescriptionLeftAsItIsStoresWhatTheKeyFieldsAloneStore)
{
    const auto text = [](const char* t) { return platform::data::Value(QString::fromUtf8(t)); };
    const auto number = [](std::int64_t n) { return platform::data::Value(n); };
    // The two keys of a case must differ in just the columns named last. The partner has SIFRA 1
    // against 2; the note differs in both ID and STEVILKADOKUMENTA, so it names two columns.
    const std::vector<Case> cases = {
        {"kind",
         u"SFVRPROM",
         "sfvrprom",
         fieldsOf(testsupport::DocumentKind{.mark = "I", .kind = 1}),
         {{u"VRSTAPRODAJE", text("V")}, {u"OZNAKADOKUMENTA", text("I")}, {u"VRSTAPROMETA", number(2)}},
         {QStringLiteral("VRSTAPROMETA")}},
        {"partner",
         u"SFPARTN",
         "sfpartn",
         fieldsOf(testsupport::Partner{.code = 1}),
         {{u"SIFRA", number(2)}},
         {QStringLiteral("SIFRA")}},
        {"stock",
         u"ZALOGA",
         "zaloga",
         fieldsOf(testsupport::StockRecord{.ean = QStringLiteral("A")}),
         {{u"EAN", text("B")}, {u"ENOTA", number(1)}},
         {QStringLiteral("EAN")}},
        {"invoice",
         u"RACUNI",
         "racuni",
         fieldsOf(testsupport::InvoiceHeader{.number = 1}),
         {{u"VRSTAPRODAJE", text("V")},
          {u"OZNAKADOKUMENTA", text("F")},
          {u"VRSTAPROMETA", number(51)},
          {u"STEVILKADOKUMENTA", number(2)},
          {u"ENOTA", number(1)}},
         {QStringLiteral("STEVILKADOKUMENTA")}},
        {"invoice line",
         u"RACPROME",
         "racprome",
         fieldsOf(testsupport::InvoiceLine{.number = 1}),
         {{u"VRSTAPRODAJE", text("V")},
          {u"OZNAKADOKUMENTA", text("F")},
          {u"VRSTAPROMETA", number(51)},
          {u"STEVILKADOKUMENTA", number(2)},
          {u"POSTAVKADOKUMENTA", number(1)},
          {u"ENOTA", number(1)}},
         {QStringLiteral("STEVILKADOKUMENTA")}},
        {"invoice's note",
         u"RACDOB",
         "racdob",
         fieldsOf(testsupport::InvoiceNoteLink{.invoiceNumber = 1}),
         {{u"VRSTAPRODAJE", text("V")},
          {u"RACOZNAKADOKUMENTA", text("F")},
          {u"RACVRSTAPROMETA", number(51)},
          {u"RACSTEVILKADOKUMENTA", number(2)},
          {u"OZNAKADOKUMENTA", text("I")},
          {u"VRSTAPROMETA", number(31)},
          {u"STEVILKADOKUMENTA", number(1)},
          {u"ENOTA", number(1)}},
         {QStringLiteral("RACSTEVILKADOKUMENTA")}},
        {"note",
         u"DOKUMENT",
         "dokument",
         fieldsOf(testsupport::NoteHeader{.id = 1, .number = 1}),
         {{u"ID", number(2)},
          {u"VRSTAPRODAJE", text("V")},
          {u"ENOTA", number(1)},
          {u"OZNAKADOKUMENTA", text("I")},
          {u"VRSTAPROMETA", number(31)},
          {u"STEVILKADOKUMENTA", number(2)}},
         {QStringLiteral("ID"), QStringLiteral("STEVILKADOKUMENTA")}},
        {"note line",
         u"DOKPROME",
         "dokprome",
         fieldsOf(testsupport::NoteLine{.number = 1}),
         {{u"VRSTAPRODAJE", text("V")},
          {u"ENOTA", number(1)},
          {u"OZNAKADOKUMENTA", text("I")},
          {u"VRSTAPROMETA", number(31)},
          {u"STEVILKADOKUMENTA", number(2)},
          {u"POSTAVKADOKUMENTA", number(1)}},
         {QStringLiteral("STEVILKADOKUMENTA")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(c.label, c.described);
        add(c.label, c.bare);
        const QStringList rows = rowsWithout(c.table, c.keyColumns);
        // This must be an ASSERT, as the lines below index both rows. It ends the whole test, so
        // later cases do not run after it fails.
        ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
        // Two identical error texts would pass the equality check below, so an error row is
        // refused first.
        EXPECT_FALSE(rows[0].startsWith(u"error: ")) << rows[0].toStdString();
        EXPECT_EQ(rows[0].toStdString(), rows[1].toStdString());
    }
}

}  // namespace test_documentrecords
