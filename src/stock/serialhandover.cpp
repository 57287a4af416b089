/*
 * Carries a document line from one window to another as entries of a context's value map. copyInto
 * writes the entries, from rebuilds the line and take also removes them, while callSerialNumbers
 * wraps a whole call: find the window by name, put the line in, call it and clear what is left.
 * OneDocument builds a map of its own for starting a document list on a single document.
 */
#include "stock/serialhandover.h"

namespace stock {

namespace {

namespace handoverkey {
const QString VrstaProdaje = QStringLiteral("SN:VrstaProdaje");
const QString OznakaDokumenta = QStringLiteral("SN:OznakaDokumenta");
const QString VrstaPrometa = QStringLiteral("SN:VrstaPrometa");
const QString StevilkaDokumenta = QStringLiteral("SN:StevilkaDokumenta");
const QString Enota = QStringLiteral("SN:Enota");
const QString Datum = QStringLiteral("SN:Datum");
const QString Artikel = QStringLiteral("SN:Artikel");
const QString Kolicina = QStringLiteral("SN:Kolicina");
const QString Postavka = QStringLiteral("SN:Postavka");
const QString NovaPostavka = QStringLiteral("SN:NovaPostavka");
const QString Vracilo = QStringLiteral("SN:Vracilo");
}  // namespace handoverkey

// forget() walks this table, so a key added to copyInto has to be added here too, or its value
// would stay behind for the next window.
const QString* const kKeys[] = {
    &handoverkey::VrstaProdaje,      &handoverkey::OznakaDokumenta, &handoverkey::VrstaPrometa,
    &handoverkey::StevilkaDokumenta, &handoverkey::Enota,           &handoverkey::Datum,
    &handoverkey::Artikel,           &handoverkey::Kolicina,        &handoverkey::Postavka,
    &handoverkey::NovaPostavka,      &handoverkey::Vracilo};

}  // namespace

// novaPostavka and vracilo stay false, as they are not taken from the record; a caller that needs
// them sets them afterwards.
SerialNumberLine SerialNumberLine::ofLine(const platform::data::Record& line, platform::DayNumber datum)
{
    SerialNumberLine l;
    l.vrstaProdaje = line.text(u"VRSTAPRODAJE");
    l.oznakaDokumenta = line.text(u"OZNAKADOKUMENTA");
    l.vrstaPrometa = static_cast<std::uint16_t>(line.integer(u"VRSTAPROMETA"));
    l.stevilkaDokumenta = static_cast<std::uint32_t>(line.integer(u"STEVILKADOKUMENTA"));
    l.enota = static_cast<std::uint16_t>(line.integer(u"ENOTA"));
    l.datum = datum;
    l.ean = line.text(u"EAN");
    l.kolicina = line.decimal(u"KOLICINA");
    l.postavkaDokumenta = static_cast<std::uint16_t>(line.integer(u"POSTAVKADOKUMENTA"));
    return l;
}

// Writes the zeros and false flags as well, so nothing of an earlier line survives in the map.
void SerialNumberLine::copyInto(QVariantMap& values) const
{
    values[handoverkey::VrstaProdaje] = vrstaProdaje;
    values[handoverkey::OznakaDokumenta] = oznakaDokumenta;
    values[handoverkey::VrstaPrometa] = uint{vrstaPrometa};
    values[handoverkey::StevilkaDokumenta] = uint{stevilkaDokumenta};
    values[handoverkey::Enota] = uint{enota};
    values[handoverkey::Datum] = qint64{datum};
    values[handoverkey::Artikel] = ean;
    // Kept as text, so the decimal reaches from() without a detour through binary floating point.
    values[handoverkey::Kolicina] = QString::fromStdString(kolicina.toString());
    values[handoverkey::Postavka] = uint{postavkaDokumenta};
    values[handoverkey::NovaPostavka] = novaPostavka ? 1 : 0;
    values[handoverkey::Vracilo] = vracilo ? 1 : 0;
}

std::optional<SerialNumberLine> SerialNumberLine::from(const QVariantMap& values)
{
    // The product's key stands for the whole line: a map that has it with an empty EAN still gives
    // a line, and integer entries that are missing read as 0.
    if (!values.contains(handoverkey::Artikel))
        return std::nullopt;
    SerialNumberLine l;
    l.vrstaProdaje = values.value(handoverkey::VrstaProdaje).toString();
    l.oznakaDokumenta = values.value(handoverkey::OznakaDokumenta).toString();
    l.vrstaPrometa = static_cast<std::uint16_t>(values.value(handoverkey::VrstaPrometa).toUInt());
    l.stevilkaDokumenta = values.value(handoverkey::StevilkaDokumenta).toUInt();
    l.enota = static_cast<std::uint16_t>(values.value(handoverkey::Enota).toUInt());
    l.datum = static_cast<platform::DayNumber>(values.value(handoverkey::Datum).toLongLong());
    l.ean = values.value(handoverkey::Artikel).toString();
    l.kolicina = platform::Decimal::fromStorageText(values.value(handoverkey::Kolicina).toString().toStdString());
    l.postavkaDokumenta = static_cast<std::uint16_t>(values.value(handoverkey::Postavka).toUInt());
    l.novaPostavka = values.value(handoverkey::NovaPostavka).toInt() == 1;
    l.vracilo = values.value(handoverkey::Vracilo).toInt() == 1;
    return l;
}

void SerialNumberLine::forget(QVariantMap& values)
{
    // Removing a key that is not there does nothing, so the values may be cleared more than once,
    // as happens in callSerialNumbers.
    for (const QString* k : kKeys)
        values.remove(*k);
}

std::optional<SerialNumberLine> SerialNumberLine::take(QVariantMap& values)
{
    std::optional<SerialNumberLine> line = from(values);
    forget(values);
    return line;
}

void callSerialNumbers(platform::ui::WindowContext& context, QStringView procedure, const SerialNumberLine& line,
                       platform::ui::Continuation done)
{
    const platform::ui::WindowProcedure* window = shell::windowProcedure(procedure);
    if (!window) {
        if (done)
            done(platform::ui::Response::Cancelled);
        return;
    }
    // The call runs on a copy, so it does not depend on the looked-up entry staying in place while
    // the window is open.
    const platform::ui::WindowProcedure call = *window;
    line.copyInto(context.values);
    // The context is held by reference and has to outlive the window's answer. The values are
    // cleared before done runs, so the caller goes on without the old line in them.
    call(context, platform::ui::Request::None, [&context, done = std::move(done)](platform::ui::Response r) {
        SerialNumberLine::forget(context.values);
        if (done)
            done(r);
    });
    // The window took the line when it opened; one that did not open leaves nothing.
    SerialNumberLine::forget(context.values);
}

QVariantMap OneDocument::values() const
{
    QVariantMap v;
    document.copyInto(v);
    v[documentkey::FilterDokumenta] = 1;
    v[documentkey::StevilkaDokumenta] = qint64{stevilkaDokumenta};
    return v;
}

}  // namespace stock
