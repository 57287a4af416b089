/*
 * Declares the browse list and the entry form for the bank codes in SFBANBIC, along with the two
 * window procedures that open them. The list names the form's procedure as its form, which links
 * the two. Each declaration is built on first use and then shared by every later opening. The
 * entries kept here are the ones bankOfAccount looks up by bank code.
 */
#include "partners/bankbic.h"

#include "codelists/codelistwindows.h"
#include "platform/ui/listview.h"

namespace partners {

using namespace platform::ui;

const ListDeclaration& browseSFBANBICList()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for a window that is still open after its procedure has returned.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFBANBIC");
        d.title = QStringLiteral("PREGLED BIC (SWIFT) KOD SLOVENSKIH BANK");
        d.file = QStringLiteral("SFBANBIC");
        d.sortOrders = {{.key = QStringLiteral("SFBANBIC:PONAZIVU"), .locator = LocatorKind::Incremental}};
        // The name column is 40 wide although its picture allows 79 characters, so long names need
        // the form to be seen in full.
        d.columns = {
            column("IDENT", "SFBANBIC:SIFRABANKE", "@n02", 5).aligned(Qt::AlignRight),
            column("NAZIV", "SFBANBIC:NAZIVBANKE", "@s79", 40),
            column("BIC - SWIFT", "SFBANBIC:BICBANKE", "@s20", 20),
            column("Naslov Banke", "SFBANBIC:NASLOVBANKE", "@s59", 30),
            column("Pošta in kraj banke", "SFBANBIC:POSTAKRAJ", "@s59", 30),
            column("Poravnalni račun", "SFBANBIC:PORAVNALNIRACUN", "@s29", 20),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFBANBIC;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFBANBICForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFBANBIC");
        d.file = QStringLiteral("SFBANBIC");
        d.title = QStringLiteral("BIC - SWIFT");
        d.tab = QStringLiteral(" PODATKI ");
        codelists::useEnglishModeTitles(d, QStringLiteral("SFBANBIC"));
        // The code and the name are marked as required, but the BIC is not. An entry can thus lack
        // a BIC, and an account lookup then yields a bank name with an empty BIC. Names may be up
        // to 79 characters, of which that lookup keeps the first 40.
        d.fields = {
            entryField("SFBANBIC:SIFRABANKE", "Šifra banke :", "@n02")
                .asRequired("Šifra banke", "SFBANBIC:SifraBanke")
                .withRecall(),
            entryField("SFBANBIC:BICBANKE", "BIC SWIFT koda :", "@s20").withRecall(),
            entryField("SFBANBIC:NAZIVBANKE", "Naziv banke :", "@s79")
                .asRequired("Naziv banke", "SFBANBIC:NazivBanke")
                .withRecall(),
            entryField("SFBANBIC:NASLOVBANKE", "Naslov banke:", "@s59").withRecall().withLineAbove(),
            entryField("SFBANBIC:POSTAKRAJ", "Pošta in kraj banke:", "@s59").withRecall(),
            entryField("SFBANBIC:PORAVNALNIRACUN", "Poravnalni račun:", "@s29").withRecall(),
        };
        d.okCaption = QStringLiteral("V redu");
        d.cancelCaption = QStringLiteral("Prekliči");
        d.keepsPosition = false;
        return d;
    }();
    return form;
}

void BrowseSFBANBIC(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFBANBICList(), context, request, std::move(done));
}

void UpdateSFBANBIC(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFBANBICForm(), context, request, std::move(done));
}

}  // namespace partners
