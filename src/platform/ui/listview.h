#pragma once
// ListView: the thin widget over a ListController. Tabs for the sort orders, a
// table that shows the controller's page (as many rows as fit), the locator and
// query line, and the buttons. Keys: Enter and double-click select in select mode
// and change otherwise, Ctrl+Enter changes, Ins inserts, Del deletes, printable
// keys, Space and Backspace go to the locator, Up/Down/PgUp/PgDn/Home/End move,
// Ctrl+Space marks; in a marker list Ctrl+click (or a plain click, where the list says so) marks too and Ctrl+A ticks "Izberi vse"; a key of a button of the list's own presses it; F6 opens the calendar pop-up on the focused control (a chosen
// date goes into the query line and runs it); right-click opens "&Insert",
// "&Change", "&Delete", "&Select" for the connected buttons.
//
// The lists that follow the highlighted row (ListDeclaration::children) stand beside
// the table, each under its heading with its own buttons.
//
// The table's columns are as wide as their kept number of characters (codes,
// numbers and dates counted in digits) or their heading; a list shown in an MDI child
// that is too small for it (a waiting text came first) grows the child.
//
// A list is called in two ways:
// - openList (a window procedure): as a window of its own over the caller's window,
//   blocking only that window, reporting its response when it closes (pickers);
// - openListChild: as the content of an MDI child started with a fresh context;
//   closing the list closes the child, and closing the child ends every window still
//   open in the context (WindowContext::closeWindows).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/ui/listcontroller.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QScrollBar;
class QTabBar;
class QTableView;
class QMenu;

namespace platform::ui {

class ButtonArrival;
class ListModel;

class ListView : public QWidget {
    Q_OBJECT

public:
    // The controller must be opened by the caller (or by openListWindow).
    explicit ListView(ListController& controller, QWidget* parent = nullptr);
    ~ListView() override;

    ListController& controller() { return list_; }
    QTableView* table() const { return table_; }
    // Beside the rows, usable whenever rows of the list lie outside the page: its ends and
    // steps move the list (Home, End, Up, Down, Page Up, Page Down).
    QScrollBar* pageBar() const { return pageBar_; }
    QPushButton* button(ListAction action) const;
    QLineEdit* queryBox() const { return query_; }
    QLineEdit* noteField() const { return note_; }
    // A marker list's "Izberi vse" (nullptr for other lists).
    QCheckBox* markAllBox() const { return markAll_; }
    // The views of the lists beside it, in the declaration's order.
    const std::vector<ListView*>& childViews() const { return childViews_; }
    QTabBar* tabs() const { return tabs_; }
    QWidget* panel() const { return panel_; }
    // The buttons of the declaration's own, in its order.
    const std::vector<QPushButton*>& extraButtons() const { return extra_; }
    // The pop-up menu of the list (built on each right-click); for tests.
    QMenu* buildMenu();

    // Called once the list closed (select or close), with its response.
    std::function<void(Response)> finished;

    // Room for every column and a page of rows.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // Reads the list again when a window of this program changed what it shows: at once
    // while the list can be seen and used and no window it called is open, else when it
    // is shown, enabled or focused again. Always from the event loop, never from within
    // the code that wrote or that closed a dialog.
    void takeChanges();
    void takeChangesLater();
    void runQuery();
    void fitPage();
    void showPageBar();
    void movePageBar(int action);
    // A button with a check (ListButtons::check, ListExtraButton::check) checks as the user
    // arrives on it and at its press through its ButtonArrival, which presses it with the
    // check run; the keys, the menu and a double click press with PressCheck::Run.
    void press(ListAction action, PressCheck checked = PressCheck::Run);
    void enter();
    bool key(QKeyEvent* event);
    void openCalendar(QWidget* control);
    int unitWidth(int column) const;
    int columnPixels(int column) const;
    void showSort();  // the sort arrow as the list is sorted

    ListController& list_;
    ListModel* model_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QTableView* table_ = nullptr;
    QScrollBar* pageBar_ = nullptr;
    QLabel* locator_ = nullptr;
    QLineEdit* query_ = nullptr;
    QComboBox* queryMode_ = nullptr;
    QLineEdit* note_ = nullptr;
    std::vector<std::pair<ListAction, QPushButton*>> buttons_;
    std::vector<QPushButton*> extra_;
    std::vector<ButtonArrival*> arrivals_;  // of the buttons with a check
    std::int64_t shownRow_ = -1;            // the highlighted row's id as last shown
    QCheckBox* markAll_ = nullptr;
    std::vector<ListView*> childViews_;
    QWidget* panel_ = nullptr;
    bool syncing_ = false;
    bool reported_ = false;
    bool fitted_ = false;  // the window was grown to the list once
    bool waiting_ = false;           // a worker takes the list's order (ListController::runLong)
    bool changesAfterWait_ = false;  // changes told meanwhile
    data::ChangeNotices* notices_ = nullptr;
    int changeListener_ = 0;
    std::shared_ptr<std::atomic_bool> changePending_ = std::make_shared<std::atomic_bool>(false);
};

// Opens the list of `declaration` in `context` as a window that belongs to `owner`
// (blocking only it) with the context's request (ZahtevaOkna); `done` runs when it
// closes, with the response (also left in OdzivOkna). Returns at once.
void openListWindow(WindowContext& context, const ListDeclaration& declaration, QWidget* owner,
                    std::optional<Settings> settings, Continuation done);

// The window procedure of a list: openListWindow over the context's window, with the
// context's settings. The declaration must outlive the window.
void openList(const ListDeclaration& declaration, WindowContext& context, Request request, Continuation done);

// The list started on its own in a fresh context: the widget for its MDI child (it
// becomes the context's window unless the context has one), or nullptr when the list
// could not open.
QWidget* openListChild(const ListDeclaration& declaration, WindowContext& context);
// The same for a list whose controller a subsystem's object keeps beside its own state:
// `open` opens it (false: no window); `owner` lives as long as the window.
QWidget* openListChild(ListController& list, std::shared_ptr<void> owner, const std::function<bool()>& open,
                       WindowContext& context);

}  // namespace platform::ui
