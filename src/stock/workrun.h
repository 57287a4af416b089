#pragma once
// A pass of a stock window in a work scope of its own (the run's own work files, so that
// two runs never mix their rows) with its progress window, and what its end shows: a
// list over the work files, a message. The runs of the FIFO card, the supplier's stock
// and the stock reconstruction are made of it. A run belongs to the caller's window and
// goes with it (its pass cancelled and waited for); otherwise it deletes itself once it
// has finished. What the pass's work uses of the run it holds shared, so that it outlives
// the run.

#include <memory>

#include <QObject>
#include <QVariantMap>

#include "platform/report/pass.h"
#include "platform/report/reportrun.h"
#include "platform/services/messages.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

namespace stock {

class WorkRun : public QObject {
    Q_OBJECT

public:
    ~WorkRun() override;
    // Starts the pass and opens its progress window over the caller's window.
    void start();
    platform::report::PassController& pass() { return *pass_; }

signals:
    void listOpened();
    void ended();

protected:
    // The work context is named `procedure`; it and the pass get `values`.
    WorkRun(platform::ui::WindowContext& caller, const QVariantMap& values, const QString& procedure);
    // The pass over the work context, made once by the run's constructor.
    void setPass(const platform::report::ProcessProcedure& procedure);
    // Once the pass has ended.
    virtual void passEnded() = 0;
    // Whether the pass completed; after a cancel "|Report was canceled!|" was shown first.
    bool completed(platform::MessageIcon cancelIcon);
    // Opens `list` over the work context; the run finishes once it has closed.
    void openList(platform::ui::ListDeclaration list);
    // Says that the run has ended and deletes it.
    virtual void finish();

    platform::ui::WindowContext& caller_;
    const QVariantMap values_;
    std::unique_ptr<platform::ui::WindowContext> work_;

private:
    std::unique_ptr<platform::report::PassController> pass_;
    platform::ui::ListDeclaration list_;
};

}  // namespace stock
