/*
 * Lets the user pick a pro-forma kind and warehouse and opens the list for that choice. The shared
 * selection base does the picking; this class supplies the mark, the proposed kind and the texts.
 */
#include "proforma/proformaselection.h"

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "proforma/proformalist.h"
#include "proforma/proformarules.h"
#include "shell/globals.h"

namespace proforma {

ProformaSelection::ProformaSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, kMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

std::uint16_t ProformaSelection::proposedOnOpening() const
{
    return shell::globals().SifraPrometaPredracuni;
}

QString ProformaSelection::typeText(const QString& tip, const QString& before) const
{
    return warehouseTypeText(tip, before);
}

bool ProformaSelection::proceed()
{
    // The refusal check comes first, so the list is never started with an incomplete choice.
    if (refuseUnknown())
        return false;
    startBrowseDOKUMENTpredracun(choice());
    close();
    return true;
}

ProformaSelectionView::ProformaSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, ProformaSelection::kTitle, QStringLiteral("▼"), parent, QStringLiteral("V redu"),
                    QStringLiteral("Prekliči"))
{
}

QWidget* startIzborDokumSkladiscaPredracun(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<ProformaSelectionView>(context);
    // The caller owns the returned view. One that didn't open is deleted here and null is
    // returned.
    return view->opened() ? view.release() : nullptr;
}

}  // namespace proforma
