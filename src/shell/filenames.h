#pragma once
// The name variables of the data files: which file each data file is on this system.
//
// At start-up every name variable takes the value of its key in section "FILE" of the
// settings object's file (a missing or blank key is written with the data folder and
// the default name in lower case); the settings then rename a few files (the partner
// mirror, the e-invoice files, the fiscal request file). Names are kept as paths of
// this system, mapped through the path map; the data environment resolves through
// resolver(). Shared by every thread: a name changed by the main frame is seen by the
// next open anywhere.

#include "platform/config/datafilekeys.h"
#include "platform/config/paths.h"
#include "platform/data/context.h"

#include <QString>

#include <map>
#include <memory>
#include <shared_mutex>
#include <string_view>

namespace platform {
class Settings;
}

namespace shell {

class FileNames {
public:
    explicit FileNames(std::shared_ptr<const platform::PathMap> paths);

    // Every name variable from section "FILE", in the dictionary's order of labels;
    // with MissingFileKeys::Leave the names of missing keys are used but not written.
    void readFromSettings(platform::Settings& settingsObject,
                          platform::MissingFileKeys missing = platform::MissingFileKeys::Write);
    // Writes the keys readFromSettings left missing, in one save. False when it failed.
    bool writeMissingKeys(platform::Settings& settingsObject) const;

    // Names a data file by a name as the settings give it ("SFPARFIN.TPS",
    // "C:\FURS\RacunZaFurs.TXT", "D:\Podatki\ARTIKLI.TPS").
    void setName(std::string_view label, const QString& name);

    // The path of a data file on this system; an alias gives its file's. A file that
    // no one named has its default name (a fixed name such as "FIFOTMP"); a file
    // without a default name has none (empty). The file of an outside program (not an
    // indexed file) is looked for each time: its last part is matched against the files
    // there now (PathMap::matchExisting).
    QString path(const platform::data::FileDef& def) const;
    QString path(std::string_view label) const;

    // For the data environment. The FileNames object must outlive it.
    platform::data::NameResolver resolver() const;

    const platform::PathMap& paths() const { return *paths_; }

private:
    std::shared_ptr<const platform::PathMap> paths_;
    mutable std::shared_mutex mutex_;
    std::map<std::string_view, QString> names_;  // by label; labels are the dictionary's constants
};

}  // namespace shell
