#pragma once
// What the issued-invoice lists do for their buttons beyond the header form and the
// print: clearing an invoice's printed mark ("x-izpis", Ne_izpisRacuna) and the values
// the invoice reports menu (" &OSTALO", OknoMenuIzpRacuni) is started with.

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"
#include "shell/handover.h"

namespace platform::data {
class Record;
}  // namespace platform::data
namespace platform::ui {
class WindowContext;
}  // namespace platform::ui

namespace invoices {

// --- " &OSTALO" ---------------------------------------------------------------------------

// The invoice reports menu, a window of its own that a later part of the program builds
// (shell::installEntryProcedure under this name). It is started with the highlighted
// invoice's identity (sales type, mark, kind and number), date and customer in its
// values and reads no result: the reports it starts take the invoice from there.
struct ReportsMenuCall {
    static inline const QString kProcedure = QStringLiteral("OknoMenuIzpRacuni");
    static inline const QString& kSTDOKUMZAPRENOS = shell::handover::STDOKUMZAPRENOS;
    static inline const QString& kDATUMRACUNA = shell::handover::DATUMRACUNA;
    static inline const QString& kSifraStranke = shell::handover::SifraStranke;
    static inline const QString& kVrstaProdaje = shell::handover::VrstaProdaje;
    static inline const QString& kOznakaDokumenta = shell::handover::OznakaDokumenta;
    static inline const QString& kVrstaPrometa = shell::handover::VrstaPrometa;

    std::int32_t stevilkaDokumenta = 0;         // RACUNI:STEVILKADOKUMENTA
    platform::DayNumber datumRacuna = 0;        // RACUNI:DATUMDOKUMENTA
    std::int64_t sifraStranke = 0;              // RACUNI:PARTNER
    QString vrstaProdaje;                       // RACUNI:VRSTAPRODAJE
    QString oznakaDokumenta;                    // RACUNI:OZNAKADOKUMENTA
    std::uint16_t vrstaPrometa = 0;             // RACUNI:VRSTAPROMETA

    InvoiceId invoice() const { return {vrstaProdaje, oznakaDokumenta, vrstaPrometa, stevilkaDokumenta}; }

    static ReportsMenuCall of(const platform::data::Record& invoice);
    QVariantMap values() const;
    static std::optional<ReportsMenuCall> from(const QVariantMap& values);
    friend bool operator==(const ReportsMenuCall&, const ReportsMenuCall&) = default;
};

// --- "x-izpis" ----------------------------------------------------------------------------

inline const QString kClearPrintedMarkButton = QStringLiteral("x-izpis");
inline const QString kClearPrintedMarkProcedure = QStringLiteral("Ne_izpisRacuna");

// Ne_izpisRacuna: clears the printed mark (RACUNI:DATUMIZPISADOKUMENTA) of invoice `id`,
// in an emergency, when a print stopped half-way. Nothing guards it: no password, no
// question, not the corrections setting. A fiscally confirmed invoice stays as safe as
// before: changing or deleting it is refused by its EOR, not by the mark, and every
// print of it is a numbered copy logged in RACKOP. An unprinted invoice stays unprinted.
// Only the mark is written, over the invoice as stored now (read again in the one
// transaction that writes it); one gone meanwhile is left alone. It is a pass over the one
// invoice with its progress window "Processing Records" ("Cancel") for the context's
// window, at once without a window. A failed write is shown by the file layer ("Record was
// not updated"). After a successful write the list's notice " OBVESTILCE" "Uporabljeno v
// sili ... ||Nadaljujte z delom. Zdaj bo šlo ..." is shown. `done` gets whether the mark
// is clear now, after the message (false when the user stopped the pass before it began:
// nothing changed, nothing shown); it runs once, unless the window closed during the pass.
void Ne_izpisRacuna(platform::ui::WindowContext& context, const InvoiceId& id, std::function<void(bool)> done);

}  // namespace invoices
