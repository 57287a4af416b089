/*
 * Two fixed tables describe the main frame's commands, one for the menu bar and one for the
 * toolbar, filled at compile time by small helpers for the different sorts of row. The rows are
 * flat: which menu an item belongs to follows from its position alone, so moving a row can put it
 * under another menu. menuItems() and toolBarItems() hand out read-only views of the tables, which
 * last as long as the program.
 */
#include "shell/mainframemenu.h"

namespace shell::frame {
namespace {

// The fields are filled by position, in the order Item declares them, so Act::None and the null
// procedure are written out just to reach tip. A change in Item's field order has to be followed
// in these helpers.
constexpr Item menu(int equate, const char* caption, const char* tip = nullptr)
{
    return {equate, Kind::Menu, caption, Act::None, nullptr, tip};
}
// Stops after the caption: act, procedure and tip keep Item's defaults (Act::None, null, null).
constexpr Item submenu(int equate, const char* caption)
{
    return {equate, Kind::Submenu, caption};
}
constexpr Item start(int equate, const char* caption, const char* procedure, const char* tip = nullptr)
{
    return {equate, Kind::Item, caption, Act::Start, procedure, tip};
}
// Here tip comes before procedure, the reverse of start() and of Item. Both are const char*, so a
// swap compiles unnoticed. Row -27 passes nullptr for tip and then "PregledPlacilRacunov", which
// gives it a procedure and no status-bar message.
constexpr Item command(int equate, const char* caption, Act act, const char* tip = nullptr,
                       const char* procedure = nullptr)
{
    return {equate, Kind::Item, caption, act, procedure, tip};
}

// Read from top to bottom: -12 is a submenu, so -13 falls under it, and the next menu row, -14,
// ends both the submenu and the menu around it. A row added after -13 would therefore join the
// submenu, not the menu.
constexpr Item kMenu[] = {
    menu(-2, "&Datoteka"),
    start(-3, "Nastavitev programa", "NastavitvePrograma"),
    command(-4, "Nastavitev &tiskalnika ...", Act::PrinterSetup, "Setup printer"),
    start(-5, "Nastavitve FTP strežnika za prenos izdelkov na poslovalnice", "NastavitveFTP"),
    command(-6, "I&zhod", Act::Exit, "Exit this application"),
    menu(-7, "Nabava"),
    start(-8, "Pregled in vnos dokumentov nabave", "IzborDokumSkladiscaNabave"),
    start(-9, "Vračilo blaga dobavitelju", "IzborDokumSkladiscaVraciloDob"),
    start(-10, "Enote - dobavitelji (prenos med skladišči)", "BrowseSFENPAR"),
    start(-11, "BuyBack sistem", "BuyBackPregled"),
    submenu(-12, "Izpisi"),
    start(-13, "Pregled naročanja", "BrowseNarocanje"),
    menu(-14, "Naročilo"),
    start(-15, "Pregled in vnos dokumentov naročila", "IzborDokumSkladiscaNarocila"),
    menu(-16, "Izdaja"),
    start(-17, "Pregled in vnos dobavnic", "IzborDokumSkladiscaDobavnica"),
    start(-18, "Prenos dobavnic v račune", "IzborPrenosDobavnicvRacune"),
    menu(-19, "Računi - Predračuni"),
    start(-20, "Evidenca računov", "IzborDokumSkladiscaRacun"),
    start(-21, "Evidenca kopij izpisov (FURS) računov", "EvidencaKopijFURSRacunov"),
    start(-22, "Evidenca računov - storitve", "IzborDokumSkladiscaRacunSAMOStoritve"),
    start(-23, "Evidenca predračunov", "IzborDokumSkladiscaPredracun"),
    start(-24, "Pregled računov za izbranega kupca", "OknoFaktureIzbraniPartner"),
    start(-25, "Nastavitve izpisa", "NastavitveRacuna"),
    submenu(-26, "Evidenca plačil računov"),
    command(-27, "Pregled plačani - neplačani računi", Act::Document, nullptr, "PregledPlacilRacunov"),
    menu(-28, "Ročni terminali"),
    command(-29, "Prenos iz ročnega terminala", Act::None),
    start(-30, "Pregled odčitkov", "BrowseVmesna"),
    start(-31, "Prenos odčitkov v dokument", "IzborVrsPromSklCitalec"),
    menu(-32, "Prenos v ZRT"),
    command(-33, "NORKAL d.o.o.", Act::None),
    start(-34, "Prenos v DK in DDV za Borvek", "OknoPrenosBorvekDkDvv"),
    menu(-35, "&Pregledi / izpisi"),
    start(-36, "Davčne stopnje", "BrowseSFDDV"),
    start(-37, "Izdelki", "BrowseARTIKLI"),
    start(-38, "Skupine izdelkov (dobavitelji)", "IzbiraSFgrupeDobav"),
    start(-39, "Pregled zalog", "IzborEnotePreglZalog"),
    start(-40, "Pregled in izpis zalog za izbranega dobavitelja", "OknoZalogaIzbraniDobavitelj"),
    start(-41, "Kartica izdelka", "IzborKarticaArtikla"),
    start(-42, "Serijske številke (nabava/izdaja)", "BrowseSNSTEV"),
    start(-43, "Banke", "BrowseSFBANKE"),
    start(-44, "Pregled in izpis prometa po izdelkih", "OknoPrometArtikli"),
    start(-45, "Pregled, izpis in EXCEL izvoz prometa (izdaje) za izbranega partnerja", "OknoPrometIzbraniPartner"),
    start(-46, "Pregled in izpis izdaje za izbrano STRM", "OknoPrometIzbraniSTRM"),
    start(-47, "Pregled in izpis prometa za VSE partnerje", "OknoPrometVsiPartnerji"),
    start(-48, "Pregled in izpis prometa PO KOMERCIALISTIH", "OknoPrometPoKomercialistih"),
    start(-49, "Zbir izdelkov po skupinah", "OknoZbirArtiklovPoSkupinah"),
    start(-50, "Kartica po FIFO metodi", "IzborEnoteFIFO"),
    menu(-51, "Servis"),
    start(-52, "File Manager", "UpravljanjeDatotek"),
    menu(-53, "P&omoč", "Windows Help"),
    start(-54, "&O programu", "VerzijaPrograma", "View the contents of the help file"),
    command(-55, "Nova verzija programa - prenos", Act::NewVersion, nullptr, "PrenosNV"),
};

// No parameter has a default, so a button without a procedure (-57, -79) or without a tool tip
// (-90) has to say so with nullptr.
constexpr Item button(int equate, const char* caption, Act act, const char* procedure, const char* tip)
{
    return {equate, Kind::Button, caption, act, procedure, tip};
}
// The "..." button that follows a document button. Where -58 works out a document context before
// its procedure starts, -59 starts "IzborDokumSkladiscaNarocila" directly, the same procedure as
// menu row -15. It has no tool tip.
constexpr Item more(int equate, const char* procedure)
{
    return {equate, Kind::Button, "...", Act::Start, procedure};
}

// Row -73 has to keep its number, because kSecondToolBarRow names it as the start of the second
// row; -57 to -72 stand before it and make up the first. The jump from -79 to -90 leaves out the
// numbers that belong to the labels. The caption of -68 carries its own line break.
constexpr Item kToolBar[] = {
    button(-57, "IZHOD", Act::Exit, nullptr, "IZHOD IZ PROGRAMA"),
    button(-58, "NAROČILO", Act::Document, "BrowseDOKUMENTNarociloBrezHANDY", "Vnos dokumentov naročila"),
    more(-59, "IzborDokumSkladiscaNarocila"),
    button(-60, "NABAVA", Act::Document, "BrowseDOKUMENTNabaveBrezHANDY", "Vnos dokumentov nabave"),
    more(-61, "IzborDokumSkladiscaNabave"),
    button(-62, "VRAČILO", Act::Document, "BrowseDOKUMENTVracilaBrezHANDY",
           "Vnos dokumentov vračila blaga dobavitelju"),
    more(-63, "IzborDokumSkladiscaVraciloDob"),
    button(-64, "IZDAJA", Act::Document, "BrowseDOBAVNICEBrezHANDY", "Vnos dokumentov izdaje"),
    more(-65, "IzborDokumSkladiscaDobavnica"),
    button(-66, "RAČUNI", Act::Document, "BrowseRACUNIBrezHANDY", "Evidenca rednih računov iz dobavnic"),
    more(-67, "IzborDokumSkladiscaRacun"),
    button(-68, "PREDRAČ.\nin KONČNI IZDELKI", Act::Document, "BrowseDOKUMENTpredracunBrezHANDY",
           "Evidenca in izpis predračunov"),
    more(-69, "IzborDokumSkladiscaPredracun"),
    button(-70, "RAČUNI STORITVE", Act::Start, "IzborDokumSkladiscaRacunSAMOStoritve",
           "Evidenca storitvenih računov"),
    button(-71, "AVANSNI R.", Act::Document, "BrowseAvansniRACUNIbrezHandy", "Evidenca storitvenih računov"),
    button(-72, "KALKULAC.", Act::Start, "KalkulacijaSplosna", "Izdelava splošne kalkulacije"),
    button(-73, "IZDELKI", Act::Start, "BrowseARTIKLI", "Evidenca izdelkov"),
    button(-74, "KARTICA", Act::Start, "IzborKarticaArtikla", "Kartica nabae in izdaje izdelkov"),
    button(-75, "NALEPKE", Act::Start, "BrowseARTIKLI_Izbira", "Izpis nalepk izbranih izdelkov"),
    button(-76, "PARTNERJI", Act::Start, "BrowseSFPARTN", "Evidenca poslovnih partnerjev"),
    button(-77, "IZDELKI KARTICE", Act::Ftp, "PrenosPodatkovNaFTPInfo",
           "Prenos podatkov izdelkov, zalog in kartic zvestobe na FTP strežnik, od koder jih lahko prevzamejo "
           "poslovalnice"),
    button(-78, "SKUPINE", Act::Start, "IzbiraSFgrupeDobav",
           "Evidenca skupin izdelkov - dodajanje dobaviteljev teh izdelkov"),
    button(-79, "KOPIJE", Act::Backup, nullptr, "Izdelava varnostnih kopij podatkov"),
    button(-90, "KONTROLA CEN", Act::Start, "KontrolaCen", nullptr),
};

}  // namespace

// The span takes its length from the array, so a new row needs no count kept elsewhere.
std::span<const Item> menuItems()
{
    return kMenu;
}

std::span<const Item> toolBarItems()
{
    return kToolBar;
}

}  // namespace shell::frame
