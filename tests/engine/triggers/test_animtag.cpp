// The animation-tag interpreter: trigger files set up on an inventory, the
// triggers' times and order, firing with and without functions, each file's
// triggers in its own program, and the files refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/triggers/animtagscriptinterpreter.h"
#include "tests/support/animtag_test_util.h"

namespace {

using animtagtest::AnimSet;
using animtagtest::Assemble;
using animtagtest::MarkProgram;
using animtagtest::Program;
using animtagtest::RawClip;
using animtagtest::RawLayout;
using animtagtest::RawTrg;
using animtagtest::Reported;

// Feeds hand-built trigger files to the animation-tag interpreter and checks what it registers,
// fires and refuses. RawTrg turns clip hashes, triggers and a program image into file bytes; Load
// hands these to a RecordingInterpreter, which hangs callbacks on the animations of an AnimSet.
// Play then moves over a stretch of animation time, and function calls and fired triggers land in
// one event list, so their relative order can be compared. A file has to be loaded before its
// animations are played, since Play reaches the interpreter through the registered callbacks.
constexpr u32 kNone = TRG_NO_SCRIPT;

// What the interpreter did, in order: a Mark (its argument) or a fired trigger.
struct Event {
  // Tells the two kinds of event apart: true when value is a trigger's identifier, false when it
  // is the argument of a Mark call.
  bool fired;
  u32 value;
  bool operator==(const Event&) const = default;
};
Event Marked(u32 v) { return Event{false, v}; }
Event Fired(u32 id) { return Event{true, id}; }

// Overrides the two points where a running trigger reaches the outside: a call made from byte
// code, and the notice that the trigger fired.
class RecordingInterpreter : public AnimTagScriptInterpreter {
public:
  RecordingInterpreter() : AnimTagScriptInterpreter(BC_GAME_STACK_WORDS) {}
  void DoFunctionCall(u32 function) override {
    s32 value = 0;
    // The argument is popped only for function 0, and a pop that fails adds no event, so a Mark
    // with a broken stack shows up as a missing entry.
    if (function == 0 && PopInt(&value)) events.push_back(Marked(static_cast<u32>(value)));
  }
  void TriggerFired(u32 trigger) override { events.push_back(Fired(trigger)); }

  bool Load(const std::vector<u8>& file, AnimSet& anims, const char* name = "test.trg") {
    return SetupAnimationTriggersFromMemory(file.data(), static_cast<u32>(file.size()), name, anims.Inventory());
  }

  std::vector<Event> events;
};

u32 H(const char* name) { return tzStringHash(name); }

// Fires every callback of the animation whose time lies in (from, to].
void Play(const cSAnim* anim, f32 from, f32 to) { anim->FireCrossedCallbacks(from, to); }

// ---- times and firing ---------------------------------------------------------------------------

TEST(AnimTagSetup, AFrameBecomesItsShareOfTheKeys) {
  AnimSet anims({{"kick", 30}});
  const Program program = MarkProgram({1});
  RecordingInterpreter vm;
  // 15 of 30 keys gives 15 / 30 = 0.5, which a float holds exactly, so the time can be compared
  // with EXPECT_EQ below.
  ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{15.0f, 0xABCD0001u, kNone}}}}, program.image), anims));

  const cSAnim* kick = anims.Find("kick");
  const auto callbacks = AnimSet::Callbacks(kick);
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(callbacks[0]->m_fTime, 0.5f);
  const AnimTagCBInfo* info = GetAnimTagCBInfo(callbacks[0]);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_TagInfo.Trigger, 0xABCD0001u);
  EXPECT_EQ(info->m_TagInfo.ScriptFuncOffset, kNone);

  // Half-way through the animation, and only then.
  Play(kick, 0.40f, 0.49f);
  EXPECT_TRUE(vm.events.empty());
  // The step's end is included and its start is not: ending at 0.50 fires the callback, and the
  // next step, which starts at 0.50, does not fire it again.
  Play(kick, 0.49f, 0.50f);
  EXPECT_EQ(vm.events, std::vector<Event>{Fired(0xABCD0001u)}) << "no function ran, the trigger was still heard";
  vm.events.clear();
  Play(kick, 0.50f, 0.90f);
  EXPECT_TRUE(vm.events.empty());
}

TEST(AnimTagSetup, AFunctionRunsBeforeItsTriggerIsHeard) {
  AnimSet anims({{"kick", 30}});
  const Program program = MarkProgram({7, 8});
  RecordingInterpreter vm;
  // Frame 3 of 30 lies at 0.1, inside the played stretch. The program has two entries, so
  // Marked(8) rather than Marked(7) shows that the trigger's own offset was followed.
  ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{3.0f, 0x11u, program.Label("mark_8")}}}}, program.image), anims));
  Play(anims.Find("kick"), 0.0f, 0.2f);
  EXPECT_EQ(vm.events, (std::vector<Event>{Marked(8), Fired(0x11u)}));
  EXPECT_FALSE(vm.HasFailed());
}

TEST(AnimTagSetup, TriggersOfOneIdentifierAreOccurrencesInCallbackListOrder) {
  AnimSet anims({{"run", 30}});
  const Program program = MarkProgram({1});
  RecordingInterpreter vm;
  // Registered in file order; each new callback goes to the head of the list.
  ASSERT_TRUE(vm.Load(RawTrg({{H("run"), {{20.0f, 0x77u, kNone}, {10.0f, 0x77u, kNone}, {12.0f, 0x99u, kNone}}}},
                             program.image),
                      anims));
  cSAnim* run = anims.Find("run");
  // A callback of another part on the same animation is not a trigger.
  run->CreateCallback(0.1f, 0, [](std::uintptr_t) {});

  std::vector<f32> times;
  for (const cSAnimCallback* cb : AnimSet::Callbacks(run)) {
    const AnimTagCBInfo* info = GetAnimTagCBInfo(cb);
    // The plain callback has no tag info, so the null test has to come before the identifier is
    // read.
    if (info != nullptr && info->m_TagInfo.Trigger == 0x77u) times.push_back(cb->m_fTime);
  }
  // Registered as 20, 10, 12, the list runs 12, 10, 20 from its head; with 0x99 left out, frame 10
  // comes before frame 20.
  EXPECT_EQ(times, (std::vector<f32>{10.0f / 30.0f, 20.0f / 30.0f})) << "occurrence 0, then 1";
  EXPECT_EQ(vm.GetNumTriggers(), 3u);
}

TEST(AnimTagSetup, OnlyAnimationsWithARecordGetTriggers) {
  // Records for five clips, three of them in the inventory and one clip of
  // the inventory without a record.
  std::vector<RawClip> clips = {{H("a"), {{1.0f, 0xA, kNone}}},
                                {H("b"), {{1.0f, 0xB, kNone}, {2.0f, 0xBB, kNone}}},
                                {H("c"), {{1.0f, 0xC, kNone}}},
                                {H("d"), {{1.0f, 0xD, kNone}}},
                                {H("e"), {{1.0f, 0xE, kNone}}}};
  // The loader demands records in strictly ascending hash order, and the order of the names says
  // nothing about that of their hashes.
  std::sort(clips.begin(), clips.end(), [](const RawClip& x, const RawClip& y) { return x.hash < y.hash; });
  AnimSet anims({{"e", 10}, {"b", 10}, {"zz", 10}, {"a", 10}});
  RecordingInterpreter vm;
  ASSERT_TRUE(vm.Load(RawTrg(clips, MarkProgram({1}).image), anims));
  EXPECT_EQ(AnimSet::Callbacks(anims.Find("a")).size(), 1u);
  EXPECT_EQ(AnimSet::Callbacks(anims.Find("b")).size(), 2u);
  EXPECT_EQ(AnimSet::Callbacks(anims.Find("e")).size(), 1u);
  EXPECT_TRUE(AnimSet::Callbacks(anims.Find("zz")).empty());
  // One for a, two for b and one for e; the records of c and d find no animation and add nothing.
  EXPECT_EQ(vm.GetNumTriggers(), 4u);
  Play(anims.Find("e"), 0.0f, 0.5f);
  EXPECT_EQ(vm.events, std::vector<Event>{Fired(0xE)});
}

TEST(AnimTagSetup, AFramePastTheLastKeyIsReportedAndLeftOut) {
  // With 10 keys, frame 10 becomes 10 / 10 = 1.0 and stays, while 10.5 would lie past the end.
  // Such a trigger is dropped by itself and the load still succeeds, unlike the malformed files
  // further down.
  AnimSet anims({{"short", 10}});
  RecordingInterpreter vm;
  const std::string report = Reported([&] {
    EXPECT_TRUE(vm.Load(RawTrg({{H("short"), {{10.0f, 0x1, kNone}, {10.5f, 0x2, kNone}}}}, MarkProgram({1}).image),
                        anims));
  });
  EXPECT_NE(report.find("0x00000002 at frame 10.5 lies past the 10 keys"), std::string::npos) << report;
  const auto callbacks = AnimSet::Callbacks(anims.Find("short"));
  ASSERT_EQ(callbacks.size(), 1u);
  EXPECT_EQ(callbacks[0]->m_fTime, 1.0f) << "the last key itself is kept";
}

// ---- programs --------------------------------------------------------------------------------

TEST(AnimTagPrograms, EachFileRunsItsTriggersInItsOwnProgram) {
  // Both programs put their entry at the same offset with different marks:
  // run in the last file's program, the first file's trigger would mark 2.
  const Program first = MarkProgram({1});
  const Program second = MarkProgram({2});
  ASSERT_EQ(first.Label("mark_1"), second.Label("mark_2"));
  AnimSet fielder({{"kick", 10}});
  AnimSet keeper({{"save", 10}});
  RecordingInterpreter vm;
  ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{1.0f, 0xF1, first.Label("mark_1")}}}}, first.image), fielder, "a.trg"));
  ASSERT_TRUE(vm.Load(RawTrg({{H("save"), {{1.0f, 0xF2, second.Label("mark_2")}}}}, second.image), keeper, "b.trg"));
  EXPECT_EQ(vm.GetNumScripts(), 2u);

  Play(fielder.Find("kick"), 0.0f, 0.5f);
  Play(keeper.Find("save"), 0.0f, 0.5f);
  // Returning to the first file after the second has run shows that the program is chosen for each
  // trigger and not left at the one used last.
  Play(fielder.Find("kick"), 0.0f, 0.5f);
  EXPECT_EQ(vm.events, (std::vector<Event>{Marked(1), Fired(0xF1), Marked(2), Fired(0xF2), Marked(1), Fired(0xF1)}));
}

TEST(AnimTagPrograms, FilesWithOneProgramShareItsCopy) {
  const Program program = MarkProgram({4});
  AnimSet a({{"kick", 10}});
  AnimSet b({{"kick", 10}});
  RecordingInterpreter vm;
  ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{1.0f, 0x1, program.Label("mark_4")}}}}, program.image), a));
  ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{1.0f, 0x2, program.Label("mark_4")}}}}, program.image), b));
  EXPECT_EQ(vm.GetNumFiles(), 2u);
  // Both files carry the same program bytes, so one copy serves the two of them.
  EXPECT_EQ(vm.GetNumScripts(), 1u);
  Play(a.Find("kick"), 0.0f, 0.5f);
  EXPECT_EQ(vm.events, (std::vector<Event>{Marked(4), Fired(0x1)}));
}

TEST(AnimTagPrograms, TheThirtyThirdFileIsRefused) {
  RecordingInterpreter vm;
  // Held by pointer so that growing the vector does not move the sets whose animations carry
  // registered callbacks.
  std::vector<std::unique_ptr<AnimSet>> sets;
  // Fills the interpreter exactly to its limit; the report expected below spells that limit as 32.
  for (u32 i = 0; i < ANIMTAG_MAX_SCRIPTS; ++i) {
    sets.push_back(std::make_unique<AnimSet>(std::vector<animtagtest::ClipSpec>{{"kick", 10}}));
    // Distinct programs: every file keeps its own copy.
    const Program program = MarkProgram({static_cast<int>(i)});
    ASSERT_TRUE(vm.Load(RawTrg({{H("kick"), {{1.0f, i, kNone}}}}, program.image), *sets.back())) << i;
  }
  EXPECT_EQ(vm.GetNumScripts(), ANIMTAG_MAX_SCRIPTS);
  AnimSet last({{"kick", 10}});
  const std::string report = Reported([&] {
    // 99 is not among the marks 0 to 31 used above, so this program cannot share a copy already
    // held.
    EXPECT_FALSE(vm.Load(RawTrg({{H("kick"), {{1.0f, 99, kNone}}}}, MarkProgram({99}).image), last, "extra.trg"));
  });
  EXPECT_NE(report.find("\"extra.trg\" refused: the animation-tag interpreter already holds 32"), std::string::npos)
      << report;
  EXPECT_TRUE(AnimSet::Callbacks(last.Find("kick")).empty());
  EXPECT_EQ(vm.GetNumFiles(), ANIMTAG_MAX_SCRIPTS);
}

// ---- refused files ------------------------------------------------------------------------------

struct Damage {
  const char* what;
  // A plain function pointer is enough, as the lambdas below capture nothing. The layout gives the
  // byte positions of the records, triggers and program in the file before the damage.
  void (*apply)(std::vector<u8>& file, const RawLayout& at, const Program& program);
  const char* message;
};

// Copies the float's bits unchanged, so NaN reaches the file as well as ordinary numbers.
void PatchFrame(std::vector<u8>& file, u32 at, f32 frame) {
  u32 bits;
  std::memcpy(&bits, &frame, sizeof(bits));
  animtagtest::SetU32(file, at, bits);
}

TEST(AnimTagRefused, AMalformedFileRegistersNothingAndKeepsTheProgramInUse) {
  using animtagtest::SetU16;
  using animtagtest::SetU32;
  // Positions used by the cases: the header has the record count at byte 6 and the program's start
  // at byte 8. An 8-byte animation record holds the hash, then the trigger count at 4 and the
  // first trigger's index at 6; a 12-byte trigger holds the frame at 0 and the code offset at 8.
  // So 40 records end at 12 + 40 * 8 = 332, and first index 3 with count 1 names triggers 3 to 4
  // of 3.
  const Damage cases[] = {
      {"shorter than its header", [](std::vector<u8>& f, const RawLayout&, const Program&) { f.resize(11); },
       "11 bytes cannot hold the 12-byte header"},
      {"program start past the end",
       [](std::vector<u8>& f, const RawLayout&, const Program&) { SetU16(f, 8, static_cast<u32>(f.size() + 1)); },
       "the program would start at byte"},
      {"animation records past the program",
       [](std::vector<u8>& f, const RawLayout&, const Program&) { SetU16(f, 6, 40); },
       "40 animation records end at byte 332, past the program's start"},
      {"trigger space not whole records",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) {
         // Three triggers take 36 bytes; starting the program 4 bytes early leaves 32, which is
         // two triggers and 8 bytes over.
         SetU16(f, 8, at.program - 4);
       },
       "are not whole 12-byte triggers"},
      {"records out of order",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU32(f, at.records + 8, 0x00000001u); },
       "animation record 1 (0x00000001) does not follow"},
      {"two records of one hash",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU32(f, at.records + 8, tzStringHash("idle")); },
       "animation record 1 (0x002932FD) does not follow 0x002932FD"},
      {"triggers past the trigger records",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU16(f, at.records + 8 + 6, 3); },
       "names triggers 3 to 4 of 3"},
      {"a count past the trigger records",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU16(f, at.records + 4, 4); },
       "names triggers 0 to 4 of 3"},
      {"a program that is not byte code",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { f[at.program + 4] ^= 0x40; },
       "its program (from byte"},
      {"no program at all", [](std::vector<u8>& f, const RawLayout& at, const Program&) { f.resize(at.program); },
       "is not valid byte code"},
      {"a frame that is not a number",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) {
         // NaN fails every ordered comparison, so a check such as frame < 0 would not catch it.
         PatchFrame(f, at.triggers, std::numeric_limits<f32>::quiet_NaN());
       },
       "trigger 0 (0x00000001) stands at frame nan"},
      {"a negative frame",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { PatchFrame(f, at.triggers + 12, -1.0f); },
       "trigger 1 (0x00000002) stands at frame -1"},
      {"code at an odd offset",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU32(f, at.triggers + 8, 1); },
       "runs code at 0x1, not a unit"},
      {"code past the code segment",
       [](std::vector<u8>& f, const RawLayout& at, const Program&) { SetU32(f, at.triggers + 24 + 8, 0x1000); },
       "trigger 2 (0x00000003) runs code at 0x1000"},
  };
  const Program program = MarkProgram({1, 2});
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    AnimSet good({{"idle", 10}});
    AnimSet bad({{"idle", 10}, {"kick", 10}});
    RecordingInterpreter vm;
    // Loaded first, so that there is a program in use which the refused file could disturb.
    ASSERT_TRUE(vm.Load(RawTrg({{H("idle"), {{1.0f, 0x10, program.Label("mark_2")}}}}, program.image), good));

    // Records idle then kick, ascending by hash.
    ASSERT_LT(H("idle"), H("kick"));
    RawLayout at;
    // Built well-formed, so the case's one change is what gets the file refused.
    std::vector<u8> file = RawTrg({{H("idle"), {{1.0f, 1, kNone}, {2.0f, 2, program.Label("mark_1")}}},
                                   {H("kick"), {{3.0f, 3, kNone}}}},
                                  program.image, &at);
    c.apply(file, at, program);
    const std::string report = Reported([&] { EXPECT_FALSE(vm.Load(file, bad, "bad.trg")); });
    EXPECT_NE(report.find("trigger file \"bad.trg\" refused: "), std::string::npos) << report;
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    // Both clips must stay empty even when one record alone is bad. In the last case only kick's
    // trigger has a wrong offset, yet idle gets nothing either, so the whole file has to be
    // checked before anything is registered.
    EXPECT_TRUE(AnimSet::Callbacks(bad.Find("idle")).empty());
    EXPECT_TRUE(AnimSet::Callbacks(bad.Find("kick")).empty());
    EXPECT_EQ(vm.GetNumFiles(), 1u);

    Play(good.Find("idle"), 0.0f, 0.5f);
    EXPECT_EQ(vm.events, (std::vector<Event>{Marked(2), Fired(0x10)}));
  }
}

TEST(AnimTagRefused, AFileTheDiscLacksIsReported) {
  AnimSet anims({{"idle", 10}});
  RecordingInterpreter vm;
  // Goes through the loader that takes a path, where reading can fail before there are any bytes
  // to check.
  const std::string report =
      Reported([&] { EXPECT_FALSE(vm.SetupAnimationTriggers("art/animation/missing.trg", anims.Inventory())); });
  EXPECT_NE(report.find("\"art/animation/missing.trg\" refused: it cannot be read or is empty"), std::string::npos)
      << report;
  EXPECT_EQ(vm.GetNumFiles(), 0u);
}

}  // namespace
