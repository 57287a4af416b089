/*
 * Turns records into separated lines and back for the line handling of its base class. The
 * constructor settles the separator and the quoting from the definition's options, and encodeLine
 * and decodeLine then work by these settings. Field widths and the conversion between values and
 * bytes are left to fieldtext.
 */
#include "platform/data/drivers/separatedtextfile.h"

#include <QStringList>

#include "platform/core/text.h"
#include "platform/data/drivers/fieldtext.h"

namespace platform::data {

namespace {
constexpr char kQuote = '"';
}

SeparatedTextFile::SeparatedTextFile(const FileDef& def) : TextLinesFile(def)
{
    const QString options = qs(def.driverOptions);
    for (const QString& option : options.split(u'/', Qt::SkipEmptyParts)) {
        // An option splits at its first '=': "/COMMA=59" gives COMMA and 59, which makes ';' the
        // separator.
        const QString name = option.section(u'=', 0, 0).trimmed().toUpper();
        const QString value = option.section(u'=', 1).trimmed();
        bool ok = false;
        if (name == u"COMMA") {
            const int code = value.toInt(&ok);
            // A quote, CR or LF cannot separate fields, since each already marks a quoted value or
            // the end of a line. Text that is no number leaves ok false and is refused as well.
            ok = ok && code > 0 && code < 256 && code != kQuote && code != '\r' && code != '\n';
            separator_ = char(code);
        } else if (name == u"ALWAYSQUOTE") {
            ok = value.compare(u"ON", Qt::CaseInsensitive) == 0 || value.compare(u"OFF", Qt::CaseInsensitive) == 0;
            alwaysQuote_ = value.compare(u"ON", Qt::CaseInsensitive) == 0;
        }
        if (!ok)
            refuseDefinition(QStringLiteral("driver option /%1 is not understood").arg(option));
    }
}

QByteArray SeparatedTextFile::encodeLine(const RecordValues& record) const
{
    QByteArray line;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0)
            line += separator_;
        const QByteArray value = fieldtext::clipped(fieldtext::encode(record[i], fields()[i].size)).toByteArray();
        // Inner quotes are doubled before the outer ones go on, so a"b is written as "a""b".
        if (alwaysQuote_ || value.contains(separator_) || value.contains(kQuote))
            line += kQuote + QByteArray(value).replace(kQuote, QByteArray(2, kQuote)) + kQuote;
        else
            line += value;
    }
    return line;
}

RecordValues SeparatedTextFile::decodeLine(const QByteArray& line) const
{
    RecordValues record;
    const qsizetype end = line.size();
    qsizetype pos = 0;  // start of the next field; past `end` when the line has no more fields
    for (const FieldDef& field : fields()) {
        QByteArray value;
        qsizetype p = pos;
        while (p < end && line[p] == ' ')
            ++p;
        if (p < end && line[p] == kQuote) {
            for (++p; p < end; ++p) {
                if (line[p] != kQuote) {
                    value += line[p];
                } else if (p + 1 < end && line[p + 1] == kQuote) {
                    value += kQuote;
                    ++p;
                } else {
                    ++p;
                    break;
                }
            }
            // Whatever stands between the closing quote and the separator is not part of the value.
            while (p < end && line[p] != separator_)
                ++p;
        } else if (pos <= end) {
            p = line.indexOf(separator_, pos);
            if (p < 0)
                p = end;
            value = line.mid(pos, p - pos);
        }
        record.emplace_back(fieldtext::decode(value, field.size));
        // Steps over the separator. At the line's end p equals end, so pos becomes end + 1 and the
        // remaining fields stay empty: for a,b and three fields pos goes 0, 2, 4 against an end of
        // 3.
        pos = p + 1;
    }
    return record;
}

}  // namespace platform::data
