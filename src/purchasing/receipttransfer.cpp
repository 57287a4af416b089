/*
 * Copies a stored goods receipt into a new document and posts its stock, and separately totals a
 * receipt's goods against a warehouse's stock. The copy checks kind and warehouse first, then runs
 * one transaction whose order matters: the header insert yields the number, the lines take that
 * number and are posted one by one, and the receipt's status is changed last. The stock check
 * writes nothing and is not called by the copy, so a caller that wants it runs it beforehand. Both
 * read the receipt's lines through one helper.
 */
#include "purchasing/receipttransfer.h"

#include <algorithm>
#include <map>

#include "delivery/noterecords.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/documentdatanames.h"
#include "shell/documentmarks.h"
#include "shell/recordlookup.h"
#include "stock/documentwrite.h"
#include "stock/stockrules.h"

namespace purchasing {

using namespace shell::documentdatanames;

namespace {

std::function<void(int)>& transferLineHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// The receipt's lines from line 1 on, as stored.
std::optional<std::vector<Record>> receiptLinesFrom(FileAccess& lines, const stock::DocumentId& source,
                                                    FileError& error)
{
    // A failed read gives nullopt with the reason in error, while a receipt without lines gives an
    // empty vector, so callers can tell the two apart.
    std::optional<FileError> failed;
    std::vector<Record> all = stock::documentLines(lines, u"ADOKPROME:ENOTASTEVILKAKLJUC", source, &failed);
    if (failed) {
        error = *failed;
        return std::nullopt;
    }
    std::erase_if(all, [](const Record& l) { return l.integer(u"POSTAVKADOKUMENTA") <= 0; });
    return all;
}

}  // namespace

void setTransferLineHook(std::function<void(int line)> hook)
{
    transferLineHook() = std::move(hook);
}

void TransferResult::show(QWidget* parent) const
{
    (void)postingMessages.run();
    // text stays empty after a posting failure that the posting's own messages already explain,
    // and then no second message appears.
    if (!text.isEmpty())
        platform::showMessage(title, text, platform::MessageIcon::Exclamation, {}, 1, parent);
}

TransferResult makeReceiptTransfer(platform::data::DataContext& data, const TransferOrder& order)
{
    TransferResult result;
    result.title = receipttransfer::kWarningTitle;
    const bool issue = order.way == TransferWay::Issue;
    const QString mark = issue ? shell::marks::kDeliveryNote : order.source.oznakaDokumenta;

    // What "IZDELAJ" needs before it writes.
    const auto kind = order.kind == 0
                          ? std::nullopt
                          : shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
                                r.setText(u"VRSTAPRODAJE", order.vrstaProdaje);
                                r.setText(u"OZNAKADOKUMENTA", mark);
                                r.setInteger(u"VRSTAPROMETA", order.kind);
                            });
    // Kind 0 skips the lookup and lands here too, with the same message as a kind that has no
    // record.
    if (!kind) {
        result.text = QStringLiteral(" Vrsta prometa ") + QString::number(order.kind) + QStringLiteral(" (") + mark +
                      QStringLiteral(") ne obstaja !|| Izberite vrsto prometa novega dokumenta.");
        return result;
    }
    const auto unit = order.warehouse == 0
                          ? std::nullopt
                          : shell::readAside(*data.file(u"SFENOTE"), u"SFENOTE:ENOTAKLJUC",
                                             [&](Record& r) { r.setInteger(u"ENOTA", order.warehouse); });
    if (!unit) {
        result.text = QStringLiteral(" Skladišče ") + QString::number(order.warehouse) +
                      QStringLiteral(" ne obstaja !|| Izberite skladišče novega dokumenta.");
        return result;
    }
    if (!issue && order.warehouse == order.source.enota) {
        result.text = QStringLiteral(" Dokument prenosa mora biti v drugem skladišču,| kot je prevzem !");
        return result;
    }

    stock::DocumentWriteFiles files(data, stock::DocumentWriteFiles::Keep::BuffersAndPositions);
    FileAccess& dok = files.headers();
    FileAccess& line = files.lines();
    FileAccess& source = *data.file(u"ADOKUMENT");
    FileAccess& sourceLines = *data.file(u"ADOKPROME");
    stock::KnjizenjeZaloge& posting = files.posting();
    // Messages are held back so that no dialog waits for the user while the transaction is open; a
    // failed post hands them over in its result.
    posting.holdMessages(true);
    posting.readHeaderOnce(true);  // the header is written here, in the lines' transaction
    const auto headerFailed = [&](const FileError& error) {
        result.text = QStringLiteral(" Napaka pri dodajanju glave dokumenta prenosa !| Oznaka: ") +
                      delivery::fileErrorCodeAndText(error) + receipttransfer::kRetry;
    };
    if (const auto error = files.open()) {
        headerFailed(*error);
        return result;
    }
    // One context serves all lines. Its document number is 0 because the header, and with it the
    // number, does not exist yet.
    const stock::PostingContext context =
        stock::postingContextOf({order.vrstaProdaje, order.warehouse, mark, order.kind, 0},
                                kind->text(u"PROMETNAZALOGO").trimmed(), order.window);

    const auto write = [&] {
        Record& h = dok.record();
        h.clear();
        h.setText(u"NACINDODELJEVANJASTEVILK", order.marks.stevilcenje);
        h.setText(u"OZNAKAPOSLOVNIPROSTOR", order.marks.prostor.left(10));
        h.setText(u"OZNAKANAPRAVE", order.marks.naprava.left(10));
        stock::DocumentId{order.vrstaProdaje, order.warehouse, mark, order.kind, 0}.setInto(h);
        h.setInteger(u"DATUMDOKUMENTA", order.date);
        h.setInteger(u"REFERENT", order.referent);
        h.setText(u"IZDAL", order.referentName.left(20));
        h.setText(u"OPOMBEDOKUMENTA1", order.opombe.left(80));
        if (issue) {
            h.setInteger(u"URADOKUMENTA", order.now);
            h.setInteger(u"URAZAPISA", order.now);
            h.setText(u"DAVCNASTEVPRODAJALCA", order.referentTaxNumber);
            h.setInteger(u"PARTNER", order.customer);
            const QString vat = order.customerVat.trimmed();
            h.setText(u"STATUSPARTNERJA", vat.isEmpty() ? QStringLiteral("N") : vat);
            h.setText(u"PREVZEL", order.customerName.left(20));
            h.setText(u"KRAJOPRAVLJENESTORITVE", order.place);
            h.setInteger(u"DATUMSTORITVE", order.deliveryDate);
            const auto civil = platform::civilFromDay(platform::today());
            h.setText(u"LETONALOGA", civil ? QString::number(civil->year) : QString());
        } else {
            h.setInteger(u"PARTNER", order.partner);
            h.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
            h.setText(u"STEVILKADOBAVNICE", QString::number(order.source.stevilka));
            h.setInteger(u"DATUMDOBAVNICE", order.sourceDate);
        }
        if (dok.insert(Report::Quiet) != Status::Ok) {
            headerFailed(dok.lastError());
            return false;
        }
        // Taken from the record after the insert, because the number in it was 0 before; the lines
        // below are keyed with this value.
        result.made = stock::DocumentId::of(dok.record());
        FileError readError;
        const auto lines = receiptLinesFrom(sourceLines, order.source, readError);
        if (!lines) {
            result.text = QStringLiteral(" Napaka pri branju postavk dokumenta nabave !| Oznaka: ") +
                          delivery::fileErrorCodeAndText(readError) + receipttransfer::kRetry;
            return false;
        }
        for (const Record& from : *lines) {
            Record& to = line.record();
            to.clear();
            stock::copyAllValues(to, from);
            // Must follow the copy, which also brings the receipt's own document key; set earlier,
            // the new key would be overwritten by that one.
            result.made.setInto(to);
            // The net purchase price; the posting puts in the cost it moved stock at.
            to.setDecimal(u"NABAVNACENA", stock::netCost(from));
            // NABAVNACENA is net already, so a discount carried over from the receipt would be
            // taken off a second time.
            to.setDecimal(u"POPUSTIRABATI", platform::Decimal());
            if (issue) {
                to.setInteger(u"DATUMDOKUMENTA", order.date);
                to.setInteger(u"URAZAPISA", order.now);
                to.setInteger(u"STATUSRAZKNJ", 0);
            } else {
                // A received quantity of 5 becomes -5, which reverses the direction in which the
                // chosen kind's sign moves the stock.
                to.setDecimal(u"KOLICINA", -from.decimal(u"KOLICINA"));
            }
            // post takes no line argument: it works from the line buffer filled above, so that
            // buffer must be complete by now.
            const stock::PostingResult r =
                posting.post(stock::PostingRequest::Add, stock::PostingVariant::Transfer, context);
            if (!r.ok()) {
                // The messages are kept for each failed post; text is added when the line itself
                // could not be written. Returning false then also undoes the header and the lines
                // posted before.
                result.postingMessages = r.messages;
                if (r.outcome == stock::PostingOutcome::LineNotWritten)
                    result.text = QStringLiteral(" Napaka pri dodajanju postavke dokumenta št. ") +
                                  QString::number(from.integer(u"POSTAVKADOKUMENTA")) + QStringLiteral("| Oznaka: ") +
                                  delivery::fileErrorCodeAndText(line.lastError()) + receipttransfer::kRetry;
                return false;
            }
            ++result.lines;
            // The count goes up before the hook runs, so the hook sees 1 for the first line; the
            // transaction is still open then.
            if (transferLineHook())
                transferLineHook()(result.lines);
        }
        // The receipt is marked as handed on, with the document.
        source.record().clear();
        order.source.setInto(source.record());
        // The whole header is fetched by its key before STATUS is changed, since put writes the
        // full record and a buffer holding just the key would blank the other fields.
        Status s = source.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
        if (s == Status::Ok) {
            source.record().setText(u"STATUS", QStringLiteral("Z"));
            s = source.put();
        }
        if (s != Status::Ok) {
            result.text = QStringLiteral(" Napaka pri zaključevanju dokumenta nabave št. ") +
                          QString::number(order.source.stevilka) + QStringLiteral(" !| Oznaka: ") +
                          delivery::fileErrorCodeAndText(source.lastError()) + receipttransfer::kRetry;
            return false;
        }
        return true;
    };
    result.ok = stock::writeInOneTransaction(data, write, headerFailed);
    if (result.ok) {
        result.title = receipttransfer::kDoneTitle;
        result.text.clear();
    } else {
        // The lines counted so far were undone. made is not reset, so it names a stored document
        // only when ok is true.
        result.lines = 0;
    }
    return result;
}

bool StockCheck::shortageFound() const
{
    return std::ranges::any_of(shortages, [](const StockShortage& s) { return !s.readError; });
}

bool StockCheck::checkedAll() const
{
    // Independent of shortageFound: with one product short and another unreadable, a shortage is
    // found and yet not all was checked.
    return !readError && std::ranges::none_of(shortages, [](const StockShortage& s) { return s.readError.has_value(); });
}

StockCheck checkTransferStock(platform::data::DataContext& data, const stock::DocumentId& source,
                              std::uint16_t warehouse)
{
    StockCheck check;
    FileAccess& lines = *data.file(u"ADOKPROME");
    FileAccess& products = *data.file(u"ARTIKLI");
    FileAccess& stockFile = *data.file(u"ZALOGA");
    for (FileAccess* f : {&lines, &products, &stockFile})
        if (f->open(Report::Quiet) != Status::Ok) {
            check.readError = f->lastError();
            return check;
        }
    const auto close = [&] {
        for (FileAccess* f : {&lines, &products, &stockFile})
            (void)f->close(Report::Quiet);
    };
    FileError error;
    const auto all = receiptLinesFrom(lines, source, error);
    if (!all) {
        check.readError = error;
        close();
        return check;
    }
    // Each goods product's total, in the order the lines first name it.
    std::vector<StockShortage> totals;
    // Maps a product to its place in totals, because the map's own order is by code and not by
    // first appearance.
    std::map<QString, std::size_t> at;
    for (const Record& l : *all) {
        const QString ean = l.text(u"EAN");
        Status s;
        const auto product = shell::readAside(
            products, u"ARTIKLI:SIFRAKLJUC", [&](Record& r) { r.setText(u"EAN", ean); }, &s);
        // readAside gives nothing both for a missing record and for a failed read; the status
        // tells them apart. A failed read stops the check, a missing product is passed over.
        if (!product && s != Status::NotFound) {
            check.readError = products.lastError();
            close();
            return check;
        }
        if (!product || product->text(u"VRSTAIZDELKA").trimmed() != u"B")
            continue;
        // Lines of A 3, B 2 and A 4 give A at index 0 with 7 needed and B at index 1 with 2, so
        // each product's stock is read once.
        auto [it, added] = at.try_emplace(ean, totals.size());
        if (added)
            totals.push_back({ean, l.text(u"NAZIV"), {}, {}});
        totals[it->second].needed += l.decimal(u"KOLICINA");
    }
    for (StockShortage& t : totals) {
        Status s;
        const auto record = shell::readAside(
            stockFile, u"ZALOGA:ENOTAKLJUC",
            [&](Record& r) {
                r.setInteger(u"ENOTA", warehouse);
                r.setText(u"EAN", t.ean);
            },
            &s);
        if (!record && s != Status::NotFound) {
            t.readError = stockFile.lastError();
            check.shortages.push_back(t);
            continue;
        }
        t.stock = record ? record->decimal(u"ZALOGA") : platform::Decimal();
        // An exact match is enough: 7 needed with 7 in stock is no shortage, while 7 needed
        // without a stock record is one.
        if (t.needed > t.stock)
            check.shortages.push_back(t);
    }
    close();
    return check;
}

}  // namespace purchasing
