#pragma once
// One issued invoice as its print shows it: read once by its identity
// (RACUNI:STEVILKAKLJUC), with its lines, customer, warehouse, kind, seller, delivery
// notes, note, the firm's record and bank accounts, and every text of the general
// layout worked out. The layout (invoicelayout.h) only places what is here.
//
// Everything the print decides comes in by value: the window's options
// (PrintOptions), a copy of the settings and firm globals taken on the GUI thread
// (PrintSettings), and the copy numbers logged for this print. Amounts come from the
// document-amount routine (invoices/amounts.h), so the print, the fiscal request and
// the e-invoice agree to the cent.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "invoices/amounts.h"
#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"

namespace platform::data {
class DataContext;
}

namespace invoiceprint {

using platform::Decimal;

// The choices of the print-options window, handed to the layouts by value.
struct PrintOptions {
    bool katalog = false;        // " Kataloška številka" (GLO:CHECKBOX3)
    bool poreklo = false;        // " Poreklo izdelka" (GLO:CHECKBOX4)
    bool predogled = false;      // " PREDOGLED in izbor tiskalnika" (GLO:PREDOGLEDRACUNA)
    bool ean = false;            // " EAN koda izdelka" (GLO:CHECKBOX5; the general layout prints EAN anyway)
    std::uint16_t sifraOpombe = 0;  // "Šifra opombe:" (GLO:SIFRAOPOMBE)
    QString nacinPlacila;        // " NAČIN PLAČILA": "B", "G" or "D" (GLO:NACINPLACILA)
    int kateriTrr = 1;           // " Na kateri TRR  ?": 1 the firm's account, 2 the highest (GLO:KATERITRR)
    int copies = 2;              // "Število kopij:" 1..99 (GLO:STEVKOPIRAC)
    bool abecedno = false;       // "  ABECEDNI  izpis izdelkov na računu" (GLO:ABCIZPISRAC): the
                                 // alphabetical layouts, which read the lines in name order
    bool angl = false;           // " tudi ANGL." (GLO:ANGL)
    bool brezSklica = false;     // "  Brez kode namena plačila in sklica" (GLO:BREZSKLICAINKODENAMENA)
    std::int32_t odSifre = 0;    // range: first number; 0: one invoice (GLO:ODSIFRE)
    std::int32_t doSifre = 0;    // range: last number (GLO:DOSIFRE)
    bool pdf = false;            // "  Izpis v PDF datoteko" (GLO:PDFDEFAULTIZPIS)

    friend bool operator==(const PrintOptions&, const PrintOptions&) = default;
};

// The settings and firm globals that the print reads, copied on the GUI thread when
// a print starts (a worker never reads the globals).
struct PrintSettings {
    // firm globals
    QString nazivFirme, nazivFirme2, naslovFirme, postaKraj;
    QString telefon1, telefon2, telefaks, email, splet;
    std::int32_t davcnaStevilka = 0;
    bool zavezanec = false;  // GLO:ZavezanecFirme "D"
    QString podpisnik, titulaPodpisnika;
    std::uint16_t sifraFirme = 1;
    std::uint16_t racunFirme = 0;
    // settings
    QString fiksnaOpomba, spodnjaVrsta1, spodnjaVrsta2;
    bool izpisSkladisca = true;
    QString valutaKapitala = QStringLiteral(" EUR");
    QString sklicSistem = QStringLiteral("RK");
    bool vsiTrr = false;
    bool izpisSlikePodpisa = false;
    QString slikaPodpisa;
    int prazneVrstice = 0;
    bool racunCrta = false;  // the line under the invoice header
    // fiscal settings
    QString stevilcenje, prostor, naprava;
    // where the program keeps its own copy of the fiscal picture (invoices::fiscalPictureFile)
    QString dataFolder;
    platform::DayNumber today = platform::kNoDate;
    platform::ClockValue clock = platform::kNoTime;

    static PrintSettings fromGlobals(const QString& dataFolder);
};

// What the print differs in.
enum class LayoutVariant : std::uint8_t {
    General,  // IzpisRacunaVele2 and IzpisRacunaVele2NEpredogled (and the e-invoice PDF)
    Range,    // IzpisRacunaOdDoVele2
    Special,  // IzpisRacunaVele1: the warehouse and firm lines of its own, no country line,
              // the register lines in the footer always, its own payment texts
};

// --- the texts, each from what it depends on ----------------------------------------

// LOC:DAVCNASTKUPCA: a VAT payer ("D") by its identification number, else the tax
// number: none (or not above 0) is a final consumer.
QString customerTaxText(const QString& vatPayer, const QString& identification, const QString& taxNumber);
// LOC:PARTNERDRZAVA: the country's name unless the country is empty or "SI".
QString countryLine(const QString& country, const QString& countryName);
// LOC:NAZIVDOKUMENTA. `storedPayment` is RACUNI:NACINPLACILA.
QString documentTitle(const QString& storedPayment, bool english, LayoutVariant variant, const QString& scheme,
                      const QString& kindName, std::int32_t number, std::uint32_t customer, int year);
// The payment reference: customer " - " unit × 100000 + number, without overflow.
// The document's name as a window title and a file name take it: "RAČUN št. 1 - 1 - 2026"
// becomes "Račun 1-1-2026"; a title without a number stays as it is.
QString documentName(const QString& title);

QString paymentReference(std::uint32_t customer, std::uint16_t unit, std::int32_t number);
// LOC:SKUPAJZAPLACILO: total + interest − prepayment, 0 below 0,006; 2 places.
Decimal amountToPay(const Decimal& gross, const Decimal& interest, const Decimal& prepayment);

// A firm account with its bank's SWIFT text, for the list of all accounts.
struct AccountText {
    QString number;  // APPINRA:STEVILKARACUNA, clipped
    QString swift;   // SFBANKE:TELEFON of its bank, clipped
};
struct PaymentTexts {
    QString kakoPlacilo;  // LOC:KAKOPLACILO
    QString kodaNamena;   // LOC:KODANAMENA
};
PaymentTexts paymentTexts(LayoutVariant variant, const QString& storedPayment, const Decimal& toPay,
                          const QString& account, const std::vector<AccountText>& allAccounts, bool listAll,
                          bool noReference, const QString& reference);

// A delivery note of the invoice.
struct NoteLink {
    std::int32_t number = 0;
    platform::DayNumber date = platform::kNoDate;
};
// "Dobavnice: " and nine notes per line ("12-15.04.26,"); no notes: nothing.
std::vector<QString> linkLines(const std::vector<NoteLink>& links);

// --- the invoice read ------------------------------------------------------------------

struct PrintedLine {
    std::int64_t position = 0;
    QString ean, name, unitName;
    Decimal quantity, price, discount, rate, reverseRate;
    Decimal shownRate;  // LOC:STOPNJADDV: the rate, else the reverse-charge rate
    Decimal netPrice;   // LOC:NETOPRODAJNACENA
    invoices::LineValues values;
    QString catalogue, origin;  // of the product, when the options ask for them
};

struct InvoiceDocument {
    invoices::InvoiceId id;
    std::uint16_t unit = 0;  // RACUNI:ENOTA
    LayoutVariant variant = LayoutVariant::General;
    // The alphabetical print (PrintOptions::abecedno): lines by name, the delivery-note
    // band also without notes.
    bool alphabetical = false;
    bool productLines = false;  // the catalogue number or the origin asked for: a second line under each

    // header
    bool logoHeader = false;  // GLAVALOGOTIP in place of GLAVAIZPIS
    QString logo1, logo2, logoStamp;
    QString firmName, glava1, glava2, glava3, glava4;
    int emptyLines = 0;
    // customer block
    QString partnerName, partnerName2, partnerName3, partnerStreet;
    QString title, pe, peTelEmail, placeDate, deliveryText, serviceDate, partnerPlace, partnerCountry,
        customerTax, customerCode, dueDate;
    // lines and totals
    std::vector<PrintedLine> lines;
    invoices::DocumentAmounts amounts;
    Decimal prepayment, interest, toPay;
    QString storedPayment;
    QString labelTotal, labelRounding, labelToPay;
    QString reverseNote1, reverseNote2;
    bool hideToPay = false;  // range: nothing left to pay
    // fiscal block
    bool fiscal = false;
    QString seller, zoi, eor, paymentDescription, fiscalPicture;
    // closing
    std::vector<QString> links;
    QString servicePlace;
    QString fixedRemark;
    QString remarks[3];
    QString noteLines[6];
    QString kakoPlacilo, kodaNamena, orderText, signature, signatory, signatoryTitle;
    bool creditNoteClosing = false;
    QString footer1, footer2;
    // for the write-back and the messages
    QString eorStored;
};

// What reading found.
enum class ReadResult : std::uint8_t { Ok, NotFound, Failed };

// Reads invoice `id` and works out its texts (shows the print's messages for a
// missing firm record or bank account as they occur). The copy line is the layout's.
ReadResult readInvoiceDocument(platform::data::DataContext& data, const invoices::InvoiceId& id,
                               const PrintOptions& options, const PrintSettings& settings, LayoutVariant variant,
                               InvoiceDocument& out);

// Whether invoice `id` is fiscally confirmed (RACUNI:EOR not blank), read by its key;
// nothing when it cannot be read.
std::optional<bool> isConfirmed(platform::data::DataContext& data, const invoices::InvoiceId& id);

}  // namespace invoiceprint
