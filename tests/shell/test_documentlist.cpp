// The figures a document list shows of its highlighted document: worked out once per
// document, again after the list forgot them, empty while nothing is highlighted. The
// parts the families declare their lists with: widths in the old window units, the
// group's store test, the lines under the headers and the form buttons.

#include "shell/documentlist.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/data/layout.h"
#include "platform/data/record.h"
#include "shell/procedures.h"

namespace test_documentlist {

// Checks the parts document lists are built from, without opening a window or a store. A cache of
// figures is driven through a fixed series of highlights with a counting callback; columns,
// filters, sort orders and list declarations are built by the shell helpers and compared as plain
// values. The filter, the group's order and the lines' range name the document by the same fields
// in the same order, so a change to one usually concerns the others. The button test also writes
// to the procedures installed by form name, which outlive a single list declaration.
struct Figures {
    int lines = 0;
};

TEST(HighlightedFiguresTest, WorksTheFiguresOutOncePerDocumentUntilTheListForgetsThem)
{
    struct Step {
        const char* what;
        std::optional<int> highlighted;
        bool forgotten;  // the list forgot them before (a form, a print)
        int lines;       // shown
        int worked;      // how often they were worked out so far
    };
    // The rows build on each other, since one cache serves them all and worked is a running total.
    // Document 2 is worked out a fourth time after the empty step, so highlighting nothing also
    // drops the kept figures.
    const Step steps[] = {
        {"the first document", 1, false, 10, 1},
        {"the same document again", 1, false, 10, 1},
        {"another document", 2, false, 20, 2},
        {"the same after a form", 2, true, 20, 3},
        {"nothing highlighted", std::nullopt, false, 0, 3},
        {"the document again after none", 2, false, 20, 4},
    };
    shell::HighlightedFigures<int, Figures> figures;
    int worked = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.forgotten)
            figures.forget();
        // The callback runs only when the cache has nothing for this document. Multiplying by ten
        // ties the figures to their document: figures left over from document 1 would show 10
        // where document 2 must show 20.
        const Figures& shown = figures.of(step.highlighted, [&worked](int id) {
            ++worked;
            return Figures{id * 10};
        });
        EXPECT_EQ(shown.lines, step.lines);
        EXPECT_EQ(worked, step.worked);
    }
}

TEST(DocumentListPartsTest, WindowUnitsBecomeWholeCharactersRoundedUpAndNeverNone)
{
    // Four units make one character and a part counts as a whole: 5 gives 2, and 45, which is
    // 11.25, gives 12. Zero units would round to zero, hence the separate minimum of 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 2}, {36, 9}, {45, 12}, {160, 40}};
    for (const auto& [units, characters] : cases) {
        SCOPED_TRACE(units);
        EXPECT_EQ(shell::listCharacters(units), characters);
        EXPECT_EQ(shell::unitColumn("Datum", "DOK:DATUMDOKUMENTA", "@d06.B", units).width, characters);
    }
    // The width here is already in characters, so 30 stays 30, where unitColumn would turn it into
    // 8. A null field name must become an empty one.
    const platform::ui::ListColumn related = shell::charColumn("Dobavitelj", nullptr, "@s40", 30);
    EXPECT_TRUE(related.field.isEmpty());
    EXPECT_EQ(related.width, 30);
}

TEST(DocumentListPartsTest, OnlyTheSelectionWindowsListSortsByAClick)
{
    const auto c = shell::charColumn("Številka", "DOK:STEVILKADOKUMENTA", "@n_8", 8);
    // The sort key may differ from the field the column shows. With the flag false the key stays
    // empty, even though one was passed.
    EXPECT_EQ(shell::sortedBy(c, true, "DOK:ENOTASTEVILKAKLJUC").sortKey, QStringLiteral("DOK:ENOTASTEVILKAKLJUC"));
    EXPECT_TRUE(shell::sortedBy(c, false, "DOK:ENOTASTEVILKAKLJUC").sortKey.isEmpty());
    EXPECT_TRUE(shell::sortedByValue(c, true).sortsByValue);
    EXPECT_FALSE(shell::sortedByValue(c, false).sortsByValue);
}

TEST(DocumentListPartsTest, TheStoreTestsTheGroupAndTheOneDocument)
{
    const shell::DocumentContext group{
        .vrstaProdaje = QStringLiteral("V"), .oznakaDokumenta = QStringLiteral("N"), .vrstaPrometa = 13, .enota = 2};
    using platform::data::Value;
    // Without a document number only the four group tests are made, so every document of the group
    // passes.
    const shell::StoreFilter all = shell::documentGroupFilter(group, std::nullopt);
    // The integers are spelled as std::int64_t so that the comparison is with 64-bit values, not
    // with whatever a bare literal would convert to.
    const shell::StoreFilter expected{{QStringLiteral("DOK:VRSTAPRODAJE"), Value{QStringLiteral("V")}},
                                      {QStringLiteral("DOK:ENOTA"), Value{std::int64_t{2}}},
                                      {QStringLiteral("DOK:OZNAKADOKUMENTA"), Value{QStringLiteral("N")}},
                                      {QStringLiteral("DOK:VRSTAPROMETA"), Value{std::int64_t{13}}}};
    EXPECT_EQ(all, expected);
    shell::StoreFilter one = expected;
    // The number comes after the group's four tests; its place in the sequence is part of the
    // comparison.
    one.emplace_back(QStringLiteral("DOK:STEVILKADOKUMENTA"), Value{std::int64_t{7}});
    EXPECT_EQ(shell::documentGroupFilter(group, 7), one);
    // No document means no condition at all here, not a test for number zero.
    EXPECT_TRUE(shell::oneDocumentFilter(std::nullopt).empty());
    EXPECT_EQ(shell::oneDocumentFilter(7),
              (shell::StoreFilter{{QStringLiteral("DOK:STEVILKADOKUMENTA"), Value{std::int64_t{7}}}}));

    // The group's order reads the context at each read: a kind shown later is listed.
    shell::DocumentContext moving = group;
    // The order keeps the address it is given, so the context must outlive it. Its range holds
    // functions, called at each read, instead of values fixed now.
    const platform::ui::ListSortOrder order = shell::documentGroupOrder(&moving);
    EXPECT_EQ(order.key, QStringLiteral("DOK:ENOTASTEVILKAKLJUC"));
    ASSERT_EQ(order.range.size(), 4U);
    moving.vrstaPrometa = 14;
    // Index 3 is the fourth group part, vrstaPrometa. A value captured when the order was built
    // would still be 13.
    EXPECT_EQ(order.range[3](), Value{std::int64_t{14}});
}

TEST(DocumentListPartsTest, TheLinesFollowTheHighlightedHeaderByItsWholeIdentity)
{
    const platform::ui::ListDeclaration d = shell::documentLinesList(QStringLiteral("BrowseDOKUMENTNabave1"));
    EXPECT_EQ(d.procedure, QStringLiteral("BrowseDOKUMENTNabave1"));
    EXPECT_EQ(d.file, QStringLiteral("DOKPROME"));
    EXPECT_EQ(d.listControl, 2);
    EXPECT_TRUE(d.embedded);
    EXPECT_FALSE(d.keepsPosition);
    ASSERT_EQ(d.sortOrders.size(), 1U);
    EXPECT_EQ(d.sortOrders[0].key, QStringLiteral("DOKPROME:ENOTASTEVILKAKLJUC"));
    // These are the header's fields, not the lines' own: the four group parts and then the number.
    // Leaving one out would mix in lines of documents that agree in the rest.
    EXPECT_EQ(d.sortOrders[0].rangeFrom,
              (std::vector<QString>{QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:ENOTA"),
                                    QStringLiteral("DOK:OZNAKADOKUMENTA"), QStringLiteral("DOK:VRSTAPROMETA"),
                                    QStringLiteral("DOK:STEVILKADOKUMENTA")}));
}

TEST(DocumentListPartsTest, TheFormButtonsWaitForTheirForm)
{
    // Procedures are found by name, so this name is kept apart from those of real forms.
    const QString form = QStringLiteral("test_documentlist_LineForm");
    platform::ui::ListDeclaration d;
    // Captions left unnamed keep their defaults, while the explicitly empty close caption stays
    // empty.
    shell::setLineFormButtons(
        d, {.insert = QStringLiteral("&DODAJ"), .close = QString()}, [form] { return form; }, [] { return true; });
    EXPECT_EQ(d.buttons.insert, QStringLiteral("&DODAJ"));
    EXPECT_EQ(d.buttons.change, QStringLiteral("&Spremeni"));
    EXPECT_EQ(d.buttons.remove, QStringLiteral("&Briši"));
    EXPECT_TRUE(d.buttons.select.isEmpty());
    EXPECT_TRUE(d.buttons.close.isEmpty());
    ASSERT_TRUE(d.buttons.insertAllowed);

    // An empty definition is enough for a row, because the answers below change with the installed
    // procedure alone.
    static const platform::data::FileDef def;
    const platform::data::Record row(std::make_shared<const platform::data::FileLayout>(def), QStringLiteral("T"));
    // The third turn puts an empty procedure over the real one. It shows that the buttons ask
    // again at each call, and it leaves the form uninstalled afterwards.
    for (const bool installed : {false, true, false}) {
        SCOPED_TRACE(installed);
        shell::installWindowProcedure(
            form, installed ? platform::ui::WindowProcedure([](platform::ui::WindowContext&, platform::ui::Request,
                                                               platform::ui::Continuation) {})
                            : platform::ui::WindowProcedure());
        EXPECT_EQ(d.buttons.changeAllowed(row), installed);
        EXPECT_EQ(d.buttons.deleteAllowed(row), installed);
    }
}

}  // namespace test_documentlist
