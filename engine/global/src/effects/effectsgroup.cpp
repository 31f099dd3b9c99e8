// Effect groups: the scripts file, its group and terrain-list tables, and the
// lookup by name.
#include "engine/global/src/effects/effectsgroup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsreader.h"
#include "engine/global/src/effects/effectstweaks.h"

// Effect groups are parsed from text into two hash-keyed tables and looked up there by name.
// ParseGroupFile hands each "begin" block to ParseGroup, which uses ParseSpec for "play" lines,
// ParseTerrainSpec for "terrain" lines and registered factories for other keywords. Entries keep
// raw pointers to templates, so the templates have to be loaded first and must outlive the groups.
// The table pointers double as the loaded flag: loading sets them, lookups test them, and
// unloading clears them after deleting what the tables hold.
UserEffectFactory* gUserEffectTypes[FX_MAX_USER_EFFECT_TYPES] = {};
int gnUserEffectTypes = 0;

// ---- terrain lists and entries -------------------------------------------------------

bool EffectsTerrainSpec::HasTerrain(u32 id) const {
  for (u32 i = 0; i < m_uNumTerrains; ++i)
    if (m_pTerrainIDs[i] == id) return true;
  // An empty list ends here for every id, so a spec with no terrains matches nothing, while a null
  // m_pTerrainSpec on an entry stands for every terrain.
  return false;
}

EffectsSpec::EffectsSpec()
    : m_uHashID(0),
      m_pTemplate(nullptr),
      m_eAttach(FXBind_Emitter),
      m_uJointID(0),
      m_fDelay(0.0f),
      m_uLayer(0),
      m_eJointBinding(JB_Normal),
      m_fJointVelocity(0.0f),
      m_bInFront(false),
      m_bGround(false),
      m_bLight(false),
      m_fOffset(0.0f),
      m_vLocalOffset{},
      m_pTerrainSpec(nullptr),
      m_fLingerStart(FX_NO_LINGER),
      m_fLingerEnd(FX_NO_LINGER) {}

// ---- the tables --------------------------------------------------------------------

namespace {

// The tables' storage lives for the program; the pointers point at it while
// a scripts file is loaded.
tzAVLTree<u32, EffectsGroup*> s_GroupMapStorage;
// Keyed by a checksum over the list's contents, not by a name, which is how equal lists come to
// share one entry.
tzAVLTree<u32, EffectsTerrainSpec*> s_TerrainSpecMapStorage;
tzAVLTree<u32, EffectsGroup*>* pGroupMap = nullptr;
tzAVLTree<u32, EffectsTerrainSpec*>* pTerrainSpecMap = nullptr;

// It never enters the group table, so fxUnloadGroups does not delete it and pointers to it stay
// valid after an unload. All callers share this one object.
EffectsGroup s_EmptyGroup = {0, nullptr, 0, false, nullptr, 0};

// Frees the two arrays and the user entries the group owns. The templates and terrain lists its
// entries point at belong to other tables and are left alone. The arrays may be null, as delete[]
// accepts that.
void DeleteGroup(EffectsGroup* group) {
  if (group == nullptr) return;
  delete[] group->m_pSpecs;
  for (s32 i = 0; i < group->m_nUserSpecs; ++i) delete group->m_pUserSpecs[i];
  delete[] group->m_pUserSpecs;
  delete group;
}

void DeleteTerrainSpec(EffectsTerrainSpec* spec) {
  if (spec == nullptr) return;
  delete[] spec->m_pTerrainIDs;
  delete spec;
}

// ---- reading values ------------------------------------------------------------------

// A number on the entry's line; false (reported) when the line has ended.
bool ReadLineNumber(EffectsFileReader& reader, const char* keyword, f32& out) {
  // Reading stays on the line, so a missing value cannot swallow the first keyword of the next
  // line. On failure `out` is untouched and the caller's default survives.
  const char* token = reader.NextTokenOnLine();
  if (token == nullptr) {
    fxAddError("%s:%d: '%s' has no value on its line; ignored\n", reader.Source(), reader.Line(), keyword);
    return false;
  }
  out = fxParseFloat(token);
  return true;
}

// ---- terrain lists -----------------------------------------------------------------------

// parse_terrain_spec: the rest of the line names terrains; lists with the same
// names in the same order share one stored entry.
EffectsTerrainSpec* ParseTerrainSpec(EffectsFileReader& reader) {
  u32 ids[FX_MAX_TERRAIN_NAMES];
  u32 count = 0;
  bool overflowReported = false;
  while (const char* token = reader.NextTokenOnLine()) {
    if (count == FX_MAX_TERRAIN_NAMES) {
      if (!overflowReported) {
        fxAddError("%s:%d: more than %u terrain names on a line; '%s' and the rest ignored\n", reader.Source(),
                   reader.Line(), FX_MAX_TERRAIN_NAMES, token);
        overflowReported = true;
      }
      // Keeps consuming names after the limit; left on the line, they would come back to
      // ParseGroup as unsupported tokens.
      continue;
    }
    ids[count++] = tzStringLowerHash(token);
  }
  // The count and then the ids go into the checksum in file order, so "grass mud" and "mud grass"
  // are fed differently and count as different lists. Stored keys and lookups both rely on this
  // exact recipe.
  RunningChecksum crc;
  crc.ChecksumInt(count);
  for (u32 i = 0; i < count; ++i) crc.ChecksumInt(ids[i]);
  const u32 key = ~crc.m_nChecksum;
  EffectsTerrainSpec** stored = nullptr;
  // The stored list is shared by earlier entries, so whoever receives it must neither change nor
  // free it.
  if (pTerrainSpecMap->Find(key, &stored)) return *stored;
  EffectsTerrainSpec* spec = new EffectsTerrainSpec;
  spec->m_uNumTerrains = count;
  // A "terrain" line without names still yields a stored spec, with a null array and a count of 0.
  if (count > 0) {
    spec->m_pTerrainIDs = new u32[count];
    std::memcpy(spec->m_pTerrainIDs, ids, count * sizeof(u32));
  }
  pTerrainSpecMap->Add(key, spec);
  return spec;
}

// ---- entries -------------------------------------------------------------------------------

// The binding after "at" or "on".  Returns a token read ahead that the entry's
// line must handle next (after a joint name), or null.
const char* ParseBinding(EffectsFileReader& reader, EffectsSpec& spec) {
  const char* word = reader.NextTokenOnLine();
  if (word == nullptr) {
    fxAddError("%s:%d: 'at' has no binding on its line; ignored\n", reader.Source(), reader.Line());
    return nullptr;
  }
  if (std::strcmp(word, "emitter") == 0) {
    spec.m_eAttach = FXBind_Emitter;
  } else if (std::strcmp(word, "object") == 0 || std::strcmp(word, "ball") == 0 || std::strcmp(word, "puck") == 0) {
    // Three words select the same binding; nothing later can tell which one the file used.
    spec.m_eAttach = FXBind_Object;
  } else if (std::strcmp(word, "joint") == 0) {
    const char* joint = reader.NextTokenOnLine();
    if (joint == nullptr) {
      fxAddError("%s:%d: 'joint' has no joint name on its line; binding unchanged\n", reader.Source(),
                 reader.Line());
      // Returns before m_eAttach is set, so the entry keeps the binding it had.
      return nullptr;
    }
    char name[FX_JOINT_NAME_LENGTH + 1];
    const int written = std::snprintf(name, sizeof(name), "bip01 %s", joint);
    // snprintf returns the length the full text would have had, so a value above the limit reveals
    // that the name was cut. The cut name is still used.
    if (written > FX_JOINT_NAME_LENGTH) {
      fxAddError("%s:%d: joint name 'bip01 %.32s...' is longer than %d characters; cut\n", reader.Source(),
                 reader.Line(), joint, FX_JOINT_NAME_LENGTH);
    }
    // Tokens are split at spaces, so the file writes underscores where a joint name has spaces:
    // "l_hand" becomes "bip01 l hand" before it is hashed.
    for (char* c = name; *c != '\0'; ++c)
      if (*c == '_') *c = ' ';
    spec.m_eAttach = FXBind_Joint;
    spec.m_uJointID = tzStringLowerHash(name);
    const char* next = reader.NextTokenOnLine();
    // Finding out whether "ascend" follows costs one token. In "at joint head delay 2" that token
    // is "delay", which goes back to ParseSpec to be handled as a keyword.
    if (next == nullptr || std::strcmp(next, "ascend") != 0) return next;
    spec.m_eJointBinding = JB_Ascend;
    // The speed that stays when the line ends right after "ascend".
    spec.m_fJointVelocity = 1.0f;
    // Whatever follows "ascend" is its speed, even a keyword.
    if (const char* speed = reader.NextTokenOnLine()) spec.m_fJointVelocity = fxParseFloat(speed);
  } else {
    fxAddError("parse_spec: unknown fx binding '%s'\n", word);
  }
  return nullptr;
}

// parse_spec: the template name, then keywords to the end of the line.  False
// when the template is not loaded; the rest of that line is then read as
// group tokens.
bool ParseSpec(EffectsFileReader& reader, EffectsSpec& spec) {
  spec = EffectsSpec();
  const char* nameToken = reader.NextToken();
  if (nameToken == nullptr) return false;
  char name[SIMPLE_PARSER_TOKEN_BUFFER_SIZE];
  std::snprintf(name, sizeof(name), "%s", nameToken);
  // Resolved once, at parse time, and kept as a raw pointer; a template loaded afterwards is not
  // picked up.
  spec.m_pTemplate = fxGetTemplate(tzStringHash(name));
  if (spec.m_pTemplate == nullptr) {
    fxAddError("parse_group couldn't find template '%s'\n", name);
    return false;
  }
  const char* pending = nullptr;
  for (;;) {
    // A token handed back by ParseBinding goes first, otherwise the keyword after a joint name
    // would be lost.
    const char* token = pending != nullptr ? pending : reader.NextTokenOnLine();
    pending = nullptr;
    if (token == nullptr) return true;
    f32 value = 0.0f;
    if (std::strcmp(token, "at") == 0 || std::strcmp(token, "on") == 0) {
      pending = ParseBinding(reader, spec);
    } else if (std::strcmp(token, "linger_start") == 0) {
      // Sets both ends, so "linger_end" has to come later on the line to differ: "linger_start 1
      // linger_end 3" gives 1 and 3, while the reverse order gives 1 and 1.
      if (ReadLineNumber(reader, "linger_start", value)) spec.m_fLingerStart = spec.m_fLingerEnd = value;
    } else if (std::strcmp(token, "linger_end") == 0) {
      if (ReadLineNumber(reader, "linger_end", value)) spec.m_fLingerEnd = value;
    } else if (std::strcmp(token, "layer") == 0) {
      const char* layer = reader.NextTokenOnLine();
      if (layer != nullptr) {
        spec.m_uLayer = u32(fxParseInt(layer));
      } else {
        fxAddError("%s:%d: 'layer' has no value on its line; ignored\n", reader.Source(), reader.Line());
      }
    } else if (std::strcmp(token, "infront") == 0) {
      spec.m_bInFront = true;
    } else if (std::strcmp(token, "ground") == 0) {
      spec.m_bGround = true;
    } else if (std::strcmp(token, "light") == 0) {
      spec.m_bLight = true;
    } else if (std::strcmp(token, "delay") == 0) {
      if (ReadLineNumber(reader, "delay", value)) spec.m_fDelay = value;
    } else if (std::strcmp(token, "offset") == 0) {
      if (ReadLineNumber(reader, "offset", value)) spec.m_fOffset = value;
    } else if (std::strcmp(token, "offsetx") == 0) {
      if (ReadLineNumber(reader, "offsetx", value)) spec.m_vLocalOffset.x = value;
    } else if (std::strcmp(token, "offsety") == 0) {
      if (ReadLineNumber(reader, "offsety", value)) spec.m_vLocalOffset.y = value;
    } else if (std::strcmp(token, "offsetz") == 0) {
      if (ReadLineNumber(reader, "offsetz", value)) spec.m_vLocalOffset.z = value;
    } else if (std::strcmp(token, "offsetxyz") == 0) {
      f32 x = 0.0f, y = 0.0f, z = 0.0f;
      // The && stops at the first missing number, so a short line is reported once and the vector
      // keeps its old value unless all three were read.
      if (ReadLineNumber(reader, "offsetxyz", x) && ReadLineNumber(reader, "offsetxyz", y) &&
          ReadLineNumber(reader, "offsetxyz", z)) {
        spec.m_vLocalOffset.Set(x, y, z);
      }
    } else {
      fxAddError("parse_spec has an unrecognized token '%s'\n", token);
    }
  }
}

// ---- groups ------------------------------------------------------------------------------

UserEffectFactory* FindUserEffectFactory(const char* token) {
  // Bounded by the table size as well as the count, so a count that is too high cannot read past
  // the table.
  for (int i = 0; i < gnUserEffectTypes && i < FX_MAX_USER_EFFECT_TYPES; ++i) {
    UserEffectFactory* factory = gUserEffectTypes[i];
    // The reader lower-cases tokens and the comparison is exact, so a factory's name must be lower
    // case to match.
    if (factory != nullptr && std::strcmp(token, factory->GetName()) == 0) return factory;
  }
  return nullptr;
}

// parse_group, after "begin": the group, or null when the input ends first.
// The group's name goes into `name`.
EffectsGroup* ParseGroup(EffectsFileReader& reader, char (&name)[SIMPLE_PARSER_TOKEN_BUFFER_SIZE]) {
  name[0] = '\0';
  const char* nameToken = reader.NextToken();
  if (nameToken == nullptr) return nullptr;
  std::snprintf(name, sizeof(name), "%s", nameToken);
  fxAddScriptTweak(name);

  // Entries are gathered here because their number is unknown until "end"; the group's arrays are
  // then allocated at the exact size.
  std::vector<EffectsSpec> specs;
  std::vector<UserEffectSpec*> userSpecs;
  EffectsTerrainSpec* terrain = nullptr;
  for (;;) {
    const char* token = reader.NextToken();
    if (token == nullptr) {
      // Until a group takes them over, the user entries belong to this function, so discarding the
      // group must delete them.
      for (UserEffectSpec* u : userSpecs) delete u;
      fxAddError("%s: group '%s' ends without 'end'; discarded\n", reader.Source(), name);
      return nullptr;
    }
    if (std::strcmp(token, "play") == 0) {
      EffectsSpec spec;
      if (ParseSpec(reader, spec)) {
        // Set after ParseSpec, which resets the whole entry first. Null here means no terrain
        // block is open.
        spec.m_pTerrainSpec = terrain;
        specs.push_back(spec);
      }
    } else if (std::strcmp(token, "terrain") == 0) {
      // Replaces the current list instead of nesting, so one "end" closes the block however many
      // "terrain" lines came before it.
      terrain = ParseTerrainSpec(reader);
    } else if (std::strcmp(token, "end") == 0) {
      // "end" closes an open terrain block first and the group only when none is open. In "terrain
      // grass, play a, end, play b, end", a is limited to grass, b plays everywhere, and the
      // second "end" finishes the group.
      if (terrain == nullptr) break;
      terrain = nullptr;
    } else if (UserEffectFactory* factory = FindUserEffectFactory(token)) {
      // A factory may return null, and then nothing is added to the group.
      if (UserEffectSpec* user = factory->ReadSpec(reader)) userSpecs.push_back(user);
    } else {
      fxAddError("EffectsGroup::parse_group unsupported token '%s'\n", token);
    }
  }

  EffectsGroup* group = new EffectsGroup{tzStringHash(name), nullptr, s32(specs.size()), false, nullptr,
                                         s32(userSpecs.size())};
  if (!specs.empty()) {
    group->m_pSpecs = new EffectsSpec[specs.size()];
    for (size_t i = 0; i < specs.size(); ++i) {
      group->m_pSpecs[i] = specs[i];
      // One entry with a start of 0 or more makes the whole group linger; the default of -1 does
      // not.
      if (specs[i].m_fLingerStart >= 0.0f) group->m_bIsLingering = true;
    }
  }
  if (!userSpecs.empty()) {
    group->m_pUserSpecs = new UserEffectSpec*[userSpecs.size()];
    // Ownership passes to the group here; the vector only drops its copies of the pointers.
    for (size_t i = 0; i < userSpecs.size(); ++i) group->m_pUserSpecs[i] = userSpecs[i];
  }
  return group;
}

void ParseGroupFile(EffectsFileReader& reader) {
  while (const char* token = reader.NextToken()) {
    if (std::strcmp(token, "begin") != 0) {
      fxAddError("EffectsGroup: unrecognized token '%s'\n", token);
      continue;
    }
    char name[SIMPLE_PARSER_TOKEN_BUFFER_SIZE];
    EffectsGroup* group = ParseGroup(reader, name);
    // Null means the input ran out inside the group, so nothing is left to parse.
    if (group == nullptr) return;
    if (pGroupMap->Find(group->m_uHashID)) {
      fxAddError("%s:%d: group '%s' is already defined; the first one stays\n", reader.Source(), reader.Line(),
                 name);
      // The duplicate had to be parsed to move the reader past its "end". Terrain lists it created
      // stay in their table until fxUnloadGroups.
      DeleteGroup(group);
      continue;
    }
    pGroupMap->Add(group->m_uHashID, group);
  }
}

}  // namespace

// ---- loading and lookup ------------------------------------------------------------

bool fxLoadGroupBundle(const char* path) {
  u32 size = 0;
  void* data = fxLoadEntireFileHigh(path, &size);
  if (data == nullptr) {
    fxAddError("fxLoadGroupBundle: cannot read '%s'\n", path);
    return false;
  }
  // The overload frees the buffer, so it must not be touched after this call. The path serves as
  // the source name in reports.
  return fxLoadGroupBundle(data, size, path);
}

bool fxLoadGroupBundle(void* data, u32 size, const char* source) {
  if (data == nullptr) return false;
  // Set before parsing, since the parser adds through these pointers. A file with no groups
  // therefore still counts as loaded, and a second load without an unload adds to the same tables.
  if (pGroupMap == nullptr) pGroupMap = &s_GroupMapStorage;
  if (pTerrainSpecMap == nullptr) pTerrainSpecMap = &s_TerrainSpecMapStorage;
  EffectsFileReader reader;
  // The reader takes a signed size, so anything larger would turn negative in the cast. Such a
  // buffer is reported and freed, and the result is still true.
  if (size > u32(INT32_MAX)) {
    fxAddError("fxLoadGroupBundle: '%s' is too large to read (%u bytes)\n", source, size);
  } else if (reader.Start(static_cast<const char*>(data), int(size), source)) {
    ParseGroupFile(reader);
  }
  tzFree(data);
  return true;
}

EffectsGroup* fxGetGroup(const char* name) {
  if (name == nullptr || pGroupMap == nullptr) return nullptr;
  EffectsGroup** found = nullptr;
  // Find yields the address of the stored slot, hence the extra dereference.
  return pGroupMap->Find(tzStringHash(name), &found) ? *found : nullptr;
}

EffectsGroup* fxGetGroupOrEmpty(const char* name) {
  if (EffectsGroup* group = fxGetGroup(name)) return group;
  fxAddError("fxGetGroup: no effects group '%s'%s; nothing plays\n", name != nullptr ? name : "(null)",
             pGroupMap == nullptr ? " (no groups loaded)" : "");
  return &s_EmptyGroup;
}

EffectsGroup* fxGetEmptyGroup() { return &s_EmptyGroup; }

bool fxGroupsLoaded() { return pGroupMap != nullptr; }

bool fxUnloadGroups() {
  if (pGroupMap != nullptr) {
    tzAVLTreeIterator<u32, EffectsGroup*>* it = pGroupMap->AllocateIterator();
    // Deletes only the groups; the tree holds stale pointers until Clear, so nothing may look a
    // group up in between.
    for (; !it->Done(); it->Next()) DeleteGroup(it->Value());
    delete it;
    pGroupMap->Clear();
    pGroupMap = nullptr;
  }
  if (pTerrainSpecMap != nullptr) {
    tzAVLTreeIterator<u32, EffectsTerrainSpec*>* it = pTerrainSpecMap->AllocateIterator();
    for (; !it->Done(); it->Next()) DeleteTerrainSpec(it->Value());
    delete it;
    pTerrainSpecMap->Clear();
    pTerrainSpecMap = nullptr;
  }
  return true;
}
