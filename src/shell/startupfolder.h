#pragma once
// What the start-up checks of the data folder before it uses it, so that a broken,
// foreign or half-made folder is never opened as if it were sound:
// - the folder's path must be writable in Windows-1250, as section "FILE" of the
//   settings keeps the data files' names in it;
// - zadaver.conf, which chooses the store, must be readable text, and a server store
//   named in its section "Store" must be reachable;
// - every settings file must be readable text (a file that cannot be read would give
//   the default settings, the default access password among them);
// - every database that the data files lead to must be usable: not damaged, not
//   something else, readable and writable, under a path short enough for the store;
// - keys of section "FILE" that the program wrote for another folder (the folder was
//   copied or restored elsewhere) are shown, and may be pointed at this folder;
// - a new folder on a server that holds other firms' data is not made a new firm
//   without the user's word (its names may fail to lead to the firm it should join).
// Each fault is a message naming the file and the reason; the program then ends
// before the main frame.

#include <QString>

#include <map>
#include <memory>
#include <optional>

#include "platform/data/context.h"
#include "platform/services/messages.h"

namespace platform {
class PathMap;
class Settings;
}  // namespace platform

namespace shell {

class FileNames;
struct SettingsFiles;

// The message for a data folder whose path Windows-1250 cannot write; empty when it can.
QString folderPathFault(const QString& dataFolder);

// The message for the first settings file that cannot be used; empty when all can.
// A file read as UTF-8 is written back in Windows-1250 here.
QString settingsFault(SettingsFiles& files);

// The message when the data folder's zadaver.conf cannot be read (its store could
// not be told: without it the program would open a local database in place of the
// server's), when its section "Store" cannot be used, or when it names a server that
// cannot be reached; empty when it can (`connect` then makes the server's
// connections; it stays empty for the SQLite store).
QString storeFault(const QString& dataFolder, platform::data::ConnectionFactory& connect);

// The looks at the databases of folders during one start-up, each folder's taken once
// through the connection of the start-up's context, which then finds their schemas
// read: nothing is written into them between the looks.
class DatabaseLooks {
public:
    explicit DatabaseLooks(platform::data::DataContext& context);
    ~DatabaseLooks();
    DatabaseLooks(const DatabaseLooks&) = delete;
    DatabaseLooks& operator=(const DatabaseLooks&) = delete;

    // How the database of `folder` stands; Damaged when no connection could be made.
    const platform::data::DatabaseLook& of(const QString& folder);
    // Why no connection could be made; no error when one was.
    const platform::data::FileError& connectionError();

private:
    platform::data::DataContext& context_;
    bool connected_ = false;
    platform::data::StoreConnection* connection_ = nullptr;  // the context's
    platform::data::FileError error_;
    std::map<QString, platform::data::DatabaseLook> looks_;  // by absolute folder path
};

// The message for the first database the data files lead to (the data folder's
// first) that cannot be used; empty when all can.
QString databaseFault(platform::data::DataEnvironment& environment, const QString& dataFolder, DatabaseLooks& looks);

// Keys of section "FILE" in the form the program writes ("<folder>/<default name>")
// for another folder whose data this folder would open, while this folder holds a
// database of its own (on a server store also while it holds none yet: a copied folder
// takes no data with it, and its keys lead into the original's live data): a warning
// names both folders and asks whether the keys should lead into this folder ("Ne", the
// default, keeps them). True when they were changed.
bool offerToPointKeysHere(platform::Settings& settingsObject, FileNames& names,
                          platform::data::DataEnvironment& environment, const platform::PathMap& paths);

// Whether section "FILE" holds a name in the form the program writes for this folder
// ("<dataFolder>/<default name>"): a start on this folder has been made before.
bool settingsNameDataFilesHere(platform::Settings& settingsObject, const QString& dataFolder);

// For a folder that has been started before (settingsNameDataFilesHere) but whose
// database is gone: a warning that names the folder and asks whether to create new,
// empty data ("Ne", the default, ends the start). True: create them.
bool confirmNewDataInUsedFolder(const QString& dataFolder, const platform::data::DatabaseLook& look);

// For a new data folder on a server store whose schema is missing, as is the firm's
// (`firmFolder`: where the firm's own record is kept), while the server holds the
// data of other folders: a warning that names the schema looked for and those found,
// and asks whether to create a new firm ("Ne", the default, ends the start). True:
// create it; also when the server holds no other data (its first firm), or the store
// is not the server's.
bool confirmNewFirmOnServer(platform::data::DataEnvironment& environment, const QString& dataFolder,
                            DatabaseLooks& looks, const QString& firmFolder);

// Shows a fault that ends the start; it is also written to standard error, and only
// written there when no one could answer its box (messagesCanBeAnswered).
void showStartFault(const QString& text);

// Whether someone can answer the start's messages: the program has a display (not
// Qt's "offscreen" or "minimal" platform), or its messages are answered from a script.
// Not while StandardErrorMessages stands in for the boxes.
bool messagesCanBeAnswered();

// A message written to standard error under its title, its "|" as line breaks.
void writeMessageToStandardError(const QString& title, const QString& text);

// The messages of a start that no one can answer (a scripted start without a display):
// each is written to standard error and answered with its default button, so that a
// refused start ends instead of waiting for ever; no file or printer is chosen.
class StandardErrorMessages : public platform::MessageService {
public:
    int show(const platform::Message& message) override;
    std::optional<QString> chooseFile(const platform::FileRequest& request) override;
    std::optional<platform::PrinterChoice> choosePrinter(const platform::PrinterRequest& request) override;
};

}  // namespace shell
