// md_charsetlib: the match's character sets, generated from the class table,
// the alias table and the two clip lists of content/characters/.
//
// For each of the thirteen field-player classes and the goalkeeper template
// it writes, with the shared writers of the other content tools:
// - "art/characters/<n>/<n>.glg" and "<n>_blend.glg": the skinned body (limbs
//   through the matrix palette, at most 9 bones a packet, torso and head on
//   the processor with one morph), textured with "<n>/<n>", its eyes a packet
//   of their own in the material "<n>/<n>/eyes" of the material list
//   "<n>/<n>" ("<n>/<n>_blend" in the blend model); the goalkeeper's models
//   carry a list for every skin, so that each skin's keeper can blink;
// - "art/characters/<n>/<n>.glt": the body texture "<n>/<n>" and the eyes
//   "<n>/<n>_eye_0" (open) to "_eye_2" (closed); the goalkeeper skins
//   "art/characters/<k>goalie/<k>goalie.glt" likewise.  A sidekick's body
//   texture is "<n>/<w>_vantor", in the Vantor team's colours, and
//   "art/characters/<n>/<w>_<k>.glt" holds its swap "<w>_<k>/<w>_<k>" into
//   each other captain team k's ("<w>" is "clang" for Clangos, else <n>);
// - "art/animation/<n>.shier": the shared skeleton, named "<n>";
// - "art/animation/<n>.sanim": every clip of the class's clip list at 30
//   keys a second, made for the skeleton of the animation set ("vantor" for
//   the field players, the keeper's own for the goalkeeper), with the ball
//   joint's track where the clip line keys one;
// - "art/characters/<n>/animretarget/<n>.bin" (field players only): the map
//   from the animation set's skeleton to the class's;
// - "art/animation/<n>.trg": the clip list's triggers with the one program
//   every trigger file carries;
// - the bone volumes, "art/animation/<n>.cph" (or as the alias table spells
//   the file) unless the class wears another class's, and
//   "art/animation/<keeper>.cph";
// - "characters.manifest": the disc manifest's lines for all of them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/sanim/sanimwriter.h"

namespace tools::charset {

// ---- constants -----------------------------------------------------------------------

inline constexpr float kKeysPerSecond = 30.0f;
// Up to five animation bundles share the 9 MiB virtual-memory heap, each read
// on a 64 KB boundary: one bundle may hold at most this many bytes.
inline constexpr std::uint32_t kMaxBundleBytes = 9u * 1024u * 1024u / 5u - 65536u;
// The animation set whose skeleton the field players' clips are made for.
inline constexpr const char* kFieldAnimationSet = "vantor";
inline constexpr const char* kManifestName = "characters.manifest";

// ---- tables --------------------------------------------------------------------------

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A field-player class or a goalkeeper skin, with its spellings.
struct CharacterClass {
  int index = -1;
  std::string className;     // "VANTOR", "FENNET_GOALIE" ...
  std::string files;         // the word of its files: "vantor", "fennetgoalie"
  std::string physicsPath;   // field classes: the bone-volume file as the game opens it
  std::string volumesOf;     // field classes: the class whose volumes it wears (itself by default)
  bool sidekick = false;     // field classes: a sidekick kind, with team-colour swaps
  std::string textureWord;   // sidekicks: the word of its team-colour textures ("clang" for Clangos)
  std::string captain;       // skins: the captain class
  Colour shirt, trim;
};

struct ClassTable {
  std::vector<CharacterClass> fielders;   // in class order, 13
  std::string keeper;                     // the goalkeeper template's word
  std::vector<CharacterClass> skins;      // 9
};

// One line of a clip list.
struct ClipTrigger {
  double frame = 0;
  std::string id;      // as the list writes it
  std::string label;   // empty: no function
};

// One key of a clip's ball-joint track: where the `ball` joint sits at a key
// of the clip, in the character's frame (x ahead, y to its left, z up from
// the ground, metres).  Between two keys the joint moves linearly from the
// one place to the other; before the first key and after the last it keeps
// to that key's place.  A place named by a hand follows the hand through the
// pose key by key.
enum class BallPlace {
  Point,       // the three numbers of `point`
  Hands,       // midway between the two hands
  LeftHand,
  RightHand,
};

struct BallKey {
  double frame = 0;
  BallPlace place = BallPlace::Point;
  float point[3] = {0, 0, 0};
};

struct ClipLine {
  std::string name;
  std::uint32_t keys = 0;
  bool loop = false;
  std::string motion;
  std::vector<std::string> args;
  std::vector<ClipTrigger> triggers;
  // In frame order; none: the ball joint keeps its place in the skeleton.
  std::vector<BallKey> ball;
  int line = 0;
};

// The class table (classes.txt) with the alias table (aliases.txt) applied;
// errors name the file and line.
ClassTable ParseClassTable(const std::string& classes, const std::string& aliases, std::vector<std::string>* errors);
// A clip list; errors name `name` and the line.
std::vector<ClipLine> ParseClipList(const std::string& text, const std::string& name, std::vector<std::string>* errors);
// One ball key, "ball@FRAME=PLACE" (PLACE "hands", "lhand", "rhand" or
// "X,Y,Z"); false, with the key untouched, when the word is not one.
bool ParseBallKey(const std::string& word, BallKey* key);

// ---- building ------------------------------------------------------------------------

// The shared skeleton under the name.
sanim::Skeleton CharacterSkeleton(const std::string& name);
// One clip on the skeleton (made for `skeleton`'s signature).
sanim::Animation BuildClip(const sanim::Skeleton& skeleton, const ClipLine& clip, std::vector<std::string>* errors);
// Where joint `joint` of `clip` is at key k, in the character's frame (the
// root track left out), as the clip's pose puts it; errors for an unknown
// joint.
std::array<float, 3> ClipJointPosition(const sanim::Skeleton& skeleton, const ClipLine& clip, const std::string& joint,
                                       std::uint32_t k, std::vector<std::string>* errors);

struct Inputs {
  std::string classes, aliases;               // the two tables' texts
  std::string fieldClips, keeperClips;        // the two clip lists' texts
  std::string fieldVolumes, keeperVolumes;    // the bone-volume lists' texts
  std::string triggerProgram;                 // path of the trigger files' program source
  std::string natives;                        // the animation-tag native table's text
};

// Every file of the character sets, by its path under the generated folder
// (normalised: lower case), and the manifest's text.  False with the errors
// when anything does not hold together; nothing is made then.
bool BuildCharacterSets(const Inputs& inputs, std::map<std::string, std::vector<std::uint8_t>>* files,
                        std::vector<std::string>* errors);

// The tool's command line.
int CharsetMain(int argc, char** argv);

}  // namespace tools::charset
