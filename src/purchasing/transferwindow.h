#pragma once
// The windows that hand a whole goods receipt on, called by name from the receipt
// lists with the receipt in the list's values (GLO:StevilkaDokumenta, GLO:DATUM and the
// list's context), and their list-side steps:
// - NastavZaPrenosNabavevIzdajo "  PRENOS DOKUMENTA NABAVE V IZDAJO": an issue of the
//   kind "VrstaPromeIzdajaVP" (section "PRODAJAVP", default 31; IzborVRPROMEFilter over
//   the kinds of mark "I"), the receipt's warehouse proposed, the representative and
//   the customer by name (the customer's address shown), the delivery date, the remark,
//   " Kontrola zalog ?";
// - NastavZaPrenosMedSkladisci "  PRENOS DOKUMENTA - IZDELKOV V DRUGO SKLADIŠČE": the
//   receipt's kind proposed, a warehouse to choose, the representative and the remark.
// A warehouse entered or picked proposes the next number and sets the remark
// "PRENOS DOKUMENTA ŠT. n V SKLADIŠČE name"; the date getting the focus proposes the
// number while none is shown. "IZDELAJ" writes through makeReceiptTransfer (one
// transaction; the receipt marked 'Z' with it); a failure shows its message and keeps
// the window open; " Konec izdelave dokumenta prenosa." closes it. "PREKLIČI" writes
// nothing and marks nothing. In both windows Enter moves on as Tab does and presses the
// button that has the focus; F6 on a date opens the calendar.
//
// The key way ("   PRENOS NA KLJUČ", PrenosNabaveNaKljuc) and the receipt from the key
// (" PREVZEM - KLJUČ", PrevzemPrenosaSKljuca) are steps without a window of their own
// (their questions and messages); the cloud way waits for the FTP exchange.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "delivery/makingwindow.h"
#include "platform/core/dates.h"
#include "platform/ui/windowcontext.h"
#include "purchasing/receipttransfer.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace purchasing {

// What the window starts from: the receipt as stored, handed by the list.
struct TransferStart {
    stock::DocumentId source;
    platform::DayNumber sourceDate = platform::kNoDate;
    std::uint16_t referent = 0;
    std::uint32_t partner = 0;
    platform::DayNumber today = platform::kNoDate;

    static std::optional<TransferStart> of(platform::data::DataContext& data, const stock::DocumentId& receipt,
                                           platform::DayNumber today);
};

// Where the window sends the focus.
enum class TransferFocus : std::uint8_t { Kind, Warehouse, Cancel };

class TransferWindow : public delivery::MakingWindow<TransferWindow, stock::DocumentId, TransferFocus> {
public:
    TransferWindow(platform::ui::WindowContext& context, TransferWay way, TransferStart start);

    TransferWay way() const { return way_; }

    // Reads what it shows; `done` gets the new document (nothing after "PREKLIČI").
    bool open(std::function<void(std::optional<stock::DocumentId>)> done);

    // --- shown --------------------------------------------------------------------------
    QString title() const;
    std::uint16_t kind() const { return kind_; }
    QString salesType() const { return start_.source.vrstaProdaje; }
    QString mark() const;
    QString kindDescription() const { return kindDescription_; }
    QString documentName() const { return documentName_; }
    std::uint16_t warehouse() const { return warehouse_; }
    QString warehouseName() const { return warehouseName_; }
    QString customerName() const { return customerName_; }
    QString customerAddress() const { return customerAddress_; }
    QString customerPlace() const { return customerPlace_; }

    // --- entries ------------------------------------------------------------------------
    void setKind(std::uint16_t kind);
    void pickKind(platform::ui::Continuation done = {});
    // A warehouse entered: the number proposed, the warehouse looked up (a missing one
    // opens the picker), the remark set.
    void setWarehouse(std::uint16_t warehouse, platform::ui::Continuation done = {});
    void pickWarehouse(platform::ui::Continuation done = {});
    void setDate(platform::DayNumber day)
    {
        date_ = day;
        notify();
    }
    // The date getting the focus: the number proposed while none is shown.
    void dateFocused();
    void pickReferent(platform::ui::Continuation done = {});
    // The representative getting the focus: the warning when the new document's date is
    // before the delivery date ("Datum dobave:" as typed; the receipt's date in the
    // warehouse way).
    void referentFocused();
    std::uint32_t customer() const { return customer_; }
    void setCustomer(std::uint32_t code);
    bool typeCustomerName(const QString& text);
    void pickCustomer(platform::ui::Continuation done = {});
    platform::DayNumber deliveryDate() const { return deliveryDate_; }
    void setDeliveryDate(platform::DayNumber day)
    {
        deliveryDate_ = day;
        notify();
    }
    // "Datum dobave:" getting the focus: today while it is 0.
    void deliveryDateFocused();

    // " Kontrola zalog ?", "IZDELAJ" ("PREKLIČI": cancel()).
    void checkStock();
    void make();

private:
    void lookUpKind(bool tell);
    void lookUpWarehouse();
    void lookUpCustomer();
    void propose() override;
    void setRemark();

    TransferWay way_;
    TransferStart start_;
    std::uint16_t kind_ = 0;
    QString kindSign_;
    QString kindDescription_, documentName_;
    std::uint16_t warehouse_ = 0;
    QString warehouseName_, warehousePlace_;
    std::uint32_t customer_ = 0;
    QString customerName_, customerVat_, customerAddress_, customerPlace_;
    platform::DayNumber deliveryDate_ = platform::kNoDate;
};

class TransferView : public delivery::MakingView<TransferWindow> {
public:
    TransferView(std::shared_ptr<TransferWindow> window, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh() override;
    QLabel* kindDescription_ = nullptr;
    QLineEdit* kind_ = nullptr;
    QLineEdit* warehouse_ = nullptr;
    QLabel* warehouseName_ = nullptr;
    QLineEdit* customerName_ = nullptr;
    QLabel* customerAddress_ = nullptr;
    QLabel* customerPlace_ = nullptr;
    QLineEdit* deliveryDate_ = nullptr;
};

// The procedures by name: the two windows (the warehouse one asks the list's questions
// first), the key export and the receipt from the key.
void installReceiptTransfers();

}  // namespace purchasing
