// The date field of every window (the entry, F6 and the calendar button) and Enter as
// the windows take it: the engine's pieces, driven through their keys and buttons.

#include <gtest/gtest.h>

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/dates.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/windowconventions.h"

namespace test_datefield {

using platform::DayNumber;
using platform::Picture;
using platform::ui::CalendarPopupDialog;
using platform::ui::DateField;

void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &event);
    QApplication::processEvents();
}

CalendarPopupDialog* shownPopUp()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<CalendarPopupDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class DateFieldTest : public ::testing::Test {
protected:
    DateFieldTest()
    {
        auto* column = new QVBoxLayout(&window_);
        entry_ = new QLineEdit;
        button_ = DateField::makeButton();
        column->addWidget(entry_);
        column->addWidget(button_);
        field_ = DateField::attach(*entry_, kPicture, button_);
        window_.show();
    }
    ~DateFieldTest() override
    {
        if (CalendarPopupDialog* open = shownPopUp())
            open->reject();
    }
    DayNumber shownDay() const { return kPicture.deformatDate(entry_->text()).value_or(platform::kNoDate); }

    inline static const Picture kPicture = Picture::parse(u"@D06.");
    QDialog window_;
    QLineEdit* entry_ = nullptr;
    QToolButton* button_ = nullptr;
    DateField* field_ = nullptr;
};

// F6 and the button open the pop-up on the entry's date; a date chosen there is the
// entry's text as if typed (changed, and left), a cancel leaves the entry as it was.
TEST_F(DateFieldTest, F6AndTheButtonOpenThePopUpAndAChosenDateIsTakenAsTyped)
{
    EXPECT_EQ(DateField::of(entry_), field_);
    EXPECT_EQ(button_->toolTip(), QStringLiteral("Koledar"));
    EXPECT_EQ(button_->focusPolicy(), Qt::NoFocus);
    // The entry's text each time it was left (the pop-up taking the focus leaves it too).
    QStringList left;
    QObject::connect(entry_, &QLineEdit::editingFinished, [this, &left] { left.push_back(entry_->text()); });
    const DayNumber start = platform::dayFromCivil(2024, 2, 28);
    struct Opening {
        const char* how;
        std::function<void()> open;
    };
    const Opening openings[] = {{"F6", [this] { press(entry_, Qt::Key_F6); }}, {"button", [this] { button_->click(); }}};
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.how);
        entry_->setText(kPicture.format(static_cast<long long>(start)));
        entry_->setModified(false);
        left.clear();
        o.open();
        CalendarPopupDialog* popUp = shownPopUp();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->windowTitle(), QStringLiteral("Koledar"));
        EXPECT_EQ(popUp->popup().selected(), start);
        press(popUp, Qt::Key_Escape);
        EXPECT_EQ(shownPopUp(), nullptr);
        EXPECT_EQ(shownDay(), start);
        for (const QString& text : left)
            EXPECT_EQ(kPicture.deformatDate(text), start);

        o.open();
        popUp = shownPopUp();
        ASSERT_NE(popUp, nullptr);
        press(popUp, Qt::Key_Right);  // the next day
        press(popUp, Qt::Key_Return);
        EXPECT_EQ(shownPopUp(), nullptr);
        EXPECT_EQ(shownDay(), start + 1);
        EXPECT_TRUE(entry_->isModified());
        ASSERT_FALSE(left.isEmpty());
        EXPECT_EQ(kPicture.deformatDate(left.back()), start + 1);
    }
}

// A button given a calendar of its own opens it from the entry's day; the day it
// answers is taken, no day leaves the entry.
TEST_F(DateFieldTest, AButtonsOwnCalendarGetsTheFieldsDayAndItsAnswerIsTaken)
{
    DayNumber asked = -1;
    DayNumber answer = platform::kNoDate;
    field_->setButtonCalendar([&](QWidget* caller, DayNumber day, std::function<void(DayNumber)> done) {
        EXPECT_EQ(caller, &window_);
        asked = day;
        done(answer);
    });
    const DayNumber start = platform::dayFromCivil(2025, 12, 31);
    const DayNumber chosen = platform::dayFromCivil(2026, 1, 15);
    struct Case {
        QString text;
        DayNumber answer;
        DayNumber asked;
        DayNumber shown;
    };
    const Case cases[] = {
        {kPicture.format(static_cast<long long>(start)), chosen, start, chosen},
        {kPicture.format(static_cast<long long>(start)), platform::kNoDate, start, start},
        {QString(), chosen, platform::kNoDate, chosen},
        {QStringLiteral("ni datum"), platform::kNoDate, platform::kNoDate, platform::kNoDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        entry_->setText(c.text);
        answer = c.answer;
        button_->click();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(shownDay(), c.shown);
        EXPECT_EQ(shownPopUp(), nullptr);  // not the pop-up
    }
    // F6 stays the pop-up's.
    press(entry_, Qt::Key_F6);
    EXPECT_NE(shownPopUp(), nullptr);
}

// The button is enabled only while its entry is enabled and writable, also when the
// entry's window part is disabled around it; a disabled or read-only field takes no date.
TEST_F(DateFieldTest, TheButtonFollowsItsEntrysEnabledState)
{
    entry_->setText(QStringLiteral("01.02.2024"));
    entry_->setEnabled(false);
    EXPECT_FALSE(button_->isEnabled());
    button_->click();
    EXPECT_EQ(shownPopUp(), nullptr);
    EXPECT_EQ(entry_->text(), QStringLiteral("01.02.2024"));
    entry_->setEnabled(true);
    EXPECT_TRUE(button_->isEnabled());

    // A read-only field takes no date: its button is off, F6 and a click open nothing.
    entry_->setReadOnly(true);
    EXPECT_FALSE(button_->isEnabled());
    entry_->setFocus();
    press(entry_, Qt::Key_F6);
    EXPECT_EQ(shownPopUp(), nullptr);
    field_->openButtonCalendar();
    EXPECT_EQ(shownPopUp(), nullptr);
    field_->take(QStringLiteral("03.04.2025"));
    EXPECT_EQ(entry_->text(), QStringLiteral("01.02.2024"));
    entry_->setReadOnly(false);
    EXPECT_TRUE(button_->isEnabled());

    // A button made disabled before it joins its field.
    QLineEdit off;
    off.setEnabled(false);
    QToolButton* offButton = DateField::makeButton();
    DateField::attach(off, kPicture, offButton);
    EXPECT_FALSE(offButton->isEnabled());
    delete offButton;
}

// An entry destroyed while it has the focus: ~QWidget sends it the focus-out after
// ~QLineEdit has run, and its date field, still watching, must not take it for a line
// edit then (UndefinedBehaviorSanitizer's check of the dynamic type fails the test
// otherwise; the plain build shows nothing). The field goes with its entry.
TEST_F(DateFieldTest, AnEntryBeingDestroyedIsNotTakenForALineEdit)
{
    QApplication::setActiveWindow(&window_);
    entry_->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(entry_->hasFocus());
    const QPointer<DateField> field = field_;
    delete std::exchange(entry_, nullptr);
    EXPECT_TRUE(field.isNull());
}

// Enter in every window, without the window asking for it: a line edit, a check box and
// a spin-like entry move on as Tab does, a button is pressed (also one that is no dialog
// default), a multi-line text keeps it, and a dialog's default button is not pressed
// from an entry.
TEST(EnterKeyTest, EnterMovesOnAsTabPressesTheButtonItIsOnAndLeavesTextsLines)
{
    platform::ui::installWindowConventions();
    QDialog window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* box = new QCheckBox(QStringLiteral("izbira"));
    auto* second = new QLineEdit;
    auto* text = new QPlainTextEdit;
    auto* button = new QPushButton(QStringLiteral("V redu"));
    auto* fallback = new QPushButton(QStringLiteral("Privzeti"));
    fallback->setDefault(true);
    button->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{first, box, second, text, button, fallback})
        column->addWidget(w);
    int pressed = 0, fallbacks = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    QObject::connect(fallback, &QPushButton::clicked, [&fallbacks] { ++fallbacks; });
    platform::ui::installWindowConventions();  // once is enough
    window.show();
    QApplication::setActiveWindow(&window);

    struct Case {
        QWidget* at;
        int key;
        QWidget* focusAfter;
    };
    const Case cases[] = {
        {first, Qt::Key_Return, box},   {box, Qt::Key_Return, second},   {second, Qt::Key_Enter, text},
        {text, Qt::Key_Return, text},   {button, Qt::Key_Return, button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at->metaObject()->className());
        c.at->setFocus(Qt::OtherFocusReason);
        press(c.at, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(window.focusWidget(), c.focusAfter);
    }
    EXPECT_EQ(text->toPlainText(), QStringLiteral("\n"));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(fallbacks, 0);
    EXPECT_TRUE(window.isVisible());
}

// A window (or a control of it) that declared Enter its own keeps it: the control's
// own use of it runs and the focus stays. A child window of the frame moves on within
// itself, never into another child or the frame.
TEST(EnterKeyTest, AWindowThatDeclaredEnterKeepsItAndAFrameChildMovesOnWithinItself)
{
    platform::ui::installWindowConventions();
    QDialog own;
    auto* column = new QVBoxLayout(&own);
    auto* entry = new QLineEdit;
    auto* next = new QLineEdit;
    column->addWidget(entry);
    column->addWidget(next);
    int returns = 0;
    QObject::connect(entry, &QLineEdit::returnPressed, [&returns] { ++returns; });
    platform::ui::declareOwnKeys(own, platform::ui::OwnKey::Enter);
    own.show();
    QApplication::setActiveWindow(&own);
    entry->setFocus(Qt::OtherFocusReason);
    press(entry, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(own.focusWidget(), entry);
    own.close();

    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    auto* first = new QLineEdit;
    auto* last = new QLineEdit;
    rows->addWidget(first);
    rows->addWidget(last);
    area->addSubWindow(content);
    auto* other = new QLineEdit;
    area->addSubWindow(other);
    frame.show();
    QApplication::setActiveWindow(&frame);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(content->parentWidget()));
    for (const auto& [from, to] : {std::pair{first, last}, std::pair{last, first}}) {
        from->setFocus(Qt::OtherFocusReason);
        press(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to);
    }
}

// A prompt greys with its field in every window, a hand-built one too: a form row's
// prompt (its buddy the entry, or the row of an entry and its button), a grid's prompt
// that names its entry; whether the field was disabled before the window showed or later,
// and after the whole window was disabled and enabled again.
TEST(PromptTest, APromptFollowsItsFieldsEnabledStateInEveryWindow)
{
    platform::ui::installWindowConventions();
    QDialog window;
    auto* column = new QVBoxLayout(&window);
    auto* form = new QFormLayout;
    column->addLayout(form);
    auto* plain = new QLineEdit;
    form->addRow(QStringLiteral("Naziv:"), plain);
    auto* dated = new QLineEdit;
    auto* row = new QHBoxLayout;
    row->addWidget(dated);
    row->addWidget(DateField::makeButton());
    form->addRow(QStringLiteral("Datum prodaje:"), row);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    auto* named = new QLineEdit;
    auto* gridPrompt = new QLabel(QStringLiteral("Šifra:"));
    gridPrompt->setBuddy(named);
    grid->addWidget(gridPrompt, 0, 0);
    grid->addWidget(named, 0, 1);
    const auto prompt = [&window](const char* text) -> QLabel* {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text))
                return label;
        return nullptr;
    };
    const std::pair<QLineEdit*, const char*> fields[] = {
        {plain, "Naziv:"}, {dated, "Datum prodaje:"}, {named, "Šifra:"}};
    const auto check = [&](const char* when) {
        QApplication::processEvents();  // the prompts follow once the change is done
        for (const auto& [field, text] : fields) {
            QLabel* label = prompt(text);
            ASSERT_TRUE(label) << text;
            EXPECT_EQ(label->isEnabled(), field->isEnabled()) << text << " " << when;
        }
    };
    dated->setEnabled(false);  // before the window shows
    window.show();
    check("shown");
    EXPECT_FALSE(prompt("Datum prodaje:")->isEnabled());
    dated->setEnabled(true);
    plain->setEnabled(false);
    named->setEnabled(false);
    check("after a change");
    EXPECT_FALSE(prompt("Naziv:")->isEnabled());
    window.setEnabled(false);
    window.setEnabled(true);
    check("with the window enabled again");
    plain->setEnabled(true);
    check("enabled again");
}

}  // namespace test_datefield
