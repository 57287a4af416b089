/*
 * Builds the window from a declaration: the declared object is opened first, then strip, list and
 * footer are laid out from its callbacks. Two paths end it. A list that finishes posts a close to
 * the window or its MDI child, and the close event then ends the context's windows before the
 * declared close runs. One flag, set as closing begins, keeps the two paths from starting each
 * other again.
 */
#include "platform/ui/listwindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/listview.h"
#include "platform/ui/windowconventions.h"

namespace platform::ui {

ListWindow::ListWindow(WindowContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    // A context that already has a window keeps it; only a window that registered itself here
    // clears the pointer in the destructor.
    if (!context.window) {
        context.window = this;
        ownsWindow_ = true;
    }
}

ListWindow::~ListWindow()
{
    // The views go before the lists they show.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    object_.reset();
    if (ownsWindow_)
        context_.window = nullptr;
}

ListView* ListWindow::build(ListWindowDeclaration declaration)
{
    setWindowTitle(declaration.title);
    // Must come before the strip and list callbacks, which may read what it opened; on false
    // nothing is built and closeEvent skips the teardown.
    opened_ = declaration.open();
    if (!opened_)
        return nullptr;
    close_ = std::move(declaration.close);
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    const bool right = declaration.strip && addDisplayRow(this, *strip, declaration.strip());
    QButtonGroup* group = nullptr;
    if (const auto& choice = declaration.choice) {
        auto* box = new QGroupBox(choice->caption, this);
        box->setToolTip(choice->tip);
        auto* options = new QHBoxLayout(box);
        group = new QButtonGroup(box);
        const int current = choice->current();
        for (const auto& [value, caption] : choice->options) {
            auto* radio = new QRadioButton(caption, box);
            radio->setChecked(value == current);
            // The option's value serves as the button's id, so a click hands it straight to
            // choose. Avoid -1, for which Qt assigns an id of its own.
            group->addButton(radio, value);
            options->addWidget(radio);
            choices_.push_back(radio);
        }
        strip->addWidget(box);
    }
    if (declaration.stripWidgets)
        declaration.stripWidgets(*strip);
    if (!right)
        strip->addStretch(1);
    layout->addLayout(strip);
    view_ = new ListView(declaration.list(), this);
    layout->addWidget(view_, 1);
    if (!declaration.list().declaration().keepsPosition)
        declareOwnPlace(*this);  // the frame keeps no place for it
    if (!declaration.footer.empty()) {
        auto* footer = new QHBoxLayout;
        if (!addDisplayRow(this, *footer, declaration.footer))
            footer->addStretch(1);
        layout->addLayout(footer);
    }
    if (group)
        connect(group, &QButtonGroup::idClicked, this, [this, choose = std::move(declaration.choice->choose)](int id) {
            choose(id);
            view_->table()->setFocus();
        });
    view_->finished = [this](Response) {
        if (ending_)
            return;
        QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
        // Queued so that the list's own call returns before the window closes; dropped if w is
        // destroyed first.
        QTimer::singleShot(0, w, [w] { w->close(); });
    };
    return view_;
}

QLabel* ListWindow::field(const QString& name) const
{
    return findChild<QLabel*>(name);
}

void ListWindow::closeEvent(QCloseEvent* event)
{
    if (!ending_ && opened_) {
        // Set before closeWindows, so a list finishing during it posts no second close.
        ending_ = true;
        context_.closeWindows();  // the forms and pickers it called, then the list
        if (close_)
            close_();
    }
    QWidget::closeEvent(event);
}

}  // namespace platform::ui
