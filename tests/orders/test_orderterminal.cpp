// The terminal import into an order: the file checked first (wrong lines listed, a
// missing file named and not made, nothing written), the readings planned (a code not
// in the catalogue skipped, a repeated product asked "1 - zamenjaj|2 - dodaj|3 -
// preskoči", "3" still writing the line again and counting it, readings planned earlier
// in the run counted), new lines numbered after the order's last line with the product's
// short name, a stock record that cannot be read told, and a store refusing a write
// leaving nothing written.

#include <QApplication>
#include <QFile>
#include <QThread>

#include "orderfixture.h"
#include "orders/terminalimport.h"
#include "support/testsupport.h"

namespace test_orderterminal {

using namespace orders;
using Outcome = OrderImportResult::Outcome;
using ordertest::d;
using ordertest::Decimal;
using ordertest::DayNumber;

const char* const kA = "3830000000011";
const char* const kB = "3830000000028";

QString dataFile(const char* name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/orders/data/terminal/") + QString::fromUtf8(name);
}

QString plain(const Decimal& value)
{
    QString t = QString::fromStdString(value.toString());
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

class OrderTerminalTest : public ordertest::OrderTest {
protected:
    OrderTerminalTest()
    {
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{1}}, {u"STOPNJADDV", d("22")}});
        add(u"SFEM", {{u"SIFRAEM", std::int64_t{1}}, {u"NAZIVEM", QStringLiteral("kos")}});
        for (const char* ean : {kA, kB})
            add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                             {u"NAZIV", QStringLiteral("Izdelek ") + ean},
                             {u"KRATEKNAZIV", QStringLiteral("Kratko ") + ean},
                             {u"VRSTAIZDELKA", QStringLiteral("B")},
                             {u"DAVEK", std::int64_t{1}},
                             {u"MERSKAENOTA", std::int64_t{1}},
                             {u"CENABREZDDV", d("10")}});
        // A: 4 pieces worth 10.00, no last purchase price; B: no stock record.
        add(u"ZALOGA",
            fieldsOf(testsupport::StockRecord{.ean = QString::fromUtf8(kA), .quantity = "4", .value = "10"}));
        document("L", 41, 1, 1, kDay, 10);  // empty
        document("L", 41, 1, 2, kDay, 10);  // lines 1 to 3
        for (int p = 1; p <= 3; ++p)
            docLine("L", 41, 1, 2, p, p == 2 ? kA : "3830000000099", "5", "1");
        path_ = folder_.file(QStringLiteral("invascii.txt"));
    }

    void terminalFile(std::initializer_list<std::pair<const char*, const char*>> readings)
    {
        QByteArray content;
        for (const auto& [code, quantity] : readings)
            content += QByteArray("\"") + code + "\";\"" + quantity + "\"\r\n";
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static OrderCall callFor(int number)
    {
        return {{QStringLiteral("V"), 1, QStringLiteral("L"), 41, number},
                {QStringLiteral("V"), QStringLiteral("L"), 41, QStringLiteral("+"), 1}};
    }
    OrderImportResult import(int number, const QString& path = {})
    {
        return importOrderReadings(context_.data(), callFor(number), path.isEmpty() ? path_ : path);
    }
    // The order's lines: "number:code:quantity".
    std::vector<QString> linesOf(int number)
    {
        platform::data::DataContext reader(env_);
        auto& f = *reader.file(u"DOKPROME");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        callFor(number).order.setInto(f.record());
        std::vector<QString> out;
        if (f.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == platform::data::Status::Ok)
            while (f.next() == platform::data::Status::Ok)
                out.push_back(QStringLiteral("%1:%2:%3")
                                  .arg(f.record().integer(u"POSTAVKADOKUMENTA"))
                                  .arg(f.record().text(u"EAN").trimmed())
                                  .arg(plain(f.record().decimal(u"KOLICINA"))));
        return out;
    }
    QString lastText() const { return messages_.shown().empty() ? QString() : messages_.shown().back().text; }

    static inline const DayNumber kDay = platform::dayFromCivil(2026, 5, 4);
    QString path_;
};

TEST_F(OrderTerminalTest, FilesAreCheckedWholeBeforeAnythingIsWritten)
{
    const QString a = QString::fromUtf8(kA), b = QString::fromUtf8(kB);
    const struct {
        const char* file;
        Outcome outcome;
        std::vector<QString> lines;
    } cases[] = {
        {"crlf.txt", Outcome::Imported, {"1:" + a + ":2", "2:" + b + ":1.5"}},
        {"lf.txt", Outcome::Imported, {"1:" + a + ":2", "2:" + b + ":1.5"}},
        {"qty_comma.txt", Outcome::Imported, {"1:" + a + ":1.5"}},
        {"empty.txt", Outcome::Imported, {}},
        {"code14.txt", Outcome::FileFaults, {}},  // never cut to another product's code
        {"qty_abc.txt", Outcome::FileFaults, {}},
        {"qty_zero.txt", Outcome::FileFaults, {}},
        {"qty_negative.txt", Outcome::FileFaults, {}},
        {"qty_places.txt", Outcome::FileFaults, {}},
        {"one_field.txt", Outcome::FileFaults, {}},
        {"missing.txt", Outcome::FileMissing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        runSql("DELETE FROM dokprome WHERE stevilkadokumenta = 1");
        messages_.clear();
        const OrderImportResult r = import(1, dataFile(c.file));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(linesOf(1), c.lines);
        EXPECT_EQ(r.written, int(c.lines.size()));
        if (c.outcome == Outcome::Imported)
            EXPECT_EQ(lastText(), QStringLiteral("|| Prenos %1 podatkov je končan.||").arg(c.lines.size()));
        else
            EXPECT_EQ(messages_.shown().back().title, terminal::kFileTitle);
    }
    EXPECT_FALSE(QFile::exists(dataFile("missing.txt")));
}

// The files are found in the source tree also when the test program runs by itself, from
// any folder and without ctest's variables.
TEST_F(OrderTerminalTest, TheFilesAreFoundWithoutCtestsVariables)
{
    const QByteArray kept = qgetenv("ZV_SOURCE_DIR");
    qunsetenv("ZV_SOURCE_DIR");
    const QString found = dataFile("crlf.txt");
    if (!kept.isNull())
        qputenv("ZV_SOURCE_DIR", kept);
    EXPECT_TRUE(QFile::exists(found)) << found.toStdString();
}

TEST_F(OrderTerminalTest, ReadingsBecomeLinesAfterTheLastWithThePriceOfTheStock)
{
    // A, X (unknown), B into an order with lines 1 to 3: lines 4 and 5.
    terminalFile({{kA, "1"}, {"3830000000066", "2"}, {kB, "3"}});
    messages_.answer(3);  // A is on the order already: skipped, written again
    messages_.answer(1);  // the unknown code's message
    OrderImportResult r = import(2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(linesOf(2), (std::vector<QString>{"1:3830000000099:5", "2:" + QString::fromUtf8(kA) + ":5",
                                                "3:3830000000099:5", "4:" + QString::fromUtf8(kB) + ":3"}));
    // Into the empty order: the new line's price is the stock's average (10.00 / 4).
    terminalFile({{kA, "1"}, {"3830000000066", "2"}, {kB, "3"}});
    messages_.clear();
    r = import(1);
    EXPECT_EQ(linesOf(1),
              (std::vector<QString>{"1:" + QString::fromUtf8(kA) + ":1", "2:" + QString::fromUtf8(kB) + ":3"}));
    EXPECT_EQ(messages_.shown().at(0).title, terminal::kProductTitle);
    EXPECT_TRUE(messages_.shown().at(0).text.startsWith(u" IZDELEK : 3830000000066| Oznaka napake: 35"));
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM dokprome WHERE stevilkadokumenta = 1 AND nabavnacena > 0 "
                                     "AND trim(ean) = '%1'")
                          .arg(QString::fromUtf8(kA))),
              QStringList{QStringLiteral("1")});
}

TEST_F(OrderTerminalTest, ARepeatedProductIsReplacedAddedOrSkipped)
{
    const struct {
        int answer;
        const char* stored;  // order 2's A after "5" on the order and "3" read
        int written;
        const char* inRun;  // order 1: A read "2", then "3"
        int writtenInRun;
    } cases[] = {{1, "3", 1, "3", 2}, {2, "8", 1, "5", 2}, {3, "5", 1, "2", 2}};
    const QString a = QString::fromUtf8(kA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        runSql("DELETE FROM dokprome WHERE stevilkadokumenta = 1");
        runSql("UPDATE dokprome SET kolicina = 5000, urazapisa = -1 WHERE stevilkadokumenta = 2");
        terminalFile({{kA, "3"}});
        messages_.clear();
        messages_.answer(c.answer);
        OrderImportResult r = import(2);
        EXPECT_EQ(r.written, c.written);
        EXPECT_EQ(lastText(), QStringLiteral("|| Prenos %1 podatkov je končan.||").arg(c.written));
        EXPECT_EQ(linesOf(2).at(1), "2:" + a + ":" + c.stored);
        // Whatever the answer, the line is written again with the time of writing.
        EXPECT_EQ(sqlRows(QStringLiteral("SELECT postavkadokumenta FROM dokprome WHERE stevilkadokumenta = 2 "
                                         "AND urazapisa <> -1")),
                  QStringList{QStringLiteral("2")});
        EXPECT_EQ(messages_.shown().at(0).title, QStringLiteral(" Izdelek : ") + a + QStringLiteral(" Izdelek ") + a);
        EXPECT_EQ(messages_.shown().at(0).buttons, terminal::kQuestionButtons.split(u'|'));
        terminalFile({{kA, "2"}, {kA, "3"}});
        messages_.clear();
        messages_.answer(c.answer);
        r = import(1);
        // Added by the first reading, written again by the second.
        EXPECT_EQ(r.written, c.writtenInRun);
        EXPECT_EQ(lastText(), QStringLiteral("|| Prenos %1 podatkov je končan.||").arg(c.writtenInRun));
        EXPECT_EQ(linesOf(1), std::vector<QString>{"1:" + a + ":" + c.inRun});
    }
}

// A new line is named by the product's short name. A stock record that cannot be read
// is told in a box without title or icon; the line is still written, priced as without
// stock.
TEST_F(OrderTerminalTest, ANewLineTakesTheShortNameAndAStockReadErrorIsTold)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    const auto store = failingStockStore();
    platform::data::DataContext& failing = store->data;
    terminalFile({{kA, "1"}});
    FailingStockReads::failing = true;
    const OrderImportResult r = importOrderReadings(failing, callFor(1), path_);
    FailingStockReads::failing = false;
    EXPECT_EQ(r.written, 1);
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown().at(0).title, QString());
    EXPECT_EQ(messages_.shown().at(0).text, QStringLiteral(" Napaka pri branju zaloge !|| 90 - disk I/O error"));
    EXPECT_EQ(messages_.shown().at(0).icon, platform::MessageIcon::None);
    EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 1 podatkov je končan.||"));
    EXPECT_EQ(
        sqlRows(QStringLiteral("SELECT trim(naziv) FROM dokprome WHERE stevilkadokumenta = 1 AND nabavnacena = 0")),
        QStringList{QStringLiteral("Kratko ") + QString::fromUtf8(kA)});
    // Read as it is: the stock's 10.00 / 4.
    runSql("DELETE FROM dokprome WHERE stevilkadokumenta = 1");
    messages_.clear();
    EXPECT_EQ(import(1).written, 1);
    EXPECT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(
        sqlRows(QStringLiteral("SELECT trim(naziv) FROM dokprome WHERE stevilkadokumenta = 1 AND nabavnacena > 0")),
        QStringList{QStringLiteral("Kratko ") + QString::fromUtf8(kA)});
}

TEST_F(OrderTerminalTest, AStoreRefusingTheSecondWriteLeavesNothingWritten)
{
    runSql(
        "CREATE TRIGGER refuse_second BEFORE INSERT ON dokprome WHEN NEW.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    terminalFile({{kA, "1"}, {kB, "2"}});
    const OrderImportResult r = import(1);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.written, 0);
    EXPECT_TRUE(linesOf(1).empty());
    EXPECT_EQ(messages_.shown().back().title, terminal::kFailedTitle);
}

TEST_F(OrderTerminalTest, StoppingInTheProgressWindowWritesNothingAndSaysNothing)
{
    terminalFile({{kA, "1"}, {kB, "2"}});
    for (int stopAt : {1, 3}) {  // while planning, while writing
        SCOPED_TRACE(stopAt);
        const std::size_t shownBefore = messages_.shown().size();
        const OrderImportResult r = importOrderReadings(context_.data(), callFor(1), path_, nullptr,
                                                        [stopAt](int done, int) { return done < stopAt; });
        EXPECT_EQ(r.outcome, Outcome::Cancelled);
        EXPECT_EQ(r.written, 0);
        EXPECT_TRUE(linesOf(1).empty());
        EXPECT_EQ(messages_.shown().size(), shownBefore);
    }
}

TEST_F(OrderTerminalTest, TheWindowImportsIntoTheOrderItWasHanded)
{
    terminalFile({{kB, "4"}});
    context_.values.clear();
    callFor(1).copyInto(context_.values);
    platform::ui::Response answer = platform::ui::Response::None;
    UvozPodatkovTerminalaNarocilo(context_, platform::ui::Request::None, [&](platform::ui::Response r) { answer = r; });
    OrderImportWindow* w = OrderImportWindow::topmost(context_);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->call().order.stevilkaDokumenta, 1);
    w->cancel();
    EXPECT_EQ(answer, platform::ui::Response::Cancelled);
    EXPECT_TRUE(linesOf(1).empty());
}

// In a window the file is read and imported on a worker with its progress window: "V
// redu" hands the window back at once, whatever the file holds, and the window closes
// when the import ends.
TEST_F(OrderTerminalTest, InAWindowTheImportRunsOnAWorkerAndLeavesTheWindowFree)
{
    for (const bool separators : {true, false}) {
        SCOPED_TRACE(separators ? "a file of separators" : "readings");
        if (separators) {
            QFile f(path_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1024 * 1024, ';'));
        } else {
            terminalFile({{kB, "4"}});
        }
        messages_.clear();
        QWidget owner;
        context_.window = &owner;
        context_.values.clear();
        callFor(1).copyInto(context_.values);
        std::optional<platform::ui::Response> answer;
        UvozPodatkovTerminalaNarocilo(context_, platform::ui::Request::None,
                                      [&answer](platform::ui::Response r) { answer = r; });
        OrderImportWindow* w = OrderImportWindow::topmost(context_);
        ASSERT_TRUE(w);
        w->accept();
        EXPECT_FALSE(answer);  // the window's thread is free while the import runs
        for (int i = 0; i < 6000 && !answer; ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, platform::ui::Response::Completed);
        context_.window = nullptr;
        if (separators) {
            EXPECT_TRUE(linesOf(1).empty());
            EXPECT_TRUE(lastText().contains(QStringLiteral("vrstica 1: vrstica ima vsaj 3 polja")))
                << lastText().toStdString();
        } else {
            EXPECT_EQ(linesOf(1), std::vector<QString>{QStringLiteral("1:3830000000028:4")});
            EXPECT_EQ(lastText(), QStringLiteral("|| Prenos 1 podatkov je končan.||"));
        }
    }
}

}  // namespace test_orderterminal
