/*
 * Recomputes a warehouse's stock records from its stored document lines, for one product or for
 * the whole product file. run() first looks at a product by reading alone; when something differs,
 * the product is replayed again in a transaction of its own, which writes the changed line costs
 * and the stock record. The replay folds the lines over an emptied record with stockMove and
 * applyMoves, the step live posting uses, so a change to those two changes both. Run carries the
 * file buffers, the options and the current product's flags between these steps. Products already
 * committed stay written when a later one fails or the run is cancelled.
 */
#include "stock/stockrebuild.h"

#include <array>
#include <optional>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "stock/stockposting.h"
#include "stock/stockrules.h"

namespace stock {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::codeAndText;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

// The rebuild's own names, apart from those of the folder's other sources.
namespace rebuilding {

// The month arrays have more slots than there are months: rebuild() gives slots 13 to 15 no
// turnover, only the closing balance.
constexpr int kSlots = 15;
constexpr int kMonths = 12;

// Builds the name of one array element, counted from 1: the field ZALOGAMESECA with month 3 gives
// "ZALOGAMESECA[3]".
QString slot(const char16_t* field, int month)
{
    return QStringLiteral("%1[%2]").arg(QString::fromUtf16(field)).arg(month);
}

// A cost is rounded to these places before it is compared with the stored one; otherwise a longer
// fraction would differ from its stored form again at the next run and the line would be rewritten
// for nothing.
constexpr int kLinePlaces = 6;  // DOKPROME's prices

// The slots of the stock record's month arrays, and of every field the rebuild gives it.
struct MonthSlots {
    // Position 0 in each of these holds the slot of month 1.
    std::vector<int> inQuantity, inValue, outQuantity, outValue, quantity, value;
    // The list writeRecord() compares and copies. A field that the rebuild computes but that is
    // left out here would never reach the stored record.
    std::vector<int> all;
};

// A decimal slot as the record holds it (normalized to its field's places).
Decimal decimalAt(const Record& record, int at)
{
    // A slot that holds something other than a decimal counts as 0.
    const Decimal* d = std::get_if<Decimal>(&record.at(at));
    return d ? *d : Decimal();
}

// Looks the slot numbers up by name once and keeps them for the life of the program. Later calls
// ignore their argument, so callers may pass only records with the layout of ZALOGA.
const MonthSlots& monthSlots(const Record& stock)
{
    static const MonthSlots cached = [&stock] {
        MonthSlots s;
        auto of = [&stock](const char16_t* name, std::vector<int>& into) {
            for (int m = 1; m <= kSlots; ++m)
                into.push_back(stock.slotOf(slot(name, m)));
        };
        of(u"PROMETMESECAKOLICINANABAVA", s.inQuantity);
        of(u"PROMETMESECAVREDNOSTNABAVA", s.inValue);
        of(u"PROMETMESECAKOLICINAIZDAJA", s.outQuantity);
        of(u"PROMETMESECAVREDNOSTIZDAJA", s.outValue);
        of(u"ZALOGAMESECA", s.quantity);
        of(u"ZALOGAVREDNOSTMESEC", s.value);
        // The three totals are no month arrays, so they are added by name before the arrays are
        // appended.
        s.all = {stock.slotOf(u"ZALOGA"), stock.slotOf(u"VREDNOSTZALOGE"), stock.slotOf(u"ZADNJANABCENA")};
        for (const auto* v : {&s.inQuantity, &s.inValue, &s.outQuantity, &s.outValue, &s.quantity, &s.value})
            s.all.insert(s.all.end(), v->begin(), v->end());
        return s;
    }();
    return cached;
}

// A message to show once the product's transaction has ended.
struct Failure {
    QString title;
    QString text;
    bool shown = false;  // the layer showed its own
};

// The state of one run. The record buffers of the files are shared by the methods: each clears and
// fills the buffer it needs, so nothing may be expected to survive in one across a call. Lines are
// read through one access and written through another, which keeps the range being read apart from
// the fetches that writing needs.
struct Run {
    DataContext& data;
    const RebuildOptions& options;
    const RebuildHooks& hooks;
    RebuildResult& result;
    FileAccess& products;
    FileAccess& lines;  // DOKPROME: the lines written
    FileAccess& reader;   // ADOKPROME: the lines read
    FileAccess& stock;
    FileAccess& units;
    // 0 stands for no closed period; every average-costed line may then be re-costed.
    platform::DayNumber closedTo = 0;
    // This count and recordWritten belong to the product in hand; product() resets them and adds
    // them to the result only after its commit.
    std::int64_t linesWritten = 0;
    bool recordWritten = false;
    // Only finds out whether the product needs anything written (needsWork); writes nothing.
    bool dryRun = false;
    // Meaningful only after look() has returned without a failure.
    bool needsWork = false;

    // The context must know all five names, since the pointers it returns are dereferenced here;
    // the files themselves are opened later by open().
    Run(DataContext& d, const RebuildOptions& o, const RebuildHooks& h, RebuildResult& r)
        : data(d),
          options(o),
          hooks(h),
          result(r),
          products(*d.file(u"ARTIKLI")),
          lines(*d.file(u"DOKPROME")),
          reader(*d.file(u"ADOKPROME")),
          stock(*d.file(u"ZALOGA")),
          units(*d.file(u"SFENOTE"))
    {
    }

    // Ends a dry run at the first difference found. It returns no failure, so the caller can tell
    // "needs writing" from "nothing to do" only by needsWork.
    std::optional<Failure> needWork()
    {
        needsWork = true;
        return std::nullopt;
    }

    // Stops at the first file that does not open. The files opened before it stay open, so run()
    // calls close() after a false as well.
    bool open()
    {
        for (FileAccess* f : {&products, &lines, &reader, &stock, &units})
            if (f->open() != Status::Ok)
                return false;
        return true;
    }

    void close()
    {
        for (FileAccess* f : {&products, &lines, &reader, &stock, &units})
            (void)f->close(Report::Quiet);
    }

    // The lines of the product in the warehouse, in DOKPROME:ARTIKELDATUM order.
    std::optional<std::vector<Record>> readLines(const QString& ean)
    {
        // The lines are collected before any is replayed, so the later updates of lines cannot
        // shift the range while it is being read.
        std::vector<Record> all;
        reader.record().clear();
        reader.record().setInteger(u"ENOTA", options.enota);
        reader.record().setText(u"EAN", ean);
        // The 2 limits the range to the two key fields filled above, warehouse and product; within
        // them the index gives the order the replay depends on.
        if (reader.setRange(u"ADOKPROME:ARTIKELDATUM", 2) != Status::Ok)
            return std::nullopt;
        Status s;
        while ((s = reader.next(Report::Quiet)) == Status::Ok)
            all.push_back(reader.record());
        // NotFound is the normal end of the range. After any other status the lines read so far
        // are dropped, because a replay of only some of them would give wrong figures.
        if (s != Status::NotFound)
            return std::nullopt;
        return all;
    }

    Failure readFailure(const FileAccess& f) const
    {
        return {QString(), QStringLiteral("Napaka pri branju %1|%2").arg(f.name(), codeAndText(f.lastError()))};
    }

    // A service of the warehouse without the box: its record, when there is one, is set
    // to quantity, value and price 0; none is made.
    std::optional<Failure> zeroService(const QString& ean, const Record& product)
    {
        stock.record().clear();
        stock.record().setInteger(u"ENOTA", options.enota);
        stock.record().setText(u"EAN", ean);
        const Status s = stock.fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
        if (s == Status::NotFound)
            return std::nullopt;
        // Taken before any further call on the file; when the fetch succeeded, it is replaced
        // below by the error of the update.
        FileError error = stock.lastError();
        if (s == Status::Ok) {
            Record& z = stock.record();
            // A record already at 0 is left alone, so a repeated run writes nothing for it. The
            // month arrays are neither looked at nor changed here.
            if (z.decimal(u"ZALOGA").isZero() && z.decimal(u"VREDNOSTZALOGE").isZero() &&
                z.decimal(u"ZADNJANABCENA").isZero())
                return std::nullopt;
            if (dryRun)
                return needWork();
            z.setDecimal(u"ZALOGA", Decimal());
            z.setDecimal(u"VREDNOSTZALOGE", Decimal());
            z.setDecimal(u"ZADNJANABCENA", Decimal());
            if (stock.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) == Status::Ok) {
                recordWritten = true;
                return std::nullopt;
            }
            error = stock.lastError();
        }
        return Failure{QStringLiteral("NAPAKA ! "),
                       QStringLiteral(" Za storitev : %1 - %2 ni mogoče zalogo postaviti na 0 ! || Oznaka napake: %3")
                           .arg(ean.leftJustified(13, u' ', true),
                                product.text(u"KRATEKNAZIV").leftJustified(20, u' ', true), codeAndText(error))};
    }

    // The replay of the product's lines and the writing of what changed.
    std::optional<Failure> rebuild(const QString& ean, const Record& product)
    {
        std::optional<std::vector<Record>> all = readLines(ean);
        if (!all)
            return readFailure(reader);
        // Called only in the pass that writes, inside its transaction, so once per product and not
        // during the look before it.
        if (hooks.linesRead && !dryRun)
            hooks.linesRead(ean);

        // Only the field layout of the stock buffer is wanted; its contents are cleared and the
        // stored figures play no part in the replay. With no line that moved stock, the figures
        // stay empty and writeRecord() sets an existing record to 0.
        Record figures = stock.record();
        figures.clear();
        bool started = false;
        std::array<Decimal, kMonths + 1> inQuantity, inValue, outQuantity, outValue;
        for (Record& l : *all) {
            if (!movedStock(l))
                continue;  // an order's or a pro-forma's line: neither replayed nor re-costed
            const PostingVariant variant = postedVariant(l);
            const int sign = signOf(l.text(u"PROMETNAZALOGO"));
            // The starting last purchase price depends on the first line that moved stock and on
            // its variant, as when a posting meets a missing record. Skipped lines must not set
            // it.
            if (!started) {
                figures.setDecimal(u"ZADNJANABCENA", newRecordLastPrice(l, variant));
                started = true;
            }
            const platform::DayNumber date = l.day(u"DATUMDOKUMENTA");
            // The closed-to day itself is closed: with a period closed to 31 January, a line of
            // that day keeps its stored cost and one of 1 February is costed anew, unless the
            // option includes closed months. Lines at the net purchase price are never re-costed.
            const bool recost =
                costsAtAverage(variant) && (options.tudiZakljuceneMesece || closedTo <= 0 || date > closedTo);
            // The order matters, since each cost comes from the figures left by the lines before.
            // Receipts of 10 at 2.00 and 10 at 3.00 leave quantity 20 and value 50; an issue of 4
            // then moves at 2.50, value 10, and leaves 16 and 40.
            const StockMove move = stockMove(figures, l, variant, sign, recost ? Costing::Now : Costing::Stored);
            applyMoves(figures, {&move}, move.lastPrice);
            if (recost) {
                // The line's cost (and an own-consumption line's sale prices) as stored.
                const Decimal cost = move.cost.rounded(kLinePlaces);
                // Own consumption is recognised by the document kind in the options, where 0 turns
                // this off, and only on lines that take stock out.
                const bool ownUse =
                    options.vrstaPrometaLP != 0 && l.integer(u"VRSTAPROMETA") == options.vrstaPrometaLP && sign < 0;
                // The sale price with tax follows from the cost: cost 2.50 at a rate of 22 gives
                // 2.50 x 1.22 = 3.05.
                const Decimal withVat =
                    ownUse ? (cost * (Decimal(1) + l.decimal(u"STOPNJADDV") / Decimal(100))).rounded(kLinePlaces)
                           : Decimal();
                // Sale prices are compared only on own-consumption lines; on other lines they are
                // left as they were given.
                const bool differs = l.decimal(u"NABAVNACENA") != cost ||
                                     (ownUse && (l.decimal(u"PRODAJNACENABREZDDV") != cost ||
                                                 l.decimal(u"PRODAJNACENAZDDV") != withVat));
                if (differs && dryRun)
                    return needWork();
                if (differs) {
                    Record changed = l;
                    changed.setDecimal(u"NABAVNACENA", cost);
                    if (ownUse) {
                        changed.setDecimal(u"PRODAJNACENABREZDDV", cost);
                        changed.setDecimal(u"PRODAJNACENAZDDV", withVat);
                    }
                    // The stored line is fetched again into the writing buffer and receives just
                    // the three price fields, so its other fields go back as stored.
                    if (fetchStoredLine(lines, l) != Status::Ok)
                        return readFailure(lines);
                    for (const char16_t* f : {u"NABAVNACENA", u"PRODAJNACENABREZDDV", u"PRODAJNACENAZDDV"})
                        lines.record().set(f, changed.value(f));
                    if (lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
                        return Failure{QString(),
                                       QStringLiteral("Napaka PUT DOKPROME %1").arg(lines.lastError().errorText())};
                    ++linesWritten;
                }
            }
            // A line without a date has already moved the quantity and value above but enters no
            // month.
            const int month = date > 0 ? platform::monthOf(date) : 0;
            if (month >= 1 && month <= kMonths && sign != 0) {
                auto& q = sign > 0 ? inQuantity : outQuantity;
                auto& v = sign > 0 ? inValue : outValue;
                q[std::size_t(month)] += move.quantity;
                v[std::size_t(month)] += move.value;
            }
        }
        const MonthSlots& months = monthSlots(figures);
        Decimal runningQuantity, runningValue;
        for (int m = 1; m <= kSlots; ++m) {
            // Slots above 12 have no turnover; index 0 merely keeps the subscript valid and is not
            // read.
            const std::size_t i = std::size_t(m <= kMonths ? m : 0);
            const std::size_t at = std::size_t(m - 1);
            const bool turnover = m <= kMonths;
            figures.setAt(months.inQuantity[at], Value(turnover ? inQuantity[i] : Decimal()));
            figures.setAt(months.inValue[at], Value(turnover ? inValue[i] : Decimal()));
            figures.setAt(months.outQuantity[at], Value(turnover ? outQuantity[i] : Decimal()));
            figures.setAt(months.outValue[at], Value(turnover ? outValue[i] : Decimal()));
            if (turnover) {
                // The balance is summed from the slots as just stored, not from the unrounded
                // sums, so each month's balance agrees with the turnover the record shows. With 10
                // in during January and 4 out during March, slots 1 and 2 hold 10 and slots 3 to
                // 15 hold 6.
                runningQuantity += decimalAt(figures, months.inQuantity[at]) - decimalAt(figures, months.outQuantity[at]);
                runningValue += decimalAt(figures, months.inValue[at]) - decimalAt(figures, months.outValue[at]);
            }
            figures.setAt(months.quantity[at], Value(runningQuantity));
            figures.setAt(months.value[at], Value(runningValue));
        }
        return writeRecord(ean, product, figures);
    }

    // Compares the replayed figures with the stored record slot by slot and writes only when one
    // differs. Fields outside the list keep what an existing record holds.
    std::optional<Failure> writeRecord(const QString& ean, const Record& product, const Record& figures)
    {
        stock.record().clear();
        stock.record().setInteger(u"ENOTA", options.enota);
        stock.record().setText(u"EAN", ean);
        const Status s = stock.fetch(u"ZALOGA:ENOTAKLJUC", Report::Quiet);
        if (s != Status::Ok && s != Status::NotFound)
            return readFailure(stock);
        Record& z = stock.record();
        bool changes = false;
        for (int at : monthSlots(figures).all)
            if (!(z.at(at) == figures.at(at))) {
                changes = true;
                z.setAt(at, figures.at(at));
            }
        if (changes && dryRun)
            return needWork();
        if (s == Status::Ok) {
            if (!changes)
                return std::nullopt;
            if (stock.update(platform::data::OnChanged::KeepBuffer, Report::Quiet) != Status::Ok)
                return Failure{QString(), QStringLiteral("Ne morem popraviti zaloge")};
        } else {
            if (!changes)
                return std::nullopt;  // every value 0: no record is made
            // A new record needs its key and the catalogue text besides the figures; these are set
            // only here, as an existing record already has its own.
            z.setInteger(u"ENOTA", options.enota);
            z.setText(u"EAN", ean);
            z.setText(u"KATALOG", product.text(u"KATALOG"));
            if (stock.insert(Report::Quiet) != Status::Ok)
                return Failure{QString(), QStringLiteral("Ne morem zapisati zaloge")};
        }
        recordWritten = true;
        return std::nullopt;
    }

    // Whether the product needs anything written, found by reading alone (inside a
    // consistent read of the caller's); a read failure as the product's own.
    std::optional<Failure> look(const Record& p)
    {
        const QString ean = p.text(u"EAN");
        const bool service = p.text(u"VRSTAIZDELKA") == u"S" && !options.tudiStoritve;
        // The flag is cleared again before returning, since product() runs the same methods and
        // must write.
        dryRun = true;
        needsWork = false;
        std::optional<Failure> f = service ? zeroService(ean, p) : rebuild(ean, p);
        dryRun = false;
        return f;
    }

    // One product: replayed and written in one transaction.
    std::optional<Failure> product(const Record& p)
    {
        const QString ean = p.text(u"EAN");
        const bool service = p.text(u"VRSTAIZDELKA") == u"S" && !options.tudiStoritve;
        linesWritten = 0;
        recordWritten = false;
        std::optional<Failure> failure;
        {
            // The inner block ends the transaction before the counts are added and before run()
            // can show a message.
            DataContext::Transaction tx(data);
            if (!tx.ok())
                return Failure{QString(),
                               QStringLiteral("Napaka pri začetku zapisovanja|%1").arg(codeAndText(tx.error()))};
            // Nothing is carried over from look(): the lines are read and replayed again inside
            // this transaction, so what is written rests on what it reads.
            failure = service ? zeroService(ean, p) : rebuild(ean, p);
            if (failure)
                tx.rollback();
            else if (!tx.commit())
                failure = Failure{QString(), QStringLiteral("Napaka pri zapisovanju|%1").arg(codeAndText(tx.error()))};
        }
        if (!failure) {
            result.linesWritten += linesWritten;
            result.recordsWritten += recordWritten ? 1 : 0;
        }
        return failure;
    }
};

}  // namespace rebuilding

// Runs one product when the options name one, else all of them. Every way out after the files are
// opened closes them, and the result keeps the counts and the last product finished before a
// failure or a cancellation.
RebuildResult RekonstrukcijaZalogIzPrometa::run(const RebuildOptions& options, const RebuildHooks& hooks)
{
    using rebuilding::Failure;
    RebuildResult result;
    rebuilding::Run r(data_, options, hooks, result);
    // Callers end any open read scope before calling this, because the message may wait for the
    // user.
    auto fail = [&](const Failure& f) {
        if (!f.shown)
            platform::showMessage(f.title, f.text, platform::MessageIcon::Warning);
        result.outcome = RebuildOutcome::Failed;
        r.close();
        return result;
    };
    if (!r.open()) {
        result.outcome = RebuildOutcome::Failed;
        r.close();
        return result;
    }
    // The closed-to date is the warehouse's as it stands now.
    r.units.record().clear();
    r.units.record().setInteger(u"ENOTA", options.enota);
    const Status u = r.units.fetch(u"SFENOTE:ENOTAKLJUC", Report::Quiet);
    if (u != Status::Ok && u != Status::NotFound)
        return fail(r.readFailure(r.units));
    // A warehouse without a record has no closed period.
    r.closedTo = u == Status::Ok ? r.units.record().day(u"PROMETZAKLJUCENDODATUMA") : 0;

    const QString wanted = platform::clipped(options.artikel);
    std::vector<Record> selected;
    std::int64_t total = 0;
    if (!wanted.isEmpty()) {
        r.products.record().clear();
        r.products.record().setText(u"EAN", wanted);
        const Status s = r.products.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet);
        // A record whose code is not exactly the one asked for counts as unknown, even though the
        // fetch succeeded.
        if (s == Status::NotFound ||
            (s == Status::Ok && platform::clipped(r.products.record().text(u"EAN")) != wanted)) {
            result.outcome = RebuildOutcome::UnknownProduct;
            r.close();
            return result;
        }
        if (s != Status::Ok)
            return fail(r.readFailure(r.products));
        selected.push_back(r.products.record());
        total = 1;
    } else {
        // Serves only the progress display; when the count cannot be had it is 0 and the run goes
        // on.
        total = r.products.records().value_or(0);
    }

    // The product is counted and remembered only after its transaction has been committed;
    // progress is reported before the work begins.
    auto one = [&](const Record& p, std::int64_t done) -> std::optional<Failure> {
        if (hooks.progress)
            hooks.progress(p.text(u"KRATEKNAZIV"), done, total);
        if (auto f = r.product(p))
            return f;
        ++result.products;
        result.lastProduct = platform::clipped(p.text(u"EAN"));
        result.lastProductName = p.text(u"KRATEKNAZIV");
        return std::nullopt;
    };

    if (!selected.empty()) {
        if (hooks.cancelled && hooks.cancelled()) {
            result.outcome = RebuildOutcome::Cancelled;
            r.close();
            return result;
        }
        const Record& p = selected.front();
        // Stays true when the read scope cannot be started, so the product then goes straight to
        // its transaction.
        bool needed = true;
        {
            DataContext::ReadScope scope(data_);
            if (scope.ok()) {
                if (auto f = r.look(p)) {
                    scope.end();
                    return fail(*f);
                }
                needed = r.needsWork;
            }
        }
        if (!needed) {
            if (hooks.progress)
                hooks.progress(p.text(u"KRATEKNAZIV"), 0, total);
            result.products = 1;
            result.lastProduct = platform::clipped(p.text(u"EAN"));
            result.lastProductName = p.text(u"KRATEKNAZIV");
        } else if (auto f = one(p, 0)) {
            return fail(*f);
        }
    } else {
        // The products in code order, read a batch at a time between the transactions.
        QString after;
        bool first = true;
        std::int64_t done = 0;
        for (;;) {
            std::vector<Record> batch;
            r.products.record().clear();
            r.products.record().setText(u"EAN", after);
            // Later batches start from the code of the last product done, as the files are used
            // for other reads in between.
            if ((first ? r.products.setToStart(u"ARTIKLI:SIFRAKLJUC")
                       : r.products.setPosition(u"ARTIKLI:SIFRAKLJUC")) != Status::Ok)
                return fail(r.readFailure(r.products));
            Status s = Status::Ok;
            // The size is tested before the next read, so no product is read and then dropped when
            // the batch is full. With 1200 products the batches hold 500, 500 and 200, and an
            // empty fourth one ends the loop.
            while (batch.size() < 500 && (s = r.products.next(Report::Quiet)) == Status::Ok) {
                if (!first && r.products.record().text(u"EAN") == after)
                    continue;  // the last one of the batch before
                batch.push_back(r.products.record());
            }
            if (s != Status::Ok && s != Status::NotFound)
                return fail(r.readFailure(r.products));
            if (batch.empty())
                break;
            // Products that need nothing written are found in one consistent read and done
            // without a transaction; the others end it and take their own.
            std::optional<DataContext::ReadScope> scope;
            for (const Record& p : batch) {
                first = false;
                if (hooks.cancelled && hooks.cancelled()) {
                    scope.reset();
                    result.outcome = RebuildOutcome::Cancelled;
                    r.close();
                    return result;
                }
                // One scope serves consecutive products that need nothing; after a product that
                // was written, the next one starts a fresh scope and so sees the data as they are
                // then.
                if (!scope)
                    scope.emplace(data_);
                if (scope->ok()) {
                    if (hooks.progress)
                        hooks.progress(p.text(u"KRATEKNAZIV"), done, total);
                    if (auto f = r.look(p)) {
                        scope.reset();
                        return fail(*f);
                    }
                    if (!r.needsWork) {
                        ++done;
                        ++result.products;
                        result.lastProduct = platform::clipped(p.text(u"EAN"));
                        result.lastProductName = p.text(u"KRATEKNAZIV");
                        after = p.text(u"EAN");
                        continue;
                    }
                }
                // The read scope must be gone before one() begins the product's transaction. This
                // point is also reached when the scope could not be started.
                scope.reset();
                if (auto f = one(p, done++))
                    return fail(*f);
                after = p.text(u"EAN");
            }
        }
    }
    r.close();
    return result;
}

}  // namespace stock
