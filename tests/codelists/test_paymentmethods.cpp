// Payment methods: the list's columns, sorting and query, the pick the fiscal window
// takes (the description cut to its 20 characters), and the form's titles, required
// fields, unique keys and recalled values.

#include "codelists/paymentmethods.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QPushButton>

#include "platform/ui/listview.h"

namespace test_paymentmethods {

using namespace platform::ui;
using namespace codelists;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// Exercises the payment method list, the pick built on it and the insert and change form, over
// four stored methods. The plain list comes from openList, the pick goes through pickPaymentMethod
// with a window in the context and answers through a callback, and forms are opened by triggering
// an action on the list. Tests that go on using the list after a form has closed keep it in list_,
// since the list has to outlive the form opened from it.
class PaymentMethodsTest : public testsupport::WindowTest {
protected:
    PaymentMethodsTest()
    {
        // Code 4 is stored before 3, so the order by code cannot come from the order of insertion.
        // The description of 2 has 27 characters, more than the pick hands on.
        const struct {
            const char* code;
            const char* description;
            int furs;
        } methods[] = {{"1", "GOTOVINA", 1},
                       {"2", "PLAČILNA KARTICA MASTERCARD", 1},
                       {"4", "TRANSAKCIJSKI RAČUN", 0},
                       {"3", "ČEK", 2}};
        for (const auto& m : methods)
            add(u"SFNACPL", {{u"NACINPLACILA", QString::fromUtf8(m.code)},
                             {u"OPISPLACILA", QString::fromUtf8(m.description)},
                             {u"FURS", std::int64_t{m.furs}}});
    }

    FormController& insertForm()
    {
        // The list goes into the member because a local one would be destroyed on return, while
        // the form handed back still belongs to it.
        list_ = openList(browseSFNACPLList());
        list_->trigger(ListAction::Insert);
        return form();
    }

    std::unique_ptr<ListController> list_;
};

TEST_F(PaymentMethodsTest, ListShowsDaForSentMethodsSortsByClickAndQueries)
{
    auto list = openList(browseSFNACPLList());
    EXPECT_EQ(columnText(*list, 0), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(columnText(*list, 2), (Texts{"DA", "DA", "DA", ""}));  // any flag but 0 is sent
    EXPECT_FALSE(list->sortByColumn(2));                              // the flag has no key
    ASSERT_TRUE(list->sortByColumn(1));
    EXPECT_EQ(columnText(*list, 1),
              (Texts{"ČEK", "GOTOVINA", "PLAČILNA KARTICA MASTERCARD", "TRANSAKCIJSKI RAČUN"}));
    // The query looks at the column sorted by, here the description, and without regard to case.
    // In the default mode it must match the start: GOTOVINA and KARTICA also contain a T, yet one
    // row is left.
    list->setQuery(QStringLiteral("t"));
    EXPECT_EQ(columnText(*list, 1), (Texts{"TRANSAKCIJSKI RAČUN"}));
    // The new query takes the place of the "t"; Contains also finds the word in the middle of a
    // description.
    list->setQuery(QStringLiteral("kartica"), QueryMode::Contains);
    EXPECT_EQ(columnText(*list, 0), (Texts{"2"}));
    EXPECT_FALSE(list->isEnabled(ListAction::Select));  // "&IZBERI" only when picking
}

TEST_F(PaymentMethodsTest, PickHandsBackTheMethodWithItsDescriptionCutTo20)
{
    QWidget window;
    window.show();
    context_.window = &window;
    std::vector<std::optional<PaymentMethod>> picks;
    // Opens a picker over the window and returns its view. Ending the picker adds one entry to
    // picks, an empty one when nothing was chosen.
    const auto pick = [&] {
        pickPaymentMethod(context_, [&](std::optional<PaymentMethod> m) { picks.push_back(std::move(m)); });
        auto* picker = window.findChild<ListView*>();
        // EXPECT and not ASSERT, because a fatal check returns without a value and cannot stand in
        // a lambda that returns one. The callers check the pointer again before they use it.
        EXPECT_TRUE(picker);
        return picker;
    };
    ListView* picker = pick();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->controller().isEnabled(ListAction::Select));
    picker->controller().down();
    picker->button(ListAction::Select)->click();
    // Deletes the closed view now. The next pick takes the first ListView it finds under the
    // window without asking whether it is closed, so an old one left there could be returned.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(picks.size(), 1u);
    // The cut counts characters: 8 for the first word, 7 for the second, two blanks and the first
    // 3 of MASTERCARD make 20.
    EXPECT_EQ(picks[0], (PaymentMethod{QStringLiteral("2"), QStringLiteral("PLAČILNA KARTICA MAS"), true}));

    picker = pick();
    ASSERT_TRUE(picker);
    picker->button(ListAction::Close)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_FALSE(picks[1]);

    // Read by code, as the fiscal window reads the flag of a chosen method.
    platform::data::DataContext& data = context_.data();
    // This description has 19 characters and so comes back whole; the flag 0 reads as false.
    EXPECT_EQ(paymentMethod(data, QStringLiteral("4")),
              (PaymentMethod{QStringLiteral("4"), QStringLiteral("TRANSAKCIJSKI RAČUN"), false}));
    // An unknown code and a blank one both give an empty result, not a method with empty fields.
    EXPECT_FALSE(paymentMethod(data, QStringLiteral("9")));
    EXPECT_FALSE(paymentMethod(data, QStringLiteral(" ")));
}

TEST_F(PaymentMethodsTest, FormRequiresCodeAndDescriptionAndRefusesOnesThatExist)
{
    const auto missing = [](const char* prompt) {
        return QStringLiteral("\"%1\" podatek mora biti vnešen !").arg(QString::fromUtf8(prompt));
    };
    const auto duplicate = [](const char* key) {
        return QStringLiteral("Adding this record creates a duplicate entry for the key: ") + QString::fromUtf8(key);
    };
    // The rows break one rule at a time: the other value is filled in and not yet in the file, so
    // exactly one message is expected from a refusal.
    const struct {
        const char* code;
        const char* description;
        Shown refused;
    } cases[] = {
        {"", "BON", {{" INFORMACIJA", missing("Način plačila")}}},
        {"5", "", {{" INFORMACIJA", missing("Opis načina plačila")}}},
        {"1", "BON", {{"Duplicate Key Error", duplicate(" PO ŠIFRI")}}},
        {"5", "GOTOVINA", {{"Duplicate Key Error", duplicate(" PO OPISU")}}},
    };
    FormController& f = insertForm();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dodajanje "));
    const int code = f.fieldIndex(u"SFNACPL:NACINPLACILA");
    const int description = f.fieldIndex(u"SFNACPL:OPISPLACILA");
    for (const auto& c : cases) {
        // Without this the messages of the cases before would be compared again.
        messages_.clear();
        ASSERT_TRUE(f.setText(code, QString::fromUtf8(c.code)));
        ASSERT_TRUE(f.setText(description, QString::fromUtf8(c.description)));
        f.ok();
        EXPECT_EQ(shown(), c.refused) << c.code << " " << c.description;
        // The form has to survive the refusal, since the next case types into the same one through
        // f.
        ASSERT_TRUE(anyFormOpen()) << c.code << " " << c.description;
    }
    f.setText(code, QStringLiteral("5"));
    f.setText(description, QStringLiteral("BON"));
    f.setValue(f.fieldIndex(u"SFNACPL:FURS"), QStringLiteral("1"));
    f.ok();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(stored(u"SFNACPL", u"SFNACPL:SIFRAKLJUC", u"NACINPLACILA"), (Texts{"1", "2", "3", "4", "5"}));
    // In the order of codes: 1 and 2 carry 1, 3 carries 2, 4 carries 0, and the new 5 carries the
    // 1 set above.
    EXPECT_EQ(stored(u"SFNACPL", u"SFNACPL:SIFRAKLJUC", u"FURS"), (Texts{"1", "1", "2", "0", "1"}));
    // After the save the highlight stands on the new method, so its row can be read without a
    // search.
    EXPECT_EQ(list_->cellText(list_->highlighted(), 2).trimmed(), QStringLiteral("DA"));
}

TEST_F(PaymentMethodsTest, ChangeClearsTheFlagAndTheNextFormRecallsTheLastSavedValues)
{
    list_ = openList(browseSFNACPLList());
    list_->highlight(2);  // "3" ČEK
    list_->trigger(ListAction::Change);
    FormController& change = form();
    EXPECT_EQ(change.windowTitle(), QStringLiteral("Spreminjanje"));
    const int flag = change.fieldIndex(u"SFNACPL:FURS");
    change.setValue(flag, QStringLiteral("0"));
    change.setText(change.fieldIndex(u"SFNACPL:OPISPLACILA"), QStringLiteral("ČEK BANKE"));
    change.ok();
    EXPECT_FALSE(anyFormOpen());
    // Codes 1 and 2 still show DA; 3 has just lost its flag and 4 had none.
    EXPECT_EQ(columnText(*list_, 2), (Texts{"DA", "DA", "", ""}));

    list_->trigger(ListAction::Insert);
    FormController& next = form();
    const int description = next.fieldIndex(u"SFNACPL:OPISPLACILA");
    // A new form starts blank. The last saved values are brought in field by field, and only when
    // recall() is called.
    EXPECT_EQ(next.text(description), QString());
    ASSERT_TRUE(next.recall(description));
    EXPECT_EQ(next.text(description).trimmed(), QStringLiteral("ČEK BANKE"));
    const int code = next.fieldIndex(u"SFNACPL:NACINPLACILA");
    ASSERT_TRUE(next.recall(code));
    // The code was not typed in the change form, yet it is recalled: the values kept are those of
    // the saved record, not just the edited fields.
    EXPECT_EQ(next.text(code), QStringLiteral("3"));
    // The recalled values make the form differ from the blank one, so cancel() asks and needs its
    // answer ready.
    messages_.answer(2);  // "Save Record": No
    next.cancel();
    EXPECT_FALSE(anyFormOpen());
}

}  // namespace test_paymentmethods
