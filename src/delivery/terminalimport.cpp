/*
 * Brings the readings of a hand terminal into a delivery note, in two passes. The first pass goes
 * through the readings one by one, asks the user about products already on the note and builds a
 * plan in memory. The second writes that plan in a single transaction, so a failure or a cancel
 * leaves none of its lines behind. Because the questions can take time, the second pass checks the
 * note's lock, the changed lines and the stock again. The helpers in the terminal namespace take
 * the document as a callback or plain values and are not tied to notes; the end of the code
 * connects the import to its window and list button.
 */
#include "delivery/terminalimport.h"

#include <map>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "delivery/notelist.h"
#include "delivery/openwindows.h"
#include "invoices/amounts.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrortext.h"
#include "platform/data/openedfiles.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/displayfield.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "shell/documentmarks.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "stock/stockposting.h"

namespace delivery {

using platform::Decimal;
using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::TerminalReading;
using namespace platform::ui;

// Trailing zeros go only when there is a decimal point: "12.500" becomes "12.5" and "3.000"
// becomes "3", while "100" stays as it is.
QString terminal::plainQuantity(const Decimal& value)
{
    QString text = QString::fromStdString(value.toString());
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

std::map<QString, terminal::StoredLine> terminal::storedLinesOf(DataContext& data,
                                                                const std::function<void(Record&)>& setDocument)
{
    std::map<QString, StoredLine> stored;
    FileAccess& lines = *data.file(u"DOKPROME");
    // The scan runs through the file's one record buffer, so whatever the caller had there is
    // saved first and put back at the end.
    const FileAccess::SavedBuffer saved = lines.saveBuffer();
    lines.record().clear();
    setDocument(lines.record());
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok) {
            const Record& l = lines.record();
            // emplace does not replace an entry, so when a product stands on several lines the
            // first one in key order is kept and the later ones are ignored.
            stored.emplace(platform::clipped(l.text(u"EAN")),
                           StoredLine{l.integer(u"POSTAVKADOKUMENTA"), l.decimal(u"KOLICINA"), l.text(u"NAZIVEM"),
                                      l.text(u"NAZIV")});
        }
    lines.restoreBuffer(saved);
    return stored;
}

// `before` holds the quantity the plan was based on. The write pass compares it with the stored
// line and takes the stock difference from it.
terminal::PlannedLine terminal::PlannedLine::change(const QString& ean, const StoredLine& stored, const QString& name,
                                                    const QString& unitName, const Decimal& quantity)
{
    return {.ean = ean,
            .isNew = false,
            .storedLine = stored.number,
            .before = stored.quantity,
            .quantity = quantity,
            .name = name,
            .unitName = unitName};
}

std::set<std::int64_t> terminal::lineNumbersOf(DataContext& data, const std::function<void(Record&)>& setDocument)
{
    FileAccess& lines = *data.file(u"DOKPROME");
    std::set<std::int64_t> numbers;
    // Unlike storedLinesOf, this leaves the record buffer changed, so a caller must fill the
    // buffer after this call and not before it.
    lines.record().clear();
    setDocument(lines.record());
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) == Status::Ok)
        while (lines.next(Report::Quiet) == Status::Ok)
            numbers.insert(lines.record().integer(u"POSTAVKADOKUMENTA"));
    return numbers;
}

std::int64_t terminal::nextLineNumber(DataContext& data, const std::function<void(Record&)>& setDocument)
{
    const std::set<std::int64_t> numbers = lineNumbersOf(data, setDocument);
    return numbers.empty() ? 1 : std::max<std::int64_t>(1, *numbers.rbegin() + 1);
}

// A single faulty line rejects the whole file, even when its other lines could be read. The user
// is told here, so a caller needs only the check value to know whether to go on.
terminal::CheckedFile terminal::readCheckedFile(const QString& path, QWidget* window)
{
    CheckedFile file{FileCheck::Ok, platform::data::readTerminalFile(path)};
    const platform::data::TerminalFileContent& content = file.content;
    if (content.error) {
        file.check = FileCheck::Missing;
        platform::showMessage(kFileTitle,
                              content.error.code == platform::data::FileNotFound
                                  ? QStringLiteral(" Datoteke terminala ni: ") + path
                                  : QStringLiteral(" Datoteke terminala ") + path +
                                        QStringLiteral(" ni mogoče prebrati !|| Oznaka napake: ") +
                                        codeAndText(content.error),
                              MessageIcon::Warning, {}, 1, window);
    } else if (content.faultCount > 0) {
        file.check = FileCheck::Faults;
        QString text = QStringLiteral(" Datoteka terminala ") + path +
                       QStringLiteral(" ima napačne vrstice, zato ni bilo prenešeno nič:|");
        constexpr std::size_t kListed = 20;
        for (std::size_t i = 0; i < content.faults.size() && i < kListed; ++i)
            text += QStringLiteral("| vrstica %1: %2").arg(content.faults[i].line).arg(content.faults[i].reason);
        // The list is cut off but the count is not: with 25 faults, 20 are listed and the last row
        // speaks of 5 more.
        if (std::size_t(content.faultCount) > kListed)
            text += QStringLiteral("| ... in še %1 vrstic").arg(std::size_t(content.faultCount) - kListed);
        platform::showMessage(kFileTitle, text, MessageIcon::Warning, {}, 1, window);
    }
    return file;
}

void terminal::showUnknownProduct(const QString& ean, QWidget* window)
{
    // The product lookup yields only an empty result without an error, so the "record not found"
    // error is built here to give the message its code and text.
    platform::showMessage(kProductTitle,
                          QStringLiteral(" IZDELEK : ") + ean + QStringLiteral("| Oznaka napake: ") +
                              codeAndText(platform::data::makeFileError(platform::data::RecordNotFound)),
                          MessageIcon::Exclamation, {}, 1, window);
}

// Returns the number of the button pressed. The planning step takes 1 as replace and 2 as add, and
// treats every other value as skip, so the order of kQuestionButtons must not change without it.
int terminal::askReplaceOrAdd(const QString& ean, const QString& name, const Decimal& current, const QString& unitName,
                              const Decimal& reading, QWidget* window)
{
    const QString unit = platform::clipped(unitName);
    return platform::showMessage(
        QStringLiteral(" Izdelek : ") + ean + QStringLiteral(" ") + platform::clipped(name),
        QStringLiteral("| Zapis za ta izdelek v naročilnici že obstaja.|| Trenutna količina na naročilnici:    ") +
            plainQuantity(current) + QStringLiteral(" ") + unit + QStringLiteral("   Iz terminala: ") +
            plainQuantity(reading) + QStringLiteral(" ") + unit +
            QStringLiteral("||                Izberite eno od možnosti ... "),
        MessageIcon::None, kQuestionButtons.split(u'|'), 3, window);
}

void terminal::showNotImported(const QString& title, const QString& failure, QWidget* window)
{
    platform::showMessage(title, failure + QStringLiteral("|| Prenos ni bil izveden: nobena postavka ni zapisana."),
                          MessageIcon::Warning, {}, 1, window);
}

void terminal::showImported(int written, QWidget* window)
{
    platform::showMessage(kDoneTitle, QStringLiteral("|| Prenos %1 podatkov je končan.||").arg(written),
                          MessageIcon::Information, {}, 1, window);
}

namespace {

using terminal::StoredLine;
using terminal::plainQuantity;

using Planned = terminal::PlannedLine;

// One import run. It keeps references to the data, the call and the progress function, so these
// must outlive it. The plan and the maps beside it describe one state and must change together: an
// entry in plan_ needs its index in planned_, and for goods its quantity in taken_.
class Importer {
public:
    Importer(DataContext& data, const LineFormCall& call, QWidget* window, const TerminalProgress& progress)
        : data_(data), call_(call), window_(window), progress_(progress), posting_(call.context.posting(window))
    {
    }

    TerminalImportResult run(const QString& path);

private:
    bool refusedNote();
    void plan(const TerminalReading& r);
    void loadStoredLines();
    std::optional<StoredLine> storedLine(const QString& ean);
    // A VAT code's or unit's record, read once per code.
    std::optional<Record> codeRecord(const char16_t* file, const char16_t* key, const char16_t* field,
                                     std::int64_t code);
    Decimal stockOf(const QString& ean);
    bool stockShort(const QString& ean, const QString& name, const Decimal& stock, const Decimal& wanted);
    TerminalImportResult write();

    DataContext& data_;
    const LineFormCall& call_;
    QWidget* window_;
    const TerminalProgress& progress_;
    int total_ = 0;
    int done_ = 0;
    // Returns false when the user wants to stop. Without a progress function it is true at once
    // and done_ is not counted.
    bool step() { return !progress_ || progress_(++done_, total_); }
    stock::PostingContext posting_;
    std::optional<Record> header_;
    std::vector<Planned> plan_;
    // Holds indexes and not pointers, because plan_ may move its entries in memory as it grows.
    std::map<QString, std::size_t> planned_;  // product -> its entry in plan_
    // Holds the change against the stock record, not the full quantity, and can be negative:
    // lowering a stored line from 5 to 3 enters -2, which makes 2 more available to later
    // readings.
    std::map<QString, Decimal> taken_;        // product -> quantity the plan takes from stock
    std::map<QString, StoredLine> stored_;    // product -> the note's first stored line of it
    // The outer key is the address of the file-name literal, not its text. A second place in the
    // code naming the same file could get a cache of its own, which would cost an extra read but
    // give the same records.
    std::map<const char16_t*, std::map<std::int64_t, std::optional<Record>>> codes_;
};

bool Importer::refusedNote()
{
    // A missing note is refused without a message from here. The closed test comes before the
    // invoiced one, so a note that is both gets the closed text; a note that is only booked is let
    // through.
    const NoteLock lock = storedNoteLock(data_, call_.note);
    if (lock.missing)
        return true;
    const QString text = lock.closed ? notelist::kClosedLineText : lock.invoiced ? notelist::kTransferredLineText
                                                                                 : QString();
    if (text.isEmpty())
        return false;
    platform::showMessage(notelist::kClosedTitle, text, MessageIcon::Information, {QStringLiteral("V redu")}, 1,
                          window_);
    return true;
}

void Importer::loadStoredLines()
{
    stored_ = terminal::storedLinesOf(data_, [this](Record& r) { call_.note.setInto(r); });
}

std::optional<StoredLine> Importer::storedLine(const QString& ean)
{
    const auto it = stored_.find(ean);
    return it == stored_.end() ? std::nullopt : std::optional<StoredLine>(it->second);
}

// A code that was not found is cached as an empty result too, so many products with the same
// unknown code cause one lookup.
std::optional<Record> Importer::codeRecord(const char16_t* file, const char16_t* key, const char16_t* field,
                                           std::int64_t code)
{
    auto& cache = codes_[file];
    const auto it = cache.find(code);
    if (it != cache.end())
        return it->second;
    auto record = shell::readAside(*data_.file(QStringView(file)), QStringView(key),
                                   [field, code](Record& r) { r.setInteger(QStringView(field), code); });
    cache.emplace(code, record);
    return record;
}

Decimal Importer::stockOf(const QString& ean)
{
    const auto stock = shell::readAside(*data_.file(u"ZALOGA"), u"ZALOGA:ENOTAKLJUC", [&](Record& r) {
        r.setInteger(u"ENOTA", call_.note.enota);
        r.setText(u"EAN", ean);
    });
    // No stock record for the product in the note's warehouse counts as a stock of 0, so any issue
    // of goods above 0 is then short.
    return stock ? stock->decimal(u"ZALOGA") : Decimal();
}

bool Importer::stockShort(const QString& ean, const QString& name, const Decimal& stock, const Decimal& wanted)
{
    // Taking exactly the whole stock is allowed. The message is shown only when the answer is
    // true, so callers just drop the reading.
    if (stock >= wanted)
        return false;
    platform::showMessage(terminal::kStockTitle,
                          QStringLiteral("|| Izdelek: | ") + ean + QStringLiteral("| ") + platform::clipped(name) +
                              QStringLiteral("||| Zaloga : ") + plainQuantity(stock) +
                              QStringLiteral("    ne zadošča za želeno količino izdaje     ") + plainQuantity(wanted) +
                              QStringLiteral(" ."),
                          MessageIcon::Warning, {}, 1, window_);
    return true;
}

// Turns one reading into a new plan entry, a change of an earlier entry, or nothing. It writes no
// line to the file; each early return means the reading is left out and the run goes on with the
// next one.
void Importer::plan(const TerminalReading& r)
{
    const QString& ean = r.code;
    // A line of the product: planned earlier in the run, or stored.
    Planned* earlier = planned_.count(ean) ? &plan_[planned_[ean]] : nullptr;
    std::optional<StoredLine> stored;
    // An earlier entry wins over the stored line, because it already carries the quantity decided
    // in this run.
    if (!earlier)
        stored = storedLine(ean);

    if (!earlier && !stored) {
        const auto product = shell::readAside(*data_.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                              [&ean](Record& p) { p.setText(u"EAN", ean); });
        if (!product) {
            terminal::showUnknownProduct(ean, window_);
            return;
        }
        const auto vat = codeRecord(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"SIFRADDV", product->integer(u"DAVEK"));
        const auto unit = codeRecord(u"SFEM", u"SFEM:SIFRAKLJUC", u"SIFRAEM", product->integer(u"MERSKAENOTA"));
        const Decimal reverseRate = vat ? vat->decimal(u"STOPNJADDVOBR") : Decimal();
        // A product with a reverse-charge rate is accepted only when the header's partner status
        // is "D". The test needs header_, which run() fills before planning starts.
        if (!reverseRate.isZero() && platform::clipped(header_->text(u"STATUSPARTNERJA")) != u"D") {
            platform::showMessage(lineform::kReverseChargeTitle, lineform::kReverseCharge, MessageIcon::Exclamation,
                                  {}, 1, window_);
            return;
        }
        const bool goods = product->text(u"VRSTAIZDELKA") == u"B";
        // Only goods are tested against the stock. Other products go into the plan whatever the
        // stock is and are not counted in taken_.
        if (goods && stockShort(ean, product->text(u"NAZIV"), stockOf(ean) - taken_[ean], r.quantity))
            return;
        Planned p;
        // Both start as the reading's line in the file but part later: `position` remains the wish
        // for a line number, while `reading` moves to the latest reading of the product so that a
        // failure message can name it.
        p.reading = p.position = r.line;
        p.ean = ean;
        p.quantity = r.quantity;
        p.goods = goods;
        FileAccess& lines = *data_.file(u"DOKPROME");
        Record& l = lines.record();
        // The new line is put together in the DOKPROME buffer and then copied whole into the plan.
        // The buffer is restored afterwards, so planning leaves no half-made line in it.
        const FileAccess::SavedBuffer saved = lines.saveBuffer();
        l.clear();
        call_.note.setInto(l);
        l.setText(u"EAN", ean);
        l.setText(u"NAZIV", product->text(u"NAZIV"));
        l.setText(u"NAZIVEM", unit ? unit->text(u"NAZIVEM") : QString());
        l.setDecimal(u"PRODAJNACENABREZDDV", product->decimal(u"CENABREZDDV"));
        l.setDecimal(u"PRODAJNACENAZDDV", product->decimal(u"CENAZDDV"));
        // When the product's VAT code has no record, the line gets code 0 and rate 0 and is still
        // imported.
        l.setInteger(u"SIFRADDV", vat ? vat->integer(u"SIFRADDV") : 0);
        l.setDecimal(u"STOPNJADDV", vat ? vat->decimal(u"STOPNJADDV") : Decimal());
        l.setDecimal(u"STOPNJADDVOBR", reverseRate);
        l.setInteger(u"DATUMDOKUMENTA", header_->integer(u"DATUMDOKUMENTA"));
        l.setText(u"PROMETNAZALOGO", shell::signs::kOut);
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        p.line = l;
        p.name = l.text(u"NAZIV");
        p.unitName = l.text(u"NAZIVEM");
        lines.restoreBuffer(saved);
        if (goods)
            taken_[ean] += r.quantity;
        // Must come before push_back: the size at this moment is the index the new entry will get.
        planned_[ean] = plan_.size();
        plan_.push_back(std::move(p));
        return;
    }

    // The product is on the note: replace, add or skip.
    const Decimal current = earlier ? earlier->quantity : stored->quantity;
    const QString unitName = earlier ? earlier->unitName : stored->unitName;
    const QString name = earlier ? earlier->name : stored->name;
    const int choice = terminal::askReplaceOrAdd(ean, name, current, unitName, r.quantity, window_);
    if (choice != 1 && choice != 2)
        return;  // "3 - preskoči", or the box went away
    // With 5 on the note and 3 read, replacing gives 3 and adding gives 8. The stock is then
    // touched by the difference only, -2 or 3, since the 5 are already accounted for.
    const Decimal wanted = choice == 1 ? r.quantity : current + r.quantity;
    bool goods = true;
    if (earlier) {
        goods = earlier->goods;
    } else {
        const auto product = shell::readAside(*data_.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                                              [&ean](Record& p) { p.setText(u"EAN", ean); });
        // A stored line carries no product kind in StoredLine, so it is looked up. A product no
        // longer in ARTIKLI counts as goods, which keeps the stock test in force.
        goods = !product || product->text(u"VRSTAIZDELKA") == u"B";
    }
    const Decimal more = wanted - current;
    // Only an increase can run short. With 4 in stock, adding 3 passes and is noted in taken_; a
    // further reading that adds 2 finds 4 - 3 = 1 left and is refused.
    if (goods && more > Decimal() && stockShort(ean, name, stockOf(ean) - taken_[ean], more))
        return;
    if (goods)
        taken_[ean] += more;
    if (earlier) {
        // The entry is changed in place, so several readings of one product end in one written
        // line. Its isNew and `before` stay as first planned, because they describe the file and
        // not the plan.
        earlier->quantity = wanted;
        earlier->reading = r.line;
        return;
    }
    Planned p = Planned::change(ean, *stored, name, unitName, wanted);
    p.reading = r.line;
    p.goods = goods;
    planned_[ean] = plan_.size();
    plan_.push_back(std::move(p));
}

// Writes the plan all or nothing. The first problem puts its text in `failure` and ends the loop;
// the message is left to finishImport, called after the transaction block has ended.
TerminalImportResult Importer::write()
{
    TerminalImportResult result;
    FileAccess& lines = *data_.file(u"DOKPROME");
    stock::KnjizenjeZaloge posting(data_);
    // A message box inside the transaction would keep it open until the user answers, so the
    // posting's messages are held and passed on with the result.
    posting.holdMessages(true);
    if (!posting.open())
        return result;
    platform::DeferredMessages messages;
    QString failure;
    bool cancelled = false;
    {
        DataContext::Transaction tx(data_);
        if (!tx.ok()) {
            failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
        } else {
            // The lock was tested before planning, but the note may have been closed, invoiced or
            // deleted while the user answered questions. This reading, made inside the
            // transaction, is the one that counts.
            const NoteLock lock = storedNoteLock(data_, call_.note);
            if (!lock.isEditable())
                failure = lock.missing ? QStringLiteral(" Dobavnice ni več.") : lock.lineRefusalText();
            // The line numbers the note holds now; a new line takes its reading's position
            // where that is free, else the next number after the last one taken.
            std::set<std::int64_t> numbers;
            if (failure.isEmpty())
                numbers = terminal::lineNumbersOf(data_, [this](Record& r) { call_.note.setInto(r); });
            std::int64_t next = numbers.empty() ? 1 : *numbers.rbegin() + 1;
            const auto numberOf = [&numbers, &next](std::int64_t position) {
                const std::int64_t n = position > 0 && !numbers.count(position) ? position : next;
                numbers.insert(n);
                next = std::max(next, n + 1);
                return n;
            };
            // Taken once, so all lines of one import carry the same time.
            const platform::ClockValue now = platform::clockNow();
            for (const Planned& p : plan_) {
                // Needed for a failure from before the loop, such as a locked note: then not even
                // the first line is tried.
                if (!failure.isEmpty())
                    break;
                Record& l = lines.record();
                stock::PostingRequest request = stock::PostingRequest::Add;
                Decimal more = p.quantity;
                if (p.isNew) {
                    // The planned record lacks only its line number and the final values set
                    // below. The number is chosen now, from the lines the note holds inside the
                    // transaction.
                    l = *p.line;
                    l.setInteger(u"POSTAVKADOKUMENTA", numberOf(p.position));
                } else {
                    l.clear();
                    call_.note.setInto(l);
                    l.setInteger(u"POSTAVKADOKUMENTA", p.storedLine);
                    // The line must still hold the product and quantity the user was shown. If it
                    // was changed or deleted meanwhile, the answer given no longer fits, and the
                    // whole import is given up.
                    if (lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet) != Status::Ok ||
                        l.text(u"EAN") != p.ean || l.decimal(u"KOLICINA") != p.before) {
                        failure = QStringLiteral(" Postavka %1 (%2) se je medtem spremenila.")
                                      .arg(p.storedLine)
                                      .arg(p.ean);
                        break;
                    }
                    request = stock::PostingRequest::Change;
                    // From 5 to 8 this asks the stock for 3; a lower quantity gives a negative
                    // value and skips the stock test below.
                    more = p.quantity - p.before;
                }
                l.setDecimal(u"KOLICINA", p.quantity);
                l.setInteger(u"URAZAPISA", now);
                // Must follow the setting of KOLICINA, because the amount is worked out from the
                // record as it stands, with the new quantity in it.
                l.setDecimal(u"ZNESEKDDVOBR",
                             l.decimal(u"STOPNJADDVOBR").isZero()
                                 ? Decimal()
                                 : invoices::lineValues(invoices::AmountLine::fromRecord(l)).reverseVat);
                // Stock as it stands inside the transaction, after the lines before.
                if (p.goods && more > Decimal()) {
                    // taken_ is not subtracted here, unlike in planning: the lines before this one
                    // are already posted, and counting them again would refuse quantities that are
                    // in stock.
                    const Decimal stock = stockOf(p.ean);
                    if (stock < more) {
                        failure = QStringLiteral("|| Izdelek: | ") + p.ean + QStringLiteral("||| Zaloga : ") +
                                  plainQuantity(stock) +
                                  QStringLiteral("    ne zadošča za želeno količino izdaje     ") +
                                  plainQuantity(more) + QStringLiteral(" .");
                        break;
                    }
                }
                const stock::PostingResult r = posting.post(request, stock::PostingVariant::TerminalImport, posting_);
                if (!r.ok()) {
                    // The posting's own messages go along with the general text, which names the
                    // line of the terminal file and not the line of the note.
                    messages = r.messages;
                    failure = QStringLiteral(" Vrstica %1 datoteke terminala ni bila zapisana.").arg(p.reading);
                    break;
                }
                // Counts lines, not readings: two readings of one product joined in the plan count
                // as 1.
                ++result.written;
                // A stop is possible after each line, yet it keeps nothing: the lines posted so
                // far are rolled back with the rest.
                if (!step()) {
                    cancelled = true;
                    break;
                }
            }
            if (cancelled) {
                tx.rollback();
            } else {
                if (failure.isEmpty() && !tx.commit())
                    failure = QStringLiteral(" Oznaka napake: ") + codeAndText(tx.error());
                // Tested again and not joined to the commit above, because a failed commit sets
                // `failure` itself and needs the rollback as well.
                if (!failure.isEmpty())
                    tx.rollback();
            }
        }
    }
    return terminal::finishImport(std::move(result), cancelled, failure, terminal::kStockTitle, window_, messages);
}

TerminalImportResult Importer::run(const QString& path)
{
    TerminalImportResult result;
    // These are the files both passes and the lock test use. They are opened once, ahead of
    // everything else, so a file that will not open stops the run before any question is asked.
    const platform::data::OpenedFiles files(
        data_, {u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFDDV", u"SFEM", u"ZALOGA", u"SFENOTE"});
    if (!files.ok())
        return result;  // the layer said why
    // Comes before the terminal file is read, so the user is not shown faults of a file that could
    // not be imported into this note anyway.
    if (refusedNote()) {
        result.outcome = TerminalImportResult::Outcome::Refused;
        return result;
    }
    const auto readings = terminal::readingsFor(result, path, window_);
    if (!readings)
        return result;
    const auto header = shell::readAside(*data_.file(u"DOKUMENT"), u"DOK:ENOTASTEVILKAKLJUC",
                                         [this](Record& r) { call_.note.setInto(r); });
    if (!header)
        return result;
    header_ = header;
    // Read once for the whole planning pass. The plan therefore works on a picture of the note
    // that may grow old, which is why write() compares each changed line again.
    loadStoredLines();
    // The number of lines to write is not known yet but cannot exceed the number of readings, so
    // twice the readings is the upper bound shown during planning.
    total_ = 2 * int(readings->size());
    for (const TerminalReading& r : *readings) {
        plan(r);
        // Stopping here needs no rollback, since nothing has been written yet.
        if (!step()) {
            result.outcome = TerminalImportResult::Outcome::Cancelled;
            return result;
        }
    }
    // Now the real total is known: 10 readings that gave 7 plan entries lower it from 20 to 17,
    // and done_ goes on from 10.
    total_ = int(readings->size()) + int(plan_.size());
    result = write();
    if (result.outcome == TerminalImportResult::Outcome::Imported)
        terminal::showImported(result.written, window_);
    return result;
}

}  // namespace

QString terminalFilePath(DataContext& data)
{
    const platform::data::FileDef* def = data.dictionary().find(u"INVASCI");
    // A dictionary without INVASCI gives an empty path instead of an error.
    return def ? data.environment().resolvedName(*def) : QString();
}

TerminalImportResult importTerminalReadings(DataContext& data, const LineFormCall& call, const QString& path,
                                            QWidget* window, const TerminalProgress& progress)
{
    Importer importer(data, call, window, progress);
    return importer.run(path);
}

// --- the window ----------------------------------------------------------------------------

terminal::ImportView::ImportView(const QString& arrow, const QString& target, const QStringList& key, bool closesFirst,
                                 std::function<void()> accepted, std::function<void()> cancelled, QWidget* parent)
    : QDialog(parent), closesFirst_(closesFirst), accepted_(std::move(accepted)), cancelled_(std::move(cancelled))
{
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* pictures = new QHBoxLayout;
    for (const QString& text : {QStringLiteral("[ TERMINAL ]"), arrow, target}) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        pictures->addWidget(l);
    }
    layout->addLayout(pictures);
    layout->addWidget(new QLabel(QStringLiteral("Modul prenese zajete podatke popisa iz ročnega terminala"), this));
    layout->addWidget(new QLabel(QStringLiteral("v trenutno izbrani dokument :"), this));
    auto* fields = new QHBoxLayout;
    for (const QString& value : key)
        fields->addWidget(displayField(this, 0, {.text = value}));
    fields->addStretch(1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("V redu"), this);
    auto* cancel = new QPushButton(QStringLiteral("Prekliči"), this);
    // No default button: Enter presses the button that has the focus, and no other.
    for (QPushButton* b : {ok, cancel})
        b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Calls QDialog::accept from inside closeAnd, so that the window's closing and the accepted
    // action keep the order closesFirst_ asks for.
    connect(ok, &QPushButton::clicked, this, [this] { closeAnd(accepted_, [this] { QDialog::accept(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Qt calls reject() for Escape and for closing the window from its frame, so overriding it makes
// these run `cancelled_` just as the button does.
void terminal::ImportView::reject()
{
    closeAnd(cancelled_, [this] { QDialog::reject(); });
}

void terminal::ImportView::closeAnd(std::function<void()> then, const std::function<void()>& close)
{
    // `then` is held here: the window may go with the dialog.
    if (closesFirst_) {
        close();
        then();
    } else {
        then();
        close();
    }
}

void terminal::openImportView(WindowContext& context, const QString& procedure, const QString& arrow,
                              const QString& target, const QStringList& key, bool closesFirst,
                              std::function<void()> accepted, std::function<void()> cancelled)
{
    // Named after its procedure, at the place it was left (its size is fixed).
    platform::ui::openPlacedDialog(
        context, procedure,
        [=](QWidget* parent) -> QDialog* {
            // Everything is captured by copy, so the view's texts and functions do not depend on
            // this function's parameters still being there.
            auto* view = new ImportView(arrow, target, key, closesFirst, accepted, cancelled, parent);
            view->setObjectName(procedure);
            return view;
        },
        [cancelled](QDialog* d) {
            // When there is no dialog, no button will ever be pressed; cancelling here gives the
            // caller its answer all the same.
            if (!d)
                cancelled();
        });
}

void UvozPodatkovTerminalaIzdaja(WindowContext& context, Request, Continuation done)
{
    // Must be read before forget, which removes these values from the context so that a later call
    // cannot pick them up.
    const auto call = LineFormCall::from(context.values);
    LineFormCall::forget(context.values);  // they hold for one call
    terminal::openImportWindow<LineFormCall, TerminalImportResult>(
        context, call, std::move(done),
        {.procedure = terminal::kProcedure,
         .import = importTerminalReadings,
         .arrow = QStringLiteral("  ->  "),
         .target = QStringLiteral("[ DOKUMENT ]"),
         .key = [](const LineFormCall& c) { return terminal::documentKey(c.note); }});
}

ListExtraButton terminalButton(NoteList& notes)
{
    ListExtraButton b;
    b.caption = QStringLiteral("TERMINAL");
    NoteList* self = &notes;
    b.enabled = [self](const ListController&) {
        // The button needs both a highlighted note and an installed import procedure; without
        // installTerminalImport it stays disabled.
        return self->notes().highlighted() >= 0 && shell::windowProcedure(terminal::kProcedure);
    };
    b.action = [self](ListController& lines) {
        // Looked up again at the press, and the press does nothing when either the procedure or
        // the call values are absent.
        const WindowProcedure* call = shell::windowProcedure(terminal::kProcedure);
        const std::optional<LineFormCall> handed = call ? self->lineFormCall() : std::nullopt;
        if (!handed)
            return;
        // The procedure takes no argument for the note: it reads the call back from the values of
        // the context it is given, so they must be there before it starts.
        handed->copyInto(lines.context().values);
        std::weak_ptr<int> alive = lines.lifetime();
        (*call)(lines.context(), Request::None, [self, &lines, alive](Response) {
            LineFormCall::forget(lines.context().values);
            if (alive.expired() || lines.isClosed())
                return;
            // The list's totals follow the lines written; the lines' panel shows them
            // when the lines are read again.
            self->linesChanged();
            lines.refresh();
            platform::ui::focusRows(self->notes());  // the focus on the note list
        });
    };
    return b;
}

// Must have run before the list's TERMINAL button can work, because the button finds the import
// only under this procedure name.
void installTerminalImport() { shell::installWindowProcedure(terminal::kProcedure, UvozPodatkovTerminalaIzdaja); }

}  // namespace delivery
