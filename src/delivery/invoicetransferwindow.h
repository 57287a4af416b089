#pragma once
// The windows of the transfer of one delivery note into an invoice.
//
// The note lists' "  PRENOS V RAČUN" calls NastavZaPrenosvRacune by name in the list's
// context, handing it the highlighted note and the list's context by value (the
// values of LineFormCall, which the procedure takes out at once). The procedure:
// 1. tests the note as stored now (transferRefusal: the four refusals in order);
// 2. proposes the dates (the invoice today, payment today plus the days of credit,
//    service on the note's date) and opens the settings window " PRENOS V RAČUNE"
//    (TransferSettings, shown by TransferSettingsView);
// 3. on "Prenesi" runs ProcesPrenosvRacune (transferNote) with its progress window,
//    one transaction; a refusal or failure shows its message and ends there: no
//    success message, no print;
// 4. shows " OBVESTILO" with the invoice's number, prints it (when "  Izpis računa"
//    is on and the print window OknoIzpisRacunov is installed) as the invoice lists do
//    (invoices::printInvoice), and answers Completed; the list is read again when
//    "  Osveževanje pregleda dobavnic" is on. A cash invoice ("G") not yet confirmed
//    goes first through the fiscal confirmation RegistracijaRacunaFURS and is printed
//    once its window has closed, whatever came of it.
// After "Prekliči" nothing is printed and the answer is Cancelled.
//
// Everything the window chooses (mode, kind, dates, payment way, amounts, the picked
// invoice) is its own and goes to the process in its order (TransferOrder); the kind
// picker IzborVRPROMEFilter offers the invoice kinds (mark "F") through the list's
// context's values for as long as the window is open, nothing program-wide.
//
// The invoice picker BrowseRacuniPartnerja " PREGLED RAČUNOV ZA PARTNERJA" lists the
// customer's invoices of the window's sales type, mark "F" and kind only, one row per
// linked note; an invoice confirmed at the tax authority (EOR) or dated in its
// warehouse's closed period is refused when picked, a printed one is picked after the
// warning against changing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "delivery/documentcontext.h"
#include "delivery/invoicetransfer.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/list.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "shell/transferwindow.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class ListController;
}

namespace delivery {

// What the settings window starts from.
struct TransferStart {
    NoteId note;
    NoteContext context;  // the list's
    std::uint32_t partner = 0;
    platform::DayNumber noteDate = platform::kNoDate;  // DOK:DATUMDOKUMENTA: the lowest invoice date
    platform::DayNumber today = platform::kNoDate;
    CreditDays credit;

    // From the note as stored in `data`; nothing when it cannot be read.
    static std::optional<TransferStart> of(platform::data::DataContext& data, const NoteId& note,
                                           const NoteContext& context, std::uint16_t firmDays,
                                           platform::DayNumber today);
};

// What "Prenesi" answers: the process's order and the two check boxes.
struct TransferChoice {
    TransferOrder order;
    bool print = true;    // "  Izpis računa"
    bool refresh = true;  // "  Osveževanje pregleda dobavnic"
};

namespace transfer {
// The date warnings of a new invoice, and what the picker is handed in the caller's
// values while it is open.
inline const QString kTooOld =
    QStringLiteral(" Datum računa je hhmmm ... žal prestar !|| Nekaj se da narediti z nastavitvami programa ... ");
inline const QString kSwapped = QStringLiteral(" Datuma računa in storitve sta ... morda zamenjana?");
inline const QString& kCustomerValue = shell::handover::SifraStranke;
inline const QString kKindValue = QStringLiteral("GLO:VRSTAPROMETARACUN");
}  // namespace transfer

// Where TransferSettings sends the view's focus.
enum class TransferSettingsFocus : std::uint8_t { InvoiceDate, Cancel };

// NastavZaPrenosvRacune without its widgets.
class TransferSettings
    : public shell::TransferWindowOf<TransferSettings, TransferChoice, TransferSettingsFocus, TransferMode> {
public:
    TransferSettings(platform::ui::WindowContext& context, TransferStart start);

    // Reads what it shows and the two check boxes' settings; `done` gets the choice
    // (nothing after "Prekliči" or when the window went away). False when the files
    // cannot be opened (`done` is not called).
    bool open(Done done);

    // --- shown ------------------------------------------------------------------
    std::uint32_t customer() const { return start_.partner; }
    QString customerName() const { return customerName_; }
    std::uint16_t kind() const { return order_.invoiceKind; }
    std::uint16_t warehouse() const { return start_.context.enota; }
    QString warehouseName() const { return warehouseName_; }
    bool contractShown() const { return contract_; }

    // --- entries ----------------------------------------------------------------
    TransferMode mode() const { return order_.mode; }
    void setMode(TransferMode mode);
    bool datesEnabled() const { return order_.mode == TransferMode::NewInvoice; }
    platform::DayNumber datumRacuna() const { return order_.datumRacuna; }
    platform::DayNumber datumPlacila() const { return order_.datumPlacila; }
    platform::DayNumber datumStoritve() const { return order_.datumStoritve; }
    void setDatumRacuna(platform::DayNumber day) { order_.datumRacuna = day; }
    void setDatumPlacila(platform::DayNumber day) { order_.datumPlacila = day; }
    void setDatumStoritve(platform::DayNumber day) { order_.datumStoritve = day; }
    QString nacinPlacila() const { return order_.nacinPlacila; }
    void setNacinPlacila(const QString& way) { order_.nacinPlacila = way; }
    platform::Decimal predplacilo() const { return order_.predplacilo; }
    platform::Decimal zamudneObresti() const { return order_.zamudneObresti; }
    void setPredplacilo(const platform::Decimal& amount) { order_.predplacilo = amount.rounded(2); }
    void setZamudneObresti(const platform::Decimal& amount) { order_.zamudneObresti = amount.rounded(2); }
    bool print() const { return print_; }
    bool refresh() const { return refresh_; }
    void setPrint(bool on) { print_ = on; }
    void setRefresh(bool on) { refresh_ = on; }

    // pickKind (shell::TransferWindow): IzborVRPROMEFilter over the invoice kinds.
    // "Prenesi" received the focus: the date warnings of a new invoice (shown); true
    // when one was shown (the focus goes to the invoice date).
    bool proceedFocused();
    // "Prenesi": a kind missing from SFVRPROM is refused (its message, the window stays
    // open); a new invoice closes the window with the choice; an existing one opens the
    // invoice picker first, and a cancelled or refused pick leaves the window open with
    // the focus on "Prekliči". The check boxes are written to "SPLOŠNO" and read back.
    void proceed() override;
    // "Prekliči" and the close box: cancel().

    // The invoice picker; empty: the one installed by name when called
    // (shell::windowProcedure), else the one built here. The kind picker: kindPicker.
    platform::ui::WindowProcedure invoicePicker;

private:
    void takeKind(std::uint16_t kind) override { order_.invoiceKind = kind; }
    void kindChanged() override;
    void saveChecks();
    std::optional<TransferChoice> choice(std::int32_t existingNumber) const;
    // The picked invoice in the RACUNI buffer: refused (message shown) or taken.
    bool takePicked(std::int32_t& number);

    TransferStart start_;
    QString customerName_, warehouseName_;
    bool contract_ = false;
    TransferOrder order_;  // the entries, as the process is handed them
    bool print_ = true;
    bool refresh_ = true;
};

// The window of TransferSettings.
class TransferSettingsView : public shell::TransferViewOf<TransferSettings> {
public:
    TransferSettingsView(std::shared_ptr<TransferSettings> settings, QWidget* parent = nullptr);

    QPushButton* proceedButton() const { return proceed_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLineEdit* invoiceDate() const { return dates_[0]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh() override;
    void takeEntries() override;

    QLabel* contract_ = nullptr;
    QPushButton* calendars_[3] = {};
    QRadioButton* ways_[3] = {};
    QLineEdit* amounts_[2] = {};
    QCheckBox* print_ = nullptr;
    QCheckBox* refresh_ = nullptr;
};

// --- the invoice picker ---------------------------------------------------------------

// "Izbor:" of the picker (LOC:IZBOR).
enum class InvoiceChoice : std::uint8_t { All = 1, Unprinted = 2, Printed = 3 };

// BrowseRacuniPartnerja for the invoices of `customer` of sales type `vrstaProdaje`,
// mark "F" and kind `kind`; the top shows the warehouse `warehouse`. The declaration
// reads its related records in `context`.
platform::ui::ListDeclaration browseRacuniPartnerjaList(platform::ui::WindowContext& context,
                                                         const QString& vrstaProdaje, std::uint16_t kind,
                                                         std::uint32_t customer, std::uint16_t warehouse);
// Another choice of "Izbor:": the list read again at its last row.
void chooseInvoices(platform::ui::ListController& list, InvoiceChoice choice);
// The picker as a window procedure: the customer and kind in the caller's values
// (transfer::kCustomerValue, transfer::kKindValue), the sales type and warehouse of
// the caller's document context.
void BrowseRacuniPartnerja(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// --- the procedure ----------------------------------------------------------------------

// The whole transfer (above). The process runs with its progress window on a worker
// when the context has a window, else at once in the context (headless).
void NastavZaPrenosvRacune(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Installs NastavZaPrenosvRacune and BrowseRacuniPartnerja by name.
void installInvoiceTransfer();

}  // namespace delivery
