#pragma once
// The print of one pro-forma invoice or offer on the report engine.
//
// - OknoIzpisPredracuna " IZPIS PONUDBE- PREDRAČUNA": the remark code (with its lookup)
//   and the choice offer / pro-forma, both kept as the proposal of the next print;
//   " Tiskaj [F5]" starts IzpisPredracunDvojno (the detailed layout) when the setting
//   "IzpisPredracunaPodrobno" is 1, else IzpisPredracunEnojno (the simple layout, to
//   its preview, or with "WordPredogled" 1 to the word processor).
// - The run takes the document, the choices and the firm's texts by value when it is
//   set up (ProformaPrintOptions, ProformaPrintSettings) and reads nothing shared
//   afterwards: a print started meanwhile elsewhere cannot change what it prints.
// - The lines' values, the totals and the VAT recapitulation: printAmounts below.
// - The payment reference prints all digits of unit × 100000 + number.
// - A missing firm record is told when the report starts and again at every line.
//
// PDF (detailed layout): "PREDRAČUN_" + number + ".PDF" in the folder of "Imenik s PDF
// izpisi" (joined as a path; blank: the data folder), written through a temporary name
// renamed when complete, then " Predračun v obliki PDF bo shranjen v: " names it. A file
// that cannot be written is reported and nothing is left under its name.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "platform/core/dates.h"
#include "invoices/amounts.h"
#include "platform/core/decimal.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "proforma/proformarules.h"
#include "shell/documentprint.h"
#include "shell/handover.h"

namespace platform {
class PathMap;
}

namespace proforma {

namespace printnames {
inline const QString kWindow = QStringLiteral("OknoIzpisPredracuna");
inline const QString kDetailed = QStringLiteral("IzpisPredracunDvojno");
inline const QString kSimple = QStringLiteral("IzpisPredracunEnojno");
inline const QString kTitle = QStringLiteral(" IZPIS PONUDBE- PREDRAČUNA");
inline const QString kChoice = QStringLiteral("GLO:PONUDBAPREDRACUN");
inline const QString& kRemark = shell::handover::SIFRAOPOMBE;
inline const QString& kNumber = shell::handover::STDOKUMZAPRENOS;
inline const QString kPdfTitle = QStringLiteral(" OBVESTILO");
inline const QString kPdfText = QStringLiteral(" Predračun v obliki PDF bo shranjen v: ");
inline const QString kPdfFailedTitle = QStringLiteral(" OPOZORILO");
inline const QString kPdfFailedText = QStringLiteral(" PDF datoteke ni bilo mogoče zapisati: ");
inline const QString kAdvanceWindow = QStringLiteral("OknoIzpisAvansnegaRacuna");
inline const QString kAdvanceDetailed = QStringLiteral("IzpisAvansRacunDvojno");
inline const QString kAdvanceSimple = QStringLiteral("IzpisAvansRacunEnojno");
inline const QString kAdvanceTitle = QStringLiteral(" IZPIS AVANSNEGA RAČUNA");
inline const QString kNoFirm = QStringLiteral("Ni podatkov podjetja");
}  // namespace printnames

enum class ProformaLayout : std::uint8_t { Detailed, Simple };

// Whether the pro-forma print window last printed an offer in this run of the program
// (false until it printed anything): the advance invoices' detailed layout prints the
// payment instruction only while the last choice was a pro-forma. The window records
// its choice when its print starts.
bool lastPrintWasOffer();
void rememberPrintChoice(bool offer);

// The choices of one print, by value.
struct ProformaPrintOptions {
    DocumentId document;
    bool offer = false;            // "PONUDBA"; else "PREDRAČUN" with the payment instruction
    std::uint16_t remarkCode = 0;  // SFOPOMBE code under the document's kind; 0: none
    bool prices = true;
    bool catalogue = false;
    bool origin = false;
    bool pdf = false;  // the detailed layout into its PDF file
    // An advance invoice: "AVANSNI RAČUN", prices always, the payment line; its
    // detailed layout prints the payment instruction only when `offer` is false, which
    // the run takes from lastPrintWasOffer() when it is set up.
    bool advance = false;

    // The document handed to the window and the window's choices in `values`.
    static ProformaPrintOptions from(const QVariantMap& values);
};

// The firm's texts and the settings the print uses, copied when it is set up.
struct ProformaPrintSettings : shell::documentprint::FirmPrintTexts {
    std::uint16_t racunFirme = 0;
    int sklic = 7;               // "SklicPredracun"
    bool izpisSkladisca = true;  // "Izpis skladišča"
    bool detailed = false;       // "IzpisPredracunaPodrobno"
    bool word = false;           // "WordPredogled" 1: the simple layout's pages to the word processor
    bool pdfDefault = false;     // "Izpis na PDF tiskalnik" with a PDF printer named
    QString pdfFolder;           // "Imenik s PDF izpisi"
    QString signature;           // "SlikaPodpisa" when "IzpisSlikePodpisa" is on

    static ProformaPrintSettings fromGlobals();
};

// --- the figures ----------------------------------------------------------------------------

// What a print shows of its lines' amounts. Each line's value v = (100 − discount) / 100
// × price × quantity, its value before the discount quantity × price and its VAT v ×
// rate / 100 are held to 4 places; the sums add those 4-place values (the totals print
// them to 2 places). The recapitulation has one entry per VAT rate of the lines, in the
// order in which the rates first occur, with the sums of its lines' values and VAT.
struct PrintAmounts {
    struct Recap {
        Decimal rate;
        Decimal base;
        Decimal vat;
    };
    std::vector<Decimal> lineValues;  // v of each line, in order
    Decimal beforeDiscount;           // "Skupaj brez DDV :"
    Decimal discount;                 // " Znesek popusta :": before the discount − v
    Decimal withVat;                  // " Vrednost z DDV :" and "   SKUPAJ Z DDV :": v + VAT
    std::vector<Recap> recap;
};
PrintAmounts printAmounts(std::span<const invoices::AmountLine> lines);

// --- the texts, as plain rules ------------------------------------------------------------

QString documentTitle(bool offer);
// "n_08" partner, " - ", the digit, " - ", unit × 100000 + number with all its digits.
QString paymentReference(std::int32_t partner, int sklic, std::uint16_t unit, std::int32_t number);
// The payment instruction of a pro-forma (blank for an offer).
QString paymentInstruction(bool offer, const QString& account, const QString& reference, ProformaLayout layout);
// The buyer's tax line from SFPARTN's DDV, DRZAVAOZNAKA and DAVCNASTEVILKA.
QString buyerTaxLine(const QString& ddv, const QString& countryMark, const QString& taxNumber);
// The firm's VAT line from APPINS:ZAVEZANEC.
QString firmVatLine(const QString& zavezanec, std::int32_t taxNumber);
// The buyer's country line: blank for "SI" (any case).
QString countryLine(const QString& country, const QString& countryName);

// An advance invoice's payment line from DOK:STEVILKAGCU (the pro-forma's number as
// text, blank when entered directly) and DOK:STEVILKADN (the prepayment date).
QString advancePaymentLine(const QString& proformaNumber, platform::DayNumber paid);

// The PDF file of pro-forma `number` ("PREDRAČUN_"), or of advance invoice `number`
// ("AVANSNI_RAČUN_": never the file of the pro-forma of the same number).
QString proformaPdfFile(const QString& folderSetting, const platform::PathMap& paths, std::int32_t number,
                        bool advance = false);

// The report of one pro-forma in `layout`.
platform::report::ReportProcedure proformaPrintReport(ProformaLayout layout, ProformaPrintOptions options,
                                                      ProformaPrintSettings settings);

// The presenter: the preview (printing from it writes the PDF file in PDF mode; its
// "Shrani kot PDF" starts in `pdfFolder`, in PDF mode in the PDF file's folder under
// its name); `written` is told each file the preview wrote, once it is complete.
platform::report::Presenter proformaPresenter(QString pdfFile, std::function<void(const QString& file)> written = {},
                                              QString pdfFolder = {});

// The options window's declaration for the document handed in `values` (its report set
// by OknoIzpisPredracuna): "Dokument št. :" proposes that document's number and the
// print takes the number the window shows, of the same sales type, warehouse and kind.
platform::report::OptionWindowDeclaration oknoIzpisPredracunaOptions(const QVariantMap& values);

void OknoIzpisPredracuna(platform::ui::WindowContext& context, platform::ui::Request request,
                         platform::ui::Continuation done);
void IzpisPredracunDvojno(platform::ui::WindowContext& context, const ProformaPrintOptions& options,
                          platform::ui::Continuation done = {});
void IzpisPredracunEnojno(platform::ui::WindowContext& context, const ProformaPrintOptions& options,
                          platform::ui::Continuation done = {});

// The detailed layout of `options.document` in PDF mode whatever the settings say (the
// mail's print): its preview writes the file when printed from, or the file the user
// names with "Shrani kot PDF". `done` gets the name of the file this run wrote last,
// an empty name when it wrote none.
void printProformaPdf(platform::ui::WindowContext& context, ProformaPrintOptions options,
                      std::function<void(const QString& written)> done);

void OknoIzpisAvansnegaRacuna(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);
void IzpisAvansRacunDvojno(platform::ui::WindowContext& context, ProformaPrintOptions options,
                           platform::ui::Continuation done = {});
void IzpisAvansRacunEnojno(platform::ui::WindowContext& context, ProformaPrintOptions options,
                           platform::ui::Continuation done = {});

// The print windows and the PDF mail (proformamail.h), by name.
void installProformaPrint();
void installProformaMail();

}  // namespace proforma
