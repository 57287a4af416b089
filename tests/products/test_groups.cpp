// Product groups and subgroups: the group form with its subgroups (numbering, cascades
// in one transaction, a cancelled new group), the group picker beside the subgroups of
// its highlighted group, and the subgroup picker of one group.

#include "products/groups.h"
#include "products/subgroups.h"
#include "productstest.h"

namespace test_groups {

using namespace platform::ui;
using namespace products;
using platform::data::Status;
using Texts = std::vector<QString>;

// Drives the group list, the group form and the subgroup picker through their controllers, then
// compares what they show with the rows left in the database. Triggering an action on a list opens
// a form, and form() is asked again after such a step because it returns the form then on top.
// Answers to questions are queued in messages_ before the action that asks them. The picker tests
// also read the caller's record buffer and the window's response, which carry a choice back.
// Expected codes rest on the starting rows: groups 1 to 4 and subgroups 1/7, 1/8 and 2/1.
class GroupFormTest : public productstest::GroupsTest {
protected:
    // The list of groups with the highlight on the group named `name`.
    std::unique_ptr<ListController> groupsOn(const QString& name, Request request = Request::None)
    {
        auto list = openList(browseSFGRUPEList(false), request);
        // Names are compared trimmed, and the loop runs on after a match, so with duplicate names
        // the last one gets the highlight.
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->rowRecord(row).text(u"NAZIV").trimmed() == name)
                list->highlight(row);
        // Without a matching name the highlight stays where the list opened, so this check is what
        // exposes a misspelt name in a test.
        EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"NAZIV").trimmed(), name);
        return list;
    }

    // A subgroup added through the open group form's list.
    void addSubgroupInForm(const QString& name)
    {
        // The reference stays usable while the subgroup form lies on top, because the group form
        // remains open beneath it. A failed ASSERT below leaves this helper only; the calling test
        // runs on.
        FormController& group = form();
        ASSERT_TRUE(group.list(0));
        group.list(0)->trigger(ListAction::Insert);
        FormController& sub = form();
        // Insert has to put a second form on top. If form() still returned the group form, the
        // name below would go to the wrong form.
        ASSERT_NE(&sub, &group);
        EXPECT_EQ(sub.modeText(), QStringLiteral("Zapis bo dodan"));
        ASSERT_TRUE(sub.setText(sub.fieldIndex(u"SFPODGRU:NAZIV"), name));
        sub.ok();
        // Saving the subgroup must close its form and uncover the same group form, so that a
        // caller can add another one straight away.
        EXPECT_EQ(&form(), &group);
    }
};

TEST_F(GroupFormTest, DeletingAGroupDeletesItsSubgroupsAndLeavesItsProducts)
{
    // The product points at group 1 and its subgroup 8, both about to be deleted, to show that the
    // cascade stops at the subgroups.
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("100")}, {u"SKUPINA", std::int64_t{1}}, {u"PODSKUPINA", std::int64_t{8}}});
    auto list = groupsOn(QStringLiteral("A skupina"));
    // The answer is queued first because the confirmation is asked while the Delete action runs.
    messages_.answer(1);
    Response answer = Response::None;
    list->trigger(ListAction::Delete, [&answer](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(titles(), Texts{"Confirm Delete"});
    EXPECT_EQ(groupRows(), (QStringList{"2 B skupina", "3 C skupina", "4 D skupina"}));
    EXPECT_EQ(subgroups(), QStringList{"2/1 B ena"});
    // The product still carries 1/8 although neither row exists any more: deleting a group does
    // not blank the codes in products.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT skupina || '/' || podskupina FROM artikli")), QStringList{"1/8"});
}

TEST_F(GroupFormTest, ChangedCodeIsCarriedIntoTheSubgroupsOrNothingChanges)
{
    auto list = groupsOn(QStringLiteral("B skupina"));
    list->trigger(ListAction::Change);
    ASSERT_TRUE(form().setText(form().fieldIndex(u"SFGRUPE:SIFRA"), QStringLiteral("9")));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(groupRows(), (QStringList{"1 A skupina", "3 C skupina", "4 D skupina", "9 B skupina"}));
    // Subgroup 2/1 became 9/1: only the group part of its key follows the change, its own number
    // stays 1.
    EXPECT_EQ(subgroups(), (QStringList{"1/7 Dobavitelj 7", "1/8 Ena podskupina", "9/1 B ena"}));

    // A subgroup that cannot be written keeps the group's old code too.
    runSql("CREATE TRIGGER refuse BEFORE UPDATE ON sfpodgru BEGIN SELECT RAISE(ABORT, 'disk error'); END");
    // Group A has two subgroups, so changing its code from 1 to 5 has to update sfpodgru and runs
    // into the trigger. The trigger aborts the statement, and the group's own update must be
    // undone with it.
    list = groupsOn(QStringLiteral("A skupina"));
    list->trigger(ListAction::Change);
    ASSERT_TRUE(form().setText(form().fieldIndex(u"SFGRUPE:SIFRA"), QStringLiteral("5")));
    messages_.answer(2);  // no second try
    form().ok();
    EXPECT_FALSE(messages_.shown().empty());
    // The test accepts either ending, a form left open after the failure or one already closed;
    // what counts is the rows compared below.
    if (anyFormOpen())
        form().cancel();
    EXPECT_EQ(groupRows(), (QStringList{"1 A skupina", "3 C skupina", "4 D skupina", "9 B skupina"}));
    EXPECT_EQ(subgroups(), (QStringList{"1/7 Dobavitelj 7", "1/8 Ena podskupina", "9/1 B ena"}));
}

TEST_F(GroupFormTest, NewGroupsSubgroupsFollowItsCodeOrGoWithItWhenCancelled)
{
    auto list = openList(browseSFGRUPEList(false));
    list->trigger(ListAction::Insert);
    // The proposed code is one above the highest in the file: groups 1 to 4 exist, so 5.
    EXPECT_EQ(form().text(form().fieldIndex(u"SFGRUPE:SIFRA")), QStringLiteral("5"));
    addSubgroupInForm(QStringLiteral("Prva"));
    addSubgroupInForm(QStringLiteral("Druga"));
    // Both subgroups are listed under a group that has not been saved yet, in the order they were
    // added.
    EXPECT_EQ(columnText(*form().list(0), 1), (Texts{"Prva", "Druga"}));
    messages_.answer(2);  // the question to save: no
    form().cancel();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(groupRows().size(), 4);
    // The filter looks for the text "5/" anywhere in a row, which is enough here because no other
    // group code ends in 5. An empty result means that no subgroup outlived its cancelled group.
    EXPECT_EQ(subgroups().filter(QStringLiteral("5/")), QStringList{});

    // The next new group takes the same number and starts without subgroups; saved
    // under another code, the subgroups it got go with it.
    list->trigger(ListAction::Insert);
    EXPECT_EQ(form().text(form().fieldIndex(u"SFGRUPE:SIFRA")), QStringLiteral("5"));
    // Code 5 is proposed again since the highest saved code is still 4. A subgroup left behind by
    // the cancelled group would turn up in this list.
    EXPECT_EQ(form().list(0)->rowCount(), 0);
    addSubgroupInForm(QStringLiteral("Tretja"));
    ASSERT_TRUE(form().setText(form().fieldIndex(u"SFGRUPE:SIFRA"), QStringLiteral("12")));
    // The name is exactly 30 characters long and has to come back uncut in the row checked below.
    ASSERT_TRUE(form().setText(form().fieldIndex(u"SFGRUPE:NAZIV"), QStringLiteral("Nova skupina, ime dolgo 30 zn.")));
    form().ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_TRUE(groupRows().contains(QStringLiteral("12 Nova skupina, ime dolgo 30 zn.")));
    // Tretja was added while the form still said 5. Saving under 12 moves it to 12/1, and its
    // number 1 shows that numbering starts afresh in a new group.
    EXPECT_EQ(subgroups().filter(QStringLiteral("12/")), QStringList{"12/1 Tretja"});
    EXPECT_EQ(subgroups().filter(QStringLiteral("5/")), QStringList{});
}

TEST_F(GroupFormTest, RequiredFieldsAndTheSubgroupFormsTexts)
{
    auto list = openList(browseSFGRUPEList(false));
    list->trigger(ListAction::Insert);
    // The new group has a proposed code but no name, so OK is refused with one message and the
    // form stays open for the cancel below.
    form().ok();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {" INFORMACIJA", "\"Naziv skupine izdelkov\" podatek mora biti vnešen !"}}));
    form().cancel();

    list = openList(browseSFGRUPEList(false));
    list->trigger(ListAction::Change);  // A skupina
    // Kept as a reference because form() returns the subgroup form once that opens, and the group
    // form has to be cancelled after it.
    FormController& group = form();
    group.list(0)->trigger(ListAction::Change);
    EXPECT_EQ(form().modeText(), QStringLiteral("Zapis bo spremenjen"));
    // The subgroup form shows the group's code, here 1, but does not let it be edited: the
    // subgroup belongs to the group it was opened from.
    EXPECT_TRUE(form().field(form().fieldIndex(u"SFPODGRU:SIFRA")).readOnly);
    EXPECT_EQ(form().text(form().fieldIndex(u"SFPODGRU:SIFRA")), QStringLiteral("1"));
    form().cancel();
    group.cancel();
}

TEST_F(GroupFormTest, TextsFollowTheSupplierSwitch)
{
    const struct {
        bool suppliers;
        const char* title;
        const char* subgroups;
        // With the switch off, the heading beside the group list names both kinds while the group
        // form's heading and the field prompt say PODSKUPINE. With it on, all three say
        // DOBAVITELJI.
        const char* caption;
    } cases[] = {{false, "SKUPINE in PODSKUPINE", "PODSKUPINE ali DOBAVITELJI", "PODSKUPINE"},
                 {true, "SKUPINE in DOBAVITELJI", "DOBAVITELJI", "DOBAVITELJI"}};
    for (const auto& c : cases) {
        // The global is set to agree with the argument passed to the declarations, so that the
        // form opened through the list is tested under the same mode.
        shell::globals().PodgrupaDobavitelj = c.suppliers ? 1 : 0;
        const ListDeclaration& groups = browseSFGRUPEList(c.suppliers);
        EXPECT_EQ(groups.title, QString::fromUtf8(c.title));
        EXPECT_EQ(groups.heading, QStringLiteral("SKUPINE"));
        ASSERT_EQ(groups.children.size(), 1u);
        EXPECT_EQ(groups.children[0].heading, QString::fromUtf8(c.subgroups));
        const FormDeclaration& sub = updateSFPODGRUForm(c.suppliers);
        // The prompt is looked up by position, so reordering the fields of the subgroup form
        // breaks this check even if the texts are right.
        EXPECT_EQ(sub.fields[2].prompt, QString::fromUtf8(c.caption));

        auto list = openList(groups);
        list->trigger(ListAction::Change);
        EXPECT_EQ(form().list(0)->declaration().heading, QString::fromUtf8(c.caption));
        form().cancel();
    }
}

TEST_F(GroupFormTest, FormWindowWithItsSubgroupsClosesAfterASubgroupWasAdded)
{
    QWidget owner;
    // With an owner widget in the context the form gets a real window, whose opening and closing
    // need the event loop; hence the processEvents() calls between the steps.
    context_.window = &owner;
    auto list = openList(browseSFGRUPEList(false));
    list->trigger(ListAction::Change);  // A skupina, in its window
    QApplication::processEvents();
    FormController& group = form();
    group.list(0)->trigger(ListAction::Insert);
    FormController& sub = form();
    ASSERT_NE(&sub, &group);
    sub.setText(sub.fieldIndex(u"SFPODGRU:NAZIV"), QStringLiteral("Iz okna"));
    sub.ok();
    QApplication::processEvents();
    group.ok();
    QApplication::processEvents();  // the form's window goes
    EXPECT_FALSE(anyFormOpen());
    // Group 1 already has subgroups 7 and 8, so the new one is numbered 9, one above the highest
    // rather than the first free number.
    EXPECT_EQ(subgroups().filter(QStringLiteral("Iz okna")), QStringList{"1/9 Iz okna"});
    // The owner is a local widget while context_ belongs to the fixture and outlives it, so the
    // pointer must not stay behind.
    context_.window = nullptr;
}

class GroupPickerTest : public productstest::GroupsTest {
protected:
    platform::data::FileAccess& groups() { return file(u"SFGRUPE"); }
};

TEST_F(GroupPickerTest, SubgroupsFollowTheHighlightedGroup)
{
    auto list = openList(browseSFGRUPEList(false));
    ASSERT_EQ(list->children().size(), 1u);
    ListController& sub = *list->children()[0];
    const struct {
        const char* group;
        Texts codes;
    } steps[] = {{"A skupina", {"7", "8"}}, {"B skupina", {"1"}}, {"C skupina", {}}, {"D skupina", {}}};
    for (const auto& s : steps) {
        EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"NAZIV").trimmed(), QString::fromUtf8(s.group));
        EXPECT_EQ(columnText(sub, 0), s.codes) << s.group;
        list->down();
    }
    // Beside the group list the subgroups are for viewing: adding and deleting them goes through
    // the group form.
    EXPECT_FALSE(sub.isAvailable(ListAction::Insert));
    EXPECT_FALSE(sub.isAvailable(ListAction::Delete));
}

TEST_F(GroupPickerTest, PickStartsOnTheCallersGroupAndACancelGivesTheBufferBack)
{
    ASSERT_EQ(groups().open(), Status::Ok);
    // Fetching group 3 into the shared buffer plays the caller's part. The picker takes its
    // starting row from there, so it must be done before the list opens.
    groups().record().setInteger(u"SIFRA", 3);
    ASSERT_EQ(groups().fetch(u"SFGRUPE:SIFRAKLJUC"), Status::Ok);
    auto list = openList(browseSFGRUPEList(false), Request::Select);
    EXPECT_EQ(list->rowRecord(list->highlighted()).text(u"NAZIV").trimmed(), QStringLiteral("C skupina"));
    list->up();
    list->trigger(ListAction::Close);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    // The highlight had moved up to group 2, yet after a cancel the buffer holds 3 again.
    EXPECT_EQ(groups().record().integer(u"SIFRA"), 3);

    list = openList(browseSFGRUPEList(false), Request::Select);
    list->up();
    // The second picker starts on group 3 once more, so one step up selects 2, and this time the
    // buffer keeps the chosen record.
    ASSERT_TRUE(list->select());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(groups().record().integer(u"SIFRA"), 2);
    EXPECT_EQ(groups().close(), Status::Ok);
}

TEST_F(GroupPickerTest, WithoutGroupsNothingCanBeChosen)
{
    runSql("DELETE FROM sfgrupe");
    ASSERT_EQ(groups().open(), Status::Ok);
    // Code 77 and this name are set in the buffer only and never written, so they can be there at
    // the end only if the picker leaves or restores the caller's values.
    groups().record().setInteger(u"SIFRA", 77);
    groups().record().set(u"NAZIV", QStringLiteral("Klicateljeva"));
    auto list = openList(browseSFGRUPEList(false), Request::Select);
    // The Select action is still offered, since the list was opened for choosing, but it is
    // disabled while there is no row. Calling select() directly must fail as well.
    EXPECT_TRUE(list->isAvailable(ListAction::Select));
    EXPECT_FALSE(list->isEnabled(ListAction::Select));
    EXPECT_FALSE(list->select());
    EXPECT_EQ(list->children()[0]->rowCount(), 0);
    list->trigger(ListAction::Close);
    EXPECT_EQ(context_.odzivOkna, Response::Cancelled);
    EXPECT_EQ(groups().record().integer(u"SIFRA"), 77);
    EXPECT_EQ(groups().record().text(u"NAZIV").trimmed(), QStringLiteral("Klicateljeva"));
    EXPECT_EQ(groups().close(), Status::Ok);
}

TEST_F(GroupPickerTest, LocatorMatchesTheWholeNameWithoutRegardToCase)
{
    addGroup(7, QStringLiteral("Skupina z imenom, daljšim X"));
    addGroup(8, QStringLiteral("Skupina z imenom, daljšim Y"));
    auto list = openList(browseSFGRUPEList(false));
    // The two names differ in their 27th character only, so every typed character has to count
    // before the highlight can settle on group 8.
    for (const QChar c : QStringLiteral("skupina z imenom, daljšim y"))
        list->locatorKey(c);
    EXPECT_EQ(list->rowRecord(list->highlighted()).integer(u"SIFRA"), 8);
    // The column shows 20 characters, which are the same for both names; the locator therefore has
    // to compare the stored name, not the shown text.
    EXPECT_EQ(list->cellText(list->highlighted(), 1).trimmed(), QStringLiteral("Skupina z imenom, da"));
}

// The subgroup picker as the product form calls it: the group from the caller's
// record, fixed while the picker is open.
using SubgroupPickerTest = productstest::GroupsTest;

TEST_F(SubgroupPickerTest, PickerListsTheCallersGroupFixedWhileOpen)
{
    // A second context has its own record buffers, so the callers can stand on different groups.
    WindowContext other(env_, QStringLiteral("other"));
    const struct {
        WindowContext* context;
        int group;
        const char* heading;
        Texts names;
    } callers[] = {{&context_, 1, "Za skupino:  1  A skupina", {"Dobavitelj 7", "Ena podskupina"}},
                   {&other, 2, "Za skupino:  2  B skupina", {"B ena"}},
                   {&context_, 0, "Za skupino:", {}}};
    for (const auto& c : callers) {
        ASSERT_EQ(c.context->data().file(u"ARTIKLI")->open(), Status::Ok);
        c.context->data().file(u"ARTIKLI")->record().setInteger(u"SKUPINA", c.group);
        const LookupDeclaration lookup = subgroupLookup(QStringLiteral("ARTIKLI:SKUPINA"), QStringLiteral("ARTIKLI:PODSKUPINA"));
        Response answer = Response::None;
        lookup.picker(*c.context, Request::Select, [&answer](Response r) { answer = r; });
        ListController* list = openPicker();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->declaration().heading.trimmed(), QString::fromUtf8(c.heading));
        EXPECT_EQ(columnText(*list, 1), c.names);
        // Group 0 stands for a product without a group: the heading has no name, there are no rows
        // and Select is disabled.
        EXPECT_EQ(list->isEnabled(ListAction::Select), !c.names.empty());

        // Another window's product moving to another group does not move this picker;
        // a subgroup added here belongs to the caller's group.
        c.context->data().file(u"ARTIKLI")->record().setInteger(u"SKUPINA", 4);
        // The product record now says 4, a group none of the callers started with. A picker that
        // read the record again would put the new subgroup under 4.
        list->trigger(ListAction::Insert);
        FormController* added = FormController::topmost(*c.context);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->text(added->fieldIndex(u"SFPODGRU:SIFRA")), c.group ? QString::number(c.group) : QString());
        added->setText(added->fieldIndex(u"SFPODGRU:NAZIV"), QStringLiteral("Dodana"));
        added->ok();
        list->refresh();
        EXPECT_EQ(list->rowCount(), int(c.names.size()) + 1);
        list->trigger(ListAction::Close);
        QApplication::processEvents();
        EXPECT_EQ(answer, Response::Cancelled);
        // The subgroup buffer is left on the caller's group, not on the 4 set while the picker was
        // open.
        EXPECT_EQ(c.context->data().file(u"SFPODGRU")->record().integer(u"SIFRA"), c.group);
        EXPECT_EQ(c.context->data().file(u"ARTIKLI")->close(), Status::Ok);
    }
    // Numbers continue within each group: 8 gives 9 in group 1, 1 gives 2 in group 2, and group 0
    // starts at 1.
    EXPECT_EQ(subgroups().filter(QStringLiteral("Dodana")), (QStringList{"0/1 Dodana", "1/9 Dodana", "2/2 Dodana"}));
}

}  // namespace test_groups
