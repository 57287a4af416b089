/*
 * Lists and edits the purpose codes of payments and offers them as a lookup for a caller's field.
 * Two declarations, each built on first use and then shared, describe the list and the form; the
 * window procedures open them in the caller's context. The list names the form for its changes,
 * and the lookup names the list as its picker.
 */
#include "codelists/purposecodes.h"

#include "codelists/codelistwindows.h"
#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;

const ListDeclaration& pregledKodNamenovList()
{
    // Built once and shared by every window that shows the list, so it must hold nothing that
    // belongs to a single context.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("PregledKodNamenov");
        d.title = QStringLiteral(" EVIDENCA KOD NAMENOV (plačila)");
        d.file = QStringLiteral("eRACNAM");
        // Always in the order of codes: no heading sorts.
        ListSortOrder byCode;
        byCode.key = QStringLiteral("ERACNAM:PO_KODI");
        byCode.locator = LocatorKind::Incremental;
        // The only sort order given. The columns name no key of their own, so a column that should
        // sort needs one added to it.
        d.sortOrders = {byCode};
        d.columns = {
            column("KODA", "ERACNAM:KODA", "@s7", 7),
            column("OPIS", "ERACNAM:OPIS", "@s74", 50),
            column("N1", "ERACNAM:SIFRA", "@n13", 13).aligned(Qt::AlignRight, Qt::AlignCenter),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateERACNAM;
        return d;
    }();
    return list;
}

const FormDeclaration& updateERACNAMForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateERACNAM");
        d.file = QStringLiteral("eRACNAM");
        d.title = QStringLiteral("Update the eRACNAM File");
        d.tab = QStringLiteral(" PODATKI ");
        useEnglishModeTitles(d, QStringLiteral("eRACNAM"));
        d.okCaption = QStringLiteral("POTRDI");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        d.keepsPosition = false;
        d.fields = {
            // Given by the numbering; a click lets one type another.
            entryField("ERACNAM:SIFRA", "ŠIFRA:", "@n4").skippedByTab().withRecall(),
            entryField("ERACNAM:KODA", "KODA:", "@s7").withRecall(),
            entryField("ERACNAM:OPIS", "OPIS:", "@s74").withRecall(),
        };
        // The zero-based index of KODA. Typing starts there because SIFRA, at index 0, is already
        // filled by the numbering.
        d.firstField = 1;
        return d;
    }();
    return form;
}

LookupDeclaration purposeCodeLookup(QString target)
{
    // The empty name key means that a typed description is not searched; it is only shown beside
    // the code.
    return LookupDeclaration{.codeField = QStringLiteral("ERACNAM:KODA"),
                             .nameField = QStringLiteral("ERACNAM:OPIS"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("ERACNAM:PO_KODI"),
                             .nameKey = {},  // the code is what one types
                             .picker = PregledKodNamenov};
}

void PregledKodNamenov(WindowContext& context, Request request, Continuation done)
{
    // The continuation goes on unchanged and nothing is copied into the context's values. A caller
    // that selected takes the code from the record buffer itself.
    openList(pregledKodNamenovList(), context, request, std::move(done));
}

void UpdateERACNAM(WindowContext& context, Request request, Continuation done)
{
    openForm(updateERACNAMForm(), context, request, std::move(done));
}

}  // namespace codelists
