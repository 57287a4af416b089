/*
 * Answers message boxes from a prepared queue of numbers and appends each one shown to a log as a
 * JSON line. The constructor fills the queue, then installs the object as the message service; the
 * destructor puts the former service back, so nested services must be destroyed in reverse order.
 * Messages and noted events share one mutex, which covers both the queue and the log file.
 */
#include "platform/services/scriptfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>

namespace platform {

namespace {

std::atomic<FileScriptedMessageService*> installed{nullptr};

}  // namespace

FileScriptedMessageService::FileScriptedMessageService(QString logFile, const QString& answersFile)
    : logFile_(std::move(logFile))
{
    QFile answers(answersFile);
    if (!answersFile.isEmpty() && answers.open(QIODevice::ReadOnly)) {
        // Lines that aren't whole numbers are skipped and don't use up an answer: "1", "", "x",
        // "2" queues 1 and then 2. Trimming drops the \r of a Windows line end.
        for (const QByteArray& line : answers.readAll().split('\n')) {
            bool ok = false;
            const int button = line.trimmed().toInt(&ok);
            if (ok)
                answers_.push_back(button);
        }
    }
    previous_ = MessageService::install(this);
    installed = this;
}

FileScriptedMessageService::~FileScriptedMessageService()
{
    installed = nullptr;
    MessageService::install(previous_);
}

std::unique_ptr<FileScriptedMessageService> FileScriptedMessageService::fromEnvironment()
{
    const QString log = qEnvironmentVariable("ZV_MESSAGE_LOG");
    if (log.isEmpty())
        return nullptr;
    return std::make_unique<FileScriptedMessageService>(log, qEnvironmentVariable("ZV_MESSAGE_ANSWERS"));
}

// Takes no lock itself: show() and note() call it with mutex_ held, which keeps the lines of
// different threads apart. If the log can't be opened, the line is dropped silently.
void FileScriptedMessageService::append(const QByteArray& line)
{
    QFile file(logFile_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

int FileScriptedMessageService::show(const Message& message)
{
    std::lock_guard lock(mutex_);
    int answer = message.defaultChoice();
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    const QJsonObject entry{{QStringLiteral("title"), message.title},
                            {QStringLiteral("text"), message.text},
                            {QStringLiteral("buttons"), QJsonArray::fromStringList(message.captions())},
                            {QStringLiteral("default"), message.defaultChoice()},
                            {QStringLiteral("answer"), answer}};
    append(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    return answer;
}

std::optional<QString> FileScriptedMessageService::chooseFile(const FileRequest& request)
{
    // note() locks mutex_, which isn't recursive, so it must not be held here.
    note(QStringLiteral("file dialog"), request.title);
    return std::nullopt;
}

std::optional<PrinterChoice> FileScriptedMessageService::choosePrinter(const PrinterRequest& request)
{
    note(QStringLiteral("printer dialog"), request.title);
    return std::nullopt;
}

void FileScriptedMessageService::note(const QString& event, const QString& value)
{
    std::lock_guard lock(mutex_);
    const QJsonObject entry{{QStringLiteral("event"), event}, {QStringLiteral("value"), value}};
    append(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

FileScriptedMessageService* installedScriptFile()
{
    return installed.load();
}

}  // namespace platform
