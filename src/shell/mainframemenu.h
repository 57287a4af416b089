#pragma once
// The main frame's menu bar and toolbar as tables: every item and button with its old
// field number (equate), its caption, what it does and the procedure it starts. The
// frame (mainframe.h) builds its menus and its toolbar from them.

#include <cstdint>
#include <span>

namespace shell::frame {

enum class Kind : std::uint8_t { Menu, Submenu, Item, Button };

enum class Act : std::uint8_t {
    None,        // does nothing
    Start,       // starts its procedure
    Document,    // works out its document context, then starts its procedure
    Exit,        // closes the frame, which ends the program
    NewVersion,  // hands over to the installer, or starts its procedure (the download)
    Ftp,         // starts its procedure when the FTP settings are complete
    Backup,      // runs the backup program
    PrinterSetup,  // chooses the program's printer (printersetup.h)
    Unbuilt,     // a command of a part not built yet: shown disabled
};

struct Item {
    int equate;
    Kind kind;
    const char* caption;  // for a toolbar button: the text under it
    Act act = Act::None;
    const char* procedure = nullptr;
    const char* tip = nullptr;  // menu: status-bar message; toolbar: tool tip
};

// The menu bar in its order. An item follows the menu or submenu before it; a
// submenu is always the last entry of its menu.
std::span<const Item> menuItems();
// The toolbar in its order. The document buttons show the labels that stand under
// them in the frame (-80 to -89).
std::span<const Item> toolBarItems();
// Where the toolbar's second row begins when it stands in two ("IZDELKI"): the
// document buttons stay together in the first.
constexpr int kSecondToolBarRow = -73;

}  // namespace shell::frame
