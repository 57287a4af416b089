#include "reports/partnerturnover.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "codelists/codelistwindows.h"
#include "partners/partnerlist.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/report/listframe.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "products/productreportfields.h"
#include "reports/turnoverexports.h"
#include "reports/turnoverreports.h"
#include "reports/turnoverwindows.h"
#include "shell/firmheader.h"
#include "shell/globals.h"
#include "shell/optionglobals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"
#include "shell/reportnames.h"

namespace reports {

using namespace platform::report;
using namespace shell::reportnames;

PartnerTurnoverOptions partnerOptionsOf(const QVariantMap& values, bool costCentreWindow, bool costCentresInUse,
                                        const QString& salesType)
{
    PartnerTurnoverOptions o;
    o.range = turnoverOptionsOf(values);
    o.partner = static_cast<std::uint32_t>(values.value(partnerkey::Partner).toULongLong());
    o.salesType = salesType.isEmpty() ? QStringLiteral("V") : salesType;
    o.costCentresInUse = costCentresInUse;
    if (costCentreWindow)
        o.costCentre = static_cast<std::int16_t>(values.value(partnerkey::CostCentre).toInt());
    else
        o.summary = costCentresInUse && values.value(partnerkey::Summary).toInt() != 0;
    return o;
}

PartnerIssuePrint partnerIssuePrintFor(const PartnerTurnoverOptions& o)
{
    if (!o.costCentresInUse)
        return PartnerIssuePrint::Partner;
    if (o.costCentre != 0)
        return PartnerIssuePrint::CostCentre;
    return o.summary ? PartnerIssuePrint::ByCostCentreSummary : PartnerIssuePrint::ByCostCentre;
}

QString partnerIssueProcedure(PartnerIssuePrint which)
{
    switch (which) {
    case PartnerIssuePrint::Partner: return QStringLiteral("IzpisPartnerPrometIzdaja");
    case PartnerIssuePrint::ByCostCentre: return QStringLiteral("IzpisPartnerSTRMPrometIzdaja");
    case PartnerIssuePrint::ByCostCentreSummary: return QStringLiteral("IzpisPartnerSTRMsumarnoPrometIzdaja");
    case PartnerIssuePrint::CostCentre: return QStringLiteral("IzpisSTRMPrometIzdaja");
    }
    return {};
}

QString partnerListTitle(const PartnerTurnoverOptions& o)
{
    return o.costCentre != 0 ? QStringLiteral("PROMET ZA IZBRANO STRM")
                             : QStringLiteral("PROMET ZA IZBRANEGA PARTNERJA");
}

bool partnerListShowsTurnoverPrint(const PartnerTurnoverOptions& o)
{
    return o.costCentre == 0;
}

void fillPartnerTurnoverRow(Record& row, const Record& header, const Record& line, const Record* product)
{
    RowExtras extras;
    extras.partner = QString::number(header.integer(u"PARTNER"));
    fillTurnoverRow(row, header, line, product, RowRule::Plain, RowValues::None, extras);
    // The partner's issue reports take the price with VAT from here.
    row.setDecimal(u"PRODAJNAVREDNOST", line.decimal(u"PRODAJNACENAZDDV").rounded(4));
    row.setInteger(u"STROSKOVNOMESTOSIFRA", header.integer(u"STROSKOVNOMESTOSIFRA"));
    row.setText(u"KATALOG", header.text(u"PREVZEL"));
}

// --- the preparation -----------------------------------------------------------------------

namespace {

class PartnerPass : TurnoverGathering {
public:
    PartnerPass(PassControl& control, const PartnerTurnoverOptions& options)
        : TurnoverGathering(control),
          options_(options),
          range_(CodeRange::of(options.range.firstCode, options.range.lastCode))
    {
    }

    PassOutcome run(std::int64_t* written)
    {
        return TurnoverGathering::run(
            {u"TEMPBLAG", u"DOKUMENT", u"DOKPROME", u"ARTIKLI"}, [this] { return read(); }, written);
    }

private:
    bool takes(const Record& header) const
    {
        const std::int64_t date = header.integer(u"DATUMDOKUMENTA");
        if (date < options_.range.from || date > options_.range.to)
            return false;
        if (header.integer(u"ENOTA") != options_.range.unit)
            return false;
        return options_.costCentre == 0 || header.integer(u"STROSKOVNOMESTOSIFRA") == options_.costCentre;
    }

    // The header's lines in the code range into rows; false on a read error.
    bool gatherLines(const Record& header)
    {
        return readLines(header, [&](const Record& line) {
            const QString ean = platform::clipped(line.text(u"EAN"));
            if (!range_.contains(ean))
                return;
            Record& row = addRow();
            fillPartnerTurnoverRow(row, header, line, product(ean));
            row.setText(u"NAZIVSTRM", costCentreName(row.integer(u"STROSKOVNOMESTOSIFRA")));
        });
    }

    // The partner's headers of the sales type, in the key's order.
    PassOutcome read()
    {
        platform::data::FileAccess& dokument = *data_.file(u"DOKUMENT");
        Record& h = dokument.record();
        h.clear();
        h.setInteger(u"PARTNER", options_.partner);
        h.setText(u"VRSTAPRODAJE", options_.salesType);
        if (dokument.setRange(u"DOK:PARTNERKLJUC", 2) != Status::Ok)
            return fail(u"DOKUMENT");
        const qint64 total = dokument.records().value_or(0);
        qint64 read = 0;
        Status s = Status::Ok;
        while ((s = dokument.next(platform::data::Report::Quiet)) == Status::Ok) {
            if (control_.cancelled())
                return PassOutcome::Cancelled;
            control_.progress(++read, std::max(total, read));
            if (!takes(h))
                continue;
            const Record header = h;
            if (!gatherLines(header))
                return fail(u"DOKPROME");
        }
        return s == Status::NotFound ? PassOutcome::Completed : fail(u"DOKUMENT");
    }

    PartnerTurnoverOptions options_;
    CodeRange range_;
};

}  // namespace

PassOutcome preparePartnerTurnover(PassControl& control, const PartnerTurnoverOptions& options, std::int64_t* rows)
{
    return PartnerPass(control, options).run(rows);
}

PartnerIssueValues PartnerIssueValues::of(const Record& row)
{
    // The same figures as the turnover report of the same list: the price after the
    // discount kept to 4 places, times the issued quantity, to 2 places.
    const TurnoverPrintValues turnover = TurnoverPrintValues::of(row, 4);
    PartnerIssueValues v;
    v.salesPrice = turnover.salesPrice;
    v.discountAmount = turnover.discountAmount;
    v.net = turnover.salesValue;
    // The VAT at the row's rate on that value: a unit price with VAT kept to 2 places
    // and then multiplied would miss the value by cents.
    v.gross = (v.net + v.net * row.decimal(u"STOPNJADDV") * platform::Decimal::fromScaled(1, 2)).rounded(2);
    return v;
}

// --- the reports ---------------------------------------------------------------------------

namespace {

constexpr double kPartnerAcross = 277;  // A4 across, between the margins
constexpr double kPartnerLine = 4.5;

// What the bands read while they print.
struct PartnerPrintState {
    TurnoverPrintValues turnover;
    PartnerIssueValues issue;
    std::int64_t costCentre = 0;
    QString costCentreName;
    QString criterion1, criterion2, criterion3;
};

ItemValue partnerDecimal(const platform::Decimal& d)
{
    return [&d] { return Value(d); };
}
ItemValue partnerText(const QString& t)
{
    return [&t] { return Value(t); };
}

std::optional<Record> partnerRecord(DataContext& data, std::uint32_t partner)
{
    return shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                            [partner](Record& r) { r.setInteger(u"SIFRA", partner); });
}

QString costCentreName(DataContext& data, std::int64_t code)
{
    const auto found = shell::readAside(*data.file(u"SFSTRM"), u"SFSTRM:STRMKLJUC",
                                        [code](Record& r) { r.setInteger(u"STROSKOVNOMESTOSIFRA", code); });
    return found ? platform::clipped(found->text(u"NAZIVSTROSKOVNEGAMESTA")) : QString();
}

struct PartnerReportSpec {
    QString procedure;
    bool issues = false;
    PartnerIssuePrint which = PartnerIssuePrint::Partner;
};

QString partnerReportTitle(DataContext& data, const PartnerReportSpec& spec, const PartnerTurnoverOptions& o)
{
    if (spec.issues && spec.which == PartnerIssuePrint::CostCentre)
        return QStringLiteral("Promet za STRM ") + QString::number(o.costCentre) + QStringLiteral(" - ") +
               costCentreName(data, o.costCentre);
    const auto partner = partnerRecord(data, o.partner);
    return QStringLiteral("Promet za partnerja ") + QString::number(o.partner) + QStringLiteral(" - ") +
           (partner ? platform::clipped(partner->text(u"NAZIV")) : QString());
}

// The criteria of the partner's prints, the note under them.
Band partnerCriteriaBand(const PartnerPrintState& s, const QString& note)
{
    return turnoverCriteriaBand(s.criterion1, s.criterion2, s.criterion3, note);
}

std::vector<ReportItem> partnerPageTop(const shell::FirmHeader& firm, const QString& title,
                                       const PartnerTurnoverOptions& o)
{
    return turnoverPageTop(firm, title, o.range.from, o.range.to);
}

ReportLayout partnerTurnoverLayout(const shell::FirmHeader& firm, const QString& title, const PartnerTurnoverOptions& o,
                                   const Record& row, const PartnerPrintState& s)
{
    ReportLayout l =
        listReportFrame(partnerPageTop(firm, title, o), PageOrientation::Landscape, 7, receiptsAndIssuesHeadings(), 40);
    l.details = {band(QStringLiteral("Vrstica"), kPartnerLine,
                      receiptsAndIssuesLine(row, s.turnover, QStringLiteral("@N-15`4B"), QStringLiteral("@N-14`4B")))};
    l.closing = {band(QStringLiteral("Skupaj"), 8, receiptsAndIssuesTotals(row, s.turnover, true)),
                 partnerCriteriaBand(s, QStringLiteral("OPOMBA: vse cene in zneski so brez DDV"))};
    l.title = title;
    return l;
}

ReportLayout partnerIssueLayout(const shell::FirmHeader& firm, const QString& title, PartnerIssuePrint which,
                                const PartnerTurnoverOptions& o, const Record& row, const PartnerPrintState& s)
{
    const ReportFont bold{.bold = true};
    const bool plain = which == PartnerIssuePrint::Partner;
    const bool summary = which == PartnerIssuePrint::ByCostCentreSummary;
    // clang-format off
    std::vector<ReportItem> h = summary
        ? turnoverHeadings({{200, 30, 77, "ZNESEK", '|'},
                            {200, 35, 77, "brez DDV                                    z DDV", '|'}})
        : turnoverHeadings({
              {0, 30, 30, "I Z D A J A"}, {80, 30, 40, "D O K U M E N T   IZDAJE", '|'}, {0, 35, 9, "Enota", '>'},
              {10, 35, 22, "EAN koda"}, {80, 35, 14, "Številka", '>'}, {95, 35, 16, "Datum"},
              {112, 35, 18, "Količina", '>'},
              {131, 35, 40, plain ? "Prod. cena brez in s popustom" : "Prod. cena brez in s pop.", '|'},
              {172, 35, 38, "Popust     [%  in  EUR]", '|'}, {33, 35, 46, "Naziv izdelka"}});
    if (!summary) {
        const std::vector<ReportItem> sums =
            plain ? turnoverHeadings({{211, 35, 30, "Znesek", '>'}})
                  : turnoverHeadings({{211, 30, 66, "ZNESEK", '|'}, {211, 35, 66, "brez DDV                z DDV", '|'}});
        h.insert(h.end(), sums.begin(), sums.end());
    }
    // clang-format on
    ReportLayout l = listReportFrame(partnerPageTop(firm, title, o), PageOrientation::Landscape, 7, std::move(h), 40);
    if (summary)
        l.pageFooter = {};
    const QString price = plain ? QStringLiteral("@N-14`4B") : QStringLiteral("@N-12`4B");
    const QString money = QStringLiteral("@N-15.`2B");
    const QString withVat = QStringLiteral("@n-15`2");
    std::vector<ReportItem> detail = {
        field(0, 0, 9, kPartnerLine, fieldOf(row, QStringLiteral("ENOTA")), QStringLiteral("@n4")).right(),
        field(10, 0, 22, kPartnerLine, fieldOf(row, QStringLiteral("EAN")), QStringLiteral("@S13B")),
        field(33, 0, 46, kPartnerLine, fieldOf(row, QStringLiteral("KRATEKNAZIV")), QStringLiteral("@s40")),
        field(80, 0, 14, kPartnerLine, fieldOf(row, QStringLiteral("STEVILKADOKUMENTA")),
              plain ? QStringLiteral("@n_8") : QStringLiteral("@n_6"))
            .right(),
        field(95, 0, 16, kPartnerLine, fieldOf(row, QStringLiteral("DATUMDOKUMENTA")),
              plain ? QStringLiteral("@d6.b") : QStringLiteral("@d5.b")),
        field(112, 0, 18, kPartnerLine, fieldOf(row, QStringLiteral("KOLICINAIZDAJE")),
              plain ? QStringLiteral("@n-13`3B") : QStringLiteral("@n-12`3B"))
            .right(),
        field(131, 0, 20, kPartnerLine, fieldOf(row, QStringLiteral("PRODAJNACENABREZDDV")), price).right(),
        field(151, 0, 20, kPartnerLine, partnerDecimal(s.issue.salesPrice), price).right(),
        field(172, 0, 14, kPartnerLine, fieldOf(row, QStringLiteral("POPUSTIRABATI")), QStringLiteral("@N-8`2B"))
            .right(),
        field(186, 0, 24, kPartnerLine, partnerDecimal(s.issue.discountAmount),
              plain ? QStringLiteral("@n-14`4B") : QStringLiteral("@n-12`4B"))
            .right(),
        field(211, 0, 30, kPartnerLine, partnerDecimal(s.issue.net), money).right(),
    };
    if (!plain)
        detail.push_back(field(242, 0, 35, kPartnerLine, partnerDecimal(s.issue.gross), withVat).right());
    Band details = band(QStringLiteral("Vrstica"), kPartnerLine, std::move(detail));
    if (summary)
        details = std::move(details).asHidden();
    l.details = {std::move(details)};

    if (which == PartnerIssuePrint::ByCostCentre || summary) {
        std::vector<ReportItem> footer;
        footer.push_back(line(0, 0.5, kPartnerAcross, 0.5));
        if (!summary)
            footer.push_back(text(10, 1.5, 26, kPartnerLine, QStringLiteral("SKUPAJ STRM: ")).inFont(bold));
        footer.push_back(lastValue(
                             36, 1.5, 12, kPartnerLine, [&s] { return Value(s.costCentre); }, QStringLiteral("@n_4"))
                             .right()
                             .inFont(bold));
        footer.push_back(
            lastValue(50, 1.5, 120, kPartnerLine, partnerText(s.costCentreName), QStringLiteral("@s60")).inFont(bold));
        footer.push_back(total(211, 1.5, 30, kPartnerLine, partnerDecimal(s.issue.net), money).right().inFont(bold));
        footer.push_back(total(242, 1.5, 35, kPartnerLine, partnerDecimal(s.issue.gross), QStringLiteral("@n-14`2"))
                             .right()
                             .inFont(bold));
        l.groups = {group(QStringLiteral("STRM"), [&s] {
                        return Value(s.costCentre);
                    }).withFooter(band(QStringLiteral("SkupajSTRM"), 7, std::move(footer)))};
    }

    std::vector<ReportItem> totals;
    if (!summary)
        totals.push_back(line(0, 1, kPartnerAcross, 1));
    totals.push_back(text(10, 2, 30, 5, QStringLiteral("S K U P A J :")).inFont(bold));
    if (plain) {
        totals.push_back(
            total(112, 2, 18, 5, fieldOf(row, QStringLiteral("KOLICINAIZDAJE")), QStringLiteral("@n-13`3B"))
                .right()
                .inFont(bold));
    }
    if (!summary)
        totals.push_back(total(172, 2, 38, 5, partnerDecimal(s.issue.discountAmount), QStringLiteral("@n-16`2"))
                             .right()
                             .inFont(bold));
    totals.push_back(total(211, 2, 30, 5, partnerDecimal(s.issue.net), money).right().inFont(bold));
    if (!plain)
        totals.push_back(
            total(242, 2, 35, 5, partnerDecimal(s.issue.gross), QStringLiteral("@n-14`2")).right().inFont(bold));
    const QString note = summary ? QString()
                         : plain ? QStringLiteral("OPOMBA: vse cene in zneski so brez DDV")
                                 : QStringLiteral("OPOMBA: vse cene so brez DDV");
    l.closing = {band(QStringLiteral("Skupaj"), 8, std::move(totals)), partnerCriteriaBand(s, note)};
    l.title = title;
    return l;
}

// The order of the issue reports by cost centre: the cost centre within the partner,
// then warehouse, mark, kind, number and code.
bool costCentreOrder(const Record& a, const Record& b)
{
    auto key = [](const Record& r) {
        return std::make_tuple(codeNumber(platform::clipped(r.text(u"PARTNER"))), r.integer(u"STROSKOVNOMESTOSIFRA"),
                               r.integer(u"ENOTA"), platform::clipped(r.text(u"NABAVAIZDAJA")),
                               r.integer(u"VRSTAPROMETA"), r.integer(u"STEVILKADOKUMENTA"),
                               codeNumber(platform::clipped(r.text(u"EAN"))), platform::clipped(r.text(u"EAN")));
    };
    return key(a) < key(b);
}

PassOutcome printPartner(ReportControl& control, const PartnerReportSpec& spec, const PartnerTurnoverOptions& o,
                         const shell::FirmHeader& firm)
{
    std::vector<Record> rows;
    TurnoverPrintRows read(control);
    if (const PassOutcome outcome =
            read.readAll(u"TEMPBLAG:POEANKODI",
                         [&](const Record& r) {
                             if (!spec.issues || platform::clipped(r.text(u"NABAVAIZDAJA")) != u"N")
                                 rows.push_back(r);
                         });
        outcome != PassOutcome::Completed)
        return outcome;
    DataContext& data = control.data();
    platform::data::FileAccess& work = read.file();
    const bool byCostCentre = spec.issues && spec.which != PartnerIssuePrint::Partner;
    if (byCostCentre)
        std::stable_sort(rows.begin(), rows.end(), costCentreOrder);

    PartnerPrintState state;
    const QString title = partnerReportTitle(data, spec, o);
    const Record& row = work.record();
    ReportLayout layout = spec.issues ? partnerIssueLayout(firm, title, spec.which, o, row, state)
                                      : partnerTurnoverLayout(firm, title, o, row, state);
    ReportWriter& writer = control.begin(std::move(layout));
    std::map<std::int64_t, QString> names;
    for (const Record& r : rows) {
        if (control.cancelled())
            return PassOutcome::Cancelled;
        read.counted();
        work.record() = r;
        if (spec.issues) {
            state.issue = PartnerIssueValues::of(r);
            state.costCentre = r.integer(u"STROSKOVNOMESTOSIFRA");
            if (byCostCentre) {
                auto known = names.find(state.costCentre);
                if (known == names.end())
                    known = names.emplace(state.costCentre, costCentreName(data, state.costCentre)).first;
                state.costCentreName = known->second;
            }
        } else {
            state.turnover = TurnoverPrintValues::of(r, 4);
        }
        writer.print(u"Vrstica");
    }
    const auto partner = partnerRecord(data, o.partner);
    state.criterion1 = QStringLiteral("Partner: ") + QString::number(o.partner) + QStringLiteral(" ") +
                       (partner ? platform::clipped(partner->text(u"NAZIV")) : QString()) + QStringLiteral(", ") +
                       (partner ? platform::clipped(partner->text(u"KRAJ")) : QString());
    state.criterion2 = productCriterion(data, QStringLiteral("Od izdelka: "), o.range.firstCode);
    state.criterion3 = productCriterion(data, QStringLiteral("Do izdelka: "), o.range.lastCode);
    writer.finish();
    return PassOutcome::Completed;
}

ReportProcedure partnerReport(const PartnerReportSpec& spec, const PartnerTurnoverOptions& options)
{
    ReportProcedure r;
    r.procedure = spec.procedure;
    r.printerTitle = QStringLiteral("Izberi tiskalnik");
    r.print = [spec, options, firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        return printPartner(control, spec, options, firm);
    };
    r.workFiles = RunWorkFiles::Window;  // the list's rows
    r.reads = PassReads::OneState;
    return r;
}

}  // namespace

ReportProcedure izpisPartnerPromet(const PartnerTurnoverOptions& options)
{
    return partnerReport({QStringLiteral("IzpisPartnerPromet"), false, PartnerIssuePrint::Partner}, options);
}

ReportProcedure partnerIssueReport(PartnerIssuePrint which, const PartnerTurnoverOptions& options)
{
    return partnerReport({partnerIssueProcedure(which), true, which}, options);
}

// --- the list --------------------------------------------------------------------------------

namespace {

QLabel* partnerLabel(const QString& name, const QString& tip, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setToolTip(tip);
    return l;
}

}  // namespace

platform::ui::ListDeclaration browseTMPBLAGPartner(const PartnerTurnoverOptions& options)
{
    platform::ui::ListDeclaration d;
    d.procedure = kBrowseTMPBLAGPartner;
    d.title = partnerListTitle(options);
    d.file = kTurnoverFile;
    d.sortOrders = {{.caption = {}, .key = {}}};  // the order the preparation wrote
    d.columns = {
        turnoverColumn("VP", u"VRSTAPROMETA", "@n2", 3, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Sklad.", u"ENOTA", "@n_4", 5, Qt::AlignRight).sortedByValue(),
        turnoverColumn("STRM", u"STROSKOVNOMESTOSIFRA", "@n_4", 5, Qt::AlignRight).sortedByValue(),
        // The name the preparation kept: the first cost centre with the code.
        turnoverColumn("Naziv STRM", u"NAZIVSTRM", "@s60", 30).sortedByValue(),
        turnoverColumn("Izdelek (EAN)", u"EAN", "@S13B", 13, Qt::AlignRight)
            .sortedBy(QStringLiteral("TEMPBLAG:POEANKODI")),
        turnoverColumn("Kratek naziv", u"KRATEKNAZIV", "@s20", 20).sortedByValue(),
        turnoverColumn("Datum", u"DATUMDOKUMENTA", "@d05.b", 10, Qt::AlignRight).sortedByValue(),
        turnoverColumn("N/I", u"NABAVAIZDAJA", "@s1", 3, Qt::AlignCenter).sortedByValue(),
        turnoverColumn("Promet", u"PROMETNAZALOGO", "@s1", 3, Qt::AlignCenter).sortedByValue(),
        turnoverColumn("Št. dok.", u"STEVILKADOKUMENTA", "@n_8", 8, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Količ.prejem.", u"KOLICINAPREJEM", "@n-12`3B", 12, Qt::AlignRight).sortedByValue(),
        turnoverColumn("Količ. izdaje", u"KOLICINAIZDAJE", "@n-13`3B", 13, Qt::AlignRight).sortedByValue(),
        turnoverColumn("PREVZEL", u"KATALOG", "@s30", 30).sortedByValue(),
    };
    setTurnoverListButtons(d, QStringLiteral("&Zapri"), QStringLiteral("IZBERI (označi) VSE:"));
    if (partnerListShowsTurnoverPrint(options))
        d.extraButtons.push_back(
            {.caption = QStringLiteral("Izpis prometa  [F5]"),
             .action = turnoverListAction([options](WindowContext& context, platform::ui::Continuation done) {
                 runReport(context, {}, izpisPartnerPromet(options), std::move(done), context.settings);
             }),
             .key = Qt::Key_F5});
    d.extraButtons.push_back(
        {.caption = QStringLiteral("Izpis izdaje  [F7]"),
         .action = turnoverListAction([options](WindowContext& context, platform::ui::Continuation done) {
             const PartnerIssuePrint which = partnerIssuePrintFor(options);
             runReport(
                 context, {}, partnerIssueReport(which, options),
                 [which, done = std::move(done)](platform::ui::Response response) {
                     // The chosen cost centre is done with once its report has closed: the
                     // next cost-centre window proposes none.
                     if (which == PartnerIssuePrint::CostCentre)
                         shell::globals().IzbranoSTRM = 0;
                     if (done)
                         done(response);
                 },
                 context.settings);
         }),
         .key = Qt::Key_F7});
    d.extraButtons.push_back({.caption = QStringLiteral("Izvoz v &Excel"),
                              .action = [](platform::ui::ListController& list) {
                                  // The marks go with the call, as they stand now.
                                  turnoverListAction([&list](WindowContext& context, platform::ui::Continuation done) {
                                      IzvozIzdajeExcel(context, list.marks(), std::move(done));
                                  })(list);
                              }});

    const platform::DayNumber from = options.range.from;
    const platform::DayNumber to = options.range.to;
    const std::uint32_t partner = options.partner;
    d.panel = {
        .make = [from, to, partner](platform::ui::ListController& l) -> QWidget* {
            auto* w = new QWidget;
            auto* rows = new QVBoxLayout(w);
            rows->setContentsMargins(0, 0, 0, 0);
            const auto p = partnerRecord(l.context().data(), partner);
            auto shown = [&p](const char16_t* f) { return p ? platform::clipped(p->text(f)) : QString(); };
            auto* names = new QHBoxLayout;
            names->addWidget(new QLabel(QStringLiteral("Partner:"), w));
            QLabel* name =
                partnerLabel(QStringLiteral("partnerName"), QStringLiteral("Prvi del 40 mestnega naziva partnerja"), w);
            name->setText(shown(u"NAZIV"));
            QLabel* name2 = partnerLabel(QStringLiteral("partnerName2"),
                                         QStringLiteral("Drugi del 40 mestnega naziva partnerja"), w);
            name2->setText(shown(u"NAZIV2"));
            names->addWidget(name, 1);
            names->addWidget(name2, 1);
            rows->addLayout(names);
            auto* place = new QHBoxLayout;
            QLabel* address = partnerLabel(QStringLiteral("partnerAddress"),
                                           QStringLiteral("Prvi del 40 mestnega naslova partnerja - ulica"), w);
            address->setText(shown(u"NASLOV"));
            QLabel* town = partnerLabel(QStringLiteral("partnerTown"), QStringLiteral("Naselje"), w);
            town->setText(shown(u"KRAJ"));
            place->addWidget(address, 1);
            place->addWidget(town, 1);
            rows->addLayout(place);
            auto* row = new QHBoxLayout;
            addTurnoverPeriod(row, w, QStringLiteral("partnerPeriod"), from, to);
            row->addStretch(1);
            row->addWidget(new QLabel(QStringLiteral("Število zapisov:"), w));
            // Counted once, when the list opens; 64-bit.
            const std::int64_t n = l.file().records().value_or(0);
            QLabel* count = partnerLabel(QStringLiteral("partnerCount"), {}, w);
            count->setText(platform::Picture::parse(u"@n_12").format(static_cast<long long>(n)).trimmed());
            row->addWidget(count);
            rows->addLayout(row);
            return w;
        },
        .refresh = {},
    };
    d.keepsPosition = true;
    return d;
}

// --- the windows -------------------------------------------------------------------------------

namespace {

products::CodeList partnerCodeList()
{
    return {QStringLiteral("SFPARTN"), QStringLiteral("SFPARTN:SIFRAKLJUC"),
            QStringLiteral("SIFRA"),   QStringLiteral("SFPARTN:NAZIVKLJUC"),
            QStringLiteral("NAZIV"),   partners::BrowseSFPARTN};
}

products::CodeList costCentreCodeList()
{
    return {QStringLiteral("SFSTRM"),
            QStringLiteral("SFSTRM:STRMKLJUC"),
            QStringLiteral("STROSKOVNOMESTOSIFRA"),
            QStringLiteral("SFSTRM:NAZIVSTRMKLJUC"),
            QStringLiteral("NAZIVSTROSKOVNEGAMESTA"),
            codelists::BrowseSFSTRM};
}

// The partner's name getting the focus checks the warehouse.
class PartnerNameFocus : public QObject {
public:
    PartnerNameFocus(OptionWindow& window, QWidget* name) : QObject(name), window_(&window), name_(name) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] {
                if (window_ && name_ && name_->hasFocus())
                    (void)turnoverWarehouseChosen(*window_);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<OptionWindow> window_;
    QPointer<QWidget> name_;
};

std::vector<OptionField> partnerFields(bool costCentreWindow)
{
    using products::CodeEntry;
    std::vector<OptionField> range = turnoverRangeFields();  // warehouse, codes, dates
    OptionField partner =
        products::codeListField(partnerkey::Partner, QStringLiteral("Partner:"), QStringLiteral("@N_8B"),
                                QStringLiteral("Šifra poslovnega partnerja"), partnerCodeList(), CodeEntry::ByName);
    partner = shell::shared(std::move(partner));  // the partner chosen last in the program
    partner.beside = [lookup = partner.beside, costCentreWindow](OptionWindow& window, QLineEdit* entry,
                                                                  QHBoxLayout* row) {
        lookup(window, entry, row);
        // The row joins the window after this call, the buttons after the fields.
        QTimer::singleShot(0, &window, [self = QPointer<OptionWindow>(&window), costCentreWindow] {
            if (!self)
                return;
            if (QWidget* name = self->findChild<QWidget*>(partnerkey::Partner + QStringLiteral("/naziv")))
                name->installEventFilter(new PartnerNameFocus(*self, name));
            if (costCentreWindow)
                return;
            // The partner window's Tab goes from the dates to the start button, then to the
            // partner's code and the summary box, and last to the cancel button.
            QWidget* after = self->startButton();
            for (QWidget* next : {self->control(partnerkey::Partner), self->control(partnerkey::Summary),
                                  static_cast<QWidget*>(self->cancelButton())})
                if (next) {
                    QWidget::setTabOrder(after, next);
                    after = next;
                }
        });
    };
    range[1].prompt = QStringLiteral("Od kode izdelka (EAN):");
    range[2].prompt = costCentreWindow ? QStringLiteral("Do kode izdelka:") : QStringLiteral("Do kode izdelka (EAN):");
    range[3].prompt = QStringLiteral("Od datuma dokumenta:");
    range[4].prompt = costCentreWindow ? QStringLiteral("Do datuma dok.:") : QStringLiteral("Do datuma dokumenta:");
    std::vector<OptionField> fields;
    fields.push_back(std::move(range[0]));
    fields.push_back(std::move(partner));
    for (std::size_t i = 1; i < range.size(); ++i)
        fields.push_back(std::move(range[i]));
    if (costCentreWindow) {
        fields.push_back(shell::shared(products::codeListField(
            partnerkey::CostCentre, QStringLiteral("Stroškovno mesto:"), QStringLiteral("@n_4"),
            QStringLiteral("Stroškovno mesto šifra"), costCentreCodeList(), CodeEntry::ByName)));
    } else if (shell::globals().UPORABASTRM != 0) {
        fields.push_back(checkField(partnerkey::Summary, QStringLiteral("  Samo sumarno STRM"), 0));
    }
    return fields;
}

using PartnerListHolder = TurnoverListHolder;

OptionWindowDeclaration partnerWindow(bool costCentreWindow)
{
    // Copied as the window starts: a later change of the settings reaches the next window.
    const bool inUse = shell::globals().UPORABASTRM != 0;
    QString salesType = shell::globals().VRSTAPRODAJEVP.clipped();
    return {
        .procedure = costCentreWindow ? kOknoPrometIzbraniSTRM : kOknoPrometIzbraniPartner,
        .title = costCentreWindow ? QStringLiteral(" PREGLED IN IZPIS IZDAJE - STRM")
                                  : QStringLiteral(" PREGLEDI IN IZPISI PROMETA - PARTNER"),
        .fields = partnerFields(costCentreWindow),
        .startCaption = costCentreWindow ? QStringLiteral("Priprava na izpis  [F5]")
                                         : QStringLiteral("Priprava na izpis in Excel  [F5]"),
        .cancelCaption = QStringLiteral("Prekliči - izhod"),
        .run = OptionRun::KeepsOpen,
        .instead =
            [costCentreWindow, inUse, salesType](WindowContext& context) {
                OptionWindow* window = context.window ? context.window->findChild<OptionWindow*>() : nullptr;
                if (window && !turnoverWarehouseChosen(*window))
                    return;
                preparePartnerAndShow(context, partnerOptionsOf(context.values, costCentreWindow, inUse, salesType));
            },
    };
}

}  // namespace

OptionWindowDeclaration oknoPrometIzbraniPartnerOptions()
{
    return partnerWindow(false);
}

OptionWindowDeclaration oknoPrometIzbraniSTRMOptions()
{
    return partnerWindow(true);
}

void preparePartnerAndShow(WindowContext& context, const PartnerTurnoverOptions& options)
{
    runTurnoverPreparation(
        context, kProcesPartnerPriprava, QStringLiteral("Priprava podatkov - partner"),
        [options](PassControl& control) { return preparePartnerTurnover(control, options); },
        [options, &context](QWidget* window, PassOutcome outcome) {
            if (outcome != PassOutcome::Completed)
                return;  // no list; a failure was shown by the file layer
            auto* held = new PartnerListHolder(browseTMPBLAGPartner(options), window);
            platform::ui::openList(held->declaration, context, platform::ui::Request::None, {});
        });
}

void installPartnerTurnoverWindows()
{
    installTurnoverWindow(kOknoPrometIzbraniPartner, oknoPrometIzbraniPartnerOptions);
    installTurnoverWindow(kOknoPrometIzbraniSTRM, oknoPrometIzbraniSTRMOptions);
}

}  // namespace reports
