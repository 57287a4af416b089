// The start-up benchmark's second floor: plain Qt showing the frame the program shows,
// without the program. It reads the frame's description (a JSON file bench_startup
// writes from the program's own frame, named by the one argument) and shows a main
// window with the same title and size, the same menus (captions, tips, shortcuts, the
// enabled state, submenus), the same two toolbars (each button's text under its icon,
// 24 pixels, the icon made of the same image files as the frame's), a status bar and
// the frame's wallpaper when it has one, in the program's widget style (which reads the
// menu bar's and toolbars' overflow icons only when they are drawn). The menu items get
// no icons: the frame reads none of theirs until a menu is opened. With ZV_EXIT_WHEN_SHOWN=1 it ends once the
// events of showing it have been handled, as the program's frame does.

#include "shell/startupstyle.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// An icon of the image files given with their sizes, read when it is drawn.
QIcon iconOf(const QJsonArray& files)
{
    QIcon icon;
    for (const QJsonValue& file : files) {
        const int side = file[0].toInt();
        icon.addFile(file[1].toString(), QSize(side, side));
    }
    return icon;
}

void setCommon(QAction& action, const QJsonObject& item)
{
    action.setEnabled(item[QLatin1String("enabled")].toBool(true));
    action.setVisible(item[QLatin1String("visible")].toBool(true));
    if (const QString tip = item[QLatin1String("toolTip")].toString(); !tip.isEmpty())
        action.setToolTip(tip);
    if (const QString tip = item[QLatin1String("statusTip")].toString(); !tip.isEmpty())
        action.setStatusTip(tip);
}

void fillMenu(QMenu& menu, const QJsonArray& items)
{
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item[QLatin1String("separator")].toBool()) {
            menu.addSeparator();
        } else if (item.contains(QLatin1String("items"))) {
            QMenu* sub = menu.addMenu(item[QLatin1String("text")].toString());
            setCommon(*sub->menuAction(), item);
            fillMenu(*sub, item[QLatin1String("items")].toArray());
        } else {
            auto* action = new QAction(item[QLatin1String("text")].toString(), &menu);
            setCommon(*action, item);
            if (const QString keys = item[QLatin1String("shortcut")].toString(); !keys.isEmpty())
                action->setShortcut(QKeySequence(keys));
            menu.addAction(action);
        }
    }
}

void build(QMainWindow& window, const QJsonObject& frame)
{
    window.setWindowTitle(frame[QLatin1String("title")].toString());
    auto* mdi = new QMdiArea(&window);
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (const QString file = frame[QLatin1String("wallpaper")].toString(); !file.isEmpty())
        mdi->setBackground(QBrush(QPixmap(file)));
    window.setCentralWidget(mdi);
    for (const QJsonValue& value : frame[QLatin1String("menus")].toArray()) {
        const QJsonObject item = value.toObject();
        QMenu* menu = window.menuBar()->addMenu(item[QLatin1String("text")].toString());
        setCommon(*menu->menuAction(), item);
        fillMenu(*menu, item[QLatin1String("items")].toArray());
    }
    for (const QJsonValue& value : frame[QLatin1String("toolBars")].toArray()) {
        const QJsonObject bar = value.toObject();
        if (bar[QLatin1String("break")].toBool())
            window.addToolBarBreak();
        QToolBar* toolBar = window.addToolBar(QStringLiteral("Main"));
        toolBar->setMovable(false);
        toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolBar->setIconSize(QSize(24, 24));
        for (const QJsonValue& buttonValue : bar[QLatin1String("buttons")].toArray()) {
            const QJsonObject button = buttonValue.toObject();
            if (button[QLatin1String("separator")].toBool()) {
                toolBar->addSeparator();
                continue;
            }
            auto* action = new QAction(button[QLatin1String("text")].toString(), toolBar);
            action->setIconText(action->text());
            action->setIcon(iconOf(button[QLatin1String("icon")].toArray()));
            setCommon(*action, button);
            toolBar->addAction(action);
        }
    }
    window.statusBar();
    window.resize(frame[QLatin1String("width")].toInt(), frame[QLatin1String("height")].toInt());
    if (frame[QLatin1String("maximized")].toBool())
        window.setWindowState(Qt::WindowMaximized);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(shell::makeProgramStyle());
    const QStringList arguments = QApplication::arguments();
    QFile file(arguments.value(1));
    if (arguments.size() != 2 || !file.open(QIODevice::ReadOnly))
        return 2;
    const QJsonObject frame = QJsonDocument::fromJson(file.readAll()).object();
    if (frame.isEmpty())
        return 2;
    QMainWindow window;
    build(window, frame);
    window.show();
    if (qEnvironmentVariableIntValue("ZV_EXIT_WHEN_SHOWN") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
