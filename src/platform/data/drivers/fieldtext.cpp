#include "platform/data/drivers/fieldtext.h"

#include <algorithm>
#include <type_traits>

#include "platform/core/text.h"

namespace platform::data::fieldtext {

QString plain(const Value& value)
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, Decimal>)
                return QString::fromStdString(v.toString());
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17);
            else
                return {};
        },
        value);
}

QByteArray encode(const Value& value, int width)
{
    return toCp1250(plain(value)).left(width);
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
    const QByteArrayView cut = clipped(bytes.first(std::min<qsizetype>(bytes.size(), width)));
    return fromCp1250(cut.data(), cut.size());
}

}  // namespace platform::data::fieldtext
