// Generated from the file tables once, then kept by hand: edit freely.
// Code lists.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// Builds one definition for each code list: its fields, the keys that order and bind its records
// and, where needed, relations, input rules and starting values. Every builder returns a fresh
// value and touches no shared state; codeListFiles collects the results for the dictionary. Keys,
// rules, initials and orderedTexts refer to fields by name, so a renamed field must be changed in
// all of them. recordLength is the sum of the field widths and must follow each change of the
// field list.
FileDef sfvrpromFile()
{
    // The values and the display texts of a rule pair up by position: in OZNAKADOKUMENTA the third
    // value, F, goes with the third text, Račun. A value added to one needs its text at the same
    // place in the other. The widths give the record length: 1 + 1 + 2 + 40 + 40 + 2 + 1 + 2 + 1 +
    // 2 = 92.
    return {
        .label = "SFVRPROM",
        .prefix = "SFVRPROM",
        .defaultName = "SFVRPROM.TPS",
        .nameVariable = "Glo:SFVRPROM",
        .version = 8,
        .recordLength = 92,
        .fields = {
            text("VRSTAPRODAJE", 1),
            text("OZNAKADOKUMENTA", 1),
            u16("VRSTAPROMETA"),
            text("OPISPROMETA", 40),
            text("NAZIVDOKUMENTA", 40),
            u16("SIFRAOPOMBDOKUMENTA"),
            text("PROMETNAZALOGO", 1),
            i16("ZAPECENO"),
            u8("NEPOKAZI"),
            u16("LASTNAPORABA"),
        },
        .keys = {
            key("SFVRPROM:PRIMARYKEY", "SFVRPROM:PrimaryKey", Kind::Primary,
                {{"VRSTAPRODAJE"}, {"OZNAKADOKUMENTA"}, {"VRSTAPROMETA"}}, 3),
            uniqueUnlessZero(key("SFVRPROM:OPISPROMETAKLJUC", " PO OPISU VRSTE PROMETA", Kind::Unique,
                                 {{"VRSTAPRODAJE"}, {"OPISPROMETA"}}),
                             "OPISPROMETA"),
        },
        .rules = {
            rule("VRSTAPRODAJE", {"M", "V"}, "Prodaja na drobno ali prodaja na debelo (M / V)",
                 "'  Prodaja na DROBNO','  Prodaja na DEBELO'"),
            rule("OZNAKADOKUMENTA", {"N", "I", "F", "P", "A", "L", "K", "R", "O"},
                 "Oznaka dokumenta ( Nabava, Izdaja, Račun, Predračun - ponudba,Račun za predplačilo, NaročiLo, Konsignacija, Rezervacija,Ostalo )",
                 "' Nabava',' Izdaja',' Račun',' Predračun-ponudba',' Račun za predplačilo',' Naročilo',' Konsignacija','  Rezervacija',' Ostalo'"),
            rule("PROMETNAZALOGO", {"+", "-", "0"}, "Ali vrsta prometa povečuje ali zmanjšuje zalogo",
                 "'Povečuje zalogo','Zmanjšuje zalogo','Ne vpliva'"),
        },
        .initials = {
            constant("VRSTAPRODAJE", "M"),
            constant("ZAPECENO", "0"),
            constant("LASTNAPORABA", "0"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"NAZIVDOKUMENTA", "PROMETNAZALOGO"},
    };
}

// Parent of the stock records in ZALOGA, matched by ENOTA. The two modes of the relation differ,
// so their order in the call matters, unlike in SFGRUPE, where both are the same.
FileDef sfenoteFile()
{
    // ENOTA identifies the record from the start, while NAZIV has to be unique only once it is
    // filled in. The starting value of TIP must be one that its rule allows; M is.
    return {
        .label = "SFENOTE",
        .prefix = "SFENOTE",
        .defaultName = "SFENOTE.TPS",
        .nameVariable = "Glo:SFENOTE",
        .version = 6,
        .recordLength = 301,
        .fields = {
            u16("ENOTA"),
            text("NAZIV", 60),
            text("TIP", 1),
            text("NASLOVENOTE", 40),
            text("KRAJENOTE", 40),
            text("POSTNASTEVILKA", 20),
            text("VODJAPE", 40),
            text("TELEFON", 20),
            text("TELEFAX", 20),
            text("E_MAIL", 30),
            date("PROMETZAKLJUCENDODATUMA"),
            date("DATUMDOVOLJENEMESOBDELAVE"),
            text("MESECZAKLJUCILOPERATER", 20),
        },
        .keys = {
            // A new record is added blank when primed (its number reserved): blank names
            // bind nobody, so two stations can add at once.
            uniqueUnlessZero(key("SFENOTE:NAZIVKLJUC", " PO NAZIVU", Kind::Unique, {{"NAZIV"}}), "NAZIV"),
            key("SFENOTE:ENOTAKLJUC", " PO ŠIFRI", Kind::Primary, {{"ENOTA"}}, 1),
        },
        .relations = {
            relation("ZALOGA", "ZALOGA:ENOTAKLJUC", Mode::Cascade, Mode::Restrict, {{"ENOTA", "ENOTA"}}),
        },
        .rules = {
            rule("TIP", {"M", "V", "R", "K"},
                 "Vrsta skladišča (Maloprodajno,Veleprodajno, Repro material, Konsignacija)",
                 "'Maloprodajno','Veleprodajno','Repro material','Konsignacija'"),
        },
        .initials = {
            constant("TIP", "M"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"TIP"},
    };
}

// Ties a unit to a partner, one to one, because each of the two keys is unique on a single field.
// With ENOTA 3 tied to SIFRA 120, neither 3 nor 120 can stand in a second record.
FileDef sfenparFile()
{
    // No key is primary here, so either unique key identifies a record. SIFRA is 32 bits wide, as
    // PARTNER is in the document header; the record is 2 + 4 = 6 bytes.
    return {
        .label = "SFENPAR",
        .prefix = "SFENPAR",
        .defaultName = "SFENPAR.TPS",
        .nameVariable = "Glo:SFENPAR",
        .recordLength = 6,
        .fields = {
            u16("ENOTA"),
            u32("SIFRA"),
        },
        .keys = {
            key("SFENPAR:ENOTAKLJUC", " PO ŠIFRI", Kind::Unique, {{"ENOTA"}}),
            key("SFENPAR:PARTNERKLJUC", "PO PARTNERJU", Kind::Unique, {{"SIFRA"}}),
        },
    };
}

// Tax rates by code. Document lines hold the code in a SIFRADDV of the same type and also start
// with 1, so a new line points at the record with code 1 until another is chosen.
FileDef sfddvFile()
{
    // The two KONTO keys allow duplicates, so several rates can share one account; SIFRADDV as the
    // second part then orders them. Decimals are packed two digits to a byte with half a byte for
    // the sign: 7 digits take 4 bytes and 11 take 6, so the length is 2 + 4 + 4 + 6 + 34 + 4 + 4 =
    // 58.
    return {
        .label = "SFDDV",
        .prefix = "SFDDV",
        .defaultName = "SFDDV.TPS",
        .nameVariable = "glo:SFDDV",
        .version = 2,
        .recordLength = 58,
        .fields = {
            u16("SIFRADDV"),
            dec("STOPNJADDV", 7, 2),
            dec("STOPNJADDVOBR", 7, 2),
            dec("PRERACUNANASTOPNJA", 11, 4),
            text("VPLACILNIRACUN", 34),
            u32("KONTOVHODNEGADAVKA"),
            u32("KONTOIZHODNEGADAVKA"),
        },
        .keys = {
            key("SFDDV:SIFRADDVKLJUC", "PO ŠIFRI", Kind::Primary, {{"SIFRADDV"}}, 1),
            key("SFDDV:KONTOVHODNIKLJUC", "SFDDV:KontoVhodniKljuc", Kind::Duplicates,
                {{"KONTOVHODNEGADAVKA"}, {"SIFRADDV"}}),
            key("SFDDV:KONTOIZHODNIKLJUC", "SFDDV:KontoIzhodniKljuc", Kind::Duplicates,
                {{"KONTOIZHODNEGADAVKA"}, {"SIFRADDV"}}),
        },
        .initials = {
            constant("SIFRADDV", "1"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"VPLACILNIRACUN"},
    };
}

// Document lines store NAZIVEM itself, in the same 20 characters, and not SIFRAEM. No relation is
// declared, so this definition does not carry a changed name over to existing lines.
FileDef sfemFile()
{
    // uniqueUnlessZero is told the field separately from the key, so a change of the key's field
    // has to be made in both places.
    return {
        .label = "SFEM",
        .prefix = "SFEM",
        .defaultName = "SFEM.TPS",
        .nameVariable = "GLO:SFEM",
        .version = 1,
        .recordLength = 22,
        .fields = {
            u16("SIFRAEM"),
            text("NAZIVEM", 20),
        },
        .keys = {
            uniqueUnlessZero(key("SFEM:NAZIVKLJUC", " PO NAZIVU", Kind::Unique, {{"NAZIVEM"}}), "NAZIVEM"),
            key("SFEM:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRAEM"}}, 1),
        },
    };
}

// Parent of the subgroups in SFPODGRU. Both modes cascade, so what happens to the SIFRA of a group
// carries over to its subgroups instead of being refused.
FileDef sfgrupeFile()
{
    // The relation goes through SFPODGRU:SKUPINAKLJUC, which begins with SIFRA, so the subgroups
    // of one group lie side by side in that key. SIFRA has to stay its first part.
    return {
        .label = "SFGRUPE",
        .prefix = "SFGRUPE",
        .defaultName = "SFGRUPE.TPS",
        .nameVariable = "GLO:SFGRUPE",
        .version = 2,
        .recordLength = 32,
        .fields = {
            u16("SIFRA"),
            text("NAZIV", 30),
        },
        .keys = {
            uniqueUnlessZero(key("SFGRUPE:NAZIVKLJUC", " PO NAZIVU", Kind::Unique, {{"NAZIV"}}), "NAZIV"),
            key("SFGRUPE:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRA"}}, 1),
        },
        .relations = {
            relation("SFPODGRU", "SFPODGRU:SKUPINAKLJUC", Mode::Cascade, Mode::Cascade, {{"SIFRA", "SIFRA"}}),
        },
    };
}

// A subgroup is identified by group and number together: (4, 1) and (5, 1) are two records, but
// (4, 1) can exist only once.
FileDef sfpodgruFile()
{
    // NAZIV allows duplicates, unlike in SFGRUPE, so two groups can each have a subgroup of the
    // same name. SIFRA must keep the type it has in SFGRUPE, since the relation matches the two.
    return {
        .label = "SFPODGRU",
        .prefix = "SFPODGRU",
        .defaultName = "SFPODGRU.TPS",
        .nameVariable = "Glo:SFPODGRU",
        .version = 2,
        .recordLength = 34,
        .fields = {
            u16("SIFRA"),
            u16("PODSIFRA"),
            text("NAZIV", 30),
        },
        .keys = {
            key("SFPODGRU:SKUPINAKLJUC", " PO ŠIFRI SKUPINE", Kind::Primary, {{"SIFRA"}, {"PODSIFRA"}}, 2),
            key("SFPODGRU:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"NAZIV"}}),
        },
    };
}

// The code is a text of up to five characters. Both keys are marked case-sensitive, which in this
// group only SFTARIFE shares.
FileDef sfporeklFile()
{
    // The mark lets codes such as a1 and A1 stand side by side as different records. EVRUNIJA and
    // IZVENEU have no rule, so the definition itself sets no limit on their one character.
    return {
        .label = "SFPOREKL",
        .prefix = "SFPOREKL",
        .defaultName = "SFPOREKL.TPS",
        .nameVariable = "Glo:SFPOREKL",
        .version = 1,
        .recordLength = 37,
        .fields = {
            text("SIFRA", 5),
            text("OPIS", 30),
            text("EVRUNIJA", 1),
            text("IZVENEU", 1),
        },
        .keys = {
            caseSensitive(key("SFPOREKL:PO_SIFRI", "SFPOREKL:PO_SIFRI", Kind::Primary, {{"SIFRA"}})),
            caseSensitive(key("SFPOREKL:PO_NAZIVU", "SFPOREKL:PO_NAZIVU", Kind::Duplicates, {{"OPIS"}})),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"EVRUNIJA", "IZVENEU"},
    };
}

// SIFRA is a text, so the codes sort character by character and not by value: 10 comes before 9.
// Leading zeros count as part of the code.
FileDef sftarifeFile()
{
    // Only the code must be unique; the same NAZIV may stand under several codes.
    return {
        .label = "SFTARIFE",
        .prefix = "SFTARIFE",
        .defaultName = "SFTARIFE.TPS",
        .nameVariable = "Glo:SFTARIFE",
        .version = 1,
        .recordLength = 50,
        .fields = {
            text("SIFRA", 20),
            text("NAZIV", 30),
        },
        .keys = {
            caseSensitive(key("SFTARIFE:PO_SIFRI", "SFTARIFE:PO_SIFRI", Kind::Primary, {{"SIFRA"}})),
            caseSensitive(key("SFTARIFE:PO_NAZIVU", "SFTARIFE:PO_NAZIVU", Kind::Duplicates, {{"NAZIV"}})),
        },
    };
}

// NAZIVVALUTE is plainly unique, without the exemption for blank names that SFENOTE and others
// have, so a record should be added with its name already filled in.
FileDef sfvaluteFile()
{
    // OZNAKAVALUTE is in no key, so two records may carry the same mark, and the lists sort by it
    // through orderedTexts. NAZIVVALUTE needs no entry there, as it leads a key.
    return {
        .label = "SFVALUTE",
        .prefix = "SFVALUTE",
        .defaultName = "SFVALUTE.TPS",
        .nameVariable = "GLO:SFVALUTE",
        .version = 1,
        .recordLength = 32,
        .fields = {
            u16("SIFRAVALUTE"),
            text("OZNAKAVALUTE", 3),
            i16("STEVILOENOT"),
            text("NAZIVVALUTE", 25),
        },
        .keys = {
            key("SFVALUTE:NAZIVKLJUC", " PO NAZIVU", Kind::Unique, {{"NAZIVVALUTE"}}),
            key("SFVALUTE:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRAVALUTE"}}),
        },
        .initials = {
            constant("STEVILOENOT", "1"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"OZNAKAVALUTE"},
    };
}

// A cost centre is identified within its BILANCNAENOTA, so (1, 20) and (2, 20) can both exist. The
// document header holds STROSKOVNOMESTOSIFRA alone; a search from there fits STRMKLJUC and may
// meet more than one record.
FileDef sfstrmFile()
{
    // BILANCNAENOTA starts at 1, so a new cost centre falls under unit 1 unless changed. The
    // record is 2 + 2 + 60 + 30 = 94 bytes.
    return {
        .label = "SFSTRM",
        .prefix = "SFSTRM",
        .defaultName = "SFSTRM.TPS",
        .nameVariable = "glo:SFSTRM",
        .version = 2,
        .recordLength = 94,
        .fields = {
            i16("BILANCNAENOTA"),
            i16("STROSKOVNOMESTOSIFRA"),
            text("NAZIVSTROSKOVNEGAMESTA", 60),
            text("ODGOVORNAOSEBAZASTRM", 30),
        },
        .keys = {
            key("SFSTRM:BESTRMKLJUC", "Po firmi - stroškovnem mestu", Kind::Primary,
                {{"BILANCNAENOTA"}, {"STROSKOVNOMESTOSIFRA"}}, 2),
            key("SFSTRM:STRMKLJUC", "SFSTRM:STRMkljuc", Kind::Duplicates, {{"STROSKOVNOMESTOSIFRA"}}),
            key("SFSTRM:NAZIVSTRMKLJUC", "SFSTRM:NazivStrmKljuc", Kind::Duplicates,
                {{"NAZIVSTROSKOVNEGAMESTA"}}),
        },
        .initials = {
            constant("BILANCNAENOTA", "1"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"ODGOVORNAOSEBAZASTRM"},
    };
}

// SPOROCILAKAM decides where notices go: T is the telephone, shown as GSM, and E is electronic
// mail. New records start with T.
FileDef sfprodajFile()
{
    // GSM is a signed 32-bit number, so it keeps no leading zero and holds nothing above
    // 2147483647. IME leads a key of its own and is therefore not among the orderedTexts.
    return {
        .label = "SFPRODAJ",
        .prefix = "SFPRODAJ",
        .defaultName = "SFPRODAJ.TPS",
        .nameVariable = "Glo:Sfprodaj",
        .version = 2,
        .recordLength = 75,
        .fields = {
            u16("SIFRA"),
            text("IME", 30),
            i32("GSM"),
            text("E_NASLOV", 30),
            text("SPOROCILAKAM", 1),
            text("DAVCNASTEV", 8),
        },
        .keys = {
            uniqueUnlessZero(key("SFPRODAJ:IMEKLJUC", " PO IMENU", Kind::Unique, {{"IME"}}), "IME"),
            key("SFPRODAJ:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRA"}}, 1),
        },
        .rules = {
            rule("SPOROCILAKAM", {"T", "E"}, "Kam se pošiljajo obvestila (T- telefon, E - elektronska pošta)",
                 "'GSM','e-pošta'"),
        },
        .initials = {
            constant("SPOROCILAKAM", "T"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"DAVCNASTEV", "E_NASLOV", "SPOROCILAKAM"},
    };
}

// One VRSTAPROMETA can have several remarks: it comes first in the key, so its remarks lie
// together, and SIFRAOPOMBE tells them apart.
FileDef sfopombeFile()
{
    // Each line is 140 characters, as are OPOMBEDOKUMENTA1 to OPOMBEDOKUMENTA3 in the document
    // header, so a line copied there fits uncut. The length is 2 + 2 + 6 * 140 = 844.
    return {
        .label = "SFOPOMBE",
        .prefix = "SFOPOMBE",
        .defaultName = "SFOPOMBE.TPS",
        .nameVariable = "Glo:SFOPOMBE",
        .version = 3,
        .recordLength = 844,
        .fields = {
            u16("VRSTAPROMETA"),
            u16("SIFRAOPOMBE"),
            text("VRSTICA1", 140),
            text("VRSTICA2", 140),
            text("VRSTICA3", 140),
            text("VRSTICA4", 140),
            text("VRSTICA5", 140),
            text("VRSTICA6", 140),
        },
        .keys = {
            key("SFOPOMBE:VRSTAPROMETAKLJUC", " PO VRSTI PROMETA", Kind::Primary,
                {{"VRSTAPROMETA"}, {"SIFRAOPOMBE"}}, 2),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"VRSTICA1", "VRSTICA2", "VRSTICA3", "VRSTICA4", "VRSTICA5", "VRSTICA6"},
    };
}

// A postal number is unique only within its country, so the key takes both: SI 1000 and MK 1000
// are two records.
FileDef sfpttFile()
{
    // POSTNASTEVILKA is a text, which keeps leading zeros and letters. OZNAKADRZAVE has the width
    // of 5 it has in SFDRZAVE; a change of one width calls for the same in the other.
    return {
        .label = "SFPTT",
        .prefix = "SFPTT",
        .defaultName = "SFPTT.TPS",
        .nameVariable = "GLO:SFPTT",
        .version = 4,
        .recordLength = 65,
        .fields = {
            text("OZNAKADRZAVE", 5),
            text("POSTNASTEVILKA", 20),
            text("NAZIVPOSTE", 40),
        },
        .keys = {
            key("SFPTT:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"NAZIVPOSTE"}}),
            key("SFPTT:STEVILKAKLJUC", " PO ŠTEVILKI", Kind::Unique, {{"OZNAKADRZAVE"}, {"POSTNASTEVILKA"}}),
        },
    };
}

// The prefix is shorter than the label, and the key names begin with it in capitals, SFDRZ. Code
// that names a key of this file has to use that form and not SFDRZAVE.
FileDef sfdrzaveFile()
{
    // The mark of a country is unique, its name is not. SFPTT repeats the mark, but no relation is
    // declared, so this definition does not carry a changed mark over to the postal records.
    return {
        .label = "SFDRZAVE",
        .prefix = "SFDrz",
        .defaultName = "SFDRZAVE.TPS",
        .nameVariable = "GLO:SFDRZAVE",
        .version = 2,
        .recordLength = 35,
        .fields = {
            text("OZNAKADRZAVE", 5),
            text("NAZIVDRZAVE", 30),
        },
        .keys = {
            key("SFDRZ:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"NAZIVDRZAVE"}}),
            key("SFDRZ:STEVILKAKLJUC", " PO OZNAKI", Kind::Unique, {{"OZNAKADRZAVE"}}),
        },
    };
}

// The name of the bank must be unique once it is filled in; blank ones do not clash. The second
// name, POSLOVNABANKANAZIV2, is outside the key and may repeat.
FileDef sfbankeFile()
{
    // VHODNADATOTEKA and IZHODNADATOTEKA hold at most 64 characters, which limits the file names
    // that can be kept here.
    return {
        .label = "SFBANKE",
        .prefix = "SFBANKE",
        .defaultName = "SFBANKE.TPS",
        .nameVariable = "Glo:SFBANKE",
        .version = 1,
        .recordLength = 426,
        .fields = {
            u16("SIFRABANKE"),
            text("OZNAKABANKE", 10),
            text("POSLOVNABANKANAZIV", 40),
            text("POSLOVNABANKANAZIV2", 40),
            text("NASLOVBANKE", 40),
            text("POSTA", 30),
            text("TELEFON", 30),
            text("EMAIL", 40),
            text("KONTAKTNAOSEBA", 20),
            text("KLJUCPODJETJA", 10),
            text("VHODNADATOTEKA", 64),
            text("IZHODNADATOTEKA", 64),
            i16("DANPLACILA"),
            text("STEVILKAPOGODBE", 20),
            date("DATUMPOGODBE"),
            text("TEKSTIZPISEK", 10),
        },
        .keys = {
            uniqueUnlessZero(key("SFBANKE:NAZIVKLJUC", " PO NAZIVU", Kind::Unique, {{"POSLOVNABANKANAZIV"}}),
                             "POSLOVNABANKANAZIV"),
            key("SFBANKE:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRABANKE"}}, 1),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"TELEFON", "OZNAKABANKE", "NASLOVBANKE", "POSTA", "EMAIL", "KONTAKTNAOSEBA"},
    };
}

// SIFRABANKE is signed here and unsigned in SFBANKE, so the two types hold the same values only
// from 0 to 32767.
FileDef sfbanbicFile()
{
    // The size given to ztext counts in full towards the record, as with text: 2 + 80 + 60 + 60 +
    // 30 + 20 = 252. BICBANKE is unique with no exemption for blanks, while NAZIVBANKE may repeat.
    return {
        .label = "SFBANBIC",
        .prefix = "SFBANBIC",
        .defaultName = "SFBANBIC.tps",
        .nameVariable = "Glo:SFBANBIC",
        .version = 4,
        .recordLength = 252,
        .fields = {
            i16("SIFRABANKE"),
            ztext("NAZIVBANKE", 80),
            ztext("NASLOVBANKE", 60),
            ztext("POSTAKRAJ", 60),
            ztext("PORAVNALNIRACUN", 30),
            text("BICBANKE", 20),
        },
        .keys = {
            key("SFBANBIC:SIFRABANKEKLJUC", "Šifra banke", Kind::Primary, {{"SIFRABANKE"}}),
            key("SFBANBIC:BICKLJUC", "BIC banke kljuc", Kind::Unique, {{"BICBANKE"}}),
            key("SFBANBIC:PONAZIVU", "SFBANBIC:PoNazivu", Kind::Duplicates, {{"NAZIVBANKE"}}),
        },
    };
}

// The code is a single character, the width of NACINPLACILA in the document header, so there can
// be no more records than distinct characters.
FileDef sfnacplFile()
{
    // Neither the code nor the description may repeat, so a method can be found by either one.
    return {
        .label = "SFNACPL",
        .prefix = "SFNACPL",
        .defaultName = "SFNACPL",
        .nameVariable = "Glo:SFNACPL",
        .version = 1,
        .recordLength = 32,
        .fields = {
            text("NACINPLACILA", 1),
            text("OPISPLACILA", 30),
            u8("FURS"),
        },
        .keys = {
            key("SFNACPL:OPISKLJUC", " PO OPISU", Kind::Unique, {{"OPISPLACILA"}}),
            key("SFNACPL:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"NACINPLACILA"}}),
        },
    };
}

}  // namespace

// The order of this list has no effect, as files() sorts everything by label. A builder missing
// from it leaves its file unknown to findFile.
std::vector<FileDef> codeListFiles()
{
    return {
        sfvrpromFile(),
        sfenoteFile(),
        sfenparFile(),
        sfddvFile(),
        sfemFile(),
        sfgrupeFile(),
        sfpodgruFile(),
        sfporeklFile(),
        sftarifeFile(),
        sfvaluteFile(),
        sfstrmFile(),
        sfprodajFile(),
        sfopombeFile(),
        sfpttFile(),
        sfdrzaveFile(),
        sfbankeFile(),
        sfbanbicFile(),
        sfnacplFile(),
    };
}

}  // namespace dictionary
