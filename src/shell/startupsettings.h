#pragma once
// The start-up settings: the settings files read into the globals, with their
// defaults and the keys written back, and the firm's record copied into the firm
// globals.
//
// The main frame's opening reads them in this order:
//   readFirstSettings      today, the firm code and the first group of settings
//   readFirm               the firm globals from APPINS, then the sales type "V"
//   createFiscalFolder     "C:\FURS" (the program ends when it cannot be made)
//   readFiscalFolder       "Imenik"
//   readFiscalSettings     the rest of section "FURS"
//   readLaterSettings      FTP, sales types and kinds, transfers, PDF
// A missing file, section or key gives the default; no reading fails, and a failed
// write back is not reported.

#include "platform/config/settings.h"
#include "shell/accesspassword.h"

#include <QString>

#include <functional>

namespace platform {
class PathMap;
}
namespace platform::data {
class DataContext;
}

namespace shell {

struct Globals;
class FileNames;

// The settings files under the names the program reads them by. "KAL.INI" (the
// settings object's file) and ".\KAL.INI" are the same file of the data folder.
struct SettingsFiles {
    platform::Settings settingsObject;  // "KAL.INI": window positions, list layouts, section "FILE"
    platform::Settings kal;             // ".\KAL.INI"
    platform::Settings backup;          // "BACKUP.INI"
    platform::Settings fiscal;          // "C:\FURS\ZENK.INI"
    platform::Settings localFiscal;     // ".\ZENK.INI"

    static SettingsFiles open(const platform::PathMap& paths);
};

// Key "Odstop" of section "SPLOŠNO" held the access password in the clear, written
// backwards, with this default. The password is now kept as a digest under
// "OdstopHash" in the same section.
inline constexpr QStringView kOdstopDefault = u"ONEJEMO";
inline constexpr QStringView kOdstopHashKey = u"OdstopHash";

// The access password: the digest of "OdstopHash"; a password still in "Odstop" (or,
// with neither key, the default) is turned into a digest once, written to
// "OdstopHash", and "Odstop" is then emptied.
AccessPassword readAccessPassword(platform::Settings& kal);

void readFirstSettings(SettingsFiles& files, Globals& globals, FileNames& names);

// The firm's own record (code globals.SifraFirme) of APPINS; the firm globals stay
// blank when it is missing or its name is blank. Then the sales type "V".
void readFirm(platform::data::DataContext& context, Globals& globals);

// The e-invoice working files eRACUNI, eRACUNIP and eRACPRIL named from the e-invoice
// folder (keys written back); with no folder while e-invoicing is on, a notice, and
// the names stay. Also called by the invoices button before it clears them.
void readEInvoiceNames(SettingsFiles& files, Globals& globals, FileNames& names);

// Creates the fiscal folder "C:\FURS" when missing. When it cannot be made, a warning
// is shown and false returned: the main frame does not open.
bool createFiscalFolder(const platform::PathMap& paths);
void readFiscalFolder(SettingsFiles& files, Globals& globals);
// findPremises: the business-premises check, called when "Prostor" is read empty;
// returns the premises found (empty: none).
void readFiscalSettings(SettingsFiles& files, Globals& globals, FileNames& names,
                        const std::function<QString()>& findPremises = {});

void readLaterSettings(SettingsFiles& files, Globals& globals);

}  // namespace shell
