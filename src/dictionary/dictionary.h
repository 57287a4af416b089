#pragma once
// The data dictionary: every data file of the program, defined once, as data.

#include "platform/data/definition.h"

#include <string_view>
#include <vector>

namespace dictionary {

using platform::data::FileDef;
using platform::data::RelationDef;

// Every data file, in the order of their labels by character code (capital letters
// before small ones): the order in which file names are resolved and structures
// registered at start-up. Built on first use.
const std::vector<FileDef>& files();

// The file with this label, spelt exactly ("DOKUMENT", "eRACUNI"); nullptr when none.
const FileDef* findFile(std::string_view label);

// The file whose name variable is this key of section "FILE", compared without regard
// to case ("glo:dokument" finds DOKUMENT). The aliases share their file's variable and
// are never the answer. nullptr when no file has it.
const FileDef* findByNameVariable(std::string_view key);

// The keys of section "FILE" as spelt, one per name variable, in label order.
std::vector<std::string_view> nameVariables();

// What the definitions say beyond the members of FileDef:

// For a key marked uniqueUnlessZero, the component whose zero exempts a record from the
// key's uniqueness ("VHODSTEVILKADOKUMENTA": invoice lines not made from a delivery-note
// line hold zeros there); empty for other keys.
std::string_view uniqueUnlessZeroField(std::string_view keyName);

// True when several records of `parent` carry the same link values, so that the child
// records belong to all of them (serial numbers belong to the document and product,
// not to one line). A cascade must touch such children only when no other parent record
// carries the old link values any more.
bool childrenShared(const FileDef& parent, const RelationDef& relation);

// The label of the file whose table this file must never resolve to (same default name,
// different layout): "SFPARTN" for SFPARTFIN. Empty when none.
std::string_view mustNotShareTableWith(std::string_view label);

// The program variable that holds the name of a file without a "FILE" key and without a
// default name ("RacunZaFurs", zero-terminated, for DavRpr). Empty when none.
std::string_view nameFromVariable(std::string_view label);

// The display picture of a text field that holds a number ("N4"); empty when none.
std::string_view textPicture(std::string_view label, std::string_view field);

}  // namespace dictionary
