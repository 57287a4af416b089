/*
 * Declares the list, the form and the print of the ordering proposals in the NAROC file. List and
 * form are static declarations, built on first use and handed to openList, openListChild and
 * openForm; the list's buttons lead on to the form, the print and the transfer, if one is
 * installed. The print is a pass over the same file: proposalLayout() describes the page and
 * printProposals() reads the rows and writes the lines. The firm's data and the criteria are
 * copied when the report is built, so the pass itself does not read the globals.
 */
#include "orders/proposals.h"

#include "platform/core/picture.h"
#include "platform/data/fileaccess.h"
#include "platform/report/listframe.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "platform/core/text.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace orders {

using namespace platform::ui;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;

namespace {

// A quantity to order above 0: its cell on yellow, black on a deeper yellow while highlighted.
const QColor kToOrder(255, 255, 164);
const QColor kToOrderSelected(255, 255, 89);

// The figures of the list: 3 decimals, "." between thousands, blank when 0.
const QString kFigure = QStringLiteral("@n-11.`3B");

void startProposalTransfer(ListController& list)
{
    // Two tests, since the lookup can give a null pointer and a factory that is found can itself
    // be empty. In either case nothing is started.
    const shell::ProcedureFactory* window = shell::installedProcedure(proposals::kTransferProcedure);
    if (window && *window)
        (void)shell::startWindow(proposals::kTransferProcedure, {}, *window);
    (void)list;
}

}  // namespace

const ListDeclaration& browseNarocanjeList()
{
    // Built by the lambda on the first call and kept until the program ends, so the reference
    // returned stays valid for the windows that use it. Later calls do not run the lambda again;
    // nothing that changes during a session may be read in it.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = proposals::kListProcedure;
        d.title = proposals::kListTitle;
        d.file = QStringLiteral("NAROC");
        // No key of its own: the rows in the file's order until a heading is clicked.
        const auto right = Qt::AlignRight;
        // Built ahead of the other columns because its colours have to be set before it is moved
        // into d.columns. After that move it must not be used again.
        ListColumn toOrder =
            column(QStringLiteral("Za naročiti"), QStringLiteral("NAROC:ZANAROCITI"), kFigure, 11).aligned(right);
        // Strictly above 0: a row with 0.001 is coloured, rows with 0 or -2 get the default
        // colours. The print uses another test and takes negative quantities too.
        toOrder.colours = [](const Record& r) {
            return r.decimal(u"ZANAROCITI") > platform::Decimal()
                       ? CellColours{{}, kToOrder, Qt::black, kToOrderSelected}
                       : CellColours{};
        };
        d.sortsColumnsByValue = true;
        d.columns = {
            column(QStringLiteral("EAN"), QStringLiteral("NAROC:EAN"), QStringLiteral("@s13"), 13)
                .sortedBy(QStringLiteral("NAROC:PO_SIFRI")),
            column(QStringLiteral("Kataloška oznaka"), QStringLiteral("NAROC:KATALOG"), QStringLiteral("@s30"), 30)
                .sortedBy(QStringLiteral("NAROC:PO_KATALOSKIOZNAKI")),
            std::move(toOrder),
            column(QStringLiteral("Naročeno"), QStringLiteral("NAROC:NAROCENO"), QStringLiteral("@n-10`3"), 10)
                .aligned(right),
            column(QStringLiteral("Dobava"), QStringLiteral("NAROC:DOBAVA"), kFigure, 10).aligned(right),
            column(QStringLiteral("Prodaja"), QStringLiteral("NAROC:PRODAJA"), kFigure, 10).aligned(right),
            column(QStringLiteral("Odp. naročilo"), QStringLiteral("NAROC:ODPRTONAROCILO"), kFigure, 10).aligned(right),
            column(QStringLiteral("Zaloga"), QStringLiteral("NAROC:ZALOGA"), kFigure, 10).aligned(Qt::AlignCenter),
            column(QStringLiteral("Varnostna"), QStringLiteral("NAROC:VARNOSTNA"), kFigure, 10).aligned(right),
            column(QStringLiteral("Pakiranje"), QStringLiteral("NAROC:NAROCANJE"), kFigure, 10).aligned(right),
        };
        d.selectedColour = QColor(97, 121, 235);
        d.buttons.select = QString();
        d.buttons.insert = QStringLiteral("&Insert");
        d.buttons.change = QStringLiteral("&Spremeni");
        d.buttons.remove = QStringLiteral("&Briši");
        d.buttons.close = QStringLiteral("Zapri");
        d.primesInsert = false;  // the form refuses an insert
        d.form = UpdateNAROC;
        d.extraButtons = {
            {.caption = QStringLiteral("Tiskanje    [F5]"),
             .action = [](ListController& l) { IzpisNarocanje(l.context()); },
             .key = Qt::Key_F5},
            {.caption = QStringLiteral("Prenos v dokument   [F7]"),
             .enabled =
                 [](const ListController&) {
                     // The same two tests as in startProposalTransfer(), so the button is not
                     // offered when pressing it would do nothing.
                     const shell::ProcedureFactory* w = shell::installedProcedure(proposals::kTransferProcedure);
                     return w && *w;
                 },
             .action = startProposalTransfer,
             .key = Qt::Key_F7},
        };
        return d;
    }();
    return list;
}

const FormDeclaration& updateNAROCForm()
{
    // Built once on first use, like the list's declaration. The caption is a function because it
    // depends on the request the form was opened with, which is not known here.
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = proposals::kFormProcedure;
        d.file = QStringLiteral("NAROC");
        d.title = proposals::kFormTitle;
        d.tab = QStringLiteral(" PODATKI");
        d.caption = [](const FormController& f) {
            return f.request() == Request::Change ? QStringLiteral("Changing a NAROC Record") : proposals::kFormTitle;
        };
        // Shared by the seven fields below the quantity to order; that one has a picture of its
        // own, one place wider.
        const QString figure = QStringLiteral("@n-10`3B");
        d.fields = {
            entryField(QStringLiteral("NAROC:EAN"), QStringLiteral("EAN:"), QStringLiteral("@s13")).withRecall(),
            entryField(QStringLiteral("NAROC:KATALOG"), QStringLiteral("Kataloška oznaka:"), QStringLiteral("@s30"))
                .withTip(QStringLiteral("Kataloška oznaka izdelka"))
                .withRecall(),
            entryField(QStringLiteral("NAROC:ENOTA"), QStringLiteral("Enota:"), QStringLiteral("@n6")).withRecall(),
            entryField(QStringLiteral("NAROC:ZANAROCITI"), QStringLiteral("Za naročiti:"), QStringLiteral("@n-11`3B"))
                .withRecall(),
            entryField(QStringLiteral("NAROC:NAROCENO"), QStringLiteral("Naročeno:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:DOBAVA"), QStringLiteral("Dobava:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:PRODAJA"), QStringLiteral("Prodaja:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:ODPRTONAROCILO"), QStringLiteral("Odprto naročilo:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:ZALOGA"), QStringLiteral("Zaloga:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:VARNOSTNA"), QStringLiteral("Varnostna zaloga:"), figure).withRecall(),
            entryField(QStringLiteral("NAROC:NAROCANJE"), QStringLiteral("Naročanje:"), figure).withRecall(),
        };
        return d;
    }();
    return form;
}

void BrowseNarocanje(WindowContext& context, Request request, Continuation done)
{
    openList(browseNarocanjeList(), context, request, std::move(done));
}

void UpdateNAROC(WindowContext& context, Request request, Continuation done)
{
    // Stopped before openForm(), so no form appears for an insert. The list keeps its insert
    // button, and this is where pressing it ends.
    if (request == Request::Insert) {
        // Proposal rows come from outside the program; none is added here.
        platform::showMessage(QStringLiteral("Invalid Request"),
                              QStringLiteral("This form cannot be used to insert a record"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context.window);
        // The caller still has to hear that the request is over, or it could not tell a refusal
        // from a form that is still open. The continuation may be empty, hence the test.
        if (done)
            done(Response::Cancelled);
        return;
    }
    openForm(updateNAROCForm(), context, request, std::move(done));
}

QWidget* startBrowseNarocanje(WindowContext& context)
{
    return openListChild(browseNarocanjeList(), context);
}

// --- the print ----------------------------------------------------------------------------------

namespace {

using namespace platform::report;

// The firm's lines over the page: name, address, telephones and fax, mail and web.
struct ProposalFirm {
    // fromGlobals() fills this by position: name, address, phones, web, then today. A member added
    // or moved here has to be added or moved there as well, and as the four texts share one type
    // the compiler would not notice a swap.
    QString name, address, phones, web;
    platform::DayNumber today = platform::kNoDate;

    static ProposalFirm fromGlobals()
    {
        // Parts with more text after them are clipped, so that trailing blanks do not open a gap
        // before the comma or the next word. The last part of each line has nothing after it and
        // is joined as it is.
        const shell::Globals& g = shell::globals();
        const auto clip = [](const QString& s) { return platform::clipped(s); };
        return {clip(QString(g.NAZIVFIRME)) + QStringLiteral(" ") + QString(g.NazivFirme2),
                clip(QString(g.NASLOVFIRME)) + QStringLiteral(", ") + QString(g.POSTAKRAJ),
                QStringLiteral("Telefoni ") + clip(QString(g.TelefonFirme1)) + QStringLiteral(", ") +
                    clip(QString(g.TelefonFirme2)) + QStringLiteral(", faks ") + QString(g.TelefaksFirme),
                QStringLiteral("E-naslov: ") + clip(QString(g.EmailFirme)) + QStringLiteral(" Internet : ") +
                    QString(g.SpletFirme),
                g.DANES};
    }
};

// The texts of the head are constants fixed now, while the detail fields are tied to `row`. That
// must be the file's own record: the layout is made once, and each line printed shows whatever row
// the last read put there.
ReportLayout proposalLayout(const ProposalFirm& firm, const QString& title, const Record& row,
                            const ProposalPrintCriteria& criteria)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> top{
        field(0, 0, 140, 5, constantValue(firm.name), QStringLiteral("@s120")).inFont({.points = 10, .bold = true}),
        text(150, 0, 14, 5, QStringLiteral("Datum:")),
        field(164, 0, 26, 5, constantValue(std::int64_t{firm.today}), QStringLiteral("@D06.B")).right(),
        field(0, 5, 140, 5, constantValue(firm.address), QStringLiteral("@s120")),
        field(0, 10, 140, 5, constantValue(firm.phones), QStringLiteral("@s120")),
        text(150, 10, 14, 5, QStringLiteral("Stran:")),
        pageNumber(164, 10, 26, 5).right(),
        field(0, 15, 140, 5, constantValue(firm.web), QStringLiteral("@s120")),
        field(0, 21, 190, 6, constantValue(title), QStringLiteral("@s100")).inFont({.points = 11, .bold = true}),
    };
    const char* headings[] = {"Za naročiti", "Naročeno", "Dobava",      "Prodaja",
                              "Odp. naroč.", "Zaloga",   "Var. zaloga", "Naročanje"};
    std::vector<ReportItem> heads{text(0, 29, 30, 5, QStringLiteral("Izdelek")).inFont(bold)};
    // Eight columns 20 apart and 19 wide: the first starts at 32, the last at 32 + 7 × 20 = 172.
    // The detail band below uses the same formula, so headings and figures line up only while both
    // arrays keep the same order. The headings hold letters such as č and are therefore read as
    // UTF-8.
    for (int i = 0; i < 8; ++i)
        heads.push_back(text(32 + i * 20, 29, 19, 5, QString::fromUtf8(headings[i])).right().inFont(bold));
    ReportLayout l = listReportFrame(top, PageOrientation::Portrait, 8, heads, 35);
    // The first four with a decimal point, the others with a comma and points between thousands.
    const char* fields[] = {"ZANAROCITI",     "NAROCENO", "DOBAVA",    "PRODAJA",
                            "ODPRTONAROCILO", "ZALOGA",   "VARNOSTNA", "NAROCANJE"};
    // The catalogue mark gets 15 characters here, half of what the list shows, to leave room for
    // the eight figures.
    std::vector<ReportItem> detail{field(0, 0, 30, 5, fieldOf(row, "KATALOG"), QStringLiteral("@s15"))};
    for (int i = 0; i < 8; ++i)
        detail.push_back(field(32 + i * 20, 0, 19, 5, fieldOf(row, fields[i]),
                               i < 4 ? QStringLiteral("@n-11.3B") : QStringLiteral("@n-11.`3B"))
                             .right());
    l.details = {band("Vrstica", 5, detail)};
    // The two texts are worked out now and held by the lambdas, so the layout does not depend on
    // `criteria` living on. frameWidth() needs the frame, which is why this follows
    // listReportFrame().
    l.closing = {settingsBand(frameWidth(l), {[line = criteria.line1()] { return Value(line); },
                                              [line = criteria.line2()] { return Value(line); }})};
    // A print without a title of its own: the list's.
    l.title = title.trimmed().isEmpty() ? proposals::kListTitle.trimmed() : title;
    return l;
}

// Gives Failed when the file cannot be opened or a read breaks off, Cancelled when the user stops
// the run, and Completed when the end of the file was reached. The paths after a successful open
// close the file again.
PassOutcome printProposals(ReportControl& control, const ProposalFirm& firm, const ProposalPrintCriteria& criteria)
{
    platform::data::FileAccess& rows = *control.data().file(u"NAROC");
    if (rows.open() != Status::Ok)
        return PassOutcome::Failed;
    // The layout is made after the open and before the first read, on the record that the loop
    // below refills.
    ReportWriter& writer = control.begin(proposalLayout(firm, criteria.title, rows.record(), criteria));
    // Counts the rows of the file, not the lines printed; without a count the total is 0. As
    // `done` also goes up for skipped rows, 200 rows of which 30 have a quantity end at 200 of 200
    // with 30 lines written.
    const qint64 total = rows.records().value_or(0);
    qint64 done = 0;
    Status read = rows.setToStart(u"NAROC:PO_KATALOSKIOZNAKI");
    // A failed setToStart() skips the loop, and its status goes straight to the test below it.
    // Inside, `read` takes the status of each next(), so the loop ends with the reason why there
    // is no further row.
    while (read == Status::Ok && (read = rows.next()) == Status::Ok) {
        if (control.cancelled()) {
            (void)rows.close();
            return PassOutcome::Cancelled;
        }
        // Every row with a quantity to order, negative ones too.
        if (!rows.record().decimal(u"ZANAROCITI").isZero())
            writer.print(u"Vrstica");
        control.progress(++done, total);
    }
    // NotFound is the normal end of the file. Another status means the rows printed so far are not
    // the full list, so the writer is not finished and the run fails.
    if (read != Status::NotFound) {  // shown by the file layer
        (void)rows.close();
        return PassOutcome::Failed;
    }
    writer.finish();
    (void)rows.close();
    return PassOutcome::Completed;
}

}  // namespace

QString ProposalPrintCriteria::line1() const
{
    return QStringLiteral("Od izdelka: ") + platform::clipped(fromCatalogue) + QStringLiteral(" do izdelka: ") +
           platform::clipped(toCatalogue);
}

QString ProposalPrintCriteria::line2() const
{
    // The same picture as the date in the page head, so both are written alike.
    const platform::Picture date = platform::Picture::parse(u"@D06.B");
    return QStringLiteral("Od datuma : ") + date.format(static_cast<long long>(fromDate)).trimmed() +
           QStringLiteral(" do datuma: ") + date.format(static_cast<long long>(toDate)).trimmed();
}

ReportProcedure izpisNarocanje(const ProposalPrintCriteria& criteria)
{
    ReportProcedure report;
    report.procedure = proposals::kPrintProcedure;
    // Firm and criteria are captured by value: the report may run after the caller's criteria,
    // often the default temporary, are gone. `today` is likewise the day on which the report was
    // built.
    report.print = [firm = ProposalFirm::fromGlobals(), criteria](ReportControl& control) {
        return printProposals(control, firm, criteria);
    };
    report.reads = PassReads::OneState;
    report.opens = {QStringLiteral("NAROC")};
    return report;
}

void IzpisNarocanje(WindowContext& context, const ProposalPrintCriteria& criteria)
{
    runReport(context, {}, izpisNarocanje(criteria), {}, context.settings);
}

void installProposals()
{
    // The list is what gets registered by name; the form and the print are reached through its
    // declaration.
    shell::installEntryProcedure(proposals::kListProcedure, &startBrowseNarocanje);
}

}  // namespace orders
