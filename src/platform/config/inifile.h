#pragma once
// Settings files in the INI format: "[section]" lines and "key=value" lines, kept in
// Windows-1250 with CRLF line ends. A file that a modern editor saved in UTF-8 (with
// or without a byte-order mark) is read as UTF-8 and written back in Windows-1250,
// unless those bytes would pass for UTF-8 (encodeIniText): whatever the program writes,
// its next read reads back unchanged.
//
// Section and key names are compared without regard to case (Š and š are the same
// letter). A value is read without its surrounding blanks and without one pair of
// enclosing quotes (" or '), as the old runtime read it. With the same section or key
// more than once, the first one counts. Comments, blank lines and other lines are kept
// as they are, in their order.

#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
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
    // ";"; blank names) and for a control character the file cannot hold (all but tab,
    // vertical tab, form feed and the old end-of-file mark).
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

// How the bytes of a settings file read as text.
struct IniText {
    enum class Encoding { Cp1250, Utf8 };
    Encoding encoding = Encoding::Cp1250;
    QString text;
    QString fault;  // not empty: the bytes are neither Windows-1250 nor UTF-8 text (why)
};
// UTF-8 when the bytes begin with its byte-order mark or hold a byte above 127 and
// are valid UTF-8 throughout; otherwise Windows-1250. Not text: UTF-16, a zero byte,
// a byte-order mark over invalid UTF-8, a byte that Windows-1250 leaves undefined, or
// UTF-8 with characters that Windows-1250 cannot write back.
IniText decodeIniText(const QByteArray& bytes);

// The bytes of a settings text as the program writes them: Windows-1250, as the firm's
// files, when decodeIniText reads those bytes back as the same text; otherwise (bytes
// that pass for UTF-8, as those of "Straß€24" or "xČšy" do) UTF-8 behind its byte-order
// mark, which decodeIniText always takes for UTF-8. So a file is read in the encoding
// it was written in. Nothing when neither reads back as the text (a character
// Windows-1250 lacks, a control character).
struct IniBytes {
    IniText::Encoding encoding = IniText::Encoding::Cp1250;
    QByteArray bytes;
};
std::optional<IniBytes> encodeIniText(const QString& text);

// One INI file on disk, shared by every thread. Reads see the file as it is on disk:
// a change made by another program since the last access is read in first. Each
// change is written at once and atomically (a temporary file in the same folder,
// renamed over the file) with permissions for its owner only, as settings files may
// hold passwords. A missing file reads as empty and is created by the first change.
// A file that exists but cannot be read, or is not text, reads as empty and is never
// written: fault() says why.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    std::optional<QString> value(QStringView section, QStringView key) const;
    // False when the change was refused or the file could not be read or written;
    // then neither the file nor what is read from it has changed. True also when the
    // key already held the value (nothing is written then, unless the file was read
    // as UTF-8 and can be written in Windows-1250: it is then converted). A value that
    // the file cannot hold so that it reads back unchanged is refused (encodeIniText).
    bool setValue(QStringView section, QStringView key, QStringView value);
    // Several keys in one save: all of them are written, or (false) none.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    bool setValues(const std::vector<Entry>& entries);

    // Why the file cannot be used (it exists but cannot be read: no permission, a
    // folder; or it is not text); empty when it can, or when it does not exist.
    QString fault() const;
    // The file is in UTF-8 (as it was read, or as it was last written).
    bool readAsUtf8() const;
    // Writes a file read as UTF-8 as it reads, in Windows-1250, when those bytes read
    // back as Windows-1250 (encodeIniText). True when there was nothing to convert.
    bool writeInCp1250();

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
    // Reads the file again when it changed. A read within a read batch may take the
    // view of the batch; a write always looks (it keeps what another program wrote).
    // Caller holds mutex_.
    enum class Look : std::uint8_t { ForRead, ForWrite };
    void refresh(Look look) const;
    bool save(const IniDocument& doc);
    // A file read as UTF-8 that the program would write in Windows-1250. Caller holds
    // mutex_.
    bool toConvert() const;

    const QString path_;
    mutable std::mutex mutex_;
    mutable IniDocument doc_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    // The read batch in which the file was last looked at, and when.
    mutable std::uint64_t checkedInBatch_ = 0;
    mutable std::chrono::steady_clock::time_point checkedAt_;
    mutable QString fault_;   // exists but could not be read, or is not text: never overwritten
    mutable bool utf8_ = false;  // in UTF-8 on disk
};

// A burst of reads that needs one view of the settings files (start-up reads a few
// hundred keys): while one is alive on a thread, a file that thread has read already is
// not looked at again for changes another program made, unless a second has passed
// since (a message window can keep the burst waiting). A file's own writes are read at
// once as always. Batches nest.
class IniReadBatch {
public:
    IniReadBatch();
    ~IniReadBatch();
    IniReadBatch(const IniReadBatch&) = delete;
    IniReadBatch& operator=(const IniReadBatch&) = delete;
};

// The one IniFile object of a file: every name of the same file gets the same object,
// the last part of the name compared without regard to case ("KAL.INI" and "kal.ini"
// of one folder are one file), so a change made under one name is read under the
// other at once. localPath is a path of this system, not a settings-file name.
std::shared_ptr<IniFile> sharedIniFile(const QString& localPath);

}  // namespace platform
