// Every picker a window calls gives the focus back through one hand-back. For each window
// of the window table that calls pickers, a row here names each picker (the field it
// fills and how the user calls it) and the control that has the focus after a pick and
// after a cancel. The test opens the window in the frame over the demo folder, as the
// window table opens it, with another window of the frame behind it, calls each picker
// from another control's focus, picks (or cancels), and checks that the window is the
// active one again with the focus on the row's control: never a label, never the window
// behind.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/parts.h"
#include "app/cancelnoteopener.h"
#include "delivery/notecancel.h"
#include "dictionary/dictionary.h"
#include "partners/partnerform.h"
#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/datefield.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/procedures.h"
#include "shell/procedurewindow.h"
#include "stock/valuewithoutquantity.h"
#include "support/datafolder.h"
#include "support/frametest.h"
#include "support/waiting.h"

namespace test_windowpickers {

using platform::ui::ListView;
using platform::ui::Request;

// How the user calls a picker.
enum class Call : std::uint8_t {
    Button,   // the "..." or lookup button beside the field
    AltDown,  // Alt+Down in the field
};
using enum Call;

// A control of the window: an entry by object name (else by the caption before it), or,
// written "...entry", the button beside that entry.
struct Picker {
    const char* field;  // the entry the picker fills
    Call call;
    const char* picked;     // the control with the focus after a pick
    const char* cancelled;  // and after a cancel
};

struct Row {
    const char* procedure;
    std::vector<Picker> pickers;
    // For a window its callers open through a function of its own: the call, made in a
    // window of the frame as its callers make it.
    std::function<void(platform::ui::WindowContext&)> call = {};
};

const std::vector<Row>& table()
{
    static const std::vector<Row> rows = {
        // The choice for the stock card: the focus comes back to the name picked.
        {"IzborKarticaArtikla",
         {{"SFENOTE:NAZIV", Button, "SFENOTE:NAZIV", "SFENOTE:NAZIV"},
          {"SFENOTE:NAZIV", AltDown, "SFENOTE:NAZIV", "SFENOTE:NAZIV"},
          {"ARTIKLI:KRATEKNAZIV", Button, "ARTIKLI:KRATEKNAZIV", "ARTIKLI:KRATEKNAZIV"},
          {"ARTIKLI:KRATEKNAZIV", AltDown, "ARTIKLI:KRATEKNAZIV", "ARTIKLI:KRATEKNAZIV"}}},
        // The products without a quantity: a pick moves on to the control after the
        // button, which stands before "Od EAN:" and after "Do EAN:" (the catalogue
        // range is off); a cancel leaves the focus on the button.
        {"OknoIzpisZalogeVrednosti",
         {{"GLO:ODEAN", Button, "GLO:ODEAN", "...GLO:ODEAN"},
          {"GLO:DOEAN", Button, "GLO:NAZIVIZPISA", "...GLO:DOEAN"}}},
        // The stock report: its button stands before "Od EAN:" too; after "Do EAN:" the
        // kind of print follows (the catalogue range is off).
        {"OknoIzpisZaloge",
         {{"GLO:ODEAN", Button, "GLO:ODEAN", "...GLO:ODEAN"}, {"GLO:DOEAN", Button, "Samo količine", "...GLO:DOEAN"}}},
        // The catalogue report: the focus comes back to the name picked.
        {"OknoIzpisArtikli",
         {{"GLO:Enota/naziv", Button, "GLO:Enota/naziv", "GLO:Enota/naziv"},
          {"GLO:OdSkupine/naziv", Button, "GLO:OdSkupine/naziv", "GLO:OdSkupine/naziv"},
          {"GLO:OdSkupine/naziv", AltDown, "GLO:OdSkupine/naziv", "GLO:OdSkupine/naziv"},
          {"GLO:DoSkupine/naziv", Button, "GLO:DoSkupine/naziv", "GLO:DoSkupine/naziv"}}},
        // The turnover of all partners: the warehouse by name; a product code's button
        // moves on past itself after a pick and keeps the focus after a cancel.
        {"OknoPrometVsiPartnerji",
         {{"GLO:EnotaVnos/naziv", Button, "GLO:EnotaVnos/naziv", "GLO:EnotaVnos/naziv"},
          {"GLO:ODEAN", Button, "GLO:DOEAN", "...GLO:ODEAN"},
          {"GLO:DOEAN", Button, "GLO:OdDatuma", "...GLO:DOEAN"}}},
        // The groups by code: a pick moves on past the button and the group's name.
        {"OknoZbirArtiklovPoSkupinah",
         {{"GLO:OdSkupine", Button, "GLO:DoSkupine", "...GLO:OdSkupine"},
          {"GLO:DoSkupine", Button, "Veleprodaja", "...GLO:DoSkupine"}}},
        // The partner form: a form's lookup field by its button or Alt+Down.
        {"UpdateSFPARTN",
         {{"SFDRZ:NAZIVDRZAVE", AltDown, "SFDRZ:NAZIVDRZAVE", "SFDRZ:NAZIVDRZAVE"},
          {"SFPTT:NAZIVPOSTE", Button, "SFPTT:NAZIVPOSTE", "SFPTT:NAZIVPOSTE"}},
         [](platform::ui::WindowContext& c) { partners::UpdateSFPARTN(c, Request::Insert, {}); }},
        // The price list: likewise.
        {"OknoIzpisCenik",
         {{"GLO:OdSkupine/naziv", Button, "GLO:OdSkupine/naziv", "GLO:OdSkupine/naziv"},
          {"GLO:DoSkupine/naziv", AltDown, "GLO:DoSkupine/naziv", "GLO:DoSkupine/naziv"}}},
        // The program settings: a code's "..." keeps the focus, after a pick and after a
        // cancel (the main warehouse's code takes none: its button is the picker's field).
        {"NastavitvePrograma",
         {{"OSNOVNAENOTA", Button, "...OSNOVNAENOTA", "...OSNOVNAENOTA"},
          {"VRSTAPROMETALP", Button, "...VRSTAPROMETALP", "...VRSTAPROMETALP"},
          {"KALOSIFRA", Button, "...KALOSIFRA", "...KALOSIFRA"},
          {"SIFRAOPOMBENARACUNIH", Button, "...SIFRAOPOMBENARACUNIH", "...SIFRAOPOMBENARACUNIH"}}},
        // The print windows' notes: a note chosen moves on to the choice of offer or
        // pro-forma (the advance invoice's to its print button, the receipt's past the
        // button, which stands before the code); a cancel leaves the focus on the button.
        {"OknoIzpisPredracuna", {{"GLO:SIFRAOPOMBE", Button, "Predračun", "...GLO:SIFRAOPOMBE"}}},
        {"OknoIzpisAvansnegaRacuna", {{"GLO:SIFRAOPOMBE", Button, "IZPIS  [F5]", "...GLO:SIFRAOPOMBE"}}},
        {"OknoIzpisNabave", {{"GLO:SIFRAOPOMBE", Button, "GLO:SIFRAOPOMBE", "...GLO:SIFRAOPOMBE"}}},
        // The cancelling note: the focus comes back to the name picked for (the demo has
        // no kind of the note's mark to pick).
        {"NastavZaStornoDobavnice",
         {{"Dokument izdelal:", Button, "Dokument izdelal:", "Dokument izdelal:"}},
         testsupport::openCancelNoteOfTheDemosFirstNote},
        // The transfer of delivery notes into invoices: the focus comes back to the
        // customer's name and to the invoice kind's code.
        {"IzborPrenosDobavnicvRacune",
         {{"SFPARTN:NAZIV", Button, "SFPARTN:NAZIV", "SFPARTN:NAZIV"},
          {"GLO:VRSTAPROMETARACUN", Button, "GLO:VRSTAPROMETARACUN", "GLO:VRSTAPROMETARACUN"}}},
    };
    return rows;
}

// The caption before `entry`: the label it is the buddy of, else the label before it
// (or before the row of controls it stands in) in a row of a grid; empty when none.
QString captionOf(QWidget* entry)
{
    for (QLabel* label : entry->window()->findChildren<QLabel*>())
        if (label->buddy() == entry)
            return label->text().remove(u'&').trimmed();
    for (QGridLayout* grid : entry->window()->findChildren<QGridLayout*>())
        for (int i = 0; i < grid->count(); ++i) {
            QLayoutItem* item = grid->itemAt(i);
            if (item->widget() != entry && !(item->layout() && item->layout()->indexOf(entry) >= 0))
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            for (int c = column - 1; c >= 0; --c)
                if (QLayoutItem* before = grid->itemAtPosition(row, c))
                    if (auto* label = qobject_cast<QLabel*>(before->widget()))
                        return label->text().remove(u'&').trimmed();
        }
    return {};
}

QLineEdit* entryNamed(QWidget* window, const QString& name)
{
    for (QLineEdit* entry : window->findChildren<QLineEdit*>())
        if (entry->objectName() == name)
            return entry;
    for (QLineEdit* entry : window->findChildren<QLineEdit*>())
        if (captionOf(entry) == name)
            return entry;
    return nullptr;
}

// The button after `entry` in its row (a box layout, or a row of a grid).
QAbstractButton* buttonBeside(QWidget* window, QWidget* entry)
{
    for (QLayout* layout : window->findChildren<QLayout*>()) {
        const int index = layout->indexOf(entry);
        if (index < 0)
            continue;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            for (int c = column + 1; c < grid->columnCount(); ++c)
                if (QLayoutItem* item = grid->itemAtPosition(row, c))
                    if (auto* button = qobject_cast<QAbstractButton*>(item->widget()))
                        return button;
        } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
            for (int i = index + 1; i < box->count(); ++i)
                if (auto* button = qobject_cast<QAbstractButton*>(box->itemAt(i)->widget()))
                    return button;
        }
    }
    return nullptr;
}

// An entry, the button beside one, or a button by its text.
QWidget* controlNamed(QWidget* window, const QString& name)
{
    if (name.startsWith(QStringLiteral("..."))) {
        QLineEdit* entry = entryNamed(window, name.mid(3));
        return entry ? buttonBeside(window, entry) : nullptr;
    }
    if (QLineEdit* entry = entryNamed(window, name))
        return entry;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text().remove(u'&').trimmed() == name)
            return button;
    return nullptr;
}

// Shows the page of every tab widget that `control` lies on, as the user would.
void showPageOf(QWidget* control)
{
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
}

// How the focus lies now, for the messages.
QString focusText()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    QString what = QString::fromLatin1(focus->metaObject()->className());
    if (!focus->objectName().isEmpty())
        what += u' ' + focus->objectName();
    if (auto* label = qobject_cast<QLabel*>(focus))
        what += QStringLiteral(" \"%1\"").arg(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(focus))
        what += QStringLiteral(" \"%1\"").arg(button->text());
    QWidget* window = focus->window();
    return what + QStringLiteral(" in %1").arg(window->windowTitle());
}

// The picker open now: a shown list that is not part of `window`.
ListView* openPicker(QWidget* window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != window && !top->isAncestorOf(window) && !window->isAncestorOf(top))
            for (ListView* view : top->findChildren<ListView*>())
                if (view->isVisible() && view->controller().selectMode())
                    return view;
    return nullptr;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The frame's child window that `window` lies in.
QMdiSubWindow* childOf(QWidget* window)
{
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
    return nullptr;
}

class WindowPickersTest : public testsupport::DataFolderTest {
protected:
    WindowPickersTest() : DataFolderTest(dictionary::files())
    {
        app::installParts();
        platform::data::DataContext setup(env_);
        EXPECT_TRUE(shell::createDataFiles(setup));
        EXPECT_TRUE(shell::setUpDemoData(setup, shell::globals(), platform::PathMap(folder_.path())));
        shell::globals().OSNOVNAENOTA = 1;
        // A note of every transaction kind, for the note pickers of the documents' kinds.
        if (platform::data::FileAccess* notes = setup.file(u"SFOPOMBE");
            notes && notes->open() == platform::data::Status::Ok) {
            for (std::int64_t kind = 0; kind < 100; ++kind) {
                notes->record().clear();
                notes->record().setInteger(u"VRSTAPROMETA", kind);
                notes->record().setInteger(u"SIFRAOPOMBE", 900);
                notes->record().setText(u"VRSTICA1", QStringLiteral("Opomba"));
                EXPECT_EQ(notes->insert(), platform::data::Status::Ok);
            }
            (void)notes->close();
        }
    }
    ~WindowPickersTest() override { shell::globals() = saved_; }

    // The window of `procedure` opened as the window table opens it: the frame's entry
    // point, or the call other windows make by name, made in a window of the frame.
    QWidget* open(shell::MainFrame& frame, const QString& procedure,
                  const std::function<void(platform::ui::WindowContext&)>& call = {})
    {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        const QList<QMdiSubWindow*> children = frame.mdiArea()->subWindowList();
        const shell::ProcedureRegistry procedures = shell::ProcedureRegistry::entryProcedures();
        std::function<void(platform::ui::WindowContext&)> opens = call;
        if (const platform::ui::WindowProcedure* named = shell::windowProcedure(procedure); !opens && named) {
            opens = [procedure = *named](platform::ui::WindowContext& context) {
                procedure(context, Request::None, {});
            };
        }
        if (!call && procedures.factory(procedure)) {
            (void)frame.start(procedure);
        } else if (opens) {
            (void)frame.startBuilt(u"Host", {}, [opens](platform::ui::WindowContext& context) -> QWidget* {
                auto* host = new QWidget;
                host->setObjectName(QStringLiteral("Host"));
                context.window = host;
                // The host may go before its context, whose windows still close after it.
                QObject::connect(host, &QObject::destroyed, [&context, life = context.lifetime(), host] {
                    if (!life.expired() && context.window == host)
                        context.window = nullptr;
                });
                QPointer<QWidget> alive = host;
                QMetaObject::invokeMethod(
                    host,
                    [&context, opens, alive] {
                        if (alive)
                            opens(context);
                    },
                    Qt::QueuedConnection);
                return host;
            });
        } else if (const shell::ProcedureFactory* make = shell::installedProcedure(procedure)) {
            (void)frame.startBuilt(procedure, {}, *make);
        }
        settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && top->isVisible() && qobject_cast<QDialog*>(top))
                return top;
        for (QMdiSubWindow* child : frame.mdiArea()->subWindowList())
            if (!children.contains(child) && child->widget() && child->widget()->objectName() != u"Host")
                return child->widget();
        return nullptr;
    }

    // A window of the frame behind the one tried, with the focus in its entry.
    void openBehind(shell::MainFrame& frame)
    {
        (void)frame.startBuilt(u"Behind", {}, [](platform::ui::WindowContext& context) -> QWidget* {
            auto* behind = new QWidget;
            behind->setObjectName(QStringLiteral("Behind"));
            behind->setWindowTitle(QStringLiteral("Behind"));
            auto* layout = new QVBoxLayout(behind);
            auto* entry = new QLineEdit(behind);
            entry->setObjectName(QStringLiteral("BehindEntry"));
            layout->addWidget(entry);
            context.window = behind;
            return behind;
        });
        settle();
    }

    const shell::Globals saved_ = shell::globals();
};

void closeAll(shell::MainFrame& frame)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &frame && top->isVisible())
            top->close();
    settle();
    frame.mdiArea()->closeAllSubWindows();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A tab stop of `window` other than `besides`, to call the picker from.
QWidget* elsewhere(QWidget* window, const std::vector<QWidget*>& besides)
{
    for (QLineEdit* entry : window->findChildren<QLineEdit*>())
        if (entry->isVisible() && entry->isEnabled() && (entry->focusPolicy() & Qt::TabFocus) &&
            std::find(besides.begin(), besides.end(), entry) == besides.end())
            return entry;
    return nullptr;
}

TEST_F(WindowPickersTest, EveryPickerGivesTheFocusBackWhereItsWindowSays)
{
    shell::MainFrame frame(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    frame.showNormal();
    frame.resize(1200, 900);
    QApplication::setActiveWindow(&frame);
    settle();
    for (const Row& row : table()) {
        const QString procedure = QString::fromLatin1(row.procedure);
        SCOPED_TRACE(row.procedure);
        {  // Every picker button of the window has its row (those of fields off as it opens aside).
            QPointer<QWidget> window = open(frame, procedure, row.call);
            ASSERT_TRUE(window) << "the window did not open";
            QList<QAbstractButton*> named;
            for (QLineEdit* date : window->findChildren<QLineEdit*>())  // a calendar is no picker
                if (platform::ui::DateField::of(date))
                    named << buttonBeside(window, date);
            for (const Picker& picker : row.pickers)
                if (QLineEdit* field = entryNamed(window, QString::fromUtf8(picker.field))) {
                    named << buttonBeside(window, field);
                }
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (button->text() == u"..." && button->isEnabled() && button->isVisibleTo(window)) {
                    EXPECT_TRUE(named.contains(button))
                        << "a picker button without its row: " << button->toolTip().toStdString();
                }
            closeAll(frame);
        }
        for (const Picker& picker : row.pickers) {
            for (const bool pick : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 by %2, %3")
                                 .arg(QString::fromUtf8(picker.field),
                                      picker.call == Button ? QStringLiteral("its button") : QStringLiteral("Alt+Down"),
                                      pick ? QStringLiteral("picked") : QStringLiteral("cancelled"))
                                 .toStdString());
                openBehind(frame);
                QPointer<QWidget> window = open(frame, procedure, row.call);
                ASSERT_TRUE(window) << "the window did not open";
                QWidget* field = entryNamed(window, QString::fromUtf8(picker.field));
                ASSERT_NE(field, nullptr) << "no field " << picker.field;
                QWidget* target = controlNamed(window, QString::fromUtf8(pick ? picker.picked : picker.cancelled));
                ASSERT_NE(target, nullptr) << "no control " << (pick ? picker.picked : picker.cancelled);
                showPageOf(field);
                settle();
                QApplication::setActiveWindow(window->window());
                if (QMdiSubWindow* child = childOf(window))
                    child->mdiArea()->setActiveSubWindow(child);
                if (picker.call == AltDown) {
                    field->setFocus(Qt::TabFocusReason);
                    settle();
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
                    QApplication::sendEvent(field, &down);
                } else {
                    if (QWidget* from = elsewhere(window, {field, target}))
                        from->setFocus(Qt::TabFocusReason);
                    settle();
                    QAbstractButton* button = buttonBeside(window, field);
                    ASSERT_NE(button, nullptr) << "no button beside " << picker.field;
                    ASSERT_TRUE(button->isEnabled());
                    button->click();
                }
                settle();
                ListView* list = openPicker(window);
                ASSERT_NE(list, nullptr) << "no picker opened";
                if (pick) {
                    EXPECT_TRUE(list->controller().select()) << "nothing to pick";
                } else {
                    list->window()->close();
                }
                settle();
                EXPECT_EQ(openPicker(window), nullptr) << "the picker stayed";
                ASSERT_TRUE(window);
                EXPECT_EQ(QApplication::focusWidget(), target) << "the focus is on " << focusText().toStdString();
                EXPECT_EQ(QApplication::activeWindow(), window->window());
                if (QMdiSubWindow* child = childOf(window)) {
                    EXPECT_EQ(child->mdiArea()->activeSubWindow(), child) << "another child window is in front";
                }
                closeAll(frame);
            }
        }
    }
    frame.close();
}

// The product range's picker opens on the product the field holds, read before the call.
TEST_F(WindowPickersTest, AProductRangePickerOpensOnTheFieldsProduct)
{
    shell::MainFrame frame(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
    frame.showNormal();
    settle();
    QPointer<QWidget> window = open(frame, stock::kOknoIzpisZalogeVrednosti);
    ASSERT_TRUE(window);
    QLineEdit* from = entryNamed(window, stock::valuekey::OdEan);
    ASSERT_NE(from, nullptr);
    for (const char* code : {"3830001000028", "3830001000035"}) {
        from->setText(QString::fromLatin1(code));
        buttonBeside(window, from)->click();
        settle();
        ListView* list = openPicker(window);
        ASSERT_NE(list, nullptr);
        const int row = list->controller().highlighted();
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->controller().rowRecord(row).text(u"EAN").trimmed(), QString::fromLatin1(code));
        list->window()->close();
        settle();
    }
    closeAll(frame);
    frame.close();
}

}  // namespace test_windowpickers
