/*
 * Writes the opening stock document of a warehouse and posts its lines as receipts.
 * prepareOpeningStock() opens the files and returns a function that keeps them open; calling it
 * runs postOpening(), which inserts the header, takes its number and posts one line per item.
 * Nothing here begins or rolls back a transaction: a false result leaves that to the caller.
 */
#include "stock/openingstock.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "shell/documentmarks.h"
#include "shell/recordlookup.h"
#include "stock/stockposting.h"

namespace stock {

using platform::data::FileAccess;
using platform::data::Priming;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString& kMark = shell::marks::kReceipt;
const QString& kSign = shell::signs::kIn;

// The posting with its files open, from before the caller's transaction until it is
// dropped after it.
struct Prepared {
    // Messages are held from the start, so that none appears while the caller's transaction is
    // open.
    explicit Prepared(platform::data::DataContext& d) : data(d), posting(d) { posting.holdMessages(true); }
    // Closes the files listed in "opened"; the posting is destroyed after this body has run.
    ~Prepared()
    {
        for (FileAccess* f : opened)
            (void)f->close(Report::Quiet);
    }
    // A copy would close the same files a second time.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    platform::data::DataContext& data;
    KnjizenjeZaloge posting;
    std::vector<FileAccess*> opened;
};

// Stops at the first step that fails and returns false with the earlier writes still pending in
// the caller's transaction. An opening without lines leaves a header alone and counts as success.
bool postOpening(Prepared& prepared, const shell::OpeningStock& opening)
{
    platform::data::DataContext& data = prepared.data;
    KnjizenjeZaloge& posting = prepared.posting;
    FileAccess& header = *data.file(u"DOKUMENT");
    FileAccess& lines = *data.file(u"DOKPROME");
    FileAccess& products = *data.file(u"ARTIKLI");
    FileAccess& units = *data.file(u"SFEM");
    FileAccess& rates = *data.file(u"SFDDV");

    // The header, numbered after the last document of its kind.
    Record& h = header.record();
    h.clear();
    h.setText(u"VRSTAPRODAJE", opening.vrstaProdaje);
    h.setInteger(u"ENOTA", opening.enota);
    h.setText(u"OZNAKADOKUMENTA", kMark);
    h.setInteger(u"VRSTAPROMETA", opening.vrstaPrometa);
    // The identifying fields are set before priming, and the buffer is kept, so that the number is
    // sought for this sales type, warehouse, mark and kind.
    bool ok = header.prime(Priming::KeepBuffer) == Status::Ok;
    if (ok) {
        h.setDay(u"DATUMDOKUMENTA", opening.date);
        h.setText(u"OPOMBEDOKUMENTA1", QStringLiteral("Otvoritev zaloge"));
        h.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));  // the value rule wants one
        ok = header.insert(Report::Quiet) == Status::Ok;
    }
    // Read back after the insert, as the lines must carry the same number. After a failed insert
    // it is not used, since the loop ends at once.
    const std::int64_t number = h.integer(u"STEVILKADOKUMENTA");

    PostingContext context;
    context.vrstaProdaje = opening.vrstaProdaje;
    context.oznakaDokumenta = kMark;
    context.vrstaPrometa = opening.vrstaPrometa;
    context.enota = opening.enota;
    context.prometNaZalogo = kSign;
    // The posting takes the opening's date as today, not the clock's.
    context.danes = opening.date;
    for (const shell::OpeningStock::Line& item : opening.lines) {
        if (!ok)
            break;
        const auto product =
            shell::readAside(products, u"ARTIKLI:SIFRAKLJUC", [&item](Record& r) { r.setText(u"EAN", item.ean); });
        // A product that is not found fails the whole opening, whereas a missing unit or tax rate
        // merely leaves the name empty or the rate at its default.
        if (!product) {
            ok = false;
            break;
        }
        const auto unit = shell::readAside(units, u"SFEM:SIFRAKLJUC", [&product](Record& r) {
            r.setInteger(u"SIFRAEM", product->integer(u"MERSKAENOTA"));
        });
        const auto rate = shell::readAside(rates, u"SFDDV:SIFRADDVKLJUC", [&product](Record& r) {
            r.setInteger(u"SIFRADDV", product->integer(u"DAVEK"));
        });
        Record& l = lines.record();
        // Cleared for each item, so nothing of the previous line remains in fields not set below.
        l.clear();
        l.setText(u"VRSTAPRODAJE", opening.vrstaProdaje);
        l.setInteger(u"ENOTA", opening.enota);
        l.setText(u"OZNAKADOKUMENTA", kMark);
        l.setInteger(u"VRSTAPROMETA", opening.vrstaPrometa);
        l.setInteger(u"STEVILKADOKUMENTA", number);
        l.setText(u"EAN", item.ean);
        // Both parts are trimmed and joined by one blank: "Vijak " and " M6" give "Vijak M6".
        l.setText(u"NAZIV",
                  product->text(u"KRATEKNAZIV").trimmed() + u' ' + product->text(u"DRUGIDELNAZIVA").trimmed());
        l.setText(u"NAZIVEM", unit ? unit->text(u"NAZIVEM") : QString());
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        l.setDecimal(u"KOLICINA", item.quantity);
        // Quantity and cost come from the opening, while the sales prices and the tax code come
        // from the product record.
        l.setDecimal(u"NABAVNACENA", item.cost);
        l.setDecimal(u"PRODAJNACENABREZDDV", product->decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", product->decimal(u"CENAZDDV"));
        l.setInteger(u"SIFRADDV", product->integer(u"DAVEK"));
        l.setDecimal(u"STOPNJADDV", rate ? rate->decimal(u"STOPNJADDV") : platform::Decimal());
        l.setDay(u"DATUMDOKUMENTA", opening.date);
        // The line is not passed as an argument: the posting works on the DOKPROME buffer filled
        // above, with the context saying how it counts.
        ok = posting.post(PostingRequest::Add, PostingVariant::Receipt, context).ok();
    }
    return ok;
}

}  // namespace

std::function<bool(const shell::OpeningStock&)> prepareOpeningStock(platform::data::DataContext& data)
{
    // Shared, because a std::function must be copyable and Prepared is not; the files stay open
    // until the last copy is dropped.
    auto prepared = std::make_shared<Prepared>(data);
    if (!prepared->posting.open())
        return {};
    // These two are opened in addition to what the posting opens itself; the other files
    // postOpening() uses depend on posting.open().
    for (const char16_t* label : {u"SFEM", u"SFDDV"}) {
        FileAccess* f = data.file(QStringView(label));
        if (!f || f->open(Report::Quiet) != Status::Ok)
            return {};
        // Noted after a successful open, so that an early return closes just what was opened here.
        prepared->opened.push_back(f);
    }
    return [prepared](const shell::OpeningStock& opening) { return postOpening(*prepared, opening); };
}

}  // namespace stock
