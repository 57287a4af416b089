// Generated from the file tables once, then kept by hand: edit freely.
// Work files of reports and stock computations, private to the running program.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

FileDef tempblagFile()
{
    return {
        .label = "TEMPBLAG",
        .prefix = "TEMPBLAG",
        .defaultName = "TEMPBLAG.TPS",
        .nameVariable = "Glo:TEMPBLAG",
        .version = 16,
        .privateWork = true,
        .recordLength = 202,
        .fields = {
            u16("VRSTAPROMETA"),
            u16("ENOTA"),
            i16("STROSKOVNOMESTOSIFRA"),
            text("EAN", 13),
            i32("DATUMDOKUMENTA"),
            text("NABAVAIZDAJA", 1),
            text("PROMETNAZALOGO", 1),
            text("KATALOG", 30),
            text("KRATEKNAZIV", 40),
            i32("STEVILKADOKUMENTA"),
            text("PARTNER", 20),
            dec("KOLICINAPREJEM", 11, 3),
            dec("KOLICINAIZDAJE", 11, 3),
            dec("NABAVNACENA", 13, 4),
            dec("PRODAJNACENABREZDDV", 13, 4),
            dec("POPUSTIRABATI", 9, 2),
            dec("STOPNJADDV", 9, 2),
            dec("POVPNABAVNACENA", 13, 4),
            u16("VHODVRSTAPROMETA"),
            i32("VHODSTEVILKADOKUMENTA"),
            u16("VHODENOTA"),
            u16("VHODPOSTAVKADOKUMENTA"),
            text("STATUS", 1),
            dec("ZALOGAKOLICINA", 11, 3),
            dec("ZALOGAVREDNOST", 13, 4),
            dec("NABAVNAVREDNOST", 13, 4),
            dec("PRODAJNAVREDNOST", 13, 4),
            u16("SKUPINA"),
        },
        .keys = {
            key("TEMPBLAG:POEANKODI", "TEMPBLAG:PoEANKodi", Kind::Duplicates,
                {{"EAN"}, {"DATUMDOKUMENTA"}, {"PROMETNAZALOGO"}, {"STEVILKADOKUMENTA"}}),
            key("TEMPBLAG:POEANVP", "Po EAN kodi in vrsti pormeta", Kind::Duplicates,
                {{"PARTNER"}, {"ENOTA"}, {"EAN"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"DATUMDOKUMENTA"}}),
            key("TEMPBLAG:POSKUPINI", "PO SKUPINI", Kind::Duplicates,
                {{"SKUPINA"}, {"EAN"}, {"DATUMDOKUMENTA"}, {"PROMETNAZALOGO"}, {"STEVILKADOKUMENTA"}}),
            key("TEMPBLAG:POPARTNERJU", "TEMPBLAG:PoPartnerju", Kind::Duplicates,
                {{"PARTNER"}, {"ENOTA"}, {"NABAVAIZDAJA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}}),
            key("TEMPBLAG:POSTRM", " PO STROŠKOVNEM MESTU", Kind::Duplicates,
                {{"PARTNER"}, {"ENOTA"}, {"NABAVAIZDAJA"}, {"STROSKOVNOMESTOSIFRA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}, {"EAN"}}),
        },
    };
}

FileDef tmpprintFile()
{
    return {
        .label = "TmpPrint",
        .prefix = "TMPPRINT",
        .defaultName = "TmpPrint.tps",
        .nameVariable = "Glo:TmpPrint",
        .version = 6,
        .privateWork = true,
        .recordLength = 636,
        .fields = {
            text("SIFRA1", 20),
            text("SIFRA2", 20),
            text("SIFRA3", 20),
            text("SIFRA4", 20),
            text("SIFRA5", 20),
            dec("VREDNOST1", 21, 6),
            dec("VREDNOST2", 21, 6),
            dec("VREDNOST3", 21, 6),
            dec("VREDNOST4", 21, 6),
            dec("VREDNOST5", 21, 6),
            dec("VREDNOST6", 21, 6),
            dec("VREDNOST7", 21, 6),
            dec("VREDNOST8", 21, 6),
            dec("VREDNOST9", 21, 6),
            dec("VREDNOST10", 21, 6),
            dec("VREDNOST11", 21, 6),
            dec("VREDNOST12", 21, 6),
            dec("VREDNOST13", 21, 6),
            dec("VREDNOST14", 21, 6),
            dec("VREDNOST15", 21, 6),
            dec("VREDNOST16", 21, 6),
            dec("VREDNOST17", 21, 6),
            dec("VREDNOST18", 21, 6),
            dec("VREDNOST19", 21, 6),
            dec("VREDNOST20", 21, 6),
            dec("VREDNOST21", 21, 6),
            dec("VREDNOST22", 21, 6),
            dec("VREDNOST23", 21, 6),
            dec("VREDNOST24", 21, 6),
            dec("VREDNOST25", 21, 6),
            dec("VREDNOST26", 21, 6),
            text("OPIS1", 50),
            text("OPIS2", 50),
            text("OPIS3", 50),
            text("OPIS4", 50),
            text("OPIS5", 50),
        },
        .keys = {
            caseSensitive(key("TMPPRINT:PO_VSEM", "TMPPRINT:PO_VSEM", Kind::Duplicates,
                              {{"SIFRA1"}, {"SIFRA2"}, {"SIFRA3"}, {"SIFRA4"}, {"SIFRA5"}})),
            key("TMPPRINT:PO_OPIS1", "TMPPRINT:PO_OPIS1", Kind::Duplicates, {{"OPIS1"}}),
        },
    };
}

FileDef tmpwkfFile()
{
    return {
        .label = "TmpWKF",
        .prefix = "TmpWKF",
        .defaultName = "TmpWKF.tps",
        .nameVariable = "Glo:TmpWKF",
        .version = 1,
        .privateWork = true,
        .recordLength = 460,
        .fields = {
            text("SIFRA1", 20),
            text("SIFRA2", 20),
            text("SIFRA3", 20),
            text("SIFRA4", 20),
            text("SIFRA5", 20),
            dec("VREDNOST1", 21, 6),
            dec("VREDNOST2", 21, 6),
            dec("VREDNOST3", 21, 6),
            dec("VREDNOST4", 21, 6),
            dec("VREDNOST5", 21, 6),
            dec("VREDNOST6", 21, 6),
            dec("VREDNOST7", 21, 6),
            dec("VREDNOST8", 21, 6),
            dec("VREDNOST9", 21, 6),
            dec("VREDNOST10", 21, 6),
            text("OPIS1", 50),
            text("OPIS2", 50),
            text("OPIS3", 50),
            text("OPIS4", 50),
            text("OPIS5", 50),
        },
        .keys = {
            caseSensitive(key("TMPWKF:PO_VSEM", "TmpWKF:PO_VSEM", Kind::Duplicates,
                              {{"SIFRA1"}, {"SIFRA2"}, {"SIFRA3"}, {"SIFRA4"}, {"SIFRA5"}})),
        },
    };
}

FileDef fifotmpFile()
{
    return {
        .label = "FifoTmp",
        .prefix = "FIF",
        .defaultName = "FIFOTMP",  // a fixed name: no name variable
        .version = 6,
        .privateWork = true,
        .recordLength = 53,
        .fields = {
            u16("ENOTA"),
            text("EAN", 13),
            i32("DATUM"),
            dec("CENAPREJEM", 11, 2),
            dec("KOLICINAPREJEM", 9, 3),
            dec("CENAIZDAJA", 11, 2),
            dec("KOLICINAIZDAJA", 9, 3),
            dec("VREDNOSTZALOGE", 11, 2),
            dec("ZALOGA", 9, 3),
            u8("STATUSRAZKNJIZBE"),
        },
        .keys = {
            key("FIF:PRIMARYKEY", "FIF:PrimaryKey", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, {"DATUM"}, {"CENAPREJEM"}}),
            key("FIF:KLJUCRAZKNJIZBA", "FIF:Kljucrazknjizba", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, {"DATUM"}, {"STATUSRAZKNJIZBE"}}),
        },
    };
}

FileDef wzalogaFile()
{
    return {
        .label = "WZALOGA",
        .prefix = "WZALOGA",
        .defaultName = "WZALOGA.TPS",
        .nameVariable = "Glo:WZALOGA",
        .version = 5,
        .privateWork = true,
        .recordLength = 632,
        .fields = {
            text("EAN", 20),
            u16("ENOTA"),
            text("KATALOG", 30),
            dec("ZALOGA", 9, 3),
            dec("ZALOGAREZ", 9, 3),
            dec("ZALOGANAROC", 9, 3),
            dec("ZADNJANABCENA", 13, 4),
            dec("VREDNOSTZALOGE", 13, 2),
            dec("ZALOGAOTVORITEV", 9, 3),
            dec("ZALOGAVREDNOSTOTVORITVE", 11, 2),
            dec("ZALOGAMESECA", 9, 3, 15),
            dec("ZALOGAVREDNOSTMESEC", 13, 4, 15),
            dec("PROMETMESECAKOLICINANABAVA", 9, 3, 15),
            dec("PROMETMESECAKOLICINAIZDAJA", 9, 3, 15),
            dec("PROMETMESECAVREDNOSTNABAVA", 13, 4, 15),
            dec("PROMETMESECAVREDNOSTIZDAJA", 13, 4, 15),
        },
        .keys = {
            key("WZALOGA:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"EAN"}, {"ENOTA"}}),
            key("WZALOGA:ENOTAKLJUC", " PO ENOTI", Kind::Unique, {{"ENOTA"}, {"EAN"}}),
            key("WZALOGA:KATALOGENOTA", "WZALOGA:KatalogEnota", Kind::Duplicates, {{"KATALOG"}, {"ENOTA"}}),
        },
    };
}

FileDef wprometFile()
{
    return {
        .label = "WPROMET",
        .prefix = "WPROMET",
        .defaultName = "WPROMET.TPS",
        .nameVariable = "Glo:WPROMET",
        .privateWork = true,
        .recordLength = 163,
        .fields = {
            text("EAN", 13),
            text("NAZIV", 20),
            u16("SKUPINA"),
            dec("ZADNJANABCENA", 13, 6),
            dec("CENABREZDDV", 15, 6),
            dec("CENAZDDV", 15, 6),
            i32("DATUMZADNJENABAVE"),
            i32("STEVILKADOKNABAVE"),
            text("VRSTAPRODAJENABAVE", 1),
            u16("VRSTAPROMETANABAVE"),
            i32("DATUMZADNJEIZDAJE"),
            i32("STEVILKADOKIZDAJE"),
            text("VRSTAPRODAJEIZDAJE", 1),
            u16("VRSTAPROMETAIZDAJE"),
            dec("ZALOGA", 9, 3),
            dec("VREDNOSTZALPOVNABCENI", 13, 2),
            dec("VREDNOSTZALPOPRODCENI", 13, 2),
            u32("ZADNJIDOBAVITELJ"),
            text("NAZIVDOBAVITELJA", 60),
        },
    };
}

}  // namespace

std::vector<FileDef> workFiles()
{
    return {
        tempblagFile(),
        tmpprintFile(),
        tmpwkfFile(),
        fifotmpFile(),
        wzalogaFile(),
        wprometFile(),
    };
}

}  // namespace dictionary
