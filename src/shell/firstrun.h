#pragma once
// The data folder before the main frame opens: a first start on a new folder creates
// the data files (and, when asked, a small demo firm to try the program on); a folder
// whose core files are only partly there is reported before anything is created.
//
// The core files are the ones a working firm always has: documents and their lines,
// invoices and their lines, products and stock, partners, warehouses and transaction
// kinds. A folder is
// - new when none of them exists, neither where their names lead nor in the data
//   folder's own database,
// - complete when all exist where their names lead,
// - incomplete otherwise: some exist and others do not, or the data folder holds
//   them while the names lead elsewhere (section "FILE" points to another place, or
//   files were lost). Creating empty files there would hide that.

#include <QString>
#include <QStringList>

namespace platform {
class PathMap;
}
namespace platform::data {
class DataContext;
class DataEnvironment;
}  // namespace platform::data

namespace shell {

struct Globals;

struct DataFolderCheck {
    enum class State { New, Complete, Incomplete };
    State state = State::New;
    // The core files that do not exist, as "LABEL (path)".
    QStringList missing;
};

// Looks without creating anything. A database that cannot be read counts as holding
// its files (the first open will report the fault).
DataFolderCheck checkDataFolder(platform::data::DataEnvironment& environment, const QString& dataFolder);

// For an incomplete folder: a warning that names the missing files and asks whether
// to go on and have them created empty. True: go on.
bool confirmIncompleteFolder(const DataFolderCheck& check);

// Creates every indexed data file that the program shares (not the private work files,
// not the outside accounting program's partner file), each opened once through its
// relations. False when a file could not be created (the data layer has said why).
bool createDataFiles(platform::data::DataContext& context);

// The demo firm: the firm's record and bank account (unless the firm's record exists
// already: APPINS lies one folder up and may be another folder's), one warehouse, the
// transaction kinds of the toolbar, units of measure, two VAT rates, some partners and
// products, and a registered business premises "PP1". All or nothing, in one
// transaction. Then the fiscal console program's settings file
// "davcnaBlagajnaNastavitve.txt" in the program's folder, unless one is there, so
// that the start-up checks find the fiscal settings complete. False when something
// could not be written.
bool setUpDemoData(platform::data::DataContext& context, const Globals& globals, const platform::PathMap& paths);

}  // namespace shell
