// The generated test character: the shared field-character skeleton with the
// joints the game looks up, its idle and run loops with root motion, and the
// tool's command line.
//
// Axes: z is up and the character faces +x at heading 0; limbs swing about y.
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/sanim/sanimwriter.h"

namespace tools::sanim {

namespace {

// Keys of one idle breath and of one running stride (30 keys a second).
constexpr uint32_t kIdleKeys = 31;
constexpr uint32_t kRunKeys = 21;
// Ground speed of the run loop, units a second.
constexpr float kRunSpeed = 6.0f;
// Hip height of the rest pose.
constexpr float kHipHeight = 0.95f;

Joint J(const char* name, const char* parent, float x, float y, float z, bool preserve, const char* mirror = "") {
  Joint j;
  j.name = name;
  j.parent = parent;
  j.offset[0] = x;
  j.offset[1] = y;
  j.offset[2] = z;
  j.preserveBoneLength = preserve;
  j.mirror = mirror;
  return j;
}

// A rotation about y by `radians` as x, y, z, w.
void PushAboutY(std::vector<float>& keys, float radians) {
  keys.insert(keys.end(), {0.0f, std::sin(radians * 0.5f), 0.0f, std::cos(radians * 0.5f)});
}

// One animation over the skeleton: every joint gets a container; `swing`
// gives a joint's swing about y at phase p (0 to 2 pi over the loop).
struct LoopRecipe {
  const char* name;
  uint32_t keys;
  float speed;                                   // root travel along +x, units a second
  float bob;                                     // root height change at double the stride
  std::map<std::string, float> swing;            // joint -> amplitude in radians (sign sets the phase)
  float twist;                                   // spine twist amplitude about z, radians
};

Animation MakeLoop(const Skeleton& skeleton, const LoopRecipe& recipe, std::vector<std::string>* errors) {
  const std::vector<Joint> joints = OrderJoints(skeleton, errors);
  Animation anim;
  anim.name = recipe.name;
  anim.numKeys = recipe.keys;
  anim.hierarchySignature = skeleton.hashId;
  const float last = static_cast<float>(recipe.keys - 1);
  for (const Joint& joint : joints) {
    NodeChannels node;
    auto swing = recipe.swing.find(joint.name);
    if (joint.name == "bip01") {
      // The root carries the bob; its heading and travel are the root track.
      node.properties = kPropRotConstant;
      PushAboutY(node.rotQuats, 0.0f);
      for (uint32_t k = 0; k < recipe.keys; ++k) {
        const float p = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / last;
        node.trans.insert(node.trans.end(), {0.0f, 0.0f, kHipHeight + recipe.bob * std::cos(2.0f * p)});
      }
    } else if (joint.name == "bip01 spine") {
      // About z only: exercises the 16-bit angle keys.
      node.properties = kPropRotAroundZ;
      for (uint32_t k = 0; k < recipe.keys; ++k) {
        const float p = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / last;
        const float radians = recipe.twist * std::sin(p);
        node.rotAngles.push_back(
            static_cast<uint16_t>(std::lround(radians * 65536.0f / (2.0f * std::numbers::pi_v<float>)) & 0xFFFF));
      }
    } else if (swing != recipe.swing.end()) {
      for (uint32_t k = 0; k < recipe.keys; ++k) {
        const float p = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / last;
        PushAboutY(node.rotQuats, swing->second * std::sin(p));
      }
    } else {
      node.properties = kPropRotConstant;
      PushAboutY(node.rotQuats, 0.0f);
    }
    if (joint.name == "ball") {
      // The ball joint keeps unit scale: a constant scale channel.
      node.properties |= kPropScaleConstant;
      node.scale = {1.0f, 1.0f, 1.0f};
    }
    anim.nodes.push_back(node);
  }
  const float travel = recipe.speed * static_cast<float>(recipe.keys) / 30.0f;
  for (uint32_t k = 0; k < recipe.keys; ++k) {
    anim.rootRot.push_back(0);
    anim.rootTrans.insert(anim.rootTrans.end(), {travel * static_cast<float>(k) / last, 0.0f, 0.0f});
  }
  return anim;
}

}  // namespace

Skeleton TestSkeleton(const std::string& name) {
  Skeleton s;
  s.name = name;
  s.hashId = LowerNameHash(name);
  s.pelvis = "bip01 pelvis";
  s.spine = "bip01 spine";
  s.joints = {
    J("bip01", "", 0.0f, 0.0f, kHipHeight, false),
    // Where a held ball sits.  Its rest offset (before the feet) is only the
    // skeleton's: the joint keeps no rest translation in a pose, so a clip
    // places it by its ball track, or at the root joint without one.  Listed
    // before the pelvis so that it comes before it in the pose's order: a
    // mirrored clip mirrors such a joint's translation across y, as the root
    // joint's (a joint after the pelvis is taken for a limb built in its own
    // frame and mirrored across its z), so that a ball track mirrors with
    // its clip.
    J("ball", "bip01", 0.30f, 0.0f, -0.84f, false),
    J("bip01 pelvis", "bip01", 0.0f, 0.0f, 0.0f, true),
    J("bip01 spine", "bip01 pelvis", 0.0f, 0.0f, 0.10f, true),
    J("bip01 spine1", "bip01 spine", 0.0f, 0.0f, 0.20f, true),
    J("bip01 neck", "bip01 spine1", 0.0f, 0.0f, 0.25f, true),
    J("bip01 head", "bip01 neck", 0.0f, 0.0f, 0.10f, true),
    J("bip01 l clavicle", "bip01 spine1", 0.0f, 0.05f, 0.20f, true, "bip01 r clavicle"),
    J("bip01 l upperarm", "bip01 l clavicle", 0.0f, 0.15f, 0.0f, true, "bip01 r upperarm"),
    J("bip01 l forearm", "bip01 l upperarm", 0.0f, 0.0f, -0.28f, true, "bip01 r forearm"),
    J("bip01 l hand", "bip01 l forearm", 0.0f, 0.0f, -0.25f, true, "bip01 r hand"),
    J("bip01 r clavicle", "bip01 spine1", 0.0f, -0.05f, 0.20f, true, "bip01 l clavicle"),
    J("bip01 r upperarm", "bip01 r clavicle", 0.0f, -0.15f, 0.0f, true, "bip01 l upperarm"),
    J("bip01 r forearm", "bip01 r upperarm", 0.0f, 0.0f, -0.28f, true, "bip01 l forearm"),
    J("bip01 r hand", "bip01 r forearm", 0.0f, 0.0f, -0.25f, true, "bip01 l hand"),
    J("prop01", "bip01 r hand", 0.0f, 0.0f, -0.08f, true),
    J("bip01 l thigh", "bip01 pelvis", 0.0f, 0.10f, -0.05f, true, "bip01 r thigh"),
    J("bip01 l calf", "bip01 l thigh", 0.0f, 0.0f, -0.42f, true, "bip01 r calf"),
    J("bip01 l foot", "bip01 l calf", 0.0f, 0.0f, -0.42f, true, "bip01 r foot"),
    J("bip01 r thigh", "bip01 pelvis", 0.0f, -0.10f, -0.05f, true, "bip01 l thigh"),
    J("bip01 r calf", "bip01 r thigh", 0.0f, 0.0f, -0.42f, true, "bip01 l calf"),
    J("bip01 r foot", "bip01 r calf", 0.0f, 0.0f, -0.42f, true, "bip01 l foot"),
  };
  return s;
}

std::vector<Animation> TestAnimations(const Skeleton& skeleton, std::vector<std::string>* errors) {
  const LoopRecipe idle{"idle", kIdleKeys, 0.0f, 0.01f,
                        {{"bip01 spine1", 0.03f}, {"bip01 l upperarm", 0.05f}, {"bip01 r upperarm", -0.05f}}, 0.0f};
  const LoopRecipe run{"run", kRunKeys, kRunSpeed, 0.04f,
                       {{"bip01 l thigh", 0.7f}, {"bip01 r thigh", -0.7f}, {"bip01 l calf", -0.4f},
                        {"bip01 r calf", 0.4f}, {"bip01 l upperarm", -0.6f}, {"bip01 r upperarm", 0.6f},
                        {"bip01 spine1", 0.1f}},
                       0.15f};
  LoopRecipe runWithBall = run;
  runWithBall.name = "run_with_ball";
  std::vector<Animation> out;
  for (const LoopRecipe* recipe : {&idle, &run, const_cast<const LoopRecipe*>(&runWithBall)}) {
    out.push_back(MakeLoop(skeleton, *recipe, errors));
  }
  return out;
}

namespace {

// --rig FILE --shier FILE --sanim FILE: a rig's skeleton and animation.
int RigMain(const std::map<std::string, std::string>& options) {
  std::vector<std::string> errors;
  const std::string& rigPath = options.at("--rig");
  std::string text;
  if (!tools::ReadWholeFile(rigPath, &text)) errors.push_back("cannot read " + rigPath);
  Skeleton skeleton;
  Animation anim;
  ChunkBuilder shier, sanim;
  if (errors.empty() && BuildRig(text, &skeleton, &anim, &errors)) {
    WriteSkeleton(shier, skeleton, &errors);
    WriteAnimation(sanim, anim, &errors);
  }
  if (errors.empty()) {
    WriteWholeFile(options.at("--shier"), shier.Bytes(), &errors);
    WriteWholeFile(options.at("--sanim"), sanim.Bytes(), &errors);
  }
  for (const std::string& line : errors) std::fprintf(stderr, "md_sanimtool: %s: %s\n", rigPath.c_str(), line.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace

int SanimMain(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--rig") {
    std::map<std::string, std::string> options{{"--rig", ""}, {"--shier", ""}, {"--sanim", ""}};
    FlagTable rigFlags("md_sanimtool", "writes the skeleton and animation of a rig of joints and keys (sanimwriter.h)");
    rigFlags.Text("--rig", "FILE", &options["--rig"], "the rig to read", FLAG_REQUIRED)
        .Text("--shier", "FILE", &options["--shier"], "the skeleton to write", FLAG_REQUIRED)
        .Text("--sanim", "FILE", &options["--sanim"], "the animation to write", FLAG_REQUIRED);
    if (const int exit = rigFlags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
    return RigMain(options);
  }
  std::string name, shierFile, sanimFile, retargetFile;
  FlagTable flags("md_sanimtool",
                  "writes the test character NAME: its skeleton, its idle and run loops and its retarget list\n"
                  "  (with --rig FILE first: a rig's skeleton and animation; md_sanimtool --rig FILE --help)");
  flags.Text("--name", "NAME", &name, "the character's skeleton name", FLAG_REQUIRED)
      .Text("--shier", "FILE", &shierFile, "the skeleton to write", FLAG_REQUIRED)
      .Text("--sanim", "FILE", &sanimFile, "the animations to write", FLAG_REQUIRED)
      .Text("--retarget", "FILE", &retargetFile, "the retarget list to write", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  const Skeleton skeleton = TestSkeleton(name);
  ChunkBuilder shier;
  WriteSkeleton(shier, skeleton, &errors);
  ChunkBuilder sanim;
  for (const Animation& anim : TestAnimations(skeleton, &errors)) WriteAnimation(sanim, anim, &errors);
  ChunkBuilder retarget;
  RetargetList list;
  list.hashId = LowerNameHash(skeleton.name);
  list.retargets.push_back(Retarget{skeleton.hashId, MapByName(skeleton, skeleton, &errors)});
  WriteRetargetList(retarget, list);
  if (errors.empty()) {
    const std::pair<const std::string&, const ChunkBuilder&> outputs[] = {
        {shierFile, shier}, {sanimFile, sanim}, {retargetFile, retarget}};
    for (const auto& [path, built] : outputs) WriteWholeFile(path, built.Bytes(), &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_sanimtool: %s\n", line.c_str());
    std::fprintf(stderr, "md_sanimtool: the test character %s was not written\n", name.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools::sanim
