#pragma once
// File names as the settings and the program give them ("C:\FURS\ZENK.INI",
// "..\APPINS.TPS", ".\KAL.INI", "DOKUMENT.TPS") mapped to paths of this system.
//
// - A drive letter goes through the drive map: section "Drives" of "zadaver.conf" in
//   the data folder, key = the letter, value = a folder of this system (a relative one
//   counts from the data folder). An unmapped letter maps to
//   "<data folder>/drives/<letter in lower case>".
// - ".\", "..\" and plain relative names count from the data folder.
// - Backslashes become slashes; absolute paths of this system stay as they are.
// - The last part of the name is matched without regard to case against the files
//   that exist ("DOKUMENT.TPS" finds "dokument.tps"); when none matches, the name is
//   kept as given. The case of every other part is kept. A name mapped once and kept
//   (a data file's name variable) is matched again each time its file is used
//   (matchExisting): an outside program writes its file when it likes, in the case it
//   likes ("INVASCII.txt" of the terminals for "invascii.txt" of the settings).

#include <QString>
#include <QStringView>

#include <array>
#include <vector>
#include <memory>

namespace platform {

class Settings;

class PathMap {
public:
    // The program's own configuration, in the data folder.
    static constexpr QStringView kConfigFileName = u"zadaver.conf";

    // dataFolder: the program's own folder, where the settings file and the data files
    // lie. The drive map is read once, here.
    explicit PathMap(const QString& dataFolder);

    // Absolute, without a trailing slash.
    const QString& dataFolder() const { return dataFolder_; }
    // "<data folder>/zadaver.conf"; also the default settings file for settings that
    // name no file.
    QString configFile() const;
    // The folder of a drive letter (A..Z, either case); empty for anything else.
    QString driveFolder(QChar letter) const;

    // A file name from the settings or the program as a path of this system; empty for
    // a blank name. Surrounding blanks are ignored (name variables are blank-padded).
    QString toLocal(QStringView name) const;
    // The same for many names, each folder listed once for all of them.
    std::vector<QString> toLocal(const std::vector<QString>& names) const;

    // A path of this system that toLocal gave, its last part matched again against the
    // files that exist now.
    static QString matchExisting(const QString& localPath);

private:
    // The name as a path of this system before its last part is matched.
    QString mapped(QStringView name) const;

    QString dataFolder_;
    std::array<QString, 26> drives_;  // mapped folders; empty when unmapped
};

// The path map of the running program, used where a caller names a settings file.
// Set at start-up; until then, a map over the current folder.
std::shared_ptr<const PathMap> currentPathMap();
void setCurrentPathMap(std::shared_ptr<const PathMap> map);

// The file name of a data file from its name variable's key in section "FILE" of the
// settings object's file (key looked up without regard to case):
// - a value that is not blank is used as it stands;
// - a missing or blank key gets "<data folder>/" + the default name in lower case
//   (backslashes as slashes: "..\APPINS.TPS" gives "<data folder>/../appins.tps"),
//   which is written to the key and used; a failed write is not reported.
// Returns the path of this system (toLocal of the name).
QString resolveDataFileName(Settings& settings, const PathMap& paths, const QString& key,
                            const QString& defaultName);
// The same for many files at once (keys and default names side by side); the folders
// are listed once for all of them.
struct DataFileKey {
    QString key;
    QString defaultName;
};
std::vector<QString> resolveDataFileNames(Settings& settings, const PathMap& paths,
                                          const std::vector<DataFileKey>& files);

}  // namespace platform
