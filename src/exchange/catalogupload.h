#pragma once
// The catalogue and stock upload, PrenosPodatkovNaFTPInfo (the frame's toolbar button
// "IZDELKI KARTICE"): the central shop puts its products, groups, subgroups, loyalty
// cards and stock on the branches' FTP server.
//
// The window opens only when the nine settings it needs are set (FTPdir, ArtikliFTP,
// KarticeFTP, ZalogeFTP, LokalniDir, LokalniImenikZaloge1 and 2, FTPdirZaloge1 and 2;
// the frame has checked server, user and password). It is guarded by the password of the
// day with the catalogue's own word; the continue button shows while the entry is right
// and is off while a run goes; the window stays open for another run.
//
// A run (CatalogUpload::run):
// 1. The four containers written into LokalniDir from one consistent read of the data
//    folder, so they show one moment however others post meanwhile: "artikli.tps",
//    "sfgrupe.tps", "sfpodgru.tps" and "zaloga.tps", each the whole data file with its
//    keys (platform::data::ContainerWriter), under a temporary name, and renamed into
//    place only when all four were written. A container that cannot be written stops
//    the run; the old files stay.
// 2. The five uploads in order, each through the file step (temporary remote name, size
//    check, rename): "artikli.tps", "interkar.tps" (as it lies in LokalniDir),
//    "sfgrupe.tps", "sfpodgru.tps" to FTPdir and "zaloga.tps" to FTPdirZaloge0 (blank:
//    the folder where the login lands). Each upload's outcome decides: a failed one is
//    followed by its warning with the reason; when the server then refuses the login or
//    cannot be reached (or the user aborted), the run stops there.
// 3. " Konec prenosa podatkov na FTP strežnik." after all, however it went.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include <QString>

#include "exchange/filestep.h"
#include "exchange/purchaseexchange.h"
#include "platform/services/messages.h"

class QWidget;

namespace platform::data {
class DataContext;
}
namespace platform::ui {
class WindowContext;
}

namespace exchange {

namespace catalogtexts {
inline const QString kTitle = QStringLiteral(" PRENOS PODATKOV IZDELKOV IN ZALOG PREKO FTP ...");
inline const QString kPasswordTip = QStringLiteral("Geslo za prenos izdelkov na FTP strežnik iz centrale");
inline const QString kEndTitle = QStringLiteral(" OBVESTILO");
inline const QString kEnd = QStringLiteral(" Konec prenosa podatkov na FTP strežnik.");
inline const QString kNotWritten = QStringLiteral(" PRIPRAVA PODATKOV ZA PRENOS NI BILA USPEŠNA !");
}  // namespace catalogtexts

// The nine settings' message when one is blank (or an FTP setting holds a control
// character), else empty.
QString catalogSettingsProblem(const shell::Globals& g);

// A data file of the upload and its container's name in LokalniDir.
struct CatalogFile {
    QString label;  // ARTIKLI, SFGRUPE, SFPODGRU, ZALOGA
    QString name;   // artikli.tps ...
};
const std::vector<CatalogFile>& catalogFiles();

struct ContainersWritten {
    bool ok = false;
    QString file;    // the one that failed
    QString reason;  // why, for a person
};

// Writes the four containers into `folder` from one consistent read of `data`.
// `written` is called after each container is written, before the next is read.
ContainersWritten writeCatalogContainers(platform::data::DataContext& data, const QString& folder,
                                         const std::function<void(const QString& label)>& written = {});

// One upload of the run.
struct CatalogUploadStep {
    QString procedure;  // the file step's member
    QString warning;    // shown with the reason when it failed
};
const std::vector<CatalogUploadStep>& catalogUploadSteps();

struct CatalogMessage {
    QString title;
    QString text;
    platform::MessageIcon icon = platform::MessageIcon::Exclamation;
    QString button;
};

// The stock upload's own message at its end (done or not), wherever it runs.
CatalogMessage stockUploadEndMessage(bool completed);

struct CatalogRunResult {
    ContainersWritten containers;
    std::vector<StepOutcome> outcomes;  // of the uploads that ran, in order
    bool stopped = false;               // ended before its last upload
};

class CatalogUpload {
public:
    // `localFolder`: LokalniDir as the settings name it (mapped here).
    CatalogUpload(FtpSettings settings, const QString& localFolder);
    CatalogUpload(const CatalogUpload&) = delete;
    CatalogUpload& operator=(const CatalogUpload&) = delete;

    const QString& localFolder() const { return localFolder_; }

    PairObserver observer;
    // Called after each container is written (see writeCatalogContainers).
    std::function<void(const QString& label)> containerWritten;
    // Shows a message and returns once it was answered; platform::showMessage when unset.
    std::function<void(const CatalogMessage&)> say;

    // The whole run on the calling thread, reading through `data` (of that thread).
    CatalogRunResult run(platform::data::DataContext& data);
    // From any thread: stops the running upload; nothing more starts.
    void abort();

private:
    void show(const CatalogMessage& m);
    bool serverTakesTheLogin(const FileMember& member);

    FtpSettings settings_;
    QString localFolder_;
    std::mutex mutex_;
    FileStep* running_ = nullptr;
    std::atomic<bool> aborted_{false};
};

// The window started on its own: the content of its MDI child, or nullptr after the
// settings message.
inline const QString kPrenosPodatkovNaFTPInfo = QStringLiteral("PrenosPodatkovNaFTPInfo");
QWidget* startPrenosPodatkovNaFTPInfo(platform::ui::WindowContext& context);

void installCatalogUpload();

}  // namespace exchange
