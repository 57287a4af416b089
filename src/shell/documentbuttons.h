#pragma once
// The document buttons of the main frame's toolbar (and the menu item "Pregled
// plačani - neplačani računi"): before the button's list starts, the button works out
// its document context — the sales type and the button's mark and kind from section
// "PRODAJAVP" of ".\KAL.INI" (read again at every press), the kind's stock sign from
// SFVRPROM and the main warehouse from SFENOTE — and hands it to the started window
// in its values. The shared settings globals are not changed.
//
// Two invoice rules belong to these buttons and live in the invoices part, which the
// program installs here (the invoices part links the shell, not the other way round):
// the invoices button first removes this workstation's e-invoice working data, and
// the advance-invoice button adds its transaction kind when the kind is missing.

#include <QFlags>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QWidget;

namespace platform {
class PathMap;
}
namespace platform::data {
class DataContext;
class DataEnvironment;
class FileAccess;
}  // namespace platform::data

namespace shell {

struct Globals;

// The invoice rules of the document buttons. Either may be empty: then nothing is
// removed, and a missing advance-invoice kind is reported as any missing kind is.
struct InvoiceHooks {
    // The invoices button, before its list opens: removes this workstation's e-invoice
    // working data, reporting what it cannot remove to `parent`.
    std::function<void(platform::data::DataEnvironment& data, QWidget* parent)> removeOwnEInvoiceWork;
    // The advance-invoice button whose kind (sales type, mark "P", `kind`) is missing:
    // adds it through `kinds` (SFVRPROM, open) and tells the user; false when it could
    // not be added (the user was told why).
    std::function<bool(platform::data::FileAccess& kinds, const QString& salesType, std::uint16_t kind,
                       QWidget* parent)>
        addAdvanceInvoiceKind;
};

// Installed once by the program before the frame is set up; what MainFrameSetup takes
// by default.
void installInvoiceHooks(InvoiceHooks hooks);
const InvoiceHooks& installedInvoiceHooks();

namespace frame {

// What a document button does besides setting its context.
enum class ButtonExtra : std::uint8_t {
    ProformaWording = 0x1,      // the pro-forma button's reading messages
    AddsAdvanceKind = 0x2,      // a missing kind is added first
    RemovesEInvoiceWork = 0x4,  // the e-invoice working data are cleared first
    StartsOnFailure = 0x8,      // a failed read is reported and the procedure starts anyway
};
Q_DECLARE_FLAGS(ButtonExtras, ButtonExtra)
Q_DECLARE_OPERATORS_FOR_FLAGS(ButtonExtras)

struct DocumentButton {
    int equate;
    const QString& markGlobal;  // the context keys of the mark and kind it sets
    const QString& kindGlobal;
    const char* markKey;        // key of section "PRODAJAVP"; nullptr: the mark is fixed
    const QString& mark;        // the fixed mark, or the key's default
    const char* kindKey;
    std::uint16_t kind;
    ButtonExtras extras = {};

    bool has(ButtonExtra extra) const { return extras.testFlag(extra); }
};

// The document buttons by their equates (-58 ... -71, and -27 for the menu item).
std::span<const DocumentButton> documentButtons();
// Nullptr for an equate that is no document button.
const DocumentButton* documentButton(int equate);

// What a press works with.
struct DocumentButtonPress {
    platform::data::DataEnvironment& data;
    platform::data::DataContext& frameFiles;  // the frame's own SFVRPROM and SFENOTE
    const Globals& globals;
    const platform::PathMap& paths;
    const InvoiceHooks& invoices;
    // Reads the e-invoice working-file names again, before the invoices button removes
    // this workstation's working data.
    const std::function<void()>& refreshEInvoiceNames;
    QWidget* parent;  // messages belong to it
};

// The values to hand to the button's window; nothing when the button stops (its
// message was shown). Failed reads show " OPOZORILO" with the file's error.
std::optional<QVariantMap> documentContextOf(const DocumentButton& button, const DocumentButtonPress& press);

}  // namespace frame
}  // namespace shell
