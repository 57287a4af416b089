/*
 * Sets up a list declaration so that each product row carries its stock record, and picks the
 * row's colours from the sign of that stock; both colour functions take the sign from one helper,
 * so they agree on what counts as no stock.
 */
#include "products/productlists.h"

#include "platform/core/decimal.h"

namespace products {

using namespace platform::ui;

namespace {

// Light orange, highlighted black on dark orange; light green, highlighted white on
// dark green.
const CellColours kOrange{QColor(), QColor(255, 190, 125), QColor(Qt::black), QColor(210, 116, 30)};
const CellColours kGreen{QColor(), QColor(226, 241, 194), QColor(Qt::white), QColor(53, 106, 65)};

int stockSign(const ListRow& row)
{
    // A product without stock has no joined record; the null test makes it count as 0, so it gets
    // no colour.
    return row.joined ? row.joined->decimal(u"ZALOGA").sign() : 0;
}

}  // namespace

void stockView(ListDeclaration& d, CodeLists codeLists)
{
    d.join = ListJoin{.file = QStringLiteral("ZALOGA"),
                      .key = QStringLiteral("ZALOGA:SIFRAKLJUC"),
                      .link = {QStringLiteral("ARTIKLI:EAN")}};
    if (codeLists == CodeLists::None)
        return;
    // SFPODGRU is found by group and subgroup together, so the two fields must stay in the order
    // of its key.
    d.lookups = {
        {.file = QStringLiteral("SFEM"), .key = QStringLiteral("SFEM:SIFRAKLJUC"), .from = {QStringLiteral("ARTIKLI:MERSKAENOTA")}},
        {.file = QStringLiteral("SFDDV"), .key = QStringLiteral("SFDDV:SIFRADDVKLJUC"), .from = {QStringLiteral("ARTIKLI:DAVEK")}},
        {.file = QStringLiteral("SFGRUPE"), .key = QStringLiteral("SFGRUPE:SIFRAKLJUC"), .from = {QStringLiteral("ARTIKLI:SKUPINA")}},
        {.file = QStringLiteral("SFPODGRU"),
         .key = QStringLiteral("SFPODGRU:SKUPINAKLJUC"),
         .from = {QStringLiteral("ARTIKLI:SKUPINA"), QStringLiteral("ARTIKLI:PODSKUPINA")}},
    };
}

CellColours stockColours(const ListRow& row)
{
    const int sign = stockSign(row);
    return sign < 0 ? kOrange : sign > 0 ? kGreen : CellColours{};
}

CellColours reversedStockColours(const ListRow& row)
{
    // A stock of 5 gives orange here and green in stockColours; 0 gives the empty CellColours in
    // both.
    const int sign = stockSign(row);
    return sign > 0 ? kOrange : sign < 0 ? kGreen : CellColours{};
}

}  // namespace products
