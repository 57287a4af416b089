// The program: starts on a data folder and shows the main frame.
//
//   zadaver [--data FOLDER]
//
// Without --data the current folder is the data folder.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zadaver"));

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dataOption(QStringList{QStringLiteral("data")},
                                  QStringLiteral("Data folder (created when missing)."),
                                  QStringLiteral("folder"));
    parser.addOption(dataOption);
    parser.process(app);

    QString dataFolder = parser.isSet(dataOption) ? parser.value(dataOption) : QDir::currentPath();
    QDir().mkpath(dataFolder);
    QDir::setCurrent(dataFolder);

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral(" ZADAVER ED EVUZIV - "));
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
