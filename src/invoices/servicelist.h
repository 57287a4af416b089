#pragma once
// BrowseRACUN_SAMOStoritev " PREGLED RAČUNOV - KONČNI IZDELKI ali DODAJANJE STORITEV":
// the invoices of one sales type, mark "F" and kind in every warehouse, in number order
// (RACUNI:STEVILKAKLJUC, the series they share whichever road made them), opening at the
// last; under them the lines of the highlighted invoice (RACPROME), service lines ("S")
// on peach, orange while highlighted, with the legend "Storitev", their count and the
// totals without and with VAT (the document's amounts, amounts.h, as the invoice list,
// the print and the fiscal request work them out). Typing digits locates an invoice by
// its number, a line by its number. Started on one invoice ("GLO:FilterDokumenta" 1 with
// "GLO:StevilkaDokumenta"), it shows only that invoice.
//
// The list takes its context (shell::DocumentContext: sales type, mark, kind and the
// chosen warehouse, which new invoices get) from its own values when it opens; nothing
// another window does later reaches it. What it hands on goes by value in the context's
// values with the call:
// - the header form UpdateRACUNI_SAMOStoritev (insert, change, delete): HeaderFormCall,
//   on insert the list's sales type, mark and kind with its warehouse, else the
//   highlighted invoice with its own unit;
// - the line form UpdateRACPROME_SAMOStoritev (insert, change, delete): the highlighted
//   invoice as HeaderFormCall and, for a change or delete, the line's number under
//   "RACPROME:POSTAVKADOKUMENTA";
// - the print OknoIzpisRacunov ("&IZPIS     [F5]"): PrintCall, the invoice and its unit.
// Each is called by name (shell::windowProcedure); its buttons stay disabled while it
// is not installed.
//
// Before a form or the print is called, the test of the invoice as stored now:
// - a closed invoice (dated on or before its own warehouse's closed-to date) and a
//   fiscally confirmed one (EOR) are refused a change, a delete and every line action;
// - a printed invoice is warned about (it stays possible);
// - an invoice made from delivery notes (lines with source mark "I" or links in
//   RACDOB) is refused a delete here: its notes are set free only by the invoice list;
//   service lines may still be added to it.
// Adding an invoice is never refused for the highlighted one.
//
// ServiceList is the window without widgets (tests and the benchmark drive it);
// ServiceListView shows it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/documentstriptexts.h"
#include "invoices/invoicelist.h"
#include "invoices/invoicerecords.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "shell/documentlist.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace invoices {

namespace servicelist {
inline const QString kProcedure = QStringLiteral("BrowseRACUN_SAMOStoritev");
inline const QString kTitle = QStringLiteral(" PREGLED RAČUNOV - KONČNI IZDELKI ali DODAJANJE STORITEV");
inline const QString kHeaderForm = QStringLiteral("UpdateRACUNI_SAMOStoritev");
inline const QString kLineForm = QStringLiteral("UpdateRACPROME_SAMOStoritev");
// The line handed to the line form with the invoice.
inline const QString kLineNumber = QStringLiteral("RACPROME:POSTAVKADOKUMENTA");
}  // namespace servicelist

// The actions of the list's buttons.
enum class ServiceAction : std::uint8_t {
    InvoiceInsert,
    InvoiceChange,
    InvoiceDelete,
    LineInsert,
    LineChange,
    LineDelete,
};

// The test before an action on the invoice `id` as stored in `data` (see above).
Protection serviceProtection(platform::data::DataContext& data, const InvoiceId& id, ServiceAction action);
// Whether the stored invoice was made from delivery notes (a line with source mark "I",
// or a link in RACDOB).
bool madeFromDeliveryNotes(platform::data::DataContext& data, const InvoiceId& id);

class ServiceList {
public:
    explicit ServiceList(platform::ui::WindowContext& context);
    ~ServiceList();
    ServiceList(const ServiceList&) = delete;
    ServiceList& operator=(const ServiceList&) = delete;

    // Takes the context from the window's values, reads the kind and the warehouse and
    // opens the invoices at the last one. False when the invoices cannot be opened.
    bool open();
    void close();

    const shell::DocumentContext& context() const { return context_; }
    platform::ui::ListController& invoices() { return *invoices_; }
    platform::ui::ListController& lines() { return *invoices_->children()[0]; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    bool oneInvoice() const { return oneInvoice_.has_value(); }

    // --- what the window shows ----------------------------------------------------
    QString warehouseName() const { return strip_.warehouseName; }
    QString warehouseType() const { return strip_.warehouseType; }
    QString kindDescription() const { return strip_.kindDescription; }
    QString kindTitle() const { return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA") : QString(); }
    // The highlighted invoice's line count and totals (none: 0).
    const InvoiceTotals& totals();

    // --- the buttons ----------------------------------------------------------------
    bool headerFormInstalled() const;
    bool lineFormInstalled() const;
    bool printInstalled() const;
    // Whether a button may be pressed now (its form installed, a row where it needs one).
    bool mayPress(ServiceAction action);
    // The test of the highlighted invoice before an action, shown; false when refused.
    bool allows(ServiceAction action);
    // The button: the test, then the form with the call by value; the lists are read
    // again after it. `done` runs when it ended (Cancelled when nothing was called).
    void press(ServiceAction action, platform::ui::Continuation done = {});
    // "&IZPIS     [F5]": the highlighted invoice to OknoIzpisRacunov; the lists are read
    // again after it.
    std::optional<PrintCall> printCall() const;
    void print(platform::ui::Continuation done = {});

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
    std::optional<InvoiceId> highlightedInvoice() const;
    std::uint16_t highlightedUnit() const;
    // The list's form call: the test, the call by value, the form by name.
    platform::ui::ButtonCheck checkButton(platform::ui::ListAction button, bool line);
    void runForm(platform::ui::Request request, bool line, platform::ui::Continuation done);
    void readAgain();

    platform::ui::WindowContext& ctx_;
    shell::DocumentContext context_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList invoices_;
    std::optional<std::int32_t> oneInvoice_;
    codelists::DocumentStripTexts strip_;
    mutable shell::RelatedRecords related_;
    shell::HighlightedFigures<InvoiceId, InvoiceTotals> totals_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class ServiceListView : public platform::ui::ListWindow {
public:
    explicit ServiceListView(platform::ui::WindowContext& context, QWidget* parent = nullptr);

    ServiceList& list() { return *list_; }

private:
    ServiceList* list_;
};

QWidget* startBrowseRACUN_SAMOStoritev(platform::ui::WindowContext& context);
// Starts the list as a window of its own with these values (the selection's choice);
// false when no window could be started.
bool startBrowseRACUN_SAMOStoritev(const QVariantMap& values);

// The menu item "Evidenca računov - storitve" and the toolbar's "RAČUNI STORITVE" (the
// selection window), and the list by its name.
void installServiceProcedures();

}  // namespace invoices
