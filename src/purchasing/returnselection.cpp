/*
 * Sets up the shared selection of kind and warehouse for returns to suppliers. The constructor
 * hands StockKindSelection the mark, the messages, the check returnKindAccepted and the function
 * that starts the return list. The kind chosen last lives in one atomic that remember writes and
 * lastKind reads, so all selection windows of the program share it.
 */
#include "purchasing/returnselection.h"

#include <atomic>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "purchasing/receiptrecords.h"
#include "purchasing/returnlist.h"
#include "shell/documentmarks.h"

namespace purchasing {

namespace {

// The return kind chosen last in any return selection window.
std::atomic<std::uint16_t> lastReturnKind{0};

}  // namespace

// Both conditions must hold: kind 13 with "-" is refused, and so is another kind with "+". Blanks
// around the sign do not matter, and an empty sign is refused.
bool returnKindAccepted(const QString& sign, std::uint16_t kind)
{
    return kind == returns::kKind && sign.trimmed() == shell::signs::kIn;
}

ReturnSelection::ReturnSelection(platform::ui::WindowContext& context)
    : StockKindSelection(context,
                         {
                             .mark = receipts::kMark,
                             .accepted = returnKindAccepted,
                             .wrongKindTitle = returns::kWrongKindTitle,
                             .wrongKindText = returns::kWrongKindText,
                             .wrongKindIcon = platform::MessageIcon::Exclamation,
                             // No kind at all beeps; a kind that is not a return gets the message.
                             .blankKindFirst = true,
                             .lastKind = lastKind,
                             .remember = shell::keptIn(lastReturnKind),
                             .startList = startBrowseDOKUMENTVracila,
                         },
                         codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

// Held in memory only, so it is 0 again after each program start.
std::uint16_t ReturnSelection::lastKind()
{
    return lastReturnKind.load();
}

ReturnSelectionView::ReturnSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, ReturnSelection::kTitle, QStringLiteral("▼"), parent, QStringLiteral("V redu"),
                    QStringLiteral("Prekliči"))
{
}

QWidget* startIzborDokumSkladiscaVraciloDob(platform::ui::WindowContext& context)
{
    return shell::startSelectionView<ReturnSelectionView>(context);
}

}  // namespace purchasing
