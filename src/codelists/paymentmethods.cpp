/*
 * Keeps the payment methods and hands a chosen or stored one to callers as a small value. The list
 * and the form are fixed declarations opened in the caller's context. A pick reads the context's
 * SFNACPL buffer once the list has completed, while a search by code reads the record aside; both
 * turn the record into a PaymentMethod in the same way. Callers that know the windows by name need
 * the installing function to have run first.
 */
#include "codelists/paymentmethods.h"

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace codelists {

using namespace platform::ui;
using platform::data::Record;
using platform::data::Value;

namespace {

PaymentMethod methodOf(const Record& r)
{
    // The description is cut to 20 characters first and trimmed afterwards, so a cut that falls
    // just behind a word leaves no trailing space. Leading spaces count towards the 20. Any FURS
    // value other than 0 means that the invoices are sent.
    return {r.text(u"NACINPLACILA").trimmed(),
            r.text(u"OPISPLACILA").left(PaymentMethod::kShownDescription).trimmed(), r.integer(u"FURS") != 0};
}

}  // namespace

const ListDeclaration& browseSFNACPLList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = kBrowseSFNACPL;
        d.title = QStringLiteral(" EVIDENCA NAČINOV PLAČILA");
        d.file = QStringLiteral("SFNACPL");
        d.columns = {
            column("ŠIFRA", "SFNACPL:NACINPLACILA", "@s1", 6).aligned(Qt::AlignCenter, Qt::AlignCenter)
                .sortedBy("SFNACPL:SIFRAKLJUC"),
            column("OPIS", "SFNACPL:OPISPLACILA", "@s30", 30).sortedBy("SFNACPL:OPISKLJUC"),
            // Loc:FURS
            column("FURS", {}, "@s2", 5)
                .aligned(Qt::AlignCenter, Qt::AlignCenter)
                .computedBy([](const Record& r) {
                    // The column has no field of its own: it shows "DA" for a nonzero FURS and
                    // stays empty for 0.
                    return Value(r.integer(u"FURS") != 0 ? QStringLiteral("DA") : QString());
                }),
        };
        d.defaultSortColumn = 1;
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFNACPL;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFNACPLForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = kUpdateSFNACPL;
        d.file = QStringLiteral("SFNACPL");
        d.title = QStringLiteral("AŽURIRANJE NAČINA PLAČILA");
        d.modePlace = ModePlace::Title;
        // Viewing and deleting show the plain title, inserting and changing a word of their own.
        // The title has to be set before these copies are taken.
        d.modes.view = d.title;
        d.modes.insert = QStringLiteral("Dodajanje ");
        d.modes.change = QStringLiteral("Spreminjanje");
        d.modes.remove = d.title;
        d.okCaption = QStringLiteral("POTRDI");
        d.cancelCaption = QStringLiteral("PREKLIČI");
        d.fields = {
            entryField("SFNACPL:NACINPLACILA", "Način plačila:", "@s1")
                .withTip("Način plačila računa")
                .asRequired("Način plačila", "SFNACPL:NACINPLACILA")
                .withRecall(),
            entryField("SFNACPL:OPISPLACILA", "Oznaka in opis načina plačila:", "@s30")
                .withTip("Opis načina plačila (gotovinsko, kartica, ček ...)")
                .asRequired("Opis načina plačila", "SFNACPL:OPISPLACILA")
                .withRecall(),
            checkField("SFNACPL:FURS", "  FURS (davčno potrjevanje računov za ta način plačila)")
                .withTip("Ali se za to vrsto plačila pošilja račune v davčno potrjevanje 1 ali ne 0")
                .withRecall(),
        };
        return d;
    }();
    return form;
}

void BrowseSFNACPL(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFNACPLList(), context, request, std::move(done));
}

void UpdateSFNACPL(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFNACPLForm(), context, request, std::move(done));
}

void pickPaymentMethod(WindowContext& context, std::function<void(std::optional<PaymentMethod>)> done)
{
    // `done` moves into the continuation, because this function may return while the list is still
    // open. The context is held by reference and must live until the list answers.
    BrowseSFNACPL(context, Request::Select, [&context, done = std::move(done)](Response r) {
        // Stays empty for every response but Completed. Only then is the buffer taken as a choice;
        // after a cancel it would pass the caller's own record off as one.
        std::optional<PaymentMethod> chosen;
        if (r == Response::Completed)
            chosen = methodOf(context.data().file(u"SFNACPL")->record());
        // Calling an empty std::function throws, so a caller may leave the callback out.
        if (done)
            done(chosen);
    });
}

std::optional<PaymentMethod> paymentMethod(platform::data::DataContext& data, const QString& code)
{
    // A blank code is answered without touching the file. The trimming serves this test only: the
    // search below gets the code as it was given.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    // The lambda puts the code into the record used for the search and borrows `code` by
    // reference, which suits a search finished within this call.
    const auto stored = shell::readAside(*data.file(u"SFNACPL"), u"SFNACPL:SIFRAKLJUC",
                                         [&code](Record& r) { r.setText(u"NACINPLACILA", code); });
    if (!stored)
        return std::nullopt;
    // Uses the same conversion as the picker, so a method found by code equals the one picked from
    // the same record, cut description included.
    return methodOf(*stored);
}

LookupDeclaration paymentMethodLookup(QString target)
{
    // Unlike a lookup by code alone, both fields have a key here, so a typed description can be
    // searched as well as a typed code.
    return LookupDeclaration{.codeField = QStringLiteral("SFNACPL:NACINPLACILA"),
                             .nameField = QStringLiteral("SFNACPL:OPISPLACILA"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFNACPL:SIFRAKLJUC"),
                             .nameKey = QStringLiteral("SFNACPL:OPISKLJUC"),
                             .picker = BrowseSFNACPL};
}

void installPaymentMethodWindows()
{
    // The names are the constants that the declarations carry as their procedure, so a window is
    // installed and declared under one spelling.
    shell::installWindowProcedure(kBrowseSFNACPL, BrowseSFNACPL);
    shell::installWindowProcedure(kUpdateSFNACPL, UpdateSFNACPL);
}

}  // namespace codelists
