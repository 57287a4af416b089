// The rules of goods-receipt headers: the kinds a receipt list opens on, the removal of
// a header without lines (also when another station adds a line meanwhile), the
// delivery note booked before, the totals of a receipt and the date carried to the lines.

#include "purchasing/receiptrecords.h"

#include <array>

#include "receiptfixture.h"

namespace test_receiptrecords {

using namespace receipttest;
using namespace purchasing;
using platform::data::DataContext;

// Builds the key of a test receipt. The key takes the unit before the kind, while the parameters
// run number, kind, unit, so the two orders must not be mixed up. The defaults, kind 11 in unit 1,
// match the list context used for the delivery notes below.
stock::DocumentId receiptNo(int number, int kind = 11, int unit = 1)
{
    return {QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("N"), std::uint16_t(kind), number};
}

class ReceiptRecordsTest : public ReceiptTest {
protected:
    // Both counts cover the whole file, not one receipt, so the expected numbers hold only if a
    // test accounts for every header and line it has written.
    int headers() { return int(count(u"DOKUMENT")); }
    int lines() { return int(count(u"DOKPROME")); }
    std::int64_t count(const char16_t* label) { return recordCount(label); }
};

// A plus sign alone is not enough: 13 and 15 are refused with it, and an accepted kind such as 11
// is refused with a minus or an empty sign. A blank before the plus does no harm.
TEST_F(ReceiptRecordsTest, AReceiptListOpensOnStockRaisingReceiptKindsOnly)
{
    const struct {
        const char* sign;
        int kind;
        bool accepted;
    } cases[] = {{"+", 11, true},  {"+", 12, true}, {"+", 14, true},  {"+", 16, true},  {"+", 17, true},
                 {"+", 18, true},  {"+", 19, true}, {"+", 13, false}, {"+", 15, false}, {"+", 31, false},
                 {"-", 11, false}, {"", 11, false}, {"0", 12, false}, {" +", 11, true}};
    for (const auto& c : cases)
        EXPECT_EQ(receiptKindAccepted(QString::fromUtf8(c.sign), std::uint16_t(c.kind)), c.accepted)
            << c.sign << " " << c.kind;
}

TEST_F(ReceiptRecordsTest, AHeaderIsRemovedOnlyWithoutLines)
{
    receipt({.number = 1});
    receipt({.number = 2});
    receipt({.number = 3});
    // Only receipt 2 gets a line. Receipt 1 sorts before it and receipt 3 after it, so a lookup
    // that took the neighbouring line without comparing the receipt number would wrongly keep a
    // header.
    line(1, 11, 2, 1, "5", "2");
    // A lineless header that is first in the lines' key order (its neighbour has lines).
    DataContext data(env_);
    EXPECT_EQ(removeLinelessHeader(data, receiptNo(1)).outcome, HeaderRemoval::Removed);
    EXPECT_EQ(removeLinelessHeader(data, receiptNo(2)).outcome, HeaderRemoval::HasLines);
    // The second removal of receipt 1 must report the header as missing, which is a different
    // outcome from having lines.
    EXPECT_EQ(removeLinelessHeader(data, receiptNo(1)).outcome, HeaderRemoval::Missing);
    EXPECT_EQ(removeLinelessHeader(data, receiptNo(3)).outcome, HeaderRemoval::Removed);
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(lines(), 1);
}

TEST_F(ReceiptRecordsTest, ALineAddedByAnotherStationAfterTheLookKeepsTheHeader)
{
    receipt({.number = 4});
    DataContext list(env_);
    EXPECT_FALSE(hasLines(list, receiptNo(4)));  // the bin's first look: no line yet
    line(1, 11, 4, 1, "3", "1");                 // another station adds one meanwhile
    // The removal has to look for lines itself. Relying on the earlier answer from the same data
    // context would delete the header and leave the new line without one.
    EXPECT_EQ(removeLinelessHeader(list, receiptNo(4)).outcome, HeaderRemoval::HasLines);
    EXPECT_EQ(headers(), 1);
    EXPECT_EQ(lines(), 1);
}

TEST_F(ReceiptRecordsTest, ADeliveryNoteBookedBeforeIsTheNewestOfTheContextThisYear)
{
    const platform::DayNumber lastYear = platform::dayFromCivil(2025, 12, 20);
    // Receipts 1 and 2 share the mark and the date but not the partner. The search does not filter
    // by partner, and on equal dates the higher number counts as the newer.
    receipt({.number = 1, .date = kAfter, .partner = 200, .deliveryNote = "D-15"});
    receipt({.number = 2, .date = kAfter, .partner = 100, .deliveryNote = "D-15"});
    receipt({.number = 3, .date = lastYear, .partner = 100, .deliveryNote = "D-16"});
    receipt({.kind = 14, .number = 4, .date = kAfter, .partner = 100, .deliveryNote = "D-17"});
    receipt({.number = 5, .date = kAfter, .partner = 100, .deliveryNote = "d-18"});
    const shell::DocumentContext list{QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 1};
    DataContext data(env_);
    const struct {
        const char* mark;
        int except;
        int found;  // 0: none
    } cases[] = {
        {"D-15", 0, 2},   // newest first
        {"D-15", 2, 1},   // the receipt itself is not counted
        {"D-16", 0, 0},   // booked last year
        {"D-17", 0, 0},   // another kind
        {"D-18", 0, 0},   // case counts
        {"D-15 ", 0, 2},  // the stored mark is blank-padded
        {"D-1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        // The search date is one day after the bookings and decides which year counts: the note of
        // 20.12.2025 is out of range for a search in April 2026.
        const auto booked = findBookedDeliveryNote(data, list, QString::fromUtf8(c.mark), kAfter + 1, c.except);
        // No receipt here has number 0, so it can stand for an empty result.
        EXPECT_EQ(booked ? booked->receipt.stevilka : 0, c.found);
    }
    // Searching on the booking day itself still finds the note.
    const auto booked = findBookedDeliveryNote(data, list, QStringLiteral("D-15"), kAfter, 0);
    ASSERT_TRUE(booked);
    // The booked receipt belongs to partner 100. Entering for partner 200 gives the wording that
    // names the other partner; entering for 100 gives the one for the same partner.
    EXPECT_EQ(bookedDeliveryNoteQuestion(*booked, 200),
              QStringLiteral(" Dobavnica s to oznako je bila že knjižena| na dokumentu V N 11 / 2 datum: 15.04.2026 "
                             "drugega partnerja (100).|| Ali želiš vseeno nadaljevati vnos ?"));
    EXPECT_EQ(
        bookedDeliveryNoteQuestion(*booked, 100),
        QStringLiteral(" Dobavnica tega partnerja s to oznako je bila| že knjižena na dokumentu  V N 11 / 2 datum: "
                       "15.04.2026 .|| Ali želiš vseeno nadaljevati vnos ?"));
}

TEST_F(ReceiptRecordsTest, TotalsSumEachLineToTwoPlacesThenApplyTheHeader)
{
    const struct {
        std::vector<std::array<const char*, 3>> lines;  // quantity, price, discount (22 % VAT)
        invoices::PurchaseHeader header;
        int count;
        const char* withCosts;
        const char* withVat;
        const char* total;
    } cases[] = {
        // 81.967 × 1.22 = 100.00 with VAT; (100 − 10) × 0.90 + 5 = 86.00
        {{{"1", "81.967", "0"}}, {D("10"), D("10"), D("5"), D("0"), D("0")}, 1, "81.97", "100.00", "86.00"},
        {{}, {}, 0, "0", "0", "0"},
        // three lines of 0.333 each: each line's 0.41 (0.4063 with VAT) to 2 places, then summed
        {{{"1", "0.333", "0"}, {"1", "0.333", "0"}, {"1", "0.333", "0"}}, {}, 3, "0.99", "1.23", "1.23"},
        // a negative and a zero line
        {{{"-2", "10", "0"}, {"0", "7", "0"}, {"1", "10", "50"}}, {}, 3, "-15.00", "-18.30", "-18.30"},
    };
    int number = 0;
    for (const auto& c : cases) {
        // Each case gets its own receipt number, because the lines of earlier cases stay in the
        // file and must not enter its sums.
        ++number;
        SCOPED_TRACE(number);
        receipt({.number = number});
        int position = 0;
        for (const auto& l : c.lines)
            line(1, 11, number, ++position, l[0], l[1], l[2]);
        DataContext data(env_);
        const invoices::PurchaseAmounts a = receiptAmounts(data, receiptNo(number), c.header);
        EXPECT_EQ(a.count, c.count);
        EXPECT_EQ(a.withCosts, D(c.withCosts));
        EXPECT_EQ(a.withVat, D(c.withVat));
        EXPECT_EQ(a.total, D(c.total));
    }
}

TEST_F(ReceiptRecordsTest, TheDateReachesEveryLineOrTheFirstThatRefusesIsNamed)
{
    receipt({.number = 1});
    line(1, 11, 1, 1, "1", "1");
    line(1, 11, 1, 2, "1", "1", "0", "22", "X");  // a line that its file's rule refuses
    line(1, 11, 1, 3, "1", "1");
    receipt({.number = 2});
    line(1, 11, 2, 1, "1", "1");
    line(1, 11, 2, 2, "1", "1");
    DataContext data(env_);
    ASSERT_EQ(data.file(u"ADOKPROME")->open(), platform::data::Status::Ok);  // as the header form holds it
    {
        DataContext::Transaction tx(data);
        const auto carried = carryDateToLines(data, receiptNo(2), kAfter + 3);
        // An empty result means that every line took the date; a value describes the line that
        // refused.
        EXPECT_FALSE(carried.has_value());
        EXPECT_TRUE(tx.commit());
    }
    {
        DataContext::Transaction tx(data);
        const auto carried = carryDateToLines(data, receiptNo(1), kAfter + 3);
        ASSERT_TRUE(carried.has_value());
        EXPECT_EQ(carried->line, 2);
        EXPECT_EQ(carried->name, u"Izdelek 2");
        EXPECT_TRUE(carried->text().endsWith(QStringLiteral("|| Postavka: 2| Izdelek:  - Izdelek 2")));
        // The caller owns the transaction, so it must roll back after a refusal; otherwise a line
        // dated before the refusing one could keep the new date while the rest have the old.
        tx.rollback();
    }
    (void)data.file(u"ADOKPROME")->close();
    const std::vector<QString> dates = stored(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", u"DATUMDOKUMENTA");
    EXPECT_EQ(dates, (std::vector<QString>{QString::number(kAfter), QString::number(kAfter), QString::number(kAfter),
                                           QString::number(kAfter + 3), QString::number(kAfter + 3)}));
}

}  // namespace test_receiptrecords
