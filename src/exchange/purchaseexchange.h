#pragma once
// The purchase-document pair between two shops through the FTP server's folder FTPdir:
// "WDOK.TPS" (header) and "WDOKRPOM.TPS" (lines), written and read by the purchase
// lists in the local transfer folder (LokalniDir).
//
// Sending: a pair still on the server (the other shop has not fetched it) is replaced
// only when `replaceUnfetched` agrees; both files are uploaded under temporary names,
// then renamed, lines first and header last, so a receiver meanwhile finds the old pair
// or the new one. Receiving: both files downloaded to temporaries, the pair checked
// (purchasing::readTransferPair), then renamed over the local pair, lines first; the
// old local pair stays until a whole, checked pair replaces it. The remote pair stays
// until the receipt is made (removeRemote), so a failed receipt can be fetched again,
// and only the pair received is removed: the receiver first claims each file (renames
// it to a name of its own run, ".<file>.<token>.claim", which no sender's upload uses),
// then compares and deletes only what it claimed. Claims that a receiver left behind
// (it stopped between claiming and deleting) are given back by the next fetch of the
// folder; a claim whose name the sender has meanwhile filled with a newer file is
// older than that file and is removed.
// Each step answers its outcome; nothing is judged by the clock.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include <QString>
#include <QStringList>

#include "exchange/filestep.h"
#include "purchasing/transferfiles.h"

namespace exchange {

inline const QString kPrenosPodatkovNabaveNaFTP = QStringLiteral("PrenosPodatkovNabaveNaFTP");
inline const QString kPrenosPodatkovNabaveIzFTP = QStringLiteral("PrenosPodatkovNabaveIzFTP");

// The message about a required setting that is blank, naming its key.
QString missingSettingText(const QString& key);
// The settings both exchange windows need (StreznikFTP, RacunFTP, GesloFTP, FTPdir and
// the local transfer folder LokalniDir, in that order): the message to show when one is
// blank (naming it) or holds a control character, else empty.
QString exchangeSettingsProblem(const FtpSettings& settings, const QString& transferFolder);
// The message about the first setting that holds a control character, else empty.
QString controlCharacterSettingText(const FtpSettings& settings);

// The messages of the exchange windows.
namespace exchangetexts {
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kMissingSettings = QStringLiteral("Vse potrebne nastavitve prenosa podatkov niso določene. ");
inline const QString kNotDone = QStringLiteral(" PRENOS PODATKOV MED POSLOVALNICAMA (morda) NI BIL USPEŠEN !");
inline const QString kAgain = QStringLiteral("|| Ponovite prenos tega dokumenta.");
inline const QString kSentTitle = QStringLiteral(" OBVESTILO");
inline const QString kSent = QStringLiteral(" Konec prenosa podatkov nabave med poslovalnicama v oblak.");
inline const QString kOldPairTitle = QStringLiteral(" NAPAKA - PREKINITEV PRENOSA");
inline const QString kOldPair =
    QStringLiteral(" Brisanje začasnih datotek, potrebnih za prenos podatkov iz oblaka, ni bilo uspešno !");
inline const QString kReplaceTitle = QStringLiteral(" POMEMBNO OPOZORILO");
inline const QString kReplace = QStringLiteral(
    " Na FTP strežniku je dokument prenosa, ki ga druga poslovalnica še ni prevzela.|"
    " Če ga zamenjate, ga druga poslovalnica ne bo prejela.|| Ali ga želite zamenjati ?");
inline const QString kNothingThere = QStringLiteral(" Na FTP strežniku ni dokumenta prenosa.");
}  // namespace exchangetexts

// What the windows show while a pair moves; called on the thread that runs it.
struct PairObserver {
    std::function<void(const FileMember&)> started;
    std::function<void()> connected;
    platform::Transfer::Progress progress;
    std::function<void(const FileMember&, const StepOutcome&)> ended;
};

enum class SendAnswer : std::uint8_t { Sent, NotSent };
struct SendResult {
    SendAnswer answer = SendAnswer::NotSent;
    bool declined = false;  // an unfetched pair on the server kept ("Ne")
    bool aborted = false;
    QString reason;  // why it failed
};

enum class FetchAnswer : std::uint8_t { Fetched, NotFetched, Cancelled, NotOpened };
struct FetchResult {
    FetchAnswer answer = FetchAnswer::NotFetched;
    QString title;  // the message to show (NotFetched), else empty
    QString text;
    bool aborted = false;
};

class PairExchange {
public:
    // `transferFolder`: the local transfer folder as the settings name it (mapped here).
    PairExchange(FtpSettings settings, const QString& transferFolder);
    PairExchange(const PairExchange&) = delete;
    PairExchange& operator=(const PairExchange&) = delete;

    const FtpSettings& settings() const { return settings_; }
    QString localFolder() const { return localFolder_; }
    purchasing::TransferPaths localPaths() const;

    PairObserver observer;
    // Asked when a pair lies on the server already; true replaces it.
    std::function<bool()> replaceUnfetched;

    // Both files sent (any thread).
    SendResult send();
    // Both files downloaded to temporaries (any thread); then placeFetched on the
    // thread of `data` checks and places them. fetch() does both.
    FetchResult download();
    FetchResult placeFetched(platform::data::DataContext& data);
    FetchResult fetch(platform::data::DataContext& data);
    // The remote pair removed, but only the files this shop fetched and received: both
    // are claimed (renamed to names of this run's own, header first), what was claimed
    // is compared (SHA-256) with the local pair, a file that differs is given back under
    // its name (`replaced`: the sender replaced it meanwhile) and the others are
    // deleted, header first. What the sender puts in place after a claim is never
    // touched. A file already gone counts as removed; a refusal (no permission) does
    // not, and what is still held then goes back under its name (`left`).
    struct Removal {
        bool removed = false;
        bool replaced = false;
        QStringList gone;  // the files of the pair received that were deleted
        QStringList left;  // those a deletion failed on, back under their names
        QString why;       // when not removed
    };
    Removal removeRemote();

    // From any thread: stops the running step; nothing more starts.
    void abort();

private:
    StepOutcome runStep(FileStep& step);
    void discardAll();
    // Claims that an earlier removal left on the server given back (see removeRemote).
    void giveBackLeftClaims();

    FtpSettings settings_;
    QString localFolder_;
    std::mutex mutex_;
    FileStep* running_ = nullptr;
    FtpFolder* sweeping_ = nullptr;
    std::atomic<bool> aborted_{false};
    std::optional<FileStep> header_, lines_;
    purchasing::TransferPaths fetched_;  // the downloaded temporaries
};

// The receipt of a fetched pair and the remote pair's removal: once the receipt is made,
// or a duplicate question was answered "NE", the remote pair is removed when it is still
// the pair received; a removal that fails, or a pair the sender replaced meanwhile, is
// said (`removalText`).
struct CloudReceipt {
    purchasing::ReceiveResult receipt;
    bool removed = false;
    bool replaced = false;  // the sender replaced the pair meanwhile: it stays
    QString removalText;
};
// Whether the remote pair goes after this receipt (made, or the duplicate "NE").
bool removesRemotePair(const purchasing::ReceiveResult& receipt);
// What is said when the remote pair was not removed after `receipt`.
QString removalFailedText(const purchasing::ReceiveResult& receipt, const PairExchange::Removal& removal);
CloudReceipt receiveFetched(platform::data::DataContext& data, PairExchange& exchange,
                            const purchasing::ReceiveOrder& order,
                            const std::function<bool(const QString& question)>& ask);

}  // namespace exchange
