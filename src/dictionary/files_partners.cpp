// Generated from the file tables once, then kept by hand: edit freely.
// Partners, their contacts, contracts, accounts and discounts; the own firm.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// The partner record that other tables refer to by SIFRA. The second mode of a relation governs
// deletion, and it divides the dependants in two: documents and invoices in DOKUMEDN, RACUNI and
// DOKUMENT are marked Restrict and block the deletion of a partner, while discounts, contacts and
// accounts in KUPARTPO, SFPAROS and SFPARRA are marked Cascade and go with it. A partner with one
// invoice therefore stays, and one with just two contacts is removed together with them. SFPARPOG
// is not among the relations although it also carries SIFRA.
FileDef sfpartnFile()
{
    // A group holds no bytes of its own; its number says how many of the following fields it
    // covers. IDENTIFIKACIJSKASTEVILKA spans DRZAVAOZNAKA and DAVCNASTEVILKA, 2 + 15 = 17 bytes,
    // so a field inserted between them would shift the group. DAVCNASTEVKLJUC sorts by that group,
    // country mark first, and a search by DAVCNASTEVILKA alone can't use it. Names that differ
    // just in case are different values in NAZIVKLJUC. BONITETA is a number, yet its rule and
    // initial value are written as text; 1 is the start value, and 4 and 5 are captioned
    // 'Neplačnik' and 'Blokada poslovanja'.
    return {
        .label = "SFPARTN",
        .prefix = "SFPARTN",
        .defaultName = "SFPARTN.TPS",
        .nameVariable = "glo:SFPARTN",
        .version = 8,
        .recordLength = 755,
        .fields = {
            u32("SIFRA"),
            text("NAZIV", 40),
            text("NAZIV2", 40),
            text("NAZIV3", 40),
            text("NASLOV", 40),
            text("NASLOV2", 40),
            text("POSTNASTEVILKA", 20),
            text("KRAJ", 40),
            text("DRZAVA", 5),
            text("NAZIVDRZAVE", 40),
            text("TELEFON", 30),
            text("TELEFON2", 30),
            text("TELEFAKS", 30),
            text("EMAIL", 40),
            text("WWW", 40),
            text("ODGOVORNAOSEBA", 20),
            group("IDENTIFIKACIJSKASTEVILKA", 2),
            text("DRZAVAOZNAKA", 2),
            text("DAVCNASTEVILKA", 15),
            text("DDV", 1),
            text("MATICNASTEVILKA", 25),
            text("SIFRADEJAVNOSTI", 20),
            dec("OSNOVNIKAPITAL", 11, 2),
            u16("DNIVALUTE"),
            text("ZACETEKVALUTE", 1),
            u16("BONITETA"),
            u16("SIFRAPOSLOVNEGARACUNA"),
            u16("SIFRADEVIZNEGARACUNA"),
            u16("ZADOLZENZAPARTNERJA"),
            text("TIPPARTNERJA", 10),
            group("KLASIFIKACIJASKIS", 2),
            text("SKUPINA", 2),
            i32("SIFRAKIS"),
            text("OPOMBE1", 80),
            text("OPOMBE2", 80),
        },
        .keys = {
            caseSensitive(key("SFPARTN:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"NAZIV"}})),
            caseSensitive(key("SFPARTN:SIFRAKLJUC", " PO ŠIFRI", Kind::Primary, {{"SIFRA"}}, 1)),
            key("SFPARTN:DAVCNASTEVKLJUC", " PO DAVČNI ŠTEVILKI", Kind::Duplicates,
                {{"IDENTIFIKACIJSKASTEVILKA"}}),
        },
        .relations = {
            relation("DOKUMEDN", "DOKUMEDN:PARTNERKLJUC", Mode::Cascade, Mode::Restrict,
                     {{"SIFRA", "PARTNER"}}),
            relation("RACUNI", "RACUNI:PARTNERKLJUC", Mode::Cascade, Mode::Restrict, {{"SIFRA", "PARTNER"}}),
            relation("KUPARTPO", "KUPARTPO:SIFRAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"SIFRA", "SIFRAKUPCA"}}),
            relation("DOKUMENT", "DOK:PARTNERKLJUC", Mode::Cascade, Mode::Restrict, {{"SIFRA", "PARTNER"}}),
            relation("SFPAROS", "SFPAROS:SIFRAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"SIFRA", "SIFRAPARTNERJA"}}),
            relation("SFPARRA", "SFPARRA:STEVILKAKLJUC", Mode::Cascade, Mode::Cascade,
                     {{"SIFRA", "SIFRAPARTNERJA"}}),
        },
        .rules = {
            rule("DDV", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)",
                 "'Da','Ne','Pavšal'"),
            rule("ZACETEKVALUTE", {"D", "O"},
                 "Od kdaj velja valuta  D-izdaja računa, O-opravljeno delo(dobava)",
                 "'Izdaja računa','Opravljeno delo-dobava'"),
            rule("BONITETA", {"1", "2", "3", "4", "5"}, "Bonitetni razred partnerja (1,2,3,4,5)",
                 "'Prvi','Drugi','Tretji','Neplačnik','Blokada poslovanja'"),
        },
        .initials = {
            constant("NAZIVDRZAVE", "SLOVENIJA"),
            constant("DDV", "D"),
            constant("ZACETEKVALUTE", "D"),
            constant("BONITETA", "1"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"NASLOV", "POSTNASTEVILKA", "EMAIL", "DRZAVA", "TELEFON", "NAZIV2"},
    };
}

// The partner file in the outside accounting program's layout. Its default name is the
// partner file's; it must never be opened on that table.
FileDef sfpartfinFile()
{
    // The two layouts agree for SIFRA, NAZIV and NAZIV2, 84 bytes, and then part: SFPARTN goes on
    // with NAZIV3, this one with NASLOV. Records are 755 and 718 bytes long, and DDV and BONITETA
    // change type as well. The OPOMBE memo lies outside the 718. Group ZR covers six fields, SEDEZ
    // to SKLIC. Mind the two insurance rules: ZDRZAVAROVANJE lists 1 before 0, and in
    // ZDRZAVARFAKTURA 0 means yes and 1 means no, so a zeroed record reads as yes. TECAJ starts at
    // 2, captioned 'Srednji'.
    return {
        .label = "SFPARTFIN",
        .prefix = "SFPARTFIN",
        .defaultName = "SFPARTN.TPS",
        .nameVariable = "glo:SFPARTFIN",
        .mustNotShareTableWith = "SFPARTN",
        .version = 18,
        .recordLength = 718,
        .memos = {
            memo("OPOMBE", 1000),
        },
        .fields = {
            u32("SIFRA"),
            text("NAZIV", 40),
            text("NAZIV2", 40),
            text("NASLOV", 40),
            text("NASLOV2", 40),
            text("POSTA", 30),
            text("DRZAVA", 20),
            text("TELEFON", 30),
            text("TELEFAKS", 30),
            text("GSM", 30),
            text("EMAIL", 40),
            text("WWW", 40),
            text("ODGOVORNAOSEBA", 20),
            text("KONTAKTNAOSEBA", 20),
            group("IDENTIFIKACIJSKASTEVILKA", 2),
            text("DRZAVAOZNAKA", 2),
            text("DAVCNASTEVILKA", 15),
            u8("DDV"),
            text("MATICNASTEVILKA", 10),
            text("SIFRADEJAVNOSTI", 12),
            group("ZR", 6),
            text("SEDEZ", 5),
            text("RACUN", 3),
            text("NAMEN", 3),
            text("PARTIJA", 10),
            text("MODEL", 2),
            text("SKLIC", 21),
            dec("USTANOVNIKAPITAL", 13, 2),
            u16("DNIVALUTE"),
            text("ZACETEKVALUTE", 1),
            u8("BONITETA"),
            text("KONTOKUPCA", 6),
            text("KONTODOBAVITELJA", 6),
            text("DEVIZNIRACUN", 40),
            u16("DEVIZA"),
            u16("TECAJNALISTA"),
            u8("TECAJ"),
            text("JEZIK", 20),
            u8("AVANSTIP"),
            u8("ZDRZAVAROVANJE"),
            u8("ZDRZAVARFAKTURA"),
            text("REGSTEVZZZS", 10),
            u8("IZPOSTAVAZZZS"),
            i32("DATUMUSTANOVITVE"),
            text("NASLOVZAPOSILJANJEPOSTE", 40),
            text("POSTAZAPOSILJANJE", 30),
            i32("DATUMSPREMEMBE"),
            i32("URASPREMEMBE"),
            text("UPORABNIK", 20),
            group("KLASIFIKACIJASKIS", 2),
            text("SKUPINA", 2),
            i32("SIFRASKIS"),
        },
        .keys = {
            key("SFPARTFIN:NAZIVKLJUC", " PO NAZIVU", Kind::Duplicates, {{"NAZIV"}}),
            key("SFPARTFIN:DAVCNASTEVKLJUC", " PO DAVČNI ŠTEVILKI", Kind::Duplicates,
                {{"IDENTIFIKACIJSKASTEVILKA"}}),
            key("SFPARTFIN:SIFRAKLJUC", "PO ŠIFRI", Kind::Primary, {{"SIFRA"}}, 1),
            caseSensitive(key("SFPARTFIN:ZRKLJUC", " PO ŽR", Kind::Duplicates, {{"ZR"}})),
        },
        .rules = {
            rule("ZACETEKVALUTE", {"D", "O"}, "Od kdaj velja valuta  D-dur, O-opravljeno delo(dobava)",
                 "'DUR','Opravljeno delo-dobava'"),
            rule("BONITETA", {"1", "2", "3", "4", "5"}, "Bonitetni razred partnerja",
                 "'Prvi','Drugi','Tretji','Neplačnik','Blokada poslovanja'"),
            rule("TECAJ", {"1", "2", "3"}, "Nakupni, srednji ali prodajni",
                 "'Nakupni','Srednji','Prodajni'"),
            rule("AVANSTIP", {"1", "2", "3"}, "SFPARTFIN:AvansTip",
                 "'Ne','Vceloti','Delno'"),
            rule("ZDRZAVAROVANJE", {"1", "0"}, "Ali plačuje zdr.zavarovanje sama firma 1 ali servis 0",
                 "' Delodajalec',' Servis'"),
            rule("ZDRZAVARFAKTURA", {"0", "1"}, "Zdr . Zavar na fakturi - da-0  ne -1",
                 "' Da',' Ne'"),
        },
        .initials = {
            constant("DRZAVA", "SLOVENIJA"),
            constant("ZACETEKVALUTE", "D"),
            constant("TECAJ", "2"),
            constant("SKUPINA", "S."),
        },
    };
}

// Contacts of a partner, any number of them. The key is titled by person but sorts by
// SIFRAPARTNERJA and then ODDELEKVPODJETJU; KONTAKTNAOSEBA is not in it, so people of one
// department come in no promised order. Duplicates are needed, since two contacts may share a
// department.
FileDef sfparosFile()
{
    // SIFRAPARTNERJA must stay the first field of the key: the relation from SFPARTN finds the
    // contacts of a partner through it.
    return {
        .label = "SFPAROS",
        .prefix = "SFPAROS",
        .defaultName = "SFPAROS.TPS",
        .nameVariable = "Glo:SFPAROS",
        .version = 2,
        .recordLength = 244,
        .fields = {
            u32("SIFRAPARTNERJA"),
            text("KONTAKTNAOSEBA", 30),
            text("ODDELEKVPODJETJU", 30),
            text("TELEFON1", 30),
            text("TELEFON2", 30),
            text("EMAIL", 40),
            text("OPOMBE", 80),
        },
        .keys = {
            key("SFPAROS:SIFRAKLJUC", " PO OSEBI", Kind::Duplicates,
                {{"SIFRAPARTNERJA"}, {"ODDELEKVPODJETJU"}}),
        },
    };
}

// Holds contract terms in two parallel halves, one for fields ending in BLAGO and one for those
// ending in STORITEV. A change to the terms usually has to be made in both. SIFRAKLJUC admits
// duplicates, so a partner may have more than one row, and a reader who takes the first match must
// decide which is meant.
FileDef sfparpogFile()
{
    // A new row starts with both contracts marked D and dated today, while the end dates and DATUM
    // get no initial value. A discount with dec 11,6 has five digits before the point and six
    // after it, in 6 bytes.
    return {
        .label = "SFPARPOG",
        .prefix = "SFPARPOG",
        .defaultName = "SFPARPOG.TPS",
        .nameVariable = "glo:SFPARPOG",
        .version = 3,
        .recordLength = 277,
        .fields = {
            u32("SIFRA"),
            text("POGODBABLAGO", 20),
            text("IMAPOGBLAGO", 1),
            date("DATUMPOGBLAGO"),
            date("DATUMPREKINBLAGO"),
            u16("DNIVALUTEBLAGO"),
            dec("POPUSTBLAGO", 11, 6),
            text("POGODBASTORITEV", 20),
            text("IMAPOGSTORITEV", 1),
            date("DATUMPOGSTORITEV"),
            date("DATUMPREKINSTORITEV"),
            u16("DNIVALUTESTORITEV"),
            dec("POPUSTSTORITEV", 11, 6),
            text("OPOMBE1", 80),
            text("OPOMBE2", 80),
            dec("ZNESEK1", 13, 2),
            dec("ZNESEK2", 13, 2),
            dec("ZNESEK3", 13, 2),
            dec("ZNESEK4", 13, 2),
            dec("ZNESEK5", 13, 2),
            date("DATUM"),
        },
        .keys = {
            key("SFPARPOG:SIFRAKLJUC", " PO ŠIFRI", Kind::Duplicates, {{"SIFRA"}}),
        },
        .initials = {
            constant("IMAPOGBLAGO", "D"),
            today("DATUMPOGBLAGO"),
            constant("IMAPOGSTORITEV", "D"),
            today("DATUMPOGSTORITEV"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"IMAPOGBLAGO", "IMAPOGSTORITEV"},
    };
}

// Bank accounts of a partner. SIFRAPOSLOVNEGARACUNA is unique just within a partner: partners 10
// and 11 may both have account 1, so an account is found by the pair and never by this number
// alone. BICKLJUC also is unique with the partner, which means one partner can't have two accounts
// with the same BIC, while different partners can.
FileDef sfparraFile()
{
    // The relation from SFPARTN uses STEVILKAKLJUC, which begins with the partner and admits
    // repeated account numbers. TIPRACUNA is a number, and its initial 0 is given as text.
    return {
        .label = "SFPARRA",
        .prefix = "SFPARRA",
        .defaultName = "SFPARRA.TPS",
        .nameVariable = "Glo:SFPARRA",
        .version = 8,
        .recordLength = 97,
        .fields = {
            u16("SIFRAPOSLOVNEGARACUNA"),
            u32("SIFRAPARTNERJA"),
            u16("TIPRACUNA"),
            text("STEVILKARACUNA", 25),
            text("NAZIVBANKE", 40),
            text("BIC", 20),
            u32("SIFRAPU"),
        },
        .keys = {
            key("SFPARRA:STEVILKAKLJUC", " PO ŠTEVILKI", Kind::Duplicates,
                {{"SIFRAPARTNERJA"}, {"STEVILKARACUNA"}}),
            key("SFPARRA:SIFRAKLJUC", " PO ŠIFRI", Kind::Unique,
                {{"SIFRAPARTNERJA"}, {"SIFRAPOSLOVNEGARACUNA"}}, 2),
            key("SFPARRA:BICKLJUC", "PO BIC KODI", Kind::Unique, {{"BIC"}, {"SIFRAPARTNERJA"}}),
        },
        .initials = {
            constant("TIPRACUNA", "0"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"NAZIVBANKE"},
    };
}

// A discount is identified by SIFRAKUPCA, SKUPINA, PODSKUPINA and ARTIKEL. VELJAOD and VELJADO are
// outside the key, so there is one discount for a combination whatever its period: for customer
// 10, group 2, subgroup 1 and one product, a discount for next year can't be added beside this
// year's but has to replace it. Code that reads a discount has to compare the dates itself, as no
// key does.
FileDef kupartpoFile()
{
    // SKUPINAKLJUC holds the same four fields as the primary key with the customer last. It is
    // declared with duplicates, but the primary key already keeps the combination from repeating;
    // it serves to list the customers of a group or product.
    return {
        .label = "KUPARTPO",
        .prefix = "KUPARTPO",
        .defaultName = "KUPARTPO.TPS",
        .nameVariable = "glo:KUPARTPO",
        .version = 4,
        .recordLength = 35,
        .fields = {
            u32("SIFRAKUPCA"),
            u16("SKUPINA"),
            u16("PODSKUPINA"),
            text("ARTIKEL", 13),
            date("VELJAOD"),
            date("VELJADO"),
            dec("POPUST", 11, 6),
        },
        .keys = {
            key("KUPARTPO:SIFRAKLJUC", " PO ŠIFRI SKUPINI PODSKUPINI IZDELKU", Kind::Primary,
                {{"SIFRAKUPCA"}, {"SKUPINA"}, {"PODSKUPINA"}, {"ARTIKEL"}}),
            key("KUPARTPO:IZDELEKKLJUC", "PO IZDELKU", Kind::Duplicates, {{"ARTIKEL"}}),
            key("KUPARTPO:SKUPINAKLJUC", " SKUPINA PODSKUPINA ARTIKEL KUPEC", Kind::Duplicates,
                {{"SKUPINA"}, {"PODSKUPINA"}, {"ARTIKEL"}, {"SIFRAKUPCA"}}),
        },
    };
}

// The own firm's record. The default name begins with ..\, written with a doubled backslash in the
// source, so the table lies one folder above the one the path is resolved from, as does APPINRA.
// DAVCNASTEVILKA is a 32-bit integer here but a text in SFPARTN, so comparing the two needs a
// conversion, and leading zeros are lost in this one. APPINRA is related with Restrict: a firm
// that still has accounts can't be deleted.
FileDef appinsFile()
{
    // The field SIFRADAVČNEGAURADA has a Č in its name, so code that asks for it must use the same
    // spelling and the same source encoding. The four ztext paths count with their full 100 bytes
    // each in the 973. PRAVNAOBLIKA pairs eight values with eight captions by position; a new form
    // has to go into both lists at the same place.
    return {
        .label = "APPINS",
        .prefix = "APPINS",
        .defaultName = "..\\APPINS.TPS",
        .nameVariable = "Glo:appins",
        .version = 2,
        .recordLength = 973,
        .fields = {
            u16("SIFRAPODJETJA"),
            text("NAZIVPODJETJA", 40),
            text("NAZIVIIDEL", 40),
            text("NASLOV", 40),
            text("POSTAKRAJ", 30),
            text("TELEFON_1", 20),
            text("TELEFON_2", 20),
            text("TELEFAKS", 20),
            text("E_MAIL", 30),
            text("SPLETNINASLOV", 40),
            text("PODPISNIK", 40),
            text("TITULAPODPISNIKA", 20),
            i32("DAVCNASTEVILKA"),
            text("ZAVEZANEC", 1),
            text("MATICNAOBRTNO", 25),
            dec("OSNOVNIKAPITAL", 11, 2),
            text("SIFRADEJAVNOSTI", 20),
            text("STEVILKASRG", 20),
            date("DATUMSRG"),
            text("REGISTRACIJAPRISODISCU", 30),
            ztext("PRAVNAOBLIKA", 10),
            text("VRSTAPOSLOVNEGARACUNA", 1),
            u16("SIFRAPOSLOVNEGARACUNA"),
            text("DAVCNIURAD", 20),
            u16("SIFRADAVČNEGAURADA"),
            u32("STATISTICNAOZNAKAOBCINE"),
            u16("DNIVALUTE"),
            text("NAPISSPODNJAVRSTICA", 80),
            ztext("LOGOTIP1", 100),
            ztext("LOGOTIP2", 100),
            ztext("LOGOTIPZIG", 100),
            ztext("LOGOTIPPODPIS", 100),
        },
        .keys = {
            key("APPINS:FIRMAKLJUC", "PO ŠIFRI", Kind::Primary, {{"SIFRAPODJETJA"}}, 1),
        },
        .relations = {
            relation("APPINRA", "APPINRA:STEVILKAKLJUC", Mode::Cascade, Mode::Restrict,
                     {{"SIFRAPODJETJA", "SIFRAPODJETJA"}}),
        },
        .rules = {
            rule("ZAVEZANEC", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)",
                 "'Da','Ne','Pavšal'"),
            rule("PRAVNAOBLIKA", {"D.O.O.", "D.N.O.", "D.D.", "K.D.", "S.P.", "ZAVOD", "DRUŠTVO", "Ostalo"},
                 "Pravna oblika firme",
                 "'D.O.O.','D.N.O.','D.D.','K.D.','S.P.','ZAVOD','DRUŠTVO','Ostalo'"),
            rule("VRSTAPOSLOVNEGARACUNA", {"P", "Z"}, "Vrsta računa - ŽR ali poslovni račun",
                 "'Poslovni račun','ŽR'"),
        },
    };
}

// Accounts of the own firm, built like SFPARRA: SIFRAPOSLOVNEGARACUNA is unique within
// SIFRAPODJETJA, so firms 1 and 2 may both have an account 1. STEVILKAKLJUC begins with the firm
// and carries the relation from APPINS. BANKAKLJUC leaves the firm out, so reading it by bank
// mixes the accounts of all firms.
FileDef appinraFile()
{
    // TIPRACUNA takes P or Z, the same pair as VRSTAPOSLOVNEGARACUNA in APPINS, and starts as P.
    // In SFPARRA the field of that name is a number, so values can't be copied across.
    return {
        .label = "APPINRA",
        .prefix = "APPINRA",
        .defaultName = "..\\APPINRA.TPS",
        .nameVariable = "Glo:APPINRA",
        .version = 3,
        .recordLength = 34,
        .fields = {
            u16("SIFRAPOSLOVNEGARACUNA"),
            u16("SIFRAPODJETJA"),
            text("TIPRACUNA", 1),
            text("STEVILKARACUNA", 25),
            u16("SIFRABANKE"),
            i16("SIFRAVALUTE"),
        },
        .keys = {
            key("APPINRA:STEVILKAKLJUC", " PO ŠTEVILKI", Kind::Duplicates,
                {{"SIFRAPODJETJA"}, {"STEVILKARACUNA"}}),
            key("APPINRA:SIFRAKLJUC", " PO ŠIFRI", Kind::Unique,
                {{"SIFRAPODJETJA"}, {"SIFRAPOSLOVNEGARACUNA"}}),
            key("APPINRA:BANKAKLJUC", " PO BANKI", Kind::Duplicates, {{"SIFRABANKE"}, {"STEVILKARACUNA"}}),
        },
        .rules = {
            rule("TIPRACUNA", {"P", "Z"}, "ŽR ali poslovni račun",
                 "'Poslovni račun','ŽR'"),
        },
        .initials = {
            constant("TIPRACUNA", "P"),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"TIPRACUNA"},
    };
}

}  // namespace

// SFPARTN and SFPARTFIN both belong in the list although they share a default file name; the
// mustNotShareTableWith mark on the second refers to the first by its label, so the two labels
// have to be kept in step.
std::vector<FileDef> partnerFiles()
{
    return {
        sfpartnFile(),
        sfpartfinFile(),
        sfparosFile(),
        sfparpogFile(),
        sfparraFile(),
        kupartpoFile(),
        appinsFile(),
        appinraFile(),
    };
}

}  // namespace dictionary
