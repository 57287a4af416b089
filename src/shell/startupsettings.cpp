/*
 * Fills the program's globals from five settings files and from the firm's record, and passes the
 * data file names found on the way to FileNames. A Section ties one section of one file to typed
 * reads: the key's text is fetched first, then converted to the type of the global. The steps
 * depend on each other through Globals: readFirstSettings sets the firm number that readFirm looks
 * up, and readFiscalFolder sets the folder that readFiscalSettings builds on, so each first step
 * must come before its second. Reading also changes the files: some values, the password's digest
 * among them, are written back.
 */
#include "shell/startupsettings.h"

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/documentmarks.h"
#include "shell/filenames.h"
#include "shell/globals.h"
#include "shell/programsettings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <concepts>

namespace shell {

using platform::clipped;
using platform::Decimal;
using platform::Settings;

namespace {

// An enum rather than a bare bool, so that a call says what it asks for and a stray bool or number
// cannot be passed in its place.
enum class Back : bool { No, Yes };  // written back

// One section of one settings file, read key by key into globals by the reading
// rules of platform::Settings.
class Section {
public:
    // Keeps only a reference to the file, so the Settings must outlive the Section; the name is
    // its own copy.
    Section(Settings& file, QString name) : file_(file), name_(std::move(name)) {}

    // The typed reads below all fetch through here. Defaults are therefore given as text even for
    // numbers ("19" for VrstaPrometaOtvoritev) and go through the same conversion as a value from
    // the file.
    QString text(const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        return back == Back::Yes ? file_.writtenBack(name_, key, defaultValue)
                                 : file_.readText(name_, key, defaultValue);
    }
    // The read overloads are chosen by the type of the global, so changing a field's type in
    // Globals changes how its key is parsed without any change at the call.
    template <int N>
    void read(Text<N>& global, const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        global = text(key, defaultValue, back);
    }
    // Takes part only for integral types, so a Text or Decimal global cannot end up here. T is
    // passed on to settingWhole, so the conversion is made for the field's own type.
    template <std::integral T>
    void read(T& global, const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        global = platform::settingWhole<T>(text(key, defaultValue, back));
    }
    // The number of decimal places comes before the key, which also sets these calls apart from
    // the others. There is no Back here: a default such as "9.5" for DDVNizja is used without
    // being asked into the file.
    void read(Decimal& global, int places, const QString& key, const QString& defaultValue)
    {
        global = platform::settingDecimal(text(key, defaultValue), places);
    }
    // The result matters to readAccessPassword, which empties the clear password only after a
    // write that succeeded.
    bool write(const QString& key, const QString& value) { return file_.write(name_, key, value); }
    // Takes no default, unlike text(), so a caller can tell a key that is missing from one that is
    // present but empty.
    std::optional<QString> value(const QString& key) const { return file_.value(name_, key); }

private:
    Settings& file_;
    QString name_;
};

// Section names are part of the files' format, the letter Š included. With another spelling the
// existing keys would not be found and the defaults would be used without any message.
const QString kSplosnoSection = QStringLiteral("SPLOŠNO");
const QString kEracuniSection = QStringLiteral("Eracuni");
const QString kFurs = QStringLiteral("FURS");

// Must run after PartnerjiFIN has been read into g. For a value other than "N" it does nothing,
// and FileNames keeps the name it already has.
void readPartnerMirrorName(const Globals& g, FileNames& names)
{
    // "N": the mirror is a file of our own; otherwise it is the outside accounting
    // program's partner file that section "FILE" names.
    if (g.PARTNERJINORKAL == "N")
        names.setName("SFPARTFIN", QStringLiteral("SFPARFIN.TPS"));
}

}  // namespace

SettingsFiles SettingsFiles::open(const platform::PathMap& paths)
{
    // The values go in by position, so their order must match the declaration of SettingsFiles.
    // KAL.INI and ZENK.INI each appear twice under different paths and are opened as separate
    // Settings; swapping two of them would still compile but read keys from the wrong file.
    return {Settings::open(paths, u"KAL.INI"), Settings::open(paths, u".\\KAL.INI"),
            Settings::open(paths, u"BACKUP.INI"), Settings::open(paths, u"C:\\FURS\\ZENK.INI"),
            Settings::open(paths, u".\\ZENK.INI")};
}

// Returns the access password in digest form, whichever form the file holds. A filled "Odstop"
// comes first, even beside a stored digest, which it then replaces. Without one, a stored digest
// that can be parsed is returned and nothing is written. With neither key in the file, the default
// is turned into a digest and stored.
AccessPassword readAccessPassword(Settings& kal)
{
    Section splosno(kal, kSplosnoSection);
    // Asked for with value() and not text(): a default returned for a missing key would look like
    // a clear password waiting to be converted.
    const std::optional<QString> inClear = splosno.value(QStringLiteral("Odstop"));
    // An empty key counts as no clear text. That is the state a finished conversion leaves behind,
    // so the next start goes on to the stored digest.
    const bool migrate = inClear && !inClear->isEmpty();
    if (!migrate)
        if (const auto hashed = splosno.value(kOdstopHashKey.toString()))
            if (auto stored = AccessPassword::fromStored(*hashed))
                return *stored;

    // The key holds the password backwards, in at most 19 characters.
    QString password = clipped(inClear.value_or(kOdstopDefault.toString()).left(19));
    // Undoes the stored order: "cba" in the key becomes the password "abc". The cut to 19
    // characters was made on the reversed text, so of a longer key it is the beginning of the
    // password that is dropped, not its end.
    std::reverse(password.begin(), password.end());
    AccessPassword access = AccessPassword::fromPassword(password);
    // The clear text goes only once its digest is safely stored.
    if (splosno.write(kOdstopHashKey.toString(), access.stored()) && migrate)
        splosno.write(QStringLiteral("Odstop"), QString());
    // Returned even if the digest could not be written: the start goes on with this password, a
    // clear key stays in the file, and the next start tries the conversion again.
    return access;
}

// Mostly independent reads, but a few lines rely on the one before: a name is passed to FileNames,
// or a helper is called, only once the globals it uses have been read. Keep such pairs together
// when adding or moving keys.
void readFirstSettings(SettingsFiles& files, Globals& g, FileNames& names)
{
    g.DANES = platform::today();
    // readFirm uses this number as the key of the firm's record.
    g.SifraFirme = 1;

    Section splosno(files.kal, kSplosnoSection);
    splosno.read(g.VRSTAPROMETAOTVORITEV, QStringLiteral("VrstaPrometaOtvoritev"), QStringLiteral("19"));
    // The kind is a constant of the program, turned into text because defaults are passed as text.
    splosno.read(g.VrstaPrometaPrenos, QStringLiteral("VrstaPrometaPrenos"), kinds::text(kinds::kTransfer));
    splosno.read(g.VRSTAIZPISARACUNA, QStringLiteral("Vrsta izpisa racuna"), QStringLiteral("S"));
    splosno.read(g.VRSTAPROMETALP, QStringLiteral("Vrsta prometa LP"), QStringLiteral("0"));
    splosno.read(g.SPODNJAVRSTA1, QStringLiteral("Spodnja vrstica 1"), {});
    splosno.read(g.SPODNJAVRSTA2, QStringLiteral("Spodnja vrstica 2"), {});
    splosno.read(g.FIKSNAOPOMBARACUNA, QStringLiteral("Fiksna opomba računa"), {});
    splosno.read(g.IZPISZAKLJUCNICA, QStringLiteral("Izpis zakljucnice"), QStringLiteral("0"));
    splosno.read(g.TEKSTTOVORNILIST, QStringLiteral("Zakljucnica tekst"), QStringLiteral("Zaključnica"));
    splosno.read(g.IZPISSKLADISCA, QStringLiteral("Izpis skladišča"), QStringLiteral("1"));
    splosno.read(g.UPORABASTRM, QStringLiteral("UporabaSTRM"), QStringLiteral("0"));
    splosno.read(g.SKLICPREDRACUN, QStringLiteral("SklicPredracun"), QStringLiteral("7"));
    splosno.read(g.IZPISOVPREVZEMA, QStringLiteral("IzpisovPrevzema"), QStringLiteral("1"));
    splosno.read(g.POPUSTZAGOTOVINO, 2, QStringLiteral("PopustZaGotovino"), QStringLiteral("0"));
    splosno.read(g.TAKOJIZPISRACUNA, QStringLiteral("IzpisRacunaPoPrenosuDob"), QStringLiteral("1"));
    splosno.read(g.IZPISPREDRACUNAPODROBNO, QStringLiteral("IzpisPredracunaPodrobno"), QStringLiteral("0"));
    splosno.read(g.OSVEZITEVDOK, QStringLiteral("OsvezitevPoPrenosuDob"), QStringLiteral("1"));
    splosno.read(g.PARTNERJINORKAL, QStringLiteral("PartnerjiFIN"), QStringLiteral("N"));
    readPartnerMirrorName(g, names);
    splosno.read(g.VALUTAKAPITALA, QStringLiteral("Valuta kapitala"), QStringLiteral(" EUR"));
    splosno.read(g.CeneGeslo, QStringLiteral("CeneGeslo"), QStringLiteral("1"));
    // More than a read: it may store a digest in this same file and empty the clear key.
    g.GesloDostopa = readAccessPassword(files.kal);
    splosno.read(g.SifraDavcna, QStringLiteral("SifraDavcna"), QStringLiteral("0"));
    splosno.read(g.STAROSTRACUNA, QStringLiteral("StarostRacuna"), QStringLiteral("8"));
    // Once written back, the value stands in the file, so a later change of the default here no
    // longer reaches an installation that has already stored it.
    splosno.read(g.DOVOLJENOSPREMINJANJE, QStringLiteral("Popravki"), QStringLiteral("0"), Back::Yes);
    splosno.read(g.IZPISINFOKOLICINE, QStringLiteral("IzpisInfoKolicine"), QStringLiteral("0"));
    splosno.read(g.PrikazMarzePriVnosu, QStringLiteral("PrikazMarzePriVnosu"), QStringLiteral("0"));

    Section racun(files.kal, QStringLiteral("RAČUN"));
    racun.read(g.PRAZNEVRSTICERACUN, QStringLiteral("Stevilo praznih vrstic v glavi racuna"), QStringLiteral("0"));
    racun.read(g.RACUNCRTA, QStringLiteral("Crta v glavi racuna"), QStringLiteral("0"));

    // The same section name as above, but in the other settings file. A key moved between the two
    // groups would be looked for in the wrong file and quietly get its default.
    Section general(files.settingsObject, kSplosnoSection);
    general.read(g.POSEBENPOPUST, 2, QStringLiteral("PosebenPopust"), {});
    general.read(g.OSNOVNAENOTA, QStringLiteral("OsnovnoSkladisce"), QStringLiteral("1"));
    general.read(g.ENOSKLADISCE, QStringLiteral("EnoSkladisce"), QStringLiteral("D"));
    general.read(g.VRSTAPROMETARACUN, QStringLiteral("VrstaPrometaRacun"), {});
    general.read(g.VRSTAPROMETANABAVA, QStringLiteral("VrstaPrometaNabava"), {});
    general.read(g.VRSTAPROMETADOBAVNICA, QStringLiteral("VrstaPrometaDobavnica"), {});
    general.read(g.NACINVODENJAZALOG, QStringLiteral("NacinVodenjaZalog"), QStringLiteral("PNAC"));
    general.read(g.DatumZakljuceneMesecneObdelave, QStringLiteral("DatumZakljuceneMesecneObdelave"), {});
    general.read(g.DatumDovoljeneObdelave, QStringLiteral("DatumDovoljeneObdelave"), {});
    general.read(g.KrajIzdajeDokumenta, QStringLiteral("KrajIzdajeDokumenta"), {});
    general.read(g.SifraPrometaPredracuni, QStringLiteral("SifraPrometaPredracuni"), kinds::text(kinds::kProforma));
    general.read(g.KalkulacijaVP, QStringLiteral("KalkulacijaVP"), QStringLiteral("N"));
    general.read(g.KALKULACIJAMP, QStringLiteral("KalkulacijaMP"), QStringLiteral("N"));
    general.read(g.WORDPREDOGLED, QStringLiteral("WordPredogled"), QStringLiteral("0"));
    general.read(g.DDVNizja, 2, QStringLiteral("DDVNizja"), QStringLiteral("9.5"));
    general.read(g.DDVVisja, 2, QStringLiteral("DDVVisja"), QStringLiteral("22"));
    general.read(g.DDVObrVisja, 2, QStringLiteral("DDVObrVisja"), QStringLiteral("22"));
    general.read(g.DDVObrNizja, 2, QStringLiteral("DDVObrNizja"), QStringLiteral("9.5"));

    Section artikli(files.settingsObject, QStringLiteral("ARTIKLI"));
    artikli.read(g.SifraDDV, QStringLiteral("SifraDDV"), {});
    artikli.read(g.SifraEM, QStringLiteral("SifraEM"), {});

    Section nabava(files.settingsObject, QStringLiteral("NABAVA"));
    nabava.read(g.MarzaNaDebelo, 2, QStringLiteral("MarzaNaDebelo"), {});
    nabava.read(g.MARZANADROBNO, 2, QStringLiteral("MarzaNaDrobno"), {});
    nabava.read(g.MejnaMarza, 2, QStringLiteral("MejnaMarza"), {});
    nabava.read(g.DealerMarza, 2, QStringLiteral("DealerMarza"), {});
    nabava.read(g.NabavnaEnakaProdajni, QStringLiteral("NabavnaEnakaProdajni"), {});

    Section noviDdv(files.kal, QStringLiteral("NOVIDDV"));
    noviDdv.read(g.NovaSifraVisja, QStringLiteral("NovaSifraVisja"), {});
    noviDdv.read(g.NOVIDDVVISJI, 2, QStringLiteral("NoviDDVvisji"), {});
    noviDdv.read(g.NOVIDDVNIZJI, 2, QStringLiteral("NoviDDVnizji"), {});

    Section izpisi(files.settingsObject, QStringLiteral("IZPISI"));
    // Two Sections of the same name are in use at once: SlikaPodpisa and IzpisSlikePodpisa come
    // from files.kal, the other keys of this group from files.settingsObject.
    Section izpisiKal(files.kal, QStringLiteral("IZPISI"));
    izpisi.read(g.KALOSIFRA, QStringLiteral("SifraKalo"), QStringLiteral("37"), Back::Yes);
    izpisi.read(g.PodgrupaDobavitelj, QStringLiteral("PodgrupaDobavitelj"), QStringLiteral("0"));
    izpisi.read(g.ManjseNalepke, QStringLiteral("ManjseNalepke"), QStringLiteral("0"));
    izpisi.read(g.PREDOGLEDDOBAVNICE, QStringLiteral("PredogledDobavnice"), QStringLiteral("0"));
    izpisi.read(g.PREDOGLEDRACUNA, QStringLiteral("PredogledRacuna"), QStringLiteral("0"));
    izpisiKal.read(g.SLIKAPODPISA, QStringLiteral("SlikaPodpisa"), {});
    izpisiKal.read(g.IZPISSLIKEPODPISA, QStringLiteral("IzpisSlikePodpisa"), QStringLiteral("0"));
    izpisi.read(g.VSITRRNARACUNU, QStringLiteral("VsiTRRnaRacunu"), QStringLiteral("0"));
    izpisi.read(g.SIFRAOPOMBENARACUNIH, QStringLiteral("SifraOpombeNaRacunih"), QStringLiteral("0"));
    izpisi.read(g.BREZSKLICAINKODENAMENA, QStringLiteral("BrezSklicaInKodeNamena"), QStringLiteral("0"));
    izpisi.read(g.ANGL, QStringLiteral("DobropisANGL"), QStringLiteral("0"));

    Section eracuni(files.kal, kEracuniSection);
    eracuni.read(g.ERACUN, QStringLiteral("Uporaba"), QStringLiteral("0"));
    eracuni.read(g.PRIVZETAKODANAMENA, QStringLiteral("Privzeta koda namena"), QStringLiteral("COST"), Back::Yes);
    eracuni.read(g.DODAJANJEPRILOG, QStringLiteral("Rocno dodajanje prilog"), QStringLiteral("1"), Back::Yes);
    eracuni.read(g.SKLICSISTEM, QStringLiteral("SklicSistem"), QStringLiteral("RK"), Back::Yes);
    eracuni.read(g.eTRR, QStringLiteral("eTRR"), QStringLiteral("eTRR.TPS"), Back::Yes);
    // Passed on straight after the read, so that FileNames gets the name from the settings and not
    // what g held before.
    names.setName("eTRR", g.eTRR);
    eracuni.read(g.POTDOERACUNOV, QStringLiteral("PotDoEracunov"), {});
    // Needs ERACUN and POTDOERACUNOV, both read above: the second is the folder, the first decides
    // whether a missing folder is reported.
    readEInvoiceNames(files, g, names);
    eracuni.read(g.eRACNAM, QStringLiteral("eRACNAM"), QStringLiteral("eRACNAM.TPS"), Back::Yes);
    names.setName("eRACNAM", g.eRACNAM);
    eracuni.read(g.IMENIKARHIVERACUNI, QStringLiteral("PotDoArhivaErac"), {});
    eracuni.read(g.POTDOXMLRACUNOV, QStringLiteral("PotDoXMLRacunov"), {});
    eracuni.read(g.IMEXMLEXE, QStringLiteral("PotImeXMLexe"), {});
    // These two are separate from DDVVisja and DDVNizja above, which are read from another file
    // and section. The defaults agree (22 and 9.5), but changing one pair leaves the other as it
    // was.
    eracuni.read(g.VisjaStopnjaDDV, 2, QStringLiteral("Višja stopnja DDV"), QStringLiteral("22"));
    eracuni.read(g.NizjaStopnjaDDV, 2, QStringLiteral("Nižja stopnja DDV"), QStringLiteral("9.5"));
    eracuni.read(g.GLNKODA, QStringLiteral("GLNkoda"), QStringLiteral("0"));

    Section global(files.kal, QStringLiteral("Global"));
    global.read(g.ZZIBIC, QStringLiteral("ZZIBIC"), QStringLiteral("BIZBSI2DICL"));

    Section backup(files.backup, QStringLiteral("Global"));
    backup.read(g.DatumBackup, QStringLiteral("DatumBackup"), {});
    backup.read(g.UraBackup, QStringLiteral("UraBackup"), {});
}

// Takes the folder from g and does not read PotDoEracunov itself, so the caller must have set it.
// With a blank folder the three names stay as they were, both in g and in FileNames, and the user
// is told only when ERACUN is not zero.
void readEInvoiceNames(SettingsFiles& files, Globals& g, FileNames& names)
{
    const QString folder = clipped(g.POTDOERACUNOV);
    if (folder.isEmpty()) {
        if (g.ERACUN != 0)
            platform::showMessage(QStringLiteral("OBVESTILO"),
                                  QStringLiteral(" Določite poti do podatkov za eRAČUNE v nastavitvah programa."),
                                  platform::MessageIcon::Information);
        return;
    }
    Section eracuni(files.kal, kEracuniSection);
    // The folder serves only to build the default. Once a full path is stored under the key, that
    // path is used, so a new PotDoEracunov alone does not move the file; the same holds for the
    // two keys below.
    eracuni.read(g.eRACUNI, QStringLiteral("eRACUNI"), joinSettingsPath(folder, QStringLiteral("eRACUNI.TPS")), Back::Yes);
    eracuni.read(g.eRACUNIP, QStringLiteral("eRACUNIP"), joinSettingsPath(folder, QStringLiteral("eRACUNIP.TPS")), Back::Yes);
    eracuni.read(g.eRACPRIL, QStringLiteral("eRACPRIL"), joinSettingsPath(folder, QStringLiteral("eRACPRIL.TPS")), Back::Yes);
    names.setName("eRACUNI", g.eRACUNI);
    names.setName("eRACUNIP", g.eRACUNIP);
    names.setName("eRACPRIL", g.eRACPRIL);
}

// Failures are not reported here: with no file, a failed open or no matching record, the firm's
// fields simply stay blank or zero.
void readFirm(platform::data::DataContext& context, Globals& g)
{
    using platform::data::Report;
    using platform::data::Status;

    // Cleared before the file is tried, so that nothing of a previously read firm is left when the
    // new one cannot be found.
    g.NAZIVFIRME = g.NazivFirme2 = g.NASLOVFIRME = QString();
    g.POSTAKRAJ = QString();
    g.TelefonFirme1 = g.TelefonFirme2 = g.TelefaksFirme = g.TITULAPODPISNIKA = QString();
    g.EmailFirme = QString();
    g.SpletFirme = g.PODPISNIK = QString();
    g.DAVCNASTEVILKA = 0;
    g.ZavezanecFirme = QString();
    g.RacunFirme = g.DniValuteFirme = 0;

    platform::data::FileAccess* appins = context.file(u"APPINS");
    if (appins && appins->open(Report::Quiet) == Status::Ok) {
        auto& firm = appins->record();
        // The record doubles as the search key: it is emptied, given the firm's number and then
        // used for the fetch by FIRMAKLJUC. SifraFirme must therefore be set before this point.
        firm.clear();
        firm.setInteger(u"SIFRAPODJETJA", g.SifraFirme);
        // A record with a blank name counts as not found, and its other fields are not taken even
        // if they are filled in.
        if (appins->fetch(u"APPINS:FIRMAKLJUC", Report::Quiet) == Status::Ok &&
            !clipped(firm.text(u"NAZIVPODJETJA")).isEmpty()) {
            g.NAZIVFIRME = firm.text(u"NAZIVPODJETJA");
            g.NazivFirme2 = firm.text(u"NAZIVIIDEL");
            g.NASLOVFIRME = firm.text(u"NASLOV");
            g.POSTAKRAJ = firm.text(u"POSTAKRAJ");
            g.TelefonFirme1 = firm.text(u"TELEFON_1");
            g.TelefonFirme2 = firm.text(u"TELEFON_2");
            g.TelefaksFirme = firm.text(u"TELEFAKS");
            g.EmailFirme = firm.text(u"E_MAIL");
            g.SpletFirme = firm.text(u"SPLETNINASLOV");
            g.PODPISNIK = firm.text(u"PODPISNIK");
            g.TITULAPODPISNIKA = firm.text(u"TITULAPODPISNIKA");
            g.DAVCNASTEVILKA = std::int32_t(firm.integer(u"DAVCNASTEVILKA"));
            g.ZavezanecFirme = firm.text(u"ZAVEZANEC");
            g.RacunFirme = std::uint16_t(firm.integer(u"SIFRAPOSLOVNEGARACUNA"));
            g.DniValuteFirme = std::uint16_t(firm.integer(u"DNIVALUTE"));
        }
        (void)appins->close();  // only read
    }
    // Stands outside the conditions, so it is set whether or not a firm was found.
    g.VrstaProdaje = "V";
}

// A folder that already exists is accepted as it is; otherwise mkpath creates it together with any
// missing parents. The folder made is the local one that PathMap gives, while the message names
// the Windows path.
bool createFiscalFolder(const platform::PathMap& paths)
{
    const QString folder = paths.toLocal(u"C:\\FURS");
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    // Copied before the message is built, as later library calls may overwrite errno.
    const int error = errno;
    platform::showMessage(QStringLiteral(" OPOZORILO"),
                          QStringLiteral(" Imenika C:\\FURS ni mogoče ustvariti !|| Napaka: ") +
                              QString::number(error) + QStringLiteral(" - ") +
                              QString::fromLocal8Bit(std::strerror(error)),
                          platform::MessageIcon::Warning);
    // The warning has been shown by now, so the caller need not report the failure again.
    return false;
}

void readFiscalFolder(SettingsFiles& files, Globals& g)
{
    // A temporary Section is enough for one key, as it lives until the end of the statement.
    Section(files.fiscal, kFurs).read(g.Imenik, QStringLiteral("Imenik"), QStringLiteral("C:\\FURS\\"));
}

// findPremises is called at most once, and only when the file gives no premises; it may be an
// empty function.
void readFiscalSettings(SettingsFiles& files, Globals& g, FileNames& names,
                        const std::function<QString()>& findPremises)
{
    Section fiscal(files.fiscal, kFurs);
    // The same section in the second fiscal file. Konzola and Stevilcenje are read and written
    // here, the other keys in files.fiscal.
    Section local(files.localFiscal, kFurs);

    // The file name is appended without a separator, so Imenik has to end in one: "C:\FURS\" gives
    // "C:\FURS\RacunZaFurs.TXT". Imenik matters only while the key is missing, since the path is
    // stored just below and found there next time.
    g.RacunZaFurs =
        clipped(fiscal.text(QStringLiteral("RacunZaFurs"), clipped(g.Imenik) + QStringLiteral("RacunZaFurs.TXT")));
    // Written explicitly instead of with Back::Yes, so that the file receives the clipped text,
    // the same one that FileNames is given.
    fiscal.write(QStringLiteral("RacunZaFurs"), g.RacunZaFurs);
    names.setName("DavRpr", g.RacunZaFurs);
    fiscal.read(g.Prikaz, QStringLiteral("Prikaz"), QStringLiteral("0"));
    local.read(g.Konzola, QStringLiteral("Konzola"), QStringLiteral("0"), Back::Yes);

    // Read empty, these two take their defaults; either way they are written back.
    const auto withDefault = [](Section& section, const QString& key, const QString& defaultValue) {
        QString value = section.text(key, defaultValue);
        if (value.isEmpty())
            value = defaultValue;
        // Comes after the replacement, so the file ends up with the value really used: an empty
        // Naprava becomes BLAG1 in the file as well.
        section.write(key, value);
        return value;
    };
    g.Stevilcenje = withDefault(local, QStringLiteral("Stevilcenje"), QStringLiteral("C"));
    g.Naprava = withDefault(fiscal, QStringLiteral("Naprava"), QStringLiteral("BLAG1"));

    fiscal.read(g.Prostor, QStringLiteral("Prostor"), {});
    if (g.Prostor.isBlank()) {
        // The test is needed because calling an empty std::function throws. Premises that are
        // found are stored and not searched for at the next start; a blank result is searched for
        // again.
        g.Prostor = findPremises ? findPremises() : QString();
        // None found stays blank (the start-up warned): an invoice without premises is
        // refused by the fiscal confirmation, never sent with a premises not registered.
        fiscal.write(QStringLiteral("Prostor"), g.Prostor);
    }
}

// Passes no names to FileNames and calls no other reader, so the groups here can be reordered
// freely. The values are available only after this call, not after readFirstSettings.
void readLaterSettings(SettingsFiles& files, Globals& g)
{
    Section ftp(files.kal, QStringLiteral("PrenosFTP"));
    ftp.read(g.STREZNIKFTP, QStringLiteral("StreznikFTP"), {});
    ftp.read(g.RACUNFTP, QStringLiteral("RacunFTP"), {});
    ftp.read(g.GESLOFTP, QStringLiteral("GesloFTP"), {});
    ftp.read(g.FTPDIR, QStringLiteral("FTPdir"), {});
    ftp.read(g.ARTIKLIFTP, QStringLiteral("ArtikliFTP"), QStringLiteral("artikli.tps"));
    ftp.read(g.ZALOGEFTP, QStringLiteral("ZalogeFTP"), QStringLiteral("zaloge.tps"));
    ftp.read(g.KARTICEFTP, QStringLiteral("KarticeFTP"), QStringLiteral("interkar.tps"));
    ftp.read(g.FTPDIRZALOGE0, QStringLiteral("FTPdirZaloge0"), {});
    ftp.read(g.FTPDIRZALOGE1, QStringLiteral("FTPdirZaloge1"), {});
    ftp.read(g.FTPDIRZALOGE2, QStringLiteral("FTPdirZaloge2"), {});
    ftp.read(g.LOKALNIDIR, QStringLiteral("LokalniDir"), {});
    ftp.read(g.LOKALNIIMENIKZALOGE1, QStringLiteral("LokalniImenikZaloge1"), {});
    ftp.read(g.LOKALNIIMENIKZALOGE2, QStringLiteral("LokalniImenikZaloge2"), {});
    ftp.read(g.CENTRALNAPOSLOVALNICA, QStringLiteral("CentralnaPoslovalnica"), QStringLiteral("0"));

    Section prodaja(files.kal, QStringLiteral("PRODAJAVP"));
    prodaja.read(g.VRSTAPRODAJEVP, QStringLiteral("VrstaProdajeVP"), QStringLiteral("V"));
    // The defaults in this group come from the program's own marks and kinds, so an installation
    // without these keys follows those constants if they change.
    prodaja.read(g.OZNAKADOKNABAVAVP, QStringLiteral("OznakaDokNabavaVP"), marks::kReceipt);
    prodaja.read(g.OZNAKADOKIZDAJAVP, QStringLiteral("OznakaDokIzdajaVP"), marks::kDeliveryNote);
    prodaja.read(g.VRSTAPROMENABAVAVP, QStringLiteral("VrstaPromeNabavaVP"), kinds::text(kinds::kReceipt));
    prodaja.read(g.VRSTAPROMEIZDAJAVP, QStringLiteral("VrstaPromeIzdajaVP"), kinds::text(kinds::kDeliveryNote));
    prodaja.read(g.OZNAKADOKRACUNVP, QStringLiteral("OznakaDokRacunVP"), marks::kInvoice);
    prodaja.read(g.VRSTAPROMERACUNVP, QStringLiteral("VrstaPromeRacunVP"), kinds::text(kinds::kInvoice));
    // The one key of this function that is written back: after the first start the stored kind
    // applies, even if kAdvanceInvoice is changed later.
    prodaja.read(g.VrstaPromeAracunVP, QStringLiteral("VrstaPromeAracunVP"), kinds::text(kinds::kAdvanceInvoice),
                 Back::Yes);

    // Read from files.settingsObject, while the other groups of this function come from files.kal.
    Section(files.settingsObject, QStringLiteral("PRENOSI")).read(g.POGONUSB, QStringLiteral("PogonUSB"), {});

    Section pdf(files.kal, QStringLiteral("PDF"));
    pdf.read(g.PDFTISKALNIK, QStringLiteral("PDF tiskalnik"), {});
    pdf.read(g.PDFDEFAULTIZPIS, QStringLiteral("Izpis na PDF tiskalnik"), QStringLiteral("0"));
    pdf.read(g.IMENIKPDFIZPISOV, QStringLiteral("Imenik s PDF izpisi"), {});
}

}  // namespace shell
