// The posting rule of every variant, as a table: request, stock record found or
// missing, stock sign; then what the table cannot show (a product change, a line
// changed by another window, notes that refuse, the stored sign and cost).

#include "postingfixture.h"

namespace test_posting {

using namespace stocktest;

// Posts document lines through the fixture's posting object and compares the stock record and the
// stored lines with figures worked out by hand. The table cases prepare a stock record and perhaps
// a stored line, edit the line buffer, post once and read both back. The tests after it use the
// same fixture for refusals, product changes, transactions and reserved line numbers. They share
// one rule: a line and its stock movement are written together or not at all, so a refused posting
// must leave the figures as they were.
struct StoredLine {
    const char* quantity;
    const char* cost;
    const char* sign;
    const char* discount = "0";
};

// One posting with its starting state and its result. Numbers are kept as text and turned into
// decimals when the case runs, so 10.4 or 19.99 is compared exactly. A delete uses neither the
// quantity, cost and discount of the line now nor the stored cost and sign, since no line is left
// to compare; those entries merely fill the row.
struct Case {
    const char* name;
    PostingVariant variant;
    PostingRequest request;
    const char* sign;                       // the context's
    std::optional<Figures> start;           // nothing: no stock record
    std::optional<StoredLine> before;       // the stored line (change, delete)
    const char* quantity;                   // the line now (add, change)
    const char* cost;
    const char* discount;
    Figures expected;
    const char* storedCost;                 // the line's cost price afterwards (add, change)
    const char* storedSign;
};

// The order is quantity, stock value, last price; the average cost is not held but follows as
// value / quantity.
Figures F(const char* q, const char* v, const char* p)
{
    return {D(q), D(v), D(p)};
}

using V = PostingVariant;
using R = PostingRequest;

// A change first takes back the stored line at its own cost, then posts the new one at the average
// that results. From 5 pieces worth 50, taking back 5 at 10 gives 10 worth 100, and posting 7 at
// 10 leaves 3 worth 30. A receipt values at the price less discount, so 3 less 10 % becomes the
// last price 2.7. When the quantity reaches zero the value is cleared: deleting 10 at 2 from a
// value of 21 would leave 1, but 0 is expected.
const Case kCases[] = {
    // The delivery-note line form: the average, stored on the line.
    {"line form add", V::LineForm, R::Add, "-", F("10", "100", "8"), {}, "5", "0", "0", F("5", "50", "8"), "10", "-"},
    {"line form change", V::LineForm, R::Change, "-", F("5", "50", "8"), StoredLine{"5", "10", "-"}, "7", "10", "0",
     F("3", "30", "8"), "10", "-"},
    {"line form delete at the line's own cost", V::LineForm, R::Delete, "-", F("3", "30", "8"),
     StoredLine{"5", "12", "-"}, "5", "12", "0", F("8", "90", "8"), "12", "-"},
    {"line form to exactly zero clears the value", V::LineForm, R::Add, "-", F("5", "52", "8"), {}, "5", "0", "0",
     F("0", "0", "8"), "10.4", "-"},
    {"line form add, no record: from zero", V::LineForm, R::Add, "-", {}, {}, "5", "0", "0", F("-5", "0", "0"), "0",
     "-"},
    {"line form delete, no record: stock comes back", V::LineForm, R::Delete, "-", {}, StoredLine{"5", "12", "-"},
     "5", "12", "0", F("5", "60", "0"), "12", "-"},
    {"line form change, no record: the whole change", V::LineForm, R::Change, "-", {}, StoredLine{"5", "10", "-"},
     "7", "10", "0", F("-2", "50", "0"), "0", "-"},
    {"line form with sign +", V::LineForm, R::Add, "+", F("10", "100", "8"), {}, "5", "0", "0", F("15", "150", "8"),
     "10", "+"},
    {"line form with no sign leaves the figures", V::LineForm, R::Add, "", F("10", "100", "8"), {}, "5", "0", "0",
     F("10", "100", "8"), "10", ""},
    {"line form: quantity 0 with a value prices at the last price", V::LineForm, R::Add, "-", F("0", "50", "9"), {},
     "2", "0", "0", F("-2", "32", "9"), "9", "-"},
    {"line form: negative stock with a value prices at the last price", V::LineForm, R::Add, "-",
     F("-5", "40", "6"), {}, "2", "0", "0", F("-7", "28", "6"), "6", "-"},
    {"reversal with the stored sign", V::LineForm, R::Delete, "-", F("10", "100", "8"), StoredLine{"4", "10", "+"},
     "4", "10", "0", F("6", "60", "8"), "10", "+"},
    // A copy: the average of the day, stored on the line, whatever cost the source had.
    {"copy", V::Copy, R::Add, "-", F("10", "100", "8"), {}, "4", "12.5", "0", F("6", "60", "8"), "10", "-"},
    {"copy, no record", V::Copy, R::Add, "-", {}, {}, "4", "12.5", "0", F("-4", "0", "0"), "0", "-"},
    {"copy with no sign", V::Copy, R::Add, "", F("10", "100", "8"), {}, "4", "12.5", "0", F("10", "100", "8"), "10",
     ""},
    // Terminal readings: always "-".
    {"terminal import", V::TerminalImport, R::Add, "+", F("10", "100", "8"), {}, "3", "9", "0", F("7", "70", "8"),
     "10", "-"},
    {"terminal import replacing a line", V::TerminalImport, R::Change, "-", F("7", "70", "8"),
     StoredLine{"3", "10", "-"}, "5", "10", "0", F("5", "50", "8"), "10", "-"},
    {"terminal import, no record: the net cost", V::TerminalImport, R::Add, "-", {}, {}, "3", "2", "10",
     F("-3", "-5.4", "1.8"), "1.8", "-"},
    // A cancelling note: negative quantities, the average to 2 places.
    {"cancelling note", V::CancellingNote, R::Add, "-", F("5", "50", "8"), {}, "-5", "12", "0", F("10", "100", "8"),
     "10", "-"},
    {"cancelling note, no record: the returned quantity", V::CancellingNote, R::Add, "-", {}, {}, "-5", "12", "0",
     F("5", "60", "12"), "12", "-"},
    {"cancelling note at 2 places", V::CancellingNote, R::Add, "-", F("3", "10", "8"), {}, "-3", "0", "0",
     F("6", "19.99", "8"), "3.33", "-"},
    {"cancelling note: quantity 0 with a value", V::CancellingNote, R::Add, "-", F("0", "50", "7"), {}, "-2", "0",
     "0", F("2", "64", "7"), "7", "-"},
    {"cancelling note: negative stock, positive value", V::CancellingNote, R::Add, "-", F("-5", "40", "6"), {}, "-2",
     "0", "0", F("-3", "52", "6"), "6", "-"},
    // A note from a pro-forma: always "-".
    {"pro-forma note", V::ProformaNote, R::Add, "+", F("10", "125", "8"), {}, "4", "0", "0", F("6", "75", "8"),
     "12.5", "-"},
    // Receipts: the net purchase price, which becomes the last price.
    {"receipt into an empty warehouse", V::Receipt, R::Add, "+", {}, {}, "10", "2", "0", F("10", "20", "2"), "2",
     "+"},
    {"receipt change", V::Receipt, R::Change, "+", F("10", "20", "2"), StoredLine{"10", "2", "+"}, "12", "2.5", "0",
     F("12", "30", "2.5"), "2.5", "+"},
    {"receipt delete to zero", V::Receipt, R::Delete, "+", F("10", "21", "2"), StoredLine{"10", "2", "+"}, "10", "2",
     "0", F("0", "0", "2"), "2", "+"},
    {"receipt at 100 % discount", V::Receipt, R::Add, "+", F("10", "20", "2"), {}, "5", "3", "100",
     F("15", "20", "0"), "3", "+"},
    {"receipt with no sign still sets the last price", V::Receipt, R::Add, "", {}, {}, "5", "3", "10",
     F("0", "0", "2.7"), "3", ""},
    {"receipt delete, no record", V::Receipt, R::Delete, "+", {}, StoredLine{"5", "2", "+"}, "5", "2", "0",
     F("-5", "-10", "2"), "2", "+"},
    {"receipt with sign -", V::Receipt, R::Add, "-", F("10", "20", "2"), {}, "4", "2", "0", F("6", "12", "2"), "2",
     "-"},
};

// Takes the stock fixture and the table parameter together, so every case gets a fresh fixture and
// starts from its own data.
class PostingTableTest : public PostingTest, public ::testing::WithParamInterface<Case> {};

// The order matters: the stock record and the stored line must exist before the buffer is edited,
// because a change or delete is posted against what storeLine wrote.
TEST_P(PostingTableTest, MovesTheStockRecordAsTheVariantSays)
{
    const Case& c = GetParam();
    if (c.start)
        setStock(kA, *c.start);
    // Receipts are posted on a document with mark N, other variants on one with mark I. The same
    // mark has to reach the header, the line, the context and the final lookup, or the posting and
    // the check would concern different documents.
    const bool receipt = c.variant == V::Receipt;
    const QString mark = receipt ? QStringLiteral("N") : QStringLiteral("I");
    if (receipt)
        addHeader(kNote, mark);
    if (c.before)
        storeLine(kA, D(c.before->quantity), D(c.before->cost), QString::fromUtf8(c.before->sign),
                  D(c.before->discount), 1, kNote, mark);
    // A change overwrites three fields in the line that storeLine left in the buffer, so its
    // product and number stay those of the stored line. A delete enters neither branch and posts
    // that line as it stands.
    if (c.request == R::Add) {
        fillLine(kA, D(c.quantity), D(c.cost), D(c.discount), c.variant == V::TerminalImport || c.variant == V::Copy ? 1 : 0,
                 kNote, mark);
    } else if (c.request == R::Change) {
        line().setDecimal(u"KOLICINA", D(c.quantity));
        line().setDecimal(u"NABAVNACENA", D(c.cost));
        line().setDecimal(u"POPUSTIRABATI", D(c.discount));
    }

    const PostingResult result = posting_.post(c.request, c.variant, context(QString::fromUtf8(c.sign), mark));
    ASSERT_TRUE(result.ok()) << testing::PrintToString(shown().size() ? shown().front().second.toStdString() : "");
    // Compared as an optional, so a stock record that was never created shows up as a failed
    // expectation instead of an access to an empty value.
    EXPECT_EQ(stockOf(kA), std::optional<Figures>(c.expected));
    const auto stored = storedLines(kNote, mark);
    if (c.request == R::Delete) {
        EXPECT_TRUE(stored.empty());
    } else {
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored.front().decimal(u"KOLICINA"), D(c.quantity));
        EXPECT_EQ(stored.front().decimal(u"NABAVNACENA"), D(c.storedCost));
        EXPECT_EQ(stored.front().text(u"PROMETNAZALOGO"), QString::fromUtf8(c.storedSign));
    }
    // Posting stays silent even where the stock ends below zero, as in the case that goes from no
    // record to -5.
    EXPECT_TRUE(messages_.shown().empty());
}

// The case names become part of the test names, where GoogleTest does not accept spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Variants, PostingTableTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // Each other character turns into an underscore, so "copy, no record" becomes
    // "copy__no_record". Case names must therefore differ in more than punctuation, because
    // GoogleTest rejects duplicate names. The cast is needed because isalnum is undefined for
    // negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Receipt is included because it sets the last price even with no sign; for a service not even
// that may create a stock record. The lines themselves are still stored, hence the two at the end.
TEST_F(PostingTest, AServiceLinePostsNothingNotEvenTheLastPrice)
{
    for (const V variant : {V::LineForm, V::Receipt}) {
        fillLine(kService, D("5"), D("3"));
        ASSERT_TRUE(posting_.post(R::Add, variant, context(QStringLiteral("+"))).ok());
        EXPECT_EQ(stockOf(kService), std::nullopt);
    }
    EXPECT_EQ(storedLines().size(), 2u);
}

// The old product gets its 5 pieces back at the stored cost of 10, which gives 10 worth 100. The
// new one gives up 4 at its own average, 30 / 10 = 3, which leaves 6 worth 18. The line must end
// with cost 3, not with the 10 it carried for the old product.
TEST_F(PostingTest, AProductChangeReversesOnTheOldRecordAndPostsOnTheNew)
{
    setStock(kA, F("5", "50", "8"));
    setStock(kB, F("10", "30", "2"));
    storeLine(kA, D("5"), D("10"), QStringLiteral("-"));
    line().setText(u"EAN", kB);
    line().setDecimal(u"KOLICINA", D("4"));
    ASSERT_TRUE(posting_.post(R::Change, V::LineForm, context(QStringLiteral("-"))).ok());
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    EXPECT_EQ(stockOf(kB), F("6", "18", "2"));
    EXPECT_EQ(storedLines().front().decimal(u"NABAVNACENA"), D("3"));
}

// The buffer still holds the line as read, with quantity 5, while the stored one now says 6.
// Posting the 7 would take back 5 pieces that are no longer what the line records, so the stock
// and the other window's 6 must both survive.
TEST_F(PostingTest, AChangeAfterAnotherWindowChangedTheLineIsRefused)
{
    setStock(kA, F("5", "50", "8"));
    storeLine(kA, D("5"), D("10"), QStringLiteral("-"));
    {
        // A second data context plays the other window; its update does not touch the buffer of
        // the line under test.
        DataContext other(env_);
        FileAccess& f = *other.file(u"DOKPROME");
        ASSERT_EQ(f.open(), Status::Ok);
        // Copying the line supplies the key fields for the fetch, which then loads the stored
        // record before the quantity is altered.
        f.record() = line();
        ASSERT_EQ(f.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC"), Status::Ok);
        f.record().setDecimal(u"KOLICINA", D("6"));
        ASSERT_EQ(f.update(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }
    line().setDecimal(u"KOLICINA", D("7"));
    const PostingResult result = posting_.post(R::Change, V::LineForm, context(QStringLiteral("-")));
    EXPECT_EQ(result.outcome, PostingOutcome::Refused);
    EXPECT_EQ(stockOf(kA), F("5", "50", "8"));
    EXPECT_EQ(storedLines().front().decimal(u"KOLICINA"), D("6"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown().front().title, platform::data::fileMessageTitle(platform::data::FileMessage::RecordChanged));
}

// Note 2 is refused because its header is marked as invoiced. Note 3 is not invoiced, but its date
// 70000 falls within the period closed up to 75000 in the warehouse record. The two refusals
// differ in title and text, and neither may store a line or move the stock.
TEST_F(PostingTest, AnInvoicedOrClosedNoteRefusesWithTheFormsMessage)
{
    addHeader(2, QStringLiteral("I"), 1);
    addHeader(3, QStringLiteral("I"), 0, 70000);
    {
        DataContext other(env_);
        FileAccess& f = *other.file(u"SFENOTE");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().setInteger(u"ENOTA", kUnit);
        ASSERT_EQ(f.fetch(u"SFENOTE:ENOTAKLJUC"), Status::Ok);
        f.record().setInteger(u"PROMETZAKLJUCENDODATUMA", 75000);
        ASSERT_EQ(f.update(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }
    setStock(kA, F("10", "100", "8"));
    const struct {
        int note;
        const char* title;
        const char* text;
    } cases[] = {{2, "", "Ne moreš popravljati fakturirane dobavnice"},
                 {3, "OBVESTILO", "Dokument je že zaključen, |zato postavk ne moreš popravljati !"}};
    for (const auto& c : cases) {
        messages_.clear();
        fillLine(kA, D("5"), {}, {}, 0, c.note);
        EXPECT_EQ(posting_.post(R::Add, V::LineForm, context(QStringLiteral("-"))).outcome, PostingOutcome::Refused);
        EXPECT_TRUE(storedLines(c.note).empty());
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QString::fromUtf8(c.title), QString::fromUtf8(c.text)}}));
    }
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
}

// The X is a value the data layer does not accept in this field, so writing the line fails. The
// outcome differs from a refusal by the posting rules, the layer's own message is shown, and the
// stock must not move without its line.
TEST_F(PostingTest, ALineTheLayerRefusesPostsNothing)
{
    setStock(kA, F("10", "100", "8"));
    fillLine(kA, D("5"));
    line().setText(u"BLAGOALISTORITEV", QStringLiteral("X"));
    EXPECT_EQ(posting_.post(R::Add, V::LineForm, context(QStringLiteral("-"))).outcome, PostingOutcome::LineNotWritten);
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    EXPECT_EQ(titles(), std::vector<QString>{platform::data::fileMessageTitle(platform::data::FileMessage::ValueError)});
}

// A successful post is not final while the caller's transaction is open: the rollback takes away
// both the line and the stock movement. The second round then starts again from 10 worth 100 and,
// once committed, leaves 5 worth 50.
TEST_F(PostingTest, PostingJoinsTheCallersTransaction)
{
    setStock(kA, F("10", "100", "8"));
    {
        DataContext::Transaction tx(data_);
        fillLine(kA, D("5"));
        ASSERT_TRUE(posting_.post(R::Add, V::LineForm, context(QStringLiteral("-"))).ok());
        tx.rollback();
    }
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
    EXPECT_TRUE(storedLines().empty());
    {
        DataContext::Transaction tx(data_);
        fillLine(kA, D("5"));
        ASSERT_TRUE(posting_.post(R::Add, V::LineForm, context(QStringLiteral("-"))).ok());
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(stockOf(kA), F("5", "50", "8"));
}

// A caller that writes a document's lines in its own transaction has the header read
// with the first line only: the next transaction reads it again (another station may
// have invoiced the note in between), and the warehouse's closed period is read for
// every line.
TEST_F(PostingTest, AHeaderReadOnceServesOnlyItsTransactionAndTheWarehouseIsReadForEveryLine)
{
    // From here on the header may be reused within a transaction, which is what the three
    // transactions below put to the test.
    posting_.readHeaderOnce(true);
    const auto post = [&](const QString& ean) {
        fillLine(ean, D("1"), D("2"));
        return posting_.post(R::Add, V::Receipt, context(QStringLiteral("+"))).outcome;
    };
    // Taken from the same data context as the posting, so the closing date is changed inside the
    // open transaction and the next line must already see it.
    FileAccess& units = *data_.file(u"SFENOTE");
    ASSERT_EQ(units.open(), Status::Ok);
    {
        DataContext::Transaction tx(data_);
        ASSERT_EQ(post(kA), PostingOutcome::Posted);
        units.record().clear();
        units.record().setInteger(u"ENOTA", kUnit);
        ASSERT_EQ(units.fetch(u"SFENOTE:ENOTAKLJUC"), Status::Ok);
        units.record().setInteger(u"PROMETZAKLJUCENDODATUMA", 80000);
        ASSERT_EQ(units.update(), Status::Ok);
        EXPECT_EQ(post(kB), PostingOutcome::Refused);
        // Undoes the closing date along with the first line; otherwise the posting in the next
        // transaction would be refused as well.
        tx.rollback();
    }
    ASSERT_EQ(units.close(), Status::Ok);
    EXPECT_TRUE(storedLines().empty());
    // Drops the closed-period message so that the final comparison sees just the refusal for the
    // invoiced note.
    messages_.clear();
    {
        DataContext::Transaction tx(data_);
        ASSERT_EQ(post(kA), PostingOutcome::Posted);
        ASSERT_TRUE(tx.commit());
    }
    {
        // The header is changed through another context after the commit, so a copy remembered
        // from the previous transaction would still show the note as not invoiced.
        DataContext other(env_);
        FileAccess& f = *other.file(u"ADOKUMENT");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().clear();
        DocumentId{QStringLiteral("V"), kUnit, QStringLiteral("I"), kKind, kNote}.setInto(f.record());
        ASSERT_EQ(f.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC"), Status::Ok);
        f.record().setInteger(u"PRENOSNARACUN", 1);
        ASSERT_EQ(f.put(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }
    {
        // The refusal proves that the header was read anew: with the old copy, kB would have been
        // posted like kA before it.
        DataContext::Transaction tx(data_);
        EXPECT_EQ(post(kB), PostingOutcome::Refused);
        tx.rollback();
    }
    EXPECT_EQ(storedLines().size(), 1u);
    // One receipt of 1 piece at 2 remains, the committed one; the earlier posting of kA was rolled
    // back and adds nothing.
    EXPECT_EQ(stockOf(kA), F("1", "2", "2"));
    EXPECT_EQ(stockOf(kB), std::nullopt);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QString(), QStringLiteral("Ne moreš popravljati fakturirane dobavnice")}}));
}

// Reserving fixes the line number before the posting, and the posting must store the line under
// that number instead of taking another. The quantity is raised from 1 to 2 in between, and the
// stock falls by 2 at 10 to 8 worth 80, so what counts is the buffer at the time of posting, not
// at the reservation.
TEST_F(PostingTest, ALineAddedThroughItsReservationKeepsItsNumber)
{
    setStock(kA, F("10", "100", "8"));
    fillLine(kA, D("1"));
    ASSERT_EQ(lines().prime(platform::data::Priming::KeepBuffer), Status::Ok);  // as the form reserves it
    const auto number = line().integer(u"POSTAVKADOKUMENTA");
    EXPECT_EQ(number, 1);
    line().setDecimal(u"KOLICINA", D("2"));
    ASSERT_TRUE(posting_.post(R::Add, V::LineForm, context(QStringLiteral("-"))).ok());
    const auto stored = storedLines();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().integer(u"POSTAVKADOKUMENTA"), number);
    EXPECT_EQ(stockOf(kA), F("8", "80", "8"));
}

}  // namespace test_posting
