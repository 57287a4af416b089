#pragma once
// Parametri_eRacuna " PARAMETRI ZA IZDELAVO eRAČUNA       eSLOG 1.6": the parameters of
// one e-invoice, opened by the e-invoice run with the e-invoice by value.
//
// Opening: without the firm's record the window does not open. The buyer's account is
// the default one (TIPRACUNA not 0), or the only one; otherwise the buyer's accounts
// are listed (IzborSFPARRA) and a pick cancelled leaves the buyer's last account. The invoice's due date, if
// already past, must be moved; a negative total hints at a credit note each time
// POTRDI gets the focus.
//
// POTRDI checks the account taken (15 digits, not all zeros), its BIC, a budget user's
// BIC, the due date, the order number and date of a buyer that must have them, and the
// buyer's tax number, registration number and country. It then writes the prepayment
// and due date back to the invoice, only those two fields, re-read in the writing
// transaction, so a change another station made to the invoice meanwhile stays; a
// refused write keeps the window open. The reference model is kept in the settings
// ("SklicSistem" of "Eracuni").
//
// The delete box ("Brisanje prejšnjih eRačunov") stays as the user last left it, in any
// window, confirmed or not, until the program ends. While this workstation has
// e-invoices of a series in the working data it is shown cleared and disabled and does
// not act, so that a box left ticked never removes the earlier e-invoices of the series
// being made; the choice itself stays for the next series.

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "invoices/einvoicerun.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"

class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace invoices {

inline const QString kEInvoiceParameters = QStringLiteral("Parametri_eRacuna");
inline const QString kBuyerAccountPicker = QStringLiteral("IzborSFPARRA");

// The order (or contract) an invoice refers to, as the invoice header keeps it: the
// number in RACUNI:REGKAMIONA (the header form's placeholder "????" is none) and its
// date as a day number in RACUNI:REGPRIKLOPNIKA (0 for anything that is no day).
QString orderNumber(const platform::data::Record& invoice);
platform::DayNumber orderDate(const platform::data::Record& invoice);

// The delete box as the user last left it, for the rest of the program's run (unticked
// when the program starts).
bool& lastDeleteBox();

// A buyer's account number as e-invoices carry it: the first 15 characters of
// SFPARRA:STEVILKARACUNA.
QString buyerAccountNumber(const QString& storedNumber);
// The account as a number of 15 digits with leading zeros ("N015"); a shorter number
// is padded. Empty when it is no number (blanks around it aside).
QString formattedBuyerAccount(const QString& account);
// Valid when it is a number and not zero.
bool isValidBuyerAccount(const QString& account);

// " PREGLED TRR": the accounts of partner `partner` (SFPARRA), with UpdateSFPARRA behind
// its buttons; the partner must be in the context's SFPARTN buffer. A pick leaves the
// account in the SFPARRA buffer.
platform::ui::ListDeclaration izborSFPARRAList(std::uint32_t partner, const QString& partnerName);
void IzborSFPARRA(platform::ui::WindowContext& context, platform::ui::Request request,
                  platform::ui::Continuation done);

// The window without widgets: the opening, the fields, the buttons.
class EInvoiceParametersWindow {
public:
    static inline const QString kTitle = QStringLiteral(" PARAMETRI ZA IZDELAVO eRAČUNA       eSLOG 1.6");

    // The windows it calls; tests put their own in.
    struct Calls {
        platform::ui::WindowProcedure accountPicker;  // IzborSFPARRA
        platform::ui::WindowProcedure purposePicker;  // PregledKodNamenov
        // The calendar for `parent`'s window opened on `start`; gets the day chosen (0: none).
        std::function<void(QWidget* parent, platform::DayNumber start, std::function<void(platform::DayNumber)>)>
            calendar;
    };
    static Calls standardCalls();

    EInvoiceParametersWindow(platform::ui::WindowContext& context, EInvoiceRun run, Calls calls = standardCalls(),
                             platform::DayNumber today = platform::today());
    ~EInvoiceParametersWindow();
    EInvoiceParametersWindow(const EInvoiceParametersWindow&) = delete;
    EInvoiceParametersWindow& operator=(const EInvoiceParametersWindow&) = delete;

    // The opening; `ready` gets whether the window is to be shown (false: the message
    // was shown and the run counts as cancelled). It may wait for the account list.
    void open(std::function<void(bool)> ready);

    const EInvoiceRun& run() const { return run_; }
    EInvoiceParameters& parameters() { return run_.parameters; }
    const EInvoiceParameters& parameters() const { return run_.parameters; }

    // --- shown ----------------------------------------------------------------
    QString issuer() const { return issuer_; }
    QString issuerAccount() const;  // the firm's bank and its account in "P####-####-####-###P"
    QString buyerName() const { return buyerName_; }
    QString buyerTaxNumber() const { return buyerTaxNumber_; }
    QString buyerRegistration() const { return buyerRegistration_; }
    QString buyerCountry() const { return buyerCountry_; }
    QString buyerAccountText() const;  // in "P####-####-####-###P"
    QString purposeDescription() const { return purposeDescription_; }
    bool bicSignShown() const { return run_.parameters.buyerBic.trimmed().isEmpty(); }
    bool pastDueShown() const { return pastDue_; }
    bool dueDateEnabled() const { return dueDateEnabled_; }
    bool mandatoryShown() const { return mandatoryShown_; }
    bool deleteBoxEnabled() const { return deleteBoxEnabled_; }

    // --- input ----------------------------------------------------------------
    // A changed due date (typed or from the calendar) shows or hides the warning.
    void setDueDate(platform::DayNumber day);
    void setPrepayment(const platform::Decimal& amount) { run_.parameters.prepayment = amount; }
    // The delete box ticked or cleared: kept for the following openings.
    void setDeleteBox(bool on);
    // "...": the calendar on today's month; its day (Esc: today) is the due date.
    void pickDueDate(std::function<void()> done = {});
    // The purpose code left: a code not in the list opens it; `done` gets false when the
    // pick was cancelled (the focus goes back to the field).
    void leavePurposeCode(const QString& text, std::function<void(bool)> done = {});
    // "..." beside the code: the list; a pick takes its code.
    void pickPurposeCode(std::function<void(bool)> done = {});

    // POTRDI received the focus: the credit-note hint for a negative total.
    void confirmFocused();
    enum class Outcome : std::uint8_t { Confirmed, Refused };
    // POTRDI: the checks, the write-back and the setting; Confirmed closes the window.
    Outcome confirm();

private:
    void openRest(std::function<void(bool)> ready);
    void takeAccount(const platform::data::Record& account);
    void showPastDue();
    bool checks(bool& dueDateFailed);
    bool writeBack();
    QWidget* parent() const;

    platform::ui::WindowContext& ctx_;
    EInvoiceRun run_;
    Calls calls_;
    platform::DayNumber today_;
    std::optional<platform::data::Record> buyer_;
    QString issuer_, buyerName_, buyerTaxNumber_, buyerRegistration_, buyerCountry_;
    QString buyerBank_;  // of the account taken, for the messages
    QString purposeDescription_;
    bool eInvoiceReceiver_ = false;
    bool pastDue_ = false;
    bool dueDateEnabled_ = false;
    bool mandatoryShown_ = false;
    bool deleteBoxEnabled_ = true;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class EInvoiceParametersDialog : public QDialog {
public:
    EInvoiceParametersDialog(EInvoiceParametersWindow& state, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* dueDateEntry() const { return due_; }
    QLineEdit* prepaymentEntry() const { return prepayment_; }
    QLineEdit* purposeEntry() const { return purpose_; }
    QCheckBox* deleteBox() const { return delete_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void takeEntries();
    void pressConfirm();

    EInvoiceParametersWindow& state_;
    QLabel* issuerAccount_ = nullptr;
    QLabel* buyerAccount_ = nullptr;
    QLabel* buyerBic_ = nullptr;
    QLabel* budgetUser_ = nullptr;
    QLabel* bicSign_ = nullptr;
    QLabel* mandatory_ = nullptr;
    QLabel* pastDue_ = nullptr;
    QLabel* purposeText_ = nullptr;
    QLineEdit* currency_ = nullptr;
    QLineEdit* prepayment_ = nullptr;
    QLineEdit* due_ = nullptr;
    QLineEdit* purpose_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QButtonGroup* function_ = nullptr;
    QButtonGroup* reference_ = nullptr;
    QCheckBox* paid_ = nullptr;
    QCheckBox* delete_ = nullptr;
    QPushButton* calendar_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool hinted_ = false;  // the credit-note hint was shown since the focus reached POTRDI
};

// Parametri_eRacuna; `done` gets the run with parameters and confirmed filled
// (confirmed false: cancelled, refused or not opened).
void Parametri_eRacuna(platform::ui::WindowContext& context, EInvoiceRun run, std::function<void(EInvoiceRun)> done);

}  // namespace invoices
