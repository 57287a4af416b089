/*
 * Prints one partner's name and address on an A4 sheet. The window takes the partner's code from
 * the SFPARTN buffer when it is constructed and passes only that code on. Starting the print
 * builds a report whose print function reads the partner again from the file and lays out the
 * sheet, and the finished pages then go to the printer the user chooses.
 */
#include "partners/addressprint.h"

#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/report/preview.h"

namespace partners {

using namespace platform::report;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

const QString kProcedure = QStringLiteral("IzpisNaslovaKupcaA4");
constexpr int kPostLineLength = 40;

ProgressTexts windowTexts()
{
    ProgressTexts texts;
    texts.title = QStringLiteral(" IZPIS NAZIVA -  NASLOVA KUPCA");
    return texts;
}

// The sheet: the body at 53 mm from the top and 10 mm from the left, 165 by 172 mm;
// the post line starts 12 mm left of the lines above it.
ReportLayout addressLayout(const platform::data::Record& partner, const QString& postLine)
{
    ReportLayout l;
    l.page = PageSetup::a4();
    l.page.body = QRectF(10, 53, 165, 172);
    l.font = ReportFont{.points = 11};
    // Positions are relative to the body, so the name starts 26 mm from the left edge of the sheet
    // (10 plus 16). The last field starts at 18 and is 6 high, which gives the band its height of
    // 24.
    l.details = {band("Naslov", 24, {
        field(16, 2, 100, 6, fieldOf(partner, "NAZIV")),
        field(16, 7, 100, 6, fieldOf(partner, "NASLOV")),
        field(16, 12, 96, 6, fieldOf(partner, "NAZIV2")),
        field(4, 18, 100, 6, [&postLine] { return Value(postLine); }),
    })};
    return l;
}

// Fills the sheet by walking the range of records with the given code. Relations must open first;
// otherwise the report fails before any layout is begun.
PassOutcome printAddress(ReportControl& control, std::uint32_t partnerCode)
{
    platform::data::FileRelations& relations = *control.data().relations(u"SFPARTN");
    if (relations.open() != Status::Ok)
        return PassOutcome::Failed;
    platform::data::FileAccess& partners = *control.data().file(u"SFPARTN");
    // The layout's last field refers to this string and reads it when the band is printed. It must
    // therefore outlive the writer's work and be set before each print call.
    QString post;  // LOC:POSTA
    ReportWriter& writer = control.begin(addressLayout(partners.record(), post));

    partners.record().clear();
    // The code goes into the cleared buffer before setRange, which takes the key value to search
    // for from there.
    partners.record().setInteger(u"SIFRA", partnerCode);
    Status read = partners.setRange(u"SFPARTN:SIFRAKLJUC", 1);
    // Any status other than Ok ends the loop, whether it comes from setRange or from next.
    // NotFound is the normal end, also when no partner has the code, and anything else counts as a
    // failure below.
    while (read == Status::Ok && (read = partners.next()) == Status::Ok) {
        if (control.cancelled())  // also "Prekliči" while the print was paused
            return PassOutcome::Cancelled;
        post = postLine(partners.record().text(u"POSTNASTEVILKA"), partners.record().text(u"KRAJ"));
        writer.print(u"Naslov");
        control.progress(1, 1);
    }
    writer.finish();
    (void)relations.close();  // only read
    return read == Status::NotFound ? PassOutcome::Completed : PassOutcome::Failed;  // a read error was shown
}

// Prints the pages on the printer that the user chooses for this job.
void printOnChosenPrinter(const PageModel& pages, const ReportProcedure& report, QWidget* window, Continuation done)
{
    PreviewController printer(pages, {report.procedure, report.printerTitle, report.copies});
    done(printer.print(window) ? Response::Completed : Response::Cancelled);
}

}  // namespace

QString postLine(const QString& postCode, const QString& town)
{
    // A code of 1000 and the town Ljubljana give "1000  Ljubljana". A four-digit code and the two
    // blanks take 6 places, leaving 34 for the town. If both parts are empty, the two blanks
    // remain.
    return (platform::clipped(postCode) + QStringLiteral("  ") + platform::clipped(town)).left(kPostLineLength);
}

ReportProcedure izpisNaslovaKupcaA4(std::uint32_t partnerCode)
{
    ReportProcedure report;
    report.procedure = kProcedure;
    report.progress = windowTexts();
    report.destination = ReportDestination::Printer;
    // The code is captured by value, because the function runs after this one has returned.
    report.print = [partnerCode](ReportControl& control) { return printAddress(control, partnerCode); };
    return report;
}

// --- the window ---------------------------------------------------------------------------

namespace {

// Ties the window to the report and to the printing step. The report is made by a function, so
// each call of it yields a new ReportProcedure for the same partner.
OptionWindowDeclaration windowOf(std::uint32_t partnerCode)
{
    const ProgressTexts texts = windowTexts();
    return {
        .procedure = kProcedure,
        .title = texts.title,
        .text = texts.userText,
        .startCaption = QStringLiteral("Izpis"),
        .startTip = QStringLiteral("Nadaljuj z izpisom naslova kupca"),
        .startKey = {},
        .runningCaption = QStringLiteral("Izpiši"),
        .pausedCaption = QStringLiteral("Restart"),
        .cancelCaption = texts.cancelCaption,
        .cancelTip = QStringLiteral("Prekliči izpis naslova kupca"),
        .sizing = platform::ui::Sizing::Fixed,
        .run = OptionRun::InWindow,
        .report = [partnerCode] { return izpisNaslovaKupcaA4(partnerCode); },
        .presenter = printOnChosenPrinter,
    };
}

}  // namespace

// The code is read once, here, so a later move of the caller's SFPARTN buffer does not change who
// is printed. The context must have that file.
IzpisNaslovaKupcaWindow::IzpisNaslovaKupcaWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context,
                   windowOf(std::uint32_t(context.data().file(u"SFPARTN")->record().integer(u"SIFRA"))), parent)
{
}

void IzpisNaslovaKupcaA4(WindowContext& context, Request, Continuation done)
{
    // Cleared before opening, so no request or response of an earlier window carries over into
    // this one.
    context.zahtevaOkna = Request::None;
    context.odzivOkna = Response::None;
    openOptionWindow(
        context, [&context](QWidget* parent) { return new IzpisNaslovaKupcaWindow(context, parent); },
        std::move(done));
}

}  // namespace partners
