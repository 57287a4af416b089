/*
 * Turns the drive-letter and backslash names in the settings into paths of this system. PathMap
 * reads its 26 drive folders from the configuration file once, when it is built; mapped then
 * rewrites a name by rule, and matchLastPart looks in the folder for a file whose name differs in
 * case. The functions for data files take names from section FILE, fill in defaults for missing
 * keys, and pass them through the same two steps. One PathMap is shared behind a mutex, and
 * setCurrentPathMap replaces it.
 */
#include "platform/config/paths.h"
#include "platform/config/datafilekeys.h"

#include <map>

#include "platform/config/inifile.h"
#include "platform/config/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <mutex>

namespace platform {

namespace {

int driveIndex(QChar letter)
{
    const char16_t c = letter.toUpper().unicode();
    return c >= u'A' && c <= u'Z' ? c - u'A' : -1;
}

// A folder of this system as the drive map gives it.
QString localFolder(const QString& dataFolder, const QString& folder)
{
    // A relative folder counts from the data folder; an absolute one is kept, apart from cleaning.
    return QDir::cleanPath(QDir(dataFolder).absoluteFilePath(folder));
}

// The names in a folder, unsorted (empty when it cannot be listed).
QStringList folderEntries(const QString& folder)
{
    QStringList out;
    for (QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
         entries.hasNext();) {
        entries.next();
        out.push_back(entries.fileName());
    }
    return out;
}

// The existing file whose name equals the last part without regard to case, or the
// path itself. An exact match wins; among several others, the first by name. The
// folder is listed once (`entries`), and a name it lacks is not looked up on its own
// (a data file kept as a table never is a file).
QString matchLastPart(const QString& path, const QStringList& entries)
{
    const QFileInfo info(path);
    const QString wanted = info.fileName();
    bool listed = false;
    QString first;
    for (const QString& entry : entries) {
        listed = listed || entry == wanted;
        // Capitals sort before small letters: with KAL.INI and kal.ini in the folder, the name
        // Kal.ini gets KAL.INI, in whatever order the folder is listed.
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0 && (first.isNull() || entry < first))
            first = entry;
    }
    if (first.isNull() || (listed && info.exists()))
        return path;
    return QDir(info.path()).filePath(first);
}

QString matchLastPart(const QString& path) { return matchLastPart(path, folderEntries(QFileInfo(path).path())); }

std::mutex currentMutex;
std::shared_ptr<const PathMap> current;

}  // namespace

PathMap::PathMap(const QString& dataFolder)
    : dataFolder_(QDir::cleanPath(QDir(dataFolder).absolutePath()))
{
    const auto config = sharedIniFile(configFile());
    for (int i = 0; i < 26; ++i) {
        const QString letter(QChar(u'A' + i));
        const QString folder = config->value(u"Drives", letter).value_or(QString());
        // A letter without a folder stays empty, which driveFolder takes as the sign to use the
        // default folder.
        if (!folder.isEmpty())
            drives_[static_cast<std::size_t>(i)] = localFolder(dataFolder_, folder);
    }
}

QString PathMap::configFile() const
{
    return dataFolder_ + u'/' + kConfigFileName.toString();
}

QString PathMap::driveFolder(QChar letter) const
{
    const int index = driveIndex(letter);
    if (index < 0)
        return {};
    const QString& mapped = drives_[static_cast<std::size_t>(index)];
    return mapped.isEmpty() ? dataFolder_ + QStringLiteral("/drives/") + letter.toLower() : mapped;
}

QString PathMap::toLocal(QStringView name) const
{
    const QString path = mapped(name);
    return path.isEmpty() ? path : matchLastPart(path);
}

QString PathMap::matchExisting(const QString& localPath)
{
    return localPath.isEmpty() ? localPath : matchLastPart(localPath);
}

std::vector<QString> PathMap::toLocal(const std::vector<QString>& names) const
{
    std::vector<QString> out;
    out.reserve(names.size());
    std::map<QString, QStringList> listed;
    for (const QString& name : names) {
        const QString path = mapped(name);
        if (path.isEmpty()) {
            out.push_back(path);
            continue;
        }
        // Names that share a folder share its listing, so 200 data files in one folder cost one
        // pass over it. The results keep the order of the names, an empty name giving an empty
        // path.
        const QString folder = QFileInfo(path).path();
        auto it = listed.find(folder);
        if (it == listed.end())
            it = listed.emplace(folder, folderEntries(folder)).first;
        out.push_back(matchLastPart(path, it->second));
    }
    return out;
}

QString PathMap::mapped(QStringView name) const
{
    QString path = name.trimmed().toString();
    if (path.isEmpty())
        return {};
    path.replace(u'\\', u'/');
    // A letter and a colon make a drive; "1:x" has no drive letter and counts as a relative name.
    // Under /data without an entry for C, C:FURS becomes /data/drives/c/FURS.
    if (path.size() >= 2 && path[1] == u':' && driveIndex(path[0]) >= 0) {
        QString rest = path.mid(2);  // "C:/FURS" and "C:FURS" both count from the drive's root
        if (!rest.startsWith(u'/'))
            rest.prepend(u'/');
        path = driveFolder(path[0]) + rest;
    } else if (!path.startsWith(u'/')) {
        path = dataFolder_ + u'/' + path;
    }
    return QDir::cleanPath(path);
}

std::shared_ptr<const PathMap> currentPathMap()
{
    // The first caller builds the map from the working directory, unless one was set before.
    // Callers hold it by shared pointer, so a map replaced later lives on until they let go.
    std::lock_guard lock(currentMutex);
    if (!current)
        current = std::make_shared<const PathMap>(QDir::currentPath());
    return current;
}

void setCurrentPathMap(std::shared_ptr<const PathMap> map)
{
    std::lock_guard lock(currentMutex);
    current = std::move(map);
}

namespace {

const QString kFileSection = QStringLiteral("FILE");

QString defaultDataFileName(const PathMap& paths, const QString& defaultName)
{
    // replace changes its string in place, hence the copy. ARHIV\KUPCI.TPS under /data gives
    // /data/arhiv/kupci.tps.
    return paths.dataFolder() + u'/' + QString(defaultName).replace(u'\\', u'/').toLower();
}

// The settings' name of a data file, the default written to a missing or blank key
// when asked.
QString dataFileName(Settings& settings, const PathMap& paths, const QString& key, const QString& defaultName,
                     MissingFileKeys missing = MissingFileKeys::Write)
{
    QString name = settings.readText(kFileSection, key, QString());
    if (name.isEmpty()) {  // values are read without surrounding blanks
        name = defaultDataFileName(paths, defaultName);
        if (missing == MissingFileKeys::Write)
            settings.write(kFileSection, key, name);
    }
    return name;
}

}  // namespace

QString resolveDataFileName(Settings& settings, const PathMap& paths, const QString& key,
                            const QString& defaultName)
{
    return paths.toLocal(dataFileName(settings, paths, key, defaultName));
}

std::vector<QString> resolveDataFileNames(Settings& settings, const PathMap& paths,
                                          const std::vector<DataFileKey>& files)
{
    return resolveDataFileNames(settings, paths, files, MissingFileKeys::Write);
}

std::vector<QString> resolveDataFileNames(Settings& settings, const PathMap& paths,
                                          const std::vector<DataFileKey>& files, MissingFileKeys missing)
{
    std::vector<QString> names;
    names.reserve(files.size());
    // The names are gathered first so that toLocal gets them in one call and lists a shared folder
    // once. With Leave, defaults are returned all the same, though the settings do not hold them
    // yet.
    for (const DataFileKey& f : files)
        names.push_back(dataFileName(settings, paths, f.key, f.defaultName, missing));
    return paths.toLocal(names);
}

bool writeMissingDataFileKeys(Settings& settings, const PathMap& paths, const std::vector<DataFileKey>& files)
{
    std::vector<IniFile::Entry> entries;
    // Works out the defaults as dataFileName does, so with the same paths the file receives the
    // names an earlier resolve with Leave used, before their matching to existing files.
    for (const DataFileKey& f : files)
        if (settings.readText(kFileSection, f.key, QString()).isEmpty())
            entries.push_back({kFileSection, f.key, defaultDataFileName(paths, f.defaultName)});
    // With no key missing there is nothing to save, and that counts as success.
    return entries.empty() || settings.writeAll(entries);
}

}  // namespace platform
