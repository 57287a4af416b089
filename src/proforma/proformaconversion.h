#pragma once
// A pro-forma's stock check and its conversion into a delivery note: the rules the
// windows KontrolaPredracuna, KontrolaKolicinPredracuna, OknoIzdelavaDobavnice and the
// run IzdelavaDobavniceIzPredracuna share, plain functions over the data.
//
// The check and the conversion apply one rule to the pro-forma's lines in line-number
// order:
// - a line already carried into another document is left out (not counted, not short);
// - a service (a product whose kind is not goods) is covered and moves no stock;
// - a line of quantity 0 or less is covered;
// - any other line is covered while its quantity is within the stock its warehouse
//   and product have left after the earlier lines of the same product (no stock
//   record: 0).
// So the count the window shows before the conversion is what the conversion copies
// (unless another station moves the stock meanwhile).
//
// The conversion is one transaction: the pro-forma and its lines read again inside it,
// the note's header added (its number and DOK:ID given by the data layer), each
// covered line copied, posted (stock::KnjizenjeZaloge, the pro-forma variant: always
// lowering goods stock, costed at the average) and marked as carried. Nothing to copy
// adds no note; a failure anywhere, or a cancel, leaves everything as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/services/deferredmessages.h"
#include "platform/services/messages.h"
#include "proforma/proformaheaderform.h"
#include "proforma/proformarules.h"
#include "shell/documentmarks.h"

class QWidget;

namespace platform::data {
class DataContext;
}

namespace proforma {

namespace conversion {
inline const QString kStockCheckProcedure = QStringLiteral("KontrolaPredracuna");
inline const QString kStockCountProcedure = QStringLiteral("KontrolaKolicinPredracuna");
inline const QString kStockCheckTitle = QStringLiteral(" KONTROLA ZALOG IZDELKOV NA PREDRAČUNU");
inline const QString kStockCountText = QStringLiteral("Kontrola predračuna količinsko");
inline const QString kShortWarning = QStringLiteral("ZALOGA NE ZADOŠČA");

inline const QString kNoteProcedure = QStringLiteral("OknoIzdelavaDobavnice");
inline const QString kNoteRunProcedure = QStringLiteral("IzdelavaDobavniceIzPredracuna");
inline const QString kKindPickerProcedure = QStringLiteral("IzborVrstPrometaPrenos");
inline const QString kNoteTitle = QStringLiteral("  IZBOR PODATKOV ZA IZDELAVO DOBAVNICE");
inline const QString kKindPickerTitle = QStringLiteral("  IZBOR VRST PROMETA");
inline const QString kNoteProgressText = QStringLiteral("Izdelam Dobavnico iz Predračuna");
inline const QString& kNoteMark = shell::marks::kDeliveryNote;
inline const QString kNotePrevzel = QStringLiteral("Po predračunu");

inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kInfoTitle = QStringLiteral(" OBVESTILO");
inline const QString kNothingCopied = QStringLiteral(" Noben izdelek ni bil prenesen na dobavnico.");
inline const QString kNoteMade = QStringLiteral(" Izdelana je dobavnica št. ");
inline const QString kNoteMadeEnd = QStringLiteral("||Po potrebi popravite parametre izdaje blaga!");
inline const QString kHeaderFailed = QStringLiteral("Dokumenta dobavnice ni mogeče izdelati| Napaka: ");
inline const QString kLineFailed = QStringLiteral("Izdelek ");
inline const QString kLineFailedEnd = QStringLiteral(" ni bil dodan na dobavnico !||Napaka: ");
inline const QString kMarkFailed = QStringLiteral("Postavka predračuna za izdelek ");
inline const QString kMarkFailedEnd = QStringLiteral(" ni bila označena kot prenešena na dobavnico !||Napaka: ");
inline const QString kNothingWritten = QStringLiteral("|| Nič ni bilo zapisano.");
inline const QString kProformaGone = QStringLiteral(" Predračuna ni več !");
inline const QString kCancelled = QStringLiteral(" Izdelava dobavnice je bila prekinjena.");

// The three cases of the window: first line, second line, picture, whether the kind and
// "V redu" are open.
inline const QString kSomeShort1 = QStringLiteral("ZALOGA NEKATERIH IZDELKOV JE PREMAJHNA !");
inline const QString kSomeShort2 = QStringLiteral("Preneseni bodo samo izdelki z zadostno zalogo !");
inline const QString kAllCovered1 = QStringLiteral("VSI IZDELKI SO NA ZALOGI.");
inline const QString kAllCovered2 = QStringLiteral("Lahko nadaljujete s prenosom.");
inline const QString kNoneCovered1 = QStringLiteral("ZALOGA VSEH IZDELKOV JE PREMAJHNA !");
inline const QString kNoneCovered2 = QStringLiteral("Ne morete nadaljevati s prenosom predračuna.");
inline const QString kCoveredPicture = QStringLiteral("JeZaloga.ico");
inline const QString kNoneCoveredPicture = QStringLiteral("NiZaloge.ico");
}  // namespace conversion

// One line of the check, in line-number order.
struct CheckedLine {
    platform::data::Record line;  // the DOKPROME record
    QString name;                 // the product's name (empty without a product)
    platform::Decimal stock;      // ZALOGA:ZALOGA of the line's warehouse and product (0 without)
    bool carried = false;         // left out: carried before
    bool service = false;         // moves no stock
    bool covered = false;         // the conversion copies it
    QString warning() const;      // conversion::kShortWarning for a line that is neither
};

// What the check answers its caller (GLO:KOLICINA and GLO:PremajhnaZaloga).
struct StockCheck {
    std::vector<CheckedLine> lines;
    int covered = 0;      // lines the conversion copies
    bool short_ = false;  // some line that is not carried is not covered

    enum class Case : std::uint8_t { SomeShort, AllCovered, NoneCovered };
    Case windowCase() const;
};

// Called after each line with (done, total); false stops the pass (cancelled).
using ConversionProgress = std::function<bool(int done, int total)>;

// The lines of pro-forma `id` as the check sees them; nothing when the pass was
// cancelled.
std::optional<StockCheck> checkStock(platform::data::DataContext& data, const DocumentId& id,
                                     const ConversionProgress& progress = {});

// The picker's kinds: the issue kinds (mark "I") of the sales type that are not hidden.
// "V redu" takes a kind only when delivery::issueKindAccepted takes its stock sign.
struct NoteKindCheck {
    QString refusal;  // the message, empty when accepted
    QString sign;     // SFVRPROM:PROMETNAZALOGO
    bool ok() const { return refusal.isEmpty(); }
};
NoteKindCheck checkNoteKind(platform::data::DataContext& data, const QString& vrstaProdaje, std::uint16_t kind);

// The outcome of a conversion; nothing is shown, the caller shows it after the
// transaction has ended.
struct ConversionResult {
    enum class Outcome : std::uint8_t {
        Made,
        Nothing,    // nothing to copy: nothing written
        Refused,    // the kind or the pro-forma refused it: nothing written
        Failed,     // a write failed: nothing written
        Cancelled,  // stopped during the run: nothing written
    };
    Outcome outcome = Outcome::Failed;
    std::int32_t number = 0;  // the new document's number as stored
    int lines = 0;            // lines copied
    QString title;
    QString text;
    platform::MessageIcon icon = platform::MessageIcon::Exclamation;
    platform::DeferredMessages postingMessages;

    bool ok() const { return outcome == Outcome::Made; }
    // Shows the messages; true when the user chose to end the program at a stop prompt.
    bool show(QWidget* window) const;
};

// The run: pro-forma `proforma` into a new delivery note of issue kind `kind` in the
// pro-forma's sales type and warehouse. `window` owns the posting's messages.
ConversionResult proformaIntoNote(platform::data::DataContext& data, const DocumentId& proforma, std::uint16_t kind,
                                  const ConversionProgress& progress = {}, QWidget* window = nullptr);

// --- into a supplier order ----------------------------------------------------------------
//
// The marked lines of one pro-forma (their line numbers, the list's own copy of its
// marks handed with the call) into a new supplier order (mark "L", kind 41) of the main
// warehouse: header and lines in one transaction, each marked line read by its key. An
// order line is the whole pro-forma line (its discount too) with the order's identity,
// numbered 1, 2, 3 ..., not carried (the order list would show it as taken) and with
// the stock sign of the order kind (the stock card goes by a line's sign). Then
// "PRNAR.TXT" is written into the data folder: under a temporary name, put in place of
// the last one when complete; a failure to write it is named, the order stays made.

namespace orderconversion {
inline const QString kProcedure = QStringLiteral("OknoNarociloIzPredracuna");
inline const QString kRunProcedure = QStringLiteral("PrenosPredracNarocilo");
inline const QString kTitle = QStringLiteral(" IZDELAVA NAROČILA IZ PREDRAČUNA");
inline const QString& kMark = shell::marks::kOrder;
constexpr std::uint16_t kKind = shell::kinds::kOrder;
inline const QString kFileName = QStringLiteral("PRNAR.TXT");
inline const QString kWarningTitle = QStringLiteral("OPOZORILO");
inline const QString kNoSupplierTitle = QStringLiteral(" OPOZORILO");
inline const QString kNoSupplier = QStringLiteral(" Dobavitelja niste izbrali .... Podatek je obvezen.");
inline const QString kErrorMark = QStringLiteral(" Oznaka napake: ");
inline const QString kHeaderFailed = QStringLiteral("|| Dodajanje glave dokumenta naročila");
inline const QString kLineFailed = QStringLiteral("|| Dodajanje postavke dokumenta naročila: | ");
inline const QString kNothingWritten = QStringLiteral("|| Nič ni bilo zapisano.");
inline const QString kDone = QStringLiteral(" Označene postavke so prenesene v naročilo dobavitelju.");
inline const QString kDoneTitle = QStringLiteral(" OBVESTILO");
inline const QString kFileFailed = QStringLiteral(" Datoteke PRNAR.TXT ni bilo mogoče zapisati: ");
inline const QString kFileFailedEnd = QStringLiteral("|| Naročilo je izdelano.");
inline const QString kDeliveryPlace = QStringLiteral("Dostava blaga: ");
// F10 with no line marked.
inline const QString kNothingMarkedTitle = QStringLiteral("Please try this again.");
inline const QString kNothingMarked =
    QStringLiteral("No records are selected, click at least one record to select it.");
}  // namespace orderconversion

// What the window hands the run.
struct OrderChoices {
    QString vrstaProdaje = QStringLiteral("V");  // "VrstaProdajeVP"
    std::uint16_t enota = 0;                     // the main warehouse as found (0: none)
    std::uint32_t supplier = 0;                  // Glo:IzbraniDobavitelj
    platform::DayNumber deliveryDate = 0;        // GLO:DATUMPREVZEMA
    QString place;                               // GLO:TEKST
    std::uint16_t referent = 0;
    QString remarks;                        // GLO:OPOMBEKOPIJE
    QString stevilcenje, prostor, naprava;  // the fiscal marks
};

// The two remark lines of the order: the remarks and the delivery place, or the place
// alone in the first.
std::pair<QString, QString> orderRemarks(const QString& remarks, const QString& place);

// One line of "PRNAR.TXT" (without its CR LF) for a pro-forma line: seven quoted fields
// by their pictures, trailing blanks stripped; a value wider than its picture whole.
QString prnarLine(const platform::data::Record& line);

struct OrderResult {
    enum class Outcome : std::uint8_t { Made, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    std::int32_t number = 0;
    int lines = 0;
    bool fileWritten = false;
    QString title;
    QString text;
    platform::MessageIcon icon = platform::MessageIcon::Exclamation;
    bool ok() const { return outcome == Outcome::Made; }
};

// The run: the lines `marked` (line numbers, in any order) of pro-forma `proforma` into
// a new order, taken in line-number order, "PRNAR.TXT" into `folder`. Nothing marked:
// no order.
OrderResult proformaIntoOrder(platform::data::DataContext& data, const DocumentId& proforma,
                              const std::vector<std::int64_t>& marked, const OrderChoices& choices,
                              const QString& folder, const ConversionProgress& progress = {});

// --- into an advance invoice ---------------------------------------------------------------
//
// The pro-forma's header and all its lines (each run copies them all: several
// prepayments) into a new advance invoice (mark "P", the advance kind of the settings) in one
// transaction with the marks of the pro-forma's lines; the number and DOK:ID from the
// data layer. The date must pass the advance header form's checks and the amount be
// above 0.

namespace advanceconversion {
inline const QString kProcedure = QStringLiteral("OknoIzdelavaAvansiRacuna");
inline const QString kTitle = QStringLiteral("  PRENOS PREDRAČUNA V AVANSNI RAČUN");
inline const QString kPrevzel = QStringLiteral("PO PREDRAČUNU");
inline const QString kWarningTitle = QStringLiteral(" OPOZORILO");
inline const QString kInfoTitle = QStringLiteral(" OBVESTILO");
inline const QString kAdvanceDateMissing = QStringLiteral(" Vnesti je potrebno datum avansnega računa !");
// As the header form says them.
inline const QString& kAmountMissing = headerform::kPrepaymentAmountMissing;
inline const QString& kDateMissing = headerform::kPrepaymentDateMissing;
inline const QString kReadFailed = QStringLiteral(" Napaka branja izbranega predračuna !| ");
inline const QString kHeaderFailed =
    QStringLiteral(" Glave dokumenta avansnega računa ni mogeče izdelati !|| Oznaka napake: ");
inline const QString kLineFailedEnd = QStringLiteral(" ni bil dodan na avansni račun !||NAPAKA: ");
inline const QString kMarkFailedEnd = QStringLiteral(" ni bila označena kot prenesena na avansni račun !||Napaka: ");
inline const QString kDone1 = QStringLiteral(" Prenos predračuna št. ");
inline const QString kDone2 = QStringLiteral(" na avansni račun št.: ");
inline const QString kDone3 = QStringLiteral(" je končan.|| Po potrebi dopolnite podatke na avansnem računu.");
inline const QString kInterrupted3 = QStringLiteral(" je bil prekinjen.");
}  // namespace advanceconversion

struct AdvanceChoices {
    platform::DayNumber date = 0;         // LOC:DANES, the advance invoice's date
    Decimal amount;                       // GLO:POPUST, the amount paid
    platform::DayNumber paymentDate = 0;  // GLO:DATUM
    std::uint16_t kind = advanceKind();   // "VrstaPromeAracunVP"
};

// The first refusal of the window's values (title, text), empty when accepted: no
// date, the date after `today` or within the monthly closing `closing`, the amount not
// above 0, no payment date.
std::pair<QString, QString> advanceRefusal(const AdvanceChoices& choices, platform::DayNumber today,
                                           platform::DayNumber closing);

struct AdvanceResult {
    bool ok = false;
    std::int32_t number = 0;
    int lines = 0;
    QString title;
    QString text;
    // A run that failed ends with " Prenos predračuna št. n na avansni račun št.: m je bil
    // prekinjen." (m the number the advance invoice had reached, 0 before its header),
    // shown after the failure; nothing stays written.
    QString interrupted;
    platform::MessageIcon icon = platform::MessageIcon::Exclamation;
};

AdvanceResult proformaIntoAdvance(platform::data::DataContext& data, const DocumentId& proforma,
                                  const AdvanceChoices& choices);

}  // namespace proforma
