// The character sets: reading the tables and clip lists, and writing every
// class's files with the shared writers.
#include "tools/charset/charset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

#include "tools/bcasm/bcasm.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"
#include "tools/cph/cphwriter.h"
#include "tools/glg/glgtestbody.h"
#include "tools/glg/glgwriter.h"
#include "tools/glt/gltwriter.h"
#include "tools/trg/trgwriter.h"

namespace tools::charset {

namespace {

// Fielders hold the indices 0 to 12 and the keeper skins run on from 13, so this count and
// kFirstKeeperClass change together. ParseClassTable's message spells the number out as well.
constexpr int kFieldClasses = 13;
// The word that starts a clip line's ball key.
constexpr const char* kBallKeyPrefix = "ball@";
constexpr int kKeeperSkins = 9;
// With nine skins the indices run from 13 to 21.
constexpr int kFirstKeeperClass = 13;
// Head and eyelid colour of the goalkeepers and of field classes that are not sidekicks; a
// sidekick's head takes its shirt colour instead.
constexpr std::uint8_t kSkin[3] = {0xD8, 0xA8, 0x80};
// The body texture: head (skin), shirt, then shorts and legs in the trim
// colour, from its top row down.
constexpr std::uint32_t kBodyTextureWidth = 32;
// Row y stands for v = y / 64 in BodyTexture, so its colour bands fall on whole rows of this
// height.
constexpr std::uint32_t kBodyTextureHeight = 64;
constexpr std::uint32_t kEyeTextureSize = 8;
constexpr std::uint32_t kDirtTextureSize = 16;
// Height the body texture spans, from the feet up.
constexpr float kTextureTop = 1.85f;

std::string Lower(std::string s) {
  // The cast to unsigned char comes first because tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Reads "R,G,B" with each part from 0 to 255. On failure *out keeps its old value.
bool ParseColour(const std::string& word, Colour* out) {
  int v[3];
  char tail = 0;
  // The trailing %c catches leftovers: "10,20,30" converts three items, while "10,20,30x" converts
  // four and is refused.
  if (std::sscanf(word.c_str(), "%d,%d,%d%c", &v[0], &v[1], &v[2], &tail) != 3) return false;
  // The range is checked before the narrowing below, which would turn 256 into 0.
  for (int x : v)
    if (x < 0 || x > 255) return false;
  *out = Colour{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2])};
  return true;
}

// Takes one to three digits and no sign, so the value lies in 0 to 999 and stoi can neither
// overflow nor throw. On failure *out is left alone, which ParseClipList relies on for its key
// count.
bool ParseIndex(const std::string& word, int* out) {
  if (word.empty() || word.size() > 3) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = std::stoi(word);
  return true;
}

// ---- textures ------------------------------------------------------------------------

glt::GltImage Solid(std::uint32_t w, std::uint32_t h, const std::uint8_t rgb[3]) {
  // Four bytes a texel, row by row from the top, with alpha 255. Put relies on this layout and on
  // the full size being there already.
  glt::GltImage image{w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
  return image;
}

// Overwrites the colour and leaves the alpha that Solid set. The caller keeps x and y inside the
// image.
void Put(glt::GltImage& image, std::uint32_t x, std::uint32_t y, const std::uint8_t rgb[3]) {
  std::uint8_t* t = &image.rgba[4 * (y * image.width + x)];
  t[0] = rgb[0];
  t[1] = rgb[1];
  t[2] = rgb[2];
}

// A body texture: head in `head`, shirt, then shorts and legs in the trim
// colour, from its top row down.
glt::GltTexture BodyTexture(const std::string& name, const std::uint8_t head[3], const Colour& shirtColour,
                            const Colour& trimColour) {
  const std::uint8_t shirt[3] = {shirtColour.r, shirtColour.g, shirtColour.b};
  const std::uint8_t trim[3] = {trimColour.r, trimColour.g, trimColour.b};
  glt::GltTexture body;
  body.name = name;
  // The bit counts are those of the format: 5 + 6 + 5 make 16, with none for alpha. The eye and
  // dirt textures copy this texture, so they take over the same format.
  body.format = glt::GltFormat::RGB565;
  body.bits[0] = 5;
  body.bits[1] = 6;
  body.bits[2] = 5;
  body.bits[3] = 0;
  // The whole image starts in the head's colour, which lets the loop below simply skip the head's
  // rows.
  body.image = Solid(kBodyTextureWidth, kBodyTextureHeight, head);
  for (std::uint32_t y = 0; y < kBodyTextureHeight; ++y) {
    const float v = static_cast<float>(y) / kBodyTextureHeight;
    for (std::uint32_t x = 0; x < kBodyTextureWidth; ++x) {
      // Rows 0 to 7 stay as they are: 7 / 64 is 0.109 and 8 / 64 is 0.125.
      if (v < 0.12f) continue;                            // the head
      // Rows 26 to 28, since 26 / 64 is 0.406 and 29 / 64 is already 0.453. The hem takes the trim
      // colour, leaving the shirt rows 8 to 25.
      const bool stripe = v > 0.40f && v < 0.45f;         // the shirt's hem
      Put(body.image, x, y, v < 0.45f && !stripe ? shirt : trim);
      // Drawn over the trim on rows 29 to 38. x / 4 makes columns of four texels and every fourth
      // is coloured, so the piping covers x 0 to 3 and 16 to 19.
      if (v > 0.45f && v < 0.60f && (x / 4) % 4 == 0) Put(body.image, x, y, shirt);   // the shorts' piping
    }
  }
  return body;
}

// The dirt map "<n>/<n>_dirt", every body packet's detail texture: the drawn
// colour is the body's times (the map + the dirt level's share), so a clean
// character (level 63) shows its body and a fully dirty one (level 0) the
// body times the map, mud splashed over a dusty brown.
glt::GltTexture DirtTexture(const std::string& n, const glt::GltTexture& like) {
  // Copied for its format and bit counts; the name and the image are replaced.
  glt::GltTexture dirt = like;
  dirt.name = n + "/" + n + "_dirt";
  const std::uint8_t dust[3] = {170, 140, 105}, mud[3] = {95, 72, 48};
  dirt.image = Solid(kDirtTextureSize, kDirtTextureSize, dust);
  for (std::uint32_t y = 0; y < kDirtTextureSize; ++y)
    for (std::uint32_t x = 0; x < kDirtTextureSize; ++x) {
      // Splashes: a fixed scatter, denser towards the feet (high v).
      const std::uint32_t h = (x * 73u + y * 151u + (x * y) * 37u) % 97u;
      // h lies in 0 to 96 and depends on x and y alone, so each run gives the same scatter. The
      // threshold grows from 20 in the top row to 20 + 600 / 16 = 57 in the last, which is roughly
      // a fifth of the values rising to three fifths.
      if (h < 20u + 40u * y / kDirtTextureSize) Put(dirt.image, x, y, mud);
    }
  return dirt;
}

// A class's bundle: its body texture, the three eye textures "<n>/<n>_eye_0"
// (open) to "_eye_2" (closed), the lid in the head's colour coming down, and
// the dirt map.
std::vector<glt::GltTexture> ClassTextures(const std::string& n, const glt::GltTexture& body,
                                           const std::uint8_t head[3]) {
  // The body goes first because BuildCharacterSets takes the front texture's name as the model's
  // diffuse texture.
  std::vector<glt::GltTexture> out{body};
  const std::uint8_t white[3] = {250, 250, 250}, pupil[3] = {20, 20, 30};
  for (int state = 0; state < 3; ++state) {
    glt::GltTexture eye = body;
    eye.name = n + "/" + n + "_eye_" + std::to_string(state);
    eye.image = Solid(kEyeTextureSize, kEyeTextureSize, white);
    for (std::uint32_t y = 0; y < kEyeTextureSize; ++y)
      for (std::uint32_t x = 0; x < kEyeTextureSize; ++x) {
        // The pupil is two texels wide and three high.
        if (x >= 3 && x <= 4 && y >= 3 && y <= 5) Put(eye.image, x, y, pupil);
        // The lid comes after the pupil so that it covers it. It hides state * 8 / 2 rows from the
        // top: none for state 0, four for state 1, which takes the pupil's top row, and all eight
        // for state 2.
        if (y < static_cast<std::uint32_t>(state) * kEyeTextureSize / 2) Put(eye.image, x, y, head);
      }
    out.push_back(eye);
  }
  out.push_back(DirtTexture(n, body));
  return out;
}

// ---- models --------------------------------------------------------------------------

// The body of one model: GlgSkinnedBody's group with the body texture and the
// dirt map ("<n>/<n>_dirt") on every packet, the eyes ("<n>/<n>_eye_0") as a palette packet bound to the
// head, and the material lists `lists` (each "<k>/<k>" with its "/eyes"
// material).
glg::GlgGroup BodyModel(const std::string& model, const std::string& texture, const std::string& bodyTexture,
                        const std::vector<std::string>& lists, const std::string& listSuffix,
                        std::vector<std::string>* errors) {
  const std::vector<glg::GlgBodyJoint> joints = glg::GlgTestCharacterJoints(texture);
  glg::GlgGroup group = glg::GlgSkinnedBody(model, joints, glg::GlgBodySkinning::Mixed, errors);
  // Everything below works on the first model, so a group without one goes back as it is.
  if (group.models.empty()) return group;
  glg::GlgModel& m = group.models.front();
  for (glg::GlgPacket& p : m.packets) {
    // Each packet the body has so far gets the same textures. The eyes are added after this loop
    // and keep their own settings.
    p.diffuse = bodyTexture;
    p.detail = texture + "/" + texture + "_dirt";
    p.streams |= glg::GLG_TEXCOORDS;
    for (glg::GlgVertex& v : p.vertices) {
      // The texture is projected flat along x. One unit of y spans its width, centred on y = 0.
      v.uv[0] = 0.5f + v.position[1];
      // The feet at z = 0 get v = 1, the bottom row, and z = 1.85 gets v = 0. Half way up, z =
      // 0.925 gives v = 0.5, which falls in the shorts.
      v.uv[1] = 1.0f - v.position[2] / kTextureTop;
      std::fill(std::begin(v.colour), std::end(v.colour), 255);
    }
  }
  // The eyes: a thin box on the front of the head, through the palette.
  const glg::GlgBodyJoint* head = nullptr;
  // The eyes are placed from this joint and bound to it, so the joint list must hold one of this
  // name.
  for (const glg::GlgBodyJoint& j : joints)
    if (j.name == "bip01 head") head = &j;
  glg::GlgPacket eyes = glg::GlgBox(2.0f);
  eyes.streams = glg::GLG_NORMALS | glg::GLG_COLOURS | glg::GLG_TEXCOORDS;
  eyes.diffuse = texture + "/" + texture + "_eye_0";
  // The box is 0.015 deep in x, 0.14 wide in y and 0.04 high in z, set off from the head joint
  // towards +x.
  const float low[3] = {head->position[0] + 0.105f, head->position[1] - 0.07f, head->position[2] + 0.11f};
  const float high[3] = {head->position[0] + 0.12f, head->position[1] + 0.07f, head->position[2] + 0.15f};
  for (glg::GlgVertex& v : eyes.vertices) {
    // Maps the box from -1 to 1 on each axis onto low to high: -1 lands on low, 0 in the middle
    // and 1 on high.
    for (int k = 0; k < 3; ++k) v.position[k] = low[k] + (v.position[k] + 1.0f) / 2.0f * (high[k] - low[k]);
    // Taken from the position just moved, so u runs from 0 to 1 across the eyes. v is 0 at the
    // upper edge, which puts the texture's top row, where the lid starts, at the top.
    v.uv[0] = (v.position[1] - low[1]) / (high[1] - low[1]);
    v.uv[1] = (high[2] - v.position[2]) / (high[2] - low[2]);
  }
  eyes.skinned = true;
  // One slot for each index, or for each vertex when the box has no indices. All are 0, the single
  // entry of the bone map inserted below.
  eyes.boneSlots.assign(eyes.indices.empty() ? eyes.vertices.size() : eyes.indices.size(), 0);
  // Palette packets come before the processor's, each with the bone map
  // after its index; the processor packet keeps the last place.
  const std::size_t at = m.packets.size() - 1;
  m.packets.insert(m.packets.begin() + static_cast<std::ptrdiff_t>(at), eyes);
  // Goes in before the last map to match the packet order, since the eyes went in before the last
  // packet. Its one entry ties slot 0 to the head.
  group.skin.boneMaps.insert(group.skin.boneMaps.end() - 1, {glg::GlgBoneMapEntry{head->key, 0}});
  for (const std::string& k : lists) {
    glg::GlgMaterialList list;
    list.name = k + "/" + k + listSuffix;
    // The entries give a material, a first packet and a packet count. With three packets before
    // the insertion, at is 2: the body material covers packets 0 and 1, the eyes' material packet
    // 2, and the body material again packet 3.
    list.entries.push_back(glg::GlgMaterialEntry{NameHash(k + "/" + k), 0, static_cast<std::uint32_t>(at)});
    list.entries.push_back(glg::GlgMaterialEntry{NameHash(k + "/" + k + "/eyes"), static_cast<std::uint32_t>(at), 1});
    list.entries.push_back(
        glg::GlgMaterialEntry{NameHash(k + "/" + k), static_cast<std::uint32_t>(at + 1), 1});
    group.materialLists.push_back(list);
  }
  return group;
}

std::vector<std::uint8_t> Chunks(const sanim::ChunkBuilder& b) { return b.Bytes(); }

}  // namespace

// ---- tables --------------------------------------------------------------------------

ClassTable ParseClassTable(const std::string& classes, const std::string& aliases, std::vector<std::string>* errors) {
  struct Alias {
    std::string files, physics, textures;
  };
  std::map<std::string, Alias> alias;
  for (const ListLine& line : SplitListText(aliases)) {
    const std::vector<std::string>& w = line.words;
    // Words 0, 1, 6 and 7 are used here: the class, its file word, its physics path and its
    // texture word. The others just have to be present.
    if (w.size() != 8) {
      errors->push_back(At("aliases.txt", line.number) + "a class's row has eight words");
      continue;
    }
    if (alias.count(w[0]) != 0) errors->push_back(At("aliases.txt", line.number) + w[0] + " is listed twice");
    // A "-" becomes an empty string, which makes the class fall back to its default below. The
    // physics path keeps its case, because the manifest lists it as written while add lowers it
    // for the output path.
    alias[w[0]] = Alias{Lower(w[1]), w[6] == "-" ? "" : w[6], w[7] == "-" ? "" : Lower(w[7])};
  }
  ClassTable table;
  std::set<std::string> seen;
  for (const ListLine& line : SplitListText(classes)) {
    const std::vector<std::string>& w = line.words;
    const std::string at = At("classes.txt", line.number);
    CharacterClass c;
    if (w[0] == "field" && w.size() >= 5 && w.size() <= 7) {
      if (!ParseIndex(w[1], &c.index) || !ParseColour(w[3], &c.shirt) || !ParseColour(w[4], &c.trim)) {
        errors->push_back(at + "field INDEX CLASS SHIRT TRIM [volumes=CLASS] [sidekick]");
        continue;
      }
      c.className = w[2];
      auto a = alias.find(c.className);
      // Without an alias the file word is the class name in lower case, and the physics path and
      // texture word follow from it.
      c.files = a != alias.end() ? a->second.files : Lower(c.className);
      c.physicsPath = a != alias.end() && !a->second.physics.empty() ? a->second.physics
                                                                       : "art/animation/" + c.files + ".cph";
      c.textureWord = a != alias.end() && !a->second.textures.empty() ? a->second.textures : c.files;
      // A class wears its own volumes unless a volumes= word names another; the check near the end
      // of this function tests that name.
      c.volumesOf = c.className;
      bool ok = true;
      for (std::size_t i = 5; i < w.size(); ++i) {
        if (w[i] == "sidekick") {
          c.sidekick = true;
        } else if (w[i].rfind("volumes=", 0) == 0) {
          c.volumesOf = w[i].substr(8);
        } else {
          errors->push_back(at + "\"" + w[i] + "\" is neither volumes=CLASS nor sidekick");
          ok = false;
        }
      }
      if (!ok) continue;
      // The index must equal the row's place among the fielders, so the first field row is 0. The
      // row is kept after the message, so the rows behind it are still counted rightly.
      if (c.index != static_cast<int>(table.fielders.size()))
        errors->push_back(at + c.className + " is not in class order (index " + w[1] + ")");
      table.fielders.push_back(c);
    } else if (w[0] == "keeper" && w.size() == 2) {
      if (!table.keeper.empty()) errors->push_back(at + "a second goalkeeper template");
      table.keeper = Lower(w[1]);
    } else if (w[0] == "skin" && w.size() == 6) {
      if (!ParseIndex(w[1], &c.index) || !ParseColour(w[4], &c.shirt) || !ParseColour(w[5], &c.trim)) {
        errors->push_back(at + "skin INDEX CLASS CAPTAIN SHIRT TRIM");
        continue;
      }
      c.className = w[2];
      c.captain = w[3];
      if (c.index != kFirstKeeperClass + static_cast<int>(table.skins.size()))
        errors->push_back(at + c.className + " is not in class order (index " + w[1] + ")");
      table.skins.push_back(c);
    } else {
      errors->push_back(at + "not a field, keeper or skin row");
      continue;
    }
    // One set serves all three kinds of row, so a skin cannot reuse a field class's name either.
    if (!seen.insert(w[0] == "keeper" ? w[1] : w[2]).second) errors->push_back(at + "listed twice");
  }
  // Skins take their captain's file word.
  for (CharacterClass& skin : table.skins) {
    // Done after the loop, so a skin may be listed before its captain. A captain with the file
    // word "abc" gives the skin "abcgoalie".
    auto captain = std::find_if(table.fielders.begin(), table.fielders.end(),
                                [&](const CharacterClass& f) { return f.className == skin.captain; });
    if (captain == table.fielders.end()) {
      errors->push_back("classes.txt: the skin " + skin.className + " names the unknown captain " + skin.captain);
      continue;
    }
    skin.files = captain->files + "goalie";
  }
  for (const CharacterClass& f : table.fielders) {
    // The owner must wear its own volumes, so no chains are allowed: BuildCharacterSets writes a
    // volume file just for classes whose volumesOf is their own name.
    auto owner = std::find_if(table.fielders.begin(), table.fielders.end(),
                              [&](const CharacterClass& o) { return o.className == f.volumesOf; });
    if (owner == table.fielders.end() || owner->volumesOf != owner->className)
      errors->push_back("classes.txt: " + f.className + " wears the volumes of " + f.volumesOf +
                        ", which has no file of its own");
  }
  if (table.fielders.size() != kFieldClasses)
    errors->push_back("classes.txt: " + std::to_string(table.fielders.size()) + " field classes, not 13");
  if (table.skins.size() != kKeeperSkins)
    errors->push_back("classes.txt: " + std::to_string(table.skins.size()) + " goalkeeper skins, not 9");
  // The template must match a skin's file word, because BuildCharacterSets dresses the template
  // from that skin.
  if (table.keeper.empty()) errors->push_back("classes.txt: no goalkeeper template");
  else if (std::none_of(table.skins.begin(), table.skins.end(),
                        [&](const CharacterClass& s) { return s.files == table.keeper; }))
    errors->push_back("classes.txt: no skin is the goalkeeper template's " + table.keeper);
  return table;
}

bool ParseBallKey(const std::string& word, BallKey* key) {
  if (word.rfind(kBallKeyPrefix, 0) != 0) return false;
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos) return false;
  const std::string frame = word.substr(std::strlen(kBallKeyPrefix), equals - std::strlen(kBallKeyPrefix));
  const std::string place = word.substr(equals + 1);
  BallKey k;
  try {
    std::size_t used = 0;
    k.frame = std::stod(frame, &used);
    // stod stops quietly at the first odd character, so "12x" is refused by the length it used. It
    // also reads "inf" and "nan", which isfinite turns away.
    if (used != frame.size() || !std::isfinite(k.frame)) return false;
  } catch (...) {
    return false;
  }
  if (place == "hands") {
    k.place = BallPlace::Hands;
  } else if (place == "lhand") {
    k.place = BallPlace::LeftHand;
  } else if (place == "rhand") {
    k.place = BallPlace::RightHand;
  } else {
    std::size_t from = 0;
    for (int c = 0; c < 3; ++c) {
      const std::size_t comma = place.find(',', from);
      // A comma must follow the first two numbers and none the third. "1,2" fails at the second
      // number and "1,2,3,4" at the third.
      if ((comma == std::string::npos) != (c == 2)) return false;
      const std::string number = place.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      try {
        std::size_t used = 0;
        k.point[c] = std::stof(number, &used);
        if (used != number.size() || !std::isfinite(k.point[c])) return false;
      } catch (...) {
        return false;
      }
      from = comma + 1;
    }
  }
  *key = k;
  return true;
}

// Keeps going after a bad line, so that one run reports as many mistakes as it can. The list
// returned is fit for use just when no errors were added.
std::vector<ClipLine> ParseClipList(const std::string& text, const std::string& name, std::vector<std::string>* errors) {
  std::vector<ClipLine> clips;
  std::set<std::string> seen;
  for (const ListLine& line : SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string at = At(name, line.number);
    if (w.size() < 4) {
      errors->push_back(at + "NAME KEYS PLAY MOTION [ARGUMENTS] [ball@FRAME=PLACE ...] [FRAME:TRIGGER[:LABEL] ...]");
      continue;
    }
    ClipLine clip;
    clip.name = w[0];
    clip.line = line.number;
    int keys = 0;
    // When ParseIndex fails keys stays 0, so frames later on the same line may be reported as
    // outside the clip too.
    if (!ParseIndex(w[1], &keys) || keys < 2) errors->push_back(at + "\"" + w[1] + "\" is no key count of 2 to 999");
    clip.keys = static_cast<std::uint32_t>(keys);
    if (w[2] != "loop" && w[2] != "hold") errors->push_back(at + "play is loop or hold, not \"" + w[2] + "\"");
    clip.loop = w[2] == "loop";
    clip.motion = w[3];
    if (clip.name != Lower(clip.name)) errors->push_back(at + "clip names are lower case");
    if (!seen.insert(clip.name).second) errors->push_back(at + "the clip " + clip.name + " is listed twice");
    for (std::size_t i = 4; i < w.size(); ++i) {
      // Tested ahead of the colon, since a ball key usually has none and would otherwise be taken
      // for an argument.
      if (w[i].rfind(kBallKeyPrefix, 0) == 0) {
        BallKey key;
        if (!ParseBallKey(w[i], &key)) {
          errors->push_back(at + "\"" + w[i] + "\" is no ball key (ball@FRAME=hands, lhand, rhand or X,Y,Z)");
          continue;
        }
        // The upper end counts as inside: a clip of 30 keys accepts frame 30.
        if (!(key.frame >= 0.0) || key.frame > static_cast<double>(clip.keys))
          errors->push_back(at + "a ball key's frame lies outside the clip's " + w[1] + " keys");
        // Strictly rising, so a repeated frame is refused as well.
        if (!clip.ball.empty() && !(key.frame > clip.ball.back().frame))
          errors->push_back(at + "ball keys come in frame order, each frame once");
        clip.ball.push_back(key);
        continue;
      }
      const std::size_t colon = w[i].find(':');
      if (colon == std::string::npos) {
        // The two order checks exclude each other, so a misplaced argument gets one message.
        if (!clip.triggers.empty()) errors->push_back(at + "arguments come before the triggers");
        if (clip.triggers.empty() && !clip.ball.empty()) errors->push_back(at + "arguments come before the ball keys");
        clip.args.push_back(w[i]);
        continue;
      }
      ClipTrigger trigger;
      // Whatever follows the second colon is the label, further colons included.
      const std::size_t second = w[i].find(':', colon + 1);
      try {
        std::size_t used = 0;
        trigger.frame = std::stod(w[i].substr(0, colon), &used);
        // The number must reach right up to the colon. For "12x:" stod uses 2 characters and the
        // colon stands at 3, so the throw joins the path of text that is no number.
        if (used != colon) throw 0;
      } catch (...) {
        errors->push_back(at + "\"" + w[i] + "\" has no frame");
        continue;
      }
      trigger.id = w[i].substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
      if (second != std::string::npos) trigger.label = w[i].substr(second + 1);
      std::uint32_t id = 0;
      // The number is checked and dropped here; the text is kept and parsed again when the trigger
      // files are written.
      if (!trg::ParseTriggerId(trigger.id, &id)) errors->push_back(at + "\"" + trigger.id + "\" is no trigger identifier");
      // Written as a negated comparison so that "nan", which stod accepts, is refused too.
      if (!(trigger.frame >= 0.0) || trigger.frame > static_cast<double>(clip.keys))
        errors->push_back(at + "a trigger's frame lies outside the clip's " + w[1] + " keys");
      clip.triggers.push_back(trigger);
    }
    clips.push_back(clip);
  }
  if (clips.empty()) errors->push_back(name + ": no clips");
  return clips;
}

// ---- the sets -----------------------------------------------------------------------

bool BuildCharacterSets(const Inputs& in, std::map<std::string, std::vector<std::uint8_t>>* files,
                        std::vector<std::string>* errors) {
  // Failure is judged by errors added during this call, so entries the caller already had do not
  // count.
  const std::size_t before = errors->size();
  const ClassTable table = ParseClassTable(in.classes, in.aliases, errors);
  const std::vector<ClipLine> fieldClips = ParseClipList(in.fieldClips, "fieldclips.txt", errors);
  const std::vector<ClipLine> keeperClips = ParseClipList(in.keeperClips, "keeperclips.txt", errors);
  std::vector<std::string> cphErrors;
  const std::vector<cph::CphElement> fieldVolumes = cph::ParseCphText(in.fieldVolumes, &cphErrors);
  const std::vector<cph::CphElement> keeperVolumes = cph::ParseCphText(in.keeperVolumes, &cphErrors);
  for (const std::string& e : cphErrors) errors->push_back("bone volumes: " + e);
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  bcasm::ParseNativeTable(in.natives, "animtag.natives", natives, messages);
  std::string programSource;
  if (!ReadWholeFile(in.triggerProgram, &programSource))
    messages.push_back(in.triggerProgram + ": error: cannot read the trigger files' program");
  bcasm::Result program;
  // The program is assembled once the native table and the source have both come through without a
  // message. Any message, from the table, the reading or the assembler, lands in errors and ends
  // the build.
  if (messages.empty()) {
    program = bcasm::Assemble(programSource, in.triggerProgram, natives);
    messages.insert(messages.end(), program.messages.begin(), program.messages.end());
  }
  errors->insert(errors->end(), messages.begin(), messages.end());
  // The steps below lean on the tables having passed: there are 13 fielders, so front() exists,
  // each skin has a file word, and the template matches a skin.
  if (errors->size() != before) return false;

  // Gathered here and moved to *files at the very end, so a failed call leaves the caller's map as
  // it was.
  std::map<std::string, std::vector<std::uint8_t>> out;
  std::string manifest =
      "# The match's character sets, written by md_charset from content/characters/.\n"
      "#   source                                   path as the game opens it          disc\n";
  // Files are keyed by their lower-case path and the first one added wins. The manifest gets one
  // line for each file kept, holding both that path and the name as opened.
  auto add = [&](const std::string& openedAs, std::vector<std::uint8_t> bytes) {
    const std::string path = Lower(openedAs);
    if (out.count(path) != 0) return;   // one file serves two names (the Vantor skin)
    out[path] = std::move(bytes);
    manifest += "build:" + path + " " + openedAs + " both\n";
  };

  // The two animation sets: every clip, made for the set's skeleton.
  auto bundle = [&](const std::vector<ClipLine>& clips, const sanim::Skeleton& made, const std::string& what) {
    sanim::ChunkBuilder b;
    for (const ClipLine& clip : clips) sanim::WriteAnimation(b, BuildClip(made, clip, errors), errors);
    // Checked on the finished set, so the limit applies to all its clips together; a size equal to
    // the limit passes.
    if (b.Bytes().size() > kMaxBundleBytes)
      errors->push_back(what + ": " + std::to_string(b.Bytes().size()) + " bytes, over the " +
                        std::to_string(kMaxBundleBytes) + " one bundle may take of the shared heap");
    return Chunks(b);
  };
  // The field clips are built once for this skeleton and each fielder's .sanim gets the same
  // bytes. The retarget lists written below link them to each class's own skeleton.
  const sanim::Skeleton fieldSet = CharacterSkeleton(kFieldAnimationSet);
  const sanim::Skeleton keeperSet = CharacterSkeleton(table.keeper);
  const std::vector<std::uint8_t> fieldBundle = bundle(fieldClips, fieldSet, "the field players' clips");
  const std::vector<std::uint8_t> keeperBundle = bundle(keeperClips, keeperSet, "the goalkeepers' clips");

  auto triggers = [&](const std::vector<ClipLine>& clips, const std::string& where) {
    std::vector<trg::Clip> list;
    for (const ClipLine& clip : clips) {
      // Clips without triggers are left out of the trigger file.
      if (clip.triggers.empty()) continue;
      trg::Clip c;
      c.name = clip.name;
      c.hash = LowerNameHash(clip.name);
      c.line = clip.line;
      for (const ClipTrigger& t : clip.triggers) {
        trg::Trigger trigger;
        trigger.frame = t.frame;
        // The result needs no check, since ParseClipList has reported any identifier that does not
        // parse and the build has stopped by then.
        trg::ParseTriggerId(t.id, &trigger.id);
        trigger.label = t.label;
        trigger.line = clip.line;
        c.triggers.push_back(trigger);
      }
      list.push_back(c);
    }
    return trg::WriteTrg(list, program, where, errors);
  };
  const std::vector<std::uint8_t> fieldTriggers = triggers(fieldClips, "fieldclips.txt");
  const std::vector<std::uint8_t> keeperTriggers = triggers(keeperClips, "keeperclips.txt");

  auto volumes = [&](const std::vector<cph::CphElement>& elements) {
    std::vector<std::uint8_t> bytes;
    cph::WriteCph(elements, &bytes, errors);
    return bytes;
  };

  // One template: models, textures, skeleton, clips and triggers.
  auto character = [&](const std::string& n, const std::vector<glt::GltTexture>& textures,
                       const std::vector<std::string>& lists, const std::vector<std::uint8_t>& clips,
                       const std::vector<std::uint8_t>& trg) {
    // Both models share the skeleton and the texture bundle. They differ in name, and their
    // material lists carry the same suffix.
    for (const char* suffix : {"", "_blend"}) {
      glg::GlgFile file;
      file.groups.push_back(
          BodyModel("characters/" + n + "/" + n + suffix, n, textures.front().name, lists, suffix, errors));
      std::vector<std::uint8_t> bytes;
      glg::GlgWrite(file, &bytes, errors);
      add("art/characters/" + n + "/" + n + suffix + ".glg", bytes);
    }
    std::vector<std::uint8_t> glt;
    glt::BuildGlt(textures, &glt, nullptr, errors);
    add("art/characters/" + n + "/" + n + ".glt", glt);
    sanim::ChunkBuilder shier;
    // The skeleton is the character's own, while the clips handed in were made for the set's
    // skeleton.
    sanim::WriteSkeleton(shier, CharacterSkeleton(n), errors);
    add("art/animation/" + n + ".shier", Chunks(shier));
    add("art/animation/" + n + ".sanim", clips);
    add("art/animation/" + n + ".trg", trg);
  };

  auto byName = [&](const char* className) -> const CharacterClass& {
    for (const CharacterClass& c : table.fielders)
      if (c.className == className) return c;
    // The fallback gives the rest of the function something to refer to; the error makes the call
    // fail at the end, so nothing built from it is handed out.
    errors->push_back(std::string("classes.txt: no class ") + className);
    return table.fielders.front();
  };
  const CharacterClass& vantor = byName("VANTOR");
  for (const CharacterClass& c : table.fielders) {
    const std::string& n = c.files;
    if (c.sidekick) {
      // Dressed as the Vantor team, its own colour for its skin, with a
      // swap into every other captain team's colours.
      const std::uint8_t head[3] = {c.shirt.r, c.shirt.g, c.shirt.b};
      const std::string& w = c.textureWord;
      character(n, ClassTextures(n, BodyTexture(n + "/" + w + "_vantor", head, vantor.shirt, vantor.trim), head),
                {n}, fieldBundle, fieldTriggers);
      for (const CharacterClass& k : table.fielders) {
        // Comparing addresses works because byName returns a reference into this same list.
        if (k.sidekick || &k == &vantor) continue;
        // A swap bundle holds the body texture alone and sits in the sidekick's own folder. The
        // head keeps the sidekick's colour while shirt and trim change.
        const std::string swap = w + "_" + k.files;
        std::vector<std::uint8_t> glt;
        glt::BuildGlt({BodyTexture(swap + "/" + swap, head, k.shirt, k.trim)}, &glt, nullptr, errors);
        add("art/characters/" + n + "/" + swap + ".glt", glt);
      }
    } else {
      character(n, ClassTextures(n, BodyTexture(n + "/" + n, kSkin, c.shirt, c.trim), kSkin), {n}, fieldBundle,
                fieldTriggers);
    }
    sanim::RetargetList list;
    list.hashId = LowerNameHash(c.files);
    // Maps between the class's skeleton and the field set's by name, filed under the set's hash.
    list.retargets.push_back(sanim::Retarget{fieldSet.hashId, sanim::MapByName(CharacterSkeleton(c.files), fieldSet, errors)});
    sanim::ChunkBuilder retarget;
    sanim::WriteRetargetList(retarget, list);
    add("art/characters/" + c.files + "/animretarget/" + c.files + ".bin", Chunks(retarget));
    // A class that wears another's volumes gets no file of its own. Those that do write one all
    // hold the same field volumes.
    if (c.volumesOf == c.className) add(c.physicsPath, volumes(fieldVolumes));
  }
  std::vector<std::string> skinNames;
  // Set by the loop below, since ParseClassTable has made sure that one skin carries the
  // template's file word.
  const CharacterClass* keeperSkin = nullptr;
  for (const CharacterClass& s : table.skins) {
    skinNames.push_back(s.files);
    if (s.files == table.keeper) keeperSkin = &s;
  }
  const std::string& g = table.keeper;
  // The template is the one goalkeeper with models. They carry a material list for each skin,
  // while the template's own textures come from the matching skin.
  character(g, ClassTextures(g, BodyTexture(g + "/" + g, kSkin, keeperSkin->shirt, keeperSkin->trim), kSkin),
            skinNames, keeperBundle, keeperTriggers);
  add("art/animation/" + table.keeper + ".cph", volumes(keeperVolumes));
  for (const CharacterClass& s : table.skins) {
    std::vector<std::uint8_t> glt;
    const std::string& k = s.files;
    // The names follow the skin's file word, as the material lists do. The matching skin's bundle
    // is already out under the same path, so add drops the second one.
    glt::BuildGlt(ClassTextures(k, BodyTexture(k + "/" + k, kSkin, s.shirt, s.trim), kSkin), &glt, nullptr, errors);
    add("art/characters/" + k + "/" + k + ".glt", glt);
  }
  // Catches what the writers, BuildClip and byName reported after the first check.
  if (errors->size() != before) return false;
  // Stored directly and not through add, so the manifest does not list itself.
  out[kManifestName] = std::vector<std::uint8_t>(manifest.begin(), manifest.end());
  *files = std::move(out);
  return true;
}

}  // namespace tools::charset
