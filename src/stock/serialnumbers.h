#pragma once
// The serial-number lists over SNSTEV ("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV..."):
// - BrowseSNSTEVDokument: the numbers of one document (sales type, mark, kind and
//   number, in every warehouse, each row with its warehouse; the locator by warehouse),
//   called by the stock card for one of its rows with the row's line
//   (SerialNumberLine); its form is UpdateSNSTEVSvoja. A caller that hands no line
//   leaves the row's document header in the DOKUMENT buffer and the row's line in the
//   DOKPROME buffer, which the list reads when it opens.
// - BrowseSNSTEVenArtikel: the numbers of one product over every document, by serial
//   number (the locator too); called by the line forms (F7) with their line, and by the
//   product list for the product in the ARTIKLI buffer. A line being added opens the
//   form at once; after an insert the list shows its last row.
// - BrowseSNSTEV: the whole register by product code and serial number (the locator by
//   product code), started from the main menu as a window of its own.
// The last two call UpdateSNSTEV. Only a list handed a line enters new numbers (see
// serialforms.h). "&Izberi" is shown disabled: nothing picks from these lists.
//
// F8 (" VPOGLED   [F8]", "  VPOGLED    [F8]") opens the document of the highlighted
// number as a window of its own, showing that one document (OneDocument, the record's
// own sales type): a delivery note (mark "I") in BrowseDOBAVNICE, a goods receipt or a
// return to a supplier (mark "N") in BrowseDOKUMENTNabave1; other marks open nothing.
// The button is disabled where the document's list is not installed.
//
// SerialNumberList is the window without widgets (tests drive it); the window
// procedures show it. Without a window (headless) the window procedures keep the list
// open until it closes; SerialNumberList::topmost finds it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "platform/ui/listcontroller.h"
#include "stock/serialhandover.h"

class QWidget;

namespace stock {

enum class SerialListKind : std::uint8_t {
    Document,  // BrowseSNSTEVDokument
    Product,   // BrowseSNSTEVenArtikel
    Register,  // BrowseSNSTEV
};

namespace seriallist {
inline const QString kTitle = QStringLiteral("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV");
inline const QString kDocumentTitle = QStringLiteral("  PREGLED SERIJSKIH ŠTEVILK IZDELKOV NA IZBRANEM DOKUMENTU");
inline const QString kNoteList = QStringLiteral("BrowseDOBAVNICE");
inline const QString kReceiptList = QStringLiteral("BrowseDOKUMENTNabave1");
}  // namespace seriallist

class SerialNumberList {
public:
    SerialNumberList(platform::ui::WindowContext& context, SerialListKind kind);
    ~SerialNumberList();
    SerialNumberList(const SerialNumberList&) = delete;
    SerialNumberList& operator=(const SerialNumberList&) = delete;

    // The list headless and still open in a context, the one opened last (nullptr: none).
    static SerialNumberList* topmost(const platform::ui::WindowContext& context);

    // Takes what the caller handed over, opens the list (never to pick) and, for a line
    // being added, starts the insert. False when the list cannot open.
    bool open();
    void close();

    SerialListKind kind() const { return kind_; }
    platform::ui::ListController& list() { return *list_; }
    const platform::ui::ListController& list() const { return *list_; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    const std::optional<SerialNumberLine>& line() const { return line_; }
    // The product whose numbers the product list shows.
    const QString& product() const { return product_; }

    // "&Dodaj" (and Ins): the form for new numbers of the line, or the refusal.
    void insert(platform::ui::Continuation done = {});
    // F8: whether the highlighted number's document can be opened, and opening it.
    bool canOpenDocument() const;
    bool openDocument();

    // Runs once when the list has closed (any way), with its response.
    std::function<void(platform::ui::Response)> finished;

private:
    void declare();
    void closeNames();
    void callForm(platform::ui::WindowContext& context, platform::ui::Request request,
                  platform::ui::Continuation done);

    platform::ui::WindowContext& context_;
    SerialListKind kind_;
    std::optional<SerialNumberLine> line_;
    QString product_;
    platform::ui::ListDeclaration decl_;
    std::unique_ptr<platform::ui::ListController> list_;
    bool namesOpen_ = false;  // the files of the rows' names
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window procedures (in the caller's context) and the register started on its own.
void BrowseSNSTEVDokument(platform::ui::WindowContext& context, platform::ui::Request request,
                          platform::ui::Continuation done);
void BrowseSNSTEVenArtikel(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);
QWidget* startBrowseSNSTEV(platform::ui::WindowContext& context);

// Installs the lists by their names: the two called ones as window procedures, the
// register as the main menu's entry procedure.
void installSerialNumberWindows();

}  // namespace stock
