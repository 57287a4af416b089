#pragma once
// RegistracijaRacunaFURS " NAKNADNA POTRDITEV RAČUNA NA FURS": the late confirmation
// at the tax authority of an invoice paid in cash, called by the invoice lists'
// "  REG.FURS" with the invoice by value.
//
// Opening: the request file of the workstation is locked and emptied (held by another
// window: no window; not removable: the message and no window); the payment method is
// preset to "GOTOVINA" ("1") with the send flag ticked.
// The payment method is typed as its description (looked up by SFNACPL:OPISKLJUC, Up
// and Down step through the methods) or picked with BrowseSFNACPL (the lookup button,
// disabled while the picker is not installed); either sets the send flag from the
// method's FURS, and the box can still be ticked or cleared by hand.
// " POTRDI" checks as the focus reaches it (Tab, a click) and as it is pressed: without a
// payment method the message, the focus to the description and the picker; an invoice
// whose seller has no tax number says so and offers the sellers (BrowseSFPRODAJ): one
// chosen with a tax number is written to the invoice together with the exchange's claim
// (pressed: the confirmation goes on; reached: the window waits for the press); a
// cancelled choice, or a seller without a tax number, closes the window with nothing sent. A cleared box closes it without writing anything; else
// the exchange runs (fiscalexchange.h) while the window waits, and the window closes.
// The invoice, its lines and its seller are read again by key; nothing is taken from a
// record buffer of the caller's.

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "invoices/fiscalexchange.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/buttonarrival.h"
#include "platform/ui/lookup.h"
#include "platform/ui/windowcontext.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace invoices {

inline const QString kFiscalConfirmation = QStringLiteral("RegistracijaRacunaFURS");
inline const QString kPaymentMethodPicker = QStringLiteral("BrowseSFNACPL");
inline const QString kSellerPicker = QStringLiteral("BrowseSFPRODAJ");

// What the list hands the window.
struct FiscalCall {
    InvoiceId invoice;
    std::uint16_t enota = 0;
    platform::Decimal total;                           // GLO:SKUPAJZNESEKRACUNA, 2 places
    platform::DayNumber paymentDate = platform::kNoDate;  // GLO:DATUMPLACILAMPRAC
};

// The window without widgets.
class FiscalConfirmation {
public:
    static inline const QString kTitle = QStringLiteral(" NAKNADNA POTRDITEV RAČUNA NA FURS");

    FiscalConfirmation(platform::ui::WindowContext& context, FiscalCall call, FiscalSettings settings);
    ~FiscalConfirmation();
    FiscalConfirmation(const FiscalConfirmation&) = delete;
    FiscalConfirmation& operator=(const FiscalConfirmation&) = delete;

    // The opening steps; false (the message shown) when the window must not open.
    bool open();

    const FiscalCall& call() const { return call_; }
    platform::Decimal total() const { return call_.total; }
    platform::Decimal amount = {};           // GLO:ZNESEK1NACINAPLACILA: shown, never stored
    platform::DayNumber paymentDate = platform::kNoDate;
    QString description() const { return opis_; }  // GLO:OPISPLACILA, 20 characters
    QString method() const { return nacin_; }      // GLO:NACINPLACILA
    bool send() const { return send_; }            // GLO:RACUNNAFURS
    void setSend(bool send) { send_ = send; }      // the box by hand

    // The description typed; the code looked up, the send flag from the method.
    platform::ui::TypedName typeDescription(const QString& text);
    bool stepNext();
    bool stepPrevious();
    bool pickerInstalled() const;
    // The picker; a completed pick takes the method, then the send flag from it.
    void pick(platform::ui::Continuation done = {});

    enum class Check : std::uint8_t { Ok, NoMethod, NoSellerTaxNumber };
    // The checks when the focus reaches " POTRDI" (their messages shown). A seller
    // chosen with pickSeller stands for the invoice's own.
    Check check();

    // The seller picker; `done(true)` when a seller with a tax number was chosen, who
    // is then sent with the invoice; a seller without one is refused with the message.
    void pickSeller(std::function<void(bool)> done);
    const std::optional<FiscalSeller>& chosenSeller() const { return seller_; }

    // " POTRDI" after the checks: with the box cleared nothing is sent; else the
    // exchange. `done` gets the outcome (nothing when nothing was sent).
    void confirm(std::function<void(std::optional<FiscalExchange::Outcome>)> done);
    bool running() const { return exchange_ && exchange_->running(); }

private:
    void sendFromMethod();
    void takeMethod();

    platform::ui::WindowContext& ctx_;
    FiscalCall call_;
    FiscalSettings settings_;
    RequestFileLock lock_;
    platform::ui::LookupDeclaration lookupDecl_;
    std::unique_ptr<platform::ui::LookupField> lookup_;
    std::unique_ptr<FiscalExchange> exchange_;
    QString opis_, nacin_;
    std::optional<FiscalSeller> seller_;
    bool send_ = false;
    bool opened_ = false;
};

class FiscalConfirmationDialog : public QDialog {
public:
    FiscalConfirmationDialog(FiscalConfirmation& state, QWidget* parent = nullptr);

    QLineEdit* descriptionEntry() const { return opis_; }
    QPushButton* lookupButton() const { return lookup_; }
    QPushButton* secondPickerButton() const { return picker2_; }
    QCheckBox* sendBox() const { return send_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;

private:
    using ButtonArrival = platform::ui::ButtonArrival;
    void show();
    // " POTRDI"'s checks, as the focus reaches it or as it is pressed: false when one
    // refused (its message shown, the picker offered).
    bool checked(ButtonArrival::Moment moment);
    void send();  // " POTRDI" after its checks

    FiscalConfirmation& state_;
    QLineEdit* opis_ = nullptr;
    QPushButton* lookup_ = nullptr;
    QPushButton* picker2_ = nullptr;
    QCheckBox* send_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* date_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the window for the invoice of `call` in `context` (blocking that window only)
// and returns at once; `done` is called once the window has closed, or at once when it
// did not open.
void openRegistracijaRacunaFURS(platform::ui::WindowContext& context, const FiscalCall& call,
                                std::function<void()> done);

// The test before the window (the list's step): " Ta račun je bil že registriran ..."
// for an invoice with an EOR (as stored now), then the question; true to go on.
bool askFiscalConfirmation(platform::ui::WindowContext& context, const InvoiceId& invoice);

}  // namespace invoices
