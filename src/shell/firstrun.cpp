#include "shell/firstrun.h"
#include "shell/startupfolder.h"

#include "dictionary/dictionary.h"
#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/config/settings.h"
#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/filerelations.h"
#include "platform/services/messages.h"
#include "shell/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace shell {

using platform::Decimal;
using platform::qs;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::FileDef;
using platform::data::FileError;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

namespace {

constexpr std::array<std::string_view, 9> kCoreFiles{"DOKUMENT", "DOKPROME", "RACUNI", "RACPROME", "ARTIKLI",
                                                     "ZALOGA",   "SFPARTN",  "SFENOTE", "SFVRPROM"};

// Where the rows of an indexed data file live: the folder of its database and its
// table (the file name without folder and extension).
struct TablePlace {
    QString folder;
    QString table;
    friend bool operator==(const TablePlace&, const TablePlace&) = default;
};

TablePlace placeOf(const platform::data::DataEnvironment& environment, const FileDef& def)
{
    const QFileInfo info(environment.resolvedName(def));
    return {info.absolutePath(), info.completeBaseName().toLower()};
}

// A file that must not be created because it would land on another file's table.
bool sharesAnotherFilesTable(const platform::data::DataEnvironment& environment, const FileDef& def)
{
    const FileDef* other = dictionary::findFile(def.mustNotShareTableWith);  // none for an empty label
    return other && placeOf(environment, def) == placeOf(environment, *other);
}

// The VAT share of a gross amount in percent, r*100/(100+r), to 4 places.
Decimal vatShare(const Decimal& rate)
{
    return Decimal::divide(rate * Decimal(100), Decimal(100) + rate, 4).value_or(Decimal());
}

struct DemoKind {
    const char* mark;
    int number;
    const char* description;
    const char* document;
    const char* stockSign;
};

// The transaction kinds the toolbar and the settings name, wholesale.
constexpr std::array<DemoKind, 9> kDemoKinds{{
    {"N", 11, "PREVZEM BLAGA", "PREVZEM", "+"},
    {"N", 13, "VRAČILO DOBAVITELJU", "VRAČILO DOBAVITELJU", "+"},  // its lines hold negative quantities
    {"N", 16, "MEDSKLADIŠČNI PRENOS", "MEDSKLADIŠČNICA", "+"},     // a transfer out is a negative receipt
    {"N", 19, "OTVORITEV ZALOGE", "OTVORITEV", "+"},
    {"I", 31, "IZDAJA BLAGA - DOBAVNICA", "DOBAVNICA", "-"},
    {"L", 41, "NAROČILO DOBAVITELJU", "NAROČILO", "0"},
    {"F", 51, "RAČUN", "RAČUN", "0"},  // invoices are made from delivery notes, which move the stock
    {"P", 71, "PREDRAČUN", "PREDRAČUN", "0"},
    {"P", 72, "AVANSNI RAČUN", "Avansni račun", "0"},
}};

// A partner and the account the e-invoices name as the payer's: 15 digits whose last
// two are the check digits of the first 13 (ISO 7064 MOD 97-10), so that "SI56"
// before them is a valid IBAN.
struct Partner {
    const char* name;
    const char* street;
    const char* postCode;
    const char* town;
    const char* taxNumber;
    const char* phone;
    const char* registration;  // matična številka, which the e-invoices carry
    const char* account;
    const char* bank;
    const char* bic;
};

constexpr std::array<Partner, 4> kDemoPartners{{
    {"KOVINAR d.o.o.", "Tržaška cesta 12", "2000", "Maribor", "51234564", "02 234 56 78", "5123456000",
     "040010001234508", "NOVA KBM d.d.", "KBMASI2X"},
    {"ŽELEZNINA ŠKOFIC d.o.o.", "Kidričeva ulica 5", "4220", "Škofja Loka", "62345675", "04 512 34 56", "6234567000",
     "051001000234582", "ADDIKO BANK d.d.", "HAABSI22"},
    {"GRADNJE ČEBULJ s.p.", "Ptujska cesta 44", "2250", "Ptuj", "73456786", "02 778 90 12", "7345678000",
     "610000001234575", "DELAVSKA HRANILNICA d.d.", "HDELSI22"},
    {"ELEKTRO ŽUŽEK d.o.o.", "Celovška cesta 150", "1000", "Ljubljana", "84567897", "01 500 60 70", "8456789000",
     "031001000123450", "SKB BANKA d.d.", "SKBASI2X"},
}};

// The partner that stands for the firm's own warehouse when goods come from it by a
// transfer between warehouses (SFENPAR): the firm itself.
constexpr int kDemoOwnPartner = 5;

// The product group of the demo's goods and service.
constexpr int kDemoGroup = 1;
constexpr const char* kDemoGroupName = "BLAGO IN STORITVE";

struct Product {
    const char* ean;
    const char* name;     // short name, 20 characters
    const char* name2;    // second part of the name
    const char* kind;     // B goods, S service
    int unit;             // SFEM code
    int vat;              // SFDDV code
    const char* price;    // without VAT
};

constexpr std::array<Product, 6> kDemoProducts{{
    {"3830001000011", "Vijak M8 x 40", "pocinkan, DIN 933", "B", 1, 1, "0.18"},
    {"3830001000028", "Matica M8", "pocinkana, DIN 934", "B", 1, 1, "0.06"},
    {"3830001000035", "Žeblji 3 x 60", "paket 1 kg", "B", 2, 1, "3.90"},
    {"3830001000042", "Čistilo za kovino", "0,5 l", "B", 1, 1, "7.45"},
    {"3830001000059", "Kruh polbeli", "500 g", "B", 1, 2, "1.65"},
    {"3830001000066", "Montaža", "ura dela", "S", 3, 1, "28.00"},
}};

constexpr std::array<const char*, 3> kDemoUnits{"KOS", "KG", "URA"};

// The opening stock of the demo's goods: quantity and purchase price, by EAN.
struct Stock {
    const char* ean;
    const char* quantity;
    const char* cost;
};

constexpr std::array<Stock, 5> kDemoStock{{
    {"3830001000011", "5000", "0.09"},
    {"3830001000028", "5000", "0.03"},
    {"3830001000035", "200", "2.10"},
    {"3830001000042", "120", "4.20"},
    {"3830001000059", "50", "0.95"},
}};

// Slovenian post offices: those of the demo's addresses and the larger towns.
constexpr std::array<std::pair<const char*, const char*>, 18> kDemoPostOffices{{
    {"1000", "Ljubljana"},
    {"1230", "Domžale"},
    {"1290", "Grosuplje"},
    {"1360", "Vrhnika"},
    {"2000", "Maribor"},
    {"2250", "Ptuj"},
    {"2380", "Slovenj Gradec"},
    {"3000", "Celje"},
    {"3320", "Velenje"},
    {"4000", "Kranj"},
    {"4220", "Škofja Loka"},
    {"4260", "Bled"},
    {"5000", "Nova Gorica"},
    {"6000", "Koper"},
    {"6230", "Postojna"},
    {"8000", "Novo mesto"},
    {"8250", "Brežice"},
    {"9000", "Murska Sobota"},
}};

// Two sellers with valid tax numbers; the first is proposed on new notes.
struct Seller {
    int code;
    const char* name;
    const char* taxNumber;
    const char* email;
};

constexpr std::array<Seller, 2> kDemoSellers{{
    {1, "Ana Kovač", "23456787", "ana.kovac@demo-trgovina.si"},
    {2, "Marko Zupan", "87654326", "marko.zupan@demo-trgovina.si"},
}};

// The firm's bank and account (15 digits with their check digits: "SI56" before them is
// a valid IBAN); the invoices print it in groups of four.
constexpr int kDemoBank = 1;
constexpr const char* kDemoBankName = "NOVA LJUBLJANSKA BANKA d.d.";
constexpr const char* kDemoBankBic = "LJBASI2X";
constexpr const char* kDemoAccount = "020100012345641";

struct PaymentMethod {
    const char* code;
    const char* description;
    int furs;  // 1: invoices paid this way are sent for fiscal confirmation
};

constexpr std::array<PaymentMethod, 4> kDemoPaymentMethods{{
    {"1", "GOTOVINA", 1},
    {"2", "PLAČILNA KARTICA", 1},
    {"3", "ČEK", 1},
    {"4", "TRANSAKCIJSKI RAČUN", 0},
}};

constexpr std::int64_t kDemoTaxNumber = 12345679;
constexpr const char* kDemoPremises = "PP1";

// The fiscal console program's own settings for the demo firm, one value between
// double quotes a line. What each line means is the console program's business; the
// start-up check of the fiscal settings wants at least 13 lines and no "0" among
// lines 1, 6, 7, 9, 10 and 13. No certificate password: the user enters it in the
// console program.
constexpr std::array<const char*, 13> kDemoConsoleSettings{
    R"(DavcnaStevilka="12345679")",
    R"(PoslovniProstor="PP1")",
    R"(ElektronskaNaprava="BLAG1")",
    R"(Okolje="TEST")",
    R"(Potrdilo="demo.p12")",
    R"(ImenikIzmenjave="C:\FURS\")",
    R"(DatotekaZahteve="RacunZaFurs.TXT")",
    R"(DatotekaOdgovora="IzhodFursRacun.txt")",
    R"(CakanjeNaOdgovor="10")",
    R"(SteviloPoskusov="3")",
    R"(Dnevnik="1")",
    R"(ImenikDnevnika="C:\FURS\Dnevnik\")",
    R"(DavcnaStevilkaProgramerja="12345679")",
};

// The console program's settings file in the program's folder, under the name the
// console program reads; a file that is there already (the console program's own)
// is kept.
bool writeDemoConsoleSettings(const platform::PathMap& paths)
{
    const FileDef* def = dictionary::findFile("DavParm");
    const QString path = paths.toLocal(qs(def->defaultName));
    if (QFileInfo::exists(path))
        return true;
    QString text;
    for (const char* line : kDemoConsoleSettings)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(platform::toCp1250(text)) >= 0 && file.commit();
}

// An account number in groups of four digits, as the invoices print it.
QString groupedAccount(const char* digits)
{
    const QString all = QString::fromLatin1(digits);
    QString out;
    for (qsizetype i = 0; i < all.size(); i += 4)
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + all.mid(i, 4);
    return out;
}

OpeningStockPosting& installedOpeningStockPosting()
{
    static OpeningStockPosting posting;
    return posting;
}

const OpeningStockPosting& openingStockPosting()
{
    return installedOpeningStockPosting();
}

// The stand-in fiscal console built with the program: beside the program (an installed
// program's folder), else in the build's "tools" folder (the program lies in
// "src/app", a test program in "tests/<folder>"); empty when neither holds it.
QString builtFiscalConsole()
{
    const QString here = QCoreApplication::applicationDirPath();
    if (here.isEmpty())
        return {};
    for (const QString& candidate :
         {here + QStringLiteral("/zv_fiscal_console"), here + QStringLiteral("/../../tools/zv_fiscal_console")}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

// Where zadaver.conf names the fiscal console program (invoices/fiscalconsole.h).
const QString kConsoleSection = QStringLiteral("Programs");
const QString kConsoleKey = QStringLiteral("FiscalConsole");

// A setting that is missing, empty or 0.
bool unset(const platform::Settings& settings, const QString& section, const QString& key)
{
    const QString value = settings.value(section, key).value_or(QString()).trimmed();
    return value.isEmpty() || value == QStringLiteral("0");
}

}  // namespace

bool setUpDemoWorkstation(platform::Settings& settingsObject, const platform::PathMap& paths)
{
    bool ok = writeDemoConsoleSettings(paths);
    // A new product and a new service line propose VAT code 1 and unit 1 (KOS).
    const QString artikli = QStringLiteral("ARTIKLI");
    for (const QString& key : {QStringLiteral("SifraDDV"), QStringLiteral("SifraEM")})
        if (unset(settingsObject, artikli, key))
            ok = settingsObject.write(artikli, key, QStringLiteral("1")) && ok;
    const auto conf =
        platform::sharedIniFile(QDir(paths.dataFolder()).filePath(platform::PathMap::kConfigFileName.toString()));
    if (conf->fault().isEmpty() && conf->value(kConsoleSection, kConsoleKey).value_or(QString()).trimmed().isEmpty()) {
        const QString console = builtFiscalConsole();
        if (!console.isEmpty())
            ok = conf->setValue(kConsoleSection, kConsoleKey, console) && ok;
    }
    return ok;
}

void installOpeningStockPosting(OpeningStockPosting posting)
{
    installedOpeningStockPosting() = std::move(posting);
}

DataFolderCheck checkDataFolder(platform::data::DataEnvironment& environment, const QString& dataFolder,
                                DatabaseLooks& looks)
{
    using platform::data::DatabaseLook;
    DataFolderCheck check;
    const auto lookAt = [&looks](const QString& folder) -> const DatabaseLook& { return looks.of(folder); };
    // A database that cannot be read counts as holding every table and some records.
    const auto holds = [&](const QString& folder, const QString& table) {
        const DatabaseLook& look = lookAt(folder);
        return look.state == DatabaseLook::State::Missing ? false
               : look.usable() ? look.tables.contains(table, Qt::CaseInsensitive)
                               : true;
    };
    const auto holdsRecords = [&](const QString& folder) {
        const DatabaseLook& look = lookAt(folder);
        return look.state != DatabaseLook::State::Missing && (!look.usable() || look.holdsRecords);
    };
    int present = 0;
    bool dataFolderHoldsCore = false;
    bool records = holdsRecords(dataFolder);
    for (std::string_view label : kCoreFiles) {
        const FileDef* def = dictionary::findFile(label);
        const TablePlace place = placeOf(environment, *def);
        if (holds(place.folder, place.table))
            ++present;
        else
            check.missing.append(qs(label) + QStringLiteral(" (") + environment.resolvedName(*def) + u')');
        records = records || holdsRecords(place.folder);
        const QString defaultTable = QFileInfo(qs(def->defaultName)).completeBaseName().toLower();
        dataFolderHoldsCore = dataFolderHoldsCore || holds(dataFolder, defaultTable);
    }
    const DatabaseLook& own = lookAt(dataFolder);
    const bool complete = own.mark(kSetupCompleteMark.toString()) == QStringLiteral("1");
    // The data folder holds the core files while every name leads elsewhere, to none.
    const bool ledAway = present == 0 && dataFolderHoldsCore;
    if (!complete && !records && !ledAway) {
        // A first start, or one whose set-up was cut short: the set-up (re)starts.
        check.state = DataFolderCheck::State::New;
        check.demo = own.mark(kSetupDemoMark.toString()) == QStringLiteral("1");
    } else if (check.missing.isEmpty()) {
        check.state = DataFolderCheck::State::Complete;
    } else {
        check.state = DataFolderCheck::State::Incomplete;
    }
    return check;
}

bool holdsDemoFirm(platform::data::DataEnvironment& environment, const QString& dataFolder, DatabaseLooks& looks)
{
    const QString demo = QStringLiteral("1");
    if (looks.of(dataFolder).mark(kSetupDemoMark.toString()) == demo)
        return true;
    // The firm's data where section "FILE" leads (a workstation sharing them).
    const TablePlace place = placeOf(environment, *dictionary::findFile(kCoreFiles.front()));
    return looks.of(place.folder).mark(kSetupDemoMark.toString()) == demo;
}

bool confirmIncompleteFolder(const DataFolderCheck& check)
{
    const QString text = QStringLiteral(" V podatkovni mapi manjkajo datoteke:||") + check.missing.join(u'|') +
                         QStringLiteral(
                             "||Druge datoteke v mapi že vsebujejo podatke. Morda nastavitve v razdelku FILE"
                             " kažejo drugam ali pa so bile datoteke izgubljene.||Nadaljujem in ustvarim manjkajoče"
                             " datoteke prazne?");
    return platform::askYesNo(QStringLiteral(" OPOZORILO"), text, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2);
}

bool createDataFiles(DataContext& context)
{
    platform::data::DataEnvironment& environment = context.environment();
    std::vector<platform::data::FileRelations*> opened;
    bool ok = true;
    for (const FileDef& def : dictionary::files()) {
        if (def.driver != platform::data::Driver::Indexed || !def.aliasOf.empty() || def.privateWork ||
            sharesAnotherFilesTable(environment, def))
            continue;
        platform::data::FileRelations* relations = context.relations(def);
        if (relations->open(Report::Show) != Status::Ok) {
            ok = false;
            break;
        }
        opened.push_back(relations);
    }
    for (auto* relations : opened)
        if (relations->close() != Status::Ok)
            ok = false;
    return ok;
}

bool setUpDemoData(DataContext& context, const Globals& globals, const platform::PathMap& paths)
{
    const std::array<const char*, 19> labels{"APPINS",   "APPINRA", "SFENOTE",  "SFVRPROM", "SFEM",    "SFDDV",
                                             "SFPARTN",  "ARTIKLI", "DavPros",  "SFNACPL",  "SFPTT",   "SFDRZAVE",
                                             "SFPRODAJ", "SFBANKE", "SFBANBIC", "SFPARRA",  "SFENPAR", "eTRR",
                                             "SFGRUPE"};
    std::map<std::string_view, FileAccess*> files;
    for (const char* label : labels) {
        FileAccess* file = context.file(QString::fromLatin1(label));
        if (!file || file->open(Report::Show) != Status::Ok)
            return false;
        files[label] = file;
    }
    // False when a file could not complete (shown).
    const auto closeAll = [&files] {
        bool closed = true;
        for (auto& [label, file] : files)
            if (file->close() != Status::Ok)
                closed = false;
        return closed;
    };

    // A new record of a file, filled in and added; numbered keys take the numbers set.
    const auto add = [&files](std::string_view label, const std::function<void(Record&)>& fill) {
        FileAccess* file = files.at(label);
        if (file->prime() != Status::Ok)
            return false;
        fill(file->record());
        return file->insert() == Status::Ok;
    };

    // The firm's record one folder up: a database of its own, so a transaction of its own.
    std::optional<DataContext::Transaction> transaction(std::in_place, context);
    bool ok = transaction->ok();

    FileAccess* appins = files.at("APPINS");
    appins->record().clear();
    appins->record().setInteger(u"SIFRAPODJETJA", globals.SifraFirme);
    if (ok && appins->fetch(u"APPINS:FIRMAKLJUC", Report::Quiet) == Status::NotFound) {
        ok = add("APPINS", [&](Record& r) {
            r.setInteger(u"SIFRAPODJETJA", globals.SifraFirme);
            r.setText(u"NAZIVPODJETJA", QStringLiteral("DEMO TRGOVINA d.o.o."));
            r.setText(u"NAZIVIIDEL", QStringLiteral("Veleprodaja tehničnega blaga"));
            r.setText(u"NASLOV", QStringLiteral("Dunajska cesta 100"));
            r.setText(u"POSTAKRAJ", QStringLiteral("1000 Ljubljana"));
            r.setText(u"TELEFON_1", QStringLiteral("01 234 56 78"));
            r.setText(u"E_MAIL", QStringLiteral("info@demo-trgovina.si"));
            r.setText(u"SPLETNINASLOV", QStringLiteral("www.demo-trgovina.si"));
            r.setText(u"PODPISNIK", QStringLiteral("Janez Novak"));
            r.setText(u"TITULAPODPISNIKA", QStringLiteral("direktor"));
            r.setInteger(u"DAVCNASTEVILKA", kDemoTaxNumber);
            r.setText(u"ZAVEZANEC", QStringLiteral("D"));
            r.setText(u"PRAVNAOBLIKA", QStringLiteral("D.O.O."));
            r.setText(u"VRSTAPOSLOVNEGARACUNA", QStringLiteral("P"));
            r.setInteger(u"SIFRAPOSLOVNEGARACUNA", 1);
            r.setInteger(u"DNIVALUTE", 30);
            // The register data the invoices print in their footer.
            r.setText(u"STEVILKASRG", QStringLiteral("1/12345/00"));
            r.setDay(u"DATUMSRG", platform::dayFromCivil(2005, 3, 15));
            r.setText(u"REGISTRACIJAPRISODISCU", QStringLiteral("Okrožno sodišče v Ljubljani"));
            r.setText(u"MATICNAOBRTNO", QStringLiteral("1234567000"));
            r.setText(u"SIFRADEJAVNOSTI", QStringLiteral("46.740"));
            r.setDecimal(u"OSNOVNIKAPITAL", Decimal(7500));
        });
        ok = ok && add("APPINRA", [&](Record& r) {
            r.setInteger(u"SIFRAPODJETJA", globals.SifraFirme);
            r.setInteger(u"SIFRAPOSLOVNEGARACUNA", 1);
            r.setText(u"TIPRACUNA", QStringLiteral("P"));
            // Without the country and check digits: the invoices print "SI56 " before it.
            r.setText(u"STEVILKARACUNA", groupedAccount(kDemoAccount));
            r.setInteger(u"SIFRABANKE", kDemoBank);
        });
    }
    ok = ok && transaction->commit();
    if (!ok)
        transaction->rollback();
    ok = ok && writeDemoConsoleSettings(paths);

    // The data folder's part with the mark that the set-up is complete, all or nothing;
    // skipped when another start completed it meanwhile.
    platform::data::StoreConnection* store = context.connection();
    const QString folder = paths.dataFolder();
    // The opening stock's files are opened before the transaction.
    std::function<bool(const OpeningStock&)> postOpeningStock;
    if (ok && openingStockPosting()) {
        postOpeningStock = openingStockPosting()(context);
        ok = bool(postOpeningStock);
    }
    if (ok)
        transaction.emplace(context);
    ok = ok && store && transaction->ok();
    if (ok && store->mark(folder, kSetupCompleteMark.toString()) == QStringLiteral("1")) {
        ok = transaction->commit();
        return closeAll() && ok;
    }

    ok = ok && add("SFENOTE", [](Record& r) {
        r.setInteger(u"ENOTA", 1);
        r.setText(u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE"));
        r.setText(u"TIP", QStringLiteral("V"));
        r.setText(u"NASLOVENOTE", QStringLiteral("Dunajska cesta 100"));
        r.setText(u"KRAJENOTE", QStringLiteral("Ljubljana"));
        r.setText(u"POSTNASTEVILKA", QStringLiteral("1000"));
    });
    for (const DemoKind& kind : kDemoKinds)
        ok = ok && add("SFVRPROM", [&kind](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setText(u"OZNAKADOKUMENTA", QString::fromUtf8(kind.mark));
            r.setInteger(u"VRSTAPROMETA", kind.number);
            r.setText(u"OPISPROMETA", QString::fromUtf8(kind.description));
            r.setText(u"NAZIVDOKUMENTA", QString::fromUtf8(kind.document));
            r.setText(u"PROMETNAZALOGO", QString::fromUtf8(kind.stockSign));
        });
    for (std::size_t i = 0; i < kDemoUnits.size(); ++i)
        ok = ok && add("SFEM", [&](Record& r) {
            r.setInteger(u"SIFRAEM", std::int64_t(i + 1));
            r.setText(u"NAZIVEM", QString::fromUtf8(kDemoUnits[i]));
        });
    const std::array<Decimal, 2> rates{Decimal(22), *Decimal::parse("9.5")};
    for (std::size_t i = 0; i < rates.size(); ++i)
        ok = ok && add("SFDDV", [&](Record& r) {
            r.setInteger(u"SIFRADDV", std::int64_t(i + 1));
            r.setDecimal(u"STOPNJADDV", rates[i]);
            r.setDecimal(u"PRERACUNANASTOPNJA", vatShare(rates[i]));
        });
    for (std::size_t i = 0; i < kDemoPartners.size(); ++i)
        ok = ok && add("SFPARTN", [&](Record& r) {
            const Partner& p = kDemoPartners[i];
            r.setInteger(u"SIFRA", std::int64_t(i + 1));
            r.setText(u"NAZIV", QString::fromUtf8(p.name));
            r.setText(u"NASLOV", QString::fromUtf8(p.street));
            r.setText(u"POSTNASTEVILKA", QString::fromUtf8(p.postCode));
            r.setText(u"KRAJ", QString::fromUtf8(p.town));
            r.setText(u"DRZAVA", QStringLiteral("SI"));
            r.setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
            r.setText(u"DAVCNASTEVILKA", QString::fromUtf8(p.taxNumber));
            r.setText(u"TELEFON", QString::fromUtf8(p.phone));
            r.setText(u"DDV", QStringLiteral("D"));
            r.setText(u"MATICNASTEVILKA", QString::fromLatin1(p.registration));
            // The last one takes its invoices as e-invoices (its notes then need the
            // buyer's order reference).
            r.setInteger(u"SIFRAKIS", i + 1 == kDemoPartners.size() ? 1 : 0);
            r.setInteger(u"DNIVALUTE", 30);
        });
    for (std::size_t i = 0; i < kDemoPartners.size(); ++i)
        ok = ok && add("SFPARRA", [&](Record& r) {
                 const Partner& p = kDemoPartners[i];
                 r.setInteger(u"SIFRAPARTNERJA", std::int64_t(i + 1));
                 r.setInteger(u"SIFRAPOSLOVNEGARACUNA", 1);
                 r.setText(u"STEVILKARACUNA", QString::fromLatin1(p.account));
                 r.setText(u"NAZIVBANKE", QString::fromUtf8(p.bank));
                 r.setText(u"BIC", QString::fromLatin1(p.bic));
             });
    // The firm itself as the partner of goods from its own warehouse.
    ok = ok && add("SFPARTN", [](Record& r) {
             r.setInteger(u"SIFRA", kDemoOwnPartner);
             r.setText(u"NAZIV", QStringLiteral("DEMO TRGOVINA d.o.o."));
             r.setText(u"NASLOV", QStringLiteral("Dunajska cesta 100"));
             r.setText(u"POSTNASTEVILKA", QStringLiteral("1000"));
             r.setText(u"KRAJ", QStringLiteral("Ljubljana"));
             r.setText(u"DRZAVA", QStringLiteral("SI"));
             r.setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
             r.setText(u"DAVCNASTEVILKA", QString::number(kDemoTaxNumber));
             r.setText(u"DDV", QStringLiteral("D"));
             r.setText(u"MATICNASTEVILKA", QStringLiteral("1234567000"));
             r.setText(u"TELEFON", QStringLiteral("01 234 56 78"));
         });
    ok = ok && add("SFENPAR", [](Record& r) {
             r.setInteger(u"ENOTA", 1);
             r.setInteger(u"SIFRA", kDemoOwnPartner);
         });
    // The firm's account as the e-invoices name it.
    ok = ok && add("eTRR", [](Record& r) {
             r.setInteger(u"IDENT", 1);
             r.setText(u"SWIFT", QString::fromLatin1(kDemoBankBic));
             r.setText(u"TRR", QString::fromLatin1(kDemoAccount));
             r.setText(u"POSLOVNABANKA", QString::fromUtf8(kDemoBankName));
         });
    ok = ok && add("SFGRUPE", [](Record& r) {
             r.setInteger(u"SIFRA", kDemoGroup);
             r.setText(u"NAZIV", QString::fromUtf8(kDemoGroupName));
         });
    for (const Product& p : kDemoProducts)
        ok = ok && add("ARTIKLI", [&](Record& r) {
            const Decimal price = *Decimal::parse(p.price);
            const Decimal rate = rates[std::size_t(p.vat - 1)];
            r.setText(u"EAN", QString::fromUtf8(p.ean));
            r.setText(u"KRATEKNAZIV", QString::fromUtf8(p.name));
            r.setText(u"DRUGIDELNAZIVA", QString::fromUtf8(p.name2));
            r.setText(u"VRSTAIZDELKA", QString::fromUtf8(p.kind));
            r.setInteger(u"SKUPINA", kDemoGroup);
            r.setInteger(u"MERSKAENOTA", p.unit);
            r.setInteger(u"DAVEK", p.vat);
            r.setDecimal(u"CENABREZDDV", price);
            r.setDecimal(u"CENAZDDV", (price * (Decimal(100) + rate) / Decimal(100)).rounded(2));
            r.setText(u"VODENJEZALOGE", QString::fromUtf8(p.kind[0] == 'S' ? "N" : "D"));
        });

    ok = ok && add("SFDRZAVE", [](Record& r) {
             r.setText(u"OZNAKADRZAVE", QStringLiteral("SI"));
             r.setText(u"NAZIVDRZAVE", QStringLiteral("SLOVENIJA"));
         });
    for (const auto& [code, name] : kDemoPostOffices)
        ok = ok && add("SFPTT", [&code, &name](Record& r) {
                 r.setText(u"OZNAKADRZAVE", QStringLiteral("SI"));
                 r.setText(u"POSTNASTEVILKA", QString::fromUtf8(code));
                 r.setText(u"NAZIVPOSTE", QString::fromUtf8(name));
             });
    for (const Seller& s : kDemoSellers)
        ok = ok && add("SFPRODAJ", [&s](Record& r) {
                 r.setInteger(u"SIFRA", s.code);
                 r.setText(u"IME", QString::fromUtf8(s.name));
                 r.setText(u"E_NASLOV", QString::fromUtf8(s.email));
                 r.setText(u"SPOROCILAKAM", QStringLiteral("E"));
                 r.setText(u"DAVCNASTEV", QString::fromUtf8(s.taxNumber));
             });
    ok = ok && add("SFBANKE", [](Record& r) {
             r.setInteger(u"SIFRABANKE", kDemoBank);
             r.setText(u"OZNAKABANKE", QStringLiteral("NLB"));
             r.setText(u"POSLOVNABANKANAZIV", QString::fromUtf8(kDemoBankName));
             r.setText(u"NASLOVBANKE", QStringLiteral("Trg republike 2"));
             r.setText(u"POSTA", QStringLiteral("1000 Ljubljana"));
             r.setText(u"TELEFON", QString::fromLatin1(kDemoBankBic));  // the invoices print it after "SWIFT: "
         });
    ok = ok && add("SFBANBIC", [](Record& r) {
             r.setInteger(u"SIFRABANKE", kDemoBank);
             r.setText(u"NAZIVBANKE", QString::fromUtf8(kDemoBankName));
             r.setText(u"NASLOVBANKE", QStringLiteral("Trg republike 2"));
             r.setText(u"POSTAKRAJ", QStringLiteral("1000 Ljubljana"));
             r.setText(u"BICBANKE", QString::fromLatin1(kDemoBankBic));
         });

    // Payment methods; cash and cards are sent for fiscal confirmation.
    for (const PaymentMethod& m : kDemoPaymentMethods)
        ok = ok && add("SFNACPL", [&m](Record& r) {
            r.setText(u"NACINPLACILA", QString::fromUtf8(m.code));
            r.setText(u"OPISPLACILA", QString::fromUtf8(m.description));
            r.setInteger(u"FURS", m.furs);
        });

    // A business premises registered with the tax authority, so that cash invoices can
    // be confirmed.
    ok = ok && add("DavPros", [](Record& r) {
        r.setInteger(u"AKTIVNOST", 1);
        r.setText(u"DAVSTEVPODJ", QString::number(kDemoTaxNumber));
        r.setText(u"PROSTOR", QString::fromLatin1(kDemoPremises));
        r.setDay(u"DATUMVELJAV", platform::dayFromCivil(2016, 1, 1));
        r.setText(u"PREMICPROSTOR", QStringLiteral("N"));
        r.setInteger(u"STEVKO", 1727);
        r.setInteger(u"STEVSTAVBE", 1212);
        r.setInteger(u"STEVDELSTAVBE", 1);
        r.setText(u"ULICA", QStringLiteral("Dunajska cesta"));
        r.setText(u"HISNASTEV", QStringLiteral("100"));
        r.setText(u"NASELJE", QStringLiteral("Ljubljana"));
        r.setText(u"POSTANAZIV", QStringLiteral("Ljubljana"));
        r.setText(u"POSTASTEV", QStringLiteral("1000"));
        r.setText(u"DAVSTEVPROG", QString::number(kDemoTaxNumber));
        r.setDay(u"DATUMPRIJAVE", platform::dayFromCivil(2015, 12, 15));
    });

    // The opening stock of the goods, as an opening document posted by the stock part.
    if (ok && postOpeningStock) {
        OpeningStock opening;
        opening.vrstaProdaje = QStringLiteral("V");
        opening.enota = 1;
        opening.vrstaPrometa = globals.VRSTAPROMETAOTVORITEV;
        opening.date = platform::dayFromCivil(platform::civilFromDay(platform::today())->year, 1, 1);
        for (const Stock& st : kDemoStock)
            opening.lines.push_back(
                {QString::fromLatin1(st.ean), *Decimal::parse(st.quantity), *Decimal::parse(st.cost)});
        ok = postOpeningStock(opening);
    }

    ok = ok && store->setMark(folder, kSetupCompleteMark.toString(), QStringLiteral("1"));
    ok = ok && transaction->commit();
    if (!ok && transaction)
        transaction->rollback();
    return closeAll() && ok;
}

bool setUpDataFolder(DataContext& context, const Globals& globals, const platform::PathMap& paths, DemoFirm demoFirm)
{
    const bool demo = demoFirm == DemoFirm::Yes;
    const QString folder = paths.dataFolder();
    platform::data::FileError error;
    platform::data::StoreConnection* store = context.connection(&error);
    bool ok = store != nullptr;
    // The demo is marked first, so that a start cut short resumes it even when the
    // next start does not ask for it.
    if (ok && demo && !store->setMark(folder, kSetupDemoMark.toString(), QStringLiteral("1")))
        ok = false;
    if (ok && !createDataFiles(context))
        return false;  // the data layer has said why
    if (ok && demo) {
        if (setUpDemoData(context, globals, paths))
            return true;
        const FileError& failed = store->lastError();
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Priprava demo podjetja ni uspela.") +
                                  (failed ? QStringLiteral("|| Napaka: ") + failed.errorText() : QString()) +
                                  QStringLiteral("|| Ob naslednjem zagonu programa se priprava nadaljuje."),
                              platform::MessageIcon::Warning);
        return false;
    }
    ok = ok && store->setMark(folder, kSetupCompleteMark.toString(), QStringLiteral("1"));
    if (!ok) {
        const FileError failed = store ? store->lastError() : error;
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Priprave podatkovne mape ni bilo mogoče dokončati:|") + folder +
                                  QStringLiteral("|| Napaka: ") + failed.errorText() +
                                  QStringLiteral("|| Ob naslednjem zagonu programa se priprava nadaljuje."),
                              platform::MessageIcon::Warning);
    }
    return ok;
}

}  // namespace shell
