// The define table, the group table and the sound-property tables of one
// program as C++: a header declaring each table's accessor class, its global
// instance and pointer, and a source with the rows.
#pragma once

#include <string>
#include <vector>

#include "tools/soundtool/soundcsv.h"

namespace soundtool {

struct TableSources {
  std::string header;
  std::string source;
};

// headerInclude: how the source includes the header.
TableSources WriteTableSources(const SoundSet& set, const std::string& headerInclude);

// A sound-property table as the HTML page the sound designer's reload reads
// back: a header row the reader skips (its first cell starts with '!'), then
// one row per sound type with six cells: type, kit sound, volume, delay,
// reverb and volume group, each on a line of its own.
struct PropertyPage {
  std::string file;   // the table's authored file name
  std::string html;
};
std::vector<PropertyPage> WritePropertyPages(const SoundSet& set);

// The disc manifest's lines that put the pages on the development disc's
// "audio/": source prefix, as "build:audio/dev/".
std::string WritePropertyPageManifest(const std::vector<PropertyPage>& pages, const std::string& sourcePrefix);

}  // namespace soundtool
