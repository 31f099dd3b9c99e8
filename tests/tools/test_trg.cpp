// md_trg: trigger identifiers, the list text, the file's layout (records by
// clip hash, each clip's triggers latest first), what it refuses, the game's
// reader taking what it writes, and the program.
#include "tools/trg/trgwriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/triggers/triggerfile.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"

namespace {

using namespace tools::trg;
using toolstest::Joined;

using toolstest::F32At;
using toolstest::U16At;
using toolstest::U32At;

// The animation-tag natives and a program with two entry points.
const char* kProgram =
    "function Step\nstep:\n pushs \"CHARSFX_WALK_01\"\n push 6\n push 0\n calln PlayCharSound\n ret\nend\n"
    "function Call\ncall:\n pushs \"CHARSFX_CALL_HEY_01\"\n push 6\n push 0\n calln PlayCharSound\n ret\nend\n";

// The table is loaded afresh on each call. A load failure is recorded with EXPECT rather than
// ASSERT, because gtest's ASSERT macros need a void function; the test then carries on with
// whatever the table holds.
bcasm::NativeTable Natives() {
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  EXPECT_TRUE(bcasm::LoadNativeTable(MD_ANIMTAG_NATIVES, natives, messages)) << Joined(messages);
  return natives;
}

// Builds a list text whose program is kProgram, in a scratch folder.
struct Built {
  // What BuildTrg returned; the refusal tests read it together with the messages in errors.
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
};
// Only the program is written to the folder. The list goes in as text, so test.txt never exists on
// disk: its path supplies the name seen in messages such as "test.txt:2: error: ...", and its
// folder is where animtag.bcs lies.
Built Build(const std::string& list, const char* program = kProgram) {
  ScratchFolder folder;
  folder.Write("animtag.bcs", program);
  Built b;
  b.ok = BuildTrg(list, folder / "test.txt", Natives(), &b.bytes, &b.errors);
  return b;
}

// The cases fix the grammar: 0x or 0X with one to eight hex digits is taken as the value itself,
// and a word starting with a letter or underscore is hashed. Nine digits, a bare 0x, a leading
// decimal digit, a hyphen and an empty word are refused.
TEST(TrgIds, HexOrAWordHashedLowerCase) {
  struct Case {
    const char* word;
    bool ok;
    std::uint32_t id;
  } cases[] = {
      {"0xC9F4F4B0", true, 0xC9F4F4B0u}, {"0x1", true, 1},      {"0X00266a23", true, 0x00266A23u},
      {"stop", true, 0x002EF345u},       {"Stop", true, 0x002EF345u}, {"throw", true, 0x0618ECF3u},
      {"ball_impact", true, 0xC28E3737u}, {"_x9", true, tzStringLowerHash("_x9")},
      {"0x", false, 0},                  {"0x123456789", false, 0}, {"0xZZ", false, 0},
      {"12", false, 0},                  {"foot-step", false, 0},  {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::uint32_t id = 0;
    EXPECT_EQ(ParseTriggerId(c.word, &id), c.ok);
    // The value is compared only after a successful parse, so the test sets no rule for what a
    // refused word leaves in id.
    if (c.ok) {
      EXPECT_EQ(id, c.id);
    }
  }
}

TEST(TrgLayout, RecordsByClipHashAndEachClipLatestFirst) {
  // "run" hashes below "idle": the records go the other way round from the text.
  ASSERT_LT(tzStringLowerHash("run"), tzStringLowerHash("idle"));
  const Built b = Build(
      "program animtag.bcs\n"
      "clip idle\n"
      "  15  idle_call  call\n"
      "clip Run          # names are hashed lower-case\n"
      "  15  0x50DF765D\n"
      "  5   0xC9F4F4B0  step\n"
      "  15  second_on_15\n"
      "clip empty\n");
  ASSERT_TRUE(b.ok) << Joined(b.errors);
  const std::vector<std::uint8_t>& f = b.bytes;
  EXPECT_EQ(U32At(f, 0), kThumbprint);
  EXPECT_EQ(U16At(f, 4), kVersion);
  EXPECT_EQ(U16At(f, 6), 2u) << "the clip without triggers is left out";
  // Where the program starts: a 12-byte header, two clip records of 8 bytes and four trigger
  // records of 12, so 12 + 16 + 48 = 76.
  EXPECT_EQ(U16At(f, 8), 12u + 2 * 8 + 4 * 12);
  EXPECT_EQ(U16At(f, 10), 0u);
  // run: three triggers from index 0; idle: one from index 3.
  EXPECT_EQ(U32At(f, 12), tzStringLowerHash("run"));
  // A clip record is the hash, then a 16-bit trigger count at +4 and the 16-bit index of its first
  // trigger at +6. The index counts through the one trigger table shared by all clips, so idle
  // starts at 3, after run's three.
  EXPECT_EQ(U16At(f, 16), 3u);
  EXPECT_EQ(U16At(f, 18), 0u);
  EXPECT_EQ(U32At(f, 20), tzStringLowerHash("idle"));
  EXPECT_EQ(U16At(f, 24), 1u);
  EXPECT_EQ(U16At(f, 26), 3u);

  // Assembling the same source separately gives the label offsets and the image to compare with,
  // so no offsets are hard-coded here.
  bcasm::Result program = bcasm::Assemble(kProgram, "animtag.bcs", Natives());
  ASSERT_TRUE(program.ok);
  std::uint32_t step = 0, call = 0;
  // Any label not named "step" is stored in call, which works while kProgram has just these two
  // labels. A third one would need its own branch.
  for (const bcasm::Symbol& l : program.labels) (l.name == "step" ? step : call) = l.offset;
  struct Stored {
    // The fields follow the order of the 12-byte trigger record: frame at +0, identifier at +4,
    // program offset at +8, with kNoFunction for a trigger that names no label.
    float frame;
    std::uint32_t id;
    std::uint32_t offset;
  } expected[] = {
      // Latest first; the two on frame 15 the other way round from the text.
      {15.0f, tzStringLowerHash("second_on_15"), kNoFunction},
      {15.0f, 0x50DF765Du, kNoFunction},
      {5.0f, 0xC9F4F4B0u, step},
      {15.0f, tzStringLowerHash("idle_call"), call},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // 28 is the end of the clip records, 12 + 2 * 8; the idle trigger, i = 3, is therefore read at
    // 64.
    const std::size_t at = 28 + 12 * i;
    EXPECT_EQ(F32At(f, at), expected[i].frame);
    EXPECT_EQ(U32At(f, at + 4), expected[i].id);
    EXPECT_EQ(U32At(f, at + 8), expected[i].offset);
  }
  // The image must run unchanged from byte 76 to the very end, so padding or trailing bytes would
  // fail here.
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 76, f.end()), program.image);

  // The game's reader takes it as it stands.
  BinaryTriggerFile file;
  ASSERT_TRUE(trgCheckFile(f.data(), static_cast<u32>(f.size()), "test.trg", &file));
  EXPECT_EQ(file.m_nNumAnimRecords, 2u);
  EXPECT_EQ(file.m_nNumTriggerRecords, 4u);
  // The result is a record index: idle comes second, after run. The name is already lower case, so
  // tzStringHash has to give the same key the writer stored with tzStringLowerHash.
  EXPECT_EQ(file.FindAnimRecord(tzStringHash("idle")), 1);
}

TEST(TrgRefused, EachFaultIsNamedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::string list;
    // A fragment to look for, not the whole message. Where it holds a line number, lines count
    // from 1.
    const char* error;
  } cases[] = {
      {"no program", "clip run\n 1 step\n", "test.txt: error: no program line"},
      {"two programs", "program animtag.bcs\nprogram animtag.bcs\n", "test.txt:2: error: a second program"},
      {"a trigger before any clip", "program animtag.bcs\n 1 step\n", "test.txt:2: error: a trigger before the first clip"},
      {"a bad frame", "program animtag.bcs\nclip run\n one step\n", "test.txt:3: error: 'one' is not a frame"},
      {"a negative frame", "program animtag.bcs\nclip run\n -2 step\n", "test.txt:3: error: clip run: frame -2"},
      {"a bad identifier", "program animtag.bcs\nclip run\n 1 0xG1\n", "test.txt:3: error: '0xG1' is not an identifier"},
      {"too many words", "program animtag.bcs\nclip run\n 1 step step extra\n", "a trigger is FRAME ID [LABEL]"},
      {"an unknown label", "program animtag.bcs\nclip run\n 1 step stride\n",
       "test.txt:3: error: the program has no label 'stride'"},
      {"a function for a label", "program animtag.bcs\nclip run\n 1 step Step\n",
       "test.txt:3: error: 'Step' is a function, not a label"},
      {"one clip twice", "program animtag.bcs\nclip run\n 1 a\nclip RUN\n 2 b\n",
       "test.txt:4: error: clip RUN has the hash of clip run (line 2)"},
      {"a missing program", "program nothere.bcs\nclip run\n 1 a\n", "test.txt:1: error: cannot read the program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = Build(c.list);
    EXPECT_FALSE(b.ok);
    // The messages are joined before searching, so the expected one may stand anywhere among
    // others.
    EXPECT_NE(Joined(b.errors).find(c.error), std::string::npos) << Joined(b.errors);
  }
  // The assembler's own faults come through.
  const Built bad = Build("program animtag.bcs\nclip run\n 1 a\n", "function F\n calln NoSuchNative\n ret\nend\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_NE(Joined(bad.errors).find("NoSuchNative"), std::string::npos) << Joined(bad.errors);
}

TEST(TrgRefused, ValuesOverSixteenBits) {
  // 5456 triggers put the program at byte 12 + 8 + 65472 = 65492; one more
  // clip record and trigger take it past 65535.
  auto list = [](int triggers, int clips) {
    std::string text = "program animtag.bcs\n";
    // Clip c0 gets the requested number of triggers and each later clip gets one. The numbered
    // names keep the clips distinct, since a repeated clip would be refused for another reason.
    for (int c = 0; c < clips; ++c) {
      text += "clip c" + std::to_string(c) + "\n";
      for (int t = 0; t < (c == 0 ? triggers : 1); ++t) text += " 1 x\n";
    }
    return text;
  };
  const Built fits = Build(list(5456, 1));
  EXPECT_TRUE(fits.ok) << Joined(fits.errors);
  // Each extra clip costs 8 + 12 = 20 bytes, so five of them move the program from 65492 to 65592,
  // over the limit although both counts still fit.
  const Built over = Build(list(5456, 6));
  EXPECT_FALSE(over.ok);
  EXPECT_NE(Joined(over.errors).find("over 16 bits"), std::string::npos) << Joined(over.errors);
  // Here the trigger count itself exceeds 65535, and the message must give that count.
  const Built count = Build(list(70000, 1));
  EXPECT_FALSE(count.ok);
  EXPECT_NE(Joined(count.errors).find("70000 triggers do not fit 16 bits"), std::string::npos);
}

TEST(TrgProgram, WritesTheFileOrSaysWhyNot) {
  ScratchFolder folder;
  folder.Write("animtag.bcs", kProgram);
  folder.Write("good.txt", "program animtag.bcs\nclip run\n 5 0xC9F4F4B0 step\n");
  folder.Write("bad.txt", "program animtag.bcs\nclip run\n 5 0xC9F4F4B0 nolabel\n");
  const std::string program = std::string(MD_TRG_PROGRAM) + " --natives " + MD_ANIMTAG_NATIVES;
  // The test does not create the out folder itself, so this run also covers writing to a path
  // below the scratch folder.
  const std::string good =
      program + " --in " + (folder / "good.txt").string() + " --out " + (folder / "out/good.trg").string();
  EXPECT_EQ(std::system(good.c_str()), 0);
  std::vector<std::uint8_t> expected;
  std::vector<std::string> errors;
  // The same list built through the library gives the reference bytes, so the program must add or
  // change nothing on the way to disk.
  ASSERT_TRUE(BuildTrg(folder.Read("good.txt"), folder / "good.txt", Natives(), &expected, &errors));
  const std::string written = folder.Read("out/good.trg");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);

  // The error text is expected here, so it is kept out of the test log.
  const std::string bad = program + " --in " + (folder / "bad.txt").string() + " --out " +
                          (folder / "bad.trg").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  // A refused list must leave no output file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(folder / "bad.trg"));
  // Usage faults must also give a non-zero status: first --in without its value, then --in given
  // twice.
  EXPECT_NE(std::system((program + " --in 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((program + " --in a --in b --out c 2>/dev/null").c_str()), 0);
}

}  // namespace
