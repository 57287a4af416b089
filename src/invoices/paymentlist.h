#pragma once
// PregledPlacilRacunov " PREGLED IZDANIH RAČUNOV": the issued invoices of one sales
// type, mark and kind (of every warehouse) with what each is worth, what has been paid
// on it and what is still open; under them the lines and the payments of the
// highlighted invoice, and the totals of every invoice of the list.
//
// The main frame's menu item "Pregled plačani - neplačani računi" starts it with its
// invoice context in the window's values (shell::DocumentContext); nothing another
// window does later reaches it. The list's customer filter ("   IZBOR KUPCA     [F2]",
// the partner picker; a cancelled pick keeps the filter) is the list's own value.
//
// Every figure comes from invoices::readInvoiceFigures (payments.h). The totals are a
// pass over every invoice of the list (and customer) on a worker with a connection of
// its own, the list usable meanwhile; after this window's own payment change the
// changed invoice alone is read again and the totals adjusted.
//
// The payment buttons "DODAJ", "SPREMENI" and "BRIŠI" call UpdatePLRACFIN with the
// highlighted invoice by value (PaymentFormCall); "    IZPIS  [F5]" starts
// OknoIzpisPlacilRacunov as a window of its own, with the list's filter customer.
//
// PaymentList is the window without widgets (tests and the benchmark drive it);
// PaymentListView shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "invoices/paymentform.h"
#include "invoices/payments.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "shell/documentlist.h"
#include "shell/procedures.h"

class QLabel;

namespace invoices {

namespace paymentlist {
inline const QString kProcedure = QStringLiteral("PregledPlacilRacunov");
inline const QString kTitle = QStringLiteral(" PREGLED IZDANIH RAČUNOV");
inline const QString kReportWindow = QStringLiteral("OknoIzpisPlacilRacunov");
// The list's filter customer handed to the report window (0: none).
inline const QString kFilterCustomer = QStringLiteral("LOC:IzbraniKupec");
}  // namespace paymentlist

class PaymentList {
public:
    explicit PaymentList(platform::ui::WindowContext& context);
    ~PaymentList();
    PaymentList(const PaymentList&) = delete;
    PaymentList& operator=(const PaymentList&) = delete;

    // Takes the invoice context from the window's values, opens the three lists at the
    // last invoice and starts the totals. False when the invoices cannot be opened.
    bool open();
    void close();

    const shell::DocumentContext& context() const { return context_; }
    QString warehouseName() const { return warehouseName_; }
    platform::ui::ListController& invoices() { return *invoices_; }
    platform::ui::ListController& lines() { return *invoices_->children()[0]; }
    platform::ui::ListController& payments() { return *invoices_->children()[1]; }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }

    // The figures of an invoice of the list, read now.
    InvoiceFigures figuresOf(const platform::data::Record& header);
    // Those of the highlighted invoice as they were read with its row; empty figures
    // without one.
    InvoiceFigures highlightedFigures();

    // --- the customer filter -----------------------------------------------------------
    std::optional<std::uint32_t> customer() const { return customer_; }
    // The list read again at its last invoice, the totals started again.
    void setCustomer(std::optional<std::uint32_t> customer);
    // "   IZBOR KUPCA     [F2]": the partner picker; a completed pick filters by the
    // picked partner, a cancelled one leaves the filter.
    void pickCustomer(platform::ui::Continuation done = {});

    // --- totals ----------------------------------------------------------------------------
    // Nothing while the pass runs.
    std::optional<PaymentTotals> totals() const;
    // Waits for the pass to end and takes its totals (tests, benchmark).
    void waitForTotals();
    // Called when the totals changed (on the list's thread).
    std::function<void()> totalsChanged;

    // --- payments ----------------------------------------------------------------------------
    // The highlighted invoice, as the payment form is handed it; nothing without one.
    std::optional<PaymentFormCall> paymentFormCall();
    void callPaymentForm(platform::ui::Request request, platform::ui::Continuation done = {});

    // "    IZPIS  [F5]": the report window on its own with the filter customer.
    bool startReportWindow();

    struct TotalsPass;

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
    platform::ui::ListDeclaration declarePayments();
    // The figures read with a row of the invoices.
    static InvoiceFigures figuresOfRow(const platform::ui::ListRow& row);
    void startTotals();
    void takeTotals();
    // After a payment form of the invoice `id` (its figures before the call given).
    void paymentChanged(const InvoiceId& id, const InvoiceFigures& before);

    platform::ui::WindowContext& ctx_;
    shell::DocumentContext context_;
    QString warehouseName_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList invoices_;
    std::optional<std::uint32_t> customer_;
    std::unique_ptr<TotalsPass> pass_;
    std::optional<PaymentTotals> totals_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

class PaymentListView : public platform::ui::ListWindow {
public:
    explicit PaymentListView(platform::ui::WindowContext& context, QWidget* parent = nullptr);
    ~PaymentListView() override;

    PaymentList& list() { return *list_; }
    // The totals as shown ("SKUPAJ   RAČUNI:" ...), for tests.
    QString shownTotal(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showTotals();

    PaymentList* list_;
    bool shownOnce_ = false;
};

QWidget* startPregledPlacilRacunov(platform::ui::WindowContext& context);

// The menu item; the report window by name.
void installPaymentProcedures();

}  // namespace invoices
