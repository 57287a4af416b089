/*
 * Checks the dictionary, the table that describes every data file with its fields, keys,
 * relations, rules and initial values. Some tests sweep over files() and hold a rule against each
 * definition; others compare chosen entries with expected values written out here, so a change to
 * the dictionary often needs a matching change in this code. The lookup helpers differ on a miss:
 * file and relation throw, while field and key return null for the test to report. Byte positions
 * and record lengths are worked out from the field types through storedLength and then compared
 * with the stated ones. The tests only read the dictionary and do not depend on each other's
 * order.
 */
#include "dictionary/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ranges>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_dictionary {

using namespace platform::data;
using dictionary::files;

// ---- helpers ---------------------------------------------------------------

const FileDef& file(std::string_view label)
{
    // Throwing on a miss lets callers use the result at once without a null check; GoogleTest
    // turns the exception into a failure of the running test that shows the label.
    const FileDef* found = dictionary::findFile(label);
    if (!found)
        throw std::runtime_error("no data file " + std::string(label));
    return *found;
}

// The field named by a key component or a link ("NAME" or an array element "NAME[3]").
const FieldDef* field(const FileDef& def, std::string_view name)
{
    // Cuts off an array index, so "NAME[3]" is looked up as "NAME". Without a bracket find returns
    // npos, and substr then keeps the whole name.
    name = name.substr(0, name.find('['));
    // Memos are held in a list apart from the record's fields, so a name has to be sought in both.
    // The list is taken by pointer, which keeps the returned address pointing into the dictionary
    // and not into a copy.
    for (const auto* list : {&def.memos, &def.fields}) {
        auto it = std::ranges::find(*list, name, &FieldDef::name);
        if (it != list->end())
            return &*it;
    }
    return nullptr;
}

// The name must match letter for letter, prefix included. Key names carry the prefix in capitals,
// so the key of TmpWKF is found as "TMPWKF:PO_VSEM" and not as "TmpWKF:PO_VSEM". The result is
// null when the file has no such key.
const KeyDef* key(const FileDef& def, std::string_view name)
{
    auto it = std::ranges::find(def.keys, name, &KeyDef::name);
    return it == def.keys.end() ? nullptr : &*it;
}

// Returns the first relation of the parent that names this child. An unknown parent throws in
// file, an unknown pair throws here, so callers can read the modes and links directly.
const RelationDef& relation(std::string_view parent, std::string_view child)
{
    const FileDef& def = file(parent);
    auto it = std::ranges::find(def.relations, child, &RelationDef::child);
    if (it == def.relations.end())
        throw std::runtime_error("no relation " + std::string(parent) + " -> " + std::string(child));
    return *it;
}

// Bytes of a field as the type notation gives them; memos and groups take none.
int storedLength(const FieldDef& f)
{
    // Bytes of a single element; the array count is applied once at the end.
    int one = 0;
    switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText: one = f.size; break;
    case FieldType::U8: one = 1; break;
    case FieldType::I16:
    case FieldType::U16: one = 2; break;
    case FieldType::I32:
    case FieldType::U32:
    case FieldType::Date: one = 4; break;
    // Two digits share a byte, and the integer division rounds an odd size up: size 13 gives 14 /
    // 2 = 7 bytes, size 12 gives 13 / 2 = 6.
    case FieldType::Dec: one = (f.size + 1) / 2; break;
    case FieldType::F64: one = 8; break;
    // The members of a group follow it in the list as fields of their own, so counting the group
    // as well would count their bytes twice. Memo text lies outside the record.
    case FieldType::Group:
    case FieldType::Memo: one = 0; break;
    }
    // A plain field must therefore have a count of 1; with 0 it would vanish from the layout.
    // ZALOGAVREDNOSTMESEC in ZALOGA, size 13 with 15 elements, takes 7 * 15 = 105 bytes.
    return one * f.count;
}

// Each field starts where the one before it ends, with no padding between them. A group adds no
// bytes, so it has the same offset as its first member. The result has one entry for each entry of
// def.fields, groups included, and tests rely on that to use a field's index as the index of its
// offset.
std::vector<int> offsets(const FileDef& def)
{
    std::vector<int> result;
    int at = 0;
    for (const auto& f : def.fields) {
        result.push_back(at);
        at += storedLength(f);
    }
    return result;
}

// Sums def.fields only; memos are in a list of their own and do not lengthen the record.
int recordLength(const FileDef& def)
{
    int total = 0;
    for (const auto& f : def.fields)
        total += storedLength(f);
    return total;
}

// Defined by exclusion: what is not text, group or memo counts as a number, so dates and
// floating-point fields pass too. The key tests use it for fields that are numbered or compared
// with zero.
bool isNumeric(const FieldDef& f)
{
    return f.type != FieldType::Text && f.type != FieldType::ZText && f.type != FieldType::Group
        && f.type != FieldType::Memo;
}

// Folds only the letters a to z, whatever the locale. The bytes of a letter such as "š" stay as
// they are, which is enough for the prefixes, variables and file names compared here.
std::string upper(std::string_view s)
{
    std::string result(s);
    for (char& c : result)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return result;
}

// Gathers the labels in a set, so a test can compare them with an expected list without regard to
// order, and a file too many shows up as well as one too few. The views point into the dictionary
// and copy no text.
std::set<std::string_view> labelsWhere(auto predicate)
{
    std::set<std::string_view> labels;
    for (const auto& def : files()) {
        if (predicate(def))
            labels.insert(def.label);
    }
    return labels;
}

// The expected layout of one file. The offsets list has an entry for each field, groups included,
// in the order of the definition, because that is how offsets() builds the computed side.
struct StatedLayout {
    std::string_view label;
    int fieldCount;
    std::vector<int> offsets;
};

// The rows are included as text inside the braces of the initialiser, so the included file may
// hold nothing but StatedLayout initialisers separated by commas. The list is built once, on the
// first call.
const std::vector<StatedLayout>& statedLayouts()
{
    static const std::vector<StatedLayout> layouts = {
#include "stated_layouts.inc"
    };
    return layouts;
}

// ---- counts, order and names -----------------------------------------------

TEST(Dictionary, CountsAsTheFileTablesGiveThem)
{
    // These totals have to be updated when a file, key, relation or rule is added or dropped. They
    // also check each other: the four driver counts below, 67 + 3 + 1 + 2, must come to the 73
    // files.
    EXPECT_EQ(files().size(), 73u);

    std::map<Driver, int> drivers;
    int registered = 0, autoKeys = 0, relations = 0, rules = 0;
    std::set<std::string_view> autoFiles, ruleFiles, initialFiles, memoFiles;
    for (const auto& def : files()) {
        ++drivers[def.driver];
        // The flag adds 1 for a registered file and 0 for another.
        registered += def.registered;
        relations += int(def.relations.size());
        rules += int(def.rules.size());
        for (const auto& k : def.keys) {
            // autoNumber is the position of the numbered key part counted from 1, and 0 means that
            // the key numbers nothing. Keys and files are counted apart because a file may have
            // more than one such key: 37 keys lie in 33 files.
            if (k.autoNumber > 0) {
                ++autoKeys;
                autoFiles.insert(def.label);
            }
        }
        if (!def.rules.empty())
            ruleFiles.insert(def.label);
        if (!def.initials.empty())
            initialFiles.insert(def.label);
        if (!def.memos.empty())
            memoFiles.insert(def.label);
    }
    EXPECT_EQ(drivers[Driver::Indexed], 67);
    EXPECT_EQ(drivers[Driver::LineText], 3);
    EXPECT_EQ(drivers[Driver::SeparatedText], 1);
    EXPECT_EQ(drivers[Driver::DBase], 2);
    // Four fewer than the files: the aliases ADOKUMENT and ADOKPROME use the variables of their
    // originals, and DavRpr and FifoTmp have none.
    EXPECT_EQ(dictionary::nameVariables().size(), 69u);
    EXPECT_EQ(registered, 66);
    EXPECT_EQ(autoKeys, 37);
    EXPECT_EQ(autoFiles.size(), 33u);
    EXPECT_EQ(relations, 30);
    EXPECT_EQ(rules, 36);
    EXPECT_EQ(ruleFiles.size(), 20u);
    EXPECT_EQ(initialFiles.size(), 26u);
    EXPECT_EQ(memoFiles, (std::set<std::string_view>{"DELNALOG", "SFPARTFIN"}));
}

TEST(Dictionary, FilesAreInLabelOrderCapitalsBeforeSmallLetters)
{
    // The labels are compared byte by byte, which is what puts capitals before small letters. A
    // new file has to be entered at its place in this order and not in that of a dictionary for
    // readers.
    EXPECT_TRUE(std::ranges::is_sorted(files(), {}, &FileDef::label));

    std::vector<std::string_view> registered;
    for (const auto& def : files()) {
        if (def.registered)
            registered.push_back(def.label);
    }
    // The first four and the last three labels are cut out below; with fewer than seven the two
    // cuts could overlap or leave the vector, so the test stops here.
    ASSERT_GE(registered.size(), 7u);
    EXPECT_EQ(std::vector(registered.begin(), registered.begin() + 4),
              (std::vector<std::string_view>{"ADOKPROME", "ADOKUMENT", "APPINRA", "APPINS"}));
    EXPECT_EQ(std::vector(registered.end() - 3, registered.end()),
              (std::vector<std::string_view>{"eRACUNIP", "eRACZAP", "eTRR"}));

    auto position = [](std::string_view label) {
        return std::ranges::find(files(), label, &FileDef::label) - files().begin();
    };
    // In each pair the order turns on a capital against a small letter: "O" (79) comes before "a"
    // (97), "U" (85) before "u" (117) and "W" (87) before "e" (101). A comparison without regard
    // to case would turn the first and the last pair round.
    EXPECT_LT(position("DOKUMENT"), position("DavOdgFursRa"));
    EXPECT_LT(position("ZUNFKNJK"), position("Zunanja"));
    EXPECT_LT(position("WZALOGA"), position("eRACNAM"));
}

TEST(Dictionary, FindsFilesByLabelAndByNameVariable)
{
    EXPECT_EQ(dictionary::findFile("DOKUMENT")->label, "DOKUMENT");
    EXPECT_EQ(dictionary::findFile("eRACUNI")->label, "eRACUNI");
    // Labels are matched exactly, so the capital form of eRACUNI and the small form of DOKUMENT
    // find nothing. The name variables below are matched without regard to case.
    EXPECT_EQ(dictionary::findFile("ERACUNI"), nullptr);
    EXPECT_EQ(dictionary::findFile("dokument"), nullptr);

    struct Case {
        std::string_view key;
        std::string_view label;  // empty: not found
    };
    // The cases that find nothing each have their own reason. ADOKUMENT goes by its original's
    // variable, FifoTmp has no variable at all, RacunZaFurs is the setting from which DavRpr takes
    // its name, and DOKUMENTX shows that a name which merely begins like a known one is no match.
    const Case cases[] = {
        {"Glo:DOKUMENT", "DOKUMENT"},   // never the alias ADOKUMENT
        {"glo:dokument", "DOKUMENT"},
        {"GLO:APPINS", "APPINS"},
        {"Glo:SFPARTN", "SFPARTN"},
        {"glo:sfpartfin", "SFPARTFIN"},
        {"GLO:SFPRODAJ", "SFPRODAJ"},
        {"Glo:ADOKUMENT", ""},
        {"Glo:FifoTmp", ""},
        {"RacunZaFurs", ""},
        {"Glo:DOKUMENTX", ""},
    };
    for (const auto& c : cases) {
        const FileDef* found = dictionary::findByNameVariable(c.key);
        // A null result is turned into an empty label, so found and not found can be checked by
        // one comparison, and a failure prints the wrong label instead of crashing.
        EXPECT_EQ(found ? found->label : std::string_view{}, c.label) << c.key;
    }

    // One variable per file, none twice, not even in another spelling.
    std::set<std::string> seen;
    // The set holds the names in capitals, so insert reports false when "Glo:X" follows "GLO:X".
    // Since lookup ignores case, two such spellings would be one and the same key.
    for (auto variable : dictionary::nameVariables())
        EXPECT_TRUE(seen.insert(upper(variable)).second) << variable;
}

TEST(Dictionary, NamesAreSpeltAsTheTablesGiveThem)
{
    struct Case {
        std::string_view label, prefix, nameVariable, defaultName;
        int version;
        Driver driver;
    };
    // The spelling is fixed to the letter, uneven as it is: the variables begin with "Glo:",
    // "glo:" or "GLO:", and the default names end in ".TPS", in ".tps" or, like SFNACPL, in
    // nothing. Evening them out would make this test fail. The two default names that begin with
    // ".." lie one folder higher than the others.
    const Case cases[] = {
        {"DOKUMENT", "DOK", "Glo:DOKUMENT", "DOKUMENT.TPS", 26, Driver::Indexed},
        {"ADOKPROME", "ADOKPROME", "Glo:DOKPROME", "DOKPROME.TPS", 35, Driver::Indexed},
        {"PLACRAC", "PLA", "Glo:PLACRAC", "PLACRAC.TPS", 2, Driver::Indexed},
        {"NAROC", "NAROC", "GLO:NAROC", "NAROC.TPS", 2, Driver::Indexed},
        {"SFPARTN", "SFPARTN", "glo:SFPARTN", "SFPARTN.TPS", 8, Driver::Indexed},
        {"SFPARTFIN", "SFPARTFIN", "glo:SFPARTFIN", "SFPARTN.TPS", 18, Driver::Indexed},
        {"APPINS", "APPINS", "Glo:appins", "..\\APPINS.TPS", 2, Driver::Indexed},
        {"APPINRA", "APPINRA", "Glo:APPINRA", "..\\APPINRA.TPS", 3, Driver::Indexed},
        {"SFPRODAJ", "SFPRODAJ", "Glo:Sfprodaj", "SFPRODAJ.TPS", 2, Driver::Indexed},
        {"SFDRZAVE", "SFDrz", "GLO:SFDRZAVE", "SFDRZAVE.TPS", 2, Driver::Indexed},
        {"SFNACPL", "SFNACPL", "Glo:SFNACPL", "SFNACPL", 1, Driver::Indexed},
        {"SFBANBIC", "SFBANBIC", "Glo:SFBANBIC", "SFBANBIC.tps", 4, Driver::Indexed},
        {"eRACUNI", "eRACUNI", "glo:eRACUNI", "eRACUNI.tps", 1, Driver::Indexed},
        {"DavPros", "DAVPROS", "Glo:DAVPROS", "DAVPROS.TPS", 4, Driver::Indexed},
        {"DavParm", "DAVPARM", "Glo:DavParm", "davcnaBlagajnaNastavitve.txt", 0, Driver::LineText},
        {"DavOdgFursRa", "DAVODGFURSRA", "Glo:DavOdgFursRa", "IzhodFursRacun.txt", 0, Driver::LineText},
        {"DavRpr", "DAVRPR", "", "", 0, Driver::LineText},
        {"INVASCI", "INVASCI", "Glo:INVASCI", "INVASCII.txt", 0, Driver::SeparatedText},
        {"Zunanja", "ZUN", "Glo:Zunanja", "ZUNANJA.DBF", 0, Driver::DBase},
        {"ZUNFKNJK", "ZFK", "Glo:ZUNFKNJK", "ZUNFKNJK.DBF", 0, Driver::DBase},
        {"TmpWKF", "TmpWKF", "Glo:TmpWKF", "TmpWKF.tps", 1, Driver::Indexed},
        {"FifoTmp", "FIF", "", "FIFOTMP", 7, Driver::Indexed},
        {"ARTSTRO", "ARTSTRO", "GLO:ARTSTRO", "ARTSTRO.tps", 9, Driver::Indexed},
        {"RACKOP", "RACKOP", "Glo:RACKOP", "RACKOP.TPS", 0, Driver::Indexed},
    };
    for (const auto& c : cases) {
        const FileDef& def = file(c.label);
        EXPECT_EQ(def.prefix, c.prefix) << c.label;
        EXPECT_EQ(def.nameVariable, c.nameVariable) << c.label;
        EXPECT_EQ(def.defaultName, c.defaultName) << c.label;
        EXPECT_EQ(def.version, c.version) << c.label;
        EXPECT_EQ(def.driver, c.driver) << c.label;
    }
    EXPECT_EQ(file("INVASCI").driverOptions, "/COMMA=59/ALWAYSQUOTE=ON");
    // This explains the empty variable and default name of DavRpr in the cases above: its name
    // comes from a setting. The next check holds that no other file does this.
    EXPECT_EQ(file("DavRpr").nameFromSetting, "RacunZaFurs");
    EXPECT_EQ(labelsWhere([](const FileDef& d) { return !d.nameFromSetting.empty(); }),
              std::set<std::string_view>{"DavRpr"});
}

TEST(Dictionary, RegisteredAndPrivateWorkFiles)
{
    // Seven files, which together with the 66 registered ones counted above make up the 73.
    EXPECT_EQ(labelsWhere([](const FileDef& d) { return !d.registered; }),
              (std::set<std::string_view>{"DavOdgFursRa", "DavParm", "DavRpr", "INVASCI", "INVENTUR",
                                          "ZUNFKNJK", "Zunanja"}));
    // The two lists have no label in common, so each private work file is a registered one. A
    // leading "W" does not decide it either: WDOK and WDOKPROME are not private.
    EXPECT_EQ(labelsWhere([](const FileDef& d) { return d.privateWork; }),
              (std::set<std::string_view>{"FifoTmp", "TEMPBLAG", "TmpPrint", "TmpWKF", "WPROMET",
                                          "WZALOGA"}));
}

// ---- layouts ------------------------------------------------------------------

TEST(Dictionary, RecordLengthsFollowFromTheFieldTypes)
{
    // The stated length must equal the sum over the fields, so whoever changes a field's type,
    // size or count has to change recordLength in the same step.
    for (const auto& def : files())
        EXPECT_EQ(recordLength(def), def.recordLength) << def.label;

    // The sweep above would still pass if a field and the stated length were wrong by the same
    // amount; these fixed lengths catch that. ADOKUMENT has the 1049 bytes of its original, while
    // DOKUMEDN has 180 fewer, 869, because of its shorter remark lines.
    const std::pair<std::string_view, int> known[] = {
        {"DOKUMENT", 1049}, {"DOKPROME", 199}, {"RACUNI", 822},   {"ZALOGA", 625},
        {"eRACUNI", 8240},  {"DOKUMEDN", 869}, {"WZALOGA", 694},  {"SFPARTFIN", 718},
        {"DELNALOG", 197},  {"DavParm", 256},  {"ADOKUMENT", 1049}, {"ZUNFKNJK", 367},
    };
    for (auto [label, length] : known)
        EXPECT_EQ(recordLength(file(label)), length) << label;
}

TEST(Dictionary, FieldsLieAtTheStatedOffsets)
{
    // Without this count an empty list would let the loop pass with nothing checked. Six of the 73
    // files have no stated layout and rest on the length check alone.
    EXPECT_EQ(statedLayouts().size(), 67u);
    for (const auto& stated : statedLayouts()) {
        const FileDef& def = file(stated.label);
        EXPECT_EQ(int(def.fields.size()), stated.fieldCount) << stated.label;
        // The offsets show where each field starts, so a wrong length moves all fields after it
        // and is seen here. For the last field only the record length test can notice it.
        EXPECT_EQ(offsets(def), stated.offsets) << stated.label;
    }

    // The work-order header: remark lines of 80, everything after them 180 bytes earlier.
    const FileDef& dokumedn = file("DOKUMEDN");
    const auto at = offsets(dokumedn);
    // A field's index in the definition is also the index of its offset. The name must exist in
    // the file, since the position is used without a check.
    auto offsetOf = [&](std::string_view name) {
        return at[std::ranges::find(dokumedn.fields, name, &FieldDef::name) - dokumedn.fields.begin()];
    };
    // The steps of 80 can be followed here: 486 + 80 = 566, 566 + 80 = 646, 646 + 80 = 726, where
    // STATUS begins. The last offset, 865, leaves four bytes to the record's end at 869.
    EXPECT_EQ(offsetOf("OPOMBEDOKUMENTA1"), 486);
    EXPECT_EQ(offsetOf("OPOMBEDOKUMENTA2"), 566);
    EXPECT_EQ(offsetOf("OPOMBEDOKUMENTA3"), 646);
    EXPECT_EQ(offsetOf("STATUS"), 726);
    EXPECT_EQ(offsetOf("URAZAPISA"), 865);
}

TEST(Dictionary, GroupsNestWithinTheRecord)
{
    for (const auto& def : files()) {
        std::set<std::string_view> names;
        for (size_t i = 0; i < def.fields.size(); ++i) {
            const FieldDef& f = def.fields[i];
            // field() returns the first match, so a second field of the same name in one file
            // could never be reached by a key, link or rule.
            EXPECT_TRUE(names.insert(f.name).second) << def.label << ": " << f.name << " twice";
            if (f.type != FieldType::Group)
                continue;
            // members counts the entries that follow the group, with nested groups and their own
            // members included. A group at index 2 with 3 members covers 3 to 5, so end is 5. The
            // check comes before the inner loop because that loop reads up to end.
            const size_t end = i + size_t(f.members);
            ASSERT_LT(end, def.fields.size()) << def.label << ": " << f.name;
            for (size_t j = i + 1; j <= end; ++j) {
                const FieldDef& member = def.fields[j];
                if (member.type == FieldType::Group) {
                    // A nested group must close no later than the one around it. If the outer
                    // group ends at index 5, an inner one at 4 may have one member; with two it
                    // would reach 6 and fail.
                    EXPECT_LE(j + size_t(member.members), end) << def.label << ": " << member.name;
                }
            }
        }
    }
}

TEST(Dictionary, ArraysMemosAndExternalColumns)
{
    const FieldDef* months = field(file("ZALOGA"), "ZALOGAVREDNOSTMESEC");
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->type, FieldType::Dec);
    EXPECT_EQ(months->size, 13);
    EXPECT_EQ(months->places, 2);
    EXPECT_EQ(months->count, 15);
    // The same field has four decimal places in WZALOGA against two in ZALOGA, so the two layouts
    // must not be taken for one another even where the field names agree.
    EXPECT_EQ(field(file("WZALOGA"), "ZALOGAVREDNOSTMESEC")->places, 4);

    for (auto [label, name] : {std::pair{"SFPARTFIN", "OPOMBE"}, std::pair{"DELNALOG", "OPIS"}}) {
        const FileDef& def = file(label);
        ASSERT_EQ(def.memos.size(), 1u) << label;
        EXPECT_EQ(def.memos[0].name, name);
        EXPECT_EQ(def.memos[0].type, FieldType::Memo);
        EXPECT_EQ(def.memos[0].size, 1000);
    }
    EXPECT_EQ(field(file("DavPros"), "OPOMBE")->type, FieldType::Text);  // 1000 bytes in the record

    // Only fields that state an external column or a picture get into these maps. Because whole
    // maps are compared below, an entry that nobody expected fails the test just like a missing
    // one.
    std::map<std::pair<std::string_view, std::string_view>, std::string_view> externals, pictures;
    for (const auto& def : files()) {
        for (const auto& f : def.fields) {
            if (!f.external.empty())
                externals[{def.label, f.name}] = f.external;
            if (!f.picture.empty())
                pictures[{def.label, f.name}] = f.picture;
        }
    }
    // The text before the equals sign is the column's name in the outside table. It mostly repeats
    // the field's name, but SIFRA of eRACNAM goes by N1, so the one cannot be derived from the
    // other.
    const std::map<std::pair<std::string_view, std::string_view>, std::string_view> expected = {
        {{"Zunanja", "DEBIT"}, "DEBIT=N(18.2)"},         {{"Zunanja", "KREDIT"}, "KREDIT=N(18.2)"},
        {{"Zunanja", "DEBITDEM"}, "DEBITDEM=N(18.2)"},   {{"Zunanja", "KREDITDEM"}, "KREDITDEM=N(18.2)"},
        {{"Zunanja", "ST_DNEV"}, "ST_DNEV=N(4.0)"},      {{"Zunanja", "VB"}, "VB=L"},
        {{"Zunanja", "IZB"}, "IZB=L"},                   {{"eRACNAM", "SIFRA"}, "N1=N(6.0)"},
    };
    EXPECT_EQ(externals, expected);
    EXPECT_EQ(pictures, (std::map<std::pair<std::string_view, std::string_view>, std::string_view>{
                            {{"Zunanja", "ST_DNEV"}, "N4"}}));
    // The type of the outside column does not settle the type of the field: the logical column VB
    // is held as text, and the numeric column DEBIT as a floating-point number.
    EXPECT_EQ(field(file("Zunanja"), "VB")->type, FieldType::Text);
    EXPECT_EQ(field(file("Zunanja"), "DEBIT")->type, FieldType::F64);
}

// ---- keys -----------------------------------------------------------------------

TEST(Dictionary, KeysNameExistingFieldsUnderTheFilesPrefix)
{
    // The set stands outside the loop over the files, so a key name must be unique in the whole
    // dictionary and not just within its file.
    std::set<std::string_view> keyNames;
    for (const auto& def : files()) {
        // The prefix may have small letters, but the key names have it in capitals: prefix "SFDrz"
        // requires names that begin with "SFDRZ:".
        const std::string stored = upper(def.prefix) + ":";
        int primaries = 0;
        for (const auto& k : def.keys) {
            EXPECT_TRUE(keyNames.insert(k.name).second) << k.name << " twice";
            EXPECT_TRUE(k.name.starts_with(stored)) << k.name << " in " << def.label;
            EXPECT_FALSE(k.description.empty()) << k.name;
            EXPECT_FALSE(k.parts.empty()) << k.name;
            // A file may have no primary key but not two, and a primary key has to be unique. The
            // reverse does not hold: SFPARRA:SIFRAKLJUC is unique and even numbered without being
            // primary.
            primaries += k.primary;
            if (k.primary) {
                EXPECT_TRUE(k.unique) << k.name;
            }
            for (const auto& part : k.parts)
                EXPECT_NE(field(def, part.field), nullptr) << k.name << ": " << part.field;
            // Stops the test before a position beyond the last part is used as an index just
            // below.
            ASSERT_LE(k.autoNumber, int(k.parts.size())) << k.name;
            if (k.autoNumber > 0) {
                EXPECT_TRUE(k.unique) << k.name;
                // The position counts from 1 and the parts from 0. For DOK:ENOTASTEVILKAKLJUC it
                // is 5, so part 4 is taken, STEVILKADOKUMENTA. The numbered field must be numeric
                // and the key unique, or numbering could not give each record a number of its own.
                const FieldDef* numbered = field(def, k.parts[size_t(k.autoNumber - 1)].field);
                ASSERT_NE(numbered, nullptr);
                EXPECT_TRUE(isNumeric(*numbered)) << k.name;
            }
        }
        EXPECT_LE(primaries, 1) << def.label;
    }
}

TEST(Dictionary, KeysAsTheTablesGiveThem)
{
    struct Case {
        std::string_view label, key, description;
        bool unique, primary;
        std::vector<std::string_view> parts;
        std::string_view descendingPart;
        int autoNumber;
    };
    // The leading spaces in the descriptions belong to the expected text. Note the difference
    // between the two number keys: that of DOKUMENT contains ENOTA, that of RACUNI does not, so
    // two units may have a note of the same number but not an invoice of the same type, mark, kind
    // and number.
    const Case cases[] = {
        {"DOKUMENT", "DOK:ENOTASTEVILKAKLJUC", " PO ENOTI, VP IN ŠTEVILKI DOKUMENTA", true, true,
         {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA"}, "", 5},
        {"DOKUMENT", "DOK:PARTNERKLJUC", " PO PARTNERJU", false, false,
         {"PARTNER", "VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA", "ENOTA", "DATUMDOKUMENTA"},
         "DATUMDOKUMENTA", 0},
        {"RACUNI", "RACUNI:STEVILKAKLJUC", " PO ŠTEVILKI", true, true,
         {"VRSTAPRODAJE", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA"}, "", 4},
        {"RACDOB", "RACDOB:ENOTASTEVILKAKLJUC", "  PO ŠTEVILKI RAČUNA", true, true,
         {"VRSTAPRODAJE", "RACOZNAKADOKUMENTA", "RACVRSTAPROMETA", "RACSTEVILKADOKUMENTA",
          "STEVILKADOKUMENTA"}, "", 0},
        {"SFPARRA", "SFPARRA:SIFRAKLJUC", " PO ŠIFRI", true, false,
         {"SIFRAPARTNERJA", "SIFRAPOSLOVNEGARACUNA"}, "", 2},
        {"SFPARTN", "SFPARTN:DAVCNASTEVKLJUC", " PO DAVČNI ŠTEVILKI", false, false,
         {"IDENTIFIKACIJSKASTEVILKA"}, "", 0},
        {"ARTBB", "ARTBB:ARTIKELDATUMVRACILA", " PO ARTIKLU IN DATUMU VRAČILA", false, false,
         {"ENOTA", "EAN", "DATUMVRACILA"}, "DATUMVRACILA", 0},
        {"SFDRZAVE", "SFDRZ:STEVILKAKLJUC", " PO OZNAKI", true, false, {"OZNAKADRZAVE"}, "", 0},
        {"DELNALOG", "DELNALOG:NAROCILOKLJUC", "Ključ po številki naroćila.", false, false, {"NAROCILO"}, "", 0},
        {"TmpWKF", "TMPWKF:PO_VSEM", "TmpWKF:PO_VSEM", false, false,
         {"SIFRA1", "SIFRA2", "SIFRA3", "SIFRA4", "SIFRA5"}, "", 0},
        {"eRACNAM", "ERACNAM:PO_ZAPSTEV", "eRACNAM:PO_ZAPSTEV", true, true, {"SIFRA"}, "", 1},
    };
    for (const auto& c : cases) {
        const KeyDef* k = key(file(c.label), c.key);
        ASSERT_NE(k, nullptr) << c.key;
        EXPECT_EQ(k->description, c.description) << c.key;
        EXPECT_EQ(k->unique, c.unique) << c.key;
        EXPECT_EQ(k->primary, c.primary) << c.key;
        EXPECT_EQ(k->autoNumber, c.autoNumber) << c.key;
        std::vector<std::string_view> parts;
        for (const auto& part : k->parts) {
            parts.push_back(part.field);
            // Each part is checked in both directions: the named part must be descending and the
            // others must not be. An empty descendingPart equals no field name, so then the whole
            // key has to be ascending.
            EXPECT_EQ(part.descending, part.field == c.descendingPart) << c.key << ": " << part.field;
        }
        EXPECT_EQ(parts, c.parts) << c.key;
    }
    EXPECT_TRUE(file("WPROMET").keys.empty());
    EXPECT_TRUE(file("Zunanja").keys.empty());
}

TEST(Dictionary, OnlyTheListedKeysCompareWithRegardToCase)
{
    std::set<std::string_view> caseSensitive;
    for (const auto& def : files()) {
        for (const auto& k : def.keys) {
            // Collects the exceptions, since ignoring case is the rule. A new key must therefore
            // either set noCase or be added to the list below.
            if (!k.noCase)
                caseSensitive.insert(k.name);
        }
    }
    EXPECT_EQ(caseSensitive,
              (std::set<std::string_view>{"ARTIKLI:DRUZINAKLJUC", "NAROC:PO_SIFRI", "SFPARTFIN:ZRKLJUC",
                                          "SFPARTN:NAZIVKLJUC", "SFPARTN:SIFRAKLJUC", "SFPOREKL:PO_NAZIVU",
                                          "SFPOREKL:PO_SIFRI", "SFTARIFE:PO_NAZIVU", "SFTARIFE:PO_SIFRI",
                                          "TMPPRINT:PO_VSEM", "TMPWKF:PO_VSEM"}));
}

// ---- relations ------------------------------------------------------------------

TEST(Dictionary, RelationsLinkExistingFieldsThroughTheLeadingComponentsOfTheChildKey)
{
    for (const auto& parent : files()) {
        for (const auto& rel : parent.relations) {
            SCOPED_TRACE(std::string(parent.label) + " -> " + std::string(rel.child));
            const FileDef* child = dictionary::findFile(rel.child);
            ASSERT_NE(child, nullptr);
            const KeyDef* childKey = key(*child, rel.childKey);
            ASSERT_NE(childKey, nullptr) << rel.childKey;
            ASSERT_FALSE(rel.links.empty());
            // There may be fewer links than key parts but not more; the loop that reads the
            // leading parts below goes by the number of links and would otherwise run past the
            // key.
            ASSERT_LE(rel.links.size(), childKey->parts.size());
            std::set<std::string_view> linked, leading;
            for (const auto& link : rel.links) {
                EXPECT_NE(field(parent, link.parentField), nullptr) << link.parentField;
                EXPECT_NE(field(*child, link.childField), nullptr) << link.childField;
                linked.insert(link.childField);
            }
            // With n links, the linked child fields must be exactly the first n parts of the child
            // key, in whatever order the links are written. Only then do the children of one
            // parent lie next to each other in key order, so that they can be found by the key; a
            // link that skipped a leading part would leave them scattered.
            for (size_t i = 0; i < rel.links.size(); ++i)
                leading.insert(childKey->parts[i].field);
            EXPECT_EQ(linked, leading);
        }
    }
    // The copies of the document layouts are not parents of anything. DOKUMEDN is missing from
    // this list on purpose, because it is the parent of DOKPRODN.
    for (auto alias : {"ADOKUMENT", "ADOKPROME", "WDOK", "WDOKPROME", "DOKPRODN"})
        EXPECT_TRUE(file(alias).relations.empty()) << alias;
}

TEST(Dictionary, RelationModesAsTheTablesGiveThem)
{
    struct Case {
        std::string_view parent, child;
        RelationMode onUpdate, onDelete;
    };
    using enum RelationMode;
    // Changing and deleting are set independently. For ARTIKLI and DOKPROME a changed product key
    // is carried into the lines, but a product that still has lines cannot be deleted. DOKUMENT
    // holds DOKKOP to Restrict in both cases, though it cascades to its lines.
    const Case cases[] = {
        {"DOKUMENT", "DOKKOP", Restrict, Restrict}, {"DOKUMENT", "DOKPROME", Cascade, Cascade},
        {"DOKPROME", "SNSTEV", Cascade, Cascade},   {"RACUNI", "RACDOB", Cascade, Cascade},
        {"RACUNI", "RACPROME", Cascade, Cascade},   {"RACPROME", "SNSTEV", Cascade, Cascade},
        {"ARTIKLI", "DOKPROME", Cascade, Restrict}, {"ARTIKLI", "RACPROME", Cascade, Restrict},
        {"ARTIKLI", "INVENDET", Cascade, Restrict}, {"ARTIKLI", "ZALOGA", Cascade, Cascade},
        {"ARTIKLI", "KUPARTPO", Cascade, Cascade},  {"SFPARTN", "DOKUMENT", Cascade, Restrict},
        {"SFPARTN", "RACUNI", Cascade, Restrict},   {"SFPARTN", "DOKUMEDN", Cascade, Restrict},
        {"SFPARTN", "SFPAROS", Cascade, Cascade},   {"APPINS", "APPINRA", Cascade, Restrict},
        {"SFENOTE", "ZALOGA", Cascade, Restrict},   {"SFGRUPE", "SFPODGRU", Cascade, Cascade},
        {"eRACUNI", "eRACUNIP", Cascade, Cascade},  {"INVENTUR", "INVENDET", Cascade, Cascade},
        {"DOKUMEDN", "DOKPRODN", Cascade, Cascade},
    };
    for (const auto& c : cases) {
        const RelationDef& rel = relation(c.parent, c.child);
        EXPECT_EQ(rel.onUpdate, c.onUpdate) << c.parent << " -> " << c.child;
        EXPECT_EQ(rel.onDelete, c.onDelete) << c.parent << " -> " << c.child;
    }
    // Shows that linked fields need not have the same name: EAN in ARTIKLI corresponds to EANKODA
    // in INVTPS. Code that follows a relation has to use both names of the link.
    const auto& links = relation("ARTIKLI", "INVTPS").links;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].parentField, "EAN");
    EXPECT_EQ(links[0].childField, "EANKODA");
}

TEST(Dictionary, RelationsJoinTheFilesIntoTheStatedGroups)
{
    // Finds the connected groups with a union of sets: each file starts as its own root, and each
    // relation then joins two roots.
    std::map<std::string_view, std::string_view> root;
    for (const auto& def : files())
        root[def.label] = def.label;
    auto find = [&](std::string_view label) {
        // Climbs until a label is its own root. This ends because the joining step below only ever
        // repoints a root to another root, or to itself when the two files are already in one
        // group, so no circle can arise.
        while (root[label] != label)
            label = root[label];
        return label;
    };
    for (const auto& def : files()) {
        // The root of the child's group is repointed, not the child itself; otherwise the files
        // already joined to the child would be left behind.
        for (const auto& rel : def.relations)
            root[find(rel.child)] = find(def.label);
    }
    // Grouping needs a second pass after all relations are joined, since a root found earlier may
    // have been placed under another one later.
    std::map<std::string_view, std::set<std::string_view>> groups;
    for (const auto& def : files())
        groups[find(def.label)].insert(def.label);

    // Files without any relation form groups of one and are left out. As sets of sets are
    // compared, it does not matter which member became the root or in which order the relations
    // came.
    std::set<std::set<std::string_view>> joined;
    for (const auto& [_, members] : groups) {
        if (members.size() > 1)
            joined.insert(members);
    }
    // The large group hangs together through shared children: RACUNI and ARTIKLI are both parents
    // of RACPROME, and INVENTUR comes in through INVENDET, which is also a child of ARTIKLI. One
    // new relation between two of these groups would merge them and change the expected sets.
    const std::set<std::set<std::string_view>> expected = {
        {"ARTIKLI", "ZALOGA", "SFENOTE", "SPRECEN", "SNSTEV", "RACPROME", "RACUNI", "PLRACFIN",
         "RACDOB", "SFPARTN", "DOKUMENT", "DOKPROME", "DOKKOP", "DOKUMEDN", "DOKPRODN", "SFPAROS",
         "SFPARRA", "KUPARTPO", "POPISINV", "INVTPS", "ARTSTRO", "DELNALOG", "INVENDET", "INVENTUR"},
        {"APPINS", "APPINRA"},
        {"SFGRUPE", "SFPODGRU"},
        {"eRACUNI", "eRACUNIP"},
    };
    EXPECT_EQ(joined, expected);
}

// ---- rules and initial values ----------------------------------------------------

TEST(Dictionary, ValidationRulesAsTheTablesGiveThem)
{
    for (const auto& def : files()) {
        for (const auto& r : def.rules) {
            EXPECT_NE(field(def, r.field), nullptr) << def.label << ": " << r.field;
            ASSERT_FALSE(r.values.empty()) << def.label << ": " << r.field;
            // Each label in the list text stands between two quotes, so the count must be even and
            // half of it must equal the number of values. "'Da','Ne','Pavšal'" has six quotes,
            // which gives three labels for D, N and P. A label with an apostrophe in it would
            // upset the count.
            EXPECT_EQ(std::ranges::count(r.listText, '\'') % 2, 0) << r.listText;
            EXPECT_EQ(size_t(std::ranges::count(r.listText, '\'') / 2), r.values.size())
                << def.label << ": " << r.field;
        }
    }

    struct Case {
        std::string_view label, field;
        std::vector<std::string_view> values;
        std::string_view description, listText;
    };
    // Values and labels belong together by position, so the order matters and is compared as it
    // stands: ZDRZAVAROVANJE lists "1" before "0", to match its two labels. The spaces inside
    // those labels are part of the text.
    const Case cases[] = {
        {"DOKUMENT", "STATUSPARTNERJA", {"D", "N", "P"}, "Zavezanec za plačilo DDV (DA/NE/PAVŠAL)",
         "'Da','Ne','Pavšal'"},
        {"WDOK", "NACINDODELJEVANJASTEVILK", {"C", "B"}, "C - centralno;  ali B -  po elektronski napravi;",
         "'Centralno','Po elek. napravi'"},
        {"DOKPRODN", "BLAGOALISTORITEV", {"B", "S"}, "Blago ali storitev ( S-storitev / prazno ali B - blago )",
         "'Blago','Storitev'"},
        {"RACUNI", "NACINPLACILA", {"B", "G", "D"}, "B - brezgotov., G - gotovinsko, D - dobropis",
         "'Brezgotovinsko','Gotovinsko','Dobropis'"},
        {"SFPARTN", "BONITETA", {"1", "2", "3", "4", "5"}, "Bonitetni razred partnerja (1,2,3,4,5)",
         "'Prvi','Drugi','Tretji','Neplačnik','Blokada poslovanja'"},
        {"SFPARTFIN", "ZDRZAVAROVANJE", {"1", "0"}, "Ali plačuje zdr.zavarovanje sama firma 1 ali servis 0",
         "' Delodajalec',' Servis'"},
        {"APPINS", "PRAVNAOBLIKA", {"D.O.O.", "D.N.O.", "D.D.", "K.D.", "S.P.", "ZAVOD", "DRUŠTVO", "Ostalo"},
         "Pravna oblika firme", "'D.O.O.','D.N.O.','D.D.','K.D.','S.P.','ZAVOD','DRUŠTVO','Ostalo'"},
        {"SFVRPROM", "PROMETNAZALOGO", {"+", "-", "0"}, "Ali vrsta prometa povečuje ali zmanjšuje zalogo",
         "'Povečuje zalogo','Zmanjšuje zalogo','Ne vpliva'"},
        {"DELNALOG", "STATUS", {"0", "1", "2", "3"}, "Stanje delovnega naloga.",
         "'Odprt','V delu','Prekinjen','Zaključen'"},
    };
    for (const auto& c : cases) {
        const auto& rules = file(c.label).rules;
        auto it = std::ranges::find(rules, c.field, &RuleDef::field);
        ASSERT_NE(it, rules.end()) << c.label << ": " << c.field;
        EXPECT_EQ(it->values, c.values) << c.label << ": " << c.field;
        EXPECT_EQ(it->description, c.description) << c.label << ": " << c.field;
        EXPECT_EQ(it->listText, c.listText) << c.label << ": " << c.field;
    }
    // Here the rule is taken by its index, so the order of the rules of SFVRPROM matters as well:
    // the second one must have nine values.
    EXPECT_EQ(file("SFVRPROM").rules[1].values.size(), 9u);
}

TEST(Dictionary, InitialValuesAsTheTablesGiveThem)
{
    for (const auto& def : files()) {
        for (const auto& initial : def.initials)
            EXPECT_NE(field(def, initial.field), nullptr) << def.label << ": " << initial.field;
    }
    using K = InitialValue::Kind;
    struct Case {
        std::string_view label, field;
        K kind;
        std::string_view value;
    };
    // A constant carries its text in value. For the current year and today's date the text is
    // expected to be empty, since the kind alone says what to fill in.
    const Case cases[] = {
        {"DOKUMENT", "STATUSPARTNERJA", K::Constant, "D"}, {"DOKUMENT", "LETONALOGA", K::CurrentYear, ""},
        {"DOKUMEDN", "LETONALOGA", K::CurrentYear, ""},    {"DOKPROME", "SIFRADDV", K::Constant, "1"},
        {"WDOKPROME", "LASTNAPORABA", K::Constant, "0"},   {"PLRACFIN", "VRSTAPRODAJE", K::Constant, "M"},
        {"SFPARTN", "NAZIVDRZAVE", K::Constant, "SLOVENIJA"}, {"SFPARTN", "BONITETA", K::Constant, "1"},
        {"SFPARTFIN", "SKUPINA", K::Constant, "S."},       {"SFPARPOG", "DATUMPOGBLAGO", K::Today, ""},
        {"SFPARPOG", "DATUMPOGSTORITEV", K::Today, ""},    {"SFDDV", "SIFRADDV", K::Constant, "1"},
        {"SFSTRM", "BILANCNAENOTA", K::Constant, "1"},     {"DavPros", "PREMICPROSTOR", K::Constant, "N"},
        {"ARTSTRO", "KOLICINA", K::Constant, "0"},         {"DELNALOG", "KOLICINA", K::Constant, "1"},
    };
    for (const auto& c : cases) {
        const auto& initials = file(c.label).initials;
        auto it = std::ranges::find(initials, c.field, &InitialValue::field);
        ASSERT_NE(it, initials.end()) << c.label << ": " << c.field;
        EXPECT_EQ(it->kind, c.kind) << c.label << ": " << c.field;
        EXPECT_EQ(it->value, c.value) << c.label << ": " << c.field;
    }
}

// ---- copies of the document layouts ------------------------------------------

TEST(Dictionary, CopiesKeepTheLayoutAndKeysOfTheirOriginal)
{
    struct Case {
        std::string_view copy, original, aliasOf;
        bool ownRules;  // rules and initial values of their own (an alias uses its file's)
        int version;
    };
    // Two sorts of copies are compared. The first two rows are aliases, which name their original
    // in aliasOf and have its version. The other four are files of their own with their own
    // versions, rules and initial values.
    const Case cases[] = {
        {"ADOKUMENT", "DOKUMENT", "DOKUMENT", false, 26}, {"ADOKPROME", "DOKPROME", "DOKPROME", false, 35},
        {"WDOK", "DOKUMENT", "", true, 2},                {"WDOKPROME", "DOKPROME", "", true, 2},
        {"DOKUMEDN", "DOKUMENT", "", true, 3},            {"DOKPRODN", "DOKPROME", "", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const FileDef& copy = file(c.copy);
        const FileDef& original = file(c.original);
        EXPECT_EQ(copy.prefix, c.copy);
        EXPECT_EQ(copy.aliasOf, c.aliasOf);
        EXPECT_EQ(copy.version, c.version);
        EXPECT_TRUE(copy.registered);
        // An alias must use its original's variable, so that both names lead to the same table:
        // ADOKUMENT has "Glo:DOKUMENT". A separate copy gets a variable after its own label, as
        // WDOK has "Glo:WDOK".
        const std::string nameVariable =
            c.aliasOf.empty() ? "Glo:" + std::string(c.copy) : std::string(original.nameVariable);
        EXPECT_EQ(copy.nameVariable, nameVariable);

        // The loop reads both lists by the same index, so it may start only when they are equally
        // long. The same goes for the keys below.
        ASSERT_EQ(copy.fields.size(), original.fields.size());
        for (size_t i = 0; i < copy.fields.size(); ++i) {
            const FieldDef& a = copy.fields[i];
            const FieldDef& b = original.fields[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.type, b.type);
            // The one permitted difference in size: the remark lines of DOKUMEDN have 80
            // characters, whatever the original has. A change to any other field of DOKUMENT or
            // DOKPROME has to be repeated in their copies.
            const bool shorterRemark = c.copy == "DOKUMEDN" && a.name.starts_with("OPOMBEDOKUMENTA");
            EXPECT_EQ(a.size, shorterRemark ? 80 : b.size) << a.name;
        }

        ASSERT_EQ(copy.keys.size(), original.keys.size());
        for (size_t i = 0; i < copy.keys.size(); ++i) {
            const KeyDef& a = copy.keys[i];
            const KeyDef& b = original.keys[i];
            // Only the part before the colon changes. "DOK:PARTNERKLJUC" becomes
            // "WDOK:PARTNERKLJUC", because substr begins at the colon and keeps it.
            EXPECT_EQ(a.name, std::string(c.copy) + std::string(b.name.substr(b.name.find(':'))));
            EXPECT_EQ(a.description, b.description);
            EXPECT_EQ(a.unique, b.unique);
            EXPECT_EQ(a.primary, b.primary);
            EXPECT_EQ(a.autoNumber, b.autoNumber);
            EXPECT_TRUE(std::ranges::equal(a.parts, b.parts, [](const KeyPart& x, const KeyPart& y) {
                return x.field == y.field && x.descending == y.descending;
            }));
        }

        // An alias must carry no rules or initial values itself, while a separate copy must have
        // as many as its original.
        EXPECT_EQ(copy.rules.size(), c.ownRules ? original.rules.size() : 0u);
        EXPECT_EQ(copy.initials.size(), c.ownRules ? original.initials.size() : 0u);
    }
}

// ---- mended faults -----------------------------------------------------------------

// Invoice lines typed by hand hold zeros in their source fields; any number of them may
// stand together, while a delivery-note line is still invoiced only once.
TEST(DictionaryFaults, SourceLineKeyIsUniqueOnlyForNonZeroSourceNumbers)
{
    const FileDef& racprome = file("RACPROME");
    const KeyDef* source = key(racprome, "RACPROME:VHODNIDOKUMENTKLJUC");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->unique);
    EXPECT_EQ(source->description, " PO VHODNEM DOKUMENTU");

    const auto zeroField = source->uniqueUnlessZero;
    EXPECT_EQ(zeroField, "VHODSTEVILKADOKUMENTA");
    // The field that lifts the uniqueness must itself be a part of the key, so that whether a
    // record is exempt can be told from its key values alone.
    EXPECT_TRUE(std::ranges::any_of(source->parts, [&](const KeyPart& p) { return p.field == zeroField; }));
    ASSERT_NE(field(racprome, zeroField), nullptr);
    EXPECT_TRUE(isNumeric(*field(racprome, zeroField)));

}

// A new record of a numbered file is added when primed, before its name is typed: a blank
// name binds nobody, so a second station's new record (or one left by a crash) does not
// block the code list. Only these keys leave records out.
TEST(DictionaryFaults, BlankNamesAndZeroSourceNumbersAreLeftOutOfUniqueKeys)
{
    // For the key on source numbers zero is the exempting value; for the names it is a blank,
    // although the setting is called uniqueUnlessZero in both cases.
    const std::map<std::string_view, std::string_view> exempt = {
        {"RACPROME:VHODNIDOKUMENTKLJUC", "VHODSTEVILKADOKUMENTA"},
        {"SFVRPROM:OPISPROMETAKLJUC", "OPISPROMETA"},
        {"SFENOTE:NAZIVKLJUC", "NAZIV"},
        {"SFEM:NAZIVKLJUC", "NAZIVEM"},
        {"SFGRUPE:NAZIVKLJUC", "NAZIV"},
        {"SFPRODAJ:IMEKLJUC", "IME"},
        {"SFBANKE:NAZIVKLJUC", "POSLOVNABANKANAZIV"},
        {"ERACNAM:PO_KODI", "KODA"},
    };
    for (const auto& def : files()) {
        for (const auto& k : def.keys) {
            const auto it = exempt.find(k.name);
            // A key outside the list must have an empty setting. Exempting another key therefore
            // means adding it here, and it has to be unique, since the exemption has no meaning
            // otherwise.
            EXPECT_EQ(k.uniqueUnlessZero, it == exempt.end() ? "" : it->second) << k.name;
            if (it == exempt.end())
                continue;
            EXPECT_TRUE(k.unique) << k.name;
            EXPECT_TRUE(std::ranges::any_of(k.parts, [&](const KeyPart& p) { return p.field == it->second; }))
                << k.name;
        }
    }
}

// A later invoice may take the number of a deleted one and would inherit its payments.
TEST(DictionaryFaults, InvoiceWithPaymentsIsNotDeleted)
{
    const RelationDef& payments = relation("RACUNI", "PLRACFIN");
    EXPECT_EQ(payments.onDelete, RelationMode::Restrict);
    // None is a third mode beside Restrict and Cascade, so the protection of payments rests on the
    // delete mode alone. The four links below are as many as the parts of the invoice's number
    // key.
    EXPECT_EQ(payments.onUpdate, RelationMode::None);
    EXPECT_EQ(payments.childKey, "PLRACFIN:RACUNKLJUC");
    EXPECT_EQ(payments.links.size(), 4u);
}

// Serial numbers belong to a document (or invoice) and a product, not to one line: several
// lines of the same product share them, and a cascade from one line must leave them to
// the others. Such children are exactly those whose parent links are no unique key.
TEST(DictionaryFaults, SerialNumbersAreSharedByTheLinesOfAProduct)
{
    EXPECT_TRUE(relation("DOKPROME", "SNSTEV").childrenShared);
    EXPECT_TRUE(relation("RACPROME", "SNSTEV").childrenShared);

    for (const auto& parent : files()) {
        for (const auto& rel : parent.relations) {
            std::set<std::string_view> linked;
            for (const auto& link : rel.links)
                linked.insert(link.parentField);
            // The links identify one parent if they cover all parts of at least one unique key.
            // Links on the four fields of RACUNI:STEVILKAKLJUC can match only one invoice. Links
            // that leave out the line's position match several lines with the same product, so
            // their children are shared.
            const bool identifiesParent = std::ranges::any_of(parent.keys, [&](const KeyDef& k) {
                return k.unique && std::ranges::all_of(k.parts, [&](const KeyPart& p) {
                    return linked.contains(p.field);
                });
            });
            // Checked in both directions, so a new relation has to set childrenShared to fit its
            // links. A missing flag would let the cascade from one parent remove children that
            // others still use.
            EXPECT_EQ(rel.childrenShared, !identifiesParent)
                << parent.label << " -> " << rel.child;
        }
    }
}

// The partner mirror's default name is the partner file's; their layouts differ, so the
// one must never be opened on the other's table.
TEST(DictionaryFaults, PartnerMirrorNeverSharesThePartnerTable)
{
    EXPECT_EQ(labelsWhere([](const FileDef& d) { return !d.mustNotShareTableWith.empty(); }),
              std::set<std::string_view>{"SFPARTFIN"});
    EXPECT_EQ(file("SFPARTFIN").mustNotShareTableWith, "SFPARTN");
    EXPECT_NE(file("SFPARTFIN").recordLength, file("SFPARTN").recordLength);

    // No other two files (aliases apart) meet under one default name.
    std::map<std::string, std::set<std::string_view>> byName;
    // Aliases are left out because they are meant to meet their original under one name, and files
    // without a default name because they would all meet under the empty one. Names are compared
    // in capitals, so "X.TPS" and "X.tps" count as the same.
    for (const auto& def : files()) {
        if (def.aliasOf.empty() && !def.defaultName.empty())
            byName[upper(def.defaultName)].insert(def.label);
    }
    std::set<std::set<std::string_view>> shared;
    for (const auto& [_, labels] : byName) {
        if (labels.size() > 1)
            shared.insert(labels);
    }
    // The only pair allowed is the one that mustNotShareTableWith keeps apart. A new file whose
    // default name is already taken fails here.
    EXPECT_EQ(shared, (std::set<std::set<std::string_view>>{{"SFPARTFIN", "SFPARTN"}}));
}

}  // namespace test_dictionary
