#pragma once
// What the issued-invoice lists do for their buttons beyond the header form and the
// print: clearing an invoice's printed mark ("x-izpis", Ne_izpisRacuna) and the values
// the invoice reports menu (" &OSTALO", OknoMenuIzpRacuni) is started with.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "invoices/invoicerecords.h"
#include "platform/core/dates.h"

class QWidget;

namespace platform::data {
class DataContext;
class Record;
}  // namespace platform::data

namespace invoices {

// --- " &OSTALO" ---------------------------------------------------------------------------

// The invoice reports menu, a window of its own that a later part of the program builds
// (shell::installEntryProcedure under this name). It is started with the highlighted
// invoice's identity (sales type, mark, kind and number), date and customer in its
// values and reads no result: the reports it starts take the invoice from there.
struct ReportsMenuCall {
    static inline const QString kProcedure = QStringLiteral("OknoMenuIzpRacuni");
    static inline const QString kSTDOKUMZAPRENOS = QStringLiteral("GLO:STDOKUMZAPRENOS");
    static inline const QString kDATUMRACUNA = QStringLiteral("GLO:DATUMRACUNA");
    static inline const QString kSifraStranke = QStringLiteral("GLO:SifraStranke");
    static inline const QString kVrstaProdaje = QStringLiteral("GLO:VrstaProdaje");
    static inline const QString kOznakaDokumenta = QStringLiteral("GLO:OznakaDokumenta");
    static inline const QString kVrstaPrometa = QStringLiteral("GLO:VrstaPrometa");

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

// Ne_izpisRacuna: clears the printed mark (RACUNI:DATUMIZPISADOKUMENTA) of invoice `id`,
// in an emergency, when a print stopped half-way. Since it would otherwise be a way round
// the rule on printed invoices, it is allowed as a deletion of the invoice would be
// (protectionOf, tested again on the stored invoice inside the write's transaction): not
// on a fiscally confirmed invoice, not in a closed period, and on a printed invoice only
// when corrections are allowed ("Popravki"); a refusal is shown and nothing is written.
// An unprinted invoice stays unprinted. Only the mark is written, over the invoice as
// stored now. A failed write is shown by the file layer ("Record was not updated").
// After a successful write the list's notice " OBVESTILCE" "Uporabljeno v sili ...
// ||Nadaljujte z delom. Zdaj bo šlo ..." is shown. True when the mark is clear now.
bool Ne_izpisRacuna(platform::data::DataContext& data, const InvoiceId& id, std::uint16_t correctionsAllowed,
                    QWidget* parent = nullptr);

}  // namespace invoices
