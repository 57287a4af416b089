/*
 * Lists, edits and picks the sales representatives and guards their deletion. The list and the
 * form are shared declarations opened in the caller's context; the list leads to the form for
 * changes and to the option window of the printed code list. A request to delete is first checked
 * against the invoices, using the representative in the context's record buffer, and the form
 * opens only when no invoice stands in the way. A refusal answers the caller as a cancelled window
 * would.
 */
#include "codelists/salesreps.h"

#include "codelists/codeuse.h"
#include "codelists/salesrepreport.h"
#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;
using platform::data::Record;

namespace {

// Shared by the list column and the form field, so that a number looks the same in both.
const QString kGsmPicture = QStringLiteral("@P### ### ###P");

}  // namespace

const ListDeclaration& browseSFPRODAJList()
{
    // Built on the first call and then shared by all windows. The button's action below therefore
    // takes the list it is run from as a parameter and captures none.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFPRODAJ");
        d.title = QStringLiteral(" PREGLED REFERENTOV / PRODAJALCEV");
        d.file = QStringLiteral("SFPRODAJ");
        d.sortsColumnsByValue = true;
        d.columns = {
            column("ŠIFRA", "SFPRODAJ:SIFRA", "@n3B", 5).sortedBy("SFPRODAJ:SIFRAKLJUC"),
            column("IME in PRIIMEK", "SFPRODAJ:IME", "@s30", 30).sortedBy("SFPRODAJ:IMEKLJUC"),
            column("DAVČNA št.", "SFPRODAJ:DAVCNASTEV", "@N_8B", 10),
            column("GSM", "SFPRODAJ:GSM", kGsmPicture, 11),
            column("e-naslov", "SFPRODAJ:E_NASLOV", "@s30", 30),
            column("Sporočila", "SFPRODAJ:SPOROCILAKAM", "@s1", 9),
        };
        d.defaultSortColumn = 1;
        d.rowBands = RowBands{QColor(249, 228, 206), QColor(241, 197, 148)};
        d.buttons.select = QStringLiteral(" &Izberi");
        d.buttons.insert = QStringLiteral(" &Dodaj");
        d.buttons.remove = QStringLiteral(" &Briši");
        d.buttons.close = QStringLiteral("ZAPRI");
        // The button and F5 run the same action. The option window opens in the list's own
        // context, and its continuation is empty because the list does nothing with the answer.
        d.extraButtons = {ListExtraButton{
            .caption = QStringLiteral("&Tiskaj   [F5]"),
            .enabled = {},
            .action = [](ListController& list) { OknoIzpisaReferentov(list.context(), Request::None, {}); },
            .key = Qt::Key_F5,
        }};
        d.form = UpdateSFPRODAJ;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFPRODAJForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFPRODAJ");
        d.file = QStringLiteral("SFPRODAJ");
        d.title = QStringLiteral("   AŽURIRANJE PODATKOV PRODAJALCA / ZAPOSLENEGA");
        d.tab = QStringLiteral(" PODATKI");
        d.okCaption = QStringLiteral("V REDU");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        d.fields = {
            // Given by the numbering.
            entryField("SFPRODAJ:SIFRA", "Šifra:", "@n3B")
                .withTip("Šifra prodajalca")
                .withMsg("Šifra prodajalca")
                .asReadOnly()
                .asRequired("Šifra", "SFPRODAJ:Sifra")
                .withRecall(),
            entryField("SFPRODAJ:IME", "Ime in priimek:", "@s30")
                .withTip("Ime (in priimek) prodajalca")
                .withMsg("Ime (in priimek) prodajalca")
                .asRequired("Ime (priimek)", "SFPRODAJ:Ime")
                .withRecall(),
            entryField("SFPRODAJ:DAVCNASTEV", "*Davčna štev.:", "@N_8B")
                .withTip("Davčna številka prodajlca")
                .withRecall(),
            entryField("SFPRODAJ:GSM", "GSM:", kGsmPicture).withTip("Številka mobilnega telefona").withRecall(),
            entryField("SFPRODAJ:E_NASLOV", "e-naslov:", "@s30").withTip("Elektronski naslov").withRecall(),
            radioField("SFPRODAJ:SPOROCILAKAM", " Pošiljanje sporočil ", {{" GSM", "T"}, {" e-pošta", "E"}})
                .withTip("Kam se pošiljajo obvestila (T- telefon, E - elektronska pošta)")
                .withRecall(),
        };
        // The zero-based index of IME: the code at index 0 is read-only, so typing can only start
        // behind it.
        d.firstField = 1;
        return d;
    }();
    return form;
}

LookupDeclaration salesRepLookup(QString target)
{
    // Both the code and the name have a key, so either can be typed in the caller's field pair.
    // The picker is the same list that the menus of other windows can open by procedure.
    return LookupDeclaration{.codeField = QStringLiteral("SFPRODAJ:SIFRA"),
                             .nameField = QStringLiteral("SFPRODAJ:IME"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFPRODAJ:SIFRAKLJUC"),
                             .nameKey = QStringLiteral("SFPRODAJ:IMEKLJUC"),
                             .picker = BrowseSFPRODAJ};
}

void BrowseSFPRODAJ(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFPRODAJList(), context, request, std::move(done));
}

void UpdateSFPRODAJ(WindowContext& context, Request request, Continuation done)
{
    // Only a deletion needs the check. The record buffer must already hold the representative to
    // be deleted, because the code is taken from there.
    if (request == Request::Delete) {
        // Invoices keep their representative's code, and the fiscal confirmation sends
        // the tax number of whoever has that code.
        const std::int64_t code = context.data().file(u"SFPRODAJ")->record().integer(u"SIFRA");
        // Builds the refusal from the invoice that names the representative. The arguments fill
        // the places in rising order, so they must keep this sequence: representative 7 on an
        // invoice with the texts A and R, kind 51 and number 120 gives "7" and then "A-R/51 št.
        // 120".
        const auto message = [code](const Record& invoice) {
            return QStringLiteral("Referenta %1 ni mogoče brisati:|naveden je na računu %2-%3/%4 št. %5.")
                .arg(code)
                .arg(invoice.text(u"VRSTAPRODAJE").trimmed(), invoice.text(u"OZNAKADOKUMENTA").trimmed())
                .arg(invoice.integer(u"VRSTAPROMETA"))
                .arg(invoice.integer(u"STEVILKADOKUMENTA"));
        };
        // Looks in RACUNI for an invoice whose REFERENT is this code. When the deletion is refused
        // the form never opens, so the caller has to be answered here; without that its
        // continuation would not run.
        if (refusedWhileNamed(context.data(), u"RACUNI", u"REFERENT", code, message, context.window)) {
            answerCancelled(context, done);
            return;
        }
    }
    // `done` is moved only at this point, since the refusal above still needs it whole.
    openForm(updateSFPRODAJForm(), context, request, std::move(done));
}

}  // namespace codelists
