#include "shell/startupsettings.h"

#include "platform/config/paths.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/filenames.h"
#include "shell/globals.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <concepts>

namespace shell {

using namespace Qt::Literals::StringLiterals;
using platform::Decimal;
using platform::Settings;

namespace {

enum class Back : bool { No, Yes };  // written back

QString clipped(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

// One section of one settings file, read key by key into globals by the reading
// rules of platform::Settings.
class Section {
public:
    Section(Settings& file, QString name) : file_(file), name_(std::move(name)) {}

    QString text(const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        return back == Back::Yes ? file_.writtenBack(name_, key, defaultValue)
                                 : file_.readText(name_, key, defaultValue);
    }
    template <int N>
    void read(Text<N>& global, const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        global = text(key, defaultValue, back);
    }
    template <std::integral T>
    void read(T& global, const QString& key, const QString& defaultValue, Back back = Back::No)
    {
        global = platform::settingWhole<T>(text(key, defaultValue, back));
    }
    void read(Decimal& global, int places, const QString& key, const QString& defaultValue)
    {
        global = platform::settingDecimal(text(key, defaultValue), places);
    }
    bool write(const QString& key, const QString& value) { return file_.write(name_, key, value); }
    std::optional<QString> value(const QString& key) const { return file_.value(name_, key); }

private:
    Settings& file_;
    QString name_;
};

const QString kSplosno = u"SPLOŠNO"_s;
const QString kEracuni = u"Eracuni"_s;
const QString kFurs = u"FURS"_s;

void readPartnerMirrorName(const Globals& g, FileNames& names)
{
    // "N": the mirror is a file of our own; otherwise it is the outside accounting
    // program's partner file that section "FILE" names.
    if (g.PARTNERJINORKAL == "N")
        names.setName("SFPARTFIN", u"SFPARFIN.TPS"_s);
}

}  // namespace

SettingsFiles SettingsFiles::open(const platform::PathMap& paths)
{
    return {Settings::open(paths, u"KAL.INI"), Settings::open(paths, u".\\KAL.INI"),
            Settings::open(paths, u"BACKUP.INI"), Settings::open(paths, u"C:\\FURS\\ZENK.INI"),
            Settings::open(paths, u".\\ZENK.INI")};
}

AccessPassword readAccessPassword(Settings& kal)
{
    Section splosno(kal, kSplosno);
    const std::optional<QString> inClear = splosno.value(u"Odstop"_s);
    const bool migrate = inClear && !inClear->isEmpty();
    if (!migrate)
        if (const auto hashed = splosno.value(kOdstopHashKey.toString()))
            if (auto stored = AccessPassword::fromStored(*hashed))
                return *stored;

    // The key holds the password backwards, in at most 19 characters.
    QString password = clipped(inClear.value_or(kOdstopDefault.toString()).left(19));
    std::reverse(password.begin(), password.end());
    AccessPassword access = AccessPassword::fromPassword(password);
    // The clear text goes only once its digest is safely stored.
    if (splosno.write(kOdstopHashKey.toString(), access.stored()) && migrate)
        splosno.write(u"Odstop"_s, QString());
    return access;
}

void readFirstSettings(SettingsFiles& files, Globals& g, FileNames& names)
{
    g.DANES = platform::today();
    g.SifraFirme = 1;

    Section splosno(files.kal, kSplosno);
    splosno.read(g.VRSTAPROMETAOTVORITEV, u"VrstaPrometaOtvoritev"_s, u"19"_s);
    splosno.read(g.VrstaPrometaPrenos, u"VrstaPrometaPrenos"_s, u"16"_s);
    splosno.read(g.VRSTAIZPISARACUNA, u"Vrsta izpisa racuna"_s, u"S"_s);
    splosno.read(g.VRSTAPROMETALP, u"Vrsta prometa LP"_s, u"0"_s);
    splosno.read(g.SPODNJAVRSTA1, u"Spodnja vrstica 1"_s, {});
    splosno.read(g.SPODNJAVRSTA2, u"Spodnja vrstica 2"_s, {});
    splosno.read(g.FIKSNAOPOMBARACUNA, u"Fiksna opomba računa"_s, {});
    splosno.read(g.IZPISZAKLJUCNICA, u"Izpis zakljucnice"_s, u"0"_s);
    splosno.read(g.TEKSTTOVORNILIST, u"Zakljucnica tekst"_s, u"Zaključnica"_s);
    splosno.read(g.IZPISSKLADISCA, u"Izpis skladišča"_s, u"1"_s);
    splosno.read(g.UPORABASTRM, u"UporabaSTRM"_s, u"0"_s);
    splosno.read(g.SKLICPREDRACUN, u"SklicPredracun"_s, u"7"_s);
    splosno.read(g.IZPISOVPREVZEMA, u"IzpisovPrevzema"_s, u"1"_s);
    splosno.read(g.POPUSTZAGOTOVINO, 2, u"PopustZaGotovino"_s, u"0"_s);
    splosno.read(g.TAKOJIZPISRACUNA, u"IzpisRacunaPoPrenosuDob"_s, u"1"_s);
    splosno.read(g.IZPISPREDRACUNAPODROBNO, u"IzpisPredracunaPodrobno"_s, u"0"_s);
    splosno.read(g.OSVEZITEVDOK, u"OsvezitevPoPrenosuDob"_s, u"1"_s);
    splosno.read(g.PARTNERJINORKAL, u"PartnerjiFIN"_s, u"N"_s);
    readPartnerMirrorName(g, names);
    splosno.read(g.VALUTAKAPITALA, u"Valuta kapitala"_s, u" EUR"_s);
    splosno.read(g.CeneGeslo, u"CeneGeslo"_s, u"1"_s);
    g.GesloDostopa = readAccessPassword(files.kal);
    splosno.read(g.SifraDavcna, u"SifraDavcna"_s, u"0"_s);
    splosno.read(g.STAROSTRACUNA, u"StarostRacuna"_s, u"8"_s);
    splosno.read(g.DOVOLJENOSPREMINJANJE, u"Popravki"_s, u"0"_s, Back::Yes);
    splosno.read(g.IZPISINFOKOLICINE, u"IzpisInfoKolicine"_s, u"0"_s);
    splosno.read(g.PrikazMarzePriVnosu, u"PrikazMarzePriVnosu"_s, u"0"_s);

    Section racun(files.kal, u"RAČUN"_s);
    racun.read(g.PRAZNEVRSTICERACUN, u"Stevilo praznih vrstic v glavi racuna"_s, u"0"_s);
    racun.read(g.RACUNCRTA, u"Crta v glavi racuna"_s, u"0"_s);

    Section general(files.settingsObject, kSplosno);
    general.read(g.POSEBENPOPUST, 2, u"PosebenPopust"_s, {});
    general.read(g.OSNOVNAENOTA, u"OsnovnoSkladisce"_s, u"1"_s);
    general.read(g.ENOSKLADISCE, u"EnoSkladisce"_s, u"D"_s);
    general.read(g.VRSTAPROMETARACUN, u"VrstaPrometaRacun"_s, {});
    general.read(g.VRSTAPROMETANABAVA, u"VrstaPrometaNabava"_s, {});
    general.read(g.VRSTAPROMETADOBAVNICA, u"VrstaPrometaDobavnica"_s, {});
    general.read(g.NACINVODENJAZALOG, u"NacinVodenjaZalog"_s, u"PNAC"_s);
    general.read(g.DatumZakljuceneMesecneObdelave, u"DatumZakljuceneMesecneObdelave"_s, {});
    general.read(g.DatumDovoljeneObdelave, u"DatumDovoljeneObdelave"_s, {});
    general.read(g.KrajIzdajeDokumenta, u"KrajIzdajeDokumenta"_s, {});
    general.read(g.SifraPrometaPredracuni, u"SifraPrometaPredracuni"_s, u"71"_s);
    general.read(g.KalkulacijaVP, u"KalkulacijaVP"_s, u"N"_s);
    general.read(g.KALKULACIJAMP, u"KalkulacijaMP"_s, u"N"_s);
    general.read(g.WORDPREDOGLED, u"WordPredogled"_s, u"0"_s);
    general.read(g.DDVNizja, 2, u"DDVNizja"_s, u"9.5"_s);
    general.read(g.DDVVisja, 2, u"DDVVisja"_s, u"22"_s);
    general.read(g.DDVObrVisja, 2, u"DDVObrVisja"_s, u"22"_s);
    general.read(g.DDVObrNizja, 2, u"DDVObrNizja"_s, u"9.5"_s);

    Section artikli(files.settingsObject, u"ARTIKLI"_s);
    artikli.read(g.SifraDDV, u"SifraDDV"_s, {});
    artikli.read(g.SifraEM, u"SifraEM"_s, {});

    Section nabava(files.settingsObject, u"NABAVA"_s);
    nabava.read(g.MarzaNaDebelo, 2, u"MarzaNaDebelo"_s, {});
    nabava.read(g.MARZANADROBNO, 2, u"MarzaNaDrobno"_s, {});
    nabava.read(g.MejnaMarza, 2, u"MejnaMarza"_s, {});
    nabava.read(g.DealerMarza, 2, u"DealerMarza"_s, {});
    nabava.read(g.NabavnaEnakaProdajni, u"NabavnaEnakaProdajni"_s, {});

    Section noviDdv(files.kal, u"NOVIDDV"_s);
    noviDdv.read(g.NovaSifraVisja, u"NovaSifraVisja"_s, {});
    noviDdv.read(g.NOVIDDVVISJI, 2, u"NoviDDVvisji"_s, {});
    noviDdv.read(g.NOVIDDVNIZJI, 2, u"NoviDDVnizji"_s, {});

    Section izpisi(files.settingsObject, u"IZPISI"_s);
    Section izpisiKal(files.kal, u"IZPISI"_s);
    izpisi.read(g.KALOSIFRA, u"SifraKalo"_s, u"37"_s, Back::Yes);
    izpisi.read(g.PodgrupaDobavitelj, u"PodgrupaDobavitelj"_s, u"0"_s);
    izpisi.read(g.ManjseNalepke, u"ManjseNalepke"_s, u"0"_s);
    izpisi.read(g.PREDOGLEDDOBAVNICE, u"PredogledDobavnice"_s, u"0"_s);
    izpisi.read(g.PREDOGLEDRACUNA, u"PredogledRacuna"_s, u"0"_s);
    izpisiKal.read(g.SLIKAPODPISA, u"SlikaPodpisa"_s, {});
    izpisiKal.read(g.IZPISSLIKEPODPISA, u"IzpisSlikePodpisa"_s, u"0"_s);
    izpisi.read(g.VSITRRNARACUNU, u"VsiTRRnaRacunu"_s, u"0"_s);
    izpisi.read(g.SIFRAOPOMBENARACUNIH, u"SifraOpombeNaRacunih"_s, u"0"_s);
    izpisi.read(g.BREZSKLICAINKODENAMENA, u"BrezSklicaInKodeNamena"_s, u"0"_s);
    izpisi.read(g.ANGL, u"DobropisANGL"_s, u"0"_s);

    Section eracuni(files.kal, kEracuni);
    eracuni.read(g.ERACUN, u"Uporaba"_s, u"0"_s);
    eracuni.read(g.PRIVZETAKODANAMENA, u"Privzeta koda namena"_s, u"COST"_s, Back::Yes);
    eracuni.read(g.DODAJANJEPRILOG, u"Rocno dodajanje prilog"_s, u"1"_s, Back::Yes);
    eracuni.read(g.SKLICSISTEM, u"SklicSistem"_s, u"RK"_s, Back::Yes);
    eracuni.read(g.eTRR, u"eTRR"_s, u"eTRR.TPS"_s, Back::Yes);
    names.setName("eTRR", g.eTRR);
    eracuni.read(g.POTDOERACUNOV, u"PotDoEracunov"_s, {});
    readEInvoiceNames(files, g, names);
    eracuni.read(g.eRACNAM, u"eRACNAM"_s, u"eRACNAM.TPS"_s, Back::Yes);
    names.setName("eRACNAM", g.eRACNAM);
    eracuni.read(g.IMENIKARHIVERACUNI, u"PotDoArhivaErac"_s, {});
    eracuni.read(g.POTDOXMLRACUNOV, u"PotDoXMLRacunov"_s, {});
    eracuni.read(g.IMEXMLEXE, u"PotImeXMLexe"_s, {});
    eracuni.read(g.VisjaStopnjaDDV, 2, u"Višja stopnja DDV"_s, u"22"_s);
    eracuni.read(g.NizjaStopnjaDDV, 2, u"Nižja stopnja DDV"_s, u"9.5"_s);
    eracuni.read(g.GLNKODA, u"GLNkoda"_s, u"0"_s);

    Section global(files.kal, u"Global"_s);
    global.read(g.ZZIBIC, u"ZZIBIC"_s, u"BIZBSI2DICL"_s);

    Section backup(files.backup, u"Global"_s);
    backup.read(g.DatumBackup, u"DatumBackup"_s, {});
    backup.read(g.UraBackup, u"UraBackup"_s, {});
}

void readEInvoiceNames(SettingsFiles& files, Globals& g, FileNames& names)
{
    const QString folder = clipped(g.POTDOERACUNOV);
    if (folder.isEmpty()) {
        if (g.ERACUN != 0)
            platform::showMessage(u"OBVESTILO"_s, u" Določite poti do podatkov za eRAČUNE v nastavitvah programa."_s,
                                  platform::MessageIcon::Information);
        return;
    }
    Section eracuni(files.kal, kEracuni);
    // No separator is added: the folder setting ends in one.
    eracuni.read(g.eRACUNI, u"eRACUNI"_s, folder + u"eRACUNI.TPS"_s, Back::Yes);
    eracuni.read(g.eRACUNIP, u"eRACUNIP"_s, folder + u"eRACUNIP.TPS"_s, Back::Yes);
    eracuni.read(g.eRACPRIL, u"eRACPRIL"_s, folder + u"eRACPRIL.TPS"_s, Back::Yes);
    names.setName("eRACUNI", g.eRACUNI);
    names.setName("eRACUNIP", g.eRACUNIP);
    names.setName("eRACPRIL", g.eRACPRIL);
}

void readFirm(platform::data::DataContext& context, Globals& g)
{
    using platform::data::Report;
    using platform::data::Status;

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
        firm.clear();
        firm.setInteger(u"SIFRAPODJETJA", g.SifraFirme);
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
    g.VrstaProdaje = "V";
}

bool createFiscalFolder(const platform::PathMap& paths)
{
    const QString folder = paths.toLocal(u"C:\\FURS");
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    const int error = errno;
    platform::showMessage(u" OPOZORILO"_s,
                          u" Imenika C:\\FURS ni mogoče ustvariti !|| Napaka: "_s + QString::number(error) + u" - "_s +
                              QString::fromLocal8Bit(std::strerror(error)),
                          platform::MessageIcon::Warning);
    return false;
}

void readFiscalFolder(SettingsFiles& files, Globals& g)
{
    Section(files.fiscal, kFurs).read(g.Imenik, u"Imenik"_s, u"C:\\FURS\\"_s);
}

void readFiscalSettings(SettingsFiles& files, Globals& g, FileNames& names,
                        const std::function<QString()>& findPremises)
{
    Section fiscal(files.fiscal, kFurs);
    Section local(files.localFiscal, kFurs);

    g.RacunZaFurs = clipped(fiscal.text(u"RacunZaFurs"_s, clipped(g.Imenik) + u"RacunZaFurs.TXT"_s));
    fiscal.write(u"RacunZaFurs"_s, g.RacunZaFurs);
    names.setName("DavRpr", g.RacunZaFurs);
    fiscal.read(g.Prikaz, u"Prikaz"_s, u"0"_s);
    local.read(g.Konzola, u"Konzola"_s, u"0"_s, Back::Yes);

    // Read empty, these two take their defaults; either way they are written back.
    const auto withDefault = [](Section& section, const QString& key, const QString& defaultValue) {
        QString value = section.text(key, defaultValue);
        if (value.isEmpty())
            value = defaultValue;
        section.write(key, value);
        return value;
    };
    g.Stevilcenje = withDefault(local, u"Stevilcenje"_s, u"C"_s);
    g.Naprava = withDefault(fiscal, u"Naprava"_s, u"BLAG1"_s);

    fiscal.read(g.Prostor, u"Prostor"_s, {});
    if (g.Prostor.isBlank()) {
        g.Prostor = findPremises ? findPremises() : QString();
        fiscal.write(u"Prostor"_s, g.Prostor);
        if (g.Prostor.isBlank())
            g.Prostor = "TRG1";  // in use only, not written
    }
}

void readLaterSettings(SettingsFiles& files, Globals& g)
{
    Section ftp(files.kal, u"PrenosFTP"_s);
    ftp.read(g.STREZNIKFTP, u"StreznikFTP"_s, {});
    ftp.read(g.RACUNFTP, u"RacunFTP"_s, {});
    ftp.read(g.GESLOFTP, u"GesloFTP"_s, {});
    ftp.read(g.FTPDIR, u"FTPdir"_s, {});
    ftp.read(g.ARTIKLIFTP, u"ArtikliFTP"_s, u"artikli.tps"_s);
    ftp.read(g.ZALOGEFTP, u"ZalogeFTP"_s, u"zaloge.tps"_s);
    ftp.read(g.KARTICEFTP, u"KarticeFTP"_s, u"interkar.tps"_s);
    ftp.read(g.FTPDIRZALOGE0, u"FTPdirZaloge0"_s, {});
    ftp.read(g.FTPDIRZALOGE1, u"FTPdirZaloge1"_s, {});
    ftp.read(g.FTPDIRZALOGE2, u"FTPdirZaloge2"_s, {});
    ftp.read(g.LOKALNIDIR, u"LokalniDir"_s, {});
    ftp.read(g.LOKALNIIMENIKZALOGE1, u"LokalniImenikZaloge1"_s, {});
    ftp.read(g.LOKALNIIMENIKZALOGE2, u"LokalniImenikZaloge2"_s, {});
    ftp.read(g.CENTRALNAPOSLOVALNICA, u"CentralnaPoslovalnica"_s, u"0"_s);

    Section prodaja(files.kal, u"PRODAJAVP"_s);
    prodaja.read(g.VRSTAPRODAJEVP, u"VrstaProdajeVP"_s, u"V"_s);
    prodaja.read(g.OZNAKADOKNABAVAVP, u"OznakaDokNabavaVP"_s, u"N"_s);
    prodaja.read(g.OZNAKADOKIZDAJAVP, u"OznakaDokIzdajaVP"_s, u"I"_s);
    prodaja.read(g.VRSTAPROMENABAVAVP, u"VrstaPromeNabavaVP"_s, u"11"_s);
    prodaja.read(g.VRSTAPROMEIZDAJAVP, u"VrstaPromeIzdajaVP"_s, u"31"_s);
    prodaja.read(g.OZNAKADOKRACUNVP, u"OznakaDokRacunVP"_s, u"F"_s);
    prodaja.read(g.VRSTAPROMERACUNVP, u"VrstaPromeRacunVP"_s, u"51"_s);
    prodaja.read(g.VrstaPromeAracunVP, u"VrstaPromeAracunVP"_s, u"72"_s, Back::Yes);

    Section(files.settingsObject, u"PRENOSI"_s).read(g.POGONUSB, u"PogonUSB"_s, {});

    Section pdf(files.kal, u"PDF"_s);
    pdf.read(g.PDFTISKALNIK, u"PDF tiskalnik"_s, {});
    pdf.read(g.PDFDEFAULTIZPIS, u"Izpis na PDF tiskalnik"_s, u"0"_s);
    pdf.read(g.IMENIKPDFIZPISOV, u"Imenik s PDF izpisi"_s, {});
}

}  // namespace shell
