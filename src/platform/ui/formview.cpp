#include "platform/ui/formview.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/services/qtmessageservice.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/entrywidth.h"
#include "platform/ui/listview.h"
#include "platform/ui/pagescroller.h"
#include "platform/ui/pickerhandback.h"
#include "platform/ui/placement.h"

namespace platform::ui {

namespace {

QString plainValue(const FormController& form, int index) { return data::valueText(form.value(index)); }

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// The focus moved within the window by the user; activation, popups and programs'
// own moves (a closed picker giving it back) are not.
bool movedByUser(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// The dialog's frame, tabs, buttons and status line around a form's page: a longer page
// scrolls, so a form taller than the screen still shows its buttons.
constexpr int kRoomAroundPage = 220;

}  // namespace

FormView::FormView(std::shared_ptr<FormController> form, QWidget* parent) : QDialog(parent), form_(std::move(form))
{
    const FormDeclaration& decl = form_->declaration();
    // One layout of rows per tab page, one above the tabs; a form with one tab (or
    // none) puts everything on its page.
    const QStringList pages = decl.pages.isEmpty() ? QStringList{decl.tab} : decl.pages;
    std::vector<QWidget*> pageWidgets;
    std::vector<QFormLayout*> pageRows;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        pageWidgets.push_back(new QWidget);
        pageRows.push_back(new QFormLayout(pageWidgets.back()));
    }
    auto* above = new QWidget;
    auto* aboveRows = new QFormLayout(above);
    auto* underTabs = new QWidget;
    auto* underRows = new QFormLayout(underTabs);
    const auto rowsOf = [&](int page) {
        if (page == kAboveTabs && !decl.pages.isEmpty())
            return aboveRows;
        if (page == kBelowTabs && !decl.pages.isEmpty())
            return underRows;
        return pageRows[std::size_t(std::clamp(page, 0, int(pageRows.size()) - 1))];
    };
    fields_.resize(std::size_t(form_->fieldCount()));
    // Neighbouring fields of one group stand in a frame with the group's caption.
    QFormLayout* groupRows = nullptr;
    QFormLayout* groupOwner = nullptr;
    QString groupCaption;
    for (int i = 0; i < form_->fieldCount(); ++i) {
        const FormField& f = form_->field(i);
        QWidget* control = fields_[std::size_t(i)].row = buildField(i, fields_[std::size_t(i)]);
        QFormLayout* rows = rowsOf(f.page);
        if (f.group.isEmpty()) {
            groupRows = nullptr;
        } else {
            if (!groupRows || groupOwner != rows || groupCaption != f.group) {
                auto* frame = new QGroupBox(f.group);
                groupRows = new QFormLayout(frame);
                groupOwner = rows;
                groupCaption = f.group;
                rows->addRow(frame);
            }
            rows = groupRows;
        }
        rowLayouts_.push_back(rows);
        if (f.beside && i > 0 && rowLayouts_[std::size_t(i - 1)] == rows) {
            // Into the previous field's row, after it: the first field beside another
            // wraps that one's control into a line.
            QWidget* first = fields_[std::size_t(i - 1)].row;
            QWidget* line = first->parentWidget();
            if (!form_->field(i - 1).beside) {
                line = new QWidget;
                auto* across = new QHBoxLayout(line);
                across->setContentsMargins(0, 0, 0, 0);
                delete rows->replaceWidget(first, line);
                across->addWidget(first);
                across->addStretch(1);
            }
            auto* across = static_cast<QHBoxLayout*>(line->layout());
            across->insertWidget(across->count() - 1, control);
            // Fields that share a line are as wide as their pictures (every entry is at
            // least that, see buildField) and at most the picture's width in wide letters:
            // the line's stretch takes the rest.
            for (int j : {i - 1, i})
                if (auto* edit = qobject_cast<QLineEdit*>(fields_[std::size_t(j)].widget))
                    if (const int chars = shownCharacters(*edit); chars > 0) {
                        const int wide = edit->fontMetrics().horizontalAdvance(QString(chars + 1, u'X')) + 12;
                        edit->setMaximumWidth(std::max(wide, edit->minimumWidth()));
                    }
            continue;
        }
        if (f.lineAbove) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            rows->addRow(line);
        }
        if (f.kind == FieldKind::Check || f.kind == FieldKind::Radio)
            rows->addRow(control);
        else
            rows->addRow(f.prompt, control);
    }
    for (int l = 0; l < form_->listCount(); ++l) {
        if (ListController* list = form_->list(l)) {
            auto* view = new ListView(*list);
            listViews_.push_back(view);
            rowsOf(decl.lists[std::size_t(l)].page)->addRow(view);
            // While a form that the list called is open, this form takes no input: it
            // cannot close under the list's form.
            list->changed = [this, list, shown = list->changed] {
                if (shown)
                    shown();
                setEnabled(!list->formOpen());
            };
        }
    }
    auto* below = new QHBoxLayout;
    for (std::size_t b = 0; b < decl.buttons.size(); ++b) {
        const FormButton& spec = decl.buttons[b];
        auto* button = new QPushButton(spec.caption);
        button->setToolTip(spec.tip);
        button->setAutoDefault(false);
        button->installEventFilter(this);
        if (spec.check)
            ButtonArrival::attach(
                *button, [this, b](ButtonArrival::Moment) { return form_->checkButton(int(b)); },
                [this, b] {
                    commitAll();
                    form_->press(int(b), true);
                });
        else
            connect(button, &QPushButton::clicked, this, [this, b] {
                commitAll();
                form_->press(int(b));
            });
        own_.push_back(button);
        if (spec.page == kBelowTabs)
            below->addWidget(button);
        else
            rowsOf(spec.page)->addRow(button);
    }

    auto* layout = new QVBoxLayout(this);
    if (!decl.pages.isEmpty())
        layout->addWidget(above);
    else
        delete above;
    if (decl.pages.isEmpty() && decl.tab.isEmpty()) {
        layout->addWidget(new PageScroller(pageWidgets.front(), kRoomAroundPage));
    } else {
        auto* tabs = new QTabWidget;
        for (qsizetype p = 0; p < pages.size(); ++p)
            tabs->addTab(new PageScroller(pageWidgets[std::size_t(p)], kRoomAroundPage), pages[p]);
        layout->addWidget(tabs);
    }
    if (underRows->rowCount() > 0)
        layout->addWidget(underTabs);
    else
        delete underTabs;
    if (below->count() > 0) {
        below->addStretch();
        layout->addLayout(below);
    } else {
        delete below;
    }
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(decl.okCaption);
    cancel_ = new QPushButton(decl.cancelCaption);
    for (QPushButton* b : {ok_, cancel_}) {
        b->setAutoDefault(false);  // Enter is the form's own (see eventFilter)
        b->installEventFilter(this);
    }
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    status_ = new QStatusBar;
    status_->setSizeGripEnabled(false);
    layout->addWidget(status_);

    connect(ok_, &QPushButton::clicked, this, [this] {
        commitAll();
        form_->ok();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { form_->cancel(); });

    form_->setListener({.refresh = [this] { refresh(); },
                        .focus = [this](int index) { showFocus(index); },
                        .place = [this](int index) { showFocus(index, false); },
                        .button = [this](int index) { showButtonFocus(index); },
                        .closed = [this](Response response) { closed(response); }});
    // Its entries as wide as their pictures, as far as the screen has room for them (before
    // the title's least width takes the layout's).
    fitEntriesOnScreen(*this);
    refresh();
    // The whole form when the screen has room for it (a window is otherwise sized to
    // two thirds of the screen at most), its pages scrolling when not.
    if (const QScreen* screen = this->screen())
        resize(sizeHint().boundedTo(screen->availableGeometry().size()));
    if (form_->fieldButtonFocused())
        showButtonFocus(form_->focus());
    else
        showFocus(form_->focus());
    if (auto& settings = form_->context().settings; settings && decl.keepsPosition)
        restoreWindowPlacement(*this, *settings, decl.procedure, Sizing::Resizable);
}

FormView::~FormView()
{
    form_->setListener({});
    qDeleteAll(listViews_);  // before the form and its lists go
}

QString FormView::statusText() const { return status_->currentMessage(); }

void FormView::closed(Response response)
{
    const FormDeclaration& decl = form_->declaration();
    if (auto& settings = form_->context().settings; settings && decl.keepsPosition)
        storeWindowPlacement(*this, *settings, decl.procedure, Sizing::Resizable);
    done(response == Response::Completed ? Accepted : Rejected);
}

QWidget* FormView::buildField(int index, FieldWidgets& out)
{
    const FormField& f = form_->field(index);
    QWidget* control = nullptr;
    switch (f.kind) {
    case FieldKind::Entry: {
        auto* edit = new QLineEdit;
        edit->setObjectName(f.use);  // named by its field, as a window's entries are
        edit->setReadOnly(f.readOnly);
        showPicture(*edit, Picture::parse(f.picture));  // as wide as its picture shows
        connect(edit, &QLineEdit::editingFinished, this, [this, index] { commit(index); });
        out.widget = control = edit;
        if (f.lookup) {
            out.lookup = std::make_unique<LookupField>(*f.lookup, form_->context());
            edit->setToolTip(LookupField::kNameTip);
            if (out.lookup->takesNames())
                connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
                    fields_[std::size_t(index)].nameTyped = true;
                    fields_[std::size_t(index)].lookup->typeName(text);
                    for (int i = 0; i < form_->fieldCount(); ++i)  // the code beside it, not the typing
                        if (i != index && !fields_[std::size_t(i)].lookup)
                            if (auto* other = qobject_cast<QLineEdit*>(fields_[std::size_t(i)].widget))
                                other->setText(form_->text(i));
                    showMatch(fields_[std::size_t(index)]);
                });
            auto* button = new QToolButton;
            button->setArrowType(Qt::DownArrow);
            button->setToolTip(LookupField::kButtonTip);
            button->setFocusPolicy(Qt::NoFocus);
            connect(button, &QToolButton::clicked, this, [this, index] { pickFor(index); });
            out.parts.push_back(button);
            auto* pair = new QWidget;
            auto* row = new QHBoxLayout(pair);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(edit);
            row->addWidget(button);
            control = pair;
        }
        if (f.button) {
            auto* button = new QPushButton(f.button->caption);
            button->setToolTip(f.button->tip);
            out.button = button;
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            if (f.button->calendar)  // as every date field's: F6 and the button
                DateField::attach(*edit, Picture::parse(f.picture), button)->setCondition([this, index] {
                    return form_->isOpen() && form_->request() != Request::View && !form_->field(index).readOnly &&
                           !form_->isDisabled(index) && form_->isFieldButtonEnabled(index);
                });
            else
                connect(button, &QPushButton::clicked, this, [this, index] {
                    commit(index);
                    form_->pressButton(index);
                });
            out.parts.push_back(button);
            auto* pair = new QWidget;
            auto* row = new QHBoxLayout(pair);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(control);
            row->addWidget(button);
            control = pair;
        }
        break;
    }
    case FieldKind::Check: {
        auto* box = new QCheckBox(f.prompt);
        connect(box, &QCheckBox::toggled, this, [this, index](bool ticked) {
            const auto& choices = form_->field(index).choices;
            if (refreshing_ || choices.size() < 2)
                return;
            form_->setValue(index, choices[ticked ? 0 : 1].value);
            form_->accept(index);
        });
        out.widget = control = box;
        break;
    }
    case FieldKind::Radio: {
        auto* group = new QGroupBox(f.prompt);
        auto* column = new QVBoxLayout(group);
        for (const FieldChoice& choice : f.choices) {
            auto* radio = new QRadioButton(choice.caption);
            column->addWidget(radio);
            connect(radio, &QRadioButton::clicked, this, [this, index, value = choice.value] {
                form_->setValue(index, value);
                form_->accept(index);
            });
            out.parts.push_back(radio);
        }
        out.widget = out.parts.empty() ? static_cast<QWidget*>(group) : out.parts.front();
        control = group;
        break;
    }
    case FieldKind::DropList: {
        auto* combo = new QComboBox;
        for (const FieldChoice& choice : f.choices)
            combo->addItem(choice.caption, choice.value);
        connect(combo, &QComboBox::activated, this, [this, index, combo](int item) {
            form_->setValue(index, combo->itemData(item).toString());
            form_->accept(index);
        });
        out.widget = control = combo;
        break;
    }
    case FieldKind::Text: {
        auto* text = new QPlainTextEdit;
        text->setReadOnly(f.readOnly);
        out.widget = control = text;
        break;
    }
    }
    out.widget->setToolTip(out.widget->toolTip().isEmpty() ? f.tip : out.widget->toolTip());
    if (!f.tabStop)
        out.widget->setFocusPolicy(f.readOnly ? Qt::NoFocus : Qt::ClickFocus);
    if (f.readOnly && !f.tabStop && f.kind == FieldKind::Entry) {
        // Shown only: on the window's grey, taking no focus and no typing.
        QPalette shown = out.widget->palette();
        shown.setColor(QPalette::Base, shown.color(QPalette::Window));
        out.widget->setPalette(shown);
    }
    out.widget->installEventFilter(this);
    for (QWidget* part : out.parts)
        part->installEventFilter(this);
    return control;
}

void FormView::refresh()
{
    refreshing_ = true;
    for (int i = 0; i < form_->fieldCount(); ++i) {
        const FormField& f = form_->field(i);
        FieldWidgets& w = fields_[std::size_t(i)];
        const QString value = plainValue(*form_, i);
        switch (f.kind) {
        case FieldKind::Entry: {
            auto* edit = static_cast<QLineEdit*>(w.widget);
            edit->setText(form_->text(i));
            // A text longer than its field shows its beginning, not its end, until entered.
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
            showMatch(w);
            break;
        }
        case FieldKind::Check:
            static_cast<QCheckBox*>(w.widget)->setChecked(!f.choices.empty() && value == f.choices[0].value);
            break;
        case FieldKind::Radio:
            for (std::size_t c = 0; c < f.choices.size() && c < w.parts.size(); ++c)
                static_cast<QRadioButton*>(w.parts[c])->setChecked(f.choices[c].value == value);
            break;
        case FieldKind::DropList: {
            auto* combo = static_cast<QComboBox*>(w.widget);
            combo->setCurrentIndex(combo->findData(value));
            break;
        }
        case FieldKind::Text: {
            auto* text = static_cast<QPlainTextEdit*>(w.widget);
            if (text->toPlainText() != value)
                text->setPlainText(value);
            break;
        }
        }
    }
    for (int i = 0; i < form_->fieldCount(); ++i) {
        FieldWidgets& w = fields_[std::size_t(i)];
        QFormLayout* rows = rowLayouts_[std::size_t(i)];
        const bool enabled = !form_->isDisabled(i);
        // The row's prompt: the one a form step set, else the declaration's (a field
        // beside another keeps the row's prompt), greyed with its field.
        if (!form_->field(i).beside) {
            QWidget* held = w.row;
            while (held && rows->indexOf(held) < 0)
                held = held->parentWidget();
            if (auto* label = held ? qobject_cast<QLabel*>(rows->labelForField(held)) : nullptr) {
                label->setText(form_->prompt(i));
                label->setEnabled(enabled);
            }
        }
        // A field that shares its row with another hides alone.
        if (rows->indexOf(w.row) >= 0)
            rows->setRowVisible(w.row, !form_->isHidden(i));
        else
            w.row->setVisible(!form_->isHidden(i));
        w.widget->setEnabled(enabled);
        for (QWidget* part : w.parts)
            if (part != w.button)
                part->setEnabled(enabled);
        if (DateField* date = DateField::of(qobject_cast<QLineEdit*>(w.widget)))
            date->showState();
        else if (w.button)
            w.button->setEnabled(form_->isFieldButtonEnabled(i));
    }
    for (std::size_t b = 0; b < own_.size(); ++b) {
        own_[b]->setVisible(!form_->isButtonHidden(int(b)));
        own_[b]->setEnabled(form_->isButtonEnabled(int(b)));
    }
    if (windowTitle() != form_->windowTitle()) {
        setWindowTitle(form_->windowTitle());
        fitTitle();
    }
    if (form_->declaration().modePlace == ModePlace::StatusBar)
        status_->showMessage(form_->modeText());
    refreshing_ = false;
}

// A window narrower than its title has it cut by the window manager: the form is at
// least as wide as its title in a bold face beside the frame's icon and buttons (and
// never wider than the screen).
void FormView::fitTitle()
{
    int width = widthForTitle(*this, windowTitle());
    if (layout())
        width = std::max(width, layout()->totalMinimumSize().width());
    if (width > minimumWidth())
        setMinimumWidth(width);
}

// A lookup's name that no record starts with is shown in the no-match colour.
void FormView::showMatch(FieldWidgets& w)
{
    if (!w.lookup)
        return;
    QPalette palette = w.widget->palette();
    palette.setColor(QPalette::Text, w.lookup->noMatch() ? kNoMatchColour : this->palette().color(QPalette::Text));
    w.widget->setPalette(palette);
}

void FormView::showFocus(int index, bool select)
{
    // The form moves the focus while it works (a field's accept sends it on): the field
    // that loses it must show what the record holds first, or it would hand its stale
    // text back when it is left.
    refresh();
    const bool button = index == FormController::kOkFocus || index == FormController::kCancelFocus;
    if (!button && (index < 0 || index >= int(fields_.size())))
        return;
    QWidget* widget = index == FormController::kOkFocus       ? ok_
                      : index == FormController::kCancelFocus ? cancel_
                                                              : fields_[std::size_t(index)].widget;
    // A control that holds the focus already gets no focus-in: it is not selected again;
    // nor is one the focus is only put on.
    moving_ = !select || widget->window()->focusWidget() == widget ? nullptr : widget;
    widget->setFocus(Qt::OtherFocusReason);
    if (widget->window()->focusWidget() != widget)
        moving_ = nullptr;  // it cannot take the focus (disabled)
    if (button)
        return;
    // The form sends the focus on (Enter, a picker's choice, a check's refusal): the
    // field's whole text is selected, so what the user types replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<QScrollArea*>(w)) {
            page->ensureWidgetVisible(widget);
            break;
        }
    }
}

void FormView::showButtonFocus(int index)
{
    refresh();  // the button enabled as the form says
    if (index < 0 || index >= int(fields_.size()) || !fields_[std::size_t(index)].button)
        return;
    moving_ = nullptr;  // the field is not selected by it
    fields_[std::size_t(index)].button->setFocus(Qt::OtherFocusReason);
}

int FormView::fieldOf(const QObject* widget) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldWidgets& w = fields_[i];
        if (w.widget == widget || std::find(w.parts.begin(), w.parts.end(), widget) != w.parts.end())
            return int(i);
    }
    return -1;
}

std::optional<QString> FormView::typedText(int index) const
{
    const FieldWidgets& w = fields_[std::size_t(index)];
    if (w.lookup && w.lookup->takesNames())
        return std::nullopt;  // the typing went to the lookup
    const QWidget* widget = w.widget;
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->toPlainText();
    return std::nullopt;
}

void FormView::commit(int index)
{
    if (refreshing_ || !form_->isOpen())
        return;
    if (const auto typed = typedText(index))
        commit(index, *typed);
    else if (fields_[std::size_t(index)].lookup && !pickForNameNotFound(index))
        lookupDone(index);
}

bool FormView::pickForNameNotFound(int index)
{
    FieldWidgets& w = fields_[std::size_t(index)];
    const bool typed = std::exchange(w.nameTyped, false);
    auto* edit = qobject_cast<QLineEdit*>(w.widget);
    if (!typed || !edit || !w.lookup->declaration().picksWhenNotFound || !w.lookup->noMatch() ||
        edit->text().trimmed().isEmpty())
        return false;
    // Picked: on where the focus was going; cancelled: back to the name, to be typed again.
    QWidget* going = focusWidget();
    const HandBack back{.picked = going && going != edit ? FocusBack::on(going) : FocusBack::after(edit),
                        .cancelled = FocusBack::on(edit)};
    LookupField* lookup = w.lookup.get();
    const QString text = edit->text();
    callPicker(
        *edit, back, [lookup, text](Continuation picked) { lookup->pickNearName(text, std::move(picked)); },
        [view = QPointer<FormView>(this), index](Response) {
            if (view)
                view->lookupDone(index);
        });
    return true;
}

void FormView::commit(int index, const QString& typed)
{
    const QString shown = form_->field(index).kind == FieldKind::Text ? plainValue(*form_, index) : form_->text(index);
    if (form_->takeMarkedChange(index) || typed != shown) {
        if (!form_->setText(index, typed)) {
            refresh();  // the picture cannot hold it: the field shows its value again
            return;
        }
        if (!form_->accept(index))
            return;
    }
    if (fields_[std::size_t(index)].lookup)
        lookupDone(index);
}

void FormView::commitAll()
{
    // What every field holds first: accepting one field shows the record again in all.
    std::vector<std::optional<QString>> typed;
    for (int i = 0; i < form_->fieldCount(); ++i)
        typed.push_back(typedText(i));
    for (int i = 0; i < form_->fieldCount() && form_->isOpen(); ++i)
        if (typed[std::size_t(i)])
            commit(i, *typed[std::size_t(i)]);
}

void FormView::lookupDone(int index)
{
    LookupField& lookup = *fields_[std::size_t(index)].lookup;
    lookup.targetAccepted();
    // The form's own code field, when it shows one, is accepted with it.
    if (const int target = form_->fieldIndex(lookup.declaration().target); target >= 0 && target != index)
        form_->accept(target);
    refresh();
}

// The picker blocks this form only: the form takes no input until it closes, and the
// focus comes back to the field picked.
void FormView::pickFor(int index)
{
    QWidget* field = fields_[std::size_t(index)].widget;
    LookupField* lookup = fields_[std::size_t(index)].lookup.get();
    if (!field || !lookup)
        return;
    callPicker(
        *field, {.picked = FocusBack::on(field), .cancelled = FocusBack::on(field)},
        [lookup](Continuation picked) { lookup->pick(std::move(picked)); },
        [view = QPointer<FormView>(this), index](Response) {
            if (view)
                view->lookupDone(index);
        });
}

void FormView::openCalendar(int index)
{
    auto* edit = qobject_cast<QLineEdit*>(fields_[std::size_t(index)].widget);
    // A calendar never writes into a field that takes nothing: one read-only or off, or
    // any field of a form opened for view.
    const QWidget* control = fields_[std::size_t(index)].widget;
    if (form_->request() == Request::View || form_->field(index).readOnly || !control || !control->isEnabled() ||
        (edit && edit->isReadOnly()))
        return;
    const QString start = edit ? edit->text() : form_->text(index);
    const Picture picture = Picture::parse(form_->field(index).picture);
    openCalendarPopup(this, start, picture, [view = QPointer<FormView>(this), index, picture](const QString& chosen) {
        if (!view || chosen.isEmpty() || !view->form_->isOpen())
            return;
        const auto day = calendarPicture(picture).deformatDate(chosen);
        if (day && view->form_->setDay(index, *day))
            view->form_->accept(index);
        view->refresh();
    });
}

bool FormView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const bool formMoved = watched == std::exchange(moving_, nullptr);
        if (!formMoved && !movedByUser(static_cast<QFocusEvent*>(event)->reason()))
            return false;  // the window came back to the control it left
        if (watched == ok_)
            form_->okSelected();
        if (const int index = fieldOf(watched); index >= 0)
            form_->fieldSelected(index);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        if (const int index = fieldOf(watched); index >= 0 && qobject_cast<QPlainTextEdit*>(watched))
            commit(index);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto& own = form_->declaration().buttons;
    for (std::size_t b = 0; b < own.size(); ++b)
        if (own[b].key != 0 && key->key() == own[b].key && !form_->isButtonHidden(int(b))) {
            commitAll();
            form_->press(int(b));
            return true;
        }
    const auto& fields = form_->declaration().fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].button && fields[i].button->key != 0 && key->key() == fields[i].button->key &&
            key->modifiers() == Qt::NoModifier) {
            if (!form_->isFieldButtonEnabled(int(i)))
                return true;
            if (const int typed = fieldOf(watched); typed >= 0 && typed != int(i))
                commit(typed);
            commit(int(i));
            form_->pressButton(int(i));
            return true;
        }
    if (isEnter(key)) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && !qobject_cast<QRadioButton*>(watched) &&
                                                                    !qobject_cast<QCheckBox*>(watched)) {
            button->click();
            return true;
        }
        if (qobject_cast<QPlainTextEdit*>(watched))
            return false;  // a new line
        focusNextChild();
        return true;
    }
    const int index = fieldOf(watched);
    if (index < 0)
        return false;
    if (key->key() == Qt::Key_F6) {
        if (DateField* date = DateField::of(qobject_cast<QLineEdit*>(watched)))
            date->openPopUp();
        else
            openCalendar(index);
        return true;
    }
    if (key->key() == Qt::Key_Apostrophe && key->modifiers().testFlag(Qt::ControlModifier)) {
        form_->recall(index);
        return true;
    }
    if (LookupField* lookup = fields_[std::size_t(index)].lookup.get()) {
        if (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier)) {
            pickFor(index);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            if (key->key() == Qt::Key_Up ? lookup->stepPrevious() : lookup->stepNext())
                refresh();
            return true;
        }
    }
    return false;
}

void FormView::reject() { form_->cancel(); }

void FormView::closeEvent(QCloseEvent* event)
{
    if (form_->isOpen()) {
        event->ignore();
        form_->cancel();
    }
}

void showFormView(std::shared_ptr<FormController> form, Continuation done)
{
    form->open(std::move(done));
    if (!form->isOpen())
        return;
    openWindowDialog(
        form->context().window, [form](QWidget* parent) -> QDialog* { return new FormView(form, parent); },
        [](QDialog*) {});
}

}  // namespace platform::ui
