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

// A claim older than the console's time limit and this much is stale.
constexpr std::chrono::seconds kClaimMargin{30};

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
    explicit InvoiceFile(DataContext& data)
        : file_(*data.file(u"RACUNI")), opened_(!file_.isOpen()),
          ok_(!opened_ || file_.open(Report::Quiet) == Status::Ok), buffer_(file_.saveBuffer()),
          position_(file_.savePosition())
    {
    }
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
        file_.record().clear();
        id.setInto(file_.record());
        return file_.fetch(u"RACUNI:STEVILKAKLJUC", Report::Quiet);
    }

private:
    FileAccess& file_;
    bool opened_ = false;
    bool ok_ = false;
    FileAccess::SavedBuffer buffer_;
    FileAccess::SavedPosition position_;
};

struct ClaimValue {
    QString holder;
    QDateTime since;
};

// The name of the lock a claim's holder holds while its exchange runs.
QString holderLock(const QString& holder) { return QStringLiteral("FURS ") + holder; }

std::optional<ClaimValue> parseClaim(const std::optional<QString>& mark)
{
    if (!mark || mark->isEmpty())
        return std::nullopt;
    const qsizetype tab = mark->lastIndexOf(u'\t');
    if (tab < 0)
        return ClaimValue{*mark, {}};
    return ClaimValue{mark->left(tab), QDateTime::fromString(mark->mid(tab + 1), Qt::ISODateWithMs)};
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
    QString consoleFolder = s.dataFolder;
    if (FileAccess* settings = data.file(u"DavParm"))
        consoleFolder = QFileInfo(data.environment().resolvedName(settings->def())).absolutePath();
    s.console = readFiscalConsoleSetup(s.configFile, consoleFolder);
    return s;
}

QString FiscalSettings::replyFile(std::int32_t number) const
{
    return folder + QStringLiteral("VPRac") + QString::number(number) + QStringLiteral(".TXT");
}

QString FiscalSettings::pictureFile(std::int32_t number) const
{
    return folder + QStringLiteral("VPRac") + QString::number(number) + QStringLiteral(".JPG");
}

// --- the lock ------------------------------------------------------------------------

RequestFileLock::~RequestFileLock() { release(); }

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

bool RequestFileLock::write(const QByteArray& bytes, QString* error)
{
    if (fd_ < 0)
        return false;
    const auto fail = [error](int e) {
        if (error)
            *error = errnoText(e);
        return false;
    };
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    if (::fsync(fd_) != 0)
        return fail(errno);
    return true;
}

void RequestFileLock::release()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

// --- the claim -----------------------------------------------------------------------

QString fiscalClaimHolder()
{
    static std::atomic<int> counter{0};
    return QSysInfo::machineHostName() + u':' + QString::number(QCoreApplication::applicationPid()) + u':' +
           QString::number(++counter);
}

FiscalClaim claimFiscalExchange(DataContext& data, const InvoiceId& id, const QString& holder, const QDateTime& now,
                                std::chrono::seconds staleAfter, const std::optional<FiscalSeller>& seller)
{
    FiscalClaim claim;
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
    // holds it already, and goes on holding it).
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
    if (!platform::clipped(r.text(u"EOR")).isEmpty()) {
        claim.result = FiscalClaim::Result::Confirmed;
        claim.eor = platform::clipped(r.text(u"EOR"));
        claim.eorDate = r.day(u"EORDATUM");
        claim.eorTime = static_cast<platform::ClockValue>(r.integer(u"EORURA"));
        tx.rollback();
        return claim;
    }
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    if (held && held->holder != holder &&
        !(held->since.isValid() && held->since.addSecs(staleAfter.count() + kClaimMargin.count()) < now)) {
        // Its holder's lock, taken for a moment, tells a claim whose session ended.
        const platform::data::SessionLockAttempt probe = store->takeSessionLock(folder, holderLock(held->holder));
        if (probe.state == platform::data::SessionLockAttempt::State::Failed) {
            claim.error = fileErrorText(probe.error);
            tx.rollback();
            return claim;
        }
        if (probe.state != platform::data::SessionLockAttempt::State::Taken) {
            claim.result = FiscalClaim::Result::Busy;
            claim.holder = held->holder;
            claim.since = held->since;
            tx.rollback();
            return claim;
        }
    }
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
    if (!store->setMark(folder, claimMark(id), holder + u'\t' + now.toString(Qt::ISODateWithMs)) || !tx.commit()) {
        claim.error = fileErrorText(store->lastError());
        return claim;
    }
    claim.result = FiscalClaim::Result::Taken;
    claim.lock = std::move(own.lock);
    return claim;
}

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
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    if (held && held->holder == holder && store->setMark(folder, claimMark(id), QString()))
        tx.commit();
    else
        tx.rollback();
}

// --- storing -------------------------------------------------------------------------

bool storeFiscalResult(DataContext& data, const InvoiceId& id, const FiscalReply& reply, platform::DayNumber day,
                       platform::ClockValue time, const QString& holder, QString* error)
{
    InvoiceFile invoices(data);
    platform::data::StoreConnection* store = data.connection();
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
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
    const auto held = parseClaim(store->mark(folder, claimMark(id)));
    if (held && held->holder == holder && !store->setMark(folder, claimMark(id), QString())) {
        tx.rollback();
        return fail(fileErrorText(store->lastError()));
    }
    if (!tx.commit())
        return fail(fileErrorText(tx.error()));
    return true;
}

QString alreadyConfirmedText(platform::DayNumber eorDate, platform::ClockValue eorTime, const QString& eor)
{
    const auto clock = platform::timeFromClock(eorTime);
    const QString at = clock ? QStringLiteral("%1:%2").arg(clock->hour, 2, 10, QLatin1Char('0')).arg(clock->minute, 2, 10, QLatin1Char('0'))
                             : QString();
    return QStringLiteral(" Ta račun je bil že registriran na FURS ") +
           platform::Picture::parse(QStringLiteral("@D06.")).format(static_cast<long long>(eorDate)).trimmed() +
           QStringLiteral(" ob ") + at + QStringLiteral(" uri.|| EOR: ") + platform::clipped(eor);
}

// --- the exchange --------------------------------------------------------------------

FiscalExchange::FiscalExchange(DataContext& data, InvoiceId id, FiscalSettings settings, RequestFileLock& lock,
                               QWidget* window)
    : data_(data), id_(std::move(id)), settings_(std::move(settings)), lock_(lock), window_(window),
      holder_(fiscalClaimHolder())
{
}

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

    FiscalClaim claim =
        claimFiscalExchange(data_, id_, holder_, QDateTime::currentDateTime(), settings_.console.timeLimit, seller_);
    switch (claim.result) {
    case FiscalClaim::Result::Taken:
        claimed_ = true;
        claimLock_ = std::move(claim.lock);
        break;
    case FiscalClaim::Result::Confirmed:
        warn(alreadyConfirmedText(claim.eorDate, claim.eorTime, claim.eor), QStringLiteral(" Zapri"));
        finish(Outcome::NotSent);
        return;
    case FiscalClaim::Result::Busy:
        warn(QStringLiteral(" Račun %1 že pošilja na FURS druga delovna postaja (%2, od %3).|| Počakajte, da "
                            "konča, in ga nato preverite.")
                 .arg(number)
                 .arg(claim.holder, claim.since.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))));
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
    if (const QString missing = missingFiscalMarks(*input); !missing.isEmpty()) {
        warn(QStringLiteral(" Računa %1 ni mogoče poslati na FURS: manjka ").arg(number) + missing +
             QStringLiteral(" !"));
        finish(Outcome::NotSent);
        return;
    }
    const FiscalRequest request = makeFiscalRequest(*input);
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
    if (!archiveStaleReply(reply, QDateTime::currentDateTime(), &why)) {
        warn(QStringLiteral(" Prejšnjega odgovora FURS za račun %1 ni mogoče umakniti v arhiv, zato račun ni bil "
                            "poslan.|| ")
                 .arg(number) +
             why);
        finish(Outcome::NotSent);
        return;
    }
    if (!lock_.held() || !lock_.write(fiscalRequestBytes(request.lines), &why)) {
        warn(QStringLiteral(" Podatkov računa za prijavo na FURS ni mogoče zapisati ! ||") + settings_.requestFile +
             QStringLiteral("|Napaka: ") + why);
        finish(Outcome::NotSent);
        return;
    }
    requestWritten_ = QFileInfo(settings_.requestFile).lastModified();

    if (settings_.konzola != 0) {
        QTemporaryFile output(QDir::tempPath() + QStringLiteral("/zadaver-konzola-XXXXXX.txt"));
        output.setAutoRemove(false);
        if (output.open())
            outputFile_ = output.fileName();
    }
    runFiscalConsole(fiscalConsoleCommand(settings_.console, settings_.requestFile, reply, outputFile_),
                     settings_.console.timeLimit, this,
                     [this](const platform::ProcessResult& result) { consoleEnded(result); });
}

void FiscalExchange::consoleEnded(const platform::ProcessResult& result)
{
    const std::int32_t number = id_.stevilkaDokumenta;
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
    if (reply.state == FiscalReply::State::Missing) {
        warn(reply.message);
        failed(reply);
        finish(Outcome::NoReply);
        return;
    }
    if (reply.state == FiscalReply::State::Malformed) {
        // Out of the way as a stale reply is, kept for whoever looks into it.
        QString why, archived;
        const QString where = archiveStaleReply(replyFile, QDateTime::currentDateTime(), &why, &archived)
                                  ? QStringLiteral("|| Odgovor je shranjen v ") + archived + u'.'
                                  : QStringLiteral("|| Odgovora ni bilo mogoče umakniti v arhiv: ") + why + u'.';
        warn(QStringLiteral(" Prijava računa %1 NI bila uspešna!|| Opis: ").arg(number) + reply.failure + where +
             QStringLiteral(" Račun ni potrjen in ga lahko pošljete znova."));
        finish(Outcome::Malformed);
        return;
    }

    QString why;
    if (!storeFiscalResult(data_, id_, reply, platform::today(), platform::clockNow(), holder_, &why)) {
        warn(QStringLiteral(" Napaka pri ažuriranju ZOI in EOR računa! || ") + why + QStringLiteral("|| ZOI: ") +
             reply.zoi + QStringLiteral("| EOR: ") + reply.eor);
        finish(Outcome::StoreFailed);
        return;
    }
    claimed_ = false;  // released with the marks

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

void FiscalExchange::finish(Outcome outcome)
{
    if (claimed_) {
        releaseFiscalClaim(data_, id_, holder_);
        claimed_ = false;
    }
    claimLock_.reset();  // after the mark it kept
    running_ = false;
    if (done_) {
        auto done = std::move(done_);
        done_ = nullptr;
        done(outcome);
    }
}

}  // namespace invoices
