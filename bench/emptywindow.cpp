// The floor of the start-up benchmark: an empty Qt main window, started the same way
// as the program (bench_startup spawns both in turns). With ZV_EXIT_WHEN_SHOWN=1 it
// ends as soon as it has been shown, once the events of showing it have been handled,
// as the program's frame does.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    if (qEnvironmentVariableIntValue("ZV_EXIT_WHEN_SHOWN") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
