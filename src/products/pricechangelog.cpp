/*
 * Writes the records of the price-change log, one kind for a product edited in its form and one
 * for a document line that moved a price. Both variants of ZapisSpremembeCen open the log, fill
 * its cleared buffer, add the record and close the log again, and hand any error back in a
 * PriceLogEntry instead of showing it. The form's variant first looks up the product's stock for
 * quantity and last purchase price, while the line's variant takes ready values from a
 * LinePriceChange. The two message functions are for the caller to use once its transaction has
 * ended or is to be rolled back.
 */
#include "products/pricechangelog.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace products {

using platform::Decimal;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// The result is a copy of the two prices, so later edits to the same record can be compared with
// it.
OpeningPrices OpeningPrices::of(const Record& product)
{
    return {product.decimal(u"CENABREZDDV"), product.decimal(u"MPCENABREZDDV")};
}

bool priceWithoutVatChanged(const Record& product, const OpeningPrices& opening)
{
    // One differing price is enough. Prices with VAT are not compared, so a new VAT rate that
    // moves only those does not count as a change.
    return product.decimal(u"CENABREZDDV") != opening.wholesale || product.decimal(u"MPCENABREZDDV") != opening.retail;
}

namespace {

// The error of a failed step of a file, never "no error".
FileError failureOf(const FileAccess& file)
{
    // PriceLogEntry::added() takes an empty error for success. A step that failed without leaving
    // an error in the file therefore gets a general store failure.
    return file.lastError() ? file.lastError() : platform::data::makeFileError(platform::data::StoreFailure);
}

// The product's first stock record (the lowest warehouse) into the stock buffer;
// cleared when it has none. The buffer and position the form's stock list reads are
// put back by the caller.
FileError readFirstStock(FileAccess& stock, const QString& code, bool& found)
{
    found = false;
    if (stock.open(Report::Quiet) != Status::Ok)
        return failureOf(stock);
    // The position is set from code and unit in the buffer, and next() reads the first record from
    // there. Unit 0 puts the start ahead of the product's higher unit numbers.
    stock.record().clear();
    stock.record().setText(u"EAN", code);
    stock.record().setInteger(u"ENOTA", 0);
    FileError error;
    if (stock.setPosition(u"ZALOGA:SIFRAKLJUC") != Status::Ok) {
        error = failureOf(stock);
    } else if (const Status s = stock.next(Report::Quiet); s != Status::Ok) {
        // Running off the end of the file means that the product has no stock, which is reported
        // as a missing record. Other statuses keep the file's own error.
        error = s == Status::NotFound ? platform::data::makeFileError(platform::data::RecordNotFound)
                                      : failureOf(stock);
    } else if (platform::clipped(stock.record().text(u"EAN")) != platform::clipped(code)) {
        // next() does not stop at the end of a product's records, so it may have read another
        // product's. That gives the same error as the end of the file.
        error = platform::data::makeFileError(platform::data::RecordNotFound);
    } else {
        found = true;
    }
    // The caller reads quantity and purchase price from this buffer whatever the outcome, so a
    // neighbouring product's values must not stay in it.
    if (!found)
        stock.record().clear();
    (void)stock.close(Report::Quiet);
    return error;
}

}  // namespace

PriceLogEntry ZapisSpremembeCen(platform::data::DataContext& data, const Record& product, const OpeningPrices& opening,
                                const QString& unitName, platform::DayNumber today, platform::ClockValue now)
{
    PriceLogEntry entry;
    FileAccess& stock = *data.file(u"ZALOGA");
    // readFirstStock overwrites the buffer and moves the position, so both are saved before it
    // runs.
    const auto stockBuffer = stock.saveBuffer();
    const auto stockPosition = stock.savePosition();
    bool found = false;
    entry.stockError = readFirstStock(stock, product.text(u"EAN"), found);
    // Missing stock does not stop the logging. It is only noted in the entry, and the record is
    // still added below.
    entry.noStock = !found;
    // Both values have to be taken out before restoreBuffer, which puts the earlier record back
    // into the same buffer.
    const Decimal quantity = stock.record().decimal(u"ZALOGA");
    const Decimal lastPurchase = stock.record().decimal(u"ZADNJANABCENA");
    stock.restoreBuffer(stockBuffer);
    stock.restorePosition(stockPosition);

    FileAccess& log = *data.file(u"SPRECEN");
    if (log.open(Report::Quiet) != Status::Ok) {
        // The stock buffer and position are already restored here, and the log was not opened, so
        // there is nothing left to undo.
        entry.error = failureOf(log);
        return entry;
    }
    Record& r = log.record();
    r.clear();
    r.setText(u"VRSTAPRODAJE", QStringLiteral("ARTIKEL"));
    // The document identity as the header buffer holds it (nothing, from the product list).
    const Record& header = data.file(u"DOKUMENT")->record();
    r.setText(u"OZNAKADOKUMENTA", header.text(u"OZNAKADOKUMENTA"));
    r.setInteger(u"VRSTAPROMETA", header.integer(u"VRSTAPROMETA"));
    r.setInteger(u"STEVILKADOKUMENTA", header.integer(u"STEVILKADOKUMENTA"));
    r.setInteger(u"ENOTA", header.integer(u"ENOTA"));
    r.setText(u"EAN", product.text(u"EAN"));
    r.setText(u"NAZIV", product.text(u"NAZIV"));
    r.setDecimal(u"KOLICINA", quantity);
    r.setDecimal(u"STARANABAVNACENA", lastPurchase);
    r.setDecimal(u"NOVANABAVNACENA", lastPurchase);
    // Both comparisons write the same two fields, so their order decides which is kept. With
    // retail going from 10 to 12 and wholesale from 8 to 9, the record ends up with 8 and 9. A
    // price that did not change writes nothing.
    if (const Decimal retail = product.decimal(u"MPCENABREZDDV"); retail != opening.retail) {
        r.setDecimal(u"STARAPRODAJNACENA", opening.retail);
        r.setDecimal(u"NOVAPRODAJNACENA", retail);
    }
    if (const Decimal wholesale = product.decimal(u"CENABREZDDV"); wholesale != opening.wholesale) {
        r.setDecimal(u"STARAPRODAJNACENA", opening.wholesale);
        r.setDecimal(u"NOVAPRODAJNACENA", wholesale);
    }
    r.setText(u"NAZIVEM", unitName);
    r.setDay(u"DATUMSPREMEMBE", today);
    r.setInteger(u"URAZAPISA", now);
    // The error is picked up before close(), whose own result is dropped. The log is closed
    // whether or not the record was added.
    if (log.add() != Status::Ok)
        entry.error = failureOf(log);
    (void)log.close(Report::Quiet);
    return entry;
}

Decimal loggedSalePrice(const Record& product, const QString& vrstaProdaje)
{
    // Spaces around the type do not matter, but case does: " V " selects the wholesale price, "v"
    // the retail one.
    return vrstaProdaje.trimmed() == u"V" ? product.decimal(u"CENABREZDDV") : product.decimal(u"MPCENABREZDDV");
}

LinePriceChange LinePriceChange::of(const Record& line, const Record& productBefore, const Record& productAfter)
{
    LinePriceChange c;
    c.vrstaProdaje = line.text(u"VRSTAPRODAJE");
    c.oznakaDokumenta = line.text(u"OZNAKADOKUMENTA");
    c.vrstaPrometa = line.integer(u"VRSTAPROMETA");
    c.stevilkaDokumenta = line.integer(u"STEVILKADOKUMENTA");
    c.enota = line.integer(u"ENOTA");
    // Code and name are switched together, so the log does not pair the product's code with the
    // line's name.
    const bool ownCode = !platform::clipped(productAfter.text(u"EAN")).isEmpty();
    c.ean = ownCode ? productAfter.text(u"EAN") : line.text(u"EAN");
    c.naziv = ownCode ? productAfter.text(u"NAZIV") : line.text(u"NAZIV");
    c.nazivEM = line.text(u"NAZIVEM");
    c.kolicina = line.decimal(u"KOLICINA");
    // Both sale prices are chosen by the line's sales type, so old and new come from the same
    // price field. The purchase prices stay at their defaults until the caller sets them.
    c.staraProdajnaCena = loggedSalePrice(productBefore, c.vrstaProdaje);
    c.novaProdajnaCena = loggedSalePrice(productAfter, c.vrstaProdaje);
    return c;
}

PriceLogEntry ZapisSpremembeCen(platform::data::DataContext& data, const LinePriceChange& change,
                                platform::DayNumber today, platform::ClockValue now)
{
    // No stock is read for a line, so noStock and stockError keep their defaults and only `error`
    // can report something.
    PriceLogEntry entry;
    FileAccess& log = *data.file(u"SPRECEN");
    if (log.open(Report::Quiet) != Status::Ok) {
        entry.error = failureOf(log);
        return entry;
    }
    Record& r = log.record();
    r.clear();
    r.setText(u"VRSTAPRODAJE", change.vrstaProdaje);
    r.setText(u"OZNAKADOKUMENTA", change.oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", change.vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", change.stevilkaDokumenta);
    r.setInteger(u"ENOTA", change.enota);
    r.setText(u"EAN", change.ean);
    r.setText(u"NAZIV", change.naziv);
    r.setDecimal(u"KOLICINA", change.kolicina);
    r.setText(u"NAZIVEM", change.nazivEM);
    r.setDecimal(u"STARANABAVNACENA", change.staraNabavnaCena);
    r.setDecimal(u"NOVANABAVNACENA", change.novaNabavnaCena);
    // Old and new sale price are written even when they are equal, unlike in the form's variant,
    // which leaves an unchanged price out.
    r.setDecimal(u"STARAPRODAJNACENA", change.staraProdajnaCena);
    r.setDecimal(u"NOVAPRODAJNACENA", change.novaProdajnaCena);
    r.setDecimal(u"POPUSTIRABATI", Decimal());
    r.setDay(u"DATUMSPREMEMBE", today);
    r.setInteger(u"URAZAPISA", now);
    if (log.add() != Status::Ok)
        entry.error = failureOf(log);
    (void)log.close(Report::Quiet);
    return entry;
}

namespace {
QString errorPart(const FileError& error) { return QStringLiteral("%1-%2").arg(error.code).arg(error.text); }
}  // namespace

void showNoStockNotice(const FileError& error, QWidget* parent)
{
    platform::showMessage(QStringLiteral("OPOZORILO"),
                          QStringLiteral("Izdelka ni v evidenci zaloge !||Oznaka napake: ") + errorPart(error),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, parent);
}

void showPriceLogFailure(const Record& product, const FileError& error, QWidget* parent)
{
    // The text is built from the record passed in, so that record must still hold the product
    // whose logging failed.
    platform::showMessage(QStringLiteral(" NAPAKA V DODAJANJU EVIDENCE SPREM. CEN"),
                          QStringLiteral(" ARTIKLI:EAN = ") + platform::clipped(product.text(u"EAN")) +
                              QStringLiteral("|ARTIKLI:KratekNaziv = ") +
                              platform::clipped(product.text(u"KRATEKNAZIV")) + QStringLiteral("|| Oznaka napake: ") +
                              errorPart(error),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, parent);
}

}  // namespace products
