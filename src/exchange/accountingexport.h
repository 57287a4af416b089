#pragma once
// The exports for the outside accounting program: the issued documents of one
// transaction kind and one range of numbers, as the VAT book's records in ZUNFKNJK
// (one per document) and as the ledger's postings in Zunanja (three per document: the
// receivable, its VAT and its revenue).
//
// A run reads the choices it was handed (never a global another window may change),
// gathers the documents in the order of DOK:ENOTASTEVILKAKLJUC with their totals from
// documentAmounts (so both files agree with every other figure of the program to the
// cent, and each document's postings balance), and checks them before it writes
// anything:
// - a year of other than four digits is refused;
// - two documents that would get one identifier (one number in two warehouses, or a
//   number cut to ten characters) are listed and nothing is written;
// - a partner code of more than six digits, which the identifier cannot hold, is
//   listed and nothing is written;
// - documents dated in another year than the chosen one are counted, and the user is
//   asked whether to go on (default "Ne").
// The file is then written whole under a temporary name beside it and renamed over it
// when complete: a failure, or a cancel, leaves the file as it was. An empty selection
// shows the "No Records" notice and writes an empty table. A completed run closes with
// a notice of the file, the documents written and their sums; the VAT book's notice
// also names the documents whose VAT reaches none of its VAT columns (a partner that
// is missing or has no VAT status "D", "N" or "P").

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/drivers/externalfile.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace exchange {

using platform::Decimal;
using platform::DayNumber;
using platform::data::RecordValues;

enum class AccountingFile : std::uint8_t {
    VatBook,  // ZUNFKNJK, ProcesPrenosDdvBorvek
    Ledger,   // Zunanja, ProcesPrenosDkBorvek
};

// What the accounting transfer window hands to a run.
struct AccountingChoices {
    std::uint16_t kind = 0;  // transaction kind
    std::int32_t first = 0;  // first document number, included
    std::int32_t last = 0;   // last document number, included
    std::int32_t year = 0;   // the year that ends every identifier: four digits
    friend bool operator==(const AccountingChoices&, const AccountingChoices&) = default;
};

// The text that refuses the choices' year; empty when it has four digits.
QString yearRefusal(const AccountingChoices& choices);

// --- the formats both files share ---------------------------------------------------

// The document number, a hyphen and the year's last two digits as a number, cut to ten
// characters: 123 in 2014 gives "123-14".
QString documentIdentifier(std::int64_t number, int year);
// Six digits with leading zeros: 42 gives "000042"; nothing for a code of more than six
// digits (cut, it would name another partner).
std::optional<QString> partnerIdentifier(std::int64_t partner);
// "A", the year's last digit, "/" and the month: 15 March 2014 gives "A4/03".
QString vatBookPeriod(DayNumber date);
// The year's last two digits, "/" and the month: 15 March 2014 gives "14/03".
QString ledgerPeriod(DayNumber date);

// One document as the exports see it.
struct ExportDocument {
    QString sales;             // VRSTAPRODAJE
    QString mark;              // OZNAKADOKUMENTA
    std::uint16_t kind = 0;    // VRSTAPROMETA
    std::uint16_t unit = 0;    // ENOTA
    std::int64_t number = 0;   // STEVILKADOKUMENTA
    DayNumber date = 0;        // DATUMDOKUMENTA
    std::int64_t partner = 0;  // PARTNER
    QString vatStatus;         // the partner's DDV; empty when the partner is missing
    QString issuedBy;          // IZDAL, without trailing blanks
    QString reference;         // STEVILKADOBAVNICE, without trailing blanks
    Decimal net, vat, gross;   // the document's totals (documentAmounts)

    // How listings name it: "V I 31, skladišče 1, št. 123".
    QString identity() const;
};

// The VAT book's record of a document and the ledger's three postings, one value per
// column of ZUNFKNJK or Zunanja in column order.
RecordValues vatBookRecord(const ExportDocument& document, int year, DayNumber today);
std::array<RecordValues, 3> ledgerPostings(const ExportDocument& document, int year, DayNumber today);

// --- a run ----------------------------------------------------------------------------

// The file a run writes, from the name the settings give (`configured`): a file of
// that name in any case that is there already is replaced under its own name; a new
// file of the default name takes the default's case ("ZUNFKNJK.DBF").
QString exportTarget(const QString& configured, const QString& defaultName);

struct ExportRequest {
    AccountingFile file = AccountingFile::VatBook;
    AccountingChoices choices;
    DayNumber today = 0;              // the posting date of every record
    QWidget* window = nullptr;        // the window the messages belong to
    std::function<bool()> cancelled;  // asked as the run goes; empty: never
    std::function<void(qint64 done, qint64 total)> progress;
    // How each record is added; empty: ExternalFile::append.
    std::function<platform::data::FileError(platform::data::ExternalFile& file, const RecordValues& record)> append;
};

enum class ExportEnd : std::uint8_t {
    Written,    // the file holds the selection
    NoRecords,  // nothing selected: an empty table was written
    Refused,    // the choices or the documents were refused; nothing written
    Declined,   // the user did not go on with documents of another year
    Cancelled,  // the user stopped the run; nothing written
    Failed,     // reading or writing failed (shown); the file is as it was
};

struct ExportResult {
    ExportEnd end = ExportEnd::Failed;
    QString path;  // the file written (or that would have been)
    int documents = 0;
    Decimal amount;                   // the sum of ZNESEK (VAT book) or of DEBIT (ledger)
    Decimal credit;                   // ledger: the sum of KREDIT
    std::vector<QString> vatNowhere;  // VAT book: documents whose VAT is in no VAT column
};

// Runs an export in `data` (the caller's thread): its questions, refusals and notices
// are shown through the message service.
ExportResult exportToAccounting(platform::data::DataContext& data, const ExportRequest& request);

// The procedure names of the two runs.
inline const QString kProcesPrenosDdvBorvek = QStringLiteral("ProcesPrenosDdvBorvek");
inline const QString kProcesPrenosDkBorvek = QStringLiteral("ProcesPrenosDkBorvek");

}  // namespace exchange
