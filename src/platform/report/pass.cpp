#include "platform/report/pass.h"

#include <algorithm>

#include "platform/data/filemessages.h"
#include "platform/services/errorreporter.h"

namespace platform::report {

ProgressTexts ProgressTexts::report()
{
    ProgressTexts t;
    t.title = QStringLiteral("Napredovanje...");
    return t;
}

ProgressTexts ProgressTexts::process(QString userText)
{
    ProgressTexts t;
    t.title = QStringLiteral("Processing Records");
    t.userText = std::move(userText);
    return t;
}

const QVariantMap& PassControl::values() const { return controller_.values_; }

bool PassControl::cancelled() const { return controller_.cancelled_.load(); }

void PassControl::progress(qint64 done, qint64 total)
{
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    if (controller_.percent_.exchange(percent) != percent)
        emit controller_.progressChanged();
}

void PassControl::setUserText(const QString& text)
{
    {
        std::lock_guard lock(controller_.mutex_);
        if (controller_.userText_ == text)
            return;
        controller_.userText_ = text;
    }
    emit controller_.progressChanged();
}

PassController::PassController(data::DataContext& caller, QString procedure, ProgressTexts texts, PassWork work,
                               QVariantMap values, QWidget* window, QObject* parent)
    : PassController(caller.environment(), caller.workScope(), std::move(procedure), std::move(texts), std::move(work),
                     std::move(values), window, parent)
{
}

PassController::PassController(data::DataEnvironment& environment, std::shared_ptr<data::WorkScope> scope,
                               QString procedure, ProgressTexts texts, PassWork work, QVariantMap values,
                               QWidget* window, QObject* parent)
    : QObject(parent),
      environment_(environment),
      scope_(std::move(scope)),
      procedure_(std::move(procedure)),
      texts_(std::move(texts)),
      work_(std::move(work)),
      values_(std::move(values)),
      window_(window),
      userText_(texts_.userText)
{
}

PassController::~PassController()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void PassController::start()
{
    if (started_)
        return;
    started_ = true;
    worker_ = std::thread([this] { run(); });
}

void PassController::run()
{
    PassOutcome result;
    {
        ProcedureScope scope(procedure_, window_.data());
        data::DataContext context(environment_, scope_);
        std::optional<data::DataContext::ReadScope> reads;
        if (reads_ == PassReads::OneState)
            reads.emplace(context);
        PassControl control(*this, context);
        if (reads && !reads->ok()) {
            data::showFileMessage(data::FileMessage::FileAccessError, {procedure_, reads->error().errorText(), {}, {}});
            result = PassOutcome::Failed;
        } else {
            result = work_(control);
        }
        // The work files' rows written inside the read are kept at its end.
        if (reads && reads->ok() && !reads->end() && result == PassOutcome::Completed) {
            data::showFileMessage(data::FileMessage::InsertError, {procedure_, reads->error().errorText(), {}, {}});
            result = PassOutcome::Failed;
        }
    }
    {
        std::lock_guard lock(mutex_);
        outcome_ = result;
    }
    ended_ = true;
    emit finished();
}

void PassController::cancel() { cancelled_ = true; }

std::optional<PassOutcome> PassController::wait()
{
    if (worker_.joinable())
        worker_.join();
    return outcome();
}

std::optional<PassOutcome> PassController::outcome() const
{
    std::lock_guard lock(mutex_);
    return outcome_;
}

QString PassController::userText() const
{
    std::lock_guard lock(mutex_);
    return userText_;
}

}  // namespace platform::report
