/*
 * Transfers one file between a local folder and a folder on an FTP server, through a temporary
 * name so that the real name changes last. A step waits at its test hold, checks its settings,
 * then uploads or downloads by the member's direction, comparing sizes on arrival and repeating
 * when they differ. The accepted temporary is renamed onto the real name, or its name goes to the
 * caller, who then finishes with place() or discard(). The name is kept in temporary_ between
 * those calls. An abort sticks to the step's own folder object, so cleanup and placing build fresh
 * ones.
 */
#include "exchange/filestep.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/report/pass.h"
#include "shell/globals.h"

namespace exchange {

using platform::TransferOutcome;
using platform::TransferResult;

namespace {

constexpr int kDefaultPort = 21;

// FTP commands end at a line break, so a name or password holding one would not stay a single
// command. DEL (0x7f) counts as a control character too.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Builds the answer for a request that could not be formed, without contacting the server.
// rename() goes on to its move-aside path only for Failed, so Refused ends there at once.
TransferResult refusal(const QString& why)
{
    TransferResult r;
    r.outcome = TransferOutcome::Refused;
    r.errorText = why;
    return r;
}

// The steps that hold at their start for a test (FileStep::holdAtStart).
struct HeldStep {
    QString procedure;
    bool released = false;  // under the mutex
};
struct StartHolds {
    std::mutex mutex;
    std::condition_variable changed;
    // Each entry is shared with the waiting step. A release only sets its flag; the step takes its
    // own entry out after it wakes.
    std::vector<std::shared_ptr<HeldStep>> held;
};
StartHolds& startHolds()
{
    static StartHolds holds;
    return holds;
}

// A name for the temporary that no other run takes.
QString temporaryName(const QString& file)
{
    return runName(file, u".part");
}

}  // namespace

// The random 64-bit value is written in unpadded lowercase hex: for WDOK.TPS, the suffix .part and
// the value 255 the name is ".WDOK.TPS.ff.part". isRunName() recognises exactly this shape, so the
// two must change together.
QString runName(const QString& file, QStringView suffix)
{
    return u'.' + file + u'.' + QString::number(QRandomGenerator::system()->generate64(), 16) + suffix.toString();
}

bool isRunName(const QString& name, const QString& file, QStringView suffix)
{
    static const QRegularExpression token(QStringLiteral("^[0-9a-f]{1,16}$"));
    const QString head = u'.' + file + u'.';
    // The strict size comparison leaves at least one character for the token and keeps the slice
    // length positive when head and suffix would overlap. In ".WDOK.TPS.ff.part" the head takes 10
    // characters and the suffix 5 of 17, so "ff" at position 10 is tested. Sixteen hex digits are
    // the most a 64-bit value needs.
    return name.size() > head.size() + suffix.size() && name.startsWith(head) && name.endsWith(suffix) &&
           token.match(QStringView(name).sliced(head.size(), name.size() - head.size() - suffix.size())).hasMatch();
}

// Server text is cut to 255 characters, user and password to 50, before clipping. The two timeouts
// are not taken from the globals and keep the values FtpSettings starts with.
FtpSettings FtpSettings::of(const shell::Globals& g)
{
    FtpSettings s;
    s.server = platform::clipped(g.STREZNIKFTP.text().left(255));
    s.user = platform::clipped(g.RACUNFTP.text().left(50));
    s.password = platform::clipped(g.GESLOFTP.text().left(50));
    s.folder = platform::clipped(g.FTPDIR.text());
    s.stockFolder = platform::clipped(g.FTPDIRZALOGE0.text());
    s.localFolder = platform::clipped(g.LOKALNIDIR.text());
    return s;
}

// Returns the key of the first offending setting in table order, or an empty string when none
// offends. The key rather than the value goes into run()'s message, so a password does not show
// there.
QString settingWithControlCharacter(const FtpSettings& s)
{
    const std::pair<const QString*, const char*> keys[] = {
        {&s.server, "StreznikFTP"},        {&s.user, "RacunFTP"},
        {&s.password, "GesloFTP"},         {&s.folder, "FTPdir"},
        {&s.stockFolder, "FTPdirZaloge0"}, {&s.localFolder, "LokalniDir"},
    };
    for (const auto& [text, key] : keys)
        if (std::any_of(text->begin(), text->end(), isControl))
            return QString::fromLatin1(key);
    return {};
}

const std::vector<FileMember>& fileMembers()
{
    using D = Direction;
    using L = LocalFolder;
    using R = RemoteFolder;
    // Built once on first use and constant afterwards, so the pointers fileMember() gives out stay
    // good while the program runs. The WDOK.TPS and WDOKRPOM.TPS rows work in the folder the
    // caller hands over; the others use LokalniDir, and zaloga.tps alone goes to FTPdirZaloge0.
    static const std::vector<FileMember> members = {
        {kPrenosNabaveWDOKNaFTP, D::Upload, QStringLiteral("WDOK.TPS"), L::Handed, R::FTPdir,
         QStringLiteral(" PRENOS MED POSLOVALNICAMI  ..."),
         QStringLiteral(" DOKUMENT NABAVE - PRENOS MED POSLOVALNICAMA ..."), false},
        {kPrenosNabaveWDOKPROMNaFTP, D::Upload, QStringLiteral("WDOKRPOM.TPS"), L::Handed, R::FTPdir,
         QStringLiteral(" PRENOS MED POSLOVALNICAMI  ..."),
         QStringLiteral(" POSTAVKE NABAVE - PRENOS MED POSLOVALNICAMA ..."), false},
        {QStringLiteral("PrenosArtiklovNaFTP"), D::Upload, QStringLiteral("artikli.tps"), L::LokalniDir, R::FTPdir,
         QStringLiteral(" PRENOS ARTIKLOV ..."), QStringLiteral(" PRENOS ARTIKLOV OSREDNJE POSLOVALNICE  ..."), false},
        {QStringLiteral("PrenosKarticNaFTP"), D::Upload, QStringLiteral("interkar.tps"), L::LokalniDir, R::FTPdir,
         QStringLiteral(" PRENOS ARTIKLOV ..."), QStringLiteral(" PRENOS KARTIC ZVESTOBE ...."), false},
        {QStringLiteral("PrenosGrupNaFTP"), D::Upload, QStringLiteral("sfgrupe.tps"), L::LokalniDir, R::FTPdir,
         QStringLiteral(" PRENOS SKUPIN ARTIKLOV ..."),
         QStringLiteral(" PRENOS SKUPIN ARTIKLOV OSREDNJE POSLOVALNICE  ..."), false},
        {QStringLiteral("PrenosPodGrupNaFTP"), D::Upload, QStringLiteral("sfpodgru.tps"), L::LokalniDir, R::FTPdir,
         QStringLiteral(" PRENOS PODSKUPIN ARTIKLOV ..."),
         QStringLiteral(" PRENOS PODSKUPIN ARTIKLOV OSREDNJE POSLOVALNICE  ..."), false},
        {kPrenosZalogGorFTP, D::Upload, QStringLiteral("zaloga.tps"), L::LokalniDir, R::FTPdirZaloge0,
         QStringLiteral(" PRENOS ZALOG ARTIKLOV ..."), QStringLiteral(" PRENOS ZALOG POSLOVALNICE  ..."), true},
        {kPrenosNabaveWDOKDOLizlFTP, D::Download, QStringLiteral("WDOK.TPS"), L::Handed, R::FTPdir,
         QStringLiteral(" PRENOS MED POSLOVALNICAMA   ..."), QStringLiteral(" PRENOS DOKUMENTA NABAVE  ..."), false},
        {kPrenosNabWDOKRPOMDOLizlFTP, D::Download, QStringLiteral("WDOKRPOM.TPS"), L::Handed, R::FTPdir,
         QStringLiteral(" PRENOS MED POSLOVALNICAMA   ..."), QStringLiteral(" PRENOS POSTAVK DOKUMENTA NABAVE  ..."),
         false},
    };
    return members;
}

// The comparison is exact, letter case included. An unknown procedure gives nullptr, which the
// caller has to check.
const FileMember* fileMember(QStringView procedure)
{
    for (const FileMember& m : fileMembers())
        if (m.procedure == procedure)
            return &m;
    return nullptr;
}

// Returns nothing and fills `why`, when given, if no address can be formed. User and password stay
// out of the URL; request() passes them beside it. Server "host:2121", folder "a\b" and file
// WDOK.TPS give port 2121 and the path "/%2Fa/b/WDOK.TPS".
std::optional<QUrl> ftpAddress(const FtpSettings& settings, const QString& folder, const QString& file, QString* why)
{
    const auto fail = [why](const QString& text) -> std::optional<QUrl> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    QString host = settings.server.trimmed();
    int port = kDefaultPort;
    // A server with a closing bracket, as in an IPv6 literal, is left whole and gets the default
    // port. Otherwise the text after the last colon must be a number, so "host:" is refused rather
    // than falling back to 21.
    if (const qsizetype colon = host.lastIndexOf(u':'); colon > 0 && !host.contains(u']')) {
        bool ok = false;
        port = host.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("v nastavitvi StreznikFTP vrata niso število od 1 do 65535"));
        host = host.left(colon);
    }
    // These characters would end the host part of a URL or move text into another part. Blanks at
    // the ends were trimmed already, so a space found here is inside the name.
    if (host.isEmpty() || std::any_of(host.begin(), host.end(), [](QChar c) {
            return isControl(c) || c.isSpace() || c == u'/' || c == u'@' || c == u'?' || c == u'#' || c == u'\\';
        }))
        return fail(QStringLiteral("nastavitev StreznikFTP ne navaja strežnika"));
    // Checked here as well as in run(), because FtpFolder takes its folder and file names directly
    // and does not depend on a step having looked at them.
    if (std::any_of(file.begin(), file.end(), isControl) || std::any_of(folder.begin(), folder.end(), isControl))
        return fail(QStringLiteral("ime mape ali datoteke vsebuje krmilni znak"));
    QString path = QStringLiteral("/");
    // From the server's root; a blank folder is where the login lands.
    const QStringList segments =
        platform::clipped(folder).split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    if (!segments.isEmpty()) {
        // In an FTP URL the folders are walked from the login folder; an encoded slash in front
        // makes the first one start at the root. Empty parts were skipped, so "/a/b/" and "a\b"
        // give the same path.
        path += QStringLiteral("%2F");
        for (const QString& s : segments)
            path += QString::fromLatin1(QUrl::toPercentEncoding(s)) + u'/';
    }
    // Encoding each name separately keeps a '#', '%' or '/' inside it part of the name. An empty
    // file leaves the path ending in a slash, which addresses the folder itself; list() relies on
    // that.
    path += QString::fromLatin1(QUrl::toPercentEncoding(file));
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host);
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("nastavitev StreznikFTP ne navaja strežnika"));
    url.setPort(port);
    // The path is percent-encoded already. StrictMode takes it as it stands and makes the URL
    // invalid on a bad character instead of correcting it, which the next check catches.
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("naslova na strežniku ni mogoče sestaviti"));
    return url;
}

// --- FtpFolder --------------------------------------------------------------------------

FtpFolder::FtpFolder(FtpSettings settings, QString folder) : settings_(std::move(settings)), folder_(std::move(folder))
{
}

// `refused` is written only when nothing is returned, so callers can pass their own result and
// return it unchanged on that path.
std::optional<platform::TransferRequest> FtpFolder::request(const QString& file, TransferResult& refused) const
{
    QString why;
    const auto url = ftpAddress(settings_, folder_, file, &why);
    if (!url) {
        refused = refusal(why);
        return std::nullopt;
    }
    platform::TransferRequest r;
    r.url = *url;
    r.user = settings_.user;
    r.password = settings_.password;
    r.connectTimeout = settings_.connectTimeout;
    r.stallTimeout = settings_.stallTimeout;
    return r;
}

// Has three answers a caller must tell apart: completed with a positive size, completed with a
// negative size when the server gives none, and Failed with `missing` set for an absent or empty
// file. Test `missing` before treating a failure as an error.
TransferResult FtpFolder::size(const QString& file)
{
    TransferResult out;
    const auto r = request(file, out);
    if (!r)
        return out;
    out = transfer_.remoteSize(*r);
    if (out.completed() && out.size < 0) {
        // A server that does not answer SIZE: the folder's listing says whether the
        // file is there, and its size when the listing gives sizes.
        std::vector<platform::Transfer::ListedFile> files;
        const TransferResult listed = transfer_.list(*r, files);
        if (!listed.completed())
            return listed;
        const auto found = std::find_if(files.begin(), files.end(),
                                        [&file](const platform::Transfer::ListedFile& f) { return f.name == file; });
        if (found == files.end()) {
            out.outcome = TransferOutcome::Failed;
            out.missing = true;
            out.errorText = QStringLiteral("datoteke na strežniku ni");
            return out;
        }
        out.size = found->size;
    }
    // Catches a zero from SIZE and from the listing alike. A negative size passes through, and
    // upload() and download() then go by the bytes transferred.
    if (out.completed() && out.size == 0) {
        out.outcome = TransferOutcome::Failed;
        out.missing = true;
        out.errorText = QStringLiteral("datoteka na strežniku je prazna");
    }
    return out;
}

TransferResult FtpFolder::list(std::vector<platform::Transfer::ListedFile>& files)
{
    TransferResult out;
    const auto r = request(QString(), out);
    return r ? transfer_.list(*r, files) : out;
}

TransferResult FtpFolder::remove(const QString& file)
{
    TransferResult out;
    const auto r = request(file, out);
    return r ? transfer_.remove(*r) : out;
}

TransferResult FtpFolder::rename(const QString& from, const QString& to)
{
    TransferResult out;
    const auto r = request(from, out);
    if (!r)
        return out;
    out = transfer_.rename(*r, to);
    // An abort or a refusal ends here; only a failed rename is worth the detour below, and an
    // aborted transfer could not carry it out.
    if (out.outcome != TransferOutcome::Failed || transfer_.isAborted())
        return out;
    // A server that keeps an existing file from being renamed over: the old file moved
    // aside, the rename again, and the old file removed only once the new one is in its
    // place; on any failure the old file goes back. A refusal for another cause (the
    // target is not there) stands.
    const TransferResult there = size(to);
    if (!there.completed())
        return out;
    const QString aside = temporaryName(to);
    TransferResult refusedAside;
    const auto target = request(to, refusedAside);
    if (!target || !transfer_.rename(*target, aside).completed())
        return out;  // the old file is where it was
    // With ".WDOK.TPS.ff.part" going to WDOK.TPS, the old WDOK.TPS now has the aside name and the
    // real name is free. Between the two renames a reader finds no file under the real name.
    const TransferResult again = transfer_.rename(*r, to);
    // Steps of their own: an aborted transfer does not start again.
    FtpFolder cleanup(settings_, folder_);
    // The second rename's failure is what the caller learns; the result of putting the old file
    // back is dropped.
    if (!again.completed()) {
        TransferResult unused;
        if (const auto back = cleanup.request(aside, unused))
            (void)cleanup.transfer_.rename(*back, to);
        return again;
    }
    (void)cleanup.remove(aside);
    return again;
}

TransferResult FtpFolder::upload(const QString& file, QIODevice& source, const platform::Transfer::Progress& p)
{
    TransferResult out;
    const auto r = request(file, out);
    return r ? transfer_.upload(*r, source, p) : out;
}

TransferResult FtpFolder::download(const QString& file, QIODevice& target, const platform::Transfer::Progress& p)
{
    TransferResult out;
    const auto r = request(file, out);
    return r ? transfer_.download(*r, target, p) : out;
}

// --- FileStep ---------------------------------------------------------------------------

FileStep::FileStep(const FileMember& member, const FtpSettings& settings, QString localFolder, Placement placement)
    : member_(member),
      settings_(settings),
      localFolder_(std::move(localFolder)),
      placement_(placement),
      folder_(settings, remoteFolderOf(member, settings))
{
}

QString FileStep::localPath() const
{
    return QDir(localFolder_).filePath(member_.file);
}

StepOutcome FileStep::failed(const QString& reason) const
{
    StepOutcome o;
    o.kind = StepOutcome::Kind::Failed;
    o.reason = reason;
    return o;
}

// Aborted stays Aborted and every other outcome, Refused included, becomes Failed. The `missing`
// flag is not carried over, so a caller that cares must look at it first.
StepOutcome FileStep::fromTransfer(const TransferResult& r) const
{
    StepOutcome o;
    o.kind = r.outcome == TransferOutcome::Aborted ? StepOutcome::Kind::Aborted : StepOutcome::Kind::Failed;
    o.reason = r.errorText;
    return o;
}

// A snapshot of the steps still waiting. One released but not yet awake is left out, and a
// procedure held twice appears twice.
QStringList heldSteps()
{
    StartHolds& holds = startHolds();
    const std::lock_guard lock(holds.mutex);
    QStringList out;
    for (const auto& h : holds.held)
        if (!h->released)
            out << h->procedure;
    return out;
}

// An empty name releases all held steps. Only steps already waiting are marked; one that starts
// later holds anew.
void releaseHeldSteps(QStringView procedure)
{
    StartHolds& holds = startHolds();
    {
        const std::lock_guard lock(holds.mutex);
        for (const auto& h : holds.held)
            if (procedure.isEmpty() || h->procedure == procedure)
                h->released = true;
    }
    // All held steps wait on one condition variable with their own flags, so each must wake and
    // look. Notifying after the lock is gone spares them from waking only to wait for the mutex.
    holds.changed.notify_all();
}

// Returns false only when the step was aborted, and run() then ends before any contact with the
// server.
bool FileStep::holdAtStart()
{
    // Only a step on a worker: on the program's thread nothing could let it go.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!platform::report::PassController::holdsStartingPasses() || !app || QThread::currentThread() == app->thread())
        return true;
    StartHolds& holds = startHolds();
    auto held = std::make_shared<HeldStep>(HeldStep{member_.procedure});
    std::unique_lock lock(holds.mutex);
    holds.held.push_back(held);
    // The wait gives up the mutex, which lets heldSteps(), releaseHeldSteps() and abort() in. The
    // entry was added under the same lock, so it is visible before the step sleeps.
    holds.changed.wait(lock, [&] { return held->released || folder_.isAborted(); });
    std::erase(holds.held, held);
    // The abort wins when a release came as well.
    return !folder_.isAborted();
}

void FileStep::abort()
{
    // The abort must be set before the mutex is taken and the waiters are notified. Otherwise a
    // held step could check its condition, find no abort, and go to sleep just after the
    // notification had passed.
    folder_.abort();
    StartHolds& holds = startHolds();
    {
        const std::lock_guard lock(holds.mutex);  // a step about to hold sees the abort
    }
    holds.changed.notify_all();
}

StepOutcome FileStep::run(const platform::Transfer::Progress& progress, const std::function<void()>& connected)
{
    if (!holdAtStart()) {
        StepOutcome o;
        o.kind = StepOutcome::Kind::Aborted;
        return o;
    }
    // All text settings are checked, also those this step does not use, so a bad FTPdirZaloge0
    // stops a step that works in FTPdir.
    if (const QString key = settingWithControlCharacter(settings_); !key.isEmpty())
        return failed(QStringLiteral("nastavitev %1 vsebuje krmilni znak").arg(key));
    return member_.direction == Direction::Upload ? upload(progress, connected) : download(progress, connected);
}

// Best effort: the result is dropped and the name forgotten either way, so a later discard() finds
// nothing to do. What stays on the server is left to removeLeftTemporaries().
void FileStep::removeRemoteTemporary()
{
    if (temporary_.isEmpty())
        return;
    // A step of its own: the aborted transfer does not start again.
    FtpFolder cleanup(settings_, remoteFolderOf(member_, settings_));
    (void)cleanup.remove(temporary_);
    temporary_.clear();
}

TransferResult FileStep::removeLeftTemporaries()
{
    // What an upload of this file cut short, or refused and unable to remove, left
    // behind; the sweep is best effort, a failure here stops nothing. Only a temporary
    // the server says was last written hours ago: a newer one may be another station's
    // upload of the same file still running (over a slow line), and a listing without
    // times leaves them all.
    constexpr qint64 kLeftAfterSeconds = 6 * 3600;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<platform::Transfer::ListedFile> files;
    TransferResult listed = folder_.list(files);
    for (const platform::Transfer::ListedFile& f : files) {
        // Six hours are 21600 seconds: a temporary written 21599 seconds ago stays, one written
        // 21600 seconds ago goes. A time ahead of this machine's clock gives a negative age and
        // stays too.
        if (!isRunName(f.name, member_.file, u".part") || !f.modified.isValid() ||
            f.modified.secsTo(now) < kLeftAfterSeconds)
            continue;
        // Only an abort stops the sweep. After another failure it goes on to the next name, and
        // the listing's own result is returned at the end.
        const TransferResult removed = folder_.remove(f.name);
        if (removed.outcome == TransferOutcome::Aborted)
            return removed;
    }
    return listed;
}

StepOutcome FileStep::upload(const platform::Transfer::Progress& progress, const std::function<void()>& connected)
{
    const QString local = localPath();
    // The empty folder is tested on its own because QDir takes an empty path as the current
    // directory, where a file of the same name could be picked up.
    if (localFolder_.isEmpty() || !QFileInfo(local).isFile()) {
        StepOutcome o;
        o.kind = StepOutcome::Kind::Missing;
        o.missing = StepOutcome::Side::Local;
        return o;
    }
    // The login and the folder first: the real name's size, there or not.
    const TransferResult probe = folder_.size(member_.file);
    // A missing file is fine here, as on a first upload; the question was whether the server can
    // be reached.
    if (!probe.completed() && !probe.missing)
        return fromTransfer(probe);
    if (connected)
        connected();
    if (const TransferResult swept = removeLeftTemporaries(); swept.outcome == TransferOutcome::Aborted)
        return fromTransfer(swept);
    // Gives kRetries + 1 attempts. Only a wrong or unconfirmed size on arrival leads to another; a
    // transfer error or an abort returns at once. Each attempt reopens the source, so it starts at
    // the first byte with a freshly read size, and takes a new temporary name.
    for (int attempt = 0; attempt <= kRetries; ++attempt) {
        QFile source(local);
        if (!source.open(QIODevice::ReadOnly))
            return failed(QStringLiteral("lokalne datoteke ni mogoče brati: %1").arg(source.errorString()));
        const std::int64_t size = source.size();
        temporary_ = temporaryName(member_.file);
        const TransferResult sent = folder_.upload(temporary_, source, progress);
        if (!sent.completed()) {
            removeRemoteTemporary();
            return fromTransfer(sent);
        }
        const TransferResult there = folder_.size(temporary_);
        if (there.outcome == TransferOutcome::Aborted) {
            removeRemoteTemporary();
            return fromTransfer(there);
        }
        // A server that gives no size (neither SIZE nor a listing): the bytes sent.
        if (there.completed() && (there.size == size || (there.size < 0 && sent.bytes == size))) {
            StepOutcome o;
            o.kind = StepOutcome::Kind::Completed;
            o.bytes = size;
            // temporary_ stays set on this path, since the caller still needs it for place() or
            // discard().
            if (placement_ == Placement::Temporary) {
                o.temporary = temporary_;
                return o;
            }
            const StepOutcome placed = place();
            // Success returns `o` because the outcome from place() carries no byte count.
            return placed.completed() ? o : placed;
        }
        // Empty on arrival (size 0 reads as missing) or another size: again.
        removeRemoteTemporary();
    }
    return failed(QStringLiteral("datoteka je %1-krat prispela z drugačno velikostjo").arg(kRetries + 1));
}

StepOutcome FileStep::download(const platform::Transfer::Progress& progress, const std::function<void()>& connected)
{
    // Asked once, before the attempts: each of them is measured against this size.
    const TransferResult there = folder_.size(member_.file);
    if (!there.completed()) {
        if (!there.missing)
            return fromTransfer(there);
        // A missing file still counts as connected, since the server has answered about it.
        if (connected)
            connected();
        StepOutcome o;
        o.kind = StepOutcome::Kind::Missing;
        o.missing = StepOutcome::Side::Remote;
        return o;
    }
    if (connected)
        connected();
    if (localFolder_.isEmpty() || !QFileInfo(localFolder_).isDir())
        return failed(QStringLiteral("lokalne mape \"%1\" ni").arg(localFolder_));
    for (int attempt = 0; attempt <= kRetries; ++attempt) {
        // The temporary lies in the target's own folder, so that the rename in place() stays
        // within one file system.
        QTemporaryFile target(QDir(localFolder_).filePath(u'.' + member_.file + QStringLiteral(".XXXXXX.part")));
        // The file must outlive this object, which ends with the loop pass. From here on each way
        // out has to place it, hand its name over or discard it.
        target.setAutoRemove(false);
        if (!target.open())
            return failed(QStringLiteral("lokalne datoteke ni mogoče zapisati: %1").arg(target.errorString()));
        temporary_ = target.fileName();
        const TransferResult got = folder_.download(member_.file, target, progress);
        // Buffered bytes must reach the file before its size is read by name below. A write error,
        // such as a full disk, may show only here, so a completed transfer alone is not enough.
        const bool flushed = target.flush();
        target.close();
        if (!got.completed() || !flushed) {
            discard();
            return got.completed() ? failed(QStringLiteral("lokalne datoteke ni mogoče zapisati")) : fromTransfer(got);
        }
        // A server that gives no size (neither SIZE nor a listing): the bytes received;
        // an empty file counts as missing there too.
        const qint64 arrived = QFileInfo(temporary_).size();
        if (there.size < 0 && arrived == 0) {
            discard();
            StepOutcome o;
            o.kind = StepOutcome::Kind::Missing;
            o.missing = StepOutcome::Side::Remote;
            return o;
        }
        // With 5000 announced, only 5000 on disk passes. With no size announced, the file on disk
        // must match the count of bytes received.
        if (arrived == there.size || (there.size < 0 && arrived == got.bytes)) {
            StepOutcome o;
            o.kind = StepOutcome::Kind::Completed;
            o.bytes = arrived;
            if (placement_ == Placement::Temporary) {
                o.temporary = temporary_;
                return o;
            }
            const StepOutcome placed = place();
            return placed.completed() ? o : placed;
        }
        discard();
    }
    return failed(QStringLiteral("datoteka je %1-krat prispela z drugačno velikostjo").arg(kRetries + 1));
}

// Puts the transferred temporary under the real name, either within run() or later by the caller
// when the step stopped at the temporary. It needs a temporary, so a second call after success or
// failure answers Failed.
StepOutcome FileStep::place()
{
    if (temporary_.isEmpty())
        return failed(QStringLiteral("ni prenesene datoteke"));
    StepOutcome o;
    if (member_.direction == Direction::Upload) {
        // A folder object of its own, so an abort() that reached folder_ does not keep a checked
        // file from being placed.
        FtpFolder placing(settings_, remoteFolderOf(member_, settings_));
        const TransferResult renamed = placing.rename(temporary_, member_.file);
        if (!renamed.completed()) {
            removeRemoteTemporary();
            o = fromTransfer(renamed);
            // fromTransfer() could answer Aborted, but abort() does not reach this transfer, so a
            // rename that did not complete is reported as a failure.
            o.kind = StepOutcome::Kind::Failed;
            return o;
        }
    } else {
        // One rename replaces the old file: a reader meets the old file or the new one.
        if (std::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(localPath()).constData()) != 0) {
            discard();
            return failed(QStringLiteral("datoteke \"%1\" ni mogoče zamenjati").arg(localPath()));
        }
    }
    temporary_.clear();
    o.kind = StepOutcome::Kind::Completed;
    return o;
}

// Returns true when no temporary is left to worry about, also when there was none. The name is
// forgotten even if removal failed, so only the first call reports that.
bool FileStep::discard()
{
    if (temporary_.isEmpty())
        return true;
    if (member_.direction == Direction::Upload) {
        FtpFolder cleanup(settings_, remoteFolderOf(member_, settings_));
        const bool gone = cleanup.remove(temporary_).completed();
        temporary_.clear();
        return gone;
    }
    // A file that is already gone counts as removed.
    const bool gone = QFile::remove(temporary_) || !QFileInfo::exists(temporary_);
    temporary_.clear();
    return gone;
}

QString remoteFolderOf(const FileMember& member, const FtpSettings& settings)
{
    return member.remote == RemoteFolder::FTPdir ? settings.folder : settings.stockFolder;
}

// `handed` matters only for members whose local folder is Handed; the others take LokalniDir
// whatever is passed. Either way the name goes through the current path map before use.
QString localFolderOf(const FileMember& member, const FtpSettings& settings, const QString& handed)
{
    const QString name = member.local == LocalFolder::Handed ? handed : settings.localFolder;
    return platform::currentPathMap()->toLocal(platform::clipped(name));
}

}  // namespace exchange
