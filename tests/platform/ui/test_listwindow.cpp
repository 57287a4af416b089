// The window of a list with an object of its own: the strip, the choice and the
// footer as declared, the window started only when its object opened, and its end:
// the windows it called first, then the object, once.

#include "platform/ui/listwindow.h"

#include "listfixture.h"

#include <QLabel>
#include <QLayout>
#include <QRadioButton>

#include <memory>
#include <vector>

namespace test_listwindow {

using namespace listtest;

// The object a list's window keeps: its list, what it read when it opened and what
// happened to it.
struct Names {
    Names(WindowContext& context, const ListDeclaration& declaration) : list(context, declaration, std::nullopt) {}

    // Refusing comes before anything is touched, so a failed open leaves the group empty and the
    // list unopened. The result is what the window reports through opened().
    bool open()
    {
        if (!opens)
            return false;
        group = QStringLiteral("Skupina 2");
        return list.open();
    }

    ListController list;
    bool opens = true;
    QString group;  // read when it opens
    // Matches the option {2, "IZBRANI"}, so the second button starts checked and a click on the
    // first is a real change.
    int choice = 2;
    // Written in call order by the choose and close callbacks, and by the test that adds a called
    // window; comparing the whole vector checks both order and count.
    std::vector<QString> events;
};

// Declares its whole content through build(): callbacks reach into one Names object, which is
// handed over by adopt() and kept here as a plain pointer.
class NamesWindow : public ListWindow {
public:
    NamesWindow(WindowContext& context, const ListDeclaration& declaration, bool opens)
        : ListWindow(context, nullptr), names_(adopt(std::make_unique<Names>(context, declaration)))
    {
        // The lambdas below capture n by reference. That binds them to the Names object itself,
        // not to this local name, so they stay valid after the constructor returns, as long as the
        // object lives.
        Names& n = *names_;
        // Set before build(), because the tests ask for opened() straight after construction, with
        // no separate step to open.
        n.opens = opens;
        build({
            .title = QStringLiteral("IMENA"),
            .open = [&n] { return n.open(); },
            .list = [&n]() -> ListController& { return n.list; },
            .strip =
                [&n] {
                    // Made by a function, not given as a value like the footer, because the group
                    // is still empty when build() is called; open() fills it.
                    return std::vector<DisplayRowItem>{
                        {.prompt = QStringLiteral("Skupina:"),
                         .characters = 12,
                         .field = {.name = QStringLiteral("grp"), .text = n.group}},
                        {.prompt = QStringLiteral("Število:"),
                         .characters = 6,
                         .field = {.name = QStringLiteral("count"), .align = DisplayAlign::Right},
                         .place = RowPlace::Right}};
                },
            .choice = ListWindowChoice{.caption = QStringLiteral("IZBOR:"),
                                       .options = {{1, QStringLiteral("VSI")}, {2, QStringLiteral("IZBRANI")}},
                                       .current = [&n] { return n.choice; },
                                       .choose =
                                           [&n](int value) {
                                               // Stored where the current callback reads it, so the
                                               // choice and its buttons agree: clicking "VSI"
                                               // stores 1 and logs "choose 1".
                                               n.choice = value;
                                               n.events.push_back(QStringLiteral("choose %1").arg(value));
                                           }},
            .footer = {{.prompt = QStringLiteral("SKUPAJ:"),
                        .characters = 14,
                        .field = {.name = QStringLiteral("total")}}},
            .close =
                [&n] {
                    n.events.push_back(QStringLiteral("close"));
                    n.list.close();
                },
        });
    }

    Names& names() { return *names_; }

private:
    // Not owning: the unique_ptr was given to adopt(). It is initialised after the base class.
    Names* names_;
};

class ListWindowTest : public ListTest {};

TEST_F(ListWindowTest, ShowsItsStripChoiceAndFooterOnceItsObjectOpened)
{
    addNumbered(3);
    NamesWindow window(ctx_, decl_, true);
    ASSERT_TRUE(window.opened());
    ASSERT_NE(window.view(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("IMENA"));
    EXPECT_EQ(ctx_.window, &window);
    ASSERT_NE(window.field(QStringLiteral("grp")), nullptr);
    EXPECT_EQ(window.field(QStringLiteral("grp"))->text(), QStringLiteral("Skupina 2"));  // read by the open
    EXPECT_EQ(window.field(QStringLiteral("count"))->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_NE(window.field(QStringLiteral("total")), nullptr);
    EXPECT_EQ(window.field(QStringLiteral("nothing")), nullptr);

    const auto& choices = window.choiceButtons();
    ASSERT_EQ(choices.size(), 2U);
    EXPECT_FALSE(choices[0]->isChecked());
    EXPECT_TRUE(choices[1]->isChecked());
    choices[0]->click();
    EXPECT_EQ(window.names().choice, 1);
    EXPECT_EQ(window.names().events, std::vector<QString>{QStringLiteral("choose 1")});
}

TEST_F(ListWindowTest, IsNotStartedWhenItsObjectDoesNotOpen)
{
    // The arguments after the template name go on to the window's constructor; false makes its
    // open() refuse, and the caller gets null instead of a window.
    EXPECT_EQ(startListWindow<NamesWindow>(ctx_, decl_, false), nullptr);
    NamesWindow window(ctx_, decl_, false);
    EXPECT_FALSE(window.opened());
    EXPECT_EQ(window.view(), nullptr);
    // A window that did not open still accepts being closed, but the close callback is not run for
    // it.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(window.names().events.empty());  // nothing to close
}

TEST_F(ListWindowTest, ClosingEndsTheWindowsItCalledThenItsObjectOnce)
{
    addNumbered(3);
    auto window = std::make_unique<NamesWindow>(ctx_, decl_, true);
    // Refers into the object the window keeps, so it can be read after close() but not after the
    // reset() below.
    std::vector<QString>& events = window->names().events;
    // Stands for a window called from this one: the callback is its end, expected in the log
    // before the object's "close".
    ctx_.windowOpened([&events] { events.push_back(QStringLiteral("called window")); });
    EXPECT_TRUE(window->close());
    // Closing again succeeds and logs nothing more, so the log holds two entries, not three or
    // four.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("called window"), QStringLiteral("close")}));
    window.reset();  // the views go before the list they show
}

TEST_F(ListWindowTest, APanelRowKeepsItsRightItemsAtTheEndAndShowsTextsByName)
{
    addNumbered(2);
    const auto list = openList();
    // The stretch goes before the first item placed Right. "C:" is not marked so, yet it follows b
    // and lands after the stretch too. The item without a prompt adds one widget, hence 1 stretch
    // + 2 + 1 + 2 = 6 layout items.
    const ListPanel panel =
        displayRowPanel({{.prompt = QStringLiteral("A:"), .characters = 4, .field = {.name = QStringLiteral("a")}},
                         {.characters = 6, .field = {.name = QStringLiteral("b")}, .place = RowPlace::Right},
                         {.prompt = QStringLiteral("C:"), .characters = 6, .field = {.name = QStringLiteral("c")}}},
                        [](ListController& l) {
                            // Texts find their fields by name, not by position: two rows give a
                            // the text "2", b is given none and stays empty, and "none" matches no
                            // field and is passed over.
                            return DisplayTexts{{QStringLiteral("a"), QString::number(l.rowCount())},
                                                {QStringLiteral("c"), QStringLiteral("tri")},
                                                {QStringLiteral("none"), QStringLiteral("x")}};
                        });
    // The panel hands back a bare pointer; with no parent widget here, the unique_ptr deletes it.
    std::unique_ptr<QWidget> widget(panel.make(*list));
    QLayout* row = widget->layout();
    ASSERT_NE(row, nullptr);
    // "A:", a, the stretch, b, "C:", c
    ASSERT_EQ(row->count(), 6);
    EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(3)->widget()->objectName(), QStringLiteral("b"));
    panel.refresh(widget.get(), *list);
    EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("a"))->text(), QStringLiteral("2"));
    EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("b"))->text(), QString());
    EXPECT_EQ(widget->findChild<QLabel*>(QStringLiteral("c"))->text(), QStringLiteral("tri"));
}

}  // namespace test_listwindow
