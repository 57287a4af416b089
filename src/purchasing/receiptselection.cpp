#include "purchasing/receiptselection.h"

#include <atomic>
#include <memory>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "purchasing/receiptlist.h"
#include "purchasing/receiptrecords.h"

namespace purchasing {

namespace {

// The receipt kind chosen last in any receipt selection window.
std::atomic<std::uint16_t> lastReceiptKind{0};

}  // namespace

ReceiptSelection::ReceiptSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, receipts::kMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

QString ReceiptSelection::receiptWarehouseType(const QString& tip)
{
    return warehouseTypeText(tip, {});
}

QString ReceiptSelection::warehouseType() const
{
    return warehouseType_ == warehouseTypeText(QStringLiteral("V"), {}) ? receiptWarehouseType(QStringLiteral("V"))
                                                                        : warehouseType_;
}

std::uint16_t ReceiptSelection::lastKind()
{
    return lastReceiptKind.load();
}

std::uint16_t ReceiptSelection::proposedOnOpening() const
{
    return lastReceiptKind.load();
}

void ReceiptSelection::kindTaken()
{
    if (kind_ != 0)
        lastReceiptKind.store(kind_);
}

bool ReceiptSelection::kindAccepted() const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    return receiptKindAccepted(record.text(u"PROMETNAZALOGO"),
                               static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA")));
}

bool ReceiptSelection::warehouseFocused()
{
    if (kindAccepted())
        return true;
    platform::showMessage(kWrongKindTitle, kWrongKindText, platform::MessageIcon::Warning, {}, 1, context_.window);
    if (focus)
        focus(Focus::Kind);
    return false;
}

void ReceiptSelection::completeChoice(shell::DocumentContext& context) const
{
    context.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
}

ReceiptSelection::Outcome ReceiptSelection::proceed()
{
    if (!warehouseFocused())
        return Outcome::WrongKind;
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    lastReceiptKind.store(kind_);
    startBrowseDOKUMENTNabave1(choice());
    close();
    return Outcome::Started;
}

ReceiptSelectionView::ReceiptSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, ReceiptSelection::kTitle, QStringLiteral("▼"), parent)
{
}

QWidget* startIzborDokumSkladiscaNabave(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<ReceiptSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace purchasing
