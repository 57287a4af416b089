#pragma once
// One e-invoice of an e-invoice run, by value. The run (the invoice lists' e-invoice
// button) fills the invoice and the firm's account, hands the value to the parameters
// window, which fills `parameters`, then to the working-data writer, which fills the
// identity and the PDF name, then to the attachment list and the invoice print. Nothing
// of a run lives in program-wide globals: another list's run or the settings window
// cannot change it under a run.
//
// Last-used values that outlive one e-invoice (the firm's account of a series, the
// delete box, the reference model) are kept by the run's caller and copied in here.

#include <cstdint>

#include <QString>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"

namespace invoices {

// The firm's own account the e-invoice is paid to (eTRR, BrowseTRR_Swift).
struct EInvoiceIssuerAccount {
    QString swift;  // BIC
    QString trr;    // account number without the "SI56" prefix
    QString bank;   // the bank's name

    bool complete() const { return !swift.isEmpty() && !trr.isEmpty() && !bank.isEmpty(); }
};

// What the parameters window (Parametri_eRacuna) confirms for one e-invoice.
struct EInvoiceParameters {
    QString invoiceKind = QStringLiteral("380");    // VRSTARACUNA
    QString documentFunction = QStringLiteral("9");  // FUNKCIJADOKUMENTA
    QString currency = QStringLiteral("EUR");        // KODAVALUTE
    QString buyerAccount;                            // TRRKUPCA: first 15 characters, digits
    QString buyerBic;                                // SWIFTKUPCA
    std::uint32_t budgetUserCode = 0;                // SIFRAPU (0: none)
    QString issuerTown;                              // KrajIzdajatelja
    QString purposeCode;                             // IZBRANAKODANAMENA
    bool paid = false;                               // RACUNJEPLACAN
    bool removePrevious = false;                     // BRISIPREJERACUNE (the delete box)
    QString referenceModel = QStringLiteral("RK");   // SKLICSISTEM: "RK", "LK" or "RL"
    platform::Decimal prepayment;                    // PREDPLACILO as confirmed
    platform::DayNumber dueDate = 0;                 // VALUTAPLACILA as confirmed
};

struct EInvoiceRun {
    // --- the invoice (filled by the run) ---
    InvoiceId invoice;           // the highlighted invoice, re-read by this identity
    std::uint16_t enota = 0;     // RACUNI:ENOTA
    QString registerMark;        // OznakaEracuna: number in "N_6", "-", year (eRACZAP key)
    platform::DayNumber invoiceDate = 0;  // RACUNI:DATUMDOKUMENTA
    std::uint32_t customer = 0;           // RACUNI:PARTNER
    platform::Decimal total;              // ZNESEKRACUNA: total with VAT
    platform::Decimal prepayment;         // RACUNI:PREDPLACILO
    platform::Decimal lateInterest;       // RACUNI:ZAMUDNEOBRESTI
    platform::DayNumber dueDate = 0;      // RACUNI:DATUMVALUTE
    EInvoiceIssuerAccount account;
    // This workstation's register of the e-invoices it wrote (einvoicework.h); empty:
    // the workstation's default register.
    QString ownWorkRegister;

    // --- confirmed by the parameters window ---
    EInvoiceParameters parameters;
    bool confirmed = false;  // TRRIzbran: the window was confirmed with POTRDI

    // --- filled by the working-data writer ---
    std::uint32_t identity = 0;  // ERACUNI:IDENTRACUN of the e-invoice written (0: none)
    QString pdfFile;             // ImePDFDatoteke: the PDF attachment's full name
    std::int32_t lastAttachment = 0;  // ZadnjaPriloga: highest ERACPRIL:ZAPSTEV of it
};

}  // namespace invoices
