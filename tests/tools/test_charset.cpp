// md_charset: the class and alias tables, the clip lists, the clips' root
// tracks and poses, the files of the character sets and the program.  The
// game's loaders read the generated files back in the content tests of the
// animation and model loaders.
#include "tools/charset/charset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace {

using namespace tools::charset;

std::string Content(const std::string& relative) {
  std::string text;
  EXPECT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/" + relative, &text)) << relative;
  return text;
}

Inputs ContentInputs() {
  Inputs in;
  in.classes = Content("characters/classes.txt");
  in.aliases = Content("characters/aliases.txt");
  in.fieldClips = Content("characters/fieldclips.txt");
  in.keeperClips = Content("characters/keeperclips.txt");
  in.fieldVolumes = Content("characters/fieldvolumes.txt");
  in.keeperVolumes = Content("characters/keepervolumes.txt");
  in.triggerProgram = std::string(MD_CONTENT_DIR) + "/triggers/animtag.bcs";
  in.natives = Content("../lunabox/artbuild/source/animtag.natives");
  return in;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// ---- the tables -----------------------------------------------------------------------

TEST(CharsetTables, TheClassTableTakesItsSpellingsFromTheAliases) {
  std::vector<std::string> errors;
  const ClassTable t = ParseClassTable(Content("characters/classes.txt"), Content("characters/aliases.txt"), &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(t.fielders.size(), 13u);
  const char* const files[] = {"snouta", "fennet", "hulgar", "clango", "drubble", "belmo", "vantor",
                               "querra", "nibbet", "skelvin", "grumbo", "pokko", "superteam"};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(t.fielders[i].index, i);
    EXPECT_EQ(t.fielders[i].files, files[i]);
  }
  EXPECT_EQ(t.fielders[2].physicsPath, "art/animation/Hulgar.cph");
  EXPECT_EQ(t.fielders[3].physicsPath, "art/animation/clango.cph");
  EXPECT_EQ(t.fielders[5].volumesOf, "VANTOR") << "Belmo wears the Vantor volumes";
  EXPECT_EQ(t.fielders[6].volumesOf, "VANTOR");
  // The four sidekick kinds; Clangos's team-colour textures are "clang_".
  for (int i = 0; i < 13; ++i) EXPECT_EQ(t.fielders[i].sidekick, i == 0 || i == 3 || i == 4 || i == 8) << files[i];
  EXPECT_EQ(t.fielders[3].textureWord, "clang");
  EXPECT_EQ(t.fielders[0].textureWord, "snouta");
  EXPECT_EQ(t.keeper, "vantorgoalie");
  ASSERT_EQ(t.skins.size(), 9u);
  const char* const skins[] = {"fennetgoalie", "hulgargoalie", "belmogoalie", "vantorgoalie", "querragoalie",
                               "skelvingoalie", "grumbogoalie", "pokkogoalie", "superteamgoalie"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.skins[i].index, 13 + i);
    EXPECT_EQ(t.skins[i].files, skins[i]);
  }
}

TEST(CharsetTables, FaultsAreNamed) {
  const std::string aliases = "HULGAR hulgar hulgar hg.ini G H art/animation/Hulgar.cph -\n";
  std::string fielders;
  const char* const names[] = {"SNOUTA", "FENNET", "HULGAR", "CLANGOS", "DRUBBLE", "BELMO", "VANTOR",
                               "QUERRA", "NIBBET", "SKELVIN", "GRUMBO", "POKKO", "DERIVEV"};
  for (int i = 0; i < 13; ++i) fielders += "field " + std::to_string(i) + " " + names[i] + " 1,2,3 4,5,6\n";
  std::string skins = "keeper vantorgoalie\n";
  for (int i = 0; i < 9; ++i) skins += "skin " + std::to_string(13 + i) + " S" + std::to_string(i) + " VANTOR 1,1,1 2,2,2\n";
  struct Case {
    const char* what;
    std::string classes, aliases;
    const char* error;
  };
  const Case cases[] = {
      {"a row out of class order", "field 1 SNOUTA 1,2,3 4,5,6\n" + fielders.substr(fielders.find('\n') + 1) + skins,
       aliases, "SNOUTA is not in class order"},
      {"a colour out of range", fielders + "field 13 EXTRA 1,2,300 4,5,6\n" + skins, aliases, "classes.txt:14:"},
      {"an unknown captain", fielders + skins + "skin 22 X NOBODY 1,1,1 2,2,2\n", aliases, "unknown captain NOBODY"},
      {"volumes of a class without its own",
       Replaced(Replaced(fielders, "FENNET 1,2,3 4,5,6", "FENNET 1,2,3 4,5,6 volumes=BELMO"), "BELMO 1,2,3 4,5,6",
                "BELMO 1,2,3 4,5,6 volumes=VANTOR") + skins,
       aliases, "FENNET wears the volumes of BELMO"},
      {"no goalkeeper", fielders + skins.substr(skins.find('\n') + 1), aliases, "no goalkeeper template"},
      {"a goalkeeper without its skin", fielders + "keeper nobodygoalie\n" + skins.substr(skins.find('\n') + 1),
       aliases, "no skin is the goalkeeper template's nobodygoalie"},
      {"twelve field classes", fielders.substr(fielders.find('\n') + 1) + skins, aliases, "12 field classes"},
      {"a short alias row", fielders + skins, "HULGAR hulgar\n", "aliases.txt:1: a class's row has eight words"},
      {"an unknown row", fielders + skins + "player 1\n", aliases, "not a field, keeper or skin row"},
      {"an unknown option", Replaced(fielders, "POKKO 1,2,3 4,5,6", "POKKO 1,2,3 4,5,6 captain") + skins, aliases,
       "\"captain\" is neither volumes=CLASS nor sidekick"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ParseClassTable(c.classes, c.aliases, &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << c.what << ":\n" << toolstest::Joined(errors);
  }
}

TEST(CharsetTables, TheClipListsHoldEveryDistinctClipOnce) {
  std::vector<std::string> errors;
  const std::vector<ClipLine> field = ParseClipList(Content("characters/fieldclips.txt"), "f", &errors);
  const std::vector<ClipLine> keeper = ParseClipList(Content("characters/keeperclips.txt"), "k", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  EXPECT_EQ(field.size(), 87u);
  EXPECT_EQ(keeper.size(), 111u);
  for (const ClipLine& c : field) {
    if (c.name == "captain_shoot_to_score") {
      EXPECT_GE(c.keys, 125u);
      EXPECT_EQ(c.triggers.size(), 2u);
    }
    if (c.name == "turbo_with_ball_level_3") {
      EXPECT_TRUE(c.loop);
    }
    if (c.name == "turbo_with_ball_level_2") {
      EXPECT_FALSE(c.loop);
    }
  }
}

TEST(CharsetTables, ClipListFaultsAreNamed) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"too few words", "idle 31 loop\n", "c:1: NAME KEYS PLAY MOTION"},
      {"a bad play", "idle 31 again idle\n", "play is loop or hold"},
      {"one key", "idle 1 hold idle\n", "no key count"},
      {"twice", "idle 31 loop idle\nidle 31 loop idle\n", "c:2: the clip idle is listed twice"},
      {"capitals", "Idle 31 loop idle\n", "clip names are lower case"},
      {"a trigger past the end", "run 21 loop run 6 22:0x1\n", "outside the clip's 21 keys"},
      {"a trigger without a frame", "run 21 loop run 6 x:0x1\n", "has no frame"},
      {"a bad trigger id", "run 21 loop run 6 5:0x123456789\n", "is no trigger identifier"},
      {"an argument after a trigger", "run 21 loop run 5:0x1 6\n", "arguments come before the triggers"},
      {"nothing", "# none\n", "c: no clips"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ParseClipList(c.text, "c", &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << c.what << ":\n" << toolstest::Joined(errors);
  }
}

// ---- clips --------------------------------------------------------------------------------

ClipLine Clip(const char* name, std::uint32_t keys, bool loop, const char* motion, std::vector<std::string> args) {
  ClipLine c;
  c.name = name;
  c.keys = keys;
  c.loop = loop;
  c.motion = motion;
  c.args = std::move(args);
  return c;
}

float RootX(const tools::sanim::Animation& a, std::uint32_t k) { return a.rootTrans[3 * k]; }
float RootY(const tools::sanim::Animation& a, std::uint32_t k) { return a.rootTrans[3 * k + 1]; }

TEST(CharsetClips, ARunTravelsItsSpeedAndEndsOnItsFirstPose) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  const tools::sanim::Animation run = BuildClip(s, Clip("run_with_ball", 21, true, "run", {"6.0"}), &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  EXPECT_EQ(run.hierarchySignature, tools::LowerNameHash("vantor"));
  ASSERT_EQ(run.rootRot.size(), 21u);
  // The game's speed is the travel from the first key to the last over keys / 30.
  EXPECT_NEAR(RootX(run, 20) - RootX(run, 0), 6.0f * 21.0f / 30.0f, 1e-4f);
  EXPECT_NEAR(RootY(run, 20), 0.0f, 1e-6f);
  int animated = 0;
  for (const tools::sanim::NodeChannels& node : run.nodes) {
    if ((node.properties & tools::sanim::kPropRotConstant) != 0) continue;
    ++animated;
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(node.rotQuats[c], node.rotQuats[20 * 4 + c], 1e-4f);
  }
  EXPECT_EQ(animated, 7) << "thighs, calves, upper arms and the upper spine swing";
}

TEST(CharsetClips, RootTracksFollowTheirMotion) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  // A right-hand quarter turn on the spot ends a quarter circle round.
  const tools::sanim::Animation turn = BuildClip(s, Clip("idle_turn_300", 15, false, "turn", {"-90"}), &errors);
  EXPECT_EQ(turn.rootRot.front(), 0u);
  EXPECT_EQ(turn.rootRot.back(), 0xC000u);
  EXPECT_NEAR(RootX(turn, 14), 0.0f, 1e-6f);
  // Turning while running travels along the turning heading: to the right.
  const tools::sanim::Animation start = BuildClip(s, Clip("s", 12, false, "turn", {"-90", "3.0"}), &errors);
  EXPECT_GT(RootX(start, 11), 0.1f);
  EXPECT_LT(RootY(start, 11), -0.1f);
  // The hit travels only between keys 4 and 14.
  const tools::sanim::Animation hit = BuildClip(s, Clip("hit_1200", 20, false, "lunge", {"1.5", "4", "14"}), &errors);
  for (std::uint32_t k = 0; k <= 4; ++k) EXPECT_NEAR(RootX(hit, k), 0.0f, 1e-6f) << k;
  for (std::uint32_t k = 14; k < 20; ++k) EXPECT_NEAR(RootX(hit, k), 1.5f, 1e-5f) << k;
  EXPECT_GT(RootX(hit, 9), 0.2f);
  EXPECT_LT(RootX(hit, 9), 1.3f);
  // Sideways strides and dives travel along y, right being negative.
  const tools::sanim::Animation strafe = BuildClip(s, Clip("strafe_300", 21, true, "strafe", {"-2.5"}), &errors);
  EXPECT_NEAR(RootY(strafe, 20), -2.5f * 21.0f / 30.0f, 1e-4f);
  EXPECT_NEAR(RootX(strafe, 20), 0.0f, 1e-6f);
  const tools::sanim::Animation dive = BuildClip(s, Clip("dive", 40, false, "dive", {"-2.0", "high"}), &errors);
  EXPECT_NEAR(RootY(dive, 39), -2.0f, 1e-4f);
  // Stopping travels half what the same time at full speed would.
  const tools::sanim::Animation stop = BuildClip(s, Clip("run_to_idle", 15, false, "stop", {"6.0"}), &errors);
  EXPECT_NEAR(RootX(stop, 14), 0.5f * 6.0f * 15.0f / 30.0f, 1e-4f);
  EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
}

TEST(CharsetClips, AnUnknownMotionOrANonNumberIsNamed) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  BuildClip(s, Clip("x", 10, false, "moonwalk", {}), &errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "clip x: unknown motion \"moonwalk\"")) << toolstest::Joined(errors);
  errors.clear();
  BuildClip(s, Clip("y", 10, true, "run", {"fast"}), &errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "clip y: \"fast\" is not a number")) << toolstest::Joined(errors);
}

// ---- the sets ----------------------------------------------------------------------------

TEST(CharsetSets, EveryClassGetsItsFilesAndTheManifestNamesThemAll) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildCharacterSets(ContentInputs(), &files, &errors)) << toolstest::Joined(errors);
  const char* const classes[] = {"snouta", "fennet", "hulgar", "clango", "drubble", "belmo", "vantor",
                                 "querra", "nibbet", "skelvin", "grumbo", "pokko", "superteam", "vantorgoalie"};
  std::set<std::string> expected{kManifestName};
  for (const char* c : classes) {
    const std::string n = c;
    for (const std::string& f : {"art/characters/" + n + "/" + n + ".glg", "art/characters/" + n + "/" + n + "_blend.glg",
                                 "art/characters/" + n + "/" + n + ".glt", "art/animation/" + n + ".shier",
                                 "art/animation/" + n + ".sanim", "art/animation/" + n + ".trg"})
      expected.insert(f);
    if (n != "vantorgoalie") expected.insert("art/characters/" + n + "/animretarget/" + n + ".bin");
    if (n != "belmo") expected.insert("art/animation/" + n + ".cph");
  }
  for (const char* k : {"fennet", "hulgar", "belmo", "querra", "skelvin", "grumbo", "pokko", "superteam"}) {
    const std::string captain = k;
    expected.insert("art/characters/" + captain + "goalie/" + captain + "goalie.glt");
    // A sidekick's swap into each captain team but Vantor's.
    for (const std::string sidekick : {"snouta", "drubble", "nibbet"})
      expected.insert("art/characters/" + sidekick + "/" + sidekick + "_" + captain + ".glt");
    expected.insert("art/characters/clango/clang_" + captain + ".glt");
  }
  std::set<std::string> made;
  for (const auto& [path, bytes] : files) {
    made.insert(path);
    EXPECT_FALSE(bytes.empty()) << path;
    EXPECT_LE(bytes.size(), kMaxBundleBytes) << path;
  }
  EXPECT_EQ(made, expected);
  // The manifest: one line a file, at the path as the game opens it.
  const std::string manifest(files.at(kManifestName).begin(), files.at(kManifestName).end());
  EXPECT_NE(manifest.find("build:art/animation/hulgar.cph art/animation/Hulgar.cph both\n"), std::string::npos);
  std::size_t lines = 0;
  for (std::size_t at = manifest.find("\nbuild:"); at != std::string::npos; at = manifest.find("\nbuild:", at + 1)) ++lines;
  EXPECT_EQ(lines, expected.size() - 1);
  // The field players share one animation set; the keeper has its own.
  EXPECT_EQ(files.at("art/animation/snouta.sanim"), files.at("art/animation/superteam.sanim"));
  EXPECT_NE(files.at("art/animation/vantor.sanim"), files.at("art/animation/vantorgoalie.sanim"));
}

TEST(CharsetSets, AFaultInAnyInputMakesNothing) {
  Inputs in = ContentInputs();
  in.keeperClips += "idle 31 loop idle\n";
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildCharacterSets(in, &files, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "keeperclips.txt:")) << toolstest::Joined(errors);
  EXPECT_TRUE(files.empty());
  in = ContentInputs();
  in.triggerProgram = "/nonexistent/animtag.bcs";
  errors.clear();
  EXPECT_FALSE(BuildCharacterSets(in, &files, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "cannot read the trigger files' program")) << toolstest::Joined(errors);
}

TEST(CharsetProgram, WritesEveryFileThenTheManifestOrNothing) {
  ScratchFolder dir;
  const std::string content = MD_CONTENT_DIR;
  const std::string common = std::string(MD_CHARSET_PROGRAM) + " --program " + content + "/triggers/animtag.bcs" +
                             " --natives " + MD_ANIMTAG_NATIVES;
  ASSERT_EQ(std::system((common + " --characters " + content + "/characters --out " + (dir / "out").string()).c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "out/characters.manifest"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/art/animation/hulgar.cph"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/art/characters/superteamgoalie/superteamgoalie.glt"));

  dir.Write("bad/classes.txt", "field 0 SNOUTA 1,2,3\n");
  const int status = std::system((common + " --characters " + (dir / "bad").string() + " --out " +
                                  (dir / "badout").string() + " 2>/dev/null").c_str());
  EXPECT_NE(status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "badout/characters.manifest"));
}

}  // namespace

// ---- the disc -----------------------------------------------------------------------------

namespace {

TEST(CharsetDisc, EveryClassAndSkinBundleHoldsItsBodyAndEyeTextures) {
  ASSERT_TRUE(glxInitMemory());
  glxInitTex();
  glx_SetLoadCallback(nullptr);
  tzInitFileSystem();
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
  for (const char* n : {"snouta", "fennet", "hulgar", "clango", "drubble", "belmo", "vantor", "querra", "nibbet",
                        "skelvin", "grumbo", "pokko", "superteam", "vantorgoalie", "fennetgoalie", "hulgargoalie",
                        "belmogoalie", "querragoalie", "skelvingoalie", "grumbogoalie", "pokkogoalie",
                        "superteamgoalie"}) {
    const std::string name = n;
    testing::internal::CaptureStderr();
    const bool loaded = glplatLoadTextureBundle(("characters/" + name + "/" + name + ".glt").c_str());
    const std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << name << ": " << report;
    // A sidekick is dressed as the Vantor team.
    const bool sidekick = name == "snouta" || name == "clango" || name == "drubble" || name == "nibbet";
    const std::string word = name == "clango" ? "clang" : name;
    const std::string body = name + "/" + (sidekick ? word + "_vantor" : name);
    for (const std::string& texture : {body, name + "/" + name + "_eye_0", name + "/" + name + "_eye_1",
                                       name + "/" + name + "_eye_2"})
      EXPECT_NE(glx_GetTex(tzStringHash(texture.c_str()), false, false), nullptr) << texture;
  }
  // The swaps into a captain team's colours, as the sidekicks' creation names them.
  for (const char* captain : {"fennet", "hulgar", "belmo", "querra", "skelvin", "grumbo", "pokko", "superteam"}) {
    for (const std::string sidekick : {"snouta", "clango", "drubble", "nibbet"}) {
      const std::string swap = (sidekick == "clango" ? std::string("clang") : sidekick) + "_" + captain;
      ASSERT_TRUE(glplatLoadTextureBundle(("characters/" + sidekick + "/" + swap + ".glt").c_str())) << swap;
      EXPECT_NE(glx_GetTex(tzStringHash((swap + "/" + swap).c_str()), false, false), nullptr) << swap;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(std::string(MD_DISC_DIR) + "/art/characters/snouta/snouta_vantor.glt"))
      << "the Vantor team's colours are the sidekicks' own";
}

}  // namespace
