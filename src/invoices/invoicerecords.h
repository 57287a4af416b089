#pragma once
// Invoice records (RACUNI headers, RACPROME lines): the identities of an invoice and
// of its line, the numbering of a new invoice, and the protection of a printed or
// closed invoice.
//
// An invoice number counts per sales type, mark and kind (RACUNI:STEVILKAKLJUC),
// across all warehouses, shared by the invoices made from delivery notes and the
// service invoices. The data layer's numbering takes it in the transaction that adds
// the header (the caller's, when one is open): primeInvoiceHeader adds the new header
// at once to reserve its number; a header built whole (a transfer of delivery notes)
// gets it from FileAccess::insert, whatever number its buffer held. Nothing looks
// a number up before: the first invoice of a kind is 1, whatever other kinds hold.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentlineid.h"

class QWidget;

namespace shell {
struct Globals;
}

namespace invoices {

// An invoice: RACUNI:STEVILKAKLJUC. The same fields name the invoice of a line.
struct InvoiceId {
    QString vrstaProdaje;
    QString oznakaDokumenta;
    std::uint16_t vrstaPrometa = 0;
    std::int32_t stevilkaDokumenta = 0;

    static InvoiceId of(const platform::data::Record& headerOrLine);
    void setInto(platform::data::Record& headerOrLine) const;
    friend bool operator==(const InvoiceId&, const InvoiceId&) = default;
};

// A line: the invoice and RACPROME:POSTAVKADOKUMENTA (RACPROME:STEVILKAKLJUC).
using InvoiceLineId = shell::DocumentLineId<InvoiceId>;

// The transaction kind of invoices made from delivery notes: the setting
// "VrstaPrometaRacun", 51 when it is 0.
std::uint16_t deliveryInvoiceKind(const shell::Globals& settings);

// A new invoice of `identity` (its number ignored) in warehouse `unit`: a cleared
// record with the identity and unit, payment "B" (non-cash), the fiscal marks of the
// settings (Stevilcenje, Prostor, Naprava), then the dictionary's priming
// (RACUNI:STATUSPARTNERJA "D"); numbered and added at once. `racuni` is the RACUNI
// file (open); its buffer holds the new header with its number when Ok.
platform::data::Status primeInvoiceHeader(platform::data::FileAccess& racuni, const InvoiceId& identity,
                                          std::uint16_t unit, const shell::Globals& settings);

// --- protection -----------------------------------------------------------------------

// What the invoice lists and the header form do before a change or a deletion.
struct Protection {
    enum class Verdict : std::uint8_t { Allowed, Warned, Refused };
    Verdict verdict = Verdict::Allowed;
    QString title;
    QString text;
    QString button;

    bool allows() const { return verdict != Verdict::Refused; }
    // Shows the warning or refusal (nothing when allowed); exclamation icon.
    void show(QWidget* parent = nullptr) const;
};

// The protection of the invoice whose stored header is `header`, against its
// warehouse's closed-to date, for `request`: viewing is always allowed; a closed
// invoice (dated above 0 and not after the closed-to date) can only be viewed; so can a
// fiscally confirmed one (EOR not blank: its change, deletion or the deletion of its
// lines would break the confirmed record; the refusal names the EOR and its date); a
// printed one is deleted only when corrections are allowed ("Popravki" not 0), and a
// change of a printed one is warned against.
// What a caller allows of a printed invoice: the issued-invoice lists warn before a
// change and follow the corrections setting before a deletion; the list of one
// customer's invoices refuses both.
enum class PrintedInvoices : std::uint8_t { BySettings, Refused };
Protection protectionOf(const platform::data::Record& header, platform::DayNumber closedTo,
                        platform::ui::Request request, std::uint16_t correctionsAllowed,
                        PrintedInvoices printed = PrintedInvoices::BySettings);

// The refusal of a header date moved onto or before its warehouse's closed-to date
// ("Promet do datuma ... je zaključen !"); empty when the date is open (or none).
QString closedDateRefusal(platform::DayNumber date, platform::DayNumber closedTo);
// The refusal of a change to a document in its warehouse's closed period, shown by the
// invoice lists and by the delivery-note windows that would change an invoice.
inline const QString kClosedDocumentRefusal = QStringLiteral(" Dokument je že zaključen, zato ga| ne morete popravljati !");

// The same for invoice `id` as stored in `data` (inside its transaction when one is
// open), with the closed-to date of its own warehouse; the buffers of RACUNI and
// SFENOTE are left as they were. An invoice that cannot be read is refused with
// nothing to show.
Protection storedProtection(platform::data::DataContext& data, const InvoiceId& id, platform::ui::Request request,
                            std::uint16_t correctionsAllowed,
                            PrintedInvoices printed = PrintedInvoices::BySettings);

// --- what an invoice list hands the header form ---------------------------------------

// The procedure name of the invoice header form.
inline const QString kHeaderForm = QStringLiteral("UpdateRACUNI");

// The highlighted invoice, by value: the list puts it into the context's values just
// before it calls kHeaderForm (with the request), and the form takes it out at once
// (it holds for one call). The form reads the stored header by this identity, never
// from a record buffer the caller left.
struct HeaderFormCall {
    InvoiceId invoice;
    std::uint16_t enota = 0;  // RACUNI:ENOTA of the invoice
    // The caller refuses any change or deletion of a printed invoice; the form tests it
    // again on the stored invoice inside the transaction that writes or deletes.
    PrintedInvoices printed = PrintedInvoices::BySettings;

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no invoice.
    static std::optional<HeaderFormCall> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

// --- what a window hands the invoice print ----------------------------------------------

// The procedure name of the print-options window of one invoice.
inline const QString kPrintWindow = QStringLiteral("OknoIzpisRacunov");

// The invoice to print, by value: the caller puts it into the context's values just
// before it calls kPrintWindow, and the window takes it out at once (it holds for one
// call). The unit is the invoice's warehouse, printed on the layouts that show one.
// A copy of a fiscally confirmed invoice that the caller's copy window numbered brings
// its number and remark (0 and empty for every other print); a range print names the
// last number of the range (0: one invoice), the invoice's number being the first.
struct PrintCall {
    InvoiceId invoice;
    std::uint16_t enota = 0;
    std::uint16_t copyNumber = 0;  // RACKOP:STEVILKA proposed by the copy window
    QString copyRemark;            // RACKOP:OPOMBA
    std::int32_t rangeTo = 0;      // last invoice number of a range print

    void copyInto(QVariantMap& values) const;
    // Nothing when the values hold no invoice.
    static std::optional<PrintCall> from(const QVariantMap& values);
    static void forget(QVariantMap& values);
};

// --- the fiscal picture --------------------------------------------------------------------

// Where the program keeps its own copy of the fiscal picture of a confirmed invoice: the
// console names its picture by the invoice number only, which repeats across kinds, so
// after a confirmation the picture is copied here under the invoice's whole identity
// ("FURS" folder of the data folder, "<sales type>_<mark>_<kind>_<number>.JPG"). The
// prints read this one.
QString fiscalPictureFile(const QString& dataFolder, const InvoiceId& invoice);

}  // namespace invoices
