#include "invoices/fiscalreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include "platform/core/text.h"

namespace invoices {

namespace {

const QString kNoReply = QStringLiteral(" Verjetno napaka v povezavi s FURS - potrditve računa ni ...");

FiscalReply refused(const QString& why)
{
    FiscalReply r;
    r.state = FiscalReply::State::Refused;
    r.failure = why;
    return r;
}

FiscalReply missing(const QString& path, const QString& error)
{
    FiscalReply r;
    r.state = FiscalReply::State::Missing;
    r.failure = kNoReply;
    r.message = QStringLiteral("Napaka v ") + path + QStringLiteral(":|") + error;
    return r;
}

bool saysNo(const QString& line) { return line.left(2).toUpper() == u"NP"; }

}  // namespace

FiscalReply readFiscalReply(const QByteArray& bytes)
{
    QList<QByteArray> raw = bytes.split('\n');
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();  // the end of the last line
    QStringList lines;
    for (QByteArray& line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << platform::trimmedRight(platform::fromCp1250(line));
    }
    if (lines.isEmpty())
        return missing(QString(), QString());  // the caller names the file

    if (saysNo(lines[0]))
        return refused(QStringLiteral(" ZOI ni izračunan ..."));
    // A reply without its second line has no EOR.
    if (lines.size() < 2 || saysNo(lines[1]))
        return refused(QStringLiteral(" EOR ni izračunana ..."));
    if (lines.size() >= 3 && !lines[2].isEmpty())
        return refused(lines[2]);

    FiscalReply r;
    r.zoi = lines[0];
    r.eor = lines[1];
    if (r.zoi.isEmpty())
        return refused(QStringLiteral(" ZOI ni izračunan ..."));
    if (r.eor.isEmpty())
        return refused(QStringLiteral(" EOR ni izračunana ..."));
    if (r.zoi.size() > kZoiLength || r.eor.size() > kEorLength) {
        r.state = FiscalReply::State::Malformed;
        r.failure = QStringLiteral(" Odgovor ni pravilen: ZOI ima lahko največ %1, EOR %2 znakov.|| ZOI: %3| EOR: %4")
                        .arg(kZoiLength)
                        .arg(kEorLength)
                        .arg(r.zoi, r.eor);
        return r;
    }
    r.state = FiscalReply::State::Confirmed;
    return r;
}

FiscalReply readFiscalReplyFile(const QString& path, const QDateTime& requestWritten)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.exists())
        return missing(path, QStringLiteral("2-Datoteka ne obstaja"));
    if (info.lastModified() < requestWritten)
        return missing(path, QStringLiteral("2-Odgovor je starejši od zahteve"));
    if (!file.open(QIODevice::ReadOnly))
        return missing(path, QString::number(int(file.error())) + u'-' + file.errorString());
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return missing(path, QStringLiteral("33-Datoteka je prazna"));
    FiscalReply r = readFiscalReply(bytes);
    if (r.state == FiscalReply::State::Missing)
        return missing(path, QStringLiteral("33-Datoteka je prazna"));
    return r;
}

bool archiveStaleReply(const QString& path, const QDateTime& now, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    QDir folder = info.dir();
    const QString archive = QStringLiteral("Arhiv");
    if (!folder.exists(archive) && !folder.mkdir(archive)) {
        if (error)
            *error = QStringLiteral("mape ") + folder.filePath(archive) + QStringLiteral(" ni mogoče ustvariti");
        return false;
    }
    const QString target = folder.filePath(archive) + u'/' + info.completeBaseName() + u'_' +
                           now.toString(QStringLiteral("yyyyMMdd_hhmmsszzz")) + u'.' + info.suffix();
    if (QFile::exists(target) || !QFile::rename(path, target)) {
        if (error)
            *error = QStringLiteral("datoteke ") + path + QStringLiteral(" ni mogoče premakniti v ") + target;
        return false;
    }
    return true;
}

}  // namespace invoices
