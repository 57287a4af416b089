#pragma once
// The forms of one serial number (SNSTEV): UpdateSNSTEVSvoja " AŽURIRANJE SERIJSKE
// ŠTEVILKE IZDELKA IZBRANEGA DOKUMENTA" of the document's list and UpdateSNSTEV
// " AŽURIRANJE SERIJSKE ŠTEVILKE IZDELKA" of the product's list and the register. The
// two differ in their title only; both show the warehouse, product and document of the
// record with their names, the serial number (required) and how many are still to be
// entered ("Ostane za vnos:").
//
// A serial number belongs to a document line: new numbers are entered only for the line
// that the list's caller handed over (SerialNumberLine), primed with its document,
// warehouse, date and product. Insert is a batch: after each number saved the form opens
// again for the next one, until the line has its numbers; then, with a beep, " Vnos
// serijskih številk je končan !" (" OBVESTILO"), and the form is gone. What a line
// expects is counted from the stored records, never from what was typed:
// - expected: the line's quantity plus the stored quantities of the document's other
//   lines of that product (they share one set of numbers), its whole part;
// - remaining: expected less the numbers stored for the document, warehouse and product.
// An insert with nothing remaining (a quantity of 0 or less too) shows the end at once.
// A list that was handed no line (the register, the product's own list) refuses insert
// with " Dodajanje tu ni omogočeno. Poskusite iz kartice izdelka." (" OPOZORILO"); a
// change is saved wherever it is made and never counts; delete asks the standard
// confirmation. A number the document already holds for the product is refused by the
// key SNSTEV:DOKUMENTKLJUC and the form stays on it.
//
// The names shown are read beside the caller's record buffers of SFENOTE, ARTIKLI and
// SFVRPROM, which stay as they were.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/ui/form.h"
#include "stock/serialhandover.h"

namespace stock {

namespace serialtext {
inline const QString kEndTitle = QStringLiteral(" OBVESTILO");
inline const QString kEnd = QStringLiteral(" Vnos serijskih številk je končan !");
inline const QString kRefusedTitle = QStringLiteral(" OPOZORILO");
inline const QString kRefused = QStringLiteral(" Dodajanje tu ni omogočeno. Poskusite iz kartice izdelka.");
}  // namespace serialtext

// What a line's entry of serial numbers stands at.
struct SerialNumberCount {
    long long expected = 0;
    long long saved = 0;
    bool failed = false;  // a file could not be read: nothing is entered
    long long remaining() const { return expected > saved ? expected - saved : 0; }
};

// Counted from the stored lines and serial numbers, read beside the context's buffers.
SerialNumberCount countSerialNumbers(platform::data::DataContext& data, const SerialNumberLine& line);

// The names of a serial number's warehouse, product and transaction kind (empty when
// not found), read beside the context's buffers.
QString serialWarehouseName(platform::data::DataContext& data, const platform::data::Record& serial);
QString serialProductName(platform::data::DataContext& data, const platform::data::Record& serial);
QString serialKindDescription(platform::data::DataContext& data, const platform::data::Record& serial);

const platform::ui::FormDeclaration& updateSNSTEVSvojaForm();
const platform::ui::FormDeclaration& updateSNSTEVForm();

// Calls `form` for a list that holds `line` (none: it was handed none), the record to
// change or delete in the SNSTEV buffer, a new one primed by the list. A batch of new
// numbers asks the list for the next form through the navigation request.
void callSerialNumberForm(const platform::ui::FormDeclaration& form, platform::ui::WindowContext& context,
                          platform::ui::Request request, const std::optional<SerialNumberLine>& line,
                          platform::ui::Continuation done);

// The beep of the end of an entry (the system's; tests install their own, empty: the
// system's again).
void installSerialBeep(std::function<void()> beep);

}  // namespace stock
