/*
 * Builds and checks the password of the day: one function fetches the word from the settings as a
 * digest, and the class matches an entry against that word plus the day and month fixed at
 * construction.
 */
#include "exchange/dailypassword.h"

#include "platform/core/text.h"

namespace exchange {

namespace {
const QString kPrenosFTP = QStringLiteral("PrenosFTP");
constexpr int kWordLength = 3;
}  // namespace

shell::AccessPassword readDailyWord(platform::Settings& kal, QStringView key, QStringView defaultWord)
{
    if (const auto hashed = kal.value(kPrenosFTP, key.toString()))
        if (auto stored = shell::AccessPassword::fromStored(*hashed))
            return *stored;
    // The write's result is ignored, so the default word works for this window even if it could
    // not be saved.
    shell::AccessPassword word = shell::AccessPassword::fromPassword(defaultWord);
    (void)kal.writeAll({{kPrenosFTP, key.toString(), word.stored()}});
    return word;
}

DailyPassword::DailyPassword(shell::AccessPassword word, platform::DayNumber opened)
    : word_(std::move(word)), date_(opened)
{
}

bool DailyPassword::accepts(const QString& entry) const
{
    // For 5 March with the word IZD, "izd0503 " becomes "IZD0503": seven characters, ending in
    // 0503, with IZD left for the digest.
    const QString code = platform::clipped(entry.left(kEntryLength)).toUpper();
    const QString day = QStringLiteral("%1%2")
                            .arg(platform::dayOf(date_), 2, 10, QLatin1Char('0'))
                            .arg(platform::monthOf(date_), 2, 10, QLatin1Char('0'));
    return code.size() == kWordLength + 4 && code.endsWith(day) && !code.front().isSpace() &&
           word_.matches(code.left(kWordLength));
}

}  // namespace exchange
