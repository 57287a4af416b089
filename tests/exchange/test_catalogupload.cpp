// The catalogue and stock upload against the loopback FTP server: the four containers
// (read back with the sqlite3 shell and compared with the data folder's tables), one
// moment however another station posts meanwhile, each upload judged by its outcome,
// the nine settings, and the window as the toolbar button opens it.

#include "exchange/catalogupload.h"

#include <mutex>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include "exchange/exchangewindows.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/transfercontainer.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/procedures.h"
#include "support/frametest.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"
#include "support/waiting.h"
#include "support/windowtest.h"

namespace test_catalogupload {

using exchange::CatalogRunResult;
using exchange::CatalogUpload;
using platform::data::Status;

// The login both the loopback server and the settings get; a case that wants a refused login
// changes the setting and leaves the server as it is.
const QString kUser = QStringLiteral("centrala");
// Full of characters that have a meaning in a URL, such as the colon, at sign, slash, hash and
// percent sign. A password put into an address without escaping would be cut or misread, and the
// login of every successful run here would then fail.
const QString kPassword = QStringLiteral("ge:sl@/o#%;");
// 50 lines of 18 bytes, 900 bytes in all. It is no database, just bytes, so the tests compare what
// arrived byte for byte; the CR LF line ends would show a transfer that rewrote them.
const QByteArray kCards = QByteArray("kartice zvestobe\r\n").repeated(50);


// The sqlite3 shell on a database: its output lines (and its errors).
QStringList catalogShell(const QString& database, const QString& sql)
{
    QProcess p;
    // Errors of the shell come back among the output lines, so a comparison with the expected
    // lines fails and prints the reason.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database, sql});
    // Also false when the shell could not be started. The marker line makes the caller's
    // comparison fail with a readable text where an empty list would say nothing.
    if (!p.waitForFinished(60000))
        return {QStringLiteral("(sqlite3 did not end)")};
    // Each output line ends with a line feed, so a plain split would leave an empty last entry and
    // no expected list would match.
    return QString::fromUtf8(p.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool catalogWaitUntil(const std::function<bool()>& condition)
{
    // The limit is 30000 ms for a wait, ample for the slowed servers below. The callers assert on
    // the result, because what follows a wait makes sense only once its condition holds.
    return testsupport::waitFor(condition, 30000);
}

// The fixture gives each test its own small data folder, a server root and a LokalniDir, and
// points the process-wide settings at them. Tests change those settings or the data first and then
// call run(), which reads the settings at that moment.
class CatalogUploadTest : public testsupport::WindowTest {
protected:
    CatalogUploadTest()
    {
        // The two units that the stock lines below refer to by number.
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")}, {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        // Two groups and three subgroups, which the products below use as pairs of group and
        // subgroup. The tests count on these numbers: a third group makes the expected count of 3,
        // and three more make 5.
        add(u"SFGRUPE", {{u"SIFRA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Orodje")}});
        add(u"SFGRUPE", {{u"SIFRA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Vijaki in žeblji")}});
        add(u"SFPODGRU",
            {{u"SIFRA", std::int64_t{1}}, {u"PODSIFRA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Ročno")}});
        add(u"SFPODGRU",
            {{u"SIFRA", std::int64_t{1}}, {u"PODSIFRA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Električno")}});
        add(u"SFPODGRU",
            {{u"SIFRA", std::int64_t{2}}, {u"PODSIFRA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Lesni")}});
        product("3830001000011", "Kladivo", 1, 1);
        product("3830001000028", "Vrtalnik", 1, 2);
        product("3830001000035", "Žebelj 40", 2, 1);  // no stock anywhere
        stock("3830001000011", 1, "12,5");
        stock("3830001000011", 2, "3");
        // The stock line that postElsewhere changes. Its quantity of 1 is the starting value, read
        // as 1000 in a container, that the one-moment test expects on its first pass.
        stock("3830001000028", 1, "1");

        // The two folders the files go to. The folders named by FTPdirZaloge1 and FTPdirZaloge2
        // are not made, and the runs complete without them.
        for (const char* f : {"katalog", "zaloge"})
            QDir(root_.path()).mkpath(QString::fromUtf8(f));
        // The cards file is not written by the upload like the four containers; it has to lie in
        // LokalniDir before a run, or its step fails.
        local_.write(QStringLiteral("interkar.tps"), kCards);
        startServer();
        shell::Globals& g = shell::globals();
        saved_ = g;
        g.STREZNIKFTP = QStringLiteral("127.0.0.1:%1").arg(server_->port());
        g.RACUNFTP = kUser;
        g.GESLOFTP = kPassword;
        g.FTPDIR = QStringLiteral("katalog");
        g.FTPDIRZALOGE0 = QStringLiteral("zaloge");
        g.FTPDIRZALOGE1 = QStringLiteral("zaloge1");
        g.FTPDIRZALOGE2 = QStringLiteral("zaloge2");
        g.ARTIKLIFTP = QStringLiteral("artikli.tps");
        g.KARTICEFTP = QStringLiteral("interkar.tps");
        // Differs from the name the stock file really gets, zaloga.tps. The setting still has to
        // be filled in, or the window does not open.
        g.ZALOGEFTP = QStringLiteral("zaloge.tps");
        g.LOKALNIDIR = local_.path();
        // Neither folder exists. The values matter just for being there, since a blank one keeps
        // the window from opening.
        g.LOKALNIIMENIKZALOGE1 = QStringLiteral("C:\\ZALOGE1\\");
        g.LOKALNIIMENIKZALOGE2 = QStringLiteral("C:\\ZALOGE2\\");
    }
    ~CatalogUploadTest() override { shell::globals() = saved_; }

    // Starts a server on the same root folder, in place of the one running, so files already sent
    // stay. Tests call it again to get a slow server. It returns void because the ASSERT inside
    // needs that; a failed start is recorded, but the caller goes on.
    void startServer(testsupport::FtpOptions options = {})
    {
        // Ends the old server before a new one starts on the same folder.
        server_.reset();
        server_ = testsupport::LoopbackServer::ftp(root_.path(), kUser, kPassword, options);
        ASSERT_NE(server_->port(), 0) << server_->why().toStdString();
        // A new server may listen on another port, so the setting has to follow it.
        shell::globals().STREZNIKFTP = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    }

    void product(const char* ean, const char* name, int group, int subgroup)
    {
        // The catalogue number comes from the last four digits of the EAN: 3830001000011 gives
        // K-0011.
        add(u"ARTIKLI", {{u"EAN", QString::fromUtf8(ean)},
                         {u"KRATEKNAZIV", QString::fromUtf8(name)},
                         {u"SKUPINA", std::int64_t{group}},
                         {u"PODSKUPINA", std::int64_t{subgroup}},
                         {u"KATALOG", QStringLiteral("K-") + QString::fromUtf8(ean).right(4)}});
    }
    void stock(const char* ean, int unit, const char* quantity)
    {
        // Quantities are written with a decimal comma, as in "12,5", and become "12.5" before
        // parsing. The text must be a valid number, because the parsed result is used without a
        // check.
        add(u"ZALOGA", {{u"EAN", QString::fromUtf8(ean)},
                        {u"ENOTA", std::int64_t{unit}},
                        {u"ZALOGA", *platform::Decimal::parse(QByteArray(quantity).replace(',', '.').toStdString())}});
    }

    // One whole run with the settings as they stand now. The prepare function gets the upload
    // before it starts, to hang a progress or message hook on it; without one the messages go to
    // the scripted service that said() reads.
    CatalogRunResult run(const std::function<void(CatalogUpload&)>& prepare = {})
    {
        exchange::FtpSettings settings = exchange::FtpSettings::of(shell::globals());
        // Three seconds are plenty on the loopback address and keep the case with a stopped server
        // short.
        settings.connectTimeout = std::chrono::milliseconds(3000);
        CatalogUpload upload(settings, shell::globals().LOKALNIDIR.text());
        if (prepare)
            prepare(upload);
        // A context of its own for each run, so that two runs in two threads share none, as two
        // workstations would not.
        platform::data::DataContext own(env_);
        return upload.run(own);
    }

    // Title and text of each message shown, "title|text".
    QStringList said() const
    {
        QStringList out;
        for (const auto& [title, text] : shown())
            out << title + u'|' + text;
        return out;
    }

    // The columns of a data file as its table and its container hold them.
    QString columnsOf(const QString& label)
    {
        QStringList names;
        // The names are quoted to stand as identifiers in SQL. They are listed one by one because
        // EXCEPT compares columns by position: a star would depend on both tables having the same
        // columns in the same order.
        for (const auto& c : context_.data().file(label)->record().layout().tableSpec(label).columns)
            names << u'"' + c.name + u'"';
        return names.join(QStringLiteral(", "));
    }

    // A container read with the sqlite3 shell beside the data folder's table: its check,
    // its row count as counted and as its document row says, and the rows that one holds
    // and the other not (both ways).
    QStringList containerAgainstData(const QString& path, const QString& label)
    {
        const QString columns = columnsOf(label);
        // The container is the main database and the data folder is attached as d, where the table
        // has its name in lower case. EXCEPT works on sets and drops duplicate rows, so two empty
        // differences do not prove equality; the row count before them catches a row written twice
        // or lost among equals.
        const QString sql =
            QStringLiteral(
                "PRAGMA quick_check; SELECT count(*) FROM \"%1\"; SELECT rows, identity FROM zv_document; "
                "ATTACH '%2' AS d; "
                "SELECT count(*) FROM (SELECT %3 FROM main.\"%1\" EXCEPT SELECT %3 FROM d.\"%4\"); "
                "SELECT count(*) FROM (SELECT %3 FROM d.\"%4\" EXCEPT SELECT %3 FROM main.\"%1\");")
                .arg(label, testsupport::databaseIn(folder_.path()), columns, label.toLower());
        return catalogShell(path, sql);
    }
    // What containerAgainstData gives for a container equal to the table of `rows` rows.
    static QStringList equalTo(const QString& label, int rows)
    {
        // The lines in the order of the statements; ATTACH prints nothing. For SFGRUPE with 2 rows
        // they are ok, 2, 2|SFGRUPE, 0 and 0, where the bar is the shell's own column separator.
        return {QStringLiteral("ok"), QString::number(rows), QString::number(rows) + u'|' + label, QStringLiteral("0"),
                QStringLiteral("0")};
    }
    // Compares the four containers on the server with the data as it is now, so it holds only
    // while nothing was posted since the run. The cards are not a container and are compared by
    // the tests themselves.
    void expectServerHoldsTheDataFolder(const QString& stockFolder)
    {
        const auto& files = exchange::catalogFiles();
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].name.toStdString());
            // Only the stock has a folder of its own; a dot stands for the folder where the login
            // lands, the root here.
            const QString folder = files[i].label == u"ZALOGA" ? stockFolder : QStringLiteral("katalog");
            // The label's UTF-16 text is passed as the char16_t pointer that recordCount takes;
            // both have 16-bit units.
            const int count = int(recordCount(reinterpret_cast<const char16_t*>(files[i].label.utf16())));
            EXPECT_EQ(containerAgainstData(root_.file(QDir(folder).filePath(files[i].name)), files[i].label),
                      equalTo(files[i].label, count));
        }
    }

    // A stock line posted and a group added in one transaction of another station.
    void postElsewhere(const char* quantity, int group)
    {
        // A second context on the same environment plays the other station, with file objects and
        // records apart from those of the run.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& stockFile = *other.file(u"ZALOGA");
        platform::data::FileAccess& groups = *other.file(u"SFGRUPE");
        ASSERT_EQ(stockFile.open(), Status::Ok);
        ASSERT_EQ(groups.open(), Status::Ok);
        {
            // Both changes become visible together at the commit. The one-moment test rests on
            // this: a container set that held one change without the other would prove a mixed
            // reading. The files are closed after the block, when the transaction object is gone.
            platform::data::DataContext::Transaction tx(other);
            ASSERT_TRUE(tx.ok());
            // The key fields are filled into an emptied record and the fetch then finds the line
            // by them, so no value of an earlier record can take part.
            stockFile.record().clear();
            stockFile.record().setText(u"EAN", QStringLiteral("3830001000028"));
            stockFile.record().setInteger(u"ENOTA", 1);
            ASSERT_EQ(stockFile.fetch(u"ZALOGA:SIFRAKLJUC"), Status::Ok);
            // The quantity replaces the one on file and is not added to it, so after a call with
            // 10 the line stands at 10 whatever it held before.
            stockFile.record().setDecimal(u"ZALOGA", *platform::Decimal::parse(quantity));
            ASSERT_EQ(stockFile.put(), Status::Ok);
            groups.record().clear();
            groups.record().setInteger(u"SIFRA", group);
            groups.record().setText(u"NAZIV", QStringLiteral("Skupina %1").arg(group));
            ASSERT_EQ(groups.add(), Status::Ok);
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(groups.close(), Status::Ok);
        EXPECT_EQ(stockFile.close(), Status::Ok);
    }

    // root_ is what the server serves, local_ is LokalniDir. Both are declared before server_, so
    // the server is destroyed first, while its folder still exists.
    testsupport::TempFolder root_, local_;
    std::unique_ptr<testsupport::LoopbackServer> server_;
    shell::Globals saved_;
};

// The first run fills an empty server. The second runs on changed data, so a file left from the
// first would differ from the data folder and be noticed.
TEST_F(CatalogUploadTest, ARunPutsFiveWholeFilesOnTheServerAndTheNextRunReplacesAllFive)
{
    // The comparison with the data folder is made by the shell, so without it this test could
    // prove nothing.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3 shell installed";
    // More stock rows than the store gives in one batch.
    {
        // Written in one transaction by a context of its own, which is gone before the run opens
        // the file.
        platform::data::DataContext other(env_);
        platform::data::FileAccess& f = *other.file(u"ZALOGA");
        ASSERT_EQ(f.open(), Status::Ok);
        {
            platform::data::DataContext::Transaction tx(other);
            for (int i = 0; i < 4500; ++i) {
                f.record().clear();
                // The counter is padded to 11 digits, so 7 gives 3900000000007, 13 characters
                // long. The prefix 39 keeps these numbers apart from the products' 383.
                f.record().setText(u"EAN", QStringLiteral("39%1").arg(i, 11, 10, QLatin1Char('0')));
                // Even counters go to unit 1 and odd ones to unit 2. With the three lines of the
                // fixture the file has 4503 rows.
                f.record().setInteger(u"ENOTA", 1 + i % 2);
                f.record().setDecimal(u"ZALOGA", platform::Decimal(i));
                ASSERT_EQ(f.add(), Status::Ok);
            }
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(f.close(), Status::Ok);
    }
    // The stock file is "zaloga.tps" whatever ZalogeFTP holds.
    shell::globals().ZALOGEFTP = QStringLiteral("x.tps");
    const CatalogRunResult first = run();
    EXPECT_TRUE(first.containers.ok) << first.containers.reason.toStdString();
    EXPECT_FALSE(first.stopped);
    // Four containers and the cards. An ASSERT, because the loop below would pass without checking
    // anything if the list were empty.
    ASSERT_EQ(first.outcomes.size(), 5u);
    for (const exchange::StepOutcome& o : first.outcomes)
        EXPECT_TRUE(o.completed()) << o.reason.toStdString();
    // Of the five uploads that succeed just one, the stock, is announced; then comes the end
    // message.
    EXPECT_EQ(said(), (QStringList{QStringLiteral("Upload complete.|Prenos podatkov je končan."),
                                   exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd}));
    // The exact list also shows that no temporary name was left on the server.
    EXPECT_EQ(testsupport::filesUnder(root_.path()),
              (QStringList{"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps",
                           "zaloge/zaloga.tps"}));
    EXPECT_EQ(root_.read(QStringLiteral("katalog/interkar.tps")), kCards);
    expectServerHoldsTheDataFolder(QStringLiteral("zaloge"));
    // The containers stay in LokalniDir beside the cards, nothing else.
    EXPECT_EQ(testsupport::filesUnder(local_.path()),
              (QStringList{"artikli.tps", "interkar.tps", "sfgrupe.tps", "sfpodgru.tps", "zaloga.tps"}));

    // Changed data and cards: the second run replaces all five; a blank FTPdirZaloge0
    // sends the stock where the login lands.
    product("3830001000042", "Klešče", 1, 1);
    // Together with the new group 3, its subgroup and the new product, each of the four tables now
    // differs from what the first run sent.
    stock("3830001000042", 2, "7");
    postElsewhere("4", 3);
    add(u"SFPODGRU", {{u"SIFRA", std::int64_t{3}}, {u"PODSIFRA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Nova")}});
    const QByteArray cards = QByteArray("nove kartice\r\n").repeated(9);
    local_.write(QStringLiteral("interkar.tps"), cards);
    shell::globals().FTPDIRZALOGE0 = QStringLiteral("   ");
    messages_.clear();
    const CatalogRunResult second = run();
    ASSERT_EQ(second.outcomes.size(), 5u);
    for (const exchange::StepOutcome& o : second.outcomes)
        EXPECT_TRUE(o.completed()) << o.reason.toStdString();
    EXPECT_EQ(root_.read(QStringLiteral("katalog/interkar.tps")), cards);
    expectServerHoldsTheDataFolder(QStringLiteral("."));
    // The two groups of the fixture and the one that postElsewhere added.
    EXPECT_EQ(
        catalogShell(root_.file(QStringLiteral("katalog/sfgrupe.tps")), QStringLiteral("SELECT count(*) FROM SFGRUPE")),
        QStringList{QStringLiteral("3")});
    // Six files now: the stock went to the root this time, and the one from the first run stays in
    // zaloge, since a run replaces files but does not clear folders.
    EXPECT_EQ(testsupport::filesUnder(root_.path()),
              (QStringList{"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps",
                           "zaloga.tps", "zaloge/zaloga.tps"}));
}

// The three passes post after a different container each time, so the change falls before, between
// or after the writing of the two files it touches. A context opened later must then see it.
TEST_F(CatalogUploadTest, TheFourContainersShowOneMomentWhateverAnotherStationPostsBetweenThem)
{
    // After each container but the last, another station posts a stock line and adds a
    // group: the stock and group containers hold both or neither, here neither.
    const auto quantityIn = [](const std::optional<platform::data::ContainerContents>& c, int column) {
        // Takes the first column as the EAN and the second as the unit; the EAN is trimmed so that
        // padding does not spoil the match. The quantity comes back as the stored integer in
        // thousandths, so 1 is 1000.
        for (const auto& row : c->rows)
            if (std::get<QString>(row[0]).trimmed() == u"3830001000028" && std::get<std::int64_t>(row[1]) == 1)
                return std::get<std::int64_t>(row[std::size_t(column)]);
        // No such line. It can't be mistaken for an expected value, as those are 1000 or more.
        return std::int64_t{-1};
    };
    const platform::data::TableSpec stockSpec = file(u"ZALOGA").record().layout().tableSpec(QStringLiteral("ZALOGA"));
    const platform::data::TableSpec groupSpec = file(u"SFGRUPE").record().layout().tableSpec(QStringLiteral("SFGRUPE"));
    // Found by name, so that the test does not depend on where the table keeps its quantity.
    int quantityColumn = -1;
    for (std::size_t i = 0; i < stockSpec.columns.size(); ++i)
        if (stockSpec.columns[i].name == u"ZALOGA")
            quantityColumn = int(i);
    ASSERT_GE(quantityColumn, 0);
    // Serves both as the code of the group added and as the quantity posted: 10, 11 and 12 in the
    // three passes. A code used twice would not be a new group.
    int group = 10;
    for (const QString& after : {QStringLiteral("ARTIKLI"), QStringLiteral("SFGRUPE"), QStringLiteral("SFPODGRU")}) {
        SCOPED_TRACE(after.toStdString());
        // 2, 3 and 4 in the three passes, because the posting of each pass stays in the data
        // folder for the next.
        const std::int64_t groupsBefore = recordCount(u"SFGRUPE");
        platform::data::DataContext own(env_);
        bool posted = false;
        const exchange::ContainersWritten w =
            exchange::writeCatalogContainers(own, local_.path(), [&](const QString& label) {
                // Called after each container with its label; the posting happens after the chosen
                // one, while the writing is still under way.
                if (label != after)
                    return;
                postElsewhere(QByteArray::number(group).constData(), group);
                posted = true;
            });
        ASSERT_TRUE(w.ok) << w.reason.toStdString();
        // Had the label never come up, nothing would have been posted and the checks below would
        // pass without proving anything.
        ASSERT_TRUE(posted);
        platform::data::FileError e;
        const auto stockRows = platform::data::readContainer(local_.file(QStringLiteral("zaloga.tps")), stockSpec, &e);
        const auto groupRows = platform::data::readContainer(local_.file(QStringLiteral("sfgrupe.tps")), groupSpec, &e);
        ASSERT_TRUE(stockRows && groupRows) << e.errorText().toStdString();
        // When the posting follows ARTIKLI, the groups are written after it was committed and must
        // still leave the new group out.
        EXPECT_EQ(std::int64_t(groupRows->rows.size()), groupsBefore);
        // The quantity as it stood: 1 at first, then the last posting before this run.
        const std::int64_t stood = group == 10 ? 1000 : std::int64_t(group - 1) * 1000;
        EXPECT_EQ(quantityIn(stockRows, quantityColumn), stood);
        // The data folder itself does have the new group, so the container lacks it because of the
        // moment it shows and not because the posting failed.
        EXPECT_EQ(recordCount(u"SFGRUPE"), groupsBefore + 1);
        ++group;
    }
    // The next writing shows both.
    platform::data::DataContext own(env_);
    ASSERT_TRUE(exchange::writeCatalogContainers(own, local_.path()).ok);
    platform::data::FileError e;
    const auto stockRows = platform::data::readContainer(local_.file(QStringLiteral("zaloga.tps")), stockSpec, &e);
    const auto groupRows = platform::data::readContainer(local_.file(QStringLiteral("sfgrupe.tps")), groupSpec, &e);
    ASSERT_TRUE(stockRows && groupRows);
    // The group counter stands at 13 after the loop, and the last quantity posted was 12, so 12000
    // is expected.
    EXPECT_EQ(quantityIn(stockRows, quantityColumn), std::int64_t(group - 1) * 1000);
    // The two groups of the fixture and the three posted in the loop.
    EXPECT_EQ(groupRows->rows.size(), 5u);
    EXPECT_EQ(testsupport::filesUnder(local_.path()),
              (QStringList{"artikli.tps", "interkar.tps", "sfgrupe.tps", "sfpodgru.tps", "zaloga.tps"}));
}

TEST_F(CatalogUploadTest, TwoRunsAtOnceLeaveEveryFileWholeHereAndOnTheServer)
{
    // Two workstations on one LokalniDir and one server: each writes and sends under
    // names of its own; whichever renames last wins, and every file is whole.
    std::mutex mutex;
    // Filled through the hook of each upload in place of the scripted message service, so the two
    // threads do not meet in that one.
    QStringList messages;
    CatalogRunResult results[2];
    std::vector<std::thread> runs;
    // Each thread gets a pointer to its own slot and writes nothing but that, so the results need
    // no lock.
    for (CatalogRunResult& result : results)
        runs.emplace_back([&, r = &result] {
            *r = run([&](CatalogUpload& upload) {
                upload.say = [&](const exchange::CatalogMessage& m) {
                    const std::lock_guard lock(mutex);
                    messages << m.title + u'|' + m.text;
                };
            });
        });
    // Results and messages are read only after both threads have ended.
    for (std::thread& t : runs)
        t.join();
    for (const CatalogRunResult& r : results) {
        EXPECT_TRUE(r.containers.ok) << r.containers.reason.toStdString();
        ASSERT_EQ(r.outcomes.size(), 5u);
        for (const exchange::StepOutcome& o : r.outcomes)
            EXPECT_TRUE(o.completed()) << o.reason.toStdString();
    }
    // One end message from each run, whichever was faster.
    EXPECT_EQ(messages.count(exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd), 2);
    // Five names and no more: the names that the two runs used while sending are gone, on the
    // server and in LokalniDir.
    EXPECT_EQ(testsupport::filesUnder(root_.path()),
              (QStringList{"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps",
                           "zaloge/zaloga.tps"}));
    EXPECT_EQ(testsupport::filesUnder(local_.path()),
              (QStringList{"artikli.tps", "interkar.tps", "sfgrupe.tps", "sfpodgru.tps", "zaloga.tps"}));
    for (const exchange::CatalogFile& f : exchange::catalogFiles()) {
        SCOPED_TRACE(f.name.toStdString());
        const platform::data::TableSpec spec = context_.data().file(f.label)->record().layout().tableSpec(f.label);
        platform::data::FileError e;
        const QString remote =
            root_.file((f.label == u"ZALOGA" ? QStringLiteral("zaloge/") : QStringLiteral("katalog/")) + f.name);
        // Both copies are opened with the table's own specification and their rows counted, so a
        // file mixed from two writers would fail to read or come up short.
        for (const QString& path : {remote, local_.file(f.name)}) {
            const auto read = platform::data::readContainer(path, spec, &e);
            ASSERT_TRUE(read) << path.toStdString() << ": " << e.errorText().toStdString();
            EXPECT_EQ(std::int64_t(read->rows.size()), recordCount(reinterpret_cast<const char16_t*>(f.label.utf16())));
        }
    }
}

// Shows which failures end a run and which do not. Missing cards or a missing stock folder cost
// just that file and the rest is sent; a refused login, a lost server or containers that could not
// be written stop the run. The end message comes in every case.
TEST_F(CatalogUploadTest, EachFailureIsWarnedWithItsReasonAndAServerThatTakesNoLoginStopsTheRun)
{
    const QString warning = QStringLiteral(" OPOZORILO|");
    const QString end = exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd;
    const QString stockDone = QStringLiteral("Upload complete.|Prenos podatkov je končan.");
    const QString stockAborted = QStringLiteral("Upload aborted.|Prenos podatkov zalog je bil prekinjen.");
    // What is on the server when the cards alone failed.
    const QStringList fourSent{"katalog/artikli.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps",
                               "zaloge/zaloga.tps"};
    // Lies in the data folder's temporary directory and not in local_, because the case takes its
    // write permission away.
    const QString readOnly = folder_.file(QStringLiteral("lokalno"));
    const struct Case {
        const char* name;
        // May be empty, as in the case where the server is stopped; it is called only when set.
        std::function<void(shell::Globals&)> arrange;
        bool stopServerInTheProductUpload;
        // Each message "title|text"; one that ends in "|" is followed by a reason.
        QStringList messages;
        bool stopped;
        QStringList remote;  // the files in place on the server
    } cases[] = {
        {"interkar.tps missing",
         [this](shell::Globals&) { QFile::remove(local_.file(QStringLiteral("interkar.tps"))); },
         false,
         {warning + QStringLiteral(" PRENOS KARTIC ZVESTOBE NI BIL USPEŠEN !|Local file does not exist ") +
              local_.file(QStringLiteral("interkar.tps")) + u'.',
          stockDone, end},
         false,
         fourSent},
        {"wrong password",
         [](shell::Globals& g) { g.GESLOFTP = QStringLiteral("napačno:@geslo"); },
         false,
         {warning + QStringLiteral(" PRENOS IZDELKOV NI BIL USPEŠEN !|"), end},
         true,
         {}},
        {"server stopped during the product upload",
         {},
         true,
         {warning + QStringLiteral(" PRENOS IZDELKOV NI BIL USPEŠEN !|"), end},
         true,
         {}},
        {"FTPdirZaloge0 missing on the server",
         [](shell::Globals& g) { g.FTPDIRZALOGE0 = QStringLiteral("ni"); },
         false,
         {stockAborted, warning + QStringLiteral(" PRENOS ZALOG NI BIL USPEŠEN !|"), end},
         false,
         {"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps"}},
        {"LokalniDir a file",
         [this](shell::Globals& g) { g.LOKALNIDIR = local_.file(QStringLiteral("interkar.tps")); },
         false,
         {warning + exchange::catalogtexts::kNotWritten + u'|', end},
         true,
         {}},
        {"LokalniDir read-only",
         [readOnly](shell::Globals& g) {
             QDir().mkpath(readOnly);
             // The owner may list and enter the folder but not create files in it, so writing the
             // first container already fails.
             QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
             g.LOKALNIDIR = readOnly;
         },
         false,
         {warning + exchange::catalogtexts::kNotWritten + u'|', end},
         true,
         {}},
    };
    // The settings as the fixture made them; each case starts from here, so that a change made by
    // one does not reach the next.
    const shell::Globals baseline = shell::globals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only files are removed. The folders katalog and zaloge have to stay, because the uploads
        // go into them.
        for (const QString& f : testsupport::filesUnder(root_.path()))
            QFile::remove(root_.file(f));
        for (const QString& f : testsupport::filesUnder(local_.path()))
            QFile::remove(local_.file(f));
        local_.write(QStringLiteral("interkar.tps"), kCards);
        // At 16 KiB per second the product file is still on its way when 8 KiB have been reported,
        // which leaves time to stop the server in the middle.
        startServer({.bytesPerSecond = c.stopServerInTheProductUpload ? 16 * 1024 : 0});
        // startServer has just written the new address into the settings. It is kept aside,
        // because going back to the baseline would bring back the address of a server that is
        // gone.
        const shell::Globals withServer = shell::globals();
        shell::globals() = baseline;
        shell::globals().STREZNIKFTP = withServer.STREZNIKFTP;
        if (c.arrange)
            c.arrange(shell::globals());
        // Permissions do not bind an account such as root; the run would succeed there and the
        // case would have nothing to show.
        if (QString(c.name).contains(u"read-only") && QFileInfo(readOnly).isWritable())
            continue;  // a user who writes anywhere
        messages_.clear();
        bool stoppedHalfway = false;
        const CatalogRunResult r = run([&](CatalogUpload& upload) {
            if (!c.stopServerInTheProductUpload)
                return;
            upload.observer.progress = [&](std::int64_t done, std::int64_t) {
                // Progress is reported again and again, so the flag makes sure the server is
                // stopped once.
                if (!stoppedHalfway && done >= 8 * 1024) {
                    stoppedHalfway = true;
                    server_->stop();
                }
            };
        });
        // Shows that the server was really stopped in the middle in the one case that wants it,
        // and in no other.
        EXPECT_EQ(stoppedHalfway, c.stopServerInTheProductUpload);
        EXPECT_EQ(r.stopped, c.stopped);
        const QStringList got = said();
        ASSERT_EQ(got.size(), c.messages.size()) << got.join(u'\n').toStdString();
        for (int i = 0; i < got.size(); ++i) {
            // The wording of the reason depends on the system or the server, so just the fixed
            // beginning is compared, together with the fact that some reason follows it.
            if (c.messages[i].endsWith(u'|')) {
                EXPECT_TRUE(got[i].startsWith(c.messages[i]) && got[i].size() > c.messages[i].size())
                    << got[i].toStdString();
            } else {
                EXPECT_EQ(got[i], c.messages[i]);
            }
            // The word begins the password of the wrong-login case; a message that quoted the
            // password or a whole address would show it.
            EXPECT_FALSE(got[i].contains(QStringLiteral("napačno"))) << got[i].toStdString();
        }
        // What the server holds, and no temporary anywhere; a server stopped in the middle
        // keeps the part it received under its temporary name.
        QStringList inPlace, temporaries;
        // Files being sent have names that begin with a dot, which tells them from those in place.
        for (const QString& f : testsupport::filesUnder(root_.path()))
            (QFileInfo(f).fileName().startsWith(u'.') ? temporaries : inPlace) << f;
        EXPECT_EQ(inPlace, c.remote);
        if (c.stopServerInTheProductUpload) {
            EXPECT_LE(temporaries.size(), 1);
            for (const QString& t : temporaries)
                EXPECT_TRUE(t.startsWith(QStringLiteral("katalog/.artikli.tps."))) << t.toStdString();
        } else {
            EXPECT_EQ(temporaries, QStringList{});
        }
        // The folder the case itself used, which may be the read-only one. In one case the setting
        // names a file, hence the check that follows.
        const QString localFolder = shell::globals().LOKALNIDIR.text();
        if (QFileInfo(localFolder).isDir()) {
            // Gives the write permission back, which the removal of the temporary folder needs.
            QFile::setPermissions(localFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            for (const QString& f : testsupport::filesUnder(localFolder))
                EXPECT_FALSE(QFileInfo(f).fileName().startsWith(u'.')) << f.toStdString();
        }
        // The local containers only when they were written whole, all four.
        int containers = 0;
        for (const exchange::CatalogFile& f : exchange::catalogFiles())
            containers += QFile::exists(local_.file(f.name)) ? 1 : 0;
        // All or none. With a wrong password the containers were written before the login failed,
        // so there are 4; with LokalniDir unusable there are 0, and local_ was emptied before the
        // case.
        EXPECT_EQ(containers, r.containers.ok ? 4 : 0);
    }
    shell::globals() = baseline;
}

TEST_F(CatalogUploadTest, EachOfTheNineSettingsBlankIsSaidAndTheWindowDoesNotOpen)
{
    using G = shell::Globals;
    // The name is the one the message must give to the user, and the function blanks the setting
    // that belongs to it.
    const struct {
        const char* name;
        std::function<void(G&)> blank;
    } cases[] = {
        {"FTPdir", [](G& g) { g.FTPDIR = QStringLiteral("  "); }},
        {"ArtikliFTP", [](G& g) { g.ARTIKLIFTP = QString(); }},
        {"KarticeFTP", [](G& g) { g.KARTICEFTP = QString(); }},
        {"ZalogeFTP", [](G& g) { g.ZALOGEFTP = QString(); }},
        {"LokalniDir", [](G& g) { g.LOKALNIDIR = QString(); }},
        {"LokalniImenikZaloge1", [](G& g) { g.LOKALNIIMENIKZALOGE1 = QString(); }},
        {"LokalniImenikZaloge2", [](G& g) { g.LOKALNIIMENIKZALOGE2 = QString(); }},
        {"FTPdirZaloge1", [](G& g) { g.FTPDIRZALOGE1 = QString(); }},
        {"FTPdirZaloge2", [](G& g) { g.FTPDIRZALOGE2 = QString(); }},
    };
    const G baseline = shell::globals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell::globals() = baseline;
        c.blank(shell::globals());
        messages_.clear();
        // Nothing is opened and the one message names the setting. The other eight are filled in
        // from the baseline, so it can come from no other.
        EXPECT_EQ(exchange::startPrenosPodatkovNaFTPInfo(context_), nullptr);
        EXPECT_EQ(said(),
                  QStringList{QStringLiteral(" OPOZORILO|") + exchange::missingSettingText(QString::fromUtf8(c.name))});
    }
    // A setting that would reach the server as a command of its own is refused by name.
    shell::globals() = baseline;
    // FTP ends a command at CR LF, so the second half of this text would be read as an order to
    // delete a file.
    shell::globals().FTPDIR = QStringLiteral("katalog\r\nDELE artikli.tps");
    messages_.clear();
    EXPECT_EQ(exchange::startPrenosPodatkovNaFTPInfo(context_), nullptr);
    ASSERT_EQ(said().size(), 1);
    EXPECT_TRUE(said()[0].contains(QStringLiteral("FTPdir"))) << said()[0].toStdString();
    // FTPdirZaloge0 is not among them.
    shell::globals() = baseline;
    // May be blank, as the stock then goes to the folder where the login lands.
    shell::globals().FTPDIRZALOGE0 = QString();
    messages_.clear();
    // The window was made without a frame to own it, so the test has to delete it.
    std::unique_ptr<QWidget> window(exchange::startPrenosPodatkovNaFTPInfo(context_));
    EXPECT_TRUE(window);
    EXPECT_TRUE(said().isEmpty());
    shell::globals() = baseline;
}

// The window as the toolbar button opens it.
class CatalogUploadWindowTest : public CatalogUploadTest {
protected:
    CatalogUploadWindowTest()
    {
        // Done before the frame exists and before any test presses a button.
        exchange::installExchangeProcedures();
        frame_ = std::make_unique<shell::MainFrame>(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
        frame_->show();
        // Qt reports a focus widget for the application only while one of its windows is active,
        // and the tests below check the focus.
        QApplication::setActiveWindow(frame_.get());
    }
    ~CatalogUploadWindowTest() override
    {
        // The windows are closed and a few rounds of events let them finish while the frame still
        // exists. The frame then goes before the base class puts the settings back and drops the
        // server.
        frame_->mdiArea()->closeAllSubWindows();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        frame_.reset();
    }
    static QString todaysPassword()
    {
        const platform::DayNumber d = platform::today();
        // Day and month with two digits each after the word: on 7 March it is izd0703.
        return QStringLiteral("izd%1%2")
            .arg(platform::dayOf(d), 2, 10, QLatin1Char('0'))
            .arg(platform::monthOf(d), 2, 10, QLatin1Char('0'));
    }
    // The window of the product upload while it is open.
    static QDialog* productStepWindow()
    {
        // The upload's dialog is a top-level window and not a child of the frame's area, so it is
        // looked for by its object name. A closed dialog can exist for a while longer, hence the
        // test for visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == u"PrenosArtiklovNaFTP")
                return d;
        return nullptr;
    }
    std::unique_ptr<shell::MainFrame> frame_;
};

TEST_F(CatalogUploadWindowTest, TheButtonOpensTheWindowWhosePasswordStartsRunsThatLeaveItOpenForTheNext)
{
    QAction* button = frame_->action(-77);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    // No server: the frame's message, no window.
    const shell::Globals baseline = shell::globals();
    shell::globals().STREZNIKFTP = QString();
    button->trigger();
    QApplication::processEvents();
    EXPECT_EQ(
        said(),
        QStringList{QStringLiteral(" OPOZORILO| Nastavitev za prenos podatkov izdelkov (in zalog) nimate določenih.")});
    EXPECT_TRUE(frame_->mdiArea()->subWindowList().isEmpty());
    shell::globals() = baseline;
    messages_.clear();

    QMdiSubWindow* child = testsupport::startFromFrame(*frame_, button->text());
    ASSERT_TRUE(child);
    QWidget* window = child->widget();
    EXPECT_EQ(child->windowTitle(), exchange::catalogtexts::kTitle);
    auto* entry = window->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP"));
    auto* proceed = window->findChild<QPushButton*>(QStringLiteral("continue"));
    auto* close = window->findChild<QPushButton*>(QStringLiteral("close"));
    ASSERT_TRUE(entry && proceed && close);
    EXPECT_EQ(entry->toolTip(), exchange::catalogtexts::kPasswordTip);
    EXPECT_EQ(close->text(), QStringLiteral("  ZAPRI"));
    EXPECT_TRUE(proceed->isHidden());
    // The right day and month after another word: mid(3) drops the three letters and keeps the
    // four digits.
    entry->setText(QStringLiteral("NAB") + todaysPassword().mid(3));  // the purchase exchange's word
    // setText does not send this signal, which a user's leaving the entry would, so the test sends
    // it.
    emit entry->editingFinished();
    EXPECT_TRUE(proceed->isHidden());
    // Twice in the same window, because a run must leave it ready for another.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        messages_.clear();
        // Blanks after the password are accepted.
        entry->setText(todaysPassword() + QStringLiteral("  "));
        emit entry->editingFinished();
        ASSERT_FALSE(proceed->isHidden());
        ASSERT_TRUE(proceed->isEnabled());
        proceed->click();
        EXPECT_FALSE(proceed->isEnabled());  // off while the run goes
        // The click returns while the run is still going; the button coming on again is the sign
        // that it has ended.
        ASSERT_TRUE(catalogWaitUntil([&] { return proceed->isEnabled(); }));
        // value() gives an empty text for an empty list, so with no message shown the check fails
        // and does not read outside the list.
        EXPECT_EQ(said().value(said().size() - 1),
                  exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd);
        // The focus is on the closing button after a run, so a further Enter would not start
        // another upload.
        EXPECT_EQ(QApplication::focusWidget(), close);
        EXPECT_EQ(frame_->mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(testsupport::filesUnder(root_.path()),
                  (QStringList{"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps",
                               "katalog/sfpodgru.tps", "zaloge/zaloga.tps"}));
    }
    close->click();
    QApplication::processEvents();
    EXPECT_TRUE(frame_->mdiArea()->subWindowList().isEmpty());
}

TEST_F(CatalogUploadWindowTest, AnUploadAbortedInItsWindowOrTheWindowClosedStopsTheRunAndLeavesNothingHalfSent)
{
    // Replaces the fixture's server, which has no such limit. startServer also updates the
    // settings, so the window opened next finds the new one.
    startServer({.bytesPerSecond = 8 * 1024});  // the product file takes seconds
    QMdiSubWindow* child = testsupport::startFromFrame(*frame_, QStringLiteral("IZDELKI KARTICE"));
    ASSERT_TRUE(child);
    QWidget* window = child->widget();
    auto* entry = window->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP"));
    auto* proceed = window->findChild<QPushButton*>(QStringLiteral("continue"));
    ASSERT_TRUE(entry && proceed);
    entry->setText(todaysPassword());
    emit entry->editingFinished();
    ASSERT_TRUE(proceed->isEnabled());
    const QString question = QStringLiteral("Prekinitev prenosa?|Prenos se je začel. Prekinitev prenosa?");
    // Set before the run starts, because the question appears while the test is inside the wait
    // below and could not be answered from there.
    messages_.answer(1);  // Yes
    proceed->click();
    // The product upload's window: its abort acts once the server took the login.
    ASSERT_TRUE(catalogWaitUntil([&] {
        if (said().contains(question))
            return true;
        if (QDialog* step = productStepWindow())
            if (auto* abort = step->findChild<QPushButton*>(QStringLiteral("abort")); abort && step->isVisible())
                abort->click();
        return false;
    }));
    ASSERT_TRUE(catalogWaitUntil([&] { return proceed->isEnabled(); }));
    // The aborted upload is warned of with its reason and then the run ends: the stock, which
    // would come later, is not even tried.
    EXPECT_EQ(
        said(),
        (QStringList{question, QStringLiteral(" OPOZORILO| PRENOS IZDELKOV NI BIL USPEŠEN !|Prenos je bil prekinjen."),
                     exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd}));
    // Not even the part that had arrived stays under its temporary name.
    EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{});

    // Closed while a run goes: the run stops, then the window closes.
    messages_.clear();
    // The password need not be typed again; the button stayed on after the aborted run.
    proceed->click();
    ASSERT_TRUE(catalogWaitUntil([&] { return productStepWindow() != nullptr; }));
    child->close();
    // The close request was held back: the window is still there right after it, because the run
    // must stop first.
    EXPECT_EQ(frame_->mdiArea()->subWindowList().size(), 1);
    ASSERT_TRUE(catalogWaitUntil([&] { return frame_->mdiArea()->subWindowList().isEmpty(); }));
    EXPECT_EQ(said().value(said().size() - 1), exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd);
    // One message before the end message and no more.
    EXPECT_EQ(said().size(), 2) << said().join(u'\n').toStdString();
    EXPECT_EQ(testsupport::filesUnder(root_.path()), QStringList{});
}

// Enter in the password entry confirms it: a wrong password keeps the focus in the entry
// with no continue button; the right one shows the button and gives it the focus, and
// presses it not; Enter there then starts the run.
TEST_F(CatalogUploadWindowTest, EnterOnTheRightPasswordFocusesContinueWithoutPressingIt)
{
    QMdiSubWindow* child = testsupport::startFromFrame(*frame_, QStringLiteral("IZDELKI KARTICE"));
    ASSERT_TRUE(child);
    QWidget* window = child->widget();
    auto* entry = window->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP"));
    auto* proceed = window->findChild<QPushButton*>(QStringLiteral("continue"));
    ASSERT_TRUE(entry && proceed);
    // Press and release go straight to the given widget, as from a keyboard. The rounds of events
    // afterwards let anything queued by the key, such as a change of focus, take effect before the
    // checks.
    const auto enter = [](QWidget* to) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(to, &up);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    entry->setFocus();
    entry->setText(QStringLiteral("NAROBE"));
    enter(entry);
    EXPECT_FALSE(proceed->isVisible());
    // Asked of the window and not of the application, so the answer does not depend on the window
    // being active.
    EXPECT_EQ(window->focusWidget(), entry);
    entry->setText(todaysPassword());
    enter(entry);
    EXPECT_TRUE(proceed->isVisible());
    EXPECT_TRUE(proceed->isEnabled());  // no run: it is off while one goes
    EXPECT_EQ(window->focusWidget(), proceed);
    // Together with the button still being on, this shows that the first Enter started no run.
    EXPECT_EQ(productStepWindow(), nullptr);
    enter(proceed);
    EXPECT_FALSE(proceed->isEnabled());
    ASSERT_TRUE(catalogWaitUntil([&] { return proceed->isEnabled(); }));
    EXPECT_EQ(said().value(said().size() - 1), exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd);
}

// The abort question of a file's window kept open, as a shown box is while the user
// thinks (its own event loop runs), until `answer`; every other message goes to the
// scripted service.
class OpenQuestion : public platform::MessageService {
public:
    // install() returns the service that was there, kept for the destructor. From that call on
    // messages arrive here, so others_ and whileOpen_ are declared, and thereby set, before
    // previous_.
    OpenQuestion(platform::ScriptedMessageService& others, std::function<int()> whileOpen)
        : others_(others), whileOpen_(std::move(whileOpen)), previous_(install(this))
    {
    }
    // Puts the earlier service back; with several such objects they must go in the reverse order
    // of their making.
    ~OpenQuestion() override { install(previous_); }
    // A copy would put the earlier service back a second time, while the original is still meant
    // to be in place.
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;
    int show(const platform::Message& m) override
    {
        if (m.title != u"Prekinitev prenosa?")
            return others_.show(m);
        // Set before the function runs, so that asked() is already true while the question is
        // open.
        asked_ = true;
        // Stays here until the function returns, as a modal box would; its result is the button
        // chosen.
        return whileOpen_();
    }
    std::optional<QString> chooseFile(const platform::FileRequest& r) override { return others_.chooseFile(r); }
    std::optional<platform::PrinterChoice> choosePrinter(const platform::PrinterRequest& r) override
    {
        return others_.choosePrinter(r);
    }
    bool asked() const { return asked_; }

private:
    platform::ScriptedMessageService& others_;
    std::function<int()> whileOpen_;
    platform::MessageService* previous_;
    bool asked_ = false;
};

// The user asks to abort the product upload and, while the question is open, the file
// has arrived: the run waits for the answer (No: it goes on) before it moves the next
// file or says anything, so that no window or message of the run comes over the open
// question, where neither could be answered.
TEST_F(CatalogUploadWindowTest, TheRunWaitsForAnAbortQuestionStillOpenWhenItsFileHasArrived)
{
    startServer({.bytesPerSecond = 16 * 1024});  // the product file takes seconds
    QMdiSubWindow* child = testsupport::startFromFrame(*frame_, QStringLiteral("IZDELKI KARTICE"));
    ASSERT_TRUE(child);
    QWidget* window = child->widget();
    auto* entry = window->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP"));
    auto* proceed = window->findChild<QPushButton*>(QStringLiteral("continue"));
    ASSERT_TRUE(entry && proceed);
    entry->setText(todaysPassword());
    emit entry->editingFinished();
    ASSERT_TRUE(proceed->isEnabled());
    QStringList meanwhile;  // what the run showed while the question was open
    // What the user could see of the run: the messages so far and any visible upload window but
    // the product's own, which is rightly open behind its question.
    const auto shownNow = [this] {
        QStringList shown = said();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith(u"Prenos") && w->objectName() != u"PrenosArtiklovNaFTP")
                shown << w->objectName();
        return shown;
    };
    // Runs inside show(), that is, while the click on the abort button has not yet returned. It
    // uses EXPECT because an ASSERT can't stand in a function that returns a value.
    OpenQuestion question(messages_, [&] {
        const QStringList before = shownNow();
        // The product file arrives (the window's step ends), then the run has time to go on.
        const QString arrived = root_.file(QStringLiteral("katalog/artikli.tps"));
        // The final name appears on the server when the upload is complete, so from here on the
        // run has a reason to go on.
        EXPECT_TRUE(catalogWaitUntil([&arrived] { return QFileInfo::exists(arrived); }));
        QElapsedTimer settling;
        settling.start();
        // That nothing happens can be shown only by waiting: it ends as soon as something new is
        // shown, or after 1500 ms of quiet.
        testsupport::waitFor([&] { return shownNow() != before || settling.elapsed() > 1500; }, 3000);
        meanwhile = shownNow();
        // Takes away one entry for each that was there before, so a message shown a second time
        // still counts as new.
        for (const QString& s : before)
            meanwhile.removeOne(s);
        return 2;  // No: the transfer goes on
    });
    proceed->click();
    // The click holds until the question has been answered, so when asked() is seen here the list
    // of what was shown meanwhile is complete.
    ASSERT_TRUE(catalogWaitUntil([&] {
        if (QDialog* step = productStepWindow())
            if (auto* abort = step->findChild<QPushButton*>(QStringLiteral("abort")); abort && !question.asked())
                abort->click();  // once connected, its question holds here until answered
        return question.asked();
    }));
    EXPECT_EQ(meanwhile, QStringList{});
    ASSERT_TRUE(catalogWaitUntil([&] { return proceed->isEnabled(); }));
    EXPECT_EQ(said().value(said().size() - 1), exchange::catalogtexts::kEndTitle + u'|' + exchange::catalogtexts::kEnd);
    // After No nothing is lost: the product file is in place and the other four followed it.
    EXPECT_EQ(testsupport::filesUnder(root_.path()),
              (QStringList{"katalog/artikli.tps", "katalog/interkar.tps", "katalog/sfgrupe.tps", "katalog/sfpodgru.tps",
                           "zaloge/zaloga.tps"}));
}

}  // namespace test_catalogupload
