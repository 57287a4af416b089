/*
 * Carries one invoice through its confirmation: claim it, write the request, run the console, read
 * the reply, store the result and let the claim go. The claim is a mark in the invoices' store,
 * paired with a session lock of its holder, so that two stations do not send the same invoice at
 * once. Claiming, renewing, storing and releasing each run in a transaction that reads the invoice
 * before the mark. The request file is guarded separately by a lock taken before the exchange
 * starts. FiscalExchange keeps the state between the steps, and its endings pass through finish,
 * which reports the outcome.
 */
#include "invoices/fiscalexchange.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTimer>

#include "invoices/fiscalrequest.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrors.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

namespace invoices {

using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// A claim stands this long past its holder's console time limit (fiscalClaimSpan).
constexpr std::chrono::seconds kClaimMargin{30};

// An empty folder stays empty, since a slash added to it would turn a relative name into one at
// the root: "/data/furs" becomes "/data/furs/", "" stays "".
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString errnoText(int error) { return QString::number(error) + QStringLiteral(" - ") + QString::fromLocal8Bit(std::strerror(error)); }

QString fileErrorText(const platform::data::FileError& e) { return QString::number(e.code) + e.text; }

// The claim's mark: one per invoice, beside the invoices' table.
QString claimMark(const InvoiceId& id)
{
    // All four parts of the key go into the name, as the number alone does not tell two invoices
    // apart. Claiming, renewing, storing and releasing must build the same text, or they would
    // look at different marks.
    return QStringLiteral("FURS %1/%2/%3/%4")
        .arg(id.vrstaProdaje, id.oznakaDokumenta)
        .arg(id.vrstaPrometa)
        .arg(id.stevilkaDokumenta);
}

QString invoicesFolder(FileAccess& invoices)
{
    return platform::data::tablePlace(invoices.context().environment().resolvedName(invoices.storageDef())).folder;
}

// The invoice file, opened for the length of a step, its buffer and position kept.
class InvoiceFile {
public:
    // A file the caller already has open is used as it is, and `opened_` stays false so that the
    // destructor leaves it open. Otherwise it is opened here, and `ok_` tells whether that worked.
    explicit InvoiceFile(DataContext& data)
        : file_(*data.file(u"RACUNI")), opened_(!file_.isOpen()),
          ok_(!opened_ || file_.open(Report::Quiet) == Status::Ok), buffer_(file_.saveBuffer()),
          position_(file_.savePosition())
    {
    }
    // Puts the caller's record and position back before closing, and closes only what the
    // constructor opened. After a failed open there is nothing to put back.
    ~InvoiceFile()
    {
        if (!ok_)
            return;
        file_.restoreBuffer(buffer_);
        file_.restorePosition(position_);
        if (opened_)
            (void)file_.close(Report::Quiet);
    }
    InvoiceFile(const InvoiceFile&) = delete;
    InvoiceFile& operator=(const InvoiceFile&) = delete;

    bool ok() const { return ok_; }
    FileAccess& file() { return file_; }
    Status fetch(const InvoiceId& id)
    {
        // Cleared first so that no field of the caller's record is left beside the key that is
        // looked up.
        file_.record().clear();
        id.setInto(file_.record());
        return file_.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet);
    }

private:
    // Members are initialised in this order: `ok_` is worked out from `opened_`, and the buffer
    // and position are saved after the attempt to open.
    FileAccess& file_;
    bool opened_ = false;
    bool ok_ = false;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
};

// A claim's mark: holder, since, last renewed and valid until, by the store's clock.
struct ClaimValue {
    QString holder;
    QDateTime since;
    // Compared with the server's start, to decide whether a free holder's lock means anything;
    // `until` is compared with the present time.
    QDateTime renewed;
    QDateTime until;
};

// The name of the lock a claim's holder holds while its exchange runs.
QString holderLock(const QString& holder) { return QStringLiteral("FURS ") + holder; }

QString claimText(const ClaimValue& c)
{
    // Four fields parted by tabs, in the order parseClaim reads them. The milliseconds are kept
    // because the times are compared with the store's clock.
    return c.holder + u'\t' + c.since.toString(Qt::ISODateWithMs) + u'\t' + c.renewed.toString(Qt::ISODateWithMs) +
           u'\t' + c.until.toString(Qt::ISODateWithMs);
}

std::optional<ClaimValue> parseClaim(const std::optional<QString>& mark)
{
    // Releasing a claim writes an empty mark, so an empty one counts as no claim, just like a
    // missing one.
    if (!mark || mark->isEmpty())
        return std::nullopt;
    const QStringList parts = mark->split(u'\t');
    // split gives at least one part even for a text without a tab, so the holder can be taken
    // without a check; the times stay invalid until they are found.
    ClaimValue c{parts.front(), {}, {}, {}};
    if (parts.size() >= 2)
        c.since = QDateTime::fromString(parts[1], Qt::ISODateWithMs);
    if (parts.size() >= 4) {
        c.renewed = QDateTime::fromString(parts[2], Qt::ISODateWithMs);
        c.until = QDateTime::fromString(parts[3], Qt::ISODateWithMs);
    }
    // A mark without its span stands for the default one past its start.
    if (!c.until.isValid() && c.since.isValid())
        c.until = c.since.addSecs(fiscalClaimSpan(fiscalconsole::kDefaultTimeout).count());
    return c;
}

}  // namespace

// --- settings ------------------------------------------------------------------------

FiscalSettings FiscalSettings::current(DataContext& data, const shell::Globals& g)
{
    const auto paths = platform::currentPathMap();
    FiscalSettings s;
    s.folder = withSlash(paths->toLocal(g.Imenik.clipped()));
    s.requestFile = paths->toLocal(g.RacunZaFurs.clipped());
    s.prikaz = g.Prikaz;
    s.konzola = g.Konzola;
    s.dataFolder = paths->dataFolder();
    s.configFile = paths->configFile();
    // The console runs in the folder where DavParm resolves to, and in the data folder when the
    // context has no such file.
    QString consoleFolder = s.dataFolder;
    if (FileAccess* settings = data.file(u"DavParm"))
        consoleFolder = QFileInfo(data.environment().resolvedName(settings->def())).absolutePath();
    s.console = readFiscalConsoleSetup(s.configFile, consoleFolder);
    return s;
}

QString FiscalSettings::replyFile(std::int32_t number) const
{
    // Only the number goes into the name, so invoices of different kinds with the same number
    // share it: number 17 gives VPRac17.TXT for each of them. That is why run moves an older reply
    // away before it sends.
    return folder + QStringLiteral("VPRac") + QString::number(number) + QStringLiteral(".TXT");
}

QString FiscalSettings::pictureFile(std::int32_t number) const
{
    return folder + QStringLiteral("VPRac") + QString::number(number) + QStringLiteral(".JPG");
}

// --- the lock ------------------------------------------------------------------------

RequestFileLock::~RequestFileLock() { release(); }

// Opens, locks and empties the file in that order. It is opened without O_TRUNC, because emptying
// it before the lock is won would destroy the request another window is still sending. O_CLOEXEC
// keeps the descriptor out of started programs, where an inherited copy would hold the lock on
// after this process closed its own. A lock held from an earlier call is given up first, even if
// the new attempt then fails.
RequestFileLock::Taken RequestFileLock::take(const QString& path, QString* error)
{
    release();
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = errnoText(errno);
        return Taken::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may set errno itself. LOCK_NB makes flock return at once, and
        // EWOULDBLOCK then means that somebody else holds the file; other errors are failures.
        const int e = errno;
        ::close(fd);
        if (error)
            *error = errnoText(e);
        return e == EWOULDBLOCK ? Taken::Busy : Taken::Failed;
    }
    if (::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        if (error)
            *error = errnoText(e);
        return Taken::Failed;
    }
    fd_ = fd;
    return Taken::Yes;
}

// Replaces the whole content through the locked descriptor, so the file is not reopened and the
// lock is not lost. Without a held lock it returns false and leaves `error` untouched.
bool RequestFileLock::write(const QByteArray& bytes, QString* error)
{
    if (fd_ < 0)
        return false;
    const auto fail = [error](int e) {
        if (error)
            *error = errnoText(e);
        return false;
    };
    // Both steps are needed: without the truncation a request of 500 bytes after one of 800 would
    // keep 300 old bytes at its end, and without the seek the new text would start where the last
    // write stopped.
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from `done`; an
        // interruption by a signal is tried again and not reported.
        const ssize_t n = ::write(fd_, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    // Reports write errors the system had put off, so that a request which did not reach the
    // storage is not taken for a written one.
    if (::fsync(fd_) != 0)
        return fail(errno);
    return true;
}

void RequestFileLock::release()
{
    // Setting the descriptor to -1 makes a second call harmless, which matters because take and
    // the destructor both call this.
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

// --- the claim -----------------------------------------------------------------------

QString fiscalClaimHolder()
{
    // Host, process and a running count, such as "pc1:4711:2". The count separates two exchanges
    // of one process, and being atomic it gives each caller its own number.
    static std::atomic<int> counter{0};
    return QSysInfo::machineHostName() + u':' + QString::number(QCoreApplication::applicationPid()) + u':' +
           QString::number(++counter);
}

std::chrono::seconds fiscalClaimSpan(std::chrono::seconds consoleLimit)
{
    // With the default limit of 120 seconds a claim stands for 150, so a console that uses up its
    // whole time still ends within the claim.
    return consoleLimit + kClaimMargin;
}

// Tries to make `holder` the only one sending this invoice. Inside one transaction it takes the
// holder's lock, reads the invoice, refuses if an EOR is stored or another's claim stands, and
// then writes the seller, if one was chosen, and the mark. On an error only `error` is filled in
// and the result stays as constructed.
FiscalClaim claimFiscalExchange(DataContext& data, const InvoiceId& id, const QString& holder,
                                std::chrono::seconds holdFor, const std::optional<FiscalSeller>& seller)
{
    FiscalClaim claim;
    // Declared before the transaction and therefore destroyed after it, so the caller's buffer and
    // position come back only when the transaction object is gone.
    InvoiceFile invoices(data);
    if (!invoices.ok()) {
        claim.error = fileErrorText(invoices.file().lastError());
        return claim;
    }
    platform::data::StoreConnection* store = data.connection();
    const QString folder = invoicesFolder(invoices.file());
    DataContext::Transaction tx(data);
    if (!tx.ok() || !store) {
        claim.error = fileErrorText(tx.error());
        return claim;
    }
    // The holder's own lock, kept with the claim (Busy: an earlier claim of the same holder
    // holds it already, and goes on holding it). Taken after the transaction began, so
    // that a claim stored with a time after the server's start had its lock in that
    // server's life.
    platform::data::SessionLockAttempt own = store->takeSessionLock(folder, holderLock(holder));
    if (own.state == platform::data::SessionLockAttempt::State::Failed) {
        claim.error = fileErrorText(own.error);
        tx.rollback();
        return claim;
    }
    if (invoices.fetch(id) != Status::Ok) {
        claim.error = fileErrorText(invoices.file().lastError());
        tx.rollback();
        return claim;
    }
    const Record& r = invoices.file().record();
    // A stored EOR decides before the claims are looked at: the invoice is confirmed, and its
    // marks go back to the caller for the message.
    if (!platform::clipped(r.text(u"EOR")).isEmpty()) {
        claim.result = FiscalClaim::Result::Confirmed;
        claim.eor = platform::clipped(r.text(u"EOR"));
        claim.eorDate = r.day(u"EORDATUM");
        claim.eorTime = static_cast<platform::ClockValue>(r.integer(u"EORURA"));
        tx.rollback();
        return claim;
    }
    // The store's clock is the common one. Times taken from each station's own clock could make a
    // live claim look lapsed, or a lapsed one look live.
    const std::optional<platform::data::StoreClock> clock = store->clock();
    if (!clock) {
        claim.error = fileErrorText(store->lastError());
        tx.rollback();
        return claim;
    }
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    // Only an unexpired claim of somebody else can stand in the way; an own or a lapsed one is
    // simply overwritten below. With the default limit, a claim last renewed at 10:00:00 stands up
    // to and including 10:02:30.
    if (held && held->holder != holder && held->until >= clock->now) {
        bool stands = true;
        // A lock free on a claim renewed before the server's start tells nothing: the
        // start freed it, whether its holder lives or not.
        if (clock->locksSince.isValid() && held->renewed >= clock->locksSince) {
            // Trying to take the other holder's lock shows whether its session still lives. If the
            // server started at 09:00 and the claim was renewed at 10:01, getting the lock means
            // the holder is gone, and its claim is passed over before its time is up. After a
            // restart at 10:02 the same claim is not probed and stands until it lapses.
            const platform::data::SessionLockAttempt probe = store->takeSessionLock(folder, holderLock(held->holder));
            if (probe.state == platform::data::SessionLockAttempt::State::Failed) {
                claim.error = fileErrorText(probe.error);
                tx.rollback();
                return claim;
            }
            // Taken: its session ended since it renewed the claim.
            stands = probe.state != platform::data::SessionLockAttempt::State::Taken;
        }
        if (stands) {
            claim.result = FiscalClaim::Result::Busy;
            claim.holder = held->holder;
            claim.since = held->since;
            claim.until = held->until;
            tx.rollback();
            return claim;
        }
    }
    // The chosen seller is written in the same transaction as the mark, so the invoice does not
    // change when the claim fails. run reads the invoice afterwards and therefore sends this
    // seller.
    if (seller) {
        Record& w = invoices.file().record();
        w.setInteger(u"REFERENT", seller->code);
        w.setText(u"DAVCNASTEVPRODAJALCA", seller->taxNumber);
        if (invoices.file().update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
            claim.error = fileErrorText(invoices.file().lastError());
            tx.rollback();
            return claim;
        }
    }
    // A new claim starts, and counts as renewed, at the same moment. Later renewals keep the start
    // and move the other two times.
    const ClaimValue mine{holder, clock->now, clock->now, clock->now.addSecs(holdFor.count())};
    // The commit is tried only after the mark was written. The claim counts as taken, and the lock
    // passes to the caller, only once both have worked.
    if (!store->setMark(folder, claimMark(id), claimText(mine)) || !tx.commit()) {
        claim.error = fileErrorText(store->lastError());
        return claim;
    }
    claim.result = FiscalClaim::Result::Taken;
    claim.lock = std::move(own.lock);
    return claim;
}

// Extends a claim that is still this holder's. Whatever hinders a single attempt gives Deferred,
// which leaves the timer running for another try; Lost is kept for a mark that is gone or names
// another holder.
FiscalRenewal renewFiscalClaim(DataContext& data, const InvoiceId& id, const QString& holder,
                               std::chrono::seconds holdFor, std::unique_ptr<platform::data::SessionLock>& lock)
{
    // A step of the window's own under way: its transaction is not this one's to end.
    if (data.inTransaction())
        return FiscalRenewal::Deferred;
    InvoiceFile invoices(data);
    platform::data::StoreConnection* store = data.connection();
    if (!invoices.ok() || !store)
        return FiscalRenewal::Deferred;
    const QString folder = invoicesFolder(invoices.file());
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return FiscalRenewal::Deferred;
    // The invoice read first, as a claim reads it: one of the two waits for the other, so
    // that a claim taken over meanwhile is seen, and not written over.
    if (invoices.fetch(id) != Status::Ok) {
        tx.rollback();
        return FiscalRenewal::Deferred;
    }
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    if (!held || held->holder != holder) {
        tx.rollback();
        // A mark that could not be read looks like one that is missing. The store's error code
        // separates the two, so that a passing failure does not end the renewals.
        return store->lastError().code != 0 ? FiscalRenewal::Deferred : FiscalRenewal::Lost;
    }
    // Busy: its lock is held still (by this holder alone: the name is its own). Taken:
    // its session ended (a server's restart), and the lock is this holder's again.
    platform::data::SessionLockAttempt own = store->takeSessionLock(folder, holderLock(holder));
    if (own.state == platform::data::SessionLockAttempt::State::Failed) {
        tx.rollback();
        return FiscalRenewal::Deferred;
    }
    const std::optional<platform::data::StoreClock> clock = store->clock();
    if (!clock) {
        tx.rollback();
        return FiscalRenewal::Deferred;
    }
    // The start is carried over, as it is what another station shows in its message. With the
    // default limit, a claim begun at 10:00:00 and renewed at 10:01:00 then stands until 10:03:30.
    const ClaimValue renewed{holder, held->since, clock->now, clock->now.addSecs(holdFor.count())};
    if (!store->setMark(folder, claimMark(id), claimText(renewed)) || !tx.commit())
        return FiscalRenewal::Deferred;
    // On Busy the caller's lock object is still the right one and is left alone; it is replaced
    // only when the lock had to be taken anew.
    if (own.state == platform::data::SessionLockAttempt::State::Taken)
        lock = std::move(own.lock);
    return FiscalRenewal::Renewed;
}

// Empties the mark if it still names this holder. Failures are not reported: a mark that stays
// behind stops blocking other stations once its `until` has passed.
void releaseFiscalClaim(DataContext& data, const InvoiceId& id, const QString& holder)
{
    InvoiceFile invoices(data);
    platform::data::StoreConnection* store = data.connection();
    if (!invoices.ok() || !store)
        return;
    const QString folder = invoicesFolder(invoices.file());
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return;
    // After the invoice, as a claim: a claim another station takes meanwhile stays.
    const bool read = invoices.fetch(id) == Status::Ok;
    const auto held = read ? parseClaim(store->mark(folder, claimMark(id))) : std::nullopt;
    if (held && held->holder == holder && store->setMark(folder, claimMark(id), QString()))
        tx.commit();
    else
        tx.rollback();
}

// --- storing -------------------------------------------------------------------------

FiscalStore storeFiscalResult(DataContext& data, const InvoiceId& id, const FiscalReply& reply, platform::DayNumber day,
                              platform::ClockValue time, const QString& holder)
{
    FiscalStore out;
    InvoiceFile invoices(data);
    platform::data::StoreConnection* store = data.connection();
    const auto fail = [&out](const QString& text) {
        out.result = FiscalStore::Result::Failed;
        out.error = text;
        return out;
    };
    if (!invoices.ok() || !store)
        return fail(fileErrorText(invoices.file().lastError()));
    const QString folder = invoicesFolder(invoices.file());
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return fail(fileErrorText(tx.error()));
    if (invoices.fetch(id) != Status::Ok) {
        tx.rollback();
        return fail(fileErrorText(invoices.file().lastError()));
    }
    Record& r = invoices.file().record();
    if (const QString stored = platform::clipped(r.text(u"EOR")); !stored.isEmpty()) {
        // Confirmed by another station meanwhile: its marks stand, whatever this reply says.
        out.result = FiscalStore::Result::ConfirmedElsewhere;
        out.eor = stored;
        out.zoi = platform::clipped(r.text(u"ZOI"));
        out.eorDate = r.day(u"EORDATUM");
        out.eorTime = static_cast<platform::ClockValue>(r.integer(u"EORURA"));
    } else {
        // A refused reply blanks all four fields, so no ZOI is left standing without its EOR. The
        // payment method is set in both cases, unless it is "D".
        const bool confirmed = reply.confirmed();
        r.setText(u"ZOI", confirmed ? reply.zoi : QString());
        r.setText(u"EOR", confirmed ? reply.eor : QString());
        r.setInteger(u"EORDATUM", confirmed ? day : platform::kNoDate);
        r.setInteger(u"EORURA", confirmed ? time : platform::kNoTime);
        // A credit note stays one on every copy.
        if (platform::clipped(r.text(u"NACINPLACILA")) != u"D")
            r.setText(u"NACINPLACILA", QStringLiteral("G"));
        if (invoices.file().update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok) {
            const QString why = fileErrorText(invoices.file().lastError());
            tx.rollback();
            return fail(why);
        }
        out.result = FiscalStore::Result::Stored;
    }
    // Reached after a fresh store and after finding another's confirmation alike. A mark that
    // names another holder is left to that holder, while a failure to clear the own one also
    // undoes the fields written above.
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    if (held && held->holder == holder && !store->setMark(folder, claimMark(id), QString())) {
        tx.rollback();
        return fail(fileErrorText(store->lastError()));
    }
    if (!tx.commit())
        return fail(fileErrorText(tx.error()));
    return out;
}

namespace {

// "dd.mm.yyyy ob hh:mm" of a stored confirmation.
QString confirmationTime(platform::DayNumber eorDate, platform::ClockValue eorTime)
{
    // Hours and minutes are padded to two digits, so 9:07 is shown as 09:07. A time that cannot be
    // converted leaves the place after "ob" empty.
    const auto clock = platform::timeFromClock(eorTime);
    const QString at = clock ? QStringLiteral("%1:%2").arg(clock->hour, 2, 10, QLatin1Char('0')).arg(clock->minute, 2, 10, QLatin1Char('0'))
                             : QString();
    return platform::Picture::parse(QStringLiteral("@D06.")).format(static_cast<long long>(eorDate)).trimmed() +
           QStringLiteral(" ob ") + at;
}

}  // namespace

QString alreadyConfirmedText(platform::DayNumber eorDate, platform::ClockValue eorTime, const QString& eor)
{
    return QStringLiteral(" Ta račun je bil že registriran na FURS ") + confirmationTime(eorDate, eorTime) +
           QStringLiteral(" uri.|| EOR: ") + platform::clipped(eor);
}

// Words the case where two stations sent the same invoice. The stored marks come first, as they
// are the ones that count; if this reply was a confirmation too, its own EOR and ZOI are added,
// since they are not stored in the invoice and the user needs them to settle the double
// registration.
QString confirmedElsewhereText(std::int32_t number, const FiscalStore& stored, const FiscalReply& reply)
{
    QString text = QStringLiteral(
                       " Račun %1 je medtem na FURS registrirala druga delovna postaja (%2 uri), zato "
                       "odgovor te prijave ni bil shranjen.|| Shranjeni EOR: ")
                       .arg(number)
                       .arg(confirmationTime(stored.eorDate, stored.eorTime)) +
                   stored.eor + QStringLiteral("| Shranjeni ZOI: ") + stored.zoi;
    if (reply.confirmed())
        text += QStringLiteral("|| Ta prijava je prav tako uspela:| EOR: ") + reply.eor + QStringLiteral("| ZOI: ") +
                reply.zoi + QStringLiteral("|| Račun je bil na FURS prijavljen dvakrat: to uredite s FURS.");
    else
        text += QStringLiteral("|| Ta prijava NI bila uspešna.| Opis: ") + platform::clipped(reply.failure);
    return text;
}

// --- the exchange --------------------------------------------------------------------

FiscalExchange::FiscalExchange(DataContext& data, InvoiceId id, FiscalSettings settings, RequestFileLock& lock,
                               QWidget* window)
    : data_(data),
      id_(std::move(id)),
      settings_(std::move(settings)),
      lock_(lock),
      window_(window),
      holder_(fiscalClaimHolder()),
      holdFor_(fiscalClaimSpan(settings_.console.timeLimit)),
      clock_([] { return QDateTime::currentDateTime(); })
{
}

// Cleans up after an exchange destroyed while it is under way. After finish `claimed_` is false,
// so the claim is not released twice. The console's output file is removed here and not earlier.
FiscalExchange::~FiscalExchange()
{
    if (claimed_)
        releaseFiscalClaim(data_, id_, holder_);
    if (!outputFile_.isEmpty())
        QFile::remove(outputFile_);
}

void FiscalExchange::warn(const QString& text, const QString& button)
{
    platform::showMessage(QStringLiteral(" OPOZORILO"), text, platform::MessageIcon::Warning, {button}, 1, window_);
}

// Does everything up to the start of the console and then returns; consoleEnded takes over from
// there. Each step that refuses shows its message and calls finish, so `done` can be called before
// run returns. The order matters: the claim comes before the invoice is read, and the old reply is
// moved away before the request is written.
void FiscalExchange::run(std::function<void(Outcome)> done)
{
    done_ = std::move(done);
    running_ = true;
    const std::int32_t number = id_.stevilkaDokumenta;

    if (settings_.console.check != platform::ProgramPathCheck::Ok) {
        warn(consoleSetupProblem(settings_.console, settings_.configFile));
        finish(Outcome::NotSent);
        return;
    }

    FiscalClaim claim = claimFiscalExchange(data_, id_, holder_, holdFor_, seller_);
    switch (claim.result) {
    case FiscalClaim::Result::Taken:
        claimed_ = true;
        claimLock_ = std::move(claim.lock);
        // Renewed while the exchange runs, so that it never lapses under it.
        renewal_ = new QTimer(this);
        connect(renewal_, &QTimer::timeout, this, &FiscalExchange::renew);
        renewal_->start(std::chrono::duration_cast<std::chrono::milliseconds>(kFiscalClaimRenewal));
        break;
    case FiscalClaim::Result::Confirmed:
        warn(alreadyConfirmedText(claim.eorDate, claim.eorTime, claim.eor), QStringLiteral(" Zapri"));
        finish(Outcome::NotSent);
        return;
    case FiscalClaim::Result::Busy:
        // The claim's start is converted to local time for the message.
        warn(QStringLiteral(" Račun %1 že pošilja na FURS druga delovna postaja (%2, od %3).|| Počakajte, da "
                            "konča, in ga nato preverite.")
                 .arg(number)
                 .arg(claim.holder, claim.since.toLocalTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
        finish(Outcome::NotSent);
        return;
    case FiscalClaim::Result::Failed:
        warn(QStringLiteral(" Računa %1 ni mogoče pripraviti za pošiljanje na FURS.|| Napaka: ").arg(number) +
             claim.error);
        finish(Outcome::NotSent);
        return;
    }

    // The request, from the invoice, its lines and the seller as stored now.
    const auto input = readFiscalRequestInput(data_, id_, shell::globals());
    if (!input) {
        warn(QStringLiteral(" Računa %1 ni mogoče prebrati.").arg(number));
        finish(Outcome::NotSent);
        return;
    }
    // Checked under the claim but before any file is touched, so an incomplete invoice leaves the
    // request file and earlier replies as they were.
    if (const QString missing = missingFiscalMarks(*input); !missing.isEmpty()) {
        warn(QStringLiteral(" Računa %1 ni mogoče poslati na FURS: manjka ").arg(number) + missing +
             QStringLiteral(" !"));
        finish(Outcome::NotSent);
        return;
    }
    const FiscalRequest request = makeFiscalRequest(*input);
    // Each line without a matching rate gets a message of its own, followed by one saying that the
    // invoice as a whole was not sent.
    if (request.refused()) {
        for (int line : request.unmatched)
            platform::showMessage(kUnmatchedRatesTitle, unmatchedRatesText(input->lines[std::size_t(line)]),
                                  platform::MessageIcon::Warning, {QStringLiteral("ZAPRI")}, 1, window_);
        warn(QStringLiteral(" Račun %1 ni bil poslan na FURS: davčne stopnje njegovih postavk ne ustrezajo "
                            "nastavitvam.")
                 .arg(number));
        finish(Outcome::NotSent);
        return;
    }

    // A reply an earlier exchange of this number left would be read as this one's.
    const QString reply = settings_.replyFile(number);
    QString why;
    if (!archiveStaleReply(reply, clock_(), &why)) {
        warn(QStringLiteral(" Prejšnjega odgovora FURS za račun %1 ni mogoče umakniti v arhiv, zato račun ni bil "
                            "poslan.|| ")
                 .arg(number) +
             why);
        finish(Outcome::NotSent);
        return;
    }
    // The request goes through the window's lock, which stays held while the console works. flock
    // is advisory, so it does not keep the console from opening the file by its path.
    if (!lock_.held() || !lock_.write(fiscalRequestBytes(request.lines), &why)) {
        warn(QStringLiteral(" Podatkov računa za prijavo na FURS ni mogoče zapisati ! ||") + settings_.requestFile +
             QStringLiteral("|Napaka: ") + why);
        finish(Outcome::NotSent);
        return;
    }
    // Must be read after the write and before the console starts: consoleEnded passes it along
    // when it reads the reply, as the time the request was written.
    requestWritten_ = QFileInfo(settings_.requestFile).lastModified();

    if (settings_.konzola != 0) {
        QTemporaryFile output(QDir::tempPath() + QStringLiteral("/zadaver-konzola-XXXXXX.txt"));
        // The file has to outlive this block, since the console fills it later and consoleEnded
        // reads it. If it cannot be created, the name stays empty and the exchange goes on without
        // showing any output.
        output.setAutoRemove(false);
        if (output.open())
            outputFile_ = output.fileName();
    }
    // Returns at once. With this object as the receiver, the result is dropped if the exchange is
    // destroyed before the console ends.
    runFiscalConsole(fiscalConsoleCommand(settings_.console, settings_.requestFile, reply, outputFile_),
                     settings_.console.timeLimit, this,
                     [this](const platform::ProcessResult& result) { consoleEnded(result); });
}

// Takes the exchange from the console's end to its outcome. Only a run without a problem has its
// reply read, and only a reply that is neither missing nor malformed is stored; the earlier exits
// leave the invoice's fields as they were and let finish release the claim.
void FiscalExchange::consoleEnded(const platform::ProcessResult& result)
{
    const std::int32_t number = id_.stevilkaDokumenta;
    // Shown before the run is judged, so the output of a failed run can be read as well. The text
    // is cut to 4000 characters, and its line ends become "|", the line break of these messages.
    if (!outputFile_.isEmpty()) {
        QFile output(outputFile_);
        if (output.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLocal8Bit(output.readAll()).trimmed();
            platform::showMessage(QStringLiteral(" KONZOLA"),
                                  text.isEmpty() ? QStringLiteral("(program ni izpisal ničesar)")
                                                 : text.left(4000).replace(u'\n', u'|'),
                                  platform::MessageIcon::Information, {QStringLiteral("Zapri")}, 1, window_);
        }
    }
    if (const QString problem = consoleRunProblem(result, settings_.console); !problem.isEmpty()) {
        warn(QStringLiteral(" Prijava računa %1 NI bila uspešna!|| ").arg(number) + problem.trimmed());
        finish(Outcome::ConsoleFailed);
        return;
    }
    const QString replyFile = settings_.replyFile(number);
    const FiscalReply reply = readFiscalReplyFile(replyFile, requestWritten_);
    // The reader's own message is shown in any case; failed adds the result message only when the
    // setting asks for it.
    if (reply.state == FiscalReply::State::Missing) {
        warn(reply.message);
        failed(reply);
        finish(Outcome::NoReply);
        return;
    }
    if (reply.state == FiscalReply::State::Malformed) {
        // Out of the way as a stale reply is, kept for whoever looks into it.
        QString why, archived;
        const QString where = archiveStaleReply(replyFile, clock_(), &why, &archived)
                                  ? QStringLiteral("|| Odgovor je shranjen v ") + archived + u'.'
                                  : QStringLiteral("|| Odgovora ni bilo mogoče umakniti v arhiv: ") + why + u'.';
        warn(QStringLiteral(" Prijava računa %1 NI bila uspešna!|| Opis: ").arg(number) + reply.failure + where +
             QStringLiteral(" Račun ni potrjen in ga lahko pošljete znova."));
        finish(Outcome::Malformed);
        return;
    }

    // Read once, so that date and time belong to the same moment: two readings around midnight
    // could store the old day with a time of the new one.
    const QDateTime now = clock_();
    const FiscalStore stored = storeFiscalResult(data_, id_, reply, platform::dayFromQDate(now.date()),
                                                 platform::clockFromQTime(now.time()), holder_);
    // The ZOI and EOR are put in the message because the invoice did not receive them. The claim
    // is still held here, and finish releases it.
    if (stored.result == FiscalStore::Result::Failed) {
        warn(QStringLiteral(" Napaka pri ažuriranju ZOI in EOR računa! || ") + stored.error +
             QStringLiteral("|| ZOI: ") + reply.zoi + QStringLiteral("| EOR: ") + reply.eor);
        finish(Outcome::StoreFailed);
        return;
    }
    claimed_ = false;  // released with the marks
    if (stored.result == FiscalStore::Result::ConfirmedElsewhere) {
        warn(confirmedElsewhereText(number, stored, reply));
        finish(Outcome::ConfirmedElsewhere);
        return;
    }

    // By now the refusal is stored, with the invoice's marks blanked, so only the message and the
    // outcome remain.
    if (!reply.confirmed()) {
        failed(reply);
        finish(Outcome::Refused);
        return;
    }
    // The program's own copy of the picture, under the invoice's whole identity.
    const QString picture = settings_.pictureFile(number);
    const QString copy = fiscalPictureFile(settings_.dataFolder, id_);
    if (QFileInfo::exists(picture)) {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // QFile::copy does not overwrite, so a copy from an earlier time must go first. A failed
        // copy only warns, as the confirmation is already stored and the outcome stays Confirmed.
        QFile::remove(copy);
        if (!QFile::copy(picture, copy))
            warn(QStringLiteral(" Slike računa ") + picture + QStringLiteral(" ni mogoče kopirati v ") + copy +
                 QStringLiteral("."));
    }
    if (settings_.prikaz == 1)
        platform::showMessage(QStringLiteral(" OBVESTILO"),
                              QStringLiteral(" Prijava računa %1 na FURS JE bila uspešna!|| ZOI: ").arg(number) +
                                  reply.zoi + QStringLiteral("| EOR: ") + reply.eor,
                              platform::MessageIcon::Information, {QStringLiteral("Zapri")}, 1, window_);
    finish(Outcome::Confirmed);
}

// The result message of a reply that confirmed nothing: like that of a success, only
// when "Prikaz" asks for it; the list's empty EOR tells it otherwise.
void FiscalExchange::failed(const FiscalReply& reply)
{
    if (settings_.prikaz == 1)
        warn(QStringLiteral(" Prijava računa %1 NI bila uspešna!|| Opis: ").arg(id_.stevilkaDokumenta) +
             platform::clipped(reply.failure));
}

void FiscalExchange::renew()
{
    // The storing clears the mark while the timer still runs until finish. A tick in between must
    // not look for a claim that was given up on purpose.
    if (!claimed_)
        return;
    // Lost: taken over as stale (this station was away for longer than the claim's span);
    // the result's storing finds the other's EOR, if it came first.
    if (renewFiscalClaim(data_, id_, holder_, holdFor_, claimLock_) == FiscalRenewal::Lost)
        renewal_->stop();
}

// Ends the exchange for every outcome. The timer stops first, so that no renewal follows the
// release; then the mark is emptied, and only then is the lock dropped, because a mark whose lock
// is free would look like that of a dead holder. `done` comes last, when running() already says
// false.
void FiscalExchange::finish(Outcome outcome)
{
    if (renewal_)
        renewal_->stop();
    if (claimed_) {
        releaseFiscalClaim(data_, id_, holder_);
        claimed_ = false;
    }
    claimLock_.reset();  // after the mark it kept
    running_ = false;
    if (done_) {
        // Moved to a local before the call, because the callback may destroy this exchange or
        // start another run. For the same reason no member is touched after it.
        auto done = std::move(done_);
        done_ = nullptr;
        done(outcome);
    }
}

}  // namespace invoices
