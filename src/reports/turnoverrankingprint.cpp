/*
 * Ranks the turnover rows in a preparation pass and prints the result in a report pass. The two
 * share one RankingPrint: rank() fills it from the turnover file and the name files, and the
 * report then reads only from it. The layout's fields hold references to a single current line and
 * to that RankingPrint, so the print loop copies each line into place before printing its band.
 * runTurnoverRanking() ties both passes into one run, which deletes itself when finished.
 */
#include "reports/turnoverrankingprint.h"

#include <QPointer>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/listframe.h"
#include "platform/report/progressdialog.h"
#include "platform/report/reportrun.h"
#include "shell/firmheader.h"

namespace reports {

using namespace platform::report;
using platform::data::Status;
using platform::data::Value;

namespace {

struct RankingNames {
    QString preparation;
    QString report;
    QString title;
    QString heading;
};

RankingNames namesOf(RankingOf of)
{
    if (of == RankingOf::Representatives)
        return {QStringLiteral("PripravaLestviceKomercialistov"), QStringLiteral("IzpisLestviceKomercialistov"),
                QStringLiteral("Lestvica komercialistov - prodaja"), QStringLiteral("Ime - priimek komercialista")};
    return {QStringLiteral("PripravaLestvicePartnerjev"), QStringLiteral("IzpisLestvicePartnerjev"),
            QStringLiteral("Lestvica poslovnih partnerjev - prodaja"), QStringLiteral("Naziv poslovnega partnerja")};
}

// Reads the whole turnover file first and looks the names up afterwards, one lookup per line
// instead of one per row. `into` is written only after the read has reached the end of the file,
// so a cancelled or failed read leaves it untouched.
PassOutcome rank(PassControl& control, RankingOf of, Attribution attribution, RankingPrint& into)
{
    platform::data::DataContext& data = control.data();
    platform::data::FileAccess& work = *data.file(kTurnoverFile);
    if (work.open() != Status::Ok)
        return PassOutcome::Failed;
    TurnoverRanking ranking(of, attribution);
    // Only the four fields the ranking adds up are read of each row.
    const TurnoverRanking::Fields fields = TurnoverRanking::fieldsOf(work.record());
    work.setStepSlots(TurnoverRanking::readSlots(fields));
    // Called on both ways out of the reading. The step slots are reset before the close, so the
    // limit to four fields does not outlast this pass.
    auto endRead = [&work] {
        work.setStepSlots({});
        (void)work.close();  // only read
    };
    const qint64 count = work.records().value_or(0);
    qint64 done = 0;
    Status s = work.setToStart();
    while (s == Status::Ok && (s = work.next()) == Status::Ok) {
        if (control.cancelled()) {
            endRead();
            return PassOutcome::Cancelled;
        }
        ranking.add(work.record(), fields);
        control.progress(++done, count);
    }
    endRead();
    // NotFound is how next() reports the end of the rows; another status means the reading broke
    // off, and a partial ranking is not handed on.
    if (s != Status::NotFound)
        return PassOutcome::Failed;
    // The names by code: the one or two fields of the code's record, read while the file
    // stays open for them all (the pass's own buffer of the file takes the code).
    const bool representatives = of == RankingOf::Representatives;
    platform::data::FileAccess& names = *data.file(representatives ? u"SFPRODAJ" : u"SFPARTN");
    const QStringView byCode = representatives ? u"SFPRODAJ:SIFRAKLJUC" : u"SFPARTN:SIFRAKLJUC";
    const std::vector<QStringView> nameFields =
        representatives ? std::vector<QStringView>{u"IME"} : std::vector<QStringView>{u"NAZIV", u"NAZIV2"};
    // A names file that does not open is no failure of the pass: the lookup then returns empty
    // names, and lines() puts its substitute texts in their place.
    const bool namesOpen = names.open(platform::data::Report::Quiet) == Status::Ok;
    into.lines = ranking.lines([&names, &byCode, &nameFields, namesOpen](std::int64_t code) {
        TurnoverRanking::Name name;
        if (!namesOpen)
            return name;
        // The key value is taken from the record buffer, so the buffer is cleared and given the
        // code before the range on the key's first field is read.
        names.record().clear();
        names.record().setInteger(u"SIFRA", code);
        bool found = false;
        (void)names.readRange(
            byCode, 1, nameFields,
            [&name, &found](const std::vector<Value>& values) {
                if (found)
                    return;  // the first of the code's records, as a fetch reads it
                found = true;
                // The values come in the order of nameFields: the name first and, for partners
                // only, the second name line after it.
                name.name = platform::data::valueText(values[0]);
                if (values.size() > 1)
                    name.name2 = platform::data::valueText(values[1]);
            },
            platform::data::Report::Quiet);
        return name;
    });
    if (namesOpen)
        (void)names.close(platform::data::Report::Quiet);  // only read
    into.sales = ranking.totalSales();
    into.earnings = ranking.totalEarnings();
    return PassOutcome::Completed;
}

// The detail fields keep a reference to `l` and the closing ones to `ranking`, and read them when
// a band prints. Both must therefore outlive the layout and whatever prints it.
ReportLayout rankingLayout(const shell::FirmHeader& firm, const RankingNames& names, const TurnoverOptions& o,
                           const RankingLine& l, const RankingPrint& ranking)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> top = shell::firmHeaderItems(firm, names.title);
    // This runs before the period's fields are added below, so only the header's own date changes
    // its picture; the from and to dates keep @D06.B.
    for (ReportItem& item : top)  // the rankings print today's date short: dd.mm.yy
        if (item.picture == QStringLiteral("@D06.B"))
            item.picture = QStringLiteral("@D5.");
    top.push_back(text(0, 23, 32, 5, QStringLiteral("za izbrano obdobje")));
    top.push_back(field(32, 23, 20, 5, constantValue(std::int64_t{o.from}), QStringLiteral("@D06.B")));
    top.push_back(text(52, 23, 6, 5, QStringLiteral(" do ")));
    top.push_back(field(58, 23, 20, 5, constantValue(std::int64_t{o.to}), QStringLiteral("@D06.B")));
    ReportLayout layout =
        listReportFrame(std::move(top), PageOrientation::Portrait, 9,
                        {
                            text(14, 30, 80, 5, names.heading).inFont(bold),
                            text(95, 30, 40, 5, QStringLiteral("Vrednost prodaje")).right().inFont(bold),
                            text(136, 30, 54, 5, QStringLiteral("Vrednost zaslužka / odstotek")).right().inFont(bold),
                        },
                        36);
    const QString money = QStringLiteral("@n-17`2");
    // A line with no share leaves that field out through when(); the zero from value_or() merely
    // gives the field something to return. The second name line has a band of its own, so it takes
    // up space only when it is printed.
    layout.details = {
        band(QStringLiteral("Vrstica"), 5,
             {
                 field(
                     0, 0, 12, 5, [&l] { return Value(std::int64_t{l.place}); }, QStringLiteral("@n_6~.~"))
                     .right(),
                 field(
                     14, 0, 85, 5, [&l] { return Value(l.name); }, QStringLiteral("@s50")),
                 field(
                     100, 0, 35, 5, [&l] { return Value(l.sales); }, money)
                     .right(),
                 field(
                     136, 0, 30, 5, [&l] { return Value(l.earnings); }, money)
                     .right(),
                 field(
                     167, 0, 23, 5, [&l] { return Value(l.share.value_or(platform::Decimal())); },
                     QStringLiteral("@n-9`2~ %~"))
                     .right()
                     .when([&l] { return l.share.has_value(); }),
             }),
        band(QStringLiteral("Naziv2"), 4.5,
             {field(
                 14, 0, 85, 4.5, [&l] { return Value(l.name2); }, QStringLiteral("@s50"))}),
    };
    // The sums are taken as ranked instead of being added up again while printing. They equal the
    // sums of the printed lines, because the ranking adds to its totals what each line's kept sum
    // gained.
    layout.closing = {band(QStringLiteral("Skupaj"), 9,
                           {
                               line(0, 1, 190, 1),
                               text(14, 2, 30, 5, QStringLiteral("SKUPAJ:")).inFont(bold),
                               field(
                                   100, 2, 35, 5, [&ranking] { return Value(ranking.sales); }, money)
                                   .right()
                                   .inFont(bold),
                               field(
                                   136, 2, 30, 5, [&ranking] { return Value(ranking.earnings); }, money)
                                   .right()
                                   .inFont(bold),
                               line(0, 8, 190, 8),
                           })};
    layout.title = names.title;
    return layout;
}

}  // namespace

ProcessProcedure rankingPreparation(RankingOf of, const TurnoverOptions& options, std::shared_ptr<RankingPrint> into)
{
    ProcessProcedure p;
    p.procedure = namesOf(of).preparation;
    p.progress = ProgressTexts::process({});
    if (of == RankingOf::Partners)
        p.progress.cancelCaption = QStringLiteral("Cancel");
    // The result is emptied before each run, so a pass that fails or is cancelled cannot leave an
    // earlier run's lines for the report to print.
    p.run = [of, attribution = options.attribution, into](PassControl& control) {
        *into = {};
        return rank(control, of, attribution, *into);
    };
    p.reads = PassReads::OneState;
    return p;
}

ReportProcedure rankingReport(RankingOf of, const TurnoverOptions& options, std::shared_ptr<const RankingPrint> ranking)
{
    const RankingNames names = namesOf(of);
    ReportProcedure r;
    r.procedure = names.report;
    if (of == RankingOf::Partners) {
        r.progress.title = QStringLiteral("Priprava ...");
        r.progress.cancelCaption = QStringLiteral("Cancel");
    }
    r.print = [names, options, ranking, firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        // The fields of the layout are bound to this one object. The loop has to assign to it, not
        // point elsewhere, and must do so before each print().
        RankingLine line;
        ReportWriter& writer = control.begin(rankingLayout(firm, names, options, line, *ranking));
        qint64 done = 0;
        for (const RankingLine& l : ranking->lines) {
            if (control.cancelled())
                return PassOutcome::Cancelled;
            line = l;
            writer.print(u"Vrstica");
            if (!line.name2.isEmpty())
                writer.print(u"Naziv2");
            control.progress(++done, static_cast<qint64>(ranking->lines.size()));
        }
        writer.finish();
        return PassOutcome::Completed;
    };
    r.workFiles = RunWorkFiles::Window;
    return r;
}

void runTurnoverRanking(platform::ui::WindowContext& context, RankingOf of, const TurnoverOptions& options,
                        platform::ui::Continuation done)
{
    // Both procedures are built before either has run, so they share this object by pointer: the
    // preparation writes into it, and the report looks inside only when its own print function is
    // called.
    auto ranking = std::make_shared<RankingPrint>();
    auto* run = new ReportRun(context, {rankingPreparation(of, options, ranking)}, rankingReport(of, options, ranking),
                              context.window);
    run->setPresenter(defaultPresenter());
    // The preparation's progress window keeps its place; the report's opens at the
    // default place and keeps none.
    QObject::connect(run, &ReportRun::passStarted, run,
                     [window = QPointer<QWidget>(context.window), settings = context.settings,
                      preparation = namesOf(of).preparation](PassController* pass) {
                         // Both passes arrive through the same signal and are told apart by
                         // procedure name. The window is held in a QPointer, which turns null if
                         // the widget is destroyed during the run.
                         ProgressDialog::open(*pass, window,
                                              pass->procedure() == preparation ? settings : std::nullopt);
                     });
    QObject::connect(run, &ReportRun::finished, run, &QObject::deleteLater);
    // Started last, when both connections are in place, so neither the first pass nor the end of
    // the run goes unnoticed.
    run->start(std::move(done));
}

}  // namespace reports
