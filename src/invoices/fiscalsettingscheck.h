#pragma once
// The start-up check of the fiscal settings: before an invoice can be confirmed at
// the tax authority, the outside console program needs its own settings, and the firm
// a registered business premises whose mark every invoice carries. The check warns
// the user of what is missing and never stops the start.
//
// The program installs it into the shell (shell::installFiscalSettingsCheck), which
// runs it once the main frame's window has opened (the console program's settings file
// named while the frame opened).

#include <QString>

namespace platform::data {
class DataContext;
}
namespace shell {
struct Globals;
}

namespace invoices {

// The value of a line of the console program's settings file: the text between the
// first and the last double quote of the line without its trailing blanks; empty
// when the line holds fewer than two double quotes.
QString consoleSettingValue(const QString& line);

// The console program's settings (DavParm): lines 1, 6, 7, 9, 10 and 13 holding "0"
// are missing settings, each counted; a file without lines, or one whose line before
// the 13th cannot be read, is reported as well. Then the business premises (DavPros):
// the first active, open, registered one sets globals.Prostor to its mark and
// globals.Stevilcenje to "C"; none, or an empty mark, is reported. Every message is a
// warning titled " OPOZORILO", the missing premises " POMEMBNO OPOZORILO".
void KontrolaNastavitevFURS(platform::data::DataContext& context, shell::Globals& globals);

}  // namespace invoices
