#pragma once
// The serial numbers of the line a document line form shows: its button "Vnos SN [F7]"
// opens them (BrowseSNSTEVenArtikel), and since that window writes them while the line
// is still being added, a cancel of the new line takes them away again, in the
// transaction of the cancel.
//
//     d.writing = stock::writeWithLineSerials;   // in the line form's declaration

#include <cstdint>
#include <functional>

#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/ui/form.h"

namespace stock {

// "Vnos SN [F7]": BrowseSNSTEVenArtikel (when installed) with the form's line as it
// stands in a document dated `date`, and whether it is new; the form's "V redu" has the
// focus afterwards.
// A return's line form hands its line with SerialAmounts::Returned: the amounts returned,
// positive (SerialNumberLine::vracilo).
enum class SerialAmounts : std::uint8_t { AsStored, Returned };
void openLineSerials(platform::ui::FormController& form, platform::DayNumber date,
                     SerialAmounts amounts = SerialAmounts::AsStored);

// Removes the serial numbers (SNSTEV) of the cancelled new line's product on its
// document, unless another line of the document (ADOKPROME) holds that product; a line
// without a product has none. False when a read or an erase failed.
bool removeCancelledLineSerials(platform::data::DataContext& data, const platform::data::Record& cancelled);

// A line form's writing hook: every write as it is, and the cancel of a new line
// together with its serial numbers in one transaction (both or neither).
bool writeWithLineSerials(platform::ui::FormController& form, platform::ui::FormWrite what,
                          const std::function<bool()>& write);

}  // namespace stock
