/*
 * Works out the FIFO card of each product and stores it in FifoTmp. prepare reads the lines of one
 * warehouse in key order and groups them by product, fifoCardOf runs each group through a Ledger
 * of its own, and the rows are written in a single transaction at the end. Reading, calculating
 * and writing are separate stages, with the groups and finished cards held in memory between them.
 * A Ledger depends on the order of its calls: the purchased layers go in first, then decreases and
 * increases follow in line order.
 */
#include "stock/fifocard.h"

#include <algorithm>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "products/reportframe.h"
#include "shell/documentmarks.h"
#include "stock/stockrules.h"

namespace stock {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::report::PassControl;
using platform::report::PassOutcome;

namespace fifocard {

// Stock that came in at one date and price. `received` stays as entered and only `taken` moves,
// between 0 and `received`, so left() is what later issues can still draw.
struct Layer {
    platform::DayNumber date = 0;
    Decimal price;
    Decimal received;
    Decimal taken;
    Decimal left() const { return received - taken; }
};

// A write-off of one issue from one layer; layer -1: the shortfall of the issue.
struct Taking {
    int layer = -1;
    Decimal quantity;
    platform::DayNumber date = 0;  // the issue's, for a shortfall
};

// Keeps the layers and, as a stack with the newest at the back, what was taken from them. The
// takings that name a layer add up to its `taken`, so the two must change together. Shortfalls sit
// in the same stack, which lets increase() undo them in turn.
class Ledger {
public:
    void layer(platform::DayNumber date, const Decimal& price, const Decimal& quantity)
    {
        layers_.push_back({date, price, quantity, Decimal()});
    }

    void decrease(platform::DayNumber date, Decimal quantity)
    {
        // With layers of 10 and 5, a decrease of 12 takes 10 from the first and 2 from the second.
        // A further decrease of 6 finds 3 left in the second, takes them, and records the other 3
        // as a shortfall.
        while (quantity > Decimal()) {
            // The cursor only moves forward here; increase() is what sets it back when a layer
            // gets stock again.
            while (cursor_ < layers_.size() && !(layers_[cursor_].left() > Decimal()))
                ++cursor_;
            if (cursor_ == layers_.size())
                break;
            Layer& l = layers_[cursor_];
            const Decimal take = std::min(l.left(), quantity);
            l.taken += take;
            takings_.push_back({int(cursor_), take, 0});
            quantity -= take;
        }
        if (quantity > Decimal())
            takings_.push_back({-1, quantity, date});
    }

    // Undoes the newest takings; what they do not cover is a layer of its own.
    void increase(platform::DayNumber date, const Decimal& price, Decimal quantity)
    {
        // After the example in decrease(), an increase of 4 first clears the shortfall of 3, then
        // gives 1 back to the second layer: its newest taking drops from 3 to 2 and its `taken`
        // from 5 to 4. The stock left is 1, as 15 - 18 + 4 says.
        while (quantity > Decimal() && !takings_.empty()) {
            Taking& t = takings_.back();
            const Decimal back = std::min(t.quantity, quantity);
            t.quantity -= back;
            quantity -= back;
            if (t.layer >= 0) {
                layers_[std::size_t(t.layer)].taken -= back;
                // Without this step back, the cursor would stay past the refilled layer and the
                // next decrease would record a shortfall although stock is there.
                cursor_ = std::min(cursor_, std::size_t(t.layer));
            }
            // An emptied taking has to go: left at the back it would give back 0 on each turn and
            // the loop would not end. One only partly undone stays, with its reduced quantity.
            if (t.quantity.isZero())
                takings_.pop_back();
        }
        // The new layer goes behind the others, whatever its date. A cursor that stood at the end
        // now points at it, so later decreases find it.
        if (quantity > Decimal())
            layer(date, price, quantity);
    }

    std::vector<FifoRow> rows() const
    {
        std::vector<FifoRow> out;
        out.reserve(layers_.size() + takings_.size());
        // One row per layer, used-up ones included. Values are rounded row by row, so a total of
        // rows can differ slightly from a value worked out on the summed quantity.
        for (const Layer& l : layers_) {
            FifoRow r;
            r.datum = l.date;
            r.cenaPrejem = l.price;
            r.kolicinaPrejem = l.received;
            r.kolicinaIzdaja = l.taken;
            r.zaloga = l.left();
            r.vrednostZaloge = (r.zaloga * l.price).rounded(2);
            r.status = l.left() > Decimal() ? kLayerHolding : kLayerUsedUp;
            out.push_back(r);
        }
        for (const Taking& t : takings_) {
            FifoRow r;
            if (t.layer < 0) {
                r.datum = t.date;
                r.kolicinaIzdaja = t.quantity;
                // Negative, so that the `zaloga` of layer and shortfall rows together gives the
                // product's stock: layers of 10 and 5 against issues of 18 leave 0 + 0 - 3 = -3.
                r.zaloga = -t.quantity;
                r.status = kShortfall;
            } else {
                // A write-off row repeats the quantity taken as both `kolicinaPrejem` and
                // `zaloga`, with the layer's date and price. It describes stock already gone, so
                // it must stay out of a sum of what is left.
                const Layer& l = layers_[std::size_t(t.layer)];
                r.datum = l.date;
                r.cenaPrejem = l.price;
                r.kolicinaPrejem = t.quantity;
                r.zaloga = t.quantity;
                r.vrednostZaloge = (t.quantity * l.price).rounded(2);
                r.status = kWriteOff;
            }
            out.push_back(r);
        }
        return out;
    }

private:
    std::vector<Layer> layers_;
    std::vector<Taking> takings_;
    std::size_t cursor_ = 0;  // every layer before it is used up
};

struct ProductLines {
    QString ean;
    std::vector<FifoLine> lines;
};

// The fields the card reads of a line and writes of a row, found in their records once:
// a pass over many lines and rows looks no name up for each.
using Field = platform::data::FieldSlot;

struct LineFields {
    Field oznaka, promet, vrsta, kolicina, ean, datum, cena, popust;
    explicit LineFields(const Record& r)
        : oznaka(r, u"OZNAKADOKUMENTA"), promet(r, u"PROMETNAZALOGO"), vrsta(r, u"VRSTAPRODAJE"),
          kolicina(r, u"KOLICINA"), ean(r, u"EAN"), datum(r, u"DATUMDOKUMENTA"), cena(r, u"NABAVNACENA"),
          popust(r, u"POPUSTIRABATI")
    {
    }
    // The slots prepare() has read at each step. A field added to this struct must be added to
    // this list too, or its value would not be read from the lines; a slot below 0 is left out.
    std::vector<int> wanted() const
    {
        std::vector<int> out;
        for (const Field* f : {&oznaka, &promet, &vrsta, &kolicina, &ean, &datum, &cena, &popust})
            if (f->slot() >= 0)
                out.push_back(f->slot());
        return out;
    }
};

struct RowFields {
    Field enota, ean, datum, cenaPrejem, kolicinaPrejem, kolicinaIzdaja, vrednostZaloge, zaloga, status;
    explicit RowFields(const Record& r)
        : enota(r, u"ENOTA"), ean(r, u"EAN"), datum(r, u"DATUM"), cenaPrejem(r, u"CENAPREJEM"),
          kolicinaPrejem(r, u"KOLICINAPREJEM"), kolicinaIzdaja(r, u"KOLICINAIZDAJA"),
          vrednostZaloge(r, u"VREDNOSTZALOGE"), zaloga(r, u"ZALOGA"), status(r, u"STATUSRAZKNJIZBE")
    {
    }
};

void showStoreError(const QString& file, const platform::data::FileError& e)
{
    platform::showMessage(QStringLiteral(" NAPAKA"), QStringLiteral("%1|%2 - %3").arg(file).arg(e.code).arg(e.text),
                          platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
}

PassOutcome prepare(PassControl& control)
{
    const products::PassFiles files(control.data(), {u"DOKPROME", u"FifoTmp"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& lines = files[0];
    FileAccess& card = files[1];
    const std::uint16_t enota = std::uint16_t(control.values().value(fifokey::Enota).toUInt());
    const QString salesType = control.values().value(fifokey::VrstaProdaje).toString();

    // The lines of the warehouse, product by product.
    control.setUserText(QStringLiteral("Priprava nabave"));
    std::vector<ProductLines> products;
    // Only the fields the card takes are read of each line.
    const LineFields field(lines.record());
    lines.setStepSlots(field.wanted());
    lines.record().clear();
    lines.record().setInteger(u"ENOTA", enota);
    // Only the warehouse is fixed, the first component of the key. Within it the key runs product
    // by product, and the grouping below relies on that.
    Status read = lines.setRange(u"DOKPROME:ARTIKELDATUM", 1);
    const qint64 total = lines.records().value_or(0);
    qint64 done = 0;
    // `read` keeps the status that ended the loop, or that of a failed setRange, which skips the
    // loop. NotFound, the end of the range, is the only one that lets the pass go on.
    while (read == Status::Ok && (read = lines.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        control.progress(++done, total);
        const Record& l = lines.record();
        const QString mark = field.oznaka.text(l);
        const QString sign = field.promet.text(l);
        if ((mark != shell::marks::kReceipt && mark != shell::marks::kDeliveryNote) ||
            (sign != shell::signs::kIn && sign != shell::signs::kOut) ||
            !fifoTakesSalesType(salesType, field.vrsta.text(l)))
            continue;
        const Decimal quantity = field.kolicina.decimal(l);
        if (quantity.isZero())
            continue;
        QString ean = field.ean.text(l);
        // Comparing with the last product is enough, as the lines of one product are adjacent. The
        // product is entered only after the filters above, so one without a usable line gets no
        // card.
        if (products.empty() || products.back().ean != ean)
            products.push_back({std::move(ean), {}});
        FifoLine f;
        f.date = platform::DayNumber(field.datum.integer(l));
        // The sign of the quantity counts as well as the stock sign: an outgoing line of -3
        // becomes a change of +3 and is treated as an increase.
        f.change = sign == shell::signs::kIn ? quantity : -quantity;
        f.purchasing = mark == shell::marks::kReceipt;
        const Decimal price = field.cena.decimal(l);
        // Only a receipt's price has its discounts taken off; a delivery note's stored cost is
        // used as it stands. Rounding comes last, after the discounts.
        f.price = (f.purchasing ? netCost(price, field.popust.decimal(l)) : price).rounded(4);
        products.back().lines.push_back(f);
    }
    if (read != Status::NotFound)
        return PassOutcome::Failed;  // shown by the file layer

    // The write-off, product by product.
    control.setUserText(QStringLiteral("Priprava izdaje"));
    std::vector<std::vector<FifoRow>> cards;
    cards.reserve(products.size());
    std::int64_t shortfalls = 0;
    for (std::size_t p = 0; p < products.size(); ++p) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        control.progress(qint64(p + 1), qint64(products.size()));
        cards.push_back(fifoCardOf(products[p].lines));
        // Counts products, not rows: a product with three shortfalls adds 1.
        if (std::any_of(cards.back().begin(), cards.back().end(),
                        [](const FifoRow& r) { return r.status == kShortfall; }))
            ++shortfalls;
    }

    control.setUserText(QStringLiteral("Združitev"));
    // Begun only now, so that reading and calculating do not hold a transaction open; a cancel
    // before this point has written nothing, one in the loop below has to roll back.
    DataContext::Transaction tx(control.data());
    if (!tx.ok()) {
        showStoreError(QStringLiteral("FifoTmp"), tx.error());
        return PassOutcome::Failed;
    }
    if (card.emptyFile() != Status::Ok) {
        showStoreError(QStringLiteral("FifoTmp"), card.lastError());
        return PassOutcome::Failed;
    }
    // Every row sets the same fields, the others stay blank: the record is cleared once,
    // its warehouse set once and its product once per product (adding leaves it as it is).
    Record& c = card.record();
    const RowFields column(c);
    c.clear();
    column.enota.set(c, std::int64_t{enota});
    // `cards` was filled in step with `products`, so one index serves both.
    for (std::size_t p = 0; p < products.size(); ++p) {
        if (control.cancelled()) {
            tx.rollback();
            return PassOutcome::Cancelled;
        }
        control.progress(qint64(p + 1), qint64(products.size()));
        column.ean.set(c, products[p].ean);
        for (const FifoRow& r : cards[p]) {
            column.datum.set(c, std::int64_t{r.datum});
            column.cenaPrejem.set(c, r.cenaPrejem);
            column.kolicinaPrejem.set(c, r.kolicinaPrejem);
            column.kolicinaIzdaja.set(c, r.kolicinaIzdaja);
            column.vrednostZaloge.set(c, r.vrednostZaloge);
            column.zaloga.set(c, r.zaloga);
            column.status.set(c, std::int64_t{r.status});
            if (card.add() != Status::Ok) {
                showStoreError(QStringLiteral("FifoTmp"), card.lastError());
                return PassOutcome::Failed;
            }
        }
    }
    if (!tx.commit()) {
        showStoreError(QStringLiteral("FifoTmp"), tx.error());
        return PassOutcome::Failed;
    }
    // Shown after the commit, so the transaction is not kept open while the user reads the
    // message.
    if (shortfalls > 0)
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Število izdelkov z izdajo brez zaloge: %1").arg(shortfalls),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
    return PassOutcome::Completed;
}

}  // namespace fifocard

std::vector<FifoRow> fifoCardOf(const std::vector<FifoLine>& lines)
{
    fifocard::Ledger ledger;
    // Layers first, in line order: an issue takes from a layer whatever their dates.
    for (const FifoLine& l : lines)
        if (l.purchasing && l.change > Decimal())
            ledger.layer(l.date, l.price, l.change);
    // Positive purchasing lines are already layers and match neither branch, otherwise they would
    // count twice. A negative purchasing line is written off like an issue. Because the layers
    // came first, an issue of 5 dated before a receipt of 5 uses that receipt and leaves no
    // shortfall.
    for (const FifoLine& l : lines) {
        if (l.change < Decimal())
            ledger.decrease(l.date, -l.change);
        else if (!l.purchasing && l.change > Decimal())
            ledger.increase(l.date, l.price, l.change);
    }
    return ledger.rows();
}

bool fifoTakesSalesType(const QString& warehouseType, const QString& lineType)
{
    // Any other type, also the blank one startFifoCard passes for a warehouse without a record,
    // lets every line through.
    if (warehouseType == u"M" || warehouseType == u"V")
        return lineType == warehouseType;
    return true;
}

platform::report::ProcessProcedure procesFIFO()
{
    return {kProcesFIFO, platform::report::ProgressTexts::process(QStringLiteral("Priprava nabave")),
            fifocard::prepare};
}

}  // namespace stock
