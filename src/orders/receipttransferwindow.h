#pragma once
// The windows of an order's transfer into a goods receipt.
//
// The order list's " &Prenos v prevzem   [F8]" calls NastavZaPrenosvPrevzem by name in
// the list's context, handing the highlighted order and the list's context by value
// (OrderCall). The procedure:
// 1. opens "  PRENOS NAROČILA V PREVZEM" (ReceiptTransferSettings, shown by
//    ReceiptTransferView): the supplier, the receipt kind (the last used, 11 at first;
//    the button beside it opens IzborVRPROMEFilter over the kinds of mark "N" through
//    this context's values while the window is open), the warehouse, " Način prenosa "
//    (a new receipt with its proposed number, or an existing one), " Nabavne cene na
//    prevzemu", and for a new receipt its date (today again whenever it takes the
//    focus), author, the supplier's delivery note (a date after today beeps and takes
//    the focus back when accepted or when the number takes the focus) and who received
//    the goods; " Prenesi" taking the focus for a new receipt sends it to the last of
//    the author, the delivery note's date and number that is missing;
// 2. " Prenesi": a missing kind, or one a receipt list would not open on, is refused
//    with its message and the window stays open; for a new receipt the author, the
//    delivery note's date and number are required (the focus goes to the last one
//    missing) and the dates are checked as the receipt header form checks them; an
//    existing receipt is picked in BrowseNabavePartnerja, and one transferred on or in
//    its warehouse's closed period is refused there;
// 3. runs ProcesPrenosvPrevzem (transferOrderToReceipt, one transaction) with its
//    progress window ("Prekliči" undoes all of it), then shows its message: the
//    receipt's number as stored, or why nothing was written.
// Kind, mode, price source and author stay proposed for the next transfer of this run
// of the program; nothing else is shared with other windows.
//
// BrowseNabavePartnerja " PREGLED DOKUMENTOV NABAVE ZA IZBRANEGA POSLOVNEGA PARTNERJA":
// the supplier's receipts of the kind in the warehouse, newest first, with the lines of
// the highlighted one and their totals; "&IZBERI" picks, "ZAPRI" closes without.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "orders/ordercall.h"
#include "orders/receipttransfer.h"
#include "platform/core/dates.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "shell/transferwindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orders {

namespace receiptpicker {
inline const QString kProcedure = QStringLiteral("BrowseNabavePartnerja");
inline const QString kTitle = QStringLiteral(" PREGLED DOKUMENTOV NABAVE ZA IZBRANEGA POSLOVNEGA PARTNERJA");
// What the picker is handed in the caller's values while it is open.
inline const QString& kPartnerValue = shell::handover::SifraStranke;
inline const QString kKindValue = QStringLiteral("GLO:VRSTAPROMETAPREVZEM");
}  // namespace receiptpicker

// The picker's totals of one receipt's lines and its header.
struct ReceiptPickerTotals {
    int lines = 0;
    platform::Decimal value;         // "Nabavna vrednost:": net values and costs
    platform::Decimal valueWithVat;  // "z  DDV:": net values with VAT
    platform::Decimal total;         // "SKUPAJ:": with the header's discounts and costs
    friend bool operator==(const ReceiptPickerTotals&, const ReceiptPickerTotals&) = default;
};
// Each line's value to 2 places, summed exactly; the VAT rate of the line's code.
ReceiptPickerTotals receiptPickerTotals(platform::data::DataContext& data, const OrderId& receipt);

// The picker's list for `partner`'s receipts of sales type, kind and warehouse of
// `receiptKind` (its mark "N"), with the lines as its child list.
platform::ui::ListDeclaration browseNabavePartnerjaList(platform::ui::WindowContext& context,
                                                        const QString& vrstaProdaje, std::uint16_t enota,
                                                        std::uint16_t kind, std::uint32_t partner);
// As a window procedure: partner and kind in the caller's values (receiptpicker::
// kPartnerValue, kKindValue), sales type and warehouse of its document context. A pick
// leaves the receipt in the context's ADOKUMENT buffer.
void BrowseNabavePartnerja(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Where ReceiptTransferSettings sends the view's focus.
enum class ReceiptTransferFocus : std::uint8_t { Author, DeliveryDate, DeliveryNumber, Mode, Cancel };

// NastavZaPrenosvPrevzem without its widgets.
class ReceiptTransferSettings
    : public shell::TransferWindowOf<ReceiptTransferSettings, ReceiptTransfer, ReceiptTransferFocus, TransferMode> {
public:
    ReceiptTransferSettings(platform::ui::WindowContext& context, OrderCall order);

    // `done` gets the choices (nothing after "Prekliči - izhod").
    bool open(Done done);

    // --- shown ------------------------------------------------------------------
    std::uint32_t partner() const { return partner_; }
    QString partnerName() const { return partnerName_; }
    std::uint16_t warehouse() const { return order_.order.enota; }
    QString warehouseName() const { return warehouseName_; }
    std::int32_t proposedNumber() const { return proposed_; }  // LOC:NOVASTEVDOK
    QString authorName() const { return authorName_; }

    // --- entries ----------------------------------------------------------------
    const ReceiptTransfer& choices() const { return choices_; }
    void setMode(TransferMode mode);
    void setSource(PriceSource source) { choices_.source = source; }
    void setDate(platform::DayNumber day) { choices_.date = day; }
    void setDeliveryDate(platform::DayNumber day) { choices_.deliveryDate = day; }
    void setDeliveryNumber(const QString& number) { choices_.deliveryNumber = number.left(20); }
    void setReceivedBy(const QString& who) { choices_.receivedBy = who.left(40); }
    // The new receipt's date taking the focus: it is today again.
    void receiptDateFocused();
    // The delivery note's date accepted, or its number taking the focus: a date after
    // today beeps and sends the focus back to the date (false).
    bool deliveryDateChecked();
    // A typed author's name looked up by SFPRODAJ:IMEKLJUC; false when there is none.
    bool setAuthorName(const QString& name);
    bool newRowsShown() const { return choices_.mode == TransferMode::NewReceipt; }
    // " Prenesi" taking the focus for a new receipt: the author, the delivery note's date
    // and number are checked, and the focus goes to the last one missing (true).
    bool proceedFocused();

    // pickKind (shell::TransferWindow): IzborVRPROMEFilter over the kinds of mark "N".
    // The button beside the author: BrowseSFPRODAJ.
    void pickAuthor(platform::ui::Continuation done = {});
    // " Prenesi" (see the header).
    void proceed() override;
    // "Prekliči - izhod" and the close box: cancel().

    // The receipt picker; empty: the one installed by name, else the one built here.
    // The kind picker: kindPicker.
    platform::ui::WindowProcedure receiptPicker;

private:
    void takeKind(std::uint16_t kind) override { choices_.kind = kind; }
    // What a new receipt still lacks: the last of the author, the delivery note's date
    // and its number that is missing.
    std::optional<Focus> missingForNewReceipt() const;
    void kindChanged() override;
    void closing() override;
    void propose();
    void moveFocus(Focus f);

    OrderCall order_;
    ReceiptTransfer choices_;
    std::uint32_t partner_ = 0;
    QString partnerName_, warehouseName_, authorName_;
    std::int32_t proposed_ = 0;
};

class ReceiptTransferView : public shell::TransferViewOf<ReceiptTransferSettings> {
public:
    ReceiptTransferView(std::shared_ptr<ReceiptTransferSettings> settings, QWidget* parent = nullptr);

private:
    void refresh() override;
    void takeEntries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QRadioButton* sources_[3] = {};
    QPushButton* calendars_[2] = {};
    QLabel* number_ = nullptr;
    QLineEdit* author_ = nullptr;
    QPushButton* authorButton_ = nullptr;
    QLineEdit* deliveryNumber_ = nullptr;
    QLineEdit* receivedBy_ = nullptr;
    QWidget* newRows_ = nullptr;
    bool dateJustRefused_ = false;  // the date's refusal is not told again as the number takes the focus
};

void NastavZaPrenosvPrevzem(platform::ui::WindowContext& context, platform::ui::Request request,
                            platform::ui::Continuation done);

// Kind, mode, price source and author proposed as at the program's start (tests).
void forgetReceiptTransferProposals();

// The transfer window under its name (the order list's F8 finds it) and the picker.
void installReceiptTransfer();

}  // namespace orders
