// The define table, the group table and the sound-property tables of one
// program as C++: a header declaring each table's accessor class, its global
// instance and pointer, and a source with the rows.
#pragma once

#include <string>

#include "tools/soundtool/soundcsv.h"

namespace soundtool {

struct TableSources {
  std::string header;
  std::string source;
};

// headerInclude: how the source includes the header.
TableSources WriteTableSources(const SoundSet& set, const std::string& headerInclude);

}  // namespace soundtool
