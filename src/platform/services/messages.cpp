/*
 * Routes message boxes and dialog requests to one installed service, and provides a scripted
 * service that answers without a user. showMessage() and askYesNo() go through
 * MessageService::current(), which falls back to the Qt service while none is installed.
 * ScriptedMessageService installs itself when constructed and puts the former service back when
 * destroyed, so nested ones must go in reverse order. Its queues and records share one mutex.
 */
#include "platform/services/messages.h"

#include "platform/services/qtmessageservice.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<MessageService*> installedService{nullptr};

}  // namespace

QStringList Message::captions() const
{
    return buttons.isEmpty() ? QStringList{QStringLiteral("V redu")} : buttons;
}

int Message::defaultChoice() const
{
    // Checked against captions(), not buttons: with no buttons given there is one caption, so a
    // default of 2 becomes 1.
    return defaultButton >= 1 && defaultButton <= captions().size() ? defaultButton : 1;
}

MessageService& MessageService::current()
{
    // Read once into a local, so an install() on another thread cannot turn it null between the
    // test and the use. The pointer is not owned: whoever installs a service keeps it alive while
    // it may be called.
    MessageService* service = installedService.load();
    return service ? *service : qtMessageService();
}

MessageService* MessageService::install(MessageService* service)
{
    MessageService* previous = installedService.exchange(service);
    // Null is reported as the Qt service, so the result can be handed straight back to install().
    return previous ? previous : &qtMessageService();
}

QString messageDisplayText(const QString& text)
{
    QString display = text;
    display.replace(u'|', u'\n');
    return display;
}

int showMessage(const QString& title, const QString& text, MessageIcon icon, const QStringList& buttons,
                int defaultButton, QWidget* parent)
{
    return MessageService::current().show(Message{title, text, icon, buttons, defaultButton, parent});
}

bool askYesNo(const QString& title, const QString& text, const QStringList& buttons, int defaultButton,
              QWidget* parent)
{
    // Filled in here because an empty list passed on would become the single button "V redu".
    const QStringList captions = buttons.isEmpty() ? QStringList{QStringLiteral("Yes"), QStringLiteral("No")} : buttons;
    // Only the first button counts as yes; 0, a box closed without a choice, reads as no.
    return showMessage(title, text, MessageIcon::Question, captions, defaultButton, parent) == 1;
}

ScriptedMessageService::ScriptedMessageService() : previous_(MessageService::install(this)) {}

ScriptedMessageService::~ScriptedMessageService() { MessageService::install(previous_); }

void ScriptedMessageService::answer(int button)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(button);
}

void ScriptedMessageService::answerFile(std::optional<QString> f)
{
    std::lock_guard lock(mutex_);
    fileAnswers_.push_back(std::move(f));
}

void ScriptedMessageService::answerPrinter(std::optional<PrinterChoice> p)
{
    std::lock_guard lock(mutex_);
    printerAnswers_.push_back(std::move(p));
}

std::vector<Message> ScriptedMessageService::shown() const
{
    std::lock_guard lock(mutex_);
    // Copied under the lock, so the caller's list stays the same while other threads go on asking.
    return shown_;
}

std::vector<int> ScriptedMessageService::results() const
{
    std::lock_guard lock(mutex_);
    return results_;
}

int ScriptedMessageService::unscriptedCount() const
{
    std::lock_guard lock(mutex_);
    return unscripted_;
}

bool ScriptedMessageService::allAnswersUsed() const
{
    std::lock_guard lock(mutex_);
    return answers_.empty() && fileAnswers_.empty() && printerAnswers_.empty();
}

std::vector<FileRequest> ScriptedMessageService::fileRequests() const
{
    std::lock_guard lock(mutex_);
    return fileRequests_;
}

std::vector<PrinterRequest> ScriptedMessageService::printerRequests() const
{
    std::lock_guard lock(mutex_);
    return printerRequests_;
}

void ScriptedMessageService::clear()
{
    // The service stays installed and previous_ is kept; only the queues, the records and the
    // count are reset.
    std::lock_guard lock(mutex_);
    answers_.clear();
    fileAnswers_.clear();
    printerAnswers_.clear();
    printerRequests_.clear();
    shown_.clear();
    results_.clear();
    unscripted_ = 0;
    fileRequests_.clear();
}

int ScriptedMessageService::show(const Message& message)
{
    std::lock_guard lock(mutex_);
    int result = message.defaultChoice();
    if (answers_.empty()) {
        ++unscripted_;
    } else {
        // A queued answer is returned unchecked against the captions, so 0 can play a box that was
        // closed.
        result = answers_.front();
        answers_.pop_front();
    }
    // Both lists grow under the same lock, so results_[i] is the answer to shown_[i].
    shown_.push_back(message);
    results_.push_back(result);
    return result;
}

std::optional<QString> ScriptedMessageService::chooseFile(const FileRequest& request)
{
    std::lock_guard lock(mutex_);
    // Recorded before an answer is looked for, so a request without one is listed too; unlike in
    // show(), it does not raise unscripted_.
    fileRequests_.push_back(request);
    std::optional<QString> file;
    if (!fileAnswers_.empty()) {
        // A queued nullopt is used up here and gives the same result as an empty queue: a
        // cancelled dialog.
        file.swap(fileAnswers_.front());
        fileAnswers_.pop_front();
    }
    return file;
}

std::optional<PrinterChoice> ScriptedMessageService::choosePrinter(const PrinterRequest& request)
{
    std::lock_guard lock(mutex_);
    printerRequests_.push_back(request);
    std::optional<PrinterChoice> choice;
    if (!printerAnswers_.empty()) {
        choice.swap(printerAnswers_.front());
        printerAnswers_.pop_front();
    }
    return choice;
}

}  // namespace platform
