#pragma once
// Settings files in the INI format: "[section]" lines and "key=value" lines, kept in
// Windows-1250 with CRLF line ends.
//
// Section and key names are compared without regard to case (Š and š are the same
// letter). A value is read without its surrounding blanks and without one pair of
// enclosing quotes (" or '), as the old runtime read it. With the same section or key
// more than once, the first one counts. Comments, blank lines and other lines are kept
// as they are, in their order.

#include <QString>
#include <QStringView>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace platform {

// The lines of one INI file.
class IniDocument {
public:
    static IniDocument parse(QStringView text);
    // Every line followed by CRLF.
    QString toText() const;

    // Nothing when the section or the key is missing; an empty text for "key=".
    std::optional<QString> value(QStringView section, QStringView key) const;

    enum class Change { Unchanged, Changed, Refused };
    // Sets a key: an existing key keeps its place and the spelling of its name; a new
    // key goes after the last key of its section; a new section goes to the end of the
    // file. Refused for names or values that would break the line structure (line
    // breaks; "=" in a key; "]" in a section; a key or section that begins with "[" or
    // ";"; blank names).
    Change setValue(QStringView section, QStringView key, QStringView value);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        Kind kind = Kind::Other;
        QString text;   // the line as it stands in the file
        QString name;   // section or key name, trimmed
        QString value;  // key value as read
    };
    static Line parseLine(QString text);

    std::vector<Line> lines_;
};

// One INI file on disk, shared by every thread. Reads see the file as it is on disk:
// a change made by another program since the last access is read in first. Each
// change is written at once and atomically (a temporary file in the same folder,
// renamed over the file) with permissions for its owner only, as settings files may
// hold passwords. A missing file reads as empty and is created by the first change.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    std::optional<QString> value(QStringView section, QStringView key) const;
    // False when the change was refused or the file could not be read or written;
    // then neither the file nor what is read from it has changed. True also when the
    // key already held the value (nothing is written then).
    bool setValue(QStringView section, QStringView key, QStringView value);

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    Stamp currentStamp() const;
    // Caller holds mutex_.
    void refresh() const;
    bool save(const IniDocument& doc);

    const QString path_;
    mutable std::mutex mutex_;
    mutable IniDocument doc_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable bool unreadable_ = false;  // exists but could not be read: never overwritten
};

// The one IniFile object of a file: every name of the same file gets the same object,
// the last part of the name compared without regard to case ("KAL.INI" and "kal.ini"
// of one folder are one file), so a change made under one name is read under the
// other at once. localPath is a path of this system, not a settings-file name.
std::shared_ptr<IniFile> sharedIniFile(const QString& localPath);

}  // namespace platform
