// The interpreter core running assembled scripts: loading, starting functions,
// frames and locals, the return register, natives and the two ways of stopping.
#include <gtest/gtest.h>

#include "tests/engine/script/script_test_util.h"

namespace {

using scripttest::Assemble;
using scripttest::OffsetOf;
using scripttest::TestInterpreter;

// Loads an assembled image into a fresh interpreter; the image outlives it.
struct Loaded {
  explicit Loaded(const std::string& source, bcasm::Result* result = nullptr)
      : image(Assemble(source, BC_GAME_STACK_WORDS, result)) {
    // EXPECT is used because ASSERT returns from the enclosing function, which a constructor does
    // not allow. After a failed load the test body therefore still runs.
    EXPECT_TRUE(vm.LoadByteCode(image.data(), static_cast<u32>(image.size()), "test.byte_code"));
  }
  // Declared before vm because members are destroyed in reverse order: vm goes first, while the
  // bytes it was loaded from still exist.
  std::vector<u8> image;
  TestInterpreter vm;
};

// ---- loading and starting ---------------------------------------------------------------

TEST(InterpreterStart, AfterLoadingRunStartsAtTheFirstUnitOfTheCode) {
  // Run without a CallFunction starts at offset 0. That is First because of its place in the
  // source, whatever its place in the table, which is sorted by hash.
  Loaded t(R"(
    function First
      push 7
      calln Record
      ret
    end
    function Second
      push 8
      calln Record
      ret
    end)");
  EXPECT_FALSE(t.vm.IsFinished());
  EXPECT_EQ(t.vm.CodeOffset(), 0u);
  t.vm.Run();
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_FALSE(t.vm.HasFailed());
  EXPECT_EQ(t.vm.values, std::vector<s32>({7}));
  t.vm.Run();   // finished: nothing more runs
  EXPECT_EQ(t.vm.values.size(), 1u);
}

TEST(InterpreterStart, AnEmptyFrameFunctionFinishesAtOnceWithTheStackBackAtItsStart) {
  Loaded t(R"(
    function Empty
      enter 0
      leave 0
      ret 0
    end)");
  t.vm.CallFunction(tzStringHash("Empty"));
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_FALSE(t.vm.HasFailed());
  // Depth 0, not 1: the last ret also takes away the bottom word that the start had put there.
  EXPECT_EQ(t.vm.StackDepth(), 0u);
  EXPECT_EQ(t.vm.CodeOffset(), BC_NO_POSITION);
}

TEST(InterpreterStart, CallFunctionAtStartsAtALabel) {
  bcasm::Result result;
  Loaded t(R"(
    function Tags
      push 1
      calln Record
    second:
      push 2
      calln Record
      ret
    end)", &result);
  // The label is at byte 4, after two units of two bytes, so push 1 and its Record are skipped.
  // The start needs no function-table entry at that offset.
  t.vm.CallFunctionAt(OffsetOf(result, "second"));
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_EQ(t.vm.values, std::vector<s32>({2}));
}

TEST(InterpreterStart, StartingAFunctionDiscardsTheRunInProgress) {
  Loaded t(R"(
    function Waits
      push 1
      push 2
      calln Wait
      ret
    end
    function Other
      push 3
      calln Record
      ret
    end)");
  // Wait records its arguments and stops the run as long as waitsLeft lasts, so 100 keeps Waits
  // unfinished when Other starts.
  t.vm.waitsLeft = 100;
  t.vm.CallFunction(tzStringHash("Waits"));
  EXPECT_FALSE(t.vm.IsFinished());
  t.vm.CallFunction(tzStringHash("Other"));
  EXPECT_TRUE(t.vm.IsFinished());
  // 1 and 2 come from Wait, 3 from Other. The stack ends at 0, so nothing that Waits had pushed
  // was left under the new run.
  EXPECT_EQ(t.vm.values, std::vector<s32>({1, 2, 3}));
  EXPECT_EQ(t.vm.StackDepth(), 0u);
}

// ---- the function table ----------------------------------------------------------------------

TEST(InterpreterFunctionTable, OneEntryFindsItsHashAndNothingElse) {
  Loaded t("function Only\n ret\nend\n");
  EXPECT_TRUE(t.vm.FunctionExists(tzStringHash("Only")));
  EXPECT_FALSE(t.vm.FunctionExists(tzStringHash("only")));   // names keep their case
  // A near miss: the search has to end with a test for equality, not settle for the closest entry.
  EXPECT_FALSE(t.vm.FunctionExists(tzStringHash("Only") + 1));
  EXPECT_FALSE(t.vm.FunctionExists(0));
}

TEST(InterpreterFunctionTable, AnEmptyTableFindsNothing) {
  // An empty source still gives an image that loads, as Loaded expects, and the search has to cope
  // with zero entries.
  Loaded t("");
  EXPECT_FALSE(t.vm.FunctionExists(tzStringHash("")));
  EXPECT_FALSE(t.vm.FunctionExists(0));
}

TEST(InterpreterFunctionTable, EveryFunctionOfALargeTableIsFound) {
  // Enough entries for the binary search to take every branch.
  std::string source;
  std::vector<std::string> names;
  for (int i = 0; i < 37; ++i) {
    names.push_back("F" + std::to_string(i * 7919));
    source += "function " + names.back() + "\n push " + std::to_string(i) + "\n calln Record\n ret\nend\n";
  }
  Loaded t(source);
  // Each function records its own index, so landing on the wrong entry shows up as a wrong number.
  // values grows over the calls, which is why only its last element is compared.
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(t.vm.FunctionExists(tzStringHash(names[i].c_str()))) << names[i];
    t.vm.CallFunction(tzStringHash(names[i].c_str()));
    ASSERT_EQ(t.vm.values.back(), static_cast<s32>(i));
  }
  // 1 is not a multiple of 7919, so the loop above did not generate this name.
  EXPECT_FALSE(t.vm.FunctionExists(tzStringHash("F1")));
}

// ---- frames, locals and values ------------------------------------------------------------

TEST(InterpreterFrames, ANestedCallReadsItsArgumentsAtMinusFourAndMinusThree) {
  // Single-letter names hash in letter order, so D is function-table entry 3.
  bcasm::Result result;
  // Arguments are pushed in order, so the last one lies nearest the frame: -3 reads 22 and -4
  // reads 11. The name first stands for -4, and its 11 passes through local 0 before it is
  // recorded again. ret 2 drops both arguments, so A needs no clean-up before it pushes 99.
  Loaded t(R"(
    function A
      push 11
      push 22
      call D
      push 99
      calln Record
      ret
    end
    function B
      ret
    end
    function C
      ret
    end
    function D args first second
      enter 1
      pushl -4
      calln Record
      pushl -3
      calln Record
      pushl first
      popl 0
      pushl 0
      calln Record
      leave 1
      ret 2
    end)", &result);
  ASSERT_EQ(result.functions[3].name, "D");
  // A's third unit is the BC_CALL of entry 3.
  const size_t a = scripttest::CodeStart(t.image) + OffsetOf(result, "A");
  // The operation byte of a unit is stored first and its operand second, so the table index 3
  // follows 0xCA.
  EXPECT_EQ(t.image[a + 4], 0xCA);
  EXPECT_EQ(t.image[a + 5], 0x03);
  // The value pushed for Record counts in the depths checked below. In D, bottom word 1, arguments
  // 2, return position 1, saved frame base 1, local 1 and that value 1 make 7; in A, the bottom
  // word and 99 make 2.
  t.vm.CallFunction(tzStringHash("A"));
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_FALSE(t.vm.HasFailed());
  EXPECT_EQ(t.vm.values, std::vector<s32>({11, 22, 11, 99}));
  // Inside D: bottom word, two arguments, return position, saved frame base,
  // one local.  Back in A after ret 2: only the bottom word.
  EXPECT_EQ(t.vm.depthsAtCall, std::vector<u32>({7, 7, 7, 2}));
}

TEST(InterpreterFrames, PopReturnInTheCalleeAndPushReturnInTheCallerCarryOneValue) {
  // popr takes the value off the stack again, leaving the return position on top for ret. Neither
  // ret nor pushr clears the register, so it still holds the value after the run.
  Loaded t(R"(
    function Caller
      call Callee
      pushr
      calln Record
      ret
    end
    function Callee
      pushd 123456
      popr
      ret
    end)");
  t.vm.CallFunction(tzStringHash("Caller"));
  EXPECT_EQ(t.vm.values, std::vector<s32>({123456}));
  EXPECT_EQ(t.vm.ReturnRegister(), 123456u);
}

TEST(InterpreterFrames, StoreAndLoadReturnMoveTheRegisterThroughALocal) {
  // The local keeps 5 while 6 overwrites the register. Recording 6 would mean that loadr had not
  // brought the old value back.
  Loaded t(R"(
    function F locals keep
      enter
      push 5
      popr
      storer keep
      push 6
      popr
      loadr keep
      pushr
      calln Record
      leave
      ret
    end)");
  t.vm.CallFunction(tzStringHash("F"));
  EXPECT_EQ(t.vm.values, std::vector<s32>({5}));
}

TEST(InterpreterFrames, PushByteIsUnsignedAndALocalByteIsSigned) {
  bcasm::Result result;
  // Read as signed, the byte for 200 would give -56. The byte 0xFD of pushl -3 is 253 when
  // unsigned but has to count as -3, where Inner's one argument lies.
  Loaded t(R"(
    function Outer
      push 200
      calln Record
      push 77
      call Inner
      ret
    end
    function Inner args x
      enter 0
      pushl -3
      calln Record
      leave 0
      ret 1
    end)", &result);
  t.vm.CallFunction(tzStringHash("Outer"));
  EXPECT_EQ(t.vm.values, std::vector<s32>({200, 77}));
  // Inner's second unit is BC_PUSH_LOCAL with the byte 0xFD; Outer's first
  // is BC_PUSH_BYTE with 200.
  const size_t code = scripttest::CodeStart(t.image);
  const u32 inner = OffsetOf(result, "Inner");
  EXPECT_EQ(t.image[code + inner + 2], 0xC3);
  EXPECT_EQ(t.image[code + inner + 3], 0xFD);
  EXPECT_EQ(t.image[code + OffsetOf(result, "Outer")], 0xC9);
  EXPECT_EQ(t.image[code + OffsetOf(result, "Outer") + 1], 200);
}

TEST(InterpreterValues, DataWordsTextsAndFloatsReachTheNatives) {
  // Big and -1 do not fit the unsigned byte of a short push, so they have to arrive as whole
  // words. 1.5 is exact in binary, which lets the float be compared for equality.
  Loaded t(R"(
    const Big 0x12345678
    function F
      pushd Big
      calln Record
      push -1
      calln Record
      pushs "sfx_kick"
      calln RecordText
      pushs "sfx_kick"
      calln RecordText
      pushs ""
      calln RecordText
      push 1.5
      calln RecordFloat
      ret
    end)");
  t.vm.CallFunction(tzStringHash("F"));
  EXPECT_FALSE(t.vm.HasFailed());
  EXPECT_EQ(t.vm.values, std::vector<s32>({0x12345678, -1}));
  EXPECT_EQ(t.vm.texts, std::vector<std::string>({"sfx_kick", "sfx_kick", ""}));
  EXPECT_EQ(t.vm.floats, std::vector<f32>({1.5f}));
}

TEST(InterpreterValues, ArithmeticIsTheHostsThroughNativesAndTheReturnRegister) {
  // (2 + 3) * 7 - the machine itself has no arithmetic.
  Loaded t(R"(
    function Compute
      push 2
      push 3
      calln Add
      pushr
      push 7
      calln Mul
      pushr
      calln Record
      ret
    end)");
  // Add leaves 5 in the register, pushr puts it back on the stack as the first factor, and Mul
  // leaves 35 there for the last pushr.
  t.vm.CallFunction(tzStringHash("Compute"));
  EXPECT_EQ(t.vm.values, std::vector<s32>({35}));
}

// ---- stopping ------------------------------------------------------------------------------

TEST(InterpreterStopping, StopWithUndoRepeatsTheNativeWithTheSameArguments) {
  Loaded t(R"(
    function Waits
      push 5
      push 6
      calln Wait
      push 1
      calln Record
      ret
    end)");
  // The first Wait uses up this one count and stops the run; the repeated call goes through.
  t.vm.waitsLeft = 1;
  t.vm.CallFunction(tzStringHash("Waits"));
  EXPECT_FALSE(t.vm.IsFinished());
  EXPECT_EQ(t.vm.CodeOffset(), 4u);          // on the BC_CALL_NATIVE
  EXPECT_EQ(t.vm.StackDepth(), 3u);          // bottom word and both arguments again
  EXPECT_EQ(t.vm.values, std::vector<s32>({5, 6}));
  t.vm.Run();
  EXPECT_TRUE(t.vm.IsFinished());
  // The pair appears twice because Wait records its arguments before it stops. Whatever a native
  // does ahead of an undo happens again on the repeat.
  EXPECT_EQ(t.vm.values, std::vector<s32>({5, 6, 5, 6, 1}));
}

TEST(InterpreterStopping, StopWithUndoOnTheVeryFirstUnitStaysOnIt) {
  Loaded t(R"(
    function Holds
      calln Hold
      push 4
      calln Record
      ret
    end)");
  // The start uses one of the two waits and the first Run the other, so the second Run gets past
  // Hold. Offset 0 has to count as a live position here, not as the end of a run.
  t.vm.waitsLeft = 2;
  t.vm.CallFunction(tzStringHash("Holds"));
  EXPECT_EQ(t.vm.CodeOffset(), 0u);
  EXPECT_EQ(t.vm.StackDepth(), 1u);
  t.vm.Run();
  EXPECT_EQ(t.vm.CodeOffset(), 0u);
  EXPECT_FALSE(t.vm.IsFinished());
  t.vm.Run();
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_FALSE(t.vm.HasFailed());
  EXPECT_EQ(t.vm.values, std::vector<s32>({4}));
}

TEST(InterpreterStopping, StopWithoutUndoContinuesAtTheFollowingInstruction) {
  Loaded t(R"(
    function Yields
      calln Yield
      push 3
      calln Record
      ret
    end)");
  t.vm.CallFunction(tzStringHash("Yields"));
  EXPECT_FALSE(t.vm.IsFinished());
  // One unit past the calln at offset 0, so the next Run does not call Yield again.
  EXPECT_EQ(t.vm.CodeOffset(), 2u);
  EXPECT_TRUE(t.vm.values.empty());
  t.vm.Run();
  EXPECT_TRUE(t.vm.IsFinished());
  EXPECT_EQ(t.vm.values, std::vector<s32>({3}));
}

}   // namespace
