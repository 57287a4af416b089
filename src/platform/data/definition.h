#pragma once
// Definitions of data files: what the data dictionary declares and the
// data-file layer runs. Plain aggregates, so a dictionary is a table of
// constants (see src/dictionary).
//
// Names are kept as the dictionary spells them: a field's full name is the
// file's prefix, a colon and the field's own name ("RACUNI:ZOI"); here only
// the own name is stored ("ZOI"). Keys are stored with their full names
// ("DOK:ENOTASTEVILKAKLJUC").

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::data {

enum class FieldType : std::uint8_t {
    Text,    // text n: n bytes, blank-padded
    ZText,   // ztext n: zero-terminated in n bytes
    U8,
    I16,
    U16,
    I32,
    U32,
    Dec,     // dec d.p (packed decimal)
    Date,    // date of the file driver (a day number inside the program)
    F64,     // dBase numeric
    Group,   // a name for the `members` fields that follow; no bytes of its own
    Memo,    // memo n: up to n bytes beside the record
};

struct FieldDef {
    std::string_view name;      // own name, upper case, without the prefix
    FieldType type = FieldType::Text;
    int size = 0;               // text/ztext/memo: n; dec: digits d; others: 0
    int places = 0;             // dec: p
    int count = 1;              // array length (× k), 1 for a single value
    int members = 0;            // group: how many fields follow as its members
    std::string_view external;  // dBase column, as "DEBIT=N(18.2)" or "VB=L"
    std::string_view picture;   // display picture of a text field that holds a number ("N4")
};

struct KeyPart {
    std::string_view field;     // own field name; an array element as "NAME[3]" (1-based)
    bool descending = false;
};

struct KeyDef {
    std::string_view name;         // full name, "DOK:ENOTASTEVILKAKLJUC"
    std::string_view description;  // shown in the duplicate-key message
    bool unique = false;
    bool primary = false;
    bool noCase = true;            // text components compared without regard to case
    std::vector<KeyPart> parts;
    int autoNumber = 0;            // 1-based number of the numbered component, 0 none
    // A unique key that binds only the records whose component of this own name is
    // not zero (or blank): any number of records holding zero there may share the
    // other components. Empty: the key binds every record.
    std::string_view uniqueUnlessZero;
};

enum class Driver : std::uint8_t {
    Indexed,        // the program's indexed record files (SQLite tables)
    LineText,       // one fixed-length line of text per record
    SeparatedText,  // separated, quoted fields per line
    DBase,          // dBase III table
};

enum class RelationMode : std::uint8_t { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

struct LinkPair {
    std::string_view parentField;  // own field name in the parent
    std::string_view childField;   // own field name in the child
};

// Declared with the parent file.
struct RelationDef {
    std::string_view child;        // label of the child file
    std::string_view childKey;     // full key name in the child
    RelationMode onUpdate = RelationMode::None;
    RelationMode onDelete = RelationMode::None;
    std::vector<LinkPair> links;
    // Several parent records may carry the same link values, and the child records
    // belong to all of them (serial numbers belong to a document and product, not to
    // one line). An update or delete of one parent then touches the children only
    // when no other record, of this parent file or of another parent of the child
    // through the same key, carries the old link values any more.
    bool childrenShared = false;
};

struct RuleDef {
    std::string_view field;                 // own field name
    std::vector<std::string_view> values;   // allowed values ("D", "N", "1" ...)
    std::string_view description;           // %Field of the Value Error message
    std::string_view listText;              // %Message: "'Da','Ne','Pavšal'"
};

struct InitialValue {
    enum class Kind : std::uint8_t { Constant, Today, CurrentYear };
    std::string_view field;
    Kind kind = Kind::Constant;
    std::string_view value;        // constant as text (numbers as "1", "0.00")
};

struct FileDef {
    std::string_view label;        // "DOKUMENT"
    std::string_view prefix;       // "DOK"
    Driver driver = Driver::Indexed;
    std::string_view defaultName;  // "DOKUMENT.TPS", "..\\APPINS.TPS"
    // Key of section "FILE" exactly as spelt ("Glo:DOKUMENT", "glo:SFPARTN");
    // empty for a file with a fixed name.
    std::string_view nameVariable;
    // Label of the file whose name variable, priming and numbering this one shares
    // (the aliases); empty otherwise.
    std::string_view aliasOf;
    // The program setting that holds the name of a file without a "FILE" key and
    // without a default name ("RacunZaFurs", zero-terminated, for DavRpr); empty otherwise.
    std::string_view nameFromSetting;
    // Label of a file whose table this one must never be opened on, although their
    // names may resolve alike (the same default name, different layouts): this file
    // is then refused and the other one keeps the table.
    std::string_view mustNotShareTableWith;
    std::string_view driverOptions;  // "/COMMA=59/ALWAYSQUOTE=ON"
    int version = 0;                 // structure version
    bool registered = true;          // registered with its structure version at start-up
    // A work file of reports and computations: private to the running program
    // (kept in its private database, never shared with another workstation).
    bool privateWork = false;
    int recordLength = 0;            // bytes, as the layout gives it (for the self-check)
    std::vector<FieldDef> memos;     // memos come first in field numbering
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    std::vector<RelationDef> relations;  // where this file is the parent
    std::vector<RuleDef> rules;
    std::vector<InitialValue> initials;
    // Text fields (own names) that lists order by without a key: the table keeps their
    // sort key in the program's letter order ("aAbBcCčČ...": small before capital, case
    // counted) as it keeps a key's, so that every store orders them alike.
    // A kept key rather than an ordering function or collation of the store: the stored
    // bytes compare the same in SQLite and on the server, the file stays readable and
    // writable by any SQLite tool (no index names a collation of the program's own), and
    // a write pays one key per listed text; a file not named here pays nothing.
    std::vector<std::string_view> orderedTexts;
};

}  // namespace platform::data
