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
#include "codelists/codelistwindows.h"
#include "codelists/notes.h"
#include "codelists/purposecodes.h"
#include "codelists/salesrepreport.h"
#include "codelists/salesreps.h"
#include "codelists/transactionkinds.h"
#include "codelists/unitpartnerlinks.h"
#include "codelists/vatrates.h"
#include "codelists/warehouses.h"
#include "invoices/einvoiceparameters.h"
#include "partners/addressprint.h"
#include "partners/bankbic.h"
#include "partners/banks.h"
#include "partners/banksissuer.h"
#include "partners/contacts.h"
#include "partners/contracts.h"
#include "partners/countries.h"
#include "partners/partneraccounts.h"
#include "partners/partnerform.h"
#include "partners/partnerreport.h"
#include "partners/postoffices.h"
#include "products/buyback.h"
#include "products/groups.h"
#include "products/groupsreport.h"
#include "products/subgroups.h"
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
        {"BrowseARTIKLISkupine", List, NotKept, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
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
        {"BrowseDOKUMENTVracila", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseDOKUMENTVracilaBrezHANDY", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseDOKUMENTpredracun", List, KeptSized},
        {"BrowseDOKUMENTpredracunBrezHANDY", List, NotKept},
        {"BrowseEracPRIL", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseFifo", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseKarticaArtikla", List, NotKept, {"LOC:DATUM"}},
        {"BrowseNabavePartnerja", List, KeptSized},
        {"BrowseNarocanje", List, KeptSized},
        {"BrowsePregledPoDobavitelju", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowsePregledPoKupcu", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowsePregledZalog", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseRACUNI", List, KeptSized},
        {"BrowseRACUNIBrezHANDY", List, KeptSized},
        {"BrowseRACUNIKupec", List, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"BrowseRACUN_SAMOStoritev", List, KeptSized},
        {"BrowseRacuniPartnerja", List, KeptSized},
        {"BrowseSFBANBIC", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFBANBIC(c, Request::Select, {}); })},
        {"BrowseSFBANKE", List, NotKept},
        {"BrowseSFDDV", List, KeptSized},
        {"BrowseSFDRZAVE", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFDRZAVE(c, Request::Select, {}); })},
        {"BrowseSFEM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFEM(c, Request::Select, {}); })},
        {"BrowseSFENOTE", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFENOTE(c, Request::Select, {}); })},
        {"BrowseSFENPAR", List, KeptSized},
        {"BrowseSFGRUPE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::BrowseSFGRUPE(c, Request::Select, {}); })},
        {"BrowseSFNACPL", List, KeptSized},
        {"BrowseSFOPOMBE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFOPOMBE(c, Request::Select, {}); })},
        {"BrowseSFPARPOG", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseSFPARTN", List, KeptSized},
        {"BrowseSFPARTNVsebina", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseSFPODGRUPE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::BrowseSFPODGRUPE(c, Request::Select, {}); })},
        {"BrowseSFPOREKL", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFPOREKL(c, Request::Select, {}); })},
        {"BrowseSFPRODAJ", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFPRODAJ(c, Request::Select, {}); })},
        {"BrowseSFPTT", List, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::BrowseSFPTT(c, Request::Select, {}); })},
        {"BrowseSFSTRM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFSTRM(c, Request::Select, {}); })},
        {"BrowseSFTARIFE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFTARIFE(c, Request::Select, {}); })},
        {"BrowseSFVALUTE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVALUTE(c, Request::Select, {}); })},
        {"BrowseSFVRPROM", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVRPROM(c, Request::Select, {}); })},
        {"BrowseSFVRPROMVELE", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::BrowseSFVRPROMVELE(c, Request::Select, {}); })},
        {"BrowseSNSTEV", List, KeptSized},
        {"BrowseSNSTEVDokument", List, KeptSized},
        {"BrowseSNSTEVenArtikel", List, KeptSized},
        {"BrowseTMPBLAGArtikli", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseTMPBLAGPartner", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseTMPBLAGVsiKomerc", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseTMPBLAGVsiPartner", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BrowseTRR_Swift", List, NotKept},
        {"BrowseVmesna", List, KeptSized},
        {"BrowseZalogaPartner", List, KeptSized, {}, nullptr, nullptr, elsewhere("a list its window opens over the record or run it stands on")},
        {"BuyBackPregled", List, KeptSized},
        {"EvidencaKopijFURSRacunov", List, KeptSized},
        {"GesloCenaArt", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"GesloSifraArt", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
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
        {"IzborEnoteFIFO", Dialog, Kept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"IzborEnotePreglZalog", Dialog, Kept},
        {"IzborKarticaArtikla", Dialog, Kept},
        {"IzborNacinPopust", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"IzborPrenosDobavnicvRacune", Dialog, Kept, {"Prenos dobavnic do datuma:"}},
        {"IzborSFPARRA", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { invoices::IzborSFPARRA(c, Request::Select, {}); })},
        {"IzborVRPROMEFilter", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::IzborVRPROMEFilter(c, Request::Select, {}); })},
        {"IzborVrsPromSklCitalec", Dialog, KeptSized, {"date"}, nullptr,
         "\"V redu\" taking the focus without a kind sends it to the kind, which opens its picker"},
        {"IzborVrstPrometaPrenos", List, KeptSized},
        {"IzdelavaDobavniceIzPredracuna", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"IzpisArtikliCenik", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisArtikliPromet", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisArtikliPrometSumarno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisArtiklovIzbranih", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisAvansRacunDvojno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisAvansRacunEnojno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisAvansnegaRacunaVPdf", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisBBNabave", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisBBProdaje", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisBrezZaloge", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisDobavnicaKALO", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisDobavnicaVele", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisDobavnicaVeleNePredogled", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisFIFOAnaliticno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisFIFOZbirno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisIzjava", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisKarticaArtikla", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisKratkoroIzjave", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisLestviceKomercialistov", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisLestvicePartnerjev", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNabavaObdobje", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNabavaPoDobaviteljuObdobje", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNabaveOdkupa", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNabaveVele", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkIzbranihIzdelkov", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkIzbranihIzdelkovManjse", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkIzdelka", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkIzdelkaManjse", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkNabave", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNalepkNabaveManjse", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNarocanje", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNarocilaVele", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisNaslovaKupcaA4", Report, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::IzpisNaslovaKupcaA4(c, Request::None, {}); })},
        {"IzpisPartnerPromet", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPartnerPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPartnerSTRMPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPartnerSTRMsumarnoPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPlacilRacunovPoDatumu", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPlacilRacunovPoKupcu", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPlacilRacunovZaKupca", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPredracunDvojno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPredracunEnojno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPredracunaVPdf", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisPregledPoPartnerju", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisProdajaObdobje", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaOdDoVele2", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaVele1", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaVele1ABC", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaVele2", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaVele2ABC", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisRacunaVele2NEpredogled", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisSTRMPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisSifrantArtikli", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisSifrantGrup", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisSifrantPartnerji", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisSifrantReferentov", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisVracilaDobaviteljuVele", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisVsiKomercPromet", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisVsiKomercPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisVsiPartnerjiPromet", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisVsiPartnerjiPrometIzdaja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisZaloge", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisZalogeArtikliNegativno", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisZalogeDobavitelja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisZalogeMerkotinjaDobavitelja", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzpisZbirPoSkupinah", Report, KeptSized, {}, nullptr, nullptr, elsewhere("a report: the print of its option window or list runs it over the data it prints")},
        {"IzvozPodatkovDobavniceExcel", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"KalkulacijaMP", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"KalkulacijaMPpriNabavi", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"KalkulacijaSplosna", Dialog, Kept},
        {"KalkulacijaVPpriNabavi", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"KontrolaCen", Dialog, KeptSized},
        {"KontrolaKolicinPredracuna", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"KontrolaPredracuna", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"MenjavaKupca", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"NastavZaPrenosMedSkladisci", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"NastavZaPrenosNabavevIzdajo", Dialog, NotKept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"NastavZaPrenosvPrevzem", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"NastavZaPrenosvRacune", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"NastavZaStornoDobavnice", Dialog, Kept, {"Štev. in datum nove /storno dobavnice:"}, nullptr, nullptr,
         elsewhere("the delivery-note list's cancelling button, on a highlighted issued note")},
        {"NastavitveFTP", Dialog, Kept, {}, nullptr, "a wrong access code in \" Geslo:\" returns the focus to it"},
        {"NastavitvePrograma", Dialog, NotKept},
        {"NastavitveRacuna", Dialog, Kept},
        {"OdklepanjeDobavnice", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"OknoFaktureIzbraniPartner", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoGrupeArtikli", Options, KeptSized},
        {"OknoIzdelavaAvansiRacuna", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzdelavaDobavnice", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzjava", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzpisArtikli", Options, KeptSized},
        {"OknoIzpisAvansnegaRacuna", Options, KeptSized},
        {"OknoIzpisCenik", Options, KeptSized},
        {"OknoIzpisDobavnice", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzpisNabave", Options, KeptSized},
        {"OknoIzpisNalepk", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzpisNalepkIzbranih", Options, NotKept, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzpisNarocila", Options, KeptSized},
        {"OknoIzpisNegativnihZalog", Options, KeptSized},
        {"OknoIzpisPlacilRacunov", Options, KeptSized},
        {"OknoIzpisPredracuna", Options, KeptSized},
        {"OknoIzpisRacunov", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoIzpisVracila", Options, KeptSized},
        {"OknoIzpisZaloge", Options, KeptSized},
        {"OknoIzpisZalogeVrednosti", Options, KeptSized},
        {"OknoIzpisaGrup", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::OknoIzpisaGrup(c, Request::None, {}); })},
        {"OknoIzpisaPartnerji", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::OknoIzpisaPartnerji(c, Request::None, {}); })},
        {"OknoIzpisaReferentov", Options, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::OknoIzpisaReferentov(c, Request::None, {}); })},
        {"OknoKopijaRacuna", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoKratkoroIzjava", Options, NotKept, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoMenuIzpNabava", Options, KeptSized},
        {"OknoMenuIzpRacuni", Options, KeptSized},
        {"OknoNabavaObdobje", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoNarociloIzPredracuna", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoPregledPoDobavitelju", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoPregledPoKupcu", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoPrenosBorvekDkDvv", Options, KeptSized},
        {"OknoPrenosNarocil", Options, KeptSized, {"GLO:DATUMRACUNA"}},
        {"OknoProdajaObdobje", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoPrometArtikli", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometIzbraniPartner", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometIzbraniSTRM", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometPoKomercialistih", Options, NotKept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoPrometVsiPartnerji", Options, NotKept, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"OknoRekonstrukcijaZalogIzdelka", Options, KeptSized},
        {"OknoZaSkladisce", Options, KeptSized, {}, nullptr, nullptr, elsewhere("an option window its list opens for the highlighted record")},
        {"OknoZalogaIzbraniDobavitelj", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}, nullptr,
         "the supplier and the start button taking the focus without a warehouse send it back to the warehouse"},
        {"OknoZbirArtiklovPoSkupinah", Options, KeptSized, {"GLO:OdDatuma", "GLO:DoDatuma"}},
        {"Parametri_eRacuna", Dialog, Kept, {"Rok plačila :"}, nullptr, nullptr,
         elsewhere("the e-invoice run, for each invoice it writes")},
        {"PomocSifraPartnerja", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PregledKodNamenov", List, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::PregledKodNamenov(c, Request::Select, {}); })},
        {"PregledPlacilRacunov", List, KeptSized},
        {"PrenosArtiklovNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosGrupNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosKarticNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosNV", Dialog, Kept},
        {"PrenosNabWDOKRPOMDOLizlFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosNabaveNaKljuc", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrenosNabaveVOblak", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrenosNabaveWDOKDOLizlFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosNabaveWDOKNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosNabaveWDOKPROMNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosNarocila", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosPodGrupNaFTP", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosPodatkovNaFTPInfo", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrenosPodatkovNabaveIzFTP", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrenosPodatkovNabaveNaFTP", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrenosPredracNarocilo", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrenosZalogGorFTP", Progress, NotKept, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PrevzemPrenosaIzOblaka", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PrevzemPrenosaSKljuca", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"PripravaBrezZaloge", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PripravaLestviceKomercialistov", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PripravaLestvicePartnerjev", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"PripravaZaIzpisNegZalog", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesArtikliPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesDobaviteljMerkotnijaPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesDobaviteljPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesFIFO", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesIzjava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesNabavaObdobje", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPartnerPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPrenosDdvBorvek", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPrenosDkBorvek", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPrenosvPrevzem", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPrenosvRacune", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPriodajaObdobje", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPripravaPregledPoDobavitelju", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPripravaPregledPoKupcu", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesPrometTest", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesVsiKomercialistiFakturePriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesVsiKomercialistiPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesVsiPartnerjiPriprava", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"ProcesZbirArtiklovPoSkupinah", Progress, KeptSized, {}, nullptr, nullptr, elsewhere("the progress window of a pass that its window starts over its data")},
        {"RegistracijaRacunaFURS", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"RekonstrukcijaZalogIzPrometa", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"SelectARTIKLI", List, KeptSized},
        {"UpdateAPPINRA", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateAPPINRA(c, Request::Insert, {}); })},
        {"UpdateARTIKLI", Form, NotKept},
        {"UpdateARTIKLISkupine", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateBB", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateBB(c, Request::Insert, {}); })},
        {"UpdateDOKPROMEDobavnica", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKPROMENabave1", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKPROMENarocPostavka", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKPROMEVracilo", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKPROMEavansni", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKPROMEpredracun", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateDOKUMENTDobavnica", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the delivery-note lists, in the document context of their warehouse and kind")},
        {"UpdateDOKUMENTNabave1", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the goods-receipt lists, in the document context of their warehouse and kind")},
        {"UpdateDOKUMENTNarocilo", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the supplier-order lists, in the document context of their warehouse and kind")},
        {"UpdateDOKUMENTVracila", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the supplier-return lists, in the document context of their warehouse and kind")},
        {"UpdateDOKUMENTpredracun", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the pro-forma lists, in the document context of their warehouse and kind")},
        {"UpdateDOKavansniRacun", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the advance-invoice list, in the document context of their warehouse and kind")},
        {"UpdateERACNAM", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateERACNAM(c, Request::Insert, {}); })},
        {"UpdateERACPRIL", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateETRR", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateETRR(c, Request::Insert, {}); })},
        {"UpdateNAROC", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdatePLRACFIN", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateRACPROME_SAMOStoritev", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateRACUNI", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the invoice lists, in the document context of their warehouse and kind")},
        {"UpdateRACUNI_SAMOStoritev", Form, KeptSized, {}, nullptr, nullptr,
         elsewhere("the service-invoice list, in the document context of their warehouse and kind")},
        {"UpdateSFBANBIC", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFBANBIC(c, Request::Insert, {}); })},
        {"UpdateSFBANKE", Form, KeptSized, {"SFBANKE:DATUMPOGODBE"}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFBANKE(c, Request::Insert, {}); })},
        {"UpdateSFDDV", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFDDV(c, Request::Insert, {}); })},
        {"UpdateSFDRZAVE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFDRZAVE(c, Request::Insert, {}); })},
        {"UpdateSFEM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFEM(c, Request::Insert, {}); })},
        {"UpdateSFENOTE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFENOTE(c, Request::Insert, {}); })},
        {"UpdateSFENPAR", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFENPAR(c, Request::Insert, {}); })},
        {"UpdateSFGRUPE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateSFGRUPE(c, Request::Insert, {}); })},
        {"UpdateSFNACPL", Form, KeptSized},
        {"UpdateSFOPOMBE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFOPOMBE(c, Request::Insert, {}); })},
        {"UpdateSFPAROS", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPAROS(c, Request::Insert, {}); })},
        {"UpdateSFPARPOG", Form, KeptSized,
         {"SFPARPOG:DATUMPOGBLAGO", "SFPARPOG:DATUMPREKINBLAGO", "SFPARPOG:DATUMPOGSTORITEV", "SFPARPOG:DATUMPREKINSTORITEV"},
         nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARPOG(c, Request::Insert, {}); })},
        {"UpdateSFPARRA", Form, NotKept, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARRA(c, Request::Insert, {}); })},
        {"UpdateSFPARTN", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPARTN(c, Request::Insert, {}); })},
        {"UpdateSFPODGRU", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { products::UpdateSFPODGRU(c, Request::Insert, {}); })},
        {"UpdateSFPOREKL", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFPOREKL(c, Request::Insert, {}); })},
        {"UpdateSFPRODAJ", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFPRODAJ(c, Request::Insert, {}); })},
        {"UpdateSFPTT", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { partners::UpdateSFPTT(c, Request::Insert, {}); })},
        {"UpdateSFSTRM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFSTRM(c, Request::Insert, {}); })},
        {"UpdateSFTARIFE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFTARIFE(c, Request::Insert, {}); })},
        {"UpdateSFVALUTE", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdateSFVALUTE(c, Request::Insert, {}); })},
        {"UpdateSNSTEV", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateSNSTEVSvoja", Form, KeptSized, {}, nullptr, nullptr, elsewhere("the form its list or window opens for a record")},
        {"UpdateVmesna", Form, KeptSized},
        {"UpdatesfVRPROM", Form, KeptSized, {}, nullptr, nullptr,
         calledBy([](platform::ui::WindowContext& c) { codelists::UpdatesfVRPROM(c, Request::Insert, {}); })},
        {"UpravljanjeDatotek", Dialog, NotKept},
        {"UvozPodatkovTerminalaIzdaja", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"UvozPodatkovTerminalaNarocilo", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"VerzijaPrograma", Dialog, NotKept},
        {"VnosGeslaOdkleniDobavnico", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
        {"VnosGeslaUpdateRacuna", Dialog, Kept, {}, nullptr, nullptr, elsewhere("a window its caller opens within its own work")},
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
        if (captionOf(entry) == name)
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

// Windows that do not keep their row yet, with what each does instead (figures written
// as #): a window taller than the test frame's area below its stored place (the frame
// keeps it within the area), the price check, whose progress window keeps the place
// under its procedure while the row looks at the frame's window, five report option
// windows whose default button the row does not give, and three windows where Enter
// moves on into a control whose own rule, while the window's choice is still empty as
// the test opens it, sends the focus back or opens a picker (the row's exception says
// which). A row here fails when its window changes, for the better or the worse, so that
// the list stays true and shrinks as the windows are mended.
const std::map<QString, QString>& knownGaps()
{
    static const std::map<QString, QString> gaps = {
        {"IzbiraSFgrupeDobav",  // taller than the test frame's area below the stored place
         "did not take its stored place (opened at #,#)"},
        {"IzborVrsPromSklCitalec",
         "Enter in discount opened IzborVRPROMEFilter"},
        {"KontrolaCen",  // its progress window keeps the place under the procedure
         "did not take its stored place (opened at #,#); did not store its place (stored #,#)"},
        {"NastavitveFTP",
         "Enter in Geslo: kept the focus"},
        {"OknoIzpisAvansnegaRacuna",
         "default button \"...\", the row says \"\""},
        {"OknoIzpisNabave",
         "default button \"...\", the row says \"\""},
        {"OknoIzpisNarocila",
         "default button \"...\", the row says \"\""},
        {"OknoIzpisPredracuna",
         "default button \"...\", the row says \"\""},
        {"OknoIzpisVracila",
         "default button \"...\", the row says \"\""},
        {"OknoZalogaIzbraniDobavitelj",
         "Enter in GLO:EnotaVnos/naziv kept the focus"},
    };
    return gaps;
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

    QStringList failures;
    int checked = 0;
    for (const Row& row : table()) {
        if (row.opening.how == How::Elsewhere)
            continue;
        const QString name = QString::fromLatin1(row.procedure);
        if (name == u"PrenosNV")
            continue;  // the new version's download goes to the network
        QStringList problems;
        if (qEnvironmentVariableIsSet("ZV_WINDOWTABLE_TRACE"))
            qInfo("%s", row.procedure);
        // A place the window has not got by itself.
        for (const char* k : {"Maximize", "XPos", "YPos", "Width", "Height"})
            settings.write(name, QString::fromLatin1(k), QString());
        settings.write(name, QStringLiteral("Maximize"), QStringLiteral("No"));
        settings.write(name, QStringLiteral("XPos"), 37);
        settings.write(name, QStringLiteral("YPos"), 41);
        if (row.place != Kept) {  // a size that fits the frame's area
            settings.write(name, QStringLiteral("Width"), 500);
            settings.write(name, QStringLiteral("Height"), 400);
        }

        const QList<QWidget*> before = shownWindows(frame);
        const QList<QWidget*> topsBefore = QApplication::topLevelWidgets();
        messages_.clear();
        const Request request = row.opening.request != Request::None ? row.opening.request
                                : row.kind == List                   ? Request::Select
                                : row.kind == Form                   ? Request::Insert
                                                                     : Request::None;
        // A call made in a window of the frame, as the window's callers make it.
        const auto callInHost = [&](std::function<void(platform::ui::WindowContext&)> call) {
            return frame.startBuilt(u"Host", {}, [call](platform::ui::WindowContext& context) -> QWidget* {
                auto* host = new QWidget;
                host->setObjectName(QStringLiteral("Host"));
                context.window = host;
                QPointer<QWidget> alive = host;
                QMetaObject::invokeMethod(
                    host, [&context, call, alive] { if (alive) call(context); }, Qt::QueuedConnection);
                return host;
            }) != nullptr;
        };
        bool started = false;
        if (row.opening.call) {
            started = callInHost(row.opening.call);
        } else if (procedures.factory(name)) {
            started = frame.start(name) != nullptr;
        } else if (const platform::ui::WindowProcedure* call = shell::windowProcedure(name)) {
            const platform::ui::WindowProcedure procedure = *call;
            started = callInHost([procedure, request](platform::ui::WindowContext& context) {
                procedure(context, request, {});
            });
        } else if (const shell::ProcedureFactory* make = shell::installedProcedure(name)) {
            started = frame.startBuilt(name, {}, *make) != nullptr;
        } else {
            failures << name + QStringLiteral(": no entry point opens it");
            continue;
        }
        QApplication::processEvents();
        QApplication::processEvents();
        QList<QPointer<QWidget>> opened;
        for (QWidget* w : shownWindows(frame))
            if (!before.contains(w))
                opened << w;
        const auto closeAll = [&] {
            for (qsizetype i = opened.size() - 1; i >= 0; --i)
                if (QPointer<QWidget> w = opened[i]; w && w->isVisible())
                    w->close();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!topsBefore.contains(top) && top != &frame && top->isVisible())
                    top->close();
            // What the called windows leave for deletion goes before the context they used.
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            frame.mdiArea()->closeAllSubWindows();
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QPointer<QWidget> window;
        for (const QPointer<QWidget>& w : opened)
            if (!window && w && procedureOf(w) == name)
                window = w;
        if (!window) {
            QStringList what;
            for (const QPointer<QWidget>& w : opened)
                if (w)
                    what << procedureOf(w);
            failures << name + QStringLiteral(": did not open (%1; shown: %2)")
                                   .arg(started ? QStringLiteral("started") : QStringLiteral("no window"),
                                        what.join(u", "));
            closeAll();
            continue;
        }
        ++checked;
        // Windows it opened over itself go first (a picker a selection window opens at once).
        for (qsizetype i = opened.size() - 1; i >= 0; --i)
            if (QPointer<QWidget> w = opened[i]; w && w != window && w->isVisible() && procedureOf(w) != u"Host" &&
                                                 !w->isAncestorOf(window))
                w->close();
        QApplication::processEvents();
        if (!window) {
            failures << name + QStringLiteral(": closed with the windows it opened");
            closeAll();
            continue;
        }
        QWidget* content = window;
        if (auto* child = qobject_cast<QMdiSubWindow*>(window.data()); child && child->widget())
            content = child->widget();

        // Its place: taken from the settings file where the row says it is kept.
        const QPoint at = window->geometry().topLeft();
        if (row.place == NotKept && at == QPoint(37, 41))
            problems << QStringLiteral("took a stored place it does not keep");
        if (row.place != NotKept && at != QPoint(37, 41))
            problems << QStringLiteral("did not take its stored place (opened at %1,%2)").arg(at.x()).arg(at.y());

        // Its date entries: F6 opens the calendar.
        QList<QLineEdit*> dates;
        for (QLineEdit* entry : content->findChildren<QLineEdit*>())
            if (platform::ui::DateField::of(entry))
                dates << entry;
        for (const char* date : row.dates) {
            QLineEdit* entry = entryNamed(content, QString::fromUtf8(date));
            if (!entry) {
                problems << QStringLiteral("has no date entry %1").arg(QString::fromUtf8(date));
                continue;
            }
            dates.removeAll(entry);
            if (!entry->isEnabled() || !entry->isVisibleTo(content))
                continue;
            QApplication::setActiveWindow(entry->window());
            entry->setFocus();
            press(entry, Qt::Key_F6);
            platform::ui::CalendarPopupDialog* popUp = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(top); d && d->isVisible())
                    popUp = d;
            if (!popUp)
                problems << QStringLiteral("F6 in %1 opened no calendar").arg(QString::fromUtf8(date));
            else
                press(popUp, Qt::Key_Escape);
        }
        if (!dates.isEmpty()) {
            QStringList names;
            for (QLineEdit* entry : dates)
                names << nameOf(entry);
            problems << QStringLiteral("date entries the row does not name: ") + names.join(u", ");
        }

        // Its default button.
        QString defaultButton;
        for (QPushButton* button : content->findChildren<QPushButton*>())
            if (button->isDefault() && button->isVisibleTo(content))
                defaultButton = button->text();
        const QString rowDefault = row.defaultButton ? QString::fromUtf8(row.defaultButton) : QString();
        if (defaultButton != rowDefault)
            problems << QStringLiteral("default button \"%1\", the row says \"%2\"").arg(defaultButton, rowDefault);

        // Enter in each entry: the focus moves on, no button is pressed, the window stays.
        int pressed = 0;
        for (QAbstractButton* button : content->findChildren<QAbstractButton*>())
            QObject::connect(button, &QAbstractButton::clicked, content, [&pressed] { ++pressed; });
        for (QLineEdit* entry : entriesOf(content)) {
            if (!window || !window->isVisible())
                break;
            if (!entry->isVisible() || !entry->isEnabled())
                continue;
            const QList<QWidget*> shown = shownWindows(frame);
            QApplication::setActiveWindow(entry->window());
            entry->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            if (QApplication::focusWidget() != entry)
                continue;
            const QString what = nameOf(entry);
            press(entry, Qt::Key_Return);
            if (!window || !window->isVisible()) {
                problems << QStringLiteral("Enter in %1 closed the window").arg(what);
                break;
            }
            if (QApplication::focusWidget() == entry)
                problems << QStringLiteral("Enter in %1 kept the focus").arg(what);
            if (pressed != 0)
                problems << QStringLiteral("Enter in %1 pressed a button").arg(what);
            for (QWidget* w : shownWindows(frame))
                if (!shown.contains(w)) {
                    problems << QStringLiteral("Enter in %1 opened %2").arg(what, procedureOf(w));
                    w->close();
                    QApplication::processEvents();
                }
            pressed = 0;
        }

        // Closing stores its place where the row keeps it.
        if (window) {  // its client area's place, as the settings file keeps it
            window->setGeometry(QRect(QPoint(53, 59), window->size()));
            QApplication::processEvents();
        }
        closeAll();
        if (row.place == NotKept) {
            if (key(row.procedure, "XPos") != u"37")
                problems << QStringLiteral("stored a place it does not keep");
            if (key(row.procedure, "Width") != u"500")
                problems << QStringLiteral("stored a size it does not keep");
        } else {
            if (key(row.procedure, "XPos") != u"53" || key(row.procedure, "YPos") != u"59")
                problems << QStringLiteral("did not store its place (stored %1,%2)")
                                .arg(key(row.procedure, "XPos"), key(row.procedure, "YPos"));
            if (row.place == Kept && !key(row.procedure, "Width").isEmpty())
                problems << QStringLiteral("stored a size, though its size is fixed");
            if (row.place == KeptSized && key(row.procedure, "Width").isEmpty())
                problems << QStringLiteral("did not store its size");
        }
        QString found = problems.join(QStringLiteral("; "));
        found.replace(QRegularExpression(QStringLiteral("\\d+")), QStringLiteral("#"));
        if (const auto gap = knownGaps().find(name); gap != knownGaps().end()) {
            if (found != gap->second)
                failures << name + QStringLiteral(": its known gap changed, now: ") +
                                (found.isEmpty() ? QStringLiteral("none (take its row out of knownGaps)") : found);
        } else if (!problems.isEmpty()) {
            failures << name + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
        }
    }
    EXPECT_GT(checked, 100);
    for (const QString& failure : failures)
        ADD_FAILURE() << failure.toStdString();
    frame.close();
    globals = saved;
}

}  // namespace test_windowtable
