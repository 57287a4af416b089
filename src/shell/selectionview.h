#pragma once
// The window of a document selection (IzborDokumSkladisca...): the transaction kind and
// the warehouse by code, each with its description and a lookup button, the document
// name and the warehouse type, "NAPREJ" and "PREKLIČI". One design over the selection
// windows' headless classes (shell::DocumentSelection, documentselection.h), which give it:
//     open(), kind(), kindDescription(), kindTitle(), warehouse(), warehouseName(),
//     warehouseType(), kindFocused(), typeKind(), typeWarehouse(), pickWarehouse(),
//     proceed(), cancel(), and the callbacks changed, focus (Focus::Kind or
//     Focus::Warehouse) and closed;
// a selection that also has stepKind() / stepWarehouse() moves with Up and Down on the
// codes, and one with warehouseFocused() runs it when the user arrives on the warehouse.
//
// The kind code opens the kind picker whenever the user arrives on it (Tab, a click, a
// shortcut, the window's opening); Alt+Down opens the code's picker; Enter moves on as
// Tab does; a code typed and not yet left counts when "NAPREJ" is pressed.

#include <cstdint>
#include <memory>

#include <QFocusEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/choicewindow.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/lookup.h"
#include "platform/ui/windowcontext.h"

namespace shell {

namespace selectionwidgets {

inline QLineEdit* codeEdit(int digits, const QString& tip, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QIntValidator(0, digits == 2 ? 99 : 999, edit));
    edit->setMaxLength(digits);
    edit->setToolTip(tip);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'9')) + 12);
    return edit;
}

// The selection windows' display fields are half as wide as their character count.
inline QLabel* display(int characters, QWidget* parent)
{
    return platform::ui::displayField(parent, characters, {.width = platform::ui::DisplayWidth::HalfCharacters});
}

inline QPushButton* lookupButton(const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(platform::ui::LookupField::kButtonTip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace selectionwidgets

template <class Selection>
class SelectionView : public platform::ui::ChoiceWindow {
public:
    // `lookupCaption`: the caption of the two lookup buttons; the confirm and cancel
    // buttons are "NAPREJ" and "PREKLIČI" unless captioned otherwise.
    SelectionView(platform::ui::WindowContext& context, const QString& title, const QString& lookupCaption,
                  QWidget* parent = nullptr, const QString& proceedCaption = QStringLiteral("NAPREJ"),
                  const QString& cancelCaption = QStringLiteral("PREKLIČI"))
        : ChoiceWindow(context), selection_(std::make_unique<Selection>(context))
    {
        using namespace selectionwidgets;
        if (parent)
            setParent(parent);
        setWindowTitle(title);
        auto* grid = new QGridLayout;
        kind_ = codeEdit(2, QStringLiteral("Vrsta prometa - transakcije v trgovini"), this);
        kindDescription_ = display(40, this);
        kindTitle_ = display(40, this);
        kindTitle_->setToolTip(QStringLiteral("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)"));
        warehouse_ = codeEdit(3, QStringLiteral("Šifra skladišča, v katerem so izdelki"), this);
        warehouseName_ = display(60, this);
        warehouseType_ = display(20, this);
        auto* kindButton = lookupButton(lookupCaption, this);
        auto* warehouseButton = lookupButton(lookupCaption, this);

        grid->addWidget(new QLabel(QStringLiteral("Vrsta prometa:"), this), 0, 0);
        grid->addWidget(kind_, 0, 1);
        grid->addWidget(kindDescription_, 0, 2);
        grid->addWidget(kindButton, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Naziv dokumenta:"), this), 1, 0);
        grid->addWidget(kindTitle_, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), 2, 0);
        grid->addWidget(warehouse_, 2, 1);
        grid->addWidget(warehouseName_, 2, 2);
        grid->addWidget(warehouseButton, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("Tip skladišča:"), this), 3, 0);
        grid->addWidget(warehouseType_, 3, 2);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        const platform::ui::ConfirmButtons buttons =
            platform::ui::addConfirmButtons(*this, *layout, proceedCaption, cancelCaption);
        proceed_ = buttons.confirm;
        QPushButton* cancel = buttons.cancel;

        Selection& s = *selection_;
        s.changed = [this] { refresh(); };
        s.focus = [this](typename Selection::Focus f) {
            QLineEdit* target = f == Selection::Focus::Kind ? kind_ : warehouse_;
            // Back on the kind the picker opens again, as any arrival on the field does.
            QTimer::singleShot(0, target, [target] { target->setFocus(Qt::TabFocusReason); });
        };
        s.closed = [this] {
            QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
            QTimer::singleShot(0, w, [w] { w->close(); });
        };
        kind_->installEventFilter(this);
        warehouse_->installEventFilter(this);
        proceed_->installEventFilter(this);
        connect(kind_, &QLineEdit::editingFinished, this, [this] { takeTypedKind(); });
        connect(warehouse_, &QLineEdit::editingFinished, this, [this] { takeTypedWarehouse(); });
        connect(kindButton, &QPushButton::clicked, this, [this] { selection_->kindFocused(); });
        connect(warehouseButton, &QPushButton::clicked, this, [this] { selection_->pickWarehouse(); });
        connect(proceed_, &QPushButton::clicked, this, [this] {
            takeTypedKind();
            takeTypedWarehouse();
            selection_->proceed();
        });
        connect(cancel, &QPushButton::clicked, this, [this] { selection_->cancel(); });
        opened_ = s.open();
        refresh();
    }
    ~SelectionView() override
    {
        selection_->changed = nullptr;
        selection_->focus = nullptr;
        selection_->closed = nullptr;
    }

    Selection& selection() { return *selection_; }
    bool opened() const { return opened_; }
    QLineEdit* kindField() const { return kind_; }
    QLineEdit* warehouseField() const { return warehouse_; }
    QPushButton* proceedButton() const { return proceed_; }

protected:
    void showEvent(QShowEvent* event) override
    {
        ChoiceWindow::showEvent(event);
        if (shown_)
            return;
        shown_ = true;
        // The window opens on the kind code, which opens the picker: also when the code got
        // the focus with the window's activation (no arrival of the user's follows), or
        // gets it only when the window becomes active.
        opening_ = true;
        QTimer::singleShot(0, kind_, [this] {
            if (kind_->hasFocus() && opening_) {
                opening_ = false;
                selection_->kindFocused();
            } else {
                kind_->setFocus(Qt::TabFocusReason);
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // Arrivals by the user (Tab, a click, a shortcut), not the focus coming back when
            // a picker or message box closes.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool opening = opening_ && watched == kind_;
            if (watched == kind_)
                opening_ = false;
            const bool arrived = opening || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                 reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
            if (arrived && watched == kind_)
                QTimer::singleShot(0, this, [this] { selection_->kindFocused(); });
            else if (arrived && (watched == warehouse_ || watched == proceed_))
                takeTypedKind();
            if constexpr (requires(Selection& s) { s.warehouseFocused(); }) {
                if (arrived && watched == warehouse_)
                    QTimer::singleShot(0, this, [this] { selection_->warehouseFocused(); });
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier && watched != proceed_) {
                watched == kind_ ? selection_->kindFocused() : selection_->pickWarehouse();
                return true;
            }
            if constexpr (requires(Selection& s) { s.stepKind(true); s.stepWarehouse(true); }) {
                if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                    (watched == kind_ || watched == warehouse_)) {
                    const bool backward = key->key() == Qt::Key_Up;
                    watched == kind_ ? selection_->stepKind(backward) : selection_->stepWarehouse(backward);
                    return true;
                }
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != proceed_) {
                focusNextChild();
                return true;
            }
        }
        return ChoiceWindow::eventFilter(watched, event);
    }

private:
    void takeTypedKind()
    {
        if (kind_->isModified())
            selection_->typeKind(static_cast<std::uint16_t>(kind_->text().toUInt()));
        kind_->setModified(false);
    }
    void takeTypedWarehouse()
    {
        if (warehouse_->isModified())
            selection_->typeWarehouse(static_cast<std::uint16_t>(warehouse_->text().toUInt()));
        warehouse_->setModified(false);
    }
    void refresh()
    {
        const Selection& s = *selection_;
        if (!kind_->hasFocus() || !kind_->isModified())
            kind_->setText(s.kind() ? QString::number(s.kind()) : QString());
        if (!warehouse_->hasFocus() || !warehouse_->isModified())
            warehouse_->setText(s.warehouse() ? QString::number(s.warehouse()) : QString());
        kindDescription_->setText(s.kindDescription());
        kindTitle_->setText(s.kind() ? s.kindTitle() : QString());
        warehouseName_->setText(s.warehouseName());
        warehouseType_->setText(s.warehouseType());
    }

    std::unique_ptr<Selection> selection_;
    bool opened_ = false;
    bool shown_ = false;
    bool opening_ = false;  // shown, the kind code not focused yet
    QLineEdit* kind_ = nullptr;
    QLabel* kindDescription_ = nullptr;
    QLabel* kindTitle_ = nullptr;
    QLineEdit* warehouse_ = nullptr;
    QLabel* warehouseName_ = nullptr;
    QLabel* warehouseType_ = nullptr;
    QPushButton* proceed_ = nullptr;
};

}  // namespace shell
