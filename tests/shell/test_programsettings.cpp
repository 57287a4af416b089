// The program settings window without its widgets: which keys each of its moments
// writes and in what form, the checks of " POTRDI " that leave the file as it was, a
// cancel that writes the closing group only, the e-invoice file names, the PDF
// printer's warning (and the program's own PDF writer), the code pickers, and the
// window: its notes, the main warehouse's keys, its pictures and its fit in the workspace.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/config/inifile.h"
#include "platform/services/messages.h"
#include "platform/ui/list.h"
#include "shell/handover.h"
#include "shell/programsettings.h"
#include "support/windowtest.h"

namespace test_programsettings {

using shell::ProgramSettingsEdit;
using Confirm = ProgramSettingsEdit::Confirm;

// Gives each test its own kal.ini in a temporary folder and its own set of shared values. Tests
// make an edit object from the two, act on it, and then look at the file and at shared_
// separately, because a setting can reach one without the other.
class ProgramSettingsTest : public testsupport::WindowTest {
protected:
    ProgramSettingsTest()
    {
        path_ = dir_.filePath(QStringLiteral("kal.ini"));
        // The footer text stands both in the file and in shared_ at the start, so a later check
        // can tell which of the two a step has changed.
        writeFile("[SPLOŠNO]\r\nSpodnja vrstica 1=stara noga\r\n");
        shared_.SPODNJAVRSTA1 = QStringLiteral("stara noga");
        // These two values stand in memory alone. If their keys turn up in the file, the settings
        // code wrote them.
        shared_.OSNOVNAENOTA = 1;
        shared_.KALOSIFRA = 37;
    }

    void writeFile(const QByteArray& bytes)
    {
        // Opening for writing empties the file first, so the bytes given become its whole content.
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The raw content, for comparing before and after: it shows a changed line or line ending that
    // reading single values would miss. A file that cannot be opened gives an empty array.
    QByteArray bytes() const
    {
        QFile f(path_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    platform::Settings settings() const { return platform::Settings(platform::sharedIniFile(path_)); }
    // A key that is not in the file gives nullopt, which differs from a key with an empty value;
    // the tests use this to show that something has not been written yet.
    std::optional<QString> stored(const QString& section, const QString& key) const
    {
        return settings().value(section, key);
    }

    QTemporaryDir dir_;
    QString path_;
    shell::Globals shared_;
    platform::ScriptedMessageService messages_;
};

// Types a value into each listed setting, confirms once, and reads the keys back from the file.
// Then it closes the edit to show that one more group of keys is written at that point.
TEST_F(ProgramSettingsTest, ConfirmWritesEveryKeyOfItsGroupInItsForm)
{
    ProgramSettingsEdit edit(shared_, settings());
    // Each row gives the setting, the text typed, and the section, key and form expected in the
    // file. The form can differ from the typing: a discount typed as "2,5" is stored as "2.50".
    // The footer "nova noga; #1" must come back whole, not cut at the ';' or the '#'.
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
    // An ASSERT, because none of the checks on stored values below means anything unless the save
    // succeeded.
    ASSERT_EQ(edit.confirm(), Confirm::Saved);
    for (const auto& c : cases)
        EXPECT_EQ(stored(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.stored)) << c.key;
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("nova noga; #1"));
    EXPECT_EQ(shared_.SKLICSISTEM.text(), QStringLiteral("LK"));
    // The name is built from the folder typed above. That folder already ends in a backslash, so
    // none is added; the name under eTRR is stored without a folder.
    EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eRACUNI")), QStringLiteral("D:\\Eracuni\\eRACUNI.TPS"));
    EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eTRR")), QStringLiteral("eTRR.TPS"));
    // The closing group waits for the closing.
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("PDF tiskalnik")), std::nullopt);
    EXPECT_TRUE(edit.close());
    // The value 37 was never typed: it comes from shared_, so closing writes its keys whether or
    // not they were changed.
    EXPECT_EQ(stored(QStringLiteral("IZPISI"), QStringLiteral("SifraKalo")), QStringLiteral("37"));
}

// Leads one edit through the refusals in turn, mending the cause of each to reach the next, and
// then makes the write itself fail. After each part the file must be the same byte for byte and
// the shared values unchanged.
TEST_F(ProgramSettingsTest, RefusedChecksAndFailedSavesLeaveTheFileAndTheSharedValues)
{
    const QByteArray before = bytes();
    {
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("nova"));
        // Printing to PDF is switched on while no printer is named, which is the first check to
        // refuse.
        edit.setText(QStringLiteral("PDFDEFAULTIZPIS"), QStringLiteral("1"));
        EXPECT_EQ(edit.confirm(), Confirm::NoPdfPrinter);
        // A printer name lifts the first refusal; switching e-invoices on without a folder brings
        // the second.
        edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("PDF"));
        edit.setText(QStringLiteral("ERACUN"), QStringLiteral("1"));
        EXPECT_EQ(edit.confirm(), Confirm::NoWorkFolder);
        edit.setText(QStringLiteral("POTDOERACUNOV"), QStringLiteral("eracuni"));
        edit.setText(QStringLiteral("FIKSNAOPOMBARACUNA"),
                     QStringLiteral("dve\nvrstici"));  // would break the file's lines
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        // The new footer was valid by itself, yet it is not in the file: one value that cannot be
        // written holds back the whole save.
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
        EXPECT_EQ(shared_.ERACUN, 0);
        // The work file name that would follow from "eracuni" is not shared either, since it takes
        // effect with a successful save and not with the typing.
        EXPECT_TRUE(shared_.eRACUNI.isBlank());
    }
    if (geteuid() != 0) {  // the owner of everything writes into any folder
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("nova"));
        // Read again just before the attempt, so the comparison covers this part alone.
        const QByteArray now = bytes();
        // Takes the write permission from the folder and leaves kal.ini as it is: no file can be
        // created, renamed or replaced there while this holds.
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0500), 0);
        EXPECT_EQ(edit.confirm(), Confirm::NotWritten);
        // Given back before the checks, so that the temporary folder can be emptied and removed at
        // the end of the test.
        chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        EXPECT_EQ(bytes(), now);
        EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
    }
}

// Shows the three moments at which a setting takes effect: on leaving the field, on closing, and
// on confirming. The last does not happen here, so the footer typed is dropped while the others
// stay.
TEST_F(ProgramSettingsTest, CancelWritesTheClosingGroupOnlyAndTheOldFooterStaysInForce)
{
    // Declared outside the block because the callback below holds a reference to it for as long as
    // the edit lives.
    bool groupsFollowed = false;
    {
        ProgramSettingsEdit edit(shared_, settings());
        // Called with the name of a setting whose shared value has changed. The flag is or-ed, so
        // a later call for another setting does not clear it.
        edit.sharedChanged = [&](const QString& name) {
            groupsFollowed |= name == QStringLiteral("PodgrupaDobavitelj");
        };
        // Typing alone changes just the edit. accepted() is the step that follows on leaving the
        // field, and for this setting it puts 3 into the shared value and into the file.
        edit.setText(QStringLiteral("OSNOVNAENOTA"), QStringLiteral("3"));
        EXPECT_TRUE(edit.accepted(QStringLiteral("OSNOVNAENOTA")));  // written at once
        EXPECT_EQ(shared_.OSNOVNAENOTA, 3);
        EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QStringLiteral("3"));
        edit.setText(QStringLiteral("PodgrupaDobavitelj"), QStringLiteral("1"));
        EXPECT_TRUE(edit.accepted(QStringLiteral("PodgrupaDobavitelj")));
        EXPECT_TRUE(groupsFollowed);
        // Neither these two nor the code below is accepted or confirmed; they belong to the group
        // that is written at closing.
        edit.setText(QStringLiteral("PDFDEFAULTIZPIS"), QStringLiteral("1"));
        edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("Microsoft Print to PDF"));
        edit.setText(QStringLiteral("KALOSIFRA"), QStringLiteral("38"));
        // Belongs to the group of the confirmation. With no confirm() before close(), this text
        // must reach neither the file nor the shared values.
        edit.setText(QStringLiteral("SPODNJAVRSTA1"), QStringLiteral("napol natipkano"));
        EXPECT_EQ(shared_.KALOSIFRA, 37);  // not before the closing
        EXPECT_TRUE(edit.close());           // "PREKLIČI"
    }
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("Izpis na PDF tiskalnik")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("PDF tiskalnik")), QStringLiteral("Microsoft Print to PDF"));
    EXPECT_EQ(stored(QStringLiteral("IZPISI"), QStringLiteral("SifraKalo")), QStringLiteral("38"));
    EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("Spodnja vrstica 1")), QStringLiteral("stara noga"));
    // The same value was still 37 before close(), so the closing is what shares it.
    EXPECT_EQ(shared_.KALOSIFRA, 38);
    EXPECT_EQ(shared_.PDFDEFAULTIZPIS, 1);
    EXPECT_EQ(shared_.SPODNJAVRSTA1.text(), QStringLiteral("stara noga"));
}

// Checks the joining by itself and then through a whole save, which must give the same name in the
// file and in the shared value.
TEST_F(ProgramSettingsTest, WorkFileNamesJoinTheFolderWithOneSeparator)
{
    // An ending separator is not doubled. Otherwise the one the folder already uses is added, so
    // "/srv/edi" gets a slash, and a folder with none, such as "eracuni", gets a backslash.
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
        // A new edit for each folder, made from shared_ as the round before left it; the name must
        // be replaced then and not joined to the old one.
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("POTDOERACUNOV"), QString::fromUtf8(c.folder));
        ASSERT_EQ(edit.confirm(), Confirm::Saved);
        EXPECT_EQ(stored(QStringLiteral("Eracuni"), QStringLiteral("eRACUNI")), QString::fromUtf8(c.name));
        EXPECT_EQ(shared_.eRACUNI.text(), QString::fromUtf8(c.name));
    }
}

// The printer name is searched for "PDF" in capitals, at any place in it: "Tiskalnik PDF" passes,
// while "Pdf" and "izpis pdf" are warned about.
TEST_F(ProgramSettingsTest, PrinterWithoutPdfInCapitalsInItsNameIsWarnedAbout)
{
    const struct {
        const char* printer;
        bool warned;
    } cases[] = {{"PDF", false},         {"Tiskalnik PDF", false}, {"Pdf", true},
                 {"izpis pdf", true},    {"HP LaserJet", true}};
    for (const auto& c : cases) {
        ProgramSettingsEdit edit(shared_, settings());
        // Cleared in each round, so that the count below is that of this choice alone.
        messages_.clear();
        messages_.answerPrinter(platform::PrinterChoice{.printerName = QString::fromUtf8(c.printer)});
        edit.choosePdfPrinter(nullptr);
        // The chosen printer is taken over in each case; the warning does not refuse it.
        EXPECT_EQ(edit.values().PDFTISKALNIK.text(), QString::fromUtf8(c.printer));
        ASSERT_EQ(messages_.shown().size(), c.warned ? 1u : 0u) << c.printer;
        if (c.warned) {
            EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" SAMO OPOZORILO"));
        }
    }
    ProgramSettingsEdit edit(shared_, settings());
    edit.setText(QStringLiteral("PDFTISKALNIK"), QStringLiteral("PDF"));
    // No answer is prepared for the next call, which then counts as a cancelled dialog. The
    // printer named before stays, and a warning with another title appears.
    messages_.clear();
    edit.choosePdfPrinter(nullptr);  // cancelled
    EXPECT_EQ(edit.values().PDFTISKALNIK.text(), QStringLiteral("PDF"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" OPOZORILO"));
}

// Kinds 45 and 46 both exist for the sale kind V, but 45 stands under the mark N and 46 under I.
// The setting takes the kinds of the mark I, so a typed 45 is not accepted although there is a
// record for it.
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
    // The pickers are kept in a table shared by the whole program. It is copied here and put back
    // at the end, so other tests do not meet the lambda, which refers to locals of this one.
    const auto saved = windows;
    windows.kindPicker = [&](platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done) {
        ++calls;
        EXPECT_EQ(request, platform::ui::Request::Select);
        // A kind typed that is no issue kind: the list opens near it, on the next kind.
        EXPECT_TRUE(context.values.value(platform::ui::kPickerOpensOnCallersRecord).toBool());
        // The record already stands on 46, the next kind that fits after the typed 45, before
        // anything has been picked.
        EXPECT_EQ(context.data().file(u"SFVRPROM")->record().integer(u"VRSTAPROMETA"), 46);
        context.data().file(u"SFVRPROM")->record().setInteger(u"VRSTAPROMETA", 46);
        // Reports the pick at once, inside the call, so the outcome is known as soon as
        // codeAccepted() returns.
        done(platform::ui::Response::Completed);
    };
    ProgramSettingsEdit edit(shared_, settings());
    const struct {
        const char* typed;
        int pickerCalls;
        // The text expected in the setting afterwards. "0" means no kind and is let through
        // without a lookup, "46" is found directly, and "45" opens the picker, whose 46 takes its
        // place.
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
        // The mark for the picker is taken out of the context again; left there, it would steer
        // the next picker opened from this window.
        EXPECT_FALSE(context_.values.contains(platform::ui::kPickerOpensOnCallersRecord));
    }
    // The name shown beside the code comes from the record of the kind now standing, 46, and not
    // from the one typed.
    EXPECT_EQ(edit.codeName(context_, QStringLiteral("VRSTAPROMETALP")), QStringLiteral("Lastna proizvodnja"));
    windows = saved;
}

// The invoice note's picker lists the notes of the invoice kind (51 while none is set):
// the notes list takes its kind from the calling window, so it is given there.
TEST_F(ProgramSettingsTest, TheInvoiceNotePickerIsGivenTheInvoiceKind)
{
    auto& windows = shell::programSettingsWindows();
    const auto saved = windows;
    // Collects the kind that stands in the calling window's values at each opening of the picker,
    // in order of the calls.
    std::vector<unsigned> kinds;
    windows.notePicker = [&](platform::ui::WindowContext& context, platform::ui::Request,
                             platform::ui::Continuation done) {
        kinds.push_back(context.values.value(shell::handover::VrstaPrometa).toUInt());
        // Cancelling leaves the setting without a pick, so the second way of opening in each round
        // starts from the same state.
        done(platform::ui::Response::Cancelled);
    };
    for (const std::uint16_t invoiceKind : {std::uint16_t{0}, std::uint16_t{53}}) {
        // Set before the edit is made, because the edit takes its starting values from the shared
        // ones.
        shared_.VRSTAPROMERACUNVP = invoiceKind;
        ProgramSettingsEdit edit(shared_, settings());
        edit.setText(QStringLiteral("SIFRAOPOMBENARACUNIH"), QStringLiteral("7"));  // no such note
        // Note 7 does not exist, so accepting it opens the picker; the next line opens it a second
        // time, as the button does.
        edit.codeAccepted(context_, QStringLiteral("SIFRAOPOMBENARACUNIH"), [](bool) {});
        edit.pickCode(context_, QStringLiteral("SIFRAOPOMBENARACUNIH"), [](bool) {});
    }
    // Two openings in each round: with kind 0 both get 51, with kind 53 both get 53.
    EXPECT_EQ(kinds, (std::vector<unsigned>{51, 51, 53, 53}));
    windows = saved;
}

// The main warehouse is chosen by its name and written at once; a name no warehouse
// starts with leaves it.
TEST_F(ProgramSettingsTest, MainWarehouseChosenByNameAndTheInvoiceNotesLinesShown)
{
    add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Glavno skladišče")}});
    add(u"SFENOTE", {{u"ENOTA", std::int64_t{4}}, {u"NAZIV", QStringLiteral("Trgovina Koper")}});
    // The note is stored under kind 51, which is the invoice kind used here because shared_ sets
    // none.
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{51}},
                      {u"SIFRAOPOMBE", std::int64_t{3}},
                      {u"VRSTICA1", QStringLiteral("Prva")},
                      {u"VRSTICA2", QStringLiteral("Druga")},
                      {u"VRSTICA3", QStringLiteral("Tretja")}});
    ProgramSettingsEdit edit(shared_, settings());
    // The beginning of a name is enough and capitals do not matter: "trg" finds "Trgovina Koper"
    // and sets 4. "Zaloga" and a blank find nothing, so the 4 stays until "glavno" sets 1.
    const struct {
        const char* typed;
        bool found;
        const char* standing;
    } cases[] = {{"trg", true, "4"}, {"Zaloga", false, "4"}, {"", false, "4"}, {"glavno", true, "1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(edit.typeWarehouseName(context_, QString::fromUtf8(c.typed)), c.found) << c.typed;
        EXPECT_EQ(edit.text(QStringLiteral("OSNOVNAENOTA")), QString::fromUtf8(c.standing)) << c.typed;
    }
    // Stands in the file although the edit was neither confirmed nor closed.
    EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QStringLiteral("1"));
    edit.setText(QStringLiteral("SIFRAOPOMBENARACUNIH"), QStringLiteral("3"));
    EXPECT_EQ(edit.invoiceNoteLines(context_), (QStringList{"Prva", "Druga", "Tretja"}));
    edit.setText(QStringLiteral("SIFRAOPOMBENARACUNIH"), QStringLiteral("9"));
    // A code with no note gives no lines, so those of note 3 do not stay beside the 9.
    EXPECT_TRUE(edit.invoiceNoteLines(context_).isEmpty());
}

// A file chosen without a printer name is stored under a fixed name that stands for the program's
// own PDF writer. The test follows that name through the dialog, a cancel, the save and the
// closing.
TEST_F(ProgramSettingsTest, ThePdfFileEntryOfThePrinterDialogIsTheProgramsOwnWriter)
{
    ProgramSettingsEdit edit(shared_, settings());
    // Switched on so that confirm() would refuse an empty printer; the save below shows that the
    // own writer counts as one.
    edit.setText(QStringLiteral("PDFDEFAULTIZPIS"), QStringLiteral("1"));
    // The dialog's "print to file (PDF)": no printer name, a file.
    messages_.answerPrinter(platform::PrinterChoice{.printerName = {}, .outputFile = QStringLiteral("/tmp/izpis.pdf")});
    edit.choosePdfPrinter(nullptr);
    EXPECT_EQ(edit.values().PDFTISKALNIK.text(), ProgramSettingsEdit::kOwnPdfWriter);
    EXPECT_TRUE(messages_.shown().empty());  // a PDF printer: no warning
    // Offered again, the dialog is not asked for a printer of that name.
    messages_.answerPrinter(std::nullopt);
    edit.choosePdfPrinter(nullptr);
    ASSERT_EQ(messages_.printerRequests().size(), 2u);
    // The stored name is not that of an installed printer, so the request to the dialog leaves the
    // printer empty.
    EXPECT_TRUE(messages_.printerRequests().back().printerName.isEmpty());
    // The second dialog was cancelled, and the writer chosen first is kept.
    EXPECT_EQ(edit.values().PDFTISKALNIK.text(), ProgramSettingsEdit::kOwnPdfWriter);
    // " POTRDI " takes it; closing shares it with the prints.
    EXPECT_EQ(edit.confirm(), Confirm::Saved);
    EXPECT_TRUE(edit.close());
    EXPECT_EQ(stored(QStringLiteral("PDF"), QStringLiteral("PDF tiskalnik")), ProgramSettingsEdit::kOwnPdfWriter);
    EXPECT_EQ(shared_.PDFTISKALNIK.text(), ProgramSettingsEdit::kOwnPdfWriter);
    EXPECT_EQ(shared_.PDFDEFAULTIZPIS, 1);
}

// --- the window -------------------------------------------------------------------------

class ProgramSettingsWindowTest : public ProgramSettingsTest {
protected:
    // The window works on the program's globals and on context_, not on shared_, so both are
    // prepared here. The warehouses are added out of the order of their names, which lets a test
    // see that the window sorts them.
    ProgramSettingsWindowTest()
    {
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{4}}, {u"NAZIV", QStringLiteral("Trgovina Koper")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Skladišče Maribor")}});
        shell::globals().OSNOVNAENOTA = 1;
        // Points the window at the temporary kal.ini, so what it writes can be read back with
        // stored().
        context_.settings = settings();
    }
    ~ProgramSettingsWindowTest() override { shell::globals() = saved_; }

    // The window as the frame shows it: an MDI child of a workspace of `space`.
    QWidget* open(QMdiArea& area, QSize space)
    {
        // The workspace gets its size and is shown before the window is made, since the window has
        // to fit into it.
        area.resize(space);
        area.show();
        QWidget* content = shell::startNastavitvePrograma(context_);
        if (!content)
            return nullptr;
        // The workspace wraps the content in a subwindow. That is why the tests close
        // window->parentWidget() and not the content itself.
        QMdiSubWindow* child = area.addSubWindow(content);
        // Closing then deletes the subwindow together with its content; pointers into the window
        // must not be used after that.
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        // A few rounds of events let the layout, the showing and the first focus settle before
        // positions are measured.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return content;
    }
    // Finds the field for the warehouse name by its tip. Returns nullptr when no field carries
    // that tip.
    static QLineEdit* nameEntry(QWidget& window)
    {
        for (QLineEdit* e : window.findChildren<QLineEdit*>())
            if (e->toolTip() == QStringLiteral("Use Up, Down, AltDown Arrows"))
                return e;
        return nullptr;
    }
    // Sends the key straight to the widget whether or not it has the focus. Queued events are not
    // run here; callers do that when they need the result.
    static void press(QWidget& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&w, &event);
    }

    // Copied when the member is built, before the constructor body sets the warehouse, so the
    // destructor restores the globals as they were before the test.
    shell::Globals saved_ = shell::globals();
};

TEST_F(ProgramSettingsWindowTest, TheNotesStandBesideTheirSettings)
{
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // The captions looked for stand on this tab; its page has to be the current one for the layout
    // to give real positions.
    tabs->setCurrentIndex(1);  // " IZPISI DOKUMENTOV "
    QApplication::processEvents();
    const struct {
        const char* caption;
        const char* note;
    } cases[] = {{"Popust pri plačilu z gotovino:", "Upoštevan pri izpisu nalepk s cenami !"},
                 {"Mapa s PDF izpisi:", "OPOMBA: samo, če to omogoča izbrani PDF 'tiskalnik'"}};
    for (const auto& c : cases) {
        QLabel* caption = nullptr;
        QLabel* note = nullptr;
        // Labels are matched by their text, and both must be found before their positions are
        // compared.
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->text() == QString::fromUtf8(c.caption))
                caption = l;
            if (l->text() == QString::fromUtf8(c.note))
                note = l;
        }
        ASSERT_TRUE(caption) << c.caption;
        ASSERT_TRUE(note) << c.note;
        // On the caption's tab, beside or just under its field.
        EXPECT_TRUE(caption->parentWidget()->isAncestorOf(note)) << c.note;
        // Both positions are taken relative to the window, because the two labels need not have
        // the same parent.
        const QPoint captionAt = caption->mapTo(window, QPoint(0, 0));
        const QPoint noteAt = note->mapTo(window, QPoint(0, 0));
        // The note may begin at most one caption height above the caption and two heights and 10
        // pixels below it. With a caption 16 pixels high at 100, that is from 84 to 142.
        EXPECT_GE(noteAt.y(), captionAt.y() - caption->height()) << c.note;
        EXPECT_LE(noteAt.y(), captionAt.y() + 2 * caption->height() + 10) << c.note;
    }
    EXPECT_EQ(ProgramSettingsEdit::noteBeside(QStringLiteral("POPUSTZAGOTOVINO")),
              QStringLiteral("Upoštevan pri izpisu nalepk s cenami !"));
    // A setting without a note gives an empty text, so nothing is shown beside it.
    EXPECT_TRUE(ProgramSettingsEdit::noteBeside(QStringLiteral("VALUTAKAPITALA")).isEmpty());
    window->parentWidget()->close();
}

// The picked invoice note shows its first three lines under its code, each once: the first
// line is not repeated beside the "...".
TEST_F(ProgramSettingsWindowTest, TheInvoiceNoteShowsItsThreeLinesOnceEach)
{
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{51}},
                      {u"SIFRAOPOMBE", std::int64_t{3}},
                      {u"VRSTICA1", QStringLiteral("Prva vrstica")},
                      {u"VRSTICA2", QStringLiteral("Druga vrstica")},
                      {u"VRSTICA3", QStringLiteral("Tretja vrstica")}});
    // Both are set before the window opens, because it looks up the note while it is being filled:
    // kind 51 with code 3 finds the record above.
    shell::globals().VRSTAPROMERACUNVP = 51;
    shell::globals().SIFRAOPOMBENARACUNIH = 3;
    QMdiArea area;
    QWidget* window = open(area, {1280, 900});
    ASSERT_TRUE(window);
    auto* code = window->findChild<QLineEdit*>(QStringLiteral("SIFRAOPOMBENARACUNIH"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), QStringLiteral("3"));
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // Turns to whichever tab holds the code instead of a fixed index, so the lines are laid out
    // before their positions are read.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(code))
            tabs->setCurrentIndex(i);
    QApplication::processEvents();
    std::vector<int> at;  // where each line stands
    for (const char* line : {"Prva vrstica", "Druga vrstica", "Tretja vrstica"}) {
        std::vector<QLabel*> shown;
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(line))
                shown.push_back(l);
        // Exactly one label for each line. A second label with the first line, beside the button,
        // would make the count two.
        ASSERT_EQ(shown.size(), 1u) << line;
        at.push_back(shown.front()->mapTo(window, QPoint(0, 0)).y());
    }
    // Under the code, in their order.
    EXPECT_GT(at[0], code->mapTo(window, QPoint(0, 0)).y());
    // The tops must grow from line to line; equal values would mean two lines side by side.
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    window->parentWidget()->close();
}

// Wholesale's document marks and kinds stand in three frames, "NABAVA", "IZDAJA" and
// "RAČUN", each with "Oznaka dokumenta:" over "Vrsta prometa:".
TEST_F(ProgramSettingsWindowTest, WholesaleMarksAndKindsStandInAFrameForEachDocument)
{
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    const struct {
        const char* frame;
        const char* markTip;
        const char* kindTip;
    } cases[] = {{"NABAVA", "Oznaka dokumenta nabave v VP 'N'", "Načeloma 33"},
                 {"IZDAJA", "I in N za izdajo in nabavo", "Načeloma 31"},
                 {"RAČUN", "Običajno F", "Običajno 51"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        QGroupBox* frame = nullptr;
        // The frame is found by its title. The captions and fields are then collected inside it
        // alone, so those of the other two frames do not mix in.
        for (QGroupBox* box : window->findChildren<QGroupBox*>())
            if (box->title() == QString::fromUtf8(c.frame))
                frame = box;
        ASSERT_TRUE(frame);
        QStringList captions;
        for (QLabel* l : frame->findChildren<QLabel*>())
            captions << l->text();
        // Compares the whole list, so a third caption or a changed order would fail as well.
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Oznaka dokumenta:"), QStringLiteral("Vrsta prometa:")}));
        QStringList tips;
        for (QLineEdit* e : frame->findChildren<QLineEdit*>())
            tips << e->toolTip();
        // Two fields in each frame, mark before kind, told apart by their tips.
        EXPECT_EQ(tips, (QStringList{QString::fromUtf8(c.markTip), QString::fromUtf8(c.kindTip)}));
    }
    window->parentWidget()->close();
}

// The controls the user is told about carry their tips; the e-invoice accounts' button
// says that it is for e-invoices only.
TEST_F(ProgramSettingsWindowTest, TheSettingsCarryTheirTips)
{
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    // Tips are gathered from widgets of any kind, since the controls are not all entry fields.
    QStringList tips;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            tips << w->toolTip();
    // Each tip must be found exactly once: a count of 0 means that it was lost, a count of 2 that
    // it was set on two widgets.
    for (const char* tip : {"Uporabniki z (v glavnem) enim skladiščem", "Če uporabljajo samo eno skladišče",
                            "Računov po izpisu ...", "Valuta osnovnega kapitala za izpise (SIT ali EUR)",
                            "Oznaka dokumenta nabave v VP 'N'", "I in N za izdajo in nabavo", "Običajno F",
                            "Načeloma 33", "Načeloma 31", "Običajno 51", "SALA ... izplačilo plač"})
        EXPECT_EQ(tips.count(QString::fromUtf8(tip)), 1) << tip;
    // This text is a label in the window and not a tip, so it is searched for separately.
    bool eInvoicesOnly = false;
    for (QLabel* l : window->findChildren<QLabel*>())
        eInvoicesOnly = eInvoicesOnly || l->text() == QStringLiteral("VELJA SAMO ZA UPORABO e-RAČUNOV");
    EXPECT_TRUE(eInvoicesOnly);
    window->parentWidget()->close();
}

// Up and Down step through the warehouses by name, Alt+Down opens the picker, as in
// every looked-up name; each choice is written at once.
TEST_F(ProgramSettingsWindowTest, TheMainWarehousesNameTakesTheKeysOfItsTip)
{
    int pickerCalls = 0;
    auto& windows = shell::programSettingsWindows();
    const auto savedWindows = windows;
    // Chooses warehouse 2 by filling the record of the shared file and reporting completion, which
    // is how a pick comes back to the window.
    windows.warehousePicker = [&](platform::ui::WindowContext& context, platform::ui::Request request,
                                  platform::ui::Continuation done) {
        ++pickerCalls;
        EXPECT_EQ(request, platform::ui::Request::Select);
        platform::data::Record& r = context.data().file(u"SFENOTE")->record();
        r.setInteger(u"ENOTA", 2);
        r.setText(u"NAZIV", QStringLiteral("Skladišče Maribor"));
        done(platform::ui::Response::Completed);
    };
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    QLineEdit* name = nameEntry(*window);
    ASSERT_TRUE(name);
    // The globals hold the code 1, so the window must have looked up its name while opening.
    EXPECT_EQ(name->text(), QStringLiteral("Centrala"));
    // The code takes no focus: Tab goes on from the name to the lookup button.
    auto* code = window->findChild<QLineEdit*>(QStringLiteral("OSNOVNAENOTA"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(code->isReadOnly());
    // Follows the focus chain as Tab would, passing over widgets that do not take the focus by
    // Tab. The first one that does must be the "..." button.
    QWidget* afterName = name->nextInFocusChain();
    while (afterName && !(afterName->focusPolicy() & Qt::TabFocus))
        afterName = afterName->nextInFocusChain();
    ASSERT_TRUE(afterName);
    EXPECT_EQ(qobject_cast<QPushButton*>(afterName) ? qobject_cast<QPushButton*>(afterName)->text() : QString(),
              QStringLiteral("..."));
    // By name: Centrala, Skladišče Maribor, Trgovina Koper.
    const struct {
        // Down alone steps to the next name, while Down with Alt opens the picker, so the
        // modifiers are part of each step.
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
        const char* code;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, "Skladišče Maribor", "2"},
        {Qt::Key_Down, Qt::NoModifier, "Trgovina Koper", "4"},
        {Qt::Key_Down, Qt::NoModifier, "Trgovina Koper", "4"},  // the last stays
        {Qt::Key_Up, Qt::NoModifier, "Skladišče Maribor", "2"},
        {Qt::Key_Up, Qt::NoModifier, "Centrala", "1"},
        {Qt::Key_Down, Qt::AltModifier, "Skladišče Maribor", "2"},  // picked
    };
    for (const auto& s : steps) {
        press(*name, s.key, s.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(name->text(), QString::fromUtf8(s.shown)) << s.shown;
        // Read from the file after each key, with no confirmation or closing in between.
        EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QString::fromUtf8(s.code))
            << s.shown;
    }
    // One opening in six steps, so the plain arrow keys do not go through the picker.
    EXPECT_EQ(pickerCalls, 1);
    EXPECT_EQ(shell::globals().OSNOVNAENOTA, 2);
    // A name typed still chooses, a name of none leaves the warehouse.
    for (const char* typed : {"trg", "Zaloga"}) {
        name->setFocus();
        name->setText(QString::fromUtf8(typed));
        // setText() clears the modified mark that real typing would set, so it is set by hand
        // before the field is told that editing has ended.
        name->setModified(true);
        QMetaObject::invokeMethod(name, "editingFinished");
        QApplication::processEvents();
        // "trg" chooses 4. "Zaloga" matches no name, and the 4 from the round before must still be
        // in the file.
        EXPECT_EQ(stored(QStringLiteral("SPLOŠNO"), QStringLiteral("OsnovnoSkladisce")), QStringLiteral("4")) << typed;
    }
    window->parentWidget()->close();
    windows = savedWindows;
}

// On a low screen the window keeps within the workspace, its pages scroll and its
// buttons stay in view.
// " POTRDI " taking the focus while prints go to PDF with no PDF printer: the warning,
// once, then the focus on the printer; pressed with e-invoices and no work folder: the
// notice, then the focus on the folder, the window still open.
TEST_F(ProgramSettingsWindowTest, RefusalsOfPotrdiPutTheFocusOnTheFieldTheyName)
{
    // Both reasons for a refusal are present from the start; the printer is dealt with first, then
    // the folder.
    shell::globals().PDFDEFAULTIZPIS = 1;
    shell::globals().PDFTISKALNIK = QString();
    shell::globals().ERACUN = 1;
    shell::globals().POTDOERACUNOV = QString();
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    // Focus events are delivered in an active window alone, and the warning hangs on the button
    // taking the focus. So the test waits for activation and stops if it does not come.
    area.activateWindow();
    for (int i = 0; i < 5 && !area.isActiveWindow(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(area.isActiveWindow());
    QPushButton* ok = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral(" POTRDI "))
            ok = b;
    ASSERT_TRUE(ok);
    auto* printer = window->findChild<QWidget*>(QStringLiteral("PDFTISKALNIK"));
    auto* folder = window->findChild<QWidget*>(QStringLiteral("POTDOERACUNOV"));
    ASSERT_TRUE(printer && folder);

    messages_.clear();
    // The focus alone is enough, with no press: the warning appears and the focus is sent on to
    // the printer field.
    ok->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral(" Niste izbrali PDT tiskalnika !"));
    EXPECT_EQ(window->focusWidget(), printer);

    // A click: the focus's warning alone, not a second one from the press.
    messages_.clear();
    // click() does not move the focus as a real mouse click does, so the focus is set first and
    // the press follows.
    ok->setFocus(Qt::MouseFocusReason);
    ok->click();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(window->focusWidget(), printer);

    auto* entry = qobject_cast<QLineEdit*>(printer);
    ASSERT_TRUE(entry);
    // With a printer named, the first refusal no longer applies and the press gets as far as the
    // check of the e-invoice folder.
    entry->setText(QStringLiteral("PDF"));
    emit entry->editingFinished();
    messages_.clear();
    ok->click();
    QApplication::processEvents();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral(" Določite poti do podatkov za eRAČUNE."));
    EXPECT_EQ(window->focusWidget(), folder);
    // A refused confirmation must leave the window open, so the user can fill in the folder.
    EXPECT_TRUE(window->isVisible());
    window->parentWidget()->close();
    QApplication::processEvents();
}

// The PDF picture shows while prints go to PDF, the e-invoice picture while e-invoices are
// off (their fields hidden); each follows its box as the window opens and at each change.
// The GLN box goes with the other e-invoice fields at opening too.
TEST_F(ProgramSettingsWindowTest, ThePicturesFollowTheirBoxes)
{
    const struct {
        const char* box;
        const char* picture;
        const char* field;  // hidden with the picture shown, when given
        // The two pictures work in opposite ways: the PDF picture shows while its box is ticked,
        // the e-invoice picture while its box is clear.
        bool pictureWhenTicked;
    } cases[] = {{"PDFDEFAULTIZPIS", "PDF1.GIF", nullptr, true}, {"ERACUN", "eRACUN.GIF", "GLNKODA", false}};
    for (const auto& c : cases) {
        for (const bool ticked : {false, true}) {
            SCOPED_TRACE(std::string(c.box) + (ticked ? " ticked" : " clear"));
            // Just the box under test is ticked, the other stays clear. The comparison goes
            // through std::string because two char pointers would be compared by address.
            shell::globals().PDFDEFAULTIZPIS = c.box == std::string("PDFDEFAULTIZPIS") && ticked ? 1 : 0;
            shell::globals().ERACUN = c.box == std::string("ERACUN") && ticked ? 1 : 0;
            QMdiArea area;
            QWidget* window = open(area, {1280, 700});
            ASSERT_TRUE(window);
            auto* tabs = window->findChild<QTabWidget*>();
            auto* box = window->findChild<QCheckBox*>(QString::fromUtf8(c.box));
            auto* picture = window->findChild<QLabel*>(QString::fromUtf8(c.picture));
            ASSERT_TRUE(tabs && box && picture);
            // Turns the tabs until the box can be seen, since isVisible() is false for anything on
            // a page that is not current.
            for (int t = 0; t < tabs->count() && !box->isVisible(); ++t) {
                tabs->setCurrentIndex(t);
                QApplication::processEvents();
            }
            ASSERT_TRUE(box->isVisible());
            // For the PDF box there is no field to follow, and the check of the field is then left
            // out.
            QWidget* field = c.field ? window->findChild<QWidget*>(QString::fromUtf8(c.field)) : nullptr;
            // Takes the state of the box. For e-invoices switched on it expects the picture hidden
            // and the GLN field visible, and the reverse when switched off.
            const auto expectShown = [&](bool on) {
                EXPECT_EQ(picture->isVisible(), on == c.pictureWhenTicked);
                if (field) {
                    EXPECT_EQ(field->isVisible(), on);
                }
            };
            expectShown(ticked);  // as it opens
            // Clicked twice: once away from the state at opening and once back, so both directions
            // are checked from each start.
            box->click();
            QApplication::processEvents();
            expectShown(!ticked);  // at the change
            box->click();
            QApplication::processEvents();
            expectShown(ticked);
            // Closed within the round, before its workspace is destroyed, so the next round starts
            // with a new window and the globals set for it.
            window->parentWidget()->close();
            QApplication::processEvents();
        }
    }
}

TEST_F(ProgramSettingsWindowTest, TheFocusAfterAFileFolderOrPrinterDialogGoesWhereEachButtonSends)
{
    // With printing to PDF off, the confirm button can take the focus without the printer warning,
    // which would send the focus elsewhere. With e-invoices on, their fields on the third tab are
    // visible and can take it.
    shell::globals().PDFDEFAULTIZPIS = 0;
    shell::globals().ERACUN = 1;
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    QPushButton* ok = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral(" POTRDI "))
            ok = b;
    ASSERT_TRUE(ok);
    // The "..." button in a setting's row.
    const auto buttonOf = [window](const char* name) -> QPushButton* {
        // The row is the field's parent widget, and the button is the one in it that reads "...".
        // Returns nullptr when there is no such field or button.
        QWidget* field = window->findChild<QWidget*>(QString::fromUtf8(name));
        if (!field || !field->parentWidget())
            return nullptr;
        for (QPushButton* b : field->parentWidget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("..."))
                return b;
        return nullptr;
    };
    // The signature picture and the printer go on to the next field after a choice and stay on the
    // button after a cancel. The folder rows listed both ways go on in either case.
    const struct {
        int tab;
        const char* setting;
        bool printer;
        bool chosen;
        const char* focus;  // a setting's field, "..." (the button itself) or "POTRDI"
    } cases[] = {
        {1, "SLIKAPODPISA", false, true, "IZPISSLIKEPODPISA"},
        {1, "SLIKAPODPISA", false, false, "..."},
        {1, "PDFTISKALNIK", true, true, "IMENIKPDFIZPISOV"},
        {1, "PDFTISKALNIK", true, false, "..."},
        {1, "IMENIKPDFIZPISOV", false, true, "POTRDI"},
        {1, "IMENIKPDFIZPISOV", false, false, "POTRDI"},
        {2, "POTDOERACUNOV", false, true, "IMENIKARHIVERACUNI"},
        {2, "POTDOERACUNOV", false, false, "IMENIKARHIVERACUNI"},
        {2, "IMENIKARHIVERACUNI", false, false, "POTDOXMLRACUNOV"},
        {2, "POTDOXMLRACUNOV", false, true, "IMEXMLEXE"},
        {2, "IMEXMLEXE", false, false, "GLNKODA"},
    };
    for (const auto& c : cases) {
        tabs->setCurrentIndex(c.tab);
        QApplication::processEvents();
        QPushButton* button = buttonOf(c.setting);
        ASSERT_TRUE(button) << c.setting;
        messages_.clear();
        // Printer and file dialogs are answered separately. An empty answer is a cancel; otherwise
        // the printer gets a name with "PDF" in it, so no warning comes in between, and the file
        // dialogs get the temporary folder.
        if (c.printer)
            messages_.answerPrinter(c.chosen
                                        ? std::optional(platform::PrinterChoice{.printerName = QStringLiteral("PDF24")})
                                        : std::nullopt);
        else
            messages_.answerFile(c.chosen ? std::optional(dir_.path()) : std::nullopt);
        // click() leaves the focus where it is, so the button is given it first, as a real click
        // would do.
        button->setFocus(Qt::MouseFocusReason);
        button->click();
        QApplication::processEvents();
        // Turns the last column of the row into a widget: the button just pressed, the confirm
        // button, or the field of the setting named.
        QWidget* expected = QByteArray(c.focus) == "..."      ? button
                            : QByteArray(c.focus) == "POTRDI" ? ok
                                                              : window->findChild<QWidget*>(QString::fromUtf8(c.focus));
        ASSERT_TRUE(expected) << c.focus;
        EXPECT_EQ(window->focusWidget(), expected) << c.setting << (c.chosen ? " chosen" : " cancelled");
    }
    window->parentWidget()->close();
    QApplication::processEvents();
}

// A picker left without a pick: a typed code with no record stays as typed with the
// focus back on it; the own-production kind's "..." keeps the focus.
TEST_F(ProgramSettingsWindowTest, APickerLeftWithoutAPickGivesTheFocusBack)
{
    // The table of pickers belongs to the whole program, so it is copied here and put back as the
    // last step.
    auto& windows = shell::programSettingsWindows();
    const auto saved = windows;
    int calls = 0;
    // Counts the call and ends it at once without a pick. The same lambda serves both kinds of
    // picker, so the count does not depend on which one a setting opens.
    const auto cancelled = [&calls](platform::ui::WindowContext&, platform::ui::Request,
                                    platform::ui::Continuation done) {
        ++calls;
        done(platform::ui::Response::Cancelled);
    };
    windows.kindPicker = cancelled;
    windows.wholesaleKindPicker = cancelled;
    QMdiArea area;
    QWidget* window = open(area, {1280, 700});
    ASSERT_TRUE(window);
    // The typed rows depend on focus changes, which are delivered properly only while the window
    // is active.
    area.activateWindow();
    for (int i = 0; i < 5 && !area.isActiveWindow(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(area.isActiveWindow());
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    // The same setting is tried in two ways, by a typed code and by its button, because the focus
    // must end in different places: on the field or on the button.
    const struct {
        int tab;
        const char* setting;
        bool button;  // through "..." rather than a typed code
    } cases[] = {{1, "KALOSIFRA", false}, {0, "VRSTAPROMETALP", false}, {0, "VRSTAPROMETALP", true}};
    for (const auto& c : cases) {
        tabs->setCurrentIndex(c.tab);
        QApplication::processEvents();
        auto* entry = window->findChild<QLineEdit*>(QString::fromUtf8(c.setting));
        ASSERT_TRUE(entry && entry->parentWidget());
        QPushButton* more = nullptr;
        for (QPushButton* b : entry->parentWidget()->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("..."))
                more = b;
        ASSERT_TRUE(more);
        // Set back in each round, so the check below counts the openings of this row alone.
        calls = 0;
        QWidget* expected = nullptr;
        if (c.button) {
            // Clicked from elsewhere: the focus on the button only when the window puts it there.
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            more->click();
            expected = more;
        } else {
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // The test adds no kinds at all, so 987 cannot be found and leaving the field has to
            // open the picker.
            entry->setText(QStringLiteral("987"));  // no such kind
            // Sent to the field itself: Tab ends the editing and would move the focus on, which is
            // what the window has to undo after the cancel.
            press(*entry, Qt::Key_Tab);
            expected = entry;
        }
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // Exactly one opening: giving the focus back to a field that still holds the unknown code
        // must not open the picker again.
        EXPECT_EQ(calls, 1) << c.setting;
        EXPECT_EQ(window->focusWidget(), expected) << c.setting << (c.button ? " button" : " typed");
        if (!c.button) {
            // A cancel does not restore the earlier code; the user finds the text as typed and can
            // correct it.
            EXPECT_EQ(entry->text(), QStringLiteral("987"));
        }
    }
    window->parentWidget()->close();
    QApplication::processEvents();
    windows = saved;
}

TEST_F(ProgramSettingsWindowTest, TheWindowFitsTheWorkspaceWithItsButtonsInView)
{
    // Two low workspaces, the second narrower as well, each with a new window, since the fitting
    // takes place at opening.
    for (const QSize space : {QSize(1280, 640), QSize(1024, 560)}) {
        QMdiArea area;
        QWidget* window = open(area, space);
        ASSERT_TRUE(window);
        QWidget* child = window->parentWidget();
        // The viewport is the area in which subwindows are placed, and their geometry is given in
        // its coordinates.
        const QRect workspace = area.viewport()->rect();
        EXPECT_TRUE(workspace.contains(child->geometry())) << space.width();
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() != QStringLiteral(" POTRDI ") && b->text() != QStringLiteral("PREKLIČI"))
                continue;
            // The button's place is carried over to the workspace. Being visible is not enough,
            // since a visible widget can still lie outside the part that is shown.
            const QRect shown(b->mapTo(area.viewport(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
            EXPECT_TRUE(workspace.contains(shown)) << b->text().toStdString() << " " << space.width();
        }
        // The first tab holds more than fits: it scrolls.
        auto* tabs = window->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        // Each page is expected to be a scroll area of its own, which leaves the buttons outside
        // the scrolled part.
        auto* page = qobject_cast<QScrollArea*>(tabs->widget(0));
        ASSERT_TRUE(page);
        // The content is taller than the part of it in view, so the window stayed within the
        // workspace by scrolling and not because everything happened to fit.
        EXPECT_GT(page->widget()->height(), page->viewport()->height());
        child->close();
        // Lets the deletion that follows the closing run before the workspace itself goes out of
        // scope.
        QApplication::processEvents();
    }
}

}  // namespace test_programsettings
