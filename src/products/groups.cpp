/*
 * Maintains the product groups in SFGRUPE with their subgroups in SFPODGRU: a list, an edit form
 * and a lookup that other windows can use to pick a group. The list shows the subgroups of a group
 * beside it, and the form shows them under the code kept in its state. That code is set when the
 * form opens and moves on only after a new group has been committed, so the subgroups stay visible
 * while another code is being typed. A shared setting decides whether the captions speak of
 * subgroups or suppliers.
 */
#include "products/groups.h"

#include <map>
#include <memory>
#include <mutex>

#include "partners/partnercode.h"
#include "platform/services/messages.h"
#include "platform/ui/listview.h"
#include "platform/ui/lookup.h"
#include "products/groupsreport.h"
#include "products/subgroups.h"
#include "shell/globals.h"

namespace products {

using namespace platform::ui;
using platform::data::DataContext;
using platform::data::Value;

namespace {

const QString kStoredCode = QStringLiteral("storedCode");  // the code the group's subgroups carry

// Read from the shared value at each call, so a change of the setting shows the next time a list
// or form is built.
bool groupsSupplierMode()
{
    return shell::globals().PodgrupaDobavitelj != 0;
}

const RowBands kBands{QColor(249, 228, 206), QColor(241, 197, 148)};

std::uint16_t storedCode(const FormController& form)
{
    // The cast is there because state() has no const form; the state is only read. A missing entry
    // gives 0.
    return static_cast<std::uint16_t>(const_cast<FormController&>(form).state().value(kStoredCode).toUInt());
}

// The code as the form's record holds it now. It can differ from storedCode() from the moment the
// user changes it until the group is saved.
std::uint16_t groupCode(FormController& form)
{
    return static_cast<std::uint16_t>(form.file().record().integer(u"SIFRA"));
}

// The code the group has in the file (a new group: its reserved number); its subgroups
// carry it until the group is written with another.
void groupOpening(FormController& form)
{
    form.state()[kStoredCode] = groupCode(form);
}

// The subgroups that a new group got under its reserved number follow the code it is
// saved with, in the transaction that writes it; a change of code and a deletion are
// carried by the relation, a cancelled new group's subgroups go with its reserved
// record.
bool writeGroup(FormController& form, FormWrite what, const std::function<bool()>& write)
{
    if (what != FormWrite::Insert)
        return write();
    // Example: a new group gets the reserved number 57, two subgroups are added under 57, and the
    // user then types 12. write() stores group 12, moveOwner takes both subgroups from 57 to 12,
    // and one commit covers it all.
    DataContext& data = form.context().data();
    DataContext::Transaction tx(data);
    if (!tx.ok())
        return write();  // the layer's own write reports why it cannot begin either
    // The group is written first, so that its new code exists when the subgroups are moved to it.
    // Leaving here or below means the transaction ends without a commit.
    if (!write())
        return false;
    platform::data::FileAccess& subgroups = *data.file(u"SFPODGRU");
    if (!partners::moveOwner(subgroups, u"SIFRA", storedCode(form), groupCode(form))) {
        const auto& e = subgroups.lastError();
        platform::showMessage(QStringLiteral(" INFORMACIJA"),
                              QStringLiteral("Podskupin ni bilo mogoče prenesti na novo šifro skupine !||%1 - %2")
                                  .arg(e.code)
                                  .arg(e.text),
                              platform::MessageIcon::Exclamation, {QStringLiteral("&OK")}, 1, form.context().window);
        return false;
    }
    if (!tx.commit())
        return false;
    // Only after the commit: if anything failed before, the subgroups are still under the old
    // code, and the form's list has to go on looking there.
    form.state()[kStoredCode] = groupCode(form);
    return true;
}

// The form's list: the subgroups under the group's code as the file holds it, never
// a code typed and not yet saved.
ListDeclaration formSubgroups(FormController& form)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("UpdateSFGRUPE");
    d.heading = subgroupsCaption(groupsSupplierMode(), QStringLiteral("PODSKUPINE"));
    d.file = QStringLiteral("SFPODGRU");
    // The callback asks for the stored code whenever the range is needed instead of fixing it now,
    // so the list follows the code after a save. It holds the form by reference, which therefore
    // has to outlive the list.
    d.sortOrders = {{.key = QStringLiteral("SFPODGRU:SKUPINAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .range = {[&form] { return Value{std::int64_t{storedCode(form)}}; }}}};
    d.columns = {
        column("Šifra", "SFPODGRU:PODSIFRA", "@n4B", 4).aligned(Qt::AlignRight).sortedBy("SFPODGRU:SKUPINAKLJUC"),
        column("Naziv", "SFPODGRU:NAZIV", "@s30", 30).sortedBy("SFPODGRU:NAZIVKLJUC"),
    };
    d.buttons.close = {};
    d.form = UpdateSFPODGRU;
    d.keepsPosition = false;
    return d;
}

ListDeclaration groupsList(bool suppliers)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("BrowseSFGRUPE");
    d.title = suppliers ? QStringLiteral("SKUPINE in DOBAVITELJI") : QStringLiteral("SKUPINE in PODSKUPINE");
    d.heading = QStringLiteral("SKUPINE");
    d.file = QStringLiteral("SFGRUPE");
    d.sortOrders = {{.key = QStringLiteral("SFGRUPE:NAZIVKLJUC"), .locator = LocatorKind::Incremental}};
    d.columns = {
        column("Šifra", "SFGRUPE:SIFRA", "@n4B", 4).aligned(Qt::AlignRight).sortedBy("SFGRUPE:SIFRAKLJUC"),
        column("Naziv skupine", "SFGRUPE:NAZIV", "@s20", 20).sortedBy("SFGRUPE:NAZIVKLJUC"),
    };
    d.rowBands = kBands;
    d.form = UpdateSFGRUPE;
    // The subgroups hang on the group list as a child list; the supplier mode changes only its
    // caption and the window title.
    d.children = {groupSubgroupsList(suppliers)};
    return d;
}

}  // namespace

QString subgroupsCaption(bool suppliers, const QString& otherwise)
{
    return suppliers ? QStringLiteral("DOBAVITELJI") : otherwise;
}

ListDeclaration groupSubgroupsList(bool suppliers, QString remove)
{
    ListDeclaration d;
    d.procedure = QStringLiteral("BrowseSFGRUPE");
    d.heading = subgroupsCaption(suppliers, QStringLiteral("PODSKUPINE ali DOBAVITELJI"));
    d.file = QStringLiteral("SFPODGRU");
    // The range comes from the code in the SFGRUPE record, so this list follows the current group.
    // The form's own list uses the stored code instead.
    d.sortOrders = {{.key = QStringLiteral("SFPODGRU:SKUPINAKLJUC"),
                     .locator = LocatorKind::Incremental,
                     .rangeFrom = {QStringLiteral("SFGRUPE:SIFRA")}}};
    d.columns = {
        column("Šifra", "SFPODGRU:PODSIFRA", "@n_8B", 8).aligned(Qt::AlignRight),
        column("Naziv", "SFPODGRU:NAZIV", "@s30", 30).sortedBy("SFPODGRU:NAZIVKLJUC"),
    };
    d.buttons.select = {};
    d.buttons.insert = {};
    d.buttons.change = {};
    // Without a caption for deleting, the list is for viewing only and gets no form. With one, the
    // form is needed because the deletion goes through it.
    d.buttons.remove = std::move(remove);
    d.buttons.close = {};
    if (!d.buttons.remove.isEmpty())
        d.form = UpdateSFPODGRU;
    d.listControl = 2;
    d.keepsPosition = false;
    return d;
}

const ListDeclaration& browseSFGRUPEList(bool suppliers)
{
    // Both declarations are built once, on first use, and live until the program ends, so the
    // returned reference stays valid while a window is open. plain has to come first, because the
    // other starts as a copy of it.
    static const ListDeclaration plain = [] {
        ListDeclaration d = groupsList(false);
        d.extraButtons = {{.caption = QStringLiteral("&Tiskaj   [F5]"),
                           .enabled = {},
                           .action = [](ListController& list) { OknoIzpisaGrup(list.context(), Request::None, {}); },
                           .key = Qt::Key_F5}};
        d.startsAtCallersRecord = true;
        return d;
    }();
    static const ListDeclaration withSuppliers = [] {
        // Copying plain brings along the F5 button and the start at the caller's record, which
        // groupsList does not set. From the supplier version just the title and the child list are
        // taken.
        ListDeclaration d = plain;
        ListDeclaration other = groupsList(true);
        d.title = other.title;
        d.children = std::move(other.children);
        return d;
    }();
    return suppliers ? withSuppliers : plain;
}

const FormDeclaration& updateSFGRUPEForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFGRUPE");
        d.file = QStringLiteral("SFGRUPE");
        d.title = QStringLiteral(" AŽURIRANJE SKUPINE IZDELKOV");
        d.fields = {
            entryField("SFGRUPE:SIFRA", "Šifra :", "@n4B")
                .withTip("Šifra skupine izdelkov")
                .asRequired("Šifra", "SFGRUPE:Sifra")
                .withRecall(),
            // 20 characters show; the entry holds all 30, so that a longer name is kept.
            entryField("SFGRUPE:NAZIV", "Naziv skupine:", "@s30")
                .withTip("Naziv skupine izdelkov")
                .asRequired("Naziv skupine izdelkov", "SFGRUPE:Naziv")
                .withRecall(),
        };
        // Given as a function, because the list depends on the form it belongs to, while this
        // declaration is shared by all openings of the form.
        d.lists = {{.page = 0, .declare = formSubgroups}};
        // groupOpening has to store the code before the subgroup list or writeGroup asks for it;
        // without it storedCode() would answer 0.
        d.opening = groupOpening;
        d.writing = writeGroup;
        return d;
    }();
    return form;
}

void BrowseSFGRUPE(WindowContext& context, Request request, Continuation done)
{
    // The mode is looked up on each opening and merely chooses between the two finished
    // declarations.
    openList(browseSFGRUPEList(groupsSupplierMode()), context, request, std::move(done));
}

void UpdateSFGRUPE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFGRUPEForm(), context, request, std::move(done));
}

// Builds the lookup for a field named by the caller, which takes the group's code. A user who
// wants to choose from a list gets BrowseSFGRUPE, in the mode set at that time.
LookupDeclaration groupLookup(QString target)
{
    return LookupDeclaration{.codeField = QStringLiteral("SFGRUPE:SIFRA"),
                             .nameField = QStringLiteral("SFGRUPE:NAZIV"),
                             .target = std::move(target),
                             .codeKey = QStringLiteral("SFGRUPE:SIFRAKLJUC"),
                             .nameKey = QStringLiteral("SFGRUPE:NAZIVKLJUC"),
                             .picker = BrowseSFGRUPE};
}

}  // namespace products
