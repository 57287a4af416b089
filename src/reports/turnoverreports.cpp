/*
 * Prints the turnover list grouped by representative or partner, with receipts and issues or
 * issues only, and supplies the list's buttons that start these reports and the ranking. A button
 * takes the options kept in the window's values and runs turnoverReport(), whose print function
 * reads the rows twice: once to collect the groups, then group by group to print them. The layouts
 * hold references to the file's record buffer and to one PrintState, so both are brought up to
 * date before a band is printed. The page top, headings, line, totals and criteria band are
 * separate builders that other reports can use too.
 */
#include "reports/turnoverreports.h"

#include <algorithm>
#include <set>

#include <QApplication>
#include <QPointer>
#include <QTableView>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/listframe.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "reports/turnoverrankingprint.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"
#include "shell/reportnames.h"

namespace reports {

using namespace platform::report;
using namespace shell::reportnames;

// Works out one row's printed figures. Prices are rounded first and the values come from the
// rounded prices, so a printed price times its quantity gives the printed value. With a price of
// 10, a discount of 15 and a quantity of 3, the price becomes 8.50 and the value 25.50.
TurnoverPrintValues TurnoverPrintValues::of(const Record& row, int pricePlaces)
{
    static const Decimal kHundredth = Decimal::fromScaled(1, 2);
    TurnoverPrintValues v;
    const Decimal discount = row.decimal(u"POPUSTIRABATI");
    const Decimal salesPrice = row.decimal(u"PRODAJNACENABREZDDV");
    const Decimal issued = row.decimal(u"KOLICINAIZDAJE");
    // The share of the price left after the discount: 15 percent off gives 85 × 0.01 = 0.85, and a
    // discount of 100 gives 0.
    const Decimal remains = (Decimal(100) - discount) * kHundredth;
    v.purchasePrice = (row.decimal(u"NABAVNACENA") * remains).rounded(pricePlaces);
    v.salesPrice = (salesPrice * remains).rounded(pricePlaces);
    v.purchaseValue = (v.purchasePrice * row.decimal(u"KOLICINAPREJEM")).rounded(2);
    v.salesValue = (v.salesPrice * issued).rounded(2);
    // Taken from the undiscounted price, not from the rounded one. At 2 places, 10 issued at 1.11
    // with 10 percent off give a discount of 1.11 and a value of 10.00, against 11.10 before the
    // discount, so the two need not add up to the cent.
    v.discountAmount = (issued * salesPrice * discount * kHundredth).rounded(pricePlaces);
    return v;
}

// The map key here must stay the same as in keptTurnoverOptions(), which reads the options back
// when a button is pressed.
void keepTurnoverOptions(QVariantMap& values, const TurnoverOptions& options)
{
    values[QStringLiteral("LOC:TurnoverOptions")] = QVariant::fromValue(options);
}

TurnoverOptions keptTurnoverOptions(const QVariantMap& values)
{
    // With nothing kept under the key, QVariant yields a default-constructed TurnoverOptions, not
    // an error.
    return values.value(QStringLiteral("LOC:TurnoverOptions")).value<TurnoverOptions>();
}

namespace {

const QString kByPartner = QStringLiteral("TEMPBLAG:POPARTNERJU");

// What tells the four reports apart. byRepresentative decides the number of places, the pictures
// and the Faktura column; issuesOnly picks the layout and makes the print loop skip rows marked N.
struct PrintSpec {
    QString procedure;
    QString title;
    QString printerTitle;
    bool byRepresentative;
    bool issuesOnly;
};

PrintSpec specOf(TurnoverPrint which)
{
    switch (which) {
    case TurnoverPrint::RepresentativesReceiptsAndIssues:
        return {QStringLiteral("IzpisVsiKomercPromet"), QStringLiteral("Promet za vse komercialiste"),
                QStringLiteral("Select Printer"), true, false};
    case TurnoverPrint::RepresentativesIssues:
        return {QStringLiteral("IzpisVsiKomercPrometIzdaja"),
                QStringLiteral("Promet za vse komercialiste - samo prodaja"), QStringLiteral("Select Printer"), true,
                true};
    case TurnoverPrint::PartnersReceiptsAndIssues:
        return {QStringLiteral("IzpisVsiPartnerjiPromet"), QStringLiteral("Promet za vse partnerje"),
                QStringLiteral("Izberi tiskalnik"), false, false};
    case TurnoverPrint::PartnersIssues:
        return {QStringLiteral("IzpisVsiPartnerjiPrometIzdaja"),
                QStringLiteral("Promet za vse partnerje - samo prodaja"), QStringLiteral("Izberi tiskalnik"), false,
                true};
    }
    // Reached only by a value outside the enumerators; the result has empty texts and both flags
    // false.
    return {};
}

// What the bands read while they print: the row's figures, its group and the group's name.
struct PrintState {
    // The layout's fields refer to these members directly, so the struct must stay where it is
    // until the report is finished. Changing a member changes what the next band prints.
    TurnoverPrintValues values;
    // The group of the layout is bound to this text: a new value at the next printed line closes
    // the group before it.
    QString group;  // the row's PARTNER text
    QString name;   // the representative's or partner's name
    // Read only by the closing criteria band, so they may stay empty while the rows print.
    QString criterion1, criterion2, criterion3;
};

// Returns a function that reads the decimal each time it is called. Only the reference is
// captured, so `d` must be a lasting object such as a PrintState member; a temporary would be gone
// by the time the band prints.
ItemValue decimalRef(const Decimal& d)
{
    return [&d] { return Value(d); };
}
// As decimalRef(), for a text: the QString must outlive the layout.
ItemValue textRef(const QString& t)
{
    return [&t] { return Value(t); };
}

constexpr double kAcross = 277;  // A4 across, between the margins
constexpr double kTurnoverLine = 4.5;

// Builds the layout with purchases and sales side by side. It is made once, before the first row
// is printed, and its fields follow `row` and `s` from then on, so neither may be a temporary.
ReportLayout receiptsAndIssuesLayout(const shell::FirmHeader& firm, const PrintSpec& spec, const TurnoverOptions& o,
                                     const Record& row, const PrintState& s)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> h = receiptsAndIssuesHeadings();
    // The invoice number's heading fills the gap from 79 to 92 that the common headings leave free
    // before the document number at 93. The detail field added below has the same position and
    // width.
    if (spec.byRepresentative)
        h.push_back(turnoverHeadings({{79, 35, 13, "Faktura", '>'}}).front());
    ReportLayout l = listReportFrame(turnoverPageTop(firm, spec.title, o.from, o.to), PageOrientation::Landscape, 7,
                                     std::move(h), 40);
    // The partners' report keeps its prices to 2 places, the representatives' to 4.
    const QString price = spec.byRepresentative ? QStringLiteral("@N-13`4B") : QStringLiteral("@N-15`2B");
    const QString money = QStringLiteral("@N-15.`2B");
    std::vector<ReportItem> detail = receiptsAndIssuesLine(row, s.values, price, price);
    if (spec.byRepresentative)
        detail.push_back(
            field(79, 0, 13, kTurnoverLine, fieldOf(row, QStringLiteral("ZALOGAKOLICINA")), QStringLiteral("@n_8"))
                .right());
    l.details = {band(QStringLiteral("Vrstica"), kTurnoverLine, std::move(detail))};
    // The writer is not called between two groups, so it can notice a change only when the next
    // group's first line is printed, and by then the state already holds the new group's name. The
    // footer therefore takes the name through lastValue() and the sums through total(), not
    // through plain fields.
    l.groups = {
        group(QStringLiteral("Skupina"), textRef(s.group))
            .withFooter(band(
                QStringLiteral("Vsota"), 8,
                {
                    line(0, 0.5, kAcross, 0.5),
                    text(23, 1.5, 16, kTurnoverLine, QStringLiteral("SKUPAJ:")).inFont(bold),
                    lastValue(40, 1.5, 90, kTurnoverLine, textRef(s.name),
                              spec.byRepresentative ? QStringLiteral("@s20") : QStringLiteral("@s40"))
                        .inFont(bold),
                    // The group's purchase sum in its own picture: a decimal point and commas.
                    total(167, 1.5, 23, kTurnoverLine, decimalRef(s.values.purchaseValue), QStringLiteral("@n-15.2B"))
                        .right()
                        .inFont(bold),
                    total(254, 1.5, 23, kTurnoverLine, decimalRef(s.values.salesValue), money).right().inFont(bold),
                    line(0, 7, kAcross, 7),
                }))};
    // The totals are asked for without quantities, so only the two money columns are summed.
    l.closing = {band(QStringLiteral("Skupaj"), 8, receiptsAndIssuesTotals(row, s.values, false))};
    l.title = spec.title;
    return l;
}

// Builds the layout for sales only: the price before and after the discount, the discount in
// percent and as an amount, and the value. As in the other layout, `row` and `s` are read at print
// time and must outlive it.
ReportLayout issuesLayout(const shell::FirmHeader& firm, const PrintSpec& spec, const TurnoverOptions& o,
                          const Record& row, const PrintState& s)
{
    const ReportFont bold{.bold = true};
    // The discount amount is in euros, as every amount of the program: its heading says
    // so in both reports (the tolar's "SIT" would name a currency it is not in).
    // clang-format off
    std::vector<ReportItem> h = turnoverHeadings({
        {0, 30, 30, "I Z D A J A"}, {95, 30, 46, "D O K U M E N T   IZDAJE", '|'}, {0, 35, 10, "Enota", '>'},
        {11, 35, 22, "EAN koda"}, {34, 35, 60, "Naziv izdelka"}, {110, 35, 14, "Številka", '>'}, {125, 35, 16, "Datum"},
        {142, 35, 20, "Količina", '>'}, {209, 35, 36, "Popust     [%  in  EUR]", '|'}, {246, 35, 31, "Znesek", '>'},
    });
    // The representatives' price heading takes two rows because the extra invoice column has its
    // own heading beside it. The partners' heading fits on one row.
    const std::vector<ReportItem> more = spec.byRepresentative
        ? turnoverHeadings({{163, 30, 45, "Prodajna cena ", '|'}, {163, 35, 45, "brez in s popustom", '|'},
                            {95, 35, 14, "Faktura", '>'}})
        : turnoverHeadings({{163, 35, 45, "Prod. cena brez in s popustom", '|'}});
    // clang-format on
    h.insert(h.end(), more.begin(), more.end());
    ReportLayout l = listReportFrame(turnoverPageTop(firm, spec.title, o.from, o.to), PageOrientation::Landscape, 7,
                                     std::move(h), 40);
    // The pictures show 4 places for representatives and 2 for partners, the same counts
    // printTurnover() passes to TurnoverPrintValues::of(). Change both together, or figures are
    // rounded to one precision and shown in another.
    const QString price = spec.byRepresentative ? QStringLiteral("@N-12`4B") : QStringLiteral("@N-14`2B");
    const QString discount = spec.byRepresentative ? QStringLiteral("@n-12`4B") : QStringLiteral("@n-14`2B");
    const QString money = QStringLiteral("@N-15.`2B");
    std::vector<ReportItem> detail = {
        field(0, 0, 10, kTurnoverLine, fieldOf(row, QStringLiteral("ENOTA")), QStringLiteral("@n4")).right(),
        field(11, 0, 22, kTurnoverLine, fieldOf(row, QStringLiteral("EAN")), QStringLiteral("@S13B")),
        field(34, 0, 60, kTurnoverLine, fieldOf(row, QStringLiteral("KRATEKNAZIV")), QStringLiteral("@s40")),
        field(110, 0, 14, kTurnoverLine, fieldOf(row, QStringLiteral("STEVILKADOKUMENTA")), QStringLiteral("@n_8"))
            .right(),
        field(125, 0, 16, kTurnoverLine, fieldOf(row, QStringLiteral("DATUMDOKUMENTA")),
              spec.byRepresentative ? QStringLiteral("@d5.b") : QStringLiteral("@d6.b")),
        field(142, 0, 20, kTurnoverLine, fieldOf(row, QStringLiteral("KOLICINAIZDAJE")), QStringLiteral("@n-13`3B"))
            .right(),
        field(163, 0, 22, kTurnoverLine, fieldOf(row, QStringLiteral("PRODAJNACENABREZDDV")), price).right(),
        field(186, 0, 22, kTurnoverLine, decimalRef(s.values.salesPrice), price).right(),
        field(209, 0, 13, kTurnoverLine, fieldOf(row, QStringLiteral("POPUSTIRABATI")), QStringLiteral("@N-8`2B"))
            .right(),
        field(223, 0, 22, kTurnoverLine, decimalRef(s.values.discountAmount), discount).right(),
        field(246, 0, 31, kTurnoverLine, decimalRef(s.values.salesValue), money).right(),
    };
    if (spec.byRepresentative)
        detail.push_back(
            field(95, 0, 14, kTurnoverLine, fieldOf(row, QStringLiteral("ZALOGAKOLICINA")), QStringLiteral("@n_8"))
                .right());
    l.details = {band(QStringLiteral("Vrstica"), kTurnoverLine, std::move(detail))};
    // The group's discount sum shows as many places as its lines do; the grand total below uses 2
    // in both reports.
    const QString discountSum = spec.byRepresentative ? QStringLiteral("@n-16`4") : QStringLiteral("@n-16`2");
    l.groups = {
        group(QStringLiteral("Skupina"), textRef(s.group))
            .withFooter(
                band(QStringLiteral("Vsota"), 7,
                     {
                         line(0, 0.5, kAcross, 0.5),
                         text(34, 1.5, 22, kTurnoverLine, QStringLiteral("S K U P A J :")).inFont(bold),
                         lastValue(56, 1.5, 90, kTurnoverLine, textRef(s.name),
                                   spec.byRepresentative ? QStringLiteral("@s30") : QStringLiteral("@s40"))
                             .inFont(bold),
                         total(216, 1.5, 29, kTurnoverLine, decimalRef(s.values.discountAmount), discountSum)
                             .right()
                             .inFont(bold),
                         total(246, 1.5, 31, kTurnoverLine, decimalRef(s.values.salesValue), QStringLiteral("@N-15.`2"))
                             .right()
                             .inFont(bold),
                     }))};
    l.closing = {band(
        QStringLiteral("Skupaj"), 8,
        {
            line(0, 1, kAcross, 1),
            text(34, 2, 30, 5, QStringLiteral("S K U P A J :")).inFont(bold),
            total(216, 2, 29, 5, decimalRef(s.values.discountAmount), QStringLiteral("@n-16`2")).right().inFont(bold),
            total(246, 2, 31, 5, decimalRef(s.values.salesValue), money).right().inFont(bold),
        })};
    l.title = spec.title;
    return l;
}

// The name a group prints under: the representative's (his text, or by his code) or
// the partner's; empty when the code names nobody.
QString groupName(DataContext& data, bool byRepresentative, Attribution attribution, const QString& group)
{
    // Under this attribution the rows carry the representative's name itself, so there is no code
    // to look up.
    if (byRepresentative && attribution == Attribution::IssuedBy)
        return group;
    // Otherwise the text holds a code, which is looked up in the representatives' or the partners'
    // file according to the report.
    const std::int64_t code = codeNumber(group);
    const auto found = byRepresentative ? shell::readAside(*data.file(u"SFPRODAJ"), u"SFPRODAJ:SIFRAKLJUC",
                                                           [code](Record& r) { r.setInteger(u"SIFRA", code); })
                                        : shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                                           [code](Record& r) { r.setInteger(u"SIFRA", code); });
    return found ? platform::clipped(found->text(byRepresentative ? u"IME" : u"NAZIV")) : QString();
}

// Prints the report in two readings of the same file. The first gathers the distinct PARTNER
// texts, because the groups may have to print in another order than the key's; the second fetches
// each group's rows by key range. A cancelled or failed first reading returns before begin(), so
// no output has been started by then.
PassOutcome printTurnover(ReportControl& control, const PrintSpec& spec, const TurnoverOptions& o,
                          const shell::FirmHeader& firm)
{
    // The groups: the rows' texts as written, codes in numeric order.
    TurnoverPrintRows rows(control);
    std::vector<QString> groups;
    // The set only tells whether a text has been met; the vector keeps the order in which the
    // texts first appear.
    std::set<QString> seen;
    if (const PassOutcome read = rows.readAll(kByPartner,
                                              [&](const Record& r) {
                                                  // The text is clipped here exactly as in the
                                                  // comparison of the second reading. If the two
                                                  // differed, a group could fail to find its own rows.
                                                  QString text = platform::clipped(r.text(u"PARTNER"));
                                                  if (seen.insert(text).second)
                                                      groups.push_back(std::move(text));
                                              });
        read != PassOutcome::Completed)
        return read;
    DataContext& data = control.data();
    FileAccess& work = rows.file();
    const bool byCode = !spec.byRepresentative || o.attribution == Attribution::MadeBy;
    // The key orders codes as text, which puts 10 before 9; sorting by number puts 9 first. Names
    // are left in the order of the key, and texts with equal numbers keep the order in which they
    // were read.
    if (byCode)
        std::stable_sort(groups.begin(), groups.end(),
                         [](const QString& a, const QString& b) { return codeNumber(a) < codeNumber(b); });

    PrintState state;
    // A reference to the file's own buffer: each next() below changes what the layout's fields
    // will print.
    const Record& row = work.record();
    ReportLayout layout =
        spec.issuesOnly ? issuesLayout(firm, spec, o, row, state) : receiptsAndIssuesLayout(firm, spec, o, row, state);
    // The band keeps references to the three criteria, so it can be added now, although they are
    // filled in only after the last row.
    layout.closing.push_back(turnoverCriteriaBand(state.criterion1, state.criterion2, state.criterion3,
                                                  QStringLiteral("OPOMBA: vse cene in zneski so brez DDV")));
    ReportWriter& writer = control.begin(std::move(layout));
    for (const QString& g : groups) {
        state.group = g;
        state.name = groupName(data, spec.byRepresentative, o.attribution, g);
        // The range takes its value from the record buffer, which is cleared first so that nothing
        // of the previous group's last row remains in it.
        work.record().clear();
        work.record().setText(u"PARTNER", g);
        Status s = work.setRange(kByPartner, 1);  // the key ignores letter case: the text is tested below
        while (s == Status::Ok && (s = work.next()) == Status::Ok) {
            if (control.cancelled())
                return PassOutcome::Cancelled;
            // If Novak and NOVAK are two groups, the range of each returns the rows of both. This
            // test leaves every row to the group that spells the text the same way, so none is
            // printed twice.
            if (platform::clipped(row.text(u"PARTNER")) != g)
                continue;
            // Counted after the text test, so that a row met in two ranges counts once, and before
            // the N test, so that rows left out of the print still move the progress to its end.
            rows.counted();
            // A group whose rows are all marked N reaches no print() call, so it gets neither
            // lines nor a footer.
            if (spec.issuesOnly && platform::clipped(row.text(u"NABAVAIZDAJA")) == u"N")
                continue;
            // Has to come before print(), since the bands read the figures from the state.
            state.values = TurnoverPrintValues::of(row, spec.byRepresentative ? 4 : 2);
            writer.print(u"Vrstica");
        }
        // NotFound is the normal end of a group's range. With another status the report stops as
        // failed, without going on to the next group.
        if (s != Status::NotFound)
            return PassOutcome::Failed;
    }
    // Set before finish(), the last moment at which the closing bands can still pick them up.
    state.criterion1 = productCriterion(data, QStringLiteral("Od izdelka: "), o.firstCode);
    state.criterion2 = productCriterion(data, QStringLiteral("Do izdelka: "), o.lastCode);
    if (spec.byRepresentative && o.invoiced)
        state.criterion3 = QStringLiteral("Fakturiran promet: dobavnice računov obdobja iz vseh skladišč");
    writer.finish();
    return PassOutcome::Completed;
}

}  // namespace

// A failed open is only remembered here; readAll() reports it as Failed. Since opened_ is
// initialised from work_, the class has to declare work_ before it.
TurnoverPrintRows::TurnoverPrintRows(ReportControl& control)
    : control_(control), work_(*control.data().file(kTurnoverFile)), opened_(work_.open() == Status::Ok)
{
    if (opened_)
        count_ = work_.records().value_or(0);
}

TurnoverPrintRows::~TurnoverPrintRows()
{
    // Closes the file on every way out of the caller, including an early return on cancel, and
    // only if the open succeeded. The object must therefore live until the last row has been
    // printed.
    if (opened_)
        (void)work_.close();  // only read
}

// Hands each row to `take` in the order of `key`. The record passed is the file's buffer, filled
// anew for the next row, so `take` has to copy whatever it wants to keep.
PassOutcome TurnoverPrintRows::readAll(QStringView key, const std::function<void(const Record&)>& take)
{
    if (!opened_)
        return PassOutcome::Failed;
    Status s = work_.setToStart(key);
    while (s == Status::Ok && (s = work_.next()) == Status::Ok) {
        if (control_.cancelled())
            return PassOutcome::Cancelled;
        take(work_.record());
        counted();
    }
    // Running out of rows is success, and an empty file completes without a call to `take`.
    return s == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
}

void TurnoverPrintRows::counted()
{
    // The whole is twice the row count because the rows are gone through twice: with 500 rows,
    // readAll() ends at 500 of 1000 and the caller's own counted() calls make up the rest.
    control_.progress(++done_, 2 * count_);
}

// Puts the period under the firm's header. The four items adjoin without a gap, at 0, 28, 48 and
// 54, so widening one means moving those after it. The dates are constants of the report, not read
// from a row.
std::vector<ReportItem> turnoverPageTop(const shell::FirmHeader& firm, const QString& title, platform::DayNumber from,
                                        platform::DayNumber to)
{
    std::vector<ReportItem> top = shell::firmHeaderItems(firm, title);
    top.push_back(text(0, 23, 28, 5, QStringLiteral("Izbrano obdobje:")));
    top.push_back(field(28, 23, 20, 5, constantValue(std::int64_t{from}), QStringLiteral("@D06.B")));
    top.push_back(text(48, 23, 6, 5, QStringLiteral(" do ")));
    top.push_back(field(54, 23, 20, 5, constantValue(std::int64_t{to}), QStringLiteral("@D06.B")));
    return top;
}

std::vector<ReportItem> turnoverHeadings(std::initializer_list<TurnoverHeading> headings)
{
    std::vector<ReportItem> items;
    for (const TurnoverHeading& h : headings) {
        // The heading texts are plain char strings with letters such as Š and č in them, so they
        // are decoded as UTF-8.
        ReportItem i = text(h.x, h.y, h.width, 4, QString::fromUtf8(h.text)).inFont(ReportFont{.bold = true});
        // '>' aligns to the right and '|' centres; anything else leaves the heading as text()
        // makes it.
        items.push_back(h.align == '>' ? std::move(i).right() : h.align == '|' ? std::move(i).centred() : std::move(i));
    }
    return items;
}

// Positions and widths match the fields of receiptsAndIssuesLine() column by column, so a column
// has to be moved in both. The document heading spans 79 to 122, which also covers the free space
// left for an invoice column.
std::vector<ReportItem> receiptsAndIssuesHeadings()
{
    // clang-format off
    return turnoverHeadings({
        {79, 30, 43, "D O K U M E N T", '|'}, {123, 30, 67, "N A B A V A", '|'}, {191, 30, 86, "I Z D A J A", '|'},
        {0, 35, 22, "EAN koda"}, {23, 35, 55, "Naziv izdelka"}, {93, 35, 13, "Številka", '>'}, {107, 35, 15, "Datum"},
        {123, 35, 18, "Količina", '>'}, {142, 35, 24, "Nabavna cena", '>'}, {167, 35, 23, "Znesek", '>'},
        {191, 35, 18, "Količina", '>'}, {210, 35, 24, "Prodajna cena", '>'}, {235, 35, 18, "Popust [%]", '>'},
        {254, 35, 23, "Znesek", '>'},
    });
    // clang-format on
}

// The price pictures are parameters because the reports show different numbers of places. The
// fields keep references to `row` and `v`, which must last as long as the items are printed from.
std::vector<ReportItem> receiptsAndIssuesLine(const Record& row, const TurnoverPrintValues& v,
                                              const QString& purchasePrice, const QString& salesPrice)
{
    return {
        field(0, 0, 22, kTurnoverLine, fieldOf(row, QStringLiteral("EAN")), QStringLiteral("@S13B")),
        field(23, 0, 55, kTurnoverLine, fieldOf(row, QStringLiteral("KRATEKNAZIV")), QStringLiteral("@s40")),
        field(93, 0, 13, kTurnoverLine, fieldOf(row, QStringLiteral("STEVILKADOKUMENTA")), QStringLiteral("@n_8"))
            .right(),
        field(107, 0, 15, kTurnoverLine, fieldOf(row, QStringLiteral("DATUMDOKUMENTA")), QStringLiteral("@d5.b")),
        field(123, 0, 18, kTurnoverLine, fieldOf(row, QStringLiteral("KOLICINAPREJEM")), QStringLiteral("@n-13`3B"))
            .right(),
        field(142, 0, 24, kTurnoverLine, decimalRef(v.purchasePrice), purchasePrice).right(),
        field(167, 0, 23, kTurnoverLine, decimalRef(v.purchaseValue), QStringLiteral("@n-15`2B")).right(),
        field(191, 0, 18, kTurnoverLine, fieldOf(row, QStringLiteral("KOLICINAIZDAJE")), QStringLiteral("@n-13`3B"))
            .right(),
        field(210, 0, 24, kTurnoverLine, decimalRef(v.salesPrice), salesPrice).right(),
        field(235, 0, 18, kTurnoverLine, fieldOf(row, QStringLiteral("POPUSTIRABATI")), QStringLiteral("@N-8`2B"))
            .right(),
        field(254, 0, 23, kTurnoverLine, decimalRef(v.salesValue), QStringLiteral("@N-15.`2B")).right(),
    };
}

// The sums stand under their columns of receiptsAndIssuesLine(), with the same positions and
// widths. `row` is used only for the quantities, but `v` is always read, at print time.
std::vector<ReportItem> receiptsAndIssuesTotals(const Record& row, const TurnoverPrintValues& v, bool quantities)
{
    const ReportFont bold{.bold = true};
    const QString money = QStringLiteral("@N-15.`2B");
    std::vector<ReportItem> items = {
        line(0, 1, kAcross, 1),
        text(23, 2, 30, 5, QStringLiteral("S K U P A J :")).inFont(bold),
    };
    // Quantities are added between the money sums, so the items stay in order from left to right.
    if (quantities)
        items.push_back(
            total(123, 2, 18, 5, fieldOf(row, QStringLiteral("KOLICINAPREJEM")), QStringLiteral("@N-15.`3B"))
                .right()
                .inFont(bold));
    items.push_back(total(167, 2, 23, 5, decimalRef(v.purchaseValue), money).right().inFont(bold));
    if (quantities)
        items.push_back(total(191, 2, 18, 5, fieldOf(row, QStringLiteral("KOLICINAIZDAJE")), QStringLiteral("@n-13`3B"))
                            .right()
                            .inFont(bold));
    items.push_back(total(254, 2, 23, 5, decimalRef(v.salesValue), money).right().inFont(bold));
    return items;
}

// The three criteria are read when the band prints, so the caller may fill them after building it
// but must keep them alive. Whether there is a note is decided here, once; at 24 with a height of
// 5 it still fits the band's 30.
Band turnoverCriteriaBand(const QString& first, const QString& second, const QString& third, const QString& note)
{
    const ReportFont bold{.bold = true};
    std::vector<ReportItem> items = {
        line(0, 2, kAcross, 2),
        text(0, 3, 60, 5, QStringLiteral("Kriteriji izpisa:")).inFont(bold),
        field(0, 8, kAcross, 5, textRef(first), QStringLiteral("@s100")),
        field(0, 13, kAcross, 5, textRef(second), QStringLiteral("@s100")),
        field(0, 18, kAcross, 5, textRef(third), QStringLiteral("@s100")),
    };
    if (!note.isEmpty())
        items.push_back(text(0, 24, kAcross, 5, note));
    return band(QStringLiteral("Kriteriji"), 30, std::move(items));
}

ReportProcedure turnoverReport(TurnoverPrint which, const TurnoverOptions& options)
{
    const PrintSpec spec = specOf(which);
    ReportProcedure r;
    r.procedure = spec.procedure;
    r.printerTitle = spec.printerTitle;
    // The spec and the options are captured by value, and the firm's header is read now, not at
    // printing. The procedure can thus outlive the call that made it.
    r.print = [spec, options, firm = shell::FirmHeader::fromGlobals()](ReportControl& control) {
        return printTurnover(control, spec, options, firm);
    };
    r.workFiles = RunWorkFiles::Window;  // the list's rows
    r.reads = PassReads::OneState;
    return r;
}

// Wraps `start` as a list action that returns the keyboard focus to the list's table when `start`
// reports that it is done.
std::function<void(platform::ui::ListController&)> turnoverListAction(
    std::function<void(platform::ui::WindowContext&, platform::ui::Continuation)> start)
{
    return [start = std::move(start)](platform::ui::ListController& list) {
        QPointer<QWidget> focus;
        // The action is given only the controller, so the view is found by comparing controller
        // addresses across the application's widgets. With no matching view, `focus` stays null
        // and nothing is focused afterwards.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* view = qobject_cast<platform::ui::ListView*>(w); view && &view->controller() == &list)
                focus = view->table();
        // The table may be destroyed while the report runs; the QPointer is then null and the
        // focus is left alone. The response itself makes no difference.
        start(list.context(), [focus](platform::ui::Response) {
            if (focus)
                focus->setFocus();
        });
    };
}

std::vector<platform::ui::ListExtraButton> turnoverListButtons(TurnoverSource source)
{
    // Every source other than AllPartners gets the representatives' reports and ranking.
    const bool byRepresentative = source != TurnoverSource::AllPartners;
    // Runs `start` with the list's options.
    auto run = [](std::function<void(platform::ui::WindowContext&, const TurnoverOptions&, platform::ui::Continuation)>
                      start) {
        // The options are looked up when the button is pressed, not when it is made, so the report
        // uses those the window holds at that moment. The helpers are captured by value because
        // the actions outlive this function.
        return turnoverListAction(
            [start = std::move(start)](platform::ui::WindowContext& context, platform::ui::Continuation done) {
                start(context, keptTurnoverOptions(context.values), std::move(done));
            });
    };
    auto report = [run](TurnoverPrint which) {
        return run(
            [which](platform::ui::WindowContext& context, const TurnoverOptions& o, platform::ui::Continuation done) {
                // Its progress window opens at the default place and keeps none.
                runReport(context, {}, turnoverReport(which, o), std::move(done));
            });
    };
    const RankingOf of = byRepresentative ? RankingOf::Representatives : RankingOf::Partners;
    // The three buttons start the receipts and issues report, the issues report and the ranking.
    // The captions name their keys, so a changed key needs its caption changed too.
    return {
        {.caption = byRepresentative ? QStringLiteral("Nabava/izdaja  [F5]") : QStringLiteral("  Nabava/izdaja  [F5]"),
         .action = report(byRepresentative ? TurnoverPrint::RepresentativesReceiptsAndIssues
                                           : TurnoverPrint::PartnersReceiptsAndIssues),
         .key = Qt::Key_F5},
        {.caption = byRepresentative ? QStringLiteral("Izdaja  [F7]") : QStringLiteral("   Izdaja  [F7]"),
         .action = report(byRepresentative ? TurnoverPrint::RepresentativesIssues : TurnoverPrint::PartnersIssues),
         .key = Qt::Key_F7},
        {.caption = byRepresentative ? QStringLiteral("Lestvica  [F8]") : QStringLiteral(" Lestvica  [F8]"),
         .action = run([of](platform::ui::WindowContext& context, const TurnoverOptions& o,
                            platform::ui::Continuation done) { runTurnoverRanking(context, of, o, std::move(done)); }),
         .key = Qt::Key_F8},
    };
}

}  // namespace reports
