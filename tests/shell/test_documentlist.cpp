// The figures a document list shows of its highlighted document: worked out once per
// document, again after the list forgot them, empty while nothing is highlighted.

#include "shell/documentlist.h"

#include <optional>

#include <gtest/gtest.h>

namespace test_documentlist {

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
        const Figures& shown = figures.of(step.highlighted, [&worked](int id) {
            ++worked;
            return Figures{id * 10};
        });
        EXPECT_EQ(shown.lines, step.lines);
        EXPECT_EQ(worked, step.worked);
    }
}

}  // namespace test_documentlist
