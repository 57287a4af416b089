#pragma once
// UvozPodatkovTerminalaNarocilo " PRENOS (uvoz) PODATKOV IZ TERMINALA": the readings of a
// handheld terminal's file (INVASCI, platform/data/terminalfile.h) become lines of the
// order highlighted in an order list. The list's "TERMINAL   [F10]" calls it by name,
// handing the order by value (OrderCall); "V redu" runs the import, "Prekliči" reads
// nothing. The import:
// 1. reads the whole file and checks every line: a missing file is named (and not made),
//    a file with wrong lines lists them and nothing is written;
// 2. plans every reading in file order: a code not in the catalogue is skipped with its
//    message; a product already on the order (or planned earlier in the run) asks
//    "1 - zamenjaj|2 - dodaj|3 - preskoči" (the third the default; it keeps the quantity
//    but the line is still written again with the time of writing, and counted); a new
//    line takes the product's short name; a stock record that cannot be read is told;
// 3. writes the planned lines in one transaction, new ones numbered after the order's
//    last line as stored inside it (numbering by the reading's place in the file would
//    lose a reading whose number the order already holds), a new line's purchase price
//    the last purchase price or the stock's value by its quantity (orderrules.h); a
//    failure leaves nothing written and says why;
// 4. shows "|| Prenos n podatkov je končan.||" with the writes: each line added or
//    changed, and once more for every later reading of a product planned earlier.
// In a window the import runs on a worker with its own connection, its progress shown
// (the progress window of the note's import), and can be stopped until it writes.
// Orders change no stock: only order lines are written. The file stays as it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "delivery/terminalimport.h"
#include "orders/ordercall.h"
#include "platform/data/terminalfile.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

namespace platform::data {
class DataContext;
}

namespace orders {

// The order's import is the note's import's kit (its window's title, the messages they
// share, the file's check, the planned lines) with a procedure and a failure title of
// its own.
namespace terminal {
using namespace delivery::terminal;
inline const QString kProcedure = QStringLiteral("UvozPodatkovTerminalaNarocilo");
inline const QString kFailedTitle = QStringLiteral(" OPOZORILO");
}  // namespace terminal

struct OrderImportResult {
    enum class Outcome : std::uint8_t {
        Imported,     // the planned lines were written (possibly none)
        FileMissing,  // no terminal file, or it cannot be read (named)
        FileFaults,   // wrong lines (listed); nothing written
        Failed,       // the order is gone or the transaction failed; nothing written
        Cancelled,    // stopped in the progress window; nothing written
    };
    Outcome outcome = Outcome::Failed;
    int written = 0;  // lines added or changed, and again for each later reading of one
    std::vector<platform::data::TerminalLineFault> faults;
};

// The whole import of the file at `path` into the order `call` names; messages belong
// to `window`. `progress` gets the readings planned and written so far of all (twice
// the readings); false stops the run before anything is written.
OrderImportResult importOrderReadings(platform::data::DataContext& data, const OrderCall& call, const QString& path,
                                      QWidget* window = nullptr, const delivery::TerminalProgress& progress = {});

// The window without widgets (tests drive it; the view shows it).
using OrderImportWindow = delivery::terminal::ImportWindow<OrderCall, OrderImportResult>;

void UvozPodatkovTerminalaNarocilo(platform::ui::WindowContext& context, platform::ui::Request request,
                                   platform::ui::Continuation done);

void installOrderTerminalImport();

}  // namespace orders
