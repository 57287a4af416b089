#pragma once
// What the lists of products with their stock share: the view of each product with
// its stock records (ZALOGA joined on the product code alone: one row per warehouse
// in which the product has a stock record, one row without stock for a product that
// has none), the code lists read for every row, and the stock colours of a row.

#include "platform/ui/list.h"

namespace products {

// The view over ARTIKLI and ZALOGA; with `codeLists` also SFEM, SFDDV, SFGRUPE and
// SFPODGRU read for each row (columns name their fields; a code without an entry
// shows empty cells).
enum class CodeLists : std::uint8_t { Read, None };
void stockView(platform::ui::ListDeclaration& declaration, CodeLists codeLists = CodeLists::Read);

// The row's colours by its stock: below 0 light orange (highlighted: black on dark
// orange), above 0 light green (highlighted: white on dark green), 0 (or no stock
// record) the list's own.
platform::ui::CellColours stockColours(const platform::ui::ListRow& row);
// The same with the sense reversed (above 0 light orange, below 0 light green).
platform::ui::CellColours reversedStockColours(const platform::ui::ListRow& row);

}  // namespace products
