// Every window procedure of the program in one table, each row saying what its window
// does of the common conventions: whether its place (and size) is kept in the settings
// file under its procedure's name, its date entries, its default button and where it
// departs from the common rules. One test makes sure that no window procedure of the
// sources is missing from the table; another opens every window it can reach through
// its own entry point (a menu item or toolbar button of the frame, or the name under
// which other windows call it) and checks its row against the running window: F6 on
// each date entry opens the calendar, Enter in each entry moves the focus on and presses
// nothing, and the place is restored on opening and stored on closing where the row
// says so (and neither where it says not).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/parts.h"
#include "dictionary/dictionary.h"
#include "platform/config/settings.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/formview.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/perioddialog.h"
#include "shell/mainframe.h"
#include "shell/procedures.h"
#include "shell/procedurewindow.h"
#include "support/datafolder.h"
#include "support/frametest.h"
#include "support/testsupport.h"

namespace test_windowtable {

using platform::ui::Request;

// What kind of window a procedure shows.
enum class Kind : std::uint8_t {
    List,      // a list of one file, also called as a picker
    Form,      // the form of one record
    Options,   // an option window (a report's or a run's parameters)
    Dialog,    // a small window of its own (a choice, a password, a settings window)
    Progress,  // the progress window of a pass (a preparation, a transfer)
    Report,    // a report: the progress window of its pass, then its preview
};
using enum Kind;

// Where the window stands when it opens again.
enum class Place : std::uint8_t {
    Kept,       // its place is restored and stored, not its size
    KeptSized,  // its place and size (a resizable window)
    NotKept,    // it opens at its default place and stores nothing
};
using enum Place;

// How the test opens a window.
enum class How : std::uint8_t {
    EntryPoint,  // the frame's menu item or button, or the name other windows call it by
    Elsewhere,   // only from inside another window's work (see `why`)
};

struct Opening {
    How how = How::EntryPoint;
    Request request = Request::None;  // for a window called by name
    const char* why = nullptr;        // Elsewhere: where it opens and why the test does not go there
    // For a window its callers open through a function of its own: the call, made in a
    // window of the frame as its callers make it.
    std::function<void(platform::ui::WindowContext&)> call = {};
};
Opening calledAs(Request request) { return {How::EntryPoint, request}; }
Opening calledBy(std::function<void(platform::ui::WindowContext&)> call)
{
    return {How::EntryPoint, Request::None, nullptr, std::move(call)};
}
Opening elsewhere(const char* why) { return {How::Elsewhere, Request::None, why}; }

struct Row {
    const char* procedure;
    Kind kind;
    Place place;
    std::vector<const char*> dates = {};  // its date entries, by object name or else by caption
    const char* defaultButton = nullptr;  // the caption of its default button; none: Enter presses no button
    const char* exception = nullptr;      // where it departs from the common conventions
    Opening opening = {};
};

// clang-format off
const std::vector<Row>& table()
{
    static const std::vector<Row> rows = {
        {"BrowseAPPINRA", List, KeptSized},
        {"BrowseARTIKLI", List, KeptSized},
        {"BrowseARTIKLISkupine", List, NotKept},
        {"BrowseARTIKLIStoritev", List, KeptSized},
        {"BrowseARTIKLIVsebina", List, KeptSized},
        {"BrowseARTIKLI_Izbira", List, KeptSized},
        {"BrowseAvansniRACUNIbrezHandy", List, KeptSized},
        {"BrowseDOBAVNICE", List, KeptSized},
        {"BrowseDOBAVNICEBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTNabave1", List, KeptSized},
        {"BrowseDOKUMENTNabaveBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTNarocilo", List, KeptSized},
        {"BrowseDOKUMENTNarociloBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTVracila", List, KeptSized},
        {"BrowseDOKUMENTVracilaBrezHANDY", List, KeptSized},
        {"BrowseDOKUMENTpredracun", List, KeptSized},
        {"BrowseDOKUMENTpredracunBrezHANDY", List, NotKept},
        {"BrowseEracPRIL", List, KeptSized},
        {"BrowseFifo", List, KeptSized},
        {"BrowseKarticaArtikla", List, KeptSized, {"Datum:"}},
        {"BrowseNabavePartnerja", List, KeptSized},
        {"BrowseNarocanje", List, KeptSized},
        {"BrowsePregledPoDobavitelju", List, KeptSized},
        {"BrowsePregledPoKupcu", List, KeptSized},
        {"BrowsePregledZalog", List, KeptSized},
        {"BrowseRACUNI", List, KeptSized},
        {"BrowseRACUNIBrezHANDY", List, KeptSized},
        {"BrowseRACUNIKupec", List, KeptSized},
        {"BrowseRACUN_SAMOStoritev", List, KeptSized},
        {"BrowseRacuniPartnerja", List, KeptSized},
        {"BrowseSFBANBIC", List, KeptSized},
        {"BrowseSFBANKE", List, NotKept},
        {"BrowseSFDDV", List, KeptSized},
        {"BrowseSFDRZAVE", List, NotKept},
        {"BrowseSFEM", List, KeptSized},
        {"BrowseSFENOTE", List, NotKept},
        {"BrowseSFENPAR", List, KeptSized},
        {"BrowseSFGRUPE", List, KeptSized},
        {"BrowseSFNACPL", List, KeptSized},
        {"BrowseSFOPOMBE", List, KeptSized},
        {"BrowseSFPARPOG", List, KeptSized},
        {"BrowseSFPARTN", List, KeptSized},
        {"BrowseSFPARTNVsebina", List, KeptSized},
        {"BrowseSFPODGRUPE", List, KeptSized},
        {"BrowseSFPOREKL", List, KeptSized},
        {"BrowseSFPRODAJ", List, KeptSized},
        {"BrowseSFPTT", List, KeptSized},
        {"BrowseSFSTRM", List, KeptSized},
        {"BrowseSFTARIFE", List, KeptSized},
        {"BrowseSFVALUTE", List, KeptSized},
        {"BrowseSFVRPROM", List, KeptSized},
        {"BrowseSFVRPROMVELE", List, KeptSized},
        {"BrowseSNSTEV", List, KeptSized},
        {"BrowseSNSTEVDokument", List, KeptSized},
        {"BrowseSNSTEVenArtikel", List, KeptSized},
        {"BrowseTMPBLAGArtikli", List, KeptSized},
        {"BrowseTMPBLAGPartner", List, KeptSized},
        {"BrowseTMPBLAGVsiKomerc", List, KeptSized},
        {"BrowseTMPBLAGVsiPartner", List, KeptSized},
        {"BrowseTRR_Swift", List, NotKept},
        {"BrowseVmesna", List, KeptSized},
        {"BrowseZalogaPartner", List, KeptSized},
        {"BuyBackPregled", List, KeptSized},
        {"EvidencaKopijFURSRacunov", List, KeptSized},
        {"GesloCenaArt", Dialog, Kept},
        {"GesloSifraArt", Dialog, Kept},
        {"IzbiraSFgrupeDobav", Dialog, Kept},
        {"IzborDatuma", Dialog, Kept, {"Od datuma dokumenta:", "Do datuma dokumenta:"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { shell::openIzborDatuma(c, [](const shell::Period&) {}); })},
        {"IzborDokumSkladiscaDobavnica", Dialog, Kept},
        {"IzborDokumSkladiscaNabave", Dialog, Kept},
        {"IzborDokumSkladiscaNarocila", Dialog, Kept},
        {"IzborDokumSkladiscaPredracun", Dialog, Kept},
        {"IzborDokumSkladiscaRacun", Dialog, Kept},
        {"IzborDokumSkladiscaRacunSAMOStoritve", Dialog, Kept},
        {"IzborDokumSkladiscaVraciloDob", Dialog, Kept},
        {"IzborEnoteFIFO", Dialog, Kept},
        {"IzborEnotePreglZalog", Dialog, Kept},
        {"IzborKarticaArtikla", Dialog, Kept},
        {"IzborNacinPopust", Dialog, Kept},
        {"IzborPrenosDobavnicvRacune", Dialog, Kept, {"Prenos dobavnic do datuma:"}},
        {"IzborSFPARRA", List, KeptSized},
        {"IzborVRPROMEFilter", List, KeptSized},
        {"IzborVrsPromSklCitalec", Dialog, Kept, {"Datum dokumenta:"}},
        {"IzborVrstPrometaPrenos", List, KeptSized},
        {"IzdelavaDobavniceIzPredracuna", Dialog, Kept},
        {"IzpisArtikliCenik", Report, KeptSized},
        {"IzpisArtikliPromet", Report, KeptSized},
        {"IzpisArtikliPrometSumarno", Report, KeptSized},
        {"IzpisArtiklovIzbranih", Report, KeptSized},
        {"IzpisAvansRacunDvojno", Report, KeptSized},
        {"IzpisAvansRacunEnojno", Report, KeptSized},
        {"IzpisAvansnegaRacunaVPdf", Report, KeptSized},
        {"IzpisBBNabave", Report, KeptSized},
        {"IzpisBBProdaje", Report, KeptSized},
        {"IzpisBrezZaloge", Report, KeptSized},
        {"IzpisDobavnicaKALO", Report, KeptSized},
        {"IzpisDobavnicaVele", Report, KeptSized},
        {"IzpisDobavnicaVeleNePredogled", Report, KeptSized},
        {"IzpisFIFOAnaliticno", Report, KeptSized},
        {"IzpisFIFOZbirno", Report, KeptSized},
        {"IzpisIzjava", Report, KeptSized},
        {"IzpisKarticaArtikla", Report, KeptSized},
        {"IzpisKratkoroIzjave", Report, KeptSized},
        {"IzpisLestviceKomercialistov", Report, KeptSized},
        {"IzpisLestvicePartnerjev", Report, KeptSized},
        {"IzpisNabavaObdobje", Report, KeptSized},
        {"IzpisNabavaPoDobaviteljuObdobje", Report, KeptSized},
        {"IzpisNabaveOdkupa", Report, KeptSized},
        {"IzpisNabaveVele", Report, KeptSized},
        {"IzpisNalepkIzbranihIzdelkov", Report, KeptSized},
        {"IzpisNalepkIzbranihIzdelkovManjse", Report, KeptSized},
        {"IzpisNalepkIzdelka", Report, KeptSized},
        {"IzpisNalepkIzdelkaManjse", Report, KeptSized},
        {"IzpisNalepkNabave", Report, KeptSized},
        {"IzpisNalepkNabaveManjse", Report, KeptSized},
        {"IzpisNarocanje", Report, KeptSized},
        {"IzpisNarocilaVele", Report, KeptSized},
        {"IzpisNaslovaKupcaA4", Report, KeptSized},
        {"IzpisPartnerPromet", Report, KeptSized},
        {"IzpisPartnerPrometIzdaja", Report, KeptSized},
        {"IzpisPartnerSTRMPrometIzdaja", Report, KeptSized},
        {"IzpisPartnerSTRMsumarnoPrometIzdaja", Report, KeptSized},
        {"IzpisPlacilRacunovPoDatumu", Report, KeptSized},
        {"IzpisPlacilRacunovPoKupcu", Report, KeptSized},
        {"IzpisPlacilRacunovZaKupca", Report, KeptSized},
        {"IzpisPredracunDvojno", Report, KeptSized},
        {"IzpisPredracunEnojno", Report, KeptSized},
        {"IzpisPredracunaVPdf", Report, KeptSized},
        {"IzpisPregledPoPartnerju", Report, KeptSized},
        {"IzpisProdajaObdobje", Report, KeptSized},
        {"IzpisRacunaOdDoVele2", Report, KeptSized},
        {"IzpisRacunaVele1", Report, KeptSized},
        {"IzpisRacunaVele1ABC", Report, KeptSized},
        {"IzpisRacunaVele2", Report, KeptSized},
        {"IzpisRacunaVele2ABC", Report, KeptSized},
        {"IzpisRacunaVele2NEpredogled", Report, KeptSized},
        {"IzpisSTRMPrometIzdaja", Report, KeptSized},
        {"IzpisSifrantArtikli", Report, KeptSized},
        {"IzpisSifrantGrup", Report, KeptSized},
        {"IzpisSifrantPartnerji", Report, KeptSized},
        {"IzpisSifrantReferentov", Report, KeptSized},
        {"IzpisVracilaDobaviteljuVele", Report, KeptSized},
        {"IzpisVsiKomercPromet", Report, KeptSized},
        {"IzpisVsiKomercPrometIzdaja", Report, KeptSized},
        {"IzpisVsiPartnerjiPromet", Report, KeptSized},
        {"IzpisVsiPartnerjiPrometIzdaja", Report, KeptSized},
        {"IzpisZaloge", Report, KeptSized},
        {"IzpisZalogeArtikliNegativno", Report, KeptSized},
        {"IzpisZalogeDobavitelja", Report, KeptSized},
        {"IzpisZalogeMerkotinjaDobavitelja", Report, KeptSized},
        {"IzpisZbirPoSkupinah", Report, KeptSized},
        {"IzvozPodatkovDobavniceExcel", Dialog, Kept},
        {"KalkulacijaMP", Dialog, Kept},
        {"KalkulacijaMPpriNabavi", Dialog, Kept},
        {"KalkulacijaSplosna", Dialog, Kept},
        {"KalkulacijaVPpriNabavi", Dialog, Kept},
        {"KontrolaCen", Dialog, Kept},
        {"KontrolaKolicinPredracuna", Dialog, Kept},
        {"KontrolaPredracuna", Dialog, Kept},
        {"MenjavaKupca", Dialog, Kept},
        {"NastavZaPrenosMedSkladisci", Dialog, Kept},
        {"NastavZaPrenosNabavevIzdajo", Dialog, NotKept},
        {"NastavZaPrenosvPrevzem", Dialog, Kept},
        {"NastavZaPrenosvRacune", Dialog, Kept},
        {"NastavZaStornoDobavnice", Dialog, Kept},
        {"NastavitveFTP", Dialog, Kept},
        {"NastavitvePrograma", Dialog, NotKept},
        {"NastavitveRacuna", Dialog, Kept},
        {"OdklepanjeDobavnice", Dialog, Kept},
        {"OknoFaktureIzbraniPartner", Options, KeptSized},
        {"OknoGrupeArtikli", Options, KeptSized},
        {"OknoIzdelavaAvansiRacuna", Options, KeptSized},
        {"OknoIzdelavaDobavnice", Options, KeptSized},
        {"OknoIzjava", Options, KeptSized},
        {"OknoIzpisArtikli", Options, KeptSized},
        {"OknoIzpisAvansnegaRacuna", Options, KeptSized},
        {"OknoIzpisCenik", Options, KeptSized},
        {"OknoIzpisDobavnice", Options, KeptSized},
        {"OknoIzpisNabave", Options, KeptSized},
        {"OknoIzpisNalepk", Options, KeptSized},
        {"OknoIzpisNalepkIzbranih", Options, NotKept},
        {"OknoIzpisNarocila", Options, KeptSized},
        {"OknoIzpisNegativnihZalog", Options, KeptSized},
        {"OknoIzpisPlacilRacunov", Options, KeptSized},
        {"OknoIzpisPredracuna", Options, KeptSized},
        {"OknoIzpisRacunov", Options, KeptSized},
        {"OknoIzpisVracila", Options, KeptSized},
        {"OknoIzpisZaloge", Options, KeptSized},
        {"OknoIzpisZalogeVrednosti", Options, KeptSized},
        {"OknoIzpisaGrup", Options, KeptSized},
        {"OknoIzpisaPartnerji", Options, KeptSized},
        {"OknoIzpisaReferentov", Options, KeptSized},
        {"OknoKopijaRacuna", Options, KeptSized},
        {"OknoKratkoroIzjava", Options, NotKept},
        {"OknoMenuIzpNabava", Options, KeptSized},
        {"OknoMenuIzpRacuni", Options, KeptSized},
        {"OknoNabavaObdobje", Options, KeptSized},
        {"OknoNarociloIzPredracuna", Options, KeptSized},
        {"OknoPregledPoDobavitelju", Options, KeptSized},
        {"OknoPregledPoKupcu", Options, KeptSized},
        {"OknoPrenosBorvekDkDvv", Options, KeptSized},
        {"OknoPrenosNarocil", Options, KeptSized},
        {"OknoProdajaObdobje", Options, KeptSized},
        {"OknoPrometArtikli", Options, KeptSized},
        {"OknoPrometIzbraniPartner", Options, KeptSized},
        {"OknoPrometIzbraniSTRM", Options, KeptSized},
        {"OknoPrometPoKomercialistih", Options, NotKept},
        {"OknoPrometVsiPartnerji", Options, NotKept},
        {"OknoRekonstrukcijaZalogIzdelka", Options, KeptSized},
        {"OknoZaSkladisce", Options, KeptSized},
        {"OknoZalogaIzbraniDobavitelj", Options, KeptSized},
        {"OknoZbirArtiklovPoSkupinah", Options, KeptSized},
        {"Parametri_eRacuna", Dialog, Kept, {"Rok plačila :"}},
        {"PomocSifraPartnerja", Dialog, Kept},
        {"PregledKodNamenov", List, KeptSized},
        {"PregledPlacilRacunov", List, KeptSized},
        {"PrenosArtiklovNaFTP", Progress, KeptSized},
        {"PrenosGrupNaFTP", Progress, KeptSized},
        {"PrenosKarticNaFTP", Progress, KeptSized},
        {"PrenosNV", Dialog, Kept},
        {"PrenosNabWDOKRPOMDOLizlFTP", Progress, KeptSized},
        {"PrenosNabaveNaKljuc", Dialog, Kept},
        {"PrenosNabaveVOblak", Dialog, Kept},
        {"PrenosNabaveWDOKDOLizlFTP", Progress, KeptSized},
        {"PrenosNabaveWDOKNaFTP", Progress, KeptSized},
        {"PrenosNabaveWDOKPROMNaFTP", Progress, KeptSized},
        {"PrenosNarocila", Progress, KeptSized},
        {"PrenosPodGrupNaFTP", Progress, KeptSized},
        {"PrenosPodatkovNaFTPInfo", Dialog, Kept},
        {"PrenosPodatkovNabaveIzFTP", Dialog, Kept},
        {"PrenosPodatkovNabaveNaFTP", Dialog, Kept},
        {"PrenosPredracNarocilo", Progress, KeptSized},
        {"PrenosZalogGorFTP", Progress, NotKept},
        {"PrevzemPrenosaIzOblaka", Dialog, Kept},
        {"PrevzemPrenosaSKljuca", Dialog, Kept},
        {"PripravaBrezZaloge", Progress, KeptSized},
        {"PripravaLestviceKomercialistov", Progress, KeptSized},
        {"PripravaLestvicePartnerjev", Progress, KeptSized},
        {"PripravaZaIzpisNegZalog", Progress, KeptSized},
        {"ProcesArtikliPriprava", Progress, KeptSized},
        {"ProcesDobaviteljMerkotnijaPriprava", Progress, KeptSized},
        {"ProcesDobaviteljPriprava", Progress, KeptSized},
        {"ProcesFIFO", Progress, KeptSized},
        {"ProcesIzjava", Progress, KeptSized},
        {"ProcesNabavaObdobje", Progress, KeptSized},
        {"ProcesPartnerPriprava", Progress, KeptSized},
        {"ProcesPrenosDdvBorvek", Progress, KeptSized},
        {"ProcesPrenosDkBorvek", Progress, KeptSized},
        {"ProcesPrenosvPrevzem", Progress, KeptSized},
        {"ProcesPrenosvRacune", Progress, KeptSized},
        {"ProcesPriodajaObdobje", Progress, KeptSized},
        {"ProcesPripravaPregledPoDobavitelju", Progress, KeptSized},
        {"ProcesPripravaPregledPoKupcu", Progress, KeptSized},
        {"ProcesPrometTest", Progress, KeptSized},
        {"ProcesVsiKomercialistiFakturePriprava", Progress, KeptSized},
        {"ProcesVsiKomercialistiPriprava", Progress, KeptSized},
        {"ProcesVsiPartnerjiPriprava", Progress, KeptSized},
        {"ProcesZbirArtiklovPoSkupinah", Progress, KeptSized},
        {"RegistracijaRacunaFURS", Dialog, Kept},
        {"RekonstrukcijaZalogIzPrometa", Dialog, Kept},
        {"SelectARTIKLI", List, KeptSized},
        {"UpdateAPPINRA", Form, KeptSized},
        {"UpdateARTIKLI", Form, KeptSized},
        {"UpdateARTIKLISkupine", Form, KeptSized},
        {"UpdateBB", Form, KeptSized},
        {"UpdateDOKPROMEDobavnica", Form, KeptSized},
        {"UpdateDOKPROMENabave1", Form, KeptSized},
        {"UpdateDOKPROMENarocPostavka", Form, KeptSized},
        {"UpdateDOKPROMEVracilo", Form, KeptSized},
        {"UpdateDOKPROMEavansni", Form, KeptSized},
        {"UpdateDOKPROMEpredracun", Form, KeptSized},
        {"UpdateDOKUMENTDobavnica", Form, KeptSized},
        {"UpdateDOKUMENTNabave1", Form, KeptSized},
        {"UpdateDOKUMENTNarocilo", Form, KeptSized},
        {"UpdateDOKUMENTVracila", Form, KeptSized},
        {"UpdateDOKUMENTpredracun", Form, KeptSized},
        {"UpdateDOKavansniRacun", Form, KeptSized},
        {"UpdateERACNAM", Form, NotKept},
        {"UpdateERACPRIL", Form, KeptSized},
        {"UpdateETRR", Form, KeptSized},
        {"UpdateNAROC", Form, KeptSized},
        {"UpdatePLRACFIN", Form, KeptSized},
        {"UpdateRACPROME_SAMOStoritev", Form, KeptSized},
        {"UpdateRACUNI", Form, KeptSized},
        {"UpdateRACUNI_SAMOStoritev", Form, KeptSized},
        {"UpdateSFBANBIC", Form, NotKept},
        {"UpdateSFBANKE", Form, KeptSized},
        {"UpdateSFDDV", Form, KeptSized},
        {"UpdateSFDRZAVE", Form, KeptSized},
        {"UpdateSFEM", Form, KeptSized},
        {"UpdateSFENOTE", Form, KeptSized},
        {"UpdateSFENPAR", Form, KeptSized},
        {"UpdateSFGRUPE", Form, KeptSized},
        {"UpdateSFNACPL", Form, KeptSized},
        {"UpdateSFOPOMBE", Form, KeptSized},
        {"UpdateSFPAROS", Form, KeptSized},
        {"UpdateSFPARPOG", Form, KeptSized},
        {"UpdateSFPARRA", Form, KeptSized},
        {"UpdateSFPARTN", Form, KeptSized},
        {"UpdateSFPODGRU", Form, KeptSized},
        {"UpdateSFPOREKL", Form, KeptSized},
        {"UpdateSFPRODAJ", Form, KeptSized},
        {"UpdateSFPTT", Form, KeptSized},
        {"UpdateSFSTRM", Form, KeptSized},
        {"UpdateSFTARIFE", Form, KeptSized},
        {"UpdateSFVALUTE", Form, KeptSized},
        {"UpdateSNSTEV", Form, KeptSized},
        {"UpdateSNSTEVSvoja", Form, KeptSized},
        {"UpdateVmesna", Form, KeptSized},
        {"UpdatesfVRPROM", Form, KeptSized},
        {"UpravljanjeDatotek", Dialog, NotKept},
        {"UvozPodatkovTerminalaIzdaja", Dialog, Kept},
        {"UvozPodatkovTerminalaNarocilo", Dialog, Kept},
        {"VerzijaPrograma", Dialog, NotKept},
        {"VnosGeslaOdkleniDobavnico", Dialog, Kept},
        {"VnosGeslaUpdateRacuna", Dialog, Kept},
    };
    return rows;
}
// clang-format on

// Names of the window procedures' shape that name no window, each with what it is.
const std::map<QString, const char*>& notWindows()
{
    static const std::map<QString, const char*> names = {
        {QStringLiteral("GesloFTP"), "a settings key"},
        {QStringLiteral("IzpisArtiklovIzbranihProcedure"), "the call of IzpisArtiklovIzbranih by name"},
        {QStringLiteral("OknoGrupeArtikliProcedure"), "the call of OknoGrupeArtikli by name"},
        {QStringLiteral("callForm"), "a list's call of its form"},
        {QStringLiteral("callProductForm"), "a search entry's call of UpdateARTIKLI"},
        {QStringLiteral("runHeaderForm"), "a list's call of its header form"},
        {QStringLiteral("Izpis"), "a button caption"},
        {QStringLiteral("IzpisInfoKolicine"), "a settings key"},
        {QStringLiteral("IzpisPredracunaPodrobno"), "a settings key"},
        {QStringLiteral("IzpisRacunaPoPrenosuDob"), "a settings key"},
        {QStringLiteral("IzpisSlikePodpisa"), "a settings key"},
        {QStringLiteral("Izpisani"), "a choice caption"},
        {QStringLiteral("Izpisi"), "a menu caption"},
        {QStringLiteral("IzpisovPrevzema"), "a settings key"},
        {QStringLiteral("Izvoz"), "a column heading"},
        {QStringLiteral("KalkulacijaVP"), "a settings key"},
        {QStringLiteral("Nastavitev"), "a report band"},
        {QStringLiteral("Pregled"), "a button caption"},
        {QStringLiteral("PregledDobavnic"), "a settings key"},
        {QStringLiteral("Prenos"), "a column heading"},
        {QStringLiteral("PrenosFTP"), "a settings section"},
        {QStringLiteral("Prevzemnica"), "a report title"},
    };
    return names;
}

const Row* rowOf(const QString& procedure)
{
    for (const Row& row : table())
        if (QString::fromLatin1(row.procedure) == procedure)
            return &row;
    return nullptr;
}

// The sources' text without its // comments.
QString codeOf(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (quoted && line[i] == u'\\') {
                ++i;
            } else if (!quoted && line[i] == u'\'') {
                i = std::max(i, line.indexOf(u'\'', i + (line.mid(i + 1, 1) == u"\\" ? 3 : 2)));
            } else if (line[i] == u'"') {
                quoted = !quoted;
            } else if (!quoted && line[i] == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
                line.truncate(i);
                break;
            }
        }
    }
    return lines.join(u'\n');
}

// Where the sources name a window procedure: a name of the procedures' shape written
// out, or a function declared as a window procedure (a context, a request and a
// continuation) in a header, with the file that names it first.
std::map<QString, QString> proceduresOfTheSources()
{
    static const QRegularExpression quoted(QStringLiteral(
        R"re("((?:Browse|Update|Select|Okno|Izbor|Izbira|Nastav|Pregled|Vnos|Pomoc|Menjava|Kontrola|Kalkulacija|)re"
        R"re(Proces|Priprava|Prenos|Prevzem|Izpis|Izvoz|Uvoz|Izdelava|Rekonstrukcija|Registracija|Upravljanje|)re"
        R"re(Verzija|Odklepanje|Evidenca|BuyBack|Parametri|Geslo)[A-Za-z0-9_]*)")re"));
    static const QRegularExpression declared(QStringLiteral(
        R"re(\bvoid\s+([A-Za-z_][A-Za-z0-9_]*)\s*\(\s*(?:platform::ui::)?WindowContext&[^,()]*,\s*)re"
        R"re((?:platform::ui::)?Request[^,()]*,\s*(?:platform::ui::)?Continuation)re"));
    std::map<QString, QString> out;
    const QString root = testsupport::sourceDir() + QStringLiteral("/src/");
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = codeOf(QString::fromUtf8(file.readAll()));
        for (auto m = quoted.globalMatch(text); m.hasNext();)
            out.emplace(m.next().captured(1), path.mid(root.size()));
        if (path.endsWith(u".h"))  // the procedures a header offers to other windows
            for (auto m = declared.globalMatch(text); m.hasNext();)
                out.emplace(m.next().captured(1), path.mid(root.size()));
    }
    return out;
}

TEST(WindowTable, EveryWindowProcedureOfTheProgramHasItsRow)
{
    app::installParts();
    std::map<QString, QString> names = proceduresOfTheSources();
    ASSERT_GT(names.size(), 200u) << "the sources were not found under " << testsupport::sourceDir().toStdString();
    // The windows the frame starts and those installed for other windows to call by name.
    for (const QString& name : shell::ProcedureRegistry::entryProcedures().names())
        names.emplace(name, QStringLiteral("the frame's menu and toolbar"));
    for (const QString& name : shell::installedProcedureNames())
        names.emplace(name, QStringLiteral("the windows started by name"));
    for (const QString& name : shell::windowProcedureNames())
        names.emplace(name, QStringLiteral("the windows called by name"));
    for (const auto& [name, where] : names)
        EXPECT_TRUE(rowOf(name) || notWindows().contains(name))
            << name.toStdString() << " (" << where.toStdString() << ") is a window procedure without a row";
    // No row or exception outlives its window.
    for (const Row& row : table())
        EXPECT_TRUE(names.contains(QString::fromLatin1(row.procedure)))
            << row.procedure << " has a row but the program has no such window";
    for (const auto& [name, what] : notWindows())
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " is listed as no window but nothing names it";
    QSet<QString> seen;
    for (const Row& row : table())
        EXPECT_TRUE(!seen.contains(QString::fromLatin1(row.procedure)) && (seen.insert(row.procedure), true))
            << row.procedure << " has two rows";
}

void press(QWidget* to, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(to, &up);
    QApplication::processEvents();
}

// The windows shown now: the frame's children and the windows of their own.
QList<QWidget*> shownWindows(const shell::MainFrame& frame)
{
    QList<QWidget*> out;
    for (QMdiSubWindow* child : frame.mdiArea()->subWindowList())
        out << child;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &frame)
            out << top;
    return out;
}

// The procedure a window shows, as far as the window can tell.
QString procedureOf(QWidget* window)
{
    if (auto* child = qobject_cast<shell::ProcedureWindow*>(window))
        if (!child->procedure().isEmpty() && child->widget() && !child->widget()->findChild<platform::ui::ListView*>() &&
            !child->widget()->inherits("platform::report::OptionWindow"))
            return child->procedure();
    QWidget* content = window;
    if (auto* child = qobject_cast<QMdiSubWindow*>(window); child && child->widget())
        content = child->widget();
    if (auto* options = qobject_cast<platform::report::OptionWindow*>(content))
        return options->declaration().procedure;
    if (auto* form = qobject_cast<platform::ui::FormView*>(content))
        return form->form().declaration().procedure;
    for (platform::ui::ListView* list : content->findChildren<platform::ui::ListView*>())
        if (list->window() == content->window())
            return list->controller().declaration().procedure;
    if (auto* child = qobject_cast<shell::ProcedureWindow*>(window))
        return child->procedure();
    return content->objectName();
}

// The caption of an entry: the label that names it as its buddy, or the label before it
// in its row of a grid or form layout; empty when it has none.
QString captionOf(QWidget* entry)
{
    QWidget* window = entry->window();
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == entry)
            return label->text().remove(u'&').trimmed();
    // The field within its row: the entry, or the box holding it with its button.
    for (QWidget* field = entry; field && field != window; field = field->parentWidget()) {
        QWidget* parent = field->parentWidget();
        if (!parent)
            break;
        for (QLayout* layout : parent->findChildren<QLayout*>()) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                const int index = grid->indexOf(field);
                if (index < 0)
                    continue;
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                for (int c = column - 1; c >= 0; --c)
                    if (QLayoutItem* item = grid->itemAtPosition(row, c))
                        if (auto* label = qobject_cast<QLabel*>(item->widget()))
                            return label->text().remove(u'&').trimmed();
            } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                if (form->indexOf(field) < 0)
                    continue;
                if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
                    return label->text().remove(u'&').trimmed();
            } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
                const int index = box->indexOf(field);
                for (int i = index - 1; i >= 0; --i)
                    if (auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget()))
                        return label->text().remove(u'&').trimmed();
            }
        }
    }
    return {};
}

// How a row names an entry: its object name, or else its caption.
QString nameOf(QLineEdit* entry)
{
    return entry->objectName().isEmpty() ? captionOf(entry) : entry->objectName();
}

QLineEdit* entryNamed(QWidget* content, const QString& name)
{
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (entry->objectName() == name)
            return entry;
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (entry->objectName().isEmpty() && captionOf(entry) == name)
            return entry;
    return nullptr;
}

// The entries in which Enter is to move on: one-line entries of the window's own.
QList<QLineEdit*> entriesOf(QWidget* content)
{
    QList<QLineEdit*> out;
    for (QLineEdit* entry : content->findChildren<QLineEdit*>())
        if (entry->isVisibleTo(content) && entry->isEnabled() && !entry->isReadOnly() &&
            !qobject_cast<QAbstractSpinBox*>(entry->parentWidget()) && !qobject_cast<QComboBox*>(entry->parentWidget()))
            out << entry;
    return out;
}

class WindowTableTest : public testsupport::DataFolderTest {
protected:
    WindowTableTest() : DataFolderTest(dictionary::files()) {}
};

TEST_F(WindowTableTest, EveryWindowKeepsItsRowWhenOpenedThroughItsEntryPoint)
{
    app::installParts();
    shell::Globals& globals = shell::globals();
    const shell::Globals saved = globals;
    {
        platform::data::DataContext setup(env_);
        ASSERT_TRUE(shell::createDataFiles(setup));
    }
    globals.OSNOVNAENOTA = 1;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    frame.showNormal();
    frame.resize(1200, 900);
    QApplication::processEvents();
    const shell::ProcedureRegistry procedures = shell::ProcedureRegistry::entryProcedures();
    platform::Settings settings = platform::Settings::open(platform::PathMap(folder_.path()), u"KAL.INI");
    const auto key = [&](const char* procedure, const char* name) {
        return settings.value(QString::fromLatin1(procedure), QString::fromLatin1(name)).value_or(QString());
    };

    QStringList notOpened;
    int checked = 0;
    for (const Row& row : table()) {
        if (row.opening.how == How::Elsewhere)
            continue;
        const QString name = QString::fromLatin1(row.procedure);
        SCOPED_TRACE(row.procedure);
        if (name == u"PrenosNV")
            continue;  // the new version's download goes to the network
        // A place the window has not got by itself.
        for (const char* k : {"Maximize", "XPos", "YPos", "Width", "Height"})
            settings.write(name, QString::fromLatin1(k), QString());
        settings.write(name, QStringLiteral("Maximize"), QStringLiteral("No"));
        settings.write(name, QStringLiteral("XPos"), 37);
        settings.write(name, QStringLiteral("YPos"), 41);

        const QList<QWidget*> before = shownWindows(frame);
        messages_.clear();
        const Request request = row.opening.request != Request::None ? row.opening.request
                                : row.kind == List                   ? Request::Select
                                : row.kind == Form                   ? Request::Insert
                                                                     : Request::None;
        bool started = false;
        const auto callInHost = [&](std::function<void(platform::ui::WindowContext&)> call) {
            return frame.startBuilt(u"Host", {}, [&](platform::ui::WindowContext& context) -> QWidget* {
                auto* host = new QWidget;
                context.window = host;
                QMetaObject::invokeMethod(host, [&context, call] { call(context); }, Qt::QueuedConnection);
                return host;
            }) != nullptr;
        };
        if (row.opening.call) {
            started = callInHost(row.opening.call);
        } else if (procedures.factory(name)) {
            started = frame.start(name) != nullptr;
        } else if (const platform::ui::WindowProcedure* call = shell::windowProcedure(name)) {
            // Called from a window of the frame, in its context, as its callers call it.
            const platform::ui::WindowProcedure procedure = *call;
            started = callInHost([procedure, request](platform::ui::WindowContext& context) {
                procedure(context, request, {});
            });
        } else if (const shell::ProcedureFactory* make = shell::installedProcedure(name)) {
            started = frame.startBuilt(name, {}, *make) != nullptr;
        } else {
            notOpened << name + QStringLiteral(": no entry point to open it by");
            continue;
        }
        QApplication::processEvents();
        QApplication::processEvents();
        QList<QWidget*> opened;
        for (QWidget* w : shownWindows(frame))
            if (!before.contains(w))
                opened << w;
        QWidget* window = nullptr;
        for (QWidget* w : opened)
            if (!window && procedureOf(w) == name)
                window = w;
        const auto closeAll = [&] {
            for (qsizetype i = opened.size() - 1; i >= 0; --i)
                if (QPointer<QWidget> w = opened[i]; w && w->isVisible())
                    w->close();
            frame.mdiArea()->closeAllSubWindows();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (!window) {
            QStringList what;
            for (QWidget* w : opened)
                what << procedureOf(w);
            notOpened << name + QStringLiteral(": did not open (%1; shown: %2)")
                                    .arg(started ? QStringLiteral("started") : QStringLiteral("no window"),
                                         what.join(u", "));
            closeAll();
            continue;
        }
        ++checked;
        // Windows it opened over itself go first (a picker a selection window opens at once).
        for (qsizetype i = opened.size() - 1; i >= 0; --i)
            if (opened[i] != window && opened[i] != window->parentWidget() && opened[i]->isVisible() &&
                procedureOf(opened[i]) != u"Host")
                opened[i]->close();
        QApplication::processEvents();
        QWidget* content = window;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window); child && child->widget())
            content = child->widget();

        // Its place: taken from the settings file where the row says it is kept.
        const QPoint at = window->geometry().topLeft();
        if (row.place == NotKept)
            EXPECT_NE(at, QPoint(37, 41)) << "took a stored place it does not keep";
        else
            EXPECT_EQ(at, QPoint(37, 41)) << "did not take its stored place";

        // Its date entries: F6 opens the calendar.
        QStringList dates;
        for (QLineEdit* entry : content->findChildren<QLineEdit*>())
            if (platform::ui::DateField::of(entry))
                dates << nameOf(entry);
        for (const char* date : row.dates) {
            QLineEdit* entry = entryNamed(content, QString::fromUtf8(date));
            if (!entry) {
                ADD_FAILURE() << "has no date entry " << date;
                continue;
            }
            dates.removeAll(QString::fromUtf8(date));
            if (!entry->isEnabled() || !entry->isVisibleTo(content))
                continue;
            QApplication::setActiveWindow(entry->window());
            entry->setFocus();
            press(entry, Qt::Key_F6);
            platform::ui::CalendarPopupDialog* popUp = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(top); d && d->isVisible())
                    popUp = d;
            EXPECT_NE(popUp, nullptr) << "F6 in " << date << " opened no calendar";
            if (popUp)
                press(popUp, Qt::Key_Escape);
        }
        EXPECT_TRUE(dates.isEmpty()) << "date entries the row does not name: " << dates.join(u", ").toStdString();

        // Its default button.
        QString defaultButton;
        for (QPushButton* button : content->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisibleTo(content))
                defaultButton = button->text();
        EXPECT_EQ(defaultButton, row.defaultButton ? QString::fromUtf8(row.defaultButton) : QString());

        // Enter in each entry: the focus moves on, no button is pressed, the window stays.
        int pressed = 0;
        for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
            QObject::connect(button, &QAbstractButton::clicked, content, [&pressed] { ++pressed; });
        for (QLineEdit* entry : entriesOf(content)) {
            if (!entry->isVisible() || !entry->isEnabled())
                continue;
            const QList<QWidget*> shown = shownWindows(frame);
            QApplication::setActiveWindow(entry->window());
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            if (QApplication::focusWidget() != entry)
                continue;
            press(entry, Qt::Key_Return);
            const QString what = nameOf(entry);
            EXPECT_NE(QApplication::focusWidget(), entry) << "Enter in " << what.toStdString() << " kept the focus";
            EXPECT_EQ(pressed, 0) << "Enter in " << what.toStdString() << " pressed a button";
            EXPECT_TRUE(window->isVisible()) << "Enter in " << what.toStdString() << " closed the window";
            for (QWidget* w : shownWindows(frame))
                if (!shown.contains(w)) {
                    ADD_FAILURE() << "Enter in " << what.toStdString() << " opened " << procedureOf(w).toStdString();
                    w->close();
                }
            pressed = 0;
            if (!window->isVisible())
                break;
        }

        // Closing stores its place where the row keeps it.
        window->move(53, 59);
        QApplication::processEvents();
        closeAll();
        if (row.place == NotKept) {
            EXPECT_EQ(key(row.procedure, "XPos"), QStringLiteral("37")) << "stored a place it does not keep";
            EXPECT_EQ(key(row.procedure, "Width"), QString()) << "stored a size it does not keep";
        } else {
            EXPECT_EQ(key(row.procedure, "XPos"), QStringLiteral("53")) << "did not store its place";
            EXPECT_EQ(key(row.procedure, "YPos"), QStringLiteral("59")) << "did not store its place";
            EXPECT_EQ(key(row.procedure, "Width").isEmpty(), row.place == Kept)
                << (row.place == Kept ? "stored a size, though its size is fixed" : "did not store its size");
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(notOpened.isEmpty()) << "windows the row says open through their entry point:\n"
                                     << notOpened.join(u'\n').toStdString();
    frame.close();
    globals = saved;
}

}  // namespace test_windowtable
