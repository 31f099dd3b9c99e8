// md_npcsetlib: the stadium characters' templates, generated from the rig
// files of content/npcs/.
//
// For each of the eight kinds ("cameraguy", "standupcamera", "medic",
// "securityguard", "tvtruck", "blimp", "grindel", "gorath") it reads
// "<kind>.rig" and writes, with the shared writers of the other content tools:
// - "art/characters/<kind>/<kind>.glg": the skinned body over the kind's
//   skeleton (limbs through the matrix palette, torso and head on the
//   processor), textured with "<kind>/<kind>";
// - "art/characters/<kind>/<kind>.glt": that texture, in the kind's colour;
// - "art/animation/<kind>.shier": the skeleton, named after the kind;
// - "art/animation/<kind>.sanim": every clip of the rig;
// - "npcs.manifest": the disc manifest's lines for all of them.
//
// A rig file is a rig text of the skeleton writer (skeleton, joints, then
// one or more "animation" blocks with their keys) with one line of its own,
// "colour R G B", the body texture's colour.  Each "animation" line starts
// the next clip; an underscore in a joint's name stands for a blank.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools::npcset {

inline constexpr const char* kManifestName = "npcs.manifest";

// The kinds, in template order.
extern const char* const kKinds[8];

// The files of one kind from its rig text, keyed by their path under the
// output folder.  False, with errors, when the rig does not hold together or
// the body cannot be built.
bool BuildNPC(const std::string& kind, const std::string& rig, std::map<std::string, std::vector<std::uint8_t>>* files,
              std::vector<std::string>* errors);

int NpcsetMain(int argc, char** argv);

}  // namespace tools::npcset
