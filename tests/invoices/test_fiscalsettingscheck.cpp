// The start-up check of the fiscal settings: the console program's settings file
// (missing settings counted on their lines) and the business premises that set the
// premises mark and the numbering mode.

#include "invoices/fiscalsettingscheck.h"

#include <QFile>

#include <optional>

#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "platform/config/paths.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/filenames.h"
#include "shell/globals.h"
#include "support/testsupport.h"

namespace test_fiscalsettingscheck {

using platform::MessageIcon;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Status;

// Runs the start-up check on a settings file and premises rows in a temporary folder, then looks
// at the messages it showed and the globals it changed. The fixture writes the rows through one
// data context and runs the check in another over the same environment. Since both halves of the
// check run on each call, a test of one half first gives the other what it needs to stay silent;
// the last test leaves both without data. The value parser is tested apart, on plain strings. This
// helper reads literals as UTF-8, as the Slovene texts need.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The name is used both to write the file and to bind DavParm to it, so the check finds what
// writeSettings wrote.
const QString kSettingsFile = u8("davcnaBlagajnaNastavitve.txt");
// The settings warning ends in this advice whether the file gives nothing or some of its lines
// count as missing.
const QString kDoThis = u8("|| Naredite: Datoteka ... Nastavitve parametrov za FURS ...");

class FiscalSettingsCheckTest : public ::testing::Test {
protected:
    FiscalSettingsCheckTest()
        : paths_(std::make_shared<const platform::PathMap>(folder_.path())),
          names_(paths_),
          data_(dictionary_, names_.resolver()),
          writer_(data_)
    {
        // Bound in the constructor's body, before a test opens anything, so that the lookup of
        // DavParm leads into the temporary folder.
        names_.setName("DavParm", kSettingsFile);
    }

    // The console program's settings file, one line each.
    void writeSettings(const std::vector<const char*>& lines)
    {
        // With no lines this still writes a file, of zero bytes, which is a different case from
        // having no file.
        QByteArray bytes;
        for (const char* line : lines)
            bytes += QByteArray(line) + "\r\n";
        folder_.write(kSettingsFile, bytes);
    }

    void addPremises(int number, const char* mark, const char* closed = "")
    {
        FileAccess& f = *writer_.file(u"DavPros");
        // The file stays open in writer_ between calls, so it is opened here just when a test has
        // not done so yet.
        if (!f.isOpen()) {
            ASSERT_EQ(f.open(), Status::Ok);
        }
        // Clears what the previous row left in the shared record, so that fields not set below do
        // not carry over.
        f.record().clear();
        f.record().setInteger(u"ZAPSTEV", number);
        f.record().setInteger(u"AKTIVNOST", 1);
        f.record().setText(u"PROSTOR", u8(mark));
        f.record().setText(u"ZAPRTJE", u8(closed));
        f.record().setInteger(u"DATUMPRIJAVE", 42000);
        ASSERT_EQ(f.add(), Status::Ok);
    }

    void check()
    {
        // A new context for each run keeps the check's work apart from writer_, and it ends when
        // the check returns.
        DataContext frame(data_);
        invoices::KontrolaNastavitevFURS(frame, globals_);
    }

    // Members are built in the order of declaration, and this order matters: the paths need the
    // folder, the names need the paths, the environment needs the dictionary and the names, and
    // the writer needs the environment.
    testsupport::TempFolder folder_;
    std::shared_ptr<const platform::PathMap> paths_;
    shell::FileNames names_;
    platform::data::Dictionary dictionary_{dictionary::files()};
    platform::data::DataEnvironment data_;
    DataContext writer_;
    shell::Globals globals_;
    platform::ScriptedMessageService messages_;
};

TEST(ConsoleSettingValue, TextBetweenTheFirstAndTheLastDoubleQuote)
{
    // The value lies between the first and the last quote, so in the line with three the middle
    // one stays inside it. With fewer than two quotes the value is empty, which the check does not
    // take for a missing setting.
    const std::pair<const char*, const char*> cases[] = {
        {"\"0\"", "0"},
        {"Davcna stevilka = \"12345678\"   ", "12345678"},
        {"\"0\" ", "0"},                    // trailing blanks go first
        {"\"a\"b\"", "a\"b"},               // three quotes: the second is part of the value
        {"\"\"", ""},
        {"0", ""},                          // no quotes
        {"\"0", ""},                        // one quote
        {" \"0\" x", "0"},                  // what follows the last quote is no part of it
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(invoices::consoleSettingValue(u8(line)), u8(value)) << line;
}

TEST_F(FiscalSettingsCheckTest, MissingConsoleSettingsAreCountedOnTheirLines)
{
    // A usable premises row keeps the other half of the check silent, so a message seen below must
    // be about the settings.
    addPremises(1, "PP1");
    struct Case {
        const char* what;
        std::optional<std::vector<const char*>> lines;  // none: no file
        const char* message;                            // nullptr: none
    };
    const char* const thirteen[] = {"\"0\"", "\"0\"", "\"1\"", "\"1\"", "\"0\"", "\"0\"", "\"0\"",
                                    "\"1\"", "\"0\"", "\"0\"", "\"1\"", "\"1\"", "\"0\""};
    const Case cases[] = {
        {"no file", std::nullopt,
         " Nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "},
        {"an empty file", std::vector<const char*>{},
         " Nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "},
        {"five lines: only line 1 can count", std::vector<const char*>{"\"1\"", "\"0\"", "\"0\"", "\"0\"", "\"0\""},
         nullptr},
        {"five lines with line 1 missing", std::vector<const char*>{"\"0\"", "\"1\"", "\"1\"", "\"1\"", "\"1\""},
         "1 (morda manj) potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "},
        {"lines 1, 6, 7, 9, 10 and 13 count; 2 and 5 do not",
         std::vector<const char*>(std::begin(thirteen), std::end(thirteen)),
         "6 (morda manj) potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "},
        {"an empty value or one without quotes is not \"0\"",
         std::vector<const char*>{"\"\"", "x", "x", "x", "x", "0", "\"0\"x\"", "x", "\"0\"   ", "x", "x", "x", "x"},
         "1 (morda manj) potrebne nastavitve programa za davčno potrjevanje računov na FURS niso določene ! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the case before, or a case without a file would read old
        // settings.
        QFile::remove(folder_.file(kSettingsFile));
        if (c.lines)
            writeSettings(*c.lines);
        messages_.clear();
        check();
        const std::vector<platform::Message> shown = messages_.shown();
        if (!c.message) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, u8(" OPOZORILO"));
        EXPECT_EQ(shown[0].text, u8(c.message) + kDoThis);
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        EXPECT_EQ(shown[0].buttons, QStringList{u8(" Zapri")});
    }
}

TEST_F(FiscalSettingsCheckTest, PremisesSetTheMarkAndTheNumberingMode)
{
    writeSettings({"\"1\""});
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> premises;  // mark, closed
        const char* prostor;
        const char* stevilcenje;
        const char* warning;  // title; nullptr: none
    };
    // A premises row closed with Z is passed over, and the first open one decides. In the last
    // case that row has no mark: Prostor becomes empty and the numbering mode is still set to C,
    // with no step on to PP2.
    const Case cases[] = {
        {"the first usable premises", {{"ZAPRT", "Z"}, {"PP2", ""}, {"PP3", ""}}, "PP2", "C", nullptr},
        {"none usable: nothing set", {{"ZAPRT", "Z"}}, "STARI", "B", " POMEMBNO OPOZORILO"},
        {"a usable one without its mark", {{"", ""}, {"PP2", ""}}, "", "C", " OPOZORILO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(writer_.file(u"DavPros")->open(), Status::Ok);
        // Removes the rows of the case before, so the first usable row is one of this case's own.
        ASSERT_EQ(writer_.file(u"DavPros")->emptyFile(), Status::Ok);
        int number = 0;
        for (const auto& [mark, closed] : c.premises)
            addPremises(++number, mark, closed);
        // Neither value is one the check would set from these rows, so a global left alone can be
        // told from one written again.
        globals_.Prostor = "STARI";
        globals_.Stevilcenje = "B";
        messages_.clear();
        check();
        EXPECT_EQ(globals_.Prostor, u8(c.prostor));
        EXPECT_EQ(globals_.Stevilcenje, u8(c.stevilcenje));
        const std::vector<platform::Message> shown = messages_.shown();
        if (!c.warning) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, u8(c.warning));
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(shown[0].text.startsWith(u8("Podatki poslovnega prostora niso ažurirani ! ")));
    }
}

TEST_F(FiscalSettingsCheckTest, BothChecksReportAndNeitherStopsTheOther)
{
    // No settings file and no premises: both messages, the settings one first.
    check();
    const std::vector<platform::Message> shown = messages_.shown();
    // The count is asserted because both entries are indexed next.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, u8(" OPOZORILO"));
    EXPECT_EQ(shown[1].title, u8(" POMEMBNO OPOZORILO"));
    // The message ends with the resolved name of the premises file, so the expected end is worked
    // out through the same environment.
    EXPECT_TRUE(shown[1].text.endsWith(u8("||") + data_.resolvedName(*dictionary_.find(u"DavPros"))));
}

}  // namespace test_fiscalsettingscheck
