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

// Opens the files of the posting (outside any transaction: tables are not opened
// inside one) and returns the posting, which writes the document and its lines inside
// the caller's transaction (a failure then rolls all of it back): false when something
// could not be written or a product is not in ARTIKLI. Its messages are held back, not
// shown. The files close when the returned posting is dropped. Empty when a file could
// not be opened.
std::function<bool(const shell::OpeningStock&)> prepareOpeningStock(platform::data::DataContext& data);

}  // namespace stock
