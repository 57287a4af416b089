/*
 * Reads and writes settings files through three layers: bytes become text (decodeIniText,
 * encodeIniText), text becomes lines (IniDocument), and IniFile ties such lines to a file on disk.
 * IniFile's public reads and writes take its mutex, then call refresh, which loads the file anew
 * when its stamp differs from the last one seen. A change is made on a copy of the lines, saved,
 * and taken over once the save has succeeded. sharedIniFile gives callers the same object, so they
 * share one view and one lock. An IniReadBatch spares a burst of reads repeated looks at the disk.
 */
#include "platform/config/inifile.h"

#include "platform/core/localfile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <map>

#include <sys/stat.h>

namespace platform {

namespace {

// As a.compare(b, Qt::CaseInsensitive) == 0, which folds each UTF-16 unit (a surrogate
// pair as one letter) and so never matches names of different lengths; quicker on the
// common case of names that differ early: a start looks up a few hundred keys, each
// past most of its section's lines.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i];
        const QChar y = b[i];
        if (x == y)
            continue;
        if (x.isSurrogate() || y.isSurrogate())
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x.toCaseFolded() != y.toCaseFolded())
            return false;
    }
    return true;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView trimBlanks(QStringView s)
{
    while (!s.isEmpty() && isBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back()))
        s.chop(1);
    return s;
}

QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// A value as its line holds it: quoted when reading would otherwise lose blanks at
// either end or a pair of quotes around it, so that it reads back as written.
QString storedForm(QStringView value)
{
    const bool blanksAtEnds = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    // Reading drops the outer pair whatever stands inside, so inner quotes need no escaping: "a"
    // with its quotes is stored as ""a"" and reads back as "a".
    if (blanksAtEnds || unquoted(value).size() != value.size())
        return u'"' + value.toString() + u'"';
    return value.toString();
}

// A control character that no text of a settings file holds (tab, line ends, vertical
// tab, form feed and the old end-of-file mark may stand in one).
bool isForeignControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r' && c != 0x1A) || c == 0x7F;
}

bool isControlByte(char byte)
{
    return isForeignControl(static_cast<unsigned char>(byte));
}

// Whether a name or a value fits in one line of the file: no line break, and no control
// character that would make the reader refuse the whole file.
bool fitsLine(QStringView s)
{
    return std::none_of(s.begin(), s.end(),
                        [](QChar c) { return c == u'\n' || c == u'\r' || isForeignControl(c.unicode()); });
}

bool isUsableName(QStringView name)
{
    return !name.isEmpty() && fitsLine(name) && name.front() != u'[' && name.front() != u';';
}

bool isUndefinedInCp1250(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

// The characters of a text that Windows-1250 cannot write, each once, in order.
QString outsideCp1250(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!fitsCp1250(QStringView(&c, 1)) && !out.contains(c))
            out += c;
    return out;
}

// Whether a text can be taken for settings: it holds a section or a key, or nothing but
// blank lines and comments. Text with neither is something else. (CR LF, LF or CR
// alone end a line.)
bool holdsSettings(QStringView text)
{
    bool other = false;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        const QStringView content = trimBlanks(text.mid(start, end - start));
        start = end + 1;
        if (content.startsWith(u'[') || (!content.startsWith(u';') && content.contains(u'=')))
            return true;
        other = other || !(content.isEmpty() || content.startsWith(u';') || content == u"\x1A");
    }
    return !other;
}

}  // namespace

IniText decodeIniText(const QByteArray& bytes)
{
    IniText out;
    // UTF-16 text in Latin letters is full of zero bytes, so its mark is looked for first;
    // otherwise the next test would report it as no text at all.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        out.fault = QStringLiteral("besedilo je zapisano v UTF-16; shranite ga v zapisu Windows-1250 ali UTF-8");
        return out;
    }
    if (bytes.contains('\0')) {
        out.fault = QStringLiteral("datoteka ni besedilo (vsebuje ničelne bajte)");
        return out;
    }
    if (std::any_of(bytes.begin(), bytes.end(), isControlByte)) {
        out.fault = QStringLiteral("datoteka ni besedilo (vsebuje kontrolne znake)");
        return out;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (bom || !plain) {
        // Stateless makes a sequence cut off at the end of the bytes an error instead of one
        // awaiting more input, so such a file is not taken for UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bom ? bytes.mid(3) : bytes);
        if (!utf8.hasError()) {
            out.encoding = IniText::Encoding::Utf8;
            if (const QString outside = outsideCp1250(text); !outside.isEmpty())
                out.fault = QStringLiteral("besedilo v zapisu UTF-8 vsebuje znake, ki jih Windows-1250 ne more zapisati: ") +
                            outside;
            else
                out.text = std::move(text);
            return out;
        }
        // With the mark there is no second guess: falling through would read the mark's three
        // bytes as Windows-1250 characters at the start of the first line.
        if (bom) {
            out.fault = QStringLiteral("datoteka se začne kot UTF-8, a ni veljaven UTF-8");
            return out;
        }
    }
    if (std::any_of(bytes.begin(), bytes.end(), isUndefinedInCp1250)) {
        out.fault = QStringLiteral("besedilo ni ne v zapisu Windows-1250 ne v zapisu UTF-8");
        return out;
    }
    out.text = fromCp1250(bytes);
    return out;
}

std::optional<IniBytes> encodeIniText(const QString& text)
{
    // Reading back also refuses a '?' written for a character Windows-1250 lacks.
    for (const IniText::Encoding encoding : {IniText::Encoding::Cp1250, IniText::Encoding::Utf8}) {
        // For "xČšy" Windows-1250 gives 78 C8 9A 79; C8 9A is also valid UTF-8 for U+021A, which
        // Windows-1250 lacks, so decoding reports a fault and the second round writes UTF-8.
        const QByteArray bytes =
            encoding == IniText::Encoding::Cp1250 ? toCp1250(text) : QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
        const IniText read = decodeIniText(bytes);
        if (read.fault.isEmpty() && read.text == text)
            return IniBytes{encoding, bytes};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- IniDocument

IniDocument::Line IniDocument::parseLine(QString text)
{
    Line line;
    const QStringView content = trimBlanks(text);
    if (content.startsWith(u'[')) {
        // Text behind the closing bracket is ignored, and a missing bracket lets the name run to
        // the end of the line: "[Drives" opens section Drives.
        qsizetype close = content.indexOf(u']');
        if (close < 0)
            close = content.size();
        line.kind = Kind::Section;
        line.name = trimBlanks(content.mid(1, close - 1)).toString();
    } else if (!content.startsWith(u';')) {
        // The first "=" splits the line, so a value may hold more of them: "a=b=c" is key a with
        // value b=c. A line without one stays Other and is merely carried along.
        const qsizetype eq = content.indexOf(u'=');
        if (eq >= 0) {
            line.kind = Kind::Key;
            line.name = trimBlanks(content.first(eq)).toString();
            line.value = unquoted(trimBlanks(content.mid(eq + 1))).toString();
        }
    }
    line.text = std::move(text);
    return line;
}

IniDocument IniDocument::parse(QStringView text)
{
    IniDocument doc;
    // CR LF, LF or CR alone ends a line.
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        doc.lines_.push_back(parseLine(text.mid(start, end - start).toString()));
        // Taken as two ends, CR LF would put a blank line behind each line, and the next save
        // would write them out. "[A]\r\nk=1" ends its first line at 3 and goes on at 5.
        const bool crlf = end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n';
        start = end + (crlf ? 2 : 1);
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString out;
    for (const Line& line : lines_) {
        out += line.text;
        out += u"\r\n";
    }
    return out;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    bool inSection = false;
    for (const Line& line : lines_) {
        // A later section of the same name turns inSection on again, so a key absent from the
        // first [A] is still found in a second [A]. Keys above the first section line match
        // nothing.
        if (line.kind == Kind::Section)
            inSection = sameName(line.name, section);
        else if (inSection && line.kind == Kind::Key && sameName(line.name, key))
            return line.value;
    }
    return std::nullopt;
}

IniDocument::Change IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (!isUsableName(section) || section.contains(u']') || !isUsableName(key) || key.contains(u'=') ||
        !fitsLine(value))
        return Change::Refused;

    // A new key goes after the last key of the first section of that name.
    std::ptrdiff_t insertAfter = -1;
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            inSection = sameName(line.name, section);
            // insertAfter below 0 means that no section of this name was met yet. Later ones of
            // that name are searched for the key but do not move the place for a new one.
            inFirst = inSection && insertAfter < 0;
            if (inFirst)
                insertAfter = static_cast<std::ptrdiff_t>(i);
        } else if (inSection && line.kind == Kind::Key) {
            if (sameName(line.name, key)) {
                // Compared as read, not as written: k="5" already holds 5, so the line keeps its
                // quotes and nothing is saved for it.
                if (line.value == value)
                    return Change::Unchanged;
                // The line is rebuilt from its name, so blanks around "=" are lost: "k = 1" set to
                // 2 becomes "k=2".
                line = parseLine(line.name + u'=' + storedForm(value));
                return Change::Changed;
            }
            // With [A], x=1, a blank line and [B], the new key lands behind x=1 and before the
            // blank line, so the gap between the sections stays.
            if (inFirst)
                insertAfter = static_cast<std::ptrdiff_t>(i);
        }
    }
    Line added = parseLine(key.toString() + u'=' + storedForm(value));
    if (insertAfter < 0) {
        if (!lines_.empty() && !trimBlanks(lines_.back().text).isEmpty())
            lines_.push_back(parseLine(QString()));
        lines_.push_back(parseLine(u'[' + section.toString() + u']'));
        lines_.push_back(std::move(added));
    } else {
        lines_.insert(lines_.begin() + insertAfter + 1, std::move(added));
    }
    return Change::Changed;
}

// ---------------------------------------------------------------- IniFile

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile::Stamp IniFile::currentStamp() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0)
        return {};
    // A file replaced by renaming has another inode as a rule, so it is noticed even at equal size
    // and time.
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

namespace {
// The read batch of this thread (0: none) and how deep it is nested.
thread_local std::uint64_t tBatch = 0;
thread_local int tBatchDepth = 0;
// The first batch gets 1, as 0 stands for no batch. The counter is shared by the threads, so
// batches on two threads differ in number and neither relies on the other's look at a file.
std::atomic<std::uint64_t> gBatches{0};
constexpr std::chrono::seconds kBatchRecheck{1};
}  // namespace

IniReadBatch::IniReadBatch()
{
    if (tBatchDepth++ == 0)
        tBatch = ++gBatches;
}

IniReadBatch::~IniReadBatch()
{
    if (--tBatchDepth == 0)
        tBatch = 0;
}

void IniFile::refresh(Look look) const
{
    if (tBatch != 0 && look == Look::ForRead) {
        const auto clock = std::chrono::steady_clock::now();
        if (loaded_ && checkedInBatch_ == tBatch && clock - checkedAt_ < kBatchRecheck)
            return;
        // A batch on another thread overwrites this mark; the price is one more look at the disk,
        // not a stale read.
        checkedInBatch_ = tBatch;
        checkedAt_ = clock;
    }
    // The stamp is taken before the bytes are read: if the file changes in between, the stored
    // stamp is the older one and the next look reads the file again.
    const Stamp now = currentStamp();
    if (loaded_ && now == stamp_)
        return;
    // The former state is cleared first, so that the early returns below leave an empty document.
    // The stamp is kept for a faulty file too, so the fault stands until the stamp changes.
    loaded_ = true;
    stamp_ = now;
    fault_.clear();
    utf8_ = false;
    doc_ = IniDocument();
    if (!now.exists)
        return;
    const LocalFileRead read = readRegularFile(path_);
    if (read.fault == LocalFileRead::Fault::Missing)
        return;  // gone since it was looked at
    if (!read.ok()) {
        fault_ = read.reason;
        return;
    }
    IniText text = decodeIniText(read.bytes);
    if (!text.fault.isEmpty()) {
        fault_ = text.fault;
        return;
    }
    IniDocument doc = IniDocument::parse(text.text);
    if (!holdsSettings(text.text)) {
        fault_ = QStringLiteral("v datoteki ni ne razdelka ne ključa, zato je ni mogoče brati kot nastavitve");
        return;
    }
    utf8_ = text.encoding == IniText::Encoding::Utf8;
    doc_ = std::move(doc);
}

bool IniFile::save(const IniDocument& doc)
{
    const std::optional<IniBytes> encoded = encodeIniText(doc.toText());
    if (!encoded)
        return false;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray& bytes = encoded->bytes;
    // The permissions are narrowed before the bytes go in, so other users cannot read passwords
    // while the temporary file fills.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size()) {
        file.cancelWriting();  // the temporary file goes with the object
        return false;
    }
    if (!file.commit())
        return false;
    // Own writes get their stamp here, so the next refresh does not load them again; the caller
    // must then take over the document it saved, or reads would go on showing the former one.
    stamp_ = currentStamp();
    utf8_ = encoded->encoding == IniText::Encoding::Utf8;
    return true;
}

bool IniFile::toConvert() const
{
    if (!utf8_)
        return false;
    const std::optional<IniBytes> encoded = encodeIniText(doc_.toText());
    return encoded && encoded->encoding == IniText::Encoding::Cp1250;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForRead);
    return doc_.value(section, key);
}

bool IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForWrite);
    if (!fault_.isEmpty())
        return false;
    // The copy leaves doc_ as it was when the key is refused or the save fails.
    IniDocument changed = doc_;
    switch (changed.setValue(section, key, value)) {
    case IniDocument::Change::Refused:
        return false;
    case IniDocument::Change::Unchanged:
        if (!toConvert())
            return true;
        break;
    case IniDocument::Change::Changed:
        break;
    }
    if (!save(changed))
        return false;
    doc_ = std::move(changed);
    return true;
}

bool IniFile::setValues(const std::vector<Entry>& entries)
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForWrite);
    if (!fault_.isEmpty())
        return false;
    IniDocument changed = doc_;
    // A pending conversion alone is reason to save, even when the entries change nothing.
    bool anyChange = toConvert();
    for (const Entry& e : entries) {
        switch (changed.setValue(e.section, e.key, e.value)) {
        case IniDocument::Change::Refused:
            // Entries before this one changed just the copy, which is dropped, so none of them
            // reaches the file.
            return false;
        case IniDocument::Change::Unchanged:
            break;
        case IniDocument::Change::Changed:
            anyChange = true;
            break;
        }
    }
    if (!anyChange)
        return true;
    if (!save(changed))
        return false;
    doc_ = std::move(changed);
    return true;
}

QString IniFile::fault() const
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForRead);
    return fault_;
}

bool IniFile::readAsUtf8() const
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForRead);
    return utf8_;
}

bool IniFile::writeInCp1250()
{
    std::lock_guard lock(mutex_);
    refresh(Look::ForWrite);
    if (!fault_.isEmpty())
        return false;
    return !toConvert() || save(doc_);
}

std::shared_ptr<IniFile> sharedIniFile(const QString& localPath)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<IniFile>> files;

    const QFileInfo info(localPath);
    const QString id = QDir::cleanPath(info.absolutePath()) + u'/' + info.fileName().toCaseFolded();
    std::lock_guard lock(mutex);
    // files[id] makes an empty entry for a new name; the clean-up below removes it with those
    // whose object is gone, and the new object is then entered afresh.
    if (auto existing = files[id].lock())
        return existing;
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    auto file = std::make_shared<IniFile>(QDir::cleanPath(info.absoluteFilePath()));
    files[id] = file;
    return file;
}

}  // namespace platform
