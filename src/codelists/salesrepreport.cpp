/*
 * Prints the code list of sales representatives, one line for each record, in an order and under a
 * title chosen in an option window. The options reach the report through the values it is started
 * with, not through parameters. The pass opens SFPRODAJ, walks it along the key of the chosen
 * order and hands each record to the writer, whose layout reads the record buffer and two local
 * texts at printing time. Those texts must therefore be set before the band that shows them. Once
 * the file is open, every way out closes it again.
 */
#include "codelists/salesrepreport.h"

#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/listframe.h"
#include "shell/firmheader.h"
#include "shell/optionglobals.h"

namespace codelists {

using namespace platform::report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kOptionsProcedure = QStringLiteral("OknoIzpisaReferentov");
const QString kReportProcedure = QStringLiteral("IzpisSifrantReferentov");

}  // namespace

// --- the option window ------------------------------------------------------------------

OptionWindowDeclaration oknoIzpisaReferentovOptions()
{
    using Window = OknoIzpisaReferentovWindow;
    // The report is given as the function itself and is not called here, so declaring the window
    // does not yet read the firm's details.
    return {
        .procedure = kOptionsProcedure,
        .title = QStringLiteral("  IZPIS ŠIFRANTA REFERENTOV / PRODAJALCEV"),
        .fields = {shell::shared(choiceField(reportkey::Sort, QStringLiteral(" Razvrščanje"),
                                             {{QStringLiteral(" Po nazivu"), Window::kByName},
                                              {QStringLiteral(" Po šifri"), Window::kByCode}},
                                             Window::kByName)),
                   textField(reportkey::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                             QStringLiteral("Šifrant referentov / prodajalcev"), OptionOpening::Initial,
                             QStringLiteral("Spodnja vrstica izpisa 1"))},
        .report = izpisSifrantReferentov,
    };
}

OknoIzpisaReferentovWindow::OknoIzpisaReferentovWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisaReferentovOptions(), parent)
{
}

void OknoIzpisaReferentov(WindowContext& context, Request, Continuation done)
{
    openOptionWindowOf<OknoIzpisaReferentovWindow>(context, std::move(done));
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// The notice channel in words (LOC:KAM).
QString channelText(const QString& code)
{
    // The stored letter is matched exactly. Anything but T or E, a blank too, gives an empty text
    // and so an empty cell.
    if (code == u"T")
        return QStringLiteral("T - na GSM");
    if (code == u"E")
        return QStringLiteral("E - po elektronski pošti");
    return {};
}

// A4 upright, 190 mm between the margins. `rep` is the SFPRODAJ buffer; `channel` and
// `criterion` are the report's locals, read when their bands print.
ReportLayout salesRepLayout(const FirmHeader& firm, const QString& title, const platform::data::Record& rep,
                            const QString& channel, const QString& criterion)
{
    // The layout keeps references to `channel` and `criterion`, not copies. Both strings must
    // outlive the writer that prints from it.
    const ReportFont bold{.bold = true};
    ReportLayout l = listReportFrame(shell::firmHeaderItems(firm, title), PageOrientation::Portrait, 8, {
        text(0, 26, 10, 5, "Šifra").right().inFont(bold),
        text(13, 26, 50, 5, "Ime").inFont(bold),
        text(64, 26, 18, 5, "GSM").inFont(bold),
        text(84, 26, 48, 5, "E - pošta").inFont(bold),
        text(133, 26, 38, 5, "Sporočila - kam").inFont(bold),
        text(172, 26, 18, 5, "DŠ").right().inFont(bold),
    });
    // Each field repeats the left edge and width of its heading above, so the two sets have to be
    // changed together. The last column starts at 172 and is 18 wide, which ends it at the 190 mm
    // of the page.
    l.details = {band("Vrstica", 5, {
        field(0, 0, 10, 5, fieldOf(rep, "SIFRA"), "@n3B").right(),
        field(13, 0, 50, 5, fieldOf(rep, "IME"), "@s30"),
        field(64, 0, 18, 5, fieldOf(rep, "GSM"), "@n09B"),
        field(84, 0, 48, 5, fieldOf(rep, "E_NASLOV"), "@s30"),
        field(133, 0, 38, 5, [&channel] { return Value(channel); }, "@s25"),
        field(172, 0, 18, 5, fieldOf(rep, "DAVCNASTEV"), "@n_8").right(),
    })};
    // Needs the finished frame for its width. The text is fetched through the function when the
    // band prints, which lets the pass set it after the layout is built.
    l.closing = {settingsBand(frameWidth(l), {[&criterion] { return Value(criterion); }})};
    // A title left empty in the options: the one they propose.
    l.title = title.trimmed().isEmpty() ? QStringLiteral("Šifrant referentov / prodajalcev") : title;
    return l;
}

PassOutcome printSalesReps(ReportControl& control, const FirmHeader& firm)
{
    platform::data::FileRelations& relations = *control.data().relations(u"SFPRODAJ");
    if (relations.open() != Status::Ok)
        return PassOutcome::Failed;
    platform::data::FileAccess& reps = *control.data().file(u"SFPRODAJ");

    // Any order but 2 (another report's value too) lists by name; the closing line names
    // only the two orders of this report (1 when no window chose one).
    const int sort = control.values().value(reportkey::Sort, OknoIzpisaReferentovWindow::kByName).toInt();
    // A value of 3 left by another report is not the order by code, so the list runs by name and
    // its closing text stays empty.
    const bool byCode = sort == OknoIzpisaReferentovWindow::kByCode;
    // Declared ahead of the writer, because the layout handed to it refers to both strings.
    QString channel;    // LOC:KAM
    QString criterion;  // LOC:KRITERIJRAZVRSCANJE
    ReportWriter& writer = control.begin(salesRepLayout(
        firm, control.values().value(reportkey::NazivIzpisa).toString(), reps.record(), channel, criterion));

    // Serves the progress display only. An unknown count becomes 0 and does not stop the printing.
    const qint64 total = reps.records().value_or(0);
    qint64 done = 0;
    // A failure here skips the loop and is sorted out by the test behind it.
    Status read = reps.setToStart(byCode ? u"SFPRODAJ:SIFRAKLJUC" : u"SFPRODAJ:IMEKLJUC");
    // `read` keeps the status that ended the loop, which later tells the end of the file from an
    // error.
    while (read == Status::Ok && (read = reps.next()) == Status::Ok) {
        // Asked once per record, before its line is printed. A cancelled pass leaves without
        // finishing the writer.
        if (control.cancelled()) {
            (void)relations.close();  // only read
            return PassOutcome::Cancelled;
        }
        // Set before the print below, since the band reads this very string. Set afterwards, each
        // line would show the channel of the representative before it.
        channel = channelText(reps.record().text(u"SPOROCILAKAM"));
        writer.print(u"Vrstica");
        control.progress(++done, total);
    }
    // NotFound is the ordinary end of the records. Any other status, from the positioning too,
    // makes the pass fail instead of ending in a list that is cut short.
    if (read != Status::NotFound) {  // shown by the file layer
        (void)relations.close();
        return PassOutcome::Failed;
    }
    if (byCode)
        criterion = QStringLiteral("Razvrščanje: Po šifri");
    else if (sort == OknoIzpisaReferentovWindow::kByName)
        criterion = QStringLiteral("Razvrščanje: Po nazivu");
    // Comes after the closing text is chosen, so that the closing band finds it filled.
    writer.finish();
    (void)relations.close();  // only read
    return PassOutcome::Completed;
}

}  // namespace

ReportProcedure izpisSifrantReferentov()
{
    ReportProcedure report;
    report.procedure = kReportProcedure;
    // The firm's details are copied into the function when the report is made. The pass then
    // prints those values, even if the globals change while it runs.
    report.print = [firm = FirmHeader::fromGlobals()](ReportControl& control) {
        return printSalesReps(control, firm);
    };
    report.reads = PassReads::OneState;
    report.opens = {QStringLiteral("SFPRODAJ")};
    return report;
}

void IzpisSifrantReferentov(WindowContext& context)
{
    runReport(context, {}, izpisSifrantReferentov(), {}, context.settings);
}

}  // namespace codelists
