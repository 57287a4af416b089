#include "invoices/invoicerecords.h"

#include "codelists/warehouses.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace invoices {

using platform::data::Record;
using platform::data::Status;
using platform::ui::Request;

InvoiceId InvoiceId::of(const Record& r)
{
    return {r.text(u"VRSTAPRODAJE"), r.text(u"OZNAKADOKUMENTA"), static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA")),
            static_cast<std::int32_t>(r.integer(u"STEVILKADOKUMENTA"))};
}

void InvoiceId::setInto(Record& r) const
{
    r.setText(u"VRSTAPRODAJE", vrstaProdaje);
    r.setText(u"OZNAKADOKUMENTA", oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", stevilkaDokumenta);
}

std::uint16_t deliveryInvoiceKind(const shell::Globals& settings)
{
    return settings.VRSTAPROMETARACUN != 0 ? settings.VRSTAPROMETARACUN : 51;
}

Status primeInvoiceHeader(platform::data::FileAccess& racuni, const InvoiceId& identity, std::uint16_t unit,
                          const shell::Globals& settings)
{
    Record& r = racuni.record();
    r.clear();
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
    if (verdict == Verdict::Allowed || text.isEmpty())
        return;
    platform::showMessage(title, text, platform::MessageIcon::Exclamation, {button}, 1, parent);
}

Protection protectionOf(const Record& header, platform::DayNumber closedTo, Request request,
                        std::uint16_t correctionsAllowed)
{
    if (request == Request::View || request == Request::Select || request == Request::None)
        return {};
    const platform::DayNumber date = header.day(u"DATUMDOKUMENTA");
    if (date > 0 && date <= closedTo)
        return {Protection::Verdict::Refused, QStringLiteral("OPOZORILO"),
                QStringLiteral(" Dokument je že zaključen, zato ga| ne morete popravljati !"), QStringLiteral("ZAPRI")};
    if (header.day(u"DATUMIZPISADOKUMENTA") == platform::kNoDate)
        return {};
    if (request == Request::Delete)
        return correctionsAllowed != 0
                   ? Protection{}
                   : Protection{Protection::Verdict::Refused, QStringLiteral(" OPOZORILO"),
                                QStringLiteral(" Izpisanega računa ni dovoljeno brisati ali spreminjati !"),
                                QStringLiteral("OK")};
    return {Protection::Verdict::Warned, QStringLiteral(" OPOZORILO"),
            QStringLiteral(" Izpisanega računa ni priporočljivo spreminjati, sploh pa ne brisati !|| Delate na lastno "
                           "odgovornost."),
            QStringLiteral("Zapri")};
}

Protection storedProtection(platform::data::DataContext& data, const InvoiceId& id, Request request,
                            std::uint16_t correctionsAllowed)
{
    if (request == Request::View)
        return {};
    const auto header =
        shell::readAside(*data.file(u"RACUNI"), u"RACUNI:STEVILKAKLJUC", [&id](Record& r) { id.setInto(r); });
    if (!header)
        return {Protection::Verdict::Refused, {}, {}, {}};
    const auto unit = static_cast<std::uint16_t>(header->integer(u"ENOTA"));
    return protectionOf(*header, codelists::closedToDate(data, unit), request, correctionsAllowed);
}

// --- the header form's call ------------------------------------------------------------

namespace {
const QString kVrstaProdaje = QStringLiteral("RACUNI:VRSTAPRODAJE");
const QString kOznakaDokumenta = QStringLiteral("RACUNI:OZNAKADOKUMENTA");
const QString kVrstaPrometa = QStringLiteral("RACUNI:VRSTAPROMETA");
const QString kStevilkaDokumenta = QStringLiteral("RACUNI:STEVILKADOKUMENTA");
const QString kEnota = QStringLiteral("RACUNI:ENOTA");
}  // namespace

void HeaderFormCall::copyInto(QVariantMap& values) const
{
    values[kVrstaProdaje] = invoice.vrstaProdaje;
    values[kOznakaDokumenta] = invoice.oznakaDokumenta;
    values[kVrstaPrometa] = uint{invoice.vrstaPrometa};
    values[kStevilkaDokumenta] = invoice.stevilkaDokumenta;
    values[kEnota] = uint{enota};
}

std::optional<HeaderFormCall> HeaderFormCall::from(const QVariantMap& values)
{
    if (!values.contains(kStevilkaDokumenta))
        return std::nullopt;
    HeaderFormCall c;
    c.invoice.vrstaProdaje = values.value(kVrstaProdaje).toString();
    c.invoice.oznakaDokumenta = values.value(kOznakaDokumenta).toString();
    c.invoice.vrstaPrometa = static_cast<std::uint16_t>(values.value(kVrstaPrometa).toUInt());
    c.invoice.stevilkaDokumenta = values.value(kStevilkaDokumenta).toInt();
    c.enota = static_cast<std::uint16_t>(values.value(kEnota).toUInt());
    return c;
}

void HeaderFormCall::forget(QVariantMap& values)
{
    for (const QString* k : {&kVrstaProdaje, &kOznakaDokumenta, &kVrstaPrometa, &kStevilkaDokumenta, &kEnota})
        values.remove(*k);
}

}  // namespace invoices
