/*
 * Writes four catalogue tables from the store into container files and uploads files to an FTP
 * server in five steps, from a window that opens its start button to a daily password. The
 * settings are checked before the window is built, and the window then runs one upload at a time
 * on a worker with a data context of its own. All containers must be written and in place before
 * the first step starts; each step then runs alone and reports its outcome before the next. The
 * run knows nothing of widgets: it calls its message and observer callbacks, which the window
 * passes on to the program thread. An abort comes from outside the run and reaches it through a
 * flag and a mutex-guarded pointer to the step under way.
 */
#include "exchange/catalogupload.h"

#include <atomic>
#include <memory>
#include <optional>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/dailypassword.h"
#include "exchange/exchangewindows.h"
#include "exchange/programthread.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/transfercontainer.h"
#include "platform/services/qtmessageservice.h"
#include "platform/services/worker.h"
#include "platform/ui/choicewindow.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/windowconventions.h"
#include "shell/frameicons.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/procedures.h"

namespace exchange {

namespace {

const QString kCatalogWarningTitle = QStringLiteral(" OPOZORILO");
constexpr int kCatalogReadBatch = 2000;  // rows read from the store at once

// The reason of a failed upload, for a person.
QString catalogStepReason(const StepOutcome& o, const FileStep& step)
{
    // The cases are tried in order: a missing local file is named with its path, an abort has a
    // text of its own, and otherwise the step's reason is used, or a general text if it gave none.
    if (o.kind == StepOutcome::Kind::Missing && o.missing == StepOutcome::Side::Local)
        return QStringLiteral("Local file does not exist ") + step.localPath() + u'.';
    if (o.kind == StepOutcome::Kind::Aborted)
        return QStringLiteral("Prenos je bil prekinjen.");
    return o.reason.isEmpty() ? QStringLiteral("Prenos ni uspel.") : o.reason;
}

}  // namespace

QString catalogSettingsProblem(const shell::Globals& g)
{
    const std::pair<bool, const char*> required[] = {{g.FTPDIR.isBlank(), "FTPdir"},
                                                     {g.ARTIKLIFTP.isBlank(), "ArtikliFTP"},
                                                     {g.KARTICEFTP.isBlank(), "KarticeFTP"},
                                                     {g.ZALOGEFTP.isBlank(), "ZalogeFTP"},
                                                     {g.LOKALNIDIR.isBlank(), "LokalniDir"},
                                                     {g.LOKALNIIMENIKZALOGE1.isBlank(), "LokalniImenikZaloge1"},
                                                     {g.LOKALNIIMENIKZALOGE2.isBlank(), "LokalniImenikZaloge2"},
                                                     {g.FTPDIRZALOGE1.isBlank(), "FTPdirZaloge1"},
                                                     {g.FTPDIRZALOGE2.isBlank(), "FTPdirZaloge2"}};
    // The first blank setting in the order of the list is the one reported. With KarticeFTP and
    // ZalogeFTP both blank, the text names KarticeFTP, and the other shows up at the next try.
    for (const auto& [blank, key] : required)
        if (blank)
            return missingSettingText(QString::fromLatin1(key));
    // Reached when no setting is blank; an empty result from here means there is no problem.
    return controlCharacterSettingText(FtpSettings::of(g));
}

CatalogMessage stockUploadEndMessage(bool completed)
{
    // run() passes whether the step completed, so a failed step gets the "aborted" text just as an
    // interrupted one does.
    return completed ? CatalogMessage{QStringLiteral("Upload complete."), QStringLiteral("Prenos podatkov je končan."),
                                      platform::MessageIcon::Exclamation, QStringLiteral("OK")}
                     : CatalogMessage{QStringLiteral("Upload aborted."),
                                      QStringLiteral("Prenos podatkov zalog je bil prekinjen."),
                                      platform::MessageIcon::Exclamation, QStringLiteral("OK")};
}

const std::vector<CatalogFile>& catalogFiles()
{
    // The order is relied on: writeCatalogContainers() uses one position for the entry here, the
    // opened file, the table handle and the prepared container. The label also names the file in
    // the data context and becomes the container's identity.
    static const std::vector<CatalogFile> files = {
        {QStringLiteral("ARTIKLI"), QStringLiteral("artikli.tps")},
        {QStringLiteral("SFGRUPE"), QStringLiteral("sfgrupe.tps")},
        {QStringLiteral("SFPODGRU"), QStringLiteral("sfpodgru.tps")},
        {QStringLiteral("ZALOGA"), QStringLiteral("zaloga.tps")},
    };
    return files;
}

const std::vector<CatalogUploadStep>& catalogUploadSteps()
{
    // Steps run in this order. The procedure name is the key by which run() finds the file member,
    // and it uses the result without a test, so a name added here must be known to fileMember().
    static const std::vector<CatalogUploadStep> steps = {
        {QStringLiteral("PrenosArtiklovNaFTP"), QStringLiteral(" PRENOS IZDELKOV NI BIL USPEŠEN !")},
        {QStringLiteral("PrenosKarticNaFTP"), QStringLiteral(" PRENOS KARTIC ZVESTOBE NI BIL USPEŠEN !")},
        {QStringLiteral("PrenosGrupNaFTP"), QStringLiteral("Prenos podatkov skupin izdelkov je bil prekinjen ...")},
        {QStringLiteral("PrenosPodGrupNaFTP"), QStringLiteral("Prenos podatkov podskupin je bil prekinjen ...")},
        {kPrenosZalogGorFTP, QStringLiteral(" PRENOS ZALOG NI BIL USPEŠEN !")},
    };
    return steps;
}

ContainersWritten writeCatalogContainers(platform::data::DataContext& data, const QString& folder,
                                         const std::function<void(const QString& label)>& written)
{
    using platform::data::FileAccess;
    using platform::data::Report;
    using platform::data::Status;
    ContainersWritten result;
    const auto failed = [&](const QString& file, const QString& reason) {
        result.ok = false;
        result.file = file;
        result.reason = reason;
        return result;
    };
    // A result names a file, so a failure that concerns the whole folder is reported against the
    // first one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return failed(catalogFiles().front().name, QStringLiteral("mape \"%1\" ni").arg(folder));

    // The files opened before the read: no database is attached inside it.
    std::vector<FileAccess*> files;
    // The list holds plain pointers, so leaving the function closes nothing by itself; each exit
    // from here until the containers are installed has to call this.
    const auto closeAll = [&files] {
        for (FileAccess* f : files)
            (void)f->close(Report::Quiet);  // read only: nothing to lose
        files.clear();
    };
    for (const CatalogFile& c : catalogFiles()) {
        FileAccess* f = data.file(c.label);
        if (!f || f->open(Report::Quiet) != Status::Ok) {
            // The error text is taken before closeAll(), whose calls could replace the last error.
            // The file that failed is not in the list yet.
            const QString reason = f ? f->lastError().errorText() : c.label;
            closeAll();
            return failed(c.name, reason);
        }
        files.push_back(f);
    }
    // Each file's table on the context's connection, read straight in the form the store
    // keeps (the container takes that form): no record buffer, no conversion per value.
    platform::data::FileError connectError;
    platform::data::StoreConnection* conn = data.connection(&connectError);
    std::vector<int> tables;
    // Without a connection the loop does not run at all, and the count check below reports the
    // first file with the connection's error.
    for (std::size_t i = 0; conn && i < files.size(); ++i) {
        const platform::data::TablePlace place = platform::data::tablePlace(files[i]->name());
        const auto opened = conn->openTable(place.folder, files[i]->record().layout().tableSpec(place.table));
        if (!opened) {
            connectError = conn->lastError();
            break;
        }
        tables.push_back(opened->handle);
    }
    // The number of opened tables is also the position of the one that failed: if two opened and
    // the third did not, the size is 2 and entry 2, sfpodgru.tps, is named.
    if (tables.size() != files.size()) {
        closeAll();
        return failed(catalogFiles()[tables.size()].name, connectError.errorText());
    }

    // Holds containers that are finished but not yet under their final names; a failure in a later
    // table returns before any of them has been installed.
    std::vector<platform::data::PreparedContainer> prepared;
    {
        // One scope spans the reading of all four tables instead of one scope for each, so
        // articles, groups and stock are read together.
        platform::data::DataContext::ReadScope read(data);
        if (!read.ok()) {
            closeAll();
            return failed(catalogFiles().front().name, read.error().errorText());
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            const CatalogFile& c = catalogFiles()[i];
            FileAccess& f = *files[i];
            const QString target = QDir(folder).filePath(c.name);
            platform::data::ContainerWriter writer(target, f.record().layout().tableSpec(c.label));
            // In the order of adding, a batch at a time.
            platform::data::SeekRequest request;
            // A table of 4500 rows comes in batches of 2000, 2000 and 500, and the short one ends
            // the loop. With exactly 4000 rows, a third read returns none and ends it too.
            request.limit = kCatalogReadBatch;
            std::vector<platform::data::Row> rows;
            bool readOk = true;
            while (writer.ok()) {
                // A failed read is noted apart from the writer's state, so the message below takes
                // its reason from the side that failed.
                if (!conn->seek(tables[i], request, rows)) {
                    readOk = false;
                    break;
                }
                // A refused row leaves just this inner loop; the writer's state is tested again by
                // the outer loop's condition and by the check after it.
                for (const platform::data::Row& row : rows)
                    if (!writer.add(row.values))
                        break;
                // This must come before rows.back(), because the last batch can be empty.
                if (int(rows.size()) < request.limit)
                    break;
                // From the second batch on, reading goes on after the last row received, so rows
                // are neither repeated nor left out at the seam.
                request.from = platform::data::SeekFrom::AfterRow;
                request.rowId = rows.back().id;
            }
            if (!writer.ok() || !readOk) {
                const QString reason = readOk ? writer.error().errorText() : conn->lastError().errorText();
                closeAll();
                return failed(c.name, reason);
            }
            platform::data::ContainerDocument doc;
            doc.identity = c.label;
            // The line count comes from the writer, so it is filled in after the last row has been
            // added.
            doc.lines = writer.rows();
            doc.formatVersion = platform::data::kContainerFormatVersion;
            doc.writtenMs = QDateTime::currentMSecsSinceEpoch();
            platform::data::FileError e;
            auto done = writer.finish(doc, &e);
            if (!done) {
                closeAll();
                return failed(c.name, e.errorText());
            }
            prepared.push_back(std::move(*done));
            // Tells that the container has been written, which is before it is put into place.
            if (written)
                written(c.label);
        }
    }
    closeAll();
    // All four written: now into place, one rename each.
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        platform::data::FileError e;
        // A failed install ends the work at that file: if zaloga.tps fails, the three before it
        // have already been replaced.
        if (!prepared[i].install(&e))
            return failed(catalogFiles()[i].name, e.errorText());
    }
    result.ok = true;
    return result;
}

// --- the run ----------------------------------------------------------------------------------

CatalogUpload::CatalogUpload(FtpSettings settings, const QString& localFolder)
    : settings_(std::move(settings)), localFolder_(platform::currentPathMap()->toLocal(platform::clipped(localFolder)))
{
    // The settings keep the folder as it was configured, while localFolder_ holds the same folder
    // mapped to a path on this machine; the containers and the steps use the mapped one.
    settings_.localFolder = platform::clipped(localFolder);
}

void CatalogUpload::show(const CatalogMessage& m)
{
    // Without a callback the message is shown directly from the calling thread, so a caller that
    // runs this on a worker has to set `say`.
    if (say)
        say(m);
    else
        platform::showMessage(m.title, m.text, m.icon, {m.button}, 1);
}

void CatalogUpload::abort()
{
    // The flag stops the loop in run() before its next step, and the call on running_ interrupts
    // the step under way. The lock keeps that step alive during the call, since run() clears the
    // pointer under the same mutex before the step is destroyed.
    aborted_ = true;
    const std::lock_guard lock(mutex_);
    if (running_)
        running_->abort();
}

bool CatalogUpload::serverTakesTheLogin(const FileMember& member)
{
    // The folder where the login lands: reached, the failure was the folder's or the file's.
    FtpFolder login(settings_, QString());
    const platform::TransferResult r = login.size(member.file);
    // A file reported missing still counts as a yes: the server had to accept the login to be able
    // to answer.
    return r.completed() || r.missing;
}

CatalogRunResult CatalogUpload::run(platform::data::DataContext& data)
{
    CatalogRunResult result;
    aborted_ = false;
    result.containers = writeCatalogContainers(data, localFolder_, containerWritten);
    if (!result.containers.ok) {
        show({kCatalogWarningTitle,
              catalogtexts::kNotWritten + u'|' + QDir(localFolder_).filePath(result.containers.file) +
                  QStringLiteral(": ") + result.containers.reason,
              platform::MessageIcon::Exclamation, QStringLiteral("ZAPRI")});
        // Skips all the steps, but not the closing message, which is shown at the end of any run.
        result.stopped = true;
    }
    for (std::size_t i = 0; !result.stopped && i < catalogUploadSteps().size(); ++i) {
        const CatalogUploadStep& s = catalogUploadSteps()[i];
        const FileMember& member = *fileMember(s.procedure);
        // Writing the containers does not look at the flag, so an abort given meanwhile takes
        // effect here, before the first step.
        if (aborted_) {
            result.stopped = true;
            break;
        }
        // The step lives for one turn of the loop, and running_ points to it only between the two
        // locked blocks.
        FileStep step(member, settings_, localFolder_);
        {
            const std::lock_guard lock(mutex_);
            running_ = &step;
        }
        if (observer.started)
            observer.started(member);
        StepOutcome o = step.run(observer.progress, observer.connected);
        {
            const std::lock_guard lock(mutex_);
            running_ = nullptr;
        }
        // Interrupting a transfer can make it end as a plain failure, so it is relabelled to give
        // the right text and stop the run. A step that completed in spite of the abort stays
        // completed.
        if (aborted_ && !o.completed())
            o.kind = StepOutcome::Kind::Aborted;
        // Comes before the messages below, so the observer can take the step's window away first.
        if (observer.ended)
            observer.ended(member, o);
        result.outcomes.push_back(o);
        // If such a step fails, both this message and the warning below are shown.
        if (member.messages)  // the stock upload says its end itself
            show(stockUploadEndMessage(o.completed()));
        if (o.completed())
            continue;
        // A missing local file is reported and the next step still runs. The server is asked about
        // its login just after a failure, since that is another exchange with it. The run counts
        // as stopped only if steps were left out: ending at index 1 gives 2 < 5, true, but at
        // index 4 it gives 5 < 5, false.
        show({kCatalogWarningTitle, s.warning + u'|' + catalogStepReason(o, step), platform::MessageIcon::Exclamation,
              QStringLiteral("ZAPRI")});
        // A server that takes no login (refused, unreachable) takes no later file either.
        if (o.kind == StepOutcome::Kind::Aborted ||
            (o.kind == StepOutcome::Kind::Failed && !serverTakesTheLogin(member)))
            result.stopped = i + 1 < catalogUploadSteps().size();
    }
    show({catalogtexts::kEndTitle, catalogtexts::kEnd, platform::MessageIcon::Information, QStringLiteral(" ZAPRI")});
    return result;
}

// --- the window -------------------------------------------------------------------------------

namespace {

shell::AccessPassword catalogWord(platform::ui::WindowContext& context)
{
    // The settings may be null, and then the word can be built from the default alone.
    if (context.settings)
        return readDailyWord(*context.settings, kDostopIzdelkiFTPHashKey, kDostopIzdelkiFTPDefault);
    return shell::AccessPassword::fromPassword(kDostopIzdelkiFTPDefault);
}

// The window goes from password to run and back: a right entry shows the continue button,
// proceed() starts a run, and finished() frees the controls again. Widgets belong to the program
// thread, so what the worker reports reaches them through onProgramThread() or a StepWindowLink.
class CatalogUploadWindow : public platform::ui::ChoiceWindow {
public:
    explicit CatalogUploadWindow(platform::ui::WindowContext& context)
        : ChoiceWindow(context), password_(catalogWord(context), platform::today())
    {
        setObjectName(kPrenosPodatkovNaFTPInfo);
        setWindowTitle(catalogtexts::kTitle);
        platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
        auto* column = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("picture"));
        // The picture of the toolbar button that starts it.
        const QIcon icon = shell::frame::icon(shell::MainFrame::ButtonFtp);
        if (!icon.isNull())
            picture->setPixmap(icon.pixmap(48, 48));
        top->addWidget(picture, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        for (const char* line : {"Podatki izdelkov in skupin (šifranti) bodo preneseni na FTP strežnik",
                                 "in na voljo poslovalnicam za prevzem.",
                                 "Preneseni bodo tudi podatki zalog za vpogled v ostalih poslovalnicah",
                                 "in vsi podatki internih kartic zvestobe."})
            lines->addWidget(new QLabel(QString::fromUtf8(line), this));
        top->addLayout(lines, 1);
        column->addLayout(top);
        auto* grid = new QGridLayout;
        // Shows the date held by the password object, not a fresh one, so a window left open past
        // midnight still shows the day its password is for.
        auto* date = new QLabel(platform::Picture::parse(u"@D6.").format(qlonglong{password_.date()}).trimmed(), this);
        date->setFocusPolicy(Qt::NoFocus);
        platform::ui::addCaptioned(*grid, 0, QStringLiteral("Datum:"), date);
        entry_ = new QLineEdit(this);
        entry_->setObjectName(QStringLiteral("LOC:GESLOFTP"));
        entry_->setMaxLength(DailyPassword::kEntryLength);
        entry_->setEchoMode(QLineEdit::Password);
        entry_->setToolTip(catalogtexts::kPasswordTip);
        platform::ui::addCaptioned(*grid, 1, QStringLiteral("Geslo za prenos podatkov:"), entry_);
        column->addLayout(grid);
        const platform::ui::ConfirmButtons buttons =
            platform::ui::addConfirmButtons(*this, *column, QStringLiteral(" NADALJUJ"), QStringLiteral("  ZAPRI"));
        continue_ = buttons.confirm;
        continue_->setObjectName(QStringLiteral("continue"));
        close_ = buttons.cancel;
        close_->setObjectName(QStringLiteral("close"));
        column->addStretch(1);
        connect(entry_, &QLineEdit::editingFinished, this, [this] { entryConfirmed(); });
        connect(continue_, &QPushButton::clicked, this, [this] { proceed(); });
        connect(close_, &QPushButton::clicked, this, [this] { platform::ui::closeWindowOrChild(*this); });
        // Enter presses the button that has the focus.
        continue_->installEventFilter(this);
        close_->installEventFilter(this);
        // Needs the entry and both buttons to exist; as no password has been confirmed yet, it
        // hides the continue button from the start.
        showState();
        entry_->setFocus();
    }

    bool isRunning() const { return running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (platform::ui::pressButtonOnEnter(watched, event))
            return true;
        return ChoiceWindow::eventFilter(watched, event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (running_) {
            // The run stops first; its end closes the window.
            closeWhenDone_ = true;
            // The close is refused for now, and finished() repeats it because closeWhenDone_ is
            // set; a further close in the meantime just asks for the abort again.
            if (upload_)
                upload_->abort();
            event->ignore();
            return;
        }
        ChoiceWindow::closeEvent(event);
    }

private:
    void entryConfirmed()
    {
        // Judged anew at each confirmation, so changing a right password to a wrong one hides the
        // button again.
        passwordRight_ = password_.accepts(entry_->text());
        showState();
        // Once the key that confirmed the entry is done: Enter, which goes on to the
        // control after the entry, would press the button that has the focus, or take
        // the focus past a wrong password.
        if (continue_->isEnabled())
            QMetaObject::invokeMethod(
                continue_, [this] { continue_->setFocus(); }, Qt::QueuedConnection);
        else if (!running_)
            QMetaObject::invokeMethod(
                entry_, [this] { entry_->setFocus(); }, Qt::QueuedConnection);
    }

    void showState()
    {
        continue_->setVisible(passwordRight_);
        // During a run the button stays visible but cannot be pressed, and the entry is locked so
        // that the password cannot change under it.
        continue_->setEnabled(passwordRight_ && !running_);
        entry_->setEnabled(!running_);
    }

    void proceed()
    {
        // Guards against a second press as well as a call without a right password, so at most one
        // run exists for a window.
        if (running_ || !passwordRight_)
            return;
        running_ = true;
        showState();
        // The settings are read once, at the press, so changes made to them during the run do not
        // reach it. The window and the worker's task share ownership, and the upload lasts as long
        // as either needs it.
        auto upload = std::make_shared<CatalogUpload>(FtpSettings::of(shell::globals()),
                                                      platform::clipped(shell::globals().LOKALNIDIR.text()));
        upload_ = upload;
        QPointer<CatalogUploadWindow> self(this);
        platform::ui::WindowContext* context = &context_;
        // A slot shared by all the observer callbacks, whose content changes with each step: the
        // callbacks are set once, before the run, while the link to the step's window is made anew
        // each time.
        auto link = std::make_shared<std::shared_ptr<StepWindowLink>>();
        auto linkMutex = std::make_shared<std::mutex>();
        // Returns a copy taken under the lock, so the link stays alive for the caller even if the
        // step ends and the slot is emptied meanwhile.
        const auto current = [link, linkMutex] {
            const std::lock_guard lock(*linkMutex);
            return *link;
        };
        upload->say = [self](const CatalogMessage& m) {
            // The QPointer is read once the call has arrived on the program thread; if the window
            // has gone by then, the message is shown without a parent.
            onProgramThread([self, m] { platform::showMessage(m.title, m.text, m.icon, {m.button}, 1, self.data()); });
        };
        // A shared_ptr captured here would make the upload own itself, and it would not be freed.
        CatalogUpload* u = upload.get();  // the observer lives in it
        upload->observer.started = [self, context, link, linkMutex, u](const FileMember& m) {
            // The link is put into the slot before its window is opened on the program thread, so
            // progress that comes early already finds the link of this step.
            auto opened = std::make_shared<StepWindowLink>();
            {
                const std::lock_guard lock(*linkMutex);
                *link = opened;
            }
            onProgramThread([self, context, opened, m, u] {
                if (self)
                    opened->open(*context, m, [u] { u->abort(); });
            });
        };
        upload->observer.connected = [current] {
            if (auto l = current())
                l->post([](StepWindow& w) { w.setConnected(); });
        };
        upload->observer.progress = [current](std::int64_t done, std::int64_t total) {
            if (auto l = current())
                l->progress(done, total);
        };
        upload->observer.ended = [link, linkMutex](const FileMember&, const StepOutcome&) {
            // Moving the link out empties the slot, so late progress finds nothing to report to.
            // The wait is done outside the lock, where it cannot hold up the other callbacks.
            std::shared_ptr<StepWindowLink> l;
            {
                const std::lock_guard lock(*linkMutex);
                l = std::move(*link);
            }
            // Queued before any message of the step: its window closes first, and the run
            // goes on once it has (after an abort question still open there).
            if (l) {
                l->post([](StepWindow& w) { w.end(); });
                l->waitClosed();
            }
        };
        // The environment and the work scope are fetched here, on the program thread; the worker
        // builds its own data context from them and leaves the window's alone.
        platform::data::DataEnvironment& env = context_.data().environment();
        std::shared_ptr<platform::data::WorkScope> scope = context_.data().workScope();
        platform::runOnWorker(
            this,
            [upload, &env, scope] {
                // Built inside the task, so it is made and destroyed on the worker. The result of
                // the run is dropped because its messages have already told the user each outcome.
                platform::data::DataContext own(env, scope);
                (void)upload->run(own);
            },
            [this] { finished(); });
    }

    void finished()
    {
        // Has to be cleared before the close below, since closeEvent() refuses to close while it
        // is set.
        running_ = false;
        upload_.reset();
        showState();
        if (closeWhenDone_) {
            platform::ui::closeWindowOrChild(*this);
            return;
        }
        // The continue button was disabled during the run and could not keep the focus, so it goes
        // to the close button, which Enter then presses.
        close_->setFocus();
    }

    DailyPassword password_;
    QLineEdit* entry_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* close_ = nullptr;
    bool passwordRight_ = false;
    bool running_ = false;
    bool closeWhenDone_ = false;
    // Set only while a run is on; closeEvent() uses it to pass on the abort.
    std::shared_ptr<CatalogUpload> upload_;
};

}  // namespace

QWidget* startPrenosPodatkovNaFTPInfo(platform::ui::WindowContext& context)
{
    // Reset ahead of the settings check, so a refused opening does not leave an earlier request or
    // response in the context either.
    context.zahtevaOkna = platform::ui::Request::None;
    context.odzivOkna = platform::ui::Response::None;
    if (const QString problem = catalogSettingsProblem(shell::globals()); !problem.isEmpty()) {
        platform::showMessage(kCatalogWarningTitle, problem, platform::MessageIcon::Exclamation,
                              {QStringLiteral("ZAPRI")}, 1, context.window);
        // No window is made in this case; the user has already been told which setting is the
        // cause.
        return nullptr;
    }
    return new CatalogUploadWindow(context);
}

void installCatalogUpload()
{
    shell::installEntryProcedure(kPrenosPodatkovNaFTPInfo, startPrenosPodatkovNaFTPInfo);
}

}  // namespace exchange
