// Every field name the program's sources write out ("DOK:PARTNER", "ZALOGA:KOLICINA[2]",
// a key's full name) is one the dictionary holds: a misspelt name would read as blank.
// Names with a prefix no data file has ("GLO:", "LOC:", a window's own) are hand-over
// and local values, not fields, and are not looked at here.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "dictionary/dictionary.h"
#include "support/testsupport.h"

namespace test_fieldnames {

using platform::data::FieldDef;
using platform::data::FileDef;

// Names the sources write out on purpose although no file has them, each with why.
const std::map<QString, const char*> kExceptions = {
    {QStringLiteral("RACUNI:IZPISANIZAVRNJEN"),
     "a value the invoice list hands to the header form beside the invoice's own fields, under their prefix"},
};

// The line without its // comment (comments may name fields in passing).
QString codeOf(const QString& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (quoted && line[i] == u'\\') {
            ++i;
            continue;
        }
        if (!quoted && line[i] == u'\'') {
            i = std::max(i, line.indexOf(u'\'', i + (line.mid(i + 1, 1) == u"\\" ? 3 : 2)));  // a character
            continue;
        }
        if (line[i] == u'"')
            quoted = !quoted;
        else if (!quoted && line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/')
            return line.left(i);
    }
    return line;
}

struct Names {
    std::map<QString, int> fields;  // own name -> array length
    std::set<QString> keys;         // own name of each key
};

// What each prefix names, over every file that carries it (an alias has its file's).
std::map<QString, Names> namesByPrefix()
{
    std::map<QString, Names> out;
    for (const FileDef& def : dictionary::files()) {
        const FileDef* own = def.aliasOf.empty() ? &def : dictionary::findFile(def.aliasOf);
        if (!own)
            continue;
        Names& names = out[QString::fromUtf8(def.prefix).toUpper()];
        for (const auto* list : {&own->memos, &own->fields})
            for (const FieldDef& f : *list)
                names.fields[QString::fromUtf8(f.name).toUpper()] = f.count;
        for (const auto& k : own->keys) {
            const QString full = QString::fromUtf8(k.name).toUpper();
            names.keys.insert(full.mid(full.indexOf(u':') + 1));
        }
    }
    return out;
}

// "" when the name is one of the prefix's, else what is wrong with it.
QString problem(const Names& names, const QString& own, int element)
{
    if (names.keys.contains(own) && element == 0)
        return {};
    const auto f = names.fields.find(own);
    if (f == names.fields.end())
        return QStringLiteral("no such field or key");
    if (element > f->second || (element > 0 && f->second == 1))
        return QStringLiteral("no element %1 (the field has %2)").arg(element).arg(f->second);
    return {};
}

TEST(FieldNames, EveryFieldNameInTheSourcesIsInTheDictionary)
{
    const std::map<QString, Names> prefixes = namesByPrefix();
    ASSERT_FALSE(prefixes.empty());
    static const QRegularExpression quoted(
        QStringLiteral(R"re("([A-Za-z][A-Za-z0-9_]*):([A-Za-z][A-Za-z0-9_]*)(?:\[(\d+)\])?")re"));
    int seen = 0;
    QStringList problems;
    std::set<QString> exceptionsUsed;
    QDirIterator it(testsupport::sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (QString& line : lines)
            line = codeOf(line);
        const QString text = lines.join(u'\n');
        for (auto m = quoted.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const auto names = prefixes.find(match.captured(1).toUpper());
            if (names == prefixes.end())
                continue;
            ++seen;
            const QString name = match.captured(0).mid(1).chopped(1);
            const QString why = problem(names->second, match.captured(2).toUpper(), match.captured(3).toInt());
            if (why.isEmpty())
                continue;
            if (kExceptions.contains(name)) {
                exceptionsUsed.insert(name);
                continue;
            }
            const int line = int(text.left(match.capturedStart()).count(u'\n')) + 1;
            problems << QStringLiteral("%1:%2: \"%3\": %4")
                            .arg(path.mid(testsupport::sourceDir().size() + 1))
                            .arg(line)
                            .arg(name, why);
        }
    }
    EXPECT_GT(seen, 1000) << "the sources were not found under " << testsupport::sourceDir().toStdString();
    for (const QString& p : problems)
        ADD_FAILURE() << p.toStdString();
    for (const auto& [name, why] : kExceptions)
        EXPECT_TRUE(exceptionsUsed.contains(name))
            << name.toStdString() << " is listed as an exception but no longer used";
}

}  // namespace test_fieldnames
