/*
 * Lists and edits the links between units and partners, which hold only two codes, and shows the
 * names behind them. The list looks each name up for the row and puts the related file's buffer
 * back, while the form loads the linked records into its buffers and leaves them there for its
 * fields to show. The partner picker is supplied from outside through an install call and is
 * looked up when it is used.
 */
#include "codelists/unitpartnerlinks.h"

#include "codelists/codelistwindows.h"
#include "codelists/warehouses.h"
#include "platform/services/messages.h"
#include "platform/ui/formpieces.h"
#include "platform/ui/listview.h"

namespace codelists {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// Returns the one shared holder by reference, so installing a picker assigns to the same object
// that pickPartner later calls.
WindowProcedure& partnerPicker()
{
    static WindowProcedure picker;
    return picker;
}

// The name of the record of `label` whose code (`codeField`, key `key`) the link holds;
// blank when there is none. The file's buffer is left as it was.
Value nameOf(DataContext& data, const char16_t* label, const char16_t* key, const char16_t* codeField,
             std::int64_t code)
{
    // A file that is not in the context or cannot be opened gives a blank name, and the list row
    // is still shown.
    FileAccess* f = data.file(QStringView(label));
    if (!f || f->open(Report::Quiet) != Status::Ok)
        return Value(QString());
    // Must come before the clear: the context's other users of this file share the buffer, and the
    // lookup overwrites it.
    const auto saved = f->saveBuffer();
    f->record().clear();
    f->record().setInteger(QStringView(codeField), code);
    const bool found = f->fetch(QStringView(key), Report::Quiet) == Status::Ok;
    // The name is copied out here because restoring the buffer on the next line replaces the
    // fetched record.
    const QString name = found ? f->record().text(u"NAZIV") : QString();
    f->restoreBuffer(saved);
    (void)f->close(Report::Quiet);
    return Value(name);
}

Value unitName(DataContext& data, const Record& link)
{
    // For a link with ENOTA 3 this finds the SFENOTE record whose ENOTA is 3 and returns its
    // NAZIV.
    return nameOf(data, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", link.integer(u"ENOTA"));
}

Value partnerName(DataContext& data, const Record& link)
{
    return nameOf(data, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", link.integer(u"SIFRA"));
}

// The unit's or partner's record of the link's code into its buffer (cleared when the
// code is 0, the record missing, or the link new).
void showLinked(FormController& form, const char16_t* label, const char16_t* key, const char16_t* codeField,
                std::int64_t code)
{
    // Unlike nameOf, this leaves the fetched record in the buffer, because the form's fields are
    // bound to SFENOTE and SFPARTN. Clearing first removes what an earlier record left there.
    FileAccess& f = *form.file(QStringView(label));
    f.record().clear();
    if (code == 0 || form.request() == Request::Insert)
        return;
    f.record().setInteger(QStringView(codeField), code);
    // After a failed fetch the buffer still holds the code set above. With SIFRA 120 and no such
    // partner, the form would show 120 without a name, so the buffer is cleared.
    if (f.fetch(QStringView(key), Report::Quiet) != Status::Ok)
        f.record().clear();
}

// Both codes come from the link record, so it must already be in the form's buffer when this runs.
void opening(FormController& form)
{
    const Record& link = form.file().record();
    showLinked(form, u"SFENOTE", u"SFENOTE:ENOTAKLJUC", u"ENOTA", link.integer(u"ENOTA"));
    showLinked(form, u"SFPARTN", u"SFPARTN:SIFRAKLJUC", u"SIFRA", link.integer(u"SIFRA"));
}

void pickPartner(WindowContext& context, Request request, Continuation done)
{
    // The holder is read at each call. The form's declaration is built once and keeps this
    // function, so it follows whichever picker is installed at that moment.
    callInstalled(partnerPicker(), context, request, std::move(done));
}

}  // namespace

const ListDeclaration& browseSFENPARList()
{
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFENPAR");
        d.title = QStringLiteral(" PREGLED POVEZAVE  ENOTE - PARTNERJEV");
        d.file = QStringLiteral("SFENPAR");
        d.sortOrders = {
            {.caption = QStringLiteral(" PO ŠIFRI"), .key = QStringLiteral("SFENPAR:ENOTAKLJUC"), .locator = LocatorKind::Step},
            {.caption = QStringLiteral("PO PARTNERJU"),
             .key = QStringLiteral("SFENPAR:PARTNERKLJUC"),
             .locator = LocatorKind::Step},
        };
        // The two NAZIV columns name no field of the link; their text comes from the functions
        // given to relatedBy, which receive the row's record.
        d.columns = {
            column("ENOTA", "SFENPAR:ENOTA", "@n3", 5).aligned(Qt::AlignRight),
            column("NAZIV", {}, "@s60", 40).relatedBy(&unitName),
            column("DOBAVITELJ", "SFENPAR:SIFRA", "@N_8B", 10).aligned(Qt::AlignRight),
            column("NAZIV", {}, "@s40", 40).relatedBy(&partnerName),
        };
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFENPAR;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFENPARForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFENPAR");
        d.file = QStringLiteral("SFENPAR");
        // showLinked uses both files through the form without testing for null, so they have to
        // stay declared here.
        d.otherFiles = {QStringLiteral("SFENOTE"), QStringLiteral("SFPARTN")};
        d.title = QStringLiteral("Update the SFENPAR File");
        useEnglishModeTitles(d, QStringLiteral("SFENPAR"));
        // The user works with names while the link stores codes: each lookup shows NAZIV and puts
        // the code found into its target field, SFENPAR:ENOTA or SFENPAR:SIFRA.
        d.fields = {
            lookupEntryField(QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("ENOTA:"), QStringLiteral("@s60"),
                             {.codeField = QStringLiteral("SFENOTE:ENOTA"),
                              .nameField = QStringLiteral("SFENOTE:NAZIV"),
                              .target = QStringLiteral("SFENPAR:ENOTA"),
                              .codeKey = QStringLiteral("SFENOTE:ENOTAKLJUC"),
                              .nameKey = QStringLiteral("SFENOTE:NAZIVKLJUC"),
                              .picker = BrowseSFENOTE}),
            lookupEntryField(QStringLiteral("SFPARTN:NAZIV"), QStringLiteral("DOBAVITELJ:"), QStringLiteral("@s40"),
                             partnerLookup(QStringLiteral("SFENPAR:SIFRA"), pickPartner)),
            entryField("SFPARTN:SIFRA", {}, "@N_8B")
                .withTip("Šifra partnerja")
                .withMsg("Šifra poslovnega partnerja")
                .asReadOnly()
                .skippedByTab(),
        };
        // Fills the name fields of an existing link, whose own record holds no names.
        d.opening = opening;
        return d;
    }();
    return form;
}

void BrowseSFENPAR(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFENPARList(), context, request, std::move(done));
}

void UpdateSFENPAR(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFENPARForm(), context, request, std::move(done));
}

QWidget* startBrowseSFENPAR(WindowContext& context) { return openListChild(browseSFENPARList(), context); }

// A second call replaces the earlier picker, also for a form declaration that is already built.
void installLinkPartnerPicker(WindowProcedure picker) { partnerPicker() = std::move(picker); }

LookupDeclaration partnerLookup(QString target, WindowProcedure picker)
{
    // Only the target and the picker differ between callers. The code key finds a partner by
    // number and the name key by typed name.
    return LookupDeclaration{.codeField = QStringLiteral("SFPARTN:SIFRA"),
                             .nameField = QStringLiteral("SFPARTN:NAZIV"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFPARTN:SIFRAKLJUC"),
                             .nameKey = QStringLiteral("SFPARTN:NAZIVKLJUC"),
                             .picker = std::move(picker)};
}

}  // namespace codelists
