#pragma once
// The download of a new version (PrenosNV): the installer is fetched from the
// address in section "NewVersion" of the program's configuration (zadaver.conf), its
// SHA-256 checksum compared with the one published beside it, and only a file that
// matched is handed over to: the program ends and the installer starts with
// "ImePrograma=" + this program's path and "OpisPrograma=ZADAVER-ED-EVUZIV" as its
// two arguments.
//
// Section "NewVersion": "Url" (ftp:, ftps:, http: or https:), "User", "Password"
// (the file is made its owner's only when it holds one), "ChecksumUrl" (default:
// the address followed by ".sha256", a line as sha256sum writes it).
//
// The file is downloaded under a temporary name into a private folder (mode 0700)
// of its own; nothing of a failed or aborted download stays. The verified file goes
// to "Installer" of section "Programs" when that is set, else it runs from the
// private folder.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/config/settings.h"
#include "platform/services/process.h"
#include "platform/services/transfer.h"
#include "platform/services/worker.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

namespace platform::ui {
class WindowContext;
}

namespace shell {

struct NewVersionSettings {
    static inline const QString kSection = QStringLiteral("NewVersion");
    QUrl url;
    QString user;
    QString password;
    QUrl checksumUrl;
    QString installer;  // "Installer" of "Programs": where the verified file goes; empty: none

    // From the configuration file; narrows it to its owner when it holds a password.
    static NewVersionSettings read(const QString& configFile);
};

class NewVersionDownload : public QObject {
    Q_OBJECT
public:
    enum class State { Ready, Connecting, Downloading, Verifying, Verified, Failed, Aborted };
    static inline const QString kDescription = QStringLiteral("ZADAVER-ED-EVUZIV");

    // `workingFolder`: where the installer runs (the data folder).
    NewVersionDownload(NewVersionSettings settings, QString workingFolder);
    ~NewVersionDownload() override;  // aborts and waits

    // Starts the download and the check on a worker; false when it cannot start (no
    // address: status() names the key).
    bool start();
    // Any time, also while connecting: the transfer stops at once.
    void abort();
    void wait();

    State state() const { return state_.load(); }
    bool isRunning() const { return running_.load(); }
    QString status() const;
    int percent() const { return percent_.load(); }
    // The verified installer (empty until then).
    QString verifiedFile() const;

    // Hands over to the verified installer of this run (copied to the configured place
    // first when there is one); anything else is refused without starting a program.
    platform::ProcessResult handOver();

signals:
    // From the worker: connect with a receiver so that they arrive on its thread.
    void progressChanged();
    void finished();

private:
    void run();
    void setStatus(State state, const QString& status);
    std::optional<QByteArray> publishedChecksum(QString& why);
    void discard();

    NewVersionSettings settings_;
    QString workingFolder_;
    std::unique_ptr<QTemporaryDir> folder_;
    platform::Transfer transfer_;
    platform::WorkerJob worker_;
    std::atomic<bool> running_{false};
    std::atomic<State> state_{State::Ready};
    std::atomic<int> percent_{0};
    mutable std::mutex mutex_;
    QString status_;
    QString verified_;
};

// The window "    PRENOS ...": the download with its progress, an abort button and
// its status; when the download ended it hands over or says why not, and closes.
class NewVersionWindow : public QWidget {
    Q_OBJECT
public:
    // `endProgram`: what ends the program after the hand-over (default: closes the
    // window's top-level window, the main frame).
    NewVersionWindow(NewVersionSettings settings, QString workingFolder, QWidget* parent = nullptr);

    NewVersionDownload& download() { return *download_; }
    QPushButton* abortButton() const { return abort_; }
    QLabel* statusText() const { return status_; }
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    // Starts the download (the window does it when shown).
    void begin();
    // Where the window keeps its place ("PrenosNV"); none: nowhere.
    void setPlaceKeeper(std::optional<platform::Settings> settings) { placeKeeper_ = std::move(settings); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // "PREKINI": nothing before the connection; during the download the question, and
    // the download stops only on its "Yes".
    void abortPressed();
    void refresh();
    void ended();
    QWidget& placed();

    NewVersionDownload* download_;
    QProgressBar* bar_;
    QLabel* percent_;
    QLabel* status_;
    QPushButton* abort_;
    std::function<void()> endProgram_;
    std::optional<platform::Settings> placeKeeper_;
    QString fileName_;  // the file being received, named in the title
    bool begun_ = false;
};

// The procedure's factory for the procedure registry.
QWidget* startPrenosNV(platform::ui::WindowContext& context);

}  // namespace shell
