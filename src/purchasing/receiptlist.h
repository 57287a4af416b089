#pragma once
// The goods-receipt lists " PREGLED DOKUMENTOV NABAVE": the purchasing documents (mark
// "N") of one sales type, warehouse and transaction kind in number order, opening on
// the last one, and under them the lines of the highlighted receipt with their count
// and totals.
//
// Two lists of one declaration, which differ as their table says (ReceiptListKind):
// - BrowseDOKUMENTNabave1, started by the selection window IzborDokumSkladiscaNabave with
//   the choice in its values (also by name, on one receipt, by the windows that name
//   one): 15 columns, "Številka", "Datum" and "Partner" sort by a click (each by its
//   key, within the list's range); for the transfer kind of the settings
//   ("VrstaPrometaPrenos") the three transfer buttons;
// - BrowseDOKUMENTNabaveBrezHANDY, started by the toolbar's receipt button with the
//   context the frame worked out from the settings: 13 columns, "&Izberi" when it is
//   called to pick, and the two buttons that receive a warehouse transfer.
// Both take their context (shell::DocumentContext) from their own values when they
// open; nothing another window does later reaches it. The closed-to date is read from
// the list's own warehouse (SFENOTE:PROMETZAKLJUCENDODATUMA) at each test.
//
// The receipt buttons call the header form UpdateDOKUMENTNabave1 (installed by name):
// a new receipt is numbered and added by the data layer before it opens; after a saved
// insert or change whose total discount differs from the one the form opened with,
// IzborNacinPopust asks how it meets the lines' discounts and the spread follows
// (spreadReceiptDiscount). The line buttons call UpdateDOKPROMENabave1 with the receipt,
// the list's stock sign and, in the supplier mode, the receipt's supplier, by value.
// The waste bin deletes a receipt without lines (removeLinelessHeader). Every other
// action goes by name to its window, disabled until that window is installed; what it
// is handed goes with the call, in the list's context's values.
//
// ReceiptList is the window without widgets (tests and the benchmark drive it);
// ReceiptListView shows it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "purchasing/purchaselist.h"
#include "shell/documentlistview.h"
#include "shell/handover.h"

namespace purchasing {

namespace receiptlist {
inline const QString kTitle = QStringLiteral(" PREGLED DOKUMENTOV NABAVE");
inline const QString kSelectionProcedure = QStringLiteral("BrowseDOKUMENTNabave1");
inline const QString kToolbarProcedure = QStringLiteral("BrowseDOKUMENTNabaveBrezHANDY");
inline const QString kHeaderForm = QStringLiteral("UpdateDOKUMENTNabave1");
// The windows the buttons hand over to, by name.
inline const QString kPrint = QStringLiteral("OknoIzpisNabave");
inline const QString kReports = QStringLiteral("OknoMenuIzpNabava");
inline const QString kToIssue = QStringLiteral("NastavZaPrenosNabavevIzdajo");
inline const QString kToWarehouse = QStringLiteral("NastavZaPrenosMedSkladisci");
inline const QString kToKey = QStringLiteral("PrenosNabaveNaKljuc");
inline const QString kToCloud = QStringLiteral("PrenosNabaveVOblak");
inline const QString kFromKey = QStringLiteral("PrevzemPrenosaSKljuca");
inline const QString kFromCloud = QStringLiteral("PrevzemPrenosaIzOblaka");
// What the buttons hand over in the context's values.
inline const QString& kStDokumZaPrenos = PurchaseList::kStDokumZaPrenos;
inline const QString kPostavkaDokumenta = QStringLiteral("GLO:POSTAVKADOKUMENTA");
inline const QString& kStevec = shell::handover::STEVEC;
inline const QString& kVrsPromZaPrenos = PurchaseList::kVrsPromZaPrenos;
inline const QString& kDatum = shell::handover::DATUM;
inline const QString kEnotaPrenos = QStringLiteral("GLO:ENOTAPRENOS");
inline const QString& kOznakaSfvrprom = shell::handover::OznakaSfvrpromDokumenta;
// Texts.
inline const QString kNoDocuments = QStringLiteral(" Ni dokumentov !");
inline const QString kTransferTitle = QStringLiteral(" OPOZORILO - PRENOS MED SKLADIŠČI");
inline const QString kAgainTitle = QStringLiteral(" OPOZORILO - PRENOS V IZDAJO");
inline const QString kIssueTitle = QStringLiteral(" OBVESTILO - PRENOS V IZDAJO");
}  // namespace receiptlist

// Selection: BrowseDOKUMENTNabave1; Toolbar: BrowseDOKUMENTNabaveBrezHANDY.
using ReceiptListKind = shell::TwinListKind;

class ReceiptList : public PurchaseList {
public:
    ReceiptList(platform::ui::WindowContext& context, ReceiptListKind kind);

    // Takes the context from the window's values, reads the kind and the warehouse,
    // opens both lists and moves to the last receipt. False when they cannot be opened.
    bool open();

    platform::ui::ListController& receipts() { return *headers_; }
    const platform::ui::ListDeclaration& receiptDeclaration() const { return decl_; }

    // --- what the window shows ----------------------------------------------------
    QString warehouseType() const { return warehouseType_; }
    // The list's kind is the transfer kind of the settings: the transfer buttons show.
    bool transferKind() const;
    bool oneReceipt() const { return oneReceipt_.has_value(); }
    // The closed-to date of the list's warehouse as stored now.
    platform::DayNumber closedTo();
    // The window's title and strip; the transfer buttons only for the transfer kind.
    shell::DocumentListWindow listWindow() const;

    // --- actions ----------------------------------------------------------------------
    // The waste bin: the highlighted receipt's header deleted when it has no line.
    void removeHighlightedHeader();
    // " PRENOS V IZDAJO": the questions, then the transfer window with the receipt.
    void transferToIssue();

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
    // focusesRows: the list's rows get the focus back once the called window has closed.
    platform::ui::ListExtraButton handOver(QString caption, QString procedure, QString tip, int key,
                                           std::function<bool(platform::ui::ListController&)> prepare,
                                           bool focusesRows = true);

    QString warehouseType_;
    std::optional<std::int32_t> oneReceipt_;
};

using ReceiptListView = shell::DocumentListView<ReceiptList, &ReceiptList::receipts>;

// Starts BrowseDOKUMENTNabave1 as a window of its own with these values.
bool startBrowseDOKUMENTNabave1(const QVariantMap& values);

// The menu item, the toolbar's receipt button and its "...", and BrowseDOKUMENTNabave1
// by its name.
void installEntryProcedures();

}  // namespace purchasing
