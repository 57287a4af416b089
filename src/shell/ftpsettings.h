#pragma once
// The FTP settings of the transfers between the shops (NastavitveFTP) and the access
// code that opens them (GesloFTP), without their widgets.
//
// The access code is the day and the month of the date the code window opened (two
// digits each) followed by a word of three letters. The word is a setting kept only
// as a salted digest ("DostopFTPHash" of section "PrenosFTP"); a word put there in
// the clear under "DostopFTP" is taken in once and the clear key emptied. GesloFTP
// answers through its own response, never through a flag other windows share.
//
// NastavitveFTP edits a copy of the FTP settings: " POTRDI " writes the fourteen keys
// in one save and shares them; "PREKLIČI" changes nothing. The password is never
// shown or logged; the settings file is its owner's only.

#include <QString>

#include <functional>

#include "platform/config/settings.h"
#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"
#include "shell/accesspassword.h"
#include "shell/globals.h"

class QWidget;

namespace shell {

inline constexpr QStringView kDostopFTPDefault = u"ZVP";
inline constexpr QStringView kDostopFTPHashKey = u"DostopFTPHash";

// The word of the access code, from the settings (migrating a word in the clear).
AccessPassword readFtpAccessWord(platform::Settings& kal);

class GesloFTP {
public:
    static inline const QString kTitle = QStringLiteral(" ZA DOSTOP POTREBUJETE GESLO");
    static constexpr int kEntryLength = 20;

    // `today`: the date taken when the window opens; the code follows it while the
    // window is open.
    GesloFTP(AccessPassword word, platform::DayNumber today);

    platform::DayNumber date() const { return date_; }
    QString dateText() const;  // "dd.mm.yyyy"
    // The entry accepted: " POTRDI " is offered while it holds the code (upper or
    // lower case, blanks after it not counting).
    void setEntry(const QString& entry);
    bool confirmOffered() const { return offered_; }
    // The entry changed after it was accepted: nothing is offered until it is accepted again.
    void withdraw();
    // " POTRDI ": Completed when offered; "PREKLIČI": Cancelled.
    platform::ui::Response confirm();
    platform::ui::Response cancel();
    platform::ui::Response response() const { return response_; }

private:
    AccessPassword word_;
    platform::DayNumber date_;
    bool offered_ = false;
    platform::ui::Response response_ = platform::ui::Response::None;
};

class FtpSettingsEdit {
public:
    static inline const QString kTitle = QStringLiteral(" NASTAVITVE FTP ZA PRENOS PODATKOV MED POSLOVALNICAMI");

    FtpSettingsEdit(Globals& shared, platform::Settings file);

    Globals& values() { return copy_; }
    // The keys in their order, with the copy's values as stored.
    static const QStringList& keys();
    QString text(const QString& key) const;
    // False for an unknown key or text outside Windows-1250; a text is cut to its
    // setting's length.
    bool setText(const QString& key, const QString& text);
    // " POTRDI ": the fourteen keys in one save, then shared; false (nothing changed)
    // when the save failed.
    bool confirm();

private:
    Globals& shared_;
    platform::Settings file_;
    Globals copy_;
};

// NastavitveFTP from the menu: GesloFTP first, then the settings window.
QWidget* startNastavitveFTP(platform::ui::WindowContext& context);

}  // namespace shell
