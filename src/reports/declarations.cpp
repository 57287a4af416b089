/*
 * Prints two declarations on the origin of the goods of one invoice. For the first, a preparation
 * collects the different tariff codes of the invoice's products into the work file, and the print
 * goes over those rows and adds each tariff's name. The second has no preparation: it reads the
 * invoice lines while printing and looks up the origin of each product. Both find their invoice
 * through the call in the run's values and take the titles from the option window. The company
 * header and the signatory are fixed when the report is made and carried along with it.
 */
#include "reports/declarations.h"

#include <set>

#include "invoices/invoicelistactions.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/report/listframe.h"
#include "reports/salesreportkeys.h"
#include "reports/salesrows.h"
#include "shell/firmheader.h"
#include "shell/recordlookup.h"

namespace reports {

using namespace platform::report;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;
using platform::data::Value;

namespace {

// Both option windows bear this title; they differ in their procedure, their proposed titles and
// their report.
const QString kTitleOption = QStringLiteral("  IZPIS KRATKOROČNE IZJAVE");
const QString kTip = QStringLiteral("Spodnja vrstica izpisa 1");

// What the declarations print besides the data: copied from the settings when the
// report is made (a worker never reads the globals).
struct Signing {
    shell::FirmHeader firm;
    QString place;      // KrajIzdajeDokumenta
    QString signatory;  // GLO:PODPISNIK
    QString title;      // GLO:TITULAPODPISNIKA

    // Called in the capture of each report's print step, so one run signs with one set of settings
    // even if they are changed meanwhile.
    static Signing fromGlobals()
    {
        const shell::Globals& g = shell::globals();
        return {shell::FirmHeader::fromGlobals(), g.KrajIzdajeDokumenta, g.PODPISNIK, g.TITULAPODPISNIKA};
    }
};

// Values that carry no call give a default one instead of an error, so the passes below need no
// check of their own.
invoices::ReportsMenuCall callOf(const QVariantMap& values)
{
    return invoices::ReportsMenuCall::from(values).value_or(invoices::ReportsMenuCall{});
}

// Reads the invoice's lines in order and calls `each` with the line record; false on
// a read error (shown by the file layer).
template <class Each>
PassOutcome forEachLine(PassControl& control, const invoices::InvoiceId& id, Each each)
{
    // The file is opened here and closed on each way out after that: cancelled, stopped by `each`,
    // or read to the end.
    FileAccess& lines = *control.data().file(u"RACPROME");
    if (lines.open() != Status::Ok)
        return PassOutcome::Failed;
    // The record is cleared and given the invoice's key values before setRange, because the range
    // is taken from what the record holds. Set later, or without the clearing, it would rest on
    // values of an earlier use.
    lines.record().clear();
    id.setInto(lines.record());
    Status s = lines.setRange(u"RACPROME:STEVILKAKLJUC", 4);
    // Serves the progress alone: a count that cannot be had becomes 0, and the loop still runs
    // until the file reports its end.
    const qint64 total = lines.records().value_or(0);
    qint64 done = 0;
    // The status of setRange is tested first, so a range that failed is never read. The loop ends
    // at the first status other than Ok.
    while (s == Status::Ok && (s = lines.next()) == Status::Ok) {
        if (control.cancelled()) {
            (void)lines.close();
            return PassOutcome::Cancelled;
        }
        // `each` ends the pass as failed by returning false; to leave a line out it returns true.
        if (!each(lines.record())) {
            (void)lines.close();
            return PassOutcome::Failed;
        }
        control.progress(++done, std::max(total, done));
    }
    (void)lines.close();
    // NotFound is the regular end of the range, so an invoice without lines completes too. Another
    // status at this point means the reading broke off.
    return s == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;
}

std::optional<Record> product(DataContext& data, const QString& ean)
{
    return shell::readAside(*data.file(u"ARTIKLI"), u"ARTIKLI:SIFRAKLJUC",
                            [&ean](Record& r) { r.setText(u"EAN", ean); });
}

// A record that was not found reads as empty text, so lookups can be chained without a test at
// each step.
QString textOf(const std::optional<Record>& r, QStringView field)
{
    return r ? platform::clipped(r->text(field)) : QString();
}

// --- ProcesIzjava -------------------------------------------------------------------------

PassOutcome prepareTariffs(PassControl& control)
{
    DataContext& data = control.data();
    const invoices::ReportsMenuCall call = callOf(control.values());
    FileAccess& work = *data.file(kWorkFile);
    if (work.open() != Status::Ok)  // before the first read: a pass reads one state
        return PassOutcome::Failed;
    // The set drops repeated codes and keeps the rest in order: lines with 8471, 3926 and 8471
    // give two rows, 3926 and 8471. A product that is not found, or has no tariff, adds the empty
    // code once.
    std::set<QString> tariffs;
    const PassOutcome read = forEachLine(control, call.invoice(), [&](const Record& line) {
        tariffs.insert(textOf(product(data, line.text(u"EAN")), u"TARIFNASTEVILKA"));
        return true;
    });
    // Leaves before the work file is emptied, so a cancelled or failed reading does not touch the
    // rows already there.
    if (read != PassOutcome::Completed) {
        (void)work.close();
        return read;
    }
    // Begun after the reading, so it spans only the emptying and the inserts.
    DataContext::Transaction batch(data);
    bool ok = work.emptyFile() == Status::Ok;
    for (auto t = tariffs.begin(); ok && t != tariffs.end(); ++t) {
        work.record().clear();
        work.record().setText(u"SIFRA1", *t);
        // The first failed insert shows its message and ends the loop through `ok`.
        if (work.add() != Status::Ok) {
            platform::data::showFileMessage(platform::data::FileMessage::InsertError,
                                            {work.name(), work.lastError().errorText(), {}, {}});
            ok = false;
        }
    }
    // The commit is reached only when the emptying and each insert succeeded, so a part of the
    // tariffs is not committed.
    ok = ok && batch.commit();
    (void)work.close();
    return ok ? PassOutcome::Completed : PassOutcome::Failed;
}

// --- the reports --------------------------------------------------------------------------

std::vector<ReportItem> closingItems(double top, const QString& placeDate, const QString& person)
{
    return {field(0, top, 90, 5, constantValue(placeDate), QStringLiteral("@s35")),
            field(110, top, 80, 5, constantValue(person), QStringLiteral("@s50"))};
}

// The declaration's title as its options leave it, or the one they propose when left empty.
QString titleOr(const QVariantMap& values, const QString& proposal)
{
    // A title of blanks alone counts as empty. Trimming is for the test only; a real title is
    // returned as it was typed.
    const QString title = values.value(key::NazivIzpisa).toString();
    return title.trimmed().isEmpty() ? proposal : title;
}

PassOutcome printDeclaration(ReportControl& control, const Signing& signing)
{
    DataContext& data = control.data();
    const QVariantMap& values = control.values();
    const invoices::ReportsMenuCall call = callOf(values);
    const auto customer = shell::readAside(*data.file(u"SFPARTN"), u"SFPARTN:SIFRAKLJUC",
                                           [&call](Record& r) { r.setInteger(u"SIFRA", call.sifraStranke); });
    // The row step at the end fills these two and the fields of the band "Tarifa" read them by
    // reference, so they stand outside both lambdas.
    QString tariff;
    QString tariffName;
    return printWorkRows(
        control, kWorkKey, u"Tarifa",
        [&] {
            const ReportFont bold{.bold = true};
            std::vector<ReportItem> top =
                shell::firmHeaderItems(signing.firm, values.value(key::NazivIzpisa).toString());
            top.push_back(field(0, 23, 190, 6, constantValue(values.value(key::NazivIzpisaII).toString()),
                                QStringLiteral("@s100"))
                              .inFont({.points = 11, .bold = true}));
            top.push_back(text(0, 31, 100, 5, QStringLiteral("Blago, ki smo ga dobavili podjetju:")));
            // The customer's four lines stand at 36, 41, 46 and 51, so the last ends at 56, just
            // above the headings at 58. A fifth line would run into them. A customer that was not
            // found leaves the lines empty in the same places.
            double y = 36;
            for (const auto& [name, picture] : {std::pair{u"NAZIV", "@s40"}, std::pair{u"NAZIV2", "@s40"},
                                                std::pair{u"NASLOV2", "@s40"}, std::pair{u"KRAJ", "@s30"}}) {
                top.push_back(field(0, y, 100, 5, constantValue(textOf(customer, name)), QString::fromLatin1(picture)));
                y += 5;
            }
            ReportLayout l = listReportFrame(std::move(top), PageOrientation::Portrait, 9,
                                             {text(0, 58, 50, 5, QStringLiteral("Tarifna številka")).inFont(bold),
                                              text(55, 58, 100, 5, QStringLiteral("Opis")).inFont(bold)},
                                             64);
            l.details = {
                band(QStringLiteral("Tarifa"), 5,
                     {field(
                          0, 0, 50, 5, [&tariff] { return Value{tariff}; }, QStringLiteral("@s20")),
                      field(
                          55, 0, 100, 5, [&tariffName] { return Value{tariffName}; }, QStringLiteral("@s30"))})};
            l.closing = {band(QStringLiteral("Podpis"), 20,
                              closingItems(10, placeAndDateLine(signing.place, call.datumRacuna),
                                           signatoryLine(signing.signatory, signing.title)))};
            // The proposed title goes into the layout's title; the heading at the top is given the
            // option as it was left.
            l.title = titleOr(values, QStringLiteral("IZJAVA"));
            return l;
        },
        [&](const Record& row) {
            // The code is set first because the lookup after it searches by this variable. Both
            // texts are set anew for each row, so a code not in SFTARIFE prints with a blank name
            // and not with the name of the row before.
            tariff = platform::clipped(row.text(u"SIFRA1"));
            tariffName = textOf(shell::readAside(*data.file(u"SFTARIFE"), u"SFTARIFE:PO_SIFRI",
                                                 [&tariff](Record& r) { r.setText(u"SIFRA", tariff); }),
                                u"NAZIV");
        });
}

PassOutcome printShortTerm(ReportControl& control, const Signing& signing)
{
    DataContext& data = control.data();
    const QVariantMap& values = control.values();
    const invoices::ReportsMenuCall call = callOf(values);
    const QString statement =
        QStringLiteral("Spodaj podpisani izjavljam, da ima blago, navedeno na računu številka: ") +
        QString::number(call.stevilkaDokumenta) + QStringLiteral(", status blaga s poreklom iz:");
    // No title and no column headings go into the frame, because this declaration prints its
    // titles in a band of its own.
    ReportLayout l = listReportFrame(shell::firmHeaderItems(signing.firm, QString()), PageOrientation::Portrait, 9,
                                     {}, 24);
    l.title = titleOr(values, QStringLiteral("KRATKOROČNA IZJAVA"));
    // Filled for each invoice line before its band is printed; the fields of "Pozicija" read them
    // by reference at that moment.
    QString position;
    QString origin;
    QString eu;
    l.details = {
        band(QStringLiteral("Naslov"), 24,
             {field(0, 2, 190, 6, constantValue(values.value(key::NazivIzpisa).toString()), QStringLiteral("@s100"))
                  .inFont({.points = 11, .bold = true}),
              field(0, 8, 190, 6, constantValue(values.value(key::NazivIzpisaII).toString()),
                    QStringLiteral("@s100"))
                  .inFont({.points = 11, .bold = true}),
              field(0, 16, 190, 5, constantValue(statement), QStringLiteral("@s120"))}),
        band(QStringLiteral("Pozicija"), 5,
             {field(0, 0, 40, 5, [&position] { return Value{position}; }, QStringLiteral("@s20")),
              field(45, 0, 80, 5, [&origin] { return Value{origin}; }, QStringLiteral("@s30")),
              field(130, 0, 10, 5, [&eu] { return Value{eu}; }, QStringLiteral("@s2"))}),
    };
    std::vector<ReportItem> closing = {
        text(0, 4, 190, 5,
             QStringLiteral("In zadostuje pravilom o poreklu za namene preferencialne trgovine z EU - Švica - "
                            "Liechenstein - Islandija - Norveška - Poljska")),
        text(0, 9, 190, 5,
             QStringLiteral("Madžarska - Češka - Slovaška - Romunija - Bolgarija - Litva - Latvija - Estonija - San "
                            "Marino - Andora - Hrvaška - Izrael - Turčija.")),
        text(0, 16, 190, 5,
             QStringLiteral("Zavezujem se, da bom carinskim organom priložil vsa dodatna dokazila, ki jih bodo "
                            "zahtevali.")),
    };
    // Place, date and signatory stand at 28 and are 5 high, so they end at 33 within the band's
    // 36. A longer text above them has to keep clear of 28.
    for (ReportItem& i : closingItems(28, placeAndDateLine(signing.place, call.datumRacuna),
                                      signatoryLine(signing.signatory, signing.title)))
        closing.push_back(std::move(i));
    l.closing = {band(QStringLiteral("Zakljucek"), 36, std::move(closing))};
    // The layout is handed over here, so every band must be complete by now and `l` is not used
    // again.
    ReportWriter& writer = control.begin(std::move(l));
    bool titled = false;  // this run's first-line mark
    const PassOutcome read = forEachLine(control, call.invoice(), [&](const Record& line) {
        // Printed at the first line, before its origin is looked at: the titles appear even when
        // that line, or each line, is left out below. An invoice without lines does not print this
        // band.
        if (!std::exchange(titled, true))
            writer.print(u"Naslov");
        // From the line's EAN to the product, from its origin code to the origin's record. If a
        // step finds nothing, the texts are empty; since that is not "D", the line is still
        // printed, with its origin blank.
        const QString originCode = textOf(product(data, line.text(u"EAN")), u"POREKLOIZDELKA");
        const auto o = shell::readAside(*data.file(u"SFPOREKL"), u"SFPOREKL:PO_SIFRI",
                                        [&originCode](Record& r) { r.setText(u"SIFRA", originCode); });
        if (textOf(o, u"IZVENEU") == u"D")
            return true;  // outside the EU: left out
        position = QStringLiteral("Pozicija ") + QString::number(line.integer(u"POSTAVKADOKUMENTA")) + u':';
        origin = textOf(o, u"OPIS");
        eu = textOf(o, u"EVRUNIJA") == u"D" ? QStringLiteral("EU") : QString();
        writer.print(u"Pozicija");
        return true;
    });
    // A cancelled or failed reading returns before finish, even when some lines were already
    // printed.
    if (read != PassOutcome::Completed)
        return read;
    writer.finish();
    return PassOutcome::Completed;
}

// What the two windows have in common. The second title may have 100 characters, as many as the
// picture @s100 prints in both declarations.
OptionWindowDeclaration declarationOptions(QString procedure, QString title, QString title2,
                                           std::function<ReportProcedure()> report)
{
    return {
        .procedure = std::move(procedure),
        .title = kTitleOption,
        .fields = {reportTitleField(title), textField(key::NazivIzpisaII, QStringLiteral("Naziv izpisa II:"), 100,
                                                      std::move(title2), OptionOpening::Initial, kTip)},
        .report = std::move(report),
    };
}

}  // namespace

// The comma is written in any case, so an empty place gives a line that begins with it.
QString placeAndDateLine(const QString& place, platform::DayNumber invoiceDate)
{
    return platform::clipped(place) + QStringLiteral(", ") +
           platform::Picture::parse(u"@D06.B").format(static_cast<long long>(invoiceDate));
}

// Joined in the same way: "A. B." and "direktor" give "A. B., direktor", and an empty title leaves
// the comma at the end.
QString signatoryLine(const QString& signatory, const QString& title)
{
    return platform::clipped(signatory) + QStringLiteral(", ") + platform::clipped(title);
}

// Lines and products are read as one state, so a change made during the pass cannot mix old and
// new tariffs.
ProcessProcedure procesIzjava()
{
    return {QStringLiteral("ProcesIzjava"), ProgressTexts::process(QString()), prepareTariffs, PassReads::OneState};
}

ReportProcedure izpisIzjava()
{
    ReportProcedure r;
    r.procedure = QStringLiteral("IzpisIzjava");
    r.print = [signing = Signing::fromGlobals()](ReportControl& c) { return printDeclaration(c, signing); };
    // The rows printed are those procesIzjava put into the work file in the same run.
    r.workFiles = RunWorkFiles::OwnRun;
    return r;
}

ReportProcedure izpisKratkoroIzjave()
{
    ReportProcedure r;
    r.procedure = QStringLiteral("IzpisKratkoroIzjave");
    r.print = [signing = Signing::fromGlobals()](ReportControl& c) { return printShortTerm(c, signing); };
    r.workFiles = RunWorkFiles::OwnRun;
    // Asked for here because this print reads the lines, products and origins itself, whereas the
    // other one starts from rows already prepared.
    r.reads = PassReads::OneState;
    return r;
}

OptionWindowDeclaration oknoIzjavaOptions()
{
    OptionWindowDeclaration d =
        declarationOptions(QStringLiteral("OknoIzjava"), QStringLiteral("IZJAVA"),
                           QStringLiteral("za izdelke, ki imajo preferencialno poreklo"), izpisIzjava);
    // Has to run before the print, which takes its tariffs from the work file and does not look at
    // the invoice lines.
    d.preparations = [] { return std::vector<ProcessProcedure>{procesIzjava()}; };
    return d;
}

// Declares no preparation, since its report goes through the invoice lines on its own.
OptionWindowDeclaration oknoKratkoroIzjavaOptions()
{
    OptionWindowDeclaration d = declarationOptions(
        QStringLiteral("OknoKratkoroIzjava"), QStringLiteral("KRATKOROČNA IZJAVA"),
        QStringLiteral("DOBAVITELJA ZA IZDELKE, KI IMAJO PREFERENCIALNO POREKLO"), izpisKratkoroIzjave);
    d.keepsPlace = false;
    return d;
}

}  // namespace reports
