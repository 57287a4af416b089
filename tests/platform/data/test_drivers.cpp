// The drivers of files that outside programs read or write: their exact bytes,
// reading what outside programs write, and the write-then-rename behaviour.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "dictionary/builders.h"
#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/drivers/externalfile.h"
#include "platform/data/drivers/externalrecorddriver.h"
#include "platform/data/fileaccess.h"
#include "platform/data/layout.h"
#include "platform/data/record.h"
#include "platform/services/messages.h"
#include "support/testsupport.h"

namespace test_drivers {

using namespace platform;
using namespace platform::data;

// Fields are written with the dictionary's own builders.
using dictionary::build::date;
using dictionary::build::f64;
using dictionary::build::group;
using dictionary::build::i32;
using dictionary::build::text;

// Sets just what a driver needs. Label and prefix are the same for all definitions made here, and
// no default file name is given, so tests either pass a path themselves or fill these in
// afterwards, as definitions() does.
FileDef fileDef(Driver driver, std::vector<FieldDef> fields, std::string_view options = {})
{
    FileDef def;
    def.label = "TEST";
    def.prefix = "TEST";
    def.driver = driver;
    def.driverOptions = options;
    def.fields = std::move(fields);
    return def;
}

// COMMA takes the separator as a character code, 59 being the semicolon. ALWAYSQUOTE=ON puts
// quotes even round plain and empty values, which would otherwise be written bare.
FileDef invasciDef()
{
    return fileDef(Driver::SeparatedText, {text("EANKODA", 32), text("KOLICINA", 32)},
                   "/COMMA=59/ALWAYSQUOTE=ON");
}

Value t(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A Decimal keeps the digits exactly as typed, so -0.005 is a true half cent when the driver comes
// to round it; a double would hold a nearby value.
Value dec(const char* text)
{
    return Decimal::parse(text).value();
}

// Dates travel as a 64-bit day number, the same kind of value as an integer, so show() prints them
// as "int".
Value day(int y, int m, int d)
{
    return std::int64_t{dayFromCivil(y, m, d)};
}

// A record as readable text, with the kind of each value.
std::string show(const RecordValues& record)
{
    QStringList parts;
    for (const Value& value : record)
        parts << std::visit(
            [](const auto& v) -> QString {
                using T = std::decay_t<decltype(v)>;
                // The tag keeps values of different kinds apart: integer 0, double 0 and an empty
                // Value give three different texts. Seventeen significant digits are enough to
                // tell two different doubles apart.
                if constexpr (std::is_same_v<T, QString>)
                    return u'"' + v + u'"';
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    return QStringLiteral("int %1").arg(v);
                else if constexpr (std::is_same_v<T, Decimal>)
                    return QStringLiteral("dec %1").arg(QString::fromStdString(v.toString()));
                else if constexpr (std::is_same_v<T, double>)
                    return QStringLiteral("f64 %1").arg(v, 0, 'g', 17);
                else
                    return QStringLiteral("none");
            },
            value);
    return ('[' + parts.join(u", ") + ']').toStdString();
}

// Comparing these lists instead of the records makes a failed expectation print its values in
// readable form.
std::vector<std::string> showAll(const std::vector<RecordValues>& records)
{
    std::vector<std::string> shown;
    for (const RecordValues& r : records)
        shown.push_back(show(r));
    return shown;
}

// Writes the records as the whole new content; the first failure, else 0.
int writeRecords(const FileDef& def, const QString& path, const std::vector<RecordValues>& records,
                 ExternalFile::Start start = ExternalFile::Start::Empty)
{
    // The order is create, append, commit. An early return destroys the file object before commit,
    // so a failure leaves whatever was at `path` untouched.
    const auto file = makeExternalFile(def);
    if (const FileError e = file->create(path, start))
        return e.code;
    for (const RecordValues& r : records)
        if (const FileError e = file->append(r))
            return e.code;
    return file->commit().code;
}

// Every record up to the end of the file; `error` gets what stopped the reading.
std::vector<RecordValues> readRecords(const FileDef& def, const QString& path, int* error = nullptr)
{
    const auto file = makeExternalFile(def);
    std::vector<RecordValues> records;
    int rc = file->open(path).code;
    RecordValues r;
    // A failed open skips the loop and its code goes to `error`. A complete read also ends with a
    // code other than 0: next() gives RecordNotFound at the end of the file, and that is what
    // callers expect to see.
    while (rc == 0 && (rc = file->next(r).code) == 0)
        records.push_back(r);
    if (error)
        *error = rc;
    return records;
}

// Hidden and system files are listed too, so a temporary file left behind under a dot name would
// show up. Folders are not listed.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// ---------------------------------------------------------------- line text

TEST(LineTextDriver, WritesEachRecordAsOneWindows1250LineWithoutTrailingBlanks)
{
    testsupport::TempFolder folder;
    const FileDef def = fileDef(Driver::LineText, {text("A", 4), text("B", 3)});
    struct Case {
        RecordValues record;
        QByteArray line;
        RecordValues readBack;
    };
    // Fields are padded to their widths and the blanks at the end of the line are then cut: "ab"
    // in width 4 followed by "č" gives ab, two blanks and E8, while "Č  " ends at C8. An empty
    // Value is written like empty text and reads back as such.
    const std::vector<Case> cases = {
        {{t("ab"), t("č")}, "ab  \xE8", {t("ab"), t("č")}},
        {{t("Šž"), t("Č  ")}, "\x8A\x9E  \xC8", {t("Šž"), t("Č")}},
        {{t("abcdef"), t("xyz9")}, "abcdxyz", {t("abcd"), t("xyz")}},  // cut to the widths
        {{t(" a"), Value{}}, " a", {t(" a"), t("")}},
        {{t(""), t("")}, "", {t(""), t("")}},  // an empty record is an empty line
    };
    std::vector<RecordValues> records;
    std::vector<RecordValues> readBack;
    QByteArray bytes;
    for (const Case& c : cases) {
        records.push_back(c.record);
        readBack.push_back(c.readBack);
        // The expected lines carry no line end of their own; CR LF is added here for each,
        // including the empty record.
        bytes += c.line + "\r\n";
    }
    const QString path = folder.file(QStringLiteral("IzhodFursRacun.txt"));
    ASSERT_EQ(writeRecords(def, path, records), 0);
    EXPECT_EQ(folder.read(QStringLiteral("IzhodFursRacun.txt")), bytes);
    int error = 0;
    EXPECT_EQ(showAll(readRecords(def, path, &error)), showAll(readBack));
    EXPECT_EQ(error, RecordNotFound);
}

TEST(LineTextDriver, ReadsLinesAsAnOutsideProgramWritesThem)
{
    testsupport::TempFolder folder;
    const FileDef def = fileDef(Driver::LineText, {text("ZAPIS", 80)});
    // Against a field of 80 characters this line has 220 too many. They must be skipped up to the
    // line end, not returned as further records.
    const QByteArray longLine(300, 'x');
    folder.write(QStringLiteral("VPRac1234.TXT"),
                 "ZOI123   \r\n"   // trailing blanks
                 "EOR\n"           // a lone LF
                 "\r\n"            // an empty line
                 + longLine + "\r\n"
                 "Napaka \x9A" "t. 5");  // the last line without its line end
    int error = 0;
    const auto records = readRecords(def, folder.file(QStringLiteral("VPRac1234.TXT")), &error);
    EXPECT_EQ(showAll(records), showAll({{t("ZOI123")},
                                   {t("EOR")},
                                   {t("")},
                                   {QString(80, u'x')},  // beyond the record's length is dropped
                                   {t("Napaka št. 5")}}));
    EXPECT_EQ(error, RecordNotFound);
}

TEST(LineTextDriver, AppendsAfterTheLinesAlreadyThere)
{
    testsupport::TempFolder folder;
    const FileDef def = fileDef(Driver::LineText, {text("ZAPIS", 80)});
    // The last line has no line end, so the driver has to supply one before adding, or the result
    // would be "secondthird". The blanks after "first" show that present lines are copied and not
    // decoded and written anew.
    folder.write(QStringLiteral("r.txt"), "first   \r\nsecond");  // kept byte for byte
    ASSERT_EQ(writeRecords(def, folder.file(QStringLiteral("r.txt")), {{t("third")}}, ExternalFile::Start::Existing),
              0);
    EXPECT_EQ(folder.read(QStringLiteral("r.txt")), QByteArray("first   \r\nsecond\r\nthird\r\n"));
}

TEST(LineTextDriver, RefusesAValueWithALineBreak)
{
    testsupport::TempFolder folder;
    const FileDef def = fileDef(Driver::LineText, {text("ZAPIS", 80)});
    const auto file = makeExternalFile(def);
    ASSERT_EQ(file->create(folder.file(QStringLiteral("r.txt"))).code, 0);
    // A line break inside a value would turn one record into two on reading. The refusal leaves
    // nothing behind and the file usable: the next append succeeds and is all that gets committed.
    EXPECT_EQ(file->append({t("one\r\ntwo")}).code, StoreFailure);
    EXPECT_EQ(file->append({t("one")}).code, 0);
    ASSERT_EQ(file->commit().code, 0);
    EXPECT_EQ(folder.read(QStringLiteral("r.txt")), QByteArray("one\r\n"));
}

// ----------------------------------------------------------- separated text

TEST(SeparatedTextDriver, WritesQuotedFieldsSeparatedBySemicolons)
{
    testsupport::TempFolder folder;
    const FileDef def = invasciDef();
    const QString path = folder.file(QStringLiteral("INVASCII.txt"));
    // A quote inside a value is doubled, so Ab"c;d becomes "Ab""c;d", and the semicolon stays
    // because it stands inside quotes. Trailing blanks are cut, and forty sevens are shortened to
    // the field's 32.
    ASSERT_EQ(writeRecords(def, path,
                           {{t("3830001234567"), t("5")},
                            {t("Ab\"c;d"), t("Žž  ")},
                            {t(""), Value{}},
                            {QString(40, u'7'), t("1,5")}}),
              0);
    const QByteArray sevens(32, '7');
    EXPECT_EQ(folder.read(QStringLiteral("INVASCII.txt")),
              "\"3830001234567\";\"5\"\r\n"
              "\"Ab\"\"c;d\";\"\x8E\x9E\"\r\n"
              "\"\";\"\"\r\n"
              "\"" + sevens + "\";\"1,5\"\r\n");
    EXPECT_EQ(showAll(readRecords(def, path)), showAll({{t("3830001234567"), t("5")},
                                                  {t("Ab\"c;d"), t("Žž")},
                                                  {t(""), t("")},
                                                  {QString(32, u'7'), t("1,5")}}));
}

TEST(SeparatedTextDriver, ReadsQuotedAndUnquotedFields)
{
    testsupport::TempFolder folder;
    const FileDef def = invasciDef();
    struct Case {
        QByteArray line;
        const char* barcode;
        const char* quantity;
    };
    // In the blank-padded case the blank before the opening quote is skipped and the one after the
    // closing quote ignored, but the unquoted second field keeps its leading blank and reads as "
    // 7". An unclosed quote takes the separator with it, so "open;end becomes one field and the
    // second stays empty.
    const std::vector<Case> cases = {
        {"\"3830001234567\";\"2\"", "3830001234567", "2"},
        {"3830001234567;2,5", "3830001234567", "2,5"},
        {"\"a;b\";c", "a;b", "c"},
        {"\"x\"\"y\";", "x\"y", ""},
        {" \"  q  \" ; 7", "  q", " 7"},     // nothing trimmed inside quotes (trailing blanks are padding)
        {"\"\x8A\x9E\"x;\"\"", "Šž", ""},    // after the closing quote nothing counts
        {"only", "only", ""},
        {"", "", ""},
        {"\"a\";\"b\";\"c\"", "a", "b"},     // surplus fields are ignored
        {"\"open;end", "open;end", ""},
    };
    QByteArray bytes;
    std::vector<RecordValues> expected;
    for (const Case& c : cases) {
        bytes += c.line + "\r\n";
        expected.push_back({t(c.barcode), t(c.quantity)});
    }
    folder.write(QStringLiteral("INVASCII.txt"), bytes);
    EXPECT_EQ(showAll(readRecords(def, folder.file(QStringLiteral("INVASCII.txt")))), showAll(expected));
}

TEST(SeparatedTextDriver, FollowsItsDriverOptions)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("s.txt"));
    // Without ALWAYSQUOTE, quotes appear just where they are needed: a,b holds the separator and
    // c"d holds a quote, while x and y go out bare.
    const FileDef commas = fileDef(Driver::SeparatedText, {text("A", 10), text("B", 10)}, "/COMMA=44");
    ASSERT_EQ(writeRecords(commas, path, {{t("a,b"), t("c\"d")}, {t("x"), t("y")}}), 0);
    EXPECT_EQ(folder.read(QStringLiteral("s.txt")), QByteArray("\"a,b\",\"c\"\"d\"\r\nx,y\r\n"));

    // An option the driver does not take, a separator that is not a number and a switch with an
    // odd value are refused, not ignored. The object is still made; the error comes from create()
    // and open().
    for (const char* options : {"/COMMA=59/QUOTE=39", "/COMMA=x", "/ALWAYSQUOTE=MAYBE"}) {
        const auto file = makeExternalFile(fileDef(Driver::SeparatedText, {text("A", 10)}, options));
        EXPECT_EQ(file->create(path).code, InvalidDataFile) << options;
        EXPECT_EQ(file->open(path).code, InvalidDataFile) << options;
    }
}

// ------------------------------------------------------------------- dBase

FileDef exportDef()
{
    // The group takes a place in `fields` but has no column and no value in a record. DEBIT is
    // thus fields[4] in the definition but value 3 in a record. The last argument of a field,
    // where given, sets its column type: ST_DNEV is text stored as a number and VB text stored as
    // a logical. ZNESEK has none and becomes N 18.2.
    return fileDef(Driver::DBase, {
                                      text("KONTO", 8),
                                      date("DATUM_DOK"),
                                      group("GROUP", 1),
                                      text("OPISDOK", 25),
                                      f64("DEBIT", "DEBIT=N(18.2)"),
                                      text("ST_DNEV", 4, "ST_DNEV=N(4.0)"),
                                      text("VB", 1, "VB=L"),
                                      f64("ZNESEK"),
                                  });
}

// Seven values per record, one for each column. The first row is ordinary, the second has empty
// values and an amount to be rounded, and the third has a leap day and an amount that nearly fills
// the 18 characters.
const std::vector<RecordValues> kExportRecords = {
    {t("120000"), day(2014, 3, 15), t("Izdana faktura čšž ČŠŽ"), dec("1234.56"), t("   0"), t("D"), Value{1234.5}},
    {t("260001"), Value{}, t("DDV"), dec("-0.005"), t(""), t(""), Value{}},
    {t("770000"), day(2024, 2, 29), t("Realizacija"), Value{}, t("  12"), t("n"), dec("99999999999999.99")},
};

struct Column {
    const char* name;
    char type;
    int width;
    int decimals;
};

// The columns in file order, without the group. Their widths and the one-byte deletion mark add up
// to the record length: 1 + 8 + 8 + 25 + 18 + 4 + 1 + 18 = 83.
const std::vector<Column> kExportColumns = {
    {"KONTO", 'C', 8, 0},  {"DATUM_DOK", 'D', 8, 0}, {"OPISDOK", 'C', 25, 0}, {"DEBIT", 'N', 18, 2},
    {"ST_DNEV", 'N', 4, 0}, {"VB", 'L', 1, 0},        {"ZNESEK", 'N', 18, 2},
};

// The bytes go through quint8 because char may be signed, and a byte from 0x80 up would otherwise
// fill the upper bits. Bytes 01 01 give 1 + 256 = 257, the header length of the export table.
int le16(const QByteArray& b, int at)
{
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}

TEST(DBaseDriver, WritesADBase3TableInWindows1250)
{
    testsupport::TempFolder folder;
    // The header carries the day of writing. Taking the date before and after lets the test pass
    // when midnight falls in between.
    const QDate before = QDate::currentDate();
    ASSERT_EQ(writeRecords(exportDef(), folder.file(QStringLiteral("ZUNANJA.DBF")), kExportRecords), 0);
    const QDate after = QDate::currentDate();
    const QByteArray b = folder.read(QStringLiteral("ZUNANJA.DBF"));
    const int columns = int(kExportColumns.size());
    // A 32-byte header, 32 bytes for each of the 7 columns and one closing byte make 257. With
    // three records of 83 bytes and the end mark the whole file is 507 bytes.
    const int headerLength = 32 + 32 * columns + 1;
    const int recordLength = 1 + 8 + 8 + 25 + 18 + 4 + 1 + 18;
    ASSERT_EQ(b.size(), headerLength + 3 * recordLength + 1);

    EXPECT_EQ(quint8(b[0]), 0x03);  // dBase III without memo
    // The year is stored as an offset from 1900 in one byte, so 2014 would be 114.
    const QDate updated(1900 + quint8(b[1]), quint8(b[2]), quint8(b[3]));
    EXPECT_TRUE(updated == before || updated == after) << updated.toString().toStdString();
    EXPECT_EQ(le16(b, 4) | le16(b, 6) << 16, 3);
    EXPECT_EQ(le16(b, 8), headerLength);
    EXPECT_EQ(le16(b, 10), recordLength);
    EXPECT_EQ(quint8(b[29]), 0xC8);  // language driver: Windows-1250
    for (int i = 0; i < columns; ++i) {
        const QByteArray d = b.mid(32 + 32 * i, 32);
        const Column& c = kExportColumns[i];
        // The name field is 11 bytes filled with zeros. Comparing all of them also catches stray
        // bytes after a short name.
        EXPECT_EQ(d.left(11), QByteArray(c.name).leftJustified(11, '\0')) << c.name;
        EXPECT_EQ(d[11], c.type) << c.name;
        EXPECT_EQ(quint8(d[16]), c.width) << c.name;
        EXPECT_EQ(quint8(d[17]), c.decimals) << c.name;
    }
    EXPECT_EQ(b[headerLength - 1], '\x0D');
    const auto left = [](const QByteArray& text, int width) { return text.leftJustified(width, ' '); };
    const auto right = [](const QByteArray& text, int width) { return text.rightJustified(width, ' '); };
    // Text is set to the left and numbers to the right, and the blank in front marks a record that
    // is not deleted. Empty values differ by column: a date becomes eight blanks, a logical "?",
    // the F64 amounts 0.00, but the empty text in ST_DNEV stays blank. D and n become T and F, and
    // -0.005 is rounded away from zero to -0.01.
    EXPECT_EQ(b.mid(headerLength),
              " " + left("120000", 8) + "20140315" + left("Izdana faktura \xE8\x9A\x9E \xC8\x8A\x8E", 25) +
                  right("1234.56", 18) + "   0" + "T" + right("1234.50", 18) +
              " " + left("260001", 8) + QByteArray(8, ' ') + left("DDV", 25) +
                  right("-0.01", 18) + "    " + "?" + right("0.00", 18) +
              " " + left("770000", 8) + "20240229" + left("Realizacija", 25) +
                  right("0.00", 18) + "  12" + "F" + right("99999999999999.99", 18) +
              "\x1A");
}

// The table as an independent dBase reader sees it.
QJsonObject readWithDbfread(const QString& path)
{
    // Dates are turned into ISO text because JSON has no date type. Records are printed as lists
    // of values, so the order of the columns is compared as well.
    static const QString script = QStringLiteral(R"(
import json, sys, dbfread
table = dbfread.DBF(sys.argv[1], load=True)
print(json.dumps({
    "encoding": table.encoding,
    "fields": [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
    "records": [[v.isoformat() if hasattr(v, "isoformat") else v for v in r.values()] for r in table.records],
}))
)");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // This needs Python at that path with the dbfread module installed. A failure is recorded
    // without ending the test, and the empty object returned then fails the comparisons that
    // follow.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "dbfread failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(DBaseDriver, AnIndependentReaderSeesTheColumnsAndValues)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("ZUNANJA.DBF"));
    ASSERT_EQ(writeRecords(exportDef(), path, kExportRecords), 0);
    const QJsonObject table = readWithDbfread(path);
    // The reader is told no encoding; it takes this one from the language driver byte in the
    // header, without which the Slovenian letters could be decoded wrongly.
    EXPECT_EQ(table.value(u"encoding").toString(), u"cp1250");
    QJsonArray fields;
    for (const Column& c : kExportColumns)
        fields.append(QJsonArray{c.name, QString(QChar::fromLatin1(c.type)), c.width, c.decimals});
    EXPECT_EQ(table.value(u"fields").toArray(), fields);
    // The blank date, blank number and "?" arrive as null, while the empty amounts were written as
    // 0.00 and arrive as zero.
    const QJsonArray records{
        QJsonArray{"120000", "2014-03-15", QString::fromUtf8("Izdana faktura čšž ČŠŽ"), 1234.56, 0, true, 1234.5},
        QJsonArray{"260001", QJsonValue::Null, "DDV", -0.01, QJsonValue::Null, QJsonValue::Null, 0.0},
        QJsonArray{"770000", "2024-02-29", "Realizacija", 0.0, 12, false, 99999999999999.99},
    };
    EXPECT_EQ(table.value(u"records").toArray(), records)
        << QJsonDocument(table.value(u"records").toArray()).toJson().toStdString();
}

TEST(DBaseDriver, ReadsBackWhatItWrote)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("ZUNANJA.DBF"));
    ASSERT_EQ(writeRecords(exportDef(), path, kExportRecords), 0);
    int error = 0;
    // What comes back is the column's form, not the value given: Decimals return as doubles, D and
    // n as T and F, an empty date as day 0 and an empty amount as 0.0. ST_DNEV is a text field, so
    // it keeps the blanks that pad its number.
    EXPECT_EQ(showAll(readRecords(exportDef(), path, &error)),
              showAll({
                  {t("120000"), day(2014, 3, 15), t("Izdana faktura čšž ČŠŽ"), Value{1234.56}, t("   0"), t("T"),
                   Value{1234.5}},
                  {t("260001"), Value{std::int64_t{0}}, t("DDV"), Value{-0.01}, t(""), t(""), Value{0.0}},
                  {t("770000"), day(2024, 2, 29), t("Realizacija"), Value{0.0}, t("  12"), t("F"),
                   Value{99999999999999.99}},
              }));
    EXPECT_EQ(error, RecordNotFound);
}

TEST(DBaseDriver, RefusesValuesTheColumnsCannotHoldWithoutWritingHalfARecord)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("ZUNANJA.DBF"));
    const auto file = makeExternalFile(exportDef());
    ASSERT_EQ(file->create(path).code, 0);
    RecordValues tooWide = kExportRecords[0];
    // Index 3 is DEBIT, as records have no value for the group. Seventeen digits, the point and
    // two decimals make 20 characters for a column of 18.
    tooWide[3] = dec("10000000000000000");  // 20 characters with the decimals
    EXPECT_EQ(file->append(tooWide).code, StoreFailure);
    RecordValues dateAsText = kExportRecords[0];
    // A value of the wrong kind is told apart from one that is too wide: this and a wrong number
    // of values give InvalidDataFile, the amount above StoreFailure.
    dateAsText[1] = t("20140315");
    EXPECT_EQ(file->append(dateAsText).code, InvalidDataFile);
    EXPECT_EQ(file->append({t("too few values")}).code, InvalidDataFile);
    EXPECT_EQ(file->append(kExportRecords[1]).code, 0);
    ASSERT_EQ(file->commit().code, 0);
    // The refused records left nothing in the table, neither whole nor in part, and did not stop
    // the later append.
    EXPECT_EQ(readRecords(exportDef(), path).size(), 1u);
}

TEST(DBaseDriver, RefusesDefinitionsAndTablesThatDoNotMatch)
{
    testsupport::TempFolder folder;
    const QString path = folder.file(QStringLiteral("ZUNFKNJK.DBF"));
    // One unsuitable field per entry: a number as logical, text as date, a name of 12 characters,
    // an integer type, a width that is not a number, and an array of three. Both create() and
    // open() must refuse the definition itself, before any table exists at the path.
    const std::vector<std::vector<FieldDef>> unsuitable = {
        {f64("ZNESEK", "ZNESEK=L")},
        {text("DATUM", 8, "DATUM=D")},
        {text("NAZIVPREDOLG", 10)},  // more than 10 characters
        {i32("STEVILKA")},
        {f64("DEBIT", "DEBIT=N(x)")},
        {FieldDef{.name = "ZNESKI", .type = FieldType::F64, .count = 3}},
    };
    for (const auto& fields : unsuitable) {
        const auto file = makeExternalFile(fileDef(Driver::DBase, fields));
        EXPECT_EQ(file->create(path).code, InvalidDataFile) << fields[0].name;
        EXPECT_EQ(file->open(path).code, InvalidDataFile) << fields[0].name;
    }

    ASSERT_EQ(writeRecords(exportDef(), path, kExportRecords), 0);
    const QByteArray before = folder.read(QStringLiteral("ZUNFKNJK.DBF"));
    FileDef other = exportDef();
    // Index 4 is DEBIT, since the group counts in `fields`. The table on disk has the column 18
    // wide, so a definition with 16 must not be read against it: the columns after it would start
    // at the wrong byte.
    other.fields[4].external = "DEBIT=N(16.2)";
    int error = 0;
    readRecords(other, path, &error);
    EXPECT_EQ(error, InvalidDataFile);
    // No record is passed, so the refusal comes from comparing the table with the definition when
    // the appending starts.
    EXPECT_EQ(writeRecords(other, path, {}, ExternalFile::Start::Existing), InvalidDataFile);
    EXPECT_EQ(folder.read(QStringLiteral("ZUNFKNJK.DBF")), before);
}

// ------------------------------------------------------------- all drivers

// Records in the form the driver reads them back.
struct DriverCase {
    const char* name;
    FileDef def;
    RecordValues first;
    RecordValues second;
};

std::vector<DriverCase> driverCases()
{
    // The dBase values are already in the form the driver returns: doubles that two decimals hold
    // exactly, day 0 for the empty date, T and F for the logical. A record written can so be
    // compared directly with the one read.
    return {
        {"line text", fileDef(Driver::LineText, {text("ZAPIS", 80)}), {t("staro")}, {t("novo")}},
        {"separated text", invasciDef(), {t("111"), t("1")}, {t("222"), t("2")}},
        {"dBase", exportDef(),
         {t("120000"), day(2014, 3, 15), t("Izdana faktura čšž ČŠŽ"), Value{1234.5}, t("   0"), t("T"), Value{0.25}},
         {t("770000"), Value{std::int64_t{0}}, t("DDV"), Value{-7.0}, t(""), t("F"), Value{1.5}}},
    };
}

TEST(ExternalFileWriting, AnAbandonedOrFailedWriteLeavesTheOldFileAsItWas)
{
    for (const DriverCase& c : driverCases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("f.dat"));
        ASSERT_EQ(writeRecords(c.def, path, {c.first}), 0);
        const QByteArray old = folder.read(QStringLiteral("f.dat"));

        {
            // Abandoning drops the new content and closes the file, so a later commit finds
            // nothing open and reports that instead of replacing the old file.
            const auto file = makeExternalFile(c.def);
            ASSERT_EQ(file->create(path).code, 0);
            ASSERT_EQ(file->append(c.second).code, 0);
            file->abandon();
            EXPECT_EQ(file->commit().code, FileNotOpen);
        }
        {
            // Here nobody calls abandon(): the destructor has to discard the unfinished content,
            // even after an append that was refused for having no values.
            const auto file = makeExternalFile(c.def);
            ASSERT_EQ(file->create(path).code, 0);
            ASSERT_EQ(file->append(c.second).code, 0);
            EXPECT_EQ(file->append({}).code, InvalidDataFile);
        }  // destroyed before commit
        EXPECT_EQ(folder.read(QStringLiteral("f.dat")), old);
        // The listing shows that no temporary file is left beside the old one.
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("f.dat")});
    }
}

TEST(ExternalFileWriting, ReadersSeeTheOldFileUntilTheNewOneIsComplete)
{
    for (const DriverCase& c : driverCases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("f.dat"));
        // Two records, so that the reader opened below has one still to read once the file has
        // been replaced.
        ASSERT_EQ(writeRecords(c.def, path, {c.first, c.first}), 0);

        const auto reader = makeExternalFile(c.def);
        ASSERT_EQ(reader->open(path).code, 0);
        RecordValues r;
        ASSERT_EQ(reader->next(r).code, 0);

        const auto writer = makeExternalFile(c.def);
        ASSERT_EQ(writer->create(path).code, 0);
        ASSERT_EQ(writer->append(c.second).code, 0);
        // A second reader opens the path while the new content is written but not committed, and
        // must still find both old records.
        EXPECT_EQ(showAll(readRecords(c.def, path)), showAll({c.first, c.first}));
        ASSERT_EQ(writer->commit().code, 0);

        EXPECT_EQ(showAll(readRecords(c.def, path)), showAll({c.second}));
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("f.dat")});
        // The reader that opened the old file reads it to its end.
        ASSERT_EQ(reader->next(r).code, 0);
        EXPECT_EQ(show(r), show(c.first));
        EXPECT_EQ(reader->next(r).code, RecordNotFound);
    }
}

TEST(ExternalFileWriting, AppendsAfterThePresentRecords)
{
    for (const DriverCase& c : driverCases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("f.dat"));
        // Start::Existing accepts a path with no file yet and begins with an empty one.
        ASSERT_EQ(writeRecords(c.def, path, {c.second}, ExternalFile::Start::Existing), 0);  // missing: none
        ASSERT_EQ(writeRecords(c.def, path, {c.first}, ExternalFile::Start::Existing), 0);
        const auto expected = readRecords(c.def, path);
        ASSERT_EQ(expected.size(), 2u);
        ASSERT_EQ(writeRecords(c.def, path, {c.second}, ExternalFile::Start::Existing), 0);
        // The file held second, first; adding second again must give second, first, second.
        // `expected` was read from the file, so its first entry stands for c.second.
        EXPECT_EQ(showAll(readRecords(c.def, path)), showAll({expected[0], expected[1], expected[0]}));
    }
}

TEST(ExternalFileWriting, MissingFilesFoldersAndMisuseAreReported)
{
    for (const DriverCase& c : driverCases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        const QString path = folder.file(QStringLiteral("f.dat"));
        // Here the folder is absent and not just the file. The two cases have different codes
        // because a file can be created on the spot, while create() does not make folders.
        const QString lost = folder.file(QStringLiteral("no/such/f.dat"));
        const auto file = makeExternalFile(c.def);
        RecordValues r;
        EXPECT_EQ(file->next(r).code, FileNotOpen);
        EXPECT_EQ(file->append(c.first).code, FileNotOpen);
        const FileError missing = file->open(path);
        EXPECT_EQ(missing.code, FileNotFound);
        EXPECT_TRUE(missing.text.contains(path)) << missing.text.toStdString();
        EXPECT_EQ(file->open(lost).code, PathNotFound);
        EXPECT_EQ(file->create(lost).code, PathNotFound);

        // What the data-file layer does for a missing file: create it empty.
        ASSERT_EQ(file->create(path).code, 0);
        // Committing without any append gives a file that opens normally and is at its end at
        // once.
        ASSERT_EQ(file->commit().code, 0);
        ASSERT_EQ(file->open(path).code, 0);
        EXPECT_EQ(file->next(r).code, RecordNotFound);
    }
}

TEST(ExternalFileWriting, IndexedFilesHaveNoDriverHere)
{
    // Null means that no driver exists for this kind of file, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(makeExternalFile(fileDef(Driver::Indexed, {text("A", 1)})), nullptr);
    EXPECT_EQ(makeRecordDriver(fileDef(Driver::Indexed, {text("A", 1)})), nullptr);
}

// ------------------------------------------------------- the record driver

TEST(OutsideFileRecordDriver, CreatesReadsAppendsAndEmptiesThroughTheRecordBuffer)
{
    testsupport::TempFolder folder;
    const QString name = QStringLiteral("INVASCII.txt");
    const QString path = folder.file(name);
    const FileDef def = invasciDef();
    Record record(std::make_shared<const FileLayout>(def), QStringLiteral("INVASCI"));
    auto driver = makeRecordDriver(def);
    ASSERT_TRUE(driver);
    // Works on whatever `driver` holds at the time of the call and sets both fields, so nothing
    // from an earlier read gets into the new record. The quantity is the same each time.
    const auto appendReading = [&](const char* barcode) {
        record.setText(u"EANKODA", QString::fromLatin1(barcode));
        record.setText(u"KOLICINA", QStringLiteral("2"));
        return driver->append(record).code;
    };

    EXPECT_EQ(driver->open(path, IfMissing::Fail).code, FileNotFound);
    ASSERT_EQ(driver->open(path, IfMissing::Create).code, 0);  // made as an empty file
    EXPECT_EQ(filesIn(folder.path()), QStringList{name});
    EXPECT_EQ(driver->next(record).code, RecordNotFound);

    ASSERT_EQ(appendReading("3830001234567"), 0);
    ASSERT_EQ(appendReading("3830007654321"), 0);
    // Appended records are held back, so outside readers do not see a half-finished set. rewind()
    // completes the appending before it starts reading again; close() and the destructor do so
    // too.
    EXPECT_EQ(folder.read(name), QByteArray());  // nothing shows before the appending ends
    ASSERT_EQ(driver->rewind().code, 0);
    EXPECT_EQ(folder.read(name), QByteArray("\"3830001234567\";\"2\"\r\n\"3830007654321\";\"2\"\r\n"));
    for (const char* barcode : {"3830001234567", "3830007654321"}) {
        // Without this the buffer would still hold the values last appended, and the checks could
        // pass without anything having been read.
        record.clear();
        ASSERT_EQ(driver->next(record).code, 0);
        EXPECT_EQ(record.text(u"EANKODA"), QString::fromLatin1(barcode));
        EXPECT_EQ(record.text(u"KOLICINA"), QStringLiteral("2"));
    }
    EXPECT_EQ(driver->next(record).code, RecordNotFound);

    ASSERT_EQ(driver->clear().code, 0);
    EXPECT_EQ(folder.read(name), QByteArray());
    EXPECT_EQ(driver->next(record).code, RecordNotFound);

    ASSERT_EQ(appendReading("1"), 0);
    driver->close();
    EXPECT_EQ(folder.read(name), QByteArray("\"1\";\"2\"\r\n"));

    // IfMissing::Create applies to an absent file only. This one exists, so its record stays and
    // the next append goes after it.
    ASSERT_EQ(driver->open(path, IfMissing::Create).code, 0);
    ASSERT_EQ(appendReading("2"), 0);
    driver.reset();  // a driver dropped without closing still completes the file
    EXPECT_EQ(folder.read(name), QByteArray("\"1\";\"2\"\r\n\"2\";\"2\"\r\n"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{name});
}

// ------------------------------------------------- through the data-file layer

// A fiscal request (line text) and a terminal reading (separated text) as data files
// of the program, reached through FileAccess with the environment's own drivers.
class OutsideFilesThroughTheLayer : public ::testing::Test {
protected:
    // Static because it fills definitions_ while the fixture is still being constructed. The
    // request file lies in a subfolder so that a test can remove its folder without touching the
    // rest.
    static std::vector<FileDef> definitions()
    {
        FileDef request = fileDef(Driver::LineText, {text("ZAPIS", 80)});
        request.label = request.prefix = "DAVRPR";
        request.defaultName = "out/VPRac1.TXT";
        FileDef reading = invasciDef();
        reading.label = reading.prefix = "INVASCI";
        reading.defaultName = "INVASCII.txt";
        return {request, reading};
    }

    OutsideFilesThroughTheLayer()
        : env_(dictionary_, [this](const FileDef& d) {
              // Places each file in the temporary folder under its default name. The length is
              // passed along, so the name need not end with a zero.
              return folder_.file(QString::fromLatin1(d.defaultName.data(), qsizetype(d.defaultName.size())));
          }),
          context_(env_)
    {
        // The subfolder must be there before the first open, since the drivers report PathNotFound
        // for an absent folder.
        QDir(folder_.path()).mkdir(QStringLiteral("out"));
    }

    // Adds fiscal request lines through the record buffer.
    void addLines(FileAccess& request, std::initializer_list<const char*> lines)
    {
        for (const char* line : lines) {
            request.record().clear();
            request.record().setText(u"ZAPIS", QString::fromUtf8(line));
            ASSERT_EQ(request.insert(), Status::Ok);
        }
    }

    // Members are built in the order they are declared, and several use ones above them: the
    // dictionary the definitions, the environment the dictionary, the context the environment.
    // Keep that order.
    testsupport::TempFolder folder_;
    std::vector<FileDef> definitions_ = definitions();
    Dictionary dictionary_{definitions_};
    DataEnvironment env_;
    DataContext context_;
    platform::ScriptedMessageService messages_;
};

TEST_F(OutsideFilesThroughTheLayer, RecordsAddedAreWrittenWhenTheFileIsClosed)
{
    FileAccess& request = *context_.file(u"DAVRPR");
    ASSERT_EQ(request.open(), Status::Ok);
    EXPECT_EQ(folder_.read(QStringLiteral("out/VPRac1.TXT")), QByteArray());  // made empty at once
    addLines(request, {"ZOI 1234   ", "Šifra 5"});
    EXPECT_EQ(folder_.read(QStringLiteral("out/VPRac1.TXT")), QByteArray());  // nothing half-written
    // Closing is what puts the lines into the file; until then the tests above it see the empty
    // one. The trailing blanks of the first line are cut and Š becomes the byte 8A.
    EXPECT_EQ(request.close(), Status::Ok);
    EXPECT_EQ(folder_.read(QStringLiteral("out/VPRac1.TXT")), QByteArray("ZOI 1234\r\n\x8Aifra 5\r\n"));
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(OutsideFilesThroughTheLayer, TerminalReadingsAreReadRecordByRecord)
{
    folder_.write(QStringLiteral("INVASCII.txt"), "\"3830001234567\";\"2\"\r\n3830007654321;1,5\r\n");
    FileAccess& reading = *context_.file(u"INVASCI");
    ASSERT_EQ(reading.open(), Status::Ok);
    QStringList read;
    while (reading.next() == Status::Ok)
        read << reading.record().text(u"EANKODA") + u'=' + reading.record().text(u"INVASCI:KOLICINA");
    EXPECT_EQ(read, (QStringList{QStringLiteral("3830001234567=2"), QStringLiteral("3830007654321=1,5")}));
    // Tells a loop that ended at the end of the file from one stopped by a read error.
    EXPECT_EQ(reading.lastError().code, RecordNotFound);
    EXPECT_EQ(reading.close(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(OutsideFilesThroughTheLayer, AFailureToCompleteTheFileAtCloseIsReported)
{
    FileAccess& request = *context_.file(u"DAVRPR");
    ASSERT_EQ(request.open(), Status::Ok);
    addLines(request, {"ZOI 1234"});
    // The insert has already returned Ok, so close() is the first call that can report the loss.
    // That is why the message it shows is the one for a failed insert.
    ASSERT_TRUE(QDir(folder_.file(QStringLiteral("out"))).removeRecursively());  // gone before the rename
    EXPECT_EQ(request.close(), Status::Refused);
    EXPECT_NE(request.lastError().code, NoError);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Record Insert Error"));
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("An error was experienced during the creation of a record. Error: %1.")
                  .arg(request.lastError().errorText()));
    // The file counts as closed even though completing it failed.
    EXPECT_FALSE(request.isOpen());
}

}  // namespace test_drivers
