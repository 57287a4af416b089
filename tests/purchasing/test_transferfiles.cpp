// The transfer pair of a receipt: written whole, read only when it is our container
// and agrees with itself, received once into a goods receipt; the transfer drive.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QProcess>

#include "platform/config/paths.h"
#include "purchasing/transferfiles.h"
#include "support/testsupport.h"
#include "transferfixture.h"
#include "transferworker.h"

namespace receipttest {
namespace test_transferfiles {

using purchasing::ReceiveResult;
using purchasing::TransferMedium;

// Writes a warehouse's transfer document to a pair of files and receives that pair as a goods
// receipt of another warehouse. The fixture keeps the sender's document and the receipts made from
// it in one data folder, with a temporary folder as the drive; a test exports, perhaps damages or
// edits the files, then reads and receives them and checks the outcome, the stored rows and the
// stock. The order matters: sender's document, export, read, receive. Other tests cover the cloud
// way, a killed process, the drive's letter and a second data folder.
class TransferFilesTest : public TransferTest {
protected:
    TransferFilesTest()
    {
        // Ties warehouse 3 to partner 300, so that a transfer sent by it comes from another
        // partner than warehouse 1's, which is 200.
        add(u"SFENPAR", {{u"ENOTA", std::int64_t{3}}, {u"SIFRA", std::int64_t{300}}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{300}},
                         {u"NAZIV", QStringLiteral("Podružnica d.o.o.")},
                         {u"DDV", QStringLiteral("D")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{3}}, {u"NAZIV", QStringLiteral("Podružnica")}});
        source();
        // The three lines cover three paths: position 0 is left out of the pair, A is goods and
        // moves stock (-5 at 10 less 10 % arrives as 5 at 9.00), S is a service and is received
        // without stock.
        sourceLine(0, "B", "99", "1");
        sourceLine(1, "A", "-5", "10", "10");
        sourceLine(2, "S", "-1", "20");
    }

    // Both files lie in the one folder and bear the same names at each export, so a later export
    // replaces the earlier pair.
    purchasing::TransferPaths paths() const { return purchasing::keyPaths(drive_.path()); }

    purchasing::ExportResult exportSource(int number = kSource)
    {
        // Exports to the drive under the fixture's own context; the sender's document of that
        // number must have been stored by source() before.
        return purchasing::exportReceipt(context_.data(), sourceId(number), paths());
    }

    purchasing::ReceiveOrder receiving(TransferMedium medium = TransferMedium::Key)
    {
        purchasing::ReceiveOrder o;
        // The list that receives: its values are the ones receivedId() uses, and the number is
        // given on receiving.
        o.list = {QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 2};
        o.medium = medium;
        // Five days after the sender's date, so that the receipt's own date and the delivery
        // note's date cannot be mistaken for each other.
        o.today = kAfter + 5;
        o.now = 200;
        o.marks.stevilcenje = QStringLiteral("C");
        return o;
    }

    // Reads and receives in one step. The context is a parameter so that a second window or
    // another data folder can receive the same drive.
    ReceiveResult receive(platform::data::DataContext& data, const purchasing::ReceiveOrder& o)
    {
        platform::data::FileError e;
        const auto pair = purchasing::readTransferPair(data, paths(), &e);
        // A pair that cannot be read marks the test failed, and an empty result goes back to the
        // caller. Tests that expect a refusal by the reader call readTransferPair themselves.
        EXPECT_TRUE(pair) << e.text.toStdString();
        if (!pair)
            return {};
        return purchasing::receiveTransfer(data, *pair, o);
    }

    // Another header in the header file (of other keys).
    static void secondHeader(const QString& file)
    {
        // The row goes through a helper table to get another ID and number, as a plain copy could
        // clash with the keys. The helper is dropped again, so that the second row is the one
        // thing wrong with the file. An SQL error fails the test, or a case could pass undamaged.
        for (const char* sql :
             {"CREATE TABLE copy AS SELECT * FROM WDOK", "UPDATE copy SET ID = ID + 100, STEVILKADOKUMENTA = 77",
              "INSERT INTO WDOK SELECT * FROM copy", "DROP TABLE copy"})
            for (const QString& row : testsupport::sqlRows(file, QString::fromUtf8(sql)))
                EXPECT_FALSE(row.startsWith(u"error: ")) << row.toStdString();
    }

    static stock::DocumentId receivedId(int number)
    {
        return {QStringLiteral("V"), 2, QStringLiteral("N"), 11, number};
    }

    // New for each test, as gtest builds the fixture anew, so no pair is left from the test
    // before.
    testsupport::TempFolder drive_;
};

TEST_F(TransferFilesTest, APairWrittenIsReceivedAsAGoodsReceiptOfTheList)
{
    const purchasing::ExportResult written = exportSource();
    ASSERT_TRUE(written.ok) << written.text.toStdString();
    EXPECT_EQ(written.lines, 2);  // line 0 is not written
    EXPECT_TRUE(QFile::exists(drive_.file(QStringLiteral("WDOK.TPS"))));
    EXPECT_TRUE(QFile::exists(drive_.file(QStringLiteral("WDOKRPOME.TPS"))));
    // Hidden files are listed too, so a temporary whose name begins with a dot would be counted.
    EXPECT_EQ(QDir(drive_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporaries left
    EXPECT_EQ(sourceStatus(), u"");                                                  // the writer marks nothing itself

    const ReceiveResult r = receive(context_.data(), receiving());
    ASSERT_EQ(r.outcome, ReceiveResult::Outcome::Made) << r.text.toStdString();
    EXPECT_EQ(r.made.enota, 2);
    EXPECT_EQ(r.made.vrstaPrometa, 11);
    // Numbering belongs to the receiving list: its first receipt is 1, whatever number the
    // sender's document has.
    EXPECT_EQ(r.made.stevilka, 1);
    EXPECT_EQ(r.lines, 2);
    EXPECT_TRUE(r.text.contains(QStringLiteral("Število prenesenih postavk: 2")));
    const auto h = headerOf(r.made);
    ASSERT_TRUE(h);
    // The sender's number 5 and date become the delivery note's number and date. A later receiving
    // finds the duplicate by these and the sender, so they must be kept as sent.
    EXPECT_EQ(h->text(u"STEVILKADOBAVNICE").trimmed(), u"5");
    EXPECT_EQ(h->integer(u"DATUMDOBAVNICE"), kAfter);
    EXPECT_EQ(h->integer(u"DATUMDOKUMENTA"), kAfter + 5);
    EXPECT_EQ(h->integer(u"PARTNER"), 200);  // the sending warehouse's partner
    EXPECT_EQ(h->integer(u"REFERENT"), 1);
    EXPECT_EQ(h->text(u"PREVZEL").trimmed(), u"Ana Referent");
    const auto lines = linesOf(r.made);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].integer(u"POSTAVKADOKUMENTA"), 1);
    EXPECT_EQ(lines[1].integer(u"POSTAVKADOKUMENTA"), 2);
    // The sign turns: -5 leaving the sender is 5 arriving here, and the line's stock sign is the
    // receiving list's.
    EXPECT_EQ(lines[0].decimal(u"KOLICINA"), D("5"));
    EXPECT_EQ(lines[0].text(u"PROMETNAZALOGO").trimmed(), u"+");
    // At the net price: 5 x 9.00; the service posts nothing.
    EXPECT_EQ(stockRow(2, "A"), (StockRow{"5.000", "45.00", "9.0000"}));
    EXPECT_EQ(stockRow(2, "S").quantity, u"missing");
}

TEST_F(TransferFilesTest, AFailedWriteKeepsTheOldPairAndLeavesNoTemporaries)
{
    ASSERT_TRUE(exportSource().ok);
    // The bytes themselves are kept, so that even a rewrite with the same content in another
    // layout would be noticed.
    const QByteArray oldHeader = drive_.read(QStringLiteral("WDOK.TPS"));
    const QByteArray oldLines = drive_.read(QStringLiteral("WDOKRPOME.TPS"));
    source(6);
    sourceLine(1, "A", "-1", "10", "0", 6);
    // The lines written whole, the header's writing failing (its folder is gone).
    const purchasing::ExportResult failed = purchasing::exportReceipt(
        context_.data(), sourceId(6), {drive_.file(QStringLiteral("gone/WDOK.TPS")), paths().lines});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral(" Napaka pri dodajanju zapisa v WDOK:")));
    EXPECT_EQ(drive_.read(QStringLiteral("WDOK.TPS")), oldHeader);
    // The lines could be written, yet the old ones are still in place: neither file may replace
    // its predecessor until both are written, or the drive would hold the new lines under the old
    // header.
    EXPECT_EQ(drive_.read(QStringLiteral("WDOKRPOME.TPS")), oldLines);
    EXPECT_EQ(QDir(drive_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(sourceStatus(6), u"");
    // A read-only drive (not for root, who writes there all the same).
    if (::geteuid() != 0) {
        // Mode 0555 stops new files in the folder. The mode is put back after the export, so that
        // the folder can be written and emptied again.
        ASSERT_EQ(::chmod(QFile::encodeName(drive_.path()).constData(), 0555), 0);
        EXPECT_FALSE(exportSource(6).ok);
        ::chmod(QFile::encodeName(drive_.path()).constData(), 0755);
        EXPECT_EQ(drive_.read(QStringLiteral("WDOK.TPS")), oldHeader);
    }
}

TEST_F(TransferFilesTest, APairThatIsNotOursOrDisagreesIsRefusedAndNothingIsWritten)
{
    source(6);
    sourceLine(1, "A", "-1", "10", "0", 6);
    testsupport::TempFolder other;
    // A sound pair of document 6 in another folder, to lend its lines file to the header of
    // document 5: each file is whole, they just do not belong together.
    ASSERT_TRUE(purchasing::exportReceipt(context_.data(), sourceId(6), purchasing::keyPaths(other.path())).ok);
    const QString header = drive_.file(QStringLiteral("WDOK.TPS"));
    const QString lines = drive_.file(QStringLiteral("WDOKRPOME.TPS"));
    // Each case does one kind of damage to a fresh, sound pair, so a refusal can be put down to
    // that damage.
    const struct {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"lines of another export",
         [&] {
             // QFile::copy does not overwrite, so the old file must go first; otherwise the pair
             // would stay sound.
             QFile::remove(lines);
             QFile::copy(other.file(QStringLiteral("WDOKRPOME.TPS")), lines);
         }},
        {"two headers", [&] { secondHeader(header); }},
        {"two headers, counted",
         [&] {
             // With the count raised to 2 the file agrees with itself again, so a comparison of
             // counts alone would let it through. It must be refused because a pair carries one
             // header.
             secondHeader(header);
             testsupport::sqlRows(header, QStringLiteral("UPDATE zv_document SET rows = 2"));
         }},
        {"a line taken away",
         [&] { testsupport::sqlRows(lines, QStringLiteral("DELETE FROM WDOKPROME WHERE rowid = 1")); }},
        {"truncated",
         [&] {
             QFile f(lines);
             // An ASSERT inside a lambda leaves just the lambda; the case would go on with the
             // file as it was and fail at the read below.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.resize(f.size() / 2);
         }},
        {"plain text", [&] { drive_.write(QStringLiteral("WDOK.TPS"), "WDOK\r\n1;2;3\r\n"); }},
        {"an extra trigger",
         [&] {
             // The rows are untouched here. A container with objects beyond its own is refused for
             // its schema, before its data matters.
             testsupport::sqlRows(lines,
                                  QStringLiteral("CREATE TRIGGER t AFTER INSERT ON zv_document BEGIN SELECT 1; END"));
         }},
        {"an extra view", [&] { testsupport::sqlRows(header, QStringLiteral("CREATE VIEW v AS SELECT 1")); }},
        {"a missing column",
         [&] { testsupport::sqlRows(lines, QStringLiteral("ALTER TABLE WDOKPROME DROP COLUMN NAZIV")); }},
        {"a missing lines file", [&] { QFile::remove(lines); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the case before has damaged or removed a file.
        ASSERT_TRUE(exportSource().ok);
        c.spoil();
        // Declared inside the loop, so that the code checked below cannot be left from an earlier
        // case.
        platform::data::FileError e;
        EXPECT_FALSE(purchasing::readTransferPair(context_.data(), paths(), &e));
        EXPECT_NE(e.code, 0);
    }
    // The two senders' documents, 5 and 6, and nothing received.
    EXPECT_EQ(recordCount(u"DOKUMENT"), 2);
}

// A pair edited after it was written is received only when each of its lines would pass
// the receipt's line form; else it is refused naming the document and the line, and
// nothing is written.
TEST_F(TransferFilesTest, APairWithValuesATypedLineWouldNotPassIsRefusedWhole)
{
    const auto lines = [&] { return drive_.file(QStringLiteral("WDOKRPOME.TPS")); };
    const auto header = [&] { return drive_.file(QStringLiteral("WDOK.TPS")); };
    // Statements that fail report a row beginning with "error: ". Without the check a mistyped
    // edit would leave the pair as it was.
    const auto edit = [](const QString& file, const char* sql) {
        for (const QString& row : testsupport::sqlRows(file, QString::fromUtf8(sql)))
            EXPECT_FALSE(row.startsWith(u"error: ")) << row.toStdString();
    };
    const struct {
        const char* name;
        // In the sender's sign: -5 arrives as 5, so "5" would arrive as -5 and "0" as 0, and one
        // message answers both.
        const char* quantity;  // the sender's line 1, of product A
        const char* price;
        const char* discount;
        // The product code and the figures before it go to position 2 of the sender's document,
        // following a sound line at position 1.
        const char* ean;
        // For values put in after the export, straight into the container, so that the reader or
        // the receiving has to catch them and not the writer. The edits pick position 2, the line
        // the message must name.
        const char* linesSql;   // then run on the lines file
        const char* headerSql;  // and on the header file
        // A part of the message is enough. It must belong to this fault, as a refusal for another
        // reason would prove nothing.
        const char* says;
    } cases[] = {
        {"a quantity that takes stock away", "5", "10", "0", "A", nullptr, nullptr, "Količina mora biti večja od 0"},
        {"a quantity of 0", "0", "10", "0", "A", nullptr, nullptr, "Količina mora biti večja od 0"},
        {"a negative price", "-5", "-10", "0", "A", nullptr, nullptr, "Nabavna cena ne more imeti negativne"},
        {"a discount above 100", "-5", "10", "2500", "A", nullptr, nullptr, "Popust ne more biti večji od 100"},
        {"a negative discount", "-5", "10", "-5", "A", nullptr, nullptr, "Popust ne more biti negativen"},
        {"a product not in the catalogue", "-5", "10", "0", "ZZ", nullptr, nullptr, "Izdelka s šifro ZZ ni"},
        {"a code in another case", "-5", "10", "0", "a", nullptr, nullptr, "Izdelka s šifro a ni"},
        {"a code after a blank", "-5", "10", "0", " A", nullptr, nullptr, "Šifra izdelka \" A\" se začne s presledkom"},
        {"a code after a no-break space", "-5", "10", "0", "\u00a0A", nullptr, nullptr,
         "Šifra izdelka \"\u00a0A\" se začne s presledkom"},
        {"a code before a no-break space", "-5", "10", "0", "A\u00a0", nullptr, nullptr,
         "Šifra izdelka \"A\u00a0\" se konča s presledkom"},
        {"a code not UTF-8", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET EAN = CAST(X'41C0AF' AS TEXT) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek EAN ni pravilno zapisan"},
        {"a name not UTF-8", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = CAST(X'41FF28FE' AS TEXT) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV ni pravilno zapisan"},
        {"a note of the header not UTF-8", "-5", "10", "0", "A", nullptr,
         "UPDATE WDOK SET OPOMBEDOKUMENTA1 = CAST(X'4F70C328' AS TEXT)",
         "Podatek OPOMBEDOKUMENTA1 ni pravilno zapisan"},
        {"a code of 40 characters", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET EAN = 'A' || printf('%039d', 7) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek EAN je daljši od polja"},
        {"a NUL in the code", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET EAN = 'A' || char(0) || 'B' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek EAN vsebuje kontrolni znak"},
        {"a control character in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek' || char(27) || '[2J' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni"},
        // Characters that steer how a text is shown without being seen: a name could
        // read backwards, or over several lines, in every list that shows it.
        {"a right-to-left override in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek ' || char(0x202E) || 'ada' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a left-to-right embedding in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = char(0x202A) || 'Izdelek' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a direction isolate in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek' || char(0x2067) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a right-to-left mark in the code", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET EAN = 'A' || char(0x200F) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek EAN vsebuje kontrolni znak"},
        {"a line separator in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek' || char(0x2028) || 'drugi' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a paragraph separator in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek' || char(0x2029) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a zero-width space in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izde' || char(0x200B) || 'lek' WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a format character beyond the first plane in the name", "-5", "10", "0", "A",
         "UPDATE WDOKPROME SET NAZIV = 'Izdelek' || char(0xE0001) WHERE POSTAVKADOKUMENTA = 2", nullptr,
         "Podatek NAZIV vsebuje kontrolni znak"},
        {"a right-to-left override in a note of the header", "-5", "10", "0", "A", nullptr,
         "UPDATE WDOK SET OPOMBEDOKUMENTA1 = char(0x202E) || 'opomba'", "Podatek OPOMBEDOKUMENTA1 vsebuje kontrolni znak"},
        {"a date before the first day", "-5", "10", "0", "A", nullptr, "UPDATE WDOK SET DATUMDOKUMENTA = -99999",
         "Datum dokumenta ni veljaven"},
        {"a date past the last day", "-5", "10", "0", "A", nullptr, "UPDATE WDOK SET DATUMDOKUMENTA = 99999999",
         "Datum dokumenta ni veljaven"},
    };
    // The senders' receipts all before the first receipt made (were a case received)
    // takes a record id.
    int number = 10;
    for (const auto& c : cases) {
        ++number;
        source(number);
        // If lines were stored one at a time without a way back, this one would leave stock of B
        // behind, which is looked for at the end of each case.
        sourceLine(1, "B", "-2", "3", "0", number);  // a sound line before the faulty one
        sourceLine(2, c.ean, c.quantity, c.price, c.discount, number);
    }
    // Starts again from the same number, so that each case meets the document stored for it: 11
    // for the first, 12 for the second and so on.
    number = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        ASSERT_TRUE(exportSource(number).ok);
        if (c.linesSql)
            edit(lines(), c.linesSql);
        if (c.headerSql)
            edit(header(), c.headerSql);
        // Counted anew for each case, so a row left by one case is reported there and not in all
        // that follow.
        const std::int64_t receipts = recordCount(u"DOKUMENT");
        const std::int64_t receiptLines = recordCount(u"DOKPROME");
        platform::data::FileError e;
        const auto pair = purchasing::readTransferPair(context_.data(), paths(), &e);
        QString said = e.text;
        // A fault may be found by the reader or only at receiving. Either will do, so the message
        // is taken from whichever refused; when the reader lets the pair through, receiving must
        // fail with no line counted.
        if (pair) {
            const ReceiveResult r = purchasing::receiveTransfer(context_.data(), *pair, receiving());
            EXPECT_EQ(r.outcome, ReceiveResult::Outcome::Failed);
            EXPECT_EQ(r.lines, 0);
            said = r.text;
        }
        EXPECT_TRUE(said.contains(QStringLiteral("številka %1").arg(number))) << said.toStdString();
        // A fault in the header belongs to no line, so just the document's number is asked of its
        // message.
        if (!c.headerSql) {
            EXPECT_TRUE(said.contains(QStringLiteral("postavka 2"))) << said.toStdString();
        }
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_EQ(recordCount(u"DOKUMENT"), receipts);
        EXPECT_EQ(recordCount(u"DOKPROME"), receiptLines);
        // Neither the faulty line's product nor the sound line's may have reached the stock of
        // warehouse 2.
        EXPECT_EQ(stockRow(2, "A").quantity, u"missing");
        EXPECT_EQ(stockRow(2, "B").quantity, u"missing");
    }
    // The sound pair passes the same checks, a soft hyphen in a name too (a character of
    // the code page that only marks where a word may break).
    ASSERT_TRUE(exportSource().ok);
    // The soft hyphen U+00AD is a format character in Unicode like the refused U+200B, so a rule
    // that refused that whole category would wrongly stop this name.
    edit(lines(), "UPDATE WDOKPROME SET NAZIV = 'Izde' || char(0xAD) || 'lek'");
    EXPECT_EQ(receive(context_.data(), receiving()).outcome, ReceiveResult::Outcome::Made);
}

// The bytes of a text are taken only when they are UTF-8, each as written (but the
// spaces a text field drops at its end); any other sequence refuses the pair naming
// the field and the line, where decoding would have put U+FFFD in the name received.
TEST_F(TransferFilesTest, ATextIsReceivedByteForByteOnlyWhenItIsUtf8)
{
    const struct {
        const char* name;
        // Given as hex because the broken sequences could not be written as an ordinary string and
        // passed through QString unchanged.
        const char* bytes;     // the hex of the sender's name of line 1
        const char16_t* kept;  // the name received; none: refused
    } cases[] = {
        {"Slovenian letters and the euro", "C48C6F6B6F6C61646120C5BD20E282AC", u"Čokolada Ž €"},
        {"a letter beyond the basic plane", "41F09D849E", u"A\U0001D11E"},
        {"a byte order mark first", "EFBBBF41", u"\uFEFFA"},
        {"a no-break space last", "41C2A0", u"A\u00A0"},  // it fits the field: not cut
        {"a byte that never starts a letter", "41FF28", nullptr},
        {"a lone continuation byte", "4180", nullptr},
        {"a sequence cut at the end", "41E282", nullptr},
        {"a sequence cut by a letter", "E28241", nullptr},
        {"an overlong slash", "C0AF", nullptr},
        {"a surrogate half", "EDA080", nullptr},
        {"a code point beyond U+10FFFF", "F4908080", nullptr},
    };
    // The cases take consecutive numbers from 41, eleven of them up to 51; the second loop counts
    // through the same numbers in the same order.
    const int first = 41;
    for (int number = first; number < first + int(std::size(cases)); ++number) {
        source(number);  // all before the first receipt takes its record id
        sourceLine(1, "A", "-1", "10", "0", number);
    }
    int number = first - 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        ASSERT_TRUE(exportSource(number).ok);
        // SQLite's CAST of a blob to TEXT takes the bytes over without checking them, which is how
        // malformed UTF-8 gets into a text column.
        testsupport::sqlRows(
            paths().lines,
            QStringLiteral("UPDATE WDOKPROME SET NAZIV = CAST(X'%1' AS TEXT)").arg(QString::fromUtf8(c.bytes)));
        const std::int64_t receipts = recordCount(u"DOKUMENT");
        platform::data::FileError e;
        const auto pair = purchasing::readTransferPair(context_.data(), paths(), &e);
        // These must be refused already by the reader: once decoded, the faulty bytes could no
        // longer be told from a real U+FFFD.
        if (!c.kept) {
            EXPECT_FALSE(pair);
            EXPECT_TRUE(e.text.contains(
                QStringLiteral("številka %1, postavka 1:| Podatek NAZIV ni pravilno zapisan").arg(number)))
                << e.text.toStdString();
            EXPECT_EQ(recordCount(u"DOKUMENT"), receipts);
            // Needed, not just shorter: the comparison at the end builds a string from c.kept,
            // which must not be null.
            continue;
        }
        ASSERT_TRUE(pair) << e.text.toStdString();
        const ReceiveResult r = purchasing::receiveTransfer(context_.data(), *pair, receiving());
        ASSERT_EQ(r.outcome, ReceiveResult::Outcome::Made) << r.text.toStdString();
        const auto lines = linesOf(r.made);
        ASSERT_EQ(lines.size(), 1u);
        // Compared without trimmed(), unlike other texts here, so a lost byte order mark or
        // no-break space would be seen.
        EXPECT_EQ(lines[0].text(u"NAZIV"), QString::fromStdU16String(c.kept));
    }
}

TEST_F(TransferFilesTest, ReadingAPairLeavesNothingBesideIt)
{
    ASSERT_TRUE(exportSource().ok);
    // A pair whose files name the WAL journal mode (another program wrote or opened them).
    for (const QString& file : {paths().header, paths().lines})
        testsupport::sqlRows(file, QStringLiteral("PRAGMA journal_mode=WAL"));
    // Listed after the switch of journal mode, so what the switch itself might leave is not blamed
    // on the reading.
    const QStringList before = QDir(drive_.path()).entryList(QDir::Files | QDir::Hidden);
    // The last connection to close removes the -wal and -shm files, so two files are the right
    // start. If some were there already, the comparison below would prove little.
    ASSERT_EQ(before.size(), 2);
    platform::data::FileError e;
    EXPECT_TRUE(purchasing::readTransferPair(context_.data(), paths(), &e)) << e.text.toStdString();
    // Opening a WAL database in the usual way creates -wal and -shm beside it, even to read. On a
    // removable drive those would be strange files next to the pair.
    EXPECT_EQ(QDir(drive_.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(TransferFilesTest, APairIsReceivedOnceFromTheKeyAndAgainFromTheCloudOnlyWhenAgreed)
{
    ASSERT_TRUE(exportSource().ok);
    ASSERT_EQ(receive(context_.data(), receiving()).outcome, ReceiveResult::Outcome::Made);
    // A second context receiving the same pair finds the first receipt.
    platform::ui::WindowContext other(env_, QStringLiteral("other"));
    // Another context over the same environment has nothing in memory of the first receiving, so
    // the duplicate must be found in the stored receipts.
    const ReceiveResult again = receive(other.data(), receiving());
    EXPECT_EQ(again.outcome, ReceiveResult::Outcome::Duplicate);
    EXPECT_TRUE(again.text.contains(QStringLiteral("že obstaja| med prevzemi (NABAVA) s številko 1")));
    // From the cloud: the question names it, NE stops (the caller), DA makes a second one.
    const auto pair = purchasing::readTransferPair(context_.data(), paths(), nullptr);
    ASSERT_TRUE(pair);
    const auto found = purchasing::duplicatesOf(context_.data(), *pair, receiving().list, nullptr);
    // Two separate answers: no value means that the search failed, an empty list that there is no
    // duplicate. A failed search must not be taken for none found.
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    purchasing::ReceiveOrder agreed = receiving(TransferMedium::Cloud);
    // Agrees to as many duplicates as were found above, one. The number, not a plain yes, is what
    // goes with the order.
    agreed.acceptedDuplicates = 1;
    EXPECT_EQ(receive(context_.data(), agreed).outcome, ReceiveResult::Outcome::Made);
    EXPECT_EQ(linesOf(receivedId(2)).size(), 2u);
    // Two receipts of 5 each: the second one posts its stock in full.
    EXPECT_EQ(stockRow(2, "A").quantity, u"10.000");
}

TEST_F(TransferFilesTest, OnlyTheSameSendersTransferOfThatNumberAndDateBlocks)
{
    // A supplier's receipt of the same delivery-note number and date, and another
    // warehouse's transfer of that number and date, are other documents.
    receipt({.unit = 2, .kind = 11, .number = 1, .partner = 100, .deliveryNote = "5"});
    // Gives the supplier's receipt the date of document 5 as its delivery-note date. It is the one
    // document of warehouse 2 at this point, so the condition on ENOTA touches no other.
    runSql(
        "UPDATE dokument SET DATUMDOBAVNICE = (SELECT DATUMDOKUMENTA FROM dokument WHERE STEVILKADOKUMENTA = 5) "
        "WHERE ENOTA = 2");
    // Warehouse 3's transfer number 5 of the same date.
    receipt({.unit = 3, .kind = 16, .number = 5});
    // One line of goods, so that this transfer can be exported and received like the first one.
    add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                      {u"ENOTA", std::int64_t{3}},
                      {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                      {u"VRSTAPROMETA", std::int64_t{16}},
                      {u"STEVILKADOKUMENTA", std::int64_t{5}},
                      {u"POSTAVKADOKUMENTA", std::int64_t{1}},
                      {u"EAN", QStringLiteral("A")},
                      {u"KOLICINA", D("-1")},
                      {u"BLAGOALISTORITEV", QStringLiteral("B")},
                      {u"NABAVNACENA", D("10")}});
    ASSERT_TRUE(exportSource().ok);
    // Made although warehouse 2 already has a receipt with note number 5 and the same date: its
    // partner is the supplier 100, not the sending warehouse's 200.
    EXPECT_EQ(receive(context_.data(), receiving()).outcome, ReceiveResult::Outcome::Made);
    // Replaces the pair on the drive by warehouse 3's transfer with the same number and date. Just
    // the sender differs from the one received above, and that must be enough.
    ASSERT_TRUE(
        purchasing::exportReceipt(context_.data(), {QStringLiteral("V"), 3, QStringLiteral("N"), 16, 5}, paths()).ok);
    EXPECT_EQ(receive(context_.data(), receiving()).outcome, ReceiveResult::Outcome::Made);
}

TEST_F(TransferFilesTest, AFailedLineLeavesNoHalfReceipt)
{
    ASSERT_TRUE(exportSource().ok);
    runSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON dokprome WHEN NEW.POSTAVKADOKUMENTA = 2 BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    const ReceiveResult failed = receive(context_.data(), receiving());
    runSql("DROP TRIGGER refuse");
    EXPECT_EQ(failed.outcome, ReceiveResult::Outcome::Failed);
    EXPECT_FALSE(headerOf(receivedId(1)));
    EXPECT_EQ(stockRow(2, "A").quantity, u"missing");
    // The pair is still there to be received, and is not taken for a duplicate.
    EXPECT_EQ(receive(context_.data(), receiving()).outcome, ReceiveResult::Outcome::Made);
}

TEST_F(TransferFilesTest, OnlyALetterNamesTheDriveAndItMustBeAWritableFolder)
{
    testsupport::TempFolder data;
    testsupport::TempFolder readOnly;
    ::chmod(QFile::encodeName(readOnly.path()).constData(), 0555);
    // E is a usable folder, F a read-only one and G a folder that does not exist; H is left out.
    // The file must be there before the PathMap is built from its folder.
    data.write(QStringLiteral("zadaver.conf"), QStringLiteral("[Drives]\nE=%1\nF=%2\nG=%3/none\n")
                                                   .arg(drive_.path(), readOnly.path(), drive_.path())
                                                   .toUtf8());
    const platform::PathMap map(data.path());
    const QString noDrive = purchasing::transferfiles::kNoDrive;
    const struct {
        const char* letter;
        QString message;
    } cases[] = {
        {"", noDrive},
        {" ", noDrive},
        {"1", noDrive},
        {"/", noDrive},
        {"EE", noDrive},
        {"H", QStringLiteral("H:\\  USB ključ ni pripravljen za uporabo !")},  // unmapped: drives/h is not there
        {"G", QStringLiteral("G:\\  USB ključ ni pripravljen za uporabo !")},  // mapped to a missing folder
        {"e", QString()},
    };
    // An empty message means ready: of the letters here "e" alone gets one, in lower case although
    // the map names E.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        const purchasing::TransferDrive d = purchasing::transferDrive(map, QString::fromUtf8(c.letter));
        EXPECT_EQ(d.message, c.message);
    }
    EXPECT_EQ(purchasing::transferDrive(map, QStringLiteral("e")).folder, drive_.path());
    // Root may write whatever the mode says, so for root the folder would count as ready.
    if (::geteuid() != 0) {
        EXPECT_FALSE(purchasing::transferDrive(map, QStringLiteral("F")).ready());
    }
    ::chmod(QFile::encodeName(readOnly.path()).constData(), 0755);
}

}  // namespace test_transferfiles
}  // namespace receipttest

namespace receipttest {
namespace test_transferfiles {

// Follows the cloud way from export to receipt. The first part checks when the sender's document
// is marked, the second how the question about a duplicate is put and answered, using the pair
// that the first part left in the local folder.
TEST_F(TransferFilesTest, TheCloudWayMarksOnlyAfterAnUploadDoneAndAsksBeforeASecondReceipt)
{
    testsupport::TempFolder local;
    // The mark needs both an upload that succeeded and at least one line. The last case must stay
    // last: it leaves the pair with lines that is received further down.
    const struct {
        const char* name;
        bool upload;
        bool lines;
        bool marked;
    } cases[] = {
        {"upload answered failed", false, true, false},
        {"no lines, uploaded", true, false, false},
        {"uploaded", true, true, true},
    };
    // Document 6 gets no lines at all, for the case of an empty transfer.
    source(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int number = c.lines ? kSource : 6;
        // Clears the mark before each case, or a mark set by one would be taken for the next
        // one's.
        runSql("UPDATE dokument SET STATUS = ''");
        int uploads = 0;
        const purchasing::CloudExport e = purchasing::exportForCloud(
            context_.data(), sourceId(number), local.path(), [&](const purchasing::TransferPaths& p) {
                ++uploads;
                // The cloud pair's lines file is WDOKRPOM.TPS, while the key's is WDOKRPOME.TPS;
                // the two names are not interchangeable.
                EXPECT_EQ(p.lines, local.file(QStringLiteral("WDOKRPOM.TPS")));
                return c.upload;
            });
        // Writing succeeds even for the document without lines and for the failed upload, so the
        // caller must look at the mark and not at this to know whether the transfer is done.
        EXPECT_TRUE(e.written.ok);
        EXPECT_EQ(uploads, 1);
        EXPECT_EQ(e.marked, c.marked);
        EXPECT_EQ(sourceStatus(number), c.marked ? u"Z" : u"");
    }
    // Received once; again only with "DA".
    int asked = 0;
    const auto answer = [&](bool yes) {
        // The choice is captured by value because the lambda outlives this call, the counter by
        // reference so that the test sees how often it was asked.
        return [&asked, yes](const QString& question) {
            ++asked;
            EXPECT_TRUE(question.endsWith(QStringLiteral("ALI ŽELITE VSEENO NADALJEVATI ?")));
            return yes;
        };
    };
    EXPECT_EQ(purchasing::receiveCloudPair(context_.data(), local.path(), receiving(), answer(true)).outcome,
              ReceiveResult::Outcome::Made);
    // No receipt of this transfer exists yet, so nothing may be asked.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(purchasing::receiveCloudPair(context_.data(), local.path(), receiving(), answer(false)).outcome,
              ReceiveResult::Outcome::Duplicate);
    EXPECT_EQ(asked, 1);
    // The refusal must leave no receipt number 2 behind, not even a header.
    EXPECT_FALSE(headerOf(receivedId(2)));
    EXPECT_EQ(purchasing::receiveCloudPair(context_.data(), local.path(), receiving(), answer(true)).outcome,
              ReceiveResult::Outcome::Made);
    EXPECT_TRUE(headerOf(receivedId(2)));
}

}  // namespace test_transferfiles
}  // namespace receipttest

namespace receipttest {
namespace test_transferfiles {

TEST_F(TransferFilesTest, AProcessKilledMidwayLeavesAllOrNothing)
{
    // 100 pieces worth 1000, so that an issue of A left half done would show in quantity or value.
    stockOf(1, "A", "100", "1000", "10");
    // Killed after the first line with its stock: no issue, stock and receipt as they were.
    auto issue = testsupport::startWorker(kTransferWorkerVariable, QStringLiteral("issue"), folder_.path(),
                                          {QString::number(kSource), QStringLiteral("1")});
    ASSERT_TRUE(issue->waitForFinished(120000));
    // Qt reports a process ended by a signal as CrashExit. A normal exit would mean that the kill
    // never came and the checks below tested nothing.
    EXPECT_EQ(issue->exitStatus(), QProcess::CrashExit) << issue->readAllStandardError().toStdString();
    EXPECT_EQ(recordCount(u"DOKUMENT"), 1);
    // The source's own lines at positions 0, 1 and 2; a fourth would be the killed issue's.
    EXPECT_EQ(recordCount(u"DOKPROME"), 3);
    EXPECT_EQ(stockRow(1, "A"), (StockRow{"100.000", "1000.00", "10.0000"}));
    EXPECT_EQ(sourceStatus(), u"");

    // Killed between the renames: the old pair is whole, or the reader refuses the mix;
    // never a receipt of half of each.
    ASSERT_TRUE(exportSource().ok);
    // Stored just now and with one line, so that the new pair can be told from the old one, which
    // has two.
    source(6);
    sourceLine(1, "B", "-2", "10", "0", 6);
    auto pair = testsupport::startWorker(kTransferWorkerVariable, QStringLiteral("export"), folder_.path(),
                                         {QStringLiteral("6"), drive_.path()});
    ASSERT_TRUE(pair->waitForFinished(120000));
    EXPECT_EQ(pair->exitStatus(), QProcess::CrashExit) << pair->readAllStandardError().toStdString();
    platform::data::FileError e;
    const auto read = purchasing::readTransferPair(context_.data(), paths(), &e);
    // Both results are right, depending on how far the renames got. What may not happen is a pair
    // that reads well and holds one file of each export.
    if (read) {
        EXPECT_EQ(read->header.integer(u"STEVILKADOKUMENTA"), kSource);
        EXPECT_EQ(read->lines.size(), 2u);
    } else {
        // Has to be the code for a file that is not valid, so a mix is reported as such and not as
        // some passing read error.
        EXPECT_EQ(e.code, platform::data::InvalidDataFile);
    }
    // A new export puts a whole pair in place.
    ASSERT_TRUE(exportSource(6).ok);
    // Hidden files count here too: the next export has to clear what a killed one left, or the
    // drive would fill up.
    EXPECT_EQ(QDir(drive_.path()).entryList(QDir::Files | QDir::Hidden).size(),
              2);  // the killed one's temporaries gone
    const auto again = purchasing::readTransferPair(context_.data(), paths(), &e);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header.integer(u"STEVILKADOKUMENTA"), 6);
}

}  // namespace test_transferfiles
}  // namespace receipttest

namespace receipttest {
namespace test_transferfiles {

// Adds a record to a file of another data folder.
void addInFolder(platform::data::DataEnvironment& env, const char16_t* label, const testsupport::Fields& values)
{
    // A context of its own for each record, so the file is opened and closed again before the
    // receiving opens it.
    platform::data::DataContext other(env);
    platform::data::FileAccess& f = *other.file(QStringView(label));
    ASSERT_EQ(f.open(), platform::data::Status::Ok);
    // Clears the buffer first, so that fields not given here are blank and not left from another
    // record. An ASSERT below leaves this function alone; the calling test goes on with the
    // failure recorded.
    f.record().clear();
    for (const auto& [name, v] : values)
        ASSERT_TRUE(f.record().set(QStringView(name), v));
    ASSERT_EQ(f.add(), platform::data::Status::Ok);
    EXPECT_EQ(f.close(), platform::data::Status::Ok);
}

TEST_F(TransferFilesTest, APairFromOneDataFolderIsReceivedInAnother)
{
    testsupport::TempFolder shop;
    // The same dictionary with another place for the files: each one goes to the shop's folder
    // under its lower-case default name. The lambda keeps a reference to shop, which is declared
    // first and so outlives the environment.
    platform::data::DataEnvironment other(
        dictionary_,
        [&shop](const platform::data::FileDef& d) { return shop.file(platform::qs(d.defaultName).toLower()); },
        testsupport::testStoreFactory());
    // From here to the products, the code tables the receipt needs are built up, as the shop's
    // folder starts empty: the kind, the warehouses' names and partner, the clerk and the two
    // products.
    addInFolder(other, u"SFVRPROM",
                testsupport::fieldsOf(testsupport::DocumentKind{.mark = QStringLiteral("N"),
                                                                .kind = 11,
                                                                .description = QStringLiteral("Prevzem"),
                                                                .stockSign = QStringLiteral("+")}));
    addInFolder(other, u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}});
    // The sending warehouse has partner 9 here and 200 in the other folder: the partner has to be
    // looked up where the pair is received.
    addInFolder(other, u"SFENPAR", {{u"ENOTA", std::int64_t{1}}, {u"SIFRA", std::int64_t{9}}});
    addInFolder(other, u"SFPARTN",
                {{u"SIFRA", std::int64_t{9}}, {u"NAZIV", QStringLiteral("Glavno")}, {u"DDV", QStringLiteral("D")}});
    addInFolder(other, u"SFPRODAJ", {{u"SIFRA", std::int64_t{1}}, {u"IME", QStringLiteral("Prodajalka")}});
    // A is goods and S a service, as in the sending folder; this decides which of the two lines
    // posts stock.
    addInFolder(other, u"ARTIKLI", {{u"EAN", QStringLiteral("A")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
    addInFolder(other, u"ARTIKLI", {{u"EAN", QStringLiteral("S")}, {u"VRSTAIZDELKA", QStringLiteral("S")}});
    ASSERT_TRUE(exportSource().ok);
    platform::data::DataContext shopContext(other);
    // Same drive, other context: the two folders have nothing but the pair of files in common.
    const ReceiveResult r = receive(shopContext, receiving());
    ASSERT_EQ(r.outcome, ReceiveResult::Outcome::Made) << r.text.toStdString();
    EXPECT_EQ(r.made.stevilka, 1);
    EXPECT_EQ(r.lines, 2);
    // The sending folder has no receipt of it, the receiving one its stock.
    EXPECT_FALSE(headerOf(receivedId(1)));
    // Reads through the shop's context to be sure the stock is in that folder. The key fields are
    // set in a cleared record and then fetched; three places make the text comparable to "5.000".
    const auto stockThere = [&] {
        platform::data::FileAccess& f = *shopContext.file(u"ZALOGA");
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        f.record().setInteger(u"ENOTA", 2);
        f.record().setText(u"EAN", QStringLiteral("A"));
        EXPECT_EQ(f.fetch(u"ZALOGA:ENOTAKLJUC", platform::data::Report::Quiet), platform::data::Status::Ok);
        const QString q = QString::fromStdString(f.record().decimal(u"ZALOGA").toString(3));
        (void)f.close();
        return q;
    };
    EXPECT_EQ(stockThere(), u"5.000");
    // The sending folder has no such receipt, so the duplicate is recognised from the shop's own
    // data.
    EXPECT_EQ(receive(shopContext, receiving()).outcome, ReceiveResult::Outcome::Duplicate);
}

}  // namespace test_transferfiles
}  // namespace receipttest
