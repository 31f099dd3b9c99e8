// md_bundle's picture families: the bundles of pictures that the front end's
// asynchronous images read one after another into one buffer, which the
// first picture sizes.  Every picture of a family must therefore have one
// byte size; the writer refuses a family that breaks it.
//
// ---- the list (content/fe/pictures.txt) ----------------------------------------
//
//   family <bundle path> <format> <width>x<height> [levels=N] [bits=R,G,B,A]
//   <member name> <shape> <arguments>
//   outside <member name> <format> <width>x<height> [options] <shape> <arguments>
//
// A family line starts a bundle and gives the format and size of its
// pictures; each member line adds one picture drawn as md_glt draws a recipe
// line's shape (tools/glt/gltwriter.h).  An outside line adds a member with
// its own format and size, held by the bundle but not one of the family (no
// image may load it after a family picture).  A family line naming a bundle
// of an earlier family adds a further family to that bundle: each family
// keeps its own size, and a name is given once in a bundle.  '#' starts a
// comment.
//
// ---- the bundles ------------------------------------------------------------------
//
// Each bundle is written at its path under the output folder, its families'
// members in list order (a family's members, then its outside pictures), each a texture record as a ".glt" holds it (the
// 24-byte texture header, the tiled levels, the palette).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/glt/gltwriter.h"

namespace tools::bundle {

struct PictureFamily {
  int line = 0;
  std::string path;   // as the game opens it
  std::vector<glt::GltTexture> members;
  std::vector<glt::GltTexture> outside;
};

// Parses the list; every fault becomes a line of errors ("<listName>:<line>:
// ..."): a member before any family, a family without members, a name given twice in one bundle and every fault of a
// picture's recipe.
std::vector<PictureFamily> ParsePictureList(const std::string& text, const std::string& listName,
                                            std::vector<std::string>* errors);

// The family's bundle: the members, then the outside pictures.  False with
// errors when a picture cannot be encoded, the family's pictures differ in
// byte size, or the bundle cannot be laid out.
bool BuildPictureBundle(const PictureFamily& family, std::vector<std::uint8_t>* out,
                        std::vector<std::string>* errors);

// The bundle at the path: every family the list gives it, in list order.
// False with errors as above, or when no family names the path.
bool BuildPictureBundle(const std::vector<PictureFamily>& families, const std::string& path,
                        std::vector<std::uint8_t>* out, std::vector<std::string>* errors);

// md_bundle --pictures FILE --out DIR [--faces DIR]: every bundle;
// nothing is written unless every family is sound.  Returns the exit code.
int PicturesMain(int argc, char** argv);

}  // namespace tools::bundle
