/*
 * Lists, edits and picks transaction kinds, and keeps locked kinds from being changed or deleted.
 * The two general lists start from one base declaration and send changes and deletes through a
 * lock test before the form procedure, which tests again for callers that reach it directly. The
 * document windows get a third list, whose key range is fixed by a sales type and a document mark
 * taken from the calling context. The declarations are built on first use and kept in statics, so
 * the references handed out stay valid while windows are open on them.
 */
#include "codelists/transactionkinds.h"

#include <map>
#include <memory>
#include <mutex>

#include "codelists/codeuse.h"
#include "platform/ui/listview.h"
#include "shell/documentmarks.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace codelists {

using namespace platform::ui;
using platform::data::Record;

namespace {

// Exactly 1 means locked; 0, or another number such as 2, leaves the kind open to changes.
bool locked(const Record& kind) { return kind.integer(u"ZAPECENO") == 1; }

// Whether the kind in the context's buffer is locked as the file holds it now: read
// again by its key through a data context of its own (another station may have locked
// it since the caller read it). A kind that is gone counts as the buffer holds it.
bool lockedNow(WindowContext& context)
{
    // A reference to the caller's buffer, not a copy: it supplies the key below and is the
    // fallback answer, so nothing here may write to it.
    const Record& kind = context.data().file(u"SFVRPROM")->record();
    // The separate context has its own record buffer. Fetching through the caller's context would
    // overwrite the row or the edits held there.
    platform::data::DataContext reader(context.data().environment());
    platform::data::FileAccess& file = *reader.file(u"SFVRPROM");
    // If the file cannot be opened, the lock is judged by the caller's buffer, so the answer is
    // then only as fresh as that row.
    if (file.open(platform::data::Report::Quiet) != platform::data::Status::Ok)
        return locked(kind);
    // Sales type, mark and number together make up the primary key. All three must be set before
    // the fetch, since the number alone does not identify a kind: 1 may exist under both V/I and
    // V/N.
    for (const char16_t* field : {u"VRSTAPRODAJE", u"OZNAKADOKUMENTA", u"VRSTAPROMETA"})
        file.record().set(field, kind.value(field));
    const bool found = file.fetch(u"SFVRPROM:PRIMARYKEY", platform::data::Report::Quiet) == platform::data::Status::Ok;
    // The answer is worked out before the file is closed, while the fetched record is still in the
    // buffer. Example: the caller's row has ZAPECENO 0 and another station has since stored 1, so
    // the fetch succeeds and the result is true.
    const bool answer = locked(found ? file.record() : kind);
    (void)file.close(platform::data::Report::Quiet);  // only read
    return answer;
}

// Insert, Select and View are not tested for the lock, so a locked kind can still be picked or
// looked at.
bool changesTheKind(Request request) { return request == Request::Change || request == Request::Delete; }

// The lists' form: a kind locked since the row was read is refused here, whichever way
// the change or delete was reached (button, key, menu, or the form's move to the next
// row); the list then reads its rows again and shows the lock.
void formOfTheLists(WindowContext& context, Request request, Continuation done)
{
    // Change and Delete are both cancelled here, unlike in UpdatesfVRPROM, which turns a locked
    // Change into a view. The file is read again only for these two requests, because the test of
    // the request comes first.
    if (changesTheKind(request) && lockedNow(context)) {
        answerCancelled(context, done);
        return;
    }
    // UpdatesfVRPROM repeats the lock test, so a lock set between the two calls is still noticed.
    UpdatesfVRPROM(context, request, std::move(done));
}

// What the two lists share: the form, the lock and the click-sort of the first column.
ListDeclaration kindsList(QString procedure, QString title, RecordTest filter)
{
    // Columns and button captions are left to the caller, which must also give its first column
    // the key that the default sorting uses.
    ListDeclaration d;
    d.procedure = std::move(procedure);
    d.title = std::move(title);
    d.file = QStringLiteral("SFVRPROM");
    d.filter = std::move(filter);
    d.defaultSortColumn = 1;
    d.form = formOfTheLists;
    // Both buttons get the same test, made on the row as the list read it. That row may be out of
    // date, which is why formOfTheLists asks the file again.
    d.buttons.changeAllowed = d.buttons.deleteAllowed = [](const Record& kind) { return !locked(kind); };
    d.recordNote = [](const Record& kind) { return locked(kind) ? QStringLiteral("Zaklenjeno") : QString(); };
    return d;
}

// The document marks with their captions.
const std::vector<FieldChoice> kMarks = {
    {" Nabava", "N"},       {" Izdaja", "I"},       {" Račun", "F"},
    {" Predračun-ponudba", "P"}, {" Račun za predplačilo", "A"}, {" Naročilo", "L"},
    {" Konsignacija", "K"}, {"  Rezervacija", "R"}, {" Ostalo", "O"},
};

// The own-use box belongs to issue kinds only; its value stays when it is hidden.
void showOwnUse(FormController& form)
{
    // Hidden unless the mark equals the delivery note mark. The mark is taken from the form's
    // field rather than from the stored record, so a choice not yet saved counts.
    form.setHidden(form.fieldIndex(u"SFVRPROM:LASTNAPORABA"),
                   form.text(form.fieldIndex(u"SFVRPROM:OZNAKADOKUMENTA")) != shell::marks::kDeliveryNote);
}

}  // namespace

const ListDeclaration& browseSFVRPROMList()
{
    // Built once, on the first call. Initialisation of a local static is thread-safe, and later
    // calls return the same object.
    static const ListDeclaration list = [] {
        // Only NEPOKAZI equal to 0 passes; any other value hides the kind from this list.
        ListDeclaration d = kindsList(QStringLiteral("BrowseSFVRPROM"), QStringLiteral("  VRSTE PROMETA"),
                                      [](const Record& kind) { return kind.integer(u"NEPOKAZI") == 0; });
        d.sortsColumnsByValue = true;
        d.columns = {
            column("Vrsta", "SFVRPROM:VRSTAPRODAJE", "@s1", 5).aligned(Qt::AlignCenter)
                .sortedBy("SFVRPROM:PRIMARYKEY"),
            column("Oznaka", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 6).aligned(Qt::AlignCenter),
            column("Številka", "SFVRPROM:VRSTAPROMETA", "@n2", 8).aligned(Qt::AlignRight, Qt::AlignCenter),
            column("Opis", "SFVRPROM:OPISPROMETA", "@s40", 30),
            column("Naziv dokumenta", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 30),
            column("Tip zaloge", "SFVRPROM:PROMETNAZALOGO", "@s1", 10).aligned(Qt::AlignCenter),
            // Hardly shown.
            column("Zaklenjeno", "SFVRPROM:ZAPECENO", "@n1", 1),
            column("Ne pokaži", "SFVRPROM:NEPOKAZI", "@n1", 1),
            column("Lastna poraba", "SFVRPROM:LASTNAPORABA", "@n1", 1),
        };
        d.rowBands = RowBands{QColor(249, 228, 206), QColor(241, 197, 148)};
        return d;
    }();
    return list;
}

const ListDeclaration& browseSFVRPROMVELEList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d = kindsList(QStringLiteral("BrowseSFVRPROMVELE"),
                                      QStringLiteral("  VRSTE PROMETA V PRODAJI NA DEBELO"), [](const Record& kind) {
                                          return kind.text(u"VRSTAPRODAJE") == u"V" &&
                                                 kind.text(u"OZNAKADOKUMENTA") != shell::marks::kInvoice &&
                                                 kind.integer(u"NEPOKAZI") == 0;
                                      });
        d.sortsColumnsByValue = true;
        d.columns = {
            column("VR.", "SFVRPROM:VRSTAPRODAJE", "@s1", 3).aligned(Qt::AlignCenter)
                .sortedBy("SFVRPROM:PRIMARYKEY"),
            column("OZN.", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 4).aligned(Qt::AlignCenter),
            column("ŠT.", "SFVRPROM:VRSTAPROMETA", "@n2", 3).aligned(Qt::AlignRight, Qt::AlignCenter),
            column("OPIS", "SFVRPROM:OPISPROMETA", "@s40", 30),
            column("DOKUMENT", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 30),
            column("NA ZAL.", "SFVRPROM:PROMETNAZALOGO", "@s1", 7).aligned(Qt::AlignCenter),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.buttons.insert = QStringLiteral("&DODAJ");
        d.buttons.change = QStringLiteral("&SPREMENI");
        d.buttons.remove = QStringLiteral("&BRIŠI");
        return d;
    }();
    return list;
}

const FormDeclaration& updatesfVRPROMForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdatesfVRPROM");
        d.file = QStringLiteral("SFVRPROM");
        d.title = QStringLiteral("  AŽURIRANJE VRSTE PROMETA");
        d.tab = QStringLiteral(" PODATKI");
        d.fields = {
            radioField("SFVRPROM:VRSTAPRODAJE", "Vrsta prodaje",
                       {{"  Prodaja na DROBNO", "M"}, {"  Prodaja na DEBELO", "V"}})
                .withTip("Prodaja na drobno ali prodaja na debelo (M / V)")
                .withRecall(),
            radioField("SFVRPROM:OZNAKADOKUMENTA", "Oznaka dokumenta", kMarks)
                .withTip("Oznaka dokumenta ( Nabava, Izdaja, Račun, Predračun - ponudba,Račun za predplačilo, "
                         "NaročiLo, Konsignacija, Rezervacija,Ostalo )")
                .withRecall(),
            entryField("SFVRPROM:VRSTAPROMETA", "Šifra vrste prometa:", "@n2B")
                .withTip("Vrsta prometa - transakcije v trgovini")
                .asRequired("Vrsta prometa", "SFVRPROM:VrstaPrometa")
                .withRecall(),
            entryField("SFVRPROM:OPISPROMETA", "Opis prometa:", "@s40")
                .withTip("Opis prometa")
                .asRequired("Opis prometa", "SFVRPROM:OpisPrometa")
                .withRecall(),
            checkField("SFVRPROM:LASTNAPORABA", " Lastna poraba")
                .withTip("Ali se vrsta prometa nanaša na lastno porabo")
                .withRecall(),
            entryField("SFVRPROM:NAZIVDOKUMENTA", "Naziv dokumenta:", "@s40")
                .withTip("Naziv dokumenta - za izpis dokumentov (npr. PREVZEM, RAČUN..)")
                .asRequired("Naziv dokumenta", "SFVRPROM:NazivDokumenta")
                .withRecall(),
            radioField("SFVRPROM:PROMETNAZALOGO", " Kako vrsta prometa vpliva na zalogo blaga ",
                       {{" Povečuje zalogo", "+"}, {" Zmanjšuje zalogo", "-"}, {" Ne vpliva", "0"}})
                .withTip("Ali vrsta prometa povečuje / zmanjšuje zalogo ali ne vpliva nanjo")
                .withRecall(),
        };
        // Sets the own-use box for the record the form opens on, before the user moves to a field.
        d.opening = showOwnUse;
        // The mark's radio field comes just before the number, so reaching the number field is the
        // moment to match the own-use box to the mark now chosen.
        d.fieldSelected = [](FormController& form, int field) {
            if (field == form.fieldIndex(u"SFVRPROM:VRSTAPROMETA"))
                showOwnUse(form);
        };
        return d;
    }();
    return form;
}

void BrowseSFVRPROM(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFVRPROMList(), context, request, std::move(done));
}

void BrowseSFVRPROMVELE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFVRPROMVELEList(), context, request, std::move(done));
}

void UpdatesfVRPROM(WindowContext& context, Request request, Continuation done)
{
    // A locked kind is shown, never written or deleted.
    if (changesTheKind(request) && lockedNow(context)) {
        // A delete has nothing to show, so it ends as cancelled without opening the form. The
        // caller's continuation is still answered.
        if (request == Request::Delete) {
            answerCancelled(context, done);
            return;
        }
        // Only Change gets this far. It goes on as View, so the form opens on the locked kind
        // without writing it.
        request = Request::View;
    }
    openForm(updatesfVRPROMForm(), context, request, std::move(done));
}

// --- the kind picker of the document windows ----------------------------------------------

namespace {

// One declaration per sales type and mark, built when first asked for and kept like
// the other declarations: the range is part of the declaration, and a window open on
// it may outlive any one call.
const ListDeclaration& kindPickerList(const QString& salesType, const QString& mark)
{
    // Guards the map below for both lookup and insertion, and is held until the declaration is
    // complete, so no caller can receive a half-built one.
    static std::mutex mutex;
    // Entries are never removed. Each declaration is owned through a pointer, so its address stays
    // the same as further pairs are added.
    static std::map<std::pair<QString, QString>, std::unique_ptr<ListDeclaration>> lists;
    std::lock_guard lock(mutex);
    // Indexing adds an empty pointer for a new pair, and that is what the test below detects.
    // Asking for V/I twice builds one declaration and returns it both times; V/N gets its own.
    std::unique_ptr<ListDeclaration>& slot = lists[{salesType, mark}];
    if (!slot) {
        auto d = std::make_unique<ListDeclaration>();
        d->procedure = QStringLiteral("IzborVRPROMEFilter");
        d->title = QStringLiteral("  IZBOR VRST PROMETA");
        d->file = QStringLiteral("SFVRPROM");
        ListSortOrder order;
        order.key = QStringLiteral("SFVRPROM:PRIMARYKEY");
        order.locator = LocatorKind::Incremental;
        // Fixes the first two parts of the primary key, which leaves the kinds of that type and
        // mark ordered by number. The strings are captured by value because the functions outlive
        // this call and its arguments.
        order.range = {[salesType] { return platform::data::Value(salesType); },
                       [mark] { return platform::data::Value(mark); }};
        d->sortOrders = {order};
        d->filter = [](const Record& kind) { return kind.integer(u"NEPOKAZI") == 0; };
        d->sortsColumnsByValue = true;
        d->columns = {
            column("VP", "SFVRPROM:VRSTAPRODAJE", "@s1", 3).sortedBy("SFVRPROM:PRIMARYKEY"),
            column("OZN.", "SFVRPROM:OZNAKADOKUMENTA", "@s1", 4),
            column("ŠTEV.", "SFVRPROM:VRSTAPROMETA", "@n2", 5),
            column("OPIS", "SFVRPROM:OPISPROMETA", "@s40", 30),
            column("DOKUMENT", "SFVRPROM:NAZIVDOKUMENTA", "@s40", 25),
            column("TIP", "SFVRPROM:PROMETNAZALOGO", "@s1", 3),
            column("Zaklenjeno", "SFVRPROM:ZAPECENO", "@n1", 10),
            column("Ne pokaži", "SFVRPROM:NEPOKAZI", "@n1", 9),
        };
        d->defaultSortColumn = 1;
        d->buttons.select = QStringLiteral("  &IZBERI");
        d->buttons.close = QStringLiteral("PREKLIČI");
        // Stored only when fully built. If building throws, the slot stays empty and the next call
        // for the pair starts again.
        slot = std::move(d);
    }
    return *slot;
}

}  // namespace

QString kindPickerSalesType(const WindowContext& context)
{
    // A missing entry reads as an empty string, and so does one of blanks only; both fall back to
    // the program's sales type. An entry of "V " is trimmed to "V" and wins over it.
    const QString own = context.values.value(shell::contextkey::VrstaProdaje).toString().trimmed();
    return own.isEmpty() ? shell::globals().VrstaProdaje.clipped() : own;
}

QString kindPickerMark(const WindowContext& context)
{
    // There is no program-wide fallback for the mark: the calling window has to set it before it
    // opens the picker.
    return context.values.value(contextkey::OznakaSfvrpromDokumenta).toString().trimmed();
}

const ListDeclaration& izborVRPROMEFilterList(const WindowContext& context)
{
    // Type and mark are read at the time of the call. A later change of the context selects
    // another declaration and leaves a list already open on its own range.
    return kindPickerList(kindPickerSalesType(context), kindPickerMark(context));
}

void IzborVRPROMEFilter(WindowContext& context, Request request, Continuation done)
{
    openList(izborVRPROMEFilterList(context), context, request, std::move(done));
}

LookupDeclaration transactionKindLookup(QString target)
{
    // The code is looked up by the whole primary key, with type and mark from the caller's
    // SFVRPROM buffer, whereas the picker takes them from the context values. The caller must keep
    // the two in agreement, or a typed number and a picked one come from different groups of
    // kinds.
    return LookupDeclaration{.codeField = QStringLiteral("SFVRPROM:VRSTAPROMETA"),
                             .nameField = QStringLiteral("SFVRPROM:OPISPROMETA"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFVRPROM:PRIMARYKEY"),
                             .nameKey = {},  // the kind's key by name starts with the sales type
                             .picker = IzborVRPROMEFilter};
}

QWidget* startBrowseSFVRPROM(WindowContext& context) { return openListChild(browseSFVRPROMList(), context); }
QWidget* startBrowseSFVRPROMVELE(WindowContext& context)
{
    return openListChild(browseSFVRPROMVELEList(), context);
}

}  // namespace codelists
