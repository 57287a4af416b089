/*
 * Lets the user settle the kind and the warehouse of supplier orders and starts the order list for
 * that choice. The shared DocumentSelection does the choosing; this class hands it the order mark
 * and the two pickers, proposes the kind held in the globals and adds the stock sign. proceed()
 * checks the choice, starts the list, then remembers the kind and closes, in that order.
 */
#include "orders/orderselection.h"

#include "codelists/transactionkinds.h"
#include "codelists/warehouses.h"
#include "orders/orderlist.h"
#include "orders/orderrules.h"
#include "platform/data/fileaccess.h"
#include "shell/globals.h"

namespace orders {

OrderSelection::OrderSelection(platform::ui::WindowContext& context)
    : DocumentSelection(context, kOrderMark, codelists::IzborVRPROMEFilter, codelists::BrowseSFENOTE)
{
}

std::uint16_t OrderSelection::proposedOnOpening() const
{
    return shell::globals().VrstaPrometa;
}

void OrderSelection::completeChoice(shell::DocumentContext& context) const
{
    // Any stock sign is accepted; the list gets the kind's own.
    context.prometNaZalogo = context_.data().file(u"SFVRPROM")->record().text(u"PROMETNAZALOGO").trimmed();
}

OrderSelection::Outcome OrderSelection::proceed()
{
    if (const auto refused = refuseUnknown())
        return *refused == Focus::Kind ? Outcome::UnknownKind : Outcome::UnknownWarehouse;
    if (!startBrowseDOKUMENTNarocilo(choice()))
        return Outcome::NotStarted;
    // The kind of a list started is the one proposed next time.
    shell::globals().VrstaPrometa = kind_;
    close();
    return Outcome::Started;
}

OrderSelectionView::OrderSelectionView(platform::ui::WindowContext& context, QWidget* parent)
    : SelectionView(context, OrderSelection::kTitle, QStringLiteral("..."), parent, QStringLiteral("V redu"),
                    QStringLiteral("Izhod - prekliči"))
{
}

QWidget* startIzborDokumSkladiscaNarocila(platform::ui::WindowContext& context)
{
    // The caller owns the view from here on if it opened; otherwise the unique_ptr destroys it and
    // null is returned.
    auto view = std::make_unique<OrderSelectionView>(context);
    return view->opened() ? view.release() : nullptr;
}

}  // namespace orders
