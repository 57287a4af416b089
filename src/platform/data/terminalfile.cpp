#include "platform/data/terminalfile.h"

#include <QRegularExpression>

#include <algorithm>

#include "platform/core/localfile.h"
#include "platform/core/text.h"

namespace platform::data {

namespace {

constexpr char kSeparator = ';';
constexpr char kFieldQuote = '"';

// The fields of one line; a reason when the line cannot be split.
struct Split {
    std::vector<QByteArray> fields;
    QString fault;
};

Split splitLine(const QByteArray& line)
{
    Split out;
    const qsizetype end = line.size();
    qsizetype p = 0;
    while (true) {
        while (p < end && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        QByteArray value;
        if (p < end && line[p] == kFieldQuote) {
            bool closed = false;
            for (++p; p < end; ++p) {
                if (line[p] != kFieldQuote) {
                    value += line[p];
                } else if (p + 1 < end && line[p + 1] == kFieldQuote) {
                    value += kFieldQuote;
                    ++p;
                } else {
                    closed = true;
                    ++p;
                    break;
                }
            }
            if (!closed) {
                out.fault = QStringLiteral("narekovaj ni zaprt");
                return out;
            }
            while (p < end && (line[p] == ' ' || line[p] == '\t'))
                ++p;
            if (p < end && line[p] != kSeparator) {
                out.fault = QStringLiteral("za narekovajem stoji besedilo");
                return out;
            }
        } else {
            qsizetype q = line.indexOf(kSeparator, p);
            if (q < 0)
                q = end;
            value = line.mid(p, q - p);
            if (value.contains(kFieldQuote)) {
                out.fault = QStringLiteral("narekovaj sredi polja");
                return out;
            }
            p = q;
        }
        out.fields.push_back(value);
        if (p >= end)
            break;
        ++p;  // the separator
    }
    return out;
}

QString checkQuantity(const QString& text, const TerminalLimits& limits, Decimal& quantity)
{
    static const QRegularExpression number(QStringLiteral("^([0-9]+)(?:[.,]([0-9]+))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (text.isEmpty())
        return QStringLiteral("ni količine");
    if (!m.hasMatch()) {
        if (text.startsWith(u'-'))
            return QStringLiteral("količina ni večja od 0");
        return QStringLiteral("količina ni število");
    }
    const QString whole = m.captured(1);
    const QString places = m.captured(2);
    if (places.size() > limits.quantityPlaces)
        return QStringLiteral("količina ima več kot %1 decimalna mesta").arg(limits.quantityPlaces);
    qsizetype digits = whole.size();
    for (QChar c : whole) {
        if (c != u'0' || digits == 1)
            break;
        --digits;  // leading zeros take no place
    }
    if (digits > limits.quantityDigits - limits.quantityPlaces)
        return QStringLiteral("količina je prevelika");
    const auto parsed = Decimal::parse(text.toStdString());
    if (!parsed)
        return QStringLiteral("količina ni število");
    if (*parsed <= Decimal())
        return QStringLiteral("količina ni večja od 0");
    quantity = parsed->withScale(limits.quantityPlaces);
    return {};
}

}  // namespace

TerminalFileContent parseTerminalFile(const QByteArray& content, const TerminalLimits& limits)
{
    TerminalFileContent out;
    int number = 0;
    for (qsizetype start = 0; start < content.size();) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        QByteArray line = content.mid(start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        auto fault = [&out, number](QString reason) {
            if (out.faults.size() < kTerminalFaultsKept)
                out.faults.push_back({number, std::move(reason)});
            ++out.faultCount;
        };
        const Split split = splitLine(line);
        if (!split.fault.isEmpty()) {
            fault(split.fault);
            continue;
        }
        if (split.fields.size() != 2) {
            fault(QStringLiteral("vrstica ima %1 polj namesto 2").arg(split.fields.size()));
            continue;
        }
        const QString code = fromCp1250(split.fields[0]);
        const QString quantityText = fromCp1250(split.fields[1]);
        if (code.size() > kTerminalFieldWidth || quantityText.size() > kTerminalFieldWidth) {
            fault(QStringLiteral("polje je daljše od %1 znakov").arg(kTerminalFieldWidth));
            continue;
        }
        TerminalReading reading;
        reading.line = number;
        reading.code = code.trimmed();
        if (reading.code.isEmpty()) {
            fault(QStringLiteral("ni šifre izdelka"));
            continue;
        }
        if (std::any_of(reading.code.begin(), reading.code.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
            fault(QStringLiteral("šifra izdelka vsebuje kontrolne znake"));
            continue;
        }
        if (reading.code.size() > limits.codeLength) {
            fault(QStringLiteral("šifra izdelka \"%1\" je daljša od %2 znakov").arg(reading.code).arg(limits.codeLength));
            continue;
        }
        const QString why = checkQuantity(quantityText.trimmed(), limits, reading.quantity);
        if (!why.isEmpty()) {
            fault(why);
            continue;
        }
        out.readings.push_back(std::move(reading));
    }
    if (out.faultCount > 0)
        out.readings.clear();
    return out;
}

TerminalFileContent readTerminalFile(const QString& path, const TerminalLimits& limits)
{
    TerminalFileContent out;
    const platform::LocalFileRead read = platform::readRegularFile(path, kTerminalFileLimit);
    using Fault = platform::LocalFileRead::Fault;
    switch (read.fault) {
    case Fault::None: return parseTerminalFile(read.bytes, limits);
    case Fault::Missing: out.error = makeFileError(FileNotFound, path); break;
    case Fault::NoPermission: out.error = makeFileError(AccessDenied, path); break;
    case Fault::Folder:
    case Fault::NotRegular: out.error = makeFileError(InvalidDataFile, read.reason); break;
    case Fault::TooLarge:
        out.error = makeFileError(InvalidDataFile, QStringLiteral("datoteka ima %1 bajtov, datoteka terminala pa je "
                                                                  "lahko velika največ 10 MB (%2 bajtov)")
                                                       .arg(read.size)
                                                       .arg(kTerminalFileLimit));
        break;
    case Fault::Failed: out.error = makeFileError(StoreFailure, read.reason); break;
    }
    return out;
}

}  // namespace platform::data
