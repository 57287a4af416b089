#pragma once
// Every message box, question, file or printer dialog of the program goes
// through the message service. The program installs the Qt one; tests install
// a scripted one that answers from a list and records what was shown.
//
// Message text follows the old convention: "|" breaks a line, "||" leaves an
// empty line.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question, Exclamation };

struct Message {
    QString title;
    QString text;              // with "|" line breaks
    MessageIcon icon = MessageIcon::None;
    QStringList buttons;       // captions in order, e.g. {"Da", "Ne"}; empty = {"V redu"}
    int defaultButton = 1;     // 1-based
    QWidget* parent = nullptr; // the window the box belongs to (blocks only that window)
};

// A file dialog request (open or save).
struct FileRequest {
    QString title;
    QString folder;            // start folder
    QString fileName;          // proposed name
    QString filter;            // "PDF (*.pdf)"
    bool save = false;
    QWidget* parent = nullptr;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Returns the 1-based number of the chosen button; 0 when the box was closed
    // without a choice.
    virtual int show(const Message& message) = 0;
    // The chosen file, or nothing when cancelled.
    virtual std::optional<QString> chooseFile(const FileRequest& request) = 0;

    // The service in use (a Qt one by default).
    static MessageService& current();
    // Installs a service (tests); returns the previous one. nullptr restores the Qt one.
    static MessageService* install(MessageService* service);
};

// Converts "|"-separated text into display lines ("a||b" -> "a\n\nb").
QString messageDisplayText(const QString& text);

// Shortcuts over MessageService::current().
int showMessage(const QString& title, const QString& text, MessageIcon icon = MessageIcon::Information,
                const QStringList& buttons = {}, int defaultButton = 1, QWidget* parent = nullptr);
// A yes/no question with the buttons given ({"Yes","No"} when empty); true for the first.
bool askYesNo(const QString& title, const QString& text, const QStringList& buttons = {},
              int defaultButton = 1, QWidget* parent = nullptr);

// The tests' service: answers from a queue (button numbers, files) and records every message.
class ScriptedMessageService : public MessageService {
public:
    ScriptedMessageService();            // installs itself
    ~ScriptedMessageService() override;  // restores the previous service

    void answer(int button);                    // next show() returns this
    void answerFile(std::optional<QString> f);  // next chooseFile() returns this
    // With no queued answer show() returns the default button and chooseFile() nothing.

    const std::vector<Message>& shown() const { return shown_; }
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    void clear();

    int show(const Message& message) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;

private:
    MessageService* previous_ = nullptr;
    std::vector<int> answers_;
    std::vector<std::optional<QString>> fileAnswers_;
    std::vector<Message> shown_;
    std::vector<FileRequest> fileRequests_;
};

}  // namespace platform
