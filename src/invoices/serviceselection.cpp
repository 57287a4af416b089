/*
 * Ties the selection window for service invoices to the shared document selection. The constructor
 * supplies the invoice mark and the two pickers, proposedOnOpening the kind to start with, and
 * proceed checks the choice before it starts the list.
 */
#include "invoices/serviceselection.h"

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "invoices/invoicerecords.h"
#include "invoices/servicelist.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"

namespace invoices {

ServiceSelection::ServiceSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, shell::marks::kInvoice, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

std::uint16_t ServiceSelection::proposedOnOpening() const
{
    return deliveryInvoiceKind(shell::globals());
}

ServiceSelection::Outcome ServiceSelection::proceed()
{
    // The check comes before the start, so the list does not get a choice refused here. Any
    // refusal that is not about the kind is reported as the warehouse's.
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    if (!startBrowseRACUN_SAMOStoritev(choice()))
        return Outcome::NotStarted;
    close();
    return Outcome::Started;
}

ServiceSelectionView::ServiceSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, ServiceSelection::kTitle, QStringLiteral("..."), parent, QStringLiteral("V redu"),
                    QStringLiteral("Prekliči"))
{
}

QWidget* startIzborDokumSkladiscaRacunSAMOStoritve(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<ServiceSelectionView>(context);
    // Ownership passes to the caller only when the view opened; otherwise the unique_ptr deletes
    // it and the caller gets null.
    return view->opened() ? view.release() : nullptr;
}

}  // namespace invoices
