#pragma once
// Typed access to one settings file.
//
// Reading rules: a key is read as text and a missing key gives the default;
// - a text of n characters takes it cut to n characters;
// - a number takes the text's numeric value (empty or non-numeric text gives 0);
// - a decimal takes it with its places ("9.5" at 2 places gives 9.50);
// - a whole number of a narrower type keeps the low bits, as a global of that type
//   would ("300" into 8 bits gives 44);
// - a date takes the text as a day number.
// "Written back": the text read, or the default when the key is missing, is written
// back to the key, so that the key exists afterwards.
//
// Every change is written to the file at once (see IniFile). A Settings object is a
// handle: copies and every other Settings or IniFile of the same file share one
// in-memory file, and all of them may be used from any thread.

#include "platform/config/inifile.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"

#include <QString>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class PathMap;

// The reading rules on a text already read.
QString settingText(const QString& text, qsizetype length);
Decimal settingNumber(const QString& text);
Decimal settingDecimal(const QString& text, int places);
template <std::integral T>
T settingWhole(const QString& text)
{
    return static_cast<T>(settingNumber(text).toInt64());
}
inline DayNumber settingDay(const QString& text) { return settingWhole<DayNumber>(text); }

class Settings {
public:
    explicit Settings(std::shared_ptr<IniFile> file);
    // The settings file of a name as the settings and the program give it
    // ("KAL.INI", ".\KAL.INI", "C:\FURS\ZENK.INI"), through the path map.
    static Settings open(const PathMap& paths, QStringView name);

    // The path of the file on this system.
    const QString& fileName() const { return file_->path(); }
    // Why the file cannot be used (see IniFile::fault); empty when it can.
    QString fault() const { return file_->fault(); }
    // A file read as UTF-8 is written in Windows-1250 when those bytes read back as
    // Windows-1250 (IniFile::writeInCp1250); false when that failed.
    bool keepInCp1250() { return file_->writeInCp1250(); }

    // Nothing when the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    // length < 0: the whole text.
    QString readText(const QString& section, const QString& key, const QString& defaultValue,
                     qsizetype length = -1) const;
    Decimal readNumber(const QString& section, const QString& key, const QString& defaultValue) const;
    Decimal readDecimal(const QString& section, const QString& key, const QString& defaultValue,
                        int places) const;
    template <std::integral T>
    T readWhole(const QString& section, const QString& key, const QString& defaultValue) const
    {
        return settingWhole<T>(readText(section, key, defaultValue));
    }
    DayNumber readDay(const QString& section, const QString& key, const QString& defaultValue) const
    {
        return readWhole<DayNumber>(section, key, defaultValue);
    }

    // The text read (or the default for a missing key), written back to the key; feed
    // it to the setting... functions above for a typed value.
    QString writtenBack(const QString& section, const QString& key, const QString& defaultValue);

    // False when the file could not be written (or the names or the value would break
    // its line structure).
    bool write(const QString& section, const QString& key, const QString& value);
    // Plain text with '.' as the point, at the value's own places ("9.50").
    bool write(const QString& section, const QString& key, const Decimal& value);
    template <std::integral T>
    bool write(const QString& section, const QString& key, T value)
    {
        return write(section, key, QString::number(value));
    }
    // Several keys in one save of the file: all of them, or (false) none.
    bool writeAll(const std::vector<IniFile::Entry>& entries) { return file_->setValues(entries); }

private:
    std::shared_ptr<IniFile> file_;
};

// Whether PreberiAliZapisiINI writes the default of a missing or empty key.
enum class IniDefault : std::uint8_t { Write, ReadOnly };
// Which file PreberiAliZapisiINI reads: the one named, or the program's default one.
enum class IniFileChoice : std::uint8_t { Named, ProgramDefault };

// Reads a key of a settings file and returns it:
// - IniDefault::ReadOnly: the key is read with the default; nothing is written;
// - IniDefault::Write: when the key is missing or empty, the default is written to
//   the key and returned;
// - IniFileChoice::ProgramDefault, or an empty file: the program's default settings
//   file (PathMap::configFile of the current path map) is used instead of file.
// file is a name as the settings give it, mapped through the current path map.
QString PreberiAliZapisiINI(const QString& section, const QString& key, const QString& defaultValue,
                            const QString& file, IniDefault onMissing, IniFileChoice choice);

}  // namespace platform
