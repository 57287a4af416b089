#pragma once
// The data folder before the main frame opens: a first start on a new folder creates
// the data files (and, when asked, a small demo firm to try the program on); a folder
// whose core files are only partly there is reported before anything is created.
//
// The set-up of a new folder marks its database twice: first that it includes the demo
// firm (when asked), last that it is complete. A set-up cut short (the program killed,
// a full disk) leaves no complete mark, and the next start resumes it; every step of it
// may run again.
//
// The core files are the ones a working firm always has: documents and their lines,
// invoices and their lines, products and stock, partners, warehouses and transaction
// kinds. A folder is
// - new when its set-up never completed and no database where the core files lead
//   (nor the data folder's own) holds a record: a first start, or one cut short,
// - complete when all core files exist where their names lead,
// - incomplete otherwise: some exist and others do not, or the data folder holds
//   them while the names lead elsewhere (section "FILE" points to another place, or
//   files were lost). Creating empty files there would hide that.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"

namespace platform {
class PathMap;
class Settings;
}  // namespace platform
namespace platform::data {
class DataContext;
class DataEnvironment;
}  // namespace platform::data

namespace shell {

class DatabaseLooks;
struct Globals;

// The marks of the set-up in the data folder's database.
inline constexpr QStringView kSetupDemoMark = u"setup.demo";
inline constexpr QStringView kSetupCompleteMark = u"setup.complete";

struct DataFolderCheck {
    enum class State { New, Complete, Incomplete };
    State state = State::New;
    // The core files that do not exist, as "LABEL (path)".
    QStringList missing;
    // New: an earlier set-up began with the demo firm and did not complete.
    bool demo = false;
};

// Looks without creating anything. A database that cannot be read counts as holding
// its files and records (the first open will report the fault).
DataFolderCheck checkDataFolder(platform::data::DataEnvironment& environment, const QString& dataFolder,
                                DatabaseLooks& looks);

// Whether the firm's data (the data folder's own, or where the core files lead) were set
// up as the demo firm.
bool holdsDemoFirm(platform::data::DataEnvironment& environment, const QString& dataFolder, DatabaseLooks& looks);

// Whether a new folder gets the demo firm.
enum class DemoFirm : std::uint8_t { No, Yes };

// The set-up of a new (or half-made) folder: the demo mark, the data files, the demo
// firm when asked, the complete mark. False when something could not be written; a
// failed demo is reported. The next start resumes what is missing.
bool setUpDataFolder(platform::data::DataContext& context, const Globals& globals, const platform::PathMap& paths,
                     DemoFirm demoFirm);

// For an incomplete folder: a warning that names the missing files and asks whether
// to go on and have them created empty. True: go on.
bool confirmIncompleteFolder(const DataFolderCheck& check);

// Creates every indexed data file that the program shares (not the private work files,
// not the outside accounting program's partner file), each opened once through its
// relations. False when a file could not be created (the data layer has said why).
bool createDataFiles(platform::data::DataContext& context);

// The opening stock of a warehouse: one document of the opening kind (mark "N", the
// next number of that kind), whose goods lines raise the stock at their purchase price.
struct OpeningStock {
    struct Line {
        QString ean;
        platform::Decimal quantity;
        platform::Decimal cost;
    };
    QString vrstaProdaje;
    std::uint16_t enota = 0;
    std::uint16_t vrstaPrometa = 0;
    platform::DayNumber date = platform::kNoDate;
    std::vector<Line> lines;
};

// Opens what posting an opening stock needs (before a transaction) and returns the
// posting, which writes the document, its lines and the stock records inside the
// caller's transaction (false when something could not be written); empty when the
// files could not be opened. The stock part does it, which the shell cannot name: the
// program installs it first thing.
using OpeningStockPosting = std::function<std::function<bool(const OpeningStock&)>(platform::data::DataContext&)>;
void installOpeningStockPosting(OpeningStockPosting posting);

// The demo firm: the firm's record and bank account (unless the firm's record exists
// already: APPINS lies one folder up and may be another folder's), in a transaction of
// that folder's database, with the firm's register data; the fiscal console program's settings file
// "davcnaBlagajnaNastavitve.txt" in the program's folder, unless one is there, so that
// the start-up checks find the fiscal settings complete; then, all or nothing in one
// transaction of the data folder's database with the set-up's complete mark, one
// warehouse, the transaction kinds of the toolbar, units of measure, two VAT rates,
// some partners with their registration numbers and accounts (SFPARRA), the firm as the
// partner of goods from its own warehouse (SFENPAR), the firm's account for the
// e-invoices (eTRR), products, the country and the post offices of their addresses
// and more, two sellers with tax numbers, the firm's bank with its BIC, a registered
// business premises "PP1" and the opening stock of the goods (when a posting is
// installed) (nothing when
// the mark is there: another start completed the set-up meanwhile). Every part may
// run again. False when something could not be written.
bool setUpDemoData(platform::data::DataContext& context, const Globals& globals, const platform::PathMap& paths);

// What the demo firm needs in the folder of each workstation, written on the start that
// sets the firm up and on every start of a workstation that joins it (a second
// workstation on a server store has a folder of its own): the fiscal console program's
// settings file "davcnaBlagajnaNastavitve.txt" (unless one is there); in KAL.INI the VAT
// code and unit of measure that new products and lines propose ([ARTIKLI] SifraDDV and
// SifraEM: 1, unless set); in zadaver.conf, unless it names one, the stand-in fiscal
// console built with the program (section "Programs", key "FiscalConsole": the
// absolute path of zv_fiscal_console beside the program, else in the build's "tools"
// folder), which gives made-up ZOI and EOR so that a demo cash invoice can be confirmed
// at once. False when something could not be written.
bool setUpDemoWorkstation(platform::Settings& settingsObject, const platform::PathMap& paths);

}  // namespace shell
