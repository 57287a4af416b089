// The data dictionary run by the data-file layer: what its definitions make the
// layer do with serial numbers, payments, invoice source lines and the partner
// mirror.

#include "dictionary/dictionary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <map>
#include <tuple>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "support/testsupport.h"

namespace test_dictionary_layer {

using namespace platform::data;

using platform::qs;

// A data folder "data" inside a temporary folder, so that the files one folder up
// stay inside it too; every file under its default name unless a test renames it.
class LayerTest : public ::testing::Test {
protected:
    // The initializers depend on the order of the member declarations: env_ takes dictionary_, and
    // context_ takes env_. The lambda holds this and reads root_ and names_, which are declared
    // before env_ and so already exist when it is handed over.
    LayerTest()
        : dictionary_(dictionary::files()),
          env_(dictionary_, [this](const FileDef& d) { return resolve(d); }),
          context_(env_)
    {
        QDir(root_.path()).mkdir(QStringLiteral("data"));
    }

    QString dataFolder() const { return root_.file(QStringLiteral("data")); }

    // An entry in names_ under the definition's label wins over its default name. Backslashes
    // become slashes and the name, but not the folder, is lower-cased: "SFPARTN.TPS" ends up as
    // sfpartn.tps inside the data folder. names_ is looked up on every call, so a test can rename
    // a file halfway through.
    QString resolve(const FileDef& d) const
    {
        const auto renamed = names_.find(qs(d.label));
        QString name = renamed != names_.end() ? renamed->second : qs(d.defaultName);
        name.replace(u'\\', u'/');
        return QDir(dataFolder()).filePath(name.toLower());
    }

    // The tests count on repeated calls with one label reaching the same record: they fill or
    // fetch it through file() and then call remove() or update() through relations(). The result
    // is dereferenced unchecked, so the label has to be one the context knows.
    FileAccess& file(const char16_t* label) { return *context_.file(QStringView(label)); }
    FileRelations& relations(const char16_t* label) { return *context_.relations(QStringView(label)); }

    // Clears the record first, so a field that is not listed keeps nothing from an earlier record.
    // The ASSERT needs a void function and leaves only this helper, not the calling test.
    void set(FileAccess& f, std::initializer_list<std::pair<const char*, Value>> values)
    {
        f.record().clear();
        for (const auto& [name, v] : values)
            ASSERT_TRUE(f.record().set(QString::fromLatin1(name), v)) << name;
    }
    // Goes through the file access alone, not through its relations, so a test can set up lines or
    // payments without their header.
    void addRaw(FileAccess& f, std::initializer_list<std::pair<const char*, Value>> values)
    {
        set(f, values);
        ASSERT_EQ(f.add(), Status::Ok) << f.lastError().errorText().toStdString();
    }

    // The values of `field` of every record, in the order of `key`.
    QStringList column(const char16_t* label, const char16_t* key, const char16_t* field)
    {
        FileAccess& f = file(label);
        QStringList out;
        if (f.setToStart(QStringView(key)) != Status::Ok)
            return {QStringLiteral("no position")};
        while (f.next() == Status::Ok)
            out << f.record().text(QStringView(field));
        return out;
    }

    std::vector<QString> titles() const
    {
        std::vector<QString> out;
        for (const auto& m : messages_.shown())
            out.push_back(m.title);
        return out;
    }

    // Declared first and so destroyed last, after context_ and env_, which work on files inside
    // it.
    testsupport::TempFolder root_;
    // File names by label, replacing the default ones; while it is empty every file resolves to
    // its default name.
    std::map<QString, QString> names_;
    Dictionary dictionary_;
    DataEnvironment env_;
    DataContext context_;
    // Collects what was shown during one test. Each test gets a new fixture, so the counts start
    // at zero.
    platform::ScriptedMessageService messages_;
};

// The other tests run on these same definitions, so a problem listed here may also explain
// failures further down.
TEST_F(LayerTest, TheDefinitionsFitTheLayer)
{
    EXPECT_EQ(dictionary_.problems(), QStringList());
}

// --- serial numbers ---------------------------------------------------------------

class SerialNumberTest : public LayerTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(relations(u"DOKUMENT").open(), Status::Ok);  // the whole group, serial numbers and invoices too
        addRaw(file(u"DOKUMENT"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"ENOTA", std::int64_t{1}},
                                   {"OZNAKADOKUMENTA", QStringLiteral("I")}, {"VRSTAPROMETA", std::int64_t{31}},
                                   {"STEVILKADOKUMENTA", std::int64_t{7}}, {"NACINDODELJEVANJASTEVILK", QStringLiteral("C")},
                                   {"STATUSPARTNERJA", QStringLiteral("D")}});
        // Lines 1 and 3 sell the same product; line 2 another one.
        for (auto [line, ean] : {std::pair{1, "3830000000011"}, {2, "3830000000028"}, {3, "3830000000011"}})
            addRaw(file(u"DOKPROME"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"ENOTA", std::int64_t{1}},
                                       {"OZNAKADOKUMENTA", QStringLiteral("I")}, {"VRSTAPROMETA", std::int64_t{31}},
                                       {"STEVILKADOKUMENTA", std::int64_t{7}}, {"POSTAVKADOKUMENTA", std::int64_t{line}},
                                       {"EAN", QString::fromLatin1(ean)}, {"BLAGOALISTORITEV", QStringLiteral("B")}});
        // C1 has the same product as A1 and A2 but belongs to document 8, which gets no header or
        // lines here. It shows whether a deletion or renumbering of document 7 reaches too far.
        for (auto [number, ean, sn] : {std::tuple{7, "3830000000011", "A1"}, {7, "3830000000011", "A2"},
                                       {7, "3830000000028", "B1"}, {8, "3830000000011", "C1"}})
            addRaw(file(u"SNSTEV"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("I")},
                                     {"VRSTAPROMETA", std::int64_t{31}}, {"STEVILKADOKUMENTA", std::int64_t{number}},
                                     {"ENOTA", std::int64_t{1}}, {"EAN", QString::fromLatin1(ean)},
                                     {"SN", QString::fromLatin1(sn)}});
    }

    // The line of document 7 (or another number) with this line number, current in DOKPROME.
    Status fetchLine(std::int64_t line, std::int64_t number = 7)
    {
        // The six values are the search key; on success the record read takes their place and is
        // the one a following remove() or update() works on.
        FileAccess& f = file(u"DOKPROME");
        set(f, {{"VRSTAPRODAJE", QStringLiteral("V")}, {"ENOTA", std::int64_t{1}},
                {"OZNAKADOKUMENTA", QStringLiteral("I")}, {"VRSTAPROMETA", std::int64_t{31}},
                {"STEVILKADOKUMENTA", number}, {"POSTAVKADOKUMENTA", line}});
        // Quiet because a miss can be the expected answer: the renumbering test looks for lines
        // under their old number and afterwards requires that no message was shown.
        return f.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
    }

    // Serial numbers as "number/serial", in the order of the document key.
    QStringList serials()
    {
        // Walks the whole file, which moves its current record. A function that returns a value
        // cannot use ASSERT, hence the EXPECT on the start position.
        FileAccess& f = file(u"SNSTEV");
        QStringList out;
        EXPECT_EQ(f.setToStart(u"SNSTEV:DOKUMENTKLJUC"), Status::Ok);
        while (f.next() == Status::Ok)
            out << QStringLiteral("%1/%2").arg(f.record().integer(u"STEVILKADOKUMENTA")).arg(f.record().text(u"SN"));
        return out;
    }
};

TEST_F(SerialNumberTest, DeletingOneOfTwoLinesOfAProductKeepsItsSerialNumbersAndTheLastTakesThemAlong)
{
    ASSERT_EQ(fetchLine(1), Status::Ok);
    ASSERT_EQ(relations(u"DOKPROME").remove(), Status::Ok);
    EXPECT_EQ(serials(), (QStringList{"7/A1", "7/A2", "7/B1", "8/C1"}));

    ASSERT_EQ(fetchLine(3), Status::Ok);
    ASSERT_EQ(relations(u"DOKPROME").remove(), Status::Ok);
    EXPECT_EQ(serials(), (QStringList{"7/B1", "8/C1"}));  // the other product's and document's stay
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(SerialNumberTest, AnInvoiceLineOfTheSameDocumentAndProductHoldsThemToo)
{
    addRaw(file(u"RACPROME"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("I")},
                               {"VRSTAPROMETA", std::int64_t{31}}, {"STEVILKADOKUMENTA", std::int64_t{7}},
                               {"POSTAVKADOKUMENTA", std::int64_t{1}}, {"ENOTA", std::int64_t{1}},
                               {"EAN", QStringLiteral("3830000000011")}, {"BLAGOALISTORITEV", QStringLiteral("B")}});
    for (std::int64_t line : {1, 3}) {
        ASSERT_EQ(fetchLine(line), Status::Ok);
        ASSERT_EQ(relations(u"DOKPROME").remove(), Status::Ok);
    }
    EXPECT_EQ(serials(), (QStringList{"7/A1", "7/A2", "7/B1", "8/C1"}));
}

TEST_F(SerialNumberTest, RenumberingTheDocumentMovesEveryLineWithItsSerialNumbers)
{
    FileAccess& header = file(u"DOKUMENT");
    set(header, {{"VRSTAPRODAJE", QStringLiteral("V")}, {"ENOTA", std::int64_t{1}},
                 {"OZNAKADOKUMENTA", QStringLiteral("I")}, {"VRSTAPROMETA", std::int64_t{31}},
                 {"STEVILKADOKUMENTA", std::int64_t{7}}});
    ASSERT_EQ(header.fetch(u"DOK:ENOTASTEVILKAKLJUC"), Status::Ok);
    // Only the number changes between fetch and update, so the header's key goes from 7 to 9 and
    // the lines and serial numbers have to follow it.
    header.record().setInteger(u"STEVILKADOKUMENTA", 9);
    ASSERT_EQ(relations(u"DOKUMENT").update(), Status::Ok);

    // C1 now comes first because the key sorts by document number and 8 stands before 9; it has
    // not moved itself.
    EXPECT_EQ(serials(), (QStringList{"8/C1", "9/A1", "9/A2", "9/B1"}));
    // Found under 9 and missing under 7: both are checked because a copy would pass the first
    // check alone.
    for (std::int64_t line : {1, 2, 3}) {
        EXPECT_EQ(fetchLine(line, 9), Status::Ok) << line;
        EXPECT_EQ(fetchLine(line, 7), Status::NotFound) << line;
    }

    // Moving one line of a product to another product leaves the serial numbers with
    // the line that still sells it.
    ASSERT_EQ(fetchLine(1, 9), Status::Ok);
    file(u"DOKPROME").record().setText(u"EAN", QStringLiteral("3830000000035"));
    ASSERT_EQ(relations(u"DOKPROME").update(), Status::Ok);
    EXPECT_EQ(serials(), (QStringList{"8/C1", "9/A1", "9/A2", "9/B1"}));
    EXPECT_TRUE(messages_.shown().empty());
}

// --- invoices ----------------------------------------------------------------------

TEST_F(LayerTest, AnInvoiceWithPaymentsIsNotDeleted)
{
    ASSERT_EQ(relations(u"RACUNI").open(), Status::Ok);
    // The list variable keeps its underlying array alive to the end of the test, so the same
    // values can serve for adding the invoice and later for finding it.
    const std::initializer_list<std::pair<const char*, Value>> invoice = {
        {"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("F")},
        {"VRSTAPROMETA", std::int64_t{51}}, {"STEVILKADOKUMENTA", std::int64_t{12}}};
    addRaw(file(u"RACUNI"), invoice);
    addRaw(file(u"RACPROME"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("F")},
                               {"VRSTAPROMETA", std::int64_t{51}}, {"STEVILKADOKUMENTA", std::int64_t{12}},
                               {"POSTAVKADOKUMENTA", std::int64_t{1}}});
    // The payment carries the invoice number as STEVILKARACUNA, while the invoice calls it
    // STEVILKADOKUMENTA; the value 12 and the three fields of equal name tie them together.
    addRaw(file(u"PLRACFIN"), {{"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("F")},
                               {"VRSTAPROMETA", std::int64_t{51}}, {"STEVILKARACUNA", std::int64_t{12}},
                               {"ZNESEKPLACILA", platform::Decimal(100)}});
    FileAccess& payments = file(u"PLRACFIN");

    set(file(u"RACUNI"), invoice);
    ASSERT_EQ(file(u"RACUNI").fetch(u"RACUNI:STEVILKAKLJUC"), Status::Ok);
    EXPECT_EQ(relations(u"RACUNI").remove(), Status::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Referential Integrity Delete Error"));
    // The message has to name the payment file. The invoice line also refers to the invoice, but
    // it is deleted with it and does not block.
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("This record is referenced from the file %1. This record cannot be deleted while these "
                             "references exist.")
                  .arg(payments.name()));
    // A refusal must leave everything as it was: the invoice line may not be gone although the
    // invoice stayed.
    EXPECT_EQ(file(u"RACUNI").records(), 1);
    EXPECT_EQ(file(u"RACPROME").records(), 1);

    // Without payments it goes, with its lines.
    EXPECT_EQ(payments.setToStart(), Status::Ok);
    // There is a single payment, so the first step from the start lands on it, and erase() removes
    // the current record.
    ASSERT_EQ(payments.next(), Status::Ok);
    ASSERT_EQ(payments.erase(), Status::Ok);
    // The invoice is fetched again so that remove() works on a freshly read record after the
    // refusal.
    ASSERT_EQ(file(u"RACUNI").fetch(u"RACUNI:STEVILKAKLJUC"), Status::Ok);
    EXPECT_EQ(relations(u"RACUNI").remove(), Status::Ok);
    EXPECT_EQ(file(u"RACUNI").records(), 0);
    EXPECT_EQ(file(u"RACPROME").records(), 0);
}

// Lines typed by hand hold a zero source number and may share the other source
// fields; a delivery-note line is invoiced only once.
TEST_F(LayerTest, OnlyNonZeroSourceNumbersAreUniqueInInvoiceLines)
{
    FileAccess& lines = file(u"RACPROME");
    ASSERT_EQ(lines.open(), Status::Ok);
    // Number and line of the source; the remaining source fields are the same in each case. The
    // second 0/4 passes, so a non-zero line alone does not make an entry unique. The second 31/4
    // is refused, while 31/5 passes because the line is part of the key.
    struct Case {
        std::int64_t sourceNumber, sourceLine;
        Status result;
    } cases[] = {{0, 0, Status::Ok}, {0, 0, Status::Ok}, {0, 4, Status::Ok}, {0, 4, Status::Ok},
                 {31, 4, Status::Ok}, {31, 4, Status::Refused}, {31, 5, Status::Ok}};
    for (const Case& c : cases) {
        set(lines, {{"VRSTAPRODAJE", QStringLiteral("V")}, {"OZNAKADOKUMENTA", QStringLiteral("F")},
                    {"VRSTAPROMETA", std::int64_t{51}}, {"STEVILKADOKUMENTA", std::int64_t{3}},
                    {"BLAGOALISTORITEV", QStringLiteral("B")}, {"VHODENOTA", std::int64_t{1}},
                    {"VHODOZNAKADOKUMENTA", QStringLiteral("I")}, {"VHODVRSTAPROMETA", std::int64_t{31}},
                    {"VHODSTEVILKADOKUMENTA", c.sourceNumber}, {"VHODPOSTAVKADOKUMENTA", c.sourceLine}});
        // Quiet, so that the one refusal in this loop leaves no message and the count further down
        // belongs to the loud insert alone.
        EXPECT_EQ(lines.insert(Report::Quiet), c.result) << c.sourceNumber << "/" << c.sourceLine;
    }
    // Seven attempts less the one refused.
    EXPECT_EQ(lines.records(), 6);
    // The refused 31/4 is followed by a successful 31/5, and a success must clear the earlier
    // error.
    EXPECT_EQ(lines.lastError().code, NoError);

    set(lines, {{"VRSTAPRODAJE", QStringLiteral("V")}, {"BLAGOALISTORITEV", QStringLiteral("B")},
                {"VHODSTEVILKADOKUMENTA", std::int64_t{31}}, {"VHODPOSTAVKADOKUMENTA", std::int64_t{4}},
                {"VHODENOTA", std::int64_t{1}}, {"VHODOZNAKADOKUMENTA", QStringLiteral("I")},
                {"VHODVRSTAPROMETA", std::int64_t{31}}});
    // Same source as the accepted 31/4, but with the line's own document fields left blank: the
    // source is unique across documents, not just within document 3.
    EXPECT_EQ(lines.insert(), Status::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("Adding this record creates a duplicate entry for the key:  PO VHODNEM DOKUMENTU"));
}

// A new warehouse, salesman or bank is added blank when primed; a second station adding one
// meanwhile is not refused over the blank name, and a name already given still binds.
TEST_F(LayerTest, BlankNamesOfNewRecordsDoNotBlockAnotherStation)
{
    struct Case {
        const char16_t* label;
        const char* name;
    } cases[] = {{u"SFENOTE", "NAZIV"}, {u"SFEM", "NAZIVEM"}, {u"SFGRUPE", "NAZIV"},
                 {u"SFPRODAJ", "IME"}, {u"SFBANKE", "POSLOVNABANKANAZIV"}};
    // A second context on the same environment plays the other station, with file accesses and
    // record buffers of its own.
    DataContext other(env_);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.label).toStdString());
        FileAccess& mine = file(c.label);
        FileAccess& theirs = *other.file(QStringView(c.label));
        ASSERT_EQ(mine.open(), Status::Ok);
        ASSERT_EQ(theirs.open(), Status::Ok);
        // Both are primed before either gets a name, so two unnamed new records exist at the same
        // time; this is the situation that must not be refused.
        ASSERT_EQ(mine.prime(), Status::Ok);
        ASSERT_EQ(theirs.prime(), Status::Ok);
        EXPECT_TRUE(messages_.shown().empty());

        mine.record().set(QString::fromLatin1(c.name), QStringLiteral("Prvi"));
        ASSERT_EQ(mine.insert(), Status::Ok);
        // Differs from "Prvi" only in its first letter's case, so the refusal also shows that the
        // name key ignores case.
        theirs.record().set(QString::fromLatin1(c.name), QStringLiteral("prvi"));
        EXPECT_EQ(theirs.insert(Report::Quiet), Status::Refused);
        EXPECT_EQ(theirs.lastError().code, DuplicateKey);
        // The refused record stays usable: a different name is enough, without priming again.
        theirs.record().set(QString::fromLatin1(c.name), QStringLiteral("Drugi"));
        EXPECT_EQ(theirs.insert(), Status::Ok);
        // One record from each station; neither the priming nor the refused attempt may leave an
        // extra one.
        EXPECT_EQ(mine.records(), 2);
        EXPECT_EQ(mine.close(), Status::Ok);
        EXPECT_EQ(theirs.close(), Status::Ok);
    }
}

// --- the partner mirror ----------------------------------------------------------------

// The names of the columns of a table of the data folder's database; none while
// the database is not there.
QStringList columnsOf(const QString& folder, const QString& table)
{
    const QString database = testsupport::databaseIn(folder);
    if (!QFileInfo::exists(database))
        return {};
    return testsupport::sqlRows(database, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

TEST_F(LayerTest, ThePartnerMirrorIsNeverOpenedOnThePartnerTable)
{
    // Both under their default name "SFPARTN.TPS": the mirror is refused first or last.
    FileAccess& mirror = file(u"SFPARTFIN");
    // SFPARTN has not been opened in this test yet, so the clash has to be found from the
    // definitions and resolved names, not from an open file or an existing table.
    EXPECT_EQ(mirror.open(), Status::Fatal);
    EXPECT_EQ(mirror.lastError().code, InvalidRecordDeclaration);
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("File Access Error")});
    // The message shows the folder in its canonical form, so the expected text is built the same
    // way; a temporary folder may be reached through a link. Passing both values to one arg() call
    // keeps a percent sign in the first from being taken as a marker.
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("File (%1) could not be opened.  Error: Invalid Record Declaration: SFPARTFIN and SFPARTN "
                             "both lead to the table sfpartn in %2, but their records differ: SFPARTFIN needs a file of "
                             "its own (47).")
                  .arg(mirror.name(), QFileInfo(dataFolder()).canonicalFilePath()));
    EXPECT_EQ(columnsOf(dataFolder(), QStringLiteral("sfpartn")), QStringList());  // nothing made

    ASSERT_EQ(file(u"SFPARTN").open(), Status::Ok);
    // Now the table exists with the partner's columns. The mirror must still be refused, and
    // quietly, so that the message count at the end stays at one.
    EXPECT_EQ(mirror.open(Report::Quiet), Status::Fatal);
    const QStringList partnerColumns = columnsOf(dataFolder(), QStringLiteral("sfpartn"));
    EXPECT_TRUE(partnerColumns.contains(QStringLiteral("SIFRA")));
    EXPECT_FALSE(partnerColumns.contains(QStringLiteral("SEDEZ")));  // none of the mirror's own
    EXPECT_FALSE(partnerColumns.contains(QStringLiteral("OPOMBE")));

    // Under the name of its own that the settings give it, it opens.
    names_[QStringLiteral("SFPARTFIN")] = QStringLiteral("SFPARFIN.TPS");
    EXPECT_EQ(mirror.open(), Status::Ok);
    EXPECT_TRUE(columnsOf(dataFolder(), QStringLiteral("sfparfin")).contains(QStringLiteral("SEDEZ")));
    // Just the message of the first refusal; the quiet one and the successful opens add none.
    EXPECT_EQ(messages_.shown().size(), 1u);
}

}  // namespace test_dictionary_layer
