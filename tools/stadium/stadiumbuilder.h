// md_stadiumbuilder: the generated stadiums.  From one line of the stadium
// list it builds an environment's models (".glg"), textures (".glt") and
// world object file (".wld"), in a day and a sunset palette, and the three
// stadium tuning files for the whole list.
//
// Every stadium has the same simple, complete layout, in metres with the
// pitch centred on the origin (x along its length, z up):
// - "pitch": the grass, a grid over the marked pitch and a margin around it;
//   "pitchlines": goal lines and side lines at +-20.60211 x +-12.0825, the
//   halfway line, the centre circle and spot, the penalty boxes; "ground":
//   the floor around it all; the lines are drawn without fog (0x80000);
// - "boards": one metre high round the pitch, with 3 m rounded corners and a
//   gap at each goal mouth; "boardrail" along their top, a round rail with
//   normals and colours, glossy for the environment pass and its Fresnel
//   edge (0x10);
// - "goal01" (+x) and "goal02" (-x): posts of radius 0.1, 4 m apart and 2 m
//   high, 1.5 m deep, with a gloss texture and specular light (0x8); the
//   nets "NetMesh" (+x) and "NetMesh01" (-x), one
//   indexed triangle strip each, a 0.5 m grid over the two sides and the
//   back, its normals pointing out of the goal;
// - four stands of tiers, crowd objects (creation flag 0x8000) whose faces
//   each show one frame of the crowd's strip, the near one (negative y) also
//   hidden from the side cameras (0x2000); the big screen "bigscreen" above
//   the east stand (0x4000) on "bigscreen_frame"; the sky dome "skybox back"
//   and the cloud layer "skybox clouds" (0x100), unlit (0x80); everything
//   else is lit;
// - four floodlights (the first the shadow light, 0x1), helpers for the
//   pitch and penalty-box corners, camera flashes, smoke, goal effects and
//   flares, the side-line characters (two camera operators, a stand-up
//   camera, a medic, a guard, a TV truck, a blimp) and the objects that blow
//   apart (one of each bench and a helicopter); ball-only finite planes above the boards, and ball-only capsules
//   and spheres along the goal frames' top bars.
// Object names are "<base>/<object>" in lower case.  Adding an element is
// adding one Add... call to BuildStadium.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/glg/glgwriter.h"
#include "tools/glt/gltwriter.h"
#include "tools/wld/wldwriter.h"

namespace tools::stadium {

// ---- constants --------------------------------------------------------------------------

inline constexpr float STADIUM_GOAL_LINE_X = 20.60211f;
inline constexpr float STADIUM_SIDE_LINE_Y = 12.0825f;
inline constexpr float STADIUM_CORNER_RADIUS = 3.0f;
inline constexpr float STADIUM_PENALTY_BOX_X = 13.5f;
inline constexpr float STADIUM_PENALTY_BOX_Y = 4.5f;
inline constexpr float STADIUM_GOAL_WIDTH = 4.0f;
inline constexpr float STADIUM_GOAL_HEIGHT = 2.0f;
inline constexpr float STADIUM_GOAL_DEPTH = 1.5f;
inline constexpr float STADIUM_POST_RADIUS = 0.1f;
inline constexpr float STADIUM_BOARD_HEIGHT = 1.0f;

// The creation flags the builder sets.
inline constexpr std::uint32_t STADIUM_FLAG_SHADOW_LIGHT = 0x1u;
inline constexpr std::uint32_t STADIUM_FLAG_SPECULAR_LIGHT = 0x2u;
inline constexpr std::uint32_t STADIUM_FLAG_SHINY = 0x8u;
inline constexpr std::uint32_t STADIUM_FLAG_ENV_SHINY = 0x10u;
inline constexpr std::uint32_t STADIUM_FLAG_NO_LIGHT = 0x80u;
inline constexpr std::uint32_t STADIUM_FLAG_SKYBOX = 0x100u;
inline constexpr std::uint32_t STADIUM_FLAG_HIDE_SIDE = 0x2000u;
inline constexpr std::uint32_t STADIUM_FLAG_BIG_SCREEN = 0x4000u;
inline constexpr std::uint32_t STADIUM_FLAG_CROWD = 0x8000u;
inline constexpr std::uint32_t STADIUM_FLAG_NO_FOG = 0x80000u;
// The gloss levels (of 63) of the goal frames and of the boards' rail: the
// rail's is low enough for its Fresnel edge.
inline constexpr std::uint8_t STADIUM_FRAME_GLOSS = 58;
inline constexpr std::uint8_t STADIUM_RAIL_GLOSS = 32;
inline constexpr float STADIUM_RAIL_RADIUS = 0.07f;

// The crowd's picture strips: eight frames stacked in t, so a crowd face's t
// spans one eighth.
inline constexpr int STADIUM_CROWD_FRAMES = 8;
inline constexpr float STADIUM_CROWD_FRAME_T = 1.0f / STADIUM_CROWD_FRAMES;
// A strip: one compressed texture of this side and levels, its texels
// replacing the game's crowd texture.
inline constexpr std::uint32_t STADIUM_CROWD_SIZE = 512;
inline constexpr std::uint32_t STADIUM_CROWD_LEVELS = 7;
// A big-screen clip: this many compressed textures of this side and levels,
// loaded into the game's frame textures in their order.
inline constexpr int STADIUM_CLIP_FRAMES = 16;
inline constexpr int STADIUM_CLIP_SIZE = 128;
inline constexpr std::uint32_t STADIUM_CLIP_LEVELS = 5;

// ---- the list -----------------------------------------------------------------------------

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// One stadium: its world file name (as the game names it), its pitch terrain
// and its palette.
struct StadiumSpec {
  std::string file;   // "Vantor_Stadium"
  std::string base;   // "vantor_stadium": the file name in lower case
  std::string terrain;
  Rgb grass, boards, stands, skyTop, skyHorizon;
};

// Lines "<file> <terrain> grass=R,G,B boards=R,G,B stands=R,G,B sky=R,G,B
// horizon=R,G,B" ('#' starts a comment).  Every fault is a line of errors.
std::vector<StadiumSpec> ParseStadiumList(const std::string& text, std::vector<std::string>* errors);

// ---- one environment --------------------------------------------------------------------------

struct StadiumContent {
  glg::GlgFile models;
  std::vector<glt::GltTexture> textures;
  wld::WldFile world;
};

// The environment of the stadium; sunset gives its evening palette.
StadiumContent BuildStadium(const StadiumSpec& spec, bool sunset);

// The environment's file name without extension: "art/environment/<base>/<base>"
// and "_sunset".
std::string EnvironmentPath(const StadiumSpec& spec, bool sunset);

// ---- the crowd's strips and the big screen's clips ---------------------------------------

// Which disc a clip goes to: the release program plays one winners' clip
// where the development program has one per team.
enum class ClipDisc { Both, Development, Release };

struct ClipSpec {
  std::string name;    // "kickoff": the bundle "jumbotron/kickoff.glt"
  std::string words;   // drawn over every frame
  Rgb colour;
  ClipDisc disc;
};

// A strip of eight frames stacked in t: figures swaying ("idle") or, with
// happy, cheering with their arms up, in shirts of the stands' colour.
glt::GltTexture CrowdStrip(const std::string& name, bool happy, const Rgb& stands);
// The clip's sixteen frames, in order; false with why when its words cannot
// be drawn (the face is missing).
bool BigScreenClip(const ClipSpec& clip, std::vector<glt::GltTexture>* out, std::string* why);
// Every clip of both discs.
const std::vector<ClipSpec>& BigScreenClips();
// The folder of the clips' face (TEXTRASTER_DEFAULT_FACES until set).
void SetStadiumFacesDir(const std::string& dir);

// The strips' colour on the development disc, whose strips every stadium shares.
inline constexpr Rgb STADIUM_SHARED_CROWD_COLOUR{100, 90, 110};

// ---- the tuning files -----------------------------------------------------------------------

// "Stadium.ini": "<base> pitch = <terrain>" per stadium.
std::string StadiumIni(const std::vector<StadiumSpec>& specs);
// "GoalPostDimensions.ini": the posts, the mouth and the physics net per stadium.
std::string GoalPostIni(const std::vector<StadiumSpec>& specs);
// "PlanarShadow.ini": shadow height and opacity per stadium.
std::string PlanarShadowIni(const std::vector<StadiumSpec>& specs);

// The command line: --list FILE --out DIR [--faces DIR].  Writes every
// environment under DIR, the three tuning files into DIR, and the crowd's
// strips and the big screen's clips under DIR/art: "crowd/idle.glt" and
// "crowd/happy.glt" shared by every stadium, and the release disc's
// "crowd/<base>_idle.glt" and "crowd/<base>_happy.glt" of each; every clip
// as "jumbotron/<name>.glt".  Returns the exit code.
int StadiumMain(int argc, char** argv);

}  // namespace tools::stadium
