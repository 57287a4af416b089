#pragma once
// The message service of a program that tests start from outside (offscreen): the
// answers come from a file and what was shown goes to another, so that no box waits
// for a person.
//
//   ZV_MESSAGE_LOG=<file>      every message is appended as one JSON line:
//                              {"title", "text", "buttons": [...], "default", "answer"};
//                              other events of the run as {"event", "value"}
//   ZV_MESSAGE_ANSWERS=<file>  the buttons to press, one number a line, in order; a
//                              message without one gets its default button
// File and printer dialogs are cancelled. Each line is written and closed at once, so
// the log of a program that was killed holds everything shown before.

#include "platform/services/messages.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>

namespace platform {

class FileScriptedMessageService final : public MessageService {
public:
    FileScriptedMessageService(QString logFile, const QString& answersFile);
    ~FileScriptedMessageService() override;
    FileScriptedMessageService(const FileScriptedMessageService&) = delete;
    FileScriptedMessageService& operator=(const FileScriptedMessageService&) = delete;

    // Installed when ZV_MESSAGE_LOG is set; nothing otherwise.
    static std::unique_ptr<FileScriptedMessageService> fromEnvironment();

    int show(const Message& message) override;
    std::optional<QString> chooseFile(const FileRequest& request) override;
    std::optional<PrinterChoice> choosePrinter(const PrinterRequest& request) override;

    // An event of the run for the log (the main frame shown, with its caption).
    void note(const QString& event, const QString& value);

private:
    void append(const QByteArray& line);

    std::mutex mutex_;
    QString logFile_;
    std::deque<int> answers_;
    MessageService* previous_ = nullptr;
};

// The service installed from the environment, when there is one.
FileScriptedMessageService* installedScriptFile();

}  // namespace platform
