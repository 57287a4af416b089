/*
 * Posts document lines together with their effect on stock: a DOKPROME line is added, changed or
 * deleted, and in the same transaction the quantity and value of the ZALOGA record for its unit
 * and product move with it. One posting checks the note's header, works out what the stored line
 * took and what the new one takes, writes the line, then the stock, then for some variants the
 * ARTBB register. Whole-note deletion and line copying drive that same path line by line. The work
 * goes through shared file buffers, so the order of reads matters. If a stock record changed
 * meanwhile, the attempt is rolled back and repeated from a saved line buffer, unless the caller
 * already had a transaction open.
 */
#include "stock/stockposting.h"

#include <map>
#include <utility>

#include "codelists/warehouses.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/filemessages.h"
#include "platform/data/filerelations.h"
#include "platform/data/value.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "stock/stockrules.h"
#include "stock/stopprompt.h"

namespace stock {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileError;
using platform::data::FileMessage;
using platform::data::FileRelations;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// One hook for the whole process, shared by every posting object. It starts empty, which means
// nothing is called.
std::function<void(KnjizenjeZaloge::Stage)>& stageHook()
{
    static std::function<void(KnjizenjeZaloge::Stage)> hook;
    return hook;
}

// Called while the posting's transaction is still open, so whatever the hook sees can still be
// rolled back.
void reachStage(KnjizenjeZaloge::Stage stage)
{
    if (stageHook())
        stageHook()(stage);
}

// How each variant applies the rule.
struct Traits {
    bool forcedMinus = false;      // posts with "-" whatever the context's sign
    bool averaged = false;         // priced at the record's average cost ...
    int places = 4;                // ... held to these places
    bool storesCost = false;       // the average goes into DOKPROME:NABAVNACENA
    bool netLastPriceOnNew = false;  // a new record's last purchase price: the line's net cost
    bool purchasePrice = false;      // priced at the net purchase price, which becomes the last price ...
    bool lastPriceOnNewOnly = false;  // ... only of a record the posting creates
    bool buyBack = false;          // books the buy-back register
    bool keepsNumber = false;      // the line keeps its number (added as it is)
    bool everyFailureStops = false;  // every stock failure brings the stop prompt
    bool updateTextMogozno = true;   // the update failure's text as the delivery notes have it
    bool closeButton = false;        // the add failure's box has the button "ZAPRI"
    bool namesProduct = false;       // the stock failures name the product (an order turned into a receipt)
    bool warnsNotUpdated = false;    // a stock failure is a warning naming the product; the program goes on
};

// A trait not set for a variant keeps its default, so LineForm prices at 4 places while
// CancellingNote and Transfer use 2. A new variant needs its own case here, or it posts with
// neither average nor stored cost.
Traits traitsOf(PostingVariant variant)
{
    Traits t;
    switch (variant) {
    case PostingVariant::LineForm:
        t.averaged = t.storesCost = t.buyBack = t.closeButton = true;
        break;
    case PostingVariant::Copy:
        t.averaged = t.storesCost = t.keepsNumber = t.closeButton = true;
        break;
    case PostingVariant::TerminalImport:
        t.forcedMinus = t.averaged = t.storesCost = t.netLastPriceOnNew = t.keepsNumber = true;
        break;
    case PostingVariant::CancellingNote:
        t.averaged = t.storesCost = t.netLastPriceOnNew = true;
        t.places = 2;
        break;
    case PostingVariant::ProformaNote:
        // The forced minus overrides the sign in the context, and warnsNotUpdated replaces the
        // stop prompt for a stock failure by a plain warning.
        t.forcedMinus = t.averaged = t.storesCost = t.warnsNotUpdated = true;
        break;
    case PostingVariant::Transfer:
        t.averaged = t.storesCost = t.netLastPriceOnNew = t.keepsNumber = true;
        // A transfer moves its lines at the average in cents. A line that makes the record
        // moves at its net cost in cents too: the reconstruction replays a product's lines
        // without knowing whether the record was new or emptied, and must cost alike.
        t.places = 2;
        break;
    case PostingVariant::Receipt:
        // A new stock record starts with a last purchase price of 0 here, but the posting then
        // sets it to the line's net price, as it does for an existing record.
        t.purchasePrice = t.everyFailureStops = true;
        t.updateTextMogozno = false;
        break;
    case PostingVariant::Return:
        // The two price flags work as a pair: lastPriceOnNewOnly keeps stockMove from touching the
        // price of an existing record, and netLastPriceOnNew puts the net cost into a record that
        // loadStock has to create.
        t.purchasePrice = t.everyFailureStops = t.lastPriceOnNewOnly = t.netLastPriceOnNew = true;
        t.updateTextMogozno = false;
        break;
    }
    return t;
}

// The identity fields a line shares with its document's header.
constexpr const char16_t* kIdentity[] = {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA",
                                         u"STEVILKADOKUMENTA"};

// Names one stock record. Equality decides whether the reversal and the new posting of a changed
// line go into one write or two.
struct StockKey {
    std::int64_t enota = 0;
    QString ean;
    friend bool operator==(const StockKey&, const StockKey&) = default;
};

// One change of a stock record: the reversal of a stored line, or a new posting.
struct Part {
    // The record changes by sign times dq and sign times dv. A reversal keeps the stored line's
    // sign and negates the amounts: an issue of 5 with sign -1 comes back as sign -1 and dq -5,
    // which adds 5.
    StockKey key;
    int sign = 0;
    Decimal dq;
    Decimal dv;
};

}  // namespace

// Carries the outcome of a step up to the caller, so that nothing is shown while the work is still
// under way, except where the layer shows its own message. It converts to true when something
// failed, hence the pattern "if (Failure f = ...) return f".
struct KnjizenjeZaloge::Failure {
    enum class Kind : std::uint8_t {
        None,
        Retry,           // the stock record moved under us (another station): try again
        Invoiced,
        Closed,
        LineChanged,     // the stored line moved since it was read (message 6)
        LineGone,
        LineWrite,       // the layer refused the line; its message not shown yet
        LineWriteShown,  // the layer showed its own message
        StockRead,
        StockAdd,
        StockUpdate,
        BuyBack,
        Begin,
        Commit,
    };
    Kind kind = Kind::None;
    // Taken at the moment of failure, so the text shown later does not depend on what the rollback
    // does to the file's last error.
    FileError error;
    FileMessage message = FileMessage::InsertError;
    QString file;
    QString detail;  // the message's %Message
    QString product;  // the product whose stock failed
    explicit operator bool() const { return kind != Kind::None; }
};

// The work of one posting inside its transaction.
struct KnjizenjeZaloge::Work {
    // Binds the files by reference without testing the pointers, so it may be built only after
    // open() has succeeded, as both callers do. It lives for all attempts of one posting.
    DataContext& data;
    const Traits traits;
    const PostingVariant variant;
    const PostingContext& context;
    FileAccess& line;
    FileRelations& lineRelations;
    FileAccess& stock;
    FileAccess& products;
    FileAccess& headers;  // ADOKUMENT
    FileAccess& lines;    // ADOKPROME
    FileAccess& units;
    FileAccess& buyBack;
    QString buyBackNotice;  // shown after the commit

    // Whether messages name the product is a setting of the posting object, not of the variant, so
    // it is laid over the variant's traits here, before they become const.
    Work(DataContext& d, PostingVariant v, const PostingContext& c, bool namesProduct)
        : data(d),
          traits([&] {
              Traits t = traitsOf(v);
              t.namesProduct = namesProduct;
              return t;
          }()),
          variant(v),
          context(c),
          line(*d.file(u"DOKPROME")),
          lineRelations(*d.relations(u"DOKPROME")),
          stock(*d.file(u"ZALOGA")),
          products(*d.file(u"ARTIKLI")),
          headers(*d.file(u"ADOKUMENT")),
          lines(*d.file(u"ADOKPROME")),
          units(*d.file(u"SFENOTE")),
          buyBack(*d.file(u"ARTBB"))
    {
    }

    // Reads the file's last error, so it has to be called before any further operation on that
    // file.
    static Failure fail(Failure::Kind kind, const FileAccess& file, FileMessage m = FileMessage::InsertError)
    {
        return {kind, file.lastError(), m, file.name()};
    }
    // A failure of the stock of product `ean`.
    static Failure stockFail(Failure::Kind kind, const FileAccess& file, FileMessage m, const QString& ean)
    {
        Failure f = fail(kind, file, m);
        f.product = ean;
        return f;
    }

    // The sign used for the arithmetic and the sign text stored in the line come from the same
    // choice. A later reversal reads the stored text, so the two must stay in step.
    int postingSign() const { return traits.forcedMinus ? -1 : signOf(context.prometNaZalogo); }
    QString postingSignText() const { return traits.forcedMinus ? shell::signs::kOut : context.prometNaZalogo; }

    // Whether the product is goods; the ARTIKLI buffer is left as it was.
    std::optional<bool> isGoods(const QString& ean)
    {
        // Three results: true for kind "B", false for another kind or a product that is not found,
        // and an empty optional when the read failed. A missing product therefore moves no stock
        // and is not an error.
        std::vector<Value> kind;
        const Status s = products.readFieldsAt(u"ARTIKLI:SIFRAKLJUC", {ean}, {u"VRSTAIZDELKA"}, kind, Report::Quiet);
        if (s != Status::Ok && s != Status::NotFound)
            return std::nullopt;
        return s == Status::Ok && platform::data::valueText(kind.front()) == u"B";
    }

    // The header of the line's document as read before in this transaction
    // (readHeaderOnce), else none; and whether checkHeader is to keep what it reads.
    const Record* readHeader = nullptr;
    bool keepHeader = false;
    std::optional<Record> keptHeader;

    // An invoiced note, or one dated within its warehouse's closed period, refuses.
    Failure checkHeader(const Record& of)
    {
        // A header kept from an earlier line of the same note and transaction is checked again
        // without a read. In that case the ADOKUMENT buffer is not filled.
        if (readHeader)
            return checkHeaderRecord(*readHeader);
        headers.record().clear();
        for (const char16_t* f : kIdentity)
            headers.record().set(f, of.value(f));
        const Status s = headers.fetch(u"ADOKUMENT:ENOTASTEVILKAKLJUC", Report::Quiet);
        // A line without a header is let through: there is no invoice mark and no date to test.
        if (s == Status::NotFound)
            return {};
        // A failed header read counts as a failure of the line, so the caller gets LineNotWritten
        // and no stop prompt follows.
        if (s != Status::Ok)
            return fail(Failure::Kind::LineWrite, headers, FileMessage::RetrievalError);
        // Copied before the check, but post() hands it on to later lines only if the whole posting
        // succeeds.
        if (keepHeader)
            keptHeader = headers.record();
        return checkHeaderRecord(headers.record());
    }

    Failure checkHeaderRecord(const Record& header)
    {
        if (header.integer(u"PRENOSNARACUN") == 1)
            return {Failure::Kind::Invoiced};
        const platform::DayNumber date = header.day(u"DATUMDOKUMENTA");
        // An undated header belongs to no closed period.
        if (date <= 0)
            return {};
        Status s = Status::Ok;
        const platform::DayNumber closedTo =
            codelists::closedToDate(units, static_cast<std::uint16_t>(header.integer(u"ENOTA")), &s);
        // A unit missing from SFENOTE is not a failure; the test below then works with the date
        // closedToDate gave back.
        if (s != Status::Ok && s != Status::NotFound)
            return fail(Failure::Kind::LineWrite, units, FileMessage::RetrievalError);
        if (codelists::inClosedPeriod(date, closedTo))
            return {Failure::Kind::Closed};
        return {};
    }

    // The cost at which a stored line's quantity moved stock.
    Decimal lineCost(const Record& l) const
    {
        // Has to give the cost that stockMove used when the line was posted, or the reversal would
        // leave a remainder in the stock value. Purchase prices are worked out again with the same
        // rounding to 4 places; averages cannot be, because the record has moved on, so they are
        // read from the line.
        if (traits.purchasePrice)
            return netCost(l).rounded(4);
        return l.decimal(u"NABAVNACENA");
    }

    // Fetches the stock record of `key` into the stock buffer; false on a read failure.
    // A missing record leaves a new one in the buffer: 0 quantity and value, the last
    // purchase price `lastPrice`.
    Failure loadStock(const StockKey& key, bool& found, const Decimal& lastPrice)
    {
        // The unit and the product code form the key for the fetch, so they go into a cleared
        // buffer first.
        stock.record().clear();
        stock.record().setInteger(u"ENOTA", key.enota);
        stock.record().setText(u"EAN", key.ean);
        const Status s = stock.fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
        if (s == Status::Ok) {
            found = true;
            return {};
        }
        // Only a missing record may go on to the creation of a new one. Any other status must stop
        // here, or an unreadable record would be treated as an empty stock.
        if (s != Status::NotFound)
            return stockFail(Failure::Kind::StockRead, stock, FileMessage::RetrievalError, key.ean);
        found = false;
        // Built afresh after the failed fetch, so no value from it can reach the new record. The
        // caller inserts this buffer later, because found is false.
        stock.record().clear();
        stock.record().setInteger(u"ENOTA", key.enota);
        stock.record().setText(u"EAN", key.ean);
        stock.record().setDecimal(u"ZADNJANABCENA", lastPrice);
        return {};
    }

    // Applies one or two parts to the record now in the stock buffer and writes it once. Null
    // parts are skipped, but at least one must be set, since moves[0] is used without a test. The
    // caller must have loaded the right record, and found must come from that same load.
    Failure applyAndWrite(std::initializer_list<const Part*> parts, bool found, const std::optional<Decimal>& lastPrice)
    {
        std::vector<StockMove> moves;
        for (const Part* p : parts)
            if (p)
                moves.push_back({Decimal(), p->sign, p->dq, p->dv, std::nullopt});
        // The pointers are taken only after the vector is complete, because a further push_back
        // could move its elements.
        if (moves.size() == 1)
            applyMoves(stock.record(), {&moves[0]}, lastPrice);
        else
            applyMoves(stock.record(), {&moves[0], &moves[1]}, lastPrice);
        if (found) {
            const Status s = stock.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
            // The line has already been written with a cost drawn from the old state of the
            // record, so repeating only this update is not enough: the whole posting has to start
            // again.
            if (s == Status::Changed)
                return {Failure::Kind::Retry};
            if (s != Status::Ok)
                return stockFail(Failure::Kind::StockUpdate, stock, FileMessage::UpdateError, stock.record().text(u"EAN"));
            return {};
        }
        const Status s = stock.insert(Report::Quiet);
        // The insert met a key that loadStock had not found. On the next attempt the load finds
        // that record and the posting updates it.
        if (s == Status::Refused && stock.lastError().code == platform::data::DuplicateKey)
            return {Failure::Kind::Retry};  // another station added it meanwhile
        if (s != Status::Ok)
            return stockFail(Failure::Kind::StockAdd, stock, FileMessage::InsertError, stock.record().text(u"EAN"));
        return {};
    }

    // The line in the DOKPROME buffer (`saved` as the caller left it), with its stock.
    Failure postLine(PostingRequest request, const FileAccess::SavedBuffer& saved, bool headerChecked)
    {
        // Everything is worked out before the first write: the stored line, the header check, the
        // reversal, the new posting and its cost. For a changed or deleted line, before holds the
        // line as stored, while now is the live buffer with the caller's values. Both failures and
        // retries rely on the caller to roll back and restore the buffer.
        std::optional<Record> before;
        if (request != PostingRequest::Add) {
            const Status s = line.reget(Report::Quiet);
            if (s == Status::NotFound)
                return {Failure::Kind::LineGone, line.lastError(), FileMessage::RecordChanged, line.name()};
            if (s != Status::Ok)
                return fail(Failure::Kind::LineWrite, line, FileMessage::RetrievalError);
            // The version in saved dates from when the caller read the line. A different one now
            // means the line was changed since, and reversing it would rest on values the user has
            // not seen.
            if (line.saveBuffer().version != saved.version)
                return {Failure::Kind::LineChanged, line.lastError(), FileMessage::RecordChanged, line.name()};
            before = line.record();
            // reget put the stored values into the buffer; the caller's edits have to come back
            // before the line is priced and written.
            line.restoreBuffer(saved);
        }
        Record& now = line.record();
        // For a change the header of the stored line is tested, not the one the edited fields
        // point to. deleteDocument() has tested the header once for all lines and skips this.
        if (!headerChecked)
            if (Failure f = checkHeader(before ? *before : now))
                return f;

        // What the stored line took, given back on its record with its own sign.
        std::optional<Part> reversal;
        // A stored line whose product is not goods took no stock, so reversal stays empty and no
        // record is touched for it.
        if (before) {
            const auto goods = isGoods(before->text(u"EAN"));
            if (!goods)
                return stockFail(Failure::Kind::StockRead, products, FileMessage::RetrievalError, before->text(u"EAN"));
            if (*goods) {
                // A stored issue of 5 at 12.40 with sign -1 gives dq -5 and dv -62.00. applyMoves
                // multiplies both by the sign, so the record gains 5 units and 62.00 in value. The
                // sign is the one stored in the line, whatever the context says now.
                const Decimal bq = before->decimal(u"KOLICINA");
                reversal = Part{{before->integer(u"ENOTA"), before->text(u"EAN")},
                                signOf(before->text(u"PROMETNAZALOGO")), -bq, -(bq * lineCost(*before))};
            }
        }

        // What the line takes now.
        std::optional<Part> posting;
        std::optional<Decimal> lastPrice;  // the record's new last purchase price, when it changes
        bool newFound = false;
        Decimal newRecordPrice;
        if (request != PostingRequest::Delete) {
            // Sign and mark go into the line even when the product is not goods. Both must be set
            // before writeLine, since later reversals and replays read them from the stored line.
            now.setText(u"PROMETNAZALOGO", postingSignText());
            now.setInteger(u"NACINKNJIZENJA", postingMark(variant));
            // A caller that already knows the kind of product spares the read for each line.
            const auto goods = context.goods ? context.goods : isGoods(now.text(u"EAN"));
            if (!goods)
                return stockFail(Failure::Kind::StockRead, products, FileMessage::RetrievalError, now.text(u"EAN"));
            if (*goods) {
                const StockKey key{now.integer(u"ENOTA"), now.text(u"EAN")};
                newRecordPrice = newRecordLastPrice(now, variant);
                // The record has to be in the buffer before stockMove, which takes the average
                // cost from it. It is left there for the write further down.
                if (Failure f = loadStock(key, newFound, newRecordPrice))
                    return f;
                // The average is taken from the record as it stands, with the stored line's own
                // effect still in it: the reversal is applied only later, after the line is
                // written.
                const StockMove move = stockMove(stock.record(), now, variant, postingSign());
                // The cost is kept in the line because lineCost reads it back when the line is
                // reversed.
                if (traits.storesCost)
                    now.setDecimal(u"NABAVNACENA", move.cost);
                lastPrice = move.lastPrice;
                posting = Part{key, move.sign, move.quantity, move.value};
            }
        } else if (traits.purchasePrice && !traits.lastPriceOnNewOnly && reversal) {
            lastPrice = lineCost(*before);  // a deleted receipt line leaves its net price
        }

        // The line first, then its stock.
        if (Failure f = writeLine(request))
            return f;
        reachStage(Stage::LineWritten);

        // With the same unit and product both parts go into one write of the record loaded above.
        // Changing 5 to 8 at cost 10, sign -1, on a stock of 20 worth 200 gives 20 + 5 - 8 = 17
        // and 200 + 50 - 80 = 170.
        const bool sameRecord = reversal && posting && reversal->key == posting->key;
        // Reached when the line was deleted, when its product or unit changed, or when its new
        // product is not goods. The old record is then loaded and written on its own.
        if (reversal && !sameRecord) {
            bool found = false;
            if (Failure f = loadStock(reversal->key, found, Decimal()))
                return f;
            // When there is also a new posting, lastPrice belongs to that other record and must
            // not be put into this one. Only a deletion passes it on here.
            if (Failure f = applyAndWrite({&*reversal}, found, posting ? std::nullopt : lastPrice))
                return f;
        }
        if (posting) {
            if (reversal && !sameRecord)  // the buffer holds the other record now
                if (Failure f = loadStock(posting->key, newFound, newRecordPrice))
                    return f;
            if (Failure f = applyAndWrite({sameRecord ? &*reversal : nullptr, &*posting}, newFound, lastPrice))
                return f;
        }
        if (reversal || posting)
            reachStage(Stage::StockWritten);

        // The register is worked out from the note's stored lines, so this has to come after
        // writeLine.
        if (traits.buyBack && now.text(u"OZNAKADOKUMENTA") == shell::marks::kDeliveryNote) {
            if (reversal)
                if (Failure f = bookBuyBack(*before, reversal->key))
                    return f;
            // When both parts share a record, the booking above has already counted the line as it
            // is now, since it sums what is stored.
            if (posting && !sameRecord)
                if (Failure f = bookBuyBack(now, posting->key))
                    return f;
        }
        return {};
    }

    // Writes the line by the way its request needs. A change or deletion goes through the file's
    // relations, which show their own message on failure; such a failure is marked LineWriteShown
    // so that it is not shown twice.
    Failure writeLine(PostingRequest request)
    {
        Status s = Status::Ok;
        switch (request) {
        case PostingRequest::Add:
            // Variants that keep the number add the record with the POSTAVKADOKUMENTA it has; the
            // others go through insert.
            s = traits.keepsNumber ? line.add() : line.insert(Report::Quiet);
            if (s != Status::Ok && line.lastError().code == platform::data::DuplicateKey) {
                // The line's own key (the only unique one) holds its number.
                Failure f = fail(Failure::Kind::LineWrite, line, FileMessage::DuplicateKey);
                // The message names the key that was violated, taken from the first unique key of
                // the file's definition.
                for (const auto& key : line.storageDef().keys)
                    if (key.unique) {
                        f.detail = platform::qs(key.description);
                        break;
                    }
                return f;
            }
            if (s != Status::Ok)
                return fail(Failure::Kind::LineWrite, line, FileMessage::InsertError);
            return {};
        case PostingRequest::Change:
            if (lineRelations.update() != Status::Ok)
                return {Failure::Kind::LineWriteShown};
            return {};
        case PostingRequest::Delete:
            if (lineRelations.remove(platform::data::Confirm::No, platform::data::OnDeleteFailure::Return) !=
                Status::Ok)
                return {Failure::Kind::LineWriteShown};
            return {};
        }
        return {};
    }

    // The note's one sale record of the product in the buy-back register: the smaller of
    // the note's quantity of the product and what the other records leave open; none at 0.
    Failure bookBuyBack(const Record& of, const StockKey& key)
    {
        // The note's lines of the product.
        Decimal sold;
        // The first line found supplies the names, prices and discount of the register record when
        // a product stands on several lines.
        std::optional<Record> first;
        lines.record().clear();
        lines.record().setText(u"EAN", key.ean);
        for (const char16_t* f : kIdentity)
            lines.record().set(f, of.value(f));
        // The range is held on the first 6 fields of the key: the product code and the five
        // identity fields of the note.
        if (lines.setRange(u"ADOKPROME:ARTIKELKLJUC", 6) != Status::Ok)
            return fail(Failure::Kind::BuyBack, lines, FileMessage::RetrievalError);
        Status s;
        while ((s = lines.next(Report::Quiet)) == Status::Ok) {
            sold += lines.record().decimal(u"KOLICINA");
            if (!first)
                first = lines.record();
        }
        // NotFound is the normal end of the range. Any other status means the sum is incomplete
        // and must not be booked.
        if (s != Status::NotFound)
            return fail(Failure::Kind::BuyBack, lines, FileMessage::RetrievalError);

        // The note's own record.
        Record& bb = buyBack.record();
        // bb refers to the file's own buffer, so each fetch and each next below replaces its
        // contents. What is needed later is copied out first: keyRecord, the row id and the booked
        // quantity.
        bb.clear();
        bb.setInteger(u"ENOTA", key.enota);
        // The purchase date is part of the key, and a note's own sale record carries 0 there.
        bb.setInteger(u"DATUMNABAVE", 0);
        bb.setText(u"EAN", key.ean);
        bb.setText(u"VRSTAPRODAJE", of.text(u"VRSTAPRODAJE"));
        bb.setText(u"OZNAKADOKUMENTA", of.text(u"OZNAKADOKUMENTA"));
        bb.setInteger(u"VRSTAPROMETA", of.integer(u"VRSTAPROMETA"));
        bb.setInteger(u"STEVILKADOKUMENTA", of.integer(u"STEVILKADOKUMENTA"));
        const Record keyRecord = bb;
        s = buyBack.fetch(u"ARTBB:ARTIKELDATUMNABAVE", Report::Quiet);
        if (s != Status::Ok && s != Status::NotFound)
            return fail(Failure::Kind::BuyBack, buyBack, FileMessage::RetrievalError);
        const bool found = s == Status::Ok;
        // The row id lets the sum below leave out the note's own record; otherwise an earlier
        // booking of this note would reduce what it may book now.
        const std::int64_t own = found ? buyBack.rowId() : 0;
        const Decimal booked = found ? bb.decimal(u"KOLICINAIZDAJE") : Decimal();

        // What the other records of the warehouse and product leave open.
        Decimal open;
        bb.clear();
        bb.setInteger(u"ENOTA", key.enota);
        bb.setText(u"EAN", key.ean);
        // Only the first two key fields, unit and product code, bound the range, so it covers
        // purchases as well as the sale records of other notes.
        if (buyBack.setRange(u"ARTBB:ARTIKELVRNJENKLJUC", 2) != Status::Ok)
            return fail(Failure::Kind::BuyBack, buyBack, FileMessage::RetrievalError);
        // Purchases add what they have left, and sale records of other notes take away, since they
        // are created with an issued quantity only. A purchase of 10 and another note's sale of 3
        // leave 7 open.
        while ((s = buyBack.next(Report::Quiet)) == Status::Ok)
            if (buyBack.rowId() != own)
                open += bb.decimal(u"KOLICINA") - bb.decimal(u"KOLICINAIZDAJE");
        if (s != Status::NotFound)
            return fail(Failure::Kind::BuyBack, buyBack, FileMessage::RetrievalError);

        // With 7 open, a note that sold 9 books 7 and one that sold 4 books 4. The result is
        // worked out anew each time, so posting a line again does not add up.
        const Decimal quantity = std::min(sold, open).withScale(3);
        // Nothing sold or nothing open: an earlier record of the note is removed. A negative sum,
        // as from a note of returned quantities, ends here too.
        if (quantity <= Decimal()) {
            if (!found)
                return {};
            // The loop has left another row in the buffer, so the note's own record must be read
            // again before it is erased.
            if (refetch(keyRecord) != Status::Ok || buyBack.erase() != Status::Ok)
                return fail(Failure::Kind::BuyBack, buyBack, FileMessage::DeleteError);
            return {};
        }
        // An unchanged quantity needs no write and brings no notice, so the names and prices in
        // the record also stay as they were.
        if (found && quantity == booked)
            return {};
        if (found) {
            if (refetch(keyRecord) != Status::Ok)
                return fail(Failure::Kind::BuyBack, buyBack, FileMessage::RetrievalError);
        } else {
            // A new record starts from the key alone; buyer and date are set only now, so a later
            // change of quantity keeps the first ones.
            bb = keyRecord;
            // Relies on the header that checkHeader fetched into this buffer earlier in the
            // posting. For that reason post() does not reuse a kept header for variants that book
            // this register.
            bb.setInteger(u"SIFRAKUPCA", headers.record().integer(u"PARTNER"));
            bb.setInteger(u"DATUMPRODAJE", context.danes > 0 ? context.danes : platform::today());
        }
        const Record& from = first ? *first : of;
        // A discount of 15 gives a share of 0.85, so a price of 20.00 is entered as 17.00.
        const Decimal share = Decimal(1) - from.decimal(u"POPUSTIRABATI") / Decimal(100);
        bb.setText(u"NAZIV", from.text(u"NAZIV"));
        bb.setText(u"NAZIVEM", from.text(u"NAZIVEM"));
        bb.setDecimal(u"NABAVNACENA", from.decimal(u"NABAVNACENA"));
        bb.setDecimal(u"PRODAJNACENABREZDDV", from.decimal(u"PRODAJNACENABREZDDV") * share);
        bb.setDecimal(u"PRODAJNACENAZDDV", from.decimal(u"PRODAJNACENAZDDV") * share);
        bb.setDecimal(u"KOLICINAIZDAJE", quantity);
        const Status w = found ? buyBack.put() : buyBack.add();
        if (w != Status::Ok)
            return fail(Failure::Kind::BuyBack, buyBack, FileMessage::InsertError);
        // Kept until the transaction has been committed, as a rollback would make it untrue. If a
        // change books two products, the later notice replaces the earlier one.
        buyBackNotice = QStringLiteral(" BuyBack sistem: RAZKNJIŽENA KOLIČINA %1 %2")
                            .arg(QString::fromStdString(quantity.toString(3)), from.text(u"NAZIVEM"));
        return {};
    }

    // Brings the note's own record back into the buffer after the loops have moved it. The caller
    // has to test the status before it writes or erases.
    Status refetch(const Record& keyRecord)
    {
        buyBack.record() = keyRecord;
        return buyBack.fetch(u"ARTBB:ARTIKELDATUMNABAVE", Report::Quiet);
    }
};

// A header read for one line and kept for the next ones of the same note. It counts only while
// both the transaction's serial number and the document match, so a header from an earlier
// transaction is not trusted.
struct KnjizenjeZaloge::ReadHeader {
    std::uint64_t transaction = 0;
    DocumentId document;
    Record header;
};

// The numbers are narrowed to 16 and 32 bits, so the fields have to lie within those ranges for
// two different notes to stay different.
DocumentId DocumentId::of(const Record& r)
{
    return {r.text(u"VRSTAPRODAJE"), static_cast<std::uint16_t>(r.integer(u"ENOTA")), r.text(u"OZNAKADOKUMENTA"),
            static_cast<std::uint16_t>(r.integer(u"VRSTAPROMETA")),
            static_cast<std::int32_t>(r.integer(u"STEVILKADOKUMENTA"))};
}

// Sets the five identity fields only; the line number and everything else in the record stay as
// they are.
void DocumentId::setInto(Record& r) const
{
    r.setText(u"VRSTAPRODAJE", vrstaProdaje);
    r.setInteger(u"ENOTA", enota);
    r.setText(u"OZNAKADOKUMENTA", oznakaDokumenta);
    r.setInteger(u"VRSTAPROMETA", vrstaPrometa);
    r.setInteger(u"STEVILKADOKUMENTA", stevilka);
}

// Fetches the stored line by the note's identity and the line number into the buffer of lines.
// That buffer is cleared first, so line must not be a reference to it, or the key would be lost
// before it is copied.
Status fetchStoredLine(FileAccess& lines, const Record& line)
{
    Record& r = lines.record();
    r.clear();
    for (const char16_t* f : {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA",
                              u"POSTAVKADOKUMENTA"})
        r.set(f, line.value(f));
    return lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet);
}

// The variant's value plus 1, so that 0 remains for lines that carry no mark. The marks are stored
// in the lines: reordering the variants would give old lines another meaning.
std::uint8_t postingMark(PostingVariant variant)
{
    return static_cast<std::uint8_t>(static_cast<int>(variant) + 1);
}

// Turns the mark back into its variant, so a mark of 1 is the variant with value 0. A line with no
// mark, or one beyond the last variant, is judged by its sign: incoming as a receipt, the rest as
// a line form.
PostingVariant postedVariant(const Record& line)
{
    const std::int64_t mark = line.integer(u"NACINKNJIZENJA");
    if (mark >= 1 && mark <= static_cast<int>(kLastVariant) + 1)
        return static_cast<PostingVariant>(mark - 1);
    return line.text(u"PROMETNAZALOGO") == shell::signs::kIn ? PostingVariant::Receipt : PostingVariant::LineForm;
}

// A valid mark is enough, because postLine sets it on each line it adds or changes. It does so for
// products that are not goods as well, so a caller that needs the difference has to test the
// product. Unmarked lines count only on delivery notes and receipts with a sign.
bool movedStock(const Record& line)
{
    const std::int64_t mark = line.integer(u"NACINKNJIZENJA");
    if (mark >= 1 && mark <= static_cast<int>(kLastVariant) + 1)
        return true;
    const QString document = platform::clipped(line.text(u"OZNAKADOKUMENTA"));
    return (document == shell::marks::kDeliveryNote || document == shell::marks::kReceipt) &&
           signOf(line.text(u"PROMETNAZALOGO")) != 0;
}

bool costsAtAverage(PostingVariant variant)
{
    return traitsOf(variant).averaged;
}

// The price for a stock record that is about to be created; 0 where the variant does not give one
// or sets it through the move instead.
Decimal newRecordLastPrice(const Record& line, PostingVariant variant)
{
    return traitsOf(variant).netLastPriceOnNew ? netCost(line) : Decimal();
}

// Only computes and changes neither record. The quantity keeps the line's own sign and the
// direction stays in sign, so a line of 5 at 12.40 gives value 62.00 whether it comes in or goes
// out.
StockMove stockMove(const Record& stock, const Record& line, PostingVariant variant, int sign, Costing costing)
{
    const Traits traits = traitsOf(variant);
    StockMove move;
    move.sign = sign;
    move.quantity = line.decimal(u"KOLICINA");
    if (traits.averaged) {
        // With Costing::Now the average comes from the stock record; otherwise the cost stored in
        // the line is used, so that a past line can be replayed at the cost it moved with.
        move.cost = costing == Costing::Now ? averageCost(stock, traits.places) : line.decimal(u"NABAVNACENA");
    } else {
        move.cost = netCost(line).rounded(4);
        // Where the price may be set on new records only, it is left empty here, and an existing
        // record keeps the one it has.
        if (!traits.lastPriceOnNewOnly)
            move.lastPrice = move.cost;
    }
    move.value = move.quantity * move.cost;
    return move;
}

// Adds all moves first and writes the fields once, so a quantity that would pass through 0 between
// a reversal and its new posting does not wipe the value.
void applyMoves(Record& stock, std::initializer_list<const StockMove*> moves, const std::optional<Decimal>& lastPrice)
{
    Decimal q = stock.decimal(u"ZALOGA");
    Decimal v = stock.decimal(u"VREDNOSTZALOGE");
    for (const StockMove* m : moves) {
        q += Decimal(m->sign) * m->quantity;
        v += Decimal(m->sign) * m->value;
    }
    stock.setDecimal(u"ZALOGA", q);
    stock.setDecimal(u"VREDNOSTZALOGE", v);
    // An empty stock has no value, so the remainder left by rounded costs is dropped: 3 units
    // worth 10.00 issued at 3.33 leave 0.01, which becomes 0. The field is read back so that the
    // quantity is judged as the record holds it.
    if (stock.decimal(u"ZALOGA").isZero())
        stock.setDecimal(u"VREDNOSTZALOGE", Decimal());
    // Without a value here the record's last purchase price stays untouched.
    if (lastPrice)
        stock.setDecimal(u"ZADNJANABCENA", *lastPrice);
}

KnjizenjeZaloge::KnjizenjeZaloge(DataContext& data) : data_(data) {}

KnjizenjeZaloge::~KnjizenjeZaloge()
{
    // Closes only what open() recorded, which may be a part of the files if opening stopped
    // halfway.
    for (FileAccess* f : openedFiles_)
        (void)f->close(Report::Quiet);  // read-only use or written in committed transactions
    for (FileRelations* r : openedRelations_)
        (void)r->close();
}

bool KnjizenjeZaloge::open()
{
    // Each posting calls this, but the files are opened once and stay open for the life of the
    // object.
    if (opened_)
        return true;
    for (const char16_t* label : {u"DOKPROME", u"DOKUMENT"}) {
        FileRelations* r = data_.relations(label);
        if (!r || r->open() != Status::Ok)
            return false;
        // Recorded as soon as it is open, so the destructor closes it even when a later file fails
        // to open.
        openedRelations_.push_back(r);
    }
    for (const char16_t* label : {u"ZALOGA", u"ARTIKLI", u"ADOKUMENT", u"ADOKPROME", u"SFENOTE", u"ARTBB"}) {
        FileAccess* f = data_.file(label);
        if (!f || f->open() != Status::Ok)
            return false;
        openedFiles_.push_back(f);
    }
    opened_ = true;
    return true;
}

void KnjizenjeZaloge::setStageHook(std::function<void(Stage)> hook)
{
    // Replaces the hook for all posting objects; an empty function turns it off.
    stageHook() = std::move(hook);
}

namespace {

// Shows what went wrong, once the transaction has ended. True when the user chose to
// end the program at the stop prompt.
template <typename F>
bool reportPostingFailure(const F& failure, const Traits& traits, QWidget* window)
{
    using Kind = typename F::Kind;
    const QString opla = QStringLiteral(" OPLA ! - RESNA NAPAKA");
    // Where the failures name it, the product code with its 13 characters.
    const QString product = traits.namesProduct ? failure.product.leftJustified(13, u' ', true) : QString();
    const QString named = traits.namesProduct ? QStringLiteral(" ") + product + QStringLiteral(" ") : QString();
    bool stops = traits.everyFailureStops;
    // A broken connection to the server fails whichever step comes next: it is named.
    if (failure.kind != Kind::None && failure.error.code == platform::data::ConnectionLost) {
        platform::data::showConnectionLost(failure.error, window);
        return false;
    }
    // A pro-forma turned into a delivery note: whichever step of the stock failed, the
    // stock was not updated; a warning that names the product, and no stop prompt.
    if (traits.warnsNotUpdated &&
        (failure.kind == Kind::StockRead || failure.kind == Kind::StockAdd || failure.kind == Kind::StockUpdate)) {
        platform::showMessage(QStringLiteral("OPOZORILO"),
                              QStringLiteral("Zaloga za izdelek %1 ni bila ažurirana !||Napaka: %2")
                                  .arg(failure.product.leftJustified(13, u' ', true), codeAndText(failure.error)),
                              platform::MessageIcon::Warning, {}, 1, window);
        return false;
    }
    switch (failure.kind) {
    // These have nothing to show: the layer has already spoken for LineWriteShown, and both
    // callers turn a leftover Retry into StockUpdate before they come here.
    case Kind::None:
    case Kind::Retry:
    case Kind::LineWriteShown:
        return false;
    case Kind::Invoiced:
        platform::showMessage(QString(), QStringLiteral("Ne moreš popravljati fakturirane dobavnice"),
                              platform::MessageIcon::Warning, {}, 1, window);
        return false;
    case Kind::Closed:
        platform::showMessage(QStringLiteral("OBVESTILO"),
                              QStringLiteral("Dokument je že zaključen, |zato postavk ne moreš popravljati !"),
                              platform::MessageIcon::Information, {QStringLiteral("V redu")}, 1, window);
        return false;
    case Kind::LineChanged:
    case Kind::LineGone:
    case Kind::LineWrite:
    case Kind::Begin:
    case Kind::Commit:
        platform::data::showFileMessage(failure.message, {failure.file, failure.error.errorText(), failure.detail, {}});
        return false;
    case Kind::StockRead:
        platform::showMessage(opla,
                              traits.namesProduct
                                  ? QStringLiteral(" Napaka pri branju datoteke zaloge !%1 !|| %2|| Nove zaloge in nabavne cene "
                                                   "ni mogoče ažurirati !")
                                        .arg(product, codeAndText(failure.error))
                                  : QStringLiteral(" Napaka pri branju zaloge !|| %1|| Nove zaloge in nabavne cene ni mogoče ažurirati !")
                                        .arg(codeAndText(failure.error)),
                              platform::MessageIcon::Exclamation, {}, 1, window);
        // An unreadable stock record brings the stop prompt for the variants that get this far,
        // unlike a failed add or update, which does so only with everyFailureStops.
        stops = true;
        break;
    case Kind::StockAdd:
        platform::showMessage(opla,
                              QStringLiteral(" Napaka pri dodajanju zaloge izdelka%2!|| %1|| Nove zaloge in nabavne cene ni bilo možno ažurirati !")
                                  .arg(codeAndText(failure.error), named),
                              platform::MessageIcon::Exclamation,
                              traits.closeButton ? QStringList{QStringLiteral("ZAPRI")} : QStringList{}, 1, window);
        break;
    case Kind::StockUpdate:
        platform::showMessage(opla,
                              QStringLiteral(" Napaka pri ažuriranju zaloge izdelka%3!|| %1|| Nove zaloge in nabavne cene ni bilo %2 ažurirati !")
                                  .arg(codeAndText(failure.error),
                                       traits.updateTextMogozno ? QStringLiteral("mogožno") : QStringLiteral("možno"),
                                       named),
                              platform::MessageIcon::Exclamation, {}, 1, window);
        break;
    case Kind::BuyBack:
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Napaka pri ažuriranju evidence BB ! || Oznaka : %1").arg(codeAndText(failure.error)),
                              platform::MessageIcon::Warning, {}, 1, window);
        return false;
    }
    // The prompt appears only when stops is set, and a false answer from it is what ends the
    // program.
    return stops && !stopPrompt(kStopText, window);
}


constexpr int kTries = 5;  // a stock record that moves under a posting (a server store) is tried again

// Groups the kinds of failure into what a caller has to distinguish. Retry counts as a stock
// failure, since it is left over only when the tries are used up or the posting ran inside the
// caller's transaction.
template <typename Failure>
PostingOutcome outcomeFor(const Failure& f)
{
    using Kind = typename Failure::Kind;
    switch (f.kind) {
    case Kind::None: return PostingOutcome::Posted;
    case Kind::Invoiced:
    case Kind::Closed:
    case Kind::LineChanged:
    case Kind::LineGone: return PostingOutcome::Refused;
    case Kind::LineWrite:
    case Kind::LineWriteShown: return PostingOutcome::LineNotWritten;
    case Kind::Retry:
    case Kind::StockRead:
    case Kind::StockAdd:
    case Kind::StockUpdate: return PostingOutcome::StockFailed;
    case Kind::BuyBack: return PostingOutcome::BuyBackFailed;
    case Kind::Begin:
    case Kind::Commit: return PostingOutcome::TransactionFailed;
    }
    return PostingOutcome::TransactionFailed;
}

}  // namespace

// Posts the line the caller has placed in the DOKPROME buffer. On failure the buffer gets back the
// values it had before the first attempt, so the user's entry is not lost.
PostingResult KnjizenjeZaloge::post(PostingRequest request, PostingVariant variant, const PostingContext& context)
{
    if (!open())
        return {PostingOutcome::TransactionFailed};
    Work work(data_, variant, context, namesProduct_);
    // The layer's own checks of the line, before the transaction: their messages do not
    // keep other stations waiting.
    if (request != PostingRequest::Delete && !(request == PostingRequest::Add && work.traits.keepsNumber) &&
        work.line.validateRecord() != Status::Ok)
        return {PostingOutcome::LineNotWritten};
    // Taken after the validation, and the starting point of every attempt: postLine changes sign,
    // mark and cost in the buffer.
    const FileAccess::SavedBuffer saved = work.line.saveBuffer();
    // Must be asked before a Transaction is created below, as that would make the answer true in
    // any case.
    const bool joined = data_.inTransaction();
    // A line of the document whose header this transaction read already.
    std::optional<DocumentId> document;
    // Reuse is limited to lines added within the caller's transaction, where one note's lines
    // follow each other. The buy-back variant is left out because its booking needs the header in
    // the ADOKUMENT buffer.
    if (readHeaderOnce_ && joined && request == PostingRequest::Add && !work.traits.buyBack) {
        document = DocumentId::of(work.line.record());
        if (readHeader_ && readHeader_->transaction == data_.transactionSerial() && readHeader_->document == *document)
            work.readHeader = &readHeader_->header;
        else
            work.keepHeader = true;
    }
    Failure failure;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // A notice from an attempt that was rolled back must not be shown after a later one that
        // books nothing.
        work.buyBackNotice.clear();
        DataContext::Transaction tx(data_);
        if (!tx.ok()) {
            failure = {Failure::Kind::Begin, tx.error(), FileMessage::UpdateError, work.line.name()};
            break;
        }
        failure = work.postLine(request, saved, false);
        // keptHeader is filled only when keepHeader was set above, and document has a value in
        // that case.
        if (!failure && work.keptHeader)
            readHeader_.reset(new ReadHeader{data_.transactionSerial(), *document, std::move(*work.keptHeader)});
        if (!failure) {
            if (tx.commit())
                break;
            failure = {Failure::Kind::Commit, tx.error(), FileMessage::UpdateError, work.line.name()};
            work.line.restoreBuffer(saved);
            break;
        }
        tx.rollback();
        work.line.restoreBuffer(saved);
        // Only a stock record that moved is worth another try, and only in a transaction of our
        // own. Inside the caller's transaction the failure goes back to the caller, who has to
        // decide on the whole.
        if (failure.kind != Failure::Kind::Retry || joined)
            break;
    }
    PostingResult result{outcomeFor(failure)};
    // After the last try the user is told that the record was changed. The product is taken from
    // the stock buffer, which still holds the record that could not be written.
    if (failure.kind == Failure::Kind::Retry)
        failure = {Failure::Kind::StockUpdate, platform::data::makeFileError(platform::data::RecordChanged), FileMessage::UpdateError,
                   work.stock.name(), {}, work.stock.record().text(u"EAN")};
    if (!failure && work.buyBackNotice.isEmpty())
        return result;
    // Everything is captured by value, because held messages can run after this function has
    // returned and its Work is gone.
    if (failure)
        result.messages.addEnding([failure, traits = work.traits, window = context.window] {
            return reportPostingFailure(failure, traits, window);
        });
    else
        result.messages.add(platform::Message{QStringLiteral(" OBVESTILO"), work.buyBackNotice,
                                              platform::MessageIcon::Information, {}, 1, context.window});
    // Messages wait only when the caller both has a transaction open and has asked to hold them,
    // so that no box keeps its locks waiting for an answer. The exchange empties the list, so
    // messages shown here are not shown again.
    if (!(joined && holdMessages_))
        result.ended = std::exchange(result.messages, {}).run();
    return result;
}

// Deletes a whole note in one transaction: first each line with its stock given back, then the
// header in the DOKUMENT buffer. If one line fails, the note and its stock stay as they were.
PostingResult KnjizenjeZaloge::deleteDocument(PostingVariant variant, const PostingContext& context)
{
    if (!open())
        return {PostingOutcome::TransactionFailed};
    Work work(data_, variant, context, namesProduct_);
    FileAccess& header = *data_.file(u"DOKUMENT");
    const FileAccess::SavedBuffer savedHeader = header.saveBuffer();
    const FileAccess::SavedBuffer savedLine = work.line.saveBuffer();
    const bool joined = data_.inTransaction();
    Failure failure;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        DataContext::Transaction tx(data_);
        if (!tx.ok()) {
            failure = {Failure::Kind::Begin, tx.error(), FileMessage::DeleteError, header.name()};
            break;
        }
        // A lambda, so that each early return reaches the one place below that commits or rolls
        // back.
        failure = [&]() -> Failure {
            const Status s = header.reget(Report::Quiet);
            if (s == Status::NotFound)
                return {Failure::Kind::LineGone, header.lastError(), FileMessage::RecordChanged, header.name()};
            if (s != Status::Ok)
                return Work::fail(Failure::Kind::LineWrite, header, FileMessage::RetrievalError);
            // As with a single line, a header changed since the caller read it is not deleted.
            if (header.saveBuffer().version != savedHeader.version)
                return {Failure::Kind::LineChanged, header.lastError(), FileMessage::RecordChanged, header.name()};
            // One check serves the whole note; postLine is told below that it has been done.
            if (Failure f = work.checkHeader(header.record()))
                return f;
            // The lines, each with its stock given back.
            std::vector<Record> all;
            // The lines are gathered before the first is deleted, because the buy-back booking
            // inside postLine sets its own range on this same file and would break a loop still
            // running over it.
            work.lines.record().clear();
            for (const char16_t* f : kIdentity)
                work.lines.record().set(f, header.record().value(f));
            if (work.lines.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5) != Status::Ok)
                return Work::fail(Failure::Kind::LineWrite, work.lines, FileMessage::RetrievalError);
            Status n;
            while ((n = work.lines.next(Report::Quiet)) == Status::Ok)
                all.push_back(work.lines.record());
            if (n != Status::NotFound)
                return Work::fail(Failure::Kind::LineWrite, work.lines, FileMessage::RetrievalError);
            for (const Record& l : all) {
                Record& target = work.line.record();
                target.clear();
                for (const char16_t* f : kIdentity)
                    target.set(f, l.value(f));
                target.set(u"POSTAVKADOKUMENTA", l.value(u"POSTAVKADOKUMENTA"));
                // Read through DOKPROME so that the buffer holds a version of its own; postLine
                // compares that version and then deletes this record.
                if (work.line.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok)
                    return Work::fail(Failure::Kind::LineWrite, work.line, FileMessage::RetrievalError);
                if (Failure f = work.postLine(PostingRequest::Delete, work.line.saveBuffer(), true))
                    return f;
            }
            // reget replaced the buffer, so the header as the caller had it is put back before it
            // is removed.
            header.restoreBuffer(savedHeader);
            if (data_.relations(u"DOKUMENT")->remove(platform::data::Confirm::No,
                                                      platform::data::OnDeleteFailure::Return) != Status::Ok)
                return {Failure::Kind::LineWriteShown};
            return {};
        }();
        if (!failure) {
            if (tx.commit())
                break;
            failure = {Failure::Kind::Commit, tx.error(), FileMessage::DeleteError, header.name()};
        } else {
            tx.rollback();
        }
        // Both buffers return to the caller's state, whether another attempt follows or not.
        header.restoreBuffer(savedHeader);
        work.line.restoreBuffer(savedLine);
        if (failure.kind != Failure::Kind::Retry || joined)
            break;
    }
    PostingResult result{outcomeFor(failure)};
    if (failure) {
        if (failure.kind == Failure::Kind::Retry)
            failure = {Failure::Kind::StockUpdate, platform::data::makeFileError(platform::data::RecordChanged), FileMessage::UpdateError,
                       work.stock.name(), {}, work.stock.record().text(u"EAN")};
        // Shown at once, even inside the caller's transaction: holdMessages_ plays no part in this
        // path. A buy-back notice is not shown here either.
        result.ended = reportPostingFailure(failure, work.traits, context.window);
    }
    return result;
}

// Copies lines one at a time through post(), so each has its own transaction unless the caller has
// opened one around them. The first failure ends the run; lines posted before it are undone only
// if the caller rolls back a transaction of its own.
CopyResult KnjizenjeZaloge::copyLines(const DocumentId& from, const DocumentId& to, PostingVariant variant,
                                      const PostingContext& context, platform::DayNumber lineDate)
{
    CopyResult result;
    if (!open()) {
        result.last = {PostingOutcome::TransactionFailed};
        return result;
    }
    FileAccess& source = *data_.file(u"ADOKPROME");
    FileAccess& line = *data_.file(u"DOKPROME");
    // The source's lines first: the new lines may be of the same note's kind.
    std::vector<Record> all;
    // Reads all source lines into memory before posting, which also frees the ADOKPROME buffer and
    // range for other use.
    source.record().clear();
    from.setInto(source.record());
    if (source.setRange(u"ADOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok) {
        while (source.next(Report::Quiet) == Status::Ok)
            all.push_back(source.record());
    }
    for (const Record& l : all) {
        Record& target = line.record();
        target.clear();
        // Copies by slot position, not by name, so both files must have the same layout.
        for (int slot = 0; slot < int(target.layout().slotList().size()); ++slot)
            target.setAt(slot, l.at(slot));
        // Must follow the slot copy, which has just brought in the source note's identity.
        to.setInto(target);
        if (lineDate > 0)
            target.setInteger(u"DATUMDOKUMENTA", lineDate);
        // A quantity of 4 becomes -4, so with sign -1 the stock gets 4 back. The line number is
        // cleared because this variant does not keep it and adds the line through insert.
        if (variant == PostingVariant::CancellingNote) {
            target.setDecimal(u"KOLICINA", -l.decimal(u"KOLICINA"));
            target.setInteger(u"POSTAVKADOKUMENTA", 0);
        }
        // The copied cost does not survive for goods in a variant that stores the average:
        // postLine prices the line anew from the present stock.
        const PostingResult r = post(PostingRequest::Add, variant, context);
        if (!r.ok()) {
            result.last = r;
            // The number of the line in the source note, which can differ from the number in the
            // new one.
            result.failedLine = l.integer(u"POSTAVKADOKUMENTA");
            return result;
        }
        ++result.posted;
    }
    return result;
}

}  // namespace stock
