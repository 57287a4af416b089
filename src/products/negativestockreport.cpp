/*
 * Lists the products with stock below zero in one warehouse and a range of groups, in two stages
 * joined by the work table TmpWKF. The option window's declaration ties them together: the
 * preparation selects and values the rows, and the report then reads them in key order and prints
 * them with totals. Both stages take the warehouse or range from the values of the run, under the
 * same keys the window's fields use. The work table has general-purpose columns, so the meaning
 * given to them when a row is filled must agree with the layout that prints them.
 */
#include "products/negativestockreport.h"

#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/firmheader.h"
#include "shell/globals.h"
#include "shell/optionglobals.h"

namespace products {

using namespace platform::report;
using platform::Decimal;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::ui::WindowContext;
namespace key = productreportkey;

namespace {

const QString kNegativeOptionsProcedure = QStringLiteral("OknoIzpisNegativnihZalog");
const QString kNegativeReportProcedure = QStringLiteral("IzpisZalogeArtikliNegativno");
const QString kPreparationProcedure = QStringLiteral("PripravaZaIzpisNegZalog");
// Limits both the title typed in the window and the finished title with the group range added.
constexpr int kNegativeTitleLength = 100;
// Length of the pieces a product name is cut into for the work table. The preparation cuts and the
// report joins with the same value, so three pieces carry 60 characters.
constexpr int kNamePiece = 20;

// The codes of the first and the last group in the order of codes; 0 and 0 without groups.
std::pair<std::uint16_t, std::uint16_t> groupCodeEnds(platform::data::DataContext& data)
{
    // An end that cannot be read keeps its 0, so a missing or empty group file yields a usable
    // pair rather than an error.
    std::pair<std::uint16_t, std::uint16_t> ends{0, 0};
    FileAccess* groups = data.file(u"SFGRUPE");
    if (!groups)
        return ends;
    // The reads below move the file's position, which is why they run inside this wrapper. The
    // lambda fills the local pair by reference.
    readKeepingPlace(*groups, [&] {
        // From the start position, next gives the lowest code and previous the highest, so the
        // position is set again before the second read. Groups 3, 7 and 12 give 3 and 12; a single
        // group 7 gives 7 and 7.
        if (groups->setToStart(u"SFGRUPE:SIFRAKLJUC") == Status::Ok &&
            groups->next(platform::data::Report::Quiet) == Status::Ok)
            ends.first = std::uint16_t(groups->record().integer(u"SIFRA"));
        if (groups->setToStart(u"SFGRUPE:SIFRAKLJUC") == Status::Ok &&
            groups->previous(platform::data::Report::Quiet) == Status::Ok)
            ends.second = std::uint16_t(groups->record().integer(u"SIFRA"));
    });
    return ends;
}

}  // namespace

// --- the option window ------------------------------------------------------------------

OptionWindowDeclaration oknoIzpisNegativnihZalogOptions(WindowContext& context)
{
    const auto [first, last] = groupCodeEnds(context.data());
    OptionField from = codeListField(key::OdSkupine, QStringLiteral("Od skupine izdelkov:"), QStringLiteral("@n4B"), {},
                                     CodeList::groups(), CodeEntry::ByName);
    // The whole range is proposed at each opening; the range printed is left for the
    // next option window, as every group range is.
    from = shell::shared(std::move(from));
    // Set after shell::shared has returned the field, so these two assignments decide the opening
    // value whatever the shared field brought with it.
    from.opening = OptionOpening::Initial;
    from.initial = qint64(first);
    OptionField to = codeListField(key::DoSkupine, QStringLiteral("Do skupine izdelkov:"), QStringLiteral("@n4B"), {},
                                   CodeList::groups(), CodeEntry::ByName);
    to = shell::shared(std::move(to));
    to.opening = OptionOpening::Initial;
    to.initial = qint64(last);
    // The report and the preparations are given as functions, not as finished procedures, so they
    // can be built anew when they are asked for. The preparation is built here without an add
    // function and so uses the file's own add.
    return {
        .procedure = kNegativeOptionsProcedure,
        .title = QStringLiteral("  IZPIS IZDELKOV Z NEGATIVNO ZALOGO"),
        .fields = {codeListField(key::Enota, QStringLiteral("Za skladišče:"), QStringLiteral("@n3"),
                                 QStringLiteral("Šifra skladišča, v katerem so izdelki"), CodeList::warehouses(),
                                 CodeEntry::ByCodePicking),
                   std::move(from), std::move(to),
                   platform::report::textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), kNegativeTitleLength,
                                               QStringLiteral("Negativna zaloga izdelkov na skladišču"),
                                               OptionOpening::Initial)},
        .startCaption = QStringLiteral("  &IZPIS   [F5]"),
        .cancelCaption = QStringLiteral("PREKLIČI"),
        .run = OptionRun::KeepsOpen,
        .report = izpisZalogeArtikliNegativno,
        .preparations = [] { return std::vector<ProcessProcedure>{pripravaZaIzpisNegZalog()}; },
    };
}

void OknoIzpisNegativnihZalog(WindowContext& context, platform::ui::Request, platform::ui::Continuation done)
{
    openOptionWindowOf<OknoIzpisNegativnihZalogWindow>(context, std::move(done));
}

QString negativeStockTitle(const QString& title, std::uint16_t from, const QString& fromName, std::uint16_t to,
                           const QString& toName)
{
    // Title "Zaloga" with groups 1 "Sadje" and 12 "Moka" becomes "Zaloga od skupine 1 Sadje do 12
    // Moka". The cut is made at the end of the joined text, so a long title pushes out the group
    // names first, and a title of 100 characters leaves no room for the range.
    return (platform::clipped(title) + QStringLiteral(" od skupine ") + QString::number(from) + u' ' +
            platform::clipped(fromName) + QStringLiteral(" do ") + QString::number(to) + u' ' +
            platform::clipped(toName))
        .left(kNegativeTitleLength);
}

// --- the preparation ----------------------------------------------------------------------

namespace {

// Warehouse and group codes as key texts that order as numbers.
QString codeKeyText(std::int64_t code) { return QString::number(code).rightJustified(5, u'0'); }

// The name of a code-list record read by its key, blank when there is none.
QString negativeNameOf(FileAccess& file, QStringView key, QStringView codeField, std::int64_t code,
                       QStringView nameField)
{
    // The key field is set in the file's own buffer and the read replaces that buffer. The name is
    // returned by value, so one file can be asked for two names in a row.
    return fetchOrClear(file, key, [&](Record& r) { r.setInteger(codeField, code); }) ? file.record().text(nameField)
                                                                                      : QString();
}

// Does the work of one preparation run: run() opens the files and fill() walks the stock, calling
// fillRow() for each record that passes the checks. The control and the add function are held by
// reference and must outlive the object.
class Preparation {
public:
    Preparation(PassControl& control, const WorkRowAdd& add) : control_(control), add_(add) {}

    PassOutcome run()
    {
        // The indexes below follow this order. The files object stays alive in run() until fill()
        // has returned.
        const PassFiles files(control_.data(), {u"ARTIKLI", u"ZALOGA", u"SFEM", u"SFGRUPE", u"TmpWKF"});
        if (!files.ok())
            return PassOutcome::Failed;
        products_ = &files[0];
        stock_ = &files[1];
        units_ = &files[2];
        groups_ = &files[3];
        work_ = &files[4];
        return fill();
    }

private:
    // Reads the stock records of the warehouse, keeps the negative ones of products in
    // the group range and adds their rows, all in one transaction.
    PassOutcome fill()
    {
        const QVariantMap& values = control_.values();
        const std::uint16_t warehouse = codeOf(values.value(key::Enota));
        const GroupRange range = GroupRange::of(values);
        // Opened before the work table is emptied, so removing the old rows and adding the new
        // ones take effect together. Each return before the commit leaves the transaction to roll
        // back.
        platform::data::DataContext::Transaction tx(control_.data());
        if (!tx.ok()) {
            showError(tx.error());
            return PassOutcome::Failed;
        }
        if (work_->emptyFile() != Status::Ok) {
            showError(work_->lastError());
            return PassOutcome::Failed;
        }
        // Used for the progress display alone; a count that cannot be obtained becomes 0 and does
        // not stop the run.
        const qint64 total = stock_->records().value_or(0);
        qint64 done = 0;
        // The range takes its warehouse from the buffer, so the code has to be set before
        // setRange. The loop does not check the warehouse again and depends on this.
        stock_->record().clear();
        stock_->record().setInteger(u"ENOTA", warehouse);
        Status read = stock_->setRange(u"ZALOGA:ENOTAKLJUC", 1);
        // A failure of setRange skips the loop and stays in the status, so the check after the
        // loop catches it together with read errors.
        while (read == Status::Ok && (read = stock_->next()) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;  // the transaction rolls back
            control_.progress(++done, total);
            const Record& s = stock_->record();
            // Zero is not negative: a stock of -0.5 goes on, 0 and 3 are skipped.
            if (!s.decimal(u"ZALOGA").isNegative())
                continue;
            // Looks up the product of this stock record; the group and the prices needed below
            // come from its buffer.
            if (!fetchOrClear(*products_, u"ARTIKLI:SIFRAKLJUC", [&s](Record& p) { p.setText(u"EAN", s.text(u"EAN")); }))
                continue;  // a stock record without its product
            if (!range.contains(std::uint16_t(products_->record().integer(u"SKUPINA"))))
                continue;
            // Both the stock and the product buffer are current at this point, and fillRow() takes
            // its data from them.
            fillRow();
            // An add function handed in replaces the file's own add; an empty one means the normal
            // path.
            const Status added = add_ ? add_(*work_) : work_->add();
            // One failed row gives up the whole run, so no list with silently missing products can
            // be printed.
            if (added != Status::Ok) {
                showError(work_->lastError());
                return PassOutcome::Failed;
            }
        }
        // NotFound is the normal end of the range, also when the warehouse has no stock records.
        // Any other status means the reading broke off early and the rows are incomplete.
        if (read != Status::NotFound)
            return PassOutcome::Failed;  // shown by the file layer
        if (!tx.commit()) {
            showError(tx.error());
            return PassOutcome::Failed;
        }
        return PassOutcome::Completed;
    }

    // Builds the work row from the current stock and product buffers. SIFRA1 to SIFRA5 hold
    // warehouse, group and name as texts for ordering, while the remaining columns hold what is
    // printed or looked up.
    void fillRow()
    {
        const Record& p = products_->record();
        const Record& s = stock_->record();
        Record& w = work_->record();
        // Removes the values of the row added before, so nothing of it can remain in columns not
        // set here.
        w.clear();
        // Padding to 60 makes each piece full length. A name of 25 characters gives 20 characters,
        // then 5 with 15 blanks, then 20 blanks; anything beyond 60 characters is not carried
        // over.
        const QString name = p.text(u"NAZIV").leftJustified(3 * kNamePiece);
        // Padded with zeros because the column is text: 7 and 12 become "00007" and "00012" and
        // sort in that order, whereas "12" would come before "7".
        w.setText(u"SIFRA1", codeKeyText(s.integer(u"ENOTA")));
        w.setText(u"SIFRA2", codeKeyText(p.integer(u"SKUPINA")));
        w.setText(u"SIFRA3", name.mid(0, kNamePiece));
        w.setText(u"SIFRA4", name.mid(kNamePiece, kNamePiece));
        w.setText(u"SIFRA5", name.mid(2 * kNamePiece, kNamePiece));
        w.setText(u"OPIS5", p.text(u"EAN"));
        const Decimal quantity = s.decimal(u"ZALOGA");
        w.setDecimal(u"VREDNOST2", p.decimal(u"CENABREZDDV"));
        w.setDecimal(u"VREDNOST3", p.decimal(u"CENAZDDV"));
        w.setDecimal(u"VREDNOST4", quantity);
        // The group and warehouse codes are stored a second time as numbers: the first is printed
        // in the group's bands, the second finds the warehouse's name and address during printing.
        w.setDecimal(u"VREDNOST5", Decimal(p.integer(u"SKUPINA")));
        w.setDecimal(u"VREDNOST6", Decimal(s.integer(u"ENOTA")));
        // Taken over from the stock record as it stands, unlike the next two values, which are
        // calculated here.
        w.setDecimal(u"VREDNOST7", s.decimal(u"VREDNOSTZALOGE"));
        // The quantity is below zero, so both values are too: a price of 2.50 and a stock of -4
        // give -10.00.
        w.setDecimal(u"VREDNOST8", p.decimal(u"CENABREZDDV") * quantity);
        w.setDecimal(u"VREDNOST9", p.decimal(u"CENAZDDV") * quantity);
        w.setDecimal(u"VREDNOST10", p.decimal(u"ZALOGAMINVP"));
        // These lookups use the buffers of the unit and group files, so the product, stock and
        // work records referred to above stay untouched. A code without a record leaves the name
        // blank.
        w.setText(u"OPIS1",
                  negativeNameOf(*units_, u"SFEM:SIFRAKLJUC", u"SIFRAEM", p.integer(u"MERSKAENOTA"), u"NAZIVEM"));
        w.setText(u"OPIS2", negativeNameOf(*groups_, u"SFGRUPE:SIFRAKLJUC", u"SIFRA", p.integer(u"SKUPINA"), u"NAZIV"));
    }

    // Called for errors of the transaction and of the work table; errors while reading the stock
    // are not passed here.
    void showError(const platform::data::FileError& e) const
    {
        platform::showMessage(QStringLiteral(" NAPAKA"),
                              QStringLiteral("Priprava datoteke za izpis neg. zalog ni uspela !||%1 - %2")
                                  .arg(e.code)
                                  .arg(e.text),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
    }

    PassControl& control_;
    const WorkRowAdd& add_;
    // The file pointers are null until run() has opened the files, and fill() and fillRow() use
    // them without a check.
    FileAccess* products_ = nullptr;
    FileAccess* stock_ = nullptr;
    FileAccess* units_ = nullptr;
    FileAccess* groups_ = nullptr;
    FileAccess* work_ = nullptr;
};

}  // namespace

ProcessProcedure pripravaZaIzpisNegZalog(WorkRowAdd add)
{
    // Each run creates its own Preparation, so no state passes from one run to the next; the add
    // function lives in the stored lambda that the object refers to. The files named here are the
    // same five that run() opens.
    return {.procedure = kPreparationProcedure,
            .progress = ProgressTexts::process(QStringLiteral("Priprava datoteke za izpis neg. zalog")),
            .run = [add = std::move(add)](PassControl& control) { return Preparation(control, add).run(); },
            .reads = PassReads::OneState,
            .opens = {QStringLiteral("ARTIKLI"), QStringLiteral("ZALOGA"), QStringLiteral("SFEM"),
                      QStringLiteral("SFGRUPE"), QStringLiteral("TmpWKF")}};
}

// --- the report -------------------------------------------------------------------------

namespace {

ItemValue negativeTextOf(const QString& text)
{
    // Captures a reference, so the text is fetched when the field is evaluated and may change from
    // row to row. The string passed in must outlive the layout's use.
    return [&text] { return platform::data::Value(text); };
}

// A4 across, 277 mm between the margins. `row` is the TmpWKF buffer, `unit` SFENOTE's.
ReportLayout negativeStockLayout(const shell::FirmHeader& firm, const QString& title, const Record& row,
                                 const Record& unit, const QString& name)
{
    const ReportFont bold{.bold = true};
    // The warehouse's lines where other list reports have the firm's; date and page
    // keep to the right edge.
    ReportLayout l = platform::report::listReportFrame(
        {
            field(0, 0, 120, 5, fieldOf(unit, "NAZIV"), "@s60").inFont({.points = 10, .bold = true}),
            field(0, 5, 120, 4, fieldOf(unit, "NASLOVENOTE"), "@s40"),
            field(0, 9, 120, 4, fieldOf(unit, "KRAJENOTE"), "@s40"),
            text(150, 0, 14, 4, "Stran:"),
            pageNumber(164, 0, 26, 4).right(),
            text(150, 5, 14, 4, "Datum:"),
            field(164, 5, 26, 4, constantValue(std::int64_t{firm.today}), "@D06.B").right(),
            field(0, 15, 277, 6, constantValue(title), "@s100").inFont({.points = 11, .bold = true}),
        },
        PageOrientation::Landscape, 7,
        {
            text(0, 24, 30, 4, "Skupina").inFont(bold),
            text(0, 30, 22, 4, "EAN").inFont(bold),
            text(23, 30, 75, 4, "Naziv").inFont(bold),
            text(99, 30, 21, 4, "Minimalna zaloga").right().inFont(bold),
            text(121, 30, 25, 4, "Vred.zal. pov.nab.c").right().inFont(bold),
            text(147, 26, 50, 4, "Vrednost zaloge po ...").centred().inFont(bold),
            text(147, 30, 25, 4, "prod. ceni brez DDV").right().inFont(bold),
            text(173, 30, 24, 4, "prod. ceni z DDV").right().inFont(bold),
            text(198, 30, 20, 4, "Cena brez DDV").right().inFont(bold),
            text(219, 30, 20, 4, "MP Cena").right().inFont(bold),
            text(240, 30, 22, 4, "Zaloga").right().inFont(bold),
        },
        36);
    // The outer group comes first: warehouse, then product group. A group ends when its SIFRA
    // column changes, so the rows must arrive in that order or one group would be totalled in
    // several parts. The group footer takes its code through lastValue because the buffer already
    // holds the next row when the change is noticed: going from group 3 to 7, the footer still has
    // to show 3.
    l.groups = {
        group("Skladisce", fieldOf(row, "SIFRA1"))
            .withFooter(band("VsotaSkladisca", 9, {
                line(0, 1, 277, 1),
                text(23, 2, 60, 5, "SKUPAJ SKLADIŠČE").inFont(bold),
                total(121, 2, 25, 5, fieldOf(row, "VREDNOST7"), "@n-14`4B").right().inFont(bold),
                total(147, 2, 25, 5, fieldOf(row, "VREDNOST8"), "@n-14`4B").right().inFont(bold),
                total(173, 2, 24, 5, fieldOf(row, "VREDNOST9"), "@n-14`4B").right().inFont(bold),
            })),
        group("Skupina", fieldOf(row, "SIFRA2"))
            .withHeader(band("GlavaSkupine", 8, {
                line(0, 1, 277, 1),
                text(0, 2, 15, 4.5, "Skupina").inFont(bold),
                field(16, 2, 10, 4.5, fieldOf(row, "VREDNOST5"), "@n_5").right().inFont(bold),
                field(28, 2, 80, 4.5, fieldOf(row, "OPIS2"), "@s50").inFont(bold),
                line(0, 7, 277, 7),
            }))
            .withFooter(band("VsotaSkupine", 7, {
                line(0, 0.5, 277, 0.5),
                text(23, 1, 30, 5, "SKUPAJ skupina").inFont(bold),
                lastValue(54, 1, 12, 5, fieldOf(row, "VREDNOST5"), "@n_5").right().inFont(bold),
                total(121, 1, 25, 5, fieldOf(row, "VREDNOST7"), "@n-14`4B").right().inFont(bold),
                total(147, 1, 25, 5, fieldOf(row, "VREDNOST8"), "@n-14`4B").right().inFont(bold),
                total(173, 1, 24, 5, fieldOf(row, "VREDNOST9"), "@n-14`4B").right().inFont(bold),
            })),
    };
    // Prints the columns as fillRow() assigned them, except for the name, which comes from the
    // joined string. The unit at the right edge ends at 264 + 13 = 277, the full width.
    l.details = {band("Izdelek", 4,
                      {
                          field(0, 0, 22, 4, fieldOf(row, "OPIS5"), "@s13"),
                          field(23, 0, 75, 4, negativeTextOf(name), "@s60"),
                          field(99, 0, 21, 4, fieldOf(row, "VREDNOST10"), "@n-14`3B").right(),
                          field(121, 0, 25, 4, fieldOf(row, "VREDNOST7"), "@n-14`4B").right(),
                          field(147, 0, 25, 4, fieldOf(row, "VREDNOST8"), "@n-14`4B").right(),
                          field(173, 0, 24, 4, fieldOf(row, "VREDNOST9"), "@n-14`4B").right(),
                          field(198, 0, 20, 4, fieldOf(row, "VREDNOST2"), "@n14`4B").right(),
                          field(219, 0, 20, 4, fieldOf(row, "VREDNOST3"), "@n14`4B").right(),
                          field(240, 0, 22, 4, fieldOf(row, "VREDNOST4"), "@n-13`3B").right(),
                          field(264, 0, 13, 4, fieldOf(row, "OPIS1"), "@s5"),
                      })};
    l.title = title;
    return l;
}

PassOutcome printNegativeStock(ReportControl& control, const shell::FirmHeader& firm)
{
    const PassFiles files(control.data(), {u"TmpWKF", u"SFENOTE", u"SFGRUPE"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& rows = files[0];
    FileAccess& units = files[1];
    FileAccess& groups = files[2];
    const QVariantMap& values = control.values();
    // Built from the run's values in the same way as in the preparation, so the range in the title
    // matches the one used to select the rows.
    const GroupRange range = GroupRange::of(values);
    const QString title =
        negativeStockTitle(values.value(key::NazivIzpisa).toString(), range.from,
                           negativeNameOf(groups, u"SFGRUPE:SIFRAKLJUC", u"SIFRA", range.from, u"NAZIV"), range.to,
                           negativeNameOf(groups, u"SFGRUPE:SIFRAKLJUC", u"SIFRA", range.to, u"NAZIV"));
    // Declared before the layout is built because the name field keeps a reference to it; the loop
    // assigns it anew before each line.
    QString name;  // LOC:ARTIKELNAZIV: the stored name, its pieces joined as they were cut
    ReportWriter& writer = control.begin(negativeStockLayout(firm, title, rows.record(), units.record(), name));
    const qint64 total = rows.records().value_or(0);
    qint64 done = 0;
    PassOutcome outcome = PassOutcome::Completed;
    Status read = rows.setToStart(u"TMPWKF:PO_VSEM");
    // Empty at first and therefore unequal to any code, so the first row causes a lookup.
    std::optional<std::int64_t> unitRead;
    while (read == Status::Ok && (read = rows.next()) == Status::Ok) {
        if (control.cancelled()) {
            outcome = PassOutcome::Cancelled;
            break;
        }
        const Record& r = rows.record();
        const std::int64_t unit = r.decimal(u"VREDNOST6").toInt64();
        if (unitRead != unit) {  // none: blank warehouse name and address
            // Remembered before the lookup, so a warehouse that does not exist is searched for
            // once and not again for each of its rows.
            unitRead = unit;
            fetchOrClear(units, u"SFENOTE:ENOTAKLJUC", [unit](Record& u) { u.setInteger(u"ENOTA", unit); });
        }
        // Each of the first two pieces is padded back to 20 before joining. If the twentieth
        // character is a blank between words and was dropped in storage, the words would otherwise
        // run together. The padding left at the end is clipped.
        name = platform::clipped(r.text(u"SIFRA3").leftJustified(kNamePiece) +
                                 r.text(u"SIFRA4").leftJustified(kNamePiece) + r.text(u"SIFRA5"));
        writer.print(u"Izdelek");
        control.progress(++done, total);
    }
    // Running out of rows gives NotFound, also for an empty table; another status turns the pass
    // into a failure. A cancelled pass keeps its outcome, since it left the loop with a good read.
    if (outcome == PassOutcome::Completed && read != Status::NotFound)
        outcome = PassOutcome::Failed;
    // The writer is finished after a complete pass and not after a cancelled or failed one.
    if (outcome == PassOutcome::Completed)
        writer.finish();
    return outcome;
}

}  // namespace

ReportProcedure izpisZalogeArtikliNegativno()
{
    ReportProcedure report = catalogueReport(
        kNegativeReportProcedure, {QStringLiteral("TmpWKF"), QStringLiteral("SFENOTE"), QStringLiteral("SFGRUPE")},
        [firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
            return printNegativeStock(control, firm);
        });
    // The preparation empties TmpWKF before filling it, so with shared work files a second report
    // could remove the rows a first one is still printing.
    report.workFiles = RunWorkFiles::OwnRun;
    return report;
}

}  // namespace products
