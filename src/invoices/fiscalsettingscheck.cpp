/*
 * Warns at start-up about fiscal settings that are not filled in, and takes over the mark of the
 * business premises. The settings file is read twice, first to count its lines and then to check
 * certain ones by number; after that the premises are scanned and reported whatever the first
 * check found. Problems go to the user as messages and nothing is returned, so the caller cannot
 * tell whether there were any.
 */
#include "invoices/fiscalsettingscheck.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/startupchecks.h"

#include <algorithm>
#include <array>

namespace invoices {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

// The lines whose "0" is a missing setting of the console program.
constexpr std::array kCheckedLines{1, 6, 7, 9, 10, 13};
// Lines before this one must be readable.
constexpr int kLinesRequired = 13;

const QString kDoThis = QStringLiteral("|| Naredite: Datoteka ... Nastavitve parametrov za FURS ...");

void warnSettings(const QString& text)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Warning,
                          {QStringLiteral(" Zapri")});
}

// The console program's settings file, line by line.
void checkConsoleSettings(FileAccess& settings)
{
    // Stays 0 when the file cannot be opened, cannot be set to its start or is empty, so one
    // message covers these cases.
    int lines = 0;
    if (settings.open(Report::Quiet) == Status::Ok) {
        if (settings.setToStart() == Status::Ok)
            while (settings.next(Report::Quiet) == Status::Ok)
                ++lines;
    }
    if (lines == 0) {
        warnSettings(QStringLiteral(" Nastavitve programa za davčno potrjevanje računov na FURS niso določene ! ") +
                     kDoThis);
        (void)settings.close(Report::Quiet);  // only read
        return;
    }

    int missing = 0;
    const bool rewound = settings.setToStart() == Status::Ok;
    // Lines are numbered from 1, as in kCheckedLines. When reading breaks off, the loop ends, but
    // the settings counted so far are still reported below.
    for (int line = 1; line <= lines; ++line) {
        if (!rewound || settings.next(Report::Quiet) != Status::Ok) {
            if (line < kLinesRequired)
                warnSettings(
                    QStringLiteral(
                        " Vse potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! ") +
                    kDoThis);
            break;
        }
        const bool checked = std::find(kCheckedLines.begin(), kCheckedLines.end(), line) != kCheckedLines.end();
        // Only a quoted 0 counts: a line holding "0" in quotes is missing, while one without
        // quotes gives an empty value and is passed over.
        if (checked && consoleSettingValue(settings.record().text(u"ZAPIS")) == u"0")
            ++missing;
    }
    if (missing != 0)
        warnSettings(
            QString::number(missing) +
            QStringLiteral(
                " (morda manj) potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! ") +
            kDoThis);
    (void)settings.close(Report::Quiet);  // only read
}

}  // namespace

QString consoleSettingValue(const QString& line)
{
    const qsizetype first = line.indexOf(u'"');
    const qsizetype last = line.lastIndexOf(u'"');
    // A single quote is found at the same place from both ends, so it gives an empty value too.
    // With more than two, the inner ones are kept: a "b" c "d" gives b" c "d.
    if (first < 0 || last <= first)
        return {};
    return line.mid(first + 1, last - first - 1);
}

void KontrolaNastavitevFURS(platform::data::DataContext& context, shell::Globals& globals)
{
    if (FileAccess* settings = context.file(u"DavParm"))
        checkConsoleSettings(*settings);

    const shell::PremisesScan premises = shell::scanBusinessPremises(context);
    shell::reportBusinessPremises(premises, platform::MessageIcon::Warning);
    // When no premises are found, both globals keep the values they had.
    if (premises.found) {
        globals.Prostor = premises.mark;
        globals.Stevilcenje = "C";
    }
}

}  // namespace invoices
