// Scripts from the disc are not trusted: malformed images are refused at load
// with a message naming the file, and scripts that break a bound while running
// are stopped with a message, the machine left finished and its memory intact.
#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/script/script_test_util.h"

namespace {

using scripttest::Ext;
using scripttest::RawImage;
using scripttest::TestInterpreter;

// A well-formed two-function image the broken cases start from: F pushes a data
// word and a text and records them, G returns.
RawImage GoodImage() {
  // The parts add up to 74 bytes: the 36-byte header, two 8-byte table entries, one data word, six
  // 16-bit code units and six text bytes. The broken cases quote these sizes, so a change here
  // means new numbers in their expected messages.
  RawImage r;
  u32 f = tzStringHash("F"), g = tzStringHash("G");
  r.functions = {{f, 0}, {g, 10}};
  // The loader wants the table in rising hash order, and each offset must move with its hash.
  // Which hash is smaller is not assumed, so a case that edits entry 0 or 1 may be touching either
  // function.
  if (f > g) r.functions = {{g, 10}, {f, 0}};
  r.data = {42};
  r.code = {0x0000,                     // push data word 0
            static_cast<u16>(0x8002),   // Record
            0x4000,                     // push the text at 0
            static_cast<u16>(0x8005),   // RecordText
            Ext(BC_RETURN, 0),
            Ext(BC_RETURN, 0)};         // G
  // The length is passed because a string built from the literal alone would stop at the zero
  // byte, and the loader refuses a string segment that does not end in one.
  r.strings = std::string("hello\0", 6);
  return r;
}

// The baseline for the refusals below: if this image were itself at fault, a broken case could be
// refused for the wrong reason.
TEST(ByteCodeImage, TheGoodImageLoadsAndRuns) {
  const std::vector<u8> bytes = GoodImage().Bytes();
  TestInterpreter vm;
  ASSERT_TRUE(vm.LoadByteCode(bytes.data(), static_cast<u32>(bytes.size()), "good.byte_code"));
  vm.CallFunction(tzStringHash("F"));
  EXPECT_TRUE(vm.IsFinished());
  EXPECT_FALSE(vm.HasFailed());
  EXPECT_EQ(vm.values, std::vector<s32>({42}));
  EXPECT_EQ(vm.texts, std::vector<std::string>({"hello"}));
}

TEST(ByteCodeImage, TheSignatureIsNotChecked) {
  RawImage r = GoodImage();
  // A loader that began to compare the signature would fail here.
  r.signature = 0;
  const std::vector<u8> bytes = r.Bytes();
  TestInterpreter vm;
  EXPECT_TRUE(vm.LoadByteCode(bytes.data(), static_cast<u32>(bytes.size()), "any.byte_code"));
}

struct BrokenImage {
  const char* what;
  // Called once per case inside the loop, under that case's trace. Each call builds a fresh image,
  // so no case sees the edits of another.
  std::function<std::vector<u8>()> make;
  const char* reason;   // expected in the refusal
};

// Edits the parts before they are joined into bytes. Its callers replace values without changing a
// size, so the image still measures 74 bytes and the refusal has to come from the value itself.
std::vector<u8> Edited(const std::function<void(RawImage&)>& edit) {
  RawImage r = GoodImage();
  edit(r);
  return r.Bytes();
}

// Writes header counts that need not match the body, which stays as in GoodImage. The first count
// is in table entries, the other three in bytes. With (2, 2, 14, 6) the total is still 36 + 16 + 2
// + 14 + 6 = 74, so the size agrees and the whole-word rule has to catch it; (2, 4, 11, 7) does
// the same for code units.
std::vector<u8> Counts(u32 n, u32 d, u32 c, u32 s) {
  RawImage r = GoodImage();
  r.overrideCounts = true;
  r.numFunctions = n;
  r.dataSize = d;
  r.codeSize = c;
  r.stringSize = s;
  return r.Bytes();
}

TEST(ByteCodeImage, MalformedImagesAreRefusedAtLoadNamingTheFile) {
  // Several values sit exactly one past their limit: entry offset 12 in 12 bytes of code, data
  // word 1 of 1, string offset 6 of 6, table entry 2 of 2. The huge counts probe the size
  // arithmetic: 0xFFFFFFFF entries of 8 bytes wrap to 0xFFFFFFF8 in 32 bits. Equal hashes count as
  // unsorted, so the order is strict. Sub-operation 63 is placed in G, which F does not call, so
  // the check must reach beyond the code a run of F would touch.
  const BrokenImage cases[] = {
      {"no bytes", [] { return std::vector<u8>(); }, "no image"},
      {"cut header", [] { std::vector<u8> b = GoodImage().Bytes(); b.resize(20); return b; },
       "cannot hold the 36-byte header"},
      {"cut strings", [] { std::vector<u8> b = GoodImage().Bytes(); b.pop_back(); return b; }, "make 74 bytes, the image has 73"},
      {"trailing bytes", [] { std::vector<u8> b = GoodImage().Bytes(); b.push_back(0); return b; }, "the image has 75"},
      {"function count too large", [] { return Counts(0xFFFFFFFFu, 4, 12, 6); }, "header counts"},
      {"data count too large", [] { return Counts(2, 0x80000000u, 12, 6); }, "header counts"},
      {"data not whole words", [] { return Counts(2, 2, 14, 6); }, "not whole 32-bit words"},
      {"code not whole units", [] { return Counts(2, 4, 11, 7); }, "not whole 16-bit units"},
      {"strings not terminated", [] { return Edited([](RawImage& r) { r.strings = "hello!"; }); },
       "does not end with a zero byte"},
      {"odd entry offset", [] { return Edited([](RawImage& r) { r.functions[0].second = 1; }); }, "odd code offset"},
      {"entry past the code", [] { return Edited([](RawImage& r) { r.functions[1].second = 12; }); },
       "past the 12-byte code segment"},
      {"table not sorted", [] { return Edited([](RawImage& r) { std::swap(r.functions[0], r.functions[1]); }); },
       "not sorted"},
      {"equal hashes", [] { return Edited([](RawImage& r) { r.functions[1].first = r.functions[0].first; }); },
       "not sorted"},
      {"data index out of range", [] { return Edited([](RawImage& r) { r.code[0] = 0x0001; }); },
       "pushes data word 1 of 1"},
      {"string offset out of range", [] { return Edited([](RawImage& r) { r.code[2] = 0x4006; }); },
       "string offset 6 of a 6-byte segment"},
      {"call past the table", [] { return Edited([](RawImage& r) { r.code[4] = Ext(BC_CALL, 2); }); },
       "calls function-table entry 2 of 2"},
      {"sub-operation 11", [] { return Edited([](RawImage& r) { r.code[4] = Ext(11, 0); }); },
       "undefined sub-operation 11"},
      {"sub-operation 63", [] { return Edited([](RawImage& r) { r.code[5] = Ext(63, 0xFF); }); },
       "undefined sub-operation 63"},
  };
  for (const BrokenImage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<u8> bytes = c.make();
    TestInterpreter vm;
    // GoogleTest allows one stderr capture at a time, so GetCapturedStderr has to close this one
    // before the second capture below can start.
    testing::internal::CaptureStderr();
    // The data() of an empty vector may be null or not, depending on the library, so null is
    // passed outright to keep the first case the same everywhere.
    const bool loaded = vm.LoadByteCode(bytes.empty() ? nullptr : bytes.data(), static_cast<u32>(bytes.size()),
                                        "art/bad.byte_code");
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(vm.HasByteCode());
    EXPECT_NE(report.find("byte code \"art/bad.byte_code\" refused"), std::string::npos) << report;
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    // Nothing runs from a refused image.
    testing::internal::CaptureStderr();
    // Both ways of running are tried, by function and by a bare Run; the capture holds the output
    // of the two together.
    vm.CallFunction(tzStringHash("F"));
    vm.Run();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no byte code loaded"), std::string::npos);
    EXPECT_TRUE(vm.values.empty());
  }
}

TEST(ByteCodeImage, ARefusedImageReplacesTheOneLoadedBefore) {
  const std::vector<u8> good = GoodImage().Bytes();
  // Ten bytes cannot hold the 36-byte header, so this load is sure to be refused.
  const std::vector<u8> bad(10, 0);
  TestInterpreter vm;
  ASSERT_TRUE(vm.LoadByteCode(good.data(), static_cast<u32>(good.size()), "good.byte_code"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vm.LoadByteCode(bad.data(), static_cast<u32>(bad.size()), "bad.byte_code"));
  // Closes the capture; the wording of refusals is covered by the test above.
  testing::internal::GetCapturedStderr();
  // A failed load does not fall back to the earlier image, so a host must not count on the old
  // functions after a refusal.
  EXPECT_FALSE(vm.HasByteCode());
  EXPECT_FALSE(vm.FunctionExists(tzStringHash("F")));
}

// ---- faults while running --------------------------------------------------------------------

struct RunFault {
  const char* what;
  std::vector<u16> code;      // function "F" at offset 0
  std::vector<u32> data;
  // Capacity of the stack. A start takes one word as the bottom word, so 10 leaves nine for the
  // script, and 0 leaves no room even for the start.
  u32 stackWords;
  const char* reason;
};

TEST(ByteCodeRun, AScriptThatBreaksABoundIsStoppedWithAMessage) {
  const u16 push1 = Ext(BC_PUSH_BYTE, 1);
  const u32 f = tzStringHash("F"), l = tzStringHash("L");
  // A call names a table index, not a hash or an offset, and the table is sorted by hash. The
  // index of L therefore follows the same comparison that orders the table in the loop below.
  const u16 callL = Ext(BC_CALL, l < f ? 0 : 1);
  // The bottom word takes one of the 10 words, so the tenth push or nested call overflows, as do 9
  // locals on top of the saved frame base (1 + 1 + 9 = 11). Local -1 is the saved frame base, -2
  // the return position, and arguments begin at -3, which lies below the stack when the game
  // started the function. In the loop case L returns to offset 2, where F pushes that same 2 and
  // returns to it again, the depth moving between 1 and 2.
  const RunFault cases[] = {
      {"stack overflow by pushes",
       {push1, push1, push1, push1, push1, push1, push1, push1, push1, push1, Ext(BC_RETURN, 0)}, {}, 10,
       "stack overflow"},
      {"stack overflow by locals", {Ext(BC_ENTER, 9), Ext(BC_LEAVE, 9), Ext(BC_RETURN, 0)}, {}, 10, "9 locals"},
      {"recursion without end", {Ext(BC_CALL, 0)}, {}, 10, "stack overflow"},
      {"a native pops below the start", {static_cast<u16>(0x8007), Ext(BC_RETURN, 0)}, {}, 10, "stack underflow"},
      {"pop into the return register from nothing", {Ext(BC_POP_RETURN, 0), Ext(BC_POP_RETURN, 0)}, {}, 10,
       "stack underflow"},
      {"ret drops arguments that were never pushed", {Ext(BC_RETURN, 2)}, {}, 10, "dropping 2 arguments"},
      {"leave drops more than the frame", {Ext(BC_ENTER, 0), Ext(BC_LEAVE, 5)}, {}, 10, "leaving 5 locals"},
      {"argument read of a function started by the game", {Ext(BC_ENTER, 0), Ext(BC_PUSH_LOCAL, 0xFD)}, {}, 10,
       "local -3"},
      {"local past the top", {Ext(BC_ENTER, 1), Ext(BC_PUSH_LOCAL, 1)}, {}, 10, "local 1"},
      {"local far below", {Ext(BC_ENTER, 0), Ext(BC_POP_LOCAL, 0x80)}, {}, 10, "local -128"},
      {"forged saved frame base", {Ext(BC_ENTER, 0), Ext(BC_PUSH_BYTE, 200), Ext(BC_POP_LOCAL, 0xFF), Ext(BC_LEAVE, 0)},
       {}, 10, "saved frame base 200"},
      {"forged return position", {Ext(BC_PUSH_BYTE, 6), Ext(BC_RETURN, 0)}, {}, 10, "return position 0x6"},
      {"forged text", {Ext(BC_PUSH_BYTE, 3), static_cast<u16>(0x8005), Ext(BC_RETURN, 0)}, {}, 10,
       "not in the string segment"},
      {"falling off the end of the code", {Ext(BC_PUSH_BYTE, 3), Ext(BC_POP_RETURN, 0)}, {}, 10,
       "outside the 4-byte code segment"},
      // A return position copied into the register makes a loop that never
      // grows the stack: F calls L, L returns to F's call twice over.
      {"a loop through a copied return position",
       {callL, Ext(BC_PUSH_RETURN, 0), Ext(BC_RETURN, 0), Ext(BC_POP_RETURN, 0), Ext(BC_PUSH_RETURN, 0),
        Ext(BC_RETURN, 0)},
       {}, 10, "taken to loop"},
      {"a stack of no words", {Ext(BC_RETURN, 0)}, {}, 0, "stack overflow"},
  };
  for (const RunFault& c : cases) {
    SCOPED_TRACE(c.what);
    RawImage r;
    r.code = c.code;
    r.data = c.data;
    // F at the start; L, where the code has room for it, at unit 3.
    r.functions = {{f, 0}};
    // Offset 6 is unit 3. Shorter codes get no L, because the offset could fall outside them and
    // the load would be refused before the fault could happen.
    if (r.code.size() >= 6) r.functions = l < f ? std::vector<std::pair<u32, u32>>{{l, 6}, {f, 0}}
                                                : std::vector<std::pair<u32, u32>>{{f, 0}, {l, 6}};
    const std::vector<u8> bytes = r.Bytes();
    TestInterpreter vm(c.stackWords);
    // These images have to load: the faults depend on what the stack holds during a run, which the
    // checks at load cannot know.
    ASSERT_TRUE(vm.LoadByteCode(bytes.data(), static_cast<u32>(bytes.size()), "art/fault.byte_code"));
    testing::internal::CaptureStderr();
    vm.CallFunction(tzStringHash("F"));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(vm.HasFailed());
    EXPECT_TRUE(vm.IsFinished());
    // Stopping empties the stack, bottom word included, whatever the script had pushed.
    EXPECT_EQ(vm.StackDepth(), 0u);
    EXPECT_NE(report.find("byte code \"art/fault.byte_code\" stopped"), std::string::npos) << report;
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    // A failed run stays finished.
    vm.Run();
    EXPECT_TRUE(vm.IsFinished());
  }
}

TEST(ByteCodeRun, BadStartsAreRefusedWithAMessage) {
  const std::vector<u8> bytes = GoodImage().Bytes();
  TestInterpreter vm;
  ASSERT_TRUE(vm.LoadByteCode(bytes.data(), static_cast<u32>(bytes.size()), "good.byte_code"));
  struct Start {
    const char* what;
    std::function<void()> start;
    const char* reason;
  };
  // Offset 3 lies inside the code but splits a unit. Offset 12 equals the code size, the first
  // even offset after the last unit at 10.
  const Start starts[] = {
      {"unknown hash", [&] { vm.CallFunction(0x12345678u); }, "no function with hash 0x12345678"},
      {"odd offset", [&] { vm.CallFunctionAt(3); }, "CallFunctionAt(0x3)"},
      {"offset past the code", [&] { vm.CallFunctionAt(12); }, "CallFunctionAt(0xC)"},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    testing::internal::CaptureStderr();
    s.start();
    const std::string report = testing::internal::GetCapturedStderr();
    // A refused start counts as a finished, failed run, so a host that waits for the end does not
    // wait forever.
    EXPECT_TRUE(vm.IsFinished());
    EXPECT_TRUE(vm.HasFailed());
    EXPECT_NE(report.find(s.reason), std::string::npos) << report;
  }
  // A good start afterwards runs normally.
  vm.CallFunction(tzStringHash("F"));
  EXPECT_FALSE(vm.HasFailed());
  // The failure mark was cleared by the good start. The single 42 also shows that the refused
  // starts ran no code, since values keeps growing from run to run.
  EXPECT_EQ(vm.values, std::vector<s32>({42}));
}

TEST(ByteCodeRunDeathTest, AnUnknownNativeHaltsTheDevelopmentProgramAndFailsTheReleaseRun) {
  // The high bit marks a native call and the low bits carry its number, giving 0x8063 here. The
  // load accepts it, so the unknown number comes to light when the call is executed.
  const std::vector<u8> bytes = Edited([](RawImage& r) { r.code[1] = static_cast<u16>(0x8000 | 99); });
  TestInterpreter vm;
  ASSERT_TRUE(vm.LoadByteCode(bytes.data(), static_cast<u32>(bytes.size()), "art/native.byte_code"));
#if TZ_RELEASE
  // The release program reports it and ends the run; the program goes on.
  testing::internal::CaptureStderr();
  vm.CallFunction(tzStringHash("F"));
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(vm.HasFailed());
  EXPECT_TRUE(vm.IsFinished());
  EXPECT_NE(report.find("native function 99 is not one of this interpreter's"), std::string::npos) << report;
#else
  // The statement runs in a child process, so the halt does not end the test program, and the text
  // is matched against the child's stderr.
  EXPECT_DEATH(vm.CallFunction(tzStringHash("F")), "native function 99 is not one of this interpreter's");
#endif
}

}   // namespace
