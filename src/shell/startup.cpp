#include "shell/startup.h"

#include "dictionary/dictionary.h"
#include "platform/config/inifile.h"
#include "platform/data/reservations.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/services/scriptfile.h"
#include "platform/translation/qttexts.h"
#include "shell/documentprint.h"
#include "shell/frameicons.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/printersetup.h"
#include "shell/startupchecks.h"
#include "shell/startupfolder.h"
#include "shell/startupstyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLockFile>
#include <QScopeGuard>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <chrono>
#include <thread>

namespace shell {

using platform::data::DatabaseLook;

namespace {

// The system's fonts, read on a thread of their own while the application is made and
// the data folder opened (about a third of the start's work): the font configuration
// and every font's description at once, Qt's font list once the application exists,
// then the fallbacks of the application's font. The frame's first text waits, under the
// font database's own lock, for what is still being read. One thread does all of it:
// a second one starting the font configuration before the first had ended would read
// it all again.
class FontReading {
public:
    FontReading()
        : thread_([this] { read(); })
    {
    }
    ~FontReading() { join(); }

    // The application exists and has its font: the thread goes on.
    void applicationMade(const QFont& font) { release(font.toString()); }

    // Ends the reading; before the application ends.
    void join()
    {
        release({});
        if (thread_.joinable())
            thread_.join();
    }

private:
    void release(const QString& font)
    {
        {
            const std::scoped_lock lock(mutex_);
            if (released_)
                return;
            released_ = true;
            font_ = font;
        }
        wake_.notify_one();
    }

    void read()
    {
        FcInit();
        QString font;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return released_; });
            font = font_;
        }
        if (font.isEmpty())
            return;
        (void)QFontDatabase::families();
        // A font of the thread's own, so that nothing of the application's is shared:
        // what stays is the fallbacks the font database keeps for every thread.
        QFont own;
        if (own.fromString(font))
            (void)QFontMetrics(own).height();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    QString font_;
    std::thread thread_;  // last: it starts once the rest is made
};

// The set-up of a new data folder, one start at a time: a lock file in the folder,
// held by the start that sets it up. A start that finds it held waits (saying so on its
// standard error) until that start has ended; a lock left by a start that was killed is
// taken over at once (its process is gone). When the lock cannot be made (the folder
// cannot be written), the start goes on without it: the set-up reports what fails.
class SetUpLock {
public:
    explicit SetUpLock(const QString& dataFolder)
        : lock_(QDir(dataFolder).filePath(QStringLiteral("zadaver-setup.lock")))
    {
        lock_.setStaleLockTime(0);  // only a lock whose process is gone is stale
        if (lock_.tryLock(0) || lock_.error() != QLockFile::LockFailedError)
            return;
        // A start killed between making the lock file and writing its process into it
        // leaves a file that names no process, which would never count as stale: one
        // still naming none a second later is taken over.
        qint64 pid = 0;
        QString host;
        QString app;
        if (!lock_.getLockInfo(&pid, &host, &app)) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (!lock_.getLockInfo(&pid, &host, &app) && lock_.removeStaleLockFile() && lock_.tryLock(0))
                return;
        }
        std::fputs("Podatkovno mapo pripravlja drug zagon programa; počakam, da konča.\n", stderr);
        (void)lock_.lock();
    }

private:
    QLockFile lock_;
};

}  // namespace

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
    // Every preview's "Shrani kot PDF" starts in the folder of PDF prints.
    platform::report::setPdfPrintsFolder([&globals = globals_, paths = paths_] {
        return documentprint::pdfPrintsFolder(globals.IMENIKPDFIZPISOV, *paths);
    });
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
    looks_.reset();
    startContext_.reset();
    environment_.reset();  // before the names it resolves through
}

void ProgramRun::lookAtDatabases()
{
    if (looks_ || !startFault_.isEmpty())
        return;
    // Kept for the checks once the frame has opened: one connection less to make. The
    // looks at the databases go through its connection, which then has their schemas read.
    startContext_ = std::make_unique<platform::data::DataContext>(*environment_);
    looks_ = std::make_unique<DatabaseLooks>(*startContext_);
    databaseFault_ = databaseFault(*environment_, paths_->dataFolder(), *looks_);
}

bool ProgramRun::open()
{
    if (!startFault_.isEmpty()) {
        showStartFault(startFault_);
        return false;
    }
    lookAtDatabases();
    if (!databaseFault_.isEmpty()) {
        showStartFault(databaseFault_);
        return false;
    }
    platform::data::DataContext& context = *startContext_;
    const auto looked = qScopeGuard([this] { looks_.reset(); });  // the context stays for the checks
    const bool pointedHere = offerToPointKeysHere(settings_.settingsObject, names_, *environment_, *paths_);

    // A new folder is set up by one start at a time: a start that finds another one
    // setting it up waits until that one has ended, then looks at the folder again.
    folderCheck_ = checkDataFolder(*environment_, paths_->dataFolder(), *looks_);
    std::optional<SetUpLock> setUpLock;
    if (folderCheck_.state == DataFolderCheck::State::New) {
        setUpLock.emplace(paths_->dataFolder());
        looks_ = std::make_unique<DatabaseLooks>(context);
        folderCheck_ = checkDataFolder(*environment_, paths_->dataFolder(), *looks_);
    }

    // The user is asked before anything is written: data missing from a folder that was
    // used before are not made anew without a word, nor are missing files made empty.
    const DatabaseLook& own = looks_->of(paths_->dataFolder());
    bool goOn = true;
    if (folderCheck_.state == DataFolderCheck::State::Incomplete)
        goOn = confirmIncompleteFolder(folderCheck_);
    else if (folderCheck_.state == DataFolderCheck::State::New && startedHereBefore_ &&
             own.state == DatabaseLook::State::Missing)
        goOn = confirmNewDataInUsedFolder(paths_->dataFolder(), own);
    else if (folderCheck_.state == DataFolderCheck::State::New && !options_.demo && !folderCheck_.demo && !pointedHere)
        goOn = confirmNewFirmOnServer(*environment_, paths_->dataFolder(), *looks_, firmFolder());
    if (!goOn)
        return false;  // the start is refused: the folder stays as it was
    // The names of section "FILE" say that the folder was used (settingsNameDataFilesHere):
    // a new folder gets them once its data exist, so that a first start cut short before
    // is resumed on the next start, not taken for a folder whose data were lost.
    if (folderCheck_.state != DataFolderCheck::State::New)
        names_.writeMissingKeys(settings_.settingsObject);  // a failed write is not reported

    // The demo firm's files of this workstation, before the settings are read: also on
    // a workstation that joins a demo firm set up by another one.
    if ((folderCheck_.state == DataFolderCheck::State::New && (options_.demo || folderCheck_.demo)) ||
        holdsDemoFirm(*environment_, paths_->dataFolder(), *looks_))
        (void)setUpDemoWorkstation(settings_.settingsObject, *paths_);  // what fails shows where it is used

    // The partner mirror's name depends on a setting, and the data files must not be
    // created before it is known.
    readFirstSettings(settings_, globals_, names_);

    switch (folderCheck_.state) {
    case DataFolderCheck::State::New:
        if (!setUpDataFolder(context, globals_, *paths_,
                             options_.demo || folderCheck_.demo ? DemoFirm::Yes : DemoFirm::No))
            return false;
        names_.writeMissingKeys(settings_.settingsObject);
        setUpLock.reset();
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
    takeProgramPrinter(settings_.kal);
    return true;
}

QString ProgramRun::firmFolder() const
{
    const platform::data::FileDef* firm = dictionary::findFile("APPINS");
    const QString name = firm ? environment_->resolvedName(*firm) : QString();
    return name.isEmpty() ? paths_->dataFolder() : QFileInfo(name).absolutePath();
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

int MainProgramBody(const StartupOptions& options, std::unique_ptr<ProgramRun> made)
{
    // Start-up reads a few hundred settings: each file is looked at once for them.
    std::optional<platform::IniReadBatch> reading(std::in_place);
    const std::unique_ptr<ProgramRun> run = made ? std::move(made) : std::make_unique<ProgramRun>(options, globals());
    if (!run->open())
        return kExitStartFailed;
    if (platform::FileScriptedMessageService* script = platform::installedScriptFile())
        script->note(QStringLiteral("frame"), MainFrame::caption(run->globals()));
    reading.reset();
    return runMainFrame(run->frameSetup());
}

namespace {

// The program's command line: "[--data FOLDER] [--demo]" and help.
class CommandLine {
public:
    CommandLine()
    {
        parser.addHelpOption();
        parser.addOption(data_);
        parser.addOption(demo_);
    }

    // A data folder named relative to the folder the program was started in.
    StartupOptions options(const QString& startFolder) const
    {
        const QDir start(startFolder);
        return {.dataFolder = QDir(parser.isSet(data_) ? start.absoluteFilePath(parser.value(data_)) : startFolder)
                                  .absolutePath(),
                .demo = parser.isSet(demo_)};
    }

    QCommandLineParser parser;

private:
    QCommandLineOption data_{QStringLiteral("data"), QStringLiteral("Data folder (created when missing)."),
                             QStringLiteral("folder")};
    QCommandLineOption demo_{QStringLiteral("demo"),
                             QStringLiteral("On a new data folder, set up a demo firm to try the program on.")};
};

// The program's objects made and the data folder's databases looked at on a thread of
// their own while the application is being made: SQLite reads the whole schema of a
// database it attaches, the most of the start's work before the frame. Nothing there
// shows anything; what the looks found wrong is shown by open(), on the main thread.
class EarlyRun {
public:
    explicit EarlyRun(const StartupOptions& options)
        : options_(options),
          thread_([this] { make(); })
    {
    }
    ~EarlyRun()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // The run, once made; none when the options are not those it was made for.
    std::unique_ptr<ProgramRun> take(const StartupOptions& options)
    {
        thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        if (!(options == options_))
            return nullptr;
        return std::move(run_);
    }

private:
    void make()
    {
        try {
            const platform::IniReadBatch reading;
            run_ = std::make_unique<ProgramRun>(options_, globals());
            run_->lookAtDatabases();
        } catch (...) {
            error_ = std::current_exception();
        }
    }

    const StartupOptions options_;
    std::unique_ptr<ProgramRun> run_;
    std::exception_ptr error_;
    std::thread thread_;  // last: it starts once the rest is made
};

// The options as the command line gives them, read before the application exists, and
// their data folder made and made current; none when the line asks for help or holds
// what the program does not know (Qt's own options among them: the application reads
// the line again once it exists).
std::optional<StartupOptions> earlyOptions(int argc, char** argv, const QString& startFolder)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line;
    if (!line.parser.parse(arguments) || line.parser.isSet(QStringLiteral("help")) ||
        !line.parser.positionalArguments().isEmpty())
        return std::nullopt;
    const StartupOptions options = line.options(startFolder);
    if (!QDir().mkpath(options.dataFolder) || !QDir::setCurrent(options.dataFolder))
        return std::nullopt;
    return options;
}

}  // namespace

int ProgramEntry(int argc, char** argv)
{
    FontReading fonts;
    const QString startFolder = QDir::currentPath();
    // Before anything finds the program's own folders (the reservations' among them).
    QCoreApplication::setApplicationName(QStringLiteral("zadaver"));
    std::optional<EarlyRun> early;
    if (const std::optional<StartupOptions> options = earlyOptions(argc, argv, startFolder))
        early.emplace(*options);
    QApplication app(argc, argv);
    const auto fontsRead = qScopeGuard([&fonts] { fonts.join(); });  // before the application ends
    QApplication::setStyle(makeProgramStyle());
    QApplication::setWindowIcon(frame::programIcon());  // the MDI windows' title bars take it too
    (void)installQtTranslation(app);
    (void)platform::installOwnQtTexts(app);  // searched first: what the system's catalogue lacks
    fonts.applicationMade(QApplication::font());
    const auto script = platform::FileScriptedMessageService::fromEnvironment();
    // Without a display and without a script no one would answer a box: what the start
    // says goes to standard error, and a refused start ends.
    StandardErrorMessages toStandardError;
    platform::MessageService* shownBefore = nullptr;
    if (!messagesCanBeAnswered())
        shownBefore = platform::MessageService::install(&toStandardError);
    const auto restoreMessages = qScopeGuard([&shownBefore] {
        if (shownBefore)
            platform::MessageService::install(shownBefore == &platform::qtMessageService() ? nullptr : shownBefore);
    });

    CommandLine line;
    line.parser.process(app);
    const StartupOptions options = line.options(startFolder);
    if (!QDir().mkpath(options.dataFolder)) {
        const QString title = QStringLiteral(" OPOZORILO");
        const QString text = QStringLiteral(" Podatkovne mape ni mogoče ustvariti:|") + options.dataFolder;
        if (!shownBefore)
            writeMessageToStandardError(title, text);  // else the box itself goes there
        platform::showMessage(title, text, platform::MessageIcon::Warning);
        return kExitStartFailed;
    }
    // The program runs in its own folder, as the old one was started.
    QDir::setCurrent(options.dataFolder);
    return MainProgramBody(options, early ? early->take(options) : nullptr);
}

}  // namespace shell
