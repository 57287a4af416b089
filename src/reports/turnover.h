#pragma once
// The turnover work file (TEMPBLAG): one row per document line of a warehouse, period
// and product-code range, written by a preparation into the run's private work scope,
// then read by the turnover lists, reports and rankings. Every later step gets the
// options the preparation was made with (TurnoverOptions, by value), never shared
// choices read again.
//
// A row (fields of TEMPBLAG):
//   identity    VRSTAPROMETA, ENOTA (the line's), EAN right-justified to 13, the header's
//               DATUMDOKUMENTA, NABAVAIZDAJA (mark) and STEVILKADOKUMENTA, PROMETNAZALOGO
//   product     KATALOG and KRATEKNAZIV (first 40 characters of the whole name); empty
//               when the product is missing
//   PARTNER     the header's partner as digits, or the representative (attribution)
//   quantities  KOLICINAPREJEM for a receipt row ('+'), KOLICINAIZDAJE for an issue ('-')
//   prices      NABAVNACENA, PRODAJNACENABREZDDV (4 places), POPUSTIRABATI, STOPNJADDV
//   values      of the issued quantity only, with the line's discount f = 1 − discount/100
//               taken off both prices (RowValues::Computed; else all 0): NABAVNAVREDNOST
//               purchase price × f × issued quantity; PRODAJNAVREDNOST sales price × f ×
//               issued quantity; ZALOGAVREDNOST their difference, or 17 % of the sales
//               value when the purchase value is 0; each from the row's 4-place prices, kept
//               to 4 places. A receipt row's three are 0. The reports work out their own
//               values from the prices and quantities.
//   by representative: VHODSTEVILKADOKUMENTA the header's partner; invoiced: ZALOGAKOLICINA
//               the invoice number.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"

namespace platform::data {
class Record;
}

namespace reports {

inline const QString kTurnoverFile = QStringLiteral("TEMPBLAG");

// Whom turnover by representative is attributed to.
enum class Attribution : std::uint8_t {
    IssuedBy = 1,  // the header's DOK:IZDAL text (" Blago izdal(a)")
    MadeBy = 2,    // the header's representative code DOK:REFERENT (" Dokument izdelal(a)")
};

// The choices of a turnover window, taken when its preparation button is pressed.
struct TurnoverOptions {
    std::uint16_t unit = 0;  // warehouse (document preparations)
    QString firstCode;       // product-code range; empty: no limit
    QString lastCode;
    platform::DayNumber from = platform::kNoDate;
    platform::DayNumber to = platform::kNoDate;
    Attribution attribution = Attribution::IssuedBy;
    bool invoiced = true;  // by representative: the lines of the period's wholesale invoices
};

// A product code as a whole number over its 13 characters; a code that is not a number
// counts as 0.
std::int64_t codeNumber(const QString& code);

// The product-code range: typed ends compare as whole numbers ("0123" is "123"); an
// empty end sets no limit, so codes with a letter are taken when no end is typed.
struct CodeRange {
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;

    static CodeRange of(const QString& firstCode, const QString& lastCode);
    bool contains(const QString& code) const;
};

// How a row counts a line.
enum class RowRule : std::uint8_t {
    Plain,  // by the line's stock sign only
    // A receipt by its sign '+' or a header of mark N and kind 11 or 12, an issue by its
    // sign '-' or a header of mark I and kind 31 to 35; a line that is both (a '+' line of
    // a kind-31 note) gets both quantities and the sign '-'.
    ByRepresentative,
    // As ByRepresentative, for the lines of invoiced delivery notes: a line that neither
    // test counts gets no sign (the document preparation keeps the line's own).
    ByRepresentativeInvoiced,
};

// Whether a preparation works out the row's values (by representative and for all
// partners) or leaves them 0 (by product, for one partner).
enum class RowValues : std::uint8_t { None, Computed };

// What a preparation adds to a row besides the line.
struct RowExtras {
    QString partner;                 // PARTNER
    std::int64_t headerPartner = 0;  // VHODSTEVILKADOKUMENTA
    std::int64_t invoiceNumber = 0;  // ZALOGAKOLICINA
    QString partnerName;             // NAZIVPARTNERJA: the document's partner's
};

// Fills `row` (a TEMPBLAG record) from a document line, its header and its product
// (nullptr: missing). The row is cleared first.
void fillTurnoverRow(platform::data::Record& row, const platform::data::Record& header,
                     const platform::data::Record& line, const platform::data::Record* product, RowRule rule,
                     RowValues values, const RowExtras& extras);

// The attribution text of a header: IZDAL as written, or REFERENT as digits.
QString attributionText(const platform::data::Record& header, Attribution attribution);

// The product of a code, read beside whatever the product file's buffer and place
// hold; nothing when the code is empty or no product has it.
std::optional<platform::data::Record> productOf(platform::data::DataContext& data, const QString& code);
// A product's whole name: the 20-character short name and its second part.
QString productWholeName(const platform::data::Record& product);
// A criterion line of the turnover reports: `label`, the code as typed and its
// product's short name ("Od izdelka: 123 Vijak").
QString productCriterion(platform::data::DataContext& data, const QString& label, const QString& code);

// Which turnover a preparation gathers.
enum class TurnoverSource : std::uint8_t {
    RepresentativeDocuments,  // every line of the unit's documents of the period
    RepresentativeInvoices,   // the lines of the delivery notes of the period's wholesale invoices
    AllPartners,              // every line of the unit's documents of the period, by partner
};

struct TurnoverPassResult {
    std::int64_t rows = 0;
    QStringList missingNotes;  // delivery notes named by an invoice link and not found, once each
};

// The user text of a preparation's progress window.
QString turnoverUserText(TurnoverSource source);

// Empties the pass's TEMPBLAG and fills it, in one transaction. A failed read or add
// ends the pass as failed (the file layer has shown its message) and a cancel as
// cancelled; neither leaves a row.
platform::report::PassOutcome prepareTurnover(platform::report::PassControl& control, TurnoverSource source,
                                              const TurnoverOptions& options, TurnoverPassResult* result = nullptr);

// The key of a document (the first five components of DOK:ENOTASTEVILKAKLJUC and of
// DOKPROME:ENOTASTEVILKAKLJUC) copied from `from` into `to`.
void copyDocumentKey(platform::data::Record& to, const platform::data::Record& from);
// Whether `a` and `b` hold the same document key.
bool sameDocument(const platform::data::Record& a, const platform::data::Record& b);

// What the turnover preparations share: the files a pass opens (the work file first)
// and closes when it ends, the rows it gathers in memory, and their writing into the
// emptied work file in one transaction (a cancel rolls it back, a failed add is
// shown). A failed read is shown (fail) and ends the pass as failed.
class TurnoverGathering {
protected:
    explicit TurnoverGathering(platform::report::PassControl& control);

    // Opens `files`, runs `read`, writes the rows gathered when it completed and closes
    // the files; `written` (when given) gets the number of rows written.
    platform::report::PassOutcome run(std::initializer_list<const char16_t*> files,
                                      const std::function<platform::report::PassOutcome()>& read,
                                      std::int64_t* written);
    // The product of a code, read once for a run of lines of one code; nullptr when no
    // product has it (or it could not be read).
    const platform::data::Record* product(const QString& ean);
    // The name of a partner (SFPARTN) and of a cost centre (SFSTRM, the first with the
    // code), read once per code; empty when none has it.
    const QString& partnerName(std::int64_t code);
    const QString& costCentreName(std::int64_t code);
    // The lines of `header` (DOKPROME by the document's key), each handed to `take`;
    // false on a read error.
    bool readLines(const platform::data::Record& header,
                   const std::function<void(const platform::data::Record& line)>& take);
    // A new row of the work file, blank, kept for the writing.
    platform::data::Record& addRow();
    // Shows the failed read of the file `label`; Failed.
    platform::report::PassOutcome fail(QStringView label);

    platform::report::PassControl& control_;
    platform::data::DataContext& data_;

private:
    platform::report::PassOutcome write();

    platform::data::FileAccess* work_ = nullptr;
    std::vector<platform::data::Record> rows_;
    QString productCode_;
    std::optional<platform::data::Record> product_;  // of productCode_; nothing before the first read
    bool productFound_ = false;
    std::map<std::int64_t, QString> partnerNames_;
    std::map<std::int64_t, QString> costCentreNames_;
};

// The text naming the missing delivery notes, one line each (title kMissingNoteTitle).
QString missingNotesText(const QStringList& notes);
inline const QString kMissingNoteTitle = QStringLiteral(" BRANJE DOBAVNICE - NAPAKA");

}  // namespace reports
