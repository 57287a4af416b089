#pragma once
// Start-up and shut-down of the program.
//
// ProgramEntry (the process) reads the arguments and runs MainProgramBody, which
// builds the program-wide objects in this order and takes them down in reverse:
//   the error reporter (one per process, platform::ErrorReporter::instance());
//   the data dictionary over every data-file definition;
//   the settings object on "KAL.INI" of the data folder;
//   every data file's name from section "FILE" (missing keys are written);
//   the data environment (structure versions are the data layer's own: a table is
//   brought up to its definition when it is opened);
// then the main frame's opening: the data folder checked (a first start creates the
// data files, and with demo set a demo firm; a folder started before whose database
// is gone is made anew only when the user says so; until then nothing is written), the settings and the firm's record read
// into the globals, the fiscal folder and the fiscal settings (the business premises
// looked up when they name none), and the main frame run until it closes, with its
// checks once its window has opened, the fiscal settings check first (startupchecks.h).
// Nothing of the desktop is changed, and no calendar or lookup library needs setting
// up: those are the program's own.
//
// ProgramRun holds the objects so that tests can go through the start-up without
// the frame.

#include "platform/config/paths.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "shell/filenames.h"
#include "shell/firstrun.h"
#include "shell/startupsettings.h"

#include <QString>

#include <memory>

namespace shell {

struct Globals;
struct MainFrameSetup;

struct StartupOptions {
    QString dataFolder;  // the program's folder: settings files and data files
    bool demo = false;   // a first start on a new folder also sets up the demo firm
    bool operator==(const StartupOptions&) const = default;
};

class ProgramRun {
public:
    // The objects up to the data environment (the main body's steps before the frame).
    ProgramRun(const StartupOptions& options, Globals& globals);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The main frame's opening up to its window. False: the start is refused and the
    // program ends without the frame, having said why: something is wrong with the
    // folder, its settings or its databases (also when the user would not go on with an
    // incomplete folder, or with new data in a folder used before), the data files could
    // not be created, or the fiscal folder cannot be made.
    bool open();
    // The look at the data folder's databases that open() begins with, once: their
    // schemas are read through the start-up's context. It shows nothing, so that it can
    // run on another thread before open(), while the application is being made.
    void lookAtDatabases();

    // What the data folder looked like before open() created anything.
    const DataFolderCheck& folderCheck() const { return folderCheck_; }

    const std::shared_ptr<const platform::PathMap>& paths() const { return paths_; }
    SettingsFiles& settings() { return settings_; }
    FileNames& fileNames() { return names_; }
    platform::data::DataEnvironment& data() { return *environment_; }
    Globals& globals() { return globals_; }

    // The fiscal settings check, which the frame runs once its window has opened.
    void runFiscalSettingsCheck();

    // Setting up the main frame over this run.
    MainFrameSetup frameSetup();

private:
    // The folder the firm's own record lies in (one above the data folder, unless
    // section "FILE" leads it elsewhere).
    QString firmFolder() const;

    StartupOptions options_;
    Globals& globals_;
    std::shared_ptr<const platform::PathMap> paths_;
    platform::data::Dictionary dictionary_;
    SettingsFiles settings_;
    FileNames names_;
    std::unique_ptr<platform::data::DataEnvironment> environment_;
    // The start-up's own context, from open() until the checks once the frame opened.
    std::unique_ptr<platform::data::DataContext> startContext_;
    std::unique_ptr<DatabaseLooks> looks_;  // through startContext_
    QString databaseFault_;                 // what the looks found wrong
    DataFolderCheck folderCheck_;
    QString startFault_;  // found before anything was read: the folder's path or a settings file
    bool startedHereBefore_ = false;  // section "FILE" named this folder's files before this start
};

// Exit codes of the program.
inline constexpr int kExitDone = 0;        // the main frame ran
inline constexpr int kExitStartFailed = 1; // the start was refused: the program said why (or asked and was told no)

// The main body: start-up, the main frame, shut-down. Returns the exit code. A run made
// for these options beforehand (its databases looked at) goes on where it stands.
int MainProgramBody(const StartupOptions& options, std::unique_ptr<ProgramRun> made = nullptr);

// The process: "zadaver [--data FOLDER] [--demo]"; without --data the current folder
// is the data folder (created when missing). Returns the exit code. With
// ZV_MESSAGE_LOG set, messages are answered from a file and logged (scriptfile.h).
int ProgramEntry(int argc, char** argv);

}  // namespace shell
