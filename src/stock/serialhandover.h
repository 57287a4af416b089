#pragma once
// What goes with a call of the serial-number windows, by value, never through a global
// that another window could change meanwhile.
//
// SerialNumberLine: the document line whose serial numbers are entered. A line form
// (F7) or the stock card (for one of its rows) hands it to the serial-number lists
// (BrowseSNSTEVenArtikel, BrowseSNSTEVDokument) with the call; the list hands it to its
// form with every call. It is the one hand-over for what the windows of the several
// documents named differently (the product of the line, "the line is new", the date and
// quantity of the line, the document's identity).
//
//     stock::SerialNumberLine line = stock::SerialNumberLine::ofLine(dokprome, date);
//     line.novaPostavka = adding;
//     stock::callSerialNumbers(context, stock::serialprocedure::BrowseSNSTEVenArtikel, line, done);
//
// The values hold for one call: the called window takes them out of the context's
// values when it opens (SerialNumberLine::take); callSerialNumbers removes what is left.
//
// OneDocument: a document list started with these values (a serial number's document,
// F8 of the serial-number lists) shows that one document only: its document context
// (shell::DocumentContext), "GLO:FilterDokumenta" 1 and "GLO:StevilkaDokumenta".

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/ui/windowcontext.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace stock {

namespace serialprocedure {
inline const QString BrowseSNSTEVDokument = QStringLiteral("BrowseSNSTEVDokument");
inline const QString BrowseSNSTEVenArtikel = QStringLiteral("BrowseSNSTEVenArtikel");
inline const QString BrowseSNSTEV = QStringLiteral("BrowseSNSTEV");
inline const QString UpdateSNSTEV = QStringLiteral("UpdateSNSTEV");
inline const QString UpdateSNSTEVSvoja = QStringLiteral("UpdateSNSTEVSvoja");
}  // namespace serialprocedure

struct SerialNumberLine {
    // The document.
    QString vrstaProdaje;
    QString oznakaDokumenta;
    std::uint16_t vrstaPrometa = 0;
    std::uint32_t stevilkaDokumenta = 0;
    std::uint16_t enota = 0;
    platform::DayNumber datum = platform::kNoDate;  // the document's date
    // The line.
    QString ean;                                     // its product
    platform::Decimal kolicina;                      // its quantity as its form shows it
    std::uint16_t postavkaDokumenta = 0;             // its number; 0: not stored
    bool novaPostavka = false;                       // being added: the list opens the form at once
    // A return's line: its quantity is handed as the amount returned (positive), and the
    // document's other lines of the product count by their amounts returned too.
    bool vracilo = false;

    // The line of a DOKPROME record (any alias) in a document dated `datum`.
    static SerialNumberLine ofLine(const platform::data::Record& line, platform::DayNumber datum);

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no line.
    static std::optional<SerialNumberLine> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
    // from(), then forget().
    static std::optional<SerialNumberLine> take(QVariantMap& values);

    friend bool operator==(const SerialNumberLine&, const SerialNumberLine&) = default;
};

// Calls the serial-number window `procedure` installed by name in the caller's context
// with `line`; not installed: `done` gets Cancelled at once.
void callSerialNumbers(platform::ui::WindowContext& context, QStringView procedure, const SerialNumberLine& line,
                       platform::ui::Continuation done);

namespace documentkey {
inline const QString& FilterDokumenta = shell::handover::FilterDokumenta;
inline const QString& StevilkaDokumenta = shell::handover::StevilkaDokumenta;
}  // namespace documentkey

struct OneDocument {
    shell::DocumentContext document;
    std::uint32_t stevilkaDokumenta = 0;

    QVariantMap values() const;
};

}  // namespace stock
