/*
 * Lets the user pick kind and warehouse on top of the shared selection base, then starts the
 * invoice list. A successful start stores the kind for the run, and the next window opened
 * proposes it.
 */
#include "invoices/invoiceselection.h"

#include <optional>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "invoices/invoicelist.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"

namespace invoices {

namespace {

const QString& kMark = shell::marks::kInvoice;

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
    // Read anew on each call, so a changed setting counts until a kind has been chosen.
    return static_cast<std::uint16_t>(shell::globals().VRSTAPROMERACUNVP);
}

void InvoiceSelection::forgetChosenKind() { chosenKind().reset(); }

InvoiceSelection::InvoiceSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, kMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

InvoiceSelection::Outcome InvoiceSelection::proceed()
{
    // Any refusal other than one on the kind is reported as an unknown warehouse.
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    if (!startBrowseRACUNI(choice()))
        return Outcome::NotStarted;
    // Stored only after the list has started, so a failed start leaves the proposal as it was.
    chosenKind() = kind_;
    close();
    return Outcome::Started;
}

// --- the window ----------------------------------------------------------------------------

InvoiceSelectionView::InvoiceSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, InvoiceSelection::kTitle, QStringLiteral("..."), parent)
{
}

QWidget* startIzborDokumSkladiscaRacun(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<InvoiceSelectionView>(context);
    // A view that did not open is deleted here; otherwise ownership passes to the caller.
    return view->opened() ? view.release() : nullptr;
}

}  // namespace invoices
