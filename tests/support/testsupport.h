#pragma once
// Helpers shared by the test programs.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A fresh folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file in the folder, creating subfolders.
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// The database of a data folder.
QString databaseIn(const QString& folder);

// Runs SQL (one statement or several) on an existing database through a plain
// connection of its own: nothing of the program's is registered on it, so it meets
// the file as any SQLite tool would. The rows of the statements, their columns
// joined with '|'; an error ends the run with the row "error: ...".
QStringList sqlRows(const QString& database, const QString& sql);

// The files of a folder and its subfolders, hidden ones too, relative to it and sorted.
QStringList filesUnder(const QString& folder);

// The source tree (for tools and fixtures) and the build tree: ctest's, or those the
// test program was built from when it is run directly.
QString sourceDir();
QString binaryDir();

}  // namespace testsupport
