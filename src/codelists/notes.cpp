/*
 * Lists, edits and picks the numbered document notes, always within one transaction kind. The kind
 * stands in the context's values and must be there before a window opens, because it chooses the
 * list declaration, bounds its range and fills the kind of a new note. A selection travels through
 * the context's SFOPOMBE record buffer: the code found there decides where the list opens, and
 * after a completed pick the code in the same buffer is copied into the context's values. The list
 * declaration names the form, and the lookup names the list as its picker.
 */
#include "codelists/notes.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/data/fileaccess.h"
#include "platform/ui/list.h"
#include "platform/ui/listview.h"
#include "shell/procedures.h"

namespace codelists {

using namespace platform::ui;
using platform::data::Value;

namespace {

// One declaration per kind, built when first asked for and kept like the other
// declarations: the range is part of the declaration, and a window open on it may
// outlive any one call.
const ListDeclaration& notesList(std::uint16_t kind)
{
    // Guards the search in the map as well as the building. The map grows after its own
    // initialisation, so the language's protection of local statics does not cover these later
    // inserts.
    static std::mutex mutex;
    static std::map<std::uint16_t, std::unique_ptr<ListDeclaration>> lists;
    std::lock_guard lock(mutex);
    // A kind asked for the first time gets an empty slot here. If the building below throws, the
    // slot stays empty and the next call builds again.
    std::unique_ptr<ListDeclaration>& slot = lists[kind];
    if (!slot) {
        auto d = std::make_unique<ListDeclaration>();
        d->procedure = QStringLiteral("BrowseSFOPOMBE");
        d->title = QStringLiteral(" OPOMBE");
        d->file = QStringLiteral("SFOPOMBE");
        ListSortOrder order;
        order.key = QStringLiteral("SFOPOMBE:VRSTAPROMETAKLJUC");
        order.locator = LocatorKind::Incremental;
        // Captures the kind by value, since the function is called long after this call's
        // parameter is gone. For kind 51 it supplies 51 for the leading part of the key.
        order.range = {[kind] { return Value(std::int64_t{kind}); }};
        d->sortOrders = {order};
        d->sortsColumnsByValue = true;
        d->columns = {
            column("VP", "SFOPOMBE:VRSTAPROMETA", "@n2", 3).aligned(Qt::AlignCenter)
                .sortedBy("SFOPOMBE:VRSTAPROMETAKLJUC"),
            column("Šifra", "SFOPOMBE:SIFRAOPOMBE", "@n2", 5).aligned(Qt::AlignRight),
        };
        // Appends VRSTICA1 to VRSTICA6 behind the kind and the code, which makes eight columns.
        for (int line = 1; line <= 6; ++line)
            d->columns.push_back(column(QStringLiteral("Vrstica %1").arg(line),
                                        QStringLiteral("SFOPOMBE:VRSTICA%1").arg(line), QStringLiteral("@s100"), 40));
        d->buttons.select = QStringLiteral("&IZBERI");
        d->selectedColour = QColor(97, 121, 235);
        d->form = UpdateSFOPOMBE;
        slot = std::move(d);
    }
    // The declaration lives on the heap and its slot is never replaced once filled, so the
    // reference stays good while other kinds are added.
    return *slot;
}

}  // namespace

std::uint16_t notesKind(const WindowContext& context)
{
    // A missing value converts to 0. The cast keeps the low 16 bits, so 65587 would come out as
    // 51.
    return static_cast<std::uint16_t>(context.values.value(shell::contextkey::VrstaPrometa).toUInt());
}

const ListDeclaration& browseSFOPOMBEList(const WindowContext& context) { return notesList(notesKind(context)); }

const FormDeclaration& updateSFOPOMBEForm()
{
    // One form declaration serves the windows of every kind, unlike the list. Whatever depends on
    // the kind therefore has to be read from the form's context at run time, not stored here.
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFOPOMBE");
        d.file = QStringLiteral("SFOPOMBE");
        d.title = QStringLiteral("  AŽURIRANJE OPOMB");
        d.tab = QStringLiteral(" OPOMBE za RAČUNE");
        d.modePlace = ModePlace::Title;
        d.fields = {
            // The kind and the code are the list's: the focus passes them by.
            entryField("SFOPOMBE:VRSTAPROMETA", "Vrsta prometa:", "@n2")
                .withTip("Vrsta prometa - transakcije v trgovini")
                .asRequired("Vrsta prometa", "SFOPOMBE:VrstaPrometa")
                .withRecall()
                .passedByFocus(),
            entryField("SFOPOMBE:SIFRAOPOMBE", "Šifra opombe :", "@n2")
                .withTip("Šifra opombe za vrsto prometa")
                .withRecall()
                .passedByFocus(),
        };
        // Taken before the loop adds the lines: it is 2 here, the zero-based index of VRSTICA1.
        // After the loop it would be 8, past the last field.
        d.firstField = int(d.fields.size());  // the first text line, after kind and code
        for (int line = 1; line <= 6; ++line)
            d.fields.push_back(entryField(QStringLiteral("SFOPOMBE:VRSTICA%1").arg(line),
                                          QStringLiteral("Vrstica %1:").arg(line), QStringLiteral("@s140"))
                                   .withRecall());
        d.prime = [](FormController& form) {
            form.setValue(form.fieldIndex(u"SFOPOMBE:VRSTAPROMETA"), Value(std::int64_t{notesKind(form.context())}));
        };
        return d;
    }();
    return form;
}

LookupDeclaration noteLookup(QString target)
{
    return LookupDeclaration{.codeField = QStringLiteral("SFOPOMBE:SIFRAOPOMBE"),
                             .nameField = QStringLiteral("SFOPOMBE:VRSTICA1"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFOPOMBE:VRSTAPROMETAKLJUC"),
                             .nameKey = {},  // notes are picked, not looked up by their lines
                             .picker = BrowseSFOPOMBE};
}

void BrowseSFOPOMBE(WindowContext& context, Request request, Continuation done)
{
    // To select: the list opens on the caller's note code of the kind (left in the buffer),
    // or on the next note after it; the file stays open for it until it has closed.
    platform::data::FileAccess* notes = context.data().file(u"SFOPOMBE");
    // Read before the buffer is cleared below. With no file the code is 0, so `opened` becomes
    // false and `notes` is not used further on.
    const std::int64_t code = notes ? notes->record().integer(u"SIFRAOPOMBE") : 0;
    // The tests run left to right, so the file is opened only for a selection with a code. The
    // result also records that this call owes a close.
    const bool opened = request == Request::Select && code != 0 &&
                        notes->open(platform::data::Report::Quiet) == platform::data::Status::Ok;
    if (opened) {
        const std::int64_t kind = notesKind(context);
        notes->record().clear();
        notes->record().setInteger(u"VRSTAPROMETA", kind);
        notes->record().setInteger(u"SIFRAOPOMBE", code);
        // Reads the first note at or after the kind and code. With notes 5 and 9 of kind 51, code
        // 7 lands on 9. Past the last note of the kind the read may reach kind 52, which the last
        // test turns away.
        if (notes->setPosition(u"SFOPOMBE:VRSTAPROMETAKLJUC") == platform::data::Status::Ok &&
            notes->next(platform::data::Report::Quiet) == platform::data::Status::Ok &&
            notes->record().integer(u"VRSTAPROMETA") == kind) {
            context.values.insert(kPickerOpensOnCallersRecord, true);
        } else {
            // The failed search may have left another kind's note in the buffer, so the caller's
            // kind and code are put back.
            notes->record().clear();
            notes->record().setInteger(u"VRSTAPROMETA", kind);
            notes->record().setInteger(u"SIFRAOPOMBE", code);
        }
    }
    // The answer comes through the continuation, which holds the context by reference: the context
    // must outlive the open list.
    openList(browseSFOPOMBEList(context), context, request,
             [&context, notes, opened, done = std::move(done)](Response response) {
                 // Taken out on every answer, so that a later list in this context does not act on
                 // an old mark.
                 context.values.remove(kPickerOpensOnCallersRecord);
                 if (opened)
                     (void)notes->close(platform::data::Report::Quiet);
                 // Stored before `done` runs, so the caller finds the new code there. Any other
                 // response leaves the code of an earlier pick standing.
                 if (response == Response::Completed)
                     context.values.insert(contextkey::SIFRAOPOMBE,
                                           uint(context.data().file(u"SFOPOMBE")->record().integer(u"SIFRAOPOMBE")));
                 if (done)
                     done(response);
             });
}

void UpdateSFOPOMBE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFOPOMBEForm(), context, request, std::move(done));
}

}  // namespace codelists
