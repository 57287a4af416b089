#pragma once
// ZapisSpremembeCen, the records of the price-change log (SPRECEN): the product form's
// when a price without VAT of a product changed, and a document line's when a receipt
// line's net purchase price differs from the last purchase price or its calculation
// rewrote the product's sale price (LinePriceChange, below).
//
// The form hands over the prices the product had when it opened and the name of its
// unit; the routine adds the record inside the transaction that writes the product,
// so that a product and its log record are written together or not at all:
//
//     DataContext::Transaction tx(data);
//     ... the product is written ...
//     const PriceLogEntry entry = ZapisSpremembeCen(data, product, opening, unitName);
//     if (!entry.added()) { tx.rollback(); showPriceLogFailure(product, entry.error, parent); }
//     else if (tx.commit() && entry.noStock) showNoStockNotice(entry.stockError, parent);
//
// The record: "ARTIKEL" as the sales type; the document identity as the context's
// document-header buffer holds it; code and name of the product; quantity and last
// purchase price (as both the old and the new purchase price) of the product's first
// stock record by ZALOGA:SIFRAKLJUC; the old and new sale price: the retail pair when
// it differs, the wholesale pair when that differs (the wholesale pair wins when both
// do); the unit's name; today and the clock.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileerrors.h"
#include "platform/data/record.h"

class QWidget;

namespace products {

// A product's prices without VAT when its form opened: ARTIKLI:CENABREZDDV and
// ARTIKLI:MPCENABREZDDV.
struct OpeningPrices {
    platform::Decimal wholesale;
    platform::Decimal retail;

    static OpeningPrices of(const platform::data::Record& product);
};

// Whether a price without VAT of the product differs from the opening one.
bool priceWithoutVatChanged(const platform::data::Record& product, const OpeningPrices& opening);

struct PriceLogEntry {
    platform::data::FileError error;       // why the record was not added; none when it was
    bool noStock = false;                  // the product has no stock record (the record was added all the same)
    platform::data::FileError stockError;  // what reading the stock record said

    bool added() const { return !error; }
};

// Adds the product form's record for `product` (the ARTIKLI record as written) in
// `data`'s current transaction. Shows nothing: the caller shows the failure before it
// rolls back and the missing stock only after its commit.
PriceLogEntry ZapisSpremembeCen(platform::data::DataContext& data, const platform::data::Record& product,
                                const OpeningPrices& opening, const QString& unitName,
                                platform::DayNumber today = platform::today(),
                                platform::ClockValue now = platform::clockNow());

// A document line's change: the line's document, product and quantity, the purchase
// price before (the stock's last purchase price) and after (the line's net price), and
// the product's sale price without VAT before and after the line (the wholesale price
// for sales type "V", else the retail one).
struct LinePriceChange {
    QString vrstaProdaje;
    QString oznakaDokumenta;
    std::int64_t vrstaPrometa = 0;
    std::int64_t stevilkaDokumenta = 0;
    std::int64_t enota = 0;
    QString ean;  // the product's code; the line's when the product has none
    QString naziv;
    QString nazivEM;
    platform::Decimal kolicina;
    platform::Decimal staraNabavnaCena;
    platform::Decimal novaNabavnaCena;
    platform::Decimal staraProdajnaCena;
    platform::Decimal novaProdajnaCena;

    // From the line (DOKPROME) and the product (ARTIKLI, as it stood before and after
    // the line's rewrite of its prices); the purchase prices are the caller's.
    static LinePriceChange of(const platform::data::Record& line, const platform::data::Record& productBefore,
                              const platform::data::Record& productAfter);
};

// The sale price a document of `vrstaProdaje` logs: ARTIKLI:CENABREZDDV for "V", else
// ARTIKLI:MPCENABREZDDV.
platform::Decimal loggedSalePrice(const platform::data::Record& product, const QString& vrstaProdaje);

// Adds the document line's record in `data`'s current transaction. Shows nothing: a
// failure is the caller's to show (showPriceLogFailure) once it rolled back.
PriceLogEntry ZapisSpremembeCen(platform::data::DataContext& data, const LinePriceChange& change,
                                platform::DayNumber today = platform::today(),
                                platform::ClockValue now = platform::clockNow());

// "Izdelka ni v evidenci zaloge !", titled "OPOZORILO".
void showNoStockNotice(const platform::data::FileError& error, QWidget* parent);
// " NAPAKA V DODAJANJU EVIDENCE SPREM. CEN" with the product's code and short name.
void showPriceLogFailure(const platform::data::Record& product, const platform::data::FileError& error,
                         QWidget* parent);

}  // namespace products
