// md_fen's working parts: the quote-aware line splitter, the package model
// the parser builds and the checks and the layout read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/common/namehash.h"
#include "tools/fen/fenwriter.h"

namespace tools::fen::detail {

// ---- text -----------------------------------------------------------------------------

// A line's words, split at blanks outside double quotes; '#' outside quotes
// ends the line.  Words keep their quotes (paths quote single names).
// False when a quote is left open.
bool SplitWords(const std::string& line, std::vector<std::string>* words);
// The word without its quotes.
std::string Unquote(const std::string& word);
// A path's names: the word split at '/' outside quotes, each unquoted.
std::vector<std::string> SplitPath(const std::string& word);
// 'A' to 'Z' lowered.
std::string Lower(const std::string& text);
// Names are hashed lower-cased (tools::LowerNameHash).

// ---- the model --------------------------------------------------------------------------

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Rgba {
  std::uint8_t c[4] = {255, 255, 255, 255};
};

struct Attributes {
  Vec3 pos;
  Vec3 rot;   // radians
  Vec3 scale{1.0f, 1.0f, 1.0f};
  Vec3 pivot;
  std::uint8_t visible = 1;
  Rgba colour;
};

// Instances and library objects share their kinds.
enum class Kind { Layer, Image, Text, Component, Group };

struct LibObject {
  int line = 0;
  Kind kind = Kind::Layer;
  std::string name;
  Attributes attrs;
  std::string texture;   // images
  std::string font;      // texts
  float box[2] = {0.0f, 0.0f};
  Rgba effect;
  std::vector<int> slides;   // components
  std::string active;
  int activeSlide = -1;
  int resource = -1;
};

struct Instance {
  int line = 0;
  Kind kind = Kind::Layer;
  std::string name;
  std::string libName;
  int lib = -1;
  float start = 0.0f;
  bool hasStart = false;
  float duration = 0.0f;
  bool hasDuration = false;
  Attributes over;
  std::uint32_t overloadFlags = 0;
  std::uint8_t visible = 1;
  std::uint16_t priority = 0;
  // texts
  std::uint32_t locId = 0;
  bool hasLoc = false;
  std::uint32_t drawOptions = 0;
  bool hasBox = false;
  float box[2] = {0.0f, 0.0f};
  bool hasEffect = false;
  Rgba effect;
  bool hasScissor = false;
  std::uint16_t scissor[4] = {0, 0, 0, 0};
  std::vector<int> children;
};

enum class Property { Opacity, Position, Rotation, Scale };

struct Key {
  float time = 0.0f;
  float v[3] = {0.0f, 0.0f, 0.0f};
  bool hold = false;
};

struct Track {
  int line = 0;
  std::vector<std::string> path;
  Property property = Property::Opacity;
  std::vector<Key> keys;
  int target = -1;
};

struct Slide {
  int line = 0;
  std::string name;
  float start = 0.0f;
  float duration = 0.0f;
  std::uint32_t mode = 0;   // 0 stop at end, 1 loop
  std::vector<int> instances;
  std::vector<Track> tracks;
};

enum class ResourceType : std::uint32_t { Texture = 0, Font = 1 };

struct Resource {
  ResourceType type = ResourceType::Texture;
  std::string name;
};

struct Model {
  // Where each line of the expanded text came from (its file and line), the
  // package's own lines and those its includes took in; a line number of the
  // model counts the expanded text from 1.
  std::vector<std::string> files;
  std::vector<std::pair<int, int>> origins;   // file index, line
  std::string name;
  std::uint32_t id = 0;
  std::string active;
  int activeSlide = -1;
  std::vector<LibObject> library;
  std::vector<Slide> slides;             // every slide, the components' too
  std::vector<int> presentationSlides;
  std::vector<Instance> instances;
  std::vector<Resource> resources;
};

// ---- steps ------------------------------------------------------------------------------

// "<file>:<line>: " of a line of the model's expanded text.
std::string Where(const Model& model, int line);

// Parses a package's text into the model and resolves its names (library
// objects, tracks, active slides) and resources.  Faults go to errors as
// "<sourceName>:<line>: ...".
// Includes take their parts in through readPart (none: an include is refused).
bool ParsePackage(const std::string& text, const std::string& sourceName, const std::string& packageName,
                  Model* model, std::vector<std::string>* errors, const PartReader& readPart = {});
// Refuses a component inside itself and nesting beyond FEN_MAX_NESTING.
bool CheckNesting(const Model& model, std::vector<std::string>* errors);
// The ".fen" file of a checked model.
std::vector<std::uint8_t> LayOut(const Model& model);

}  // namespace tools::fen::detail
