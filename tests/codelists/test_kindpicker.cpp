// The kind picker of the document windows: which kinds it offers for the calling
// window's sales type and mark, two windows picking at once, the locator, and what it
// hands back.

#include <QPushButton>

#include "codelists/transactionkinds.h"
#include "codelisttest.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace test_kindpicker {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;

// Opens the kind picker over ten seeded kinds and compares what it offers and hands back with rows
// written out as text. A test fills a context with setContext, opens the list with openPicker,
// reads it through rows and ends it by select or Close, after which the answer stands in the
// context's odzivOkna. The sales type in the program's globals is shared state: the constructor
// sets it to "V" and the destructor puts "V" back, because one test changes it on the way.
class KindPickerTest : public codelisttest::KindsTest {
protected:
    KindPickerTest()
    {
        // The values are sales type, mark, number and name, then the lock and the hidden flag,
        // which count as 0 when left out. Number 31 occurs under V/I, V/F and M/I, so a filter
        // that dropped the sales type or the mark would offer a row too many.
        addKinds({{"V", "N", 11, "Prevzem"},
                  {"V", "N", 12, "Prevzem uvoz", 1},
                  {"V", "N", 13, "Skrit prevzem", 0, 1},
                  {"V", "I", 31, "Izdaja"},
                  {"V", "I", 32, "Lastna poraba"},
                  {"V", "F", 31, "Račun 31"},
                  {"V", "F", 51, "Račun"},
                  {"M", "I", 31, "Izdaja MP"},
                  {"M", "N", 11, "Prevzem MP"},
                  {"M", "I", 33, "Skrita izdaja MP", 1, 1}});
        shell::globals().VrstaProdaje = "V";
    }
    ~KindPickerTest() override { shell::globals().VrstaProdaje = "V"; }

    static void setContext(WindowContext& context, const char* sales, const char* mark)
    {
        context.values.insert(shell::contextkey::VrstaProdaje, QString::fromUtf8(sales));
        context.values.insert(contextkey::OznakaSfvrpromDokumenta, QString::fromUtf8(mark));
    }

    // The picker opened in a context as a caller opens it.
    static std::unique_ptr<ListController> openPicker(WindowContext& context, Request request = Request::Select)
    {
        return codelisttest::openListIn(context, izborVRPROMEFilterList(context), request);
    }

    // "V I 31 0" (sales type, mark, number, lock) for each row.
    static Texts rows(const ListController& list)
    {
        Texts out;
        // Columns 0 to 2 are the sales type, mark and number, columns 6 and 7 the lock and hidden
        // flags, so the locked kind 12 reads "V N 12 1 0".
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(QStringList{list.cellText(r, 0), list.cellText(r, 1), list.cellText(r, 2).trimmed(),
                                      list.cellText(r, 6), list.cellText(r, 7)}
                              .join(u' '));
        return out;
    }
};

TEST_F(KindPickerTest, OffersTheKindsOfTheCallersSalesTypeAndMarkThatAreNotHidden)
{
    const struct {
        const char* sales;  // "": the context holds none
        const char* mark;
        Texts offered;      // sales type, mark, number, locked, hidden
    } cases[] = {
        {"V", "N", {"V N 11 0 0", "V N 12 1 0"}},  // the locked kind is offered, the hidden one not
        {"V", "I", {"V I 31 0 0", "V I 32 0 0"}},
        {"V", "F", {"V F 31 0 0", "V F 51 0 0"}},  // 31 of another mark stays there
        {"M", "I", {"M I 31 0 0"}},
        {"M", "N", {"M N 11 0 0"}},
        {"", "I", {"V I 31 0 0", "V I 32 0 0"}},   // the program's sales type
        {"V", "P", {}},
        {"V", "", {}},
    };
    for (const auto& c : cases) {
        WindowContext context(env_, QStringLiteral("caller"));
        setContext(context, c.sales, c.mark);
        auto picker = openPicker(context);
        EXPECT_EQ(rows(*picker), c.offered) << c.sales << c.mark;
        // Reading again from the last row shows that moving the highlight neither adds nor drops
        // rows, also in an empty list.
        picker->end();
        EXPECT_EQ(rows(*picker), c.offered) << c.sales << c.mark;
        // select() is false when there is no row to take, as for V/P, and leaves the list open, so
        // such a case still has to be ended by Close.
        EXPECT_EQ(picker->select(), !c.offered.empty()) << c.sales << c.mark;
        if (c.offered.empty()) {
            picker->trigger(ListAction::Close);
            EXPECT_EQ(context.odzivOkna, Response::Cancelled);
        } else {
            EXPECT_EQ(context.odzivOkna, Response::Completed);
        }
    }
}

TEST_F(KindPickerTest, TwoWindowsPickFromTheirOwnKindsAtOnce)
{
    WindowContext issues(env_, QStringLiteral("issues"));
    WindowContext receipts(env_, QStringLiteral("receipts"));
    setContext(issues, "V", "I");
    setContext(receipts, "V", "N");
    auto issuePicker = openPicker(issues);
    auto receiptPicker = openPicker(receipts);

    // What another window sets meanwhile in the program's globals reaches neither.
    shell::globals().VrstaProdaje = "M";
    // Both lists read their rows again after the change; if the filter went back to the globals,
    // the first would now show "M I 31 0 0" instead of its two V rows.
    issuePicker->refresh();
    receiptPicker->refresh();
    EXPECT_EQ(rows(*issuePicker), (Texts{"V I 31 0 0", "V I 32 0 0"}));
    EXPECT_EQ(rows(*receiptPicker), (Texts{"V N 11 0 0", "V N 12 1 0"}));

    receiptPicker->down();
    ASSERT_TRUE(receiptPicker->select());
    issuePicker->trigger(ListAction::Close);
    EXPECT_EQ(receipts.odzivOkna, Response::Completed);
    EXPECT_EQ(issues.odzivOkna, Response::Cancelled);
    // The choice lies in the SFVRPROM buffer of the context that picked. The contexts do not share
    // their data, so the other buffer still reads number 0 below.
    const auto& chosen = receipts.data().file(u"SFVRPROM")->record();
    EXPECT_EQ(chosen.integer(u"VRSTAPROMETA"), 12);  // locked, and still chosen
    EXPECT_EQ(chosen.text(u"OZNAKADOKUMENTA"), QStringLiteral("N"));
    EXPECT_EQ(issues.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"), 0);
}

TEST_F(KindPickerTest, LocatorFindsTheKindNumberAndIzberiShowsOnlyWhenPicking)
{
    setContext(context_, "V", "I");
    for (const Request request : {Request::Select, Request::None}) {
        auto picker = openPicker(context_, request);
        ListView view(*picker);
        EXPECT_EQ(view.button(ListAction::Select)->text(), QStringLiteral("  &IZBERI"));
        // The view itself is not shown here, so plain isVisible() would be false in both rounds;
        // isVisibleTo() tells whether the button would appear along with it.
        EXPECT_EQ(view.button(ListAction::Select)->isVisibleTo(&view), request == Request::Select);
        EXPECT_EQ(view.button(ListAction::Close)->text(), QStringLiteral("PREKLIČI"));
        for (const ListAction action : {ListAction::Insert, ListAction::Change, ListAction::Delete})
            EXPECT_FALSE(picker->isAvailable(action));
        // The keys add up: after "3" and "2" the locator holds "32", which leads past kind 31 to
        // 32.
        ASSERT_TRUE(picker->locatorKey(u'3'));
        ASSERT_TRUE(picker->locatorKey(u'2'));
        EXPECT_EQ(picker->rowRecord(picker->highlighted()).integer(u"VRSTAPROMETA"), 32);
        EXPECT_EQ(picker->locatorText(), QStringLiteral("32"));
        picker->trigger(ListAction::Close);
    }
}

}  // namespace test_kindpicker
