#pragma once
// The fiscal request: the 22 lines by which the outside console program is asked to
// confirm one invoice at the tax authority, written as Windows-1250 text with CRLF
// line ends, nothing padded.
//
//   1  the firm's tax number           12  higher-rate VAT
//   2  date and time of issue          13  lower rate (DDVNizja)
//      (2016-01-05T08:03:07)           14  lower-rate base
//   3  numbering mode                  15  lower-rate VAT
//   4  business premises               16  zero-rate base
//   5  electronic device               17  reverse-charge bases (higher + lower)
//   6  invoice number                  18  the total, when the firm pays no VAT
//   7  buyer's tax number (VAT payer)  19, 20  empty
//   8, 9  the total                    21  the seller's tax number
//   10 higher rate (DDVVisja)          22  empty
//   11 higher-rate base
//
// Amounts and rates have two places after a decimal comma, a leading minus when
// negative (1234,50  -12,00  9,50). A rate group whose base is 0 writes three empty
// lines. The amounts are the document's (amounts.h): the lines are grouped by each
// line's own rates, and the total is what the customer pays, net plus normal VAT
// (reverse-charge VAT is in no total), equal to the list's and the print's.
//
// A line whose rates match none of the four settings is refused: the request is not
// made, and each such line is named.

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "invoices/amounts.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"

namespace shell {
struct Globals;
}

namespace invoices {

// What the request is made of.
struct FiscalRequestInput {
    std::int32_t firmTaxNumber = 0;        // APPINS:DAVCNASTEVILKA
    bool firmPaysVat = true;               // APPINS:ZAVEZANEC "D"
    platform::DayNumber date = platform::kNoDate;     // RACUNI:DATUMDOKUMENTA
    platform::ClockValue time = platform::kNoTime;    // RACUNI:URADOKUMENTA
    QString numbering;                     // RACUNI:NACINDODELJEVANJASTEVILK
    QString premises;                      // RACUNI:OZNAKAPOSLOVNIPROSTOR
    QString device;                        // RACUNI:OZNAKANAPRAVE
    std::int32_t number = 0;               // RACUNI:STEVILKADOKUMENTA
    QString buyerTaxNumber;                // the buyer's, when RACUNI:STATUSPARTNERJA is "D"
    QString sellerTaxNumber;               // SFPRODAJ:DAVCNASTEV of RACUNI:REFERENT
    std::vector<AmountLine> lines;         // RACPROME in key order
    RateSettings rates;                    // DDVVisja, DDVNizja, DDVObrVisja, DDVObrNizja
};

struct FiscalRequest {
    QStringList lines;          // the 22 lines (empty when refused)
    std::vector<int> unmatched; // indexes of the lines whose rates match no setting
    bool refused() const { return !unmatched.empty(); }
};

FiscalRequest makeFiscalRequest(const FiscalRequestInput& input);

// The request's lines as the file holds them: Windows-1250, each ended by CR LF.
QByteArray fiscalRequestBytes(const QStringList& lines);

// Amount form: "1234,50", "-12,00".
QString fiscalAmount(const platform::Decimal& value);
// "2016-01-05T08:03:07".
QString fiscalDateTime(platform::DayNumber date, platform::ClockValue time);

// The marks without which the authority cannot take the invoice: premises, device
// and numbering mode; the text that names those that are blank ("" when none is).
QString missingFiscalMarks(const FiscalRequestInput& input);

// Reads the request's input of invoice `id` as stored in `data`: the header, its lines
// by RACPROME:STEVILKAKLJUC, the buyer (SFPARTN) and the seller (SFPRODAJ); the firm and
// the rates from `settings`. Nothing when the invoice cannot be read. The buffers of the
// files read are left as they were.
std::optional<FiscalRequestInput> readFiscalRequestInput(platform::data::DataContext& data, const InvoiceId& id,
                                                         const shell::Globals& settings);

}  // namespace invoices
