#pragma once
// OknoIzpisRacunov (" MOŽNOSTI  IZPISA"): the print-options window of an issued
// invoice. The invoice lists, their range print and copy window, and the transfer of
// delivery notes call it by name (invoices::kPrintWindow) with the invoice in the
// context's values (invoices::PrintCall), which it takes out at once.
//
// It reads the invoice by its identity, opens with the kept options (printoptions.h),
// and on " IZPIS   [F5]" writes the settings keys, logs the copies of a fiscally
// confirmed invoice in the copy register before any layout runs (a failed insert stops
// the print with its message), starts the layout that the routing table names and
// closes; the answer is Completed when a layout ran. A print without preview that
// cannot reach a printer does not happen and logs no copy: a single invoice is offered
// the preview instead (printrun.h), a range is told. The special and alphabetical
// layouts are found by name (shell::windowProcedure) and handed the same PrintCall
// and the print's job by value (handJob()); while one is not installed its choice
// stays disabled and nothing prints.
//
// PrintOptionsController is the window's headless half, which tests drive.

#include <functional>
#include <optional>

#include <QDialog>

#include "invoiceprint/printoptions.h"
#include "invoiceprint/printrun.h"
#include "invoices/einvoicerun.h"
#include "platform/ui/windowcontext.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace invoiceprint {

class PrintOptionsController {
public:
    PrintOptionsController(platform::ui::WindowContext& context, invoices::PrintCall call);

    // False when the invoice could not be read (the window then prints nothing).
    bool found() const { return found_; }
    const invoices::PrintCall& call() const { return call_; }
    const InvoiceFacts& invoice() const { return facts_; }

    OpeningState& state() { return state_; }
    PrintOptions& options() { return state_.options; }

    // A payment way accepted: "D" enables " tudi ANGL.", another disables it.
    void setPaymentWay(const QString& way);
    // Whether a layout can start (its procedure is built).
    static bool available(Layout layout);
    // The alphabetical option can be chosen for the layout setting in use.
    bool alphabeticalAvailable() const;
    // The print button is usable: a layout the setting names can start.
    bool printAvailable() const;

    // The note picker BrowseSFOPOMBE over the invoice's own kind, positioned at the
    // entry's code; a pick takes the note's code. `done` gets the picker's answer.
    void pickNote(platform::ui::Continuation done);
    // The print button got the focus: [IZPISI] "PredogledRacuna" is written.
    void printFocused();
    // The print; `done` gets Completed when a layout ran, Cancelled otherwise, once it
    // has ended.
    void print(platform::ui::Continuation done);

    // What the layouts are handed (tests look at it).
    InvoicePrintJob job() const;

private:
    platform::ui::WindowContext& context_;
    invoices::PrintCall call_;
    InvoiceFacts facts_;
    bool found_ = false;
    OpeningState state_;
};

class PrintOptionsWindow : public QDialog {
    Q_OBJECT

public:
    PrintOptionsWindow(platform::ui::WindowContext& context, invoices::PrintCall call, QWidget* parent = nullptr);

    PrintOptionsController& controller() { return controller_; }
    // How the window ended: Completed when a layout ran.
    platform::ui::Response response() const { return response_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take();  // the controls into the options
    void showPdf();
    void printNow();

    PrintOptionsController controller_;
    platform::ui::Response response_ = platform::ui::Response::Cancelled;
    QCheckBox* katalog_;
    QCheckBox* poreklo_;
    QCheckBox* predogled_;
    QCheckBox* ean_;
    QSpinBox* note_;
    QPushButton* noteLookup_;
    QRadioButton* payB_;
    QRadioButton* payG_;
    QRadioButton* payD_;
    QRadioButton* trr1_;
    QRadioButton* trr2_;
    QSpinBox* copies_;
    QCheckBox* abc_;
    QCheckBox* angl_;
    QCheckBox* noReference_;
    QGroupBox* range_;
    QSpinBox* from_;
    QSpinBox* to_;
    QCheckBox* pdf_;
    QLabel* pdfNote_;
    QLabel* pdfImage_;
    QPushButton* print_;
    QPushButton* cancel_;
};

// The window procedure (the request is not used).
void OknoIzpisRacunov(platform::ui::WindowContext& context, platform::ui::Request request,
                      platform::ui::Continuation done);

// The PDF attachment of an e-invoice: IzpisRacunaVele2 in e-invoice mode into the
// run's PDF file, one copy, the invoice's payment way; `done` gets what went wrong.
void printEInvoiceAttachment(platform::ui::WindowContext& context, const invoices::EInvoiceRun& run,
                             std::function<void(QString)> done);

// Installs OknoIzpisRacunov under invoices::kPrintWindow and the e-invoice run's PDF
// attachment (the program does it at start).
void installInvoicePrint();

}  // namespace invoiceprint
