/*
 * Moves a purchase document's header file and lines file as one pair between a local folder and
 * the branches' FTP folder, and takes the pair off the server once it is received. Each file
 * travels in a FileStep that stops at a temporary, and real names are taken only after both files
 * are through. A fetch has two halves that must run in order: download() leaves the temporaries in
 * fetched_, then placeFetched() reads and places them. removeRemote() belongs after that, because
 * it compares the server's files with the placed local ones. The mutex guards the pointers through
 * which abort() reaches a running step or sweep.
 */
#include "exchange/purchaseexchange.h"

#include <cstdio>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/context.h"

namespace exchange {

namespace {

// A device that keeps only the SHA-256 of what is written to it.
class DigestDevice : public QIODevice {
public:
    QByteArray digest() const { return hash_.result(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports the whole block as taken, since a smaller count would look like a short write to the
    // download that feeds it.
    qint64 writeData(const char* data, qint64 size) override
    {
        hash_.addData(QByteArrayView(data, size));
        return size;
    }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha256};
};

// Gives nothing when the file cannot be opened or read. removeRemote() then treats the claimed
// file as not ours, so an unreadable local copy never leads to a deletion on the server.
std::optional<QByteArray> fileDigest(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return std::nullopt;
    return hash.result();
}

// The name under which a receiver holds a file of the pair while it removes it (a
// claim): a name of that run's own ending in ".claim", never an upload's temporary
// (".part"), so neither a sender nor its sweep touches a claim.
constexpr QStringView kClaim = u".claim";

// The order matters: removeRemote() pairs index 0 with the local header path and index 1 with the
// lines path, and claims and deletes in this order.
const QString kPairFiles[] = {purchasing::transferfiles::kHeaderFile, purchasing::transferfiles::kCloudLinesFile};

// A claimed file given back under its own name; when the sender has meanwhile put a
// newer file under that name, the claimed one is older than it and goes.
void giveBack(FtpFolder& folder, const QString& claim, const QString& file)
{
    // A size of 0 counts as missing, so an empty file under the real name does not stop the claim
    // from being renamed back over it.
    const platform::TransferResult there = folder.size(file);
    if (there.completed())
        (void)folder.remove(claim);
    else if (there.missing)
        (void)folder.rename(claim, file);
    // Else the server does not answer: the claim stays for the next fetch to give back.
}

QString failureText(const QString& reason)
{
    return exchangetexts::kNotDone + QStringLiteral("| ") + reason + exchangetexts::kAgain;
}

// Turns a step's outcome into text for a person, empty when it completed. Only Failed leaves the
// switch and reaches the last return, which puts the file's name before the step's own reason.
QString reasonOf(const StepOutcome& o, const FileMember& m)
{
    switch (o.kind) {
    case StepOutcome::Kind::Completed: return {};
    case StepOutcome::Kind::Missing:
        return o.missing == StepOutcome::Side::Local ? QStringLiteral(" Datoteke %1 ni v lokalni mapi.").arg(m.file)
                                                     : QStringLiteral(" Datoteke %1 ni na FTP strežniku.").arg(m.file);
    case StepOutcome::Kind::Aborted: return QStringLiteral(" Prenos je bil prekinjen.");
    case StepOutcome::Kind::Failed: break;
    }
    // Both values go in through one arg call, so a "%2" inside the file name is not taken for a
    // place to fill.
    return QStringLiteral(" %1: %2").arg(m.file, o.reason);
}

}  // namespace

QString missingSettingText(const QString& key)
{
    return exchangetexts::kMissingSettings + QStringLiteral("| Ni določena nastavitev \"%1\".").arg(key);
}

// Returns the text for the first problem found, or an empty string when the settings can be used.
// Blank settings are looked for first, in the order of the table, and control characters only when
// none is blank.
QString exchangeSettingsProblem(const FtpSettings& s, const QString& transferFolder)
{
    const std::pair<const QString*, const char*> required[] = {{&s.server, "StreznikFTP"},
                                                               {&s.user, "RacunFTP"},
                                                               {&s.password, "GesloFTP"},
                                                               {&s.folder, "FTPdir"},
                                                               {&transferFolder, "LokalniDir"}};
    for (const auto& [text, key] : required)
        if (platform::clipped(*text).isEmpty())
            return missingSettingText(QString::fromLatin1(key));
    // The folder handed in takes the place of the settings' own local folder, so the check covers
    // the path that will really be used.
    FtpSettings withFolder = s;
    withFolder.localFolder = transferFolder;
    return controlCharacterSettingText(withFolder);
}

QString controlCharacterSettingText(const FtpSettings& settings)
{
    // Only the setting's key goes into the text, never its value, which could be the password.
    const QString key = settingWithControlCharacter(settings);
    return key.isEmpty() ? QString()
                         : QStringLiteral(
                               " Nastavitev %1 vsebuje nedovoljen znak (krmilni znak). Popravite jo v nastavitvah FTP.")
                               .arg(key);
}

PairExchange::PairExchange(FtpSettings settings, const QString& transferFolder)
    : settings_(std::move(settings)),
      localFolder_(platform::currentPathMap()->toLocal(platform::clipped(transferFolder)))
{
}

purchasing::TransferPaths PairExchange::localPaths() const
{
    return purchasing::cloudPaths(localFolder_);
}

// The flag is set before the mutex is taken. A step about to start therefore either sees the flag
// in runStep(), or has already registered itself and is stopped here. The abort calls are made
// under the mutex so that the step or folder cannot be unregistered and destroyed in the meantime.
void PairExchange::abort()
{
    aborted_ = true;
    const std::lock_guard lock(mutex_);
    if (running_)
        running_->abort();
    if (sweeping_)
        sweeping_->abort();
}

// Undoes claims that an earlier removal left behind. Without this, a pair still under its claim
// names would look missing to the download that follows.
void PairExchange::giveBackLeftClaims()
{
    FtpFolder folder(settings_, settings_.folder);
    {
        const std::lock_guard lock(mutex_);
        if (aborted_)
            return;
        sweeping_ = &folder;
    }
    std::vector<platform::Transfer::ListedFile> files;
    // A listing that fails says nothing here: the fetch itself meets the fault.
    if (folder.list(files).completed())
        for (const platform::Transfer::ListedFile& f : files)
            for (const QString& file : kPairFiles)
                if (isRunName(f.name, file, kClaim) && !folder.isAborted())
                    giveBack(folder, f.name, file);
    // The pointer is cleared under the mutex before the local folder object goes out of scope;
    // otherwise abort() could call into a destroyed object.
    const std::lock_guard lock(mutex_);
    sweeping_ = nullptr;
}

// Runs one step while abort() can reach it. When the exchange is already aborted, the step never
// starts and the observer hears neither started nor ended. The observer is called without the
// mutex held, so it may itself call abort().
StepOutcome PairExchange::runStep(FileStep& step)
{
    {
        const std::lock_guard lock(mutex_);
        if (aborted_) {
            StepOutcome o;
            o.kind = StepOutcome::Kind::Aborted;
            return o;
        }
        running_ = &step;
    }
    if (observer.started)
        observer.started(step.member());
    const StepOutcome o = step.run(observer.progress, observer.connected);
    {
        const std::lock_guard lock(mutex_);
        running_ = nullptr;
    }
    if (observer.ended)
        observer.ended(step.member(), o);
    return o;
}

// Drops the temporaries of whichever steps exist. A temporary that cannot be removed is not
// reported, so the caller's first reason stands.
void PairExchange::discardAll()
{
    if (header_)
        header_->discard();
    if (lines_)
        lines_->discard();
}

// Uploads both files to temporaries, then places them. The header alone is asked about beforehand,
// since it stands for the pair. Any failure goes through stop, which discards the temporaries
// before it answers.
SendResult PairExchange::send()
{
    SendResult result;
    const auto stop = [&](const QString& reason, bool aborted) {
        discardAll();
        result.reason = reason;
        result.aborted = aborted;
        return result;
    };
    // A pair the other shop has not fetched yet is not replaced unasked.
    FtpFolder folder(settings_, settings_.folder);
    const platform::TransferResult there = folder.size(purchasing::transferfiles::kHeaderFile);
    // Neither found nor missing means the server gave no usable answer. Going on could replace an
    // unfetched pair without the question being asked.
    if (!there.completed() && !there.missing)
        return stop(QStringLiteral(" %1").arg(there.errorText), false);
    // With no replaceUnfetched callback set, the answer counts as no and the pair on the server
    // stays.
    if (there.completed() && !(replaceUnfetched && replaceUnfetched())) {
        result.declined = true;
        return result;
    }
    header_.emplace(*fileMember(kPrenosNabaveWDOKNaFTP), settings_, localFolder_, Placement::Temporary);
    lines_.emplace(*fileMember(kPrenosNabaveWDOKPROMNaFTP), settings_, localFolder_, Placement::Temporary);
    for (FileStep* step : {&*header_, &*lines_}) {
        const StepOutcome o = runStep(*step);
        if (!o.completed())
            return stop(reasonOf(o, step->member()), o.kind == StepOutcome::Kind::Aborted);
    }
    // The lines are placed before the header, the reverse of the upload order. In a folder that
    // held no pair, a header is then seen only once its lines are there; the other way round, a
    // receiver coming between the two renames would find a header alone.
    for (FileStep* step : {&*lines_, &*header_}) {
        const StepOutcome o = step->place();
        if (!o.completed())
            return stop(reasonOf(o, step->member()), false);
    }
    result.answer = SendAnswer::Sent;
    return result;
}

// Brings both files into local temporaries and leaves the real local files alone. If the header
// arrives and the lines fail, fetched_ holds only the header's path, which placeFetched() refuses.
FetchResult PairExchange::download()
{
    FetchResult result;
    fetched_ = {};
    giveBackLeftClaims();
    header_.emplace(*fileMember(kPrenosNabaveWDOKDOLizlFTP), settings_, localFolder_, Placement::Temporary);
    lines_.emplace(*fileMember(kPrenosNabWDOKRPOMDOLizlFTP), settings_, localFolder_, Placement::Temporary);
    for (FileStep* step : {&*header_, &*lines_}) {
        const StepOutcome o = runStep(*step);
        if (o.completed()) {
            (step == &*header_ ? fetched_.header : fetched_.lines) = o.temporary;
            continue;
        }
        discardAll();
        result.title = exchangetexts::kWarningTitle;
        result.aborted = o.kind == StepOutcome::Kind::Aborted;
        // A file missing on the server, header or lines, is answered as nothing to fetch and not
        // as a failure. Every other outcome gets the failure text with its reason.
        result.text = o.kind == StepOutcome::Kind::Missing && o.missing == StepOutcome::Side::Remote
                          ? exchangetexts::kNothingThere
                          : failureText(reasonOf(o, step->member()));
        return result;
    }
    result.answer = FetchAnswer::Fetched;
    return result;
}

// Reads the pair from the temporaries before either is renamed, so a pair that cannot be read
// leaves the earlier local files as they were.
FetchResult PairExchange::placeFetched(platform::data::DataContext& data)
{
    FetchResult result;
    if (!header_ || !lines_ || fetched_.header.isEmpty() || fetched_.lines.isEmpty()) {
        result.title = exchangetexts::kWarningTitle;
        result.text = failureText(QStringLiteral(" Ni prenesenih datotek."));
        return result;
    }
    platform::data::FileError error;
    const auto pair = purchasing::readTransferPair(data, fetched_, &error);
    // Emptied whatever the reading gave, so a second call without a new download is refused above.
    fetched_ = {};
    if (!pair) {
        discardAll();
        result.title = purchasing::transferfiles::kReceiveErrorTitle;
        result.text = QStringLiteral(" Oznaka napake: ") + QString::number(error.code) +
                      QStringLiteral("| Opis napake: ") + error.text +
                      QStringLiteral("|| BRANJE GLAVE DOKUMENTA PRENOSA iz oblaka !");
        return result;
    }
    // Lines first, header last: the header names the pair.
    if (!lines_->place().completed() || !header_->place().completed()) {
        discardAll();
        result.title = exchangetexts::kOldPairTitle;
        result.text = exchangetexts::kOldPair;
        return result;
    }
    result.answer = FetchAnswer::Fetched;
    return result;
}

FetchResult PairExchange::fetch(platform::data::DataContext& data)
{
    FetchResult got = download();
    return got.answer == FetchAnswer::Fetched ? placeFetched(data) : got;
}

// Works in four passes: claim, compare, give back what differs, delete what matches. The claims
// keep a pair sent meanwhile from being deleted unread. If both files are already gone, nothing is
// held, every later pass skips them, and the removal counts as done.
PairExchange::Removal PairExchange::removeRemote()
{
    Removal out;
    FtpFolder folder(settings_, settings_.folder);
    const purchasing::TransferPaths local = localPaths();
    struct Held {
        QString file, received, claim;
        bool held = false;  // under the claim's name
        bool ours = false;  // the file this shop received
    };
    Held pair[] = {{kPairFiles[0], local.header, runName(kPairFiles[0], kClaim)},
                   {kPairFiles[1], local.lines, runName(kPairFiles[1], kClaim)}};
    // Clears held as it goes, so no later pass touches a claim that was given back.
    const auto giveAllBack = [&] {
        for (Held& h : pair)
            if (h.held) {
                giveBack(folder, h.claim, h.file);
                h.held = false;
            }
    };
    // Claimed first, header first: each file renamed to a name of this run's own, which
    // the server does at once. A pair the sender puts in place after that lands beside
    // the claims and is never touched here. A file already gone counts as removed.
    for (Held& h : pair) {
        const platform::TransferResult r = folder.rename(h.file, h.claim);
        if (r.completed()) {
            h.held = true;
        } else if (!r.missing) {
            giveAllBack();
            out.why = r.errorText;
            return out;
        }
    }
    // What was claimed compared (SHA-256) with the pair received.
    for (Held& h : pair) {
        if (!h.held)
            continue;
        const auto ours = fileDigest(h.received);
        DigestDevice remote;
        // A QIODevice refuses writes until it is opened. The claimed file passes through the hash
        // only and is not stored on disk.
        remote.open(QIODevice::WriteOnly);
        const platform::TransferResult r = folder.download(h.claim, remote, {});
        if (!r.completed()) {
            giveAllBack();
            out.why = r.missing ? QStringLiteral("datoteka %1 je medtem izginila s strežnika").arg(h.file)
                                : r.errorText;
            return out;
        }
        h.ours = ours && remote.digest() == *ours;
    }
    // What differs goes back under its name: the sender replaced the pair meanwhile.
    for (Held& h : pair)
        if (h.held && !h.ours) {
            out.replaced = true;
            giveBack(folder, h.claim, h.file);
            h.held = false;
        }
    // What is ours goes, header first; when a deletion fails, what is still held goes
    // back under its name and is said.
    for (Held& h : pair) {
        if (!h.held)
            continue;
        const platform::TransferResult r = folder.remove(h.claim);
        if (r.completed() || r.missing) {
            h.held = false;
            out.gone.push_back(h.file);
            continue;
        }
        out.why = r.errorText;
        // Collected before giveAllBack(), which clears held. If the header is deleted and the
        // lines fail, gone has the header and left the lines; if the header fails first, left has
        // both and gone is empty.
        for (const Held& left : pair)
            if (left.held)
                out.left.push_back(left.file);
        giveAllBack();
        break;
    }
    out.removed = !out.replaced && out.left.isEmpty();
    return out;
}

// With any other outcome the pair stays on the server for a later fetch.
bool removesRemotePair(const purchasing::ReceiveResult& receipt)
{
    // "NE" to the duplicate question: the pair is in a receipt already.
    return receipt.outcome == purchasing::ReceiveResult::Outcome::Made ||
           (receipt.outcome == purchasing::ReceiveResult::Outcome::Duplicate && receipt.text.isEmpty());
}

// The cases are tested in order. The first needs one file deleted in this run and one left. If the
// header was already missing and the lines could not be deleted, gone is empty, so the last text
// is used. Each text adds the receipt's number when one was made.
QString removalFailedText(const purchasing::ReceiveResult& receipt, const PairExchange::Removal& removal)
{
    if (removal.left.size() == 1 && !removal.gone.isEmpty())
        return QStringLiteral(" Z FTP strežnika je bila odstranjena le datoteka %1 dokumenta prenosa; datoteka %2 je "
                              "ostala na strežniku (%3).")
                   .arg(removal.gone.join(QStringLiteral(", ")), removal.left.front(), removal.why) +
               (receipt.outcome == purchasing::ReceiveResult::Outcome::Made
                    ? QStringLiteral("|| Dokument je prevzet kot prevzem št. %1.").arg(receipt.made.stevilka)
                    : QString());
    if (removal.replaced)
        return QStringLiteral(
                   " Druga poslovalnica je medtem na FTP strežnik poslala nov dokument prenosa.| Ta ni "
                   "bil prevzet in ostaja na strežniku za naslednji prevzem.") +
               (receipt.outcome == purchasing::ReceiveResult::Outcome::Made
                    ? QStringLiteral("|| Prevzeti dokument je prevzem št. %1.").arg(receipt.made.stevilka)
                    : QString());
    return QStringLiteral(" Dokument prenosa je ostal na FTP strežniku (%1).").arg(removal.why) +
           (receipt.outcome == purchasing::ReceiveResult::Outcome::Made
                ? QStringLiteral("|| Prevzet je kot prevzem št. %1; ob ponovnem prevzemu ga program zazna.")
                      .arg(receipt.made.stevilka)
                : QStringLiteral("|| Ob ponovnem prevzemu ga program zazna."));
}

// The receipt comes first and the server is cleared only after it, so a receipt that fails or is
// declined does not cost the remote pair. A failed removal leaves the receipt standing and only
// adds removalText for the user.
CloudReceipt receiveFetched(platform::data::DataContext& data, PairExchange& exchange,
                            const purchasing::ReceiveOrder& order,
                            const std::function<bool(const QString& question)>& ask)
{
    CloudReceipt out;
    out.receipt = purchasing::receiveCloudPair(data, exchange.localFolder(), order, ask);
    if (!removesRemotePair(out.receipt))
        return out;
    const PairExchange::Removal removal = exchange.removeRemote();
    out.removed = removal.removed;
    out.replaced = removal.replaced;
    if (!out.removed)
        out.removalText = removalFailedText(out.receipt, removal);
    return out;
}

}  // namespace exchange
