// The Qt message service, driven offscreen: a timer finds the box that the
// service shows, checks it and clicks one of its buttons.

#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>
#include <QTranslator>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/translation/qttexts.h"
#include "support/testsupport.h"
#include "support/waiting.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace test_qtmessageservice {

using namespace platform;

// Calls `handle` once with the first visible dialog of type T that appears.
// The handler must close the dialog, or the service waits for ever.
template <class T>
void whenShown(std::function<void(T*)> handle)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(window);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                timer->deleteLater();
                handle(dialog);
                return;
            }
        }
    });
    timer->start();
}

// The box's push buttons from left to right.
std::vector<QPushButton*> buttonsLeftToRight(QMessageBox* box)
{
    std::vector<QPushButton*> buttons;
    for (QAbstractButton* b : box->buttons())
        buttons.push_back(qobject_cast<QPushButton*>(b));
    std::sort(buttons.begin(), buttons.end(),
              [box](QWidget* a, QWidget* b) { return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x(); });
    return buttons;
}

QStringList captionsOf(const std::vector<QPushButton*>& buttons)
{
    QStringList captions;
    for (QPushButton* b : buttons)
        captions << b->text();
    return captions;
}

QPushButton* buttonNamed(QMessageBox* box, const QString& caption)
{
    for (QPushButton* b : buttonsLeftToRight(box))
        if (b->text() == caption)
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return buttonsLeftToRight(box).front();
}

// Forces one platform's arrangement of dialog buttons.
class ButtonLayoutStyle : public QProxyStyle {
public:
    explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QDialogButtonBox::ButtonLayout layout_;
};

TEST(QtMessageService, BuildsTheBoxWithButtonsInOrderOnEveryButtonLayout)
{
    const QString styleBefore = QApplication::style()->name();
    for (auto layout : {QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout, QDialogButtonBox::KdeLayout,
                        QDialogButtonBox::GnomeLayout}) {
        QApplication::setStyle(new ButtonLayoutStyle(layout));
        whenShown<QMessageBox>([layout](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), " OPOZORILO");
            EXPECT_EQ(box->text(), "Prva vrstica\nDruga\n\nPo prazni <b>vrstici</b>");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            const auto buttons = buttonsLeftToRight(box);
            EXPECT_EQ(captionsOf(buttons), (QStringList{"Da", "Ne", "Prekini"})) << "layout " << layout;
            EXPECT_EQ(box->defaultButton(), buttonNamed(box, "Ne"));
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);  // no parent window
            buttonNamed(box, "Prekini")->click();
        });
        EXPECT_EQ(showMessage(" OPOZORILO", "Prva vrstica|Druga||Po prazni <b>vrstici</b>", MessageIcon::Exclamation,
                              {"Da", "Ne", "Prekini"}, 2),
                  3);
    }
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}

// A box with a long title over a short question is as wide as its title needs, so that
// the window manager shows the title whole.
TEST(QtMessageService, BoxIsAsWideAsItsTitle)
{
    const QString title = QString::fromUtf8(" Izdelek : 3830000000017 VIJAK M8 X 40 POCINKAN DIN 933 8.8 ZAVOJ 100 KOS");
    int shownWidth = 0;
    int titleWidth = 0;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        QFont bold = box->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        shownWidth = box->width();
        box->buttons().front()->click();
    });
    (void)showMessage(title, "Zamenjam?", MessageIcon::None, {"Da", "Ne"}, 1, nullptr);
    EXPECT_GT(shownWidth, titleWidth + 60);
}

// A box without a title shows none: its window's title is blank, never empty, which the
// window system would fill with the program's name.
TEST(QtMessageService, ABoxWithoutATitleShowsNone)
{
    QString title;
    whenShown<QMessageBox>([&title](QMessageBox* box) {
        title = box->windowTitle();
        box->buttons().front()->click();
    });
    (void)showMessage(QString(), "KONEC", MessageIcon::None, {"OK"}, 1, nullptr);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(title.trimmed().isEmpty()) << title.toStdString();
}

TEST(QtMessageService, WithoutCaptionsShowsVReduWhichEscapeAlsoChooses)
{
    whenShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(captionsOf(buttonsLeftToRight(box)), QStringList{"V redu"});
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
    EXPECT_EQ(showMessage(" OBVESTILO", "Shranjeno."), 1);
}

TEST(QtMessageService, BoxIsWindowModalToItsTopLevelWindow)
{
    QWidget window;
    window.show();
    whenShown<QMessageBox>([&window](QMessageBox* box) {
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        buttonNamed(box, "Ne")->click();
    });
    EXPECT_FALSE(askYesNo(" VPRAŠANJE", "Nadaljujem?", {"Da", "Ne"}, 1, &window));
}

TEST(QtMessageService, BoxOfAnMdiChildBlocksOnlyThatChild)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* form = new QLineEdit;
    QMdiSubWindow* asking = area->addSubWindow(form);
    QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
    frame.show();

    whenShown<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->windowModality(), Qt::NonModal);  // the frame and the other child stay usable
        EXPECT_FALSE(asking->isEnabled());
        EXPECT_TRUE(other->isEnabled());
        EXPECT_TRUE(frame.isEnabled());
        EXPECT_EQ(box->window(), box);
        buttonNamed(box, "Da")->click();
    });
    EXPECT_TRUE(askYesNo(" VPRAŠANJE", "Nadaljujem?", {"Da", "Ne"}, 2, form));
    EXPECT_TRUE(asking->isEnabled());

    // A child that was disabled before stays disabled.
    asking->setEnabled(false);
    whenShown<QMessageBox>([](QMessageBox* box) { box->buttons().front()->click(); });
    showMessage("t", "x", MessageIcon::None, {}, 1, form);
    EXPECT_FALSE(asking->isEnabled());
}

// A window called from an MDI child's dialog belongs to that dialog: the window manager
// keeps it above its caller, which stays disabled under it. When a call closes, its
// caller is the active window again with the focus where it was, also after the user
// went to another child meanwhile.
TEST(QtMessageService, CalledWindowBelongsToItsCallerWhichGetsTheFocusBack)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* list = new QLineEdit;
    QMdiSubWindow* calling = area->addSubWindow(list);
    QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
    frame.show();
    area->setActiveSubWindow(calling);
    list->setFocus();
    const auto open = [list](QDialog*& made) {
        openWindowDialog(
            list,
            [&made](QWidget* parent) {
                made = new QDialog(parent);
                (void)new QLineEdit(made);
                return made;
            },
            [](QDialog*) {});
        QApplication::processEvents();
    };
    QDialog* form = nullptr;
    open(form);
    ASSERT_TRUE(form && form->windowHandle());
    EXPECT_EQ(form->windowHandle()->transientParent(), frame.windowHandle());
    QWidget* field = form->findChild<QLineEdit*>();
    field->setFocus();
    QDialog* picker = nullptr;
    open(picker);
    ASSERT_TRUE(picker && picker->windowHandle());
    EXPECT_EQ(picker->windowHandle()->transientParent(), form->windowHandle());
    EXPECT_TRUE(picker->isEnabled());
    EXPECT_FALSE(form->isEnabled());
    EXPECT_FALSE(calling->isEnabled());
    EXPECT_TRUE(other->isEnabled());

    area->setActiveSubWindow(other);
    picker->accept();
    QApplication::processEvents();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(calling->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), form);
    EXPECT_EQ(form->focusWidget(), field);

    form->accept();
    QApplication::processEvents();
    EXPECT_TRUE(calling->isEnabled());
    EXPECT_EQ(area->activeSubWindow(), calling);
    EXPECT_EQ(QApplication::activeWindow(), &frame);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// What the answer keeps alive for a called window (a list's declaration, which the
// list's window reads as it goes) lives until the window's own destructor has run, in
// an MDI child's call and in one without an owner.
TEST(QtMessageService, WhatTheAnswerKeepsLivesUntilTheCalledWindowIsGone)
{
    class Probe : public QDialog {
    public:
        Probe(QWidget* parent, std::function<void()> gone) : QDialog(parent), gone_(std::move(gone)) {}
        ~Probe() override { gone_(); }

    private:
        std::function<void()> gone_;
    };
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* list = new QLineEdit;
    area->addSubWindow(list);
    frame.show();
    for (QWidget* owner : {static_cast<QWidget*>(list), static_cast<QWidget*>(nullptr)}) {
        SCOPED_TRACE(owner ? "called by an MDI child" : "without an owner");
        auto kept = std::make_shared<int>(1);
        const std::weak_ptr<int> watched = kept;
        bool answered = false;
        std::optional<bool> keptInDestructor;
        QPointer<QDialog> made;
        openWindowDialog(
            owner,
            [&](QWidget* parent) {
                made = new Probe(parent, [&] { keptInDestructor = !watched.expired(); });
                return made.data();
            },
            [kept = std::move(kept), &answered](QDialog*) { answered = true; });
        QApplication::processEvents();
        ASSERT_TRUE(made);
        made->reject();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(answered);
        ASSERT_TRUE(keptInDestructor.has_value());
        EXPECT_TRUE(*keptInDestructor);
        EXPECT_TRUE(watched.expired());  // and no longer
    }
}

// The window system tells the frame that it is active again only after a called window
// has gone; the area then brings a child of its own choice to the front. The child that
// called comes to the front again all the same, unless the call opened a window of its
// own, which stays in front.
TEST(QtMessageService, TheCallingChildIsInFrontAgainWhenTheFrameComesBack)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* list = new QLineEdit;
    QMdiSubWindow* calling = area->addSubWindow(list);
    QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
    frame.show();
    area->setActiveSubWindow(calling);
    QDialog* called = nullptr;
    openWindowDialog(
        list,
        [&called](QWidget* parent) {
            called = new QDialog(parent);
            return called;
        },
        [](QDialog*) {});
    QApplication::processEvents();
    ASSERT_TRUE(called);
    called->accept();
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), calling);

    area->setActiveSubWindow(other);  // the area's own choice as the frame comes back
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&frame, &activate);
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), calling);

    // A window the call opened (a list it started) stays in front.
    openWindowDialog(
        list,
        [&called](QWidget* parent) {
            called = new QDialog(parent);
            return called;
        },
        [](QDialog*) {});
    QApplication::processEvents();
    called->accept();
    QApplication::processEvents();
    QMdiSubWindow* opened = area->addSubWindow(new QLineEdit);
    opened->show();
    area->setActiveSubWindow(opened);
    QApplication::sendEvent(&frame, &activate);
    QApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), opened);
}

// A child that answers one call by opening the next at once (a question, then the
// window its answer opens; a window, then the print options it leads to) stays the
// active child while the next is shown. The window system gives the frame the activation
// for a moment as the first call goes, or the user clicks the frame meanwhile: the
// frame, its calling child disabled, must not give the focus to a widget of another
// child, which would bring that child to the front. When the last call closes, the child
// has the focus back: on the button that called, or, when that button was disabled
// meanwhile (the list its calls changed), on a field of its own.
TEST(QtMessageService, ChildStaysInFrontWhileTheWindowsItCallsOneAfterAnotherAreShown)
{
    struct Case {
        const char* name;
        bool firstIsBox;
        bool buttonDisabledMeanwhile;
    };
    const Case cases[] = {
        {"a question, then a window", true, false},
        {"a window, then another", false, false},
        {"a question, then a window, the button that asked disabled meanwhile", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow frame;
        auto* area = new QMdiArea;
        frame.setCentralWidget(area);
        // The child made first comes first in the frame's order of focus.
        QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
        auto* list = new QWidget;
        auto* field = new QLineEdit(list);
        auto* button = new QPushButton(QStringLiteral("REG"), list);
        button->move(0, 40);
        QMdiSubWindow* calling = area->addSubWindow(list);
        frame.show();
        QApplication::setActiveWindow(&frame);
        area->setActiveSubWindow(calling);
        button->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(area->activeSubWindow(), calling);
        ASSERT_EQ(QApplication::focusWidget(), button);

        QPointer<QDialog> next;
        const auto openNext = [&next, button] {
            openWindowDialog(
                button,
                [&next](QWidget* parent) {
                    next = new QDialog(parent);
                    (void)new QLineEdit(next);
                    return next.data();
                },
                [](QDialog*) {});
        };
        if (c.firstIsBox) {
            whenShown<QMessageBox>([](QMessageBox* box) { buttonNamed(box, "Da")->click(); });
            ASSERT_TRUE(askYesNo(" OBVESTILO", "Poslano bo.", {"Da", "Ne"}, 2, button));
            openNext();
        } else {
            QPointer<QDialog> first;
            openWindowDialog(
                button,
                [&first](QWidget* parent) {
                    first = new QDialog(parent);
                    return first.data();
                },
                [&openNext](QDialog*) { openNext(); });
            QApplication::processEvents();
            ASSERT_TRUE(first);
            first->accept();
        }
        QApplication::processEvents();
        ASSERT_TRUE(next && next->isVisible());
        EXPECT_FALSE(calling->isEnabled());

        QApplication::setActiveWindow(&frame);
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), calling);
        EXPECT_TRUE(other->isEnabled());

        if (c.buttonDisabledMeanwhile)
            button->setEnabled(false);
        QApplication::setActiveWindow(next);
        next->accept();
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), calling);
        EXPECT_EQ(QApplication::activeWindow(), &frame);
        EXPECT_EQ(QApplication::focusWidget(), c.buttonDisabledMeanwhile ? static_cast<QWidget*>(field) : button);
    }
}

// A progress window goes when its work ends, so what the work opens (its preview, the
// list it prepared) belongs to the window that started it and stays above that window.
TEST(QtMessageService, WindowOpenedUnderAProgressWindowBelongsToTheWindowThatStartedTheWork)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* options = new QLineEdit;
    QMdiSubWindow* calling = area->addSubWindow(options);
    frame.show();
    area->setActiveSubWindow(calling);
    const auto open = [options](QDialog*& made, bool progress) {
        openWindowDialog(
            options,
            [&made, progress](QWidget* parent) {
                made = new QDialog(parent);
                (void)new QLineEdit(made);
                if (progress)
                    markProgressWindow(made);
                return made;
            },
            [](QDialog*) {});
        QApplication::processEvents();
    };
    QDialog* list = nullptr;
    QDialog* progress = nullptr;
    QDialog* preview = nullptr;
    open(list, false);
    open(progress, true);
    ASSERT_TRUE(progress && progress->windowHandle());
    EXPECT_EQ(progress->windowHandle()->transientParent(), list->windowHandle());
    open(preview, false);
    ASSERT_TRUE(preview && preview->windowHandle());
    EXPECT_EQ(preview->windowHandle()->transientParent(), list->windowHandle());

    progress->accept();
    QApplication::processEvents();
    EXPECT_FALSE(list->isEnabled());  // the preview still blocks it
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_NE(QApplication::activeWindow(), list);

    preview->accept();
    QApplication::processEvents();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(QApplication::activeWindow(), list);
}

TEST(QtMessageService, BoxGoesAwayWithItsWindowAndAnswersNothing)
{
    auto* window = new QWidget;
    window->show();
    whenShown<QMessageBox>([window](QMessageBox*) { delete window; });
    EXPECT_EQ(showMessage("t", "x", MessageIcon::None, {"Da", "Ne"}, 1, window), 0);

    // An MDI child closed while its box is open, the box asked for by its form or by
    // the child window itself.
    for (bool askedByTheChild : {false, true}) {
        QMainWindow frame;
        auto* area = new QMdiArea;
        frame.setCentralWidget(area);
        auto* form = new QLineEdit;
        QMdiSubWindow* child = area->addSubWindow(form);
        frame.show();
        QPointer<QMessageBox> shownBox;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            shownBox = box;
            delete child;
        });
        QWidget* owner = askedByTheChild ? static_cast<QWidget*>(child) : form;
        EXPECT_EQ(showMessage("t", "x", MessageIcon::None, {"Da", "Ne"}, 1, owner), 0) << askedByTheChild;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shownBox.isNull()) << askedByTheChild;
    }
}

TEST(QtMessageService, CallerOnAnotherThreadWaitsForTheAnswer)
{
    QWidget window;
    window.show();
    int answer = -1;
    std::atomic<bool> done = false;
    std::thread procedure([&] {
        answer = showMessage(" OPOZORILO", "Iz niti", MessageIcon::Warning, {"Da", "Ne"}, 1, &window);
        done = true;
    });
    whenShown<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->thread(), QApplication::instance()->thread());
        EXPECT_EQ(box->parentWidget(), &window);
        buttonNamed(box, "Ne")->click();
    });
    // The GUI thread keeps running its events while the procedure waits.
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    procedure.join();
    EXPECT_EQ(answer, 2);
}

TEST(QtMessageService, FileDialogProposesTheNameAndReturnsTheChoice)
{
    testsupport::TempFolder folder;
    const FileRequest request{"Shrani PDF", folder.path(), "racun 7.pdf", "PDF (*.pdf)", true, nullptr};

    whenShown<QFileDialog>([](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Shrani PDF");
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own save button does
    });
    EXPECT_EQ(MessageService::current().chooseFile(request), folder.file("racun 7.pdf"));

    whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(MessageService::current().chooseFile(request), std::nullopt);
}

// A file dialog on the data folder names its files without opening them: closing any
// handle of a database file that this process opened drops every lock the process holds
// on it, and another program or workstation would then take the database's log away
// while this one still writes into it.
TEST(QtMessageService, FileDialogOpensNoFileItLists)
{
    testsupport::TempFolder folder;
    const QString database = folder.file("zadaver.sqlite");
    for (const QString& name : {database, database + "-shm"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("SQLite format 3") + QByteArray(200, '\0'));
    }
    const int fd = ::open(QFile::encodeName(database).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);

    const FileRequest request{"Shrani PDF", folder.path(), "racun.pdf", "Vse datoteke (*)", true, nullptr};
    whenShown<QFileDialog>([](QFileDialog* dialog) {
        // Every row's icon and type asked for, as the dialog's view asks when it draws them.
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(model);
        QElapsedTimer waited;
        waited.start();
        const auto rows = [model] { return model->rowCount(model->index(model->rootPath())); };
        while (rows() < 2 && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int round = 0; round < 50; ++round) {
            const QModelIndex root = model->index(model->rootPath());
            for (int r = 0; r < model->rowCount(root); ++r) {
                (void)model->data(model->index(r, 0, root), Qt::DecorationRole);
                (void)model->type(model->index(r, 0, root));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        dialog->reject();
    });
    EXPECT_EQ(MessageService::current().chooseFile(request), std::nullopt);

    // Another process still sees this one's lock.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int own = ::open(QFile::encodeName(database).constData(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool held = own >= 0 && ::fcntl(own, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the dialog dropped the process's lock";
    ::close(fd);
}

// The file dialog's list shows a file's date and size in the firm's Slovenian, whatever
// language the station is set to: "17. dec. 2024", "2,00 KiB"; the size, type and date
// columns are wide enough for what they show and for their headings.
TEST(QtMessageService, FileDialogShowsDatesAndSizesInSlovenian)
{
    testsupport::TempFolder folder;
    {
        QFile f(folder.file("racun.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.close();  // written out before its time is set
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 12, 17), QTime(10, 5)), QFileDevice::FileModificationTime));
    }
    QString date;
    QString size;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        auto* view = dialog->findChild<QTreeView*>();
        if (!view) {
            ADD_FAILURE() << "the dialog has no detail view";
            dialog->reject();
            return;
        }
        const auto row = [view] {
            const QAbstractItemModel* model = view->model();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                if (model->index(r, 0, view->rootIndex()).data().toString() == "racun.pdf")
                    return r;
            return -1;
        };
        EXPECT_TRUE(testsupport::waitFor([&] { return row() >= 0; }, 10000));
        if (row() >= 0) {
            size = view->model()->index(row(), 1, view->rootIndex()).data().toString();
            date = view->model()->index(row(), 3, view->rootIndex()).data().toString();
            // Each cell as its delegate draws it (text and padding) fits its column.
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            option.fontMetrics = view->fontMetrics();
            const auto needed = [&](int column) {
                const QModelIndex cell = view->model()->index(row(), column, view->rootIndex());
                return view->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
            };
            for (const int column : {1, 2, 3}) {
                const int shown = view->header()->sectionSize(column);
                EXPECT_GE(shown, needed(column)) << column;
                EXPECT_GE(shown, view->header()->sectionSizeHint(column)) << column;
            }
            // A wider date than this one's fits too.
            const int padding = needed(3) - view->fontMetrics().horizontalAdvance(date);
            EXPECT_GE(view->header()->sectionSize(3),
                      view->fontMetrics().horizontalAdvance(QString::fromUtf8("30. sep. 2026 23:58")) + padding);
        }
        dialog->reject();
    });
    (void)MessageService::current().chooseFile({"Odpri", folder.path(), {}, "Vse datoteke (*)", false, nullptr});
    EXPECT_EQ(date, "17. dec. 2024 10:05");
    EXPECT_EQ(size, "2,00 KiB");
}

// A file dialog that names no folder starts where a file was chosen last.
TEST(QtMessageService, FileDialogWithoutAFolderStartsWhereAFileWasChosenLast)
{
    testsupport::TempFolder folder;
    const QString inner = folder.file("izpisi");
    ASSERT_TRUE(QDir().mkpath(inner));
    whenShown<QFileDialog>([](QFileDialog* dialog) {
        dialog->selectFile("racun.pdf");
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_EQ(MessageService::current().chooseFile({"Shrani PDF", inner, "racun.pdf", "PDF (*.pdf)", true, nullptr}),
              QDir(inner).filePath("racun.pdf"));

    QString started;
    whenShown<QFileDialog>([&started](QFileDialog* dialog) {
        started = dialog->directory().absolutePath();
        dialog->reject();
    });
    (void)MessageService::current().chooseFile({"Shrani PDF", {}, "drugi.pdf", "PDF (*.pdf)", true, nullptr});
    EXPECT_EQ(started, QDir(inner).absolutePath());
}

// The printer dialog comes from the printer module: set up as asked, it hands back
// what it was closed with, and Cancel answers nothing.
TEST(QtMessageService, PrinterDialogIsSetUpAsAskedAndReturnsTheChoice)
{
    const PrinterRequest request{"Izbira tiskalnika", {}, 3, 5, nullptr};
    whenShown<QDialog>([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Izbira tiskalnika");
        dialog->done(QDialog::Accepted);  // past the dialog's own checks of its fields
    });
    const std::optional<PrinterChoice> choice = MessageService::current().choosePrinter(request);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->copies, 3);

    whenShown<QDialog>([](QDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(MessageService::current().choosePrinter(request), std::nullopt);
}

// Printing into a file proposes the file the request names, in place of Qt's
// "print.pdf" in the home folder.
TEST(QtMessageService, PrinterDialogProposesTheRequestsPdfFile)
{
    testsupport::TempFolder folder;
    PrinterRequest request{"Izbira tiskalnika", {}, 1, 2, nullptr};
    request.fileFolder = folder.path();
    request.fileName = QString::fromUtf8("Račun 7-1-2026.pdf");
    QString proposed;
    whenShown<QDialog>([&proposed](QDialog* dialog) {
        if (const auto* file = dialog->findChild<QLineEdit*>("filename"))
            proposed = file->text();
        dialog->reject();
    });
    (void)MessageService::current().choosePrinter(request);
    EXPECT_EQ(proposed, QDir(folder.path()).filePath(QString::fromUtf8("Račun 7-1-2026.pdf")));
}

// Qt's own buttons and dialogs speak the program's Slovenian: the standard buttons, the
// file dialog's and the printer dialog's.
TEST(QtMessageService, QtsOwnButtonsAndTheFileAndPrinterDialogsAreSlovenian)
{
    QTranslator* texts = installOwnQtTexts(*QCoreApplication::instance());
    ASSERT_NE(texts, nullptr);
    const auto removed = qScopeGuard([texts] {
        QCoreApplication::removeTranslator(texts);  // the other tests see Qt's own texts
        delete texts;
    });
    const QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save |
                               QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("V redu"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("Prekliči"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Shrani"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Zapri"));

    // The buttons of a dialog as it shows them.
    const auto captions = [](QDialog* dialog) {
        QStringList shown;
        for (const QDialogButtonBox* buttons : dialog->findChildren<QDialogButtonBox*>())
            for (const QAbstractButton* button : buttons->buttons())
                if (button->isVisible())
                    shown << button->text();
        return shown;
    };
    testsupport::TempFolder folder;
    QStringList fileButtons;
    QString lookIn;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
        fileButtons = captions(dialog);
        lookIn = dialog->labelText(QFileDialog::LookIn);
        dialog->reject();
    });
    (void)MessageService::current().chooseFile(
        {"Shrani PDF", folder.path(), "racun 7.pdf", "PDF (*.pdf)", true, nullptr});
    EXPECT_TRUE(fileButtons.contains(QString::fromUtf8("Prekliči"))) << fileButtons.join(u'|').toStdString();
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("&Shrani"))) << fileButtons.join(u'|').toStdString();
    EXPECT_EQ(lookIn, QString::fromUtf8("Išči v:"));

    QStringList printerButtons;
    whenShown<QDialog>([&](QDialog* dialog) {
        printerButtons = captions(dialog);
        dialog->reject();
    });
    (void)MessageService::current().choosePrinter({"Select Printer", {}, 1, 2, nullptr});
    EXPECT_TRUE(printerButtons.contains(QString::fromUtf8("Prekliči"))) << printerButtons.join(u'|').toStdString();
    EXPECT_TRUE(printerButtons.contains(QStringLiteral("&Natisni"))) << printerButtons.join(u'|').toStdString();

    // A dialog that only chooses (the printer set-up) says so on its button.
    whenShown<QDialog>([&](QDialog* dialog) {
        printerButtons = captions(dialog);
        dialog->reject();
    });
    PrinterRequest setUp{"Nastavitev tiskalnika", {}, 1, 0, nullptr};
    setUp.confirmCaption = QStringLiteral("Izberi");
    (void)MessageService::current().choosePrinter(setUp);
    EXPECT_TRUE(printerButtons.contains(QStringLiteral("Izberi"))) << printerButtons.join(u'|').toStdString();
    EXPECT_FALSE(printerButtons.contains(QStringLiteral("&Natisni"))) << printerButtons.join(u'|').toStdString();
}

}  // namespace test_qtmessageservice
