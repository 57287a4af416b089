/*
 * Turns DOKUMENT and DOKPROME records into the small values the note code decides on, and back
 * into record fields. An identity passes through stock::DocumentId in both directions, so notes
 * and stock postings share one mapping of field names. The cost price of a line comes from stock
 * figures copied out of a record beforehand, so that calculation reads no file. A lock is worked
 * out from a header and a closed-to date; storedNoteLock fetches both and leaves the decision to
 * noteLock.
 */
#include "delivery/noterecords.h"

#include "codelists/warehouses.h"
#include "delivery/documentcontext.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "shell/recordlookup.h"
#include "stock/stockposting.h"

namespace delivery {

using platform::Decimal;
using platform::data::Record;

NoteId NoteId::of(const Record& r)
{
    const stock::DocumentId d = stock::DocumentId::of(r);
    return {d.vrstaProdaje, d.enota, d.oznakaDokumenta, d.vrstaPrometa, d.stevilka};
}

void NoteId::setInto(Record& r) const
{
    stockDocument(*this).setInto(r);
}

stock::DocumentId stockDocument(const NoteId& id)
{
    return {id.vrstaProdaje, id.enota, id.oznakaDokumenta, id.vrstaPrometa, id.stevilkaDokumenta};
}

QString fileErrorCodeAndText(const platform::data::FileError& error)
{
    return QString::number(error.code) + QStringLiteral(" - ") + error.text;
}

void primeLineValues(Record& line, const Record& header, const NoteContext& context, platform::ClockValue now)
{
    // The identity goes in first because it writes the header's warehouse too; the context's ENOTA
    // on the next line then replaces it.
    NoteId::of(header).setInto(line);
    line.setInteger(u"ENOTA", context.enota);
    line.setDay(u"DATUMDOKUMENTA", header.day(u"DATUMDOKUMENTA"));
    line.setText(u"EAN", QString());
    line.setText(u"NAZIV", QString());
    line.setText(u"NAZIVEM", QString());
    line.setInteger(u"SIFRADDV", 0);
    line.setDecimal(u"STOPNJADDV", Decimal());
    line.setDecimal(u"STOPNJADDVOBR", Decimal());
    line.setDecimal(u"ZNESEKDDVOBR", Decimal());
    line.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
    line.setText(u"PROMETNAZALOGO", context.prometNaZalogo);
    line.setInteger(u"LASTNAPORABA", context.lastnaPoraba ? 1 : 0);
    line.setInteger(u"ZAKLJUCENANABAVA", 0);
    line.setInteger(u"PRENOSNADRUGDOKUMENT", 0);
    line.setDecimal(u"KOLICINA", Decimal(1));
    line.setInteger(u"URAZAPISA", now);
}

StockFigures StockFigures::of(const Record& stock)
{
    return {stock.decimal(u"ZALOGA"), stock.decimal(u"VREDNOSTZALOGE"), stock.decimal(u"ZADNJANABCENA")};
}

Decimal averageCost(const StockFigures& stock)
{
    // A stock of 8 worth 20 gives 2.5. With a stock of 0 or below there is no usable divisor, so
    // the last purchase price stands in.
    if (stock.zaloga > Decimal() && stock.vrednostZaloge > Decimal())
        return Decimal::divide(stock.vrednostZaloge, stock.zaloga, 6).value_or(Decimal());
    return stock.zadnjaNabCena.rounded(6);
}

Decimal lineCostPrice(const Decimal& current, const std::optional<StockFigures>& stock, const NoteContext& context)
{
    // With 4.2 on the line and an average of 2.5, an ordinary kind keeps 4.2 and shrinkage returns
    // 2.5.
    if (!current.isZero() && !context.isShrinkage())
        return current;
    return stock ? averageCost(*stock) : Decimal();
}

QString NoteLock::lineRefusalTitle() const
{
    // A note both invoiced and closed gets no title, matching the invoiced text that
    // lineRefusalText picks first.
    return !invoiced && closed ? QStringLiteral("OBVESTILO") : QString();
}

QString NoteLock::lineRefusalText() const
{
    if (invoiced)
        return QStringLiteral("Ne moreš popravljati fakturirane dobavnice");
    if (closed)
        return QStringLiteral("Dokument je že zaključen, |zato postavk ne moreš popravljati !");
    return {};
}

NoteLock noteLock(const Record& header, platform::DayNumber closedTo)
{
    NoteLock lock;
    lock.closed = codelists::inClosedPeriod(header.day(u"DATUMDOKUMENTA"), closedTo);
    lock.invoiced = header.integer(u"PRENOSNARACUN") != 0;
    // Kept for information only: isEditable does not look at booked.
    lock.booked = header.text(u"STATUS").trimmed() == u"Z";
    return lock;
}

NoteLock storedNoteLock(platform::data::DataContext& data, const NoteId& id)
{
    const auto header = shell::readAside(*data.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [&id](Record& r) { id.setInto(r); });
    // A failed read ends here as well, so a note that cannot be read counts as not editable.
    if (!header) {
        NoteLock lock;
        lock.missing = true;
        return lock;
    }
    return noteLock(*header, codelists::closedToDate(data, id.enota));
}

}  // namespace delivery
