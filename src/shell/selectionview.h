#pragma once
// The window of a document selection (IzborDokumSkladisca...): the transaction kind and
// the warehouse, each by its description (name) and code with a lookup button, the
// document name and the warehouse type, "NAPREJ" and "PREKLIČI". One design over the
// selection windows' headless classes (shell::DocumentSelection, documentselection.h),
// which give it:
//     open(), kind(), kindDescription(), kindTitle(), warehouse(), warehouseName(),
//     warehouseType(), kindFocused(), typeKind(), typeWarehouse(), pickWarehouse(),
//     kindLookup(), warehouseLookup(), proceed(), cancel(), kEntry, and the callbacks
//     changed, focus (Focus::Kind or Focus::Warehouse) and closed;
// one with warehouseFocused() runs it when the user arrives on the warehouse.
//
// By name (SelectionEntry::ByName): the kind's description and the warehouse's name are
// the engine's lookup entries (platform/ui/lookupentries.h): a name typed and left finds
// its record (one takes it, several open the picker on the first, none leaves the code
// blank and the text typed), Up and Down step through the names; the codes are shown and
// the focus passes them by. By code (SelectionEntry::ByCode): the codes are typed, a
// selection that has stepKind() / stepWarehouse() moves with Up and Down on them, and a
// code typed and not yet left counts when "NAPREJ" is pressed.
//
// The kind's field opens the kind picker whenever the user arrives on it (Tab, a click, a
// shortcut, the window's opening); Alt+Down opens the field's picker; Enter moves on as
// Tab does. The user arriving on "NAPREJ" makes the checks of its press at once (a
// selection with proceedFocused()): a refusal beeps or tells the kind check's message
// and moves the focus, and the press that follows it is not told twice.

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
#include "platform/ui/lookupentries.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"

namespace shell {

// How a selection window takes the kind and the warehouse.
enum class SelectionEntry : std::uint8_t {
    // The kind's description and the warehouse's name are typed: a name that one record's
    // name starts with takes it, several open the picker on the first, none leaves the
    // code blank and the text typed; Up and Down step through the names. The codes are
    // shown only.
    ByName,
    // The codes are typed (and stepped through with Up and Down where the window steps);
    // the description and the name are shown only.
    ByCode,
};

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

// A code shown beside its name; the focus passes it by.
inline QLineEdit* shownCode(int digits, const QString& tip, QWidget* parent)
{
    QLineEdit* edit = codeEdit(digits, tip, parent);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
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
        platform::ui::declarePlace(*this, platform::ui::Sizing::Fixed);  // the frame keeps its place, not its size
        auto* grid = new QGridLayout;
        const QString kindTip = QStringLiteral("Vrsta prometa - transakcije v trgovini");
        const QString warehouseTip = QStringLiteral("Šifra skladišča, v katerem so izdelki");
        if constexpr (kByName) {
            kind_ = shownCode(2, kindTip, this);
            warehouse_ = shownCode(3, warehouseTip, this);
            names_ = new platform::ui::LookupEntries(*this, [this] { refresh(); });
            kindName_ = names_->addName(
                QStringLiteral("SFVRPROM:OPISPROMETA"),
                [this]() -> platform::ui::LookupField& { return selection_->kindLookup(); },
                [this] { return selection_->isOpen(); }, platform::ui::SeveralNames::OpenPicker);
            warehouseName_ = names_->addName(
                QStringLiteral("SFENOTE:NAZIV"),
                [this]() -> platform::ui::LookupField& { return selection_->warehouseLookup(); },
                [this] { return selection_->isOpen(); }, platform::ui::SeveralNames::OpenPicker);
            kindName_->setMaxLength(40);
            warehouseName_->setMaxLength(60);
            kindDescription_ = kindName_;
            warehouseShown_ = warehouseName_;
        } else {
            kind_ = codeEdit(2, kindTip, this);
            warehouse_ = codeEdit(3, warehouseTip, this);
            kindDescription_ = display(40, this);
            warehouseShown_ = display(60, this);
        }
        kind_->setObjectName(QStringLiteral("kind"));
        warehouse_->setObjectName(QStringLiteral("warehouse"));
        kindTitle_ = display(40, this);
        kindTitle_->setToolTip(QStringLiteral("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)"));
        warehouseType_ = display(20, this);
        auto* kindButton = lookupButton(lookupCaption, this);
        auto* warehouseButton = lookupButton(lookupCaption, this);

        // By name the name comes first (the focus starts there), the code beside it.
        const int nameColumn = kByName ? 1 : 2;
        const int codeColumn = kByName ? 2 : 1;
        grid->addWidget(new QLabel(QStringLiteral("Vrsta prometa:"), this), 0, 0);
        grid->addWidget(kind_, 0, codeColumn);
        grid->addWidget(kindDescription_, 0, nameColumn);
        grid->addWidget(kindButton, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Naziv dokumenta:"), this), 1, 0);
        grid->addWidget(kindTitle_, 1, nameColumn);
        grid->addWidget(new QLabel(QStringLiteral("Skladišče:"), this), 2, 0);
        grid->addWidget(warehouse_, 2, codeColumn);
        grid->addWidget(warehouseShown_, 2, nameColumn);
        grid->addWidget(warehouseButton, 2, 3);
        grid->addWidget(new QLabel(QStringLiteral("Tip skladišča:"), this), 3, 0);
        grid->addWidget(warehouseType_, 3, nameColumn);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        const platform::ui::ConfirmButtons buttons =
            platform::ui::addConfirmButtons(*this, *layout, proceedCaption, cancelCaption);
        proceed_ = buttons.confirm;
        QPushButton* cancel = buttons.cancel;

        Selection& s = *selection_;
        s.changed = [this] { refresh(); };
        s.focus = [this](typename Selection::Focus f) {
            QLineEdit* target = f == Selection::Focus::Kind ? kindEntry() : warehouseEntry();
            // Back on the kind the picker opens again, as any arrival on the field does.
            QTimer::singleShot(0, target, [target] { target->setFocus(Qt::TabFocusReason); });
        };
        s.closed = [this] {
            QWidget* w = parentWidget() && parentWidget()->inherits("QMdiSubWindow") ? parentWidget() : this;
            QTimer::singleShot(0, w, [w] { w->close(); });
        };
        kindEntry()->installEventFilter(this);
        warehouseEntry()->installEventFilter(this);
        proceed_->installEventFilter(this);
        if constexpr (!kByName) {
            connect(kind_, &QLineEdit::editingFinished, this, [this] { takeTypedKind(); });
            connect(warehouse_, &QLineEdit::editingFinished, this, [this] { takeTypedWarehouse(); });
        }
        connect(kindButton, &QPushButton::clicked, this, [this] { selection_->kindFocused(); });
        connect(warehouseButton, &QPushButton::clicked, this, [this] { selection_->pickWarehouse(); });
        connect(proceed_, &QPushButton::clicked, this, [this] {
            takeTypedKind();
            takeTypedWarehouse();
            pressedSinceFocus_ = true;  // a press that came before the focus's checks ran
            if constexpr (requires(Selection& s) { s.pressAfterFocus([] {}); })
                selection_->pressAfterFocus([this] { selection_->proceed(); });
            else
                selection_->proceed();
        });
        connect(cancel, &QPushButton::clicked, this, [this] { selection_->cancel(); });
        opened_ = s.open();
        refresh();
    }
    ~SelectionView() override
    {
        // The name entries go first: a name left as the window goes is not looked up in
        // a selection that has gone.
        delete names_;
        selection_->changed = nullptr;
        selection_->focus = nullptr;
        selection_->closed = nullptr;
    }

    Selection& selection() { return *selection_; }
    bool opened() const { return opened_; }
    // The codes; by name they are shown only.
    QLineEdit* kindField() const { return kind_; }
    QLineEdit* warehouseField() const { return warehouse_; }
    // Where the user gives the kind and the warehouse: by name the name entries, by code
    // the codes.
    QLineEdit* kindEntry() const { return kByName ? kindName_ : kind_; }
    QLineEdit* warehouseEntry() const { return kByName ? warehouseName_ : warehouse_; }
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
        QLineEdit* kind = kindEntry();
        QTimer::singleShot(0, kind, [this, kind] {
            if (kind->hasFocus() && opening_) {
                opening_ = false;
                selection_->kindFocused();
            } else {
                kind->setFocus(Qt::TabFocusReason);
            }
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QLineEdit* kind = kindEntry();
        QLineEdit* warehouse = warehouseEntry();
        if (event->type() == QEvent::FocusIn) {
            // Arrivals by the user (Tab, a click, a shortcut), not the focus coming back when
            // a picker or message box closes.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool opening = opening_ && watched == kind;
            if (watched == kind)
                opening_ = false;
            const bool arrived = opening || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                 reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
            if (arrived && watched == kind)
                QTimer::singleShot(0, this, [this] { selection_->kindFocused(); });
            else if (arrived && (watched == warehouse || watched == proceed_))
                takeTypedKind();
            // The checks of "NAPREJ" as the user arrives on it, once the focus has settled.
            if constexpr (requires(Selection& s) { s.proceedFocused(); }) {
                if (arrived && watched == proceed_) {
                    takeTypedWarehouse();
                    pressedSinceFocus_ = false;
                    QTimer::singleShot(0, this, [this] {
                        if (!pressedSinceFocus_ && proceed_->hasFocus())
                            selection_->proceedFocused();
                    });
                }
            }
            if constexpr (requires(Selection& s) { s.warehouseFocused(); }) {
                if (arrived && watched == warehouse)
                    QTimer::singleShot(0, this, [this] { selection_->warehouseFocused(); });
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier && watched != proceed_) {
                watched == kind ? selection_->kindFocused() : selection_->pickWarehouse();
                return true;
            }
            // By name the lookup entries step through the names.
            if constexpr (!kByName && requires(Selection& s) { s.stepKind(true); s.stepWarehouse(true); }) {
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
    static constexpr bool kByName = Selection::kEntry == SelectionEntry::ByName;

    // By code: a code typed and not yet left.
    void takeTypedKind()
    {
        if (kByName)
            return;
        if (kind_->isModified())
            selection_->typeKind(static_cast<std::uint16_t>(kind_->text().toUInt()));
        kind_->setModified(false);
    }
    void takeTypedWarehouse()
    {
        if (kByName)
            return;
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
        // A name being typed stays as the user has it; a name typed that found nothing
        // is what the lookup's buffer holds, so it stays shown too.
        const auto show = [](QWidget* field, const QString& text) {
            if (auto* typed = qobject_cast<QLineEdit*>(field)) {
                if (!typed->hasFocus() || !typed->isModified())
                    typed->setText(text);
            } else if (auto* shown = qobject_cast<QLabel*>(field)) {
                shown->setText(text);
            }
        };
        show(kindDescription_, s.kindDescription());
        kindTitle_->setText(s.kind() ? s.kindTitle() : QString());
        show(warehouseShown_, s.warehouseName());
        warehouseType_->setText(s.warehouseType());
    }

    std::unique_ptr<Selection> selection_;
    bool opened_ = false;
    bool shown_ = false;
    bool opening_ = false;  // shown, the kind code not focused yet
    bool pressedSinceFocus_ = false;  // "NAPREJ" pressed since the user arrived on it
    QLineEdit* kind_ = nullptr;
    QWidget* kindDescription_ = nullptr;  // the kind's name entry, or its display by code
    QLabel* kindTitle_ = nullptr;
    QLineEdit* warehouse_ = nullptr;
    QWidget* warehouseShown_ = nullptr;  // the warehouse's name entry, or its display by code
    QLabel* warehouseType_ = nullptr;
    platform::ui::LookupEntries* names_ = nullptr;  // by name
    QLineEdit* kindName_ = nullptr;
    QLineEdit* warehouseName_ = nullptr;
    QPushButton* proceed_ = nullptr;
};

}  // namespace shell
