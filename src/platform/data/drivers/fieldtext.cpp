/*
 * Converts field values to and from Windows-1250, where a character takes one byte, so cutting at
 * a byte width never splits one.
 */
#include "platform/data/drivers/fieldtext.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/data/layout.h"

namespace platform::data::fieldtext {

QByteArray encode(const Value& value, int width)
{
    return toCp1250(valueText(value)).left(width);
}

QByteArrayView clipped(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return bytes.first(n);
}

QString decode(QByteArrayView bytes, int width)
{
    // The width is applied before the blanks go: "ab  cd" at width 4 gives "ab".
    const QByteArrayView cut = clipped(bytes.first(std::min<qsizetype>(bytes.size(), width)));
    return fromCp1250(cut.data(), cut.size());
}

}  // namespace platform::data::fieldtext
