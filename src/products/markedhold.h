#pragma once
// The hand-over of a marker list's marked products to a print: the label prints of
// marked products and the stock list of marked products. Only one such print runs in
// the program at a time; a second marker list that asks meanwhile is refused with the
// message "Another HandyMarkerBrowse process or report has the global queue." titled
// "Try again later.".
//
// The hold is taken in one atomic step (never tested first and taken after), and it
// belongs to the running program alone: another workstation has its own. It is freed
// however the print ends: done, cancelled, failed, or gone with the window that was
// closed while it printed.
//
// The marked products reach the print by value, in the print's context values under
// kMarkedCodes (each code once, whichever rows of the product were marked); the print
// reads them with markedCodes() and never looks at another window's marks:
//
//     runMarkedPrint(context, u"IzpisNalepkIzbranihIzdelkov",
//                    [&] { return codesOf(marks); }, [](Response r) { ... });

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/ui/windowcontext.h"

namespace products {

class MarkedRecordsHold {
public:
    // Takes the hold when nobody has it; nothing when another print has it.
    static std::unique_ptr<MarkedRecordsHold> take();
    static bool isTaken();

    ~MarkedRecordsHold();
    MarkedRecordsHold(const MarkedRecordsHold&) = delete;
    MarkedRecordsHold& operator=(const MarkedRecordsHold&) = delete;

private:
    MarkedRecordsHold() = default;
};

// Where the print finds the marked product codes (a QStringList) in its context values.
inline const QString kMarkedCodes = QStringLiteral("Glo:OznaceniZapisi");
inline const QString kHeldTitle = QStringLiteral("Try again later.");
inline const QString kHeldText = QStringLiteral("Another HandyMarkerBrowse process or report has the global queue.");

// The codes handed to the print running in `context` (empty when none were handed).
QStringList markedCodes(const platform::ui::WindowContext& context);

// Calls the print installed under `print` (shell::windowProcedure) in `context` with
// the codes `codes` gathers, once the hold is taken. Refused (the message shown) or
// not installed, nothing is gathered or called and `done` gets Cancelled at once.
// Otherwise `done` gets the print's response after the hold was freed and the codes
// left the context's values. True when the print was called.
bool runMarkedPrint(platform::ui::WindowContext& context, QStringView print,
                    const std::function<QStringList()>& codes, platform::ui::Continuation done = {});

}  // namespace products
