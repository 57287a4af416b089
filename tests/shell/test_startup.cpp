// The start-up on a data folder: section "FILE", the settings read into the globals
// with their defaults and write-backs, the first start with its data files and demo
// firm, a folder whose core files are only partly there, and the start-up checks
// while the frame opens and once its window has opened.

#include "partners/taxnumber.h"
#include "shell/startup.h"
#include "stock/openingstock.h"

#include "dictionary/dictionary.h"
#include "invoices/fiscalsettingscheck.h"
#include "platform/config/settings.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/startupchecks.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_startup {

using platform::MessageIcon;
using platform::ScriptedMessageService;
using platform::data::DataContext;
using platform::data::Report;
using platform::data::Status;
using shell::DataFolderCheck;
using shell::Globals;
using shell::ProgramRun;

// A firm's folder: the data folder "firm/data" of a temporary root, so that the
// files one folder up land in "firm".
struct FirmFolder {
    testsupport::TempFolder root;
    QString data = root.file(QStringLiteral("firm/data"));
    QString parent = root.file(QStringLiteral("firm"));

    FirmFolder() { QDir().mkpath(data); }
    QString file(const QString& name) const { return data + u'/' + name; }
    // Settings files are Windows-1250.
    void write(const QString& name, const QString& text) const
    {
        root.write(QStringLiteral("firm/data/") + name, platform::toCp1250(text));
    }
};

std::optional<QString> iniValue(const QString& path, const QString& section, const QString& key)
{
    return platform::Settings(platform::sharedIniFile(path)).value(section, key);
}

QStringList tablesIn(ProgramRun& run, const QString& folder)
{
    auto connection = run.data().connect(nullptr);
    return connection ? connection->tablesIn(folder).value_or(QStringList()) : QStringList();
}

std::int64_t records(ProgramRun& run, const char* label)
{
    DataContext context(run.data());
    auto* file = context.file(QString::fromLatin1(label));
    if (file->open(Report::Quiet) != Status::Ok)
        return -1;
    const auto count = file->records();
    EXPECT_EQ(file->close(), Status::Ok);
    return count.value_or(-1);
}

// The titles of the messages shown, in order (as standard strings, which a failed
// comparison prints readably).
std::vector<std::string> titles(const ScriptedMessageService& messages)
{
    std::vector<std::string> out;
    for (const platform::Message& m : messages.shown())
        out.push_back(m.title.toStdString());
    return out;
}

// Every message shown, for a failure's report.
std::string texts(const ScriptedMessageService& messages)
{
    std::string out;
    for (const platform::Message& m : messages.shown())
        out += "\n" + m.title.toStdString() + ": " + m.text.toStdString();
    return out;
}

// A start on a folder without fiscal settings: the frame's own look for the premises
// finds none while it opens; once it has been shown, the check warns that the console
// program has no settings and that no business premises is registered.
const std::vector<std::string> kNoFiscalSettings{" POMEMBNO OPOZORILO", " OPOZORILO", " POMEMBNO OPOZORILO"};

std::vector<std::string> followedByNoFiscalSettings(std::vector<std::string> first)
{
    first.insert(first.end(), kNoFiscalSettings.begin(), kNoFiscalSettings.end());
    return first;
}

// A digest of the default password that is quick to check, so that a start does not
// spend its time on the key derivation.
QString quickPasswordLine()
{
    return QStringLiteral("OdstopHash=") + shell::AccessPassword::fromPassword(u"OMEJENO", 1000).stored() +
           QStringLiteral("\r\n");
}

// As the program does: the stock part posts the demo's opening stock, while it lives.
struct OpeningStockPosted {
    OpeningStockPosted() { shell::installOpeningStockPosting(&stock::prepareOpeningStock); }
    ~OpeningStockPosted() { shell::installOpeningStockPosting({}); }
    OpeningStockPosted(const OpeningStockPosted&) = delete;
    OpeningStockPosted& operator=(const OpeningStockPosted&) = delete;
};

// The start-up as the program runs it: with the fiscal settings check that the
// program installs.
class Startup : public ::testing::Test {
protected:
    Startup() { shell::installFiscalSettingsCheck(&invoices::KontrolaNastavitevFURS); }
    ~Startup() override { shell::installFiscalSettingsCheck({}); }
};

TEST_F(Startup, FirstStartWritesItsKeysAndCreatesTheDataFiles)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, false}, g);
    ASSERT_TRUE(run.open());
    EXPECT_EQ(run.folderCheck().state, DataFolderCheck::State::New);
    run.runFiscalSettingsCheck();

    // Nothing is set up for the fiscal confirmation: warnings only, the start goes on.
    EXPECT_EQ(titles(messages), kNoFiscalSettings);
    const std::vector<platform::Message> shown = messages.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].icon, MessageIcon::Information);  // the frame's, as "Prostor" is empty
    EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("||") + firm.file(QStringLiteral("davpros.tps"))))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[1].text.startsWith(
        QStringLiteral(" Nastavitve programa za davčno potrjevanje računov na FURS niso določene !")))
        << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].icon, MessageIcon::Warning);  // the check's

    const QString kal = firm.file(QStringLiteral("KAL.INI"));
    const QString fiscal = firm.file(QStringLiteral("drives/c/FURS/ZENK.INI"));
    const QString localFiscal = firm.file(QStringLiteral("ZENK.INI"));
    struct Key {
        QString file;
        const char* section;
        const char* key;
        const char* value;  // nullptr: not written
    };
    const Key keys[] = {
        {kal, "SPLOŠNO", "Popravki", "0"},
        {kal, "PRODAJAVP", "VrstaPromeAracunVP", "72"},
        {kal, "Eracuni", "Privzeta koda namena", "COST"},
        {kal, "Eracuni", "Rocno dodajanje prilog", "1"},
        {kal, "Eracuni", "SklicSistem", "RK"},
        {kal, "Eracuni", "eTRR", "eTRR.TPS"},
        {kal, "Eracuni", "eRACNAM", "eRACNAM.TPS"},
        {kal, "IZPISI", "SifraKalo", "37"},
        {fiscal, "FURS", "RacunZaFurs", "C:\\FURS\\RacunZaFurs.TXT"},
        {fiscal, "FURS", "Naprava", "BLAG1"},
        {fiscal, "FURS", "Prostor", ""},
        {localFiscal, "FURS", "Konzola", "0"},
        {localFiscal, "FURS", "Stevilcenje", "C"},
        // read only
        {kal, "SPLOŠNO", "OsnovnoSkladisce", nullptr},
        {kal, "SPLOŠNO", "Odstop", nullptr},
        {kal, "Eracuni", "eRACUNI", nullptr},
        {fiscal, "FURS", "Imenik", nullptr},
    };
    for (const Key& k : keys) {
        const auto expected = k.value ? std::optional(QString::fromUtf8(k.value)) : std::nullopt;
        EXPECT_EQ(iniValue(k.file, QString::fromUtf8(k.section), QString::fromUtf8(k.key)), expected) << k.key;
    }
    EXPECT_FALSE(QFile::exists(firm.file(QStringLiteral("BACKUP.INI"))));  // read, never written
    // No premises: none in use either (the fiscal confirmation refuses an invoice without one).
    EXPECT_TRUE(g.Prostor.isBlank());
    EXPECT_EQ(g.RacunZaFurs, "C:\\FURS\\RacunZaFurs.TXT");
    EXPECT_EQ(run.fileNames().path("DavRpr"), firm.file(QStringLiteral("drives/c/FURS/RacunZaFurs.TXT")));

    // Section "FILE": one key per name variable, the data folder and the default name
    // in lower case; the firm's files one folder up.
    for (std::string_view key : dictionary::nameVariables()) {
        const auto* def = dictionary::findByNameVariable(key);
        ASSERT_NE(def, nullptr);
        const QString defaultName =
            platform::qs(def->defaultName).replace(u'\\', u'/');
        EXPECT_EQ(iniValue(kal, QStringLiteral("FILE"), platform::qs(key)),
                  firm.data + u'/' + defaultName.toLower())
            << key;
    }
    EXPECT_EQ(iniValue(kal, QStringLiteral("FILE"), QStringLiteral("Glo:appins")),
              firm.data + QStringLiteral("/../appins.tps"));

    // Every shared indexed file exists, empty; APPINS and APPINRA one folder up.
    const QStringList data = tablesIn(run, firm.data);
    const QStringList parent = tablesIn(run, firm.parent);
    for (const char* table : {"dokument", "dokprome", "racuni", "artikli", "zaloga", "sfpartn", "sfenote", "sfvrprom",
                              "sfddv", "eracuni", "davpros", "sfparfin"})
        EXPECT_TRUE(data.contains(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(parent.contains(QStringLiteral("appins")));
    EXPECT_TRUE(parent.contains(QStringLiteral("appinra")));
    EXPECT_FALSE(data.contains(QStringLiteral("appins")));
    EXPECT_FALSE(data.contains(QStringLiteral("fifotmp")));  // work files are private to the running program
    EXPECT_EQ(records(run, "SFPARTN"), 0);       // no demo data unless asked
    EXPECT_EQ(records(run, "APPINS"), 0);

    EXPECT_EQ(g.OSNOVNAENOTA, 1);
    EXPECT_EQ(g.DDVNizja.toString(), "9.50");
    EXPECT_EQ(g.VrstaProdaje, "V");
    EXPECT_TRUE(g.NAZIVFIRME.isBlank());
    EXPECT_TRUE(g.GesloDostopa.matches(u"omejeno"));
}

TEST_F(Startup, OddSettingValuesReadByTheRules)
{
    FirmFolder firm;
    firm.write(QStringLiteral("KAL.INI"), QStringLiteral("[SPLOŠNO]\r\n") + quickPasswordLine() +
                                 "PopustZaGotovino=9.5\r\n"
                                 "StarostRacuna=9.5\r\n"
                                 "VrstaPrometaPrenos=300\r\n"
                                 "Vrsta izpisa racuna=XYZ\r\n"
                                 "IzpisovPrevzema=abc\r\n"
                                 "DDVNizja=abc\r\n"
                                 "DatumZakljuceneMesecneObdelave=80000\r\n"
                                 "PartnerjiFIN=D\r\n"
                                 "Popravki=abc\r\n"
                                 "[PRODAJAVP]\r\n"
                                 "VrstaPromeNabavaVP=\r\n"
                                 "[Eracuni]\r\n"
                                 "Uporaba=1\r\n");
    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, false}, g);
    ASSERT_TRUE(run.open());
    run.runFiscalSettingsCheck();

    EXPECT_EQ(g.POPUSTZAGOTOVINO.toString(), "9.50");  // a decimal with its places
    EXPECT_EQ(g.STAROSTRACUNA, 9);                     // a whole number
    EXPECT_EQ(g.VrstaPrometaPrenos, 44);               // 300 does not fit 8 bits
    EXPECT_EQ(g.VRSTAIZPISARACUNA, "X");               // text 1
    EXPECT_EQ(g.IZPISOVPREVZEMA, 0);                   // not a number
    EXPECT_EQ(g.DDVNizja.toString(), "0.00");
    EXPECT_EQ(g.DDVVisja.toString(), "22.00");          // missing: the default
    EXPECT_EQ(g.OSNOVNAENOTA, 1);
    EXPECT_EQ(g.DatumZakljuceneMesecneObdelave, 80000);
    EXPECT_EQ(g.VRSTAPROMENABAVAVP, 0);                 // present but empty: 0, not the default
    EXPECT_EQ(g.VRSTAPROMEIZDAJAVP, 31);
    EXPECT_EQ(g.VALUTAKAPITALA, " EUR");
    EXPECT_EQ(g.DOVOLJENOSPREMINJANJE, 0);
    EXPECT_EQ(iniValue(firm.file(QStringLiteral("KAL.INI")), QStringLiteral("SPLOŠNO"), QStringLiteral("Popravki")),
              QStringLiteral("abc"));  // written back as read

    // "PartnerjiFIN"=D: the partner mirror keeps its name from section "FILE", which is
    // the partner file's; it is then not created over the partner table.
    EXPECT_EQ(run.fileNames().path("SFPARTFIN"), run.fileNames().path("SFPARTN"));
    EXPECT_FALSE(tablesIn(run, firm.data).contains(QStringLiteral("sfparfin")));

    // E-invoicing on without a folder: the notice, and the names stay; then the fiscal
    // warnings of any folder without fiscal settings.
    ASSERT_EQ(titles(messages), followedByNoFiscalSettings({"OBVESTILO"}));
    EXPECT_EQ(messages.shown()[0].text, " Določite poti do podatkov za eRAČUNE v nastavitvah programa.");
    EXPECT_EQ(run.fileNames().path("eRACUNI"), firm.file(QStringLiteral("eracuni.tps")));
}

TEST_F(Startup, EInvoiceFolderNamesTheWorkingFiles)
{
    FirmFolder firm;
    firm.write(QStringLiteral("KAL.INI"),
               QStringLiteral("[SPLOŠNO]\r\n") + quickPasswordLine() +
                   QStringLiteral(
                       "[Eracuni]\r\nUporaba=1\r\nPotDoEracunov=E:\\eRac\\\r\neRACPRIL=E:\\Drugo\\PRILOGE.TPS\r\n"));
    ScriptedMessageService messages;
    Globals g;
    shell::SettingsFiles files = shell::SettingsFiles::open(platform::PathMap(firm.data));
    shell::FileNames names(std::make_shared<platform::PathMap>(firm.data));
    shell::readFirstSettings(files, g, names);

    EXPECT_TRUE(messages.shown().empty());
    const QString kal = firm.file(QStringLiteral("KAL.INI"));
    EXPECT_EQ(iniValue(kal, QStringLiteral("Eracuni"), QStringLiteral("eRACUNI")),
              QStringLiteral("E:\\eRac\\eRACUNI.TPS"));
    EXPECT_EQ(iniValue(kal, QStringLiteral("Eracuni"), QStringLiteral("eRACUNIP")),
              QStringLiteral("E:\\eRac\\eRACUNIP.TPS"));
    EXPECT_EQ(iniValue(kal, QStringLiteral("Eracuni"), QStringLiteral("eRACPRIL")),
              QStringLiteral("E:\\Drugo\\PRILOGE.TPS"));  // kept
    EXPECT_EQ(names.path("eRACUNI"), firm.file(QStringLiteral("drives/e/eRac/eRACUNI.TPS")));
    EXPECT_EQ(names.path("eRACPRIL"), firm.file(QStringLiteral("drives/e/Drugo/PRILOGE.TPS")));
    EXPECT_EQ(names.path("eTRR"), firm.file(QStringLiteral("eTRR.TPS")));
}

// The settings name the terminal's file "invascii.txt"; the firm's terminals write
// "INVASCII.txt", after the program has started and whenever they are read out. The
// file is found under the case it comes with, each time.
TEST_F(Startup, AnOutsideFileIsFoundWhateverTheCaseOfItsNameWhenItCame)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, false}, g);
    ASSERT_TRUE(run.open());
    ASSERT_EQ(iniValue(firm.file(QStringLiteral("KAL.INI")), QStringLiteral("FILE"), QStringLiteral("Glo:INVASCI")),
              firm.file(QStringLiteral("invascii.txt")));
    const platform::data::FileDef* terminal = dictionary::findFile("INVASCI");
    ASSERT_NE(terminal, nullptr);
    for (const char* name : {"INVASCII.txt", "Invascii.TXT", "invascii.txt"}) {
        SCOPED_TRACE(name);
        const QString path = firm.file(QString::fromLatin1(name));
        firm.root.write(QStringLiteral("firm/data/") + QString::fromLatin1(name), "\"3830001\";\"2\"\r\n");
        EXPECT_EQ(run.data().resolvedName(*terminal), path);
        EXPECT_EQ(run.fileNames().path("INVASCI"), path);
        QFile::remove(path);
    }
    // None there: the name as the settings give it.
    EXPECT_EQ(run.data().resolvedName(*terminal), firm.file(QStringLiteral("invascii.txt")));
}

TEST_F(Startup, FileKeyWithItsOwnPathIsUsedAndNotRewritten)
{
    FirmFolder firm;
    firm.write(QStringLiteral("KAL.INI"), QStringLiteral("[FILE]\r\nGlo:ARTIKLI=D:\\Podatki\\ARTIKLI.TPS\r\n"));
    const QString elsewhere = firm.file(QStringLiteral("drives/d/Podatki"));
    QDir().mkpath(elsewhere);
    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, false}, g);
    ASSERT_TRUE(run.open());

    EXPECT_EQ(iniValue(firm.file(QStringLiteral("KAL.INI")), QStringLiteral("FILE"), QStringLiteral("Glo:ARTIKLI")),
              QStringLiteral("D:\\Podatki\\ARTIKLI.TPS"));
    EXPECT_EQ(run.fileNames().path("ARTIKLI"), elsewhere + QStringLiteral("/ARTIKLI.TPS"));
    EXPECT_TRUE(tablesIn(run, elsewhere).contains(QStringLiteral("artikli")));
    EXPECT_FALSE(tablesIn(run, firm.data).contains(QStringLiteral("artikli")));
}

TEST_F(Startup, IncompleteDataFolderIsReportedBeforeAnythingIsCreated)
{
    FirmFolder firm;
    {
        ScriptedMessageService messages;
        Globals g;
        ProgramRun first({firm.data, false}, g);
        ASSERT_TRUE(first.open());
    }
    // The settings now send two core files to a folder that does not hold them.
    const QString elsewhere = firm.file(QStringLiteral("drives/d/Podatki"));
    QDir().mkpath(elsewhere);
    platform::Settings kal(platform::sharedIniFile(firm.file(QStringLiteral("KAL.INI"))));
    kal.write(QStringLiteral("FILE"), QStringLiteral("Glo:DOKUMENT"), QStringLiteral("D:\\Podatki\\DOKUMENT.TPS"));
    kal.write(QStringLiteral("FILE"), QStringLiteral("Glo:ARTIKLI"), QStringLiteral("D:\\Podatki\\ARTIKLI.TPS"));

    struct Case {
        int answer;  // 1 go on, 2 stop
        bool opens;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        ScriptedMessageService messages;
        messages.answer(c.answer);
        Globals g;
        ProgramRun run({firm.data, false}, g);
        EXPECT_EQ(run.open(), c.opens) << texts(messages);
        if (c.opens)
            run.runFiscalSettingsCheck();
        EXPECT_EQ(run.folderCheck().state, DataFolderCheck::State::Incomplete);
        // Stopped, the folder's warning alone; gone on, the start's other warnings follow.
        EXPECT_EQ(titles(messages), c.opens ? followedByNoFiscalSettings({" OPOZORILO"})
                                            : std::vector<std::string>{" OPOZORILO"});
        const platform::Message shown = messages.shown().at(0);
        EXPECT_EQ(shown.title, " OPOZORILO");
        EXPECT_EQ(shown.buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne")}));
        EXPECT_EQ(shown.defaultChoice(), 2);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("DOKUMENT (") + elsewhere + QStringLiteral("/DOKUMENT.TPS)")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("ARTIKLI (")));
        EXPECT_FALSE(shown.text.contains(QStringLiteral("SFPARTN")));
        EXPECT_EQ(tablesIn(run, elsewhere).contains(QStringLiteral("dokument")), c.opens);
    }

    {
        ScriptedMessageService messages;
        Globals g;
        ProgramRun again({firm.data, false}, g);
        ASSERT_TRUE(again.open());
        again.runFiscalSettingsCheck();
        EXPECT_EQ(again.folderCheck().state, DataFolderCheck::State::Complete);
        EXPECT_EQ(titles(messages), kNoFiscalSettings);  // nothing of the folder
    }

    // Every core file sent to an empty folder while the data folder holds them: not a
    // new folder either.
    const QString empty = firm.file(QStringLiteral("drives/e/Drugam"));
    QDir().mkpath(empty);
    for (const char* key : {"Glo:DOKUMENT", "Glo:DOKPROME", "Glo:RACUNI", "Glo:RACPROME", "Glo:ARTIKLI", "Glo:ZALOGA",
                            "glo:SFPARTN", "Glo:SFENOTE", "Glo:SFVRPROM"})
        kal.write(QStringLiteral("FILE"), QString::fromLatin1(key),
                  QStringLiteral("E:\\Drugam\\") + QString::fromLatin1(key).mid(4) + QStringLiteral(".TPS"));
    ScriptedMessageService messages;
    messages.answer(2);
    Globals g;
    ProgramRun moved({firm.data, true}, g);
    EXPECT_FALSE(moved.open());
    EXPECT_EQ(moved.folderCheck().state, DataFolderCheck::State::Incomplete);
    EXPECT_EQ(moved.folderCheck().missing.size(), 9);
    EXPECT_FALSE(QFile::exists(empty + QStringLiteral("/zadaver.sqlite")));
}

TEST_F(Startup, DemoFirmOnANewFolderOnly)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    OpeningStockPosted posting;
    const std::pair<const char*, std::int64_t> counts[] = {
        {"APPINS", 1},   {"APPINRA", 1}, {"SFENOTE", 1},  {"SFVRPROM", 9}, {"SFEM", 3},     {"SFDDV", 2},
        {"SFPARTN", 5},  {"ARTIKLI", 6}, {"DavPros", 1},  {"SFNACPL", 4},  {"SFPTT", 18},   {"SFDRZAVE", 1},
        {"SFPRODAJ", 2}, {"SFBANKE", 1}, {"SFBANBIC", 1}, {"DOKUMENT", 1}, {"DOKPROME", 5}, {"ZALOGA", 5},
        {"SFPARRA", 4},  {"SFENPAR", 1}, {"eTRR", 1},     {"SFGRUPE", 1}};
    for (int start = 1; start <= 2; ++start) {
        Globals g;
        ProgramRun run({firm.data, true}, g);
        ASSERT_TRUE(run.open()) << texts(messages);
        run.runFiscalSettingsCheck();
        EXPECT_EQ(run.folderCheck().state,
                  start == 1 ? DataFolderCheck::State::New : DataFolderCheck::State::Complete);
        for (const auto& [label, count] : counts)
            EXPECT_EQ(records(run, label), count) << label << " start " << start;
        EXPECT_EQ(g.NAZIVFIRME, "DEMO TRGOVINA d.o.o.");
        EXPECT_EQ(g.POSTAKRAJ, "1000 Ljubljana");
        // The fiscal settings are complete: not a single warning, at any start.
        EXPECT_EQ(titles(messages), std::vector<std::string>{}) << "start " << start;
        EXPECT_EQ(g.Prostor, "PP1");
        EXPECT_EQ(g.Stevilcenje, "C");
    }
    // The premises found at the first start is kept in the fiscal settings; the console
    // program's settings lie in the program's folder under the name it reads.
    EXPECT_EQ(iniValue(firm.file(QStringLiteral("drives/c/FURS/ZENK.INI")), QStringLiteral("FURS"),
                       QStringLiteral("Prostor")),
              QStringLiteral("PP1"));
    EXPECT_TRUE(QDir(firm.data).entryList(QDir::Files).contains(QStringLiteral("davcnaBlagajnaNastavitve.txt")));

    Globals g;
    ProgramRun run({firm.data, true}, g);
    DataContext context(run.data());
    auto* kinds = context.file(u"SFVRPROM");
    ASSERT_EQ(kinds->open(), Status::Ok);
    struct Kind {
        const char* mark;
        int number;
        const char* sign;
    };
    for (const Kind k : {Kind{"N", 11, "+"}, Kind{"N", 13, "+"}, Kind{"I", 31, "-"}, Kind{"L", 41, "0"},
                         Kind{"F", 51, "0"}, Kind{"P", 72, "0"}}) {
        kinds->record().clear();
        kinds->record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        kinds->record().setText(u"OZNAKADOKUMENTA", QString::fromLatin1(k.mark));
        kinds->record().setInteger(u"VRSTAPROMETA", k.number);
        ASSERT_EQ(kinds->fetch(u"SFVRPROM:PRIMARYKEY"), Status::Ok) << k.number;
        EXPECT_EQ(kinds->record().text(u"PROMETNAZALOGO"), QString::fromLatin1(k.sign)) << k.number;
    }
    auto* rates = context.file(u"SFDDV");
    ASSERT_EQ(rates->open(), Status::Ok);
    rates->record().setInteger(u"SIFRADDV", 2);
    ASSERT_EQ(rates->fetch(u"SFDDV:SIFRADDVKLJUC"), Status::Ok);
    EXPECT_EQ(rates->record().decimal(u"STOPNJADDV").toString(), "9.50");
    EXPECT_EQ(rates->record().decimal(u"PRERACUNANASTOPNJA").toString(), "8.6758");
    // Cash, which the fiscal window proposes, is a method that is sent.
    auto* methods = context.file(u"SFNACPL");
    ASSERT_EQ(methods->open(), Status::Ok);
    methods->record().setText(u"NACINPLACILA", QStringLiteral("1"));
    ASSERT_EQ(methods->fetch(u"SFNACPL:SIFRAKLJUC"), Status::Ok);
    EXPECT_EQ(methods->record().text(u"OPISPLACILA").trimmed(), QStringLiteral("GOTOVINA"));
    EXPECT_EQ(methods->record().integer(u"FURS"), 1);

    // Every partner's post office is there, under the partner's country.
    const QString db = testsupport::databaseIn(firm.data);
    EXPECT_EQ(testsupport::sqlRows(
                  db, QStringLiteral("SELECT COUNT(*) FROM sfpartn p JOIN sfptt t ON rtrim(t.oznakadrzave)"
                                     " = rtrim(p.drzava) AND rtrim(t.postnastevilka) = rtrim(p.postnastevilka)")),
              QStringList{QStringLiteral("5")});
    // Sellers with valid tax numbers; the firm's bank with its BIC.
    const QStringList taxNumbers = testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(davcnastev) FROM sfprodaj"));
    ASSERT_EQ(taxNumbers.size(), 2);
    for (const QString& number : taxNumbers)
        EXPECT_TRUE(number.size() == 8 && partners::taxNumberPasses(number)) << number.toStdString();
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(b.bicbanke) FROM sfbanbic b JOIN sfbanke k"
                                                      " ON k.sifrabanke = b.sifrabanke")),
              QStringList{QStringLiteral("LJBASI2X")});
    // The opening document's lines and the stock records agree, product by product.
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT COUNT(*) FROM zaloga z JOIN dokprome l ON l.ean = z.ean"
                                                      " AND l.enota = z.enota WHERE l.oznakadokumenta = 'N'"
                                                      " AND l.vrstaprometa = 19 AND l.prometnazalogo = '+'"
                                                      " AND CAST(l.kolicina AS REAL) = CAST(z.zaloga AS REAL)"
                                                      " AND CAST(z.zaloga AS REAL) > 0")),
              QStringList{QStringLiteral("5")});
}

// Whether "SI56" and 15 digits make a valid IBAN (ISO 13616: the number moved behind
// the country and check digits, letters as 10 to 35, leaves 1 when divided by 97).
bool validSlovenianIban(const QString& account)
{
    QString digits = account;
    digits.remove(u' ');
    if (digits.size() != 15 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    const QString moved = digits + QStringLiteral("281856");  // S = 28, I = 18, then 56
    int rest = 0;
    for (const QChar c : moved)
        rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    return rest == 1;
}

// What the roads of the program read from a fresh demo firm, so that none of them meets
// a missing code or setting: the VAT code and unit a new product or service line
// proposes, the partner of goods received from the firm's own warehouse (SFENPAR), the
// firm's account for the e-invoices, the customers' registration numbers and accounts,
// every account a valid IBAN, and the stand-in fiscal console named in zadaver.conf.
TEST_F(Startup, DemoFirmHoldsWhatEveryRoadReads)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, true}, g);
    ASSERT_TRUE(run.open()) << texts(messages);
    run.runFiscalSettingsCheck();
    EXPECT_EQ(titles(messages), std::vector<std::string>{});
    DataContext context(run.data());

    // The proposed VAT code and unit exist.
    EXPECT_EQ(g.SifraDDV, 1);
    EXPECT_EQ(g.SifraEM, 1);
    auto* rates = context.file(u"SFDDV");
    ASSERT_EQ(rates->open(), Status::Ok);
    rates->record().setInteger(u"SIFRADDV", g.SifraDDV);
    EXPECT_EQ(rates->fetch(u"SFDDV:SIFRADDVKLJUC", Report::Quiet), Status::Ok);
    auto* units = context.file(u"SFEM");
    ASSERT_EQ(units->open(), Status::Ok);
    units->record().setInteger(u"SIFRAEM", g.SifraEM);
    EXPECT_EQ(units->fetch(u"SFEM:SIFRAKLJUC", Report::Quiet), Status::Ok);

    // Goods from warehouse 1 come from a partner of the firm's.
    const QString db = testsupport::databaseIn(firm.data);
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(p.naziv) FROM sfenpar l JOIN sfpartn p"
                                                      " ON p.sifra = l.sifra WHERE l.enota = 1")),
              QStringList{QStringLiteral("DEMO TRGOVINA d.o.o.")});

    // The e-invoices: the firm's account, and every customer's registration number and
    // account with its bank's BIC.
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(swift) || '|' || rtrim(poslovnabanka) FROM etrr")),
              QStringList{QStringLiteral("LJBASI2X|NOVA LJUBLJANSKA BANKA d.d.")});
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT count(*) FROM sfpartn p WHERE p.sifra <= 4"
                                                      " AND length(rtrim(p.maticnastevilka)) = 10 AND EXISTS"
                                                      " (SELECT 1 FROM sfparra a WHERE a.sifrapartnerja = p.sifra"
                                                      " AND length(rtrim(a.bic)) >= 8)")),
              QStringList{QStringLiteral("4")});
    EXPECT_EQ(testsupport::sqlRows(db, QStringLiteral("SELECT count(*) FROM sfpartn WHERE sifrakis <> 0")),
              QStringList{QStringLiteral("1")});

    // Every account the demo writes: "SI56" before it is a valid IBAN.
    QStringList accounts = testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(stevilkaracuna) FROM sfparra"));
    accounts += testsupport::sqlRows(db, QStringLiteral("SELECT rtrim(trr) FROM etrr"));
    accounts += testsupport::sqlRows(testsupport::databaseIn(firm.parent),
                                     QStringLiteral("SELECT rtrim(stevilkaracuna) FROM appinra"));
    ASSERT_EQ(accounts.size(), 6);
    for (const QString& account : accounts)
        EXPECT_TRUE(validSlovenianIban(account)) << account.toStdString();
    EXPECT_FALSE(validSlovenianIban(QStringLiteral("0201 0001 2345 678")));  // the check itself

    // The stand-in console, when built, is named by its absolute path.
    const auto console = iniValue(firm.file(QStringLiteral("zadaver.conf")), QStringLiteral("Programs"),
                                  QStringLiteral("FiscalConsole"));
    ASSERT_TRUE(console.has_value());
    EXPECT_TRUE(QFileInfo(*console).isAbsolute()) << console->toStdString();
    EXPECT_TRUE(QFileInfo(*console).isExecutable()) << console->toStdString();
    EXPECT_TRUE(console->endsWith(QStringLiteral("/zv_fiscal_console"))) << console->toStdString();
}

// Fields of one file that name a record of another by its code: the code-list
// references the dictionary holds no relation for (its relations name the others).
struct CodeReference {
    std::string_view file;
    std::vector<std::string_view> fields;
    std::string_view codeList;
    std::vector<std::string_view> codes;  // the code list's fields, in the order of `fields`
};

const std::vector<CodeReference>& codeReferencesWithoutRelation()
{
    static const std::vector<CodeReference> references{
        {"ARTIKLI", {"SKUPINA"}, "SFGRUPE", {"SIFRA"}},
        {"ARTIKLI", {"SKUPINA", "PODSKUPINA"}, "SFPODGRU", {"SIFRA", "PODSIFRA"}},
        {"ARTIKLI", {"MERSKAENOTA"}, "SFEM", {"SIFRAEM"}},
        {"ARTIKLI", {"DAVEK"}, "SFDDV", {"SIFRADDV"}},
        {"DOKUMENT", {"ENOTA"}, "SFENOTE", {"ENOTA"}},
        {"DOKUMENT",
         {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA"},
         "SFVRPROM",
         {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA"}},
        {"DOKUMENT", {"REFERENT"}, "SFPRODAJ", {"SIFRA"}},
        {"DOKPROME", {"ENOTA"}, "SFENOTE", {"ENOTA"}},
        {"DOKPROME",
         {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA"},
         "SFVRPROM",
         {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA"}},
        {"DOKPROME", {"SIFRADDV"}, "SFDDV", {"SIFRADDV"}},
        {"SFPARTN", {"DRZAVA"}, "SFDRZAVE", {"OZNAKADRZAVE"}},
        {"SFPARTN", {"DRZAVA", "POSTNASTEVILKA"}, "SFPTT", {"OZNAKADRZAVE", "POSTNASTEVILKA"}},
        {"SFPTT", {"OZNAKADRZAVE"}, "SFDRZAVE", {"OZNAKADRZAVE"}},
        {"SFENPAR", {"ENOTA"}, "SFENOTE", {"ENOTA"}},
        {"SFENPAR", {"SIFRA"}, "SFPARTN", {"SIFRA"}},
        {"SFBANBIC", {"SIFRABANKE"}, "SFBANKE", {"SIFRABANKE"}},
        {"APPINRA", {"SIFRABANKE"}, "SFBANKE", {"SIFRABANKE"}},
    };
    return references;
}

// Every reference the dictionary's relations make between the program's own files: the
// child's link fields name the parent's.
std::vector<CodeReference> relationReferences()
{
    const auto own = [](const platform::data::FileDef* def) {
        return def && def->driver == platform::data::Driver::Indexed && def->aliasOf.empty() && !def->privateWork;
    };
    std::vector<CodeReference> out;
    for (const platform::data::FileDef& parent : dictionary::files())
        for (const platform::data::RelationDef& relation : parent.relations) {
            if (!own(&parent) || !own(dictionary::findFile(relation.child)))
                continue;
            CodeReference r{relation.child, {}, parent.label, {}};
            for (const platform::data::LinkPair& link : relation.links) {
                r.fields.push_back(link.childField);
                r.codes.push_back(link.parentField);
            }
            out.push_back(std::move(r));
        }
    return out;
}

// The values of `fields` in the file's records, one list per record; a record whose
// fields are not all there fails the test.
std::vector<QStringList> valuesOf(DataContext& context, std::string_view label,
                                  const std::vector<std::string_view>& fields)
{
    std::vector<QStringList> out;
    platform::data::FileAccess* file = context.file(platform::qs(label));
    EXPECT_TRUE(file && file->open(Report::Quiet) == Status::Ok) << label;
    if (!file || !file->isOpen())
        return out;
    for (std::string_view field : fields)
        EXPECT_TRUE(file->record().has(platform::qs(field))) << label << ":" << field;
    EXPECT_EQ(file->setToStart(), Status::Ok) << label;
    while (file->next(Report::Quiet) == Status::Ok) {
        QStringList values;
        for (std::string_view field : fields)
            values.append(platform::data::valueText(file->record().value(platform::qs(field))).trimmed());
        out.push_back(values);
    }
    EXPECT_EQ(file->close(), Status::Ok) << label;
    return out;
}

// What the demo's records name is there: every group, unit, VAT rate, warehouse, kind,
// seller, country, post office, bank, partner, product and header a record of the demo
// names by its code, through the dictionary's relations and the code-list references
// no relation holds. A code of 0 (or blank) names nothing.
TEST_F(Startup, EveryCodeTheDemosRecordsNameIsThere)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    OpeningStockPosted posting;
    Globals g;
    ProgramRun run({firm.data, true}, g);
    ASSERT_TRUE(run.open()) << texts(messages);
    DataContext context(run.data());

    std::vector<CodeReference> references = relationReferences();
    ASSERT_FALSE(references.empty());
    const auto& own = codeReferencesWithoutRelation();
    references.insert(references.end(), own.begin(), own.end());
    std::vector<std::string> missing;
    int named = 0;  // codes looked for, so that the check cannot pass by reading nothing
    for (const CodeReference& r : references) {
        const std::vector<QStringList> codes = valuesOf(context, r.codeList, r.codes);
        for (const QStringList& values : valuesOf(context, r.file, r.fields)) {
            if (std::any_of(values.begin(), values.end(),
                            [](const QString& v) { return v.isEmpty() || v == QStringLiteral("0"); }))
                continue;
            ++named;
            if (std::find(codes.begin(), codes.end(), values) == codes.end())
                missing.push_back(std::string(r.file) + " " + values.join(u'/').toStdString() + " names no " +
                                  std::string(r.codeList));
        }
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_GT(named, 50);
}

// A workstation that joins the demo firm from a folder of its own (its section "FILE"
// leading to the firm's data) gets the demo's files of a workstation: its start says
// nothing of the fiscal settings.
TEST_F(Startup, AWorkstationJoiningTheDemoFirmGetsItsFiles)
{
    FirmFolder firm;
    ScriptedMessageService messages;
    {
        Globals g;
        ProgramRun run({firm.data, true}, g);
        ASSERT_TRUE(run.open()) << texts(messages);
    }
    const QString station = firm.file(QStringLiteral("../station"));
    ASSERT_TRUE(QDir().mkpath(station));
    QString keys = QStringLiteral("[FILE]\r\n");
    for (std::string_view key : dictionary::nameVariables()) {
        const auto* def = dictionary::findByNameVariable(key);
        if (def->driver != platform::data::Driver::Indexed || def->privateWork)
            continue;
        keys += platform::qs(key) + u'=' + firm.data + u'/' +
                platform::qs(def->defaultName).replace(u'\\', u'/').toLower() + QStringLiteral("\r\n");
    }
    QFile kal(station + QStringLiteral("/KAL.INI"));
    ASSERT_TRUE(kal.open(QIODevice::WriteOnly));
    kal.write(platform::toCp1250(keys));
    kal.close();

    messages.clear();
    Globals g;
    ProgramRun run({station, false}, g);
    ASSERT_TRUE(run.open()) << texts(messages);
    run.runFiscalSettingsCheck();
    EXPECT_EQ(run.folderCheck().state, DataFolderCheck::State::Complete);
    EXPECT_EQ(titles(messages), std::vector<std::string>{}) << texts(messages);
    EXPECT_TRUE(QFile::exists(station + QStringLiteral("/davcnaBlagajnaNastavitve.txt")));
}

TEST_F(Startup, DemoFirmKeepsTheConsoleProgramsOwnSettings)
{
    FirmFolder firm;
    // Installed with the console program; its first setting is missing.
    QString settings = QStringLiteral("Prva=\"0\"\r\n");
    for (int line = 2; line <= 13; ++line)
        settings += QStringLiteral("Nastavitev%1=\"x\"\r\n").arg(line);
    firm.write(QStringLiteral("davcnaBlagajnaNastavitve.txt"), settings);

    ScriptedMessageService messages;
    Globals g;
    ProgramRun run({firm.data, true}, g);
    ASSERT_TRUE(run.open());
    EXPECT_EQ(run.folderCheck().state, DataFolderCheck::State::New);
    EXPECT_EQ(records(run, "DavPros"), 1);
    run.runFiscalSettingsCheck();

    // The check read the file as it was, and warns of the missing setting only.
    EXPECT_EQ(titles(messages), std::vector<std::string>{" OPOZORILO"});
    EXPECT_TRUE(messages.shown().at(0).text.startsWith(QStringLiteral("1 (morda manj) potrebne nastavitve")));
    QFile file(firm.file(QStringLiteral("davcnaBlagajnaNastavitve.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::fromCp1250(file.readAll()), settings);
}

TEST_F(Startup, FrameRunsItsChecksOnceItsWindowHasOpened)
{
    struct Case {
        bool demo;
        const char* wallpaper;  // no warehouse at all counts as a past year
    } cases[] = {{false, "PretekloLeto.JPG"}, {true, "bgposv.jpg"}};
    for (const Case& c : cases) {
        FirmFolder firm;
        QImage tile(8, 8, QImage::Format_RGB32);
        tile.fill(Qt::darkGreen);
        for (const QString& name : {QStringLiteral("PretekloLeto.JPG"), QStringLiteral("bgposv.jpg")})
            ASSERT_TRUE(tile.save(firm.file(name), "PNG"));

        ScriptedMessageService messages;
        Globals g;
        ProgramRun run({firm.data, c.demo}, g);
        ASSERT_TRUE(run.open());
        // The fiscal settings check waits for the frame; its own look for the premises
        // does not.
        EXPECT_EQ(titles(messages), c.demo ? std::vector<std::string>{}
                                           : std::vector<std::string>{" POMEMBNO OPOZORILO"});
        shell::MainFrameSetup setup = run.frameSetup();
        const auto opened = setup.opened;
        ASSERT_TRUE(opened);
        shell::MainFrame frame(std::move(setup));
        opened(frame);
        EXPECT_EQ(titles(messages), c.demo ? std::vector<std::string>{} : kNoFiscalSettings);

        EXPECT_EQ(frame.wallpaperFile(), firm.file(QString::fromLatin1(c.wallpaper)));
        // The partner country fix runs beside the frame, which owns it; once done, it
        // is not due again.
        auto* fix = frame.findChild<shell::PartnerCountryFixRun*>();
        ASSERT_NE(fix, nullptr);
        EXPECT_EQ(fix->wait().state, shell::CountryFixResult::State::Done);
        EXPECT_EQ(iniValue(firm.file(QStringLiteral("KAL.INI")), shell::kCountryFixSection.toString(),
                           shell::kCountryFixKey.toString()),
                  QStringLiteral("1"));
    }
}

}  // namespace test_startup
