#include "stock/serialhandover.h"

namespace stock {

namespace {

namespace key {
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
}  // namespace key

const QString* const kKeys[] = {&key::VrstaProdaje, &key::OznakaDokumenta, &key::VrstaPrometa, &key::StevilkaDokumenta,
                                &key::Enota,        &key::Datum,           &key::Artikel,      &key::Kolicina,
                                &key::Postavka,     &key::NovaPostavka,    &key::Vracilo};

}  // namespace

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

void SerialNumberLine::copyInto(QVariantMap& values) const
{
    values[key::VrstaProdaje] = vrstaProdaje;
    values[key::OznakaDokumenta] = oznakaDokumenta;
    values[key::VrstaPrometa] = uint{vrstaPrometa};
    values[key::StevilkaDokumenta] = uint{stevilkaDokumenta};
    values[key::Enota] = uint{enota};
    values[key::Datum] = qint64{datum};
    values[key::Artikel] = ean;
    values[key::Kolicina] = QString::fromStdString(kolicina.toString());
    values[key::Postavka] = uint{postavkaDokumenta};
    values[key::NovaPostavka] = novaPostavka ? 1 : 0;
    values[key::Vracilo] = vracilo ? 1 : 0;
}

std::optional<SerialNumberLine> SerialNumberLine::from(const QVariantMap& values)
{
    if (!values.contains(key::Artikel))
        return std::nullopt;
    SerialNumberLine l;
    l.vrstaProdaje = values.value(key::VrstaProdaje).toString();
    l.oznakaDokumenta = values.value(key::OznakaDokumenta).toString();
    l.vrstaPrometa = static_cast<std::uint16_t>(values.value(key::VrstaPrometa).toUInt());
    l.stevilkaDokumenta = values.value(key::StevilkaDokumenta).toUInt();
    l.enota = static_cast<std::uint16_t>(values.value(key::Enota).toUInt());
    l.datum = static_cast<platform::DayNumber>(values.value(key::Datum).toLongLong());
    l.ean = values.value(key::Artikel).toString();
    l.kolicina = platform::Decimal::fromStorageText(values.value(key::Kolicina).toString().toStdString());
    l.postavkaDokumenta = static_cast<std::uint16_t>(values.value(key::Postavka).toUInt());
    l.novaPostavka = values.value(key::NovaPostavka).toInt() == 1;
    l.vracilo = values.value(key::Vracilo).toInt() == 1;
    return l;
}

void SerialNumberLine::forget(QVariantMap& values)
{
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
    const platform::ui::WindowProcedure call = *window;
    line.copyInto(context.values);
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
