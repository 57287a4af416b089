// The purchase pair between two shops through a real FTP server on loopback: sent
// whole, fetched whole and checked, received once, removed from the server only once
// the receipt is made.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "exchange/purchaseexchange.h"
#include "purchasing/transferfixture.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"

namespace test_purchaseexchange {

using exchange::FetchAnswer;
using exchange::PairExchange;
using exchange::SendAnswer;
using purchasing::ReceiveResult;

const QString kUser = QStringLiteral("poslovalnica");
// These signs divide the parts of an address, so a login that works shows they reached the server
// as they are.
const QString kPassword = QStringLiteral("ge:sl@/o#%;");


// Both shops work on the one store behind context_; what sets them apart is their folder, sender_
// or receiver_. A test goes start(), send(), then fetchAndReceive(), or makes its own PairExchange
// where something has to happen between the fetch and the receipt.
class PurchaseExchangeTest : public receipttest::TransferTest {
protected:
    // Two receipts to send, told apart by their number of lines: kSource has two and receipt 6 has
    // one. That is how the tests see from the receipt's lines whose pair was received.
    PurchaseExchangeTest()
    {
        source();
        sourceLine(1, "A", "-5", "10");
        sourceLine(2, "B", "-2", "4");
        source(6);
        sourceLine(1, "A", "-1", "10", "0", 6);
        // The folder that settings() names; it is made here, before a server runs, because the
        // pair is sent into it.
        QDir(root_.path()).mkpath(QStringLiteral("prenos"));
    }
    // May be called again after a stop. The new server serves the same root_, so a pair left there
    // is still to be fetched.
    void start(testsupport::FtpOptions options = {})
    {
        server_ = testsupport::LoopbackServer::ftp(root_.path(), kUser, kPassword, options);
        ASSERT_NE(server_->port(), 0) << server_->why().toStdString();
    }
    // Reads the port from server_, so start() must have run. After a second start() the port may
    // be another one, and a PairExchange made before it still holds the old settings.
    exchange::FtpSettings settings() const
    {
        exchange::FtpSettings s;
        s.server = QStringLiteral("127.0.0.1:%1").arg(server_->port());
        s.user = kUser;
        s.password = kPassword;
        s.folder = QStringLiteral("prenos");
        s.connectTimeout = std::chrono::milliseconds(2000);
        return s;
    }
    // The sending shop's pair of a receipt, written and sent.
    exchange::SendResult send(int number = kSource, bool replace = false)
    {
        // The export writes into sender_ each time, so that folder holds the pair exported last,
        // even when the sending is then declined. Tests compare the server's files with it.
        EXPECT_TRUE(
            purchasing::exportReceipt(context_.data(), sourceId(number), purchasing::cloudPaths(sender_.path())).ok);
        PairExchange pair(settings(), sender_.path());
        // Answers whether a pair still lying on the server may be replaced. With false, send()
        // ends as NotSent with declined set, and the old pair stays.
        pair.replaceUnfetched = [replace] { return replace; };
        return pair.send();
    }
    purchasing::ReceiveOrder receiving() const
    {
        purchasing::ReceiveOrder o;
        // The same type, series, number and place that receivedId() puts together, so the first
        // receipt made is receivedId(1) and a second one would be receivedId(2).
        o.list = {QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 2};
        o.medium = purchasing::TransferMedium::Cloud;
        o.today = receipttest::kAfter + 5;
        o.now = 200;
        o.marks.stevilcenje = QStringLiteral("C");
        return o;
    }
    // The receiving shop: fetched, then received; `yes` answers the duplicate question.
    exchange::CloudReceipt fetchAndReceive(bool yes = false, exchange::FetchResult* fetched = nullptr)
    {
        // The object that fetched is also the one given to receiveFetched, because the removal
        // from the server concerns the pair it fetched.
        PairExchange pair(settings(), receiver_.path());
        const exchange::FetchResult f = pair.fetch(context_.data());
        // Handed out before the early return, so a test can see why nothing was fetched. In that
        // case the receipt returned is an empty one and says nothing.
        if (fetched)
            *fetched = f;
        if (f.answer != FetchAnswer::Fetched)
            return {};
        return exchange::receiveFetched(context_.data(), pair, receiving(), [yes](const QString&) { return yes; });
    }
    // Names with a leading dot are listed as well, so a claim or a temporary left behind makes a
    // comparison with the plain pair fail.
    QStringList remote() const { return testsupport::filesUnder(root_.file(QStringLiteral("prenos"))); }
    static stock::DocumentId receivedId(int number)
    {
        return {QStringLiteral("V"), 2, QStringLiteral("N"), 11, number};
    }

    // The folders come before server_, so the server is destroyed first and root_ after it.
    testsupport::TempFolder root_, sender_, receiver_;
    std::unique_ptr<testsupport::LoopbackServer> server_;
};

// In the order a sorted listing gives: the full stop sorts before R. A listing equal to this has
// both files under their own names and nothing beside them.
const QStringList kPair{QStringLiteral("WDOK.TPS"), QStringLiteral("WDOKRPOM.TPS")};

TEST_F(PurchaseExchangeTest, SentThenReceivedOnceAndTheServerEmptied)
{
    start();
    const exchange::SendResult sent = send();
    ASSERT_EQ(sent.answer, SendAnswer::Sent) << sent.reason.toStdString();
    EXPECT_EQ(remote(), kPair);
    exchange::FetchResult fetched;
    const exchange::CloudReceipt r = fetchAndReceive(false, &fetched);
    ASSERT_EQ(fetched.answer, FetchAnswer::Fetched) << fetched.text.toStdString();
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_EQ(r.receipt.lines, 2);
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(remote(), QStringList{});
    // Only the server is emptied; the receiving shop keeps its local copy of the pair.
    EXPECT_EQ(testsupport::filesUnder(receiver_.path()), kPair);
    // The source line carries -5 and the receiving side gains 5.
    EXPECT_EQ(stockRow(2, "A").quantity, u"5.000");
    // Nothing more to fetch: no second receipt, the local pair kept as it was.
    const QByteArray header = receiver_.read(QStringLiteral("WDOK.TPS"));
    // The duplicate question would be answered yes here, so a second receipt is prevented by there
    // being nothing to fetch, not by the answer.
    fetchAndReceive(true, &fetched);
    EXPECT_EQ(fetched.answer, FetchAnswer::NotFetched);
    EXPECT_EQ(fetched.text, exchange::exchangetexts::kNothingThere);
    EXPECT_EQ(receiver_.read(QStringLiteral("WDOK.TPS")), header);
    EXPECT_FALSE(headerOf(receivedId(2)));
}

TEST_F(PurchaseExchangeTest, AMixedPairIsRefusedAndStaysOnTheServer)
{
    start();
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    // The lines of another export beside this header.
    testsupport::TempFolder other;
    ASSERT_TRUE(purchasing::exportReceipt(context_.data(), sourceId(6), purchasing::cloudPaths(other.path())).ok);
    // Only the lines file is replaced, so the server now has the header of kSource beside the
    // lines of receipt 6: two files that are each whole but do not belong together.
    root_.write(QStringLiteral("prenos/WDOKRPOM.TPS"), other.read(QStringLiteral("WDOKRPOM.TPS")));
    // An old local header without lines. The refused fetch must neither overwrite it nor put a
    // lines file beside it.
    receiver_.write(QStringLiteral("WDOK.TPS"), "old header");
    exchange::FetchResult fetched;
    fetchAndReceive(true, &fetched);
    EXPECT_EQ(fetched.answer, FetchAnswer::NotFetched);
    EXPECT_TRUE(fetched.text.endsWith(QStringLiteral("BRANJE GLAVE DOKUMENTA PRENOSA iz oblaka !")))
        << fetched.text.toStdString();
    EXPECT_EQ(remote(), kPair);
    EXPECT_EQ(testsupport::filesUnder(receiver_.path()), QStringList{QStringLiteral("WDOK.TPS")});
    EXPECT_EQ(receiver_.read(QStringLiteral("WDOK.TPS")), "old header");
    EXPECT_FALSE(headerOf(receivedId(1)));
}

TEST_F(PurchaseExchangeTest, AReceiptTheStoreRefusesLeavesThePairToFetchAgain)
{
    start();
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    // The receipt has two lines and the trigger refuses the second, so the store fails when the
    // receipt is already partly written.
    runSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON dokprome WHEN NEW.POSTAVKADOKUMENTA = 2 BEGIN SELECT RAISE(ABORT, "
        "'refused'); END");
    exchange::CloudReceipt r = fetchAndReceive();
    // Dropped before the checks, so that the second attempt meets an ordinary store.
    runSql("DROP TRIGGER refuse");
    EXPECT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Failed);
    EXPECT_FALSE(r.removed);
    EXPECT_EQ(remote(), kPair);
    // The duplicate question would be answered no here. That the outcome is Made and not Duplicate
    // shows the failed attempt left no receipt behind.
    r = fetchAndReceive();
    EXPECT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(remote(), QStringList{});
}

TEST_F(PurchaseExchangeTest, ADuplicateAnsweredNoIsRemovedAndTwoFetchesAtOnceMakeOneReceipt)
{
    start();
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    // Both shops' windows fetched before either received.
    testsupport::TempFolder second;
    // Each has its own folder and its own fetched copy. Both fetch while the pair is still on the
    // server; after the first receipt there would be nothing left for the second to fetch.
    PairExchange first(settings(), receiver_.path()), other(settings(), second.path());
    ASSERT_EQ(first.fetch(context_.data()).answer, FetchAnswer::Fetched);
    ASSERT_EQ(other.fetch(context_.data()).answer, FetchAnswer::Fetched);
    int asked = 0;
    const auto no = [&asked](const QString&) {
        ++asked;
        return false;
    };
    EXPECT_EQ(exchange::receiveFetched(context_.data(), first, receiving(), no).receipt.outcome,
              ReceiveResult::Outcome::Made);
    const exchange::CloudReceipt again = exchange::receiveFetched(context_.data(), other, receiving(), no);
    EXPECT_EQ(again.receipt.outcome, ReceiveResult::Outcome::Duplicate);
    // One question over both calls: the first receipt was made without asking, the second was
    // recognised as the same document.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(again.removed);  // already gone counts
    EXPECT_TRUE(headerOf(receivedId(1)));
    EXPECT_FALSE(headerOf(receivedId(2)));

    // Sent again and fetched: the duplicate "NE" removes it from the server.
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    const exchange::CloudReceipt no2 = fetchAndReceive(false);
    EXPECT_EQ(no2.receipt.outcome, ReceiveResult::Outcome::Duplicate);
    EXPECT_TRUE(no2.removed);
    EXPECT_EQ(remote(), QStringList{});
    EXPECT_FALSE(headerOf(receivedId(2)));
}

TEST_F(PurchaseExchangeTest, AnUnfetchedPairIsReplacedOnlyWhenAgreedAlsoWhereRenamesRefuseExistingFiles)
{
    start({.refuseRenameOverExisting = true});
    ASSERT_EQ(send(kSource).answer, SendAnswer::Sent);
    // Kept in memory because the next send() exports receipt 6 into sender_ and writes over the
    // files these came from.
    const QByteArray header = root_.read(QStringLiteral("prenos/WDOK.TPS"));
    const QByteArray lines = root_.read(QStringLiteral("prenos/WDOKRPOM.TPS"));
    const exchange::SendResult declined = send(6, false);
    EXPECT_EQ(declined.answer, SendAnswer::NotSent);
    EXPECT_TRUE(declined.declined);
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOK.TPS")), header);
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOKRPOM.TPS")), lines);
    const exchange::SendResult replaced = send(6, true);
    ASSERT_EQ(replaced.answer, SendAnswer::Sent) << replaced.reason.toStdString();
    EXPECT_EQ(remote(), kPair);
    // Now the server has what sender_ holds, receipt 6's lines, although it refuses to rename over
    // an existing file.
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOKRPOM.TPS")), sender_.read(QStringLiteral("WDOKRPOM.TPS")));
    const exchange::CloudReceipt r = fetchAndReceive();
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_EQ(r.receipt.lines, 1);  // receipt 6's
}

TEST_F(PurchaseExchangeTest, AFailedRunNamesNoPassword)
{
    start();
    // Exported directly and not through send(), which would use the right password and leave a
    // pair on the server.
    ASSERT_TRUE(purchasing::exportReceipt(context_.data(), sourceId(), purchasing::cloudPaths(sender_.path())).ok);
    exchange::FtpSettings wrong = settings();
    wrong.password = QStringLiteral("Napačno:@/#%;geslo");
    PairExchange sending(wrong, sender_.path());
    const exchange::SendResult sent = sending.send();
    EXPECT_EQ(sent.answer, SendAnswer::NotSent);
    EXPECT_FALSE(sent.reason.isEmpty());
    EXPECT_FALSE(sent.reason.contains(wrong.password)) << sent.reason.toStdString();
    PairExchange receiving(wrong, receiver_.path());
    const exchange::FetchResult fetched = receiving.fetch(context_.data());
    EXPECT_EQ(fetched.answer, FetchAnswer::NotFetched);
    EXPECT_FALSE(fetched.text.contains(wrong.password)) << fetched.text.toStdString();
    // The wrong login must not have put anything into the folder, temporaries included.
    EXPECT_EQ(remote(), QStringList{});
}

TEST_F(PurchaseExchangeTest, ARemovalThatFailsIsSaidAndALaterFetchMeetsTheDuplicateCheck)
{
    start();
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    PairExchange pair(settings(), receiver_.path());
    ASSERT_EQ(pair.fetch(context_.data()).answer, FetchAnswer::Fetched);
    // Stopped between the fetch and the receipt. The receipt needs only the local files and is
    // still made; what fails is the removal afterwards.
    server_->stop();
    const exchange::CloudReceipt r =
        exchange::receiveFetched(context_.data(), pair, receiving(), [](const QString&) { return false; });
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_FALSE(r.removed);
    // The message names the receipt that was made, number 1, so the user can tell that the goods
    // are booked although the pair is still on the server.
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("prevzem št. 1"))) << r.removalText.toStdString();
    EXPECT_FALSE(r.removalText.contains(kPassword));
    // The server back: the same pair is asked about, "NE" removes it.
    start();
    int asked = 0;
    // A new object, since the one above was built with the settings of the server that was
    // stopped.
    PairExchange again(settings(), receiver_.path());
    ASSERT_EQ(again.fetch(context_.data()).answer, FetchAnswer::Fetched);
    const exchange::CloudReceipt second =
        exchange::receiveFetched(context_.data(), again, receiving(), [&asked](const QString&) {
            ++asked;
            return false;
        });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(second.receipt.outcome, ReceiveResult::Outcome::Duplicate);
    EXPECT_TRUE(second.removed);
    EXPECT_EQ(remote(), QStringList{});
    EXPECT_FALSE(headerOf(receivedId(2)));
}

}  // namespace test_purchaseexchange

namespace test_purchaseexchange {

// The sender replaced the pair (answering "Da") after this shop fetched it: the receipt
// is of the pair fetched, the new pair stays on the server and is said, and is received
// with the next fetch.
TEST_F(PurchaseExchangeTest, APairReplacedAfterTheFetchStaysOnTheServerAndIsSaid)
{
    start();
    ASSERT_EQ(send(kSource).answer, SendAnswer::Sent);
    PairExchange pair(settings(), receiver_.path());
    ASSERT_EQ(pair.fetch(context_.data()).answer, FetchAnswer::Fetched);
    // Puts receipt 6's pair in place of the one already fetched; the local copy in receiver_ is
    // still that of kSource.
    ASSERT_EQ(send(6, true).answer, SendAnswer::Sent);
    const exchange::CloudReceipt r =
        exchange::receiveFetched(context_.data(), pair, receiving(), [](const QString&) { return false; });
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_EQ(r.receipt.lines, 2);  // receipt 5's
    EXPECT_FALSE(r.removed);
    // removed and replaced together say what became of the server's files: here nothing was
    // deleted, because what lay there was no longer the pair received.
    EXPECT_TRUE(r.replaced);
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("nov dokument prenosa"))) << r.removalText.toStdString();
    EXPECT_EQ(remote(), kPair);
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOK.TPS")), sender_.read(QStringLiteral("WDOK.TPS")));
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOKRPOM.TPS")), sender_.read(QStringLiteral("WDOKRPOM.TPS")));
    // The next fetch receives receipt 6's pair and empties the server.
    const exchange::CloudReceipt next = fetchAndReceive();
    ASSERT_EQ(next.receipt.outcome, ReceiveResult::Outcome::Made) << next.receipt.text.toStdString();
    EXPECT_EQ(next.receipt.lines, 1);
    EXPECT_TRUE(next.removed);
    EXPECT_EQ(remote(), QStringList{});
}

// A server that refuses the deletion: the pair stays, and that is said.
TEST_F(PurchaseExchangeTest, ADeletionTheServerRefusesIsSaid)
{
    start({.refuseDeletes = true});
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    const exchange::CloudReceipt r = fetchAndReceive();
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_FALSE(r.removed);
    EXPECT_FALSE(r.replaced);
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("ostal na FTP strežniku"))) << r.removalText.toStdString();
    // Both files must be under their own names again, not under the names they are claimed with,
    // or the next fetch would have to restore them first.
    EXPECT_EQ(remote(), kPair);
}

// A server without SIZE: the pair goes and comes all the same.
TEST_F(PurchaseExchangeTest, AServerWithoutSizeCarriesThePair)
{
    start({.withoutSize = true});
    const exchange::SendResult sent = send();
    ASSERT_EQ(sent.answer, SendAnswer::Sent) << sent.reason.toStdString();
    const exchange::CloudReceipt r = fetchAndReceive();
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_TRUE(r.removed);
    EXPECT_EQ(remote(), QStringList{});
}

}  // namespace test_purchaseexchange

namespace test_purchaseexchange {

// The sender puts a new pair in place while the receiver is comparing the pair it
// received: the receiver has claimed its pair before it compares, so it deletes only
// that, and the new pair stays for the next fetch.
TEST_F(PurchaseExchangeTest, APairTheSenderPutsInPlaceWhileTheReceiverRemovesItsOwnStays)
{
    testsupport::TempFolder arrivals;
    // The server brings the files of this folder in once WDOKRPOM.TPS has been read. The fetch
    // reads that file too, so the folder stays empty until the fetch is over, or the new pair
    // would arrive too early.
    start({.arrivalsAfter = QStringLiteral("WDOKRPOM.TPS"), .arrivals = arrivals.path()});
    ASSERT_EQ(send(kSource).answer, SendAnswer::Sent);
    PairExchange pair(settings(), receiver_.path());
    ASSERT_EQ(pair.fetch(context_.data()).answer, FetchAnswer::Fetched);
    // Receipt 6's pair arrives once the receiver has read the lines on the server.
    ASSERT_TRUE(purchasing::exportReceipt(context_.data(), sourceId(6), purchasing::cloudPaths(arrivals.path())).ok);
    // Read now, because the files leave this folder when they arrive on the server; the check that
    // it is empty afterwards proves that they did.
    const QByteArray header = arrivals.read(QStringLiteral("WDOK.TPS"));
    const QByteArray lines = arrivals.read(QStringLiteral("WDOKRPOM.TPS"));
    const exchange::CloudReceipt r =
        exchange::receiveFetched(context_.data(), pair, receiving(), [](const QString&) { return false; });
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_EQ(testsupport::filesUnder(arrivals.path()), QStringList{});  // it did arrive meanwhile
    // The pair received counts as removed although a pair lies on the server: that one is new and
    // must match the bytes read above.
    EXPECT_TRUE(r.removed) << r.removalText.toStdString();
    EXPECT_EQ(remote(), kPair);
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOK.TPS")), header);
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOKRPOM.TPS")), lines);
    const exchange::CloudReceipt next = fetchAndReceive();
    ASSERT_EQ(next.receipt.outcome, ReceiveResult::Outcome::Made) << next.receipt.text.toStdString();
    EXPECT_EQ(next.receipt.lines, 1);  // receipt 6's
    EXPECT_EQ(remote(), QStringList{});
}

// The sender had put only its new lines in place when the receiver removed its pair
// (its header comes next): the header received goes, the new lines go back.
TEST_F(PurchaseExchangeTest, OfAPairHalfReplacedOnlyTheFileReceivedGoes)
{
    start();
    ASSERT_EQ(send(kSource).answer, SendAnswer::Sent);
    PairExchange pair(settings(), receiver_.path());
    ASSERT_EQ(pair.fetch(context_.data()).answer, FetchAnswer::Fetched);
    testsupport::TempFolder other;
    ASSERT_TRUE(purchasing::exportReceipt(context_.data(), sourceId(6), purchasing::cloudPaths(other.path())).ok);
    // Only the lines are replaced and the header on the server is still the one fetched, as it
    // would be between the sender's two uploads.
    root_.write(QStringLiteral("prenos/WDOKRPOM.TPS"), other.read(QStringLiteral("WDOKRPOM.TPS")));
    const exchange::CloudReceipt r =
        exchange::receiveFetched(context_.data(), pair, receiving(), [](const QString&) { return false; });
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    // One file of the two was new, so the pair as a whole is not reported as removed, even though
    // the header received is gone.
    EXPECT_FALSE(r.removed);
    EXPECT_TRUE(r.replaced);
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("nov dokument prenosa"))) << r.removalText.toStdString();
    EXPECT_EQ(remote(), QStringList{QStringLiteral("WDOKRPOM.TPS")});
    EXPECT_EQ(root_.read(QStringLiteral("prenos/WDOKRPOM.TPS")), other.read(QStringLiteral("WDOKRPOM.TPS")));
}

// Only the header could be deleted: the lines file goes back under its name, and the
// message names it.
TEST_F(PurchaseExchangeTest, WhenOneFileOfThePairCouldNotBeRemovedTheMessageNamesIt)
{
    // Given without its ending, as the deletion is asked for while the file bears its claimed
    // name, which has more before and after it.
    start({.refuseDeletesOf = QStringLiteral("WDOKRPOM")});
    ASSERT_EQ(send().answer, SendAnswer::Sent);
    const exchange::CloudReceipt r = fetchAndReceive();
    ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
    EXPECT_FALSE(r.removed);
    EXPECT_FALSE(r.replaced);
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("le datoteka WDOK.TPS"))) << r.removalText.toStdString();
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("datoteka WDOKRPOM.TPS je ostala"))) << r.removalText.toStdString();
    EXPECT_TRUE(r.removalText.contains(QStringLiteral("prevzem št. 1"))) << r.removalText.toStdString();
    // The header is deleted and the lines are back under their own name; no claim is left.
    EXPECT_EQ(remote(), QStringList{QStringLiteral("WDOKRPOM.TPS")});
}

// A receiver that stopped between claiming a pair and deleting it left the claims; the
// next fetch gives them back under their names, unless the sender has put a newer file
// there meanwhile, which the older claim then makes way for. Upload temporaries stay.
TEST_F(PurchaseExchangeTest, ClaimsLeftOnTheServerAreGivenBackByTheNextFetch)
{
    start();
    // A claim's name is a dot, the file's name, a hexadecimal mark and .claim. Both files carry
    // the same mark, as one receiver's claim of one pair.
    const QString claimed[] = {QStringLiteral("prenos/.WDOK.TPS.c0ffee.claim"),
                               QStringLiteral("prenos/.WDOKRPOM.TPS.c0ffee.claim")};
    // Differs from the header's claim in its ending alone, so the ending has to decide that this
    // file is left alone.
    const QString temporary = QStringLiteral("prenos/.WDOK.TPS.c0ffee.part");
    for (const bool newerSent : {false, true}) {
        SCOPED_TRACE(newerSent ? "a newer pair sent since" : "nothing sent since");
        ASSERT_EQ(send(kSource, true).answer, SendAnswer::Sent);
        // Renaming on the disk puts the server into the state of a receiver that stopped after
        // claiming.
        ASSERT_TRUE(QFile::rename(root_.file(QStringLiteral("prenos/WDOK.TPS")), root_.file(claimed[0])));
        ASSERT_TRUE(QFile::rename(root_.file(QStringLiteral("prenos/WDOKRPOM.TPS")), root_.file(claimed[1])));
        if (newerSent) {
            // Sent without leave to replace, and still accepted: files that are claimed do not
            // count as an unfetched pair.
            ASSERT_EQ(send(6).answer, SendAnswer::Sent);
        }
        root_.write(temporary, "x");
        const exchange::CloudReceipt r = fetchAndReceive(true);
        ASSERT_EQ(r.receipt.outcome, ReceiveResult::Outcome::Made) << r.receipt.text.toStdString();
        // Two lines are kSource's, so the claims were given back and fetched; one line is receipt
        // 6's, so the newer pair went before the older claims.
        EXPECT_EQ(r.receipt.lines, newerSent ? 1 : 2);
        EXPECT_TRUE(r.removed) << r.removalText.toStdString();
        // In both rounds the claims are gone and the upload's temporary is what remains.
        EXPECT_EQ(remote(), QStringList{QStringLiteral(".WDOK.TPS.c0ffee.part")});
        QFile::remove(root_.file(temporary));
    }
}

}  // namespace test_purchaseexchange
