// What every window does alike, tried over the windows that have it: a date field takes
// F6 and its calendar button (the pop-up, or the month calendar where the window opens
// that), follows its entry's enabled state; Enter in an entry moves on as Tab; a name
// typed finds its record the same way everywhere (one takes it, several open the
// picker on the first, none leaves no code and the text typed).

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>

#include "app/parts.h"
#include "delivery/bulktransfer.h"
#include "dictionary/dictionary.h"
#include "exchange/readingschoice.h"
#include "invoices/invoiceselection.h"
#include "invoices/serviceselection.h"
#include "orders/orderselection.h"
#include "orders/proposaltransfer.h"
#include "platform/core/dates.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "proforma/proformaconversionwindows.h"
#include "proforma/proformalist.h"
#include "proforma/proformaselection.h"
#include "purchasing/receiptselection.h"
#include "purchasing/returnselection.h"
#include "reports/partnerturnover.h"
#include "reports/turnoverwindows.h"
#include "shell/datepicker.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "stock/supplierstock.h"
#include "support/datafolder.h"

namespace test_windowconventions {

using platform::DayNumber;
using platform::data::Value;
using platform::ui::DateField;
using platform::ui::WindowContext;

// sendEvent() delivers at once and leaves the event with the caller, so it may stand on the stack.
// Only the press is sent, no release. The events it gives rise to are handled before returning, so
// a dialog opened or closed by the key can be looked for right away; `to` itself may be gone by
// then and is not touched again.
void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &event);
    QApplication::processEvents();
}

// The first visible top-level window of that class, or nullptr. Hidden ones are passed over
// because a closed dialog can linger until Qt deletes it.
template <class Dialog>
Dialog* shownDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The open picker of a procedure; nullptr when none is open.
platform::ui::ListController* openPicker(const QString& procedure)
{
    // A picker may be a window of its own or sit inside another, so the list views below each
    // top-level window are searched. A view whose controller is closed does not count, even if it
    // is still on the screen.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (platform::ui::ListView* v : top->findChildren<platform::ui::ListView*>())
            if (v->isVisible() && !v->controller().isClosed() && v->controller().declaration().procedure == procedure)
                return &v->controller();
    return nullptr;
}

// Opens a window over `host` in `context`; its window (a dialog, or the content of a
// window of its own).
using Opener = std::function<QWidget*(WindowContext& context, QWidget& host)>;

// Works on real data files in a test folder: the constructor creates them and puts in the few
// records that the cases search for, open() shows a window over host_ in a context of its own, and
// the static functions are the ways to open the single windows. The order of taking down matters,
// see the destructor.
class WindowConventionsTest : public testsupport::DataFolderTest {
protected:
    WindowConventionsTest() : DataFolderTest(dictionary::files())
    {
        // Done before any window is opened, as the windows here open pickers and calendars that
        // belong to other parts of the program.
        app::installParts();
        {
            // The block ends the context that created the files before add() opens them in
            // contexts of its own.
            platform::data::DataContext setup(env_);
            EXPECT_TRUE(shell::createDataFiles(setup));
        }
        // The globals were copied into saved_ before this body runs, so they can be changed freely
        // here.
        shell::Globals& g = shell::globals();
        g.OSNOVNAENOTA = 1;
        g.PodgrupaDobavitelj = 0;
        g.OdSifreStranke = 0;
        // One name starts with "gla" and two with "trg", of which TRGOVINA CENTER, code 2, comes
        // first; the name test rests on this.
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA CENTER")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{3}}, {u"NAZIV", QStringLiteral("TRGOVINA OB CESTI")}});
        // Here "alf" fits one partner and "bet" two, with BETA before BETON. The streets differ
        // because one window shows the street instead of the code.
        for (const auto& [code, name, street] :
             {std::tuple{80000, "ALFA d.o.o.", "Alfina 1"}, std::tuple{90000, "BETA d.o.o.", "Betina 2"},
              std::tuple{90001, "BETON d.d.", "Betonska 3"}})
            add(u"SFPARTN", {{u"SIFRA", std::int64_t{code}},
                             {u"NAZIV", QString::fromUtf8(name)},
                             {u"NASLOV", QString::fromUtf8(street)}});
        // Kinds of orders ("L") and of pro-forma invoices ("P"), and one hidden.
        for (const auto& [mark, kind, description, hidden] :
             {std::tuple{"L", 41, "NAROČILO", 0}, std::tuple{"L", 42, "NAROČILO TUJINA", 0},
              std::tuple{"L", 43, "PREDNAROČILO", 0}, std::tuple{"L", 44, "NAROČILO SKRITO", 1},
              std::tuple{"P", 71, "PREDRAČUN", 0}, std::tuple{"P", 72, "PONUDBA", 0},
              std::tuple{"P", 73, "PONUDBA TUJINA", 0}})
            add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                              {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                              {u"VRSTAPROMETA", std::int64_t{kind}},
                              {u"OPISPROMETA", QString::fromUtf8(description)},
                              {u"NEPOKAZI", std::int64_t{hidden}}});
        // Shown from the start, as windows are opened over it and the dialogs have it as their
        // parent.
        host_.show();
    }
    // The windows must be gone before the members are: these are destroyed in reverse order,
    // contexts_ before host_, and a window still hanging on host_ would outlive the context it was
    // opened with. A test that stops at a failed ASSERT leaves its window to this loop.
    ~WindowConventionsTest() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &host_ && top->isVisible())
                top->close();
        QApplication::processEvents();
        // Deferred deletions are asked for by name, since processEvents() can leave them in the
        // queue when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::globals() = saved_;
    }

    // Adds one record in a context of its own and closes the file again, so nothing stays open
    // between the records or when a window opens the file. Fields not named keep what clear() gave
    // them. A failed ASSERT ends this call only, not the test.
    void add(const char16_t* file, std::initializer_list<std::pair<const char16_t*, Value>> fields)
    {
        platform::data::DataContext data(env_);
        platform::data::FileAccess& f = *data.file(QStringView(file));
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        f.record().clear();
        for (const auto& [name, value] : fields)
            f.record().set(QStringView(name), value);
        ASSERT_EQ(f.add(), platform::data::Status::Ok);
        ASSERT_EQ(f.close(), platform::data::Status::Ok);
    }

    // A window opened in a context of its own, kept for the test's length.
    QWidget* open(const Opener& opener)
    {
        // Held by pointer, so that a context stays at its address when the vector grows for the
        // next window.
        contexts_.push_back(std::make_unique<WindowContext>(env_, QStringLiteral("test")));
        WindowContext& context = *contexts_.back();
        // The default is a window over host_; the openers of windows that stand alone set this
        // back to nullptr.
        context.window = &host_;
        QWidget* window = opener(context, host_);
        QApplication::processEvents();
        // An opener returns nullptr when its dialog did not appear; the tests check for that
        // themselves.
        if (window) {
            window->window()->activateWindow();
            // Focus goes to the active window, and this call makes it active within Qt without
            // waiting for the window system. What an opener returns may be just the content, hence
            // window().
            QApplication::setActiveWindow(window->window());
        }
        return window;
    }

    // The windows.
    static QWidget* proposalTransfer(WindowContext& context, QWidget&)  // 10.109
    {
        // Stands alone, without host_ as owner. The start function returns the content unshown, so
        // it is shown here.
        context.window = nullptr;
        QWidget* view = orders::startOknoPrenosNarocil(context);
        view->show();
        return view;
    }
    // For the procedures that open a dialog without returning it: it is known by the object name
    // of an entry in it. Closed dialogs are passed over, so the window of an earlier case is not
    // taken for the new one.
    static QWidget* dialogWith(const QString& child)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && w->isVisible() && w->findChild<QWidget*>(child))
                return w;
        return nullptr;
    }
    static QWidget* orderFromProforma(WindowContext& context, QWidget&)  // 11.108
    {
        proforma::handDocument(context.values, {QStringLiteral("V"), 1, QStringLiteral("P"), 71, 1});
        // The pro-forma's marked records: a list with the single number 1.
        context.values.insert(QStringLiteral("Glo:OznaceniZapisi"), QVariantList{1});
        proforma::OknoNarociloIzPredracuna(context, platform::ui::Request::None, {});
        return dialogWith(QStringLiteral("datumdobave"));
    }
    static QWidget* advanceFromProforma(WindowContext& context, QWidget&)  // 11.109
    {
        proforma::handDocument(context.values, {QStringLiteral("V"), 1, QStringLiteral("P"), 71, 1});
        // The dialog is still open when the procedure returns, otherwise the search in the next
        // line would find nothing.
        proforma::OknoIzdelavaAvansiRacuna(context, platform::ui::Request::Insert, {});
        return dialogWith(QStringLiteral("danes"));
    }
    // Takes a window made with new and leaves its deletion to Qt: it goes when closed, or with its
    // parent host_ if it is never closed. The pointer must not be used after the close has been
    // handled.
    static QWidget* options(platform::report::OptionWindow* window)
    {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    }
    static QWidget* partnerTurnover(WindowContext& context, QWidget& host)  // 12.150
    {
        return options(new platform::report::OptionWindow(context, reports::oknoPrometIzbraniPartnerOptions(), &host));
    }
    static QWidget* allPartnersTurnover(WindowContext& context, QWidget& host)  // 12.170
    {
        return options(new platform::report::OptionWindow(context, reports::oknoPrometVsiPartnerjiOptions(), &host));
    }
    static QWidget* supplierStock(WindowContext& context, QWidget& host)  // 8.113
    {
        // A class of its own that still passes as an OptionWindow, which the name test relies on
        // when it reads the values.
        return options(new stock::OknoZalogaIzbraniDobaviteljWindow(context, &host));
    }
    static QWidget* supplierStockByCodes(WindowContext& context, QWidget& host)  // 8.113, product-code mode
    {
        // Set before the window is built, which then comes up in the other mode. It stays 1 until
        // the destructor restores the globals, so in the table of dates this case stands after the
        // plain 8.113.
        shell::globals().PodgrupaDobavitelj = 1;
        return supplierStock(context, host);
    }

    // A selection window (IzborDokumSkladisca...): its kind picker, open as the window
    // opens, closed without a choice.
    static QWidget* selection(WindowContext& context, QWidget* (*start)(WindowContext&))
    {
        context.window = nullptr;
        QWidget* view = start(context);
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view);
        // The kind picker opens in the course of event handling, so up to 50 rounds are given to
        // it, ending as soon as it is there.
        for (int i = 0; i < 50 && !openPicker(QStringLiteral("IzborVRPROMEFilter")); ++i)
            QApplication::processEvents();
        // If the picker did not come, the window is returned all the same. Left open it would take
        // the focus from the entries and be mistaken for a picker that a typed name opened.
        if (platform::ui::ListController* kinds = openPicker(QStringLiteral("IzborVRPROMEFilter")))
            kinds->trigger(platform::ui::ListAction::Close);
        QApplication::processEvents();
        return view;
    }
    static QWidget* bulkTransfer(WindowContext& context, QWidget&)  // 5.115
    {
        // Opened like proposalTransfer(): on its own, with no kind picker to wait for.
        context.window = nullptr;
        QWidget* view = delivery::startIzborPrenosDobavnicvRacune(context);
        view->show();
        return view;
    }
    // This and the openers after it differ only in the start function; selection() does the rest.
    static QWidget* readingsChoice(WindowContext& context, QWidget&)  // 13.124
    {
        return selection(context, exchange::startIzborVrsPromSklCitalec);
    }
    static QWidget* orderSelection(WindowContext& context, QWidget&)  // 10.101
    {
        return selection(context, orders::startIzborDokumSkladiscaNarocila);
    }
    static QWidget* proformaSelection(WindowContext& context, QWidget&)  // 11.101
    {
        return selection(context, proforma::startIzborDokumSkladiscaPredracun);
    }
    static QWidget* receiptSelection(WindowContext& context, QWidget&)  // 9.205
    {
        return selection(context, purchasing::startIzborDokumSkladiscaNabave);
    }
    static QWidget* returnSelection(WindowContext& context, QWidget&)  // 9.207
    {
        return selection(context, purchasing::startIzborDokumSkladiscaVraciloDob);
    }
    static QWidget* invoiceSelection(WindowContext& context, QWidget&)  // 6.102
    {
        return selection(context, invoices::startIzborDokumSkladiscaRacun);
    }
    static QWidget* serviceSelection(WindowContext& context, QWidget&)  // 6.117
    {
        return selection(context, invoices::startIzborDokumSkladiscaRacunSAMOStoritve);
    }

    // Initialised before the constructor's body runs, and so before the body and
    // supplierStockByCodes() change the globals.
    const shell::Globals saved_ = shell::globals();
    QWidget host_;
    // Grows by one with each window opened and is emptied only at the end of the test, so a window
    // closed but not yet deleted still has its context.
    std::vector<std::unique_ptr<WindowContext>> contexts_;
};

// Every date field: F6 opens the pop-up on its date and a chosen date is its text; the
// button opens the pop-up, or the month calendar on today's month whose Esc gives today;
// the button is off while the field is.
TEST_F(WindowConventionsTest, EveryDateFieldTakesF6AndItsButtonsCalendarAndItsButtonFollowsIt)
{
    // The button: none, the pop-up, the month calendar on today, or a calendar of the
    // window's own (only its state is tried).
    enum class Button : std::uint8_t { None, PopUp, MonthCalendar, Own };
    // One date field: how to open its window, the object name of the entry, what its button opens,
    // and whether the field is enabled in that mode.
    struct Case {
        const char* window;
        Opener open;
        QString field;
        Button button;
        bool enabled = true;
    };
    const Case cases[] = {
        {"10.109 Datum:", proposalTransfer, QStringLiteral("GLO:DATUMRACUNA"), Button::PopUp},
        {"11.108 Datum dobave:", orderFromProforma, QStringLiteral("datumdobave"), Button::MonthCalendar},
        {"11.109 Datum av. računa:", advanceFromProforma, QStringLiteral("danes"), Button::None},
        {"11.109 datum plačila", advanceFromProforma, QStringLiteral("datum"), Button::None},
        {"12.150 Od datuma dokumenta:", partnerTurnover, reports::turnoverkey::OdDatuma, Button::PopUp},
        {"12.170 Do datuma :", allPartnersTurnover, reports::turnoverkey::DoDatuma, Button::PopUp},
        {"8.113 Od datuma dokumenta:", supplierStock, stock::supplierkey::OdDatuma, Button::PopUp},
        {"8.113 by product codes", supplierStockByCodes, stock::supplierkey::DoDatuma, Button::PopUp, false},
        {"5.115 Prenos dobavnic do datuma:", bulkTransfer, QStringLiteral("GLO:DoDatuma"), Button::PopUp},
        {"13.124 Datum dokumenta:", readingsChoice, QStringLiteral("date"), Button::Own},
    };
    const DayNumber today = platform::today();
    // A day in the middle of a month and far from today: the next day is in the same month, and a
    // pop-up that opened on today instead of the field's date would be noticed.
    const DayNumber start = platform::dayFromCivil(2020, 1, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = open(c.open);
        ASSERT_NE(window, nullptr);
        auto* entry = window->findChild<QLineEdit*>(c.field);
        ASSERT_NE(entry, nullptr);
        DateField* field = DateField::of(entry);
        ASSERT_NE(field, nullptr);
        // Reads the entry back through the field's own picture, so the test does not depend on how
        // a date is written. Text that is not a date, an empty entry among it, counts as kNoDate.
        const auto day = [&] { return field->picture().deformatDate(entry->text()).value_or(platform::kNoDate); };
        // The button must be missing exactly where the table says None; there the calendar can be
        // had by F6 alone.
        EXPECT_EQ(field->button() != nullptr, c.button != Button::None);
        if (!c.enabled) {
            EXPECT_FALSE(entry->isEnabled());
            ASSERT_NE(field->button(), nullptr);
            EXPECT_FALSE(field->button()->isEnabled());
            // click() on a disabled button does nothing, so neither a pop-up nor a date may
            // result.
            field->button()->click();
            EXPECT_EQ(shownDialog<platform::ui::CalendarPopupDialog>(), nullptr);
            EXPECT_EQ(day(), platform::kNoDate);
            // The rest of the round needs an enabled entry, so the window is closed here before
            // going on.
            window->window()->close();
            continue;
        }
        // F6: the pop-up on the field's date; the next day chosen.
        entry->setText(field->picture().format(static_cast<long long>(start)));
        entry->setFocus();
        press(entry, Qt::Key_F6);
        auto* popUp = shownDialog<platform::ui::CalendarPopupDialog>();
        ASSERT_NE(popUp, nullptr);
        // The pop-up takes over the date in the entry, 15 January 2020.
        EXPECT_EQ(popUp->popup().selected(), start);
        // Right moves on by a day and Return takes it: the entry now holds 16 January, which the
        // checks of the button build on.
        press(popUp, Qt::Key_Right);
        press(popUp, Qt::Key_Return);
        EXPECT_EQ(day(), start + 1);
        if (c.button == Button::PopUp) {
            field->button()->click();
            popUp = shownDialog<platform::ui::CalendarPopupDialog>();
            ASSERT_NE(popUp, nullptr);
            EXPECT_EQ(popUp->popup().selected(), start + 1);
            press(popUp, Qt::Key_Escape);  // nothing chosen: the field stays
            EXPECT_EQ(day(), start + 1);
        } else if (c.button == Button::MonthCalendar) {
            // The entry holds 16 January 2020 at this point, yet the calendar has to open on
            // today's month, and leaving it with Esc replaces the date by today's.
            field->button()->click();
            auto* calendar = shownDialog<shell::IzbiraDatumaDialog>();
            ASSERT_NE(calendar, nullptr);
            EXPECT_EQ(calendar->calendar().month(), platform::monthOf(today));
            EXPECT_EQ(calendar->calendar().year(), platform::yearOf(today));
            press(calendar, Qt::Key_Escape);  // the calendar's start: today
            EXPECT_EQ(shownDialog<shell::IzbiraDatumaDialog>(), nullptr);
            EXPECT_EQ(day(), today);
        }
        // Tried last, as the entry must be enabled for the steps before. The button has to follow
        // at once, with no events handled in between.
        if (field->button()) {
            entry->setEnabled(false);
            EXPECT_FALSE(field->button()->isEnabled());
            entry->setEnabled(true);
            EXPECT_TRUE(field->button()->isEnabled());
        }
        window->window()->close();
        QApplication::processEvents();
    }
}

// Enter in an entry moves the focus on, as Tab does, and presses nothing: the window
// stays open.
TEST_F(WindowConventionsTest, EnterInAnEntryMovesOnAsTab)
{
    // An entry, known by its object name, in which Enter is pressed.
    struct Case {
        const char* window;
        Opener open;
        QString entry;
    };
    // Entries of different sorts: codes, dates, names, an amount and a remark. An object name
    // ending in "/naziv" is the name entry that goes with the code of that key.
    const Case cases[] = {
        {"10.109 warehouse code", proposalTransfer, QStringLiteral("GLO:EnotaVnos")},
        {"10.109 Datum:", proposalTransfer, QStringLiteral("GLO:DATUMRACUNA")},
        {"10.109 Številka dokumenta:", proposalTransfer, QStringLiteral("GLO:StevilkaDokumenta")},
        {"11.108 Dobavitelj:", orderFromProforma, QStringLiteral("dobavitelj")},
        {"11.108 Datum dobave:", orderFromProforma, QStringLiteral("datumdobave")},
        {"11.108 Kraj dostave:", orderFromProforma, QStringLiteral("krajdostave")},
        {"11.108 Opombe naročila:", orderFromProforma, QStringLiteral("opombe")},
        {"11.109 Datum av. računa:", advanceFromProforma, QStringLiteral("danes")},
        {"11.109 znesek", advanceFromProforma, QStringLiteral("popust")},
        {"12.150 Od datuma dokumenta:", partnerTurnover, reports::turnoverkey::OdDatuma},
        {"8.113 Dobavitelj:", supplierStock, stock::supplierkey::OdSifreStranke + QStringLiteral("/naziv")},
        {"10.101 Skladišče:", orderSelection, QStringLiteral("SFENOTE:NAZIV")},
        {"11.101 Skladišče:", proformaSelection, QStringLiteral("SFENOTE:NAZIV")},
        {"5.115 Prenos dobavnic do datuma:", bulkTransfer, QStringLiteral("GLO:DoDatuma")},
        {"13.124 Datum dokumenta:", readingsChoice, QStringLiteral("date")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = open(c.open);
        ASSERT_NE(window, nullptr);
        auto* entry = window->findChild<QLineEdit*>(c.entry);
        ASSERT_NE(entry, nullptr);
        // The focus settles once the window's opening has been handled.
        for (int i = 0; i < 10 && window->focusWidget() != entry; ++i) {
            QApplication::setActiveWindow(window->window());
            // Given as if by Tab, the way a user going through the window would arrive.
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        }
        // Without the focus on the entry at the start, the check that it moved would prove
        // nothing.
        ASSERT_EQ(window->focusWidget(), entry);
        press(entry, Qt::Key_Return);
        QWidget* now = window->focusWidget();
        EXPECT_NE(now, entry);
        ASSERT_NE(now, nullptr);
        // Moving on must stay inside the window; the next check would fail if Enter had pressed a
        // button that closes it.
        EXPECT_TRUE(window->isAncestorOf(now));
        EXPECT_TRUE(window->isVisible());
        window->window()->close();
        QApplication::processEvents();
    }
}

// The selection windows' two buttons carry their own captions.
TEST_F(WindowConventionsTest, EachSelectionWindowsButtonsCarryItsCaptions)
{
    // The captions are given in the order in which the buttons are found, the confirming one
    // first.
    const struct {
        const char* window;
        Opener open;
        QStringList buttons;
    } cases[] = {
        {"10.101", orderSelection, {QStringLiteral("V redu"), QStringLiteral("Izhod - prekliči")}},
        {"9.207", returnSelection, {QStringLiteral("V redu"), QStringLiteral("Prekliči")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = open(c.open);
        ASSERT_NE(window, nullptr);
        QStringList captions;  // the window's own first, then those of the kind picker it opened
        // Buttons marked "..." or "▼" stand beside entries and are not among the two meant here.
        for (const QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() != u"..." && b->text() != QStringLiteral("▼"))
                captions << b->text();
        // Only the first two count. With fewer buttons mid() returns what there is, and the
        // comparison fails without reading past the end.
        EXPECT_EQ(captions.mid(0, 2), c.buttons);
        window->window()->close();
        QApplication::processEvents();
    }
}

// A name typed: one that a record's name starts with takes its code; several open the
// picker on the first (its cancel leaves the first); none leaves no code and the text.
TEST_F(WindowConventionsTest, ANameTypedFindsItsRecordAlikeInEveryWindow)
{
    // One name entry with three inputs: `one` fits a single record, `several` fits more than one,
    // and the third, "xyz", is the same for all cases. `noCode` is what the window shows when it
    // holds no record.
    struct Case {
        const char* window;
        Opener open;
        QString name;
        QString picker;
        // The code the window holds now, as it shows it (a code, or the supplier's street).
        std::function<QString(QWidget& window)> code;
        QString one, oneName, oneCode;   // typed, shown, code
        QString several, firstName, firstCode;
        QString noCode;
    };
    // Reads the code from the values of an option window. The cast is unchecked, so it may be used
    // only with openers that return such a window, as the three report windows here do. The key is
    // copied into the returned function, which outlives this call.
    const auto optionValue = [](const QString& key) {
        return [key](QWidget& w) {
            return static_cast<platform::report::OptionWindow&>(w).values().value(key).toString();
        };
    };
    // For windows that show the code in an entry. The entry must exist, as the result of the
    // search is used without a check.
    const auto childText = [](const QString& name) {
        return [name](QWidget& w) { return w.findChild<QLineEdit*>(name)->text(); };
    };
    // What is typed is in small letters and the records are in capitals, so case must not count.
    // With the kinds the mark decides as well: "pred" gives PREDNAROČILO, 43, among the orders but
    // PREDRAČUN, 71, among the pro-formas. An option window shows a missing code as "0", the
    // others as empty text; 11.108 has no code entry, so the supplier's street is read in its
    // place.
    const Case cases[] = {
        {"12.150 Partner:", partnerTurnover, reports::partnerkey::Partner + QStringLiteral("/naziv"),
         QStringLiteral("BrowseSFPARTN"), optionValue(reports::partnerkey::Partner), QStringLiteral("alf"),
         QStringLiteral("ALFA d.o.o."), QStringLiteral("80000"), QStringLiteral("bet"), QStringLiteral("BETA d.o.o."),
         QStringLiteral("90000"), QStringLiteral("0")},
        {"12.170 Skladišče:", allPartnersTurnover, reports::turnoverkey::EnotaVnos + QStringLiteral("/naziv"),
         QStringLiteral("BrowseSFENOTE"), optionValue(reports::turnoverkey::EnotaVnos), QStringLiteral("gla"),
         QStringLiteral("GLAVNO SKLADIŠČE"), QStringLiteral("1"), QStringLiteral("trg"),
         QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QStringLiteral("0")},
        {"8.113 Dobavitelj:", supplierStock, stock::supplierkey::OdSifreStranke + QStringLiteral("/naziv"),
         QStringLiteral("BrowseSFPARTN"), optionValue(stock::supplierkey::OdSifreStranke), QStringLiteral("alf"),
         QStringLiteral("ALFA d.o.o."), QStringLiteral("80000"), QStringLiteral("bet"), QStringLiteral("BETA d.o.o."),
         QStringLiteral("90000"), QStringLiteral("0")},
        {"11.108 Dobavitelj:", orderFromProforma, QStringLiteral("dobavitelj"), QStringLiteral("BrowseSFPARTN"),
         childText(QStringLiteral("naslov")), QStringLiteral("alf"), QStringLiteral("ALFA d.o.o."),
         QStringLiteral("Alfina 1"), QStringLiteral("bet"), QStringLiteral("BETA d.o.o."), QStringLiteral("Betina 2"),
         QString()},
        {"10.101 Vrsta prometa:", orderSelection, QStringLiteral("SFVRPROM:OPISPROMETA"),
         QStringLiteral("IzborVRPROMEFilter"), childText(QStringLiteral("kind")), QStringLiteral("pred"),
         QStringLiteral("PREDNAROČILO"), QStringLiteral("43"), QStringLiteral("nar"), QStringLiteral("NAROČILO"),
         QStringLiteral("41"), QString()},
        {"11.101 Vrsta prometa:", proformaSelection, QStringLiteral("SFVRPROM:OPISPROMETA"),
         QStringLiteral("IzborVRPROMEFilter"), childText(QStringLiteral("kind")), QStringLiteral("pred"),
         QStringLiteral("PREDRAČUN"), QStringLiteral("71"), QStringLiteral("pon"), QStringLiteral("PONUDBA"),
         QStringLiteral("72"), QString()},
        {"10.101 Skladišče:", orderSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"11.101 Skladišče:", proformaSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"9.205 Skladišče:", receiptSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"9.207 Skladišče:", returnSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"6.102 Skladišče:", invoiceSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"6.117 Skladišče:", serviceSelection, QStringLiteral("SFENOTE:NAZIV"), QStringLiteral("BrowseSFENOTE"),
         childText(QStringLiteral("warehouse")), QStringLiteral("gla"), QStringLiteral("GLAVNO SKLADIŠČE"),
         QStringLiteral("1"), QStringLiteral("trg"), QStringLiteral("TRGOVINA CENTER"), QStringLiteral("2"), QString()},
        {"10.109 Poslovni partner:", proposalTransfer, QStringLiteral("SFPARTN:NAZIV"), QStringLiteral("BrowseSFPARTN"),
         childText(QStringLiteral("GLO:SifraStranke")), QStringLiteral("alf"), QStringLiteral("ALFA d.o.o."),
         QStringLiteral("80000"), QStringLiteral("bet"), QStringLiteral("BETA d.o.o."), QStringLiteral("90000"),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* window = open(c.open);
        ASSERT_NE(window, nullptr);
        auto* name = window->findChild<QLineEdit*>(c.name);
        ASSERT_NE(name, nullptr);
        // Types as a user would, as far as the window can tell. setText() clears the modified flag
        // and does not emit editingFinished(), so the flag is set after the text and the signal is
        // sent by hand. The events handled at the end give the picker time to open.
        const auto type = [name](const QString& text) {
            name->setFocus();
            name->setText(text);
            name->setModified(true);
            emit name->editingFinished();
            QApplication::processEvents();
        };
        // "alf" must become "ALFA d.o.o." with code 80000, without a picker.
        type(c.one);
        EXPECT_EQ(name->text(), c.oneName);
        EXPECT_EQ(c.code(*window), c.oneCode);
        EXPECT_EQ(openPicker(c.picker), nullptr);

        // The entry still holds the first record found; the new text has to replace both its name
        // and its code.
        type(c.several);
        platform::ui::ListController* picker = openPicker(c.picker);
        ASSERT_NE(picker, nullptr);
        bool onFirst = false;
        // The name stands in a different column from list to list, so each cell of the highlighted
        // row is compared. For "bet" one of them has to read BETA d.o.o.
        for (int column = 0; column < int(picker->declaration().columns.size()); ++column)
            onFirst = onFirst || picker->cellText(picker->highlighted(), column).trimmed() == c.firstName;
        EXPECT_TRUE(onFirst);
        // Closed without a choice: the first record, already highlighted, is to remain in the
        // window with its code, 90000 for "bet".
        picker->trigger(platform::ui::ListAction::Close);
        QApplication::processEvents();
        EXPECT_EQ(openPicker(c.picker), nullptr);
        EXPECT_EQ(name->text(), c.firstName);
        EXPECT_EQ(c.code(*window), c.firstCode);

        // The code of the step before must go, from 90000 to "0" in 12.150, or the window would go
        // on working with a partner whose name it no longer shows. The typed text stays for the
        // user to correct.
        type(QStringLiteral("xyz"));
        EXPECT_EQ(name->text(), QStringLiteral("xyz"));
        EXPECT_EQ(c.code(*window), c.noCode);
        EXPECT_EQ(openPicker(c.picker), nullptr);
        // Closed before the next case, so that the searches over the top-level windows do not come
        // upon this one.
        window->window()->close();
        QApplication::processEvents();
    }
}

}  // namespace test_windowconventions
