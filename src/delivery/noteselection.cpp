#include "delivery/noteselection.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/lookup.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

namespace delivery {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;

namespace {

const QString kMark = QStringLiteral("I");
const QString kSalesSection = QStringLiteral("PRODAJAVP");

// The issue kinds a delivery note may have.
constexpr std::array<std::uint16_t, 7> kIssueKinds{31, 32, 34, 36, 37, 38, 39};

}  // namespace

QString selectionWarehouseType(const QString& tip, const QString& before)
{
    if (tip == u"M")
        return QStringLiteral("PRODAJA NA DROBNO");
    if (tip == u"V")
        return QStringLiteral("ZADAVER ED EVUZIV");
    if (tip == u"R")
        return QStringLiteral("REPRO MATERIAL");
    if (tip == u"K")
        return QStringLiteral("KONSIGNACIJA");
    return before;
}

NoteSelection::NoteSelection(platform::ui::WindowContext& context)
    : kindPicker(codelists::IzborVRPROMEFilter),
      warehousePicker(codelists::BrowseSFENOTE),
      beep([] { QApplication::beep(); }),
      context_(context)
{
}

NoteSelection::~NoteSelection() { close(); }

bool NoteSelection::open()
{
    FileAccess* kinds = context_.data().file(u"SFVRPROM");
    FileAccess* units = context_.data().file(u"SFENOTE");
    if (!kinds || !units || kinds->open() != Status::Ok)
        return false;
    if (units->open() != Status::Ok) {
        (void)kinds->close();
        return false;
    }
    open_ = true;
    ticket_ = context_.windowOpened([this] { cancel(); });
    salesType_ = context_.settings
                     ? context_.settings->readText(kSalesSection, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"), 1)
                     : QStringLiteral("V");
    if (salesType_.isEmpty())
        salesType_ = QStringLiteral("V");
    // What the kind picker offers: this sales type's kinds of mark "I".
    context_.values.insert(shell::contextkey::VrstaProdaje, salesType_);
    context_.values.insert(shell::contextkey::OznakaDokumenta, kMark);
    context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, kMark);
    kind_ = shell::globals().VrstaPrometa;
    warehouse_ = shell::globals().OSNOVNAENOTA;
    lookUpKind();
    lookUpWarehouse();
    notify();
    return true;
}

void NoteSelection::close()
{
    if (!open_)
        return;
    open_ = false;
    if (ticket_)
        context_.windowClosed(std::exchange(ticket_, 0));
    (void)context_.data().file(u"SFVRPROM")->close(Report::Quiet);
    (void)context_.data().file(u"SFENOTE")->close(Report::Quiet);
    if (closed)
        closed();
}

QString NoteSelection::kindDescription() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"OPISPROMETA");
}

QString NoteSelection::kindTitle() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"NAZIVDOKUMENTA");
}

QString NoteSelection::warehouseName() const { return context_.data().file(u"SFENOTE")->record().text(u"NAZIV"); }

void NoteSelection::notify()
{
    if (changed)
        changed();
}

void NoteSelection::lookUpKind()
{
    FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    kinds.record().clear();
    if (kind_ == 0)
        return;
    kinds.record().setText(u"VRSTAPRODAJE", salesType_);
    kinds.record().setText(u"OZNAKADOKUMENTA", kMark);
    kinds.record().setInteger(u"VRSTAPROMETA", kind_);
    // A hidden kind is not offered, so it is not found either.
    if (kinds.fetch(u"SFVRPROM:PRIMARYKEY", Report::Quiet) != Status::Ok || kinds.record().integer(u"NEPOKAZI") != 0)
        kinds.record().clear();
}

void NoteSelection::lookUpWarehouse()
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    units.record().clear();
    if (warehouse_ != 0) {
        units.record().setInteger(u"ENOTA", warehouse_);
        if (units.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet) != Status::Ok)
            units.record().clear();
    }
    warehouseType_ = selectionWarehouseType(units.record().text(u"TIP").trimmed(), warehouseType_);
}

void NoteSelection::kindFocused(Continuation done)
{
    if (!open_) {
        if (done)
            done(Response::Cancelled);
        return;
    }
    std::weak_ptr<int> alive = life_;
    kindPicker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && open_) {
            if (r == Response::Completed)
                kind_ = static_cast<std::uint16_t>(
                    context_.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"));
            shell::globals().VrstaPrometa = kind_;
            lookUpKind();
            notify();
        }
        if (done)
            done(r);
    });
}

void NoteSelection::typeKind(std::uint16_t code)
{
    kind_ = code;
    shell::globals().VrstaPrometa = kind_;
    lookUpKind();
    notify();
}

bool NoteSelection::stepKind(bool backward)
{
    FileAccess& kinds = *context_.data().file(u"SFVRPROM");
    kinds.record().clear();
    kinds.record().setText(u"VRSTAPRODAJE", salesType_);
    kinds.record().setText(u"OZNAKADOKUMENTA", kMark);
    kinds.record().setInteger(u"VRSTAPROMETA", kind_);
    std::optional<std::uint16_t> found;
    if (kinds.setPosition(u"SFVRPROM:PRIMARYKEY") == Status::Ok)
        while ((backward ? kinds.previous(Report::Quiet) : kinds.next(Report::Quiet)) == Status::Ok) {
            const auto& r = kinds.record();
            if (r.text(u"VRSTAPRODAJE") != salesType_ || r.text(u"OZNAKADOKUMENTA") != kMark)
                break;
            const auto kind = static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA"));
            if (kind != kind_ && r.integer(u"NEPOKAZI") == 0) {
                found = kind;
                break;
            }
        }
    if (found)
        typeKind(*found);
    else
        lookUpKind();
    return found.has_value();
}

bool NoteSelection::stepWarehouse(bool backward)
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    units.record().clear();
    units.record().setInteger(u"ENOTA", warehouse_);
    std::optional<std::uint16_t> found;
    if (units.setPosition(u"SFENOTE:ENOTAKLJUC") == Status::Ok)
        while ((backward ? units.previous(Report::Quiet) : units.next(Report::Quiet)) == Status::Ok) {
            const auto unit = static_cast<std::uint16_t>(units.record().integer(u"ENOTA"));
            if (unit != warehouse_) {
                found = unit;
                break;
            }
        }
    if (found)
        typeWarehouse(*found);
    else
        lookUpWarehouse();
    return found.has_value();
}

bool NoteSelection::kindAccepted() const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    const auto kind = static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA"));
    return record.text(u"PROMETNAZALOGO").trimmed() == u"-" &&
           std::find(kIssueKinds.begin(), kIssueKinds.end(), kind) != kIssueKinds.end();
}

bool NoteSelection::warehouseFocused()
{
    if (kindAccepted())
        return true;
    platform::showMessage(kWrongKindTitle, kWrongKindText, platform::MessageIcon::Warning, {}, 1, context_.window);
    if (focus)
        focus(Focus::Kind);
    return false;
}

void NoteSelection::typeWarehouse(std::uint16_t code)
{
    warehouse_ = code;
    lookUpWarehouse();
    notify();
}

void NoteSelection::pickWarehouse(Continuation done)
{
    std::weak_ptr<int> alive = life_;
    warehousePicker(context_, Request::Select, [this, alive, done = std::move(done)](Response r) {
        if (!alive.expired() && open_) {
            if (r == Response::Completed)
                warehouse_ = static_cast<std::uint16_t>(context_.data().file(u"SFENOTE")->record().integer(u"ENOTA"));
            lookUpWarehouse();
            notify();
        }
        if (done)
            done(r);
    });
}

QVariantMap NoteSelection::choice() const
{
    shell::DocumentContext d;
    d.vrstaProdaje = salesType_;
    d.oznakaDokumenta = kMark;
    d.vrstaPrometa = kind_;
    d.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
    d.enota = warehouse_;
    QVariantMap values;
    d.copyInto(values);
    values.insert(shell::contextkey::VRSTAPRODAJEVP, salesType_);
    values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, kMark);
    return values;
}

NoteSelection::Outcome NoteSelection::proceed()
{
    if (!warehouseFocused())
        return Outcome::WrongKind;
    if (kindDescription().isEmpty()) {
        if (beep)
            beep();
        if (focus)
            focus(Focus::Kind);
        return Outcome::UnknownKind;
    }
    if (warehouseName().isEmpty()) {
        if (beep)
            beep();
        if (focus)
            focus(Focus::Warehouse);
        return Outcome::UnknownWarehouse;
    }
    shell::globals().VrstaPrometa = kind_;
    startBrowseDOBAVNICE(choice());
    close();
    return Outcome::Started;
}

void NoteSelection::cancel() { close(); }

// --- the window ----------------------------------------------------------------------------

namespace {

QLineEdit* codeEdit(int digits, const QString& tip, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QIntValidator(0, digits == 2 ? 99 : 999, edit));
    edit->setMaxLength(digits);
    edit->setToolTip(tip);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, u'9')) + 12);
    return edit;
}

QLabel* display(int characters, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * characters / 2);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QPushButton* lookupButton(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("▼"), parent);
    b->setToolTip(platform::ui::LookupField::kButtonTip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

NoteSelectionView::NoteSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : QWidget(parent), selection_(std::make_unique<NoteSelection>(context))
{
    if (!context.window)
        context.window = this;
    setWindowTitle(NoteSelection::kTitle);
    auto* grid = new QGridLayout;
    kind_ = codeEdit(2, QStringLiteral("Vrsta prometa - transakcije v trgovini"), this);
    kindDescription_ = display(40, this);
    kindTitle_ = display(40, this);
    kindTitle_->setToolTip(QStringLiteral("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)"));
    warehouse_ = codeEdit(3, QStringLiteral("Šifra skladišča, v katerem so izdelki"), this);
    warehouseName_ = display(60, this);
    warehouseType_ = display(20, this);
    auto* kindButton = lookupButton(this);
    auto* warehouseButton = lookupButton(this);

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

    proceed_ = new QPushButton(QStringLiteral("NAPREJ"), this);
    auto* cancel = new QPushButton(QStringLiteral("PREKLIČI"), this);
    proceed_->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(proceed_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    NoteSelection& s = *selection_;
    s.changed = [this] { refresh(); };
    s.focus = [this](NoteSelection::Focus f) {
        QLineEdit* target = f == NoteSelection::Focus::Kind ? kind_ : warehouse_;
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
    connect(kind_, &QLineEdit::editingFinished, this, [this] {
        if (kind_->isModified())
            selection_->typeKind(static_cast<std::uint16_t>(kind_->text().toUInt()));
        kind_->setModified(false);
    });
    connect(warehouse_, &QLineEdit::editingFinished, this, [this] {
        if (warehouse_->isModified())
            selection_->typeWarehouse(static_cast<std::uint16_t>(warehouse_->text().toUInt()));
        warehouse_->setModified(false);
    });
    connect(kindButton, &QPushButton::clicked, this, [this] { selection_->kindFocused(); });
    connect(warehouseButton, &QPushButton::clicked, this, [this] { selection_->pickWarehouse(); });
    connect(proceed_, &QPushButton::clicked, this, [this] { selection_->proceed(); });
    connect(cancel, &QPushButton::clicked, this, [this] { selection_->cancel(); });
    opened_ = s.open();
    refresh();
}

NoteSelectionView::~NoteSelectionView()
{
    selection_->changed = nullptr;
    selection_->focus = nullptr;
    selection_->closed = nullptr;
}

void NoteSelectionView::refresh()
{
    const NoteSelection& s = *selection_;
    if (!kind_->hasFocus() || !kind_->isModified())
        kind_->setText(s.kind() ? QString::number(s.kind()) : QString());
    if (!warehouse_->hasFocus() || !warehouse_->isModified())
        warehouse_->setText(s.warehouse() ? QString::number(s.warehouse()) : QString());
    kindDescription_->setText(s.kindDescription());
    kindTitle_->setText(s.kind() ? s.kindTitle() : QString());
    warehouseName_->setText(s.warehouseName());
    warehouseType_->setText(s.warehouseType());
}

void NoteSelectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The window opens on the kind code, which opens the picker.
    QTimer::singleShot(0, kind_, [this] { kind_->setFocus(Qt::TabFocusReason); });
}

bool NoteSelectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Arrivals by the user (Tab, a click, a shortcut), not the focus coming back when
        // a picker or message box closes.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool arrived = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (arrived && watched == kind_)
            QTimer::singleShot(0, this, [this] { selection_->kindFocused(); });
        else if (arrived && (watched == warehouse_ || watched == proceed_) && kind_->isModified())
            selection_->typeKind(static_cast<std::uint16_t>(kind_->text().toUInt()));
        if (arrived && watched == warehouse_)
            QTimer::singleShot(0, this, [this] { selection_->warehouseFocused(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) {
            watched == kind_ ? selection_->kindFocused() : selection_->pickWarehouse();
            return true;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && (watched == kind_ || watched == warehouse_)) {
            const bool backward = key->key() == Qt::Key_Up;
            watched == kind_ ? selection_->stepKind(backward) : selection_->stepWarehouse(backward);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != proceed_) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<NoteSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace delivery
