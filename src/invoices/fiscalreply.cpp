/*
 * Turns the text reply to a fiscal request into a state with either both marks or the reason there
 * are none, and moves an old reply out of the way. archiveStaleReply belongs before the request is
 * sent; afterwards readFiscalReplyFile checks that the file exists, is new enough, can be read and
 * is not empty, then hands its bytes to readFiscalReply, which judges the content alone and knows
 * no path. Failures come back as values: the small builders at the top fill a fresh FiscalReply,
 * so a refused or missing reply carries no marks.
 */
#include "invoices/fiscalreply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/core/localfile.h"
#include "platform/core/text.h"

namespace invoices {

namespace {

const QString kNoReply = QStringLiteral(" Verjetno napaka v povezavi s FURS - potrditve računa ni ...");

FiscalReply refusedReply(const QString& why)
{
    FiscalReply r;
    r.state = FiscalReply::State::Refused;
    r.failure = why;
    return r;
}

FiscalReply missingReply(const QString& path, const QString& error)
{
    FiscalReply r;
    r.state = FiscalReply::State::Missing;
    r.failure = kNoReply;
    r.message = QStringLiteral("Napaka v ") + path + QStringLiteral(":|") + error;
    return r;
}

// Cannot clash with a real mark, since neither N nor P is a hexadecimal digit. A line shorter than
// two characters is compared whole and does not match.
bool saysNo(const QString& line) { return line.left(2).toUpper() == u"NP"; }

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// 32 hexadecimal digits.
bool isZoi(const QString& text)
{
    return text.size() == kZoiLength && std::all_of(text.begin(), text.end(), isHexDigit);
}

// A UUID: 8-4-4-4-12 hexadecimal digits with hyphens.
bool isEor(const QString& text)
{
    if (text.size() != kEorLength)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4 and 4 digits, each followed by a hyphen, put the hyphens at 8, 13, 18
        // and 23; the last 12 digits fill 24 to 35.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return false;
    }
    return true;
}

// A text of the reply as a message may show it: control characters (escape codes, zero
// bytes) as "?", at most `limit` characters.
QString shownReplyText(QString text, qsizetype limit)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    // The dots count towards the limit: with a limit of 400, a text of 401 characters becomes its
    // first 397 and "...".
    if (text.size() > limit)
        text = text.left(limit - 3) + QStringLiteral("...");
    return text;
}

// The longest a line of the reply is read: a ZOI, an EOR or an error line longer than
// that is cut here already.
constexpr qsizetype kLineBytes = 4096;

}  // namespace

FiscalReply readFiscalReply(const QByteArray& bytes)
{
    // The first three lines are all that is read.
    QStringList lines;
    // A line break at the very end opens no further line: "a\r\nb\r\n" gives two lines, not three.
    // A blank line in between still counts, so the lines keep their numbers.
    for (qsizetype start = 0; start < bytes.size() && lines.size() < 3;) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, std::min(end - start, kLineBytes));
        if (line.endsWith('\r'))
            line.chop(1);
        lines << platform::trimmedRight(platform::fromCp1250(line));
        // Goes on after the line break and not after the cut, so the rest of an overlong line is
        // not taken for the next line.
        start = end + 1;
    }
    if (lines.isEmpty())
        return missingReply(QString(), QString());  // the caller names the file

    if (saysNo(lines[0]))
        return refusedReply(QStringLiteral(" ZOI ni izračunan ..."));
    // A reply without its second line has no EOR.
    if (lines.size() < 2 || saysNo(lines[1]))
        return refusedReply(QStringLiteral(" EOR ni izračunana ..."));
    // An error line refuses the reply even when both marks look right. Trailing blanks are already
    // gone, so a third line of blanks counts as empty.
    if (lines.size() >= 3 && !lines[2].isEmpty())
        return refusedReply(shownReplyText(lines[2], kFailureLength));

    FiscalReply r;
    r.zoi = lines[0];
    r.eor = lines[1];
    if (r.zoi.isEmpty())
        return refusedReply(QStringLiteral(" ZOI ni izračunan ..."));
    if (r.eor.isEmpty())
        return refusedReply(QStringLiteral(" EOR ni izračunana ..."));
    if (!isZoi(r.zoi) || !isEor(r.eor)) {
        r.state = FiscalReply::State::Malformed;
        // Both texts go into one arg call, which replaces in a single pass: a "%2" that happens to
        // stand in the ZOI text stays as it is.
        r.failure = QStringLiteral(
                        " Odgovor ni pravilen: ZOI je iz 32 šestnajstiških števk, EOR iz 32 šestnajstiških "
                        "števk v skupinah 8-4-4-4-12, ločenih z vezaji.|| ZOI: %1| EOR: %2")
                        .arg(shownReplyText(r.zoi, kZoiLength + 8), shownReplyText(r.eor, kEorLength + 8));
        r.zoi.clear();
        r.eor.clear();
        return r;
    }
    r.state = FiscalReply::State::Confirmed;
    return r;
}

FiscalReply readFiscalReplyFile(const QString& path, const QDateTime& requestWritten)
{
    const QFileInfo info(path);
    if (!info.exists())
        return missingReply(path, QStringLiteral("2-Datoteka ne obstaja"));
    if (info.lastModified() < requestWritten)
        return missingReply(path, QStringLiteral("2-Odgovor je starejši od zahteve"));
    // Three short lines: what lies past them is never read.
    const platform::LocalFileRead read = platform::readRegularFile(path, kReplyBytes, platform::OverLimit::ReadStart);
    if (!read.ok())
        return missingReply(path, QStringLiteral("5-") + read.reason);
    if (read.bytes.isEmpty())
        return missingReply(path, QStringLiteral("33-Datoteka je prazna"));
    FiscalReply r = readFiscalReply(read.bytes);
    if (r.state == FiscalReply::State::Missing)
        return missingReply(path, QStringLiteral("33-Datoteka je prazna"));
    return r;
}

bool archiveStaleReply(const QString& path, const QDateTime& now, QString* error, QString* archivedAs)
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
    // QFile::rename does not overwrite, so an archived reply is not lost to a later one. The time
    // down to the millisecond keeps the names apart: "VPRac12.TXT" becomes
    // "VPRac12_20160105_080307045.TXT".
    if (QFile::exists(target) || !QFile::rename(path, target)) {
        if (error)
            *error = QStringLiteral("datoteke ") + path + QStringLiteral(" ni mogoče premakniti v ") + target;
        return false;
    }
    if (archivedAs)
        *archivedAs = target;
    return true;
}

}  // namespace invoices
