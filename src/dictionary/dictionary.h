#pragma once
// The data dictionary: every data file of the program, defined once, as data.

#include "platform/data/definition.h"

#include <string_view>
#include <vector>

namespace dictionary {

using platform::data::FileDef;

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

}  // namespace dictionary
