// md_charset: the class and alias tables, the clip lists, the clips' root
// tracks, poses and ball-joint tracks, the files of the character sets and
// the program.  The
// game's loaders read the generated files back in the content tests of the
// animation and model loaders.
#include "tools/charset/charset.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/sanim_test_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace {

using namespace tools::charset;

// Reads one file of the content tree by its path below MD_CONTENT_DIR. The check is an EXPECT
// because gtest's ASSERT macros need a function that returns void; after a failed read the caller
// still gets a string, and the failure names the file.
std::string Content(const std::string& relative) {
  std::string text;
  EXPECT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/" + relative, &text)) << relative;
  return text;
}

// The complete, correct input of BuildCharacterSets. The tables, lists and natives go in as text,
// but triggerProgram is a path that the build opens itself, so a test can break that one input
// simply by pointing it elsewhere.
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

// Replaces the first occurrence only. If the searched text is missing, the test fails and the text
// comes back unchanged, so a fault case whose pattern no longer matches its row is reported by
// that pattern.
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
  // The position in the list is the class index, so this checks the order of the rows as well as
  // the spellings that the aliases give them.
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(t.fielders[i].index, i);
    EXPECT_EQ(t.fielders[i].files, files[i]);
  }
  // The physics path keeps the letter case of the alias row: capital H for Hulgar, lower case for
  // clango. The manifest has to name the file by this same spelling.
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
    // Skins are numbered on from the thirteen field classes, so the nine of them take 13 to 21.
    EXPECT_EQ(t.skins[i].index, 13 + i);
    EXPECT_EQ(t.skins[i].files, skins[i]);
  }
}

// Builds one small set of tables as a base and damages it in a different place for each case. Only
// the expected text has to be among the errors, so other complaints about the same tables do not
// matter, such as any caused by the alias text holding a row for HULGAR alone.
TEST(CharsetTables, FaultsAreNamed) {
  const std::string aliases = "HULGAR hulgar hulgar hg.ini G H art/animation/Hulgar.cph -\n";
  std::string fielders;
  const char* const names[] = {"SNOUTA", "FENNET", "HULGAR", "CLANGOS", "DRUBBLE", "BELMO", "VANTOR",
                               "QUERRA", "NIBBET", "SKELVIN", "GRUMBO", "POKKO", "DERIVEV"};
  // Writes rows such as "field 0 SNOUTA 1,2,3 4,5,6". The cases below cut and replace these exact
  // strings, so a change to the row format must be carried over to them.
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

// Both lists report into the same errors vector, so one check covers the two parses. The exact
// counts tie this test to the content: adding or removing a clip in either list means changing its
// number here.
TEST(CharsetTables, TheClipListsHoldEveryDistinctClipOnce) {
  std::vector<std::string> errors;
  const std::vector<ClipLine> field = ParseClipList(Content("characters/fieldclips.txt"), "f", &errors);
  const std::vector<ClipLine> keeper = ParseClipList(Content("characters/keeperclips.txt"), "k", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  EXPECT_EQ(field.size(), 87u);
  EXPECT_EQ(keeper.size(), 111u);
  for (const ClipLine& c : field) {
    // The key count is a lower bound, so this clip may be lengthened without touching the test,
    // while its two triggers are counted exactly.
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

// The second argument of ParseClipList is the name put before each error, here "c", followed by
// the line number where a single line is to blame. An empty list has no such line and is reported
// as "c: no clips".
TEST(CharsetTables, ClipListFaultsAreNamed) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  };
  // The rows fix the grammar of a line: name, keys, play and motion, then the motion's arguments,
  // then triggers and ball keys. Frames are held against the clip's own key count, so 22 is
  // refused in a clip of 21 keys and 32 in one of 31. Ball key frames must strictly rise, which is
  // why two keys on frame 4 count as out of order. The bad identifier has nine hex digits, more
  // than 32 bits hold.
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
      {"an argument after a ball key", "run 21 loop run ball@0=hands 6\n", "arguments come before the ball keys"},
      {"a ball key of no place", "idle 31 loop idle ball@3=feet\n", "\"ball@3=feet\" is no ball key"},
      {"a ball key past the end", "idle 31 loop idle ball@32=hands\n", "a ball key's frame lies outside the clip's 31"},
      {"ball keys out of order", "idle 31 loop idle ball@9=hands ball@4=lhand\n", "ball keys come in frame order"},
      {"two ball keys on a frame", "idle 31 loop idle ball@4=hands ball@4=lhand\n", "ball keys come in frame order"},
      {"nothing", "# none\n", "c: no clips"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ParseClipList(c.text, "c", &errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << c.what << ":\n" << toolstest::Joined(errors);
  }
}

TEST(CharsetTables, BallKeysNameAFrameAndAPlace) {
  struct Case {
    const char* word;
    bool ok;
    double frame;
    BallPlace place;
    float point[3];
  };
  // A place is one of three hand words or exactly three finite numbers without trailing
  // characters. Two numbers, four numbers, an empty one, "3x" and "nan" are therefore all refused,
  // as is a frame that is missing, not a number or infinite.
  const Case cases[] = {
      {"ball@0=hands", true, 0.0, BallPlace::Hands, {}},
      {"ball@12.5=lhand", true, 12.5, BallPlace::LeftHand, {}},
      {"ball@3=rhand", true, 3.0, BallPlace::RightHand, {}},
      {"ball@14=0.3,-0.6,1.5", true, 14.0, BallPlace::Point, {0.3f, -0.6f, 1.5f}},
      {"ball@=hands", false, 0, {}, {}},
      {"ball@x=hands", false, 0, {}, {}},
      {"ball@3", false, 0, {}, {}},
      {"ball@3=", false, 0, {}, {}},
      {"ball@3=feet", false, 0, {}, {}},
      {"ball@3=1,2", false, 0, {}, {}},
      {"ball@3=1,2,3,4", false, 0, {}, {}},
      {"ball@3=1,,3", false, 0, {}, {}},
      {"ball@3=1,2,3x", false, 0, {}, {}},
      {"ball@3=nan,0,0", false, 0, {}, {}},
      {"ball@inf=hands", false, 0, {}, {}},
      {"ball3=hands", false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    BallKey key;
    // No word in the table gives a frame of -7, so it serves as a mark: if it is still there after
    // a refusal, the parser did not write a partly read frame.
    key.frame = -7;
    // A wrong verdict ends the whole test, not just this case, since the values compared below
    // have no meaning when the parser and the table disagree.
    ASSERT_EQ(ParseBallKey(c.word, &key), c.ok);
    if (!c.ok) {
      EXPECT_EQ(key.frame, -7) << "a refused word leaves the key alone";
      continue;
    }
    // An exact comparison works here because whole numbers and 12.5 have exact binary forms; the
    // decimal points below need the float comparison.
    EXPECT_EQ(key.frame, c.frame);
    EXPECT_EQ(key.place, c.place);
    // For the hand places the table's point is all zeros, so this also checks that a key naming a
    // hand carries no stray coordinates.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(key.point[i], c.point[i]);
  }
  // In a clip line, after the arguments and among the triggers.
  std::vector<std::string> errors;
  const std::vector<ClipLine> clips =
      ParseClipList("catch_med 25 hold reach med ball@4=hands 12:0xCF84E7CD ball@12=0.4,0,0.9\n", "c", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  ASSERT_EQ(clips.size(), 1u);
  // "reach" is the motion, so "med" is the only argument. The words after it are sorted by kind:
  // the trigger standing between the two ball keys goes to its own list and does not break the
  // order of the keys.
  EXPECT_EQ(clips[0].args, (std::vector<std::string>{"med"}));
  ASSERT_EQ(clips[0].ball.size(), 2u);
  EXPECT_EQ(clips[0].ball[1].frame, 12.0);
  EXPECT_EQ(clips[0].triggers.size(), 1u);
}

// ---- clips --------------------------------------------------------------------------------

ClipLine Clip(const char* name, std::uint32_t keys, bool loop, const char* motion, std::vector<std::string> args) {
  // Makes a clip line directly, without going through the text parser. Triggers and ball keys keep
  // their defaults, so the tests that use this look at the motion alone.
  ClipLine c;
  c.name = name;
  c.keys = keys;
  c.loop = loop;
  c.motion = motion;
  c.args = std::move(args);
  return c;
}

// Root translations are packed as three floats a key, x first. Key 20, for example, has its x at
// index 60 and its y at 61. The key is not range checked, so k must be below the clip's key count.
float RootX(const tools::sanim::Animation& a, std::uint32_t k) { return a.rootTrans[3 * k]; }
float RootY(const tools::sanim::Animation& a, std::uint32_t k) { return a.rootTrans[3 * k + 1]; }

// Worked through: 21 keys at 30 a second are 0.7 seconds, so a run at 6.0 has to cover 4.2 units
// between key 0 and key 20, even though only 20 steps lie between those keys.
TEST(CharsetClips, ARunTravelsItsSpeedAndEndsOnItsFirstPose) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  const tools::sanim::Animation run = BuildClip(s, Clip("run_with_ball", 21, true, "run", {"6.0"}), &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  // The animation carries the hash of its skeleton's name in lower case, which ties it to the
  // hierarchy it was built for.
  EXPECT_EQ(run.hierarchySignature, tools::LowerNameHash("vantor"));
  ASSERT_EQ(run.rootRot.size(), 21u);
  // The game's speed is the travel from the first key to the last over keys / 30.
  EXPECT_NEAR(RootX(run, 20) - RootX(run, 0), 6.0f * 21.0f / 30.0f, 1e-4f);
  EXPECT_NEAR(RootY(run, 20), 0.0f, 1e-6f);
  int animated = 0;
  for (const tools::sanim::NodeChannels& node : run.nodes) {
    // Joints flagged as constant do not swing, so they are left out both of the count and of the
    // comparison of first and last key.
    if ((node.properties & tools::sanim::kPropRotConstant) != 0) continue;
    ++animated;
    // Rotations are four floats a key, so key 20 starts at index 80. Equal first and last poses
    // let the loop wrap without a jump. The components are compared one by one, so the last key
    // must also keep the sign of the first: a negated quaternion is the same rotation but would
    // fail here.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(node.rotQuats[c], node.rotQuats[20 * 4 + c], 1e-4f);
  }
  EXPECT_EQ(animated, 7) << "thighs, calves, upper arms and the upper spine swing";
}

// Each motion reads its arguments in its own way: as a turn in degrees, a speed, a distance or a
// range of keys. The builds share one errors vector that is checked once at the end, so an
// argument that any of them refuses fails the test there.
TEST(CharsetClips, RootTracksFollowTheirMotion) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  // A right-hand quarter turn on the spot ends a quarter circle round.
  const tools::sanim::Animation turn = BuildClip(s, Clip("idle_turn_300", 15, false, "turn", {"-90"}), &errors);
  // Headings are 16-bit fractions of a full turn, 65536 to the circle. A turn of -90 degrees is
  // 65536 - 16384 = 49152, which is 0xC000. With no speed given as a second argument the root
  // stays where it is.
  EXPECT_EQ(turn.rootRot.front(), 0u);
  EXPECT_EQ(turn.rootRot.back(), 0xC000u);
  EXPECT_NEAR(RootX(turn, 14), 0.0f, 1e-6f);
  // Turning while running travels along the turning heading: to the right.
  const tools::sanim::Animation start = BuildClip(s, Clip("s", 12, false, "turn", {"-90", "3.0"}), &errors);
  // The character sets out along +x and ends up facing -y, so a path that follows the heading
  // gains some of both. Travel along the first heading alone would leave y at zero.
  EXPECT_GT(RootX(start, 11), 0.1f);
  EXPECT_LT(RootY(start, 11), -0.1f);
  // The hit travels only between keys 4 and 14.
  const tools::sanim::Animation hit = BuildClip(s, Clip("hit_1200", 20, false, "lunge", {"1.5", "4", "14"}), &errors);
  // Both ends of the travel belong to the still parts: key 4 has not moved yet and key 14 has
  // already covered the full 1.5.
  for (std::uint32_t k = 0; k <= 4; ++k) EXPECT_NEAR(RootX(hit, k), 0.0f, 1e-6f) << k;
  for (std::uint32_t k = 14; k < 20; ++k) EXPECT_NEAR(RootX(hit, k), 1.5f, 1e-5f) << k;
  // Key 9 is halfway between 4 and 14. The wide bounds only ask that the root is on its way there,
  // which leaves the easing of the movement free to change.
  EXPECT_GT(RootX(hit, 9), 0.2f);
  EXPECT_LT(RootX(hit, 9), 1.3f);
  // Sideways strides and dives travel along y, right being negative.
  const tools::sanim::Animation strafe = BuildClip(s, Clip("strafe_300", 21, true, "strafe", {"-2.5"}), &errors);
  // A strafe's argument is a speed, like a run's: -2.5 over 21 keys gives -1.75 units.
  EXPECT_NEAR(RootY(strafe, 20), -2.5f * 21.0f / 30.0f, 1e-4f);
  EXPECT_NEAR(RootX(strafe, 20), 0.0f, 1e-6f);
  const tools::sanim::Animation dive = BuildClip(s, Clip("dive", 40, false, "dive", {"-2.0", "high"}), &errors);
  // A dive's argument is the whole distance, not a speed, so the 40 keys do not enter into the
  // result.
  EXPECT_NEAR(RootY(dive, 39), -2.0f, 1e-4f);
  // A reach or a leap to the side steps right ("side") or left ("left").
  struct Side {
    const char* motion;
    std::vector<std::string> args;
    float travel;
  };
  // A reach has no distance argument: its first word is a height and the step is a fixed 0.4. A
  // jump's first argument is the distance itself, here 0.5. A reach with a height alone does not
  // travel at all.
  for (const Side& c : {Side{"reach", {"high", "side"}, -0.4f}, Side{"reach", {"med", "left"}, 0.4f},
                        Side{"jump", {"0.5", "side"}, -0.5f}, Side{"jump", {"0.5", "left"}, 0.5f},
                        Side{"reach", {"low"}, 0.0f}}) {
    const tools::sanim::Animation a = BuildClip(s, Clip("save", 30, false, c.motion, c.args), &errors);
    EXPECT_NEAR(RootY(a, 29), c.travel, 1e-4f) << c.motion << " " << c.args.back();
  }
  // Stopping travels half what the same time at full speed would.
  const tools::sanim::Animation stop = BuildClip(s, Clip("run_to_idle", 15, false, "stop", {"6.0"}), &errors);
  // Worked through: 15 keys are half a second, in which full speed would cover 3 units, so the
  // stop covers 1.5.
  EXPECT_NEAR(RootX(stop, 14), 0.5f * 6.0f * 15.0f / 30.0f, 1e-4f);
  EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
}

// BuildClip reports a fault through the errors vector and puts the clip's name in front, so that a
// line can be found in a list of many clips. The returned animation is of no interest here and is
// dropped.
TEST(CharsetClips, AnUnknownMotionOrANonNumberIsNamed) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantor");
  std::vector<std::string> errors;
  BuildClip(s, Clip("x", 10, false, "moonwalk", {}), &errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "clip x: unknown motion \"moonwalk\"")) << toolstest::Joined(errors);
  // The vector is only ever added to, so it is emptied to keep the first clip's fault out of the
  // second check and its message.
  errors.clear();
  BuildClip(s, Clip("y", 10, true, "run", {"fast"}), &errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "clip y: \"fast\" is not a number")) << toolstest::Joined(errors);
}

// ---- ball-joint tracks -----------------------------------------------------------------------

// One clip written and read back as the game reads it, posed at a clip time
// (mirrored or not); joint positions in the character's frame.
class PosedClip {
public:
  explicit PosedClip(const ClipLine& clip)
      : m_Skeleton(CharacterSkeleton("vantorgoalie")),
        m_SkeletonFile(sanimtest::SkeletonBytes(m_Skeleton)),
        m_AnimFile(AnimationBytes(m_Skeleton, clip)) {
    // The hierarchy and the animation are made from chunks inside the two loaded files, which are
    // members and so live as long as the object. Either pointer may come back null, hence
    // Loaded().
    m_pHierarchy = cSHierarchy::Initialize(m_SkeletonFile.TopChunk(0), "vantorgoalie");
    m_pAnim = cSAnim::Initialize(m_AnimFile.TopChunk(0), "vantorgoalie");
  }
  // The body of a destructor runs before the members are destroyed, so both objects go while the
  // file bytes they were made from still exist.
  ~PosedClip() {
    delete m_pAnim;
    delete m_pHierarchy;
  }
  // Must be checked before Joint(), which uses both pointers without looking at them.
  bool Loaded() const { return m_pHierarchy != nullptr && m_pAnim != nullptr; }
  // Poses the whole skeleton at t, a fraction of the clip from 0 to 1, and returns one joint's
  // position. The controller and the accumulator are new on every call, so no pose carries over
  // from one time or mirroring to the next. The identity world matrix is what keeps the result in
  // the character's own frame.
  tzVector3 Joint(const char* joint, f32 t, bool mirror) const {
    cPN_SAnimController controller(m_pAnim, nullptr, PM_HOLD, nullptr, 0, mirror);
    controller.SetTime(t);
    cPoseAccumulator pose(m_pHierarchy, false, true);
    tzMatrix4 world;
    world.SetIdentity();
    pose.Pose(&controller, world);
    return pose.GetNodeMatrix(m_pHierarchy->GetNodeIndexByID(tzStringLowerHash(joint))).GetTranslation();
  }

private:
  // Static because it runs in the constructor's initializer list, before the object is complete.
  // Building and writing report into one vector, so a fault in either fails the test that made the
  // clip.
  static std::vector<std::uint8_t> AnimationBytes(const tools::sanim::Skeleton& skeleton, const ClipLine& clip) {
    std::vector<std::string> errors;
    tools::sanim::ChunkBuilder b;
    tools::sanim::WriteAnimation(b, BuildClip(skeleton, clip, &errors), &errors);
    EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
    return b.Bytes();
  }

  // The order of these members matters: they are initialized as declared, and both files are built
  // from m_Skeleton, so it has to stay first.
  tools::sanim::Skeleton m_Skeleton;
  sanimtest::LoadedFile m_SkeletonFile;
  sanimtest::LoadedFile m_AnimFile;
  cSHierarchy* m_pHierarchy = nullptr;
  cSAnim* m_pAnim = nullptr;
};

// The tolerance holds for each axis by itself, not for the distance between the points.
void ExpectAt(const tzVector3& v, float x, float y, float z, float tolerance) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

// A dive rolls and lowers the root joint: the track's points still hold in
// the keeper's frame, moving from one key's point to the next, keeping the
// first and the last before and after them, and a ball key's frame is a
// trigger's (the clip's time frame / keys); played mirrored, the ball takes
// the mirrored points.
TEST(CharsetClips, ABallTrackPutsTheBallJointAtItsPointsThroughTheGamesPose) {
  std::vector<std::string> errors;
  const std::vector<ClipLine> clips =
      ParseClipList("dive 40 hold dive -1.2 high ball@8=0.3,0,0.9 ball@24=0.3,-1.2,1.5\n", "c", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  // The character dives 1.2 to the right while the ball's two keys ask for points in the keeper's
  // frame, so the track has to undo the movement of the joints above the ball.
  const PosedClip dive(clips[0]);
  ASSERT_TRUE(dive.Loaded());
  struct Case {
    float frame;
    float x, y, z;
  };
  // Frame 16 lies midway between the keys on 8 and 24, so y is halfway from 0 to -1.2, which is
  // -0.6, and z halfway from 0.9 to 1.5, which is 1.2. Frames 0 and 4 come before the first key,
  // 32 and 40 after the last.
  const Case cases[] = {{0.0f, 0.3f, 0.0f, 0.9f},  {4.0f, 0.3f, 0.0f, 0.9f},   {8.0f, 0.3f, 0.0f, 0.9f},
                        {16.0f, 0.3f, -0.6f, 1.2f}, {24.0f, 0.3f, -1.2f, 1.5f}, {32.0f, 0.3f, -1.2f, 1.5f},
                        {40.0f, 0.3f, -1.2f, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // Frame 16 of 40 becomes the time 0.4, and frame 40 the end of the clip, 1.0.
    const f32 t = c.frame / 40.0f;
    ExpectAt(dive.Joint("ball", t, false), c.x, c.y, c.z, 0.02f);
    // Mirroring swaps left and right, so only y changes its sign.
    ExpectAt(dive.Joint("ball", t, true), c.x, -c.y, c.z, 0.02f);
  }
  // The root joint did roll and drop (else the track would not have been
  // carried through its turn).
  EXPECT_LT(dive.Joint("bip01", 0.5f, false).z, 0.6f);
}

// A place named by the hands follows them key by key, through a leaning run.
TEST(CharsetClips, ABallTrackOnTheHandsFollowsThem) {
  std::vector<std::string> errors;
  // Each clip has a single ball key on frame 0. As a key lasts until the next one, it must hold
  // the ball to the hands for the whole clip.
  const std::vector<ClipLine> clips =
      ParseClipList("run 21 loop run 3.0 0.3 hold ball@0=hands\nwave 40 hold wave ball@0=rhand\n", "c", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  for (const ClipLine& clip : clips) {
    SCOPED_TRACE(clip.name);
    const PosedClip posed(clip);
    ASSERT_TRUE(posed.Loaded());
    // The times include some that fall between two keys: 0.2 of the 39 steps in the wave is 7.8.
    // There the ball track and the arm's rotations are interpolated separately and still have to
    // agree within the tolerance.
    for (f32 t : {0.0f, 0.2f, 0.45f, 0.7f, 1.0f}) {
      SCOPED_TRACE(t);
      const tzVector3 l = posed.Joint("bip01 l hand", t, false), r = posed.Joint("bip01 r hand", t, false);
      const tzVector3 ball = posed.Joint("ball", t, false);
      // "hands" means the midpoint between the two hands, while "rhand" means that hand's own
      // position.
      if (clip.name == "run")
        ExpectAt(ball, 0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z), 0.01f);
      else
        ExpectAt(ball, r.x, r.y, r.z, 0.01f);
      // The tool's own account of the pose agrees with the game's.
      const std::array<float, 3> tool = ClipJointPosition(CharacterSkeleton("vantorgoalie"), clip, "ball",
                                                          static_cast<std::uint32_t>(std::lround(t * (clip.keys - 1))), &errors);
      // ClipJointPosition takes a whole key, so a time between keys is rounded to another moment
      // (7.8 becomes 8). Only the ends are certain to be the same pose on both sides. The call is
      // still made for every time, so its errors are checked below for all of them.
      if (t == 0.0f || t == 1.0f) ExpectAt(ball, tool[0], tool[1], tool[2], 0.01f);
    }
  }
  EXPECT_TRUE(errors.empty()) << toolstest::Joined(errors);
  // Held: before the chest, the hands a ball's width (0.36) apart.
  const PosedClip run(clips[0]);
  const tzVector3 l = run.Joint("bip01 l hand", 0.5f, false), r = run.Joint("bip01 r hand", 0.5f, false);
  // x points forward, so a midpoint beyond 0.3 puts the hands in front of the body. The gap is
  // measured in the ground plane and leaves out any difference in height.
  EXPECT_GT(0.5f * (l.x + r.x), 0.3f);
  EXPECT_NEAR(std::hypot(l.x - r.x, l.y - r.y), 0.36f, 0.05f);
}

// A clip without keys leaves the ball joint without a track.
TEST(CharsetClips, NoBallKeysWriteNoBallTrack) {
  const tools::sanim::Skeleton s = CharacterSkeleton("vantorgoalie");
  std::vector<std::string> errors;
  const tools::sanim::Animation idle = BuildClip(s, Clip("idle", 31, true, "idle", {}), &errors);
  // An animation's nodes stand in the order that OrderJoints gives, not by name, so the ball's
  // node is found through the index of its joint.
  const std::vector<tools::sanim::Joint> joints = tools::sanim::OrderJoints(s, &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  for (std::size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == "ball") {
      EXPECT_TRUE(idle.nodes[i].trans.empty());
    }
}

// ---- the sets ----------------------------------------------------------------------------

TEST(CharsetSets, EveryClassGetsItsFilesAndTheManifestNamesThemAll) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildCharacterSets(ContentInputs(), &files, &errors)) << toolstest::Joined(errors);
  const char* const classes[] = {"snouta", "fennet", "hulgar", "clango", "drubble", "belmo", "vantor",
                                 "querra", "nibbet", "skelvin", "grumbo", "pokko", "superteam", "vantorgoalie"};
  // The expected set is put together by rule and comes to 151 paths: six files for each of the 14
  // classes, 13 retarget files, 13 physics files, five bundles for each of eight captains, and the
  // manifest.
  std::set<std::string> expected{kManifestName};
  for (const char* c : classes) {
    const std::string n = c;
    for (const std::string& f : {"art/characters/" + n + "/" + n + ".glg", "art/characters/" + n + "/" + n + "_blend.glg",
                                 "art/characters/" + n + "/" + n + ".glt", "art/animation/" + n + ".shier",
                                 "art/animation/" + n + ".sanim", "art/animation/" + n + ".trg"})
      expected.insert(f);
    // The goalkeeper is the one class without a retarget file, and Belmo the one without a physics
    // file, because he uses the Vantor volumes.
    if (n != "vantorgoalie") expected.insert("art/characters/" + n + "/animretarget/" + n + ".bin");
    if (n != "belmo") expected.insert("art/animation/" + n + ".cph");
  }
  // Vantor is missing from this list on purpose: vantorgoalie is already among the classes above,
  // and the sidekicks' own bundles carry the Vantor colours.
  for (const char* k : {"fennet", "hulgar", "belmo", "querra", "skelvin", "grumbo", "pokko", "superteam"}) {
    const std::string captain = k;
    expected.insert("art/characters/" + captain + "goalie/" + captain + "goalie.glt");
    // A sidekick's swap into each captain team but Vantor's.
    for (const std::string sidekick : {"snouta", "drubble", "nibbet"})
      expected.insert("art/characters/" + sidekick + "/" + sidekick + "_" + captain + ".glt");
    // Clangos stands apart from the other sidekicks because the folder and the file differ: the
    // folder is "clango", the file starts with "clang_".
    expected.insert("art/characters/clango/clang_" + captain + ".glt");
  }
  std::set<std::string> made;
  for (const auto& [path, bytes] : files) {
    made.insert(path);
    EXPECT_FALSE(bytes.empty()) << path;
    EXPECT_LE(bytes.size(), kMaxBundleBytes) << path;
  }
  // Comparing whole sets catches a file too many as well as one too few.
  EXPECT_EQ(made, expected);
  // The manifest: one line a file, at the path as the game opens it.
  const std::string manifest(files.at(kManifestName).begin(), files.at(kManifestName).end());
  // The made file has a lower-case name, but the manifest gives the path with the capital H of the
  // alias row.
  EXPECT_NE(manifest.find("build:art/animation/hulgar.cph art/animation/Hulgar.cph both\n"), std::string::npos);
  std::size_t lines = 0;
  // The search includes the line break before "build:", so it counts only entries at the start of
  // a line and would not count one on the very first line. The manifest does not list itself,
  // which leaves 150 entries for 151 files.
  for (std::size_t at = manifest.find("\nbuild:"); at != std::string::npos; at = manifest.find("\nbuild:", at + 1)) ++lines;
  EXPECT_EQ(lines, expected.size() - 1);
  // The field players share one animation set; the keeper has its own.
  EXPECT_EQ(files.at("art/animation/snouta.sanim"), files.at("art/animation/superteam.sanim"));
  // The sets are compared byte by byte, so the keeper's animations must really differ and not just
  // lie under another name.
  EXPECT_NE(files.at("art/animation/vantor.sanim"), files.at("art/animation/vantorgoalie.sanim"));
}

TEST(CharsetSets, AFaultInAnyInputMakesNothing) {
  Inputs in = ContentInputs();
  // The content's keeper list already has an idle clip, so this row is a duplicate. One bad line
  // in one list has to stop every set, including those of the field classes that do not use it.
  in.keeperClips += "idle 31 loop idle\n";
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildCharacterSets(in, &files, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "keeperclips.txt:")) << toolstest::Joined(errors);
  EXPECT_TRUE(files.empty());
  in = ContentInputs();
  // All the texts are good again, so the only fault left is the program file that cannot be
  // opened. It has to be reported as an error of the build like any fault in a table.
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
  // Runs the built program through the shell, where a result of 0 means it exited with success.
  // The test does not create the output folder, so the program has to make it and the folders
  // below it.
  ASSERT_EQ(std::system((common + " --characters " + content + "/characters --out " + (dir / "out").string()).c_str()), 0);
  // One file of each sort stands for the rest: the manifest, a class's physics file and a skin's
  // texture bundle. The full list of files is checked on BuildCharacterSets itself.
  EXPECT_TRUE(std::filesystem::exists(dir / "out/characters.manifest"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/art/animation/hulgar.cph"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/art/characters/superteamgoalie/superteamgoalie.glt"));

  // The row has one colour where two are needed, and the folder holds none of the other lists.
  dir.Write("bad/classes.txt", "field 0 SNOUTA 1,2,3\n");
  const int status = std::system((common + " --characters " + (dir / "bad").string() + " --out " +
                                  (dir / "badout").string() + " 2>/dev/null").c_str());
  EXPECT_NE(status, 0);
  // The manifest names the files of a complete set, so a failed run must not leave one behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "badout/characters.manifest"));
}

}  // namespace

// ---- the disc -----------------------------------------------------------------------------

namespace {

TEST(CharsetDisc, EveryClassAndSkinBundleHoldsItsBodyEyeAndDirtTextures) {
  // The order matters: memory comes before the texture system, and the disc root is set before the
  // disc file system is selected. The steps with an ASSERT end the test on failure, as no bundle
  // could be loaded after that.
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
    // The loader's messages are caught so that they can be shown with a failure. The capture has
    // to be closed before the ASSERT below, which leaves the test at once and would otherwise
    // leave stderr redirected.
    testing::internal::CaptureStderr();
    const bool loaded = glplatLoadTextureBundle(("characters/" + name + "/" + name + ".glt").c_str());
    const std::string report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << name << ": " << report;
    // A sidekick is dressed as the Vantor team.
    const bool sidekick = name == "snouta" || name == "clango" || name == "drubble" || name == "nibbet";
    // Only the team-colour texture uses the short word. For clango the body is
    // "clango/clang_vantor", while its eyes and dirt keep the full name, as in
    // "clango/clango_eye_0". A class such as fennet has simply "fennet/fennet".
    const std::string word = name == "clango" ? "clang" : name;
    const std::string body = name + "/" + (sidekick ? word + "_vantor" : name);
    for (const std::string& texture : {body, name + "/" + name + "_eye_0", name + "/" + name + "_eye_1",
                                       name + "/" + name + "_eye_2", name + "/" + name + "_dirt"})
      EXPECT_NE(glx_GetTex(tzStringHash(texture.c_str()), false, false), nullptr) << texture;
  }
  // The swaps into a captain team's colours, as the sidekicks' creation names them.
  for (const char* captain : {"fennet", "hulgar", "belmo", "querra", "skelvin", "grumbo", "pokko", "superteam"}) {
    for (const std::string sidekick : {"snouta", "clango", "drubble", "nibbet"}) {
      // In a swap bundle the texture's prefix is the bundle's name, not the folder's: clango in
      // Fennet's colours is loaded from characters/clango/clang_fennet.glt and holds
      // "clang_fennet/clang_fennet".
      const std::string swap = (sidekick == "clango" ? std::string("clang") : sidekick) + "_" + captain;
      ASSERT_TRUE(glplatLoadTextureBundle(("characters/" + sidekick + "/" + swap + ".glt").c_str())) << swap;
      EXPECT_NE(glx_GetTex(tzStringHash((swap + "/" + swap).c_str()), false, false), nullptr) << swap;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(std::string(MD_DISC_DIR) + "/art/characters/snouta/snouta_vantor.glt"))
      << "the Vantor team's colours are the sidekicks' own";
}

}  // namespace
