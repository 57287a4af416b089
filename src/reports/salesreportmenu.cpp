/*
 * Shows a column of buttons whose report actions each open an option window in the context the
 * menu was given. They go through open(), which first copies the program's shared period into the
 * context's values and copies the period back when the window answers, so successive windows
 * propose the same dates. A button's caption doubles as its object name, by which button() finds
 * it. Installing the menu registers its start function under the procedure name that callers use.
 */
#include "reports/salesreportmenu.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "invoices/invoicelistactions.h"
#include "reports/customeroverview.h"
#include "reports/declarations.h"
#include "reports/periodsales.h"
#include "reports/salesreportkeys.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace reports {

using platform::report::OptionWindowDeclaration;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {
const QString kTitle = QStringLiteral(" IZPISI DOKUMENTOV PRODAJE");
}

OknoMenuIzpRacuniWindow::OknoMenuIzpRacuniWindow(WindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    // A window already set in the context is kept; the menu enters itself when there is none.
    if (!context.window)
        context.window = this;
    setObjectName(invoices::ReportsMenuCall::kProcedure);
    setWindowTitle(kTitle);
    constexpr int kTitleFrame = 110;  // the frame's icon and buttons beside the title, which shows whole
    setMinimumWidth(fontMetrics().horizontalAdvance(kTitle) + kTitleFrame);
    auto* column = new QVBoxLayout(this);
    // The event filter set here is what makes Enter work on the button. A null action leaves the
    // click without a handler, and the returned pointer lets the caller connect its own.
    auto add = [this, column](const QString& caption, void (OknoMenuIzpRacuniWindow::*action)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->installEventFilter(this);
        if (action)
            connect(b, &QPushButton::clicked, this, action);
        column->addWidget(b);
        return b;
    };
    add(QStringLiteral("Izjava"), &OknoMenuIzpRacuniWindow::izjava);
    add(QStringLiteral("Kratkoročna izjava"), &OknoMenuIzpRacuniWindow::kratkoroIzjava);
    add(QStringLiteral("Pregled po kupcu"), &OknoMenuIzpRacuniWindow::pregledPoKupcu);
    add(QStringLiteral("Minimalna zaloga"), nullptr);  // has no action
    add(QStringLiteral("Prodaja za obdobje"), &OknoMenuIzpRacuniWindow::prodajaObdobje);
    QPushButton* cancel = add(QStringLiteral("Prekliči"), nullptr);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Inside an MDI frame the frame is what gets closed, otherwise the menu itself. The close
        // waits for the event loop, when the click has been handled; with w as the timer's context
        // it is dropped if w is gone by then.
        QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
        QTimer::singleShot(0, w, [w] { w->close(); });
    });
    column->addStretch();
}

QPushButton* OknoMenuIzpRacuniWindow::button(const QString& caption) const
{
    // Null when no button has this caption.
    return findChild<QPushButton*>(caption);
}

bool OknoMenuIzpRacuniWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {  // Enter presses the button that has the focus
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (auto* b = qobject_cast<QPushButton*>(watched); b && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            b->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OknoMenuIzpRacuniWindow::open(OptionWindowDeclaration declaration)
{
    // The shared proposals as they are now; the invoice stays as the menu was started.
    shell::Globals& g = shell::globals();
    context_.values[key::OdDatuma] = qlonglong{g.OdDatuma};
    context_.values[key::DoDatuma] = qlonglong{g.DoDatuma};
    // Started or cancelled, the dates stay for the next window.
    platform::report::openOptionWindow(context_, std::move(declaration), [this, menu = QPointer(this)](Response) {
        // The answer can come after the menu is destroyed. context_ is a member of the menu, so
        // nothing may be touched then.
        if (!menu)
            return;
        shell::Globals& shared = shell::globals();
        shared.OdDatuma = static_cast<platform::DayNumber>(context_.values.value(key::OdDatuma).toLongLong());
        shared.DoDatuma = static_cast<platform::DayNumber>(context_.values.value(key::DoDatuma).toLongLong());
    });
}

void OknoMenuIzpRacuniWindow::izjava() { open(oknoIzjavaOptions()); }

void OknoMenuIzpRacuniWindow::kratkoroIzjava() { open(oknoKratkoroIzjavaOptions()); }

void OknoMenuIzpRacuniWindow::pregledPoKupcu() { open(oknoPregledPoKupcuOptions()); }

void OknoMenuIzpRacuniWindow::prodajaObdobje() { open(oknoProdajaObdobjeOptions()); }

QWidget* startOknoMenuIzpRacuni(WindowContext& context) { return new OknoMenuIzpRacuniWindow(context); }

void installSalesReportMenu()
{
    shell::installEntryProcedure(invoices::ReportsMenuCall::kProcedure, &startOknoMenuIzpRacuni);
}

}  // namespace reports
