#pragma once
// The names of section "FILE" for a start that may still be refused: the names of
// missing or blank keys are taken without being written, and written once the start
// goes on (a refused start writes nothing).

#include "platform/config/paths.h"

#include <cstdint>
#include <vector>

namespace platform {

// Whether the names given to missing or blank keys are written to them at once, or
// left for writeMissingDataFileKeys.
enum class MissingFileKeys : std::uint8_t { Write, Leave };
std::vector<QString> resolveDataFileNames(Settings& settings, const PathMap& paths,
                                          const std::vector<DataFileKey>& files, MissingFileKeys missing);
// Writes every missing or blank key of `files` with its name, all in one save of the
// file. False when it could not be written.
bool writeMissingDataFileKeys(Settings& settings, const PathMap& paths, const std::vector<DataFileKey>& files);

}  // namespace platform
