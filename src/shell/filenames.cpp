/*
 * Maps the labels of data files to paths on this system. readFromSettings fills the map from the
 * settings, setName replaces single entries, and path looks a name up at each call, falling back
 * to the dictionary's default. Writers take the mutex exclusively and readers share it, with the
 * path work done outside the lock.
 */
#include "shell/filenames.h"

#include "dictionary/dictionary.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"

#include <mutex>
#include <optional>

namespace shell {

using platform::qs;
using platform::data::FileDef;

FileNames::FileNames(std::shared_ptr<const platform::PathMap> paths) : paths_(std::move(paths)) {}

namespace {

// The key of every name variable, in the dictionary's order of labels.
std::vector<platform::DataFileKey> nameKeys(std::vector<const FileDef*>* named = nullptr)
{
    std::vector<platform::DataFileKey> keys;
    for (const FileDef& def : dictionary::files()) {
        // An alias gets no key of its own, since path gives it the name of the file it stands for.
        if (def.nameVariable.empty() || !def.aliasOf.empty())
            continue;
        // Filled in step with keys, so that index i means the same file in both lists.
        if (named)
            named->push_back(&def);
        keys.push_back({qs(def.nameVariable), qs(def.defaultName)});
    }
    return keys;
}

}  // namespace

void FileNames::readFromSettings(platform::Settings& settingsObject, platform::MissingFileKeys missing)
{
    std::vector<const FileDef*> named;
    const std::vector<platform::DataFileKey> keys = nameKeys(&named);
    const std::vector<QString> paths = platform::resolveDataFileNames(settingsObject, *paths_, keys, missing);
    // Locked only after the settings were read and the paths resolved, so readers do not wait for
    // that; they then see the new names all at once.
    std::unique_lock lock(mutex_);
    for (std::size_t i = 0; i < named.size(); ++i)
        names_[named[i]->label] = paths[i];
}

bool FileNames::writeMissingKeys(platform::Settings& settingsObject) const
{
    return platform::writeMissingDataFileKeys(settingsObject, *paths_, nameKeys());
}

void FileNames::setName(std::string_view label, const QString& name)
{
    // An unknown label changes nothing.
    const FileDef* def = dictionary::findFile(label);
    if (!def)
        return;
    const QString path = paths_->toLocal(name);
    std::unique_lock lock(mutex_);
    // Keyed by the dictionary's label, not the argument: the map stores only a view, and the
    // caller's text may not live as long.
    names_[def->label] = path;
}

QString FileNames::path(const FileDef& def) const
{
    const FileDef* file = &def;
    // One step only; when the alias's file is not in the dictionary, the alias's own entry is
    // used.
    if (!def.aliasOf.empty())
        if (const FileDef* viewed = dictionary::findFile(def.aliasOf))
            file = viewed;
    std::optional<QString> name;
    {
        // The name is copied out so that the file lookup below runs without the lock.
        std::shared_lock lock(mutex_);
        if (const auto it = names_.find(file->label); it != names_.end())
            name = it->second;
    }
    if (!name)
        return paths_->toLocal(qs(file->defaultName));
    // A file of an outside program comes and goes: its name is matched when it is used.
    // An indexed file is a table, which the case of its name does not change.
    return file->driver == platform::data::Driver::Indexed ? *name : platform::PathMap::matchExisting(*name);
}

QString FileNames::path(std::string_view label) const
{
    const FileDef* def = dictionary::findFile(label);
    return def ? path(*def) : QString();
}

platform::data::NameResolver FileNames::resolver() const
{
    // Looks the path up at each call, so a later setName takes effect without a new resolver.
    return [this](const FileDef& def) { return path(def); };
}

}  // namespace shell
