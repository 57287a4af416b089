#include "shell/filenames.h"

#include "dictionary/dictionary.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"

#include <mutex>

namespace shell {

using platform::qs;
using platform::data::FileDef;

FileNames::FileNames(std::shared_ptr<const platform::PathMap> paths) : paths_(std::move(paths)) {}

void FileNames::readFromSettings(platform::Settings& settingsObject)
{
    for (const FileDef& def : dictionary::files()) {
        if (def.nameVariable.empty() || !def.aliasOf.empty())
            continue;
        const QString path =
            platform::resolveDataFileName(settingsObject, *paths_, qs(def.nameVariable), qs(def.defaultName));
        std::unique_lock lock(mutex_);
        names_[def.label] = path;
    }
}

void FileNames::setName(std::string_view label, const QString& name)
{
    const FileDef* def = dictionary::findFile(label);
    if (!def)
        return;
    const QString path = paths_->toLocal(name);
    std::unique_lock lock(mutex_);
    names_[def->label] = path;
}

QString FileNames::path(const FileDef& def) const
{
    const FileDef* file = &def;
    if (!def.aliasOf.empty())
        if (const FileDef* viewed = dictionary::findFile(def.aliasOf))
            file = viewed;
    {
        std::shared_lock lock(mutex_);
        if (const auto it = names_.find(file->label); it != names_.end())
            return it->second;
    }
    return paths_->toLocal(qs(file->defaultName));
}

QString FileNames::path(std::string_view label) const
{
    const FileDef* def = dictionary::findFile(label);
    return def ? path(*def) : QString();
}

platform::data::NameResolver FileNames::resolver() const
{
    return [this](const FileDef& def) { return path(def); };
}

}  // namespace shell
