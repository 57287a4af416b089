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

namespace test_programsettings {

using shell::ProgramSettingsEdit;
using Confirm = ProgramSettingsEdit::Confirm;

class ProgramSettingsTest : public testsupport::WindowTest {
protected:
    ProgramSettingsTest()
    {
        path_ = dir_.filePath(QStringLiteral("kal.ini"));
        writeFile("[SPLOŠNO]\r\nSpodnja vrstica 1=stara noga\r\n");
        shared_.SPODNJAVRSTA1 = QStringLiteral("stara noga");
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
    EXPECT_FALSE(edit.setText(QStringLiteral("SPODNJAVRSTA2"), QStringLiteral("日本")));  // not Windows-1250
    // Nothing reaches the shared globals before the save.
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
    ASSERT_EQ(edit.confirm(), Confirm::Saved);
    for (const auto& c : cases)
        EXPECT_EQ(stored(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.stored)) << c.key;
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("nova noga; #1"));
    EXPECT_EQ(shared_.SKLICSISTEM.text(), QStringLiteral("LK"));
    EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eRACUNI")), QStringLiteral("D:\\Eracuni\\eRACUNI.TPS"));
    EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eTRR")), QStringLiteral("eTRR.TPS"));
    // The closing group waits for the closing.
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("PDF tiskalnik")), std::nullopt);
    EXPECT_TRUE(edit.close());
    EXPECT_EQ(stored(QStringLiteral("IZPISI"), QStringLiteral("SifraKalo")), QStringLiteral("37"));
}

TEST_F(ProgramSettingsTest, RefusedChecksAndFailedSavesLeaveTheFileAndTheSharedValues)
{
    const QByteArray before = bytes();
    {
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("nova"));
        edit.setText(QStringLiteral("PDFDEFAULTIZPIS"), QStringLiteral("1"));
        EXPECT_EQ(edit.confirm(), Confirm::NoPdfPrinter);
        edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("PDF"));
        edit.setText(QStringLiteral("ERACUN"), QStringLiteral("1"));
        EXPECT_EQ(edit.confirm(), Confirm::NoWorkFolder);
        edit.setText(QStringLiteral("POTDOERACUNOV"), QStringLiteral("eracuni"));
        edit.setText(QStringLiteral("FIKSNAOPOMBARACUNA"),
                     QStringLiteral("dve\nvrstici"));  // would break the file's lines
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
        EXPECT_EQ(shared_.ERACUN, 0);
        EXPECT_TRUE(shared_.eRACUNI.isBlank());
    }
    if (geteuid() != 0) {  // the owner of everything writes into any folder
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("nova"));
        const QByteArray now = bytes();
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0500), 0);
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        EXPECT_EQ(bytes(), now);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
    }
}

TEST_F(ProgramSettingsTest, CancelWritesTheClosingGroupOnlyAndTheOldFooterStaysInForce)
{
    bool groupsFollowed = false;
    {
        ProgramSettingsEdit edit(shared_, settings());
        edit.sharedChanged = [&](const QString& name) {
            groupsFollowed |= name == QStringLiteral("PodgrupaDobavitelj");
        };
        edit.setText(QStringLiteral("OSNOVNAENOTA"), QStringLiteral("3"));
        EXPECT_TRUE(edit.accepted(QStringLiteral("OSNOVNAENOTA")));  // written at once
        EXPECT_EQ(shared_.OSNOVNAENOTA, 3);
        EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QStringLiteral("3"));
        edit.setText(QStringLiteral("PodgrupaDobavitelj"), QStringLiteral("1"));
        EXPECT_TRUE(edit.accepted(QStringLiteral("PodgrupaDobavitelj")));
        EXPECT_TRUE(groupsFollowed);
        edit.setText(QStringLiteral("PDFDEFAULTIZPIS"), QStringLiteral("1"));
        edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("Microsoft Print to PDF"));
        edit.setText(QStringLiteral("KALOSIFRA"), QStringLiteral("38"));
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("napol natipkano"));
        EXPECT_EQ(shared_.KALOSIFRA, 37);  // not before the closing
        EXPECT_TRUE(edit.close());           // "PREKLIČI"
    }
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("Izpis na PDF tiskalnik")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("PDF tiskalnik")), QStringLiteral("Microsoft Print to PDF"));
    EXPECT_EQ(stored(QStringLiteral("IZPISI"), QStringLiteral("SifraKalo")), QStringLiteral("38"));
    EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("Spodnja vrstica 1")), QStringLiteral("stara noga"));
    EXPECT_EQ(shared_.KALOSIFRA, 38);
    EXPECT_EQ(shared_.PDFDEFAULTIZPIS, 1);
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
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
        EXPECT_EQ(shell::joinSettingsPath(QString::fromUtf8(c.folder), QStringLiteral("eRACUNI.TPS")),
                  QString::fromUtf8(c.name));
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("POTDOERACUNOV"), QString::fromUtf8(c.folder));
        ASSERT_EQ(edit.confirm(), Confirm::Saved);
        EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eRACUNI")), QString::fromUtf8(c.name));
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
            EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" SAMO OPOZORILO"));
        }
    }
    ProgramSettingsEdit edit(shared_, settings());
    edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("PDF"));
    messages_.clear();
    edit.choosePdfPrinter(nullptr);  // cancelled
    EXPECT_EQ(edit.values().PDFTISKALNIK.text(), QStringLiteral("PDF"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
}

TEST_F(ProgramSettingsTest, KindOnlyUnderAnotherMarkOpensThePicker)
{
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                      {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                      {u"VRSTAPROMETA", std::int64_t{45}},
                      {u"OPISPROMETA", QStringLiteral("Nabava")}});
    add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                      {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                      {u"VRSTAPROMETA", std::int64_t{46}},
                      {u"OPISPROMETA", QStringLiteral("Lastna proizvodnja")}});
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
        edit.setText(QStringLiteral("VRSTAPROMETALP"), QString::fromUtf8(c.typed));
        bool stands = false;
        edit.codeAccepted(context_, QStringLiteral("VRSTAPROMETALP"), [&](bool ok) { stands = ok; });
        EXPECT_TRUE(stands) << c.typed;
        EXPECT_EQ(calls, c.pickerCalls) << c.typed;
        EXPECT_EQ(edit.text(QStringLiteral("VRSTAPROMETALP")), QString::fromUtf8(c.standing));
    }
    EXPECT_EQ(edit.codeName(context_, QStringLiteral("VRSTAPROMETALP")), QStringLiteral("Lastna proizvodnja"));
    windows = saved;
}

// The main warehouse is chosen by its name and written at once; a name no warehouse
// starts with leaves it.
TEST_F(ProgramSettingsTest, MainWarehouseChosenByNameAndTheInvoiceNotesLinesShown)
{
    add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")}});
    add(u"SFENOTE", {{u"ENOTA", std::int64_t{4}}, {u"NAZIV", QStringLiteral("Trgovina Koper")}});
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{51}},
                      {u"SIFRAOPOMBE", std::int64_t{3}},
                      {u"VRSTICA1", QStringLiteral("Prva")},
                      {u"VRSTICA2", QStringLiteral("Druga")},
                      {u"VRSTICA3", QStringLiteral("Tretja")}});
    ProgramSettingsEdit edit(shared_, settings());
    const struct {
        const char* typed;
        bool found;
        const char* standing;
    } cases[] = {{"trg", true, "4"}, {"Zaloga", false, "4"}, {"", false, "4"}, {"glavno", true, "1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(edit.typeWarehouseName(context_, QString::fromUtf8(c.typed)), c.found) << c.typed;
        EXPECT_EQ(edit.text(QStringLiteral("OSNOVNAENOTA")), QString::fromUtf8(c.standing)) << c.typed;
    }
    EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QStringLiteral("1"));
    edit.setText(QStringLiteral("SIFRAOPOMBENARACUNIH"), QStringLiteral("3"));
    EXPECT_EQ(edit.invoiceNoteLines(context_), (QStringList{"Prva", "Druga", "Tretja"}));
    edit.setText(QStringLiteral("SIFRAOPOMBENARACUNIH"), QStringLiteral("9"));
    EXPECT_TRUE(edit.invoiceNoteLines(context_).isEmpty());
}

}  // namespace test_programsettings
