#include "shell/startupfolder.h"

#include "dictionary/dictionary.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/pgstore.h"
#include "platform/services/messages.h"
#include "shell/filenames.h"
#include "shell/startupsettings.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <set>
#include <vector>

namespace shell {

using namespace Qt::Literals::StringLiterals;
using platform::data::DatabaseLook;
using platform::data::FileDef;

namespace {

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// One folder however it is named (a link, "..").
QString folderIdentity(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folders of the databases the shared data files lead to, the data folder's first.
std::vector<QString> databaseFolders(platform::data::DataEnvironment& environment, const QString& dataFolder)
{
    std::vector<QString> folders{QDir::cleanPath(dataFolder)};
    std::set<QString> seen{folderIdentity(dataFolder)};
    for (const FileDef& def : dictionary::files()) {
        if (def.driver != platform::data::Driver::Indexed || !def.aliasOf.empty() || def.privateWork)
            continue;
        const QString name = environment.resolvedName(def);
        if (name.isEmpty())
            continue;
        const QString folder = QDir::cleanPath(QFileInfo(name).absolutePath());
        if (seen.insert(folderIdentity(folder)).second)
            folders.push_back(folder);
    }
    return folders;
}

QString reasonText(const DatabaseLook& look)
{
    using State = DatabaseLook::State;
    switch (look.state) {
    case State::Folder: return u"na mestu baze je mapa"_s;
    case State::NoPermission: return u"ni dovoljenja za branje"_s;
    case State::ReadOnly: return u"dovoljeno je le branje"_s;
    case State::NotADatabase: return u"datoteka ni podatkovna baza"_s;
    case State::Damaged: return u"baza je poškodovana"_s;
    case State::Unreachable: return u"strežnik baze ali njeni podatki niso dosegljivi"_s;
    case State::Missing:
    case State::Usable:
    case State::PathTooLong: break;
    }
    return {};
}

QString adviceText(const DatabaseLook& look)
{
    using State = DatabaseLook::State;
    switch (look.state) {
    case State::Folder: return u"Mapo odstranite ali preimenujte in bazo obnovite iz varnostne kopije."_s;
    case State::NoPermission:
        return u"Uredite dovoljenja: lastnik mora bazo in njeno mapo smeti brati in vanju pisati."_s;
    case State::ReadOnly:
        return u"Uredite dovoljenja baze in njene mape ali podatke kopirajte v mapo, v katero lahko pišete."_s;
    case State::NotADatabase:
    case State::Damaged: return u"Bazo obnovite iz varnostne kopije."_s;
    case State::Unreachable:
        return u"Preverite, ali strežnik baze teče in ali ga ta postaja doseže, ter nastavitve v razdelku Store"_s
               u" datoteke zadaver.conf."_s;
    case State::Missing:
    case State::Usable:
    case State::PathTooLong: break;
    }
    return {};
}

// A key of section "FILE" that the program wrote for another folder.
struct ForeignKey {
    QString key;   // the name variable
    QString here;  // as the program writes it for this folder
    std::string_view label;
};

}  // namespace

QString folderPathFault(const QString& dataFolder)
{
    if (platform::fitsCp1250(dataFolder))
        return {};
    QString outside;
    for (const QChar c : dataFolder)
        if (!platform::fitsCp1250(QStringView(&c, 1)) && !outside.contains(c))
            outside += c;
    return u" Pot do podatkovne mape vsebuje znake, ki jih nastavitve (Windows-1250) ne morejo zapisati: "_s + outside +
           u"|"_s + dataFolder +
           u"|| Imena podatkovnih datotek v nastavitvah ne bi vodila nazaj v to mapo. Uporabite mapo, katere pot"_s
           u" ima le latinične črke (tudi šumnike), številke in ločila."_s;
}

QString settingsFault(SettingsFiles& files)
{
    for (platform::Settings* file : {&files.settingsObject, &files.kal, &files.backup, &files.fiscal, &files.localFiscal}) {
        const QString fault = file->fault();
        if (!fault.isEmpty())
            return u" Datoteke z nastavitvami ni mogoče uporabiti:|"_s + file->fileName() + u"|| Razlog: "_s + fault +
                   u"|| Program bi brez nje delal s privzetimi nastavitvami, tudi s privzetim geslom. Uredite datoteko"_s
                   u" ali njena dovoljenja in program zaženite znova."_s;
        if (!file->keepInCp1250())
            return u" Datoteke z nastavitvami, shranjene v zapisu UTF-8, ni mogoče zapisati v zapisu Windows-1250:|"_s +
                   file->fileName() + u"|| Uredite dovoljenja datoteke in njene mape in program zaženite znova."_s;
    }
    return {};
}

QString storeFault(const QString& dataFolder, platform::data::ConnectionFactory& connect)
{
    const platform::data::StoreChoice choice = platform::data::readStoreChoice(dataFolder);
    if (!choice.fault.isEmpty())
        return u" Nastavitev podatkovne baze v razdelku Store datoteke zadaver.conf ni mogoče uporabiti.|| "_s +
               choice.fault;
    if (!choice.server)
        return {};
    platform::data::FileError error;
    if (!platform::data::openServerConnection(*choice.server, &error))
        return u" Strežnika podatkovne baze ni mogoče doseči:|"_s + platform::data::serverName(choice.server->connection) +
               u"|| Razlog: "_s + error.text +
               u"|| Preverite, ali strežnik teče in ali ga ta postaja doseže, ter nastavitve v razdelku Store"_s
               u" datoteke zadaver.conf. Program se konča, ne da bi karkoli spremenil."_s;
    connect = platform::data::serverConnectionFactory(*choice.server);
    return {};
}

QString databaseFault(platform::data::DataEnvironment& environment, const QString& dataFolder)
{
    platform::data::FileError error;
    auto connection = environment.connect(&error);
    if (!connection)
        return u" Podatkovne baze ni mogoče odpreti.|| Napaka: "_s + error.errorText();
    for (const QString& folder : databaseFolders(environment, dataFolder)) {
        const DatabaseLook look = connection->lookAt(folder);
        if (look.usable())
            continue;
        if (look.state == DatabaseLook::State::PathTooLong)
            return u" Pot do mape s podatki je predolga:|"_s + folder + u"|| Dolga je "_s + look.detail +
                   u", podatkovna baza pa je lahko le v mapi s potjo do "_s + QString::number(look.folderPathLimit) +
                   u" bajtov (v zapisu UTF-8).|| Podatke premaknite v mapo s krajšo potjo."_s;
        return u" Podatkovne baze ni mogoče uporabiti:|"_s + look.path + u"|| Razlog: "_s + reasonText(look) +
               (look.detail.isEmpty() ? QString() : u" ("_s + look.detail + u')') + u"|| "_s + adviceText(look);
    }
    return {};
}

bool offerToPointKeysHere(platform::Settings& settingsObject, FileNames& names,
                          platform::data::DataEnvironment& environment, const platform::PathMap& paths)
{
    const QString dataFolder = paths.dataFolder();
    const QString here = folderIdentity(dataFolder);
    std::map<QString, std::vector<ForeignKey>> byOrigin;
    for (const FileDef& def : dictionary::files()) {
        if (def.nameVariable.empty() || !def.aliasOf.empty())
            continue;
        const QString key = qs(def.nameVariable);
        const QString value = settingsObject.readText(u"FILE"_s, key, {});
        const QString tail = u'/' + qs(def.defaultName).replace(u'\\', u'/').toLower();
        if (!value.endsWith(tail) || !value.startsWith(u'/'))
            continue;  // not a name the program wrote
        const QString origin = value.chopped(tail.size());
        if (origin.isEmpty() || folderIdentity(origin) == here)
            continue;
        byOrigin[origin].push_back({key, dataFolder + tail, def.label});
    }
    if (byOrigin.empty())
        return false;

    auto connection = environment.connect(nullptr);
    if (!connection || connection->lookAt(dataFolder).state == DatabaseLook::State::Missing)
        return false;  // this folder holds nothing of its own: the keys are how it is set up
    bool changed = false;
    for (const auto& [origin, keys] : byOrigin) {
        const bool originHolds = connection->lookAt(origin).state != DatabaseLook::State::Missing;
        const QString text =
            u" Nastavitve v razdelku FILE vodijo v podatke druge mape:|"_s + origin +
            u"||Ta mapa ima svoje podatke:|"_s + dataFolder +
            u"||Mapa je bila verjetno kopirana ali obnovljena iz varnostne kopije. "_s +
            (originHolds ? u"Z nastavitvami, kakršne so, program odpre podatke druge mape."_s
                         : u"Druga mapa podatkov nima."_s) +
            u"||Naj nastavitve vodijo v podatke te mape?"_s;
        if (!platform::askYesNo(u" OPOZORILO"_s, text, {u"Da"_s, u"Ne"_s}, 2))
            continue;
        for (const ForeignKey& k : keys) {
            settingsObject.write(u"FILE"_s, k.key, k.here);
            names.setName(k.label, k.here);
        }
        changed = true;
    }
    return changed;
}

void showStartFault(const QString& text)
{
    platform::showMessage(u" NAPAKA"_s, text, platform::MessageIcon::Error, {u"Zapri"_s});
}

}  // namespace shell
