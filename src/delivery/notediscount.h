#pragma once
// The re-pricing of a delivery note's lines after its total discount (DOK:POPUSTODSTOTEK)
// was changed in the header form. The list asks IzborNacinPopust how the total meets the
// lines' discounts (shell::DiscountCombination): "D" adds it to each line's discount,
// "P" puts it in their place. Each line then gets its price with VAT anew from the new
// discount, to the cent: the price after discount rounded to 2 places, plus its VAT,
// rounded to 2 places (under the shrinkage kind the price with VAT stays the price
// without); its reverse-charge VAT follows the new discount as the line form works it
// out. The price without VAT, the quantity, the cost price and the stock stay as they
// were.
//
// One transaction: the note is read again inside it and must still be open (not
// transferred, not closed); a line whose discount would come to more than 100 % is
// refused before anything is written, naming the line; a line that cannot be written
// rolls every line back. The result carries the message, shown by the caller once the
// transaction has ended.

#include <cstdint>
#include <functional>

#include <QString>

#include "delivery/noterecords.h"
#include "platform/core/decimal.h"
#include "shell/discountchoice.h"

class QWidget;

namespace platform::data {
class DataContext;
}
namespace platform::ui {
class WindowContext;
}

namespace delivery {

// The spread's messages and the combined discount, as every document's spread has them.
namespace repricing = shell::discountspread;
using shell::combinedDiscount;

struct RepricingResult {
    enum class Outcome : std::uint8_t {
        Repriced,
        Refused,  // a line's discount above 100 %, or the note no longer open: nothing written
        Failed,   // a read or write failed: nothing written
    };
    Outcome outcome = Outcome::Failed;
    int lines = 0;               // lines written
    std::int64_t refusedLine = 0;  // the line refused (its number)
    QString title;
    QString text;

    bool ok() const { return outcome == Outcome::Repriced; }
    void show(QWidget* parent = nullptr) const;
};

// Re-prices the lines of `note` to total discount `total`; `shrinkage`: the note is of
// the shrinkage kind.
RepricingResult repriceNoteLines(platform::data::DataContext& data, const NoteId& note, const platform::Decimal& total,
                                 shell::DiscountCombination how, bool shrinkage);

// After the header form saved note `note` (an insert or a change) in `context`: when
// the note as stored now is not transferred, has lines, and its total discount differs
// from `before` (the total the form found when it opened), IzborNacinPopust asks how
// the total applies and the lines are re-priced (a refusal or failure shown). `done`
// gets whether lines were re-priced; it runs at once when nothing was to be asked.
void repriceAfterHeaderForm(platform::ui::WindowContext& context, const NoteId& note, const platform::Decimal& before,
                            bool shrinkage, std::function<void(bool repriced)> done);

}  // namespace delivery
