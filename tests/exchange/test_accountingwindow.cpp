// The accounting transfer window: its opening choices, the kind entry and its picker,
// the year refused at the press, the choices handed by value to the runs, and a run's
// window.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "exchange/accountingwindow.h"
#include "exportfixture.h"
#include "platform/config/inifile.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"

namespace test_accountingwindow {

using namespace exporttest;
using exchange::AccountingChoices;
using platform::report::OptionWindow;
using platform::ui::WindowContext;
namespace key = exchange::accountingkey;

// Holds back the start of the run windows. A press records the procedure and its factory in
// started_, and buildStarted() builds the window later, so a test can change the surroundings
// between the press and the run.
class AccountingWindowTest : public ExportTest {
protected:
    AccountingWindowTest()
    {
        // The last choices outlive a window, so they are dropped before and after each test;
        // otherwise one test would open with the kind and range of another.
        exchange::forgetAccountingChoices();
        // Two entries share the kind 31 and differ in their mark. F sorts before I, so a lookup of
        // 31 has to find "RAČUN" although it is entered second.
        for (const auto& [sales, mark, kind, text] :
             std::initializer_list<std::tuple<const char*, const char*, int, const char*>>{
                 {"V", "I", 31, "IZDAJA BLAGA"}, {"V", "F", 31, "RAČUN"}, {"V", "I", 32, "VRNITEV"}})
            add(u"SFVRPROM", testsupport::fieldsOf(testsupport::DocumentKind{.sales = QString::fromUtf8(sales),
                                                                             .mark = QString::fromUtf8(mark),
                                                                             .kind = kind,
                                                                             .description = QString::fromUtf8(text)}));
        // Dated in the current year, which the window proposes. A fixed year would soon bring up
        // the question about documents outside the chosen year.
        document({.number = 101, .date = dayOf(currentYear(), 3, 1), .partner = 1}, {{"1", "10"}});
        document({.number = 102, .date = dayOf(currentYear(), 3, 2), .partner = 2, .kind = 32}, {{"1", "20"}});
        context_.settings =
            platform::Settings(std::make_shared<platform::IniFile>(folder_.file(QStringLiteral("kal.ini"))));
        // Started windows: kept to be built when the test says (a run's window starts its
        // pass as it is built).
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap&, shell::ProcedureFactory build) {
                // Keeps the factory without calling it and reports success, so the window behaves
                // as if the run had started.
                started_.push_back({procedure, std::move(build)});
                return true;
            });
    }
    ~AccountingWindowTest() override
    {
        // The run windows are closed and pending events handled before they are destroyed. The
        // starter is removed last because its lambda holds a pointer to this fixture.
        for (auto& w : shown_)
            w.second->close();
        QApplication::processEvents();
        shown_.clear();
        shell::installWindowStarter({});
        exchange::forgetAccountingChoices();
    }

    static int currentYear() { return platform::civilFromDay(platform::today())->year; }

    OptionWindow* openWindow()
    {
        // Replaces the window of an earlier call, which is deleted here. Pointers to the old
        // OptionWindow or its entries must not be used afterwards.
        host_.reset(exchange::startOknoPrenosBorvekDkDvv(context_));
        host_->show();
        return host_->findChild<OptionWindow*>();
    }
    static QLineEdit* entry(OptionWindow* w, const QString& k) { return w->entry(k); }
    static QString description(OptionWindow* w) { return w->findChild<QLabel*>(QStringLiteral("opisPrometa"))->text(); }
    // Imitates a user who fills in an entry and leaves it. In Qt, setText() does not emit
    // editingFinished, so the signal is sent by hand; without it the window would not react to the
    // new value.
    static void type(OptionWindow* w, const QString& k, const QString& text)
    {
        QLineEdit* e = w->entry(k);
        e->setFocus();
        e->setText(text);
        emit e->editingFinished();
    }

    // The picker the window opened, once shown.
    platform::ui::ListController* picker()
    {
        platform::ui::ListView* view = nullptr;
        reporttest::waitFor(
            [&] {
                // Searches the visible top-level windows and skips lists that are already closed,
                // since a picker closed earlier in the test may still exist. After five seconds
                // the result is null, which the callers assert against.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>();
                        v && w->isVisible() && !v->controller().isClosed())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(5));
        return view ? &view->controller() : nullptr;
    }

    // Builds the run windows started so far; each in a context of its own.
    void buildStarted()
    {
        for (auto& [procedure, build] : started_) {
            // The context is stored beside the window and lives as long as it does. Settings are
            // taken from the fixture, so the run writes to the same test files.
            auto context = std::make_unique<WindowContext>(env_, procedure);
            context->settings = context_.settings;
            QWidget* w = build(*context);
            // A failed assertion leaves this helper but not the test that called it, so the caller
            // checks the size of shown_ as well.
            ASSERT_TRUE(w);
            w->show();
            shown_.emplace_back(std::move(context), std::unique_ptr<QWidget>(w));
        }
        // A second call must not build the same runs again.
        started_.clear();
    }

    std::unique_ptr<QWidget> host_;
    std::vector<std::pair<QString, shell::ProcedureFactory>> started_;
    // The context comes first in the pair on purpose: members are destroyed in reverse order, so
    // the window goes before the context it uses.
    std::vector<std::pair<std::unique_ptr<WindowContext>, std::unique_ptr<QWidget>>> shown_;
};

TEST_F(AccountingWindowTest, OpensWithItsOwnLastChoicesAndAlwaysTheCurrentYear)
{
    context_.values.insert(key::VrstaPrometa, 31);  // as the window's context got it when it started
    OptionWindow* w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u" PRENOS V DK IN DDV ZA BORVEK d.o.o.");
    EXPECT_EQ(entry(w, key::VrstaPrometa)->text(), u"31");
    EXPECT_EQ(description(w), u"RAČUN");  // the first kind 31 by sales type, mark and kind
    EXPECT_EQ(entry(w, key::Leto)->text(), QString::number(currentYear()));
    const QString kindTip = QStringLiteral("Vrsta prometa - transakcije v trgovini");
    EXPECT_EQ(entry(w, key::VrstaPrometa)->toolTip(), kindTip);
    EXPECT_EQ(entry(w, key::VrstaPrometa)->statusTip(), kindTip);
    EXPECT_EQ(w->findChild<QToolButton*>()->toolTip(), QStringLiteral("Select ") + kindTip);
    EXPECT_EQ(entry(w, key::OdStevilke)->toolTip(), u"Od številke dokumenta");
    // The controls in tab order.
    std::vector<QString> order;
    // Follows the focus chain from the kind entry through eight tab stops. The chain is circular,
    // so the inner loop, which skips widgets that Tab does not reach, ends at the latest on a stop
    // already seen.
    QWidget* at = entry(w, key::VrstaPrometa);
    for (int i = 0; i < 8; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        // Buttons are noted by their text and entries by the first two letters of their tip: "Od
        // številke dokumenta" becomes "Od". The year entry has no tip and appears as an empty
        // text.
        if (auto* b = qobject_cast<QAbstractButton*>(at))
            order.push_back(b->text().isEmpty() ? QStringLiteral("↓") : b->text());
        else if (auto* e = qobject_cast<QLineEdit*>(at))
            order.push_back(e->toolTip().left(2));
    }
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Vr"), QStringLiteral("↓"), QStringLiteral("Od"),
                                           QStringLiteral("Do"), QStringLiteral(""), QStringLiteral("Prenos v DDV"),
                                           QStringLiteral("Prekliči"), QStringLiteral("Prenos v DK")}));

    type(w, key::OdStevilke, QStringLiteral("101"));
    type(w, key::DoStevilke, QStringLiteral("105"));
    // A year other than the current one, to show below that it is not remembered together with the
    // kind and the range.
    type(w, key::Leto, QStringLiteral("2020"));
    w->secondStartButton()->click();  // "Prenos v DK": the window stays open
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, exchange::kProcesPrenosDkBorvek);
    EXPECT_TRUE(w->isVisible());
    w->cancelButton()->click();

    // Opened again, in a context whose kind is another: the window's own last kind and
    // range, and the current year again.
    context_.values.insert(key::VrstaPrometa, 32);
    // The context now says 32, but the window's own last kind 31 takes precedence. The context's
    // value counted only at the first opening, when there were no last choices.
    w = openWindow();
    EXPECT_EQ(entry(w, key::VrstaPrometa)->text(), u"31");
    EXPECT_EQ(entry(w, key::OdStevilke)->text(), u"101");
    EXPECT_EQ(entry(w, key::DoStevilke)->text(), u"105");
    EXPECT_EQ(entry(w, key::Leto)->text(), QString::number(currentYear()));
}

TEST_F(AccountingWindowTest, KindEntryLooksTheKindUpAndOpensThePickerForOneThatIsMissing)
{
    OptionWindow* w = openWindow();
    ASSERT_TRUE(w);
    type(w, key::VrstaPrometa, QStringLiteral("32"));
    EXPECT_EQ(description(w), u"VRNITEV");
    type(w, key::VrstaPrometa, QStringLiteral("0"));  // no description, no picker
    EXPECT_EQ(description(w), u"");
    type(w, key::VrstaPrometa, QStringLiteral("77"));  // missing: the picker; cancelled
    platform::ui::ListController* list = picker();
    ASSERT_TRUE(list);
    // Closing the list counts as a cancel: the number 77 stays in the entry, without a
    // description, and the focus returns there to be corrected.
    list->trigger(platform::ui::ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(entry(w, key::VrstaPrometa)->text(), u"77");
    EXPECT_EQ(description(w), u"");
    EXPECT_EQ(w->focusWidget(), entry(w, key::VrstaPrometa));

    // The lookup button always opens it; a pick moves on to the first number, a cancel
    // stays on the button.
    auto* button = w->findChild<QToolButton*>();
    button->click();
    list = picker();
    ASSERT_TRUE(list);
    list->trigger(platform::ui::ListAction::Close);
    QApplication::processEvents();
    EXPECT_EQ(w->focusWidget(), button);
    EXPECT_EQ(entry(w, key::VrstaPrometa)->text(), u"77");
    button->click();
    list = picker();
    ASSERT_TRUE(list);
    // Takes the row the list stands on. The checks below do not depend on which row that is, only
    // on 77 being replaced by a kind that has a description.
    ASSERT_TRUE(list->select());
    QApplication::processEvents();
    EXPECT_NE(entry(w, key::VrstaPrometa)->text(), u"77");
    EXPECT_FALSE(description(w).isEmpty());
    EXPECT_EQ(w->focusWidget(), entry(w, key::OdStevilke));
}

TEST_F(AccountingWindowTest, AYearOfOtherThanFourDigitsIsRefusedAtThePress)
{
    OptionWindow* w = openWindow();
    ASSERT_TRUE(w);
    type(w, key::Leto, QStringLiteral("14"));
    // Both buttons are pressed to show that each checks the year by itself: two presses, two
    // messages, no run started and the window still open.
    w->startButton()->click();
    w->secondStartButton()->click();
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_TRUE(messages_.shown()[0].text.contains(u"štiri števke"));
}

TEST_F(AccountingWindowTest, RunsTakeTheWindowsChoicesOfThePressNotAnotherWindowsKind)
{
    // A shared_ptr calls its deleter even for a null pointer, so the global kind is put back
    // however the test ends, also after a failed assertion. The old value is captured here, before
    // the next line changes it.
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().VrstaPrometa](void*) { shell::globals().VrstaPrometa = saved; });
    shell::globals().VrstaPrometa = 31;
    OptionWindow* w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(entry(w, key::VrstaPrometa)->text(), u"31");
    // The range 1 to 999 covers both documents, so the kind alone decides which one is exported.
    type(w, key::OdStevilke, QStringLiteral("1"));
    type(w, key::DoStevilke, QStringLiteral("999"));
    shell::globals().VrstaPrometa = 32;  // another window's document kind, while the window is open
    w->startButton()->click();           // "Prenos v DDV": the window closes
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, exchange::kProcesPrenosDdvBorvek);
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    // Between the press and the run: another change of every kind there is.
    shell::globals().VrstaPrometa = 32;
    // Global and context both say 32 by now. If the run read either of them instead of the choices
    // handed over at the press, it would export document 102.
    context_.values.insert(key::VrstaPrometa, 32);
    buildStarted();
    ASSERT_EQ(shown_.size(), 1u);
    QWidget* run = shown_[0].second.get();
    EXPECT_EQ(run->windowTitle(), u"Processing Records");
    EXPECT_TRUE(run->findChild<QProgressBar*>());
    std::vector<QString> buttons;
    for (auto* b : run->findChildren<QPushButton*>())
        buttons.push_back(b->text());
    EXPECT_EQ(buttons, std::vector<QString>{QStringLiteral("Prekliči")});
    // The run works through the event loop, so the test has to wait for its closing message before
    // it reads the file.
    ASSERT_TRUE(reporttest::waitFor([this] { return messages_.shown().size() == 1; }));
    EXPECT_EQ(messages_.shown()[0].title, u" OBVESTILO");
    const DbfTable t = readDbf(vatBookPath());
    ASSERT_EQ(t.records.size(), 1u);  // kind 31 only
    // Uses the year modulo 100 without a leading zero, just as the identifier is built: 2026 gives
    // 101-26.
    EXPECT_EQ(t.records[0].value(u"ID_DOK").toString(), QStringLiteral("101-%1").arg(currentYear() % 100));
    ASSERT_TRUE(reporttest::waitFor([run] { return !run->isVisible(); }));  // it closes when it ends
}

}  // namespace test_accountingwindow
