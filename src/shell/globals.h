#pragma once
// The program's shared globals: the settings read at start-up, the firm's data, and
// the document context that the main frame hands to what it starts.
//
// One object for the whole program (globals()). The start-up fills it on the GUI
// thread before any window or worker exists; afterwards the settings windows and the
// main frame change some members, again on the GUI thread. A window or worker that
// runs on its own copies what it needs when it starts (see DESIGN.md: document
// contexts travel by value); nothing else locks.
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
    qsizetype end = text_.size();
    while (end > 0 && text_[end - 1] == QLatin1Char(' '))
        --end;
    return text_.left(end);
}

template <int N>
using ZText = Text<N - 1>;

struct Globals {
    // --- set without a settings file --------------------------------------------
    platform::DayNumber DANES = platform::kNoDate;  // today, at start-up
    std::uint16_t SifraFirme = 0;                   // 1: the firm's own record in APPINS and APPINRA

    // --- firm globals (APPINS record SifraFirme) --------------------------------
    Text<40> NAZIVFIRME;
    Text<40> NazivFirme2;
    Text<40> NASLOVFIRME;
    Text<30> POSTAKRAJ;
    Text<20> TelefonFirme1;
    Text<20> TelefonFirme2;
    Text<20> TelefaksFirme;
    Text<30> EmailFirme;
    Text<40> SpletFirme;
    Text<40> PODPISNIK;
    Text<20> TITULAPODPISNIKA;
    std::int32_t DAVCNASTEVILKA = 0;
    Text<1> ZavezanecFirme;
    std::uint16_t RacunFirme = 0;
    std::uint16_t DniValuteFirme = 0;

    // --- document context set by the main frame before a start ------------------
    Text<1> VrstaProdaje;        // sales type: V wholesale, M retail
    Text<1> OznakaDokumenta;     // document mark: N, L, I, F, P
    std::uint16_t VrstaPrometa = 0;  // transaction kind (SFVRPROM)
    Text<1> PrometNaZalogo;      // its stock sign: "+", "-" or "0"
    Text<1> IzbraniPrometNaZalogo;
    std::uint16_t EnotaVnos = 0;     // unit (warehouse)
    std::uint16_t Enota = 0;

    // --- section "SPLOŠNO" of ".\KAL.INI" ------------------------------------------
    std::uint16_t VRSTAPROMETAOTVORITEV = 0;
    std::uint8_t VrstaPrometaPrenos = 0;
    Text<1> VRSTAIZPISARACUNA;
    std::uint16_t VRSTAPROMETALP = 0;
    ZText<120> SPODNJAVRSTA1;
    ZText<120> SPODNJAVRSTA2;
    ZText<120> FIKSNAOPOMBARACUNA;
    std::uint8_t IZPISZAKLJUCNICA = 0;
    ZText<30> TEKSTTOVORNILIST;
    std::uint8_t IZPISSKLADISCA = 0;
    std::uint16_t UPORABASTRM = 0;
    std::uint8_t SKLICPREDRACUN = 0;
    std::uint16_t IZPISOVPREVZEMA = 0;
    platform::Decimal POPUSTZAGOTOVINO;  // 5.2
    std::uint8_t TAKOJIZPISRACUNA = 0;
    std::uint8_t IZPISPREDRACUNAPODROBNO = 0;
    std::uint16_t OSVEZITEVDOK = 0;
    Text<1> PARTNERJINORKAL;
    Text<6> VALUTAKAPITALA;
    std::uint8_t CeneGeslo = 0;
    AccessPassword GesloDostopa;  // key "Odstop" of old, now "OdstopHash"
    std::uint8_t SifraDavcna = 0;
    std::uint16_t STAROSTRACUNA = 0;
    std::uint16_t DOVOLJENOSPREMINJANJE = 0;
    std::uint16_t IZPISINFOKOLICINE = 0;
    std::uint8_t PrikazMarzePriVnosu = 0;

    // --- section "RAČUN" of ".\KAL.INI" --------------------------------------------
    std::uint8_t PRAZNEVRSTICERACUN = 0;
    std::uint8_t RACUNCRTA = 0;

    // --- section "SPLOŠNO" of the settings object's file ---------------------------
    platform::Decimal POSEBENPOPUST;  // 5.2
    std::uint16_t OSNOVNAENOTA = 0;   // the main warehouse
    Text<3> ENOSKLADISCE;
    std::uint16_t VRSTAPROMETARACUN = 0;
    std::uint16_t VRSTAPROMETANABAVA = 0;
    std::uint16_t VRSTAPROMETADOBAVNICA = 0;
    Text<4> NACINVODENJAZALOG;
    platform::DayNumber DatumZakljuceneMesecneObdelave = platform::kNoDate;
    platform::DayNumber DatumDovoljeneObdelave = platform::kNoDate;
    Text<20> KrajIzdajeDokumenta;
    std::uint16_t SifraPrometaPredracuni = 0;
    Text<3> KalkulacijaVP;
    Text<3> KALKULACIJAMP;
    std::uint16_t WORDPREDOGLED = 0;
    platform::Decimal DDVNizja;     // 7.2
    platform::Decimal DDVVisja;     // 7.2
    platform::Decimal DDVObrVisja;  // 7.2
    platform::Decimal DDVObrNizja;  // 7.2

    // --- section "ARTIKLI" of the settings object's file ---------------------------
    std::uint16_t SifraDDV = 0;
    std::uint16_t SifraEM = 0;

    // --- section "NABAVA" of the settings object's file ----------------------------
    platform::Decimal MarzaNaDebelo;  // 7.2
    platform::Decimal MARZANADROBNO;  // 7.2
    platform::Decimal MejnaMarza;     // 7.2
    platform::Decimal DealerMarza;    // 7.2
    Text<3> NabavnaEnakaProdajni;

    // --- section "NOVIDDV" of ".\KAL.INI" ------------------------------------------
    std::uint16_t NovaSifraVisja = 0;
    platform::Decimal NOVIDDVVISJI;  // 7.2
    platform::Decimal NOVIDDVNIZJI;  // 7.2

    // --- section "IZPISI" ------------------------------------------------------------
    std::uint16_t KALOSIFRA = 0;
    std::uint32_t PodgrupaDobavitelj = 0;  // not 0: product subgroups are suppliers
    std::uint8_t ManjseNalepke = 0;
    std::uint8_t PREDOGLEDDOBAVNICE = 0;
    std::uint8_t PREDOGLEDRACUNA = 0;
    ZText<256> SLIKAPODPISA;
    std::uint8_t IZPISSLIKEPODPISA = 0;
    std::uint8_t VSITRRNARACUNU = 0;
    std::uint16_t SIFRAOPOMBENARACUNIH = 0;
    std::uint8_t BREZSKLICAINKODENAMENA = 0;
    std::uint8_t ANGL = 0;

    // --- section "Eracuni" of ".\KAL.INI" -------------------------------------------
    std::uint16_t ERACUN = 0;
    Text<10> PRIVZETAKODANAMENA;
    std::uint16_t DODAJANJEPRILOG = 0;
    Text<2> SKLICSISTEM;  // "RK", "LK" or "RL"
    Text<256> eTRR;       // the name of the e-invoice issuer accounts file
    ZText<256> POTDOERACUNOV;
    Text<256> eRACUNI;    // names of the e-invoice working files
    Text<256> eRACUNIP;
    Text<256> eRACPRIL;
    Text<256> eRACNAM;
    ZText<256> IMENIKARHIVERACUNI;
    ZText<256> POTDOXMLRACUNOV;
    ZText<256> IMEXMLEXE;
    platform::Decimal VisjaStopnjaDDV;  // 5.2, "Višja stopnja DDV"
    platform::Decimal NizjaStopnjaDDV;  // 5.2, "Nižja stopnja DDV"
    std::uint8_t GLNKODA = 0;

    // --- section "Global" of ".\KAL.INI" --------------------------------------------
    Text<20> ZZIBIC;

    // --- section "PrenosFTP" of ".\KAL.INI" -----------------------------------------
    ZText<40> STREZNIKFTP;
    ZText<40> RACUNFTP;
    ZText<40> GESLOFTP;
    ZText<256> FTPDIR;
    ZText<64> ARTIKLIFTP;
    ZText<64> ZALOGEFTP;
    ZText<64> KARTICEFTP;
    ZText<256> FTPDIRZALOGE0;
    ZText<256> FTPDIRZALOGE1;
    ZText<256> FTPDIRZALOGE2;
    ZText<256> LOKALNIDIR;
    ZText<256> LOKALNIIMENIKZALOGE1;
    ZText<256> LOKALNIIMENIKZALOGE2;
    std::uint8_t CENTRALNAPOSLOVALNICA = 0;

    // --- section "PRODAJAVP" of ".\KAL.INI" -----------------------------------------
    Text<2> VRSTAPRODAJEVP;
    Text<2> OZNAKADOKNABAVAVP;
    Text<2> OZNAKADOKIZDAJAVP;
    std::int32_t VRSTAPROMENABAVAVP = 0;
    std::int32_t VRSTAPROMEIZDAJAVP = 0;
    Text<2> OZNAKADOKRACUNVP;
    std::int32_t VRSTAPROMERACUNVP = 0;
    std::uint16_t VrstaPromeAracunVP = 0;

    // --- section "PRENOSI" of the settings object's file ----------------------------
    Text<1> POGONUSB;

    // --- section "PDF" of ".\KAL.INI" -----------------------------------------------
    ZText<256> PDFTISKALNIK;
    std::uint8_t PDFDEFAULTIZPIS = 0;
    ZText<256> IMENIKPDFIZPISOV;

    // --- section "Global" of "BACKUP.INI" (read, used by nothing yet) ---------------
    platform::DayNumber DatumBackup = platform::kNoDate;
    platform::ClockValue UraBackup = platform::kNoTime;

    // --- section "FURS" of the fiscal settings files --------------------------------
    ZText<256> Imenik;       // the fiscal folder, "C:\FURS\"
    ZText<256> RacunZaFurs;  // the fiscal request file (also the name of DavRpr)
    std::uint16_t Prikaz = 0;
    std::uint8_t Konzola = 0;
    Text<1> Stevilcenje;
    Text<20> Naprava;
    Text<20> Prostor;
};

// The program's one object.
Globals& globals();

}  // namespace shell
