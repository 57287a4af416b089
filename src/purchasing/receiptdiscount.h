#pragma once
// The spread of a receipt's total discount (DOK:POPUSTODSTOTEK) over its lines, after the
// header form changed it: IzborNacinPopust (shell::DiscountCombination) chose whether the
// total is added to each line's discount ("D") or put in its place ("P"). The receipt
// lists call it; it is a plain function.
//
// A receipt line's discount sets its net purchase price, and with it the stock value the
// line posted. So every line, by line number, is written through the stock posting's
// change request (stock::KnjizenjeZaloge, the receipt variant) with its quantity and its
// stock sign as stored: a goods line's stock record takes the difference of its value
// (quantity × the new net price less quantity × the old one), and its last purchase
// price becomes the new net price; a service line is written alone. A later change or
// delete of the line therefore takes back exactly what its stock holds.
//
// One transaction: a line whose discount would come to more than 100 % is refused
// before anything is written, naming the line; a line that cannot be written, or whose
// stock cannot be posted, rolls every line and every stock record back. The messages
// are shown by the caller (SpreadResult::show) once the transaction has ended.

#include <cstdint>
#include <functional>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/services/deferredmessages.h"
#include "shell/discountchoice.h"
#include "stock/stockposting.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace purchasing {

struct SpreadResult {
    enum class Outcome : std::uint8_t {
        Spread,
        Refused,  // a line's discount above 100 %, or the posting refused the receipt: nothing written
        Failed,   // a read, a write or a stock posting failed: nothing written
    };
    Outcome outcome = Outcome::Failed;
    int lines = 0;                 // lines written
    std::int64_t refusedLine = 0;  // the line refused or failed (its number)
    QString title;                 // the spread's own message, empty when none
    QString text;
    // What the stock posting had to say about the line that stopped the spread.
    platform::DeferredMessages postingMessages;

    bool ok() const { return outcome == Outcome::Spread; }
    // Shows the posting's messages, then the spread's own; true when the user chose to
    // end the program at the posting's stop prompt (the spread's message is not shown).
    bool show(QWidget* parent = nullptr) const;
};

// Spreads `total` over the lines of receipt `receipt` as `how` says. `context` is the
// posting context of the list that calls (its window and day); each line is posted
// with its own stored stock sign, by `variant` (a return's lines keep their stock
// records' last purchase prices).
SpreadResult spreadReceiptDiscount(platform::data::DataContext& data, const stock::DocumentId& receipt,
                                   const platform::Decimal& total, shell::DiscountCombination how,
                                   const stock::PostingContext& context,
                                   stock::PostingVariant variant = stock::PostingVariant::Receipt);

}  // namespace purchasing
