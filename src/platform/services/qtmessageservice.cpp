#include "platform/services/qtmessageservice.h"

#include "platform/services/printermodule.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <utility>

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

// Keeps an MDI child disabled while boxes that belong to it are open. Window
// modality would block the whole frame with every other MDI child; disabling
// the one child blocks just that window. The boxes of one child are counted:
// the child comes back, in the state it had, when the last one closes.
class MdiChildBlock {
public:
    explicit MdiChildBlock(QMdiSubWindow* child) : child_(child)
    {
        const int open = child->property(kOpenBoxesProperty).toInt();
        if (open == 0)
            child->setProperty(kEnabledBeforeProperty, !child->testAttribute(Qt::WA_ForceDisabled));
        child->setProperty(kOpenBoxesProperty, open + 1);
        child->setEnabled(false);
    }
    ~MdiChildBlock()
    {
        if (!child_)
            return;
        const int open = child_->property(kOpenBoxesProperty).toInt() - 1;
        child_->setProperty(kOpenBoxesProperty, open);
        if (open == 0)
            child_->setEnabled(child_->property(kEnabledBeforeProperty).toBool());
    }
    MdiChildBlock(const MdiChildBlock&) = delete;
    MdiChildBlock& operator=(const MdiChildBlock&) = delete;

private:
    QPointer<QMdiSubWindow> child_;
};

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
    QDialog* dialog = make(mdiChild ? owner->window() : owner);
    dialog->setWindowModality(!owner ? Qt::ApplicationModal : mdiChild ? Qt::NonModal : Qt::WindowModal);

    struct Pending {
        DialogDone done;
        std::unique_ptr<MdiChildBlock> block;
    };
    auto pending = std::make_shared<Pending>(
        Pending{std::move(done), mdiChild ? std::make_unique<MdiChildBlock>(mdiChild) : nullptr});
    auto finish = [pending](QDialog* answered) {
        if (!pending->done)
            return;
        DialogDone done = std::exchange(pending->done, nullptr);
        pending->block.reset();
        done(answered);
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

QDialog* makeMessageBox(const Message& message, QWidget* parent)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(message.title);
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

QDialog* makeFileDialog(const FileRequest& request, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, request.title, request.folder, request.filter);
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
        QString why;
        const PrinterModule* module = printerModule(&why);
        if (!module) {
            show({QStringLiteral("Tiskanje"), QStringLiteral("Tiskalnikov ni mogoče izbrati: %1").arg(why),
                  MessageIcon::Exclamation, {}, 1, request.parent});
            return std::nullopt;
        }
        return runDialog<std::optional<PrinterChoice>>(
            request.parent, [request, module](QWidget* parent) { return module->makeDialog(request, parent); },
            module->dialogChoice, std::nullopt);
    }
};

}  // namespace

void openWindowDialog(QWidget* owner, const std::function<QDialog*(QWidget* parent)>& make,
                      std::function<void(QDialog*)> done)
{
    openDialog(owner != nullptr, owner, make, std::move(done));
}

MessageService& qtMessageService()
{
    static QtMessageService service;
    return service;
}

}  // namespace platform
