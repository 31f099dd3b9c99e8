/*
 * Turns the sound CSV into the sound set of one program and checks that its groups fit in memory.
 * ParseSoundCsv checks each line by itself; BuildSoundSet then keeps the lines of one
 * configuration, resolves names between them and numbers the sounds. CheckStackFit comes last, as
 * it needs the group sizes from the project images written from that set. Problems are appended to
 * the caller's error list, and work mostly goes on after one, so a single run can report several.
 */
#include "tools/soundtool/soundcsv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace soundtool {

namespace {

// Sound IDs are 16-bit positions in the set, so 65536 sounds use up 0 to 65535.
constexpr std::size_t kMaxSounds = 65536;

// CheckStackFit looks these up by spelling, so a role renamed here must be renamed there too.
// Groups of role "other" enter none of its sums.
const char* const kRoles[] = {"permanent", "fe", "hud", "surface", "stadium", "captain", "sidekick", "other"};

// Dropping the carriage return lets files with CRLF line ends parse like the rest.
std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const std::size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Splits at each comma; there is no quoting, so a field cannot contain one.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(Trim(field));
  // getline yields nothing after a final comma, so the empty last field is added by hand: "a,b,"
  // gives three fields, not two.
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

// Accepts text only if the whole of it is a number from lo to hi, and leaves out untouched
// otherwise. Empty text is refused first because strtod would stop at its end and give 0.
bool Number(const std::string& text, double lo, double hi, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The range test is negated so that "nan", which strtod accepts, fails it as well.
  if (end == nullptr || *end != '\0' || !(v >= lo && v <= hi)) return false;
  *out = v;
  return true;
}

// "both" sets both bits, so a later test with one configuration's bit matches it in either
// program.
bool Configs(const std::string& word, std::uint32_t* out) {
  if (word == "dev") *out = CONFIG_DEV;
  else if (word == "release") *out = CONFIG_RELEASE;
  else if (word == "both") *out = CONFIG_DEV | CONFIG_RELEASE;
  else return false;
  return true;
}

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// The cast is needed because tolower is undefined for a negative char other than EOF.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

}  // namespace

// Returns true only if this call added no error. After a failure out still holds the lines that
// passed. References between lines are left to BuildSoundSet, so a sound may stand before its
// group in the file.
bool ParseSoundCsv(const std::string& text, SoundCsv* out, std::vector<std::string>* errors) {
  *out = SoundCsv();
  std::istringstream in(text);
  std::string raw;
  // The list may already hold earlier errors, so success is judged by its growth and not by its
  // being empty.
  const std::size_t before = errors->size();
  for (int number = 1; std::getline(in, raw); ++number) {
    // A '#' starts a comment anywhere in the line, even in the middle of a field.
    const std::size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.erase(hash);
    if (Trim(raw).empty()) continue;
    const std::vector<std::string> f = Split(raw);
    auto fail = [&](const std::string& why) { errors->push_back("line " + std::to_string(number) + ": " + why); };
    const std::string& kind = f[0];
    // The counts include the kind itself and the closing configuration field; 0 marks an unknown
    // kind.
    const std::size_t want = kind == "group" ? 6 : kind == "sound" ? 11 : kind == "table" ? 4 : kind == "row" ? 10 : 0;
    if (want == 0) {
      fail("unknown line kind '" + kind + "'");
      continue;
    }
    if (f.size() != want) {
      fail("a " + kind + " line has " + std::to_string(want) + " fields, this one " + std::to_string(f.size()));
      continue;
    }
    std::uint32_t configs = 0;
    if (!Configs(f.back(), &configs)) {
      fail("the last field must be dev, release or both, not '" + f.back() + "'");
      continue;
    }
    if (!ValidName(f[1])) {
      fail("'" + f[1] + "' is not a name (letters, digits, '_' and '.')");
      continue;
    }
    double a = 0, b = 0, c = 0, d = 0, e = 0;
    if (kind == "group") {
      CsvGroup g;
      g.line = number;
      g.name = f[1];
      g.configs = configs;
      // Comparing with the floor refuses fractions such as 7.5. The upper limit leaves 65535 out,
      // though it would fit the 16-bit ID.
      if (!Number(f[2], 0, 65534, &a) || a != std::floor(a)) {
        fail("group ID '" + f[2] + "' is not a whole number from 0 to 65534");
        continue;
      }
      g.id = static_cast<std::uint16_t>(a);
      if (std::find(std::begin(kRoles), std::end(kRoles), f[3]) == std::end(kRoles)) {
        fail("unknown group role '" + f[3] + "'");
        continue;
      }
      g.role = f[3];
      g.rowName = f[4];
      // The two spellings may differ in letter case but in nothing else.
      if (!ValidName(g.rowName) || Lower(g.rowName) != Lower(g.name)) {
        fail("the group table's spelling '" + f[4] + "' is not the group's name in other letter case");
        continue;
      }
      out->groups.push_back(g);
    } else if (kind == "sound") {
      CsvSound s;
      s.line = number;
      s.name = f[1];
      s.group = f[2];
      s.configs = configs;
      if (!ParseSynthKind(f[3], &s.synth.kind)) {
        fail("unknown sample kind '" + f[3] + "' (tone, noise or sweep)");
        continue;
      }
      if (!Number(f[4], 0, 16000, &a) || !Number(f[5], 0, 16000, &b) || !Number(f[6], 0.001, 30, &c) ||
          !Number(f[7], 0, 1, &d) || !(f[8] == "0" || f[8] == "1") || !Number(f[9], 0, 24, &e) || e != std::floor(e)) {
        fail("a sound's frequencies (0-16000), seconds (0.001-30), level (0-1), loop (0 or 1) or bend (0-24) are out of range");
        continue;
      }
      s.synth.f1 = a;
      s.synth.f2 = b;
      s.synth.seconds = c;
      s.synth.level = d;
      s.synth.loop = f[8] == "1";
      // The seed depends on the name and not on the line's position, so reordering the CSV does
      // not change it; the OR keeps it from being zero.
      s.synth.seed = LowerNameHash(s.name) | 1u;
      s.bend = static_cast<std::uint8_t>(e);
      out->sounds.push_back(s);
    } else if (kind == "table") {
      CsvTable t;
      t.line = number;
      t.name = f[1];
      t.file = f[2];
      t.configs = configs;
      if (!ValidName(t.file)) {
        fail("'" + t.file + "' is not a file name");
        continue;
      }
      out->tables.push_back(t);
    } else {
      CsvRow r;
      r.line = number;
      r.table = f[1];
      r.type = f[2];
      r.sound = f[3];
      r.configs = configs;
      // Only the spelling is checked here. Whether the table exists is an error for BuildSoundSet
      // to find, and an unknown sound is just a warning there.
      if (!ValidName(r.type) || !ValidName(r.sound)) {
        fail("a row's sound type or kit sound is not a name");
        continue;
      }
      if (!Number(f[4], 0, 1, &a) || !Number(f[5], 0, 60, &b) || !Number(f[6], 0, 1, &c) ||
          !Number(f[7], 0, 253, &d) || d != std::floor(d) || !Number(f[8], -1000000, 1000000, &e) || e != std::floor(e)) {
        fail("a row's volume (0-1), delay (0-60), reverb (0-1), volume group (0-253) or priority is out of range");
        continue;
      }
      r.volume = static_cast<float>(a);
      r.delay = static_cast<float>(b);
      r.reverb = static_cast<float>(c);
      r.group = static_cast<std::int32_t>(d);
      r.priority = static_cast<std::int32_t>(e);
      out->rows.push_back(r);
    }
  }
  return errors->size() == before;
}

// Works in dependency order: groups before the sounds that name them, tables before their rows,
// and defines before the rows' sounds are looked up. As in the parser, success means that this
// call added no error.
bool BuildSoundSet(const SoundCsv& csv, std::uint32_t config, SoundSet* out, std::vector<std::string>* errors,
                   std::vector<std::string>* warnings) {
  *out = SoundSet();
  const std::size_t before = errors->size();
  auto fail = [&](int line, const std::string& why) {
    errors->push_back("line " + std::to_string(line) + ": " + why);
  };
  std::map<std::string, std::size_t> groupIndex;
  std::set<std::uint16_t> groupIDs;
  std::map<std::uint32_t, std::string> hashes;
  // Groups and sounds share one space of hashes. A name listed twice, or two names that differ
  // only in letter case, is refused here just like a true collision.
  auto define = [&](int line, const std::string& name, std::uint32_t id) {
    const std::uint32_t h = LowerNameHash(name);
    auto [it, added] = hashes.emplace(h, name);
    if (!added) {
      fail(line, "'" + name + "' shares its lower-case hash " + Hex(h) + " with '" + it->second + "'");
      return;
    }
    out->defines.emplace_back(name, id);
  };
  for (const CsvGroup& g : csv.groups) {
    if ((g.configs & config) == 0) continue;
    // There is no continue, so the same line's name is still checked and its sounds still find
    // their group.
    if (!groupIDs.insert(g.id).second) fail(g.line, "group ID " + std::to_string(g.id) + " is used twice");
    if (groupIndex.count(g.name) != 0) {
      fail(g.line, "group '" + g.name + "' is listed twice");
      continue;
    }
    // Taken before the push, so it is the index the group is about to get.
    groupIndex[g.name] = out->groups.size();
    ProjectGroup group;
    group.name = g.name;
    group.id = g.id;
    out->groups.push_back(group);
    // roles and rowNames run parallel to groups; CheckStackFit pairs them by index, so the three
    // must grow together.
    out->roles.push_back(g.role);
    out->rowNames.push_back(g.rowName);
    define(g.line, g.name, g.id);
  }
  for (const CsvSound& s : csv.sounds) {
    if ((s.configs & config) == 0) continue;
    auto it = groupIndex.find(s.group);
    if (it == groupIndex.end()) {
      fail(s.line, "sound '" + s.name + "' names group '" + s.group + "', which this program does not have");
      continue;
    }
    if (out->sounds.size() >= kMaxSounds) {
      fail(s.line, "more than 65536 sounds");
      // Stops at the first sound too many, which gives one error instead of one for each that
      // follows.
      break;
    }
    ProjectSound sound;
    sound.name = s.name;
    // IDs are positions among this program's sounds, so they can differ between programs: with A
    // and C in both and B between them in dev alone, C is 2 in dev and 1 in release.
    sound.id = static_cast<std::uint16_t>(out->sounds.size());
    sound.bendUp = sound.bendDown = s.bend;
    sound.synth = s.synth;
    out->groups[it->second].sounds.push_back(sound.id);
    out->sounds.push_back(sound);
    define(s.line, s.name, sound.id);
  }
  std::set<std::string> tableNames;
  for (const CsvTable& t : csv.tables) {
    if ((t.configs & config) == 0) continue;
    if (!tableNames.insert(t.name).second) {
      fail(t.line, "table '" + t.name + "' is listed twice");
      continue;
    }
    out->tables.push_back(t);
    // Creates an empty entry, which lets rows find their table and lets the last loop notice a
    // table without rows.
    out->rows[t.name];
  }
  std::set<std::string> lowerDefines;
  for (const auto& d : out->defines) lowerDefines.insert(Lower(d.first));
  for (const CsvRow& r : csv.rows) {
    if ((r.configs & config) == 0) continue;
    auto it = out->rows.find(r.table);
    if (it == out->rows.end()) {
      fail(r.line, "a row of table '" + r.table + "', which this program does not have");
      continue;
    }
    it->second.push_back(r);
    // The names are compared in lower case. A row that misses is kept and does not fail the build.
    if (lowerDefines.count(Lower(r.sound)) == 0)
      warnings->push_back("line " + std::to_string(r.line) + ": table " + r.table + " plays '" + r.sound +
                          "', which is no sound of the project");
  }
  for (const CsvTable& t : out->tables)
    if (out->rows[t.name].empty()) fail(t.line, "table '" + t.name + "' has no rows");
  return errors->size() == before;
}

// Adds up group sizes by role and compares the sums with the two stacks. The images must be
// written from this same set, since at() throws for a group ID it does not hold.
bool CheckStackFit(const SoundSet& set, const ProjectImages& images, std::vector<std::string>* errors) {
  std::map<std::string, std::vector<std::uint32_t>> byRole;
  std::uint32_t permanent = 0;
  for (std::size_t i = 0; i < set.groups.size(); ++i) {
    const std::uint32_t bytes = images.groupBytes.at(set.groups[i].id);
    byRole[set.roles[i]].push_back(bytes);
    if (set.roles[i] == "permanent") permanent += bytes;
  }
  // Sorting through reverse iterators puts the largest size first, which largest() relies on.
  for (auto& [role, sizes] : byRole) std::sort(sizes.rbegin(), sizes.rend());
  bool ok = true;
  if (permanent > kPrimaryStackBytes) {
    errors->push_back("the permanent groups take " + std::to_string(permanent) + " bytes; the primary stack holds " +
                      std::to_string(kPrimaryStackBytes));
    ok = false;
  }
  // Sums the n largest groups of a role, or fewer if it has fewer: sizes 500, 400 and 300 with n =
  // 2 give 900. A role without groups gives 0.
  auto largest = [&](const std::string& role, std::size_t n) {
    std::uint64_t sum = 0;
    const auto& sizes = byRole[role];
    for (std::size_t i = 0; i < n && i < sizes.size(); ++i) sum += sizes[i];
    return sum;
  };
  // HUD groups are summed in full, while the match takes just the largest one or two of the other
  // roles.
  std::uint64_t hud = 0;
  for (std::uint32_t b : byRole["hud"]) hud += b;
  // The secondary stack of a match: the HUD, a surface, a stadium, two
  // captains and two sidekicks.
  const std::uint64_t match = hud + largest("surface", 1) + largest("stadium", 1) + largest("captain", 2) +
                              largest("sidekick", 2);
  if (match > kSecondaryStackBytes) {
    errors->push_back("the largest match set takes " + std::to_string(match) + " bytes; the secondary stack holds " +
                      std::to_string(kSecondaryStackBytes));
    ok = false;
  }
  // Front-end groups are measured one at a time, so the largest decides for the rest.
  if (largest("fe", 1) > kSecondaryStackBytes) {
    errors->push_back("a front-end group does not fit the secondary stack");
    ok = false;
  }
  return ok;
}

}  // namespace soundtool
