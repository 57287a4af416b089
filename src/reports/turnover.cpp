/*
 * Gathers the document lines of a period into rows in memory and then replaces the contents of the
 * work file with them. prepareTurnover runs one pass, which reads either the warehouse's documents
 * joined with their lines, or the invoices and the documents linked to them. Both ways end in
 * fillTurnoverRow, which decides whether a line counts as receipt or issue and computes its
 * values. The shared base opens and closes the files, remembers product and partner lookups, and
 * writes the rows in a single transaction. The order is fixed: open, read, write, close; a read
 * that does not complete skips the write.
 */
#include "reports/turnover.h"

#include <algorithm>
#include <vector>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/data/viewaccess.h"
#include "shell/documentmarks.h"
#include "shell/recordlookup.h"
#include "shell/reportnames.h"

namespace reports {

using namespace shell::reportnames;
using platform::data::ViewAccess;

// The numeric value of a product code, 0 for whatever is not a plain number: " 0123 " gives 123,
// while "12A", an empty code and a number too large for 64 bits give 0.
std::int64_t codeNumber(const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return 0;
    // isDigit also accepts the digits of other scripts, so the limit to ASCII is tested beside it.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok ? v : 0;
}

// An empty bound stays unset and leaves that side open. A bound that is typed but not numeric is
// set, to 0, which is not the same as open.
CodeRange CodeRange::of(const QString& firstCode, const QString& lastCode)
{
    CodeRange r;
    if (!firstCode.trimmed().isEmpty())
        r.first = codeNumber(firstCode);
    if (!lastCode.trimmed().isEmpty())
        r.last = codeNumber(lastCode);
    return r;
}

// Both ends belong to the range: from 100 to 200 takes 200 and leaves out 201. A code that is not
// numeric compares as 0, so it passes a range with only a last code but fails one that starts at
// 1. Without bounds every code passes, numeric or not.
bool CodeRange::contains(const QString& code) const
{
    if (!first && !last)
        return true;
    const std::int64_t n = codeNumber(code);
    return (!first || n >= *first) && (!last || n <= *last);
}

QString attributionText(const Record& header, Attribution attribution)
{
    switch (attribution) {
    case Attribution::IssuedBy: return platform::clipped(header.text(u"IZDAL"));
    case Attribution::MadeBy: return QString::number(header.integer(u"REFERENT"));
    }
    return {};
}

namespace {

// The share of the sales value, 0.17, taken as earnings when a line has no cost.
const Decimal kFlatEarnings = Decimal::fromScaled(17, 2);
const Decimal kHundredth = Decimal::fromScaled(1, 2);
constexpr int kViewBatch = 500;  // rows of the documents' view read at once

// The two flags are independent, and a line can have both: one by its sign, the other by its
// document's mark and kind.
struct Counts {
    bool receipt = false;
    bool issue = false;
};

// Under the plain rule the line's own sign decides alone. The other rules also count lines by
// their document: a receipt mark of kind 11 or 12, or a delivery note of kind 31 to 35. So a line
// without a sign on a delivery note of kind 33 is an issue for them and nothing under the plain
// rule.
Counts countsAs(const Record& header, const QString& sign, RowRule rule)
{
    Counts c{sign == shell::signs::kIn, sign == shell::signs::kOut};
    if (rule != RowRule::Plain) {
        const QString mark = platform::clipped(header.text(u"OZNAKADOKUMENTA"));
        const std::int64_t kind = header.integer(u"VRSTAPROMETA");
        c.receipt = c.receipt || (mark == shell::marks::kReceipt && (kind == 11 || kind == 12));
        c.issue = c.issue || (mark == shell::marks::kDeliveryNote && kind >= 31 && kind <= 35);
    }
    return c;
}

}  // namespace

// Builds one work row from a document, one of its lines and the product. The date, mark and number
// come from the header, the warehouse, kind, code and prices from the line. `product` may be null;
// the catalogue and name fields then stay cleared. Fields not set here also stay cleared, so
// nothing of an earlier row survives.
void fillTurnoverRow(Record& row, const Record& header, const Record& line, const Record* product, RowRule rule,
                     RowValues values, const RowExtras& extras)
{
    row.clear();
    row.setInteger(u"VRSTAPROMETA", line.integer(u"VRSTAPROMETA"));
    row.setInteger(u"ENOTA", line.integer(u"ENOTA"));
    // Blanks in front bring shorter codes to 13 characters, so that as text they order like
    // numbers: an 8-digit code gets five blanks. A longer code is not cut.
    row.setText(u"EAN", platform::clipped(line.text(u"EAN")).trimmed().rightJustified(13, u' '));
    row.setInteger(u"DATUMDOKUMENTA", header.integer(u"DATUMDOKUMENTA"));
    row.setText(u"NABAVAIZDAJA", header.text(u"OZNAKADOKUMENTA"));
    row.setInteger(u"STEVILKADOKUMENTA", header.integer(u"STEVILKADOKUMENTA"));
    if (product) {
        row.setText(u"KATALOG", product->text(u"KATALOG"));
        // The first part is padded or cut to exactly 20 characters, so the second begins at the
        // same column in each row; the whole is then limited to 40.
        const QString name =
            product->text(u"KRATEKNAZIV").leftJustified(20, u' ', true) + product->text(u"DRUGIDELNAZIVA");
        row.setText(u"KRATEKNAZIV", platform::clipped(name.left(40)));
    }
    row.setText(u"PARTNER", extras.partner);
    row.setText(u"NAZIVPARTNERJA", extras.partnerName);

    const QString ownSign = platform::clipped(line.text(u"PROMETNAZALOGO"));
    const Counts counts = countsAs(header, ownSign, rule);
    const Decimal quantity = line.decimal(u"KOLICINA");
    // Prices are rounded to 4 places before they are multiplied, so the values agree with the
    // prices stored in the row.
    const Decimal purchasePrice = line.decimal(u"NABAVNACENA").rounded(4);
    const Decimal salesPrice = line.decimal(u"PRODAJNACENABREZDDV").rounded(4);
    const Decimal discount = line.decimal(u"POPUSTIRABATI");
    // Issue goes before receipt when both apply. When neither does, the rule for invoiced
    // documents leaves the sign empty and the others keep the line's own.
    row.setText(u"PROMETNAZALOGO", counts.issue                                ? shell::signs::kOut
                                   : counts.receipt                            ? shell::signs::kIn
                                   : rule == RowRule::ByRepresentativeInvoiced ? QString()
                                                                               : ownSign);
    row.setDecimal(u"NABAVNACENA", purchasePrice);
    row.setDecimal(u"PRODAJNACENABREZDDV", salesPrice);
    row.setDecimal(u"POPUSTIRABATI", discount);
    row.setDecimal(u"STOPNJADDV", line.decimal(u"STOPNJADDV"));
    if (counts.receipt)
        row.setDecimal(u"KOLICINAPREJEM", quantity);
    if (counts.issue) {
        row.setDecimal(u"KOLICINAIZDAJE", quantity);
        // Without computed values an issue keeps its quantity and prices, and the three value
        // fields stay cleared.
        if (values == RowValues::Computed) {
            // The line's discount comes off the purchase price as well as the sale price.
            const Decimal issued = quantity * (Decimal(100) - discount) * kHundredth;
            // For 10 pieces with 5 percent discount the factor is 9.5. At a purchase price of 2
            // and a sale price of 3 the cost is 19, the sales value 28.5 and the earnings 9.5.
            const Decimal cost = (purchasePrice * issued).rounded(4);
            const Decimal sales = (salesPrice * issued).rounded(4);
            row.setDecimal(u"NABAVNAVREDNOST", cost);
            row.setDecimal(u"PRODAJNAVREDNOST", sales);
            // With a purchase price of 0 the difference would make the whole sales value earnings,
            // so the flat share is used: 28.5 gives 4.845. The test is on the rounded cost, so a
            // cost that rounds to 0 counts as none.
            row.setDecimal(u"ZALOGAVREDNOST", cost.isZero() ? (sales * kFlatEarnings).rounded(4) : sales - cost);
        }
    }

    row.setInteger(u"VHODSTEVILKADOKUMENTA", extras.headerPartner);
    row.setDecimal(u"ZALOGAKOLICINA", Decimal(static_cast<long long>(extras.invoiceNumber)));
}

QString turnoverUserText(TurnoverSource source)
{
    switch (source) {
    case TurnoverSource::RepresentativeDocuments: return QStringLiteral("Priprava podatkov - po komercialistih v ");
    case TurnoverSource::RepresentativeInvoices: return QStringLiteral("Priprava podatkov - izbrane fakture");
    case TurnoverSource::AllPartners: return QStringLiteral("Priprava podatkov - vsi kupci");
    }
    return {};
}

// Looks the product up without disturbing the record that the caller may be holding in the file's
// buffer. Empty when the file is not there, the code is empty or the lookup finds nothing.
std::optional<Record> productOf(DataContext& data, const QString& code)
{
    FileAccess* products = data.file(u"ARTIKLI");
    if (!products || code.isEmpty())
        return std::nullopt;
    return shell::readAside(*products, u"ARTIKLI:SIFRAKLJUC", [&code](Record& r) { r.setText(u"EAN", code); });
}

// The two name parts are joined as in the work rows, but without the limit of 40 characters.
QString productWholeName(const Record& product)
{
    return platform::clipped(product.text(u"KRATEKNAZIV").leftJustified(20, u' ', true) +
                             product.text(u"DRUGIDELNAZIVA"));
}

// The text of a code criterion for a report's heading. For an unknown product just the code and a
// blank follow the label.
QString productCriterion(DataContext& data, const QString& label, const QString& code)
{
    const QString typed = platform::clipped(code);
    const auto product = productOf(data, typed);
    return label + typed + QStringLiteral(" ") +
           (product ? platform::clipped(product->text(u"KRATEKNAZIV")) : QString());
}

QString missingNotesText(const QStringList& notes)
{
    return notes.join(QString());  // each note starts a line of its own
}

namespace {

// One pass: the files it opens, the rows it gathers, the end it comes to.
class TurnoverPass : TurnoverGathering {
public:
    // The bounds are converted once here, so the test of each line converts only the line's own
    // code.
    TurnoverPass(PassControl& control, TurnoverSource source, const TurnoverOptions& options)
        : TurnoverGathering(control),
          source_(source),
          options_(options),
          range_(CodeRange::of(options.firstCode, options.lastCode))
    {
    }

    PassOutcome run(TurnoverPassResult* result)
    {
        std::int64_t written = 0;
        // The readers and product() use these files without opening them, so a file they need must
        // be in the list. Partner names are read aside and their file is not listed.
        const PassOutcome outcome = TurnoverGathering::run(
            {u"TEMPBLAG", u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"RACUNI", u"RACDOB"},
            [this] { return source_ == TurnoverSource::RepresentativeInvoices ? readInvoices() : readDocuments(); },
            &written);
        // Filled whatever the outcome: the row count is 0 unless the pass completed, but the notes
        // gathered before a cancel or an error are still handed over.
        if (result) {
            result->rows = written;
            result->missingNotes = missing_;
        }
        return outcome;
    }

private:
    RowRule rule() const
    {
        return source_ == TurnoverSource::AllPartners              ? RowRule::Plain
               : source_ == TurnoverSource::RepresentativeInvoices ? RowRule::ByRepresentativeInvoiced
                                                                   : RowRule::ByRepresentative;
    }

    // For all partners the partner field gets the partner's number, and the header's partner and
    // the invoice number keep their defaults. Otherwise that field names the person the document
    // is attributed to, and the partner's number moves to a field of its own.
    RowExtras extrasOf(const Record& header, std::int64_t invoiceNumber)
    {
        RowExtras extras;
        extras.partnerName = partnerName(header.integer(u"PARTNER"));
        if (source_ == TurnoverSource::AllPartners) {
            extras.partner = QString::number(header.integer(u"PARTNER"));
        } else {
            extras.partner = attributionText(header, options_.attribution);
            extras.headerPartner = header.integer(u"PARTNER");
            extras.invoiceNumber = invoiceNumber;
        }
        return extras;
    }

    // A line of `header` in the range into a row.
    void gather(const Record& header, const Record& line, const RowExtras& extras)
    {
        // The range is tested before the product is looked up, so lines outside it cost no product
        // read.
        const QString ean = platform::clipped(line.text(u"EAN"));
        if (!range_.contains(ean))
            return;
        // The pointer leads into a one-product memory that the next lookup of another code
        // overwrites; it is used up within this call.
        const Record* p = product(ean);
        fillTurnoverRow(addRow(), header, line, p, rule(), RowValues::Computed, extras);
    }

    // The lines of a header into rows; false on a read error.
    bool gatherLines(const Record& header, std::int64_t invoiceNumber)
    {
        // Made once for the document, since its lines share the same partner and attribution.
        const RowExtras extras = extrasOf(header, invoiceNumber);
        return readLines(header, [&](const Record& line) { gather(header, line, extras); });
    }

    // The warehouse's documents of the period, each with its lines, in one view: the
    // store tests the warehouse and the dates, the lines joined by their key.
    PassOutcome readDocuments()
    {
        FileAccess& dokument = *data_.file(u"DOKUMENT");
        FileAccess& lines = *data_.file(u"DOKPROME");
        // The key sets the order in which the documents are read, and so the order of the gathered
        // rows.
        const QString key = source_ == TurnoverSource::AllPartners ? QStringLiteral("DOK:PARTNERKLJUC")
                                                                   : QStringLiteral("DOK:ENOTASTEVILKAKLJUC");
        ViewAccess view(dokument, lines, u"DOKPROME:ENOTASTEVILKAKLJUC",
                        {QStringLiteral("DOK:VRSTAPRODAJE"), QStringLiteral("DOK:ENOTA"),
                         QStringLiteral("DOK:OZNAKADOKUMENTA"), QStringLiteral("DOK:VRSTAPROMETA"),
                         QStringLiteral("DOK:STEVILKADOKUMENTA")});
        using Op = platform::data::ConditionOp;
        const std::vector<ViewAccess::Condition> conditions{
            {QStringLiteral("DOK:ENOTA"), Op::Equal, Value{std::int64_t{options_.unit}}, {}},
            {QStringLiteral("DOK:DATUMDOKUMENTA"), Op::GreaterOrEqual, Value{std::int64_t{options_.from}}, {}},
            {QStringLiteral("DOK:DATUMDOKUMENTA"), Op::LessOrEqual, Value{std::int64_t{options_.to}}, {}},
        };
        if (dokument.setToStart(key) != Status::Ok || !view.setConditions(conditions))
            return fail(u"DOKUMENT");
        ViewAccess::Position at;
        at.primary = dokument.savePosition();
        const FileAccess::SavedPosition start = at.primary;
        // The position just past a header read.
        const auto past = [&start](const FileAccess::SavedBuffer& header) {
            // Takes over the start position's key and replaces the place: the header's values of
            // the key's members, in stored form, and its row id, which tells apart headers with
            // equal key values.
            FileAccess::SavedPosition p = start;
            p.from = platform::data::SeekFrom::AfterRow;
            p.values.clear();
            const platform::data::FileLayout& layout = header.record.layout();
            for (const int member : layout.keys()[std::size_t(start.key)].members)
                p.values.push_back(layout.toStored(member, header.record.at(member)));
            p.rowId = header.rowId;
            return p;
        };
        const qint64 total = dokument.records().value_or(0);
        qint64 read = 0;
        // Kept outside the batch loop: a document whose lines are split between two batches is
        // then counted once and its extras are not built again.
        std::int64_t currentRow = -1;
        RowExtras extras;
        std::vector<ViewAccess::Row> rows;
        for (;;) {
            if (view.read(at, platform::data::ReadDirection::Forward, kViewBatch, rows, Report::Quiet) != Status::Ok)
                return fail(u"DOKUMENT");
            for (ViewAccess::Row& row : rows) {
                // Moved forward with each row, so the next batch continues right after the last
                // line taken, even in the middle of a document.
                at = view.positionAfter(past(row.primary), row.joined);
                const Record& header = row.primary.record;
                // A new row id means that the next document has begun. Cancelling is checked here,
                // once per document and not for each line.
                if (row.primary.rowId != currentRow) {
                    if (control_.cancelled())
                        return PassOutcome::Cancelled;
                    currentRow = row.primary.rowId;
                    control_.progress(++read, std::max(total, read));
                    extras = extrasOf(header, 0);
                }
                if (row.joined)  // a header without lines gives no row
                    gather(header, row.joined->record, extras);
            }
            // A batch that is not full is the last one. If the rows end exactly at 500, one more
            // read returns none and ends the loop.
            if (int(rows.size()) < kViewBatch)
                return PassOutcome::Completed;
            // A period of more than a batch: the rest through the key, not through the
            // warehouse and date sorted again for every batch.
            view.setKeepsToKey(true);
        }
    }

    // Walks the invoices of type "V" from the first day on, for each the links to its documents,
    // and for each document its lines. Lines are gathered once per link, and the period is tested
    // on the invoice's date, not the document's.
    PassOutcome readInvoices()
    {
        FileAccess& racuni = *data_.file(u"RACUNI");
        FileAccess& racdob = *data_.file(u"RACDOB");
        FileAccess& dokument = *data_.file(u"DOKUMENT");
        Record& r = racuni.record();
        r.clear();
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        // Only the sales type is held fixed; the date set below chooses where in that range the
        // reading starts.
        Status s = racuni.setRange(u"RACUNI:DATUMKLJUC", 1);
        if (s == Status::Ok) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"DATUMDOKUMENTA", options_.from);
            s = racuni.setPosition(u"RACUNI:DATUMKLJUC");
        }
        if (s != Status::Ok)
            return fail(u"RACUNI");
        const qint64 total = racuni.records().value_or(0);
        qint64 read = 0;
        while ((s = racuni.next(Report::Quiet)) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            control_.progress(++read, std::max(total, read));
            if (platform::clipped(r.text(u"VRSTAPRODAJE")) != u"V" || r.day(u"DATUMDOKUMENTA") > options_.to)
                break;  // s stays Ok: the period's end
            // A copy, because r is the file's own buffer and not a stable value to keep.
            const Record invoice = r;
            Record& link = racdob.record();
            link.clear();
            link.setText(u"VRSTAPRODAJE", invoice.text(u"VRSTAPRODAJE"));
            link.setText(u"RACOZNAKADOKUMENTA", invoice.text(u"OZNAKADOKUMENTA"));
            link.setInteger(u"RACVRSTAPROMETA", invoice.integer(u"VRSTAPROMETA"));
            link.setInteger(u"RACSTEVILKADOKUMENTA", invoice.integer(u"STEVILKADOKUMENTA"));
            // The four fields set above identify the invoice, so the range yields its links
            // whichever documents they lead to.
            if (racdob.setRange(u"RACDOB:ENOTASTEVILKAKLJUC", 4) != Status::Ok)
                return fail(u"RACDOB");
            // The links are collected first, so that the reading of this range is finished before
            // the documents and their lines are read.
            std::vector<Record> links;
            Status ls = Status::Ok;
            while ((ls = racdob.next(Report::Quiet)) == Status::Ok)
                links.push_back(link);
            if (ls != Status::NotFound)
                return fail(u"RACDOB");
            for (const Record& k : links) {
                Record& h = dokument.record();
                h.clear();
                // The link's unprefixed key fields belong to the document, those starting with RAC
                // to the invoice; only the former are copied.
                copyDocumentKey(h, k);
                const Status fs = dokument.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
                // A link to a document that does not exist is no error: it is noted and the pass
                // goes on. Another status than Ok ends the pass.
                if (fs == Status::NotFound) {
                    const QString note = QStringLiteral("|DOK:VrstaProdaje = %1|DOK:Enota = %2"
                                                        "|DOK:OznakaDokumenta = %3|DOK:VrstaPrometa = %4"
                                                        "|DOK:StevilkaDokumenta = %5")
                                             .arg(platform::clipped(k.text(u"VRSTAPRODAJE")))
                                             .arg(k.integer(u"ENOTA"))
                                             .arg(platform::clipped(k.text(u"OZNAKADOKUMENTA")))
                                             .arg(k.integer(u"VRSTAPROMETA"))
                                             .arg(k.integer(u"STEVILKADOKUMENTA"));
                    // Several links can lead to the same missing document; it is reported once.
                    if (!missing_.contains(note))
                        missing_.push_back(note);
                    continue;
                }
                if (fs != Status::Ok)
                    return fail(u"DOKUMENT");
                const Record header = h;
                if (!gatherLines(header, invoice.integer(u"STEVILKADOKUMENTA")))
                    return fail(u"DOKPROME");
            }
        }
        // Ok is the break at the period's end and NotFound the end of the range; both are a normal
        // finish.
        return s == Status::Ok || s == Status::NotFound ? PassOutcome::Completed : fail(u"RACUNI");
    }

    TurnoverSource source_;
    TurnoverOptions options_;
    CodeRange range_;
    QStringList missing_;
};

}  // namespace

PassOutcome prepareTurnover(PassControl& control, TurnoverSource source, const TurnoverOptions& options,
                            TurnoverPassResult* result)
{
    return TurnoverPass(control, source, options).run(result);
}

namespace {
// The fields that identify a document. readLines limits its range to five key parts to match them,
// so a change here must be made there as well.
const char16_t* const kDocumentKeyFields[] = {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA",
                                              u"STEVILKADOKUMENTA"};
}

void copyDocumentKey(Record& to, const Record& from)
{
    for (const char16_t* f : kDocumentKeyFields)
        to.set(f, from.value(f));
}

bool sameDocument(const Record& a, const Record& b)
{
    for (const char16_t* f : kDocumentKeyFields)
        if (a.value(f) != b.value(f))
            return false;
    return true;
}

TurnoverGathering::TurnoverGathering(PassControl& control) : control_(control), data_(control.data()) {}

// Runs `read` between opening and closing the files. When one cannot be opened, those opened
// before it are closed again and nothing is read.
PassOutcome TurnoverGathering::run(std::initializer_list<const char16_t*> files,
                                   const std::function<PassOutcome()>& read, std::int64_t* written)
{
    std::vector<FileAccess*> opened;
    auto closeAll = [&] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it)
            (void)(*it)->close(Report::Quiet);
    };
    for (const char16_t* label : files) {
        FileAccess* f = data_.file(QString::fromUtf16(label));
        if (f->open() != Status::Ok) {
            closeAll();
            return PassOutcome::Failed;
        }
        opened.push_back(f);
    }
    // Set before the reading, because addRow copies this file's record. The file is not opened
    // here, so the list of files must contain it.
    work_ = data_.file(kTurnoverFile);
    PassOutcome outcome = read();
    // Writing starts only after a complete read, so a cancel or error while reading leaves the
    // work file's rows untouched.
    if (outcome == PassOutcome::Completed)
        outcome = write();
    closeAll();
    if (written)
        *written = outcome == PassOutcome::Completed ? static_cast<std::int64_t>(rows_.size()) : 0;
    return outcome;
}

// Remembers the last product asked for, so that consecutive lines with the same code need one
// read. A code that was not found is remembered too and gives null again without a read. The
// pointer holds until another code is asked for.
const Record* TurnoverGathering::product(const QString& ean)
{
    if (product_ && ean == productCode_)
        return productFound_ ? &*product_ : nullptr;
    FileAccess& artikli = *data_.file(u"ARTIKLI");
    artikli.record().clear();
    artikli.record().setText(u"EAN", ean);
    productFound_ = artikli.fetch(u"ARTIKLI:SIFRAKLJUC", Report::Quiet) == Status::Ok;
    product_.emplace(artikli.record());
    productCode_ = ean;
    return productFound_ ? &*product_ : nullptr;
}

namespace {

// The name field of the record of `file` whose key `key` the code fills, read beside the
// file's buffer; empty when none has it.
QString nameOf(DataContext& data, QStringView file, QStringView key, QStringView codeField, QStringView nameField,
               std::int64_t code)
{
    // Without the file the name is simply empty and the rows can still be made.
    FileAccess* f = data.file(file);
    if (!f)
        return {};
    const auto found = shell::readAside(*f, key, [&](Record& r) { r.setInteger(codeField, code); });
    return found ? platform::clipped(found->text(nameField)) : QString();
}

}  // namespace

// Each partner is read once per pass. A name that was not found is kept as empty, so it is not
// looked for again.
const QString& TurnoverGathering::partnerName(std::int64_t code)
{
    auto known = partnerNames_.find(code);
    if (known == partnerNames_.end())
        known = partnerNames_.emplace(code, nameOf(data_, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", u"NAZIV", code))
                    .first;
    return known->second;
}

// Works like partnerName, with a memory of its own, as the same number can stand for a partner and
// a cost centre.
const QString& TurnoverGathering::costCentreName(std::int64_t code)
{
    auto known = costCentreNames_.find(code);
    if (known == costCentreNames_.end())
        known = costCentreNames_
                    .emplace(code, nameOf(data_, u"SFSTRM", u"SFSTRM:STRMKLJUC", u"STROSKOVNOMESTOSIFRA",
                                          u"NAZIVSTROSKOVNEGAMESTA", code))
                    .first;
    return known->second;
}

// Hands each line of the document to `take`, in key order. The line is the file's own buffer,
// which the next read overwrites, so `take` must copy what it keeps. A document without lines is a
// success.
bool TurnoverGathering::readLines(const Record& header, const std::function<void(const Record& line)>& take)
{
    FileAccess& lines = *data_.file(u"DOKPROME");
    Record& l = lines.record();
    l.clear();
    copyDocumentKey(l, header);
    if (lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5) != Status::Ok)
        return false;
    Status s = Status::Ok;
    while ((s = lines.next(Report::Quiet)) == Status::Ok)
        take(l);
    return s == Status::NotFound;
}

// The copy gives the row the work file's fields. It may also bring values from the buffer, which
// is why fillTurnoverRow clears the row first.
Record& TurnoverGathering::addRow()
{
    return rows_.emplace_back(work_->record());
}

// Shows the message that the quiet reads held back. It returns the outcome so that a reader can
// end with it in one statement.
PassOutcome TurnoverGathering::fail(QStringView label)
{
    FileAccess& f = *data_.file(label);
    platform::data::showFileMessage(platform::data::FileMessage::RetrievalError,
                                    {f.name(), f.lastError().errorText(), {}, {}});
    return PassOutcome::Failed;
}

// Emptying and filling share one transaction, so a return before the commit brings the earlier
// rows back. Readers of the file get either the old contents or the complete new ones.
PassOutcome TurnoverGathering::write()
{
    DataContext::Transaction transaction(data_);
    FileAccess& work = *work_;
    if (work.emptyFile() != Status::Ok)
        return PassOutcome::Failed;
    for (const Record& row : rows_) {
        if (control_.cancelled())
            return PassOutcome::Cancelled;  // rolled back
        work.record() = row;
        if (work.add() != Status::Ok) {
            platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                            {work.name(), work.lastError().errorText(), {}, {}});
            return PassOutcome::Failed;
        }
    }
    return transaction.commit() ? PassOutcome::Completed : PassOutcome::Failed;
}

}  // namespace reports
