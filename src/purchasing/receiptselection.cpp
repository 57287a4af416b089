/*
 * Sets up the selection window that leads to the goods receipt list: it hands the shared stock
 * selection its acceptance checks, message text and list to start, and keeps the receipt kind
 * chosen last for the whole process. The base stores a kind through remember, and a later window
 * gets it back through lastKind. The value lives in memory, so a new run of the program begins at
 * 0.
 */
#include "purchasing/receiptselection.h"

#include <atomic>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "purchasing/receiptlist.h"
#include "purchasing/receiptrecords.h"

namespace purchasing {

namespace {

// The receipt kind chosen last in any receipt selection window.
std::atomic<std::uint16_t> lastReceiptKind{0};

}  // namespace

ReceiptSelection::ReceiptSelection(platform::ui::WindowContext& context)
    : SteppingStockKindSelection(context,
                                 {
                                     .mark = receipts::kMark,
                                     .accepted = receiptKindAccepted,
                                     .acceptedAtWarehouse = receiptKindAcceptedAtWarehouse,
                                     .wrongKindText = kWrongKindText,
                                     .lastKind = lastKind,
                                     .remember = shell::keptIn(lastReceiptKind),
                                     .startList = startBrowseDOKUMENTNabave1,
                                 },
                                 codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

QString ReceiptSelection::receiptWarehouseType(const QString& tip)
{
    return warehouseTypeText(tip, {});
}

QString ReceiptSelection::warehouseType() const
{
    // warehouseType_ is compared with the wording of "V", not with the code itself; a different
    // wording is returned unchanged.
    return warehouseType_ == warehouseTypeText(QStringLiteral("V"), {}) ? receiptWarehouseType(QStringLiteral("V"))
                                                                        : warehouseType_;
}

std::uint16_t ReceiptSelection::lastKind()
{
    return lastReceiptKind.load();
}

QWidget* startIzborDokumSkladiscaNabave(platform::ui::WindowContext& context)
{
    return shell::startSelectionView<ReceiptSelectionView>(context);
}

}  // namespace purchasing
