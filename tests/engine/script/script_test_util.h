// Helpers of the interpreter tests: a recording interpreter with a few natives,
// assembly of test sources, and a builder of hand-made (and broken) images.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/script/interpretercore.h"
#include "tools/bcasm/bcasm.h"

namespace scripttest {

// The natives of TestInterpreter, as the assembler sees them.  Greedy pops more
// than it declares, to reach the stack's start.
inline constexpr const char* kNatives = R"(
native Add         0  2 0
native Mul         1  2 0
native Record      2  1
native Wait        3  2
native Yield       4  0
native RecordText  5  1
native RecordFloat 6  1
native Greedy      7  0
native Hold        8  0
native Unknown     99 0
)";

// Records what its natives were given.  Add and Mul leave their result in the
// return register; Wait and Hold stop with undo until waitsLeft is used up.
class TestInterpreter : public InterpreterCore {
public:
  explicit TestInterpreter(u32 words = BC_GAME_STACK_WORDS) : InterpreterCore(words) {}

  void DoFunctionCall(u32 function) override {
    s32 a = 0, b = 0;
    f32 f = 0.0f;
    const char* text = nullptr;
    ScriptWord w = 0;
    depthsAtCall.push_back(StackDepth());
    switch (function) {
      case 0:
        if (PopInt(&b) && PopInt(&a)) m_Return = static_cast<u32>(a + b);
        break;
      case 1:
        if (PopInt(&b) && PopInt(&a)) m_Return = static_cast<u32>(a * b);
        break;
      case 2:
        if (PopInt(&a)) values.push_back(a);
        break;
      case 3:
        if (!PopInt(&b) || !PopInt(&a)) break;
        values.push_back(a);
        values.push_back(b);
        if (waitsLeft > 0) {
          --waitsLeft;
          StopWithUndo();
        }
        break;
      case 4:
        StopWithoutUndo();
        break;
      case 5:
        if (PopString(&text)) texts.push_back(text);
        break;
      case 6:
        if (PopFloat(&f)) floats.push_back(f);
        break;
      case 7:
        while (PopWord(&w)) {}
        break;
      case 8:
        if (waitsLeft > 0) {
          --waitsLeft;
          StopWithUndo();
        }
        break;
      default:
        FailUnknownFunction(function);
        break;
    }
  }

  std::vector<s32> values;
  std::vector<std::string> texts;
  std::vector<f32> floats;
  std::vector<u32> depthsAtCall;   // stack words in use when each native began
  int waitsLeft = 0;
};

// Assembles source against kNatives; fails the test on any error.
inline std::vector<u8> Assemble(const std::string& source, u32 stackWords = BC_GAME_STACK_WORDS,
                                bcasm::Result* out = nullptr) {
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  EXPECT_TRUE(bcasm::ParseNativeTable(kNatives, "test.natives", natives, messages));
  bcasm::Options options;
  options.stackWords = stackWords;
  bcasm::Result result = bcasm::Assemble(source, "test.bcs", natives, options);
  for (const std::string& m : result.messages) ADD_FAILURE() << m;
  EXPECT_TRUE(result.ok);
  if (out != nullptr) *out = result;
  return result.image;
}

// The code offset of a function or label of an assembled result.
inline u32 OffsetOf(const bcasm::Result& result, const std::string& name) {
  for (const bcasm::Symbol& s : result.functions)
    if (s.name == name) return s.offset;
  for (const bcasm::Symbol& s : result.labels)
    if (s.name == name) return s.offset;
  ADD_FAILURE() << "no symbol " << name;
  return 0;
}

// Where the code segment of an image begins.
inline size_t CodeStart(const std::vector<u8>& image) {
  auto word = [&](size_t at) {
    return (u32(image[at]) << 24) | (u32(image[at + 1]) << 16) | (u32(image[at + 2]) << 8) | image[at + 3];
  };
  return 36 + 8 * size_t(word(4)) + word(8);
}

// Units of the extended class.
constexpr u16 Ext(u32 op, u32 arg) { return static_cast<u16>(0xC000u | (op << 8) | (arg & 0xFFu)); }

// A hand-made image: every field settable, so that broken ones can be made.
struct RawImage {
  u32 signature = 0x545A4243u;
  std::vector<std::pair<u32, u32>> functions;   // hash, offset
  std::vector<u32> data;
  std::vector<u16> code;
  std::string strings;
  // Header counts that differ from the contents, when set.
  bool overrideCounts = false;
  u32 numFunctions = 0, dataSize = 0, codeSize = 0, stringSize = 0;

  static void Put32(std::vector<u8>& out, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<u8>(v >> shift));
  }

  std::vector<u8> Bytes() const {
    std::vector<u8> out;
    Put32(out, signature);
    Put32(out, overrideCounts ? numFunctions : static_cast<u32>(functions.size()));
    Put32(out, overrideCounts ? dataSize : static_cast<u32>(data.size() * 4));
    Put32(out, overrideCounts ? codeSize : static_cast<u32>(code.size() * 2));
    Put32(out, overrideCounts ? stringSize : static_cast<u32>(strings.size()));
    for (int i = 0; i < 4; ++i) Put32(out, 0xDEADBEEFu);   // never read
    for (const auto& f : functions) {
      Put32(out, f.first);
      Put32(out, f.second);
    }
    for (u32 w : data) Put32(out, w);
    for (u16 u : code) {
      out.push_back(static_cast<u8>(u >> 8));
      out.push_back(static_cast<u8>(u));
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
  }
};

}   // namespace scripttest
