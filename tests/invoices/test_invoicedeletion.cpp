// Undoing an invoice without its form: whole and lines-only deletion with the notes
// they release, what is not there to release, the failures that roll all back, and the
// correction password's rule.

#include "invoices/invoicedeletion.h"

#include <algorithm>

#include "invoiceformfixture.h"
#include "invoices/invoicepassword.h"

namespace test_invoicedeletion {

using namespace invoicetest;
using invoices::DeletionResult;
using invoices::GesloRacuna;
using invoices::InvoiceDeletion;

// Deletes stored invoices, whole or just their delivery lines, and compares the counts and
// messages in the result with the rows that remain. Notes enter through links and invoice lines,
// and a released note is seen by its transfer mark going back to 0. Both helpers pass 0 as the
// correction setting, so the test of printed invoices calls InvoiceDeletion itself to try 1 as
// well. Messages wait in the result until show() is called. The password rule needs no stored
// invoice and is tested on GesloRacuna alone.
class InvoiceDeletionTest : public InvoiceFormTest {
protected:
    DeletionResult wholly(std::int32_t number) { return InvoiceDeletion(context_.data(), 0).deleteInvoice(invoice(number)); }
    DeletionResult linesOf(std::int32_t number)
    {
        return InvoiceDeletion(context_.data(), 0).deleteDeliveryLines(invoice(number));
    }
};

// However the lines of two notes (of two warehouses) interleave, each note's link is
// deleted and the note unmarked once: a second visit would read a link already gone.
TEST_F(InvoiceDeletionTest, LinesOnlyReleasesEachNoteOnceHoweverItsLinesAreOrdered)
{
    // Each letter is one invoice line: a belongs to the first note, b to the second, and s is a
    // service line without a note.
    const char* const orders[] = {"aabb", "abab", "abba", "sabsba", "bsa"};
    std::int32_t number = 100;
    for (const char* order : orders) {
        SCOPED_TRACE(order);
        ++number;
        // The numbers run from 101 to 105 and the second note lies 500 higher, so no case meets
        // the notes of another.
        addInvoiceOfNotes(number, {1, 31, number}, {2, 33, number + 500}, order);
        const std::string o(order);
        const auto services = std::count(o.begin(), o.end(), 's');
        const DeletionResult r = linesOf(number);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.messages.empty());
        // For sabsba that is 6 - 2 = 4 deleted lines, with the two service lines left on the
        // invoice.
        EXPECT_EQ(r.deletedLines, std::int32_t(o.size() - services));
        // Still 2 for abab, where releasing at each change of note would give 4.
        EXPECT_EQ(r.releasedNotes, 2);
        EXPECT_EQ(lines(number).size(), services);
        EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM racdob WHERE racstevilkadokumenta = %1").arg(number)),
                  QStringList{QStringLiteral("0")});
        EXPECT_EQ(sqlRows(QStringLiteral("SELECT enota || '/' || stevilkadokumenta || '=' || prenosnaracun FROM "
                                         "dokument WHERE stevilkadokumenta IN (%1, %2) ORDER BY 1")
                              .arg(number)
                              .arg(number + 500)),
                  (QStringList{QStringLiteral("1/%1=0").arg(number), QStringLiteral("2/%1=0").arg(number + 500)}));
    }
}

TEST_F(InvoiceDeletionTest, ANoteThatIsGoneDoesNotStopTheDeletion)
{
    // The second note is never stored; just a link and an invoice line point to it.
    const Note kept{1, 31, 5}, gone{1, 31, 6};
    addInvoice(70, 1, kToday);
    addNote(kept);
    addLink(70, kept);
    addLink(70, gone);
    addNoteLine(70, 1, kept, 1);
    addNoteLine(70, 2, gone, 1);
    const DeletionResult r = wholly(70);
    EXPECT_TRUE(r.ok);
    // Only the note that was found counts as released, yet both links must be gone below.
    EXPECT_EQ(r.releasedNotes, 1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].title, u"Branje dobavnice");
    EXPECT_TRUE(r.messages[0].text.endsWith(QStringLiteral("|| Dobavnica: 6")));
    EXPECT_TRUE(headers().isEmpty());
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1/31/5=0")});
    r.show();
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Branje dobavnice")});
}

TEST_F(InvoiceDeletionTest, AFailedLineOrHeaderDeleteLeavesEverythingAsItWas)
{
    addInvoiceOfNotes(80, {1, 31, 5}, {1, 31, 6}, "ab");
    // One list of marks, links, lines and headers, so a single comparison shows whether the
    // rollback left anything changed.
    const QStringList before = marks() + links() + lines(80) + headers();
    runSql("CREATE TRIGGER refuse_line BEFORE DELETE ON racprome WHEN OLD.postavkadokumenta = 2 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Both ways can use the same invoice because the first must leave it as it was.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "lines");
        messages_.clear();
        const DeletionResult r = whole ? wholly(80) : linesOf(80);
        EXPECT_FALSE(r.ok);
        // The counts go back to 0 with the data, so the caller is not told of deletions that were
        // undone.
        EXPECT_EQ(r.deletedLines, 0);
        EXPECT_EQ(r.releasedNotes, 0);
        if (!whole) {
            ASSERT_EQ(r.messages.size(), 1u);
            EXPECT_EQ(r.messages[0].title, u"Brisanje postavke 2");
            EXPECT_TRUE(r.messages[0].failure);
        }
        EXPECT_EQ(marks() + links() + lines(80) + headers(), before);
    }
    runSql("DROP TRIGGER refuse_line");
}

TEST_F(InvoiceDeletionTest, APrintedInvoiceIsDeletedOnlyWhenCorrectionsAreAllowed)
{
    // The print date is what makes the invoice count as printed: the same call is refused with 0
    // and goes through with 1.
    addInvoice(90, 2, kToday, {{u"DATUMIZPISADOKUMENTA", std::int64_t{kToday}}});
    EXPECT_FALSE(InvoiceDeletion(context_.data(), 0).deleteInvoice(invoice(90)).ok);
    EXPECT_EQ(headers(), QStringList{QStringLiteral("90")});
    EXPECT_TRUE(InvoiceDeletion(context_.data(), 1).deleteInvoice(invoice(90)).ok);
    EXPECT_TRUE(headers().isEmpty());
    // The header is gone by now, so this is refused with a message even though corrections are
    // allowed.
    const DeletionResult missing = InvoiceDeletion(context_.data(), 1).deleteInvoice(invoice(90));
    EXPECT_FALSE(missing.ok);
    ASSERT_EQ(missing.messages.size(), 1u);
    EXPECT_TRUE(missing.messages[0].text.startsWith(QStringLiteral(" Računa št. 90 ni več v evidenci !")));
}

TEST(InvoicePasswordRule, TheLetterAndTheDigitsUpperCasedWithoutTrailingBlanks)
{
    // The password is the first letter of the prefix in capitals, then the number: QX with 7 gives
    // Q7. A blank prefix falls back to R. Trailing blanks in the typed text are dropped, but a
    // leading one makes it wrong.
    const struct {
        std::int32_t number;
        const char* prefix;
        const char* typed;
        bool right;
    } cases[] = {
        {125, "R", "R125", true},  {125, "R", "r125", true},   {125, "R", "R125   ", true}, {125, "R", " R125", false},
        {125, "R", "R12", false},  {125, "R", "", false},      {125, "r", "R125", true},    {125, "", "R125", true},
        {125, "  ", "R125", true}, {7, "Q", "q7", true},       {7, "QX", "Q7", true},       {7, "Q", "R7", false},
        {123456789, "R", "R123456789", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + c.prefix + " '" + c.typed + "'");
        GesloRacuna g(c.number, QString::fromUtf8(c.prefix));
        g.setEntry(QString::fromUtf8(c.typed));
        EXPECT_EQ(g.check(), c.right);
        // check() leaves the entry in place, so close() reaches the same verdict; the entry is
        // emptied then, after a wrong password too.
        EXPECT_EQ(g.close(), c.right);
        EXPECT_TRUE(g.entry().isEmpty()) << "the typed text is kept nowhere";
    }
    GesloRacuna longer(1234567890, QStringLiteral("R"));  // 11 characters do not fit the entry
    // The entry is cut to its length and loses the last digit, so even the right text does not
    // match.
    longer.setEntry(QStringLiteral("R1234567890"));
    EXPECT_EQ(longer.entry().size(), GesloRacuna::kEntryLength);
    EXPECT_FALSE(longer.check());
}

TEST_F(InvoiceDeletionTest, ThePasswordLetterIsASettingWithItsDefault)
{
    // Without settings, and with settings that lack the key, the letter is R; a written value
    // replaces it.
    EXPECT_EQ(GesloRacuna::prefixOf(std::nullopt), u"R");
    EXPECT_EQ(GesloRacuna::prefixOf(context_.settings), u"R");
    context_.settings->write(GesloRacuna::kPrefixSection, GesloRacuna::kPrefixKey, QStringLiteral("K"));
    EXPECT_EQ(GesloRacuna::prefixOf(context_.settings), u"K");
}

}  // namespace test_invoicedeletion
