#include "shell/startup.h"

#include "dictionary/dictionary.h"
#include "platform/config/inifile.h"
#include "platform/data/reservations.h"
#include "platform/services/messages.h"
#include "platform/services/scriptfile.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/startupchecks.h"
#include "shell/startupfolder.h"
#include "shell/startupstyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>

#include <optional>
#include <thread>

namespace shell {

using platform::data::DatabaseLook;

ProgramRun::ProgramRun(const StartupOptions& options, Globals& globals)
    : options_(options),
      globals_(globals),
      paths_(std::make_shared<const platform::PathMap>(options.dataFolder)),
      dictionary_(dictionary::files()),
      settings_(SettingsFiles::open(*paths_)),
      names_(paths_)
{
    // Settings that name no file of their own, and every ".\" name, count from here.
    platform::setCurrentPathMap(paths_);
    // Nothing is written into a folder whose names would not lead back, nor read from
    // settings that cannot be read.
    startFault_ = folderPathFault(paths_->dataFolder());
    // A server store is reached before anything is written here: without it the
    // program ends as it found the folder.
    platform::data::ConnectionFactory connect;
    if (startFault_.isEmpty())
        startFault_ = storeFault(paths_->dataFolder(), connect);
    if (startFault_.isEmpty())
        startFault_ = settingsFault(settings_);
    // The names are written to the missing keys once the start has been let go on: a
    // refused start writes nothing.
    if (startFault_.isEmpty()) {
        startedHereBefore_ = settingsNameDataFilesHere(settings_.settingsObject, paths_->dataFolder());
        names_.readFromSettings(settings_.settingsObject, platform::MissingFileKeys::Leave);
    }
    environment_ = std::make_unique<platform::data::DataEnvironment>(dictionary_, names_.resolver(), connect);
    environment_->setReservations(std::make_shared<platform::data::ReservationRegister>(
        platform::data::defaultReservationFolder(paths_->dataFolder())));
}

ProgramRun::~ProgramRun()
{
    startContext_.reset();
    environment_.reset();  // before the names it resolves through
}

bool ProgramRun::open()
{
    failed_ = true;
    if (!startFault_.isEmpty()) {
        showStartFault(startFault_);
        return false;
    }
    // Kept for the checks once the frame has opened: one connection less to make. The
    // looks at the databases go through its connection, which then has their schemas read.
    startContext_ = std::make_unique<platform::data::DataContext>(*environment_);
    platform::data::DataContext& context = *startContext_;
    DatabaseLooks looks(context);
    if (const QString fault = databaseFault(*environment_, paths_->dataFolder(), looks); !fault.isEmpty()) {
        showStartFault(fault);
        return false;
    }
    offerToPointKeysHere(settings_.settingsObject, names_, *environment_, *paths_);

    // The user is asked before anything is written: data missing from a folder that was
    // used before are not made anew without a word, nor are missing files made empty.
    folderCheck_ = checkDataFolder(*environment_, paths_->dataFolder(), looks);
    const DatabaseLook& own = looks.of(paths_->dataFolder());
    bool goOn = true;
    if (folderCheck_.state == DataFolderCheck::State::Incomplete)
        goOn = confirmIncompleteFolder(folderCheck_);
    else if (folderCheck_.state == DataFolderCheck::State::New && startedHereBefore_ &&
             own.state == DatabaseLook::State::Missing)
        goOn = confirmNewDataInUsedFolder(paths_->dataFolder(), own);
    if (!goOn) {
        failed_ = false;  // the user's choice
        return false;
    }
    names_.writeMissingKeys(settings_.settingsObject);  // a failed write is not reported

    // The partner mirror's name depends on a setting, and the data files must not be
    // created before it is known.
    readFirstSettings(settings_, globals_, names_);

    switch (folderCheck_.state) {
    case DataFolderCheck::State::New:
        if (!setUpDataFolder(context, globals_, *paths_,
                             options_.demo || folderCheck_.demo ? DemoFirm::Yes : DemoFirm::No))
            return false;
        break;
    case DataFolderCheck::State::Incomplete:
        if (!createDataFiles(context))
            return false;
        break;
    case DataFolderCheck::State::Complete: break;
    }
    // New records this station left half made when it last ended.
    platform::data::removeAbandonedReservations(context);

    readFirm(context, globals_);
    if (!createFiscalFolder(*paths_))
        return false;
    readFiscalFolder(settings_, globals_);
    nameConsoleSettingsFile(names_);
    readFiscalSettings(settings_, globals_, names_, [&context] { return pickBusinessPremises(context); });
    readLaterSettings(settings_, globals_);
    failed_ = false;
    return true;
}

void ProgramRun::runFiscalSettingsCheck()
{
    if (!startContext_)
        startContext_ = std::make_unique<platform::data::DataContext>(*environment_);
    checkFiscalSettings(*startContext_, globals_);
}

MainFrameSetup ProgramRun::frameSetup()
{
    return MainFrameSetup{
        .data = *environment_,
        .globals = globals_,
        .paths = paths_,
        .procedures = ProcedureRegistry::entryProcedures(),
        .opened =
            [this](MainFrame& frame) {
                runFiscalSettingsCheck();
                checksOnceOpened(frame, *startContext_, globals_, settings_.kal);
                startContext_.reset();  // its connection is not needed any more
            },
        .refreshEInvoiceNames = [this] { readEInvoiceNames(settings_, globals_, names_); },
    };
}

int MainProgramBody(const StartupOptions& options)
{
    // Start-up reads a few hundred settings: each file is looked at once for them.
    std::optional<platform::IniReadBatch> reading(std::in_place);
    ProgramRun run(options, globals());
    if (!run.open())
        return run.failed() ? kExitStartFailed : kExitDone;
    if (platform::FileScriptedMessageService* script = platform::installedScriptFile())
        script->note(QStringLiteral("frame"), MainFrame::caption(run.globals()));
    reading.reset();
    return runMainFrame(run.frameSetup());
}

int ProgramEntry(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The system's fonts are read (the font configuration and every font's description:
    // about a third of the start's work) on a thread of their own while the data folder
    // is opened; the frame's first text waits, under the font database's own lock, for
    // what is still being read. Ended before the application is.
    const std::jthread fonts([] { (void)QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("zadaver"));
    QApplication::setStyle(makeProgramStyle());
    (void)installQtTranslation(app);
    const auto script = platform::FileScriptedMessageService::fromEnvironment();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder (created when missing)."),
                                        QStringLiteral("folder"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"), QStringLiteral("On a new data folder, set up a demo firm to try the program on."));
    parser.addOption(dataOption);
    parser.addOption(demoOption);
    parser.process(app);

    StartupOptions options;
    options.dataFolder = QDir(parser.isSet(dataOption) ? parser.value(dataOption) : QDir::currentPath()).absolutePath();
    options.demo = parser.isSet(demoOption);
    if (!QDir().mkpath(options.dataFolder)) {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Podatkovne mape ni mogoče ustvariti:|") + options.dataFolder,
                              platform::MessageIcon::Warning);
        return kExitStartFailed;
    }
    // The program runs in its own folder, as the old one was started.
    QDir::setCurrent(options.dataFolder);
    return MainProgramBody(options);
}

}  // namespace shell
