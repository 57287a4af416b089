/*
 * Gathers wholesale document lines into TEMPBLAG and prints them, either row by row or as one line
 * per product. ProductPass walks the lines through their product key, filters them by kind,
 * product and date, and writes a row for each one that passes. printProducts then reads the rows
 * back by code and prints them through a layout that holds references to the current record and to
 * one ProductLocals. Both have to be up to date before each print call, and the preparation has to
 * run before a report. The two reports share layout and loop and differ by a summary flag.
 */
#include "reports/productturnover.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/report/listframe.h"
#include "reports/turnover.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"
#include "shell/reportnames.h"

namespace reports {

using namespace shell::reportnames;

// Both ends of the period are included, and an end left at kNoDate is open. With only `from` set
// to 1 March, a document of 1 March or later passes and one of 28 February does not.
bool ProductTurnoverOptions::takesDate(platform::DayNumber date) const
{
    // Comes before the test of the date itself, so that without any period an undated document is
    // taken too.
    if (from == platform::kNoDate && to == platform::kNoDate)
        return true;
    // As soon as one end is set, an undated document is out. Without this line kNoDate would be
    // compared as if it were a real day.
    if (date == platform::kNoDate)
        return false;
    return (from == platform::kNoDate || date >= from) && (to == platform::kNoDate || date <= to);
}

// Zero leaves an end open, and both ends are included: 5 and 0 take group 5 and up, 5 and 8 take
// groups 5 to 8. A product in group 0 passes only while firstGroup is 0.
bool ProductTurnoverOptions::takesGroup(std::uint16_t group) const
{
    return (firstGroup == 0 || group >= firstGroup) && (lastGroup == 0 || group <= lastGroup);
}

// --- the preparation ---------------------------------------------------------------------

namespace {

// One run of the preparation. Besides the options it keeps the last document header looked up, so
// that lines of the same document in a row do not fetch it again.
class ProductPass : TurnoverGathering {
public:
    ProductPass(PassControl& control, const ProductTurnoverOptions& options)
        : TurnoverGathering(control), options_(options), codes_(CodeRange::of(options.firstCode, options.lastCode))
    {
    }

    // read() does the work once the listed files are handed to the base class. `result` may be
    // null; the number of rows is then not passed on.
    PassOutcome run(ProductTurnoverResult* result)
    {
        return TurnoverGathering::run(
            {u"TEMPBLAG", u"DOKUMENT", u"DOKPROME", u"ARTIKLI"}, [this] { return read(); },
            result ? &result->rows : nullptr);
    }

private:
    // The header of the line; nullptr when it is missing.
    const Record* header(const Record& line, bool* failed)
    {
        // Answers from the remembered header while the line belongs to the same document. A header
        // known to be missing is remembered as well and gives nullptr without another fetch.
        if (headerRead_ && sameDocument(*headerKey_, line))
            return headerFound_ ? &*headerKey_ : nullptr;
        FileAccess& dokument = *data_.file(u"DOKUMENT");
        Record& h = dokument.record();
        h.clear();
        copyDocumentKey(h, line);
        const Status s = dokument.fetch(u"DOK:ENOTASTEVILKAKLJUC", Report::Quiet);
        // A missing header is an ordinary result, but any other status is an error. It needs its
        // own flag, because nullptr alone would look to the caller like a missing header.
        if (s != Status::Ok && s != Status::NotFound) {
            *failed = true;
            return nullptr;
        }
        headerFound_ = s == Status::Ok;
        headerKey_.emplace(h);
        // After a miss the line's key is written again, so that the comparison for the next line
        // does not depend on what the fetch left in the record.
        if (!headerFound_)
            copyDocumentKey(*headerKey_, line);
        headerRead_ = true;
        // The pointer leads into headerKey_, which the next lookup replaces, so it may be used
        // only until header() is called again.
        return headerFound_ ? &*headerKey_ : nullptr;
    }

    bool takesKind(const Record& line) const
    {
        if (platform::clipped(line.text(u"VRSTAPRODAJE")) != u"V")
            return false;
        // Kind 0 takes every wholesale kind and leaves the mark out of account. With a kind
        // chosen, kind and mark must both match.
        return options_.kind == 0 || (line.integer(u"VRSTAPROMETA") == options_.kind &&
                                      platform::clipped(line.text(u"OZNAKADOKUMENTA")) == options_.mark);
    }

    PassOutcome read()
    {
        FileAccess& lines = *data_.file(u"DOKPROME");
        // A reference to the file's own record: after each next() it shows the new line, so
        // nothing taken from it by reference may be kept across iterations.
        const Record& l = lines.record();
        if (lines.setToStart(u"DOKPROME:ARTIKELKLJUC") != Status::Ok)
            return fail(u"DOKPROME");
        const qint64 total = lines.records().value_or(0);
        qint64 done = 0;
        // Copied from the file's record for its fields, then emptied. It stands in for the header
        // when a line has none, so that fillTurnoverRow gets a record in either case.
        Record blankHeader = data_.file(u"DOKUMENT")->record();
        blankHeader.clear();
        Status s = Status::Ok;
        while ((s = lines.next(Report::Quiet)) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            if ((++done & 0xFF) == 0)
                control_.progress(done, std::max(total, done));
            if (!takesKind(l))
                continue;
            const QString ean = platform::clipped(l.text(u"EAN"));
            // The code range counts only when selecting by code. It is tested on the line alone,
            // before the product and the header are looked up, so rejected lines cost no further
            // reads.
            if (!options_.byGroups && !codes_.contains(ean))
                continue;
            const Record* p = product(ean);
            // A group can only be known from the product record, so a line without one is dropped
            // here. When selecting by code the same line stays in, with an empty short name.
            if (options_.byGroups && (!p || !options_.takesGroup(static_cast<std::uint16_t>(p->integer(u"SKUPINA")))))
                continue;
            bool failed = false;
            const Record* h = header(l, &failed);
            if (failed)
                return fail(u"DOKUMENT");
            // A line without a header counts as undated, so it passes only when no period is set.
            if (!options_.takesDate(h ? h->day(u"DATUMDOKUMENTA") : platform::kNoDate))
                continue;
            RowExtras extras;
            if (h) {
                extras.partner = QString::number(h->integer(u"PARTNER"));
                extras.partnerName = partnerName(h->integer(u"PARTNER"));
            }
            Record& row = addRow();
            fillTurnoverRow(row, h ? *h : blankHeader, l, p, RowRule::Plain, RowValues::None, extras);
            row.setText(u"KRATEKNAZIV", p ? platform::clipped(p->text(u"KRATEKNAZIV")) : QString());
        }
        control_.progress(done, std::max(total, done));
        // NotFound is the normal end of the file. Any other status means that reading stopped
        // early, and the pass must fail instead of leaving a partial result as complete.
        return s == Status::NotFound ? PassOutcome::Completed : fail(u"DOKPROME");
    }

    ProductTurnoverOptions options_;
    CodeRange codes_;
    // The header last looked up, or just its document key when headerFound_ is false. It has a
    // value whenever headerRead_ is true, which the comparison in header() relies on.
    std::optional<Record> headerKey_;
    bool headerRead_ = false;
    bool headerFound_ = false;
};

}  // namespace

PassOutcome prepareProductTurnover(PassControl& control, const ProductTurnoverOptions& options,
                                   ProductTurnoverResult* result)
{
    return ProductPass(control, options).run(result);
}

// --- the values of a row -------------------------------------------------------------------

ProductRowValues ProductRowValues::of(const Record& row)
{
    static const Decimal kHundredth = Decimal::fromScaled(1, 2);
    // The share of the price left after the discount, kept as an exact decimal: a discount of 10
    // gives (100 - 10) × 0.01 = 0.90.
    const Decimal remains = (Decimal(100) - row.decimal(u"POPUSTIRABATI")) * kHundredth;
    ProductRowValues v;
    v.purchasePrice = (row.decimal(u"NABAVNACENA") * remains).rounded(2);
    v.salesPrice = (row.decimal(u"PRODAJNACENABREZDDV") * remains).rounded(2);
    // The values start from the rounded prices, so a printed price times its quantity gives the
    // printed value. With 12.34 and a 10 percent discount the price is 11.106, rounded to 11.11,
    // and three pieces give 33.33; the unrounded price would give 33.32.
    v.purchaseValue = (v.purchasePrice * row.decimal(u"KOLICINAPREJEM")).rounded(2);
    v.salesValue = (v.salesPrice * row.decimal(u"KOLICINAIZDAJE")).rounded(2);
    return v;
}

// --- criteria ----------------------------------------------------------------------------------

namespace {

QString productName(DataContext& data, const QString& code)
{
    const auto product = productOf(data, code);
    return product ? productWholeName(*product) : QString();
}

}  // namespace

QString wholesaleKindDescription(DataContext& data, const QString& mark, std::uint16_t kind)
{
    // All three parts of the key are set, with the sales type fixed to wholesale. A combination
    // that is not on file gives an empty text, not an error.
    const auto found = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&](Record& r) {
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setText(u"OZNAKADOKUMENTA", mark);
        r.setInteger(u"VRSTAPROMETA", kind);
    });
    return found ? platform::clipped(found->text(u"OPISPROMETA")) : QString();
}

ProductCriteria ProductCriteria::of(DataContext& data, const ProductTurnoverOptions& options)
{
    ProductCriteria c;
    c.kind = options.kind == 0 ? QStringLiteral("Vse vrste prometa")
                               : QStringLiteral("Vrsta prometa: %1 %2")
                                     .arg(options.kind)
                                     .arg(wholesaleKindDescription(data, options.mark, options.kind));
    // Builds one end of the range. Without a code, or when selecting by groups, only the prompt
    // remains. A code without a product name leaves a space at the end, which the trimming by the
    // callers below removes.
    auto end = [&](const QString& prompt, const QString& code) {
        const QString typed = options.byGroups ? QString() : platform::clipped(code).trimmed();
        return typed.isEmpty() ? prompt : prompt + typed + u' ' + productName(data, typed);
    };
    c.first = end(QStringLiteral("Od izdelka: "), options.firstCode).trimmed();
    c.last = end(QStringLiteral("Do izdelka: "), options.lastCode).trimmed();
    return c;
}

// --- the reports ---------------------------------------------------------------------------------

namespace {

using namespace platform::report;

const QString kReportTitle = QStringLiteral("Promet za izdelke");

// The locals of a run, read when their bands print.
struct ProductLocals {
    // Worked out from the current row just before its band prints, and cleared when there are no
    // rows.
    ProductRowValues values;
    QString partnerName;
    QString unitShown;  // the summary: the product's warehouse when all its rows share one
    ProductCriteria criteria;
};

// Landscape, 277 mm between the margins.
ReportLayout productLayout(const shell::FirmHeader& firm, const ProductTurnoverOptions& o, const Record& row,
                           const ProductLocals& locals, bool summary)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> top = shell::firmHeaderItems(firm, kReportTitle);
    top.push_back(text(0, 23, 26, 5, QStringLiteral("Izbrano obdobje:")));
    top.push_back(field(26, 23, 20, 5, constantValue(std::int64_t{o.from}), QStringLiteral("@D06.B")));
    top.push_back(text(46, 23, 6, 5, QStringLiteral(" do ")));
    top.push_back(field(52, 23, 20, 5, constantValue(std::int64_t{o.to}), QStringLiteral("@D06.B")));
    std::vector<ReportItem> headings;
    // Takes the captions as UTF-8 bytes and decodes them explicitly, because some contain letters
    // such as Š and č.
    auto heading = [&](double x, double y, double w, const char* t, bool right = false) {
        ReportItem i = text(x, y, w, 5, QString::fromUtf8(t)).inFont(bold);
        headings.push_back(right ? std::move(i).right() : std::move(i));
    };
    // Columns: x and width.
    // The price columns are as wide as their headings ("Prodajna cena").
    const double unitX = 0, eanX = 11, nameX = 35, numberX = 71, dateX = 86, partnerX = 101;
    // Columns follow one another with a gap of 1 mm: received quantity 146 + 19 = 165, price from
    // 166 to 190, value from 191 to 211. The issue side runs the same way from 212 and ends at 257
    // + 20 = 277, the full width, so widening one column means moving those after it.
    const double recQtyX = 146, recPriceX = 166, recValueX = 191, issQtyX = 212, issPriceX = 232, issValueX = 257;
    const double qtyW = 19, priceW = 24, valueW = 20;
    // The summary leaves out the document, the partner and the prices.
    heading(recQtyX, 29, summary ? 40 : 65, "NABAVA");
    heading(issQtyX, 29, 65, "IZDAJA");
    if (!summary)
        heading(numberX, 29, 30, "DOKUMENT");
    heading(nameX, 29, 36, "IZDELEK");
    heading(unitX, 34, 9, "Enota");
    heading(eanX, 34, 23, "EAN koda");
    // In the summary the name may run to 35 + 80 = 115, over the space that the document and
    // partner columns take in the detailed form.
    heading(nameX, 34, summary ? 80 : 36, "Naziv izdelka");
    if (!summary) {
        heading(numberX, 34, 14, "Številka", true);
        heading(dateX, 34, 14, "Datum");
        heading(partnerX, 34, 44, "Partner");
    }
    heading(recQtyX, 34, qtyW, "Količina", true);
    if (!summary)
        heading(recPriceX, 34, priceW, "Nabavna cena", true);
    heading(recValueX, 34, valueW, "Znesek", true);
    heading(issQtyX, 34, qtyW, "Količina", true);
    if (!summary)
        heading(issPriceX, 34, priceW, "Prodajna cena", true);
    heading(issValueX, 34, valueW, "Znesek", true);
    ReportLayout l = listReportFrame(std::move(top), PageOrientation::Landscape, 7, std::move(headings), 40);
    const double width = frameWidth(l);
    // These getters are shared by the detail band, the product footer and the grand totals, so all
    // of them work from the same figures of the current row.
    const ItemValue receivedQty = fieldOf(row, QStringLiteral("KOLICINAPREJEM"));
    const ItemValue issuedQty = fieldOf(row, QStringLiteral("KOLICINAIZDAJE"));
    const ItemValue purchaseValue = [&locals] { return Value(locals.values.purchaseValue); };
    const ItemValue salesValue = [&locals] { return Value(locals.values.salesValue); };
    const QStringList rows = {QStringLiteral("Vrstica")};
    if (!summary) {
        l.details = {
            band(QStringLiteral("Vrstica"), 4.5,
                 {
                     field(unitX, 0, 8, 4.5, fieldOf(row, QStringLiteral("ENOTA")), QStringLiteral("@n_3")).right(),
                     field(eanX, 0, 23, 4.5, fieldOf(row, QStringLiteral("EAN")), QStringLiteral("@S13B")),
                     field(nameX, 0, 36, 4.5, fieldOf(row, QStringLiteral("KRATEKNAZIV")), QStringLiteral("@s20")),
                     field(numberX, 0, 14, 4.5, fieldOf(row, QStringLiteral("STEVILKADOKUMENTA")),
                           QStringLiteral("@n_8"))
                         .right(),
                     field(dateX, 0, 14, 4.5, fieldOf(row, QStringLiteral("DATUMDOKUMENTA")), QStringLiteral("@d05.b")),
                     field(
                         partnerX, 0, 44, 4.5, [&locals] { return Value(locals.partnerName); }, QStringLiteral("@s40")),
                     field(recQtyX, 0, qtyW, 4.5, receivedQty, QStringLiteral("@n-13`3B")).right(),
                     field(
                         recPriceX, 0, priceW, 4.5, [&locals] { return Value(locals.values.purchasePrice); },
                         QStringLiteral("@N-15`2B"))
                         .right(),
                     field(recValueX, 0, valueW, 4.5, purchaseValue, QStringLiteral("@n-15.2B")).right(),
                     field(issQtyX, 0, qtyW, 4.5, issuedQty, QStringLiteral("@n-15.3B")).right(),
                     field(
                         issPriceX, 0, priceW, 4.5, [&locals] { return Value(locals.values.salesPrice); },
                         QStringLiteral("@N-15`2B"))
                         .right(),
                     field(issValueX, 0, valueW, 4.5, salesValue, QStringLiteral("@N-15.`2B")).right(),
                 }),
            band(QStringLiteral("Prazno"), 0, {}).asHidden(),
        };
    } else {
        // The summary still prints "Vrstica" for each row, but as a hidden band without height: it
        // only feeds the totals that tally on it, and the product footers show the result.
        l.details = {
            band(QStringLiteral("Vrstica"), 0, {}).asHidden(),
            band(QStringLiteral("Prazno"), 0, {}).asHidden(),
        };
        // The group follows the code of the current row, so the rows have to arrive in code order,
        // as the print loop reads them. Rows of one product that were scattered would be split
        // over several footers.
        l.groups = {
            group(QStringLiteral("Izdelek"), fieldOf(row, QStringLiteral("EAN")))
                .withFooter(band(
                    QStringLiteral("Izdelek"), 4.5,
                    {
                        lastValue(unitX, 0, 8, 4.5, [&locals] { return Value(locals.unitShown); }).right(),
                        lastValue(eanX, 0, 23, 4.5, fieldOf(row, QStringLiteral("EAN")), QStringLiteral("@S13B")),
                        lastValue(nameX, 0, 80, 4.5, fieldOf(row, QStringLiteral("KRATEKNAZIV")),
                                  QStringLiteral("@s40"))
                            .tallying(rows),
                        total(recQtyX, 0, qtyW, 4.5, receivedQty, QStringLiteral("@n-13`3B")).right().tallying(rows),
                        total(recValueX, 0, valueW, 4.5, purchaseValue, QStringLiteral("@n-15.2B"))
                            .right()
                            .tallying(rows),
                        total(issQtyX, 0, qtyW, 4.5, issuedQty, QStringLiteral("@n-13`3B")).right().tallying(rows),
                        total(issValueX, 0, valueW, 4.5, salesValue, QStringLiteral("@N-15.`2B"))
                            .right()
                            .tallying(rows),
                    })),
        };
    }
    std::vector<ReportItem> totals = {
        line(0, 1, width, 1),
        text(partnerX, 2, 44, 5, summary ? QStringLiteral("S K U P A J :") : QStringLiteral("S k u p a j :"))
            .inFont(bold),
        total(recValueX, 2, valueW, 5, purchaseValue, QStringLiteral("@N-15.`2B")).right().tallying(rows),
        total(issValueX, 2, valueW, 5, salesValue, QStringLiteral("@N-15.`2B")).right().tallying(rows),
    };
    // Quantities are totalled over all products only in the detailed form; the summary gives them
    // per product and totals just the two values.
    if (!summary) {
        totals.push_back(total(recQtyX, 2, qtyW, 5, receivedQty, QStringLiteral("@N-15.`3B")).right().tallying(rows));
        totals.push_back(total(issQtyX, 2, qtyW, 5, issuedQty, QStringLiteral("@n-13`3B")).right().tallying(rows));
    }
    // Grand totals must run through the whole report, so every total in this band is kept from
    // resetting. The line and the caption are not totals and are left as they are.
    for (ReportItem& i : totals)
        if (i.kind == ItemKind::Total)
            i.reset = TotalReset::Never;
    l.closing = {
        band(QStringLiteral("Skupaj"), 8, std::move(totals)),
        band(QStringLiteral("Kriteriji"), 22,
             {
                 line(0, 2, width, 2),
                 text(0, 3, 40, 5, QStringLiteral("Kriteriji izpisa:")).inFont(bold),
                 field(
                     40, 3, width - 40, 5, [&locals] { return Value(locals.criteria.kind); }, QStringLiteral("@s100")),
                 field(
                     40, 8, width - 40, 5, [&locals] { return Value(locals.criteria.first); }, QStringLiteral("@s100")),
                 field(
                     40, 13, width - 40, 5, [&locals] { return Value(locals.criteria.last); }, QStringLiteral("@s100")),
             }),
    };
    l.title = kReportTitle;
    return l;
}

PassOutcome printProducts(ReportControl& control, const shell::FirmHeader& firm, const ProductTurnoverOptions& o,
                          bool summary)
{
    DataContext& data = control.data();
    FileAccess& work = *data.file(kTurnoverFile);
    FileAccess& partners = *data.file(u"SFPARTN");
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    // From here on the work file is already open, so a failure with the second file has to close
    // it before leaving.
    if (partners.open() != Status::Ok) {
        (void)work.close(Report::Quiet);
        return PassOutcome::Failed;
    }
    auto closeAll = [&] {
        (void)partners.close(Report::Quiet);
        (void)work.close(Report::Quiet);
    };
    const Record& row = work.record();
    ProductLocals locals;
    // The layout keeps references to `row` and `locals`, so both are declared before it and stay
    // in place until finish() has printed the closing bands.
    ReportWriter& writer = control.begin(productLayout(firm, o, row, locals, summary));
    std::map<std::int64_t, QString> names;
    // Each partner is fetched at most once per run. An unknown partner is remembered with an empty
    // name, and number 0 is not looked up at all.
    auto partnerName = [&](const QString& code) -> QString {
        const std::int64_t n = codeNumber(code);
        auto it = names.find(n);
        if (it != names.end())
            return it->second;
        QString name;
        partners.record().clear();
        partners.record().setInteger(u"SIFRA", n);
        if (n != 0 && partners.fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) == Status::Ok)
            name = platform::clipped(partners.record().text(u"NAZIV"));
        return names.emplace(n, name).first->second;
    };

    const qint64 total = work.records().value_or(0);
    qint64 done = 0;
    QString groupCode;
    std::int64_t groupUnit = -1;
    // Reading by code keeps the rows of one product together, which both the group footers and the
    // warehouse check below need.
    Status s = work.setToStart(u"TEMPBLAG:POEANKODI");
    while (s == Status::Ok && (s = work.next(Report::Quiet)) == Status::Ok) {
        if (control.cancelled()) {
            closeAll();
            return PassOutcome::Cancelled;
        }
        locals.values = ProductRowValues::of(row);
        locals.partnerName = partnerName(row.text(u"PARTNER"));
        const QString code = row.text(u"EAN");
        const std::int64_t unit = row.integer(u"ENOTA");
        // The first row starts a group even if its code is empty and so equals the initial
        // groupCode. Within a product, a second warehouse turns groupUnit to -1: warehouses 1, 1,
        // 2 show "1", "1" and then nothing. It stays empty until the code changes, since a later 1
        // differs from -1 too.
        if (done == 0 || code != groupCode) {
            groupCode = code;
            groupUnit = unit;
        } else if (unit != groupUnit) {
            groupUnit = -1;
        }
        locals.unitShown = groupUnit < 0 ? QString() : QString::number(groupUnit);
        writer.print(u"Vrstica");
        control.progress(++done, std::max(total, done));
    }
    // Also reached when setToStart fails, because the loop is then never entered. Nothing is
    // finished in that case; the user gets the file's error text and the report fails.
    if (s != Status::NotFound) {
        platform::data::showFileMessage(platform::data::FileMessage::RetrievalError,
                                        {work.name(), work.lastError().errorText(), {}, {}});
        closeAll();
        return PassOutcome::Failed;
    }
    if (done == 0) {  // one page all the same: headings, empty totals and the criteria
        work.record().clear();
        locals.values = {};
        writer.print(u"Prazno");
    }
    // Set before finish(), because the criteria band in the closing part reads these texts only
    // when it prints.
    locals.criteria = ProductCriteria::of(data, o);
    writer.finish();
    closeAll();
    return PassOutcome::Completed;
}

ReportProcedure productReport(const QString& procedure, const ProductTurnoverOptions& options, bool summary)
{
    ReportProcedure report;
    report.procedure = procedure;
    report.title = kReportTitle;
    // Options and firm header are captured by value, so the report keeps the choices it was
    // created with, whatever is chosen before it prints.
    report.print = [firm = shell::FirmHeader::fromGlobals(), options, summary](ReportControl& control) {
        return printProducts(control, firm, options, summary);
    };
    report.reads = PassReads::OneState;
    // SFVRPROM is in the list for the criteria band, which describes the chosen kind of turnover
    // from it.
    report.opens = {kTurnoverFile, QStringLiteral("SFPARTN"), QStringLiteral("SFVRPROM"), QStringLiteral("ARTIKLI")};
    return report;
}

}  // namespace

ReportProcedure izpisArtikliPromet(const ProductTurnoverOptions& options)
{
    return productReport(kIzpisArtikliPromet, options, false);
}

ReportProcedure izpisArtikliPrometSumarno(const ProductTurnoverOptions& options)
{
    return productReport(kIzpisArtikliPrometSumarno, options, true);
}

}  // namespace reports
