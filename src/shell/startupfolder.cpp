/*
 * Decides whether a start can go on with the data folder it was given, and words the message for
 * the user when it can't. The fault functions return an empty text when nothing is wrong and
 * otherwise the text of the first fault found; the confirm functions return true when the start
 * may create new data. storeFault supplies the connection factory when a server is chosen, while
 * databaseFault and confirmNewFirmOnServer take a DatabaseLooks, which opens one connection and
 * looks at each folder once. offerToPointKeysHere can rewrite keys of section "FILE", so the file
 * names in use change with it. What cannot be asked in a window goes to standard error and is
 * answered by its default.
 */
#include "shell/startupfolder.h"

#include "dictionary/dictionary.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileerrors.h"
#include "platform/data/pgstore.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "shell/filenames.h"
#include "shell/startupsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace shell {

using platform::qs;
using platform::data::DatabaseLook;
using platform::data::FileDef;

namespace {

// One folder however it is named (a link, "..").
QString folderIdentity(const QString& folder)
{
    // canonicalFilePath() resolves links and ".." but is empty for a folder that does not exist.
    // The cleaned absolute path stands in then, so two missing folders still compare by their
    // spelling.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folders of the databases the shared data files lead to, the data folder's first.
std::vector<QString> databaseFolders(platform::data::DataEnvironment& environment, const QString& dataFolder)
{
    // The data folder is put in first and marked as seen, so a fault of its own database is
    // reported before one of a folder that some key leads to.
    std::vector<QString> folders{QDir::cleanPath(dataFolder)};
    std::set<QString> seen{folderIdentity(dataFolder)};
    std::set<QString> named{folders.front()};  // most files lie in one folder: each is resolved once
    for (const FileDef& def : dictionary::files()) {
        // Only shared indexed files count: an alias has its folder from the file it stands for,
        // and a private work file is not shared data.
        if (def.driver != platform::data::Driver::Indexed || !def.aliasOf.empty() || def.privateWork)
            continue;
        const QString name = environment.resolvedName(def);
        if (name.isEmpty())
            continue;
        const QString folder = QDir::cleanPath(QFileInfo(name).absolutePath());
        // The order of the two inserts matters: a spelling already met stops the test before
        // folderIdentity() asks the file system again. With "/a/x", "/a/x" and a link "/b" to
        // "/a/x", the second is dropped by its spelling and "/b" by its identity, so one folder is
        // left.
        if (named.insert(folder).second && seen.insert(folderIdentity(folder)).second)
            folders.push_back(folder);
    }
    return folders;
}

// The middle part of databaseFault's general message. The states grouped at the end give an empty
// text; of these PathTooLong has a message of its own there. The switch has no default, so that a
// compiler can point out a state added later.
QString reasonText(const DatabaseLook& look)
{
    using State = DatabaseLook::State;
    switch (look.state) {
    case State::Folder: return QStringLiteral("na mestu baze je mapa");
    case State::NoPermission: return QStringLiteral("ni dovoljenja za branje");
    case State::ReadOnly: return QStringLiteral("dovoljeno je le branje");
    case State::NotADatabase: return QStringLiteral("datoteka ni podatkovna baza");
    case State::Damaged: return QStringLiteral("baza je poškodovana");
    case State::Unreachable: return QStringLiteral("strežnik baze ali njeni podatki niso dosegljivi");
    case State::OutsideRoot: return QStringLiteral("mapa leži zunaj korena podatkov (Root)");
    case State::Missing:
    case State::Usable:
    case State::PathTooLong: break;
    }
    return {};
}

// What the look adds to its reason, in the user's words: the store's own words only
// where they are the store's report of a damaged database or an unreachable server.
QString detailText(const DatabaseLook& look)
{
    using State = DatabaseLook::State;
    switch (look.state) {
    case State::ReadOnly:
        // Folder and file are told apart by the English words of the look's detail. If the store
        // changes that wording, the text falls back to the one about the file.
        if (look.detail.contains(QStringLiteral("its folder")) || look.detail.contains(QStringLiteral("the folder")))
            return QStringLiteral("v mapo ni mogoče pisati");
        return QStringLiteral("v datoteko ni mogoče pisati");
    case State::NotADatabase:
    case State::Damaged:
    case State::Unreachable: return look.detail;
    case State::Folder:
    case State::NoPermission:
    case State::OutsideRoot:
    case State::Missing:
    case State::Usable:
    case State::PathTooLong: break;
    }
    return {};
}

// The last sentence of databaseFault's message: what the user can do about the state. It must
// cover the same states as reasonText(), or a reason would be shown with nothing after it.
QString adviceText(const DatabaseLook& look)
{
    using State = DatabaseLook::State;
    switch (look.state) {
    case State::Folder: return QStringLiteral("Mapo odstranite ali preimenujte in bazo obnovite iz varnostne kopije.");
    case State::NoPermission:
        return QStringLiteral("Uredite dovoljenja: lastnik mora bazo in njeno mapo smeti brati in vanju pisati.");
    case State::ReadOnly:
        return QStringLiteral(
            "Uredite dovoljenja baze in njene mape ali podatke kopirajte v mapo, v katero lahko pišete.");
    case State::NotADatabase:
    case State::Damaged: return QStringLiteral("Bazo obnovite iz varnostne kopije.");
    case State::Unreachable:
        return QStringLiteral("Preverite, ali strežnik baze teče in ali ga ta postaja doseže, ter nastavitve v razdelku Store"
               " datoteke zadaver.conf.");
    case State::OutsideRoot:
        return QStringLiteral(
            "Vsaka podatkovna mapa na strežniku je shema, imenovana po poti mape pod korenom (Root)."
            " Popravite Root v razdelku Store datoteke zadaver.conf ali imena v razdelku FILE"
            " datoteke KAL.INI, nato program zaženite znova.");
    case State::Missing:
    case State::Usable:
    case State::PathTooLong: break;
    }
    return {};
}

// The right a server's user lacks for a folder, when that is why its look is
// NoPermission: asked of a connection of its own (the start ends here anyway).
std::optional<platform::data::ServerRight> missingServerRight(platform::data::DataEnvironment& environment,
                                                              const QString& folder)
{
    // Without a connection the answer is nullopt, the same as when no lacking right is found;
    // databaseFault then goes on to its general wording for NoPermission.
    const auto connection = environment.connect(nullptr);
    return connection ? platform::data::missingServerRight(*connection, folder) : std::nullopt;
}

// The right in the user's words: as the server names it, and what it lets the program do.
QString rightText(const platform::data::ServerRight& right)
{
    // A named table means a right on a table or on a sequence. PostgreSQL has no USAGE right on
    // tables, so USAGE here marks a sequence.
    if (!right.table.isEmpty()) {
        const bool sequence = right.privilege == QLatin1String("USAGE");
        const QString what = sequence ? QStringLiteral("številčenja različic zapisov z zaporedjem ") + right.table +
                                            QStringLiteral(" v shemi ") + right.schema
                                      : QStringLiteral("branja in pisanja tabele ") + right.table +
                                            QStringLiteral(" v shemi ") + right.schema;
        // The count covers the further tables without the right, and the noun follows it: 1 gives
        // "1 drugi tabeli", 3 gives "3 drugih tabelah", 0 adds nothing.
        const QString others =
            right.otherTables > 0
                ? QStringLiteral("; pravic nima še na ") + QString::number(right.otherTables) +
                      (right.otherTables == 1 ? QStringLiteral(" drugi tabeli") : QStringLiteral(" drugih tabelah")) +
                      QStringLiteral(" sheme")
                : QString();
        // A comma in the privilege means several rights in one text, such as "SELECT, INSERT", and
        // takes the plural "pravic".
        return QStringLiteral("uporabnik strežnika ") + right.user +
               (right.privilege.contains(u',') ? QStringLiteral(" nima pravic ") : QStringLiteral(" nima pravice ")) +
               right.privilege + QStringLiteral(" (") + what + u')' + others;
    }
    // No table is named from here on, so the right is on the schema or the database. An empty
    // schema means the right to create schemas; otherwise USAGE is access to the schema, and what
    // remains is creating tables in it.
    const QString what = right.schema.isEmpty() ? QStringLiteral("ustvarjanja shem v bazi ") + right.database
                         : right.privilege == QLatin1String("USAGE")
                             ? QStringLiteral("dostopa do sheme ") + right.schema
                             : QStringLiteral("ustvarjanja tabel v shemi ") + right.schema;
    return QStringLiteral("uporabnik strežnika ") + right.user + QStringLiteral(" nima pravice ") + right.privilege +
           QStringLiteral(" (") + what + u')';
}

// A key of section "FILE" that the program wrote for another folder.
struct ForeignKey {
    QString key;   // the name variable
    QString here;  // as the program writes it for this folder
    std::string_view label;
};

// A server that could not be reached, or that did not let the user in: a login's fault
// names the user and, where a password was given or missing, where it is looked for
// (never the password itself); a database that is not there is named as such.
QString serverFault(const QString& server, const platform::data::FileError& error,
                    const platform::data::ServerLogin& login)
{
    using Fault = platform::data::ServerLogin::Fault;
    // Closes each message of this function, whichever fault it is.
    const QString end = QStringLiteral(" Program se konča, ne da bi karkoli spremenil.");
    // The server's and libpq's words, without the name of the error number in front.
    const QString named = platform::data::fileErrorName(error.code) + QStringLiteral(": ");
    // The prefix is cut only when the text really starts with it; other texts are shown whole.
    const QString said = error.text.startsWith(named) ? error.text.mid(named.size()) : error.text;
    const QString reason = QStringLiteral("|| Razlog: ") + said + QStringLiteral("|| ");
    // Where no password file is named, the message shows libpq's usual place for it.
    const QString file = login.passwordFile.isEmpty() ? QStringLiteral("~/.pgpass") : login.passwordFile;
    switch (login.fault) {
    case Fault::None: break;
    case Fault::Missing:
        // The file exists but libpq passes over a password file that group or others can read.
        // Telling the user to enter the password there would not help, so this case asks for the
        // permissions instead.
        if (login.passwordFileIgnored)
            return QStringLiteral(" Strežnik podatkovne baze zahteva geslo, datoteko gesel pa program preskoči, ker jo"
                                  " lahko berejo tudi drugi:|") +
                   server + reason + QStringLiteral("Datoteka gesel ") + file +
                   QStringLiteral(" je berljiva tudi drugim uporabnikom, zato odjemalec strežnika gesla v njej ne"
                                  " išče. Dovolite jo brati le lastniku (dovoljenja 0600: chmod 600 ") +
                   file + QStringLiteral(") in program zaženite znova.") + end;
        return QStringLiteral(" Strežnik podatkovne baze zahteva geslo, program pa ga ni našel:|") + server + reason +
               QStringLiteral("Geslo uporabnika ") + login.user +
               QStringLiteral(" program vzame iz spremenljivke okolja PGPASSWORD ali iz datoteke gesel ") + file +
               QStringLiteral(
                   " (berljive le lastniku, dovoljenja 0600); v povezavi (Connection) v razdelku Store datoteke"
                   " zadaver.conf geslo ne sme biti. Geslo vpišite v datoteko gesel in program zaženite znova.") +
               end;
    case Fault::Refused:
        // The login was refused although no password took part in it, so the advice is about the
        // user name and the server's rules for logins, not about a password.
        if (!login.passwordGiven)
            return QStringLiteral(" Strežnik podatkovne baze ni sprejel prijave:|") + server + reason +
                   QStringLiteral("Program se je prijavil kot uporabnik ") + login.user +
                   QStringLiteral(". Preverite uporabnika v povezavi (Connection) v razdelku Store datoteke"
                                  " zadaver.conf ali naj mu skrbnik strežnika dovoli prijavo, nato program zaženite"
                                  " znova.") +
                   end;
        // A password was sent and refused. The message names the place it came from, because a
        // value in PGPASSWORD takes precedence over the password file and correcting the file
        // would then change nothing.
        return QStringLiteral(" Strežnik podatkovne baze ni sprejel prijave z geslom:|") + server + reason +
               QStringLiteral("Program se je prijavil kot uporabnik ") + login.user + QStringLiteral(" z geslom ") +
               (login.fromEnvironment ? QStringLiteral("iz spremenljivke okolja PGPASSWORD")
                                      : QStringLiteral("iz datoteke gesel ") + file) +
               QStringLiteral(". Preverite geslo tam in uporabnika v povezavi (Connection) v razdelku Store datoteke"
                              " zadaver.conf ter program zaženite znova.") +
               end;
    // The server accepted the user here, so the message keeps to the database name and leaves the
    // login out of the advice.
    case Fault::NoDatabase:
        return QStringLiteral(" Podatkovne baze ") + login.database + QStringLiteral(" na strežniku ni:|") + server +
               reason + QStringLiteral("Strežnik je prijavo uporabnika ") + login.user +
               QStringLiteral(" sprejel, baze s tem imenom pa nima. Preverite ime baze (dbname) v povezavi"
                              " (Connection) v razdelku Store datoteke zadaver.conf ali naj skrbnik strežnika bazo"
                              " ustvari, nato program zaženite znova.") +
               end;
    }
    // Reached for Fault::None: the error did not come from the login, so the server itself or the
    // way to it is named.
    return QStringLiteral(" Strežnika podatkovne baze ni mogoče doseči:|") + server + reason +
           QStringLiteral("Preverite, ali strežnik teče in ali ga ta postaja doseže, ter nastavitve v razdelku Store"
                          " datoteke zadaver.conf.") +
           end;
}

}  // namespace

// Returns an empty text for a path that Windows-1250 can hold. The settings files are kept in that
// encoding, so a folder name outside it could not be read back from the "FILE" keys as the same
// folder.
QString folderPathFault(const QString& dataFolder)
{
    if (platform::fitsCp1250(dataFolder))
        return {};
    QString outside;
    // Tests the characters one by one and lists each once, in the order met: a path with "жжд" in
    // it is reported with "жд".
    for (const QChar c : dataFolder)
        if (!platform::fitsCp1250(QStringView(&c, 1)) && !outside.contains(c))
            outside += c;
    return QStringLiteral(
               " Pot do podatkovne mape vsebuje znake, ki jih nastavitve (Windows-1250) ne morejo zapisati: ") +
           outside + QStringLiteral("|") + dataFolder +
           QStringLiteral(
               "|| Imena podatkovnih datotek v nastavitvah ne bi vodila nazaj v to mapo. Uporabite mapo, katere pot"
               " ima le latinične črke (tudi šumnike), številke in ločila.");
}

// Checks the five settings files in this order and stops at the first that fails, so the user sees
// one file at a time and another fault may show at the next start.
QString settingsFault(SettingsFiles& files)
{
    for (platform::Settings* file : {&files.settingsObject, &files.kal, &files.backup, &files.fiscal, &files.localFiscal}) {
        const QString fault = file->fault();
        if (!fault.isEmpty())
            return QStringLiteral(" Datoteke z nastavitvami ni mogoče uporabiti:|") + file->fileName() +
                   QStringLiteral("|| Razlog: ") + fault +
                   QStringLiteral(
                       "|| Program bi brez nje delal s privzetimi nastavitvami, tudi s privzetim geslom. Uredite "
                       "datoteko ali njena dovoljenja in program zaženite znova.");
        // Asked only of a file that has no fault of its own. Besides answering, the call may
        // rewrite the file, as the message about a failed conversion from UTF-8 shows, so this
        // function is more than a test.
        if (!file->keepInCp1250())
            return QStringLiteral(
                       " Datoteke z nastavitvami, shranjene v zapisu UTF-8, ni mogoče zapisati v zapisu "
                       "Windows-1250:|") +
                   file->fileName() +
                   QStringLiteral("|| Uredite dovoljenja datoteke in njene mape in program zaženite znova.");
    }
    return {};
}

// Works in three steps, each needing the one before: the configuration file can be read, its store
// section makes sense, and the chosen server lets the user in. `connect` is replaced only when all
// three succeed with a server; in the other cases the caller keeps the factory it passed.
QString storeFault(const QString& dataFolder, platform::data::ConnectionFactory& connect)
{
    const QString config = QDir(dataFolder).filePath(platform::PathMap::kConfigFileName.toString());
    // Must come before readStoreChoice(): an unreadable file would otherwise look like one that
    // names no server, and the start would go on with other data than the user's.
    if (const QString fault = platform::sharedIniFile(config)->fault(); !fault.isEmpty())
        return QStringLiteral(" Datoteke z nastavitvami ni mogoče uporabiti:|") + config +
               QStringLiteral("|| Razlog: ") + fault +
               QStringLiteral(
                   "|| Datoteka pove, s katero podatkovno bazo program dela (razdelek Store) in kam vodijo pogoni; "
                   "brez nje bi program odprl prazne ali tuje podatke. Uredite datoteko ali njena dovoljenja in "
                   "program zaženite znova.");
    const platform::data::StoreChoice choice = platform::data::readStoreChoice(dataFolder);
    if (!choice.fault.isEmpty())
        return QStringLiteral(" Nastavitev podatkovne baze v razdelku Store datoteke zadaver.conf ni mogoče uporabiti.|| ") +
               choice.fault;
    // No server is chosen, which is no fault: the text is empty and `connect` stays as it was.
    if (!choice.server)
        return {};
    platform::data::FileError error;
    platform::data::ServerLogin login;
    // The connection opened here is not kept. It only proves that the login works, and fills
    // `error` and `login` for serverFault() when it does not.
    if (!platform::data::openServerConnection(*choice.server, &error, &login))
        return serverFault(platform::data::serverName(choice.server->connection), error, login);
    connect = platform::data::serverConnectionFactory(*choice.server);
    return {};
}

// Opens nothing yet; the connection is made at the first question.
DatabaseLooks::DatabaseLooks(platform::data::DataContext& context) : context_(context) {}

DatabaseLooks::~DatabaseLooks() = default;

// Tries to connect once, however often it is asked, and gives the same answer afterwards. An empty
// error means that connection_ can be used.
const platform::data::FileError& DatabaseLooks::connectionError()
{
    if (!connected_) {
        // Set before the attempt, so that a failed one counts too and is not repeated for each
        // folder.
        connected_ = true;
        connection_ = context_.connection(&error_);
        // A failure that brought no error gets a general one. Otherwise the callers, who test only
        // the error, would take the missing connection for a working one.
        if (!connection_ && !error_)
            error_ = platform::data::makeFileError(platform::data::StoreFailure);
    }
    return error_;
}

// Looks at a folder once and keeps the answer under its absolute path, so a change made to the
// database afterwards is not seen here. confirmNewFirmOnServer holds the look of one folder while
// asking for another: looks_ must be a container whose elements stay in place when more are added.
const DatabaseLook& DatabaseLooks::of(const QString& folder)
{
    auto [it, added] = looks_.try_emplace(QFileInfo(folder).absoluteFilePath());
    if (added) {
        // Called for its effect: it opens the connection if nobody has asked yet. Without one the
        // folder counts as Damaged, so that no caller takes it for missing and offers to create
        // new data.
        connectionError();
        if (connection_)
            it->second = connection_->lookAt(folder);
        else
            it->second.state = DatabaseLook::State::Damaged;
    }
    return it->second;
}

// The connection is judged first, then each folder the shared files lead to, the data folder ahead
// of the rest. The first folder that is not usable decides the message. The states with their own
// wording are handled before the general text at the end.
QString databaseFault(platform::data::DataEnvironment& environment, const QString& dataFolder, DatabaseLooks& looks)
{
    if (const platform::data::FileError& error = looks.connectionError())
        return QStringLiteral(" Podatkovne baze ni mogoče odpreti.|| Napaka: ") + error.errorText();
    for (const QString& folder : databaseFolders(environment, dataFolder)) {
        const DatabaseLook& look = looks.of(folder);
        if (look.usable())
            continue;
        // The detail carries the length in English and only its unit is translated: "130 bytes"
        // becomes "130 bajtov". The limit comes from the look, since it depends on the store.
        if (look.state == DatabaseLook::State::PathTooLong)
            return QStringLiteral(" Pot do mape s podatki je predolga:|") + folder + QStringLiteral("|| Dolga je ") +
                   QString(look.detail).replace(QStringLiteral("bytes"), QStringLiteral("bajtov")) +
                   QStringLiteral(", podatkovna baza pa je lahko le v mapi s potjo do ") +
                   QString::number(look.folderPathLimit) +
                   QStringLiteral(" bajtov (v zapisu UTF-8).|| Podatke premaknite v mapo s krajšo potjo.");
        if (look.state == DatabaseLook::State::OutsideRoot) {
            // Read again only to show the root in the message; if no server is named by now, the
            // place stays blank.
            const auto choice = platform::data::readStoreChoice(dataFolder).server;
            return QStringLiteral(" Mapa s podatki leži zunaj korena podatkov na strežniku:|") + folder +
                   QStringLiteral("|| Koren (Root) v razdelku Store datoteke zadaver.conf je mapa ") +
                   (choice ? choice->root : QString()) + QStringLiteral(". ") + adviceText(look);
        }
        // When the server can say which right is missing, the message names it together with the
        // command that grants it. If not, the general text below is used.
        if (look.state == DatabaseLook::State::NoPermission)
            if (const auto right = missingServerRight(environment, folder))
                return QStringLiteral(" Podatkovne baze ni mogoče uporabiti:|") + look.path +
                       QStringLiteral("|| Razlog: ") + rightText(*right) +
                       QStringLiteral("|| Pravico mu dodeli skrbnik strežnika podatkovne baze z ukazom ") +
                       right->grant + QStringLiteral("; nato program zaženite znova.");
        // The detail is put in parentheses only when there is one.
        return QStringLiteral(" Podatkovne baze ni mogoče uporabiti:|") + look.path + QStringLiteral("|| Razlog: ") +
               reasonText(look) +
               (detailText(look).isEmpty() ? QString() : QStringLiteral(" (") + detailText(look) + u')') +
               QStringLiteral("|| ") + adviceText(look);
    }
    return {};
}

// Finds the "FILE" keys that lead into another folder's data, as in a copied folder, and asks once
// per such folder whether they should lead here. Returns true when at least one key was rewritten;
// false also covers no foreign keys, no connection and every question declined.
bool offerToPointKeysHere(platform::Settings& settingsObject, FileNames& names,
                          platform::data::DataEnvironment& environment, const platform::PathMap& paths)
{
    const QString dataFolder = paths.dataFolder();
    const QString here = folderIdentity(dataFolder);
    // Most keys name one folder: each is looked up once.
    std::map<QString, bool> elsewhere;
    // Compares identities, not spellings, so a key that reaches this folder through a link is not
    // taken for a foreign one.
    const auto isElsewhere = [&](const QString& origin) {
        const auto [at, added] = elsewhere.try_emplace(origin, false);
        if (added)
            at->second = folderIdentity(origin) != here;
        return at->second;
    };
    std::map<QString, std::vector<ForeignKey>> byOrigin;
    for (const FileDef& def : dictionary::files()) {
        if (def.nameVariable.empty() || !def.aliasOf.empty())
            continue;
        const QString key = qs(def.nameVariable);
        const QString value = settingsObject.readText(QStringLiteral("FILE"), key, {});
        // The form in which the program writes a name: forward slashes, lower case, absolute. With
        // the default name "SUB\DOK.DAT" the tail is "/sub/dok.dat", and "/data/old/sub/dok.dat"
        // gives the origin "/data/old". A value in another form, such as one with a drive letter
        // or capitals in the tail, is the user's own and is left alone.
        const QString tail = u'/' + qs(def.defaultName).replace(u'\\', u'/').toLower();
        if (!value.endsWith(tail) || !value.startsWith(u'/'))
            continue;  // not a name the program wrote
        const QString origin = value.chopped(tail.size());
        // A file directly under "/" leaves an empty origin, which names no folder to ask about.
        if (origin.isEmpty() || !isElsewhere(origin))
            continue;
        // The replacement keeps the tail and changes only the folder. Grouping by origin gives one
        // question for all the keys of that folder.
        byOrigin[origin].push_back({key, dataFolder + tail, def.label});
    }
    if (byOrigin.empty())
        return false;

    // Without a connection it cannot be known which folder holds data, so nothing is asked and the
    // keys stay.
    auto connection = environment.connect(nullptr);
    if (!connection)
        return false;
    const DatabaseLook own = connection->lookAt(dataFolder);
    // On the server a copied folder takes none of the data with it: its data are the
    // schema of its own path, missing until a start makes it. The keys it brought along
    // lead into the original's live data.
    const bool onServer = platform::data::readStoreChoice(dataFolder).server.has_value();
    if (own.state == DatabaseLook::State::Missing && !onServer)
        return false;  // this folder holds nothing of its own: the keys are how it is set up
    bool changed = false;
    for (const auto& [origin, keys] : byOrigin) {
        // Any state but Missing counts as holding data, a damaged or unreadable database included,
        // so the question is not dropped for a folder whose data merely cannot be opened.
        const bool originHolds = connection->lookAt(origin).state != DatabaseLook::State::Missing;
        if (own.state == DatabaseLook::State::Missing && !originHolds)
            continue;  // neither holds data: nothing to open in place of the other's
        // The wording differs because the consequence does: with data of its own the folder opens
        // them, while a folder still missing on the server would start empty.
        const QString ownData =
            own.state != DatabaseLook::State::Missing
                ? QStringLiteral("||Ta mapa ima svoje podatke:|") + dataFolder
                : QStringLiteral("||Ta mapa na strežniku še nima svojih podatkov:|") + own.path +
                      QStringLiteral("||Če nastavitve vodijo vanjo, začne s praznimi podatki (nova firma).");
        const QString text =
            QStringLiteral(" Nastavitve v razdelku FILE vodijo v podatke druge mape:|") + origin + ownData +
            QStringLiteral("||Mapa je bila verjetno kopirana ali obnovljena iz varnostne kopije. ") +
            (originHolds ? QStringLiteral("Z nastavitvami, kakršne so, program odpre podatke druge mape.")
                         : QStringLiteral("Druga mapa podatkov nima.")) +
            QStringLiteral("||Naj nastavitve vodijo v podatke te mape?");
        // "Ne" leaves this folder's keys as they are and goes on to the next origin.
        if (!platform::askYesNo(QStringLiteral(" OPOZORILO"), text, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2))
            continue;
        for (const ForeignKey& k : keys) {
            // Both are needed: the settings serve the next start, and `names` makes this one open
            // the same files.
            settingsObject.write(QStringLiteral("FILE"), k.key, k.here);
            names.setName(k.label, k.here);
        }
        changed = true;
    }
    return changed;
}

// A sign that the program has already worked in this folder: one key with exactly the name it
// would write for it is enough. For "/data/firm" and the default name "DOK.DAT" that is
// "/data/firm/dok.dat". The texts are compared as they stand, without resolving links.
bool settingsNameDataFilesHere(platform::Settings& settingsObject, const QString& dataFolder)
{
    const QString here = QDir::cleanPath(dataFolder);
    for (const FileDef& def : dictionary::files()) {
        if (def.nameVariable.empty() || !def.aliasOf.empty())
            continue;
        const QString value = settingsObject.readText(QStringLiteral("FILE"), qs(def.nameVariable), {});
        if (value == here + u'/' + qs(def.defaultName).replace(u'\\', u'/').toLower())
            return true;
    }
    return false;
}

// Asks before an empty database is made in a folder whose settings show earlier use. True means
// that the user wants new data; look.path shows where the database was expected.
bool confirmNewDataInUsedFolder(const QString& dataFolder, const DatabaseLook& look)
{
    const QString text =
        QStringLiteral(" Podatkov ni v mapi:|") + dataFolder +
        QStringLiteral("||Nastavitve mape (KAL.INI) kažejo, da je program v njej že delal, podatkovne baze pa ni:|") +
        look.path +
        QStringLiteral(
            "||Morda je bila izbrisana ali premaknjena ali pa datoteka zadaver.conf ne vodi več do strežnika"
            " podatkovne baze. Če podatke ustvarite na novo, bodo prazni in jih druge postaje ne bodo"
            " videle.||Ustvarim nove?");
    return platform::askYesNo(QStringLiteral(" OPOZORILO"), text, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2);
}

// Asks before a new, empty firm is made on a server that already holds others. Returns true
// without a question when the folder has its data, no server is chosen, the firm is already there,
// or no other schemas can be listed.
bool confirmNewFirmOnServer(platform::data::DataEnvironment& environment, const QString& dataFolder,
                            DatabaseLooks& looks, const QString& firmFolder)
{
    const DatabaseLook& own = looks.of(dataFolder);
    if (own.state != DatabaseLook::State::Missing || !platform::data::readStoreChoice(dataFolder).server)
        return true;
    // The firm's folder holds the firm: a new data folder of a firm that is there (a new
    // year's) is no new firm.
    const DatabaseLook& firm = looks.of(firmFolder);
    // A firm folder that is there but holds no records does not count as a firm, so the question
    // still comes. One that is not usable passes without it, since its state says nothing about a
    // new firm.
    if (firm.state != DatabaseLook::State::Missing && (!firm.usable() || firm.holdsRecords))
        return true;
    const auto connection = environment.connect(nullptr);
    const auto others =
        connection ? platform::data::serverDataSchemas(*connection, {dataFolder, firmFolder}) : std::nullopt;
    // The list is also absent when the connection or the listing failed; the start is not held up
    // for that.
    if (!others || others->isEmpty())
        return true;  // the server's first firm
    constexpr int kNamed = 5;
    // At most five schemas are named. With seven, the text shows the first five and then ", ...
    // (vseh 7)"; with five or fewer, just the names.
    QString named = others->mid(0, kNamed).join(QStringLiteral(", "));
    if (others->size() > kNamed)
        named += QStringLiteral(", ... (vseh ") + QString::number(others->size()) + u')';
    const QString text = QStringLiteral(" Podatkov te mape na strežniku ni:|") + own.path +
                         QStringLiteral("||Strežnik ima podatke drugih map (sheme ") + named +
                         QStringLiteral(
                             "). Če naj ta postaja dela s katero od njih, Root v razdelku Store datoteke zadaver.conf"
                             " ali imena map te postaje ne vodijo do nje: vsaka postaja mora imeti pod svojim korenom"
                             " (Root) enaka imena map kot druge postaje iste firme. Nova firma začne s praznimi"
                             " podatki in s prvimi številkami dokumentov.||Ustvarim novo firmo?");
    return platform::askYesNo(QStringLiteral(" OPOZORILO"), text, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2);
}

// The fault goes to standard error in any case and to a window only when someone can close it.
// With StandardErrorMessages in place the second step would write the same text again, which
// messagesCanBeAnswered() prevents by returning false.
void showStartFault(const QString& text)
{
    const QString title = QStringLiteral(" NAPAKA");
    writeMessageToStandardError(title, text);
    if (messagesCanBeAnswered())
        platform::showMessage(title, text, platform::MessageIcon::Error, {QStringLiteral("Zapri")});
}

// Tells whether showing a message can end: a window that nobody sees would keep the start waiting
// for a click.
bool messagesCanBeAnswered()
{
    const platform::MessageService& current = platform::MessageService::current();
    if (dynamic_cast<const StandardErrorMessages*>(&current))
        return false;  // the start's own stand-in: it writes to standard error and answers alone
    if (&current != &platform::qtMessageService())
        return true;  // answered from a script, or the tests'
    // These two Qt platforms draw nothing on a screen, so the Qt messages could not be answered
    // there.
    const QString platformName = QGuiApplication::platformName();
    return platformName != QStringLiteral("offscreen") && platformName != QStringLiteral("minimal");
}

// Trims the blank that titles such as " NAPAKA" begin with, so the line reads "NAPAKA: ...". The
// text is encoded for the terminal's locale.
void writeMessageToStandardError(const QString& title, const QString& text)
{
    const QByteArray out =
        (title.trimmed() + QStringLiteral(": ") + platform::messageDisplayText(text).trimmed() + u'\n').toLocal8Bit();
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stderr);
    // The start may end right after this, so the line is pushed out at once.
    std::fflush(stderr);
}

// Writes the message and returns its default choice without waiting, so a question asked through
// this service is decided by its default.
int StandardErrorMessages::show(const platform::Message& message)
{
    writeMessageToStandardError(message.title, message.text);
    return message.defaultChoice();
}

// Nobody can pick a file here; nullopt is the answer of a cancelled choice.
std::optional<QString> StandardErrorMessages::chooseFile(const platform::FileRequest&)
{
    return std::nullopt;
}

// As with files, no printer is chosen and the caller gets nullopt.
std::optional<platform::PrinterChoice> StandardErrorMessages::choosePrinter(const platform::PrinterRequest&)
{
    return std::nullopt;
}

}  // namespace shell
