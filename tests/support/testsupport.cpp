#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/zvtest-XXXXXX")) {}

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    QString full = file(name);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sourceDir() { return qEnvironmentVariable("ZV_SOURCE_DIR", QStringLiteral(".")); }
QString binaryDir() { return qEnvironmentVariable("ZV_BINARY_DIR", QStringLiteral(".")); }

}  // namespace testsupport
