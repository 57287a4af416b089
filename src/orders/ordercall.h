#pragma once
// What the order list hands the windows it calls (the header and line forms, the print,
// the terminal import, the stock card) by value with the call: the highlighted order and
// the list's document context. Another window's later choice never reaches a call made.

#include <cstdint>
#include <optional>

#include <QString>
#include <QVariantMap>

#include "delivery/noterecords.h"
#include "shell/handover.h"
#include "shell/procedures.h"

namespace orders {

// An order: the five leading fields of DOK:ENOTASTEVILKAKLJUC.
using OrderId = delivery::NoteId;

namespace callkey {
inline const QString kVrstaProdaje = QStringLiteral("NAR:VrstaProdaje");
inline const QString kEnota = QStringLiteral("NAR:Enota");
inline const QString kOznakaDokumenta = QStringLiteral("NAR:OznakaDokumenta");
inline const QString kVrstaPrometa = QStringLiteral("NAR:VrstaPrometa");
inline const QString kStevilkaDokumenta = QStringLiteral("NAR:StevilkaDokumenta");
inline const QString kPrometNaZalogo = QStringLiteral("NAR:PrometNaZalogo");
inline const QString kDatum = QStringLiteral("NAR:Datum");
// The line of a change, delete or view of the line form.
inline const QString kPostavka = QStringLiteral("NAR:Postavka");
// The product of the stock card.
inline const QString& kODEAN = shell::handover::ODEAN;
}  // namespace callkey

struct OrderCall {
    OrderId order;  // stevilkaDokumenta 0: a new order of the context
    shell::DocumentContext context;
    platform::DayNumber datum = 0;  // the order's date (DOK:DATUMDOKUMENTA)
    std::uint16_t postavka = 0;     // the line, 0: none

    void copyInto(QVariantMap& values) const
    {
        values[callkey::kVrstaProdaje] = order.vrstaProdaje;
        values[callkey::kEnota] = uint{order.enota};
        values[callkey::kOznakaDokumenta] = order.oznakaDokumenta;
        values[callkey::kVrstaPrometa] = uint{order.vrstaPrometa};
        values[callkey::kStevilkaDokumenta] = order.stevilkaDokumenta;
        values[callkey::kPrometNaZalogo] = context.prometNaZalogo;
        values[callkey::kDatum] = datum;
        values[callkey::kPostavka] = uint{postavka};
        context.copyInto(values);
    }
    // Nothing when the values hold no order call.
    static std::optional<OrderCall> from(const QVariantMap& values)
    {
        if (!values.contains(callkey::kStevilkaDokumenta))
            return std::nullopt;
        OrderCall c;
        c.order.vrstaProdaje = values.value(callkey::kVrstaProdaje).toString();
        c.order.enota = static_cast<std::uint16_t>(values.value(callkey::kEnota).toUInt());
        c.order.oznakaDokumenta = values.value(callkey::kOznakaDokumenta).toString();
        c.order.vrstaPrometa = static_cast<std::uint16_t>(values.value(callkey::kVrstaPrometa).toUInt());
        c.order.stevilkaDokumenta = values.value(callkey::kStevilkaDokumenta).toInt();
        c.context = shell::DocumentContext::from(values);
        c.context.prometNaZalogo = values.value(callkey::kPrometNaZalogo).toString();
        c.datum = values.value(callkey::kDatum).toInt();
        c.postavka = static_cast<std::uint16_t>(values.value(callkey::kPostavka).toUInt());
        return c;
    }
    // They hold for one call.
    static void forget(QVariantMap& values)
    {
        for (const QString* k :
             {&callkey::kVrstaProdaje, &callkey::kEnota, &callkey::kOznakaDokumenta, &callkey::kVrstaPrometa,
              &callkey::kStevilkaDokumenta, &callkey::kPrometNaZalogo, &callkey::kDatum, &callkey::kPostavka})
            values.remove(*k);
    }
};

}  // namespace orders
