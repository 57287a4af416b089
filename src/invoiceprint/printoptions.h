#pragma once
// The rules of the print-options window OknoIzpisRacunov (" MOŽNOSTI  IZPISA"),
// apart from its widgets: what it opens with, what its controls enable, which layout
// a print starts, and the settings keys it writes.
//
// The options belong to the window: they are kept for the rest of the program's run
// (lastPrintOptions(), GUI thread), each opening starts from them, and a print hands
// them to the layout by value. A range is the caller's: an ordinary print never
// inherits an old one.

#include <cstdint>
#include <optional>

#include <QString>

#include "invoiceprint/invoicedocument.h"
#include "invoices/invoicerecords.h"

namespace platform {
class Settings;
}
namespace shell {
struct Globals;
}

namespace invoiceprint {

inline const QString kOptionsWindow = QStringLiteral("OknoIzpisRacunov");
inline const QString kOptionsTitle = QStringLiteral(" MOŽNOSTI  IZPISA");
// The layouts of the special and alphabetical kinds, built elsewhere and found by name.
inline const QString kVele1 = QStringLiteral("IzpisRacunaVele1");
inline const QString kVele1ABC = QStringLiteral("IzpisRacunaVele1ABC");
inline const QString kVele2ABC = QStringLiteral("IzpisRacunaVele2ABC");

// The options kept between openings (GUI thread only). The first use takes the
// settings' values (preview, no reference, English credit notes, PDF).
PrintOptions& lastPrintOptions();
// Forgets them (tests).
void resetPrintOptions();

// The invoice as the window reads it by its identity.
struct InvoiceFacts {
    QString paymentWay;              // RACUNI:NACINPLACILA
    std::uint16_t noteCode = 0;      // RACUNI:SIFRABESEDILA
    bool confirmed = false;          // RACUNI:EOR not blank
};

// What the window shows when it opens.
struct OpeningState {
    PrintOptions options;
    bool rangeShown = false;      // controls 22 to 27
    bool pdfEnabled = false;      // the PDF check box
    bool englishEnabled = false;  // " tudi ANGL."
};
OpeningState openingState(const invoices::PrintCall& call, const InvoiceFacts& invoice, const PrintOptions& last,
                          const shell::Globals& settings);

// What a print starts.
enum class Layout : std::uint8_t {
    None,            // a layout setting other than "P" or "S": nothing is printed
    Vele2,           // preview
    Vele2NoPreview,  // straight to the printer
    Range,           // IzpisRacunaOdDoVele2 for each number
    Vele1,
    Vele1ABC,
    Vele2ABC,
};
Layout chooseLayout(const QString& layoutSetting, const PrintOptions& options);
// The procedure name of a layout (empty for None).
QString layoutProcedure(Layout layout);

// The settings keys of section [IZPISI], written as whole numbers.
void writePreviewKey(platform::Settings& settings, bool preview);          // "PredogledRacuna"
void writeNoReferenceKey(platform::Settings& settings, bool noReference);  // "BrezSklicaInKodeNamena"
void writeEnglishKey(platform::Settings& settings, bool english);          // "DobropisANGL"

}  // namespace invoiceprint
