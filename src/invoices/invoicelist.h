#pragma once
// The issued-invoice lists " PREGLED IZDANIH RAČUNOV": the invoices of one sales type,
// warehouse and kind (mark "F") in number order, read through RACUNI:ENOTASTEVILKAKLJUC
// within the warehouse, and under them the delivery notes the highlighted invoice was
// made from (RACDOB) and its lines (RACPROME) with their count and totals.
//
// Two lists of one design:
// - BrowseRACUNI, started by the selection window (IzborDokumSkladiscaRacun) with the
//   choice in its values; a click on "KUPEC", "Partner" or "Šifra" sorts by the
//   partner key (RACUNI:PARTNERKLJUC), on "ŠTEV." or "DATUM" by the number or date
//   key, and the query line limits the rows;
// - BrowseRACUNIBrezHANDY, started by the toolbar's "RAČUNI" with the context the frame
//   worked out (the sales type of the settings, kind 51, the main warehouse); a plain
//   list that works out the last number of its warehouse and kind ("GLO:DOSIFRE", the
//   proposed end of a range print; 0 when it has no invoice).
// Both take their context (shell::DocumentContext) from their own values when they
// open; nothing another window does later reaches it.
//
// "IZBOR:" shows every invoice (1), the printed ones (2), the unprinted ones (3, the
// store tests it) or those of customers who take e-invoices (4, SFPARTN:SIFRAKIS = 1).
// Started on one invoice (values "GLO:FilterDokumenta" 1 and "GLO:StevilkaDokumenta"),
// the list shows that invoice of its kind, in whichever warehouse it is, until a
// choice is made.
//
// The line count and the totals (without and with VAT) are the document's amounts as
// the print and the fiscal confirmation work them out (amounts.h), exact to the cent.
//
// "&SPREMENI", "&BRIŠI" and " &VPOGLED" call the header form UpdateRACUNI (installed
// by name, shell::windowProcedure) with the highlighted invoice handed by value
// (HeaderFormCall); a printed invoice is warned about before a change and refused
// before a deletion unless corrections are allowed ("Popravki"). After every form
// call the list and both lists under it are read again. "I&ZPIS    [F5]" and the
// twin's "OD ... DO štev." call the print window OknoIzpisRacunov by name with a
// PrintCall (a confirmed invoice as a numbered copy, through OknoKopijaRacuna);
// " &OSTALO" starts the reports menu OknoMenuIzpRacuni; "x-izpis" clears the printed
// mark (Ne_izpisRacuna); "  REG.FURS" starts the fiscal confirmation
// (RegistracijaRacunaFURS) and then the print. A button whose window is not installed
// stays disabled. "e-RAČUN" makes the
// highlighted invoice's e-invoice and "XML" runs the e-invoice program on the working data
// (EInvoiceRunner), both only with e-invoices on ("ERACUN") and no run under way; "->" is
// not shown.
//
// InvoiceList is the window without widgets (tests and the benchmark drive it);
// InvoiceListView shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/documentstriptexts.h"
#include "invoices/einvoicerunner.h"
#include "invoices/invoicerecords.h"
#include "invoices/invoicesublists.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "shell/documentlist.h"
#include "shell/handover.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoices {

enum class InvoiceListKind : std::uint8_t {
    Selection,  // BrowseRACUNI
    Toolbar,    // BrowseRACUNIBrezHANDY
};

// "IZBOR:"
enum class InvoiceChoice : std::uint8_t { All = 1, Printed = 2, NotPrinted = 3, EInvoices = 4 };

namespace invoicelist {
inline const QString kTitle = QStringLiteral(" PREGLED IZDANIH RAČUNOV");
inline const QString kSelectionProcedure = QStringLiteral("BrowseRACUNI");
inline const QString kToolbarProcedure = QStringLiteral("BrowseRACUNIBrezHANDY");
// The values that open a list on one invoice.
inline const QString& kFilterDokumenta = shell::kFilterDokumenta;
inline const QString& kStevilkaDokumenta = shell::kStevilkaDokumenta;
// The twin's proposed end of a range print, in its values.
inline const QString& kDOSIFRE = shell::handover::DOSIFRE;
}  // namespace invoicelist

// What a row shows beside its fields: Loc:Zavezanec (blank for a VAT payer, else "NI"),
// Loc:eRac ("DA" when SFPARTN:SIFRAKIS is not 0), LOC:ZOI and LOC:EOR ("DA" when the
// invoice holds the mark; both blank unless it was paid in cash, "G").
struct InvoiceRowFlags {
    QString zavezanec;
    QString eRac;
    QString zoi;
    QString eor;
};
InvoiceRowFlags invoiceRowFlags(const platform::data::Record& invoice, const platform::data::Record* partner);

// The line count and totals (InvoiceTotals) of invoice `id` as stored in `data` (the RACPROME buffer and position kept).
InvoiceTotals storedInvoiceTotals(platform::data::DataContext& data, const InvoiceId& id);

// The number of the last invoice of a sales type, warehouse, mark "F" and kind
// (RACUNI:ENOTASTEVILKAKLJUC); 0 when the group has none. The RACUNI buffer and
// position are kept.
std::int32_t lastInvoiceNumber(platform::data::DataContext& data, const shell::DocumentContext& group);

// The print of one invoice from a list, `life` the caller's lifetime: the invoice as
// stored now goes to the print window (kPrintWindow, OknoIzpisRacunov) by value
// (PrintCall); a fiscally confirmed one (EOR) first through the copy window
// (OknoKopijaRacuna), whose number and remark the print gets and whose "PREKLIČI" stops:
// nothing is printed or logged. `prepare` may add to the call (a range). `done` gets the
// print's answer (Cancelled when nothing was printed), not after the caller went;
// `stopped` runs before it when the copy window stopped the print.
void printInvoice(platform::ui::WindowContext& context, const InvoiceId& id, std::weak_ptr<int> life,
                  platform::ui::Continuation done, const std::function<void(PrintCall&)>& prepare = {},
                  std::function<void()> stopped = {});

class InvoiceList {
public:
    InvoiceList(platform::ui::WindowContext& context, InvoiceListKind kind);
    ~InvoiceList();
    InvoiceList(const InvoiceList&) = delete;
    InvoiceList& operator=(const InvoiceList&) = delete;

    // Takes the context from the window's values, reads the kind and the warehouse,
    // opens the lists at the first invoice (the twin works out its last number). False
    // when the invoices cannot be opened.
    bool open();
    void close();

    InvoiceListKind kind() const { return kind_; }
    const shell::DocumentContext& context() const { return context_; }
    platform::ui::ListController& invoices() { return *invoices_; }
    platform::ui::ListController& deliveryNotes() { return *invoices_->children()[0]; }
    platform::ui::ListController& lines() { return *invoices_->children()[1]; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }

    // --- what the window shows ----------------------------------------------------
    QString warehouseName() const { return strip_.warehouseName; }
    QString warehouseType() const { return strip_.warehouseType; }
    QString kindDescription() const { return strip_.kindDescription; }
    // The twin's last number of its warehouse and kind (0: none; 0 in the main list).
    std::int32_t lastNumber() const { return lastNumber_; }
    // The highlighted invoice's flags, count and totals (none: blank, 0).
    InvoiceRowFlags flags();
    const InvoiceTotals& totals();

    // --- "IZBOR:" -----------------------------------------------------------------------
    InvoiceChoice choice() const { return choice_; }
    // Another choice: the list read again from its first invoice; ends the one-invoice mode.
    void choose(InvoiceChoice choice);
    bool oneInvoice() const { return oneInvoice_.has_value(); }

    // --- the header form -------------------------------------------------------------
    bool headerFormInstalled() const;
    // The highlighted invoice as the form is handed it; nothing without one.
    std::optional<HeaderFormCall> headerFormCall() const;
    // The test before the form: view always; a printed invoice is warned about before a
    // change and refused before a deletion unless corrections are allowed (as stored now).
    bool mayCallForm(platform::ui::Request request);
    // The header form with a request (the buttons and Enter); then every list is read again.
    void callHeaderForm(platform::ui::Request request, platform::ui::Continuation done = {});

    // --- the print ------------------------------------------------------------------------
    // Whether the print window (kPrintWindow, OknoIzpisRacunov) is installed; the print
    // buttons stay disabled while it is not.
    bool printInstalled() const;
    // "I&ZPIS    [F5]": the highlighted invoice to the print window, handed by value
    // (PrintCall). A fiscally confirmed invoice (EOR, as stored now) first goes through
    // the copy window (OknoKopijaRacuna), whose number and remark the print gets; its
    // "PREKLIČI" stops: nothing is printed or logged. Any other invoice prints with copy
    // number 0. Afterwards the list is read again; `done` gets the print's answer
    // (Cancelled when nothing was printed).
    void printHighlighted(platform::ui::Continuation done = {});
    // "OD ... DO štev." (the twin): the same, as a range from the highlighted invoice to
    // the last invoice number of its warehouse and kind as stored now.
    void printRange(platform::ui::Continuation done = {});

    // --- the reports menu and the printed mark -----------------------------------------
    // " &OSTALO": the invoice reports menu (ReportsMenuCall::kProcedure) started as a
    // window of its own with the highlighted invoice's number, date and customer;
    // false when there is no invoice, the menu is not installed or it did not start.
    bool reportsMenuInstalled() const;
    bool openReportsMenu();
    // "x-izpis": Ne_izpisRacuna on the highlighted invoice (a pass with its progress
    // window), then, the list still open, it is read again with the focus on its rows;
    // `done` gets whether the mark is clear (false without an invoice).
    void clearPrintedMark(std::function<void(bool)> done = {});

    // --- the fiscal confirmation ---------------------------------------------------------
    // "  REG.FURS": a confirmed invoice only shows when it was confirmed; else the question,
    // then RegistracijaRacunaFURS with the highlighted invoice, its total and payment date;
    // whatever its outcome, the list is read again and the invoice printed (a confirmed one
    // as a numbered copy). `done` runs at the end (also when the question stopped it).
    void registerAtFurs(std::function<void()> done = {});

    // --- the e-invoices ----------------------------------------------------------------------
    // Whether e-invoices were in use when the list opened (the two buttons' state).
    bool eInvoicesInUse() const { return eInvoicing_; }
    bool mayMakeEInvoice() const;
    bool mayRunEInvoiceProgram() const;
    // The e-invoice button on the highlighted invoice (its total as the list shows it);
    // afterwards the list is read again.
    void makeEInvoice(std::function<void(EInvoiceRunner::Outcome)> done = {});
    // "XML": the outside program over the working data as they are.
    void runEInvoiceProgram(std::function<void(EInvoiceRunner::Outcome)> done = {});
    EInvoiceRunner& eInvoiceRunner() { return *eInvoiceRunner_; }
    // Tests put stand-ins in place of the run's steps (no run going).
    void setEInvoiceSteps(EInvoiceSteps steps);

private:
    void print(bool range, platform::ui::Continuation done);
    void readAllAgain();
    void declare();
    platform::ui::ListDeclaration declareNotes() const;
    platform::ui::ListDeclaration declareLines() const;
    std::vector<std::pair<QString, platform::data::Value>> storeFilter() const;
    bool passes(const platform::data::Record& invoice) const;
    std::optional<platform::data::Record> partnerOf(const platform::data::Record& invoice) const;
    void readAgain();

    platform::ui::WindowContext& ctx_;
    InvoiceListKind kind_;
    shell::DocumentContext context_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList invoices_;
    InvoiceChoice choice_ = InvoiceChoice::All;
    std::optional<std::int32_t> oneInvoice_;
    std::uint16_t oneInvoiceUnit_ = 0;  // the warehouse of that invoice
    std::int32_t lastNumber_ = 0;
    codelists::DocumentStripTexts strip_;
    mutable shell::RelatedRecords related_;
    shell::HighlightedFigures<InvoiceId, InvoiceTotals> totals_;
    bool eInvoicing_ = false;
    EInvoiceSteps eInvoiceSteps_;
    std::unique_ptr<EInvoiceRunner> eInvoiceRunner_;
};

// The window of an InvoiceList.
class InvoiceListView : public platform::ui::ListWindow {
public:
    InvoiceListView(platform::ui::WindowContext& context, InvoiceListKind kind, QWidget* parent = nullptr);

    InvoiceList& list() { return *list_; }

private:
    InvoiceList* list_;
};

// Starts BrowseRACUNI as a window of its own with these values (the selection window's
// choice); false when no window could be started.
bool startBrowseRACUNI(const QVariantMap& values);

// The menu item "Evidenca računov" with the toolbar's "...", the toolbar's "RAČUNI",
// and BrowseRACUNI by its name for the windows that start it on one invoice.
void installEntryProcedures();

}  // namespace invoices
