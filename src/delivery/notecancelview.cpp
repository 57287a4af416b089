// The window of NastavZaStornoDobavnice (notecancel.h).

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "delivery/notecancel.h"
#include "platform/core/text.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/pickerhandback.h"

namespace delivery {

using platform::ui::displayField;

// Builds the rows from the top down, then the wiring, and fills the fields last. The order
// matters: follow and the event filter take widgets that must exist by then, and refresh writes to
// nearly all of them.
CancelNoteView::CancelNoteView(std::shared_ptr<CancelNoteWindow> window, QWidget* parent)
    : MakingView(std::move(window), parent)
{
    setObjectName(cancel::kProcedure);
    setWindowTitle(cancel::kTitle);
    auto* grid = new QGridLayout;
    int row = 0;
    auto* kindButton = pickerButton(this);
    kindButton->setToolTip(QStringLiteral("Mouse Look Up Button"));
    kind_ = displayField(this, 3);
    kindName_ = nameEntry(this, 40);  // the kind typed by its description
    grid->addWidget(new QLabel(QStringLiteral("Opis dokumenta:"), this), row, 0);
    grid->addWidget(kindName_, row, 1);
    grid->addWidget(kind_, row, 2);
    // The first three widgets share row 0; the row++ in this fourth call still places the button
    // in row 0 and leaves row at 1 for what follows.
    grid->addWidget(kindButton, row++, 3);
    documentName_ = addDocumentNameRow(this, grid, row);
    warehouse_ = displayField(this, 40);
    addLabelledRow(this, grid, row, QStringLiteral("Skladišče:"), warehouse_);
    newDocument_.add(this, grid, row, QStringLiteral("Štev. in datum nove /storno dobavnice:"));
    newDocument_.calendar->setToolTip(QStringLiteral("Koledar"));
    referent_ = displayField(this, 5);
    referentName_ = nameEntry(this, 30);
    auto* referentButton = pickerButton(this);
    auto* referentRow = new QHBoxLayout;
    referentRow->addWidget(referentName_);
    referentRow->addWidget(referent_);
    referentRow->addWidget(referentButton);
    addLabelledRow(this, grid, row, QStringLiteral("Dokument izdelal:"), referentRow);
    payment_ = new QButtonGroup(this);
    auto* paymentRow = new QHBoxLayout;
    // The caption is only what the user reads. The letter is kept on the button as its "value"
    // property, handed to the window on a click and compared again in refresh.
    const std::pair<QString, QString> ways[] = {{QStringLiteral(" Brezgotovinsko"), QStringLiteral("B")},
                                                {QStringLiteral(" Gotovinsko"), QStringLiteral("G")},
                                                {QStringLiteral(" Dobropis"), QStringLiteral("D")}};
    int id = 0;
    for (const auto& [caption, value] : ways) {
        auto* radio = new QRadioButton(caption, this);
        radio->setProperty("value", value);
        // Explicit ids from 0 up let the click handler find the button by id: a click on the
        // second one sends 1, and button(1) carries "G".
        payment_->addButton(radio, id++);
        paymentRow->addWidget(radio);
    }
    addLabelledRow(this, grid, row, QStringLiteral("Način plačila"), paymentRow);
    remark_ = addRemarkRow(this, grid, row);

    auto* buttons = new QHBoxLayout;
    const MakingButtons making = addMakingButtons(buttons, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    CancelNoteWindow* w = window_.get();
    // A pick or a cancel gives the focus back to the name picked for.
    connect(kindButton, &QToolButton::clicked, this, [this, w] {
        platform::ui::callPicker(*kindName_, {}, [w](platform::ui::Continuation back) { w->pickKind(std::move(back)); },
                                 {});
    });
    connect(referentButton, &QToolButton::clicked, this, [this, w] {
        platform::ui::callPicker(*referentName_, {},
                                 [w](platform::ui::Continuation back) { w->pickReferent(std::move(back)); }, {});
    });
    // The typed description goes to the window first; refresh then reads the kind and the
    // warehouse back from it, so the fields show what the window made of the text.
    onNameTyped(
        kindName_, [w] { return w->kindDescription(); }, [w](const QString& text) { w->typeKindDescription(text); },
        [this] { refresh(); });
    // idClicked comes from a click, not from setChecked, so refresh can check a button without
    // writing the payment way back to the window.
    connect(payment_, &QButtonGroup::idClicked, this,
            [this, w](int i) { w->setNacinPlacila(payment_->button(i)->property("value").toString()); });
    follow(making, {{CancelFocus::Kind, kindName_}, {CancelFocus::Date, newDocument_.date}});
    // Without this filter eventFilter would not see the focus reach the name, and reachReferent
    // would not be called.
    referentName_->installEventFilter(this);
    refresh();
}

// Only watches and does not swallow the event: the base class still gets it and decides on the
// return value, also for other watched widgets.
bool CancelNoteView::eventFilter(QObject* watched, QEvent* event)
{
    // Not when the window only comes back to the field (the warning's own box closing).
    if (watched == referentName_ && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab or a mouse click into the field passes this test; a closing pop-up menu that hands
        // the focus back does not.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            window_->reachReferent();
    }
    return MakingView::eventFilter(watched, event);
}

void CancelNoteView::refresh()
{
    const CancelNoteWindow& w = *window_;
    // Kind 0 means none is chosen and shows as an empty field instead of "0"; the referent below
    // is treated the same way.
    kind_->setText(w.kind() ? QString::number(w.kind()) : QString());
    showName(kindName_, w.kindDescription());
    // Number and name share one field with two spaces between them: warehouse 3 named "A" shows as
    // "3  A".
    warehouse_->setText(QString::number(w.warehouse()) + QStringLiteral("  ") + w.warehouseName());
    showNewDocument();
    referent_->setText(w.referent() ? QString::number(w.referent()) : QString());
    // The group is exclusive, so checking the matching button unchecks the former one, whichever
    // order the loop meets them in.
    for (QAbstractButton* b : payment_->buttons())
        b->setChecked(b->property("value").toString() == w.nacinPlacila());
}

}  // namespace delivery
