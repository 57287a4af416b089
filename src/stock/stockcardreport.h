#pragma once
// IzpisKarticaArtikla: the printed stock card of one product in one warehouse, started
// by the card's " IZPIS  [F5]" with the card's own product and warehouse (never read
// from a global that another window may have changed meanwhile). The printer is asked
// first ("Izberi tiskalnik"; cancelled: nothing is printed); the pass runs with
// "Napredovanje..." and "Prekliči" and ends in the preview, which prints and saves PDF.
//
// The lines are the card's (stock sign "+" or "-", DOKPROME:ARTIKELDATUM order), each
// with its received or issued quantity, the prices held to 2 places and each value
// computed from the price so held, a running quantity and value from zero, the totals
// of the period and the final stock and value.

#include <cstdint>

#include <QString>

#include "platform/core/decimal.h"
#include "platform/data/record.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"

namespace stock {

inline const QString kIzpisKarticaArtikla = QStringLiteral("IzpisKarticaArtikla");

// A price less a discount in percent, exact (the caller rounds it where it is held).
platform::Decimal netOfDiscount(const platform::Decimal& price, const platform::Decimal& discount);

// The seven values of one printed line (LOC:KOLICINANABAVA ... LOC:RAZBREMENITEVVREDNOST).
struct PrintLineValues {
    platform::Decimal kolicinaNabava;
    platform::Decimal nabavnaCena;
    platform::Decimal nabavnaVrednost;
    platform::Decimal kolicinaIzdaja;
    platform::Decimal prodajnaCena;
    platform::Decimal razbremenitevSklCena;
    platform::Decimal razbremenitevVrednost;
};
PrintLineValues printLineValues(const platform::data::Record& line);

// The title line: " Kartica za izdelek:   " + the code (13 characters) + " -  " + the
// first 20 characters of the name.
QString stockCardTitle(const QString& code, const QString& name);

// What the print gets with its call.
struct StockCardPrint {
    std::uint16_t warehouse = 0;
    QString product;
    std::int64_t expectedLines = 0;  // for the progress; 0: unknown
};

// The report procedure of a card (the firm's heading from the globals as they are now).
platform::report::ReportProcedure izpisKarticaArtikla(const StockCardPrint& card);

// Asks for the printer, then runs the report for the context's window; `done` gets
// Cancelled when no printer was chosen, else the run's response.
void IzpisKarticaArtikla(platform::ui::WindowContext& context, const StockCardPrint& card,
                         platform::ui::Continuation done = {});

}  // namespace stock
