// md_nislib: the cut-scenes of the default disc, generated from the scene
// list of content/nis/ with the class and alias tables of content/characters/
// and the cut-scene world names of content/stadiums/.
//
// It writes, with the shared writers of the other content tools:
// - "art/nis/<name>" for every scene: its animations (chunks 0x80017000, on
//   the skeleton of the characters played, the keeper's for a keeper scene:
//   no retarget map applies to a cut-scene) and its cameras (0x80015501);
// - "<program>/art/nis/nis_dict.txt", each program's dictionary;
// - "<program>/art/presentation/nis_triggers.byte_code", each program's
//   trigger script, assembled against that program's native table;
// - "nis.manifest": the disc manifest's lines for all of them.
//
// The scene list, one statement a line ('#' starts a comment outside quotes):
//   scene NAME SKELETON [ball] [dev|release]      SKELETON: field or keeper
//     anim X Y FACING KEYS PLAY MOTION [ARGS]     a clip line of the characters'
//                                                 clip language, starting at (X, Y)
//                                                 facing FACING degrees
//     camera SECONDS CX CY CZ TX TY TZ FOV FOCAL  a key of the current camera
//     cut                                         the next keys make the next camera
//     trigger FUNCTION FRAME ARG... [flag=N]      one call of the trigger script
//   end
//   triggers NAME [dev|release]                   a trigger function of its own
//     trigger ...
//   end
// NAME may hold {team} (each captain team's word), {sidekick} (each
// sidekick's word; the release program adds "myst_sidekick") or {stadium}
// (each stadium's cut-scene world name): the block is made once for each.
// A scene's trigger function is its name without the extension.  Texts are
// quoted; integers and floats are written as numbers.  The flag of the five
// sound functions goes to the release program only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools::nis {

inline constexpr int kMaxNameLength = 63;
inline constexpr int kMaxAnimations = 4;
inline constexpr int kMaxTriggers = 48;
inline constexpr const char* kManifestName = "nis.manifest";
inline constexpr const char* kMystSidekick = "myst_sidekick";

struct Inputs {
  std::string scenes;            // the scene list's text
  std::string classes, aliases;  // content/characters/ tables
  std::string worldNames;        // content/stadiums/worldnames.txt
  std::string devNatives, releaseNatives;  // the two native tables' texts
};

// Every file by its path under the generated folder, and the manifest.  False
// with the errors when anything does not hold together; nothing is made then.
bool BuildCutScenes(const Inputs& inputs, std::map<std::string, std::vector<std::uint8_t>>* files,
                    std::vector<std::string>* errors);

// The tool's command line.
int NisMain(int argc, char** argv);

}  // namespace tools::nis
