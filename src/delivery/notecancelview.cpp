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

namespace {

const platform::Picture& cancelDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(QStringLiteral("@d06."));
    return p;
}

}  // namespace

CancelNoteView::CancelNoteView(std::shared_ptr<CancelNoteWindow> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
    setWindowTitle(cancel::kTitle);
    auto* grid = new QGridLayout;
    int row = 0;
    auto* kindButton = new QToolButton(this);
    kindButton->setArrowType(Qt::DownArrow);
    kindButton->setToolTip(QStringLiteral("Mouse Look Up Button"));
    kind_ = displayField(this, 3);
    kindName_ = new QLineEdit(this);  // the kind typed by its description
    kindName_->setMaxLength(40);
    kindName_->setToolTip(platform::ui::LookupField::kNameTip);
    grid->addWidget(new QLabel(QStringLiteral("Opis dokumenta:"), this), row, 0);
    grid->addWidget(kindName_, row, 1);
    grid->addWidget(kind_, row, 2);
    grid->addWidget(kindButton, row++, 3);
    documentName_ = displayField(this, 40);
    grid->addWidget(new QLabel(QStringLiteral("Naziv dokumenta:"), this), row, 0);
    grid->addWidget(documentName_, row++, 1);
    warehouse_ = displayField(this, 40);
    grid->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), row, 0);
    grid->addWidget(warehouse_, row++, 1);
    salesType_ = displayField(this, 4);
    grid->addWidget(new QLabel(QStringLiteral("Vrsta prodaje:"), this), row, 0);
    grid->addWidget(salesType_, row++, 1);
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
    grid->addWidget(new QLabel(QStringLiteral("Štev. in datum nove /storno dobavnice:"), this), row, 0);
    grid->addLayout(numberRow, row++, 1);
    referent_ = displayField(this, 5);
    referentName_ = new QLineEdit(this);  // looked up by name
    referentName_->setMaxLength(30);
    referentName_->setToolTip(platform::ui::LookupField::kNameTip);
    auto* referentButton = new QToolButton(this);
    referentButton->setArrowType(Qt::DownArrow);
    auto* referentRow = new QHBoxLayout;
    referentRow->addWidget(referentName_);
    referentRow->addWidget(referent_);
    referentRow->addWidget(referentButton);
    grid->addWidget(new QLabel(QStringLiteral("Dokument izdelal:"), this), row, 0);
    grid->addLayout(referentRow, row++, 1);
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
    grid->addWidget(new QLabel(QStringLiteral("Način plačila"), this), row, 0);
    grid->addLayout(paymentRow, row++, 1);
    opombe_ = new QLineEdit(this);
    opombe_->setMaxLength(80);
    grid->addWidget(new QLabel(QStringLiteral("Opombe dokumenta:"), this), row, 0);
    grid->addWidget(opombe_, row++, 1);

    auto* make = new QPushButton(QStringLiteral("IZDELAJ"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("PREKLIČI"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(make);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    CancelNoteWindow* w = window_.get();
    connect(kindButton, &QToolButton::clicked, this, [w] { w->pickKind(); });
    connect(referentButton, &QToolButton::clicked, this, [w] { w->pickReferent(); });
    connect(date_, &QLineEdit::editingFinished, this, [this, w] {
        if (const auto day = cancelDatePicture().deformatDate(date_->text()); day && *day != w->date())
            w->setDate(*day);
    });
    connect(kindName_, &QLineEdit::editingFinished, this, [this, w] {
        if (kindName_->isModified() && kindName_->text().trimmed() != w->kindDescription().trimmed())
            w->typeKindDescription(kindName_->text());
        kindName_->setModified(false);
        refresh();
    });
    connect(referentName_, &QLineEdit::editingFinished, this, [this, w] {
        if (referentName_->isModified() && referentName_->text().trimmed() != w->referentName().trimmed())
            w->typeReferentName(referentName_->text());
        referentName_->setModified(false);
        refresh();
    });
    connect(calendar, &QToolButton::clicked, this, [this, w] {
        platform::ui::openCalendarPopup(date_, date_->text(), cancelDatePicture(),
                                        [view = QPointer<CancelNoteView>(this), w](const QString& chosen) {
                                            if (!view || chosen.isEmpty() || !w->isOpen())
                                                return;
                                            view->date_->setText(chosen);
                                            if (const auto day = cancelDatePicture().deformatDate(chosen))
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
    window_->changed = nullptr;
    window_->focus = nullptr;
    window_->closed = nullptr;
    window_->cancel();
}

void CancelNoteView::reject() { window_->cancel(); }

void CancelNoteView::refresh()
{
    const CancelNoteWindow& w = *window_;
    kind_->setText(w.kind() ? QString::number(w.kind()) : QString());
    if (!kindName_->hasFocus() || !kindName_->isModified())
        kindName_->setText(platform::clipped(w.kindDescription()));
    documentName_->setText(w.documentName());
    warehouse_->setText(QString::number(w.warehouse()) + QStringLiteral("  ") + w.warehouseName());
    salesType_->setText(w.salesType() + QStringLiteral("  ") + w.mark());
    number_->setText(w.proposedNumber() ? QString::number(*w.proposedNumber()) : QString());
    if (!date_->hasFocus())
        date_->setText(cancelDatePicture().format(static_cast<long long>(w.date())).trimmed());
    referent_->setText(w.referent() ? QString::number(w.referent()) : QString());
    if (!referentName_->hasFocus() || !referentName_->isModified())
        referentName_->setText(platform::clipped(w.referentName()));
    for (QAbstractButton* b : payment_->buttons())
        b->setChecked(b->property("value").toString() == w.nacinPlacila());
    if (!opombe_->hasFocus())
        opombe_->setText(w.opombe());
}

}  // namespace delivery
