#pragma once
// The print of one delivery note on the report engine.
//
// - IzpisDobavnicaVele: asks for the printer first ("Izberi tiskalnik", the copies
//   proposed; a cancel runs nothing), then shows the wholesale layout in the preview;
//   printing from the preview prints to the printer chosen, or writes the PDF file when
//   this print goes to PDF.
// - IzpisDobavnicaVeleNePredogled: the same layout straight to the printer, or into the
//   PDF file.
// - IzpisDobavnicaKALO: a shrinkage note at purchase prices, always in the preview,
//   pages numbered "n od m", never to PDF.
//
// Each takes the note and the choices of the print window by value (NotePrintOptions)
// and the firm's texts and print settings as the globals hold them when the print is
// set up (NotePrintSettings); the run reads nothing shared afterwards. The lines' values,
// the totals and the VAT recapitulation are the document's amounts
// (invoices::documentAmounts): the recap keeps a group per rate and reverse-charge
// rate, so two reverse-charge rates never merge.
//
// PDF: "DOB_" + the note's number + ".PDF" in the folder of the setting "Imenik s PDF
// izpisi" (mapped to this system; joined as a path, so "C:\PDF" and "C:\PDF\" name one
// folder; blank: the data folder). The pages are written under a temporary name in that
// folder and renamed when complete; only then " PDF datoteka računa: " names the file. A
// file that cannot be written is reported and nothing is left under its name.

#include <cstdint>
#include <optional>

#include <QString>

#include "delivery/noterecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/report/reportrun.h"
#include "platform/services/messages.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentprint.h"

namespace platform {
class PathMap;
}

namespace delivery {

enum class NotePriceMode : std::uint8_t { WithPrices = 1, QuantitiesOnly = 2 };

// The choices of one print of one note, handed by value from the print window.
struct NotePrintOptions {
    NoteId note;
    std::uint16_t issuingUnit = 0;  // the warehouse of the list (the issuing-unit block)
    NotePriceMode prices = NotePriceMode::WithPrices;
    bool preview = false;
    bool catalogue = false;        // each line's catalogue number
    bool origin = false;           // each line's origin
    bool priceDifference = false;  // sale value less purchase value
    std::uint16_t standardText = 0;  // SFOPOMBE code of the note's kind; 0: none
    int copies = 1;
    bool pdf = false;  // this print goes into the PDF file

    bool withPrices() const { return prices == NotePriceMode::WithPrices; }
};

// What the print takes of the settings and the firm's data, copied when it is set up.
struct NotePrintSettings : shell::documentprint::FirmPrintTexts {
    QString zavezanec;             // "D": a VAT payer
    bool infoKolicina = false;     // "IzpisInfoKolicine"
    bool zakljucnica = false;      // "Izpis zakljucnice"
    QString tekstTovorniList;      // "Zakljucnica tekst"
    bool stroskovnaMesta = false;  // "UporabaSTRM"
    QString pdfFolder;             // "Imenik s PDF izpisi" as written in the settings

    static NotePrintSettings fromGlobals();
};

// The layouts.
enum class NoteLayout : std::uint8_t {
    Wholesale,       // IzpisDobavnicaVele, IzpisDobavnicaVeleNePredogled
    PurchasePrices,  // IzpisDobavnicaKALO
};

namespace noteprint {
inline const QString kVele = QStringLiteral("IzpisDobavnicaVele");
inline const QString kVeleNePredogled = QStringLiteral("IzpisDobavnicaVeleNePredogled");
inline const QString kKalo = QStringLiteral("IzpisDobavnicaKALO");
inline const QString kPrinterTitle = QStringLiteral("Izberi tiskalnik");
inline const QString kPdfTitle = QStringLiteral(" OBVESTILO");
inline const QString kPdfText = QStringLiteral(" PDF datoteka računa: ");
inline const QString kPdfFailedTitle = QStringLiteral(" OPOZORILO");
inline const QString kPdfFailedText = QStringLiteral(" PDF datoteke ni bilo mogoče zapisati: ");
inline const QString kCloseButton = QStringLiteral("Zapri");
}  // namespace noteprint

// The report of a note in `layout`: its pages from the note and lines stored in the
// pass's data, with these options and settings (its copies are the options').
platform::report::ReportProcedure notePrintReport(NoteLayout layout, NotePrintOptions options,
                                                  NotePrintSettings settings);

// The PDF file of note `number`: the folder setting mapped by `paths` (blank: the data
// folder) joined with "DOB_<number>.PDF".
QString notePdfFile(const QString& folderSetting, const platform::PathMap& paths, std::int32_t number);

// Writes the pages into `file` through a temporary file beside it, renamed when
// complete. False with the reason when the file could not be written; nothing is then
// left under either name.
bool writeNotePdf(const platform::report::PageModel& pages, const QString& file, QString* error);

// A print's PDF file "<prefix><number>.PDF" in the folder the setting names, mapped by
// `paths` (blank: the data folder).
QString documentPdfFile(const QString& folderSetting, const platform::PathMap& paths, const QString& prefix,
                        std::int32_t number);

// Writes the pages into `file` (writeNotePdf) and tells `writtenText` with the file's
// name (" OBVESTILO"); a file that cannot be written is told instead (" OPOZORILO").
bool outputDocumentPdf(const platform::report::PageModel& pages, const QString& file, const QString& writtenText,
                       QWidget* parent);

// The three prints, with the note and the choices by value; `done` gets Completed when
// pages were printed or written.
void IzpisDobavnicaVele(platform::ui::WindowContext& context, const NotePrintOptions& options,
                        platform::ui::Continuation done = {});
void IzpisDobavnicaVeleNePredogled(platform::ui::WindowContext& context, const NotePrintOptions& options,
                                   platform::ui::Continuation done = {});
void IzpisDobavnicaKALO(platform::ui::WindowContext& context, const NotePrintOptions& options,
                        platform::ui::Continuation done = {});

// The presenter of a note print: the preview (whose print writes the PDF file when the
// print goes to PDF, else prints to `printer` when one was chosen before the run), the
// printer, or the PDF file with its message. Exposed for tests. `pdfFile` empty: no PDF.
platform::report::Presenter notePresenter(QString pdfFile, std::optional<platform::PrinterChoice> printer = {});

}  // namespace delivery
