// The sound CSV, the one source of the sound project, the define table and
// the sound-property tables.  Lines, comma-separated, '#' starts a comment;
// the last field of every line says which program's data it is ("dev",
// "release" or "both"):
//
//   group,<name>,<group ID>,<role>,<row name>,<config>
//       role: permanent, fe, hud, surface, stadium, captain, sidekick or other
//       (where the audio loader puts the group; the tool checks that the
//       permanent groups fit the primary stack and every match the secondary);
//       row name: how the group table writes the name (the define table
//       writes <name>; the two are matched without regard to case)
//   sound,<name>,<group>,<tone|noise|sweep>,<f1>,<f2>,<seconds>,<level>,<loop 0|1>,<bend>,<config>
//       sound IDs count from 0 in line order, per program; bend in semitones
//   table,<name>,<authored file>,<config>
//   row,<table>,<sound type>,<kit sound>,<volume>,<delay>,<reverb>,<volume group>,<priority>,<config>
//
// Per program the define table holds the groups (in line order) and then the
// sounds by ID; no two of its names may share a lower-case hash.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/common/namehash.h"
#include "tools/soundtool/soundproject.h"

namespace soundtool {

constexpr std::uint32_t CONFIG_DEV = 1u;
constexpr std::uint32_t CONFIG_RELEASE = 2u;

// Stack sizes the groups must fit: the primary stack less the kit's own part,
// and the secondary stack.
constexpr std::uint32_t kPrimaryStackBytes = 0x4F5000u - 0x4000u - 0x500u;
constexpr std::uint32_t kSecondaryStackBytes = 0x20B000u;

struct CsvGroup {
  int line = 0;
  std::string name, role, rowName;
  std::uint16_t id = 0;
  std::uint32_t configs = 0;
};

struct CsvSound {
  int line = 0;
  std::string name, group;
  SynthSpec synth;
  std::uint8_t bend = 2;
  std::uint32_t configs = 0;
};

struct CsvTable {
  int line = 0;
  std::string name, file;
  std::uint32_t configs = 0;
};

struct CsvRow {
  int line = 0;
  std::string table, type, sound;
  float volume = 0.5f, delay = 0.0f, reverb = 0.5f;
  std::int32_t group = 1, priority = 0;
  std::uint32_t configs = 0;
};

struct SoundCsv {
  std::vector<CsvGroup> groups;
  std::vector<CsvSound> sounds;
  std::vector<CsvTable> tables;
  std::vector<CsvRow> rows;
};

// One program's sound data.
struct SoundSet {
  std::vector<ProjectGroup> groups;
  std::vector<std::string> roles;                 // per group
  std::vector<std::string> rowNames;              // per group, as the group table writes them
  std::vector<ProjectSound> sounds;               // by ID
  std::vector<std::pair<std::string, std::uint32_t>> defines;   // groups, then sounds
  std::vector<CsvTable> tables;
  std::map<std::string, std::vector<CsvRow>> rows;   // per table, in line order
};

// The game files its names under their lower-case name hash.
using tools::LowerNameHash;

// Reads the CSV; false with the reasons ("line N: ...") in errors.
bool ParseSoundCsv(const std::string& text, SoundCsv* out, std::vector<std::string>* errors);
// One program's data from the CSV; false with the reasons in errors.  Rows
// naming a kit sound that is no define are listed in warnings.
bool BuildSoundSet(const SoundCsv& csv, std::uint32_t config, SoundSet* out, std::vector<std::string>* errors,
                   std::vector<std::string>* warnings);
// Whether the groups fit their stacks.
bool CheckStackFit(const SoundSet& set, const ProjectImages& images, std::vector<std::string>* errors);

}  // namespace soundtool
