/*
 * Declares the form for one contact person of a business partner (SFPAROS) and opens it for a
 * caller. The declaration is built once and shared by all openings, so what differs between
 * records comes in through the prime callback.
 */
#include "partners/contacts.h"

#include "partners/partnercode.h"

namespace partners {

using namespace platform::ui;

const FormDeclaration& updateSFPAROSForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPAROS");
        d.file = QStringLiteral("SFPAROS");
        d.title = QStringLiteral("Update the SFPAROS File");
        d.tab = QStringLiteral(" PODATKI ");
        d.modePlace = ModePlace::Title;
        d.modes.view = QStringLiteral("View Record");
        d.modes.insert = QStringLiteral("Dodajanje");
        d.modes.change = QStringLiteral("Spreminjanje");
        d.okCaption = QStringLiteral(" V REDU");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        // The partner's code is required but read-only and skipped by Tab, so the user cannot type
        // a missing one. The partner's name belongs to SFPARTN and is only shown, to tell whose
        // contact is being edited.
        d.fields = {
            entryField("SFPAROS:KONTAKTNAOSEBA", "Kontaktna oseba:", "@s30")
                .withTip("Kontaktna Oseba")
                .withMsg("Kontaktna Oseba")
                .asRequired("Kontaktna oseba", "SFPAROS:KontaktnaOseba")
                .withRecall(),
            entryField("SFPAROS:ODDELEKVPODJETJU", "Oddelek v podjetju:", "@s30")
                .withTip("Oddelek v podjetju")
                .withRecall(),
            entryField("SFPAROS:TELEFON1", "Telefon:", "@s30").withTip("Telefonska številka kontaktne osebe").withRecall(),
            entryField("SFPAROS:TELEFON2", "Telefon 2 ali GSM:", "@s30").withTip("Številka dod.telefona ali GSM").withRecall(),
            entryField("SFPAROS:EMAIL", "E-pošta:", "@s40").withTip("Elektronski poštni naslov").withRecall(),
            entryField("SFPAROS:OPOMBE", "Opombe:", "@s80").withTip("Opombe za kontaktno osebo").withRecall(),
            entryField("SFPAROS:SIFRAPARTNERJA", {}, "@n_10B")
                .withTip("Šifra poslovnega partnerja")
                .withMsg("Šifra partnerja")
                .asReadOnly()
                .skippedByTab()
                .asRequired("Šifra", "SFPAROS:SifraPartnerja")
                .withRecall(),
            entryField("SFPARTN:NAZIV", {}, "@s40").withTip("Prvi del 40 mestnega naziva partnerja").asReadOnly()
                .skippedByTab(),
        };
        // Names SIFRAPARTNERJA as the owner field for primeOwner. Since the field cannot be typed
        // into, the code has to be there before the required-field check runs.
        d.prime = [](FormController& form) { primeOwner(form, u"SIFRAPARTNERJA"); };
        return d;
    }();
    return form;
}

// `done` is moved on to openForm, so it must not be used here after that call.
void UpdateSFPAROS(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFPAROSForm(), context, request, std::move(done));
}

}  // namespace partners
