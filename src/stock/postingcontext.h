#pragma once
// What stock posting needs of the document context of the window that posts: the
// document's identity without its number, the stock sign of its transaction kind
// and the kinds that change how a line is priced. A window fills it from its own
// context when it calls the posting (never from globals another window may have
// changed meanwhile); the posting reads nothing else of the program's state but the
// data files.

#include <cstdint>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/core/dates.h"

namespace stock {

struct PostingContext {
    QString vrstaProdaje;             // sales type: "V", "M"
    QString oznakaDokumenta;          // document mark: "I", "N" ...
    std::uint16_t vrstaPrometa = 0;   // transaction kind
    std::uint16_t enota = 0;          // warehouse (unit) of entry
    // Stock sign of the kind (SFVRPROM:PROMETNAZALOGO): "+" raises stock, "-" lowers
    // it, anything else leaves quantity and value alone.
    QString prometNaZalogo;
    std::uint16_t kaloSifra = 0;      // the shrinkage kind ("SifraKalo")
    std::uint16_t vrstaPrometaLP = 0; // the own-consumption kind ("Vrsta prometa LP")
    bool lastnaPoraba = false;        // the kind is an own-use kind (SFVRPROM:LASTNAPORABA)
    platform::DayNumber danes = 0;    // today: the sale date of a buy-back booking; 0: the clock's
    QPointer<QWidget> window;         // the window the messages belong to
    // Whether the product of the line posted is goods (ARTIKLI:VRSTAIZDELKA "B"; false for
    // a product not found), as the caller read it inside the transaction the posting
    // joins, so that the posting does not read it again; none: the posting reads it.
    std::optional<bool> goods;

    bool shrinkage() const { return kaloSifra != 0 && vrstaPrometa == kaloSifra; }
};

}  // namespace stock
