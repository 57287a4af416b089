#include "purchasing/returnselection.h"

#include <atomic>
#include <memory>

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "purchasing/receiptrecords.h"
#include "purchasing/returnlist.h"

namespace purchasing {

namespace {

// The return kind chosen last in any return selection window.
std::atomic<std::uint16_t> lastReturnKind{0};

}  // namespace

bool returnKindAccepted(const QString& sign, std::uint16_t kind)
{
    return kind == returns::kKind && sign.trimmed() == u"+";
}

ReturnSelection::ReturnSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, receipts::kMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

std::uint16_t ReturnSelection::lastKind()
{
    return lastReturnKind.load();
}

std::uint16_t ReturnSelection::proposedOnOpening() const
{
    return lastReturnKind.load();
}

void ReturnSelection::kindTaken()
{
    if (kind_ != 0)
        lastReturnKind.store(kind_);
}

bool ReturnSelection::kindAccepted() const
{
    const auto& record = context_.data().file(u"SFVRPROM")->record();
    return returnKindAccepted(record.text(u"PROMETNAZALOGO"),
                              static_cast<std::uint16_t>(record.integer(u"VRSTAPROMETA")));
}

bool ReturnSelection::warehouseFocused()
{
    if (kindAccepted())
        return true;
    platform::showMessage(returns::kWrongKindTitle, returns::kWrongKindText, platform::MessageIcon::Exclamation, {}, 1,
                          context_.window);
    if (focus)
        focus(Focus::Kind);
    return false;
}

void ReturnSelection::completeChoice(shell::DocumentContext& context) const
{
    context.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
}

ReturnSelection::Outcome ReturnSelection::proceed()
{
    // No kind at all beeps; a kind that is not a return gets the message.
    if (kindDescription().isEmpty()) {
        refuse(Focus::Kind);
        return Outcome::UnknownKind;
    }
    if (!warehouseFocused())
        return Outcome::WrongKind;
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    lastReturnKind.store(kind_);
    startBrowseDOKUMENTVracila(choice());
    close();
    return Outcome::Started;
}

ReturnSelectionView::ReturnSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, ReturnSelection::kTitle, QStringLiteral("▼"), parent)
{
}

QWidget* startIzborDokumSkladiscaVraciloDob(platform::ui::WindowContext& context)
{
    auto view = std::make_unique<ReturnSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace purchasing
