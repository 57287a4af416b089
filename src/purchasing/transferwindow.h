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

class TransferWindow : public std::enable_shared_from_this<TransferWindow> {
public:
    enum class Focus : std::uint8_t { Kind, Warehouse, Cancel };

    TransferWindow(platform::ui::WindowContext& context, TransferWay way, TransferStart start);
    ~TransferWindow();
    TransferWindow(const TransferWindow&) = delete;
    TransferWindow& operator=(const TransferWindow&) = delete;

    static TransferWindow* topmost(const platform::ui::WindowContext& context);
    platform::ui::WindowContext& context() const { return context_; }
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
    std::optional<std::int32_t> proposedNumber() const { return proposed_; }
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
    platform::DayNumber date() const { return date_; }
    void setDate(platform::DayNumber day)
    {
        date_ = day;
        notify();
    }
    // The date getting the focus: the number proposed while none is shown.
    void dateFocused();
    std::uint16_t referent() const { return referent_.code(); }
    QString referentName() const { return referent_.name(); }
    bool typeReferentName(const QString& text);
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
    QString opombe() const { return opombe_; }
    void setOpombe(const QString& text) { opombe_ = text.left(80); }

    // " Kontrola zalog ?", "IZDELAJ", "PREKLIČI".
    void checkStock();
    void make();
    void cancel();
    bool isOpen() const { return frame_.isOpen(); }

    std::function<void()> changed;
    std::function<void(Focus)> focus;
    std::function<void()> closed;

private:
    void lookUpKind(bool tell);
    void lookUpWarehouse();
    void lookUpCustomer();
    void propose();
    // After a make that wrote nothing: the number proposed again, the focus on "PREKLIČI".
    void madeNothing();
    void setRemark();
    void finish(std::optional<stock::DocumentId> made);
    void notify();

    platform::ui::WindowContext& context_;
    TransferWay way_;
    TransferStart start_;
    std::uint16_t kind_ = 0;
    QString kindSign_;
    QString kindDescription_, documentName_;
    std::uint16_t warehouse_ = 0;
    QString warehouseName_, warehousePlace_;
    std::optional<std::int32_t> proposed_;
    platform::DayNumber date_ = platform::kNoDate;
    delivery::RepresentativeChoice referent_{context_};
    std::uint32_t customer_ = 0;
    QString customerName_, customerVat_, customerAddress_, customerPlace_;
    platform::DayNumber deliveryDate_ = platform::kNoDate;
    QString opombe_;
    delivery::MakingFrame frame_{context_};
    std::function<void(std::optional<stock::DocumentId>)> done_;
};

class TransferView : public QDialog {
public:
    TransferView(std::shared_ptr<TransferWindow> window, QWidget* parent = nullptr);
    ~TransferView() override;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The calendar on a date field ("Štev. in datum", "Datum dobave:"); the chosen day
    // goes to the field and the window.
    void pickDate(QLineEdit* field);
    std::shared_ptr<TransferWindow> window_;
    QLabel* kindDescription_ = nullptr;
    QLineEdit* kind_ = nullptr;
    QLabel* documentName_ = nullptr;
    QLineEdit* warehouse_ = nullptr;
    QLabel* warehouseName_ = nullptr;
    QLabel* salesType_ = nullptr;
    QLabel* number_ = nullptr;
    QLineEdit* date_ = nullptr;
    QLineEdit* referentName_ = nullptr;
    QLineEdit* customerName_ = nullptr;
    QLabel* customerAddress_ = nullptr;
    QLabel* customerPlace_ = nullptr;
    QLineEdit* deliveryDate_ = nullptr;
    QLineEdit* opombe_ = nullptr;
};

// The procedures by name: the two windows (the warehouse one asks the list's questions
// first), the key export and the receipt from the key.
void installReceiptTransfers();

}  // namespace purchasing
