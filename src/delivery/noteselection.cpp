/*
 * Ties the general stock-selection window to delivery notes by handing it a mark, a test for
 * acceptable kinds, a place to remember the last kind and the list to start. The stepping and the
 * window itself come from the shell's base class and view.
 */
#include "delivery/noteselection.h"

#include <algorithm>
#include <array>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "delivery/notelist.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"

namespace delivery {

namespace {

const QString& kSelectionNoteMark = shell::marks::kDeliveryNote;

// The issue kinds a delivery note may have.
constexpr std::array<std::uint16_t, 7> kIssueKinds{31, 32, 34, 36, 37, 38, 39};

}  // namespace

bool issueKindAccepted(const QString& sign, std::uint16_t kind)
{
    // Both conditions must hold: sign "-" with kind 31 passes, "-" with 33 fails, and "+" with 31
    // fails.
    return sign.trimmed() == shell::signs::kOut &&
           std::find(kIssueKinds.begin(), kIssueKinds.end(), kind) != kIssueKinds.end();
}

// lastKind and remember use the same global, so a kind chosen here is the next one proposed.
NoteSelection::NoteSelection(platform::ui::WindowContext& context)
    : SteppingStockKindSelection(context,
                                 {
                                     .mark = kSelectionNoteMark,
                                     .accepted = issueKindAccepted,
                                     .wrongKindText = kWrongKindText,
                                     .lastKind = [] { return shell::globals().VrstaPrometa; },
                                     .remember = [](std::uint16_t kind) { shell::globals().VrstaPrometa = kind; },
                                     .startList = startBrowseDOBAVNICE,
                                 },
                                 codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

QWidget* startIzborDokumSkladiscaDobavnica(platform::ui::WindowContext& context)
{
    return shell::startSelectionView<NoteSelectionView>(context);
}

}  // namespace delivery
