/*
 * Carries one purchase line through an ordered series of writes: period check, stock posting,
 * price rewrite, price log and buy-back record. ReceiptLineWrite::write fixes the order and
 * branches on the request and the input, while Run holds the steps and the references they share:
 * the data, the input and the result. The old purchase price and the product are read before
 * posting, because the log has to compare with what stood earlier. A failing step ends the
 * sequence with a status other than Ok and undoes nothing in the files itself, so the caller has
 * to roll back.
 */
#include "purchasing/receiptlinewrite.h"

#include "codelists/warehouses.h"
#include "invoices/amounts.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/filemessages.h"
#include "platform/services/messages.h"
#include "products/pricechangelog.h"
#include "shell/recordlookup.h"

namespace purchasing {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::FileMessage;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

// The three numbers are compared exactly, the two texts without outer blanks, so "A " and "A"
// agree. removeBuyBack needs all five parts because its search fixes just the unit and the
// product, and other receipts can fall in that range.
bool sameDocument(const stock::DocumentId& a, const stock::DocumentId& b)
{
    return a.vrstaProdaje.trimmed() == b.vrstaProdaje.trimmed() && a.enota == b.enota &&
           a.oznakaDokumenta.trimmed() == b.oznakaDokumenta.trimmed() && a.vrstaPrometa == b.vrstaPrometa &&
           a.stevilka == b.stevilka;
}

namespace {

// If the file recorded no error, a general store failure stands in, so the message still has a
// code and a text.
FileError writeFailureOf(const FileAccess& file)
{
    return file.lastError() ? file.lastError() : platform::data::makeFileError(platform::data::StoreFailure);
}

QString priceNotice(const PurchaseCalcAnswer& c, const Record& product)
{
    static const platform::Picture amount = platform::Picture::parse(u"@n11.2");
    return QStringLiteral(" Kalkulacijska cena ") + amount.format(c.cenaZDdv) +
           QStringLiteral(" EUR z DDV| za izdelek ") + platform::clipped(product.text(u"EAN").trimmed()) +
           QStringLiteral(" - ") + platform::clipped(product.text(u"NAZIV")) + QStringLiteral(" bo upoštevana !");
}

QString buyBackFailure(const FileError& e)
{
    return QStringLiteral(" Napaka pri dodajanju izdelka v evidenco BB ! Oznaka: ") + codeAndText(e);
}

}  // namespace

// One write: the input, the result being gathered and the files it works on.
struct ReceiptLineWrite::Run {
    DataContext& data;
    const Input& in;
    Result& out;

    void warn(const QString& title, const QString& text)
    {
        out.afterTransaction.add(platform::Message{title, text, platform::MessageIcon::Exclamation, {}, 1, in.window});
    }

    // A notice once the line stands: the information icon under the information title.
    void notice(const QString& title, const QString& text)
    {
        out.notices.add(platform::Message{title, text,
                                          title == receiptline::kInfoTitle ? platform::MessageIcon::Information
                                                                           : platform::MessageIcon::Exclamation,
                                          {}, 1, in.window});
    }

    // The receipt and its warehouse's closed-to date read again: false when the receipt
    // is closed; `header` is the receipt as it stands now (none when it is gone: the
    // posting speaks for it).
    bool receiptOpen(const Record& l, std::optional<Record>& header)
    {
        header = shell::readAside(*data.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                  [&l](Record& r) { stock::DocumentId::of(l).setInto(r); });
        if (!header)
            return true;
        // The closed-to date is that of the line's own unit, and the receipt's document date is
        // tested against it, not today's date.
        const platform::DayNumber closedTo =
            codelists::closedToDate(*data.file(u"SFENOTE"), static_cast<std::uint16_t>(l.integer(u"ENOTA")));
        return !codelists::inClosedPeriod(header->day(u"DATUMDOKUMENTA"), closedTo);
    }

    // The product's prices and margins from the confirmed calculation, on the product
    // read again; only those fields written.
    Status rewritePrices(const QString& ean, const PurchaseCalcAnswer& c, bool retail, bool alsoRetail)
    {
        FileAccess& products = *data.file(u"ARTIKLI");
        // A failure is told once the transaction has ended: what failed and that nothing changed.
        const auto failed = [this, &products](const QString& what) {
            // Queues the message and gives back Failed, so a failing step can return this call
            // directly. The error is read now, before other work on the product file can replace
            // it.
            warn(receiptline::kSeriousTitle, what + codeAndText(writeFailureOf(products)) +
                                                 QStringLiteral("|| Nove prodajne cene in marže ni bilo možno ažurirati !"));
            return Status::Failed;
        };
        // Clearing first leaves the product code as the sole search value. A successful fetch then
        // fills the buffer with the stored product, so the fields not set below keep their stored
        // values.
        products.record().clear();
        products.record().setText(u"EAN", ean);
        if (products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet) != Status::Ok)
            return failed(QStringLiteral(" Napaka pri branju izdelka pred ažuriranjem cen in marže!|| "));
        Record& p = products.record();
        // A retail calculation replaces the retail margin alone; otherwise the wholesale margin
        // and the dealer's margin and prices are replaced, and the retail margin stays.
        if (retail) {
            p.setDecimal(u"MARZANADROBNO", c.marza);
        } else {
            p.setDecimal(u"MARZANADEBELO", c.marza);
            p.setDecimal(u"MARZADEALER", c.dealerMarza);
            p.setDecimal(u"DEALERCENABREZDDV", c.dealerCenaBrezDdv);
            p.setDecimal(u"DEALERCENAZDDV", c.dealerCenaZDdv);
        }
        p.setDecimal(u"CENABREZDDV", c.cenaBrezDdv);
        p.setDecimal(u"CENAZDDV", c.cenaZDdv);
        // The same pair goes to the retail fields too: with 100.00 before tax and 122.00 after it,
        // CENABREZDDV and MPCENABREZDDV both get 100.00, CENAZDDV and MPCENA both get 122.00.
        if (alsoRetail) {
            p.setDecimal(u"MPCENABREZDDV", c.cenaBrezDdv);
            p.setDecimal(u"MPCENA", c.cenaZDdv);
        }
        if (products.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
            return failed(QStringLiteral(" Napaka pri ažuriranju cen in marž na izdelku!|| "));
        return Status::Ok;
    }

    // The buy-back record of the line; a record of the product on the receipt that exists
    // already is kept, with the duplicate warning once the line stands.
    Status addBuyBack(const Record& l, const Record& header)
    {
        FileAccess& bb = *data.file(u"ARTBB");
        Record& r = bb.record();
        r.clear();
        stock::DocumentId::of(l).setInto(r);
        r.setInteger(u"DATUMNABAVE", l.integer(u"DATUMDOKUMENTA"));
        r.setText(u"EAN", l.text(u"EAN"));
        // Three outcomes follow: a record found is kept and counts as success, none found leads to
        // a new one, and another status falls through to the warning at the end, as a failed add
        // does.
        const Status found = bb.fetch(u"ARTBB:ARTIKELDATUMNABAVE", Report::Quiet);
        if (found == Status::Ok) {
            notice(receiptline::kWarningTitle, receiptline::kBuyBackDuplicate);
            notice(receiptline::kWarningTitle, buyBackFailure(platform::data::makeFileError(platform::data::DuplicateKey)));
            return Status::Ok;
        }
        if (found == Status::NotFound) {
            // The buffer is emptied before it is filled again, so nothing left by the search gets
            // into the new record. Supplier and delivery note number come from the receipt's
            // header, the return date from the input, the rest from the line.
            r.clear();
            stock::DocumentId::of(l).setInto(r);
            r.setInteger(u"SIFRADOBAVITELJA", header.integer(u"PARTNER"));
            r.setText(u"STEVILKADOBAVNICE", header.text(u"STEVILKADOBAVNICE"));
            r.setInteger(u"DATUMNABAVE", l.integer(u"DATUMDOKUMENTA"));
            r.setInteger(u"DATUMVRACILA", in.datumVracilaBB);
            for (const char16_t* f : {u"EAN", u"NAZIV", u"NAZIVEM"})
                r.setText(f, l.text(f));
            for (const char16_t* f : {u"KOLICINA", u"NABAVNACENA", u"PRODAJNACENABREZDDV", u"PRODAJNACENAZDDV"})
                r.setDecimal(f, l.decimal(f));
            if (bb.add() == Status::Ok)
                return Status::Ok;
        }
        warn(receiptline::kWarningTitle, buyBackFailure(writeFailureOf(bb)));
        return Status::Failed;
    }

    // A deleted line that was the receipt's last of its product takes the receipt's
    // buy-back record of the product with it.
    Status removeBuyBack(const Record& deleted)
    {
        const stock::DocumentId id = stock::DocumentId::of(deleted);
        const QString ean = deleted.text(u"EAN");
        FileAccess& lines = *data.file(u"ADOKPROME");
        lines.record().clear();
        id.setInto(lines.record());
        lines.record().setText(u"EAN", ean);
        // Six key fields are fixed: the five of the document identity and the product code. One
        // read in that range is enough to tell whether another line remains.
        Status s = lines.setRange(u"ADOKPROME:ARTIKELKLJUC", 6);
        if (s == Status::Ok)
            s = lines.next(Report::Quiet);
        if (s == Status::Ok)
            return Status::Ok;  // another line of the product holds the record
        FileAccess& bb = *data.file(u"ARTBB");
        if (s == Status::NotFound) {
            // This range fixes two fields, unit and product, so the document has to be compared
            // record by record.
            bb.record().clear();
            bb.record().setInteger(u"ENOTA", id.enota);
            bb.record().setText(u"EAN", ean);
            s = bb.setRange(u"ARTBB:ARTIKELDATUMVRACILA", 2);
            // The loop goes on after a match, so several records of the receipt are all erased. A
            // failed erase leaves its status in `s` and breaks off; NotFound from `next` means the
            // range is used up.
            while (s == Status::Ok && (s = bb.next(Report::Quiet)) == Status::Ok)
                if (sameDocument(stock::DocumentId::of(bb.record()), id) && (s = bb.erase()) != Status::Ok)
                    break;
            if (s == Status::NotFound)
                return Status::Ok;
        }
        const FileError e = writeFailureOf(s == Status::NotFound ? lines : bb);
        out.afterTransaction.add([name = bb.name(), e] {
            platform::data::showFileMessage(FileMessage::DeleteError, {name, e.errorText(), {}, {}});
        });
        return Status::Failed;
    }
};

ReceiptLineWrite::ReceiptLineWrite(DataContext& data, stock::KnjizenjeZaloge& posting) : data_(data), posting_(posting)
{
}

ReceiptLineWrite::Result ReceiptLineWrite::write(stock::PostingRequest request, const Input& in)
{
    Result out;
    Run run{data_, in, out};
    FileAccess& products = *data_.file(u"ARTIKLI");
    // Later steps load the line's product into this same buffer; the saved copy lets a failure put
    // the shown product back.
    const FileAccess::SavedBuffer shownProduct = products.saveBuffer();
    // Restores the shown product and returns a copy of the result with the messages gathered so
    // far, so a failing branch can end in one statement.
    const auto failed = [&out, &products, &shownProduct](Status st) {
        products.restoreBuffer(shownProduct);
        out.status = st;
        return out;
    };
    FileAccess& lines = *data_.file(u"DOKPROME");
    // A copy, taken before posting: the delete branch still needs the line's document and product
    // once the posting has worked on the buffer.
    const Record l = lines.record();
    std::optional<Record> header;
    // This refusal can skip `failed`, because nothing has changed the product buffer yet.
    if (!run.receiptOpen(l, header)) {
        run.warn(receiptline::kClosedTitle, receiptline::kClosed);
        out.status = Status::Refused;
        return out;
    }
    const QString ean = l.text(u"EAN");
    // What the log compares: the stock's last purchase price and the sale price before.
    const auto stockBefore = shell::readAside(*data_.file(u"ZALOGA"), u"ZALOGA:ENOTAKLJUC", [&l](Record& k) {
        k.setInteger(u"ENOTA", l.integer(u"ENOTA"));
        k.setText(u"EAN", l.text(u"EAN"));
    });
    // No stock record gives a last price of zero, so a first purchase at any other price is logged
    // as a change. A stored 12.34567 is compared as 12.3457.
    const Decimal lastPrice = stockBefore ? stockBefore->decimal(u"ZADNJANABCENA").rounded(4) : Decimal();
    // The copy supplies the record's layout and is then emptied, so a product that can't be found
    // leaves blank values here and not those of the shown one.
    Record productBefore = products.record();
    productBefore.clear();
    if (const auto p = shell::readAside(products, u"ARTIKLI:SIFRAKLJUC", [&ean](Record& k) { k.setText(u"EAN", ean); }))
        productBefore = *p;

    stock::PostingContext context;
    context.vrstaProdaje = in.call.receipt.vrstaProdaje;
    context.oznakaDokumenta = in.call.receipt.oznakaDokumenta;
    context.vrstaPrometa = in.call.receipt.vrstaPrometa;
    context.enota = in.call.receipt.enota;
    context.prometNaZalogo = in.call.prometNaZalogo;
    context.danes = in.danes;
    context.window = in.window;
    const FileAccess::SavedBuffer shownLine = lines.saveBuffer();
    const stock::PostingResult r =
        posting_.post(request, in.vracilo ? stock::PostingVariant::Return : stock::PostingVariant::Receipt, context);
    // Taken over before the outcome is tested, so that a refused posting's messages reach the user
    // as well.
    out.afterTransaction.append(r.messages);
    if (r.outcome == stock::PostingOutcome::Refused && request == stock::PostingRequest::Change)
        out.changedMeanwhile = shownLine.version;
    if (!r.ok())
        return failed(Status::Refused);

    // Deletion ends here, with no price rewrite and no log. For a return the first test already
    // holds, so removeBuyBack isn't called.
    if (request == stock::PostingRequest::Delete)
        return in.vracilo || run.removeBuyBack(l) == Status::Ok ? out : failed(Status::Refused);

    const Record& written = lines.record();
    bool rewritten = false;
    // A mismatch doesn't fail the write: the line stays posted, the calculated prices are left out
    // and a notice is queued. The shown product is read from the saved copy because the live
    // buffer may have moved on.
    if (in.calculation) {
        // The prices were worked out for one product: the product chosen, the one shown
        // and the line's must all be that one.
        if (platform::clipped(in.chosenProduct) != platform::clipped(ean) ||
            platform::clipped(shownProduct.record.text(u"EAN")) != platform::clipped(ean) ||
            platform::clipped(in.calculatedFor) != platform::clipped(ean)) {
            run.notice(
                receiptline::kWarningTitle,
                QStringLiteral(" Napaka pri ažuriranju izdelka z novo ceno !||Izbran je bil izdelek ") +
                    platform::clipped(in.chosenProduct) + QStringLiteral(" oz. ") +
                    platform::clipped(shownProduct.record.text(u"EAN")) + QStringLiteral(", ažuriran pa bo ") +
                    platform::clipped(ean) + QStringLiteral(" !||Preverite, ali je bila zaloga pravilno razklnjižena !"));
        } else {
            if (run.rewritePrices(ean, *in.calculation, in.calculatedRetail, in.alsoRetail) != Status::Ok)
                return failed(Status::Refused);
            rewritten = true;
            run.notice(receiptline::kInfoTitle, priceNotice(*in.calculation, products.record()));
        }
    }
    if (in.vracilo)
        return out;  // a return logs no price change and books no buy-back
    const Decimal net = invoices::netPurchasePrice(written.decimal(u"NABAVNACENA"), written.decimal(u"POPUSTIRABATI"));
    // A net price of 9.876543 against a stored 9.8765 counts as unchanged, as both compare as
    // 9.8765; against 9.8700 it is logged, with 9.876543 as the new price.
    if (net != lastPrice) {
        // The record logs the purchase price: the sale price is the one the product had
        // before this line, as old and as new (a calculation's new prices are the product's).
        products::LinePriceChange change = products::LinePriceChange::of(written, productBefore, productBefore);
        change.staraNabavnaCena = lastPrice;
        // At the record's six places (the comparison above is at the price's four).
        change.novaNabavnaCena = invoices::netPurchasePrice(written.decimal(u"NABAVNACENA"),
                                                            written.decimal(u"POPUSTIRABATI"), 6);
        const products::PriceLogEntry entry = products::ZapisSpremembeCen(data_, change);
        if (!entry.added()) {
            // Copied now, because `failed` puts the shown product back into the buffer before the
            // queued message runs.
            const Record shown = rewritten ? products.record() : productBefore;
            out.afterTransaction.add(
                [shown, e = entry.error, window = in.window] { products::showPriceLogFailure(shown, e, window); });
            return failed(Status::Refused);
        }
    }
    // The header read in this write is preferred and the one from the form's opening is the
    // fallback; with neither, the line stands without a buy-back record.
    if (in.buyBack && (header || in.openedHeader)) {
        if (run.addBuyBack(written, header ? *header : *in.openedHeader) != Status::Ok)
            return failed(Status::Refused);
    }
    return out;
}

}  // namespace purchasing
