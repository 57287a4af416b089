#include "platform/services/qtmessageservice.h"

#include "platform/services/printermodule.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* kChoiceProperty = "zvChoice";           // a box button's 1-based number
constexpr const char* kOpenBoxesProperty = "zvOpenBoxes";     // boxes blocking an MDI child
constexpr const char* kEnabledBeforeProperty = "zvEnabledBefore";

// The MDI child window that `widget` lies in, or nullptr when its window is a
// top-level one.
QMdiSubWindow* mdiChildOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
    }
    return nullptr;
}

// The frame of an MDI child comes back to the front after a window the child called
// has gone, which the window system tells it a moment later: the area would then bring
// a child of its own choice to the front. The child that called is made the active one
// again once the frame is active (for a short while only: a later activation is the
// user's), unless a window opened meanwhile (the window the call started) is in front.
class ActiveAgainOnReturn : public QObject {
public:
    explicit ActiveAgainOnReturn(QMdiSubWindow& child) : QObject(child.window()), child_(&child)
    {
        for (QMdiSubWindow* open : child.mdiArea()->subWindowList())
            before_.push_back(open);
        child.window()->installEventFilter(this);
        QTimer::singleShot(2000, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            QMetaObject::invokeMethod(
                watched,
                [child = child_, before = before_] {
                    if (!child || !child->isEnabled() || !child->mdiArea())
                        return;
                    QMdiSubWindow* active = child->mdiArea()->activeSubWindow();
                    if (active && !before.contains(active))
                        return;  // opened since: it stays in front
                    child->mdiArea()->setActiveSubWindow(child);
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QMdiSubWindow> child_;
    QList<QPointer<QMdiSubWindow>> before_;
};

// The widget of `child` that takes the focus after `from` in the window's order of
// focus, as a focused widget being disabled passes it on; nullptr when none does.
QWidget* nextFocusIn(QMdiSubWindow& child, QWidget& from)
{
    for (QWidget* w = from.nextInFocusChain(); w && w != &from; w = w->nextInFocusChain()) {
        if (child.isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

// Keeps a window disabled while windows it called are open: the MDI child that a
// dialog belongs to (window modality would block the whole frame with every other MDI
// child; disabling the one child blocks just that window), and the dialog of that
// child which called it (a form under its picker or its message box). The calls are
// counted: the window comes back, in the state it had, when the last one closes, and
// takes the focus back where it had it.
class CallerBlock {
public:
    explicit CallerBlock(QWidget* caller) : caller_(caller)
    {
        const int open = caller->property(kOpenBoxesProperty).toInt();
        if (open == 0) {
            caller->setProperty(kEnabledBeforeProperty, !caller->testAttribute(Qt::WA_ForceDisabled));
            focus_ = caller->focusWidget();  // disabled, the window loses its focus
        }
        caller->setProperty(kOpenBoxesProperty, open + 1);
        caller->setEnabled(false);
        // Disabled, the child has let go of the frame's focus. The frame, activated
        // meanwhile (the window system does so as one call goes before the next one the
        // answer opens is shown, and a click on the frame does), would give the focus to
        // the next widget in its order, in another child, and the focus coming into that
        // child brings it to the front. The area holds the frame's focus instead, so the
        // calling child stays the active one until its calls are over.
        if (auto* child = qobject_cast<QMdiSubWindow*>(caller); child && child->mdiArea()) {
            QWidget* frameFocus = child->window()->focusWidget();
            if (!frameFocus || child->isAncestorOf(frameFocus))
                child->mdiArea()->setFocus(Qt::OtherFocusReason);
        }
    }
    ~CallerBlock()
    {
        if (!caller_)
            return;
        const int open = caller_->property(kOpenBoxesProperty).toInt() - 1;
        caller_->setProperty(kOpenBoxesProperty, open);
        if (open > 0)
            return;
        caller_->setEnabled(caller_->property(kEnabledBeforeProperty).toBool());
        QWidget* focus = focus_;
        if (auto* child = qobject_cast<QMdiSubWindow*>(caller_.data()); child && child->mdiArea()) {
            child->mdiArea()->setActiveSubWindow(child);  // not another child of the frame
            new ActiveAgainOnReturn(*child);
            // The area gives back the focus it held: to the widget that had it, or, when
            // that one was disabled (or went) meanwhile, to the next one of the child.
            if ((!focus || !focus->isEnabled()) && child->window()->focusWidget() == child->mdiArea())
                focus = nextFocusIn(*child, focus ? *focus : *child);
        }
        caller_->window()->activateWindow();
        if (focus && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    }
    CallerBlock(const CallerBlock&) = delete;
    CallerBlock& operator=(const CallerBlock&) = delete;

private:
    QPointer<QWidget> caller_;
    QPointer<QWidget> focus_;
};

// The dialogs open for an MDI child are the frame's (so that disabling the child does
// not disable them too); each is marked with its child and its order of opening.
constexpr const char* kCalledForProperty = "zvCalledFor";
constexpr const char* kCallNumberProperty = "zvCallNumber";
constexpr const char* kProgressProperty = "zvProgress";

// The dialog of `child` opened last and still open: the window that makes the next
// call from the child, or nullptr when the child itself calls.
QDialog* lastCalledFor(QMdiSubWindow* child)
{
    QDialog* last = nullptr;
    for (QDialog* dialog : child->window()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (dialog->isVisible() && !dialog->property(kProgressProperty).toBool() &&
            dialog->property(kCalledForProperty).value<QObject*>() == child &&
            (!last ||
             dialog->property(kCallNumberProperty).toULongLong() > last->property(kCallNumberProperty).toULongLong()))
            last = dialog;
    }
    return last;
}

using DialogFactory = std::function<QDialog*(QWidget* dialogParent)>;
// Called with the finished dialog, or nullptr when it went away unanswered.
using DialogDone = std::function<void(QDialog*)>;

// Opens a dialog (GUI thread) that blocks only the window it belongs to, without
// waiting for it; `done` is called once, when it finishes or goes away.
// `hasOwner` says whether the caller named a window: when that window is already
// gone, nothing is shown.
void openDialog(bool hasOwner, QWidget* owner, const DialogFactory& make, DialogDone done)
{
    if (hasOwner && !owner) {
        done(nullptr);
        return;
    }
    QMdiSubWindow* mdiChild = mdiChildOf(owner);
    // The window that calls: the child's dialog opened last (a form calling its
    // picker), else the child itself.
    QDialog* caller = mdiChild ? lastCalledFor(mdiChild) : nullptr;
    QDialog* dialog = make(mdiChild ? owner->window() : owner);
    dialog->setWindowModality(!owner ? Qt::ApplicationModal : mdiChild ? Qt::NonModal : Qt::WindowModal);

    // The answer is kept until the dialog is gone (the connections below hold `pending`
    // as long as the dialog lives): what the call keeps alive for the dialog, such as a
    // list's declaration, outlives the dialog's own destructor.
    struct Pending {
        DialogDone done;
        std::vector<std::unique_ptr<CallerBlock>> blocks;
        bool answered = false;
    };
    auto pending = std::make_shared<Pending>(Pending{std::move(done), {}, false});
    if (mdiChild) {
        static quint64 calls = 0;
        dialog->setProperty(kCalledForProperty, QVariant::fromValue<QObject*>(mdiChild));
        dialog->setProperty(kCallNumberProperty, ++calls);
        pending->blocks.push_back(std::make_unique<CallerBlock>(mdiChild));
        if (caller)
            pending->blocks.push_back(std::make_unique<CallerBlock>(caller));
        // The window manager keeps a called window above its caller, not merely above
        // the frame: a click on the caller does not bury it.
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent((caller ? static_cast<QWidget*>(caller) : owner->window())->windowHandle());
    }
    auto finish = [pending](QDialog* answered) {
        if (std::exchange(pending->answered, true))
            return;
        while (!pending->blocks.empty())
            pending->blocks.pop_back();  // the caller first, then its MDI child
        if (pending->done)
            pending->done(answered);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, finish] {
        finish(dialog);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [finish] { finish(nullptr); });
    if (mdiChild) {
        // The dialog belongs to the frame, so that disabling the child does not
        // disable it too; it goes when the child's window goes.
        QObject::connect(owner, &QObject::destroyed, dialog, [dialog, finish] {
            finish(nullptr);
            dialog->deleteLater();
        });
    }
    dialog->show();
}

// Shows a dialog for a caller on any thread and returns what `read` takes from the
// finished dialog, or `unanswered` when it went away without an answer.
template <class Result>
Result runDialog(const QPointer<QWidget>& owner, const DialogFactory& make,
                 const std::function<Result(QDialog*)>& read, const Result& unanswered)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return unanswered;
    const bool hasOwner = !owner.isNull();

    if (QThread::currentThread() == app->thread()) {
        // The result lives beyond this call: when the program quits, the loop ends
        // before the dialog answers.
        auto result = std::make_shared<std::optional<Result>>();
        QEventLoop loop;
        openDialog(hasOwner, owner, make,
                   [result, read, unanswered, loop = QPointer<QEventLoop>(&loop)](QDialog* dialog) {
                       *result = dialog ? read(dialog) : unanswered;
                       if (loop)
                           loop->quit();
                   });
        if (!*result)
            loop.exec();
        return result->value_or(unanswered);
    }

    // Another thread: the GUI thread opens the dialog and this thread waits for the
    // answer. When the request or the dialog is dropped unanswered (the program is
    // closing), the last holder of the reply answers `unanswered`.
    class Reply {
    public:
        explicit Reply(Result unanswered) : unanswered_(std::move(unanswered)) {}
        ~Reply() { give(unanswered_); }
        std::future<Result> future() { return promise_.get_future(); }
        void give(const Result& result)
        {
            if (!given_) {
                given_ = true;
                promise_.set_value(result);
            }
        }

    private:
        Result unanswered_;
        std::promise<Result> promise_;
        bool given_ = false;
    };
    auto reply = std::make_shared<Reply>(unanswered);
    std::future<Result> answer = reply->future();
    QMetaObject::invokeMethod(
        app,
        [reply, hasOwner, owner, make, read] {
            openDialog(hasOwner, owner, make, [reply, read](QDialog* dialog) {
                if (dialog)
                    reply->give(read(dialog));
            });
        },
        Qt::QueuedConnection);
    reply.reset();
    return answer.get();
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning:
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt sizes a box by its text and buttons, allowing its title only a little: a long title
// ("Izdelek : 3830000000017 ...") beside a short question would be cut by the window
// manager. The box is made as wide as its title needs each time Qt has sized it.
class TitledMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt sizes the box anew as it is shown and whenever its layout asks.
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            if (const int wanted = widthForTitle(*this, windowTitle()); width() < wanted)
                setFixedSize(wanted, height());
        return handled;
    }
};

QDialog* makeMessageBox(const Message& message, QWidget* parent)
{
    auto* box = new TitledMessageBox(parent);
    // A box without a title shows none (an empty one would show the program's name).
    box->setWindowTitle(message.title.isEmpty() ? QStringLiteral(" ") : message.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(messageDisplayText(message.text));
    box->setIcon(qtIcon(message.icon));
    const QStringList captions = message.captions();
    for (int i = 0; i < captions.size(); ++i) {
        // One role for every button: each platform's button layout then keeps
        // them in the order given.
        QPushButton* button = box->addButton(captions[i], QMessageBox::ActionRole);
        button->setProperty(kChoiceProperty, i + 1);
        if (i + 1 == message.defaultChoice())
            box->setDefaultButton(button);
    }
    return box;
}

int chosenButton(QDialog* dialog)
{
    const QAbstractButton* clicked = static_cast<QMessageBox*>(dialog)->clickedButton();
    return clicked ? clicked->property(kChoiceProperty).toInt() : 0;
}

// The icons and types of a file dialog's rows, told from the names alone. Qt's own
// provider reads the first bytes of a file whose name it does not know ("zadaver.sqlite")
// to tell its type; closing that read drops every lock this process holds on the file, and
// another program or workstation may then take a database's log away while this one still
// writes into it. The dialog must open no file it lists.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder
                                                    : QAbstractFileIconProvider::File);
    }
    using QFileIconProvider::icon;
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Mapa");
        return info.suffix().isEmpty() ? QStringLiteral("Datoteka")
                                       : QStringLiteral("Datoteka %1").arg(info.suffix().toUpper());
    }
};

// A file's time as the file dialog lists it: "17. dec. 2026 10:05".
QString fileDateText(const QLocale& locale, const QDateTime& time)
{
    return locale.toString(time, QStringLiteral("d. MMM yyyy HH:mm"));
}

// The folder a file was last chosen in (this run), where a dialog that names no folder
// starts: the home folder before any.
std::mutex lastChosenFolderMutex;
QString lastChosenFolder;

QString fileStartFolder(const QString& asked)
{
    if (!asked.isEmpty())
        return asked;
    const std::lock_guard lock(lastChosenFolderMutex);
    return lastChosenFolder.isEmpty() ? QDir::homePath() : lastChosenFolder;
}

void rememberChosenFolder(const QString& folder)
{
    const std::lock_guard lock(lastChosenFolderMutex);
    lastChosenFolder = folder;
}

// Widens the detail view's size, type and date columns to what they show in the
// dialog's language (Qt sizes them for short English samples): the widest of the
// heading and a wide sample of the column's text.
void widenFileColumns(QFileDialog& dialog, const QStringList& types)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QLocale locale = dialog.locale();
    QStringList dates;
    for (int month = 1; month <= 12; ++month)
        dates << fileDateText(locale, QDateTime(QDate(2026, month, 28), QTime(23, 58)));
    const QStringList sizes{locale.formattedDataSize(Q_INT64_C(1022) * 1024 * 1024 + 1013 * 1024)};
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 12;
    QHeaderView* header = view->header();
    const std::pair<int, const QStringList*> columns[] = {{1, &sizes}, {2, &types}, {3, &dates}};
    int others = 0;
    for (const auto& [column, samples] : columns) {
        int width = header->sectionSizeHint(column);
        for (const QString& sample : *samples)
            width = std::max(width, view->fontMetrics().horizontalAdvance(sample) + padding);
        header->resizeSection(column, std::max(width, header->sectionSize(column)));
        others += header->sectionSize(column);
    }
    // Once shown, the names take the room the other columns leave, at least twenty
    // characters or so.
    if (view->isVisible())
        header->resizeSection(0, std::max(view->viewport()->width() - others,
                                          view->fontMetrics().averageCharWidth() * 20));
}

// The file dialog's size and date columns in the dialog's locale: Qt's own model writes
// them in the system's locale, which on a station with no language set is English
// ("17 Dec 2024"). The rows keep the model's order and everything else it tells.
class LocaleFileColumns : public QIdentityProxyModel {
public:
    explicit LocaleFileColumns(QWidget* dialog) : QIdentityProxyModel(dialog), dialog_(dialog) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kSizeColumn = 1;
        constexpr int kDateColumn = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale locale = dialog_->locale();
        if (index.column() == kDateColumn)
            return fileDateText(locale, files->lastModified(source));
        if (files->isDir(source))
            return QString();
        return locale.formattedDataSize(files->size(source));
    }

private:
    QWidget* dialog_;
};

QDialog* makeFileDialog(const FileRequest& request, QWidget* parent)
{
    static NameOnlyIconProvider icons;
    // Made on the root folder, which holds no data, and given its icons before it lists the
    // folder asked for.
    auto* dialog = new QFileDialog(parent, request.title, QDir::rootPath(), request.filter);
    dialog->setIconProvider(&icons);
    dialog->setDirectory(fileStartFolder(request.folder));
    // Qt's own dialog, in the program's Slovenian texts: a desktop's dialog speaks the
    // desktop's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLocale(QLocale(QLocale::Slovenian, QLocale::Slovenia));
    dialog->setProxyModel(new LocaleFileColumns(dialog));
    const QStringList types{icons.type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Datoteka XLSX")};
    widenFileColumns(*dialog, types);
    // Again once the dialog is shown: showing it sets the names' column as it was last.
    QTimer::singleShot(0, dialog, [dialog, types] { widenFileColumns(*dialog, types); });
    dialog->setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(request.chooseFolder ? QFileDialog::Directory
                        : request.save ? QFileDialog::AnyFile
                                       : QFileDialog::ExistingFile);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

std::optional<QString> chosenFile(QDialog* dialog)
{
    const QStringList files = static_cast<QFileDialog*>(dialog)->selectedFiles();
    if (dialog->result() != QDialog::Accepted || files.isEmpty())
        return std::nullopt;
    const QFileInfo chosen(files.first());
    rememberChosenFolder(static_cast<QFileDialog*>(dialog)->fileMode() == QFileDialog::Directory ? chosen.absoluteFilePath()
                                                                                           : chosen.absolutePath());
    return files.first();
}

class QtMessageService : public MessageService {
public:
    int show(const Message& message) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            qWarning().noquote() << "Message not shown (no windows):" << message.title << "-" << message.text;
        return runDialog<int>(
            message.parent, [message](QWidget* parent) { return makeMessageBox(message, parent); }, chosenButton, 0);
    }

    std::optional<QString> chooseFile(const FileRequest& request) override
    {
        return runDialog<std::optional<QString>>(
            request.parent, [request](QWidget* parent) { return makeFileDialog(request, parent); }, chosenFile,
            std::nullopt);
    }

    // The dialog works on a printer of its own, read back into a choice: the job that
    // asked builds its own printer from the choice.
    std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) override
    {
        // Cancelled (a named value: GCC takes the copy of a temporary one for a read of
        // an uninitialised choice).
        static const std::optional<PrinterChoice> kNoPrinterChoice;
        QString why;
        const PrinterModule* module = printerModule(&why);
        if (!module) {
            show({QStringLiteral("Tiskanje"), QStringLiteral("Tiskalnikov ni mogoče izbrati: %1").arg(why),
                  MessageIcon::Exclamation, {}, 1, request.parent});
            return std::nullopt;
        }
        PrinterRequest asked = request;
        if (!asked.fileName.isEmpty())
            asked.fileFolder = fileStartFolder(asked.fileFolder);
        return runDialog<std::optional<PrinterChoice>>(
            request.parent, [asked, module](QWidget* parent) { return module->makeDialog(asked, parent); },
            module->dialogChoice, kNoPrinterChoice);
    }
};

}  // namespace

void openWindowDialog(QWidget* owner, const std::function<QDialog*(QWidget* parent)>& make,
                      std::function<void(QDialog*)> done)
{
    openDialog(owner != nullptr, owner, make, std::move(done));
}

int widthForTitle(const QWidget& window, const QString& title)
{
    constexpr int kTitleFrame = 120;  // the frame's icon and buttons beside the title
    QFont bold = window.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleFrame;
    const QScreen* screen = window.screen();
    return screen ? std::min(width, screen->availableGeometry().width()) : width;
}

void markProgressWindow(QDialog* dialog) { dialog->setProperty(kProgressProperty, true); }

MessageService& qtMessageService()
{
    static QtMessageService service;
    return service;
}

}  // namespace platform
