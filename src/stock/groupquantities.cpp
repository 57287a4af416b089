/*
 * Sums the quantities received and issued per product over a period and prints them by product
 * group. The option window's values drive two passes that meet only in the work file TmpPrint: the
 * preparation walks the documents and their lines, gathers the sums in memory and writes one row
 * per group and product, and the report then prints those rows with a subtotal for each group. The
 * preparation has to complete before the report, which reads no document itself. Both passes
 * derive the sales type from the same value, so the heading agrees with the sums.
 */
#include "stock/groupquantities.h"

#include <map>

#include <QWidget>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionhost.h"
#include "platform/services/messages.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/documentmarks.h"
#include "shell/firmheader.h"
#include "shell/procedures.h"
#include "shell/reportnames.h"
#include "stock/workfile.h"

namespace stock {

using namespace platform::report;
using namespace shell::reportnames;

namespace {

const QString kGroupPreparation = QStringLiteral("ProcesZbirArtiklovPoSkupinah");
const QString kGroupReport = QStringLiteral("IzpisZbirPoSkupinah");

// Anything but the retail choice counts as wholesale. The result is the code stored in the
// documents, not the text shown on the print.
QString salesTypeOf(const QVariantMap& values)
{
    return values.value(groupkey::VrstaProdaje).toInt() == kRetailChoice ? QStringLiteral("M") : QStringLiteral("V");
}

// The group's code as a key text that orders as a number.
QString groupKeyText(std::int64_t group)
{
    // Group 9 becomes 00009 and group 10 becomes 00010; without the zeros, 10 would sort before 9
    // as text.
    return QString::number(group).rightJustified(5, u'0');
}

// The running sums of one product in one group. The group and unit names are looked up when the
// row is created, while the name and the retail price follow the latest line read.
struct GroupRow {
    std::int64_t group = 0;
    QString code;
    QString groupName;
    QString name;
    QString unit;
    Decimal issued;
    Decimal received;
    Decimal retailPrice;
};

// One preparation run. It keeps the control by reference, so it must not outlive the pass it was
// built for.
class GroupPreparation {
public:
    explicit GroupPreparation(PassControl& control) : control_(control) {}

    // Reads everything first and writes afterwards: a cancel or a failed read returns before
    // fillWorkFile is called, so no partial sums are written.
    PassOutcome run()
    {
        // The files are taken by index below, so the order of these names matters.
        const products::PassFiles files(control_.data(),
                                        {u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFGRUPE", u"SFEM", u"TmpPrint"});
        if (!files.ok())
            return PassOutcome::Failed;
        FileAccess& documents = files[0];
        FileAccess& lines = files[1];
        FileAccess& productFile = files[2];
        FileAccess& groups = files[3];
        FileAccess& units = files[4];
        FileAccess& work = files[5];

        const QVariantMap& values = control_.values();
        const products::GroupRange range = products::GroupRange::of(values);
        const QString salesType = salesTypeOf(values);
        // A blank date arrives as 0. As the start it places the reading before the first dated
        // document; as the end it switches the upper limit off.
        const platform::DayNumber from = platform::DayNumber(values.value(groupkey::OdDatuma).toLongLong());
        const platform::DayNumber to = platform::DayNumber(values.value(groupkey::DoDatuma).toLongLong());

        // Keyed by group and product code together, so all lines of a product, from whichever
        // document, fall into one row.
        std::map<std::pair<std::int64_t, QString>, GroupRow> rows;
        // Reading starts at the sales type and the first day. The loop relies on the key keeping
        // one sales type together in date order, which lets it stop at the first document outside
        // instead of reading on.
        documents.record().clear();
        documents.record().setText(u"VRSTAPRODAJE", salesType);
        documents.record().setInteger(u"DATUMDOKUMENTA", from);
        Status read = documents.setPosition(u"DOK:DATUMKLJUC");
        const qint64 total = documents.records().value_or(0);
        qint64 done = 0;
        while (read == Status::Ok && (read = documents.next()) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            const Record header = documents.record();
            if (header.text(u"VRSTAPRODAJE") != salesType || (to > 0 && header.day(u"DATUMDOKUMENTA") > to))
                break;
            // Counts each document read within the limits, also those that are neither receipt nor
            // issue.
            control_.progress(++done, total);
            const QString mark = header.text(u"OZNAKADOKUMENTA");
            const bool receipt = mark == shell::marks::kReceipt;
            // Delivery notes are issues for both sales types, invoices for retail only. A
            // wholesale invoice is therefore skipped and adds nothing.
            const bool issue =
                mark == shell::marks::kDeliveryNote || (mark == shell::marks::kInvoice && salesType == u"M");
            if (!receipt && !issue)
                continue;
            control_.setUserText(QStringLiteral("Priprava podatkov  %1").arg(header.integer(u"STEVILKADOKUMENTA")));
            // These five fields identify the document and are the five key parts the range below
            // binds. Adding or dropping one means changing the count too.
            lines.record().clear();
            for (const char16_t* f : {u"VRSTAPRODAJE", u"ENOTA", u"OZNAKADOKUMENTA", u"VRSTAPROMETA",
                                      u"STEVILKADOKUMENTA"})
                lines.record().set(f, header.value(f));
            Status l = lines.setRange(u"DOKPROME:ENOTASTEVILKAKLJUC", 5);
            while (l == Status::Ok && (l = lines.next()) == Status::Ok) {
                const Record& line = lines.record();
                const QString code = line.text(u"EAN");
                // The product's own record supplies the group and the unit. A code without a
                // product falls into group 0, and the group range decides whether it counts.
                const bool found = shell::fetchOrClear(productFile, u"ARTIKLI:SIFRAKLJUC",
                                                       [&code](Record& p) { p.setText(u"EAN", code); });
                const Record& product = productFile.record();
                const std::int64_t group = found ? product.integer(u"SKUPINA") : 0;
                if (!range.contains(std::uint16_t(group)))
                    continue;
                GroupRow& row = rows[{group, code}];
                // An empty code marks a row the map has just created, so the names are looked up
                // once per product rather than for each line.
                if (row.code.isEmpty()) {
                    row.group = group;
                    row.code = code;
                    row.groupName =
                        shell::fetchOrClear(groups, u"SFGRUPE:SIFRAKLJUC", [group](Record& g) { g.setInteger(u"SIFRA", group); })
                            ? groups.record().text(u"NAZIV")
                            : QString();
                    // The product buffer still holds this line's product here. Without a product,
                    // unit 0 is looked up, and a unit that isn't found leaves the text blank.
                    const std::int64_t unit = found ? product.integer(u"MERSKAENOTA") : 0;
                    row.unit = shell::fetchOrClear(units, u"SFEM:SIFRAKLJUC", [unit](Record& u) { u.setInteger(u"SIFRAEM", unit); })
                                   ? units.record().text(u"NAZIVEM")
                                   : QString();
                }
                // A line against the document's direction counts negated.
                const QString sign = line.text(u"PROMETNAZALOGO");
                // For example, a receipt line of 10 followed by an outgoing receipt line of 3
                // leaves 7 received. The 3 lowers the receipts and is not added to the issues.
                const Decimal quantity = line.decimal(u"KOLICINA");
                if (receipt)
                    row.received += sign == shell::signs::kOut ? -quantity : quantity;
                else
                    row.issued += sign == shell::signs::kIn ? -quantity : quantity;
                // Overwritten by each line. As the documents come in date order, the print shows
                // the name and price from the latest document that has the product.
                row.name = line.text(u"NAZIV").left(50);
                row.retailPrice = line.decimal(u"CENAMPTUJA");
            }
            // The lines have no early exit, so NotFound is their only good end.
            if (l != Status::NotFound)
                return PassOutcome::Failed;  // shown by the file layer
        }
        // Ok is accepted here as well, because the break on sales type or date leaves the last
        // successful status behind.
        if (read != Status::Ok && read != Status::NotFound)
            return PassOutcome::Failed;

        return fillWorkFile(
            control_.data(), work, [&] { return write(rows, work); },
            [](WorkFileStep, const platform::data::FileError& e) { showError(e); });
    }

private:
    // Writes the sums in the map's order; the report reads them back by a key of the work file, so
    // the texts in SIFRA1 and SIFRA2 have to sort correctly by themselves.
    PassOutcome write(const std::map<std::pair<std::int64_t, QString>, GroupRow>& rows, FileAccess& work)
    {
        for (const auto& [key, row] : rows) {
            Record& w = work.record();
            w.clear();
            w.setText(u"SIFRA1", groupKeyText(row.group));
            // Padded on the left to 13 places, so that the code 99 sorts before 100. OPIS4 keeps
            // the code unpadded for printing.
            w.setText(u"SIFRA2", platform::clipped(row.code).rightJustified(13, u' '));
            w.setText(u"OPIS1", row.groupName);
            w.setText(u"OPIS2", row.name);
            w.setText(u"OPIS3", row.unit);
            w.setText(u"OPIS4", row.code);
            // Issues go to VREDNOST1 and receipts to VREDNOST2, while the print shows receipts
            // first. Swapping them here would exchange the columns without any error.
            w.setDecimal(u"VREDNOST1", row.issued);
            w.setDecimal(u"VREDNOST2", row.received);
            w.setDecimal(u"VREDNOST3", Decimal(row.group));
            w.setDecimal(u"VREDNOST5", row.retailPrice);
            // The first row that can't be added ends the writing, after its error is shown.
            if (work.add() != Status::Ok) {
                showError(work.lastError());
                return PassOutcome::Failed;
            }
        }
        return PassOutcome::Completed;
    }

    // Shared by the steps of fillWorkFile and by the adding of rows, so that a failure of the work
    // file reads the same in both cases.
    static void showError(const platform::data::FileError& e)
    {
        platform::showMessage(QStringLiteral(" NAPAKA"),
                              QStringLiteral("TMPPRINT|%1 - %2").arg(e.code).arg(e.text),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1);
    }

    PassControl& control_;
};

// A4 upright. `row` is the TmpPrint buffer.
ReportLayout groupQuantitiesLayout(const shell::FirmHeader& firm, const QString& title, const QString& salesType,
                                   const Record& row)
{
    const ReportFont bold{.bold = true};
    // The headings stand in two lines: NABAVA and IZDAJA at 29 mm above their quantity columns at
    // 33. The second line ends at 37, just above the 38 passed last.
    ReportLayout l = products::listReportFrame(firm, title, PageOrientation::Portrait, 8,
                                               {
                                                   text(0, 24, 35, 5, "VRSTA PRODAJE:").inFont(bold),
                                                   field(36, 24, 50, 5, constantValue(salesType), "@s20").inFont(bold),
                                                   text(120, 29, 44, 4, "NABAVA").centred().inFont(bold),
                                                   text(166, 29, 24, 4, "IZDAJA").right().inFont(bold),
                                                   text(0, 33, 25, 4, "Šifra").inFont(bold),
                                                   text(26, 33, 67, 4, "Naziv").inFont(bold),
                                                   text(94, 33, 18, 4, "Enota mere").inFont(bold),
                                                   text(112, 33, 26, 4, "Stalna cena").right().inFont(bold),
                                                   text(139, 33, 25, 4, "Količina").right().inFont(bold),
                                                   text(166, 33, 24, 4, "Količina").right().inFont(bold),
                                               },
                                               38);
    // A new group begins when SIFRA1 changes, so the rows must arrive sorted by it; otherwise one
    // group would print several headers and partial sums. Only the two quantities are totalled, as
    // a sum of prices would mean nothing.
    l.groups = {
        group("Skupina", fieldOf(row, "SIFRA1"))
            .withHeader(band("GlavaSkupine", 7, {
                field(0, 1.5, 120, 5, fieldOf(row, "OPIS1"), "@s50").inFont(bold),
            }))
            .withFooter(band("VsotaSkupine", 7, {
                line(112, 0.5, 190, 0.5),
                total(139, 1, 25, 5, fieldOf(row, "VREDNOST2"), "@n-14.`3B").right().inFont(bold),
                total(166, 1, 24, 5, fieldOf(row, "VREDNOST1"), "@n-14.`3B").right().inFont(bold),
            })),
    };
    // The columns repeat the positions and widths of the headings and of the group totals; move
    // all three together.
    l.details = {band("Izdelek", 4.5, {
        field(0, 0, 25, 4.5, fieldOf(row, "OPIS4"), "@s13"),
        field(26, 0, 67, 4.5, fieldOf(row, "OPIS2"), "@s50"),
        field(94, 0, 18, 4.5, fieldOf(row, "OPIS3"), "@s5"),
        field(112, 0, 26, 4.5, fieldOf(row, "VREDNOST5"), "@n-13.`2B").right(),
        field(139, 0, 25, 4.5, fieldOf(row, "VREDNOST2"), "@n-14.`3B").right(),
        field(166, 0, 24, 4.5, fieldOf(row, "VREDNOST1"), "@n-14.`3B").right(),
    })};
    l.title = title;
    return l;
}

// Prints what the preparation left in TmpPrint. The window's values supply only the title and the
// sales type in the heading.
PassOutcome printGroupQuantities(ReportControl& control, const shell::FirmHeader& firm)
{
    const products::PassFiles files(control.data(), {u"TmpPrint"});
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& rows = files[0];
    const QVariantMap& values = control.values();
    const QString salesType =
        salesTypeOf(values) == u"M" ? QStringLiteral("NA DROBNO") : QStringLiteral("NA DEBELO");
    // The layout is bound to the file's own record buffer, so each successful next puts the coming
    // row before the fields without any copying.
    ReportWriter& writer = control.begin(
        groupQuantitiesLayout(firm, values.value(groupkey::NazivIzpisa).toString(), salesType, rows.record()));
    const qint64 total = rows.records().value_or(0);
    qint64 done = 0;
    // This key has to bring the rows of a group together, since the group breaks depend on it.
    Status read = rows.setToStart(u"TMPPRINT:PO_VSEM");
    while (read == Status::Ok && (read = rows.next()) == Status::Ok) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        writer.print(u"Izdelek");
        control.progress(++done, total);
    }
    if (read != Status::NotFound)
        return PassOutcome::Failed;
    // Reached also when the work file is empty; a cancelled or failed reading returns before it.
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace

// Declares the window and ties the two passes to it. The report prints only what TmpPrint holds,
// so the preparation listed here is what gives it the rows for the chosen values.
OptionWindowDeclaration oknoZbirArtiklovPoSkupinahOptions()
{
    using products::CodeEntry;
    using products::CodeList;
    OptionField sales = choiceField(groupkey::VrstaProdaje, QStringLiteral(" Vrsta prodaje"),
                                    {{QStringLiteral(" Veleprodaja"), kWholesaleChoice},
                                     {QStringLiteral(" Maloprodaja"), kRetailChoice}},
                                    kWholesaleChoice);
    // Set on a separate variable because choiceField has no argument for it here; the field is
    // then moved into the list.
    sales.opening = OptionOpening::Initial;
    return {
        .procedure = kOknoZbirArtiklovPoSkupinah,
        .title = QStringLiteral(" ZBIR IZDELKOV PO SKUPINAH"),
        .fields = {products::codeListField(groupkey::OdSkupine, QStringLiteral("Od skupine izdelkov:"),
                                           QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByCode),
                   products::codeListField(groupkey::DoSkupine, QStringLiteral("Do skupine izdelkov:"),
                                           QStringLiteral("@n4B"), {}, CodeList::groups(), CodeEntry::ByCode),
                   std::move(sales), dateField(groupkey::OdDatuma, QStringLiteral("Od datuma:")),
                   dateField(groupkey::DoDatuma, QStringLiteral("Do datuma:")),
                   platform::report::textField(groupkey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral(" Zbir izdelkov po skupinah "), OptionOpening::Initial)},
        .startCaption = QStringLiteral("Tiskaj [F5]"),
        .cancelCaption = QStringLiteral("Izhod - prekliči"),
        .run = OptionRun::KeepsOpen,
        .report = izpisZbirPoSkupinah,
        .preparations = [] { return std::vector<ProcessProcedure>{procesZbirArtiklovPoSkupinah()}; },
    };
}

OknoZbirArtiklovPoSkupinahWindow::OknoZbirArtiklovPoSkupinahWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoZbirArtiklovPoSkupinahOptions(), parent)
{
}

// Each run builds a fresh GroupPreparation, so no sums carry over. The files under opens are the
// same six that its run method takes; keep the two lists alike.
ProcessProcedure procesZbirArtiklovPoSkupinah()
{
    return {.procedure = kGroupPreparation,
            .progress = ProgressTexts::process(QStringLiteral("Priprava podatkov")),
            .run = [](PassControl& control) { return GroupPreparation(control).run(); },
            .reads = PassReads::OneState,
            .opens = {QStringLiteral("DOKUMENT"), QStringLiteral("DOKPROME"), QStringLiteral("ARTIKLI"),
                      QStringLiteral("SFGRUPE"), QStringLiteral("SFEM"), QStringLiteral("TmpPrint")}};
}

// TmpPrint is enough, because the preparation has already written the group, product and unit
// names into its rows.
ReportProcedure izpisZbirPoSkupinah()
{
    return ownRunReport(kGroupReport, {QStringLiteral("TmpPrint")}, printGroupQuantities);
}

QWidget* startOknoZbirArtiklovPoSkupinah(WindowContext& context)
{
    return hostOptionWindow<OknoZbirArtiklovPoSkupinahWindow>(context);
}

// Registers the start function under the same procedure name that the window's declaration
// carries.
void installGroupQuantities()
{
    shell::installEntryProcedure(kOknoZbirArtiklovPoSkupinah, &startOknoZbirArtiklovPoSkupinah);
}

}  // namespace stock
