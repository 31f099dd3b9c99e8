// md_glg: writes a model file ".glg" from a recipe of simple shapes.
//
//   md_glg --recipe FILE --out FILE.glg
//
// Recipe lines ('#' starts a comment):
//   bare                         the file holds its groups without the wrapper
//   group                        starts another group (the first is implicit)
//   model <name>                 starts a model in the current group
//   packet <shape> <size> <program> [texture <name>] [colour R G B A]
//          [blend | additive] [nodepthwrite] [noculling] [skinned] [at X Y Z]
//                                adds a packet to the current model (placed at
//                                X Y Z within it with "at"); shapes
//                                quad, box, sphere; programs written with '_'
//                                for blanks ("3d_unlit" is "3d unlit")
//   texanim <name> <mode> <seconds> <texture>...   a texture animation
//   vertanim <frames> <amplitude> a breathing vertex animation of the current model
//   materials <name> <id>        a material list: every packet of the current model
//   testbody <name> <character>  a group holding the skinned body of the generated
//                                test character (limbs through the matrix palette,
//                                torso and head on the processor, a head morph)
// A skinned packet gets a one-bone skin for the group's first model.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"
#include "tools/glg/glgtestbody.h"
#include "tools/glg/glgwriter.h"

namespace {

using namespace tools::glg;

struct Recipe {
  GlgFile file;
  std::vector<std::string> errors;
};

std::string ProgramOf(std::string word) {
  for (char& c : word)
    if (c == '_') c = ' ';
  return word;
}

bool ParseShape(const std::string& shape, float size, GlgPacket* packet) {
  if (shape == "quad") *packet = GlgQuad(size);
  else if (shape == "box") *packet = GlgBox(size);
  else if (shape == "sphere") *packet = GlgSphere(size, 8, 12);
  else return false;
  return true;
}

GlgGroup& CurrentGroup(GlgFile& file) {
  if (file.groups.empty()) file.groups.emplace_back();
  return file.groups.back();
}

void GiveOneBoneSkin(GlgGroup& group, GlgPacket& packet) {
  packet.skinned = true;
  const std::size_t drawn = packet.indices.empty() ? packet.vertices.size() : packet.indices.size();
  packet.boneSlots.assign(drawn, 0);
  if (group.hasSkin) return;
  group.hasSkin = true;
  GlgBoneMatrix bone;
  bone.key = tools::NameHash("bip01");
  group.skin.bones.push_back(bone);
  group.skin.boneMaps.push_back({GlgBoneMapEntry{bone.key, 0}});
  std::vector<GlgSkinPair> pairs;
  for (const GlgVertex& v : packet.vertices) {
    GlgSkinVertex sv;
    for (int k = 0; k < 3; ++k) sv.position[k] = v.position[k];
    pairs.push_back(GlgSkinPair{static_cast<std::uint16_t>(group.skin.vertices.size()), 0xFFFF});
    group.skin.vertices.push_back(sv);
  }
  group.skin.pairLists.push_back(pairs);
}

void ParseLine(const tools::ListLine& line, Recipe& r) {
  const std::vector<std::string>& w = line.words;
  const std::string at = "line " + std::to_string(line.number) + ": ";
  GlgFile& file = r.file;
  if (w[0] == "bare") {
    file.wrapped = false;
  } else if (w[0] == "group") {
    file.groups.emplace_back();
  } else if (w[0] == "model" && w.size() == 2) {
    CurrentGroup(file).models.push_back(GlgModel{w[1], {}});
  } else if (w[0] == "packet" && w.size() >= 4) {
    GlgGroup& group = CurrentGroup(file);
    if (group.models.empty()) {
      r.errors.push_back(at + "a packet needs a model");
      return;
    }
    GlgPacket packet;
    if (!ParseShape(w[1], std::stof(w[2]), &packet)) {
      r.errors.push_back(at + "unknown shape \"" + w[1] + "\"");
      return;
    }
    packet.program = ProgramOf(w[3]);
    bool skinned = false;
    for (std::size_t i = 4; i < w.size(); ++i) {
      if (w[i] == "texture" && i + 1 < w.size()) {
        packet.diffuse = w[++i];
      } else if (w[i] == "colour" && i + 4 < w.size()) {
        std::uint8_t c[4];
        for (int k = 0; k < 4; ++k) c[k] = static_cast<std::uint8_t>(std::stoi(w[++i]));
        for (GlgVertex& v : packet.vertices)
          for (int k = 0; k < 4; ++k) v.colour[k] = c[k];
      } else if (w[i] == "blend") {
        packet.blend = GlgBlend::Standard;
      } else if (w[i] == "additive") {
        packet.blend = GlgBlend::Additive;
      } else if (w[i] == "nodepthwrite") {
        packet.depthWrite = false;
      } else if (w[i] == "noculling") {
        packet.culling = 0;
      } else if (w[i] == "skinned") {
        skinned = true;
      } else if (w[i] == "at" && i + 3 < w.size()) {
        for (int k = 0; k < 3; ++k) packet.matrix[12 + k] = std::stof(w[++i]);
      } else {
        r.errors.push_back(at + "unknown packet word \"" + w[i] + "\"");
        return;
      }
    }
    if (skinned) GiveOneBoneSkin(group, packet);
    group.models.back().packets.push_back(packet);
  } else if (w[0] == "texanim" && w.size() >= 5) {
    GlgTextureAnim anim;
    anim.name = w[1];
    anim.mode = static_cast<std::uint32_t>(std::stoul(w[2]));
    for (std::size_t i = 4; i < w.size(); ++i) anim.frames.push_back(GlgTextureFrame{w[i], std::stof(w[3])});
    CurrentGroup(file).textureAnims.push_back(anim);
  } else if (w[0] == "vertanim" && w.size() == 3) {
    GlgGroup& group = CurrentGroup(file);
    if (group.models.empty() || group.models.back().packets.empty()) {
      r.errors.push_back(at + "a vertex animation needs a model with a packet");
      return;
    }
    // The model's first packet's vertices, scaled up and down.
    const GlgModel& model = group.models.back();
    const std::vector<GlgVertex>& vertices = model.packets.front().vertices;
    GlgVertexAnim anim;
    anim.model = model.name;
    anim.vertices = static_cast<std::uint32_t>(vertices.size());
    const int frames = std::stoi(w[1]);
    const float amplitude = std::stof(w[2]);
    for (int f = 0; f < frames; ++f) {
      const float scale = 1.0f + amplitude * static_cast<float>(f) / static_cast<float>(frames > 1 ? frames - 1 : 1);
      for (const GlgVertex& v : vertices)
        anim.positions.push_back({v.position[0] * scale, v.position[1] * scale, v.position[2] * scale});
    }
    group.vertexAnims.push_back(anim);
  } else if (w[0] == "testbody" && w.size() == 3) {
    std::vector<std::string> errors;
    GlgGroup body = GlgSkinnedBody(w[1], GlgTestCharacterJoints(w[2]), GlgBodySkinning::Mixed, &errors);
    for (const std::string& e : errors) r.errors.push_back(at + e);
    file.groups.push_back(body);
  } else if (w[0] == "materials" && w.size() == 3) {
    GlgGroup& group = CurrentGroup(file);
    if (group.models.empty()) {
      r.errors.push_back(at + "a material list needs a model");
      return;
    }
    GlgMaterialList list;
    list.name = w[1];
    list.entries.push_back(GlgMaterialEntry{static_cast<std::uint32_t>(std::stoul(w[2])), 0,
                                            static_cast<std::uint32_t>(group.models.back().packets.size())});
    group.materialLists.push_back(list);
  } else {
    r.errors.push_back(at + "not understood");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string recipePath, outPath;
  tools::FlagTable flags("md_glg", "writes a model file from a recipe of simple shapes");
  flags.Text("--recipe", "FILE", &recipePath, "the recipe", tools::FLAG_REQUIRED)
      .Text("--out", "FILE.glg", &outPath, "the model file to write", tools::FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  std::string text;
  if (!tools::ReadWholeFile(recipePath, &text)) {
    std::fprintf(stderr, "md_glg: cannot read %s\n", recipePath.c_str());
    return 1;
  }
  Recipe recipe;
  for (const tools::ListLine& line : tools::SplitListText(text)) {
    try {
      ParseLine(line, recipe);
    } catch (const std::exception&) {
      recipe.errors.push_back("line " + std::to_string(line.number) + ": a number is not a number");
    }
  }
  std::vector<std::uint8_t> bytes;
  if (recipe.errors.empty()) GlgWrite(recipe.file, &bytes, &recipe.errors);
  if (recipe.errors.empty()) tools::WriteWholeFile(outPath, bytes, &recipe.errors);
  for (const std::string& e : recipe.errors) std::fprintf(stderr, "md_glg: %s: %s\n", recipePath.c_str(), e.c_str());
  return recipe.errors.empty() ? 0 : 1;
}
