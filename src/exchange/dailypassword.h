#pragma once
// The password of the day of the exchange windows: a word of three letters, then the
// day and the month (two digits each) of the date taken when the window opened, so a
// window left open past midnight keeps its day's password. The entry is compared in
// upper case with trailing blanks ignored (a leading blank counts). The word is a
// setting of section "PrenosFTP" kept only as a digest (shell::AccessPassword):
// "DostopNabavaFTPHash" for the purchase-document exchange ("NAB" until another word
// is stored), "DostopIzdelkiFTPHash" for the catalogue upload ("IZD").

#include <QString>

#include "platform/config/settings.h"
#include "platform/core/dates.h"
#include "shell/accesspassword.h"

namespace exchange {

inline constexpr QStringView kDostopNabavaFTPHashKey = u"DostopNabavaFTPHash";
inline constexpr QStringView kDostopNabavaFTPDefault = u"NAB";
inline constexpr QStringView kDostopIzdelkiFTPHashKey = u"DostopIzdelkiFTPHash";
inline constexpr QStringView kDostopIzdelkiFTPDefault = u"IZD";

// The word kept under `key` (its digest written with `defaultWord` when there is none).
shell::AccessPassword readDailyWord(platform::Settings& kal, QStringView key, QStringView defaultWord);

class DailyPassword {
public:
    static constexpr int kEntryLength = 20;

    DailyPassword(shell::AccessPassword word, platform::DayNumber opened);

    platform::DayNumber date() const { return date_; }
    // True when the entry (its first 20 characters) is the password of the day.
    bool accepts(const QString& entry) const;

private:
    shell::AccessPassword word_;
    platform::DayNumber date_;
};

}  // namespace exchange
