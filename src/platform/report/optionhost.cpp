/*
 * Embeds an option window in a plain widget and turns the dialog's finished signal into either the
 * caller's accepted callback or a close of the host. With a callback, an accepted window leaves
 * closing the host to that callback.
 */
#include "platform/report/optionhost.h"

#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/dialogframe.h"
#include "platform/ui/windowconventions.h"

namespace platform::report {

OptionHost::OptionHost(ui::WindowContext& context, const std::function<OptionWindow*(QWidget* parent)>& make,
                       Accepted accepted)
    : QWidget(nullptr)
{
    // Set before make() runs, because the option window's constructor registers with the context
    // and reads context.window.
    if (!context.window)
        context.window = this;
    auto* layout = new QVBoxLayout(this);
    options_ = make(this);
    setWindowTitle(options_->declaration().title);
    options_->setWindowFlags(Qt::Widget);
    options_->setWindowState(Qt::WindowNoState);
    // The frame keeps the child's place as the option window keeps its own.
    if (options_->declaration().keepsPlace)
        ui::declarePlace(*this, options_->declaration().sizing);
    else
        ui::declareOwnPlace(*this);
    layout->addWidget(options_, 0, Qt::AlignTop | Qt::AlignLeft);
    connect(options_, &QDialog::finished, this, [this, &context, accepted = std::move(accepted)](int result) {
        if (result == QDialog::Accepted && accepted)
            accepted(context, *this);
        else
            closeSoon();
    });
}

void OptionHost::closeSoon()
{
    // The call can come from inside the dialog's finished signal, so the close waits until control
    // is back in the event loop.
    QTimer::singleShot(0, this, [this] { ui::closeWindowOrChild(*this); });
}

void OptionHost::runInstead(ui::WindowContext& context, OptionHost& host)
{
    if (const auto& instead = host.options().declaration().instead)
        instead(context);
    host.closeSoon();
}

}  // namespace platform::report
