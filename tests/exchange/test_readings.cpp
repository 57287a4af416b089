// Handheld-terminal readings: the list in EAN order with the product's catalogue mark,
// its step locator, and the form's titles, required entries and recall.

#include "exchange/readings.h"

#include <cstring>

#include "support/windowtest.h"

namespace test_readings {

using namespace platform::ui;
using namespace exchange;
using Texts = std::vector<QString>;

// Each test starts with two products and four readings, stored out of EAN order, so a list that
// showed them as they were added would fail the order checks. The base fixture supplies what the
// tests drive: the list, the form opened from it, the messages shown and the rows stored.
class ReadingsTest : public testsupport::WindowTest {
protected:
    ReadingsTest()
    {
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("3830001000011")}, {u"KATALOG", QStringLiteral("KAT-11")}});
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("5900002000022")}, {u"KATALOG", QStringLiteral("KAT-22")}});
        // Quantities are text here, one of them with a decimal comma. They also tell the two
        // readings of 5900002000022 apart: 3 was added first, 7 last.
        const struct {
            const char* id;
            const char* ean;
            const char* quantity;
        } readings[] = {{"01", "5900002000022", "3"},
                        {"02", "3830001000011", "12,5"},
                        {"01", "9999999999999", "1"},  // no such product
                        {"03", "5900002000022", "7"}};
        for (const auto& r : readings)
            add(u"Vmesna", {{u"ID", QString::fromUtf8(r.id)},
                            {u"BARCODA", QString::fromUtf8(r.ean)},
                            {u"KOLICINA", QString::fromUtf8(r.quantity)},
                            {u"DATDD", QStringLiteral("15")},
                            {u"DATMM", QStringLiteral("12")},
                            {u"DATLL", QStringLiteral("26")},
                            {u"URAHH", QStringLiteral("08")},
                            {u"URAMI", QStringLiteral("30")}});
    }
    static QString highlightedEan(const ListController& list)
    {
        return list.rowRecord(list.highlighted()).text(u"BARCODA").trimmed();
    }
};

TEST_F(ReadingsTest, ListShowsReadingsByEanWithTheCatalogueMarkAndStepsByTheFirstCharacter)
{
    auto list = openList(browseVmesnaList());
    EXPECT_EQ(columnText(*list, 1),
              (Texts{"3830001000011", "5900002000022", "5900002000022", "9999999999999"}));
    // The mark is looked up by EAN. A reading without a product, 9999999999999, stays in the list
    // with an empty mark.
    EXPECT_EQ(columnText(*list, 2), (Texts{"KAT-11", "KAT-22", "KAT-22", ""}));
    // Readings with the same EAN keep the order they were added in, so 3 comes before 7.
    EXPECT_EQ(columnText(*list, 3), (Texts{"12,5", "3", "7", "1"}));
    EXPECT_EQ(columnText(*list, 4), (Texts{"15", "15", "15", "15"}));  // day, month, year
    EXPECT_EQ(columnText(*list, 6), (Texts{"26", "26", "26", "26"}));

    const struct {
        QChar key;
        int row;  // of the located reading in EAN order
    } steps[] = {{u'9', 3}, {u'5', 1}, {u'5', 2}, {u'3', 0}, {u'7', 3}};
    // Each key starts from the row the previous one left. The second 5 therefore moves from row 1
    // to row 2, the next EAN with that character, and 7, which begins no EAN, lands on the next
    // higher one, 9999999999999 in row 3.
    for (const auto& s : steps) {
        list->locatorKey(s.key);
        EXPECT_EQ(list->highlighted(), s.row) << QString(s.key).toStdString();
    }
}

TEST_F(ReadingsTest, FormTitlesFollowTheRequestAndADeleteKeepsTheWindowsOwnTitle)
{
    auto list = openList(browseVmesnaList());
    list->trigger(ListAction::Insert);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Dodajanje zapisa"));
    form().cancel();
    list->trigger(ListAction::Change);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Spreminjanje zapisa"));
    form().cancel();
    list->trigger(ListAction::Delete);
    ASSERT_TRUE(anyFormOpen());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Update the Vmesna File"));
    // Insert and Change were cancelled, so this is the one request that alters the file. It
    // removes the highlighted first row, 3830001000011, and leaves both readings of 5900002000022.
    form().ok();
    EXPECT_EQ(stored(u"Vmesna", u"VMESNA:PO_CRTNIKODI", u"BARCODA"),
              (Texts{"5900002000022", "5900002000022", "9999999999999"}));
}

TEST_F(ReadingsTest, NewReadingNeedsItsIdEanAndQuantityAndTakesAnyTextElsewhere)
{
    auto list = openList(browseVmesnaList());
    list->trigger(ListAction::Insert);
    FormController& f = form();
    const std::pair<const char*, const char*> required[] = {
        {"VMESNA:ID", "\"ID\" podatek mora biti vnešen !"},
        {"VMESNA:BARCODA", "\"EAN koda\" podatek mora biti vnešen !"},
        {"VMESNA:KOLICINA", "\"Količina\" podatek mora biti vnešen !"}};
    // The texts for quantity, day, month and hour are deliberately no plain numbers, and saving
    // must still accept them.
    const std::pair<const char*, const char*> filled[] = {
        {"VMESNA:ID", "04"}, {"VMESNA:BARCODA", "3830001000011"}, {"VMESNA:KOLICINA", "2 kos"},
        {"VMESNA:DATDD", "x1"}, {"VMESNA:DATMM", "??"}, {"VMESNA:URAHH", "ab"}};
    for (const auto& [missing, message] : required) {
        // All entries are written again in each pass, because the pass before left a different one
        // blank. Just one required entry is empty at a time, so the message and the focus can be
        // traced to it.
        for (const auto& [use, text] : filled)
            f.setText(at(f, use), std::strcmp(use, missing) == 0 ? QString() : QString::fromUtf8(text));
        // Cleared so that the count below covers this one attempt to save.
        messages_.clear();
        f.ok();
        // The checks and passes that follow go on using f, so the test stops here if the form has
        // closed.
        ASSERT_TRUE(f.isOpen()) << missing;
        ASSERT_EQ(messages_.shown().size(), 1u) << missing;
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" INFORMACIJA"));
        EXPECT_EQ(messages_.shown()[0].text, QString::fromUtf8(message));
        EXPECT_EQ(f.focus(), at(f, missing));
    }
    for (const auto& [use, text] : filled)
        f.setText(at(f, use), QString::fromUtf8(text));
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    // The new reading shares 3830001000011 with the stored "12,5" and was added later, so it comes
    // second in EAN order. The month below is read at index 1 for the same reason.
    EXPECT_EQ(stored(u"Vmesna", u"VMESNA:PO_CRTNIKODI", u"KOLICINA"), (Texts{"12,5", "2 kos", "3", "7", "1"}));
    EXPECT_EQ(stored(u"Vmesna", u"VMESNA:PO_CRTNIKODI", u"DATMM")[1], QStringLiteral("??"));

    // The next new reading recalls the last saved one's values, entry by entry.
    list->trigger(ListAction::Insert);
    FormController& next = form();
    // Checked before the recall, which fills the entry: the saved quantity must not appear until
    // it is asked for.
    EXPECT_TRUE(next.text(at(next, "VMESNA:KOLICINA")).isEmpty());
    EXPECT_TRUE(next.recall(at(next, "VMESNA:KOLICINA")));
    EXPECT_EQ(next.text(at(next, "VMESNA:KOLICINA")).trimmed(), QStringLiteral("2 kos"));
    EXPECT_TRUE(next.recall(at(next, "VMESNA:ID")));
    EXPECT_EQ(next.text(at(next, "VMESNA:ID")).trimmed(), QStringLiteral("04"));
    next.cancel();
}

}  // namespace test_readings
