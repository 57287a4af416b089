#include "platform/data/terminalfile.h"

#include <QRegularExpression>

#include <algorithm>

#include "platform/core/localfile.h"
#include "platform/core/text.h"

namespace platform::data {

namespace {

constexpr char kSeparator = ';';
constexpr char kFieldQuote = '"';

// The fields of one line; a reason when the line cannot be split. The split stops at
// the first fault (a third field among them), and a value is kept up to one byte past
// the field's width, so that a line of any length costs no more than a right one.
struct Split {
    std::vector<QByteArray> fields;
    QString fault;
};

constexpr int kFields = 2;

Split splitLine(QByteArrayView line)
{
    Split out;
    const qsizetype end = line.size();
    qsizetype p = 0;
    const auto blanks = [&] {
        while (p < end && (line[p] == ' ' || line[p] == '\t'))
            ++p;
    };
    while (true) {
        blanks();
        QByteArray value;
        const auto take = [&](QByteArrayView part) {
            if (value.size() <= kTerminalFieldWidth)
                value += part.first(std::min<qsizetype>(part.size(), kTerminalFieldWidth + 1 - value.size()));
        };
        if (p < end && line[p] == kFieldQuote) {
            bool closed = false;
            ++p;
            while (p < end) {
                const qsizetype quote = line.indexOf(kFieldQuote, p);
                if (quote < 0) {
                    p = end;
                    break;
                }
                take(line.sliced(p, quote - p));
                if (quote + 1 < end && line[quote + 1] == kFieldQuote) {
                    take("\"");
                    p = quote + 2;
                } else {
                    closed = true;
                    p = quote + 1;
                    break;
                }
            }
            if (!closed) {
                out.fault = QStringLiteral("narekovaj ni zaprt");
                return out;
            }
            blanks();
            if (p < end && line[p] != kSeparator) {
                out.fault = QStringLiteral("za narekovajem stoji besedilo");
                return out;
            }
        } else {
            qsizetype q = line.indexOf(kSeparator, p);
            if (q < 0)
                q = end;
            const QByteArrayView part = line.sliced(p, q - p);
            if (part.contains(kFieldQuote)) {
                out.fault = QStringLiteral("narekovaj sredi polja");
                return out;
            }
            take(part);
            p = q;
        }
        out.fields.push_back(std::move(value));
        if (p >= end)
            break;
        ++p;  // the separator
        if (out.fields.size() == std::size_t(kFields)) {
            out.fault = QStringLiteral("vrstica ima vsaj %1 polja namesto %2").arg(kFields + 1).arg(kFields);
            return out;
        }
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
        QByteArrayView line = QByteArrayView(content).sliced(start, end - start);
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
        if (split.fields.size() != std::size_t(kFields)) {
            fault(QStringLiteral("vrstica ima %1 polj namesto %2").arg(split.fields.size()).arg(kFields));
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
