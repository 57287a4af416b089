/*
 * Edits one bank account and keeps its number, BIC and bank name in step. The checks of the number
 * and of the BIC fill in the other fields and record the accepted values with noteAccepted, so
 * that OK's pass over the fields does not repeat a lookup for an unchanged value. This relies on
 * noteOpening having recorded the starting values, for a stored account as for a new one. The BIC
 * picker answers later through a continuation, and its choice reaches the form by takeAccountBank.
 */
#include "partners/partneraccounts.h"

#include <QPointer>

#include "partners/accountbank.h"
#include "partners/bankbic.h"
#include "partners/partnercode.h"
#include "platform/report/wordoutput.h"
#include "platform/services/messages.h"
#include "platform/ui/formaccepted.h"

namespace partners {

using namespace platform::ui;
using platform::data::Report;
using platform::data::Status;

namespace {

const QString kNumber = QStringLiteral("SFPARRA:STEVILKARACUNA");
const QString kBic = QStringLiteral("SFPARRA:BIC");
const QString kAccountBank = QStringLiteral("SFPARRA:NAZIVBANKE");
const QString kBudgetUser = QStringLiteral("SFPARRA:SIFRAPU");
const QString kNotice = QStringLiteral("LOC:OBVESTILOPU");
const QString kNoticeText = QStringLiteral("za PU:  'UJPLSI2DICL'   !");

QString accountField(FormController& form, const QString& field)
{
    return platform::data::valueText(form.value(form.fieldIndex(field)));
}

void setAccountField(FormController& form, const QString& field, const QString& value)
{
    form.setValue(form.fieldIndex(field), value);
}

// The budget-user warning, each time OK receives the focus.
void warnBudgetUser(FormController& form)
{
    // A budget-user code of 0 means that there is nothing to compare, whatever the BIC. Otherwise
    // a BIC that is not the budget users' one brings up both the notice beside the field and the
    // message; neither stops the user from pressing OK.
    const bool wrongBic = form.file().record().integer(u"SIFRAPU") != 0 && !isBudgetUsersBic(accountField(form, kBic));
    const int notice = form.fieldIndex(kNotice);
    setAccountField(form, kNotice, wrongBic ? kNoticeText : QString());
    // Set in both directions, so the notice disappears once the BIC has been corrected and OK gets
    // the focus again.
    form.setHidden(notice, !wrongBic);
    if (wrongBic)
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Verjetno niste izbrali prave BIC kode proračunskega uporabnika !"),
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, form.context().window);
}

bool accountNumberAccepted(FormController& form)
{
    // The bank name can be edited by hand. Skipping an unchanged number on OK keeps such an edit
    // from being overwritten by the lookup below.
    if (form.acceptingAll() && unchangedSinceAccepted(form, kNumber))
        return true;
    noteAccepted(form, kNumber);
    if (isBudgetUsersBic(accountField(form, kBic)))
        return true;
    const AccountBank bank = bankOfAccount(form.context().data(), accountField(form, kNumber));
    setAccountField(form, kBic, bank.bic);
    setAccountField(form, kAccountBank, bank.name);
    // The BIC was just set from the number. Noting it as accepted spares accountBicAccepted a
    // second lookup during OK's pass.
    noteAccepted(form, kBic);
    if (!form.acceptingAll())
        form.focusOk();  // the focus moves on to OK (its warning runs as it gets there)
    return true;
}

// Takes the entry now in the SFBANBIC buffer.
void takeAccountBank(FormController& form, bool withBic)
{
    // With withBic false the BIC stays exactly as typed and just the name is taken, which suits a
    // BIC that was found; after a pick the BIC has to come from the chosen bank as well.
    const auto& bank = form.file(u"SFBANBIC")->record();
    if (withBic)
        setAccountField(form, kBic, bank.text(u"BICBANKE"));
    setAccountField(form, kAccountBank, bank.text(u"NAZIVBANKE"));
    noteAccepted(form, kBic);
}

// Calls the BIC picker on the form's BIC; `done` gets whether a bank was picked.
void pickBank(FormController& form, std::function<void(FormController&, bool)> done)
{
    // The picker finds the form's present BIC in the SFBANBIC buffer.
    form.file(u"SFBANBIC")->record().setText(u"BICBANKE", accountField(form, kBic));
    // The account form can be closed while the picker is open, so it is held weakly and the answer
    // is dropped when it is gone.
    const std::weak_ptr<FormController> alive = form.weak_from_this();
    BrowseSFBANBIC(form.context(), Request::Select, [alive, done = std::move(done)](Response response) {
        if (const auto form = alive.lock(); form && form->isOpen()) {
            done(*form, response == Response::Completed);
            form->redisplay();
        }
    });
}

bool accountBicAccepted(FormController& form)
{
    if (form.acceptingAll() && unchangedSinceAccepted(form, kBic))
        return true;
    // Noted before the lookup, so a BIC that is in no list also counts as accepted. After a
    // cancelled pick it passes OK unchanged, but the bank name has been emptied and is a required
    // field, so the user still has to fill it.
    noteAccepted(form, kBic);
    const QString bic = accountField(form, kBic).trimmed();
    // An empty BIC is accepted and leaves the bank name as it stands.
    if (bic.isEmpty())
        return true;
    platform::data::FileAccess& banks = *form.file(u"SFBANBIC");
    banks.record().clear();
    banks.record().setText(u"BICBANKE", accountField(form, kBic));
    if (banks.fetch(u"SFBANBIC:BICKLJUC", Report::Quiet) == Status::Ok) {
        takeAccountBank(form, false);
        return true;
    }
    pickBank(form, [](FormController& f, bool picked) {
        if (picked) {
            takeAccountBank(f, true);
        } else {
            setAccountField(f, kAccountBank, QString());  // the typed BIC stays
            f.setFocus(f.fieldIndex(kBic));
        }
    });
    return false;  // the picker decides; the focus stays on the BIC meanwhile
}

// The values present at the start count as accepted, so pressing OK on an untouched account looks
// nothing up and keeps the stored bank name.
void noteOpening(FormController& form)
{
    noteAccepted(form, kNumber);
    noteAccepted(form, kBic);
    form.setHidden(form.fieldIndex(kNotice), true);
}

}  // namespace

const FormDeclaration& updateSFPARRAForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPARRA");
        d.file = QStringLiteral("SFPARRA");
        d.otherFiles = {QStringLiteral("SFBANBIC")};
        d.title = QStringLiteral("Update the SFPARRA File");
        d.tab = QStringLiteral(" PODATKI TRR ");
        d.modePlace = ModePlace::Title;
        d.modes.view = QStringLiteral("Vpogled");
        d.modes.insert = QStringLiteral("DODAJANJE ...");
        d.modes.change = QStringLiteral("SPREMINJANJE ...");
        d.okCaption = QStringLiteral("V REDU");
        d.cancelCaption = QStringLiteral("PREKLIČI ");
        d.keepsPosition = false;
        d.fields = {
            entryField("SFPARRA:SIFRAPOSLOVNEGARACUNA", "Zap. štev. :", "@n3").withRecall(),
            entryField(kNumber, "TRR:", "@s15")
                .asRequired("Številka računa", "SFPARRA:StevilkaRacuna")
                .withRecall()
                .checkedBy(accountNumberAccepted),
            platform::ui::checkField("SFPARRA:TIPRACUNA", "  privzeti račun za poslovanje").withRecall(),
            entryField(kBic, "BIC-SWIFT:", "@s20")
                .withRecall()
                .checkedBy(accountBicAccepted)
                .withButton(QStringLiteral("..."),
                            [](FormController& form, int) {
                                // A cancelled pick from the button changes nothing, while one
                                // forced by an unknown BIC empties the bank name.
                                pickBank(form, [](FormController& f, bool picked) {
                                    if (picked)
                                        takeAccountBank(f, true);
                                });
                            }),
            entryField(kNotice, {}, "@s30").asReadOnly().skippedByTab(),
            entryField(kAccountBank, "BANKA:", "@s40").asRequired("Naziv banke", "SFPARRA:NazivBanke").withRecall(),
            entryField(kBudgetUser, "Šifra PU:", "@n_6B").withRecall(),
            entryField("SFPARRA:SIFRAPARTNERJA", "Imetnik računa:", "@n_12B")
                .asRequired("Šifra", "SFPARRA:SifraPartnerja")
                .withRecall()
                .asReadOnly()
                .skippedByTab(),
            entryField("SFPARTN:NAZIV", {}, "@s40").asReadOnly().skippedByTab(),
        };
        d.buttons = {
            {.caption = {},
             .tip = QStringLiteral("Register proračunskih uporabnikov"),
             .page = 0,
             .action = [](FormController&) { platform::report::OdpriDatoteko(QString::fromUtf16(kBudgetUsersRegister)); }},
        };
        d.opening = noteOpening;
        // The holder's code is filled in first; then the starting values are noted again, because
        // the record is now the new one.
        d.prime = [](FormController& form) {
            primeOwner(form, u"SIFRAPARTNERJA");
            noteOpening(form);
        };
        d.okSelected = warnBudgetUser;
        return d;
    }();
    return form;
}

void UpdateSFPARRA(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPARRAForm(), context, request, std::move(done));
}

}  // namespace partners
