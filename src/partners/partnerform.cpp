/*
 * Runs the partner form: codes with their names beside them, checks as fields are left, tabs with
 * the partner's accounts and contacts, and a write that takes dependent records along. opening
 * reads the names; showAsOpened then fixes the starting state, called from opening for a stored
 * partner and from prime for a new one. The form's own facts live in form.state(), above all the
 * stored code, which dependent records carry until writePartner moves them to the typed one.
 * complete runs before that write, and closing releases the accounting file.
 */
#include "partners/partnerform.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "codelists/salesreps.h"
#include "partners/contacts.h"
#include "partners/contracts.h"
#include "partners/countries.h"
#include "partners/partneraccounts.h"
#include "partners/partnercode.h"
#include "partners/partnerlist.h"
#include "partners/partnermirror.h"
#include "partners/postoffices.h"
#include "partners/taxnumber.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/formcalls.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/placement.h"
#include "shell/globals.h"
#include "shell/handover.h"

namespace partners {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

const QString kFormWarning = QStringLiteral(" OPOZORILO");
const QString kOk = QStringLiteral("OK");

// What the form keeps in its state.
const QString kStoredCode = QStringLiteral("storedCode");      // the code the partner's records carry
// Set in showAsOpened and not renewed after a write, unlike the stored code. It serves to take
// back a code made from the tax number and to tell writeMirror which code the partner had.
const QString kCodeAtOpening = QStringLiteral("codeAtOpening");
const QString kMirror = QStringLiteral("mirror");              // the accounting file is written
// Kept apart from the mirror flag: that one steers the write, this one tells closing whether there
// is a file to close.
const QString kMirrorOpen = QStringLiteral("mirrorOpen");
// Taken once at opening, so codeAccepted judges by the same setting for as long as the form is
// open, even if the global changes.
const QString kSubgroups = QStringLiteral("subgroups");        // Glo:PodgrupaDobavitelj when it opened
const QString kCountryUnread = QStringLiteral("countryUnread");  // the country's name could not be taken

// Form variables.
const QString kTaxAsCode = QStringLiteral("LOC:SIFRADAVCNA");  // " Šifra partnerja = DŠ", the form's own
// The LOC: names are both the use of a field and the key of its value in form.state(), so setting
// the state is what fills the field.
const QString kLastCodes = QStringLiteral("LOC:ZADNJESIFRE");
const QString kGoodsContract = QStringLiteral("LOC:POGODBABLAGO");
const QString kServicesContract = QStringLiteral("LOC:POGODBASTORITEV");

enum Button { Help, Contract, Groups };

// Holds the procedure that opens the product groups. It is empty until
// installPartnerGroupsProcedure sets it, and the groups button stays disabled until then. As a
// local static it is ready at the first call, whoever makes it.
shell::ProcedureFactory& groupsProcedure()
{
    static shell::ProcedureFactory factory;
    return factory;
}

void warn(FormController& form, const QString& text, const QString& button = QStringLiteral("OK"))
{
    platform::showMessage(kFormWarning, text, platform::MessageIcon::Exclamation, {button}, 1, form.context().window);
}

FileAccess& partnerFile(FormController& form) { return form.file(); }
platform::data::Record& partner(FormController& form) { return form.file().record(); }

// The code under which the partner's records are filed now, which can differ from the one typed in
// the form.
std::uint32_t storedCode(FormController& form) { return form.state().value(kStoredCode).toUInt(); }

int field(FormController& form, const QString& use) { return form.fieldIndex(use); }

// Asks by the stored code, because the contract is still filed under it while a newly typed code
// waits to be written.
void showContractTexts(FormController& form)
{
    const ContractTexts texts = contractTexts(form.context().data(), storedCode(form));
    form.state()[kGoodsContract] = texts.goods;
    form.state()[kServicesContract] = texts.services;
}

// The country's name into the partner, its code into the post office's buffer. When the
// country cannot be read (the server away), the partner keeps the name it had and the
// name is taken again when the form is accepted: false, the failure told.
bool takeCountry(FormController& form)
{
    FileAccess& countries = *form.file(u"SFDRZAVE");
    FileAccess& posts = *form.file(u"SFPTT");
    const QString code = partner(form).text(u"DRZAVA").trimmed();
    // Cleared first, so a successful read also ends the retry that an earlier failure had left
    // pending.
    form.state()[kCountryUnread] = false;
    // A blank country clears the name and the post office's country too, so no leftover of the
    // previous country remains in either.
    if (code.isEmpty()) {
        partner(form).setText(u"DRZAVA", {});
        posts.record().setText(u"OZNAKADRZAVE", {});
        partner(form).setText(u"NAZIVDRZAVE", {});
        return true;
    }
    countries.record().clear();
    countries.record().setText(u"OZNAKADRZAVE", code);
    if (lookUp(form, u"SFDRZAVE", u"SFDRZ:STEVILKAKLJUC") == Lookup::Failed) {
        form.state()[kCountryUnread] = true;
        return false;
    }
    posts.record().setText(u"OZNAKADRZAVE", countries.record().text(u"OZNAKADRZAVE"));
    partner(form).setText(u"NAZIVDRZAVE", countries.record().text(u"NAZIVDRZAVE"));
    return true;
}

// The post office of the partner's country and post code (cleared when there is none).
// Only shown (the name beside the code): a failed read shows blank.
void showPostOffice(FormController& form)
{
    // Country and post code are both set before the read, because the same number can occur in two
    // countries.
    FileAccess& posts = *form.file(u"SFPTT");
    posts.record().setText(u"OZNAKADRZAVE", partner(form).text(u"DRZAVA"));
    posts.record().setText(u"POSTNASTEVILKA", partner(form).text(u"POSTNASTEVILKA"));
    (void)readOrClear(form, u"SFPTT", u"SFPTT:STEVILKAKLJUC");
}

bool countryAccepted(FormController& form)
{
    // On OK the name is taken only where an earlier read of the country failed.
    if (!form.acceptingAll() || form.state().value(kCountryUnread).toBool())
        return takeCountry(form);
    return true;
}

bool postAccepted(FormController& form)
{
    // Skipped on OK, where complete reads the post office once more before the write.
    if (!form.acceptingAll() && !partner(form).text(u"POSTNASTEVILKA").trimmed().isEmpty())
        showPostOffice(form);
    return true;
}

bool codeAccepted(FormController& form)
{
    const std::int64_t code = partner(form).integer(u"SIFRA");
    // With subgroups in use, the range from 1000 to 10000 is refused, both ends included: 999
    // passes, 1000 and 10000 do not, 10001 passes. When the setting was 0 at opening, the range is
    // not checked.
    if (form.state().value(kSubgroups).toUInt() != 0 && code >= 1000 && code <= 10000) {
        warn(form, QStringLiteral("Uporabljajte šifre DOBAVITELJEV do 999 in KUPCEV nad 10.000 !"),
             QStringLiteral(" Zapri"));
        return false;
    }
    return true;
}

// Entering the code or the tax number marks it changed: its check runs every time the
// focus leaves it, typed in or not.
void checkedOnEveryLeave(FormController& form, int index)
{
    const QString& use = form.field(index).use;
    if (use == u"SFPARTN:SIFRA" || use == u"SFPARTN:DAVCNASTEVILKA")
        form.markChanged(index);
}

// The tax number as the partner's code; a number that cannot be one leaves the code.
void taxNumberAsPartnerCode(FormController& form)
{
    if (const auto code = taxNumberAsCode(partner(form).text(u"DAVCNASTEVILKA")))
        partner(form).setInteger(u"SIFRA", *code);
    else
        warn(form, QStringLiteral("Davčne številke ni mogoče uporabiti za šifro partnerja - šifra ostane, kot je !"));
}

bool taxAsCodeTicked(FormController& form) { return form.state().value(kTaxAsCode).toString() == u"1"; }

bool taxNumberAccepted(FormController& form)
{
    const QString tax = partner(form).text(u"DAVCNASTEVILKA");
    if (!taxNumberPasses(tax)) {
        QApplication::beep();
        warn(form, QStringLiteral(" DAVČNA ŠTEVILKA ni pravilna ! || Preverite še enkrat vnos."));
    }
    // The warning above does not end the check: with the box ticked, a number that is not blank
    // goes on to taxNumberAsPartnerCode, which decides separately whether it can serve as a code.
    if (taxAsCodeTicked(form) && !tax.trimmed().isEmpty())
        taxNumberAsPartnerCode(form);
    return true;  // it only warns
}

bool taxAsCodeChanged(FormController& form)
{
    // OK's pass over the fields leaves the global setting and the code alone; the box acts when
    // the user changes or leaves it.
    if (form.acceptingAll())
        return true;
    // The box is the setting itself: cleared, later forms of this run do not offer it.
    shell::globals().SifraDavcna = taxAsCodeTicked(form) ? 1 : 0;
    if (taxAsCodeTicked(form)) {
        if (!partner(form).text(u"DAVCNASTEVILKA").trimmed().isEmpty())
            taxNumberAsPartnerCode(form);
    } else if (const auto opening = form.state().value(kCodeAtOpening).toUInt(); opening != 0) {
        // Clearing the box puts back the code from the opening. If the form opened with 1205 and
        // ticking replaced it by the tax number, 1205 returns. A code of 0 at opening gives
        // nothing to go back to, so the present code stays.
        partner(form).setInteger(u"SIFRA", opening);
    }
    return true;
}

void showVatPrefix(FormController& form)
{
    // Hidden for "N" alone; "D", "P" and a blank value leave the country mark visible.
    form.setHidden(field(form, QStringLiteral("SFPARTN:DRZAVAOZNAKA")),
                   partner(form).text(u"DDV").trimmed() == u"N");
}

bool vatAccepted(FormController& form)
{
    showVatPrefix(form);
    // For a partner without VAT the country mark is hidden, so the focus goes past it to the tax
    // number. During OK's pass the focus is left where it is.
    if (!form.acceptingAll() && partner(form).text(u"DDV").trimmed() == u"N")
        form.setFocus(field(form, QStringLiteral("SFPARTN:DAVCNASTEVILKA")));
    return true;
}

// Whether the partner has a bank account; a failed read is told and judges nothing.
Lookup accountOf(FormController& form)
{
    FileAccess& accounts = *form.file(u"SFPARRA");
    // The search borrows the SFPARRA buffer and gives it back as it was, so asking the question
    // does not disturb the record held there.
    const auto saved = accounts.saveBuffer();
    accounts.record().clear();
    accounts.record().setInteger(u"SIFRAPARTNERJA", storedCode(form));
    const Status s = accounts.fetchFirstWith(u"SIFRAPARTNERJA", Report::Show);
    accounts.restoreBuffer(saved);
    // Three answers instead of two: eInvoiceAccepted warns on NotFound alone, so an unreadable
    // file is not mistaken for a buyer without an account.
    return s == Status::Ok ? Lookup::Found : s == Status::NotFound ? Lookup::NotFound : Lookup::Failed;
}

void showBizBox(FormController& form)
{
    // SIFRAKIS is the tick for receiving e-invoices; while it is 0 the bizBox choice beneath it
    // makes no sense and is hidden.
    form.setHidden(field(form, QStringLiteral("SFPARTN:SKUPINA")), partner(form).integer(u"SIFRAKIS") == 0);
}

bool eInvoiceAccepted(FormController& form)
{
    showBizBox(form);
    if (!form.acceptingAll() && partner(form).integer(u"SIFRAKIS") != 0 && accountOf(form) == Lookup::NotFound)
        warn(form, QStringLiteral(" Obvezno morate vnesti tudi podatke o TRR in BIC vašega kupca."),
             QStringLiteral("Zapri"));
    return true;
}

// Step 2 of the opening: the names shown beside the codes, before any priming.
void lookUpNames(FormController& form)
{
    const bool insert = form.request() == Request::Insert;
    FileAccess& posts = *form.file(u"SFPTT");
    posts.record().setText(u"OZNAKADRZAVE", partner(form).text(u"DRZAVA"));
    posts.record().setText(u"POSTNASTEVILKA", partner(form).text(u"POSTNASTEVILKA"));
    const bool hasPost = !partner(form).text(u"POSTNASTEVILKA").trimmed().isEmpty();
    // An insert that already has a post code is not looked up, and a failed read ends the same
    // way: the buffer is cleared, so no name of another post office appears beside the code.
    if ((hasPost && insert) || posts.fetch(u"SFPTT:STEVILKAKLJUC", Report::Quiet) != Status::Ok)
        posts.record().clear();

    FileAccess& countries = *form.file(u"SFDRZAVE");
    const QString country = partner(form).text(u"DRZAVA").trimmed();
    countries.record().clear();
    countries.record().setText(u"OZNAKADRZAVE", country);
    const bool known = !country.isEmpty() && countries.fetch(u"SFDRZ:STEVILKAKLJUC", Report::Quiet) == Status::Ok;
    // takeCountry runs for a blank code, or for a known one outside an insert. In the other cases
    // the buffer is emptied, but the country name stored in the partner is not touched.
    if ((!country.isEmpty() && insert) || (!country.isEmpty() && !known))
        countries.record().clear();
    else
        (void)takeCountry(form);  // a failed read is told; the name stays and is taken on OK

    FileAccess& people = *form.file(u"SFPRODAJ");
    const std::int64_t person = partner(form).integer(u"ZADOLZENZAPARTNERJA");
    people.record().clear();
    // Without a person's code, or on an insert, the cleared buffer stays and the name shows blank.
    if (person != 0 && !insert) {
        people.record().setInteger(u"SIFRA", person);
        (void)readOrClear(form, u"SFPRODAJ", u"SFPRODAJ:SIFRAKLJUC");  // only shown
    }
}

// Steps 4 to 6: the contract texts, what is shown and hidden, the code at opening.
void showAsOpened(FormController& form)
{
    const shell::Globals& g = shell::globals();
    const std::uint32_t code = static_cast<std::uint32_t>(partner(form).integer(u"SIFRA"));
    // On an insert this is the reserved number. Accounts, contacts and a contract entered before
    // the first OK are filed under it, which is why writePartner may have to move them.
    form.state()[kStoredCode] = code;
    form.state()[kCodeAtOpening] = code;
    showContractTexts(form);
    showVatPrefix(form);
    showBizBox(form);
    form.setHidden(field(form, kTaxAsCode), g.SifraDavcna == 0);
    const bool subgroups = g.PodgrupaDobavitelj != 0;
    // The numbering help and the last used codes matter while a new code is being chosen, so both
    // need an insert as well as the subgroup setting.
    const bool helpShown = subgroups && form.request() == Request::Insert;
    form.setButtonHidden(Help, !helpShown);
    form.setButtonHidden(Groups, !subgroups);
    form.setHidden(field(form, kLastCodes), !helpShown);
    // As the partner list worked them out when it opened; blank when 0.
    const auto shownCode = [](std::uint32_t c) { return c == 0 ? QString() : QString::number(c); };
    // The blank for 0 is per number: supplier 214 with customer 0 gives 214 followed by the two
    // spaces.
    form.state()[kLastCodes] = QStringLiteral("%1  %2").arg(shownCode(g.ZADNJIDOBAVITELJ), shownCode(g.ZADNJIKUPEC));
}

void openMirror(FormController& form)
{
    form.state()[kMirror] = false;
    // The accounting file is written when the setting is exactly "D"; with another value it is not
    // opened at all.
    if (shell::globals().PARTNERJINORKAL.clipped() != u"D")
        return;
    FileAccess& mirror = *form.context().data().file(u"SFPARTFIN");
    if (mirror.open(Report::Quiet) != Status::Ok) {
        const auto& e = mirror.lastError();
        // A file that cannot be opened does not block the form. The user is told, the mirror flag
        // stays false, and writePartner then leaves that file out.
        warn(form, QStringLiteral("Finančne datoteke partnerjev ni mogoče odpreti - partnerji se vanjo ne "
                                  "prepisujejo !||%1 - %2")
                       .arg(e.code)
                       .arg(e.text));
        return;
    }
    form.state()[kMirror] = true;
    form.state()[kMirrorOpen] = true;
}

void opening(FormController& form)
{
    shell::Globals& g = shell::globals();
    // The chosen partner is emptied at each opening, so what startGroups sets later belongs to
    // this form.
    g.SifraIzbranegaPartnerja = 0;
    g.NazivIzbranegaPartnerja = QString();
    form.state()[kSubgroups] = g.PodgrupaDobavitelj;
    form.state()[kTaxAsCode] = g.SifraDavcna != 0 ? QStringLiteral("1") : QStringLiteral("0");
    openMirror(form);
    lookUpNames(form);
    // A new partner has no settled code yet. prime reserves one and calls showAsOpened itself, so
    // doing it here would fix the starting state too early.
    if (form.request() != Request::Insert)
        showAsOpened(form);
}

void prime(FormController& form)
{
    // showAsOpened takes the stored code from the record, so a number must be reserved before it
    // runs.
    if (!partnerFile(form).isReserved())
        (void)partnerFile(form).prime();  // a caller that did not prime: reserve the number here
    partner(form).setText(u"DRZAVA", QStringLiteral("SI"));
    partner(form).setText(u"ZACETEKVALUTE", QStringLiteral("D"));
    partner(form).setInteger(u"BONITETA", 3);
    partner(form).setText(u"NAZIVDRZAVE", {});
    form.file(u"SFPTT")->record().clear();
    form.file(u"SFPRODAJ")->record().clear();
    // Last, because it works from the reserved code and from the record as primed above.
    showAsOpened(form);
}

void okSelected(FormController& form)
{
    // Fills gaps at the moment OK gets the focus, so the user still sees the values before
    // pressing it. A value already present is kept. The start of payment terms becomes "O" here
    // when it is blank, while a new partner begins with "D" from prime.
    if (partner(form).text(u"DRZAVA").trimmed().isEmpty()) {
        partner(form).setText(u"DRZAVA", QStringLiteral("SI"));
        form.file(u"SFDRZAVE")->record().setText(u"NAZIVDRZAVE", QStringLiteral("Slovenija"));
    }
    if (partner(form).text(u"ZACETEKVALUTE").trimmed().isEmpty())
        partner(form).setText(u"ZACETEKVALUTE", QStringLiteral("O"));
    if (partner(form).integer(u"BONITETA") == 0)
        partner(form).setInteger(u"BONITETA", 3);
}

// Completion: the town is the name of the partner's post office when it is known.
bool complete(FormController& form)
{
    FileAccess& posts = *form.file(u"SFPTT");
    posts.record().setText(u"OZNAKADRZAVE", partner(form).text(u"DRZAVA"));
    posts.record().setText(u"POSTNASTEVILKA", partner(form).text(u"POSTNASTEVILKA"));
    if (lookUp(form, u"SFPTT", u"SFPTT:STEVILKAKLJUC") == Lookup::Failed)
        return false;  // told; the partner keeps its town until the post office can be read
    // The town is replaced when the buffer holds the partner's own post code and the office has a
    // name. Two blank codes also compare equal; the test of the name then keeps the town from
    // being wiped. An unknown post code leaves the town as typed.
    if (posts.record().text(u"POSTNASTEVILKA").trimmed() == partner(form).text(u"POSTNASTEVILKA").trimmed() &&
        !posts.record().text(u"NAZIVPOSTE").trimmed().isEmpty())
        partner(form).setText(u"KRAJ", posts.record().text(u"NAZIVPOSTE"));
    return true;
}

// Returns false so that the write can hand the result straight on, which ends it before the
// commit.
bool reportMoveFailure(FormController& form, FileAccess& file)
{
    const auto& e = file.lastError();
    warn(form, QStringLiteral("Zapisov partnerja ni bilo mogoče prenesti na novo šifro !||%1 - %2").arg(e.code).arg(e.text));
    return false;
}

// Partner, dependent records and accounting copy are written inside one transaction, and each
// failure returns before the commit. The order counts: the partner goes first so that its final
// code is known, then its records move to that code, then the accounting copy follows.
bool writePartner(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    DataContext& data = form.context().data();
    // Read before the write, as the code from which the dependent records have to be moved.
    const std::uint32_t stored = storedCode(form);
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return write();  // the layer's own write reports why it cannot begin either
    FileAccess& contracts = *data.file(u"SFPARPOG");
    // A contract may already have been added under the reserved number from its own window. It is
    // removed first, so it is not left behind without a partner when the insert is cancelled.
    if (what == FormWrite::CancelInsert) {
        if (!removeOwned(contracts, u"SIFRA", stored))
            return reportMoveFailure(form, contracts);
        return write() && tx.commit();
    }
    if (!write())
        return false;
    const auto code = static_cast<std::uint32_t>(partner(form).integer(u"SIFRA"));
    if (what == FormWrite::Insert) {
        // If 5012 was reserved and the user typed 300, contacts, accounts and contract all go from
        // 5012 to 300. When the reserved number was kept, moveOwner returns at once. On a change
        // the contract alone is moved here.
        for (const auto& [label, codeField] : {std::pair{u"SFPAROS", u"SIFRAPARTNERJA"},
                                               std::pair{u"SFPARRA", u"SIFRAPARTNERJA"}, std::pair{u"SFPARPOG", u"SIFRA"}})
            if (FileAccess& f = *data.file(label); !moveOwner(f, codeField, stored, code))
                return reportMoveFailure(form, f);
    } else if (what == FormWrite::Change && !moveOwner(contracts, u"SIFRA", stored, code)) {
        return reportMoveFailure(form, contracts);
    }
    if (form.state().value(kMirror).toBool()) {
        // A cancelled insert has returned above, so what remains after Insert and Change is
        // treated as a deletion.
        const MirrorWrite mirrorWrite = what == FormWrite::Insert   ? MirrorWrite::Insert
                                        : what == FormWrite::Change ? MirrorWrite::Change
                                                                    : MirrorWrite::Delete;
        if (!writeMirror(data, mirrorWrite, form.state().value(kCodeAtOpening).toUInt(), form.context().window))
            return false;
    }
    if (!tx.commit())
        return false;
    // Updated after the commit. If the write fails, the lists and the contract texts go on asking
    // by the code that the records really carry.
    form.state()[kStoredCode] = code;
    return true;
}

void closing(FormController& form)
{
    // Closes the accounting file if openMirror opened it; clearing the flag afterwards keeps a
    // second call from closing it again.
    if (form.state().value(kMirrorOpen).toBool())
        (void)form.context().data().file(u"SFPARTFIN")->close(Report::Quiet);  // read and written in transactions
    form.state()[kMirrorOpen] = false;
}

void startContracts(FormController& form)
{
    // The stored code goes to the contract window, not a typed one, so that a contract added there
    // is filed where writePartner will look for it.
    const std::uint32_t code = storedCode(form);
    shell::globals().SifraStranke = code;
    // The contract window can outlive the partner form, so its callback holds the form weakly and
    // does nothing once the form is gone or closed.
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    shell::startWindow(QStringLiteral("BrowseSFPARPOG"), {{kContractPartnerKey, qulonglong{code}}},
                       [alive](WindowContext& context) -> QWidget* {
                           QWidget* window = startBrowseSFPARPOG(context);
                           if (window)
                               QObject::connect(window, &QObject::destroyed, [alive] {
                                   if (const auto f = alive.lock(); f && f->isOpen()) {
                                       // A contract may have been added, changed or deleted in
                                       // that window, so the texts are read again when it is
                                       // destroyed.
                                       showContractTexts(*f);
                                       f->setHidden(0, f->isHidden(0));  // shows the texts again
                                   }
                               });
                           return window;
                       });
    showContractTexts(form);
}

void startGroups(FormController& form)
{
    shell::Globals& g = shell::globals();
    // Here the code in the record is handed over, typed but perhaps not yet saved, unlike the
    // stored code used for contracts. Code and name go both into the globals and into the values
    // given to the new window.
    const auto code = static_cast<std::uint32_t>(partner(form).integer(u"SIFRA"));
    const QString name = partner(form).text(u"NAZIV");
    g.SifraIzbranegaPartnerja = code;
    g.NazivIzbranegaPartnerja = name;
    shell::startWindow(QStringLiteral("IzbiraSFgrupeDobav"),
                       {{shell::handover::SifraIzbranegaPartnerja, qulonglong{code}},
                        {shell::handover::NazivIzbranegaPartnerja, name}},
                       groupsProcedure());
}

// The partner's code that the lists on the tabs show: the stored one.
ValueSource storedCodeOf(FormController& form)
{
    // The code is read anew at each call, so the lists follow once a write has moved the records.
    // The form is captured by reference and must therefore outlive the lists that use this source.
    return [&form] { return Value{std::int64_t{storedCode(form)}}; };
}

ListDeclaration accountsList(FormController& form)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("UpdateSFPARTN");
    d.file = QStringLiteral("SFPARRA");
    d.sortOrders = {{.key = QStringLiteral("SFPARRA:STEVILKAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {storedCodeOf(form)}}};
    d.sortsColumnsByValue = true;
    d.columns = {
        column("ŠTEVILKA TRR", "SFPARRA:STEVILKARACUNA", "@P####-####-####-###P", 19),
        column("NAZIV BANKE", "SFPARRA:NAZIVBANKE", "@s40", 40),
        column("BIC - SWIFT", "SFPARRA:BIC", "@s20", 20).sortedBy("SFPARRA:BICKLJUC"),
        column("PRIVZ.", "SFPARRA:TIPRACUNA", "@s2", 6)
            .computedBy([](const platform::data::Record& r) {
                // The field is a number: 0 shows blank, other values show "DA" for the default
                // account.
                return Value{r.integer(u"TIPRACUNA") != 0 ? QStringLiteral("DA") : QString()};
            })
            .aligned(Qt::AlignCenter, Qt::AlignCenter),
        column("PU", "SFPARRA:SIFRAPU", "@n_6B", 6).aligned(Qt::AlignRight),
    };
    d.buttons.close = {};
    d.form = UpdateSFPARRA;
    // Both tab lists carry the procedure name UpdateSFPARTN; this number tells them apart, 1 for
    // accounts and 2 for contacts.
    d.listControl = 1;
    d.keepsPosition = false;
    return d;
}

ListDeclaration contactsList(FormController& form)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("UpdateSFPARTN");
    d.file = QStringLiteral("SFPAROS");
    d.sortOrders = {{.key = QStringLiteral("SFPAROS:SIFRAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {storedCodeOf(form)}}};
    d.columns = {
        column("Kontaktna oseba", "SFPAROS:KONTAKTNAOSEBA", "@s30", 30),
        column("Oddelek v podjetju", "SFPAROS:ODDELEKVPODJETJU", "@s30", 30),
        column("Telefon", "SFPAROS:TELEFON1", "@s30", 30),
        column("Telefon / GSM", "SFPAROS:TELEFON2", "@s30", 30),
        column("E-pošta", "SFPAROS:EMAIL", "@s40", 40),
        column("Opombe", "SFPAROS:OPOMBE", "@s80", 80),
    };
    d.buttons.close = {};
    d.form = UpdateSFPAROS;
    d.listControl = 2;
    d.keepsPosition = false;
    return d;
}

// Fields without onPage belong to the first tab, and the other page numbers follow the order of
// d.pages. Code and name stand here twice: once for entry on the first tab, with their checks, and
// once at the end as read-only copies above the tabs. The tax number is placed beside the previous
// field, so the country mark must stay directly before it.
std::vector<FormField> partnerFields()
{
    const int above = kAboveTabs;
    return {
        // " &OSNOVNI PODATKI "
        entryField("SFPARTN:SIFRA", "Šifra:", "@n_10B").withTip("Šifra poslovnega partnerja")
            .withMsg("Šifra partnerja").asRequired("Šifra", "SFPARTN:Sifra").withRecall().checkedBy(codeAccepted),
        entryField("SFPARTN:NAZIV", "Naziv:", "@s40").withTip("Prvi del 40 mestnega naziva partnerja")
            .withMsg("Naziv partnerja").asRequired("Naziv", "SFPARTN:Naziv").withRecall(),
        entryField(kLastCodes, "Zadnji dobavitelj in kupec (šifra):", "@s20").asReadOnly().skippedByTab(),
        entryField("SFPARTN:NAZIV2", "Naziv-drugi del:", "@s40").withTip("Drugi del 40 mestnega naziva partnerja")
            .withRecall(),
        entryField("SFPARTN:NAZIV3", "Naziv-tretji del:", "@s40").withTip("Tretji del 40 mestnega naziva partnerja")
            .withRecall(),
        entryField("SFPARTN:NASLOV", "Naslov:", "@s40").withTip("Prvi del 40 mestnega naslova partnerja - ulica")
            .withMsg("Naslov partnerja").asRequired("Naslov", "SFPARTN:Naslov").withRecall(),
        entryField("SFPARTN:NASLOV2", "Naslov-drugi del:", "@s40").withTip("Drugi del 40 mestnega naslova partnerja")
            .withRecall(),
        entryField("SFDRZ:NAZIVDRZAVE", "Država:", "@s20")
            .withLookup({.codeField = "SFDRZ:OZNAKADRZAVE",
                         .nameField = "SFDRZ:NAZIVDRZAVE",
                         .target = "SFPARTN:DRZAVA",
                         .codeKey = "SFDRZ:STEVILKAKLJUC",
                         .nameKey = "SFDRZ:NAZIVKLJUC",
                         .picker = BrowseSFDRZAVE}),
        entryField("SFPARTN:DRZAVA", {}, "@s5").withTip("Oznaka države").asReadOnly().skippedByTab().withRecall()
            .checkedBy(countryAccepted),
        entryField("SFPTT:NAZIVPOSTE", "Pošta:", "@s20")
            .withLookup({.codeField = "SFPTT:POSTNASTEVILKA",
                         .nameField = "SFPTT:NAZIVPOSTE",
                         .target = "SFPARTN:POSTNASTEVILKA",
                         .codeKey = "SFPTT:STEVILKAKLJUC",
                         .nameKey = "SFPTT:NAZIVKLJUC",
                         .picker = BrowseSFPTT}),
        entryField("SFPARTN:POSTNASTEVILKA", {}, "@n_6B").withTip("Poštna številka").asReadOnly().skippedByTab()
            .withRecall().checkedBy(postAccepted),
        // " &KONTAKTI "
        entryField("SFPARTN:TELEFON", "Telefon:", "@s30").withTip("Telefonska številka (30 mest)").withRecall()
            .onPage(1),
        entryField("SFPARTN:TELEFON2", "Telefon 2 ali GSM:", "@s30").withTip("Številka dod.telefona ali GSM")
            .withRecall().onPage(1),
        entryField("SFPARTN:TELEFAKS", "Telefaks:", "@s30").withTip("Telefaks številka (30 mest)").withRecall()
            .onPage(1),
        entryField("SFPARTN:EMAIL", "E-pošta:", "@s40").withTip("Elektronski poštni naslov").withRecall().onPage(1),
        entryField("SFPARTN:WWW", "Spletni naslov:", "@s40").withTip("Naslov spletne strani").withRecall().onPage(1),
        entryField("SFPARTN:ODGOVORNAOSEBA", "Odgovorna oseba:", "@s20").withTip("Odgovorna oseba pri partnerju")
            .withRecall().onPage(1),
        entryField("SFPRODAJ:IME", "Za partnerja je zadolžen(a):", "@s30")
            .withLookup(codelists::salesRepLookup(QStringLiteral("SFPARTN:ZADOLZENZAPARTNERJA")))
            .withTip("Gor / dol za iskanje").onPage(1),
        // " &FINANCE "
        radioField("SFPARTN:DDV", " Zavezanec za plačilo DDV", {{" Da", "D"}, {" Ne", "N"}, {" Pavšal", "P"}})
            .withTip("Zavezanec za plačilo DDV (DA/NE/PAVŠAL)").withRecall().checkedBy(vatAccepted).onPage(2),
        // One row: the heading over the country mark and the number that follow it.
        entryField("SFPARTN:DRZAVAOZNAKA", "IDENT.ŠTEVILKA za DDV:\nOznaka države / številka:", "@s2")
            .withTip("Oznaka države pred davčno številko").withRecall().onPage(2),
        entryField("SFPARTN:DAVCNASTEVILKA", {}, "@s15").withTip("8 mestna davčna številka partnerja").withRecall()
            .checkedBy(taxNumberAccepted).besidePrevious().onPage(2),
        platform::ui::checkField(kTaxAsCode, " Šifra partnerja = DŠ").withTip("Ali je šifra partnerja enak DŠ - ne številči se zaporedoma")
            .checkedBy(taxAsCodeChanged).onPage(2),
        radioField("SFPARTN:BONITETA", " Bonitetni razred ",
                   {{" Prvi", "1"}, {" Drugi", "2"}, {" Tretji", "3"}, {" Neplačnik", "4"}, {" Blokada poslovanja", "5"}})
            .withTip("Bonitetni razred partnerja (1, 2 ali 3) 4-neplačnik 5-blokada poslovanja").withRecall().onPage(2),
        entryField("SFPARTN:DNIVALUTE", "Valuta plačila (dni):", "@n3B").withTip("Plačilni rok za partnerja v dnevih")
            .withRecall().onPage(2),
        radioField("SFPARTN:ZACETEKVALUTE", " Začetek valute plačila",
                   {{" Izdaja računa", "D"}, {" Opravljeno delo-dobava", "O"}})
            .withTip("Od kdaj velja valuta  D-dur, O-opravljeno delo(dobava)").withRecall().onPage(2),
        // " &STATISTIKA / OPOMBE "
        entryField("SFPARTN:SIFRADEJAVNOSTI", "Šifra dejavnosti:", "@s20").withRecall().onPage(3),
        entryField("SFPARTN:MATICNASTEVILKA", "Matična številka oz. obrtno dovoljenje:", "@s25")
            .withTip("Matična številka oz. št. obrtnega dovoljenja").withRecall().onPage(3),
        entryField("SFPARTN:OSNOVNIKAPITAL", "Osnovni kapital :", "@n-14.2B").withTip("Višina osnovnega kapitala")
            .withRecall().onPage(3),
        entryField("SFPARTN:OPOMBE1", "Opombe:", "@s80").withRecall().onPage(3),
        entryField("SFPARTN:OPOMBE2", {}, "@s80").withRecall().onPage(3),
        // " TRR  in  e-RAČUN "
        platform::ui::checkField("SFPARTN:SIFRAKIS", "  prejema e-RAČUN").withTip("Ali kupec želi prejemati račun v elektronski obliki ?")
            .withRecall().checkedBy(eInvoiceAccepted).onPage(4),
        platform::ui::checkField("SFPARTN:SKUPINA", " eRačun bizBox (ZZI) preko bančnih kanalov (eBanka)").withRecall().onPage(4),
        // below the tabs, then above them
        entryField(kGoodsContract, {}, "@s25").asReadOnly().skippedByTab().onPage(kBelowTabs),
        entryField(kServicesContract, {}, "@s25").asReadOnly().skippedByTab().onPage(kBelowTabs),
        entryField("SFPARTN:SIFRA", "Šifra:", "@n_8B").asReadOnly().skippedByTab().onPage(above),
        entryField("SFPARTN:NAZIV", "Naziv:", "@s40").asReadOnly().skippedByTab().onPage(above),
    };
}

}  // namespace

const FormDeclaration& updateSFPARTNForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPARTN");
        d.file = QStringLiteral("SFPARTN");
        d.otherFiles = {QStringLiteral("SFPTT"), QStringLiteral("SFDRZAVE"), QStringLiteral("SFPRODAJ"),
                        QStringLiteral("SFPARPOG")};
        d.title = QStringLiteral(" AŽURIRANJE PODATKOV POSLOVNEGA PARTNERJA");
        d.modes.view = QStringLiteral("Vpogled zapisa");
        d.modes.insert = QStringLiteral("Dodajanje zapisda");
        d.modes.change = QStringLiteral("Spreminjanje zapisa");
        d.modes.remove = QString();
        d.okCaption = QStringLiteral("V REDU");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        // Pages are counted from 0 in this order, by the fields, the buttons and the two lists
        // alike; a tab put in between shifts the numbers used there. The last one, page 5, has no
        // entry fields and holds just the contacts list.
        d.pages = {QStringLiteral(" &OSNOVNI PODATKI "), QStringLiteral(" &KONTAKTI "), QStringLiteral(" &FINANCE "),
                   QStringLiteral(" &STATISTIKA / OPOMBE "), QStringLiteral(" TRR  in  e-RAČUN "),
                   QStringLiteral(" OSE&BE ")};
        d.fields = partnerFields();
        d.buttons = {
            {.caption = QStringLiteral("?"),
             .tip = QStringLiteral("Pomoč pri vnosu šifre poslovnega partnerja"),
             .page = 0,
             .action = [](FormController& form) { PomocSifraPartnerja(form.context()); }},
            {.caption = QStringLiteral("POGODBA   [F7]"), .key = Qt::Key_F7, .action = startContracts},
            {.caption = QStringLiteral(" SKUPINE IZDELKOV - DOB."),
             .tip = QStringLiteral("Šifrant skupin in PODSKUPIN izdelkov za vnos podatkov DOBAVITELJA ."),
             .action = startGroups,
             .enabled = [](const FormController&) { return bool(groupsProcedure()); }},
        };
        d.lists = {{.page = 4, .declare = accountsList}, {.page = 5, .declare = contactsList}};
        d.opening = opening;
        d.prime = prime;
        d.okSelected = okSelected;
        d.fieldSelected = checkedOnEveryLeave;
        d.beforeWrite = complete;
        d.writing = writePartner;
        d.closing = closing;
        return d;
    }();
    return form;
}

void UpdateSFPARTN(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPARTNForm(), context, request, std::move(done));
}

void installPartnerGroupsProcedure(shell::ProcedureFactory factory) { groupsProcedure() = std::move(factory); }

// Builds the text from its two arguments without touching the globals. A last number of 0 is
// printed as 0 here, while the form's own line leaves it blank.
QStringList numberingHelpLines(std::uint32_t lastSupplier, std::uint32_t lastCustomer)
{
    return {
        QStringLiteral("Za šifre DOBAVITELJEV se uporabljajo številke od 1 do 999."),
        QStringLiteral("Zadnjo, ki je bila uporabljena, lahko vidite na prejšnjem ekranu."),
        QStringLiteral("Trenutno je : %1").arg(lastSupplier),
        QStringLiteral("Za šifre KUPCEV se uporabljajo številke od 10.000 do 99.999 ."),
        QStringLiteral("Zadnjo, ki je bila uporabljena, lahko vidite na prejšnjem ekranu."),
        QStringLiteral("Trenutno je : %1").arg(lastCustomer),
    };
}

void PomocSifraPartnerja(WindowContext& context)
{
    const shell::Globals& g = shell::globals();
    const QStringList lines = numberingHelpLines(g.ZADNJIDOBAVITELJ, g.ZADNJIKUPEC);
    // Request and response are reset before the dialog opens, so an old answer in the shared
    // context is not taken for this one. Closing sets Cancelled, since the window gives
    // information and has no other result.
    context.zahtevaOkna = Request::None;
    context.odzivOkna = Response::None;
    auto settings = context.settings;
    platform::openWindowDialog(
        context.window,
        [lines, settings](QWidget* parent) -> QDialog* {
            auto* dialog = new QDialog(parent);
            dialog->setObjectName(QStringLiteral("PomocSifraPartnerja"));
            dialog->setWindowTitle(QStringLiteral("   INFORMACIJA O ŠIFRIRANJU DOBAVITELJEV IN KUPCEV"));
            auto* layout = new QVBoxLayout(dialog);
            for (const QString& line : lines)
                layout->addWidget(new QLabel(line));
            auto* close = new QPushButton(QStringLiteral("ZAPRI"));
            QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
            layout->addWidget(close);
            if (settings)
                restoreWindowPlacement(*dialog, *settings, QStringLiteral("PomocSifraPartnerja"), Sizing::Fixed);
            return dialog;
        },
        [&context, settings](QDialog* dialog) mutable {
            // The dialog pointer is tested as well as the settings, so the placement is stored
            // when both exist, under the same name that it was restored from.
            if (dialog && settings)
                storeWindowPlacement(*dialog, *settings, QStringLiteral("PomocSifraPartnerja"), Sizing::Fixed);
            context.odzivOkna = Response::Cancelled;
        });
}

}  // namespace partners
