/*
 * Lets the user choose how the product groups are listed and prints them from SFGRUPE, with the
 * subgroups from SFPODGRU under their group if that is wanted. The option window's declaration
 * carries izpisSifrantGrup as its report, and the procedure it returns runs printGroups with the
 * chosen values. The layout is built once, before the first read, and its fields take their values
 * from the two files' record buffers, so reading a row and then printing a band puts that row on
 * paper. The closing texts live in a GroupsLocals that is filled after the last group.
 */
#include "products/groupsreport.h"

#include "platform/data/fileaccess.h"
#include "products/productreportfields.h"
#include "products/reportframe.h"
#include "shell/optionglobals.h"

namespace products {

using namespace platform::report;
using platform::data::FileAccess;
using platform::data::Status;
using platform::data::Value;
using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::WindowContext;
namespace key = productreportkey;
using GroupsOpt = GroupsReportOptions;

namespace {

const QString kGroupsOptionsProcedure = QStringLiteral("OknoIzpisaGrup");
const QString kGroupsReportProcedure = QStringLiteral("IzpisSifrantGrup");

}  // namespace

// --- the option window ------------------------------------------------------------------

OptionWindowDeclaration oknoIzpisaGrupOptions()
{
    // The values of the choices, not their captions, are what printGroups compares: 1 prints the
    // groups alone, 2 adds the subgroups.
    OptionField mode = choiceField(key::Checkbox1, QStringLiteral(" Način izpisa"),
                                   {{QStringLiteral(" Samo skupine"), GroupsOpt::GroupsOnly},
                                    {QStringLiteral(" Skupine in podskupine"), GroupsOpt::WithSubgroups}},
                                   GroupsOpt::GroupsOnly);
    mode.opening = OptionOpening::Initial;
    return {
        .procedure = kGroupsOptionsProcedure,
        .title = QStringLiteral("  IZPIS ŠIFRANTA SKUPIN IN PODSKUPIN"),
        .fields = {std::move(mode),
                   shell::shared(choiceField(key::Sort, QStringLiteral(" Razvrščanje"),
                                             {{QStringLiteral(" Po nazivu"), GroupsOpt::ByName},
                                              {QStringLiteral(" Po šifri"), GroupsOpt::ByCode}},
                                             GroupsOpt::ByName)),
                   platform::report::textField(key::NazivIzpisa, QStringLiteral("Naziv izpisa:"), 100,
                                               QStringLiteral("Šifrant skupin in podskupin"), OptionOpening::Initial,
                                               QStringLiteral("Spodnja vrstica izpisa 1"))},
        .report = izpisSifrantGrup,
    };
}

OknoIzpisaGrupWindow::OknoIzpisaGrupWindow(WindowContext& context, QWidget* parent)
    : OptionWindow(context, oknoIzpisaGrupOptions(), parent)
{
}

void OknoIzpisaGrup(WindowContext& context, Request, Continuation done)
{
    openOptionWindow(
        context, [&context](QWidget* parent) { return new OknoIzpisaGrupWindow(context, parent); }, std::move(done));
}

// --- the report -------------------------------------------------------------------------

namespace {

using shell::FirmHeader;

// Texts of the closing band. The layout's lambdas keep a reference to this object and not a copy,
// so it has to live until the writer has finished, and it can be filled after the layout is built.
struct GroupsLocals {
    QString kriterij1;
    QString razvrscanje;
};

// A4 upright, 190 mm between the margins; the subgroup's code stands under the group's name.
ReportLayout groupsLayout(const FirmHeader& firm, const QString& title, const platform::data::Record& group,
                          const platform::data::Record& subgroup, const GroupsLocals& loc)
{
    const ReportFont bold{.bold = true};
    ReportLayout l = listReportFrame(firm, title, PageOrientation::Portrait, 9, {
        text(0, 26, 12, 5, "Šifra").right().inFont(bold),
        text(15, 26, 80, 5, "Naziv ").inFont(bold),
    });
    // The bands are printed by name, so these names must match the ones given to print(). A
    // subgroup's code takes the space from 15 to 29 mm and its name starts at 32, set in from the
    // group's name at 15.
    l.details = {
        band("Skupina", 5, {
            field(0, 0, 12, 5, fieldOf(group, "SIFRA"), "@n4B").right(),
            field(15, 0, 80, 5, fieldOf(group, "NAZIV"), "@s30"),
        }).inFont(bold),
        band("Podskupina", 5, {
            field(15, 0, 14, 5, fieldOf(subgroup, "PODSIFRA"), "@n_6B").right(),
            field(32, 0, 80, 5, fieldOf(subgroup, "NAZIV"), "@s30"),
        }),
    };
    l.closing = {band("Nastavitev", 22, {
        line(0, 2, 190, 2),
        text(0, 3, 60, 5, "Nastavitev izpisa:").inFont(bold),
        field(0, 9, 190, 5, [&loc] { return Value(loc.kriterij1); }, "@s100"),
        field(0, 14, 190, 5, [&loc] { return Value(loc.razvrscanje); }, "@s100"),
    })};
    l.title = title;
    return l;
}

PassOutcome printGroups(ReportControl& control, const FirmHeader& firm)
{
    // SFPODGRU is not listed here though it is read below; the subgroup loop counts on
    // WithRelations for it.
    const PassFiles files(control.data(), {u"SFGRUPE"}, PassFiles::First::WithRelations);
    if (!files.ok())
        return PassOutcome::Failed;
    FileAccess& groups = files[0];
    FileAccess& subgroups = *control.data().file(u"SFPODGRU");
    const QVariantMap& values = control.values();
    const bool withSubgroups = values.value(key::Checkbox1).toInt() == GroupsOpt::WithSubgroups;
    // Any order but 2 (another report's value too) lists by name; the closing line names
    // only the window's two orders (1 when no window chose one).
    const int sort = values.value(key::Sort, int(GroupsOpt::ByName)).toInt();
    const bool byCode = sort == GroupsOpt::ByCode;
    GroupsLocals loc;
    ReportWriter& writer = control.begin(
        groupsLayout(firm, values.value(key::NazivIzpisa).toString(), groups.record(), subgroups.record(), loc));

    // The count serves the progress display alone; if it cannot be had, the total is 0 and the
    // reading goes on unaffected.
    const qint64 total = groups.records().value_or(0);
    qint64 done = 0;
    PassOutcome outcome = PassOutcome::Completed;
    Status read = groups.setToStart(byCode ? u"SFGRUPE:SIFRAKLJUC" : u"SFGRUPE:NAZIVKLJUC");
    // The next row is read in the loop condition, so `read` keeps the status that ended the loop:
    // NotFound at the end of the file, something else on an error. The test after the loop depends
    // on this.
    while (read == Status::Ok && (read = groups.next()) == Status::Ok) {
        if (control.cancelled()) {
            outcome = PassOutcome::Cancelled;
            break;
        }
        writer.print(u"Skupina");
        if (withSubgroups) {
            // Clearing removes what the previous group's subgroups left in the buffer. The range
            // then holds 1 key field fixed, the group's code: with SIFRA 12 the loop meets the
            // subgroups of 12 and stops before those of another group.
            subgroups.record().clear();
            subgroups.record().setInteger(u"SIFRA", groups.record().integer(u"SIFRA"));
            Status sub = subgroups.setRange(u"SFPODGRU:SKUPINAKLJUC", 1);
            while (sub == Status::Ok && (sub = subgroups.next()) == Status::Ok)
                writer.print(u"Podskupina");
            // NotFound is the normal end of the range, also for a group without subgroups.
            if (sub != Status::NotFound) {
                outcome = PassOutcome::Failed;  // shown by the file layer
                break;
            }
        }
        control.progress(++done, total);
    }
    // After a cancel `read` is still Ok, so without the first condition a cancelled run would turn
    // into a failed one.
    if (outcome == PassOutcome::Completed && read != Status::NotFound)
        outcome = PassOutcome::Failed;
    // The texts must be set before finish(), as the closing band reads them through its reference.
    // A leftover order of 5, for instance, took the name key above and leaves razvrscanje empty
    // here.
    if (outcome == PassOutcome::Completed) {
        loc.kriterij1 = withSubgroups ? QStringLiteral("Skupine izdelkov s podskupinami")
                                      : QStringLiteral("Samo skupine izdelkov");
        loc.razvrscanje = byCode                     ? QStringLiteral("Razvrščanje: Po šifri")
                          : sort == GroupsOpt::ByName ? QStringLiteral("Razvrščanje: Po nazivu")
                                                      : QString();
        writer.finish();
    }
    return outcome;
}

}  // namespace

ReportProcedure izpisSifrantGrup()
{
    // The firm's header is taken when this procedure is created and the run works from that copy,
    // so a change of the globals in between does not reach the printout.
    return catalogueReport(
        kGroupsReportProcedure, {QStringLiteral("SFGRUPE"), QStringLiteral("SFPODGRU")},
        [firm = FirmHeader::fromGlobals()](ReportControl& control) { return printGroups(control, firm); });
}

}  // namespace products
