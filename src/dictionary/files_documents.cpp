// Generated from the file tables once, then kept by hand: edit freely.
// Document headers and lines, their aliases and transfer copies.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

// Defines the document header and the document line, then derives from each an alias and a
// transfer copy. The derived builders call dokumentFile or dokpromeFile, pass the result to
// copyLayout with new key names, and then set what differs. A change to a source layout therefore
// has to be weighed for its derived files too, and their lists of key names must be kept in step
// by hand. Header and lines are joined by the five fields of the header's primary key.
// documentFiles hands all the definitions to the dictionary.
FileDef dokumentFile()
{
    // A document number is unique only together with VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA and
    // VRSTAPROMETA: units 1 and 2 can both have a document 15 of the same kind. DATUMKLJUC holds
    // all these fields plus the date, so although unique it refuses nothing that the primary key
    // accepts. PARTNERKLJUC ends with the date descending, which puts the newest document first
    // within one partner, kind and unit. ID is a second identity of the record, and the relation
    // to DOKKOP goes through it.
    return {
        .label = "DOKUMENT",
        .prefix = "DOK",
        .defaultName = "DOKUMENT.TPS",
        .nameVariable = "Glo:DOKUMENT",
        .version = 26,
        .recordLength = 1049,
        .fields = {
            u32("ID"),
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            i32("DATUMDOKUMENTA"),
            i32("URADOKUMENTA"),
            u16("REFERENT"),
            text("DAVCNASTEVPRODAJALCA", 8),
            text("NACINDODELJEVANJASTEVILK", 20),
            text("OZNAKAPOSLOVNIPROSTOR", 10),
            text("OZNAKANAPRAVE", 10),
            text("RSOZNAKAPOSLOVNIPROSTOR", 10),
            text("RSOZNAKANAPRAVE", 10),
            i32("RSRACUNSTEVILKA"),
            i32("RSDATUMIZDELAVE"),
            i32("RSURAIZDELAVERACUNA"),
            i32("VKDATUMIZDAJE"),
            i32("VKRACUNSTEVILKA"),
            text("VKSTEVILKASETA", 2),
            text("VKSERIJSKASTEVILKA", 12),
            text("VKOZNAKAPOSLOVNEGAPROSTORA", 10),
            text("ZOI", 32),
            text("EOR", 36),
            i32("EORDATUM"),
            i32("EORURA"),
            u32("STEVKOPIJA"),
            u32("PARTNER"),
            text("STATUSPARTNERJA", 1),
            text("KRAJOPRAVLJENESTORITVE", 60),
            text("STEVILKADOBAVNICE", 20),
            date("DATUMDOBAVNICE"),
            text("STEVILKAPREJETEGARACUNA", 20),
            date("DATUMPREJETEGARACUNA"),
            date("DATUMVALUTEPREJETEGARACUNA"),
            date("DATUMSTORITVE"),
            text("PREVZEL", 20),
            text("IZDAL", 20),
            dec("POPUSTZNESEK", 9, 2),
            dec("POPUSTODSTOTEK", 5, 2),
            dec("STROSKI1", 13, 2),
            dec("STROSKI2", 13, 2),
            dec("STROSKI3", 13, 2),
            text("POJASNILASTROSKOV", 80),
            text("OPOMBEDOKUMENTA1", 140),
            text("OPOMBEDOKUMENTA2", 140),
            text("OPOMBEDOKUMENTA3", 140),
            text("STATUS", 1),
            u16("PRENOSNARACUN"),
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
            i32("STEVILKADN"),
            text("LETONALOGA", 4),
            i16("STROSKOVNOMESTOSIFRA"),
            i32("URAZAPISA"),
        },
        .keys = {
            key("DOK:IDKLJUC", "PO ID zapisa", Kind::Unique, {{"ID"}}, 1),
            key("DOK:ENOTASTEVILKAKLJUC", " PO ENOTI, VP IN ŠTEVILKI DOKUMENTA", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}, 5),
            key("DOK:ENOTADATUMKLJUC", "Po skladišču in datumu", Kind::Duplicates,
                {{"ENOTA"}, {"DATUMDOKUMENTA"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("DOK:DATUMKLJUC", " PO DATUMU", Kind::Unique,
                {{"VRSTAPRODAJE"}, {"DATUMDOKUMENTA"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("DOK:PARTNERKLJUC", " PO PARTNERJU", Kind::Duplicates,
                {{"PARTNER"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"ENOTA"},
                 descending("DATUMDOKUMENTA")}),
            key("DOK:DELNALOGKLJUC", "Po delovnih nalogih.", Kind::Duplicates,
                {{"LETONALOGA"}, {"STEVILKADN"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("DOK:VRSTAPROMETADATUMKLJUC", "Ključ po datumu dokumenta in vrsti prometa.", Kind::Duplicates,
                {{"VRSTAPROMETA"}, {"DATUMDOKUMENTA"}}),
        },
        .relations = {
            relation("DOKKOP", "DOKKOP:IDKLJUC", Mode::Restrict, Mode::Restrict, {{"ID", "ID"}}),
            relation("DOKPROME", "DOKPROME:ENOTASTEVILKAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"VRSTAPRODAJE", "VRSTAPRODAJE"}, {"ENOTA", "ENOTA"},
                      {"OZNAKADOKUMENTA", "OZNAKADOKUMENTA"}, {"VRSTAPROMETA", "VRSTAPROMETA"},
                      {"STEVILKADOKUMENTA", "STEVILKADOKUMENTA"}}),
        },
        .rules = {
            rule("NACINDODELJEVANJASTEVILK", {"C", "B"}, "C - centralno;  ali B -  po elektronski napravi;",
                 "'Centralno','Po elek. napravi'"),
            rule("STATUSPARTNERJA", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)",
                 "'Da','Ne','Pavšal'"),
        },
        .initials = {
            constant("STATUSPARTNERJA", "D"),
            currentYear("LETONALOGA"),
        },
        // The document lists and the receipt picker sort these on a click of their heading.
        .orderedTexts = {"STEVILKADOBAVNICE", "STEVILKAPREJETEGARACUNA", "PREVZEL", "IZDAL", "OPOMBEDOKUMENTA1",
                         "OPOMBEDOKUMENTA2", "OPOMBEDOKUMENTA3", "STATUS", "STATUSPARTNERJA"},
    };
}

// The primary key opens with the same five fields as the header's and adds POSTAVKADOKUMENTA, so
// the lines of a document lie together in the order of their positions. DATUMDOKUMENTA repeats the
// header's date, which lets ARTIKELDATUM order the lines by date without reading the header. The
// header's relation pairs only the five key fields, so it does not carry a changed date over to
// the lines.
FileDef dokpromeFile()
{
    return {
        .label = "DOKPROME",
        .prefix = "DOKPROME",
        .defaultName = "DOKPROME.TPS",
        .nameVariable = "Glo:DOKPROME",
        .version = 35,
        .recordLength = 199,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            i32("STEVILKADOKUMENTA"),
            u16("ENOTA"),
            u16("POSTAVKADOKUMENTA"),
            text("EAN", 13),
            text("NAZIV", 60),
            dec("KOLICINA", 9, 3),
            text("NAZIVEM", 20),
            dec("NABAVNACENA", 13, 6),
            dec("NABCENASTROSKI", 11, 2),
            dec("PRODAJNACENABREZDDV", 13, 6),
            dec("PRODAJNACENAZDDV", 13, 6),
            u16("SIFRADDV"),
            dec("STOPNJADDV", 9, 2),
            dec("STOPNJADDVOBR", 7, 2),
            dec("ZNESEKDDVOBR", 13, 4),
            dec("POPUSTIRABATI", 9, 2),
            u16("STATUSRAZKNJ"),
            dec("RAZKNJIZKOLICNABAVE", 9, 2),
            u16("ZAKLJUCENANABAVA"),
            i32("DATUMDOKUMENTA"),
            text("PROMETNAZALOGO", 1),
            i16("PRENOSNADRUGDOKUMENT"),
            text("BLAGOALISTORITEV", 1),
            dec("CENAMPTUJA", 13, 4),
            u16("LASTNAPORABA"),
            i32("STEVILKADELOVNEGANALOGA"),
            text("LETODELOVNEGANALOGA", 4),
            i32("URAZAPISA"),
            // How the stock posting costed the line (stock::postingMark); 0: posted before it was kept.
            u8("NACINKNJIZENJA"),
        },
        .keys = {
            key("DOKPROME:ENOTASTEVILKAKLJUC", " PO ENOTI, VP IN ŠTEVILKI DOKUMENTA", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"POSTAVKADOKUMENTA"}}, 6),
            key("DOKPROME:ENOTADOKUMENTPOSTAVKAKLJUC", "Po enoti in stevilki dokumenta in postavki.", Kind::Duplicates,
                {{"ENOTA"}, {"STEVILKADOKUMENTA"}, {"POSTAVKADOKUMENTA"}}),
            key("DOKPROME:ENOTADOKUMENTDELOVNINALOGKLJUC", "Ključ po enoti dokumentu in delovnem nalogu.", Kind::Duplicates,
                {{"ENOTA"}, {"STEVILKADOKUMENTA"}, {"LETODELOVNEGANALOGA"}, {"STEVILKADELOVNEGANALOGA"}}),
            key("DOKPROME:DAVEKKLJUC", " PO DAVČNI STOPNJI", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"SIFRADDV"},
                 {"STEVILKADOKUMENTA"}}),
            key("DOKPROME:ARTIKELKLJUC", " PO ŠIFRI IZDELKA", Kind::Duplicates,
                {{"EAN"}, {"ENOTA"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"},
                 {"STEVILKADOKUMENTA"}}),
            key("DOKPROME:DAVEKIZDELEKKLJUC", " PO DAVČNI STOPNJI IN IZDELKU", Kind::Duplicates,
                {{"VRSTAPRODAJE"}, {"ENOTA"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}, {"STEVILKADOKUMENTA"},
                 {"SIFRADDV"}, {"POSTAVKADOKUMENTA"}}),
            key("DOKPROME:ARTIKELDATUM", " PO IZDELKU IN DATUMU", Kind::Duplicates,
                {{"ENOTA"}, {"EAN"}, {"DATUMDOKUMENTA"}, {"VRSTAPROMETA"}}),
            key("DOKPROME:ZAKLJUCNABAVAKLJUC", "Po oznaki zaključka nabave", Kind::Duplicates,
                {{"ENOTA"}, {"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"ZAKLJUCENANABAVA"}, {"DATUMDOKUMENTA"},
                 {"STEVILKADOKUMENTA"}}),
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
            constant("PRENOSNADRUGDOKUMENT", "0"),
            constant("LASTNAPORABA", "0"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"NAZIV", "NAZIVEM"},
    };
}

namespace {


// The aliases: a second record buffer over the same files, under their own prefix. Their
// name variable, priming, validation and numbering are those of the file they view.
FileDef adokumentFile()
{
    // One name for each of the seven keys of dokumentFile, in the order they are listed there. A
    // key added or moved there needs the same change here and in wdokFile, or the names no longer
    // fit their keys.
    FileDef def = copyLayout(dokumentFile(), {
        "ADOKUMENT:IDKLJUC",
        "ADOKUMENT:ENOTASTEVILKAKLJUC",
        "ADOKUMENT:ENOTADATUMKLJUC",
        "ADOKUMENT:DATUMKLJUC",
        "ADOKUMENT:PARTNERKLJUC",
        "ADOKUMENT:DELNALOGKLJUC",
        "ADOKUMENT:VRSTAPROMETADATUMKLJUC",
    });
    // findFile goes by this label, so it must differ from that of every other definition.
    def.label = "ADOKUMENT";
    // The same word that stands before the colon in the key names above.
    def.prefix = "ADOKUMENT";
    // Makes findByNameVariable and nameVariables pass over this definition, so Glo:DOKUMENT leads
    // to DOKUMENT itself.
    def.aliasOf = "DOKUMENT";
    return def;
}

FileDef adokpromeFile()
{
    // Eight names for the eight keys of dokpromeFile, again in their order there. ARTIKELDATUM
    // lacks the ending KLJUC in the source too, so it is spelt without it here.
    FileDef def = copyLayout(dokpromeFile(), {
        "ADOKPROME:ENOTASTEVILKAKLJUC",
        "ADOKPROME:ENOTADOKUMENTPOSTAVKAKLJUC",
        "ADOKPROME:ENOTADOKUMENTDELOVNINALOGKLJUC",
        "ADOKPROME:DAVEKKLJUC",
        "ADOKPROME:ARTIKELKLJUC",
        "ADOKPROME:DAVEKIZDELEKKLJUC",
        "ADOKPROME:ARTIKELDATUM",
        "ADOKPROME:ZAKLJUCNABAVAKLJUC",
    });
    def.label = "ADOKPROME";
    def.prefix = "ADOKPROME";
    // Without this, Glo:DOKPROME would lead to ADOKPROME, which comes first by label, and
    // nameVariables would give the key twice.
    def.aliasOf = "DOKPROME";
    return def;
}

// The transfer copies carry documents between warehouses and branches in files of their own.
FileDef wdokFile()
{
    // Kept in a variable because it is needed twice: for the layout, and below for the rules and
    // initials.
    const FileDef base = dokumentFile();
    FileDef def = copyLayout(base, {
        "WDOK:IDKLJUC",
        "WDOK:ENOTASTEVILKAKLJUC",
        "WDOK:ENOTADATUMKLJUC",
        "WDOK:DATUMKLJUC",
        "WDOK:PARTNERKLJUC",
        "WDOK:DELNALOGKLJUC",
        "WDOK:VRSTAPROMETADATUMKLJUC",
    });
    def.label = "WDOK";
    def.prefix = "WDOK";
    def.orderedTexts.clear();  // no list shows the transfer copies
    def.defaultName = "WDOK.TPS";
    // With a variable of its own and no aliasOf set, this is a separate file to the lookups:
    // Glo:WDOK finds it, and nameVariables lists it beside Glo:DOKUMENT.
    def.nameVariable = "Glo:WDOK";
    // The copy has its own version number, not the 26 of DOKUMENT.
    def.version = 2;
    def.rules = base.rules;
    // A new transfer header thus starts like a document, with STATUSPARTNERJA D and the current
    // year in LETONALOGA.
    def.initials = base.initials;
    return def;
}

FileDef wdokpromeFile()
{
    const FileDef base = dokpromeFile();
    // The names follow the key order of dokpromeFile, as in adokpromeFile; both lists have to
    // change together with that source.
    FileDef def = copyLayout(base, {
        "WDOKPROME:ENOTASTEVILKAKLJUC",
        "WDOKPROME:ENOTADOKUMENTPOSTAVKAKLJUC",
        "WDOKPROME:ENOTADOKUMENTDELOVNINALOGKLJUC",
        "WDOKPROME:DAVEKKLJUC",
        "WDOKPROME:ARTIKELKLJUC",
        "WDOKPROME:DAVEKIZDELEKKLJUC",
        "WDOKPROME:ARTIKELDATUM",
        "WDOKPROME:ZAKLJUCNABAVAKLJUC",
    });
    def.label = "WDOKPROME";
    def.prefix = "WDOKPROME";
    def.orderedTexts.clear();  // no list shows the transfer copies
    def.defaultName = "WDOKPROME.TPS";
    // The lookup compares whole keys, lengths included, so Glo:WDOK does not match this one
    // although it begins the same.
    def.nameVariable = "Glo:WDOKPROME";
    def.version = 2;
    // Keeps BLAGOALISTORITEV under the same B and S as in the original lines.
    def.rules = base.rules;
    // New transfer lines start with SIFRADDV 1 and with 0 in PRENOSNADRUGDOKUMENT and
    // LASTNAPORABA.
    def.initials = base.initials;
    return def;
}

}  // namespace

// The sources are built anew for each derived file, so dokumentFile runs three times in one call.
// The cost arises once, since files() keeps the finished vector.
std::vector<FileDef> documentFiles()
{
    return {
        dokumentFile(),
        dokpromeFile(),
        adokumentFile(),
        adokpromeFile(),
        wdokFile(),
        wdokpromeFile(),
    };
}

}  // namespace dictionary
