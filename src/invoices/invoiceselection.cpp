#include "invoices/invoiceselection.h"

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
#include "invoices/invoicelist.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/lookup.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace invoices {

using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;

namespace {

const QString kMark = QStringLiteral("F");
const QString kSalesSection = QStringLiteral("PRODAJAVP");

// The kind last chosen in a selection window of this run; none: the setting.
std::optional<std::uint16_t>& chosenKind()
{
    static std::optional<std::uint16_t> kind;
    return kind;
}

}  // namespace

QString invoiceSelectionWarehouseType(const QString& tip, const QString& before)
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

std::uint16_t InvoiceSelection::proposedKind()
{
    if (chosenKind())
        return *chosenKind();
    return static_cast<std::uint16_t>(shell::globals().VRSTAPROMERACUNVP);
}

void InvoiceSelection::forgetChosenKind() { chosenKind().reset(); }

InvoiceSelection::InvoiceSelection(platform::ui::WindowContext& context)
    : kindPicker(codelists::IzborVRPROMEFilter),
      warehousePicker(codelists::BrowseSFENOTE),
      beep([] { QApplication::beep(); }),
      context_(context)
{
}

InvoiceSelection::~InvoiceSelection() { close(); }

bool InvoiceSelection::open()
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
    // What the kind picker offers: this sales type's invoice kinds.
    context_.values.insert(shell::contextkey::VrstaProdaje, salesType_);
    context_.values.insert(shell::contextkey::OznakaDokumenta, kMark);
    context_.values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, kMark);
    kind_ = proposedKind();
    warehouse_ = shell::globals().OSNOVNAENOTA;
    lookUpKind();
    lookUpWarehouse();
    notify();
    return true;
}

void InvoiceSelection::close()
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

QString InvoiceSelection::kindDescription() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"OPISPROMETA");
}

QString InvoiceSelection::kindTitle() const
{
    return context_.data().file(u"SFVRPROM")->record().text(u"NAZIVDOKUMENTA");
}

QString InvoiceSelection::warehouseName() const { return context_.data().file(u"SFENOTE")->record().text(u"NAZIV"); }

void InvoiceSelection::notify()
{
    if (changed)
        changed();
}

void InvoiceSelection::lookUpKind()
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

void InvoiceSelection::lookUpWarehouse()
{
    FileAccess& units = *context_.data().file(u"SFENOTE");
    units.record().clear();
    if (warehouse_ != 0) {
        units.record().setInteger(u"ENOTA", warehouse_);
        if (units.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet) != Status::Ok)
            units.record().clear();
    }
    warehouseType_ = invoiceSelectionWarehouseType(units.record().text(u"TIP").trimmed(), warehouseType_);
}

void InvoiceSelection::kindFocused(Continuation done)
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
            lookUpKind();
            notify();
        }
        if (done)
            done(r);
    });
}

void InvoiceSelection::typeKind(std::uint16_t code)
{
    kind_ = code;
    lookUpKind();
    notify();
}

void InvoiceSelection::typeWarehouse(std::uint16_t code)
{
    warehouse_ = code;
    lookUpWarehouse();
    notify();
}

void InvoiceSelection::pickWarehouse(Continuation done)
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

QVariantMap InvoiceSelection::choice() const
{
    shell::DocumentContext d;
    d.vrstaProdaje = salesType_;
    d.oznakaDokumenta = kMark;
    d.vrstaPrometa = kind_;
    d.enota = warehouse_;
    QVariantMap values;
    d.copyInto(values);
    values.insert(shell::contextkey::VRSTAPRODAJEVP, salesType_);
    values.insert(codelists::contextkey::OznakaSfvrpromDokumenta, kMark);
    return values;
}

void InvoiceSelection::refuse(Focus where)
{
    if (beep)
        beep();
    if (focus)
        focus(where);
}

InvoiceSelection::Outcome InvoiceSelection::proceed()
{
    if (kindDescription().isEmpty()) {
        refuse(Focus::Kind);
        return Outcome::UnknownKind;
    }
    if (warehouseName().isEmpty()) {
        refuse(Focus::Warehouse);
        return Outcome::UnknownWarehouse;
    }
    if (!startBrowseRACUNI(choice()))
        return Outcome::NotStarted;
    chosenKind() = kind_;
    close();
    return Outcome::Started;
}

void InvoiceSelection::cancel() { close(); }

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
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setToolTip(platform::ui::LookupField::kButtonTip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

InvoiceSelectionView::InvoiceSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : QWidget(parent), selection_(std::make_unique<InvoiceSelection>(context))
{
    if (!context.window)
        context.window = this;
    setWindowTitle(InvoiceSelection::kTitle);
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

    InvoiceSelection& s = *selection_;
    s.changed = [this] { refresh(); };
    s.focus = [this](InvoiceSelection::Focus f) {
        QLineEdit* target = f == InvoiceSelection::Focus::Kind ? kind_ : warehouse_;
        QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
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
    connect(proceed_, &QPushButton::clicked, this, [this] {
        // A code typed and not yet left counts.
        if (kind_->isModified())
            selection_->typeKind(static_cast<std::uint16_t>(kind_->text().toUInt()));
        if (warehouse_->isModified())
            selection_->typeWarehouse(static_cast<std::uint16_t>(warehouse_->text().toUInt()));
        selection_->proceed();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { selection_->cancel(); });
    opened_ = s.open();
    refresh();
}

InvoiceSelectionView::~InvoiceSelectionView()
{
    selection_->changed = nullptr;
    selection_->focus = nullptr;
    selection_->closed = nullptr;
}

void InvoiceSelectionView::refresh()
{
    const InvoiceSelection& s = *selection_;
    if (!kind_->hasFocus() || !kind_->isModified())
        kind_->setText(s.kind() ? QString::number(s.kind()) : QString());
    if (!warehouse_->hasFocus() || !warehouse_->isModified())
        warehouse_->setText(s.warehouse() ? QString::number(s.warehouse()) : QString());
    kindDescription_->setText(s.kindDescription());
    kindTitle_->setText(s.kind() ? s.kindTitle() : QString());
    warehouseName_->setText(s.warehouseName());
    warehouseType_->setText(s.warehouseType());
}

void InvoiceSelectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The window opens on the kind code, which opens the picker.
    QTimer::singleShot(0, kind_, [this] { kind_->setFocus(Qt::TabFocusReason); });
}

bool InvoiceSelectionView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Arrivals by the user (Tab, a click, a shortcut), not the focus coming back when
        // a picker closes or a refusal puts it there.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool arrived = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (arrived && watched == kind_)
            QTimer::singleShot(0, this, [this] { selection_->kindFocused(); });
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier && watched != proceed_) {
            watched == kind_ ? selection_->kindFocused() : selection_->pickWarehouse();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != proceed_) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* startIzborDokumSkladiscaRacun(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<InvoiceSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace invoices
