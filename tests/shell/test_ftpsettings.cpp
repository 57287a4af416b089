// The FTP settings and their access code: the code of the day the window opened, the
// word's digest and its migration, the window's own answer, and the settings written
// on " POTRDI " only, the password exactly as typed in an owner-only file.

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <tuple>

#include "platform/config/inifile.h"
#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/services/messages.h"
#include "platform/services/transfer.h"
#include "platform/ui/windowcontext.h"
#include "shell/ftpsettings.h"
#include "support/loopbackservers.h"

namespace test_ftpsettings {

using platform::ui::Response;
using shell::FtpSettingsEdit;
using shell::GesloFTP;

// Fixture for the tests below. GoogleTest builds a new one for each test, so each starts in its
// own temporary directory with a path to kal.ini but no file there. The fixture creates none; a
// test writes it itself or lets the settings code do so.
class FtpSettingsTest : public ::testing::Test {
protected:
    FtpSettingsTest() { path_ = dir_.filePath(QStringLiteral("kal.ini")); }

    // Goes through the shared file for path_, unlike the tests that build their own IniFile to see
    // what is really on disk.
    platform::Settings settings() const { return platform::Settings(platform::sharedIniFile(path_)); }
    // The raw file, for checks that must not go through the settings parser. A file that can't be
    // opened gives an empty array, so a before-and-after comparison also works when there is no
    // file yet.
    QByteArray bytes() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared first and so destroyed last: the directory is removed only after the other members
    // are gone.
    QTemporaryDir dir_;
    QString path_;
    // Stands in for the user: it answers file dialogs from a script and keeps the messages shown,
    // so no test waits on a real dialog.
    platform::ScriptedMessageService messages_;
};

// The accepted code is two digits of day, two of month, then the word in either case. Trailing
// blanks are ignored, but a leading blank or one extra character spoils it.
TEST_F(FtpSettingsTest, CodeIsTheDayAndMonthOfTheOpeningDateAndTheWord)
{
    auto kal = settings();
    const shell::AccessPassword word = shell::readFtpAccessWord(kal);
    // With 14 December the order of the parts matters: 1412 is day then month, and 1214 would be
    // the reverse. 1512 in the table is the following day's code.
    const platform::DayNumber day = platform::dayFromCivil(2026, 12, 14);
    const struct {
        const char* entry;
        bool offered;
    } cases[] = {
        {"1412ZVP", true},  {"1412zvp", true},     {"1412ZVP      ", true}, {"1412ZVQ", false},
        {"1512ZVP", false}, {"1412ZVP1", false},   {" 1412ZVP", false},     {"", false},
    };
    for (const auto& c : cases) {
        // A new GesloFTP for each case, so the answer given to one entry can't carry over to the
        // next.
        GesloFTP code(word, day);
        code.setEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(code.confirmOffered(), c.offered) << c.entry;
        // confirm() checks for itself: with a wrong entry it gives None, not only a button that
        // isn't offered.
        EXPECT_EQ(code.confirm(), c.offered ? Response::Completed : Response::None) << c.entry;
    }
    // Open over midnight: still the day it opened.
    GesloFTP overnight(word, day);
    EXPECT_EQ(overnight.dateText(), QStringLiteral("14.12.2026"));
    // The object knows only the day passed to its constructor, so the next day's 1512 is refused
    // and 1412 still holds.
    overnight.setEntry(QStringLiteral("1512ZVP"));
    EXPECT_FALSE(overnight.confirmOffered());
    overnight.setEntry(QStringLiteral("1412ZVP"));
    EXPECT_TRUE(overnight.confirmOffered());
    overnight.setEntry(QStringLiteral("1412ZV"));  // right, then changed
    EXPECT_FALSE(overnight.confirmOffered());
    EXPECT_EQ(overnight.cancel(), Response::Cancelled);
}

// A key pressed and released on `w`; `text` what it types.
void key(QWidget* w, int code, const QString& text = {})
{
    // sendEvent delivers at once and straight to the widget given, whichever has the focus. The
    // effect is complete when key() returns, and the caller must pick the right widget.
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void type(QWidget* w, const QString& text)
{
    // Qt's key codes for Latin letters and digits equal their upper-case character codes, so "q"
    // is sent as Key_Q with the text "q". That holds for plain entries like these, not for
    // arbitrary Unicode.
    for (QChar c : text)
        key(w, c.toUpper().unicode(), QString(c));
}

TEST_F(FtpSettingsTest, TheEntryIsComparedWhenAcceptedAndPotrdiThenTakesTheFocus)
{
    platform::data::Dictionary dictionary;
    platform::data::DataEnvironment data(dictionary, [](const platform::data::FileDef&) { return QString(); });
    platform::ui::WindowContext context(data, QStringLiteral("NastavitveFTP"));
    context.settings = settings();
    std::unique_ptr<QWidget> window(shell::startNastavitveFTP(context));
    ASSERT_TRUE(window);
    auto* pages = qobject_cast<QStackedWidget*>(window.get());
    ASSERT_TRUE(pages);
    window->show();
    // hasFocus() is true only in the active window, and activation may take a few rounds of
    // events. Asserting it here makes a failed activation show as such and not as a puzzling focus
    // error further down.
    window->activateWindow();
    for (int i = 0; i < 5 && !window->isActiveWindow(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(window->isActiveWindow());
    auto* entry = pages->widget(0)->findChild<QLineEdit*>();
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // Whatever button is not POTRDI is taken as the cancel button, so this relies on the code page
    // having just those two.
    for (QPushButton* b : pages->widget(0)->findChildren<QPushButton*>())
        (b->text() == QStringLiteral("POTRDI") ? ok : cancel) = b;
    ASSERT_TRUE(entry && ok && cancel);
    // The window takes no date from the test, so the code is built from today's. Both numbers are
    // padded to two digits: 5 March gives 0503 before the word.
    const platform::DayNumber today = platform::today();
    const QString right = QStringLiteral("%1%2zvp")
                              .arg(platform::dayOf(today), 2, 10, QLatin1Char('0'))
                              .arg(platform::monthOf(today), 2, 10, QLatin1Char('0'));
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
    const auto offered = [ok] { return !ok->isHidden() && ok->isEnabled(); };
    entry->setFocus();

    // Typed right, not yet accepted: nothing offered.
    type(entry, right);
    // Typing alone compares nothing; only accepting the entry does.
    EXPECT_FALSE(offered());
    // Enter: POTRDI shown and focused, still the code page.
    key(entry, Qt::Key_Return);
    EXPECT_TRUE(offered());
    EXPECT_TRUE(ok->hasFocus());
    EXPECT_EQ(pages->currentIndex(), 0);
    // Changed: taken away again; a wrong code accepted leaves the focus in the entry.
    entry->setFocus();
    // Takes off the last letter, so the "q" typed next makes a complete but wrong code.
    key(entry, Qt::Key_Backspace);
    EXPECT_FALSE(offered());
    type(entry, QStringLiteral("q"));
    key(entry, Qt::Key_Return);
    EXPECT_FALSE(offered());
    EXPECT_TRUE(entry->hasFocus());
    // Right again and leaving the entry accepts it as Enter does.
    key(entry, Qt::Key_Backspace);
    type(entry, QStringLiteral("p"));
    // The focus is sent to the cancel button, yet ends on POTRDI: losing the focus accepts the
    // entry, and a right code then moves the focus on.
    cancel->setFocus();
    EXPECT_TRUE(offered());
    EXPECT_TRUE(ok->hasFocus());
    // Enter on POTRDI: the settings page.
    key(ok, Qt::Key_Return);
    EXPECT_EQ(pages->currentIndex(), 1);
}

// A folder chosen sends the focus to the window's first control (the server's
// address); a cancelled dialog leaves it on the folder's button.
TEST_F(FtpSettingsTest, AChosenFolderSendsTheFocusToTheFirstControlACancelLeavesItOnTheButton)
{
    platform::data::Dictionary dictionary;
    platform::data::DataEnvironment data(dictionary, [](const platform::data::FileDef&) { return QString(); });
    platform::ui::WindowContext context(data, QStringLiteral("NastavitveFTP"));
    context.settings = settings();
    std::unique_ptr<QWidget> window(shell::startNastavitveFTP(context));
    ASSERT_TRUE(window);
    auto* pages = qobject_cast<QStackedWidget*>(window.get());
    ASSERT_TRUE(pages);
    // Goes straight to the settings page; the access code plays no part in this test.
    pages->setCurrentIndex(1);
    window->show();
    QApplication::processEvents();
    QWidget* page = pages->widget(1);
    // value(0) gives null when the page has no line edit, which the assertion then catches.
    QLineEdit* server = page->findChildren<QLineEdit*>().value(0);
    ASSERT_TRUE(server);
    std::vector<QPushButton*> folders;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("..."))
            folders.push_back(b);
    ASSERT_EQ(folders.size(), 3u);
    for (QPushButton* more : folders)
        for (const bool chosen : {true, false}) {
            // An empty optional is the user cancelling the dialog.
            messages_.answerFile(chosen ? std::optional(dir_.path()) : std::nullopt);
            // click() does not move the focus by itself, so the button is given it first, as a
            // real click would.
            more->setFocus();
            more->click();
            QApplication::processEvents();
            // focusWidget() is the window's own record of its focus and needs no active window,
            // unlike hasFocus(). The cast gives both branches of the conditional one pointer type.
            EXPECT_EQ(window->focusWidget(), chosen ? static_cast<QWidget*>(server) : more) << chosen;
        }
}

// The access code keeps its place under "GesloFTP", the settings theirs under
// "NastavitveFTP": each page takes its own place and leaves it there as it goes.
TEST_F(FtpSettingsTest, TheAccessCodeAndTheSettingsKeepTheirPlacesEachUnderItsName)
{
    platform::data::Dictionary dictionary;
    platform::data::DataEnvironment data(dictionary, [](const platform::data::FileDef&) { return QString(); });
    platform::ui::WindowContext context(data, QStringLiteral("NastavitveFTP"));
    context.settings = settings();
    // Reads the place as it stands at the moment of the call; a missing entry counts as 0.
    const auto place = [this](const char* section) {
        const platform::Settings s = settings();
        const QString name = QString::fromLatin1(section);
        return QPoint(s.value(name, QStringLiteral("XPos")).value_or(QString()).toInt(),
                      s.value(name, QStringLiteral("YPos")).value_or(QString()).toInt());
    };
    // Every coordinate in this test is different, so a place saved under the wrong section shows
    // up as the wrong number.
    for (const auto& [section, x, y] : {std::tuple{"GesloFTP", 31, 33}, std::tuple{"NastavitveFTP", 61, 67}}) {
        const QString name = QString::fromLatin1(section);
        context.settings->write(name, QStringLiteral("Maximize"), QStringLiteral("No"));
        context.settings->write(name, QStringLiteral("XPos"), x);
        context.settings->write(name, QStringLiteral("YPos"), y);
    }
    const platform::DayNumber today = platform::today();
    const QString right = QStringLiteral("%1%2zvp")
                              .arg(platform::dayOf(today), 2, 10, QLatin1Char('0'))
                              .arg(platform::monthOf(today), 2, 10, QLatin1Char('0'));
    // The order matters: the confirmed pass leaves the settings at 71,73, and the second pass,
    // closed while still on the code page, must find them untouched.
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        std::unique_ptr<QWidget> window(shell::startNastavitveFTP(context));
        ASSERT_TRUE(window);
        auto* pages = qobject_cast<QStackedWidget*>(window.get());
        ASSERT_TRUE(pages);
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(window->geometry().topLeft(), place("GesloFTP"));
        window->setGeometry(QRect(QPoint(41, 43), window->size()));
        QApplication::processEvents();
        if (confirmed) {
            auto* entry = pages->widget(0)->findChild<QLineEdit*>();
            ASSERT_TRUE(entry);
            entry->setText(right);
            // The first Enter accepts the code and puts the focus on POTRDI; the second goes to
            // whatever holds the focus and so presses it.
            key(entry, Qt::Key_Return);
            ASSERT_TRUE(window->focusWidget());
            key(window->focusWidget(), Qt::Key_Return);  // POTRDI
            ASSERT_EQ(pages->currentIndex(), 1);
            // The code's place is already written when the page changes, not only when the window
            // closes, and the window has moved to the place of the settings.
            EXPECT_EQ(place("GesloFTP"), QPoint(41, 43));
            EXPECT_EQ(window->geometry().topLeft(), QPoint(61, 67));
            window->setGeometry(QRect(QPoint(71, 73), window->size()));
            QApplication::processEvents();
        }
        window->close();
        EXPECT_EQ(place("GesloFTP"), QPoint(41, 43));
        EXPECT_EQ(place("NastavitveFTP"), QPoint(71, 73)) << "left where the settings were, not the code";
        // Puts the code's place back to 31,33, so that 41,43 after the second pass proves it was
        // written again and not left from the first.
        context.settings->write(QStringLiteral("GesloFTP"), QStringLiteral("XPos"), 31);
        context.settings->write(QStringLiteral("GesloFTP"), QStringLiteral("YPos"), 33);
    }
}

TEST_F(FtpSettingsTest, WordInTheClearIsTakenInOnceAsADigest)
{
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[PrenosFTP]\r\nDostopFTP=KEY\r\n");
    }
    auto kal = settings();
    // Reading the word is also what converts it: the clear entry is emptied, though it stays in
    // the file, and the digest is stored under DostopFTPHash.
    const shell::AccessPassword word = shell::readFtpAccessWord(kal);
    EXPECT_EQ(kal.value(QStringLiteral("PrenosFTP"), QStringLiteral("DostopFTP")), QString());
    const auto stored = kal.value(QStringLiteral("PrenosFTP"), QStringLiteral("DostopFTPHash"));
    ASSERT_TRUE(stored);
    // Looks through the whole file, so the word may not survive anywhere in it.
    EXPECT_FALSE(bytes().contains("KEY"));
    const platform::DayNumber day = platform::dayFromCivil(2027, 1, 3);
    // Checks the word from the converting read and one read back from the digest; both must accept
    // the same codes. 3 January gives 0301, and the built-in word no longer works once the file
    // has its own.
    for (const shell::AccessPassword& w : {word, shell::readFtpAccessWord(kal)}) {
        GesloFTP code(w, day);
        code.setEntry(QStringLiteral("0301key"));
        EXPECT_TRUE(code.confirmOffered());
        code.setEntry(QStringLiteral("0301ZVP"));
        EXPECT_FALSE(code.confirmOffered());
    }
    EXPECT_EQ(kal.value(QStringLiteral("PrenosFTP"), QStringLiteral("DostopFTPHash")), stored);  // taken in once
}

TEST_F(FtpSettingsTest, CancelledCodeWindowAnswersCancelledWhateverOthersConfirmed)
{
    auto kal = settings();
    GesloFTP code(shell::readFtpAccessWord(kal), platform::dayFromCivil(2026, 12, 14));
    // A refused confirm() does not settle the window's answer; cancel() still can, and response()
    // then keeps it.
    EXPECT_EQ(code.confirm(), Response::None);  // not offered
    EXPECT_EQ(code.cancel(), Response::Cancelled);
    EXPECT_EQ(code.response(), Response::Cancelled);
}

TEST_F(FtpSettingsTest, PasswordsReadBackAsTypedInAnOwnerOnlyFileWrittenOnConfirmOnly)
{
    shell::Globals shared;
    // Each has something an INI reader might strip or cut at: outer blanks, quotes, the comment
    // signs ; and #, or nothing but blanks.
    const char* const passwords[] = {" geslo ", "\"geslo\"", "ge;slo", "ge#slo", "'a b'", "  "};
    for (const char* typed : passwords) {
        const QString password = QString::fromUtf8(typed);
        {
            FtpSettingsEdit cancelled(shared, settings());
            // Taken after the edit is constructed, so only what setText() does is measured.
            const QByteArray before = bytes();
            cancelled.setText(QStringLiteral("GesloFTP"), QStringLiteral("napol"));
            cancelled.setText(QStringLiteral("StreznikFTP"), QStringLiteral("ftp.example.si"));
            EXPECT_EQ(bytes(), before);  // "PREKLIČI": nothing written, nothing shared
            EXPECT_NE(shared.GESLOFTP.text(), QStringLiteral("napol"));
        }
        FtpSettingsEdit edit(shared, settings());
        ASSERT_TRUE(edit.setText(QStringLiteral("GesloFTP"), password));
        ASSERT_TRUE(edit.setText(QStringLiteral("RacunFTP"), QStringLiteral("trgovina")));
        ASSERT_TRUE(edit.confirm());
        // A separate IniFile reads the file from disk, so the check can't be met by values still
        // held in the shared one.
        platform::Settings fresh(std::make_shared<platform::IniFile>(path_));
        EXPECT_EQ(fresh.readText(QStringLiteral("PrenosFTP"), QStringLiteral("GesloFTP"), {}), password) << typed;
        EXPECT_EQ(shared.GESLOFTP.text(), password);
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path_).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(messages_.shown().empty());
    FtpSettingsEdit edit(shared, settings());
    EXPECT_EQ(FtpSettingsEdit::keys().size(), 14);
    // Nothing in this test sets this key, so "0" is what it holds by default.
    EXPECT_EQ(edit.text(QStringLiteral("CentralnaPoslovalnica")), QStringLiteral("0"));
}

// The password as it reads back logs in: the settings keep it for the login, not only
// for the eye.
TEST_F(FtpSettingsTest, PasswordsReadBackLogInToAnFtpServer)
{
    QTemporaryDir served;
    QFile file(served.filePath(QStringLiteral("izdelki.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("123;4\r\n");
    // Closing flushes the content to disk before a server offers it.
    file.close();
    shell::Globals shared;
    for (const char* typed : {" geslo ", "\"geslo\"", "ge;slo", "ge#slo", "'a b'", " ;#\" "}) {
        const QString password = QString::fromUtf8(typed);
        // A new server for each password, which accepts only that one as typed. Port 0 means it
        // did not start, and why() gives the reason.
        const auto server = testsupport::LoopbackServer::ftp(served.path(), QStringLiteral("trgovina"), password);
        ASSERT_NE(server->port(), 0) << server->why().toStdString();
        FtpSettingsEdit edit(shared, settings());
        ASSERT_TRUE(edit.setText(QStringLiteral("StreznikFTP"), QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(edit.setText(QStringLiteral("RacunFTP"), QStringLiteral("trgovina")));
        ASSERT_TRUE(edit.setText(QStringLiteral("GesloFTP"), password));
        ASSERT_TRUE(edit.confirm());

        platform::Settings fresh(std::make_shared<platform::IniFile>(path_));
        // Address and account are trimmed, the password below is not: its outer blanks are part of
        // it.
        const QString host = fresh.readText(QStringLiteral("PrenosFTP"), QStringLiteral("StreznikFTP"), {}).trimmed();
        QUrl url;
        url.setScheme(QStringLiteral("ftp"));
        url.setHost(host);
        // The port comes from the running server, not from the settings.
        url.setPort(server->port());
        url.setPath(QStringLiteral("/izdelki.txt"));
        QBuffer got;
        got.open(QIODevice::WriteOnly);
        platform::Transfer transfer;
        const auto result = transfer.download({.url = url,
                                               .user = fresh.readText(QStringLiteral("PrenosFTP"), QStringLiteral("RacunFTP"), {}).trimmed(),
                                               .password = fresh.readText(QStringLiteral("PrenosFTP"), QStringLiteral("GesloFTP"), {})},
                                              got);
        EXPECT_EQ(result.outcome, platform::TransferOutcome::Completed) << typed << ": " << result.errorText.toStdString();
        EXPECT_EQ(got.data(), QByteArray("123;4\r\n")) << typed;
        // A word that is not the password does not log in.
        got.close();
        // QBuffer takes new data only while closed, hence close, empty and open again; otherwise
        // the first download would still be in it.
        got.setData(QByteArray());
        got.open(QIODevice::WriteOnly);
        // " geslo " becomes "geslox" here. None of the passwords ends in x, so the word is wrong
        // for each of them.
        EXPECT_EQ(transfer.download({.url = url, .user = QStringLiteral("trgovina"), .password = password.trimmed() + QStringLiteral("x")}, got)
                      .outcome,
                  platform::TransferOutcome::Failed)
            << typed;
    }
    // Failed logins included: the transfer reports them through its result and shows the user
    // nothing.
    EXPECT_TRUE(messages_.shown().empty());
}

}  // namespace test_ftpsettings
