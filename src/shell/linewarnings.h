#pragma once
// The warnings and refusals of a purchase line (a goods receipt's, a supplier return's,
// a supplier order's): a quantity far above the stock, a margin above the limit
// ("MejnaMarza"), a net purchase price above the sale price, a negative price and a
// discount above 100 %. The rules are plain functions the tests call; warnPrices and
// warnQuantity show them as a line form does, each family with its own icons and
// buttons (LineWarningLook).

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/core/decimal.h"
#include "platform/services/messages.h"
#include "platform/ui/form.h"

namespace shell {

namespace linewarning {
inline const QString kTitle = QStringLiteral(" OPOZORILO");
inline const QString kGentleTitle = QStringLiteral(" SAMO NEŽNO OPOZORILO");
inline const QString kLargeQuantity = QStringLiteral(" Morda je podatek o količini prevelik (ali pa tudi ne!) ?");
inline const QString kMarginHigh = QStringLiteral(" Marža je morda (pre)velika - preverite ceno in popust !");
inline const QString kNetOverSale = QStringLiteral(" (Neto) nabavna cena je večja od trenutne prodajne cene izdelka !");
inline const QString kNegativePrice = QStringLiteral("Nabavna cena ne more imeti negativne vrednosti !");
}  // namespace linewarning

// A quantity more than 100 times a stock above 0.
bool quantityDoubtful(const platform::Decimal& quantity, const platform::Decimal& stock);
// A price below 0; a discount above 100 % (it would give a negative net price).
bool priceRefused(const platform::Decimal& price);
bool discountRefused(const platform::Decimal& discount);

// How a margin is worked out: exactly, or to 10 places and held to 2 (the figure a
// receipt's form shows and judges).
enum class MarginFigure : std::uint8_t { Exact, Cents };
// The margin of `salePrice` over the net purchase price `net`: sale / net × 100 − 100;
// nothing while `net` is not above 0.
std::optional<platform::Decimal> newMargin(const platform::Decimal& salePrice, const platform::Decimal& net,
                                           MarginFigure figure = MarginFigure::Exact);
// A margin above `limit`, while the limit is above 0.
bool marginDoubtful(const std::optional<platform::Decimal>& margin, const platform::Decimal& limit);
bool netAboveSale(const platform::Decimal& net, const platform::Decimal& salePrice);

enum class PriceWarning : std::uint8_t { MarginHigh, NetOverSale };
// The warnings after the purchase price or the discount, in the order shown.
std::vector<PriceWarning> priceWarnings(const std::optional<platform::Decimal>& margin, const platform::Decimal& net,
                                        const platform::Decimal& salePrice, const platform::Decimal& limit);
QString warningText(PriceWarning warning);

// How a family shows the warnings: the icon of each and the buttons.
struct LineWarningLook {
    platform::MessageIcon quantity = platform::MessageIcon::Exclamation;
    platform::MessageIcon marginHigh = platform::MessageIcon::Exclamation;
    platform::MessageIcon netOverSale = platform::MessageIcon::Exclamation;
    QStringList buttons;
};

// Each warning of priceWarnings with a beep (not while OK checks every field).
void warnPrices(platform::ui::FormController& form, const std::optional<platform::Decimal>& margin,
                const platform::Decimal& net, const platform::Decimal& salePrice, const platform::Decimal& limit,
                const LineWarningLook& look);
// The gentle warning of a doubtful quantity; true when shown.
bool warnQuantity(platform::ui::FormController& form, const platform::Decimal& quantity, const platform::Decimal& stock,
                  const LineWarningLook& look);

}  // namespace shell
