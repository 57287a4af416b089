/*
 * Finds the ZALOGA record for a document line's warehouse and product and turns it into proposed
 * prices or a stock warning. Both public routines read through readLineStockOrSayLost, which hands
 * over a copy of the record and the error, and then work on that copy alone. The movement sign in
 * the posting context decides whether a shortage matters, and the product's kind is read only once
 * a shortage has been found. Results go back in the returned struct, with messages shown on the
 * context's window.
 */
#include "stock/stocklookup.h"

#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "stock/stockrules.h"
#include "stock/stopprompt.h"

namespace stock {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

// Reads the stock record of the line's warehouse and product into `into`; the
// ZALOGA buffer is left as it was. Ok, NotFound (`into` empty) or a failure.
Status readLineStock(DataContext& data, const Record& line, Record& into, platform::data::FileError& error)
{
    FileAccess& stock = *data.file(u"ZALOGA");
    if (stock.open(Report::Quiet) != Status::Ok) {
        error = stock.lastError();
        return Status::Fatal;
    }
    // The key fields of the file's own record are about to be overwritten, so its buffer is put
    // aside first. The return above needs no restore, because nothing has been changed by then.
    const auto saved = stock.saveBuffer();
    stock.record().clear();
    stock.record().setInteger(u"ENOTA", line.integer(u"ENOTA"));
    stock.record().setText(u"EAN", line.text(u"EAN"));
    const Status s = stock.fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
    // Error and record are both taken before restoreBuffer and close: the restore puts the old row
    // back into the record, and later calls on the file may replace its last error.
    error = stock.lastError();
    into = stock.record();
    // After a miss the copy would still hold the key fields set above, so it is emptied.
    if (s != Status::Ok)
        into.clear();
    stock.restoreBuffer(saved);
    (void)stock.close(Report::Quiet);  // only read
    return s;
}

// readLineStock, where a lost connection to the server is named (not as a fault of the
// stock file) and the read is tried once more when the user goes on, the server running
// again. Still lost: the caller's figures stay empty, and the posting that follows
// names the lost connection itself.
Status readLineStockOrSayLost(DataContext& data, const Record& line, Record& into, platform::data::FileError& error,
                              QWidget* window)
{
    // Only a lost connection earns a second attempt. Other errors go straight back, for the caller
    // to put into words.
    Status s = readLineStock(data, line, into, error);
    if (s == Status::Ok || s == Status::NotFound || error.code != platform::data::ConnectionLost)
        return s;
    platform::data::showConnectionLost(error, window, platform::data::LostConnectionStep::BeforeWriting);
    return readLineStock(data, line, into, error);
}

// A product file that does not open, or a product that is not found, counts as not goods, so the
// stock warnings stay silent for it.
bool isGoodsProduct(DataContext& data, const QString& ean)
{
    FileAccess& products = *data.file(u"ARTIKLI");
    if (products.open(Report::Quiet) != Status::Ok)
        return false;
    const auto saved = products.saveBuffer();
    products.record().clear();
    products.record().setText(u"EAN", ean);
    // The kind is read only after a successful fetch, and before the buffer is restored, since it
    // comes from the same record.
    const bool goods = products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet) == Status::Ok &&
                       products.record().text(u"VRSTAIZDELKA") == u"B";
    products.restoreBuffer(saved);
    (void)products.close(Report::Quiet);  // only read
    return goods;
}

}  // namespace

StockLookup BranjeZalogeIzdelka(DataContext& data, const Record& line, const PostingContext& context,
                                LookupVariant variant, const StockReadFailureText& failureText)
{
    StockLookup out;
    Record stock = data.file(u"ZALOGA")->record();
    platform::data::FileError error;
    const Status s = readLineStockOrSayLost(data, line, stock, error, context.window);
    if (s != Status::Ok && s != Status::NotFound) {
        // A lost connection has already been named by readLineStockOrSayLost; a second message
        // here would repeat it.
        if (error.code != platform::data::ConnectionLost)
            platform::showMessage(failureText.title, failureText.text + codeAndText(error),
                                  platform::MessageIcon::Exclamation, failureText.buttons, 1, context.window);
        out.failed = true;
    }
    out.found = s == Status::Ok;
    out.zadnjaNabCena = stock.decimal(u"ZADNJANABCENA").rounded(4);
    out.zaloga = stock.decimal(u"ZALOGA");
    out.narocenaZaloga = stock.decimal(u"ZALOGANAROC");
    out.vrednostZaloge = stock.decimal(u"VREDNOSTZALOGE");
    const bool costless = line.decimal(u"NABAVNACENA").isZero();
    // Returns before the shrinkage step, so an import never gets a proposed sale price. The last
    // purchase price is tested after rounding: 0.00004 becomes 0.0000 and the average cost is
    // taken instead.
    if (variant == LookupVariant::TerminalImport) {
        if (costless)
            out.nabavnaCena = out.zadnjaNabCena.isZero() ? averageCost(stock, 4) : out.zadnjaNabCena;
        return out;
    }
    // Otherwise nabavnaCena stays without a value, which lets the caller tell "nothing proposed"
    // from a proposed cost of 0.
    if (costless)
        out.nabavnaCena = averageCost(stock, 4);
    // Replaces whatever was set above, even when the line has a cost of its own; the last purchase
    // price just read gives way to the average cost too.
    if (context.shrinkage()) {
        const Decimal cost = averageCost(stock, 4);
        out.nabavnaCena = cost;
        out.zadnjaNabCena = cost;
        out.prodajnaCenaBrezDDV = cost;
    }
    return out;
}

StockCheck KontrolaZalogePostavke(DataContext& data, const Record& line, PostingRequest request,
                                  const Decimal& quantityAtOpening, const PostingContext& context)
{
    StockCheck out;
    Record stock = data.file(u"ZALOGA")->record();
    platform::data::FileError error;
    const Status s = readLineStockOrSayLost(data, line, stock, error, context.window);
    // Leaves before the stop prompt, with `ended` still false; the loss has been shown already.
    if (s != Status::Ok && s != Status::NotFound && error.code == platform::data::ConnectionLost) {
        out.failed = true;
        return out;
    }
    if (s != Status::Ok && s != Status::NotFound) {
        platform::showMessage(QStringLiteral(" OPLA ! - RESNA NAPAKA"),
                              QStringLiteral(" Napaka pri branju zaloge !|| %1|| Nove zaloge in nabavne cene ni mogoče ažurirati !")
                                  .arg(codeAndText(error)),
                              platform::MessageIcon::Exclamation, {}, 1, context.window);
        out.failed = true;
        out.ended = !stopPrompt(kStopText, context.window);
        return out;
    }
    const QString sign = context.prometNaZalogo;
    if (s == Status::NotFound) {
        if (sign == shell::signs::kOut && isGoodsProduct(data, line.text(u"EAN"))) {
            out.title = QStringLiteral(" NI ZALOGE");
            out.text = QStringLiteral(" Izdelka še ni na zalogi! ||Napravite prevzem! ");
        }
    } else if (sign == shell::signs::kOut) {
        const Decimal quantity = line.decimal(u"KOLICINA");
        // Only the difference to what is already posted counts. With 5 in stock and a line changed
        // from 3 to 10, the change is 7 and 5 - 7 = -2 warns; changed to 8, 5 - 5 = 0 passes.
        // Deleting a line of 3 gives -3, which raises the stock to 8.
        const Decimal change = request == PostingRequest::Add      ? quantity
                               : request == PostingRequest::Delete ? -quantity
                                                                   : quantity - quantityAtOpening;
        // The product is looked up last, so an issue covered by the stock costs no second file
        // read.
        if (stock.decimal(u"ZALOGA") - change < Decimal() && isGoodsProduct(data, line.text(u"EAN"))) {
            out.title = QStringLiteral(" NI DOVOLJ ZALOGE");
            out.text = QStringLiteral(" Za vneseno količino izdaje izdelka ni (dovolj) na zalogi! || Vnesite manjšo "
                                      "količino ali pa naredite prevzem! ");
        }
    }
    // The title doubles as the sign that one of the branches above found a shortage.
    if (!out.title.isEmpty()) {
        platform::showMessage(out.title, out.text, platform::MessageIcon::Warning, {}, 1, context.window);
        out.warned = true;
    }
    return out;
}

}  // namespace stock
