#pragma once
// The program's shared globals: the settings read at start-up, the firm's data, and
// the document context that the main frame hands to what it starts.
//
// One object for the whole program (globals()). The start-up fills it on the GUI
// thread before any window or worker exists; afterwards the settings windows and the
// main frame change some members, again on the GUI thread. A window or worker that
// runs on its own copies what it needs when it starts (document contexts travel by
// value); nothing else locks.
//
// Members are named after the old globals without their "GLO:" prefix. Types:
// - Text<n>: a text of at most n characters (longer texts are cut on assignment);
//   ZText<n> holds at most n-1 characters (a zero-terminated text in n bytes);
// - 8-, 16- and 32-bit whole numbers as std::uint8_t, std::uint16_t, std::int32_t
//   (std::uint32_t where the number is unsigned);
// - decimals as platform::Decimal at the places noted beside them ("5.2": 5 digits,
//   2 of them after the point);
// - dates as day numbers (platform::DayNumber), times as clock values.

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/core/text.h"
#include "shell/accesspassword.h"

#include <QString>

#include <cstdint>

namespace shell {

// A text global of at most N characters. Reads as a const QString&.
template <int N>
class Text {
public:
    static constexpr int kLength = N;

    Text() = default;
    Text(const QString& text) : text_(text.left(N)) {}
    Text(const char* text) : Text(QString::fromUtf8(text)) {}
    Text& operator=(const QString& text)
    {
        text_ = text.left(N);
        return *this;
    }
    Text& operator=(const char* text) { return *this = QString::fromUtf8(text); }

    operator const QString&() const { return text_; }
    const QString& text() const { return text_; }
    // Without trailing blanks, as the old program compared texts.
    QString clipped() const;
    bool isBlank() const { return clipped().isEmpty(); }

    friend bool operator==(const Text& a, const Text& b) { return a.text_ == b.text_; }
    friend bool operator==(const Text& a, const QString& b) { return a.text_ == b; }
    friend bool operator==(const Text& a, const char* b) { return a.text_ == QString::fromUtf8(b); }

private:
    QString text_;
};

template <int N>
QString Text<N>::clipped() const
{
    return platform::clipped(text_);
}

template <int N>
using ZText = Text<N - 1>;

struct Globals {
    // Each member: what it means, then where it comes from — the key of the section
    // named in the group's heading, or the field of the firm's record.

    // --- set without a settings file --------------------------------------------
    platform::DayNumber DANES = platform::kNoDate;  // today, at start-up
    std::uint16_t SifraFirme = 0;                   // 1: the firm's own record in APPINS and APPINRA

    // --- firm globals: the APPINS record SifraFirme (blank when its name is blank) -----
    Text<40> NAZIVFIRME;           // the firm's name (report headers, caption): NAZIVPODJETJA
    Text<40> NazivFirme2;          // second line of the name: NAZIVIIDEL
    Text<40> NASLOVFIRME;          // street and number: NASLOV
    Text<30> POSTAKRAJ;            // post code and town: POSTAKRAJ
    Text<20> TelefonFirme1;        // telephone: TELEFON_1
    Text<20> TelefonFirme2;        // second telephone: TELEFON_2
    Text<20> TelefaksFirme;        // fax: TELEFAKS
    Text<30> EmailFirme;           // e-mail: E_MAIL
    Text<40> SpletFirme;           // web address: SPLETNINASLOV
    Text<40> PODPISNIK;            // who signs documents: PODPISNIK
    Text<20> TITULAPODPISNIKA;     // the signatory's title: TITULAPODPISNIKA
    std::int32_t DAVCNASTEVILKA = 0;  // tax number: DAVCNASTEVILKA
    Text<1> ZavezanecFirme;        // "D" when liable to VAT: ZAVEZANEC
    std::uint16_t RacunFirme = 0;  // the firm's bank account code (APPINRA): SIFRAPOSLOVNEGARACUNA
    std::uint16_t DniValuteFirme = 0;  // days to pay, proposed on invoices: DNIVALUTE

    // --- document context set by the main frame before a start ------------------
    // (handed to the started window in its values; see documentbuttons.h)
    Text<1> VrstaProdaje;            // sales type: V wholesale, M retail ("V" at start-up)
    Text<1> OznakaDokumenta;         // document mark: N, L, I, F, P
    std::uint16_t VrstaPrometa = 0;  // transaction kind (SFVRPROM)
    Text<1> PrometNaZalogo;          // its stock sign: "+", "-" or "0" (SFVRPROM:PROMETNAZALOGO)
    Text<1> IzbraniPrometNaZalogo;   // the same sign, as the chosen kind's
    std::uint16_t EnotaVnos = 0;     // unit (warehouse) of new documents: the main warehouse
    std::uint16_t Enota = 0;         // unit (warehouse) the lists show

    // --- proposals last used, shared between windows ------------------------------
    // (what a window hands to the window it calls goes with the call instead)
    Text<13> ODEAN;                 // the product last chosen for the stock card, or first of a range
    std::uint16_t OdSkupine = 0;    // the product group last listed by its products, or first of a range

    // --- the report option windows' choices, kept for the program's run -----------
    // An option window opens on what the last window that has the value left in it, and
    // leaves its own choice there when a report is asked for (shell/optionglobals.h).
    // ODEAN and OdSkupine above, and OdSifreStranke below, are the first ends of two of
    // these ranges.
    std::uint8_t SORT = 1;          // the order: 1 and up, each report giving them its meaning
    Text<13> DOEAN;                 // last product code of a range (first: ODEAN)
    std::uint16_t DoSkupine = 0;    // last product group of a range (first: OdSkupine)
    Text<20> ODNAZIVA;              // first name of a range
    Text<20> DONAZIVA;              // last name of a range
    std::uint32_t ODSIFRE = 0;      // first partner code of a range
    std::uint32_t DOSIFRE = 0;      // last partner code of a range
    std::uint32_t ODPOSTE = 0;      // first post code of a range
    std::uint32_t DOPOSTE = 0;      // last post code of a range
    std::int16_t IzbranoSTRM = 0;   // the cost centre chosen for the turnover of one
    std::uint16_t SIFRAOPOMBE = 0;  // the standard note of the supplier document prints
    // The general check boxes GLO:CHECKBOX1 .. GLO:CHECKBOX5 mean something of each
    // report's own, so each meaning is kept apart: a box of one report never ticks a box
    // of another meaning.
    struct ReportBoxes {
        std::uint8_t CHECKBOX1 = 0, CHECKBOX2 = 0, CHECKBOX3 = 0, CHECKBOX4 = 0, CHECKBOX5 = 0;
    };
    // The document prints (orders, goods receipts, supplier returns, delivery notes):
    // catalogue number (3), origin (4), supplier's note (5).
    ReportBoxes DocumentPrintBoxes;
    // The product catalogue: stock quantity (1), stock value (2), stock 0 and below (3).
    ReportBoxes CatalogBoxes;
    // The partner list: telephones (2).
    ReportBoxes PartnerListBoxes;

    // --- the chosen partner, shared between windows -------------------------------
    std::uint32_t SifraIzbranegaPartnerja = 0;  // the partner chosen in a list or handed to a window
    std::uint32_t IzbraniDobavitelj = 0;        // the same code, as the supplier filters read it
    Text<40> NazivIzbranegaPartnerja;           // its name
    std::uint32_t SifraStranke = 0;             // the partner whose contract a contract list starts with
    std::uint32_t ZADNJIDOBAVITELJ = 0;         // highest supplier code in use (the partner list works it out)
    std::uint32_t ZADNJIKUPEC = 0;              // highest customer code in use (the partner list works it out)
    std::uint32_t OdSifreStranke = 0;           // the customer whose invoices the partner list opened last

    // --- the period last chosen in the period dialog (its next proposal) ------------
    platform::DayNumber OdDatuma = platform::kNoDate;  // first day
    platform::DayNumber DoDatuma = platform::kNoDate;  // last day

    // --- section "SPLOŠNO" of ".\KAL.INI" ------------------------------------------
    std::uint16_t VRSTAPROMETAOTVORITEV = 0;  // kind of opening balances: "VrstaPrometaOtvoritev"
    std::uint8_t VrstaPrometaPrenos = 0;      // kind of transfers between warehouses: "VrstaPrometaPrenos"
    Text<1> VRSTAIZPISARACUNA;                // invoice layout, S general, P special: "Vrsta izpisa racuna"
    std::uint16_t VRSTAPROMETALP = 0;         // kind of own consumption: "Vrsta prometa LP"
    ZText<120> SPODNJAVRSTA1;                 // first footer line of invoices: "Spodnja vrstica 1"
    ZText<120> SPODNJAVRSTA2;                 // second footer line of invoices: "Spodnja vrstica 2"
    ZText<120> FIKSNAOPOMBARACUNA;            // fixed remark on every invoice: "Fiksna opomba računa"
    std::uint8_t IZPISZAKLJUCNICA = 0;        // 1: delivery notes print the closing note: "Izpis zakljucnice"
    ZText<30> TEKSTTOVORNILIST;               // caption of the closing note's transport line: "Zakljucnica tekst"
    std::uint8_t IZPISSKLADISCA = 0;          // 1: invoices print the issuing warehouse: "Izpis skladišča"
    std::uint16_t UPORABASTRM = 0;            // not 0: cost centres in use: "UporabaSTRM"
    std::uint8_t SKLICPREDRACUN = 0;          // reference mark of pro-forma invoices: "SklicPredracun"
    std::uint16_t IZPISOVPREVZEMA = 0;        // copies of a goods-received note: "IzpisovPrevzema"
    platform::Decimal POPUSTZAGOTOVINO;       // 5.2, cash discount on price labels (%): "PopustZaGotovino"
    // 1: an invoice made from delivery notes is printed at once: "IzpisRacunaPoPrenosuDob"
    std::uint8_t TAKOJIZPISRACUNA = 0;
    std::uint8_t IZPISPREDRACUNAPODROBNO = 0;  // 1: detailed pro-forma print: "IzpisPredracunaPodrobno"
    // not 0: the delivery notes are shown again after that transfer: "OsvezitevPoPrenosuDob"
    std::uint16_t OSVEZITEVDOK = 0;
    Text<1> PARTNERJINORKAL;                  // "D": partners mirrored to the accounting program: "PartnerjiFIN"
    Text<6> VALUTAKAPITALA;                   // currency of amounts (" EUR"): "Valuta kapitala"
    std::uint8_t CeneGeslo = 0;               // 1: prices of a product change behind a password: "CeneGeslo"
    AccessPassword GesloDostopa;              // that password's digest: "OdstopHash" (once "Odstop", backwards)
    std::uint8_t SifraDavcna = 0;             // 1: a partner's code may be its tax number: "SifraDavcna"
    std::uint16_t STAROSTRACUNA = 0;          // days an invoice date may lie back: "StarostRacuna"
    std::uint16_t DOVOLJENOSPREMINJANJE = 0;  // not 0: printed invoices may be changed: "Popravki"
    std::uint16_t IZPISINFOKOLICINE = 0;      // 1: documents show the total quantity: "IzpisInfoKolicine"
    std::uint8_t PrikazMarzePriVnosu = 0;     // not 0: line entry shows the margin: "PrikazMarzePriVnosu"

    // --- section "RAČUN" of ".\KAL.INI" --------------------------------------------
    // empty lines above the invoice header: "Stevilo praznih vrstic v glavi racuna"
    std::uint8_t PRAZNEVRSTICERACUN = 0;
    std::uint8_t RACUNCRTA = 0;           // 1: a line under the invoice header: "Crta v glavi racuna"

    // --- section "SPLOŠNO" of the settings object's file ---------------------------
    platform::Decimal POSEBENPOPUST;          // 5.2, special discount between partners (%): "PosebenPopust"
    std::uint16_t OSNOVNAENOTA = 0;           // the main warehouse: "OsnovnoSkladisce"
    Text<3> ENOSKLADISCE;                     // "D": one warehouse only: "EnoSkladisce"
    std::uint16_t VRSTAPROMETARACUN = 0;      // kind of invoices: "VrstaPrometaRacun"
    std::uint16_t VRSTAPROMETANABAVA = 0;     // kind of goods receipts: "VrstaPrometaNabava"
    std::uint16_t VRSTAPROMETADOBAVNICA = 0;  // kind of delivery notes: "VrstaPrometaDobavnica"
    Text<4> NACINVODENJAZALOG;                // stock valuation ("PNAC"): "NacinVodenjaZalog"
    // end of the last closed monthly processing: "DatumZakljuceneMesecneObdelave"
    platform::DayNumber DatumZakljuceneMesecneObdelave = platform::kNoDate;
    platform::DayNumber DatumDovoljeneObdelave = platform::kNoDate;  // issues re-costed from: "DatumDovoljeneObdelave"
    Text<20> KrajIzdajeDokumenta;             // place of issue on declarations: "KrajIzdajeDokumenta"
    std::uint16_t SifraPrometaPredracuni = 0;  // kind of pro-forma invoices: "SifraPrometaPredracuni"
    Text<3> KalkulacijaVP;                    // "D": wholesale price calculation in use: "KalkulacijaVP"
    Text<3> KALKULACIJAMP;                    // "D": retail price calculation in use: "KalkulacijaMP"
    std::uint16_t WORDPREDOGLED = 0;          // not 0: some prints go to the word processor: "WordPredogled"
    platform::Decimal DDVNizja;               // 7.2, lower VAT rate (%): "DDVNizja"
    platform::Decimal DDVVisja;               // 7.2, higher VAT rate (%): "DDVVisja"
    platform::Decimal DDVObrVisja;            // 7.2, higher VAT rate of the VAT calculation: "DDVObrVisja"
    platform::Decimal DDVObrNizja;            // 7.2, lower VAT rate of the VAT calculation: "DDVObrNizja"

    // --- section "ARTIKLI" of the settings object's file ---------------------------
    std::uint16_t SifraDDV = 0;  // VAT code of a new product: "SifraDDV"
    std::uint16_t SifraEM = 0;   // unit of measure of a new product: "SifraEM"

    // --- section "NABAVA" of the settings object's file ----------------------------
    platform::Decimal MarzaNaDebelo;  // 7.2, wholesale margin of a new product (%): "MarzaNaDebelo"
    platform::Decimal MARZANADROBNO;  // 7.2, retail margin of a new product (%): "MarzaNaDrobno"
    platform::Decimal MejnaMarza;     // 7.2, margin above which entry warns (%): "MejnaMarza"
    platform::Decimal DealerMarza;    // 7.2, dealer margin (%): "DealerMarza"
    Text<3> NabavnaEnakaProdajni;     // "D": purchase price proposed from the selling price: "NabavnaEnakaProdajni"

    // --- the values the price calculations share ------------------------------------
    // A calculation works on copies while its window is open and leaves its values here
    // when it closes, so the next calculation shows them. MARZANADROBNO and
    // MarzaNaDebelo above are the margins last worked on. Whether a caller takes a
    // calculation's results is the answer of that call, never a flag kept here.
    platform::Decimal NETONABAVNACENA;        // 13.4, the purchase price last worked on
    platform::Decimal ZADNJANABCENA;          // 13.4, the last purchase price of the product worked on
    platform::Decimal CENABREZDDV;            // 13.4, the price without VAT last worked out
    platform::Decimal CENAZDDV;               // 13.4, the price with VAT last worked out
    platform::Decimal TRENUTNAZALOGAIZDELKA;  // 11.3, the stock of the product worked on

    // --- section "NOVIDDV" of ".\KAL.INI" ------------------------------------------
    std::uint16_t NovaSifraVisja = 0;  // code of the new higher VAT rate: "NovaSifraVisja"
    platform::Decimal NOVIDDVVISJI;    // 7.2, the new higher VAT rate (%): "NoviDDVvisji"
    platform::Decimal NOVIDDVNIZJI;    // 7.2, the new lower VAT rate (%): "NoviDDVnizji"

    // --- section "IZPISI" (".\KAL.INI" where noted, else the settings object's file) ---
    std::uint16_t KALOSIFRA = 0;             // kind of shrinkage notes: "SifraKalo"
    std::uint32_t PodgrupaDobavitelj = 0;    // not 0: product subgroups are suppliers: "PodgrupaDobavitelj"
    std::uint8_t ManjseNalepke = 0;          // 1: small labels without bar code: "ManjseNalepke"
    std::uint8_t PREDOGLEDDOBAVNICE = 0;     // 1: delivery notes to the preview first: "PredogledDobavnice"
    std::uint8_t PREDOGLEDRACUNA = 0;        // 1: invoices to the preview first: "PredogledRacuna"
    ZText<256> SLIKAPODPISA;                 // signature image file: "SlikaPodpisa" (".\KAL.INI")
    std::uint8_t IZPISSLIKEPODPISA = 0;      // 1: prints carry the signature image: "IzpisSlikePodpisa" (".\KAL.INI")
    std::uint8_t VSITRRNARACUNU = 0;         // 1: invoices list all the firm's accounts: "VsiTRRnaRacunu"
    std::uint16_t SIFRAOPOMBENARACUNIH = 0;  // note proposed on invoices: "SifraOpombeNaRacunih"
    std::uint8_t BREZSKLICAINKODENAMENA = 0;  // 1: no payment reference and purpose code: "BrezSklicaInKodeNamena"
    std::uint8_t ANGL = 0;                   // 1: credit notes also in English: "DobropisANGL"

    // --- section "Eracuni" of ".\KAL.INI" -------------------------------------------
    std::uint16_t ERACUN = 0;              // not 0: e-invoices in use: "Uporaba"
    Text<10> PRIVZETAKODANAMENA;           // payment purpose code proposed ("COST"): "Privzeta koda namena"
    std::uint16_t DODAJANJEPRILOG = 0;     // attachments added by hand: "Rocno dodajanje prilog"
    Text<2> SKLICSISTEM;                   // payment-reference scheme, "RK", "LK" or "RL": "SklicSistem"
    Text<256> eTRR;                        // file name of the issuer accounts (eTRR): "eTRR"
    ZText<256> POTDOERACUNOV;              // folder of the e-invoice working files: "PotDoEracunov"
    Text<256> eRACUNI;                     // file name of the working headers (eRACUNI): "eRACUNI"
    Text<256> eRACUNIP;                    // file name of the working lines (eRACUNIP): "eRACUNIP"
    Text<256> eRACPRIL;                    // file name of the working attachments (eRACPRIL): "eRACPRIL"
    Text<256> eRACNAM;                     // file name of the purpose codes (eRACNAM): "eRACNAM"
    ZText<256> IMENIKARHIVERACUNI;         // archive folder of sent e-invoices: "PotDoArhivaErac"
    ZText<256> POTDOXMLRACUNOV;            // folder of the e-invoice XML files: "PotDoXMLRacunov"
    ZText<256> IMEXMLEXE;                  // the e-invoice program: "PotImeXMLexe"
    platform::Decimal VisjaStopnjaDDV;     // 5.2, higher VAT rate of e-invoices (%): "Višja stopnja DDV"
    platform::Decimal NizjaStopnjaDDV;     // 5.2, lower VAT rate of e-invoices (%): "Nižja stopnja DDV"
    std::uint8_t GLNKODA = 0;              // 1: buyers are named by GLN code: "GLNkoda"

    // --- section "Global" of ".\KAL.INI" --------------------------------------------
    Text<20> ZZIBIC;  // BIC of the e-invoice exchange bank: "ZZIBIC"

    // --- section "PrenosFTP" of ".\KAL.INI" -----------------------------------------
    ZText<40> STREZNIKFTP;                // the branches' FTP server: "StreznikFTP"
    ZText<40> RACUNFTP;                   // its user: "RacunFTP"
    ZText<40> GESLOFTP;                   // its password: "GesloFTP"
    ZText<256> FTPDIR;                    // the server folder of the uploads: "FTPdir"
    ZText<64> ARTIKLIFTP;                 // file name of the products upload: "ArtikliFTP"
    ZText<64> ZALOGEFTP;                  // file name of the stock upload: "ZalogeFTP"
    ZText<64> KARTICEFTP;                 // file name of the loyalty cards upload: "KarticeFTP"
    ZText<256> FTPDIRZALOGE0;             // server folder of this branch's stock: "FTPdirZaloge0"
    ZText<256> FTPDIRZALOGE1;             // server folder of the first other branch's stock: "FTPdirZaloge1"
    ZText<256> FTPDIRZALOGE2;             // server folder of the second other branch's stock: "FTPdirZaloge2"
    ZText<256> LOKALNIDIR;                // local folder of the transfers: "LokalniDir"
    ZText<256> LOKALNIIMENIKZALOGE1;      // local folder of the first branch's stock: "LokalniImenikZaloge1"
    ZText<256> LOKALNIIMENIKZALOGE2;      // local folder of the second branch's stock: "LokalniImenikZaloge2"
    std::uint8_t CENTRALNAPOSLOVALNICA = 0;  // 1: this is the central branch that uploads: "CentralnaPoslovalnica"

    // --- section "PRODAJAVP" of ".\KAL.INI" -----------------------------------------
    Text<2> VRSTAPRODAJEVP;                // wholesale sales type ("V"): "VrstaProdajeVP"
    Text<2> OZNAKADOKNABAVAVP;             // mark of goods receipts ("N"): "OznakaDokNabavaVP"
    Text<2> OZNAKADOKIZDAJAVP;             // mark of delivery notes ("I"): "OznakaDokIzdajaVP"
    std::int32_t VRSTAPROMENABAVAVP = 0;   // kind of goods receipts (11): "VrstaPromeNabavaVP"
    std::int32_t VRSTAPROMEIZDAJAVP = 0;   // kind of delivery notes (31): "VrstaPromeIzdajaVP"
    Text<2> OZNAKADOKRACUNVP;              // mark of invoices ("F"): "OznakaDokRacunVP"
    std::int32_t VRSTAPROMERACUNVP = 0;    // kind of invoices (51): "VrstaPromeRacunVP"
    std::uint16_t VrstaPromeAracunVP = 0;  // kind of advance invoices (72): "VrstaPromeAracunVP"

    // --- section "PRENOSI" of the settings object's file ----------------------------
    Text<1> POGONUSB;  // drive letter of the transfer drive: "PogonUSB"

    // --- section "PDF" of ".\KAL.INI" -----------------------------------------------
    ZText<256> PDFTISKALNIK;           // the PDF printer: "PDF tiskalnik"
    std::uint8_t PDFDEFAULTIZPIS = 0;  // 1: prints go to the PDF printer by default: "Izpis na PDF tiskalnik"
    ZText<256> IMENIKPDFIZPISOV;       // folder of the PDF prints: "Imenik s PDF izpisi"

    // --- the e-invoice issuer account chosen in this run (BrowseTRR_Swift) ----------
    Text<20> IzbraniSWIFT;        // its BIC
    Text<40> IZBRANITRR;          // its account number
    Text<40> IZBRANABANKA;        // its bank
    std::uint8_t TRRIzbran = 0;   // 1: an account was chosen with "&IZBERI"

    // --- section "Global" of "BACKUP.INI" (read, used by nothing yet) ---------------
    platform::DayNumber DatumBackup = platform::kNoDate;  // day of the last backup: "DatumBackup"
    platform::ClockValue UraBackup = platform::kNoTime;   // its time: "UraBackup"

    // --- section "FURS" of the fiscal settings files ("C:\FURS\ZENK.INI" unless noted) ---
    ZText<256> Imenik;       // the fiscal folder ("C:\FURS\"): "Imenik"
    ZText<256> RacunZaFurs;  // the fiscal request file, also the name of DavRpr: "RacunZaFurs"
    std::uint16_t Prikaz = 0;  // display setting of the fiscal confirmation: "Prikaz"
    std::uint8_t Konzola = 0;  // the console program in use: "Konzola" (".\ZENK.INI")
    Text<1> Stevilcenje;       // numbering of fiscal invoices ("C" central): "Stevilcenje" (".\ZENK.INI")
    Text<20> Naprava;          // the electronic device's mark ("BLAG1"): "Naprava"
    Text<20> Prostor;          // the business premises' mark: "Prostor" (else DavPros)
};

// The program's one object.
Globals& globals();

}  // namespace shell
