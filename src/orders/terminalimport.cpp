/*
 * Turns the readings of a terminal file into lines of one order, in two phases. The planning phase
 * goes through the readings in file order, asks the user about products the order already has, and
 * collects the intended lines in memory without touching DOKPROME's stored data. The writing phase
 * then puts those lines into DOKPROME inside a single transaction and checks that what planning
 * relied on still holds. Both phases report to the same progress callback, which can stop either
 * of them. The window procedure at the end wraps this run in the import window shared with the
 * delivery notes.
 */
#include "orders/terminalimport.h"

#include <map>

#include "delivery/terminalimport.h"
#include "orders/orderrules.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/openedfiles.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

using namespace platform::data;
using namespace platform::ui;

namespace {

using delivery::terminal::StoredLine;
using delivery::terminal::plainQuantity;

using Planned = delivery::terminal::PlannedLine;

const QString kImportStockError = QStringLiteral(" Napaka pri branju zaloge !|| ");

// Serves one run only: the plan, the index, the counters and the header are never reset. The call
// and the progress callback are held by reference, so both must outlive the object.
class Importer {
public:
    Importer(DataContext& data, const OrderCall& call, QWidget* window, const delivery::TerminalProgress& progress)
        : data_(data), call_(call), window_(window), progress_(progress)
    {
    }
    OrderImportResult run(const QString& path);

private:
    void loadStoredLines();
    void plan(const TerminalReading& r);
    OrderImportResult write();

    DataContext& data_;
    const OrderCall& call_;
    QWidget* window_;
    const delivery::TerminalProgress& progress_;
    // Steps reported so far and the expected number for both phases together.
    int done_ = 0, total_ = 0;
    // Readings of a product planned earlier in the run: each writes that line once more.
    int rewrites_ = 0;
    // Without a callback the run cannot be stopped and done_ does not move. Otherwise the step is
    // counted before the callback sees it, so the first call reports 1.
    bool step() { return !progress_ || progress_(++done_, total_); }
    // Set by run before the first call of plan, which takes the document date of new lines from
    // it.
    std::optional<Record> header_;
    std::vector<Planned> plan_;
    // Maps a product code to its position in plan_. Positions are kept rather than pointers
    // because plan_ grows and may move its elements.
    std::map<QString, std::size_t> planned_;
    // The order's lines as they were before planning began, by product code. Plan compares against
    // this snapshot, and write checks it again line by line.
    std::map<QString, StoredLine> stored_;
};

void Importer::loadStoredLines()
{
    stored_ = delivery::terminal::storedLinesOf(data_, [this](Record& r) { call_.order.setInto(r); });
}

// Handles one reading: it changes an entry planned earlier, plans a change of a stored line, or
// plans a new line. An earlier entry takes precedence over the stored line, because it already
// carries the quantity decided in this run.
void Importer::plan(const TerminalReading& r)
{
    const QString& ean = r.code;
    Planned* earlier = planned_.count(ean) ? &plan_[planned_[ean]] : nullptr;
    const auto stored =
        earlier ? std::nullopt : (stored_.count(ean) ? std::optional<StoredLine>(stored_[ean]) : std::nullopt);
    if (!earlier && !stored) {
        const auto product = shell::readAside(*data_.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                              [&ean](Record& p) { p.setText(u"EAN", ean); });
        if (!product) {
            delivery::terminal::showUnknownProduct(ean, window_);
            return;
        }
        // A missing tax or unit record does not stop the line: it then gets code 0 with a default
        // rate, or an empty unit name.
        const auto vat = shell::readAside(*data_.file(u"SFDDV"), u"SFDDV:SIFRADDVKLJUC",
                                          [&](Record& v) { v.setInteger(u"SIFRADDV", product->integer(u"DAVEK")); });
        const auto unit = shell::readAside(*data_.file(u"SFEM"), u"SFEM:SIFRAKLJUC", [&](Record& u) {
            u.setInteger(u"SIFRAEM", product->integer(u"MERSKAENOTA"));
        });
        // A stock record that cannot be read is told, and the price is worked out as
        // without one.
        const auto stock = readStockTelling(data_, call_.order.enota, ean, kImportStockError, window_);
        FileAccess& lines = *data_.file(u"DOKPROME");
        Record& l = lines.record();
        // The file's own buffer serves as the workspace and is cleared first, so nothing from the
        // previous product remains. Line number, quantity and time of writing are left for write,
        // since the number depends on the stored lines and later readings can still change the
        // quantity.
        l.clear();
        call_.order.setInto(l);
        l.setText(u"EAN", ean);
        l.setText(u"NAZIV", product->text(u"KRATEKNAZIV"));
        l.setText(u"NAZIVEM", unit ? unit->text(u"NAZIVEM") : QString());
        l.setDecimal(u"NABAVNACENA", proposedPrice(stock));
        l.setDecimal(u"PRODAJNACENABREZDDV", product->decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", product->decimal(u"CENAZDDV"));
        l.setInteger(u"SIFRADDV", vat ? vat->integer(u"SIFRADDV") : 0);
        l.setDecimal(u"STOPNJADDV", vat ? vat->decimal(u"STOPNJADDV") : Decimal());
        l.setInteger(u"DATUMDOKUMENTA", header_->integer(u"DATUMDOKUMENTA"));
        l.setText(u"PROMETNAZALOGO", QStringLiteral("0"));
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        Planned p;
        p.ean = ean;
        p.quantity = r.quantity;
        p.line = l;
        p.name = l.text(u"NAZIV");
        p.unitName = l.text(u"NAZIVEM");
        // Taken before push_back, so the size is exactly the position the new entry will get.
        planned_[ean] = plan_.size();
        plan_.push_back(std::move(p));
        return;
    }
    // The product is on the order: replace, add or skip.
    const Decimal current = earlier ? earlier->quantity : stored->quantity;
    const QString unitName = platform::clipped(earlier ? earlier->unitName : stored->unitName);
    const QString name = earlier ? earlier->name : stored->name;
    const int choice = delivery::terminal::askReplaceOrAdd(ean, name, current, unitName, r.quantity, window_);
    // "3 - preskoči", or the box went away: the quantity stays, but the line is still
    // written again (its time of writing) and counted.
    const Decimal wanted = choice == 1 ? r.quantity : choice == 2 ? current + r.quantity : current;
    if (earlier) {
        earlier->quantity = wanted;
        ++rewrites_;
        return;
    }
    planned_[ean] = plan_.size();
    plan_.push_back(Planned::change(ean, *stored, name, unitName, wanted));
}

// Writes the plan and stops at the first failure or cancellation, either of which undoes the lines
// written before it. The failure text doubles as the error flag: while it is empty, the work goes
// on.
OrderImportResult Importer::write()
{
    OrderImportResult result;
    FileAccess& lines = *data_.file(u"DOKPROME");
    QString failure;
    {
        // The inner block ends the transaction object before finishImport is called.
        DataContext::Transaction tx(data_);
        if (!tx.ok()) {
            failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
        } else {
            // The order and its last line as stored now.
            if (!shell::readAside(*data_.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                                  [this](Record& r) { call_.order.setInto(r); }))
                failure = QStringLiteral(" Naročila ni več.");
            // Only new lines use up numbers. If the next number is 8, two new lines get 8 and 9,
            // while changed lines between them keep their own.
            std::int64_t next = 1;
            if (failure.isEmpty())
                next = delivery::terminal::nextLineNumber(data_, [this](Record& r) { call_.order.setInto(r); });
            // Taken once, so all lines of the run carry the same time of writing.
            const platform::ClockValue now = platform::clockNow();
            for (const Planned& p : plan_) {
                if (!failure.isEmpty())
                    break;
                if (!step()) {
                    result.outcome = OrderImportResult::Outcome::Cancelled;
                    break;
                }
                Record& l = lines.record();
                Status s;
                if (p.isNew) {
                    l = *p.line;
                    l.setInteger(u"POSTAVKADOKUMENTA", next++);
                    l.setDecimal(u"KOLICINA", p.quantity);
                    l.setInteger(u"URAZAPISA", now);
                    s = lines.add();
                } else {
                    l.clear();
                    call_.order.setInto(l);
                    l.setInteger(u"POSTAVKADOKUMENTA", p.storedLine);
                    // The user may have spent a while answering questions since the line was read.
                    // If 8 was planned as 5 plus 3 and the line now holds 6, writing 8 would lose
                    // the other change, so a different product or quantity fails the whole import.
                    if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok ||
                        platform::clipped(l.text(u"EAN")) != p.ean || l.decimal(u"KOLICINA") != p.before) {
                        failure =
                            QStringLiteral(" Postavka %1 (%2) se je medtem spremenila.").arg(p.storedLine).arg(p.ean);
                        break;
                    }
                    l.setDecimal(u"KOLICINA", p.quantity);
                    l.setInteger(u"URAZAPISA", now);
                    s = lines.update(platform::data::OnChanged::KeepBuffer, Report::Quiet);
                }
                if (s != Status::Ok) {
                    failure = QStringLiteral(" Oznaka napake: ") + codeAndText(lines.lastError()) +
                              QStringLiteral("|| Izdelek: ") + p.ean;
                    break;
                }
                ++result.written;
            }
            const bool cancelled = result.outcome == OrderImportResult::Outcome::Cancelled;
            // Commit is tried only without failure or cancellation. If it fails, it sets the
            // failure text, and the condition below then rolls back.
            if (failure.isEmpty() && !cancelled && !tx.commit())
                failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
            if (!failure.isEmpty() || cancelled)
                tx.rollback();
        }
    }
    // Read before result is moved into the call below. Nothing in write sets Imported, so the
    // outcome that run tests is the one finishImport returns.
    const bool cancelled = result.outcome == OrderImportResult::Outcome::Cancelled;
    return delivery::terminal::finishImport(std::move(result), cancelled, failure, terminal::kFailedTitle, window_);
}

OrderImportResult Importer::run(const QString& path)
{
    OrderImportResult result;
    // Lives until run returns, so it spans both planning and writing, which use these files.
    const platform::data::OpenedFiles files(data_,
                                            {u"ADOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFDDV", u"SFEM", u"ZALOGA"});
    if (!files.ok())
        return result;  // the layer said why
    const auto readings = delivery::terminal::readingsFor(result, path, window_);
    if (!readings)
        return result;
    // If the order is not found, the run ends with the default outcome, Failed.
    header_ = shell::readAside(*data_.file(u"ADOKUMENT"), u"ADOKUMENT:ENOTASTEVILKAKLJUC",
                               [this](Record& r) { call_.order.setInto(r); });
    if (!header_)
        return result;
    loadStoredLines();
    // Each reading counts once for planning and once for writing. Ten readings make 20 steps:
    // planning reports 1 to 10 and writing starts at 11. If only seven lines were planned, the
    // last step reported is 17.
    total_ = 2 * int(readings->size());
    for (const TerminalReading& r : *readings) {
        // Stopping here needs no rollback, since planning has only filled memory.
        if (!step()) {
            result.outcome = OrderImportResult::Outcome::Cancelled;
            return result;
        }
        plan(r);
    }
    done_ = total_ / 2;  // planned; the written lines count from here
    result = write();
    // Readings of 2, 3 and 4 for one product, each added, become a single line of 9 with two
    // rewrites, so the count shown is 3.
    if (result.outcome == OrderImportResult::Outcome::Imported)
        result.written += rewrites_;
    if (result.outcome == OrderImportResult::Outcome::Imported)
        delivery::terminal::showImported(result.written, window_);
    return result;
}

}  // namespace

OrderImportResult importOrderReadings(DataContext& data, const OrderCall& call, const QString& path, QWidget* window,
                                      const delivery::TerminalProgress& progress)
{
    Importer importer(data, call, window, progress);
    return importer.run(path);
}

void UvozPodatkovTerminalaNarocilo(WindowContext& context, Request, Continuation done)
{
    // The order is taken from the context's values before the window opens, and the kit passes it
    // to the import with the chosen path. The fields below supply what differs for orders.
    delivery::terminal::openImportWindow<OrderCall, OrderImportResult>(
        context, OrderCall::from(context.values), std::move(done),
        {.procedure = terminal::kProcedure,
         .import = importOrderReadings,
         .arrow = QStringLiteral("  ...............->  "),
         .target = QStringLiteral("[ NAROČILO ]"),
         .key = [](const OrderCall& c) { return delivery::terminal::documentKey(c.order); },
         .closesFirst = true});
}

void installOrderTerminalImport()
{
    shell::installWindowProcedure(terminal::kProcedure, UvozPodatkovTerminalaNarocilo);
}

}  // namespace orders
