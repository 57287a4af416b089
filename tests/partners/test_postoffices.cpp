// Post offices: post codes shown as numbers, unique within their country; the form's
// country chosen by its name or through the country picker, and shown by its mark.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "partners/postoffices.h"
#include "platform/ui/formview.h"
#include "platform/ui/listview.h"
#include "support/windowtest.h"

namespace test_postoffices {

using namespace platform::ui;
using namespace partners;
using Texts = std::vector<QString>;
using Messages = std::vector<std::pair<QString, QString>>;

// Works on four countries and on whatever post offices each test adds.
class PostOfficesTest : public testsupport::WindowTest {
protected:
    PostOfficesTest()
    {
        // The order matters: the picker test highlights row 1 and expects Avstrija, the second
        // country added. The first pair is spelled out so that the element type of the list can be
        // deduced.
        for (const auto& [mark, name] :
             {std::pair{"SI", "Slovenija"}, {"AT", "Avstrija"}, {"HR", "Hrvaška"}, {"CZ", "Češka"}})
            add(u"SFDRZAVE", {{u"OZNAKADRZAVE", QString::fromUtf8(mark)}, {u"NAZIVDRZAVE", QString::fromUtf8(name)}});
    }

    // Writes straight to the file without the form, so tests can store what the form would refuse,
    // such as an empty code or one with letters.
    void addOffice(const char* mark, const char* code, const char* name)
    {
        add(u"SFPTT", {{u"OZNAKADRZAVE", QString::fromUtf8(mark)}, {u"POSTNASTEVILKA", QString::fromUtf8(code)},
                       {u"NAZIVPOSTE", QString::fromUtf8(name)}});
    }

    // Positions of the fields on the form, used both with the controller and with fieldWidget().
    // They must stay in step with the order in which the form declares its fields.
    enum Field { CountryName, CountryMark, Code, Name };
};

TEST_F(PostOfficesTest, ListShowsPostCodesAsNumbersAndHandsBackThePickedOffice)
{
    addOffice("SI", "1000", "Ljubljana");
    addOffice("SI", "", "Brez številke");
    addOffice("HR", "HR-10000", "Zagreb");
    addOffice("SI", "2000", "Maribor");
    auto list = openList(browseSFPTTList(), Request::Select);
    // "HR-10000" is not a number and shows as blank, just like the missing code. The stored text
    // is another matter: only the display is numeric.
    EXPECT_EQ(columnText(*list, 1), (Texts{"1000", "", "", "2000"}));
    ASSERT_TRUE(list->sortByColumn(2));
    EXPECT_EQ(columnText(*list, 2), (Texts{"Brez številke", "Ljubljana", "Maribor", "Zagreb"}));
    // With the list sorted by name, the typed "m" moves the highlight to Maribor, and select()
    // leaves that office in the record of the file, where the caller reads it.
    list->locatorKey(u'm');
    ASSERT_TRUE(list->select());
    EXPECT_EQ(file(u"SFPTT").record().text(u"POSTNASTEVILKA").trimmed(), QStringLiteral("2000"));
    EXPECT_EQ(file(u"SFPTT").record().text(u"NAZIVPOSTE").trimmed(), QStringLiteral("Maribor"));
}

TEST_F(PostOfficesTest, PostCodeIsUniqueWithinItsCountryAndTheCountryIsNotRequired)
{
    addOffice("SI", "1000", "Ljubljana");
    auto list = openList(browseSFPTTList());
    list->trigger(ListAction::Insert);
    FormController& office = form();
    // setText() answers false when the field does not accept the text.
    EXPECT_FALSE(office.setText(Code, QStringLiteral("10a")));  // digits only
    const struct {
        const char* mark;
        const char* code;
        const char* name;
        Messages messages;
        // The field that must have the focus after the refused OK. A duplicate key moves it
        // nowhere, hence 0, which is the CountryName set before each attempt.
        int focus;
    } refused[] = {
        {"HR", "", "Zagreb", {{" INFORMACIJA", "\"Poštna številka\" podatek mora biti vnešen !"}}, Code},
        {"HR", "1000", "", {{" INFORMACIJA", "\"Naziv pošte - kraja\" podatek mora biti vnešen !"}}, Name},
        {"SI", "1000", "Center",
         {{"Duplicate Key Error", "Adding this record creates a duplicate entry for the key:  PO ŠTEVILKI"}}, 0},
    };
    for (const auto& r : refused) {
        messages_.clear();
        office.setValue(CountryMark, QString::fromUtf8(r.mark));
        ASSERT_TRUE(office.setText(Code, QString::fromUtf8(r.code)));
        office.setText(Name, QString::fromUtf8(r.name));
        // Starts every attempt from a field that is not at fault, so that a focus on Code or Name
        // can only come from the refusal.
        office.setFocus(CountryName);
        office.ok();
        // Fatal, because the next round fills in the same form again.
        ASSERT_TRUE(office.isOpen()) << r.name;
        EXPECT_EQ(shown(), r.messages);
        EXPECT_EQ(office.focus(), r.focus) << r.name;
    }
    // Code 1000 and the name "Center" are still in the form from the last refused attempt. Only
    // the country changes, and that is enough to make the key unique.
    office.setValue(CountryMark, QStringLiteral("HR"));  // the same code in another country
    office.ok();
    ASSERT_FALSE(anyFormOpen());

    list->trigger(ListAction::Insert);  // and a post office without a country
    // The code is stored as a number would be written, so "001234" becomes "1234" in the check
    // below.
    form().setText(Code, QStringLiteral("001234"));
    form().setText(Name, QStringLiteral("Neznano"));
    form().ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    // The key orders by country first and code second: the office without a country comes before
    // HR and SI, although its code 1234 is the highest.
    EXPECT_EQ(stored(u"SFPTT", u"SFPTT:STEVILKAKLJUC", u"OZNAKADRZAVE"), (Texts{"", "HR", "SI"}));
    EXPECT_EQ(stored(u"SFPTT", u"SFPTT:STEVILKAKLJUC", u"POSTNASTEVILKA"), (Texts{"1234", "1000", "1000"}));
}

TEST_F(PostOfficesTest, FormShowsTheCountryOfTheMarkOrNoNameAtAll)
{
    addOffice("SI", "1000", "Ljubljana");
    addOffice("XX", "2000", "Država izbrisana");
    addOffice("", "3000", "Brez države");
    auto list = openList(browseSFPTTList());
    // Mark XX has no country record, so the mark stays visible and the name is empty. Slovenija is
    // shown again just before the office without a country, so a name left over from the previous
    // form would be noticed there. The new record comes last, with no row highlighted.
    const struct {
        Request request;
        int row;
        const char* name;
        const char* mark;
    } cases[] = {{Request::Change, 0, "Slovenija", "SI"},
                 {Request::View, 1, "", "XX"},
                 {Request::Change, 0, "Slovenija", "SI"},
                 {Request::Change, 2, "", ""},  // also after another country was shown
                 {Request::Insert, -1, "", ""}};
    for (const auto& c : cases) {
        list->highlight(c.row);
        list->callForm(c.request);
        FormController& office = form();
        EXPECT_EQ(office.text(CountryName), QString::fromUtf8(c.name)) << c.row;
        EXPECT_EQ(office.text(CountryMark), QString::fromUtf8(c.mark)) << c.row;
        office.cancel();
    }
}

TEST_F(PostOfficesTest, CountryIsChosenByTypingItsNameOrThroughThePicker)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    // Gives the form and the picker a real parent window, so that their widgets can be found and
    // used as a user would.
    context_.window = &window;
    auto list = openList(browseSFPTTList());
    list->trigger(ListAction::Insert);
    const auto views = window.findChildren<FormView*>();
    ASSERT_EQ(views.size(), 1);
    FormView* view = views[0];
    auto* name = qobject_cast<QLineEdit*>(view->fieldWidget(CountryName));
    auto* mark = qobject_cast<QLineEdit*>(view->fieldWidget(CountryMark));
    ASSERT_TRUE(name && mark);
    // The mark cannot be typed; it follows from the country name or from the picker.
    EXPECT_TRUE(mark->isReadOnly());

    // One key event for each letter, because the country is looked up while its name is being
    // typed. The events carry only the text, with no key code.
    for (QChar c : QStringLiteral("Hrvaška")) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &key);
    }
    EXPECT_EQ(mark->text(), QStringLiteral("HR"));
    // The field on the screen and the value in the controller are checked separately, since both
    // have to follow the typed name.
    EXPECT_EQ(view->form().text(CountryMark), QStringLiteral("HR"));

    QToolButton* lookup = nullptr;
    for (QToolButton* button : view->findChildren<QToolButton*>())
        if (button->toolTip() == QStringLiteral("Mouse Look Up Button"))
            lookup = button;
    ASSERT_TRUE(lookup);
    lookup->click();
    const auto pickers = window.findChildren<ListView*>();
    // The post office list was opened without a view in this window, so the only list view found
    // is the country picker.
    ASSERT_EQ(pickers.size(), 1);
    ListController& picker = pickers[0]->controller();
    EXPECT_EQ(picker.declaration().procedure, QStringLiteral("BrowseSFDRZAVE"));
    EXPECT_TRUE(picker.selectMode());
    picker.highlight(1);  // Avstrija, in the file's own order
    // Choosing in the picker has to replace the HR typed before, in the name as well as in the
    // mark, and leave the form open.
    pickers[0]->button(ListAction::Select)->click();
    EXPECT_EQ(view->form().text(CountryMark), QStringLiteral("AT"));
    EXPECT_EQ(mark->text(), QStringLiteral("AT"));
    EXPECT_EQ(name->text(), QStringLiteral("Avstrija"));
    EXPECT_TRUE(view->form().isOpen());

    // No editingFinished is sent for these two fields. OK must save all the same, and the absence
    // of messages shows that both required values arrived.
    qobject_cast<QLineEdit*>(view->fieldWidget(Code))->setText(QStringLiteral("1010"));
    qobject_cast<QLineEdit*>(view->fieldWidget(Name))->setText(QStringLiteral("Dunaj"));
    view->okButton()->click();
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(stored(u"SFPTT", u"SFPTT:STEVILKAKLJUC", u"OZNAKADRZAVE"), Texts{"AT"});
    // Carries out pending deleteLater() calls while the window still exists; processEvents()
    // outside a running event loop would leave them waiting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace test_postoffices
