// The invoice print settings window: it opens on the settings, shows 0 blank, shares a
// value with the next print as soon as its field is left, writes both keys as whole
// numbers on "V redu"; "Prekliči" writes nothing, and a failed write changes nothing.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "invoiceprint/invoicedocument.h"
#include "invoices/invoiceprintsettings.h"
#include "platform/config/inifile.h"
#include "platform/config/settings.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_invoiceprintsettings {

using invoices::InvoicePrintSettingsEdit;
using invoices::InvoicePrintSettingsWindow;
using namespace invoices::printsettings;
using namespace platform::ui;

class InvoicePrintSettingsTest : public testsupport::WindowTest {
protected:
    InvoicePrintSettingsTest() : saved_(shell::globals()) {}
    ~InvoicePrintSettingsTest() override { shell::globals() = saved_; }

    QString ini() const { return folder_.file(QStringLiteral("kal.ini")); }
    std::optional<QString> stored(const QString& key) const
    {
        return platform::IniFile(ini()).value(kSection, key);
    }

    shell::Globals saved_;
};

TEST_F(InvoicePrintSettingsTest, ALeftFieldIsSharedVReduWritesBothKeysPrekliciWritesNothing)
{
    shell::Globals& g = shell::globals();
    const struct {
        int lines;
        bool line;
        bool confirmed;
        const char* shownBefore;
        const char* writtenLines;  // nullptr: not written
        const char* writtenLine;
        int sharedLines;
        int sharedLine;
    } cases[] = {
        {0, true, true, "3", "0", "1", 0, 1},        // 0 is written as 0
        {12, false, true, "", "12", "0", 12, 0},
        {7, true, false, "12", "12", "0", 7, 1},     // "Prekliči": this run only, the file as before
        {345, false, true, "7", "34", "0", 34, 0},   // the field takes two digits
    };
    g.PRAZNEVRSTICERACUN = 3;
    g.RACUNCRTA = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        WindowContext context(env_, kProcedure);
        InvoicePrintSettingsWindow window(context, platform::Settings(std::make_shared<platform::IniFile>(ini())));
        EXPECT_EQ(window.emptyLinesField()->text(), QString::fromUtf8(c.shownBefore));
        window.emptyLinesField()->setText(QString::number(c.lines));
        window.lineBox()->setChecked(c.line);
        // Typing changes nothing shared; leaving the field does.
        EXPECT_NE(g.PRAZNEVRSTICERACUN, c.lines == 0 ? 255 : c.lines);
        Q_EMIT window.emptyLinesField()->editingFinished();
        EXPECT_EQ(g.PRAZNEVRSTICERACUN, c.sharedLines);
        c.confirmed ? window.accept() : window.reject();
        EXPECT_EQ(stored(kEmptyLinesKey), c.writtenLines ? std::optional<QString>(QString::fromUtf8(c.writtenLines))
                                                         : std::nullopt);
        EXPECT_EQ(stored(kLineKey), c.writtenLine ? std::optional<QString>(QString::fromUtf8(c.writtenLine))
                                                  : std::nullopt);
        EXPECT_EQ(g.PRAZNEVRSTICERACUN, c.sharedLines);
        EXPECT_EQ(g.RACUNCRTA, c.sharedLine);
        EXPECT_EQ(invoiceprint::PrintSettings::fromGlobals(folder_.path()).prazneVrstice, c.sharedLines);
    }
}

TEST_F(InvoicePrintSettingsTest, AFailedWriteNamesTheFileAndChangesNothing)
{
    shell::Globals& g = shell::globals();
    g.PRAZNEVRSTICERACUN = 2;
    g.RACUNCRTA = 1;
    // A folder where the settings file should be: it cannot be written.
    const QString blocked = folder_.file(QStringLiteral("blocked.ini"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    InvoicePrintSettingsEdit edit(g, platform::Settings(std::make_shared<platform::IniFile>(blocked)));
    // A print that started before keeps what it took.
    const invoiceprint::PrintSettings running = invoiceprint::PrintSettings::fromGlobals(folder_.path());
    edit.setEmptyLines(9);
    edit.setLine(false);
    EXPECT_FALSE(edit.confirm());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown()[0].text.contains(blocked));
    EXPECT_EQ(g.PRAZNEVRSTICERACUN, 2);
    EXPECT_EQ(g.RACUNCRTA, 1);

    InvoicePrintSettingsEdit good(g, platform::Settings(std::make_shared<platform::IniFile>(ini())));
    good.setEmptyLines(5);
    EXPECT_TRUE(good.confirm());
    EXPECT_EQ(running.prazneVrstice, 2);
    EXPECT_EQ(invoiceprint::PrintSettings::fromGlobals(folder_.path()).prazneVrstice, 5);
}

}  // namespace test_invoiceprintsettings
