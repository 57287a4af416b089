/*
 * Shows the partner file as a sortable list, with the highlighted partner's contacts and bank
 * accounts in child lists below it. The declaration is built once and shared by two openers, one
 * with a request and continuation, one that returns a widget. Both first zero IzbraniDobavitelj
 * and work out the last codes in use, then open the list; when it closes, the partner left in the
 * record buffer goes into the shell globals. Buttons start the reports, the search and the invoice
 * list, and the code that runs after another window first checks that this list still exists.
 */
#include "partners/partnerlist.h"

#include "partners/addressprint.h"
#include "partners/partneraccounts.h"
#include "partners/partnerform.h"
#include "partners/partnerreport.h"
#include "partners/partnerrows.h"
#include "partners/partnersearch.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listview.h"
#include "shell/calledprocedures.h"
#include "shell/globals.h"
#include "shell/handover.h"
#include "shell/perioddialog.h"
#include "shell/procedures.h"

namespace partners {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

const QString kListProcedure = QStringLiteral("BrowseSFPARTN");
// References rather than copies: the keys written here are the very strings of the handover names,
// whatever the order in which static objects are constructed.
const QString& kOdSifreStranke = shell::handover::OdSifreStranke;
const QString& kOdDatuma = shell::handover::OdDatuma;
const QString& kDoDatuma = shell::handover::DoDatuma;

constexpr std::uint32_t kLastSupplierBound = 499;  // suppliers are numbered from 1; the search stops at 499
constexpr std::uint32_t kLastCustomerBound = 99999;
// A floor, not a search bound: codes from 500 to 9999 count neither as the last supplier nor as
// the last customer.
constexpr std::uint32_t kLowestCustomer = 9999;

// The highest code at or below `bound` (0 when none) in the file's key of codes.
std::uint32_t highestCodeUpTo(platform::data::FileAccess& partners, std::uint32_t bound)
{
    // The search key is built in the record buffer itself, so the caller's record is lost here and
    // has to be saved beforehand. With codes 12, 310 and 10450 in the file, a bound of 499 yields
    // 310 and a bound of 99999 yields 10450.
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", bound);
    // Positions at the bound in key order and steps backwards, so one read suffices. A failed call
    // and a file with no code that low both end in 0; callers can't tell them apart.
    if (partners.setPosition(u"SFPARTN:SIFRAKLJUC") != Status::Ok || partners.previous(Report::Quiet) != Status::Ok)
        return 0;
    return static_cast<std::uint32_t>(partners.record().integer(u"SIFRA"));
}

// The chosen-partner globals after the list closed: the partner the record buffer holds
// then, the picked one after a pick, the caller's own (restored) after a cancelled pick,
// the highlighted one after a plain list.
void leaveChosenPartner(WindowContext& context)
{
    // Reads whatever SFPARTN's buffer holds at this moment, so it belongs in the list's closing
    // hook, before other code moves the file. Both code globals receive the same number.
    shell::Globals& g = shell::globals();
    const Record& partner = context.data().file(u"SFPARTN")->record();
    g.SifraIzbranegaPartnerja = static_cast<std::uint32_t>(partner.integer(u"SIFRA"));
    g.IzbraniDobavitelj = g.SifraIzbranegaPartnerja;
    g.NazivIzbranegaPartnerja = partner.text(u"NAZIV");
}

// Opening: with product subgroups as suppliers the last codes in use.
void workOutLastCodes(DataContext& data)
{
    shell::Globals& g = shell::globals();
    // For other settings the two globals keep their earlier values; they are not reset.
    if (g.PodgrupaDobavitelj != 1)
        return;
    const LastPartnerCodes codes = lastPartnerCodes(data);
    g.ZADNJIDOBAVITELJ = codes.supplier;
    g.ZADNJIKUPEC = codes.customer;
}

}  // namespace

// Finds both codes without disturbing the caller's place in the partner file. If the file is not
// in the context or can't be opened, the result is a default LastPartnerCodes and no search is
// made.
LastPartnerCodes lastPartnerCodes(DataContext& data)
{
    LastPartnerCodes codes;
    platform::data::FileAccess* partners = data.file(u"SFPARTN");
    if (!partners || partners->open(Report::Quiet) != Status::Ok)
        return codes;
    // Both searches overwrite the buffer and move the position, which other users of this data
    // context may rely on. The buffer is restored last, so the saved fields stand whatever
    // restoring the position does to the record.
    const auto saved = partners->saveBuffer();
    const auto position = partners->savePosition();
    codes.supplier = highestCodeUpTo(*partners, kLastSupplierBound);
    // The search up to 99999 also meets supplier codes. If the highest code in the file is 312, it
    // returns 312 and the maximum raises that to 9999; with 10450 in use the result is 10450.
    codes.customer = std::max(highestCodeUpTo(*partners, kLastCustomerBound), kLowestCustomer);
    partners->restorePosition(position);
    partners->restoreBuffer(saved);
    (void)partners->close(Report::Quiet);
    return codes;
}

namespace {

ListDeclaration contactsOfPartner()
{
    return partnerContacts(kListProcedure, {
                                               column("OSEBA", "SFPAROS:KONTAKTNAOSEBA", "@s30", 30),
                                               column("TELEFON", "SFPAROS:TELEFON1", "@s30", 30),
                                               column("e-MAIL", "SFPAROS:EMAIL", "@s40", 40),
                                               column("ODDELEK", "SFPAROS:ODDELEKVPODJETJU", "@s30", 30),
                                               column("Telefon 2 ali GSM", "SFPAROS:TELEFON2", "@s30", 30),
                                               column("Opombe", "SFPAROS:OPOMBE", "@s80", 80),
                                           });
}

ListDeclaration accountsOfPartner()
{
    ListDeclaration d;
    d.procedure = kListProcedure;
    d.file = QStringLiteral("SFPARRA");
    // The range value comes from the partner record, which limits the rows to accounts stored
    // under that partner's code.
    d.sortOrders = {{.key = QStringLiteral("SFPARRA:SIFRAKLJUC"),
                     .locator = LocatorKind::Step,
                     .rangeFrom = {QStringLiteral("SFPARTN:SIFRA")}}};
    d.columns = {
        column("ŠTEVILKA TRR", "SFPARRA:STEVILKARACUNA", "@P####-####-####-###P", 19),
        column("PRIVZ.", {}, "@s2", 6)
            .computedBy([](const Record& r) {
                // The column has no field of its own: a non-zero TIPRACUNA shows DA, zero leaves
                // the cell blank.
                return Value{r.integer(u"TIPRACUNA") != 0 ? QStringLiteral("DA") : QString()};
            })
            .aligned(Qt::AlignCenter, Qt::AlignCenter),
        column("BIC:", "SFPARRA:BIC", "@s20", 20),
        column("BANKA", "SFPARRA:NAZIVBANKE", "@s40", 40),
    };
    d.form = UpdateSFPARRA;
    d.embedded = true;
    d.listControl = 3;
    d.keepsPosition = false;
    return d;
}

// F9: the period, then the invoices of the highlighted partner in that period. A
// cancelled period opens nothing.
void openInvoicesOfPartner(ListController& list)
{
    // Repeats the button's own condition, so the action does nothing without a highlighted row or
    // an installed invoice procedure.
    if (list.highlighted() < 0 || !shell::calledProcedure(kInvoicesOfCustomer))
        return;
    // The code is taken before the period window opens, so the invoices belong to the partner
    // highlighted when the action started, even if the highlight moves meanwhile.
    const auto code = static_cast<std::uint32_t>(list.rowRecord(list.highlighted()).integer(u"SIFRA"));
    WindowContext& context = list.context();
    // The callbacks hold the list by reference, which does not keep it alive. The weak pointer
    // expires with the list and must be tested first, because isClosed() may be called only on a
    // list that still exists.
    std::weak_ptr<int> alive = list.lifetime();
    shell::openIzborDatuma(context, [&list, &context, code, alive](const shell::Period& period) {
        if (!period.confirmed || alive.expired() || list.isClosed())
            return;
        // Looked up afresh, since the earlier check was made before the period window opened.
        const platform::ui::WindowProcedure* invoices = shell::calledProcedure(kInvoicesOfCustomer);
        if (!invoices)
            return;
        // The partner code travels both as a global and as a window value, the period as window
        // values only. They must be set before the procedure is started.
        shell::globals().OdSifreStranke = code;
        context.values.insert(kOdSifreStranke, qulonglong{code});
        context.values.insert(kOdDatuma, qlonglong{period.from});
        context.values.insert(kDoDatuma, qlonglong{period.to});
        (*invoices)(context, Request::None, [&list, alive](Response) {
            if (!alive.expired() && !list.isClosed())
                list.refresh();
        });
    });
}

}  // namespace

const ListDeclaration& browseSFPARTNList()
{
    // Constructed on the first call and then reused by each opener, so nothing belonging to a
    // single window may be stored in it; the callbacks get their list as a parameter.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = kListProcedure;
        d.title = QStringLiteral("  PREGLED POSLOVNIH PARTNERJEV");
        d.file = QStringLiteral("SFPARTN");
        d.sortsColumnsByValue = true;
        d.columns = {
            rated(column("NAZIV", "SFPARTN:NAZIV", "@s40", 40).sortedBy("SFPARTN:NAZIVKLJUC")),
            rated(column("ŠIFRA", "SFPARTN:SIFRA", "@n_10B", 10).aligned(Qt::AlignRight)
                      .sortedBy("SFPARTN:SIFRAKLJUC")),
            rated(column("NASLOV", "SFPARTN:NASLOV", "@s40", 40)),
            rated(column("PTT", "SFPARTN:POSTNASTEVILKA", "@n_6B", 6).aligned(Qt::AlignRight).computedBy(&postCodeNumber)),
            rated(column("NAZIV POŠTE", {}, "@s40", 40).relatedBy(&postOfficeName).sortedByRelated(postOfficeOrder())),
            rated(column("ID za DDV", {}, "@s17", 17).computedBy(&vatId).sortedBy("SFPARTN:DAVCNASTEVKLJUC")),
            rated(column("e-MAIL", "SFPARTN:EMAIL", "@s40", 40)),
            rated(column("Država", "SFPARTN:DRZAVA", "@s5", 5).aligned(Qt::AlignCenter)),
            column("Telefon", "SFPARTN:TELEFON", "@s30", 30),
            column("Naziv-drugi del", "SFPARTN:NAZIV2", "@s40", 40),
        };
        d.defaultSortColumn = 1;
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.extraButtons = {
            {.caption = QStringLiteral(" PO VSEBINI"),
             .action = [](ListController&) { openBrowseSFPARTNVsebina(); },
             .tip = QStringLiteral("Iskanje partnerjev po izbranen iskalnem nizu")},
            {.caption = QStringLiteral("I&ZPIS      [F5]"),
             .action = [](ListController& list) { OknoIzpisaPartnerji(list.context(), Request::None, {}); },
             .key = Qt::Key_F5,
             .tip = QStringLiteral("Izpis seznama poslovnih partnerjev")},
            {.caption = QStringLiteral(" FAKTURE      [F9]"),
             .enabled =
                 [](const ListController& list) {
                     // Evaluated against the current state, so the button follows both the
                     // highlight and the installation of the invoice procedure.
                     return list.highlighted() >= 0 && shell::calledProcedure(kInvoicesOfCustomer) != nullptr;
                 },
             .action = &openInvoicesOfPartner,
             .key = Qt::Key_F9,
             .tip = QStringLiteral("Prgegled faktur izbranega partnerja")},
            {.caption = QStringLiteral("NASLOVI   na A4"),
             .enabled = [](const ListController& list) { return list.highlighted() >= 0; },
             .action =
                 [](ListController& list) {
                     // The same lifetime guard as for the invoices: the continuation may run after
                     // the list is gone.
                     std::weak_ptr<int> alive = list.lifetime();
                     IzpisNaslovaKupcaA4(list.context(), Request::None, [&list, alive](Response) {
                         if (!alive.expired() && !list.isClosed())
                             list.refresh();
                     });
                 },
             .tip = QStringLiteral("Naziv in naslov na A4")},
        };
        d.form = UpdateSFPARTN;
        d.panel = partnerPanel(QStringLiteral(" e-RAČUN"), FirmLine::Shown);
        d.children = {contactsOfPartner(), accountsOfPartner()};
        d.childrenBelow = true;
        // Part of the shared declaration, so the globals are filled the same way whichever opener
        // was used.
        d.closed = [](ListController& list) { leaveChosenPartner(list.context()); };
        return d;
    }();
    return list;
}

// The reset comes before opening, so a code from an earlier list can't pass for a choice made in
// this one.
void BrowseSFPARTN(WindowContext& context, Request request, Continuation done)
{
    shell::globals().IzbraniDobavitelj = 0;
    workOutLastCodes(context.data());
    openList(browseSFPARTNList(), context, request, std::move(done));
}

// Takes no request and no continuation; a caller learns the partner from the globals set at
// closing.
QWidget* startBrowseSFPARTN(WindowContext& context)
{
    shell::globals().IzbraniDobavitelj = 0;
    workOutLastCodes(context.data());
    return openListChild(browseSFPARTNList(), context);
}

// Registers the widget-returning opener, not BrowseSFPARTN itself, under that name.
void installPartnerListProcedure() { shell::installEntryProcedure(u"BrowseSFPARTN", &startBrowseSFPARTN); }

}  // namespace partners
