// Generated from the file tables once, then kept by hand: edit freely.
// Products, stock, serial numbers, price changes, buy-back and ordering proposals.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

// Describes six data files as plain values: each builder returns one FileDef with its field layout
// and keys, some with relations, rules and initials too, and productFiles collects the six. The
// builders share no state and connect by name alone, since a relation gives the other file, its
// key and the linked fields as strings, so a rename has to be made on both sides. Each
// recordLength is typed in by hand and equals the sum of the field sizes. zalogaFile stands
// outside the unnamed namespace, so other translation units can link to it, while the other five
// are reached through productFiles.
FileDef zalogaFile()
{
    // The third number of a dec is a repeat count and multiplies its size, and a dec of n digits
    // takes n/2+1 bytes. The fields up to ZALOGAVREDNOSTOTVORITVE take 85 bytes, and the six
    // repeated ones add 15 × (5+7+5+5+7+7) = 540, which gives 625. The first two keys hold the
    // same pair in opposite order: EAN with ENOTA occurs once, and either part can lead a search.
    return {
        .label = "ZALOGA",
        .prefix = "ZALOGA",
        .defaultName = "ZALOGA.TPS",
        .nameVariable = "Glo:ZALOGA",
        .version = 9,
        .recordLength = 625,
        .fields = {
            text("EAN", 13),
            u16("ENOTA"),
            text("KATALOG", 30),
            dec("ZALOGA", 9, 3),
            dec("ZALOGAREZ", 9, 3),
            dec("ZALOGANAROC", 9, 3),
            dec("ZADNJANABCENA", 13, 6),
            dec("VREDNOSTZALOGE", 13, 2),
            dec("ZALOGAOTVORITEV", 9, 3),
            dec("ZALOGAVREDNOSTOTVORITVE", 11, 2),
            dec("ZALOGAMESECA", 9, 3, 15),
            dec("ZALOGAVREDNOSTMESEC", 13, 2, 15),
            dec("PROMETMESECAKOLICINANABAVA", 9, 3, 15),
            dec("PROMETMESECAKOLICINAIZDAJA", 9, 3, 15),
            dec("PROMETMESECAVREDNOSTNABAVA", 13, 2, 15),
            dec("PROMETMESECAVREDNOSTIZDAJA", 13, 2, 15),
        },
        .keys = {
            key("ZALOGA:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"EAN"}, {"ENOTA"}}),
            key("ZALOGA:ENOTAKLJUC", " PO ENOTI", Kind::Unique, {{"ENOTA"}, {"EAN"}}),
            key("ZALOGA:KATALOGENOTA", "ZALOGA:KatalogEnota", Kind::Duplicates, {{"KATALOG"}, {"ENOTA"}}),
        },
    };
}

namespace {

// ARTIKLI is the parent of eleven files, each linked through its EAN. The named key of the other
// file has to begin with the linked field, as ZALOGA:SIFRAKLJUC does with EAN, so that all rows of
// one article lie together. In each field pair the ARTIKLI field comes first and the other file's
// field second: {"EAN", "IZDELEK"} for ARTSTRO, {"EAN", "EANKODA"} for INVTPS.
FileDef artikliFile()
{
    // The group NAZIV covers the two fields after it, so KRATEKNAZIV and DRUGIDELNAZIVA must stay
    // directly behind it; it adds no bytes of its own to the 323. Both modes of a relation have
    // the same type, so the compiler accepts them swapped: INVENDET, RACPROME and DOKPROME have
    // Restrict as the second mode, the other eight Cascade twice. The codes and labels of the
    // VRSTAIZDELKA rule pair by position, B with Blago, S with Storitev, O with Ostalo, and the
    // initial value B has to remain one of those codes.
    return {
        .label = "ARTIKLI",
        .prefix = "ARTIKLI",
        .defaultName = "ARTIKLI.TPS",
        .nameVariable = "Glo:ARTIKLI",
        .version = 9,
        .recordLength = 323,
        .fields = {
            group("NAZIV", 2),
            text("KRATEKNAZIV", 20),
            text("DRUGIDELNAZIVA", 40),
            text("EAN", 13),
            text("VRSTAIZDELKA", 1),
            u16("SKUPINA"),
            u16("PODSKUPINA"),
            text("KATALOG", 30),
            u16("MERSKAENOTA"),
            dec("TEZAIZDELKA", 9, 3),
            dec("VOLUMENPAKIRANJE", 7, 3),
            dec("PAKIRANJE", 9, 3),
            dec("ZALOGAMINVP", 9, 3),
            dec("ZALOGAMINMP", 9, 3),
            dec("MARZANADEBELO", 7, 2),
            dec("MARZADEALER", 7, 2),
            dec("MARZANADROBNO", 7, 2),
            u16("DAVEK"),
            dec("CENABREZDDV", 15, 6),
            dec("CENAZDDV", 15, 6),
            dec("MPCENA", 15, 6),
            dec("MPCENABREZDDV", 15, 6),
            dec("DEALERCENABREZDDV", 13, 4),
            dec("DEALERCENAZDDV", 13, 4),
            dec("STALNACENASIT", 13, 4),
            dec("CENAMPTUJA", 13, 4),
            u16("TUJAVALUTA"),
            text("SNVNOS", 1),
            text("VODENJEZALOGE", 1),
            text("DODATNINAZIV", 60),
            text("POREKLOIZDELKA", 5),
            text("TARIFNASTEVILKA", 20),
            dec("FAKTORCENE", 11, 6),
            text("DRUZINA", 20),
        },
        .keys = {
            key("ARTIKLI:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"EAN"}}),
            key("ARTIKLI:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"KRATEKNAZIV"}}),
            key("ARTIKLI:KATALOGKLJUC", " PO KATALOŠKI OZNAKI", Kind::Duplicates, {{"KATALOG"}}),
            key("ARTIKLI:CENAKLJUC", " PO CENI", Kind::Duplicates, {{"CENAZDDV"}}),
            key("ARTIKLI:SKUPINANAZIVKLJUC", " PO NAZIVU V OKVIRU SKUPINE", Kind::Duplicates,
                {{"SKUPINA"}, {"PODSKUPINA"}, {"KRATEKNAZIV"}}),
            caseSensitive(key("ARTIKLI:DRUZINAKLJUC", "PO DRUŽINI V OKVIRU KATALOŠKE ŠTEVILKE", Kind::Duplicates,
                              {{"DRUZINA"}, {"KATALOG"}})),
            key("ARTIKLI:BLAGOSTORITEVKLJUC", "ARTIKLI:BLAGOSTORITEVKljuc", Kind::Duplicates,
                {{"VRSTAIZDELKA"}}),
        },
        .relations = {
            relation("INVENDET", "INVENDET:ARTKLJUC", Mode::Cascade, Mode::Restrict, {{"EAN", "EAN"}}),
            relation("ZALOGA", "ZALOGA:SIFRAKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EAN"}}),
            relation("SPRECEN", "SPRECEN:ARTIKELKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EAN"}}),
            relation("SNSTEV", "SNSTEV:SIFRAKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EAN"}}),
            relation("RACPROME", "RACPROME:ARTIKELKLJUC", Mode::Cascade, Mode::Restrict, {{"EAN", "EAN"}}),
            relation("POPISINV", "POPISINV:EANKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EAN"}}),
            relation("KUPARTPO", "KUPARTPO:IZDELEKKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "ARTIKEL"}}),
            relation("INVTPS", "INVTPS:POSIFRIKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EANKODA"}}),
            relation("ARTSTRO", "ARTSTRO:ARTIKELKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "IZDELEK"}}),
            relation("DELNALOG", "DELNALOG:ARTIKELKLJUC", Mode::Cascade, Mode::Cascade, {{"EAN", "EAN"}}),
            relation("DOKPROME", "DOKPROME:ARTIKELKLJUC", Mode::Cascade, Mode::Restrict, {{"EAN", "EAN"}}),
        },
        .rules = {
            rule("VRSTAIZDELKA", {"B", "S", "O"}, "Ali je blago, storitev, ostalo",
                 "'Blago','Storitev','Ostalo'"),
        },
        .initials = {
            constant("VRSTAIZDELKA", "B"),
            constant("DAVEK", "1"),
            constant("SNVNOS", "D"),
            constant("VODENJEZALOGE", "D"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"SNVNOS"},
    };
}

// The primary key takes in every field except DATUMDOKUMENTA, so the same SN may come back on
// another document, but not twice for the same EAN on one document. A changed date alone does not
// make a second row possible.
FileDef snstevFile()
{
    // SIFRAKLJUC begins with EAN because ARTIKLI links through it; SNKLJUC finds a serial number
    // without knowing the article and may return several rows. The sizes add up to
    // 1+1+2+4+2+4+13+20 = 47.
    return {
        .label = "SNSTEV",
        .prefix = "SNSTEV",
        .defaultName = "SNSTEV.TPS",
        .nameVariable = "Glo:SNSTEV",
        .version = 5,
        .recordLength = 47,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            u32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            i32("DATUMDOKUMENTA"),
            text("EAN", 13),
            text("SN", 20),
        },
        .keys = {
            key("SNSTEV:SIFRAKLJUC", " PO ŠIFRI", Kind::Duplicates, {{"EAN"}, {"SN"}}),
            key("SNSTEV:SNKLJUC", " PO SERIJSKI ŠTEVILKI", Kind::Duplicates, {{"SN"}}),
            key("SNSTEV:DOKUMENTKLJUC", "PO DOKUMENTU", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}, {"ENOTA"},
                 {"EAN"}, {"SN"}}),
        },
        .initials = {
            constant("VRSTAPRODAJE", "M"),
        },
    };
}

// All three keys allow duplicates, so no key identifies a single row. Two changes of one EAN on
// the same DATUMSPREMEMBE have equal entries in both date keys; URAZAPISA is stored but is part of
// no key, so code that needs their order within the day has to compare it itself.
FileDef sprecenFile()
{
    // VRSTAPRODAJE is 10 characters wide here and 1 in SNSTEV and ARTBB, which counts in the
    // length: 92 bytes up to NAZIV, then 5+20+4×7+5+4+4 = 66, together 158. ARTIKELKLJUC serves
    // the relation from ARTIKLI and therefore starts with EAN.
    return {
        .label = "SPRECEN",
        .prefix = "SPRECEN",
        .defaultName = "SPRECEN.TPS",
        .nameVariable = "Glo:SPRECEN",
        .version = 1,
        .recordLength = 158,
        .fields = {
            text("VRSTAPRODAJE", 10),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            text("EAN", 13),
            text("NAZIV", 60),
            dec("KOLICINA", 9, 3),
            text("NAZIVEM", 20),
            dec("STARANABAVNACENA", 13, 6),
            dec("NOVANABAVNACENA", 13, 6),
            dec("STARAPRODAJNACENA", 13, 6),
            dec("NOVAPRODAJNACENA", 13, 6),
            dec("POPUSTIRABATI", 9, 2),
            i32("DATUMSPREMEMBE"),
            i32("URAZAPISA"),
        },
        .keys = {
            key("SPRECEN:ARTIKELKLJUC", " PO ŠIFRI IZDELKA", Kind::Duplicates,
                {{"EAN"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}}),
            key("SPRECEN:ARTIKELDATUM", " PO IZDELKU IN DATUMU", Kind::Duplicates,
                {{"EAN"}, {"DATUMSPREMEMBE"}}),
            key("SPRECEN:DATUMARTIKEL", "Po datumu in artiklu", Kind::Duplicates,
                {{"DATUMSPREMEMBE"}, {"EAN"}}),
        },
    };
}

// No key here is primary; ARTIKELDATUMNABAVE is the one that forbids duplicates. It joins ENOTA,
// DATUMNABAVE and EAN with the four document fields, so one article bought on one day can have
// several rows as long as the documents differ.
FileDef artbbFile()
{
    // Six of the seven keys start with ENOTA, so a search through them needs the unit first;
    // DOBAVITELJDATUMVRACILA starts with SIFRADOBAVITELJA. A descending component turns the order
    // of that part alone: in ARTIKELDATUMVRACILA, rows of one ENOTA and EAN with dates 100 and 200
    // come as 200, then 100. DATUMVRACILA and DEJANSKIDATUMVRACILA are separate fields with
    // separate keys, so filling one does not move the row in the keys of the other.
    return {
        .label = "ARTBB",
        .prefix = "ARTBB",
        .defaultName = "ARTBB.TPS",
        .nameVariable = "Glo:ARTBB",
        .version = 6,
        .recordLength = 178,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            u32("SIFRADOBAVITELJA"),
            text("STEVILKADOBAVNICE", 20),
            i32("DATUMNABAVE"),
            i32("DATUMVRACILA"),
            text("EAN", 13),
            text("NAZIV", 60),
            dec("KOLICINA", 9, 3),
            text("NAZIVEM", 20),
            dec("NABAVNACENA", 13, 6),
            dec("PRODAJNACENABREZDDV", 13, 6),
            dec("PRODAJNACENAZDDV", 13, 6),
            i32("DEJANSKIDATUMVRACILA"),
            i32("DATUMPRODAJE"),
            dec("KOLICINAIZDAJE", 9, 3),
            u32("SIFRAKUPCA"),
        },
        .keys = {
            key("ARTBB:ARTIKELDATUMNABAVE", " PO DATUMU NABAVE IN ARTIKLU", Kind::Unique,
                {{"ENOTA"}, {"DATUMNABAVE"}, {"EAN"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("ARTBB:DATUMVRACILAARTIKEL", " PO DATUMU VRAČILA IN ARTIKLIH", Kind::Duplicates,
                {{"ENOTA"}, {"DATUMVRACILA"}, descending("EAN")}),
            key("ARTBB:ARTIKELDATUMVRACILA", " PO ARTIKLU IN DATUMU VRAČILA", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, descending("DATUMVRACILA")}),
            key("ARTBB:DOBAVITELJDATUMVRACILA", "PO DOBAVITELJU IN PREDVIDENEMU DATUMU VRAČILA", Kind::Duplicates,
                {{"SIFRADOBAVITELJA"}, {"ENOTA"}, {"DATUMVRACILA"}, {"EAN"}}),
            key("ARTBB:ARTIKELVRNJENKLJUC", "PO  DATUMU VRNITVE", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, {"DEJANSKIDATUMVRACILA"}}),
            key("ARTBB:ARTIKELPRODANKLJUC", " PO EAN IN DATUMU PRODAJE", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, {"DATUMPRODAJE"}}),
            key("ARTBB:DATUMPRODANEAN", " PO DATUMU PRODAJE IN EAN", Kind::Duplicates,
                {{"ENOTA"}, {"DATUMPRODAJE"}, {"EAN"}}),
        },
    };
}

// Both keys allow duplicates, so the same EAN and ENOTA can stand in several rows, and code that
// expects one row per pair has to ensure that itself.
FileDef narocFile()
{
    // ENOTA takes 4 bytes here against 2 in ZALOGA, so the two records cannot be copied over each
    // other field by field as raw bytes. The length is 13+30+4 and eight decimals of 5 bytes, 87
    // in all. PO_SIFRI is wrapped in caseSensitive, PO_KATALOSKIOZNAKI is not.
    return {
        .label = "NAROC",
        .prefix = "NAROC",
        .defaultName = "NAROC.TPS",
        .nameVariable = "GLO:NAROC",
        .version = 2,
        .recordLength = 87,
        .fields = {
            text("EAN", 13),
            text("KATALOG", 30),
            u32("ENOTA"),
            dec("ZANAROCITI", 9, 3),
            dec("NAROCENO", 9, 3),
            dec("DOBAVA", 9, 3),
            dec("PRODAJA", 9, 3),
            dec("ODPRTONAROCILO", 9, 3),
            dec("ZALOGA", 9, 3),
            dec("VARNOSTNA", 9, 3),
            dec("NAROCANJE", 9, 3),
        },
        .keys = {
            caseSensitive(key("NAROC:PO_SIFRI", "NAROC:Po_sifri", Kind::Duplicates, {{"EAN"}, {"ENOTA"}})),
            key("NAROC:PO_KATALOSKIOZNAKI", "NAROC:Po_KataloskiOznaki", Kind::Duplicates,
                {{"KATALOG"}, {"ENOTA"}}),
        },
    };
}

}  // namespace

// Builds the six definitions anew on each call and returns them by value, so a caller may change
// its copy without touching another caller's.
std::vector<FileDef> productFiles()
{
    // A new builder in the unnamed namespace has no effect until it is listed here.
    return {
        artikliFile(),
        zalogaFile(),
        snstevFile(),
        sprecenFile(),
        artbbFile(),
        narocFile(),
    };
}

}  // namespace dictionary
