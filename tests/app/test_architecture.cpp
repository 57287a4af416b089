// The architecture map (ARCHITECTURE.md) names files, folders, types and tests; each of
// them must be in the tree, so the map cannot drift from the code unnoticed.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace test_architecture {

// Every word of the sources, tests, benchmarks, tools and scripts: what a quoted name
// must be among.
QSet<QString> wordsOfTheTree(const QDir& root)
{
    QSet<QString> words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (const char* folder : {"src", "tests", "bench", "tools", "scripts"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = word.globalMatch(text); m.hasNext();)
                words.insert(m.next().captured());
        }
    }
    return words;
}

// A file named without its folder is found anywhere in the tree.
bool fileSomewhere(const QDir& root, const QString& name)
{
    for (const char* folder : {"src", "tests", "bench", "tools", "scripts", "cmake"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), {name}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return true;
    }
    return false;
}

TEST(ArchitectureMap, EveryPathAndNameItQuotesIsInTheTree)
{
    const QDir root(testsupport::sourceDir());
    QFile map(root.filePath(QStringLiteral("ARCHITECTURE.md")));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly)) << "ARCHITECTURE.md is missing";
    const QString text = QString::fromUtf8(map.readAll());
    const QSet<QString> words = wordsOfTheTree(root);

    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression pathLike(QStringLiteral(R"(^[\w./*-]+\.(cpp|h|md|sh|cmake|txt)$|^[\w.-]+/[\w./-]*$)"));
    static const QRegularExpression nameLike(QStringLiteral(R"(^[A-Za-z_][\w:]*(\.(\*|\w+))?$)"));
    int checked = 0;
    for (auto m = quoted.globalMatch(text); m.hasNext();) {
        QString token = m.next().captured(1);
        if (pathLike.match(token).hasMatch()) {
            // A path from the root (a * in its last part matches a file), or a bare file name
            // found anywhere in the tree.
            const QString path = token.endsWith(u'/') ? token.chopped(1) : token;
            const QFileInfo place(root.filePath(path));
            const bool found = path.contains(u'*')
                ? !QDir(place.path()).entryList({place.fileName()}, QDir::Files).isEmpty()
                  || (!path.contains(u'/') && fileSomewhere(root, path))
                : place.exists() || (!path.contains(u'/') && fileSomewhere(root, path));
            EXPECT_TRUE(found) << "ARCHITECTURE.md names " << token.toStdString() << ", which is not in the tree";
            ++checked;
        } else if (nameLike.match(token).hasMatch()) {
            // A name: each part of it (namespace::Type, Test.Case, Test.*) is a word of the tree.
            for (const QString& part : token.split(QRegularExpression(QStringLiteral("::|\\.")), Qt::SkipEmptyParts)) {
                if (part == u"*")
                    continue;
                EXPECT_TRUE(words.contains(part))
                    << "ARCHITECTURE.md names " << token.toStdString() << ", but " << part.toStdString() << " is nowhere in the tree";
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50) << "the map quotes hardly any name: was it read?";
}

// The repository stands on its own: its documents link only files it has, and no file
// sends a reader to a document outside it.
TEST(ArchitectureMap, NothingInTheRepositoryPointsOutsideIt)
{
    const QDir root(testsupport::sourceDir());
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)#\s]+)[^)]*\))"));
    for (const char* document : {"README.md", "ARCHITECTURE.md"}) {
        QFile file(root.filePath(QString::fromLatin1(document)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << document;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (target.contains(u':'))  // an address (https:, mailto:)
                continue;
            EXPECT_TRUE(QFileInfo::exists(root.filePath(target))) << document << " links " << target.toStdString();
        }
    }
    // Written in two parts so that this file does not name them itself.
    const QStringList outside = {QStringLiteral("../") + QStringLiteral("shared"),
                                 QStringLiteral("DESIGN") + QStringLiteral(".md")};
    QStringList places = {QStringLiteral("README.md"), QStringLiteral("ARCHITECTURE.md")};
    for (const char* folder : {"src", "tests", "bench", "tools", "scripts", "cmake"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            places << root.relativeFilePath(it.next());
    }
    for (const QString& place : places) {
        QFile file(root.filePath(place));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        for (const QString& name : outside)
            EXPECT_FALSE(text.contains(name.toUtf8())) << place.toStdString() << " names " << name.toStdString();
    }
}

}  // namespace test_architecture
