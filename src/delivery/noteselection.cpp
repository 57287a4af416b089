#include "delivery/noteselection.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QApplication>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "platform/data/fileaccess.h"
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
    warehouseType_ = codelists::selectionWarehouseType(units.record().text(u"TIP").trimmed(), warehouseType_);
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

bool issueKindAccepted(const QString& sign, std::uint16_t kind)
{
    return sign.trimmed() == u"-" && std::find(kIssueKinds.begin(), kIssueKinds.end(), kind) != kIssueKinds.end();
}

bool NoteSelection::kindAccepted() const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    return issueKindAccepted(record.text(u"PROMETNAZALOGO"),
                             static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA")));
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

NoteSelectionView::NoteSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, NoteSelection::kTitle, QStringLiteral("▼"), parent)
{
}

QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<NoteSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace delivery
