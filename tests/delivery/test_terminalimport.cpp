// The terminal import into a delivery note: the file checked whole first, the readings
// planned with their questions, then written with their stock in one transaction.

#include <gtest/gtest.h>

#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "delivery/terminalimport.h"
#include "notefixture.h"
#include "platform/data/terminalfile.h"
#include "platform/ui/listfocus.h"
#include "support/testsupport.h"

namespace test_terminalimport {

using namespace notetest;
using delivery::LineFormCall;
using delivery::TerminalImportResult;
using Outcome = delivery::TerminalImportResult::Outcome;

const char* const kA = "3830000000011";  // goods, 22 %
const char* const kB = "3830000000028";  // goods, 9.5 %
const char* const kC = "3830000000035";  // goods, reverse charge
const char* const kS = "3830000000042";  // a service, no stock

// The samples are read where they lie in the source tree. Files that a test writes go to the
// test's own folder.
QString dataFile(const char* name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/delivery/data/terminal/") + QString::fromUtf8(name);
}

// A typical test writes path_ with terminalFile, queues the replies with messages_.answer, runs
// import without a window, and then reads the result with lines and stockOf, which open contexts
// of their own. The constructor lays down the products, stock and notes that the expected numbers
// rest on.
class TerminalImportTest : public NoteTest {
protected:
    TerminalImportTest()
    {
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{2}}, {u"STOPNJADDV", d("9.5")}});
        // Code 3 has a reverse rate and no ordinary one. kC uses it, so its lines must end with
        // STOPNJADDV 0 and STOPNJADDVOBR 22.
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{3}}, {u"STOPNJADDVOBR", d("22")}});
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        product(kA, "Izdelek A", "B", 1, "10");
        product(kB, "Izdelek B", "B", 2, "20");
        product(kC, "Izdelek C", "B", 3, "30");
        product(kS, "Storitev S", "S", 1, "40");
        // Ten pieces of each of the three goods: kA worth 50, so 5 a piece, kB and kC worth 100,
        // so 10 a piece. The service kS gets no stock record, and its readings have to go in
        // without one.
        stock(kA, "10", "50");
        stock(kB, "10", "100");
        stock(kC, "10", "100");
        note({.number = 1});                                    // empty, open
        note({.number = 2});                                    // lines 1-3
        note({.number = 3, .transferred = 1});                  // invoiced
        note({.number = 4, .date = kBefore});                   // closed
        note({.number = 5, .partner = 300});                    // a customer who is not a VAT payer
        // These two updates work on notes already stored, so they must follow the note calls
        // above. Note 5 is the one with partner 300 and alone gets 'N'.
        runSql("UPDATE dokument SET statuspartnerja = 'D' WHERE partner <> 300");
        runSql("UPDATE dokument SET statuspartnerja = 'N' WHERE partner = 300");
        for (int p = 1; p <= 3; ++p)
            line(1, 31, 2, p, "1", "5");
        // A code that none of the four products has, so a reading of kA to kS doesn't repeat one
        // of these lines, and a test can delete the imported lines and keep these.
        runSql("UPDATE dokprome SET ean = '3830000000099' WHERE stevilkadokumenta = 2");
        // Only the path is set here. The file exists once terminalFile has written it.
        path_ = folder_.file(QStringLiteral("invascii.txt"));
    }

    // vat is a SIFRADDV code and not a rate: 2 means the row with 9.5. The price is without VAT.
    void product(const char* ean, const char* name, const char* kind, int vat, const char* price)
    {
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"NAZIV", QString::fromUtf8(name)},
                         {u"VRSTAIZDELKA", QString::fromUtf8(kind)},
                         {u"DAVEK", std::int64_t{vat}},
                         {u"MERSKAENOTA", std::int64_t{1}},
                         {u"CENABREZDDV", d(price)}});
    }
    // value is for the whole quantity and not for one piece: "10" and "50" give a cost of 5.
    void stock(const char* ean, const char* quantity, const char* value)
    {
        add(u"ZALOGA", fieldsOf(testsupport::StockRecord{.ean = QString::fromUtf8(ean), .quantity = quantity, .value = value}));
    }

    // The terminal file as the terminal's software writes it: Windows-1250, CR LF.
    void terminalFile(const std::vector<std::pair<const char*, const char*>>& readings)
    {
        // Both fields are quoted and the quantity goes in as it is given, so "1,5" reaches the
        // reader with its comma. An empty list makes a file of no bytes.
        QByteArray content;
        for (const auto& [code, quantity] : readings)
            content += QByteArray("\"") + code + "\";\"" + quantity + "\"\r\n";
        // f is closed when the method ends, so the content is written out before an import opens
        // the file.
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static LineFormCall callFor(int number)
    {
        LineFormCall c;
        // The number stands in the identity alone; the other four parts are repeated in the
        // context below and must agree with it.
        c.note = {QStringLiteral("V"), 1, QStringLiteral("I"), 31, number};
        c.context.vrstaProdaje = QStringLiteral("V");
        c.context.oznakaDokumenta = QStringLiteral("I");
        c.context.vrstaPrometa = 31;
        c.context.enota = 1;
        // "-" makes the lines issues: two pieces read take the stock from 10 to 8.
        c.context.prometNaZalogo = QStringLiteral("-");
        // The limit against which note 4, dated kBefore, counts as closed.
        c.context.zakljucenoDoDatuma = kClosedTo;
        return c;
    }

    TerminalImportResult import(int number, const QString& path = {})
    {
        // An empty path means the fixture's file, so a test of an empty file name can't go through
        // this helper.
        return delivery::importTerminalReadings(context_.data(), callFor(number), path.isEmpty() ? path_ : path);
    }

    // A decimal as plain text: "1.5", "8", no trailing zeros.
    static QString plain(const Decimal& value)
    {
        QString t = QString::fromStdString(value.toString());
        // Zeros are cut only behind a decimal point: "8.500" becomes "8.5" and "8.000" becomes
        // "8", while "10" must not become "1".
        if (t.contains(u'.')) {
            while (t.endsWith(u'0'))
                t.chop(1);
            if (t.endsWith(u'.'))
                t.chop(1);
        }
        return t;
    }

    // The stored lines of note `number` in line order, read as another window would.
    std::vector<platform::data::Record> stored(int number)
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(u"DOKPROME");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        // Emptied first, so the key is built from the note's identity alone.
        f.record().clear();
        callFor(number).note.setInto(f.record());
        std::vector<platform::data::Record> out;
        // The range fixes the first five parts of the key, which are the five parts of the note's
        // identity. What is left of the key orders the lines within the note.
        if (f.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == platform::data::Status::Ok)
            while (f.next() == platform::data::Status::Ok)
                out.push_back(f.record());
        return out;
    }
    // "postavka:ean:količina" of a note's lines in line order.
    QStringList lines(int number)
    {
        QStringList out;
        for (const auto& l : stored(number))
            out.push_back(QStringLiteral("%1:%2:%3")
                              .arg(l.integer(u"POSTAVKADOKUMENTA"))
                              .arg(l.text(u"EAN").trimmed(), plain(l.decimal(u"KOLICINA"))));
        return out;
    }
    // "none" tells a product without a stock record from one whose stock is "0".
    QString stockOf(const char* ean)
    {
        platform::data::DataContext reader(env_);
        platform::data::FileAccess& f = *reader.file(u"ZALOGA");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        f.record().setInteger(u"ENOTA", 1);
        f.record().setText(u"EAN", QString::fromUtf8(ean));
        if (f.fetch(u"ZALOGA:ENOTAKLJUC") != platform::data::Status::Ok)
            return QStringLiteral("none");
        return plain(f.record().decimal(u"ZALOGA"));
    }
    // Gives an empty text when nothing was shown, so a check on it fails instead of reading the
    // last element of an empty list.
    QString lastText() const { return messages_.shown().empty() ? QString() : messages_.shown().back().text; }

    // The import window of note 1 opened over `owner`; its answer goes to `answer`.
    delivery::TerminalImportWindow* openInWindow(QWidget& owner, std::optional<platform::ui::Response>& answer)
    {
        delivery::installTerminalImport();
        // The context keeps a plain pointer to a widget that belongs to the test. A test that
        // opens the window here sets it back to nullptr before the widget is gone.
        context_.window = &owner;
        // The note is handed over through the context's values and not as an argument, so they
        // must be filled before the window is opened.
        callFor(1).copyInto(context_.values);
        // answer is captured by reference and must live until the window has ended.
        delivery::UvozPodatkovTerminalaIzdaja(context_, platform::ui::Request::None,
                                              [&answer](platform::ui::Response r) { answer = r; });
        return delivery::TerminalImportWindow::topmost(context_);
    }
    // Runs the window's events until the answer came, or for `rounds` rounds at the most.
    static void waitFor(const std::optional<platform::ui::Response>& answer, int rounds = 6000)
    {
        // 6000 rounds of 5 ms are at least 30 seconds, enough for a slow machine, while a good run
        // leaves as soon as the answer is there.
        for (int i = 0; i < rounds && !answer; ++i) {
            // The window lives on this thread, so a plain blocking wait would keep its events from
            // running and the answer from coming.
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }

    QString path_;
};

// --- the file -------------------------------------------------------------------------------------

TEST_F(TerminalImportTest, TheFileIsCheckedWholeAndAWrongLineStopsEverything)
{
    struct Case {
        const char* file;
        int readings;         // when right
        int faultLine;        // the first wrong line, 0 when right
        const char* reason;   // part of its reason
    };
    // The first five files are right, the empty one among them with no readings. Each of the
    // others is wrong, with faultLine naming the first wrong line.
    const Case cases[] = {
        {"crlf.txt", 2, 0, ""},
        {"lf.txt", 2, 0, ""},
        {"blanklines.txt", 2, 0, ""},
        {"qty_comma.txt", 1, 0, ""},
        {"empty.txt", 0, 0, ""},
        {"code14.txt", 0, 2, "daljša od 13"},
        {"qty_abc.txt", 0, 1, "ni število"},
        {"qty_zero.txt", 0, 1, "ni večja od 0"},
        {"qty_negative.txt", 0, 1, "ni večja od 0"},
        {"qty_places.txt", 0, 1, "decimalna mesta"},
        {"one_field.txt", 0, 1, "1 polj"},
        {"three_fields.txt", 0, 1, "3 polj"},
        {"open_quote.txt", 0, 1, "ni zaprt"},
        {"text_after_quote.txt", 0, 1, "besedilo"},
        {"field40.txt", 0, 1, "daljše od 32"},
        {"empty_code.txt", 0, 1, "ni šifre"},
        {"faults_mixed.txt", 0, 2, "ni število"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto content = platform::data::readTerminalFile(dataFile(c.file));
        // error is for a file that can't be read at all, faults are for wrong lines in a file that
        // was read. None of these samples sets error.
        ASSERT_FALSE(content.error);
        if (c.faultLine == 0) {
            EXPECT_TRUE(content.ok());
            EXPECT_EQ(int(content.readings.size()), c.readings);
        } else {
            ASSERT_FALSE(content.faults.empty());
            EXPECT_EQ(content.faults.front().line, c.faultLine);
            EXPECT_TRUE(content.faults.front().reason.contains(QString::fromUtf8(c.reason)))
                << content.faults.front().reason.toStdString();
            EXPECT_TRUE(content.readings.empty());
        }
    }
    // Every wrong line is listed, with its own line number.
    const auto mixed = platform::data::readTerminalFile(dataFile("faults_mixed.txt"));
    ASSERT_EQ(mixed.faults.size(), 2u);
    EXPECT_EQ(mixed.faults[1].line, 3);
    // The quantities as numbers: "1,5" and "1.5" alike, to 3 places.
    const auto crlf = platform::data::readTerminalFile(dataFile("crlf.txt"));
    const std::vector<platform::data::TerminalReading> readings(crlf.readings.begin(), crlf.readings.end());
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[1].quantity, d("1.5"));
    EXPECT_EQ(readings[1].code, QString::fromUtf8(kB));
}

// The same sample as above, now through the whole import: the user sees both wrong lines by
// number, and neither lines nor stock have changed.
TEST_F(TerminalImportTest, AFileWithWrongLinesIsListedAndNothingIsWritten)
{
    const auto r = import(1, dataFile("faults_mixed.txt"));
    EXPECT_EQ(r.outcome, Outcome::FileFaults);
    EXPECT_EQ(r.faults.size(), 2u);
    EXPECT_TRUE(lines(1).isEmpty());
    EXPECT_EQ(stockOf(kA), QStringLiteral("10"));
    EXPECT_TRUE(lastText().contains(QStringLiteral("vrstica 2: količina ni število")));
    EXPECT_TRUE(lastText().contains(QStringLiteral("vrstica 3: vrstica ima 1 polj")));
}

// Whatever is named as the file, the reading ends at once and costs little: only a
// regular file within the limit is read, and of many wrong lines only the first are kept.
TEST_F(TerminalImportTest, OnlyARegularFileWithinTheLimitIsReadAndWrongLinesAreCounted)
{
    const QString fifo = folder_.file(QStringLiteral("fifo.txt"));
    // Opening a pipe to read waits for a writer, and none comes here. An import that didn't look
    // at the kind of file first would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = folder_.file(QStringLiteral("large.txt"));
    {
        QFile f(large);  // sparse: one byte above the limit
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The size is set without writing any content. The braces close the file before it is read
        // below.
        ASSERT_TRUE(f.resize(platform::data::kTerminalFileLimit + 1));
    }
    struct Case {
        const char* what;
        QString path;
        const char* says;  // part of the message
    };
    // Reading /dev/zero would never come to an end, so a limit on the size reported for a file
    // wouldn't be enough; the kind of file has to be checked as well.
    const Case cases[] = {
        {"a pipe", fifo, "ni navadna datoteka"},
        {"a device", QStringLiteral("/dev/zero"), "ni navadna datoteka"},
        {"a folder", folder_.path(), "mapa"},
        {"over the limit", large, "največ 10 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto content = platform::data::readTerminalFile(c.path);
        EXPECT_TRUE(content.error);
        EXPECT_FALSE(content.ok());
        // Cleared for each case, so lastText can't return the message of the case before.
        messages_.clear();
        const auto r = import(1, c.path);
        // FileMissing also stands for a path that exists but can't be used; the message tells the
        // cases apart.
        EXPECT_EQ(r.outcome, Outcome::FileMissing);
        EXPECT_TRUE(lastText().contains(QString::fromUtf8(c.says))) << lastText().toStdString();
        EXPECT_TRUE(lastText().contains(c.path)) << lastText().toStdString();
        EXPECT_TRUE(lines(1).isEmpty());
    }

    // Codes of control characters, a zero byte among them, are wrong lines.
    struct Line {
        QByteArray line;
        const char* reason;
    };
    // The length 12 is given because a QByteArray made from the text alone would end at the zero
    // byte. In the third entry the literal is split after \x01, as the digits that follow would
    // otherwise be read as part of the escape.
    const Line wrong[] = {
        {QByteArray("\"38300\0\";\"1\"", 12), "kontrolne znake"},
        {"\"3830\x1B[2J\";\"1\"", "kontrolne znake"},
        {"38\x01"
         "30;2",
         "kontrolne znake"},
        {"\"3830\t11\";\"1\"", "kontrolne znake"},
    };
    for (const Line& l : wrong) {
        const auto content =
            platform::data::parseTerminalFile("\"" + QByteArray(kA) + "\";\"1\"\r\n" + l.line + "\r\n");
        ASSERT_EQ(content.faults.size(), 1u) << l.line.toStdString();
        EXPECT_EQ(content.faults[0].line, 2);
        EXPECT_TRUE(content.faults[0].reason.contains(QString::fromUtf8(l.reason))) << l.line.toStdString();
        EXPECT_TRUE(content.readings.empty());
    }

    // Thousands of wrong lines: the first hundred are kept, and all are counted.
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += "x\r\n";
    const auto content = platform::data::parseTerminalFile(many);
    EXPECT_EQ(content.faults.size(), platform::data::kTerminalFaultsKept);
    EXPECT_EQ(content.faults.back().line, 100);
    EXPECT_EQ(content.faultCount, 5000);
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(many);
    }
    messages_.clear();
    EXPECT_EQ(import(1).outcome, Outcome::FileFaults);
    // The message is shorter still than the list kept: 5000 − 4980 leaves 20 wrong lines written
    // out.
    EXPECT_TRUE(lastText().contains(QStringLiteral("... in še 4980 vrstic"))) << lastText().toStdString();
}

// The check on the folder afterwards matters because opening a file in a writing mode would leave
// an empty one behind.
TEST_F(TerminalImportTest, AMissingFileIsNamedAndNotCreated)
{
    const auto r = import(1, folder_.file(QStringLiteral("nothere.txt")));
    EXPECT_EQ(r.outcome, Outcome::FileMissing);
    EXPECT_TRUE(lastText().contains(QStringLiteral("nothere.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("nothere.txt"))));
}

TEST_F(TerminalImportTest, AnEmptyFileEndsWithCountZeroAndTheFileStays)
{
    terminalFile({});
    const auto r = import(1);
    // No readings is a finished import and not a fault, so the user gets the usual closing message
    // with 0.
    EXPECT_EQ(r.outcome, Outcome::Imported);
    EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 0 podatkov je končan.||"));
    EXPECT_TRUE(QFileInfo::exists(path_));
}

// --- the readings ---------------------------------------------------------------------------------

TEST_F(TerminalImportTest, NewProductsBecomeLinesWithTheirStockAndTheNoteDate)
{
    // One whole number, one with a decimal comma and one service, so the three kinds of line are
    // written in one run.
    terminalFile({{kA, "2"}, {kB, "1,5"}, {kS, "3"}});
    const auto r = import(1);
    EXPECT_EQ(r.outcome, Outcome::Imported);
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(lines(1), textList({"1:3830000000011:2", "2:3830000000028:1.5", "3:3830000000042:3"}));
    EXPECT_EQ(stockOf(kA), QStringLiteral("8"));
    // 10 − 1.5 = 8.5, so the fraction reaches the stock and isn't rounded.
    EXPECT_EQ(stockOf(kB), QStringLiteral("8.5"));
    EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 3 podatkov je končan.||"));
    // The line of kA, checked for what was looked up elsewhere: the rate 22 by code 1, the price
    // 10 from the product, the unit name by its code, and the cost 5 as stock value 50 divided by
    // 10 pieces.
    const platform::data::Record a = stored(1).front();
    EXPECT_EQ(a.day(u"DATUMDOKUMENTA"), kAfter);
    EXPECT_EQ(a.text(u"PROMETNAZALOGO").trimmed(), QStringLiteral("-"));
    EXPECT_EQ(a.text(u"BLAGOALISTORITEV").trimmed(), QStringLiteral("B"));
    EXPECT_EQ(plain(a.decimal(u"STOPNJADDV")), QStringLiteral("22"));
    EXPECT_EQ(plain(a.decimal(u"PRODAJNACENABREZDDV")), QStringLiteral("10"));
    EXPECT_EQ(a.text(u"NAZIVEM").trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(plain(a.decimal(u"NABAVNACENA")), QStringLiteral("5"));  // the average cost, stored
}

TEST_F(TerminalImportTest, LinesOfANoteWithLinesTakeTheNextNumberAndUnknownProductsAreSkipped)
{
    // The unknown code comes first, so the import has to go on past it to write kA.
    terminalFile({{"3839999999999", "1"}, {kA, "1"}});
    const auto r = import(2);
    EXPECT_EQ(r.written, 1);
    // value(3) is the fourth line. It gives an empty text when there is none, so a missing line
    // fails the check instead of reading past the end.
    EXPECT_EQ(lines(2).value(3), QStringLiteral("4:3830000000011:1"));
    EXPECT_EQ(messages_.shown().front().title, delivery::terminal::kProductTitle);
    EXPECT_TRUE(messages_.shown().front().text.startsWith(QStringLiteral(" IZDELEK : 3839999999999")));
}

// The number wanted for a new line is the position of its reading in the file, skipped readings
// counted. Where that number is taken, by a stored line or by one planned earlier in the same
// import, the line goes after the last one.
TEST_F(TerminalImportTest, ANewLineTakesItsReadingsPositionWhereTheNoteHasNoSuchLine)
{
    const char* const unknown = "3839999999999";
    const struct {
        int note;
        std::vector<std::pair<const char*, const char*>> readings;
        QStringList newLines;  // the lines after the note's stored ones
    } cases[] = {
        // an empty note: the unknown first reading leaves number 1 unused
        {1, {{unknown, "1"}, {kA, "1"}, {kB, "1"}}, textList({"2:3830000000011:1", "3:3830000000028:1"})},
        // a note of lines 1 to 3: the fifth reading takes 5
        {2, {{unknown, "1"}, {unknown, "1"}, {unknown, "1"}, {unknown, "1"}, {kA, "1"}},
         textList({"5:3830000000011:1"})},
        // positions 1 and 2 held by stored lines: the numbers after the last
        {2, {{kA, "1"}, {kB, "1"}}, textList({"4:3830000000011:1", "5:3830000000028:1"})},
        // position 4 taken by the new line of the first reading
        {2, {{kA, "1"}, {unknown, "1"}, {unknown, "1"}, {kB, "1"}},
         textList({"4:3830000000011:1", "5:3830000000028:1"})},
    };
    for (const auto& c : cases) {
        // The four cases have different numbers of readings, so the size is enough to tell which
        // one failed.
        SCOPED_TRACE(c.readings.size());
        runSql("DELETE FROM dokprome WHERE ean <> '3830000000099'");
        terminalFile(c.readings);
        import(c.note);
        // Leaves out the three stored lines of note 2 and compares what the import added.
        EXPECT_EQ(lines(c.note).mid(c.note == 2 ? 3 : 0), c.newLines);
    }
}

TEST_F(TerminalImportTest, ARepeatedProductAsksReplaceAddOrSkip)
{
    struct Case {
        int answer;
        const char* quantity;
        const char* stock;
    };
    // The first reading plans 2 and the second brings 3. Answer 1 replaces and gives 3, answer 2
    // adds and gives 5, answer 3 skips and keeps 2; the stock is 10 less that quantity.
    const Case cases[] = {{1, "3", "7"}, {2, "5", "5"}, {3, "2", "8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        runSql("DELETE FROM dokprome WHERE stevilkadokumenta = 1");
        // SQL meets the stored whole numbers: 10000 is a quantity of 10 with three places and 5000
        // a value of 50 with two. This puts back what the fixture set, as the round before has
        // taken from it.
        runSql("UPDATE zaloga SET zaloga = 10000, vrednostzaloge = 5000 WHERE ean = '3830000000011'");
        terminalFile({{kA, "2"}, {kA, "3"}});
        messages_.answer(c.answer);
        import(1);
        EXPECT_EQ(lines(1), QStringList{QStringLiteral("1:3830000000011:") + QString::fromUtf8(c.quantity)});
        // Shows that the question was really asked; a queued answer left over would mean the
        // repeated product went in without one.
        EXPECT_TRUE(messages_.allAnswersUsed());
        EXPECT_EQ(stockOf(kA), QString::fromUtf8(c.stock));
    }
    const auto shown = messages_.shown();
    ASSERT_FALSE(shown.empty());
    // The messages aren't cleared between the rounds, so the first one is the question of the
    // first round.
    const auto& asked = shown[0];
    EXPECT_EQ(asked.title, QStringLiteral(" Izdelek : 3830000000011 Izdelek A"));
    EXPECT_EQ(asked.buttons, delivery::terminal::kQuestionButtons.split(u'|'));
    // The default is to skip, the answer that leaves the planned quantity as it is.
    EXPECT_EQ(asked.defaultButton, 3);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("obstaja.|| Trenutna količina na naročilnici:    2 kos   Iz "
                                                   "terminala: 3 kos")));
}

TEST_F(TerminalImportTest, AProductStoredOnTheNoteIsChangedWithTheDifferenceOfStock)
{
    terminalFile({{kA, "2"}});
    import(1);
    terminalFile({{kA, "3"}});
    messages_.answer(2);
    const auto r = import(1);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(lines(1), textList({"1:3830000000011:5"}));
    EXPECT_EQ(stockOf(kA), QStringLiteral("5"));
}

// The line stored with 2 becomes 5 in the plan after the first reading, and the second question
// must show 5 and not the stored 2. The end is 6 pieces, and 10 − 6 = 4 in stock.
TEST_F(TerminalImportTest, AStoredProductReadTwiceIsAskedAgainstThePlannedQuantity)
{
    terminalFile({{kA, "2"}});
    import(1);
    terminalFile({{kA, "3"}, {kA, "1"}});
    messages_.answer(2);
    messages_.answer(2);
    // Two readings end in one changed line, and written counts lines.
    EXPECT_EQ(import(1).written, 1);
    EXPECT_EQ(lines(1), textList({"1:3830000000011:6"}));
    EXPECT_EQ(stockOf(kA), QStringLiteral("4"));
    const auto shown = messages_.shown();
    // The last message is the closing one with the count, so the second question stands just
    // before it.
    EXPECT_TRUE(shown[shown.size() - 2].text.contains(QStringLiteral("naročilnici:    5 kos   Iz terminala: 1 kos")));
}

// Six of kB are planned, leaving 4 of 10, so adding six more is refused and the line stays at 6.
// Eleven of kA are more than the 10 in stock; that reading is skipped whole and takes nothing from
// the plan, so the single piece after it fits.
TEST_F(TerminalImportTest, ShortStockSkipsTheReadingCountingTheReadingsBefore)
{
    terminalFile({{kB, "6"}, {kB, "6"}, {kA, "11"}, {kA, "1"}});
    messages_.answer(2);  // the second kB: add
    const auto r = import(1);
    EXPECT_EQ(r.written, 2);
    // The kA line is the fourth reading's.
    EXPECT_EQ(lines(1), textList({"1:3830000000028:6", "4:3830000000011:1"}));
    EXPECT_EQ(stockOf(kB), QStringLiteral("4"));
    const auto shown = messages_.shown();
    // The first message is the question about the repeated kB. The shortage comes after the
    // answer, and it counts with what the plan has left, not with the stored stock.
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("Zaloga : 4    ne zadošča za želeno količino izdaje     6 .")));
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("Zaloga : 10    ne zadošča za želeno količino izdaje     11 .")));
}

TEST_F(TerminalImportTest, AReverseChargeCodeGivesTheLineItsReverseRateOrIsRefusedForANonPayer)
{
    terminalFile({{kC, "2"}});
    import(1);
    const platform::data::Record row = stored(1).front();
    EXPECT_EQ(plain(row.decimal(u"STOPNJADDV")), QStringLiteral("0"));
    EXPECT_EQ(plain(row.decimal(u"STOPNJADDVOBR")), QStringLiteral("22"));
    // Two pieces at 30 make 60, and 22 % of that is 13.2.
    EXPECT_EQ(plain(row.decimal(u"ZNESEKDDVOBR")), QStringLiteral("13.2"));
    import(5);
    EXPECT_TRUE(lines(5).isEmpty());
    // The first message belongs to the import into note 1, which went through; the second is the
    // refusal for note 5.
    EXPECT_EQ(messages_.shown()[1].title, delivery::lineform::kReverseChargeTitle);
}

// The file is right and the product in stock, so the state of the note is the sole ground for
// refusing. Lines and stock are looked at afterwards to show that the refusal came before any
// write.
TEST_F(TerminalImportTest, AnInvoicedOrClosedNoteIsRefusedWithTheLineButtonsMessages)
{
    terminalFile({{kA, "1"}});
    EXPECT_EQ(import(3).outcome, Outcome::Refused);
    EXPECT_EQ(lastText(), delivery::notelist::kTransferredLineText);
    EXPECT_EQ(import(4).outcome, Outcome::Refused);
    EXPECT_EQ(lastText(), delivery::notelist::kClosedLineText);
    EXPECT_TRUE(lines(3).isEmpty());
    EXPECT_TRUE(lines(4).isEmpty());
    EXPECT_EQ(stockOf(kA), QStringLiteral("10"));
}

TEST_F(TerminalImportTest, AFailingWriteLeavesNothing)
{
    runSql("CREATE TRIGGER refuse_third BEFORE INSERT ON dokprome WHEN NEW.postavkadokumenta = 3 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    terminalFile({{kA, "1"}, {kB, "1"}, {kS, "1"}});
    const auto r = import(1);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    // Lines that went in before the failure aren't reported, as they were taken back.
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(lines(1).isEmpty());
    EXPECT_EQ(stockOf(kA), QStringLiteral("10"));
    EXPECT_EQ(stockOf(kB), QStringLiteral("10"));
    EXPECT_TRUE(lastText().contains(QStringLiteral("nobena postavka ni zapisana")));
    // Run again once the store takes it: every reading once, not doubled.
    runSql("DROP TRIGGER refuse_third");
    EXPECT_EQ(import(1).written, 3);
    EXPECT_EQ(lines(1).size(), 3);
}

// The callback is told how far the import has come and stops it by returning false. With two
// readings, 3 lies beyond the planning, so stopping there has to take back writes already begun.
// The second round can use the same file and note because the first left nothing.
TEST_F(TerminalImportTest, StoppingInTheProgressWindowWritesNothing)
{
    terminalFile({{kA, "1"}, {kB, "1"}});
    for (int stopAt : {1, 3}) {  // while planning, while writing
        SCOPED_TRACE(stopAt);
        const auto r = delivery::importTerminalReadings(context_.data(), callFor(1), path_, nullptr,
                                                        [stopAt](int done, int) { return done < stopAt; });
        EXPECT_EQ(r.outcome, Outcome::Cancelled);
        EXPECT_TRUE(lines(1).isEmpty());
        EXPECT_EQ(stockOf(kA), QStringLiteral("10"));
    }
}

// --- the window and the list's button -------------------------------------------------------------

TEST_F(TerminalImportTest, TheListsButtonHandsTheNoteToTheWindowAndRefreshesTheLines)
{
    delivery::installTerminalImport();
    terminalFile({{kA, "2"}});
    auto list = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    list->notes().home();  // note 1
    // The button works on the highlighted note, so the test makes sure of it before pressing.
    ASSERT_EQ(list->notes().rowRecord(list->notes().highlighted()).integer(u"STEVILKADOKUMENTA"), 1);
    const auto& buttons = list->lines().declaration().extraButtons;
    // Found by its caption and not by its place, so other buttons may be added or moved.
    const auto terminal = std::find_if(buttons.begin(), buttons.end(),
                                       [](const auto& b) { return b.caption == QStringLiteral("TERMINAL"); });
    ASSERT_NE(terminal, buttons.end());
    ASSERT_TRUE(list->lines().isEnabled(*terminal));
    terminal->action(list->lines());
    delivery::TerminalImportWindow* window = delivery::TerminalImportWindow::topmost(*list.context);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->call().note.stevilkaDokumenta, 1);
    // No waiting here, unlike in the tests with an owner widget: the import has ended and the
    // window is gone when accept returns.
    window->accept();
    EXPECT_FALSE(delivery::TerminalImportWindow::topmost(*list.context));
    EXPECT_EQ(lines(1), textList({"1:3830000000011:2"}));
    EXPECT_EQ(list->lines().rowCount(), 1);
    // The values that carried the note to the window must be taken out again, or a later call from
    // the same list would find them.
    EXPECT_FALSE(list.context->values.contains(QStringLiteral("Dobavnica:StevilkaDokumenta")));
    // The lines refilled, the focus on the note list.
    EXPECT_EQ(platform::ui::rowFocusMoves(list->notes()), 1);
    EXPECT_EQ(platform::ui::rowFocusMoves(list->lines()), 0);
}

// The list's "SKUPAJ" and purchase value follow the lines the import wrote, as a list
// opened afresh on the note shows them.
TEST_F(TerminalImportTest, TheListsTotalsFollowTheImportedLines)
{
    // The totals are checked at zero first, so later equality can't come from figures that were
    // there before the import.
    delivery::installTerminalImport();
    terminalFile({{kA, "2"}, {kB, "3"}});
    auto list = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    list->notes().home();  // note 1, no lines yet
    ASSERT_EQ(list->notes().rowRecord(list->notes().highlighted()).integer(u"STEVILKADOKUMENTA"), 1);
    EXPECT_EQ(list->totals().lines, 0);
    EXPECT_TRUE(list->totals().net.isZero());
    int panelDrawn = 0;
    list->notes().changed = [&panelDrawn] { ++panelDrawn; };
    // The lines' panel ("SKUPAJ :") is drawn again when the lines are: with the new totals.
    int linesShown = -1;
    // Starts at -1, which no count of lines gives, so 2 shows both that the lines were drawn again
    // and that the totals were ready by then. Drawing before adding up would leave 0 here.
    list->lines().changed = [&list, &linesShown] { linesShown = list->totals().lines; };
    const auto& buttons = list->lines().declaration().extraButtons;
    const auto terminal = std::find_if(buttons.begin(), buttons.end(),
                                       [](const auto& b) { return b.caption == QStringLiteral("TERMINAL"); });
    ASSERT_NE(terminal, buttons.end());
    terminal->action(list->lines());
    delivery::TerminalImportWindow* window = delivery::TerminalImportWindow::topmost(*list.context);
    ASSERT_TRUE(window);
    window->accept();
    ASSERT_EQ(lines(1).size(), 2);
    // At least once: how often the panel is drawn is left open, but leaving it as it was would be
    // wrong.
    EXPECT_GE(panelDrawn, 1);
    EXPECT_EQ(linesShown, 2);

    // The second list reads the note from the file and so gives the figures to compare with,
    // without their being worked out by hand here.
    auto fresh = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    fresh->notes().home();
    const invoices::ListTotals& expected = fresh->totals();
    ASSERT_EQ(expected.lines, 2);
    // Without these two checks the comparison would also pass if both lists showed zero.
    EXPECT_FALSE(expected.net.isZero());
    EXPECT_FALSE(expected.costValue.isZero());
    const invoices::ListTotals& shown = list->totals();
    EXPECT_EQ(shown.lines, expected.lines);
    EXPECT_EQ(shown.net, expected.net);
    EXPECT_EQ(shown.gross, expected.gross);
    EXPECT_EQ(shown.costValue, expected.costValue);
    list->lines().changed = {};  // the list closes with its totals
    // The callback refers to panelDrawn, which goes out of scope before the list does.
    list->notes().changed = {};
}

// With an owner widget the answer comes through the window's events, so the test has to keep them
// running with waitFor before it may look at lines and messages.
TEST_F(TerminalImportTest, InAWindowTheImportRunsOnAWorkerAndTheWindowClosesWhenItEnds)
{
    terminalFile({{kA, "2"}, {kB, "1"}});
    QWidget owner;
    std::optional<platform::ui::Response> answer;
    delivery::TerminalImportWindow* window = openInWindow(owner, answer);
    ASSERT_TRUE(window);
    window->accept();
    waitFor(answer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, platform::ui::Response::Completed);
    EXPECT_EQ(lines(1), textList({"1:3830000000011:2", "2:3830000000028:1"}));
    EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 2 podatkov je končan.||"));
    context_.window = nullptr;
}

// "V redu" pressed again while the import runs starts no second import of the file.
TEST_F(TerminalImportTest, ASecondAcceptWhileTheImportRunsStartsNothing)
{
    terminalFile({{kA, "2"}});
    QWidget owner;
    std::optional<platform::ui::Response> answer;
    delivery::TerminalImportWindow* window = openInWindow(owner, answer);
    ASSERT_TRUE(window);
    // Cleared after the window is open, so the count of messages below covers the import alone.
    messages_.clear();
    window->accept();
    // A second run would find kA already on the note or in its plan and ask about it, or else end
    // with a message of its own; both would show in the checks below.
    window->accept();
    waitFor(answer);
    ASSERT_TRUE(answer);
    // Whatever a second run would have asked or told is not there.
    const std::optional<platform::ui::Response> never;
    waitFor(never, 100);
    EXPECT_EQ(lines(1), textList({"1:3830000000011:2"}));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 1 podatkov je končan.||"));
    context_.window = nullptr;
}

}  // namespace test_terminalimport
