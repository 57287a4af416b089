#pragma once
// One fiscal exchange: an invoice sent to the tax authority through the outside
// console program, and its marks stored.
//
// Safeguards:
// - one exchange per workstation: the request file (one name per workstation) is held
//   under an exclusive lock from the moment the confirmation window opens until it
//   closes; a second window finds it held and says so;
// - one exchange per invoice across workstations: a claim in the shared data (a mark of
//   the database beside the invoices: holder, since, last renewed, valid until), taken
//   in a short transaction that re-reads the invoice and finds no EOR, released at the
//   end. Every time in it is the store's clock (a server's own), never a workstation's,
//   so stations whose clocks differ judge it alike. The holder sets how long it stands
//   (its own console time limit and a margin, fiscalClaimSpan) and renews it while its
//   exchange runs, so it never lapses under a live exchange; a claim that was not
//   renewed within that span is stale, whoever looks. Where the store has session locks
//   (the server store), the holder also holds a lock under its name for as long as the
//   exchange runs, taken again at a renewal when the server lost it: a claim whose
//   holder's lock is free, renewed since the server last started, went with a session
//   that ended (the program killed, its connection cut), and another station takes the
//   invoice over at once. A lock found free on a claim not renewed since the server's
//   start tells nothing (the restart freed it under a live holder): such a claim stands
//   until its holder renews it or it goes stale. No transaction stays open while the
//   console runs;
// - the result is stored in one transaction that re-reads the invoice and writes ZOI,
//   EOR, EORDATUM, EORURA and the payment way only ("G"; a credit note keeps "D"), so
//   what another station changed meanwhile stays; on an invoice that has an EOR by
//   then it writes nothing, and the user is told both marks;
// - the console's failures (not started, error code, crash, time limit, no reply) and a
//   malformed reply store nothing: the invoice stays unconfirmed.
//
// After a confirmation the console's picture ("VPRac" + number + ".JPG") is copied to
// the program's own copy named by the invoice's whole identity (fiscalPictureFile).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "invoices/fiscalconsole.h"
#include "invoices/fiscalreply.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/data/store.h"

class QTimer;
class QWidget;

namespace platform::data {
class DataContext;
}
namespace shell {
struct Globals;
}

namespace invoices {

// What an exchange needs of the settings, as local paths; copied when the window opens.
struct FiscalSettings {
    QString folder;          // Imenik, with a trailing slash
    QString requestFile;     // RacunZaFurs
    std::uint16_t prikaz = 0;  // 1: the success message too
    std::uint8_t konzola = 0;  // not 0: the console's output is shown after it ends
    QString dataFolder;      // where the program keeps its copy of the picture
    QString configFile;      // zadaver.conf
    FiscalConsoleSetup console;

    // From the globals and the running program's path map.
    static FiscalSettings current(platform::data::DataContext& data, const shell::Globals& g);
    // "VPRac" + number + ".TXT" / ".JPG" in the folder.
    QString replyFile(std::int32_t number) const;
    QString pictureFile(std::int32_t number) const;
};

// --- the per-workstation lock -------------------------------------------------------

class RequestFileLock {
public:
    RequestFileLock() = default;
    ~RequestFileLock();
    RequestFileLock(const RequestFileLock&) = delete;
    RequestFileLock& operator=(const RequestFileLock&) = delete;

    enum class Taken : std::uint8_t { Yes, Busy, Failed };
    // Opens (creates) the file, locks it exclusively without waiting and empties it.
    Taken take(const QString& path, QString* error);
    bool held() const { return fd_ >= 0; }
    // Replaces the file's content; true when all of it is on disk.
    bool write(const QByteArray& bytes, QString* error);
    void release();

private:
    int fd_ = -1;
};

// --- the per-invoice claim ----------------------------------------------------------

struct FiscalClaim {
    enum class Result : std::uint8_t { Taken, Confirmed, Busy, Failed };
    Result result = Result::Failed;
    QString holder;       // Busy: who holds it
    QDateTime since;      // Busy: since when (the store's clock, UTC)
    QDateTime until;      // Busy: till when at the latest, unless its holder renews it
    QString error;        // Failed
    // Taken: the holder's lock, to be held until the claim is released (nothing where the
    // store has no session locks, or where this holder's lock is held already).
    std::unique_ptr<platform::data::SessionLock> lock;
    platform::DayNumber eorDate = platform::kNoDate;  // Confirmed: when, with which EOR
    platform::ClockValue eorTime = platform::kNoTime;
    QString eor;
};

// This program's name for itself in claims: host, process and a running number.
QString fiscalClaimHolder();

// How long a claim stands past its last renewal: the holder's console time limit and a
// margin for what follows the console (a station may vanish without the server
// noticing for long).
std::chrono::seconds fiscalClaimSpan(std::chrono::seconds consoleLimit);
// How often a running exchange renews its claim.
inline constexpr std::chrono::seconds kFiscalClaimRenewal{10};

// A seller the user named for an invoice whose own seller has no tax number.
struct FiscalSeller {
    std::uint16_t code = 0;  // SFPRODAJ:SIFRA
    QString taxNumber;       // SFPRODAJ:DAVCNASTEV
};

// Another holder's claim stands until the time its holder set (its span past its last
// renewal, by the store's clock); where the store has session locks and the claim was
// renewed since the server last started, only while that holder's lock is held as well.
// The holder's own claim is taken again. The claim taken stands `holdFor` past now.
// With `seller`, the claim's transaction also writes it to the invoice (RACUNI:REFERENT
// and RACUNI:DAVCNASTEVPRODAJALCA): the invoice is sent with that seller, or not
// changed at all.
FiscalClaim claimFiscalExchange(platform::data::DataContext& data, const InvoiceId& id, const QString& holder,
                                std::chrono::seconds holdFor, const std::optional<FiscalSeller>& seller = std::nullopt);

enum class FiscalRenewal : std::uint8_t {
    Renewed,   // stands `holdFor` past now again
    Lost,      // not this holder's any more (taken over as stale, or released)
    Deferred,  // not now (the context is inside a transaction, or the store failed): later
};
// Renews `holder`'s claim; its session lock `lock` is taken again when its session
// ended (a server's restart), so that the lock speaks for the claim once more.
FiscalRenewal renewFiscalClaim(platform::data::DataContext& data, const InvoiceId& id, const QString& holder,
                               std::chrono::seconds holdFor, std::unique_ptr<platform::data::SessionLock>& lock);
// Releases the claim when `holder` holds it.
void releaseFiscalClaim(platform::data::DataContext& data, const InvoiceId& id, const QString& holder);

// --- storing ------------------------------------------------------------------------

struct FiscalStore {
    enum class Result : std::uint8_t {
        Stored,
        ConfirmedElsewhere,  // the invoice has an EOR already: nothing written
        Failed,
    };
    Result result = Result::Failed;
    QString error;  // Failed: code and text
    // ConfirmedElsewhere: the marks the invoice has.
    QString zoi;
    QString eor;
    platform::DayNumber eorDate = platform::kNoDate;
    platform::ClockValue eorTime = platform::kNoTime;
};

// In one transaction: the invoice read again and, when it has no EOR yet, ZOI, EOR,
// EORDATUM, EORURA and the payment way written ("G", or "D" kept); the claim of
// `holder` released either way.
FiscalStore storeFiscalResult(platform::data::DataContext& data, const InvoiceId& id, const FiscalReply& reply,
                              platform::DayNumber day, platform::ClockValue time, const QString& holder);

// The message " Ta račun je bil že registriran na FURS ..." of a confirmed invoice.
QString alreadyConfirmedText(platform::DayNumber eorDate, platform::ClockValue eorTime, const QString& eor);
// The message of a reply that came for an invoice another station confirmed meanwhile:
// the stored marks and the reply's, so that the double report can be settled with the
// tax authority.
QString confirmedElsewhereText(std::int32_t number, const FiscalStore& stored, const FiscalReply& reply);

// --- the exchange -------------------------------------------------------------------

class FiscalExchange : public QObject {
public:
    enum class Outcome : std::uint8_t {
        NotSent,        // refused before the console ran (claim, marks, rates, archive, setup)
        ConsoleFailed,  // not started, error code, crash, time limit
        NoReply,        // no reply (or an old one)
        Malformed,      // marks of another form: nothing stored, the reply archived
        Refused,        // the reply says no: empty marks stored
        Confirmed,
        StoreFailed,         // the marks could not be written
        ConfirmedElsewhere,  // another station confirmed the invoice meanwhile: nothing stored
    };

    // `lock` is the window's lock of the request file (held).
    FiscalExchange(platform::data::DataContext& data, InvoiceId id, FiscalSettings settings, RequestFileLock& lock,
                   QWidget* window);
    ~FiscalExchange() override;

    // The seller written to the invoice with the claim (claimFiscalExchange).
    void setSeller(std::optional<FiscalSeller> seller) { seller_ = std::move(seller); }
    // The workstation's clock (the day and time of a confirmation, the names of archived
    // replies); the claim goes by the store's.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Runs the exchange; `done` gets the outcome (on the GUI thread) once it has ended.
    void run(std::function<void(Outcome)> done);
    bool running() const { return running_; }

private:
    void consoleEnded(const platform::ProcessResult& result);
    void renew();
    void failed(const FiscalReply& reply);
    void finish(Outcome outcome);
    void warn(const QString& text, const QString& button = QStringLiteral("Zapri"));

    platform::data::DataContext& data_;
    InvoiceId id_;
    FiscalSettings settings_;
    RequestFileLock& lock_;
    QWidget* window_;
    QString holder_;
    std::optional<FiscalSeller> seller_;
    bool claimed_ = false;
    std::unique_ptr<platform::data::SessionLock> claimLock_;  // the claim's (FiscalClaim::lock)
    std::chrono::seconds holdFor_{0};                         // the claim's span
    QTimer* renewal_ = nullptr;                               // renews the claim while it is held
    std::function<QDateTime()> clock_;
    bool running_ = false;
    QDateTime requestWritten_;
    QString outputFile_;
    std::function<void(Outcome)> done_;
};

}  // namespace invoices
