// Numbers of new headers: notes per sales type, warehouse, mark and kind, DOK:ID over
// all headers, invoices per sales type, mark and kind across warehouses; all taken in
// the transaction that adds the header, also by two processes at once; the proposal of
// the transfer windows stays a proposal.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include <QProcess>

#include "delivery/documentcontext.h"
#include "delivery/noterecords.h"
#include "delivery/numbering.h"
#include "dictionary/dictionary.h"
#include "invoices/invoicerecords.h"
#include "platform/data/fileaccess.h"
#include "shell/globals.h"
#include "support/datafolder.h"
#include "support/forwardingstore.h"
#include "worker.h"

namespace test_numbering {

using delivery::NoteContext;
using delivery::NoteId;
using invoices::InvoiceId;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Status;

// The four arguments are what a number series depends on in these tests: equal arguments count on
// in one series, and a change in any one of them starts another. What isn't set here keeps the
// default of NoteContext.
NoteContext noteContext(const char* sales, std::uint16_t unit, const char* mark, std::uint16_t kind)
{
    NoteContext c;
    c.vrstaProdaje = QString::fromUtf8(sales);
    c.enota = unit;
    c.oznakaDokumenta = QString::fromUtf8(mark);
    c.vrstaPrometa = kind;
    return c;
}

// The fiscal numbering mode every header must hold.
const delivery::FiscalMarks kMarks{QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")};

// The last part, the number, is 0 because a proposal is asked for a series and not for one note in
// it. A test that needs a certain note sets STEVILKADOKUMENTA itself after setInto.
NoteId identityOf(const NoteContext& c)
{
    return {c.vrstaProdaje, c.enota, c.oznakaDokumenta, c.vrstaPrometa, 0};
}

// data_ plays the window under test. addNote and stored work in contexts of their own, so they
// meet it through the stored files and not through its record buffers.
class NumberingTest : public testsupport::DataFolderTest {
protected:
    NumberingTest() : DataFolderTest(dictionary::files()), data_(env_) {}

    // May be called again for a file already in use: it is opened once per context, and its buffer
    // is left as it was. A failed open is recorded with EXPECT, as ASSERT can't be used in a
    // function that returns a value.
    FileAccess& opened(const char16_t* label, DataContext& data)
    {
        FileAccess& f = *data.file(QStringView(label));
        if (!f.isOpen()) {
            EXPECT_EQ(f.open(), Status::Ok);
        }
        return f;
    }

    // A note added by another window: primed (numbered) and completed.
    std::int32_t addNote(const NoteContext& c)
    {
        // A separate context has a separate buffer, so adding a note here can't disturb the record
        // that data_ holds.
        DataContext other(env_);
        FileAccess& dok = opened(u"DOKUMENT", other);
        EXPECT_EQ(delivery::primeNoteHeader(dok, c, kMarks, 1), Status::Ok);
        EXPECT_EQ(dok.insert(), Status::Ok);
        // Taken after the insert, so it is the number the completed header ended with and can be
        // compared with an earlier proposal.
        return std::int32_t(dok.record().integer(u"STEVILKADOKUMENTA"));
    }

    // Every stored value of `field`, in the order of `key`.
    std::vector<std::int64_t> stored(const char16_t* label, const char16_t* key, const char16_t* field)
    {
        // Read through a new context, so the values are those in the file and not what another
        // buffer still holds.
        DataContext reader(env_);
        FileAccess& f = opened(label, reader);
        std::vector<std::int64_t> out;
        // The loop ends at the first status other than Ok. A read that breaks off gives a shorter
        // list, which then fails the comparison with the full series.
        EXPECT_EQ(f.setToStart(QStringView(key)), Status::Ok);
        while (f.next() == Status::Ok)
            out.push_back(f.record().integer(QStringView(field)));
        return out;
    }

    // Starts this test program as a worker (worker.h).
    std::unique_ptr<QProcess> startWorker(const QString& work, const QStringList& arguments)
    {
        // The worker is given this test's folder, so two workers started by one test compete for
        // the same files.
        return testsupport::startWorker(deliverytest::kWorkerVariable, work, folder_.path(), arguments);
    }

    // Returns nothing because ASSERT_TRUE needs a void function; when it fails, it leaves this
    // helper and the calling test still goes on to its own checks. The limit is ten minutes, and a
    // bad exit code is shown with what the worker wrote to standard error.
    static void waitFor(QProcess& p)
    {
        ASSERT_TRUE(p.waitForFinished(600000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // oneTo(3) is 1, 2, 3. Compared with stored numbers in key order, it shows a gap, a repeated
    // number and a missing tail in one check.
    static std::vector<std::int64_t> oneTo(int n)
    {
        std::vector<std::int64_t> v(std::size_t(n), 0);
        std::iota(v.begin(), v.end(), 1);
        return v;
    }

    DataContext data_;
};

TEST_F(NumberingTest, NotesCountPerSalesTypeUnitMarkAndKindAndTheirIdsOverAllHeaders)
{
    struct Case {
        NoteContext context;
        std::int32_t number;
    };
    // Entries three to six each differ from the first in one value, so each begins at 1. The last
    // two return to series begun earlier: V/1/I/31 goes on with 3 although four notes of other
    // series came between, and V/2/I/31 goes on with 2.
    const Case cases[] = {
        {noteContext("V", 1, "I", 31), 1}, {noteContext("V", 1, "I", 31), 2}, {noteContext("V", 2, "I", 31), 1},
        {noteContext("M", 1, "I", 31), 1}, {noteContext("V", 1, "I", 32), 1}, {noteContext("V", 1, "N", 31), 1},
        {noteContext("V", 1, "I", 31), 3}, {noteContext("V", 2, "I", 31), 2},
    };
    FileAccess& dok = opened(u"DOKUMENT", data_);
    std::uint32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context.vrstaProdaje.toStdString() + std::to_string(c.context.enota) +
                     c.context.oznakaDokumenta.toStdString() + std::to_string(c.context.vrstaPrometa));
        ASSERT_EQ(delivery::primeNoteHeader(dok, c.context, kMarks, 100), Status::Ok);
        // Checked before the insert: the number is in the buffer as soon as the header is primed.
        EXPECT_EQ(dok.record().integer(u"STEVILKADOKUMENTA"), c.number);
        // The ID takes no notice of the series and runs from 1 to 8 over the table. The increment
        // may stand inside the check because EXPECT_EQ evaluates its arguments once.
        EXPECT_EQ(dok.record().integer(u"ID"), ++id);
        EXPECT_EQ(NoteId::of(dok.record()), (NoteId{c.context.vrstaProdaje, c.context.enota,
                                                    c.context.oznakaDokumenta, c.context.vrstaPrometa, c.number}));
        ASSERT_EQ(dok.insert(), Status::Ok);
    }
}

// insert isn't called in this test, so the row found in the file at the end was put there by
// primeNoteHeader itself.
TEST_F(NumberingTest, ANewNoteIsPrimedAndAddedAtOnce)
{
    FileAccess& dok = opened(u"DOKUMENT", data_);
    // These differ from kMarks in all three values, which shows that the header takes them from
    // the argument.
    const delivery::FiscalMarks marks{QStringLiteral("B"), QStringLiteral("PE2"), QStringLiteral("BLAG3")};
    const platform::ClockValue now = platform::clockFromTime(8, 3, 7);
    ASSERT_EQ(delivery::primeNoteHeader(dok, noteContext("V", 1, "I", 31), marks, now), Status::Ok);
    const auto& r = dok.record();
    EXPECT_EQ(r.integer(u"URAZAPISA"), now);
    EXPECT_TRUE(r.decimal(u"TECAJVALUTE").isZero());
    EXPECT_EQ(r.text(u"NACINDODELJEVANJASTEVILK").trimmed(), u"B");
    EXPECT_EQ(r.text(u"OZNAKAPOSLOVNIPROSTOR").trimmed(), u"PE2");
    EXPECT_EQ(r.text(u"OZNAKANAPRAVE").trimmed(), u"BLAG3");
    EXPECT_EQ(r.text(u"STATUSPARTNERJA"), u"D");
    EXPECT_EQ(r.text(u"LETONALOGA"), QString::number(platform::yearOf(platform::today())));
    // The reservation is stored before the form is completed.
    EXPECT_EQ(stored(u"DOKUMENT", u"DOK:IDKLJUC", u"STEVILKADOKUMENTA"), std::vector<std::int64_t>{1});
}

// Both workers are started before either is waited for. Waiting for the first before starting the
// second would run them in turn and prove nothing about two processes at once.
TEST_F(NumberingTest, TwoProcessesAddingNotesOfOneKindTakeDistinctNumbersWithoutGaps)
{
    constexpr int kEach = 150;
    auto first = startWorker(QStringLiteral("notes"), {QString::number(kEach)});
    auto second = startWorker(QStringLiteral("notes"), {QString::number(kEach)});
    waitFor(*first);
    waitFor(*second);
    // Which process took which number is left open; with 150 notes each, the series must be
    // exactly 1 to 300.
    EXPECT_EQ(stored(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", u"STEVILKADOKUMENTA"), oneTo(2 * kEach));
    // The IDs are a count of their own and are checked through their own key, so a fault in one
    // count isn't hidden by the other.
    EXPECT_EQ(stored(u"DOKUMENT", u"DOK:IDKLJUC", u"ID"), oneTo(2 * kEach));
}

TEST_F(NumberingTest, InvoicesOfOneKindInTwoWarehousesShareOneSeriesWithoutGaps)
{
    constexpr int kEach = 150;
    // This worker takes the warehouse first and then the count, while the notes worker takes a
    // count alone.
    auto first = startWorker(QStringLiteral("invoices"), {QStringLiteral("1"), QString::number(kEach)});
    auto second = startWorker(QStringLiteral("invoices"), {QStringLiteral("2"), QString::number(kEach)});
    waitFor(*first);
    waitFor(*second);
    EXPECT_EQ(stored(u"RACUNI", u"RACUNI:STEVILKAKLJUC", u"STEVILKADOKUMENTA"), oneTo(2 * kEach));
    // The unbroken series doesn't say who wrote it. Counting ENOTA shows that each warehouse gave
    // its 150 invoices.
    const auto units = stored(u"RACUNI", u"RACUNI:STEVILKAKLJUC", u"ENOTA");
    EXPECT_EQ(std::count(units.begin(), units.end(), 1), kEach);
    EXPECT_EQ(std::count(units.begin(), units.end(), 2), kEach);
}

TEST_F(NumberingTest, TheFirstInvoiceOfAKindIsOneWhateverOtherKindsHold)
{
    FileAccess& racuni = opened(u"RACUNI", data_);
    shell::Globals settings;
    settings.Stevilcenje = "C";
    // The 0 is the number in the identity, left open for the numbering to fill. The result is read
    // after the insert, so the checks below compare what the added invoice holds. Note the order
    // of the arguments: kind before unit.
    const auto prime = [&](const char* sales, std::uint16_t kind, std::uint16_t unit) {
        EXPECT_EQ(invoices::primeInvoiceHeader(racuni, {QString::fromUtf8(sales), QStringLiteral("F"), kind, 0}, unit,
                                               settings),
                  Status::Ok);
        EXPECT_EQ(racuni.insert(), Status::Ok);
        return racuni.record().integer(u"STEVILKADOKUMENTA");
    };
    // Leaves kind 51 at 7 and kind 52 at 3. The last number of a kind has to be found between its
    // neighbours in the key: kinds 50 and 53 must not go on from these, while 52 and 51 go on with
    // 4 and 8 from other warehouses.
    for (int i = 0; i < 7; ++i)
        prime("V", 51, 1);
    for (int i = 0; i < 3; ++i)
        prime("V", 52, 1);
    EXPECT_EQ(prime("V", 53, 2), 1);  // a new kind, after both others in the key
    EXPECT_EQ(prime("V", 50, 2), 1);  // a new kind, before them
    EXPECT_EQ(prime("M", 51, 1), 1);  // another sales type
    EXPECT_EQ(prime("V", 52, 2), 4);  // another warehouse continues the kind's series
    EXPECT_EQ(prime("V", 51, 3), 8);

    // A header built whole takes its number when added, whatever its buffer held.
    racuni.record().clear();
    // 999 is a number that no invoice here has. Ending with 1 shows that the insert replaced it,
    // and neither kept it nor counted on from it.
    InvoiceId{QStringLiteral("V"), QStringLiteral("F"), 54, 999}.setInto(racuni.record());
    racuni.record().setInteger(u"ENOTA", 1);
    racuni.record().setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    racuni.record().setText(u"NACINPLACILA", QStringLiteral("B"));
    racuni.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
    ASSERT_EQ(racuni.insert(), Status::Ok);
    EXPECT_EQ(racuni.record().integer(u"STEVILKADOKUMENTA"), 1);
}

TEST_F(NumberingTest, TheProposalIsTheNumberAfterTheLastOfItsIdentity)
{
    const NoteContext target = noteContext("V", 1, "N", 13);
    // An empty file.
    auto proposal = delivery::proposeDocumentNumber(data_, identityOf(target));
    EXPECT_EQ(proposal.number, 1);
    // The number and the ID are proposed apart: the first follows the series, the second follows
    // the headers of the whole file.
    EXPECT_EQ(proposal.id, 1u);

    // Documents of other identities on both sides of it in the key.
    for (const NoteContext& other : {noteContext("V", 1, "N", 12), noteContext("V", 1, "N", 14),
                                     noteContext("V", 0, "N", 13), noteContext("V", 2, "N", 13),
                                     noteContext("M", 1, "N", 13), noteContext("V", 1, "I", 13)})
        for (int i = 0; i < 9; ++i)
            addNote(other);
    proposal = delivery::proposeDocumentNumber(data_, identityOf(target));
    EXPECT_EQ(proposal.number, 1);
    // Six other series of nine notes make 54 headers, so the next ID is 55, while the series asked
    // for is still empty and starts at 1.
    EXPECT_EQ(proposal.id, 55u);

    for (int i = 0; i < 7; ++i)
        addNote(target);
    proposal = delivery::proposeDocumentNumber(data_, identityOf(target));
    EXPECT_EQ(proposal.number, 8);
    // Now 54 + 7 = 61 headers exist, seven of them in the series: number 8 and ID 62.
    EXPECT_EQ(proposal.id, 62u);
    // A series with no notes is an ordinary answer and warns nobody, unlike a read that fails.
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(NumberingTest, TheProposalStaysAProposalAndLeavesTheWindowsBufferAlone)
{
    const NoteContext target = noteContext("V", 1, "N", 13);
    for (int i = 0; i < 3; ++i)
        addNote(target);
    FileAccess& dok = opened(u"DOKUMENT", data_);
    identityOf(target).setInto(dok.record());
    // Set after setInto, since the identity carries the number 0. The fetch then puts the window
    // on note 2, in the middle of 1 to 3, where a proposal that moved the buffer to the last note
    // would show.
    dok.record().setInteger(u"STEVILKADOKUMENTA", 2);
    ASSERT_EQ(dok.fetch(u"DOK:ENOTASTEVILKAKLJUC"), Status::Ok);
    // A copy, because auto drops the reference. A reference would follow the buffer and compare it
    // with itself below.
    const auto before = dok.record();

    // Asked through data_, the context that dok belongs to, so the lookup has the chance to
    // disturb the window's buffer.
    const auto proposal = delivery::proposeDocumentNumber(data_, identityOf(target));
    EXPECT_EQ(proposal.number, 4);
    EXPECT_EQ(dok.record(), before);

    // Another workstation adds a document meanwhile: the window's header takes the next
    // number when it is added, and shows that one.
    EXPECT_EQ(addNote(target), 4);
    ASSERT_EQ(delivery::primeNoteHeader(dok, target, kMarks, 1), Status::Ok);
    // The proposal was 4, but addNote has taken 4 since, so the header gets 5. The ID is 5 too, as
    // the file holds no other series.
    EXPECT_EQ(dok.record().integer(u"STEVILKADOKUMENTA"), 5);
    EXPECT_EQ(dok.record().integer(u"ID"), 5);
}

// A store whose reads through a key fail while `failing` is set.
class FailingSeeks final : public testsupport::ForwardingStore {
public:
    // The flag is held by reference: the test keeps it, switches it while the store is in use, and
    // must let it live longer than the store.
    FailingSeeks(std::unique_ptr<platform::data::StoreConnection> inner, const std::atomic<bool>& failing)
        : ForwardingStore(std::move(inner)), failing_(failing)
    {
    }
    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        // The inner store isn't called at all, so it has no error to report; the failure is kept
        // here for lastError.
        if (failing_) {
            failed_ = platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk I/O error"));
            return false;
        }
        // Cleared before the call goes on, otherwise lastError would keep returning the old
        // failure once reads work again.
        failed_ = {};
        return ForwardingStore::seek(table, request, out);
    }
    const platform::data::FileError& lastError() const override
    {
        // An error raised here comes before that of the inner store, which is asked when this one
        // is empty.
        return failed_ ? failed_ : ForwardingStore::lastError();
    }

private:
    const std::atomic<bool>& failing_;
    platform::data::FileError failed_;
};

// With four notes stored the right number would be 5. A failed read taken for an empty series
// would give 1, a number already in use.
TEST_F(NumberingTest, AFailedReadIsReportedAndProposesNothingInsteadOfOne)
{
    for (int i = 0; i < 4; ++i)
        addNote(noteContext("V", 1, "N", 13));
    // Declared before the environment and the context, so it is destroyed after the stores that
    // refer to it.
    std::atomic<bool> failing = false;
    platform::data::DataEnvironment failingEnv(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [this, &failing](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // The wrapped connection comes from env_, so the failing context works on the same
            // data that addNote wrote.
            auto inner = env_.connect(error);
            if (!inner)
                return nullptr;
            return std::make_unique<FailingSeeks>(std::move(inner), failing);
        });
    DataContext data(failingEnv);
    // Opened while reads still work, so that the failure meets the proposal's own read and not the
    // opening of the file.
    ASSERT_EQ(data.file(u"DOKUMENT")->open(), Status::Ok);
    failing = true;
    const auto proposal = delivery::proposeDocumentNumber(data, identityOf(noteContext("V", 1, "N", 13)));
    failing = false;
    EXPECT_FALSE(proposal.number.has_value());
    EXPECT_FALSE(proposal.id.has_value());  // not 1, which another header already holds
    // Both values are missing, but the user is told once.
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO");
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(u" Napaka pri branju zadnjega dokumenta dobavnic !| Oznaka: 90 - "))
        << messages_.shown()[0].text.toStdString();
}

}  // namespace test_numbering
