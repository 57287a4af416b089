// Generated from the file tables once, then kept by hand: edit freely.
// Terminal readings and the accounting export.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// Describes a delimited text file with two columns, both declared as text. KOLICINA therefore
// arrives as characters and has to be converted before any arithmetic.
FileDef invasciFile()
{
    // C++20 wants designated initializers in the order in which FileDef declares its members; a
    // member left out takes its default, as version and keys do here. recordLength is the plain
    // sum of the fields, 32 + 32 = 64, and has to change together with them. The default file name
    // ends in a double I, unlike the label.
    return {
        .label = "INVASCI",
        .prefix = "INVASCI",
        .driver = Driver::SeparatedText,
        .defaultName = "INVASCII.txt",
        .nameVariable = "Glo:INVASCI",
        .driverOptions = "/COMMA=59/ALWAYSQUOTE=ON",
        .registered = false,
        .recordLength = 64,
        .fields = {
            text("EANKODA", 32),
            text("KOLICINA", 32),
        },
    };
}

// The key on BARCODA admits duplicates, so one code may stand in several rows, and no key tells
// such rows apart. The quantity and the parts of the date and time are texts as well.
FileDef vmesnaFile()
{
    // The record is 2 + 13 + 10 + 5 * 2 = 35 bytes. BARCODA has the key and is the one field not
    // named in orderedTexts.
    return {
        .label = "Vmesna",
        .prefix = "VMESNA",
        .defaultName = "VMESNA.TPS",
        .nameVariable = "Glo:VMESNA",
        .version = 1,
        .recordLength = 35,
        .fields = {
            text("ID", 2),
            text("BARCODA", 13),
            text("KOLICINA", 10),
            text("DATLL", 2),
            text("DATMM", 2),
            text("DATDD", 2),
            text("URAHH", 2),
            text("URAMI", 2),
        },
        .keys = {
            key("VMESNA:PO_CRTNIKODI", "VMESNA:Po_CrtniKOdi", Kind::Duplicates, {{"BARCODA"}}),
        },
        // Texts the lists sort by on a click of their heading.
        .orderedTexts = {"ID", "KOLICINA", "DATDD", "DATMM", "DATLL", "URAHH", "URAMI"},
    };
}

// A dBase table without keys, so nothing here prevents repeated rows or gives them an order.
FileDef zunanjaFile()
{
    // recordLength counts the record in memory, not the columns on disk: a date takes 4 bytes and
    // an f64 takes 8, although DEBIT is declared to dBase as N(18.2). The texts make up 121 bytes,
    // the six dates 24 and the four amounts 32, together 177.
    return {
        .label = "Zunanja",
        .prefix = "ZUN",
        .driver = Driver::DBase,
        .defaultName = "ZUNANJA.DBF",
        .nameVariable = "Glo:Zunanja",
        .registered = false,
        .recordLength = 177,
        .fields = {
            text("KONTO", 8),
            text("ID_STRM", 5),
            text("STR_NOSIL", 6),
            date("DATUM_DOK"),
            text("VRSTA_DOK", 3),
            text("ID_DOK", 10),
            text("VEZA", 10),
            text("OPISDOK", 25),
            f64("DEBIT", "DEBIT=N(18.2)"),
            f64("KREDIT", "KREDIT=N(18.2)"),
            f64("DEBITDEM", "DEBITDEM=N(18.2)"),
            f64("KREDITDEM", "KREDITDEM=N(18.2)"),
            text("PROTIKONTO", 8),
            date("DATKNJIZBE"),
            pictured(text("ST_DNEV", 4, "ST_DNEV=N(4.0)"), "N4"),
            text("PROG_PAKET", 3),
            text("KNJIZIL", 10),
            text("GRUPA", 3),
            date("DAT_GRUPE"),
            text("ST_GRUPE", 8),
            text("ID_KUPCA", 6),
            text("ID_VAL", 3),
            date("DUR"),
            date("VALUTA"),
            text("VB", 1, "VB=L"),
            text("IZB", 1, "IZB=L"),
            text("OBDOBJE", 5),
            text("ZAPRTO", 1),
            text("DDV_OBD", 5),
        },
    };
}

// A wider dBase layout, again without keys. It shares names such as ID_DOK and KONTO with
// zunanjaFile but in another order, so copy between the two by field name and not by position.
FileDef zunfknjkFile()
{
    // The prefix is ZFK, shorter than the label. Its f64 fields carry no N(18.2) declaration,
    // unlike the amounts in zunanjaFile.
    return {
        .label = "ZUNFKNJK",
        .prefix = "ZFK",
        .driver = Driver::DBase,
        .defaultName = "ZUNFKNJK.DBF",
        .nameVariable = "Glo:ZUNFKNJK",
        .registered = false,
        .recordLength = 367,
        .fields = {
            text("ID_DOK", 10),
            text("ID_KUPCA", 6),
            date("DATUM_DOK"),
            text("ID_VAL", 3),
            date("DUR"),
            date("VALUTA"),
            text("VEZA", 10),
            text("STATUS", 10),
            text("OPISDOK", 25),
            text("NJIH_STEV", 10),
            text("NAROCILO", 10),
            date("NAR_DAT"),
            text("ID_STRM", 5),
            text("SIFRA_OBL", 3),
            text("ID_PODP", 2),
            text("ID_REF", 3),
            text("OZNAKA", 1),
            text("STR_NOSIL", 6),
            text("OPOMBE", 40),
            f64("ZN_AVANSA"),
            text("KNJIZENA", 1),
            text("ID_KUPCAP", 6),
            text("SLED", 10),
            text("KNJIZIL", 10),
            text("VRSTA_PR", 3),
            text("DEV_ZAKLJ", 15),
            text("KONTO", 8),
            text("NACIN_KNJ", 1),
            text("ZAP_ST", 10),
            f64("ZNESEK"),
            f64("PROM_NEOBD"),
            f64("PROM_OPIZV"),
            f64("PROM_OPOST"),
            f64("DDV_DOSNNS"),
            f64("DDV_DNS"),
            f64("DDV_DOSNSS"),
            f64("DDV_DSS"),
            f64("DDV_KOSNNS"),
            f64("DDV_KNS"),
            f64("DDV_KOSNSS"),
            f64("DDV_KSS"),
            date("DATKNJIZBE"),
            date("DATDOBAVE"),
            text("VRSTA_KNJ", 2),
            text("OBDOBJE", 5),
            text("DDV_OBD", 5),
            text("DOBR_POTR", 1),
            f64("ZNESEKN"),
            text("DDV_VEZA", 10),
        },
    };
}

}  // namespace

// The functions above have internal linkage, so a new definition reaches the rest of the program
// through this list.
std::vector<FileDef> exchangeFiles()
{
    return {
        invasciFile(),
        vmesnaFile(),
        zunanjaFile(),
        zunfknjkFile(),
    };
}

}  // namespace dictionary
