/*
 * Gives typed access to the keys of one settings file kept in a shared IniFile. The typed reads go
 * through readText, so a default is given as text and is cut and converted by the same rules as a
 * stored value. PreberiAliZapisiINI stands apart from the class: it picks the file through the
 * current path map, reads the key and, if asked, stores the default in the same call.
 */
#include "platform/config/settings.h"

#include "platform/config/paths.h"

namespace platform {

QString settingText(const QString& text, qsizetype length)
{
    return length < 0 ? text : text.left(length);
}

Decimal settingNumber(const QString& text)
{
    return Decimal::numericValue(text.toStdString());
}

Decimal settingDecimal(const QString& text, int places)
{
    // Surplus places are rounded, not cut: "2.345" at 2 places gives 2.35.
    return settingNumber(text).withScale(places);
}

Settings::Settings(std::shared_ptr<IniFile> file) : file_(std::move(file)) {}

Settings Settings::open(const PathMap& paths, QStringView name)
{
    return Settings(sharedIniFile(paths.toLocal(name)));
}

std::optional<QString> Settings::value(const QString& section, const QString& key) const
{
    return file_->value(section, key);
}

QString Settings::readText(const QString& section, const QString& key, const QString& defaultValue,
                           qsizetype length) const
{
    return settingText(value(section, key).value_or(defaultValue), length);
}

Decimal Settings::readNumber(const QString& section, const QString& key, const QString& defaultValue) const
{
    return settingNumber(readText(section, key, defaultValue));
}

Decimal Settings::readDecimal(const QString& section, const QString& key, const QString& defaultValue,
                              int places) const
{
    return settingDecimal(readText(section, key, defaultValue), places);
}

QString Settings::writtenBack(const QString& section, const QString& key, const QString& defaultValue)
{
    // The text is returned whether or not the write succeeds.
    const QString text = readText(section, key, defaultValue);
    write(section, key, text);
    return text;
}

bool Settings::write(const QString& section, const QString& key, const QString& value)
{
    return file_->setValue(section, key, value);
}

bool Settings::write(const QString& section, const QString& key, const Decimal& value)
{
    return write(section, key, QString::fromStdString(value.toString('.')));
}

QString PreberiAliZapisiINI(const QString& section, const QString& key, const QString& defaultValue,
                            const QString& file, IniDefault onMissing, IniFileChoice choice)
{
    // Holding the shared pointer keeps this map alive for the call, even if another map is set
    // meanwhile.
    const auto paths = currentPathMap();
    Settings settings(sharedIniFile(choice == IniFileChoice::ProgramDefault || file.trimmed().isEmpty()
                                        ? paths->configFile()
                                        : paths->toLocal(file)));
    if (onMissing == IniDefault::ReadOnly)
        return settings.readText(section, key, defaultValue);
    // An empty default makes a missing key look like an empty one, so both get the default
    // written.
    const QString text = settings.readText(section, key, QString());
    if (!text.isEmpty())
        return text;
    settings.write(section, key, defaultValue);
    return defaultValue;
}

}  // namespace platform
