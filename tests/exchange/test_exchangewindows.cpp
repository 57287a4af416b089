// The purchase lists' cloud buttons and their exchange windows, headless, against the
// loopback FTP server: the settings check, the password of the day, the answer by value
// (a cancelled window makes the list read nothing), the mark only after a sending.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "exchange/exchangewindows.h"
#include "exchange/purchaseexchange.h"
#include "purchasing/receiptlist.h"
#include "purchasing/transferfixture.h"
#include "shell/procedures.h"
#include "support/loopbackservers.h"
#include "support/testsupport.h"
#include "support/waiting.h"

namespace test_exchangewindows {

using exchange::ExchangeWindow;
using platform::ui::Response;

// The fixture starts the server with this user and password and writes the same pair into the
// globals, so a login succeeds until a test changes one side.
const QString kUser = QStringLiteral("poslovalnica");
// Characters that separate or escape the parts of a URL are in the password on purpose: a sending
// that succeeds also shows that they reach the server unaltered.
const QString kPassword = QStringLiteral("ge:sl@/o#%;");

// Each test gets a running FTP server over root_, a local folder for the transfer files, and
// globals pointing at both. Tests start a window procedure through press(), which hands the open
// window to a callback, and then compare the answer, the messages, the source receipt's status and
// the files on the server.
class ExchangeWindowsTest : public receipttest::TransferTest {
protected:
    ExchangeWindowsTest()
    {
        // The windows are looked up by procedure name, so they have to be registered before
        // press() can find them.
        exchange::installExchangeProcedures();
        source();
        sourceLine(1, "A", "-5", "10");
        // The folder that FTPDIR names has to exist under the server's root; remote() lists this
        // same folder.
        QDir(root_.path()).mkpath(QStringLiteral("prenos"));
        server_ = testsupport::LoopbackServer::ftp(root_.path(), kUser, kPassword);
        shell::Globals& g = shell::globals();
        // The port is known only from the running server, so the server is started before the
        // address is set.
        g.STREZNIKFTP = QStringLiteral("127.0.0.1:%1").arg(server_->port());
        g.RACUNFTP = kUser;
        g.GESLOFTP = kPassword;
        g.FTPDIR = QStringLiteral("prenos");
        g.LOKALNIDIR = local_.path();
    }

    // Builds the purchase word and the day and month of today, each padded to two digits: on 3
    // January it gives "nab0301". It reads the date at each call, so no test depends on a fixed
    // day.
    static QString todaysPassword()
    {
        const platform::DayNumber d = platform::today();
        return QStringLiteral("nab%1%2")
            .arg(platform::dayOf(d), 2, 10, QLatin1Char('0'))
            .arg(platform::monthOf(d), 2, 10, QLatin1Char('0'));
    }

    // The list's button: the sending list with receipt 5, or the receiving list.
    Response press(const QString& procedure, const std::function<void(ExchangeWindow&)>& inWindow)
    {
        // A test may press several times with the same context; values left by the press before
        // must not reach this one.
        context_.values.clear();
        if (procedure == purchasing::receiptlist::kToCloud) {
            shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), 16, QStringLiteral("+"), 1}.copyInto(
                context_.values);
            // The sending needs to know which receipt it takes; the receiving branch gives no
            // number, as the receipt does not exist yet.
            context_.values.insert(QStringLiteral("GLO:StevilkaDokumenta"), kSource);
        } else {
            shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), 11, QStringLiteral("+"), 2}.copyInto(
                context_.values);
        }
        const platform::ui::WindowProcedure* call = shell::windowProcedure(procedure);
        EXPECT_TRUE(call);
        // Stays None if the procedure has not answered by the time press() returns, so comparing
        // the result also checks that the answer came.
        Response answer = Response::None;
        windowSeen_ = false;
        (*call)(context_, platform::ui::Request::None, [&answer](Response r) { answer = r; });
        // The procedure returns while its window is still open, so the callback can act on it
        // here. When a check fails before the window opens there is no topmost window, and the
        // callback is skipped.
        if (ExchangeWindow* w = ExchangeWindow::topmost()) {
            windowSeen_ = true;
            inWindow(*w);
        }
        return answer;
    }
    // Has the signature press() expects of its callback. The continue button must be shown before
    // proceed(), since proceed() does nothing while it is hidden.
    static void typeAndGo(ExchangeWindow& w)
    {
        w.setEntry(todaysPassword());
        ASSERT_TRUE(w.continueShown());
        w.proceed();
    }
    QStringList remote() const
    {
        // Hidden files are listed too, so a leftover under a dot name would also fail the
        // comparison. QDir sorts by name, which gives the expected lists their fixed order.
        return QDir(root_.file(QStringLiteral("prenos"))).entryList(QDir::Files | QDir::Hidden);
    }
    static stock::DocumentId receivedId(int number)
    {
        // The 2 is the same value that press() puts last in the receiving context; the first
        // receipt received in a test gets number 1.
        return {QStringLiteral("V"), 2, QStringLiteral("N"), 11, number};
    }
    QStringList texts() const
    {
        // Joins each message as "title|text", so that a whole run of messages can be compared or
        // searched at once.
        QStringList out;
        for (const auto& [title, text] : shown())
            out << title + u'|' + text;
        return out;
    }

    // Declared before server_ and so destroyed after it: the server is gone before its root folder
    // is removed.
    testsupport::TempFolder root_, local_;
    std::unique_ptr<testsupport::LoopbackServer> server_;
    bool windowSeen_ = false;
};

TEST_F(ExchangeWindowsTest, EachBlankSettingIsSaidAndNeitherWindowOpensNorAPairIsWritten)
{
    // Two kinds of blank are covered: a null string for the first three settings and only spaces
    // for the two folders.
    const struct {
        const char* name;
        std::function<void(shell::Globals&)> blank;
    } cases[] = {
        {"StreznikFTP", [](shell::Globals& g) { g.STREZNIKFTP = QString(); }},
        {"RacunFTP", [](shell::Globals& g) { g.RACUNFTP = QString(); }},
        {"GesloFTP", [](shell::Globals& g) { g.GESLOFTP = QString(); }},
        {"FTPdir", [](shell::Globals& g) { g.FTPDIR = QStringLiteral("   "); }},
        {"LokalniDir", [](shell::Globals& g) { g.LOKALNIDIR = QStringLiteral("   "); }},
    };
    const shell::Globals saved = shell::globals();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the full settings again, so that exactly one is blank and the
        // single message can only be about that one.
        shell::globals() = saved;
        c.blank(shell::globals());
        for (const QString& procedure : {purchasing::receiptlist::kToCloud, purchasing::receiptlist::kFromCloud}) {
            messages_.clear();
            EXPECT_EQ(press(procedure, [](ExchangeWindow&) {}), Response::Cancelled);
            EXPECT_FALSE(windowSeen_);
            ASSERT_EQ(shown().size(), 1u);
            // The message names the setting.
            EXPECT_EQ(shown()[0].second, exchange::missingSettingText(QString::fromUtf8(c.name)));
            // Checked apart from missingSettingText(), which would agree with itself even if it
            // left the name out.
            EXPECT_TRUE(shown()[0].second.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.name))));
        }
        // Neither the transfer files nor the mark on the source receipt may appear when the check
        // stops the exchange.
        EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files), QStringList{});
        EXPECT_EQ(sourceStatus(), u"");
    }
}

TEST_F(ExchangeWindowsTest, SentAndMarkedThenReceivedOnceACancelledWindowReadsNothing)
{
    // The question comes up while proceed() runs inside press(), so its answer has to be set
    // beforehand.
    messages_.answer(1);  // " POTRDITEV": "Nadaljuj"
    EXPECT_EQ(press(purchasing::receiptlist::kToCloud, typeAndGo), Response::Completed);
    EXPECT_TRUE(windowSeen_);
    EXPECT_EQ(sourceStatus(), u"Z");
    EXPECT_EQ(remote(), (QStringList{QStringLiteral("WDOK.TPS"), QStringLiteral("WDOKRPOM.TPS")}));
    EXPECT_EQ(shown().back().second, exchange::exchangetexts::kSent);

    // Received from the same folder's transfer pair (LokalniDir): the receipt, the server emptied.
    messages_.clear();
    EXPECT_EQ(press(purchasing::receiptlist::kFromCloud, typeAndGo), Response::Completed);
    EXPECT_TRUE(headerOf(receivedId(1)));
    EXPECT_EQ(remote(), QStringList{});

    // The pair on the server again; a window cancelled: nothing read, the pair stays.
    root_.write(QStringLiteral("prenos/WDOK.TPS"), local_.read(QStringLiteral("WDOK.TPS")));
    root_.write(QStringLiteral("prenos/WDOKRPOM.TPS"), local_.read(QStringLiteral("WDOKRPOM.TPS")));
    messages_.clear();
    EXPECT_EQ(press(purchasing::receiptlist::kFromCloud, [](ExchangeWindow& w) { w.cancel(); }), Response::Cancelled);
    EXPECT_TRUE(shown().empty()) << texts().join(u'\n').toStdString();
    // Number 2 is what a second receiving would have created.
    EXPECT_FALSE(headerOf(receivedId(2)));
    EXPECT_EQ(remote().size(), 2);
}

TEST_F(ExchangeWindowsTest, AWrongPasswordKeepsContinueHiddenAndAFailedSendingMarksNothingAndNamesNoPassword)
{
    // Only the client's setting changes; the server still expects kPassword, so the login fails
    // after the window has accepted the password of the day.
    shell::globals().GESLOFTP = QStringLiteral("Napačno:@/#%;geslo");
    messages_.answer(1);
    const Response r = press(purchasing::receiptlist::kToCloud, [](ExchangeWindow& w) {
        // mid(3) drops "nab" and keeps the four digits: on 16 December the entry is "IZD1612", the
        // right date with another window's word.
        w.setEntry(QStringLiteral("IZD") + todaysPassword().mid(3));
        EXPECT_FALSE(w.continueShown());
        w.proceed();  // hidden: does nothing
        EXPECT_TRUE(w.isOpen());
        typeAndGo(w);
    });
    EXPECT_EQ(r, Response::Cancelled);
    EXPECT_EQ(sourceStatus(), u"");
    EXPECT_EQ(remote(), QStringList{});
    const QStringList all = texts();
    ASSERT_GE(all.size(), 3);
    // The closing text comes last after a failure too, so the failure shows in the message before
    // it.
    EXPECT_TRUE(all[all.size() - 2].contains(exchange::exchangetexts::kNotDone)) << all.join(u'\n').toStdString();
    EXPECT_TRUE(all.back().endsWith(exchange::exchangetexts::kSent));
    for (const QString& t : all)
        EXPECT_FALSE(t.contains(QStringLiteral("Napačno"))) << t.toStdString();
}

TEST_F(ExchangeWindowsTest, TheStepWindowsAbortActsOnlyOnceConnectedAndOnlyOnYes)
{
    const exchange::FileMember& member = *exchange::fileMember(exchange::kPrenosNabaveWDOKDOLizlFTP);
    int aborts = 0;
    exchange::StepWindow window(member, [&aborts] { ++aborts; });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Prenaša se:  WDOK.TPS..."));
    auto* abort = window.findChild<QPushButton*>(QStringLiteral("abort"));
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->text(), QStringLiteral("PREKINITEV"));
    abort->click();  // before the connection: nothing, not even the question
    EXPECT_TRUE(shown().empty());
    window.setConnected();
    // The answer decides whether the callback runs: the count stays 0 after No and becomes 1 after
    // Yes.
    messages_.answer(2);  // No: the transfer goes on
    abort->click();
    EXPECT_EQ(aborts, 0);
    messages_.answer(1);  // Yes
    abort->click();
    EXPECT_EQ(aborts, 1);
    // Two questions for three clicks, as the click before the connection asked nothing.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0], std::make_pair(QStringLiteral("Prekinitev prenosa?"),
                                         QStringLiteral("Prenos se je začel. Prekinitev prenosa?")));
    EXPECT_EQ(exchange::StepWindow(*exchange::fileMember(exchange::kPrenosNabaveWDOKNaFTP), {}).windowTitle(),
              QStringLiteral("Uploading WDOK.TPS..."));
}

// The window of one file keeps its place and its size (it can be resized) in the
// settings file under its procedure's name; the stock upload's window keeps neither.
TEST_F(ExchangeWindowsTest, AStepWindowKeepsItsPlaceAndSizeAndTheStockUploadsKeepsNone)
{
    testsupport::TempFolder settingsFolder;
    context_.settings = platform::Settings::open(platform::PathMap(settingsFolder.path()), u"KAL.INI");
    QWidget host;
    host.show();
    context_.window = &host;
    platform::Settings& kal = *context_.settings;
    for (const QString& procedure : {exchange::kPrenosNabaveWDOKNaFTP, exchange::kPrenosZalogGorFTP}) {
        SCOPED_TRACE(procedure.toStdString());
        // Both procedures get the same stored values, so only the window's own behaviour can make
        // the results differ.
        const bool kept = procedure != exchange::kPrenosZalogGorFTP;
        kal.write(procedure, QStringLiteral("Maximize"), QStringLiteral("No"));
        kal.write(procedure, QStringLiteral("XPos"), 37);
        kal.write(procedure, QStringLiteral("YPos"), 41);
        kal.write(procedure, QStringLiteral("Width"), 500);
        kal.write(procedure, QStringLiteral("Height"), 400);
        exchange::StepWindowLink link;
        link.open(context_, *exchange::fileMember(procedure), {});
        // A QPointer turns null if the window is deleted, so the wait below can accept either a
        // hidden window or a deleted one.
        QPointer<exchange::StepWindow> window = link.window();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->geometry() == QRect(37, 41, 500, 400), kept);
        // Differs from the stored 37, 41, 500, 400 in every value, so a rewrite of the settings
        // can be told from untouched ones.
        window->setGeometry(QRect(53, 59, 520, 410));
        window->end();
        ASSERT_TRUE(testsupport::waitFor([&window] { return !window || !window->isVisible(); }, 10000));
        const auto stored = [&](const char* key) {
            return kal.value(procedure, QString::fromLatin1(key)).value_or(QString());
        };
        EXPECT_EQ((QStringList{stored("XPos"), stored("YPos"), stored("Width"), stored("Height")}),
                  kept ? (QStringList{QStringLiteral("53"), QStringLiteral("59"), QStringLiteral("520"),
                                      QStringLiteral("410")})
                       : (QStringList{QStringLiteral("37"), QStringLiteral("41"), QStringLiteral("500"),
                                      QStringLiteral("400")}));
    }
    // The context outlives this local host, so its pointer is cleared before the host is
    // destroyed.
    context_.window = nullptr;
}

TEST_F(ExchangeWindowsTest, TheStockUploadAloneSaysItsOutcomeInItsOwnFolder)
{
    QDir(root_.path()).mkpath(QStringLiteral("zaloge"));
    // The stock upload has a folder setting of its own, apart from the FTPDIR that the purchase
    // files use.
    shell::globals().FTPDIRZALOGE0 = QStringLiteral("zaloge");
    const platform::ui::WindowProcedure* call = shell::windowProcedure(exchange::kPrenosZalogGorFTP);
    ASSERT_TRUE(call);
    Response answer = Response::None;
    (*call)(context_, platform::ui::Request::None, [&answer](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    // The missing file is reported first, then the upload as a whole.
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Local file does not exist...|Local file does not exist zaloga.tps."),
                           QStringLiteral("Upload aborted.|Prenos podatkov zalog je bil prekinjen.")}));
    messages_.clear();
    local_.write(QStringLiteral("zaloga.tps"), QByteArray(3000, 'z'));
    (*call)(context_, platform::ui::Request::None, [&answer](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Completed);
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Upload complete.|Prenos podatkov je končan.")});
    EXPECT_EQ(root_.read(QStringLiteral("zaloge/zaloga.tps")), QByteArray(3000, 'z'));
    // The purchase members are silent: a missing file only answers.
    messages_.clear();
    (*shell::windowProcedure(exchange::kPrenosNabaveWDOKNaFTP))(context_, platform::ui::Request::None,
                                                                [&answer](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_TRUE(shown().empty());
}

// Enter in the password entry confirms it: a wrong password keeps the focus in the entry
// with no continue button; the right one shows the button and gives it the focus, and
// presses it not (nothing is sent).
TEST_F(ExchangeWindowsTest, EnterOnTheRightPasswordFocusesContinueWithoutPressingIt)
{
    QWidget host;
    host.show();
    context_.window = &host;
    bool answered = false;
    exchange::openExchangeWindow(context_, ExchangeWindow::Way::Send, local_.path(),
                                 [&answered](exchange::ExchangeAnswer) { answered = true; });
    QDialog* view = nullptr;
    // The dialog is found by its object name, which is the procedure's name; only a visible one
    // counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == exchange::kPrenosPodatkovNabaveNaFTP)
            view = qobject_cast<QDialog*>(w);
    ASSERT_TRUE(view);
    auto* entry = view->findChild<QLineEdit*>(QStringLiteral("LOC:GESLOFTP"));
    auto* proceed = view->findChild<QPushButton*>(QStringLiteral("continue"));
    ASSERT_TRUE(entry && proceed);
    // Sends a real press and release to the entry, then runs the event loop a few times so that
    // posted events are handled before the checks.
    const auto enter = [entry] {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(entry, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(entry, &up);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    entry->setFocus();
    entry->setText(QStringLiteral("NAROBE"));
    enter();
    EXPECT_FALSE(proceed->isVisible());
    // focusWidget() gives the dialog's own focus child, which does not depend on the dialog being
    // the active window.
    EXPECT_EQ(view->focusWidget(), entry);
    entry->setText(todaysPassword());
    enter();
    EXPECT_TRUE(proceed->isVisible());
    EXPECT_EQ(view->focusWidget(), proceed);
    ASSERT_TRUE(ExchangeWindow::topmost());
    EXPECT_FALSE(ExchangeWindow::topmost()->isRunning());
    EXPECT_FALSE(answered);
    EXPECT_TRUE(remote().isEmpty());
    // Closing the dialog brings the answer, which shows that the callback was connected and had
    // merely not been called before.
    view->reject();
    QApplication::processEvents();
    EXPECT_TRUE(answered);
    context_.window = nullptr;
}

}  // namespace test_exchangewindows
