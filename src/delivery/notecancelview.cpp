// The window of NastavZaStornoDobavnice (notecancel.h).

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "delivery/notecancel.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/lookup.h"
#include "platform/ui/placement.h"

namespace delivery {

using platform::ui::displayField;

CancelNoteView::CancelNoteView(std::shared_ptr<CancelNoteWindow> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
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
    grid->addWidget(kindButton, row++, 3);
    documentName_ = displayField(this, 40);
    addLabelledRow(this, grid, row, QStringLiteral("Naziv dokumenta:"), documentName_);
    warehouse_ = displayField(this, 40);
    addLabelledRow(this, grid, row, QStringLiteral("Skladišče:"), warehouse_);
    salesType_ = displayField(this, 4);
    addLabelledRow(this, grid, row, QStringLiteral("Vrsta prodaje:"), salesType_);
    number_ = displayField(this, 10);
    date_ = new QLineEdit(this);
    date_->setMaxLength(10);
    auto* calendar = new QToolButton(this);
    calendar->setText(QStringLiteral("..."));
    calendar->setToolTip(QStringLiteral("Koledar"));
    calendar->setFocusPolicy(Qt::NoFocus);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(number_);
    numberRow->addWidget(date_);
    numberRow->addWidget(calendar);
    addLabelledRow(this, grid, row, QStringLiteral("Štev. in datum nove /storno dobavnice:"), numberRow);
    referent_ = displayField(this, 5);
    referentName_ = nameEntry(this, 30);  // looked up by name
    auto* referentButton = pickerButton(this);
    auto* referentRow = new QHBoxLayout;
    referentRow->addWidget(referentName_);
    referentRow->addWidget(referent_);
    referentRow->addWidget(referentButton);
    addLabelledRow(this, grid, row, QStringLiteral("Dokument izdelal:"), referentRow);
    payment_ = new QButtonGroup(this);
    auto* paymentRow = new QHBoxLayout;
    const std::pair<QString, QString> ways[] = {{QStringLiteral(" Brezgotovinsko"), QStringLiteral("B")},
                                                {QStringLiteral(" Gotovinsko"), QStringLiteral("G")},
                                                {QStringLiteral(" Dobropis"), QStringLiteral("D")}};
    int id = 0;
    for (const auto& [caption, value] : ways) {
        auto* radio = new QRadioButton(caption, this);
        radio->setProperty("value", value);
        payment_->addButton(radio, id++);
        paymentRow->addWidget(radio);
    }
    addLabelledRow(this, grid, row, QStringLiteral("Način plačila"), paymentRow);
    opombe_ = new QLineEdit(this);
    opombe_->setMaxLength(80);
    addLabelledRow(this, grid, row, QStringLiteral("Opombe dokumenta:"), opombe_);

    auto* buttons = new QHBoxLayout;
    const auto [make, cancelButton] = addMakingButtons(buttons, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    CancelNoteWindow* w = window_.get();
    connect(kindButton, &QToolButton::clicked, this, [w] { w->pickKind(); });
    connect(referentButton, &QToolButton::clicked, this, [w] { w->pickReferent(); });
    onDateTyped(
        date_, [w] { return w->date(); }, [w](platform::DayNumber day) { w->setDate(day); });
    onNameTyped(
        kindName_, [w] { return w->kindDescription(); }, [w](const QString& text) { w->typeKindDescription(text); },
        [this] { refresh(); });
    onNameTyped(
        referentName_, [w] { return w->referentName(); }, [w](const QString& text) { w->typeReferentName(text); },
        [this] { refresh(); });
    connect(calendar, &QToolButton::clicked, this, [this, w] {
        platform::ui::openCalendarPopup(date_, date_->text(), makingDatePicture(),
                                        [view = QPointer<CancelNoteView>(this), w](const QString& chosen) {
                                            if (!view || chosen.isEmpty() || !w->isOpen())
                                                return;
                                            view->date_->setText(chosen);
                                            if (const auto day = makingDatePicture().deformatDate(chosen))
                                                w->setDate(*day);
                                        });
    });
    connect(payment_, &QButtonGroup::idClicked, this,
            [this, w](int i) { w->setNacinPlacila(payment_->button(i)->property("value").toString()); });
    connect(opombe_, &QLineEdit::textEdited, this, [w](const QString& text) { w->setOpombe(text); });
    connect(make, &QPushButton::clicked, this, [w] { w->make(); });
    connect(cancelButton, &QPushButton::clicked, this, [w] { w->cancel(); });
    w->changed = [this] { refresh(); };
    w->focus = [this, cancelButton](CancelNoteWindow::Focus f) {
        if (f == CancelNoteWindow::Focus::Kind)
            kindName_->setFocus();
        else if (f == CancelNoteWindow::Focus::Date)
            date_->setFocus();
        else if (f == CancelNoteWindow::Focus::Cancel)
            cancelButton->setFocus();
    };
    w->closed = [this] { accept(); };
    refresh();
}

CancelNoteView::~CancelNoteView()
{
    letGo(*window_);
}

void CancelNoteView::reject() { window_->cancel(); }

void CancelNoteView::refresh()
{
    const CancelNoteWindow& w = *window_;
    kind_->setText(w.kind() ? QString::number(w.kind()) : QString());
    showName(kindName_, w.kindDescription());
    documentName_->setText(w.documentName());
    warehouse_->setText(QString::number(w.warehouse()) + QStringLiteral("  ") + w.warehouseName());
    salesType_->setText(w.salesType() + QStringLiteral("  ") + w.mark());
    number_->setText(w.proposedNumber() ? QString::number(*w.proposedNumber()) : QString());
    showDate(date_, w.date());
    referent_->setText(w.referent() ? QString::number(w.referent()) : QString());
    showName(referentName_, w.referentName());
    for (QAbstractButton* b : payment_->buttons())
        b->setChecked(b->property("value").toString() == w.nacinPlacila());
    if (!opombe_->hasFocus())
        opombe_->setText(w.opombe());
}

}  // namespace delivery
