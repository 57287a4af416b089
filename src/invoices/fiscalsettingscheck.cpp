#include "invoices/fiscalsettingscheck.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/startupchecks.h"

#include <algorithm>
#include <array>

namespace invoices {

using namespace Qt::Literals::StringLiterals;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;

namespace {

// The lines whose "0" is a missing setting of the console program.
constexpr std::array kCheckedLines{1, 6, 7, 9, 10, 13};
// Lines before this one must be readable.
constexpr int kLinesRequired = 13;

const QString kDoThis = u"|| Naredite: Datoteka ... Nastavitve parametrov za FURS ..."_s;

void warn(const QString& text)
{
    platform::showMessage(u" OPOZORILO"_s, text, platform::MessageIcon::Warning, {u" Zapri"_s});
}

// The console program's settings file, line by line.
void checkConsoleSettings(FileAccess& settings)
{
    int lines = 0;
    if (settings.open(Report::Quiet) == Status::Ok) {
        if (settings.setToStart() == Status::Ok)
            while (settings.next(Report::Quiet) == Status::Ok)
                ++lines;
    }
    if (lines == 0) {
        warn(u" Nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "_s + kDoThis);
        (void)settings.close(Report::Quiet);  // only read
        return;
    }

    int missing = 0;
    const bool rewound = settings.setToStart() == Status::Ok;
    for (int line = 1; line <= lines; ++line) {
        if (!rewound || settings.next(Report::Quiet) != Status::Ok) {
            if (line < kLinesRequired)
                warn(u" Vse potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "_s +
                     kDoThis);
            break;
        }
        const bool checked = std::find(kCheckedLines.begin(), kCheckedLines.end(), line) != kCheckedLines.end();
        if (checked && consoleSettingValue(settings.record().text(u"ZAPIS")) == u"0")
            ++missing;
    }
    if (missing != 0)
        warn(QString::number(missing) +
             u" (morda manj) potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "_s +
             kDoThis);
    (void)settings.close(Report::Quiet);  // only read
}

}  // namespace

QString consoleSettingValue(const QString& line)
{
    qsizetype end = line.size();
    while (end > 0 && line[end - 1] == u' ')
        --end;
    const QStringView text = QStringView(line).left(end);
    const qsizetype first = text.indexOf(u'"');
    const qsizetype last = text.lastIndexOf(u'"');
    if (first < 0 || last <= first)
        return {};
    return text.mid(first + 1, last - first - 1).toString();
}

void KontrolaNastavitevFURS(platform::data::DataContext& context, shell::Globals& globals)
{
    if (FileAccess* settings = context.file(u"DavParm"))
        checkConsoleSettings(*settings);

    const shell::PremisesScan premises = shell::scanBusinessPremises(context);
    shell::reportBusinessPremises(premises, platform::MessageIcon::Warning);
    if (premises.found) {
        globals.Prostor = premises.mark;
        globals.Stevilcenje = "C";
    }
}

}  // namespace invoices
