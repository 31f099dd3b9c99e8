// md_fetex: writes the front end's texture bundles (".Res", ".Dmn"), the
// bundle archives whose members are textures, from one list of generated
// pictures (content/fe/textures.txt).
//
// ---- the list ----------------------------------------------------------------------
//
//   bundle <key> <path> <state>
//   <keys> <texture recipe>
//
// A bundle line names a bundle by a short key, gives its path as the game
// opens it ("art/fe/MainUI.Dmn") and the game state that opens it: frontend
// (the front end's permanent bundle), match (the match's permanent and
// on-demand bundles) or boot (the release program's boot screens).  A texture
// line puts one texture into the bundles of its keys (comma-separated) and is
// otherwise a line of md_glt's recipes (tools/glt/gltwriter.h): name, format,
// size, options, shape and its arguments.  '#' starts a comment.
//
// ---- the bundles ---------------------------------------------------------------------
//
// Each bundle is written at its path under the output folder, its members
// named by the textures' names (lower case), each member a texture record as
// a ".glt" holds it: the 24-byte texture header, the tiled levels and the
// palette, which the graphics layer makes a texture of.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/glt/gltwriter.h"

namespace tools::fetex {

// ---- the list ----------------------------------------------------------------------

struct TextureBundle {
  int line = 0;
  std::string key;
  std::string path;    // as the game opens it
  std::string state;   // frontend, match or boot
  std::vector<glt::GltTexture> textures;
};

// The game states that open bundles.
const std::vector<std::string>& BundleStates();

// Parses the list; every fault becomes a line of errors ("<listName>:<line>:
// ..."): an unknown state or key, a key or path given twice, a bundle without
// textures, a texture given twice to one bundle, a name that is not lower
// case, and every fault of a recipe line.
std::vector<TextureBundle> ParseTextureList(const std::string& text, const std::string& listName,
                                            std::vector<std::string>* errors);

// ---- the bundles ---------------------------------------------------------------------

// The bundle's bytes: one member per texture, in list order.  False with
// errors when a texture cannot be encoded or the bundle cannot be laid out.
bool BuildTextureBundle(const TextureBundle& bundle, std::vector<std::uint8_t>* out,
                        std::vector<std::string>* errors);

// The command line: md_fetex --list FILE --out DIR.  Nothing is written
// unless every bundle is sound.  Returns the exit code.
int FetexMain(int argc, char** argv);

}  // namespace tools::fetex
