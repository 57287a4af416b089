#include "platform/data/terminalfile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/localfile.h"
#include "platform/core/text.h"

namespace platform::data {

namespace {

constexpr char kSeparator = ';';
constexpr char kFieldQuote = '"';
constexpr int kFields = 2;

// A field as read, its quotes undone, kept up to one byte past the field's width: a
// longer field is wrong whatever else it holds. A field read in one piece is its part
// of the line; only one that doubled quotes split is gathered.
struct Field {
    static constexpr qsizetype kKept = kTerminalFieldWidth + 1;
    QByteArrayView value;
    std::array<char, kKept> gathered;

    void take(QByteArrayView part)
    {
        if (value.isEmpty()) {
            value = part.first(std::min(part.size(), kKept));
            return;
        }
        const qsizetype n = std::min(part.size(), kKept - value.size());
        if (n == 0)
            return;
        if (value.data() != gathered.data())
            std::memcpy(gathered.data(), value.data(), std::size_t(value.size()));
        std::memcpy(gathered.data() + value.size(), part.data(), std::size_t(n));
        value = QByteArrayView(gathered.data(), value.size() + n);
    }
    qsizetype size() const { return value.size(); }
    QByteArrayView view() const { return value; }
};

// One line read: its fields, and once it is right, the code (without the blanks around
// it) and the quantity.
struct Line {
    std::array<Field, kFields> fields;
    int count = 0;
    QByteArrayView code;
    Decimal quantity;
};

// The blanks around a field, as a text read from Windows-1250 has them: tab, line ends,
// vertical tab, form feed, space and the no-break space (0xA0).
bool isBlank(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0xA0;
}

QByteArrayView withoutBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// The five bytes Windows-1250 leaves without a character (read as U+FFFD).
bool isUndefinedCp1250(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Splits a line into its fields; a reason when it cannot be split. The split stops at
// the first fault (a third field among them).
QString splitLine(QByteArrayView line, Line& out)
{
    const qsizetype end = line.size();
    qsizetype p = 0;
    const auto blanks = [&] {
        while (p < end && (line[p] == ' ' || line[p] == '\t'))
            ++p;
    };
    while (true) {
        blanks();
        Field& value = out.fields[std::size_t(out.count)];
        if (p < end && line[p] == kFieldQuote) {
            bool closed = false;
            ++p;
            while (p < end) {
                const qsizetype quote = line.indexOf(kFieldQuote, p);
                if (quote < 0) {
                    p = end;
                    break;
                }
                value.take(line.sliced(p, quote - p));
                if (quote + 1 < end && line[quote + 1] == kFieldQuote) {
                    value.take("\"");
                    p = quote + 2;
                } else {
                    closed = true;
                    p = quote + 1;
                    break;
                }
            }
            if (!closed)
                return QStringLiteral("narekovaj ni zaprt");
            blanks();
            if (p < end && line[p] != kSeparator)
                return QStringLiteral("za narekovajem stoji besedilo");
        } else {
            qsizetype q = p;  // fields are short: a plain loop beats looking for each sign apart
            while (q < end && line[q] != kSeparator && line[q] != kFieldQuote)
                ++q;
            if (q < end && line[q] == kFieldQuote)
                return QStringLiteral("narekovaj sredi polja");
            value.take(line.sliced(p, q - p));
            p = q;
        }
        ++out.count;
        if (p >= end)
            break;
        ++p;  // the separator
        if (out.count == kFields)
            return QStringLiteral("vrstica ima vsaj %1 polja namesto %2").arg(kFields + 1).arg(kFields);
    }
    return {};
}

// A number above 0 of at most quantityPlaces places after '.' or ',' and
// quantityDigits digits in all (leading zeros take no place), read to quantityPlaces
// places into `quantity` when it asks for it.
QString checkQuantity(QByteArrayView text, const TerminalLimits& limits, Decimal* quantity)
{
    if (text.isEmpty())
        return QStringLiteral("ni količine");
    qsizetype p = 0;
    while (p < text.size() && isDigit(text[p]))
        ++p;
    const qsizetype whole = p;
    qsizetype places = 0;
    bool number = whole > 0;
    if (number && p < text.size()) {
        number = text[p] == '.' || text[p] == ',';
        const qsizetype first = ++p;
        while (p < text.size() && isDigit(text[p]))
            ++p;
        places = p - first;
        number = number && places > 0 && p == text.size();
    }
    if (!number) {
        if (text.front() == '-')
            return QStringLiteral("količina ni večja od 0");
        return QStringLiteral("količina ni število");
    }
    if (places > limits.quantityPlaces)
        return QStringLiteral("količina ima več kot %1 decimalna mesta").arg(limits.quantityPlaces);
    qsizetype digits = whole;
    for (qsizetype i = 0; i < whole && text[i] == '0' && digits > 1; ++i)
        --digits;  // leading zeros take no place
    if (digits > limits.quantityDigits - limits.quantityPlaces)
        return QStringLiteral("količina je prevelika");
    // As a whole number of the field's places: exact where that fits in 18 digits, as it
    // does for the quantity fields of the files; beyond, through the decimal's own reading.
    if (limits.quantityPlaces <= Decimal::kMaxScale && whole + limits.quantityPlaces <= 18) {
        std::int64_t coefficient = 0;
        for (const char c : text)
            if (isDigit(c))
                coefficient = coefficient * 10 + (c - '0');
        for (qsizetype i = places; i < limits.quantityPlaces; ++i)
            coefficient *= 10;
        if (coefficient == 0)
            return QStringLiteral("količina ni večja od 0");
        if (quantity)
            *quantity = Decimal::fromScaled(coefficient, limits.quantityPlaces);
        return {};
    }
    const auto parsed = Decimal::parse(std::string_view(text.data(), std::size_t(text.size())));
    if (!parsed)
        return QStringLiteral("količina ni število");
    if (*parsed <= Decimal())
        return QStringLiteral("količina ni večja od 0");
    if (quantity)
        *quantity = parsed->withScale(limits.quantityPlaces);
    return {};
}

// Reads a line that is not blank; why it is wrong, or nothing with `out` holding its
// code and, when `withQuantity`, its quantity.
QString readLine(QByteArrayView line, const TerminalLimits& limits, Line& out, bool withQuantity)
{
    if (QString fault = splitLine(line, out); !fault.isNull())
        return fault;
    if (out.count != kFields)
        return QStringLiteral("vrstica ima %1 polj namesto %2").arg(out.count).arg(kFields);
    // A byte of Windows-1250 is one character.
    if (out.fields[0].size() > kTerminalFieldWidth || out.fields[1].size() > kTerminalFieldWidth)
        return QStringLiteral("polje je daljše od %1 znakov").arg(kTerminalFieldWidth);
    out.code = withoutBlanks(out.fields[0].view());
    if (out.code.isEmpty())
        return QStringLiteral("ni šifre izdelka");
    if (std::any_of(out.code.begin(), out.code.end(), [](char c) { return uchar(c) < 0x20 || c == 0x7F; }))
        return QStringLiteral("šifra izdelka vsebuje kontrolne znake");
    if (std::any_of(out.code.begin(), out.code.end(), isUndefinedCp1250))
        return QStringLiteral("šifra izdelka vsebuje znak, ki ga kodna stran Windows-1250 ne pozna");
    if (out.code.size() > limits.codeLength)
        return QStringLiteral("šifra izdelka \"%1\" je daljša od %2 znakov")
            .arg(fromCp1250(out.code.data(), out.code.size()))
            .arg(limits.codeLength);
    return checkQuantity(withoutBlanks(out.fields[1].view()), limits, withQuantity ? &out.quantity : nullptr);
}

// The next line of `content` from `start` that is not blank: its number and bytes; the
// line count and `start` move past it. False at the end.
bool nextLine(QByteArrayView content, qsizetype& start, int& number, QByteArrayView& line)
{
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        line = content.sliced(start, end - start);
        start = end + 1;
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        if (std::any_of(line.begin(), line.end(), [](char c) { return c != ' ' && (c < '\t' || c > '\r'); }))
            return true;  // not blank (ASCII blanks only)
    }
    return false;
}

}  // namespace

TerminalReadings::const_iterator TerminalReadings::begin() const
{
    const_iterator first;
    first.of_ = this;
    return ++first;
}

TerminalReadings::const_iterator& TerminalReadings::const_iterator::operator++()
{
    QByteArrayView line;
    int number = reading_.line;
    if (!of_ || !nextLine(of_->bytes_, next_, number, line)) {
        *this = {};
        return *this;
    }
    Line read;
    readLine(line, of_->limits_, read, true);  // checked right when the file was read
    reading_.line = number;
    reading_.code = fromCp1250(read.code.data(), read.code.size());
    reading_.quantity = read.quantity;
    return *this;
}

TerminalReadings::const_iterator TerminalReadings::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

TerminalFileContent parseTerminalFile(const QByteArray& content, const TerminalLimits& limits)
{
    TerminalFileContent out;
    qsizetype start = 0;
    int number = 0;
    QByteArrayView line;
    std::size_t right = 0;
    while (nextLine(content, start, number, line)) {
        Line read;
        QString fault = readLine(line, limits, read, false);
        if (fault.isNull()) {
            ++right;
            continue;
        }
        if (out.faults.size() < kTerminalFaultsKept)
            out.faults.push_back({number, std::move(fault)});
        ++out.faultCount;
    }
    if (out.faultCount == 0) {
        out.readings.bytes_ = content;
        out.readings.limits_ = limits;
        out.readings.count_ = right;
    }
    return out;
}
TerminalFileBytes readTerminalBytes(const QString& path)
{
    TerminalFileBytes out;
    platform::LocalFileRead read = platform::readRegularFile(path, kTerminalFileLimit);
    using Fault = platform::LocalFileRead::Fault;
    switch (read.fault) {
    case Fault::None: out.bytes = std::move(read.bytes); break;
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

TerminalFileContent readTerminalFile(const QString& path, const TerminalLimits& limits)
{
    TerminalFileBytes read = readTerminalBytes(path);
    if (read.error) {
        TerminalFileContent out;
        out.error = std::move(read.error);
        return out;
    }
    return parseTerminalFile(read.bytes, limits);
}

}  // namespace platform::data
