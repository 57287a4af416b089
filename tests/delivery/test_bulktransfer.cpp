// The bulk transfer of delivery notes into invoices: collection and order, one
// transaction per note through the one-note transfer, skipped notes listed, the locking
// step's check of the marks and its cancel, and two runs at once never invoicing a note
// twice.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>

#include "delivery/bulktransfer.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "transferfixture.h"

namespace test_bulktransfer {

using namespace transfertest;
using delivery::BulkMode;
using delivery::BulkOrder;
using delivery::BulkResult;

const platform::DayNumber kUpTo = platform::dayFromCivil(2026, 4, 30);

class BulkTransferTest : public TransferTest {
protected:
    BulkTransferTest()
    {
        partner(25, "Kupec Petindvajset", "D", 0);
        shell::globals().DniValuteFirme = 0;
        shell::globals().OSNOVNAENOTA = 1;
        shell::globals().Stevilcenje = QStringLiteral("C");
        createInvoiceFiles();
    }

    static BulkOrder order(BulkMode mode, std::uint32_t customer = 0)
    {
        BulkOrder o;
        o.doDatuma = kUpTo;
        o.mode = mode;
        o.customer = customer;
        o.invoiceKind = 51;
        o.mainUnit = 1;
        o.marks = {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")};
        return o;
    }
    BulkResult run(const BulkOrder& o) { return delivery::transferNotesInBulk(context_.data(), o); }

    // Three notes of customer 25 and two of customer 100, in both warehouses.
    void fiveNotes()
    {
        noteWithLines(1, 1, 2, 25, kAfter);
        noteWithLines(2, 2, 1, 100, kAfter + 1);
        noteWithLines(1, 3, 3, 25, kAfter + 2);
        noteWithLines(2, 4, 2, 25, kAfter + 3);
        noteWithLines(1, 5, 1, 100, kAfter + 4);
    }
};

TEST_F(BulkTransferTest, SkupnoMakesOneInvoicePerCustomerOrderedByTheCodeAsText)
{
    fiveNotes();
    const BulkResult r = run(order(BulkMode::Skupno));
    EXPECT_EQ(r.transferred, 5);
    EXPECT_EQ(r.invoices, 2);
    EXPECT_TRUE(r.skipped.empty());
    // "100" sorts before "25": customer 100 gets the first number. Both in the main
    // warehouse, dated up to the date, due after the customer's days (contract 30, else 8).
    EXPECT_EQ(sql("SELECT stevilkadokumenta, partner, enota, datumdokumenta, datumvalute, trim(nacinplacila) "
                  "FROM racuni ORDER BY stevilkadokumenta"),
              (QStringList{QStringLiteral("1|100|1|%1|%2|B").arg(kUpTo).arg(kUpTo + 30),
                           QStringLiteral("2|25|1|%1|%2|B").arg(kUpTo).arg(kUpTo + 8)}));
    // The lines numbered 1 to n across the notes of each invoice, in the notes' order:
    // by warehouse (as text), then date.
    EXPECT_EQ(sql("SELECT stevilkadokumenta, postavkadokumenta, vhodstevilkadokumenta, vhodpostavkadokumenta, enota "
                  "FROM racprome ORDER BY stevilkadokumenta, postavkadokumenta"),
              (QStringList{"1|1|5|1|1", "1|2|2|1|1", "2|1|1|1|1", "2|2|1|2|1", "2|3|3|1|1", "2|4|3|2|1",
                           "2|5|3|3|1", "2|6|4|1|1", "2|7|4|2|1"}));
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE prenosnaracun = 1").value(0), QStringLiteral("5"));
    EXPECT_EQ(count("racdob"), 5);
}

TEST_F(BulkTransferTest, LocenoMakesOneInvoicePerNoteNumberedOnFromTheLast)
{
    invoice("V", 51, 7);
    fiveNotes();
    const BulkResult r = run(order(BulkMode::Loceno));
    EXPECT_EQ(r.transferred, 5);
    EXPECT_EQ(r.invoices, 5);
    // Warehouse 1's notes first, each in date order, then warehouse 2's.
    EXPECT_EQ(sql("SELECT r.stevilkadokumenta, d.stevilkadokumenta FROM racdob d JOIN racuni r ON "
                  "r.stevilkadokumenta = d.racstevilkadokumenta ORDER BY 1"),
              (QStringList{"8|1", "9|3", "10|5", "11|2", "12|4"}));
    EXPECT_EQ(sql("SELECT min(postavkadokumenta) FROM racprome WHERE stevilkadokumenta > 7 GROUP BY stevilkadokumenta"),
              (QStringList{"1", "1", "1", "1", "1"}));
}

TEST_F(BulkTransferTest, OnlyUntransferredNotesOfKind31UpToTheDateAreTakenAndRefusalsAreListed)
{
    noteWithLines(1, 1, 1, 100);                  // taken
    noteWithLines(1, 2, 1, 100, kUpTo + 1);       // after the date
    noteWithLines(1, 3, 1, 100);
    runSql("UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 3");  // transferred
    noteWithLines(1, 4, 1, 100);
    runSql("UPDATE dokument SET status = 'P' WHERE stevilkadokumenta = 4");  // held: left out
    note({.number = 5, .partner = 100, .invoice = 99});                       // linked: skipped
    addLines(1, 5, 1, 1);
    note({.number = 6, .partner = 100});                                      // empty: skipped
    note({.kind = 33, .number = 7, .partner = 100});                          // another kind
    note({.sales = "M", .number = 8, .partner = 100});                        // another sales type
    noteWithLines(2, 9, 1, 400);                                              // another customer
    const BulkResult r = run(order(BulkMode::Skupno, 100));
    EXPECT_EQ(r.transferred, 1);
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].note.stevilkaDokumenta, 5);
    EXPECT_TRUE(r.skipped[0].reason.startsWith(delivery::transfer::kLinked));
    EXPECT_EQ(r.skipped[1].note.stevilkaDokumenta, 6);
    EXPECT_EQ(r.skipped[1].reason, delivery::transfer::kNoLines);
    EXPECT_EQ(sql("SELECT stevilkadokumenta FROM dokument WHERE prenosnaracun = 1 ORDER BY 1"),
              (QStringList{"1", "3"}));
    // Nothing qualifies: nothing written, the count 0.
    const BulkResult none = run(order(BulkMode::Skupno, 300));
    EXPECT_EQ(none.transferred, 0);
    EXPECT_EQ(count("racuni"), 1);
}

TEST_F(BulkTransferTest, ANoteTheStoreRefusesIsListedAndTheRestAreDone)
{
    fiveNotes();
    runSql("CREATE TRIGGER refuse_note3 BEFORE INSERT ON racdob WHEN NEW.stevilkadokumenta = 3 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const BulkResult r = run(order(BulkMode::Loceno));
    EXPECT_EQ(r.transferred, 4);
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0].note.stevilkaDokumenta, 3);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(sql("SELECT prenosnaracun FROM dokument WHERE stevilkadokumenta = 3").value(0), QStringLiteral("0"));
    EXPECT_EQ(count("racuni"), 4);  // its header went with its transaction
    EXPECT_EQ(sql("SELECT count(*) FROM racprome WHERE vhodstevilkadokumenta = 3").value(0), QStringLiteral("0"));
    // The closing messages: the count of notes transferred, then the note skipped.
    delivery::showBulkResult(r, nullptr);
    const auto shown = messages_.shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text, delivery::bulk::kDone + QStringLiteral("4"));
    EXPECT_TRUE(shown.back().text.contains(QStringLiteral("31/3 (skl. 1)")));
}

TEST_F(BulkTransferTest, ReverseChargeRateAndAmountAreTakenOver)
{
    noteWithLines(1, 1, 1, 100);
    runSql("UPDATE dokprome SET stopnjaddv = 0, stopnjaddvobr = 2200, znesekddvobr = 22000 WHERE stevilkadokumenta = 1");
    ASSERT_EQ(run(order(BulkMode::Skupno)).transferred, 1);
    EXPECT_EQ(sql("SELECT stopnjaddv, stopnjaddvobr, znesekddvobr FROM racprome"), QStringList{"0|2200|22000"});
}

TEST_F(BulkTransferTest, CancellingStopsAfterTheCurrentNote)
{
    fiveNotes();
    // The user cancels while the notes are collected (0 done) or while the second note
    // goes into its invoice: the run stops there and nothing after it is written.
    const struct {
        int cancelAt;
        int transferred;
    } cases[] = {{0, 0}, {2, 2}};
    for (const auto& c : cases) {
        std::vector<int> seen;
        const BulkResult r = delivery::transferNotesInBulk(context_.data(), order(BulkMode::Loceno),
                                                           [&seen, &c](delivery::BulkStage stage, int done, int total) {
                                                               EXPECT_EQ(stage, delivery::BulkStage::Transfer);
                                                               EXPECT_EQ(total, 5);
                                                               seen.push_back(done);
                                                               return done < c.cancelAt;
                                                           });
        EXPECT_TRUE(r.cancelled) << c.cancelAt;
        EXPECT_EQ(r.transferred, c.transferred) << c.cancelAt;
        EXPECT_EQ(seen.back(), c.cancelAt);
        EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE prenosnaracun = 1").value(0),
                  QString::number(c.transferred));
        EXPECT_EQ(sql("SELECT count(*) FROM racuni").value(0), QString::number(c.transferred));
    }
}

// After the invoices the notes' marks are read again in a step of its own, with its
// own text in the progress window.
TEST_F(BulkTransferTest, TheLockingStepFollowsTheInvoicesWithItsOwnText)
{
    fiveNotes();
    runSql("UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 3");  // not collected
    std::vector<std::tuple<delivery::BulkStage, int, int>> seen;
    const BulkResult r = delivery::transferNotesInBulk(context_.data(), order(BulkMode::Skupno),
                                                       [&seen](delivery::BulkStage stage, int done, int total) {
                                                           seen.emplace_back(stage, done, total);
                                                           return true;
                                                       });
    EXPECT_EQ(r.transferred, 4);
    EXPECT_TRUE(r.skipped.empty());
    using delivery::BulkStage;
    const std::vector<std::tuple<BulkStage, int, int>> expected = {
        {BulkStage::Transfer, 0, 4}, {BulkStage::Transfer, 1, 4}, {BulkStage::Transfer, 2, 4},
        {BulkStage::Transfer, 3, 4}, {BulkStage::Transfer, 4, 4}, {BulkStage::Lock, 0, 4},
        {BulkStage::Lock, 1, 4},     {BulkStage::Lock, 2, 4},     {BulkStage::Lock, 3, 4},
        {BulkStage::Lock, 4, 4}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(delivery::bulkStageText(BulkStage::Transfer), QStringLiteral("Prenos dobavnic v račune"));
    EXPECT_EQ(delivery::bulkStageText(BulkStage::Lock), QStringLiteral("Zaklepanje prenešenih dobavnic"));
    // Every note carries its mark when the locking step reads it.
    EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE prenosnaracun = 1").value(0), QStringLiteral("5"));
}

// Between the invoices and the locking step another station takes the mark off note 3
// (as deleting its invoice does) and deletes note 5: both were transferred and are
// counted, and are listed as transferred notes whose mark is not confirmed, never as notes
// not transferred; note 3 is not marked again.
TEST_F(BulkTransferTest, TheLockingStepChecksEachMarkAndListsTheTransferredNotesItCannotConfirm)
{
    fiveNotes();
    const BulkResult r = delivery::transferNotesInBulk(
        context_.data(), order(BulkMode::Loceno), [this](delivery::BulkStage stage, int done, int) {
            if (stage == delivery::BulkStage::Lock && done == 0) {
                runSql("UPDATE dokument SET prenosnaracun = 0 WHERE stevilkadokumenta = 3");
                runSql("DELETE FROM dokument WHERE stevilkadokumenta = 5");
            }
            return true;
        });
    EXPECT_EQ(sql("SELECT stevilkadokumenta FROM dokument WHERE prenosnaracun = 0"), QStringList{"3"});
    delivery::showBulkResult(r, nullptr);
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[0].text, delivery::bulk::kDone + QStringLiteral("5"));
    const QStringList lines = messages_.shown()[1].text.split(u'|');
    ASSERT_EQ(lines.size(), 4) << messages_.shown()[1].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral(" Prenesene dobavnice, katerih označitve ni bilo mogoče potrditi:"));
    EXPECT_EQ(lines[2], QStringLiteral(" 31/3 (skl. 1): Dobavnica ni označena kot prenesena na račun !"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral(" 31/5 (skl. 1): Napaka pri branju dokumenta / dobavnice pred "
                                                   "označitvijo, da je prenesena na račun ! Oznaka: ")))
        << lines[3].toStdString();
}

// "Prekliči" while the marks are read again: every note is transferred and the message
// says so, and that the remaining marks were not checked; after the last one there is
// nothing left unchecked.
TEST_F(BulkTransferTest, CancellingTheLockingStepSaysEveryNoteWasTransferred)
{
    fiveNotes();
    for (const int cancelAt : {0, 2, 5}) {
        SCOPED_TRACE(cancelAt);
        runSql("DELETE FROM racuni; DELETE FROM racdob; DELETE FROM racprome; UPDATE dokument SET prenosnaracun = 0");
        messages_.clear();
        const BulkResult r = delivery::transferNotesInBulk(
            context_.data(), order(BulkMode::Loceno), [cancelAt](delivery::BulkStage stage, int done, int) {
                return stage != delivery::BulkStage::Lock || done < cancelAt;
            });
        EXPECT_EQ(sql("SELECT count(*) FROM dokument WHERE prenosnaracun = 1").value(0), QStringLiteral("5"));
        delivery::showBulkResult(r, nullptr);
        std::vector<QString> expected = {delivery::bulk::kDone + QStringLiteral("5")};
        if (cancelAt < 5)
            expected.push_back(QStringLiteral(
                " Vse dobavnice so prenesene; zaklepanje je bilo prekinjeno, oznake preostalih niso preverjene."));
        EXPECT_EQ(messageTexts(), expected);
    }
}

TEST_F(BulkTransferTest, TwoRunsAtOnceInvoiceEachNoteOnce)
{
    for (int n = 1; n <= 12; ++n)
        noteWithLines(1 + n % 2, n, 2, n % 3 == 0 ? 100 : 25, kAfter + n % 5);
    BulkResult a, b;
    std::thread other([&] {
        platform::data::DataContext second(env_);
        b = delivery::transferNotesInBulk(second, order(BulkMode::Loceno));
    });
    {
        platform::data::DataContext first(env_);
        a = delivery::transferNotesInBulk(first, order(BulkMode::Loceno));
    }
    other.join();
    EXPECT_EQ(a.transferred + b.transferred, 12);
    // A note the other run took first is refused, never transferred again.
    for (const auto* run : {&a, &b})
        for (const auto& skipped : run->skipped)
            EXPECT_TRUE(skipped.reason == delivery::transfer::kAlreadyTransferred ||
                        skipped.reason.startsWith(delivery::transfer::kLinked))
                << skipped.reason.toStdString();
    EXPECT_FALSE(a.stopped || b.stopped);
    EXPECT_EQ(count("racdob"), 12);
    EXPECT_EQ(count("racuni"), 12);
    // Every note (number and warehouse) linked once.
    const auto numbers = values(u"RACDOB", u"STEVILKADOKUMENTA");
    const auto units = values(u"RACDOB", u"ENOTA");
    std::set<QString> notes;
    for (std::size_t i = 0; i < numbers.size() && i < units.size(); ++i)
        notes.insert(platform::data::valueText(numbers[i]) + u'/' + platform::data::valueText(units[i]));
    EXPECT_EQ(notes.size(), 12u);
    EXPECT_EQ(count("racprome"), 24);
}

// --- the window -----------------------------------------------------------------------------------

TEST_F(BulkTransferTest, TheWindowChecksAsksAndRunsWithItsOwnChoices)
{
    fiveNotes();
    delivery::BulkTransferWindow window(context_);
    window.open();
    EXPECT_EQ(window.mode(), BulkMode::Skupno);
    EXPECT_EQ(window.warehouseName(), QStringLiteral("Glavno skladišče"));
    EXPECT_EQ(window.kindDescription(), QStringLiteral("Račun"));
    std::vector<delivery::BulkTransferWindow::Focus> focused;
    window.focus = [&focused](delivery::BulkTransferWindow::Focus f) { focused.push_back(f); };
    // A kind that does not exist: the checks refuse, the focus goes to "Prekliči - izhod".
    window.setInvoiceKind(77);
    EXPECT_FALSE(window.proceedFocused());
    EXPECT_EQ(messages_.shown().back().text, delivery::bulk::kMissing);
    window.setInvoiceKind(51);
    // No customer: asked, "Ne" the default, which sends the focus to the customer.
    messages_.answer(2);
    EXPECT_FALSE(window.proceedFocused());
    EXPECT_EQ(messages_.shown().back().text, delivery::bulk::kNoCustomer);
    EXPECT_EQ(messages_.shown().back().defaultButton, 2);
    EXPECT_EQ(focused, (std::vector{delivery::BulkTransferWindow::Focus::Cancel,
                                    delivery::BulkTransferWindow::Focus::Customer}));
    window.typeCustomerName(QStringLiteral("Kupec Pet"));
    EXPECT_EQ(window.customer(), 25u);
    EXPECT_EQ(window.customerName(), QStringLiteral("Kupec Petindvajset"));
    window.help();
    EXPECT_EQ(messages_.shown().back().title, delivery::bulk::kHelpTitle);
    window.setMode(BulkMode::Loceno);
    window.setDoDatuma(kUpTo);
    ASSERT_TRUE(window.proceedFocused());
    std::optional<BulkResult> done;
    window.proceed([&done](const BulkResult& r) { done = r; });
    ASSERT_TRUE(done);
    EXPECT_EQ(done->transferred, 3);
    EXPECT_EQ(done->invoices, 3);
    EXPECT_EQ(messages_.shown().back().text, delivery::bulk::kDone + QStringLiteral("3"));
    // The next window proposes this window's last mode.
    delivery::BulkTransferWindow next(context_);
    EXPECT_EQ(next.mode(), BulkMode::Loceno);
    next.setMode(BulkMode::Skupno);
}

TEST_F(BulkTransferTest, TheMenuItemIsBuiltOnceInstalled)
{
    delivery::installBulkTransfer();
    EXPECT_TRUE(shell::ProcedureRegistry::entryProcedures().isBuilt(delivery::bulk::kProcedure));
}

}  // namespace test_bulktransfer
