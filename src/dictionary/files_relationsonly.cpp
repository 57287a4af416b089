// Generated from the file tables once, then kept by hand: edit freely.
// Files that only relations open: work orders, cost structures, copies, stocktakings.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// Describes nine data files as FileDef values, which relationOnlyFiles returns together. Seven are
// written out in full; DOKUMEDN and DOKPRODN start from the definitions of dokumentFile and
// dokpromeFile through copyLayout and then replace what differs, so a layout change in those two
// has to be checked here as well. Two parent and child pairs are joined by name, INVENTUR with
// INVENDET and DOKUMEDN with DOKPRODN. ARTIKLI links to five more keys of this group by their
// strings, so renaming a key means looking for it in the relations too.
FileDef delnalogFile()
{
    // The primary key puts LETONALOGA before STEVILKADN, so number 15 can exist once in each year.
    // OPIS is a memo and is not counted in the 197 bytes, which are the sum of the fields alone.
    // STATUS is a number, yet the rule and the initial value give it as text: 0 pairs with Odprt,
    // 3 with Zaključen, and a new order starts at 0.
    return {
        .label = "DELNALOG",
        .prefix = "DELNALOG",
        .defaultName = "DELNALOG.TPS",
        .nameVariable = "Glo:DELNALOG",
        .version = 17,
        .recordLength = 197,
        .memos = {
            memo("OPIS", 1000),
        },
        .fields = {
            i32("STEVILKADN"),
            text("LETONALOGA", 4),
            date("DATUMNALOGA"),
            text("NALOGVPISAL", 30),
            text("NAROCILO", 20),
            i32("NAROCNIK"),
            text("EAN", 13),
            text("IZDELEK", 60),
            dec("KOLICINA", 9, 2),
            dec("KOLICINADEJANSKIHIZDELKOV", 9, 2),
            dec("DOGOVORJENACENA", 15, 6),
            dec("DOGOVORJENACENAZDDV", 15, 6),
            dec("LASTNACENA", 15, 6),
            dec("LASTNACENAZDDV", 15, 6),
            date("ROKDOBAVE"),
            i32("STATUS"),
            date("DATUMVPISA"),
            date("DATUMZAKLJUCKADN"),
        },
        .keys = {
            key("DELNALOG:LETOSTEVILKAKLJUC", "Ključ po letu in številki delovnega naloga.", Kind::Primary,
                {{"LETONALOGA"}, {"STEVILKADN"}}, 2),
            key("DELNALOG:ARTIKELKLJUC", " PO IZDELKU", Kind::Duplicates, {{"EAN"}, {"LETONALOGA"}}),
            key("DELNALOG:DATUMNALOGAKLJUC", "Ključ po datumu naloga.", Kind::Duplicates, {{"DATUMNALOGA"}}),
            key("DELNALOG:NAROCILOKLJUC", "Ključ po številki naroćila.", Kind::Duplicates, {{"NAROCILO"}}),
        },
        .rules = {
            rule("STATUS", {"0", "1", "2", "3"}, "Stanje delovnega naloga.",
                 "'Odprt','V delu','Prekinjen','Zaključen'"),
        },
        .initials = {
            constant("KOLICINA", "1"),
            constant("STATUS", "0"),
        },
    };
}

// IZDELEK holds the EAN of the article the cost belongs to and is the field ARTIKLI links to;
// MATERIAL has the same width of 13 but takes no part in that relation.
FileDef artstroFile()
{
    // SIFRASTROSKA needs to be unique within one IZDELEK, not in the whole file, while the same
    // MATERIAL may be repeated under it. The rule pairs M with Material and S with Strošek by
    // position, and a new row starts as M. The length is 116 bytes up to OPIS and 7+6+4+6 for the
    // decimals, 139.
    return {
        .label = "ARTSTRO",
        .prefix = "ARTSTRO",
        .defaultName = "ARTSTRO.tps",
        .nameVariable = "GLO:ARTSTRO",
        .version = 9,
        .recordLength = 139,
        .fields = {
            i32("SIFRASTROSKA"),
            text("IZDELEK", 13),
            dec("STEVILOENOT", 9, 2),
            text("VRSTAZAPISA", 1),
            text("MATERIAL", 13),
            text("OPIS", 80),
            dec("KOLICINA", 13, 6),
            dec("CENA", 11, 6),
            dec("DAVCNASTOPNJA", 7, 2),
            dec("CENAZDDV", 11, 6),
        },
        .keys = {
            key("ARTSTRO:SIFRASTROSKAKLJUC", "Šifra stroška.", Kind::Primary,
                {{"IZDELEK"}, {"SIFRASTROSKA"}}, 2),
            key("ARTSTRO:ARTIKELKLJUC", "Po EAN kodi artikla.", Kind::Duplicates, {{"IZDELEK"}, {"MATERIAL"}}),
        },
        .rules = {
            rule("VRSTAZAPISA", {"M", "S"}, "Vrsta stroška (M) - material, (S) - strošek dela ...",
                 "' Material ',' Strošek'"),
        },
        .initials = {
            constant("STEVILOENOT", "1"),
            constant("VRSTAZAPISA", "M"),
            constant("KOLICINA", "0"),
        },
    };
}

// ID and STEVILKA together form the primary key, so one ID can have many rows, told apart by a
// 16-bit STEVILKA that ends at 65535.
FileDef dokkopFile()
{
    // No version is given, so the member keeps the default of FileDef. OPOMBA counts with its full
    // 256 bytes: 4+2+4+4+256 = 270.
    return {
        .label = "DOKKOP",
        .prefix = "DOKKOP",
        .defaultName = "DOKKOP.TPS",
        .nameVariable = "Glo:DOKKOP",
        .recordLength = 270,
        .fields = {
            u32("ID"),
            u16("STEVILKA"),
            i32("DATUM"),
            i32("URA"),
            ztext("OPOMBA", 256),
        },
        .keys = {
            key("DOKKOP:IDKLJUC", "PO ID računa", Kind::Primary, {{"ID"}, {"STEVILKA"}}),
        },
    };
}

// The parent of INVENDET. The relation pairs all three fields of the primary key, because
// STEVINVENTURE alone may repeat for another ENOTA or VRSTAPRODAJE; with fewer pairs, lines of a
// different stocktaking would match as well.
FileDef inventurFile()
{
    // Designated initializers must follow the order in which FileDef declares its members, so
    // registered has to stay between nameVariable and recordLength or the code does not compile.
    return {
        .label = "INVENTUR",
        .prefix = "INVENTUR",
        .defaultName = "INVENTUR.TPS",
        .nameVariable = "Glo:INVENTUR",
        .registered = false,
        .recordLength = 101,
        .fields = {
            u16("STEVINVENTURE"),
            u16("ENOTA"),
            text("VRSTAPRODAJE", 1),
            i32("DATUMINVENTURE"),
            text("PREDSEDNIK", 20),
            text("CLAN1", 20),
            text("CLAN2", 20),
            text("CLAN3", 20),
            i32("DATUMZAKLJUCKA"),
            i32("DOKUMENTMANJKOV"),
            i32("DOKUMENTVISKOV"),
        },
        .keys = {
            key("INVENTUR:STEVILKAKLJUC", " PO ŠTEVILKI", Kind::Primary,
                {{"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}}),
        },
        .relations = {
            relation("INVENDET", "INVENDET:STEVSIFRAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"STEVINVENTURE", "STEVINVENTURE"}, {"ENOTA", "ENOTA"},
                      {"VRSTAPRODAJE", "VRSTAPRODAJE"}}),
        },
    };
}

// Has two parents with different modes: the relation from INVENTUR gives Cascade twice, the one
// from ARTIKLI gives Restrict as its second mode. STEVSIFRAKLJUC and ARTKLJUC are the keys they
// use and hold the same four fields, once with the stocktaking first and once with EAN first.
FileDef invendetFile()
{
    // The primary key allows one line per EAN within a stocktaking. SKUPINA and NAZIV are stored
    // in the line itself, which lets the last two keys sort by them without reading ARTIKLI.
    return {
        .label = "INVENDET",
        .prefix = "INVENDET",
        .defaultName = "INVENDET.TPS",
        .nameVariable = "Glo:INVENDET",
        .version = 5,
        .recordLength = 93,
        .fields = {
            u16("STEVINVENTURE"),
            u16("ENOTA"),
            text("VRSTAPRODAJE", 1),
            text("EAN", 13),
            u16("SKUPINA"),
            text("NAZIV", 40),
            dec("RACZALOGA", 9, 3),
            dec("POPISANAZALOGA", 9, 3),
            dec("VPCENA", 13, 4),
            dec("MPCENA", 13, 4),
            dec("NABCENA", 13, 4),
            u16("NAREJENVNOS"),
        },
        .keys = {
            key("INVENDET:STEVSIFRAKLJUC", " PO ŠTEVILKI", Kind::Primary,
                {{"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"EAN"}}),
            key("INVENDET:ARTKLJUC", "PO IZDELKU", Kind::Duplicates,
                {{"EAN"}, {"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}}),
            key("INVENDET:STEVNAZIVKLJUC", "PO NAZIVU IZDELKA", Kind::Duplicates,
                {{"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"NAZIV"}}),
            key("INVENDET:STEVNAZIVGRUPAKLJUC", " PO NAZIVU V OKVIRU SKUPINE", Kind::Duplicates,
                {{"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"SKUPINA"}, {"NAZIV"}}),
        },
    };
}

// ZAPIS alone is the primary key, so the same EANKODA can be entered several times in one
// stocktaking. The other two keys end in ZAPIS and thus keep such entries in the order of that
// number.
FileDef invtpsFile()
{
    // EANKODA is 16 characters wide while EAN in ARTIKLI has 13, so a longer code can be stored
    // here but matches no article. The sizes give 4+2+2+1+16+6+4+4+4+1 = 44.
    return {
        .label = "INVTPS",
        .prefix = "INVTPS",
        .defaultName = "INVTPS.tps",
        .nameVariable = "Glo:INVTPS",
        .version = 4,
        .recordLength = 44,
        .fields = {
            i32("ZAPIS"),
            u16("STEVINVENTURE"),
            u16("ENOTA"),
            text("VRSTAPRODAJE", 1),
            text("EANKODA", 16),
            dec("KOLICINA", 11, 2),
            i32("DATUMKNJIZENJA"),
            i32("URAKNJIZENJA"),
            i32("USPESNOKNJIZENJE"),
            u8("JENIVARTIKLIH"),
        },
        .keys = {
            key("INVTPS:INVETURAKLJUC", "INVTPS:InveturaKljuc", Kind::Duplicates,
                {{"STEVINVENTURE"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"EANKODA"}, {"ZAPIS"}}),
            key("INVTPS:POSIFRIKLJUC", "INVTPS:PoSifriKljuc", Kind::Duplicates, {{"EANKODA"}, {"ZAPIS"}}),
            key("INVTPS:ZAPISKLJUC", "INVTPS:ZapisKljuc", Kind::Primary, {{"ZAPIS"}}, 1),
        },
    };
}

// EANKLJUC exists beside ARTIKELKLJUC because the latter starts with ENOTA, and the relation from
// ARTIKLI knows just the EAN.
FileDef popisinvFile()
{
    // None of the keys forbids duplicates, so an article can be counted repeatedly in the same
    // ENOTA.
    return {
        .label = "POPISINV",
        .prefix = "POPISINV",
        .defaultName = "POPISINV.TPS",
        .nameVariable = "Glo:POPISINV",
        .version = 3,
        .recordLength = 40,
        .fields = {
            text("EAN", 13),
            u16("ENOTA"),
            u16("REFERENT"),
            u16("VRSTAPOPISA"),
            dec("STARAZALOGA", 9, 3),
            dec("POPISANAZALOGA", 9, 3),
            dec("CENA", 13, 4),
            date("DATUMPOPISA"),
        },
        .keys = {
            key("POPISINV:ARTIKELKLJUC", " PO IZDELKU", Kind::Duplicates, {{"ENOTA"}, {"EAN"}}),
            key("POPISINV:EANKLJUC", "PO EAN", Kind::Duplicates, {{"EAN"}}),
            key("POPISINV:POVRSTIPOPISA", " PO NAČINU POPISA", Kind::Duplicates,
                {{"ENOTA"}, {"VRSTAPOPISA"}, {"REFERENT"}}),
        },
    };
}

// The work-order documents: the document header and line layouts under their own prefix,
// with their own numbering; no copy register, no relation to products or serial numbers.
FileDef dokumednFile()
{
    // Kept as a separate constant because the rules and initials are taken from it further down,
    // after def has been given its own identity.
    const FileDef base = dokumentFile();
    // The key names carry the new prefix, since the names of the base would point to the other
    // file.
    FileDef def = copyLayout(base, {
        "DOKUMEDN:IDKLJUC",
        "DOKUMEDN:ENOTASTEVILKAKLJUC",
        "DOKUMEDN:ENOTADATUMKLJUC",
        "DOKUMEDN:DATUMKLJUC",
        "DOKUMEDN:PARTNERKLJUC",
        "DOKUMEDN:DELNALOGKLJUC",
        "DOKUMEDN:VRSTAPROMETADATUMKLJUC",
    });
    def.label = "DOKUMEDN";
    def.prefix = "DOKUMEDN";
    def.defaultName = "DOKUMEDN.TPS";
    def.nameVariable = "Glo:DOKUMEDN";
    def.version = 3;
    // The remark lines are 80 characters here (140 in the document headers).
    for (auto& field : def.fields) {
        // Compares the beginning of the name, so each numbered remark field is caught. The loop
        // variable must be a reference, otherwise the new size would go into a copy and be lost.
        if (field.name.starts_with("OPOMBEDOKUMENTA"))
            field.size = 80;
    }
    // Changing field.size does not update this number, so it has to be set by hand whenever the
    // remark width or the layout of dokumentFile changes.
    def.recordLength = 869;
    // Replaces the whole list instead of adding to it. All five document fields are paired, since
    // a STEVILKADOKUMENTA by itself does not identify one document.
    def.relations = {
        relation("DOKPRODN", "DOKPRODN:ENOTASTEVILKAKLJUC", Mode::Cascade, Mode::Cascade,
                 {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"ENOTA", "ENOTA"}, {"OZNAKADOKUMENTA", "OZNAKADOKUMENTA"},
                  {"VRSTAPROMETA", "VRSTAPROMETA"}, {"STEVILKADOKUMENTA", "STEVILKADOKUMENTA"}}),
    };
    def.rules = base.rules;
    def.initials = base.initials;
    return def;
}

FileDef dokprodnFile()
{
    // Follows the same steps as dokumednFile, but changes no field size and so sets no
    // recordLength of its own.
    const FileDef base = dokpromeFile();
    // DOKPRODN:ENOTASTEVILKAKLJUC is the key named by the relation in dokumednFile, so both
    // strings have to change together.
    FileDef def = copyLayout(base, {
        "DOKPRODN:ENOTASTEVILKAKLJUC",
        "DOKPRODN:ENOTADOKUMENTPOSTAVKAKLJUC",
        "DOKPRODN:ENOTADOKUMENTDELOVNINALOGKLJUC",
        "DOKPRODN:DAVEKKLJUC",
        "DOKPRODN:ARTIKELKLJUC",
        "DOKPRODN:DAVEKIZDELEKKLJUC",
        "DOKPRODN:ARTIKELDATUM",
        "DOKPRODN:ZAKLJUCNABAVAKLJUC",
    });
    def.label = "DOKPRODN";
    def.prefix = "DOKPRODN";
    def.orderedTexts.clear();  // no list sorts the work-order lines by a text
    def.defaultName = "DOKPRODN.TPS";
    def.nameVariable = "Glo:DOKPRODN";
    def.version = 2;
    // Copied from the base, so a changed rule or initial value in dokpromeFile applies to the
    // work-order lines too.
    def.rules = base.rules;
    def.initials = base.initials;
    return def;
}

}  // namespace

// Each call runs all nine builders again, and the two copied ones build their base definition as
// well, so a caller that needs the list often should keep it.
std::vector<FileDef> relationOnlyFiles()
{
    return {
        delnalogFile(),
        artstroFile(),
        dokkopFile(),
        inventurFile(),
        invendetFile(),
        invtpsFile(),
        popisinvFile(),
        dokumednFile(),
        dokprodnFile(),
    };
}

}  // namespace dictionary
