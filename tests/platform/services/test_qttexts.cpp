// The program's own catalogue of Qt's texts, walked through the Qt widgets the program
// shows: the menus and buttons they put up speak Slovenian, whatever catalogues the
// system has. The walk is made twice, without the catalogue and with it; every text of
// the second walk must differ from the English text in the same place.

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

#include "platform/translation/qttexts.h"

namespace test_qttexts {

// One text the walk found, with where it was shown.
struct ShownText {
    QString place;
    QString text;
};
using Walk = std::vector<ShownText>;

// The texts of the context menu that `widget` puts up, and waits on, for a right click
// in its middle.
void addContextMenu(Walk& walk, const QString& place, QWidget* widget)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                walk.push_back({place, action->text()});
        menu->close();
    });
    const QPoint middle = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, widget->mapToGlobal(middle));
    QApplication::sendEvent(widget, &event);
    EXPECT_TRUE(seen) << place.toStdString() << " showed no context menu";
}

// The tips of a workspace window's title buttons: Qt makes them only as the pointer
// rests on a button, which no event sent offscreen brings about, so they are asked for
// by Qt's own words.
void addTitleTips(Walk& walk)
{
    for (const char* tip : {"Minimize", "Maximize", "Restore", "Restore Down", "Close", "Help", "Menu"})
        walk.push_back({QStringLiteral("title button"), QCoreApplication::translate("QMdiSubWindow", tip)});
}

// The menus and buttons of the Qt classes the program shows, made afresh so that they
// take their texts from the catalogues installed now.
Walk walkQtsTexts()
{
    Walk walk;
    QMdiArea area;
    area.resize(600, 400);
    auto* window = area.addSubWindow(new QWidget);
    window->setWindowTitle(QStringLiteral("Okno"));
    window->resize(400, 300);
    area.show();
    window->show();
    for (const QAction* action : window->systemMenu()->actions())
        if (!action->isSeparator())
            walk.push_back({QStringLiteral("system menu"), action->text()});
    addTitleTips(walk);

    QScrollBar vertical(Qt::Vertical);
    vertical.resize(20, 200);
    vertical.show();
    addContextMenu(walk, QStringLiteral("vertical scroll bar"), &vertical);
    QScrollBar horizontal(Qt::Horizontal);
    horizontal.resize(200, 20);
    horizontal.show();
    addContextMenu(walk, QStringLiteral("horizontal scroll bar"), &horizontal);

    QSpinBox spin;
    spin.setRange(1, 12);
    spin.setValue(6);
    spin.show();
    addContextMenu(walk, QStringLiteral("spin box"), &spin);

    // A text field's menu pops up without waiting: it is taken as the field makes it.
    QLineEdit edit(QStringLiteral("besedilo"));
    const std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    for (const QAction* action : editMenu->actions())
        if (!action->isSeparator())
            walk.push_back({QStringLiteral("text field"), action->text()});
    return walk;
}

TEST(QtTexts, TheMenusAndButtonsOfQtsWidgetsHaveNoEnglishText)
{
    const Walk english = walkQtsTexts();
    ASSERT_FALSE(english.empty());

    QTranslator* texts = platform::installOwnQtTexts(*QCoreApplication::instance());
    ASSERT_NE(texts, nullptr);
    const auto removed = qScopeGuard([texts] {
        QCoreApplication::removeTranslator(texts);  // the other tests see Qt's own texts
        delete texts;
    });
    const Walk own = walkQtsTexts();

    ASSERT_EQ(own.size(), english.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_NE(own[i].text, english[i].text) << own[i].place.toStdString() << ": " << own[i].text.toStdString();
}

}  // namespace test_qttexts
