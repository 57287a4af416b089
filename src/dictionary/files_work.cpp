// Generated from the file tables once, then kept by hand: edit freely.
// Work files of reports and stock computations, private to the running program.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

#include <cassert>
#include <span>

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
        .version = 17,
        .privateWork = true,
        .recordLength = 302,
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
            // The partner's and the cost centre's names as the preparation read them:
            // the lists sort by them where the names lie in another store.
            text("NAZIVPARTNERJA", 40),
            text("NAZIVSTRM", 60),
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
        // The turnover lists sort these on a click of their heading.
        .orderedTexts = {"KATALOG", "KRATEKNAZIV", "NAZIVPARTNERJA", "NAZIVSTRM"},
    };
}

// TmpPrint and TmpWKF hold general-purpose report rows: five key texts, a run of
// `values` decimal values and five descriptions; each writer decides what they hold.
std::vector<FieldDef> reportRowFields(std::size_t values)
{
    static constexpr std::string_view valueNames[] = {
        "VREDNOST1",  "VREDNOST2",  "VREDNOST3",  "VREDNOST4",  "VREDNOST5",  "VREDNOST6",  "VREDNOST7",
        "VREDNOST8",  "VREDNOST9",  "VREDNOST10", "VREDNOST11", "VREDNOST12", "VREDNOST13", "VREDNOST14",
        "VREDNOST15", "VREDNOST16", "VREDNOST17", "VREDNOST18", "VREDNOST19", "VREDNOST20", "VREDNOST21",
        "VREDNOST22", "VREDNOST23", "VREDNOST24", "VREDNOST25", "VREDNOST26",
    };
    assert(values <= std::size(valueNames));
    std::vector<FieldDef> fields;
    for (std::string_view name : {"SIFRA1", "SIFRA2", "SIFRA3", "SIFRA4", "SIFRA5"})
        fields.push_back(text(name, 20));
    for (std::string_view name : std::span(valueNames).first(values))
        fields.push_back(dec(name, 21, 6));
    for (std::string_view name : {"OPIS1", "OPIS2", "OPIS3", "OPIS4", "OPIS5"})
        fields.push_back(text(name, 50));
    return fields;
}

// Their key over the five key texts, with duplicates and with regard to letter case.
KeyDef byReportRowTexts(std::string_view name, std::string_view description)
{
    return caseSensitive(key(name, description, Kind::Duplicates,
                             {{"SIFRA1"}, {"SIFRA2"}, {"SIFRA3"}, {"SIFRA4"}, {"SIFRA5"}}));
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
        .fields = reportRowFields(26),
        .keys = {
            byReportRowTexts("TMPPRINT:PO_VSEM", "TMPPRINT:PO_VSEM"),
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
        .fields = reportRowFields(10),
        .keys = {
            byReportRowTexts("TMPWKF:PO_VSEM", "TmpWKF:PO_VSEM"),
        },
    };
}

FileDef fifotmpFile()
{
    return {
        .label = "FifoTmp",
        .prefix = "FIF",
        .defaultName = "FIFOTMP",  // a fixed name: no name variable
        .version = 7,
        .privateWork = true,
        .recordLength = 53,
        .fields =
            {
                u16("ENOTA"),
                text("EAN", 13),
                i32("DATUM"),
                dec("CENAPREJEM", 11, 4),  // the posted net price
                dec("KOLICINAPREJEM", 9, 3),
                dec("CENAIZDAJA", 11, 2),
                dec("KOLICINAIZDAJA", 9, 3),
                dec("VREDNOSTZALOGE", 11, 2),
                dec("ZALOGA", 9, 3),
                u8("STATUSRAZKNJIZBE"),
            },
        .keys =
            {
                key("FIF:PRIMARYKEY", "FIF:PrimaryKey", Kind::Duplicates,
                    {{"ENOTA"}, {"EAN"}, {"DATUM"}, {"CENAPREJEM"}}),
                key("FIF:KLJUCRAZKNJIZBA", "FIF:Kljucrazknjizba", Kind::Duplicates,
                    {{"ENOTA"}, {"EAN"}, {"DATUM"}, {"STATUSRAZKNJIZBE"}}),
            },
    };
}

// The computed stock: the stock layout with a longer product code and more decimals in
// the monthly values (fewer in the last purchase price), under its own prefix; its
// opening quantity holds a whole document number (the supplier's stock lists one), and
// after the stock's fields it keeps the product's name (that list sorts by it).
FileDef wzalogaFile()
{
    FileDef def = copyLayout(zalogaFile(), {
        "WZALOGA:SIFRAKLJUC",
        "WZALOGA:ENOTAKLJUC",
        "WZALOGA:KATALOGENOTA",
    });
    def.label = "WZALOGA";
    def.prefix = "WZALOGA";
    def.defaultName = "WZALOGA.TPS";
    def.nameVariable = "Glo:WZALOGA";
    def.version = 7;
    def.privateWork = true;
    def.recordLength = 694;
    fieldOf(def, "ZALOGAOTVORITEV").size = 13;
    fieldOf(def, "EAN").size = 20;
    fieldOf(def, "ZADNJANABCENA").places = 4;
    for (auto name : {"ZALOGAVREDNOSTMESEC", "PROMETMESECAVREDNOSTNABAVA", "PROMETMESECAVREDNOSTIZDAJA"})
        fieldOf(def, name).places = 4;
    def.keys[2].description = "WZALOGA:KatalogEnota";  // the catalogue key names its own file
    def.fields.push_back(text("NAZIV", 60));
    def.orderedTexts = {"NAZIV"};
    return def;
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
