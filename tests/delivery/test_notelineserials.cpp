// The line form's serial numbers (F7) with the real serial-number list: a new line's
// list opens the entry at once and its numbers carry the line's note; a cancelled new
// line takes the numbers it was given away with it, unless another line of its product
// on the note holds them (they share one set).

#include "lineformfixture.h"
#include "stock/serialforms.h"
#include "stock/serialnumbers.h"

namespace test_notelineserials {

using namespace lineformtest;

class LineSerialsTest : public LineFormTest {
protected:
    LineSerialsTest()
    {
        shell::installWindowProcedure(lineform::kSerialNumbers, &stock::BrowseSNSTEVenArtikel);
        stock::installSerialBeep([] {});
    }
    ~LineSerialsTest() override
    {
        while (stock::SerialNumberList* list = stock::SerialNumberList::topmost(context_))
            list->close();
        shell::installWindowProcedure(lineform::kSerialNumbers, {});
        stock::installSerialBeep({});
    }

    // F7 on the open line form: the product's list opens the entry at once; the numbers
    // are typed one by one, then the list is closed.
    void typeSerials(FormController& line, const std::vector<const char*>& numbers)
    {
        const int sn = 0;
        ASSERT_EQ(line.declaration().buttons[sn].caption, lineform::kSerialButton);
        line.press(sn);
        stock::SerialNumberList* list = stock::SerialNumberList::topmost(context_);
        ASSERT_TRUE(list);
        for (const char* number : numbers) {
            FormController* entry = FormController::topmost(context_);
            ASSERT_TRUE(entry && entry != &line) << number;
            ASSERT_TRUE(entry->setText(entry->fieldIndex(u"SNSTEV:SN"), QString::fromUtf8(number)));
            entry->ok();
        }
        EXPECT_EQ(FormController::topmost(context_), &line);  // the entry ended with the last number
        list->list().trigger(ListAction::Close);
        EXPECT_EQ(line.focus(), FormController::kOkFocus);
    }

    std::vector<QString> serials() { return stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"SN"); }
};

TEST_F(LineSerialsTest, ANewLinesNumbersCarryItsNoteAndEndWithItsQuantity)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    typeSerials(*f, {"SN-1", "SN-2"});
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{stock::serialtext::kEndTitle, stock::serialtext::kEnd}}));
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(serials(), (std::vector<QString>{"SN-1", "SN-2"}));
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"STEVILKADOKUMENTA"), (std::vector<QString>{"1", "1"}));
    EXPECT_EQ(stored(u"SNSTEV", u"SNSTEV:SIFRAKLJUC", u"DATUMDOKUMENTA"), (std::vector<QString>{"80000", "80000"}));
}

TEST_F(LineSerialsTest, ACancelledNewLineTakesItsNumbersUnlessAnotherLineOfTheProductHoldsThem)
{
    const struct {
        const char* name;
        bool otherLine;  // a stored line of the product on the note
        std::vector<const char*> typed;
        std::vector<QString> left;
    } cases[] = {
        {"the only line of the product", false, {"SN-1", "SN-2"}, {}},
        {"another line holds the product", true, {"SN-1", "SN-2", "SN-3"}, {"SN-1", "SN-2", "SN-3"}},
    };
    for (const auto& c : cases) {
        runSql("DELETE FROM snstev");
        runSql("DELETE FROM dokprome");
        if (c.otherLine)
            addLine("N", "1");
        messages_.clear();
        FormController* f = open(Request::Insert);
        ASSERT_TRUE(f) << c.name;
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
        typeSerials(*f, c.typed);
        EXPECT_EQ(serials().size(), c.typed.size()) << c.name;
        messages_.answer(2);  // "Save Record": No
        f->cancel();
        EXPECT_EQ(answer_, Response::Cancelled) << c.name;
        EXPECT_FALSE(anyFormOpen()) << c.name;
        EXPECT_EQ(serials(), c.left) << c.name;
        EXPECT_EQ(linesOf().size(), c.otherLine ? 1u : 0u) << c.name;
    }
}

}  // namespace test_notelineserials
