// Generated from the file tables once, then kept by hand: edit freely.
// Fiscal confirmation: business premises and the files exchanged with the fiscal program.

#include "dictionary/builders.h"
#include "dictionary/filegroups.h"

namespace dictionary {

using namespace build;

namespace {

// DATUMZAPRTJA is a text of 20 characters, while DATUMVELJAV and DATUMPRIJAVE are 32-bit integers,
// so these dates can't be compared without conversion.
FileDef davprosFile()
{
    // The fields add up to 1404 bytes with no padding, 1000 of them in OPOMBE. In the rule the
    // captions follow the order of the values: N goes with 'Ne' and B with 'Tržnica, kiosk ...'.
    // That caption has a comma inside its quotes, so the list can't be split at bare commas. New
    // rows start with N.
    return {
        .label = "DavPros",
        .prefix = "DAVPROS",
        .defaultName = "DAVPROS.TPS",
        .nameVariable = "Glo:DAVPROS",
        .version = 4,
        .recordLength = 1404,
        .fields = {
            u32("ZAPSTEV"),
            u16("AKTIVNOST"),
            text("DAVSTEVPODJ", 8),
            text("PROSTOR", 10),
            i32("DATUMVELJAV"),
            text("PREMICPROSTOR", 1),
            u16("STEVKO"),
            u16("STEVSTAVBE"),
            u16("STEVDELSTAVBE"),
            text("ULICA", 100),
            text("HISNASTEV", 10),
            text("DODATEKHS", 10),
            text("NASELJE", 100),
            text("POSTANAZIV", 40),
            text("POSTASTEV", 4),
            text("DAVSTEVPROG", 8),
            text("ZAPRTJE", 1),
            text("EORZAPRTJA", 36),
            text("DATUMZAPRTJA", 20),
            text("OPOMBE", 1000),
            text("EOR", 36),
            i32("DATUMPRIJAVE"),
        },
        .keys = {
            key("DAVPROS:KLJUCZAPSTEV", "PO ZAPOREDBI ŠTEVILKI", Kind::Primary, {{"ZAPSTEV"}}, 1),
        },
        .rules = {
            rule("PREMICPROSTOR", {"N", "A", "B", "C"}, "Premični poslovni prostor A,B ali C in N (ne)",
                 "'Ne','Premični objekt','Tržnica, kiosk ...','Samostojna el. naprava ali VKR'"),
        },
        .initials = {
            constant("PREMICPROSTOR", "N"),
        },
    };
}

// A line of text is held whole in ZAPIS; splitting it into a setting and its value is left to the
// reader of the file. The width 256 stands both in the field and in recordLength and must stay the
// same in both.
FileDef davparmFile()
{
    return {
        .label = "DavParm",
        .prefix = "DAVPARM",
        .driver = Driver::LineText,
        .defaultName = "davcnaBlagajnaNastavitve.txt",
        .nameVariable = "Glo:DavParm",
        .registered = false,
        .recordLength = 256,
        .fields = {
            text("ZAPIS", 256),
        },
    };
}

// Named by the fiscal setting RacunZaFurs, not by a "FILE" key.
FileDef davrprFile()
{
    // Neither defaultName nor nameVariable is given, so there is no fallback name here if the
    // setting is empty.
    return {
        .label = "DavRpr",
        .prefix = "DAVRPR",
        .driver = Driver::LineText,
        .nameFromSetting = "RacunZaFurs",
        .registered = false,
        .recordLength = 80,
        .fields = {
            text("ZAPIS", 80),
        },
    };
}

// Has the same 80-character line as davrprFile, but its name comes from a default and a variable.
FileDef davodgfursraFile()
{
    return {
        .label = "DavOdgFursRa",
        .prefix = "DAVODGFURSRA",
        .driver = Driver::LineText,
        .defaultName = "IzhodFursRacun.txt",
        .nameVariable = "Glo:DavOdgFursRa",
        .registered = false,
        .recordLength = 80,
        .fields = {
            text("ZAPIS", 80),
        },
    };
}

}  // namespace

// Builds the definitions anew on each call and returns them by value.
std::vector<FileDef> fiscalFiles()
{
    return {
        davprosFile(),
        davparmFile(),
        davrprFile(),
        davodgfursraFile(),
    };
}

}  // namespace dictionary
