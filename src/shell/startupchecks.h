#pragma once
// The main frame's own checks and one-time fixes, each a plain function for its
// moment of the frame's opening:
//
//   while the frame opens, once the fiscal folder exists:
//     nameConsoleSettingsFile  names the console program's settings file
//     pickBusinessPremises     when the fiscal settings name no business premises
//                              (readFiscalSettings' findPremises)
//   once the frame's window has opened (MainFrameSetup::opened):
//     checkFiscalSettings      the fiscal settings check (installed by the program: the
//                              invoices part links the shell, not the other way round)
//     checksOnceOpened         the past-year wallpaper, and the partner country fix
//                              once per settings file
//
// The fiscal folder itself is made by createFiscalFolder (startupsettings.h); the
// advance-invoice kind and the removal of this workstation's e-invoice work belong
// to the frame's document buttons (documentbuttons.h), which the invoices part gives
// its rules.

#include "platform/core/dates.h"
#include "platform/config/settings.h"
#include "platform/data/fileerrors.h"
#include "platform/services/messages.h"
#include "platform/services/worker.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace platform::data {
class DataContext;
class DataEnvironment;
class Record;
}  // namespace platform::data

namespace shell {

struct Globals;
class FileNames;
class MainFrame;

// --- the fiscal settings -----------------------------------------------------------

// The check of the outside fiscal program's settings and of the business premises.
// It may set globals.Prostor and globals.Stevilcenje, which the frame does not take:
// it has read both from the fiscal settings.
using FiscalSettingsCheck = std::function<void(platform::data::DataContext&, Globals&)>;

// Installed once by the program before the start-up runs (no other thread exists
// then); an empty check removes it.
void installFiscalSettingsCheck(FiscalSettingsCheck check);

// The console program's settings file DavParm becomes "davcnaBlagajnaNastavitve.txt"
// of the program's folder, whatever section "FILE" said.
void nameConsoleSettingsFile(FileNames& names);

// The installed check (nothing when none is installed), once the frame has been shown:
// its warnings come over the frame, and what it sets goes into a copy of `globals`
// (the frame keeps the premises mark and numbering mode of the fiscal settings).
void checkFiscalSettings(platform::data::DataContext& context, const Globals& globals);

// --- the business premises ---------------------------------------------------------

// The register DavPros read in running-number order up to the first premises that
// is active (AKTIVNOST not 0), not closed (ZAPRTJE not "Z") and registered
// (DATUMPRIJAVE 10 or more).
struct PremisesScan {
    bool found = false;
    QString mark;                     // found: its DAVPROS:PROSTOR, possibly empty
    platform::data::FileError error;  // not found: the end of the register or why it could not be read
    QString fileName;                 // the register's file name
};
PremisesScan scanBusinessPremises(platform::data::DataContext& context);

// The warnings of a scan: none found, " POMEMBNO OPOZORILO" with the error and the
// register's name; found with an empty mark, " OPOZORILO". Nothing otherwise.
void reportBusinessPremises(const PremisesScan& scan, platform::MessageIcon icon);

// The frame's pick when the fiscal settings name no premises: the scan with its
// warnings; the mark found, empty when none.
QString pickBusinessPremises(platform::data::DataContext& context);

// --- the past-year wallpaper -------------------------------------------------------

// Whether the firm's last document is from a year before today's: the latest-dated
// document (DOK:ENOTADATUMKLJUC) of the first unit with a code of 1 or more. A unit
// without documents counts as today; no unit at all as an empty date, an earlier year.
bool lastDocumentFromPastYear(platform::data::DataContext& context, platform::DayNumber today);

// --- the partners' country ---------------------------------------------------------

// Whether a partner is taken for a Slovenian one: the numeric value of the first 8
// characters of its post code lies between 1000 and 9998, or its tax number without
// trailing blanks has exactly 8 characters.
bool looksSlovenian(const platform::data::Record& partner);

struct CountryFixResult {
    enum class State : std::uint8_t { Done, Failed, Stopped };
    State state = State::Done;
    int changed = 0;                  // partners that got "SI" (Done)
    std::uint32_t partner = 0;        // Failed: the partner being rewritten; 0 when none was
    QString partnerName;
    platform::data::FileError error;  // Failed: why
};

// Every partner (by code) whose country is blank and that looksSlovenian() gets
// DRZAVA "SI" and NAZIVDRZAVE "SLOVENIJA", rewritten directly (no field checks, no
// relations). A partner with a country keeps it. All of it is one transaction: a
// failure, or `stop`, leaves every partner as it was.
CountryFixResult PartnerCountryFix(platform::data::DataContext& context, const std::atomic<bool>& stop);

// Key "DrzSloPartn" of section "SPLOŠNO" of ".\KAL.INI": 1 once the fix has been done.
inline constexpr QStringView kCountryFixSection = u"SPLOŠNO";
inline constexpr QStringView kCountryFixKey = u"DrzSloPartn";

// PartnerCountryFix on a worker of its own with its own data context. The key is
// written only after the fix succeeded, so that a fix that failed or was stopped
// runs again at the next start. A failure is shown on the GUI thread, titled
// " NAPAKA": the partner's code and name when a rewrite failed, and the error.
class PartnerCountryFixRun : public QObject {
    Q_OBJECT

public:
    // `kal` is ".\KAL.INI"; `environment` must outlive the run.
    PartnerCountryFixRun(platform::data::DataEnvironment& environment, platform::Settings kal,
                         QObject* parent = nullptr);
    // Stops the fix (nothing of it stays) and waits for the worker.
    ~PartnerCountryFixRun() override;
    PartnerCountryFixRun(const PartnerCountryFixRun&) = delete;
    PartnerCountryFixRun& operator=(const PartnerCountryFixRun&) = delete;

    // Waits for the worker; its result.
    CountryFixResult wait();
    // Nothing while it runs.
    std::optional<CountryFixResult> result() const;

private:
    CountryFixResult run();
    void report(const CountryFixResult& result);

    platform::data::DataEnvironment& environment_;
    platform::Settings kal_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::optional<CountryFixResult> result_;
    platform::WorkerJob worker_;
};

// Starts the fix when "DrzSloPartn" is not 1; the run belongs to `owner`. Nullptr
// when the fix is not due.
PartnerCountryFixRun* startPartnerCountryFix(platform::data::DataEnvironment& environment, platform::Settings kal,
                                             QObject* owner);

// --- once the frame's window has opened ---------------------------------------------

// The wallpaper by the last document's year, then the partner country fix when it
// is due (running beside the frame, which owns it); the fix's run, nullptr when it
// was not due.
// `context` is the start-up's (the GUI thread's); the country fix makes its own.
PartnerCountryFixRun* checksOnceOpened(MainFrame& frame, platform::data::DataContext& context, const Globals& globals,
                                       platform::Settings kal);

}  // namespace shell
