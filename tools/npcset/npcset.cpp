// The stadium characters' templates from their rigs.
#include "tools/npcset/npcset.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"
#include "tools/glg/glgbody.h"
#include "tools/glg/glgwriter.h"
#include "tools/glt/gltwriter.h"
#include "tools/sanim/sanimwriter.h"

namespace tools::npcset {

// Turns each kind's rig text into a model, a texture, a skeleton and a clip file, all held in
// memory until every kind has been built. NpcsetMain walks the kinds and hands each text to
// BuildNPC, which splits it, parses each clip together with the skeleton lines, and passes the
// resulting skeleton to the body and skeleton writers. Faults are gathered as text instead of
// ending the run at the first, so one run can report several kinds. Output and manifest are
// written only when that list is still empty.
const char* const kKinds[8] = {"cameraguy", "standupcamera", "medic",   "securityguard",
                               "tvtruck",   "blimp",         "grindel", "gorath"};

namespace {

constexpr std::uint32_t kTextureSize = 16;

// The rig split into its skeleton part and one text per clip (each with the
// skeleton part in front), and the colour line taken out.
struct SplitRig {
  std::string skeleton;
  std::vector<std::string> clips;
  std::uint8_t colour[3] = {180, 180, 180};
};

// Lines before the first "animation" go to the skeleton part; each "animation" line opens a new
// clip and is kept as its first line. A "colour" line is taken out wherever it stands, and the
// last valid one wins.
SplitRig Split(const std::string& text, std::vector<std::string>* errors) {
  SplitRig out;
  std::istringstream in(text);
  std::string line;
  std::string* into = &out.skeleton;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "colour") {
      // A value missing from the end of the line keeps its -1 and so fails the range check, as b
      // does in "colour 10 20".
      int r = -1, g = -1, b = -1;
      words >> r >> g >> b;
      if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
        errors->push_back("a colour is three values from 0 to 255");
        continue;
      }
      out.colour[0] = static_cast<std::uint8_t>(r);
      out.colour[1] = static_cast<std::uint8_t>(g);
      out.colour[2] = static_cast<std::uint8_t>(b);
      continue;
    }
    if (first == "animation") {
      out.clips.push_back(std::string());
      // Adding a clip can move the vector's strings, so the pointer is taken afresh after each
      // push_back.
      into = &out.clips.back();
    }
    *into += line + "\n";
  }
  return out;
}

// The skeleton's joints as the body builder takes them: model-space rest
// positions (the rest pose turns no joint).
std::vector<glg::GlgBodyJoint> BodyJoints(const sanim::Skeleton& skeleton, std::vector<std::string>* errors) {
  const std::vector<sanim::Joint> ordered = sanim::OrderJoints(skeleton, errors);
  std::vector<glg::GlgBodyJoint> out;
  for (const sanim::Joint& j : ordered) {
    glg::GlgBodyJoint b;
    b.name = j.name;
    b.key = LowerNameHash(j.name);
    // Only joints already in out are searched, so a parent has to come before its children in the
    // ordered list.
    for (std::size_t p = 0; p < out.size(); ++p)
      if (out[p].name == j.parent) b.parent = static_cast<int>(p);
    // The parent's position is already in model space, so one addition is enough: an offset of 2
    // under a parent at 5 gives 7.
    for (int k = 0; k < 3; ++k)
      b.position[k] = j.offset[k] + (b.parent >= 0 ? out[static_cast<std::size_t>(b.parent)].position[k] : 0.0f);
    out.push_back(b);
  }
  return out;
}

std::vector<std::uint8_t> Bytes(sanim::ChunkBuilder& b) { return b.Bytes(); }

// Rig words hold no blanks: "bip01_head" names the joint "bip01 head".
std::string Spaced(std::string name) {
  for (char& c : name)
    if (c == '_') c = ' ';
  return name;
}

// Joints refer to each other by name, so every name field changes together; a parent left with its
// underscore would no longer match in BodyJoints.
void SpaceJointNames(sanim::Skeleton& s) {
  for (sanim::Joint& j : s.joints) {
    j.name = Spaced(j.name);
    j.parent = Spaced(j.parent);
    j.mirror = Spaced(j.mirror);
  }
  s.pelvis = Spaced(s.pelvis);
  s.spine = Spaced(s.spine);
}

}  // namespace

bool BuildNPC(const std::string& kind, const std::string& rig, std::map<std::string, std::vector<std::uint8_t>>* files,
              std::vector<std::string>* errors) {
  // The caller's list may already hold errors, so failure is judged by growth from this count.
  const std::size_t before = errors->size();
  const SplitRig split = Split(rig, errors);
  if (split.clips.empty()) errors->push_back(kind + ": the rig has no animation");
  sanim::Skeleton skeleton;
  sanim::ChunkBuilder clips;
  for (const std::string& clip : split.clips) {
    sanim::Skeleton s;
    sanim::Animation anim;
    // A clip that fails is skipped, not fatal, so the faults of later clips are reported too.
    if (!sanim::BuildRig(split.skeleton + clip, &s, &anim, errors)) continue;
    if (s.name != kind) errors->push_back(kind + ": the skeleton is named \"" + s.name + "\"");
    SpaceJointNames(s);
    // Each clip is parsed behind the same skeleton lines, so whichever clip comes last supplies
    // the skeleton used below.
    skeleton = s;
    sanim::WriteAnimation(clips, anim, errors);
  }
  if (errors->size() != before) return false;

  // "medic" gives "medic/medic", which serves as texture name, as the end of the model's name and
  // as part of the paths.
  const std::string name = kind + "/" + kind;
  glg::GlgGroup group =
      glg::GlgSkinnedBody("characters/" + name, BodyJoints(skeleton, errors), glg::GlgBodySkinning::Mixed, errors);
  if (group.models.empty()) {
    errors->push_back(kind + ": no body");
    return false;
  }
  // Every packet has to name the same texture that is built below; the texture coordinate flag is
  // added to the streams already set.
  for (glg::GlgPacket& p : group.models.front().packets) {
    p.diffuse = name;
    p.streams |= glg::GLG_TEXCOORDS;
  }
  glg::GlgFile model;
  model.groups.push_back(group);
  std::vector<std::uint8_t> glg;
  glg::GlgWrite(model, &glg, errors);

  glt::GltTexture texture;
  texture.name = name;
  texture.image = glt::GltImage{kTextureSize, kTextureSize, {}};
  // Fills 16 x 16 = 256 opaque pixels of four bytes each, 1024 bytes in all.
  for (std::uint32_t i = 0; i < kTextureSize * kTextureSize; ++i)
    texture.image.rgba.insert(texture.image.rgba.end(), {split.colour[0], split.colour[1], split.colour[2], 255});
  std::vector<std::uint8_t> glt;
  glt::BuildGlt({texture}, &glt, nullptr, errors);

  sanim::ChunkBuilder shier;
  sanim::WriteSkeleton(shier, skeleton, errors);
  // The map is touched only past this check, so a kind that fails adds none of its files.
  if (errors->size() != before) return false;
  (*files)["art/characters/" + name + ".glg"] = glg;
  (*files)["art/characters/" + name + ".glt"] = glt;
  (*files)["art/animation/" + kind + ".shier"] = Bytes(shier);
  (*files)["art/animation/" + kind + ".sanim"] = Bytes(clips);
  return true;
}

int NpcsetMain(int argc, char** argv) {
  std::string inDir, outDir;
  FlagTable flags("md_npcset", "writes the stadium characters' templates from the rigs of the npcs folder");
  flags.Text("--npcs", "DIR", &inDir, "the folder of the kinds' rig files", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the files and npcs.manifest go", FLAG_REQUIRED);
  // Any result other than FLAGS_PARSED is itself the exit status.
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const char* kind : kKinds) {
    const std::filesystem::path rig = std::filesystem::path(inDir) / (std::string(kind) + ".rig");
    std::string text;
    if (!ReadWholeFile(rig, &text)) {
      errors.push_back(rig.string() + ": cannot be read");
      continue;
    }
    // A list of its own for each kind lets its errors be prefixed with the rig's path.
    std::vector<std::string> own;
    if (!BuildNPC(kind, text, &files, &own))
      for (const std::string& e : own) errors.push_back(rig.string() + ": " + e);
  }
  if (errors.empty()) {
    std::string manifest =
        "# The stadium characters' templates, written by md_npcset from content/npcs/.\n"
        "#   source                                   path as the game opens it          disc\n";
    const std::filesystem::path out(outDir);
    // The map runs in path order, so the manifest's lines are sorted by path and not by the order
    // of kKinds.
    for (const auto& [path, bytes] : files) {
      WriteWholeFile(out / path, bytes, &errors);
      manifest += "build:" + path + " " + path + " both\n";
    }
    WriteWholeFile(out / kManifestName, std::vector<std::uint8_t>(manifest.begin(), manifest.end()), &errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "md_npcset: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace tools::npcset
