// The list's Qt view, offscreen: keys, the pop-up menu, and a picker window that
// blocks only the window that called it.

#include <QApplication>
#include <QImage>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>

#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "platform/ui/placement.h"
#include "listfixture.h"

namespace test_listview {

using namespace listtest;

class ListViewTest : public ListTest {
protected:
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(w, &press);
    }
    static QStringList menuItems(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return out;
    }
};

// An action that gives the focus back to the list's rows: the view's table takes it from
// the button that had it; the moves are counted per list, with or without a view.
TEST_F(ListViewTest, TheRowsGetTheFocusBackWhenTheListGivesItToThem)
{
    auto list = openList(Request::Select);
    EXPECT_EQ(rowFocusMoves(*list), 0);
    focusRows(*list);  // no view yet: counted only
    EXPECT_EQ(rowFocusMoves(*list), 1);
    {
        ListView view(*list);
        view.resize(500, 300);
        view.show();
        view.activateWindow();
        for (int i = 0; i < 5 && !view.isActiveWindow(); ++i)
            QApplication::processEvents();
        QPushButton* button = view.button(ListAction::Insert);
        ASSERT_TRUE(button);
        button->setFocus();
        ASSERT_EQ(view.focusWidget(), button);
        focusRows(*list);
        EXPECT_EQ(view.focusWidget(), view.table());
        EXPECT_EQ(rowFocusMoves(*list), 2);
    }
    focusRows(*list);  // the view is gone: nothing is called
    EXPECT_EQ(rowFocusMoves(*list), 3);
    auto other = openList(Request::Select);
    EXPECT_EQ(rowFocusMoves(*other), 0);
}

TEST_F(ListViewTest, KeysAndPopupMenuActAsTheButtons)
{
    form_.act = [](WindowContext&, data::FileAccess& f, Request request) {
        if (request == Request::Insert) {
            EXPECT_EQ(f.cancelReserved(), Status::Ok);  // a cancelled insert gives its number back
        }
        return Response::Cancelled;
    };
    auto list = openList(Request::Select);
    ListView view(*list);
    view.resize(500, 300);
    view.show();

    // Empty: Ins still inserts; the menu offers insert only as enabled.
    EXPECT_EQ(menuItems(view.buildMenu()),
              (QStringList{"&Insert", "&Change (off)", "&Delete (off)", "&Select (off)"}));
    EXPECT_FALSE(view.button(ListAction::Select)->isEnabled());
    key(view.table(), Qt::Key_Insert);
    ASSERT_EQ(form_.calls.size(), 1u);
    EXPECT_EQ(form_.calls[0].request, Request::Insert);

    addNumbered(30);
    list->refresh();
    EXPECT_TRUE(view.button(ListAction::Select)->isEnabled());
    EXPECT_GT(list->pageSize(), 1);  // as many rows as fit
    EXPECT_EQ(view.table()->model()->rowCount(), list->rowCount());

    for (QChar c : QStringLiteral("n0012"))
        key(view.table(), 0, Qt::NoModifier, QString(c));
    EXPECT_EQ(current(*list), QStringLiteral("N0012"));
    key(view.table(), Qt::Key_Down);
    EXPECT_EQ(current(*list), QStringLiteral("N0013"));
    EXPECT_EQ(view.table()->currentIndex().row(), list->highlighted());

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Request request;
    } cases[] = {{Qt::Key_Return, Qt::ControlModifier, Request::Change}, {Qt::Key_Delete, {}, Request::Delete}};
    for (const auto& c : cases) {
        form_.calls.clear();
        key(view.table(), c.key, c.modifiers);
        ASSERT_EQ(form_.calls.size(), 1u);
        EXPECT_EQ(form_.calls[0].request, c.request);
        EXPECT_EQ(form_.calls[0].name, QStringLiteral("N0013"));
    }
    QMenu* menu = view.buildMenu();
    EXPECT_EQ(menuItems(menu), (QStringList{"&Insert", "&Change", "&Delete", "&Select"}));
    menu->actions().at(1)->trigger();
    EXPECT_EQ(form_.calls.back().request, Request::Change);

    // Enter in a picker chooses.
    Response finished = Response::None;
    view.finished = [&](Response r) { finished = r; };
    key(view.table(), Qt::Key_Return);
    EXPECT_EQ(finished, Response::Completed);
    EXPECT_EQ(names().record().text(u"NAME"), QStringLiteral("N0013"));
}

TEST_F(ListViewTest, HeaderClickSortsAndViewModeShowsNoFormItems)
{
    add({{2, QStringLiteral("Ana"), 1}, {1, QStringLiteral("Bor"), 1}});
    auto list = openList(Request::View);
    ListView view(*list);
    view.show();
    EXPECT_TRUE(menuItems(view.buildMenu()).isEmpty());
    EXPECT_FALSE(view.button(ListAction::Select)->isVisible());
    key(view.table(), Qt::Key_Insert);
    EXPECT_TRUE(form_.calls.empty());

    emit view.table()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(view.table()->model()->index(0, 1).data().toString(), QStringLiteral("Bor"));
}

// The heading of the column the list is sorted by shows the arrow in the list's
// direction; a heading whose click does not sort leaves it where it was.
TEST_F(ListViewTest, TheSortedColumnsHeadingShowsTheArrowInTheListsDirection)
{
    add({{2, QStringLiteral("Ana"), 1}, {1, QStringLiteral("Bor"), 2}});
    auto list = openList(Request::View);
    ListView view(*list);
    view.resize(600, 300);
    view.show();
    QHeaderView* header = view.table()->horizontalHeader();
    const auto click = [header](int section) {
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &event);
        }
    };
    ASSERT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), -1) << "the sort order's own order has no arrow";

    const struct {
        int clicked;
        int section;
        Qt::SortOrder order;
        const char* first;  // the name on the first row
    } steps[] = {
        {0, 0, Qt::AscendingOrder, "Bor"},
        {0, 0, Qt::DescendingOrder, "Ana"},
        {2, 0, Qt::DescendingOrder, "Ana"},  // "SKUPINA" does not sort
        {1, 1, Qt::AscendingOrder, "Ana"},
        {1, 1, Qt::DescendingOrder, "Bor"},
    };
    for (const auto& step : steps) {
        click(step.clicked);
        EXPECT_EQ(header->sortIndicatorSection(), step.section) << step.clicked;
        EXPECT_EQ(header->sortIndicatorOrder(), step.order) << step.clicked;
        EXPECT_EQ(view.table()->model()->index(0, 1).data().toString(), QString::fromLatin1(step.first))
            << step.clicked;
    }
    // Back in the sort order's own order the arrow goes.
    list->setSortOrder(0);
    list->refresh();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

TEST_F(ListViewTest, PickerWindowBlocksOnlyItsCallersMdiChild)
{
    addNumbered(8);
    QMdiArea area;
    auto* callerWidget = new QWidget;
    auto* otherWidget = new QWidget;
    QMdiSubWindow* caller = area.addSubWindow(callerWidget);
    QMdiSubWindow* other = area.addSubWindow(otherWidget);
    area.resize(800, 600);
    area.show();
    caller->show();
    other->show();

    ASSERT_EQ(names().open(), Status::Ok);
    names().record().setText(u"NAME", QStringLiteral("kept"));
    ctx_.zahtevaOkna = Request::Select;
    std::vector<Response> answers;
    openListWindow(ctx_, decl_, callerWidget, std::nullopt, [&](Response r) { answers.push_back(r); });
    QApplication::processEvents();
    EXPECT_FALSE(callerWidget->isEnabled());
    EXPECT_TRUE(otherWidget->isEnabled());

    // The picker's close button: cancelled, the caller's buffer as it was.
    const auto views = area.findChildren<ListView*>();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0]->controller().request(), Request::Select);
    views[0]->button(ListAction::Close)->click();
    QApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Response::Cancelled);
    EXPECT_EQ(ctx_.odzivOkna, Response::Cancelled);
    EXPECT_EQ(names().record().text(u"NAME"), QStringLiteral("kept"));
    EXPECT_TRUE(callerWidget->isEnabled());
    EXPECT_EQ(names().close(), Status::Ok);
}

TEST_F(ListViewTest, ChildWindowGrowsToItsListAndColumnsShowTheirHeadingsAndDigits)
{
    addNumbered(3);
    QMdiArea area;
    area.resize(1200, 800);
    area.show();
    // A window that showed a short waiting text first, then its list.
    QWidget* content = openListChild(decl_, ctx_);
    ASSERT_NE(content, nullptr);
    QMdiSubWindow* child = area.addSubWindow(content);
    child->resize(150, 18);
    child->show();
    QApplication::processEvents();

    auto* view = content->findChild<ListView*>();
    if (!view)
        view = qobject_cast<ListView*>(content);
    ASSERT_NE(view, nullptr);
    EXPECT_GE(child->width(), view->sizeHint().width());
    EXPECT_GE(child->height(), view->sizeHint().height());
    QHeaderView* header = view->table()->horizontalHeader();
    const QFontMetrics metrics(view->table()->font());
    for (int c = 0; c < header->count(); ++c)
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << c;
    // The code column holds its four digits.
    EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("8888")));
}

TEST_F(ListViewTest, AChildWindowKeptAtAPlaceOnTheScreenStillOpensWithinItsArea)
{
    addNumbered(3);
    // The same list once shown as a picker on its own, far to the right and low.
    writeWindowPlacement(settings_, decl_.procedure, WindowShown::Normal, QRect(900, 700, 933, 587),
                         Sizing::Resizable);
    ctx_.settings = settings_;
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    QWidget* content = openListChild(decl_, ctx_);
    ASSERT_NE(content, nullptr);
    QMdiSubWindow* child = area.addSubWindow(content);
    child->show();
    QApplication::processEvents();
    EXPECT_TRUE(QRect(QPoint(0, 0), area.viewport()->size()).contains(child->geometry())) << child->geometry().x();
    child->close();
    ctx_.settings.reset();
}

// The list holds a page of rows, not the file: a bar beside them is usable whenever rows
// lie outside the page, shows where the page stands, and moves the list as the keys do.
TEST_F(ListViewTest, APageBarShowsWhileRowsLieOutsideThePageAndMovesTheList)
{
    addNumbered(14);
    auto list = openList();
    ListView view(*list);
    view.resize(500, 300);
    view.show();
    QApplication::processEvents();
    const int page = list->pageSize();
    ASSERT_LT(page, 14);  // 14 rows do not fit
    QScrollBar* bar = view.pageBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->value(), bar->minimum());  // at the start
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(list->rowRecord(list->rowCount() - 1).text(u"NAME"), QStringLiteral("N0014"));
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"NAME"), QStringLiteral("N0013"));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(list->rowRecord(0).text(u"NAME"), QStringLiteral("N0001"));
    EXPECT_EQ(bar->value(), bar->minimum());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NE(list->rowRecord(0).text(u"NAME"), QStringLiteral("N0001"));
    EXPECT_GT(bar->value(), bar->minimum());

    // A list whose rows all fit has nothing to scroll.
    view.resize(500, 900);
    QApplication::processEvents();
    list->home();
    ASSERT_EQ(list->rowCount(), 14);
    EXPECT_FALSE(bar->isEnabled());
}

// A list whose columns are wider than the workspace opens within it, its title bar and
// close button in reach; the table scrolls to its last column.
TEST_F(ListViewTest, AListWiderThanItsAreaFitsItAndScrollsToItsLastColumn)
{
    addNumbered(3);
    decl_.columns[1].width = 400;
    ListButtons& b = decl_.buttons;
    b.insert = QStringLiteral("&Dodaj zelo dolg napis gumba, ki ne gre v vrsto");
    QMdiArea area;
    area.resize(600, 400);
    area.show();
    QWidget* content = openListChild(decl_, ctx_);
    ASSERT_NE(content, nullptr);
    QMdiSubWindow* child = area.addSubWindow(content);
    child->show();
    QApplication::processEvents();
    EXPECT_TRUE(QRect(QPoint(0, 0), area.viewport()->size()).contains(child->geometry())) << child->width();
    auto* view = content->findChild<ListView*>();
    if (!view)
        view = qobject_cast<ListView*>(content);
    ASSERT_NE(view, nullptr);
    QScrollBar* across = view->table()->horizontalScrollBar();
    EXPECT_GT(across->maximum(), 0);
    across->setValue(across->maximum());
    QHeaderView* header = view->table()->horizontalHeader();
    const int last = header->logicalIndex(header->count() - 1);
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), view->table()->viewport()->width());
    child->close();
}

TEST_F(ListViewTest, ButtonsThatDoNotFitGoOnInAFurtherLineWholeWithCloseAtTheRight)
{
    addNumbered(3);
    for (int b = 0; b < 8; ++b)
        decl_.extraButtons.push_back({QStringLiteral("GUMB ŠTEVILKA %1   [F%1]").arg(b), {}, [](ListController&) {}});
    auto list = openList(Request::Select);
    ListView view(*list);
    view.resize(500, 400);
    view.show();
    QApplication::processEvents();

    QList<QPushButton*> buttons = view.findChildren<QPushButton*>();
    ASSERT_GE(buttons.size(), 9);
    int lines = 0;
    int lastTop = -1;
    for (QPushButton* b : buttons) {
        if (!b->isVisible())
            continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_LE(b->geometry().right(), view.width()) << b->text().toStdString();
        if (b->y() != lastTop) {
            ++lines;
            lastTop = b->y();
        }
        for (QPushButton* other : buttons) {
            if (other != b && other->isVisible()) {
                EXPECT_FALSE(b->geometry().intersects(other->geometry()))
                    << b->text().toStdString() << " / " << other->text().toStdString();
            }
        }
    }
    EXPECT_GT(lines, 1);
    // Close ends the last line at the right edge.
    QPushButton* close = view.button(ListAction::Close);
    ASSERT_TRUE(close);
    for (QPushButton* b : buttons) {
        if (b->isVisible()) {
            EXPECT_LE(b->y(), close->y());
        }
    }
    EXPECT_GE(close->geometry().right(), view.width() - view.layout()->contentsMargins().right() - 2);
}

TEST_F(ListViewTest, HighlightedRowTakesItsOwnColoursAndAPlainClickMarksWhereTheListSaysSo)
{
    addNumbered(6);
    const QColor dark(53, 106, 65);
    for (ListColumn& c : decl_.columns)
        c.colours = [dark](const data::Record& r) {
            return r.integer(u"GRP") == 2 ? CellColours{{}, Qt::yellow, Qt::white, dark} : CellColours{};
        };
    decl_.marker = true;
    decl_.marksByClick = true;
    auto list = openList();
    ListView view(*list);
    view.resize(600, 300);
    view.show();
    QApplication::processEvents();

    // The blank right end of a name cell, highlighted or not.
    auto colourAt = [&view](int row) {
        const QRect cell = view.table()->visualRect(view.table()->model()->index(row, 1));
        return view.table()->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    list->highlight(1);  // N0002, group 2
    QApplication::processEvents();
    EXPECT_EQ(colourAt(1), dark);
    EXPECT_EQ(colourAt(4), QColor(Qt::yellow));  // N0005, group 2, not highlighted
    list->highlight(0);  // group 1: the table's own highlight
    QApplication::processEvents();
    EXPECT_NE(colourAt(0), dark);
    EXPECT_EQ(colourAt(1), QColor(Qt::yellow));

    // A plain click marks and highlights, a second one unmarks.
    const QRect third = view.table()->visualRect(view.table()->model()->index(2, 1));
    for (const bool marked : {true, false}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(third.center()), view.table()->viewport()->mapToGlobal(QPointF(third.center())),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.table()->viewport(), &press);
        EXPECT_EQ(list->highlighted(), 2);
        EXPECT_EQ(list->isMarked(2), marked);
    }
}

TEST_F(ListViewTest, AHighlightThatNamesOnlyItsBackgroundWritesTextThatReadsOnIt)
{
    // Light orange (as the customer's invoices highlight): dark text; dark green: light text.
    addNumbered(3);
    for (const QColor background : {QColor(255, 228, 150), QColor(53, 106, 65)}) {
        for (ListColumn& c : decl_.columns)
            c.colours = [background](const data::Record&) { return CellColours{{}, {}, {}, background}; };
        auto list = openList();
        ListView view(*list);
        view.resize(600, 300);
        view.show();
        list->highlight(0);
        QApplication::processEvents();
        const QRect cell = view.table()->visualRect(view.table()->model()->index(0, 1));
        const QImage image = view.table()->viewport()->grab(cell).toImage();
        // The text's own pixels: those farthest from the background.
        int farthest = 0;
        int textLightness = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                if (std::abs(lightness - background.lightness()) > farthest) {
                    farthest = std::abs(lightness - background.lightness());
                    textLightness = lightness;
                }
            }
        EXPECT_GT(farthest, 100) << background.name().toStdString();
        EXPECT_EQ(textLightness < background.lightness(), background.lightness() > 128) << background.name().toStdString();
    }
}

}  // namespace test_listview
