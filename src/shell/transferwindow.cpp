/*
 * Carries a document transfer dialog in two halves: a state half that works without widgets, and a
 * view half that shows it and passes clicks on. openWindow opens the declared files, puts the mark
 * into the context's values, lets the family read its data and enters the window in a shared list
 * that keeps it alive. Picker answers arrive through callbacks that check a life token first.
 * closeWindow takes these steps back and calls `closed`, on which the view detaches itself and
 * ends its dialog.
 */
#include "shell/transferwindow.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/datefield.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/listview.h"
#include "platform/ui/pickerhandback.h"
#include "platform/ui/placement.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace shell {

using namespace platform::data;
using namespace platform::ui;

// A name registered with an empty procedure counts as not installed, so `built` is used then too.
WindowProcedure windowProcedureOr(const QString& name, WindowProcedure built)
{
    const WindowProcedure* installed = windowProcedure(name);
    return installed && *installed ? *installed : std::move(built);
}

const platform::Picture& transferDatePicture()
{
    static const platform::Picture p = platform::Picture::parse(u"@D06.B");
    return p;
}

std::optional<Record> transferKind(DataContext& data, const QString& sales, const QString& mark, std::uint16_t kind)
{
    return readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", sales);
        r.setText(u"OZNAKADOKUMENTA", mark);
        r.setInteger(u"VRSTAPROMETA", kind);
    });
}

ListDeclaration transferPickerList(const TransferPickerDeclaration& picker)
{
    ListDeclaration d;
    d.procedure = picker.procedure;
    d.title = picker.title;
    d.file = picker.file;
    d.buttons.select = picker.selectCaption;
    d.buttons.insert = QString();
    d.buttons.change = QString();
    d.buttons.remove = QString();
    d.buttons.close = picker.closeCaption;
    return d;
}

void openTransferPicker(platform::ui::ListDeclaration declaration, platform::ui::WindowContext& context,
                        Request request, Continuation done)
{
    // The list may still be open after this function has returned, so the declaration lives in a
    // shared pointer that the answer's lambda holds.
    auto kept = std::make_shared<platform::ui::ListDeclaration>(std::move(declaration));
    platform::ui::openList(*kept, context, request, [kept, done = std::move(done)](Response r) {
        if (done)
            done(r);
    });
}

void showTransferView(platform::ui::WindowContext& context, const std::function<QDialog*(QWidget* parent)>& make)
{
    // Without a parent window no view is made; the transfer window itself stays open, held by
    // openWindows(), until it is closed through its own methods.
    if (!context.window)
        return;
    // The view keeps its place (not its size) under its procedure, the view's object name.
    platform::openWindowDialog(
        context.window,
        [make, settings = context.settings](QWidget* parent) -> QDialog* {
            QDialog* view = make(parent);
            if (view && settings && !view->objectName().isEmpty())
                platform::ui::restoreWindowPlacement(*view, *settings, view->objectName(), platform::ui::Sizing::Fixed);
            return view;
        },
        [settings = context.settings](QDialog* finished) mutable {
            if (finished && settings && !finished->objectName().isEmpty())
                platform::ui::storeWindowPlacement(*finished, *settings, finished->objectName(),
                                                   platform::ui::Sizing::Fixed);
        });
}

// --- the window without widgets -------------------------------------------------------------------

TransferWindow::TransferWindow(platform::ui::WindowContext& context, TransferDeclaration declaration)
    : context_(context), declaration_(std::move(declaration))
{
}

TransferWindow::~TransferWindow() = default;

// One list of owning pointers serves all contexts, newest last; topmostOf searches it from the
// back and compares the context.
std::vector<std::shared_ptr<TransferWindow>>& TransferWindow::openWindows()
{
    static std::vector<std::shared_ptr<TransferWindow>> open;
    return open;
}

// The object must already be owned by a shared_ptr, or shared_from_this() throws. `setUp` runs
// with the files open and the mark in place, but before the window is registered, so topmostOf
// does not find it yet.
bool TransferWindow::openWindow(const std::function<void()>& setUp)
{
    if (open_)
        return false;
    DataContext& data = context_.data();
    std::vector<FileAccess*> opened;
    for (const QString& label : declaration_.files) {
        FileAccess* f = data.file(label);
        if (!f || f->open() != Status::Ok) {
            // All or nothing: if the third file fails, the first two are closed again, and neither
            // open_ nor the context's values have been touched.
            for (FileAccess* o : opened)
                (void)o->close(Report::Quiet);
            return false;
        }
        opened.push_back(f);
    }
    open_ = true;
    // The kind picker offers the mark's kinds while the window is open, in this context only.
    markBefore_ = context_.values.value(declaration_.markKey);
    context_.values.insert(declaration_.markKey, declaration_.mark);
    setUp();
    ticket_ = context_.windowOpened([this] { cancel(); });
    openWindows().push_back(shared_from_this());
    notify();
    return true;
}

// The order matters: closing() still sees the files open, and open_ is cleared before `closed` is
// told, so a cancel() coming back while the view ends finds the window closed and does nothing.
std::shared_ptr<TransferWindow> TransferWindow::closeWindow()
{
    if (!open_)
        return nullptr;
    closing();
    // Kept until the end of the caller's call, whoever else lets go of it.
    std::shared_ptr<TransferWindow> self;
    auto& open = openWindows();
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->get() == this) {
            // The pointer is moved out before the erase; erasing the last owner would destroy this
            // object in the middle of its own method.
            self = std::move(*it);
            open.erase(it);
            break;
        }
    open_ = false;
    life_ = std::make_shared<int>();  // a picker still open answers nobody
    // An invalid QVariant means the key was absent before, so it is removed again. When two
    // windows share a key and the inner one closes first, the outer one's mark comes back.
    if (markBefore_.isValid())
        context_.values.insert(declaration_.markKey, markBefore_);
    else
        context_.values.remove(declaration_.markKey);
    for (const QString& label : declaration_.files)
        (void)context_.data().file(label)->close(Report::Quiet);
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    // Called through a copy, because the view's handler clears window_.closed while it runs and
    // would otherwise destroy the function being executed.
    if (const auto tell = closed)
        tell();
    return self;
}

void TransferWindow::notify()
{
    if (changed)
        changed();
}

void TransferWindow::lookUpKind(const QString& sales, std::uint16_t kind)
{
    // Kind 0 means no kind and is not looked up. Both texts then become empty, as for a kind not
    // found, so nothing of an earlier kind stays.
    const auto record = kind != 0 ? transferKind(context_.data(), sales, declaration_.mark, kind) : std::nullopt;
    const auto shown = [this](const QString& text) {
        return declaration_.clipsKindTexts ? platform::clipped(text) : text;
    };
    kindDescription_ = record ? shown(record->text(u"OPISPROMETA")) : QString();
    documentName_ = record ? shown(record->text(u"NAZIVDOKUMENTA")) : QString();
}

void TransferWindow::pickKind(Continuation done)
{
    if (!open_)
        return;
    // closeWindow replaces life_, which expires this weak token, so a late answer is recognised
    // even if the same window has been opened again since.
    std::weak_ptr<int> alive = life_;
    const WindowProcedure picker =
        kindPicker ? kindPicker : windowProcedureOr(QStringLiteral("IzborVRPROMEFilter"), declaration_.builtKindPicker);
    picker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        // The token is tested first: `this` may be gone by now, and open_ must not be read then.
        if (!alive.expired() && open_) {
            // The choice is read from the current record of SFVRPROM, so a picker must leave the
            // chosen record there when it answers Completed.
            if (r == Response::Completed)
                takeKind(
                    static_cast<std::uint16_t>(context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA")));
            kindChanged();
            notify();
        }
        // Outside the check above, so the caller gets its answer even when the window closed in
        // the meantime.
        if (done)
            done(r);
    });
}

void TransferWindow::pickExisting(const WindowProcedure& picker, const QString& partnerKey, std::uint32_t partner,
                                  const QString& kindKey, std::uint16_t kind, std::function<void(Response)> then)
{
    context_.values.insert(partnerKey, uint{partner});
    context_.values.insert(kindKey, uint{kind});
    std::weak_ptr<int> alive = life_;
    picker(context_, Request::Select, [this, alive, partnerKey, kindKey, then = std::move(then)](Response r) {
        if (alive.expired() || !open_)
            return;
        // Removed before `then` runs, so that whatever it opens does not find these two values.
        context_.values.remove(partnerKey);
        context_.values.remove(kindKey);
        then(r);
    });
}

// --- its widgets ---------------------------------------------------------------------------------

TransferView::TransferView(std::shared_ptr<TransferWindow> window, const TransferViewDeclaration& declaration,
                           QWidget* parent)
    : QDialog(parent),
      keep_(std::move(window)),
      window_(*keep_),
      proceedCaption_(declaration.proceedCaption),
      cancelCaption_(declaration.cancelCaption)
{
    setObjectName(declaration.objectName);
    setWindowTitle(declaration.title);
    grid_ = new QGridLayout(this);
    // row_ moves on with the last widget of a row: partner 0, kind 1, document name 2, warehouse
    // 3, mode box 4. The family's own rows therefore start at 5.
    prompt(grid_, declaration.partnerPrompt, row_);
    partner_ = platform::ui::displayField(this, 50);
    grid_->addWidget(partner_, row_++, 1, 1, 3);
    prompt(grid_, QStringLiteral("Opis dokumenta:"), row_);
    kind_ = platform::ui::displayField(this, 20);
    kindCode_ = platform::ui::displayField(this, 2);
    kindButton_ = new QPushButton(QStringLiteral("..."), this);
    kindButton_->setAutoDefault(false);
    kindButton_->setToolTip(declaration.kindTip);
    grid_->addWidget(kind_, row_, 1);
    grid_->addWidget(kindCode_, row_, 2);
    grid_->addWidget(kindButton_, row_++, 3);
    prompt(grid_, QStringLiteral("Naziv dokumenta:"), row_);
    documentName_ = platform::ui::displayField(this, 40);
    grid_->addWidget(documentName_, row_++, 1, 1, 3);
    prompt(grid_, QStringLiteral("Skladišče:"), row_);
    warehouse_ = platform::ui::displayField(this, 60);
    grid_->addWidget(warehouse_, row_++, 1, 1, 3);

    // The ids start at 1 because TransferViewOf casts the clicked id straight to the mode.
    modeGroup_ = addRadioRow(declaration.modeTitle, {declaration.newCaption, declaration.existingCaption}, modes_, 1);
}

QButtonGroup* TransferView::addRadioRow(const QString& title, const QStringList& captions,
                                        std::span<QRadioButton*> buttons, int firstId, const QString& tip)
{
    // The caller must pass one slot for each caption, since the loop writes them by index; release
    // builds drop this check.
    Q_ASSERT(std::size_t(captions.size()) == buttons.size());
    auto* box = new QGroupBox(title, this);
    if (!tip.isEmpty())
        box->setToolTip(tip);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], box);
        buttons[std::size_t(i)] = button;
        group->addButton(button, firstId + static_cast<int>(i));
        row->addWidget(button);
    }
    grid_->addWidget(box, row_++, 0, 1, 4);
    return group;
}

void TransferView::prompt(QGridLayout* grid, const QString& text, int at)
{
    grid->addWidget(new QLabel(text, this), at, 0);
}

QLineEdit* TransferView::addDate(QWidget* parent, QPushButton*& calendar)
{
    auto* date = new QLineEdit(parent);
    date->setMaxLength(10);
    // The filter turns Enter into a move to the next widget; the field then loses the focus, and
    // that emits editingFinished.
    date->installEventFilter(this);
    calendar = new QPushButton(QStringLiteral("..."), parent);
    calendar->setAutoDefault(false);
    calendar->setToolTip(QStringLiteral("Koledar"));
    connect(date, &QLineEdit::editingFinished, this, [this] { takeEntries(); });
    // F6 and the button open the calendar; a date chosen is taken as typed.
    platform::ui::DateField::attach(*date, transferDatePicture(), calendar);
    dates_.push_back(date);
    return date;
}

// Must come last: row_ is not advanced here, so a row added afterwards would land on the buttons.
// The callbacks set here reach the pure virtual refresh(), which the base constructor could not
// call.
void TransferView::addButtons()
{
    auto* buttons = new QHBoxLayout;
    proceed_ = new QPushButton(proceedCaption_, this);
    cancel_ = new QPushButton(cancelCaption_, this);
    proceed_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(proceed_);
    buttons->addWidget(cancel_);
    grid_->addLayout(buttons, row_, 0, 1, 4);

    // The shown values take no focus; Tab goes from the kind button to the mode.
    for (QLabel* l : {partner_, kind_, kindCode_, documentName_, warehouse_})
        l->setFocusPolicy(Qt::NoFocus);
    // The kind's button keeps the focus, after a pick and after a cancel.
    connect(kindButton_, &QPushButton::clicked, this, [this] {
        platform::ui::callPicker(
            *kindButton_, {}, [this](platform::ui::Continuation back) { window_.pickKind(std::move(back)); }, {});
    });
    connect(proceed_, &QPushButton::clicked, this, [this] {
        // The focus need not have left the last field yet, so its text is taken before the
        // transfer starts.
        takeEntries();
        window_.proceed();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { window_.cancel(); });
    window_.changed = [this] { refresh(); };
    window_.closed = [this] {
        ending_ = true;
        window_.changed = {};
        window_.forgetFocus();
        window_.closed = {};
        // The dialog's result is Accepted after a cancel too; the real answer goes through the
        // window's own callback.
        accept();
    };
}

void TransferView::showTop(std::uint32_t partner, const QString& partnerName, const QString& kindCode,
                           std::uint16_t warehouse, const QString& warehouseName)
{
    // Partner 0 shows no number: 12 gives "12  Name", 0 only two blanks and the name. Warehouse 0,
    // below, is shown as "0".
    partner_->setText((partner ? QString::number(partner) : QString()) + QStringLiteral("  ") + partnerName);
    kind_->setText(window_.kindDescription().left(20));
    kindCode_->setText(kindCode);
    documentName_->setText(window_.documentName());
    warehouse_->setText(QString::number(warehouse) + QStringLiteral("  ") + warehouseName);
}

// The call is queued on this view and dropped if the view is destroyed first; the QPointer covers
// a widget deleted before its turn.
void TransferView::focusLater(QWidget* w)
{
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (target)
                target->setFocus();
        },
        Qt::QueuedConnection);
}

bool TransferView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();  // Enter moves on, as Tab does
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// cancel() leads through the `closed` handler to accept(), which ends the dialog;
// QDialog::reject() is reached only once ending_ is set.
void TransferView::reject()
{
    if (!ending_)
        window_.cancel();  // the close box and Esc, as the cancel button
    else
        QDialog::reject();
}

}  // namespace shell
