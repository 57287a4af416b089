/*
 * Provides the entry form for product subgroups, the list of one group's subgroups, and the lookup
 * that connects that list to a field of another window. The group travels through the SFPODGRU
 * record buffer: the lookup writes it there, BrowseSFPODGRUPE reads it back, and the list
 * declaration then fixes it as its range. Declarations are built on demand and kept, because open
 * windows go on referring to them.
 */
#include "products/subgroups.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/ui/listview.h"
#include "products/groups.h"
#include "shell/globals.h"

namespace products {

using namespace platform::ui;
using platform::data::Report;
using platform::data::Status;
using platform::data::Value;

namespace {

// The supplier switch affects only the caption of the name field; the fields, pictures and
// required entries are the same in both variants.
FormDeclaration subgroupForm(bool suppliers)
{
    FormDeclaration d;
    d.procedure = QStringLiteral("UpdateSFPODGRU");
    d.file = QStringLiteral("SFPODGRU");
    d.title = QStringLiteral(" AŽURIRANJE PODSKUPINE IZDELKOV");
    d.modes.view = QStringLiteral("View Record");
    d.modes.insert = QStringLiteral("Zapis bo dodan");
    d.modes.change = QStringLiteral("Zapis bo spremenjen");
    d.fields = {
        // The group comes from the caller (the list's range primes it).
        entryField("SFPODGRU:SIFRA", "Šifra skupine:", "@n4B")
            .withTip("Šifra skupine izdelkov")
            .asReadOnly()
            .skippedByTab()
            .asRequired("Šifra skupine", "SFPODGRU:Sifra")
            .withRecall(),
        entryField("SFPODGRU:PODSIFRA", "Podšifra:", "@n4B")
            .withTip("Šifra podskupine izdelkov")
            .asRequired("Podšifra", "SFPODGRU:PodSifra")
            .withRecall(),
        entryField("SFPODGRU:NAZIV", subgroupsCaption(suppliers, QStringLiteral("PODSKUPINE")), "@s30")
            .withTip("Naziv podskupine izdelkov")
            .asRequired("Naziv podskupine izdelkov", "SFPODGRU:Naziv")
            .withRecall(),
    };
    // Counted from 0, so entry starts at "Podšifra:" and passes over the read-only group code.
    d.firstField = 1;
    return d;
}

// "Za skupino:" with the group's code and name, shown above the list.
QString heading(std::uint16_t group, const QString& name)
{
    // The formatted code is trimmed, so its padding does not add to the spaces in the heading.
    // Both texts go into one arg() call, which replaces them in a single pass: a "%2" inside a
    // value is not taken for a placeholder.
    const QString code = platform::Picture::parse(QStringLiteral("@n4B")).format(static_cast<long long>(group));
    return QStringLiteral("Za skupino:  %1  %2").arg(code.trimmed(), platform::clipped(name));
}

// The group the caller left in the SFPODGRU buffer, and its name (blank when missing);
// the caller's SFGRUPE buffer is left as it was.
std::pair<std::uint16_t, QString> callersGroup(WindowContext& context)
{
    const auto group = static_cast<std::uint16_t>(context.data().file(u"SFPODGRU")->record().integer(u"SIFRA"));
    platform::data::FileAccess& groups = *context.data().file(u"SFGRUPE");
    QString name;
    // If the file cannot be opened, or the group has no record, the name stays blank and no
    // message appears. The group code is returned in each case.
    if (groups.open(Report::Quiet) == Status::Ok) {
        // The search needs the buffer for its key, so the caller's record is saved first and
        // restored whether or not the group is found, before the file is closed again.
        const auto saved = groups.saveBuffer();
        groups.record().clear();
        groups.record().setInteger(u"SIFRA", group);
        if (groups.fetch(u"SFGRUPE:SIFRAKLJUC", Report::Quiet) == Status::Ok)
            name = groups.record().text(u"NAZIV");
        groups.restoreBuffer(saved);
        (void)groups.close(Report::Quiet);
    }
    return {group, name};
}

}  // namespace

// Both variants are built on the first call and live until the program ends, so a form can keep
// the reference after this function returns.
const FormDeclaration& updateSFPODGRUForm(bool suppliers)
{
    static const FormDeclaration plain = subgroupForm(false);
    static const FormDeclaration withSuppliers = subgroupForm(true);
    return suppliers ? withSuppliers : plain;
}

// One declaration per group and name, kept for the program's run like the other
// declarations: the range is part of the declaration, and a window open on it may
// outlive any one call.
const ListDeclaration& browseSFPODGRUPEList(std::uint16_t group, const QString& groupName)
{
    // The lock covers the search in the map and the building of a new entry. A finished
    // declaration is not changed here again, so callers read it without the lock.
    static std::mutex mutex;
    static std::map<std::pair<std::uint16_t, QString>, std::unique_ptr<ListDeclaration>> lists;
    std::lock_guard lock(mutex);
    // The name is part of the key because the heading shows it: if group 12 is renamed, the next
    // call makes a second declaration, while a window open on the first keeps its heading.
    // operator[] adds an empty pointer for a new key, and the declaration's address does not
    // change when further entries are added.
    std::unique_ptr<ListDeclaration>& slot = lists[{group, groupName}];
    if (!slot) {
        auto d = std::make_unique<ListDeclaration>();
        d->procedure = QStringLiteral("BrowseSFPODGRUPE");
        d->title = QStringLiteral(" ŠIFRANT PODSKUPIN IZDELKOV");
        d->heading = heading(group, groupName);
        d->file = QStringLiteral("SFPODGRU");
        // The group is captured by value, so the range stays on it even when the SFPODGRU buffer
        // later holds something else.
        d->sortOrders = {{.key = QStringLiteral("SFPODGRU:SKUPINAKLJUC"),
                          .locator = LocatorKind::Incremental,
                          .range = {[group] { return Value{std::int64_t{group}}; }}}};
        d->columns = {
            column("Šifra", "SFPODGRU:PODSIFRA", "@n4B", 4).aligned(Qt::AlignRight),
            column("Naziv podskupine izdelkov", "SFPODGRU:NAZIV", "@s30", 30).sortedBy("SFPODGRU:NAZIVKLJUC"),
        };
        d->rowBands = RowBands{QColor(249, 228, 206), QColor(241, 197, 148)};
        d->buttons.close = QStringLiteral("ZAPRI");
        d->form = UpdateSFPODGRU;
        slot = std::move(d);
    }
    return *slot;
}

void UpdateSFPODGRU(WindowContext& context, Request request, Continuation done)
{
    // The switch is read at each opening, so a change to it takes effect with the next form and
    // not in one already open.
    openForm(updateSFPODGRUForm(shell::globals().PodgrupaDobavitelj != 0), context, request, std::move(done));
}

void BrowseSFPODGRUPE(WindowContext& context, Request request, Continuation done)
{
    // The group is taken before the list opens, since the list uses the same record buffer for its
    // own rows.
    const auto [group, name] = callersGroup(context);
    openList(browseSFPODGRUPEList(group, name), context, request, std::move(done));
}

LookupDeclaration subgroupLookup(QString groupField, QString target)
{
    return LookupDeclaration{
        .codeField = QStringLiteral("SFPODGRU:PODSIFRA"),
        .nameField = QStringLiteral("SFPODGRU:NAZIV"),
        .target = std::move(target),
        .codeKey = QStringLiteral("SFPODGRU:SKUPINAKLJUC"),
        .nameKey = {},  // the key of names does not start with the group
        .picker =
            [groupField](WindowContext& context, Request request, Continuation done) {
                // Resolved when the picker is called, so a group changed in the caller's record in
                // the meantime is respected. With 12 in that field, SIFRA becomes 12, and
                // BrowseSFPODGRUPE reads it from there for its range and heading. The order of
                // these steps must stay.
                const Value group = FieldRef::resolve(context.data(), groupField).value();
                context.data().file(u"SFPODGRU")->record().set(u"SIFRA", group);
                BrowseSFPODGRUPE(context, request, std::move(done));
            },
    };
}

}  // namespace products
