#pragma once
// The opening stock of a warehouse: a document of the opening kind (mark "N", stock
// sign "+") with one line per product, each posted as a receipt line through
// KnjizenjeZaloge, so that the stock card (the document lines) and the stock records
// agree. Used by the demo firm's set-up, inside its transaction.

#include "shell/firstrun.h"

namespace platform::data {
class DataContext;
}

namespace stock {

// The document and its lines, inside the caller's transaction when one is open (a
// failure then rolls all of it back); false when something could not be written or a
// product is not in ARTIKLI. The posting's messages are held back, not shown.
bool postOpeningStock(platform::data::DataContext& data, const shell::OpeningStock& opening);

}  // namespace stock
