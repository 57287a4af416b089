/*
 * Fetches an installer on a worker thread, checks it against a published checksum and starts it in
 * place of the running program. The window queues begin(), which calls start(); run() then does
 * the transfer and the check on the worker and reports through signals that arrive on the window's
 * thread. Its finished() leads to ended(), which waits for the worker and then calls handOver().
 * The two threads share the state, the percentage and the running flag as atomics, while the
 * status text, the verified path and the private folder are guarded by one mutex.
 */
#include "shell/newversion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QBuffer>
#include <QVBoxLayout>

#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/services/messages.h"
#include "platform/ui/placement.h"
#include "platform/ui/windowconventions.h"
#include "platform/ui/windowcontext.h"

namespace shell {

using platform::MessageIcon;
using platform::TransferOutcome;

namespace {

// A checksum file is one line; anything much longer is not one.
constexpr qint64 kChecksumFileLimit = 4096;
// The name the verified file gets in the private folder, whatever the address calls it.
const QString kInstallerName = QStringLiteral("NV1.exe");

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// An abort is tested first, so that cancelling is not reported as a transfer error. Its text must
// go on starting with "Prenos": run() recognises a cancelled checksum transfer by that word.
QString transferStatus(const platform::TransferResult& result, const QString& what)
{
    if (result.outcome == TransferOutcome::Aborted)
        return utf8("Prenos je bil prekinjen.");
    if (result.missing)
        return what + utf8(" na strežniku ni.");
    return what + utf8(" ni bilo mogoče prenesti: ") + result.errorText;
}

}  // namespace

// A missing key reads as an empty string, so an incomplete section gives empty fields and no error
// here; start() is what refuses an empty address.
NewVersionSettings NewVersionSettings::read(const QString& configFile)
{
    const auto file = platform::sharedIniFile(configFile);
    const auto text = [&](const QString& section, const QString& key) {
        return file->value(section, key).value_or(QString());
    };
    NewVersionSettings s;
    const QString url = text(kSection, QStringLiteral("Url")).trimmed();
    s.url = url.isEmpty() ? QUrl() : QUrl(url);
    // User and password are taken as they stand, while the addresses and the installer path are
    // trimmed: a blank at either end of a password counts.
    s.user = text(kSection, QStringLiteral("User"));
    s.password = text(kSection, QStringLiteral("Password"));
    const QString checksum = text(kSection, QStringLiteral("ChecksumUrl")).trimmed();
    // The suffix is added to the address as text: one ending in "nv.exe" gives a checksum address
    // ending in "nv.exe.sha256". With neither key set the address stays empty.
    s.checksumUrl = checksum.isEmpty() ? (url.isEmpty() ? QUrl() : QUrl(url + QStringLiteral(".sha256")))
                                       : QUrl(checksum);
    s.installer = text(QStringLiteral("Programs"), QStringLiteral("Installer")).trimmed();
    // A password is its owner's only.
    if (!s.password.isEmpty() && QFileInfo::exists(configFile))
        QFile::setPermissions(configFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return s;
}

// ---------------------------------------------------------------------------------
// The download

NewVersionDownload::NewVersionDownload(NewVersionSettings settings, QString workingFolder)
    : settings_(std::move(settings)), workingFolder_(std::move(workingFolder))
{
}

// The order matters. The abort lets the worker finish early, the wait keeps this object alive
// while run() still uses its members, and the folder goes last because run() may store it until
// its end.
NewVersionDownload::~NewVersionDownload()
{
    abort();
    wait();
    discard();
}

QString NewVersionDownload::status() const
{
    const std::lock_guard lock(mutex_);
    return status_;
}

QString NewVersionDownload::verifiedFile() const
{
    const std::lock_guard lock(mutex_);
    return verified_;
}

// The text is stored before the state, so whoever sees the new state reads its text or a later
// one. The lock ends before the signal: a slot called directly may ask for status(), which locks
// the same mutex.
void NewVersionDownload::setStatus(State state, const QString& status)
{
    {
        const std::lock_guard lock(mutex_);
        status_ = status;
    }
    state_ = state;
    emit progressChanged();
}

// Works once per object: no path leads back to State::Ready, so a second call returns false, also
// after a refused address. A refusal sets State::Failed and its text but emits no finished().
bool NewVersionDownload::start()
{
    if (running_.load() || state_.load() != State::Ready)
        return false;
    if (settings_.url.isEmpty()) {
        setStatus(State::Failed, utf8(" Naslov nove verzije ni nastavljen.|| Nastavi se v datoteki ") +
                                     platform::PathMap::kConfigFileName.toString() +
                                     utf8(", razdelek [NewVersion], ključ Url."));
        return false;
    }
    if (!platform::Transfer::allowedScheme(settings_.url)) {
        setStatus(State::Failed, utf8(" Naslov nove verzije mora biti ftp:, ftps:, http: ali https: (ključ Url "
                                      "razdelka [NewVersion])."));
        return false;
    }
    // The flag and the Connecting state are set before the worker exists. Set afterwards, they
    // could overwrite what a quick run() has already reported.
    running_ = true;
    setStatus(State::Connecting, utf8("Povezovanje s strežnikom ..."));
    // It tells its progress and end through its signals.
    worker_ = platform::runOnWorker(this, [this] { run(); }, {});
    return true;
}

// The installer and its checksum come through the same transfer object, so this stops whichever of
// the two is under way.
void NewVersionDownload::abort()
{
    transfer_.abort();
}

void NewVersionDownload::wait()
{
    worker_.wait();
}

// Path and folder are dropped together under the lock, so verifiedFile() does not name a file in a
// deleted folder. The folder stays on disk if handOver() has switched off its automatic removal.
void NewVersionDownload::discard()
{
    const std::lock_guard lock(mutex_);
    verified_.clear();
    folder_.reset();  // with everything in it
}

// Fetches the checksum into memory and returns it as 32 raw bytes, or nothing with the reason in
// `why`.
std::optional<QByteArray> NewVersionDownload::publishedChecksum(QString& why)
{
    QBuffer published;
    published.open(QIODevice::WriteOnly);
    const platform::TransferResult got =
        transfer_.download({.url = settings_.checksumUrl, .user = settings_.user, .password = settings_.password},
                           published, [&](std::int64_t done, std::int64_t) {
                               // Stops an endless or wrong answer early: with a limit of 4096, a
                               // report of 5000 bytes received ends the transfer.
                               if (done > kChecksumFileLimit)
                                   transfer_.abort();
                           });
    if (!got.completed()) {
        // The limit above ends the transfer as an abort too. The size of the buffer tells the two
        // apart, so an oversized answer is called malformed and not cancelled.
        why = published.size() > kChecksumFileLimit ? utf8("Kontrolna vsota ni v pravi obliki.")
                                                    : transferStatus(got, utf8("Kontrolne vsote"));
        return std::nullopt;
    }
    // As sha256sum writes it: 64 hexadecimal digits, blanks, the file's name.
    static const QRegularExpression line(QStringLiteral("^\\s*([0-9a-fA-F]{64})(\\s|$)"));
    // Latin-1 turns each byte into one character, so binary content simply fails to match. The
    // pattern needs a blank or the end after the 64th digit, which rejects a longer run of digits.
    const auto m = line.match(QString::fromLatin1(published.data()));
    if (!m.hasMatch()) {
        why = utf8("Kontrolna vsota ni v pravi obliki.");
        return std::nullopt;
    }
    // Decoding makes upper and lower case equal ("AB" and "ab" are the same byte) and gives the
    // form hash.result() has.
    return QByteArray::fromHex(m.captured(1).toLatin1());
}

// The worker's whole job. Each stage goes on only if the one before succeeded; otherwise it leaves
// a status text and falls through to the common end, which cleans up and reports.
void NewVersionDownload::run()
{
    // Failure is the starting assumption, so the early branches need to set just the text.
    State end = State::Failed;
    QString status;
    {
        auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("zadaver-nv-XXXXXX")));
        if (!folder->isValid()) {
            status = utf8("Začasne mape ni mogoče narediti: ") + folder->errorString();
        } else {
            QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
            // Created in the folder where the finished file will lie, so the later rename stays
            // within one directory.
            QTemporaryFile file(QDir(folder->path()).filePath(QStringLiteral("nv-XXXXXX.part")));
            if (!file.open()) {
                status = utf8("Začasne datoteke ni mogoče narediti: ") + file.errorString();
            } else {
                const platform::TransferResult got = transfer_.download(
                    {.url = settings_.url, .user = settings_.user, .password = settings_.password}, file,
                    [this](std::int64_t done, std::int64_t total) {
                        // The first report with a number in it shows that the server has answered;
                        // later reports find the state already changed.
                        if (state_.load() == State::Connecting && (done > 0 || total > 0))
                            setStatus(State::Downloading, utf8("Prenašanje ..."));
                        // An unknown total gives 0 and avoids dividing by zero. Multiplying first
                        // keeps the fraction: 150 of 400 bytes is 15000 / 400 = 37.
                        const int percent = total > 0 ? int(done * 100 / total) : 0;
                        // exchange() returns the former value, so the window is told when the
                        // whole percent changes and not for every block.
                        if (percent_.exchange(percent) != percent)
                            emit progressChanged();
                    });
                if (!got.completed()) {
                    end = got.outcome == TransferOutcome::Aborted ? State::Aborted : State::Failed;
                    status = transferStatus(got, utf8("Namestitvenega programa"));
                } else if (!file.flush()) {
                    // Buffered bytes have to be on disk before the file is read back and renamed;
                    // a full disk can show up here.
                    status = utf8("Namestitvenega programa ni mogoče zapisati: ") + file.errorString();
                } else {
                    setStatus(State::Verifying, utf8("Preverjanje ..."));
                    QString why;
                    const auto expected = publishedChecksum(why);
                    QCryptographicHash hash(QCryptographicHash::Sha256);
                    // The download left the position at the end of the file, and addData() reads
                    // from the current position.
                    file.seek(0);
                    const bool read = hash.addData(&file);
                    if (!expected) {
                        // isAborted() alone is not enough, since exceeding the size limit also
                        // aborts. That case has a text starting with "Kontrolna" and so counts as
                        // a failure.
                        end = transfer_.isAborted() && why.startsWith(utf8("Prenos")) ? State::Aborted : State::Failed;
                        status = why;
                    } else if (!read || hash.result() != *expected) {
                        // An incomplete read is treated like a mismatch: the hash of part of a
                        // file proves nothing.
                        status = utf8(
                            "Kontrolna vsota prenesenega programa se ne ujema z objavljeno: program ni "
                            "bil zagnan.");
                    } else {
                        // Kept under its own name, executable by its owner only.
                        const QString verified = QDir(folder->path()).filePath(kInstallerName);
                        // From here the temporary file no longer removes itself. A successful
                        // rename gives it its final name; after a failure, whatever is left goes
                        // with the folder in discard().
                        file.setAutoRemove(false);
                        file.close();
                        if (QFile::rename(file.fileName(), verified) &&
                            QFile::setPermissions(verified, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner)) {
                            end = State::Verified;
                            status = utf8("Prenos je končan.");
                            // This lock must end with its block: the same mutex is taken again
                            // below for folder_, and std::mutex is not recursive.
                            const std::lock_guard lock(mutex_);
                            verified_ = verified;
                        } else {
                            QFile::remove(file.fileName());
                            status = utf8("Namestitvenega programa ni mogoče shraniti.");
                        }
                    }
                }
            }
            const std::lock_guard lock(mutex_);
            // The folder is handed to the object whatever the result, as its destruction at the
            // end of this block would delete a verified file.
            folder_ = std::move(folder);
        }
    }
    // A server that names no size leaves the percentage at 0, so success sets 100 itself. A
    // failure keeps the last value reached.
    percent_ = end == State::Verified ? 100 : percent_.load();
    if (end != State::Verified)
        discard();
    // The final state and text come before finished(), because ended() decides by them.
    setStatus(end, status);
    running_ = false;
    emit finished();
}

// Checks again that the run was verified and that the file still exists. A refusal carries its
// reason in errorText and starts nothing.
platform::ProcessResult NewVersionDownload::handOver()
{
    platform::ProcessResult refused;
    QString file = verifiedFile();
    if (state_.load() != State::Verified || file.isEmpty() || !QFileInfo(file).isFile()) {
        refused.errorText = utf8("ni preverjenega namestitvenega programa");
        return refused;
    }
    if (!settings_.installer.isEmpty()) {
        // The configured place gets the file whole or not at all.
        QFile source(file);
        QSaveFile target(settings_.installer);
        // The tests run in order and stop at the first failure; without commit() a QSaveFile
        // leaves an existing target as it was. A relative path is refused, as it would depend on
        // the current folder. Permissions are set before the commit, so the file appears under its
        // name already executable.
        if (!QDir::isAbsolutePath(settings_.installer) || !source.open(QIODevice::ReadOnly) ||
            !target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size() ||
            !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup) ||
            !target.commit()) {
            refused.errorText = utf8("namestitvenega programa ni mogoče zapisati v ") + settings_.installer;
            return refused;
        }
        // The copy is what gets started, so the private folder may be deleted as usual.
        file = settings_.installer;
    }
    const platform::ProcessResult result = platform::handOverToProcess(
        {file,
         {QStringLiteral("ImePrograma=") + QCoreApplication::applicationFilePath(),
          QStringLiteral("OpisPrograma=") + kDescription},
         workingFolder_,
         {}});
    // The installer runs from the private folder: it stays for it.
    if (result.outcome == platform::ProcessOutcome::HandedOver && settings_.installer.isEmpty()) {
        // The window closes right after the hand-over, and the destructor of this object would
        // otherwise delete the folder under the running installer.
        const std::lock_guard lock(mutex_);
        if (folder_)
            folder_->setAutoRemove(false);
    }
    return result;
}

// ---------------------------------------------------------------------------------
// The window

NewVersionWindow::NewVersionWindow(NewVersionSettings settings, QString workingFolder, QWidget* parent)
    : QWidget(parent),
      download_(new NewVersionDownload(settings, std::move(workingFolder))),
      bar_(new QProgressBar(this)),
      percent_(new QLabel(this)),
      status_(new QLabel(this)),
      abort_(new QPushButton(utf8("PREKINI"), this))
{
    // As a child it is destroyed with the window, and its destructor ends a transfer still
    // running.
    download_->setParent(this);
    platform::ui::declareOwnPlace(*this);  // kept once the download has begun
    // The settings were copied into the download, not moved, because their address is still read
    // here.
    fileName_ = settings.url.fileName();
    setWindowTitle(QStringLiteral("    PRENOS ..."));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("... NAMESTITVENEGA PROGRAMA ...")), 0, Qt::AlignHCenter);
    auto* progress = new QHBoxLayout;
    progress->addWidget(bar_);
    progress->addWidget(percent_);
    layout->addLayout(progress);
    layout->addWidget(status_);
    layout->addWidget(abort_, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
    // window() is asked when the program ends, not now: the widget may be put into a frame after
    // construction. Standing alone, it has no other window to close and quits the application.
    endProgram_ = [this] {
        if (QWidget* top = window(); top && top != this)
            top->close();
        else
            QCoreApplication::quit();
    };
    connect(abort_, &QPushButton::clicked, this, &NewVersionWindow::abortPressed);
    // The worker emits these signals while the window lives on another thread, so Qt queues them
    // and the slots may touch widgets.
    connect(download_, &NewVersionDownload::progressChanged, this, &NewVersionWindow::refresh);
    connect(download_, &NewVersionDownload::finished, this, &NewVersionWindow::ended);
    // Queued, so that the creator can still set the place keeper and the end-of-program function
    // before the download begins.
    QMetaObject::invokeMethod(this, &NewVersionWindow::begin, Qt::QueuedConnection);
}

void NewVersionWindow::abortPressed()
{
    const NewVersionDownload::State state = download_->state();
    if (state != NewVersionDownload::State::Downloading && state != NewVersionDownload::State::Verifying)
        return;
    if (platform::askYesNo(QStringLiteral("Prenos"), utf8("Ali res želite prekiniti prenos?"),
                           {QStringLiteral("&Da"), QStringLiteral("&Ne")}, 2, this))
        download_->abort();
}

// begun_ lets a direct call and the queued one from the constructor meet without starting twice.
void NewVersionWindow::begin()
{
    if (begun_)
        return;
    begun_ = true;
    if (placeKeeper_)
        platform::ui::restoreWindowPlacement(placed(), *placeKeeper_, QStringLiteral("PrenosNV"),
                                             platform::ui::Sizing::Fixed);
    // While it runs the title names the file being received.
    placed().setWindowTitle(QStringLiteral("Prejemam ") + fileName_ + QStringLiteral(" ..."));
    // A refused start sends no finished(), so ended() will not run; the message and the closing
    // have to happen here.
    if (!download_->start()) {
        platform::showMessage(QStringLiteral(" OPOZORILO"), download_->status(), MessageIcon::Information,
                              {QStringLiteral("Zapri")}, 1, this);
        close();
        return;
    }
    refresh();
}

void NewVersionWindow::refresh()
{
    bar_->setValue(download_->percent());
    percent_->setText(QStringLiteral("%1 %").arg(download_->percent()));
    status_->setText(download_->status());
}

// Inside an MDI area the frame around the widget carries the title and the position. The parent is
// looked up on each call, since it can change after construction.
QWidget& NewVersionWindow::placed()
{
    QWidget* frame = parentWidget();
    return frame && frame->inherits("QMdiSubWindow") ? *frame : *this;
}

// The place is stored only once begin() has restored it; closing earlier would overwrite the kept
// place with the initial one.
void NewVersionWindow::closeEvent(QCloseEvent* event)
{
    if (placeKeeper_ && begun_)
        platform::ui::storeWindowPlacement(placed(), *placeKeeper_, QStringLiteral("PrenosNV"),
                                           platform::ui::Sizing::Fixed);
    QWidget::closeEvent(event);
}

// finished() is emitted from inside run(), so the worker may still be returning; wait() makes sure
// it is done before the file is handed over.
void NewVersionWindow::ended()
{
    download_->wait();
    placed().setWindowTitle(QStringLiteral("    PRENOS ..."));
    refresh();
    if (download_->state() == NewVersionDownload::State::Verified) {
        const platform::ProcessResult result = download_->handOver();
        if (result.outcome == platform::ProcessOutcome::HandedOver) {
            close();
            endProgram_();
            return;
        }
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              utf8(" Programa za namestitev nove verzije ni mogoče zagnati.|| ") + result.errorText,
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, this);
    } else {
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              utf8(" Nova verzija programa ni bila prenesena.|| ") + download_->status(),
                              MessageIcon::Information, {QStringLiteral("Zapri")}, 1, this);
    }
    close();
}

// The configuration is read at each opening, so a changed address applies without restarting the
// program. The window is returned without a parent.
QWidget* startPrenosNV(platform::ui::WindowContext& context)
{
    const auto paths = platform::currentPathMap();
    auto* window = new NewVersionWindow(NewVersionSettings::read(paths->configFile()), paths->dataFolder());
    window->setPlaceKeeper(context.settings);
    return window;
}

}  // namespace shell
