// The program settings window without its widgets: which keys each of its moments
// writes and in what form, the checks of " POTRDI " that leave the file as it was, a
// cancel that writes the closing group only, the e-invoice file names, the PDF
// printer's warning and the code pickers.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/config/inifile.h"
#include "platform/services/messages.h"
#include "shell/programsettings.h"
#include "support/windowtest.h"

namespace {

using namespace Qt::Literals::StringLiterals;
using shell::ProgramSettingsEdit;
using Confirm = ProgramSettingsEdit::Confirm;

class ProgramSettingsTest : public testsupport::WindowTest {
protected:
    ProgramSettingsTest()
    {
        path_ = dir_.filePath(u"kal.ini"_s);
        writeFile("[SPLOŠNO]\r\nSpodnja vrstica 1=stara noga\r\n");
        shared_.SPODNJAVRSTA1 = u"stara noga"_s;
        shared_.OSNOVNAENOTA = 1;
        shared_.KALOSIFRA = 37;
    }

    void writeFile(const QByteArray& bytes)
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    platform::Settings settings() const { return platform::Settings(platform::sharedIniFile(path_)); }
    std::optional<QString> stored(const QString& section, const QString& key) const
    {
        return settings().value(section, key);
    }

    QTemporaryDir dir_;
    QString path_;
    shell::Globals shared_;
    platform::ScriptedMessageService messages_;
};

TEST_F(ProgramSettingsTest, ConfirmWritesEveryKeyOfItsGroupInItsForm)
{
    ProgramSettingsEdit edit(shared_, settings());
    const struct {
        const char* name;
        const char* typed;
        const char* section;
        const char* key;
        const char* stored;
    } cases[] = {
        {"VRSTAIZPISARACUNA", "P", "SPLOŠNO", "Vrsta izpisa racuna", "P"},
        {"PARTNERJINORKAL", "D", "SPLOŠNO", "PartnerjiFIN", "D"},
        {"DOVOLJENOSPREMINJANJE", "1", "SPLOŠNO", "Popravki", "1"},
        {"VALUTAKAPITALA", "SIT", "SPLOŠNO", "Valuta kapitala", "SIT"},
        {"STAROSTRACUNA", "15", "SPLOŠNO", "StarostRacuna", "15"},
        {"POPUSTZAGOTOVINO", "2,5", "SPLOŠNO", "PopustZaGotovino", "2.50"},
        {"SPODNJAVRSTA1", "nova noga; #1", "SPLOŠNO", "Spodnja vrstica 1", "nova noga; #1"},
        {"VRSTAPRODAJEVP", "V", "PRODAJAVP", "VrstaProdajeVP", "V"},
        {"VRSTAPROMERACUNVP", "52", "PRODAJAVP", "VrstaPromeRacunVP", "52"},
        {"PREDOGLEDRACUNA", "1", "IZPISI", "PredogledRacuna", "1"},
        {"SIFRAOPOMBENARACUNIH", "4", "IZPISI", "SifraOpombeNaRacunih", "4"},
        {"SKLICSISTEM", "LK", "Eracuni", "SklicSistem", "LK"},
        {"ERACUN", "1", "Eracuni", "Uporaba", "1"},
        {"POTDOERACUNOV", "D:\\Eracuni\\", "Eracuni", "PotDoEracunov", "D:\\Eracuni\\"},
        {"GLNKODA", "1", "Eracuni", "GLNkoda", "1"},
        {"ZZIBIC", "HDELSI22", "Global", "ZZIBIC", "HDELSI22"},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(edit.setText(QString::fromUtf8(c.name), QString::fromUtf8(c.typed))) << c.name;
    EXPECT_FALSE(edit.setText(u"SPODNJAVRSTA2"_s, u"日本"_s));  // not Windows-1250
    // Nothing reaches the shared globals before the save.
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), u"stara noga"_s);
    ASSERT_EQ(edit.confirm(), Confirm::Saved);
    for (const auto& c : cases)
        EXPECT_EQ(stored(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.stored)) << c.key;
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), u"nova noga; #1"_s);
    EXPECT_EQ(shared_.SKLICSISTEM.text(), u"LK"_s);
    EXPECT_EQ(stored(u"Eracuni"_s, u"eRACUNI"_s), u"D:\\Eracuni\\eRACUNI.TPS"_s);
    EXPECT_EQ(stored(u"Eracuni"_s, u"eTRR"_s), u"eTRR.TPS"_s);
    // The closing group waits for the closing.
    EXPECT_EQ(stored(u"PDF"_s, u"PDF tiskalnik"_s), std::nullopt);
    EXPECT_TRUE(edit.close());
    EXPECT_EQ(stored(u"IZPISI"_s, u"SifraKalo"_s), u"37"_s);
}

TEST_F(ProgramSettingsTest, RefusedChecksAndFailedSavesLeaveTheFileAndTheSharedValues)
{
    const QByteArray before = bytes();
    {
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(u"SPODNJAVRSTA1"_s, u"nova"_s);
        edit.setText(u"PDFDEFAULTIZPIS"_s, u"1"_s);
        EXPECT_EQ(edit.confirm(), Confirm::NoPdfPrinter);
        edit.setText(u"PDFTISKALNIK"_s, u"PDF"_s);
        edit.setText(u"ERACUN"_s, u"1"_s);
        EXPECT_EQ(edit.confirm(), Confirm::NoWorkFolder);
        edit.setText(u"POTDOERACUNOV"_s, u"eracuni"_s);
        edit.setText(u"FIKSNAOPOMBARACUNA"_s, u"dve\nvrstici"_s);  // would break the file's lines
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), u"stara noga"_s);
        EXPECT_EQ(shared_.ERACUN, 0);
        EXPECT_TRUE(shared_.eRACUNI.isBlank());
    }
    if (geteuid() != 0) {  // the owner of everything writes into any folder
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(u"SPODNJAVRSTA1"_s, u"nova"_s);
        const QByteArray now = bytes();
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0500), 0);
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        EXPECT_EQ(bytes(), now);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), u"stara noga"_s);
    }
}

TEST_F(ProgramSettingsTest, CancelWritesTheClosingGroupOnlyAndTheOldFooterStaysInForce)
{
    bool groupsFollowed = false;
    {
        ProgramSettingsEdit edit(shared_, settings());
        edit.sharedChanged = [&](const QString& name) { groupsFollowed |= name == u"PodgrupaDobavitelj"_s; };
        edit.setText(u"OSNOVNAENOTA"_s, u"3"_s);
        EXPECT_TRUE(edit.accepted(u"OSNOVNAENOTA"_s));  // written at once
        EXPECT_EQ(shared_.OSNOVNAENOTA, 3);
        EXPECT_EQ(stored(u"SPLOŠNO"_s, u"OsnovnoSkladisce"_s), u"3"_s);
        edit.setText(u"PodgrupaDobavitelj"_s, u"1"_s);
        EXPECT_TRUE(edit.accepted(u"PodgrupaDobavitelj"_s));
        EXPECT_TRUE(groupsFollowed);
        edit.setText(u"PDFDEFAULTIZPIS"_s, u"1"_s);
        edit.setText(u"PDFTISKALNIK"_s, u"Microsoft Print to PDF"_s);
        edit.setText(u"KALOSIFRA"_s, u"38"_s);
        edit.setText(u"SPODNJAVRSTA1"_s, u"napol natipkano"_s);
        EXPECT_EQ(shared_.KALOSIFRA, 37);  // not before the closing
        EXPECT_TRUE(edit.close());           // "PREKLIČI"
    }
    EXPECT_EQ(stored(u"PDF"_s, u"Izpis na PDF tiskalnik"_s), u"1"_s);
    EXPECT_EQ(stored(u"PDF"_s, u"PDF tiskalnik"_s), u"Microsoft Print to PDF"_s);
    EXPECT_EQ(stored(u"IZPISI"_s, u"SifraKalo"_s), u"38"_s);
    EXPECT_EQ(stored(u"SPLOŠNO"_s, u"Spodnja vrstica 1"_s), u"stara noga"_s);
    EXPECT_EQ(shared_.KALOSIFRA, 38);
    EXPECT_EQ(shared_.PDFDEFAULTIZPIS, 1);
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), u"stara noga"_s);
}

TEST_F(ProgramSettingsTest, WorkFileNamesJoinTheFolderWithOneSeparator)
{
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {{"eracuni", "eracuni\\eRACUNI.TPS"},
                 {"eracuni/", "eracuni/eRACUNI.TPS"},
                 {"EDI\\", "EDI\\eRACUNI.TPS"},
                 {"/srv/edi", "/srv/edi/eRACUNI.TPS"}};
    for (const auto& c : cases) {
        EXPECT_EQ(shell::joinSettingsPath(QString::fromUtf8(c.folder), u"eRACUNI.TPS"_s), QString::fromUtf8(c.name));
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(u"POTDOERACUNOV"_s, QString::fromUtf8(c.folder));
        ASSERT_EQ(edit.confirm(), Confirm::Saved);
        EXPECT_EQ(stored(u"Eracuni"_s, u"eRACUNI"_s), QString::fromUtf8(c.name));
        EXPECT_EQ(shared_.eRACUNI.text(), QString::fromUtf8(c.name));
    }
}

TEST_F(ProgramSettingsTest, PrinterWithoutPdfInItsNameInAnyCaseIsWarnedAbout)
{
    const struct {
        const char* printer;
        bool warned;
    } cases[] = {{"PDF", false}, {"Pdf", false}, {"izpis pdf", false}, {"HP LaserJet", true}};
    for (const auto& c : cases) {
        ProgramSettingsEdit edit(shared_, settings());
        messages_.clear();
        messages_.answerPrinter(platform::PrinterChoice{.printerName = QString::fromUtf8(c.printer)});
        edit.choosePdfPrinter(nullptr);
        EXPECT_EQ(edit.values().PDFTISKALNIK.text(), QString::fromUtf8(c.printer));
        ASSERT_EQ(messages_.shown().size(), c.warned ? 1u : 0u) << c.printer;
        if (c.warned) {
            EXPECT_EQ(messages_.shown()[0].title, u" SAMO OPOZORILO"_s);
        }
    }
    ProgramSettingsEdit edit(shared_, settings());
    edit.setText(u"PDFTISKALNIK"_s, u"PDF"_s);
    messages_.clear();
    edit.choosePdfPrinter(nullptr);  // cancelled
    EXPECT_EQ(edit.values().PDFTISKALNIK.text(), u"PDF"_s);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, u" OPOZORILO"_s);
}

TEST_F(ProgramSettingsTest, KindOnlyUnderAnotherMarkOpensThePicker)
{
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", u"V"_s}, {u"OZNAKADOKUMENTA", u"N"_s}, {u"VRSTAPROMETA", std::int64_t{45}},
                      {u"OPISPROMETA", u"Nabava"_s}});
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", u"V"_s}, {u"OZNAKADOKUMENTA", u"I"_s}, {u"VRSTAPROMETA", std::int64_t{46}},
                      {u"OPISPROMETA", u"Lastna proizvodnja"_s}});
    int calls = 0;
    auto& windows = shell::programSettingsWindows();
    const auto saved = windows;
    windows.kindPicker = [&](platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done) {
        ++calls;
        EXPECT_EQ(request, platform::ui::Request::Select);
        context.data().file(u"SFVRPROM")->record().setInteger(u"VRSTAPROMETA", 46);
        done(platform::ui::Response::Completed);
    };
    ProgramSettingsEdit edit(shared_, settings());
    const struct {
        const char* typed;
        int pickerCalls;
        const char* standing;
    } cases[] = {{"0", 0, "0"}, {"46", 0, "46"}, {"45", 1, "46"}};
    for (const auto& c : cases) {
        calls = 0;
        edit.setText(u"VRSTAPROMETALP"_s, QString::fromUtf8(c.typed));
        bool stands = false;
        edit.codeAccepted(context_, u"VRSTAPROMETALP"_s, [&](bool ok) { stands = ok; });
        EXPECT_TRUE(stands) << c.typed;
        EXPECT_EQ(calls, c.pickerCalls) << c.typed;
        EXPECT_EQ(edit.text(u"VRSTAPROMETALP"_s), QString::fromUtf8(c.standing));
    }
    EXPECT_EQ(edit.codeName(context_, u"VRSTAPROMETALP"_s), u"Lastna proizvodnja"_s);
    windows = saved;
}

}  // namespace
