#pragma once
// The e-invoice run of the invoice lists (BrowseRACUNI, BrowseRACUNIBrezHANDY): the
// e-invoice button makes one e-invoice of the highlighted invoice and, when the user
// wants no further one, runs the outside program over the series; "XML" runs only the
// outside program over the working data left by an unfinished series.
//
// One e-invoice, in this order: the settings, the buyer's e-invoice mark, the register
// of e-invoices made, the buyer's lowest-coded account, the invoice read again, the
// firm's account (one in eTRR, the series' account, or the picker BrowseTRR_Swift), the
// parameters window, the working data, the question about attachments, the PDF
// attachment, then "another one?": "Da" keeps the series open, "Ne" runs the outside
// program and, after a clean exit only, removes this workstation's e-invoices from the
// working data.
//
// A step that fails stops the run for that invoice with its message: no working data,
// no attachments, no PDF, no program after a failed step. A PDF that could not be
// written takes the e-invoice out of the working data again; the register of e-invoices
// made gets its record only once the data and the PDF are in place. Whatever keeps the
// program from ending cleanly (start, exit code, crash, cancel) is reported and the
// working data stay for "XML". Before the program starts, the e-invoices that other
// workstations left in the working data are named in a question ("Ne" by default),
// since the program makes XML of every e-invoice it finds.
//
// Everything of one e-invoice goes by value (EInvoiceRun); what outlives one e-invoice
// is kept here, per list: the series' firm account, the delete box and the reference
// model last confirmed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "invoices/einvoiceprogram.h"
#include "invoices/einvoicerun.h"
#include "platform/ui/windowcontext.h"

namespace invoices {

// What the run calls; tests put stand-ins in their place.
struct EInvoiceSteps {
    using Step = std::function<void(platform::ui::WindowContext&, EInvoiceRun, std::function<void(EInvoiceRun)>)>;
    // BrowseTRR_Swift with the request "select": Completed leaves the account picked in
    // the run's context's eTRR buffer.
    platform::ui::WindowProcedure pickAccount;
    Step parameters;   // Parametri_eRacuna: `confirmed` false when cancelled
    Step write;        // Zapis_eRACUNI: `identity` 0 when nothing was written
    Step attachments;  // BrowseEracPRIL
    // The PDF attachment into run.pdfFile; `done` gets what went wrong (empty: written).
    std::function<void(platform::ui::WindowContext&, const EInvoiceRun&, std::function<void(QString)>)> print;
    // The register record, once data and PDF are in place; false when it failed (reported).
    std::function<bool(platform::ui::WindowContext&, const EInvoiceRun&)> registerMade;
    // Takes the e-invoice of run.identity out of the working data again.
    std::function<void(platform::ui::WindowContext&, const EInvoiceRun&)> takeOut;
    // Starts the outside program and reports its outcome when it ended.
    std::function<void(platform::ui::WindowContext&, const EInvoiceProgramSetup&,
                       std::function<void(const platform::ProcessResult&)>)>
        runProgram;
    // The workstation's register of its own e-invoices (OwnEInvoiceWork).
    QString ownRegister;

    static EInvoiceSteps standard();
    // Whether every step of making an e-invoice is there.
    bool canMake() const { return pickAccount && parameters && write && print && runProgram; }
};

// The invoice print's e-invoice mode, installed by the invoice print at start
// (the invoices do not link the print); `done` gets what went wrong (empty: written).
using EInvoicePrint =
    std::function<void(platform::ui::WindowContext&, const EInvoiceRun&, std::function<void(QString)>)>;
void installEInvoicePrint(EInvoicePrint print);

// An e-invoice of the working data that this workstation did not write.
struct ForeignEInvoice {
    std::uint32_t identity = 0;
    QString number;  // ERACUNI:STEVILKARACUNA, clipped
};
// The e-invoices in the working data of `context` whose identity `own` does not hold.
std::vector<ForeignEInvoice> foreignEInvoices(platform::data::DataContext& context,
                                              const std::vector<std::uint32_t>& own);

// The register text of an invoice (OznakaEracuna): the number in "N_6", "-", the year
// of the date (empty when the number is too wide for the picture).
QString eInvoiceRegisterMark(std::int32_t number, platform::DayNumber date);

class EInvoiceRunner {
public:
    EInvoiceRunner(platform::ui::WindowContext& context, EInvoiceSteps steps = EInvoiceSteps::standard());
    ~EInvoiceRunner();
    EInvoiceRunner(const EInvoiceRunner&) = delete;
    EInvoiceRunner& operator=(const EInvoiceRunner&) = delete;

    enum class Outcome : std::uint8_t {
        Stopped,        // a message or an answer stopped it, or a step failed
        Added,          // the e-invoice was made; the series stays open ("Da")
        ProgramFailed,  // the program did not end cleanly, or was not started: the data stay
        Done,           // the program ended cleanly (after a series: this workstation's data removed)
    };

    // The e-invoice button on `invoice`, whose total with VAT `total` the list shows.
    void makeEInvoice(const InvoiceId& invoice, const platform::Decimal& total, std::function<void(Outcome)> done);
    // "XML": the outside program alone; the working data stay.
    void runProgramOnly(std::function<void(Outcome)> done);

    bool busy() const { return busy_; }
    // The last-used values.
    const EInvoiceIssuerAccount& seriesAccount() const { return account_; }
    bool seriesOpen() const { return seriesOpen_; }

private:
    void stop(Outcome outcome = Outcome::Stopped);
    void afterParameters(EInvoiceRun run);
    void afterWrite(EInvoiceRun run);
    void printAttachment(EInvoiceRun run);
    void afterPrint(EInvoiceRun run);
    void runProgram(bool remove);
    std::vector<std::uint32_t> ownIdentities();
    bool ownInWorkingData();  // an e-invoice of this workstation is in the working data
    QString workingFile();

    platform::ui::WindowContext& ctx_;
    EInvoiceSteps steps_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::function<void(Outcome)> done_;
    bool busy_ = false;
    // last used
    EInvoiceIssuerAccount account_;
    bool seriesOpen_ = false;
};

}  // namespace invoices
