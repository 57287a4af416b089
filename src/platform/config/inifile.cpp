#include "platform/config/inifile.h"

#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

#include <sys/stat.h>

namespace platform {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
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

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

bool isUsableName(QStringView name)
{
    return !name.isEmpty() && !hasLineBreak(name) && name.front() != u'[' && name.front() != u';';
}

}  // namespace

// ---------------------------------------------------------------- IniDocument

IniDocument::Line IniDocument::parseLine(QString text)
{
    Line line;
    const QStringView content = trimBlanks(text);
    if (content.startsWith(u'[')) {
        qsizetype close = content.indexOf(u']');
        if (close < 0)
            close = content.size();
        line.kind = Kind::Section;
        line.name = trimBlanks(content.mid(1, close - 1)).toString();
    } else if (!content.startsWith(u';')) {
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
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        doc.lines_.push_back(parseLine(line.toString()));
        start = next;
    }
    return doc;
}

QString IniDocument::toText() const
{
    QString out;
    for (const Line& line : lines_) {
        out += line.text;
        out += QLatin1String("\r\n");
    }
    return out;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    section = trimBlanks(section);
    key = trimBlanks(key);
    bool inSection = false;
    for (const Line& line : lines_) {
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
    if (!isUsableName(section) || section.contains(u']') || !isUsableName(key) || key.contains(u'=')
        || hasLineBreak(value))
        return Change::Refused;

    // A new key goes after the last key of the first section of that name.
    std::ptrdiff_t insertAfter = -1;
    bool inSection = false;
    bool inFirst = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            inSection = sameName(line.name, section);
            inFirst = inSection && insertAfter < 0;
            if (inFirst)
                insertAfter = static_cast<std::ptrdiff_t>(i);
        } else if (inSection && line.kind == Kind::Key) {
            if (sameName(line.name, key)) {
                if (line.value == value)
                    return Change::Unchanged;
                line = parseLine(line.name + u'=' + value.toString());
                return Change::Changed;
            }
            if (inFirst)
                insertAfter = static_cast<std::ptrdiff_t>(i);
        }
    }
    Line added = parseLine(key.toString() + u'=' + value.toString());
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
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

void IniFile::refresh() const
{
    const Stamp now = currentStamp();
    if (loaded_ && now == stamp_)
        return;
    loaded_ = true;
    stamp_ = now;
    unreadable_ = false;
    doc_ = IniDocument();
    if (!now.exists)
        return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable_ = true;
        return;
    }
    doc_ = IniDocument::parse(fromCp1250(file.readAll()));
}

bool IniFile::save(const IniDocument& doc)
{
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = toCp1250(doc.toText());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size()) {
        file.cancelWriting();  // the temporary file goes with the object
        return false;
    }
    if (!file.commit())
        return false;
    stamp_ = currentStamp();
    return true;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    std::lock_guard lock(mutex_);
    refresh();
    return doc_.value(section, key);
}

bool IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    std::lock_guard lock(mutex_);
    refresh();
    if (unreadable_)
        return false;
    IniDocument changed = doc_;
    switch (changed.setValue(section, key, value)) {
    case IniDocument::Change::Refused:
        return false;
    case IniDocument::Change::Unchanged:
        return true;
    case IniDocument::Change::Changed:
        break;
    }
    if (!save(changed))
        return false;
    doc_ = std::move(changed);
    return true;
}

std::shared_ptr<IniFile> sharedIniFile(const QString& localPath)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<IniFile>> files;

    const QFileInfo info(localPath);
    const QString id = QDir::cleanPath(info.absolutePath()) + u'/' + info.fileName().toCaseFolded();
    std::lock_guard lock(mutex);
    if (auto existing = files[id].lock())
        return existing;
    std::erase_if(files, [](const auto& entry) { return entry.second.expired(); });
    auto file = std::make_shared<IniFile>(QDir::cleanPath(info.absoluteFilePath()));
    files[id] = file;
    return file;
}

}  // namespace platform
