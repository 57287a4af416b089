#include "invoices/invoiceselection.h"

#include <optional>

#include <QApplication>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "invoices/invoicelist.h"
#include "platform/data/fileaccess.h"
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
    warehouseType_ = codelists::selectionWarehouseType(units.record().text(u"TIP").trimmed(), warehouseType_);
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

InvoiceSelectionView::InvoiceSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, InvoiceSelection::kTitle, QStringLiteral("..."), parent)
{
}

QWidget* startIzborDokumSkladiscaRacun(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<InvoiceSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace invoices
