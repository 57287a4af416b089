#pragma once
// Helpers shared by the test programs.

#include <QString>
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

// The source tree (for tools and fixtures) and the build tree.
QString sourceDir();
QString binaryDir();

}  // namespace testsupport
