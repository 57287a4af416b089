#pragma once
// The invoices of one customer.
//
// OknoFaktureIzbraniPartner "PREGLED RAČUNOV ZA IZBRANEGA PARTNERJA" asks for a
// warehouse, a customer and a period: the warehouse and the customer by code, by a typed
// name or through their pickers (BrowseSFENOTE, BrowseSFPARTN), the dates typed or from
// the calendar buttons. A name typed into a code field is looked up as that name when
// the code is left; a name that several names start with takes the first and opens the
// picker on it, one that none starts with stays shown with no code. It opens on the
// customer chosen last in the run (a partner that no longer exists shows no name), the
// period last used (the first of the month and today when none was) and the main
// warehouse. Entering the partner's name while the
// warehouse shows none beeps and goes back to the warehouse. " Potrdi" starts a list
// with the choice of that moment as a window of its own and leaves the window open, so
// several lists can be started from it; "Prekliči" closes it.
//
// BrowseRACUNIKupec " PREGLED RAČUNOV ZA IZBRANEGA KUPCA" lists the customer's invoices
// of every sales type, mark, kind and warehouse by RACUNI:PARTNERKLJUC (sales type,
// mark, kind, warehouse, newest first), dated within its period (the store tests the
// dates; a period that ends before it starts lists nothing), with an entry locator on
// the sales type; under it the delivery notes of the highlighted invoice (RACDOB, with
// who issued each note) and its lines (RACPROME, on a coloured background, with the
// product's unit of measure and catalogue number), the lines' count and their totals
// without and with VAT (the document's amounts, exact to the cent, as the print and the
// fiscal confirmation work them out). The totals take no focus.
//
// Each list keeps its customer, period and warehouse in its own context, handed to it
// when it starts (CustomerInvoicesChoice); nothing another window does later changes
// them. The period fields above the list change this list's period only, read it again
// from the top, and leave the dates as the next proposal. A list shows one document only
// when its caller hands one (a document number in the choice).
//
// The buttons: "   IZ&PIS    [F5]" prints the highlighted invoice through OknoIzpisRacunov
// (a fiscally confirmed one first asks the copy number in OknoKopijaRacuna, whose
// "PREKLIČI" prints and logs nothing); "&Spremeni", "&Briši" and "&VPOGLED" call the
// header form UpdateRACUNI with the invoice by value. A printed invoice is never changed
// or deleted from here: the list tests the invoice as stored when the button, Enter, a
// double click or Del asks for the form (" Izpisanega računa ni dovoljeno brisati ali
// spreminjati !"), and the form tests it again inside the transaction that writes, so
// an invoice printed meanwhile by another station is refused too; the form's own rules
// (fiscal confirmation, closed period, password) follow. "&Dodaj" and "&IZBERI" are
// shown disabled: the form adds no invoice and nothing picks from this list.
//
// The partner list's F9 starts the same list for its highlighted partner and period
// (BrowseRACUNIKupec as a called procedure).

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "invoices/invoicelist.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "platform/ui/lookupentries.h"
#include "shell/documentlist.h"
#include "shell/handover.h"
#include "shell/recordlookup.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace invoices {

namespace customerinvoices {
inline const QString kChoiceProcedure = QStringLiteral("OknoFaktureIzbraniPartner");
inline const QString kChoiceTitle = QStringLiteral("PREGLED RAČUNOV ZA IZBRANEGA PARTNERJA");
inline const QString kListProcedure = QStringLiteral("BrowseRACUNIKupec");
inline const QString kListTitle = QStringLiteral(" PREGLED RAČUNOV ZA IZBRANEGA KUPCA");
inline const QString kPrintedRefused = QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !");
// The values a list starts with.
inline const QString& kOdSifreStranke = shell::handover::OdSifreStranke;
inline const QString& kOdDatuma = shell::handover::OdDatuma;
inline const QString& kDoDatuma = shell::handover::DoDatuma;
}  // namespace customerinvoices

// What a list of one customer's invoices is started with, by value.
struct CustomerInvoicesChoice {
    std::uint32_t partner = 0;                     // GLO:OdSifreStranke
    platform::DayNumber from = platform::kNoDate;  // GLO:OdDatuma
    platform::DayNumber to = platform::kNoDate;    // GLO:DoDatuma
    std::uint16_t enota = 0;                       // GLO:EnotaVnos (and GLO:Enota)
    // One document only: its number (GLO:FilterDokumenta 1 and GLO:StevilkaDokumenta).
    std::optional<std::int32_t> oneDocument;

    void copyInto(QVariantMap& values) const;
    static CustomerInvoicesChoice of(const QVariantMap& values);
    friend bool operator==(const CustomerInvoicesChoice&, const CustomerInvoicesChoice&) = default;
};

class CustomerInvoiceList {
public:
    explicit CustomerInvoiceList(platform::ui::WindowContext& context);
    ~CustomerInvoiceList();
    CustomerInvoiceList(const CustomerInvoiceList&) = delete;
    CustomerInvoiceList& operator=(const CustomerInvoiceList&) = delete;

    // Takes the choice out of the context's values and opens the lists at the first
    // invoice. False when the invoices cannot be opened.
    bool open();
    void close();

    const CustomerInvoicesChoice& choice() const { return choice_; }
    platform::ui::ListController& invoices() { return *invoices_; }
    platform::ui::ListController& deliveryNotes() { return *invoices_->children()[0]; }
    platform::ui::ListController& lines() { return *invoices_->children()[1]; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }

    // The period fields: this list's period, read again from the top; the dates stay the
    // next proposal (shared GLO:OdDatuma, GLO:DoDatuma).
    void setPeriod(platform::DayNumber from, platform::DayNumber to);

    // The highlighted invoice's line count and totals (none highlighted: 0).
    const InvoiceTotals& totals();

    // --- the header form ----------------------------------------------------------------
    bool headerFormInstalled() const;
    // The test before the form, on the highlighted invoice as stored now: a printed one
    // is refused (shown) for a change or a deletion; view always passes.
    bool mayCallForm(platform::ui::Request request);
    // The header form with a request (the buttons, Enter, Del); every list read again after.
    void callHeaderForm(platform::ui::Request request, platform::ui::Continuation done = {});

    // --- the print ----------------------------------------------------------------------
    bool printInstalled() const;
    // "   IZ&PIS    [F5]": the highlighted invoice to the print window (a confirmed one
    // as a numbered copy); the list is read again afterwards.
    void printHighlighted(platform::ui::Continuation done = {});

private:
    void declare();
    platform::ui::ListDeclaration declareNotes() const;
    platform::ui::ListDeclaration declareLines() const;
    bool applyConditions();
    void readAllAgain();
    std::optional<InvoiceId> highlightedInvoice() const;

    platform::ui::WindowContext& ctx_;
    CustomerInvoicesChoice choice_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList invoices_;
    mutable shell::RelatedRecords related_;
    shell::HighlightedFigures<InvoiceId, InvoiceTotals> totals_;
};

// The option window without its widgets.
class CustomerChoice {
public:
    explicit CustomerChoice(platform::ui::WindowContext& context);
    ~CustomerChoice();
    CustomerChoice(const CustomerChoice&) = delete;
    CustomerChoice& operator=(const CustomerChoice&) = delete;

    // The proposals: the customer chosen last (shared GLO:OdSifreStranke), the period
    // last used (the first of this month and `today` for a date of 0), the main
    // warehouse. False when the code lists cannot be opened.
    bool open(platform::DayNumber today = platform::today());
    void close();

    std::uint16_t warehouse() const { return choice_.enota; }
    std::uint32_t partner() const { return choice_.partner; }
    platform::DayNumber from() const { return choice_.from; }
    platform::DayNumber to() const { return choice_.to; }
    QString warehouseName() const;
    QString partnerName() const;
    platform::ui::LookupField& warehouseLookup() { return lookups_[0]; }
    platform::ui::LookupField& partnerLookup() { return lookups_[1]; }

    // A code typed into a code field: read, its name shown (none when it does not exist).
    void typeWarehouse(std::uint16_t code);
    void typePartner(std::uint32_t code);
    // After a lookup changed a code: both names read again.
    void looked();
    void setFrom(platform::DayNumber day);
    void setTo(platform::DayNumber day);
    // The partner's name is entered: false (a beep) while the warehouse shows no name.
    bool partnerNameEntered();
    int beeps() const { return lookups_.beeps(); }

    // The choice of this moment, as " Potrdi" hands it.
    const CustomerInvoicesChoice& choice() const { return choice_; }
    // " Potrdi": a list with the choice, as a window of its own; false when none started.
    bool confirm();

private:
    void readWarehouse();
    void readPartner();

    platform::ui::WindowContext& context_;
    platform::ui::LookupDeclaration warehouseDecl_;
    platform::ui::LookupDeclaration partnerDecl_;
    platform::ui::LookupSet lookups_;  // the warehouse, the partner
    CustomerInvoicesChoice choice_;
};

// The list's window.
class CustomerInvoiceListView : public platform::ui::ListWindow {
public:
    explicit CustomerInvoiceListView(platform::ui::WindowContext& context, QWidget* parent = nullptr);

    CustomerInvoiceList& list() { return *list_; }
    QLineEdit* fromField() const { return from_; }
    QLineEdit* toField() const { return to_; }

private:
    void showPeriod();
    void periodTyped();

    CustomerInvoiceList* list_;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
};

// A list started as a window of its own with `choice`; false when none started.
bool startBrowseRACUNIKupec(const CustomerInvoicesChoice& choice);
// The list's window in a fresh context with the choice in its values.
QWidget* startBrowseRACUNIKupec(platform::ui::WindowContext& context);
// The option window (its MDI child's content).
QWidget* startOknoFaktureIzbraniPartner(platform::ui::WindowContext& context);
// The print settings window and the register of copies are started from the menu too.
// Installs the menu's entries ("Evidenca kopij izpisov (FURS) računov", "Pregled računov
// za izbranega kupca", "Nastavitve izpisa"), the list by its name, and the list as the
// partner list's F9: it takes the partner and period out of the caller's values and
// starts the list as a window of its own.
void installCustomerInvoiceProcedures();

}  // namespace invoices
