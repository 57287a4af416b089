#pragma once
// One fiscal exchange: an invoice sent to the tax authority through the outside
// console program, and its marks stored.
//
// Safeguards:
// - one exchange per workstation: the request file (one name per workstation) is held
//   under an exclusive lock from the moment the confirmation window opens until it
//   closes; a second window finds it held and says so;
// - one exchange per invoice across workstations: a claim in the shared data (a mark of
//   the database beside the invoices, holder and time), taken in a short transaction
//   that re-reads the invoice and finds no EOR, released at the end, and counted as
//   stale once the console's time limit has passed. Where the store has session locks
//   (the server store), the holder also holds a lock under its name for as long as the
//   exchange runs: a claim whose holder's lock is free went with a session that ended
//   (the program killed, its connection cut, the server restarted), and another
//   station takes the invoice over at once. No transaction stays open while the
//   console runs;
// - the result is stored in one transaction that re-reads the invoice and writes ZOI,
//   EOR, EORDATUM, EORURA and the payment way only ("G"; a credit note keeps "D"), so
//   what another station changed meanwhile stays;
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
    QDateTime since;      // Busy: since when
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

// A seller the user named for an invoice whose own seller has no tax number.
struct FiscalSeller {
    std::uint16_t code = 0;  // SFPRODAJ:SIFRA
    QString taxNumber;       // SFPRODAJ:DAVCNASTEV
};

// Another holder's claim stands until `staleAfter` and a margin have passed since it was
// taken (a station may vanish without the server noticing for long); where the store has
// session locks, only while that holder's lock is held as well. The holder's own claim is
// taken again.
// With `seller`, the claim's transaction also writes it to the invoice (RACUNI:REFERENT
// and RACUNI:DAVCNASTEVPRODAJALCA): the invoice is sent with that seller, or not
// changed at all.
FiscalClaim claimFiscalExchange(platform::data::DataContext& data, const InvoiceId& id, const QString& holder,
                                const QDateTime& now, std::chrono::seconds staleAfter,
                                const std::optional<FiscalSeller>& seller = std::nullopt);
// Releases the claim when `holder` holds it.
void releaseFiscalClaim(platform::data::DataContext& data, const InvoiceId& id, const QString& holder);

// --- storing ------------------------------------------------------------------------

// In one transaction: the invoice read again, ZOI, EOR, EORDATUM, EORURA and the
// payment way written ("G", or "D" kept), and the claim of `holder` released. False
// with `error` (code and text) when it failed.
bool storeFiscalResult(platform::data::DataContext& data, const InvoiceId& id, const FiscalReply& reply,
                       platform::DayNumber day, platform::ClockValue time, const QString& holder, QString* error);

// The message " Ta račun je bil že registriran na FURS ..." of a confirmed invoice.
QString alreadyConfirmedText(platform::DayNumber eorDate, platform::ClockValue eorTime, const QString& eor);

// --- the exchange -------------------------------------------------------------------

class FiscalExchange : public QObject {
public:
    enum class Outcome : std::uint8_t {
        NotSent,      // refused before the console ran (claim, marks, rates, archive, setup)
        ConsoleFailed,  // not started, error code, crash, time limit
        NoReply,      // no reply (or an old one)
        Malformed,    // marks of another form: nothing stored, the reply archived
        Refused,      // the reply says no: empty marks stored
        Confirmed,
        StoreFailed,  // the marks could not be written
    };

    // `lock` is the window's lock of the request file (held).
    FiscalExchange(platform::data::DataContext& data, InvoiceId id, FiscalSettings settings, RequestFileLock& lock,
                   QWidget* window);
    ~FiscalExchange() override;

    // The seller written to the invoice with the claim (claimFiscalExchange).
    void setSeller(std::optional<FiscalSeller> seller) { seller_ = std::move(seller); }

    // Runs the exchange; `done` gets the outcome (on the GUI thread) once it has ended.
    void run(std::function<void(Outcome)> done);
    bool running() const { return running_; }

private:
    void consoleEnded(const platform::ProcessResult& result);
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
    bool running_ = false;
    QDateTime requestWritten_;
    QString outputFile_;
    std::function<void(Outcome)> done_;
};

}  // namespace invoices
