// Windows open in a context end with its window: a form waiting on a reserved new
// record cancels and removes it, and every caller hears Cancelled; a context being
// destroyed ends them answering no one. Forms keep their place; F6 in a list opens the
// calendar.

#include "formfixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include "platform/config/inifile.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/formview.h"
#include "platform/ui/listview.h"

namespace formtest {
namespace test_windowcontext {

using namespace platform::ui;

class WindowContextTest : public FormTest {
protected:
    WindowContextTest()
    {
        form_.procedure = QStringLiteral("UpdateUNITContext.") +
                          QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        form_.file = QStringLiteral("UNIT");
        form_.title = QStringLiteral(" ENOTE");
        form_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"), entryField("UNIT:NAME", "Naziv:", "@s30")};
        list_.procedure = QStringLiteral("BrowseUNIT");
        list_.file = QStringLiteral("UNIT");
        list_.columns = {{QStringLiteral("NAZIV"), QStringLiteral("UNIT:NAME"), {}, QStringLiteral("@s30"), 30,
                          Qt::AlignLeft, Qt::AlignLeft, QStringLiteral("UNIT:NAMEKEY"), {}}};
        list_.defaultSortColumn = 1;
        list_.form = formProcedure(form_);
        add(u"UNIT", {{u"NO", std::int64_t{1}}, {u"NAME", QStringLiteral("Centrala")}, {u"TYPE", QStringLiteral("V")}});
    }

    static void press(QWidget* widget, int key, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &event);
    }

    // `window`, shown, is the context's window, whose windows keep their places in the
    // settings file returned.
    std::shared_ptr<platform::IniFile> keepPlaces(QWidget& window)
    {
        auto ini = std::make_shared<platform::IniFile>(folder_.file(QStringLiteral("kal.ini")));
        window.show();
        context().window = &window;
        context().settings = platform::Settings(ini);
        return ini;
    }

    FormDeclaration form_;
    ListDeclaration list_;
};

// A context's windows end with it either way: a form cancels and removes its reserved
// record without asking. Its caller hears Cancelled while the context stands (its window
// closed); a context being destroyed answers no one, since whoever called goes with it:
// a form's and a picker's caller, a test's fixture (whose answer would be written after
// the fixture's own members are gone).
TEST_F(WindowContextTest, AContextsWindowsEndCancelledWhileItStandsAndAnswerNoOneAsItGoes)
{
    struct Case {
        const char* how;
        bool destroyed;  // else its windows are closed
        bool picker;     // a picker list over the form, both windows of the context
        std::vector<Response> answers;
    };
    const Case cases[] = {
        {"windows closed", false, false, {Response::Cancelled}},
        {"context destroyed", true, false, {}},
        {"picker's windows closed", false, true, {Response::Cancelled, Response::Cancelled}},
        {"picker's context destroyed", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget window;
        auto own = std::make_unique<WindowContext>(env_, QStringLiteral("BrowseUNIT"));
        if (c.picker) {
            window.show();
            own->window = &window;
        }
        FileAccess& units = *own->data().file(u"UNIT");
        ASSERT_EQ(units.open(), Status::Ok);
        ASSERT_EQ(units.prime(), Status::Ok);
        std::vector<Response> answers;
        openForm(form_, *own, Request::Insert, [&](Response r) { answers.push_back(r); });
        ASSERT_NE(FormController::topmost(*own), nullptr);
        if (c.picker)
            openList(list_, *own, Request::Select, [&](Response r) { answers.push_back(r); });
        EXPECT_EQ(storedNames().size(), 2u);  // the reserved record

        if (c.destroyed) {
            own.reset();
        } else {
            own->closeWindows();
            EXPECT_EQ(FormController::topmost(*own), nullptr);
            EXPECT_EQ(units.close(), Status::Ok);
        }
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
        EXPECT_TRUE(messages_.shown().empty());  // nobody is asked to save
    }
}

// A form whose window outlives its context (the context destroyed while the form was
// open, its window deleted after) leaves the gone context's files alone: its lookup's
// code list went with the context (AddressSanitizer found the lookup closing it).
TEST_F(WindowContextTest, AFormsWindowOutlivingItsContextLeavesTheGoneContextsFilesAlone)
{
    add(u"CTRY", {{u"CODE", QStringLiteral("SI")}, {u"NAME", QStringLiteral("Slovenija")}});
    form_.fields.push_back(entryField("UNIT:COUNTRY", "Država:", "@s5")
                               .withLookup({QStringLiteral("CTRY:CODE"), QStringLiteral("CTRY:NAME"),
                                            QStringLiteral("UNIT:COUNTRY"), QStringLiteral("CTRY:CODEKEY"),
                                            QStringLiteral("CTRY:NAMEKEY"), {}}));
    auto window = std::make_unique<QWidget>();
    window->show();
    auto own = std::make_unique<WindowContext>(env_, QStringLiteral("BrowseUNIT"));
    own->window = window.get();
    FileAccess& units = *own->data().file(u"UNIT");
    ASSERT_EQ(units.open(), Status::Ok);
    units.record().clear();
    units.record().setInteger(u"NO", 1);
    ASSERT_EQ(units.fetch(u"UNIT:NOKEY"), Status::Ok);
    std::vector<Response> answers;
    openForm(form_, *own, Request::Change, [&](Response r) { answers.push_back(r); });
    ASSERT_EQ(window->findChildren<FormView*>().size(), 1);
    EXPECT_TRUE(own->data().file(u"CTRY")->isOpen());  // the lookup's code list

    own.reset();
    window.reset();  // the form's window with its lookup
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(WindowContextTest, ClosingTheMdiChildCancelsTheInsertFormItsListCalled)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QWidget* content = openListChild(list_, context());
    ASSERT_TRUE(content);
    EXPECT_EQ(context().window, content);
    QMdiSubWindow* child = area.addSubWindow(content);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->show();

    auto* view = content->findChild<ListView*>();
    ASSERT_TRUE(view);
    view->button(ListAction::Insert)->click();
    const auto forms = area.window()->findChildren<FormView*>();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_FALSE(child->isEnabled());  // the form blocks its MDI child only
    EXPECT_EQ(storedNames().size(), 2u);
    forms[0]->form().setText(forms[0]->form().fieldIndex(u"UNIT:NAME"), QStringLiteral("Nedokončano"));

    QPointer<QMdiSubWindow> watched(child);
    EXPECT_TRUE(child->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(area.window()->findChildren<FormView*>().isEmpty());
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(FormController::topmost(context()), nullptr);
    EXPECT_EQ(context().odzivOkna, Response::Cancelled);
}

TEST_F(WindowContextTest, PickerWindowWaitsForTheFormItCalled)
{
    QWidget window;
    window.show();
    context().window = &window;
    std::vector<Response> answers;
    openList(list_, context(), Request::Select, [&](Response r) { answers.push_back(r); });
    auto* picker = window.findChild<ListView*>();
    ASSERT_TRUE(picker);
    picker->button(ListAction::Insert)->click();
    FormView* form = window.findChild<FormView*>();
    ASSERT_TRUE(form);

    picker->window()->close();  // the title bar's close button
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(picker->controller().isClosed());

    form->cancelButton()->click();
    picker->window()->close();
    EXPECT_EQ(answers, std::vector<Response>{Response::Cancelled});
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
}

TEST_F(WindowContextTest, FormKeepsItsPlaceInTheProceduresSection)
{
    QWidget window;
    keepPlaces(window);
    const QString section = form_.procedure;

    auto openView = [&] {
        readUnit(1);
        openForm(form_, context(), Request::Change, {});
        const auto views = window.findChildren<FormView*>();
        return views.isEmpty() ? nullptr : views.back();
    };
    FormView* view = openView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(context().settings->value(section, QStringLiteral("Maximize")));
    view->move(123, 77);
    view->resize(420, 260);
    const QPoint client = view->geometry().topLeft();  // what the place is kept by
    view->cancelButton()->click();
    EXPECT_EQ(context().settings->value(section, QStringLiteral("Maximize")), QStringLiteral("No"));
    EXPECT_EQ(context().settings->value(section, QStringLiteral("XPos")), QString::number(client.x()));
    EXPECT_EQ(context().settings->value(section, QStringLiteral("YPos")), QString::number(client.y()));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    view = openView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->geometry().topLeft(), client);
    EXPECT_EQ(view->size(), QSize(420, 260));
    view->cancelButton()->click();

    form_.keepsPosition = false;  // a form that keeps no place writes nothing
    context().settings->write(section, QStringLiteral("XPos"), QStringLiteral("5"));
    view = openView();
    ASSERT_TRUE(view);
    EXPECT_NE(view->pos(), QPoint(5, 77));
    view->cancelButton()->click();
    EXPECT_EQ(context().settings->value(section, QStringLiteral("XPos")), QStringLiteral("5"));
}

TEST_F(WindowContextTest, APlacedDialogOpensWhereItWasLeftAndKeepsItsPlaceHowEverItCloses)
{
    QWidget window;
    const auto ini = keepPlaces(window);
    const QString section = QStringLiteral("PotrditevDialog");
    QDialog* dialog = nullptr;
    std::vector<QDialog*> finished;
    const auto open = [&] {
        dialog = nullptr;
        openPlacedDialog(
            context(), section,
            [&](QWidget* parent) {
                dialog = new QDialog(parent);
                dialog->resize(200, 90);
                return dialog;
            },
            [&](QDialog* d) { finished.push_back(d); });
        return dialog != nullptr;
    };
    const struct {
        const char* what;
        QPoint moveTo;
        bool accept;
    } cases[] = {{"confirmed", {111, 66}, true}, {"cancelled", {140, 90}, false}};
    QPoint left;  // where the last one was left
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        if (!left.isNull()) {
            EXPECT_EQ(dialog->geometry().topLeft(), left);
        }
        dialog->move(c.moveTo);
        const QPoint client = dialog->geometry().topLeft();  // what the place is kept by
        c.accept ? dialog->accept() : dialog->reject();
        ASSERT_FALSE(finished.empty());
        EXPECT_EQ(finished.back(), dialog);
        EXPECT_EQ(context().settings->value(section, QStringLiteral("XPos")), QString::number(client.x()));
        EXPECT_EQ(context().settings->value(section, QStringLiteral("YPos")), QString::number(client.y()));
        EXPECT_FALSE(context().settings->value(section, QStringLiteral("Width")));  // the size is the dialog's own
        left = client;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without settings it opens where it opens and keeps nothing.
    context().settings.reset();
    ASSERT_TRUE(open());
    dialog->move(5, 5);
    dialog->accept();
    EXPECT_EQ(finished.size(), 3u);
    EXPECT_EQ(ini->value(section, QStringLiteral("XPos")), QString::number(left.x()));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WindowContextTest, F6InAListOpensTheCalendarAndAChosenDateGoesIntoTheQuery)
{
    add(u"UNIT", {{u"NO", std::int64_t{2}}, {u"NAME", QStringLiteral("01.02.2024 zaloga")}, {u"TYPE", QStringLiteral("M")}});
    ListController list(context(), list_);
    ASSERT_TRUE(list.open());
    ListView view(list);
    view.show();

    auto calendars = [&] { return view.findChildren<platform::ui::CalendarPopupDialog*>(); };
    press(view.table(), Qt::Key_F6);
    ASSERT_EQ(calendars().size(), 1);
    press(calendars()[0], Qt::Key_Escape);  // cancelled: nothing changes
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.queryBox()->text().isEmpty());

    view.queryBox()->setText(QStringLiteral("1.2.2024"));
    press(view.queryBox(), Qt::Key_F6);
    ASSERT_EQ(calendars().size(), 1);
    EXPECT_EQ(calendars()[0]->windowTitle(), QStringLiteral("Koledar"));
    press(calendars()[0], Qt::Key_Return);  // the day it started on
    EXPECT_EQ(view.queryBox()->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(list.rowCount(), 1);  // the query ran
    EXPECT_EQ(list.rowRecord(0).text(u"NAME"), QStringLiteral("01.02.2024 zaloga"));
}

}  // namespace test_windowcontext
}  // namespace formtest
