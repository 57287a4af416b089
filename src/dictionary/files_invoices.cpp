// Generated from the file tables once, then kept by hand: edit freely.
// Issued invoices, their lines, delivery-note links, printed copies and payments.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// An invoice is identified by four fields together: VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA
// and STEVILKADOKUMENTA. The same number may thus occur again under another VRSTAPROMETA, and code
// that looks an invoice up by number alone can hit the wrong one. ENOTA is not part of the
// identity: two units can't both hold number 120 when the other three fields agree. The tables for
// lines, delivery-note links and payments repeat these four fields, partly under other names, and
// the relations below join them.
FileDef racuniFile()
{
    // Packed decimals take two digits a byte plus a half byte for the sign, so dec 13 is 7 bytes,
    // dec 11 is 6, dec 9 is 5 and dec 5 is 3; with them the fields reach 822. Two Unique keys
    // contain the whole primary key and so refuse nothing that it would accept. PARTNERKLJUC lacks
    // the number and must admit duplicates; its descending date puts the newest invoice first
    // within equal leading fields. Relations pair parent field with child field: STEVILKADOKUMENTA
    // meets STEVILKARACUNA in PLRACFIN and RACSTEVILKADOKUMENTA in RACDOB.
    return {
        .label = "RACUNI",
        .prefix = "RACUNI",
        .defaultName = "RACUNI.TPS",
        .nameVariable = "Glo:RACUNI",
        .version = 16,
        .recordLength = 822,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            i32("DATUMDOKUMENTA"),
            u16("REFERENT"),
            text("OZNAKAPOVEZAVEDOKUMENTA", 1),
            i32("STEVILKAPOVEZAVEDOKUMENTA"),
            date("DATUMSTORITVE"),
            u32("PARTNER"),
            text("STATUSPARTNERJA", 1),
            text("KRAJOPRAVLJENESTORITVE", 60),
            date("DATUMVALUTE"),
            i32("DATUMPREDVIDENEDOBAVE"),
            i32("DATUMPREJEMAAVANSA"),
            dec("POPUSTZNESEK", 9, 2),
            dec("POPUSTODSTOTEK", 5, 2),
            dec("STROSKI1", 13, 2),
            dec("STROSKI2", 13, 2),
            dec("STROSKI3", 13, 2),
            text("OPOMBEDOKUMENTA1", 140),
            text("OPOMBEDOKUMENTA2", 140),
            text("OPOMBEDOKUMENTA3", 140),
            text("STATUS", 1),
            text("NACINPLACILA", 1),
            date("DATUMIZPISADOKUMENTA"),
            text("TEZA", 20),
            text("KUBATURA", 20),
            text("TOVORNILIST", 20),
            text("REGKAMIONA", 15),
            text("REGPRIKLOPNIKA", 15),
            i16("SIFRABESEDILA"),
            i16("SIFRAIZJAVE"),
            u16("TUJAVALUTA"),
            dec("TECAJVALUTE", 9, 2),
            text("STEVILKAGCU", 20),
            dec("PREDPLACILO", 11, 2),
            dec("ZAMUDNEOBRESTI", 11, 2),
            i32("URADOKUMENTA"),
            text("DAVCNASTEVPRODAJALCA", 8),
            text("NACINDODELJEVANJASTEVILK", 20),
            text("OZNAKAPOSLOVNIPROSTOR", 10),
            text("OZNAKANAPRAVE", 10),
            text("ZOI", 32),
            text("EOR", 36),
            i32("EORDATUM"),
            i32("EORURA"),
            u32("STEVKOPIJA"),
        },
        .keys = {
            key("RACUNI:STEVILKAKLJUC", " PO ŠTEVILKI", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}}, 4),
            key("RACUNI:ENOTASTEVILKAKLJUC", " PO ENOTI, VP IN ŠTEVILKI DOKUMENTA", Kind::Unique,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}}),
            key("RACUNI:DATUMKLJUC", " PO DATUMU", Kind::Unique,
                {{"VRSTAPRODAJE"}, {"DATUMDOKUMENTA"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("RACUNI:PARTNERKLJUC", " PO PARTNERJU", Kind::Duplicates,
                {{"PARTNER"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"ENOTA"},
                 descending("DATUMDOKUMENTA")}),
        },
        .relations = {
            // Payments keep an invoice from being deleted: a later invoice could take its number
            // and inherit them.
            relation("PLRACFIN", "PLRACFIN:RACUNKLJUC", Mode::None, Mode::Restrict,
                     {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"OZNAKADOKUMENTA", "OZNAKADOKUMENTA"},
                      {"VRSTAPROMETA", "VRSTAPROMETA"}, {"STEVILKADOKUMENTA", "STEVILKARACUNA"}}),
            relation("RACDOB", "RACDOB:ENOTASTEVILKAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"OZNAKADOKUMENTA", "RACOZNAKADOKUMENTA"},
                      {"VRSTAPROMETA", "RACVRSTAPROMETA"}, {"STEVILKADOKUMENTA", "RACSTEVILKADOKUMENTA"}}),
            relation("RACPROME", "RACPROME:STEVILKAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"OZNAKADOKUMENTA", "OZNAKADOKUMENTA"},
                      {"VRSTAPROMETA", "VRSTAPROMETA"}, {"STEVILKADOKUMENTA", "STEVILKADOKUMENTA"}}),
        },
        .rules = {
            rule("STATUSPARTNERJA", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)",
                 "'Da','Ne','Pavšal'"),
            rule("NACINPLACILA", {"B", "G", "D"}, "B - brezgotov., G - gotovinsko, D - dobropis",
                 "'Brezgotovinsko','Gotovinsko','Dobropis'"),
            rule("NACINDODELJEVANJASTEVILK", {"C", "B"}, "C - centralno;  ali B -  po elektronski napravi;",
                 "'Centralno','Po elek. napravi'"),
        },
        .initials = {
            constant("STATUSPARTNERJA", "D"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"NACINPLACILA", "KRAJOPRAVLJENESTORITVE", "ZOI", "EOR"},
    };
}

// An invoice line is the invoice's four-field identity plus POSTAVKADOKUMENTA. Deleting an invoice
// cascades to its lines, and the relation below carries the deletion on to SNSTEV. The fields
// beginning with VHOD hold the identity of the source line, except that VRSTAPRODAJE has no such
// twin and serves both sides. DATUMDOKUMENTA and ENOTA repeat values that RACUNI also has fields
// for, which lets ARTIKELDATUM and ARTIKELKLJUC sort lines without reading the invoice; a change
// to either on the invoice has to be written here too, as the relation joins just the four
// identity fields.
FileDef racpromeFile()
{
    return {
        .label = "RACPROME",
        .prefix = "RACPROME",
        .defaultName = "RACPROME.TPS",
        .nameVariable = "Glo:RACPROME",
        .version = 13,
        .recordLength = 309,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("POSTAVKADOKUMENTA"),
            u16("ENOTA"),
            text("EAN", 13),
            text("NAZIV", 180),
            dec("KOLICINA", 9, 3),
            text("NAZIVEM", 20),
            dec("NABAVNACENA", 13, 6),
            dec("NABCENASTROSKI", 11, 2),
            dec("PRODAJNACENABREZDDV", 13, 6),
            dec("PRODAJNACENAZDDV", 13, 6),
            dec("ZNESEKDDVOBR", 13, 4),
            u16("SIFRADDV"),
            dec("STOPNJADDV", 9, 2),
            dec("STOPNJADDVOBR", 7, 2),
            dec("POPUSTIRABATI", 9, 2),
            text("VHODOZNAKADOKUMENTA", 1),
            u16("VHODVRSTAPROMETA"),
            i32("VHODSTEVILKADOKUMENTA"),
            u16("VHODPOSTAVKADOKUMENTA"),
            u16("VHODENOTA"),
            text("STATUS", 1),
            dec("RAZKNJIZKOLICNABAVE", 9, 2),
            date("DATUMDOKUMENTA"),
            text("BLAGOALISTORITEV", 1),
            dec("CENAMPTUJA", 13, 4),
        },
        .keys = {
            key("RACPROME:STEVILKAKLJUC", " PO ŠTEVILKI DOKUMENTA", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"POSTAVKADOKUMENTA"}}, 5),
            key("RACPROME:STEVILKANAZIVKLJUC", "RACPROME:StevilkaNazivKljuc", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}, {"NAZIV"}}),
            key("RACPROME:DAVEKKLJUC", " PO DAVČNI STOPNJI", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"SIFRADDV"},
                 {"STEVILKADOKUMENTA"}}),
            key("RACPROME:ARTIKELKLJUC", " PO ŠIFRI IZDELKA", Kind::Duplicates,
                {{"EAN"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("RACPROME:DAVEKIZDELEKKLJUC", " PO DAVČNI STOPNJI IN IZDELKU", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}, {"ENOTA"},
                 {"SIFRADDV"}, {"EAN"}}),
            // One invoice line per delivery-note line; lines typed by hand hold a zero
            // source number.
            uniqueUnlessZero(key("RACPROME:VHODNIDOKUMENTKLJUC", " PO VHODNEM DOKUMENTU", Kind::Unique,
                                 {{"VHODENOTA"}, {"VRSTAPRODAJE"}, {"VHODOZNAKADOKUMENTA"},
                                  {"VHODVRSTAPROMETA"}, {"VHODSTEVILKADOKUMENTA"},
                                  {"VHODPOSTAVKADOKUMENTA"}}),
                             "VHODSTEVILKADOKUMENTA"),
            key("RACPROME:ARTIKELDATUM", " PO IZDELKU IN DATUMU", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"EAN"}, {"DATUMDOKUMENTA"}}),
        },
        .relations = {
            // The serial numbers belong to the document and product, shared by every line of
            // that product.
            sharedChildren(relation("SNSTEV", "SNSTEV:DOKUMENTKLJUC", Mode::Cascade, Mode::Cascade,
                                    {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"OZNAKADOKUMENTA", "OZNAKADOKUMENTA"},
                                     {"VRSTAPROMETA", "VRSTAPROMETA"}, {"STEVILKADOKUMENTA", "STEVILKADOKUMENTA"},
                                     {"ENOTA", "ENOTA"}, {"EAN", "EAN"}})),
        },
        .rules = {
            rule("BLAGOALISTORITEV", {"B", "S"}, "Blago ali storitev ( S-storitev / prazno ali B - blago )",
                 "'Blago','Storitev'"),
        },
        .initials = {
            constant("SIFRADDV", "1"),
        },
    };
}

// Links an invoice to a delivery note, so it holds two document identities side by side. The names
// beginning with RAC belong to the invoice, and the plain OZNAKADOKUMENTA, VRSTAPROMETA and
// STEVILKADOKUMENTA to the delivery note. Matching this table to RACUNI by equal field names would
// join the wrong document; the relation in racuniFile spells out the pairs. VRSTAPRODAJE is stored
// once and counts for both.
FileDef racdobFile()
{
    // ENOTASTEVILKAKLJUC has no ENOTA in it here, unlike the key of that name in RACUNI. Its first
    // four fields are those the RACUNI relation joins on, so their order must stay. Invoice 120
    // may link notes 7 and 8, but not note 7 twice. The second key goes the other way, from a note
    // to its invoices.
    return {
        .label = "RACDOB",
        .prefix = "RACDOB",
        .defaultName = "RACDOB.TPS",
        .nameVariable = "Glo:RACDOB",
        .version = 6,
        .recordLength = 21,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("RACOZNAKADOKUMENTA", 1),
            u16("RACVRSTAPROMETA"),
            i32("RACSTEVILKADOKUMENTA"),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            i32("DATUMDOKUMENTA"),
        },
        .keys = {
            key("RACDOB:ENOTASTEVILKAKLJUC", "  PO ŠTEVILKI RAČUNA", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"RACOZNAKADOKUMENTA"}, {"RACVRSTAPROMETA"}, {"RACSTEVILKADOKUMENTA"},
                 {"STEVILKADOKUMENTA"}}),
            key("RACDOB:ENOTASTEVILKAIZDAJAKLJUC", " PO ŠTEVILKI IZDAJE", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"}}),
        },
    };
}

// Records the copies of a document, numbered by STEVILKA within STEVILKADOKUMENTA: 120/1 and 120/2
// can both exist, a second 120/1 is refused. ID identifies the row itself and is independent of
// that numbering.
FileDef rackopFile()
{
    // OPOMBA counts with its full 256 bytes, and the other fields with 18, which gives 274. No
    // version is set, so the default of FileDef applies.
    return {
        .label = "RACKOP",
        .prefix = "RACKOP",
        .defaultName = "RACKOP.TPS",
        .nameVariable = "Glo:RACKOP",
        .recordLength = 274,
        .fields = {
            u32("ID"),
            i32("STEVILKADOKUMENTA"),
            u16("STEVILKA"),
            i32("DATUM"),
            i32("URA"),
            ztext("OPOMBA", 256),
        },
        .keys = {
            key("RACKOP:IDKLJUC", "PO ID računa", Kind::Primary, {{"ID"}}, 1),
            key("RACKOP:RACUNKLJUC", "PO ŠTEVILKI RAČUNA", Kind::Unique,
                {{"STEVILKADOKUMENTA"}, {"STEVILKA"}}),
        },
    };
}

// Payments of an invoice, with the invoice's date and amount copied into each row. There is no
// primary or unique key: part payments may share invoice, day and even amount, so code that
// changes one payment can't find it again by key values alone. The first four fields of RACUNKLJUC
// serve the relation from RACUNI, whose Restrict mode looks for payments through this key.
FileDef plracfinFile()
{
    // With ENOTA first, OBDOBJEKLJUC gives a continuous range of dates just within one unit; a
    // report over several units has to read a range for each. The two dec 13 amounts take 7 bytes
    // each in the 39.
    return {
        .label = "PLRACFIN",
        .prefix = "PLRACFIN",
        .defaultName = "PLRACFIN.TPS",
        .nameVariable = "Glo:PLRACFIN",
        .version = 5,
        .recordLength = 39,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKARACUNA"),
            i32("DATUMRACUNA"),
            dec("ZNESEKRACUNA", 13, 2),
            u16("ENOTA"),
            date("DATUMPLACILA"),
            u16("REFERENT"),
            text("NACINPLACILA", 1),
            dec("ZNESEKPLACILA", 13, 2),
            date("DATUMKNJIZENJA"),
        },
        .keys = {
            key("PLRACFIN:VRSTAPLACILAKLJUC", " PO VRSTI PLAČILA", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"NACINPLACILA"},
                 {"STEVILKARACUNA"}, {"DATUMPLACILA"}}),
            key("PLRACFIN:RACUNKLJUC", "PO ŠTEV. RAČUNA", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKARACUNA"},
                 {"DATUMPLACILA"}}),
            key("PLRACFIN:OBDOBJEKLJUC", " PO OBDOBJU", Kind::Duplicates,
                {{"ENOTA"}, {"DATUMPLACILA"}, {"STEVILKARACUNA"}, {"DATUMRACUNA"}}),
        },
        .rules = {
            rule("NACINPLACILA", {"B", "G", "D"}, "Način plačila računa",
                 "'Brezgotovinsko','Gotovina','Dobropis'"),
        },
        .initials = {
            constant("VRSTAPRODAJE", "M"),
        },
    };
}

// A second payment layout, close to PLRACFIN but not interchangeable with it. The invoice number
// is called STEVILKADOKUMENTA here and STEVILKARACUNA there, and the invoice's date and amount and
// DATUMKNJIZENJA are missing. Key names start with PLA, the prefix, and not with the label. The
// relations in racuniFile don't name this table, so the block on deleting a paid invoice rests on
// PLRACFIN.
FileDef placracFile()
{
    // OBDOBJEKLJUC starts with the date, so one range covers all units for a period, the reverse
    // of the key of that name in PLRACFIN. RACUNKLJUC orders payments of one invoice by
    // NACINPLACILA, not by date. Unlike PLRACFIN, NACINPLACILA has no rule here.
    return {
        .label = "PLACRAC",
        .prefix = "PLA",
        .defaultName = "PLACRAC.TPS",
        .nameVariable = "Glo:PLACRAC",
        .version = 2,
        .recordLength = 24,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            date("DATUMPLACILA"),
            u16("REFERENT"),
            text("NACINPLACILA", 1),
            dec("ZNESEKPLACILA", 13, 2),
        },
        .keys = {
            key("PLA:VRSTAPLACILAKLJUC", " PO VRSTI PLAČILA", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"NACINPLACILA"},
                 {"STEVILKADOKUMENTA"}, {"DATUMPLACILA"}}),
            key("PLA:RACUNKLJUC", "PO ŠTEV. RAČUNA", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"NACINPLACILA"}}),
            key("PLA:TRGOVECKLJUC", " PO PRODAJALCU", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"REFERENT"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"DATUMPLACILA"}}),
            key("PLA:OBDOBJEKLJUC", " PO OBDOBJU", Kind::Duplicates,
                {{"DATUMPLACILA"}, {"ENOTA"}, {"REFERENT"}}),
        },
        .initials = {
            constant("VRSTAPRODAJE", "M"),
        },
    };
}

}  // namespace

// Tables refer to each other by label, as RACUNI does to RACPROME, so renaming a label means
// changing the relations that name it, including those in other groups: SFPARTN points at RACUNI.
std::vector<FileDef> invoiceFiles()
{
    return {
        racuniFile(),
        racpromeFile(),
        racdobFile(),
        rackopFile(),
        plracfinFile(),
        placracFile(),
    };
}

}  // namespace dictionary
