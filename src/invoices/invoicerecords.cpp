/*
 * Carries an invoice's identity between records, window values and a file name, primes new
 * headers, and decides whether an invoice may be changed or deleted. That decision has two layers:
 * one judges a header already in hand, the other first reads the stored header and the closing
 * date of its warehouse. Calls to other windows travel as prefixed keys in a variant map, with
 * different prefixes for the header form and the print window, so both can lie in one map.
 * Writing, reading and forgetting a call must cover the same keys.
 */
#include "invoices/invoicerecords.h"

#include <QDir>

#include "codelists/warehouses.h"
#include "platform/core/picture.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::data::Record;
using platform::data::Status;
using platform::ui::Request;

// Counterpart of setInto(): both must name the same four fields, or an identity would not survive
// the way through a record.
InvoiceId InvoiceId::of(const Record& r)
{
    return {r.text(u"VRSTAPRODAJE"), r.text(u"OZNAKADOKUMENTA"), static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA")),
            static_cast<std::int32_t>(r.integer(u"STEVILKADOKUMENTA"))};
}

// Touches only the four key fields and leaves the rest of the record alone, so it serves both to
// fill a new header and to set the key of a lookup.
void InvoiceId::setInto(Record& r) const
{
    r.setText(u"VRSTAPRODAJE", vrstaProdaje);
    r.setText(u"OZNAKADOKUMENTA", oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", stevilkaDokumenta);
}

std::uint16_t deliveryInvoiceKind(const shell::Globals& settings)
{
    return settings.VRSTAPROMETARACUN != 0 ? settings.VRSTAPROMETARACUN : shell::kinds::kInvoice;
}

Status primeInvoiceHeader(platform::data::FileAccess& racuni, const InvoiceId& identity, std::uint16_t unit,
                          const shell::Globals& settings)
{
    Record& r = racuni.record();
    // Cleared first, because only some fields are set below and the others would keep the values
    // of the invoice last held in this buffer.
    r.clear();
    // The caller may pass the identity of an existing invoice: number 12 goes in as 0, and the new
    // number comes from the priming.
    InvoiceId{identity.vrstaProdaje, identity.oznakaDokumenta, identity.vrstaPrometa, 0}.setInto(r);
    r.setInteger(u"ENOTA", unit);
    r.setText(u"NACINPLACILA", QStringLiteral("B"));
    r.setText(u"NACINDODELJEVANJASTEVILK", settings.Stevilcenje);
    r.setText(u"OZNAKAPOSLOVNIPROSTOR", settings.Prostor);
    r.setText(u"OZNAKANAPRAVE", settings.Naprava);
    return racuni.prime(platform::data::Priming::KeepBuffer);
}

void Protection::show(QWidget* parent) const
{
    // A refusal can carry no text, as storedProtection() returns for an unreadable header. It
    // stays silent here, so callers must test allows() and not rely on a message.
    if (verdict == Verdict::Allowed || text.isEmpty())
        return;
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, {button}, 1, parent);
}

// The tests run from strictest to mildest and the first that applies decides: closed period,
// fiscal confirmation, then printing. An invoice both confirmed and printed is therefore refused
// with its EOR, even when corrections are allowed.
Protection protectionOf(const Record& header, platform::DayNumber closedTo, Request request,
                        std::uint16_t correctionsAllowed, PrintedInvoices printed)
{
    if (request == Request::View || request == Request::Select || request == Request::None)
        return {};
    const platform::DayNumber date = header.day(u"DATUMDOKUMENTA");
    if (codelists::inClosedPeriod(date, closedTo))
        return {Protection::Verdict::Refused, QStringLiteral("OPOZORILO"), kClosedDocumentRefusal,
                QStringLiteral("ZAPRI")};
    // Trimmed, so a field holding only spaces counts as not confirmed.
    if (const QString eor = header.text(u"EOR").trimmed(); !eor.isEmpty())
        return {Protection::Verdict::Refused, QStringLiteral(" OPOZORILO"),
                QStringLiteral(" Račun je davčno potrjen: EOR ") + eor + QStringLiteral(" z dne ") +
                    platform::Picture::parse(u"@d06.").format(static_cast<long long>(header.day(u"EORDATUM"))) +
                    QStringLiteral(" !|| Potrjenega računa ni dovoljeno spreminjati, brisati| ali brisati njegovih "
                                   "postavk."),
                QStringLiteral("Zapri")};
    // Without a print date the invoice counts as not printed, and the remaining rules do not
    // apply.
    if (header.day(u"DATUMIZPISADOKUMENTA") == platform::kNoDate)
        return {};
    // With BySettings, a deletion is allowed without a warning when correctionsAllowed is 1 and
    // refused when it is 0. With PrintedInvoices::Refused, both change and deletion are refused
    // even at 1. What is left, a change under BySettings, falls through to the warning.
    if (request == Request::Delete || printed == PrintedInvoices::Refused)
        return correctionsAllowed != 0 && printed == PrintedInvoices::BySettings
                   ? Protection{}
                   : Protection{Protection::Verdict::Refused, QStringLiteral(" OPOZORILO"),
                                QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !"),
                                QStringLiteral("OK")};
    return {Protection::Verdict::Warned, QStringLiteral(" OPOZORILO"),
            QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno "
                           "odgovornost."),
            QStringLiteral("Zapri")};
}

QString closedDateRefusal(platform::DayNumber date, platform::DayNumber closedTo)
{
    // The text names the closing date, not the date entered, so the user sees from where dates are
    // open.
    if (codelists::inClosedPeriod(date, closedTo))
        return QStringLiteral("Promet do datuma ") +
               platform::Picture::parse(u"@d06.").format(static_cast<long long>(closedTo)) +
               QStringLiteral(" je zaključen !");
    return {};
}

Protection storedProtection(platform::data::DataContext& data, const InvoiceId& id, Request request,
                            std::uint16_t correctionsAllowed, PrintedInvoices printed)
{
    // Viewing leaves before the read, so an unreadable header cannot block it. Select and None do
    // go through the read and are refused when it fails, although protectionOf() would let them
    // pass.
    if (request == Request::View)
        return {};
    const auto header =
        shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
    if (!header)
        return {Protection::Verdict::Refused, {}, {}, {}};
    // The unit comes from the stored header, so callers need to know only the invoice's identity.
    const auto unit = static_cast<std::uint16_t>(header->integer(u"ENOTA"));
    return protectionOf(*header, codelists::closedToDate(data, unit), request, correctionsAllowed, printed);
}

// --- an invoice handed to another window ------------------------------------------------

namespace {

// The invoice and its unit in a window's values under names that begin with `prefix`.
struct HandedInvoice {
    QString prefix;

    // With the prefix "RACUNI:" the field "ENOTA" becomes "RACUNI:ENOTA".
    QString key(const char* field) const { return prefix + QString::fromLatin1(field); }

    void copyInto(QVariantMap& values, const InvoiceId& invoice, std::uint16_t enota) const
    {
        values[key("VRSTAPRODAJE")] = invoice.vrstaProdaje;
        values[key("OZNAKADOKUMENTA")] = invoice.oznakaDokumenta;
        // Stored as uint to match the toUInt() in from(), which narrows it back to 16 bits.
        values[key("VRSTAPROMETA")] = uint{invoice.vrstaPrometa};
        values[key("STEVILKADOKUMENTA")] = invoice.stevilkaDokumenta;
        values[key("ENOTA")] = uint{enota};
    }
    std::optional<std::pair<InvoiceId, std::uint16_t>> from(const QVariantMap& values) const
    {
        // The number's key alone marks a call as present. A stored number 0 still counts as a
        // call, and other missing keys read as empty text or 0.
        if (!values.contains(key("STEVILKADOKUMENTA")))
            return std::nullopt;
        InvoiceId id;
        id.vrstaProdaje = values.value(key("VRSTAPRODAJE")).toString();
        id.oznakaDokumenta = values.value(key("OZNAKADOKUMENTA")).toString();
        id.vrstaPrometa = static_cast<std::uint16_t>(values.value(key("VRSTAPROMETA")).toUInt());
        id.stevilkaDokumenta = values.value(key("STEVILKADOKUMENTA")).toInt();
        return std::pair{id, static_cast<std::uint16_t>(values.value(key("ENOTA")).toUInt())};
    }
    void forget(QVariantMap& values) const
    {
        // Must list every field copyInto() writes; one left out would linger in the map after the
        // call was taken.
        for (const char* f : {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA", "ENOTA"})
            values.remove(key(f));
    }
};

const HandedInvoice kToHeaderForm{QStringLiteral("RACUNI:")};
const HandedInvoice kToPrint{QStringLiteral("IzpisRacuna:")};

}  // namespace

namespace {
// Shares the header form's prefix but is not among the five fields of HandedInvoice, so
// HeaderFormCall writes, reads and removes it itself.
const QString kPrintedRefused = QStringLiteral("RACUNI:IZPISANIZAVRNJEN");
}  // namespace

void HeaderFormCall::copyInto(QVariantMap& values) const
{
    kToHeaderForm.copyInto(values, invoice, enota);
    values[kPrintedRefused] = printed == PrintedInvoices::Refused;
}

std::optional<HeaderFormCall> HeaderFormCall::from(const QVariantMap& values)
{
    const auto handed = kToHeaderForm.from(values);
    if (!handed)
        return std::nullopt;
    // A missing flag reads as false and so gives BySettings, the default of the struct.
    return HeaderFormCall{handed->first, handed->second,
                          values.value(kPrintedRefused).toBool() ? PrintedInvoices::Refused
                                                                 : PrintedInvoices::BySettings};
}

void HeaderFormCall::forget(QVariantMap& values)
{
    kToHeaderForm.forget(values);
    values.remove(kPrintedRefused);
}

namespace {
// These three keys exist only for the print call and have to be removed along with the five common
// ones.
const QString kCopyNumber = QStringLiteral("IzpisRacuna:STEVILKAKOPIJE");
const QString kCopyRemark = QStringLiteral("IzpisRacuna:OPOMBEKOPIJE");
const QString kRangeTo = QStringLiteral("IzpisRacuna:DOSTEVILKE");
}  // namespace

void PrintCall::copyInto(QVariantMap& values) const
{
    kToPrint.copyInto(values, invoice, enota);
    values[kCopyNumber] = uint{copyNumber};
    values[kCopyRemark] = copyRemark;
    values[kRangeTo] = rangeTo;
}

std::optional<PrintCall> PrintCall::from(const QVariantMap& values)
{
    const auto handed = kToPrint.from(values);
    if (!handed)
        return std::nullopt;
    // Only the invoice and unit are set here. Missing extra keys then read as 0 or empty text,
    // which means a plain print of one invoice.
    PrintCall call{handed->first, handed->second};
    call.copyNumber = static_cast<std::uint16_t>(values.value(kCopyNumber).toUInt());
    call.copyRemark = values.value(kCopyRemark).toString();
    call.rangeTo = values.value(kRangeTo).toInt();
    return call;
}

void PrintCall::forget(QVariantMap& values)
{
    kToPrint.forget(values);
    for (const QString& key : {kCopyNumber, kCopyRemark, kRangeTo})
        values.remove(key);
}

QString fiscalPictureFile(const QString& dataFolder, const InvoiceId& invoice)
{
    // Sales type "V", mark "F", kind 51 and number 120 give "V_F_51_120.JPG". Trimming keeps
    // padding of the stored texts out of the name, so the same invoice leads to the same file.
    const QString name = QStringLiteral("%1_%2_%3_%4.JPG")
                             .arg(invoice.vrstaProdaje.trimmed(), invoice.oznakaDokumenta.trimmed())
                             .arg(invoice.vrstaPrometa)
                             .arg(invoice.stevilkaDokumenta);
    // Only builds the path: the folder is not created and the file need not exist.
    return QDir(dataFolder).filePath(QStringLiteral("FURS/") + name);
}

}  // namespace invoices
